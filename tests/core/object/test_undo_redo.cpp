// UndoRedo: history and replay, merging, nesting, who owns the referenced objects, the host
// hooks and signal, the reports, and the script interface. The OS tick clock is stopped for
// every test, so the merge window is exact.

#include "core/object/undo_redo.h"

#include "core/object/callable_method_pointer.h"
#include "core/object/class_db.h"
#include "core/object/method_bind_templates.h"
#include "core/os/memory.h"
#include "tests/test_host/error_capture.h"
#include "tests/test_host/test_os.h"
#include "tests/test_host/text_helpers.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Tests compare whole logs with ==, so a missing, extra or reordered entry fails just as a wrong
// one does.
typedef std::vector<std::string> Log;

// Logs every write of its property "value" and every call of "note", which then runs an
// optional action.
class Target : public Object {
	VXCLASS(Target, Object);

protected:
	// The names bound here are how the history reaches a Target: "value" for property operations,
	// "note" for callables and for the signal connection. The parameter count of note matters too,
	// since one test expects the exact error for calling it with no argument.
	static void _bind_methods() {
		ClassDB::bind_method("set_value", &Target::set_value);
		ClassDB::bind_method("get_value", &Target::get_value);
		ClassDB::bind_method("note", &Target::note);
		ClassDB::add_property(get_class_static(), PropertyInfo(Variant::INT, "value"), "set_value", "get_value");
	}

public:
	// Borrowed, not owned. With null, writes and notes leave no entry; the script test relies on
	// that.
	Log *log = nullptr;
	int64_t value = 0;
	// Empty by default. Tests use it to look at or change the history from inside a running
	// operation.
	std::function<void()> on_note;

	// Logs even when the new value equals the old one, so the log counts writes and not changes.
	void set_value(int64_t p_value) {
		value = p_value;
		if (log != nullptr) {
			log->push_back("value=" + std::to_string(p_value));
		}
	}
	int64_t get_value() const { return value; }
	void note(const String &p_tag) {
		if (log != nullptr) {
			// The tag goes in before the action runs, so the log shows the call even if the action
			// clears the history that made it.
			log->push_back(text(p_tag));
		}
		if (on_note) {
			on_note();
		}
	}
};

// Counted by reference, so dropping the last Ref frees it. Tests drop their own Ref and then ask
// whether the history still holds one.
class Counted : public RefCounted {
	VXCLASS(Counted, RefCounted);
};

// Looks the object up by ID instead of through a pointer, so it may be asked after the object was
// freed.
bool alive(ObjectID p_id) {
	return ObjectDB::get_instance(p_id) != nullptr;
}

// Fixes one argument ahead of the call: bound(Callable(target, "note"), "x") can then be called
// without arguments and logs "x".
Callable bound(const Callable &p_callable, const Variant &p_argument) {
	const Variant *arguments[1] = { &p_argument };
	return p_callable.bindp(arguments, 1);
}

// A custom callable without a method name that always claims to be callable, and answers
// every call with the given call error.
class ScriptedCallable : public CallableCustom {
	// Equality, order and hash have to agree: every two instances compare equal, none is less than
	// another, and all share the hash 0.
	static bool equal(const CallableCustom *, const CallableCustom *) { return true; }
	static bool less(const CallableCustom *, const CallableCustom *) { return false; }
	ObjectID object;
	Callable::CallError result;

public:
	uint32_t hash() const override { return 0; }
	String get_as_text() const override { return "scripted"; }
	CompareEqualFunc get_equal_function() const override { return &equal; }
	CompareLessFunc get_less_function() const override { return &less; }
	// Stays true when the object is gone. That carries a stale callable past the validity check of
	// the recording methods, to their separate lookup of the object.
	bool is_valid() const override { return true; }
	ObjectID get_object() const override { return object; }
	// Does no work and leaves the return value untouched; the stored error is the whole outcome.
	void call(const Variant **, int, Variant &, Callable::CallError &r_error) const override { r_error = result; }

	explicit ScriptedCallable(ObjectID p_object, Callable::CallError p_result = Callable::CallError()) :
		object(p_object), result(p_result) {}
};

// Global because a plain function pointer has nowhere to keep state. It outlives a test, so the
// test that uses it sets it to zero first.
int static_calls = 0;
void count_static_call() {
	static_calls++;
}

// Gives each test a new history, target and listener. The three are raw pointers that TearDown
// frees, so a test must not free one and leave its pointer set.
class UndoRedoTest : public testing::Test {
protected:
	// A test may destroy the history itself but must then set this to nullptr, or TearDown would
	// free it a second time.
	UndoRedo *undo_redo = nullptr;
	Target *target = nullptr;
	Target *listener = nullptr; // Hears version_changed as "version".
	Log log;
	// Kept apart from log so that signal emissions do not mix with the replayed operations.
	Log signals;

	// The cast is unchecked: these tests need a runner whose OS singleton is an OS_TestHost.
	static OS_TestHost *os() { return static_cast<OS_TestHost *>(OS::get_singleton()); }

	void SetUp() override {
		// Stopped before anything is recorded, so time between two actions passes only through
		// advance_msec.
		os()->freeze_clock();
		undo_redo = memnew(UndoRedo);
		target = memnew(Target);
		target->log = &log;
		listener = memnew(Target);
		listener->log = &signals;
		// The signal carries no arguments, so the bound "version" supplies the one that note
		// needs. One emission adds one entry, which lets signals.size() count emissions.
		undo_redo->connect("version_changed", bound(Callable(listener, "note"), "version"));
	}
	void TearDown() override {
		// The history goes first: its destruction can emit version_changed and works through
		// recorded operations, so listener and target must still exist then.
		if (undo_redo != nullptr) {
			memdelete(undo_redo);
		}
		memdelete(target);
		memdelete(listener);
		// The clock belongs to the process-wide OS singleton; left frozen, it would stay so for
		// tests outside this fixture.
		os()->thaw_clock();
	}

	// The host clock counts microseconds: 500 ms becomes 500000.
	void advance_msec(uint64_t p_msec) { os()->advance_clock_usec(p_msec * 1000); }

	Callable note(const char *p_tag) { return bound(Callable(target, "note"), p_tag); }

