#pragma once
// Helpers of the arithmetic and product operator tests: run an operator through
// Variant::evaluate, read the result as the type it must have, and compare values bit for
// bit (the operators promise the same bits on every build, -0.0 and NaN payloads
// included), printing the differing values in hex.

#include "core/variant/variant.h"
#include "core/variant/variant_internal.h"
#include "tests/core/variant/variant_test_helpers.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <type_traits>

namespace op_test {

// The result of a cell that must exist; a refused or missing cell fails the test.
inline Variant eval(Variant::Operator p_op, const Variant &p_a, const Variant &p_b = Variant()) {
	Variant result;
	bool valid = false;
	Variant::evaluate(p_op, p_a, p_b, result, valid);
	EXPECT_TRUE(valid) << variant_test::text(Variant::get_operator_name(p_op)) << " on " << variant_test::text(Variant::get_type_name(p_a.get_type()))
					   << " and " << variant_test::text(Variant::get_type_name(p_b.get_type()));
	return result;
}

// The value of a result that must hold T (a default T when it does not, after a failure).
template <typename T>
T value_of(const Variant &p_result) {
	constexpr Variant::Type TYPE = VariantInternalAccessor<T>::TYPE;
	EXPECT_EQ(p_result.get_type(), TYPE) << variant_test::text(p_result.stringify());
	return p_result.get_type() == TYPE ? *VariantInternalAccessor<T>::get(&p_result) : T();
}

template <typename T>
std::string hex_words(const T &p_value) {
	static_assert(sizeof(T) % 4 == 0, "made of 32-bit words");
	std::string out;
	for (size_t i = 0; i < sizeof(T); i += 4) {
		uint32_t word;
		memcpy(&word, reinterpret_cast<const uint8_t *>(&p_value) + i, 4);
		char buffer[12];
		snprintf(buffer, sizeof(buffer), "%s%08x", i ? " " : "", (unsigned)word);
		out += buffer;
	}
	return out;
}

// Equal to the last bit (math values are packed floats or integers, with no padding).
template <typename T>
::testing::AssertionResult same_bits(const T &p_expected, const T &p_actual) {
	static_assert(std::is_trivially_copyable_v<T>, "compared as bytes");
	if (memcmp(&p_expected, &p_actual, sizeof(T)) == 0) {
		return ::testing::AssertionSuccess();
	}
	return ::testing::AssertionFailure() << "expected " << variant_test::text(Variant(p_expected).stringify()) << " [" << hex_words(p_expected)
										 << "], got " << variant_test::text(Variant(p_actual).stringify()) << " [" << hex_words(p_actual) << "]";
}

// The cell's result, which must be of type T and equal `p_expected` bit for bit.
template <typename T>
::testing::AssertionResult gives(const T &p_expected, Variant::Operator p_op, const Variant &p_a, const Variant &p_b = Variant()) {
	return same_bits(p_expected, value_of<T>(eval(p_op, p_a, p_b)));
}

// No cell: the dispatch refuses the pair and leaves a NIL result.
inline ::testing::AssertionResult has_no_cell(Variant::Operator p_op, const Variant &p_a, const Variant &p_b = Variant()) {
	Variant result = 7;
	bool valid = true;
	Variant::evaluate(p_op, p_a, p_b, result, valid);
	if (!valid && result.get_type() == Variant::NIL && Variant::get_operator_return_type(p_op, p_a.get_type(), p_b.get_type()) == Variant::NIL) {
		return ::testing::AssertionSuccess();
	}
	return ::testing::AssertionFailure() << "a cell answers with " << variant_test::text(result.stringify());
}

} // namespace op_test
