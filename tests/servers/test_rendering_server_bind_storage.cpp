// RenderingServer's script face for its resources (textures, shaders, materials, meshes,
// multimeshes, skeletons, decals, voxel GI, particles, global shader parameters) and for
// the server's own operations, checked against the table of what scripts may rely on
// (written from the script API's own lists, not from the command tables); then the
// converting forms called through their binds on a running server over the dummy renderer.

#include "servers/rendering_server.h"

#include "core/object/class_db.h"
#include "core/object/method_bind.h"
#include "tests/servers/rendering/rendering_server_test_helpers.h"
#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {
// Compares two tables, one of bound methods with their argument counts and one of constants
// grouped by enum, row by row with what ClassDB reports for RenderingServer. Those checks need the
// class registered but no running server. The other tests send Variants through
// rendering_resource_call into a method bind, then compare the outcome with direct C++ calls on
// the same server, with a renderer log, or with what recording storages received. ListCompositor
// plugs those storages into the dummy renderer, and its static pointer lets a test read them.
// Registration has to come before any lookup, so the fixtures all go through the base SetUp.
struct RenderingResourceMethod {
	const char *name;
	// Counts every argument, the optional ones included. For multimesh_allocate_data the row says
	// 6 with 3 defaults, so a script may pass from 3 to 6 arguments.
	int arguments;
	// How many trailing arguments may be left out. Only the number is kept here; the values of
	// some of them are checked in the test of defaults.
	int defaults;
	// Follows the bind, not the sound of the name: mesh_get_surface and particles_get_emitting
	// read state, yet are listed as not const. Changing the constness of a bound method fails its
	// row.
	bool is_const;
};

