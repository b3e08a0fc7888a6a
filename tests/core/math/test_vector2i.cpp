/*
 * Pins down the edge behaviour of the two-component integer vector: division that does not trap,
 * arithmetic that wraps in 32 bits, lengths summed in 64 bits, component-wise rules and text
 * output. The tests share no state, so they can run in any order. Expected results are spelled
 * out, so a change in rounding, tie-breaking or overflow shows up as a failed comparison.
 */
#include "core/math/vector2i.h"

#include "tests/core/math/math_test_helpers.h"

#include <gtest/gtest.h>

namespace {

TEST(Vector2i, DivisionTruncatesAndNeverTraps) {
	struct Case {
		Vector2i a, b, quotient, remainder;
	};
	// Quotients round toward zero and the remainder takes the sign of the dividend: -7 by 2 gives
	// -3 and -1, since -3 * 2 - 1 = -7.
	const Case cases[] = {
		{ Vector2i(7, -7), Vector2i(2, 2), Vector2i(3, -3), Vector2i(1, -1) },
		{ Vector2i(-7, 7), Vector2i(-2, -2), Vector2i(3, -3), Vector2i(-1, 1) },
		// The most negative value by -1 wraps to itself with remainder 0.
		{ Vector2i(INT32_MIN, 5), Vector2i(-1, -1), Vector2i(INT32_MIN, -5), Vector2i(0, 0) },
		// A zero divisor gives 0 instead of trapping.
		{ Vector2i(9, 9), Vector2i(0, 4), Vector2i(0, 2), Vector2i(0, 1) },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(c.a / c.b, c.quotient);
		EXPECT_EQ(c.a % c.b, c.remainder);
	}
	EXPECT_EQ(Vector2i(7, -7) / 2, Vector2i(3, -3));
	EXPECT_EQ(Vector2i(7, -7) % 2, Vector2i(1, -1));
	EXPECT_EQ(Vector2i(INT32_MIN, 1) / -1, Vector2i(INT32_MIN, -1));
	EXPECT_EQ(Vector2i(3, 3) / 0, Vector2i(0, 0));
}

TEST(Vector2i, ArithmeticWrapsAround) {
	EXPECT_EQ(Vector2i(INT32_MAX, 0) + Vector2i(1, 0), Vector2i(INT32_MIN, 0));
	EXPECT_EQ(Vector2i(INT32_MIN, 0) - Vector2i(1, 0), Vector2i(INT32_MAX, 0));
	// 65536 * 65536 is 2^32, whose low 32 bits are 0.
	EXPECT_EQ(Vector2i(65536, 2) * 65536, Vector2i(0, 131072));
	EXPECT_EQ(-Vector2i(INT32_MIN, 3), Vector2i(INT32_MIN, -3));
	EXPECT_EQ(Vector2i(INT32_MIN, -4).abs(), Vector2i(INT32_MIN, 4));
	// The value runs through (11, 21), (10, 20), (30, 60) and (15, 30) before the remainder by 7
	// leaves (1, 2).
	Vector2i v(10, 20);
	v += Vector2i(1, 1);
	v -= Vector2i(1, 1);
	v *= 3;
	v /= 2;
	v %= 7;
	EXPECT_EQ(v, Vector2i(1, 2));
	EXPECT_EQ(2 * Vector2i(3, -4), Vector2i(6, -8));
}

TEST(Vector2i, LengthsUseSixtyFourBits) {
	EXPECT_EQ(Vector2i(3, 4).length_squared(), 25);
	EXPECT_BITS(Vector2i(3, 4).length(), 5.0);
	EXPECT_EQ(Vector2i(1, 1).distance_squared_to(Vector2i(4, 5)), 25);
	EXPECT_BITS(Vector2i(1, 1).distance_to(Vector2i(4, 5)), 5.0);
	// The cast widens the first multiplication already; the result, 2^63 - 2^33 + 2, still fits in
	// 64 bits.
	EXPECT_EQ(Vector2i(INT32_MAX, INT32_MAX).length_squared(), 2 * (int64_t)INT32_MAX * INT32_MAX);
	// 2^63 does not fit: the sum wraps, but the length is still right.
	EXPECT_EQ(Vector2i(INT32_MIN, INT32_MIN).length_squared(), INT64_MIN);
	EXPECT_BITS(Vector2i(INT32_MIN, INT32_MIN).length(), std::sqrt(9223372036854775808.0));
	// The difference is taken in 32 bits before widening.
	EXPECT_EQ(Vector2i(INT32_MIN, 0).distance_squared_to(Vector2i(INT32_MAX, 0)), 1);
}

TEST(Vector2i, ComponentRules) {
	EXPECT_EQ(Vector2i(-3, 0).sign(), Vector2i(-1, 0));
	EXPECT_EQ(Vector2i(1, 5).min(Vector2i(2, 3)), Vector2i(1, 3));
	EXPECT_EQ(Vector2i(1, 5).max(Vector2i(2, 3)), Vector2i(2, 5));
	EXPECT_EQ(Vector2i(1, 5).mini(3), Vector2i(1, 3));
	EXPECT_EQ(Vector2i(1, 5).maxi(3), Vector2i(3, 5));
	// With crossed bounds each component is settled by the bound it breaks: 0 is below 3 and gives
	// 3, while 5 is above 1 and gives 1.
	EXPECT_EQ(Vector2i(0, 5).clamp(Vector2i(3, 3), Vector2i(1, 1)), Vector2i(3, 1));
	EXPECT_EQ(Vector2i(-5, 9).clampi(0, 4), Vector2i(0, 4));
	// Halves go toward positive infinity: 3.5 steps become 4 and -2.5 steps become -2.
	EXPECT_EQ(Vector2i(7, -5).snappedi(2), Vector2i(8, -4));
	// 2147483648 is out of range and becomes the most negative value; a zero step keeps 5.
	EXPECT_EQ(Vector2i(2147483647, 5).snapped(Vector2i(2, 0)), Vector2i(INT32_MIN, 5));
	// On a tie the largest axis is the first one and the smallest axis is the last one.
	EXPECT_EQ(Vector2i(2, 2).max_axis_index(), Vector2i::AXIS_X);
	EXPECT_EQ(Vector2i(2, 2).min_axis_index(), Vector2i::AXIS_Y);
	EXPECT_BITS(Vector2i(1, 2).aspect(), 0.5f);
	// x decides first; y only breaks a tie.
	EXPECT_TRUE(Vector2i(1, 5) < Vector2i(2, 0));
	EXPECT_FALSE(Vector2i(1, 5) < Vector2i(1, 5));
	EXPECT_TRUE(Vector2i(1, 5) <= Vector2i(1, 5));
	EXPECT_TRUE(Vector2i(1, 6) > Vector2i(1, 5));
	EXPECT_TRUE(Vector2i(1, 5) >= Vector2i(0, 9));
}

TEST(Vector2i, TextForm) {
	math_test::expect_text_forms<Vector2i>({
			{ Vector2i(1, 2), "(1, 2)" },
			{ Vector2i(0, -1), "(0, -1)" },
			{ Vector2i(INT32_MIN, INT32_MAX), "(-2147483648, 2147483647)" },
	});
}

} // namespace
