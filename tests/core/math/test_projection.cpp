/*
 * Checks the 4 x 4 Projection matrix from construction through queries to inversion and
 * view-volume planes. Expected matrices are written column by column, the camera looks down -z,
 * and clip depth runs from -1 at the near plane to 1 at the far one. Exact comparison is used
 * where the arithmetic leaves no rounding, and the two helpers below where it does. Refused input
 * is observed through an ErrorCapture, which a test clears before a call whose errors it wants to
 * count alone.
 */
#include "core/math/projection.h"

#include "core/string/ustring.h"
#include "core/templates/vector.h"
#include "tests/core/math/math_test_helpers.h"
#include "tests/core/math/math_test_types.h"
#include "tests/test_host/error_capture.h"
#include "tests/test_host/text_helpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using math_test::vector3_near;

// Compares element by element with an absolute tolerance and reports the first mismatch along with
// both matrices. The test is written as !(difference <= tolerance) so that a NaN, for which every
// comparison is false, counts as a mismatch.
testing::AssertionResult projection_near(const Projection &p_actual, const Projection &p_expected, double p_tolerance) {
	for (int c = 0; c < 4; c++) {
		for (int r = 0; r < 4; r++) {
			if (!(std::fabs((double)p_actual.columns[c][r] - (double)p_expected.columns[c][r]) <= p_tolerance)) {
				return testing::AssertionFailure() << "column " << c << " row " << r << ": " << text(String(p_actual)) << " vs " << text(String(p_expected));
			}
		}
	}
	return testing::AssertionSuccess();
}

// Compares normal and d separately, so a plane and its negation differ here although they hold the
// same points. Orientation is therefore part of what the callers check.
testing::AssertionResult plane_near(const Plane &p_actual, const Plane &p_expected, double p_tolerance) {
	testing::AssertionResult normal = vector3_near(p_actual.normal, p_expected.normal, p_tolerance);
	if (!normal) {
		return normal;
	}
	if (!(std::fabs((double)p_actual.d - (double)p_expected.d) <= p_tolerance)) {
		return testing::AssertionFailure() << "d " << p_actual.d << " vs " << p_expected.d;
	}
	return testing::AssertionSuccess();
}

// A default Projection is the identity, so the zero matrix has to be spelled out. It serves both
// as a singular input and as a starting value that shows whether a setter wrote or left an
// element.
const Projection zero_matrix{ Vector4(), Vector4(), Vector4(), Vector4() };

TEST(Projection, DefaultsAndConversions) {
	const Projection identity;
	EXPECT_EQ(identity.columns[0], Vector4(1, 0, 0, 0));
	EXPECT_EQ(identity.columns[3], Vector4(0, 0, 0, 1));
	EXPECT_EQ(text(String(identity)), "[X: (1.0, 0.0, 0.0, 0.0), Y: (0.0, 1.0, 0.0, 0.0), Z: (0.0, 0.0, 1.0, 0.0), W: (0.0, 0.0, 0.0, 1.0)]");
	EXPECT_EQ(text(String(Projection(Vector4(0.5f, -2, 3, 4), Vector4(), Vector4(), Vector4(1, 2, 3, 1.25f)))),
			"[X: (0.5, -2.0, 3.0, 4.0), Y: (0.0, 0.0, 0.0, 0.0), Z: (0.0, 0.0, 0.0, 0.0), W: (1.0, 2.0, 3.0, 1.25)]");

	// Basis columns become the first three columns; the origin the fourth, with w = 1.
	const Transform3D t(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12);
	// The basis arguments 1 to 9 are given row by row, which is why the first column reads 1, 4,
	// 7.
	const Projection p(t);
	EXPECT_EQ(p.columns[0], Vector4(1, 4, 7, 0));
	EXPECT_EQ(p.columns[1], Vector4(2, 5, 8, 0));
	EXPECT_EQ(p.columns[2], Vector4(3, 6, 9, 0));
	EXPECT_EQ(p.columns[3], Vector4(10, 11, 12, 1));
	// The way back loses nothing because the bottom row of an affine matrix is always 0, 0, 0, 1.
	EXPECT_EQ(Transform3D(p), t);

	Projection m;
	m.set_zero();
	EXPECT_EQ(m, zero_matrix);
	m.set_identity();
	EXPECT_EQ(m, identity);
}

