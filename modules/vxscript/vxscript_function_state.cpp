// The state's side of await: resuming, the signal callback, validity, and the teardown that
// owners run. The interpreter's side (suspending and continuing a frame) is vxscript_vm_await.cpp.

#include "modules/vxscript/vxscript_function_state.h"

#include "modules/vxscript/vxscript_opcodes.h"

#include "core/object/class_db.h"
#include "core/object/object_db.h"
#include "core/os/error_macros.h"
#include "core/variant/array.h"

namespace {
// Runs a suspended call again at most once per state, or makes sure it can no longer run. The
// awaited signal enters through _signal_callback, which packs its arguments into one value for
// resume. List membership is the shared gate: teardown takes a link out, and resume refuses a
// state whose link is gone. The language mutex guards the links and has to be re-entrant, because
// teardown can destroy a state while holding it and the destructor locks again.
const StringNameConstant function_state_name_completed("completed");
} // namespace

VXScriptFunctionState::VXScriptFunctionState() :
	script_link(this),
	instance_link(this) {
}

VXScriptFunctionState::~VXScriptFunctionState() {
	{
		MutexLock lock(VXScriptRuntimeLanguage::get_language_mutex());
		script_link.remove_from_list();
		instance_link.remove_from_list();
	}
	// Never resumed: nothing else will destroy what the suspended call held.
	_clear_stack();
}

void VXScriptFunctionState::_clear_stack() {
	if (saved_frame.stack_size == 0) {
		return;
	}
	Variant *slots = reinterpret_cast<Variant *>(saved_frame.stack.ptrw());
	// Slots below ADDR_FIXED_SLOTS are left alone. Zeroing stack_size afterwards turns a second
	// call, such as the destructor's after a teardown, into a no-op.
	for (int32_t i = ADDR_FIXED_SLOTS; i < saved_frame.stack_size; i++) {
		slots[i].~Variant();
	}
	saved_frame.stack_size = 0;
}

void VXScriptFunctionState::_clear_connections() {
	List<Object::Connection> connections;
	get_incoming_connections(&connections);
	for (Object::Connection &connection : connections) {
		connection.signal.disconnect(connection.callable);
	}
}

void VXScriptFunctionState::clear_pending_states(SelfList<VXScriptFunctionState>::List &p_pending) {
	MutexLock lock(VXScriptRuntimeLanguage::get_language_mutex());
	while (p_pending.first() != nullptr) {
		VXScriptFunctionState *state = p_pending.first()->self();
		p_pending.remove(p_pending.first());
		// The id is taken while the state surely exists; after the disconnects only a lookup by id
		// can tell whether the pointer may still be used.
		const ObjectID id = state->get_instance_id();
		// May release the last reference and destroy the state.
		state->_clear_connections();
		if (ObjectDB::get_instance(id) != nullptr) {
			state->_clear_stack();
		}
	}
}

Variant VXScriptFunctionState::resume(const Variant &p_arg) {
	ERR_FAIL_NULL_V(function, Variant());
	{
		MutexLock lock(VXScriptRuntimeLanguage::get_language_mutex());
		// A call without an instance needs only the script link. Checking and unlinking under one
		// lock lets a single caller win when two resume at the same time.
		if (!script_link.in_list() || (saved_frame.instance != nullptr && !instance_link.in_list())) {
			return Variant();
		}
		script_link.remove_from_list();
		instance_link.remove_from_list();
	}
	// Keeps this state alive while the call runs, whoever else drops it.
	Ref<VXScriptFunctionState> keep(this);
	saved_frame.result = p_arg;
	Callable::CallError err;
	Variant ret = function->call(nullptr, nullptr, 0, err, &saved_frame);

	bool completed = true;
	VXScriptFunctionState *next = ret.get_type() == Variant::OBJECT ? Object::cast_to<VXScriptFunctionState>(ret.get_live_object()) : nullptr;
	// A returned state of the same function means the call awaited again; a state of another
	// function is an ordinary return value.
	if (next != nullptr && next->function == function) {
		// If A suspends again as B and B as C, both B and C point to A, so "completed" comes from
		// A.
		next->origin_state = origin_state.is_valid() ? origin_state : keep;
		completed = false;
	}
	// Cleared before the signal goes out, so a listener that asks is_valid gets false.
	function = nullptr;
	saved_frame.result = Variant();
	if (completed) {
		VXScriptFunctionState *emitter = origin_state.is_valid() ? origin_state.ptr() : this;
		emitter->emit_signal(function_state_name_completed.get(), ret);
	}
	return ret;
}

bool VXScriptFunctionState::is_valid(bool p_extended_check) const {
	if (function == nullptr) {
		return false;
	}
	if (p_extended_check) {
		MutexLock lock(VXScriptRuntimeLanguage::get_language_mutex());
		if (!script_link.in_list() || (saved_frame.instance != nullptr && !instance_link.in_list())) {
			return false;
		}
	}
	return true;
}

Variant VXScriptFunctionState::_signal_callback(const Variant **p_args, int32_t p_argcount, Callable::CallError &r_error) {
	if (p_argcount == 0) {
		r_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
		r_error.expected = 1;
		return Variant();
	}
	Variant arg;
	// The bound state is counted too: one argument in total leaves arg null, two pass the signal's
	// single value, and three pass an Array of two.
	if (p_argcount == 2) {
		arg = *p_args[0];
	} else if (p_argcount > 2) {
		Array values;
		for (int32_t i = 0; i < p_argcount - 1; i++) {
			values.push_back(*p_args[i]);
		}
		arg = values;
	}
	const Variant &bound = *p_args[p_argcount - 1];
	Ref<VXScriptFunctionState> self;
	if (bound.get_type() == Variant::OBJECT) {
		self = Ref<VXScriptFunctionState>(Object::cast_to<VXScriptFunctionState>(bound.get_live_object()));
	}
	if (self.is_null()) {
		r_error.error = Callable::CallError::CALL_ERROR_INVALID_ARGUMENT;
		r_error.argument = p_argcount - 1;
		r_error.expected = Variant::OBJECT;
		return Variant();
	}
	r_error.error = Callable::CallError::CALL_OK;
	return self->resume(arg);
}
