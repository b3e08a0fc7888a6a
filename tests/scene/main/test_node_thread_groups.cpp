// Process thread groups: which thread processes which node, in which order, and how calls
// between groups are direct or queued.

#include "scene/main/node.h"

#include "core/object/worker_thread_pool.h"
#include "core/os/thread.h"
#include "tests/scene/main/node_test_helpers.h"
#include "tests/test_host/error_capture.h"

#include <atomic>
#include <functional>
#include <mutex>

namespace {
// What one process callback saw.
struct ThreadGroupVisit {
	std::string name;
	bool main_thread = false;
	Node *current_group = nullptr;
	int stamp = 0; // Global order of the visits.
};

// A node that records every process callback (and may act from inside it) into a log shared
// by the test; the log is locked, as sub-thread groups write to it in parallel.
class ThreadProbeNode : public Node {
	VXCLASS(ThreadProbeNode, Node);

protected:
	void _notification(int p_what) {
		if (p_what != NOTIFICATION_PROCESS && p_what != NOTIFICATION_PHYSICS_PROCESS) {
			return;
		}
		if (visits != nullptr) {
			std::lock_guard<std::mutex> guard(*visits_mutex);
			visits->push_back(ThreadGroupVisit{ String(get_name()).utf8().get_data(), Thread::is_main_thread(), get_current_process_thread_group(), (*stamp)++ });
		}
		if (on_process) {
			on_process(this);
		}
	}

public:
	std::vector<ThreadGroupVisit> *visits = nullptr;
	std::mutex *visits_mutex = nullptr;
	int *stamp = nullptr;
	std::function<void(ThreadProbeNode *)> on_process;
	// Called by name from the tests' thread-safe calls: records the thread it ran on.
	std::atomic<int> pings{ 0 };
	std::atomic<bool> pinged_on_main{ false };
	Node *pinged_in_group = nullptr;
	void ping() {
		pinged_on_main = Thread::is_main_thread();
		pinged_in_group = get_current_process_thread_group();
		pings++;
	}

protected:
	static void _bind_methods() { ClassDB::bind_method("ping", &ThreadProbeNode::ping); }
};

class NodeThreadGroupTest : public NodeTreeTest {
protected:
	WorkerThreadPool *pool = nullptr;
	std::vector<ThreadGroupVisit> visits;
	std::mutex visits_mutex;
	int stamp = 0;

	void SetUp() override {
		NodeTreeTest::SetUp();
		ClassDB::register_class<ThreadProbeNode>();
		pool = memnew(WorkerThreadPool);
		pool->init(4);
	}
	void TearDown() override {
		NodeTreeTest::TearDown();
		pool->leave_script_languages();
		memdelete(pool);
	}

	ThreadProbeNode *probe(const char *p_name, Node *p_parent, Node::ProcessThreadGroup p_group = Node::PROCESS_THREAD_GROUP_INHERIT, int32_t p_order = 0) {
		ThreadProbeNode *node = make<ThreadProbeNode>(p_name);
		node->visits = &visits;
		node->visits_mutex = &visits_mutex;
		node->stamp = &stamp;
		node->set_process(true);
		node->set_process_thread_group(p_group);
		node->set_process_thread_group_order(p_order);
		p_parent->add_child(node);
		return node;
	}

	const ThreadGroupVisit *visit_of(const char *p_name) const {
		for (const ThreadGroupVisit &visit : visits) {
			if (visit.name == p_name) {
				return &visit;
			}
		}
		return nullptr;
	}
};
} // namespace

