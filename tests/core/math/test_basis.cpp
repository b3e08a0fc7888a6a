/*
 * Checks Basis, a 3x3 matrix stored by rows whose columns are the axes, against Euler angles,
 * quaternions, axis-angle pairs, scales and spherical harmonics. Angles and quaternions are not
 * unique for a rotation, so several tests convert there and back and compare the rebuilt matrices
 * instead. Reported errors and warnings are gathered by a local ErrorCapture and checked for their
 * count and text.
 */
#include "core/math/basis.h"

#include "tests/core/math/math_test_helpers.h"
#include "tests/core/math/math_test_types.h"
#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

namespace {

using math_test::basis_near;
using math_test::vector3_near;

// The gimbal lock test uses each entry as an index into a six-entry table, so that table relies on
// the enumerators having the values 0 to 5 in this sequence.
const EulerOrder ALL_ORDERS[] = { EULER_ORDER_XYZ, EULER_ORDER_XZY, EULER_ORDER_YXZ, EULER_ORDER_YZX, EULER_ORDER_ZXY, EULER_ORDER_ZYX };
const float HALF_PI = (float)(Math_PI / 2);

TEST(Basis, EulerRoundTripsInEveryOrder) {
	// All values stay inside +-pi/2 (about 1.5708), since any of the three may become the middle
	// angle, which is unique only in that range. Six orders with 6 x 6 x 6 triples give 1296 round
	// trips.
	const float angles[] = { -1.5f, -0.7f, 0.0f, 0.3f, 1.1f, 1.5f };
	for (EulerOrder order : ALL_ORDERS) {
		for (float a : angles) {
			for (float b : angles) {
				for (float c : angles) {
					const Vector3 euler(a, b, c);
					const Vector3 back = Basis::from_euler(euler, order).get_euler(order);
					EXPECT_TRUE(vector3_near(back, euler, 1e-4)) << "order " << order;
				}
			}
		}
	}
}

// With the middle angle at +-pi/2 the outer angles are locked together: the angles that
// come back differ, but rebuild the same rotation.
TEST(Basis, GimbalLockRebuildsTheSameRotation) {
	for (EulerOrder order : ALL_ORDERS) {
		for (float middle : { HALF_PI, -HALF_PI }) {
			for (float outer : { 0.0f, 0.4f, -1.2f }) {
				Vector3 euler(outer, outer * 0.5f, -outer);
				// The middle rotation is the one named second in the order.
				const int middle_axis[] = { 1, 2, 0, 2, 0, 1 };
				// Overwrites whichever of the three angles is in the middle; for ZXY the table
				// gives 0, so x becomes +-pi/2 while y and z keep their outer values.
				euler[middle_axis[order]] = middle;
				const Basis b = Basis::from_euler(euler, order);
				const Vector3 back = b.get_euler(order);
				EXPECT_TRUE(basis_near(Basis::from_euler(back, order), b, 1e-5)) << "order " << order;
			}
		}
	}
	const Vector3 locked = Basis::from_euler(Vector3(0, HALF_PI, 0), EULER_ORDER_XYZ).get_euler(EULER_ORDER_XYZ);
	EXPECT_BITS(locked.x, 0.0f);
	EXPECT_BITS(locked.y, HALF_PI);
	EXPECT_BITS(locked.z, 0.0f);
}

TEST(Basis, PureRotationsTakeTheSimplestAngles) {
	const Vector3 x_only = Basis(Vector3(1, 0, 0), 0.3f).get_euler(EULER_ORDER_YXZ);
	EXPECT_ULPS(x_only.x, 0.3f, 2);
	EXPECT_BITS(x_only.y, 0.0f);
	EXPECT_BITS(x_only.z, 0.0f);
	const Vector3 y_only = Basis(Vector3(0, 1, 0), -0.8f).get_euler(EULER_ORDER_XYZ);
	EXPECT_BITS(y_only.x, 0.0f);
	EXPECT_ULPS(y_only.y, -0.8f, 2);
	EXPECT_BITS(y_only.z, 0.0f);
	// The default order is YXZ.
	EXPECT_TRUE(vector3_near(Basis::from_euler(Vector3(0.1f, 0.2f, 0.3f)).get_euler(), Vector3(0.1f, 0.2f, 0.3f), 1e-6));
}

TEST(Basis, InvalidEulerOrderIsReported) {
	ErrorCapture capture;
	const Vector3 euler = Basis().get_euler((EulerOrder)7);
	EXPECT_TRUE(euler == Vector3());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Method/function failed. Returning: Vector3()");
	EXPECT_EQ(capture.last().message, "Invalid parameter for get_euler(order)");

	// Nine different values make a partial write visible: a rejected order must leave the matrix
	// as it was.
	Basis b(1, 2, 3, 4, 5, 6, 7, 8, 10);
	const Basis before = b;
	b.set_euler(Vector3(1, 2, 3), (EulerOrder)-1);
	EXPECT_TRUE(b == before);
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.last().error, "Method/function failed.");
	EXPECT_EQ(capture.last().message, "Invalid Euler order parameter.");
}

