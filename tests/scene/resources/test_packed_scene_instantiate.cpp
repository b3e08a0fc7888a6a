// Instantiating scene states: malformed stored data is refused with a report and without a
// leak, and the behaviours of well-formed data that a round trip does not show.

#include "scene/resources/packed_scene.h"

#include "tests/core/object/script_test_helpers.h"
#include "tests/scene/resources/packed_scene_test_helpers.h"
#include "tests/test_host/error_capture.h"

#include <initializer_list>

namespace {

// Lets a test write a stored table as one flat list of numbers.
PackedInt32Array ints(std::initializer_list<int32_t> p_values) {
	PackedInt32Array out;
	for (int32_t v : p_values) {
		out.push_back(v);
	}
	return out;
}

// A stored dictionary over the names "Root", "Node", "Child", "hit", "on_plain" and the
// values given.
Dictionary stored_scene(const Array &p_variants, int32_t p_node_count, const PackedInt32Array &p_nodes, int32_t p_conn_count = 0, const PackedInt32Array &p_conns = PackedInt32Array()) {
	// The names get the indices 0 "Root", 1 "Node", 2 "Child", 3 "hit" and 4 "on_plain". The cases
	// refer to them by number, so changing this order changes the meaning of every record, and 9
	// is out of range.
	Dictionary d;
	PackedStringArray names;
	for (const char *n : { "Root", "Node", "Child", "hit", "on_plain" }) {
		names.push_back(n);
	}
	d["names"] = names;
	d["variants"] = p_variants;
	d["node_count"] = p_node_count;
	d["nodes"] = p_nodes;
	d["conn_count"] = p_conn_count;
	d["conns"] = p_conns;
	// A single path, so 0 is the only valid path index; the cases use 2 and 3 to go beyond it.
	Array paths;
	paths.push_back(NodePath("Child"));
	d["node_paths"] = paths;
	d["version"] = 3;
	return d;
}

// Joins all captured reports, because one refusal can cause several and the expected text need not
// be in the last.
std::string all_reports(const ErrorCapture &p_capture) {
	std::string out;
	for (const CapturedReport &r : p_capture.reports()) {
		out += r.error + " " + r.message + "\n";
	}
	return out;
}

// Goes in the type field of a record that names no class because a nested or base scene makes the
// node.
const int32_t TI = SceneState::TYPE_INSTANTIATED;

} // namespace

