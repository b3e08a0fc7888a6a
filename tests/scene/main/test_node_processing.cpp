// Node processing with priorities and pause modes, and groups.

#include "scene/main/node.h"

#include "core/os/thread.h"
#include "tests/scene/main/node_test_helpers.h"
#include "tests/test_host/error_capture.h"

namespace {
// Copies the tree's list into a vector so that a test can compare members and order in a single
// check.
std::vector<Node *> node_group_members(SceneTree *p_tree, const char *p_group) {
	List<Node *> members;
	p_tree->get_nodes_in_group(p_group, &members);
	std::vector<Node *> result;
	for (const List<Node *>::Element *E = members.front(); E; E = E->next()) {
		result.push_back(E->get());
	}
	return result;
}
} // namespace

using NodeProcessingTest = NodeTreeTest;

TEST_F(NodeProcessingTest, ProcessRunsByPriorityThenTreeOrder) {
	std::vector<std::string> log;
	// C is made last but sits under A, so tree order is A, C, B. The expected log follows this
	// order and not the order of creation.
	RecordingNode *a = make<RecordingNode>("A", root);
	RecordingNode *b = make<RecordingNode>("B", root);
	RecordingNode *c = make<RecordingNode>("C", a);
	for (RecordingNode *node : { a, b, c }) {
		node->log = &log;
		node->set_process(true);
	}
	tree->process(0.5);
	EXPECT_EQ(node_log_filter(log, { "PROCESS" }), (std::vector<std::string>{ "A:PROCESS", "C:PROCESS", "B:PROCESS" }));
	EXPECT_EQ(c->get_process_delta_time(), 0.5);

	log.clear();
	// Lower values run first, so B at -1 now comes before A at the default. A has both kinds of
	// processing on, and its internal step runs ahead of the ordinary one. C is switched off and
	// drops out.
	b->set_process_priority(-1);
	a->set_process_internal(true);
	c->set_process(false);
	tree->process(0.5);
	EXPECT_EQ(node_log_filter(log, { "PROCESS", "INTERNAL_PROCESS" }), (std::vector<std::string>{ "B:PROCESS", "A:INTERNAL_PROCESS", "A:PROCESS" }));

	// Physics steps use their own list and priority.
	log.clear();
	a->set_physics_process(true);
	b->set_physics_process(true);
	// A comes first in the tree but now runs after B, because 5 is larger than B's default physics
	// priority. B's earlier -1 applies to ordinary processing.
	a->set_physics_process_priority(5);
	tree->physics_process(0.25);
	EXPECT_EQ(node_log_filter(log, { "PHYSICS_PROCESS" }), (std::vector<std::string>{ "B:PHYSICS_PROCESS", "A:PHYSICS_PROCESS" }));
	// The nodes stay in the tree after this function returns, while log is a local. Clearing the
	// pointers keeps later notifications from writing to a destroyed vector.
	for (RecordingNode *node : { a, b, c }) {
		node->log = nullptr;
	}
}

TEST_F(NodeProcessingTest, ANodeFreedByAnotherDuringProcessingIsSkipped) {
	std::vector<std::string> log;
	RecordingNode *a = make<RecordingNode>("A", root);
	RecordingNode *b = make<RecordingNode>("B", root);
	a->log = &log;
	b->log = &log;
	a->set_process(true);
	b->set_process(true);
	// Static so that the lambda below can reach it without capturing anything. It is set to null
	// after the deletion, so a further notification does not delete twice.
	static RecordingNode *victim = nullptr;
	victim = b;
	a->on_notification = [](RecordingNode *, int p_what) {
		if (p_what == Node::NOTIFICATION_PROCESS && victim != nullptr) {
			memdelete(victim);
			victim = nullptr;
		}
	};
	// Both nodes are due in this step and A comes first. Its callback deletes B before B's turn,
	// so the step has to notice that B is gone instead of calling it.
	tree->process(0.1);
	EXPECT_EQ(node_log_filter(log, { "PROCESS" }), (std::vector<std::string>{ "A:PROCESS" }));
	a->on_notification = nullptr;
	a->log = nullptr;
}

