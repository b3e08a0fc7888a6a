#pragma once
// CanvasItem: the base of everything drawn on a 2D canvas (2D nodes and controls).
//
// Each item owns one canvas item in the rendering server, created with the object and freed
// with it. Entering the tree hangs it under the server item of its parent canvas item, or,
// for a root item (no parent item, or top level), directly under the canvas of its canvas
// layer or of its viewport's 2D world; root items of a canvas share a scene-tree group
// ("_root_canvas" + the canvas id) through which their draw order is re-applied.
//
// The node mirrors its appearance (visibility, modulate, z order, masks, material, texture
// settings) to that server item, so the server never asks back. Visibility of a branch is
// kept as two flags per item: its own `visible` and `parent_visible` (everything above is
// visible); a change walks down only as far as items whose own flag is set.
//
// The global transform is cached and invalidated lazily: a change of a local transform only
// sets dirty flags down the branch (stopping at already-dirty items and top-level children),
// and items that asked for NOTIFICATION_TRANSFORM_CHANGED join the scene tree's
// transform-change list once, so each gets one notification per flush however often it moved.
//
// Redraws are coalesced: queue_redraw defers one run_redraw per item; the redraw clears the
// server item and lets NOTIFICATION_DRAW, the "draw" signal and the script's _draw record
// commands (canvas_item_draw.cpp). Commands are refused outside that window.
//
// Files: canvas_item.cpp (tree life, visibility, transforms, redraw, order),
// canvas_item_draw.cpp (drawing commands), canvas_item_properties.cpp (appearance setters,
// texture settings, instance shader parameters, coordinate queries), canvas_item_bind.cpp
// (script interface).
//
// Threads: an item is used from the main thread or from the worker that processes its
// node's processing group; it takes no lock. Additions to the tree's transform-change list
// from any other thread are deferred to the thread's message queue.

#include "core/math/color.h"
#include "core/math/rect2.h"
#include "core/math/transform_2d.h"
#include "core/object/vxvirtual.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/templates/rid.h"
#include "core/templates/self_list.h"
#include "scene/main/node.h"
#include "scene/resources/material.h"
#include "servers/text_server.h"

class CanvasLayer;
class Font;
class InputEvent;
class Mesh;
class MultiMesh;
class StyleBox;
class Texture2D;
class Window;
class World2D;

class CanvasItem : public Node {
	VXCLASS(CanvasItem, Node);

public:
	enum TextureFilter : int32_t {
		TEXTURE_FILTER_PARENT_NODE,
		TEXTURE_FILTER_NEAREST,
		TEXTURE_FILTER_LINEAR,
		TEXTURE_FILTER_NEAREST_WITH_MIPMAPS,
		TEXTURE_FILTER_LINEAR_WITH_MIPMAPS,
		TEXTURE_FILTER_NEAREST_WITH_MIPMAPS_ANISOTROPIC,
		TEXTURE_FILTER_LINEAR_WITH_MIPMAPS_ANISOTROPIC,
		TEXTURE_FILTER_MAX,
	};

	enum TextureRepeat : int32_t {
		TEXTURE_REPEAT_PARENT_NODE,
		TEXTURE_REPEAT_DISABLED,
		TEXTURE_REPEAT_ENABLED,
		TEXTURE_REPEAT_MIRROR,
		TEXTURE_REPEAT_MAX,
	};

	enum ClipChildrenMode : int32_t {
		CLIP_CHILDREN_DISABLED,
		CLIP_CHILDREN_ONLY,
		CLIP_CHILDREN_AND_DRAW,
		CLIP_CHILDREN_MAX,
	};

