// Window theme lookups: a repeated lookup answered by the window's cache (two hash lookups
// whatever the depth), against the full search that a has-query makes every time (owner
// chain times type list times themes). The item lives only in the outermost theme of a
// chain of nested themed windows, so the search walks the whole chain: time per search
// should grow with depth, a cached lookup's should not.

#include "core/os/thread.h"
#include "scene/main/window.h"
#include "scene/register_scene_types.h"
#include "scene/resources/theme.h"
#include "scene/theme/theme_db.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {
void bench_window_theme_setup() {
	static const bool ready = []() {
		if (!StringName::is_configured()) {
			StringName::setup();
		}
		Thread::make_main_thread();
		if (ThemeDB::get_singleton() == nullptr) {
			memnew(ThemeDB)->initialize_theme();
		}
		register_scene_types();
		return true;
	}();
	(void)ready;
}

// Nested windows, each with a theme; only the outermost one defines the item.
struct BenchWindowChain {
	std::vector<Window *> windows;

	explicit BenchWindowChain(int32_t p_depth) {
		for (int32_t i = 0; i < p_depth; i++) {
			Window *window = memnew(Window);
			Ref<Theme> theme;
			theme.instantiate();
			theme->set_constant("filler", "Window", i);
			if (i == 0) {
				theme->set_color("font_color", "Object", Color(1, 0, 0));
			}
			window->set_theme(theme);
			if (!windows.empty()) {
				windows.back()->add_child(window);
			}
			windows.push_back(window);
		}
	}
	~BenchWindowChain() { memdelete(windows.front()); }
	Window *innermost() const { return windows.back(); }
};

void bench_window_theme_cached(benchmark::State &p_state) {
	bench_window_theme_setup();
	BenchWindowChain chain(int32_t(p_state.range(0)));
	const StringName name("font_color");
	Window *window = chain.innermost();
	for (auto _ : p_state) {
		benchmark::DoNotOptimize(window->get_theme_color(name));
	}
}

void bench_window_theme_search(benchmark::State &p_state) {
	bench_window_theme_setup();
	BenchWindowChain chain(int32_t(p_state.range(0)));
	const StringName name("font_color");
	Window *window = chain.innermost();
	for (auto _ : p_state) {
		benchmark::DoNotOptimize(window->has_theme_color(name));
	}
}
} // namespace

BENCHMARK(bench_window_theme_cached)->Arg(1)->Arg(8);
BENCHMARK(bench_window_theme_search)->Arg(1)->Arg(8);
