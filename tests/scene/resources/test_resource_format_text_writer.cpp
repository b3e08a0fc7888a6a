// Tests of writing text resources: the exact layout (header fields, ids, sections, blank
// lines) on small graphs, the format version, key quoting, ids of sub-resources, the cases
// where a reference is written as null, and that a save never leaves a broken file behind.

#include "tests/scene/resources/resource_text_test_helpers.h"

#include "core/io/missing_resource.h"
#include "scene/main/node.h"
#include "scene/register_scene_types.h"

namespace resource_text_test {

namespace {

// Builds small resource graphs in memory, saves them through the fixture's text saver and compares
// the file text with literals. Most expectations rest on one distinction: a resource with a path
// of its own becomes an ext_resource line, while one without becomes a sub_resource section inside
// the file. This function makes the leaves for both kinds; a path gives the first kind, and a
// given id fixes the name that the saver would otherwise draw. Where a test reads its file back,
// it ignores the cache, so the result is built from the text and not handed over from the graph
// just saved.
Ref<TestLeafResource> make_leaf(int64_t p_value, const String &p_path = String(), const String &p_id = String()) {
	Ref<TestLeafResource> leaf;
	leaf.instantiate();
	leaf->value = p_value;
	if (!p_path.is_empty()) {
		leaf->set_path(p_path);
	}
	if (!p_id.is_empty()) {
		leaf->set_scene_unique_id(p_id);
	}
	return leaf;
}

} // namespace

// load_steps counts the sections to load: one external, two sub-resources and the main resource
// make 4. The sub-resource sections follow the walk over the graph, not the order of the lines
// under [resource]: the unnamed leaf, met first in items, precedes "a", although the sub line is
// printed before items.
TEST_F(ResourceTextTest, WritesResourceSectionsInTheFormatsLayout) {
	Ref<TestLeafResource> external = make_leaf(3, "res://g/ext.testres");
	Ref<TestLeafResource> named = make_leaf(5, String(), "a");
	Ref<TestLeafResource> unnamed = make_leaf(6);
	Ref<TestHolderResource> holder;
	holder.instantiate();
	holder->sub = Variant(named.ptr());
	holder->always = Variant(external.ptr());
	holder->items.push_back(Variant(unnamed.ptr()));
	// External and named are each referenced twice, here and through a property. Each still gets
	// one section or line, and both references carry the same id.
	holder->items.push_back(Variant(external.ptr()));
	holder->items.push_back(Variant(named.ptr()));

	std::filesystem::create_directories(resource_loader_test::TestSettings::folder() / "g");
	const std::string saved = saved_text(holder, "g/main.tres");
	// The unnamed sub-resource got its class name and five drawn characters.
	const std::string drawn = text(unnamed->get_scene_unique_id());
	// The prefix has 17 characters, so the whole id has 22. This is an ASSERT because the expected
	// text below is put together from the drawn id.
	ASSERT_EQ(drawn.size(), std::string("TestLeafResource_").size() + 5);
	// Searching backwards from position 0 can match only at the start, so a result of 0 means
	// "starts with". The same idiom returns in later tests.
	EXPECT_EQ(drawn.rfind("TestLeafResource_", 0), 0u);
	EXPECT_EQ(saved,
			"[vx_resource type=\"TestHolderResource\" load_steps=4 format=3]\n"
			"\n"
			"[ext_resource type=\"TestLeafResource\" path=\"res://g/ext.testres\" id=\"1\"]\n"
			"\n"
			"[sub_resource type=\"TestLeafResource\" id=\"" +
					drawn + "\"]\n"
							"value = 6\n"
							"\n"
							"[sub_resource type=\"TestLeafResource\" id=\"a\"]\n"
							"value = 5\n"
							"\n"
							"[resource]\n"
							"sub = SubResource(\"a\")\n"
							"always = ExtResource(\"1\")\n"
							"items = [SubResource(\"" +
					drawn + "\"), ExtResource(\"1\"), SubResource(\"a\")]\n");

	// Saving the same graph to the same path again gives the same file.
	unnamed->set_scene_unique_id("");
	// With its id cleared, the leaf has to be given one again. Five newly drawn characters would
	// hardly match the old ones, so equal text shows that the earlier id came back, which keeps
	// repeated saves free of needless differences.
	EXPECT_EQ(saved_text(holder, "g/main.tres"), saved);
	EXPECT_EQ(text(unnamed->get_scene_unique_id()), drawn);

	// And it reads back to the same graph.
	Ref<Resource> loaded = text_loader->load("res://g/main.tres", "", nullptr, false, nullptr, ResourceFormatLoader::CACHE_MODE_IGNORE);
	ASSERT_TRUE(loaded.is_valid());
	const Array items = loaded->get("items");
	// Must stop the test on failure, since the lines below index into the array.
	ASSERT_EQ(items.size(), 3);
	EXPECT_EQ(Object::cast_to<TestLeafResource>(items[0].get_live_object())->value, 6);
	// Compares object identity, not values: both uses of SubResource("a") have to resolve to one
	// shared object, not to two equal copies.
	EXPECT_EQ(items[2].get_live_object(), loaded->get("sub").get_live_object());
}

TEST_F(ResourceTextTest, WritesAPlainResourceWithTheShortestHeader) {
	// No sub-resources, no external resources, only defaults: no load_steps, no lines.
	EXPECT_EQ(saved_text(make_leaf(0), "plain.tres"), "[vx_resource type=\"TestLeafResource\" format=3]\n\n[resource]\n");
	// A resource that must not be saved leaves only the header.
	Ref<TestLeafResource> skipped = make_leaf(4);
	// The value 4 is not the default, so it would need a line. Its absence, along with that of the
	// [resource] heading, comes from this meta entry alone.
	skipped->set_meta("_skip_save_", true);
	EXPECT_EQ(saved_text(skipped, "skipped.tres"), "[vx_resource type=\"TestLeafResource\" format=3]\n\n");
}

TEST_F(ResourceTextTest, NumbersExternalResourcesInOrderOfDiscovery) {
	Ref<TestHolderResource> holder;
	holder.instantiate();
	for (int i = 0; i < 10; i++) {
		// Paths count down while ids count up: i = 0 gives e9 with id 1, and i = 9 gives e0 with
		// id 10. Numbering by sorted path would therefore fail. Ten entries also take the ids to
		// two digits, where sorting them as text would put "10" before "2".
		holder->items.push_back(Variant(make_leaf(i, "res://e" + String::num_int64(9 - i) + ".testres").ptr()));
	}
	// Met again through a property walked later: keeps its first id.
	holder->never = holder->items[9];
	const std::string saved = saved_text(holder, "many.tres");
	std::string expected_lines;
	for (int i = 0; i < 10; i++) {
		expected_lines += "[ext_resource type=\"TestLeafResource\" path=\"res://e" + std::to_string(9 - i) + ".testres\" id=\"" + std::to_string(i + 1) + "\"]\n";
	}
	// Ten externals and the main resource give load_steps=11. The search text includes the blank
	// lines on both sides, so it also proves that the external lines stand together with nothing
	// between them.
	EXPECT_NE(saved.find("load_steps=11 format=3]\n\n" + expected_lines + "\n[resource]\n"), std::string::npos) << saved;
	EXPECT_NE(saved.find("never = ExtResource(\"10\")\n"), std::string::npos) << saved;
}

TEST_F(ResourceTextTest, ChoosesTheFormatByWhatTheGraphHolds) {
	struct Case {
		Variant bytes;
		const char *format;
	};
	// The two lengths sit on either side of the limit: 64 bytes still give format 3, and 65 give
	// format 4.
	Vector<uint8_t> short_bytes;
	short_bytes.resize(64);
	Vector<uint8_t> long_bytes;
	long_bytes.resize(65);
	PackedVector4Array vectors;
	vectors.push_back(Vector4(1, 2, 3, 4));
	for (const Case &c : { Case{ short_bytes, "format=3" }, Case{ long_bytes, "format=4" } }) {
		Ref<TestHolderResource> holder;
		holder.instantiate();
		holder->bytes = c.bytes;
		const std::string saved = saved_text(holder, "bytes.tres");
		EXPECT_NE(saved.find(c.format), std::string::npos) << saved;
	}
	// A vector-4 array anywhere makes the file format 4, and its byte arrays compact.
	Ref<TestHolderResource> holder;
	holder.instantiate();
	holder->bytes = short_bytes;
	// The same 64 bytes gave format 3 in the loop above, so the change to format 4 comes from this
	// array. It sits inside a dictionary, which shows that the check looks into containers and not
	// just at property values.
	holder->table["v"] = vectors;
	const std::string saved = saved_text(holder, "vectors.tres");
	EXPECT_NE(saved.find("format=4"), std::string::npos) << saved;
	// Looks for the start of the plain decimal list, the form the bytes must not take here.
	EXPECT_EQ(saved.find("PackedByteArray(0, 0"), std::string::npos) << saved;
	Ref<Resource> loaded = text_loader->load("res://vectors.tres", "", nullptr, false, nullptr, ResourceFormatLoader::CACHE_MODE_IGNORE);
	ASSERT_TRUE(loaded.is_valid());
	EXPECT_EQ(PackedByteArray(loaded->get("bytes")).size(), 64);
}

TEST_F(ResourceTextTest, QuotesPropertyNamesThatCannotStandBare) {
	struct Case {
		std::string name;
		std::string line;
	};
	// Entry i is saved with the value i + 1. The slash and colon of the last name need no quotes,
	// and the newline in front of its expected line pins it to the start of a line. In the third
	// name the hex escape ends only because m is not a hex digit; a letter from a to f there would
	// be read into the escape.
	const std::vector<Case> cases = {
		{ "a b", "\"a b\" = 1\n" },
		{ "x=y", "\"x=y\" = 2\n" },
		{ "n\xc3\xa4me", "\"n\xc3\xa4me\" = 3\n" },
		{ "q\"uo\\te", "\"q\\\"uo\\\\te\" = 4\n" },
		{ "semi;colon", "\"semi;colon\" = 5\n" },
		{ "group/sub:part", "\ngroup/sub:part = 6\n" },
	};
	Ref<TextAnyNames> res;
	res.instantiate();
	for (size_t i = 0; i < cases.size(); i++) {
		// Decoding as UTF-8 turns the bytes c3 a4 into one character of the name. Each name has
		// its own value, so a name read back as another one would show.
		res->set(StringName(String::utf8(cases[i].name.c_str())), int64_t(i + 1));
	}
	const std::string saved = saved_text(res, "keys.tres");
	Ref<Resource> loaded = text_loader->load("res://keys.tres", "", nullptr, false, nullptr, ResourceFormatLoader::CACHE_MODE_IGNORE);
	ASSERT_TRUE(loaded.is_valid());
	for (size_t i = 0; i < cases.size(); i++) {
		SCOPED_TRACE(cases[i].name);
		EXPECT_NE(saved.find(cases[i].line), std::string::npos) << saved;
		// Each reads back under its own name.
		EXPECT_EQ(int64_t(loaded->get(StringName(String::utf8(cases[i].name.c_str())))), int64_t(i + 1));
	}
}

// The first leaf met keeps the shared id, and the later one is given a new one built from its
// class name. Without that, SubResource("same") would be ambiguous in the file.
TEST_F(ResourceTextTest, RenamesSubResourcesWhoseIdsCollideAndWritesMissingClasses) {
	Ref<TestLeafResource> first = make_leaf(1, String(), "same");
	Ref<TestLeafResource> second = make_leaf(2, String(), "same");
	Ref<MissingResource> missing;
	missing.instantiate();
	// The original class supplies both the written type and the prefix of the drawn id, so the
	// file keeps naming GoneClass and not the class that stands in for it.
	missing->set_original_class("GoneClass");
	Ref<TestHolderResource> holder;
	holder.instantiate();
	holder->items.push_back(Variant(first.ptr()));
	holder->items.push_back(Variant(second.ptr()));
	holder->items.push_back(Variant(missing.ptr()));
	const std::string saved = saved_text(holder, "ids.tres", ResourceSaver::FLAG_REPLACE_SUBRESOURCE_PATHS);
	EXPECT_EQ(text(first->get_scene_unique_id()), "same");
	// The new id is stored on the resource itself, not just written to the file, so it can be read
	// here after the save.
	const std::string renamed = text(second->get_scene_unique_id());
	EXPECT_EQ(renamed.rfind("TestLeafResource_", 0), 0u);
	EXPECT_NE(saved.find("[sub_resource type=\"GoneClass\" id=\"GoneClass_"), std::string::npos) << saved;
	// The sub-resources took over their paths in the file.
	EXPECT_EQ(text(second->get_path()), "res://ids.tres::" + renamed);
}

TEST_F(ResourceTextTest, WritesNullForReferencesThatCannotBeStored) {
	// A resource that refers to the file being written: reported, and null in the file,
	// which still loads.
	Ref<TestHolderResource> holder;
	holder.instantiate();
	// This path has to equal the target of the save below, because it is what makes the reference
	// from inner back to holder a reference to the file being written.
	holder->set_path("res://self.tres");
	Ref<TestHolderResource> inner;
	inner.instantiate();
	inner->always = Variant(holder.ptr());
	holder->sub = Variant(inner.ptr());
	// Having a path, this leaf would normally become an ext_resource line. The meta entry turns
	// the reference into null instead, and no external line is left behind.
	Ref<TestLeafResource> skipped = make_leaf(9, "res://skip.testres");
	skipped->set_meta("_skip_save_", true);
	holder->never = Variant(skipped.ptr());
	{
		// The block ends this capture before the load below and before the second capture further
		// down.
		ErrorCapture capture;
		const std::string saved = saved_text(holder, "self.tres");
		EXPECT_EQ(capture.last().error, "Circular reference to resource being saved found: 'res://self.tres' will be null next time it's loaded.");
		EXPECT_NE(saved.find("always = null\n"), std::string::npos) << saved;
		EXPECT_NE(saved.find("never = null\n"), std::string::npos) << saved;
		EXPECT_EQ(saved.find("ext_resource"), std::string::npos) << saved;
	}
	Ref<Resource> loaded = text_loader->load("res://self.tres", "", nullptr, false, nullptr, ResourceFormatLoader::CACHE_MODE_IGNORE);
	ASSERT_TRUE(loaded.is_valid());
	ASSERT_NE(Object::cast_to<Resource>(loaded->get("sub").get_live_object()), nullptr);
	inner->always = Variant(); // Break the cycle so that both are freed.

	// Two built-in resources that refer to each other: the one written first cannot name
	// the other yet.
	Ref<TestHolderResource> cycle_a;
	cycle_a.instantiate();
	Ref<TestHolderResource> cycle_b;
	cycle_b.instantiate();
	cycle_a->sub = Variant(cycle_b.ptr());
	cycle_b->sub = Variant(cycle_a.ptr());
	Ref<TestHolderResource> top;
	top.instantiate();
	// None of the three has a path, so all are built into the file; this is a cycle between
	// sub-resources and not the reference to the target tested above. Top refers only to cycle_a,
	// and cycle_b is reached through it.
	top->sub = Variant(cycle_a.ptr());
	ErrorCapture capture;
	const std::string saved = saved_text(top, "cycle.tres");
	EXPECT_EQ(capture.last().message, "Resource was not pre cached for the resource section, bug?");
	EXPECT_NE(saved.find("sub = null\n"), std::string::npos) << saved;
	cycle_a->sub = Variant(); // Break the cycle so that both are freed.
}

TEST_F(ResourceTextTest, KeepsTheOldFileWhenASaveCannotComplete) {
	write("kept.tres", "old contents");
	// The temporary beside the target cannot be made: a folder stands in its way.
	std::filesystem::create_directories(resource_loader_test::TestSettings::folder() / "kept.tres.tmp");
	{
		ErrorCapture capture;
		// The save fails while opening the temporary, before the target is touched, which is why
		// the old contents are still there below.
		EXPECT_EQ(text_saver->save(make_leaf(1), "res://kept.tres"), ERR_CANT_OPEN);
		EXPECT_EQ(capture.last().message, "Cannot save file 'res://kept.tres'.");
	}
	EXPECT_EQ(read_file("kept.tres"), "old contents");
	// The folder has to go first, or the next save would fail in the same way.
	std::filesystem::remove_all(resource_loader_test::TestSettings::folder() / "kept.tres.tmp");
	EXPECT_EQ(text_saver->save(make_leaf(1), "res://kept.tres"), OK);
	// After a successful save the temporary is gone and only the finished target remains.
	EXPECT_FALSE(file_exists("kept.tres.tmp"));
	EXPECT_EQ(read_file("kept.tres"), "[vx_resource type=\"TestLeafResource\" format=3]\n\n[resource]\nvalue = 1\n");

	// A scene path takes only packed scenes; nothing is touched.
	EXPECT_EQ(text_saver->save(make_leaf(1), "res://kept.tscn"), ERR_FILE_UNRECOGNIZED);
	EXPECT_FALSE(file_exists("kept.tscn"));
	List<String> extensions;
	text_saver->get_recognized_extensions(make_leaf(1), &extensions);
	Ref<PackedScene> scene;
	scene.instantiate();
	// Both calls add to the same list: the plain resource contributes tres, the scene tscn.
	text_saver->get_recognized_extensions(scene, &extensions);
	EXPECT_EQ(texts(extensions), (std::vector<std::string>{ "tres", "tscn" }));
}

} // namespace resource_text_test

