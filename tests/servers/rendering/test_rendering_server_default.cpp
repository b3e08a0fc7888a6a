// The rendering server's front end in both thread models: the same script of calls reaches
// the renderers in the same order with the same arguments, calls from worker threads wait
// for the server thread, the frame runs its steps in order with the change counter, the
// frame-drawn callbacks, the frame signals and the frame profile, any RID is freed
// silently, and finish tears the renderers down on the thread that owned them.

#include "servers/rendering/rendering_server_default.h"

#include "core/object/worker_thread_pool.h"
#include "servers/rendering/dummy/renderer_stand_ins.h"
#include "servers/rendering/renderer_compositor.h"
#include "tests/servers/rendering/rendering_server_test_helpers.h"
#include "tests/test_host/error_capture.h"
#include "tests/test_host/print_capture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace rendering_server_test;

namespace {

// The same calls in both models: creates, counted commands with defaults, queries and
// counted queries, a synchronous command, frees (live, twice, null) and a frame.
std::string run_rendering_script(bool p_create_thread) {
	ServerFixture fixture(p_create_thread);
	RenderingServer *rs = fixture.server;
	const RID viewport = rs->viewport_create();
	rs->viewport_set_size(viewport, 320, 200);
	const RID item = rs->canvas_item_create();
	rs->canvas_item_add_line(item, Point2(1, 2), Point2(3, 4), Color(1, 0, 0));
	const RID scenario = rs->scenario_create();
	const RID camera = rs->camera_create();
	rs->camera_set_transform(camera, Transform3D(Basis(), Vector3(0, 1, 2)));
	const RID instance = rs->instance_create2(camera, scenario);
	EXPECT_EQ(rs->viewport_get_texture(viewport), RID());
	EXPECT_EQ(rs->_debug_canvas_item_get_rect(item), Rect2());
	EXPECT_EQ(rs->bake_render_uv2(instance, TypedArray<RID>(), Size2i(8, 8)).size(), 0);
	rs->gi_set_use_half_resolution(true);
	rs->set_window_vsync_mode(DisplayServer::VSYNC_DISABLED, 0);
	rs->set_boot_image(Ref<Image>(), Color(0, 0, 1), true);
	rs->sdfgi_set_debug_probe_selection(Vector3(1, 0, 0), Vector3(0, 0, 1));
	rs->free_rid(item);
	rs->free_rid(item); // Stale now: silent.
	rs->free_rid(RID());
	for (const RID &rid : { instance, camera, scenario, viewport }) {
		rs->free_rid(rid);
	}
	rs->draw(false, 0.016);
	fixture.settle();
	return take_log();
}

} // namespace

TEST(RenderingServerDefault, BothThreadModelsGiveTheRenderersTheSameCalls) {
	ErrorCapture errors;
	const std::string single = run_rendering_script(false);
	const std::string threaded = run_rendering_script(true);
	EXPECT_EQ(single, threaded);
	// Not merely equal: this is what the script asks of the renderers.
	EXPECT_EQ(single,
			"viewport_initialize(rid1)\n"
			"viewport_set_size(rid1, 320, 200)\n"
			"canvas_item_initialize(rid2)\n"
			"canvas_item_add_line(rid2, (1.0, 2.0), (3.0, 4.0), (1.0, 0.0, 0.0, 1.0), -1.0, false)\n"
			"scenario_initialize(rid3)\n"
			"camera_initialize(rid4)\n"
			"camera_set_transform(rid4, [X: (1.0, 0.0, 0.0), Y: (0.0, 1.0, 0.0), Z: (0.0, 0.0, 1.0), O: (0.0, 1.0, 2.0)])\n"
			"instance_initialize(rid5)\n"
			"instance_set_base(rid5, rid4)\n"
			"instance_set_scenario(rid5, rid3)\n"
			"viewport_get_texture(rid1)\n"
			"_debug_canvas_item_get_rect(rid2)\n"
			"bake_render_uv2(rid5, [], (8, 8))\n"
			"gi_set_use_half_resolution(true)\n"
			"viewport:set_window_vsync_mode(0, 0)\n"
			"compositor:set_boot_image(<null>, (0.0, 0.0, 1.0, 1.0), true, true)\n"
			"sdfgi_set_debug_probe_select((1.0, 0.0, 0.0), (0.0, 0.0, 1.0))\n"
			"free(rid2)\n"
			"free(rid5)\n"
			"free(rid4)\n"
			"free(rid3)\n"
			"free(rid1)\n"
			"scene:update()\n"
			"canvas:update()\n"
			"scene:render_probes()\n"
			"viewport:draw_viewports(false)\n"
			"canvas:update_visibility_notifiers()\n"
			"scene:update_visibility_notifiers()\n");
	EXPECT_EQ(errors.count(), 0u);
}

