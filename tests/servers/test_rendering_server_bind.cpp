// RenderingServer's script face for its canvas, viewport, scene, environment and light
// operations, checked against the table of what scripts may rely on (written from the
// script API's own lists, not from the command tables): every operation bound with its
// argument count and default count, the defaults' values, the operations kept from
// scripts, and every enum constant with its value and enum.

#include "servers/rendering_server.h"

#include "core/object/class_db.h"
#include "core/object/method_bind.h"
#include "tests/servers/rendering/rendering_server_test_helpers.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {
// Shape of one operation as scripts see it. The counts leave out the server object itself, so
// camera_create, which takes nothing, is 0 and 0. For canvas_item_add_line the numbers 6 and 2
// read as six arguments in all, of which the last two may be left out, so a script must pass at
// least four.
struct RenderingBoundMethod {
	// Lookup key handed to ClassDB::get_method(), so it must match the bound name letter for
	// letter. Where an operation is bound to a converting form, the row gives the name scripts
	// call, whatever C++ function stands behind it.
	const char *name;
	// Total number of arguments with the defaulted ones included: viewport_attach_to_screen has 3
	// here although a script may pass just one. Writing the required count instead would make the
	// comparison with get_argument_count() fail.
	int arguments;
	// How many of the trailing arguments have a default. Only the number is held here; the values
	// are in the rows of DefaultsHaveTheirTypesAndValues, where an operation with a count above
	// zero needs a row with that many values, or its defaults go unchecked.
	int defaults;
};

