// Node names, automatic names, owners and unique names.

#include "scene/main/node.h"

#include "core/config/project_settings.h"
#include "tests/scene/main/node_test_helpers.h"
#include "tests/test_host/error_capture.h"

using NodeNamesTest = NodeTreeTest;

TEST_F(NodeNamesTest, SetNameReplacesReservedCharactersAndRefusesEmpty) {
	Node *node = make("N");
	// Slash, dot and percent sign have a meaning in node paths, so they become underscores:
	// "a/b.c" turns into "a_b_c". An empty name is reported and the old one kept.
	node->set_name("a/b.c");
	EXPECT_EQ(node->get_name(), StringName("a_b_c"));
	node->set_name("%x");
	EXPECT_EQ(node->get_name(), StringName("_x"));
	ErrorCapture capture;
	node->set_name("");
	EXPECT_EQ(capture.last().error, "Condition \"name.is_empty()\" is true.");
	EXPECT_EQ(node->get_name(), StringName("_x"));
	memdelete(node);
}

TEST_F(NodeNamesTest, ClashesGetMachineNamesOrReadableOnesOnRequest) {
	Node *parent = make("P");
	make("Sprite", parent);
	make("Sprite2", parent);
	Node *readable = make("Sprite");
	// The second argument asks for a readable name. "Sprite" and "Sprite2" are taken, so the next
	// free number is 3.
	parent->add_child(readable, true);
	EXPECT_EQ(readable->get_name(), StringName("Sprite3"));

	// The counter was reset by the fixture: the first machine name carries 2.
	Node *clashing = make("Sprite");
	parent->add_child(clashing);
	EXPECT_EQ(clashing->get_name(), StringName("@Node@2"));
	// A node without a name gets a machine name even though nothing clashes. It consists of the
	// class name and a counter shared between classes, hence 3 after the 2 given to a Node.
	Node *unnamed = memnew(RecordingNode);
	parent->add_child(unnamed);
	EXPECT_EQ(unnamed->get_name(), StringName("@RecordingNode@3"));
	EXPECT_TRUE(parent->_validate());

	// Renaming onto a sibling's name gives the readable variant.
	Node *b = make("B", parent);
	// A rename needs no request for readability: "Sprite" up to "Sprite3" are taken, so B becomes
	// "Sprite4".
	b->set_name("Sprite");
	EXPECT_EQ(b->get_name(), StringName("Sprite4"));
	EXPECT_EQ(parent->get_node(NodePath("Sprite4")), b);
	EXPECT_TRUE(parent->_validate());
	memdelete(parent);
}

TEST_F(NodeNamesTest, ReadableNamesFollowTheSeparatorSetting) {
	// The naming reads its separator from the project settings, so they must exist before children
	// are added and are freed after the last case.
	ProjectSettings *settings = memnew(ProjectSettings);
	struct Case {
		int32_t separator;
		const char *existing;
		const char *expected;
	};
	// Separator 0 puts nothing before the number, 1 a space, 2 an underscore and 3 a dash. Digits
	// count as a number only behind the chosen separator, so "Item9" becomes "Item9 2" under 1. A
	// name without a number goes on with 2, and 099 + 1 gives 100.
	const Case cases[] = {
		{ 0, "Item9", "Item10" },
		{ 0, "Item", "Item2" },
		{ 0, "Item099", "Item100" },
		{ 1, "Item9", "Item9 2" },
		{ 1, "Item 9", "Item 10" },
		{ 2, "Item_19", "Item_20" },
		{ 3, "Item", "Item-2" },
	};
	for (const Case &test : cases) {
		SCOPED_TRACE(test.existing);
		settings->set("editor/naming/node_name_num_separator", test.separator);
		Node *parent = make("P");
		make(test.existing, parent);
		Node *child = make(test.existing);
		parent->add_child(child, true);
		EXPECT_EQ(String(child->get_name()), String(test.expected));
		memdelete(parent);
	}
	memdelete(settings);
}

