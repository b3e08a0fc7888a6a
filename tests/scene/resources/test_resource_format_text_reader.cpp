// Tests of reading text resources and scenes: sections, references, identifiers, cache modes
// and progress, the refusals of malformed text with their messages and line numbers, and the
// format loader's header queries.

#include "tests/scene/resources/resource_text_test_helpers.h"

#include "core/io/resource_uid.h"

namespace resource_text_test {

TEST_F(ResourceTextTest, ReadsSubResourcesExternalResourcesAndEveryReferenceForm) {
	write("d/leaf.testres", "value 3\n");
	write("d/other.testres", "value 4\n");
	// An old numeric id on the external tag, referred to by number and by string; a relative
	// path; a bare key with a blank inside; a quoted key; a comment; a tag over two lines.
	const std::string file = "[vx_resource type=\"TestHolderResource\" load_steps=5 format=3]\n"
							 "\n"
							 "[ext_resource type=\"TestLeafResource\" path=\"leaf.testres\" id=1]\n"
							 "[ext_resource path=\"res://d/other.testres\" id=\"2_x\"\n"
							 "    type=\"TestLeafResource\"]\n"
							 "\n"
							 "[sub_resource type=\"TestLeafResource\" id=\"a\"]\n"
							 "val ue = 5 ; the blank vanishes\n"
							 "\n"
							 "[sub_resource type=\"TestLeafResource\" id=\"b\"]\n"
							 "value = 6\n"
							 "\n"
							 "[resource]\n"
							 "sub = SubResource(\"a\")\n"
							 "always = ExtResource(1)\n"
							 "items = [SubResource(\"b\"), ExtResource(\"1\"), ExtResource(\"2_x\"), Resource(\"res://d/other.testres\")]\n"
							 "\"table\" = {\n"
							 "\"k\": 2\n"
							 "}\n";
	// The header's load_steps=5 matches the content: two external resources, two sub-resources and
	// the main resource.
	write("d/main.tres", file);
	std::atomic<float> progress{ 0.0f };
	// Starting from FAILED shows that the loader itself writes OK; a load that left the variable
	// alone would not pass.
	Error err = FAILED;
	Ref<Resource> res = text_loader->load("res://d/main.tres", "", &err, false, &progress, ResourceFormatLoader::CACHE_MODE_REUSE);
	ASSERT_EQ(err, OK);
	EXPECT_EQ(progress.load(), 1.0f);
	TestHolderResource *holder = Object::cast_to<TestHolderResource>(res.ptr());
	ASSERT_NE(holder, nullptr);
	EXPECT_EQ(text(holder->get_path()), "res://d/main.tres");

	TestLeafResource *a = Object::cast_to<TestLeafResource>(holder->sub.get_live_object());
	ASSERT_NE(a, nullptr);
	// The file writes this key as "val ue"; the blank is dropped and the value reaches the
	// property "value".
	EXPECT_EQ(a->value, 5);
	// A sub-resource's path is the file's path, "::" and its id. The cache test below relies on
	// the same form to plant resources for the loader to find.
	EXPECT_EQ(text(a->get_path()), "res://d/main.tres::a");
	EXPECT_EQ(text(a->get_scene_unique_id()), "a");

	TestLeafResource *leaf = Object::cast_to<TestLeafResource>(holder->always.get_live_object());
	ASSERT_NE(leaf, nullptr);
	EXPECT_EQ(leaf->value, 3);
	EXPECT_EQ(text(leaf->get_path()), "res://d/leaf.testres");
	ASSERT_EQ(holder->items.size(), 4);
	EXPECT_EQ(Object::cast_to<TestLeafResource>(holder->items[0].get_live_object())->value, 6);
	// The id is written as the number 1 on the tag and used once as a number and once as a string.
	// All three forms must lead to the same entry, so the object is the same one and not a second
	// load.
	EXPECT_EQ(holder->items[1].get_live_object(), leaf);
	TestLeafResource *other = Object::cast_to<TestLeafResource>(holder->items[2].get_live_object());
	ASSERT_NE(other, nullptr);
	EXPECT_EQ(other->value, 4);
	// Resource() with a path gives the very object that the external tag for that path gave,
	// because in the reuse mode the path is served from the cache.
	EXPECT_EQ(holder->items[3].get_live_object(), other);
	EXPECT_EQ(int64_t(holder->table["k"]), 2);

	// With sub-threads the external resources load on the pool while the file is read.
	Ref<Resource> threaded = text_loader->load("res://d/main.tres", "", &err, true, nullptr, ResourceFormatLoader::CACHE_MODE_IGNORE);
	// The first result is still alive under this path, so the ignore mode is what makes this a
	// real second read. Passing null for the progress is allowed.
	ASSERT_EQ(err, OK);
	EXPECT_EQ(Object::cast_to<TestLeafResource>(threaded->get("always").get_live_object())->value, 3);
}

TEST_F(ResourceTextTest, PrefersARegisteredUidToTheWrittenPath) {
	ResourceUID uids;
	// The two files differ only in their number, so the value read later tells which path was
	// followed: 8 for the path registered with the uid, 1 for the path written in the tag.
	write("moved.testres", "value 8\n");
	write("stale.testres", "value 1\n");
	// Only 7 is registered. The id 8 turns into well-formed text but leads to no path, which
	// forces the fallback to the written one.
	uids.add_id(7, "res://moved.testres");
	const String known = uids.id_to_text(7);
	const String unknown = uids.id_to_text(8);
	ErrorCapture capture;
	Ref<Resource> res = load_text("u.tres",
			"[vx_resource type=\"TestHolderResource\" format=3]\n"
			"[ext_resource type=\"TestLeafResource\" uid=\"" +
					text(known) + "\" path=\"res://stale.testres\" id=\"1\"]\n"
								  "[ext_resource type=\"TestLeafResource\" uid=\"" +
					text(unknown) + "\" path=\"res://stale.testres\" id=\"2\"]\n"
									"[resource]\nsub = ExtResource(\"1\")\nalways = ExtResource(\"2\")\n");
	ASSERT_TRUE(res.is_valid());
	EXPECT_EQ(Object::cast_to<TestLeafResource>(res->get("sub").get_live_object())->value, 8);
	EXPECT_EQ(Object::cast_to<TestLeafResource>(res->get("always").get_live_object())->value, 1);
	// An unknown uid is reported but does not fail the load. The line is 3, where the second
	// external tag stands.
	EXPECT_EQ(capture.last().error, "res://u.tres:3 - ext_resource, invalid UID: " + text(unknown) + " - using text path instead: res://stale.testres");
}

TEST_F(ResourceTextTest, CacheModesDecideWhatIsReusedRefilledOrRegistered) {
	const std::string file = "[vx_resource type=\"TestHolderResource\" format=3]\n\n"
							 "[sub_resource type=\"TestLeafResource\" id=\"a\"]\n"
							 "value = 5\n\n"
							 "[resource]\n"
							 "sub = SubResource(\"a\")\n";
	// One file serves all the blocks. Each block has its own scope so that its resources are
	// released, and leave the cache, before the next block begins; a survivor under the same path
	// would change what the next load finds.
	write("main.tres", file);

	// Reuse: a cached sub-resource is taken as it is and its lines are dropped.
	{
		Ref<TestLeafResource> cached;
		cached.instantiate();
		cached->value = 42;
		// Setting the path enters the resource in the cache under the name the loader builds for
		// sub-resource "a". The 42 differs from the file's 5, so the value shows whether the
		// file's lines were applied.
		cached->set_path("res://main.tres::a");
		Ref<Resource> res = text_loader->load("res://main.tres", "", nullptr, false, nullptr, ResourceFormatLoader::CACHE_MODE_REUSE);
		ASSERT_TRUE(res.is_valid());
		EXPECT_EQ(res->get("sub").get_live_object(), cached.ptr());
		EXPECT_EQ(cached->value, 42);
	}
	// Replace: a cached sub-resource of the same class is refilled in place; one of another
	// class is used unchanged.
	{
		Ref<TestLeafResource> cached;
		cached.instantiate();
		cached->value = 42;
		cached->set_path("res://main.tres::a");
		Ref<Resource> res = text_loader->load("res://main.tres", "", nullptr, false, nullptr, ResourceFormatLoader::CACHE_MODE_REPLACE);
		ASSERT_TRUE(res.is_valid());
		// The same object with a new value: whoever already holds the cached resource sees the 5
		// from the file.
		EXPECT_EQ(res->get("sub").get_live_object(), cached.ptr());
		EXPECT_EQ(cached->value, 5);
	}
	{
		Ref<TestHolderResource> cached;
		cached.instantiate();
		// The cached object is a TestHolderResource, while the file declares a TestLeafResource
		// under this path.
		cached->set_path("res://main.tres::a");
		Ref<Resource> res = text_loader->load("res://main.tres", "", nullptr, false, nullptr, ResourceFormatLoader::CACHE_MODE_REPLACE);
		ASSERT_TRUE(res.is_valid());
		EXPECT_EQ(res->get("sub").get_live_object(), cached.ptr());
	}
	// Ignore: nothing enters the cache; the resources only know their paths.
	{
		Ref<Resource> res = text_loader->load("res://main.tres", "", nullptr, false, nullptr, ResourceFormatLoader::CACHE_MODE_IGNORE);
		ASSERT_TRUE(res.is_valid());
		// Both checks run while the result is still alive, so the entries are missing because of
		// the mode and not because the resources were already released.
		EXPECT_FALSE(ResourceCache::has("res://main.tres"));
		EXPECT_FALSE(ResourceCache::has("res://main.tres::a"));
		EXPECT_EQ(text(res->get_path()), "res://main.tres");
		EXPECT_EQ(text(Object::cast_to<Resource>(res->get("sub").get_live_object())->get_path()), "res://main.tres::a");
	}
}

TEST_F(ResourceTextTest, TypesPlainArraysLikeThePropertyAndLetLaterDeclarationsWin) {
	// The same sub-resource id twice: the later declaration serves what follows it. (Outside
	// the ignore mode the second finds the first in the cache under the same path.)
	Ref<Resource> res = load_text("t.tres",
			"[vx_resource type=\"TextTypedHolder\" format=4]\n"
			"[sub_resource type=\"TestLeafResource\" id=\"x\"]\nvalue = 1\n"
			"[sub_resource type=\"TestLeafResource\" id=\"x\"]\nvalue = 2\n"
			"[resource]\nnumbers = [1, 2]\nmetadata/leaf = SubResource(\"x\")\n",
			nullptr, ResourceFormatLoader::CACHE_MODE_IGNORE);
	ASSERT_TRUE(res.is_valid());
	const Array numbers = res->get("numbers");
	// The file writes a plain [1, 2]; the array takes the element type of the property it is
	// assigned to.
	EXPECT_EQ(numbers.get_typed_builtin(), uint32_t(Variant::INT));
	EXPECT_EQ(numbers.size(), 2);
	// The reference comes after both declarations, so it gets the second one.
	EXPECT_EQ(Object::cast_to<TestLeafResource>(res->get_meta("leaf").get_live_object())->value, 2);
}

TEST_F(ResourceTextTest, ToleratesAMissingExternalResourceWhenAskedTo) {
	// The callback below is a lambda without captures, which can reach this list only because it
	// is static. A static also outlives the test, so it is cleared first in case the test runs
	// more than once in a process.
	static std::vector<std::string> reported;
	reported.clear();
	ErrorCapture capture; // The resource loader reports the missing file; that is expected.
	ResourceLoader::set_abort_on_missing_resources(false);
	ResourceLoader::set_dependency_error_notify_func([](const String &p_path, const String &p_dependency, const String &) {
		reported.push_back(text(p_path) + " <- " + text(p_dependency));
	});
	Ref<Resource> res = load_text("m.tres",
			"[vx_resource type=\"TestHolderResource\" format=3]\n"
			"[ext_resource type=\"TestLeafResource\" path=\"res://absent.nothing\" id=\"1\"]\n"
			"[resource]\nalways = ExtResource(\"1\")\n");
	ASSERT_TRUE(res.is_valid());
	EXPECT_EQ(res->get("always").get_type(), Variant::NIL);
	// One entry, naming the file that was being read and then the dependency it lacks. The load
	// itself succeeds and the property is null.
	EXPECT_EQ(reported, (std::vector<std::string>{ "res://m.tres <- res://absent.nothing" }));
}

// Each malformed file is refused with its code, and the report names the file, the line and
// the reason.
TEST_F(ResourceTextTest, RefusesMalformedTextWithTheReasonAndLine) {
	const std::string res_header = "[vx_resource type=\"TestHolderResource\" format=3]\n";
	const std::string scene_header = "[vx_scene format=3]\n";
	struct Case {
		std::string file;
		Error error;
		std::string report; // The last report, after "res://bad.tres:".
	};
	const std::vector<Case> cases = {
		{ "", ERR_FILE_EOF, "1 - Parse Error: ." },
		{ "[vx_resource type=\"TestLeafResource\" format=5]\n[resource]\n", ERR_FILE_UNRECOGNIZED, "1 - Parse Error: Saved with newer format version." },
		{ "[vx_thing]\n", ERR_PARSE_ERROR, "1 - Parse Error: Unrecognized file type 'vx_thing'." },
		{ "[vx_resource format=3]\n", ERR_PARSE_ERROR, "1 - Parse Error: Missing 'type' field in 'vx_resource' tag." },
		{ "x = 1\n", ERR_PARSE_ERROR, "1 - Parse Error: Expected '['." },
		{ res_header, ERR_FILE_CORRUPT, "2 - Parse Error: Unexpected end of file." },
		{ res_header + "\n[ext_resource type=\"TestLeafResource\" id=\"1\"]\n", ERR_FILE_CORRUPT, "3 - Parse Error: Missing 'path' in external resource tag." },
		{ res_header + "[ext_resource path=\"res://a.testres\" id=\"1\"]\n", ERR_FILE_CORRUPT, "2 - Parse Error: Missing 'type' in external resource tag." },
		{ res_header + "[sub_resource type=\"TestLeafResource\"]\n", ERR_FILE_CORRUPT, "2 - Parse Error: Missing 'id' in external resource tag." },
		{ res_header + "[sub_resource type=\"NoSuchClass\" id=\"a\"]\n", ERR_FILE_CORRUPT, "2 - Parse Error: Can't create sub resource of type 'NoSuchClass'." },
		{ res_header + "[sub_resource type=\"RefCounted\" id=\"a\"]\n", ERR_FILE_CORRUPT, "2 - Parse Error: Can't create sub resource of type 'RefCounted' as it's not a resource type." },
		{ "[vx_resource type=\"NoSuchClass\"]\n[resource]\n", ERR_FILE_CORRUPT, "2 - Parse Error: Can't create sub resource of type 'NoSuchClass'." },
		{ res_header + "[sub_resource type=\"TestLeafResource\" id=\"a\"]\nvalue = 1\n", ERR_FILE_EOF, "4 - Parse Error: ." },
		{ res_header + "[resource]\n[resource]\n", ERR_FILE_CORRUPT, "3 - Parse Error: Extra tag found when parsing main resource file." },
		{ res_header + "[node name=\"n\"]\n", ERR_FILE_CORRUPT, "2 - Parse Error: Unexpected 'node' tag in a resource file." },
		{ scene_header + "[resource]\n", ERR_FILE_CORRUPT, "2 - Parse Error: Unexpected 'resource' tag in a scene file." },
		{ res_header + "\n\n[stuff]\n", ERR_FILE_CORRUPT, "4 - Parse Error: Unknown tag 'stuff' in file." },
		{ res_header + "[sub_resource type=\"TestLeafResource\" id=\"a\"]\n[ext_resource type=\"T\" path=\"res://a.testres\" id=\"1\"]\n", ERR_FILE_CORRUPT, "3 - Parse Error: Unknown tag 'ext_resource' in file." },
		{ scene_header + "[connection signal=\"s\" from=\".\" to=\".\" method=\"m\"]\n", ERR_FILE_CORRUPT, "2 - Parse Error: Unknown tag 'connection' in file." },
		{ res_header + "[resource]\nsub = ExtResource(\"9\")\n", ERR_PARSE_ERROR, "3 - Parse Error: Can't load cached ext-resource id: 9." },
		{ res_header + "[resource]\nsub = ExtResource(true)\n", ERR_PARSE_ERROR, "3 - Parse Error: Expected number (old style sub-resource index) or String (ext-resource ID)." },
		{ res_header + "[resource]\nsub = SubResource(true)\n", ERR_PARSE_ERROR, "3 - Parse Error: Expected number (old style sub-resource index) or string." },
		{ res_header + "[sub_resource type=\"TestLeafResource\" id=\"a\"]\n[resource]\nsub = SubResource(\"a\"\n", ERR_PARSE_ERROR, "5 - Parse Error: Expected ')'." },
		{ res_header + "[resource]\nsub = Resource(\"res://absent.testres\")\n", ERR_PARSE_ERROR, "3 - Parse Error: Can't load resource at path: res://absent.testres." },
		{ res_header + "[resource]\n= 5\n", ERR_PARSE_ERROR, "3 - Parse Error: Expected a property name before '='." },
		{ res_header + "[ext_resource type=\"TestLeafResource\" path=\"res://absent.testres\" id=\"1\"]\n[resource]\nsub = ExtResource(\"1\")\n", ERR_FILE_MISSING_DEPENDENCIES,
				"4 - Parse Error: [ext_resource] referenced non-existent resource at: res://absent.testres." },
		// Newlines inside a tag count.
		{ res_header + "[sub_resource\n type=\"NoSuchClass\"\n id=\"a\"]\n", ERR_FILE_CORRUPT, "4 - Parse Error: Can't create sub resource of type 'NoSuchClass'." },
		{ scene_header + "[node name=\"r\" instance_placeholder=\"res://p.tscn\"]\n", ERR_FILE_CORRUPT, "2 - Parse Error: Instance Placeholder can't be used for inheritance." },
		{ scene_header + "[node name=\"r\" type=\"Node\"]\n[connection signal=\"s\" from=\".\" method=\"m\"]\n", ERR_FILE_CORRUPT, "3 - Parse Error: missing 'to' field from connection tag." },
		{ scene_header + "[node name=\"r\" type=\"Node\"]\n[editable]\n", ERR_FILE_CORRUPT, "3 - Parse Error: Missing 'path' field from editable tag." },
		{ scene_header + "[node name=\"r\" type=\"Node\"]\n[connection signal=\"s\" from=\".\" to=\".\" method=\"m\"]\n[bad\n", ERR_PARSE_ERROR, "5 - Parse Error: Expected identifier." },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.file);
		ErrorCapture capture;
		// Starting from OK means that the expected code can only have been written by the load.
		Error err = OK;
		Ref<Resource> res = load_text("bad.tres", c.file, &err);
		EXPECT_TRUE(res.is_null());
		EXPECT_EQ(err, c.error);
		// Only the last report is compared, as a case may cause earlier ones: a missing file, for
		// example, may also be reported by the resource loader.
		EXPECT_EQ(capture.last().error, "res://bad.tres:" + c.report);
	}
}

