// The child set of Node: order, positions, moves, and the notifications of attaching and
// detaching in their order.

#include "scene/main/node.h"

#include "core/os/thread.h"
#include "core/variant/vformat.h"
#include "tests/core/object/script_test_helpers.h"
#include "tests/scene/main/node_test_helpers.h"
#include "tests/test_host/error_capture.h"

namespace {
// Turns a child list into plain strings, so that one EXPECT_EQ checks both order and membership
// and a failure prints readable names. The elements must be live Nodes, because the result of the
// cast is used without a null check.
std::vector<std::string> node_names_of(const TypedArray<Node> &p_nodes) {
	std::vector<std::string> names;
	for (int64_t i = 0; i < p_nodes.size(); i++) {
		const Node *node = Object::cast_to<Node>(p_nodes[i].operator Object *());
		names.push_back(String(node->get_name()).utf8().get_data());
	}
	return names;
}
} // namespace

using NodeChildrenTest = NodeTreeTest;

// Children fall into a front, an ordinary and a back group. Calls without include_internal number
// the ordinary group alone, starting at 0, while calls with it number the whole list.
TEST_F(NodeChildrenTest, InternalGroupsOrderChildrenAndHideFromScriptIndices) {
	Node *parent = make("P");
	Node *a = make("A", parent);
	Node *b = make("B", parent);
	Node *c = make("C", parent);
	Node *f = make("F");
	Node *k = make("K");
	// K is attached before F, yet F comes first and K last in the full list, so the place follows
	// from the group and not from the order of the calls.
	parent->add_child(k, false, Node::INTERNAL_MODE_BACK);
	parent->add_child(f, false, Node::INTERNAL_MODE_FRONT);
	ASSERT_TRUE(parent->_validate());

	EXPECT_EQ(node_names_of(parent->get_children()), (std::vector<std::string>{ "A", "B", "C" }));
	EXPECT_EQ(node_names_of(parent->get_children(true)), (std::vector<std::string>{ "F", "A", "B", "C", "K" }));
	EXPECT_EQ(parent->get_child_count(), 3);
	EXPECT_EQ(parent->get_child_count(true), 5);
	EXPECT_EQ(parent->get_child(0), a);
	// A negative index counts from the end of the range in use: here -1 + 3 = 2, which is C. With
	// internal children included it is -1 + 5 = 4, which is K.
	EXPECT_EQ(parent->get_child(-1), c);
	EXPECT_EQ(parent->get_child(-1, true), k);
	EXPECT_EQ(a->get_index(), 0);
	// F stands in front of A once internal children count, which shifts A from 0 to 1.
	EXPECT_EQ(a->get_index(true), 1);
	EXPECT_EQ(k->get_index(true), 4);
	EXPECT_EQ(b->get_index(), 1);

	ErrorCapture capture;
	// An internal node has no position among the ordinary children, so the question is reported
	// and answered with -1.
	EXPECT_EQ(f->get_index(), -1);
	EXPECT_EQ(capture.last().error, "Condition \"!p_include_internal && data.internal_mode != INTERNAL_MODE_DISABLED\" is true. Returning: -1");
	EXPECT_EQ(capture.last().message, "Node is internal. Can't get index with 'include_internal' being false.");
	EXPECT_EQ(parent->get_child(3), nullptr);
	// Three ordinary children give the valid range -3 to 2. The report shows the index after the
	// count was added, -4 + 3 = -1, and the bound as 5 cached children less 1 front and 1 back.
	EXPECT_EQ(parent->get_child(-4), nullptr);
	EXPECT_EQ(capture.last().error, "Index p_index = -1 is out of bounds ((int)data.children_cache.size() - data.internal_children_front_count_cache - data.internal_children_back_count_cache = 3).");
	memdelete(parent);
}

TEST_F(NodeChildrenTest, RemovalLeavesGapsThatTheNextReadCloses) {
	Node *parent = make("P");
	Node *a = make("A", parent);
	Node *b = make("B", parent);
	Node *c = make("C", parent);
	parent->remove_child(b);
	EXPECT_EQ(b->get_parent(), nullptr);
	// Being detached is a normal state for get_index(): it gives -1. The name outlives the removal
	// as well.
	EXPECT_EQ(b->get_index(), -1);
	EXPECT_EQ(b->get_name(), StringName("B"));
	// D is attached before the parent's list is read again, so that read has to close the gap left
	// by B and still put D after C, giving the indices 0, 1 and 2.
	Node *d = make("D", parent);
	EXPECT_EQ(node_names_of(parent->get_children()), (std::vector<std::string>{ "A", "C", "D" }));
	EXPECT_EQ(a->get_index(), 0);
	EXPECT_EQ(c->get_index(), 1);
	EXPECT_EQ(d->get_index(), 2);
	EXPECT_TRUE(parent->_validate());
	// B no longer belongs to the parent and would not be freed with it.
	memdelete(b);
	memdelete(parent);
}

