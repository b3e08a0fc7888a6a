// Fuzz target for packed scenes read from files: the stored dictionary ("_bundled") goes
// through SceneState::set_bundled_scene, then through instantiation and every query.
//
// The input is read as: a version byte, the number of names and of values taken from fixed
// tables (engine class names, node names, property, signal and method names; values of every
// kind instantiation treats apart, a valid nested scene among them), the node count, the
// node integers, the connection count, the connection integers, and a byte choosing the
// optional keys. Each integer comes from one byte (small numbers, path references, the
// "instantiated" marker, the most negative number) or, after 0xFF, from four bytes, so that
// both well-formed records and every kind of bad index are near.
//
// Beyond never crashing or leaking: a dictionary the reader accepts is written back equal,
// and an instantiated tree has a root without parent.

#include "tests/fuzz/fuzz_support.h"

#include "core/math/vector2.h"
#include "core/variant/array.h"
#include "scene/main/node.h"
#include "scene/register_scene_types.h"
#include "scene/resources/packed_scene.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size);

namespace {

Ref<PackedScene> *fuzz_nested_scene = nullptr;

void fuzz_packed_scene_stop() {
	memdelete(fuzz_nested_scene);
	fuzz_nested_scene = nullptr;
}

int32_t fuzz_scene_int(FuzzInput &r_input) {
	const uint8_t b = r_input.take_byte();
	if (b < 0x80) {
		return int32_t(b) - 2;
	}
	if (b < 0xC0) {
		return SceneState::FLAG_PATH_INDEX | (b & 0x3F);
	}
	if (b < 0xFE) {
		return SceneState::TYPE_INSTANTIATED;
	}
	if (b == 0xFE) {
		return INT32_MIN;
	}
	uint32_t raw = 0;
	for (int i = 0; i < 4; i++) {
		raw = (raw << 8) | r_input.take_byte();
	}
	return int32_t(raw);
}

PackedInt32Array fuzz_scene_ints(FuzzInput &r_input) {
	PackedInt32Array out;
	const int count = r_input.take_byte() % 80;
	for (int i = 0; i < count; i++) {
		out.push_back(fuzz_scene_int(r_input));
	}
	return out;
}

Dictionary fuzz_scene_dictionary(FuzzInput &r_input) {
	static const char *const name_table[] = { "Node", "Control", "Node3D", "InstancePlaceholder", "Root", "A", "editor_description", "tree_entered", "queue_free", "grp", "Timer", "script", "wait_time", "Resource" };
	const int name_count = int(sizeof(name_table) / sizeof(name_table[0]));

	Dictionary d;
	const uint8_t version = r_input.take_byte() % 5;
	PackedStringArray names;
	const int names_taken = r_input.take_byte() % (name_count + 1);
	for (int i = 0; i < names_taken; i++) {
		names.push_back(name_table[i]);
	}
	Array values;
	Array paths;
	paths.push_back(NodePath("A"));
	paths.push_back(NodePath("../Nope"));
	Dictionary by_path;
	by_path[NodePath("A")] = 1;
	const Variant value_table[] = { 5, "text", NodePath("A"), paths, by_path, Variant(fuzz_nested_scene->ptr()), Vector2(1, 2), Variant(), "res://fuzz_nowhere.scn", 0.5 };
	const int values_taken = r_input.take_byte() % 11;
	for (int i = 0; i < values_taken; i++) {
		values.push_back(value_table[i]);
	}

	d["names"] = names;
	d["variants"] = values;
	d["node_count"] = int32_t(r_input.take_byte() % 10) - 1;
	d["nodes"] = fuzz_scene_ints(r_input);
	d["conn_count"] = int32_t(r_input.take_byte() % 4) - 1;
	d["conns"] = fuzz_scene_ints(r_input);
	const uint8_t optional = r_input.take_byte();
	if (optional & 1) {
		Array node_paths;
		node_paths.push_back(NodePath("A"));
		node_paths.push_back(NodePath("Missing/Deeper"));
		d["node_paths"] = node_paths;
	}
	if (optional & 2) {
		Array editable;
		editable.push_back(NodePath("A"));
		d["editable_instances"] = editable;
	}
	if (optional & 4) {
		d["base_scene"] = fuzz_scene_int(r_input);
	}
	if (version > 0) {
		d["version"] = version;
	}
	return d;
}

void fuzz_scene_queries(const Ref<SceneState> &p_state) {
	for (int32_t i = -1; i <= p_state->get_node_count(); i++) {
		p_state->get_node_name(i);
		p_state->get_node_type(i);
		p_state->get_node_path(i);
		p_state->get_node_path(i, true);
		p_state->get_node_owner_path(i);
		p_state->get_node_instance(i);
		p_state->get_node_instance_placeholder(i);
		p_state->get_node_groups(i);
		for (int32_t j = 0; j < p_state->get_node_property_count(i); j++) {
			p_state->get_node_property_name(i, j);
			p_state->get_node_property_value(i, j);
		}
		bool found = false;
		bool deferred = false;
		if (i >= 0) {
			p_state->get_property_value(i, "editor_description", found, deferred);
			p_state->is_node_in_group(i, "grp");
			p_state->is_connection(i, "tree_entered", 0, "queue_free");
		}
	}
	for (int32_t i = -1; i <= p_state->get_connection_count(); i++) {
		p_state->get_connection_source(i);
		p_state->get_connection_target(i);
		p_state->get_connection_signal(i);
		p_state->get_connection_method(i);
		p_state->get_connection_binds(i);
	}
	p_state->has_stored_connection(NodePath("A"), "tree_entered", NodePath("."), "queue_free");
	p_state->find_node_by_path(NodePath("A"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	fuzz_start_engine();
	static bool started = false;
	if (!started) {
		register_scene_types();
		fuzz_nested_scene = memnew(Ref<PackedScene>);
		fuzz_nested_scene->instantiate();
		const Ref<SceneState> inner = (*fuzz_nested_scene)->get_state();
		inner->add_node(-1, -1, inner->add_name("Node"), inner->add_name("Inner"), -1, -1);
		inner->add_node(0, 0, inner->add_name("Timer"), inner->add_name("A"), -1, -1);
		atexit(fuzz_packed_scene_stop);
		started = true;
	}

	FuzzInput input(p_data, p_size);
	const Dictionary stored = fuzz_scene_dictionary(input);
	Ref<PackedScene> scene;
	scene.instantiate();
	const Dictionary before = scene->get_state()->get_bundled_scene();
	scene->get_state()->set_bundled_scene(stored);
	const Dictionary after = scene->get_state()->get_bundled_scene();
	if (after != before) {
		// Accepted: written back, the records read again the same.
		Ref<SceneState> again;
		again.instantiate();
		again->set_bundled_scene(after);
		FUZZ_CHECK(again->get_bundled_scene() == after);
	}

	fuzz_scene_queries(scene->get_state());
	Node *root = scene->instantiate();
	if (root != nullptr) {
		FUZZ_CHECK(root->get_parent() == nullptr);
		memdelete(root);
	}
	scene->get_state()->clear(); // Drops the values, the nested scene among them.
	return 0;
}
