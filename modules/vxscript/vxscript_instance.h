#pragma once
// VXScriptInstance: what an object carries while a VXScript is attached: the values of the
// script's member variables and the links to its owner and its script. The object model
// reaches every script behaviour of the object through it (properties, calls by name,
// notifications, the text form); the interpreter runs the script's functions with it as
// self and addresses `members` by slot.
//
// Names are looked up along the script chain, the attached script first, then each base.
// A call by name is one hash lookup per script of the chain, and no temporaries are made on
// the way to the function. The interpreter's direct calls ask get_runtime_call_target
// instead, which answers as callp would from the call site's cache while the class and its
// functions stay the same.
//
// Threads: the operations take no lock; the destructor takes the language mutex for the
// pending states and the script's owner set.

#include "modules/vxscript/vxscript.h"

#include "core/object/script_instance.h"

#include <atomic>

class VXScriptInstance : public ScriptInstance, public VXScriptRuntimeInstance {
public:
	ObjectID owner_id;
	Object *owner = nullptr;
	Ref<VXScript> script;

	// The instance of this language that p_object carries; null for none.
	static VXScriptInstance *of(Object *p_object);

	bool set(const StringName &p_name, const Variant &p_value) override;
	bool get(const StringName &p_name, Variant &r_ret) const override;
	void get_property_list(List<PropertyInfo> *p_properties) const override;
	Variant::Type get_property_type(const StringName &p_name, bool *r_is_valid = nullptr) const override;
	void validate_property(PropertyInfo &p_property) const override;
	bool property_can_revert(const StringName &p_name) const override;
	bool property_get_revert(const StringName &p_name, Variant &r_ret) const override;

	Object *get_owner() override { return owner; }
	void get_method_list(List<MethodInfo> *p_list) const override;
	bool has_method(const StringName &p_method) const override;
	int32_t get_method_argument_count(const StringName &p_method, bool *r_is_valid = nullptr) const override;
	Variant callp(const StringName &p_method, const Variant **p_args, int32_t p_argcount, Callable::CallError &r_error) override;
	void notification(int32_t p_notification, bool p_reversed = false) override;
	String to_string(bool *r_valid) override;

	Ref<Script> get_script() const override { return script; }
	Variant get_rpc_config() const override { return script->get_rpc_config(); }
	ScriptLanguage *get_language() override { return VXScript::language; }

	// The runtime seam.
	Object *get_runtime_owner() const override { return owner; }
	VXScriptRuntimeClass *get_runtime_script() const override { return script.ptr(); }
	VXScriptFunction *get_runtime_call_target(const StringName &p_name, VXScriptCallSite &r_site) override;

	~VXScriptInstance() override;

private:
	// Whether the owner's calls by name reach callp as a plain Object's do (a script or class
	// object answers some names itself); worked out at the first direct call.
	enum class OwnerCalls : uint8_t {
		UNKNOWN,
		PLAIN,
		OWN,
	};
	std::atomic<OwnerCalls> owner_calls{ OwnerCalls::UNKNOWN }; // Relaxed: any thread finds the same.

	// Runs the ready-time member initialisers of every valid script of the chain, base first.
	void _call_implicit_ready_recursively(VXScript *p_script);
	// Calls one function of the chain on this instance; false when it failed.
	bool _call_function(VXScriptFunction *p_function, const Variant **p_args, int32_t p_argcount, Variant &r_ret) const;
};
