// Script: the few answers the base gives, the hooks through which Object reaches scripts,
// the script instance base's answers that ask the script, and the script face of "Script".

#include "core/object/script.h"

#include "core/object/class_db.h"
#include "core/object/method_bind_templates.h"
#include "core/object/script_instance.h"

namespace {

const Script *as_script(const Object *p_script) {
	// Object hands the hooks only what set_script admitted: Scripts.
	DEV_ASSERT(Object::cast_to<Script>(p_script) != nullptr);
	return static_cast<const Script *>(p_script);
}

// This hook and the ones below let Object, which passes scripts as plain Object pointers, reach
// the virtual methods of Script.
bool script_hook_is_abstract(const Object *p_script) {
	return as_script(p_script)->is_abstract();
}

bool script_hook_can_instantiate(const Object *p_script) {
	return as_script(p_script)->can_instantiate();
}

ScriptInstance *script_hook_instance_create(Object *p_script, Object *p_owner) {
	// as_script returns a const pointer, but p_script arrived non-const, so the cast only restores
	// the access the caller already gave.
	return const_cast<Script *>(as_script(p_script))->instance_create(p_owner);
}

String script_hook_get_path(const Object *p_script) {
	return as_script(p_script)->get_path();
}

bool script_hook_has_script_signal(const Object *p_script, const StringName &p_signal) {
	return as_script(p_script)->has_script_signal(p_signal);
}

void script_hook_get_script_signal_list(const Object *p_script, List<MethodInfo> *r_signals) {
	as_script(p_script)->get_script_signal_list(r_signals);
}

bool script_hook_has_static_method(const Object *p_script, const StringName &p_method) {
	return as_script(p_script)->has_static_method(p_method);
}

// Asks the script, then its base scripts one by one, and stops at the first that knows the method.
// The nearest declaration wins: an override with 2 arguments hides a base version with 3.
int32_t script_hook_get_method_argument_count(const Object *p_script, const StringName &p_method, bool *r_is_valid) {
	// The handle keeps each script alive while it is asked. The script must already be held by
	// someone: for one nobody has taken yet, this handle would be the first holder and would
	// delete it on release.
	Ref<Script> current(const_cast<Script *>(as_script(p_script)));
	while (current.is_valid()) {
		// A local flag is needed because r_is_valid may be null and a count of 0 alone cannot tell
		// a method without arguments from an unknown one.
		bool valid = false;
		const int32_t count = current->get_script_method_argument_count(p_method, &valid);
		if (valid) {
			if (r_is_valid != nullptr) {
				*r_is_valid = true;
			}
			return count;
		}
		// The assignment takes its reference to the base before it drops the current script, and
		// an empty handle ends the walk.
		current = current->get_base_script();
	}
	if (r_is_valid != nullptr) {
		*r_is_valid = false;
	}
	return 0;
}

Variant script_hook_get_instance_script(const ScriptInstance *p_instance) {
	// The handle keeps the script alive until the Variant holds its own reference. Without a
	// script the answer is an OBJECT holding nothing, not NIL.
	const Ref<Script> script = p_instance->get_script();
	return Variant(static_cast<const Object *>(script.ptr()));
}

String script_hook_get_text_name(const Object *p_script, bool p_global_name) {
	const Script *script = as_script(p_script);
	if (p_global_name) {
		const String global_name = script->get_global_name();
		if (!global_name.is_empty()) {
			return global_name;
		}
	}
	const String path = script->get_path();
	return path.is_resource_file() ? path.get_file() : String();
}

bool script_hook_inherits_script(const Object *p_script, const Object *p_base) {
	return as_script(p_script)->inherits_script(Ref<Script>(const_cast<Script *>(as_script(p_base))));
}

StringName script_hook_get_instance_base_type(const Object *p_script) {
	return as_script(p_script)->get_instance_base_type();
}

bool script_hook_is_valid(const Object *p_script) {
	return as_script(p_script)->is_valid();
}

// The entries are matched to the members of ScriptHooks by position. Several share a signature,
// such as script_hook_is_abstract, script_hook_can_instantiate and script_hook_is_valid, so
// swapping two of those would still compile and answer the wrong question.
const Object::ScriptHooks script_hooks_table = {
	script_hook_is_abstract,
	script_hook_can_instantiate,
	script_hook_instance_create,
	script_hook_get_path,
	script_hook_has_script_signal,
	script_hook_get_script_signal_list,
	script_hook_has_static_method,
	script_hook_get_method_argument_count,
	script_hook_get_instance_script,
	script_hook_get_text_name,
	script_hook_inherits_script,
	script_hook_get_instance_base_type,
	script_hook_is_valid,
};

} // namespace

// Runs for each script constructed and passes the same table every time; the table has static
// storage, so the pointer stays good after this script is gone.
Script::Script() {
	// Before this, no object can hold a Script, so Object needs no hooks.
	Object::set_script_hooks(&script_hooks_table);
}

