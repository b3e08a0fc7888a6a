// Quaternion algebra, conversions and the interpolation family.
//
// The spherical cubic interpolation works in the exponential map: the four keys are taken
// into the tangent space of one end, interpolated there component by component with the
// scalar cubic, and mapped back. Doing this once from each end and blending the two with
// slerp cancels most of the distortion either single frame would show.

#include "core/math/quaternion.h"

#include "core/math/basis.h"
#include "core/math/component_text.h"

Quaternion::Quaternion(const Vector3 &p_axis, real_t p_angle) {
	const real_t d = p_axis.length();
	if (d == 0) {
		x = 0;
		y = 0;
		z = 0;
		w = 0;
	} else {
		const real_t sin_angle = Math::sin(p_angle * 0.5f);
		const real_t cos_angle = Math::cos(p_angle * 0.5f);
		const real_t s = sin_angle / d;
		x = p_axis.x * s;
		y = p_axis.y * s;
		z = p_axis.z * s;
		w = cos_angle;
	}
}

Quaternion::Quaternion(const Vector3 &p_arc_from, const Vector3 &p_arc_to) {
	const Vector3 from = p_arc_from.normalized();
	const Vector3 to = p_arc_to.normalized();
	const real_t d = from.dot(to);
	// Near-parallel directions make the cross product below too small to trust.
	constexpr real_t parallel = 0.99999f;
	if (Math::abs(d) > parallel) {
		if (d >= 0) {
			*this = Quaternion();
			return;
		}
		// Cross with the coordinate axis least aligned with the direction.
		const Vector3 unit = (Math::abs(from.x) <= Math::abs(from.y) && Math::abs(from.x) <= Math::abs(from.z)) ? Vector3(1, 0, 0) : Vector3(0, 1, 0);
		const Vector3 axis = from.cross(unit).normalized();
		*this = Quaternion(axis.x, axis.y, axis.z, 0);
		return;
	}
	const Vector3 c = from.cross(to);
	const real_t s = Math::sqrt((1.0f + d) * 2.0f);
	const real_t rs = 1.0f / s;
	x = c.x * rs;
	y = c.y * rs;
	z = c.z * rs;
	w = s * 0.5f;
}

Quaternion Quaternion::from_euler(const Vector3 &p_euler) {
	const real_t half_a1 = p_euler.y * 0.5f;
	const real_t half_a2 = p_euler.x * 0.5f;
	const real_t half_a3 = p_euler.z * 0.5f;
	const real_t cos_a1 = Math::cos(half_a1);
	const real_t sin_a1 = Math::sin(half_a1);
	const real_t cos_a2 = Math::cos(half_a2);
	const real_t sin_a2 = Math::sin(half_a2);
	const real_t cos_a3 = Math::cos(half_a3);
	const real_t sin_a3 = Math::sin(half_a3);
	return Quaternion(
			sin_a1 * cos_a2 * sin_a3 + cos_a1 * sin_a2 * cos_a3,
			sin_a1 * cos_a2 * cos_a3 - cos_a1 * sin_a2 * sin_a3,
			cos_a1 * cos_a2 * sin_a3 - sin_a1 * sin_a2 * cos_a3,
			sin_a1 * sin_a2 * sin_a3 + cos_a1 * cos_a2 * cos_a3);
}

Vector3 Quaternion::get_euler(EulerOrder p_order) const {
	return Basis(*this).get_euler(p_order);
}

Quaternion Quaternion::operator*(const Quaternion &p_q) const {
	return Quaternion(
			x * p_q.w + w * p_q.x + y * p_q.z - z * p_q.y,
			y * p_q.w + w * p_q.y + z * p_q.x - x * p_q.z,
			z * p_q.w + w * p_q.z + x * p_q.y - y * p_q.x,
			w * p_q.w - x * p_q.x - y * p_q.y - z * p_q.z);
}

real_t Quaternion::angle_to(const Quaternion &p_to) const {
	const real_t d = dot(p_to);
	return Math::acos(d * d * 2 - 1);
}

Vector3 Quaternion::get_axis() const {
	// Near the identity the axis is undefined; the vector part is returned as it is.
	if ((double)Math::abs(w) > 1.0 - CMP_EPSILON) {
		return Vector3(x, y, z);
	}
	const real_t r = 1.0f / Math::sqrt(1.0f - w * w);
	return Vector3(x * r, y * r, z * r);
}

Vector3 Quaternion::xform(const Vector3 &p_v) const {
	const Vector3 u(x, y, z);
	const Vector3 uv = u.cross(p_v);
	return p_v + ((uv * w) + u.cross(uv)) * 2.0f;
}

Quaternion Quaternion::exp() const {
	Vector3 v(x, y, z);
	const real_t theta = v.length();
	v = v.normalized();
	if (theta < CMP_EPSILON || !v.is_normalized()) {
		return Quaternion(0, 0, 0, 1);
	}
	return Quaternion(v, theta);
}

Quaternion Quaternion::log() const {
	const Vector3 v = get_axis() * get_angle();
	return Quaternion(v.x, v.y, v.z, 0);
}