class RenderingServerModels : public testing::TestWithParam<bool> {};
INSTANTIATE_TEST_SUITE_P(ThreadModel, RenderingServerModels, testing::Values(false, true),
		[](const testing::TestParamInfo<bool> &p_info) { return p_info.param ? std::string("RenderThread") : std::string("MainThread"); });

namespace {
struct WorkerCalls {
	RenderingServer *server = nullptr;
	RID item;
	Rect2 rect{ 1, 1, 1, 1 };
	bool on_render_thread = true;
};
void rsd_worker_calls(void *p_data) {
	WorkerCalls *calls = static_cast<WorkerCalls *>(p_data);
	calls->server->canvas_item_add_line(calls->item, Point2(), Point2(5, 5), Color());
	calls->rect = calls->server->_debug_canvas_item_get_rect(calls->item); // Waits for the server thread.
	calls->on_render_thread = calls->server->is_on_render_thread();
}
} // namespace

// A worker's query waits for the server thread: the render thread answers at once; without
// one the main thread's sync runs it. Either way it comes in order after the worker's
// command.
TEST_P(RenderingServerModels, WorkerThreadCallsRunOnTheServerThreadInOrder) {
	ServerFixture fixture(GetParam());
	WorkerCalls calls;
	calls.server = fixture.server;
	calls.item = fixture.server->canvas_item_create();
	fixture.server->sync();
	RendererStandInLog::get_shared().clear();

	WorkerThreadPool *pool = WorkerThreadPool::get_singleton();
	const WorkerThreadPool::TaskID task = pool->add_native_task(&rsd_worker_calls, &calls);
	while (!pool->is_task_completed(task)) {
		fixture.server->sync(); // Without a render thread, this is what runs the worker's calls.
		std::this_thread::yield();
	}
	pool->wait_for_task_completion(task);
	EXPECT_EQ(calls.rect, Rect2());
	if (!GetParam()) {
		EXPECT_FALSE(calls.on_render_thread);
	} // A yielding pump may run the task on its own thread, which is then the server thread.
	EXPECT_EQ(take_log(), "canvas_item_add_line(rid1, (0.0, 0.0), (5.0, 5.0), (0.0, 0.0, 0.0, 1.0), -1.0, false)\n_debug_canvas_item_get_rect(rid1)\n");
	fixture.server->free_rid(calls.item);
}

TEST_P(RenderingServerModels, CallOnRenderThreadRunsOnTheThreadThatOwnsTheRenderers) {
	ServerFixture fixture(GetParam());
	CallProbe *probe = memnew(CallProbe);
	probe->server = fixture.server;
	fixture.server->call_on_render_thread(probe->callable(&CallProbe::call_nested));
	fixture.settle();
	EXPECT_EQ(probe->calls, (std::vector<std::string>{ "first", "nested ran at once" }));
	const uint64_t ran_on = probe->last_thread.load();
	if (GetParam()) {
		EXPECT_NE(ran_on, Thread::MAIN_ID);
		EXPECT_FALSE(fixture.server->is_on_render_thread());
	} else {
		EXPECT_EQ(ran_on, Thread::MAIN_ID);
		EXPECT_TRUE(fixture.server->is_on_render_thread());
	}
	memdelete(probe);
}

// "frame_pre_draw" handlers' counted calls belong to the frame, so the frame still clears
// the counter; creates never count.
TEST_P(RenderingServerModels, ChangesCountUntilTheNextDrawnFrame) {
	ServerFixture fixture(GetParam());
	RenderingServer *rs = fixture.server;
	CallProbe *probe = memnew(CallProbe);
	probe->server = rs;
	declare_frame_signals(rs);
	rs->connect("frame_pre_draw", probe->callable(&CallProbe::on_pre_draw));
	rs->connect("frame_post_draw", probe->callable(&CallProbe::on_post_draw));

	rs->draw();
	fixture.settle();
	EXPECT_FALSE(rs->has_changed());
	const RID item = rs->canvas_item_create();
	EXPECT_FALSE(rs->has_changed());
	rs->canvas_item_add_line(item, Point2(), Point2(1, 1), Color());
	EXPECT_TRUE(rs->has_changed());
	rs->draw();
	EXPECT_FALSE(rs->has_changed());
	fixture.settle();
	EXPECT_EQ(probe->calls, (std::vector<std::string>{ "pre_draw", "post_draw", "pre_draw", "post_draw" }));
	rs->free_rid(item);
	memdelete(probe);
}

