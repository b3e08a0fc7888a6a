// Node paths: resolving relative, absolute and unique paths, building paths, and searches.

#include "scene/main/node.h"

#include "core/io/resource.h"
#include "core/object/script_language.h"
#include "tests/core/object/script_test_helpers.h"
#include "tests/scene/main/node_test_helpers.h"
#include "tests/test_host/error_capture.h"

namespace {
// A resource with a resource-valued property "inner" and a plain one "size".
class PathsTestResource : public Resource {
	VXCLASS(PathsTestResource, Resource);

protected:
	// Returning false tells the caller that the name is unknown, which is how ":missing" fails to
	// resolve. "inner" is reported as found even when the reference is null; the value then wraps
	// a null object.
	bool _get(const StringName &p_name, Variant &r_value) const {
		if (p_name == "inner") {
			r_value = Variant(static_cast<Object *>(inner.ptr()));
			return true;
		}
		if (p_name == "size") {
			// A plain integer, so a path can't walk further through it. In ":texture:size:more"
			// the walk stops here and the rest, ":size:more", is handed back as leftover.
			r_value = 4;
			return true;
		}
		return false;
	}

public:
	Ref<Resource> inner;
};

// A node with a resource-valued property "texture".
class PathsTestNode : public Node {
	VXCLASS(PathsTestNode, Node);

protected:
	// "texture" is the single name this node answers for. The step from a node to its first
	// resource goes through here, and later sub-names are asked of the resource itself.
	bool _get(const StringName &p_name, Variant &r_value) const {
		if (p_name == "texture") {
			r_value = Variant(static_cast<Object *>(texture.ptr()));
			return true;
		}
		return false;
	}

public:
	Ref<Resource> texture;
};

// root
//  └ Scene (owner of everything below)
//     ├ A
//     │  └ A1 (unique)
//     └ B
//        └ B1
struct PathTree {
	Node *scene;
	Node *a;
	Node *a1;
	Node *b;
	Node *b1;
};
} // namespace

class NodePathsTest : public NodeTreeTest {
protected:
	// Value-initialised, so the pointers are null until SetUp fills them.
	PathTree t{};

	// The base SetUp runs first because root, used on the next line, comes from it. Parents are
	// made before their children, so every node is attached to the tree as soon as it exists.
	void SetUp() override {
		NodeTreeTest::SetUp();
		t.scene = make("Scene", root);
		t.a = make("A", t.scene);
		t.a1 = make("A1", t.a);
		t.b = make("B", t.scene);
		t.b1 = make("B1", t.b);
		// Owners are set once all nodes are attached, so Scene is already an ancestor of each one.
		// Scene itself gets no owner, which matters for "%A1" looked up from Scene: it has to use
		// the map of names it owns.
		for (Node *node : { t.a, t.a1, t.b, t.b1 }) {
			node->set_owner(t.scene);
		}
		// Needs the owner from the loop above, since a unique name is looked up through the owner.
		// B1 is left unmarked on purpose for the "%B1" case.
		t.a1->set_unique_name_in_owner(true);
	}
};

TEST_F(NodePathsTest, ResolvesRelativeAbsoluteAndUniquePaths) {
	struct Case {
		const Node *from;
		const char *path;
		const Node *expected;
	};
	// "../../A" from B1 climbs to B, then to Scene, then goes down to A. "../../.." from Scene
	// reaches root with the first step and runs out of parents with the second, so it gives null.
	// "%B1" gives null although the name exists, because B1 was not marked unique.
	const Case cases[] = {
		{ t.scene, "A/A1", t.a1 },
		{ t.scene, "./A/./A1", t.a1 },
		{ t.b1, "../../A", t.a },
		{ t.b1, "/root/Scene/B", t.b },
		{ t.b1, "/root", root },
		{ t.b1, "%A1", t.a1 },	  // Through the owner's map.
		{ t.scene, "%A1", t.a1 }, // Through its own map.
		{ t.b1, "%A1/..", t.a },
		{ t.scene, "C", nullptr },
		{ t.b1, "/other/Scene", nullptr },
		{ t.scene, "../../..", nullptr },
		{ t.b1, "%B1", nullptr },
		{ t.scene, "", nullptr },
	};
	for (const Case &test : cases) {
		// Adds the path to any failure message, so the failing row can be told from the others.
		SCOPED_TRACE(test.path);
		EXPECT_EQ(test.from->get_node_or_null(NodePath(test.path)), test.expected);
	}
}

