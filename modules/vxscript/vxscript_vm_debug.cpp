// The debugger's part of the line instruction: counting down a step, looking the line up in
// the breakpoints, breaking, and polling the engine debugger. Runs only while a debugger is
// active, so that a line costs one load otherwise.

#include "modules/vxscript/vxscript_debugger_seam.h"
#include "modules/vxscript/vxscript_vm_internal.h"

namespace vxscript_vm_internal {

void run_debugger_line(Run &r, ScriptDebugState *p_debugger) {
	const VXScriptDebuggerSeam::Hooks &hooks = VXScriptDebuggerSeam::get_hooks();
	bool stop = false;
	// A step counts only the lines of the frame it started in (depth 0 or less): deeper calls
	// raise the depth and run through without counting.
	int32_t lines_left = p_debugger->get_lines_left();
	if (lines_left > 0) {
		if (p_debugger->get_depth() <= 0) {
			lines_left--;
			p_debugger->set_lines_left(lines_left);
		}
		stop = lines_left <= 0;
	}
	if (p_debugger->is_breakpoint(r.line, r.function->source)) {
		stop = true;
	}
	if (stop && hooks.break_into_debugger != nullptr) {
		hooks.break_into_debugger("Breakpoint", true);
	}
	if (hooks.line_poll != nullptr) {
		hooks.line_poll();
	}
}

} // namespace vxscript_vm_internal
