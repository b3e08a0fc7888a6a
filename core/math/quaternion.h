#pragma once
// Quaternion: the engine's 3D rotation value, (x, y, z) the vector part and w the scalar.
//
// Rotation quaternions are expected to be of unit length, but nothing normalizes on its
// own: non-unit input flows through the formulas, and the zero quaternion normalizes to
// NaNs. Conversions to and from matrices go through Basis. The interpolation family
// (slerp, slerpni and the spherical cubics in the exponential map) is what animation
// tracks use.

#include "core/math/vector3.h"

class String;

struct Quaternion {
	union {
		struct {
			real_t x;
			real_t y;
			real_t z;
			real_t w;
		};
		real_t components[4];
	};

	// The identity rotation.
	constexpr Quaternion() :
		x(0), y(0), z(0), w(1) {}
	constexpr Quaternion(real_t p_x, real_t p_y, real_t p_z, real_t p_w) :
		x(p_x), y(p_y), z(p_z), w(p_w) {}
	// Rotation by angle about the axis, which need not be unit length; a zero axis gives
	// the zero quaternion (not the identity).
	Quaternion(const Vector3 &p_axis, real_t p_angle);
	// The shortest-arc rotation taking the direction of p_arc_from to that of p_arc_to
	// (neither need be unit length). Directions within 0.99999 of each other by their dot
	// product count as the same (the identity) or as opposite: then a half turn about an axis
	// perpendicular to p_arc_from, where any axis would do. A zero vector is not refused: it
	// counts as perpendicular to everything, giving a quarter turn's w with a zero axis.
	Quaternion(const Vector3 &p_arc_from, const Vector3 &p_arc_to);

	real_t &operator[](int p_index) { return components[p_index]; }
	const real_t &operator[](int p_index) const { return components[p_index]; }

	// The Y-X-Z Euler rotation Y(e.y) * X(e.x) * Z(e.z).
	static Quaternion from_euler(const Vector3 &p_euler);
	Vector3 get_euler(EulerOrder p_order = EULER_ORDER_YXZ) const;

	// Hamilton product: the rotation p_q applied first, then this one.
	Quaternion operator*(const Quaternion &p_q) const;
	Quaternion &operator*=(const Quaternion &p_q) { return *this = *this * p_q; }
	Quaternion operator+(const Quaternion &p_q) const { return Quaternion(x + p_q.x, y + p_q.y, z + p_q.z, w + p_q.w); }
	Quaternion operator-(const Quaternion &p_q) const { return Quaternion(x - p_q.x, y - p_q.y, z - p_q.z, w - p_q.w); }
	Quaternion operator-() const { return Quaternion(-x, -y, -z, -w); }
	Quaternion operator*(real_t p_s) const { return Quaternion(x * p_s, y * p_s, z * p_s, w * p_s); }
	Quaternion operator/(real_t p_s) const { return Quaternion(x / p_s, y / p_s, z / p_s, w / p_s); }
	Quaternion &operator+=(const Quaternion &p_q) { return *this = *this + p_q; }
	Quaternion &operator-=(const Quaternion &p_q) { return *this = *this - p_q; }
	Quaternion &operator*=(real_t p_s) { return *this = *this * p_s; }
	Quaternion &operator/=(real_t p_s) { return *this = *this / p_s; }
	bool operator==(const Quaternion &p_q) const { return x == p_q.x && y == p_q.y && z == p_q.z && w == p_q.w; }
	bool operator!=(const Quaternion &p_q) const { return !(*this == p_q); }

	real_t dot(const Quaternion &p_q) const { return x * p_q.x + y * p_q.y + z * p_q.z + w * p_q.w; }
	real_t length_squared() const { return dot(*this); }
	real_t length() const { return Math::sqrt(length_squared()); }
	// Multiplied by 1 / length; the zero quaternion gives NaNs.
	void normalize() { *this *= 1.0f / length(); }
	Quaternion normalized() const { return *this * (1.0f / length()); }
	bool is_normalized() const { return Math::is_equal_approx(length_squared(), 1.0f, (real_t)UNIT_EPSILON); }
	// The conjugate: the inverse of a unit quaternion.
	Quaternion inverse() const { return Quaternion(-x, -y, -z, w); }
	bool is_finite() const { return Math::is_finite(x) && Math::is_finite(y) && Math::is_finite(z) && Math::is_finite(w); }
	bool is_equal_approx(const Quaternion &p_q) const {
		return Math::is_equal_approx(x, p_q.x) && Math::is_equal_approx(y, p_q.y) && Math::is_equal_approx(z, p_q.z) && Math::is_equal_approx(w, p_q.w);
	}

	// The angle between two rotations (q and -q are the same rotation, angle 0).
	real_t angle_to(const Quaternion &p_to) const;
	real_t get_angle() const { return 2 * Math::acos(w); }
	Vector3 get_axis() const;
	// Rotates a vector (for unit quaternions).
	Vector3 xform(const Vector3 &p_v) const;
	Vector3 xform_inv(const Vector3 &p_v) const { return inverse().xform(p_v); }

	// The exponential and logarithm maps between rotations and rotation vectors.
	Quaternion exp() const;
	Quaternion log() const;

	// Spherical interpolation along the shorter arc.
	Quaternion slerp(const Quaternion &p_to, real_t p_weight) const;
	// Spherical interpolation without the shorter-arc correction.
	Quaternion slerpni(const Quaternion &p_to, real_t p_weight) const;
	Quaternion spherical_cubic_interpolate(const Quaternion &p_b, const Quaternion &p_pre_a, const Quaternion &p_post_b, real_t p_weight) const;
	Quaternion spherical_cubic_interpolate_in_time(const Quaternion &p_b, const Quaternion &p_pre_a, const Quaternion &p_post_b, real_t p_weight, real_t p_b_t, real_t p_pre_a_t, real_t p_post_b_t) const;

	// "(0, 0, 0, 1)": unlike the vectors, integral components get no ".0".
	operator String() const;
};

inline Quaternion operator*(real_t p_s, const Quaternion &p_q) {
	return p_q * p_s;
}

static_assert(sizeof(Quaternion) == 16, "four packed floats");