Quaternion Quaternion::slerp(const Quaternion &p_to, real_t p_weight) const {
	real_t cosom = dot(p_to);
	Quaternion to = p_to;
	// Take the shorter arc.
	if (cosom < 0.0f) {
		cosom = -cosom;
		to = -p_to;
	}
	real_t scale0, scale1;
	if ((1.0f - cosom) > (real_t)CMP_EPSILON) {
		const real_t omega = Math::acos(cosom);
		const real_t sinom = Math::sin(omega);
		scale0 = (real_t)(::sin((1.0 - (double)p_weight) * (double)omega) / (double)sinom);
		scale1 = Math::sin(p_weight * omega) / sinom;
	} else {
		// Nearly the same rotation: a linear blend avoids dividing by a vanishing sine.
		scale0 = 1.0f - p_weight;
		scale1 = p_weight;
	}
	return Quaternion(
			scale0 * x + scale1 * to.x,
			scale0 * y + scale1 * to.y,
			scale0 * z + scale1 * to.z,
			scale0 * w + scale1 * to.w);
}

Quaternion Quaternion::slerpni(const Quaternion &p_to, real_t p_weight) const {
	const real_t d = dot(p_to);
	if (Math::abs(d) > 0.9999f) {
		return *this;
	}
	const real_t theta = Math::acos(d);
	const real_t sin_t = 1.0f / Math::sin(theta);
	const real_t new_factor = Math::sin(p_weight * theta) * sin_t;
	const real_t inv_factor = Math::sin((1.0f - p_weight) * theta) * sin_t;
	return Quaternion(
			inv_factor * x + new_factor * p_to.x,
			inv_factor * y + new_factor * p_to.y,
			inv_factor * z + new_factor * p_to.z,
			inv_factor * w + new_factor * p_to.w);
}

namespace {

struct AlignedKeys {
	Quaternion from, to, pre, post;
};

// Turns the four keys into pure unit rotations and flips them onto the shortest paths
// (a negative zero counts as negative).
AlignedKeys align_keys(const Quaternion &p_from, const Quaternion &p_to, const Quaternion &p_pre, const Quaternion &p_post) {
	AlignedKeys k;
	k.from = Basis(p_from).get_rotation_quaternion();
	k.pre = Basis(p_pre).get_rotation_quaternion();
	k.to = Basis(p_to).get_rotation_quaternion();
	k.post = Basis(p_post).get_rotation_quaternion();
	if (std::signbit(k.from.dot(k.pre))) {
		k.pre = -k.pre;
	}
	const bool flip_to = std::signbit(k.from.dot(k.to));
	if (flip_to) {
		k.to = -k.to;
	}
	const bool flip_post = flip_to ? k.to.dot(k.post) <= 0 : std::signbit(k.to.dot(k.post));
	if (flip_post) {
		k.post = -k.post;
	}
	return k;
}

// The keys in the tangent space of base: log(base^-1 * key).
Quaternion log_in(const Quaternion &p_base, const Quaternion &p_key) {
	return (p_base.inverse() * p_key).log();
}

template <typename Interpolate>
Quaternion interpolate_in_tangent_space(const Quaternion &p_from, const Quaternion &p_to, const Quaternion &p_pre, const Quaternion &p_post, Interpolate p_interpolate) {
	Quaternion ln(0, 0, 0, 0);
	for (int i = 0; i < 3; i++) {
		ln[i] = p_interpolate(p_from[i], p_to[i], p_pre[i], p_post[i]);
	}
	return ln.exp();
}

template <typename Interpolate>
Quaternion spherical_cubic(const Quaternion &p_this, const Quaternion &p_b, const Quaternion &p_pre_a, const Quaternion &p_post_b, real_t p_weight, Interpolate p_interpolate) {
	const AlignedKeys k = align_keys(p_this, p_b, p_pre_a, p_post_b);
	const Quaternion zero(0, 0, 0, 0);
	const Quaternion q1 = k.from * interpolate_in_tangent_space(zero, log_in(k.from, k.to), log_in(k.from, k.pre), log_in(k.from, k.post), p_interpolate);
	const Quaternion q2 = k.to * interpolate_in_tangent_space(log_in(k.to, k.from), zero, log_in(k.to, k.pre), log_in(k.to, k.post), p_interpolate);
	return q1.slerp(q2, p_weight);
}

} // namespace

Quaternion Quaternion::spherical_cubic_interpolate(const Quaternion &p_b, const Quaternion &p_pre_a, const Quaternion &p_post_b, real_t p_weight) const {
	return spherical_cubic(*this, p_b, p_pre_a, p_post_b, p_weight, [p_weight](real_t p_from, real_t p_to, real_t p_pre, real_t p_post) {
		return Math::cubic_interpolate(p_from, p_to, p_pre, p_post, p_weight);
	});
}

Quaternion Quaternion::spherical_cubic_interpolate_in_time(const Quaternion &p_b, const Quaternion &p_pre_a, const Quaternion &p_post_b, real_t p_weight, real_t p_b_t, real_t p_pre_a_t, real_t p_post_b_t) const {
	return spherical_cubic(*this, p_b, p_pre_a, p_post_b, p_weight, [=](real_t p_from, real_t p_to, real_t p_pre, real_t p_post) {
		return Math::cubic_interpolate_in_time(p_from, p_to, p_pre, p_post, p_weight, p_b_t, p_pre_a_t, p_post_b_t);
	});
}

Quaternion::operator String() const {
	return component_text_internal::of(*this, 4, false);
}
