/*
 * Checks the 3D affine transform, a basis plus an origin, through composition, inversion, global
 * and local edits, aiming, interpolation and printing. Basis numbers are given row by row, but the
 * axes are its columns, so the three-vector constructors and the printed text read the other way
 * across. Exact comparison is used for whole-number results and equivalent calls, and the near
 * helpers where rotation brings rounding.
 */
#include "core/math/transform_3d.h"

#include "tests/core/math/math_test_helpers.h"
#include "tests/core/math/math_test_types.h"
#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

namespace {

using math_test::basis_near;
using math_test::vector3_near;

// Compares the basis first and returns its failure message if it differs; the origin is checked
// only once the basis matches.
testing::AssertionResult transform_near(const Transform3D &p_actual, const Transform3D &p_expected, double p_tolerance) {
	testing::AssertionResult b = basis_near(p_actual.basis, p_expected.basis, p_tolerance);
	if (!b) {
		return b;
	}
	return vector3_near(p_actual.origin, p_expected.origin, p_tolerance);
}

const float HALF_PI = (float)(Math_PI / 2);

TEST(Transform3D, ConstructionAndComposition) {
	const Transform3D t(1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13);
	EXPECT_TRUE(t.basis == Basis(1, 2, 3, 4, 5, 6, 7, 8, 10));
	EXPECT_TRUE(t.origin == Vector3(11, 12, 13));
	const Transform3D axes(Vector3(1, 2, 3), Vector3(4, 5, 6), Vector3(7, 8, 9), Vector3(1, 1, 1));
	EXPECT_TRUE(axes.basis.get_column(1) == Vector3(4, 5, 6));
	EXPECT_TRUE(Transform3D().basis == Basis());
	// The x axis picks the first column, (1, 4, 7), and adding the origin (11, 12, 13) gives (12,
	// 16, 20).
	EXPECT_TRUE(t.xform(Vector3(1, 0, 0)) == Vector3(12, 16, 20));

	// The right operand is applied first.
	const Transform3D a(Basis(Vector3(0, 1, 0), 0.3f), Vector3(1, 2, 3));
	const Transform3D b(Basis::from_scale(Vector3(2, 1, 1)), Vector3(-1, 0, 4));
	const Vector3 p(0.5f, -1, 2);
	EXPECT_TRUE(vector3_near((a * b).xform(p), a.xform(b.xform(p)), 1e-5));
	Transform3D c = a;
	c *= b;
	EXPECT_TRUE(c == a * b);
	EXPECT_TRUE((t * 2.0f).origin == Vector3(22, 24, 26));
	EXPECT_TRUE((t / 2.0f).basis.rows[0] == Vector3(0.5f, 1, 1.5f));
	EXPECT_TRUE(a.is_equal_approx(Transform3D(a.basis, a.origin + Vector3(0.000001f, 0, 0))));
	EXPECT_FALSE(Transform3D(Basis(), Vector3((float)Math_NAN, 0, 0)).is_finite());
	// NaN never equals itself, so two transforms built alike still compare as different.
	EXPECT_TRUE(Transform3D(Basis(), Vector3((float)Math_NAN, 0, 0)) != Transform3D(Basis(), Vector3((float)Math_NAN, 0, 0)));
}

TEST(Transform3D, InverseOnlyForRigidAffineInverseForAll) {
	const Transform3D rigid(Basis::from_euler(Vector3(0.3f, -0.6f, 1.1f)), Vector3(4, -2, 7));
	EXPECT_TRUE(transform_near(rigid * rigid.inverse(), Transform3D(), 1e-5));
	EXPECT_TRUE(vector3_near(rigid.xform_inv(rigid.xform(Vector3(1, 2, 3))), Vector3(1, 2, 3), 1e-5));

	// The scale makes the basis no longer a pure rotation, so affine_inverse restores the identity
	// while inverse misses it even at the loose tolerance of 1e-2.
	const Transform3D scaled(Basis::from_euler(Vector3(0.3f, -0.6f, 1.1f)).scaled(Vector3(2, 3, 0.5f)), Vector3(4, -2, 7));
	EXPECT_TRUE(transform_near(scaled * scaled.affine_inverse(), Transform3D(), 1e-5));
	EXPECT_FALSE(transform_near(scaled * scaled.inverse(), Transform3D(), 1e-2));
	Transform3D in_place = scaled;
	in_place.affine_invert();
	EXPECT_TRUE(in_place == scaled.affine_inverse());
	// Flattening the y axis makes the determinant 0, so there is no finite inverse.
	EXPECT_FALSE(Transform3D(Basis::from_scale(Vector3(1, 0, 1)), Vector3()).affine_inverse().is_finite());
}

TEST(Transform3D, GlobalAndLocalEdits) {
	const Transform3D t(Basis(), Vector3(1, 2, 3));
	// A quarter turn about y maps (x, y, z) to (z, y, -x), so the origin (1, 2, 3) becomes (3, 2,
	// -1).
	EXPECT_TRUE(vector3_near(t.rotated(Vector3(0, 1, 0), HALF_PI).origin, Vector3(3, 2, -1), 1e-6));
	EXPECT_TRUE(t.rotated_local(Vector3(0, 1, 0), HALF_PI).origin == Vector3(1, 2, 3));
	EXPECT_TRUE(basis_near(t.rotated_local(Vector3(0, 1, 0), HALF_PI).basis, Basis(Vector3(0, 1, 0), HALF_PI), 0));
	Transform3D rotated = t;
	rotated.rotate(Vector3(0, 1, 0), HALF_PI);
	EXPECT_TRUE(rotated == t.rotated(Vector3(0, 1, 0), HALF_PI));

	EXPECT_TRUE(t.scaled(Vector3(2, 2, 2)).origin == Vector3(2, 4, 6));
	EXPECT_TRUE(t.scaled(Vector3(2, 2, 2)).basis == Basis::from_scale(Vector3(2, 2, 2)));
	// Local scaling leaves the origin alone, where the global form above doubles it.
	EXPECT_TRUE(t.scaled_local(Vector3(2, 2, 2)).origin == Vector3(1, 2, 3));

	const Transform3D turned(Basis(Vector3(0, 1, 0), HALF_PI), Vector3(1, 2, 3));
	EXPECT_TRUE(turned.translated(Vector3(1, 0, 0)).origin == Vector3(2, 2, 3));
	// After the quarter turn the local x axis points along -z, so a step of 1 takes z from 3 to 2.
	EXPECT_TRUE(vector3_near(turned.translated_local(Vector3(1, 0, 0)).origin, Vector3(1, 2, 2), 1e-6));
	Transform3D moved = turned;
	moved.translate_local(1, 0, 0);
	EXPECT_TRUE(moved == turned.translated_local(Vector3(1, 0, 0)));

	Transform3D sheared(Basis(Vector3(1, 0, 0), Vector3(1, 2, 0), Vector3(0, 0, 3)), Vector3(5, 5, 5));
	// The y axis loses its part along x, (1, 2, 0) - (1, 0, 0) = (0, 2, 0), and normalising all
	// three axes then gives the identity.
	EXPECT_TRUE(sheared.orthonormalized().basis == Basis());
	EXPECT_TRUE(sheared.orthonormalized().origin == Vector3(5, 5, 5));
	sheared.orthogonalize();
	EXPECT_TRUE(sheared.basis.is_orthogonal());
}

TEST(Transform3D, LookingAt) {
	ErrorCapture capture;
	const Transform3D at(Basis(), Vector3(1, 1, 1));
	// The target lies straight along -z, which is the default forward direction, so no rotation is
	// needed.
	const Transform3D aimed = at.looking_at(Vector3(1, 1, -4));
	EXPECT_TRUE(aimed.basis == Basis());
	EXPECT_TRUE(aimed.origin == Vector3(1, 1, 1));
	Transform3D eye;
	// The last argument makes +z the facing side, so the z column points from the eye toward the
	// target, along (0, 0, -1).
	eye.set_look_at(Vector3(0, 0, 5), Vector3(0, 0, 0), Vector3(0, 1, 0), true);
	EXPECT_TRUE(eye.origin == Vector3(0, 0, 5));
	EXPECT_TRUE(vector3_near(eye.basis.get_column(2), Vector3(0, 0, -1), 0));
	EXPECT_EQ(capture.count(), 0u);
	// The target is straight above and parallel to the up vector, which leaves the sideways axis
	// undetermined. This is reported as a warning, and the returned transform is not examined.
	at.looking_at(Vector3(1, 5, 1), Vector3(0, 1, 0));
	EXPECT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().type, REPORT_WARNING);
}

