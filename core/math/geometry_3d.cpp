// The segment-triangle test (Moller and Trumbore's barycentric method).

#include "core/math/geometry_3d.h"

bool Geometry3D::segment_intersects_triangle(const Vector3 &p_from, const Vector3 &p_to, const Vector3 &p_v0, const Vector3 &p_v1, const Vector3 &p_v2, Vector3 *r_result) {
	const real_t epsilon = (real_t)CMP_EPSILON;
	const Vector3 rel = p_to - p_from;
	const Vector3 e1 = p_v1 - p_v0;
	const Vector3 e2 = p_v2 - p_v0;
	const Vector3 h = rel.cross(e2);
	const real_t det = e1.dot(h);
	if (Math::is_zero_approx(det)) {
		return false;
	}
	const Vector3 s = p_from - p_v0;
	const real_t u = s.dot(h) / det;
	if (u < 0.0f || u > 1.0f) {
		return false;
	}
	const Vector3 q = s.cross(e1);
	const real_t v = rel.dot(q) / det;
	if (v < 0.0f || u + v > 1.0f) {
		return false;
	}
	const real_t t = e2.dot(q) / det;
	if (t > epsilon && t <= 1.0f) {
		if (r_result) {
			*r_result = p_from + rel * t;
		}
		return true;
	}
	return false;
}
