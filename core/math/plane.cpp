// Plane construction, normalization and intersections.

#include "core/math/plane.h"

Plane::Plane(const Vector3 &p_point1, const Vector3 &p_point2, const Vector3 &p_point3, ClockDirection p_direction) {
	if (p_direction == CLOCKWISE) {
		// For (0, 0, 0), (1, 0, 0), (0, 1, 0) this gives a normal along -Z, the side from which
		// they turn clockwise; swapping the operands flips it.
		normal = (p_point1 - p_point3).cross(p_point1 - p_point2);
	} else {
		normal = (p_point1 - p_point2).cross(p_point1 - p_point3);
	}
	normal.normalize();
	d = normal.dot(p_point1);
}

void Plane::normalize() {
	const real_t l = normal.length();
	if (l == 0) {
		*this = Plane(0, 0, 0, 0);
		return;
	}
	normal /= l;
	d /= l;
}

Plane Plane::normalized() const {
	Plane p = *this;
	p.normalize();
	return p;
}

bool Plane::intersect_3(const Plane &p_plane1, const Plane &p_plane2, Vector3 *r_result) const {
	const Plane &p_plane0 = *this;
	const Vector3 normal0 = p_plane0.normal;
	const Vector3 normal1 = p_plane1.normal;
	const Vector3 normal2 = p_plane2.normal;
	// The triple product is also near zero when no two planes are parallel but the three normals
	// are coplanar.
	const real_t denom = normal0.cross(normal1).dot(normal2);
	if (Math::is_zero_approx(denom)) {
		return false;
	}
	if (r_result) {
		*r_result = ((normal1.cross(normal2) * p_plane0.d) + (normal2.cross(normal0) * p_plane1.d) + (normal0.cross(normal1) * p_plane2.d)) / denom;
	}
	return true;
}

bool Plane::intersects_ray(const Vector3 &p_from, const Vector3 &p_dir, Vector3 *r_intersection) const {
	const real_t den = normal.dot(p_dir);
	if (Math::is_zero_approx(den)) {
		return false;
	}
	const real_t dist = (normal.dot(p_from) - d) / den;
	// dist is the negated ray parameter, so hits ahead are negative: from y = 5 along -Y to the
	// plane y = 0, den is -1 and dist is -5.
	if (dist > (real_t)CMP_EPSILON) {
		return false;
	}
	if (r_intersection) {
		*r_intersection = p_from - p_dir * dist;
	}
	return true;
}

bool Plane::intersects_segment(const Vector3 &p_begin, const Vector3 &p_end, Vector3 *r_intersection) const {
	const Vector3 segment = p_begin - p_end;
	const real_t den = normal.dot(segment);
	if (Math::is_zero_approx(den)) {
		return false;
	}
	// segment points from end to begin, so dist runs from 0 at begin to 1 at end: y = 3 to y = -1
	// against y = 0 gives 3 / 4.
	const real_t dist = (normal.dot(p_begin) - d) / den;
	if (dist < (real_t)-CMP_EPSILON || dist > (1.0f + (real_t)CMP_EPSILON)) {
		return false;
	}
	if (r_intersection) {
		*r_intersection = p_begin - segment * dist;
	}
	return true;
}

Vector3 Plane::get_any_perpendicular_normal() const {
	// An axis almost parallel to the normal would nearly vanish in the projection below, so a
	// normal near X uses Y. The normal must have unit length.
	const Vector3 axis = Math::abs(normal.dot(Vector3(1, 0, 0))) > 0.99f ? Vector3(0, 1, 0) : Vector3(1, 0, 0);
	return (axis - normal * normal.dot(axis)).normalized();
}