TEST(Projection, Perspective) {
	const Projection p = Projection::create_perspective(90, 1, 1, 100);
	EXPECT_NEAR(p.columns[0].x, 1.0, 1e-6);
	EXPECT_NEAR(p.columns[1].y, 1.0, 1e-6);
	// The depth terms are -(far + near) / (far - near) = -101 / 99 and -2 * far * near / (far -
	// near) = -200 / 99. With w = -z they take z = -1 to depth -1 and z = -100 to depth 1.
	EXPECT_BITS(p.columns[2].z, -101.0f / 99.0f);
	EXPECT_BITS(p.columns[2].w, -1.0f);
	EXPECT_BITS(p.columns[3].z, -200.0f / 99.0f);
	EXPECT_BITS(p.columns[3].w, 0.0f);
	EXPECT_EQ(p.columns[0].y, 0.0f);
	EXPECT_EQ(p.columns[3].x, 0.0f);

	EXPECT_NEAR(p.get_z_near(), 1.0, 1e-5);
	EXPECT_NEAR(p.get_z_far(), 100.0, 1e-3);
	EXPECT_NEAR(p.get_aspect(), 1.0, 1e-5);
	EXPECT_NEAR(p.get_fov(), 90.0, 1e-3);
	EXPECT_FALSE(p.is_orthogonal());
	// At 90 degrees the half extent equals the distance, as tan(45) is 1: 1 at the near plane and
	// 100 at the far one.
	const Vector2 half_extents = p.get_viewport_half_extents();
	EXPECT_NEAR(half_extents.x, 1.0, 1e-5);
	EXPECT_NEAR(half_extents.y, 1.0, 1e-5);
	const Vector2 far_half_extents = p.get_far_plane_half_extents();
	EXPECT_NEAR(far_half_extents.x, 100.0, 1e-2);
	EXPECT_NEAR(far_half_extents.y, 100.0, 1e-2);
	EXPECT_NEAR(p.get_lod_multiplier(), 2.0, 1e-5);

	const Projection wide = Projection::create_perspective(90, 2, 1, 100);
	EXPECT_NEAR(wide.get_aspect(), 2.0, 1e-5);
	// A point one unit right and one unit ahead lands at clip x 0.5, which is 0.75 of the way
	// across the viewport. 0.75 * 1001 = 750.75 is cut to 750, so the odd width also checks the
	// truncation.
	EXPECT_EQ(wide.get_pixels_per_meter(1001), 750);
	// A horizontal angle: the vertical one follows from the aspect.
	const Projection horizontal = Projection::create_perspective(90, 2, 1, 100, true);
	// get_fov reports the horizontal angle, so it returns the 90 passed in. The vertical half
	// tangent is 1 / 2, which makes the y scale 2.
	EXPECT_NEAR(horizontal.get_fov(), 90.0, 1e-3);
	EXPECT_NEAR(horizontal.columns[1].y, 2.0, 1e-5);
}

TEST(Projection, DegeneratePerspectiveIsTheIdentitySilently) {
	ErrorCapture capture;
	// A zero aspect, an empty depth range and a zero angle each have no usable matrix. The result
	// is the identity because that is what a new Projection holds before the setter declines to
	// write.
	EXPECT_EQ(Projection::create_perspective(90, 0, 1, 100), Projection());
	EXPECT_EQ(Projection::create_perspective(90, 1, 5, 5), Projection());
	EXPECT_EQ(Projection::create_perspective(0, 1, 1, 100), Projection());
	// The setter leaves what was there.
	Projection m = zero_matrix;
	// Starting from zero tells "left untouched" apart from "reset to the identity".
	m.set_perspective(0, 1, 1, 100);
	EXPECT_EQ(m, zero_matrix);
	EXPECT_EQ(capture.count(), 0u);
}

