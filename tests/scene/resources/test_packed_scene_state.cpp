// SceneState's tables: the builder's checks, the stored dictionary in both directions, the
// maintenance operations and the read queries.

#include "scene/resources/packed_scene.h"

#include "tests/scene/resources/packed_scene_test_helpers.h"
#include "tests/test_host/error_capture.h"

namespace {

// Root; Child below it (index 16382); Far below a node kept only as the path "Base/Inner"
// (index 16383, which the stored form cannot hold); one connection from Far to Child with a
// bound value and one dropped argument.
Ref<SceneState> make_state() {
	// Records refer to names, values and paths by table index, so each add_name, add_value or
	// add_node_path call must come before, or inside, the builder call that uses its result. The
	// three nodes take the indices 0, 1 and 2, which the tests below use as plain numbers.
	Ref<SceneState> s;
	s.instantiate();
	const int32_t node_class = s->add_name("Node");
	s->add_node(-1, -1, node_class, s->add_name("Root"), -1, -1);
	const int32_t child = s->add_node(0, 0, node_class, s->add_name("Child"), -1, 16382);
	const int32_t base_path = s->add_node_path(NodePath("Base/Inner"));
	// The parent here is the result of add_node_path, which carries FLAG_PATH_INDEX, so it names
	// an entry of the path table and not a node record. The owner 0 is a plain node index: the
	// root.
	const int32_t far = s->add_node(base_path, 0, SceneState::TYPE_INSTANTIATED, s->add_name("Far"), -1, 16383);
	s->add_node_property(child, s->add_name("target"), s->add_value(NodePath("../Far")), true);
	s->add_node_property(child, s->add_name("health"), s->add_value(4));
	s->add_node_group(child, s->add_name("mobs"));
	Vector<int32_t> binds;
	binds.push_back(s->add_value(String("bound")));
	// The binds are indices into the value table, not the values. C++ leaves the order of the two
	// add_name calls open, so which of "hit" and "on_hit" gets the lower index is not fixed; the
	// tests compare these names by text.
	s->add_connection(far, child, s->add_name("hit"), s->add_name("on_hit"), Object::CONNECT_PERSIST, 1, binds);
	s->add_editable_instance(NodePath("Base"));
	return s;
}

} // namespace

TEST(SceneStateTest, TheBuilderAppendsAndChecksTheIndicesItIsGiven) {
	Ref<SceneState> s;
	s.instantiate();
	// The first path sits at position 0, so the answer is the bare flag. The flag is what lets a
	// parent or owner field tell a path from a node index.
	EXPECT_EQ(s->add_node_path(NodePath("A")), SceneState::FLAG_PATH_INDEX);
	// The name table is still empty at this point, and the record is accepted all the same: the
	// cases below cover the other builder calls, not add_node.
	EXPECT_EQ(s->add_node(-1, -1, 0, 0, -1, -1), 0);
	// From here the node, name and value tables hold one entry each, so 0 is valid and 1 is the
	// first index past the end. Each case below makes a single argument wrong and keeps the others
	// at 0, so only the check it names can fire.
	s->add_name("Node");
	s->add_value(1);

	const struct {
		const char *name;
		void (*call)(SceneState *);
		const char *expected;
	} cases[] = {
		{ "property on a missing node", [](SceneState *p) { p->add_node_property(1, 0, 0); }, "p_node = 1" },
		{ "property with a missing name", [](SceneState *p) { p->add_node_property(0, 1, 0); }, "p_name = 1" },
		{ "property with a missing value", [](SceneState *p) { p->add_node_property(0, 0, -1); }, "p_value = -1" },
		{ "group with a missing name", [](SceneState *p) { p->add_node_group(0, 2); }, "p_group = 2" },
		{ "connection with a missing signal", [](SceneState *p) { p->add_connection(0, 0, 3, 0, 0, 0, Vector<int32_t>()); }, "p_signal = 3" },
		{ "connection with a missing method", [](SceneState *p) { p->add_connection(0, 0, 0, 3, 0, 0, Vector<int32_t>()); }, "p_method = 3" },
		{ "connection binding a missing value", [](SceneState *p) { Vector<int32_t> b; b.push_back(1); p->add_connection(0, 0, 0, 0, 0, 0, b); }, "p_binds[i] = 1" },
		{ "base scene beyond the values", [](SceneState *p) { p->set_base_scene(1); }, "p_idx = 1" },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		ErrorCapture capture;
		c.call(s.ptr());
		// The expected text holds the parameter's name and value, so a report from a different
		// check does not pass. It is searched for, not compared whole, because the error text
		// holds more than that.
		EXPECT_NE(capture.last().error.find(c.expected), std::string::npos) << capture.last().error;
	}
	// A refused call must leave nothing half added, so the properties, groups, connections and
	// base scene are still as they were before the loop.
	EXPECT_EQ(s->get_nodes()[0].properties.size(), 0);
	EXPECT_EQ(s->get_nodes()[0].groups.size(), 0);
	EXPECT_EQ(s->get_connection_count(), 0);
	EXPECT_EQ(s->get_base_scene_idx(), -1);
}