// clang-format off
const RenderingBoundMethod rendering_bound_methods[] = {
	// Bound to forms that convert what scripts cannot hold.
	{ "instances_cull_aabb", 2, 1 }, { "instances_cull_ray", 3, 1 }, { "instances_cull_convex", 2, 1 },
	{ "instance_geometry_get_shader_parameter_list", 1, 0 }, { "canvas_item_get_instance_shader_parameter_list", 1, 0 },
	{ "directional_light_create", 0, 0 }, { "omni_light_create", 0, 0 }, { "spot_light_create", 0, 0 },
	{ "light_set_color", 2, 0 }, { "light_set_param", 3, 0 }, { "light_set_shadow", 2, 0 },
	{ "light_set_projector", 2, 0 }, { "light_set_negative", 2, 0 }, { "light_set_cull_mask", 2, 0 },
	{ "light_set_distance_fade", 5, 0 }, { "light_set_reverse_cull_face_mode", 2, 0 },
	{ "light_set_shadow_caster_mask", 2, 0 }, { "light_set_bake_mode", 2, 0 }, { "light_set_max_sdfgi_cascade", 2, 0 },
	{ "light_omni_set_shadow_mode", 2, 0 }, { "light_directional_set_shadow_mode", 2, 0 },
	{ "light_directional_set_blend_splits", 2, 0 }, { "light_directional_set_sky_mode", 2, 0 },
	{ "light_projectors_set_filter", 1, 0 }, { "lightmaps_set_bicubic_filter", 1, 0 },
	{ "positional_soft_shadow_filter_set_quality", 1, 0 }, { "directional_soft_shadow_filter_set_quality", 1, 0 },
	{ "directional_shadow_atlas_set_size", 2, 0 }, { "reflection_probe_create", 0, 0 },
	{ "reflection_probe_set_update_mode", 2, 0 }, { "reflection_probe_set_intensity", 2, 0 },
	{ "reflection_probe_set_blend_distance", 2, 0 }, { "reflection_probe_set_ambient_mode", 2, 0 },
	{ "reflection_probe_set_ambient_color", 2, 0 }, { "reflection_probe_set_ambient_energy", 2, 0 },
	{ "reflection_probe_set_max_distance", 2, 0 }, { "reflection_probe_set_size", 2, 0 },
	{ "reflection_probe_set_origin_offset", 2, 0 }, { "reflection_probe_set_as_interior", 2, 0 },
	{ "reflection_probe_set_enable_box_projection", 2, 0 }, { "reflection_probe_set_enable_shadows", 2, 0 },
	{ "reflection_probe_set_cull_mask", 2, 0 }, { "reflection_probe_set_reflection_mask", 2, 0 },
	{ "reflection_probe_set_resolution", 2, 0 }, { "reflection_probe_set_mesh_lod_threshold", 2, 0 },
	{ "decals_set_filter", 1, 0 }, { "lightmap_create", 0, 0 }, { "lightmap_set_textures", 3, 0 },
	{ "lightmap_set_probe_bounds", 2, 0 }, { "lightmap_set_probe_interior", 2, 0 },
	{ "lightmap_set_probe_capture_data", 5, 0 }, { "lightmap_get_probe_capture_points", 1, 0 },
	{ "lightmap_get_probe_capture_sh", 1, 0 }, { "lightmap_get_probe_capture_tetrahedra", 1, 0 },
	{ "lightmap_get_probe_capture_bsp_tree", 1, 0 }, { "lightmap_set_baked_exposure_normalization", 2, 0 },
	{ "lightmap_set_probe_capture_update_speed", 1, 0 }, { "fog_volume_create", 0, 0 },
	{ "fog_volume_set_shape", 2, 0 }, { "fog_volume_set_size", 2, 0 }, { "fog_volume_set_material", 2, 0 },
	{ "camera_create", 0, 0 }, { "camera_set_perspective", 4, 0 }, { "camera_set_orthogonal", 4, 0 },
	{ "camera_set_frustum", 5, 0 }, { "camera_set_transform", 2, 0 }, { "camera_set_cull_mask", 2, 0 },
	{ "camera_set_environment", 2, 0 }, { "camera_set_camera_attributes", 2, 0 }, { "camera_set_compositor", 2, 0 },
	{ "camera_set_use_vertical_aspect", 2, 0 }, { "viewport_create", 0, 0 }, { "viewport_set_use_xr", 2, 0 },
	{ "viewport_set_size", 3, 0 }, { "viewport_set_active", 2, 0 }, { "viewport_set_parent_viewport", 2, 0 },
	{ "viewport_attach_to_screen", 3, 2 }, { "viewport_set_render_direct_to_screen", 2, 0 },
	{ "viewport_set_canvas_cull_mask", 2, 0 }, { "viewport_set_scaling_3d_mode", 2, 0 },
	{ "viewport_set_scaling_3d_scale", 2, 0 }, { "viewport_set_fsr_sharpness", 2, 0 },
	{ "viewport_set_texture_mipmap_bias", 2, 0 }, { "viewport_set_anisotropic_filtering_level", 2, 0 },
	{ "viewport_set_update_mode", 2, 0 }, { "viewport_get_update_mode", 1, 0 }, { "viewport_set_clear_mode", 2, 0 },
	{ "viewport_get_render_target", 1, 0 }, { "viewport_get_texture", 1, 0 }, { "viewport_set_disable_3d", 2, 0 },
	{ "viewport_set_disable_2d", 2, 0 }, { "viewport_set_environment_mode", 2, 0 }, { "viewport_attach_camera", 2, 0 },
	{ "viewport_set_scenario", 2, 0 }, { "viewport_attach_canvas", 2, 0 }, { "viewport_remove_canvas", 2, 0 },
	{ "viewport_set_snap_2d_transforms_to_pixel", 2, 0 }, { "viewport_set_snap_2d_vertices_to_pixel", 2, 0 },
	{ "viewport_set_default_canvas_item_texture_filter", 2, 0 },
	{ "viewport_set_default_canvas_item_texture_repeat", 2, 0 }, { "viewport_set_canvas_transform", 3, 0 },
	{ "viewport_set_canvas_stacking", 4, 0 }, { "viewport_set_transparent_background", 2, 0 },
	{ "viewport_set_global_canvas_transform", 2, 0 }, { "viewport_set_sdf_oversize_and_scale", 3, 0 },
	{ "viewport_set_positional_shadow_atlas_size", 3, 1 },
	{ "viewport_set_positional_shadow_atlas_quadrant_subdivision", 3, 0 }, { "viewport_set_msaa_3d", 2, 0 },
	{ "viewport_set_msaa_2d", 2, 0 }, { "viewport_set_use_hdr_2d", 2, 0 }, { "viewport_set_screen_space_aa", 2, 0 },
	{ "viewport_set_use_taa", 2, 0 }, { "viewport_set_use_debanding", 2, 0 },
	{ "viewport_set_use_occlusion_culling", 2, 0 }, { "viewport_set_occlusion_rays_per_thread", 1, 0 },
	{ "viewport_set_occlusion_culling_build_quality", 1, 0 }, { "viewport_get_render_info", 3, 0 },
	{ "viewport_set_debug_draw", 2, 0 }, { "viewport_set_measure_render_time", 2, 0 },
	{ "viewport_get_measured_render_time_cpu", 1, 0 }, { "viewport_get_measured_render_time_gpu", 1, 0 },
	{ "viewport_set_vrs_mode", 2, 0 }, { "viewport_set_vrs_update_mode", 2, 0 }, { "viewport_set_vrs_texture", 2, 0 },
	{ "sky_create", 0, 0 }, { "sky_set_radiance_size", 2, 0 }, { "sky_set_mode", 2, 0 }, { "sky_set_material", 2, 0 },
	{ "sky_bake_panorama", 4, 0 }, { "compositor_effect_create", 0, 0 }, { "compositor_effect_set_enabled", 2, 0 },
	{ "compositor_effect_set_callback", 3, 0 }, { "compositor_effect_set_flag", 3, 0 }, { "compositor_create", 0, 0 },
	{ "compositor_set_compositor_effects", 2, 0 }, { "camera_attributes_create", 0, 0 },
	{ "camera_attributes_set_dof_blur_quality", 2, 0 }, { "camera_attributes_set_dof_blur_bokeh_shape", 1, 0 },
	{ "camera_attributes_set_dof_blur", 8, 0 }, { "camera_attributes_set_exposure", 3, 0 },
	{ "camera_attributes_set_auto_exposure", 6, 0 }, { "scenario_create", 0, 0 }, { "scenario_set_environment", 2, 0 },
	{ "scenario_set_fallback_environment", 2, 0 }, { "scenario_set_camera_attributes", 2, 0 },
	{ "scenario_set_compositor", 2, 0 }, { "instance_create", 0, 0 }, { "instance_set_base", 2, 0 },
	{ "instance_set_scenario", 2, 0 }, { "instance_set_layer_mask", 2, 0 }, { "instance_set_pivot_data", 3, 0 },
	{ "instance_set_transform", 2, 0 }, { "instance_set_interpolated", 2, 0 },
	{ "instance_reset_physics_interpolation", 1, 0 }, { "instance_attach_object_instance_id", 2, 0 },
	{ "instance_set_blend_shape_weight", 3, 0 }, { "instance_set_surface_override_material", 3, 0 },
	{ "instance_set_visible", 2, 0 }, { "instance_geometry_set_transparency", 2, 0 },
	{ "instance_set_custom_aabb", 2, 0 }, { "instance_attach_skeleton", 2, 0 },
	{ "instance_set_extra_visibility_margin", 2, 0 }, { "instance_set_visibility_parent", 2, 0 },
	{ "instance_set_ignore_culling", 2, 0 }, { "instance_geometry_set_flag", 3, 0 },
	{ "instance_geometry_set_cast_shadows_setting", 2, 0 }, { "instance_geometry_set_material_override", 2, 0 },
	{ "instance_geometry_set_material_overlay", 2, 0 }, { "instance_geometry_set_visibility_range", 6, 0 },
	{ "instance_geometry_set_lightmap", 4, 0 }, { "instance_geometry_set_lod_bias", 2, 0 },
	{ "instance_geometry_set_shader_parameter", 3, 0 }, { "instance_geometry_get_shader_parameter", 2, 0 },
	{ "instance_geometry_get_shader_parameter_default_value", 2, 0 }, { "canvas_create", 0, 0 },
	{ "canvas_set_item_mirroring", 3, 0 }, { "canvas_set_item_repeat", 3, 0 }, { "canvas_set_modulate", 2, 0 },
	{ "canvas_set_disable_scale", 1, 0 }, { "canvas_texture_create", 0, 0 }, { "canvas_texture_set_channel", 3, 0 },
	{ "canvas_texture_set_shading_parameters", 3, 0 }, { "canvas_texture_set_texture_filter", 2, 0 },
	{ "canvas_texture_set_texture_repeat", 2, 0 }, { "canvas_item_create", 0, 0 }, { "canvas_item_set_parent", 2, 0 },
	{ "canvas_item_set_default_texture_filter", 2, 0 }, { "canvas_item_set_default_texture_repeat", 2, 0 },
	{ "canvas_item_set_visible", 2, 0 }, { "canvas_item_set_light_mask", 2, 0 },
	{ "canvas_item_set_visibility_layer", 2, 0 }, { "canvas_item_set_transform", 2, 0 },
	{ "canvas_item_set_clip", 2, 0 }, { "canvas_item_set_distance_field_mode", 2, 0 },
	{ "canvas_item_set_custom_rect", 3, 1 }, { "canvas_item_set_modulate", 2, 0 },
	{ "canvas_item_set_self_modulate", 2, 0 }, { "canvas_item_set_draw_behind_parent", 2, 0 },
	{ "canvas_item_set_interpolated", 2, 0 }, { "canvas_item_reset_physics_interpolation", 1, 0 },
	{ "canvas_item_transform_physics_interpolation", 2, 0 }, { "canvas_item_add_line", 6, 2 },
	{ "canvas_item_add_polyline", 5, 2 }, { "canvas_item_add_multiline", 5, 2 }, { "canvas_item_add_rect", 4, 1 },
	{ "canvas_item_add_circle", 5, 1 }, { "canvas_item_add_texture_rect", 6, 3 },
	{ "canvas_item_add_msdf_texture_rect_region", 8, 4 }, { "canvas_item_add_lcd_texture_rect_region", 5, 0 },
	{ "canvas_item_add_texture_rect_region", 7, 3 }, { "canvas_item_add_nine_patch", 10, 4 },
	{ "canvas_item_add_primitive", 5, 0 }, { "canvas_item_add_polygon", 5, 2 },
	{ "canvas_item_add_triangle_array", 9, 5 }, { "canvas_item_add_mesh", 5, 3 }, { "canvas_item_add_multimesh", 3, 1 },
	{ "canvas_item_add_particles", 3, 0 }, { "canvas_item_add_set_transform", 2, 0 },
	{ "canvas_item_add_clip_ignore", 2, 0 }, { "canvas_item_add_animation_slice", 5, 1 },
	{ "canvas_item_set_sort_children_by_y", 2, 0 }, { "canvas_item_set_z_index", 2, 0 },
	{ "canvas_item_set_z_as_relative_to_parent", 2, 0 }, { "canvas_item_set_copy_to_backbuffer", 3, 0 },
	{ "canvas_item_attach_skeleton", 2, 0 }, { "canvas_item_clear", 1, 0 }, { "canvas_item_set_draw_index", 2, 0 },
	{ "canvas_item_set_material", 2, 0 }, { "canvas_item_set_use_parent_material", 2, 0 },
	{ "canvas_item_set_instance_shader_parameter", 3, 0 }, { "canvas_item_get_instance_shader_parameter", 2, 0 },
	{ "canvas_item_get_instance_shader_parameter_default_value", 2, 0 },
	{ "canvas_item_set_visibility_notifier", 5, 0 }, { "canvas_item_set_canvas_group_mode", 6, 4 },
	{ "canvas_light_create", 0, 0 }, { "canvas_light_attach_to_canvas", 2, 0 }, { "canvas_light_set_enabled", 2, 0 },
	{ "canvas_light_set_texture_scale", 2, 0 }, { "canvas_light_set_transform", 2, 0 },
	{ "canvas_light_set_texture", 2, 0 }, { "canvas_light_set_texture_offset", 2, 0 },
	{ "canvas_light_set_color", 2, 0 }, { "canvas_light_set_height", 2, 0 }, { "canvas_light_set_energy", 2, 0 },
	{ "canvas_light_set_z_range", 3, 0 }, { "canvas_light_set_layer_range", 3, 0 },
	{ "canvas_light_set_item_cull_mask", 2, 0 }, { "canvas_light_set_item_shadow_cull_mask", 2, 0 },
	{ "canvas_light_set_mode", 2, 0 }, { "canvas_light_set_shadow_enabled", 2, 0 },
	{ "canvas_light_set_shadow_filter", 2, 0 }, { "canvas_light_set_shadow_color", 2, 0 },
	{ "canvas_light_set_shadow_smooth", 2, 0 }, { "canvas_light_set_blend_mode", 2, 0 },
	{ "canvas_light_set_interpolated", 2, 0 }, { "canvas_light_reset_physics_interpolation", 1, 0 },
	{ "canvas_light_transform_physics_interpolation", 2, 0 }, { "canvas_light_occluder_create", 0, 0 },
	{ "canvas_light_occluder_attach_to_canvas", 2, 0 }, { "canvas_light_occluder_set_enabled", 2, 0 },
	{ "canvas_light_occluder_set_polygon", 2, 0 }, { "canvas_light_occluder_set_as_sdf_collision", 2, 0 },
	{ "canvas_light_occluder_set_transform", 2, 0 }, { "canvas_light_occluder_set_light_mask", 2, 0 },
	{ "canvas_light_occluder_set_interpolated", 2, 0 }, { "canvas_light_occluder_reset_physics_interpolation", 1, 0 },
	{ "canvas_light_occluder_transform_physics_interpolation", 2, 0 }, { "canvas_occluder_polygon_create", 0, 0 },
	{ "canvas_occluder_polygon_set_shape", 3, 0 }, { "canvas_occluder_polygon_set_cull_mode", 2, 0 },
	{ "canvas_set_shadow_texture_size", 1, 0 }, { "environment_create", 0, 0 }, { "environment_set_background", 2, 0 },
	{ "environment_set_camera_id", 2, 0 }, { "environment_set_sky", 2, 0 }, { "environment_set_sky_custom_fov", 2, 0 },
	{ "environment_set_sky_orientation", 2, 0 }, { "environment_set_bg_color", 2, 0 },
	{ "environment_set_bg_energy", 3, 0 }, { "environment_set_canvas_max_layer", 2, 0 },
	{ "environment_set_ambient_light", 6, 4 }, { "environment_set_glow", 13, 0 }, { "environment_set_tonemap", 4, 0 },
	{ "environment_set_adjustment", 7, 0 }, { "environment_set_ssr", 6, 0 }, { "environment_set_ssao", 10, 0 },
	{ "environment_set_fog", 11, 1 }, { "environment_set_sdfgi", 11, 0 }, { "environment_set_volumetric_fog", 14, 0 },
	{ "environment_glow_set_use_bicubic_upscale", 1, 0 }, { "environment_set_ssr_roughness_quality", 1, 0 },
	{ "environment_set_ssao_quality", 6, 0 }, { "environment_set_ssil_quality", 6, 0 },
	{ "environment_set_sdfgi_ray_count", 1, 0 }, { "environment_set_sdfgi_frames_to_converge", 1, 0 },
	{ "environment_set_sdfgi_frames_to_update_light", 1, 0 }, { "environment_set_volumetric_fog_volume_size", 2, 0 },
	{ "environment_set_volumetric_fog_filter_active", 1, 0 }, { "environment_bake_panorama", 3, 0 },
	{ "screen_space_roughness_limiter_set_active", 3, 0 }, { "sub_surface_scattering_set_quality", 1, 0 },
	{ "sub_surface_scattering_set_scale", 2, 0 },
};