// clang-format off
const RenderingResourceMethod rendering_resource_methods[] = {
	{ "texture_2d_create", 1, 0, false }, { "texture_2d_layered_create", 2, 0, false }, { "texture_3d_create", 6, 0, false },
	{ "texture_proxy_create", 1, 0, false }, { "texture_create_from_native_handle", 8, 2, false },
	{ "texture_2d_update", 3, 0, false }, { "texture_3d_update", 2, 0, false }, { "texture_proxy_update", 2, 0, false },
	{ "texture_2d_placeholder_create", 0, 0, false }, { "texture_2d_layered_placeholder_create", 1, 0, false },
	{ "texture_3d_placeholder_create", 0, 0, false }, { "texture_2d_get", 1, 0, true }, { "texture_2d_layer_get", 2, 0, true },
	{ "texture_3d_get", 1, 0, true }, { "texture_replace", 2, 0, false }, { "texture_set_size_override", 3, 0, false },
	{ "texture_set_path", 2, 0, false }, { "texture_get_path", 1, 0, true }, { "texture_get_format", 1, 0, true },
	{ "texture_set_force_redraw_if_visible", 2, 0, false }, { "texture_rd_create", 2, 1, false },
	{ "texture_get_rd_texture", 2, 1, true }, { "texture_get_native_handle", 2, 1, true },
	{ "shader_create", 0, 0, false }, { "shader_set_code", 2, 0, false }, { "shader_set_path_hint", 2, 0, false },
	{ "shader_get_code", 1, 0, true }, { "get_shader_parameter_list", 1, 0, true }, { "shader_get_parameter_default", 2, 0, true },
	{ "shader_set_default_texture_parameter", 4, 1, false }, { "shader_get_default_texture_parameter", 3, 1, true },
	{ "material_create", 0, 0, false }, { "material_set_shader", 2, 0, false }, { "material_set_param", 3, 0, false },
	{ "material_get_param", 2, 0, true }, { "material_set_render_priority", 2, 0, false }, { "material_set_next_pass", 2, 0, false },
	{ "mesh_create_from_surfaces", 2, 1, false }, { "mesh_create", 0, 0, false },
	{ "mesh_surface_get_format_offset", 3, 0, true }, { "mesh_surface_get_format_vertex_stride", 2, 0, true },
	{ "mesh_surface_get_format_normal_tangent_stride", 2, 0, true }, { "mesh_surface_get_format_attribute_stride", 2, 0, true },
	{ "mesh_surface_get_format_skin_stride", 2, 0, true }, { "mesh_add_surface", 2, 0, false },
	{ "mesh_add_surface_from_arrays", 6, 3, false }, { "mesh_get_blend_shape_count", 1, 0, true },
	{ "mesh_set_blend_shape_mode", 2, 0, false }, { "mesh_get_blend_shape_mode", 1, 0, true },
	{ "mesh_surface_set_material", 3, 0, false }, { "mesh_surface_get_material", 2, 0, true },
	{ "mesh_get_surface", 2, 0, false }, { "mesh_surface_get_arrays", 2, 0, true },
	{ "mesh_surface_get_blend_shape_arrays", 2, 0, true }, { "mesh_get_surface_count", 1, 0, true },
	{ "mesh_set_custom_aabb", 2, 0, false }, { "mesh_get_custom_aabb", 1, 0, true }, { "mesh_surface_remove", 2, 0, false },
	{ "mesh_clear", 1, 0, false }, { "mesh_surface_update_vertex_region", 4, 0, false },
	{ "mesh_surface_update_attribute_region", 4, 0, false }, { "mesh_surface_update_skin_region", 4, 0, false },
	{ "mesh_set_shadow_mesh", 2, 0, false }, { "multimesh_create", 0, 0, false }, { "multimesh_allocate_data", 6, 3, false },
	{ "multimesh_get_instance_count", 1, 0, true }, { "multimesh_set_mesh", 2, 0, false },
	{ "multimesh_instance_set_transform", 3, 0, false }, { "multimesh_instance_set_transform_2d", 3, 0, false },
	{ "multimesh_instance_set_color", 3, 0, false }, { "multimesh_instance_set_custom_data", 3, 0, false },
	{ "multimesh_get_mesh", 1, 0, true }, { "multimesh_get_aabb", 1, 0, true }, { "multimesh_set_custom_aabb", 2, 0, false },
	{ "multimesh_get_custom_aabb", 1, 0, true }, { "multimesh_instance_get_transform", 2, 0, true },
	{ "multimesh_instance_get_transform_2d", 2, 0, true }, { "multimesh_instance_get_color", 2, 0, true },
	{ "multimesh_instance_get_custom_data", 2, 0, true }, { "multimesh_set_visible_instances", 2, 0, false },
	{ "multimesh_get_visible_instances", 1, 0, true }, { "multimesh_set_buffer", 2, 0, false },
	{ "multimesh_get_command_buffer_rd_rid", 1, 0, true }, { "multimesh_get_buffer_rd_rid", 1, 0, true },
	{ "multimesh_get_buffer", 1, 0, true }, { "multimesh_set_buffer_interpolated", 3, 0, false },
	{ "multimesh_set_physics_interpolated", 2, 0, false }, { "multimesh_set_physics_interpolation_quality", 2, 0, false },
	{ "multimesh_instance_reset_physics_interpolation", 2, 0, false }, { "skeleton_create", 0, 0, false },
	{ "skeleton_allocate_data", 3, 1, false }, { "skeleton_get_bone_count", 1, 0, true },
	{ "skeleton_bone_set_transform", 3, 0, false }, { "skeleton_bone_get_transform", 2, 0, true },
	{ "skeleton_bone_set_transform_2d", 3, 0, false }, { "skeleton_bone_get_transform_2d", 2, 0, true },
	{ "skeleton_set_base_transform_2d", 2, 0, false },
	{ "decal_create", 0, 0, false }, { "decal_set_size", 2, 0, false }, { "decal_set_texture", 3, 0, false },
	{ "decal_set_emission_energy", 2, 0, false }, { "decal_set_albedo_mix", 2, 0, false }, { "decal_set_modulate", 2, 0, false },
	{ "decal_set_cull_mask", 2, 0, false }, { "decal_set_distance_fade", 4, 0, false }, { "decal_set_fade", 3, 0, false },
	{ "decal_set_normal_fade", 2, 0, false }, { "gi_set_use_half_resolution", 1, 0, false }, { "voxel_gi_create", 0, 0, false },
	{ "voxel_gi_allocate_data", 8, 0, false }, { "voxel_gi_get_octree_size", 1, 0, true },
	{ "voxel_gi_get_octree_cells", 1, 0, true }, { "voxel_gi_get_data_cells", 1, 0, true },
	{ "voxel_gi_get_distance_field", 1, 0, true }, { "voxel_gi_get_level_counts", 1, 0, true },
	{ "voxel_gi_get_to_cell_xform", 1, 0, true }, { "voxel_gi_set_dynamic_range", 2, 0, false },
	{ "voxel_gi_set_propagation", 2, 0, false }, { "voxel_gi_set_energy", 2, 0, false },
	{ "voxel_gi_set_baked_exposure_normalization", 2, 0, false }, { "voxel_gi_set_bias", 2, 0, false },
	{ "voxel_gi_set_normal_bias", 2, 0, false }, { "voxel_gi_set_interior", 2, 0, false },
	{ "voxel_gi_set_use_two_bounces", 2, 0, false }, { "voxel_gi_set_quality", 1, 0, false },
	{ "particles_create", 0, 0, false }, { "particles_set_mode", 2, 0, false },
	{ "particles_set_emitting", 2, 0, false }, { "particles_get_emitting", 1, 0, false },
	{ "particles_set_amount", 2, 0, false }, { "particles_set_amount_ratio", 2, 0, false },
	{ "particles_set_lifetime", 2, 0, false }, { "particles_set_one_shot", 2, 0, false },
	{ "particles_set_pre_process_time", 2, 0, false }, { "particles_request_process_time", 2, 0, false },
	{ "particles_set_explosiveness_ratio", 2, 0, false }, { "particles_set_randomness_ratio", 2, 0, false },
	{ "particles_set_interp_to_end", 2, 0, false }, { "particles_set_emitter_velocity", 2, 0, false },
	{ "particles_set_custom_aabb", 2, 0, false }, { "particles_set_speed_scale", 2, 0, false },
	{ "particles_set_use_local_coordinates", 2, 0, false }, { "particles_set_process_material", 2, 0, false },
	{ "particles_set_fixed_fps", 2, 0, false }, { "particles_set_interpolate", 2, 0, false },
	{ "particles_set_fractional_delta", 2, 0, false }, { "particles_set_collision_base_size", 2, 0, false },
	{ "particles_set_transform_align", 2, 0, false }, { "particles_set_trails", 3, 0, false },
	{ "particles_is_inactive", 1, 0, false }, { "particles_request_process", 1, 0, false },
	{ "particles_restart", 1, 0, false }, { "particles_set_subemitter", 2, 0, false },
	{ "particles_emit", 6, 0, false }, { "particles_set_draw_order", 2, 0, false },
	{ "particles_set_draw_passes", 2, 0, false }, { "particles_set_draw_pass_mesh", 3, 0, false },
	{ "particles_get_current_aabb", 1, 0, false }, { "particles_set_emission_transform", 2, 0, false },
	{ "particles_collision_create", 0, 0, false }, { "particles_collision_set_collision_type", 2, 0, false },
	{ "particles_collision_set_cull_mask", 2, 0, false }, { "particles_collision_set_sphere_radius", 2, 0, false },
	{ "particles_collision_set_box_extents", 2, 0, false },
	{ "particles_collision_set_attractor_strength", 2, 0, false },
	{ "particles_collision_set_attractor_directionality", 2, 0, false },
	{ "particles_collision_set_attractor_attenuation", 2, 0, false },
	{ "particles_collision_set_field_texture", 2, 0, false },
	{ "particles_collision_height_field_update", 1, 0, false },
	{ "particles_collision_set_height_field_resolution", 2, 0, false },
	{ "particles_collision_set_height_field_mask", 2, 0, false }, { "visibility_notifier_create", 0, 0, false },
	{ "visibility_notifier_set_aabb", 2, 0, false }, { "visibility_notifier_set_callbacks", 3, 0, false },
	{ "occluder_create", 0, 0, false }, { "occluder_set_mesh", 3, 0, false },
	{ "particles_set_trail_bind_poses", 2, 0, false },
	{ "instance_create2", 2, 0, false }, { "bake_render_uv2", 3, 0, false }, { "debug_canvas_item_get_rect", 1, 0, false },
	{ "global_shader_parameter_add", 3, 0, false }, { "global_shader_parameter_remove", 1, 0, false },
	{ "global_shader_parameter_get_list", 0, 0, true }, { "global_shader_parameter_set", 2, 0, false },
	{ "global_shader_parameter_set_override", 2, 0, false }, { "global_shader_parameter_get", 1, 0, true },
	{ "global_shader_parameter_get_type", 1, 0, true }, { "free_rid", 1, 0, false },
	{ "request_frame_drawn_callback", 1, 0, false }, { "has_changed", 0, 0, true }, { "get_rendering_info", 1, 0, false },
	{ "get_video_adapter_name", 0, 0, true }, { "get_video_adapter_vendor", 0, 0, true },
	{ "get_video_adapter_type", 0, 0, true }, { "get_video_adapter_api_version", 0, 0, true },
	{ "make_sphere_mesh", 3, 0, false }, { "get_test_cube", 0, 0, false }, { "get_test_texture", 0, 0, false },
	{ "get_white_texture", 0, 0, false }, { "set_boot_image", 4, 1, false }, { "get_default_clear_color", 0, 0, false },
	{ "set_default_clear_color", 1, 0, false }, { "has_os_feature", 1, 0, true }, { "set_debug_generate_wireframes", 1, 0, false },
	{ "is_render_loop_enabled", 0, 0, true }, { "set_render_loop_enabled", 1, 0, false },
	{ "get_frame_setup_time_cpu", 0, 0, true }, { "force_sync", 0, 0, false }, { "force_draw", 2, 2, false },
	{ "is_on_render_thread", 0, 0, false }, { "call_on_render_thread", 1, 0, false }, { "has_feature", 1, 0, true },
};
// clang-format on

// Plain class constants have an empty enum name.
struct RenderingResourceEnum {
	const char *enum_name;
	// Values are 64-bit because ARRAY_FLAG_FORMAT_VERSION_2 is 1 << 35 = 34359738368, too large
	// for 32 bits. The ArrayFormat rows also depend on each other: four custom channels of 3 bits
	// start at bit 13, giving shifts 13, 16, 19 and 22, so the flags begin at bit 13 + 4 * 3 = 25,
	// and 1 << 25 = 33554432 is ARRAY_FLAG_USE_2D_VERTICES. A change to the channel count or width
	// moves everything after it.
	std::vector<std::pair<const char *, int64_t>> constants;
};