TEST_F(NodeChildrenTest, MoveChildWithinItsGroup) {
	struct Case {
		int32_t index;
		std::vector<std::string> order;
		bool fails;
	};
	// With three children a negative index has 3 added first: -1 becomes 2, the last place, while
	// -4 becomes -1 and is refused. At the upper end 3 is still accepted and 4 is not. A refused
	// move leaves the order as it was.
	const Case cases[] = {
		{ 3, { "B", "C", "A" }, false }, // One past the end means the last place.
		{ -1, { "B", "C", "A" }, false },
		{ 1, { "B", "A", "C" }, false },
		{ 0, { "A", "B", "C" }, false },
		{ 4, { "A", "B", "C" }, true },
		{ -4, { "A", "B", "C" }, true },
	};
	for (const Case &test : cases) {
		SCOPED_TRACE(test.index);
		Node *parent = make("P");
		Node *a = make("A", parent);
		make("B", parent);
		make("C", parent);
		// The capture is created anew in the loop, so its count covers this one move.
		ErrorCapture capture;
		parent->move_child(a, test.index);
		EXPECT_EQ(capture.count(), test.fails ? 1u : 0u);
		if (test.fails) {
			// The message carries the index after the adjustment, so the case -4 reports -1, while
			// 4 is reported unchanged.
			EXPECT_EQ(capture.last().message, String(vformat("Invalid new child index: %d.", test.index < 0 ? test.index + 3 : test.index)).utf8().get_data());
		}
		EXPECT_EQ(node_names_of(parent->get_children()), test.order);
		EXPECT_TRUE(parent->_validate());
		memdelete(parent);
	}
}

TEST_F(NodeChildrenTest, MoveToOwnPlaceIsSilentAndInternalChildrenStayInTheirGroup) {
	RecordingNode *parent = make<RecordingNode>("P");
	make("A", parent);
	Node *b = make("B", parent);
	Node *f = make("F");
	parent->add_child(f, false, Node::INTERNAL_MODE_FRONT);
	std::vector<std::string> log;
	// The log is connected after the children are in place, so it holds just what the moves send.
	parent->log = &log;
	// B is already at 1 when ordinary children alone are counted; with F included it would be at
	// 2. The move therefore changes nothing and must send no notification.
	parent->move_child(b, 1);
	EXPECT_TRUE(log.empty());

	ErrorCapture capture;
	// F is the sole member of the front group. For an ordinary child one past the end is accepted
	// as the last place, but for an internal child the same request is refused.
	parent->move_child(f, 1);
	EXPECT_EQ(capture.last().message, "Invalid new child index: 1. Child is internal.");
	EXPECT_EQ(parent->get_child(0, true), f);
	parent->log = nullptr;
	memdelete(parent);
}

TEST_F(NodeChildrenTest, AddSiblingJoinsTheGroupRightAfterTheNode) {
	Node *parent = make("P");
	make("A", parent);
	Node *b = make("B", parent);
	make("C", parent);
	b->add_sibling(make("X"));
	EXPECT_EQ(node_names_of(parent->get_children()), (std::vector<std::string>{ "A", "B", "X", "C" }));

	Node *f = make("F");
	parent->add_child(f, false, Node::INTERNAL_MODE_FRONT);
	Node *g = make("G");
	parent->add_child(g, false, Node::INTERNAL_MODE_FRONT);
	Node *y = make("Y");
	// The sibling takes over the internal mode of the node it follows, so Y lands in the front
	// group between F and G and not behind the ordinary children.
	f->add_sibling(y);
	EXPECT_EQ(y->get_internal_mode(), Node::INTERNAL_MODE_FRONT);
	EXPECT_EQ(node_names_of(parent->get_children(true)), (std::vector<std::string>{ "F", "Y", "G", "A", "B", "X", "C" }));
	EXPECT_TRUE(parent->_validate());

	// A node that has another parent is refused and stays where it is.
	Node *other = make("Other");
	Node *z = make("Z", other);
	ErrorCapture capture;
	// The request ends up as an attachment to B's parent, which is why the message names P. The
	// check on the existing parent comes before any change, so Z stays under Other.
	b->add_sibling(z);
	EXPECT_EQ(capture.last().error, "Condition \"p_child->data.parent\" is true.");
	EXPECT_EQ(capture.last().message, "Can't add child 'Z' to 'P', already has a parent 'Other'.");
	EXPECT_EQ(z->get_parent(), other);
	// The four are A, B, X and C; the internal F, Y and G are not counted.
	EXPECT_EQ(parent->get_child_count(), 4);
	memdelete(other);
	memdelete(parent);
}

