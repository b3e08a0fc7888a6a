// Rect2i queries and combinations.

#include "core/math/rect2i.h"

// Queries compare a rectangle's start corner with the end corner derived from it. Intersection,
// merge and expand pick new corners component by component, then subtract them to get a size.
// Negative sizes are used as they come, so call abs first where one may occur.
bool Rect2i::has_point(const Point2i &p_point) const {
	const Point2i end = get_end();
	return p_point.x >= position.x && p_point.y >= position.y && p_point.x < end.x && p_point.y < end.y;
}

bool Rect2i::encloses(const Rect2i &p_rect) const {
	const Point2i end = get_end();
	const Point2i other_end = p_rect.get_end();
	// Both ends are exclusive, so equal ends still fit and a rectangle encloses itself.
	return p_rect.position.x >= position.x && p_rect.position.y >= position.y && other_end.x <= end.x && other_end.y <= end.y;
}

bool Rect2i::intersects(const Rect2i &p_rect) const {
	const Point2i end = get_end();
	const Point2i other_end = p_rect.get_end();
	return position.x < other_end.x && p_rect.position.x < end.x && position.y < other_end.y && p_rect.position.y < end.y;
}

Rect2i Rect2i::intersection(const Rect2i &p_rect) const {
	// Without this test, x ranges 0..4 and 6..10 would give begin 6, end 4 and width -2.
	if (!intersects(p_rect)) {
		return Rect2i();
	}
	const Point2i begin = position.max(p_rect.position);
	const Point2i end = get_end().min(p_rect.get_end());
	return Rect2i(begin, end - begin);
}

Rect2i Rect2i::merge(const Rect2i &p_rect) const {
	// An empty operand still counts: (10, 10, 5, 5) merged with Rect2i() gives (0, 0, 15, 15).
	const Point2i begin = position.min(p_rect.position);
	const Point2i end = get_end().max(p_rect.get_end());
	return Rect2i(begin, end - begin);
}

Rect2i Rect2i::expand(const Point2i &p_point) const {
	const Point2i begin = position.min(p_point);
	const Point2i end = get_end().max(p_point);
	return Rect2i(begin, end - begin);
}

Rect2i Rect2i::grow_individual(int32_t p_left, int32_t p_top, int32_t p_right, int32_t p_bottom) const {
	// Moving the start also moves the end, so the size takes both amounts: x 10, width 5, left 2,
	// right 3 gives x 8, width 10.
	return Rect2i(position - Point2i(p_left, p_top), size + Size2i(Math::wrapping_add(p_left, p_right), Math::wrapping_add(p_top, p_bottom)));
}

Rect2i Rect2i::grow_side(int32_t p_side, int32_t p_amount) const {
	switch (p_side) {
		case SIDE_LEFT:
			return grow_individual(p_amount, 0, 0, 0);
		case SIDE_TOP:
			return grow_individual(0, p_amount, 0, 0);
		case SIDE_RIGHT:
			return grow_individual(0, 0, p_amount, 0);
		case SIDE_BOTTOM:
			return grow_individual(0, 0, 0, p_amount);
		default:
			return *this;
	}
}

Rect2i Rect2i::abs() const {
	// mini(0) keeps only negative extents: x 10, width -4 becomes x 6, width 4.
	return Rect2i(position + size.mini(0), size.abs());
}