TEST(Projection, FovConversion) {
	EXPECT_NEAR(Projection::get_fovy(90, 1), 90.0, 1e-4);
	// The second argument multiplies the half tangent, so it is height over width, the inverse of
	// the aspect given to create_perspective. For 90 and 0.5 the result is about 53.13 degrees.
	EXPECT_NEAR(Projection::get_fovy(90, 0.5f), 2 * std::atan(0.5) * 180 / Math_PI, 1e-4);
	EXPECT_NEAR(Projection::get_fovy(60, 2), 2 * std::atan(2 * std::tan(Math_PI / 6)) * 180 / Math_PI, 1e-4);
}

TEST(Projection, FrustumRefusesEmptyRanges) {
	struct Case {
		real_t l, r, b, t, n, f;
		const char *error;
	};
	// Reversed and equal bounds are both listed because the checks use <=. In each row a single
	// pair is bad, so the error text shows which check fired.
	const Case cases[] = {
		{ 1, -1, -1, 1, 1, 10, "Condition \"p_right <= p_left\" is true." },
		{ 1, 1, -1, 1, 1, 10, "Condition \"p_right <= p_left\" is true." },
		{ -1, 1, 1, -1, 1, 10, "Condition \"p_top <= p_bottom\" is true." },
		{ -1, 1, -1, 1, 5, 5, "Condition \"p_far <= p_near\" is true." },
	};
	ErrorCapture capture;
	for (const Case &c : cases) {
		// Without this the count would include the errors of the earlier rows.
		capture.clear();
		EXPECT_EQ(Projection::create_frustum(c.l, c.r, c.b, c.t, c.n, c.f), Projection()) << c.error;
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, c.error);
	}
	// NaN fails no check.
	capture.clear();
	// Comparisons with NaN are false, so p_right <= p_left does not hold and the call goes through
	// without a report.
	Projection::create_frustum(NAN, 1, -1, 1, 1, 10);
	EXPECT_EQ(capture.count(), 0u);

	// The range is off centre in x alone. The x scale is 2 * 1 / 4 = 0.5 and the x shift (3 - 1) /
	// 4 = 0.5, while the y shift is 0; depth gives -12 / 10 and -22 / 10.
	const Projection f = Projection::create_frustum(-1, 3, -2, 2, 1, 11);
	EXPECT_EQ(f.columns[0], Vector4(0.5f, 0, 0, 0));
	EXPECT_EQ(f.columns[1], Vector4(0, 0.5f, 0, 0));
	EXPECT_EQ(f.columns[2], Vector4(0.5f, 0, -1.2f, -1));
	EXPECT_EQ(f.columns[3], Vector4(0, 0, -2.2f, 0));

	// The size form: a 4 x 2 frustum centred on the offset.
	const Projection centred = Projection::create_frustum(-1, 3, -1, 1, 1, 11);
	// The size is the height by default, so width = 2 * 2 = 4. With the last argument true it is
	// the width, and height = 4 / 2 = 2.
	EXPECT_EQ(Projection::create_frustum_aspect(2, 2, Vector2(1, 0), 1, 11), centred);
	EXPECT_EQ(Projection::create_frustum_aspect(4, 2, Vector2(1, 0), 1, 11, true), centred);
}

