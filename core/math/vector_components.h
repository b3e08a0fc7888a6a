#pragma once
// Component-wise forms of the scalar interpolation functions, shared by the float vectors'
// source files (not included by any header). Each component goes through the scalar
// formula of math_funcs.h, so a vector result equals its components computed one by one.

#include "core/math/math_funcs.h"

namespace vector_components_internal {

template <typename V>
V cubic_interpolate(const V &p_from, const V &p_to, const V &p_pre, const V &p_post, real_t p_weight) {
	V result;
	for (int i = 0; i < V::AXIS_COUNT; i++) {
		result[i] = Math::cubic_interpolate(p_from[i], p_to[i], p_pre[i], p_post[i], p_weight);
	}
	return result;
}

template <typename V>
V cubic_interpolate_in_time(const V &p_from, const V &p_to, const V &p_pre, const V &p_post, real_t p_weight, real_t p_to_t, real_t p_pre_t, real_t p_post_t) {
	V result;
	for (int i = 0; i < V::AXIS_COUNT; i++) {
		result[i] = Math::cubic_interpolate_in_time(p_from[i], p_to[i], p_pre[i], p_post[i], p_weight, p_to_t, p_pre_t, p_post_t);
	}
	return result;
}

template <typename V>
V bezier_interpolate(const V &p_start, const V &p_control_1, const V &p_control_2, const V &p_end, real_t p_t) {
	V result;
	for (int i = 0; i < V::AXIS_COUNT; i++) {
		result[i] = Math::bezier_interpolate(p_start[i], p_control_1[i], p_control_2[i], p_end[i], p_t);
	}
	return result;
}

template <typename V>
V bezier_derivative(const V &p_start, const V &p_control_1, const V &p_control_2, const V &p_end, real_t p_t) {
	V result;
	for (int i = 0; i < V::AXIS_COUNT; i++) {
		result[i] = Math::bezier_derivative(p_start[i], p_control_1[i], p_control_2[i], p_end[i], p_t);
	}
	return result;
}

// Scales to unit length; a squared length of exactly zero gives the zero vector (positive
// zeros), the rule of the 3D and 4D vectors.
template <typename V>
void normalize_or_zero(V &r_v) {
	real_t l = r_v.length_squared();
	if (l == 0) {
		r_v = V();
		return;
	}
	l = Math::sqrt(l);
	for (int i = 0; i < V::AXIS_COUNT; i++) {
		r_v[i] /= l;
	}
}

// The slab test of a segment against an axis-aligned box (of any dimension), axis by axis
// in index order. On a hit, r_normal gets the normal of the face the segment enters
// through (zero when it starts inside) and r_point the entry point. Divides only on axes
// where the segment's ends differ.
template <typename V>
bool segment_enters_box(const V &p_position, const V &p_size, const V &p_from, const V &p_to, V *r_point, V *r_normal) {
	real_t min = 0, max = 1;
	int axis = 0;
	real_t sign = 0;
	for (int i = 0; i < V::AXIS_COUNT; i++) {
		const real_t seg_from = p_from[i];
		const real_t seg_to = p_to[i];
		const real_t box_begin = p_position[i];
		const real_t box_end = box_begin + p_size[i];
		real_t cmin, cmax, csign;
		if (seg_from < seg_to) {
			if (seg_from > box_end || seg_to < box_begin) {
				return false;
			}
			const real_t length = seg_to - seg_from;
			cmin = (seg_from < box_begin) ? ((box_begin - seg_from) / length) : 0;
			cmax = (seg_to > box_end) ? ((box_end - seg_from) / length) : 1;
			csign = -1.0f;
		} else {
			if (seg_to > box_end || seg_from < box_begin) {
				return false;
			}
			const real_t length = seg_to - seg_from;
			cmin = (seg_from > box_end) ? (box_end - seg_from) / length : 0;
			cmax = (seg_to < box_begin) ? (box_begin - seg_from) / length : 1;
			csign = 1.0f;
		}
		if (cmin > min) {
			min = cmin;
			axis = i;
			sign = csign;
		}
		if (cmax < max) {
			max = cmax;
		}
		if (max < min) {
			return false;
		}
	}
	if (r_normal) {
		V normal;
		normal[axis] = sign;
		*r_normal = normal;
	}
	if (r_point) {
		*r_point = p_from + (p_to - p_from) * min;
	}
	return true;
}

} // namespace vector_components_internal
