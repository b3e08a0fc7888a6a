#include "core/math/quaternion.h"

#include "core/math/basis.h"

#include "tests/core/math/math_test_helpers.h"
#include "tests/core/math/math_test_types.h"

#include <gtest/gtest.h>

namespace {

using math_test::quaternion_near;
using math_test::vector3_near;

TEST(Quaternion, AxisAngleAndEuler) {
	EXPECT_TRUE(Quaternion(Vector3(0, 0, 0), 1.0f) == Quaternion(0, 0, 0, 0));
	EXPECT_TRUE(quaternion_near(Quaternion(Vector3(0, 2, 0), 1.0f), Quaternion(Vector3(0, 1, 0), 1.0f), 1e-7));
	const Quaternion q(Vector3(0, 1, 0), (float)(Math_PI / 2));
	EXPECT_TRUE(quaternion_near(q, Quaternion(0, (float)Math_SQRT12, 0, (float)Math_SQRT12), 1e-7));

	const Vector3 euler(0.3f, -0.8f, 1.2f);
	const Quaternion from_euler = Quaternion::from_euler(euler);
	EXPECT_TRUE(quaternion_near(from_euler, Basis::from_euler(euler).get_quaternion(), 1e-6));
	EXPECT_TRUE(vector3_near(from_euler.get_euler(), euler, 1e-5));
	EXPECT_TRUE(vector3_near(from_euler.get_euler(EULER_ORDER_ZYX), Basis::from_euler(euler).get_euler(EULER_ORDER_ZYX), 1e-5));
}

TEST(Quaternion, ShortestArcBetweenTwoDirections) {
	// A general pair: the rotation takes the one direction onto the other.
	const Vector3 from(1, 2, -0.5f);
	const Vector3 to(-3, 0.25f, 2);
	const Quaternion arc(from, to);
	EXPECT_TRUE(vector3_near(arc.xform(from.normalized()), to.normalized(), 1e-6));
	EXPECT_NEAR(arc.length(), 1.0, 1e-6);

	// Within 0.99999 of parallel: the identity, or a half turn about an axis perpendicular to
	// the first direction (crossed with the coordinate axis least aligned with it).
	EXPECT_TRUE(Quaternion(Vector3(1, 0, 0), Vector3(2, 0.001f, 0)) == Quaternion());
	EXPECT_TRUE(Quaternion(Vector3(1, 0, 0), Vector3(-1, 0, 0)) == Quaternion(0, 0, 1, 0));
	EXPECT_TRUE(Quaternion(Vector3(0, 0, 1), Vector3(0, 0, -3)) == Quaternion(0, 1, 0, 0));
	const Quaternion half_turn(Vector3(1, 1, 1), Vector3(-2, -2, -2));
	EXPECT_EQ(half_turn.w, 0.0f);
	EXPECT_NEAR(Vector3(half_turn.x, half_turn.y, half_turn.z).dot(Vector3(1, 1, 1)), 0.0, 1e-6);

	// A zero vector is not refused: a zero axis and the w of a quarter turn.
	EXPECT_TRUE(quaternion_near(Quaternion(Vector3(), Vector3(0, 1, 0)), Quaternion(0, 0, 0, (float)Math_SQRT12), 1e-7));
}

TEST(Quaternion, AlgebraMatchesMatrices) {
	const Quaternion a = Quaternion::from_euler(Vector3(0.1f, 0.7f, -0.3f));
	const Quaternion b = Quaternion::from_euler(Vector3(-1.0f, 0.2f, 0.9f));
	EXPECT_TRUE(quaternion_near(a * b, (Basis(a) * Basis(b)).get_quaternion(), 1e-6));
	const Vector3 v(1, -2, 3);
	EXPECT_TRUE(vector3_near(a.xform(v), Basis(a).xform(v), 1e-5));
	EXPECT_TRUE(vector3_near(a.xform_inv(a.xform(v)), v, 1e-5));
	EXPECT_TRUE(quaternion_near(a * a.inverse(), Quaternion(), 1e-6));
	Quaternion c = a;
	c *= b;
	EXPECT_TRUE(c == a * b);

	EXPECT_TRUE(Quaternion(1, 2, 3, 4) + Quaternion(1, 1, 1, 1) == Quaternion(2, 3, 4, 5));
	EXPECT_TRUE(Quaternion(1, 2, 3, 4) * 2.0f == Quaternion(2, 4, 6, 8));
	EXPECT_TRUE(-Quaternion(1, 2, 3, 4) == Quaternion(-1, -2, -3, -4));
	EXPECT_BITS(Quaternion(1, 2, 3, 4).dot(Quaternion(1, 1, 1, 1)), 10.0f);
	EXPECT_BITS(Quaternion(0, 3, 0, 4).length(), 5.0f);
	EXPECT_TRUE(Quaternion(0, 3, 0, 4).normalized().is_normalized());
	EXPECT_TRUE(Math::is_nan(Quaternion(0, 0, 0, 0).normalized().w));
	EXPECT_TRUE(Quaternion(1, 2, 3, 4).inverse() == Quaternion(-1, -2, -3, 4));
}

TEST(Quaternion, AngleAndAxis) {
	EXPECT_BITS(Quaternion().get_angle(), 0.0f);
	EXPECT_BITS(Quaternion(0, 0, 0, -1).get_angle(), 6.2831855f);
	EXPECT_TRUE(Quaternion().get_axis() == Vector3(0, 0, 0));
	const Quaternion q(Vector3(1, 0, 0), 1.0f);
	EXPECT_NEAR(q.get_angle(), 1.0f, 1e-6f);
	EXPECT_TRUE(vector3_near(q.get_axis(), Vector3(1, 0, 0), 1e-6));
	EXPECT_BITS(q.angle_to(q), 0.0f);
	EXPECT_BITS(q.angle_to(-q), 0.0f);
	EXPECT_NEAR(Quaternion().angle_to(q), 1.0f, 1e-3f);
}

TEST(Quaternion, ExpAndLog) {
	EXPECT_TRUE(Quaternion(0, 0, 0, 5).exp() == Quaternion());
	EXPECT_TRUE(Quaternion(0, 0, 0, -3).exp() == Quaternion());
	EXPECT_TRUE(Quaternion().log() == Quaternion(0, 0, 0, 0));
	const Quaternion q(Vector3(0, 0, 1), 0.8f);
	EXPECT_TRUE(quaternion_near(q.log().exp(), q, 1e-6));
}

TEST(Quaternion, Slerp) {
	const Quaternion q = Quaternion::from_euler(Vector3(0.3f, 0.5f, 0.7f));
	// q and -q are the same rotation: the shorter arc folds -q onto q.
	EXPECT_TRUE(quaternion_near(q.slerp(-q, 0.3f), q, 1e-6));
	EXPECT_TRUE(q.slerpni(-q, 0.3f) == q);

	const Quaternion near_q = Quaternion::from_euler(Vector3(0.3f, 0.5f, 0.7001f));
	ASSERT_LE(1.0f - q.dot(near_q), (float)CMP_EPSILON);
	const Quaternion blend = q.slerp(near_q, 0.25f);
	for (int i = 0; i < 4; i++) {
		EXPECT_BITS(blend[i], 0.75f * q[i] + 0.25f * near_q[i]);
	}

	const Quaternion from;
	const Quaternion to(Vector3(0, 1, 0), 2.0f);
	EXPECT_TRUE(quaternion_near(from.slerp(to, 0.5f), Quaternion(Vector3(0, 1, 0), 1.0f), 1e-6));
	EXPECT_TRUE(quaternion_near(from.slerpni(to, 0.5f), Quaternion(Vector3(0, 1, 0), 1.0f), 1e-6));
	EXPECT_TRUE(quaternion_near(from.slerp(to, 1.0f), to, 1e-6));
	// slerp takes the short way, slerpni does not.
	const Quaternion far(Vector3(0, 1, 0), 5.0f);
	EXPECT_TRUE(quaternion_near(from.slerp(far, 0.5f), Quaternion(Vector3(0, 1, 0), (5.0f - (float)Math_TAU) * 0.5f), 1e-5));
	EXPECT_TRUE(quaternion_near(from.slerpni(far, 0.5f), Quaternion(Vector3(0, 1, 0), 2.5f), 1e-5));
}

TEST(Quaternion, SphericalCubicInterpolation) {
	const Quaternion pre(Vector3(0, 1, 0), -0.5f);
	const Quaternion from;
	const Quaternion to(Vector3(0, 1, 0), 0.5f);
	const Quaternion post(Vector3(0, 1, 0), 1.0f);
	EXPECT_TRUE(quaternion_near(from.spherical_cubic_interpolate(to, pre, post, 0), from, 1e-6));
	EXPECT_TRUE(quaternion_near(from.spherical_cubic_interpolate(to, pre, post, 1), to, 1e-6));
	// Evenly spaced keys on one axis: halfway is the half angle.
	EXPECT_TRUE(quaternion_near(from.spherical_cubic_interpolate(to, pre, post, 0.5f), Quaternion(Vector3(0, 1, 0), 0.25f), 1e-5));
	EXPECT_TRUE(quaternion_near(from.spherical_cubic_interpolate_in_time(to, pre, post, 0.5f, 1, -1, 2), Quaternion(Vector3(0, 1, 0), 0.25f), 1e-5));
	EXPECT_TRUE(quaternion_near(from.spherical_cubic_interpolate_in_time(to, pre, post, 1, 1, -1, 2), to, 1e-6));
	// A key given as its negation is flipped onto the shorter path first.
	EXPECT_TRUE(quaternion_near(from.spherical_cubic_interpolate(-to, pre, post, 1), to, 1e-6));
}

// Unlike the vectors, integral components print without ".0": only values that are 64-bit
// integers take that path, so a larger integral float keeps the ".0" of the fixed-point text.
TEST(Quaternion, TextForm) {
	const float NaN = (float)Math_NAN;
	const float INF = (float)Math_INF;
	math_test::expect_text_forms<Quaternion>({
			{ Quaternion(), "(0, 0, 0, 1)" },
			{ Quaternion(0.5f, -0.5f, 0.5f, -0.5f), "(0.5, -0.5, 0.5, -0.5)" },
			{ Quaternion(-0.0f, -2, NaN, -INF), "(0, -2, nan, -inf)" },
			{ Quaternion(1e-7f, 0.1f, 1234.5678f, 1e10f), "(0.0, 0.1, 1234.568, 10000000000)" },
			{ Quaternion(1e20f, -9223372036854775808.0f, 0, INF), "(100000002004087734272.0, -9223372036854775808, 0, inf)" },
	});
}

} // namespace
