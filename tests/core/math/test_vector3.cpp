/*
 * Checks the three-component float vector against exact results where the arithmetic allows it and
 * against a tolerance where trigonometry or octahedral encoding rounds. The cases dwell on inputs
 * that simple formulas treat badly: zero and tiny lengths, NaN, negative zero, equal components,
 * crossed clamp bounds and antiparallel directions. Two local macros compare all three components
 * of a result at once. Only the perpendicular test watches for reported errors, through an
 * ErrorCapture that lives for that test.
 */
#include "core/math/vector3.h"

#include "core/math/basis.h"

#include "tests/core/math/math_test_helpers.h"
#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

namespace {

// The argument is stored first, so an expression with side effects runs once. The expected values
// are cast to float so that integer and double literals compare at the precision of the vector,
// and the do/while makes the macro usable as a single statement.
#define EXPECT_V3_BITS(m_actual, m_x, m_y, m_z) \
	do {                                        \
		const Vector3 _v = (m_actual);          \
		EXPECT_BITS(_v.x, (float)(m_x));        \
		EXPECT_BITS(_v.y, (float)(m_y));        \
		EXPECT_BITS(_v.z, (float)(m_z));        \
	} while (0)

// For results that pass through sine, cosine or a square root, where the last bits are not fixed.
#define EXPECT_V3_NEAR(m_actual, m_x, m_y, m_z, m_tolerance) \
	do {                                                     \
		const Vector3 _v = (m_actual);                       \
		EXPECT_NEAR(_v.x, (m_x), (m_tolerance));             \
		EXPECT_NEAR(_v.y, (m_y), (m_tolerance));             \
		EXPECT_NEAR(_v.z, (m_z), (m_tolerance));             \
	} while (0)

// Named apart from test_vector2.cpp's NaN: a unity batch may hold both files.
const float NaN3 = (float)Math_NAN;

TEST(Vector3, NormalizationGivesPositiveZeroForZeroLength) {
	// 1e-30 squared is too small for a float and becomes 0, so this nonzero vector is treated like
	// one of zero length.
	EXPECT_V3_BITS(Vector3(1e-30f, 0, 0).normalized(), 0, 0, 0);
	EXPECT_V3_BITS(Vector3(-0.0f, 0, 0).normalized(), 0, 0, 0);
	EXPECT_V3_BITS(Vector3(0, 3, 4).normalized(), 0, 0.6f, 0.8f);
	// A NaN length is not equal to zero, so NaN passes through instead of being turned into a zero
	// vector.
	EXPECT_TRUE(Math::is_nan(Vector3(NaN3, 0, 0).normalized().x));
	Vector3 v(0, 0, -2);
	v.normalize();
	EXPECT_V3_BITS(v, 0, 0, -1);
	// The squared length is 0.99900025, which still counts as unit length.
	EXPECT_TRUE(Vector3(0, 0.9995f, 0).is_normalized());
	// The tolerance grows with the size of the values: a gap of 0.9 passes at 100000, while a gap
	// of 0.00002 fails at 1.
	EXPECT_TRUE(Vector3(100000, 0, 1).is_equal_approx(Vector3(100000.9f, 0, 1)));
	EXPECT_FALSE(Vector3(1, 0, 0).is_equal_approx(Vector3(1.00002f, 0, 0)));
	EXPECT_FALSE(Vector3(0, 0, 0.00001f).is_zero_approx());
}

TEST(Vector3, ComponentRules) {
	EXPECT_V3_BITS(Vector3(-0.0f, -2, 3).abs(), 0, 2, 3);
	EXPECT_V3_BITS(Vector3(-2, 0, 7).sign(), -1, 0, 1);
	EXPECT_V3_BITS(Vector3(2, 4, 0.5f).inverse(), 0.5f, 0.25f, 2);
	EXPECT_TRUE(Math::is_inf(Vector3(0, 1, 1).inverse().x));
	// The result takes the sign of the divisor: -1.5 becomes 0.5, and -2 becomes plain 0, not
	// negative zero.
	EXPECT_V3_BITS(Vector3(-1.5f, 1.5f, -2).posmod(1), 0.5f, 0.5f, 0);
	// Halves round up, so 2.5 gives 3 and -2.5 gives -2; a zero step leaves 0.3 unchanged.
	EXPECT_V3_BITS(Vector3(2.5f, -2.5f, 0.3f).snapped(Vector3(1, 1, 0)), 3, -2, 0.3f);
	// The lower bound wins when both are broken: 2 is below 3 and above 1, and gives 3.
	EXPECT_V3_BITS(Vector3(0, 5, 2).clamp(Vector3(3, 3, 3), Vector3(1, 1, 1)), 3, 1, 3);
	// A comparison with NaN is false, so the other operand is chosen.
	EXPECT_V3_BITS(Vector3(NaN3, 1, 1).max(Vector3(2, 0, 2)), 2, 1, 2);

	struct AxisCase {
		Vector3 v;
		Vector3::Axis max_axis, min_axis;
	};
	// Ties resolve to the earliest axis for the maximum and the latest for the minimum. The rows
	// cover a full tie and ties between each pair of axes, since a changed comparison could affect
	// just one of them.
	const AxisCase axis_cases[] = {
		{ Vector3(1, 1, 1), Vector3::AXIS_X, Vector3::AXIS_Z },
		{ Vector3(3, 3, 1), Vector3::AXIS_X, Vector3::AXIS_Z },
		{ Vector3(1, 3, 3), Vector3::AXIS_Y, Vector3::AXIS_X },
		{ Vector3(1, 1, 3), Vector3::AXIS_Z, Vector3::AXIS_Y },
		{ Vector3(3, 1, 3), Vector3::AXIS_X, Vector3::AXIS_Y },
	};
	for (const AxisCase &c : axis_cases) {
		EXPECT_EQ(c.v.max_axis_index(), c.max_axis);
		EXPECT_EQ(c.v.min_axis_index(), c.min_axis);
	}

	EXPECT_TRUE(Vector3(1, 9, 9) < Vector3(2, 0, 0));
	EXPECT_TRUE(Vector3(1, 2, 3) <= Vector3(1, 2, 3));
	EXPECT_FALSE(Vector3(1, 2, 3) < Vector3(1, 2, 3));
	EXPECT_TRUE(Vector3(1, 2, 4) > Vector3(1, 2, 3));
	// x and y tie, so the answer rests on comparing NaN with 3, which is false in both directions.
	EXPECT_FALSE(Vector3(1, 2, NaN3) <= Vector3(1, 2, 3));
	EXPECT_FALSE(Vector3(1, 2, NaN3) >= Vector3(1, 2, 3));

	// Conversion drops the fraction toward zero, and NaN becomes the most negative integer.
	EXPECT_EQ(Vector3i(Vector3(-1.7f, 2.7f, NaN3)), Vector3i(-1, 2, INT32_MIN));
	EXPECT_V3_BITS(Vector3(Vector3i(1, -2, 3)), 1, -2, 3);
}

TEST(Vector3, CrossOuterAndAngles) {
	EXPECT_V3_BITS(Vector3(1, 0, 0).cross(Vector3(0, 1, 0)), 0, 0, 1);
	EXPECT_V3_BITS(Vector3(1, 2, 3).cross(Vector3(4, 5, 6)), -3, 6, -3);
	// Row i is the left vector's component i times the whole right vector, so swapping the
	// operands would transpose the matrix.
	const Basis outer = Vector3(1, 2, 3).outer(Vector3(4, 5, 6));
	EXPECT_V3_BITS(outer.rows[0], 4, 5, 6);
	EXPECT_V3_BITS(outer.rows[1], 8, 10, 12);
	EXPECT_V3_BITS(outer.rows[2], 12, 15, 18);

	EXPECT_ULP1(Vector3(1, 0, 0).angle_to(Vector3(0, 5, 0)), (float)(Math_PI / 2));
	// The axis only chooses the sign: turning it round negates the same quarter turn.
	EXPECT_ULP1(Vector3(1, 0, 0).signed_angle_to(Vector3(0, 1, 0), Vector3(0, 0, 1)), (float)(Math_PI / 2));
	EXPECT_ULP1(Vector3(1, 0, 0).signed_angle_to(Vector3(0, 1, 0), Vector3(0, 0, -1)), (float)(-Math_PI / 2));

	const Vector3 n(0, 1, 0);
	const Vector3 v(1, -1, 2);
	// With v.dot(n) = -1, slide removes the part along n, reflect gives 2 * n * -1 - v, and bounce
	// is the negative of reflect.
	EXPECT_V3_BITS(v.slide(n), 1, 0, 2);
	EXPECT_V3_BITS(v.reflect(n), -1, -1, -2);
	EXPECT_V3_BITS(v.bounce(n), 1, 1, 2);
	EXPECT_V3_BITS(Vector3(1, 2, 3).project(Vector3(0, 0, 2)), 0, 0, 3);
	EXPECT_V3_BITS(Vector3(0, 3, 4).limit_length(), 0, 0.6f, 0.8f);
	// The target is 5 away, so a step of 5 lands on it exactly and a step of 2 covers two fifths
	// of the way.
	EXPECT_V3_BITS(Vector3(0, 0, 0).move_toward(Vector3(0, 3, 4), 5), 0, 3, 4);
	EXPECT_V3_BITS(Vector3(0, 0, 0).move_toward(Vector3(0, 3, 4), 2), 0, 1.2f, 1.6f);
}

TEST(Vector3, RotationAboutAnAxis) {
	// A positive angle is right-handed: a quarter turn about y takes +x to -z.
	EXPECT_V3_NEAR(Vector3(1, 0, 0).rotated(Vector3(0, 1, 0), (float)(Math_PI / 2)), 0, 0, -1, 1e-6);
	EXPECT_V3_NEAR(Vector3(0, 1, 0).rotated(Vector3(1, 0, 0), (float)Math_PI), 0, -1, 0, 1e-6);
	Vector3 v(1, 2, 3);
	v.rotate(Vector3(0, 0, 1), 0);
	EXPECT_V3_BITS(v, 1, 2, 3);
}

TEST(Vector3, AnyPerpendicular) {
	ErrorCapture capture;
	// The inputs have different dominant axes, since a fixed helper axis would fail for a vector
	// parallel to it.
	for (const Vector3 &v : { Vector3(0, 0, 5), Vector3(1, 2, 3), Vector3(-4, 0.5f, 0.1f) }) {
		const Vector3 p = v.get_any_perpendicular();
		EXPECT_NEAR(p.dot(v), 0.0f, 1e-5f);
		EXPECT_TRUE(p.is_normalized());
	}
	EXPECT_EQ(capture.count(), 0u);
	// A length of 0.000001 counts as zero here, which gives the zero vector and one reported
	// error.
	EXPECT_V3_BITS(Vector3(0, 0.000001f, 0).get_any_perpendicular(), 0, 0, 0);
	// An assertion, because last() is read next and needs a recorded error.
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"is_zero_approx()\" is true. Returning: Vector3(0, 0, 0)");
	EXPECT_EQ(capture.last().message, "The Vector3 must not be zero.");
}