TEST(RenderingServerDefault, DrawOffTheMainThreadIsRefused) {
	ServerFixture fixture(false);
	RenderingServer *rs = fixture.server;
	rs->gi_set_use_half_resolution(true);
	ErrorCapture errors;
	std::thread([rs]() { rs->draw(); }).join();
	ASSERT_EQ(errors.count(), 1u);
	EXPECT_EQ(errors.last().error, "Condition \"!Thread::is_main_thread()\" is true.");
	EXPECT_EQ(errors.last().message, "Manually triggering the draw function from the RenderingServer can only be done on the main thread. Call this function from the main thread or use call_deferred().");
	EXPECT_TRUE(rs->has_changed());
	fixture.server->sync();
	EXPECT_EQ(take_log().find("canvas:update"), std::string::npos);
}

// Callbacks run once, in request order, after the frame; one requested meanwhile joins the
// same pass; a failing one is reported and the rest still run, the signal still comes.
TEST_P(RenderingServerModels, FrameDrawnCallbacksRunOnceOnTheMainThread) {
	ServerFixture fixture(GetParam());
	RenderingServer *rs = fixture.server;
	CallProbe *probe = memnew(CallProbe);
	probe->server = rs;
	declare_frame_signals(rs);
	rs->connect("frame_post_draw", probe->callable(&CallProbe::on_post_draw));
	rs->request_frame_drawn_callback(probe->callable(&CallProbe::first));
	rs->request_frame_drawn_callback(probe->callable(&CallProbe::requester));
	rs->request_frame_drawn_callback(Callable(probe, StringName("no_such_method")));
	rs->request_frame_drawn_callback(probe->callable(&CallProbe::second));

	ErrorCapture errors;
	rs->draw();
	fixture.settle();
	EXPECT_EQ(probe->calls, (std::vector<std::string>{ "first", "requester", "second", "chained", "post_draw" }));
	ASSERT_EQ(errors.count(), 1u);
	EXPECT_EQ(errors.last().error.find("Error calling frame drawn function: "), 0u) << errors.last().error;

	rs->draw();
	fixture.settle();
	EXPECT_EQ(probe->calls.size(), 6u); // Only the signal again.
	memdelete(probe);
}

namespace {
class CountingCallbacks : public Object {
	VXCLASS(CountingCallbacks, Object);

public:
	std::atomic<int> runs{ 0 };
	void run() { runs++; }
};
} // namespace

// Requests from another thread while frames are drawn: each callback runs exactly once.
TEST_P(RenderingServerModels, FrameDrawnCallbacksMayBeRequestedFromAnyThread) {
	ServerFixture fixture(GetParam());
	RenderingServer *rs = fixture.server;
	CountingCallbacks *counter = memnew(CountingCallbacks);
	constexpr int requests = 2000;
	std::thread requester([rs, counter]() {
		for (int i = 0; i < requests; i++) {
			rs->request_frame_drawn_callback(Callable(memnew((CallableCustomMethodPointer<CountingCallbacks, void>)(counter, &CountingCallbacks::run))));
		}
	});
	for (int frame = 0; frame < 50; frame++) {
		rs->draw();
		fixture.settle();
	}
	requester.join();
	rs->draw();
	fixture.settle();
	EXPECT_EQ(counter->runs.load(), requests);
	memdelete(counter);
}

// The profile: times from the first timestamp, GPU time cut to whole microseconds first;
// "vp_" timestamps go to the viewport renderer; the frame number every frame.
TEST_P(RenderingServerModels, FrameProfileIsCapturedWhileEnabled) {
	ServerFixture fixture(GetParam());
	RenderingServer *rs = fixture.server;
	EXPECT_EQ(rs->get_frame_setup_time_cpu(), 0.0);
	TestCompositor::last->timestamps.stamps = { { "Prepare Render Frame", 5000, 1000000 }, { "vp_begin", 7500, 3001999 }, { "end", 9000, 4500000 } };

	rs->draw();
	fixture.settle();
	EXPECT_TRUE(rs->get_frame_profile().is_empty()); // Not capturing: nothing kept.
	EXPECT_EQ(rs->get_frame_profile_frame(), 7u);

	rs->set_frame_profiling_enabled(true);
	rs->draw();
	fixture.settle();
	const Vector<RenderingServer::FrameProfileArea> profile = rs->get_frame_profile();
	ASSERT_EQ(profile.size(), 3);
	EXPECT_EQ(profile[1].name, "vp_begin");
	EXPECT_DOUBLE_EQ(profile[1].gpu_ms, 2.001);
	EXPECT_DOUBLE_EQ(profile[1].cpu_ms, 2.5);
	EXPECT_DOUBLE_EQ(profile[2].gpu_ms, 3.5);
	const std::string log = take_log();
	EXPECT_NE(log.find("viewport:handle_timestamp(vp_begin, 7500, 3001999)"), std::string::npos) << log;
	EXPECT_EQ(log.find("viewport:handle_timestamp(end"), std::string::npos) << log;
	EXPECT_GE(rs->get_frame_setup_time_cpu(), 0.0);
}

