// OPCODE_AWAIT: awaiting a plain value goes straight on with that value; awaiting a signal (or
// a function state, which stands for its "completed" signal) suspends the run into a new
// function state and returns the state as the call's result.

#include "modules/vxscript/vxscript_vm_internal.h"

#include "modules/vxscript/vxscript_function_state.h"

#include <new>

namespace vxscript_vm_internal {

bool run_await_instruction(Run &r, bool &r_suspended) {
	const int32_t *w = r.code + r.ip;
	DEV_ASSERT(w[2] == OPCODE_AWAIT_RESUME);
	const Variant *operand = address(r, w[1]);
	if (unlikely(operand == nullptr)) {
		return false;
	}
	Variant awaited = *operand;
	if (awaited.get_type() == Variant::OBJECT) {
		bool freed = false;
		Object *object = awaited.get_live_object_checked(freed);
		if (freed) {
			r.error_text = "Trying to await on a freed object.";
			return false;
		}
		if (Object::cast_to<VXScriptFunctionState>(object) != nullptr) {
			awaited = Signal(object, StringName("completed"));
		}
	}
	if (awaited.get_type() != Variant::SIGNAL) {
		Variant *target = address(r, w[3]);
		if (unlikely(target == nullptr)) {
			return false;
		}
		*target = std::move(awaited);
		r.ip += 4;
		return true;
	}

	VXScriptFunction *function = r.function;
	Ref<VXScriptFunctionState> state;
	state.instantiate();
	state->function = function;
	VXScriptFunction::SavedFrame &frame = state->saved_frame;
	frame.stack.resize(r.alloca_size);
	Variant *saved = reinterpret_cast<Variant *>(frame.stack.ptrw());
	for (int32_t i = ADDR_FIXED_SLOTS; i < function->stack_size; i++) {
		new (&saved[i]) Variant(r.stack[i]);
	}
	frame.stack_size = function->stack_size;
	frame.alloca_size = r.alloca_size;
	frame.ip = r.ip + 2;
	frame.line = r.line;
	frame.script = function->script;
	{
		MutexLock lock(VXScriptRuntimeLanguage::get_language_mutex());
		if (function->script != nullptr) {
			function->script->pending_states.add(&state->script_link);
		}
		frame.instance = r.instance;
		if (r.instance != nullptr) {
			r.instance->pending_states.add(&state->instance_link);
		}
	}
	frame.defaulted_args = r.defaulted_args;
	r.result = Variant(state.ptr());

	Signal signal = awaited;
	const Variant *bound[1] = { &r.result };
	const Callable callback = Callable(state.ptr(), StringName("_signal_callback")).bindp(bound, 1);
	if (signal.connect(callback, Object::CONNECT_ONE_SHOT) != OK) {
		r.error_text = "Error connecting to signal: " + String(signal.get_name()) + " during await.";
		return false;
	}
	r_suspended = true;
	return true;
}

} // namespace vxscript_vm_internal
