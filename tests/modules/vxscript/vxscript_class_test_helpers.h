#pragma once
// Builds script classes the way the compiler will fill them: members with their slots,
// static variables, signals, and functions assembled by hand, owned by the class. Plus a
// call log that script functions append to, so a test sees the order code ran in.

#include "modules/vxscript/vxscript.h"
#include "modules/vxscript/vxscript_instance.h"
#include "tests/modules/vxscript/vxscript_vm_assembler.h"

namespace vxscript_test {

// A valid class extending p_native (when p_base is null) or p_base.
inline Ref<VXScript> make_class(const Ref<VXScript> &p_base = Ref<VXScript>(), const StringName &p_native = "Object") {
	Ref<VXScript> script;
	script.instantiate();
	if (p_base.is_valid()) {
		script->base = p_base;
		script->base_ptr = p_base.ptr();
		script->member_indices = p_base->member_indices;
	} else {
		script->native = Ref<VXScriptNativeClass>(memnew(VXScriptNativeClass(p_native)));
	}
	script->valid = true;
	return script;
}

inline int32_t add_member(VXScript &r_script, const StringName &p_name, const VXScriptDataType &p_type = VXScriptDataType(), const StringName &p_setter = StringName(), const StringName &p_getter = StringName()) {
	VXScript::MemberInfo info;
	info.index = r_script.member_indices.size();
	info.setter = p_setter;
	info.getter = p_getter;
	info.data_type = p_type;
	info.property_info = PropertyInfo(p_type.has_type ? p_type.builtin_type : Variant::NIL, p_name, PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_SCRIPT_VARIABLE);
	r_script.member_indices.insert(p_name, info);
	r_script.own_members.insert(p_name);
	return info.index;
}

inline int32_t add_static(VXScript &r_script, const StringName &p_name, const VXScriptDataType &p_type = VXScriptDataType()) {
	VXScript::MemberInfo info;
	info.index = r_script.static_variable_indices.size();
	info.data_type = p_type;
	info.property_info = PropertyInfo(p_type.has_type ? p_type.builtin_type : Variant::NIL, p_name);
	r_script.static_variable_indices.insert(p_name, info);
	r_script.static_variables.resize(info.index + 1);
	return info.index;
}

// Gives the assembled function to the class under p_name; returns it.
inline VXScriptFunction *add_function(VXScript &r_script, Assembler &r_assembler, const StringName &p_name, bool p_static = false) {
	r_assembler.finish();
	VXScriptFunction *f = r_assembler.release();
	f->name = p_name;
	f->method_info = MethodInfo(p_name);
	f->is_static = p_static;
	f->script = &r_script;
	if (p_name == StringName("@implicit_new")) {
		r_script.implicit_initializer = f;
	} else if (p_name == StringName("@implicit_ready")) {
		r_script.implicit_ready = f;
	} else {
		r_script.member_functions.insert(p_name, f);
		if (p_name == StringName("_init")) {
			r_script.initializer = f;
		}
	}
	return f;
}

// "log.push_back(p_tag)", with the log a constant shared with the test.
inline void log_step(Assembler &r_assembler, const Array &p_log, const Variant &p_tag) {
	r_assembler.op_list(OPCODE_CALL, { r_assembler.constant(p_tag), r_assembler.constant(p_log), NIL }, { 1, r_assembler.name(StringName("push_back")) });
}

// A function that only logs p_tag and returns nil.
inline VXScriptFunction *add_logging_function(VXScript &r_script, const StringName &p_name, const Array &p_log, const Variant &p_tag) {
	Assembler a;
	log_step(a, p_log, p_tag);
	return add_function(r_script, a, p_name);
}

// An empty "@implicit_new", which every class the compiler makes has.
inline void add_empty_initializer(VXScript &r_script) {
	Assembler a;
	add_function(r_script, a, "@implicit_new");
}

} // namespace vxscript_test
