// What the tree reports about its nodes: its signals, the node count and the order of the
// entering and leaving signals that parents emit.

#include "scene/main/scene_tree.h"

#include "tests/scene/main/node_test_helpers.h"

namespace {
// Collects the signals of several emitters in one list, so the order between the tree's signals
// and the root's can be compared too.
class TreeSignalLog : public Object {
	VXCLASS(TreeSignalLog, Object);

public:
	std::vector<std::string> entries;

	void add(const char *p_what, Object *p_node) {
		// The name is read while the signal runs, so a renamed node is logged under its new name
		// from then on. An object that is no Node is logged as "?".
		const Node *node = Object::cast_to<Node>(p_node);
		entries.push_back(std::string(p_what) + ":" + (node != nullptr ? String(node->get_name()).utf8().get_data() : "?"));
	}
	void on_node_added(Object *p_node) { add("node_added", p_node); }
	void on_node_removed(Object *p_node) { add("node_removed", p_node); }
	void on_node_renamed(Object *p_node) { add("node_renamed", p_node); }
	void on_child_entered(Object *p_node) { add("child_entered_tree", p_node); }
	void on_child_exiting(Object *p_node) { add("child_exiting_tree", p_node); }

	template <typename M>
	void listen(Object *p_emitter, const char *p_signal, M p_method) {
		p_emitter->connect(p_signal, Callable(memnew(CallableCustomMethodPointer<TreeSignalLog, void, Object *>(this, p_method))));
	}
};
} // namespace

using SceneTreeTest = NodeTreeTest;

TEST_F(SceneTreeTest, TreeAndParentsReportNodesEnteringLeavingAndRenamed) {
	TreeSignalLog *log = memnew(TreeSignalLog);
	log->listen(tree, "node_added", &TreeSignalLog::on_node_added);
	log->listen(tree, "node_removed", &TreeSignalLog::on_node_removed);
	log->listen(tree, "node_renamed", &TreeSignalLog::on_node_renamed);
	log->listen(root, "child_entered_tree", &TreeSignalLog::on_child_entered);
	log->listen(root, "child_exiting_tree", &TreeSignalLog::on_child_exiting);

	Node *p = make("P");
	make("C", p);
	// C is already under P, so this one call brings both into the tree; with the root the count is
	// 3.
	root->add_child(p);
	EXPECT_EQ(tree->get_node_count(), 3);
	p->set_name("Q");
	root->remove_child(p);
	// Entering goes from parent to child, leaving from child to parent. C has no
	// child_entered_tree or child_exiting_tree entry because P would emit those, and only the root
	// is listened to.
	EXPECT_EQ(log->entries, (std::vector<std::string>{ "node_added:P", "child_entered_tree:P", "node_added:C", "node_renamed:Q", "node_removed:C", "node_removed:Q", "child_exiting_tree:Q" }));
	EXPECT_EQ(tree->get_node_count(), 1);
	memdelete(p);
	memdelete(log);
}

// Members leave the groups and process lists in any order; the remaining ones keep tree order
// and every slot stays true after each step.
TEST_F(SceneTreeTest, MembersLeaveGroupsAndProcessListsInAnyOrderKeepingTheRest) {
	struct Case {
		const char *name;
		// Indexes into nodes, each of 0 to 8 exactly once, so every case ends with the group
		// empty.
		std::vector<int> removal_order;
	};
	const int count = 9;
	const Case cases[] = {
		{ "from the front", { 0, 1, 2, 3, 4, 5, 6, 7, 8 } },
		{ "from the back", { 8, 7, 6, 5, 4, 3, 2, 1, 0 } },
		{ "alternating", { 0, 2, 4, 6, 8, 1, 3, 5, 7 } },
		{ "middle out", { 4, 3, 5, 2, 6, 1, 7, 0, 8 } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		std::vector<Node *> nodes;
		for (int i = 0; i < count; i++) {
			Node *node = make(("N" + std::to_string(i)).c_str());
			// Group and processing are set before the node has a parent, so it joins the tree's
			// lists on entering.
			node->add_to_group("g");
			node->set_process(true);
			root->add_child(node);
			nodes.push_back(node);
		}
		std::vector<bool> present(count, true);
		for (const int index : c.removal_order) {
			root->remove_child(nodes[index]);
			present[index] = false;
			ASSERT_TRUE(tree->_validate_lists());
			List<Node *> listed;
			tree->get_nodes_in_group("g", &listed);
			// Rebuilt from present in index order, which is tree order here. In "alternating",
			// after 0 and 2 have left, it holds 1, 3, 4, 5, 6, 7, 8.
			std::vector<Node *> expected;
			for (int i = 0; i < count; i++) {
				if (present[i]) {
					expected.push_back(nodes[i]);
				}
			}
			std::vector<Node *> listed_nodes;
			for (Node *node : listed) {
				listed_nodes.push_back(node);
			}
			EXPECT_EQ(listed_nodes, expected);
			EXPECT_EQ(tree->get_node_count_in_group("g"), int32_t(expected.size()));
		}
		// The last member takes the group itself with it; no empty group stays behind.
		EXPECT_FALSE(tree->has_group("g"));
		// Processing still reaches a node that joins again after the list emptied.
		std::vector<std::string> log;
		RecordingNode *again = make<RecordingNode>("Again");
		again->log = &log;
		again->set_process(true);
		root->add_child(again);
		tree->process(0.1);
		EXPECT_EQ(node_log_filter(log, { "PROCESS" }), std::vector<std::string>{ "Again:PROCESS" });
		// This node is still under the root and holds a pointer to the local log, so it has to go
		// before the log's scope ends. The nodes below were all removed from the root, which
		// leaves the test to delete them.
		memdelete(again);
		for (Node *node : nodes) {
			memdelete(node);
		}
	}
}
