// RenderingServer's script face, made from the command tables and the enum fragments so that
// a row added to a table is callable by scripts without a second edit. Every forwarded
// operation is bound under its own name to the server's virtual, so the running server's
// override is what a script reaches, with the defaults its row declares; the constants of
// every enum row (front end, canvas, scene and storage fragments) are registered under their
// enum, beside those of the mesh surface format and the two frame signals; five older
// signatures stay findable by native extensions built against them. The server's own
// operations (freeing, frames, statistics, the built-in resources, the render loop switch
// and its "render_loop_enabled" property) are bound by hand at the end. Scripts pass
// arguments by position only, so no argument names are registered.
//
// Three short hand lists say what the tables cannot: the operations scripts may not call as
// they are (engine-only operations, and those whose arguments scripts cannot hold), the
// operations scripts see as const, and the enums scripts do not see. The second kind of
// operation reaches scripts through a script form written here: a function of the server
// that converts object ids, property lists, image lists, surface dictionaries and untyped
// arrays, bound like a member. Older signatures are such forms too.
//
// Defaults. A row's defaults live in its parameter list only, as C++ default arguments, and
// a default argument cannot be read back from a function's type. So each row also becomes a
// probe: a static function with the row's parameters and defaults that records the values
// it receives. Calling it with the fewest arguments it accepts (found at compile time) hands
// it the defaults, which the binding then stores as Variants.

#include "servers/rendering_server.h"

#include "core/object/class_db.h"
#include "core/object/method_bind_templates.h"
#include "core/variant/vformat.h"
#include "servers/rendering/rendering_server_enum_casts.h"

#include <initializer_list>
#include <string_view>
#include <type_traits>
#include <utility>

