#pragma once
// Shared by the interpreter's files: the state of one run and the operand helpers. The loop
// itself (vxscript_vm.cpp) runs the hot instructions inline; each family with heavier work
// (type checks, member access, calls, iteration, await) has a handler in a file of its own
// that executes one instruction, moves ip past it and returns false when the run must stop.

#include "modules/vxscript/vxscript_function.h"
#include "modules/vxscript/vxscript_opcodes.h"

#include "core/os/error_macros.h"

class ScriptDebugState;

namespace vxscript_vm_internal {

struct Run {
	VXScriptFunction *function = nullptr;
	const int32_t *code = nullptr;
	Variant *stack = nullptr;
	const Variant **instruction_args = nullptr;
	Variant *bases[ADDR_TYPE_MAX] = {};
	int32_t ip = 0;
	int32_t line = 0;
	int32_t defaulted_args = 0;
	uint32_t alloca_size = 0;
	VXScriptRuntimeInstance *instance = nullptr;
	VXScriptRuntimeClass *script = nullptr;
	VXScriptFunction::SavedFrame *resumed = nullptr; // The frame a resumed run continues.
	Variant result;
	String error_text;
};

// The storage an address word names; null when it names none (a member address in a run
// without instance, or a word whose type selects no base), which stops the run.
inline Variant *address(Run &r, int32_t p_word) {
	const int32_t type = vxscript_address_type(p_word);
	if (unlikely(type < 0 || type >= ADDR_TYPE_MAX)) {
		return nullptr;
	}
	Variant *base = r.bases[type];
	if (unlikely(base == nullptr)) {
		return nullptr;
	}
#ifdef DEV_ENABLED
	const int32_t index = vxscript_address_index(p_word);
	DEV_ASSERT(type != ADDR_TYPE_STACK || index < r.function->stack_size);
	DEV_ASSERT(type != ADDR_TYPE_CONSTANT || index < r.function->_constant_count);
	DEV_ASSERT(type != ADDR_TYPE_MEMBER || index < r.instance->members.size());
#endif
	return base + vxscript_address_index(p_word);
}

// Resolves the n address words that follow the count at r.ip + 1 into the run's
// instruction-argument array; false when one names no storage.
inline bool load_argument_list(Run &r, int32_t p_count) {
	DEV_ASSERT(p_count <= r.function->instruction_args_size);
	for (int32_t i = 0; i < p_count; i++) {
		const Variant *v = address(r, r.code[r.ip + 2 + i]);
		if (unlikely(v == nullptr)) {
			return false;
		}
		r.instruction_args[i] = v;
	}
	return true;
}

inline const StringName &global_name(const Run &r, int32_t p_index) {
	DEV_ASSERT(p_index >= 0 && p_index < r.function->_global_names_count);
	return r.function->_global_names_ptr[p_index];
}

// The Object held by a value; null for anything else, a null reference or a freed object.
inline Object *held_object(const Variant &p_value) {
	return p_value.get_type() == Variant::OBJECT ? p_value.get_live_object() : nullptr;
}

// The class name a native-class operand stands for: a name constant, or the class proxy
// object that the language registers for each native class.
StringName native_class_name(const Variant &p_class);
// Whether the object's script, or one of its bases, is p_script.
bool object_has_script(Object *p_object, const Object *p_script);
// Whether the container's element type is exactly (builtin, class name, script).
bool array_element_is(const Array &p_array, int32_t p_builtin, const StringName &p_class_name, const Variant &p_script);
bool dictionary_types_are(const Dictionary &p_dictionary, int32_t p_key_builtin, const StringName &p_key_class, const Variant &p_key_script,
		int32_t p_value_builtin, const StringName &p_value_class, const Variant &p_value_script);

// Family handlers: execute the instruction at r.ip and move r.ip past it; false stops the run.
bool run_type_instruction(Run &r, int32_t p_opcode);   // Type tests, typed assigns, casts, typed returns.
bool run_access_instruction(Run &r, int32_t p_opcode); // Keyed, indexed, named, member and static access.
bool run_construct_instruction(Run &r, int32_t p_opcode);
bool run_call_instruction(Run &r, int32_t p_opcode);
bool run_iterate_instruction(Run &r, int32_t p_opcode);
bool run_type_adjust_instruction(Run &r, int32_t p_opcode);
// OPCODE_AWAIT; sets r_suspended when the run suspends (the result then holds the state, and
// the frame's values, slots 3 and up, belong to it: the exit must not destroy them).
bool run_await_instruction(Run &r, bool &r_suspended);

// OPCODE_CALL, OPCODE_CALL_RETURN and OPCODE_CALL_ASYNC on a script instance whose class
// defines the name: the function runs straight from the instruction, its name resolved once
// per call site, with the same result as the call by name. GENERAL: the instruction is left
// to run_call_instruction.
enum class DirectCall {
	DONE,
	GENERAL,
	STOPPED,
};
DirectCall run_direct_call_instruction(Run &r);

// The debugger's checks of OPCODE_LINE, once r.line holds the new line.
void run_debugger_line(Run &r, ScriptDebugState *p_debugger);

// Typed returns set the result themselves; r_returned tells the loop to end the run.
bool run_typed_return_instruction(Run &r, int32_t p_opcode);

} // namespace vxscript_vm_internal
