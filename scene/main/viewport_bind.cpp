// Viewport's script interface: its methods in the order scripts and tools list them, its
// properties in their groups, its signals and its enumerations. Arguments are positional;
// only the two event-pushing methods have a default (their second argument, false).
//
// The order below is the one scripts and tools have always listed, which is why input,
// GUI and picking methods sit between rendering settings rather than in blocks of their own.

#include "core/input/input_event.h"
#include "core/object/class_db.h"
#include "core/object/method_bind_templates.h"
#include "scene/2d/audio_listener_2d.h"
#include "scene/2d/camera_2d.h"
#include "scene/3d/audio_listener_3d.h"
#include "scene/3d/camera_3d.h"
#include "scene/gui/control.h"
#include "scene/main/viewport.h"
#include "scene/main/viewport_texture.h"
#include "scene/main/window.h"
#include "scene/resources/texture.h"
#include "scene/resources/world_2d.h"
#include "scene/resources/world_3d.h"

// Registers a class with Godot's ClassDB so that scripts, the editor and saved scenes can reach
// its C++ members by name. The enum casts come first, because binding a method that takes or
// returns one of these types needs the conversion to be declared already. The binding function
// then works in a fixed order: methods, then properties that refer to those methods by string,
// then signals, then enum constants. The names are plain text that the compiler doesn't check, so
// a property, its accessors, its hint labels and its enum constants have to be kept in step by
// hand.
VARIANT_ENUM_CAST(Viewport::PositionalShadowAtlasQuadrantSubdiv);
// Each cast lets Variant convert to and from the enum and gives tools the enum's type name for
// method signatures. The fourteen types here are the same fourteen whose constants are bound at
// the end of _bind_methods, in the same order, so a new enum needs an entry in both places.
VARIANT_ENUM_CAST(Viewport::Scaling3DMode);
VARIANT_ENUM_CAST(Viewport::MSAA);
VARIANT_ENUM_CAST(Viewport::AnisotropicFiltering);
VARIANT_ENUM_CAST(Viewport::ScreenSpaceAA);
VARIANT_ENUM_CAST(Viewport::RenderInfo);
VARIANT_ENUM_CAST(Viewport::RenderInfoType);
VARIANT_ENUM_CAST(Viewport::DebugDraw);
VARIANT_ENUM_CAST(Viewport::DefaultCanvasItemTextureFilter);
VARIANT_ENUM_CAST(Viewport::DefaultCanvasItemTextureRepeat);
VARIANT_ENUM_CAST(Viewport::SDFOversize);
VARIANT_ENUM_CAST(Viewport::SDFScale);
VARIANT_ENUM_CAST(Viewport::VRSMode);
VARIANT_ENUM_CAST(Viewport::VRSUpdateMode);

namespace {
// An enum hint without explicit numbers gives each label its position as the value, counting from
// 0. Picking the third label therefore passes 2 to the setter, not a sample count of 4. The labels
// must stay in the order of the MSAA constants. Both msaa_2d and msaa_3d use this string, so an
// edit changes both.
const char *const viewport_msaa_hint = "Disabled (Fastest),2× (Average),4× (Slow),8× (Slowest)";
// Seven labels, matching the seven subdivision constants that come before
// SHADOW_ATLAS_QUADRANT_SUBDIV_MAX. The value is the position and not the shadow count: "16
// Shadows" is 3. The four quadrant properties share this string.
const char *const viewport_quadrant_hint = "Disabled,1 Shadow,4 Shadows,16 Shadows,64 Shadows,256 Shadows,1024 Shadows";
// Twenty-seven labels that run parallel to the twenty-seven DEBUG_DRAW constants bound below. A
// label inserted in the middle shifts the value of each one after it, so a new mode needs its
// label at the same position as its enumerator.
const char *const viewport_debug_draw_hint = "Disabled,Unshaded,Lighting,Overdraw,Wireframe,Normal Buffer,VoxelGI Albedo,VoxelGI Lighting,VoxelGI Emission,Shadow Atlas,Directional Shadow Map,Scene Luminance,SSAO,SSIL,Directional Shadow Splits,Decal Atlas,SDFGI Cascades,SDFGI Probes,VoxelGI/SDFGI Buffer,Disable Mesh LOD,OmniLight3D Cluster,SpotLight3D Cluster,Decal Cluster,ReflectionProbe Cluster,Occlusion Culling Buffer,Motion Vectors,Internal Buffer";
} // namespace

