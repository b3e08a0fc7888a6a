// The dummy renderer: frame accounting, the swap it still asks for, the canvas singleton it
// takes, and the geometry instances of its scene side.

#include "servers/rendering/dummy/rasterizer_dummy.h"

#include "servers/rendering/renderer_compositor.h"
#include "tests/servers/display_server_test_helpers.h"
#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
// Counts the swaps the renderer asks for in place of swapping anything.
class SwapCountingServer : public display_server_test::BareDisplayServer {
public:
	int swaps = 0;
	void swap_buffers() override { swaps++; }
};

// Tells mesh RIDs (id 1) from light RIDs (id 5).
class KindUtilities : public RendererDummy::Utilities {
public:
	// The base class gets four null storages, so only the overridden get_base_type may be relied
	// on in this test.
	KindUtilities() :
		RendererDummy::Utilities(nullptr, nullptr, nullptr, nullptr) {}
	InstanceType get_base_type(RID p_rid) const override { return p_rid.get_id() == 1 ? RS::INSTANCE_MESH : RS::INSTANCE_LIGHT; }
};
} // namespace

TEST(RasterizerDummy, CountsFramesAndTime) {
	// Must come before create(), which builds whichever renderer was made current.
	RasterizerDummy::make_current();
	RendererCompositor *compositor = RendererCompositor::create();
	ASSERT_NE(compositor, nullptr);
	compositor->initialize();
	EXPECT_EQ(compositor->get_frame_number(), 1u);
	// The steps are exact in binary and add up to exactly 1.0.
	for (double step : { 0.5, 0.25, 0.25 }) {
		compositor->begin_frame(step);
		compositor->end_frame(false);
	}
	// Counting starts at 1, so three frames lead to 4. The delta is that of the last frame, not an
	// average.
	EXPECT_EQ(compositor->get_frame_number(), 4u);
	EXPECT_DOUBLE_EQ(compositor->get_frame_delta_time(), 0.25);
	EXPECT_DOUBLE_EQ(compositor->get_total_time(), 1.0);
	EXPECT_FALSE(compositor->can_create_resources_async());
	EXPECT_FALSE(compositor->is_xr_enabled());
	compositor->finalize();
	// The caller owns what create() returned and deletes it after finalize().
	memdelete(compositor);
}

TEST(RasterizerDummy, SwapsThroughTheDisplayServerOnlyWhenPresenting) {
	RasterizerDummy dummy;
	dummy.end_frame(true); // No display server: nothing to ask.
	// It is never handed to the renderer, which finds it as the current display server.
	SwapCountingServer *server = memnew(SwapCountingServer);
	dummy.end_frame(false);
	EXPECT_EQ(server->swaps, 0);
	dummy.end_frame(true);
	EXPECT_EQ(server->swaps, 1);
	memdelete(server);
}

TEST(RasterizerDummy, HoldsTheCanvasSingletonWhileItLives) {
	RendererCanvasRender *canvas = nullptr;
	{
		RasterizerDummy first;
		canvas = first.get_canvas();
		EXPECT_EQ(RendererCanvasRender::get_singleton(), canvas);
		ErrorCapture errors;
		{
			RasterizerDummy second; // Refused as the singleton (compositor and canvas); the first keeps it.
			ASSERT_EQ(errors.count(), 2u);
			EXPECT_EQ(errors.last().error, "Condition \"singleton != nullptr\" is true.");
			EXPECT_EQ(errors.last().message, "A RendererCanvasRender singleton already exists.");
		}
		// The end of the second renderer must not clear a singleton that it never held.
		EXPECT_EQ(RendererCanvasRender::get_singleton(), canvas);
		// The canvas answers true even for a RID it never gave out, whereas the scene's free
		// returns false for one.
		EXPECT_TRUE(canvas->free(RID::from_uint64(42)));
		EXPECT_EQ(canvas->request_polygon(Vector<int>(), Vector<Point2>(), Vector<Color>()), 0u);
	}
	EXPECT_EQ(RendererCanvasRender::get_singleton(), nullptr);
}

TEST(RasterizerSceneDummy, GeometryInstancesOnlyForGeometryBases) {
	KindUtilities kinds;
	RasterizerSceneDummy scene(&kinds);
	{
		ErrorCapture errors;
		// Id 5 counts as a light, whose bit is not in the geometry mask, so no instance is made.
		EXPECT_EQ(scene.geometry_instance_create(RID::from_uint64(5)), nullptr);
		ASSERT_EQ(errors.count(), 1u);
		EXPECT_EQ(errors.last().error, "Condition \"!((1 << type) & RenderingServer::INSTANCE_GEOMETRY_MASK)\" is true. Returning: nullptr");
	}
	std::vector<RenderGeometryInstance *> instances;
	// One more than 4096, enough to make the allocator open a second page.
	for (int i = 0; i < 4097; i++) {
		instances.push_back(scene.geometry_instance_create(RID::from_uint64(1)));
		ASSERT_NE(instances.back(), nullptr);
	}
	EXPECT_EQ(scene.get_geometry_pages_allocated(), 2u);
	EXPECT_EQ(instances[0]->get_transform(), Transform3D());
	EXPECT_EQ(instances[0]->get_aabb(), AABB());
	// Every instance is handed back to the scene that made it, while that scene is still alive.
	for (RenderGeometryInstance *instance : instances) {
		scene.geometry_instance_free(instance);
	}
	ErrorCapture errors;
	scene.geometry_instance_free(nullptr);
	ASSERT_EQ(errors.count(), 1u);
	EXPECT_EQ(errors.last().error, "Parameter \"ginstance\" is null.");
	EXPECT_FALSE(scene.free(RID::from_uint64(77)));
	EXPECT_TRUE(scene.bake_render_uv2(RID(), TypedArray<RID>(), Size2i(4, 4)).is_empty());
}