	enum {
		NOTIFICATION_TRANSFORM_CHANGED = 2000, // Global transform changed; batched by the tree.
		NOTIFICATION_DRAW = 30,
		NOTIFICATION_VISIBILITY_CHANGED = 31,
		NOTIFICATION_ENTER_CANVAS = 32,
		NOTIFICATION_EXIT_CANVAS = 33,
		NOTIFICATION_LOCAL_TRANSFORM_CHANGED = 35,
		NOTIFICATION_WORLD_2D_CHANGED = 36,
	};

private:
	// Links the item into its scene tree's list of nodes awaiting NOTIFICATION_TRANSFORM_CHANGED.
	SelfList<Node> transform_change_link;
	RID canvas_item;
	// "_root_canvas<id>" while this is a root item of a canvas; the item is in that group.
	StringName root_canvas_group;
	CanvasLayer *canvas_layer = nullptr; // Whose canvas it draws into; null: the viewport's.
	Color modulate = Color(1, 1, 1, 1);
	Color self_modulate = Color(1, 1, 1, 1);
	// Child canvas items inside the tree, in order of entering; allocated on first use.
	List<CanvasItem *> *child_items = nullptr;
	List<CanvasItem *>::Element *child_link = nullptr; // This item's entry in its parent's list.
	int32_t light_mask = 1;
	uint32_t visibility_layer = 1;
	int32_t z_index = 0;
	bool z_as_relative = true;
	bool y_sort_enabled = false;
	Window *listened_window = nullptr; // Whose "visibility_changed" this item follows.
	bool visible = true;
	bool parent_visible = false; // Everything above is visible; false outside the tree.
	bool redraw_pending = false;
	bool top_level = false;
	bool drawing = false; // Only while run_redraw runs; drawing commands check it.
	bool transform_notify_blocked = false;
	bool show_behind_parent = false;
	bool use_parent_material = false;
	bool notify_local_transform = false;
	bool notify_transform = false;
	bool use_identity_transform = false; // What CPUParticles2D asks for.

protected:
	bool clip_children_hidden = false; // Subclasses without children to clip hide the property.

private:
	ClipChildrenMode clip_children = CLIP_CHILDREN_DISABLED;
	// The resolved settings as the server numbers them (0 is the server's DEFAULT).
	int32_t effective_texture_filter = 2; // LINEAR
	int32_t effective_texture_repeat = 1; // DISABLED
	TextureFilter texture_filter = TEXTURE_FILTER_PARENT_NODE;
	TextureRepeat texture_repeat = TEXTURE_REPEAT_PARENT_NODE;
	Ref<Material> material;
	HashMap<StringName, Variant> instance_shader_parameters;
	// Property name ("instance_shader_parameters/<name>") to parameter name.
	mutable HashMap<StringName, StringName> instance_parameter_names;
	mutable Transform2D global_transform;
	mutable bool global_transform_dirty = false;
	VXVirtualCache draw_virtual_cache; // The script or extension "_draw".

	static CanvasItem *current_item_drawn;

	// Tree life (canvas_item.cpp).
	void _enter_tree();
	void _exit_tree();
	void attach_to_canvas();
	void detach_from_canvas();
	void apply_visibility_in_tree(bool p_visible);
	void on_window_visibility_changed();
	void run_redraw();
	void call_draw_virtual();
	void mark_global_transform_dirty(bool p_dirty) const { global_transform_dirty = p_dirty; }
	void queue_transform_notification();
	bool _may_use_tree_from_this_thread(const Node *p_caller) const;
	void _connect_child_order(bool p_connect);
	Callable _child_order_callable() const;
	Callable _window_visibility_callable();

	// Properties (canvas_item_properties.cpp).
	void texture_filter_changed(bool p_propagate);
	void texture_repeat_changed(bool p_propagate);
	void resolve_texture_filter();
	void resolve_texture_repeat();
	StringName get_instance_parameter_name(const StringName &p_property) const;

protected:
	static void _bind_methods();
	static void _register_compatibility_methods();
	void _notification(int32_t p_what);
	bool _set(const StringName &p_name, const Variant &p_value);
	bool _get(const StringName &p_name, Variant &r_ret) const;
	void _get_property_list(List<PropertyInfo> *p_list) const;
	void _validate_property(PropertyInfo &p_property) const;
	void physics_interpolated_changed() override;

	// Subclasses call these after their own state changed.
	void item_rect_changed(bool p_size_changed = true);