// clang-format off
const RenderingResourceEnum rendering_resource_enums[] = {
	{ "TextureType", { { "TEXTURE_TYPE_2D", 0 }, { "TEXTURE_TYPE_LAYERED", 1 }, { "TEXTURE_TYPE_3D", 2 } } },
	{ "TextureLayeredType", { { "TEXTURE_LAYERED_2D_ARRAY", 0 }, { "TEXTURE_LAYERED_CUBEMAP", 1 }, { "TEXTURE_LAYERED_CUBEMAP_ARRAY", 2 } } },
	{ "CubeMapLayer", { { "CUBEMAP_LAYER_LEFT", 0 }, { "CUBEMAP_LAYER_RIGHT", 1 }, { "CUBEMAP_LAYER_BOTTOM", 2 }, { "CUBEMAP_LAYER_TOP", 3 }, { "CUBEMAP_LAYER_FRONT", 4 }, { "CUBEMAP_LAYER_BACK", 5 } } },
	{ "ShaderMode", { { "SHADER_SPATIAL", 0 }, { "SHADER_CANVAS_ITEM", 1 }, { "SHADER_PARTICLES", 2 }, { "SHADER_SKY", 3 }, { "SHADER_FOG", 4 }, { "SHADER_MAX", 5 } } },
	{ "", { { "MATERIAL_RENDER_PRIORITY_MIN", -128 }, { "MATERIAL_RENDER_PRIORITY_MAX", 127 } } },
	{ "ArrayType", { { "ARRAY_VERTEX", 0 }, { "ARRAY_NORMAL", 1 }, { "ARRAY_TANGENT", 2 }, { "ARRAY_COLOR", 3 }, { "ARRAY_TEX_UV", 4 }, { "ARRAY_TEX_UV2", 5 }, { "ARRAY_CUSTOM0", 6 }, { "ARRAY_CUSTOM1", 7 }, { "ARRAY_CUSTOM2", 8 }, { "ARRAY_CUSTOM3", 9 }, { "ARRAY_BONES", 10 }, { "ARRAY_WEIGHTS", 11 }, { "ARRAY_INDEX", 12 }, { "ARRAY_MAX", 13 } } },
	{ "", { { "ARRAY_CUSTOM_COUNT", 4 } } },
	{ "ArrayCustomFormat", { { "ARRAY_CUSTOM_RGBA8_UNORM", 0 }, { "ARRAY_CUSTOM_RGBA8_SNORM", 1 }, { "ARRAY_CUSTOM_RG_HALF", 2 }, { "ARRAY_CUSTOM_RGBA_HALF", 3 }, { "ARRAY_CUSTOM_R_FLOAT", 4 }, { "ARRAY_CUSTOM_RG_FLOAT", 5 }, { "ARRAY_CUSTOM_RGB_FLOAT", 6 }, { "ARRAY_CUSTOM_RGBA_FLOAT", 7 }, { "ARRAY_CUSTOM_MAX", 8 } } },
	{ "ArrayFormat", { { "ARRAY_FORMAT_VERTEX", 1 }, { "ARRAY_FORMAT_NORMAL", 2 }, { "ARRAY_FORMAT_TANGENT", 4 }, { "ARRAY_FORMAT_COLOR", 8 }, { "ARRAY_FORMAT_TEX_UV", 16 }, { "ARRAY_FORMAT_TEX_UV2", 32 }, { "ARRAY_FORMAT_CUSTOM0", 64 }, { "ARRAY_FORMAT_CUSTOM1", 128 }, { "ARRAY_FORMAT_CUSTOM2", 256 }, { "ARRAY_FORMAT_CUSTOM3", 512 }, { "ARRAY_FORMAT_BONES", 1024 }, { "ARRAY_FORMAT_WEIGHTS", 2048 }, { "ARRAY_FORMAT_INDEX", 4096 }, { "ARRAY_FORMAT_BLEND_SHAPE_MASK", 7 }, { "ARRAY_FORMAT_CUSTOM_BASE", 13 }, { "ARRAY_FORMAT_CUSTOM_BITS", 3 }, { "ARRAY_FORMAT_CUSTOM0_SHIFT", 13 }, { "ARRAY_FORMAT_CUSTOM1_SHIFT", 16 }, { "ARRAY_FORMAT_CUSTOM2_SHIFT", 19 }, { "ARRAY_FORMAT_CUSTOM3_SHIFT", 22 }, { "ARRAY_FORMAT_CUSTOM_MASK", 7 }, { "ARRAY_COMPRESS_FLAGS_BASE", 25 }, { "ARRAY_FLAG_USE_2D_VERTICES", 33554432 }, { "ARRAY_FLAG_USE_DYNAMIC_UPDATE", 67108864 }, { "ARRAY_FLAG_USE_8_BONE_WEIGHTS", 134217728 }, { "ARRAY_FLAG_USES_EMPTY_VERTEX_ARRAY", 268435456 }, { "ARRAY_FLAG_COMPRESS_ATTRIBUTES", 536870912 }, { "ARRAY_FLAG_FORMAT_VERSION_BASE", 35 }, { "ARRAY_FLAG_FORMAT_VERSION_SHIFT", 35 }, { "ARRAY_FLAG_FORMAT_VERSION_1", 0 }, { "ARRAY_FLAG_FORMAT_VERSION_2", int64_t(34359738368) }, { "ARRAY_FLAG_FORMAT_CURRENT_VERSION", int64_t(34359738368) }, { "ARRAY_FLAG_FORMAT_VERSION_MASK", 255 } } },
	{ "PrimitiveType", { { "PRIMITIVE_POINTS", 0 }, { "PRIMITIVE_LINES", 1 }, { "PRIMITIVE_LINE_STRIP", 2 }, { "PRIMITIVE_TRIANGLES", 3 }, { "PRIMITIVE_TRIANGLE_STRIP", 4 }, { "PRIMITIVE_MAX", 5 } } },
	{ "BlendShapeMode", { { "BLEND_SHAPE_MODE_NORMALIZED", 0 }, { "BLEND_SHAPE_MODE_RELATIVE", 1 } } },
	{ "MultimeshTransformFormat", { { "MULTIMESH_TRANSFORM_2D", 0 }, { "MULTIMESH_TRANSFORM_3D", 1 } } },
	{ "MultimeshPhysicsInterpolationQuality", { { "MULTIMESH_INTERP_QUALITY_FAST", 0 }, { "MULTIMESH_INTERP_QUALITY_HIGH", 1 } } },
	{ "DecalTexture", { { "DECAL_TEXTURE_ALBEDO", 0 }, { "DECAL_TEXTURE_NORMAL", 1 }, { "DECAL_TEXTURE_ORM", 2 }, { "DECAL_TEXTURE_EMISSION", 3 }, { "DECAL_TEXTURE_MAX", 4 } } },
	{ "VoxelGIQuality", { { "VOXEL_GI_QUALITY_LOW", 0 }, { "VOXEL_GI_QUALITY_HIGH", 1 } } },
	{ "ParticlesMode", { { "PARTICLES_MODE_2D", 0 }, { "PARTICLES_MODE_3D", 1 } } },
	{ "ParticlesTransformAlign", { { "PARTICLES_TRANSFORM_ALIGN_DISABLED", 0 }, { "PARTICLES_TRANSFORM_ALIGN_Z_BILLBOARD", 1 }, { "PARTICLES_TRANSFORM_ALIGN_Y_TO_VELOCITY", 2 }, { "PARTICLES_TRANSFORM_ALIGN_Z_BILLBOARD_Y_TO_VELOCITY", 3 } } },
	{ "", { { "PARTICLES_EMIT_FLAG_POSITION", 1 }, { "PARTICLES_EMIT_FLAG_ROTATION_SCALE", 2 }, { "PARTICLES_EMIT_FLAG_VELOCITY", 4 }, { "PARTICLES_EMIT_FLAG_COLOR", 8 }, { "PARTICLES_EMIT_FLAG_CUSTOM", 16 } } },
	{ "ParticlesDrawOrder", { { "PARTICLES_DRAW_ORDER_INDEX", 0 }, { "PARTICLES_DRAW_ORDER_LIFETIME", 1 }, { "PARTICLES_DRAW_ORDER_REVERSE_LIFETIME", 2 }, { "PARTICLES_DRAW_ORDER_VIEW_DEPTH", 3 } } },
	{ "ParticlesCollisionType", { { "PARTICLES_COLLISION_TYPE_SPHERE_ATTRACT", 0 }, { "PARTICLES_COLLISION_TYPE_BOX_ATTRACT", 1 }, { "PARTICLES_COLLISION_TYPE_VECTOR_FIELD_ATTRACT", 2 }, { "PARTICLES_COLLISION_TYPE_SPHERE_COLLIDE", 3 }, { "PARTICLES_COLLISION_TYPE_BOX_COLLIDE", 4 }, { "PARTICLES_COLLISION_TYPE_SDF_COLLIDE", 5 }, { "PARTICLES_COLLISION_TYPE_HEIGHTFIELD_COLLIDE", 6 } } },
	{ "ParticlesCollisionHeightfieldResolution", { { "PARTICLES_COLLISION_HEIGHTFIELD_RESOLUTION_256", 0 }, { "PARTICLES_COLLISION_HEIGHTFIELD_RESOLUTION_512", 1 }, { "PARTICLES_COLLISION_HEIGHTFIELD_RESOLUTION_1024", 2 }, { "PARTICLES_COLLISION_HEIGHTFIELD_RESOLUTION_2048", 3 }, { "PARTICLES_COLLISION_HEIGHTFIELD_RESOLUTION_4096", 4 }, { "PARTICLES_COLLISION_HEIGHTFIELD_RESOLUTION_8192", 5 }, { "PARTICLES_COLLISION_HEIGHTFIELD_RESOLUTION_MAX", 6 } } },
	{ "GlobalShaderParameterType", { { "GLOBAL_VAR_TYPE_BOOL", 0 }, { "GLOBAL_VAR_TYPE_BVEC2", 1 }, { "GLOBAL_VAR_TYPE_BVEC3", 2 }, { "GLOBAL_VAR_TYPE_BVEC4", 3 }, { "GLOBAL_VAR_TYPE_INT", 4 }, { "GLOBAL_VAR_TYPE_IVEC2", 5 }, { "GLOBAL_VAR_TYPE_IVEC3", 6 }, { "GLOBAL_VAR_TYPE_IVEC4", 7 }, { "GLOBAL_VAR_TYPE_RECT2I", 8 }, { "GLOBAL_VAR_TYPE_UINT", 9 }, { "GLOBAL_VAR_TYPE_UVEC2", 10 }, { "GLOBAL_VAR_TYPE_UVEC3", 11 }, { "GLOBAL_VAR_TYPE_UVEC4", 12 }, { "GLOBAL_VAR_TYPE_FLOAT", 13 }, { "GLOBAL_VAR_TYPE_VEC2", 14 }, { "GLOBAL_VAR_TYPE_VEC3", 15 }, { "GLOBAL_VAR_TYPE_VEC4", 16 }, { "GLOBAL_VAR_TYPE_COLOR", 17 }, { "GLOBAL_VAR_TYPE_RECT2", 18 }, { "GLOBAL_VAR_TYPE_MAT2", 19 }, { "GLOBAL_VAR_TYPE_MAT3", 20 }, { "GLOBAL_VAR_TYPE_MAT4", 21 }, { "GLOBAL_VAR_TYPE_TRANSFORM_2D", 22 }, { "GLOBAL_VAR_TYPE_TRANSFORM", 23 }, { "GLOBAL_VAR_TYPE_SAMPLER2D", 24 }, { "GLOBAL_VAR_TYPE_SAMPLER2DARRAY", 25 }, { "GLOBAL_VAR_TYPE_SAMPLER3D", 26 }, { "GLOBAL_VAR_TYPE_SAMPLERCUBE", 27 }, { "GLOBAL_VAR_TYPE_SAMPLEREXT", 28 }, { "GLOBAL_VAR_TYPE_MAX", 29 } } },
	{ "RenderingInfo", { { "RENDERING_INFO_TOTAL_OBJECTS_IN_FRAME", 0 }, { "RENDERING_INFO_TOTAL_PRIMITIVES_IN_FRAME", 1 }, { "RENDERING_INFO_TOTAL_DRAW_CALLS_IN_FRAME", 2 }, { "RENDERING_INFO_TEXTURE_MEM_USED", 3 }, { "RENDERING_INFO_BUFFER_MEM_USED", 4 }, { "RENDERING_INFO_VIDEO_MEM_USED", 5 }, { "RENDERING_INFO_PIPELINE_COMPILATIONS_CANVAS", 6 }, { "RENDERING_INFO_PIPELINE_COMPILATIONS_MESH", 7 }, { "RENDERING_INFO_PIPELINE_COMPILATIONS_SURFACE", 8 }, { "RENDERING_INFO_PIPELINE_COMPILATIONS_DRAW", 9 }, { "RENDERING_INFO_PIPELINE_COMPILATIONS_SPECIALIZATION", 10 } } },
	{ "PipelineSource", { { "PIPELINE_SOURCE_CANVAS", 0 }, { "PIPELINE_SOURCE_MESH", 1 }, { "PIPELINE_SOURCE_SURFACE", 2 }, { "PIPELINE_SOURCE_DRAW", 3 }, { "PIPELINE_SOURCE_SPECIALIZATION", 4 }, { "PIPELINE_SOURCE_MAX", 5 } } },
	{ "Features", { { "FEATURE_SHADERS", 0 }, { "FEATURE_MULTITHREADED", 1 } } },
};
// clang-format on

