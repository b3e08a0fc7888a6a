#pragma once
// What the interpreter needs of the debugger: the shared breakpoint and stepping state, the
// language's entry into a break, the engine debugger's per-line poll, and the language's
// record of the calls in progress that a break shows. The language fills it in when an
// engine debugger with a script debugger starts and empties it when that debugger stops;
// while it is empty a line instruction only records the line and a call records nothing.
//
// Threads: the hooks are written before the state is published (release) and read after it
// is seen (acquire), so any thread that finds the debugger active also finds its hooks.

#include "core/debugger/script_debugger.h"

#include <atomic>

class VXScriptFunction;
class VXScriptRuntimeInstance;

class VXScriptDebuggerSeam {
public:
	// One call in progress: pointers into the running call's own storage, valid until the
	// call records its exit.
	struct StackLevel {
		Variant *stack = nullptr; // The frame's slots.
		VXScriptFunction *function = nullptr;
		VXScriptRuntimeInstance *instance = nullptr; // Null for a call without instance.
		int32_t *ip = nullptr;
		int32_t *line = nullptr;
	};
	typedef void (*PopStackLevel)();

	struct Hooks {
		ScriptDebugState *state = nullptr;
		// Stops the calling thread in the debugger with p_error ("Breakpoint" for a
		// breakpoint or the end of a step).
		void (*break_into_debugger)(const String &p_error, bool p_can_continue) = nullptr;
		// Lets the engine debugger handle its messages once per line; may be null.
		void (*line_poll)() = nullptr;
		// Records a call's entry on the calling thread; false when it was not recorded. May
		// be null, and then so is pop_stack_level.
		bool (*push_stack_level)(const StackLevel &p_level) = nullptr;
		// Drops the calling thread's innermost recorded call.
		PopStackLevel pop_stack_level = nullptr;
	};

	// A state of null in p_hooks makes the debugger inactive.
	static void set_hooks(const Hooks &p_hooks);
	// The debugger's state when it is active, else null: one load on every line.
	static ScriptDebugState *get_active_state() { return active_state.load(std::memory_order_acquire); }
	static const Hooks &get_hooks() { return hooks; }
	// Records a call's entry for an active debugger. Answers what must be called when the
	// call ends, null when nothing was recorded: the hooks may change while a call runs, and
	// the exit must reach the record its entry made.
	static PopStackLevel push_stack_level(const StackLevel &p_level);

private:
	static Hooks hooks;
	static std::atomic<ScriptDebugState *> active_state;
};
