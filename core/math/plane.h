#pragma once
// Plane: an infinite plane in 3D, a normal and the signed distance d of the plane from
// the origin along it. A point p lies on the plane when normal . p == d; its signed
// distance is positive on the side the normal points to.
//
// The intersection queries return false (and leave the out-parameter alone) for parallel
// or degenerate input; the tolerance is CMP_EPSILON in single precision.

#include "core/math/vector3.h"

struct Plane {
	Vector3 normal;
	real_t d = 0;

	constexpr Plane() {}
	constexpr Plane(real_t p_a, real_t p_b, real_t p_c, real_t p_d) :
		normal(p_a, p_b, p_c), d(p_d) {}
	constexpr Plane(const Vector3 &p_normal, real_t p_d = 0) :
		normal(p_normal), d(p_d) {}
	// The plane with this normal through the point.
	Plane(const Vector3 &p_normal, const Vector3 &p_point) :
		normal(p_normal), d(p_normal.dot(p_point)) {}
	// The plane through three points, its normal normalized and facing the side from which
	// the points turn in the given direction. Colinear points give a zero normal.
	Plane(const Vector3 &p_point1, const Vector3 &p_point2, const Vector3 &p_point3, ClockDirection p_direction = CLOCKWISE);

	bool operator==(const Plane &p_plane) const { return normal == p_plane.normal && d == p_plane.d; }
	bool operator!=(const Plane &p_plane) const { return !(*this == p_plane); }
	Plane operator-() const { return Plane(-normal, -d); }
	// Normals per component, then d, with this plane on the left.
	bool is_equal_approx(const Plane &p_plane) const { return normal.is_equal_approx(p_plane.normal) && Math::is_equal_approx(d, p_plane.d); }
	bool is_finite() const { return normal.is_finite() && Math::is_finite(d); }

	real_t distance_to(const Vector3 &p_point) const { return normal.dot(p_point) - d; }
	// Strictly on the side the normal points to.
	bool is_point_over(const Vector3 &p_point) const { return normal.dot(p_point) > d; }
	bool has_point(const Vector3 &p_point, real_t p_tolerance = (real_t)CMP_EPSILON) const { return Math::abs(normal.dot(p_point) - d) <= p_tolerance; }
	Vector3 project(const Vector3 &p_point) const { return p_point - normal * distance_to(p_point); }
	// The point of the plane nearest the origin.
	Vector3 get_center() const { return normal * d; }
	// A zero normal gives the all-zero plane.
	void normalize();
	Plane normalized() const;

	// The point shared by three planes; false when two are (nearly) parallel.
	bool intersect_3(const Plane &p_plane1, const Plane &p_plane2, Vector3 *r_result = nullptr) const;
	// Where the ray meets the plane; false when parallel or when the plane is behind.
	bool intersects_ray(const Vector3 &p_from, const Vector3 &p_dir, Vector3 *r_intersection = nullptr) const;
	bool intersects_segment(const Vector3 &p_begin, const Vector3 &p_end, Vector3 *r_intersection = nullptr) const;
	// A unit vector lying in the plane.
	Vector3 get_any_perpendicular_normal() const;
};

static_assert(sizeof(Plane) == 16, "normal and distance");
