/*
 * Checks the integer rectangle, where halves are truncated and oversized results wrap in 32 bits
 * instead of growing. Edge rules are half-open: the start belongs to the rectangle and the end
 * does not.
 */
#include "core/math/rect2i.h"

#include <gtest/gtest.h>

namespace {

TEST(Rect2i, CentreExpandAndAbs) {
	EXPECT_TRUE(Rect2i(0, 0, 3, 3).get_center() == Vector2i(1, 1));
	// Halving truncates toward zero: -3 / 2 gives -1, not -2.
	EXPECT_TRUE(Rect2i(0, 0, -3, -3).get_center() == Vector2i(-1, -1));
	EXPECT_TRUE(Rect2i(0, 0, 2, 2).expand(Vector2i(5, 1)) == Rect2i(0, 0, 5, 2));
	Rect2i r(0, 0, 2, 2);
	r.expand_to(Vector2i(-1, 4));
	EXPECT_TRUE(r == Rect2i(-1, 0, 3, 4));
	EXPECT_TRUE(Rect2i(10, 10, -4, -6).abs() == Rect2i(6, 4, 4, 6));
	// INT32_MIN has no positive counterpart in 32 bits, so the size stays negative even after abs.
	EXPECT_TRUE(Rect2i(0, 0, INT32_MIN, 1).abs() == Rect2i(INT32_MIN, 0, INT32_MIN, 1));
}

TEST(Rect2i, AreaWrapsInThirtyTwoBits) {
	EXPECT_EQ(Rect2i(0, 0, 3, 4).get_area(), 12);
	// The product is 2^32, whose low 32 bits are 0; the next one is 2^31, which reads as
	// INT32_MIN.
	EXPECT_EQ(Rect2i(0, 0, 65536, 65536).get_area(), 0);
	EXPECT_EQ(Rect2i(0, 0, 65536, 32768).get_area(), INT32_MIN);
	EXPECT_FALSE(Rect2i(0, 0, 5, 0).has_area());
	EXPECT_TRUE(Rect2i(1, 2, 3, 4).get_end() == Vector2i(4, 6));
}

TEST(Rect2i, TouchingRectanglesDoNotIntersect) {
	const Rect2i a(0, 0, 2, 2);
	EXPECT_FALSE(a.intersects(Rect2i(2, 0, 2, 2)));
	EXPECT_TRUE(a.intersects(Rect2i(1, 1, 2, 2)));
	EXPECT_TRUE(a.intersection(Rect2i(2, 0, 2, 2)) == Rect2i());
	EXPECT_TRUE(a.intersection(Rect2i(1, 1, 5, 5)) == Rect2i(1, 1, 1, 1));
	EXPECT_TRUE(a.merge(Rect2i(3, 3, 1, 1)) == Rect2i(0, 0, 4, 4));
	EXPECT_TRUE(a.has_point(Vector2i(0, 0)));
	EXPECT_FALSE(a.has_point(Vector2i(2, 1)));
	EXPECT_TRUE(a.encloses(Rect2i(0, 0, 2, 2)));
	// The end is at x = 1 + 2 = 3, past a's end of 2.
	EXPECT_FALSE(a.encloses(Rect2i(1, 1, 2, 1)));
}

TEST(Rect2i, Growing) {
	const Rect2i r(1, 1, 2, 2);
	EXPECT_TRUE(r.grow(1) == Rect2i(0, 0, 4, 4));
	EXPECT_TRUE(r.grow_individual(1, 2, 3, 4) == Rect2i(0, -1, 6, 8));
	EXPECT_TRUE(r.grow_side(SIDE_LEFT, 1) == Rect2i(0, 1, 3, 2));
	// A negative amount on the bottom side lowers the height and leaves the position alone.
	EXPECT_TRUE(r.grow_side(SIDE_BOTTOM, -1) == Rect2i(1, 1, 2, 1));
	EXPECT_TRUE(r.grow_side(4, 1) == r);
}

} // namespace