namespace {

// The operations scripts do not call as they are.
constexpr std::string_view rs_script_excluded_operations[] = {
	// Reached through converting forms: their lists, object ids and surface records have
	// no script type.
	"canvas_item_get_instance_shader_parameter_list",
	"instance_geometry_get_shader_parameter_list",
	"instances_cull_aabb",
	"instances_cull_ray",
	"instances_cull_convex",
	"get_shader_parameter_list",
	"global_shader_parameter_get_list",
	"texture_2d_layered_create",
	"texture_3d_create",
	"texture_3d_update",
	"texture_3d_get",
	"mesh_add_surface",
	"mesh_create_from_surfaces",
	"mesh_get_surface",
	"particles_set_trail_bind_poses",
	// For the engine alone.
	"viewport_is_using_hdr_2d",
	"viewport_set_force_motion_vectors",
	"viewport_set_mesh_lod_threshold",
	"viewport_find_attached_to_screen",
	"canvas_set_parent",
	"canvas_item_set_update_when_visible",
	"canvas_item_set_use_identity_transform",
	"canvas_item_set_debug_redraw",
	"canvas_item_get_debug_redraw",
	"canvas_light_set_directional_distance",
	"sdfgi_reset",
	"lightmap_set_shadowmask_textures",
	"lightmap_get_shadowmask_mode",
	"lightmap_set_shadowmask_mode",
	"environment_set_ssil",
	"environment_set_fog_depth",
	"global_shader_parameters_clear",
	"global_shader_parameters_load_settings",
	"material_create_from_shader",
	"mesh_get_path",
	"mesh_set_path",
	"mesh_set_blend_shape_count",
	"particles_set_seed",
	"shader_create_from_code",
	"shader_get_native_source_code",
	"shadow_atlas_create",
	"shadow_atlas_set_size",
	"shadow_atlas_set_quadrant_subdivision",
	"texture_debug_usage",
	"texture_external_create",
	"texture_external_update",
	"texture_set_detect_3d_callback",
	"texture_set_detect_normal_callback",
	"texture_set_detect_roughness_callback",
	"voxel_gi_get_bounds",
};

// The operations scripts see as const: reading them changes nothing.
constexpr std::string_view rs_script_const_operations[] = {
	"canvas_item_get_instance_shader_parameter",
	"canvas_item_get_instance_shader_parameter_default_value",
	"global_shader_parameter_get",
	"global_shader_parameter_get_type",
	"instance_geometry_get_shader_parameter",
	"instance_geometry_get_shader_parameter_default_value",
	"lightmap_get_probe_capture_bsp_tree",
	"lightmap_get_probe_capture_points",
	"lightmap_get_probe_capture_sh",
	"lightmap_get_probe_capture_tetrahedra",
	"material_get_param",
	"mesh_get_blend_shape_count",
	"mesh_get_blend_shape_mode",
	"mesh_get_custom_aabb",
	"mesh_get_surface_count",
	"mesh_surface_get_material",
	"multimesh_get_aabb",
	"multimesh_get_buffer",
	"multimesh_get_buffer_rd_rid",
	"multimesh_get_command_buffer_rd_rid",
	"multimesh_get_custom_aabb",
	"multimesh_get_instance_count",
	"multimesh_get_mesh",
	"multimesh_get_visible_instances",
	"multimesh_instance_get_color",
	"multimesh_instance_get_custom_data",
	"multimesh_instance_get_transform",
	"multimesh_instance_get_transform_2d",
	"shader_get_code",
	"shader_get_default_texture_parameter",
	"shader_get_parameter_default",
	"skeleton_bone_get_transform",
	"skeleton_bone_get_transform_2d",
	"skeleton_get_bone_count",
	"texture_2d_get",
	"texture_2d_layer_get",
	"texture_get_format",
	"texture_get_native_handle",
	"texture_get_path",
	"texture_get_rd_texture",
	"viewport_get_measured_render_time_cpu",
	"viewport_get_measured_render_time_gpu",
	"viewport_get_render_target",
	"viewport_get_texture",
	"viewport_get_update_mode",
	"voxel_gi_get_data_cells",
	"voxel_gi_get_distance_field",
	"voxel_gi_get_level_counts",
	"voxel_gi_get_octree_cells",
	"voxel_gi_get_octree_size",
	"voxel_gi_get_to_cell_xform",
};

// The enums whose constants scripts do not see.
constexpr std::string_view rs_script_hidden_enums[] = {
	"ShadowmaskMode",
	"TextureDetectRoughnessChannel",
};

template <size_t N>
constexpr bool rs_script_lists(const std::string_view (&p_list)[N], std::string_view p_name) {
	for (const std::string_view &entry : p_list) {
		if (entry == p_name) {
			return true;
		}
	}
	return false;
}

// What a probe received, in parameter order; filled during one probe call at a time, while
// the class registers (on one thread, under the class database's registration).
Vector<Variant> *rs_probe_received = nullptr;

template <bool Skip>
struct RsProbeRecorder {
	template <typename... A>
	static void record(const A &...) {}
};

template <>
struct RsProbeRecorder<false> {
	template <typename... A>
	static void record(const A &...p_values) {
		DEV_ASSERT(rs_probe_received != nullptr);
		(rs_probe_received->push_back(BindTypeOf<A>::to_variant(p_values)), ...);
	}
};

// A value of any parameter type, standing for the leading arguments a probe requires.
struct RsProbeFiller {
	template <typename T>
	operator T() const { return T(); }
};

template <size_t I>
constexpr RsProbeFiller rs_probe_filler() {
	return RsProbeFiller();
}

template <typename Probe, typename Seq, typename = void>
struct RsProbeAccepts : std::false_type {};
template <typename Probe, size_t... I>
struct RsProbeAccepts<Probe, std::index_sequence<I...>, std::void_t<decltype(Probe::probe(rs_probe_filler<I>()...))>> : std::true_type {};

template <typename F>
struct RsProbeArity;
template <typename... P>
struct RsProbeArity<void (*)(P...)> : std::integral_constant<size_t, sizeof...(P)> {};

// The fewest arguments the probe accepts: its parameters without a default.
template <typename Probe, size_t K = 0>
constexpr size_t rs_probe_required() {
	if constexpr (K >= RsProbeArity<decltype(&Probe::probe)>::value || RsProbeAccepts<Probe, std::make_index_sequence<K>>::value) {
		return K;
	} else {
		return rs_probe_required<Probe, K + 1>();
	}
}

template <typename Probe, size_t... I>
void rs_probe_call(std::index_sequence<I...>) {
	Probe::probe(rs_probe_filler<I>()...);
}

template <typename Probe, bool Skip, typename M>
void rs_bind_row(const char *p_name, M p_method) {
	if constexpr (!Skip) {
		constexpr size_t required = rs_probe_required<Probe>();
		Vector<Variant> received;
		rs_probe_received = &received;
		rs_probe_call<Probe>(std::make_index_sequence<required>());
		rs_probe_received = nullptr;
		const int32_t default_count = received.size() - int32_t(required);
		MethodBind *bind = create_method_bind(p_method);
		bind->set_const(rs_script_lists(rs_script_const_operations, p_name));
		ClassDB::_bind_method_with_defaults(bind, p_name, received.ptr() + required, default_count);
	}
}

// Files a form under p_name with the defaults of its last arguments; an older signature
// goes among the compatibility binds of that name.
template <bool Const, typename R, typename... P, typename... D>
void rs_bind_form(bool p_older, const char *p_name, R (*p_function)(RenderingServer *, P...), const D &...p_defaults) {
	const Variant defaults[sizeof...(D) + 1] = { bind_default_value(p_defaults)..., Variant() };
	const Variant *pointers[sizeof...(D) + 1] = {};
	for (size_t i = 0; i < sizeof...(D); i++) {
		pointers[i] = &defaults[i];
	}
	ClassDB::bind_methodfi(METHOD_FLAGS_DEFAULT, memnew((MethodBindOnObject<RenderingServer, R, Const, true, P...>)(p_function)), p_older, p_name, pointers, int32_t(sizeof...(D)));
}

// The object ids a culling query found, as the 64-bit integers scripts hold.
Vector<int64_t> rs_object_ids_to_ints(const Vector<ObjectID> &p_ids) {
	Vector<int64_t> ints;
	ints.resize(p_ids.size());
	int64_t *write = ints.ptrw();
	for (int i = 0; i < p_ids.size(); i++) {
		write[i] = int64_t(uint64_t(p_ids[i]));
	}
	return ints;
}

TypedArray<Dictionary> rs_property_list_to_dictionaries(const List<PropertyInfo> &p_list) {
	TypedArray<Dictionary> dictionaries;
	for (const PropertyInfo &info : p_list) {
		dictionaries.push_back(Dictionary(info));
	}
	return dictionaries;
}

Vector<int64_t> rs_form_instances_cull_aabb(RenderingServer *p_server, const AABB &p_aabb, RID p_scenario) {
	return rs_object_ids_to_ints(p_server->instances_cull_aabb(p_aabb, p_scenario));
}

Vector<int64_t> rs_form_instances_cull_ray(RenderingServer *p_server, const Vector3 &p_from, const Vector3 &p_to, RID p_scenario) {
	return rs_object_ids_to_ints(p_server->instances_cull_ray(p_from, p_to, p_scenario));
}

// Takes the planes untyped, so that an element of another type is named rather than
// dropped by an array conversion on the way in; the query then never runs.
Vector<int64_t> rs_form_instances_cull_convex(RenderingServer *p_server, const Array &p_convex, RID p_scenario) {
	Vector<Plane> planes;
	for (int i = 0; i < p_convex.size(); i++) {
		const Variant &v = p_convex[i];
		ERR_FAIL_COND_V(v.get_type() != Variant::PLANE, PackedInt64Array());
		planes.push_back(v);
	}
	return rs_object_ids_to_ints(p_server->instances_cull_convex(planes, p_scenario));
}

TypedArray<Dictionary> rs_form_instance_geometry_get_shader_parameter_list(RenderingServer *p_server, RID p_instance) {
	List<PropertyInfo> parameters;
	p_server->instance_geometry_get_shader_parameter_list(p_instance, &parameters);
	return rs_property_list_to_dictionaries(parameters);
}

TypedArray<Dictionary> rs_form_canvas_item_get_instance_shader_parameter_list(RenderingServer *p_server, RID p_item) {
	List<PropertyInfo> parameters;
	p_server->canvas_item_get_instance_shader_parameter_list(p_item, &parameters);
	return rs_property_list_to_dictionaries(parameters);
}

TypedArray<Dictionary> rs_form_get_shader_parameter_list(RenderingServer *p_server, RID p_shader) {
	List<PropertyInfo> parameters;
	p_server->get_shader_parameter_list(p_shader, &parameters);
	return rs_property_list_to_dictionaries(parameters);
}

// --- Storage forms -------------------------------------------------------------------------

// The images of a script array, in order; an element that is not an Image arrives as null,
// as for a single image argument, and the storage reports it.
Vector<Ref<Image>> rs_images_from_array(const TypedArray<Image> &p_images) {
	Vector<Ref<Image>> images;
	images.resize(p_images.size());
	Ref<Image> *write = images.ptrw();
	for (int i = 0; i < p_images.size(); i++) {
		write[i] = Ref<Image>(Object::cast_to<Image>(p_images[i].operator Object *()));
	}
	return images;
}

RID rs_form_texture_2d_layered_create(RenderingServer *p_server, const TypedArray<Image> &p_layers, RenderingServer::TextureLayeredType p_layered_type) {
	return p_server->texture_2d_layered_create(rs_images_from_array(p_layers), p_layered_type);
}

RID rs_form_texture_3d_create(RenderingServer *p_server, Image::Format p_format, int p_width, int p_height, int p_depth, bool p_mipmaps, const TypedArray<Image> &p_data) {
	return p_server->texture_3d_create(p_format, p_width, p_height, p_depth, p_mipmaps, rs_images_from_array(p_data));
}

void rs_form_texture_3d_update(RenderingServer *p_server, RID p_texture, const TypedArray<Image> &p_data) {
	p_server->texture_3d_update(p_texture, rs_images_from_array(p_data));
}

TypedArray<Image> rs_form_texture_3d_get(RenderingServer *p_server, RID p_texture) {
	const Vector<Ref<Image>> images = p_server->texture_3d_get(p_texture);
	TypedArray<Image> result;
	for (const Ref<Image> &image : images) {
		result.push_back(Variant(image.ptr()));
	}
	return result;
}

// A dictionary without a required key becomes an empty record after a report; the storage
// then refuses it, so the mesh keeps its surfaces.
RID rs_form_mesh_create_from_surfaces(RenderingServer *p_server, const TypedArray<Dictionary> &p_surfaces, int p_blend_shape_count) {
	Vector<RenderingServer::SurfaceData> surfaces;
	for (int i = 0; i < p_surfaces.size(); i++) {
		surfaces.push_back(RenderingServer::dictionary_to_surface_data(p_surfaces[i]));
	}
	return p_server->mesh_create_from_surfaces(surfaces, p_blend_shape_count);
}

void rs_form_mesh_add_surface(RenderingServer *p_server, RID p_mesh, const Dictionary &p_surface) {
	p_server->mesh_add_surface(p_mesh, RenderingServer::dictionary_to_surface_data(p_surface));
}

Dictionary rs_form_mesh_get_surface(RenderingServer *p_server, RID p_mesh, int p_surface) {
	return RenderingServer::surface_data_to_dictionary(p_server->mesh_get_surface(p_mesh, p_surface));
}

Array rs_form_mesh_surface_get_arrays(RenderingServer *p_server, RID p_mesh, int p_surface) {
	return RenderingServer::mesh_create_arrays_from_surface_data(p_server->mesh_get_surface(p_mesh, p_surface));
}

TypedArray<Array> rs_form_mesh_surface_get_blend_shape_arrays(RenderingServer *p_server, RID p_mesh, int p_surface) {
	// The surface's own checks report an empty or inconsistent record.
	const RenderingServer::SurfaceData surface = p_server->mesh_get_surface(p_mesh, p_surface);
	return TypedArray<Array>(RenderingServer::mesh_surface_data_get_blend_shape_arrays(surface, p_server->mesh_get_blend_shape_count(p_mesh)));
}

// Takes the format as the bit set scripts see it.
void rs_form_mesh_add_surface_from_arrays(RenderingServer *p_server, RID p_mesh, RenderingServer::PrimitiveType p_primitive, const Array &p_arrays, const Array &p_blend_shapes, const Dictionary &p_lods, BitField<RenderingServer::ArrayFormat> p_compress_format) {
	p_server->mesh_add_surface_from_arrays(p_mesh, p_primitive, p_arrays, p_blend_shapes, p_lods, uint64_t(int64_t(p_compress_format)));
}

uint32_t rs_form_mesh_surface_get_format_offset(RenderingServer *, BitField<RenderingServer::ArrayFormat> p_format, int p_vertex_len, int p_array_index) {
	return RenderingServer::mesh_surface_get_format_offset(uint64_t(int64_t(p_format)), p_vertex_len, p_array_index);
}

#define VEXON_RS_STRIDE_FORM(m_name)                                                                                  \
	uint32_t rs_form_##m_name(RenderingServer *, BitField<RenderingServer::ArrayFormat> p_format, int p_vertex_len) { \
		return RenderingServer::m_name(uint64_t(int64_t(p_format)), p_vertex_len);                                    \
	}