	// Virtuals added by this class, in this order.
	virtual void on_top_level_changed();
	virtual void on_parent_top_level_changed();
	virtual void apply_texture_repeat(int32_t p_server_repeat);
	virtual void apply_texture_filter(int32_t p_server_filter);

public:
	virtual void set_light_mask(int32_t p_light_mask);
	virtual void set_self_modulate(const Color &p_self_modulate);
	virtual void set_z_index(int32_t p_z);
	virtual void set_y_sort_enabled(bool p_enabled);
	virtual bool is_y_sort_enabled() const;
	// The local transform: from position, rotation, scale and skew in Node2D, from the layout
	// in Control. The identity here until every subclass supplies its own.
	virtual Transform2D get_transform() const;
	virtual Transform2D get_global_transform() const;
	// Like get_global_transform, but leaves the cache marked dirty.
	virtual Transform2D peek_global_transform() const;
	virtual Transform2D get_global_transform_with_canvas() const;
	virtual Transform2D get_screen_transform() const;
	virtual void set_material(const Ref<Material> &p_material);
	virtual void set_use_parent_material(bool p_use);
	virtual void set_texture_filter(TextureFilter p_texture_filter);
	virtual void set_texture_repeat(TextureRepeat p_texture_repeat);
	// The rectangle child controls anchor to: empty here, a control's own rectangle there.
	virtual Rect2 get_anchoring_rect() const;

	// --- Visibility ---
	void set_visible(bool p_visible);
	void show() { set_visible(true); }
	void hide() { set_visible(false); }
	bool is_visible() const { return visible; }
	bool is_visible_in_tree() const { return visible && parent_visible; }
	// Called by a canvas layer for its direct children, and down a branch.
	void parent_visibility_changed(bool p_parent_visible);

	// --- Transforms ---
	CanvasItem *get_parent_item() const;
	void force_update_transform();
	void set_notify_transform(bool p_enable);
	bool is_transform_notification_enabled() const { return notify_transform; }
	void set_notify_local_transform(bool p_enable) { notify_local_transform = p_enable; }
	bool is_local_transform_notification_enabled() const { return notify_local_transform; }
	void set_as_top_level(bool p_top_level);
	bool is_set_as_top_level() const { return top_level; }
	// Marks p_item's global transform dirty, and its branch below; queues the notification.
	void propagate_transform_dirty(CanvasItem *p_item);
	// For subclasses after their local transform changed.
	void notify_transform_changed();
	void set_transform_notify_blocked(bool p_blocked) { transform_notify_blocked = p_blocked; }
	bool is_transform_notify_blocked() const { return transform_notify_blocked; }
	void set_use_identity_transform(bool p_enable);
	bool is_using_identity_transform() const { return use_identity_transform; }
	// The scene tree's list link, for the tree's flush.
	SelfList<Node> *get_transform_change_link() { return &transform_change_link; }

	// --- Drawing and order ---
	RID get_canvas_item() const { return canvas_item; }
	// Asks for one redraw at the next flush of the message queue; ignored outside the tree.
	void queue_redraw();
	bool is_redraw_queued() const { return redraw_pending; }
	void move_to_front();
	// Sends the item's place among its siblings (or among the canvas's root items) to the server.
	void update_draw_order();
	void _top_level_raise_self();
	static CanvasItem *get_current_item_drawn() { return current_item_drawn; }
	bool is_drawing() const { return drawing; }

	// --- Appearance (canvas_item_properties.cpp) ---
	void set_modulate(const Color &p_modulate);
	Color get_modulate() const { return modulate; }
	Color get_self_modulate() const { return self_modulate; }
	int32_t get_light_mask() const { return light_mask; }
	void set_visibility_layer(uint32_t p_visibility_layer);
	uint32_t get_visibility_layer() const { return visibility_layer; }
	void set_visibility_layer_bit(uint32_t p_visibility_layer, bool p_enable);
	bool get_visibility_layer_bit(uint32_t p_visibility_layer) const;
	int32_t get_z_index() const { return z_index; }
	int32_t get_accumulated_z_index() const;
	void set_z_as_relative(bool p_enabled);
	bool is_z_relative() const { return z_as_relative; }
	void set_draw_behind_parent(bool p_enable);
	bool is_draw_behind_parent_enabled() const { return show_behind_parent; }
	Ref<Material> get_material() const { return material; }
	bool get_use_parent_material() const { return use_parent_material; }
	void set_clip_children_mode(ClipChildrenMode p_clip_mode);
	ClipChildrenMode get_clip_children_mode() const { return clip_children; }
	TextureFilter get_texture_filter() const { return texture_filter; }
	TextureRepeat get_texture_repeat() const { return texture_repeat; }
	int32_t get_effective_texture_filter();
	int32_t get_effective_texture_repeat();
	void set_instance_shader_parameter(const StringName &p_name, const Variant &p_value);
	Variant get_instance_shader_parameter(const StringName &p_name) const;