TEST_F(NodeThreadGroupTest, GroupsRunByOrderWithSubThreadGroupsOnWorkers) {
	ThreadProbeNode *main_node = probe("M", root);
	ThreadProbeNode *a = probe("A", root, Node::PROCESS_THREAD_GROUP_SUB_THREAD);
	probe("A1", a);
	ThreadProbeNode *b = probe("B", root, Node::PROCESS_THREAD_GROUP_SUB_THREAD);
	probe("B1", b);
	ThreadProbeNode *late = probe("Late", root, Node::PROCESS_THREAD_GROUP_MAIN_THREAD, 5);
	probe("Early", root, Node::PROCESS_THREAD_GROUP_MAIN_THREAD, -1);
	EXPECT_EQ(tree->get_process_group_count(), 5);

	tree->process(0.1);
	ASSERT_EQ(visits.size(), 7u);
	struct Expected {
		const char *name;
		bool main_thread;
		Node *group;
	};
	const Expected expected[] = {
		{ "M", true, nullptr },
		{ "A", false, a },
		{ "A1", false, a },
		{ "B", false, b },
		{ "B1", false, b },
		{ "Late", true, nullptr },
		{ "Early", true, nullptr },
	};
	for (const Expected &e : expected) {
		SCOPED_TRACE(e.name);
		const ThreadGroupVisit *visit = visit_of(e.name);
		ASSERT_NE(visit, nullptr);
		EXPECT_EQ(visit->main_thread, e.main_thread);
		EXPECT_EQ(visit->current_group, e.group);
	}
	// Order -1 first; at order 0 the sub-thread groups before the default group; order 5 last.
	const int early = visit_of("Early")->stamp;
	const int main_stamp = visit_of("M")->stamp;
	for (const char *worker_node : { "A", "A1", "B", "B1" }) {
		EXPECT_GT(visit_of(worker_node)->stamp, early) << worker_node;
		EXPECT_LT(visit_of(worker_node)->stamp, main_stamp) << worker_node;
	}
	EXPECT_LT(main_stamp, visit_of("Late")->stamp);
	// Parents before children inside a group.
	EXPECT_LT(visit_of("A")->stamp, visit_of("A1")->stamp);
	EXPECT_TRUE(tree->_validate_lists());
	(void)main_node;
	(void)late;
}

TEST_F(NodeThreadGroupTest, ThreadSafeCallsAreDirectInsideTheirGroupAndQueuedAcrossGroups) {
	ThreadProbeNode *main_node = probe("M", root);
	ThreadProbeNode *a = probe("A", root, Node::PROCESS_THREAD_GROUP_SUB_THREAD);
	ThreadProbeNode *a1 = probe("A1", a);
	ThreadProbeNode *b = probe("B", root, Node::PROCESS_THREAD_GROUP_SUB_THREAD, 1);
	ThreadProbeNode *b1 = probe("B1", b);
	ThreadProbeNode *loose = make<ThreadProbeNode>("Loose");
	std::atomic<int> direct_pings_seen{ -1 };
	std::vector<CapturedReport> reports;
	a->on_process = [&](ThreadProbeNode *p_self) {
		if (p_self->pings > 0 || a1->pings > 0) {
			return; // Only in the first frame.
		}
		ErrorCapture capture;
		for (Node *target : std::initializer_list<Node *>{ a1, b1, main_node, loose }) {
			const Variant method = "ping";
			const Variant *args[1] = { &method };
			Callable::CallError error;
			target->callp("call_thread_safe", args, 1, error);
		}
		direct_pings_seen = a1->pings.load();
		reports = capture.reports();
	};

	tree->process(0.1);
	EXPECT_EQ(direct_pings_seen.load(), 1) << "same group: called before call_thread_safe returned";
	EXPECT_FALSE(a1->pinged_on_main);
	EXPECT_EQ(a1->pinged_in_group, a);
	// Another sub-thread group's node: queued there, run on that group's thread in its turn
	// (order 1 comes after order 0, so within the same frame).
	EXPECT_EQ(b1->pings.load(), 1);
	EXPECT_FALSE(b1->pinged_on_main);
	EXPECT_EQ(b1->pinged_in_group, b);
	// The default group's node: queued; the default group's turn comes after the sub-thread
	// groups of order 0 and flushes its queue again after its nodes.
	EXPECT_EQ(main_node->pings.load(), 1);
	EXPECT_TRUE(main_node->pinged_on_main);
	// A node outside the tree, called from inside a group, is a call into another group.
	EXPECT_EQ(loose->pings.load(), 0);
	ASSERT_EQ(reports.size(), 1u);
	EXPECT_EQ(reports[0].error, "Condition \"!is_inside_tree()\" is true.");
	memdelete(loose);
}