// Each case is a small scene with one thing wrong. Loading must accept it as it is; instantiating
// must then return null and report the expected text.
TEST_F(PackedSceneTest, MalformedStoredScenesAreRefusedWithoutReadingOutsideATable) {
	// Index 0 is valid here but holds the integer 5, which lets one case point an instance at a
	// value that exists and is not a scene.
	Array one_value;
	one_value.push_back(5);
	// Root: parent -1, owner -1, type "Node", name "Root", no instance, no properties or
	// groups. Child: below the root, owned by it.
	const struct {
		const char *name;
		Array variants;
		int32_t node_count;
		// Records laid end to end: parent, owner, type, name, instance, property count, a name and
		// value pair for each property, group count, group names. For example -1, -1, 1, 0, -1, 1,
		// 0, 4, 0 is a root of class "Node" named "Root" with one property, whose name index is 0
		// and value index 4, and no groups.
		PackedInt32Array nodes;
		int32_t conn_count;
		// Laid out as source, target, signal, method, flags, bind count, the bound value indices,
		// and the number of dropped arguments. So 0, 0, 3, 4, 0, 1, 6, 0 connects the root's "hit"
		// to its own "on_plain" with one bound value, index 6, which does not exist.
		PackedInt32Array conns;
		// A part of the report. Most cases quote the checked expression with the offending index,
		// which shows that the intended check stopped the scene and not another one.
		const char *expected;
	} cases[] = {
		{ "no records", Array(), 0, PackedInt32Array(), 0, PackedInt32Array(), "node count is 0" },
		{ "root with a parent", Array(), 1, ints({ 0, -1, 1, 0, -1, 0, 0 }), 0, {}, "root node Root cannot specify a parent node" },
		{ "instanced root without base", Array(), 1, ints({ -1, -1, TI, 0, -1, 0, 0 }), 0, {}, "in an instance, but there's no base scene" },
		{ "child without parent", Array(), 2, ints({ -1, -1, 1, 0, -1, 0, 0, -1, 0, 1, 2, -1, 0, 0 }), 0, {}, "node Child does not specify its parent node" },
		{ "parent beyond the records", Array(), 2, ints({ -1, -1, 1, 0, -1, 0, 0, 5, 0, 1, 2, -1, 0, 0 }), 0, {}, "n.parent &FLAG_MASK = 5" },
		{ "parent is the node itself", Array(), 2, ints({ -1, -1, 1, 0, -1, 0, 0, 1, 0, 1, 2, -1, 0, 0 }), 0, {}, "comes after it" },
		{ "parent path beyond the paths", Array(), 2, ints({ -1, -1, 1, 0, -1, 0, 0, SceneState::FLAG_PATH_INDEX | 3, 0, 1, 2, -1, 0, 0 }), 0, {}, "node_paths.size()" },
		{ "name beyond the names", Array(), 1, ints({ -1, -1, 1, 9, -1, 0, 0 }), 0, {}, "n.name = 9" },
		{ "class beyond the names", Array(), 1, ints({ -1, -1, 9, 0, -1, 0, 0 }), 0, {}, "n.type = 9" },
		{ "property value beyond the values", one_value, 1, ints({ -1, -1, 1, 0, -1, 1, 0, 4, 0 }), 0, {}, "nprops[j].value = 4" },
		{ "property name beyond the names", one_value, 1, ints({ -1, -1, 1, 0, -1, 1, 9, 0, 0 }), 0, {}, "nprops[j].name = 9" },
		{ "node-reference name beyond the names", one_value, 1, ints({ -1, -1, 1, 0, -1, 1, SceneState::FLAG_PROPERTY_NODE_REF | 9, 0, 0 }), 0, {}, "name_idx = 9" },
		{ "group beyond the names", Array(), 1, ints({ -1, -1, 1, 0, -1, 0, 1, 9 }), 0, {}, "n.groups[j] = 9" },
		{ "owner beyond the records", Array(), 2, ints({ -1, -1, 1, 0, -1, 0, 0, 0, 7, 1, 2, -1, 0, 0 }), 0, {}, "n.owner &FLAG_MASK = 7" },
		{ "instance beyond the values", one_value, 1, ints({ -1, -1, 1, 0, 3, 0, 0 }), 0, {}, "n.instance &FLAG_MASK = 3" },
		{ "instance that is no scene", one_value, 2, ints({ -1, -1, 1, 0, -1, 0, 0, 0, 0, 1, 2, 0, 0, 0 }), 0, {}, "Scene instance is missing." },
		{ "connection source beyond the records", Array(), 1, ints({ -1, -1, 1, 0, -1, 0, 0 }), 1, ints({ 4, 0, 3, 4, 0, 0, 0 }), "c.from &FLAG_MASK = 4" },
		{ "connection target path beyond the paths", Array(), 1, ints({ -1, -1, 1, 0, -1, 0, 0 }), 1, ints({ 0, SceneState::FLAG_PATH_INDEX | 2, 3, 4, 0, 0, 0 }), "c.to &FLAG_MASK" },
		{ "signal beyond the names", Array(), 1, ints({ -1, -1, 1, 0, -1, 0, 0 }), 1, ints({ 0, 0, 9, 4, 0, 0, 0 }), "c.signal = 9" },
		{ "method beyond the names", Array(), 1, ints({ -1, -1, 1, 0, -1, 0, 0 }), 1, ints({ 0, 0, 3, 9, 0, 0, 0 }), "c.method = 9" },
		{ "bound value beyond the values", Array(), 1, ints({ -1, -1, 1, 0, -1, 0, 0 }), 1, ints({ 0, 0, 3, 4, 0, 1, 6, 0 }), "c.binds[j] = 6" },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		Ref<PackedScene> scene;
		scene.instantiate();
		scene->get_state()->set_bundled_scene(stored_scene(c.variants, c.node_count, c.nodes, c.conn_count, c.conns));
		// Shows that the records were taken over, so the null result below comes from
		// instantiating them and not from a state that stayed empty.
		ASSERT_EQ(scene->get_state()->get_node_count(), c.node_count);
		// Created after loading, so only reports made while instantiating can match.
		ErrorCapture capture;
		EXPECT_EQ(scene->instantiate(), nullptr); // Whatever was made is freed (the leak check sees it).
		EXPECT_NE(all_reports(capture).find(c.expected), std::string::npos) << all_reports(capture);
	}

	// A base scene index beyond the values.
	Dictionary with_base = stored_scene(Array(), 1, ints({ -1, -1, TI, 0, -1, 0, 0 }));
	// The root leaves its class to a base scene, and the value table is empty, so index 4 points
	// at nothing. The base state reads as null, and instantiating must name the bad index.
	with_base["base_scene"] = 4;
	Ref<PackedScene> scene;
	scene.instantiate();
	scene->get_state()->set_bundled_scene(with_base);
	EXPECT_EQ(scene->get_state()->get_base_state(), Ref<SceneState>());
	ErrorCapture capture;
	EXPECT_EQ(scene->instantiate(), nullptr);
	EXPECT_NE(all_reports(capture).find("base_scene_idx = 4"), std::string::npos) << all_reports(capture);
}

