// ScriptInstance: the answers every language's instances share (see script_instance.h).

#include "core/object/script_instance.h"

// Supplies shared behaviour by routing through the virtuals each language implements: saved state
// is gathered from get_property_list and get, and both const calls and engine overrides end in
// callp. The remaining answers report that nothing was handled.
void ScriptInstance::get_property_state(List<Pair<StringName, Variant>> &r_state) {
	List<PropertyInfo> properties;
	get_property_list(&properties);
	for (const PropertyInfo &property : properties) {
		if (!(property.usage & PROPERTY_USAGE_STORAGE)) {
			continue;
		}
		Pair<StringName, Variant> entry;
		entry.first = StringName(property.name);
		// A stored property that get() refuses is left out, so r_state can gain fewer entries than
		// the list has stored properties.
		if (get(entry.first, entry.second)) {
			r_state.push_back(entry);
		}
	}
}

Variant ScriptInstance::call_const(const StringName &p_method, const Variant **p_args, int32_t p_argcount, Callable::CallError &r_error) {
	return callp(p_method, p_args, p_argcount, r_error);
}

bool ScriptInstance::try_override(ScriptInstance *p_instance, const StringName &p_method, const Variant **p_args, int32_t p_argcount, Variant *r_ret) {
	if (p_instance == nullptr) {
		return false;
	}
	Callable::CallError error;
	Variant ret = p_instance->callp(p_method, p_args, p_argcount, error);
	// On a call error the returned value is dropped and *r_ret keeps what the caller had put
	// there.
	if (error.error != Callable::CallError::CALL_OK) {
		return false;
	}
	if (r_ret != nullptr) {
		*r_ret = ret;
	}
	return true;
}

String ScriptInstance::to_string(bool *r_valid) {
	if (r_valid != nullptr) {
		*r_valid = false;
	}
	return String();
}

void ScriptInstance::property_set_fallback(const StringName &, const Variant &, bool *r_valid) {
	if (r_valid != nullptr) {
		*r_valid = false;
	}
}

Variant ScriptInstance::property_get_fallback(const StringName &, bool *r_valid) {
	if (r_valid != nullptr) {
		*r_valid = false;
	}
	return Variant();
}

ScriptInstance::~ScriptInstance() {
}
