/*
 * Checks the float rectangle: edge rules, merging and growing, segment hits and overlap with a
 * transformed rectangle. A rectangle is a position and a size, so its end is their sum, and most
 * expected values follow from moving one of the two corners. Whole and half values are exactly
 * representable in floats, which allows direct comparison in most places.
 */
#include "core/math/rect2.h"

#include "core/math/transform_2d.h"

#include "tests/core/math/math_test_helpers.h"

#include <gtest/gtest.h>

namespace {

TEST(Rect2, EdgesAndOverlap) {
	const Rect2 a(0, 0, 1, 1);
	const Rect2 b(1, 0, 1, 1); // shares a's right edge
	EXPECT_FALSE(a.intersects(b));
	EXPECT_TRUE(a.intersects(b, true));
	// Rectangles that only touch have no common area, so the result is the default rectangle
	// rather than a zero-width strip at x = 1.
	EXPECT_TRUE(a.intersection(b) == Rect2());
	EXPECT_TRUE(a.intersects(Rect2(1, 1, 1, 1), true)); // a shared corner
	EXPECT_FALSE(a.intersects(Rect2(1.5f, 0, 1, 1), true));

	// Points on the left and top edges count as inside, those on the right and bottom edges do
	// not. Neighbouring rectangles therefore never both claim a point on their shared edge.
	EXPECT_TRUE(a.has_point(Vector2(0, 0)));
	EXPECT_FALSE(a.has_point(Vector2(1, 1)));
	EXPECT_FALSE(a.has_point(Vector2(0.5f, 1)));
	// Unlike has_point, encloses accepts equal end edges: 1 + 3 = 4 still fits, 1 + 3.5 = 4.5 does
	// not.
	EXPECT_TRUE(Rect2(0, 0, 4, 4).encloses(Rect2(1, 1, 3, 3)));
	EXPECT_FALSE(Rect2(0, 0, 4, 4).encloses(Rect2(1, 1, 3.5f, 3)));

	EXPECT_TRUE(Rect2(0, 0, 4, 4).intersection(Rect2(2, 1, 4, 2)) == Rect2(2, 1, 2, 2));
	EXPECT_TRUE(Rect2(0, 0, 1, 1).merge(Rect2(3, -1, 1, 1)) == Rect2(0, -1, 4, 2));
	EXPECT_TRUE(Rect2(0, 0, 2, 2).expand(Vector2(5, 1)) == Rect2(0, 0, 5, 2));
	// The position moves to (-1, -3) while the end stays at (2, 2), giving the size (3, 5).
	EXPECT_TRUE(Rect2(0, 0, 2, 2).expand(Vector2(-1, -3)) == Rect2(-1, -3, 3, 5));
	Rect2 grown(0, 0, 2, 2);
	grown.expand_to(Vector2(3, 3));
	EXPECT_TRUE(grown == Rect2(0, 0, 3, 3));
}

TEST(Rect2, SizeOperations) {
	// The negative size moves the position: 10 - 4 = 6 and 10 - 6 = 4.
	EXPECT_TRUE(Rect2(10, 10, -4, -6).abs() == Rect2(6, 4, 4, 6));
	EXPECT_BITS(Rect2(0, 0, 3, 3).get_center().x, 1.5f);
	EXPECT_BITS(Rect2(1, 2, 3, 4).get_area(), 12.0f);
	EXPECT_TRUE(Rect2(1, 2, 3, 4).get_end() == Vector2(4, 6));
	EXPECT_FALSE(Rect2(0, 0, 0, 5).has_area());
	EXPECT_TRUE(Rect2(1, 1, 2, 2).grow(1) == Rect2(0, 0, 4, 4));
	// Shrinking past zero is not clamped: the position becomes 1 + 2 = 3 and the size 2 - 4 = -2.
	EXPECT_TRUE(Rect2(1, 1, 2, 2).grow(-2) == Rect2(3, 3, -2, -2));
	// The order is left, top, right, bottom: the width is 2 + 1 + 3 = 6 and the height 2 + 2 + 4 =
	// 8.
	EXPECT_TRUE(Rect2(1, 1, 2, 2).grow_individual(1, 2, 3, 4) == Rect2(0, -1, 6, 8));
	// The side is a plain integer so that the values 4 and -1, which name no side, can be passed;
	// they must leave the rectangle unchanged.
	struct SideCase {
		int32_t side;
		Rect2 expected;
	};
	const SideCase sides[] = {
		{ SIDE_LEFT, Rect2(0, 1, 3, 2) },
		{ SIDE_TOP, Rect2(1, 0, 2, 3) },
		{ SIDE_RIGHT, Rect2(1, 1, 3, 2) },
		{ SIDE_BOTTOM, Rect2(1, 1, 2, 3) },
		{ 4, Rect2(1, 1, 2, 2) },
		{ -1, Rect2(1, 1, 2, 2) },
	};
	for (const SideCase &c : sides) {
		EXPECT_TRUE(Rect2(1, 1, 2, 2).grow_side(c.side, 1) == c.expected) << c.side;
	}
	EXPECT_TRUE(Rect2(1, 1, 2, 2).get_support(Vector2(1, -1)) == Vector2(3, 1));
	// A zero component in the direction picks the lower coordinate, here x = 1.
	EXPECT_TRUE(Rect2(1, 1, 2, 2).get_support(Vector2(0, 1)) == Vector2(1, 3));
	EXPECT_TRUE(Rect2(1, 1, 2, 2).is_equal_approx(Rect2(1, 1, 2.000001f, 2)));
	EXPECT_FALSE(Rect2(1, 1, (float)Math_INF, 2).is_finite());
	// Conversion truncates toward zero, so -1.7 becomes -1, and NaN becomes INT32_MIN.
	EXPECT_TRUE(Rect2i(Rect2(-1.7f, 2.7f, 3.9f, (float)Math_NAN)) == Rect2i(-1, 2, 3, INT32_MIN));
	EXPECT_TRUE(Rect2(Rect2i(1, 2, 3, 4)) == Rect2(1, 2, 3, 4));
}

TEST(Rect2, SegmentIntersection) {
	const Rect2 box(0, 0, 1, 1);
	Vector2 position, normal;
	// The normal belongs to the edge where the segment enters, so reversing the segment below
	// moves the hit to the opposite edge.
	ASSERT_TRUE(box.intersects_segment(Vector2(-1, 0.5f), Vector2(2, 0.5f), &position, &normal));
	EXPECT_TRUE(position == Vector2(0, 0.5f));
	EXPECT_TRUE(normal == Vector2(-1, 0));
	ASSERT_TRUE(box.intersects_segment(Vector2(2, 0.5f), Vector2(-1, 0.5f), &position, &normal));
	EXPECT_TRUE(position == Vector2(1, 0.5f));
	EXPECT_TRUE(normal == Vector2(1, 0));
	ASSERT_TRUE(box.intersects_segment(Vector2(0.5f, 3), Vector2(0.5f, -1), &position, &normal));
	EXPECT_TRUE(position == Vector2(0.5f, 1));
	EXPECT_TRUE(normal == Vector2(0, 1));
	// Starting inside: the start point and a zero normal.
	ASSERT_TRUE(box.intersects_segment(Vector2(0.5f, 0.5f), Vector2(3, 3), &position, &normal));
	EXPECT_TRUE(position == Vector2(0.5f, 0.5f));
	EXPECT_TRUE(normal == Vector2(0, 0));
	EXPECT_FALSE(box.intersects_segment(Vector2(-1, 2), Vector2(2, 2)));
	EXPECT_FALSE(box.intersects_segment(Vector2(-2, 0.5f), Vector2(-1, 0.5f)));
	// The segment's bounds overlap the box, but at x = 0 it is already at y of about 2.17, above
	// the range 0 to 1.
	EXPECT_FALSE(box.intersects_segment(Vector2(-1, 0.5f), Vector2(0.5f, 3)));
	EXPECT_TRUE(box.intersects_segment(Vector2(-1, 0.5f), Vector2(2, 0.5f)));
}

TEST(Rect2, OverlapsTransformed) {
	const Rect2 r(0, 0, 2, 2);
	EXPECT_TRUE(r.overlaps_transformed(Transform2D(), r));
	EXPECT_FALSE(r.overlaps_transformed(Transform2D(0, Vector2(2.001f, 0)), r));
	EXPECT_TRUE(r.overlaps_transformed(Transform2D(0, Vector2(1.9f, 0)), r));
	// A diamond whose bounding box overlaps the rectangle's corner but which does not:
	// only the transformed rectangle's own axes separate them.
	const Transform2D diamond((float)(Math_PI / 4), Vector2(3.5f, 0.5f));
	EXPECT_FALSE(r.overlaps_transformed(diamond, Rect2(-1, -1, 1, 1)));
	// The diamond's left corner lies at x = 2.5 - 0.707, about 1.79, which is inside r.
	EXPECT_TRUE(r.overlaps_transformed(Transform2D((float)(Math_PI / 4), Vector2(2.5f, 1)), Rect2(-1, -1, 1, 1)));
}

} // namespace
