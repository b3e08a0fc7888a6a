// The script interface of function states: "resume", "is_valid", the signal callback and
// the "completed" signal.

#include "modules/vxscript/vxscript_function_state.h"

#include "core/object/class_db.h"
#include "core/object/method_bind_templates.h"

void VXScriptFunctionState::_bind_methods() {
	ClassDB::bind_method("resume", &VXScriptFunctionState::resume, Variant());
	ClassDB::bind_method("is_valid", &VXScriptFunctionState::is_valid, false);
	ClassDB::bind_vararg_method(METHOD_FLAGS_DEFAULT, "_signal_callback", &VXScriptFunctionState::_signal_callback, MethodInfo("_signal_callback"));
	ClassDB::add_signal("VXScriptFunctionState", MethodInfo("completed", PropertyInfo(Variant::NIL, "result", PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_NIL_IS_VARIANT)));
}
