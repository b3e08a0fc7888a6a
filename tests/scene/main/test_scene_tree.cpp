// What the tree reports about its nodes: its signals, the node count and the order of the
// entering and leaving signals that parents emit.

#include "scene/main/scene_tree.h"

#include "tests/scene/main/node_test_helpers.h"

namespace {
class TreeSignalLog : public Object {
	VXCLASS(TreeSignalLog, Object);

public:
	std::vector<std::string> entries;

	void add(const char *p_what, Object *p_node) {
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
	root->add_child(p);
	EXPECT_EQ(tree->get_node_count(), 3);
	p->set_name("Q");
	root->remove_child(p);
	EXPECT_EQ(log->entries, (std::vector<std::string>{ "node_added:P", "child_entered_tree:P", "node_added:C", "node_renamed:Q", "node_removed:C", "node_removed:Q", "child_exiting_tree:Q" }));
	EXPECT_EQ(tree->get_node_count(), 1);
	memdelete(p);
	memdelete(log);
}
