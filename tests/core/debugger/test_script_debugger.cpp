// Tests of ScriptDebugState: the breakpoint table's set semantics per line, its safety against
// readers on other threads, the per-thread stepping state, and the hand-over of breaks and
// error reports to the engine debugger's hooks.

#include "core/debugger/script_debugger.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

TEST(ScriptDebugState, BreakpointsAreSetsOfSourcesPerLine) {
	ScriptDebugState state;
	const StringName player("res://player.vs");
	const StringName enemy("res://enemy.vs");

	state.insert_breakpoint(10, player);
	state.insert_breakpoint(10, player);
	EXPECT_TRUE(state.is_breakpoint(10, player));
	EXPECT_FALSE(state.is_breakpoint(10, enemy));
	// The same source twice is one entry: one removal clears the line.
	state.remove_breakpoint(10, player);
	EXPECT_FALSE(state.is_breakpoint_line(10));

	state.insert_breakpoint(10, player);
	state.insert_breakpoint(10, enemy);
	state.remove_breakpoint(10, player);
	EXPECT_TRUE(state.is_breakpoint_line(10));
	EXPECT_TRUE(state.is_breakpoint(10, enemy));

	// A line without breakpoints, or a source not on the line, changes nothing.
	state.remove_breakpoint(11, enemy);
	state.remove_breakpoint(10, player);
	EXPECT_TRUE(state.is_breakpoint(10, enemy));
	EXPECT_FALSE(state.is_breakpoint_line(11));

	state.insert_breakpoint(3, player);
	state.clear_breakpoints();
	EXPECT_FALSE(state.is_breakpoint_line(3));
	EXPECT_FALSE(state.is_breakpoint_line(10));

	EXPECT_FALSE(state.is_skipping_breakpoints());
	state.set_skip_breakpoints(true);
	EXPECT_TRUE(state.is_skipping_breakpoints());
	EXPECT_EQ(state.breakpoint_source_for("res://player.vs"), "res://player.vs");
}

TEST(ScriptDebugState, TableChangesAreSafeAgainstReadersOnOtherThreads) {
	ScriptDebugState state;
	const StringName source("res://loop.vs");
	state.insert_breakpoint(0, source);
	std::atomic<bool> done{ false };
	std::atomic<bool> line_zero_lost{ false };

	std::vector<std::thread> readers;
	for (int r = 0; r < 2; r++) {
		readers.emplace_back([&]() {
			while (!done.load()) {
				for (int32_t line = 1; line < 64; line++) {
					state.is_breakpoint(line, source);
				}
				line_zero_lost = line_zero_lost || !state.is_breakpoint(0, source);
			}
		});
	}
	// Enough inserts to make the table grow several times while the readers look it up.
	for (int round = 0; round < 50; round++) {
		for (int32_t line = 1; line < 64; line++) {
			state.insert_breakpoint(line, source);
		}
		for (int32_t line = 1; line < 64; line++) {
			state.remove_breakpoint(line, source);
		}
	}
	// This must come before the joins: the readers loop until they see it, so joining first would
	// wait forever.
	done = true;
	for (std::thread &reader : readers) {
		reader.join();
	}
	EXPECT_FALSE(line_zero_lost.load());
}

TEST(ScriptDebugState, SteppingStateBelongsToEachThread) {
	ScriptDebugState state;
	state.set_depth(3);
	state.set_lines_left(1);

	// Each starting value differs from the one expected below, so a getter that never ran cannot
	// pass for one that returned the default. The pointer made from 1 is only compared, never
	// dereferenced.
	int32_t other_depth = 0;
	int32_t other_lines = 0;
	ScriptLanguage *other_language = reinterpret_cast<ScriptLanguage *>(1);
	int64_t other_stack = -1;
	std::thread other([&]() {
		other_depth = state.get_depth();
		other_lines = state.get_lines_left();
		other_language = state.get_break_language();
		other_stack = state.get_error_stack().size();
		// Written last on the other thread; the check for depth 3 after the join shows that this 9
		// did not reach the first thread.
		state.set_depth(9);
	});
	other.join();

	// A thread that has set nothing reads -1 for depth and lines left, no break language and an
	// empty error stack, although the same object holds 3 and 1 for the creating thread.
	EXPECT_EQ(other_depth, -1);
	EXPECT_EQ(other_lines, -1);
	EXPECT_EQ(other_language, nullptr);
	EXPECT_EQ(other_stack, 0);
	EXPECT_EQ(state.get_depth(), 3);
	EXPECT_EQ(state.get_lines_left(), 1);
	// Returns this thread to the -1 that a fresh thread reads, so the test leaves no stepping
	// values behind on it.
	state.set_depth(-1);
	state.set_lines_left(-1);
}