// Readers on other threads see a whole profile while frames are drawn.
TEST(RenderingServerDefault, FrameProfileReadsAreWholeWhileTheRenderThreadDraws) {
	ServerFixture fixture(true);
	RenderingServer *rs = fixture.server;
	TestCompositor::last->timestamps.stamps = { { "a", 0, 0 }, { "b", 1000, 1000000 } };
	rs->set_frame_profiling_enabled(true);
	std::atomic<bool> done{ false };
	std::atomic<int> torn{ 0 };
	std::thread reader([&]() {
		while (!done.load()) {
			const Vector<RenderingServer::FrameProfileArea> profile = rs->get_frame_profile();
			if (!profile.is_empty() && (profile.size() != 2 || profile[1].name != "b")) {
				torn++;
			}
		}
	});
	for (int frame = 0; frame < 200; frame++) {
		rs->draw();
		fixture.settle();
	}
	done.store(true);
	reader.join();
	EXPECT_EQ(torn.load(), 0);
}

TEST(RenderingServerDefault, GpuProfilePrintsTasksOnceASecond) {
	ServerFixture fixture(false);
	RenderingServer *rs = fixture.server;
	TestCompositor::last->timestamps.stamps = { { "<group", 0, 0 }, { "Shadows", 0, 2000000 }, { "", 0, 5000000 }, { ">group", 0, 5000000 } };
	rs->set_print_gpu_profile(true);
	PrintCapture prints;
	rs->draw();
	std::this_thread::sleep_for(std::chrono::milliseconds(1100));
	rs->draw();
	// Shadows: 3 ms per frame; the unnamed task 0 ms (not listed); the markers never.
	const std::vector<PrintCapture::Printed> printed = prints.printed();
	ASSERT_EQ(printed.size(), 2u);
	EXPECT_EQ(printed[0].text, U"GPU PROFILE (total 5.0ms): ");
	EXPECT_EQ(printed[1].text, U"\t-Shadows: 3.0ms");
}

TEST_P(RenderingServerModels, FreeingAnyRidIsSilentAndReleasesItsOwner) {
	ServerFixture fixture(GetParam());
	RenderingServer *rs = fixture.server;
	const RID canvas_item = rs->canvas_item_create();
	const RID viewport = rs->viewport_create();
	const RID scenario = rs->scenario_create();
	fixture.server->sync();
	RendererStandInLog::get_shared().clear();
	ErrorCapture errors;
	for (const RID &rid : { canvas_item, viewport, scenario, canvas_item, RID(), RID::from_uint64(0x123400000001) }) {
		rs->free_rid(rid);
	}
	fixture.server->sync();
	EXPECT_EQ(take_log(), "free(rid1)\nfree(rid2)\nfree(rid3)\n");
	EXPECT_EQ(errors.count(), 0u);
}

TEST_P(RenderingServerModels, AnyThreadQueriesAnswerFromTheRenderers) {
	ServerFixture fixture(GetParam());
	RenderingServer *rs = fixture.server;
	EXPECT_TRUE(rs->has_os_feature("s3tc"));
	EXPECT_FALSE(rs->has_os_feature("etc2"));
	EXPECT_EQ(rs->get_maximum_viewport_size(), Size2i(16384, 16384));
	EXPECT_FALSE(rs->has_feature(RenderingServer::FEATURE_SHADERS));
	EXPECT_FALSE(rs->is_low_end_renderer());
	EXPECT_EQ(rs->get_rendering_info(RenderingServer::RENDERING_INFO_TOTAL_OBJECTS_IN_FRAME), 0u);
	EXPECT_EQ(rs->get_rendering_info(RenderingServer::RENDERING_INFO_PIPELINE_COMPILATIONS_MESH), 0u);
	EXPECT_EQ(rs->get_video_adapter_name(), String());
	EXPECT_TRUE(rs->has_changed()); // The adapter queries count.
}