VEXON_RS_STRIDE_FORM(mesh_surface_get_format_vertex_stride)
VEXON_RS_STRIDE_FORM(mesh_surface_get_format_normal_tangent_stride)
VEXON_RS_STRIDE_FORM(mesh_surface_get_format_attribute_stride)
VEXON_RS_STRIDE_FORM(mesh_surface_get_format_skin_stride)
#undef VEXON_RS_STRIDE_FORM

// Untyped for the same reason as the culling planes: a pose of another type is named and
// the poses are left as they were.
void rs_form_particles_set_trail_bind_poses(RenderingServer *p_server, RID p_particles, const Array &p_bind_poses) {
	Vector<Transform3D> poses;
	for (int i = 0; i < p_bind_poses.size(); i++) {
		const Variant &v = p_bind_poses[i];
		ERR_FAIL_COND_MSG(v.get_type() != Variant::TRANSFORM3D, vformat("Trail bind pose %d is not a Transform3D.", i));
		poses.push_back(v);
	}
	p_server->particles_set_trail_bind_poses(p_particles, poses);
}

TypedArray<StringName> rs_form_global_shader_parameter_get_list(RenderingServer *p_server) {
	const Vector<StringName> names = p_server->global_shader_parameter_get_list();
	TypedArray<StringName> result;
	result.resize(names.size());
	for (int i = 0; i < names.size(); i++) {
		result[i] = names[i];
	}
	return result;
}

