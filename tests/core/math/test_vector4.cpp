/*
 * Checks the four-component float vector, mostly by exact comparison of results that are
 * representable as floats. The cases centre on zero and tiny lengths, NaN, tied axes, half-way
 * rounding and conversion to and from integers. A local macro compares the four components
 * together, and the tests share only a NaN constant.
 */
#include "core/math/vector4.h"

#include "tests/core/math/math_test_helpers.h"

#include <gtest/gtest.h>

namespace {

// Works for an expected NaN too, which an ordinary equality check would reject. The result is
// stored once, so the tested expression is not repeated per component.
#define EXPECT_V4_BITS(m_actual, m_x, m_y, m_z, m_w) \
	do {                                             \
		const Vector4 _v = (m_actual);               \
		EXPECT_BITS(_v.x, (float)(m_x));             \
		EXPECT_BITS(_v.y, (float)(m_y));             \
		EXPECT_BITS(_v.z, (float)(m_z));             \
		EXPECT_BITS(_v.w, (float)(m_w));             \
	} while (0)

const float NaN = (float)Math_NAN;

TEST(Vector4, Normalization) {
	EXPECT_V4_BITS(Vector4(1e-30f, 0, 0, 0).normalized(), 0, 0, 0, 0);
	EXPECT_V4_BITS(Vector4(-0.0f, 0, 0, 0).normalized(), 0, 0, 0, 0);
	EXPECT_V4_BITS(Vector4(1, 1, 1, 1).normalized(), 0.5f, 0.5f, 0.5f, 0.5f);
	// The difference (0, 0, 0, 4) is scaled to unit length, so the distance drops out.
	EXPECT_V4_BITS(Vector4(0, 0, 0, 1).direction_to(Vector4(0, 0, 0, 5)), 0, 0, 0, 1);
	EXPECT_TRUE(Vector4(0.9995f, 0, 0, 0).is_normalized());
	EXPECT_TRUE(Vector4(100000, 0, 0, 0).is_equal_approx(Vector4(100000.9f, 0, 0, 0)));
	EXPECT_FALSE(Vector4(0, 0, 0, 0.00001f).is_zero_approx());
	EXPECT_FALSE(Vector4(0, 0, 0, NaN).is_finite());
	EXPECT_BITS(Vector4(1, 1, 1, 1).length(), 2.0f);
	EXPECT_BITS(Vector4(1, 2, 3, 4).dot(Vector4(1, 1, 1, -1)), 2.0f);
}

TEST(Vector4, ComponentRules) {
	EXPECT_EQ(Vector4(1, 3, 3, 2).max_axis_index(), Vector4::AXIS_Y);
	// y and z tie for the smallest value and the later one is reported.
	EXPECT_EQ(Vector4(2, 1, 1, 3).min_axis_index(), Vector4::AXIS_Z);
	EXPECT_EQ(Vector4(1, 1, 1, 1).max_axis_index(), Vector4::AXIS_X);
	EXPECT_EQ(Vector4(1, 1, 1, 1).min_axis_index(), Vector4::AXIS_W);
	EXPECT_V4_BITS(Vector4(2, 4, -0.5f, 1).inverse(), 0.5f, 0.25f, -2, 1);
	// NaN is neither above nor below zero, so its sign is 0.
	EXPECT_V4_BITS(Vector4(-0.0f, -1, NaN, 2).sign(), 0, -1, 0, 1);
	// Halves move away from zero here, while snapped() sends -2.5 to -2.
	EXPECT_V4_BITS(Vector4(-2.5f, 2.5f, -0.5f, 0.5f).round(), -3, 3, -1, 1);
	EXPECT_V4_BITS(Vector4(-1.5f, 1.5f, -2, 3).posmod(1), 0.5f, 0.5f, 0, 0);
	EXPECT_V4_BITS(Vector4(2.5f, -2.5f, 0.3f, 7).snapped(Vector4(1, 1, 0, 2)), 3, -2, 0.3f, 8);
	// NaN breaks neither bound and stays NaN, whereas min() below replaces it with the other
	// operand.
	EXPECT_V4_BITS(Vector4(0, 5, 2, NaN).clampf(1, 3), 1, 3, 2, NaN);
	EXPECT_V4_BITS(Vector4(NaN, 1, 1, 1).min(Vector4(2, 0, 2, 1)), 2, 0, 1, 1);
	EXPECT_TRUE(Vector4(1, 2, 3, 4) < Vector4(1, 2, 3, 5));
	EXPECT_TRUE(Vector4(1, 2, 3, 4) <= Vector4(1, 2, 3, 4));
	EXPECT_FALSE(Vector4(1, 2, 3, NaN) >= Vector4(1, 2, 3, 4));
	// z settles the order, so the larger w on the right does not matter.
	EXPECT_TRUE(Vector4(1, 2, 4, 0) > Vector4(1, 2, 3, 9));
	// 3e9 is beyond the 32-bit range and gives the same most negative value as NaN.
	EXPECT_EQ(Vector4i(Vector4(-1.7f, 2.7f, NaN, 3e9f)), Vector4i(-1, 2, INT32_MIN, INT32_MIN));
	EXPECT_V4_BITS(Vector4(Vector4i(1, -2, 3, -4)), 1, -2, 3, -4);
}

TEST(Vector4, Interpolation) {
	const Vector4 pre(0, 0, 0, 0), from(1, 10, -1, 4), to(2, 20, -2, 8), post(3, 30, -3, 12);
	EXPECT_V4_BITS(from.cubic_interpolate(to, pre, post, 0), 1, 10, -1, 4);
	// Zero times give the midpoint whatever the weight, here 0.3.
	EXPECT_V4_BITS(from.cubic_interpolate_in_time(to, pre, post, 0.3f, 0, 0, 0), 1.5f, 15, -1.5f, 6);
	EXPECT_V4_BITS(from.lerp(to, 0.25f), 1.25f, 12.5f, -1.25f, 5);
}

TEST(Vector4, TextForm) {
	const float INF = (float)Math_INF;
	// At most six decimals appear, fewer for larger numbers: 12345.678 becomes 12345.68. A tiny
	// negative value rounds to "-0.0", unlike a true negative zero.
	math_test::expect_text_forms<Vector4>({
			{ Vector4(0, 1, 2.5f, -4), "(0.0, 1.0, 2.5, -4.0)" },
			{ Vector4(INF, -0.0f, NaN, 1e20f), "(inf, 0.0, nan, 100000002004087734272.0)" },
			{ Vector4(0.1f, -1e-7f, 12345.678f, -0.123456789f), "(0.1, -0.0, 12345.68, -0.123457)" },
	});
}

} // namespace
