#pragma once
// Comparison helpers for the math tests: bit-exact equality where the engine fixes the
// arithmetic, and a distance in units in the last place where a C library function
// (sin, atan2, pow, ...) decides the last bit, which may differ between platforms; and the
// text forms as standard strings.

#include "core/string/ustring.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>

namespace math_test {

// Distance between two floats in representable steps; NaNs are 0 apart from each other
// and far from everything else.
inline int64_t ulp_distance(float p_a, float p_b) {
	if (std::isnan(p_a) || std::isnan(p_b)) {
		return (std::isnan(p_a) && std::isnan(p_b)) ? 0 : INT64_MAX;
	}
	int32_t ia, ib;
	memcpy(&ia, &p_a, sizeof(ia));
	memcpy(&ib, &p_b, sizeof(ib));
	// Map the sign-magnitude patterns onto one monotonic integer line.
	const int64_t la = ia < 0 ? -(int64_t)(ia & 0x7fffffff) : (int64_t)ia;
	const int64_t lb = ib < 0 ? -(int64_t)(ib & 0x7fffffff) : (int64_t)ib;
	return la > lb ? la - lb : lb - la;
}

inline int64_t ulp_distance(double p_a, double p_b) {
	if (std::isnan(p_a) || std::isnan(p_b)) {
		return (std::isnan(p_a) && std::isnan(p_b)) ? 0 : INT64_MAX;
	}
	int64_t ia, ib;
	memcpy(&ia, &p_a, sizeof(ia));
	memcpy(&ib, &p_b, sizeof(ib));
	const int64_t la = ia < 0 ? -(ia & INT64_MAX) : ia;
	const int64_t lb = ib < 0 ? -(ib & INT64_MAX) : ib;
	// Both are at most 2^63 - 1 in magnitude; the difference of opposite-signed values of
	// that size would overflow, but such values are never compared here.
	return la > lb ? la - lb : lb - la;
}

// Same bits (so +0 and -0 differ, and NaN equals a NaN of the same pattern).
inline bool same_bits(float p_a, float p_b) {
	return memcmp(&p_a, &p_b, sizeof(p_a)) == 0;
}
inline bool same_bits(double p_a, double p_b) {
	return memcmp(&p_a, &p_b, sizeof(p_a)) == 0;
}

// The text form of a math value as a standard string, so that gtest shows both texts when
// they differ.
template <typename T>
std::string text_of(const T &p_value) {
	return String(p_value).utf8().get_data();
}

template <typename T>
struct TextCase {
	T value;
	const char *text;
};

// Each value's text form against the expected text.
template <typename T>
void expect_text_forms(std::initializer_list<TextCase<T>> p_cases) {
	for (const TextCase<T> &c : p_cases) {
		EXPECT_EQ(text_of(c.value), c.text);
	}
}

} // namespace math_test

// Within one unit in the last place: for results that a C library function decides.
#define EXPECT_ULP1(m_actual, m_expected) \
	EXPECT_LE(math_test::ulp_distance((m_actual), (m_expected)), 1) << "actual " << (m_actual) << " expected " << (m_expected)
// Within n units in the last place: for results that go through several library calls.
#define EXPECT_ULPS(m_actual, m_expected, m_n) \
	EXPECT_LE(math_test::ulp_distance((m_actual), (m_expected)), (m_n)) << "actual " << (m_actual) << " expected " << (m_expected)
// Bit-exact, signed zeros and NaN patterns included.
#define EXPECT_BITS(m_actual, m_expected) \
	EXPECT_TRUE(math_test::same_bits((m_actual), (m_expected))) << "actual " << (m_actual) << " expected " << (m_expected)
