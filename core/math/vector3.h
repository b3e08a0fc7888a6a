#pragma once
// Vector3: three 32-bit floats, the engine's 3D point and direction. In 3D the y axis
// points up and the forward direction is -z.
//
// A plain value, components contiguous and reachable by index. Results follow the engine's
// formulas operation by operation in single precision. Normalizing a vector whose squared
// length is exactly zero (also through underflow) gives the zero vector with positive
// zeros. The operations that rotate (`rotated`, `slerp`) and `outer` go through Basis and
// live in the source file.

#include "core/math/math_funcs.h"
#include "core/math/vector2.h"
#include "core/math/vector3i.h"

class String;
struct Basis;

struct Vector3 {
	static constexpr int AXIS_COUNT = 3;
	enum Axis {
		AXIS_X,
		AXIS_Y,
		AXIS_Z,
	};

	union {
		struct {
			real_t x;
			real_t y;
			real_t z;
		};
		real_t coord[3];
	};

	constexpr Vector3() :
		x(0), y(0), z(0) {}
	constexpr Vector3(real_t p_x, real_t p_y, real_t p_z) :
		x(p_x), y(p_y), z(p_z) {}
	explicit Vector3(const Vector3i &p_v) :
		x((real_t)p_v.x), y((real_t)p_v.y), z((real_t)p_v.z) {}
	// Each component truncated toward zero; NaN and out-of-range values give INT32_MIN.
	explicit operator Vector3i() const { return Vector3i(Math::float_to_int32(x), Math::float_to_int32(y), Math::float_to_int32(z)); }

	real_t &operator[](int p_axis) { return coord[p_axis]; }
	const real_t &operator[](int p_axis) const { return coord[p_axis]; }

	Vector3 operator+(const Vector3 &p_v) const { return Vector3(x + p_v.x, y + p_v.y, z + p_v.z); }
	Vector3 operator-(const Vector3 &p_v) const { return Vector3(x - p_v.x, y - p_v.y, z - p_v.z); }
	Vector3 operator*(const Vector3 &p_v) const { return Vector3(x * p_v.x, y * p_v.y, z * p_v.z); }
	Vector3 operator/(const Vector3 &p_v) const { return Vector3(x / p_v.x, y / p_v.y, z / p_v.z); }
	Vector3 operator*(real_t p_s) const { return Vector3(x * p_s, y * p_s, z * p_s); }
	Vector3 operator/(real_t p_s) const { return Vector3(x / p_s, y / p_s, z / p_s); }
	Vector3 operator-() const { return Vector3(-x, -y, -z); }
	Vector3 &operator+=(const Vector3 &p_v) { return *this = *this + p_v; }
	Vector3 &operator-=(const Vector3 &p_v) { return *this = *this - p_v; }
	Vector3 &operator*=(const Vector3 &p_v) { return *this = *this * p_v; }
	Vector3 &operator/=(const Vector3 &p_v) { return *this = *this / p_v; }
	Vector3 &operator*=(real_t p_s) { return *this = *this * p_s; }
	Vector3 &operator/=(real_t p_s) { return *this = *this / p_s; }

	bool operator==(const Vector3 &p_v) const { return x == p_v.x && y == p_v.y && z == p_v.z; }
	bool operator!=(const Vector3 &p_v) const { return !(*this == p_v); }
	// Lexicographic over x, y, z; a NaN in the deciding pair makes every ordering false.
	bool operator<(const Vector3 &p_v) const { return x == p_v.x ? (y == p_v.y ? z < p_v.z : y < p_v.y) : x < p_v.x; }
	bool operator<=(const Vector3 &p_v) const { return x == p_v.x ? (y == p_v.y ? z <= p_v.z : y < p_v.y) : x < p_v.x; }
	bool operator>(const Vector3 &p_v) const { return x == p_v.x ? (y == p_v.y ? z > p_v.z : y > p_v.y) : x > p_v.x; }
	bool operator>=(const Vector3 &p_v) const { return x == p_v.x ? (y == p_v.y ? z >= p_v.z : y > p_v.y) : x > p_v.x; }

