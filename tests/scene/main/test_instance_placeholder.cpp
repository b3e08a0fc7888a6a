// InstancePlaceholder: the stored values, instantiating on request and carrying the values
// over.

#include "scene/main/instance_placeholder.h"

#include "tests/scene/resources/packed_scene_test_helpers.h"
#include "tests/test_host/error_capture.h"

namespace {

// A scene of one PackTestNode "Thing" with a child "Part".
Ref<PackedScene> make_thing_scene() {
	PackTestNode *thing = memnew(PackTestNode);
	thing->set_name("Thing");
	Node *part = memnew(Node);
	part->set_name("Part");
	thing->add_child(part);
	part->set_owner(thing);
	Ref<PackedScene> scene = pack_tree(thing);
	memdelete(thing);
	return scene;
}

} // namespace

TEST_F(PackedSceneTest, APlaceholderKeepsEveryValueSetOnItInOrder) {
	InstancePlaceholder *ip = memnew(InstancePlaceholder);
	ip->set("a", 1);
	ip->set("b", 2);
	ip->set("a", 3);
	ip->set("name", "Renamed"); // Node takes its own properties.
	EXPECT_EQ(ip->get_name(), StringName("Renamed"));
	EXPECT_EQ(ip->get("a"), Variant(1)); // The oldest entry answers.

	const Dictionary ordered = ip->get_stored_values(true);
	ASSERT_EQ(ordered.size(), 3);
	EXPECT_EQ(ordered["a"], Variant(3));
	EXPECT_EQ(ordered["b"], Variant(2));
	const PackedStringArray order = ordered[".order"];
	ASSERT_EQ(order.size(), 3);
	EXPECT_EQ(order[0], "a");
	EXPECT_EQ(order[1], "b");
	EXPECT_EQ(order[2], "a");
	EXPECT_EQ(ip->get_stored_values().size(), 2);

	// The values are listed as stored properties, so packing keeps them.
	List<PropertyInfo> plist;
	ip->get_property_list(&plist);
	int32_t stored = 0;
	for (const PropertyInfo &pi : plist) {
		stored += (pi.name == "a" || pi.name == "b") && (pi.usage & PROPERTY_USAGE_STORAGE) ? 1 : 0;
	}
	EXPECT_EQ(stored, 3);
	memdelete(ip);
}

TEST_F(PackedSceneTest, CreatingTheInstancePlacesItAndCarriesTheValuesOver) {
	const Ref<PackedScene> scene = make_thing_scene();
	Node *holder = make("Holder", root);
	Node *before = make("Before", holder);
	InstancePlaceholder *ip = make<InstancePlaceholder>("Slot", holder);
	make("After", holder);
	ip->set("health", 12);
	ip->set("target", NodePath("Part")); // Found under the new instance.
	ip->set("health", "lots");			 // A String for an int: not set, with a warning.
	Array friend_paths;					 // Found under the instance, else from the placeholder, else null.
	friend_paths.push_back(NodePath("Part"));
	friend_paths.push_back(NodePath("../Before"));
	friend_paths.push_back(NodePath("Nowhere"));
	ip->set("friends", friend_paths);

	{
		ErrorCapture capture;
		Node *outside = memnew(InstancePlaceholder);
		EXPECT_EQ(Object::cast_to<InstancePlaceholder>(outside)->create_instance(false, scene), nullptr);
		EXPECT_EQ(capture.last().error, "Condition \"!is_inside_tree()\" is true. Returning: nullptr");
		memdelete(outside);
	}

	ErrorCapture capture;
	Node *made = ip->create_instance(false, scene);
	ASSERT_NE(made, nullptr);
	const CapturedReport warning = capture.last();
	EXPECT_EQ(warning.type, REPORT_WARNING);
	EXPECT_EQ(warning.error + warning.message, "Property 'health' with type 'int' could not be set when creating instance of 'Slot'.");
	PackTestNode *thing = Object::cast_to<PackTestNode>(made);
	EXPECT_EQ(thing->get_health(), 12);
	EXPECT_EQ(thing->get_target(), made->get_node(NodePath("Part")));
	const Array friends = thing->get_friends();
	ASSERT_EQ(friends.size(), 3);
	EXPECT_EQ(friends.get_typed_builtin(), uint32_t(Variant::OBJECT));
	EXPECT_EQ(friends[0].get_live_object(), made->get_node(NodePath("Part")));
	EXPECT_EQ(friends[1].get_live_object(), before);
	EXPECT_EQ(friends[2].get_live_object(), nullptr);
	EXPECT_EQ(made->get_index(), 1); // The placeholder's place; the placeholder moved on.
	EXPECT_EQ(ip->get_index(), 2);
	EXPECT_EQ(ip->get_parent(), holder);
	EXPECT_EQ(before->get_index(), 0);

	// Replacing: the instance takes the place and the placeholder leaves the tree.
	Node *second = ip->create_instance(true, scene);
	ASSERT_NE(second, nullptr);
	EXPECT_EQ(ip->get_parent(), nullptr);
	EXPECT_EQ(second->get_index(), 2);
	EXPECT_EQ(holder->get_child_count(), 4);
	memdelete(ip); // Queued for deletion by a tree that never runs a frame here.
}