TEST(Basis, QuaternionConversions) {
	const Quaternion identity = Basis().get_quaternion();
	EXPECT_TRUE(identity == Quaternion(0, 0, 0, 1));
	// Trace -1: the largest-diagonal branch.
	const Quaternion half_turn = Basis::from_euler(Vector3(0, (float)Math_PI, 0)).get_quaternion();
	// q and -q stand for the same rotation, so the sign of y is left open.
	EXPECT_NEAR(Math::abs(half_turn.y), 1.0f, 1e-6f);
	EXPECT_NEAR(half_turn.w, 0.0f, 1e-6f);

	for (const Vector3 &euler : { Vector3(0.3f, -1.2f, 2.5f), Vector3(3.0f, 0.1f, -3.0f), Vector3(-2.9f, 1.4f, 0.0f) }) {
		const Basis b = Basis::from_euler(euler);
		const Basis back(b.get_quaternion());
		EXPECT_TRUE(basis_near(back, b, 1e-6));
	}
	// A non-unit quaternion still gives the rotation.
	const Basis scaled_q(Quaternion(0, 0, 2 * (float)Math_SQRT12, 2 * (float)Math_SQRT12));
	EXPECT_TRUE(basis_near(scaled_q, Basis(Vector3(0, 0, 1), HALF_PI), 1e-6));
	EXPECT_TRUE(Math::is_nan(Basis(Quaternion(0, 0, 0, 0)).rows[0].x));

	// Reflections are folded away by the rotation readers.
	const Basis rotation = Basis::from_euler(Vector3(0.2f, 0.4f, 0.6f));
	// The -2 makes the determinant negative. Removing the size leaves axes scaled by (-1, 1, 1),
	// and negating the whole matrix makes the determinant positive again, which is the form a
	// quaternion can express.
	const Basis mirrored = rotation * Basis::from_scale(Vector3(-2, 2, 2));
	EXPECT_TRUE(math_test::quaternion_near(mirrored.get_rotation_quaternion(), (rotation * Basis::from_scale(Vector3(-1, 1, 1)) * -1.0f).get_quaternion(), 1e-6));
	EXPECT_TRUE(vector3_near(rotation.scaled_local(Vector3(3, 3, 3)).get_euler_normalized(), Vector3(0.2f, 0.4f, 0.6f), 1e-5));

	Basis composed;
	composed.set_quaternion_scale(Quaternion(Vector3(0, 1, 0), 0.5f), Vector3(1, 2, 3));
	EXPECT_TRUE(basis_near(composed, Basis(Vector3(0, 1, 0), 0.5f) * Basis::from_scale(Vector3(1, 2, 3)), 1e-6));
	composed.set_euler_scale(Vector3(0.1f, 0.2f, 0.3f), Vector3(2, 2, 2), EULER_ORDER_ZXY);
	EXPECT_TRUE(basis_near(composed, Basis::from_euler(Vector3(0.1f, 0.2f, 0.3f), EULER_ORDER_ZXY).scaled_local(Vector3(2, 2, 2)), 1e-6));
}

TEST(Basis, AxisAngle) {
	Vector3 axis;
	// -1 is not an angle the identity can give, so the zero below proves that the call wrote it.
	// The identity has no axis of its own and reports Y.
	real_t angle = -1;
	Basis().get_axis_angle(axis, angle);
	EXPECT_TRUE(axis == Vector3(0, 1, 0));
	EXPECT_BITS(angle, 0.0f);

	Basis(Vector3(0, 0, 1), (float)Math_PI).get_axis_angle(axis, angle);
	EXPECT_TRUE(axis == Vector3(0, 0, 1));
	EXPECT_BITS(angle, 3.1415927f);

	const Vector3 tilted = Vector3(1, 2, 3).normalized();
	Basis(tilted, 1.0f).get_axis_angle(axis, angle);
	EXPECT_TRUE(vector3_near(axis, tilted, 1e-5));
	EXPECT_NEAR(angle, 1.0f, 1e-5f);
	// The angle comes back non-negative, so a turn of -2 about an axis is reported as 2 about its
	// opposite.
	Basis(tilted, -2.0f).get_axis_angle(axis, angle);
	EXPECT_TRUE(vector3_near(axis, -tilted, 1e-5));
	EXPECT_NEAR(angle, 2.0f, 1e-5f);
}

