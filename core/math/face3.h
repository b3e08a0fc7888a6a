#pragma once
// Face3: a triangle in 3D, three corners. The winding that makes its front side is chosen
// by the caller where a plane is derived.

#include "core/math/plane.h"
#include "core/math/vector3.h"

struct Face3 {
	Vector3 vertex[3];

	Face3() {}
	Face3(const Vector3 &p_v0, const Vector3 &p_v1, const Vector3 &p_v2) :
		vertex{ p_v0, p_v1, p_v2 } {}

	real_t get_area() const { return (vertex[0] - vertex[1]).cross(vertex[0] - vertex[2]).length() * 0.5f; }
	// The plane through the corners (see Plane's three-point constructor).
	Plane get_plane(ClockDirection p_direction = CLOCKWISE) const { return Plane(vertex[0], vertex[1], vertex[2], p_direction); }
	// The point of the triangle (interior or border) nearest to the point. A degenerate
	// triangle divides by zero and gives NaNs.
	Vector3 get_closest_point_to(const Vector3 &p_point) const;
	// A point uniformly distributed over the triangle, drawn from the global random source.
	Vector3 get_random_point_inside() const;
	// Whether the segment crosses the triangle, and where.
	bool intersects_segment(const Vector3 &p_from, const Vector3 &p_to, Vector3 *p_intersection = nullptr) const;
};

static_assert(sizeof(Face3) == 36, "three packed corners");