// Plain class constants have an empty enum name.
struct RenderingEnumGroup {
	// Enum name without the class in front, as get_integer_constant_enum() returns it; the
	// qualified form, such as RenderingServer.NinePatchAxisMode, belongs to argument and return
	// information. The name also decides which group is expected to be absent from the script API,
	// so renaming a group can change what is tested.
	const char *enum_name;
	// Each constant's script name with its number. The numbers are literals and not
	// RenderingServer enumerators, so renumbering an enumerator in C++ fails the comparison
	// instead of silently moving both sides. They are int64_t to match what get_integer_constant()
	// is read into.
	std::vector<std::pair<const char *, int64_t>> constants;
};

// Many groups count up from 0 and end in a MAX entry one past the last real value, as in
// ViewportMSAA, where 0 to 3 are settings and VIEWPORT_MSAA_MAX is 4; a member added before it
// changes that row too. CompositorEffectFlags instead uses 1, 2, 4, 8 and 16, so values can be
// combined, for example 1 and 4 into 5. The ANY callback type is -1, outside the range that counts
// up.
const RenderingEnumGroup rendering_enum_groups[] = {
	{ "", { { "CANVAS_ITEM_Z_MIN", -4096 } } },
	{ "", { { "CANVAS_ITEM_Z_MAX", 4096 } } },
	{ "", { { "MAX_CURSORS", 8 } } },
	{ "", { { "MAX_2D_DIRECTIONAL_LIGHTS", 8 } } },
	{ "ViewportScaling3DMode", { { "VIEWPORT_SCALING_3D_MODE_BILINEAR", 0 }, { "VIEWPORT_SCALING_3D_MODE_FSR", 1 }, { "VIEWPORT_SCALING_3D_MODE_FSR2", 2 }, { "VIEWPORT_SCALING_3D_MODE_METALFX_SPATIAL", 3 }, { "VIEWPORT_SCALING_3D_MODE_METALFX_TEMPORAL", 4 }, { "VIEWPORT_SCALING_3D_MODE_MAX", 5 } } },
	{ "ViewportUpdateMode", { { "VIEWPORT_UPDATE_DISABLED", 0 }, { "VIEWPORT_UPDATE_ONCE", 1 }, { "VIEWPORT_UPDATE_WHEN_VISIBLE", 2 }, { "VIEWPORT_UPDATE_WHEN_PARENT_VISIBLE", 3 }, { "VIEWPORT_UPDATE_ALWAYS", 4 } } },
	{ "ViewportClearMode", { { "VIEWPORT_CLEAR_ALWAYS", 0 }, { "VIEWPORT_CLEAR_NEVER", 1 }, { "VIEWPORT_CLEAR_ONLY_NEXT_FRAME", 2 } } },
	{ "ViewportEnvironmentMode", { { "VIEWPORT_ENVIRONMENT_DISABLED", 0 }, { "VIEWPORT_ENVIRONMENT_ENABLED", 1 }, { "VIEWPORT_ENVIRONMENT_INHERIT", 2 }, { "VIEWPORT_ENVIRONMENT_MAX", 3 } } },
	{ "ViewportSDFOversize", { { "VIEWPORT_SDF_OVERSIZE_100_PERCENT", 0 }, { "VIEWPORT_SDF_OVERSIZE_120_PERCENT", 1 }, { "VIEWPORT_SDF_OVERSIZE_150_PERCENT", 2 }, { "VIEWPORT_SDF_OVERSIZE_200_PERCENT", 3 }, { "VIEWPORT_SDF_OVERSIZE_MAX", 4 } } },
	{ "ViewportSDFScale", { { "VIEWPORT_SDF_SCALE_100_PERCENT", 0 }, { "VIEWPORT_SDF_SCALE_50_PERCENT", 1 }, { "VIEWPORT_SDF_SCALE_25_PERCENT", 2 }, { "VIEWPORT_SDF_SCALE_MAX", 3 } } },
	{ "ViewportMSAA", { { "VIEWPORT_MSAA_DISABLED", 0 }, { "VIEWPORT_MSAA_2X", 1 }, { "VIEWPORT_MSAA_4X", 2 }, { "VIEWPORT_MSAA_8X", 3 }, { "VIEWPORT_MSAA_MAX", 4 } } },
	{ "ViewportAnisotropicFiltering", { { "VIEWPORT_ANISOTROPY_DISABLED", 0 }, { "VIEWPORT_ANISOTROPY_2X", 1 }, { "VIEWPORT_ANISOTROPY_4X", 2 }, { "VIEWPORT_ANISOTROPY_8X", 3 }, { "VIEWPORT_ANISOTROPY_16X", 4 }, { "VIEWPORT_ANISOTROPY_MAX", 5 } } },
	{ "ViewportScreenSpaceAA", { { "VIEWPORT_SCREEN_SPACE_AA_DISABLED", 0 }, { "VIEWPORT_SCREEN_SPACE_AA_FXAA", 1 }, { "VIEWPORT_SCREEN_SPACE_AA_MAX", 2 } } },
	{ "ViewportOcclusionCullingBuildQuality", { { "VIEWPORT_OCCLUSION_BUILD_QUALITY_LOW", 0 }, { "VIEWPORT_OCCLUSION_BUILD_QUALITY_MEDIUM", 1 }, { "VIEWPORT_OCCLUSION_BUILD_QUALITY_HIGH", 2 } } },
	{ "ViewportRenderInfo", { { "VIEWPORT_RENDER_INFO_OBJECTS_IN_FRAME", 0 }, { "VIEWPORT_RENDER_INFO_PRIMITIVES_IN_FRAME", 1 }, { "VIEWPORT_RENDER_INFO_DRAW_CALLS_IN_FRAME", 2 }, { "VIEWPORT_RENDER_INFO_MAX", 3 } } },
	{ "ViewportRenderInfoType", { { "VIEWPORT_RENDER_INFO_TYPE_VISIBLE", 0 }, { "VIEWPORT_RENDER_INFO_TYPE_SHADOW", 1 }, { "VIEWPORT_RENDER_INFO_TYPE_CANVAS", 2 }, { "VIEWPORT_RENDER_INFO_TYPE_MAX", 3 } } },
	{ "ViewportDebugDraw", { { "VIEWPORT_DEBUG_DRAW_DISABLED", 0 }, { "VIEWPORT_DEBUG_DRAW_UNSHADED", 1 }, { "VIEWPORT_DEBUG_DRAW_LIGHTING", 2 }, { "VIEWPORT_DEBUG_DRAW_OVERDRAW", 3 }, { "VIEWPORT_DEBUG_DRAW_WIREFRAME", 4 }, { "VIEWPORT_DEBUG_DRAW_NORMAL_BUFFER", 5 }, { "VIEWPORT_DEBUG_DRAW_VOXEL_GI_ALBEDO", 6 }, { "VIEWPORT_DEBUG_DRAW_VOXEL_GI_LIGHTING", 7 }, { "VIEWPORT_DEBUG_DRAW_VOXEL_GI_EMISSION", 8 }, { "VIEWPORT_DEBUG_DRAW_SHADOW_ATLAS", 9 }, { "VIEWPORT_DEBUG_DRAW_DIRECTIONAL_SHADOW_ATLAS", 10 }, { "VIEWPORT_DEBUG_DRAW_SCENE_LUMINANCE", 11 }, { "VIEWPORT_DEBUG_DRAW_SSAO", 12 }, { "VIEWPORT_DEBUG_DRAW_SSIL", 13 }, { "VIEWPORT_DEBUG_DRAW_PSSM_SPLITS", 14 }, { "VIEWPORT_DEBUG_DRAW_DECAL_ATLAS", 15 }, { "VIEWPORT_DEBUG_DRAW_SDFGI", 16 }, { "VIEWPORT_DEBUG_DRAW_SDFGI_PROBES", 17 }, { "VIEWPORT_DEBUG_DRAW_GI_BUFFER", 18 }, { "VIEWPORT_DEBUG_DRAW_DISABLE_LOD", 19 }, { "VIEWPORT_DEBUG_DRAW_CLUSTER_OMNI_LIGHTS", 20 }, { "VIEWPORT_DEBUG_DRAW_CLUSTER_SPOT_LIGHTS", 21 }, { "VIEWPORT_DEBUG_DRAW_CLUSTER_DECALS", 22 }, { "VIEWPORT_DEBUG_DRAW_CLUSTER_REFLECTION_PROBES", 23 }, { "VIEWPORT_DEBUG_DRAW_OCCLUDERS", 24 }, { "VIEWPORT_DEBUG_DRAW_MOTION_VECTORS", 25 }, { "VIEWPORT_DEBUG_DRAW_INTERNAL_BUFFER", 26 } } },
	{ "ViewportVRSMode", { { "VIEWPORT_VRS_DISABLED", 0 }, { "VIEWPORT_VRS_TEXTURE", 1 }, { "VIEWPORT_VRS_XR", 2 }, { "VIEWPORT_VRS_MAX", 3 } } },
	{ "ViewportVRSUpdateMode", { { "VIEWPORT_VRS_UPDATE_DISABLED", 0 }, { "VIEWPORT_VRS_UPDATE_ONCE", 1 }, { "VIEWPORT_VRS_UPDATE_ALWAYS", 2 }, { "VIEWPORT_VRS_UPDATE_MAX", 3 } } },
	{ "CanvasTextureChannel", { { "CANVAS_TEXTURE_CHANNEL_DIFFUSE", 0 }, { "CANVAS_TEXTURE_CHANNEL_NORMAL", 1 }, { "CANVAS_TEXTURE_CHANNEL_SPECULAR", 2 } } },
	{ "NinePatchAxisMode", { { "NINE_PATCH_STRETCH", 0 }, { "NINE_PATCH_TILE", 1 }, { "NINE_PATCH_TILE_FIT", 2 } } },
	{ "CanvasItemTextureFilter", { { "CANVAS_ITEM_TEXTURE_FILTER_DEFAULT", 0 }, { "CANVAS_ITEM_TEXTURE_FILTER_NEAREST", 1 }, { "CANVAS_ITEM_TEXTURE_FILTER_LINEAR", 2 }, { "CANVAS_ITEM_TEXTURE_FILTER_NEAREST_WITH_MIPMAPS", 3 }, { "CANVAS_ITEM_TEXTURE_FILTER_LINEAR_WITH_MIPMAPS", 4 }, { "CANVAS_ITEM_TEXTURE_FILTER_NEAREST_WITH_MIPMAPS_ANISOTROPIC", 5 }, { "CANVAS_ITEM_TEXTURE_FILTER_LINEAR_WITH_MIPMAPS_ANISOTROPIC", 6 }, { "CANVAS_ITEM_TEXTURE_FILTER_MAX", 7 } } },
	{ "CanvasItemTextureRepeat", { { "CANVAS_ITEM_TEXTURE_REPEAT_DEFAULT", 0 }, { "CANVAS_ITEM_TEXTURE_REPEAT_DISABLED", 1 }, { "CANVAS_ITEM_TEXTURE_REPEAT_ENABLED", 2 }, { "CANVAS_ITEM_TEXTURE_REPEAT_MIRROR", 3 }, { "CANVAS_ITEM_TEXTURE_REPEAT_MAX", 4 } } },
	{ "CanvasGroupMode", { { "CANVAS_GROUP_MODE_DISABLED", 0 }, { "CANVAS_GROUP_MODE_CLIP_ONLY", 1 }, { "CANVAS_GROUP_MODE_CLIP_AND_DRAW", 2 }, { "CANVAS_GROUP_MODE_TRANSPARENT", 3 } } },
	{ "CanvasLightMode", { { "CANVAS_LIGHT_MODE_POINT", 0 }, { "CANVAS_LIGHT_MODE_DIRECTIONAL", 1 } } },
	{ "CanvasLightBlendMode", { { "CANVAS_LIGHT_BLEND_MODE_ADD", 0 }, { "CANVAS_LIGHT_BLEND_MODE_SUB", 1 }, { "CANVAS_LIGHT_BLEND_MODE_MIX", 2 } } },
	{ "CanvasLightShadowFilter", { { "CANVAS_LIGHT_FILTER_NONE", 0 }, { "CANVAS_LIGHT_FILTER_PCF5", 1 }, { "CANVAS_LIGHT_FILTER_PCF13", 2 }, { "CANVAS_LIGHT_FILTER_MAX", 3 } } },
	{ "CanvasOccluderPolygonCullMode", { { "CANVAS_OCCLUDER_POLYGON_CULL_DISABLED", 0 }, { "CANVAS_OCCLUDER_POLYGON_CULL_CLOCKWISE", 1 }, { "CANVAS_OCCLUDER_POLYGON_CULL_COUNTER_CLOCKWISE", 2 } } },
	{ "", { { "MAX_GLOW_LEVELS", 7 } } },
	{ "LightProjectorFilter", { { "LIGHT_PROJECTOR_FILTER_NEAREST", 0 }, { "LIGHT_PROJECTOR_FILTER_LINEAR", 1 }, { "LIGHT_PROJECTOR_FILTER_NEAREST_MIPMAPS", 2 }, { "LIGHT_PROJECTOR_FILTER_LINEAR_MIPMAPS", 3 }, { "LIGHT_PROJECTOR_FILTER_NEAREST_MIPMAPS_ANISOTROPIC", 4 }, { "LIGHT_PROJECTOR_FILTER_LINEAR_MIPMAPS_ANISOTROPIC", 5 } } },
	{ "LightType", { { "LIGHT_DIRECTIONAL", 0 }, { "LIGHT_OMNI", 1 }, { "LIGHT_SPOT", 2 } } },
	{ "LightParam", { { "LIGHT_PARAM_ENERGY", 0 }, { "LIGHT_PARAM_INDIRECT_ENERGY", 1 }, { "LIGHT_PARAM_VOLUMETRIC_FOG_ENERGY", 2 }, { "LIGHT_PARAM_SPECULAR", 3 }, { "LIGHT_PARAM_RANGE", 4 }, { "LIGHT_PARAM_SIZE", 5 }, { "LIGHT_PARAM_ATTENUATION", 6 }, { "LIGHT_PARAM_SPOT_ANGLE", 7 }, { "LIGHT_PARAM_SPOT_ATTENUATION", 8 }, { "LIGHT_PARAM_SHADOW_MAX_DISTANCE", 9 }, { "LIGHT_PARAM_SHADOW_SPLIT_1_OFFSET", 10 }, { "LIGHT_PARAM_SHADOW_SPLIT_2_OFFSET", 11 }, { "LIGHT_PARAM_SHADOW_SPLIT_3_OFFSET", 12 }, { "LIGHT_PARAM_SHADOW_FADE_START", 13 }, { "LIGHT_PARAM_SHADOW_NORMAL_BIAS", 14 }, { "LIGHT_PARAM_SHADOW_BIAS", 15 }, { "LIGHT_PARAM_SHADOW_PANCAKE_SIZE", 16 }, { "LIGHT_PARAM_SHADOW_OPACITY", 17 }, { "LIGHT_PARAM_SHADOW_BLUR", 18 }, { "LIGHT_PARAM_TRANSMITTANCE_BIAS", 19 }, { "LIGHT_PARAM_INTENSITY", 20 }, { "LIGHT_PARAM_MAX", 21 } } },
	{ "LightBakeMode", { { "LIGHT_BAKE_DISABLED", 0 }, { "LIGHT_BAKE_STATIC", 1 }, { "LIGHT_BAKE_DYNAMIC", 2 } } },
	{ "LightOmniShadowMode", { { "LIGHT_OMNI_SHADOW_DUAL_PARABOLOID", 0 }, { "LIGHT_OMNI_SHADOW_CUBE", 1 } } },
	{ "LightDirectionalShadowMode", { { "LIGHT_DIRECTIONAL_SHADOW_ORTHOGONAL", 0 }, { "LIGHT_DIRECTIONAL_SHADOW_PARALLEL_2_SPLITS", 1 }, { "LIGHT_DIRECTIONAL_SHADOW_PARALLEL_4_SPLITS", 2 } } },
	{ "LightDirectionalSkyMode", { { "LIGHT_DIRECTIONAL_SKY_MODE_LIGHT_AND_SKY", 0 }, { "LIGHT_DIRECTIONAL_SKY_MODE_LIGHT_ONLY", 1 }, { "LIGHT_DIRECTIONAL_SKY_MODE_SKY_ONLY", 2 } } },
	{ "ShadowQuality", { { "SHADOW_QUALITY_HARD", 0 }, { "SHADOW_QUALITY_SOFT_VERY_LOW", 1 }, { "SHADOW_QUALITY_SOFT_LOW", 2 }, { "SHADOW_QUALITY_SOFT_MEDIUM", 3 }, { "SHADOW_QUALITY_SOFT_HIGH", 4 }, { "SHADOW_QUALITY_SOFT_ULTRA", 5 }, { "SHADOW_QUALITY_MAX", 6 } } },
	{ "ReflectionProbeUpdateMode", { { "REFLECTION_PROBE_UPDATE_ONCE", 0 }, { "REFLECTION_PROBE_UPDATE_ALWAYS", 1 } } },
	{ "ReflectionProbeAmbientMode", { { "REFLECTION_PROBE_AMBIENT_DISABLED", 0 }, { "REFLECTION_PROBE_AMBIENT_ENVIRONMENT", 1 }, { "REFLECTION_PROBE_AMBIENT_COLOR", 2 } } },
	{ "DecalFilter", { { "DECAL_FILTER_NEAREST", 0 }, { "DECAL_FILTER_LINEAR", 1 }, { "DECAL_FILTER_NEAREST_MIPMAPS", 2 }, { "DECAL_FILTER_LINEAR_MIPMAPS", 3 }, { "DECAL_FILTER_NEAREST_MIPMAPS_ANISOTROPIC", 4 }, { "DECAL_FILTER_LINEAR_MIPMAPS_ANISOTROPIC", 5 } } },
	{ "ShadowmaskMode", { { "SHADOWMASK_MODE_NONE", 0 }, { "SHADOWMASK_MODE_REPLACE", 1 }, { "SHADOWMASK_MODE_OVERLAY", 2 }, { "SHADOWMASK_MODE_ONLY", 3 } } },
	{ "FogVolumeShape", { { "FOG_VOLUME_SHAPE_ELLIPSOID", 0 }, { "FOG_VOLUME_SHAPE_CONE", 1 }, { "FOG_VOLUME_SHAPE_CYLINDER", 2 }, { "FOG_VOLUME_SHAPE_BOX", 3 }, { "FOG_VOLUME_SHAPE_WORLD", 4 }, { "FOG_VOLUME_SHAPE_MAX", 5 } } },
	{ "SkyMode", { { "SKY_MODE_AUTOMATIC", 0 }, { "SKY_MODE_QUALITY", 1 }, { "SKY_MODE_INCREMENTAL", 2 }, { "SKY_MODE_REALTIME", 3 } } },
	{ "CompositorEffectFlags", { { "COMPOSITOR_EFFECT_FLAG_ACCESS_RESOLVED_COLOR", 1 }, { "COMPOSITOR_EFFECT_FLAG_ACCESS_RESOLVED_DEPTH", 2 }, { "COMPOSITOR_EFFECT_FLAG_NEEDS_MOTION_VECTORS", 4 }, { "COMPOSITOR_EFFECT_FLAG_NEEDS_ROUGHNESS", 8 }, { "COMPOSITOR_EFFECT_FLAG_NEEDS_SEPARATE_SPECULAR", 16 } } },
	{ "CompositorEffectCallbackType", { { "COMPOSITOR_EFFECT_CALLBACK_TYPE_PRE_OPAQUE", 0 }, { "COMPOSITOR_EFFECT_CALLBACK_TYPE_POST_OPAQUE", 1 }, { "COMPOSITOR_EFFECT_CALLBACK_TYPE_POST_SKY", 2 }, { "COMPOSITOR_EFFECT_CALLBACK_TYPE_PRE_TRANSPARENT", 3 }, { "COMPOSITOR_EFFECT_CALLBACK_TYPE_POST_TRANSPARENT", 4 }, { "COMPOSITOR_EFFECT_CALLBACK_TYPE_ANY", -1 } } },
	{ "EnvironmentBG", { { "ENV_BG_CLEAR_COLOR", 0 }, { "ENV_BG_COLOR", 1 }, { "ENV_BG_SKY", 2 }, { "ENV_BG_CANVAS", 3 }, { "ENV_BG_KEEP", 4 }, { "ENV_BG_CAMERA_FEED", 5 }, { "ENV_BG_MAX", 6 } } },
	{ "EnvironmentAmbientSource", { { "ENV_AMBIENT_SOURCE_BG", 0 }, { "ENV_AMBIENT_SOURCE_DISABLED", 1 }, { "ENV_AMBIENT_SOURCE_COLOR", 2 }, { "ENV_AMBIENT_SOURCE_SKY", 3 } } },
	{ "EnvironmentReflectionSource", { { "ENV_REFLECTION_SOURCE_BG", 0 }, { "ENV_REFLECTION_SOURCE_DISABLED", 1 }, { "ENV_REFLECTION_SOURCE_SKY", 2 } } },
	{ "EnvironmentGlowBlendMode", { { "ENV_GLOW_BLEND_MODE_ADDITIVE", 0 }, { "ENV_GLOW_BLEND_MODE_SCREEN", 1 }, { "ENV_GLOW_BLEND_MODE_SOFTLIGHT", 2 }, { "ENV_GLOW_BLEND_MODE_REPLACE", 3 }, { "ENV_GLOW_BLEND_MODE_MIX", 4 } } },
	{ "EnvironmentFogMode", { { "ENV_FOG_MODE_EXPONENTIAL", 0 }, { "ENV_FOG_MODE_DEPTH", 1 } } },
	{ "EnvironmentToneMapper", { { "ENV_TONE_MAPPER_LINEAR", 0 }, { "ENV_TONE_MAPPER_REINHARD", 1 }, { "ENV_TONE_MAPPER_FILMIC", 2 }, { "ENV_TONE_MAPPER_ACES", 3 }, { "ENV_TONE_MAPPER_AGX", 4 } } },
	{ "EnvironmentSSRRoughnessQuality", { { "ENV_SSR_ROUGHNESS_QUALITY_DISABLED", 0 }, { "ENV_SSR_ROUGHNESS_QUALITY_LOW", 1 }, { "ENV_SSR_ROUGHNESS_QUALITY_MEDIUM", 2 }, { "ENV_SSR_ROUGHNESS_QUALITY_HIGH", 3 } } },
	{ "EnvironmentSSAOQuality", { { "ENV_SSAO_QUALITY_VERY_LOW", 0 }, { "ENV_SSAO_QUALITY_LOW", 1 }, { "ENV_SSAO_QUALITY_MEDIUM", 2 }, { "ENV_SSAO_QUALITY_HIGH", 3 }, { "ENV_SSAO_QUALITY_ULTRA", 4 } } },
	{ "EnvironmentSSILQuality", { { "ENV_SSIL_QUALITY_VERY_LOW", 0 }, { "ENV_SSIL_QUALITY_LOW", 1 }, { "ENV_SSIL_QUALITY_MEDIUM", 2 }, { "ENV_SSIL_QUALITY_HIGH", 3 }, { "ENV_SSIL_QUALITY_ULTRA", 4 } } },
	{ "EnvironmentSDFGIYScale", { { "ENV_SDFGI_Y_SCALE_50_PERCENT", 0 }, { "ENV_SDFGI_Y_SCALE_75_PERCENT", 1 }, { "ENV_SDFGI_Y_SCALE_100_PERCENT", 2 } } },
	{ "EnvironmentSDFGIRayCount", { { "ENV_SDFGI_RAY_COUNT_4", 0 }, { "ENV_SDFGI_RAY_COUNT_8", 1 }, { "ENV_SDFGI_RAY_COUNT_16", 2 }, { "ENV_SDFGI_RAY_COUNT_32", 3 }, { "ENV_SDFGI_RAY_COUNT_64", 4 }, { "ENV_SDFGI_RAY_COUNT_96", 5 }, { "ENV_SDFGI_RAY_COUNT_128", 6 }, { "ENV_SDFGI_RAY_COUNT_MAX", 7 } } },
	{ "EnvironmentSDFGIFramesToConverge", { { "ENV_SDFGI_CONVERGE_IN_5_FRAMES", 0 }, { "ENV_SDFGI_CONVERGE_IN_10_FRAMES", 1 }, { "ENV_SDFGI_CONVERGE_IN_15_FRAMES", 2 }, { "ENV_SDFGI_CONVERGE_IN_20_FRAMES", 3 }, { "ENV_SDFGI_CONVERGE_IN_25_FRAMES", 4 }, { "ENV_SDFGI_CONVERGE_IN_30_FRAMES", 5 }, { "ENV_SDFGI_CONVERGE_MAX", 6 } } },
	{ "EnvironmentSDFGIFramesToUpdateLight", { { "ENV_SDFGI_UPDATE_LIGHT_IN_1_FRAME", 0 }, { "ENV_SDFGI_UPDATE_LIGHT_IN_2_FRAMES", 1 }, { "ENV_SDFGI_UPDATE_LIGHT_IN_4_FRAMES", 2 }, { "ENV_SDFGI_UPDATE_LIGHT_IN_8_FRAMES", 3 }, { "ENV_SDFGI_UPDATE_LIGHT_IN_16_FRAMES", 4 }, { "ENV_SDFGI_UPDATE_LIGHT_MAX", 5 } } },
	{ "SubSurfaceScatteringQuality", { { "SUB_SURFACE_SCATTERING_QUALITY_DISABLED", 0 }, { "SUB_SURFACE_SCATTERING_QUALITY_LOW", 1 }, { "SUB_SURFACE_SCATTERING_QUALITY_MEDIUM", 2 }, { "SUB_SURFACE_SCATTERING_QUALITY_HIGH", 3 } } },
	{ "DOFBokehShape", { { "DOF_BOKEH_BOX", 0 }, { "DOF_BOKEH_HEXAGON", 1 }, { "DOF_BOKEH_CIRCLE", 2 } } },
	{ "DOFBlurQuality", { { "DOF_BLUR_QUALITY_VERY_LOW", 0 }, { "DOF_BLUR_QUALITY_LOW", 1 }, { "DOF_BLUR_QUALITY_MEDIUM", 2 }, { "DOF_BLUR_QUALITY_HIGH", 3 } } },
	{ "InstanceType", { { "INSTANCE_NONE", 0 }, { "INSTANCE_MESH", 1 }, { "INSTANCE_MULTIMESH", 2 }, { "INSTANCE_PARTICLES", 3 }, { "INSTANCE_PARTICLES_COLLISION", 4 }, { "INSTANCE_LIGHT", 5 }, { "INSTANCE_REFLECTION_PROBE", 6 }, { "INSTANCE_DECAL", 7 }, { "INSTANCE_VOXEL_GI", 8 }, { "INSTANCE_LIGHTMAP", 9 }, { "INSTANCE_OCCLUDER", 10 }, { "INSTANCE_VISIBLITY_NOTIFIER", 11 }, { "INSTANCE_FOG_VOLUME", 12 }, { "INSTANCE_MAX", 13 }, { "INSTANCE_GEOMETRY_MASK", 14 } } },
	{ "InstanceFlags", { { "INSTANCE_FLAG_USE_BAKED_LIGHT", 0 }, { "INSTANCE_FLAG_USE_DYNAMIC_GI", 1 }, { "INSTANCE_FLAG_DRAW_NEXT_FRAME_IF_VISIBLE", 2 }, { "INSTANCE_FLAG_IGNORE_OCCLUSION_CULLING", 3 }, { "INSTANCE_FLAG_MAX", 4 } } },
	{ "ShadowCastingSetting", { { "SHADOW_CASTING_SETTING_OFF", 0 }, { "SHADOW_CASTING_SETTING_ON", 1 }, { "SHADOW_CASTING_SETTING_DOUBLE_SIDED", 2 }, { "SHADOW_CASTING_SETTING_SHADOWS_ONLY", 3 } } },
	{ "VisibilityRangeFadeMode", { { "VISIBILITY_RANGE_FADE_DISABLED", 0 }, { "VISIBILITY_RANGE_FADE_SELF", 1 }, { "VISIBILITY_RANGE_FADE_DEPENDENCIES", 2 } } },
	{ "BakeChannels", { { "BAKE_CHANNEL_ALBEDO_ALPHA", 0 }, { "BAKE_CHANNEL_NORMAL", 1 }, { "BAKE_CHANNEL_ORM", 2 }, { "BAKE_CHANNEL_EMISSION", 3 } } },
};
// clang-format on