namespace resource_text_test {

TEST_F(ResourceTextTest, WritesAPackedSceneAndReadsItBackToAnEqualTree) {
	register_scene_types();
	// The external has to exist as a real file here, because the scene is loaded back and its
	// ExtResource reference has to be resolved.
	write("ext.testres", "value 3\n");
	// Loaded through ResourceLoader, not made with make_leaf, so that it is the object registered
	// for this path. Reading the scene back is later expected to yield this same object.
	Ref<TestLeafResource> external = Object::cast_to<TestLeafResource>(ResourceLoader::load("res://ext.testres").ptr());
	ASSERT_TRUE(external.is_valid());
	Node *root = memnew(Node);
	root->set_name("Root");
	Node *a = memnew(Node);
	a->set_name("A");
	root->add_child(a);
	// Packing stores the nodes that root owns, so a node without an owner would be missing from
	// the file. The owner is set after add_child because it has to be an ancestor of the node.
	a->set_owner(root);
	// Added as g2 and then g1, but expected as g1, g2: the file lists groups sorted, so the order
	// of adding does not change the text.
	a->add_to_group("g2", true);
	a->add_to_group("g1", true);
	a->set_meta("ext", Variant(external.ptr()));
	Node *b = memnew(Node);
	b->set_name("B");
	a->add_child(b);
	b->set_owner(root);
	b->set_meta("leaf", Variant(make_leaf(5).ptr()));
	// Only persistent connections are packed. Persist alone is the usual case and is written
	// without flags; the second connection below adds deferred, which gives 1 + 2 and so flags=3.
	a->connect("tree_entered", Callable(root, "queue_free"), Object::CONNECT_PERSIST);
	const Variant bound[2] = { 7, "x" };
	// bindp takes an array of pointers to variants, so both arrays have to live until the call.
	const Variant *bound_pointers[2] = { &bound[0], &bound[1] };
	a->connect("tree_exited", Callable(b, "queue_free").bindp(bound_pointers, 2), Object::CONNECT_PERSIST | Object::CONNECT_DEFERRED);

	Ref<PackedScene> scene;
	scene.instantiate();
	ASSERT_EQ(scene->pack(root), OK);
	// One external, one sub-resource and the scene make load_steps=3. The root has no parent
	// field, its children name it as ".", and deeper nodes give their path from the root without
	// the root's name, so B has parent "A".
	const std::string saved = saved_text(scene, "scene.tscn");
	// Read after the save, since it is the save that gives the leaf its id.
	const std::string drawn = text(Object::cast_to<Resource>(b->get_meta("leaf").get_live_object())->get_scene_unique_id());
	EXPECT_EQ(saved,
			"[vx_scene load_steps=3 format=3]\n"
			"\n"
			"[ext_resource type=\"TestLeafResource\" path=\"res://ext.testres\" id=\"1\"]\n"
			"\n"
			"[sub_resource type=\"TestLeafResource\" id=\"" +
					drawn + "\"]\n"
							"value = 5\n"
							"\n"
							"[node name=\"Root\" type=\"Node\"]\n"
							"\n"
							"[node name=\"A\" type=\"Node\" parent=\".\" groups=[\"g1\", \"g2\"]]\n"
							"metadata/ext = ExtResource(\"1\")\n"
							"\n"
							"[node name=\"B\" type=\"Node\" parent=\"A\"]\n"
							"metadata/leaf = SubResource(\"" +
					drawn + "\")\n"
							"\n"
							"[connection signal=\"tree_entered\" from=\"A\" to=\".\" method=\"queue_free\"]\n"
							"[connection signal=\"tree_exited\" from=\"A\" to=\"A/B\" method=\"queue_free\" flags=3 binds= [7, \"x\"]]\n");

	Error err = FAILED;
	Ref<Resource> loaded = text_loader->load("res://scene.tscn", "", &err, false, nullptr, ResourceFormatLoader::CACHE_MODE_IGNORE);
	ASSERT_EQ(err, OK);
	Node *copy = Object::cast_to<PackedScene>(loaded.ptr())->instantiate();
	ASSERT_NE(copy, nullptr);
	EXPECT_EQ(text(String(copy->get_name())), "Root");
	ASSERT_EQ(copy->get_child_count(), 1);
	Node *copy_a = copy->get_child(0);
	EXPECT_EQ(text(String(copy_a->get_name())), "A");
	EXPECT_TRUE(copy_a->is_in_group("g1"));
	EXPECT_TRUE(copy_a->is_in_group("g2"));
	// Ignoring the cache applies to the scene being read, not to what it refers to: the external
	// is still the object held above.
	EXPECT_EQ(copy_a->get_meta("ext").get_live_object(), external.ptr());
	ASSERT_EQ(copy_a->get_child_count(), 1);
	Node *copy_b = copy_a->get_child(0);
	EXPECT_EQ(copy_b->get_owner(), copy);
	TestLeafResource *leaf = Object::cast_to<TestLeafResource>(copy_b->get_meta("leaf").get_live_object());
	ASSERT_NE(leaf, nullptr);
	EXPECT_EQ(leaf->value, 5);
	// The target is the copied root. The connection was stored as a path and has to be resolved
	// within the new tree, not to the original root.
	EXPECT_TRUE(copy_a->is_connected("tree_entered", Callable(copy, "queue_free")));
	List<Object::Connection> connections;
	copy_a->get_signal_connection_list("tree_exited", &connections);
	ASSERT_EQ(connections.size(), 1);
	EXPECT_EQ(connections.front()->get().callable.get_bound_arguments_count(), 2);

	// Written again from the loaded scene, the file is the same.
	EXPECT_EQ(saved_text(loaded, "scene.tscn"), saved);
	// Nodes are not reference counted, so both trees are freed by hand; deleting a root also
	// deletes its children.
	memdelete(copy);
	memdelete(root);
}

} // namespace resource_text_test

