#pragma once
// Vector2: two 32-bit floats, the engine's 2D point, direction and size. In 2D the y axis
// points down.
//
// A plain value with no hidden state; the components are contiguous and also reachable by
// index. Results follow the engine's formulas operation by operation, in single precision,
// except where a formula names a double-precision intermediate (snapping). Nothing is
// checked: degenerate input gives the documented fallback or IEEE infinities and NaNs.
// Unlike the 3D and 4D vectors, a Vector2 whose squared length underflows to zero
// normalizes to itself.

#include "core/math/math_funcs.h"
#include "core/math/vector2i.h"

class String;

struct Vector2 {
	static constexpr int AXIS_COUNT = 2;
	enum Axis {
		AXIS_X,
		AXIS_Y,
	};

	union {
		struct {
			real_t x;
			real_t y;
		};
		real_t coord[2];
	};

	constexpr Vector2() :
		x(0), y(0) {}
	constexpr Vector2(real_t p_x, real_t p_y) :
		x(p_x), y(p_y) {}
	// Each component converted to the nearest float.
	explicit Vector2(const Vector2i &p_v) :
		x((real_t)p_v.x), y((real_t)p_v.y) {}
	// Each component truncated toward zero; NaN and out-of-range values give INT32_MIN.
	explicit operator Vector2i() const { return Vector2i(Math::float_to_int32(x), Math::float_to_int32(y)); }

	real_t &operator[](int p_axis) { return coord[p_axis]; }
	const real_t &operator[](int p_axis) const { return coord[p_axis]; }

	Vector2 operator+(const Vector2 &p_v) const { return Vector2(x + p_v.x, y + p_v.y); }
	Vector2 operator-(const Vector2 &p_v) const { return Vector2(x - p_v.x, y - p_v.y); }
	Vector2 operator*(const Vector2 &p_v) const { return Vector2(x * p_v.x, y * p_v.y); }
	Vector2 operator/(const Vector2 &p_v) const { return Vector2(x / p_v.x, y / p_v.y); }
	Vector2 operator*(real_t p_s) const { return Vector2(x * p_s, y * p_s); }
	Vector2 operator/(real_t p_s) const { return Vector2(x / p_s, y / p_s); }
	Vector2 operator-() const { return Vector2(-x, -y); }
	Vector2 &operator+=(const Vector2 &p_v) { return *this = *this + p_v; }
	Vector2 &operator-=(const Vector2 &p_v) { return *this = *this - p_v; }
	Vector2 &operator*=(const Vector2 &p_v) { return *this = *this * p_v; }
	Vector2 &operator/=(const Vector2 &p_v) { return *this = *this / p_v; }
	Vector2 &operator*=(real_t p_s) { return *this = *this * p_s; }
	Vector2 &operator/=(real_t p_s) { return *this = *this / p_s; }

	// Exact; a NaN component makes == false.
	bool operator==(const Vector2 &p_v) const { return x == p_v.x && y == p_v.y; }
	bool operator!=(const Vector2 &p_v) const { return x != p_v.x || y != p_v.y; }
	// Lexicographic: the first unequal pair decides with the strict comparison; a NaN in the
	// deciding pair makes every ordering false.
	bool operator<(const Vector2 &p_v) const { return x == p_v.x ? y < p_v.y : x < p_v.x; }
	bool operator<=(const Vector2 &p_v) const { return x == p_v.x ? y <= p_v.y : x < p_v.x; }
	bool operator>(const Vector2 &p_v) const { return x == p_v.x ? y > p_v.y : x > p_v.x; }
	bool operator>=(const Vector2 &p_v) const { return x == p_v.x ? y >= p_v.y : x > p_v.x; }

	// Sign bits cleared (-0 becomes +0).
	Vector2 abs() const { return Vector2(Math::abs(x), Math::abs(y)); }
	// -1, 0 or 1 per component; NaN gives 0.
	Vector2 sign() const { return Vector2(Math::sign(x), Math::sign(y)); }
	Vector2 floor() const { return Vector2(Math::floor(x), Math::floor(y)); }
	Vector2 ceil() const { return Vector2(Math::ceil(x), Math::ceil(y)); }
	// Halves away from zero.
	Vector2 round() const { return Vector2(Math::round(x), Math::round(y)); }
	// This component when it is the greater (resp. smaller), else the other's: a NaN here
	// yields the other's component.
	Vector2 max(const Vector2 &p_v) const { return Vector2(x > p_v.x ? x : p_v.x, y > p_v.y ? y : p_v.y); }
	Vector2 min(const Vector2 &p_v) const { return Vector2(x < p_v.x ? x : p_v.x, y < p_v.y ? y : p_v.y); }
	Vector2 maxf(real_t p_s) const { return max(Vector2(p_s, p_s)); }
	Vector2 minf(real_t p_s) const { return min(Vector2(p_s, p_s)); }
	// Below min gives min, else above max gives max; a NaN component stays NaN.
	Vector2 clamp(const Vector2 &p_min, const Vector2 &p_max) const {
		return Vector2(x < p_min.x ? p_min.x : (x > p_max.x ? p_max.x : x), y < p_min.y ? p_min.y : (y > p_max.y ? p_max.y : y));
	}
	Vector2 clampf(real_t p_min, real_t p_max) const { return clamp(Vector2(p_min, p_min), Vector2(p_max, p_max)); }
	Vector2 lerp(const Vector2 &p_to, real_t p_weight) const { return Vector2(x + (p_to.x - x) * p_weight, y + (p_to.y - y) * p_weight); }