TEST(Basis, ScaleAndOrthonormalization) {
	// A reflection cannot be pinned on one axis, so the sign of the determinant goes onto all
	// three lengths; here it is -1 and each length is 1.
	const Basis flip_x(-1, 0, 0, 0, 1, 0, 0, 0, 1);
	EXPECT_TRUE(flip_x.get_scale() == Vector3(-1, -1, -1));
	// With a zero column the determinant is 0, and its sign wipes out all of get_scale(), while
	// get_scale_abs() still shows the two intact lengths.
	const Basis flat(Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 0));
	EXPECT_TRUE(flat.get_scale() == Vector3(0, 0, 0));
	EXPECT_TRUE(flat.get_scale_abs() == Vector3(1, 1, 0));

	// Three vectors are taken as columns. Working from X on, the X part (1, 0, 0) is removed from
	// (1, 1, 0), which leaves (0, 1, 0).
	EXPECT_TRUE(Basis(Vector3(2, 0, 0), Vector3(1, 1, 0), Vector3(0, 0, 3)).orthonormalized() == Basis());

	Basis skewed(Vector3(2, 0, 0), Vector3(1, 3, 0), Vector3(0, 0, 4));
	skewed.orthogonalize();
	EXPECT_TRUE(skewed.is_orthogonal());
	EXPECT_TRUE(vector3_near(skewed.get_scale(), Vector3(2, Math::sqrt(10.0f), 4), 1e-5));

	const Basis m(1, 2, 3, 4, 5, 6, 7, 8, 9);
	// Global scaling multiplies rows, local scaling columns.
	EXPECT_TRUE(m.scaled(Vector3(1, 10, 100)) == Basis(1, 2, 3, 40, 50, 60, 700, 800, 900));
	EXPECT_TRUE(m.scaled_local(Vector3(1, 10, 100)) == Basis(1, 20, 300, 4, 50, 600, 7, 80, 900));
	// The uniform scale is the mean of the three, (2 + 4 + 6) / 3 = 4.
	EXPECT_BITS(Basis::from_scale(Vector3(2, 4, 6)).get_uniform_scale(), 4.0f);
	EXPECT_BITS(m.tdotx(Vector3(1, 1, 1)), 12.0f);
	EXPECT_BITS(m.tdoty(Vector3(1, 0, 0)), 2.0f);
	EXPECT_BITS(m.tdotz(Vector3(0, 0, 1)), 9.0f);
	EXPECT_TRUE(m.transposed() == Basis(1, 4, 7, 2, 5, 8, 3, 6, 9));
}

TEST(Basis, ShapeTests) {
	// Conformal means perpendicular axes of equal length, orthogonal just perpendicular,
	// orthonormal perpendicular and of unit length; the sign of a scale affects none of them.
	struct Case {
		Basis b;
		bool conformal, orthogonal, orthonormal;
	};
	const Case cases[] = {
		{ Basis(), true, true, true },
		{ Basis::from_euler(Vector3(0.3f, 0.2f, 0.1f)), true, true, true },
		{ Basis::from_scale(Vector3(2, 2, -2)), true, true, false },
		{ Basis::from_scale(Vector3(1, 2, 3)), false, true, false },
		{ Basis(Vector3(1, 0, 0), Vector3(1, 1, 0), Vector3(0, 0, 1)), false, false, false },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(c.b.is_conformal(), c.conformal);
		EXPECT_EQ(c.b.is_orthogonal(), c.orthogonal);
		EXPECT_EQ(c.b.is_orthonormal(), c.orthonormal);
	}
	Basis nan_basis;
	nan_basis.rows[2].z = (float)Math_NAN;
	EXPECT_FALSE(nan_basis == nan_basis);
	EXPECT_TRUE(nan_basis != nan_basis);
	EXPECT_FALSE(nan_basis.is_finite());
	EXPECT_TRUE(Basis().is_equal_approx(Basis(1.000001f, 0, 0, 0, 1, 0, 0, 0, 1)));
}