namespace resource_text_test {

// Fills the scene state by hand, because it needs field combinations that are awkward to get from
// a live tree. Names, values and node paths go into tables, and the add_ calls return the indices
// that add_node takes. There, -1 means that a field is absent, so the root line shows only name
// and type.
TEST_F(ResourceTextTest, WritesEveryNodeFieldInItsPlace) {
	Ref<PackedScene> sub;
	sub.instantiate();
	// The path alone makes this scene external. It is never written to disk, which is enough here
	// because the saved file is not loaded back.
	sub->set_path("res://sub.tscn");
	Ref<PackedScene> scene;
	scene.instantiate();
	const Ref<SceneState> state = scene->get_state();
	const int32_t node_type = state->add_name("Node");
	const int32_t dot = state->add_node_path(NodePath("."));
	state->add_node(-1, -1, node_type, state->add_name("Root"), -1, -1);
	// An instanced node has no type of its own, so the line shows instance in place of type. Owner
	// 0 means the root and is left out; the final 2 becomes index="2".
	state->add_node(dot, 0, SceneState::TYPE_INSTANTIATED, state->add_name("I"), state->add_value(Variant(sub.ptr())), 2);
	const int32_t placeholder = state->add_node(dot, state->add_node_path(NodePath("I")), node_type, state->add_name("P"),
			state->add_value("res://p.tscn") | SceneState::FLAG_INSTANCE_PLACEHOLDER, -1);
	// The final true marks the value as a path to be resolved to a node, and that puts the
	// property's name into node_paths on the node's line.
	state->add_node_property(placeholder, state->add_name("target"), state->add_value(NodePath("../I")), true);
	state->add_editable_instance(NodePath("I"));

	EXPECT_EQ(saved_text(scene, "fields.tscn"),
			"[vx_scene load_steps=2 format=3]\n"
			"\n"
			"[ext_resource type=\"PackedScene\" path=\"res://sub.tscn\" id=\"1\"]\n"
			"\n"
			"[node name=\"Root\" type=\"Node\"]\n"
			"\n"
			"[node name=\"I\" parent=\".\" index=\"2\" instance=ExtResource(\"1\")]\n"
			"\n"
			"[node name=\"P\" type=\"Node\" parent=\".\" owner=\"I\" node_paths=PackedStringArray(\"target\") instance_placeholder=\"res://p.tscn\"]\n"
			"target = NodePath(\"../I\")\n"
			"\n"
			"[editable path=\"I\"]\n");

	// Saved as a resource file, a scene is an ordinary resource with its stored dictionary.
	const std::string as_resource = saved_text(scene, "fields.tres");
	// The count is still 2, since the stored dictionary refers to the same external scene.
	EXPECT_EQ(as_resource.rfind("[vx_resource type=\"PackedScene\" load_steps=2 format=3]\n", 0), 0u) << as_resource;
	EXPECT_NE(as_resource.find("[resource]\n_bundled = {"), std::string::npos) << as_resource;
	EXPECT_EQ(as_resource.find("[node"), std::string::npos) << as_resource;
}

} // namespace resource_text_test

