// The rendering server's command path: one frame of 100,000 canvas item drawing commands
// made through RenderingServerDefault, called directly on the thread that owns the renderers
// (no render thread) against recorded in the command queue and run by the render thread's
// pump task (render thread), each frame closed by the server's sync. The renderers are the
// stand-ins, which record nothing unless asked, so the figures are the front end's own cost
// per command: the server-thread test, the change count and the call, or the record.

#include "bench/bench_support.h"
#include "core/config/project_settings.h"
#include "core/object/worker_thread_pool.h"
#include "core/os/thread.h"
#include "servers/rendering/dummy/rasterizer_dummy.h"
#include "servers/rendering/rendering_server_default.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int64_t BENCH_RS_COMMANDS_PER_FRAME = 100000;

void bench_rs_frames(benchmark::State &p_state, bool p_render_thread) {
	bench_ensure_variant_types(); // The pool's start-up message formats Variants.
	Thread::make_main_thread();
	// The pool the render thread runs on, and the settings the server registers its own in.
	WorkerThreadPool *pool = memnew(WorkerThreadPool);
	pool->init(2);
	ProjectSettings *settings = memnew(ProjectSettings);
	RasterizerDummy::make_current();
	RenderingServerDefault *server = memnew(RenderingServerDefault(p_render_thread));
	server->init();
	RenderingServer *rs = server; // The interface carries the default arguments.
	const RID item = server->canvas_item_create();
	for (auto _ : p_state) {
		for (int64_t i = 0; i < BENCH_RS_COMMANDS_PER_FRAME; i++) {
			const real_t x = real_t(i & 1023);
			rs->canvas_item_add_line(item, Point2(x, 0), Point2(x, 16), Color(1, 1, 1, 1), 2.0f);
		}
		server->sync(); // The frame's sync: every command of the frame has run.
	}
	p_state.SetItemsProcessed(p_state.iterations() * BENCH_RS_COMMANDS_PER_FRAME);
	server->free_rid(item);
	server->finish();
	memdelete(server);
	memdelete(settings);
	pool->leave_script_languages();
	memdelete(pool);
}

void bench_rs_direct(benchmark::State &p_state) {
	bench_rs_frames(p_state, false);
}

void bench_rs_render_thread(benchmark::State &p_state) {
	bench_rs_frames(p_state, true);
}

} // namespace

BENCHMARK(bench_rs_direct)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(bench_rs_render_thread)->Unit(benchmark::kMillisecond)->UseRealTime();
