#pragma once
// Viewport: the node that owns one rendering-server viewport (a render target) and the part
// of the tree drawn into it: its 2D and 3D worlds, current cameras and audio listeners,
// canvas layers, the transforms from canvas to screen, the render-target settings, the
// physics-picking state and the GUI state that input routing, GUI dispatch, drag and drop,
// tooltips and embedded sub-windows work on. Viewport is abstract (get_window_id has no
// body); SubViewport and Window are the concrete kinds, and the tree's root is a Window.
//
// The class is split over several sources by concern: viewport.cpp (core: construction,
// tree entry and exit, worlds, cameras and listeners, sizes and transforms),
// viewport_rendering.cpp (render-target settings), viewport_input.cpp (input routing),
// viewport_gui*.cpp (GUI dispatch, focus, drag and drop, tooltips, hover),
// viewport_picking.cpp (physics picking), viewport_subwindows.cpp (embedded windows),
// viewport_bind.cpp (script interface). Each source's declarations stand in the section
// of this header named after it.
//
// Threads: main thread only, like every node in a tree.

#include "core/math/rect2i.h"
#include "core/math/transform_2d.h"
#include "core/math/transform_3d.h"
#include "core/math/vector2i.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/list.h"
#include "core/templates/local_vector.h"
#include "core/templates/rid.h"
#include "core/variant/typed_array.h"
#include "scene/main/node.h"

class AudioListener2D;
class AudioListener3D;
class Camera2D;
class Camera3D;
class CanvasLayer;
class Control;
class Label;
class SceneTreeTimer;
class Texture2D;
class ViewportTexture;
class Window;
class World2D;
class World3D;

class Viewport : public Node {
	VXCLASS(Viewport, Node);

public:
	// === Enumerations of the render-target settings (viewport_rendering.cpp) ===
	// Declared first because the fields below hold them. Except where viewport_rendering.cpp
	// translates, each passes to the rendering server's enum of the same name and value.
	enum PositionalShadowAtlasQuadrantSubdiv {
		SHADOW_ATLAS_QUADRANT_SUBDIV_DISABLED,
		SHADOW_ATLAS_QUADRANT_SUBDIV_1,
		SHADOW_ATLAS_QUADRANT_SUBDIV_4,
		SHADOW_ATLAS_QUADRANT_SUBDIV_16,
		SHADOW_ATLAS_QUADRANT_SUBDIV_64,
		SHADOW_ATLAS_QUADRANT_SUBDIV_256,
		SHADOW_ATLAS_QUADRANT_SUBDIV_1024,
		SHADOW_ATLAS_QUADRANT_SUBDIV_MAX,
	};
	enum Scaling3DMode {
		SCALING_3D_MODE_BILINEAR,
		SCALING_3D_MODE_FSR,
		SCALING_3D_MODE_FSR2,
		SCALING_3D_MODE_METALFX_SPATIAL,
		SCALING_3D_MODE_METALFX_TEMPORAL,
		SCALING_3D_MODE_MAX,
	};
	enum MSAA {
		MSAA_DISABLED,
		MSAA_2X,
		MSAA_4X,
		MSAA_8X,
		MSAA_MAX,
	};
	enum AnisotropicFiltering {
		ANISOTROPY_DISABLED,
		ANISOTROPY_2X,
		ANISOTROPY_4X,
		ANISOTROPY_8X,
		ANISOTROPY_16X,
		ANISOTROPY_MAX,
	};
	enum ScreenSpaceAA {
		SCREEN_SPACE_AA_DISABLED,
		SCREEN_SPACE_AA_FXAA,
		SCREEN_SPACE_AA_MAX,
	};
	enum RenderInfo {
		RENDER_INFO_OBJECTS_IN_FRAME,
		RENDER_INFO_PRIMITIVES_IN_FRAME,
		RENDER_INFO_DRAW_CALLS_IN_FRAME,
		RENDER_INFO_MAX,
	};
	enum RenderInfoType {
		RENDER_INFO_TYPE_VISIBLE,
		RENDER_INFO_TYPE_SHADOW,
		RENDER_INFO_TYPE_CANVAS,
		RENDER_INFO_TYPE_MAX,
	};
	enum DebugDraw {
		DEBUG_DRAW_DISABLED,
		DEBUG_DRAW_UNSHADED,
		DEBUG_DRAW_LIGHTING,
		DEBUG_DRAW_OVERDRAW,
		DEBUG_DRAW_WIREFRAME,
		DEBUG_DRAW_NORMAL_BUFFER,
		DEBUG_DRAW_VOXEL_GI_ALBEDO,
		DEBUG_DRAW_VOXEL_GI_LIGHTING,
		DEBUG_DRAW_VOXEL_GI_EMISSION,
		DEBUG_DRAW_SHADOW_ATLAS,
		DEBUG_DRAW_DIRECTIONAL_SHADOW_ATLAS,
		DEBUG_DRAW_SCENE_LUMINANCE,
		DEBUG_DRAW_SSAO,
		DEBUG_DRAW_SSIL,
		DEBUG_DRAW_PSSM_SPLITS,
		DEBUG_DRAW_DECAL_ATLAS,
		DEBUG_DRAW_SDFGI,
		DEBUG_DRAW_SDFGI_PROBES,
		DEBUG_DRAW_GI_BUFFER,
		DEBUG_DRAW_DISABLE_LOD,
		DEBUG_DRAW_CLUSTER_OMNI_LIGHTS,
		DEBUG_DRAW_CLUSTER_SPOT_LIGHTS,
		DEBUG_DRAW_CLUSTER_DECALS,
		DEBUG_DRAW_CLUSTER_REFLECTION_PROBES,
		DEBUG_DRAW_OCCLUDERS,
		DEBUG_DRAW_MOTION_VECTORS,
		DEBUG_DRAW_INTERNAL_BUFFER,
	};
	enum DefaultCanvasItemTextureFilter {
		DEFAULT_CANVAS_ITEM_TEXTURE_FILTER_NEAREST,
		DEFAULT_CANVAS_ITEM_TEXTURE_FILTER_LINEAR,
		DEFAULT_CANVAS_ITEM_TEXTURE_FILTER_LINEAR_WITH_MIPMAPS,
		DEFAULT_CANVAS_ITEM_TEXTURE_FILTER_NEAREST_WITH_MIPMAPS,
		DEFAULT_CANVAS_ITEM_TEXTURE_FILTER_MAX,
	};
	enum DefaultCanvasItemTextureRepeat {
		DEFAULT_CANVAS_ITEM_TEXTURE_REPEAT_DISABLED,
		DEFAULT_CANVAS_ITEM_TEXTURE_REPEAT_ENABLED,
		DEFAULT_CANVAS_ITEM_TEXTURE_REPEAT_MIRROR,
		DEFAULT_CANVAS_ITEM_TEXTURE_REPEAT_MAX,
	};
	enum SDFOversize {
		SDF_OVERSIZE_100_PERCENT,
		SDF_OVERSIZE_120_PERCENT,
		SDF_OVERSIZE_150_PERCENT,
		SDF_OVERSIZE_200_PERCENT,
		SDF_OVERSIZE_MAX,
	};
	enum SDFScale {
		SDF_SCALE_100_PERCENT,
		SDF_SCALE_50_PERCENT,
		SDF_SCALE_25_PERCENT,
		SDF_SCALE_MAX,
	};
	enum VRSMode : int32_t { // Sized: any integer may be stored.
		VRS_DISABLED,
		VRS_TEXTURE,
		VRS_XR,
		VRS_MAX,
	};
	enum VRSUpdateMode : int32_t {
		VRS_UPDATE_DISABLED,
		VRS_UPDATE_ONCE,
		VRS_UPDATE_ALWAYS,
		VRS_UPDATE_MAX,
	};