namespace resource_text_test {

TEST_F(ResourceTextTest, LeavesOutEditorPropertiesAndWritesMissingResourcesInTheirPlace) {
	Ref<TextAnyNames> any;
	any.instantiate();
	any->set("__editor_state", 1);
	// Contains the word editor but lacks the leading underscores, so it has to survive the flag
	// that drops __editor_state.
	any->set("my_editor", 2);
	const std::string kept = saved_text(any, "editor.tres");
	EXPECT_NE(kept.find("__editor_state = 1\n"), std::string::npos) << kept;
	const std::string omitted = saved_text(any, "editor.tres", ResourceSaver::FLAG_OMIT_EDITOR_PROPERTIES);
	EXPECT_EQ(omitted.find("__editor_state"), std::string::npos) << omitted;
	EXPECT_NE(omitted.find("my_editor = 2\n"), std::string::npos) << omitted;

	// A resource that failed to load is kept in the meta entry; it is written as the
	// property's value, and the entry itself is not written.
	Ref<TestLeafResource> placeholder = make_leaf(4, String(), "kept");
	Ref<TestHolderResource> holder;
	holder.instantiate();
	Dictionary missing;
	// The key is the name of the property that lost its value. holder->sub itself stays unset, so
	// the sub line expected below can come only from this entry.
	missing["sub"] = Variant(placeholder.ptr());
	holder->set_meta("_missing_resources", missing);
	const std::string saved = saved_text(holder, "missing.tres");
	EXPECT_NE(saved.find("[sub_resource type=\"TestLeafResource\" id=\"kept\"]\nvalue = 4\n"), std::string::npos) << saved;
	EXPECT_NE(saved.find("[resource]\nsub = SubResource(\"kept\")\n"), std::string::npos) << saved;
	EXPECT_EQ(saved.find("_missing_resources"), std::string::npos) << saved;
}

} // namespace resource_text_test

