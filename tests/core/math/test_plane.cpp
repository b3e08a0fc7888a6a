/*
 * Pins how Plane behaves at its boundaries: points on the plane, parallel directions, zero normals
 * and segment ends. A plane here is the set of points where normal.dot(point) equals d, and the
 * expected values are small enough to work out by hand. The three coordinate planes below are
 * constants shared by the tests, which keep no other state between them.
 */
#include "core/math/plane.h"

#include "tests/core/math/math_test_helpers.h"
#include "tests/core/math/math_test_types.h"

#include <gtest/gtest.h>

namespace {

using math_test::vector3_near;

const Plane PLANE_YZ(1, 0, 0, 0);
const Plane PLANE_XZ(0, 1, 0, 0);
const Plane PLANE_XY(0, 0, 1, 0);

// Seen from +z, a, b, c turn counterclockwise, so that order gives a normal towards +z and
// CLOCKWISE the opposite one.
TEST(Plane, ThreePointOrientation) {
	const Vector3 a(0, 0, 0), b(1, 0, 0), c(0, 1, 0);
	const Plane clockwise(a, b, c, CLOCKWISE);
	EXPECT_TRUE(clockwise.normal == Vector3(0, 0, -1));
	EXPECT_EQ(clockwise.d, 0.0f); // -0: the normal's zeros are negative
	const Plane counter(a, b, c, COUNTERCLOCKWISE);
	EXPECT_TRUE(counter.normal == Vector3(0, 0, 1));
	EXPECT_BITS(counter.d, 0.0f);
	const Plane raised(Vector3(0, 0, 2), Vector3(2, 0, 2), Vector3(0, 2, 2), COUNTERCLOCKWISE);
	EXPECT_TRUE(raised.normal == Vector3(0, 0, 1));
	EXPECT_BITS(raised.d, 2.0f);
	// Points on one line span no area, so the normal comes out zero rather than NaN.
	const Plane colinear(a, b, Vector3(2, 0, 0));
	EXPECT_TRUE(colinear.normal == Vector3());
	EXPECT_TRUE(Plane(Vector3(0, 1, 0), Vector3(5, 3, 5)) == Plane(0, 1, 0, 3));
}

TEST(Plane, DistancesAndProjection) {
	const Plane p(0, 1, 0, 2);
	// The signed distance is normal.dot(point) - d, here 5 - 2 = 3.
	EXPECT_BITS(p.distance_to(Vector3(7, 5, 1)), 3.0f);
	EXPECT_TRUE(p.is_point_over(Vector3(0, 2.5f, 0)));
	// A point exactly on the plane is not over it.
	EXPECT_FALSE(p.is_point_over(Vector3(0, 2, 0)));
	EXPECT_TRUE(p.project(Vector3(1, 7, 1)) == Vector3(1, 2, 1));
	EXPECT_TRUE(p.get_center() == Vector3(0, 2, 0));
	EXPECT_TRUE(PLANE_XZ.has_point(Vector3(3, 0.00001f, 3)));
	EXPECT_FALSE(PLANE_XZ.has_point(Vector3(3, 0.0001f, 3)));
	EXPECT_TRUE(PLANE_XZ.has_point(Vector3(3, 0.01f, 3), 0.1f));
	// A zero-length normal clears d as well instead of dividing by zero.
	EXPECT_TRUE(Plane(0, 0, 0, 5).normalized() == Plane(0, 0, 0, 0));
	EXPECT_TRUE(Plane(0, 2, 0, 4).normalized() == Plane(0, 1, 0, 2));
	EXPECT_TRUE((-p) == Plane(0, -1, 0, -2));
	EXPECT_TRUE(p.is_equal_approx(Plane(0, 1.000001f, 0, 2.000001f)));
	EXPECT_FALSE(Plane(0, 1, 0, (float)Math_NAN).is_finite());
}

TEST(Plane, IntersectionOfThree) {
	Vector3 point(9, 9, 9);
	ASSERT_TRUE(PLANE_YZ.intersect_3(PLANE_XZ, PLANE_XY, &point));
	EXPECT_TRUE(point == Vector3(0, 0, 0));
	ASSERT_TRUE(Plane(1, 0, 0, 1).intersect_3(Plane(0, 1, 0, 2), Plane(0, 0, 1, 3), &point));
	EXPECT_TRUE(point == Vector3(1, 2, 3));
	EXPECT_TRUE(PLANE_YZ.intersect_3(PLANE_XZ, PLANE_XY));
	point = Vector3(9, 9, 9);
	// y = 0 and y = 5 are parallel, so there is no common point and the out-parameter must keep
	// its old value.
	EXPECT_FALSE(PLANE_XZ.intersect_3(Plane(0, 1, 0, 5), PLANE_XY, &point));
	EXPECT_TRUE(point == Vector3(9, 9, 9));
}

TEST(Plane, RaysAndSegments) {
	Vector3 point(9, 9, 9);
	ASSERT_TRUE(PLANE_XZ.intersects_ray(Vector3(0, 5, 0), Vector3(0, -1, 0), &point));
	EXPECT_TRUE(point == Vector3(0, 0, 0));
	EXPECT_FALSE(PLANE_XZ.intersects_ray(Vector3(0, 5, 0), Vector3(0, 1, 0), &point));
	EXPECT_FALSE(PLANE_XZ.intersects_ray(Vector3(0, 5, 0), Vector3(1, 0, 0), &point));
	// An origin on the plane counts as a hit at distance zero.
	ASSERT_TRUE(PLANE_XZ.intersects_ray(Vector3(2, 0, 2), Vector3(0, 1, 0), &point));
	EXPECT_TRUE(point == Vector3(2, 0, 2));

	ASSERT_TRUE(PLANE_XZ.intersects_segment(Vector3(0, 1, 0), Vector3(0, -1, 0), &point));
	EXPECT_TRUE(point == Vector3(0, 0, 0));
	// The infinite line would reach the plane, but one unit past the segment's end.
	EXPECT_FALSE(PLANE_XZ.intersects_segment(Vector3(0, 2, 0), Vector3(0, 1, 0), &point));
	ASSERT_TRUE(PLANE_XZ.intersects_segment(Vector3(1, 2, 1), Vector3(1, 0, 1), &point));
	EXPECT_TRUE(point == Vector3(1, 0, 1));
	EXPECT_FALSE(PLANE_XZ.intersects_segment(Vector3(0, 1, 0), Vector3(5, 1, 0), &point));
	// Without an out-parameter the answer is still given.
	EXPECT_TRUE(PLANE_XZ.intersects_segment(Vector3(0, 1, 0), Vector3(0, -1, 0)));
	EXPECT_TRUE(PLANE_XZ.intersects_ray(Vector3(0, 1, 0), Vector3(0, -1, 0)));
}

TEST(Plane, AnyPerpendicularNormal) {
	for (const Vector3 &n : { Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0.995f, 0.0998f, 0).normalized(), Vector3(1, 2, 3).normalized() }) {
		const Vector3 perpendicular = Plane(n, 0).get_any_perpendicular_normal();
		EXPECT_NEAR(perpendicular.dot(n), 0.0f, 1e-6f);
		EXPECT_TRUE(perpendicular.is_normalized());
	}
	// The loop accepts any unit vector in the plane; this pins the x axis as the exact choice.
	EXPECT_TRUE(vector3_near(PLANE_XY.get_any_perpendicular_normal(), Vector3(1, 0, 0), 0));
}

} // namespace