	// One embedded window: its frame is a canvas item of the embedded canvas, drawn at the
	// record's index in the stacking order.
	struct SubWindow {
		Window *window = nullptr; // Not owned; the window removes itself before it goes.
		RID frame_item;
		Rect2i popup_safe_rect;		 // Kept for popup menus only.
		bool update_pending = false; // A deferred redraw of the frame is queued.
	};

	// The GUI state of one viewport; all members start zero, false, null or empty except
	// tooltip_delay.
	struct GUI {
		bool mouse_in_viewport = false;
		HashMap<int32_t, ObjectID> touch_focus; // Touch index to the control it pressed.
		Control *mouse_focus = nullptr;			// Receives mouse events while buttons are held.
		Control *click_grab_control = nullptr;
		uint64_t mouse_focus_buttons = 0; // Buttons held on mouse_focus, as a bit mask.
		Control *key_focus = nullptr;
		Control *mouse_over = nullptr;
		// Controls from the outermost to mouse_over that received mouse-enter.
		LocalVector<Control *> mouse_over_chain;
		bool sending_enter_exit = false;
		Window *subwindow_over = nullptr; // Embedded window under the mouse.
		Window *embedder_window_over = nullptr;
		Window *native_window_over = nullptr;  // Root only: the native window under the mouse.
		Control *drag_hover_control = nullptr; // Under the mouse during a drag.
		Control *tooltip_control = nullptr;
		Window *tooltip_popup = nullptr;
		Label *tooltip_label = nullptr;
		String tooltip_text;
		Vector2 tooltip_pos;
		Vector2 last_mouse_pos;
		Vector2 drag_accumulated;
		bool drag_attempted = false;
		Variant drag_data; // Data of the running drag.
		ObjectID drag_preview_id;
		Ref<SceneTreeTimer> tooltip_timer;
		double tooltip_delay = 0.0; // Seconds; read once from "gui/timers/tooltip_delay_sec".
		bool roots_order_dirty = false;
		List<Control *> roots;
		HashSet<ObjectID> dirty_order_parents; // Nodes whose canvas children must re-apply their draw order.
		int32_t canvas_sort_index = 0;
		bool dragging = false;
		bool global_dragging = false; // Kept on the container-root viewport.
		bool drag_successful = false;
		Control *target_control = nullptr; // Kept on the container-root viewport.
		bool embed_subwindows = false;
		Window *subwindow_focused = nullptr;
		Window *currently_dragged_subwindow = nullptr;
		int32_t subwindow_drag_mode = 0;
		int32_t subwindow_resize_mode = 0;
		Vector2 subwindow_drag_from;
		Vector2 subwindow_drag_pos;
		Rect2i subwindow_close_rect; // Captured when a close press begins.
		Rect2i subwindow_resize_from_rect;
		bool subwindow_drag_close_inside = false;
		// Windows embedded in this viewport, in drawing order (embedded sub-windows).
		LocalVector<SubWindow> sub_windows; // Index 0 at the bottom, the last on top.