TEST(RenderingServerDefault, InterpolationTicksOnlyWhileEnabled) {
	ServerFixture fixture(false);
	RenderingServer *rs = fixture.server;
	rs->physics_interpolation_tick();
	EXPECT_EQ(take_log(), "");
	rs->set_physics_interpolation_enabled(true);
	rs->physics_interpolation_tick();
	rs->physics_interpolation_pre_draw(true);
	EXPECT_EQ(take_log(), "canvas:update_interpolation_tick()\nscene:update_interpolation_tick()\nscene:update_interpolation_frame(true)\n");
}

// Without finish the render thread would outlive the server and the renderers leak; the
// destructor finishes, in either model.
TEST_P(RenderingServerModels, DeletingWithoutFinishFinishes) {
	WithProjectSettings settings;
	RendererCompositor::set_create_func(&TestCompositor::create, false);
	RenderingServerDefault *server = memnew(RenderingServerDefault(GetParam()));
	server->init();
	ErrorCapture errors;
	memdelete(server);
	ASSERT_EQ(errors.count(), 1u);
	EXPECT_EQ(errors.last().error, "The rendering server was deleted without finish; finishing it now.");
	EXPECT_EQ(RendererRegistry::canvas, nullptr);
	EXPECT_EQ(RendererCompositor::get_singleton(), nullptr);
	RendererStandInLog::get_shared().clear();
}

// Before init and after finish there are no renderers and no render thread: sync must not
// wait for a queue nobody runs, and draw has nothing to draw with.
TEST_P(RenderingServerModels, WithoutRenderersSyncAndDrawReturn) {
	WithProjectSettings settings;
	RendererCompositor::set_create_func(&TestCompositor::create, false);
	RenderingServerDefault *server = memnew(RenderingServerDefault(GetParam()));
	ErrorCapture errors;
	for (int stage = 0; stage < 3; stage++) {
		if (stage == 1) {
			server->init();
		} else if (stage == 2) {
			server->finish();
		}
		server->sync();
		server->draw();
		server->sync();
		EXPECT_FALSE(server->has_changed());
	}
	EXPECT_EQ(errors.count(), 0u);
	memdelete(server);
	MessageQueue::get_main_singleton()->flush();
	RendererStandInLog::get_shared().clear();
}

// The built resources through the server and the dummy storages: the test cube is one mesh
// of 36 vertices for the server's life, the sphere a mesh of its own, the test textures keep
// their images, and arrays the packing refuses add no surface.
TEST_P(RenderingServerModels, BuiltResourcesReachTheStorages) {
	ServerFixture fixture(GetParam());
	RenderingServer *rs = fixture.server;
	const RID cube = rs->get_test_cube();
	EXPECT_EQ(rs->get_test_cube(), cube);
	ASSERT_EQ(rs->mesh_get_surface_count(cube), 1);
	const RenderingServer::SurfaceData surface = rs->mesh_get_surface(cube, 0);
	EXPECT_EQ(surface.vertex_count, 36u);
	EXPECT_EQ(surface.index_count, 36u);
	EXPECT_EQ(surface.primitive, RenderingServer::PRIMITIVE_TRIANGLES);

	const RID sphere = rs->make_sphere_mesh(4, 8, 1.0f);
	EXPECT_NE(sphere, cube);
	EXPECT_EQ(rs->mesh_get_surface(sphere, 0).vertex_count, 192u);

	const RID texture = rs->get_test_texture();
	EXPECT_EQ(rs->get_test_texture(), texture);
	const Ref<Image> image = rs->texture_2d_get(texture);
	ASSERT_TRUE(image.is_valid());
	EXPECT_EQ(image->get_width(), 256);
	EXPECT_EQ(rs->texture_2d_get(rs->get_white_texture())->get_width(), 4);

	Array bad;
	bad.resize(RenderingServer::ARRAY_MAX); // No vertex array: refused, reported, nothing added.
	{
		ErrorCapture errors;
		rs->mesh_add_surface_from_arrays(sphere, RenderingServer::PRIMITIVE_TRIANGLES, bad);
		rs->sync();
		EXPECT_GE(errors.count(), 1u);
	}
	EXPECT_EQ(rs->mesh_get_surface_count(sphere), 1);
	rs->free_rid(sphere);
	fixture.server->sync();
	// finish frees the built-in cube, material and textures: the storages report nothing left.
	ErrorCapture errors;
	fixture.server->finish();
	EXPECT_EQ(errors.count(), 0u) << errors.last().message;
}
