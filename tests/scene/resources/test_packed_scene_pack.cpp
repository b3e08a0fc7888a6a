// Packing a tree: what gets a record, what is stored of a node, deduplication, and the
// failures.

#include "scene/resources/packed_scene.h"

#include "tests/scene/resources/packed_scene_test_helpers.h"
#include "tests/test_host/error_capture.h"

// With nothing changed from the defaults, the record holds just a name and a class; parent, owner,
// position and instance all read -1, meaning none.
TEST_F(PackedSceneTest, ARootWithDefaultsPacksToOneBareRecord) {
	Node *lone = make("Lone");
	Ref<SceneState> s;
	s.instantiate();
	ASSERT_EQ(s->pack(lone), OK);
	ASSERT_EQ(s->get_node_count(), 1);
	const SceneState::NodeData &nd = s->get_nodes()[0];
	EXPECT_EQ(nd.parent, -1);
	EXPECT_EQ(nd.owner, -1);
	EXPECT_EQ(nd.index, -1);
	EXPECT_EQ(nd.instance, -1);
	// Name and class are indices into the name table: 0 is "Lone" and 1 its class "Node".
	EXPECT_EQ(nd.name, 0);
	EXPECT_EQ(nd.type, 1);
	EXPECT_TRUE(nd.properties.is_empty());
	EXPECT_TRUE(nd.groups.is_empty());
	EXPECT_EQ(s->get_names()[1], StringName("Node"));
	memdelete(lone);
}

// Four nodes hang together but only Top and Owned get records, and of the four connections made
// only the one from Loose to Owned is stored.
TEST_F(PackedSceneTest, OnlyOwnedNodesAreRecordedButTheirConnectionsAreKept) {
	PackTestNode *top = make<PackTestNode>("Top");
	PackTestNode *owned = make<PackTestNode>("Owned", top);
	owned->set_owner(top);
	PackTestNode *loose = make<PackTestNode>("Loose", top); // No owner: no record.
	// Being owned by the root is not enough: its parent Loose has no record, so this node gets
	// none either.
	make<PackTestNode>("UnderLoose", loose)->set_owner(top);
	loose->connect("hit", Callable(owned, "on_plain").unbind(1), Object::CONNECT_PERSIST);
	owned->connect("hit", Callable(top, "on_plain").unbind(1)); // Not persistent.
	PackTestNode *elsewhere = make<PackTestNode>("Elsewhere");	// Another tree.
	owned->connect("hit", Callable(elsewhere, "on_plain").unbind(1), Object::CONNECT_PERSIST);

	const Ref<SceneState> s = memnew(SceneState);
	ErrorCapture capture;
	ASSERT_EQ(s->pack(top), OK);
	// Elsewhere shares no ancestor with Owned, so no path can describe that connection. It is
	// reported and skipped, and the pack still succeeds.
	EXPECT_EQ(capture.last().error, "Condition \"!common_parent\" is true. Continuing.");
	ASSERT_EQ(s->get_node_count(), 2);
	EXPECT_EQ(s->get_node_name(1), StringName("Owned"));
	ASSERT_EQ(s->get_connection_count(), 1);
	// The bare flag means entry 0 of the node paths: Loose has no record to point to, so its
	// connection names it by path.
	EXPECT_EQ(s->get_connections()[0].from, SceneState::FLAG_PATH_INDEX);
	EXPECT_EQ(s->get_connection_source(0), NodePath("Loose"));
	EXPECT_EQ(s->get_connection_target(0), NodePath("./Owned"));
	EXPECT_EQ(s->get_connection_unbinds(0), 1);
	memdelete(top);
	memdelete(elsewhere);
}

