#pragma once
// Vector2i: two 32-bit signed integers, for pixel and grid coordinates and sizes.
//
// Arithmetic wraps around on overflow (two's complement) instead of being undefined, and
// division never traps: a zero divisor component gives 0, and the most negative value
// divided by -1 gives itself. Script-facing division checks for zero divisors before it
// gets here. Lengths are computed in 64 bits so that no product overflows.

#include "core/math/math_funcs.h"

class String;

struct Vector2i {
	static constexpr int AXIS_COUNT = 2;
	enum Axis {
		AXIS_X,
		AXIS_Y,
	};

	union {
		struct {
			int32_t x;
			int32_t y;
		};
		int32_t coord[2];
	};

	constexpr Vector2i() :
		x(0), y(0) {}
	constexpr Vector2i(int32_t p_x, int32_t p_y) :
		x(p_x), y(p_y) {}

	int32_t &operator[](int p_axis) { return coord[p_axis]; }
	const int32_t &operator[](int p_axis) const { return coord[p_axis]; }

	Vector2i operator+(const Vector2i &p_v) const { return Vector2i(Math::wrapping_add(x, p_v.x), Math::wrapping_add(y, p_v.y)); }
	Vector2i operator-(const Vector2i &p_v) const { return Vector2i(Math::wrapping_sub(x, p_v.x), Math::wrapping_sub(y, p_v.y)); }
	Vector2i operator*(const Vector2i &p_v) const { return Vector2i(Math::wrapping_mul(x, p_v.x), Math::wrapping_mul(y, p_v.y)); }
	Vector2i operator/(const Vector2i &p_v) const { return Vector2i(Math::safe_div(x, p_v.x), Math::safe_div(y, p_v.y)); }
	// Truncating remainder: the sign of the dividend.
	Vector2i operator%(const Vector2i &p_v) const { return Vector2i(Math::safe_rem(x, p_v.x), Math::safe_rem(y, p_v.y)); }
	Vector2i operator*(int32_t p_s) const { return Vector2i(Math::wrapping_mul(x, p_s), Math::wrapping_mul(y, p_s)); }
	Vector2i operator/(int32_t p_s) const { return Vector2i(Math::safe_div(x, p_s), Math::safe_div(y, p_s)); }
	Vector2i operator%(int32_t p_s) const { return Vector2i(Math::safe_rem(x, p_s), Math::safe_rem(y, p_s)); }
	Vector2i operator-() const { return Vector2i(Math::wrapping_neg(x), Math::wrapping_neg(y)); }
	Vector2i &operator+=(const Vector2i &p_v) { return *this = *this + p_v; }
	Vector2i &operator-=(const Vector2i &p_v) { return *this = *this - p_v; }
	Vector2i &operator*=(const Vector2i &p_v) { return *this = *this * p_v; }
	Vector2i &operator/=(const Vector2i &p_v) { return *this = *this / p_v; }
	Vector2i &operator%=(const Vector2i &p_v) { return *this = *this % p_v; }
	Vector2i &operator*=(int32_t p_s) { return *this = *this * p_s; }
	Vector2i &operator/=(int32_t p_s) { return *this = *this / p_s; }
	Vector2i &operator%=(int32_t p_s) { return *this = *this % p_s; }

	bool operator==(const Vector2i &p_v) const { return x == p_v.x && y == p_v.y; }
	bool operator!=(const Vector2i &p_v) const { return x != p_v.x || y != p_v.y; }
	// Lexicographic: x decides unless equal, then y.
	bool operator<(const Vector2i &p_v) const { return x == p_v.x ? y < p_v.y : x < p_v.x; }
	bool operator<=(const Vector2i &p_v) const { return x == p_v.x ? y <= p_v.y : x < p_v.x; }
	bool operator>(const Vector2i &p_v) const { return x == p_v.x ? y > p_v.y : x > p_v.x; }
	bool operator>=(const Vector2i &p_v) const { return x == p_v.x ? y >= p_v.y : x > p_v.x; }

	// The most negative value stays as it is.
	Vector2i abs() const { return Vector2i(Math::abs(x), Math::abs(y)); }
	Vector2i sign() const { return Vector2i(Math::sign(x), Math::sign(y)); }
	Vector2i min(const Vector2i &p_v) const { return Vector2i(x < p_v.x ? x : p_v.x, y < p_v.y ? y : p_v.y); }
	Vector2i max(const Vector2i &p_v) const { return Vector2i(x > p_v.x ? x : p_v.x, y > p_v.y ? y : p_v.y); }
	Vector2i mini(int32_t p_s) const { return min(Vector2i(p_s, p_s)); }
	Vector2i maxi(int32_t p_s) const { return max(Vector2i(p_s, p_s)); }
	// Below min gives min, else above max gives max (so min wins nothing when min > max).
	Vector2i clamp(const Vector2i &p_min, const Vector2i &p_max) const {
		return Vector2i(x < p_min.x ? p_min.x : (x > p_max.x ? p_max.x : x), y < p_min.y ? p_min.y : (y > p_max.y ? p_max.y : y));
	}
	Vector2i clampi(int32_t p_min, int32_t p_max) const { return clamp(Vector2i(p_min, p_min), Vector2i(p_max, p_max)); }

	int64_t length_squared() const { return (int64_t)((uint64_t)((int64_t)x * x) + (uint64_t)((int64_t)y * y)); }
	double length() const { return Math::sqrt((double)((uint64_t)((int64_t)x * x) + (uint64_t)((int64_t)y * y))); }
	int64_t distance_squared_to(const Vector2i &p_to) const { return (p_to - *this).length_squared(); }
	double distance_to(const Vector2i &p_to) const { return (p_to - *this).length(); }

	// Snapped in double precision, truncated back (out-of-range results give INT32_MIN).
	Vector2i snapped(const Vector2i &p_step) const {
		return Vector2i(Math::float_to_int32(Math::snapped((double)x, (double)p_step.x)), Math::float_to_int32(Math::snapped((double)y, (double)p_step.y)));
	}
	Vector2i snappedi(int32_t p_step) const { return snapped(Vector2i(p_step, p_step)); }

	// 1 only when y > x.
	Axis max_axis_index() const { return x < y ? AXIS_Y : AXIS_X; }
	// 0 only when x < y.
	Axis min_axis_index() const { return x < y ? AXIS_X : AXIS_Y; }
	// x / y in single precision.
	real_t aspect() const { return (real_t)x / (real_t)y; }

	// "(1, -2)": each component in decimal.
	operator String() const;
};

inline Vector2i operator*(int32_t p_s, const Vector2i &p_v) {
	return p_v * p_s;
}

typedef Vector2i Size2i;
typedef Vector2i Point2i;

static_assert(sizeof(Vector2i) == 8, "two packed 32-bit integers");