		GUI();
		~GUI();
	};

	// === Core (viewport.cpp) ===
private:
	Viewport *parent = nullptr;		   // Enclosing viewport, set on entering the tree.
	Viewport *tooltip_owner = nullptr; // The viewport whose tooltip popup this one is.
	// Canvas layers drawn here; the null entry stands for the viewport's own canvas.
	HashSet<CanvasLayer *> canvas_layers;
	RID viewport_rid;
	RID current_canvas;	  // Canvas of the 2D world attached to viewport_rid.
	RID subwindow_canvas; // Canvas of embedded sub-windows.
	Transform2D canvas_transform;
	Transform2D global_canvas_transform;
	Transform2D stretch_transform; // Scale from size_2d_override to the render size.
	Vector2i size = Vector2i(512, 512);
	Vector2i size_2d_override; // (0, 0): none.
	bool size_allocated = false;
	bool transparent_bg = false;
	bool use_hdr_2d = false;
	bool snap_controls_to_pixels = true;
	bool snap_2d_transforms_to_pixel = false;
	bool snap_2d_vertices_to_pixel = false;
	bool physics_object_picking = false;
	bool physics_object_picking_sort = false;
	bool physics_object_picking_first_only = false;
	List<Ref<InputEvent>> picking_events;
	ObjectID picking_capture;
	ObjectID picking_over;
	Transform3D picking_last_object_transform;
	Transform3D picking_last_camera_transform;
	ObjectID picking_last_object;
	bool handle_input_locally = true;
	bool local_input_handled = false;
	Ref<World2D> world_2d;
	StringName input_group;
	StringName shortcut_input_group;
	StringName unhandled_input_group;
	StringName unhandled_key_input_group;
	bool disable_3d = false;
	RID texture_rid; // Texture of the render target.
	DebugDraw debug_draw = DEBUG_DRAW_DISABLED;
	int32_t positional_shadow_atlas_size = 2048;
	bool positional_shadow_atlas_16_bits = true;
	PositionalShadowAtlasQuadrantSubdiv positional_shadow_atlas_quadrant_subdiv[4] = { SHADOW_ATLAS_QUADRANT_SUBDIV_4, SHADOW_ATLAS_QUADRANT_SUBDIV_4, SHADOW_ATLAS_QUADRANT_SUBDIV_16, SHADOW_ATLAS_QUADRANT_SUBDIV_64 };
	MSAA msaa_2d = MSAA_DISABLED;
	MSAA msaa_3d = MSAA_DISABLED;
	ScreenSpaceAA screen_space_aa = SCREEN_SPACE_AA_DISABLED;
	bool use_taa = false;
	Scaling3DMode scaling_3d_mode = SCALING_3D_MODE_BILINEAR;
	float scaling_3d_scale = 1.0f;
	float fsr_sharpness = 0.2f;
	float texture_mipmap_bias = 0.0f;
	AnisotropicFiltering anisotropic_filtering_level = ANISOTROPY_4X;
	bool use_debanding = false;
	float mesh_lod_threshold = 1.0f;
	bool use_occlusion_culling = false;
	Ref<ViewportTexture> default_texture;
	HashSet<ViewportTexture *> viewport_textures; // Textures bound to this viewport.
	SDFOversize sdf_oversize = SDF_OVERSIZE_120_PERCENT;
	SDFScale sdf_scale = SDF_SCALE_50_PERCENT;
	uint32_t canvas_cull_mask = 0xFFFFFFFF;
	// Any integer is stored (so not as the enum); only 1 and 2 reach the server as themselves.
	int32_t vrs_mode = VRS_DISABLED;
	int32_t vrs_update_mode = VRS_UPDATE_ONCE;
	Ref<Texture2D> vrs_texture;
	GUI gui;
	DefaultCanvasItemTextureFilter default_canvas_item_texture_filter = DEFAULT_CANVAS_ITEM_TEXTURE_FILTER_LINEAR;
	DefaultCanvasItemTextureRepeat default_canvas_item_texture_repeat = DEFAULT_CANVAS_ITEM_TEXTURE_REPEAT_DISABLED;
	bool disable_input = false;
	uint64_t pushed_event_count = 0;
	AudioListener2D *audio_listener_2d = nullptr;
	bool audio_listener_enable_2d = false;
	Camera2D *camera_2d = nullptr;
	HashMap<ObjectID, uint64_t> picking_2d_mouseover; // Object to the frame it was last over.
	// (Object, shape) to the frame it was last over; the key type is the picking code's.
	bool use_xr = false;
	AudioListener3D *audio_listener_3d = nullptr;
	HashSet<AudioListener3D *> audio_listener_3d_set;
	bool audio_listener_enable_3d = false;
	Camera3D *camera_3d = nullptr;
	HashSet<Camera3D *> camera_3d_set;
	Ref<World3D> world_3d;
	Ref<World3D> own_world_3d; // Valid exactly while the "own_world_3d" property is on.