	Vector3 abs() const { return Vector3(Math::abs(x), Math::abs(y), Math::abs(z)); }
	Vector3 sign() const { return Vector3(Math::sign(x), Math::sign(y), Math::sign(z)); }
	Vector3 floor() const { return Vector3(Math::floor(x), Math::floor(y), Math::floor(z)); }
	Vector3 ceil() const { return Vector3(Math::ceil(x), Math::ceil(y), Math::ceil(z)); }
	Vector3 round() const { return Vector3(Math::round(x), Math::round(y), Math::round(z)); }
	// This component when it is the greater (resp. smaller), else the other's.
	Vector3 max(const Vector3 &p_v) const { return Vector3(x > p_v.x ? x : p_v.x, y > p_v.y ? y : p_v.y, z > p_v.z ? z : p_v.z); }
	Vector3 min(const Vector3 &p_v) const { return Vector3(x < p_v.x ? x : p_v.x, y < p_v.y ? y : p_v.y, z < p_v.z ? z : p_v.z); }
	Vector3 maxf(real_t p_s) const { return max(Vector3(p_s, p_s, p_s)); }
	Vector3 minf(real_t p_s) const { return min(Vector3(p_s, p_s, p_s)); }
	Vector3 clamp(const Vector3 &p_min, const Vector3 &p_max) const {
		Vector3 result;
		for (int i = 0; i < 3; i++) {
			result[i] = coord[i] < p_min[i] ? p_min[i] : (coord[i] > p_max[i] ? p_max[i] : coord[i]);
		}
		return result;
	}
	Vector3 clampf(real_t p_min, real_t p_max) const { return clamp(Vector3(p_min, p_min, p_min), Vector3(p_max, p_max, p_max)); }
	Vector3 lerp(const Vector3 &p_to, real_t p_weight) const {
		return Vector3(x + (p_to.x - x) * p_weight, y + (p_to.y - y) * p_weight, z + (p_to.z - z) * p_weight);
	}
	// 1 / c per component, unchecked.
	Vector3 inverse() const { return Vector3(1.0f / x, 1.0f / y, 1.0f / z); }

	real_t dot(const Vector3 &p_v) const { return x * p_v.x + y * p_v.y + z * p_v.z; }
	Vector3 cross(const Vector3 &p_v) const { return Vector3(y * p_v.z - z * p_v.y, z * p_v.x - x * p_v.z, x * p_v.y - y * p_v.x); }
	// The basis whose rows are x * b, y * b, z * b.
	Basis outer(const Vector3 &p_v) const;
	real_t length_squared() const { return x * x + y * y + z * z; }
	real_t length() const { return Math::sqrt(x * x + y * y + z * z); }
	real_t distance_squared_to(const Vector3 &p_to) const { return (p_to - *this).length_squared(); }
	real_t distance_to(const Vector3 &p_to) const { return (p_to - *this).length(); }

	bool is_finite() const { return Math::is_finite(x) && Math::is_finite(y) && Math::is_finite(z); }
	bool is_equal_approx(const Vector3 &p_v) const {
		return Math::is_equal_approx(x, p_v.x) && Math::is_equal_approx(y, p_v.y) && Math::is_equal_approx(z, p_v.z);
	}
	bool is_zero_approx() const { return Math::is_zero_approx(x) && Math::is_zero_approx(y) && Math::is_zero_approx(z); }
	bool is_normalized() const { return Math::is_equal_approx(length_squared(), 1.0f, (real_t)UNIT_EPSILON); }

