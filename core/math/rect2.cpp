// Rect2 queries, combinations and the two geometric tests.

#include "core/math/rect2.h"

#include "core/math/transform_2d.h"
#include "core/math/vector_components.h"
#include "core/string/ustring.h"

// Answers point, containment and overlap queries on a corner-plus-size rectangle and builds new
// rectangles from old ones, leaving the original untouched. The set operations work on start and
// end corners and turn the result back into a size by subtraction. Ordinary overlap compares edges
// directly, the segment test is delegated to a shared box helper, and the transformed test
// projects corners onto axes. The comparisons take the size as non-negative, so a rectangle with a
// negative size should go through abs first.
bool Rect2::has_point(const Point2 &p_point) const {
	return p_point.x >= position.x && p_point.y >= position.y && p_point.x < position.x + size.x && p_point.y < position.y + size.y;
}

bool Rect2::encloses(const Rect2 &p_rect) const {
	return p_rect.position.x >= position.x && p_rect.position.y >= position.y &&
			p_rect.position.x + p_rect.size.x <= position.x + size.x && p_rect.position.y + p_rect.size.y <= position.y + size.y;
}

// Tests for a gap on either axis and negates it. With x extents 0 to 10 and 10 to 20, the default
// >= finds a gap at 10, while the border variant's > does not.
bool Rect2::intersects(const Rect2 &p_rect, bool p_include_borders) const {
	if (p_include_borders) {
		return !(position.x > p_rect.position.x + p_rect.size.x || p_rect.position.x > position.x + size.x ||
				position.y > p_rect.position.y + p_rect.size.y || p_rect.position.y > position.y + size.y);
	}
	return !(position.x >= p_rect.position.x + p_rect.size.x || p_rect.position.x >= position.x + size.x ||
			position.y >= p_rect.position.y + p_rect.size.y || p_rect.position.y >= position.y + size.y);
}

Rect2 Rect2::intersection(const Rect2 &p_rect) const {
	// Without this exit, disjoint rectangles would give an end before the begin, and so a negative
	// size.
	if (!intersects(p_rect)) {
		return Rect2();
	}
	const Point2 begin = position.max(p_rect.position);
	const Point2 end = get_end().min(p_rect.get_end());
	return Rect2(begin, end - begin);
}

// An empty rectangle is not ignored: merging with a default Rect2 stretches the result to include
// the origin.
Rect2 Rect2::merge(const Rect2 &p_rect) const {
	const Point2 begin = position.min(p_rect.position);
	const Point2 end = get_end().max(p_rect.get_end());
	return Rect2(begin, end - begin);
}

Rect2 Rect2::expand(const Point2 &p_point) const {
	const Point2 begin = position.min(p_point);
	const Point2 end = get_end().max(p_point);
	return Rect2(begin, end - begin);
}

Rect2 Rect2::grow_individual(real_t p_left, real_t p_top, real_t p_right, real_t p_bottom) const {
	// The size takes both margins because moving the start alone would shift the far edge.
	// Position 10, width 20, left 1 and right 3 give position 9, width 24, end 33.
	return Rect2(position - Point2(p_left, p_top), size + Size2(p_left + p_right, p_top + p_bottom));
}

Rect2 Rect2::grow_side(int32_t p_side, real_t p_amount) const {
	switch (p_side) {
		case SIDE_LEFT:
			return Rect2(position.x - p_amount, position.y, size.x + p_amount, size.y);
		case SIDE_TOP:
			return Rect2(position.x, position.y - p_amount, size.x, size.y + p_amount);
		case SIDE_RIGHT:
			return Rect2(position.x, position.y, size.x + p_amount, size.y);
		case SIDE_BOTTOM:
			return Rect2(position.x, position.y, size.x, size.y + p_amount);
		default:
			return *this;
	}
}

Rect2 Rect2::abs() const {
	// A negative size means the start is the far edge, so it moves back by that amount: position
	// 10 with size -4 becomes position 6 with size 4.
	return Rect2(position + size.minf(0), size.abs());
}

// A zero direction component keeps the start edge on that axis.
Point2 Rect2::get_support(const Vector2 &p_direction) const {
	Point2 support = position;
	if (p_direction.x > 0) {
		support.x += size.x;
	}
	if (p_direction.y > 0) {
		support.y += size.y;
	}
	return support;
}

bool Rect2::intersects_segment(const Point2 &p_from, const Point2 &p_to, Point2 *r_position, Point2 *r_normal) const {
	return vector_components_internal::segment_enters_box(position, size, p_from, p_to, r_position, r_normal);
}

namespace {

// The extent of four points projected onto an axis.
void project_onto(const Vector2 &p_axis, const Vector2 *p_points, real_t &r_min, real_t &r_max) {
	// Seeding both bounds from the first point keeps the range right even when every projection is
	// negative.
	r_min = r_max = p_axis.dot(p_points[0]);
	for (int i = 1; i < 4; i++) {
		const real_t d = p_axis.dot(p_points[i]);
		r_min = MIN(r_min, d);
		r_max = MAX(r_max, d);
	}
}

} // namespace

bool Rect2::overlaps_transformed(const Transform2D &p_transform, const Rect2 &p_rect) const {
	const Vector2 transformed[4] = {
		p_transform.xform(p_rect.position),
		p_transform.xform(p_rect.position + Vector2(p_rect.size.x, 0)),
		p_transform.xform(p_rect.position + Vector2(0, p_rect.size.y)),
		p_transform.xform(p_rect.position + p_rect.size),
	};

	// The axes of this rectangle first: all four corners beyond one side separates.
	bool all_above = true, all_below = true, all_left = true, all_right = true;
	for (const Vector2 &p : transformed) {
		all_above = all_above && p.y <= position.y;
		all_below = all_below && p.y >= position.y + size.y;
		all_left = all_left && p.x <= position.x;
		all_right = all_right && p.x >= position.x + size.x;
	}
	if (all_above || all_below || all_left || all_right) {
		return false;
	}

	// Then the two axes of the transformed rectangle.
	const Vector2 corners[4] = {
		position,
		position + Vector2(size.x, 0),
		position + Vector2(0, size.y),
		position + size,
	};
	for (int axis = 0; axis < 2; axis++) {
		real_t min_a, max_a, min_b, max_b;
		// The column need not be unit length: both point sets are scaled alike, so the comparison
		// of their ranges is unaffected.
		project_onto(p_transform.columns[axis], corners, min_a, max_a);
		project_onto(p_transform.columns[axis], transformed, min_b, max_b);
		// Strict comparisons, so ranges that merely touch do not separate here, unlike in the
		// inclusive edge tests above.
		if (min_a > max_b || min_b > max_a) {
			return false;
		}
	}
	return true;
}

Rect2::operator String() const {
	return "[P: " + String(position) + ", S: " + String(size) + "]";
}
