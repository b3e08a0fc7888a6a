#pragma once
// MethodBind: one native method of one class, callable by name. A bind knows the method's
// name, the class that declares it, its argument count and types, the defaults of its last
// arguments and its flags, and calls the method three ways:
// - call: Variant arguments, converted to the native parameter types, missing trailing
//   arguments taken from the defaults, errors in a Callable::CallError (the general path
//   of Object's calls by name and of scripts);
// - validated_call: Variant arguments that already hold the exact parameter types, result
//   written into a Variant that already holds the result type (no conversion, no checks);
// - ptrcall: pointers to native values in and out (compiled scripts, native extensions).
//
// This is the base class: the fields, the type array and the operations every bind shares.
// The concrete binds, one class template per kind of method, are in method_bind_templates.h;
// the class database names each bind, stores its defaults and flags and owns it.
//
// The argument-type array (argument count + 1 codes: entry 0 the result type, entry i + 1
// argument i) is built once when the bind is made, so type queries on the call path are an
// array read.
//
// Threads: a bind is immutable once registered and may be called from any thread at once.
// The id counter is atomic; the setters are used only while the bind is being built.

#include "core/object/property_info.h"

class Object;

class MethodBind {
	int32_t method_id;
	uint32_t hint_flags = METHOD_FLAGS_DEFAULT;
	StringName name;
	StringName instance_class;
	Vector<Variant> default_arguments;
	int32_t default_argument_count = 0;
	int32_t argument_count = 0;

	bool _static = false;
	bool _const = false;
	bool _returns = false;
	bool _returns_raw_obj_ptr = false;

protected:
	Variant::Type *argument_types = nullptr;

	void set_argument_count(int32_t p_count) { argument_count = p_count; }

	// For call(): points r_args[0 .. argument count - 1] at the caller's arguments and, for the
	// missing trailing ones, at the defaults. False, with CALL_ERROR_TOO_FEW_ARGUMENTS and the
	// argument count as `expected`, when too few were given for the defaults to fill in.
	// r_args must have room for the argument count.
	bool _fill_arguments(const Variant **p_args, int32_t p_arg_count, const Variant **r_args, Callable::CallError &r_error) const;

public:
	// The type of argument p_arg, or of the result for -1 (computed; get_argument_type reads
	// the array built from it).
	virtual Variant::Type argument_type_at(int32_t p_arg) const = 0;
	// The description of argument p_arg, or of the result for -1.
	virtual PropertyInfo argument_type_info_at(int32_t p_arg) const = 0;

	// The next bind gets id 0 again; only for the class database, once no bind is left.
	static void _reset_method_id_counter();

	int32_t get_method_id() const { return method_id; }
	uint32_t get_hint_flags() const { return hint_flags; }
	void set_hint_flags(uint32_t p_hint) { hint_flags = p_hint; }
	const StringName &get_name() const { return name; }
	void set_name(const StringName &p_name) { name = p_name; }
	// The class whose method this is.
	const StringName &get_instance_class() const { return instance_class; }
	void set_instance_class(const StringName &p_class) { instance_class = p_class; }

	int32_t get_argument_count() const { return argument_count; }
	int32_t get_default_argument_count() const { return default_argument_count; }
	const Vector<Variant> &get_default_arguments() const { return default_arguments; }
	// Stores the defaults of the last p_defargs.size() arguments, in argument order.
	void set_default_arguments(const Vector<Variant> &p_defargs);
	// The default of argument p_arg; NIL when it has none.
	Variant get_default_argument(int32_t p_arg) const;
	bool has_default_argument(int32_t p_arg) const;

	// The type of argument p_argument (-1: the result), from the array built at creation.
	Variant::Type get_argument_type(int32_t p_argument) const {
		const int32_t index = p_argument + 1;
		if (index < 0 || index > argument_count || argument_types == nullptr) {
			return Variant::NIL;
		}
		return argument_types[index];
	}
	// Reported, with a default description, outside 0 to argument count - 1. The name is
	// always empty: binds keep no argument names.
	PropertyInfo get_argument_info(int32_t p_argument) const;
	PropertyInfo get_return_info() const { return argument_type_info_at(-1); }