// Each lookup is followed at once by its checks, because last() shows the newest report and the
// next failure would replace it. Relative and absolute paths get different wording, but both name
// the node the search started from.
TEST_F(NodePathsTest, FailedLookupsSayWhatWasLookedFor) {
	ErrorCapture capture;
	EXPECT_EQ(t.b->get_node(NodePath("Missing/X")), nullptr);
	EXPECT_EQ(capture.last().error, "Method/function failed. Returning: nullptr");
	EXPECT_EQ(capture.last().message, "Node not found: \"Missing/X\" (relative to \"/root/Scene/B\").");
	EXPECT_EQ(t.b->get_node(NodePath("/root/Nope")), nullptr);
	EXPECT_EQ(capture.last().message, "Node not found: \"/root/Nope\" (absolute path attempted from \"/root/Scene/B\").");

	// Made without a parent, so it is outside the tree and has to be deleted by hand at the end of
	// the test.
	Node *outside = make("Outside");
	// An absolute path starts from the tree's root, which a detached node can't reach. This is
	// treated as misuse, so even the _or_null form reports an error here rather than just
	// returning null.
	EXPECT_EQ(outside->get_node_or_null(NodePath("/root")), nullptr);
	EXPECT_EQ(capture.last().error, "Condition \"!data.inside_tree && p_path.is_absolute()\" is true. Returning: nullptr");
	EXPECT_EQ(capture.last().message, "Can't use get_node() with absolute paths from outside the active scene tree.");
	EXPECT_EQ(outside->get_path(), NodePath());
	EXPECT_EQ(capture.last().message, "Cannot get path of node as it is not in a scene tree.");
	memdelete(outside);
}

// A path climbs to the nearest common ancestor and then goes down. From B1 to A1 that ancestor is
// Scene: two steps up give "../..", then "A/A1" follows. A node's path to itself is "." and not an
// empty path, which stands for failure.
TEST_F(NodePathsTest, PathsToOtherNodes) {
	EXPECT_EQ(String(t.b1->get_path()), String("/root/Scene/B/B1"));
	EXPECT_EQ(String(t.b1->get_path_to(t.a1)), String("../../A/A1"));
	EXPECT_EQ(String(t.a1->get_path_to(t.b1)), String("../../B/B1"));
	EXPECT_EQ(String(t.b1->get_path_to(t.b1)), String("."));
	EXPECT_EQ(String(t.scene->get_path_to(t.b1)), String("B/B1"));
	EXPECT_EQ(String(t.b1->get_path_to(t.scene)), String("../.."));
	// With unique names preferred, a unique node of the same owner shortens the path.
	EXPECT_EQ(String(t.b1->get_path_to(t.a1, true)), String("%A1"));
	// Here the starting node is the unique one, so the path is anchored at its own name:
	// "%A1/../.." is Scene, and "B/B1" goes down from there. It is longer than the plain form but
	// still resolves.
	EXPECT_EQ(String(t.a1->get_path_to(t.b1, true)), String("%A1/../../B/B1"));
	// Round trip: whatever form a path is built in, resolving it from the same starting node must
	// lead back to the target. This also covers targets that are the start itself or one of its
	// ancestors.
	for (const Node *from : { t.b1, t.a1 }) {
		for (const Node *to : { t.a, t.a1, t.b1, t.scene }) {
			EXPECT_EQ(from->get_node_or_null(from->get_path_to(to, true)), to);
			EXPECT_EQ(from->get_node_or_null(from->get_path_to(to)), to);
		}
	}

	// A node without a parent shares no ancestor with B1, so there is no path to build and the
	// result is empty.
	Node *detached = make("Detached");
	ErrorCapture capture;
	EXPECT_EQ(t.b1->get_path_to(detached), NodePath());
	EXPECT_EQ(capture.last().error, "Parameter \"common_parent\" is null.");
	memdelete(detached);
}

