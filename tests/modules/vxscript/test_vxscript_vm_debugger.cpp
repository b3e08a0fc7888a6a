// The line instruction with a debugger: breaking at breakpoints of the function's source,
// counting down a step only at depth 0, polling once per line, and doing nothing while no
// debugger is active.

#include "tests/modules/vxscript/vxscript_vm_assembler.h"

#include "modules/vxscript/vxscript_debugger_seam.h"

#include <gtest/gtest.h>

#include <vector>

using namespace vxscript_test;

namespace {

// The lines polled so far, and the number of polls that had happened at each break.
std::vector<int32_t> breaks_after_polls;
int32_t polls = 0;
String break_text;
bool break_can_continue = false;

void record_break(const String &p_error, bool p_can_continue) {
	breaks_after_polls.push_back(polls);
	break_text = p_error;
	break_can_continue = p_can_continue;
}
void record_poll() {
	polls++;
}

class VXScriptVMDebugger : public testing::Test {
protected:
	ScriptDebugState state;
	Assembler a{ 0 };
	VXScriptFunction *f = nullptr;

	void SetUp() override {
		breaks_after_polls.clear();
		polls = 0;
		break_text = String();
		// Lines 10, 11 and 12 of res://test.vx.
		a.op(OPCODE_LINE, { 10 });
		a.op(OPCODE_LINE, { 11 });
		a.op(OPCODE_LINE, { 12 });
		f = a.finish();
		VXScriptDebuggerSeam::Hooks hooks;
		hooks.state = &state;
		hooks.break_into_debugger = &record_break;
		hooks.line_poll = &record_poll;
		VXScriptDebuggerSeam::set_hooks(hooks);
	}
	void TearDown() override {
		VXScriptDebuggerSeam::set_hooks(VXScriptDebuggerSeam::Hooks());
		state.set_lines_left(-1);
		state.set_depth(-1);
	}
};

} // namespace

TEST_F(VXScriptVMDebugger, BreaksOnlyAtBreakpointsOfTheFunctionsSource) {
	state.insert_breakpoint(11, StringName("res://test.vx"));
	state.insert_breakpoint(12, StringName("res://other.vx"));
	run(f);
	// One break, on line 11: after the poll of line 10, before its own.
	EXPECT_EQ(breaks_after_polls, std::vector<int32_t>{ 1 });
	EXPECT_EQ(break_text, String("Breakpoint"));
	EXPECT_TRUE(break_can_continue);
	EXPECT_EQ(polls, 3);
}

TEST_F(VXScriptVMDebugger, StepCountsLinesOnlyAtDepthZero) {
	struct Case {
		int32_t lines_left;
		int32_t depth;
		std::vector<int32_t> breaks;
		int32_t lines_left_after;
	};
	const Case cases[] = {
		{ 1, 0, { 0 }, 0 },	 // Stepping: the next line breaks.
		{ 2, 0, { 1 }, 0 },	 // Two lines to go: breaks on the second.
		{ 2, -1, { 1 }, 0 }, // A negative depth counts like 0.
		{ 1, 1, {}, 1 },	 // Inside a deeper call: nothing is counted.
		{ 0, 0, {}, 0 },	 // Not stepping.
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << "lines left " << c.lines_left << ", depth " << c.depth);
		breaks_after_polls.clear();
		polls = 0;
		state.set_lines_left(c.lines_left);
		state.set_depth(c.depth);
		run(f);
		EXPECT_EQ(breaks_after_polls, c.breaks);
		EXPECT_EQ(state.get_lines_left(), c.lines_left_after);
	}
}

TEST_F(VXScriptVMDebugger, InactiveDebuggerOnlyRecordsTheLine) {
	state.insert_breakpoint(10, StringName("res://test.vx"));
	state.set_lines_left(1);
	state.set_depth(0);
	VXScriptDebuggerSeam::set_hooks(VXScriptDebuggerSeam::Hooks());
	// The line still reaches the runtime error a stopped run reports.
	Assembler stops(0);
	stops.op(OPCODE_LINE, { 10 });
	stops.op(OPCODE_RETURN, { member(0) });
	VXScriptFunction::clear_last_runtime_error();
	run(stops.finish());
	EXPECT_TRUE(breaks_after_polls.empty());
	EXPECT_EQ(polls, 0);
	EXPECT_EQ(state.get_lines_left(), 1);
	EXPECT_EQ(VXScriptFunction::get_last_runtime_error().line, 10);
}