	// One action that notes "do:<name>" and "undo:<name>".
	void commit_noted(const char *p_name) {
		// With the default arguments the action does not merge and its do list runs on commit, so
		// "do:<name>" is in the log when this returns.
		undo_redo->create_action(p_name);
		// The temporary string lives to the end of the full expression, so the c_str pointer holds
		// until the operation is recorded.
		undo_redo->add_do_method(note((std::string("do:") + p_name).c_str()));
		undo_redo->add_undo_method(note((std::string("undo:") + p_name).c_str()));
		undo_redo->commit_action();
	}

	// The "Move" action: the property goes from p_from to p_to.
	void record_move(int64_t p_from, int64_t p_to, UndoRedo::MergeMode p_mode, bool p_undo_in_reverse = false) {
		// The name is fixed because merging compares names. The commit performs the write, so
		// target->value is p_to afterwards; p_from is not checked against the value the target
		// really has.
		undo_redo->create_action("Move", p_mode, p_undo_in_reverse);
		undo_redo->add_do_property(target, "value", p_to);
		undo_redo->add_undo_property(target, "value", p_from);
		undo_redo->commit_action();
	}
};

TEST_F(UndoRedoTest, FreshHistoryHasNothingToReplay) {
	// Shows that an empty history refuses quietly: undo and redo return false without a report.
	ErrorCapture capture;
	EXPECT_FALSE(undo_redo->has_undo());
	EXPECT_FALSE(undo_redo->has_redo());
	EXPECT_EQ(undo_redo->get_history_count(), 0);
	EXPECT_EQ(undo_redo->get_current_action(), -1);
	EXPECT_EQ(text(undo_redo->get_current_action_name()), "");
	// The version starts at 1, so n unmerged commits bring it to n + 1.
	EXPECT_EQ(undo_redo->get_version(), 1u);
	EXPECT_FALSE(undo_redo->undo());
	EXPECT_FALSE(undo_redo->redo());
	EXPECT_EQ(undo_redo->get_version(), 1u);
	EXPECT_TRUE(signals.empty());
	EXPECT_EQ(capture.count(), 0u);
}

TEST_F(UndoRedoTest, CommitUndoAndRedoMoveThroughTheHistory) {
	commit_noted("A");
	EXPECT_EQ(undo_redo->get_version(), 2u);
	commit_noted("B");
	EXPECT_EQ(undo_redo->get_version(), 3u);
	EXPECT_EQ(log, (Log{ "do:A", "do:B" }));

	// Undo steps the version back, here from 3 to 2, and redo returns it to 3. Equal versions thus
	// stand for the same state here.
	EXPECT_TRUE(undo_redo->undo());
	EXPECT_EQ(undo_redo->get_current_action(), 0);
	EXPECT_EQ(text(undo_redo->get_current_action_name()), "A");
	EXPECT_TRUE(undo_redo->has_undo());
	EXPECT_TRUE(undo_redo->has_redo());
	EXPECT_EQ(undo_redo->get_version(), 2u);

	EXPECT_TRUE(undo_redo->redo());
	EXPECT_EQ(undo_redo->get_version(), 3u);
	EXPECT_FALSE(undo_redo->has_redo());
	EXPECT_FALSE(undo_redo->redo());
	EXPECT_EQ(log, (Log{ "do:A", "do:B", "undo:B", "do:B" }));
	// Undo and redo move the current index and leave the list alone: "B" keeps index 1 throughout.
	EXPECT_EQ(undo_redo->get_history_count(), 2);
	EXPECT_EQ(text(undo_redo->get_action_name(1)), "B");
	// Two commits, one undo, one redo; the refused redo says nothing.
	EXPECT_EQ(signals.size(), 4u);
}

TEST_F(UndoRedoTest, UndoRunsTheUndoListInItsStoredOrder) {
	const struct {
		bool undo_in_reverse;
		Log expected;
	} cases[] = {
		{ false, { "u1", "u2", "u3" } },
		{ true, { "u3", "u2", "u1" } },
	};
	// The history is not cleared between the cases. MERGE_DISABLE keeps the second "Three" an
	// action of its own, and undo then acts on the latest one.
	for (const auto &c : cases) {
		log.clear();
		undo_redo->create_action("Three", UndoRedo::MERGE_DISABLE, c.undo_in_reverse);
		for (const char *tag : { "u1", "u2", "u3" }) {
			undo_redo->add_undo_method(note(tag));
		}
		undo_redo->commit_action();
		undo_redo->undo();
		EXPECT_EQ(log, c.expected) << c.undo_in_reverse;
		// Still the same order on the second round.
		undo_redo->redo();
		// Discards whatever came before, so the comparison sees the second undo alone.
		log.clear();
		undo_redo->undo();
		EXPECT_EQ(log, c.expected) << c.undo_in_reverse;
	}
}

// The capture spans the whole test, so an error report from a skipped operation would fail it at
// the end.
TEST_F(UndoRedoTest, OperationsWithoutALiveObjectAreSkippedSilently) {
	ErrorCapture capture;
	static_calls = 0;
	// Operations will name it but do not own it, so the test frees it halfway through.
	Target *doomed = memnew(Target);
	doomed->log = &log;

	undo_redo->create_action("Mixed");
	// No object at all: recorded, never called.
	undo_redo->add_do_method(Callable(memnew(CallableCustomStaticMethodPointer<void>(&count_static_call))));
	undo_redo->add_do_property(doomed, "value", 5);
	undo_redo->add_undo_property(doomed, "value", 0);
	undo_redo->add_do_property(target, "value", 7);
	undo_redo->add_undo_property(target, "value", 1);
	undo_redo->commit_action();
	EXPECT_EQ(static_calls, 0);
	EXPECT_EQ(log, (Log{ "value=5", "value=7" }));

	// From here the operations on doomed point at nothing. Undo leaves out its write of 0 and
	// still writes 1 to target; redo leaves out 5 and writes 7. Both return true, for a skipped
	// operation is no failure.
	memdelete(doomed);
	log.clear();
	EXPECT_TRUE(undo_redo->undo());
	EXPECT_TRUE(undo_redo->redo());
	EXPECT_EQ(log, (Log{ "value=1", "value=7" }));
	EXPECT_EQ(capture.count(), 0u);
}