TEST(Transform3D, InterpolationSeparatesScaleRotationAndOrigin) {
	const Transform3D from(Basis(Vector3(0, 1, 0), 0.2f).scaled_local(Vector3(1, 2, 3)), Vector3(0, 0, 0));
	const Transform3D to(Basis(Vector3(0, 1, 0), 1.0f).scaled_local(Vector3(3, 2, 1)), Vector3(4, 8, -4));
	EXPECT_TRUE(transform_near(from.interpolate_with(to, 0), from, 1e-5));
	EXPECT_TRUE(transform_near(from.interpolate_with(to, 1), to, 1e-5));
	// Each part is blended on its own: the angle is (0.2 + 1.0) / 2 = 0.6, the scales (1, 2, 3)
	// and (3, 2, 1) meet at 2, and the origin is halved.
	const Transform3D half = from.interpolate_with(to, 0.5f);
	EXPECT_TRUE(transform_near(half, Transform3D(Basis(Vector3(0, 1, 0), 0.6f).scaled_local(Vector3(2, 2, 2)), Vector3(2, 4, -2)), 1e-5));
	// Shear is dropped.
	const Transform3D sheared(Basis(Vector3(1, 0, 0), Vector3(1, 1, 0), Vector3(0, 0, 1)), Vector3());
	// Even at weight 0 the result is rebuilt from scale and rotation, so a sheared start is not
	// returned unchanged.
	EXPECT_TRUE(sheared.interpolate_with(sheared, 0).basis.is_orthogonal());
}

// The basis prints by columns, then the origin.
TEST(Transform3D, TextForm) {
	const float NaN = (float)Math_NAN;
	// Large values print in plain decimal without an exponent, showing the float nearest to -1e20
	// rather than the literal.
	math_test::expect_text_forms<Transform3D>({
			{ Transform3D(), "[X: (1.0, 0.0, 0.0), Y: (0.0, 1.0, 0.0), Z: (0.0, 0.0, 1.0), O: (0.0, 0.0, 0.0)]" },
			{ Transform3D(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12), "[X: (1.0, 4.0, 7.0), Y: (2.0, 5.0, 8.0), Z: (3.0, 6.0, 9.0), O: (10.0, 11.0, 12.0)]" },
			{ Transform3D(Basis(), Vector3(0.25f, NaN, -1e20f)), "[X: (1.0, 0.0, 0.0), Y: (0.0, 1.0, 0.0), Z: (0.0, 0.0, 1.0), O: (0.25, nan, -100000002004087734272.0)]" },
	});
}

} // namespace
