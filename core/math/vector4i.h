/*
 * Stores four int32_t components as one 16-byte value, with arithmetic that is defined for every
 * input. Sums, products and quotients go through the Math helpers per component, and the scalar
 * and compound operators are built on the vector ones, so the wrapping and zero-divisor rules live
 * in one place. Lengths and distances share one private 128-bit sum of squares and differ only in
 * how they narrow it. Comparisons are exact and give a total order, which makes the type usable as
 * a sorted key.
 */
#pragma once
// Vector4i: four 32-bit signed integers, for packed integer values.
//
// Same arithmetic rules as Vector2i: wrapping sums and products, division that never
// traps (a zero divisor gives 0, the most negative value by -1 gives itself), lengths in
// 64 bits (and the length itself in 128, as four squares can reach 2^64).

#include "core/math/math_funcs.h"

class String;

struct Vector4i {
	static constexpr int AXIS_COUNT = 4;
	enum Axis {
		AXIS_X,
		AXIS_Y,
		AXIS_Z,
		AXIS_W,
	};

	// Named and indexed access share the same storage, so a write through coord[3] is a write to
	// w. The loops below depend on this layout.
	union {
		struct {
			int32_t x;
			int32_t y;
			int32_t z;
			int32_t w;
		};
		int32_t coord[4];
	};

	constexpr Vector4i() :
		x(0), y(0), z(0), w(0) {}
	constexpr Vector4i(int32_t p_x, int32_t p_y, int32_t p_z, int32_t p_w) :
		x(p_x), y(p_y), z(p_z), w(p_w) {}

	// No range check is made: p_axis must be 0 to 3.
	int32_t &operator[](int p_axis) { return coord[p_axis]; }
	const int32_t &operator[](int p_axis) const { return coord[p_axis]; }

	// Wrapping is per component, with no carry into the next: 2147483647 + 1 gives -2147483648 in
	// that component alone. The helper is needed because overflow of a plain signed addition is
	// undefined in C++.
	Vector4i operator+(const Vector4i &p_v) const { return Vector4i(Math::wrapping_add(x, p_v.x), Math::wrapping_add(y, p_v.y), Math::wrapping_add(z, p_v.z), Math::wrapping_add(w, p_v.w)); }
	Vector4i operator-(const Vector4i &p_v) const { return Vector4i(Math::wrapping_sub(x, p_v.x), Math::wrapping_sub(y, p_v.y), Math::wrapping_sub(z, p_v.z), Math::wrapping_sub(w, p_v.w)); }
	Vector4i operator*(const Vector4i &p_v) const { return Vector4i(Math::wrapping_mul(x, p_v.x), Math::wrapping_mul(y, p_v.y), Math::wrapping_mul(z, p_v.z), Math::wrapping_mul(w, p_v.w)); }
	Vector4i operator/(const Vector4i &p_v) const { return Vector4i(Math::safe_div(x, p_v.x), Math::safe_div(y, p_v.y), Math::safe_div(z, p_v.z), Math::safe_div(w, p_v.w)); }
	Vector4i operator%(const Vector4i &p_v) const { return Vector4i(Math::safe_rem(x, p_v.x), Math::safe_rem(y, p_v.y), Math::safe_rem(z, p_v.z), Math::safe_rem(w, p_v.w)); }
	// Spreads the scalar over four components so that the vector operator's overflow rule applies
	// here too; the / and % forms below inherit the zero-divisor rule the same way.
	Vector4i operator*(int32_t p_s) const { return *this * Vector4i(p_s, p_s, p_s, p_s); }
	Vector4i operator/(int32_t p_s) const { return *this / Vector4i(p_s, p_s, p_s, p_s); }
	Vector4i operator%(int32_t p_s) const { return *this % Vector4i(p_s, p_s, p_s, p_s); }
	Vector4i operator-() const { return Vector4i(Math::wrapping_neg(x), Math::wrapping_neg(y), Math::wrapping_neg(z), Math::wrapping_neg(w)); }
	Vector4i &operator+=(const Vector4i &p_v) { return *this = *this + p_v; }
	Vector4i &operator-=(const Vector4i &p_v) { return *this = *this - p_v; }
	Vector4i &operator*=(const Vector4i &p_v) { return *this = *this * p_v; }
	Vector4i &operator/=(const Vector4i &p_v) { return *this = *this / p_v; }
	Vector4i &operator%=(const Vector4i &p_v) { return *this = *this % p_v; }
	Vector4i &operator*=(int32_t p_s) { return *this = *this * p_s; }
	Vector4i &operator/=(int32_t p_s) { return *this = *this / p_s; }
	Vector4i &operator%=(int32_t p_s) { return *this = *this % p_s; }