TEST_F(UndoRedoTest, MaxStepsDropsTheOldestActionAndWhatItsUndoListOwns) {
	undo_redo->set_max_steps(2);
	Target *removed = memnew(Target); // Owned by the history while "First" is done.
	const ObjectID removed_id = removed->get_instance_id();
	undo_redo->create_action("First");
	// An undo reference is for an object that the action took away: while the action is done, undo
	// may need it back, so the history keeps it and frees it with the action.
	undo_redo->add_undo_reference(removed);
	undo_redo->commit_action();
	commit_noted("Second");
	EXPECT_TRUE(alive(removed_id));

	// The third action exceeds the limit of 2. "First" falls off the front, its undo reference is
	// freed, and the current index ends at 1 instead of 2.
	commit_noted("Third");
	EXPECT_FALSE(alive(removed_id));
	EXPECT_EQ(undo_redo->get_history_count(), 2);
	EXPECT_EQ(undo_redo->get_current_action(), 1);
	EXPECT_EQ(text(undo_redo->get_action_name(0)), "Second");

	undo_redo->set_max_steps(1);
	EXPECT_EQ(undo_redo->get_history_count(), 2); // Only the next commit trims.
	// "Fourth" brings the count to 3, so one commit has to drop two actions to reach 1. "Fifth"
	// then drops just one.
	for (const char *name : { "Fourth", "Fifth" }) {
		commit_noted(name);
		EXPECT_EQ(undo_redo->get_history_count(), 1);
		EXPECT_EQ(undo_redo->get_current_action(), 0);
		EXPECT_TRUE(undo_redo->has_undo());
	}
	// One step remains: the first undo runs "Fifth" and the second finds nothing.
	log.clear();
	EXPECT_TRUE(undo_redo->undo());
	EXPECT_EQ(log, (Log{ "undo:Fifth" }));
	EXPECT_FALSE(undo_redo->undo());
}

TEST_F(UndoRedoTest, ANewActionDropsTheRedoBranchAndWhatItsDoListOwns) {
	Target *added = memnew(Target); // Owned by the history while "Add" is undone.
	const ObjectID added_id = added->get_instance_id();
	Ref<Counted> counted;
	counted.instantiate();
	const ObjectID counted_id = counted->get_instance_id();

	undo_redo->create_action("Add");
	undo_redo->add_do_reference(added);
	// For a counted object the history takes a reference of its own, where for a plain object it
	// takes on the duty to free it.
	undo_redo->add_do_reference(counted.ptr());
	undo_redo->commit_action();
	counted.unref(); // Now only the history holds it.
	EXPECT_TRUE(alive(counted_id));

	// Undoing frees nothing, since a redo may still bring the object back.
	undo_redo->undo();
	EXPECT_TRUE(alive(added_id));
	// The new action makes redo of "Add" impossible, so "Add" is dropped. Being undone, it owned
	// its do references: the plain object is deleted and the counted one loses its last reference.
	commit_noted("Other");
	EXPECT_FALSE(alive(added_id));
	EXPECT_FALSE(alive(counted_id));
	EXPECT_EQ(undo_redo->get_history_count(), 1);
	EXPECT_EQ(text(undo_redo->get_action_name(0)), "Other");
}

TEST_F(UndoRedoTest, TheHistoryFreesOnlyWhatItOwnsInTheStateItOwnsIt) {
	Target *kept = memnew(Target);			  // Do reference of a done action: the scene's.
	Target *property_target = memnew(Target); // Named by an operation only: never the history's.
	const ObjectID kept_id = kept->get_instance_id();
	const ObjectID property_target_id = property_target->get_instance_id();
	Ref<Counted> counted;
	counted.instantiate();
	const ObjectID counted_id = counted->get_instance_id();

	undo_redo->create_action("Keep");
	undo_redo->add_do_reference(kept);
	undo_redo->add_undo_property(property_target, "value", 3);
	// Counted binds no property of its own, hence "script". What matters is that the operation
	// names a counted object and so holds a reference to it.
	undo_redo->add_do_property(counted.ptr(), "script", Variant());
	undo_redo->commit_action();
	counted.unref(); // Kept alive by the operation that names it.
	EXPECT_TRUE(alive(counted_id));

	// "Keep" is still done here. Its do reference is in use elsewhere and must survive, as must an
	// object that an operation merely names; the counted object goes with the last operation that
	// held it.
	undo_redo->clear_history();
	EXPECT_TRUE(alive(kept_id));
	EXPECT_TRUE(alive(property_target_id));
	EXPECT_FALSE(alive(counted_id));
	// The history never freed these two, so the test has to.
	memdelete(kept);
	memdelete(property_target);
}

TEST_F(UndoRedoTest, ClearHistoryBumpsTheVersionOnlyWhenAsked) {
	commit_noted("A");
	commit_noted("B");
	// Two commits and one undo leave the version at 2, with one done and one undone action for the
	// clearing to remove.
	undo_redo->undo();
	signals.clear();

	undo_redo->clear_history(false);
	EXPECT_EQ(undo_redo->get_history_count(), 0);
	EXPECT_EQ(undo_redo->get_current_action(), -1);
	EXPECT_EQ(undo_redo->get_version(), 2u);
	EXPECT_TRUE(signals.empty());

	// The history is already empty, yet the version still goes from 2 to 3 and the signal is sent
	// once: the bump does not depend on there being actions to drop.
	undo_redo->clear_history();
	EXPECT_EQ(undo_redo->get_version(), 3u);
	EXPECT_EQ(signals.size(), 1u);
}

TEST_F(UndoRedoTest, ActionNamesOutsideTheHistoryAreReported) {
	commit_noted("Only");
	ErrorCapture capture;
	// With one action the valid range is just 0, so these are the nearest indices on either side.
	for (int32_t index : { -1, 1 }) {
		capture.clear();
		EXPECT_EQ(text(undo_redo->get_action_name(index)), "");
		// Fatal on purpose: last() needs at least one report to read.
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().function, "get_action_name");
		EXPECT_EQ(capture.last().error, "Index p_id = " + std::to_string(index) + " is out of bounds (actions.size() = 1).");
	}
}