// --- Server-wide forms ---------------------------------------------------------------------

void rs_form_force_sync(RenderingServer *p_server) {
	p_server->sync();
}

void rs_form_force_draw(RenderingServer *p_server, bool p_swap_buffers, double p_frame_step) {
	p_server->draw(p_swap_buffers, p_frame_step);
}

void rs_form_set_render_loop_enabled(RenderingServer *p_server, bool p_enabled) {
	p_server->set_render_loop_enabled(p_enabled);
}

bool rs_form_is_render_loop_enabled(RenderingServer *p_server) {
	return p_server->is_render_loop_enabled();
}

// Scripts get no view of the culled canvas: the rectangle is always empty to them.
Rect2 rs_form_debug_canvas_item_get_rect(RenderingServer *, RID) {
	return Rect2();
}

// The older signatures, each passing the value its operation gained since.
void rs_form_multimesh_allocate_data_older(RenderingServer *p_server, RID p_multimesh, int p_instances, RenderingServer::MultimeshTransformFormat p_transform_format, bool p_use_colors, bool p_use_custom_data) {
	p_server->multimesh_allocate_data(p_multimesh, p_instances, p_transform_format, p_use_colors, p_use_custom_data, false);
}

void rs_form_canvas_item_add_multiline_older(RenderingServer *p_server, RID p_item, const Vector<Point2> &p_points, const Vector<Color> &p_colors, float p_width) {
	p_server->canvas_item_add_multiline(p_item, p_points, p_colors, p_width, false);
}

