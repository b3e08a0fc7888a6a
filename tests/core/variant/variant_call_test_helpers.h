#pragma once
// Calling built-in methods from tests: by name on a base the call may change (with the
// error handed back or success expected), and each of the three entries of a method (by
// name, validated, by pointer) on copies of one base and one argument list, so that a test
// can require the three to agree. Shared by every type's method tests.

#include "core/variant/variant.h"
#include "core/variant/variant_internal.h"
#include "tests/test_host/error_capture.h"
#include "tests/test_host/text_helpers.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace variant_call_test_helpers {

inline std::vector<const Variant *> pointers_to(const std::vector<Variant> &p_args) {
	std::vector<const Variant *> pointers;
	for (const Variant &arg : p_args) {
		pointers.push_back(&arg);
	}
	return pointers;
}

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

// Calls p_method on p_base by name and expects success.
inline Variant call_ok(Variant p_base, const StringName &p_method, std::initializer_list<Variant> p_args = {}) {
	const std::vector<Variant> args(p_args);
	std::vector<const Variant *> pointers = pointers_to(args);
	Variant result;
	Callable::CallError error;
	p_base.callp(p_method, pointers.data(), int(pointers.size()), result, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK) << text(p_method);
	return result;
}

// Calls the static p_method of p_type by name and expects success.
inline Variant call_static_ok(Variant::Type p_type, const StringName &p_method, std::initializer_list<Variant> p_args = {}) {
	const std::vector<Variant> args(p_args);
	std::vector<const Variant *> pointers = pointers_to(args);
	Variant result;
	Callable::CallError error;
	Variant::call_static_by_name(p_type, p_method, pointers.data(), int(pointers.size()), result, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK) << text(p_method);
	return result;
}

// A Variant of a type holding its default value, ready to receive a result in place; for
// "any value" (NIL) a value the entry must overwrite.
inline Variant result_of_type(Variant::Type p_type) {
	if (p_type == Variant::NIL) {
		return "held before";
	}
	Variant result;
	Callable::CallError ce;
	Variant::construct(p_type, result, nullptr, 0, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	return result;
}

// What one entry gave, and how many error reports it made on the way.
struct CallOutcome {
	Variant result;
	size_t reports = 0;
};

// The generic entry, by name; no entry may change its base.
inline CallOutcome call_by_name(Variant::Type p_type, const Variant &p_base, const StringName &p_method, const std::vector<Variant> &p_args) {
	ErrorCapture capture;
	CallOutcome outcome;
	std::vector<const Variant *> pointers = pointers_to(p_args);
	Callable::CallError ce;
	if (Variant::is_builtin_method_static(p_type, p_method)) {
		Variant::call_static_by_name(p_type, p_method, pointers.data(), int(pointers.size()), outcome.result, ce);
	} else {
		Variant base = p_base;
		base.callp(p_method, pointers.data(), int(pointers.size()), outcome.result, ce);
		EXPECT_TRUE(base.hash_compare(p_base)) << "the call changed its base";
	}
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	outcome.reports = capture.count();
	return outcome;
}

// The validated entry: arguments of exactly the declared types, the result pre-typed.
inline CallOutcome call_validated(Variant::Type p_type, const Variant &p_base, const StringName &p_method, const std::vector<Variant> &p_args) {
	CallOutcome outcome;
	outcome.result = result_of_type(Variant::get_builtin_method_return_type(p_type, p_method));
	std::vector<const Variant *> pointers = pointers_to(p_args);
	Variant base = p_base;
	ErrorCapture capture;
	Variant::get_validated_builtin_method(p_type, p_method)(&base, pointers.data(), int(pointers.size()), &outcome.result);
	outcome.reports = capture.count();
	EXPECT_TRUE(base.hash_compare(p_base)) << "the validated entry changed its base";
	return outcome;
}

// The pointer entry: raw payloads, a whole Variant where any value is declared (NIL).
inline CallOutcome call_pointer(Variant::Type p_type, const Variant &p_base, const StringName &p_method, const std::vector<Variant> &p_args) {
	CallOutcome outcome;
	const Variant::Type return_type = Variant::get_builtin_method_return_type(p_type, p_method);
	outcome.result = result_of_type(return_type);
	std::vector<const void *> raw;
	for (size_t i = 0; i < p_args.size(); i++) {
		const bool any = Variant::get_builtin_method_argument_type(p_type, p_method, int(i)) == Variant::NIL;
		raw.push_back(any ? static_cast<const void *>(&p_args[i]) : VariantInternal::get_opaque_pointer(&p_args[i]));
	}
	void *result = return_type == Variant::NIL ? static_cast<void *>(&outcome.result) : VariantInternal::get_opaque_pointer(&outcome.result);
	Variant base = p_base;
	void *raw_base = Variant::is_builtin_method_static(p_type, p_method) ? nullptr : VariantInternal::get_opaque_pointer(&base);
	ErrorCapture capture;
	Variant::get_ptr_builtin_method(p_type, p_method)(raw_base, raw.data(), result, int(raw.size()));
	outcome.reports = capture.count();
	EXPECT_TRUE(base.hash_compare(p_base)) << "the pointer entry changed its base";
	return outcome;
}

// Same type and same value, NaN equal to NaN.
inline bool same_value(const Variant &p_a, const Variant &p_b) {
	return p_a.get_type() == p_b.get_type() && p_a.hash_compare(p_b);
}

} // namespace variant_call_test_helpers
