// The stand-in renderers: they answer every row with an empty value, hand out and free only
// their own RIDs, and record calls only while asked, with enums as numbers and arguments
// without a Variant form as nil.

#include "servers/rendering/dummy/renderer_stand_ins.h"

#include "servers/rendering/rendering_server_startup.h"
#include "tests/servers/rendering/rendering_server_test_helpers.h"
#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

TEST(RendererStandIns, OwnTheirRidsAndAnswerEmpty) {
	RendererStandInLog log;
	RendererCanvasStandIn canvas(&log);
	RendererViewportStandIn viewport(&log);
	const RID item = canvas.canvas_item_allocate();
	canvas.canvas_item_initialize(item);
	const RID port = viewport.viewport_allocate();
	viewport.viewport_initialize(port);
	EXPECT_EQ(viewport.viewport_get_texture(port), RID());
	EXPECT_FALSE(canvas.free(port)); // Not the canvas's: the viewport's.
	EXPECT_FALSE(canvas.free(RID()));
	EXPECT_TRUE(canvas.free(item));
	EXPECT_FALSE(canvas.free(item));
	EXPECT_TRUE(viewport.free(port));
	EXPECT_EQ(canvas.get_live_rid_count() + viewport.get_live_rid_count(), 0u);
	EXPECT_TRUE(log.take().is_empty()); // Not recording.
}

TEST(RendererStandIns, RecordArgumentsAsVariants) {
	RendererStandInLog log;
	log.set_recording(true);
	RendererViewportStandIn viewport(&log);
	RenderingMethodStandIn scene(&log);
	viewport.set_window_vsync_mode(DisplayServer::VSYNC_MAILBOX, 3);
	scene.camera_set_transform(RID(), Transform3D());
	LocalVector<RendererStandInLog::Entry> entries = log.take();
	ASSERT_EQ(entries.size(), 2u);
	EXPECT_EQ(entries[0].name, "viewport:set_window_vsync_mode");
	EXPECT_EQ(entries[0].arguments[0].get_type(), Variant::INT);
	EXPECT_EQ(int64_t(entries[0].arguments[0]), int64_t(DisplayServer::VSYNC_MAILBOX));
	EXPECT_EQ(entries[1].name, "camera_set_transform");
	EXPECT_EQ(entries[1].arguments[1].get_type(), Variant::TRANSFORM3D);
}

// Start-up's entry gives a running server in the chosen model and takes it down again.
TEST(RenderingServerStartup, StartsAndFinishesTheServer) {
	for (bool separate : { false, true }) {
		WithProjectSettings settings;
		RendererCompositor::set_create_func(&rendering_server_test::TestCompositor::create, false);
		RenderingServer *server = RenderingServerStartup::start(separate, false, true);
		ASSERT_NE(server, nullptr);
		EXPECT_EQ(RenderingServer::get_singleton(), server);
		EXPECT_FALSE(server->is_render_loop_enabled());
		EXPECT_TRUE(RendererRegistry::utilities->capturing_timestamps.load());
		EXPECT_EQ(server->is_on_render_thread(), !separate);
		RenderingServerStartup::finish(server);
		EXPECT_EQ(RenderingServer::get_singleton(), nullptr);
		EXPECT_EQ(RendererRegistry::compositor, nullptr);
	}
	RendererStandInLog::get_shared().clear();
}