TEST_F(ResourceTextTest, ReportsAFailedNodeLineWithTheErrorName) {
	ErrorCapture capture;
	Error err = OK;
	Ref<Resource> res = load_text("bad.tscn", "[vx_scene format=3]\n[node name=\"r\" type=\"Node\"]\nx = [1,\n", &err);
	EXPECT_TRUE(res.is_null());
	EXPECT_EQ(err, ERR_PARSE_ERROR);
	EXPECT_EQ(capture.last().error, "Parse Error: Parse error. [Resource file res://bad.tscn:4]");
}

TEST_F(ResourceTextTest, BuildsTheSceneTablesFromNodeConnectionAndEditableSections) {
	write("sub.tscn", "[vx_scene format=3]\n[node name=\"Sub\" type=\"Node\"]\n");
	const std::string file = "[vx_scene load_steps=2 format=3]\n\n"
							 "[ext_resource type=\"PackedScene\" path=\"res://sub.tscn\" id=\"1\"]\n\n"
							 "[node name=\"Root\" type=\"Node\"]\n"
							 "editor_description = \"root\"\n\n"
							 "[node name=\"A\" type=\"Node\" parent=\".\" index=\"3\" node_paths=PackedStringArray(\"target\") groups=[\"g1\", \"g2\"]]\n"
							 "target = NodePath(\"../B\")\n"
							 "other = 1\n\n"
							 "[node name=\"B\" parent=\"A\" instance=ExtResource(\"1\")]\n\n"
							 "[node name=\"Kept\" parent=\"B\"]\n\n"
							 "[node name=\"P\" type=\"Node\" parent=\".\" owner=\"A\" instance_placeholder=\"res://p.tscn\"]\n\n"
							 "[connection signal=\"ready\" from=\"A\" to=\"./B/..\" method=\"m\"]\n"
							 "[connection signal=\"s\" from=\"A\" to=\".\" method=\"n\" flags=3 unbinds=1 binds= [7, \"x\"]]\n\n"
							 "[editable path=\"A/./B\"]\n";
	Error err = FAILED;
	Ref<Resource> res = load_text("main.tscn", file, &err);
	ASSERT_EQ(err, OK);
	PackedScene *scene = Object::cast_to<PackedScene>(res.ptr());
	ASSERT_NE(scene, nullptr);
	EXPECT_EQ(text(scene->get_path()), "res://main.tscn");
	// The node and connection records read below hold indices, so each check goes through one of
	// the three tables: names, values or paths.
	const Ref<SceneState> state = scene->get_state();
	const Vector<StringName> &names = state->get_names();
	const Vector<Variant> &values = state->get_variants();
	const Vector<NodePath> &paths = state->get_node_paths();
	const Vector<SceneState::NodeData> &nodes = state->get_nodes();
	ASSERT_EQ(nodes.size(), 5);
	auto name_of = [&](int32_t p_index) { return text(String(names[p_index])); };
	// For parents, owners and connection ends written as paths: the flag must be set, and the mask
	// removes it to leave the position in the path table. EXPECT is used because ASSERT returns
	// from the function without a value, which does not compile in a lambda that returns a string.
	auto path_of = [&](int32_t p_ref) {
		EXPECT_TRUE(p_ref & SceneState::FLAG_PATH_INDEX);
		return text(String(paths[p_ref & SceneState::FLAG_MASK]));
	};

	// The root: no parent, no owner.
	EXPECT_EQ(name_of(nodes[0].name), "Root");
	EXPECT_EQ(name_of(nodes[0].type), "Node");
	EXPECT_EQ(nodes[0].parent, -1);
	EXPECT_EQ(nodes[0].owner, -1);
	ASSERT_EQ(nodes[0].properties.size(), 1);
	EXPECT_EQ(name_of(nodes[0].properties[0].name), "editor_description");

	// A typed child: owned by the root, its index from the quoted text, the deferred
	// property marked, its groups in file order.
	EXPECT_EQ(path_of(nodes[1].parent), ".");
	// This owner is compared directly, without path_of: a node whose tag names no owner gets the
	// root's plain index 0, not a path reference.
	EXPECT_EQ(nodes[1].owner, 0);
	EXPECT_EQ(nodes[1].index, 3);
	ASSERT_EQ(nodes[1].properties.size(), 2);
	EXPECT_EQ(name_of(nodes[1].properties[0].name & SceneState::PROPERTY_NAME_MASK), "target");
	// Only "target" is listed in the tag's node_paths, so only its name field carries the flag,
	// and the index must be masked before it is used. The second property, "other", stays
	// unmarked.
	EXPECT_TRUE(nodes[1].properties[0].name & SceneState::FLAG_PROPERTY_NODE_REF);
	EXPECT_FALSE(nodes[1].properties[1].name & SceneState::FLAG_PROPERTY_NODE_REF);
	ASSERT_EQ(nodes[1].groups.size(), 2);
	EXPECT_EQ(name_of(nodes[1].groups[0]), "g1");
	EXPECT_EQ(name_of(nodes[1].groups[1]), "g2");

	// An instanced child: the external scene in the value table, the parent path with a
	// leading dot, owned by the root.
	EXPECT_EQ(path_of(nodes[2].parent), "./A");
	EXPECT_EQ(nodes[2].type, int32_t(SceneState::TYPE_INSTANTIATED));
	EXPECT_EQ(nodes[2].owner, 0);
	ASSERT_GE(nodes[2].instance, 0);
	PackedScene *sub = Object::cast_to<PackedScene>(values[nodes[2].instance & SceneState::FLAG_MASK].get_live_object());
	ASSERT_NE(sub, nullptr);
	EXPECT_EQ(text(sub->get_path()), "res://sub.tscn");

	// A node of the instanced scene that this file only amends: no owner.
	EXPECT_EQ(nodes[3].type, int32_t(SceneState::TYPE_INSTANTIATED));
	EXPECT_EQ(nodes[3].instance, -1);
	EXPECT_EQ(nodes[3].owner, -1);

	// A placeholder: the path in the value table, the flag set; an explicit owner path.
	EXPECT_TRUE(nodes[4].instance & SceneState::FLAG_INSTANCE_PLACEHOLDER);
	EXPECT_EQ(text(String(values[nodes[4].instance & SceneState::FLAG_MASK])), "res://p.tscn");
	// An owner path is kept as written, without the "./" that a parent path gets.
	EXPECT_EQ(path_of(nodes[4].owner), "A");

	// Connections: paths simplified, defaults for the missing fields.
	const Vector<SceneState::ConnectionData> &connections = state->get_connections();
	ASSERT_EQ(connections.size(), 2);
	// "./B/.." goes into B and back out again, which leaves the root.
	EXPECT_EQ(path_of(connections[0].to), ".");
	EXPECT_EQ(connections[0].flags, int32_t(Object::CONNECT_PERSIST));
	EXPECT_EQ(connections[0].unbinds, 0);
	EXPECT_TRUE(connections[0].binds.is_empty());
	EXPECT_EQ(name_of(connections[1].method), "n");
	// Flags given in the tag replace the default instead of being added to it.
	EXPECT_EQ(connections[1].flags, 3);
	EXPECT_EQ(connections[1].unbinds, 1);
	ASSERT_EQ(connections[1].binds.size(), 2);
	// Binds are indices into the value table, in the order of the list in the tag.
	EXPECT_EQ(int64_t(values[connections[1].binds[0]]), 7);
	EXPECT_EQ(text(String(values[connections[1].binds[1]])), "x");

	ASSERT_EQ(state->get_editable_instance_paths().size(), 1);
	EXPECT_EQ(text(String(state->get_editable_instance_paths()[0])), "A/B");
}

