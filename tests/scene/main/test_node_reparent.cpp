// Reparenting, replacing and duplicating nodes.

#include "scene/main/node.h"

#include "core/io/resource.h"
#include "core/object/class_db.h"
#include "tests/core/object/script_test_helpers.h"
#include "tests/scene/main/node_test_helpers.h"
#include "tests/test_host/error_capture.h"

using NodeReparentTest = NodeTreeTest;

namespace {
// A node that makes a child of its own while it is being constructed; every copy makes its
// own again, so duplication must not copy it.
class DuplicateTestWithPart : public Node {
	VXCLASS(DuplicateTestWithPart, Node);

public:
	// Runs for a copy as well as for the original. If Part were also copied, a duplicate would end
	// up with two such children.
	DuplicateTestWithPart() {
		Node *part = memnew(Node);
		part->set_name("Part");
		add_child(part);
	}
};

// A resource that duplicates.
class DuplicateTestResource : public Resource {
	VXCLASS(DuplicateTestResource, Resource);
};

// A node with stored references: one node, a typed and an untyped array of nodes, and a
// resource that every copy gets its own duplicate of.
class DuplicateTestNode : public Node {
	VXCLASS(DuplicateTestNode, Node);

protected:
	// The names here, in _get and in the property list must stay in step. A name missing from the
	// list is not seen as stored state, and one missing here could be read but not written to the
	// copy. False passes an unknown name back to the caller.
	bool _set(const StringName &p_name, const Variant &p_value) {
		if (p_name == "target") {
			target = p_value;
		} else if (p_name == "typed_targets") {
			typed_targets = p_value;
		} else if (p_name == "untyped_targets") {
			untyped_targets = p_value;
		} else if (p_name == "shared") {
			shared = p_value;
		} else {
			return false;
		}
		return true;
	}
	bool _get(const StringName &p_name, Variant &r_value) const {
		if (p_name == "target") {
			r_value = target;
		} else if (p_name == "typed_targets") {
			r_value = typed_targets;
		} else if (p_name == "untyped_targets") {
			r_value = untyped_targets;
		} else if (p_name == "shared") {
			r_value = shared;
		} else {
			return false;
		}
		return true;
	}
	// Both arrays are listed as a plain ARRAY. What tells them apart is the value itself, as one
	// is a TypedArray<Node>, and the copy treats their elements differently because of it.
	void _get_property_list(List<PropertyInfo> *p_list) const {
		p_list->push_back(PropertyInfo(Variant::OBJECT, "target", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_STORAGE));
		p_list->push_back(PropertyInfo(Variant::ARRAY, "typed_targets", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_STORAGE));
		p_list->push_back(PropertyInfo(Variant::ARRAY, "untyped_targets", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_STORAGE));
		p_list->push_back(PropertyInfo(Variant::OBJECT, "shared", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_ALWAYS_DUPLICATE));
	}

public:
	Variant target;
	Variant typed_targets = TypedArray<Node>();
	Variant untyped_targets = Array();
	Variant shared;
};

// A stand-in for packed scenes: "res://enemy.scn" instantiates Enemy with a child Body and a
// grandchild Leg that Enemy owns; "res://broken.scn" loads but fails to instantiate; any other file does not load.
struct DuplicateTestScenes {
	// Counts successful instantiations. It is static and outlives a test, so it is set back to
	// zero before the counts that matter.
	static int instantiations;

