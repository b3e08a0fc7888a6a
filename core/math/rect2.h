#pragma once
// Rect2: an axis-aligned rectangle of floats (a corner and a size), for screen and canvas
// areas and texture regions.
//
// The end corner is position + size; `has_point` counts the start edges in and the end
// edges out. A negative size is legal (`abs` gives the equivalent non-negative one), but
// most queries assume a non-negative size. Besides the set operations it offers a slab
// test against a segment and a separating-axis test against a transformed rectangle.

#include "core/math/rect2i.h"
#include "core/math/vector2.h"

struct Transform2D;

struct Rect2 {
	Point2 position;
	Size2 size;

	constexpr Rect2() {}
	constexpr Rect2(real_t p_x, real_t p_y, real_t p_width, real_t p_height) :
		position(p_x, p_y), size(p_width, p_height) {}
	constexpr Rect2(const Point2 &p_position, const Size2 &p_size) :
		position(p_position), size(p_size) {}
	explicit Rect2(const Rect2i &p_rect) :
		position(p_rect.position), size(p_rect.size) {}
	// Position and size truncated toward zero (NaN and out-of-range values give INT32_MIN).
	explicit operator Rect2i() const { return Rect2i(Vector2i(position), Vector2i(size)); }

	bool operator==(const Rect2 &p_rect) const { return position == p_rect.position && size == p_rect.size; }
	bool operator!=(const Rect2 &p_rect) const { return !(*this == p_rect); }
	bool is_equal_approx(const Rect2 &p_rect) const { return position.is_equal_approx(p_rect.position) && size.is_equal_approx(p_rect.size); }
	bool is_finite() const { return position.is_finite() && size.is_finite(); }

	Point2 get_end() const { return position + size; }
	void set_end(const Point2 &p_end) { size = p_end - position; }
	real_t get_area() const { return size.x * size.y; }
	Point2 get_center() const { return position + size * 0.5f; }
	bool has_area() const { return size.x > 0 && size.y > 0; }
	bool has_point(const Point2 &p_point) const;
	bool encloses(const Rect2 &p_rect) const;
	// Without borders, rectangles that only share an edge or corner do not intersect.
	bool intersects(const Rect2 &p_rect, bool p_include_borders = false) const;
	// The overlap, or the zero rectangle when they do not intersect (borders excluded).
	Rect2 intersection(const Rect2 &p_rect) const;
	Rect2 merge(const Rect2 &p_rect) const;
	Rect2 expand(const Point2 &p_point) const;
	void expand_to(const Point2 &p_point) { *this = expand(p_point); }
	Rect2 grow(real_t p_amount) const { return grow_individual(p_amount, p_amount, p_amount, p_amount); }
	Rect2 grow_individual(real_t p_left, real_t p_top, real_t p_right, real_t p_bottom) const;
	// Any other side leaves the rectangle unchanged.
	Rect2 grow_side(int32_t p_side, real_t p_amount) const;
	Rect2 abs() const;
	// The corner farthest along a direction.
	Point2 get_support(const Vector2 &p_direction) const;

	// Where the segment enters the rectangle and the normal of the side it crosses there; a
	// segment that starts inside reports its start and a zero normal.
	bool intersects_segment(const Point2 &p_from, const Point2 &p_to, Point2 *r_position = nullptr, Point2 *r_normal = nullptr) const;
	// Whether this rectangle overlaps p_rect mapped through p_transform.
	bool overlaps_transformed(const Transform2D &p_transform, const Rect2 &p_rect) const;
};

static_assert(sizeof(Rect2) == 16, "position and size");
