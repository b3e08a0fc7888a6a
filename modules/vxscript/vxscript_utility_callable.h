#pragma once
// The callable behind a utility function used as a value (passing `print` or `len` as an
// argument). The name is looked up once, when the callable is made: first among the
// language's own utility functions, which take precedence, then among the engine's global
// ones. A name that matches neither is reported then, and the callable stays invalid; calling
// it answers the error text as its result. A call with fewer or more arguments than the
// function takes fails with the usual count error.
//
// Two utility callables of one name are equal: they compare by the name's hash.
//
// Threads: immutable after construction; no lock of its own.

#include "modules/vxscript/vxscript_utility_functions.h"

#include "core/variant/callable.h"

class VXScriptUtilityCallable : public CallableCustom {
public:
	enum Kind : int32_t {
		KIND_NONE,
		KIND_GLOBAL,   // A global utility function of the engine.
		KIND_LANGUAGE, // A utility function of the script language.
	};

private:
	StringName function_name;
	Kind kind = KIND_NONE;
	VXScriptUtilityFunctions::UtilityFunctionPtr language_function = nullptr; // KIND_LANGUAGE only.
	uint32_t name_hash = 0;
	// The argument counts the language function accepts. Unlike a compiled call, a Callable
	// can be called with any count, and the functions read the arguments they declare
	// unchecked, so the count is checked here. A negative maximum: variadic.
	int32_t min_arguments = 0;
	int32_t max_arguments = -1;

public:
	uint32_t hash() const override { return name_hash; }
	String get_as_text() const override;
	CompareEqualFunc get_equal_function() const override;
	CompareLessFunc get_less_function() const override;
	bool is_valid() const override { return kind != KIND_NONE; }
	StringName get_method() const override { return function_name; }
	ObjectID get_object() const override { return ObjectID(); }
	void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override;
	int get_argument_count(bool &r_is_valid) const override;

	explicit VXScriptUtilityCallable(const StringName &p_name);
};
