// The dummy renderer's storages: what they keep (images, surfaces, buffers, uniforms, global
// parameter names, light maps), how the utilities tell kinds apart and free any RID, the
// reports on bad RIDs, the refusal of malformed surfaces, and the neutral answers of
// everything else.

#include "servers/rendering/dummy/rasterizer_dummy.h"

#include "core/variant/dictionary.h"
#include "tests/core/config/project_settings_test_helpers.h"
#include "tests/servers/rendering/test_surface_helpers.h"
#include "tests/test_host/error_capture.h"
#include "tests/test_host/print_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using surface_test::RSF;

// Three vertices of 12 bytes make 36 bytes of vertex data, and three 2-byte indices make 6; there
// is no attribute data. The malformed cases below start from these sizes. The check is an EXPECT
// because a gtest ASSERT cannot be used in a function that returns a value.
RS::SurfaceData dst_triangle() {
	Array arrays = surface_test::empty_arrays();
	arrays[RSF::ARRAY_VERTEX] = surface_test::vec3s({ Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0) });
	arrays[RSF::ARRAY_INDEX] = surface_test::list_of<int32_t>({ 0, 1, 2 });
	RS::SurfaceData surface;
	EXPECT_EQ(RSF::mesh_create_surface_data_from_arrays(&surface, RSF::PRIMITIVE_TRIANGLES, arrays, Array(), Dictionary()), OK);
	return surface;
}

// Records what a mesh's users hear.
struct DstTrackerLog {
	// Holds the notification codes in the order they arrived, so both their number and their kind
	// can be checked.
	std::vector<int> changes;
	std::vector<RID> deleted;
};

// Finds the log through the tracker's userdata, which must be set before the tracker is registered
// with anything that may notify it.
void dst_changed(Dependency::DependencyChangedNotification p_notification, DependencyTracker *p_tracker) {
	static_cast<DstTrackerLog *>(p_tracker->userdata)->changes.push_back(p_notification);
}

void dst_deleted(const RID &p_rid, DependencyTracker *p_tracker) {
	static_cast<DstTrackerLog *>(p_tracker->userdata)->deleted.push_back(p_rid);
}

class DummyStorages : public ::testing::Test {
protected:
	// Must stay the first member: the pointers below are initialised from it in declaration order
	// and are of use only while it lives.
	RasterizerDummy renderer;
	RendererDummy::Utilities *utilities = renderer.get_utilities();
	RendererDummy::LightStorage *lights = renderer.get_light_storage();
	RendererDummy::MaterialStorage *materials = renderer.get_material_storage();
	RendererDummy::MeshStorage *meshes = renderer.get_mesh_storage();
	RendererDummy::TextureStorage *textures = renderer.get_texture_storage();

	// Allocation hands out the RID and initialisation puts a mesh behind it; both are needed
	// before the mesh can be used.
	RID make_mesh() {
		const RID mesh = meshes->mesh_allocate();
		meshes->mesh_initialize(mesh);
		return mesh;
	}
	// The image may be a null reference, which is enough where a test needs only a texture's RID.
	RID make_texture(const Ref<Image> &p_image) {
		const RID texture = textures->texture_allocate();
		textures->texture_2d_initialize(texture, p_image);
		return texture;
	}
};

} // namespace