void rs_form_canvas_item_add_rect_older(RenderingServer *p_server, RID p_item, const Rect2 &p_rect, const Color &p_color) {
	p_server->canvas_item_add_rect(p_item, p_rect, p_color, false);
}

void rs_form_canvas_item_add_circle_older(RenderingServer *p_server, RID p_item, const Point2 &p_pos, float p_radius, const Color &p_color) {
	p_server->canvas_item_add_circle(p_item, p_pos, p_radius, p_color, false);
}

void rs_form_environment_set_fog_older(RenderingServer *p_server, RID p_env, bool p_enable, const Color &p_light_color, float p_light_energy, float p_sun_scatter, float p_density, float p_height, float p_height_density, float p_aerial_perspective, float p_sky_affect) {
	p_server->environment_set_fog(p_env, p_enable, p_light_color, p_light_energy, p_sun_scatter, p_density, p_height, p_height_density, p_aerial_perspective, p_sky_affect, RenderingServer::ENV_FOG_MODE_EXPONENTIAL);
}

// One probe per row, named after the operation.
#define VEXON_RS_DEFAULT(...) = __VA_ARGS__
#define VEXON_RS_OP(m_kind, m_target, m_result, m_name, m_target_name, m_params, m_args)      \
	struct RsScriptProbe_##m_name {                                                           \
		static constexpr bool skip = rs_script_lists(rs_script_excluded_operations, #m_name); \
		static void probe m_params {                                                          \
			RsProbeRecorder<skip>::record m_args;                                             \
		}                                                                                     \
	};
#define VEXON_RS_NEW(m_kind, m_target, m_name, m_allocate, m_initialize, m_params, m_init_params, m_init_args) \
	VEXON_RS_OP(m_kind, m_target, RID, m_name, m_name, m_params, VEXON_RS_NEW_ARGS m_init_args)
// A create's own arguments are its initialize's without the new RID.
#define VEXON_RS_NEW_ARGS(m_new_rid, ...) (__VA_ARGS__)
#include "servers/rendering/rendering_server_canvas.inc"
#include "servers/rendering/rendering_server_scene.inc"
#include "servers/rendering/rendering_server_storage.inc"

#include "servers/rendering/rendering_server_rows_end.h"

} // namespace