TEST_F(UndoRedoTest, AnOpenActionBlocksReplayClearingAndCounting) {
	commit_noted("Done");
	undo_redo->create_action("Open");
	// Taken after create_action, to show that the refused calls leave the version alone.
	const uint64_t version = undo_redo->get_version();
	ErrorCapture capture;

	EXPECT_FALSE(undo_redo->undo());
	// Its report names _redo, the inner method where the check sits, and not redo.
	EXPECT_FALSE(undo_redo->redo());
	undo_redo->clear_history();
	EXPECT_EQ(undo_redo->get_history_count(), -1);
	EXPECT_EQ(undo_redo->get_current_action(), -1);
	EXPECT_EQ(text(undo_redo->get_current_action_name()), "");
	// One entry per refused call, in the order of the calls above. The text includes the returned
	// value, so a changed return value fails here too.
	const std::vector<std::pair<std::string, std::string>> expected = {
		{ "undo", "Condition \"action_level > 0\" is true. Returning: false" },
		{ "_redo", "Condition \"action_level > 0\" is true. Returning: false" },
		{ "clear_history", "Condition \"action_level > 0\" is true." },
		{ "get_history_count", "Condition \"action_level > 0\" is true. Returning: -1" },
		{ "get_current_action", "Condition \"action_level > 0\" is true. Returning: -1" },
		{ "get_current_action_name", "Condition \"action_level > 0\" is true. Returning: \"\"" },
	};
	const std::vector<CapturedReport> reports = capture.reports();
	// Must stop the test on a mismatch, since the loop indexes both lists by the same i.
	ASSERT_EQ(reports.size(), expected.size());
	for (size_t i = 0; i < expected.size(); i++) {
		EXPECT_EQ(reports[i].function, expected[i].first);
		EXPECT_EQ(reports[i].error, expected[i].second);
	}

	// The unchecked queries still answer, and nothing changed.
	EXPECT_TRUE(undo_redo->has_undo());
	EXPECT_TRUE(undo_redo->has_redo()); // The open action sits after the current one.
	EXPECT_EQ(undo_redo->get_version(), version);
	// Closes the open action, which then counts as the second one. It has no operations, so the
	// log still shows just the first commit.
	undo_redo->commit_action();
	EXPECT_EQ(undo_redo->get_history_count(), 2);
	EXPECT_EQ(log, (Log{ "do:Done" }));
}

TEST_F(UndoRedoTest, RefusedRecordingIsReportedAndRecordsNothing) {
	ErrorCapture capture;
	const char *const no_action = "Condition \"action_level <= 0\" is true.";
	const char *const null_object = "Parameter \"p_object\" is null.";
	// The calls are stored and run later, in the loop, so that each gets its own capture. No
	// action is open for any of them; a case expecting another message than no_action therefore
	// also shows which check comes first.
	const struct {
		const char *function;
		std::function<void()> call;
		const char *error;
	} cases[] = {
		{ "add_do_method", [&]() { undo_redo->add_do_method(note("x")); }, no_action },
		{ "add_undo_method", [&]() { undo_redo->add_undo_method(note("x")); }, no_action },
		{ "add_do_property", [&]() { undo_redo->add_do_property(target, "value", 1); }, no_action },
		{ "add_undo_property", [&]() { undo_redo->add_undo_property(target, "value", 1); }, no_action },
		{ "add_do_reference", [&]() { undo_redo->add_do_reference(target); }, no_action },
		{ "add_undo_reference", [&]() { undo_redo->add_undo_reference(target); }, no_action },
		{ "start_force_keep_in_merge_ends", [&]() { undo_redo->start_force_keep_in_merge_ends(); }, no_action },
		{ "end_force_keep_in_merge_ends", [&]() { undo_redo->end_force_keep_in_merge_ends(); }, no_action },
		{ "commit_action", [&]() { undo_redo->commit_action(); }, no_action },
		// The argument is checked before the level.
		{ "add_do_property", [&]() { undo_redo->add_do_property(nullptr, "value", 1); }, null_object },
		{ "add_undo_property", [&]() { undo_redo->add_undo_property(nullptr, "value", 1); }, null_object },
		{ "add_do_reference", [&]() { undo_redo->add_do_reference(nullptr); }, null_object },
		{ "add_undo_reference", [&]() { undo_redo->add_undo_reference(nullptr); }, null_object },
		{ "add_do_method", [&]() { undo_redo->add_do_method(Callable()); }, "Condition \"!p_callable.is_valid()\" is true." },
		{ "add_undo_method", [&]() { undo_redo->add_undo_method(Callable(target, "missing")); }, "Condition \"!p_callable.is_valid()\" is true." },
	};
	for (const auto &c : cases) {
		capture.clear();
		c.call();
		ASSERT_EQ(capture.count(), 1u) << c.function;
		EXPECT_EQ(capture.last().function, c.function);
		EXPECT_EQ(capture.last().error, c.error) << c.function;
	}

	// Inside an action: a callable whose object is gone although it claims to be valid.
	Target *gone = memnew(Target);
	// Read before the deletion, because afterwards the object may not be touched.
	const ObjectID gone_id = gone->get_instance_id();
	memdelete(gone);
	undo_redo->create_action("Open");
	for (bool undo : { false, true }) {
		capture.clear();
		// A plain Callable to a freed object would not serve, as it could fail the validity check
		// first. ScriptedCallable claims to be valid, so the object lookup is what refuses it.
		const Callable stale(memnew(ScriptedCallable(gone_id)));
		if (undo) {
			undo_redo->add_undo_method(stale);
		} else {
			undo_redo->add_do_method(stale);
		}
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().function, undo ? "add_undo_method" : "add_do_method");
		EXPECT_EQ(capture.last().error, "Condition \"object_id.is_valid() && object == nullptr\" is true.");
	}
	// The refusals left the action open but empty. It commits like any other, raising the count to
	// 1 and the version to 2, and its undo runs nothing.
	undo_redo->commit_action();
	EXPECT_EQ(undo_redo->get_history_count(), 1);
	EXPECT_EQ(undo_redo->get_version(), 2u);
	undo_redo->undo();
	EXPECT_TRUE(log.empty());
}

TEST_F(UndoRedoTest, AFailingMethodIsReportedAndTheReplayGoesOn) {
	ErrorCapture capture;
	undo_redo->create_action("Failing");
	// Recording accepts this, because the callable names an existing method; the missing argument
	// shows only when the commit calls it.
	undo_redo->add_do_method(Callable(target, "note")); // Needs an argument.
	undo_redo->add_do_method(note("after"));
	undo_redo->commit_action();
	EXPECT_EQ(log, (Log{ "after" }));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().function, "_process_operation_list");
	EXPECT_EQ(capture.last().error, "Error calling UndoRedo method operation 'note': 'Target::note': Method expected 1 arguments, but called with 0.");

	// An argument error names the bound argument's type when the argument is among them.
	const struct {
		int32_t argument;
		const char *error;
	} cases[] = {
		{ 0, "Error calling UndoRedo method operation 'scripted': 'Target::scripted': Cannot convert argument 1 from Array to int." },
		{ 3, "Error calling UndoRedo method operation 'scripted': 'Target::scripted': Cannot convert argument 4 from [missing argptr, type unknown] to int." },
	};
	for (const auto &c : cases) {
		capture.clear();
		Callable::CallError refusal;
		refusal.error = Callable::CallError::CALL_ERROR_INVALID_ARGUMENT;
		refusal.argument = c.argument;
		refusal.expected = Variant::INT;
		undo_redo->create_action("Wrong type");
		// The custom callable has no method name, so the report falls back on its text,
		// "scripted". The class in front of it comes from the object whose ID it returns.
		undo_redo->add_do_method(bound(Callable(memnew(ScriptedCallable(target->get_instance_id(), refusal))), Array()));
		undo_redo->commit_action();
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, c.error);
	}
}