TEST_F(NodeProcessingTest, PauseModesDecideWhoProcessesAndWhoIsNotified) {
	std::vector<std::string> log;
	RecordingNode *pausable = make<RecordingNode>("Pausable", root);
	RecordingNode *inherits = make<RecordingNode>("Inherits", pausable);
	RecordingNode *when_paused = make<RecordingNode>("WhenPaused", root);
	RecordingNode *always = make<RecordingNode>("Always", root);
	RecordingNode *disabled = make<RecordingNode>("Disabled", root);
	when_paused->set_process_mode(Node::PROCESS_MODE_WHEN_PAUSED);
	always->set_process_mode(Node::PROCESS_MODE_ALWAYS);
	disabled->set_process_mode(Node::PROCESS_MODE_DISABLED);
	for (RecordingNode *node : { pausable, inherits, when_paused, always, disabled }) {
		node->log = &log;
		node->set_process(true);
	}
	EXPECT_FALSE(disabled->is_enabled());

	tree->process(0.1);
	// WhenPaused stays idle while the tree runs, and Disabled is idle in either state. Inherits
	// has no mode of its own and does what Pausable does.
	EXPECT_EQ(node_log_filter(log, { "PROCESS" }), (std::vector<std::string>{ "Pausable:PROCESS", "Inherits:PROCESS", "Always:PROCESS" }));

	log.clear();
	tree->set_pause(true);
	// Nodes are notified when their own ability to process changes. WhenPaused is told UNPAUSED
	// just as the tree pauses, while Always and Disabled see no change and hear nothing.
	EXPECT_EQ(node_log_filter(log, { "PAUSED", "UNPAUSED" }), (std::vector<std::string>{ "Pausable:PAUSED", "Inherits:PAUSED", "WhenPaused:UNPAUSED" }));
	log.clear();
	tree->process(0.1);
	EXPECT_EQ(node_log_filter(log, { "PROCESS" }), (std::vector<std::string>{ "WhenPaused:PROCESS", "Always:PROCESS" }));

	// A mode of its own spreads to the inheriting subtree, which is notified parent first.
	log.clear();
	// The tree is still paused here, so switching to ALWAYS lets the node run again and counts as
	// unpausing.
	pausable->set_process_mode(Node::PROCESS_MODE_ALWAYS);
	EXPECT_EQ(node_log_filter(log, { "PAUSED", "UNPAUSED" }), (std::vector<std::string>{ "Pausable:UNPAUSED", "Inherits:UNPAUSED" }));
	EXPECT_TRUE(inherits->can_process());

	ErrorCapture capture;
	// The root has no parent to inherit from. The call is refused with an error and the old mode
	// stays in place.
	root->set_process_mode(Node::PROCESS_MODE_INHERIT);
	EXPECT_EQ(capture.last().message, "The root node can't be set to Inherit process mode.");
	EXPECT_EQ(root->get_process_mode(), Node::PROCESS_MODE_PAUSABLE);
	for (RecordingNode *node : { pausable, inherits, when_paused, always, disabled }) {
		node->log = nullptr;
	}
}

TEST_F(NodeProcessingTest, GroupsFollowTheTreeAndListInTreeOrder) {
	// Nodes are created and join the group in an order different from their place in the tree, so
	// the sorted listing below can't be a by-product of insertion order.
	Node *b = make("B");
	Node *a = make("A");
	Node *a1 = make("A1", a);
	b->add_to_group("enemies", true);
	a1->add_to_group("enemies");
	a->add_to_group("enemies");
	EXPECT_TRUE(b->is_in_group("enemies"));
	EXPECT_FALSE(tree->has_group("enemies")) << "outside a tree only the node knows";

	root->add_child(a);
	root->add_child(b);
	EXPECT_EQ(node_group_members(tree, "enemies"), (std::vector<Node *>{ a, a1, b }));

	// Moving a child re-sorts the group before the next listing.
	root->move_child(b, 0);
	EXPECT_EQ(node_group_members(tree, "enemies"), (std::vector<Node *>{ b, a, a1 }));

	List<Node::GroupInfo> groups;
	b->get_groups(&groups);
	ASSERT_EQ(groups.size(), 1);
	EXPECT_TRUE(groups.front()->get().persistent);

	// A1 leaves the tree together with its parent, so the tree's count falls from three to one.
	// The nodes keep their own record of the group, ready for when they enter again.
	root->remove_child(a);
	EXPECT_EQ(tree->get_node_count_in_group("enemies"), 1);
	EXPECT_TRUE(a1->is_in_group("enemies"));
	// B was the last member in the tree, and the tree drops a group once it is empty.
	b->remove_from_group("enemies");
	EXPECT_FALSE(tree->has_group("enemies"));
	memdelete(a);
}

