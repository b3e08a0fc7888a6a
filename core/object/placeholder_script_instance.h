#pragma once
// PlaceHolderScriptInstance: the instance the engine gives objects whose script cannot run
// (a script that failed to compile, a tool-less script in the editor). It keeps the values
// of the script's exported properties so that loading, inspecting and saving the object
// lose nothing, answers every call with "no such method", and runs nothing.
//
// A value equal to the script's default is not stored: reading the property then yields
// the default through the script, so a changed default reaches every placeholder. When the
// script turns its placeholder fallback on, the placeholder stops consulting the script's
// declarations and keeps whatever is set through property_set_fallback instead.
//
// Threads: used on the threads that use its owner; no lock of its own.

#include "core/object/ref_counted.h"
#include "core/object/script_instance.h"
#include "core/templates/hash_map.h"

class PlaceHolderScriptInstance : public ScriptInstance {
	Object *owner = nullptr; // Not owned.
	// The script's exported properties as last given to update(), in order.
	List<PropertyInfo> properties;
	// Stored property values, in insertion order.
	HashMap<StringName, Variant> values;
	// The script's constants as last fetched by update().
	HashMap<StringName, Variant> constants;
	ScriptLanguage *language = nullptr; // Not owned.
	Ref<Script> script;					// Null only when a caller made it without one: then it declares nothing.

	bool _fallback_enabled() const;
	// The script's default for p_name; false without one.
	bool _script_default(const StringName &p_name, Variant &r_value) const;

public:
	bool set(const StringName &p_name, const Variant &p_value) override;
	bool get(const StringName &p_name, Variant &r_ret) const override;
	void get_property_list(List<PropertyInfo> *p_properties) const override;
	Variant::Type get_property_type(const StringName &p_name, bool *r_is_valid = nullptr) const override;
	void validate_property(PropertyInfo &) const override {}
	bool property_can_revert(const StringName &) const override { return false; }
	bool property_get_revert(const StringName &, Variant &) const override { return false; }
	Object *get_owner() override { return owner; }

	void get_method_list(List<MethodInfo> *p_list) const override;
	bool has_method(const StringName &p_method) const override;
	// A placeholder runs nothing: 0 with *r_is_valid false, whatever the script declares.
	int32_t get_method_argument_count(const StringName &p_method, bool *r_is_valid = nullptr) const override;
	// Always CALL_ERROR_INVALID_METHOD and nil.
	Variant callp(const StringName &p_method, const Variant **p_args, int32_t p_argcount, Callable::CallError &r_error) override;
	void notification(int32_t, bool) override {}

	Ref<Script> get_script() const override;
	bool is_placeholder() const override { return true; }

	void property_set_fallback(const StringName &p_name, const Variant &p_value, bool *r_valid = nullptr) override;
	Variant property_get_fallback(const StringName &p_name, bool *r_valid = nullptr) override;

	Variant get_rpc_config() const override { return Variant(); }
	ScriptLanguage *get_language() override { return language; }

	// Refreshes the stored values from the script's exported properties and their defaults:
	// keeps values whose type still matches, takes defaults for the others, drops names no
	// longer exported and values equal to the default, then refetches the constants.
	void update(const List<PropertyInfo> &p_properties, const HashMap<StringName, Variant> &p_defaults);

	PlaceHolderScriptInstance(ScriptLanguage *p_language, const Ref<Script> &p_script, Object *p_owner);
	~PlaceHolderScriptInstance() override;
};
