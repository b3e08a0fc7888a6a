#pragma once
// Rect2i: an axis-aligned rectangle of 32-bit integers (a corner and a size), for pixel
// regions and grid areas.
//
// The end corner is position + size; the start edges are inside and the end edges
// outside. A negative size is legal (`abs` gives the equivalent non-negative one). All
// arithmetic is 32-bit and wraps around on overflow, as Vector2i's does.

#include "core/math/vector2i.h"

struct Rect2i {
	Point2i position;
	Size2i size;

	constexpr Rect2i() {}
	constexpr Rect2i(int32_t p_x, int32_t p_y, int32_t p_width, int32_t p_height) :
		position(p_x, p_y), size(p_width, p_height) {}
	constexpr Rect2i(const Point2i &p_position, const Size2i &p_size) :
		position(p_position), size(p_size) {}

	bool operator==(const Rect2i &p_rect) const { return position == p_rect.position && size == p_rect.size; }
	bool operator!=(const Rect2i &p_rect) const { return !(*this == p_rect); }

	Point2i get_end() const { return position + size; }
	void set_end(const Point2i &p_end) { size = p_end - position; }
	// The 32-bit product (wrapping on overflow), widened.
	int64_t get_area() const { return Math::wrapping_mul(size.x, size.y); }
	// Truncating division of the size.
	Point2i get_center() const { return position + size / 2; }
	bool has_area() const { return size.x > 0 && size.y > 0; }
	bool has_point(const Point2i &p_point) const;
	bool encloses(const Rect2i &p_rect) const;
	// Rectangles that only touch do not intersect.
	bool intersects(const Rect2i &p_rect) const;
	// The overlap, or the zero rectangle when there is none.
	Rect2i intersection(const Rect2i &p_rect) const;
	Rect2i merge(const Rect2i &p_rect) const;
	// Grown to hold the point (which may land on the end edge).
	Rect2i expand(const Point2i &p_point) const;
	void expand_to(const Point2i &p_point) { *this = expand(p_point); }
	Rect2i grow(int32_t p_amount) const { return grow_individual(p_amount, p_amount, p_amount, p_amount); }
	Rect2i grow_individual(int32_t p_left, int32_t p_top, int32_t p_right, int32_t p_bottom) const;
	// Any other side leaves the rectangle unchanged.
	Rect2i grow_side(int32_t p_side, int32_t p_amount) const;
	Rect2i abs() const;
};

static_assert(sizeof(Rect2i) == 16, "position and size");
