#pragma once
// Calls of built-in methods for the tests of the value types' methods: by name on a base
// that the call may change, and through the pointer entry with raw values.

#include "core/variant/variant_call.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace call_test {

// Calls p_method on p_base by name, expecting success unless r_error is asked for.
inline Variant call(Variant &p_base, const StringName &p_method, const std::vector<Variant> &p_args, Callable::CallError *r_error = nullptr) {
	std::vector<const Variant *> pointers;
	for (const Variant &arg : p_args) {
		pointers.push_back(&arg);
	}
	Variant result;
	Callable::CallError error;
	p_base.callp(p_method, pointers.data(), int(pointers.size()), result, error);
	if (r_error != nullptr) {
		*r_error = error;
	} else {
		EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	}
	return result;
}

inline Variant call(Variant &p_base, const StringName &p_method, std::initializer_list<Variant> p_args = {}, Callable::CallError *r_error = nullptr) {
	return call(p_base, p_method, std::vector<Variant>(p_args), r_error);
}

// The same on a temporary base (a const method, or one whose change is not looked at).
inline Variant call_on(Variant p_base, const StringName &p_method, std::initializer_list<Variant> p_args = {}) {
	return call(p_base, p_method, p_args);
}

} // namespace call_test
