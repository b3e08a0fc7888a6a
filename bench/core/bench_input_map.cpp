// Action matching, on the path of every input event: the input singleton asks the input map
// for the index of the event in every action. "Press" is one key press matched against the
// 63 built-in actions as load_default builds them (key bindings only, several actions
// bound to the pressed key); "Miss" is a key bound to none of them.

#include "bench/bench_support.h"
#include "core/input/input_event.h"
#include "core/input/input_map.h"
#include "core/os/thread.h"
#include "core/variant/variant.h"

#include <benchmark/benchmark.h>

namespace {

InputMap *input_bench_map() {
	static InputMap *map = []() {
		Thread::make_main_thread();
		bench_ensure_variant_types();
		InputMap *made = memnew(InputMap);
		made->load_default();
		return made;
	}();
	return map;
}

void input_bench_match_all(benchmark::State &state, Key p_key) {
	InputMap *map = input_bench_map();
	Ref<InputEventKey> press;
	press.instantiate();
	press->set_keycode(p_key);
	press->set_pressed(true);
	const Ref<InputEvent> event = press;
	for (auto _ : state) {
		int32_t matched = 0;
		for (const auto &action : map->get_action_map()) {
			matched += map->event_get_index(event, action.key) >= 0 ? 1 : 0;
		}
		benchmark::DoNotOptimize(matched);
	}
	state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(map->get_action_map().size()));
}

void BM_InputMapPress(benchmark::State &state) {
	input_bench_match_all(state, Key::ENTER);
}
BENCHMARK(BM_InputMapPress);

void BM_InputMapMiss(benchmark::State &state) {
	input_bench_match_all(state, Key::F12);
}
BENCHMARK(BM_InputMapMiss);

} // namespace
