/*
 * Pins down the results of AABB, a box given by a corner position and a size, including shared
 * faces, tied axes, NaN input and bad indices. Results are compared with literals worked out by
 * hand, mainly against one constant unit box. Ray, segment and edge queries hand back points
 * through output arguments, and some of these are preloaded with values that show whether they
 * were written. Index errors go to a local ErrorCapture, whose count is asserted before its
 * reports are read.
 */
#include "core/math/aabb.h"

#include "tests/core/math/math_test_helpers.h"
#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

namespace {

const AABB UNIT(Vector3(0, 0, 0), Vector3(1, 1, 1));

TEST(AABB, TouchingBoxes) {
	const AABB next(Vector3(1, 0, 0), Vector3(1, 1, 1));
	// The overlap test is strict, so a shared face does not count, yet intersection() still
	// returns that face as a box: x runs from 1 to 1, giving size 0.
	EXPECT_FALSE(UNIT.intersects(next));
	EXPECT_TRUE(UNIT.intersection(next) == AABB(Vector3(1, 0, 0), Vector3(0, 1, 1)));
	EXPECT_TRUE(UNIT.merge(next) == AABB(Vector3(0, 0, 0), Vector3(2, 1, 1)));
	EXPECT_TRUE(UNIT.intersection(AABB(Vector3(3, 3, 3), Vector3(1, 1, 1))) == AABB());
	EXPECT_TRUE(UNIT.intersects(AABB(Vector3(0.5f, 0.5f, 0.5f), Vector3(1, 1, 1))));
	EXPECT_TRUE(UNIT.intersection(AABB(Vector3(0.5f, 0.5f, -1), Vector3(1, 1, 1.5f))) == AABB(Vector3(0.5f, 0.5f, 0), Vector3(0.5f, 0.5f, 0.5f)));
	AABB merged = UNIT;
	merged.merge_with(AABB(Vector3(-1, 2, 0), Vector3(1, 1, 1)));
	EXPECT_TRUE(merged == AABB(Vector3(-1, 0, 0), Vector3(2, 3, 1)));

	EXPECT_TRUE(UNIT.has_point(Vector3(1, 1, 1)));
	EXPECT_TRUE(UNIT.has_point(Vector3(0, 0, 0)));
	EXPECT_FALSE(UNIT.has_point(Vector3(1.0001f, 0.5f, 0.5f)));
	EXPECT_FALSE(UNIT.has_point(Vector3(0.5f, -0.0001f, 0.5f)));
	// Comparisons with NaN are false, so a check that rejects points outside the range lets NaN
	// through; one that accepts points inside it would reverse this result.
	EXPECT_TRUE(UNIT.has_point(Vector3((float)Math_NAN, 0.5f, 0.5f)));
	EXPECT_TRUE(UNIT.encloses(UNIT));
	EXPECT_FALSE(UNIT.encloses(AABB(Vector3(0.5f, 0, 0), Vector3(1, 1, 1))));
}

TEST(AABB, SizeOperations) {
	// A negative size extends backwards from the position: x covers 2 - 1 = 1 to 2, and z covers 2
	// - 3 = -1 to 2, size 3.
	EXPECT_TRUE(AABB(Vector3(2, 2, 2), Vector3(-1, 1, -3)).abs() == AABB(Vector3(1, 2, -1), Vector3(1, 1, 3)));
	EXPECT_TRUE(UNIT.get_center() == Vector3(0.5f, 0.5f, 0.5f));
	EXPECT_BITS(AABB(Vector3(), Vector3(2, 3, 4)).get_volume(), 24.0f);
	EXPECT_FALSE(AABB(Vector3(), Vector3(1, 0, 1)).has_volume());
	EXPECT_TRUE(AABB(Vector3(), Vector3(1, 0, 0)).has_surface());
	EXPECT_FALSE(AABB().has_surface());
	EXPECT_TRUE(UNIT.grow(1) == AABB(Vector3(-1, -1, -1), Vector3(3, 3, 3)));
	EXPECT_TRUE(UNIT.expand(Vector3(2, -1, 0.5f)) == AABB(Vector3(0, -1, 0), Vector3(2, 2, 1)));
	AABB grown = UNIT;
	grown.expand_to(Vector3(-1, 0, 0));
	EXPECT_TRUE(grown == AABB(Vector3(-1, 0, 0), Vector3(2, 1, 1)));
	// The support point takes the far side for a positive direction component and the near side
	// for zero or a negative one; NaN is not greater than zero, so it also lands on the near side.
	EXPECT_TRUE(UNIT.get_support(Vector3(1, 0, -1)) == Vector3(1, 0, 0));
	EXPECT_TRUE(UNIT.get_support(Vector3((float)Math_NAN, 2, 0)) == Vector3(0, 1, 0));
}

TEST(AABB, CornersAndEdges) {
	ErrorCapture capture;
	const AABB box(Vector3(0, 0, 0), Vector3(1, 2, 3));
	// The index bits pick the far side per axis: 5 is binary 101, far x and z, and 2 is 010, far
	// y.
	EXPECT_TRUE(box.get_endpoint(5) == Vector3(1, 0, 3));
	EXPECT_TRUE(box.get_endpoint(2) == Vector3(0, 2, 0));
	EXPECT_TRUE(box.get_endpoint(7) == Vector3(1, 2, 3));
	EXPECT_EQ(capture.count(), 0u);
	EXPECT_TRUE(box.get_endpoint(8) == Vector3(0, 0, 0));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Method/function failed. Returning: Vector3()");

	Vector3 from, to;
	box.get_edge(0, from, to);
	EXPECT_TRUE(from == Vector3(1, 0, 0) && to == Vector3(0, 0, 0));
	box.get_edge(6, from, to);
	EXPECT_TRUE(from == Vector3(1, 2, 3) && to == Vector3(0, 2, 3));
	box.get_edge(11, from, to);
	EXPECT_TRUE(from == Vector3(1, 0, 3) && to == Vector3(1, 2, 3));
	// Every edge joins two corners that differ on exactly one axis.
	for (int i = 0; i < 12; i++) {
		box.get_edge(i, from, to);
		const Vector3 d = (to - from).abs();
		EXPECT_EQ((d.x > 0) + (d.y > 0) + (d.z > 0), 1) << i;
	}
	capture.clear();
	// No corner of the box has a coordinate of 7, so a write made for a rejected index would show.
	from = to = Vector3(7, 7, 7);
	box.get_edge(12, from, to);
	box.get_edge(-1, from, to);
	EXPECT_TRUE(from == Vector3(7, 7, 7) && to == Vector3(7, 7, 7));
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports()[0].error, "Index p_edge = 12 is out of bounds (12 = 12).");
	EXPECT_EQ(capture.reports()[1].error, "Index p_edge = -1 is out of bounds (12 = 12).");
}

