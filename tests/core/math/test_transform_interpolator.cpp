/*
 * Checks how two transforms are blended: a method is picked from the two bases, the bases are
 * blended by that method, and the origins move linearly. Two fixed rotations feed most of the
 * tests, which scale, mirror or negate them to reach the different branches. Choosing a method and
 * blending with a named method are checked separately, so a wrong choice can be told from wrong
 * arithmetic. Results that must follow the same arithmetic are compared exactly; rotations that
 * are rebuilt another way get a tolerance.
 */
#include "core/math/transform_interpolator.h"

#include "tests/core/math/math_test_helpers.h"
#include "tests/core/math/math_test_types.h"

#include <gtest/gtest.h>

namespace {

using math_test::basis_near;
using math_test::quaternion_near;
using math_test::vector3_near;

// Both constants must stay pure rotations, with unit columns and no mirroring: the expected
// methods and column lengths below are derived from that.
const Basis rotation_a = Basis(Vector3(0, 1, 0), 0.3f);
const Basis rotation_b = Basis(Vector3(1, 0, 0), 1.2f) * Basis(Vector3(0, 0, 1), -0.4f);

TEST(TransformBlender, Checksum) {
	// The identity gives ((0 - 1) + 1) - 1 = -1: the origin's sum, then the three rows' sums
	// subtracted, added and subtracted in turn.
	EXPECT_BITS(TransformBlender::transform_checksum(Transform3D()), -1.0f);
	const Transform3D t(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 20, 30);
	// ((60 - 6) + 15) - 24.
	EXPECT_BITS(TransformBlender::transform_checksum(t), 45.0f);
	// Summed in the fixed order: (x + y) + z, where another order would round differently.
	const Transform3D rounding(Basis(0, 0, 0, 0, 0, 0, 0, 0, 0), Vector3(1e8f, -1e8f, 1.0f));
	// 1e8 and -1e8 cancel first, which leaves 1. Adding y and z first would lose the 1, because
	// neighbouring floats near 1e8 are 8 apart, and the sum would be 0.
	EXPECT_BITS(TransformBlender::transform_checksum(rounding), 1.0f);
}

// One row of the table below; the name is printed when its check fails.
struct MethodCase {
	const char *name;
	Basis a;
	Basis b;
	TransformBlender::Method expected;
};

TEST(TransformBlender, ChoosesTheMethod) {
	// Flipping one axis makes the determinant negative. No quaternion can hold a reflection, so
	// such a basis has to be blended element by element.
	const Basis mirror = Basis::from_scale(Vector3(-1, 1, 1));
	// Columns 0 and 1 have a dot product of 0.5, so this is not a rotation even after its columns
	// are scaled to unit length.
	const Basis shear(1, 0.5f, 0, 0, 1, 0, 0, 0, 1);
	// Scaling on the right shortens column 1 to 0.001 and leaves the columns perpendicular, so
	// length alone rules this basis out.
	const Basis tiny_column = rotation_b * Basis::from_scale(Vector3(1, 0.001f, 1));
	const MethodCase cases[] = {
		{ "two rotations", rotation_a, rotation_b, TransformBlender::METHOD_SLERP },
		{ "the same rotation", rotation_a, rotation_a, TransformBlender::METHOD_LERP },
		{ "practically the same rotation", rotation_a, Basis(Vector3(0, 1, 0), 0.3f + 1e-7f), TransformBlender::METHOD_LERP },
		{ "both scaled", rotation_a * 2.0f, rotation_b * 3.0f, TransformBlender::METHOD_SCALED_SLERP },
		{ "first scaled", rotation_a * 2.0f, rotation_b, TransformBlender::METHOD_SCALED_SLERP },
		{ "second scaled", rotation_a, rotation_b.scaled_local(Vector3(1, 2, 3)), TransformBlender::METHOD_SCALED_SLERP },
		{ "first mirrored", rotation_a * mirror, rotation_b, TransformBlender::METHOD_LERP },
		{ "second mirrored", rotation_a, rotation_b * mirror, TransformBlender::METHOD_LERP },
		{ "sheared", shear, rotation_b, TransformBlender::METHOD_LERP },
		{ "column too short", rotation_a, tiny_column, TransformBlender::METHOD_LERP },
		{ "zero", Basis(0, 0, 0, 0, 0, 0, 0, 0, 0), rotation_b, TransformBlender::METHOD_LERP },
	};
	for (const MethodCase &c : cases) {
		EXPECT_EQ(TransformBlender::choose_method(c.a, c.b), c.expected) << c.name;
	}
}

// The flag is read as well as written: once it is true, even an unscaled rotation is classed as
// scaled. That lets a scale found in one basis of a pair carry over to the other.
TEST(TransformBlender, ClassifyCarriesTheNormalizeFlag) {
	bool needs_normalize = true;
	// Filled with values that no unit quaternion has, so the check below proves that the call
	// wrote its result.
	Quaternion q(9, 9, 9, 9);
	EXPECT_EQ(TransformBlender::classify_basis(rotation_a, needs_normalize, q), TransformBlender::METHOD_SCALED_SLERP);
	EXPECT_TRUE(quaternion_near(q, rotation_a.get_quaternion(), 1e-6));

	// Starting from false, an unscaled basis leaves the flag alone, and the basis scaled by 0.5
	// then raises it.
	needs_normalize = false;
	EXPECT_EQ(TransformBlender::classify_basis(rotation_a, needs_normalize, q), TransformBlender::METHOD_SLERP);
	EXPECT_FALSE(needs_normalize);
	EXPECT_EQ(TransformBlender::classify_basis(rotation_a * 0.5f, needs_normalize, q), TransformBlender::METHOD_SCALED_SLERP);
	EXPECT_TRUE(needs_normalize);
}

TEST(TransformBlender, SlerpEndsAndMiddle) {
	Basis result;
	// The method is passed in, so this covers only the blend. Weight 0 must give back the first
	// basis and weight 1 the second.
	TransformBlender::blend_basis_with_method(rotation_a, rotation_b, result, 0.0f, TransformBlender::METHOD_SLERP);
	EXPECT_TRUE(basis_near(result, rotation_a, 1e-6));
	TransformBlender::blend_basis_with_method(rotation_a, rotation_b, result, 1.0f, TransformBlender::METHOD_SLERP);
	EXPECT_TRUE(basis_near(result, rotation_b, 1e-6));
	// The middle is the middle rotation, and stays a rotation.
	TransformBlender::blend_basis_with_method(rotation_a, rotation_b, result, 0.5f, TransformBlender::METHOD_SLERP);
	// The expected middle is computed straight from the quaternions, independently of the blend's
	// own steps.
	const Quaternion middle = rotation_a.get_quaternion().slerp(rotation_b.get_quaternion(), 0.5f);
	EXPECT_TRUE(basis_near(result, Basis(middle), 1e-6));
	EXPECT_TRUE(result.is_orthonormal());
	// The shorter arc is taken even when the quaternions of the two bases have opposite signs.
	const Basis near_half_turn_a(Vector3(0, 0, 1), 3.1f);
	// From 3.1 to -3.1 is 6.2 radians one way but only about 0.083 through the half turn. Halfway
	// along the short arc is a turn by pi; the long arc would give the identity instead.
	const Basis near_half_turn_b(Vector3(0, 0, 1), -3.1f);
	TransformBlender::blend_basis_with_method(near_half_turn_a, near_half_turn_b, result, 0.5f, TransformBlender::METHOD_SLERP);
	EXPECT_TRUE(basis_near(result, Basis(Vector3(0, 0, 1), (float)Math_PI), 1e-5));
}

TEST(TransformBlender, ScaledSlerpBlendsTheScales) {
	const Basis prev = rotation_a * 2.0f;
	const Basis curr = rotation_b * 3.0f;
	// Stops the test here if the pair no longer selects the method that is named in the blend
	// below.
	ASSERT_EQ(TransformBlender::choose_method(prev, curr), TransformBlender::METHOD_SCALED_SLERP);
	Basis result;
	TransformBlender::blend_basis_with_method(prev, curr, result, 0.5f, TransformBlender::METHOD_SCALED_SLERP);
	// Column lengths are blended apart from the rotation: halfway between 2 and 3 is 2.5 on each
	// axis.
	EXPECT_TRUE(vector3_near(result.get_scale_abs(), Vector3(2.5f, 2.5f, 2.5f), 1e-5));
	const Quaternion middle = rotation_a.get_quaternion().slerp(rotation_b.get_quaternion(), 0.5f);
	EXPECT_TRUE(basis_near(result, Basis(middle) * 2.5f, 1e-5));

	// Unscaled to scaled per axis: each column's length moves linearly.
	const Basis stretched = rotation_b.scaled_local(Vector3(1, 2, 4));
	// At 0.25 the lengths are 1, 1.25 and 1.75. The rotation is interpolated as well, yet it must
	// not disturb them.
	for (float t : { 0.0f, 0.25f, 1.0f }) {
		TransformBlender::blend_basis_with_method(rotation_a, stretched, result, t, TransformBlender::METHOD_SCALED_SLERP);
		EXPECT_TRUE(vector3_near(result.get_scale_abs(), Vector3(1, 1 + t, 1 + 3 * t), 1e-5)) << t;
	}
	// With the scaled basis first, weight 0 has to restore its uneven scales along with its
	// rotation.
	TransformBlender::blend_basis_with_method(stretched, rotation_a, result, 0.0f, TransformBlender::METHOD_SCALED_SLERP);
	EXPECT_TRUE(basis_near(result, stretched, 1e-5));
}

TEST(TransformBlender, LerpGuardsAgainstZeroRows) {
	Basis result;
	// A basis and its negative cancel to all zeros at 0.5. Each vanished row is replaced by 0.0001
	// on the diagonal, which keeps the result invertible.
	TransformBlender::blend_basis_with_method(rotation_a, rotation_a * -1.0f, result, 0.5f, TransformBlender::METHOD_LERP);
	EXPECT_EQ(result, Basis(0.0001f, 0, 0, 0, 0.0001f, 0, 0, 0, 0.0001f));
	// Only the short rows are touched.
	const Basis one_row_vanishes(1, 0, 0, 0, 0, 0, 0, 0, 1);
	TransformBlender::blend_basis_with_method(one_row_vanishes, one_row_vanishes, result, 0.5f, TransformBlender::METHOD_LERP);
	EXPECT_EQ(result, Basis(1, 0, 0, 0, 0.0001f, 0, 0, 0, 1));
	// Element-wise otherwise.
	const Basis shear(1, 0.5f, 0, 0, 1, 0, 0, 0, 1);
	// The one differing element goes from 0 to 0.5 and ends at 0.25, so the shear is kept rather
	// than orthogonalized away.
	TransformBlender::blend_basis_with_method(Basis(), shear, result, 0.5f, TransformBlender::METHOD_LERP);
	EXPECT_EQ(result, Basis(1, 0.25f, 0, 0, 1, 0, 0, 0, 1));
}

TEST(TransformBlender, Blend3D) {
	const Transform3D prev(rotation_a, Vector3(1, 2, 3));
	const Transform3D curr(rotation_b, Vector3(3, 2, -1));
	Transform3D result;
	// A quarter of the way, x is 1 + 0.25 * 2 = 1.5 and z is 3 - 0.25 * 4 = 2.
	TransformBlender::blend_transform_3d(prev, curr, result, 0.25f);
	EXPECT_EQ(result.origin, Vector3(1.5f, 2, 2));
	Basis expected;
	TransformBlender::blend_basis_with_method(rotation_a, rotation_b, expected, 0.25f, TransformBlender::METHOD_SLERP);
	// Exact equality holds only while the general blend picks the slerp for two pure rotations and
	// runs the same arithmetic.
	EXPECT_EQ(result.basis, expected);

	// Naming the method overrides the choice: this pair would otherwise be slerped. The origin is
	// linear either way.
	TransformBlender::blend_transform_3d_with_method(prev, curr, result, 0.5f, TransformBlender::METHOD_LERP);
	EXPECT_EQ(result.basis, rotation_a.lerp(rotation_b, 0.5f));
	EXPECT_EQ(result.origin, Vector3(2, 2, 1));
}

TEST(TransformBlender, Blend2D) {
	const Transform2D prev(0.3f, Vector2(2, 1), 0.0f, Vector2(0, 0));
	const Transform2D curr(1.1f, Vector2(1, 1), 0.0f, Vector2(4, 8));
	Transform2D result;
	// Both transforms have the same handedness here, so the ordinary 2D interpolation applies.
	TransformBlender::blend_transform_2d(prev, curr, result, 0.5f);
	EXPECT_EQ(result, prev.interpolate_with(curr, 0.5f));

	// A mirror image: the axes snap to the current ones, the origin still moves.
	const Transform2D mirrored(curr.columns[0], -curr.columns[1], curr.columns[2]);
	// Negating one axis flips the sign of the determinant, and no rotation leads from one
	// handedness to the other. The origin still goes a quarter of the way from (0, 0) to (4, 8).
	TransformBlender::blend_transform_2d(prev, mirrored, result, 0.25f);
	EXPECT_EQ(result.columns[0], mirrored.columns[0]);
	EXPECT_EQ(result.columns[1], mirrored.columns[1]);
	EXPECT_EQ(result.columns[2], Vector2(1, 2));
}

TEST(TransformBlender, OrthonormalizeColumns) {
	Basis b = rotation_b.scaled_local(Vector3(2, 3, 4));
	// The basis is changed in place and the lengths its columns had are returned, so scale and
	// rotation come apart in one call.
	EXPECT_TRUE(vector3_near(TransformBlender::orthonormalize_columns(b), Vector3(2, 3, 4), 1e-5));
	EXPECT_TRUE(basis_near(b, rotation_b, 1e-6));
	// A square matrix with orthonormal columns has orthonormal rows too, so the row test can
	// confirm the column step.
	EXPECT_TRUE(TransformBlender::rows_orthonormal(b, 0.0001f));

	// Zero columns stay zero with length 0; the others are still made orthonormal.
	Basis degenerate(2, 0, 0, 2, 0, 0, 0, 0, 0);
	// The arguments run row by row, so column 0 is (2, 2, 0) with length sqrt(8), and the other
	// two columns are zero.
	EXPECT_EQ(TransformBlender::orthonormalize_columns(degenerate), Vector3(Math::sqrt(8.0f), 0, 0));
	EXPECT_TRUE(vector3_near(degenerate.get_column(0), Vector3(Math_SQRT12, Math_SQRT12, 0), 1e-7));
	EXPECT_EQ(degenerate.get_column(1), Vector3());
	EXPECT_EQ(degenerate.get_column(2), Vector3());

	// Rows 0 and 1 have a dot product of 0.02, which is over the tolerance of 0.01 but within 0.1.
	EXPECT_FALSE(TransformBlender::rows_orthonormal(Basis(1, 0.02f, 0, 0, 1, 0, 0, 0, 1), 0.01f));
	EXPECT_TRUE(TransformBlender::rows_orthonormal(Basis(1, 0.02f, 0, 0, 1, 0, 0, 0, 1), 0.1f));
}

} // namespace
