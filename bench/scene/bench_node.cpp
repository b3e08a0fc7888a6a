// Node's child set and tree passes at scale: adding many children under one parent, looking
// them up by name and removing them; and a deep tree entering and leaving a scene tree. Each
// runs at two sizes so that growth shows: time per node should stay flat. The "_members"
// variants do the same inside a tree with every node in a group and processing, so that the
// tree's group and process lists take part: leaving them must not cost a scan per node.

#include "core/os/thread.h"
#include "core/string/ustring.h"
#include "scene/main/node.h"
#include "scene/main/scene_tree.h"
#include "scene/register_scene_types.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {
// The name table and the scene classes, once per run; this thread is the main thread.
void bench_node_setup() {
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

void bench_node_flat_children(benchmark::State &p_state) {
	bench_node_setup();
	const int32_t count = int32_t(p_state.range(0));
	std::vector<StringName> names;
	names.reserve(count);
	for (int32_t i = 0; i < count; i++) {
		names.push_back(StringName("N" + String::num_int64(i)));
	}
	for (auto _ : p_state) {
		Node *parent = memnew(Node);
		std::vector<Node *> children;
		children.reserve(count);
		for (int32_t i = 0; i < count; i++) {
			Node *child = memnew(Node);
			child->_set_name_unchecked(names[i]);
			parent->add_child(child);
			children.push_back(child);
		}
		int64_t found = 0;
		for (int32_t i = 0; i < count; i++) {
			found += parent->get_node_or_null(NodePath(Vector<StringName>{ names[i] }, false)) != nullptr;
		}
		benchmark::DoNotOptimize(found);
		// Removal from the end, then from the front half: neither renumbers the rest.
		for (int32_t i = count - 1; i >= 0; i--) {
			parent->remove_child(children[i]);
			memdelete(children[i]);
		}
		memdelete(parent);
	}
	p_state.SetItemsProcessed(int64_t(p_state.iterations()) * count);
}

// A tree of `count` nodes, `depth` levels deep: each level's nodes spread evenly.
Node *bench_node_build_deep_tree(int32_t p_count, int32_t p_depth) {
	Node *top = memnew(Node);
	top->set_name("Top");
	std::vector<Node *> level{ top };
	int32_t made = 1;
	const int32_t per_level = (p_count - 1) / (p_depth - 1);
	for (int32_t d = 1; d < p_depth; d++) {
		std::vector<Node *> next;
		for (int32_t i = 0; i < per_level && made < p_count; i++) {
			Node *node = memnew(Node);
			level[i % level.size()]->add_child(node);
			next.push_back(node);
			made++;
		}
		level.swap(next);
	}
	return top;
}

// Children of one parent inside a tree, each in two groups and processing, removed one by one
// in the order they were added (the worst order for a list that erases by scanning).
void bench_node_flat_members(benchmark::State &p_state) {
	bench_node_setup();
	const int32_t count = int32_t(p_state.range(0));
	SceneTree *tree = memnew(SceneTree);
	Node *root = memnew(Node);
	root->set_process_mode(Node::PROCESS_MODE_PAUSABLE);
	root->set_auto_translate_mode(Node::AUTO_TRANSLATE_MODE_ALWAYS);
	tree->set_root(root);
	const StringName group_a = "a";
	const StringName group_b = "b";
	for (auto _ : p_state) {
		std::vector<Node *> children;
		children.reserve(count);
		for (int32_t i = 0; i < count; i++) {
			Node *child = memnew(Node);
			child->add_to_group(group_a);
			child->add_to_group(group_b);
			child->set_process(true);
			child->set_physics_process(true);
			root->add_child(child);
			children.push_back(child);
		}
		for (int32_t i = 0; i < count; i++) {
			root->remove_child(children[i]);
			memdelete(children[i]);
		}
	}
	p_state.SetItemsProcessed(int64_t(p_state.iterations()) * count);
	tree->set_root(nullptr);
	memdelete(root);
	memdelete(tree);
}

// Every node of the subtree in a shared group and processing.
void bench_node_make_members(Node *p_node) {
	static const StringName group = "members";
	p_node->add_to_group(group);
	p_node->set_process(true);
	for (int32_t i = 0; i < p_node->get_child_count(); i++) {
		bench_node_make_members(p_node->get_child(i));
	}
}

void bench_node_deep_tree_enter_exit(benchmark::State &p_state) {
	bench_node_setup();
	const int32_t count = int32_t(p_state.range(0));
	const bool members = p_state.range(1) != 0;
	SceneTree *tree = memnew(SceneTree);
	Node *root = memnew(Node);
	root->set_process_mode(Node::PROCESS_MODE_PAUSABLE);
	root->set_auto_translate_mode(Node::AUTO_TRANSLATE_MODE_ALWAYS);
	tree->set_root(root);
	Node *top = bench_node_build_deep_tree(count, 10);
	if (members) {
		bench_node_make_members(top);
	}
	for (auto _ : p_state) {
		root->add_child(top);
		root->remove_child(top);
	}
	p_state.SetItemsProcessed(int64_t(p_state.iterations()) * count);
	memdelete(top);
	tree->set_root(nullptr);
	memdelete(root);
	memdelete(tree);
}
} // namespace

BENCHMARK(bench_node_flat_children)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(bench_node_flat_members)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(bench_node_deep_tree_enter_exit)->ArgsProduct({ { 100000, 200000 }, { 0, 1 } })->ArgNames({ "nodes", "members" })->Unit(benchmark::kMillisecond);
