#pragma once
// Component-wise forms of the scalar interpolation functions, shared by the float vectors'
// source files (not included by any header). Each component goes through the scalar
// formula of math_funcs.h, so a vector result equals its components computed one by one.

#include "core/math/math_funcs.h"

namespace VectorComponents {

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

} // namespace VectorComponents