// ClassDB runs this static function when the class is registered, not once per viewport, so it
// works on class-level data and has no instance to read from.
void Viewport::_bind_methods() {
	// Property, group, signal and constant registration take the class name as an argument, so it
	// is fetched once here. The bind_method calls don't need it, since the class is deduced from
	// the member pointer.
	const StringName viewport_class = get_class_static();

	// The string is the name scripts call and the name the property table further down uses to
	// find its accessor. Renaming one here without changing the matching property entry breaks
	// that property. All methods are bound before the first property, because ClassDB looks
	// accessors up by name when a property is added.
	ClassDB::bind_method("set_world_2d", &Viewport::set_world_2d);
	ClassDB::bind_method("get_world_2d", &Viewport::get_world_2d);
	// Has no property behind it: world_2d is read through get_world_2d, and this lookup is reached
	// only as a method call. find_world_3d stands in the same relation to world_3d.
	ClassDB::bind_method("find_world_2d", &Viewport::find_world_2d);
	ClassDB::bind_method("set_canvas_transform", &Viewport::set_canvas_transform);
	ClassDB::bind_method("get_canvas_transform", &Viewport::get_canvas_transform);
	ClassDB::bind_method("set_global_canvas_transform", &Viewport::set_global_canvas_transform);
	ClassDB::bind_method("get_global_canvas_transform", &Viewport::get_global_canvas_transform);
	// The four methods from here to get_visible_rect have no setter bound and no property, so
	// scripts can query these results but can't assign them.
	ClassDB::bind_method("get_stretch_transform", &Viewport::get_stretch_transform);
	ClassDB::bind_method("get_final_transform", &Viewport::get_final_transform);
	ClassDB::bind_method("get_screen_transform", &Viewport::get_screen_transform);
	ClassDB::bind_method("get_visible_rect", &Viewport::get_visible_rect);
	// Accessor names don't always follow from the property name. This pair serves the property
	// transparent_bg, and the getter starts with has_ where others use is_ or get_, so check the
	// property entry before renaming.
	ClassDB::bind_method("set_transparent_background", &Viewport::set_transparent_background);
	ClassDB::bind_method("has_transparent_background", &Viewport::has_transparent_background);
	ClassDB::bind_method("set_use_hdr_2d", &Viewport::set_use_hdr_2d);
	ClassDB::bind_method("is_using_hdr_2d", &Viewport::is_using_hdr_2d);
	ClassDB::bind_method("set_msaa_2d", &Viewport::set_msaa_2d);
	ClassDB::bind_method("get_msaa_2d", &Viewport::get_msaa_2d);
	ClassDB::bind_method("set_msaa_3d", &Viewport::set_msaa_3d);
	ClassDB::bind_method("get_msaa_3d", &Viewport::get_msaa_3d);
	ClassDB::bind_method("set_screen_space_aa", &Viewport::set_screen_space_aa);
	ClassDB::bind_method("get_screen_space_aa", &Viewport::get_screen_space_aa);
	ClassDB::bind_method("set_use_taa", &Viewport::set_use_taa);
	ClassDB::bind_method("is_using_taa", &Viewport::is_using_taa);
	ClassDB::bind_method("set_use_debanding", &Viewport::set_use_debanding);
	ClassDB::bind_method("is_using_debanding", &Viewport::is_using_debanding);
	ClassDB::bind_method("set_use_occlusion_culling", &Viewport::set_use_occlusion_culling);
	ClassDB::bind_method("is_using_occlusion_culling", &Viewport::is_using_occlusion_culling);
	ClassDB::bind_method("set_debug_draw", &Viewport::set_debug_draw);
	ClassDB::bind_method("get_debug_draw", &Viewport::get_debug_draw);
	// Takes its selectors from the RenderInfo and RenderInfoType enums, which is why those two are
	// cast and bound although no property uses them.
	ClassDB::bind_method("get_render_info", &Viewport::get_render_info);
	ClassDB::bind_method("get_texture", &Viewport::get_texture);
	ClassDB::bind_method("set_physics_object_picking", &Viewport::set_physics_object_picking);
	ClassDB::bind_method("get_physics_object_picking", &Viewport::get_physics_object_picking);
	ClassDB::bind_method("set_physics_object_picking_sort", &Viewport::set_physics_object_picking_sort);
	ClassDB::bind_method("get_physics_object_picking_sort", &Viewport::get_physics_object_picking_sort);
	ClassDB::bind_method("set_physics_object_picking_first_only", &Viewport::set_physics_object_picking_first_only);
	ClassDB::bind_method("get_physics_object_picking_first_only", &Viewport::get_physics_object_picking_first_only);
	ClassDB::bind_method("get_viewport_rid", &Viewport::get_viewport_rid);
	ClassDB::bind_method("push_text_input", &Viewport::push_text_input);
	// The trailing value is the default for the last parameter, so push_input(event) from a script
	// runs as push_input(event, false). It has to be given here, because a member function pointer
	// doesn't carry the default arguments of its C++ declaration.
	ClassDB::bind_method("push_input", &Viewport::push_input, false);
	ClassDB::bind_method("push_unhandled_input", &Viewport::push_unhandled_input, false);
	ClassDB::bind_method("notify_mouse_entered", &Viewport::notify_mouse_entered);
	ClassDB::bind_method("notify_mouse_exited", &Viewport::notify_mouse_exited);
	ClassDB::bind_method("get_mouse_position", &Viewport::get_mouse_position);
	ClassDB::bind_method("warp_mouse", &Viewport::warp_mouse);
	ClassDB::bind_method("update_mouse_cursor_state", &Viewport::update_mouse_cursor_state);
	ClassDB::bind_method("gui_cancel_drag", &Viewport::gui_cancel_drag);
	ClassDB::bind_method("gui_get_drag_data", &Viewport::gui_get_drag_data);
	ClassDB::bind_method("gui_is_dragging", &Viewport::gui_is_dragging);
	ClassDB::bind_method("gui_is_drag_successful", &Viewport::gui_is_drag_successful);
	ClassDB::bind_method("gui_release_focus", &Viewport::gui_release_focus);
	ClassDB::bind_method("gui_get_focus_owner", &Viewport::gui_get_focus_owner);
	ClassDB::bind_method("gui_get_hovered_control", &Viewport::gui_get_hovered_control);
	ClassDB::bind_method("set_disable_input", &Viewport::set_disable_input);
	ClassDB::bind_method("is_input_disabled", &Viewport::is_input_disabled);
	// The leading underscore is Godot's convention for an internal method. Binding it still makes
	// it callable by name, so any caller that uses the string depends on this entry staying.
	ClassDB::bind_method("_gui_remove_focus_for_window", &Viewport::_gui_remove_focus_for_window);
	ClassDB::bind_method("set_positional_shadow_atlas_size", &Viewport::set_positional_shadow_atlas_size);
	ClassDB::bind_method("get_positional_shadow_atlas_size", &Viewport::get_positional_shadow_atlas_size);
	ClassDB::bind_method("set_positional_shadow_atlas_16_bits", &Viewport::set_positional_shadow_atlas_16_bits);
	ClassDB::bind_method("get_positional_shadow_atlas_16_bits", &Viewport::get_positional_shadow_atlas_16_bits);
	ClassDB::bind_method("set_snap_controls_to_pixels", &Viewport::set_snap_controls_to_pixels);
	ClassDB::bind_method("is_snap_controls_to_pixels_enabled", &Viewport::is_snap_controls_to_pixels_enabled);
	ClassDB::bind_method("set_snap_2d_transforms_to_pixel", &Viewport::set_snap_2d_transforms_to_pixel);
	ClassDB::bind_method("is_snap_2d_transforms_to_pixel_enabled", &Viewport::is_snap_2d_transforms_to_pixel_enabled);
	ClassDB::bind_method("set_snap_2d_vertices_to_pixel", &Viewport::set_snap_2d_vertices_to_pixel);
	ClassDB::bind_method("is_snap_2d_vertices_to_pixel_enabled", &Viewport::is_snap_2d_vertices_to_pixel_enabled);
	// Unlike the other property setters, this one takes the quadrant index before the value, and
	// its getter takes the index alone. That lets one pair serve the four
	// positional_shadow_atlas_quad_ properties.
	ClassDB::bind_method("set_positional_shadow_atlas_quadrant_subdiv", &Viewport::set_positional_shadow_atlas_quadrant_subdiv);
	ClassDB::bind_method("get_positional_shadow_atlas_quadrant_subdiv", &Viewport::get_positional_shadow_atlas_quadrant_subdiv);
	ClassDB::bind_method("set_input_as_handled", &Viewport::set_input_as_handled);
	ClassDB::bind_method("is_input_handled", &Viewport::is_input_handled);
	ClassDB::bind_method("set_handle_input_locally", &Viewport::set_handle_input_locally);
	ClassDB::bind_method("is_handling_input_locally", &Viewport::is_handling_input_locally);
	ClassDB::bind_method("set_default_canvas_item_texture_filter", &Viewport::set_default_canvas_item_texture_filter);
	ClassDB::bind_method("get_default_canvas_item_texture_filter", &Viewport::get_default_canvas_item_texture_filter);
	ClassDB::bind_method("set_embedding_subwindows", &Viewport::set_embedding_subwindows);
	ClassDB::bind_method("is_embedding_subwindows", &Viewport::is_embedding_subwindows);
	// Returns the embedded windows themselves and has no property. The flag that turns embedding
	// on or off is the pair above it, exposed as gui_embed_subwindows.
	ClassDB::bind_method("get_embedded_subwindows", &Viewport::get_embedded_subwindows);
	ClassDB::bind_method("set_canvas_cull_mask", &Viewport::set_canvas_cull_mask);
	ClassDB::bind_method("get_canvas_cull_mask", &Viewport::get_canvas_cull_mask);
	// Works on a single layer of the mask, while the pair above handles the whole mask at once.
	// Only the whole-mask pair backs the canvas_cull_mask property.
	ClassDB::bind_method("set_canvas_cull_mask_bit", &Viewport::set_canvas_cull_mask_bit);
	ClassDB::bind_method("get_canvas_cull_mask_bit", &Viewport::get_canvas_cull_mask_bit);
	ClassDB::bind_method("set_default_canvas_item_texture_repeat", &Viewport::set_default_canvas_item_texture_repeat);
	ClassDB::bind_method("get_default_canvas_item_texture_repeat", &Viewport::get_default_canvas_item_texture_repeat);
	ClassDB::bind_method("set_sdf_oversize", &Viewport::set_sdf_oversize);
	ClassDB::bind_method("get_sdf_oversize", &Viewport::get_sdf_oversize);
	ClassDB::bind_method("set_sdf_scale", &Viewport::set_sdf_scale);
	ClassDB::bind_method("get_sdf_scale", &Viewport::get_sdf_scale);
	ClassDB::bind_method("set_mesh_lod_threshold", &Viewport::set_mesh_lod_threshold);
	ClassDB::bind_method("get_mesh_lod_threshold", &Viewport::get_mesh_lod_threshold);
	// Another underscore-prefixed internal method that is bound so it can be reached by name. It
	// has no property and isn't meant as part of the public script interface.
	ClassDB::bind_method("_process_picking", &Viewport::_process_picking);
	// Despite the wording, this is a plain boolean setter: with is_audio_listener_2d it backs
	// audio_listener_enable_2d. get_audio_listener_2d is a separate query that no property uses.
	// The 3D methods follow the same pattern.
	ClassDB::bind_method("set_as_audio_listener_2d", &Viewport::set_as_audio_listener_2d);
	ClassDB::bind_method("is_audio_listener_2d", &Viewport::is_audio_listener_2d);
	ClassDB::bind_method("get_audio_listener_2d", &Viewport::get_audio_listener_2d);
	ClassDB::bind_method("get_camera_2d", &Viewport::get_camera_2d);
	ClassDB::bind_method("set_world_3d", &Viewport::set_world_3d);
	ClassDB::bind_method("get_world_3d", &Viewport::get_world_3d);
	ClassDB::bind_method("find_world_3d", &Viewport::find_world_3d);
	ClassDB::bind_method("set_use_own_world_3d", &Viewport::set_use_own_world_3d);
	ClassDB::bind_method("is_using_own_world_3d", &Viewport::is_using_own_world_3d);
	ClassDB::bind_method("get_audio_listener_3d", &Viewport::get_audio_listener_3d);
	ClassDB::bind_method("get_camera_3d", &Viewport::get_camera_3d);
	ClassDB::bind_method("set_as_audio_listener_3d", &Viewport::set_as_audio_listener_3d);
	ClassDB::bind_method("is_audio_listener_3d", &Viewport::is_audio_listener_3d);
	ClassDB::bind_method("set_disable_3d", &Viewport::set_disable_3d);
	ClassDB::bind_method("is_3d_disabled", &Viewport::is_3d_disabled);
	ClassDB::bind_method("set_use_xr", &Viewport::set_use_xr);
	ClassDB::bind_method("is_using_xr", &Viewport::is_using_xr);
	ClassDB::bind_method("set_scaling_3d_mode", &Viewport::set_scaling_3d_mode);
	ClassDB::bind_method("get_scaling_3d_mode", &Viewport::get_scaling_3d_mode);
	ClassDB::bind_method("set_scaling_3d_scale", &Viewport::set_scaling_3d_scale);
	ClassDB::bind_method("get_scaling_3d_scale", &Viewport::get_scaling_3d_scale);
	ClassDB::bind_method("set_fsr_sharpness", &Viewport::set_fsr_sharpness);
	ClassDB::bind_method("get_fsr_sharpness", &Viewport::get_fsr_sharpness);
	ClassDB::bind_method("set_texture_mipmap_bias", &Viewport::set_texture_mipmap_bias);
	ClassDB::bind_method("get_texture_mipmap_bias", &Viewport::get_texture_mipmap_bias);
	ClassDB::bind_method("set_anisotropic_filtering_level", &Viewport::set_anisotropic_filtering_level);
	ClassDB::bind_method("get_anisotropic_filtering_level", &Viewport::get_anisotropic_filtering_level);
	ClassDB::bind_method("set_vrs_mode", &Viewport::set_vrs_mode);
	ClassDB::bind_method("get_vrs_mode", &Viewport::get_vrs_mode);
	ClassDB::bind_method("set_vrs_update_mode", &Viewport::set_vrs_update_mode);
	ClassDB::bind_method("get_vrs_update_mode", &Viewport::get_vrs_update_mode);
	ClassDB::bind_method("set_vrs_texture", &Viewport::set_vrs_texture);
	ClassDB::bind_method("get_vrs_texture", &Viewport::get_vrs_texture);

	// Builds the PropertyInfo and registers it under viewport_class, so each entry below fits on
	// one line. Setter comes before getter, and since both are plain strings, swapping them still
	// compiles. An index of -1 means an ordinary property, whose setter takes just the value. An
	// index of 0 or more is passed to both accessors as their first argument.
	const auto property = [&](Variant::Type p_type, const char *p_name, PropertyHint p_hint, const char *p_hint_string, uint32_t p_usage, const char *p_setter, const char *p_getter, int32_t p_index = -1) {
		ClassDB::add_property(viewport_class, PropertyInfo(p_type, p_name, p_hint, p_hint_string, p_usage), p_setter, p_getter, p_index);
	};
	// The default usage means the property is saved with the scene and shown in the inspector.
	// Entries that must be neither pass PROPERTY_USAGE_NONE instead.
	const uint32_t usage = PROPERTY_USAGE_DEFAULT;
	// Properties registered before the first group call belong to no group. Moving one of these
	// entries below a group with an empty prefix would place it inside that group in the
	// inspector.
	property(Variant::BOOL, "disable_3d", PROPERTY_HINT_NONE, "", usage, "set_disable_3d", "is_3d_disabled");
	property(Variant::BOOL, "use_xr", PROPERTY_HINT_NONE, "", usage, "set_use_xr", "is_using_xr");
	property(Variant::BOOL, "own_world_3d", PROPERTY_HINT_NONE, "", usage, "set_use_own_world_3d", "is_using_own_world_3d");
	// The resource type hint limits what the inspector offers for this slot to World3D resources.
	property(Variant::OBJECT, "world_3d", PROPERTY_HINT_RESOURCE_TYPE, "World3D", usage, "set_world_3d", "get_world_3d");
	// With no usage flags the property is left out of the inspector and out of saved scenes, yet
	// scripts can still read and assign it by name. Its 3D counterpart above uses the default
	// flags and is saved and shown.
	property(Variant::OBJECT, "world_2d", PROPERTY_HINT_RESOURCE_TYPE, "World2D", PROPERTY_USAGE_NONE, "set_world_2d", "get_world_2d");
	property(Variant::BOOL, "transparent_bg", PROPERTY_HINT_NONE, "", usage, "set_transparent_background", "has_transparent_background");
	property(Variant::BOOL, "handle_input_locally", PROPERTY_HINT_NONE, "", usage, "set_handle_input_locally", "is_handling_input_locally");
	property(Variant::BOOL, "snap_2d_transforms_to_pixel", PROPERTY_HINT_NONE, "", usage, "set_snap_2d_transforms_to_pixel", "is_snap_2d_transforms_to_pixel_enabled");
	property(Variant::BOOL, "snap_2d_vertices_to_pixel", PROPERTY_HINT_NONE, "", usage, "set_snap_2d_vertices_to_pixel", "is_snap_2d_vertices_to_pixel_enabled");
	// With an empty prefix, a group takes in each property that follows until the next group call,
	// whatever its name. Position alone decides membership here, so an entry added between this
	// line and the next group lands under Rendering.
	ClassDB::add_property_group(viewport_class, "Rendering", "");
	property(Variant::INT, "msaa_2d", PROPERTY_HINT_ENUM, viewport_msaa_hint, usage, "set_msaa_2d", "get_msaa_2d");
	property(Variant::INT, "msaa_3d", PROPERTY_HINT_ENUM, viewport_msaa_hint, usage, "set_msaa_3d", "get_msaa_3d");
	property(Variant::INT, "screen_space_aa", PROPERTY_HINT_ENUM, "Disabled (Fastest),FXAA (Fast)", usage, "set_screen_space_aa", "get_screen_space_aa");
	property(Variant::BOOL, "use_taa", PROPERTY_HINT_NONE, "", usage, "set_use_taa", "is_using_taa");
	property(Variant::BOOL, "use_debanding", PROPERTY_HINT_NONE, "", usage, "set_use_debanding", "is_using_debanding");
	property(Variant::BOOL, "use_occlusion_culling", PROPERTY_HINT_NONE, "", usage, "set_use_occlusion_culling", "is_using_occlusion_culling");
	// The hint reads minimum, maximum, step. It shapes the inspector's slider and doesn't by
	// itself restrict a value that a script passes to the setter.
	property(Variant::FLOAT, "mesh_lod_threshold", PROPERTY_HINT_RANGE, "0,1024,0.1", usage, "set_mesh_lod_threshold", "get_mesh_lod_threshold");
	property(Variant::INT, "debug_draw", PROPERTY_HINT_ENUM, viewport_debug_draw_hint, usage, "set_debug_draw", "get_debug_draw");
	property(Variant::BOOL, "use_hdr_2d", PROPERTY_HINT_NONE, "", usage, "set_use_hdr_2d", "is_using_hdr_2d");
	ClassDB::add_property_group(viewport_class, "Scaling 3D", "");
	// The labels run parallel to the SCALING_3D_MODE constants, so "FSR 2.2 (Slow)" passes 2, the
	// position of SCALING_3D_MODE_FSR2.
	property(Variant::INT, "scaling_3d_mode", PROPERTY_HINT_ENUM, "Bilinear (Fastest),FSR 1.0 (Fast),FSR 2.2 (Slow),MetalFX (Spatial),MetalFX (Temporal)", usage, "set_scaling_3d_mode", "get_scaling_3d_mode");
	property(Variant::FLOAT, "scaling_3d_scale", PROPERTY_HINT_RANGE, "0.25,2.0,0.01", usage, "set_scaling_3d_scale", "get_scaling_3d_scale");
	property(Variant::FLOAT, "texture_mipmap_bias", PROPERTY_HINT_RANGE, "-2,2,0.001", usage, "set_texture_mipmap_bias", "get_texture_mipmap_bias");
	// As with MSAA, the value is the position in the list: the 16x label passes 4, not 16.
	property(Variant::INT, "anisotropic_filtering_level", PROPERTY_HINT_ENUM, "Disabled (Fastest),2× (Faster),4× (Fast),8× (Average),16x (Slow)", usage, "set_anisotropic_filtering_level", "get_anisotropic_filtering_level");
	property(Variant::FLOAT, "fsr_sharpness", PROPERTY_HINT_RANGE, "0,2,0.1", usage, "set_fsr_sharpness", "get_fsr_sharpness");
	// With a prefix, the group holds the following properties whose names start with it, and the
	// inspector drops the prefix from the label, so vrs_mode appears as Mode. A property without
	// the prefix would fall outside the group even when listed here.
	ClassDB::add_property_group(viewport_class, "Variable Rate Shading", "vrs_");
	property(Variant::INT, "vrs_mode", PROPERTY_HINT_ENUM, "Disabled,Texture,XR", usage, "set_vrs_mode", "get_vrs_mode");
	property(Variant::INT, "vrs_update_mode", PROPERTY_HINT_ENUM, "Disabled,Once,Always", usage, "set_vrs_update_mode", "get_vrs_update_mode");
	property(Variant::OBJECT, "vrs_texture", PROPERTY_HINT_RESOURCE_TYPE, "Texture2D", usage, "set_vrs_texture", "get_vrs_texture");
	ClassDB::add_property_group(viewport_class, "Canvas Items", "canvas_item_");
	// The mipmap choices run linear first, then nearest, the reverse of the two plain choices. The
	// constants below use the same order, so sorting these labels would swap the meaning of values
	// 2 and 3 in saved scenes.
	property(Variant::INT, "canvas_item_default_texture_filter", PROPERTY_HINT_ENUM, "Nearest,Linear,Linear Mipmap,Nearest Mipmap", usage, "set_default_canvas_item_texture_filter", "get_default_canvas_item_texture_filter");
	property(Variant::INT, "canvas_item_default_texture_repeat", PROPERTY_HINT_ENUM, "Disabled,Enabled,Mirror", usage, "set_default_canvas_item_texture_repeat", "get_default_canvas_item_texture_repeat");
	ClassDB::add_property_group(viewport_class, "Audio Listener", "audio_listener_");
	// The property name carries the audio_listener_ prefix so that it joins the group. The
	// accessor names are unaffected by grouping and stay as bound above.
	property(Variant::BOOL, "audio_listener_enable_2d", PROPERTY_HINT_NONE, "", usage, "set_as_audio_listener_2d", "is_audio_listener_2d");
	property(Variant::BOOL, "audio_listener_enable_3d", PROPERTY_HINT_NONE, "", usage, "set_as_audio_listener_3d", "is_audio_listener_3d");
	ClassDB::add_property_group(viewport_class, "Physics", "physics_");
	property(Variant::BOOL, "physics_object_picking", PROPERTY_HINT_NONE, "", usage, "set_physics_object_picking", "get_physics_object_picking");
	property(Variant::BOOL, "physics_object_picking_sort", PROPERTY_HINT_NONE, "", usage, "set_physics_object_picking_sort", "get_physics_object_picking_sort");
	property(Variant::BOOL, "physics_object_picking_first_only", PROPERTY_HINT_NONE, "", usage, "set_physics_object_picking_first_only", "get_physics_object_picking_first_only");
	ClassDB::add_property_group(viewport_class, "GUI", "gui_");
	property(Variant::BOOL, "gui_disable_input", PROPERTY_HINT_NONE, "", usage, "set_disable_input", "is_input_disabled");
	property(Variant::BOOL, "gui_snap_controls_to_pixels", PROPERTY_HINT_NONE, "", usage, "set_snap_controls_to_pixels", "is_snap_controls_to_pixels_enabled");
	property(Variant::BOOL, "gui_embed_subwindows", PROPERTY_HINT_NONE, "", usage, "set_embedding_subwindows", "is_embedding_subwindows");
	ClassDB::add_property_group(viewport_class, "SDF", "sdf_");
	// The stored integer is the position, not the percentage: 150% is saved as 2. The same goes
	// for sdf_scale, where 25% is also 2.
	property(Variant::INT, "sdf_oversize", PROPERTY_HINT_ENUM, "100%,120%,150%,200%", usage, "set_sdf_oversize", "get_sdf_oversize");
	property(Variant::INT, "sdf_scale", PROPERTY_HINT_ENUM, "100%,50%,25%", usage, "set_sdf_scale", "get_sdf_scale");
	ClassDB::add_property_group(viewport_class, "Positional Shadow Atlas", "positional_shadow_atlas_");
	property(Variant::INT, "positional_shadow_atlas_size", PROPERTY_HINT_NONE, "", usage, "set_positional_shadow_atlas_size", "get_positional_shadow_atlas_size");
	property(Variant::BOOL, "positional_shadow_atlas_16_bits", PROPERTY_HINT_NONE, "", usage, "set_positional_shadow_atlas_16_bits", "get_positional_shadow_atlas_16_bits");
	// The last argument is the quadrant index handed to the shared accessors. Setting
	// positional_shadow_atlas_quad_2 to "16 Shadows" calls
	// set_positional_shadow_atlas_quadrant_subdiv(2, 3), and reading it calls the getter with 2.
	// The index must agree with the digit in the name, or two properties would control the same
	// quadrant.
	property(Variant::INT, "positional_shadow_atlas_quad_0", PROPERTY_HINT_ENUM, viewport_quadrant_hint, usage, "set_positional_shadow_atlas_quadrant_subdiv", "get_positional_shadow_atlas_quadrant_subdiv", 0);
	property(Variant::INT, "positional_shadow_atlas_quad_1", PROPERTY_HINT_ENUM, viewport_quadrant_hint, usage, "set_positional_shadow_atlas_quadrant_subdiv", "get_positional_shadow_atlas_quadrant_subdiv", 1);
	property(Variant::INT, "positional_shadow_atlas_quad_2", PROPERTY_HINT_ENUM, viewport_quadrant_hint, usage, "set_positional_shadow_atlas_quadrant_subdiv", "get_positional_shadow_atlas_quadrant_subdiv", 2);
	property(Variant::INT, "positional_shadow_atlas_quad_3", PROPERTY_HINT_ENUM, viewport_quadrant_hint, usage, "set_positional_shadow_atlas_quadrant_subdiv", "get_positional_shadow_atlas_quadrant_subdiv", 3);
	// Has neither the prefix of the group above nor any usage flags, so it is in no group, isn't
	// saved and isn't shown. It exists for access by name from code, as does the global transform
	// below.
	property(Variant::TRANSFORM2D, "canvas_transform", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NONE, "set_canvas_transform", "get_canvas_transform");
	property(Variant::TRANSFORM2D, "global_canvas_transform", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NONE, "set_global_canvas_transform", "get_global_canvas_transform");
	// Lacks the shadow atlas prefix, so it is shown outside that group. The layer hint makes the
	// inspector draw the integer as a set of toggles, one bit per 2D render layer: with layers 1
	// and 3 on, the value is binary 101, which is 5.
	property(Variant::INT, "canvas_cull_mask", PROPERTY_HINT_LAYERS_2D_RENDER, "", usage, "set_canvas_cull_mask", "get_canvas_cull_mask");

	// Carries no arguments, so a handler that needs the new size has to ask the viewport for it.
	ClassDB::add_signal(viewport_class, MethodInfo("size_changed"));
	// Handlers receive one argument. The hint on it tells tools that the object is a Control.
	ClassDB::add_signal(viewport_class, MethodInfo("gui_focus_changed", PropertyInfo(Variant::OBJECT, "node", PROPERTY_HINT_RESOURCE_TYPE, "Control")));

// Stringifies the enumerator for the script-visible name and passes the same token as the value,
// so the two can't drift apart. The enumerators resolve without a Viewport:: qualifier because the
// macro is expanded inside a member function.
#define VEXON_VIEWPORT_CONSTANT(m_enum, m_name) ClassDB::bind_integer_constant(viewport_class, m_enum, #m_name, m_name)
	// Holds the name of the enum that the constants after it are filed under, until the next
	// assignment. Moving a constant past an assignment puts it in the wrong enum. The text should
	// match the type name in the casts at the top, so that tools can tie method signatures to
	// these constants.
	StringName e = "PositionalShadowAtlasQuadrantSubdiv";
	VEXON_VIEWPORT_CONSTANT(e, SHADOW_ATLAS_QUADRANT_SUBDIV_DISABLED);
	VEXON_VIEWPORT_CONSTANT(e, SHADOW_ATLAS_QUADRANT_SUBDIV_1);
	VEXON_VIEWPORT_CONSTANT(e, SHADOW_ATLAS_QUADRANT_SUBDIV_4);
	VEXON_VIEWPORT_CONSTANT(e, SHADOW_ATLAS_QUADRANT_SUBDIV_16);
	VEXON_VIEWPORT_CONSTANT(e, SHADOW_ATLAS_QUADRANT_SUBDIV_64);
	VEXON_VIEWPORT_CONSTANT(e, SHADOW_ATLAS_QUADRANT_SUBDIV_256);
	VEXON_VIEWPORT_CONSTANT(e, SHADOW_ATLAS_QUADRANT_SUBDIV_1024);
	// The _MAX entry is bound like the rest, but the matching hint string has no label for it, so
	// the inspector doesn't offer it. A new enumerator goes before it, with a new label at the
	// same position in the hint.
	VEXON_VIEWPORT_CONSTANT(e, SHADOW_ATLAS_QUADRANT_SUBDIV_MAX);
	e = "Scaling3DMode";
	VEXON_VIEWPORT_CONSTANT(e, SCALING_3D_MODE_BILINEAR);
	VEXON_VIEWPORT_CONSTANT(e, SCALING_3D_MODE_FSR);
	VEXON_VIEWPORT_CONSTANT(e, SCALING_3D_MODE_FSR2);
	VEXON_VIEWPORT_CONSTANT(e, SCALING_3D_MODE_METALFX_SPATIAL);
	VEXON_VIEWPORT_CONSTANT(e, SCALING_3D_MODE_METALFX_TEMPORAL);
	VEXON_VIEWPORT_CONSTANT(e, SCALING_3D_MODE_MAX);
	// Scripts should pass these names rather than sample counts, since the setters expect the enum
	// value. Both the 2D and the 3D setting use this one enum.
	e = "MSAA";
	VEXON_VIEWPORT_CONSTANT(e, MSAA_DISABLED);
	VEXON_VIEWPORT_CONSTANT(e, MSAA_2X);
	VEXON_VIEWPORT_CONSTANT(e, MSAA_4X);
	VEXON_VIEWPORT_CONSTANT(e, MSAA_8X);
	VEXON_VIEWPORT_CONSTANT(e, MSAA_MAX);
	e = "AnisotropicFiltering";
	VEXON_VIEWPORT_CONSTANT(e, ANISOTROPY_DISABLED);
	VEXON_VIEWPORT_CONSTANT(e, ANISOTROPY_2X);
	VEXON_VIEWPORT_CONSTANT(e, ANISOTROPY_4X);
	VEXON_VIEWPORT_CONSTANT(e, ANISOTROPY_8X);
	VEXON_VIEWPORT_CONSTANT(e, ANISOTROPY_16X);
	VEXON_VIEWPORT_CONSTANT(e, ANISOTROPY_MAX);
	e = "ScreenSpaceAA";
	VEXON_VIEWPORT_CONSTANT(e, SCREEN_SPACE_AA_DISABLED);
	VEXON_VIEWPORT_CONSTANT(e, SCREEN_SPACE_AA_FXAA);
	VEXON_VIEWPORT_CONSTANT(e, SCREEN_SPACE_AA_MAX);
	// No property is typed with this enum or the next. They serve as arguments for a query, so
	// there are no hint labels to keep in step with them.
	e = "RenderInfo";
	VEXON_VIEWPORT_CONSTANT(e, RENDER_INFO_OBJECTS_IN_FRAME);
	VEXON_VIEWPORT_CONSTANT(e, RENDER_INFO_PRIMITIVES_IN_FRAME);
	VEXON_VIEWPORT_CONSTANT(e, RENDER_INFO_DRAW_CALLS_IN_FRAME);
	VEXON_VIEWPORT_CONSTANT(e, RENDER_INFO_MAX);
	e = "RenderInfoType";
	VEXON_VIEWPORT_CONSTANT(e, RENDER_INFO_TYPE_VISIBLE);
	VEXON_VIEWPORT_CONSTANT(e, RENDER_INFO_TYPE_SHADOW);
	VEXON_VIEWPORT_CONSTANT(e, RENDER_INFO_TYPE_CANVAS);
	VEXON_VIEWPORT_CONSTANT(e, RENDER_INFO_TYPE_MAX);
	// This enum binds no _MAX constant, unlike the others here. The order follows the debug draw
	// hint: DEBUG_DRAW_SSAO is the thirteenth entry in both lists, so its label passes 12.
	e = "DebugDraw";
	VEXON_VIEWPORT_CONSTANT(e, DEBUG_DRAW_DISABLED);
	VEXON_VIEWPORT_CONSTANT(e, DEBUG_DRAW_UNSHADED);
	VEXON_VIEWPORT_CONSTANT(e, DEBUG_DRAW_LIGHTING);
	VEXON_VIEWPORT_CONSTANT(e, DEBUG_DRAW_OVERDRAW);
	VEXON_VIEWPORT_CONSTANT(e, DEBUG_DRAW_WIREFRAME);
	VEXON_VIEWPORT_CONSTANT(e, DEBUG_DRAW_NORMAL_BUFFER);
	VEXON_VIEWPORT_CONSTANT(e, DEBUG_DRAW_VOXEL_GI_ALBEDO);
	VEXON_VIEWPORT_CONSTANT(e, DEBUG_DRAW_VOXEL_GI_LIGHTING);
	VEXON_VIEWPORT_CONSTANT(e, DEBUG_DRAW_VOXEL_GI_EMISSION);
	VEXON_VIEWPORT_CONSTANT(e, DEBUG_DRAW_SHADOW_ATLAS);
	// Labelled "Directional Shadow Map" in the hint. Some names and labels differ, so match them
	// by position: DEBUG_DRAW_PSSM_SPLITS is "Directional Shadow Splits" and DEBUG_DRAW_OCCLUDERS
	// is "Occlusion Culling Buffer".
	VEXON_VIEWPORT_CONSTANT(e, DEBUG_DRAW_DIRECTIONAL_SHADOW_ATLAS);
	VEXON_VIEWPORT_CONSTANT(e, DEBUG_DRAW_SCENE_LUMINANCE);
	VEXON_VIEWPORT_CONSTANT(e, DEBUG_DRAW_SSAO);
	VEXON_VIEWPORT_CONSTANT(e, DEBUG_DRAW_SSIL);
	VEXON_VIEWPORT_CONSTANT(e, DEBUG_DRAW_PSSM_SPLITS);
	VEXON_VIEWPORT_CONSTANT(e, DEBUG_DRAW_DECAL_ATLAS);
	VEXON_VIEWPORT_CONSTANT(e, DEBUG_DRAW_SDFGI);
	VEXON_VIEWPORT_CONSTANT(e, DEBUG_DRAW_SDFGI_PROBES);
	VEXON_VIEWPORT_CONSTANT(e, DEBUG_DRAW_GI_BUFFER);
	VEXON_VIEWPORT_CONSTANT(e, DEBUG_DRAW_DISABLE_LOD);
	VEXON_VIEWPORT_CONSTANT(e, DEBUG_DRAW_CLUSTER_OMNI_LIGHTS);
	VEXON_VIEWPORT_CONSTANT(e, DEBUG_DRAW_CLUSTER_SPOT_LIGHTS);
	VEXON_VIEWPORT_CONSTANT(e, DEBUG_DRAW_CLUSTER_DECALS);
	VEXON_VIEWPORT_CONSTANT(e, DEBUG_DRAW_CLUSTER_REFLECTION_PROBES);
	VEXON_VIEWPORT_CONSTANT(e, DEBUG_DRAW_OCCLUDERS);
	VEXON_VIEWPORT_CONSTANT(e, DEBUG_DRAW_MOTION_VECTORS);
	VEXON_VIEWPORT_CONSTANT(e, DEBUG_DRAW_INTERNAL_BUFFER);
	// This enum and the repeat enum after it back the two canvas_item_default_ properties, whose
	// hint labels are written inline at the property entries rather than in a shared string.
	e = "DefaultCanvasItemTextureFilter";
	VEXON_VIEWPORT_CONSTANT(e, DEFAULT_CANVAS_ITEM_TEXTURE_FILTER_NEAREST);
	VEXON_VIEWPORT_CONSTANT(e, DEFAULT_CANVAS_ITEM_TEXTURE_FILTER_LINEAR);
	VEXON_VIEWPORT_CONSTANT(e, DEFAULT_CANVAS_ITEM_TEXTURE_FILTER_LINEAR_WITH_MIPMAPS);
	VEXON_VIEWPORT_CONSTANT(e, DEFAULT_CANVAS_ITEM_TEXTURE_FILTER_NEAREST_WITH_MIPMAPS);
	VEXON_VIEWPORT_CONSTANT(e, DEFAULT_CANVAS_ITEM_TEXTURE_FILTER_MAX);
	e = "DefaultCanvasItemTextureRepeat";
	VEXON_VIEWPORT_CONSTANT(e, DEFAULT_CANVAS_ITEM_TEXTURE_REPEAT_DISABLED);
	VEXON_VIEWPORT_CONSTANT(e, DEFAULT_CANVAS_ITEM_TEXTURE_REPEAT_ENABLED);
	VEXON_VIEWPORT_CONSTANT(e, DEFAULT_CANVAS_ITEM_TEXTURE_REPEAT_MIRROR);
	VEXON_VIEWPORT_CONSTANT(e, DEFAULT_CANVAS_ITEM_TEXTURE_REPEAT_MAX);
	e = "SDFOversize";
	VEXON_VIEWPORT_CONSTANT(e, SDF_OVERSIZE_100_PERCENT);
	VEXON_VIEWPORT_CONSTANT(e, SDF_OVERSIZE_120_PERCENT);
	VEXON_VIEWPORT_CONSTANT(e, SDF_OVERSIZE_150_PERCENT);
	VEXON_VIEWPORT_CONSTANT(e, SDF_OVERSIZE_200_PERCENT);
	VEXON_VIEWPORT_CONSTANT(e, SDF_OVERSIZE_MAX);
	e = "SDFScale";
	VEXON_VIEWPORT_CONSTANT(e, SDF_SCALE_100_PERCENT);
	VEXON_VIEWPORT_CONSTANT(e, SDF_SCALE_50_PERCENT);
	VEXON_VIEWPORT_CONSTANT(e, SDF_SCALE_25_PERCENT);
	VEXON_VIEWPORT_CONSTANT(e, SDF_SCALE_MAX);
	e = "VRSMode";
	VEXON_VIEWPORT_CONSTANT(e, VRS_DISABLED);
	VEXON_VIEWPORT_CONSTANT(e, VRS_TEXTURE);
	VEXON_VIEWPORT_CONSTANT(e, VRS_XR);
	VEXON_VIEWPORT_CONSTANT(e, VRS_MAX);
	// Separate from VRSMode, although both begin with a disabled entry: one backs vrs_mode and the
	// other vrs_update_mode. The VRS_UPDATE_ prefix keeps the names distinct, which matters
	// because unscoped enumerators in one class share a scope.
	e = "VRSUpdateMode";
	VEXON_VIEWPORT_CONSTANT(e, VRS_UPDATE_DISABLED);
	VEXON_VIEWPORT_CONSTANT(e, VRS_UPDATE_ONCE);
	VEXON_VIEWPORT_CONSTANT(e, VRS_UPDATE_ALWAYS);
	VEXON_VIEWPORT_CONSTANT(e, VRS_UPDATE_MAX);
#undef VEXON_VIEWPORT_CONSTANT
}
