#pragma once
// A script function call suspended by `await`. The interpreter copies the live part of the
// frame into the state, links the state into the pending lists of its script and instance,
// and connects the awaited signal one-shot to "_signal_callback" with the state bound as the
// last argument. The signal (or a direct "resume") feeds a value back and the interpreter
// continues the call; when the call finally returns, "completed" is emitted once, on the
// state the first caller received, however many awaits the call went through.
//
// The lists hold no references: a state lives as long as its caller's reference or the
// signal connection. When a script or instance dies, its teardown unlinks its states and
// clears their connections (clear_pending_states); a state that is then never resumed
// destroys the values it saved when it is destroyed itself, so objects held in suspended
// locals are released.
//
// Threads: links and pending lists are guarded by the language mutex; the resumed run itself
// runs outside it, on the thread that emitted the signal or called "resume".

#include "modules/vxscript/vxscript_function.h"

#include "core/object/ref_counted.h"

class VXScriptFunctionState : public RefCounted {
	VXCLASS(VXScriptFunctionState, RefCounted);

	friend class VXScriptFunction;

public:
	// The suspended function; null when fresh and once a resumed run has returned. Not owned.
	VXScriptFunction *function = nullptr;
	VXScriptFunction::SavedFrame saved_frame;
	// The first state of a chain of awaits within one call; null for that first state.
	Ref<VXScriptFunctionState> origin_state;
	SelfList<VXScriptFunctionState> script_link;
	SelfList<VXScriptFunctionState> instance_link;

	// Continues the call with p_arg as the await's value; the call's return value, or the
	// next state when it awaited again.
	Variant resume(const Variant &p_arg = Variant());
	// Without the extended check: whether the state can still run; with it, also whether its
	// script and instance are still alive.
	bool is_valid(bool p_extended_check = false) const;
	// The awaited signal's target: the signal's arguments, then the bound state.
	Variant _signal_callback(const Variant **p_args, int32_t p_argcount, Callable::CallError &r_error);

	// Destroys the saved values (slots 3 and up of the saved frame); the buffer stays.
	void _clear_stack();
	// Disconnects every signal connected to this state.
	void _clear_connections();

	// The teardown of a dying script or instance: unlinks each of its pending states, clears
	// its connections and, when that did not free it, its saved values. Takes the language mutex.
	static void clear_pending_states(SelfList<VXScriptFunctionState>::List &p_pending);

	VXScriptFunctionState();
	~VXScriptFunctionState() override;

protected:
	static void _bind_methods();
};