TEST_F(ResourceTextTest, MakesTheFirstInstancedNodeWithoutParentTheBaseScene) {
	write("base.tscn", "[vx_scene format=3]\n[node name=\"Base\" type=\"Node\"]\n");
	Error err = FAILED;
	Ref<Resource> res = load_text("inherited.tscn",
			"[vx_scene load_steps=2 format=3]\n"
			"[ext_resource type=\"PackedScene\" path=\"res://base.tscn\" id=\"1\"]\n"
			"[node name=\"Base\" instance=ExtResource(\"1\")]\n"
			"[node name=\"Child\" type=\"Node\" parent=\".\"]\n",
			&err);
	ASSERT_EQ(err, OK);
	const Ref<SceneState> state = Object::cast_to<PackedScene>(res.ptr())->get_state();
	// The base scene is kept as an index into the value table, where the loaded PackedScene lies.
	ASSERT_GE(state->get_base_scene_idx(), 0);
	EXPECT_EQ(text(Object::cast_to<Resource>(state->get_variants()[state->get_base_scene_idx()].get_live_object())->get_path()), "res://base.tscn");
	// The root's own record carries no instance: the scene it comes from is recorded once, as the
	// state's base scene.
	EXPECT_EQ(state->get_nodes()[0].instance, -1);
	EXPECT_EQ(state->get_nodes()[0].owner, -1);
}