TEST(Vector3, Slerp) {
	// Parallel, antiparallel or zero: lerp.
	EXPECT_V3_BITS(Vector3(1, 0, 0).slerp(Vector3(3, 0, 0), 0.5f), 2, 0, 0);
	// Opposite directions define no single rotation plane, so the path runs straight through: 1 -
	// 2 * 0.25 = 0.5.
	EXPECT_V3_BITS(Vector3(1, 0, 0).slerp(Vector3(-1, 0, 0), 0.25f), 0.5f, 0, 0);
	EXPECT_V3_BITS(Vector3().slerp(Vector3(0, 4, 0), 0.5f), 0, 2, 0);
	// Direction and length are interpolated separately: 45 degrees between the axes, and 1.5
	// halfway between lengths 1 and 2.
	const Vector3 half = Vector3(1, 0, 0).slerp(Vector3(0, 0, 2), 0.5f);
	EXPECT_V3_NEAR(half, 1.5 * Math_SQRT12, 0, 1.5 * Math_SQRT12, 1e-6);
}

TEST(Vector3, Interpolation) {
	const Vector3 pre(0, 0, 0), from(1, 10, -1), to(2, 20, -2), post(3, 30, -3);
	EXPECT_V3_BITS(from.cubic_interpolate(to, pre, post, 1), 2, 20, -2);
	// With all times zero the weight 0.7 has no effect and the result is the midpoint.
	EXPECT_V3_BITS(from.cubic_interpolate_in_time(to, pre, post, 0.7f, 0, 0, 0), 1.5f, 15, -1.5f);
	EXPECT_V3_BITS(from.bezier_interpolate(pre, post, to, 0), 1, 10, -1);
	EXPECT_V3_BITS(from.bezier_interpolate(pre, post, to, 1), 2, 20, -2);
	// Evenly spaced control points give a constant derivative, three times the spacing of 1.
	EXPECT_V3_BITS(Vector3(0, 0, 0).bezier_derivative(Vector3(1, 0, 0), Vector3(2, 0, 0), Vector3(3, 0, 0), 0.25f), 3, 0, 0);
	EXPECT_V3_BITS(from.lerp(to, 0.5f), 1.5f, 15, -1.5f);
}

