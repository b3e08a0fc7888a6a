#pragma once
// Runs a utility function in its three forms (by name, validated, pointer) and checks that
// they agree, so that each family's table tests every form with one line per case.

#include "core/variant/variant_utility.h"

#include <gtest/gtest.h>

#include <vector>

namespace utility_test {

struct Outcome {
	Variant value;
	Callable::CallError error;
};

// The bare form of an argument of the declared type, kept alive in a Variant of that type.
inline const void *bare_argument(Variant::Type p_type, Variant &r_holder) {
	if (p_type == Variant::NIL) {
		return &r_holder;
	}
	switch (p_type) {
		case Variant::INT:
			r_holder = int64_t(r_holder);
			break;
		case Variant::FLOAT:
			r_holder = double(r_holder);
			break;
		case Variant::STRING:
			r_holder = String(r_holder);
			break;
		case Variant::PACKED_BYTE_ARRAY:
			r_holder = PackedByteArray(r_holder);
			break;
		default:
			break;
	}
	return VariantInternal::get_opaque_pointer(&r_holder);
}

// Calls by name; for a known function also runs the validated and pointer entries with the
// same arguments and expects the same value (results of a failed checked call are compared
// too: the fast forms hand back what the body returned).
inline Outcome call(const char *p_name, std::vector<Variant> p_args, Variant p_initial = Variant()) {
	const StringName name(p_name);
	std::vector<const Variant *> pointers;
	for (const Variant &arg : p_args) {
		pointers.push_back(&arg);
	}
	Outcome outcome;
	outcome.value = p_initial;
	Variant::call_utility_function(name, &outcome.value, pointers.data(), int(pointers.size()), outcome.error);
	if (!Variant::has_utility_function(name) || outcome.error.error == Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS ||
			outcome.error.error == Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS) {
		return outcome;
	}
	const bool vararg = Variant::is_utility_function_vararg(name);

	Variant validated = p_initial;
	Variant::get_validated_utility_function(name)(&validated, pointers.data(), int(pointers.size()));
	EXPECT_EQ(validated, outcome.value) << p_name << ": validated form";

	std::vector<Variant> holders = p_args;
	std::vector<const void *> bare;
	for (size_t i = 0; i < holders.size(); i++) {
		bare.push_back(bare_argument(vararg ? Variant::NIL : Variant::get_utility_function_argument_type(name, int(i)), holders[i]));
	}
	const Variant::Type return_type = Variant::get_utility_function_return_type(name);
	if (!Variant::has_utility_function_return_value(name)) {
		Variant::get_ptr_utility_function(name)(nullptr, bare.data(), int(bare.size()));
		return outcome;
	}
	Variant result;
	if (return_type == Variant::NIL) {
		Variant::get_ptr_utility_function(name)(&result, bare.data(), int(bare.size()));
	} else if (return_type == Variant::BOOL) {
		uint8_t byte = 7;
		Variant::get_ptr_utility_function(name)(&byte, bare.data(), int(bare.size()));
		EXPECT_LE(byte, 1);
		result = byte != 0;
	} else if (return_type == Variant::OBJECT) {
		Object *object = nullptr;
		Variant::get_ptr_utility_function(name)(&object, bare.data(), int(bare.size()));
		result = object;
	} else {
		result = VariantInternal::new_owning_default(return_type);
		VariantInternal::retype(&result, return_type);
		Variant::get_ptr_utility_function(name)(VariantInternal::get_opaque_pointer(&result), bare.data(), int(bare.size()));
	}
	EXPECT_EQ(result, outcome.value) << p_name << ": pointer form";
	return outcome;
}

// Only the call by name, for functions whose results differ from call to call (draws of the
// random generator, new objects).
inline Variant value_by_name(const char *p_name, std::vector<Variant> p_args) {
	std::vector<const Variant *> pointers;
	for (const Variant &arg : p_args) {
		pointers.push_back(&arg);
	}
	Variant value;
	Callable::CallError error;
	Variant::call_utility_function(StringName(p_name), &value, pointers.data(), int(pointers.size()), error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK) << p_name;
	return value;
}

// The value a call by name gives, expecting CALL_OK.
inline Variant value_of(const char *p_name, std::vector<Variant> p_args) {
	const Outcome outcome = call(p_name, std::move(p_args));
	EXPECT_EQ(outcome.error.error, Callable::CallError::CALL_OK) << p_name;
	return outcome.value;
}

} // namespace utility_test