	// Nothing is read from disk. The result is an empty resource carrying the path, which
	// instantiate reads back to decide what to build.
	static Ref<Resource> load(const String &p_path) {
		if (p_path != "res://enemy.scn" && p_path != "res://broken.scn") {
			return Ref<Resource>();
		}
		Ref<Resource> scene;
		scene.instantiate();
		scene->set_path_cache(p_path);
		return scene;
	}
	static Node *instantiate(const Ref<Resource> &p_scene) {
		if (p_scene->get_path() != "res://enemy.scn") {
			// The path of a broken scene ends here, after a successful load. Loading and
			// instantiating can therefore fail separately.
			return nullptr;
		}
		instantiations++;
		Node *enemy = memnew(Node);
		enemy->set_name("Enemy");
		// Marks the node as the root of an instance. Duplication with instantiation uses this path
		// to load the scene again instead of copying the nodes one by one.
		enemy->set_scene_file_path("res://enemy.scn");
		Node *body = memnew(Node);
		body->set_name("Body");
		enemy->add_child(body);
		// Set after add_child, so that Enemy is already an ancestor. Enemy itself is returned
		// without an owner, and the caller sets one once it is placed in a scene.
		body->set_owner(enemy);
		Node *leg = memnew(Node);
		leg->set_name("Leg");
		body->add_child(leg);
		leg->set_owner(enemy);
		return enemy;
	}
	// Every node named "Placeholder" counts as a placeholder: its copy is made here.
	static Node *copy_placeholder(const Node *p_source) {
		if (String(p_source->get_name()) != "Placeholder") {
			// Null means that the node is no placeholder and should be copied in the usual way.
			return nullptr;
		}
		Node *copy = memnew(Node);
		// Leaves a mark on the copy, so a test can tell that it was made here and not by ordinary
		// copying.
		copy->set_meta("made_as_placeholder", true);
		return copy;
	}
};
int DuplicateTestScenes::instantiations = 0;

class NodeDuplicateTest : public NodeTreeTest {
protected:
	void SetUp() override {
		NodeTreeTest::SetUp();
		// The copies are made from the class of the source node or resource, so these types must
		// be known to ClassDB before the first duplicate call.
		ClassDB::register_class<DuplicateTestNode>();
		ClassDB::register_class<DuplicateTestResource>();
		ClassDB::register_class<DuplicateTestWithPart>();
		Node::scene_hooks.load_packed_scene = &DuplicateTestScenes::load;
		Node::scene_hooks.instantiate = &DuplicateTestScenes::instantiate;
		Node::scene_hooks.copy_placeholder = &DuplicateTestScenes::copy_placeholder;
		DuplicateTestScenes::instantiations = 0;
	}
	void TearDown() override {
		// The hooks are static, so they are reset here; otherwise tests of other fixtures would
		// load scenes through these functions.
		Node::scene_hooks = Node::SceneHooks();
		NodeTreeTest::TearDown();
	}
};
} // namespace

TEST_F(NodeReparentTest, ReparentKeepsTheOwnerWhenItIsStillAnAncestor) {
	Node *scene = make("Scene", root);
	Node *a = make("A", scene);
	Node *b = make("B", scene);
	Node *x = make("X", a);
	Node *x1 = make("X1", x);
	x->set_owner(scene);
	x1->set_owner(scene);
	// Scene is an ancestor of both the old and the new parent, so the owner survives the move, for
	// X and for X1 below it. Moving to root afterwards takes X out of Scene.
	x->reparent(b);
	EXPECT_EQ(x->get_parent(), b);
	EXPECT_EQ(x->get_owner(), scene);
	EXPECT_EQ(x1->get_owner(), scene);
	// Out of the owner's scene the owner goes.
	x->reparent(root);
	EXPECT_EQ(x->get_owner(), nullptr);

	ErrorCapture capture;
	Node *loose = make("Loose");
	loose->reparent(b);
	EXPECT_EQ(capture.last().message, "Node needs a parent to be reparented.");
	memdelete(loose);
}

TEST_F(NodeReparentTest, ReplaceByMovesPlaceChildrenOwnersAndGroups) {
	Node *scene = make("Scene", root);
	make("First", scene);
	Node *old_node = make("Old", scene);
	make("Last", scene);
	Node *child = make("Child", old_node);
	old_node->set_owner(scene);
	child->set_owner(scene);
	old_node->add_to_group("g", true);

	// Two connections from the child to the old node, alike except for the persist flag. They show
	// that the flag decides which one is moved to the replacement.
	child->connect("renamed", Callable(old_node, "set_name"), Object::CONNECT_PERSIST);
	child->connect("ready", Callable(old_node, "request_ready"));

	Node *replacement = make("New");
	old_node->replace_by(replacement, true);
	// Persistent connections follow the replacement; others stay.
	EXPECT_TRUE(child->is_connected("renamed", Callable(replacement, "set_name")));
	EXPECT_FALSE(child->is_connected("renamed", Callable(old_node, "set_name")));
	EXPECT_TRUE(child->is_connected("ready", Callable(old_node, "request_ready")));
	EXPECT_EQ(replacement->get_parent(), scene);
	// First is at 0, Old was at 1 and Last is at 2. The replacement takes the old slot and is not
	// appended at the end.
	EXPECT_EQ(replacement->get_index(), 1);
	EXPECT_EQ(child->get_parent(), replacement);
	EXPECT_EQ(child->get_owner(), scene);
	EXPECT_EQ(replacement->get_owner(), scene);
	EXPECT_TRUE(replacement->is_in_group("g"));
	EXPECT_EQ(old_node->get_parent(), nullptr);
	EXPECT_EQ(old_node->get_child_count(), 0);
	// This connection still points at the old node, so it is removed before that node is deleted.
	// The old node has no parent any more, so the test has to free it.
	child->disconnect("ready", Callable(old_node, "request_ready"));
	memdelete(old_node);
}