// The second record instances the very scene it is stored in, so following it would never end.
TEST_F(PackedSceneTest, ASceneThatContainsItselfIsRefusedInsteadOfRecursing) {
	Ref<PackedScene> scene;
	scene.instantiate();
	const Ref<SceneState> state = scene->get_state();
	state->add_node(-1, -1, state->add_name("Node"), state->add_name("Root"), -1, -1);
	state->add_node(0, 0, SceneState::TYPE_INSTANTIATED, state->add_name("Again"), state->add_value(Variant(scene.ptr())), -1);
	ErrorCapture capture;
	EXPECT_EQ(scene->instantiate(), nullptr);
	EXPECT_NE(all_reports(capture).find("contains itself"), std::string::npos) << all_reports(capture);
	// The scene owns the state and the state's value owns the scene. Unless the table is cleared,
	// this cycle keeps both alive after the test.
	state->clear(); // The value table holds the scene itself.
}

// Builds the state record by record, to reach cases that packing a live tree would not produce.
// add_node returns the record's index, which the property and connection calls below use to refer
// to the node.
TEST_F(PackedSceneTest, RecordsBecomeNodesInTheirPlaceWithTheirReferencesAndConnections) {
	Ref<PackedScene> scene;
	scene.instantiate();
	const Ref<SceneState> s = scene->get_state();
	const int32_t root_name = s->add_name("Root");
	const int32_t control = s->add_name("Control");
	const int32_t test_node = s->add_name("PackTestNode");
	const int32_t resource_class = s->add_name("PackTestResource");
	// Root (a Control); First, Second and Third below it, Second asking for position 0; a
	// child of a class that is no node, which becomes a Control like its parent; a
	// placeholder that keeps its node path.
	s->add_node(-1, -1, control, root_name, -1, -1);
	const int32_t first = s->add_node(0, 0, test_node, s->add_name("First"), -1, -1);
	// The last argument is the position among the siblings, where -1 appends. Second is made after
	// First but must end up in front of it.
	const int32_t second = s->add_node(0, 0, test_node, s->add_name("Second"), -1, 0);
	s->add_node(0, 0, test_node, s->add_name("Third"), -1, -1);
	const int32_t odd = s->add_node(0, 0, resource_class, s->add_name("Odd"), -1, -1);
	// The value is only the path as a string. The flag combined with its index marks it as a
	// placeholder, so no scene has to exist at that path.
	const int32_t placeholder = s->add_node(0, 0, SceneState::TYPE_INSTANTIATED, s->add_name("Later"), s->add_value(String("res://packed_scene_test_later.scn")) | SceneState::FLAG_INSTANCE_PLACEHOLDER, -1);
	const int32_t target = s->add_name("target");
	const int32_t path_to_third = s->add_value(NodePath("../Third"));
	// The final true marks the value as a reference to a node: First receives the node behind the
	// path, which can be looked up only once Third exists.
	s->add_node_property(first, target, path_to_third, true); // Third is made after First.
	s->add_node_property(placeholder, target, path_to_third, true);
	s->add_node_property(odd, s->add_name("editor_description"), s->add_value(String("kept")));
	// first.hit -> second.on_plain with flags 1 and two dropped arguments; binds ignored.
	Vector<int32_t> binds;
	// Stored next to two dropped arguments, this value must not reach the callable; the bound
	// count of 0 below checks that.
	binds.push_back(s->add_value(99));
	s->add_connection(first, second, s->add_name("hit"), s->add_name("on_plain"), Object::CONNECT_DEFERRED, 2, binds);

	ErrorCapture capture;
	Node *r = scene->instantiate();
	ASSERT_NE(r, nullptr);
	EXPECT_EQ(r->get_class(), "Control");
	EXPECT_EQ(r->get_name(), StringName("Root"));
	// First, Second, Third, Odd and Later: the class that is no node still yields a child and does
	// not fail the scene.
	ASSERT_EQ(r->get_child_count(), 5);
	EXPECT_EQ(r->get_child(0)->get_name(), StringName("Second"));
	EXPECT_EQ(r->get_child(1)->get_name(), StringName("First"));

	PackTestNode *first_node = Object::cast_to<PackTestNode>(r->get_node(NodePath("First")));
	EXPECT_EQ(first_node->get_target(), r->get_node(NodePath("Third")));
	EXPECT_EQ(first_node->get_owner(), r);

	Node *odd_node = r->get_node(NodePath("Odd"));
	EXPECT_EQ(odd_node->get_class(), "Control");
	EXPECT_EQ(odd_node->get_editor_description(), "kept");
	// The replacement is not silent; the report names the node and the class that could not be
	// created.
	EXPECT_NE(all_reports(capture).find("Node Odd of type PackTestResource cannot be created. A placeholder will be created instead."), std::string::npos);

	InstancePlaceholder *ip = Object::cast_to<InstancePlaceholder>(r->get_node(NodePath("Later")));
	ASSERT_NE(ip, nullptr);
	EXPECT_TRUE(ip->get_scene_instance_load_placeholder());
	EXPECT_EQ(ip->get_instance_path(), "res://packed_scene_test_later.scn");
	// The same kind of reference that became a node for First stays a path here, so it is still
	// available when the real scene replaces the placeholder.
	EXPECT_EQ(ip->get("target"), Variant(NodePath("../Third")));

	List<Object::Connection> conns;
	first_node->get_signal_connection_list("hit", &conns);
	ASSERT_EQ(conns.size(), 1);
	// 19 is the stored 1 plus 18: instantiating adds its own bits and keeps the stored one.
	EXPECT_EQ(conns.front()->get().flags, 19u);
	EXPECT_EQ(conns.front()->get().callable.get_unbound_arguments_count(), 2);
	EXPECT_EQ(conns.front()->get().callable.get_bound_arguments_count(), 0);
	memdelete(r);
}

