#pragma once
// VariantCallable: the custom callable that Callable::create makes for a value that is
// neither nil nor an object. It calls a built-in method of the Variant type on a copy of the
// stored value, so calls never change the stored value itself (though a container or object
// that the copy shares does change). Its hash is computed once, from the value, the
// method's name and its signature; order looks at the hash alone, equality also at the
// method and the value (so that a collision of hashes makes no two callables equal).
//
// Immutable after construction, so it may be shared between threads through Callables.

#include "core/variant/variant.h"

class VariantCallable : public CallableCustom {
	// Declared in this order so that the method is released before the value.
	Variant variant;
	StringName method;
	uint32_t h = 0;

	static bool compare_equal(const CallableCustom *p_a, const CallableCustom *p_b);
	static bool compare_less(const CallableCustom *p_a, const CallableCustom *p_b);

public:
	uint32_t hash() const override;
	// "<type name>::<method> (Callable)".
	String get_as_text() const override;
	CompareEqualFunc get_equal_function() const override;
	CompareLessFunc get_less_function() const override;
	// The value's type has a built-in method of that name.
	bool is_valid() const override;
	StringName get_method() const override;
	ObjectID get_object() const override;
	void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override;
	int get_argument_count(bool &r_is_valid) const override;

	VariantCallable(const Variant &p_variant, const StringName &p_method);
	~VariantCallable() override;
};