std::string rendering_bind_text(const StringName &p_name) {
	// Turns a StringName into a std::string by way of UTF-8, so that EXPECT_EQ compares characters
	// and prints readable text. The bytes are copied before the temporary buffer is destroyed. An
	// empty StringName becomes an empty string, which is how constants outside any enum match
	// their empty group name.
	return String(p_name).utf8().get_data();
}

// The tests on this fixture look only at what ClassDB recorded about the class: binds, defaults,
// constants, signals and hashes. No RenderingServer object is made, so no operation is called and
// no renderer is needed.
class RenderingServerScriptApi : public testing::Test {
protected:
	// Registers the class, which the lookups by the name "RenderingServer" depend on. SetUp runs
	// before each test of the fixture, so in one process the call is repeated, and the tests rely
	// on a repeat leaving a single set of entries; enum names added twice would, for example,
	// upset the count of 33 ArrayFormat constants. The abstract form is for a class that scripts
	// cannot instantiate.
	void SetUp() override { ClassDB::register_abstract_class<RenderingServer>(); }
};
} // namespace

// Checks both directions: the listed operations must be bound with exactly these counts, and the
// withheld ones must not be bound at all. An operation that is bound but stands in neither list
// passes unnoticed, so a newly bound one needs a row in rendering_bound_methods to be covered.
TEST_F(RenderingServerScriptApi, OperationsAreBoundWithTheirShapes) {
	for (const RenderingBoundMethod &row : rendering_bound_methods) {
		// Puts the operation's name on failures inside the loop, which would otherwise show just
		// two differing numbers for one of many rows.
		SCOPED_TRACE(row.name);
		const MethodBind *bind = ClassDB::get_method("RenderingServer", row.name);
		// Fatal because the next two lines dereference bind. It ends the whole test, so after one
		// missing operation the later rows and the list of withheld names are not looked at in
		// that run.
		ASSERT_NE(bind, nullptr);
		EXPECT_EQ(bind->get_argument_count(), row.arguments);
		// Catches a default that was added or dropped while the argument count stayed the same.
		// canvas_item_add_nine_patch, for instance, must give 10 arguments and 4 defaults, which
		// leaves six that the script has to supply.
		EXPECT_EQ(bind->get_default_argument_count(), row.defaults);
	}
	// Engine-only operations, and those scripts reach through converting forms.
	const char *kept_from_scripts[] = { "viewport_is_using_hdr_2d", "viewport_set_force_motion_vectors",
		"viewport_set_mesh_lod_threshold", "viewport_find_attached_to_screen", "canvas_set_parent",
		"canvas_item_set_update_when_visible", "canvas_item_set_use_identity_transform", "canvas_item_set_debug_redraw",
		"canvas_item_get_debug_redraw", "canvas_light_set_directional_distance", "sdfgi_reset",
		"lightmap_set_shadowmask_textures", "lightmap_get_shadowmask_mode", "lightmap_set_shadowmask_mode",
		"environment_set_ssil", "environment_set_fog_depth" };
	// Null is the wanted answer here, so a misspelled name would pass as well; entries have to be
	// spelled exactly as the operation is. Close names can fall on different sides:
	// environment_set_ssil is withheld, while environment_set_ssil_quality is in the bound table.
	for (const char *name : kept_from_scripts) {
		EXPECT_EQ(ClassDB::get_method("RenderingServer", name), nullptr) << name;
	}
}

