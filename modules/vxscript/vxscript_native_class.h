#pragma once
// VXScriptNativeClass: a class of the class database as a script value. Scripts write a
// native class's name to create objects of it ("new"), read its integer constants and call
// its static methods; the value they hold is one of these proxies, naming the class.

#include "core/object/ref_counted.h"

class VXScriptNativeClass : public RefCounted {
	VXCLASS(VXScriptNativeClass, RefCounted);

	StringName name;

protected:
	static void _bind_methods();
	bool _get(const StringName &p_name, Variant &r_ret) const;

public:
	const StringName &get_name() const { return name; }
	// A new object of the class: a counted reference for a reference-counted class, else the
	// bare object, which the caller must free.
	Variant _new();
	// "new" reaches the bound method; any other name must be a static method of the class.
	Variant call_by_name(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) override;

	explicit VXScriptNativeClass(const StringName &p_name = StringName());
};
