/*
 * Builds componentwise integer math on the Math helpers, so the wrapping and division rules live
 * there and not in the operators. Compound assignments reuse the binary operators, and the scalar
 * forms of min, max, clamp and snapped spread the scalar over three components and call the vector
 * form. Distances subtract first and then take the length, and both length functions share one
 * unsigned sum of squares.
 */
#pragma once
// Vector3i: three 32-bit signed integers, for voxel and grid cells.
//
// Same arithmetic rules as Vector2i: wrapping sums and products, division that never
// traps (a zero divisor gives 0, the most negative value by -1 gives itself), lengths in
// 64 bits.

#include "core/math/math_funcs.h"

class String;

struct Vector3i {
	static constexpr int AXIS_COUNT = 3;
	enum Axis {
		AXIS_X,
		AXIS_Y,
		AXIS_Z,
	};

	// x, y and z share storage with coord[0] to coord[2], so a write through either view shows in
	// the other. The loops below depend on this layout.
	union {
		struct {
			int32_t x;
			int32_t y;
			int32_t z;
		};
		int32_t coord[3];
	};

	constexpr Vector3i() :
		x(0), y(0), z(0) {}
	constexpr Vector3i(int32_t p_x, int32_t p_y, int32_t p_z) :
		x(p_x), y(p_y), z(p_z) {}

	// The index is not checked; it must be 0, 1 or 2.
	int32_t &operator[](int p_axis) { return coord[p_axis]; }
	const int32_t &operator[](int p_axis) const { return coord[p_axis]; }

	// 2147483647 + 1 wraps to -2147483648 in that component, without carrying into the others.
	Vector3i operator+(const Vector3i &p_v) const { return Vector3i(Math::wrapping_add(x, p_v.x), Math::wrapping_add(y, p_v.y), Math::wrapping_add(z, p_v.z)); }
	Vector3i operator-(const Vector3i &p_v) const { return Vector3i(Math::wrapping_sub(x, p_v.x), Math::wrapping_sub(y, p_v.y), Math::wrapping_sub(z, p_v.z)); }
	Vector3i operator*(const Vector3i &p_v) const { return Vector3i(Math::wrapping_mul(x, p_v.x), Math::wrapping_mul(y, p_v.y), Math::wrapping_mul(z, p_v.z)); }
	Vector3i operator/(const Vector3i &p_v) const { return Vector3i(Math::safe_div(x, p_v.x), Math::safe_div(y, p_v.y), Math::safe_div(z, p_v.z)); }
	// The remainder takes the sign of the dividend, so -7 by 3 gives -1, not 2; wrapping negative
	// cells into a range needs a further step.
	Vector3i operator%(const Vector3i &p_v) const { return Vector3i(Math::safe_rem(x, p_v.x), Math::safe_rem(y, p_v.y), Math::safe_rem(z, p_v.z)); }
	Vector3i operator*(int32_t p_s) const { return Vector3i(Math::wrapping_mul(x, p_s), Math::wrapping_mul(y, p_s), Math::wrapping_mul(z, p_s)); }
	Vector3i operator/(int32_t p_s) const { return Vector3i(Math::safe_div(x, p_s), Math::safe_div(y, p_s), Math::safe_div(z, p_s)); }
	Vector3i operator%(int32_t p_s) const { return Vector3i(Math::safe_rem(x, p_s), Math::safe_rem(y, p_s), Math::safe_rem(z, p_s)); }
	Vector3i operator-() const { return Vector3i(Math::wrapping_neg(x), Math::wrapping_neg(y), Math::wrapping_neg(z)); }
	// The full result is computed before it is assigned, so an operand may be the vector itself,
	// as in v += v.
	Vector3i &operator+=(const Vector3i &p_v) { return *this = *this + p_v; }
	Vector3i &operator-=(const Vector3i &p_v) { return *this = *this - p_v; }
	Vector3i &operator*=(const Vector3i &p_v) { return *this = *this * p_v; }
	Vector3i &operator/=(const Vector3i &p_v) { return *this = *this / p_v; }
	Vector3i &operator%=(const Vector3i &p_v) { return *this = *this % p_v; }
	Vector3i &operator*=(int32_t p_s) { return *this = *this * p_s; }
	Vector3i &operator/=(int32_t p_s) { return *this = *this / p_s; }
	Vector3i &operator%=(int32_t p_s) { return *this = *this % p_s; }

