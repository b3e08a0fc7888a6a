/*
 * Lets a test act as the script system without a script language. The script answers most queries
 * straight from public fields, which the test fills in before attaching it. Creating an instance
 * yields either a placeholder fed with the declared defaults or a live instance that receives a
 * copy of the supplied methods. The live instance writes calls and notifications to a log, which
 * the test reads afterwards to see what arrived and in which order.
 */
#pragma once
// A script for tests whose declarations the test sets directly (ProbeScript), and its running
// instance (ProbeInstance), which answers "health", "heal" and any method the test gives it.
// Tests of classes that scripts extend attach one to see their operations reach the script.

#include "core/object/placeholder_script_instance.h"
#include "core/object/script.h"
#include "core/object/script_instance.h"
#include "core/templates/hash_map.h"
#include "tests/test_host/text_helpers.h"

#include <functional>
#include <string>
#include <vector>

namespace script_test {

// A script method: the owner and the call's arguments in, the result out.
using ProbeMethod = std::function<Variant(Object *p_owner, const Variant **p_args, int32_t p_argcount)>;

class ProbeInstance;

// A script whose declarations the test sets directly. Objects get a running instance
// (ProbeInstance) unless `use_placeholders` is set.
class ProbeScript : public Script {
	VXCLASS(ProbeScript, Script);

public:
	bool abstract = false;
	// Read only by can_instantiate(); instance_create() does not check it.
	bool instantiable = true;
	bool use_placeholders = false;
	bool fallback = false;
	// The next link of the chain that inherits_script() walks. The chain must end in an empty
	// reference, or that loop does not stop.
	Ref<Script> base;
	String global_name;
	// Serves as both the property list and the default values: an entry declares a property whose
	// type is that of its value.
	HashMap<StringName, Variant> defaults;
	HashMap<StringName, Variant> constants;
	// Declarations only, for has_method() and the method list. A running instance does not answer
	// them unless they are also in `instance_methods`.
	List<MethodInfo> methods;
	List<MethodInfo> signals;
	// Counts the placeholder_erased() notices, so a test can tell that a placeholder was given up.
	int32_t placeholders_erased = 0;
	StringName instance_base_type = "Object";
	// Methods that every running instance made from now on answers, beside "heal".
	HashMap<StringName, ProbeMethod> instance_methods;

	void placeholder_erased(PlaceHolderScriptInstance *) override { placeholders_erased++; }
	bool can_instantiate() const override { return instantiable; }
	Ref<Script> get_base_script() const override { return base; }
	StringName get_global_name() const override { return StringName(global_name); }
	bool inherits_script(const Ref<Script> &p_script) const override {
		// Starts at the script itself, so a script counts as inheriting from itself. An empty
		// p_script never matches, because the loop ends before comparing an empty link. The
		// const_cast is needed because Ref takes a non-const pointer.
		for (Ref<Script> s(const_cast<ProbeScript *>(this)); s.is_valid(); s = s->get_base_script()) {
			if (s == p_script) {
				return true;
			}
		}
		return false;
	}
	// Defined below ProbeInstance, since the body needs that class to be complete.
	ScriptInstance *instance_create(Object *p_this) override;
	StringName get_instance_base_type() const override { return instance_base_type; }
	PlaceHolderScriptInstance *placeholder_instance_create(Object *p_this) override {
		// There is no language object to pass, hence the null. The caller receives the new
		// placeholder.
		PlaceHolderScriptInstance *placeholder = memnew(PlaceHolderScriptInstance(nullptr, Ref<Script>(this), p_this));
		List<PropertyInfo> exported;
		get_script_property_list(&exported);
		// The list and the values both come from `defaults`, so the placeholder shows exactly the
		// properties declared there, without those of the base script.
		placeholder->update(exported, defaults);
		return placeholder;
	}
	bool instance_has(const Object *) const override { return false; }
	bool has_source_code() const override { return false; }
	String get_source_code() const override { return source; }
	void set_source_code(const String &p_code) override { source = p_code; }
	Error reload(bool) override { return OK; }
	// A miss yields an empty MethodInfo, whose name then differs from the one asked for.
	bool has_method(const StringName &p_method) const override { return get_method_info(p_method).name == String(p_method); }
	bool has_static_method(const StringName &) const override { return false; }
	MethodInfo get_method_info(const StringName &p_method) const override {
		for (const MethodInfo &m : methods) {
			if (m.name == String(p_method)) {
				return m;
			}
		}
		return MethodInfo();
	}
	bool is_tool() const override { return false; }
	bool is_valid() const override { return true; }
	bool is_abstract() const override { return abstract; }
	ScriptLanguage *get_language() const override { return nullptr; }
	bool has_script_signal(const StringName &p_signal) const override {
		for (const MethodInfo &m : signals) {
			if (m.name == String(p_signal)) {
				return true;
			}
		}
		return false;
	}
	void get_script_signal_list(List<MethodInfo> *r_signals) const override {
		for (const MethodInfo &m : signals) {
			r_signals->push_back(m);
		}
	}
	// On a miss r_value is left as it was, so callers must look at the returned flag first.
	bool has_property_default_value(const StringName &p_property, Variant &r_value) const override {
		const Variant *value = defaults.getptr(p_property);
		if (value != nullptr) {
			r_value = *value;
		}
		return value != nullptr;
	}
	void update_exports() override {}
	void get_script_method_list(List<MethodInfo> *r_methods) const override {
		for (const MethodInfo &m : methods) {
			r_methods->push_back(m);
		}
	}
	void get_script_property_list(List<PropertyInfo> *r_properties) const override {
		for (const auto &E : defaults) {
			// The script-variable flag marks the property as coming from a script, and the default
			// usage keeps it stored and visible in the editor.
			r_properties->push_back(PropertyInfo(E.value.get_type(), E.key, PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_SCRIPT_VARIABLE));
		}
	}
	int32_t get_member_line(const StringName &) const override { return -1; }
	// Adds to the caller's map without clearing it.
	void get_constants(HashMap<StringName, Variant> *r_constants) override {
		for (const auto &E : constants) {
			r_constants->insert(E.key, E.value);
		}
	}
	void get_members(HashSet<StringName> *) override {}
	bool is_placeholder_fallback_enabled() const override { return fallback; }
	Variant get_rpc_config() const override { return Variant(); }

private:
	String source;
};

// A running instance: one property "health", the method "heal" (one argument), a text form,
// and a log of what reached it.
class ProbeInstance : public ScriptInstance {
public:
	// A plain pointer that the instance does not own; it is handed to the methods a test supplies.
	Object *owner = nullptr;
	Ref<Script> script;
	int64_t health = 10;
	// One line per call or notification, in order of arrival, such as "call heal". Property reads
	// and writes are not recorded.
	std::vector<std::string> log;
	HashMap<StringName, ProbeMethod> methods;

