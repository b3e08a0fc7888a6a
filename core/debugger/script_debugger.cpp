// ScriptDebugState's breakpoint table, breaks and error forwarding. See the header.

#include "core/debugger/script_debugger.h"

ScriptDebugState::EngineDebuggerHooks ScriptDebugState::engine_debugger;

thread_local ScriptLanguage *ScriptDebugState::break_language = nullptr;
// Both counters start at -1, which is not above 0, so a new thread starts without stepping.
thread_local int32_t ScriptDebugState::depth = -1;
thread_local int32_t ScriptDebugState::lines_left = -1;
thread_local Vector<ScriptLanguage::StackInfo> ScriptDebugState::error_stack_info;

void ScriptDebugState::insert_breakpoint(int32_t p_line, const StringName &p_source) {
	RWLockWrite lock(breakpoints_lock);
	// operator[] makes the line's empty set when the line has none.
	breakpoints[p_line].insert(p_source);
}

void ScriptDebugState::remove_breakpoint(int32_t p_line, const StringName &p_source) {
	RWLockWrite lock(breakpoints_lock);
	// getptr looks without inserting; operator[] would add an empty set for a line that has no
	// breakpoint.
	HashSet<StringName> *sources = breakpoints.getptr(p_line);
	if (sources == nullptr) {
		return;
	}
	sources->erase(p_source);
	// A line without sources leaves the table, so that is_breakpoint_line stays exact.
	if (sources->is_empty()) {
		breakpoints.erase(p_line);
	}
}

void ScriptDebugState::clear_breakpoints() {
	RWLockWrite lock(breakpoints_lock);
	breakpoints.clear();
}

bool ScriptDebugState::is_breakpoint(int32_t p_line, const StringName &p_source) const {
	RWLockRead lock(breakpoints_lock);
	const HashSet<StringName> *sources = breakpoints.getptr(p_line);
	// A line without breakpoints answers false before any source is compared.
	return sources != nullptr && sources->has(p_source);
}

bool ScriptDebugState::is_breakpoint_line(int32_t p_line) const {
	RWLockRead lock(breakpoints_lock);
	return breakpoints.has(p_line);
}

void ScriptDebugState::debug(ScriptLanguage *p_language, bool p_can_continue, bool p_is_error_breakpoint) {
	// A hook may break again on this thread, so the outer language is kept in this frame and put
	// back afterwards; the outermost break puts back null.
	ScriptLanguage *previous = break_language;
	break_language = p_language;
	if (engine_debugger.debug != nullptr) {
		engine_debugger.debug(p_can_continue, p_is_error_breakpoint);
	}
	break_language = previous;
}

void ScriptDebugState::forward_error(const String &p_function, const String &p_file, int32_t p_line,
		const String &p_error, const String &p_description, bool p_editor_notify, ErrorReportType p_type,
		const Vector<ScriptLanguage::StackInfo> &p_stack_info) {
	// The hook's parameters carry no stack, so the frames are stored before the call for
	// get_error_stack to find.
	error_stack_info.append_array(p_stack_info);
	if (engine_debugger.report_error != nullptr) {
		engine_debugger.report_error(p_function, p_file, p_line, p_error, p_description, p_editor_notify, p_type);
	}
	// Without this, the next report on this thread would append its frames after these.
	error_stack_info.clear();
}