TEST(Vector3, OctahedralRoundTrips) {
	// Both poles and directions with negative z are included, because the lower half is folded
	// into the outer part of the square.
	const Vector3 directions[] = {
		Vector3(0, 0, 1),
		Vector3(0, 0, -1),
		Vector3(1, 0, 0),
		Vector3(0, -1, 0),
		Vector3(1, 2, 3).normalized(),
		Vector3(-1, 2, -3).normalized(),
		Vector3(0.3f, -0.9f, -0.1f).normalized(),
	};
	for (const Vector3 &d : directions) {
		const Vector2 uv = d.octahedron_encode();
		EXPECT_GE(uv.x, 0.0f);
		EXPECT_LE(uv.x, 1.0f);
		EXPECT_GE(uv.y, 0.0f);
		EXPECT_LE(uv.y, 1.0f);
		EXPECT_V3_NEAR(Vector3::octahedron_decode(uv), d.x, d.y, d.z, 1e-6);
		for (real_t sign : { 1.0f, -1.0f }) {
			const Vector2 signed_uv = d.octahedron_encode_with_sign(sign);
			// Starts at 0, which matches neither sign, so the check fails unless decoding writes
			// through the pointer.
			real_t decoded_sign = 0;
			const Vector3 decoded = Vector3::octahedron_decode_with_sign(signed_uv, &decoded_sign);
			EXPECT_EQ(decoded_sign, sign);
			EXPECT_V3_NEAR(decoded, d.x, d.y, d.z, 1e-4);
		}
	}
	// (0, 0, 1) lands in the middle of the square.
	const Vector2 centre = Vector3(0, 0, 1).octahedron_encode();
	EXPECT_BITS(centre.x, 0.5f);
	EXPECT_BITS(centre.y, 0.5f);
	// The zero vector has no direction; the division by its component sum is 0 / 0, so callers
	// must encode a nonzero vector.
	EXPECT_TRUE(Math::is_nan(Vector3().octahedron_encode().x));
}