// Default values line up with the end of the argument list. canvas_item_add_texture_rect has six
// arguments and three defaults, so false, white and false belong to arguments 3, 4 and 5 counted
// from 0. The number of values in a row has to agree with the defaults column of
// rendering_bound_methods, which the test above checks.
TEST_F(RenderingServerScriptApi, DefaultsHaveTheirTypesAndValues) {
	const Color white(1, 1, 1, 1);
	struct Row {
		const char *method;
		// Values in argument order, first optional argument first. Holding them as Variant keeps
		// the type next to the value: -1.0 is a FLOAT, 0 an INT and false a BOOL, so writing -1
		// for -1.0 would ask for a different default.
		std::vector<Variant> defaults;
	};
	// Enum defaults are cast to int64_t because a Variant holds an enum as a plain INT;
	// NINE_PATCH_STRETCH and ENV_AMBIENT_SOURCE_BG both arrive as 0. These rows use the
	// enumerators, so their numbers are pinned by rendering_enum_groups and not here. Empty values
	// still have a type: an omitted array is an empty PackedVector2Array and an omitted resource
	// an empty RID, not a nil Variant.
	const Row rows[] = {
		{ "viewport_attach_to_screen", { Rect2(), 0 } },
		{ "viewport_set_positional_shadow_atlas_size", { false } },
		{ "canvas_item_set_custom_rect", { Rect2() } },
		{ "canvas_item_add_line", { -1.0, false } },
		{ "canvas_item_add_polyline", { -1.0, false } },
		{ "canvas_item_add_multiline", { -1.0, false } },
		{ "canvas_item_add_rect", { false } },
		{ "canvas_item_add_circle", { false } },
		{ "canvas_item_add_texture_rect", { false, white, false } },
		{ "canvas_item_add_msdf_texture_rect_region", { white, 0, 1.0, 1.0 } },
		{ "canvas_item_add_texture_rect_region", { white, false, true } },
		{ "canvas_item_add_nine_patch", { int64_t(RenderingServer::NINE_PATCH_STRETCH), int64_t(RenderingServer::NINE_PATCH_STRETCH), true, white } },
		{ "canvas_item_add_polygon", { PackedVector2Array(), RID() } },
		{ "canvas_item_add_triangle_array", { PackedVector2Array(), PackedInt32Array(), PackedFloat32Array(), RID(), -1 } },
		{ "canvas_item_add_mesh", { Transform2D(), white, RID() } },
		{ "canvas_item_add_multimesh", { RID() } },
		{ "canvas_item_add_animation_slice", { 0.0 } },
		{ "canvas_item_set_canvas_group_mode", { 5.0, false, 0.0, false } },
		{ "environment_set_ambient_light", { int64_t(RenderingServer::ENV_AMBIENT_SOURCE_BG), 1.0, 0.0, int64_t(RenderingServer::ENV_REFLECTION_SOURCE_BG) } },
		{ "environment_set_fog", { int64_t(RenderingServer::ENV_FOG_MODE_EXPONENTIAL) } },
		{ "instances_cull_aabb", { RID() } },
		{ "instances_cull_ray", { RID() } },
		{ "instances_cull_convex", { RID() } },
	};
	for (const Row &row : rows) {
		SCOPED_TRACE(row.method);
		// The shared helper receives the bind and the expected values. The lookup is by name, so
		// it sees the current signature and not an older one kept for extensions. For
		// canvas_item_add_multiline that means two values, -1.0 and false, where the older form
		// has just -1.0.
		rendering_server_test::expect_bind_defaults(ClassDB::get_method("RenderingServer", row.method), row.defaults);
	}
}