	// Walks below p_node for the size change: every canvas item redraws, embedded windows
	// are passed through and other windows are not entered.
	void _queue_redraw_canvas_items(Node *p_node);
	void _process_dirty_canvas_parents_deferred() { process_dirty_canvas_parents(); }
	void _notify_audio_listeners_changed();
	// Queues one deferred frame update per embedded window that has none queued.
	void _sub_windows_queue_updates();
	// Runs every embedded window's content scaling again after this viewport's size changed.
	void _sub_windows_apply_content_scale();
	void _send_scenario();

protected:
	void _notification(int32_t p_what);
	void _validate_property(PropertyInfo &p_property) const;
	static void _bind_methods();

public:
	virtual void update_mouse_over(Vector2 p_position);
	virtual void handle_mouse_leave();
	virtual bool accepts_input_events() const { return true; }
	virtual Transform2D get_final_transform() const;
	virtual void update_mouse_cursor_state();
	virtual int32_t get_window_id() const = 0;
	virtual bool is_size_2d_override_stretch_enabled() const { return true; }
	virtual Transform2D get_screen_transform_internal(bool p_absolute_position = false) const;
	virtual Transform2D get_popup_anchor_transform() const { return Transform2D(); }
	virtual Viewport *get_container_root_viewport() const { return nullptr; }
	virtual bool is_embedded_in_parent() const { return false; }
	virtual bool is_sub_viewport() const { return false; }

	RID get_viewport_rid() const { return viewport_rid; }
	Ref<ViewportTexture> get_texture() const;

	void set_canvas_transform(const Transform2D &p_transform);
	Transform2D get_canvas_transform() const { return canvas_transform; }
	void set_global_canvas_transform(const Transform2D &p_transform);
	Transform2D get_global_canvas_transform() const { return global_canvas_transform; }
	Transform2D get_stretch_transform() const { return stretch_transform; }
	Transform2D get_screen_transform() const { return get_screen_transform_internal(false); }
	Rect2 get_visible_rect() const;
	// Used by 3D cameras to project rays.
	Vector2 to_camera_coords(const Vector2 &p_point) const;
	Vector2 get_camera_view_size() const { return Vector2(size); }
	Window *get_base_window();
	Viewport *get_parent_viewport() const;

	// The size setter of SubViewport and Window; false when nothing changed.
	bool set_size_internal(const Vector2i &p_size, const Vector2i &p_size_2d_override, bool p_allocated);
	Vector2i get_size_internal() const { return size; } // The stored render size.
	Vector2i get_size_2d_override_internal() const { return size_2d_override; }
	// The size rendered at: size, or the XR interface's while use_xr is on.
	Vector2i get_effective_size() const;
	bool is_embedding_subwindows() const { return gui.embed_subwindows; }

	void register_canvas_layer(CanvasLayer *p_layer) { canvas_layers.insert(p_layer); }
	void unregister_canvas_layer(CanvasLayer *p_layer);
	bool has_canvas_layer(CanvasLayer *p_layer) const { return canvas_layers.has(p_layer); }
	// Coalesces draw-order requests: one deferred pass per batch, each parent once.
	void mark_canvas_parent_dirty(Node *p_node);
	void process_dirty_canvas_parents();
	void update_texture_paths();
	void on_canvas_item_top_level_changed();