void RenderingServer::_bind_methods() {
	// The forwarded operations, table by table, in the interface's order.
#define VEXON_RS_DEFAULT(...)
#define VEXON_RS_OP(m_kind, m_target, m_result, m_name, m_target_name, m_params, m_args) \
	rs_bind_row<RsScriptProbe_##m_name, RsScriptProbe_##m_name::skip>(#m_name, &RenderingServer::m_name);
#define VEXON_RS_NEW(m_kind, m_target, m_name, m_allocate, m_initialize, m_params, m_init_params, m_init_args) \
	VEXON_RS_OP(m_kind, m_target, RID, m_name, m_name, m_params, m_init_args)
#include "servers/rendering/rendering_server_canvas.inc"
#include "servers/rendering/rendering_server_scene.inc"
#include "servers/rendering/rendering_server_storage.inc"

#include "servers/rendering/rendering_server_rows_end.h"

	// The constants of every enum row, each under its enum.
	const StringName class_name = get_class_static();
#define VEXON_RS_ENUM_CONSUMER
#define VEXON_RS_ENUM(m_name)                                                 \
	{                                                                         \
		const bool hidden = rs_script_lists(rs_script_hidden_enums, #m_name); \
		const StringName enum_name = #m_name;
#define VEXON_RS_VALUE(m_name, m_value)                                                          \
	if (!hidden) {                                                                               \
		ClassDB::bind_integer_constant(class_name, enum_name, #m_name, RenderingServer::m_name); \
	}
#define VEXON_RS_ENUM_END() }
#define VEXON_RS_CONSTANT(m_name, m_value) \
	ClassDB::bind_integer_constant(class_name, StringName(), #m_name, RenderingServer::m_name);
#include "servers/rendering/rendering_server_enums_canvas.inc"
#include "servers/rendering/rendering_server_enums_frontend.inc"
#include "servers/rendering/rendering_server_enums_scene.inc"
#include "servers/rendering/rendering_server_enums_storage.inc"
#undef VEXON_RS_ENUM_CONSUMER
#undef VEXON_RS_ENUM
#undef VEXON_RS_VALUE
#undef VEXON_RS_ENUM_END
#undef VEXON_RS_CONSTANT

	// The mesh surface format's enums, declared with the format rather than as rows. The
	// format word is a bit set to scripts.
#define VEXON_RS_SURFACE_CONSTANTS(m_enum, m_bitfield, ...)                                                                           \
	for (const std::pair<const char *, int64_t> &constant : std::initializer_list<std::pair<const char *, int64_t>>{ __VA_ARGS__ }) { \
		ClassDB::bind_integer_constant(class_name, m_enum, constant.first, constant.second, m_bitfield);                              \
	}
#define VEXON_RS_C(m_name) { #m_name, int64_t(RenderingServer::m_name) }
	ClassDB::bind_integer_constant(class_name, StringName(), "NO_INDEX_ARRAY", RenderingServer::NO_INDEX_ARRAY);
	ClassDB::bind_integer_constant(class_name, StringName(), "ARRAY_WEIGHTS_SIZE", RenderingServer::ARRAY_WEIGHTS_SIZE);
	ClassDB::bind_integer_constant(class_name, StringName(), "MAX_MESH_SURFACES", RenderingServer::MAX_MESH_SURFACES);
	VEXON_RS_SURFACE_CONSTANTS("ArrayType", false, VEXON_RS_C(ARRAY_VERTEX), VEXON_RS_C(ARRAY_NORMAL), VEXON_RS_C(ARRAY_TANGENT),
			VEXON_RS_C(ARRAY_COLOR), VEXON_RS_C(ARRAY_TEX_UV), VEXON_RS_C(ARRAY_TEX_UV2), VEXON_RS_C(ARRAY_CUSTOM0),
			VEXON_RS_C(ARRAY_CUSTOM1), VEXON_RS_C(ARRAY_CUSTOM2), VEXON_RS_C(ARRAY_CUSTOM3), VEXON_RS_C(ARRAY_BONES),
			VEXON_RS_C(ARRAY_WEIGHTS), VEXON_RS_C(ARRAY_INDEX), VEXON_RS_C(ARRAY_MAX))
	ClassDB::bind_integer_constant(class_name, StringName(), "ARRAY_CUSTOM_COUNT", RenderingServer::ARRAY_CUSTOM_COUNT);
	VEXON_RS_SURFACE_CONSTANTS("ArrayCustomFormat", false, VEXON_RS_C(ARRAY_CUSTOM_RGBA8_UNORM), VEXON_RS_C(ARRAY_CUSTOM_RGBA8_SNORM),
			VEXON_RS_C(ARRAY_CUSTOM_RG_HALF), VEXON_RS_C(ARRAY_CUSTOM_RGBA_HALF), VEXON_RS_C(ARRAY_CUSTOM_R_FLOAT),
			VEXON_RS_C(ARRAY_CUSTOM_RG_FLOAT), VEXON_RS_C(ARRAY_CUSTOM_RGB_FLOAT), VEXON_RS_C(ARRAY_CUSTOM_RGBA_FLOAT),
			VEXON_RS_C(ARRAY_CUSTOM_MAX))
	VEXON_RS_SURFACE_CONSTANTS("ArrayFormat", true, VEXON_RS_C(ARRAY_FORMAT_VERTEX), VEXON_RS_C(ARRAY_FORMAT_NORMAL),
			VEXON_RS_C(ARRAY_FORMAT_TANGENT), VEXON_RS_C(ARRAY_FORMAT_COLOR), VEXON_RS_C(ARRAY_FORMAT_TEX_UV),
			VEXON_RS_C(ARRAY_FORMAT_TEX_UV2), VEXON_RS_C(ARRAY_FORMAT_CUSTOM0), VEXON_RS_C(ARRAY_FORMAT_CUSTOM1),
			VEXON_RS_C(ARRAY_FORMAT_CUSTOM2), VEXON_RS_C(ARRAY_FORMAT_CUSTOM3), VEXON_RS_C(ARRAY_FORMAT_BONES),
			VEXON_RS_C(ARRAY_FORMAT_WEIGHTS), VEXON_RS_C(ARRAY_FORMAT_INDEX), VEXON_RS_C(ARRAY_FORMAT_BLEND_SHAPE_MASK),
			VEXON_RS_C(ARRAY_FORMAT_CUSTOM_BASE), VEXON_RS_C(ARRAY_FORMAT_CUSTOM_BITS), VEXON_RS_C(ARRAY_FORMAT_CUSTOM0_SHIFT),
			VEXON_RS_C(ARRAY_FORMAT_CUSTOM1_SHIFT), VEXON_RS_C(ARRAY_FORMAT_CUSTOM2_SHIFT), VEXON_RS_C(ARRAY_FORMAT_CUSTOM3_SHIFT),
			VEXON_RS_C(ARRAY_FORMAT_CUSTOM_MASK), VEXON_RS_C(ARRAY_COMPRESS_FLAGS_BASE), VEXON_RS_C(ARRAY_FLAG_USE_2D_VERTICES),
			VEXON_RS_C(ARRAY_FLAG_USE_DYNAMIC_UPDATE), VEXON_RS_C(ARRAY_FLAG_USE_8_BONE_WEIGHTS),
			VEXON_RS_C(ARRAY_FLAG_USES_EMPTY_VERTEX_ARRAY), VEXON_RS_C(ARRAY_FLAG_COMPRESS_ATTRIBUTES),
			VEXON_RS_C(ARRAY_FLAG_FORMAT_VERSION_BASE), VEXON_RS_C(ARRAY_FLAG_FORMAT_VERSION_SHIFT),
			VEXON_RS_C(ARRAY_FLAG_FORMAT_VERSION_1), VEXON_RS_C(ARRAY_FLAG_FORMAT_VERSION_2),
			VEXON_RS_C(ARRAY_FLAG_FORMAT_CURRENT_VERSION), VEXON_RS_C(ARRAY_FLAG_FORMAT_VERSION_MASK))
	VEXON_RS_SURFACE_CONSTANTS("PrimitiveType", false, VEXON_RS_C(PRIMITIVE_POINTS), VEXON_RS_C(PRIMITIVE_LINES),
			VEXON_RS_C(PRIMITIVE_LINE_STRIP), VEXON_RS_C(PRIMITIVE_TRIANGLES), VEXON_RS_C(PRIMITIVE_TRIANGLE_STRIP),
			VEXON_RS_C(PRIMITIVE_MAX))
	VEXON_RS_SURFACE_CONSTANTS("BlendShapeMode", false, VEXON_RS_C(BLEND_SHAPE_MODE_NORMALIZED), VEXON_RS_C(BLEND_SHAPE_MODE_RELATIVE))
#undef VEXON_RS_SURFACE_CONSTANTS
#undef VEXON_RS_C

	// The script forms of the operations whose arguments or results scripts cannot hold.
	rs_bind_form<false>(false, "texture_2d_layered_create", &rs_form_texture_2d_layered_create);
	rs_bind_form<false>(false, "texture_3d_create", &rs_form_texture_3d_create);
	rs_bind_form<false>(false, "texture_3d_update", &rs_form_texture_3d_update);
	rs_bind_form<true>(false, "texture_3d_get", &rs_form_texture_3d_get);
	rs_bind_form<false>(false, "mesh_create_from_surfaces", &rs_form_mesh_create_from_surfaces, 0);
	rs_bind_form<false>(false, "mesh_add_surface", &rs_form_mesh_add_surface);
	rs_bind_form<false>(false, "mesh_get_surface", &rs_form_mesh_get_surface);
	rs_bind_form<true>(false, "mesh_surface_get_arrays", &rs_form_mesh_surface_get_arrays);
	rs_bind_form<true>(false, "mesh_surface_get_blend_shape_arrays", &rs_form_mesh_surface_get_blend_shape_arrays);
	rs_bind_form<false>(false, "mesh_add_surface_from_arrays", &rs_form_mesh_add_surface_from_arrays, Array(), Dictionary(), BitField<ArrayFormat>());
	rs_bind_form<true>(false, "mesh_surface_get_format_offset", &rs_form_mesh_surface_get_format_offset);
	rs_bind_form<true>(false, "mesh_surface_get_format_vertex_stride", &rs_form_mesh_surface_get_format_vertex_stride);
	rs_bind_form<true>(false, "mesh_surface_get_format_normal_tangent_stride", &rs_form_mesh_surface_get_format_normal_tangent_stride);
	rs_bind_form<true>(false, "mesh_surface_get_format_attribute_stride", &rs_form_mesh_surface_get_format_attribute_stride);
	rs_bind_form<true>(false, "mesh_surface_get_format_skin_stride", &rs_form_mesh_surface_get_format_skin_stride);
	rs_bind_form<false>(false, "particles_set_trail_bind_poses", &rs_form_particles_set_trail_bind_poses);
	rs_bind_form<true>(false, "global_shader_parameter_get_list", &rs_form_global_shader_parameter_get_list);
	rs_bind_form<true>(false, "instances_cull_aabb", &rs_form_instances_cull_aabb, RID());
	rs_bind_form<true>(false, "instances_cull_ray", &rs_form_instances_cull_ray, RID());
	rs_bind_form<true>(false, "instances_cull_convex", &rs_form_instances_cull_convex, RID());
	rs_bind_form<true>(false, "instance_geometry_get_shader_parameter_list", &rs_form_instance_geometry_get_shader_parameter_list);
	rs_bind_form<true>(false, "canvas_item_get_instance_shader_parameter_list", &rs_form_canvas_item_get_instance_shader_parameter_list);
	rs_bind_form<true>(false, "get_shader_parameter_list", &rs_form_get_shader_parameter_list);

	// Older signatures, for native extensions built against them.
	rs_bind_form<false>(true, "multimesh_allocate_data", &rs_form_multimesh_allocate_data_older, false, false);
	rs_bind_form<false>(true, "canvas_item_add_multiline", &rs_form_canvas_item_add_multiline_older, -1.0);
	rs_bind_form<false>(true, "canvas_item_add_rect", &rs_form_canvas_item_add_rect_older);
	rs_bind_form<false>(true, "canvas_item_add_circle", &rs_form_canvas_item_add_circle_older);
	rs_bind_form<false>(true, "environment_set_fog", &rs_form_environment_set_fog_older);

	// The server's own operations: freeing, frames, statistics, the adapter, the built-in
	// resources and the render loop switch.
	ClassDB::bind_method("free_rid", &RenderingServer::free_rid);
	ClassDB::bind_method("request_frame_drawn_callback", &RenderingServer::request_frame_drawn_callback);
	ClassDB::bind_method("has_changed", &RenderingServer::has_changed);
	ClassDB::bind_method("get_rendering_info", &RenderingServer::get_rendering_info);
	ClassDB::bind_method("get_video_adapter_name", &RenderingServer::get_video_adapter_name);
	ClassDB::bind_method("get_video_adapter_vendor", &RenderingServer::get_video_adapter_vendor);
	ClassDB::bind_method("get_video_adapter_type", &RenderingServer::get_video_adapter_type);
	ClassDB::bind_method("get_video_adapter_api_version", &RenderingServer::get_video_adapter_api_version);
	ClassDB::bind_method("make_sphere_mesh", &RenderingServer::make_sphere_mesh);
	ClassDB::bind_method("get_test_cube", &RenderingServer::get_test_cube);
	ClassDB::bind_method("get_test_texture", &RenderingServer::get_test_texture);
	ClassDB::bind_method("get_white_texture", &RenderingServer::get_white_texture);
	ClassDB::bind_method("set_boot_image", &RenderingServer::set_boot_image, true);
	ClassDB::bind_method("get_default_clear_color", &RenderingServer::get_default_clear_color);
	ClassDB::bind_method("set_default_clear_color", &RenderingServer::set_default_clear_color);
	ClassDB::bind_method("has_os_feature", &RenderingServer::has_os_feature);
	ClassDB::bind_method("set_debug_generate_wireframes", &RenderingServer::set_debug_generate_wireframes);
	rs_bind_form<true>(false, "is_render_loop_enabled", &rs_form_is_render_loop_enabled);
	rs_bind_form<false>(false, "set_render_loop_enabled", &rs_form_set_render_loop_enabled);
	ClassDB::bind_method("get_frame_setup_time_cpu", &RenderingServer::get_frame_setup_time_cpu);
	ClassDB::add_property(class_name, PropertyInfo(Variant::BOOL, "render_loop_enabled"), "set_render_loop_enabled", "is_render_loop_enabled");

	// The front end emits these around every drawn frame.
	ClassDB::add_signal(class_name, MethodInfo("frame_pre_draw"));
	ClassDB::add_signal(class_name, MethodInfo("frame_post_draw"));

	rs_bind_form<false>(false, "force_sync", &rs_form_force_sync);
	rs_bind_form<false>(false, "force_draw", &rs_form_force_draw, true, 0.0);
	ClassDB::bind_method("is_on_render_thread", &RenderingServer::is_on_render_thread);
	ClassDB::bind_method("call_on_render_thread", &RenderingServer::call_on_render_thread);
	ClassDB::bind_method("has_feature", &RenderingServer::has_feature);
	ClassDB::bind_method("instance_create2", &RenderingServer::instance_create2);
	ClassDB::bind_method("gi_set_use_half_resolution", &RenderingServer::gi_set_use_half_resolution);
	ClassDB::bind_method("bake_render_uv2", &RenderingServer::bake_render_uv2);
	rs_bind_form<false>(false, "debug_canvas_item_get_rect", &rs_form_debug_canvas_item_get_rect);
}

#undef VEXON_RS_NEW_ARGS
