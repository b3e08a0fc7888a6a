/*
 * Checks the 2D affine transform: edits in the parent or the local frame, the two kinds of
 * inverse, splitting into rotation, scale and skew, interpolation, aiming and printing. The
 * six-number constructor takes the x column, the y column and then the origin, and many expected
 * values are written in that form. Results that pass through trigonometry are mostly compared
 * within a tolerance, while whole-number results and pairs of equivalent calls are compared
 * directly.
 */
#include "core/math/transform_2d.h"

#include "tests/core/math/math_test_helpers.h"

#include <gtest/gtest.h>

namespace {

const float HALF_PI = (float)(Math_PI / 2);

// Copies the value first, so the expression is evaluated once although both components are
// checked. The do-while wrapper makes the macro act as a single statement.
#define EXPECT_V2_NEAR(m_actual, m_x, m_y, m_tolerance) \
	do {                                                \
		const Vector2 _v = (m_actual);                  \
		EXPECT_NEAR(_v.x, (m_x), (m_tolerance));        \
		EXPECT_NEAR(_v.y, (m_y), (m_tolerance));        \
	} while (0)

TEST(Transform2D, GlobalAndLocalEdits) {
	const Transform2D t(HALF_PI, Vector2(1, 0));
	// A global rotation also turns the origin, taking (1, 0) to (0, 1); the local form below
	// leaves the origin in place.
	EXPECT_V2_NEAR(t.rotated(HALF_PI).get_origin(), 0, 1, 1e-6);
	EXPECT_TRUE(t.rotated_local(HALF_PI).get_origin() == Vector2(1, 0));
	// A half turn may be reported as either plus or minus pi, so only the magnitude is compared.
	EXPECT_NEAR(Math::abs(t.rotated_local(HALF_PI).get_rotation()), (float)Math_PI, 1e-6);
	Transform2D rotated = t;
	rotated.rotate(HALF_PI);
	EXPECT_TRUE(rotated == t.rotated(HALF_PI));

	const Transform2D at(Vector2(1, 0), Vector2(0, 1), Vector2(1, 1));
	EXPECT_TRUE(at.scaled(Vector2(2, 3)).get_origin() == Vector2(2, 3));
	EXPECT_TRUE(at.scaled(Vector2(2, 3)) == Transform2D(2, 0, 0, 3, 2, 3));
	EXPECT_TRUE(at.scaled_local(Vector2(2, 3)) == Transform2D(2, 0, 0, 3, 1, 1));
	Transform2D columns(1, 2, 3, 4, 5, 6);
	// The factors apply by component, not by column: both x values are multiplied by 10 and both y
	// values by 100. The origin is kept.
	columns.scale_columns(Vector2(10, 100));
	EXPECT_TRUE(columns == Transform2D(10, 200, 30, 400, 5, 6));

	const Transform2D turned(HALF_PI, Vector2(1, 1));
	EXPECT_TRUE(turned.translated(Vector2(1, 0)).get_origin() == Vector2(2, 1));
	// The local offset passes through the basis first: a quarter turn maps (1, 0) to (0, 1), so
	// the origin goes from (1, 1) to (1, 2).
	EXPECT_V2_NEAR(turned.translated_local(Vector2(1, 0)).get_origin(), 1, 2, 1e-6);
	Transform2D moved = turned;
	moved.move_local(1, 0);
	EXPECT_TRUE(moved == turned.translated_local(Vector2(1, 0)));
	EXPECT_TRUE(turned.basis_only().get_origin() == Vector2());
}

TEST(Transform2D, AffineInverseVersusInverse) {
	const Transform2D t(Vector2(2, 0), Vector2(0, 4), Vector2(2, 4));
	EXPECT_TRUE(t.xform(Vector2(1, 1)) == Vector2(4, 8));
	EXPECT_TRUE(t.affine_inverse().xform(Vector2(4, 8)) == Vector2(1, 1));
	// The plain inverse transposes the basis, which is right only for rotations. Here (4, 8) - (2,
	// 4) = (2, 4), and multiplying by the scale (2, 4) again gives (4, 16) instead of (1, 1).
	EXPECT_TRUE(t.inverse().xform(Vector2(4, 8)) == Vector2(4, 16));
	Transform2D in_place = t;
	in_place.affine_invert();
	EXPECT_TRUE(in_place == t.affine_inverse());
	in_place = t;
	in_place.invert();
	EXPECT_TRUE(in_place == t.inverse());

	const Transform2D rigid(0.7f, Vector2(3, -2));
	const Vector2 p(1.5f, -4);
	EXPECT_V2_NEAR(rigid.inverse().xform(rigid.xform(p)), p.x, p.y, 1e-5);
	EXPECT_V2_NEAR(rigid.xform_inv(rigid.xform(p)), p.x, p.y, 1e-5);
	EXPECT_V2_NEAR(rigid.basis_xform_inv(rigid.basis_xform(p)), p.x, p.y, 1e-5);
	// Equal columns give determinant 0, and dividing by it leaves non-finite values; no exception
	// or fallback is involved.
	EXPECT_FALSE(Transform2D(1, 1, 1, 1, 0, 0).affine_inverse().is_finite());

	// Composition applies the right operand first.
	const Transform2D a(0.4f, Vector2(2, 0.5f), 0.1f, Vector2(1, 2));
	EXPECT_V2_NEAR((a * rigid).xform(p), a.xform(rigid.xform(p)).x, a.xform(rigid.xform(p)).y, 1e-5);
	Transform2D c = a;
	c *= rigid;
	EXPECT_TRUE(c == a * rigid);
	// The scalar operators act on the origin as well as the basis.
	EXPECT_TRUE(Transform2D(1, 2, 3, 4, 5, 6) * 2.0f == Transform2D(2, 4, 6, 8, 10, 12));
	EXPECT_TRUE(Transform2D(2, 4, 6, 8, 10, 12) / 2.0f == Transform2D(1, 2, 3, 4, 5, 6));
}

TEST(Transform2D, Decomposition) {
	const Transform2D flipped(Vector2(1, 0), Vector2(0, -1), Vector2());
	// A reflection is reported as a negative y scale, with the rotation and skew left at zero.
	EXPECT_TRUE(flipped.get_scale() == Vector2(1, -1));
	EXPECT_BITS(flipped.get_skew(), 0.0f);
	EXPECT_TRUE(flipped.is_conformal());

	// Parallel columns: determinant 0, so the skew is 0 as well.
	const Transform2D parallel(Vector2(1, 0), Vector2(2, 0), Vector2());
	EXPECT_BITS(parallel.determinant(), 0.0f);
	EXPECT_BITS(parallel.get_skew(), 0.0f);
	// The y scale carries the determinant's sign, so it becomes 0 here although the y column has
	// length 2.
	EXPECT_TRUE(parallel.get_scale() == Vector2(1, 0));
	EXPECT_BITS(Transform2D().get_skew(), 0.0f);

	const Transform2D built(0.5f, Vector2(2, 3), 0.25f, Vector2(7, 8));
	EXPECT_NEAR(built.get_rotation(), 0.5f, 1e-6);
	EXPECT_V2_NEAR(built.get_scale(), 2, 3, 1e-5);
	EXPECT_NEAR(built.get_skew(), 0.25f, 1e-5);
	EXPECT_FALSE(built.is_conformal());
	EXPECT_TRUE(Transform2D(0.5f, Vector2(2, 2), 0, Vector2()).is_conformal());

	// Each setter must keep the other parts, so the scale is read again after the rotation and
	// skew change.
	Transform2D edited = built;
	edited.set_rotation(-1.0f);
	EXPECT_NEAR(edited.get_rotation(), -1.0f, 1e-6);
	EXPECT_V2_NEAR(edited.get_scale(), 2, 3, 1e-5);
	edited.set_scale(Vector2(4, 5));
	EXPECT_V2_NEAR(edited.get_scale(), 4, 5, 1e-5);
	edited.set_skew(0.3f);
	EXPECT_NEAR(edited.get_skew(), 0.3f, 1e-5);
	EXPECT_V2_NEAR(edited.get_scale(), 4, 5, 1e-5);
	// A reflection is carried over by set_rotation.
	Transform2D mirror = flipped;
	mirror.set_rotation(0.5f);
	EXPECT_V2_NEAR(mirror.get_scale(), 1, -1, 1e-6);

	const Transform2D skewed(Vector2(2, 0), Vector2(1, 1), Vector2(3, 3));
	// The y column loses its part along x, (1, 1) - (1, 0) = (0, 1), and the x column is
	// normalised from length 2. The origin stays.
	const Transform2D ortho = skewed.orthonormalized();
	EXPECT_TRUE(ortho == Transform2D(1, 0, 0, 1, 3, 3));
}

TEST(Transform2D, InterpolationTakesTheShortWayRound) {
	// The angles are 20 degrees apart across 180; averaging the raw numbers would give 0 and point
	// the opposite way.
	const Transform2D from(Math::deg_to_rad(170.0f), Vector2());
	const Transform2D to(Math::deg_to_rad(-170.0f), Vector2(10, 0));
	const Transform2D half = from.interpolate_with(to, 0.5f);
	EXPECT_NEAR(Math::abs(half.get_rotation()), (float)Math_PI, 1e-5);
	EXPECT_V2_NEAR(half.get_origin(), 5, 0, 0);

	const Transform2D a(0.2f, Vector2(1, 2), 0.1f, Vector2(0, 0));
	const Transform2D b(0.6f, Vector2(3, 4), 0.3f, Vector2(2, 2));
	const Transform2D mid = a.interpolate_with(b, 0.5f);
	EXPECT_NEAR(mid.get_rotation(), 0.4f, 1e-5);
	EXPECT_V2_NEAR(mid.get_scale(), 2, 3, 1e-5);
	EXPECT_NEAR(mid.get_skew(), 0.2f, 1e-5);
	EXPECT_V2_NEAR(mid.get_origin(), 1, 1, 0);
}

TEST(Transform2D, LookingAt) {
	const Transform2D t(0.3f, Vector2(2, 2), 0, Vector2(1, 1));
	// A point on the transform's own x axis, so aiming at it must keep the rotation of 0.3. The
	// scale of 2 is not kept: the result has unit scale.
	const Vector2 along = t.xform(Vector2(5, 0));
	const Transform2D same = t.looking_at(along);
	EXPECT_NEAR(same.get_rotation(), 0.3f, 1e-5);
	EXPECT_V2_NEAR(same.get_scale(), 1, 1, 1e-5);
	EXPECT_TRUE(same.get_origin() == Vector2(1, 1));
	const Transform2D up = Transform2D().looking_at(Vector2(0, 3));
	EXPECT_NEAR(up.get_rotation(), HALF_PI, 1e-6);
}

TEST(Transform2D, TextForm) {
	const float NaN = (float)Math_NAN;
	const float INF = (float)Math_INF;
	// Negative zero and 1e-7 both print as 0.0, so the text does not preserve every value.
	math_test::expect_text_forms<Transform2D>({
			{ Transform2D(), "[X: (1.0, 0.0), Y: (0.0, 1.0), O: (0.0, 0.0)]" },
			{ Transform2D(1, 2, 3, 4, 5, 6), "[X: (1.0, 2.0), Y: (3.0, 4.0), O: (5.0, 6.0)]" },
			{ Transform2D(0.5f, -0.0f, NaN, 1, -INF, 1e-7f), "[X: (0.5, 0.0), Y: (nan, 1.0), O: (-inf, 0.0)]" },
	});
}

} // namespace