	// --- Worlds, cameras and audio listeners (viewport.cpp) ---
	void set_world_2d(const Ref<World2D> &p_world_2d);
	Ref<World2D> get_world_2d() const;
	Ref<World2D> find_world_2d() const;
	void set_world_3d(const Ref<World3D> &p_world_3d);
	Ref<World3D> get_world_3d() const;
	Ref<World3D> find_world_3d() const;
	void set_use_own_world_3d(bool p_use);
	bool is_using_own_world_3d() const;
	void _own_world_3d_changed();
	void propagate_world_2d_changed(Node *p_node);
	void propagate_enter_world_3d(Node *p_node);
	void propagate_exit_world_3d(Node *p_node);
	// Sends p_what to every 3D node below p_node that draws into this viewport's world.
	void propagate_world_3d_notification(Node *p_node, int32_t p_what);

	Camera2D *get_camera_2d() const { return camera_2d; }
	void set_current_camera_2d(Camera2D *p_camera) { camera_2d = p_camera; }
	void make_next_camera_2d_current(const StringName &p_group);
	AudioListener2D *get_audio_listener_2d() const { return audio_listener_2d; }
	void set_current_audio_listener_2d(AudioListener2D *p_listener);
	void unregister_audio_listener_2d(AudioListener2D *p_listener);
	void set_as_audio_listener_2d(bool p_enable);
	bool is_audio_listener_2d() const { return audio_listener_enable_2d; }

	Camera3D *get_camera_3d() const { return camera_3d; }
	bool register_camera_3d(Camera3D *p_camera);
	void unregister_camera_3d(Camera3D *p_camera);
	void set_current_camera_3d(Camera3D *p_camera);
	void make_next_camera_3d_current(Camera3D *p_exclude);
	AudioListener3D *get_audio_listener_3d() const { return audio_listener_3d; }
	bool register_audio_listener_3d(AudioListener3D *p_listener);
	void unregister_audio_listener_3d(AudioListener3D *p_listener);
	void set_current_audio_listener_3d(AudioListener3D *p_listener);
	void make_next_audio_listener_3d_current(AudioListener3D *p_exclude);
	void set_as_audio_listener_3d(bool p_enable);
	bool is_audio_listener_3d() const { return audio_listener_enable_3d; }

	// --- Bound textures (viewport.cpp; the texture side is viewport_texture.cpp) ---
	RID get_texture_rid() const { return texture_rid; }
	void add_viewport_texture(ViewportTexture *p_texture) { viewport_textures.insert(p_texture); }
	void remove_viewport_texture(ViewportTexture *p_texture) { viewport_textures.erase(p_texture); }
	bool has_viewport_texture(ViewportTexture *p_texture) const { return viewport_textures.has(p_texture); }

	// Fills Node's slots for viewports and windows; scene registration calls it.
	static void install_node_hooks();

	Viewport();
	~Viewport() override;