// Top and Twin both store the integer 7, which must take one entry. The integer 1 and the float
// 1.0 must take two, or one of the metadata values would come back with the other's type.
TEST_F(PackedSceneTest, ValuesAreSharedOnlyWhenOfOneTypeAndValue) {
	PackTestNode *top = make<PackTestNode>("Top");
	PackTestNode *twin = make<PackTestNode>("Twin", top);
	twin->set_owner(top);
	top->set_health(7);
	twin->set_health(7);
	top->set_meta("as_int", 1);
	top->set_meta("as_float", 1.0);
	const Ref<SceneState> s = memnew(SceneState);
	ASSERT_EQ(s->pack(top), OK);
	int32_t sevens = 0;
	int32_t ints = 0;
	int32_t floats = 0;
	for (const Variant &v : s->get_variants()) {
		sevens += v == Variant(7) ? 1 : 0;
		ints += v.get_type() == Variant::INT && int64_t(v) == 1 ? 1 : 0;
		floats += v.get_type() == Variant::FLOAT ? 1 : 0;
	}
	EXPECT_EQ(sevens, 1);
	EXPECT_EQ(ints, 1);
	EXPECT_EQ(floats, 1);
	// Health is all that Twin has to store, so its first property is the 7, and Top's first
	// property must use the same index.
	EXPECT_EQ(s->get_nodes()[0].properties[0].value, s->get_nodes()[1].properties[0].value);
	memdelete(top);
}

// Health is left at its default of 1, which is normally not stored; pinning it forces a stored
// value.
TEST_F(PackedSceneTest, PinnedPropertiesAreStoredAtTheirDefaultAndStaleOnesPruned) {
	PackTestNode *top = make<PackTestNode>("Top");
	Array pinned;
	pinned.push_back(StringName("health"));
	pinned.push_back(StringName("no_such_property"));
	top->set_meta("_edit_pinned_properties_", pinned);
	const Ref<SceneState> s = memnew(SceneState);
	ASSERT_EQ(s->pack(top), OK);
	bool found = false;
	bool deferred = false;
	EXPECT_EQ(s->get_property_value(0, "health", found, deferred), Variant(1));
	EXPECT_TRUE(found);
	// Packing also edits the node: of the two pinned names only "health" is left, since the other
	// matches no property.
	EXPECT_EQ(Array(top->get_meta("_edit_pinned_properties_")).size(), 1);

	Array stale;
	stale.push_back(StringName("no_such_property"));
	top->set_meta("_edit_pinned_properties_", stale);
	ASSERT_EQ(s->pack(top), OK);
	// Once no pinned name is left, the metadata entry goes away instead of staying behind as an
	// empty array.
	EXPECT_FALSE(top->has_meta("_edit_pinned_properties_"));
	memdelete(top);
}

// Only the path string is stored for such a child, so packing succeeds without opening the file.
// Without the placeholder flag, a path to a missing file makes the pack fail, as the next test
// shows.
TEST_F(PackedSceneTest, APlaceholderChildStoresItsPathWithoutLoadingIt) {
	Node *top = make("Top");
	Node *later = make("Later", top);
	later->set_owner(top);
	later->set_scene_file_path("res://packed_scene_test_never_loaded.scn");
	later->set_scene_instance_load_placeholder(true);
	const Ref<SceneState> s = memnew(SceneState);
	ASSERT_EQ(s->pack(top), OK);
	ASSERT_EQ(s->get_node_count(), 2);
	EXPECT_TRUE(s->is_node_instance_placeholder(1));
	EXPECT_EQ(s->get_node_instance_placeholder(1), "res://packed_scene_test_never_loaded.scn");
	// There is no scene to return, only a path, so callers must check for a placeholder before
	// they use the instance.
	EXPECT_TRUE(s->get_node_instance(1).is_null());

	// The placeholder instantiates back as one.
	Ref<PackedScene> scene;
	scene.instantiate();
	scene->get_state()->copy_from(s);
	Node *copy = scene->instantiate();
	ASSERT_NE(copy, nullptr);
	EXPECT_NE(Object::cast_to<InstancePlaceholder>(copy->get_node(NodePath("Later"))), nullptr);
	memdelete(copy);
	memdelete(top);
}