	// False means the name is not handled here, so the caller can look for the property elsewhere.
	bool set(const StringName &p_name, const Variant &p_value) override {
		if (p_name != "health") {
			return false;
		}
		health = p_value;
		return true;
	}
	bool get(const StringName &p_name, Variant &r_ret) const override {
		if (p_name != "health") {
			return false;
		}
		r_ret = health;
		return true;
	}
	void get_property_list(List<PropertyInfo> *p_properties) const override { p_properties->push_back(PropertyInfo(Variant::INT, "health")); }
	// Reports no valid type for any name, "health" included; its type is found through
	// get_property_list().
	Variant::Type get_property_type(const StringName &, bool *r_is_valid) const override {
		if (r_is_valid != nullptr) {
			*r_is_valid = false;
		}
		return Variant::NIL;
	}
	void validate_property(PropertyInfo &) const override {}
	bool property_can_revert(const StringName &) const override { return false; }
	bool property_get_revert(const StringName &, Variant &) const override { return false; }
	Object *get_owner() override { return owner; }
	// Lists "heal" alone; methods supplied by the test are visible through has_method() but not
	// here.
	void get_method_list(List<MethodInfo> *p_list) const override { p_list->push_back(MethodInfo("heal")); }
	bool has_method(const StringName &p_method) const override { return p_method == "heal" || methods.has(p_method); }
	Variant callp(const StringName &p_method, const Variant **p_args, int32_t p_argcount, Callable::CallError &r_error) override {
		// Logged before the lookup, so calls that fail leave a trace too.
		log.push_back("call " + text(p_method));
		// Supplied methods come first, which lets a test replace "heal". They check their own
		// arguments, since any count is passed on as a success.
		if (const ProbeMethod *method = methods.getptr(p_method)) {
			r_error.error = Callable::CallError::CALL_OK;
			return (*method)(owner, p_args, p_argcount);
		}
		if (p_method == "heal") {
			if (p_argcount != 1) {
				r_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
				r_error.expected = 1;
				return Variant();
			}
			// The new total is returned: healing 5 from the initial 10 gives 15.
			health += int64_t(*p_args[0]);
			r_error.error = Callable::CallError::CALL_OK;
			return health;
		}
		// Tells the caller that the script lacks this method, as opposed to a method that ran and
		// returned nil.
		r_error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
		return Variant();
	}
	void notification(int32_t p_notification, bool p_reversed) override {
		log.push_back("notification " + std::to_string(p_notification) + (p_reversed ? " reversed" : ""));
	}
	// r_valid must point to a bool, as it is written without a check.
	String to_string(bool *r_valid) override {
		*r_valid = true;
		return "<probe>";
	}
	Ref<Script> get_script() const override { return script; }
	ScriptLanguage *get_language() override { return nullptr; }
};

// Inline because the definition sits in a header that several test files may include.
inline ScriptInstance *ProbeScript::instance_create(Object *p_this) {
	if (use_placeholders) {
		return placeholder_instance_create(p_this);
	}
	ProbeInstance *instance = memnew(ProbeInstance);
	instance->owner = p_this;
	instance->script = Ref<Script>(this);
	// A copy, so later changes to the script's map do not reach instances that already exist.
	instance->methods = instance_methods;
	return instance;
}

} // namespace script_test
