// The longer Vector3 operations: normalization, rotation through Basis, interpolation and
// the octahedral mapping.

#include "core/math/vector3.h"

#include "core/math/basis.h"
#include "core/math/component_text.h"
#include "core/math/vector_components.h"

// Mostly const operations that build their result in a local copy; only normalize and rotate
// change the vector in place, and normalized and rotated are copies passed through them. Rotation
// by an angle goes through a Basis, and slerp relies on it after finding the axis with a cross
// product. The signed octahedral functions wrap the plain pair, so a change to the plain mapping
// alters both encodings.
void Vector3::normalize() {
	vector_components_internal::normalize_or_zero(*this);
}

Vector3 Vector3::normalized() const {
	Vector3 v = *this;
	v.normalize();
	return v;
}

Vector3 Vector3::limit_length(real_t p_len) const {
	const real_t l = length();
	Vector3 v = *this;
	// The l > 0 test keeps the zero vector away from the division. With a limit of 1, (3, 4, 0)
	// has length 5 and becomes (0.6, 0.8, 0), while shorter vectors come back unchanged.
	if (l > 0 && p_len < l) {
		v /= l;
		v *= p_len;
	}
	return v;
}

Vector3 Vector3::move_toward(const Vector3 &p_to, real_t p_delta) const {
	const Vector3 difference = p_to - *this;
	const real_t l = difference.length();
	// Returning the target itself once the step covers the distance prevents overshoot, and the
	// epsilon test avoids dividing by a tiny length. From 0 to 10 along x with a delta of 4,
	// repeated calls give 4, 8, then exactly 10.
	return l <= p_delta || l < (real_t)CMP_EPSILON ? p_to : *this + difference / l * p_delta;
}

Vector3 Vector3::get_any_perpendicular() const {
	ERR_FAIL_COND_V_MSG(is_zero_approx(), Vector3(0, 0, 0), "The Vector3 must not be zero.");
	// Cross with the coordinate axis least aligned with this vector.
	const Vector3 axis = (Math::abs(x) <= Math::abs(y) && Math::abs(x) <= Math::abs(z)) ? Vector3(1, 0, 0) : Vector3(0, 1, 0);
	// The chosen axis is never parallel to this vector, so the cross product has a direction to
	// normalize: (0, 0, 2) crossed with (1, 0, 0) is (0, 2, 0), giving (0, 1, 0).
	return cross(axis).normalized();
}

real_t Vector3::signed_angle_to(const Vector3 &p_to, const Vector3 &p_axis) const {
	const Vector3 cross_to = cross(p_to);
	// Both atan2 arguments scale with the two lengths, so neither vector has to be normalized.
	const real_t unsigned_angle = Math::atan2(cross_to.length(), dot(p_to));
	// Only the sign of this dot product matters, so the axis need not be a unit vector; a zero dot
	// product keeps the angle positive.
	return cross_to.dot(p_axis) < 0 ? -unsigned_angle : unsigned_angle;
}

Basis Vector3::outer(const Vector3 &p_v) const {
	Basis basis;
	basis.rows[0] = Vector3(x * p_v.x, x * p_v.y, x * p_v.z);
	basis.rows[1] = Vector3(y * p_v.x, y * p_v.y, y * p_v.z);
	basis.rows[2] = Vector3(z * p_v.x, z * p_v.y, z * p_v.z);
	return basis;
}

void Vector3::rotate(const Vector3 &p_axis, real_t p_angle) {
	*this = Basis(p_axis, p_angle).xform(*this);
}

Vector3 Vector3::rotated(const Vector3 &p_axis, real_t p_angle) const {
	Vector3 v = *this;
	v.rotate(p_axis, p_angle);
	return v;
}

Vector3 Vector3::slerp(const Vector3 &p_to, real_t p_weight) const {
	const real_t start_length_sq = length_squared();
	const real_t end_length_sq = p_to.length_squared();
	// A zero vector has no direction to rotate, and a zero start length would also be a divisor in
	// the final scaling.
	if (unlikely(start_length_sq == 0.0f || end_length_sq == 0.0f)) {
		return lerp(p_to, p_weight);
	}
	Vector3 axis = cross(p_to);
	const real_t axis_length_sq = axis.length_squared();
	// Parallel or opposite vectors have no rotation axis.
	if (unlikely(axis_length_sq == 0.0f)) {
		return lerp(p_to, p_weight);
	}
	// The rotation below needs a unit axis.
	axis /= Math::sqrt(axis_length_sq);
	const real_t start_length = Math::sqrt(start_length_sq);
	const real_t result_length = start_length + (Math::sqrt(end_length_sq) - start_length) * p_weight;
	const real_t angle = angle_to(p_to);
	// Rotation keeps the start length, so the ratio rescales to the interpolated one: (1, 0, 0) to
	// (0, 3, 0) at 0.5 turns 45 degrees and has length 2.
	return rotated(axis, angle * p_weight) * (result_length / start_length);
}