TEST_F(DummyStorages, UtilitiesTellKindsAndFreeWhatTheStoragesOwn) {
	const RID mesh = make_mesh();
	const RID multimesh = meshes->multimesh_allocate();
	meshes->multimesh_initialize(multimesh);
	const RID lightmap = lights->lightmap_allocate();
	lights->lightmap_initialize(lightmap);
	const RID lightmap_instance = lights->lightmap_instance_create(lightmap);
	const RID texture = make_texture(Image::create_empty(2, 2, false, Image::FORMAT_RGBA8));
	const RID shader = materials->shader_allocate();
	materials->shader_initialize(shader);
	const RID material = materials->material_allocate();
	materials->material_initialize(material);
	EXPECT_EQ(lights->lightmap_instance_get_lightmap(lightmap_instance), lightmap);

	// The light map comes before its instance, so the instance is looked up and freed after the
	// map it refers to has gone. Only the mesh, multimesh and light map have an instance type; the
	// other kinds answer NONE even while they are alive.
	const struct {
		RID rid;
		RendererUtilities::InstanceType kind;
	} owned[] = {
		{ mesh, RS::INSTANCE_MESH },
		{ multimesh, RS::INSTANCE_MULTIMESH },
		{ lightmap, RS::INSTANCE_LIGHTMAP },
		{ lightmap_instance, RS::INSTANCE_NONE },
		{ texture, RS::INSTANCE_NONE },
		{ shader, RS::INSTANCE_NONE },
		{ material, RS::INSTANCE_NONE },
	};
	// Watches the whole loop and the two frees after it: asking about a RID that nobody owns has
	// to stay silent.
	ErrorCapture errors;
	for (const auto &row : owned) {
		EXPECT_EQ(utilities->get_base_type(row.rid), row.kind);
		EXPECT_TRUE(utilities->free(row.rid));
		// Freed: another free and another look find nothing, and say nothing.
		EXPECT_FALSE(utilities->free(row.rid));
		EXPECT_EQ(utilities->get_base_type(row.rid), RS::INSTANCE_NONE);
	}
	EXPECT_FALSE(utilities->free(RID()));
	// A RID that no storage handed out is refused just as the null one is.
	EXPECT_FALSE(utilities->free(RID::from_uint64(0x1234567800000003)));
	EXPECT_EQ(errors.count(), 0u);
}

TEST_F(DummyStorages, PlatformAnswers) {
	// These four compression formats are claimed although nothing is drawn; astc is not.
	for (const char *feature : { "rgtc", "bptc", "s3tc", "etc2" }) {
		EXPECT_TRUE(utilities->has_os_feature(feature)) << feature;
	}
	EXPECT_FALSE(utilities->has_os_feature("astc"));
	EXPECT_EQ(utilities->get_maximum_shader_varyings(), 31u);
	EXPECT_EQ(utilities->get_maximum_uniform_buffer_size(), 65536u);
	EXPECT_EQ(utilities->get_maximum_viewport_size(), Size2i());
	EXPECT_EQ(lights->light_get_type(RID()), RS::LIGHT_OMNI);
	// Every one of the 32 mask bits is set.
	EXPECT_EQ(lights->light_get_shadow_caster_mask(RID()), 0xFFFFFFFFu);
	EXPECT_EQ(lights->light_get_color(RID()), Color(0, 0, 0, 1));
	EXPECT_TRUE(lights->reflection_probe_instance_postprocess_step(RID()));
}

TEST_F(DummyStorages, TexturesKeepACopyOfTheirImage) {
	Ref<Image> image = Image::create_empty(2, 2, false, Image::FORMAT_RGBA8);
	image->set_pixel(1, 1, Color(1, 0, 0, 1));
	const RID texture = make_texture(image);
	// Changes the caller's image after the texture was made. The texture must still show red,
	// which proves that the copy was taken at initialisation.
	image->set_pixel(1, 1, Color(0, 0, 1, 1));

	const Ref<Image> kept = textures->texture_2d_get(texture);
	ASSERT_TRUE(kept.is_valid());
	EXPECT_NE(kept.ptr(), image.ptr());
	EXPECT_EQ(kept->get_pixel(1, 1), Color(1, 0, 0, 1));
	EXPECT_EQ(textures->texture_2d_get(texture).ptr(), kept.ptr()); // No further copy.
	// The format is not derived from the kept image: it is RGBA8, yet the answer is MAX.
	EXPECT_EQ(textures->texture_get_format(texture), Image::FORMAT_MAX);

	// The replacement is freed; the texture keeps its own image.
	const RID other = make_texture(Image::create_empty(4, 4, false, Image::FORMAT_RGB8));
	// Takes over the RID of the replacement and frees it, so the test must not free other again.
	// The width stays 2, not 4.
	textures->texture_replace(texture, other);
	EXPECT_FALSE(textures->owns_texture(other));
	EXPECT_EQ(textures->texture_2d_get(texture)->get_width(), 2);

	// Kinds that are not kept answer neutrally.
	EXPECT_TRUE(textures->texture_2d_layer_get(texture, 0).is_null());
	EXPECT_TRUE(textures->texture_3d_get(texture).is_empty());
	EXPECT_EQ(textures->texture_size_with_proxy(texture), Size2());
	textures->texture_free(texture);

	ErrorCapture errors;
	EXPECT_TRUE(textures->texture_2d_get(texture).is_null());
	// Initialising does not bring a freed RID back to life; it is reported like the lookup before
	// it and the free after it, making three reports.
	textures->texture_2d_initialize(texture, image);
	textures->texture_free(texture);
	ASSERT_EQ(errors.count(), 3u);
	EXPECT_EQ(errors.reports()[0].error, "Parameter \"t\" is null.");
	EXPECT_EQ(errors.reports()[1].error, "Parameter \"t\" is null.");
	EXPECT_EQ(errors.reports()[2].error, "Parameter \"texture\" is null.");
}