TEST_F(NodeThreadGroupTest, AGroupWithoutProcessingNodesFlushesOnlyWithItsMessageFlags) {
	ThreadProbeNode *owner = probe("S", root, Node::PROCESS_THREAD_GROUP_SUB_THREAD);
	owner->set_process(false);
	struct Case {
		const char *name;
		int64_t flags;
		int after_process;
		int after_physics;
	};
	const Case cases[] = {
		{ "no flag", 0, 0, 0 },
		{ "process", Node::FLAG_PROCESS_THREAD_MESSAGES, 1, 1 },
		{ "physics", Node::FLAG_PROCESS_THREAD_MESSAGES_PHYSICS, 0, 1 },
		{ "all", Node::FLAG_PROCESS_THREAD_MESSAGES_ALL, 1, 1 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		owner->set_process_thread_messages(c.flags);
		owner->pings = 0;
		owner->notify_deferred_thread_group(0); // Harmless, keeps the queue busy in order.
		owner->call_deferred_thread_groupp("ping", nullptr, 0);
		tree->process(0.1);
		EXPECT_EQ(owner->pings.load(), c.after_process);
		tree->physics_process(0.1);
		EXPECT_EQ(owner->pings.load(), c.after_physics);
		EXPECT_FALSE(owner->pinged_on_main && owner->pings > 0);
		// Leave nothing queued for the next case.
		owner->set_process_thread_messages(Node::FLAG_PROCESS_THREAD_MESSAGES_ALL);
		tree->process(0.1);
	}
}

TEST_F(NodeThreadGroupTest, ChangingTheGroupKeepsTheSubtreeProcessing) {
	ThreadProbeNode *parent = probe("P", root);
	ThreadProbeNode *child = probe("C", parent);
	probe("G", child);
	ThreadProbeNode *own = probe("Own", child, Node::PROCESS_THREAD_GROUP_MAIN_THREAD);
	const Node::ProcessThreadGroup steps[] = { Node::PROCESS_THREAD_GROUP_SUB_THREAD, Node::PROCESS_THREAD_GROUP_MAIN_THREAD, Node::PROCESS_THREAD_GROUP_INHERIT };
	for (const Node::ProcessThreadGroup step : steps) {
		SCOPED_TRACE(int(step));
		parent->set_process_thread_group(step);
		ASSERT_TRUE(tree->_validate_lists());
		visits.clear();
		tree->process(0.1);
		EXPECT_EQ(visits.size(), 4u);
		Node *expected_owner = step == Node::PROCESS_THREAD_GROUP_INHERIT ? nullptr : parent;
		EXPECT_EQ(child->get_process_thread_group_owner(), expected_owner);
		EXPECT_EQ(own->get_process_thread_group_owner(), own); // Its own group is untouched.
		EXPECT_EQ(visit_of("G")->main_thread, step != Node::PROCESS_THREAD_GROUP_SUB_THREAD);
		EXPECT_EQ(visit_of("Own")->main_thread, true);
	}
	EXPECT_EQ(tree->get_process_group_count(), 2); // The default group and Own's.
	root->remove_child(parent);
	EXPECT_EQ(tree->get_process_group_count(), 1);
	EXPECT_EQ(parent->get_process_thread_group_owner(), nullptr);
	root->add_child(parent);
	EXPECT_EQ(own->get_process_thread_group_owner(), own);
	EXPECT_TRUE(tree->_validate_lists());
}

TEST_F(NodeThreadGroupTest, TheGroupChoiceIsMainThreadOnlyAndHidesItsSettingsWhileInherited) {
	Node *node = make("N", root);
	auto usage_of = [&](const char *p_property) {
		List<PropertyInfo> properties;
		node->get_property_list(&properties);
		for (const PropertyInfo &info : properties) {
			if (info.name == p_property) {
				return int64_t(info.usage);
			}
		}
		return int64_t(-1);
	};
	EXPECT_EQ(usage_of("process_thread_group_order"), int64_t(PROPERTY_USAGE_NONE));
	EXPECT_EQ(usage_of("process_thread_messages"), int64_t(PROPERTY_USAGE_NONE));
	node->set_process_thread_group(Node::PROCESS_THREAD_GROUP_MAIN_THREAD);
	EXPECT_EQ(usage_of("process_thread_group_order"), int64_t(PROPERTY_USAGE_DEFAULT));

	ErrorCapture capture;
	Thread thread;
	thread.start([](void *p_node) { static_cast<Node *>(p_node)->set_process_thread_group(Node::PROCESS_THREAD_GROUP_SUB_THREAD); }, node);
	thread.wait_to_finish();
	EXPECT_EQ(node->get_process_thread_group(), Node::PROCESS_THREAD_GROUP_MAIN_THREAD);
	EXPECT_EQ(capture.last().message, "Changing the process thread group can only be done from the main thread. Use call_deferred(\"set_process_thread_group\",mode).");
	EXPECT_EQ(capture.last().error, "Condition \"data.inside_tree && !Thread::is_main_thread()\" is true.");
}

// Nodes of parallel sub-thread groups join the same groups, switch processing and queue
// deletions from their worker threads; the tree's shared lists stay consistent.
TEST_F(NodeThreadGroupTest, ParallelGroupsShareTheTreesListsSafely) {
	const int groups = 4;
	const int per_group = 8;
	for (int g = 0; g < groups; g++) {
		ThreadProbeNode *owner = probe(("G" + std::to_string(g)).c_str(), root, Node::PROCESS_THREAD_GROUP_SUB_THREAD);
		for (int i = 0; i < per_group; i++) {
			ThreadProbeNode *node = probe(("N" + std::to_string(i)).c_str(), owner);
			node->on_process = [](ThreadProbeNode *p_self) {
				p_self->add_to_group("shared");
				p_self->add_to_group(p_self->get_parent()->get_name());
				p_self->remove_from_group(p_self->get_parent()->get_name());
				p_self->set_physics_process(!p_self->is_physics_processing());
			};
		}
		ThreadProbeNode *victim = probe("Victim", owner);
		victim->on_process = [](ThreadProbeNode *p_self) { p_self->queue_free(); };
	}
	const int32_t before = tree->get_node_count();
	for (int frame = 0; frame < 3; frame++) {
		tree->process(0.1);
		tree->physics_process(0.1);
		ASSERT_TRUE(tree->_validate_lists());
	}
	EXPECT_EQ(tree->get_node_count_in_group("shared"), groups * per_group);
	EXPECT_EQ(tree->get_node_count(), before - groups) << "every victim freed at the end of the first frame";
}

// A call queued into a group whose owner gives the group up before its turn still runs, on
// the main thread, at the next pass.
TEST_F(NodeThreadGroupTest, CallsQueuedIntoAGroupGivenUpStillRun) {
	ThreadProbeNode *owner = probe("S", root, Node::PROCESS_THREAD_GROUP_SUB_THREAD);
	ThreadProbeNode *member = probe("M", owner);
	member->call_deferred_thread_groupp("ping", nullptr, 0);
	owner->set_process_thread_group(Node::PROCESS_THREAD_GROUP_INHERIT);
	EXPECT_EQ(member->pings.load(), 0);
	tree->process(0.1);
	EXPECT_EQ(member->pings.load(), 1);
	EXPECT_TRUE(member->pinged_on_main);
	EXPECT_EQ(tree->get_process_group_count(), 1);
}