// One resource is used by two nodes, directly by Top and inside an array by Child. Each
// instantiation must make one copy of it and put that copy in both places.
TEST_F(PackedSceneTest, ResourcesLocalToTheSceneAreCopiedOncePerInstantiation) {
	const Ref<Resource> local = make_named_resource("local", true);
	PackTestNode *top = memnew(PackTestNode);
	top->set_name("Top");
	PackTestNode *child = memnew(PackTestNode);
	child->set_name("Child");
	top->add_child(child);
	child->set_owner(top);
	top->set_data(local);
	Array items;
	items.push_back(Variant(local.ptr()));
	child->set_items(items);
	const Ref<PackedScene> scene = pack_tree(top);
	memdelete(top);

	Node *one = scene->instantiate();
	Node *two = scene->instantiate();
	ASSERT_NE(one, nullptr);
	ASSERT_NE(two, nullptr);
	const Ref<Resource> one_top = Object::cast_to<PackTestNode>(one)->get_data();
	const Array one_items = Object::cast_to<PackTestNode>(one->get_node(NodePath("Child")))->get_items();
	const Ref<Resource> two_top = Object::cast_to<PackTestNode>(two)->get_data();
	EXPECT_NE(one_top, local);
	// The copy knows the root of the instance it was made for.
	EXPECT_EQ(one_top->get_local_scene(), one);
	EXPECT_EQ(one_items[0].get_live_object(), one_top.ptr()); // One copy per scene.
	// The second instance has its own copy, so changing one instance's resource leaves the other
	// alone.
	EXPECT_NE(two_top, one_top);

	// The stored values are untouched: the array still holds the original resource.
	const Ref<SceneState> s = scene->get_state();
	bool found_original = false;
	for (const Variant &v : s->get_variants()) {
		if (v.get_type() == Variant::ARRAY && Array(v).size() == 1) {
			// The array is the stored items list of Child. Had the copy been written into the
			// stored array, later instances would start from the first instance's resource.
			found_original = Array(v)[0].get_live_object() == local.ptr();
		}
	}
	EXPECT_TRUE(found_original);
	memdelete(one);
	memdelete(two);
}

// The record sets "script" twice with "health" in between. Properties are applied in that order,
// so 25 goes to the first script's instance and has to be carried over when the second script
// takes its place.
TEST_F(PackedSceneTest, ChangingTheScriptKeepsTheValuesBothScriptsHave) {
	const auto make_script = []() {
		Ref<script_test::ProbeScript> script;
		script.instantiate();
		// Matches the class of the node the scripts are attached to below.
		script->instance_base_type = "Node";
		return script;
	};
	const Ref<script_test::ProbeScript> first = make_script();
	const Ref<script_test::ProbeScript> second = make_script();
	Ref<PackedScene> scene;
	scene.instantiate();
	const Ref<SceneState> s = scene->get_state();
	const int32_t node = s->add_node(-1, -1, s->add_name("Node"), s->add_name("Scripted"), -1, -1);
	const int32_t script_name = s->add_name("script");
	s->add_node_property(node, script_name, s->add_value(Variant(first.ptr())));
	s->add_node_property(node, s->add_name("health"), s->add_value(25));
	s->add_node_property(node, script_name, s->add_value(Variant(second.ptr())));

	Node *n = scene->instantiate();
	ASSERT_NE(n, nullptr);
	EXPECT_EQ(n->get_script().get_live_object(), second.ptr());
	EXPECT_EQ(n->get("health"), Variant(25)); // A fresh instance of the second would say 10.
	memdelete(n);
}