TEST(AABB, LongestAndShortestAxes) {
	// Holds the expected axis indices for a size; ties go to the lowest index, so size (2, 2, 1)
	// has longest axis 0 and (3, 1, 1) has shortest axis 1.
	struct Case {
		Vector3 size;
		int longest, shortest;
	};
	const Case cases[] = {
		{ Vector3(2, 2, 1), 0, 2 },
		{ Vector3(1, 2, 2), 1, 0 },
		{ Vector3(1, 1, 2), 2, 0 },
		{ Vector3(3, 1, 1), 0, 1 },
		{ Vector3(5, 5, 5), 0, 0 },
	};
	for (const Case &c : cases) {
		const AABB box(Vector3(), c.size);
		EXPECT_EQ(box.get_longest_axis_index(), c.longest);
		EXPECT_EQ(box.get_shortest_axis_index(), c.shortest);
		Vector3 longest_axis;
		longest_axis[c.longest] = 1;
		Vector3 shortest_axis;
		shortest_axis[c.shortest] = 1;
		EXPECT_TRUE(box.get_longest_axis() == longest_axis);
		EXPECT_TRUE(box.get_shortest_axis() == shortest_axis);
		EXPECT_EQ(box.get_longest_axis_size(), c.size[c.longest]);
		EXPECT_EQ(box.get_shortest_axis_size(), c.size[c.shortest]);
	}
}

