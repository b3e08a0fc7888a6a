#pragma once
// What the interpreter's line instruction needs of the debugger: the shared breakpoint and
// stepping state, the language's entry into a break, and the engine debugger's per-line poll.
// The language fills it in when an engine debugger with a script debugger starts and empties
// it when that debugger stops; while it is empty a line instruction only records the line.
//
// Threads: the hooks are written before the state is published (release) and read after it
// is seen (acquire), so any thread that finds the debugger active also finds its hooks.

#include "core/debugger/script_debugger.h"

#include <atomic>

class VXScriptDebuggerSeam {
public:
	struct Hooks {
		ScriptDebugState *state = nullptr;
		// Stops the calling thread in the debugger with p_error ("Breakpoint" for a
		// breakpoint or the end of a step).
		void (*break_into_debugger)(const String &p_error, bool p_can_continue) = nullptr;
		// Lets the engine debugger handle its messages once per line; may be null.
		void (*line_poll)() = nullptr;
	};

	// A state of null in p_hooks makes the debugger inactive.
	static void set_hooks(const Hooks &p_hooks);
	// The debugger's state when it is active, else null: one load on every line.
	static ScriptDebugState *get_active_state() { return active_state.load(std::memory_order_acquire); }
	static const Hooks &get_hooks() { return hooks; }

private:
	static Hooks hooks;
	static std::atomic<ScriptDebugState *> active_state;
};