TEST_F(NodeReparentTest, DuplicateCopiesTheSubtreeWithItsStoredStateAndFlags) {
	Node *scene = make("Scene");
	Node *a = make("A", scene);
	Node *b = make("B", a);
	a->set_owner(scene);
	b->set_owner(scene);
	b->set_unique_name_in_owner(true);
	a->set_process_priority(7);
	a->add_to_group("tagged", true);
	a->connect("renamed", Callable(b, "queue_redraw"), Object::CONNECT_PERSIST);

	// Scene was never added to the tree, so copying works on detached nodes too. Without an
	// argument, groups and persistent signals are included.
	Node *copy = scene->duplicate();
	ASSERT_NE(copy, nullptr);
	EXPECT_EQ(copy->get_parent(), nullptr);
	Node *copy_a = copy->get_node_or_null(NodePath("A"));
	ASSERT_NE(copy_a, nullptr);
	Node *copy_b = copy->get_node_or_null(NodePath("A/B"));
	ASSERT_NE(copy_b, nullptr);
	EXPECT_NE(copy_a, a);
	EXPECT_EQ(copy_a->get_process_priority(), 7);
	EXPECT_TRUE(copy_a->is_in_group("tagged"));
	EXPECT_TRUE(copy_b->is_unique_name_in_owner());
	// The connection leads to the copy of B and not to the original, since B lies inside the
	// duplicated subtree.
	EXPECT_TRUE(copy_a->is_connected("renamed", Callable(copy_b, "queue_redraw")));

	// With no flags the nodes and their structure are still copied, but groups and connections are
	// left out.
	Node *bare = scene->duplicate(0);
	EXPECT_FALSE(bare->get_node(NodePath("A"))->is_in_group("tagged"));
	EXPECT_FALSE(bare->get_node(NodePath("A"))->is_connected("renamed", Callable(bare->get_node(NodePath("A/B")), "queue_redraw")));
	memdelete(bare);
	memdelete(copy);
	memdelete(scene);
}

// Scene
//  ├ Enemy  (instance of res://enemy.scn, owned by Scene)
//  │  ├ Body   (owned by Enemy: made by the instantiation; priority changed after)
//  │  │  ├ Extra (owned by Scene: added below the instance, a hidden root, moved first)
//  │  │  └ Leg   (owned by Enemy)
//  │  └ Added  (owned by Scene)
//  └ Placeholder
TEST_F(NodeDuplicateTest, InstantiationRemakesInstancesAndCopiesWhatWasAddedBelowThem) {
	Node *scene = make("Scene");
	Node *enemy = DuplicateTestScenes::instantiate(DuplicateTestScenes::load("res://enemy.scn"));
	scene->add_child(enemy);
	enemy->set_owner(scene);
	Node *body = enemy->get_node(NodePath("Body"));
	// A change made after instantiation. Instantiating again can't reproduce it, so the copy gets
	// it only if stored properties are carried over from the source.
	body->set_process_priority(5);
	Node *extra = make("Extra", body);
	extra->set_owner(scene);
	// Instantiation creates Leg, and Extra is added to the copy afterwards. Putting Extra first in
	// the source checks that the original order is restored and not just the order of adding.
	body->move_child(extra, 0);
	make("Added", enemy)->set_owner(scene);
	make("Placeholder", scene)->set_owner(scene);
	// Building the source already used one instantiation, which must not count towards the copy.
	DuplicateTestScenes::instantiations = 0;

	Node *copy = scene->duplicate();
	ASSERT_NE(copy, nullptr);
	// One call remakes Enemy together with Body and Leg. Extra and Added belong to Scene, so they
	// are copied on top of the new instance.
	EXPECT_EQ(DuplicateTestScenes::instantiations, 1);
	EXPECT_EQ(copy->get_tree_string(), String(".\nEnemy\nEnemy/Body\nEnemy/Body/Extra\nEnemy/Body/Leg\nEnemy/Added\nPlaceholder\n"));
	Node *copy_body = copy->get_node(NodePath("Enemy/Body"));
	EXPECT_EQ(copy_body->get_process_priority(), 5); // Stored state comes from the source.
	EXPECT_EQ(copy->get_node(NodePath("Enemy"))->get_scene_file_path(), String("res://enemy.scn"));
	EXPECT_TRUE(bool(copy->get_node(NodePath("Placeholder"))->get_meta("made_as_placeholder", false)));
	memdelete(copy);

	// Copied node by node, nothing is instantiated.
	DuplicateTestScenes::instantiations = 0;
	// The same flags without DUPLICATE_USE_INSTANTIATION. The resulting tree must be identical,
	// with Body and Leg now copied like ordinary nodes.
	Node *plain = scene->duplicate(Node::DUPLICATE_SIGNALS | Node::DUPLICATE_GROUPS | Node::DUPLICATE_SCRIPTS);
	ASSERT_NE(plain, nullptr);
	EXPECT_EQ(DuplicateTestScenes::instantiations, 0);
	EXPECT_EQ(plain->get_tree_string(), String(".\nEnemy\nEnemy/Body\nEnemy/Body/Extra\nEnemy/Body/Leg\nEnemy/Added\nPlaceholder\n"));
	memdelete(plain);
	memdelete(scene);
}