TEST(SceneStateTest, TheStoredDictionaryReproducesEveryTable) {
	const Ref<SceneState> s = make_state();
	const Dictionary d = s->get_bundled_scene();

	const char *keys[] = { "names", "variants", "node_count", "nodes", "conn_count", "conns", "node_paths", "editable_instances", "version" };
	const Array stored_keys = d.keys();
	ASSERT_EQ(stored_keys.size(), 9); // No "base_scene" without a base.
	// Comparing by position fixes the order in which the keys are written as well as their names.
	for (int32_t i = 0; i < 9; i++) {
		EXPECT_EQ(String(stored_keys[i]), keys[i]);
	}
	EXPECT_EQ(int64_t(d["version"]), 3);
	// The name field of the root has no index bits; Child carries 16382 + 1 above bit 18.
	const PackedInt32Array nodes = d["nodes"];
	// Each record starts with parent, owner, type and name, so the name is at offset 3. The root
	// has no properties or groups and takes 7 integers, which puts Child's name field at 7 + 3 =
	// 10.
	EXPECT_EQ(nodes[3], 1);
	// The 14 bits above bit 18 hold the index plus one, with 0 for none. 16382 + 1 = 16383 fills
	// them all, so 16382 is the largest index that fits. The top bit is then set and the stored
	// integer is negative, hence the unsigned cast.
	EXPECT_EQ(uint32_t(nodes[10]), (uint32_t(16383) << 18) | 2);

	Ref<SceneState> back;
	back.instantiate();
	back->set_bundled_scene(d);
	EXPECT_EQ(back->get_names(), s->get_names());
	EXPECT_EQ(back->get_node_paths(), s->get_node_paths());
	EXPECT_EQ(back->get_editable_instance_paths(), s->get_editable_instance_paths());
	ASSERT_EQ(back->get_node_count(), 3);
	EXPECT_EQ(back->get_node_index(1), 16382);
	EXPECT_EQ(back->get_node_index(2), -1); // 16383 and above are not stored.
	for (int32_t i = 0; i < 3; i++) {
		EXPECT_EQ(back->get_node_path(i), s->get_node_path(i));
		EXPECT_EQ(back->get_node_property_count(i), s->get_node_property_count(i));
		EXPECT_EQ(back->get_nodes()[i].parent, s->get_nodes()[i].parent);
		EXPECT_EQ(back->get_nodes()[i].type, s->get_nodes()[i].type);
	}
	EXPECT_EQ(back->get_connection_unbinds(0), 1);
	EXPECT_EQ(back->get_connection_binds(0), s->get_connection_binds(0));
	// Equal although the rebuilt Far has index -1 and the first one has 16383: both are stored
	// with empty index bits.
	EXPECT_EQ(back->get_bundled_scene(), d);
}

