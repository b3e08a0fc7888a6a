/*
 * Checks the float 2D vector, mostly to the exact bit, so that rounding, signed zeros and NaN
 * handling count as part of its behaviour. Two macros compare both components at once, one exactly
 * and one within a given number of float steps. The tests go from per-component rules through
 * ordering and geometry to interpolation and printed text, with many inputs placed right at a
 * limit.
 */
#include "core/math/vector2.h"

#include "tests/core/math/math_test_helpers.h"

#include <gtest/gtest.h>

namespace {

// The vector is evaluated once and kept, so an expression with side effects is safe to pass.
// Expected values are cast to float, and 0 and -0.0f count as different.
#define EXPECT_V2_BITS(m_actual, m_x, m_y) \
	do {                                   \
		const Vector2 _v = (m_actual);     \
		EXPECT_BITS(_v.x, (float)(m_x));   \
		EXPECT_BITS(_v.y, (float)(m_y));   \
	} while (0)

// Allows m_n float steps per component, for results that go through trigonometry or several
// roundings; 0 asks for an exact match.
#define EXPECT_V2_ULPS(m_actual, m_x, m_y, m_n) \
	do {                                        \
		const Vector2 _v = (m_actual);          \
		EXPECT_ULPS(_v.x, (float)(m_x), m_n);   \
		EXPECT_ULPS(_v.y, (float)(m_y), m_n);   \
	} while (0)

const float NaN = (float)Math_NAN;

TEST(Vector2, NormalizationKeepsAnUnderflowingVector) {
	// The square of 1e-30 is too small for a float and becomes 0, so the vector is treated like
	// the zero vector and comes back unchanged instead of being divided by zero.
	EXPECT_V2_BITS(Vector2(1e-30f, 0).normalized(), 1e-30f, 0);
	EXPECT_V2_BITS(Vector2(0, 0).normalized(), 0, 0);
	EXPECT_V2_BITS(Vector2(3, 4).normalized(), 0.6f, 0.8f);
	EXPECT_V2_BITS(Vector2(0, -2).direction_to(Vector2(0, 3)), 0, 1);
	// A NaN in x makes the length NaN, which is not zero, so the division spreads it to y.
	EXPECT_TRUE(Math::is_nan(Vector2(NaN, 1).normalized().y));

	// The squared length is what counts: 0.9995 squared is just under 0.001 short of 1, while
	// 0.999 squared is about 0.002 short.
	EXPECT_TRUE(Vector2(0.9995f, 0).is_normalized());
	EXPECT_FALSE(Vector2(0.999f, 0).is_normalized());
	// The tolerance grows with the value: 0.9 is accepted at 100000, where 0.00002 is refused at
	// 1.
	EXPECT_TRUE(Vector2(100000, 0).is_equal_approx(Vector2(100000.9f, 0)));
	EXPECT_FALSE(Vector2(1, 0).is_equal_approx(Vector2(1.00002f, 0)));
	// The bound itself is excluded: exactly 0.00001 no longer counts as zero.
	EXPECT_FALSE(Vector2(0.00001f, 0).is_zero_approx());
	EXPECT_TRUE(Vector2(0.0000099f, -0.0000099f).is_zero_approx());
	EXPECT_FALSE(Vector2(1, (float)Math_INF).is_finite());
}

TEST(Vector2, ComponentRules) {
	EXPECT_V2_BITS(Vector2(-0.0f, -3).abs(), 0, 3);
	EXPECT_V2_BITS(Vector2(NaN, -0.0f).sign(), 0, 0);
	// Halves round away from zero, unlike in the snapping further down.
	EXPECT_V2_BITS(Vector2(-2.5f, 2.5f).round(), -3, 3);
	EXPECT_V2_BITS(Vector2(-0.5f, 0.5f).floor(), -1, 0);
	// Rounding -0.5 up gives negative zero, and the sign is part of the expected bits.
	EXPECT_V2_BITS(Vector2(-0.5f, 0.5f).ceil(), -0.0f, 1);
	// A NaN in this vector yields the other's component.
	EXPECT_V2_BITS(Vector2(NaN, 1).max(Vector2(2, 0)), 2, 1);
	EXPECT_V2_BITS(Vector2(NaN, 1).min(Vector2(2, 0)), 2, 0);
	EXPECT_V2_BITS(Vector2(1, 5).maxf(3), 3, 5);
	EXPECT_V2_BITS(Vector2(1, 5).minf(3), 1, 3);
	// min above max: below min gives min, everything else gives max.
	EXPECT_V2_BITS(Vector2(0, 5).clamp(Vector2(3, 3), Vector2(1, 1)), 3, 1);
	EXPECT_V2_BITS(Vector2(2, 2).clampf(3, 1), 3, 3);
	// NaN is neither below the minimum nor above the maximum, so it passes through.
	EXPECT_TRUE(Math::is_nan(Vector2(NaN, 0).clampf(0, 1).x));

	// The result takes the sign of the divisor: the remainder of -1.5 by 1 is -0.5, and adding 1
	// gives 0.5.
	EXPECT_V2_BITS(Vector2(-1.5f, 1.5f).posmod(1), 0.5f, 0.5f);
	EXPECT_V2_BITS(Vector2(1.5f, -2).posmod(-1), -0.5f, 0); // never -0
	EXPECT_V2_BITS(Vector2(-2, 3).posmodv(Vector2(1, 2)), 0, 1);
	// Snapping adds half a step and rounds down, so -2.5 goes to -2, where round() gives -3.
	EXPECT_V2_BITS(Vector2(2.5f, -2.5f).snappedf(1), 3, -2);
	// A step of 0 leaves that component as it is.
	EXPECT_V2_BITS(Vector2(2.3f, 7.7f).snapped(Vector2(0, 2)), 2.3f, 8);
	EXPECT_V2_BITS(Vector2(1, 2).lerp(Vector2(3, 6), 0.5f), 2, 4);
	// On a tie the largest axis is X and the smallest is Y, so the two differ even for equal
	// components.
	EXPECT_EQ(Vector2(1, 1).max_axis_index(), Vector2::AXIS_X);
	EXPECT_EQ(Vector2(1, 2).max_axis_index(), Vector2::AXIS_Y);
	EXPECT_EQ(Vector2(1, 1).min_axis_index(), Vector2::AXIS_Y);
	EXPECT_EQ(Vector2(1, 2).min_axis_index(), Vector2::AXIS_X);
	EXPECT_BITS(Vector2(4, 2).aspect(), 2.0f);
	EXPECT_TRUE(Math::is_inf(Vector2(4, 0).aspect()));
}

// x decides, and y counts only when the x values are equal. With a NaN in the deciding component
// all four comparisons are false, so a >= b cannot be replaced by !(a < b).
TEST(Vector2, LexicographicOrdering) {
	struct Case {
		Vector2 a, b;
		bool less, less_equal, greater, greater_equal;
	};
	const Case cases[] = {
		{ Vector2(1, 5), Vector2(2, 0), true, true, false, false },
		{ Vector2(2, 0), Vector2(1, 5), false, false, true, true },
		{ Vector2(1, 5), Vector2(1, 5), false, true, false, true },
		{ Vector2(1, 4), Vector2(1, 5), true, true, false, false },
		{ Vector2(1, NaN), Vector2(1, 2), false, false, false, false },
		{ Vector2(NaN, 0), Vector2(1, 2), false, false, false, false },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(c.a < c.b, c.less);
		EXPECT_EQ(c.a <= c.b, c.less_equal);
		EXPECT_EQ(c.a > c.b, c.greater);
		EXPECT_EQ(c.a >= c.b, c.greater_equal);
	}
	EXPECT_FALSE(Vector2(NaN, 0) == Vector2(NaN, 0));
	EXPECT_TRUE(Vector2(NaN, 0) != Vector2(NaN, 0));
}

TEST(Vector2, ConversionToIntegersTruncates) {
	EXPECT_EQ(Vector2i(Vector2(-1.7f, 2.7f)), Vector2i(-1, 2));
	// NaN and values beyond the integer range give INT32_MIN. A bare C++ cast would be undefined
	// for them.
	EXPECT_EQ(Vector2i(Vector2(NaN, 1e10f)), Vector2i(INT32_MIN, INT32_MIN));
	// 2147483520 is the largest float below 2^31, so both ends of the range convert exactly.
	EXPECT_EQ(Vector2i(Vector2(-2147483648.0f, 2147483520.0f)), Vector2i(INT32_MIN, 2147483520));
	// 2^24 + 1 has no float of its own and rounds to 2^24.
	EXPECT_V2_BITS(Vector2(Vector2i(16777217, -3)), 16777216.0f, -3);
}

TEST(Vector2, DirectionsAndProjections) {
	const Vector2 v(1, -1);
	const Vector2 n(0, 1);
	// The dot product of v and n is -1. Slide removes that part and leaves (1, 0), reflect gives 2
	// * -1 * n - v = (-1, -1), and bounce is the negative of reflect.
	EXPECT_V2_BITS(v.slide(n), 1, 0);
	EXPECT_V2_BITS(v.reflect(n), -1, -1);
	EXPECT_V2_BITS(v.bounce(n), 1, 1);
	// The target need not be a unit vector: 6 / 4 * (0, 2) = (0, 3). For a zero target the same
	// division is 0 / 0.
	EXPECT_V2_BITS(Vector2(2, 3).project(Vector2(0, 2)), 0, 3);
	EXPECT_TRUE(Math::is_nan(Vector2(2, 3).project(Vector2()).x));
	EXPECT_BITS(Vector2(1, 0).cross(Vector2(0, 1)), 1.0f);
	EXPECT_V2_BITS(Vector2(1, 2).orthogonal(), 2, -1);

	// Without an argument the limit is 1; a vector already within its limit is left alone.
	EXPECT_V2_BITS(Vector2(3, 4).limit_length(), 0.6f, 0.8f);
	EXPECT_V2_BITS(Vector2(3, 4).limit_length(10), 3, 4);
	EXPECT_V2_BITS(Vector2().limit_length(), 0, 0);
	// Exactly delta away returns the target itself.
	EXPECT_V2_BITS(Vector2(0, 0).move_toward(Vector2(3, 4), 5), 3, 4);
	EXPECT_V2_BITS(Vector2(0, 0).move_toward(Vector2(3, 4), 2), 1.2f, 1.6f);
	// The remaining distance is so small that the target is returned even for a step of 0.
	EXPECT_V2_BITS(Vector2(1, 1).move_toward(Vector2(1, 1.000001f), 0), 1, 1.000001f);

	EXPECT_ULP1(Vector2(0, 2).angle(), (float)(Math_PI / 2));
	EXPECT_ULP1(Vector2(1, 0).angle_to(Vector2(0, 3)), (float)(Math_PI / 2));
	// The angle is that of the line from the first point to the second, here (0, -1).
	EXPECT_ULP1(Vector2(1, 1).angle_to_point(Vector2(1, 0)), (float)(-Math_PI / 2));
	EXPECT_V2_ULPS(Vector2::from_angle(0), 1, 0, 0);
	const Vector2 turned = Vector2(2, 0).rotated((float)(Math_PI / 2));
	// Needs an absolute tolerance: the float nearest pi / 2 has a cosine slightly off zero, and
	// float steps are too fine a measure there.
	EXPECT_NEAR(turned.x, 0.0f, 1e-6f);
	EXPECT_ULP1(turned.y, 2.0f);
}

TEST(Vector2, Interpolation) {
	// From or to the zero vector, slerp is lerp.
	EXPECT_V2_BITS(Vector2().slerp(Vector2(2, 4), 0.25f), 0.5f, 1);
	// Quarter turn, length 1 to 2: halfway is 45 degrees at length 1.5.
	const Vector2 half = Vector2(1, 0).slerp(Vector2(0, 2), 0.5f);
	EXPECT_V2_ULPS(half, 1.5 * Math_SQRT12, 1.5 * Math_SQRT12, 2);

	// The y values are ten times the x values, so mixed-up components would show.
	const Vector2 pre(0, 0), from(1, 10), to(2, 20), post(3, 30);
	EXPECT_V2_BITS(from.cubic_interpolate(to, pre, post, 0), 1, 10);
	EXPECT_V2_BITS(from.cubic_interpolate(to, pre, post, 1), 2, 20);
	// Each component must match the scalar function bit for bit. Note that the scalar form takes
	// the start value first, then the end, pre and post values.
	EXPECT_V2_BITS(from.cubic_interpolate(to, pre, post, 0.5f), Math::cubic_interpolate(1.0f, 2.0f, 0.0f, 3.0f, 0.5f),
			Math::cubic_interpolate(10.0f, 20.0f, 0.0f, 30.0f, 0.5f));
	// All times zero: the midpoint of pre and post, whatever the weight.
	EXPECT_V2_BITS(from.cubic_interpolate_in_time(to, pre, post, 0.9f, 0, 0, 0), 1.5f, 15);
	EXPECT_V2_BITS(from.cubic_interpolate_in_time(to, pre, post, 0.5f, 1, -1, 2), Math::cubic_interpolate_in_time(1.0f, 2.0f, 0.0f, 3.0f, 0.5f, 1.0f, -1.0f, 2.0f),
			Math::cubic_interpolate_in_time(10.0f, 20.0f, 0.0f, 30.0f, 0.5f, 1.0f, -1.0f, 2.0f));
	EXPECT_V2_BITS(Vector2(0, 0).bezier_interpolate(Vector2(1, 2), Vector2(2, 2), Vector2(3, 0), 1), 3, 0);
	// The weights at 0.5 are 1, 3, 3 and 1 eighths, so x is (3 + 6 + 3) / 8 and y is (6 + 6) / 8,
	// both 1.5.
	EXPECT_V2_BITS(Vector2(0, 0).bezier_interpolate(Vector2(1, 2), Vector2(2, 2), Vector2(3, 0), 0.5f), 1.5f, 1.5f);
	// Three times the weighted control point differences: x is 3 * (0.25 + 0.5 + 0.25) = 3, and in
	// y the rise and fall cancel.
	EXPECT_V2_BITS(Vector2(0, 0).bezier_derivative(Vector2(1, 2), Vector2(2, 2), Vector2(3, 0), 0.5f), 3, 0);
}

TEST(Vector2, Arithmetic) {
	Vector2 v(1, 2);
	v += Vector2(1, 1);
	v *= 2;
	v -= Vector2(0, 2);
	v /= Vector2(2, 4);
	// The steps give (2, 3), (4, 6), (4, 4) and finally (2, 1).
	EXPECT_V2_BITS(v, 2, 1);
	EXPECT_V2_BITS(2 * Vector2(1, -2), 2, -4);
	EXPECT_V2_BITS(-Vector2(1, 0), -1, -0.0f);
	EXPECT_V2_BITS(Vector2(1, 2) / 0.0f, Math_INF, Math_INF);
	EXPECT_BITS(Vector2(3, 4).length(), 5.0f);
	EXPECT_BITS(Vector2(1, 1).distance_squared_to(Vector2(4, 5)), 25.0f);
	EXPECT_BITS(Vector2(1, 1).distance_to(Vector2(4, 5)), 5.0f);
	EXPECT_EQ(Vector2(1, 2)[1], 2.0f);
}

// Integral components keep a ".0"; others get six decimals less one per digit before the
// point beyond the first, then lose their trailing zeros. Each component is judged as a
// float, so 0.1f prints as 0.1.
TEST(Vector2, TextForm) {
	const float INF = (float)Math_INF;
	// 1234.5678 has three digits beyond the first and so keeps three decimals, while 12345.678
	// keeps two. NaN prints without its sign, but infinity keeps it.
	math_test::expect_text_forms<Vector2>({
			{ Vector2(1, 2), "(1.0, 2.0)" },
			{ Vector2(1, 2.5f), "(1.0, 2.5)" },
			{ Vector2(-0.0f, -3), "(0.0, -3.0)" }, // Negative zero prints as the integer 0.
			{ Vector2(0.1f, -0.3f), "(0.1, -0.3)" },
			{ Vector2(0.123456789f, 1234.5678f), "(0.123457, 1234.568)" },
			{ Vector2(12345.678f, 10.5f), "(12345.68, 10.5)" },
			{ Vector2(1e-7f, -1e-7f), "(0.0, -0.0)" }, // Rounded to six decimals; the sign stays.
			{ Vector2(16777216.0f, 1e10f), "(16777216.0, 10000000000.0)" },
			// -2^63 is still a 64-bit integer, 2^63 is printed as a fixed-point number.
			{ Vector2(-9223372036854775808.0f, 9223372036854775808.0f), "(-9223372036854775808.0, 9223372036854775808.0)" },
			{ Vector2(3.40282347e38f, 1e-45f), "(340282346638528859811704183484516925440.0, 0.0)" },
			{ Vector2(NaN, -NaN), "(nan, nan)" },
			{ Vector2(INF, -INF), "(inf, -inf)" },
	});
}

} // namespace
