// Packed scenes end to end: a tree built in code packs, instantiates back to an equal tree,
// survives the stored dictionary and a binary resource file; and PackedScene as a resource.

#include "scene/resources/packed_scene.h"

#include "core/io/resource_format_binary.h"
#include "core/io/resource_format_binary_saver.h"
#include "core/io/resource_loader.h"
#include "core/io/resource_saver.h"
#include "tests/core/io/dir_access_test_helpers.h"
#include "tests/scene/resources/packed_scene_test_helpers.h"
#include "tests/test_host/error_capture.h"

namespace {

// The scene instanced inside the main one: Enemy (health 3) with a child Body it owns, and
// Enemy's own persistent connection to Body.
Ref<PackedScene> make_enemy_scene(const String &p_path) {
	PackTestNode *enemy = memnew(PackTestNode);
	enemy->set_name("Enemy");
	enemy->set_health(3);
	PackTestNode *body = memnew(PackTestNode);
	body->set_name("Body");
	enemy->add_child(body);
	body->set_owner(enemy);
	enemy->connect("hit", Callable(body, "on_plain").unbind(1), Object::CONNECT_PERSIST);
	Ref<PackedScene> scene = pack_tree(enemy, p_path);
	memdelete(enemy);
	return scene;
}

// Main (groups, health) with A (node reference to B, a sub-resource, an external resource in
// an array, connections with binds and with a dropped argument), B, and an Enemy instance
// under A whose health is changed and that joined a group of its own.
Node *make_main_tree(const Ref<PackedScene> &p_enemy, const Ref<Resource> &p_external) {
	PackTestNode *main = memnew(PackTestNode);
	main->set_name("Main");
	main->set_health(5);
	main->add_to_group("persisted", true);
	main->add_to_group("transient", false);

	PackTestNode *a = memnew(PackTestNode);
	a->set_name("A");
	main->add_child(a);
	a->set_owner(main);
	PackTestNode *b = memnew(PackTestNode);
	b->set_name("B");
	main->add_child(b);
	b->set_owner(main);

	a->set_target(b);
	TypedArray<Node> friends;
	friends.push_back(a);
	friends.push_back(b);
	main->set_friends(friends);
	Dictionary scores = main->get_scores();
	scores[Variant(b)] = 11;
	main->set_scores(scores);
	a->set_data(make_named_resource("inner"));
	Array items;
	items.push_back(Variant(p_external.ptr()));
	a->set_items(items);

	Node *enemy = p_enemy->instantiate();
	enemy->set_name("Foe");
	a->add_child(enemy);
	enemy->set_owner(main);
	Object::cast_to<PackTestNode>(enemy)->set_health(9);
	enemy->add_to_group("foes", true);

	Array binds;
	binds.push_back(7);
	binds.push_back("x");
	a->connect("hit", Callable(b, "on_hit").bindv(binds), Object::CONNECT_PERSIST);
	b->connect("hit", Callable(enemy, "on_plain").unbind(1), Object::CONNECT_PERSIST | Object::CONNECT_DEFERRED);
	a->connect("hit", Callable(main, "on_plain").unbind(1)); // Not persistent: not stored.
	return main;
}

class PackedSceneRoundTripTest : public PackedSceneTest {
protected:
	Ref<PackedScene> enemy;
	Ref<Resource> external;

	void SetUp() override {
		PackedSceneTest::SetUp();
		enemy = make_enemy_scene("res://packed_scene_test_enemy.scn");
		external = make_named_resource("shared");
		external->set_path("res://packed_scene_test_shared.res", true);
	}
	void TearDown() override {
		enemy.unref();
		external.unref();
		PackedSceneTest::TearDown();
	}
};

} // namespace

