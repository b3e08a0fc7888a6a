// The segment queries: the segment-triangle test (Moller and Trumbore's barycentric method)
// and the closest points of two segments (clamped parameters of the two lines).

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

namespace {

// The parameter on the first segment for a clamped numerator over its squared length.
real_t closest_clamp_first(real_t p_numerator, real_t p_length_squared) {
	if (p_numerator >= p_length_squared) {
		return 1;
	}
	return p_numerator > 0 ? p_numerator / p_length_squared : 0;
}

} // namespace

void Geometry3D::get_closest_points_between_segments(const Vector3 &p_p1, const Vector3 &p_p2, const Vector3 &p_q1, const Vector3 &p_q2, Vector3 &r_c1, Vector3 &r_c2) {
	const Vector3 d1 = p_p2 - p_p1;
	const Vector3 d2 = p_q2 - p_q1;
	const Vector3 r = p_p1 - p_q1;
	const real_t a = d1.dot(d1);
	const real_t b = d1.dot(d2);
	const real_t c = d1.dot(r);
	const real_t e = d2.dot(d2);
	const real_t f = d2.dot(r);
	const real_t det = a * e - b * b;
	real_t s = 0;
	real_t t = 0;
	// The start of the first segment is clamped against the second: its foot, or an end.
	auto edge_rule = [&]() {
		if (f <= 0) {
			t = 0;
			s = closest_clamp_first(-c, a);
		} else if (f < e) {
			t = f / e;
			s = 0;
		} else {
			t = 1;
			s = closest_clamp_first(b - c, a);
		}
	};
	if ((double)det > 0.00001) {
		const real_t s_numerator = b * f - c * e;
		const real_t t_numerator = a * f - b * c;
		if (c * e >= f * b) {
			edge_rule();
		} else if (s_numerator >= det) {
			if (f + b <= 0) {
				t = 0;
				s = closest_clamp_first(-c, a);
			} else if (f + b < e) {
				t = (f + b) / e;
				s = 1;
			} else {
				t = 1;
				s = closest_clamp_first(b - c, a);
			}
		} else if (c * b >= f * a) {
			t = 0;
			s = closest_clamp_first(-c, a);
		} else if (t_numerator < det) {
			t = t_numerator / det;
			s = s_numerator / det;
		} else {
			t = 1;
			s = closest_clamp_first(b - c, a);
		}
	} else {
		edge_rule();
	}
	r_c1 = p_p2 * s + p_p1 * (1 - s);
	r_c2 = p_q2 * t + p_q1 * (1 - t);
}