TEST_F(ResourceTextTest, KeepsANodePropertyWhoseExternalResourceFailedAsNull) {
	ErrorCapture capture;
	Error err = FAILED;
	Ref<Resource> res = load_text("missing.tscn",
			"[vx_scene format=3]\n"
			"[ext_resource type=\"TestLeafResource\" path=\"res://absent.testres\" id=\"1\"]\n"
			"[node name=\"R\" type=\"Node\"]\n"
			"metadata/gone = ExtResource(\"1\")\n"
			"metadata/kept = 2\n",
			&err);
	ASSERT_EQ(err, OK);
	EXPECT_EQ(capture.last().error, "res://missing.tscn:4 - Parse Error: [ext_resource] referenced non-existent resource at: res://absent.testres.");
	const Ref<SceneState> state = Object::cast_to<PackedScene>(res.ptr())->get_state();
	// The failed property keeps its place with a null value. If it were dropped, "kept" would move
	// from position 1 to 0.
	ASSERT_EQ(state->get_node_property_count(0), 2);
	EXPECT_EQ(state->get_node_property_value(0, 0).get_type(), Variant::NIL);
	EXPECT_EQ(int64_t(state->get_node_property_value(0, 1)), 2);
}

TEST_F(ResourceTextTest, AnswersHeaderQueriesWithoutLoading) {
	ResourceUID uids;
	const int64_t id = 4242;
	// The external file is deliberately never written, so a query that tried to load it would meet
	// a missing file.
	write("a.tres", "[vx_resource type=\"OldHolder\" script_class=\"MyHolder\" format=3 uid=\"" + text(uids.id_to_text(id)) + "\"]\n"
																															  "[ext_resource type=\"TestLeafResource\" path=\"res://never.testres\" id=\"1\"]\n"
																															  "[sub_resource type=\"TestLeafResource\" id=\"a\"]\nvalue = ExtResource(\"1\")\n"
																															  "[resource]\nsub = SubResource(\"a\")\n");
	write("s.tscn", "[vx_scene format=3]\n[node name=\"R\" type=\"Node\"]\n[node name=\"C\" type=\"Timer\" parent=\".\"]\n[connection signal=\"s\" from=\".\" to=\".\" method=\"m\"]\n");
	write("new.tres", "[vx_resource type=\"TestLeafResource\" format=5]\n[resource]\n");
	// Makes the old name stand for TestHolderResource. The type query answers with the new name,
	// while the class scan further down lists the name as the file has it.
	ClassDB::add_compatibility_class("OldHolder", "TestHolderResource");

	EXPECT_EQ(text(text_loader->get_resource_type("res://a.tres")), "TestHolderResource");
	EXPECT_EQ(text(text_loader->get_resource_type("res://s.tscn")), "PackedScene");
	// The extension is not one of the text formats, so the answer is empty; no such file was
	// written either.
	EXPECT_EQ(text(text_loader->get_resource_type("res://a.res")), "");
	EXPECT_EQ(text(text_loader->get_resource_script_class("res://a.tres")), "MyHolder");
	EXPECT_EQ(text(text_loader->get_resource_script_class("res://s.tscn")), "");
	EXPECT_EQ(text_loader->get_resource_uid("res://a.tres"), id);
	// A header without a uid answers -1.
	EXPECT_EQ(text_loader->get_resource_uid("res://s.tscn"), -1);
	{
		ErrorCapture capture;
		EXPECT_EQ(text(text_loader->get_resource_type("res://new.tres")), "");
		EXPECT_EQ(capture.last().error, "res://new.tres:1 - Parse Error: Saved with newer format version.");
	}

	// The class scan builds nothing: the external resource is never loaded.
	HashSet<StringName> classes;
	text_loader->get_classes_used("res://a.tres", &classes);
	// Two entries from three tags: the external tag and the sub-resource name the same class, and
	// the set keeps it once.
	EXPECT_EQ(classes.size(), 2u);
	EXPECT_TRUE(classes.has("TestLeafResource"));
	EXPECT_TRUE(classes.has("OldHolder"));
	// The log records the start of loads by the test loader; -1 means that there is no such entry
	// for the external file.
	EXPECT_EQ(resource_loader_test::load_log().index_of("first:begin:res://never.testres"), -1);
	HashSet<StringName> scene_classes;
	text_loader->get_classes_used("res://s.tscn", &scene_classes);
	// The three are Node, Timer and PackedScene. The last stands in none of the file's tags; it is
	// added because the file is a scene.
	EXPECT_EQ(scene_classes.size(), 3u);
	EXPECT_TRUE(scene_classes.has("PackedScene"));
	EXPECT_TRUE(scene_classes.has("Timer"));

	// An empty type asks for every extension. Resource gets both as well, since a scene is a
	// resource too, while PackedScene and TestLeafResource get one each. The comparison also fixes
	// the order, "tscn" before "tres".
	List<String> any;
	text_loader->get_recognized_extensions_for_type("", &any);
	List<String> resource;
	text_loader->get_recognized_extensions_for_type("Resource", &resource);
	List<String> scene;
	text_loader->get_recognized_extensions_for_type("PackedScene", &scene);
	List<String> leaf;
	text_loader->get_recognized_extensions_for_type("TestLeafResource", &leaf);
	EXPECT_EQ(texts(any), (std::vector<std::string>{ "tscn", "tres" }));
	EXPECT_EQ(texts(resource), (std::vector<std::string>{ "tscn", "tres" }));
	EXPECT_EQ(texts(scene), (std::vector<std::string>{ "tscn" }));
	EXPECT_EQ(texts(leaf), (std::vector<std::string>{ "tres" }));
}

} // namespace resource_text_test

namespace resource_text_test {

TEST_F(ResourceTextTest, AFileThatNamesItselfAsExternalFailsInsteadOfWaitingForever) {
	write("itself.tres", "[vx_resource type=\"TestHolderResource\" format=3]\n"
						 "[ext_resource type=\"TestHolderResource\" path=\"res://itself.tres\" id=\"1\"]\n"
						 "[resource]\nsub = ExtResource(\"1\")\n");
	ErrorCapture capture;
	Error err = OK;
	// This goes through ResourceLoader and not directly through text_loader, so the inner request
	// for the same path meets a load that is still running. Waiting for that load would never end,
	// as it is itself waiting for the external resource.
	Ref<Resource> res = ResourceLoader::load("res://itself.tres", "", ResourceFormatLoader::CACHE_MODE_REUSE, &err);
	EXPECT_TRUE(res.is_null());
	// Which code comes back is left open; the test asks only that the load returns, with an error
	// and without a resource.
	EXPECT_NE(err, OK);
}

} // namespace resource_text_test