	real_t dot(const Vector2 &p_v) const { return x * p_v.x + y * p_v.y; }
	// The scalar z of the 3D cross product.
	real_t cross(const Vector2 &p_v) const { return x * p_v.y - y * p_v.x; }
	real_t length_squared() const { return x * x + y * y; }
	real_t length() const { return Math::sqrt(x * x + y * y); }
	real_t distance_squared_to(const Vector2 &p_to) const { return (p_to - *this).length_squared(); }
	real_t distance_to(const Vector2 &p_to) const { return (p_to - *this).length(); }

	bool is_finite() const { return Math::is_finite(x) && Math::is_finite(y); }
	// Per component, with this vector's components scaling the tolerance.
	bool is_equal_approx(const Vector2 &p_v) const { return Math::is_equal_approx(x, p_v.x) && Math::is_equal_approx(y, p_v.y); }
	bool is_zero_approx() const { return Math::is_zero_approx(x) && Math::is_zero_approx(y); }
	// The squared length (not the length) within UNIT_EPSILON of 1.
	bool is_normalized() const { return Math::is_equal_approx(length_squared(), 1.0f, (real_t)UNIT_EPSILON); }

	Vector2 posmod(real_t p_mod) const { return Vector2(Math::fposmod(x, p_mod), Math::fposmod(y, p_mod)); }
	Vector2 posmodv(const Vector2 &p_modv) const { return Vector2(Math::fposmod(x, p_modv.x), Math::fposmod(y, p_modv.y)); }
	// Snapped in double precision (halves toward +infinity); a zero step keeps the component.
	Vector2 snapped(const Vector2 &p_step) const {
		return Vector2((real_t)Math::snapped((double)x, (double)p_step.x), (real_t)Math::snapped((double)y, (double)p_step.y));
	}
	Vector2 snappedf(real_t p_step) const { return snapped(Vector2(p_step, p_step)); }

	// 1 only when y > x.
	Axis max_axis_index() const { return x < y ? AXIS_Y : AXIS_X; }
	// 0 only when x < y.
	Axis min_axis_index() const { return x < y ? AXIS_X : AXIS_Y; }
	real_t aspect() const { return x / y; }

	void normalize();
	Vector2 normalized() const;
	Vector2 direction_to(const Vector2 &p_to) const { return (p_to - *this).normalized(); }
	Vector2 limit_length(real_t p_len = 1.0f) const;
	// The target when it is at most delta away (or nearly here), else a step of delta.
	Vector2 move_toward(const Vector2 &p_to, real_t p_delta) const;
	Vector2 project(const Vector2 &p_to) const { return p_to * (dot(p_to) / p_to.length_squared()); }
	Vector2 slide(const Vector2 &p_normal) const { return *this - p_normal * dot(p_normal); }
	Vector2 reflect(const Vector2 &p_normal) const { return p_normal * 2.0f * dot(p_normal) - *this; }
	Vector2 bounce(const Vector2 &p_normal) const { return -reflect(p_normal); }

	real_t angle() const { return Math::atan2(y, x); }
	static Vector2 from_angle(real_t p_angle) { return Vector2(Math::cos(p_angle), Math::sin(p_angle)); }
	real_t angle_to(const Vector2 &p_to) const { return Math::atan2(cross(p_to), dot(p_to)); }
	real_t angle_to_point(const Vector2 &p_to) const { return Math::atan2(p_to.y - y, p_to.x - x); }
	Vector2 rotated(real_t p_angle) const;
	// Turned a quarter: (y, -x).
	Vector2 orthogonal() const { return Vector2(y, -x); }

	// Rotates toward the target while the length moves linearly; lerps when either end is
	// the zero vector.
	Vector2 slerp(const Vector2 &p_to, real_t p_weight) const;
	Vector2 cubic_interpolate(const Vector2 &p_b, const Vector2 &p_pre_a, const Vector2 &p_post_b, real_t p_weight) const;
	Vector2 cubic_interpolate_in_time(const Vector2 &p_b, const Vector2 &p_pre_a, const Vector2 &p_post_b, real_t p_weight, real_t p_b_t, real_t p_pre_a_t, real_t p_post_b_t) const;
	Vector2 bezier_interpolate(const Vector2 &p_control_1, const Vector2 &p_control_2, const Vector2 &p_end, real_t p_t) const;
	Vector2 bezier_derivative(const Vector2 &p_control_1, const Vector2 &p_control_2, const Vector2 &p_end, real_t p_t) const;

	// "(1.0, 2.5)": each component through String::num_real, integral ones with ".0".
	operator String() const;
};

inline Vector2 operator*(real_t p_s, const Vector2 &p_v) {
	return p_v * p_s;
}

typedef Vector2 Size2;
typedef Vector2 Point2;

static_assert(sizeof(Vector2) == 8, "two packed floats");
