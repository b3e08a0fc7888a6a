// The server command queue against direct calls: one frame of 100,000 small drawing
// commands (a canvas item, a rectangle, a colour and a flag, the shape of the busiest 2D
// call) made straight on the target, recorded and flushed on one thread (calls from worker
// threads without a render thread), and recorded on the main thread while a pump task on the
// worker pool runs them (the render thread), closed by the frame's sync. The items processed
// are commands, so the rates compare directly.

#include "bench/bench_support.h"
#include "core/math/color.h"
#include "core/math/rect2.h"
#include "core/object/worker_thread_pool.h"
#include "core/templates/command_queue_mt.h"
#include "core/templates/local_vector.h"
#include "core/templates/rid.h"

#include <benchmark/benchmark.h>

#include <atomic>

namespace {

constexpr int64_t BENCH_QUEUE_COMMANDS_PER_FRAME = 100000;

// Stands in for the canvas renderer: stores each rectangle as the real one records it.
struct BenchCanvasTarget {
	struct Rect {
		RID item;
		Rect2 rect;
		Color color;
		bool antialiased;
	};
	LocalVector<Rect> rects;
	bool exit = false;

	__attribute__((noinline)) void canvas_item_add_rect(RID p_item, const Rect2 &p_rect, const Color &p_color, bool p_antialiased) {
		rects.push_back({ p_item, p_rect, p_color, p_antialiased });
	}
	void end_frame() { rects.clear(); }
	void request_exit() { exit = true; }
};

Rect2 bench_queue_rect(int64_t p_index) {
	return Rect2(real_t(p_index & 1023), real_t(p_index >> 10), 16, 16);
}

void bench_queue_direct(benchmark::State &p_state) {
	BenchCanvasTarget target;
	const RID item = RID::from_uint64(1);
	for (auto _ : p_state) {
		for (int64_t i = 0; i < BENCH_QUEUE_COMMANDS_PER_FRAME; i++) {
			target.canvas_item_add_rect(item, bench_queue_rect(i), Color(1, 1, 1, 1), false);
		}
		benchmark::DoNotOptimize(target.rects.ptr());
		target.end_frame();
	}
	p_state.SetItemsProcessed(p_state.iterations() * BENCH_QUEUE_COMMANDS_PER_FRAME);
}

void bench_queue_push_then_flush(benchmark::State &p_state) {
	BenchCanvasTarget target;
	CommandQueueMT queue;
	const RID item = RID::from_uint64(1);
	for (auto _ : p_state) {
		for (int64_t i = 0; i < BENCH_QUEUE_COMMANDS_PER_FRAME; i++) {
			queue.push(&target, &BenchCanvasTarget::canvas_item_add_rect, item, bench_queue_rect(i), Color(1, 1, 1, 1), false);
		}
		queue.flush_all();
		benchmark::DoNotOptimize(target.rects.ptr());
		target.end_frame();
	}
	p_state.SetItemsProcessed(p_state.iterations() * BENCH_QUEUE_COMMANDS_PER_FRAME);
}

// The render thread's loop: sleep in the pool's yield until a push ends it, then flush.
void bench_queue_pump_loop(void *p_user) {
	std::pair<CommandQueueMT *, BenchCanvasTarget *> *pump = static_cast<std::pair<CommandQueueMT *, BenchCanvasTarget *> *>(p_user);
	while (!pump->second->exit) {
		WorkerThreadPool::get_singleton()->yield();
		pump->first->flush_all();
	}
}

void bench_queue_render_thread(benchmark::State &p_state) {
	bench_ensure_variant_types(); // The pool's start-up message formats Variants.
	WorkerThreadPool *pool = memnew(WorkerThreadPool);
	pool->init(2);
	BenchCanvasTarget target;
	CommandQueueMT queue;
	std::pair<CommandQueueMT *, BenchCanvasTarget *> pump(&queue, &target);
	const WorkerThreadPool::TaskID pump_task = pool->add_native_task(bench_queue_pump_loop, &pump, true);
	queue.set_pump_task_id(pump_task);
	const RID item = RID::from_uint64(1);
	for (auto _ : p_state) {
		for (int64_t i = 0; i < BENCH_QUEUE_COMMANDS_PER_FRAME; i++) {
			queue.push(&target, &BenchCanvasTarget::canvas_item_add_rect, item, bench_queue_rect(i), Color(1, 1, 1, 1), false);
		}
		queue.push(&target, &BenchCanvasTarget::end_frame);
		queue.sync(); // The frame's sync: every command of the frame has run.
	}
	p_state.SetItemsProcessed(p_state.iterations() * BENCH_QUEUE_COMMANDS_PER_FRAME);
	queue.push(&target, &BenchCanvasTarget::request_exit);
	pool->wait_for_task_completion(pump_task);
	pool->leave_script_languages();
	memdelete(pool);
}

} // namespace

BENCHMARK(bench_queue_direct)->Unit(benchmark::kMillisecond);
BENCHMARK(bench_queue_push_then_flush)->Unit(benchmark::kMillisecond);
BENCHMARK(bench_queue_render_thread)->Unit(benchmark::kMillisecond)->UseRealTime();
