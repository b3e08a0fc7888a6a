#pragma once
// ScriptDebugState: what script debugging shares between the script virtual machine, which
// reads it while scripts run, and the debuggers, which change it from their commands: the
// breakpoint table, the switch that makes every breakpoint inert, and per thread the
// stepping counters, the language stopped in the debugger and the call stack of the error
// being reported.
//
// The table is kept by line first, then by source, because the virtual machine asks "is
// there any breakpoint on this line?" on every line it runs and only then looks at the
// source.
//
// The engine debugger that handles a break and forwards error reports lives above this
// layer; it plugs itself in through set_engine_debugger_hooks. While no hook is set, a break
// returns at once and an error report goes nowhere.
//
// Threads: the table is shared and guarded by `breakpoints_lock`, a read-write lock, so that
// the debugger's changes never meet a script thread's lookup half-way; `skip_breakpoints` is
// atomic. The stepping state and the error stack are thread-local, so script threads step
// and report independently; they belong to the thread, not to an instance. The hooks are
// written during start-up and read without a lock.

#include "core/object/script_language.h"
#include "core/os/error_macros.h"
#include "core/os/rw_lock.h"
#include "core/string/string_name.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/vector.h"

#include <atomic>

class ScriptDebugState {
public:
	// Handles a break: returns when execution may go on.
	typedef void (*DebugHook)(bool p_can_continue, bool p_is_error_breakpoint);
	// Passes one error report on to whoever watches the game.
	typedef void (*ReportErrorHook)(const String &p_function, const String &p_file, int32_t p_line,
			const String &p_error, const String &p_description, bool p_editor_notify, ErrorReportType p_type);

	struct EngineDebuggerHooks {
		DebugHook debug = nullptr;
		ReportErrorHook report_error = nullptr;
	};

private:
	static EngineDebuggerHooks engine_debugger;

	std::atomic<bool> skip_breakpoints{ false };
	mutable RWLock breakpoints_lock;
	HashMap<int32_t, HashSet<StringName>> breakpoints;

	static thread_local ScriptLanguage *break_language;
	static thread_local int32_t depth;
	static thread_local int32_t lines_left;
	static thread_local Vector<ScriptLanguage::StackInfo> error_stack_info;

public:
	// Filled by the engine debugger when it starts; null entries mean "no debugger".
	static void set_engine_debugger_hooks(const EngineDebuggerHooks &p_hooks) { engine_debugger = p_hooks; }

	void set_skip_breakpoints(bool p_skip) { skip_breakpoints.store(p_skip); }
	bool is_skipping_breakpoints() const { return skip_breakpoints.load(); }

	void insert_breakpoint(int32_t p_line, const StringName &p_source);
	void remove_breakpoint(int32_t p_line, const StringName &p_source);
	void clear_breakpoints();
	// The virtual machine's two lookups.
	bool is_breakpoint(int32_t p_line, const StringName &p_source) const;
	bool is_breakpoint_line(int32_t p_line) const;
	// The name under which a script's breakpoints are looked up.
	String breakpoint_source_for(const String &p_source) const { return p_source; }

	// The calling thread's stepping state: while depth is above 0 the virtual machine does not
	// count lines; it counts lines_left down while it is above 0 and stops at 0.
	void set_depth(int32_t p_depth) { depth = p_depth; }
	int32_t get_depth() const { return depth; }
	void set_lines_left(int32_t p_left) { lines_left = p_left; }
	int32_t get_lines_left() const { return lines_left; }
	// The language stopped in the debugger on the calling thread; null when none is.
	ScriptLanguage *get_break_language() const { return break_language; }

	// Stops the calling thread in the debugger for p_language; nested breaks restore the
	// outer language on return.
	void debug(ScriptLanguage *p_language, bool p_can_continue = true, bool p_is_error_breakpoint = false);
	// Reports a script error with its call stack, which the debugger reads back through
	// get_error_stack while the report is sent.
	void forward_error(const String &p_function, const String &p_file, int32_t p_line, const String &p_error,
			const String &p_description, bool p_editor_notify, ErrorReportType p_type,
			const Vector<ScriptLanguage::StackInfo> &p_stack_info);
	Vector<ScriptLanguage::StackInfo> get_error_stack() const { return error_stack_info; }
};