TEST_F(UndoRedoTest, MergeEndsKeepsTheFirstUndoAndTheLatestDo) {
	// Set directly and not through set_value, so the log starts with the first recorded move.
	target->value = 10;
	record_move(10, 20, UndoRedo::MERGE_ENDS);
	advance_msec(500);
	record_move(20, 30, UndoRedo::MERGE_ENDS);
	advance_msec(500); // Within 800 ms of the last merge, not of the first recording.
	// This comes 1000 ms after the first recording but 500 ms after the last merge. It still
	// merges, so each merge restarts the window.
	record_move(30, 40, UndoRedo::MERGE_ENDS);
	EXPECT_EQ(undo_redo->get_history_count(), 1);
	EXPECT_EQ(undo_redo->get_version(), 2u);
	EXPECT_EQ(log, (Log{ "value=20", "value=30", "value=40" }));

	log.clear();
	undo_redo->undo();
	// The undo writes of 20 and 30 were dropped while merging; one step goes from 40 straight to
	// 10.
	EXPECT_EQ(log, (Log{ "value=10" }));
	log.clear();
	undo_redo->redo();
	// Redo likewise skips 20 and 30, since the merged action holds just the last do write.
	EXPECT_EQ(log, (Log{ "value=40" }));
}

TEST_F(UndoRedoTest, MergeAllAccumulatesAndRunsOnlyTheNewDoOperations) {
	for (bool undo_in_reverse : { false, true }) {
		// Removes the merged "Move" of the first round, so that the count of 1 below speaks for
		// this round alone.
		undo_redo->clear_history();
		log.clear();
		record_move(1, 2, UndoRedo::MERGE_ALL, undo_in_reverse);
		record_move(2, 3, UndoRedo::MERGE_ALL, undo_in_reverse);
		EXPECT_EQ(undo_redo->get_history_count(), 1);
		// The second commit runs its own write and not the one before it; otherwise "value=2"
		// would appear twice.
		EXPECT_EQ(log, (Log{ "value=2", "value=3" }));

		log.clear();
		undo_redo->undo();
		// Both undo writes are kept, so the order decides the final value: reversed, 2 then 1 ends
		// where the first move began; in recording order, 1 then 2 ends at 2.
		EXPECT_EQ(log, undo_in_reverse ? (Log{ "value=2", "value=1" }) : (Log{ "value=1", "value=2" }));
		log.clear();
		undo_redo->redo();
		EXPECT_EQ(log, (Log{ "value=2", "value=3" }));
	}
}

TEST_F(UndoRedoTest, AMergeIsNoNewVersionAndNoNewCommit) {
	Log commits;
	// The hook is a plain function without captures, so the log travels through the data pointer
	// and is cast back inside.
	undo_redo->set_commit_hook([](void *p_data, const String &p_name) { static_cast<Log *>(p_data)->push_back(text(p_name)); }, &commits);
	record_move(0, 1, UndoRedo::MERGE_ENDS);
	signals.clear();
	record_move(1, 2, UndoRedo::MERGE_ENDS);
	EXPECT_EQ(undo_redo->get_version(), 2u);
	// The signal is still sent once for the merged commit, although the version it announces stays
	// at 2.
	EXPECT_EQ(signals.size(), 1u);
	EXPECT_EQ(commits, (Log{ "Move" }));
}

TEST_F(UndoRedoTest, ActionsMergeOnlyWhenNameFlagModeAndTimeAgree) {
	// Each case follows a done "Move" recorded with MERGE_ENDS in forward order, and a count of 1
	// means merged. The window excludes its end: 799 ms merges, 800 ms does not. Names compare
	// with case, so "move" differs from "Move".
	const struct {
		const char *label;
		const char *second_name;
		UndoRedo::MergeMode second_mode;
		bool second_reverse;
		uint64_t delay_msec;
		int32_t expected_count;
	} cases[] = {
		{ "within the window", "Move", UndoRedo::MERGE_ENDS, false, 799, 1 },
		{ "at the window's end", "Move", UndoRedo::MERGE_ENDS, false, 800, 2 },
		{ "other undo order", "Move", UndoRedo::MERGE_ENDS, true, 0, 2 },
		{ "merging off", "Move", UndoRedo::MERGE_DISABLE, false, 0, 2 },
		{ "other name", "move", UndoRedo::MERGE_ENDS, false, 0, 2 },
	};
	for (const auto &c : cases) {
		// Without this, actions left by earlier cases would add to the count.
		undo_redo->clear_history();
		record_move(0, 1, UndoRedo::MERGE_ENDS);
		advance_msec(c.delay_msec);
		undo_redo->create_action(c.second_name, c.second_mode, c.second_reverse);
		undo_redo->add_do_property(target, "value", 2);
		undo_redo->commit_action();
		EXPECT_EQ(undo_redo->get_history_count(), c.expected_count) << c.label;
	}
}

TEST_F(UndoRedoTest, AnUndoneActionIsNeverMergedInto) {
	record_move(0, 1, UndoRedo::MERGE_ENDS);
	// Same name and time as the first one; MERGE_DISABLE is what keeps it a separate action that
	// can be undone alone.
	record_move(1, 2, UndoRedo::MERGE_DISABLE);
	undo_redo->undo();
	log.clear();
	// "Move" at index 1 is undone: it is dropped, and the merge continues the done one.
	record_move(1, 5, UndoRedo::MERGE_ENDS);
	EXPECT_EQ(undo_redo->get_history_count(), 1);
	EXPECT_EQ(log, (Log{ "value=5" }));
	log.clear();
	// The merged action kept the undo of the first move, so this goes from 5 to 0 and not to the 1
	// recorded by the later ones.
	undo_redo->undo();
	EXPECT_EQ(log, (Log{ "value=0" }));
}