	// Allocates the type array for p_count arguments and fills it from argument_type_at.
	void generate_argument_types(int32_t p_count);

	void set_static(bool p_static) { _static = p_static; }
	bool is_static() const { return _static; }
	void set_const(bool p_const) { _const = p_const; }
	bool is_const() const { return _const; }
	void set_returns(bool p_returns) { _returns = p_returns; }
	bool has_return() const { return _returns; }
	// The result is a plain object pointer, not a counted reference.
	void set_returns_raw_object_ptr(bool p_returns) { _returns_raw_obj_ptr = p_returns; }
	bool is_return_raw_object_ptr() const { return _returns_raw_obj_ptr; }

	virtual Variant call(Object *p_object, const Variant **p_args, int32_t p_arg_count, Callable::CallError &r_error) const = 0;
	virtual void validated_call(Object *p_object, const Variant **p_args, Variant *r_ret) const = 0;
	virtual void ptrcall(Object *p_object, const void **p_args, void *r_ret) const = 0;
	virtual bool is_vararg() const { return false; }

	// The signature hash: the compatibility hash of the bind's description.
	uint32_t get_hash() const;

	MethodBind();
	virtual ~MethodBind();

	MethodBind(const MethodBind &) = delete;
	MethodBind &operator=(const MethodBind &) = delete;
};

// The shared part of the fixed-argument binds (method_bind_templates.h): the type queries
// answer from two tables that each bind class template makes once, so a template instance
// adds only its member pointer and its three call paths.
class MethodBindFixed : public MethodBind {
public:
	// The description of one native type.
	typedef PropertyInfo (*TypeInfoFunc)();

private:
	// Entry 0 is the result (NIL for none), entry i + 1 argument i.
	const Variant::Type *types;
	const TypeInfoFunc *infos;

public:
	Variant::Type argument_type_at(int32_t p_arg) const override;
	// An index outside the arguments answers the result's description (the default one
	// without a result).
	PropertyInfo argument_type_info_at(int32_t p_arg) const override;

protected:
	// For call(): checks the instance (static binds pass p_static) and fills r_args as
	// _fill_arguments does; false when the call must not go ahead.
	bool _prepare_call(const Object *p_object, bool p_static, const Variant **p_args, int32_t p_arg_count, const Variant **r_args, Callable::CallError &r_error) const;

	MethodBindFixed(const Variant::Type *p_types, const TypeInfoFunc *p_infos, int32_t p_argument_count, bool p_returns);
};

// The shared part of the variable-argument binds: the description of the fixed leading
// arguments, and the refusal of the validated and pointer calls.
class MethodBindVarArgCommon : public MethodBind {
	MethodInfo method_info;	  // The name and the described leading arguments.
	PropertyInfo result_info; // From the native result type, not from method_info.

protected:
	// False, with CALL_ERROR_INSTANCE_IS_NULL, for a null object.
	static bool _check_instance(const Object *p_object, Callable::CallError &r_error);

	MethodBindVarArgCommon(const MethodInfo &p_info, bool p_return_nil_is_variant, const PropertyInfo &p_result_info, bool p_returns);

public:
	Variant::Type argument_type_at(int32_t p_arg) const override;
	// Past the described arguments: NIL named "arg_<n>", usage NIL_IS_VARIANT.
	PropertyInfo argument_type_info_at(int32_t p_arg) const override;

	const MethodInfo &get_method_info() const { return method_info; }
	void validated_call(Object *p_object, const Variant **p_args, Variant *r_ret) const override;
	void ptrcall(Object *p_object, const void **p_args, void *r_ret) const override;
	bool is_vararg() const override { return true; }
};

// The descriptions of native types that need more than a type code.
namespace method_bind_internal {
// An enum or bitfield integer: the declared name ("Object::ConnectFlags") becomes the
// qualified name (Object.ConnectFlags; of a deeper name the last two parts).
PropertyInfo enumeration(const char *p_declared_name, bool p_bitfield);
// A pointer to an object of the class.
PropertyInfo object(const char *p_class);
// A counted reference to a resource of the class.
PropertyInfo resource(const char *p_class);
// Any Variant.
PropertyInfo variant();
} // namespace method_bind_internal