	bool operator==(const Vector4i &p_v) const { return x == p_v.x && y == p_v.y && z == p_v.z && w == p_v.w; }
	bool operator!=(const Vector4i &p_v) const { return !(*this == p_v); }
	// Lexicographic over x, y, z, w.
	bool operator<(const Vector4i &p_v) const { return x == p_v.x ? (y == p_v.y ? (z == p_v.z ? w < p_v.w : z < p_v.z) : y < p_v.y) : x < p_v.x; }
	// The first differing component decides, and equality is allowed only at w: (1, 2, 9, 9) <=
	// (1, 3, 0, 0) holds because 2 < 3, whatever z and w are.
	bool operator<=(const Vector4i &p_v) const { return x == p_v.x ? (y == p_v.y ? (z == p_v.z ? w <= p_v.w : z < p_v.z) : y < p_v.y) : x < p_v.x; }
	bool operator>(const Vector4i &p_v) const { return x == p_v.x ? (y == p_v.y ? (z == p_v.z ? w > p_v.w : z > p_v.z) : y > p_v.y) : x > p_v.x; }
	bool operator>=(const Vector4i &p_v) const { return x == p_v.x ? (y == p_v.y ? (z == p_v.z ? w >= p_v.w : z > p_v.z) : y > p_v.y) : x > p_v.x; }

	Vector4i abs() const { return Vector4i(Math::abs(x), Math::abs(y), Math::abs(z), Math::abs(w)); }
	Vector4i sign() const { return Vector4i(Math::sign(x), Math::sign(y), Math::sign(z), Math::sign(w)); }
	Vector4i min(const Vector4i &p_v) const {
		Vector4i result;
		for (int i = 0; i < 4; i++) {
			result[i] = coord[i] < p_v[i] ? coord[i] : p_v[i];
		}
		return result;
	}
	Vector4i max(const Vector4i &p_v) const {
		Vector4i result;
		for (int i = 0; i < 4; i++) {
			result[i] = coord[i] > p_v[i] ? coord[i] : p_v[i];
		}
		return result;
	}
	Vector4i mini(int32_t p_s) const { return min(Vector4i(p_s, p_s, p_s, p_s)); }
	Vector4i maxi(int32_t p_s) const { return max(Vector4i(p_s, p_s, p_s, p_s)); }
	// Expects p_min <= p_max per component. The lower bound is tested first, so with crossed
	// bounds 10 and 0 the value 5 becomes 10, while 12 becomes 0.
	Vector4i clamp(const Vector4i &p_min, const Vector4i &p_max) const {
		Vector4i result;
		for (int i = 0; i < 4; i++) {
			result[i] = coord[i] < p_min[i] ? p_min[i] : (coord[i] > p_max[i] ? p_max[i] : coord[i]);
		}
		return result;
	}
	Vector4i clampi(int32_t p_min, int32_t p_max) const { return clamp(Vector4i(p_min, p_min, p_min, p_min), Vector4i(p_max, p_max, p_max, p_max)); }

	// Wraps to a negative value only for the four-fold most negative vector (2^64).
	int64_t length_squared() const { return (int64_t)(uint64_t)squares_sum(); }
	// Takes the root of the 128-bit sum and not of length_squared, whose narrowing could turn it
	// negative: four components of -2^31 sum to 2^64, and the length is 2^32.
	double length() const { return Math::sqrt((double)squares_sum()); }
	// The subtraction wraps before squaring, so the result is the true distance only where each
	// component's difference fits in 32 bits. From 2147483647 to -2 the difference -2147483649
	// wraps to 2147483647.
	int64_t distance_squared_to(const Vector4i &p_to) const { return (p_to - *this).length_squared(); }
	double distance_to(const Vector4i &p_to) const { return (p_to - *this).length(); }

	Vector4i snapped(const Vector4i &p_step) const {
		Vector4i result;
		for (int i = 0; i < 4; i++) {
			// A double represents every int32_t exactly, so nothing is lost on the way in.
			// Snapping can move a value past the 32-bit range, which is why the way back uses the
			// checked conversion and not a plain cast.
			result[i] = Math::float_to_int32(Math::snapped((double)coord[i], (double)p_step[i]));
		}
		return result;
	}
	Vector4i snappedi(int32_t p_step) const { return snapped(Vector4i(p_step, p_step, p_step, p_step)); }

	// Ties go to the lowest index.
	Axis max_axis_index() const {
		int index = 0;
		for (int i = 1; i < 4; i++) {
			// Strictly greater, so an equal later component does not take over: (3, 5, 5, 1) gives
			// index 1, and four equal components give AXIS_X.
			if (coord[i] > coord[index]) {
				index = i;
			}
		}
		return (Axis)index;
	}
	// Ties go to the highest index.
	Axis min_axis_index() const {
		int index = 0;
		for (int i = 1; i < 4; i++) {
			// Less or equal, so an equal later component takes over: (2, 1, 1, 4) gives index 2,
			// and four equal components give AXIS_W.
			if (coord[i] <= coord[index]) {
				index = i;
			}
		}
		return (Axis)index;
	}

	// "(1, -2, 3, 4)": each component in decimal.
	operator String() const;

private:
	unsigned __int128 squares_sum() const {
		unsigned __int128 sum = 0;
		for (int i = 0; i < 4; i++) {
			// Widened before multiplying, since 50000 * 50000 = 2500000000 already exceeds
			// int32_t. One square is at most 2^62 and fits in 64 bits; only the sum of four can
			// reach 2^64, hence the wider accumulator.
			sum += (uint64_t)((int64_t)coord[i] * coord[i]);
		}
		return sum;
	}
};

inline Vector4i operator*(int32_t p_s, const Vector4i &p_v) {
	return p_v * p_s;
}

// Guards the packed layout: padding or a wider component type would break code that copies the
// vector as 16 bytes.
static_assert(sizeof(Vector4i) == 16, "four packed 32-bit integers");