TEST_F(UndoRedoTest, ForceKeptUndoOperationsJoinAMergeEndsMerge) {
	record_move(0, 1, UndoRedo::MERGE_ENDS);
	undo_redo->create_action("Move", UndoRedo::MERGE_ENDS);
	undo_redo->add_do_property(target, "value", 2);
	undo_redo->add_undo_method(note("dropped"));
	// A merge in this mode normally drops new undo operations. Those recorded between start and
	// end are kept and appended after the first action's own.
	undo_redo->start_force_keep_in_merge_ends();
	undo_redo->add_undo_method(note("kept"));
	undo_redo->end_force_keep_in_merge_ends();
	undo_redo->add_undo_method(note("dropped too"));
	undo_redo->commit_action();

	// A new create_action clears the flag.
	undo_redo->create_action("Move", UndoRedo::MERGE_ENDS);
	// Set at the outer level and never ended, so only the nested create_action can have cleared it
	// before the next operation is recorded.
	undo_redo->start_force_keep_in_merge_ends();
	undo_redo->create_action("Inner");
	undo_redo->add_undo_method(note("dropped at the inner level"));
	// One commit per open level: this closes "Inner", and the next one closes and performs the
	// outer action.
	undo_redo->commit_action();
	undo_redo->commit_action();

	log.clear();
	undo_redo->undo();
	// The undo write of the first action comes first and the kept note after it. Three merged
	// actions are undone in one step.
	EXPECT_EQ(log, (Log{ "value=0", "kept" }));
}

TEST_F(UndoRedoTest, NestedActionsLandInTheOutermostOne) {
	std::vector<bool> committing;
	// Samples the flag from inside each note as it runs, which a check after the commit could not
	// do.
	target->on_note = [&]() { committing.push_back(undo_redo->is_committing_action()); };
	undo_redo->create_action("A");
	undo_redo->create_action("B", UndoRedo::MERGE_ALL, true);
	undo_redo->add_do_method(note("inner do"));
	undo_redo->add_undo_method(note("inner undo 1"));
	undo_redo->add_undo_method(note("inner undo 2"));
	// Closes the inner level without running or storing an action; its operations wait for the
	// outermost commit.
	undo_redo->commit_action();
	EXPECT_TRUE(log.empty());
	undo_redo->add_do_method(note("outer do"));
	undo_redo->commit_action();

	EXPECT_EQ(log, (Log{ "inner do", "outer do" }));
	// Both notes run during the outermost commit, including the one recorded at the inner level.
	EXPECT_EQ(committing, (std::vector<bool>{ true, true }));
	EXPECT_FALSE(undo_redo->is_committing_action());
	EXPECT_EQ(undo_redo->get_history_count(), 1);
	EXPECT_EQ(text(undo_redo->get_current_action_name()), "A");

	// The inner flags were ignored: undo runs in recording order.
	log.clear();
	undo_redo->undo();
	EXPECT_EQ(log, (Log{ "inner undo 1", "inner undo 2" }));
	committing.clear();
	undo_redo->redo();
	// A redo runs the same operations but is no commit, so the flag reads false.
	EXPECT_EQ(committing, (std::vector<bool>{ false, false }));
}

TEST_F(UndoRedoTest, ACommitWithoutExecutionOnlyEntersTheHistory) {
	undo_redo->create_action("Already done");
	undo_redo->add_do_method(note("do"));
	undo_redo->add_undo_method(note("undo"));
	// For changes the caller has already made. The action counts as done, so version, signal and
	// index move as usual, and a later undo or redo does run its operations.
	undo_redo->commit_action(false);
	EXPECT_TRUE(log.empty());
	EXPECT_EQ(undo_redo->get_version(), 2u);
	EXPECT_EQ(signals.size(), 1u);
	EXPECT_EQ(undo_redo->get_current_action(), 0);
	undo_redo->undo();
	undo_redo->redo();
	EXPECT_EQ(log, (Log{ "undo", "do" }));
}

struct HookRecord {
	Log calls;
};

TEST_F(UndoRedoTest, HostHooksHearOfCommitsAndEveryReplayedOperation) {
	HookRecord record;
	undo_redo->set_commit_hook([](void *p_data, const String &p_name) { static_cast<HookRecord *>(p_data)->calls.push_back("commit " + text(p_name)); }, &record);
	// Receives the bound arguments as an array of pointers. With none bound the array itself is
	// null, which the "(none)" entry makes visible.
	undo_redo->set_method_hook([](void *p_data, Object *p_object, const StringName &p_name, const Variant **p_args, int p_argcount) {
		std::string call = "method " + text(p_object->get_class()) + " " + text(p_name);
		for (int i = 0; i < p_argcount; i++) {
			call += " " + text(*p_args[i]);
		}
		if (p_args == nullptr) {
			call += " (none)";
		}
		static_cast<HookRecord *>(p_data)->calls.push_back(call);
	},
			&record);
	undo_redo->set_property_hook([](void *p_data, Object *, const StringName &p_name, const Variant &p_value) { static_cast<HookRecord *>(p_data)->calls.push_back("property " + text(p_name) + " " + text(p_value)); }, &record);

	undo_redo->create_action("Hooked");
	undo_redo->add_do_method(note("bound"));
	undo_redo->add_do_method(Callable(target, "get_value"));
	undo_redo->add_do_property(target, "value", 4);
	undo_redo->add_undo_property(target, "value", 0);
	undo_redo->commit_action(false); // The hooks hear of it even so.
	// Operations are reported in recording order and the commit last.
	EXPECT_EQ(record.calls, (Log{ "method Target note bound", "method Target get_value (none)", "property value 4", "commit Hooked" }));
	EXPECT_TRUE(log.empty());

	record.calls.clear();
	// Here the hook hears of the write and the write also happens, unlike in the commit without
	// execution above. The two notes have no undo counterpart, so nothing else is reported.
	undo_redo->undo();
	EXPECT_EQ(record.calls, (Log{ "property value 0" }));
	EXPECT_EQ(log, (Log{ "value=0" }));
}