// Tree order is pre-order, here Scene, A, A1, B, B1, and a node is greater when it comes later. So
// A1 is greater than its own parent A, and both B and B1 are greater than A1.
TEST_F(NodePathsTest, AncestryTreeOrderAndSearches) {
	EXPECT_TRUE(t.scene->is_ancestor_of(t.b1));
	EXPECT_FALSE(t.b1->is_ancestor_of(t.scene));
	EXPECT_FALSE(t.a->is_ancestor_of(t.b1));
	EXPECT_TRUE(t.b1->is_greater_than(t.a1));
	EXPECT_TRUE(t.b->is_greater_than(t.a1));
	EXPECT_FALSE(t.a->is_greater_than(t.a1));
	EXPECT_TRUE(t.a1->is_greater_than(t.a));

	// Both A1 and B1 match "?1"; the first in tree order is returned. In the same way "B*" finds B
	// before it gets to B1.
	EXPECT_EQ(t.scene->find_child("?1"), t.a1);
	EXPECT_EQ(t.scene->find_child("B*"), t.b);
	// The second argument turns off the search below direct children, and B1 is a grandchild of
	// Scene.
	EXPECT_EQ(t.scene->find_child("B1", false), nullptr);
	EXPECT_EQ(t.b1->find_parent("Sc*"), t.scene);
	EXPECT_EQ(t.b1->find_parent(""), nullptr);
	EXPECT_EQ(t.scene->find_children("*1").size(), 2);
	// Unowned nodes are skipped with their subtree unless asked for.
	Node *loose = make("Loose1", t.scene);
	EXPECT_EQ(t.scene->find_children("*1").size(), 2);
	// The last argument drops the owner filter. A1 and B1 matched before, and Loose1 makes three.
	EXPECT_EQ(t.scene->find_children("*1", "", true, false).size(), 3);
	EXPECT_EQ(t.scene->find_child("Loose1"), nullptr);
	EXPECT_EQ(t.scene->find_child("Loose1", true, false), loose);

	ErrorCapture capture;
	EXPECT_EQ(t.scene->find_child(""), nullptr);
	EXPECT_EQ(capture.last().error, "Condition \"p_pattern.is_empty()\" is true. Returning: nullptr");
	// find_children accepts an empty pattern as long as a type is given, and the other way round;
	// it is refused when both are empty. find_child has no type to fall back on, so its pattern is
	// required.
	EXPECT_EQ(t.scene->find_children("", "").size(), 0);
	EXPECT_EQ(capture.last().error, "Condition \"p_pattern.is_empty() && p_type.is_empty()\" is true. Returning: ret");
}

TEST_F(NodePathsTest, TreeStringsListTheSubtreeInOrder) {
	EXPECT_EQ(t.scene->get_tree_string(), String(".\nA\nA/A1\nB\nB/B1\n"));
	EXPECT_EQ(t.scene->get_tree_string_pretty(), String::utf8(" \u2516\u2574Scene\n"
															  "    \u2520\u2574A\n"
															  "    \u2503  \u2516\u2574A1\n"
															  "    \u2516\u2574B\n"
															  "       \u2516\u2574B1\n"));
}

TEST_F(NodePathsTest, PathsReachIntoResourcesThroughSubNames) {
	PathsTestNode *sprite = make<PathsTestNode>("Sprite", t.b);
	Ref<PathsTestResource> texture;
	texture.instantiate();
	Ref<PathsTestResource> inner;
	inner.instantiate();
	texture->inner = inner;
	sprite->texture = texture;

	struct Case {
		const char *path;
		bool node_found;
		Resource *resource;
		const char *leftover; // The third element, as text.
	};
	// In "B/Sprite:texture:inner:size" the walk goes from the node to texture, then to inner, and
	// stops at the integer, leaving ":size". A missing first sub-name gives no node and no
	// resource. A name missing on texture also gives no node, yet texture is still returned as the
	// resource.
	const Case cases[] = {
		{ "B/Sprite", true, nullptr, "" },
		{ "B/Sprite:texture", true, texture.ptr(), "" },
		{ "B/Sprite:texture:size", true, texture.ptr(), ":size" },
		{ "B/Sprite:texture:inner:size", true, inner.ptr(), ":size" },
		{ "B/Sprite:texture:size:more", true, texture.ptr(), ":size:more" },
		{ "B/Sprite:missing", false, nullptr, "" },
		{ "B/Sprite:texture:missing", false, texture.ptr(), "" },
		{ "B/Nobody:texture", false, nullptr, "" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.path);
		const Array result = t.scene->get_node_and_resource(NodePath(c.path));
		// An ASSERT, since the lines below index the three elements: node, resource and leftover
		// path.
		ASSERT_EQ(result.size(), 3);
		EXPECT_EQ(result[0].operator Object *(), c.node_found ? sprite : nullptr);
		EXPECT_EQ(result[1].operator Object *(), c.resource);
		EXPECT_EQ(String(result[2].operator NodePath()), String(c.leftover));
		EXPECT_EQ(t.scene->has_node_and_resource(NodePath(c.path)), c.node_found);
	}
	// The engine form leaves the last sub-name to be read as a property.
	Ref<Resource> resource;
	Vector<StringName> leftover;
	// The call in the loop would walk on into inner. This form stops one sub-name earlier, so the
	// resource is texture and "inner" stays in the leftover list.
	EXPECT_EQ(t.scene->_resolve_node_and_resource(NodePath("B/Sprite:texture:inner"), resource, leftover), sprite);
	EXPECT_EQ(resource, Ref<Resource>(texture));
	ASSERT_EQ(leftover.size(), 1);
	EXPECT_EQ(leftover[0], StringName("inner"));
}