TEST(Basis, InverseAndProducts) {
	// Expanding along the first row gives 2 * (3 * 4 - 0) + 1 * (1 * 1 - 0) = 25.
	const Basis m(2, 0, 1, 1, 3, 0, 0, 1, 4);
	EXPECT_BITS(m.determinant(), 25.0f);
	EXPECT_TRUE(basis_near(m * m.inverse(), Basis(), 1e-6));
	EXPECT_TRUE(basis_near(m.inverse() * m, Basis(), 1e-6));
	// The second row is twice the first, so no inverse exists. inverse() still returns a matrix,
	// with entries that are not all finite.
	const Basis singular(1, 2, 3, 2, 4, 6, 0, 0, 1);
	EXPECT_BITS(singular.determinant(), 0.0f);
	EXPECT_FALSE(singular.inverse().is_finite());

	// Products apply the right operand first.
	const Basis rot_x(Vector3(1, 0, 0), 0.7f);
	const Basis rot_y(Vector3(0, 1, 0), -0.4f);
	const Vector3 v(1, 2, 3);
	EXPECT_TRUE(vector3_near((rot_x * rot_y).xform(v), rot_x.xform(rot_y.xform(v)), 1e-6));
	EXPECT_TRUE(vector3_near(rot_x.xform_inv(rot_x.xform(v)), v, 1e-6));
	// rotated() puts the new turn on the left, in the outer space, while rotate_local() further
	// down puts it on the right, in the basis's own axes.
	EXPECT_TRUE(basis_near(rot_y.rotated(Vector3(1, 0, 0), 0.7f), rot_x * rot_y, 0));
	Basis local = rot_y;
	local.rotate_local(Vector3(1, 0, 0), 0.7f);
	EXPECT_TRUE(basis_near(local, rot_y * rot_x, 0));
}

TEST(Basis, LookingAt) {
	ErrorCapture capture;
	EXPECT_TRUE(Basis::looking_at(Vector3(0, 0, -1), Vector3(0, 1, 0), false) == Basis());
	EXPECT_TRUE(Basis::looking_at(Vector3(0, 0, -1), Vector3(0, 1, 0), true) == Basis(-1, 0, 0, 0, 1, 0, 0, 0, -1));
	// The -Z axis points at the target.
	const Basis aimed = Basis::looking_at(Vector3(3, -2, 1));
	EXPECT_TRUE(vector3_near(-aimed.get_column(2), Vector3(3, -2, 1).normalized(), 1e-6));
	EXPECT_TRUE(aimed.is_orthonormal());
	EXPECT_EQ(capture.count(), 0u);

	// The cross product of target and up is zero here; a warning is given, but an orthonormal
	// basis still comes back.
	const Basis colinear = Basis::looking_at(Vector3(0, 0, -5), Vector3(0, 0, -1));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Target and up vectors are colinear. This is not advised as it may cause unwanted rotation around local Z axis.");
	EXPECT_EQ(capture.last().type, REPORT_WARNING);
	EXPECT_TRUE(colinear.is_orthonormal());

	capture.clear();
	// A zero up vector also makes a zero cross product, so the colinear warning comes first and
	// the zero-vector error follows it.
	Basis::looking_at(Vector3(1, 0, 0), Vector3(0, 0, 0));
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports()[0].type, REPORT_WARNING);
	EXPECT_EQ(capture.reports()[1].message, "The Vector3 must not be zero.");
	EXPECT_EQ(capture.reports()[1].type, REPORT_ERROR);
}

TEST(Basis, RotateToAlign) {
	Basis b = Basis::from_euler(Vector3(0.1f, 0.2f, 0.3f));
	const Basis before = b;
	// Opposite vectors have a zero cross product and so no single axis to turn about; the basis
	// stays unchanged instead of making a half turn.
	b.rotate_to_align(Vector3(1, 0, 0), Vector3(-1, 0, 0));
	EXPECT_TRUE(b == before);
	Basis turn;
	turn.rotate_to_align(Vector3(1, 0, 0), Vector3(0, 1, 0));
	EXPECT_TRUE(vector3_near(turn.xform(Vector3(1, 0, 0)), Vector3(0, 1, 0), 1e-6));
}