TEST_F(UndoRedoTest, CustomCallablesWithoutAMethodNameGoByTheirText) {
	HookRecord record;
	undo_redo->set_method_hook([](void *p_data, Object *, const StringName &p_name, const Variant **, int) { static_cast<HookRecord *>(p_data)->calls.push_back(text(p_name)); }, &record);
	ErrorCapture capture;
	undo_redo->create_action("Pointer");
	// The inner parentheses around the type keep the commas of its template arguments from
	// splitting the macro argument of memnew. Binding zero arguments wraps the callable without
	// changing the call.
	undo_redo->add_do_method(Callable(memnew((CallableCustomMethodPointer<Target, void, const String &>)(target, &Target::note))).bindp(nullptr, 0));
	undo_redo->commit_action(false);
	// Asking such a callable for its method name would have been reported.
	EXPECT_EQ(capture.count(), 0u);
	ASSERT_EQ(record.calls.size(), 1u);
	// Compared with the text of a second, unwrapped callable for the same object and method. The
	// hook must therefore see the text of the callable beneath the binding, and no exact wording
	// is fixed here.
	EXPECT_EQ(record.calls[0], text(String(Callable(memnew((CallableCustomMethodPointer<Target, void, const String &>)(target, &Target::note))))));
}

TEST_F(UndoRedoTest, CountedTargetsLiveAsLongAsTheOperationsThatNameThem) {
	Ref<Counted> counted;
	counted.instantiate();
	const ObjectID id = counted->get_instance_id();
	undo_redo->create_action("Hold");
	// Never called in this test: recording the operation is enough to take a reference to its
	// object.
	undo_redo->add_undo_method(Callable(counted.ptr(), "get_meta"));
	undo_redo->commit_action();
	counted.unref();
	EXPECT_TRUE(alive(id));
	// Dropping the operation releases the last reference, whether or not the version is bumped.
	undo_redo->clear_history(false);
	EXPECT_FALSE(alive(id));
}

TEST_F(UndoRedoTest, OperationsMayChangeTheHistoryWhileItReplays) {
	// An operation that clears the very history that runs it.
	target->on_note = [&]() { undo_redo->clear_history(); };
	undo_redo->create_action("Self-clearing");
	undo_redo->add_do_method(note("do"));
	undo_redo->add_do_method(note("do again"));
	undo_redo->commit_action();
	EXPECT_EQ(log, (Log{ "do", "do again" }));
	EXPECT_EQ(undo_redo->get_history_count(), 0);
	EXPECT_FALSE(undo_redo->has_undo());

	// Without this the commit of "Kept" would clear the history and leave nothing to undo.
	target->on_note = nullptr;
	commit_noted("Kept");
	target->on_note = [&]() { undo_redo->clear_history(false); };
	log.clear();
	EXPECT_TRUE(undo_redo->undo());
	// The clearing has already set the index to -1. Undo must not step back once more on its own
	// account, which would give -2.
	EXPECT_EQ(undo_redo->get_current_action(), -1);
	EXPECT_FALSE(undo_redo->redo());
	EXPECT_EQ(log, (Log{ "undo:Kept" }));
}

TEST_F(UndoRedoTest, AnActionOpenedDuringACommitMayBeTrimmedAway) {
	// The pruning after the commit drops the redo branch, where the new action sits.
	undo_redo->set_max_steps(1);
	commit_noted("First");
	target->on_note = [&]() {
		target->on_note = nullptr;
		undo_redo->create_action("Opened inside");
	};
	undo_redo->create_action("Second", UndoRedo::MERGE_DISABLE, true);
	undo_redo->add_do_method(note("do:Second"));
	undo_redo->add_undo_method(note("u1"));
	undo_redo->add_undo_method(note("u2"));
	// While "do:Second" runs, a third action is opened behind "Second". Trimming to one step then
	// leaves "Second" alone, yet the level opened inside stays open.
	undo_redo->commit_action();
	ErrorCapture capture;
	// The level check passes, because an action counts as open. What refuses the call is the check
	// for its slot: the current index is 0 and the size 1, so 0 + 1 >= 1 holds.
	undo_redo->add_do_method(note("lost"));
	undo_redo->start_force_keep_in_merge_ends();
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports()[0].function, "add_do_method");
	EXPECT_EQ(capture.reports()[1].function, "start_force_keep_in_merge_ends");
	for (const CapturedReport &report : capture.reports()) {
		EXPECT_EQ(report.error, "Condition \"(current_action + 1) >= actions.size()\" is true.");
	}
	capture.clear();
	undo_redo->commit_action(); // Closes the level; there is nothing to perform.
	EXPECT_EQ(capture.count(), 0u);
	EXPECT_EQ(undo_redo->get_history_count(), 1);
	EXPECT_EQ(text(undo_redo->get_current_action_name()), "Second");
	// The done action kept its undo order.
	log.clear();
	undo_redo->undo();
	// "Second" was created with reversed undo; losing its neighbours on both sides must not
	// disturb that.
	EXPECT_EQ(log, (Log{ "u2", "u1" }));
}

TEST_F(UndoRedoTest, DestroyingTheHistoryFreesWhatItOwnsAndTellsListeners) {
	Target *owned = memnew(Target);
	const ObjectID owned_id = owned->get_instance_id();
	undo_redo->create_action("Own");
	undo_redo->add_undo_reference(owned);
	undo_redo->commit_action();
	// Drops the emission of the commit, so the one checked below comes from the destruction.
	signals.clear();
	memdelete(undo_redo);
	// Tells TearDown that the history is already gone.
	undo_redo = nullptr;
	// The action was done, so the history owned its undo reference and must not leak it.
	EXPECT_FALSE(alive(owned_id));
	EXPECT_EQ(signals, (Log{ "version" }));
}

TEST_F(UndoRedoTest, DestroyingTheHistoryWithAnOpenActionFreesOnlyCountedReferences) {
	Target *plain = memnew(Target);
	const ObjectID plain_id = plain->get_instance_id();
	Ref<Counted> counted;
	counted.instantiate();
	const ObjectID counted_id = counted->get_instance_id();
	undo_redo->create_action("Own");
	undo_redo->add_undo_reference(plain);
	undo_redo->commit_action();
	undo_redo->create_action("Open");
	undo_redo->add_undo_reference(counted.ptr());
	// From here the reference held by the open action is the last one.
	counted.unref();

	ErrorCapture capture;
	memdelete(undo_redo);
	undo_redo = nullptr;
	// The destructor goes through clear_history, which refuses while an action is open. Plain
	// objects are therefore left to the test, while counted ones still go when the stored
	// operations are destroyed.
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().function, "clear_history");
	EXPECT_TRUE(alive(plain_id));
	EXPECT_FALSE(alive(counted_id));
	memdelete(plain);
}