Vector3 Vector3::cubic_interpolate(const Vector3 &p_b, const Vector3 &p_pre_a, const Vector3 &p_post_b, real_t p_weight) const {
	return vector_components_internal::cubic_interpolate(*this, p_b, p_pre_a, p_post_b, p_weight);
}

Vector3 Vector3::cubic_interpolate_in_time(const Vector3 &p_b, const Vector3 &p_pre_a, const Vector3 &p_post_b, real_t p_weight, real_t p_b_t, real_t p_pre_a_t, real_t p_post_b_t) const {
	return vector_components_internal::cubic_interpolate_in_time(*this, p_b, p_pre_a, p_post_b, p_weight, p_b_t, p_pre_a_t, p_post_b_t);
}

Vector3 Vector3::bezier_interpolate(const Vector3 &p_control_1, const Vector3 &p_control_2, const Vector3 &p_end, real_t p_t) const {
	return vector_components_internal::bezier_interpolate(*this, p_control_1, p_control_2, p_end, p_t);
}

Vector3 Vector3::bezier_derivative(const Vector3 &p_control_1, const Vector3 &p_control_2, const Vector3 &p_end, real_t p_t) const {
	return vector_components_internal::bezier_derivative(*this, p_control_1, p_control_2, p_end, p_t);
}

Vector2 Vector3::octahedron_encode() const {
	Vector3 n = *this;
	// Projects onto the octahedron |x| + |y| + |z| = 1, which lets decoding recover z from x and
	// y.
	n /= Math::abs(n.x) + Math::abs(n.y) + Math::abs(n.z);
	Vector2 o;
	if (n.z >= 0.0f) {
		o.x = n.x;
		o.y = n.y;
	} else {
		// The lower half folds over the diagonals onto the corners of the square.
		o.x = (1.0f - Math::abs(n.y)) * (n.x >= 0.0f ? 1.0f : -1.0f);
		o.y = (1.0f - Math::abs(n.x)) * (n.y >= 0.0f ? 1.0f : -1.0f);
	}
	// Moves [-1, 1] to [0, 1]: (0, 0, 1) encodes to (0.5, 0.5) and (0, 0, -1) to (1, 1).
	o.x = o.x * 0.5f + 0.5f;
	o.y = o.y * 0.5f + 0.5f;
	return o;
}

Vector3 Vector3::octahedron_decode(const Vector2 &p_oct) {
	const Vector2 f(p_oct.x * 2.0f - 1.0f, p_oct.y * 2.0f - 1.0f);
	Vector3 n(f.x, f.y, 1.0f - Math::abs(f.x) - Math::abs(f.y));
	// Nonzero only for the lower half, where it undoes the fold: (1, 1) gives z = -1 and t = 1, so
	// x and y return to 0.
	const real_t t = CLAMP(-n.z, 0.0f, 1.0f);
	n.x += n.x >= 0 ? -t : t;
	n.y += n.y >= 0 ? -t : t;
	return n.normalized();
}

Vector2 Vector3::octahedron_encode_with_sign(real_t p_sign) const {
	Vector2 result = octahedron_encode();
	// Keep y off zero so that the folded value below stays on its side of 0.5.
	const real_t bias = 1.0f / 32767.0f;
	// Squeezes y into the upper half, then mirrors it for a negative sign: 0.5 becomes 0.75 or
	// 0.25.
	result.y = MAX(result.y, bias) * 0.5f + 0.5f;
	result.y = p_sign < 0.0f ? 1.0f - result.y : result.y;
	return result;
}

Vector3 Vector3::octahedron_decode_with_sign(const Vector2 &p_oct, real_t *r_sign) {
	Vector2 compressed = p_oct;
	compressed.y = compressed.y * 2.0f - 1.0f;
	*r_sign = compressed.y >= 0.0f ? 1.0f : -1.0f;
	compressed.y = Math::abs(compressed.y);
	return octahedron_decode(compressed);
}

Vector3::operator String() const {
	return component_text_internal::of(*this, 3);
}