// Asks three things of each visible constant: that it exists, that its value is the table's, and
// that it is filed under the right enum. A constant missing from the table is not reported, so a
// new enumerator needs an entry in its group.
TEST_F(RenderingServerScriptApi, EnumConstantsHaveTheirValuesAndEnums) {
	for (const RenderingEnumGroup &group : rendering_enum_groups) {
		SCOPED_TRACE(group.enum_name);
		// ShadowmaskMode is the one group with the reverse expectation: its constants must be
		// absent from ClassDB, in line with the shadowmask operations withheld from scripts. The
		// name is wrapped in std::string so that == compares characters; two const char pointers
		// would be compared by address.
		const bool hidden = std::string(group.enum_name) == "ShadowmaskMode";
		for (const auto &constant : group.constants) {
			// Declared inside the loop so that a hit on the previous constant cannot count for
			// this one. The returned number cannot show absence by itself, since 0 is a real value
			// of many constants, VIEWPORT_UPDATE_DISABLED among them; found is what tells the two
			// apart.
			bool found = false;
			const int64_t value = ClassDB::get_integer_constant("RenderingServer", constant.first, &found);
			if (hidden) {
				EXPECT_FALSE(found) << constant.first;
				// There is nothing further to compare for an absent constant. Without this the
				// ASSERT_TRUE(found) below would fail precisely when the hidden group is hidden as
				// it should be.
				continue;
			}
			ASSERT_TRUE(found) << constant.first;
			EXPECT_EQ(value, constant.second) << constant.first;
			// The last argument limits the search to RenderingServer itself, leaving out its base
			// classes. This catches a constant bound with the right value in the wrong enum:
			// CANVAS_LIGHT_MODE_POINT and CANVAS_LIGHT_BLEND_MODE_ADD are both 0, and the enum
			// name is what separates CanvasLightMode from CanvasLightBlendMode. For MAX_CURSORS
			// the answer has to be empty.
			EXPECT_EQ(rendering_bind_text(ClassDB::get_integer_constant_enum("RenderingServer", constant.first, true)), group.enum_name) << constant.first;
		}
	}
	// The C++ values scripts do not see are the same table's.
	EXPECT_EQ(RenderingServer::SHADOWMASK_MODE_ONLY, 3);
	// Its values are powers of two, yet scripts see CompositorEffectFlags as an ordinary enum.
	// Registering it as a bitfield would change the published type, which this pins; ArrayFormat
	// is the contrasting case checked further down.
	EXPECT_FALSE(ClassDB::is_enum_bitfield("RenderingServer", "CompositorEffectFlags", true));
}