namespace resource_text_test {

// Names read from a file may be anything; written back they must not break the file.
TEST_F(ResourceTextTest, EscapesClassNamesThatCameFromAFile) {
	Ref<PackedScene> scene;
	scene.instantiate();
	const Ref<SceneState> state = scene->get_state();
	// Written unescaped, the quotes in this class name would end the type string early, and its
	// bracket could close the heading. The state is filled directly because no node of such a
	// class can be created.
	state->add_node(-1, -1, state->add_name("[\"g\"]"), state->add_name("Root"), -1, -1);
	const std::string saved = saved_text(scene, "odd.tscn");
	EXPECT_NE(saved.find("[node name=\"Root\" type=\"[\\\"g\\\"]\"]\n"), std::string::npos) << saved;
	Error err = FAILED;
	Ref<Resource> loaded = text_loader->load("res://odd.tscn", "", &err, false, nullptr, ResourceFormatLoader::CACHE_MODE_IGNORE);
	ASSERT_EQ(err, OK);
	// Reads the type from the state and does not instantiate the scene, as the class does not
	// exist.
	EXPECT_EQ(text(String(Object::cast_to<PackedScene>(loaded.ptr())->get_state()->get_node_type(0))), "[\"g\"]");
}

} // namespace resource_text_test

namespace resource_text_test {

TEST_F(ResourceTextTest, SceneRegistrationAddsTheTextFormats) {
	// The registries are static and shared by the tests in a process. The fixture's own saver and
	// loader are taken out first so that the save and load below have to be served by the formats
	// that registration adds.
	ResourceSaver::remove_resource_format_saver(text_saver);
	ResourceLoader::remove_resource_format_loader(text_loader);
	register_scene_types();
	ASSERT_EQ(ResourceSaver::save(make_leaf(2), "res://registered.tres"), OK);
	EXPECT_EQ(read_file("registered.tres"), "[vx_resource type=\"TestLeafResource\" format=3]\n\n[resource]\nvalue = 2\n");
	Ref<Resource> loaded = ResourceLoader::load("res://registered.tres", "", ResourceFormatLoader::CACHE_MODE_IGNORE);
	ASSERT_TRUE(loaded.is_valid());
	EXPECT_EQ(int64_t(loaded->get("value")), 2);
	ResourceSaver::add_resource_format_saver(text_saver);
}

} // namespace resource_text_test
