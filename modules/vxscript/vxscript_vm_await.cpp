// OPCODE_AWAIT: awaiting a plain value goes straight on with that value; awaiting a signal (or
// a function state, which stands for its "completed" signal) suspends the run into a new
// function state and returns the state as the call's result.
//
// The frame's values move into the state bit for bit (a Variant owns nothing at its own
// address), so suspending takes no references and the run's exit leaves them alone. A run
// that was itself resumed already lives in its state's buffer, which passes to the new state
// whole: an await in a loop allocates no frame.

#include "modules/vxscript/vxscript_vm_internal.h"

#include "modules/vxscript/vxscript_function_state.h"

#include <cstring>
#include <new>

namespace {
const StringNameConstant vm_await_name_completed("completed");
const StringNameConstant vm_await_name_signal_callback("_signal_callback");
} // namespace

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
			awaited = Signal(object, vm_await_name_completed.get());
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
	const bool buffer_taken = r.resumed != nullptr && r.resumed->stack.ptr() == reinterpret_cast<const uint8_t *>(r.stack);
	if (buffer_taken) {
		// The old state's frame is done with once this run ends; its values stay where they are.
		frame.stack = std::move(r.resumed->stack);
		DEV_ASSERT(frame.stack.ptr() == reinterpret_cast<const uint8_t *>(r.stack));
	} else {
		frame.stack.resize(r.alloca_size);
		uint8_t *saved = frame.stack.ptrw();
		const size_t first = sizeof(Variant) * ADDR_FIXED_SLOTS;
		memcpy(saved + first, reinterpret_cast<const uint8_t *>(r.stack) + first, sizeof(Variant) * (function->stack_size - ADDR_FIXED_SLOTS));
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

	if (buffer_taken) {
		// Once connected, the state may resume on another thread, in this very buffer: the
		// run's exit leaves it alone, so its fixed slots are released here.
		for (int32_t i = 0; i < ADDR_FIXED_SLOTS; i++) {
			r.stack[i].~Variant();
		}
	}

	Signal signal = awaited;
	const Variant *bound[1] = { &r.result };
	const Callable callback = Callable(state.ptr(), vm_await_name_signal_callback.get()).bindp(bound, 1);
	if (signal.connect(callback, Object::CONNECT_ONE_SHOT) != OK) {
		// The run stops and its exit destroys the frame's values: the state keeps copies.
		if (buffer_taken) {
			r.resumed->stack = std::move(frame.stack);
			frame.stack.resize(r.alloca_size);
			for (int32_t i = 0; i < ADDR_FIXED_SLOTS; i++) {
				new (&r.stack[i]) Variant();
			}
		}
		Variant *saved = reinterpret_cast<Variant *>(frame.stack.ptrw());
		for (int32_t i = ADDR_FIXED_SLOTS; i < function->stack_size; i++) {
			new (&saved[i]) Variant(r.stack[i]);
		}
		r.error_text = "Error connecting to signal: " + String(signal.get_name()) + " during await.";
		return false;
	}
	r_suspended = true;
	return true;
}

} // namespace vxscript_vm_internal