TEST_F(PackedSceneRoundTripTest, ATreeBuiltInCodeInstantiatesBackEqual) {
	Node *original = make_main_tree(enemy, external);
	const std::string expected = describe_tree(original);
	const Ref<PackedScene> scene = pack_tree(original);
	memdelete(original);

	ASSERT_TRUE(scene->can_instantiate());
	ASSERT_NE(expected.find("friends=24,A,B"), std::string::npos) << expected;
	ASSERT_NE(expected.find("score=B:11"), std::string::npos) << expected;
	EXPECT_EQ(scene->get_state()->get_node_deferred_nodepath_properties(0)[0], "friends");
	Node *copy = scene->instantiate();
	ASSERT_NE(copy, nullptr);
	EXPECT_EQ(describe_tree(copy), expected);

	// The nested scene is stored as the scene itself, with only its changes.
	const Ref<SceneState> state = scene->get_state();
	int32_t foe = -1;
	for (int32_t i = 0; i < state->get_node_count(); i++) {
		if (state->get_node_name(i) == StringName("Foe")) {
			foe = i;
		}
	}
	ASSERT_GE(foe, 0);
	EXPECT_EQ(state->get_node_instance(foe), enemy);
	EXPECT_EQ(state->get_node_type(foe), StringName()); // Made by the nested scene.
	EXPECT_EQ(state->get_node_property_count(foe), 1);	// health; Body and the rest come along.
	EXPECT_EQ(state->get_node_groups(foe).size(), 1);

	// The connections work: A's bound call reaches B, B's deferred one is stored as such.
	Node *a = copy->get_node(NodePath("A"));
	a->emit_signal("hit", 1);
	EXPECT_EQ(Object::cast_to<PackTestNode>(copy->get_node(NodePath("B")))->calls, "hit(1,7,x) ");
	memdelete(copy);
}

TEST_F(PackedSceneRoundTripTest, TheStoredDictionaryAndABinaryFileCarryTheScene) {
	Node *original = make_main_tree(enemy, external);
	const std::string expected = describe_tree(original);
	const Ref<PackedScene> scene = pack_tree(original);
	memdelete(original);

	// Through the "_bundled" property, as every loader does.
	Ref<PackedScene> restored;
	restored.instantiate();
	restored->set("_bundled", scene->get("_bundled"));
	Node *from_bundle = restored->instantiate();
	ASSERT_NE(from_bundle, nullptr);
	EXPECT_EQ(describe_tree(from_bundle), expected);
	memdelete(from_bundle);

	// Through a binary resource file.
	ScratchFolder folder;
	const String path = folder.at("main.scn");
	ResourceFormatSaverBinaryInstance saver;
	ASSERT_EQ(saver.save(path, scene, 0), OK);
	ResourceFormatLoaderBinary loader;
	Error err = FAILED;
	const Ref<PackedScene> loaded = loader.load(path, path, &err, false, nullptr, ResourceFormatLoader::CACHE_MODE_IGNORE);
	ASSERT_EQ(err, OK);
	ASSERT_TRUE(loaded.is_valid());
	Node *from_file = loaded->instantiate();
	ASSERT_NE(from_file, nullptr);
	EXPECT_EQ(describe_tree(from_file), expected);
	// The external resource is the live one, the sub-resource a copy read from the file.
	PackTestNode *a = Object::cast_to<PackTestNode>(from_file->get_node(NodePath("A")));
	EXPECT_EQ(Object::cast_to<Resource>(a->get_items()[0].get_live_object()), external.ptr());
	memdelete(from_file);
}

TEST_F(PackedSceneTest, AnInstantiatedSceneIsNamedAfterItsFileAndNotified) {
	PackTestNode *root_node = memnew(PackTestNode);
	root_node->set_name("R");
	const Ref<PackedScene> scene = pack_tree(root_node);
	memdelete(root_node);

	const struct {
		const char *path;
		const char *file;
	} cases[] = {
		{ "res://packed_scene_test_named.scn", "res://packed_scene_test_named.scn" },
		{ "res://packed_scene_test_outer.scn::3", "" },
		{ "local://7", "" },
		{ "", "" },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.path);
		scene->set_path_cache(c.path);
		EXPECT_EQ(scene->get_state()->get_path(), String(c.path)); // The state follows.
		Node *n = scene->instantiate();
		ASSERT_NE(n, nullptr);
		EXPECT_EQ(n->get_scene_file_path(), String(c.file));
		memdelete(n);
	}

	ErrorCapture capture;
	EXPECT_EQ(scene->instantiate(PackedScene::GEN_EDIT_STATE_INSTANCE), nullptr);
	EXPECT_EQ(capture.last().message, "Edit state is only for editors, does not work without tools compiled.");
}