std::string rendering_resource_text(const StringName &p_name) {
	// The UTF-8 buffer is a temporary that lives until the end of this statement, long enough for
	// the returned std::string to copy it. Returning the raw pointer instead would leave it
	// dangling. A std::string also lets a failed comparison print readable text.
	return String(p_name).utf8().get_data();
}

// Gives null for a name that is not bound, which the tests use both ways: a listed method must be
// found, and one kept from scripts must not.
const MethodBind *rendering_resource_bind(const char *p_name) {
	return ClassDB::get_method("RenderingServer", p_name);
}

// Calls a bind as a script would, with the arguments given (the rest from its defaults).
Variant rendering_resource_call(Object *p_server, const char *p_name, const std::vector<Variant> &p_arguments) {
	// A gtest ASSERT can't be used in a function that returns a value, so a missing bind is
	// recorded as a failure here and the function then leaves by hand, before the null pointer
	// would be used.
	const MethodBind *bind = rendering_resource_bind(p_name);
	EXPECT_NE(bind, nullptr) << p_name;
	if (bind == nullptr) {
		return Variant();
	}
	// The bind takes an array of pointers, not of values. These point into p_arguments, which
	// stays alive and unchanged for the whole call.
	std::vector<const Variant *> pointers;
	// The loop variable has to be a reference: with a copy, every stored pointer would refer to a
	// loop local that is gone by the time of the call.
	for (const Variant &argument : p_arguments) {
		pointers.push_back(&argument);
	}
	// Reports whether the call itself was accepted, such as a wrong number or type of arguments. A
	// method that is reached but refuses its input still gives CALL_OK, as the broken dictionary
	// and the mistyped pose further down show; those refusals are seen through ErrorCapture.
	Callable::CallError error;
	const Variant result = bind->call(p_server, pointers.data(), int32_t(pointers.size()), error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK) << p_name;
	return result;
}

