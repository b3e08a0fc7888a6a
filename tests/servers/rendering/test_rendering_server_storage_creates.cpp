// The creates of the storage table that are not a single allocate and initialize: the
// multi-step creates (their steps, their order, where they run, the flush before them on
// the server thread, the pipeline request of a new mesh) and an early create from another
// thread, against the dummy storages behind a RenderingServerDefault.

#include "servers/rendering/dummy/rasterizer_dummy.h"
#include "servers/rendering/rendering_method.h"
#include "servers/rendering/rendering_server_default.h"

#include "tests/core/config/project_settings_test_helpers.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <type_traits>
#include <vector>

// The server takes the length of a trail as a 32-bit float and its storage as a double.
static_assert(std::is_same_v<decltype(&RenderingServer::particles_set_trails), void (RenderingServer::*)(RID, bool, float)>);
static_assert(std::is_same_v<decltype(&RendererParticlesStorage::particles_set_trails), void (RendererParticlesStorage::*)(RID, bool, double)>);

namespace {

// Logs the steps of the multi-step creates, then keeps them as the dummy does.
class RsscMaterials : public RendererDummy::MaterialStorage {
public:
	std::vector<std::string> log;

	void shader_initialize(RID p_shader) override {
		log.push_back("shader_initialize");
		MaterialStorage::shader_initialize(p_shader);
	}
	void shader_set_code(RID p_shader, const String &p_code) override {
		log.push_back("code:" + std::string(p_code.utf8().get_data()));
		MaterialStorage::shader_set_code(p_shader, p_code);
	}
	void shader_set_path_hint(RID, const String &p_path) override {
		log.push_back("path:" + std::string(p_path.utf8().get_data()));
	}
	void material_initialize(RID p_material) override {
		log.push_back("material_initialize");
		MaterialStorage::material_initialize(p_material);
	}
	void material_set_next_pass(RID p_material, RID p_next) override {
		log.push_back("next_pass");
		MaterialStorage::material_set_next_pass(p_material, p_next);
	}
	void material_set_render_priority(RID, int p_priority) override {
		log.push_back("priority:" + std::to_string(p_priority));
	}
	void material_set_shader(RID p_material, RID p_shader) override {
		log.push_back("shader");
		MaterialStorage::material_set_shader(p_material, p_shader);
	}
};

// A scene method that answers every row neutrally and records pipeline requests.
class RsscScene : public RenderingMethod {
public:
#define VEXON_RS_TARGET_SELF scene
#include "servers/rendering/dummy/storage/neutral_rows.h"

	std::vector<bool> pipeline_requests;
	void mesh_prepare_pipelines(RID, bool p_background_compilation) override { pipeline_requests.push_back(p_background_compilation); }
};

class RsscCompositor : public RasterizerDummy {
public:
	bool async = false;
	bool can_create_resources_async() const override { return async; }
};

class RenderingServerStorageCreates : public ::testing::Test {
protected:
	WithProjectSettings settings;
	RenderingServerDefault server;
	RsscCompositor compositor;
	RsscMaterials materials;
	RsscScene scene;

	void SetUp() override {
		RendererRegistry::compositor = &compositor;
		RendererRegistry::utilities = compositor.get_utilities();
		RendererRegistry::material_storage = &materials;
		RendererRegistry::mesh_storage = compositor.get_mesh_storage();
		RendererRegistry::texture_storage = compositor.get_texture_storage();
		RendererRegistry::scene = &scene;
	}
	void TearDown() override {
		server.sync();
		RendererRegistry::compositor = nullptr;
		RendererRegistry::utilities = nullptr;
		RendererRegistry::material_storage = nullptr;
		RendererRegistry::mesh_storage = nullptr;
		RendererRegistry::texture_storage = nullptr;
		RendererRegistry::scene = nullptr;
	}

	// The interface, where the defaults are.
	RenderingServer &rs() { return server; }

	// Runs p_call on a thread of its own, which is never the server thread.
	template <typename F>
	void on_other_thread(F p_call) {
		std::thread worker(p_call);
		worker.join();
	}
};

} // namespace