TEST(SceneStateTest, AStoredDictionaryIsReadOnlyWhenWhole) {
	const Dictionary good = make_state()->get_bundled_scene();
	// A null value means "remove the key". The duplicate keeps the good dictionary whole for the
	// other cases.
	const auto changed = [&](const char *p_key, const Variant &p_value) {
		Dictionary d = good.duplicate();
		if (p_value.get_type() == Variant::NIL) {
			d.erase(p_key);
		} else {
			d[p_key] = p_value;
		}
		return d;
	};
	PackedInt32Array truncated_props = good["nodes"];
	truncated_props.resize(8); // The root's record, then Child's first two integers... cut.
	PackedInt32Array negative_groups = good["nodes"];
	// Position 6 is the root's group count, the last integer of its record, after the property
	// count at 5.
	negative_groups.set(6, -5);
	PackedInt32Array short_binds = good["conns"];
	// Six integers still pass the size comparison with conn_count, which is 1, so the cut shows
	// only when the record itself is read.
	short_binds.resize(6);

	const struct {
		const char *name;
		Dictionary dictionary;
		const char *expected;
	} cases[] = {
		{ "no names", changed("names", Variant()), "!p_dictionary.has(\"names\")" },
		{ "no conns", changed("conns", Variant()), "!p_dictionary.has(\"conns\")" },
		{ "version 4", changed("version", 4), "Save format version too new." },
		{ "fewer node integers than records", changed("node_count", 100), "snodes.size() < node_count" },
		{ "fewer connection integers than records", changed("conn_count", 100), "sconns.size() < conn_count" },
		{ "a negative record count", changed("node_count", -1), "node count out of range" },
		{ "properties running past the end", changed("nodes", truncated_props), "node records are truncated" },
		{ "a negative group count", changed("nodes", negative_groups), "node records are truncated" },
		{ "binds running past the end", changed("conns", short_binds), "connection records are truncated" },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		// A fresh state for each case, already filled, so that a refusal which had replaced some
		// of the tables would show up in the comparison with the earlier dictionary.
		const Ref<SceneState> s = make_state();
		const Dictionary before = s->get_bundled_scene();
		ErrorCapture capture;
		s->set_bundled_scene(c.dictionary);
		const CapturedReport r = capture.last();
		// Some expected texts are the failed condition and others the message, so both parts of
		// the report are searched together.
		EXPECT_NE((r.error + " " + r.message).find(c.expected), std::string::npos) << r.error << " " << r.message;
		EXPECT_EQ(s->get_bundled_scene(), before); // Unchanged.
	}

	// Before version 3 a connection record has no unbinds; empty names keep the table,
	// empty values empty theirs.
	Dictionary old = good.duplicate();
	old.erase("version");
	PackedInt32Array conns = old["conns"];
	// There is one connection and its unbinds come last in the record, so dropping the final
	// integer gives the older layout.
	conns.resize(conns.size() - 1);
	old["conns"] = conns;
	old["names"] = PackedStringArray();
	old["variants"] = Array();
	const Ref<SceneState> s = make_state();
	// The node records still hold indices into the value table, which is empty after this call, so
	// no property value or bind may be read from this state.
	s->set_bundled_scene(old);
	EXPECT_EQ(s->get_connection_unbinds(0), 0);
	EXPECT_EQ(s->get_names().size(), make_state()->get_names().size());
	EXPECT_TRUE(s->get_variants().is_empty());
}