TEST(Projection, Orthogonal) {
	// With near 0 and far 1, depth is -2 * z - 1: z = 0 gives -1 and z = -1 gives 1. The w row
	// stays 0, 0, 0, 1, so nothing is divided by distance, unlike the perspective case.
	const Projection o = Projection::create_orthogonal(-1, 1, -1, 1, 0, 1);
	EXPECT_EQ(o.columns[0], Vector4(1, 0, 0, 0));
	EXPECT_EQ(o.columns[1], Vector4(0, 1, 0, 0));
	EXPECT_EQ(o.columns[2], Vector4(0, 0, -2, 0));
	EXPECT_EQ(o.columns[3], Vector4(0, 0, -1, 1));
	EXPECT_TRUE(o.is_orthogonal());
	EXPECT_NEAR(o.get_lod_multiplier(), 1.0, 1e-6);
	EXPECT_EQ(o.get_pixels_per_meter(1000), 1000);

	const Projection box = Projection::create_orthogonal(-2, 6, -1, 3, 1, 9);
	EXPECT_NEAR(box.get_z_near(), 1.0, 1e-6);
	EXPECT_NEAR(box.get_z_far(), 9.0, 1e-5);
	// The size is the full height, not half of it: 4 gives y from -2 to 2, and aspect 2 gives x
	// from -4 to 4. In the flipped form below, 8 is the full width and the height is 8 / 2 = 4.
	EXPECT_EQ(Projection::create_orthogonal_aspect(4, 2, 1, 9), Projection::create_orthogonal(-4, 4, -2, 2, 1, 9));
	EXPECT_EQ(Projection::create_orthogonal_aspect(8, 2, 1, 9, true), Projection::create_orthogonal(-4, 4, -2, 2, 1, 9));
	// Equal bounds are not refused: the formulas give infinities.
	EXPECT_TRUE(std::isinf(Projection::create_orthogonal(1, 1, -1, 1, 0, 1).columns[0].x));
}

TEST(Projection, FixedMatrices) {
	struct Case {
		bool flip_y, reverse_z, remap_z;
		real_t y, z, offset;
	};
	// The flags act independently: flip_y sets the sign of y, reverse_z the sign of z, and remap_z
	// halves z and adds the 0.5 offset. The offset is the same whether or not depth is reversed.
	const Case cases[] = {
		{ true, true, true, -1, -0.5f, 0.5f },
		{ false, false, true, 1, 0.5f, 0.5f },
		{ false, true, false, 1, -1, 0 },
		{ true, false, false, -1, 1, 0 },
	};
	for (const Case &c : cases) {
		// Starting from zero proves that the setter writes the whole matrix rather than editing
		// what is there.
		Projection m = zero_matrix;
		m.set_depth_correction(c.flip_y, c.reverse_z, c.remap_z);
		EXPECT_EQ(m, Projection(Vector4(1, 0, 0, 0), Vector4(0, c.y, 0, 0), Vector4(0, 0, c.z, 0), Vector4(0, 0, c.offset, 1)));
	}
	// Leaving out the other two flags means reversed and remapped depth, so depth -1 becomes -0.5
	// * -1 + 0.5 = 1.
	EXPECT_EQ(Projection::create_depth_correction(true), Projection(Vector4(1, 0, 0, 0), Vector4(0, -1, 0, 0), Vector4(0, 0, -0.5f, 0), Vector4(0, 0, 0.5f, 1)));
	// Remapping takes clip depth -1..1 to 0..1 (reversed: 1..0).
	EXPECT_EQ(Projection::create_depth_correction(false).xform(Vector4(0, 0, -1, 1)).z, 1.0f);

	Projection bias = zero_matrix;
	bias.set_light_bias();
	// Takes -1..1 to 0..1 on all three axes, for example 0.5 * -1 + 0.5 = 0.
	EXPECT_EQ(bias, Projection(Vector4(0.5f, 0, 0, 0), Vector4(0, 0.5f, 0, 0), Vector4(0, 0, 0.5f, 0), Vector4(0.5f, 0.5f, 0.5f, 1)));
	// The rectangle's size becomes the scale and its position the offset, so x from 0 to 1 lands
	// in 0.25 to 0.375. Depth passes through unchanged.
	EXPECT_EQ(Projection::create_light_atlas_rect(Rect2(0.25f, 0.5f, 0.125f, 0.75f)),
			Projection(Vector4(0.125f, 0, 0, 0), Vector4(0, 0.75f, 0, 0), Vector4(0, 0, 1, 0), Vector4(0.25f, 0.5f, 0, 1)));

	// The box's corners go to the corners of the unit cube.
	const Projection fit = Projection::create_fit_aabb(AABB(Vector3(1, 2, 3), Vector3(2, 4, 8)));
	// AABB takes a position and a size, so the far corner is (1 + 2, 2 + 4, 3 + 8) = (3, 6, 11).
	// On y the scale is 2 / 4 and the offset -2, which gives 0.5 * 2 - 2 = -1 and 0.5 * 6 - 2 = 1.
	EXPECT_EQ(fit.xform(Vector4(1, 2, 3, 1)), Vector4(-1, -1, -1, 1));
	EXPECT_EQ(fit.xform(Vector4(3, 6, 11, 1)), Vector4(1, 1, 1, 1));
	EXPECT_EQ(fit.columns[0].y, 0.0f);
}