TEST(Vector3, Arithmetic) {
	Vector3 v(1, 2, 3);
	// The steps give (2, 3, 4), (4, 6, 8), (4, 4, 4) and finally (1, 2, 4).
	v += Vector3(1, 1, 1);
	v *= 2;
	v -= Vector3(0, 2, 4);
	v /= Vector3(4, 2, 1);
	EXPECT_V3_BITS(v, 1, 2, 4);
	EXPECT_V3_BITS(2 * Vector3(1, -2, 0.5f), 2, -4, 1);
	EXPECT_BITS(Vector3(2, 3, 6).length(), 7.0f);
	EXPECT_BITS(Vector3(1, 1, 1).distance_to(Vector3(3, 4, 7)), 7.0f);
	EXPECT_BITS(Vector3(1, 2, 3).dot(Vector3(4, -5, 6)), 12.0f);
}

TEST(Vector3, TextForm) {
	const float INF = (float)Math_INF;
	// Whole values keep a ".0", negative zero loses its sign, and large values are written in full
	// without an exponent. 1e20 shows the digits of its nearest float.
	math_test::expect_text_forms<Vector3>({
			{ Vector3(1, 2.5f, -3), "(1.0, 2.5, -3.0)" },
			{ Vector3(-0.0f, NaN3, -INF), "(0.0, nan, -inf)" },
			{ Vector3(0.1f, 1234.5678f, 1e-7f), "(0.1, 1234.568, 0.0)" },
			{ Vector3(1e20f, -1e10f, 3.40282347e38f), "(100000002004087734272.0, -10000000000.0, 340282346638528859811704183484516925440.0)" },
	});
}

} // namespace