// --- Script interface ----------------------------------------------------------------------

TEST(UndoRedoScript, TheClassDescribesItsInterfaceToScripts) {
	// These tests do without the fixture, and either may be run alone, so both register the class
	// themselves.
	ClassDB::register_class<UndoRedo>();
	List<MethodInfo> methods;
	ClassDB::get_method_list("UndoRedo", &methods, true);
	std::vector<std::string> names;
	std::vector<std::string> const_names;
	for (const MethodInfo &method : methods) {
		names.push_back(text(method.name));
		if (method.flags & METHOD_FLAG_CONST) {
			const_names.push_back(text(method.name));
		}
	}
	const std::vector<std::string> expected = { "create_action", "commit_action", "is_committing_action", "add_do_method",
		"add_undo_method", "add_do_property", "add_undo_property", "add_do_reference", "add_undo_reference",
		"start_force_keep_in_merge_ends", "end_force_keep_in_merge_ends", "get_history_count", "get_current_action",
		"get_action_name", "clear_history", "get_current_action_name", "has_undo", "has_redo", "get_version",
		"set_max_steps", "get_max_steps", "redo", "undo" };
	// Compares the order as well, so moving, adding or renaming a bound method means updating this
	// list.
	EXPECT_EQ(names, expected);
	// Not every query is const: get_history_count, get_current_action and get_action_name are
	// missing here.
	EXPECT_EQ(const_names, (std::vector<std::string>{ "is_committing_action", "get_current_action_name", "has_undo", "has_redo", "get_version", "get_max_steps" }));

	MethodBind *create = ClassDB::get_method("UndoRedo", "create_action");
	ASSERT_NE(create, nullptr);
	EXPECT_EQ(create->get_argument_count(), 3);
	EXPECT_EQ(create->get_default_argument_count(), 2);
	// Defaults are looked up by argument position: 1 is the merge mode, 0 for MERGE_DISABLE, and 2
	// is the reversed undo order. Position 0, the name, has none.
	EXPECT_EQ(int64_t(create->get_default_argument(1)), 0);
	EXPECT_FALSE(bool(create->get_default_argument(2)));
	EXPECT_EQ(text(create->get_argument_info(1).class_name), "UndoRedo.MergeMode");
	// The same defaults that the tests above rely on: commit_action() executes and clear_history()
	// bumps the version.
	EXPECT_TRUE(bool(ClassDB::get_method("UndoRedo", "commit_action")->get_default_argument(0)));
	EXPECT_TRUE(bool(ClassDB::get_method("UndoRedo", "clear_history")->get_default_argument(0)));
	EXPECT_EQ(ClassDB::get_method("UndoRedo", "get_version")->get_return_info().type, Variant::INT);

	PropertyInfo max_steps;
	ASSERT_TRUE(ClassDB::get_property_info("UndoRedo", "max_steps", &max_steps));
	EXPECT_EQ(max_steps.type, Variant::INT);
	EXPECT_EQ(max_steps.hint, PROPERTY_HINT_RANGE);
	EXPECT_EQ(text(max_steps.hint_string), "0,50,1,or_greater");
	EXPECT_EQ(max_steps.usage, uint32_t(PROPERTY_USAGE_DEFAULT));
	EXPECT_EQ(text(ClassDB::get_property_setter("UndoRedo", "max_steps")), "set_max_steps");
	EXPECT_EQ(text(ClassDB::get_property_getter("UndoRedo", "max_steps")), "get_max_steps");

	MethodInfo signal;
	ASSERT_TRUE(ClassDB::get_signal("UndoRedo", "version_changed", &signal));
	EXPECT_TRUE(signal.arguments.is_empty());

	List<StringName> constants;
	ClassDB::get_enum_constants("UndoRedo", "MergeMode", &constants);
	std::vector<std::string> constant_names;
	for (const StringName &name : constants) {
		constant_names.push_back(text(name));
		// Checks the way back too: from a constant's name to the enum it belongs to.
		EXPECT_EQ(text(ClassDB::get_integer_constant_enum("UndoRedo", name)), "MergeMode");
	}
	EXPECT_EQ(constant_names, (std::vector<std::string>{ "MERGE_DISABLE", "MERGE_ENDS", "MERGE_ALL" }));
	EXPECT_EQ(ClassDB::get_integer_constant("UndoRedo", "MERGE_ALL"), 2);
}

TEST(UndoRedoScript, ScriptsRecordAndReplayThroughCallsByName) {
	ClassDB::register_class<UndoRedo>();
	// Held as a plain Object, so everything below has to go through names, as a script would.
	Object *object = ClassDB::instantiate("UndoRedo");
	ASSERT_NE(object, nullptr);
	Target *target = memnew(Target);
	// Calls a method by name, fails the test on any call error and names the method. The arguments
	// come by value and stay in place until the call returns.
	const auto call = [&](const char *p_method, std::vector<Variant> p_args) {
		std::vector<const Variant *> pointers;
		// Must be a reference: the stored pointer has to address the element in p_args and not a
		// loop copy.
		for (const Variant &argument : p_args) {
			pointers.push_back(&argument);
		}
		Callable::CallError error;
		const Variant result = object->callp(p_method, pointers.data(), int(pointers.size()), error);
		EXPECT_EQ(error.error, Callable::CallError::CALL_OK) << p_method;
		return result;
	};

	object->set("max_steps", int64_t(3));
	EXPECT_EQ(int64_t(object->get("max_steps")), 3);
	// Passes the name alone, so the call must fill in both remaining defaults.
	call("create_action", { Variant("Script") });
	call("add_do_property", { Variant(target), Variant("value"), Variant(int64_t(9)) });
	call("add_undo_property", { Variant(target), Variant("value"), Variant(int64_t(0)) });
	call("commit_action", {});
	// Read straight from the object, since this target has no log.
	EXPECT_EQ(target->value, 9);
	EXPECT_EQ(int64_t(call("get_version", {})), 2);
	EXPECT_TRUE(bool(call("undo", {})));
	EXPECT_EQ(target->value, 0);
	EXPECT_EQ(text(call("get_action_name", { Variant(int64_t(0)) })), "Script");
	EXPECT_TRUE(bool(call("has_redo", {})));

	// The operations merely name target, so destroying the history leaves it for the test to free.
	memdelete(object);
	memdelete(target);
}

} // namespace