// Looks at what get_method_info reports for this script and does not walk the base scripts itself;
// script_hook_get_method_argument_count does that.
int32_t Script::get_script_method_argument_count(const StringName &p_method, bool *r_is_valid) const {
	const MethodInfo info = get_method_info(p_method);
	// MethodInfo equality compares only id and name, so a result counts as "not found" when its
	// name is empty and its id is 0. A named method without arguments is therefore valid with
	// count 0.
	const bool valid = !(info == MethodInfo());
	if (r_is_valid != nullptr) {
		*r_is_valid = valid;
	}
	// Arguments with defaults are counted too: 3 arguments of which 1 has a default give 3.
	return valid ? int32_t(info.arguments.size()) : 0;
}

// --- The script instance base's answers that need the script ----------------------------

int32_t ScriptInstance::get_method_argument_count(const StringName &p_method, bool *r_is_valid) const {
	// Held for the whole call, since the walk below works on the plain pointer.
	const Ref<Script> script = get_script();
	if (script.is_null()) {
		if (r_is_valid != nullptr) {
			*r_is_valid = false;
		}
		return 0;
	}
	// Sharing the hook's walk means that methods declared only in a base script are found here
	// too.
	return script_hook_get_method_argument_count(script.ptr(), p_method, r_is_valid);
}

Variant ScriptInstance::get_rpc_config() const {
	const Ref<Script> script = get_script();
	return script.is_valid() ? script->get_rpc_config() : Variant();
}

// --- Script face --------------------------------------------------------------------------

TypedArray<Dictionary> Script::_get_script_property_list() {
	// Scripts cannot receive a List, so this and the next two methods let the virtual getter fill
	// one and convert it entry by entry, keeping its order.
	List<PropertyInfo> list;
	get_script_property_list(&list);
	TypedArray<Dictionary> result;
	for (const PropertyInfo &info : list) {
		result.push_back(Dictionary(info));
	}
	return result;
}

TypedArray<Dictionary> Script::_get_script_method_list() {
	List<MethodInfo> list;
	get_script_method_list(&list);
	TypedArray<Dictionary> result;
	for (const MethodInfo &info : list) {
		// Each Dictionary nests further ones: "args" holds one per argument and "return" one for
		// the result.
		result.push_back(Dictionary(info));
	}
	return result;
}

TypedArray<Dictionary> Script::_get_script_signal_list() {
	List<MethodInfo> list;
	get_script_signal_list(&list);
	TypedArray<Dictionary> result;
	for (const MethodInfo &info : list) {
		result.push_back(Dictionary(info));
	}
	return result;
}

Dictionary Script::_get_script_constant_map() {
	HashMap<StringName, Variant> constants;
	get_constants(&constants);
	Dictionary result;
	for (const auto &E : constants) {
		// Keys are unique in the source map, so no assignment replaces an earlier one; the key
		// reaches scripts as a StringName.
		result[Variant(E.key)] = E.value;
	}
	return result;
}

Variant Script::_get_property_default_value(const StringName &p_property) {
	// Nil when there is no default: the script may leave the value untouched.
	Variant value;
	// The bool result is dropped, so the caller cannot tell a default that is nil from a missing
	// one.
	has_property_default_value(p_property, value);
	return value;
}

void Script::_bind_methods() {
	ClassDB::bind_method("can_instantiate", &Script::can_instantiate);
	ClassDB::bind_method("instance_has", &Script::instance_has);
	ClassDB::bind_method("has_source_code", &Script::has_source_code);
	ClassDB::bind_method("get_source_code", &Script::get_source_code);
	ClassDB::bind_method("set_source_code", &Script::set_source_code);
	// The trailing false is the default of the last argument, so scripts may call reload() without
	// one.
	ClassDB::bind_method("reload", &Script::reload, false);
	ClassDB::bind_method("get_base_script", &Script::get_base_script);
	ClassDB::bind_method("get_instance_base_type", &Script::get_instance_base_type);
	ClassDB::bind_method("get_global_name", &Script::get_global_name);
	ClassDB::bind_method("has_script_signal", &Script::has_script_signal);
	// The names with an underscore are bound under the public names because the public C++ getters
	// fill a container through a pointer, which a script cannot pass.
	ClassDB::bind_method("get_script_property_list", &Script::_get_script_property_list);
	ClassDB::bind_method("get_script_method_list", &Script::_get_script_method_list);
	ClassDB::bind_method("get_script_signal_list", &Script::_get_script_signal_list);
	ClassDB::bind_method("get_script_constant_map", &Script::_get_script_constant_map);
	ClassDB::bind_method("get_property_default_value", &Script::_get_property_default_value);
	ClassDB::bind_method("is_tool", &Script::is_tool);
	ClassDB::bind_method("is_abstract", &Script::is_abstract);
	ClassDB::bind_method("get_rpc_config", &Script::get_rpc_config);

	// Usage 0: the source is neither stored with the resource nor shown.
	ClassDB::add_property("Script", PropertyInfo(Variant::STRING, "source_code", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NONE), "set_source_code", "get_source_code");
}