	// === Render-target settings (viewport_rendering.cpp) ===
	// Each setter stores its value and forwards it to viewport_rid; the getter answers from
	// the stored copy.
	void set_transparent_background(bool p_enable);
	bool has_transparent_background() const { return transparent_bg; }
	void set_use_hdr_2d(bool p_enable);
	bool is_using_hdr_2d() const { return use_hdr_2d; }
	void set_msaa_2d(MSAA p_msaa);
	MSAA get_msaa_2d() const { return msaa_2d; }
	void set_msaa_3d(MSAA p_msaa);
	MSAA get_msaa_3d() const { return msaa_3d; }
	void set_screen_space_aa(ScreenSpaceAA p_screen_space_aa);
	ScreenSpaceAA get_screen_space_aa() const { return screen_space_aa; }
	void set_use_taa(bool p_use_taa);
	bool is_using_taa() const { return use_taa; }
	void set_use_debanding(bool p_use_debanding);
	bool is_using_debanding() const { return use_debanding; }
	void set_use_occlusion_culling(bool p_enable);
	bool is_using_occlusion_culling() const { return use_occlusion_culling; }
	void set_debug_draw(DebugDraw p_debug_draw);
	DebugDraw get_debug_draw() const { return debug_draw; }
	int32_t get_render_info(RenderInfoType p_type, RenderInfo p_info);
	void set_scaling_3d_mode(Scaling3DMode p_scaling_3d_mode);
	Scaling3DMode get_scaling_3d_mode() const { return scaling_3d_mode; }
	void set_scaling_3d_scale(float p_scaling_3d_scale); // Clamped to 0.1 .. 2.0.
	float get_scaling_3d_scale() const { return scaling_3d_scale; }
	void set_fsr_sharpness(float p_fsr_sharpness); // Negative values become 0.
	float get_fsr_sharpness() const { return fsr_sharpness; }
	void set_texture_mipmap_bias(float p_texture_mipmap_bias);
	float get_texture_mipmap_bias() const { return texture_mipmap_bias; }
	void set_anisotropic_filtering_level(AnisotropicFiltering p_anisotropic_filtering_level);
	AnisotropicFiltering get_anisotropic_filtering_level() const { return anisotropic_filtering_level; }
	void set_mesh_lod_threshold(float p_pixels);
	float get_mesh_lod_threshold() const { return mesh_lod_threshold; }
	void set_positional_shadow_atlas_size(int32_t p_size);
	int32_t get_positional_shadow_atlas_size() const { return positional_shadow_atlas_size; }
	void set_positional_shadow_atlas_16_bits(bool p_16_bits);
	bool get_positional_shadow_atlas_16_bits() const { return positional_shadow_atlas_16_bits; }
	void set_positional_shadow_atlas_quadrant_subdiv(int32_t p_quadrant, PositionalShadowAtlasQuadrantSubdiv p_subdiv);
	PositionalShadowAtlasQuadrantSubdiv get_positional_shadow_atlas_quadrant_subdiv(int32_t p_quadrant) const;
	void set_sdf_oversize(SDFOversize p_sdf_oversize);
	SDFOversize get_sdf_oversize() const { return sdf_oversize; }
	void set_sdf_scale(SDFScale p_sdf_scale);
	SDFScale get_sdf_scale() const { return sdf_scale; }
	void set_snap_2d_transforms_to_pixel(bool p_enable);
	bool is_snap_2d_transforms_to_pixel_enabled() const { return snap_2d_transforms_to_pixel; }
	void set_snap_2d_vertices_to_pixel(bool p_enable);
	bool is_snap_2d_vertices_to_pixel_enabled() const { return snap_2d_vertices_to_pixel; }
	// Not sent: controls read it when they place themselves.
	void set_snap_controls_to_pixels(bool p_enable) { snap_controls_to_pixels = p_enable; }
	bool is_snap_controls_to_pixels_enabled() const { return snap_controls_to_pixels; }
	void set_canvas_cull_mask(uint32_t p_canvas_cull_mask);
	uint32_t get_canvas_cull_mask() const { return canvas_cull_mask; }
	void set_canvas_cull_mask_bit(uint32_t p_layer, bool p_enable);
	bool get_canvas_cull_mask_bit(uint32_t p_layer) const;
	void set_default_canvas_item_texture_filter(DefaultCanvasItemTextureFilter p_filter);
	DefaultCanvasItemTextureFilter get_default_canvas_item_texture_filter() const { return default_canvas_item_texture_filter; }
	void set_default_canvas_item_texture_repeat(DefaultCanvasItemTextureRepeat p_repeat);
	DefaultCanvasItemTextureRepeat get_default_canvas_item_texture_repeat() const { return default_canvas_item_texture_repeat; }
	void set_disable_3d(bool p_disable);
	bool is_3d_disabled() const { return disable_3d; }
	void set_use_xr(bool p_use_xr);
	bool is_using_xr() { return use_xr; }
	// The two VRS modes are stored as given, whatever the integer.
	void set_vrs_mode(VRSMode p_vrs_mode);
	VRSMode get_vrs_mode() const { return VRSMode(vrs_mode); }
	int32_t get_vrs_mode_value() const { return vrs_mode; }
	void set_vrs_update_mode(VRSUpdateMode p_vrs_update_mode);
	VRSUpdateMode get_vrs_update_mode() const { return VRSUpdateMode(vrs_update_mode); }
	void set_vrs_texture(const Ref<Texture2D> &p_texture);
	Ref<Texture2D> get_vrs_texture() const;

	// === Input routing (viewport_input.cpp) ===
	// Events go through fixed phases: the nodes' _input, GUI dispatch, _shortcut_input,
	// _unhandled_key_input, _unhandled_input, then the picking queue; a phase that marks the
	// event handled ends the routing.
public:
	// How a phase calls the nodes of its group.
	enum InputCallKind {
		INPUT_CALL_INPUT,
		INPUT_CALL_SHORTCUT_INPUT,
		INPUT_CALL_UNHANDLED_INPUT,
		INPUT_CALL_UNHANDLED_KEY_INPUT,
	};

private:
	// The viewport that keeps the handled flag of this one's events. Unless the flag is
	// local, finding it walks the tree: the caller checks that the viewport is inside.
	Viewport *_get_input_flag_owner() const;
	Ref<InputEvent> _localize_input_event(const Ref<InputEvent> &p_event) const;
	void _push_unhandled_input_internal(const Ref<InputEvent> &p_event);
	void _gui_cleanup_internal_state(const Ref<InputEvent> &p_event);
	// Calls the nodes of one input group from the last to the first, stopping once the
	// event is handled (the tree's group dispatch, kept here until the tree offers it).
	void _dispatch_input_to_group(const StringName &p_group, InputCallKind p_kind, const Ref<InputEvent> &p_event);
	// Hover update after a mouse event; embedded sub-windows extend it.
	void _refresh_mouse_over_at(const Vector2 &p_position);

public:
	// Fills the Node slot through which nodes ask whether their viewport's event is handled.
	static void _install_input_hooks();

