/*
 * Each query returns a fixed answer that touches no state, apart from the base type, which comes
 * from a public field, and the inheritance check, which compares addresses. Both instance
 * factories return null, so a test makes the instance itself and this object serves only as the
 * script behind it.
 */
#pragma once
// A script with no declarations of its own, for tests and benchmarks where only its instances
// matter: every query answers "nothing here". `instance_base_type` is the class its
// instances extend.

#include "core/object/placeholder_script_instance.h"
#include "core/object/script.h"

class StubScript : public Script {
	VXCLASS(StubScript, Script);

public:
	// Read afresh by get_instance_base_type on each call, so a test may change it at any point,
	// before or after instances exist.
	StringName instance_base_type = "Object";

	bool can_instantiate() const override { return false; }
	Ref<Script> get_base_script() const override { return Ref<Script>(); }
	StringName get_global_name() const override { return StringName(); }
	// An identity check: true for this very object, false for another StubScript and for an empty
	// reference, whose pointer is null.
	bool inherits_script(const Ref<Script> &p_script) const override { return p_script.ptr() == this; }
	StringName get_instance_base_type() const override { return instance_base_type; }
	ScriptInstance *instance_create(Object *) override { return nullptr; }
	PlaceHolderScriptInstance *placeholder_instance_create(Object *) override { return nullptr; }
	bool instance_has(const Object *) const override { return false; }
	bool has_source_code() const override { return false; }
	String get_source_code() const override { return String(); }
	void set_source_code(const String &) override {}
	Error reload(bool) override { return OK; }
	bool has_method(const StringName &) const override { return false; }
	bool has_static_method(const StringName &) const override { return false; }
	MethodInfo get_method_info(const StringName &) const override { return MethodInfo(); }
	bool is_tool() const override { return false; }
	// Valid although there is no source, in line with reload, which reports OK without doing
	// anything.
	bool is_valid() const override { return true; }
	bool is_abstract() const override { return false; }
	ScriptLanguage *get_language() const override { return nullptr; }
	bool has_script_signal(const StringName &) const override { return false; }
	void get_script_signal_list(List<MethodInfo> *) const override {}
	// The output Variant is left as the caller passed it, so only the return value tells that
	// there is no default.
	bool has_property_default_value(const StringName &, Variant &) const override { return false; }
	void update_exports() override {}
	void get_script_method_list(List<MethodInfo> *) const override {}
	void get_script_property_list(List<PropertyInfo> *) const override {}
	int32_t get_member_line(const StringName &) const override { return -1; }
	void get_constants(HashMap<StringName, Variant> *) override {}
	void get_members(HashSet<StringName> *) override {}
	bool is_placeholder_fallback_enabled() const override { return false; }
	Variant get_rpc_config() const override { return Variant(); }
};
