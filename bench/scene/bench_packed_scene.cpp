// Instantiating packed scenes at scale: a scene of 10,000 nodes (a root with 100 branches of
// 99 leaves each, every leaf with a stored property, a group and, for one in ten, a
// connection to its branch), and the same shape at 1,000 nodes, so that time per node shows
// whether instantiation stays linear. Packing the 10,000-node tree is timed beside it.
// Counters: nodes per second ("nodes") and the time of one whole scene.

#include "core/os/thread.h"
#include "core/string/ustring.h"
#include "scene/main/node.h"
#include "scene/register_scene_types.h"
#include "scene/resources/packed_scene.h"

#include <benchmark/benchmark.h>

namespace {

void bench_packed_scene_setup() {
	static const bool ready = []() {
		if (!StringName::is_configured()) {
			StringName::setup();
		}
		Thread::make_main_thread();
		register_scene_types();
		return true;
	}();
	(void)ready;
}

// The tree described above with p_branches branches of p_leaves leaves.
Node *bench_make_tree(int32_t p_branches, int32_t p_leaves) {
	Node *root = memnew(Node);
	root->set_name("Root");
	for (int32_t b = 0; b < p_branches; b++) {
		Node *branch = memnew(Node);
		branch->set_name("Branch" + String::num_int64(b));
		root->add_child(branch);
		branch->set_owner(root);
		for (int32_t l = 0; l < p_leaves; l++) {
			Node *leaf = memnew(Node);
			leaf->set_name("Leaf" + String::num_int64(l));
			branch->add_child(leaf);
			leaf->set_owner(root);
			leaf->set_editor_description("leaf " + String::num_int64(l % 50));
			leaf->add_to_group("leaves", true);
			if (l % 10 == 0) {
				leaf->connect("ready", Callable(branch, "queue_free"), Object::CONNECT_PERSIST);
			}
		}
	}
	return root;
}

Ref<PackedScene> bench_make_scene(int32_t p_nodes) {
	const int32_t branches = p_nodes / 100;
	Node *tree = bench_make_tree(branches, 99);
	Ref<PackedScene> scene;
	scene.instantiate();
	scene->pack(tree);
	memdelete(tree);
	return scene;
}

void bench_packed_scene_instantiate(benchmark::State &p_state) {
	bench_packed_scene_setup();
	const Ref<PackedScene> scene = bench_make_scene(int32_t(p_state.range(0)));
	const int64_t nodes = scene->get_state()->get_node_count();
	for (auto _ : p_state) {
		Node *root = scene->instantiate();
		benchmark::DoNotOptimize(root);
		p_state.PauseTiming();
		memdelete(root);
		p_state.ResumeTiming();
	}
	p_state.counters["nodes"] = benchmark::Counter(double(nodes), benchmark::Counter::kIsIterationInvariantRate);
}

void bench_packed_scene_pack(benchmark::State &p_state) {
	bench_packed_scene_setup();
	Node *tree = bench_make_tree(int32_t(p_state.range(0)) / 100, 99);
	Ref<SceneState> state;
	state.instantiate();
	for (auto _ : p_state) {
		state->pack(tree);
		benchmark::DoNotOptimize(state->get_node_count());
	}
	p_state.counters["nodes"] = benchmark::Counter(double(state->get_node_count()), benchmark::Counter::kIsIterationInvariantRate);
	memdelete(tree);
}

} // namespace

BENCHMARK(bench_packed_scene_instantiate)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(bench_packed_scene_pack)->Arg(10000)->Unit(benchmark::kMillisecond);