TEST(Basis, Interpolation) {
	const Basis half = Basis().slerp(Basis(Vector3(0, 1, 0), HALF_PI), 0.5f);
	EXPECT_TRUE(basis_near(half, Basis(Vector3(0, 1, 0), HALF_PI / 2), 1e-6));
	// Row lengths move linearly.
	EXPECT_TRUE(basis_near(Basis().slerp(Basis() * 2.0f, 0.5f), Basis() * 1.5f, 1e-6));
	EXPECT_TRUE(basis_near(Basis().lerp(Basis() * 3.0f, 0.5f), Basis() * 2.0f, 0));
}

TEST(Basis, Diagonalize) {
	Basis diagonal = Basis::from_scale(Vector3(1, 2, 3));
	EXPECT_TRUE(diagonal.diagonalize() == Basis());
	EXPECT_TRUE(diagonal == Basis::from_scale(Vector3(1, 2, 3)));

	const Basis symmetric(4, 1, 2, 1, 3, 0.5f, 2, 0.5f, 5);
	// diagonalize() overwrites the matrix and returns the rotation, so the input is kept for the
	// rebuild below.
	Basis d = symmetric;
	const Basis rotation = d.diagonalize();
	EXPECT_NEAR(d.rows[0][1], 0.0f, 1e-4f);
	EXPECT_NEAR(d.rows[0][2], 0.0f, 1e-4f);
	EXPECT_NEAR(d.rows[1][2], 0.0f, 1e-4f);
	EXPECT_TRUE(rotation.is_orthonormal());
	// The eigenvalues sum to the trace.
	EXPECT_NEAR(d.rows[0][0] + d.rows[1][1] + d.rows[2][2], 12.0f, 1e-4f);
	// The returned rotation goes plain on the right and transposed on the left to get the input
	// back.
	EXPECT_TRUE(basis_near(rotation.transposed() * d * rotation, symmetric, 1e-4));
}

TEST(Basis, SphericalHarmonicsRotation) {
	const real_t original[9] = { 0.5f, 0.1f, -0.2f, 0.3f, 0.05f, -0.15f, 0.25f, -0.35f, 0.45f };
	real_t values[9];
	// rotate_sh() works in place, and the same copy goes through three calls in a row. The last
	// one, with the transpose as inverse, undoes the second, so their order matters.
	memcpy(values, original, sizeof(values));
	Basis().rotate_sh(values);
	for (int i = 0; i < 9; i++) {
		EXPECT_NEAR(values[i], original[i], 1e-6f) << i;
	}
	// A rotation and its inverse bring the coefficients back; each band keeps its energy.
	const Basis rotation = Basis::from_euler(Vector3(0.4f, -1.1f, 2.0f));
	rotation.rotate_sh(values);
	// Coefficient 0 is the constant term, which no rotation changes; 1 to 3 and 4 to 8 form the
	// next two bands.
	EXPECT_BITS(values[0], original[0]);
	float band1 = 0, band2 = 0, band1_original = 0, band2_original = 0;
	for (int i = 1; i < 4; i++) {
		band1 += values[i] * values[i];
		band1_original += original[i] * original[i];
	}
	for (int i = 4; i < 9; i++) {
		band2 += values[i] * values[i];
		band2_original += original[i] * original[i];
	}
	EXPECT_NEAR(band1, band1_original, 1e-5f);
	EXPECT_NEAR(band2, band2_original, 1e-5f);
	rotation.transposed().rotate_sh(values);
	for (int i = 0; i < 9; i++) {
		EXPECT_NEAR(values[i], original[i], 1e-5f) << i;
	}
}

// The labelled parts are the columns (the axes), not the stored rows.
TEST(Basis, TextForm) {
	// Infinity prints as inf, and the -0.0 in the same case prints without its sign.
	const float INF = (float)Math_INF;
	math_test::expect_text_forms<Basis>({
			{ Basis(), "[X: (1.0, 0.0, 0.0), Y: (0.0, 1.0, 0.0), Z: (0.0, 0.0, 1.0)]" },
			{ Basis(1, 2, 3, 4, 5, 6, 7, 8, 9), "[X: (1.0, 4.0, 7.0), Y: (2.0, 5.0, 8.0), Z: (3.0, 6.0, 9.0)]" },
			{ Basis(0.5f, -1, 0, -0.0f, 0, 1, INF, 0, 0.1f), "[X: (0.5, 0.0, inf), Y: (-1.0, 0.0, 0.0), Z: (0.0, 1.0, 0.1)]" },
	});
}

} // namespace