TEST_F(DummyStorages, MeshesKeepTheirSurfacesAndTellTheirUsers) {
	const RID mesh = make_mesh();
	DstTrackerLog log;
	DependencyTracker tracker;
	tracker.userdata = &log;
	tracker.changed_callback = dst_changed;
	tracker.deleted_callback = dst_deleted;
	utilities->base_update_dependency(mesh, &tracker);
	const RID texture = make_texture(Ref<Image>());
	// The texture leaves the tracker's links alone, so the size below is still 1.
	utilities->base_update_dependency(texture, &tracker); // Not a mesh: ignored.
	EXPECT_EQ(tracker.dependencies.size(), 1u);
	EXPECT_TRUE(meshes->mesh_get_dependency(mesh)->has_tracker(&tracker));
	utilities->free(texture);

	RS::SurfaceData surface = dst_triangle();
	// A made-up material RID. It marks the first surface, while the second keeps a null material,
	// so the two can be told apart after a removal.
	surface.material = RID::from_uint64(99);
	meshes->mesh_add_surface(mesh, surface);
	meshes->mesh_add_surface(mesh, dst_triangle());
	EXPECT_EQ(meshes->mesh_get_surface_count(mesh), 2);
	const RS::SurfaceData back = meshes->mesh_get_surface(mesh, 0);
	EXPECT_EQ(back.vertex_data, surface.vertex_data);
	EXPECT_EQ(back.index_data, surface.index_data);
	EXPECT_EQ(back.vertex_count, 3u);
	EXPECT_EQ(back.material, surface.material);
	// One notification for each surface added.
	EXPECT_EQ(log.changes, (std::vector<int>{ Dependency::DEPENDENCY_CHANGED_MESH, Dependency::DEPENDENCY_CHANGED_MESH }));

	{
		// The users hear of a removal before the index is checked.
		ErrorCapture errors;
		meshes->mesh_surface_remove(mesh, 5);
		EXPECT_EQ(log.changes.size(), 3u);
		EXPECT_EQ(meshes->mesh_get_surface_count(mesh), 2);
		// A bad index gives back a surface whose primitive is MAX, which a caller can use to
		// recognise the failure.
		EXPECT_EQ(meshes->mesh_get_surface(mesh, 2).primitive, RS::PRIMITIVE_MAX);
		// One report is for removing index 5 and one for reading index 2; with two surfaces only 0
		// and 1 are valid.
		ASSERT_EQ(errors.count(), 2u);
		EXPECT_EQ(errors.last().error, "Index p_surface = 2 is out of bounds (m->surfaces.size() = 2).");
	}
	meshes->mesh_surface_remove(mesh, 0);
	// The second surface has moved down to index 0, as its null material shows. Indices held from
	// before a removal may therefore point to another surface.
	EXPECT_EQ(meshes->mesh_get_surface(mesh, 0).material, RID());
	meshes->mesh_clear(mesh);
	EXPECT_EQ(meshes->mesh_get_surface_count(mesh), 0);
	// Two additions, the failed removal and the successful one make four.
	EXPECT_EQ(log.changes.size(), 4u); // Clearing tells nobody.

	// Freeing the mesh calls the deleted callback with its RID and unlinks the tracker, which is
	// left with no dependencies.
	utilities->free(mesh);
	EXPECT_EQ(log.deleted, std::vector<RID>{ mesh });
	EXPECT_TRUE(tracker.dependencies.is_empty());

	ErrorCapture errors;
	meshes->mesh_add_surface(mesh, surface);
	EXPECT_EQ(meshes->mesh_get_surface_count(mesh), 0);
	meshes->mesh_free(mesh);
	// Adding, counting and freeing each report the stale RID once.
	ASSERT_EQ(errors.count(), 3u);
	EXPECT_EQ(errors.reports()[0].error, "Parameter \"m\" is null.");
	EXPECT_EQ(errors.reports()[2].error, "Parameter \"mesh\" is null.");
}

