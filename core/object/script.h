#pragma once
// Script: the abstract base of every script, whatever its language. A script is a resource
// holding source text; it describes the class it defines (base script, native base class,
// methods, properties, signals, constants, defaults) and makes the per-object instances
// (ScriptInstance) that objects given the script carry.
//
// The base holds no data and implements little: the argument count of a method from its
// description, and the script-facing forms of its description lists. Everything else is the
// language's. Object sits below Script in the layer order and reaches it through the hooks
// the first Script constructed installs (Object::ScriptHooks).
//
// Threads: a script is shared by counted references and used on the threads of the objects
// that carry it; the base has no state of its own to lock.

#include "core/io/resource.h"
#include "core/object/property_info.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/list.h"
#include "core/variant/typed_array.h"

class PlaceHolderScriptInstance;
class ScriptInstance;
class ScriptLanguage;

class Script : public Resource {
	VXCLASS(Script, Resource);

	// The script-facing forms of the description queries.
	TypedArray<Dictionary> _get_script_property_list();
	TypedArray<Dictionary> _get_script_method_list();
	TypedArray<Dictionary> _get_script_signal_list();
	Dictionary _get_script_constant_map();
	Variant _get_property_default_value(const StringName &p_property);

protected:
	static void _bind_methods();

public:
	// A placeholder instance of this script is being destroyed.
	virtual void placeholder_erased(PlaceHolderScriptInstance *p_placeholder) { (void)p_placeholder; }
	// Whether objects may be given this script now.
	virtual bool can_instantiate() const = 0;
	// The script this one extends; null for a script that extends a native class.
	virtual Ref<Script> get_base_script() const = 0;
	// The global class name the script declares; empty when none.
	virtual StringName get_global_name() const = 0;
	// Whether this script is p_script or derives from it.
	virtual bool inherits_script(const Ref<Script> &p_script) const = 0;
	// The native class its instances extend.
	virtual StringName get_instance_base_type() const = 0;
	// The instance for p_this, owned by the caller (the object it is attached to).
	virtual ScriptInstance *instance_create(Object *p_this) = 0;
	// A placeholder for p_this, or null when the language makes none.
	virtual PlaceHolderScriptInstance *placeholder_instance_create(Object *p_this) = 0;
	// Whether p_this carries an instance of this script.
	virtual bool instance_has(const Object *p_this) const = 0;

	virtual bool has_source_code() const = 0;
	virtual String get_source_code() const = 0;
	virtual void set_source_code(const String &p_code) = 0;
	// Recompiles from the source.
	virtual Error reload(bool p_keep_state = false) = 0;

	virtual bool has_method(const StringName &p_method) const = 0;
	virtual bool has_static_method(const StringName &p_method) const = 0;
	// The base reads the description: 0 with *r_is_valid false for a method the script does
	// not have (an empty MethodInfo).
	virtual int32_t get_script_method_argument_count(const StringName &p_method, bool *r_is_valid = nullptr) const;
	// An empty MethodInfo for a method the script does not have.
	virtual MethodInfo get_method_info(const StringName &p_method) const = 0;

	virtual bool is_tool() const = 0;
	// Whether the script compiled.
	virtual bool is_valid() const = 0;
	virtual bool is_abstract() const = 0;
	virtual ScriptLanguage *get_language() const = 0;

	virtual bool has_script_signal(const StringName &p_signal) const = 0;
	virtual void get_script_signal_list(List<MethodInfo> *r_signals) const = 0;
	// Stores the declared default of p_property in r_value; false when it has none.
	virtual bool has_property_default_value(const StringName &p_property, Variant &r_value) const = 0;
	// Refreshes the script's exported properties.
	virtual void update_exports() = 0;
	virtual void get_script_method_list(List<MethodInfo> *r_methods) const = 0;
	virtual void get_script_property_list(List<PropertyInfo> *r_properties) const = 0;
	// The line of a member in the source.
	virtual int32_t get_member_line(const StringName &p_member) const = 0;
	virtual void get_constants(HashMap<StringName, Variant> *r_constants) = 0;
	virtual void get_members(HashSet<StringName> *r_members) = 0;
	// When true, placeholders of this script stop consulting its declarations and keep
	// whatever properties are set through their fallback.
	virtual bool is_placeholder_fallback_enabled() const = 0;
	// The remote-call configuration.
	virtual Variant get_rpc_config() const = 0;

	Script();
};
