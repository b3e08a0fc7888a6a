// Reparenting, replacing and duplicating nodes.

#include "scene/main/node.h"

#include "tests/scene/main/node_test_helpers.h"
#include "tests/test_host/error_capture.h"

using NodeReparentTest = NodeTreeTest;

TEST_F(NodeReparentTest, ReparentKeepsTheOwnerWhenItIsStillAnAncestor) {
	Node *scene = make("Scene", root);
	Node *a = make("A", scene);
	Node *b = make("B", scene);
	Node *x = make("X", a);
	Node *x1 = make("X1", x);
	x->set_owner(scene);
	x1->set_owner(scene);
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

	child->connect("renamed", Callable(old_node, "set_name"), Object::CONNECT_PERSIST);
	child->connect("ready", Callable(old_node, "request_ready"));

	Node *replacement = make("New");
	old_node->replace_by(replacement, true);
	// Persistent connections follow the replacement; others stay.
	EXPECT_TRUE(child->is_connected("renamed", Callable(replacement, "set_name")));
	EXPECT_FALSE(child->is_connected("renamed", Callable(old_node, "set_name")));
	EXPECT_TRUE(child->is_connected("ready", Callable(old_node, "request_ready")));
	EXPECT_EQ(replacement->get_parent(), scene);
	EXPECT_EQ(replacement->get_index(), 1);
	EXPECT_EQ(child->get_parent(), replacement);
	EXPECT_EQ(child->get_owner(), scene);
	EXPECT_EQ(replacement->get_owner(), scene);
	EXPECT_TRUE(replacement->is_in_group("g"));
	EXPECT_EQ(old_node->get_parent(), nullptr);
	EXPECT_EQ(old_node->get_child_count(), 0);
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
	EXPECT_TRUE(copy_a->is_connected("renamed", Callable(copy_b, "queue_redraw")));

	Node *bare = scene->duplicate(0);
	EXPECT_FALSE(bare->get_node(NodePath("A"))->is_in_group("tagged"));
	EXPECT_FALSE(bare->get_node(NodePath("A"))->is_connected("renamed", Callable(bare->get_node(NodePath("A/B")), "queue_redraw")));
	memdelete(bare);
	memdelete(copy);
	memdelete(scene);
}