	Vector3 posmod(real_t p_mod) const { return Vector3(Math::fposmod(x, p_mod), Math::fposmod(y, p_mod), Math::fposmod(z, p_mod)); }
	Vector3 posmodv(const Vector3 &p_modv) const {
		return Vector3(Math::fposmod(x, p_modv.x), Math::fposmod(y, p_modv.y), Math::fposmod(z, p_modv.z));
	}
	Vector3 snapped(const Vector3 &p_step) const {
		Vector3 result;
		for (int i = 0; i < 3; i++) {
			result[i] = (real_t)Math::snapped((double)coord[i], (double)p_step[i]);
		}
		return result;
	}
	Vector3 snappedf(real_t p_step) const { return snapped(Vector3(p_step, p_step, p_step)); }

	// Ties go to the lowest index.
	Axis max_axis_index() const { return x < y ? (y < z ? AXIS_Z : AXIS_Y) : (x < z ? AXIS_Z : AXIS_X); }
	// Ties go to the highest index.
	Axis min_axis_index() const { return x < y ? (x < z ? AXIS_X : AXIS_Z) : (y < z ? AXIS_Y : AXIS_Z); }

	void normalize();
	Vector3 normalized() const;
	Vector3 direction_to(const Vector3 &p_to) const { return (p_to - *this).normalized(); }
	Vector3 limit_length(real_t p_len = 1.0f) const;
	Vector3 move_toward(const Vector3 &p_to, real_t p_delta) const;
	Vector3 project(const Vector3 &p_to) const { return p_to * (dot(p_to) / p_to.length_squared()); }
	Vector3 slide(const Vector3 &p_normal) const { return *this - p_normal * dot(p_normal); }
	Vector3 reflect(const Vector3 &p_normal) const { return p_normal * 2.0f * dot(p_normal) - *this; }
	Vector3 bounce(const Vector3 &p_normal) const { return -reflect(p_normal); }
	// A unit vector perpendicular to this one; the zero vector is reported and gives zero.
	Vector3 get_any_perpendicular() const;

	real_t angle_to(const Vector3 &p_to) const { return Math::atan2(cross(p_to).length(), dot(p_to)); }
	// The angle to the target, negative when the turn is clockwise seen along the axis.
	real_t signed_angle_to(const Vector3 &p_to, const Vector3 &p_axis) const;
	// Rotated about a unit axis.
	void rotate(const Vector3 &p_axis, real_t p_angle);
	Vector3 rotated(const Vector3 &p_axis, real_t p_angle) const;

	Vector3 slerp(const Vector3 &p_to, real_t p_weight) const;
	Vector3 cubic_interpolate(const Vector3 &p_b, const Vector3 &p_pre_a, const Vector3 &p_post_b, real_t p_weight) const;
	Vector3 cubic_interpolate_in_time(const Vector3 &p_b, const Vector3 &p_pre_a, const Vector3 &p_post_b, real_t p_weight, real_t p_b_t, real_t p_pre_a_t, real_t p_post_b_t) const;
	Vector3 bezier_interpolate(const Vector3 &p_control_1, const Vector3 &p_control_2, const Vector3 &p_end, real_t p_t) const;
	Vector3 bezier_derivative(const Vector3 &p_control_1, const Vector3 &p_control_2, const Vector3 &p_end, real_t p_t) const;

	// Octahedral mapping of a direction onto the unit square. The zero vector gives NaNs.
	Vector2 octahedron_encode() const;
	static Vector3 octahedron_decode(const Vector2 &p_oct);
	// The same carrying a tangent's sign in the y half the value lands in.
	Vector2 octahedron_encode_with_sign(real_t p_sign) const;
	static Vector3 octahedron_decode_with_sign(const Vector2 &p_oct, real_t *r_sign);

	// "(1.0, 2.5, 3.0)": each component through String::num_real, integral ones with ".0".
	operator String() const;
};

inline Vector3 operator*(real_t p_s, const Vector3 &p_v) {
	return p_v * p_s;
}

static_assert(sizeof(Vector3) == 12, "three packed floats");
