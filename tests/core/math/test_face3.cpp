/*
 * Checks Face3 on a right triangle with unit legs in the z = 0 plane: area, plane orientation,
 * nearest point, segment crossing and random sampling. The tests share the constant TRIANGLE and
 * build degenerate or tilted faces in place. The sampling test draws from the global Math random
 * source, so it seeds that source first and puts the default seed back at the end for whatever
 * runs next.
 */
#include "core/math/face3.h"

#include "core/math/random_pcg.h"

#include "tests/core/math/math_test_helpers.h"
#include "tests/core/math/math_test_types.h"

#include <gtest/gtest.h>

namespace {

using math_test::vector3_near;

const Face3 TRIANGLE(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0));

TEST(Face3, AreaAndPlane) {
	EXPECT_BITS(TRIANGLE.get_area(), 0.5f);
	EXPECT_BITS(Face3(Vector3(), Vector3(1, 1, 1), Vector3(2, 2, 2)).get_area(), 0.0f);
	const Plane counter = TRIANGLE.get_plane(COUNTERCLOCKWISE);
	EXPECT_TRUE(counter.normal == Vector3(0, 0, 1));
	EXPECT_BITS(counter.d, 0.0f);
	const Plane clockwise = TRIANGLE.get_plane(CLOCKWISE);
	EXPECT_TRUE(clockwise.normal == Vector3(0, 0, -1));
	EXPECT_EQ(clockwise.d, 0.0f); // -0: the normal's zeros are negative
}

TEST(Face3, ClosestPointByRegion) {
	struct Case {
		Vector3 point, closest;
	};
	const Case cases[] = {
		{ Vector3(0.25f, 0.25f, 5), Vector3(0.25f, 0.25f, 0) }, // inside
		{ Vector3(-1, -1, 0), Vector3(0, 0, 0) },				// beyond the first corner
		{ Vector3(2, 0, 0), Vector3(1, 0, 0) },					// beyond the second corner
		{ Vector3(0, 3, 1), Vector3(0, 1, 0) },					// beyond the third corner
		{ Vector3(1, 1, 0), Vector3(0.5f, 0.5f, 0) },			// over the long edge
		{ Vector3(0.5f, -2, 0), Vector3(0.5f, 0, 0) },			// under the first edge
		{ Vector3(-3, 0.5f, 0), Vector3(0, 0.5f, 0) },			// left of the second edge
		{ Vector3(-1, 3, 0), Vector3(0, 1, 0) },
		{ Vector3(3, -1, 0), Vector3(1, 0, 0) },
	};
	for (const Case &c : cases) {
		EXPECT_TRUE(vector3_near(TRIANGLE.get_closest_point_to(c.point), c.closest, 1e-6));
	}
	// With all corners equal there is no edge or normal to project onto, so the result is not
	// finite; callers must expect that.
	const Vector3 degenerate = Face3(Vector3(0, 1, 0), Vector3(0, 1, 0), Vector3(0, 1, 0)).get_closest_point_to(Vector3(1, 1, 1));
	EXPECT_FALSE(degenerate.is_finite());
}

TEST(Face3, SegmentIntersection) {
	Vector3 point(9, 9, 9);
	ASSERT_TRUE(TRIANGLE.intersects_segment(Vector3(0.2f, 0.2f, 1), Vector3(0.2f, 0.2f, -1), &point));
	EXPECT_TRUE(vector3_near(point, Vector3(0.2f, 0.2f, 0), 1e-7));
	EXPECT_TRUE(TRIANGLE.intersects_segment(Vector3(0.2f, 0.2f, -1), Vector3(0.2f, 0.2f, 1)));
	// The sentinel is reset so the later comparison proves that a miss leaves the output
	// unwritten. The three misses stop short of the plane, lie within it, and cross it outside the
	// long edge (0.8 + 0.8 > 1).
	point = Vector3(9, 9, 9);
	EXPECT_FALSE(TRIANGLE.intersects_segment(Vector3(0.2f, 0.2f, 1), Vector3(0.2f, 0.2f, 0.5f), &point));
	EXPECT_FALSE(TRIANGLE.intersects_segment(Vector3(0.1f, 0.1f, 0), Vector3(0.3f, 0.2f, 0), &point));
	EXPECT_FALSE(TRIANGLE.intersects_segment(Vector3(0.8f, 0.8f, 1), Vector3(0.8f, 0.8f, -1), &point));
	EXPECT_TRUE(point == Vector3(9, 9, 9));
	// A segment that starts on the triangle does not count (t must exceed 0.00001).
	EXPECT_FALSE(TRIANGLE.intersects_segment(Vector3(0.2f, 0.2f, 0), Vector3(0.2f, 0.2f, -1)));
}

TEST(Face3, RandomPointsStayInside) {
	Math::seed(31);
	const Face3 tilted(Vector3(1, 0, 0), Vector3(0, 2, 1), Vector3(-1, 0, 3));
	const Plane plane = tilted.get_plane();
	for (int i = 0; i < 200; i++) {
		const Vector3 p = tilted.get_random_point_inside();
		EXPECT_NEAR(plane.distance_to(p), 0.0f, 1e-5f);
		// A point on the face is its own nearest point; the plane check alone would accept points
		// outside the edges.
		EXPECT_TRUE(vector3_near(tilted.get_closest_point_to(p), p, 1e-5));
	}
	// A point triangle gives its corner, after two double draws.
	Math::seed(31);
	const Vector3 corner(2, 3, 4);
	EXPECT_TRUE(vector3_near(Face3(corner, corner, corner).get_random_point_inside(), corner, 1e-6));
	// Skipping two randd calls on an equally seeded generator and comparing the next value pins
	// how many draws were consumed.
	RandomPCG reference(31);
	reference.randd();
	reference.randd();
	EXPECT_EQ(Math::rand(), reference.rand());
	Math::seed(RandomPCG::DEFAULT_SEED);
}

} // namespace
