// Group operations: order and flags, unique deferred calls, members that come and go during a
// call, and the argument checks of the script entry points.

#include "tests/scene/main/scene_tree_test_helpers.h"
#include "tests/test_host/error_capture.h"

namespace {
using SceneTreeGroupCallTest = SceneTreeFixture;

Variant group_call_by_name(SceneTree *p_tree, const char *p_method, const std::vector<Variant> &p_args) {
	std::vector<const Variant *> ptrs;
	for (const Variant &arg : p_args) {
		ptrs.push_back(&arg);
	}
	Callable::CallError error;
	const Variant result = p_tree->callp(p_method, ptrs.empty() ? nullptr : ptrs.data(), int(ptrs.size()), error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	return result;
}
} // namespace

TEST_F(SceneTreeGroupCallTest, CallsVisitMembersInTreeOrderForwardsOrBackwards) {
	// Joined out of tree order: B's subtree before A.
	GroupProbeNode *b = probe("B", nullptr, "g");
	probe("B1", b, "g");
	GroupProbeNode *a = probe("A", root, "g");
	root->add_child(b);
	struct Case {
		uint32_t flags;
		std::vector<std::string> expected;
	};
	const Case cases[] = {
		{ SceneTree::GROUP_CALL_DEFAULT, { "A:mark(x)", "B:mark(x)", "B1:mark(x)" } },
		{ SceneTree::GROUP_CALL_REVERSE, { "B1:mark(x)", "B:mark(x)", "A:mark(x)" } },
		// Unique without deferred is a plain call.
		{ SceneTree::GROUP_CALL_UNIQUE, { "A:mark(x)", "B:mark(x)", "B1:mark(x)" } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.flags);
		log.clear();
		tree->call_group_flags(c.flags, "g", "mark", "x");
		EXPECT_EQ(log, c.expected);
	}
	// Deferred: nothing now, everything at the next flush of the deferred calls.
	log.clear();
	tree->call_group_flags(SceneTree::GROUP_CALL_DEFERRED | SceneTree::GROUP_CALL_REVERSE, "g", "mark", "d");
	EXPECT_TRUE(log.empty());
	MessageQueue::get_singleton()->flush();
	EXPECT_EQ(log, (std::vector<std::string>{ "B1:mark(d)", "B:mark(d)", "A:mark(d)" }));

	// Notifications and properties reach every member the same way.
	log.clear();
	tree->notify_group("g", Node::NOTIFICATION_PROCESS);
	EXPECT_EQ(log, (std::vector<std::string>{ "A:process", "B:process", "B1:process" }));
	tree->set_group("g", "name", "Same");
	EXPECT_EQ(String(a->get_name()), "Same");
	memdelete(a);
	memdelete(b);
}

// Two unique deferred requests in one frame: one call per member, with the first request's
// arguments, in tree order even when reversal was asked for.
TEST_F(SceneTreeGroupCallTest, UniqueDeferredCallsRunOnceWithTheFirstArguments) {
	GroupProbeNode *a = probe("A", root, "g");
	GroupProbeNode *b = probe("B", root, "g");
	const uint32_t unique = SceneTree::GROUP_CALL_DEFERRED | SceneTree::GROUP_CALL_UNIQUE;
	tree->call_group_flags(unique | SceneTree::GROUP_CALL_REVERSE, "g", "mark", "first");
	tree->call_group_flags(unique, "g", "mark", "second");
	// A request made while the unique calls run is refused.
	SceneTree *t = tree;
	a->on_mark = [t, unique](GroupProbeNode *p_self) {
		ErrorCapture capture;
		t->call_group_flags(unique, "g", "takes_int", 1);
		EXPECT_EQ(capture.count(), 1u);
		p_self->on_mark = nullptr;
	};
	tree->process(0.016);
	EXPECT_EQ(log, (std::vector<std::string>{ "A:mark(first)", "B:mark(first)" }));
	log.clear();
	tree->process(0.016);
	EXPECT_TRUE(log.empty());
	memdelete(a);
	memdelete(b);
}

TEST_F(SceneTreeGroupCallTest, MembersLeavingOrJoiningDuringACallAreNotCalled) {
	GroupProbeNode *a = probe("A", root, "g");
	GroupProbeNode *b = probe("B", root, "g");
	GroupProbeNode *late = probe("L", nullptr, "g");
	Node *r = root;
	a->on_mark = [b, late, r](GroupProbeNode *p_self) {
		memdelete(b);
		r->add_child(late);
		p_self->on_mark = nullptr;
	};
	tree->call_group("g", "mark", "x");
	EXPECT_EQ(log, (std::vector<std::string>{ "A:mark(x)", "B:freed" }));
	memdelete(a);
	memdelete(late);
}

TEST_F(SceneTreeGroupCallTest, BadCallsAreReportedAndTheWalkGoesOn) {
	probe("A", root, "g");
	probe("B", root, "g");
	Node *plain = make("P", root); // No such method: passed over silently.
	plain->add_to_group("g");
	{
		ErrorCapture capture;
		tree->call_group("g", "takes_int"); // Too few arguments.
		ASSERT_EQ(capture.count(), 2u);
		EXPECT_EQ(capture.reports()[0].error.rfind("Error calling group method on node \"A\": ", 0), 0u);
		tree->call_group("nobody", "mark", "x");
		tree->call_group("g", "no_such_method");
		EXPECT_EQ(capture.count(), 2u);
	}
	// The script entry points: argument checks, then flags from a float.
	struct Case {
		const char *method;
		std::vector<Variant> args;
		const char *condition; // Null: no report.
	};
	const Case cases[] = {
		{ "call_group", { "g" }, "p_argcount < 2" },
		{ "call_group", { 1, "mark" }, "!p_args[0]->is_string()" },
		{ "call_group", { "g", 1 }, "!p_args[1]->is_string()" },
		{ "call_group_flags", { 0, "g" }, "p_argcount < 3" },
		{ "call_group_flags", { "x", "g", "mark" }, "!p_args[0]->is_num()" },
		{ "call_group_flags", { 0, 1, "mark" }, "!p_args[1]->is_string()" },
		{ "call_group_flags", { 0, "g", 2 }, "!p_args[2]->is_string()" },
		{ "call_group", { StringName("g"), "mark", "s" }, nullptr },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.condition != nullptr ? c.condition : "good");
		log.clear();
		ErrorCapture capture;
		group_call_by_name(tree, c.method, c.args);
		if (c.condition != nullptr) {
			ASSERT_EQ(capture.count(), 1u);
			EXPECT_EQ(capture.reports()[0].error, std::string("Condition \"") + c.condition + "\" is true.");
			EXPECT_TRUE(log.empty());
		} else {
			EXPECT_EQ(capture.count(), 0u);
			EXPECT_EQ(log, (std::vector<std::string>{ "A:mark(s)", "B:mark(s)" }));
		}
	}
	log.clear();
	group_call_by_name(tree, "call_group_flags", { 2.7, "g", "mark", "late" });
	EXPECT_TRUE(log.empty());
	MessageQueue::get_singleton()->flush();
	EXPECT_EQ(log.size(), 2u);
	while (root->get_child_count() > 0) {
		memdelete(root->get_child(0));
	}
}