	void push_input(const Ref<InputEvent> &p_event, bool p_local_coords = false);
	// Deprecated: only the unhandled phases.
	void push_unhandled_input(const Ref<InputEvent> &p_event, bool p_local_coords = false);
	// Types text into the focused control of the innermost focused embedded window.
	void push_text_input(const String &p_text);
	void set_input_as_handled();
	bool is_input_handled() const;
	void set_handle_input_locally(bool p_enable) { handle_input_locally = p_enable; }
	bool is_handling_input_locally() const { return handle_input_locally; }
	void set_disable_input(bool p_disable);
	bool is_input_disabled() const { return disable_input; }
	void notify_mouse_entered();
	void notify_mouse_exited();
	Vector2 get_mouse_position() const;
	bool is_mouse_in_viewport() const { return gui.mouse_in_viewport; }
	// The root's record of the native window under the mouse; windows keep it.
	Window *get_native_window_over() const { return gui.native_window_over; }
	void set_native_window_over(Window *p_window) { gui.native_window_over = p_window; }
	void warp_mouse(const Vector2 &p_position);
	// Keeps a dragged mouse inside the rectangle so that panning goes on without limit;
	// returns the relative motion folded back by whole rectangle sizes.
	Vector2 wrap_mouse_into_rect(const Vector2 &p_relative, const Rect2 &p_rect);
	// Events that went through all phases of push_input; only grows.
	uint64_t get_pushed_event_count() const { return pushed_event_count; }

	// === GUI dispatch, focus, drag and drop, tooltips, hover (viewport_gui*.cpp) ===
	// viewport_gui.cpp: picking the control under a point, delivery up the parent chain,
	// mouse, touch and keyboard focus. viewport_gui_drag.cpp: drag and drop and tooltips.
	// viewport_gui_hover.cpp: the control under the mouse and its enter and exit
	// notifications.
private:
	void _gui_input_event(Ref<InputEvent> p_event);
	void _gui_sort_roots();
	Control *_gui_pick_control(const Vector2 &p_point);
	Control *_gui_pick_control_in(Control *p_item, const Vector2 &p_point, const Transform2D &p_parent_xform);
	void _gui_propagate_input(Control *p_control, const Ref<InputEvent> &p_event);
	// Each part of the dispatch; true when the dispatch ends there.
	bool _gui_dispatch_mouse_button(const Ref<InputEvent> &p_event);
	void _gui_dispatch_mouse_motion(const Ref<InputEvent> &p_event);
	bool _gui_dispatch_touch(const Ref<InputEvent> &p_event);
	bool _gui_dispatch_gesture(const Ref<InputEvent> &p_event);
	bool _gui_dispatch_screen_drag(const Ref<InputEvent> &p_event);
	void _gui_dispatch_action(const Ref<InputEvent> &p_event);
	void _gui_apply_click_focus();
	void _gui_deliver_deferred_press(uint64_t p_control_id, const Ref<InputEvent> &p_event);
	// Delivers an event the viewport made itself (device -2) to one control's GUI entry.
	void _gui_deliver_synthetic(Control *p_control, const Ref<InputEvent> &p_event);

	// Drag and drop (viewport_gui_drag.cpp).
	void _gui_drag_attempt(const Ref<InputEvent> &p_motion, const Vector2 &p_mpos);
	// Moves the preview and picks the drop target; the cursor for a target, else -1.
	int32_t _gui_drag_update(const Vector2 &p_mpos);
	void _gui_delete_drag_preview();
	// Tooltips.
	void _gui_track_tooltip(Control *p_over, const Vector2 &p_mpos, const Vector2 &p_local);
	void _gui_open_tooltip();

	// Hover (viewport_gui_hover.cpp).
	void _drop_mouse_over_deferred(uint64_t p_until_id);
	void _gui_refresh_mouse_over_chain_deferred();

public:
	// Called by Control.
	void _gui_set_key_focus(Control *p_control);
	bool _gui_is_key_focus(const Control *p_control) const { return gui.key_focus == p_control; }
	void _gui_request_click_focus(Control *p_control);
	void _gui_mark_event_handled();
	List<Control *>::Element *_gui_register_root(Control *p_control);
	void _gui_unregister_root(List<Control *>::Element *p_root);
	void _gui_mark_roots_unsorted() { gui.roots_order_dirty = true; }
	int32_t _gui_next_canvas_sort_index() { return gui.canvas_sort_index++; }
	void _gui_restart_canvas_sort_index() { gui.canvas_sort_index = 0; }
	void _gui_control_hidden(Control *p_control);
	void _gui_control_exiting(Control *p_control);
	void _gui_force_drag(Control *p_base, const Variant &p_data, Control *p_preview);
	void _gui_set_drag_preview(Control *p_base, Control *p_control);
	Control *_gui_get_drag_preview();
	void _gui_refresh_mouse_over_chain();
	void _release_mouse_focus();