TEST(Projection, EditedCopies) {
	const Projection p = Projection::create_perspective(70, 1.5f, 0.1f, 50);
	// These methods return changed copies, so p can stay const and act as the reference
	// throughout.
	EXPECT_EQ(p.flipped_y().flipped_y(), p);
	EXPECT_EQ(p.flipped_y().columns[1], -p.columns[1]);
	Projection expected = p;
	expected.columns[3].x += 0.5f;
	expected.columns[3].y -= 0.25f;
	EXPECT_EQ(p.jitter_offseted(Vector2(0.5f, -0.25f)), expected);

	// Moving the near plane keeps the far one.
	const Projection adjusted = p.perspective_znear_adjusted(2);
	// Near and far enter the two depth terms alone, so the adjusted matrix must match one built
	// with near = 2 from the start.
	EXPECT_TRUE(projection_near(adjusted, Projection::create_perspective(70, 1.5f, 2, 50), 1e-5));
	EXPECT_NEAR(adjusted.get_z_near(), 2.0, 1e-4);
	EXPECT_NEAR(adjusted.get_z_far(), 50.0, 5e-3);
}

TEST(Projection, StereoAndHmd) {
	// Eye 0 is the centre view: neither the eye distance 0.064 nor the convergence distance 2
	// changes the plain perspective. Eyes 1 and 2 are the left and right ones.
	const Projection centre = Projection::create_perspective_hmd(80, 1.25f, 0.5f, 40, false, 0, 0.064f, 2);
	EXPECT_TRUE(projection_near(centre, Projection::create_perspective(80, 1.25f, 0.5f, 40), 1e-5));
	const Projection left_eye = Projection::create_perspective_hmd(80, 1.25f, 0.5f, 40, false, 1, 0.064f, 2);
	const Projection right_eye = Projection::create_perspective_hmd(80, 1.25f, 0.5f, 40, false, 2, 0.064f, 2);
	// Mirror images: the frustum shifts and the eye offsets have opposite signs.
	EXPECT_GT(left_eye.columns[2].x, 0.0f);
	EXPECT_NEAR(left_eye.columns[2].x, -right_eye.columns[2].x, 1e-6);
	EXPECT_NEAR(left_eye.columns[3].x, -right_eye.columns[3].x, 1e-6);
	EXPECT_NE(left_eye.columns[3].x, 0.0f);

	// A refused frustum still takes the eye offset: the identity moved by half the distance.
	ErrorCapture capture;
	// Near equals far, so the inner frustum is refused and stays the identity. The eye offset is
	// then still applied: half of 0.25 is the 0.125 expected in the fourth column.
	Projection refused = Projection::create_perspective_hmd(80, 1, 1, 1, false, 1, 0.25f, 2);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"p_far <= p_near\" is true.");
	Projection offset;
	offset.columns[3].x = 0.125f;
	EXPECT_EQ(refused, offset);

	capture.clear();
	// An eye number other than 1 or 2 gives the identity, and the count at the end of the test
	// shows that it does so without an error.
	EXPECT_EQ(Projection::create_for_hmd(3, 1, 0.064f, 0.12f, 0.04f, 1.5f, 0.1f, 100), Projection());
	const Projection hmd_left = Projection::create_for_hmd(1, 1, 0.064f, 0.12f, 0.04f, 1.5f, 0.1f, 100);
	const Projection hmd_right = Projection::create_for_hmd(2, 1, 0.064f, 0.12f, 0.04f, 1.5f, 0.1f, 100);
	// The two eyes swap their inner and outer extents. That negates the shift but keeps the total
	// width, so the x scale must be exactly equal.
	EXPECT_NEAR(hmd_left.columns[2].x, -hmd_right.columns[2].x, 1e-6);
	EXPECT_EQ(hmd_left.columns[0].x, hmd_right.columns[0].x);
	EXPECT_EQ(capture.count(), 0u);
}