// Base of all the fixtures here. It puts the class into ClassDB before each test body and creates
// no server, so tests that only inspect binds and constants can run on it directly.
class RenderingServerResourceScriptApi : public testing::Test {
protected:
	void SetUp() override { ClassDB::register_abstract_class<RenderingServer>(); }
};

// A server over the dummy renderer, on the calling thread, for calls through the binds.
class RenderingServerResourceScriptCalls : public RenderingServerResourceScriptApi {
protected:
	// A member of the fixture, so gtest builds a new one for each test and no mesh, parameter or
	// switch is carried over from another test. It has to stay declared before the pointer below,
	// whose initialiser reads from it.
	rendering_server_test::ServerFixture fixture{ false };
	// Borrowed from the fixture member, which remains in charge of it; tests use it both for
	// direct C++ calls and as the object the binds are called on.
	RenderingServer *server = fixture.server;

	// One triangle, in the arrays form.
	static Array triangle_arrays() {
		// The array has one slot per ArrayType entry, 13 in all, and the slot number is the
		// meaning. Only the vertex slot is filled; the rest stay nil, which stands for a channel
		// the surface does not have. There are no indices, so the three vertices make the one
		// triangle in their own order.
		Array arrays;
		arrays.resize(RenderingServer::ARRAY_MAX);
		PackedVector3Array vertices;
		vertices.push_back(Vector3(0, 0, 0));
		vertices.push_back(Vector3(1, 0, 0));
		vertices.push_back(Vector3(0, 1, 0));
		arrays[RenderingServer::ARRAY_VERTEX] = vertices;
		return arrays;
	}
};

// Storages that keep what the image-list and pose forms hand them, for the forms' tests.
class ListTextureStorage : public RendererDummy::TextureStorage {
public:
	// Filled by the layered create and handed back by the 3D read, so one list serves to check the
	// conversion in both directions.
	Vector<Ref<Image>> layers;
	// Only the list is kept; the texture's RID and layered type are ignored, and the base version
	// is not called.
	void texture_2d_layered_initialize(RID, const Vector<Ref<Image>> &p_layers, RS::TextureLayeredType) override { layers = p_layers; }
	// Answers with the last list stored, whatever RID is asked for. That is why a test may create
	// a layered texture and then read it with texture_3d_get.
	Vector<Ref<Image>> texture_3d_get(RID) override { return layers; }
};

class PoseParticlesStorage : public RendererDummy::ParticlesStorage {
public:
	Vector<Transform3D> poses;
	// Tells a refused call from one that delivered the same poses again, which the poses alone
	// could not show.
	int pose_calls = 0;
	void particles_set_trail_bind_poses(RID, const Vector<Transform3D> &p_poses) override {
		poses = p_poses;
		pose_calls++;
	}
};

// A dummy renderer in which two storages are replaced by the recording ones. The getters narrow
// their return types to the recording classes, which C++ allows for overrides because those
// classes derive from the storages they replace. Whatever is not overridden here behaves as in
// RasterizerDummy.
class ListCompositor : public RasterizerDummy {
public:
	ListTextureStorage textures;
	PoseParticlesStorage particles;
	// The factory below is a static function, handed over as a plain pointer, so it has no test
	// object in which to leave its result; this static takes that part. It is overwritten each
	// time a compositor is made, so a test sees the one made for its own server, and it must not
	// be used after that server is gone.
	static inline ListCompositor *last = nullptr;
	ListTextureStorage *get_texture_storage() override { return &textures; }
	PoseParticlesStorage *get_particles_storage() override { return &particles; }
	static RendererCompositor *create() {
		last = memnew(ListCompositor);
		return last;
	}
};

// Runs a server over ListCompositor, so that a test can look at what a converting method passed
// down to the storage and not just at what the script got back.
class RenderingServerListScriptCalls : public RenderingServerResourceScriptApi {
protected:
	// As a member it is built before SetUp and destroyed after TearDown, so it covers the server's
	// whole life, from init to finish.
	WithProjectSettings settings;
	// Null until SetUp. The concrete type is needed here because the fixture itself constructs,
	// starts and stops the server.
	RenderingServerDefault *server = nullptr;

	// This override replaces the base SetUp, so the base has to be called explicitly or the class
	// registration is skipped. The factory is set next, before the server is created and
	// initialised, because the server must pick up ListCompositor and not some other compositor
	// when it starts.
	void SetUp() override {
		RenderingServerResourceScriptApi::SetUp();
		RendererCompositor::set_create_func(&ListCompositor::create, false);
		server = memnew(RenderingServerDefault(false));
		server->init();
	}
	// Undoes SetUp in reverse: finish answers init and must run while the server object still
	// exists, and memdelete answers memnew.
	void TearDown() override {
		server->finish();
		memdelete(server);
	}

	// Makes a 4 by 4 image without mipmaps in which every byte has the same value, so reading the
	// first byte is enough to tell which image it is.
	static Ref<Image> small_image(uint8_t p_value) {
		Vector<uint8_t> data;
		// Sixteen pixels of three bytes for RGB8, 48 bytes together. Image::create_from_data
		// expects the buffer to match size and format exactly, so all of these have to change
		// together.
		data.resize(4 * 4 * 3);
		data.fill(p_value);
		return Image::create_from_data(4, 4, false, Image::FORMAT_RGB8, data);
	}
};
} // namespace