	Control *gui_get_focus_owner() const { return gui.key_focus; }
	void gui_release_focus();
	// Reached through the "_viewports" group: drops the focus when under that window.
	void _gui_remove_focus_for_window(Node *p_window);
	Control *gui_get_hovered_control() const { return gui.mouse_over; }
	// Checks the invariants of the GUI state (hover chain, focus, roots); the text of the
	// first one broken, empty when all hold. For tests, after every step.
	String _gui_validate() const;

	bool gui_is_dragging() const;
	Variant gui_get_drag_data() const;
	void gui_cancel_drag();
	bool gui_is_drag_successful() const { return gui.drag_successful; }
	// Ends a drag: dropped on the target (null: cancelled).
	void perform_drop(Control *p_target);
	void propagate_drag_notification(Node *p_node, int p_what);
	bool _gui_try_drop(Control *p_control, Vector2 p_pos, bool p_check_only);
	String _gui_tooltip_text_at(Control *p_control, Vector2 p_pos, Control **r_owner) const;
	// Where a tooltip of a size shows for a mouse position, kept inside the bounds: the size
	// is rounded up and limited by a maximum (0: none on that axis); per axis, a tooltip
	// passing the far edge goes before the mouse, and one that then passes the near edge is
	// aligned with the far edge.
	static Rect2i _gui_place_tooltip(const Vector2 &p_mouse, const Vector2 &p_offset, const Vector2 &p_size, const Vector2i &p_max_size, const Rect2i &p_bounds);
	void _gui_clear_tooltip();

	// Clears the hover up to (not including) an ancestor; null clears all of it.
	void drop_mouse_over(Control *p_until = nullptr);

	// === Physics picking (viewport_picking.cpp) ===
public:
	// On: the viewport joins "_picking_viewports"; off: its queue is emptied and it leaves.
	void set_physics_object_picking(bool p_enable);
	// The three getters are not const: scripts have always seen them that way.
	bool get_physics_object_picking() { return physics_object_picking; }
	void set_physics_object_picking_sort(bool p_enable) { physics_object_picking_sort = p_enable; }
	bool get_physics_object_picking_sort() { return physics_object_picking_sort; }
	void set_physics_object_picking_first_only(bool p_enable) { physics_object_picking_first_only = p_enable; }
	bool get_physics_object_picking_first_only() { return physics_object_picking_first_only; }
	// The picking pass, called by name by the scene tree once per physics frame.
	void _process_picking();
	// Events waiting for the next picking pass.
	int32_t get_picking_event_count() const { return picking_events.size(); }

	// === Embedded sub-windows (viewport_subwindows.cpp) ===
	// The embedder's side: the stacking list, registration and removal, focus, the frames
	// on the embedded canvas and the embedding switch. Windows register themselves while
	// shown inside the tree with this viewport as their embedder.
	enum SubWindowAction : int32_t {
		SUB_WINDOW_ACTION_NONE,
		SUB_WINDOW_ACTION_MOVE,
		SUB_WINDOW_ACTION_CLOSE,
		SUB_WINDOW_ACTION_RESIZE,
	};

	int32_t _sub_window_index(Window *p_window) const; // -1 when not listed.
	void _sub_window_register(Window *p_window);
	void _sub_window_remove(Window *p_window);
	// Null releases the focus of the embedded windows.
	void _sub_window_grab_focus(Window *p_window);
	void _sub_window_update(Window *p_window);
	// Keeps always-on-top windows above the top window and sends the draw indices.
	void _sub_window_restack();
	void _sub_windows_refresh();
	// Offers an event to the embedded windows; true when one of them took it.
	bool _sub_windows_forward_input(const Ref<InputEvent> &p_event);
	// The moves, resizes, closes and focus changes made with the mouse on embedded windows;
	// true when the event was one of them and stops here.
	bool _sub_windows_gesture(const Ref<InputEvent> &p_event);
	// Start moving or resizing (codes 1 to 8, top-left to bottom-right) a registered window
	// with the mouse, from its current position.
	void _window_start_drag(Window *p_window);
	void _window_start_resize(int32_t p_edge, Window *p_window);
	// The rectangle the window being moved or resized takes with the mouse at p_mouse.
	Rect2i _sub_window_dragged_rect(const Vector2 &p_mouse) const;
	void set_embedding_subwindows(bool p_embed);
	TypedArray<Window> get_embedded_subwindows() const;
	void subwindow_set_popup_safe_rect(Window *p_window, const Rect2i &p_rect);
	Rect2i subwindow_get_popup_safe_rect(Window *p_window) const;
	RID get_subwindow_canvas() const { return subwindow_canvas; }
	Window *get_focused_subwindow() const { return gui.subwindow_focused; }

	// === Script interface (viewport_bind.cpp) ===
};
