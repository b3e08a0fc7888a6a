/*
 * Covers the three-component integer vector: truncating division that tolerates zero and overflow,
 * 32-bit wrapping, lengths that stay right for extreme values, component-wise rules and text
 * output. Many cases put a different situation in each component, so a result that mixes up x, y
 * and z is caught as well. The tests are independent of each other.
 */
#include "core/math/vector3i.h"

#include "tests/core/math/math_test_helpers.h"

#include <gtest/gtest.h>

namespace {

TEST(Vector3i, DivisionAndRemainder) {
	EXPECT_EQ(Vector3i(7, -7, 9) / Vector3i(2, 2, -4), Vector3i(3, -3, -2));
	// The remainder follows the dividend, not the divisor: 9 by -4 gives -2 and 1, since -2 * -4 +
	// 1 = 9.
	EXPECT_EQ(Vector3i(7, -7, 9) % Vector3i(2, 2, -4), Vector3i(1, -1, 1));
	// One row holds the overflowing quotient, which wraps to itself, and a zero divisor, which
	// gives 0.
	EXPECT_EQ(Vector3i(INT32_MIN, 1, 1) / Vector3i(-1, 0, 1), Vector3i(INT32_MIN, 0, 1));
	EXPECT_EQ(Vector3i(INT32_MIN, 1, 1) % Vector3i(-1, 0, 1), Vector3i(0, 0, 0));
	EXPECT_EQ(Vector3i(9, -9, 4) / 4, Vector3i(2, -2, 1));
	EXPECT_EQ(Vector3i(9, -9, 4) % 4, Vector3i(1, -1, 0));
	EXPECT_EQ(Vector3i(INT32_MAX, 0, 0) + Vector3i(1, 0, 0), Vector3i(INT32_MIN, 0, 0));
	EXPECT_EQ(-Vector3i(INT32_MIN, 1, 0), Vector3i(INT32_MIN, -1, 0));
	EXPECT_EQ(Vector3i(INT32_MIN, -1, 2).abs(), Vector3i(INT32_MIN, 1, 2));
}

TEST(Vector3i, Lengths) {
	EXPECT_EQ(Vector3i(2, 3, 6).length_squared(), 49);
	EXPECT_BITS(Vector3i(2, 3, 6).length(), 7.0);
	EXPECT_EQ(Vector3i(1, 1, 1).distance_squared_to(Vector3i(3, 4, 7)), 49);
	// The exact sum is 3 * 2^62, more than a signed 64-bit integer can hold, so the length must
	// not be taken from a wrapped sum.
	EXPECT_BITS(Vector3i(INT32_MIN, INT32_MIN, INT32_MIN).length(), std::sqrt(3.0 * 4611686018427387904.0));
}

TEST(Vector3i, ComponentRules) {
	EXPECT_EQ(Vector3i(-2, 0, 7).sign(), Vector3i(-1, 0, 1));
	EXPECT_EQ(Vector3i(0, 5, 2).clamp(Vector3i(3, 3, 3), Vector3i(1, 1, 1)), Vector3i(3, 1, 3));
	EXPECT_EQ(Vector3i(-5, 9, 2).clampi(0, 4), Vector3i(0, 4, 2));
	EXPECT_EQ(Vector3i(1, 5, 3).mini(3), Vector3i(1, 3, 3));
	EXPECT_EQ(Vector3i(1, 5, 3).maxi(3), Vector3i(3, 5, 3));
	EXPECT_EQ(Vector3i(7, -5, 3).snappedi(2), Vector3i(8, -4, 4));
	// A zero step keeps 7; steps of 5 and 3 give 1.4 and 2.33 steps, which round to 5 and 6.
	EXPECT_EQ(Vector3i(7, 7, 7).snapped(Vector3i(0, 5, 3)), Vector3i(7, 5, 6));
	EXPECT_EQ(Vector3i(3, 3, 1).max_axis_index(), Vector3i::AXIS_X);
	EXPECT_EQ(Vector3i(1, 3, 3).max_axis_index(), Vector3i::AXIS_Y);
	// Equal components favour the later axis for the minimum, here y over x.
	EXPECT_EQ(Vector3i(1, 1, 3).min_axis_index(), Vector3i::AXIS_Y);
	EXPECT_EQ(Vector3i(2, 2, 2).min_axis_index(), Vector3i::AXIS_Z);
	EXPECT_TRUE(Vector3i(1, 9, 9) < Vector3i(2, 0, 0));
	EXPECT_TRUE(Vector3i(1, 2, 3) <= Vector3i(1, 2, 3));
	EXPECT_FALSE(Vector3i(1, 2, 3) > Vector3i(1, 2, 3));
	// The first two components tie, so z decides.
	EXPECT_TRUE(Vector3i(1, 2, 3) >= Vector3i(1, 2, 2));
}

TEST(Vector3i, TextForm) {
	math_test::expect_text_forms<Vector3i>({
			{ Vector3i(1, -2, 3), "(1, -2, 3)" },
			{ Vector3i(INT32_MIN, 0, INT32_MAX), "(-2147483648, 0, 2147483647)" },
	});
}

} // namespace
