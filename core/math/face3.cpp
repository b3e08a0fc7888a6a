// Face3 closest point, random sampling and segment test.
//
// The closest point minimises the squared distance over the triangle's parameters (s, t)
// and, when the unconstrained minimum lies outside, clamps it onto the nearest edge
// according to the region of the parameter plane it falls in.

#include "core/math/face3.h"

#include "core/math/geometry_3d.h"

namespace {

real_t clamp_unit(real_t p_value) {
	return p_value < 0 ? 0 : (p_value > 1 ? 1 : p_value);
}

} // namespace

Vector3 Face3::get_closest_point_to(const Vector3 &p_point) const {
	const Vector3 edge0 = vertex[1] - vertex[0];
	const Vector3 edge1 = vertex[2] - vertex[0];
	const Vector3 v0 = vertex[0] - p_point;

	const real_t a = edge0.dot(edge0);
	const real_t b = edge0.dot(edge1);
	const real_t c = edge1.dot(edge1);
	const real_t d = edge0.dot(v0);
	const real_t e = edge1.dot(v0);

	const real_t det = a * c - b * b;
	real_t s = b * e - c * d;
	real_t t = b * d - a * e;

	if (s + t < det) {
		if (s < 0.0f) {
			if (t < 0.0f) {
				if (d < 0.0f) {
					s = clamp_unit(-d / a);
					t = 0.0f;
				} else {
					s = 0.0f;
					t = clamp_unit(-e / c);
				}
			} else {
				s = 0.0f;
				t = clamp_unit(-e / c);
			}
		} else if (t < 0.0f) {
			s = clamp_unit(-d / a);
			t = 0.0f;
		} else {
			const real_t inv_det = 1.0f / det;
			s *= inv_det;
			t *= inv_det;
		}
	} else {
		const real_t denom = a - 2 * b + c;
		if (s < 0.0f) {
			if (c + e > b + d) {
				s = clamp_unit((c + e - b - d) / denom);
				t = 1.0f - s;
			} else {
				s = 0.0f;
				t = clamp_unit(-e / c);
			}
		} else if (t < 0.0f) {
			if (a + d > b + e) {
				s = clamp_unit((c + e - b - d) / denom);
				t = 1.0f - s;
			} else {
				s = clamp_unit(-d / a);
				t = 0.0f;
			}
		} else {
			s = clamp_unit((c + e - b - d) / denom);
			t = 1.0f - s;
		}
	}
	return vertex[0] + s * edge0 + t * edge1;
}

Vector3 Face3::get_random_point_inside() const {
	real_t a = (real_t)Math::random(0.0, 1.0);
	real_t b = (real_t)Math::random(0.0, 1.0);
	if (a > b) {
		SWAP(a, b);
	}
	return vertex[0] * a + vertex[1] * (b - a) + vertex[2] * (1.0f - b);
}

bool Face3::intersects_segment(const Vector3 &p_from, const Vector3 &p_to, Vector3 *p_intersection) const {
	return Geometry3D::segment_intersects_triangle(p_from, p_to, vertex[0], vertex[1], vertex[2], p_intersection);
}