TEST_F(NodeNamesTest, RenamingNotifiesTheSubtreeAndTheTree) {
	std::vector<std::string> log;
	RecordingNode *p = make<RecordingNode>("P");
	RecordingNode *c = make<RecordingNode>("C", p);
	p->log = &log;
	c->log = &log;
	root->add_child(p);
	// Reading the path here fills the cache that the rename to "Q" must later discard.
	EXPECT_EQ(String(c->get_path()), String("/root/P/C"));
	log.clear();
	// Setting the same name again still notifies the node and then its child.
	p->set_name("P");
	EXPECT_EQ(node_log_filter(log, { "PATH_RENAMED" }), (std::vector<std::string>{ "P:PATH_RENAMED", "C:PATH_RENAMED" }));
	p->set_name("Q");
	// The cached path went with the rename.
	EXPECT_EQ(String(c->get_path()), String("/root/Q/C"));
	p->log = nullptr;
	c->log = nullptr;
}

TEST_F(NodeNamesTest, OwnerMustBeAnAncestorAndARefusalClearsIt) {
	Node *p = make("P");
	Node *a = make("A", p);
	Node *b = make("B", a);
	b->set_owner(p);
	EXPECT_EQ(b->get_owner(), p);
	EXPECT_EQ(p->get_owned_nodes().size(), 1);

	ErrorCapture capture;
	// The new node is a child of P and thus a sibling of A, not an ancestor of B. The refusal also
	// clears the former owner, and P's list of owned nodes shrinks with it.
	b->set_owner(make("Stranger", p));
	EXPECT_EQ(capture.last().error, "Condition \"!owner_valid\" is true.");
	EXPECT_EQ(capture.last().message, "Invalid owner. Owner must be an ancestor in the tree.");
	EXPECT_EQ(b->get_owner(), nullptr);
	EXPECT_EQ(p->get_owned_nodes().size(), 0);
	b->set_owner(p);
	b->set_owner(b);
	EXPECT_EQ(capture.last().error, "Condition \"p_owner == this\" is true.");
	EXPECT_EQ(b->get_owner(), nullptr);

	// Leaving the tree drops an owner that is no longer an ancestor.
	root->add_child(p);
	b->set_owner(p);
	a->remove_child(b);
	EXPECT_EQ(b->get_owner(), nullptr);
	memdelete(b);

	// Outside a tree a removed node keeps its owner; freeing the owner drops the link.
	Node *o = make("O");
	Node *m = make("M", o);
	Node *k = make("K", m);
	k->set_owner(o);
	// K still hangs under M, but O is no longer above it. Since no tree is being left, the owner
	// stays until O itself is freed.
	o->remove_child(m);
	EXPECT_EQ(k->get_owner(), o);
	memdelete(o);
	EXPECT_EQ(k->get_owner(), nullptr);
	memdelete(m);
}

TEST_F(NodeNamesTest, UniqueNamesAreClaimedOncePerOwner) {
	Node *owner = make("Owner");
	Node *a = make("A", owner);
	Node *x1 = make("X", a);
	Node *b = make("B", owner);
	// Both nodes may be called "X" because they have different parents; a clash of names concerns
	// siblings.
	Node *x2 = make("X", b);

	// The flag can be set before there is an owner. The name is claimed once set_owner() supplies
	// one.
	x1->set_unique_name_in_owner(true);
	EXPECT_EQ(owner->get_node_or_null(NodePath("%X")), nullptr) << "no owner yet";
	x1->set_owner(owner);
	EXPECT_EQ(owner->get_node_or_null(NodePath("%X")), x1);

	ErrorCapture capture;
	x2->set_owner(owner);
	// The first claim wins. The second node gets a warning and loses its flag, and the lookup
	// still leads to the first.
	x2->set_unique_name_in_owner(true);
	EXPECT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().type, REPORT_WARNING);
	EXPECT_EQ(capture.last().error, "Setting node name 'X' to be unique within scene for 'Owner', but it's already claimed by 'X'.\n'X' is no longer set as having a unique name.");
	EXPECT_FALSE(x2->is_unique_name_in_owner());
	EXPECT_EQ(owner->get_node_or_null(NodePath("%X")), x1);

	// Renaming moves the key; a sibling of the owner's scene finds it through the owner.
	x1->set_name("Y");
	EXPECT_EQ(owner->get_node_or_null(NodePath("%X")), nullptr);
	EXPECT_EQ(owner->get_node_or_null(NodePath("%Y")), x1);
	EXPECT_EQ(x2->get_node_or_null(NodePath("%Y")), x1);
	memdelete(owner);
}