TEST(AABB, Rays) {
	// Starts as the opposite of the expected answer, so the check fails if the call leaves it
	// alone.
	bool inside = true;
	Vector3 point, normal;
	ASSERT_TRUE(UNIT.find_intersects_ray(Vector3(-5, 0.5f, 0.5f), Vector3(1, 0, 0), inside, &point, &normal));
	EXPECT_FALSE(inside);
	EXPECT_TRUE(point == Vector3(0, 0.5f, 0.5f));
	EXPECT_TRUE(normal == Vector3(-1, 0, 0));
	ASSERT_TRUE(UNIT.find_intersects_ray(Vector3(0.5f, 7, 0.5f), Vector3(0, -2, 0), inside, &point, &normal));
	EXPECT_TRUE(point == Vector3(0.5f, 1, 0.5f));
	EXPECT_TRUE(normal == Vector3(0, 1, 0));

	ASSERT_TRUE(UNIT.find_intersects_ray(Vector3(0.5f, 0.5f, 0.5f), Vector3(1, 0, 0), inside, &point));
	EXPECT_TRUE(inside);
	ASSERT_TRUE(UNIT.intersects_ray(Vector3(0.5f, 0.5f, 0.5f), Vector3(1, 0, 0), &point));
	EXPECT_TRUE(point == Vector3(0.5f, 0.5f, 0.5f));
	ASSERT_TRUE(UNIT.intersects_ray(Vector3(-5, 0.5f, 0.5f), Vector3(1, 0, 0), &point));
	EXPECT_TRUE(point == Vector3(0, 0.5f, 0.5f));

	EXPECT_FALSE(UNIT.intersects_ray(Vector3(-5, 0.5f, 0.5f), Vector3(-1, 0, 0)));
	EXPECT_FALSE(UNIT.intersects_ray(Vector3(-5, 2, 0.5f), Vector3(1, 0, 0)));
	// The ray passes y = 1 after rising 0.5, long before it reaches x = 0, where y is already 5.5.
	EXPECT_FALSE(UNIT.intersects_ray(Vector3(-5, 0.5f, 0.5f), Vector3(1, 1, 0)));
}

TEST(AABB, Segments) {
	Vector3 point, normal;
	ASSERT_TRUE(UNIT.intersects_segment(Vector3(-1, 0.5f, 0.5f), Vector3(2, 0.5f, 0.5f), &point, &normal));
	EXPECT_TRUE(point == Vector3(0, 0.5f, 0.5f));
	EXPECT_TRUE(normal == Vector3(-1, 0, 0));
	ASSERT_TRUE(UNIT.intersects_segment(Vector3(2, 0.5f, 0.5f), Vector3(-1, 0.5f, 0.5f), &point, &normal));
	EXPECT_TRUE(point == Vector3(1, 0.5f, 0.5f));
	EXPECT_TRUE(normal == Vector3(1, 0, 0));
	// A segment that starts inside reports its own start and a zero normal, since it enters
	// through no face.
	ASSERT_TRUE(UNIT.intersects_segment(Vector3(0.5f, 0.5f, 0.5f), Vector3(0.5f, 0.5f, 3), &point, &normal));
	EXPECT_TRUE(point == Vector3(0.5f, 0.5f, 0.5f));
	EXPECT_TRUE(normal == Vector3(0, 0, 0));
	EXPECT_FALSE(UNIT.intersects_segment(Vector3(-2, 0.5f, 0.5f), Vector3(-1, 0.5f, 0.5f)));
	EXPECT_FALSE(UNIT.intersects_segment(Vector3(-1, 2, 0.5f), Vector3(2, 2, 0.5f)));
}

TEST(AABB, Planes) {
	EXPECT_TRUE(UNIT.intersects_plane(Plane(0, 1, 0, 0.5f)));
	EXPECT_FALSE(UNIT.intersects_plane(Plane(0, 1, 0, 2)));
	EXPECT_FALSE(UNIT.intersects_plane(Plane(0, 1, 0, -1)));
	// Corners exactly on the plane count as below it.
	EXPECT_TRUE(UNIT.intersects_plane(Plane(0, 1, 0, 0)));
	// The top corners lie on the plane and count as below, leaving none above; with d = 0 the top
	// corners are above and the bottom ones below, so the box is split.
	EXPECT_FALSE(UNIT.intersects_plane(Plane(0, 1, 0, 1)));
}

TEST(AABB, Comparisons) {
	EXPECT_TRUE(UNIT == AABB(Vector3(), Vector3(1, 1, 1)));
	const AABB with_nan(Vector3((float)Math_NAN, 0, 0), Vector3(1, 1, 1));
	EXPECT_TRUE(with_nan != with_nan);
	EXPECT_FALSE(with_nan.is_finite());
	EXPECT_TRUE(UNIT.is_equal_approx(AABB(Vector3(0, 0, 0.000001f), Vector3(1, 1, 1))));
}

} // namespace
