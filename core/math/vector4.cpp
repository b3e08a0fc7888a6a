// The longer Vector4 operations.

#include "core/math/vector4.h"

#include "core/math/component_text.h"
#include "core/math/vector_components.h"

// Searches for the extreme axis in one pass from index 0, and hands normalization, interpolation
// and text to helpers shared with Vector3. The strict comparison keeps the first maximum, so (2,
// 5, 5, 1) gives index 1.
Vector4::Axis Vector4::max_axis_index() const {
	int index = 0;
	for (int i = 1; i < 4; i++) {
		if (coord[i] > coord[index]) {
			index = i;
		}
	}
	return (Axis)index;
}

Vector4::Axis Vector4::min_axis_index() const {
	int index = 0;
	for (int i = 1; i < 4; i++) {
		// Accepting equality moves ties to the highest index: (1, 1, 3, 4) gives 1. With four
		// equal components the minimum is index 3 and the maximum index 0.
		if (coord[i] <= coord[index]) {
			index = i;
		}
	}
	return (Axis)index;
}

void Vector4::normalize() {
	vector_components_internal::normalize_or_zero(*this);
}

Vector4 Vector4::normalized() const {
	Vector4 v = *this;
	v.normalize();
	return v;
}

Vector4 Vector4::cubic_interpolate(const Vector4 &p_b, const Vector4 &p_pre_a, const Vector4 &p_post_b, real_t p_weight) const {
	return vector_components_internal::cubic_interpolate(*this, p_b, p_pre_a, p_post_b, p_weight);
}

Vector4 Vector4::cubic_interpolate_in_time(const Vector4 &p_b, const Vector4 &p_pre_a, const Vector4 &p_post_b, real_t p_weight, real_t p_b_t, real_t p_pre_a_t, real_t p_post_b_t) const {
	return vector_components_internal::cubic_interpolate_in_time(*this, p_b, p_pre_a, p_post_b, p_weight, p_b_t, p_pre_a_t, p_post_b_t);
}

Vector4::operator String() const {
	return component_text_internal::of(*this, 4);
}