	bool operator==(const Vector3i &p_v) const { return x == p_v.x && y == p_v.y && z == p_v.z; }
	bool operator!=(const Vector3i &p_v) const { return !(*this == p_v); }
	// Lexicographic over x, y, z.
	bool operator<(const Vector3i &p_v) const { return x == p_v.x ? (y == p_v.y ? z < p_v.z : y < p_v.y) : x < p_v.x; }
	// A later component counts only when the earlier ones tie: (1, 5, 0) <= (1, 4, 9) is false
	// because y decides, and z is not compared.
	bool operator<=(const Vector3i &p_v) const { return x == p_v.x ? (y == p_v.y ? z <= p_v.z : y < p_v.y) : x < p_v.x; }
	bool operator>(const Vector3i &p_v) const { return x == p_v.x ? (y == p_v.y ? z > p_v.z : y > p_v.y) : x > p_v.x; }
	bool operator>=(const Vector3i &p_v) const { return x == p_v.x ? (y == p_v.y ? z >= p_v.z : y > p_v.y) : x > p_v.x; }

	// -2147483648 has no positive counterpart and stays as it is, so a result component can still
	// be negative.
	Vector3i abs() const { return Vector3i(Math::abs(x), Math::abs(y), Math::abs(z)); }
	Vector3i sign() const { return Vector3i(Math::sign(x), Math::sign(y), Math::sign(z)); }
	Vector3i min(const Vector3i &p_v) const { return Vector3i(x < p_v.x ? x : p_v.x, y < p_v.y ? y : p_v.y, z < p_v.z ? z : p_v.z); }
	Vector3i max(const Vector3i &p_v) const { return Vector3i(x > p_v.x ? x : p_v.x, y > p_v.y ? y : p_v.y, z > p_v.z ? z : p_v.z); }
	Vector3i mini(int32_t p_s) const { return min(Vector3i(p_s, p_s, p_s)); }
	Vector3i maxi(int32_t p_s) const { return max(Vector3i(p_s, p_s, p_s)); }
	Vector3i clamp(const Vector3i &p_min, const Vector3i &p_max) const {
		Vector3i result;
		for (int i = 0; i < 3; i++) {
			// The lower bound is tested first, which matters if the bounds are crossed: with min 5
			// and max 2, a value of 3 gives 5 and a value of 7 gives 2.
			result[i] = coord[i] < p_min[i] ? p_min[i] : (coord[i] > p_max[i] ? p_max[i] : coord[i]);
		}
		return result;
	}
	Vector3i clampi(int32_t p_min, int32_t p_max) const { return clamp(Vector3i(p_min, p_min, p_min), Vector3i(p_max, p_max, p_max)); }

	int64_t length_squared() const { return (int64_t)squares_sum(); }
	// Converts the unsigned sum directly. Three components of -2147483648 add up to 3 * 2^62,
	// which fits uint64_t but not int64_t, so going through length_squared() would lose the
	// magnitude.
	double length() const { return Math::sqrt((double)squares_sum()); }
	// The difference wraps in 32 bits before it is squared, so the result is the true distance
	// only when each component's difference fits in int32_t.
	int64_t distance_squared_to(const Vector3i &p_to) const { return (p_to - *this).length_squared(); }
	double distance_to(const Vector3i &p_to) const { return (p_to - *this).length(); }

	Vector3i snapped(const Vector3i &p_step) const {
		Vector3i result;
		for (int i = 0; i < 3; i++) {
			// A double holds each 32-bit integer exactly, which a float does not above 2^24.
			// Converting back truncates, and a result out of range gives INT32_MIN.
			result[i] = Math::float_to_int32(Math::snapped((double)coord[i], (double)p_step[i]));
		}
		return result;
	}
	Vector3i snappedi(int32_t p_step) const { return snapped(Vector3i(p_step, p_step, p_step)); }

	// Ties go to the lowest index.
	Axis max_axis_index() const { return x < y ? (y < z ? AXIS_Z : AXIS_Y) : (x < z ? AXIS_Z : AXIS_X); }
	// Ties go to the highest index.
	Axis min_axis_index() const { return x < y ? (x < z ? AXIS_X : AXIS_Z) : (y < z ? AXIS_Y : AXIS_Z); }

	// "(1, -2, 3)": each component in decimal.
	operator String() const;

private:
	// Never overflows: three squares of 32-bit values stay below 2^64.
	uint64_t squares_sum() const { return (uint64_t)((int64_t)x * x) + (uint64_t)((int64_t)y * y) + (uint64_t)((int64_t)z * z); }
};

// Lets the scalar stand on the left; the product is the same because wrapping multiplication is
// commutative.
inline Vector3i operator*(int32_t p_s, const Vector3i &p_v) {
	return p_v * p_s;
}

// Padding would break the match between the named components and coord.
static_assert(sizeof(Vector3i) == 12, "three packed 32-bit integers");