	// --- Where the item is (canvas_item_properties.cpp) ---
	// The nearest canvas layer above the item within its viewport; null when the item draws on
	// the viewport's own canvas.
	CanvasLayer *get_canvas_layer_node() const { return canvas_layer; }
	int32_t get_canvas_layer_index() const;
	ObjectID get_canvas_layer_id() const;
	// From the canvas the item draws on to the viewport.
	Transform2D get_canvas_transform() const;
	Transform2D get_viewport_transform() const;
	Rect2 get_viewport_rect() const;
	RID get_viewport_rid() const;
	RID get_canvas() const;
	Ref<World2D> get_world_2d() const;
	Vector2 get_global_mouse_position() const;
	Vector2 get_local_mouse_position() const;
	Vector2 make_canvas_position_local(const Vector2 &p_screen_point) const;
	Ref<InputEvent> make_input_local(const Ref<InputEvent> &p_event) const;

	// --- Drawing commands (canvas_item_draw.cpp): only while the item redraws ---
	void draw_line(const Point2 &p_from, const Point2 &p_to, const Color &p_color, float p_width = -1.0, bool p_antialiased = false);
	void draw_dashed_line(const Point2 &p_from, const Point2 &p_to, const Color &p_color, float p_width = -1.0, float p_dash = 2.0, bool p_aligned = true, bool p_antialiased = false);
	void draw_polyline(const Vector<Point2> &p_points, const Color &p_color, float p_width = -1.0, bool p_antialiased = false);
	void draw_polyline_colors(const Vector<Point2> &p_points, const Vector<Color> &p_colors, float p_width = -1.0, bool p_antialiased = false);
	void draw_arc(const Vector2 &p_center, float p_radius, float p_start_angle, float p_end_angle, int32_t p_point_count, const Color &p_color, float p_width = -1.0, bool p_antialiased = false);
	void draw_multiline(const Vector<Point2> &p_points, const Color &p_color, float p_width = -1.0, bool p_antialiased = false);
	void draw_multiline_colors(const Vector<Point2> &p_points, const Vector<Color> &p_colors, float p_width = -1.0, bool p_antialiased = false);
	void draw_rect(const Rect2 &p_rect, const Color &p_color, bool p_filled = true, float p_width = -1.0, bool p_antialiased = false);
	void draw_circle(const Point2 &p_pos, float p_radius, const Color &p_color, bool p_filled = true, float p_width = -1.0, bool p_antialiased = false);
	void draw_texture(const Ref<Texture2D> &p_texture, const Point2 &p_pos, const Color &p_modulate = Color(1, 1, 1, 1));
	void draw_texture_rect(const Ref<Texture2D> &p_texture, const Rect2 &p_rect, bool p_tile, const Color &p_modulate = Color(1, 1, 1, 1), bool p_transpose = false);
	void draw_texture_rect_region(const Ref<Texture2D> &p_texture, const Rect2 &p_rect, const Rect2 &p_src_rect, const Color &p_modulate = Color(1, 1, 1, 1), bool p_transpose = false, bool p_clip_uv = true);
	void draw_msdf_texture_rect_region(const Ref<Texture2D> &p_texture, const Rect2 &p_rect, const Rect2 &p_src_rect, const Color &p_modulate = Color(1, 1, 1, 1), double p_outline = 0.0, double p_pixel_range = 4.0, double p_scale = 1.0);
	void draw_lcd_texture_rect_region(const Ref<Texture2D> &p_texture, const Rect2 &p_rect, const Rect2 &p_src_rect, const Color &p_modulate = Color(1, 1, 1, 1));
	void draw_style_box(const Ref<StyleBox> &p_style_box, const Rect2 &p_rect);
	void draw_primitive(const Vector<Point2> &p_points, const Vector<Color> &p_colors, const Vector<Point2> &p_uvs, const Ref<Texture2D> &p_texture);
	void draw_polygon(const Vector<Point2> &p_points, const Vector<Color> &p_colors, const Vector<Point2> &p_uvs, const Ref<Texture2D> &p_texture);
	void draw_colored_polygon(const Vector<Point2> &p_points, const Color &p_color, const Vector<Point2> &p_uvs, const Ref<Texture2D> &p_texture);
	void draw_string(const Ref<Font> &p_font, const Point2 &p_pos, const String &p_text, HorizontalAlignment p_alignment = HORIZONTAL_ALIGNMENT_LEFT, float p_width = -1, int32_t p_font_size = 16, const Color &p_modulate = Color(1, 1, 1, 1), uint32_t p_jst_flags = 3, TextServer::Direction p_direction = TextServer::DIRECTION_AUTO, TextServer::Orientation p_orientation = TextServer::ORIENTATION_HORIZONTAL) const;
	void draw_multiline_string(const Ref<Font> &p_font, const Point2 &p_pos, const String &p_text, HorizontalAlignment p_alignment = HORIZONTAL_ALIGNMENT_LEFT, float p_width = -1, int32_t p_font_size = 16, int32_t p_max_lines = -1, const Color &p_modulate = Color(1, 1, 1, 1), uint32_t p_brk_flags = 3, uint32_t p_jst_flags = 3, TextServer::Direction p_direction = TextServer::DIRECTION_AUTO, TextServer::Orientation p_orientation = TextServer::ORIENTATION_HORIZONTAL) const;
	void draw_string_outline(const Ref<Font> &p_font, const Point2 &p_pos, const String &p_text, HorizontalAlignment p_alignment = HORIZONTAL_ALIGNMENT_LEFT, float p_width = -1, int32_t p_font_size = 16, int32_t p_size = 1, const Color &p_modulate = Color(1, 1, 1, 1), uint32_t p_jst_flags = 3, TextServer::Direction p_direction = TextServer::DIRECTION_AUTO, TextServer::Orientation p_orientation = TextServer::ORIENTATION_HORIZONTAL) const;
	void draw_multiline_string_outline(const Ref<Font> &p_font, const Point2 &p_pos, const String &p_text, HorizontalAlignment p_alignment = HORIZONTAL_ALIGNMENT_LEFT, float p_width = -1, int32_t p_font_size = 16, int32_t p_max_lines = -1, int32_t p_size = 1, const Color &p_modulate = Color(1, 1, 1, 1), uint32_t p_brk_flags = 3, uint32_t p_jst_flags = 3, TextServer::Direction p_direction = TextServer::DIRECTION_AUTO, TextServer::Orientation p_orientation = TextServer::ORIENTATION_HORIZONTAL) const;
	void draw_char(const Ref<Font> &p_font, const Point2 &p_pos, const String &p_char, int32_t p_font_size = 16, const Color &p_modulate = Color(1, 1, 1, 1)) const;
	void draw_char_outline(const Ref<Font> &p_font, const Point2 &p_pos, const String &p_char, int32_t p_font_size = 16, int32_t p_size = -1, const Color &p_modulate = Color(1, 1, 1, 1)) const;
	void draw_mesh(const Ref<Mesh> &p_mesh, const Ref<Texture2D> &p_texture, const Transform2D &p_transform = Transform2D(), const Color &p_modulate = Color(1, 1, 1, 1));
	void draw_multimesh(const Ref<MultiMesh> &p_multimesh, const Ref<Texture2D> &p_texture);
	void draw_set_transform(const Point2 &p_offset, float p_rot = 0.0, const Size2 &p_scale = Size2(1.0, 1.0));
	void draw_set_transform_matrix(const Transform2D &p_matrix);
	void draw_animation_slice(double p_animation_length, double p_slice_begin, double p_slice_end, double p_offset = 0);
	void draw_end_animation();

	// Older argument lists, kept for scripts: the current commands without antialiasing.
	void _draw_circle_bind_compat(const Point2 &p_pos, float p_radius, const Color &p_color);
	void _draw_rect_bind_compat(const Rect2 &p_rect, const Color &p_color, bool p_filled, float p_width);
	void _draw_dashed_line_bind_compat(const Point2 &p_from, const Point2 &p_to, const Color &p_color, float p_width, float p_dash, bool p_aligned);
	void _draw_multiline_bind_compat(const Vector<Point2> &p_points, const Color &p_color, float p_width);
	void _draw_multiline_colors_bind_compat(const Vector<Point2> &p_points, const Vector<Color> &p_colors, float p_width);

	CanvasItem();
	~CanvasItem() override;
};