TEST_F(DummyStorages, MalformedSurfacesAreRefused) {
	const RID mesh = make_mesh();
	// A surface of 70000 vertices needs 4-byte indices.
	RS::SurfaceData big;
	big.primitive = RS::PRIMITIVE_POINTS;
	big.format = RS::ARRAY_FORMAT_VERTEX | RS::ARRAY_FORMAT_INDEX | RS::ARRAY_FLAG_FORMAT_CURRENT_VERSION;
	big.vertex_count = 70000;
	// 70000 vertices of 12 bytes each, as the position-only format asks.
	big.vertex_data.resize_zeroed(70000 * 12);
	big.index_count = 2;
	// Two indices of 4 bytes: a 16-bit index reaches no further than vertex 65535.
	big.index_data.resize_zeroed(8);

	// Each row spoils a fresh triangle. The big-surface row also enlarges the vertex data to
	// match, so that the check on the 6 index bytes is reached; 3 indices would need 12. The empty
	// surface is given a valid primitive, so its report is about having no data.
	const struct {
		const char *what;
		void (*spoil)(RS::SurfaceData &);
		const char *message;
	} cases[] = {
		{ "short vertex stream", [](RS::SurfaceData &s) { s.vertex_data.resize(s.vertex_data.size() - 1); },
				"Surface vertex data is 35 bytes; its format and 3 vertices call for 36." },
		{ "attribute bytes without attributes", [](RS::SurfaceData &s) { s.attribute_data.resize_zeroed(4); },
				"Surface attribute data is 4 bytes; its format and 3 vertices call for 0." },
		{ "16-bit indices of a big surface", [](RS::SurfaceData &s) { s.vertex_count = 70000; s.vertex_data.resize_zeroed(70000 * 12); },
				"Surface index data is 6 bytes; 3 indices of a surface with 70000 vertices take 4 bytes each." },
		{ "indices without the index flag", [](RS::SurfaceData &s) { s.format &= ~uint64_t(RS::ARRAY_FORMAT_INDEX); },
				"Surface has indices but its format has no index array." },
		{ "no primitive", [](RS::SurfaceData &s) { s.primitive = RS::PRIMITIVE_MAX; },
				"Surface primitive 5 is not one of the 5 primitive types." },
		{ "nothing at all", [](RS::SurfaceData &s) { s = RS::SurfaceData(); s.primitive = RS::PRIMITIVE_POINTS; },
				"Surface has neither vertices nor indices." },
		{ "a level of detail cut mid-index", [](RS::SurfaceData &s) { s.lods.push_back({ 0.5f, Vector<uint8_t>() }); s.lods.write[0].index_data.resize_zeroed(3); },
				"Surface level of detail 0 has 3 index bytes, not a whole number of 2-byte indices." },
	};
	for (const auto &row : cases) {
		RS::SurfaceData surface = dst_triangle();
		row.spoil(surface);
		// A new capture for each row, so the count of one means that a refused surface gives a
		// single report.
		ErrorCapture errors;
		meshes->mesh_add_surface(mesh, surface);
		ASSERT_EQ(errors.count(), 1u) << row.what;
		EXPECT_EQ(errors.last().message, row.message) << row.what;
		// The mesh is shared by all rows, so a surface wrongly kept would also upset the rows
		// after it.
		EXPECT_EQ(meshes->mesh_get_surface_count(mesh), 0) << row.what;
	}
	// The same surfaces, well formed, are kept.
	meshes->mesh_add_surface(mesh, big);
	meshes->mesh_add_surface(mesh, dst_triangle());
	EXPECT_EQ(meshes->mesh_get_surface_count(mesh), 2);
	utilities->free(mesh);
}