TEST_F(NodeChildrenTest, RefusedAttachmentsLeaveTheNodeDetached) {
	Node *parent = make("P");
	Node *child = make("C", parent);
	ErrorCapture capture;
	parent->add_child(parent);
	EXPECT_EQ(capture.last().error, "Condition \"p_child == this\" is true.");
	EXPECT_EQ(capture.last().message, "Can't add child 'P' to itself.");
	parent->add_child(nullptr);
	EXPECT_EQ(capture.last().error, "Parameter \"p_child\" is null.");
	// An ancestor would close a cycle.
	child->add_child(parent);
	EXPECT_EQ(parent->get_parent(), nullptr);
	// One report for each refused call so far: the node itself, null and the ancestor.
	EXPECT_EQ(capture.count(), 3u);
	// A tree's root stays its tree's.
	parent->add_child(root);
	EXPECT_EQ(capture.last().message, "Can't add child 'root' to 'P', as it is the root of a tree.");
	EXPECT_EQ(tree->get_root(), root);
	EXPECT_EQ(root->get_parent(), nullptr);
	Node *stranger = make("S");
	// Removal checks that the node really is a child of this parent. The stranger is left
	// untouched and still has to be freed by the test.
	parent->remove_child(stranger);
	EXPECT_EQ(capture.last().error, "Condition \"p_child->data.parent != this\" is true.");
	memdelete(stranger);
	memdelete(parent);
}

TEST_F(NodeChildrenTest, EnterReadyAndExitRunInTreeOrder) {
	std::vector<std::string> log;
	RecordingNode *p = make<RecordingNode>("P");
	RecordingNode *a = make<RecordingNode>("A", p);
	RecordingNode *a1 = make<RecordingNode>("A1", a);
	RecordingNode *b = make<RecordingNode>("B", p);
	for (RecordingNode *node : { p, a, a1, b }) {
		node->record_into(&log);
	}
	root->add_child(p);
	// Entering goes from parent to child: P, A, A1, B. The ready pass then goes from child to
	// parent: A1, A, B, P, so a node can count on its children being ready. PARENTED shows up for
	// P alone because the others were attached before recording began.
	EXPECT_EQ(log, (std::vector<std::string>{ "P:PARENTED", "P:ENTER_TREE", "P:tree_entered", "A:ENTER_TREE", "A:tree_entered", "A1:ENTER_TREE", "A1:tree_entered", "B:ENTER_TREE", "B:tree_entered", "A1:POST_ENTER_TREE", "A1:READY", "A1:ready_signal", "A:POST_ENTER_TREE", "A:READY", "A:ready_signal", "B:POST_ENTER_TREE", "B:READY", "B:ready_signal", "P:POST_ENTER_TREE", "P:READY", "P:ready_signal" }));
	// The root and the four nodes added below it.
	EXPECT_EQ(tree->get_node_count(), 5);
	// The root has depth 1, P 2, A 3 and A1 4. Outside a tree the depth is -1.
	EXPECT_EQ(a1->get_depth(), 4);

	log.clear();
	root->remove_child(p);
	// Leaving runs in reverse, the last child first and children before their parent. The
	// tree_exiting signal precedes the EXIT_TREE notification, while the tree_exited signals wait
	// until P has been unparented.
	EXPECT_EQ(log, (std::vector<std::string>{ "B:tree_exiting", "B:EXIT_TREE", "A1:tree_exiting", "A1:EXIT_TREE", "A:tree_exiting", "A:EXIT_TREE", "P:tree_exiting", "P:EXIT_TREE", "P:UNPARENTED", "B:tree_exited", "A1:tree_exited", "A:tree_exited", "P:tree_exited" }));
	EXPECT_EQ(tree->get_node_count(), 1);
	EXPECT_EQ(a1->get_depth(), -1);

	// Ready runs once; entering again gives only the post-enter notification.
	log.clear();
	root->add_child(p);
	EXPECT_EQ(node_log_filter(log, { "READY", "POST_ENTER_TREE" }), (std::vector<std::string>{ "A1:POST_ENTER_TREE", "A:POST_ENTER_TREE", "B:POST_ENTER_TREE", "P:POST_ENTER_TREE" }));
	log.clear();
	// The request concerns A alone and is used up at its next entry, so its child A1 does not
	// become ready a second time.
	a->request_ready();
	root->remove_child(p);
	root->add_child(p);
	EXPECT_EQ(node_log_filter(log, { "READY" }), (std::vector<std::string>{ "A:READY" }));
	// P stays under the root when the test ends, while the log is a local variable. Clearing the
	// pointers keeps later notifications from writing into a destroyed vector.
	for (RecordingNode *node : { p, a, a1, b }) {
		node->log = nullptr;
	}
}