TEST_F(NodePathsTest, FindChildrenMatchesScriptClassesByGlobalNameOrPath) {
	Ref<script_test::ProbeScript> base;
	base.instantiate();
	base->set_path_cache("res://paths_test_enemy.vs");
	Ref<script_test::ProbeScript> derived;
	derived.instantiate();
	// Boss's script has no global name of its own. It can match "PathsTestEnemy" only by following
	// this link to its base script.
	derived->base = base;
	derived->set_path_cache("res://paths_test_boss.vs");
	// The global name is tied to a script by path alone, so this path must equal the one cached on
	// base above.
	ScriptServer::add_global_class("PathsTestEnemy", "Node", "", "res://paths_test_enemy.vs", false, false);

	Node *enemy = make("Enemy", t.a);
	// Without an owner the node would be skipped, as find_children looks at owned nodes by
	// default.
	enemy->set_owner(t.scene);
	enemy->set_script(Variant(static_cast<Object *>(base.ptr())));
	Node *boss = make("Boss", t.b1);
	boss->set_owner(t.scene);
	boss->set_script(Variant(static_cast<Object *>(derived.ptr())));

	struct Case {
		const char *type;
		std::vector<Node *> expected;
	};
	const Case cases[] = {
		{ "PathsTestEnemy", { enemy, boss } },			   // Global name, also through a base script.
		{ "res://paths_test_boss.vs", { boss } },		   // A script's own path.
		{ "Node", { t.a, t.a1, enemy, t.b, t.b1, boss } }, // A native class, in pre-order.
		{ "PathsTestNobody", {} },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.type);
		// The empty pattern leaves the type as the only filter. Scene, the node the search starts
		// from, is not in the results even for "Node".
		const TypedArray<Node> found = t.scene->find_children("", c.type);
		std::vector<Node *> nodes;
		for (int64_t i = 0; i < found.size(); i++) {
			nodes.push_back(Object::cast_to<Node>(found[i].operator Object *()));
		}
		EXPECT_EQ(nodes, c.expected);
	}
	// Name and type must both match. B, B1 and Boss fit "B*", but of these only Boss has a script
	// derived from PathsTestEnemy.
	EXPECT_EQ(t.scene->find_children("B*", "PathsTestEnemy").size(), 1);
}

namespace {
// Stand-ins for windows: a node named "Viewport" is a viewport hosted by window 0, and each
// window's exclusive child is the next one, up to window 2.
int paths_test_windows[3];
// The casts give addresses that serve as identities and are only compared. No Viewport or Window
// member may be used through them, since an int lies behind each one.
Viewport *paths_test_as_viewport(Node *p_node) {
	return String(p_node->get_name()) == "Viewport" ? reinterpret_cast<Viewport *>(&paths_test_windows[0]) : nullptr;
}
Window *paths_test_base_window(Viewport *p_viewport) {
	return reinterpret_cast<Window *>(p_viewport);
}
Window *paths_test_exclusive_child(Window *p_window) {
	int *window = reinterpret_cast<int *>(p_window);
	// Gives the chain 0, 1, 2 and then null, which ends the walk. The argument must point into the
	// array for the comparison to mean anything.
	return window < &paths_test_windows[2] ? reinterpret_cast<Window *>(window + 1) : nullptr;
}
} // namespace

TEST_F(NodePathsTest, WindowsComeFromTheViewportAndFollowExclusiveChildren) {
	EXPECT_EQ(t.a1->get_window(), nullptr);
	EXPECT_EQ(t.a1->get_last_exclusive_window(), nullptr);

	// The hooks are static and shared by all nodes, so the test puts the defaults back before it
	// ends. Otherwise later tests would see these functions.
	Node::window_hooks.as_viewport = &paths_test_as_viewport;
	Node::window_hooks.base_window = &paths_test_base_window;
	Node::window_hooks.exclusive_child = nullptr;
	Node *viewport = make("Viewport", t.b);
	Node *inside = make("Inside", viewport);
	EXPECT_EQ(inside->get_window(), reinterpret_cast<Window *>(&paths_test_windows[0]));
	EXPECT_EQ(inside->get_last_exclusive_window(), inside->get_window()) << "no exclusive child known";
	Node::window_hooks.exclusive_child = &paths_test_exclusive_child;
	// The walk starts at window 0, the viewport's base window, and moves on through 1 to 2, where
	// the hook returns null.
	EXPECT_EQ(inside->get_last_exclusive_window(), reinterpret_cast<Window *>(&paths_test_windows[2]));
	EXPECT_EQ(t.a1->get_window(), nullptr) << "not below the viewport";
	t.b->remove_child(viewport);
	// Inside still has the viewport as its parent here, so an ancestor walk alone would find it.
	// Being outside the tree is what makes the result null.
	EXPECT_EQ(inside->get_window(), nullptr) << "outside a tree";
	Node::window_hooks = Node::WindowHooks();
	memdelete(viewport);
}
