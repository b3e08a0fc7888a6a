// The longer Vector2 operations: normalization, rotation and the interpolation family.

#include "core/math/vector2.h"

#include "core/math/component_text.h"
#include "core/math/vector_components.h"

// Works in place. Only an exact zero is skipped, so a NaN component spreads to both.
void Vector2::normalize() {
	real_t l = x * x + y * y;
	// A squared length that underflows to zero leaves the vector as it is.
	if (l != 0) {
		l = Math::sqrt(l);
		x /= l;
		y /= l;
	}
}

Vector2 Vector2::normalized() const {
	Vector2 v = *this;
	v.normalize();
	return v;
}

Vector2 Vector2::limit_length(real_t p_len) const {
	const real_t l = length();
	Vector2 v = *this;
	// The l > 0 test keeps a zero vector from being divided by zero. (3, 4) limited to 2 becomes
	// (0.6, 0.8) and then (1.2, 1.6). A negative p_len also passes the comparison and reverses the
	// direction.
	if (l > 0 && p_len < l) {
		v /= l;
		v *= p_len;
	}
	return v;
}

Vector2 Vector2::move_toward(const Vector2 &p_to, real_t p_delta) const {
	const Vector2 difference = p_to - *this;
	const real_t l = difference.length();
	// Returning p_to itself avoids overshoot and makes arrival exact; the epsilon test also
	// prevents division by a zero length. A negative p_delta steps away: from (0, 0) towards (10,
	// 0), -3 gives (-3, 0).
	return l <= p_delta || l < (real_t)CMP_EPSILON ? p_to : *this + difference / l * p_delta;
}

// The angle is in radians; a quarter turn takes (1, 0) to about (0, 1), which is downwards on
// screen.
Vector2 Vector2::rotated(real_t p_angle) const {
	const real_t sine = Math::sin(p_angle);
	const real_t cosine = Math::cos(p_angle);
	return Vector2(x * cosine - y * sine, x * sine + y * cosine);
}

Vector2 Vector2::slerp(const Vector2 &p_to, real_t p_weight) const {
	const real_t start_length_sq = length_squared();
	const real_t end_length_sq = p_to.length_squared();
	// A zero vector has no direction to rotate from or to, and a zero start length would be a
	// divisor below.
	if (unlikely(start_length_sq == 0.0f || end_length_sq == 0.0f)) {
		return lerp(p_to, p_weight);
	}
	const real_t start_length = Math::sqrt(start_length_sq);
	const real_t result_length = start_length + (Math::sqrt(end_length_sq) - start_length) * p_weight;
	const real_t angle = angle_to(p_to);
	// Rotation keeps the starting length, so the ratio then rescales it. Lengths 2 and 4 at weight
	// 0.5 give 3, a factor of 1.5. angle_to is signed, so the turn takes the shorter way round.
	return rotated(angle * p_weight) * (result_length / start_length);
}

Vector2 Vector2::cubic_interpolate(const Vector2 &p_b, const Vector2 &p_pre_a, const Vector2 &p_post_b, real_t p_weight) const {
	return vector_components_internal::cubic_interpolate(*this, p_b, p_pre_a, p_post_b, p_weight);
}

Vector2 Vector2::cubic_interpolate_in_time(const Vector2 &p_b, const Vector2 &p_pre_a, const Vector2 &p_post_b, real_t p_weight, real_t p_b_t, real_t p_pre_a_t, real_t p_post_b_t) const {
	return vector_components_internal::cubic_interpolate_in_time(*this, p_b, p_pre_a, p_post_b, p_weight, p_b_t, p_pre_a_t, p_post_b_t);
}

Vector2 Vector2::bezier_interpolate(const Vector2 &p_control_1, const Vector2 &p_control_2, const Vector2 &p_end, real_t p_t) const {
	return vector_components_internal::bezier_interpolate(*this, p_control_1, p_control_2, p_end, p_t);
}

Vector2 Vector2::bezier_derivative(const Vector2 &p_control_1, const Vector2 &p_control_2, const Vector2 &p_end, real_t p_t) const {
	return vector_components_internal::bezier_derivative(*this, p_control_1, p_control_2, p_end, p_t);
}

Vector2::operator String() const {
	return component_text_internal::of(*this, 2);
}