TEST_F(NodeChildrenTest, AttachingSendsParentedThenChildOrderChanged) {
	std::vector<std::string> log;
	RecordingNode *parent = make<RecordingNode>("P");
	RecordingNode *child = make<RecordingNode>("C");
	parent->log = &log;
	child->log = &log;
	root->add_child(parent);
	// Drops what the parent's own entry logged, leaving the child's attachment to be checked.
	log.clear();
	parent->add_child(child);
	// The parent hears of the changed order last, when the child has already entered the tree and
	// become ready. A handler for CHILD_ORDER_CHANGED therefore sees a finished child.
	EXPECT_EQ(node_log_filter(log, { "PARENTED", "ENTER_TREE", "READY", "CHILD_ORDER_CHANGED" }),
			(std::vector<std::string>{ "C:PARENTED", "C:ENTER_TREE", "C:READY", "P:CHILD_ORDER_CHANGED" }));
	parent->log = nullptr;
	child->log = nullptr;
}

TEST_F(NodeChildrenTest, ChangesDuringAWalkOverTheChildrenAreRefused) {
	// A child adding a sibling from its enter handler: the parent is walking its children.
	RecordingNode *p = make<RecordingNode>("P");
	RecordingNode *c = make<RecordingNode>("C", p);
	std::vector<std::string> log;
	c->log = &log;
	// Static storage lets the lambda below reach the node without capturing it. The pointer is
	// assigned separately so that a repeated run of the test gets a fresh node.
	static Node *extra = nullptr;
	extra = memnew(Node);
	c->on_notification = [](RecordingNode *p_node, int p_what) {
		if (p_what == Node::NOTIFICATION_ENTER_TREE) {
			p_node->get_parent()->add_child(extra);
		}
	};
	ErrorCapture capture;
	root->add_child(p);
	EXPECT_EQ(capture.last().error, "Condition \"data.blocked > 0\" is true.");
	EXPECT_EQ(capture.last().message, "Parent node is busy setting up children, `add_child()` failed. Consider using `add_child.call_deferred(child)` instead.");
	EXPECT_EQ(extra->get_parent(), nullptr);
	// The handler has to go before the extra node is freed, since it would otherwise still refer
	// to it.
	c->on_notification = nullptr;
	memdelete(extra);

	// Removing itself from its own exit handler: the parent is removing it.
	capture.clear();
	c->on_notification = [](RecordingNode *p_node, int p_what) {
		if (p_what == Node::NOTIFICATION_EXIT_TREE) {
			p_node->get_parent()->remove_child(p_node);
		}
	};
	// The inner call from the exit handler is refused, but the outer removal carries on to its
	// end, so C is detached exactly once.
	p->remove_child(c);
	EXPECT_EQ(capture.last().error, "Condition \"data.blocked > 0\" is true.");
	EXPECT_EQ(c->get_parent(), nullptr);
	c->on_notification = nullptr;
	c->log = nullptr;
	memdelete(c);
}