TEST_F(NodeDuplicateTest, AFailedInstantiationFailsTheWholeCopy) {
	struct Case {
		const char *path;
		const char *error;
	};
	const Case cases[] = {
		{ "res://missing.scn", "Condition \"res.is_null()\" is true. Returning: nullptr" },
		{ "res://broken.scn", "Parameter \"node\" is null." },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.path);
		Node *scene = make("Scene");
		// Placed two levels down, so the failure happens after part of the copy exists and has to
		// travel up through Deep to the call on Scene.
		Node *instance = make("Instance", make("Deep", scene));
		instance->set_scene_file_path(c.path);
		// Scene and its children are outside the tree already, so the test compares the count
		// before and after instead of expecting zero.
		const int32_t orphans = Node::get_orphan_node_count();
		ErrorCapture capture;
		EXPECT_EQ(scene->duplicate(), nullptr);
		const std::vector<CapturedReport> reports = capture.reports();
		// Two reports per case: first the cause, either a null resource from loading or a null
		// node from instantiating, then the message from duplicate itself.
		ASSERT_EQ(reports.size(), 2u);
		EXPECT_EQ(reports[0].error, c.error);
		EXPECT_EQ(reports[1].message, "Failed to duplicate node.");
		// The partly built copy is freed.
		EXPECT_EQ(Node::get_orphan_node_count(), orphans);
		memdelete(scene);
	}
}

TEST_F(NodeDuplicateTest, ReferencesIntoTheSubtreeFollowTheCopy) {
	Node *scene = make("Scene");
	DuplicateTestNode *holder = make<DuplicateTestNode>("Holder", scene);
	Node *inside = make("Inside", scene);
	Node *outside = make("Outside", root);
	holder->target = Variant(static_cast<Object *>(inside));
	TypedArray<Node> typed;
	// The three elements cover a node inside the subtree, one outside it, and the root of the
	// subtree. The root must map to the copy itself, although it has no parent or path above it.
	typed.push_back(inside);
	typed.push_back(outside);
	typed.push_back(scene);
	holder->typed_targets = typed;
	Array untyped;
	untyped.push_back(inside);
	holder->untyped_targets = untyped;
	Ref<DuplicateTestResource> shared;
	shared.instantiate();
	holder->shared = Variant(static_cast<Object *>(shared.ptr()));

	Node *copy = scene->duplicate();
	ASSERT_NE(copy, nullptr);
	DuplicateTestNode *copy_holder = Object::cast_to<DuplicateTestNode>(copy->get_node(NodePath("Holder")));
	Node *copy_inside = copy->get_node(NodePath("Inside"));
	EXPECT_EQ(copy_holder->target.operator Object *(), copy_inside);
	const Array copy_typed = copy_holder->typed_targets;
	ASSERT_EQ(copy_typed.size(), 3);
	EXPECT_EQ(copy_typed[0].operator Object *(), copy_inside);
	EXPECT_EQ(copy_typed[1].operator Object *(), outside); // Outside the subtree: unchanged.
	EXPECT_EQ(copy_typed[2].operator Object *(), copy);
	const Array copy_untyped = copy_holder->untyped_targets;
	EXPECT_EQ(copy_untyped[0].operator Object *(), inside); // Untyped arrays are not remapped.
	Object *copy_shared = copy_holder->shared.operator Object *();
	EXPECT_NE(copy_shared, nullptr);
	// The property carries PROPERTY_USAGE_ALWAYS_DUPLICATE, so the copy must hold a new resource.
	// Sharing the original would let a change in one node show up in the other.
	EXPECT_NE(copy_shared, shared.ptr());
	memdelete(copy);

	memdelete(scene);
	memdelete(outside);
}

