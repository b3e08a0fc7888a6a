/*
 * Covers the four-component integer vector with the same concerns as its smaller relatives:
 * division without traps, wrapping arithmetic, overflow-proof lengths, tie-breaking and text
 * output. No state passes between the tests.
 */
#include "core/math/vector4i.h"

#include "tests/core/math/math_test_helpers.h"

#include <gtest/gtest.h>

namespace {

TEST(Vector4i, DivisionAndRemainder) {
	// w pairs the most negative value with -1, whose true quotient 2^31 does not fit and wraps
	// back; the remainder below is 0.
	EXPECT_EQ(Vector4i(7, -7, 9, INT32_MIN) / Vector4i(2, 2, -4, -1), Vector4i(3, -3, -2, INT32_MIN));
	EXPECT_EQ(Vector4i(7, -7, 9, INT32_MIN) % Vector4i(2, 2, -4, -1), Vector4i(1, -1, 1, 0));
	EXPECT_EQ(Vector4i(1, 2, 3, 4) / 0, Vector4i(0, 0, 0, 0));
	EXPECT_EQ(Vector4i(1, 2, 3, 4) % 0, Vector4i(0, 0, 0, 0));
	// 2 * (2^31 - 1) is 2^32 - 2, which reads as -2 in 32 bits.
	EXPECT_EQ(Vector4i(INT32_MAX, 1, 1, 1) * 2, Vector4i(-2, 2, 2, 2));
	EXPECT_EQ(Vector4i(INT32_MIN, -1, 0, 1).abs(), Vector4i(INT32_MIN, 1, 0, 1));
}

TEST(Vector4i, Lengths) {
	EXPECT_EQ(Vector4i(1, 1, 1, 1).length_squared(), 4);
	EXPECT_BITS(Vector4i(1, 1, 1, 1).length(), 2.0);
	// Four squares of the most negative value reach 2^64: the 64-bit sum wraps to 0, the
	// length does not.
	EXPECT_EQ(Vector4i(INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN).length_squared(), 0);
	// The square root of 2^64 is 2^32, a value a double holds exactly.
	EXPECT_BITS(Vector4i(INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN).length(), 4294967296.0);
	EXPECT_BITS(Vector4i(0, 0, 0, 0).distance_to(Vector4i(1, 1, 1, 1)), 2.0);
}

TEST(Vector4i, ComponentRules) {
	EXPECT_EQ(Vector4i(1, 3, 3, 2).max_axis_index(), Vector4i::AXIS_Y);
	EXPECT_EQ(Vector4i(2, 1, 1, 3).min_axis_index(), Vector4i::AXIS_Z);
	EXPECT_EQ(Vector4i(-2, 0, 7, -1).sign(), Vector4i(-1, 0, 1, -1));
	// 2 breaks both crossed bounds and gives the lower one, 3; 5 and 9 break only the upper one
	// and give 1.
	EXPECT_EQ(Vector4i(0, 5, 2, 9).clamp(Vector4i(3, 3, 3, 3), Vector4i(1, 1, 1, 1)), Vector4i(3, 1, 3, 1));
	EXPECT_EQ(Vector4i(1, 5, 3, -1).mini(3), Vector4i(1, 3, 3, -1));
	EXPECT_EQ(Vector4i(1, 5, 3, -1).maxi(3), Vector4i(3, 5, 3, 3));
	// 0.5 steps round up to 1, so 1 becomes 2, while -2.5 steps round up to -2, giving -4.
	EXPECT_EQ(Vector4i(7, -5, 3, 1).snappedi(2), Vector4i(8, -4, 4, 2));
	EXPECT_TRUE(Vector4i(1, 2, 3, 4) < Vector4i(1, 2, 3, 5));
	EXPECT_FALSE(Vector4i(1, 2, 3, 4) < Vector4i(1, 2, 3, 4));
	// Equal vectors satisfy >= but not <, so a tie through all four components needs its own
	// answer.
	EXPECT_TRUE(Vector4i(1, 2, 3, 4) >= Vector4i(1, 2, 3, 4));
}

TEST(Vector4i, TextForm) {
	math_test::expect_text_forms<Vector4i>({
			{ Vector4i(1, -2, 3, -4), "(1, -2, 3, -4)" },
			{ Vector4i(INT32_MAX, INT32_MIN, -1, 0), "(2147483647, -2147483648, -1, 0)" },
	});
}

} // namespace
