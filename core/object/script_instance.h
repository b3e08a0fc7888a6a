#pragma once
// ScriptInstance: the per-object half of a script. When an object is given a script, the
// script makes one instance for that object; the object owns it, asks it first for
// properties and calls, and hands it its notifications. Each script language supplies its
// own instance class; this is the interface they all implement, with the few answers that
// are the same for every language.
//
// The interface is a plain abstract class, not an Object: an instance has no identity of its
// own and lives exactly as long as its owner keeps it, so registering it in ObjectDB would
// only cost a slot per scripted object.
//
// Script is a resource and sits above this interface in the layer order, so the two
// answers the base gives by asking the script (get_method_argument_count, which walks the
// script and its base scripts, and get_rpc_config) are defined with Script, in script.cpp.
// The placeholder instance, which keeps exported property values for scripts that cannot
// run, is in placeholder_script_instance.h.
//
// Threads: an instance is used on the threads that use its owner and has no lock of its own.

#include "core/object/property_info.h"
#include "core/templates/list.h"
#include "core/templates/pair.h"
#include "core/variant/callable.h"
#include "core/variant/variant.h"

class Object;
class Script;
class ScriptLanguage;
template <typename T>
class Ref;

class ScriptInstance {
public:
	// Property access by name; true when the script handled the name.
	virtual bool set(const StringName &p_name, const Variant &p_value) = 0;
	virtual bool get(const StringName &p_name, Variant &r_ret) const = 0;
	// Appends the script's properties.
	virtual void get_property_list(List<PropertyInfo> *p_properties) const = 0;
	// The type of a script property; NIL with *r_is_valid false when the script has none.
	virtual Variant::Type get_property_type(const StringName &p_name, bool *r_is_valid = nullptr) const = 0;
	// Lets the script adjust the description of any property of its owner.
	virtual void validate_property(PropertyInfo &p_property) const = 0;
	virtual bool property_can_revert(const StringName &p_name) const = 0;
	virtual bool property_get_revert(const StringName &p_name, Variant &r_ret) const = 0;

	virtual Object *get_owner() { return nullptr; }
	// Appends (name, value) for every stored property (storage usage) that get() can read,
	// in the order of the property list: the state that saving and reloading keep.
	virtual void get_property_state(List<Pair<StringName, Variant>> &r_state);

	virtual void get_method_list(List<MethodInfo> *p_list) const = 0;
	virtual bool has_method(const StringName &p_method) const = 0;
	// The number of arguments of a script method; 0 with *r_is_valid false when it has none.
	// The base asks the script, then its base scripts in turn.
	virtual int32_t get_method_argument_count(const StringName &p_method, bool *r_is_valid = nullptr) const;
	// Calls a script method. CALL_ERROR_INVALID_METHOD (or CALL_ERROR_INSTANCE_IS_NULL) tells
	// the owner to go on to its native class; any other result stands.
	virtual Variant callp(const StringName &p_method, const Variant **p_args, int32_t p_argcount, Callable::CallError &r_error) = 0;
	// A call through a const owner; the base makes the same call as callp.
	virtual Variant call_const(const StringName &p_method, const Variant **p_args, int32_t p_argcount, Callable::CallError &r_error);
	// Delivers a notification; p_reversed tells the instance the order the owner is using.
	virtual void notification(int32_t p_notification, bool p_reversed = false) = 0;
	// The script's text form of its owner; the base has none (*r_valid false).
	virtual String to_string(bool *r_valid);

	// The owner's reference count went up, or down; answering false keeps a counted owner
	// alive when its count reaches zero.
	virtual void refcount_incremented() {}
	virtual bool refcount_decremented() { return true; }

	virtual Ref<Script> get_script() const = 0;
	virtual bool is_placeholder() const { return false; }

	// What a placeholder does with properties its script does not declare; the base keeps
	// nothing and answers *r_valid false (and NIL).
	virtual void property_set_fallback(const StringName &p_name, const Variant &p_value, bool *r_valid);
	virtual Variant property_get_fallback(const StringName &p_name, bool *r_valid);

	// The remote-call configuration of the script; the base asks the script.
	virtual Variant get_rpc_config() const;
	virtual ScriptLanguage *get_language() = 0;

	// Offers an overridable engine operation to p_instance (which may be null) by name: true,
	// with the result in *r_ret when given, only when the script ran it without a call error.
	// A script that lacks the method, or fails it, leaves the native default to answer.
	static bool try_override(ScriptInstance *p_instance, const StringName &p_method, const Variant **p_args, int32_t p_argcount, Variant *r_ret);

	virtual ~ScriptInstance();
};