TEST_F(NodeChildrenTest, FreeingANodeFromItsOwnWalkIsRefusedNotFreed) {
	RecordingNode *p = make<RecordingNode>("P");
	RecordingNode *c = make<RecordingNode>("C", p);
	std::vector<std::string> log;
	c->log = &log;
	// The child frees its parent while the parent walks its children (ready pass).
	c->on_notification = [](RecordingNode *p_node, int p_what) {
		if (p_what == Node::NOTIFICATION_READY) {
			memdelete(p_node->get_parent());
		}
	};
	ErrorCapture capture;
	root->add_child(p);
	// The single report stands for the refused deletion. The checks after it use P, which is
	// possible because the node was kept alive.
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().message, "");
	EXPECT_EQ(capture.last().error, "Attempted to free a node while its children or its siblings are being walked (from a notification, signal or callback). Use queue_free() instead. Node has not been freed.");
	EXPECT_EQ(c->get_parent(), p);
	EXPECT_TRUE(p->is_inside_tree());
	// The handler is dropped first, so the deletion below runs without it. With no walk under way
	// the same memdelete now succeeds, and the root is the one node left in the tree.
	c->on_notification = nullptr;
	c->log = nullptr;
	memdelete(p);
	EXPECT_EQ(tree->get_node_count(), 1);
}

TEST_F(NodeChildrenTest, FreeingANodeFreesItsSubtreeAndCountsOrphans) {
	// Counts are compared with this starting value, so orphans that exist already do not disturb
	// the test.
	const int32_t orphans = Node::get_orphan_node_count();
	Node *p = make("P");
	make("B", make("A", p));
	// A node counts as an orphan while it is outside a tree, even if it has a parent, so A and B
	// count as well as P.
	EXPECT_EQ(Node::get_orphan_node_count(), orphans + 3);
	root->add_child(p);
	EXPECT_EQ(Node::get_orphan_node_count(), orphans);
	memdelete(p);
	EXPECT_EQ(Node::get_orphan_node_count(), orphans);
	EXPECT_EQ(root->get_child_count(), 0);
}

TEST_F(NodeChildrenTest, TreeChangesFromAnotherThreadAreRefused) {
	struct Job {
		Node *parent;
		Node *child;
		std::vector<CapturedReport> reports;
	};
	Node *parent = make("P", root);
	// The job carries the nodes into the thread and the reports back out. It has to outlive the
	// thread, which the wait below ensures.
	Job job{ parent, make("C"), {} };
	{
		ErrorCapture capture;
		Thread thread;
		thread.start([](void *p_job) {
			Job *job = static_cast<Job *>(p_job);
			job->parent->add_child(job->child);
			job->parent->set_name("Renamed");
		},
				&job);
		thread.wait_to_finish();
		// The reports are copied out because the capture ends with this block. Waiting for the
		// thread first means both of them have arrived.
		job.reports = capture.reports();
	}
	// An assertion, because the checks below index both entries.
	ASSERT_EQ(job.reports.size(), 2u);
	EXPECT_EQ(job.reports[0].error, "Condition \"data.inside_tree && !Thread::is_main_thread()\" is true.");
	EXPECT_EQ(job.reports[0].message, "Adding children to a node inside the SceneTree is only allowed from the main thread. Use call_deferred(\"add_child\",node).");
	EXPECT_EQ(job.reports[1].message, "Changing the name to nodes inside the SceneTree is only allowed from the main thread. Use `set_name.call_deferred(new_name)`.");
	EXPECT_EQ(job.child->get_parent(), nullptr);
	EXPECT_EQ(parent->get_name(), StringName("P"));
	// The refused child has no parent that would free it.
	memdelete(job.child);
	// Outside a tree any one thread may build a subtree.
	Node *loose = make("Loose");
	Job outside{ loose, make("C"), {} };
	Thread thread;
	thread.start([](void *p_job) {
		Job *job = static_cast<Job *>(p_job);
		job->parent->add_child(job->child);
	},
			&outside);
	thread.wait_to_finish();
	EXPECT_EQ(outside.child->get_parent(), loose);
	memdelete(loose);
}

TEST_F(NodeChildrenTest, FreeingATreesRootTakesItOutOfTheTree) {
	SceneTree *other = memnew(SceneTree);
	Node *other_root = make("OtherRoot");
	make("Child", other_root);
	other_root->set_process_mode(Node::PROCESS_MODE_PAUSABLE);
	other_root->set_auto_translate_mode(Node::AUTO_TRANSLATE_MODE_ALWAYS);
	other->set_root(other_root);
	EXPECT_EQ(other->get_node_count(), 2);
	// The root is deleted directly, without set_root(nullptr) beforehand. The tree must drop its
	// pointer and both nodes from its count, or deleting the tree afterwards would meet a freed
	// root.
	memdelete(other_root);
	EXPECT_EQ(other->get_root(), nullptr);
	EXPECT_EQ(other->get_node_count(), 0);
	memdelete(other);
}