TEST_F(RenderingServerStorageCreates, MultiStepCreatesRunTheirStepsInOrderWherever) {
	const std::vector<std::string> shader_steps = { "shader_initialize", "code:shader_type spatial;", "path:" };
	const std::vector<std::string> material_steps = { "material_initialize", "next_pass", "priority:7", "shader" };
	// (queued until the server thread syncs, at once on the other thread, on the server thread)
	for (int mode = 0; mode < 3; mode++) {
		SCOPED_TRACE(mode);
		materials.log.clear();
		compositor.async = mode == 1;
		RID shader, material;
		const auto create = [&]() {
			shader = server.shader_create_from_code("shader_type spatial;", String());
			material = server.material_create_from_shader(RID(), 7, shader);
		};
		if (mode == 2) {
			create();
		} else {
			on_other_thread(create);
		}
		ASSERT_TRUE(shader.is_valid());
		ASSERT_TRUE(material.is_valid());
		if (mode == 0) {
			EXPECT_TRUE(materials.log.empty());
			server.sync();
		}
		std::vector<std::string> expected = shader_steps;
		expected.insert(expected.end(), material_steps.begin(), material_steps.end());
		EXPECT_EQ(materials.log, expected);
		materials.material_free(material);
		materials.shader_free(shader);
	}
}

TEST_F(RenderingServerStorageCreates, MultiStepCreatesOnTheServerThreadRunWhatWasQueuedFirst) {
	const RID early = server.shader_create();
	materials.log.clear();
	on_other_thread([&]() { server.shader_set_path_hint(early, "queued"); });
	EXPECT_TRUE(materials.log.empty());
	const RID shader = server.shader_create_from_code("", "hint");
	EXPECT_EQ(materials.log, (std::vector<std::string>{ "path:queued", "shader_initialize", "code:", "path:hint" }));
	// A single-step create does not flush.
	on_other_thread([&]() { server.shader_set_path_hint(early, "again"); });
	const RID plain = server.shader_create();
	EXPECT_EQ(materials.log.back(), "shader_initialize");
	server.sync();
	EXPECT_EQ(materials.log.back(), "path:again");
	for (const RID rid : { early, shader, plain }) {
		materials.shader_free(rid);
	}
}

TEST_F(RenderingServerStorageCreates, MeshFromSurfacesAsksForItsPipelines) {
	Array arrays;
	arrays.resize(RS::ARRAY_MAX);
	PackedVector3Array points;
	points.push_back(Vector3(1, 2, 3));
	arrays[RS::ARRAY_VERTEX] = points;
	RS::SurfaceData surface;
	ASSERT_EQ(RS::mesh_create_surface_data_from_arrays(&surface, RS::PRIMITIVE_POINTS, arrays, Array(), Dictionary()), OK);
	Vector<RS::SurfaceData> surfaces;
	surfaces.push_back(surface);
	surfaces.push_back(surface);

	std::vector<RID> made;
	made.push_back(server.mesh_create_from_surfaces(surfaces, 2));
	on_other_thread([&]() { made.push_back(rs().mesh_create_from_surfaces(surfaces)); });
	EXPECT_EQ(scene.pipeline_requests, std::vector<bool>{ true });
	compositor.async = true;
	on_other_thread([&]() { made.push_back(rs().mesh_create_from_surfaces(Vector<RS::SurfaceData>())); });
	// Queued requests say the server thread runs them; a loading thread's own says not.
	server.sync();
	EXPECT_EQ(scene.pipeline_requests, (std::vector<bool>{ true, false, true }));

	const int expected_surfaces[] = { 2, 2, 0 };
	for (int i = 0; i < 3; i++) {
		EXPECT_EQ(server.mesh_get_surface_count(made[i]), expected_surfaces[i]);
		EXPECT_TRUE(RendererRegistry::utilities->free(made[i]));
	}
}

TEST_F(RenderingServerStorageCreates, EarlyCreateFromAnotherThreadIsReadyForTheServerThread) {
	Ref<Image> image = Image::create_empty(3, 2, false, Image::FORMAT_RGBA8);
	RID queued, at_once;
	on_other_thread([&]() { queued = server.texture_2d_create(image); });
	// The initialise waits in the queue; the server thread's query runs it first.
	EXPECT_EQ(server.texture_2d_get(queued)->get_width(), 3);
	compositor.async = true;
	on_other_thread([&]() {
		at_once = server.texture_2d_create(image);
		EXPECT_EQ(RendererRegistry::texture_storage->texture_2d_get(at_once)->get_height(), 2);
	});
	RendererRegistry::utilities->free(queued);
	RendererRegistry::utilities->free(at_once);
}