TEST_F(NodeProcessingTest, InputSwitchesJoinTheViewportGroups) {
	Node *node = make("N", root);
	node->set_process_unhandled_input(true);
	// The switch shows up as membership of a group, so it leaves and enters the tree with the
	// node. Adding the node back needs no second call to the setter.
	EXPECT_TRUE(node->is_in_group("_vp_unhandled_input0"));
	root->remove_child(node);
	EXPECT_FALSE(tree->has_group("_vp_unhandled_input0"));
	root->add_child(node);
	EXPECT_EQ(tree->get_node_count_in_group("_vp_unhandled_input0"), 1);
	node->set_process_unhandled_input(false);
	EXPECT_FALSE(node->is_in_group("_vp_unhandled_input0"));
}

TEST_F(NodeProcessingTest, ThreadSafeCallsRunAtOnceOnTheMainThreadAndQueueElsewhere) {
	Node *node = make("N", root);
	const Variant name_a = "A";
	const Variant *args_a[1] = { &name_a };
	node->call_thread_safep("set_name", args_a, 1);
	EXPECT_EQ(node->get_name(), StringName("A"));

	struct Job {
		Node *node;
	} job{ node };
	Thread thread;
	thread.start([](void *p_job) {
		// This local is destroyed when the thread function returns, yet the queued call must still
		// set "B" later. The queue therefore can't depend on the pointers passed here.
		const Variant name_b = "B";
		const Variant *args_b[1] = { &name_b };
		static_cast<Job *>(p_job)->node->call_thread_safep("set_name", args_b, 1);
	},
			&job);
	// Joining first makes the check below reliable: the call has surely been made by then, and the
	// name is still "A" because nothing has run the queue.
	thread.wait_to_finish();
	EXPECT_EQ(node->get_name(), StringName("A")) << "queued, not run on the other thread";
	tree->process(0.1);
	EXPECT_EQ(node->get_name(), StringName("B"));

	// Unlike the thread-safe call, this one waits even on the main thread. The physics step runs
	// the waiting call, just as the process step did for the one above.
	node->call_deferred_thread_groupp("set_name", args_a, 1);
	EXPECT_EQ(node->get_name(), StringName("B"));
	tree->physics_process(0.1);
	EXPECT_EQ(node->get_name(), StringName("A"));

	Node *loose = make("Loose");
	ErrorCapture capture;
	loose->call_deferred_thread_groupp("set_name", args_a, 1);
	EXPECT_EQ(capture.last().error, "Condition \"!is_inside_tree()\" is true.");
	memdelete(loose);
}

TEST_F(NodeProcessingTest, PhysicsInterpolationIsInheritedUntilAModeOfItsOwn) {
	Node *parent = make("P", root);
	Node *child = make("C", parent);
	Node *own = make("Own", parent);
	own->set_physics_interpolation_mode(Node::PHYSICS_INTERPOLATION_MODE_ON);
	parent->set_physics_interpolation_mode(Node::PHYSICS_INTERPOLATION_MODE_OFF);
	EXPECT_FALSE(parent->is_physics_interpolated());
	EXPECT_FALSE(child->is_physics_interpolated());
	EXPECT_TRUE(own->is_physics_interpolated());
	// A subtree entering under a non-interpolated parent follows it.
	Node *late = make("Late");
	parent->add_child(late);
	EXPECT_FALSE(late->is_physics_interpolated());
	// The parent now takes its setting from above again, and the change spreads down to C and to
	// Late, which entered afterwards.
	parent->set_physics_interpolation_mode(Node::PHYSICS_INTERPOLATION_MODE_INHERIT);
	EXPECT_TRUE(child->is_physics_interpolated());
	EXPECT_TRUE(late->is_physics_interpolated());
	EXPECT_FALSE(late->is_physics_interpolated_and_enabled()) << "the tree has interpolation off";
}

TEST_F(NodeProcessingTest, ANodeFreeingItselfFromItsOwnCallbackIsRefused) {
	RecordingNode *node = make<RecordingNode>("Self", root);
	std::vector<std::string> log;
	node->log = &log;
	node->set_process(true);
	node->on_notification = [](RecordingNode *p_node, int p_what) {
		if (p_what == Node::NOTIFICATION_PROCESS) {
			// The delete is refused because the node is in the middle of its own notification. It
			// stays alive and remains a child of root, which the checks below confirm.
			memdelete(p_node);
		}
	};
	ErrorCapture capture;
	tree->process(0.1);
	EXPECT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Attempted to free a node from its own notification or signal. Use queue_free() instead. Node has not been freed.");
	EXPECT_EQ(root->get_child_count(), 1);
	// Must be cleared before the next process step, or the callback would try to delete the node
	// again.
	node->on_notification = nullptr;
	node->log = nullptr;
	// queue_free is the way.
	node->queue_free();
	// queue_free only marks the node; the deletion is carried out during this step.
	tree->process(0.1);
	EXPECT_EQ(root->get_child_count(), 0);
}