// An enum passes between scripts and C++ as an INT, so the type alone does not say which enum is
// meant. The bind keeps that in class_name, written as class, dot, enum, and the test samples it
// for arguments and for a return value.
TEST_F(RenderingServerScriptApi, EnumArgumentsAndResultsCarryTheirQualifiedEnumName) {
	const MethodBind *nine_patch = ClassDB::get_method("RenderingServer", "canvas_item_add_nine_patch");
	ASSERT_NE(nine_patch, nullptr);
	// Arguments are counted from 0. canvas_item_add_nine_patch has 10 of them and its 4 defaults
	// fill places 6 to 9, so 6 is the first optional one, the same that defaults to
	// NINE_PATCH_STRETCH.
	EXPECT_EQ(rendering_bind_text(nine_patch->get_argument_info(6).class_name), "RenderingServer.NinePatchAxisMode");
	const MethodBind *update_mode = ClassDB::get_method("RenderingServer", "viewport_get_update_mode");
	ASSERT_NE(update_mode, nullptr);
	EXPECT_EQ(update_mode->get_return_info().type, Variant::INT);
	EXPECT_EQ(rendering_bind_text(update_mode->get_return_info().class_name), "RenderingServer.ViewportUpdateMode");
	const MethodBind *render_info = ClassDB::get_method("RenderingServer", "viewport_get_render_info");
	ASSERT_NE(render_info, nullptr);
	// The two enum names differ by a single suffix, and the order matters: ViewportRenderInfoType
	// comes at 1 and ViewportRenderInfo at 2. Both enums run from 0 to 3, so swapped arguments
	// would still be valid numbers with another meaning, and no range check would notice.
	EXPECT_EQ(rendering_bind_text(render_info->get_argument_info(1).class_name), "RenderingServer.ViewportRenderInfoType");
	EXPECT_EQ(rendering_bind_text(render_info->get_argument_info(2).class_name), "RenderingServer.ViewportRenderInfo");
}