// Checks number of arguments, number of defaults and constness for each table row, and that
// certain engine methods can't be reached by name. Argument types are not compared here; the next
// test looks at a selection of them.
TEST_F(RenderingServerResourceScriptApi, OperationsAreBoundWithTheirShapes) {
	for (const RenderingResourceMethod &row : rendering_resource_methods) {
		SCOPED_TRACE(row.name);
		const MethodBind *bind = rendering_resource_bind(row.name);
		// The following lines dereference the bind, so a missing one ends the test at once and
		// later rows are not tried. The trace above names the row at fault.
		ASSERT_NE(bind, nullptr);
		EXPECT_EQ(bind->get_argument_count(), row.arguments);
		EXPECT_EQ(bind->get_default_argument_count(), row.defaults);
		EXPECT_EQ(bind->is_const(), row.is_const);
	}
	// For the engine alone: their arguments are callbacks, native paths or engine records.
	const char *kept_from_scripts[] = { "texture_set_detect_3d_callback", "texture_set_detect_normal_callback",
		"texture_set_detect_roughness_callback", "texture_debug_usage", "shader_get_native_source_code",
		"global_shader_parameters_clear", "global_shader_parameters_load_settings", "mesh_set_blend_shape_count",
		"particles_set_seed", "draw", "sync", "init", "finish" };
	// The lookup goes by bound name, not by C++ name. So draw and sync must not be found here,
	// while force_draw and force_sync are in the table above and must be.
	for (const char *name : kept_from_scripts) {
		EXPECT_EQ(rendering_resource_bind(name), nullptr) << name;
	}
}

// Covers what a script editor or language binding reads from a bind beyond its shape: the values
// of omitted arguments, the enum names of integer arguments, and the element types of arrays.
TEST_F(RenderingServerResourceScriptApi, DefaultsAndTypeInformationAreThoseScriptsSee) {
	struct Row {
		const char *method;
		// Just the optional tail of the argument list, in call order. For
		// mesh_add_surface_from_arrays, with 6 arguments and 3 defaults, these are the values of
		// arguments 3, 4 and 5, counted from zero.
		std::vector<Variant> defaults;
	};
	const Row rows[] = {
		{ "mesh_create_from_surfaces", { 0 } },
		{ "mesh_add_surface_from_arrays", { Array(), Dictionary(), 0 } },
		{ "multimesh_allocate_data", { false, false, false } },
		{ "texture_create_from_native_handle", { 1, int64_t(RenderingServer::TEXTURE_LAYERED_2D_ARRAY) } },
		{ "set_boot_image", { true } },
		{ "force_draw", { true, 0.0 } },
	};
	for (const Row &row : rows) {
		SCOPED_TRACE(row.method);
		rendering_server_test::expect_bind_defaults(rendering_resource_bind(row.method), row.defaults);
	}

	// The surface format travels as a bit set, the server's enums under their own names.
	const MethodBind *from_arrays = rendering_resource_bind("mesh_add_surface_from_arrays");
	// Argument numbers start at zero, so 5 is the sixth and last argument, the one whose default
	// is 0 in the rows above.
	EXPECT_EQ(rendering_resource_text(from_arrays->get_argument_info(5).class_name), "RenderingServer.ArrayFormat");
	// Tested as a single bit, since usage is a set of flags and may hold others beside this one.
	// It is what marks the integer as a combination of flags and not as one enum value.
	EXPECT_TRUE(from_arrays->get_argument_info(5).usage & PROPERTY_USAGE_CLASS_IS_BITFIELD);
	EXPECT_EQ(rendering_resource_text(rendering_resource_bind("mesh_surface_get_format_offset")->get_argument_info(0).class_name), "RenderingServer.ArrayFormat");
	EXPECT_EQ(rendering_resource_text(rendering_resource_bind("has_feature")->get_argument_info(0).class_name), "RenderingServer.Features");
	EXPECT_EQ(rendering_resource_text(rendering_resource_bind("get_rendering_info")->get_argument_info(0).class_name), "RenderingServer.RenderingInfo");
	const MethodBind *parameter_add = rendering_resource_bind("global_shader_parameter_add");
	EXPECT_EQ(rendering_resource_text(parameter_add->get_argument_info(1).class_name), "RenderingServer.GlobalShaderParameterType");
	// A type of NIL alone does not say that the argument takes anything. The usage flag checked
	// next gives it that meaning, so the two belong together.
	EXPECT_EQ(parameter_add->get_argument_info(2).type, Variant::NIL);
	EXPECT_TRUE(parameter_add->get_argument_info(2).usage & PROPERTY_USAGE_NIL_IS_VARIANT);
	const PropertyInfo layers = rendering_resource_bind("texture_2d_layered_create")->get_argument_info(0);
	EXPECT_EQ(layers.type, Variant::ARRAY);
	// ARRAY alone says nothing about the elements. With this hint, the hint string carries the
	// element type, here Image; the return value of global_shader_parameter_get_list uses the same
	// scheme for StringName.
	EXPECT_EQ(layers.hint, PROPERTY_HINT_ARRAY_TYPE);
	EXPECT_EQ(rendering_resource_text(layers.hint_string), "Image");
	EXPECT_EQ(rendering_resource_bind("mesh_get_surface")->get_return_info().type, Variant::DICTIONARY);
	EXPECT_EQ(rendering_resource_text(rendering_resource_bind("global_shader_parameter_get_list")->get_return_info().hint_string), "StringName");
}

// Looks up each constant by name and checks its value and the enum it is filed under. Going by
// name matters because values repeat within an enum, such as 13 for both ARRAY_FORMAT_CUSTOM_BASE
// and ARRAY_FORMAT_CUSTOM0_SHIFT.
TEST_F(RenderingServerResourceScriptApi, EnumConstantsHaveTheirValuesAndEnums) {
	for (const RenderingResourceEnum &group : rendering_resource_enums) {
		SCOPED_TRACE(group.enum_name);
		for (const auto &constant : group.constants) {
			// Needed beside the value because many constants are 0, and a returned 0 alone would
			// not tell TEXTURE_TYPE_2D from a name that isn't registered.
			bool found = false;
			const int64_t value = ClassDB::get_integer_constant("RenderingServer", constant.first, &found);
			ASSERT_TRUE(found) << constant.first;
			EXPECT_EQ(value, constant.second) << constant.first;
			// The last argument limits the search to RenderingServer itself, leaving out classes
			// it inherits from. A constant bound with the right value but under the wrong enum
			// fails here.
			EXPECT_EQ(rendering_resource_text(ClassDB::get_integer_constant_enum("RenderingServer", constant.first, true)), group.enum_name) << constant.first;
		}
	}
	// The roughness channel belongs to the detection callback, which scripts cannot set.
	bool found = false;
	// The returned value is dropped because only the flag matters. The C++ enumerator is then
	// checked to be 4, which shows that it exists for the engine and is merely left unbound.
	ClassDB::get_integer_constant("RenderingServer", "TEXTURE_DETECT_ROUGHNESS_GRAY", &found);
	EXPECT_FALSE(found);
	EXPECT_EQ(RenderingServer::TEXTURE_DETECT_ROUGHNESS_GRAY, 4);
}

// Nothing beyond the lists reaches scripts: an engine-side enum written as rows would
// otherwise show up here unnoticed.
TEST_F(RenderingServerResourceScriptApi, ScriptsSeeExactlyTheListedConstantsAndEnums) {
	// The true passed to these three queries leaves out inherited entries. The totals are for the
	// whole class and so are larger than the tables in this file; binding or removing anything in
	// RenderingServer changes them, even where no row mentions it, and the number has to be
	// updated along with the binding.
	List<String> constants;
	ClassDB::get_integer_constant_list("RenderingServer", &constants, true);
	EXPECT_EQ(constants.size(), 491);
	List<StringName> enums;
	ClassDB::get_enum_list("RenderingServer", &enums, true);
	EXPECT_EQ(enums.size(), 82);
	List<MethodInfo> methods;
	ClassDB::get_method_list("RenderingServer", &methods, true);
	EXPECT_EQ(methods.size(), 514); // The rendering device and driver queries are not bound yet.
}