TEST_F(NodeChildrenTest, QueuedNodesAreFreedAtTheEndOfTheFrame) {
	Node *a = make("A", root);
	Node *b = make("B", a);
	b->queue_free();
	a->queue_free(); // Frees b with it; b's own entry then finds nothing.
	// Queuing merely records the nodes: both are counted, and A is still a child of the root until
	// the frame is processed.
	EXPECT_EQ(tree->get_queued_delete_count(), 2);
	EXPECT_EQ(root->get_child_count(), 1);
	tree->process(0.1);
	EXPECT_EQ(root->get_child_count(), 0);
	EXPECT_EQ(tree->get_queued_delete_count(), 0);

	Node *loose = make("Loose");
	ErrorCapture capture;
	// The queue belongs to a tree, so a node outside one cannot use it and has to be freed
	// directly.
	loose->queue_free();
	EXPECT_EQ(capture.last().error, "Parameter \"tree\" is null.");
	EXPECT_EQ(capture.last().message, "Can't queue free a node when no SceneTree is available.");
	memdelete(loose);
}

// Script callbacks run user code in the middle of a pass, like notifications: a script that
// frees its node from "_enter_tree", "_exit_tree" or "_ready", or detaches it while its
// parent is detaching it, is refused with a report, and the pass carries on with live
// nodes. Detaching itself from "_ready", when no walk of the parent is under way, is allowed.
TEST_F(NodeChildrenTest, ScriptCallbacksCannotFreeOrDetachTheirNodeMidPass) {
	struct Case {
		const char *callback;
		bool free_self; // Else: removes itself from its parent.
		bool as_root;	// The node is a tree's root, taken out with set_root(nullptr).
		bool refused;
	};
	const Case cases[] = {
		{ "_exit_tree", true, false, true },
		{ "_exit_tree", true, true, true },
		{ "_exit_tree", false, false, true },
		{ "_enter_tree", true, false, true },
		{ "_ready", true, false, true },
		{ "_ready", false, false, false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.callback) + (c.free_self ? " frees" : " detaches") + (c.as_root ? " a root" : ""));
		Node *parent = make("P", root);
		Node *node = make("N");
		make("Child", node);
		Ref<script_test::ProbeScript> script;
		script.instantiate();
		script->instance_base_type = "Node";
		// A local copy, so that the script method holds the flag by value and does not depend on
		// the loop's case.
		const bool free_self = c.free_self;
		script->instance_methods.insert(StringName(c.callback), [free_self](Object *p_owner, const Variant **, int32_t) {
			Node *self = Object::cast_to<Node>(p_owner);
			if (free_self) {
				memdelete(self);
			} else if (self->get_parent() != nullptr) {
				self->get_parent()->remove_child(self);
			}
			return Variant();
		});
		node->set_script(Variant(static_cast<Object *>(script.ptr())));

		SceneTree *other = nullptr;
		ErrorCapture capture;
		if (c.as_root) {
			other = memnew(SceneTree);
			other->set_root(node);
			// Reports from setting up do not count; the capture starts again right before the step
			// being tested.
			capture.clear();
			other->set_root(nullptr);
		} else {
			parent->add_child(node);
			// The other callbacks have already run during add_child(). The exit callback needs the
			// node to be taken out again.
			if (String(c.callback) == "_exit_tree") {
				capture.clear();
				parent->remove_child(node);
			}
		}
		EXPECT_EQ(capture.count() > 0, c.refused);
		// In the refused cases the parent depends on the pass: a node refused in "_ready" is still
		// attached, one refused in "_exit_tree" has left all the same. It is therefore checked
		// just for the permitted detachment.
		if (!c.refused) {
			EXPECT_EQ(node->get_parent(), nullptr);
			EXPECT_FALSE(node->is_inside_tree());
		}
		// The node is alive and consistent: it can be used and freed normally.
		EXPECT_EQ(node->get_child_count(), 1);
		EXPECT_TRUE(node->_validate());
		// Taking the script off first keeps its callback from running again during the removal and
		// deletion below.
		node->set_script(Variant());
		if (node->get_parent() != nullptr) {
			node->get_parent()->remove_child(node);
		}
		memdelete(node);
		memdelete(parent);
		if (other != nullptr) {
			memdelete(other);
		}
	}
}