TEST_F(DummyStorages, MultimeshesKeepTheirBufferAndAnswerTheRestNeutrally) {
	const RID multimesh = meshes->multimesh_allocate();
	meshes->multimesh_initialize(multimesh);
	EXPECT_TRUE(meshes->multimesh_get_buffer(multimesh).is_empty());
	const Vector<float> buffer = surface_test::list_of<float>({ 1, 2, 3, 4, 5, 6, 7, 8 });
	// The buffer is set before any multimesh_allocate_data call, so it is kept without being
	// measured against an instance count.
	meshes->multimesh_set_buffer(multimesh, buffer);
	EXPECT_EQ(meshes->multimesh_get_buffer(multimesh), buffer);

	meshes->multimesh_allocate_data(multimesh, 4, RS::MULTIMESH_TRANSFORM_2D, true, false, false);
	// Four instances were asked for, but the count is not kept and stays 0.
	EXPECT_EQ(meshes->multimesh_get_instance_count(multimesh), 0);
	EXPECT_EQ(meshes->multimesh_instance_get_transform(multimesh, 0), Transform3D());
	EXPECT_EQ(meshes->multimesh_instance_get_transform_2d(multimesh, 0), Transform2D());
	EXPECT_EQ(meshes->multimesh_instance_get_color(multimesh, 0), Color(0, 0, 0, 1));
	EXPECT_EQ(meshes->multimesh_instance_get_custom_data(multimesh, 0), Color(0, 0, 0, 1));
	EXPECT_EQ(meshes->multimesh_get_aabb(multimesh), AABB());
	utilities->free(multimesh);

	ErrorCapture errors;
	meshes->multimesh_set_buffer(multimesh, buffer);
	EXPECT_TRUE(meshes->multimesh_get_buffer(multimesh).is_empty());
	meshes->multimesh_free(multimesh);
	// Setting, getting and freeing each report the freed RID; the getter still returns an empty
	// buffer.
	ASSERT_EQ(errors.count(), 3u);
	for (const CapturedReport &report : errors.reports()) {
		EXPECT_EQ(report.error, "Parameter \"multimesh\" is null.");
	}
}

TEST_F(DummyStorages, KindsThatAreNotKeptAnswerNeutrally) {
	// For these kinds allocation itself returns the null RID, so callers go on to pass null RIDs
	// to the getters, which must answer with defaults.
	EXPECT_EQ(meshes->skeleton_allocate(), RID());
	EXPECT_EQ(meshes->skeleton_bone_get_transform(RID(), 0), Transform3D());
	EXPECT_EQ(meshes->skeleton_bone_get_transform_2d(RID(), 0), Transform2D());
	EXPECT_EQ(meshes->mesh_get_blend_shape_count(RID()), 0);
	EXPECT_EQ(textures->decal_allocate(), RID());
	EXPECT_EQ(renderer.get_particles_storage()->particles_allocate(), RID());
	EXPECT_EQ(renderer.get_particles_storage()->particles_collision_allocate(), RID());
	EXPECT_FALSE(renderer.get_particles_storage()->particles_get_emitting(RID()));
	EXPECT_EQ(renderer.get_gi()->voxel_gi_allocate(), RID());
	EXPECT_EQ(renderer.get_gi()->voxel_gi_get_to_cell_xform(RID()), Transform3D());
	EXPECT_EQ(utilities->visibility_notifier_allocate(), RID());
	EXPECT_EQ(lights->shadow_atlas_create(), RID());
	// The native handle is not wrapped: the result is a null RID.
	EXPECT_EQ(textures->texture_create_from_native_handle(RS::TEXTURE_TYPE_2D, Image::FORMAT_RGBA8, 1, 1, 1, 1, 1, RS::TEXTURE_LAYERED_2D_ARRAY), RID());
	EXPECT_TRUE(materials->shader_get_code(RID()).is_empty());
	EXPECT_EQ(materials->material_get_param(RID(), "albedo"), Variant());
}

TEST_F(DummyStorages, LightMapsLiveUntilFreed) {
	const RID lightmap = lights->lightmap_allocate();
	lights->lightmap_initialize(lightmap);
	const RID instance = lights->lightmap_instance_create(lightmap);
	// The map can be freed while an instance still refers to it, and the instance remains to be
	// freed on its own.
	EXPECT_TRUE(lights->free(lightmap));
	EXPECT_TRUE(lights->free(instance));
	EXPECT_FALSE(lights->free(instance));
	ErrorCapture errors;
	// The general free only returns false for a RID it does not own, while this direct call on the
	// freed map makes a report.
	lights->lightmap_free(lightmap);
	ASSERT_EQ(errors.count(), 1u);
	EXPECT_EQ(errors.last().message, "Attempted to free an uninitialized or invalid RID");
}
