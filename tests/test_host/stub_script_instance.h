#pragma once
// A script instance with nothing of its own: no properties, no methods, no notifications.
// Tests derive from it and override only the calls they answer (`has_method`, `callp`).

#include "core/object/script.h"
#include "core/object/script_instance.h"

class StubScriptInstance : public ScriptInstance {
public:
	Ref<Script> script;

	bool set(const StringName &, const Variant &) override { return false; }
	bool get(const StringName &, Variant &) const override { return false; }
	void get_property_list(List<PropertyInfo> *) const override {}
	Variant::Type get_property_type(const StringName &, bool *r_is_valid) const override {
		if (r_is_valid != nullptr) {
			*r_is_valid = false;
		}
		return Variant::NIL;
	}
	void validate_property(PropertyInfo &) const override {}
	bool property_can_revert(const StringName &) const override { return false; }
	bool property_get_revert(const StringName &, Variant &) const override { return false; }
	void get_method_list(List<MethodInfo> *) const override {}
	bool has_method(const StringName &) const override { return false; }
	Variant callp(const StringName &, const Variant **, int32_t, Callable::CallError &r_error) override {
		r_error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
		return Variant();
	}
	void notification(int32_t, bool) override {}
	Ref<Script> get_script() const override { return script; }
	ScriptLanguage *get_language() override { return nullptr; }
};