TEST_F(PackedSceneTest, AsAResourceTheSceneKeepsOneStateAndResetsIt) {
	Ref<PackedScene> scene;
	scene.instantiate();
	EXPECT_FALSE(scene->can_instantiate());
	EXPECT_EQ(scene->get_default_extension(), "scn");
	EXPECT_FALSE(scene->editor_can_reload_from_file());
	const Ref<SceneState> state = scene->get_state();
	state->add_node(-1, -1, state->add_name("Node"), 0, -1, -1);
	EXPECT_TRUE(scene->can_instantiate());
	scene->reset_state();
	EXPECT_EQ(scene->get_state(), state);
	EXPECT_EQ(state->get_node_count(), 0);

	// A scene stored inside another resource is not reloaded on its own.
	state->add_node(-1, -1, state->add_name("Node"), 0, -1, -1);
	scene->set_path_cache("res://packed_scene_test_outer.scn::1");
	scene->reload_from_file();
	EXPECT_EQ(state->get_node_count(), 1);

	// The script interface and its stored property.
	EXPECT_TRUE(ClassDB::has_method("PackedScene", "instantiate"));
	EXPECT_TRUE(ClassDB::has_method("SceneState", "get_connection_unbinds"));
	bool valid = false;
	const Variant bundled = scene->get("_bundled", &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(Dictionary(bundled)["node_count"], Variant(1));
	EXPECT_EQ(ClassDB::get_integer_constant("PackedScene", "GEN_EDIT_STATE_MAIN_INHERITED"), 3);
}

TEST_F(PackedSceneTest, ReloadingRereadsTheFileIntoTheSameSceneAndState) {
	ScratchFolder folder;
	ResourceFolderGuard guard(folder.path());
	const auto save_tree = [](const char *p_root_name) {
		Node *tree = memnew(PackTestNode);
		tree->set_name(p_root_name);
		const Ref<PackedScene> scene = pack_tree(tree);
		memdelete(tree);
		return ResourceSaver::save(scene, "res://reloaded.scn");
	};
	ASSERT_EQ(save_tree("First"), OK);
	const Ref<PackedScene> loaded = ResourceLoader::load("res://reloaded.scn");
	ASSERT_TRUE(loaded.is_valid());
	const Ref<SceneState> state = loaded->get_state();
	EXPECT_EQ(state->get_node_name(0), StringName("First"));

	ASSERT_EQ(save_tree("Second"), OK);
	loaded->reload_from_file();
	EXPECT_EQ(loaded->get_state(), state);
	EXPECT_EQ(state->get_node_name(0), StringName("Second"));
	EXPECT_EQ(loaded->get_path(), "res://reloaded.scn");
	EXPECT_EQ(state->get_path(), "res://reloaded.scn");
	Node *n = loaded->instantiate();
	ASSERT_NE(n, nullptr);
	EXPECT_EQ(n->get_name(), StringName("Second"));
	EXPECT_EQ(n->get_scene_file_path(), "res://reloaded.scn");
	memdelete(n);
}

TEST_F(PackedSceneRoundTripTest, ChangesInsideAnEditableInstanceAreKept) {
	PackTestNode *main = memnew(PackTestNode);
	main->set_name("Main");
	Node *foe = enemy->instantiate();
	main->add_child(foe);
	foe->set_owner(main);
	main->set_editable_instance(foe, true);
	PackTestNode *body = Object::cast_to<PackTestNode>(foe->get_node(NodePath("Body")));
	body->set_health(40);
	const Ref<PackedScene> scene = pack_tree(main);
	memdelete(main);

	const Ref<SceneState> s = scene->get_state();
	ASSERT_EQ(s->get_editable_instance_paths().size(), 1);
	EXPECT_EQ(s->get_editable_instance_paths()[0], NodePath("Enemy"));
	ASSERT_EQ(s->get_node_count(), 3);
	EXPECT_EQ(s->get_node_name(2), StringName("Body"));
	EXPECT_EQ(s->get_nodes()[2].owner, -1);
	EXPECT_EQ(s->get_nodes()[2].type, SceneState::TYPE_INSTANTIATED);

	Node *copy = scene->instantiate();
	ASSERT_NE(copy, nullptr);
	Node *copy_foe = copy->get_node(NodePath("Enemy"));
	EXPECT_TRUE(copy->is_editable_instance(copy_foe));
	EXPECT_EQ(Object::cast_to<PackTestNode>(copy_foe->get_node(NodePath("Body")))->get_health(), 40);
	EXPECT_EQ(copy_foe->get_node(NodePath("Body"))->get_owner(), copy_foe);
	memdelete(copy);
}