TEST(Projection, Algebra) {
	EXPECT_EQ(Projection().determinant(), 1.0f);
	EXPECT_EQ(zero_matrix.determinant(), 0.0f);
	EXPECT_EQ(Projection(Vector4(2, 0, 0, 0), Vector4(0, 3, 0, 0), Vector4(0, 0, 4, 0), Vector4(0, 0, 0, 5)).determinant(), 120.0f);
	// One swap of two columns flips the sign.
	const Projection swapped(Vector4(0, 1, 0, 0), Vector4(1, 0, 0, 0), Vector4(0, 0, 1, 0), Vector4(0, 0, 0, 1));
	EXPECT_EQ(swapped.determinant(), -1.0f);
	const Projection general(Vector4(1, 2, 0, 1), Vector4(3, -1, 2, 0), Vector4(0, 4, 1, -2), Vector4(2, 0, 3, 1));
	// Expanding along the first column gives -15 - 26 + 0 - 18 = -59.
	EXPECT_EQ(general.determinant(), -59.0f);

	// Column-major: M * v sums the columns; v * M is the transpose.
	const Vector4 v(1, 2, 3, 4);
	EXPECT_EQ(general.xform(v), Vector4(1 + 6 + 0 + 8, 2 - 2 + 12 + 0, 0 + 4 + 3 + 12, 1 + 0 - 6 + 4));
	EXPECT_EQ(general * v, general.xform(v));
	EXPECT_EQ(v * general, Vector4(1 + 4 + 0 + 4, 3 - 2 + 6 + 0, 0 + 8 + 3 - 8, 2 + 0 + 9 + 4));
	// xform_inv multiplies by the transpose. That equals the true inverse only for an orthonormal
	// matrix, which this one is not, so it does not undo xform here.
	EXPECT_EQ(general.xform_inv(v), v * general);
	// The product applies the right operand first.
	EXPECT_EQ((general * swapped).xform(v), general.xform(swapped.xform(v)));
	EXPECT_EQ(general * Projection(), general);
	// The homogeneous point transform divides by w.
	EXPECT_NEAR(Projection::create_perspective(90, 1, 1, 100).xform(Vector3(0, 0, -1)).z, -1.0, 1e-6);
	// The far point gets clip z 10100 / 99 - 200 / 99 = 100 and w = 100, so the division yields 1.
	EXPECT_NEAR(Projection::create_perspective(90, 1, 1, 100).xform(Vector3(0, 0, -100)).z, 1.0, 1e-5);
}

