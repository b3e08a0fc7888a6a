// The native-class proxy: a name resolved through the class database on each use, so a proxy
// stays right however the database's records move.

#include "modules/vxscript/vxscript_native_class.h"

#include "core/object/class_db.h"
#include "core/object/method_bind.h"
#include "core/object/method_bind_templates.h"

VXScriptNativeClass::VXScriptNativeClass(const StringName &p_name) :
	name(p_name) {}

void VXScriptNativeClass::_bind_methods() {
	ClassDB::bind_method("new", &VXScriptNativeClass::_new);
}

// The class is looked up by name at call time; if instantiation yields null, the error is reported
// and the script receives an empty Variant.
Variant VXScriptNativeClass::_new() {
	Object *o = ClassDB::instantiate(name);
	ERR_FAIL_NULL_V_MSG(o, Variant(), "Class type: '" + String(name) + "' is not instantiable.");
	RefCounted *rc = Object::cast_to<RefCounted>(o);
	if (rc != nullptr) {
		return Variant(rc);
	}
	return o;
}

// Constants are tried before static methods, so a constant hides a method of the same name. On
// false, `r_ret` is left untouched.
bool VXScriptNativeClass::_get(const StringName &p_name, Variant &r_ret) const {
	bool found = false;
	// Any integer, 0 included, can be a constant's value, so only `found` tells a hit from a miss.
	const int64_t constant = ClassDB::get_integer_constant(name, p_name, &found);
	if (found) {
		r_ret = constant;
		return true;
	}
	MethodBind *method = ClassDB::get_method(name, p_name);
	if (method != nullptr && method->is_static()) {
		r_ret = Callable(const_cast<VXScriptNativeClass *>(this), p_name);
		return true;
	}
	return false;
}

Variant VXScriptNativeClass::call_by_name(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	static const StringName new_name("new");
	// "new" is bound on the proxy, not the named class, so the base dispatch must handle it.
	if (p_method == new_name) {
		return RefCounted::call_by_name(p_method, p_args, p_argcount, r_error);
	}
	MethodBind *method = ClassDB::get_method(name, p_method);
	// Instance methods are refused like unknown names, because the call below passes a null
	// object.
	if (method != nullptr && method->is_static()) {
		return method->call(nullptr, p_args, p_argcount, r_error);
	}
	r_error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
	return Variant();
}