// Rebuilds the earlier five-argument signature by hand, turns it into a compatibility hash and
// asks ClassDB for the method under that hash. Extensions built against the old form look it up in
// the same way, so the hash must keep leading to a bind with the old shape.
TEST_F(RenderingServerResourceScriptApi, OlderMultimeshAllocationIsKeptForExtensions) {
	MethodInfo older;
	// The types in call order; both order and number go into the hash. Argument names are left
	// empty, as the lookup does without them.
	for (Variant::Type type : { Variant::RID, Variant::INT, Variant::INT, Variant::BOOL, Variant::BOOL }) {
		older.arguments.push_back(PropertyInfo(type, String()));
	}
	// The transform format is an enum argument: its name is part of the signature.
	int index = 0;
	// The counter picks the third argument, index 2, as the only one with a class name. The second
	// is an INT as well but a plain number, so it gets an empty name; giving it the enum's name
	// would produce a different hash and the lookup would miss.
	for (PropertyInfo &argument : older.arguments) {
		argument.class_name = index++ == 2 ? StringName("RenderingServer.MultimeshTransformFormat") : StringName();
	}
	// The old form had two optional flags, both false. Defaults are part of the signature too, so
	// leaving these out would also change the hash.
	older.default_arguments.push_back(false);
	older.default_arguments.push_back(false);
	bool exists = false;
	bool deprecated = false;
	// Unlike a lookup by name alone, this one selects by hash among the current bind and those
	// kept for compatibility. The deprecated flag then shows that the match came from the kept
	// ones.
	const MethodBind *bind = ClassDB::get_method_with_compatibility("RenderingServer", "multimesh_allocate_data", older.compatibility_hash(), &exists, &deprecated);
	ASSERT_NE(bind, nullptr);
	EXPECT_TRUE(deprecated);
	EXPECT_EQ(bind->get_argument_count(), 5);
	EXPECT_EQ(bind->get_default_argument_count(), 2);
	// The plain lookup must still give the present form with six arguments: the old one is kept
	// beside it and does not replace it.
	EXPECT_EQ(rendering_resource_bind("multimesh_allocate_data")->get_argument_count(), 6);
}

// Follows one triangle through every form a surface can take: arrays into a mesh, out as a
// dictionary, back in as a second surface and as a whole new mesh, and out again as arrays that
// must equal the first ones.
TEST_F(RenderingServerResourceScriptCalls, SurfacesTravelAsDictionariesAndArrays) {
	const RID mesh = rendering_resource_call(server, "mesh_create", {});
	// Three arguments: the rest come from the defaults.
	rendering_resource_call(server, "mesh_add_surface_from_arrays", { mesh, int64_t(RenderingServer::PRIMITIVE_TRIANGLES), triangle_arrays() });
	// Read through the C++ interface, so the bind is checked against the server's own state. It is
	// an ASSERT because surface 0 is fetched next.
	ASSERT_EQ(server->mesh_get_surface_count(mesh), 1);

	const Dictionary surface = rendering_resource_call(server, "mesh_get_surface", { mesh, 0 });
	EXPECT_EQ(int64_t(surface["vertex_count"]), 3);
	EXPECT_EQ(int64_t(surface["primitive"]), int64_t(RenderingServer::PRIMITIVE_TRIANGLES));

	// The dictionary goes back in as a second surface, and a new mesh made of both.
	rendering_resource_call(server, "mesh_add_surface", { mesh, surface });
	EXPECT_EQ(server->mesh_get_surface_count(mesh), 2);
	// Holds the same dictionary twice, so the new mesh should have exactly two surfaces. The blend
	// shape count is left to its default of 0, which is why the blend shape list below is expected
	// to be empty.
	TypedArray<Dictionary> surfaces;
	surfaces.push_back(surface);
	surfaces.push_back(surface);
	const RID copy = rendering_resource_call(server, "mesh_create_from_surfaces", { surfaces });
	EXPECT_EQ(server->mesh_get_surface_count(copy), 2);

	// Index 1 is the second surface of the new mesh, so the data compared has passed through the
	// dictionary form and the list. The expected vertices come from a fresh call to
	// triangle_arrays.
	const Array arrays = rendering_resource_call(server, "mesh_surface_get_arrays", { copy, 1 });
	ASSERT_EQ(arrays.size(), int(RenderingServer::ARRAY_MAX));
	EXPECT_EQ(PackedVector3Array(arrays[RenderingServer::ARRAY_VERTEX]), PackedVector3Array(triangle_arrays()[RenderingServer::ARRAY_VERTEX]));
	const Array shapes = rendering_resource_call(server, "mesh_surface_get_blend_shape_arrays", { copy, 0 });
	EXPECT_TRUE(shapes.is_empty());
	// An empty list still has to carry its element type, otherwise a script that declared an array
	// of arrays could not take the result.
	EXPECT_EQ(shapes.get_typed_builtin(), uint32_t(Variant::ARRAY));

	// A dictionary that lacks its vertex data is refused: the mesh keeps what it had.
	Dictionary broken = surface.duplicate();
	broken.erase("vertex_data");
	{
		// Captures errors within these braces only, so the calls after them report in the normal
		// way.
		ErrorCapture errors;
		rendering_resource_call(server, "mesh_add_surface", { mesh, broken });
		// At least one and not exactly one, because the refused conversion may be followed by
		// further errors when its empty result is passed on. The first report is the conversion's
		// own, and this ASSERT protects the access to it.
		ASSERT_GE(errors.count(), 1u);
		// The text is generated from the condition and return expression in the source, so
		// renaming the parameter or the key there changes it and breaks this comparison.
		EXPECT_EQ(errors.reports()[0].error, "Condition \"!p_dictionary.has(\"vertex_data\")\" is true. Returning: RenderingServer::SurfaceData()");
	}
	EXPECT_EQ(server->mesh_get_surface_count(mesh), 2);
	server->free_rid(copy);
	server->free_rid(mesh);
}

// Compares each bind with the static C++ function for the same input instead of with fixed
// numbers. It shows that the format survives the trip through a Variant, and it keeps passing if
// the vertex layout itself changes.
TEST_F(RenderingServerResourceScriptCalls, FormatQueriesTakeTheFormatAsABitSet) {
	// Vertex, normal and first UV set: 1 | 2 | 16 = 19. The 3 passed along with it below is the
	// vertex count.
	const uint64_t format = RenderingServer::ARRAY_FORMAT_VERTEX | RenderingServer::ARRAY_FORMAT_NORMAL | RenderingServer::ARRAY_FORMAT_TEX_UV;
	// A Variant holds integers as signed 64-bit, so the result is taken out as that first and then
	// narrowed to the unsigned type the C++ function is compared in.
	EXPECT_EQ(uint32_t(int64_t(rendering_resource_call(server, "mesh_surface_get_format_vertex_stride", { int64_t(format), 3 }))),
			RenderingServer::mesh_surface_get_format_vertex_stride(format, 3));
	EXPECT_EQ(uint32_t(int64_t(rendering_resource_call(server, "mesh_surface_get_format_attribute_stride", { int64_t(format), 3 }))),
			RenderingServer::mesh_surface_get_format_attribute_stride(format, 3));
	EXPECT_EQ(uint32_t(int64_t(rendering_resource_call(server, "mesh_surface_get_format_offset", { int64_t(format), 3, int64_t(RenderingServer::ARRAY_TEX_UV) }))),
			RenderingServer::mesh_surface_get_format_offset(format, 3, RenderingServer::ARRAY_TEX_UV));
}