TEST(Projection, Inverse) {
	const Projection general(Vector4(1, 2, 0, 1), Vector4(3, -1, 2, 0), Vector4(0, 4, 1, -2), Vector4(2, 0, 3, 1));
	// Both orders are checked, against the left and the right inverse. The determinant of this
	// matrix is -59, so an inverse exists.
	EXPECT_TRUE(projection_near(general * general.inverse(), Projection(), 1e-5));
	EXPECT_TRUE(projection_near(general.inverse() * general, Projection(), 1e-5));
	const Projection perspective = Projection::create_perspective(60, 1.6f, 0.05f, 4000);
	// A depth range from 0.05 to 4000 mixes very large and very small elements in the inverse,
	// hence the wider tolerance.
	EXPECT_TRUE(projection_near(perspective * perspective.inverse(), Projection(), 1e-4));

	// A permutation inverts to its transpose through row swaps alone, exactly.
	const Projection reversal(Vector4(0, 0, 0, 1), Vector4(0, 0, 1, 0), Vector4(0, 1, 0, 0), Vector4(1, 0, 0, 0));
	// The diagonal is zero throughout, so elimination cannot start without a row swap. This matrix
	// is symmetric and is its own inverse.
	EXPECT_EQ(reversal.inverse(), reversal);
	const Projection cycle(Vector4(0, 1, 0, 0), Vector4(0, 0, 1, 0), Vector4(0, 0, 0, 1), Vector4(1, 0, 0, 0));
	const Projection cycle_back(Vector4(0, 0, 0, 1), Vector4(1, 0, 0, 0), Vector4(0, 1, 0, 0), Vector4(0, 0, 1, 0));
	// Unlike the reversal, a four-step cycle differs from its inverse, so returning the input
	// unchanged would fail here.
	EXPECT_EQ(cycle.inverse(), cycle_back);
}

TEST(Projection, SingularMatricesAreReported) {
	struct Case {
		Projection m;
		const char *error;
	};
	// Elimination works column by column, and the error names the pivot that was still zero after
	// looking for a row to swap in. In the last row, subtracting the first of the two equal rows
	// clears the second, and no later row has a second-column entry to replace it.
	const Case cases[] = {
		{ zero_matrix, "Condition \"0.0 == r0[0]\" is true." },
		{ Projection(Vector4(1, 0, 0, 0), Vector4(0, 0, 0, 0), Vector4(0, 0, 1, 0), Vector4(0, 0, 0, 1)), "Condition \"0.0 == r1[1]\" is true." },
		{ Projection(Vector4(1, 0, 0, 0), Vector4(0, 1, 0, 0), Vector4(0, 0, 0, 0), Vector4(0, 0, 0, 1)), "Condition \"0.0 == r2[2]\" is true." },
		{ Projection(Vector4(1, 0, 0, 0), Vector4(0, 1, 0, 0), Vector4(0, 0, 1, 0), Vector4(1, 1, 1, 0)), "Condition \"0.0 == r3[3]\" is true." },
		// Two equal rows.
		{ Projection(Vector4(1, 1, 0, 0), Vector4(2, 2, 0, 0), Vector4(3, 3, 1, 0), Vector4(4, 4, 0, 1)), "Condition \"0.0 == r1[1]\" is true." },
	};
	ErrorCapture capture;
	for (const Case &c : cases) {
		capture.clear();
		// invert works in place, so the copy keeps the original for comparison. After a failure
		// the matrix must be unchanged, which means a caller cannot recognise the failure by a
		// special value.
		Projection m = c.m;
		m.invert();
		EXPECT_EQ(m, c.m) << c.error;
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, c.error);
	}
}