TEST_F(NodeDuplicateTest, PersistentConnectionsAreCopiedWithTheirBoundArguments) {
	Node *scene = make("Scene");
	Node *a = make("A", scene);
	Node *b = make("B", scene);
	Node *outside = make("Outside", root);
	Array bound;
	bound.push_back(42);
	// The bound array is part of the callable, so redirecting the target to the copied B must keep
	// the 42. The check on the connection list at the end compares the arguments directly.
	a->connect("renamed", Callable(b, "set_name").bindv(bound), Object::CONNECT_PERSIST);
	// The target lies outside the duplicated subtree and has no copy, so the copied connection
	// still points to the original node.
	a->connect("child_order_changed", Callable(outside, "request_ready"), Object::CONNECT_PERSIST);
	// Made without the persist flag, so it must be absent from the copy.
	a->connect("tree_entered", Callable(b, "request_ready"));

	Node *copy = scene->duplicate();
	Node *copy_a = copy->get_node(NodePath("A"));
	Node *copy_b = copy->get_node(NodePath("B"));
	EXPECT_TRUE(copy_a->is_connected("renamed", Callable(copy_b, "set_name").bindv(bound)));
	EXPECT_TRUE(copy_a->is_connected("child_order_changed", Callable(outside, "request_ready")));
	EXPECT_FALSE(copy_a->is_connected("tree_entered", Callable(copy_b, "request_ready")));
	List<Object::Connection> connections;
	copy_a->get_signal_connection_list("renamed", &connections);
	ASSERT_EQ(connections.size(), 1);
	EXPECT_EQ(connections.front()->get().callable.get_bound_arguments(), bound);
	memdelete(copy);
	memdelete(scene);
	memdelete(outside);
}

TEST_F(NodeDuplicateTest, ScriptsFollowTheirFlagAndPartsMadeByConstructionAreNotCopied) {
	Node *scene = make("Scene");
	Ref<script_test::ProbeScript> script;
	script.instantiate();
	script->instance_base_type = "Node";
	Node *scripted = make("Scripted", scene);
	scripted->set_script(Variant(static_cast<Object *>(script.ptr())));
	// The constructor has already added Part when the name is set. Extra, made further down, is an
	// ordinary child and does have to be copied.
	DuplicateTestWithPart *with_part = memnew(DuplicateTestWithPart);
	with_part->set_name("WithPart");
	scene->add_child(with_part);
	make("Extra", with_part);

	struct Case {
		const char *name;
		int flags;
		bool script_copied;
	};
	const Case cases[] = {
		{ "all flags", Node::DUPLICATE_SIGNALS | Node::DUPLICATE_GROUPS | Node::DUPLICATE_SCRIPTS | Node::DUPLICATE_USE_INSTANTIATION, true },
		{ "without scripts", Node::DUPLICATE_SIGNALS | Node::DUPLICATE_GROUPS, false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Node *copy = scene->duplicate(c.flags);
		ASSERT_NE(copy, nullptr);
		Node *copy_scripted = copy->get_node(NodePath("Scripted"));
		// The copied node refers to the same script object, not to a duplicate of it. Without the
		// scripts flag the copy has no script.
		EXPECT_EQ(copy_scripted->get_script().operator Object *(), c.script_copied ? script.ptr() : nullptr);
		// The copy's own construction made "Part": exactly one, before the copied "Extra".
		EXPECT_EQ(copy->get_node(NodePath("WithPart"))->get_tree_string(), String(".\nPart\nExtra\n"));
		memdelete(copy);
	}
	memdelete(scene);
}