// Covers a sample of the mesh surface constants, which are not in rendering_enum_groups, along
// with the two frame signals. Since it is a sample, the size of ArrayFormat is checked separately
// to catch entries added or lost.
TEST_F(RenderingServerScriptApi, SurfaceFormatConstantsAndFrameSignalsAreRegistered) {
	struct Row {
		const char *name;
		int64_t value;
		const char *enum_name;
	};
	// ARRAY_FLAG_FORMAT_CURRENT_VERSION is 34359738368, which is 2 to the power 35; cut down to 32
	// bits it would read as 0, so this row also shows that the constant keeps its full width on
	// the way through ClassDB. ARRAY_MAX and ARRAY_FORMAT_CUSTOM0_SHIFT are both 13 but belong to
	// different enums, which the third column tells apart.
	const Row rows[] = { { "NO_INDEX_ARRAY", -1, "" }, { "ARRAY_WEIGHTS_SIZE", 4, "" }, { "MAX_MESH_SURFACES", 256, "" },
		{ "ARRAY_CUSTOM_COUNT", 4, "" }, { "ARRAY_MAX", 13, "ArrayType" }, { "ARRAY_CUSTOM_MAX", 8, "ArrayCustomFormat" },
		{ "ARRAY_FORMAT_CUSTOM0_SHIFT", 13, "ArrayFormat" }, { "ARRAY_FLAG_FORMAT_VERSION_MASK", 255, "ArrayFormat" },
		{ "ARRAY_FLAG_FORMAT_CURRENT_VERSION", int64_t(34359738368), "ArrayFormat" }, { "PRIMITIVE_MAX", 5, "PrimitiveType" },
		{ "BLEND_SHAPE_MODE_RELATIVE", 1, "BlendShapeMode" } };
	for (const Row &row : rows) {
		bool found = false;
		// This call also fills found for the next line, so the two must stay in this order. A name
		// that is not registered is caught by the found check even where the returned number
		// happens to match.
		EXPECT_EQ(ClassDB::get_integer_constant("RenderingServer", row.name, &found), row.value) << row.name;
		EXPECT_TRUE(found) << row.name;
		EXPECT_EQ(rendering_bind_text(ClassDB::get_integer_constant_enum("RenderingServer", row.name, true)), row.enum_name) << row.name;
	}
	List<StringName> format_constants;
	// Fills the list with the names filed under ArrayFormat in this class, base classes left out.
	// The count takes in shifts and masks as well as flags, because they are registered in the
	// same enum: ARRAY_FORMAT_CUSTOM0_SHIFT and ARRAY_FLAG_FORMAT_VERSION_MASK are two of the 33.
	ClassDB::get_enum_constants("RenderingServer", "ArrayFormat", &format_constants, true);
	EXPECT_EQ(format_constants.size(), 33);
	// A bitfield tells scripts that values may be joined with bitwise or, which suits format
	// flags; PrimitiveType names one choice at a time and stays an ordinary enum.
	EXPECT_TRUE(ClassDB::is_enum_bitfield("RenderingServer", "ArrayFormat", true));
	EXPECT_FALSE(ClassDB::is_enum_bitfield("RenderingServer", "PrimitiveType", true));
	EXPECT_TRUE(ClassDB::has_signal("RenderingServer", "frame_pre_draw"));
	EXPECT_TRUE(ClassDB::has_signal("RenderingServer", "frame_post_draw"));
}

// Builds each older signature by hand, hashes it and asks ClassDB for a bind with that hash. The
// answer must be the older form, marked deprecated, while the lookup by name alone returns the
// current form. Both have to stay registered: dropping the older one would break extensions that
// ask by hash, though scripts would notice nothing.
TEST_F(RenderingServerScriptApi, OlderSignaturesAreKeptForExtensionsBesideTheCurrentOnes) {
	// What an extension built against the older signature asks for: its hash.
	struct Row {
		const char *name;
		// Argument types in order, beginning with the RID. They feed the hash, so one wrong type
		// leads to a different hash and a failed lookup, and their number doubles as the expected
		// argument count of the older bind.
		std::vector<Variant::Type> arguments;
		std::vector<Variant> defaults;
		// Argument count that a lookup by name must give. In each row it is one more than the
		// number of older types, for example 5 against 4 for canvas_item_add_multiline.
		int current_arguments;
	};
	// Seven copies of FLOAT, which together with the RID, BOOL and COLOR of the next line make the
	// 10 arguments of the older environment_set_fog. The current form has 11, the last being the
	// fog mode with its default.
	const std::vector<Variant::Type> floats(7, Variant::FLOAT);
	std::vector<Variant::Type> fog = { Variant::RID, Variant::BOOL, Variant::COLOR };
	fog.insert(fog.end(), floats.begin(), floats.end());
	const Row rows[] = {
		{ "canvas_item_add_multiline", { Variant::RID, Variant::PACKED_VECTOR2_ARRAY, Variant::PACKED_COLOR_ARRAY, Variant::FLOAT }, { -1.0 }, 5 },
		{ "canvas_item_add_rect", { Variant::RID, Variant::RECT2, Variant::COLOR }, {}, 4 },
		{ "canvas_item_add_circle", { Variant::RID, Variant::VECTOR2, Variant::FLOAT, Variant::COLOR }, {}, 5 },
		{ "environment_set_fog", fog, {}, 11 },
	};
	for (const Row &row : rows) {
		SCOPED_TRACE(row.name);
		// Starts empty for each row, since arguments left over from the row before would change
		// the hash. The return type is left at its default, as for a function that returns
		// nothing.
		MethodInfo older;
		for (Variant::Type type : row.arguments) {
			// The name is left empty because the lookup goes by the hash of the signature;
			// argument names play no part in the match.
			older.arguments.push_back(PropertyInfo(type, String()));
		}
		for (const Variant &value : row.defaults) {
			older.default_arguments.push_back(value);
		}
		bool exists = false;
		bool deprecated = false;
		// Looks for a bind with this exact hash among the current and the kept ones. deprecated is
		// set when the match is a kept one, so it tells an older form from the current one;
		// starting it at false keeps an untouched flag from passing.
		const MethodBind *bind = ClassDB::get_method_with_compatibility("RenderingServer", row.name, older.compatibility_hash(), &exists, &deprecated);
		ASSERT_NE(bind, nullptr);
		EXPECT_TRUE(deprecated);
		EXPECT_EQ(bind->get_argument_count(), int(row.arguments.size()));
		EXPECT_EQ(bind->get_default_argument_count(), int(row.defaults.size()));
		// Scripts calling by name reach the current signature.
		EXPECT_EQ(ClassDB::get_method("RenderingServer", row.name)->get_argument_count(), row.current_arguments);
	}
}

// is_const() reflects whether the bound C++ member function is const, so adding or removing const
// on a declaration changes what is published. The rows pin a sample on each side.
TEST_F(RenderingServerScriptApi, QueriesThatChangeNothingAreConst) {
	// The second member is the expected is_const(). The name is no guide: viewport_get_update_mode
	// is true, while viewport_get_render_info, also a getter by name, is false.
	const std::pair<const char *, bool> rows[] = { { "viewport_get_update_mode", true }, { "viewport_get_measured_render_time_gpu", true },
		{ "canvas_item_get_instance_shader_parameter", true }, { "lightmap_get_probe_capture_points", true },
		{ "instances_cull_ray", true }, { "instance_geometry_get_shader_parameter_list", true },
		// These count a change, and setters are never const.
		{ "viewport_get_render_info", false }, { "sky_bake_panorama", false }, { "environment_bake_panorama", false },
		{ "canvas_item_add_line", false }, { "camera_create", false } };
	for (const auto &row : rows) {
		const MethodBind *bind = ClassDB::get_method("RenderingServer", row.first);
		ASSERT_NE(bind, nullptr) << row.first;
		EXPECT_EQ(bind->is_const(), row.second) << row.first;
	}
}