TEST(Projection, Planes) {
	const Projection box = Projection::create_orthogonal(-2, 2, -1, 1, 1, 10);
	struct Case {
		Projection::Planes plane;
		Plane expected;
	};
	// Normals point out of the view volume (the camera looks down -z).
	const Case cases[] = {
		{ Projection::PLANE_NEAR, Plane(0, 0, 1, -1) },
		{ Projection::PLANE_FAR, Plane(0, 0, -1, 10) },
		{ Projection::PLANE_LEFT, Plane(-1, 0, 0, 2) },
		{ Projection::PLANE_TOP, Plane(0, 1, 0, 1) },
		{ Projection::PLANE_RIGHT, Plane(1, 0, 0, 2) },
		{ Projection::PLANE_BOTTOM, Plane(0, -1, 0, 1) },
	};
	// The returned planes are indexed by the Planes values, an order that the loop below depends
	// on.
	const Vector<Plane> planes = box.get_projection_planes(Transform3D());
	const Vector<Plane> moved = box.get_projection_planes(Transform3D(Basis(), Vector3(5, 0, 0)));
	ASSERT_EQ(planes.size(), 6);
	ASSERT_EQ(moved.size(), 6);
	for (const Case &c : cases) {
		SCOPED_TRACE(c.plane);
		EXPECT_TRUE(plane_near(box.get_projection_plane(c.plane), c.expected, 1e-6));
		EXPECT_TRUE(plane_near(planes[c.plane], c.expected, 1e-6));
		// With outward normals, a point inside the volume has a negative distance to all six
		// planes. The second check moves point and volume together by 5 in x.
		EXPECT_LT(planes[c.plane].distance_to(Vector3(0.5f, -0.25f, -5)), 0.0f);
		EXPECT_LT(moved[c.plane].distance_to(Vector3(5.5f, -0.25f, -5)), 0.0f);
	}
	// The left side moves from x = -2 to x = 3, and with normal (-1, 0, 0) that makes d = -3.
	EXPECT_TRUE(plane_near(moved[Projection::PLANE_LEFT], Plane(-1, 0, 0, -3), 1e-6));
	// Non-uniform scale: normals stay perpendicular to the moved planes.
	const Vector<Plane> scaled = box.get_projection_planes(Transform3D(Basis::from_scale(Vector3(2, 1, 1)), Vector3()));
	EXPECT_TRUE(plane_near(scaled[Projection::PLANE_RIGHT], Plane(1, 0, 0, 4), 1e-6));

	// A value past the six planes yields a zero plane, as does a matrix that defines no normal.
	EXPECT_EQ(box.get_projection_plane((Projection::Planes)6), Plane(0, 0, 0, 0));
	EXPECT_EQ(zero_matrix.get_projection_plane(Projection::PLANE_NEAR), Plane(0, 0, 0, 0));
}

TEST(Projection, Endpoints) {
	const Projection p = Projection::create_perspective(90, 1, 1, 100);
	Vector3 points[8];
	ASSERT_TRUE(p.get_endpoints(Transform3D(Basis(), Vector3(0, 10, 0)), points));
	// The far corners come first, then the near ones, each group as left top, left bottom, right
	// top, right bottom. The transform lifts y by 10, so the far corners lie at 10 + 100 = 110 and
	// 10 - 100 = -90.
	const Vector3 expected[8] = {
		Vector3(-100, 110, -100), Vector3(-100, -90, -100), Vector3(100, 110, -100), Vector3(100, -90, -100),
		Vector3(-1, 11, -1), Vector3(-1, 9, -1), Vector3(1, 11, -1), Vector3(1, 9, -1)
	};
	for (int i = 0; i < 8; i++) {
		EXPECT_TRUE(vector3_near(points[i], expected[i], 1e-2)) << i;
	}

	ErrorCapture capture;
	Vector3 untouched[8];
	// A marker value that a successful call would overwrite; it shows that failure leaves the
	// caller's array alone.
	untouched[0] = Vector3(7, 7, 7);
	EXPECT_FALSE(zero_matrix.get_endpoints(Transform3D(), untouched));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"!res\" is true. Returning: false");
	EXPECT_EQ(untouched[0], Vector3(7, 7, 7));
	// Degenerate queries fall back instead of failing.
	EXPECT_EQ(zero_matrix.get_viewport_half_extents(), Vector2());
	EXPECT_EQ(zero_matrix.get_z_near(), 0.0f);
}

} // namespace