TEST(SceneStateTest, QueriesTurnRecordsIntoNamesPathsAndValues) {
	const Ref<SceneState> s = make_state();
	EXPECT_EQ(s->get_node_path(0), NodePath("."));
	EXPECT_EQ(s->get_node_path(0, true), NodePath());
	EXPECT_EQ(s->get_node_path(1), NodePath("./Child"));
	EXPECT_EQ(s->get_node_path(1, true), NodePath("."));
	// No leading "./" here: the parent is the stored path "Base/Inner" itself, while Child's path
	// is built up from the root's ".".
	EXPECT_EQ(s->get_node_path(2), NodePath("Base/Inner/Far"));
	EXPECT_EQ(s->get_node_owner_path(0), NodePath());
	EXPECT_EQ(s->get_node_owner_path(1), NodePath("."));
	EXPECT_EQ(s->get_node_type(1), StringName("Node"));
	EXPECT_EQ(s->get_node_type(2), StringName());
	EXPECT_EQ(s->get_node_property_name(1, 0), StringName("target")); // No node-reference bit.
	EXPECT_EQ(s->get_node_deferred_nodepath_properties(1).size(), 1);
	EXPECT_EQ(s->get_node_groups(1)[0], StringName("mobs"));
	EXPECT_EQ(s->get_connection_source(0), NodePath("Base/Inner/Far"));
	EXPECT_EQ(s->get_connection_target(0), NodePath("./Child"));
	EXPECT_EQ(s->get_connection_signal(0), StringName("hit"));
	EXPECT_EQ(s->get_connection_method(0), StringName("on_hit"));
	EXPECT_EQ(s->get_connection_flags(0), int32_t(Object::CONNECT_PERSIST));

	bool found = false;
	bool deferred = false;
	EXPECT_EQ(s->get_property_value(1, "health", found, deferred), Variant(4));
	EXPECT_TRUE(found);
	EXPECT_FALSE(deferred);
	EXPECT_TRUE(s->is_node_in_group(1, "mobs"));
	EXPECT_FALSE(s->is_node_in_group(0, "mobs"));
	// The order of source and target matters: the same pair swapped, on the next line, is not a
	// connection.
	EXPECT_TRUE(s->is_connection(2, "hit", 1, "on_hit"));
	EXPECT_FALSE(s->is_connection(1, "hit", 2, "on_hit"));
	EXPECT_TRUE(s->has_stored_connection(NodePath("Base/Inner/Far"), "hit", NodePath("./Child"), "on_hit"));
	// The lookup takes the path without the "./" that get_node_path puts in front of it.
	EXPECT_EQ(s->find_node_by_path(NodePath("Child")), 1);
	EXPECT_EQ(s->find_node_by_path(NodePath("Nowhere")), -1);

	// Bad indices report and answer the empty value.
	const struct {
		const char *name;
		// Answers whether the query gave its empty value. The indices are just past the end (3 for
		// nodes, 2 for Child's properties, 1 for connections), further out, or negative.
		bool (*empty)(const SceneState *);
	} bad[] = {
		{ "node name", [](const SceneState *p) { return p->get_node_name(3) == StringName(); } },
		{ "node path", [](const SceneState *p) { return p->get_node_path(-1).is_empty(); } },
		{ "node index", [](const SceneState *p) { return p->get_node_index(3) == -1; } },
		{ "groups", [](const SceneState *p) { return p->get_node_groups(9).is_empty(); } },
		{ "property at the count", [](const SceneState *p) { return p->get_node_property_value(1, 2).get_type() == Variant::NIL; } },
		{ "property count", [](const SceneState *p) { return p->get_node_property_count(7) == -1; } },
		{ "connection flags", [](const SceneState *p) { return p->get_connection_flags(1) == -1; } },
		{ "connection binds", [](const SceneState *p) { return p->get_connection_binds(-2).is_empty(); } },
		{ "stored property of a negative node", [](const SceneState *p) { bool f, d; return p->get_property_value(-1, "x", f, d).get_type() == Variant::NIL && !f; } },
	};
	for (const auto &c : bad) {
		SCOPED_TRACE(c.name);
		ErrorCapture capture;
		EXPECT_TRUE(c.empty(s.ptr()));
		// Exactly one report: a query that goes through another checked query must not complain
		// twice about the same index.
		EXPECT_EQ(capture.count(), 1u);
	}
}

TEST(SceneStateTest, ClearAndCopyKeepThePathAndTime) {
	const Ref<SceneState> s = make_state();
	s->set_path("res://packed_scene_test_source.scn");
	s->set_modified_time(42);
	Ref<SceneState> copy;
	copy.instantiate();
	copy->set_path("res://packed_scene_test_copy.scn");
	// Only the tables are copied. The target keeps its own path, and its time stays 0 instead of
	// becoming 42.
	ASSERT_EQ(copy->copy_from(s), OK);
	EXPECT_EQ(copy->get_bundled_scene(), s->get_bundled_scene());
	EXPECT_EQ(copy->get_path(), "res://packed_scene_test_copy.scn");
	EXPECT_EQ(copy->get_modified_time(), 0u);
	{
		ErrorCapture capture;
		EXPECT_EQ(copy->copy_from(Ref<SceneState>()), ERR_INVALID_PARAMETER);
	}
	// A copy that cleared the target before reading the source would lose everything here, since
	// both are the same object.
	EXPECT_EQ(copy->copy_from(copy), OK); // Copying into itself keeps everything.
	EXPECT_EQ(copy->get_node_count(), 3);

	s->clear();
	EXPECT_EQ(s->get_node_count(), 0);
	EXPECT_TRUE(s->get_names().is_empty());
	EXPECT_TRUE(s->get_editable_instance_paths().is_empty());
	EXPECT_EQ(s->get_base_scene_idx(), -1);
	EXPECT_EQ(s->get_path(), "res://packed_scene_test_source.scn");
	EXPECT_EQ(s->get_modified_time(), 42u);
	ErrorCapture capture;
	// After clear() this lookup reports an error as well as answering -1.
	EXPECT_EQ(s->find_node_by_path(NodePath("Child")), -1);
	EXPECT_EQ(capture.last().message, "This operation requires the node cache to have been built.");
}