// What the hooks saw, for the tests below; the hooks are process-wide function pointers.
struct HookLog {
	// The hooks are plain functions without a context argument, so they reach the tested state
	// through this pointer. It is not owned, and SetUp must fill it before a hook runs.
	ScriptDebugState *state = nullptr;
	std::vector<ScriptLanguage *> languages_seen;
	// Each break appends two entries: first whether it can continue, then whether it is an error
	// breakpoint.
	std::vector<bool> flags_seen;
	// No stack has a negative size, so -1 means that no report arrived.
	int64_t stack_size_seen = -1;
	String file_seen;
	int32_t line_seen = 0;
	ErrorReportType type_seen = REPORT_ERROR;
	bool nest_once = false;
};
HookLog hook_log;

// Stands in for a language object; only its address matters to the state.
ScriptLanguage *fake_language(uintptr_t p_tag) {
	// Tags 1 and 2 become addresses 16 and 32: distinct, non-null for a non-zero tag, and never
	// dereferenced here.
	return reinterpret_cast<ScriptLanguage *>(p_tag * 16);
}

void record_break(bool p_can_continue, bool p_is_error_breakpoint) {
	hook_log.languages_seen.push_back(hook_log.state->get_break_language());
	hook_log.flags_seen.push_back(p_can_continue);
	hook_log.flags_seen.push_back(p_is_error_breakpoint);
	if (hook_log.nest_once) {
		// Cleared before the nested call, because debug() enters this same hook again and would
		// otherwise recurse without end.
		hook_log.nest_once = false;
		hook_log.state->debug(fake_language(2), false, true);
		// The inner break has returned by now, so this third reading must show the outer language
		// again.
		hook_log.languages_seen.push_back(hook_log.state->get_break_language());
	}
}

void record_error(const String &, const String &p_file, int32_t p_line, const String &, const String &, bool, ErrorReportType p_type) {
	// The hook receives no stack argument; it has to ask the state while the report is still being
	// sent.
	hook_log.stack_size_seen = hook_log.state->get_error_stack().size();
	hook_log.file_seen = p_file;
	hook_log.line_seen = p_line;
	hook_log.type_seen = p_type;
}

class ScriptDebugStateHooks : public testing::Test {
protected:
	ScriptDebugState state;
	void SetUp() override {
		hook_log = HookLog();
		hook_log.state = &state;
		ScriptDebugState::EngineDebuggerHooks hooks;
		hooks.debug = &record_break;
		hooks.report_error = &record_error;
		ScriptDebugState::set_engine_debugger_hooks(hooks);
	}
	void TearDown() override {
		// Empty hooks go back in before the log is reset, so no later test can call a recorder
		// whose state pointer is null or refers to a destroyed fixture.
		ScriptDebugState::set_engine_debugger_hooks(ScriptDebugState::EngineDebuggerHooks());
		hook_log = HookLog();
	}
};

TEST_F(ScriptDebugStateHooks, NestedBreaksRestoreTheOuterLanguage) {
	hook_log.nest_once = true;
	state.debug(fake_language(1), true, false);

	const std::vector<ScriptLanguage *> expected = { fake_language(1), fake_language(2), fake_language(1) };
	EXPECT_EQ(hook_log.languages_seen, expected);
	// The first pair comes from the outer break (true, false), the second from the nested one
	// (false, true).
	const std::vector<bool> flags = { true, false, false, true };
	EXPECT_EQ(hook_log.flags_seen, flags);
	EXPECT_EQ(state.get_break_language(), nullptr);
}

TEST_F(ScriptDebugStateHooks, ErrorStackIsReadableOnlyWhileTheReportIsSent) {
	Vector<ScriptLanguage::StackInfo> stack;
	for (int32_t i = 0; i < 3; i++) {
		ScriptLanguage::StackInfo frame;
		frame.file = "res://main.vs";
		frame.func = "_ready";
		frame.line = 10 + i;
		stack.push_back(frame);
	}
	state.forward_error("_ready", "res://main.vs", 12, "Division by zero.", "", false, REPORT_SCRIPT_ERROR, stack);
	EXPECT_EQ(hook_log.stack_size_seen, 3);
	EXPECT_EQ(hook_log.file_seen, "res://main.vs");
	EXPECT_EQ(hook_log.line_seen, 12);
	EXPECT_EQ(hook_log.type_seen, REPORT_SCRIPT_ERROR);
	EXPECT_TRUE(state.get_error_stack().is_empty());
}

// Uses plain TEST rather than the fixture, so no hooks are installed and both calls have nobody to
// hand over to.
TEST(ScriptDebugState, WithoutADebuggerBreaksAndReportsReturnAtOnce) {
	ScriptDebugState state;
	state.debug(fake_language(1));
	EXPECT_EQ(state.get_break_language(), nullptr);
	state.forward_error("f", "res://a.vs", 1, "e", "", false, REPORT_SCRIPT_ERROR, Vector<ScriptLanguage::StackInfo>());
	EXPECT_TRUE(state.get_error_stack().is_empty());
}

} // namespace