// Asks for the list before and after one parameter is added. The first answer can be empty only
// because the server is new for this test, and even then it must be typed as StringName.
TEST_F(RenderingServerResourceScriptCalls, GlobalParameterNamesComeAsATypedList) {
	const Array empty = rendering_resource_call(server, "global_shader_parameter_get_list", {});
	EXPECT_TRUE(empty.is_empty());
	EXPECT_EQ(empty.get_typed_builtin(), uint32_t(Variant::STRING_NAME));
	rendering_resource_call(server, "global_shader_parameter_add", { StringName("tint"), int64_t(RenderingServer::GLOBAL_VAR_TYPE_COLOR), Color(1, 0, 0) });
	const Array names = rendering_resource_call(server, "global_shader_parameter_get_list", {});
	ASSERT_EQ(names.size(), 1);
	EXPECT_EQ(StringName(names[0]), StringName("tint"));
}

// Crosses the two ways of access: the switch is turned off as a property and read through the
// method, then turned on through the method and read as a property. A property tied to the wrong
// setter or getter fails one of the halves.
TEST_F(RenderingServerResourceScriptCalls, RenderLoopSwitchIsAProperty) {
	bool valid = false;
	// Setting an unknown property would not stop the test by itself; the valid flag is what shows
	// that the name was accepted.
	server->set("render_loop_enabled", false, &valid);
	EXPECT_TRUE(valid);
	EXPECT_FALSE(server->is_render_loop_enabled());
	EXPECT_FALSE(bool(rendering_resource_call(server, "is_render_loop_enabled", {})));
	rendering_resource_call(server, "set_render_loop_enabled", { true });
	EXPECT_TRUE(bool(server->get("render_loop_enabled")));
}

TEST_F(RenderingServerResourceScriptCalls, BuiltInResourcesAreMadeOnceAndFeaturesAreOff) {
	const RID texture = rendering_resource_call(server, "get_test_texture", {});
	EXPECT_TRUE(texture.is_valid());
	// The second call must give the same RID, so the texture is kept by the server and not made
	// again for each caller. That is also why this test does not free it.
	EXPECT_EQ(RID(rendering_resource_call(server, "get_test_texture", {})), texture);
	const RID white = rendering_resource_call(server, "get_white_texture", {});
	EXPECT_TRUE(white.is_valid());
	EXPECT_NE(white, texture);
	EXPECT_FALSE(bool(rendering_resource_call(server, "has_feature", { int64_t(RenderingServer::FEATURE_SHADERS) })));
	EXPECT_FALSE(bool(rendering_resource_call(server, "has_feature", { int64_t(RenderingServer::FEATURE_MULTITHREADED) })));
	// An RID that names no canvas item gives an empty rectangle here, and the call itself still
	// counts as accepted.
	EXPECT_EQ(Rect2(rendering_resource_call(server, "debug_canvas_item_get_rect", { RID() })), Rect2());
}

// Sends two distinguishable images down as a script array, checks them where the storage received
// them, then reads them back through another bind and checks that the returned array is typed.
TEST_F(RenderingServerListScriptCalls, ImageListsReachTheStorageInOrderAndComeBackTyped) {
	TypedArray<Image> layers;
	// The Ref from small_image is a temporary that ends with this statement. The Variant takes its
	// own reference to the image before that, so the array keeps it alive.
	layers.push_back(Variant(small_image(1).ptr()));
	layers.push_back(Variant(small_image(2).ptr()));
	const RID texture = rendering_resource_call(server, "texture_2d_layered_create", { layers, int64_t(RenderingServer::TEXTURE_LAYERED_2D_ARRAY) });
	// Refers to the list inside the recording storage, not to a copy. Checking bytes 1 and 2 in
	// this order shows both that the images arrived and that they were not swapped.
	const Vector<Ref<Image>> &received = ListCompositor::last->textures.layers;
	ASSERT_EQ(received.size(), 2);
	EXPECT_EQ(received[0]->get_data()[0], 1);
	EXPECT_EQ(received[1]->get_data()[0], 2);

	const Array back = rendering_resource_call(server, "texture_3d_get", { texture });
	EXPECT_EQ(back.get_typed_class_name(), StringName("Image"));
	ASSERT_EQ(back.size(), 2);
	EXPECT_EQ(Object::cast_to<Image>(back[1].operator Object *())->get_data()[0], 2);
	// The renderer's freeing knows its own storage only.
	ListCompositor::last->textures.texture_free(texture);
}

// Makes one valid call first, so there is something to preserve, then repeats it with a bad
// element. The refusal must leave both the poses and the call count as they were.
TEST_F(RenderingServerListScriptCalls, TrailPosesOfAnotherTypeLeaveThePosesAlone) {
	const RID particles = server->particles_create();
	// An untyped array on purpose of the later step: it has to accept a Vector3 beside the
	// Transform3D, which a typed array would reject before the server saw it.
	Array poses;
	poses.push_back(Transform3D(Basis(), Vector3(1, 2, 3)));
	rendering_resource_call(server, "particles_set_trail_bind_poses", { particles, poses });
	ASSERT_EQ(ListCompositor::last->particles.pose_calls, 1);
	ASSERT_EQ(ListCompositor::last->particles.poses.size(), 1);
	EXPECT_EQ(ListCompositor::last->particles.poses[0].origin, Vector3(1, 2, 3));

	// The array now holds a good pose at 0 and a wrong type at 1, and the message names that
	// zero-based index.
	poses.push_back(Vector3(4, 5, 6));
	ErrorCapture errors;
	rendering_resource_call(server, "particles_set_trail_bind_poses", { particles, poses });
	EXPECT_EQ(errors.last().message, "Trail bind pose 1 is not a Transform3D.");
	// Still 1 from the valid call: the list is refused as a whole, and the good pose at index 0 is
	// not passed on by itself.
	EXPECT_EQ(ListCompositor::last->particles.pose_calls, 1);
	server->free_rid(particles);
}

TEST_F(RenderingServerResourceScriptCalls, BootImageCalledWithoutItsFilterFlagFilters) {
	// The log is shared and may already hold entries from starting the server, so it is emptied to
	// leave just what the call below causes.
	RendererStandInLog::get_shared().clear();
	// Three of the four arguments are given. The last one is filled in by the bind and must appear
	// as the final true in the logged line; the false before it is the third argument passed here.
	// The nil Variant arrives as a null image, and the colour gains its default alpha of 1.0.
	rendering_resource_call(server, "set_boot_image", { Variant(), Color(0, 0, 1), false });
	fixture.settle();
	const String log = RendererStandInLog::to_text(RendererStandInLog::get_shared().take());
	// Searches for the line within the whole text, so other entries around it do no harm. find
	// gives -1 when it is absent, and the full log is then printed with the failure.
	EXPECT_NE(log.find("compositor:set_boot_image(<null>, (0.0, 0.0, 1.0, 1.0), false, true)"), -1) << log.utf8().get_data();
}