TEST_F(PackedSceneTest, AFailedPackLeavesTheStateEmptyAndANullRootLeavesItAlone) {
	const Ref<SceneState> s = memnew(SceneState);
	Node *first = make("First");
	ASSERT_EQ(s->pack(first), OK);
	memdelete(first);
	{
		ErrorCapture capture;
		EXPECT_EQ(s->pack(nullptr), ERR_INVALID_PARAMETER);
		EXPECT_EQ(capture.last().error, "Parameter \"p_scene\" is null.");
		// The null root is refused before the state is touched, so the record of First is still
		// there.
		EXPECT_EQ(s->get_node_count(), 1);
	}

	Node *top = make("Top");
	Node *missing = make("Missing", top);
	missing->set_owner(top);
	// A scene path without the placeholder flag marks the node as an instance, so packing has to
	// load that scene to compare against it.
	missing->set_scene_file_path("res://packed_scene_test_missing.scn");
	ErrorCapture capture;
	EXPECT_EQ(s->pack(top), ERR_CANT_OPEN);
	// The earlier contents are gone too, and no half-filled tables remain.
	EXPECT_EQ(s->get_node_count(), 0);
	EXPECT_TRUE(s->get_names().is_empty());
	memdelete(top);
}

TEST_F(PackedSceneTest, AnInheritingScenePacksOnlyWhatItAddsToItsBase) {
	// Base: Base (health 2) with Part and a connection from Part to Base.
	PackTestNode *base_root = make<PackTestNode>("Base");
	base_root->set_health(2);
	PackTestNode *part = make<PackTestNode>("Part", base_root);
	part->set_owner(base_root);
	part->connect("hit", Callable(base_root, "on_plain").unbind(1), Object::CONNECT_PERSIST);
	const Ref<PackedScene> base = pack_tree(base_root, "res://packed_scene_test_base.scn");
	memdelete(base_root);

	// The inheriting scene, as a text file would build it: the root comes from the base,
	// Part gets a new health, and Extra is added below Part.
	Ref<PackedScene> derived;
	derived.instantiate();
	const Ref<SceneState> s = derived->get_state();
	// The base scene is an entry in the value table, and the state remembers its index.
	s->set_base_scene(s->add_value(Variant(base.ptr())));
	s->add_node(-1, -1, SceneState::TYPE_INSTANTIATED, s->add_name("Derived"), -1, -1);
	// This record does not create a node: with no class and no instance it refers to the Part that
	// the base makes, and only changes its health.
	const int32_t part_record = s->add_node(0, -1, SceneState::TYPE_INSTANTIATED, s->add_name("Part"), -1, -1);
	s->add_node_property(part_record, s->add_name("health"), s->add_value(8));
	// Extra names its parent by path, is owned by the root and does name a class, because the base
	// knows nothing of it.
	s->add_node(s->add_node_path(NodePath("Part")), 0, s->add_name("PackTestNode"), s->add_name("Extra"), -1, 0);
	EXPECT_EQ(s->get_node_instance(0), base);

	Node *tree = derived->instantiate();
	ASSERT_NE(tree, nullptr);
	EXPECT_EQ(tree->get_name(), StringName("Derived"));
	// Health 2 comes from the base because the root record does not override it, while Part shows
	// 8 from its own record.
	EXPECT_EQ(Object::cast_to<PackTestNode>(tree)->get_health(), 2);
	EXPECT_EQ(Object::cast_to<PackTestNode>(tree->get_node(NodePath("Part")))->get_health(), 8);
	ASSERT_NE(tree->get_node_or_null(NodePath("Part/Extra")), nullptr);

	// Packed again: the base is the first value, unchanged base nodes and the base's own
	// connection are not stored again, the added node hangs below a path.
	const Ref<SceneState> again = memnew(SceneState);
	ASSERT_EQ(again->pack(tree), OK);
	EXPECT_EQ(again->get_base_scene_idx(), 0);
	EXPECT_EQ(again->get_node_instance(0), base);
	EXPECT_EQ(again->get_node_type(0), StringName());
	EXPECT_EQ(again->get_connection_count(), 0);
	// The root, Part because its health differs from the base, and Extra because it is new.
	ASSERT_EQ(again->get_node_count(), 3);
	EXPECT_EQ(again->get_node_path(1), NodePath("./Part"));
	EXPECT_EQ(again->get_node_property_count(1), 1);
	EXPECT_EQ(again->get_node_path(2), NodePath("./Part/Extra"));
	EXPECT_EQ(again->get_node_type(2), StringName("PackTestNode"));
	memdelete(tree);
}
