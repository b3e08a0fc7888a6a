#pragma once
// Exact integer and rational arithmetic for the convex hull computer: quantised points with
// 64-bit cross and dot products, a 128-bit integer and 64-bit and 128-bit fractions whose
// comparisons are exact (cross-multiplied in 128 or 256 bits). The hull never compares with
// a tolerance; all its decisions are taken with these types.
//
// The coordinates stay within +-10216 (the quantisation grid), which keeps a triple product
// of point differences inside 63 bits; nothing here checks for overflow beyond that bound.

#include "core/typedefs.h"

namespace convex_hull_internal {

struct Vector64;

struct Point32 {
	int32_t x = 0;
	int32_t y = 0;
	int32_t z = 0;
	int32_t index = -1; // Position in the input array, -1 for a derived point.

	Point32() {}
	Point32(int32_t p_x, int32_t p_y, int32_t p_z) :
		x(p_x), y(p_y), z(p_z) {}

	bool operator==(const Point32 &p_b) const { return x == p_b.x && y == p_b.y && z == p_b.z; }
	bool operator!=(const Point32 &p_b) const { return !(*this == p_b); }
	Point32 operator-(const Point32 &p_b) const { return Point32(x - p_b.x, y - p_b.y, z - p_b.z); }
	Point32 operator+(const Point32 &p_b) const { return Point32(x + p_b.x, y + p_b.y, z + p_b.z); }

	int64_t dot(const Point32 &p_b) const { return int64_t(x) * p_b.x + int64_t(y) * p_b.y + int64_t(z) * p_b.z; }
	int64_t dot(const Vector64 &p_b) const;
	Vector64 cross(const Point32 &p_b) const;
	Vector64 cross(const Vector64 &p_b) const;
};

struct Vector64 {
	int64_t x = 0;
	int64_t y = 0;
	int64_t z = 0;

	Vector64() {}
	Vector64(int64_t p_x, int64_t p_y, int64_t p_z) :
		x(p_x), y(p_y), z(p_z) {}

	int64_t dot(const Point32 &p_b) const { return x * p_b.x + y * p_b.y + z * p_b.z; }
	int64_t dot(const Vector64 &p_b) const { return x * p_b.x + y * p_b.y + z * p_b.z; }
};

inline int64_t Point32::dot(const Vector64 &p_b) const {
	return x * p_b.x + y * p_b.y + z * p_b.z;
}
inline Vector64 Point32::cross(const Point32 &p_b) const {
	return Vector64(int64_t(y) * p_b.z - int64_t(z) * p_b.y, int64_t(z) * p_b.x - int64_t(x) * p_b.z, int64_t(x) * p_b.y - int64_t(y) * p_b.x);
}
inline Vector64 Point32::cross(const Vector64 &p_b) const {
	return Vector64(y * p_b.z - z * p_b.y, z * p_b.x - x * p_b.z, x * p_b.y - y * p_b.x);
}

// A signed 128-bit two's-complement integer.
struct Integer128 {
	uint64_t low = 0;
	int64_t high = 0;

	Integer128() {}
	Integer128(uint64_t p_low, int64_t p_high) :
		low(p_low), high(p_high) {}
	explicit Integer128(int64_t p_value) :
		low(uint64_t(p_value)), high(p_value < 0 ? -1 : 0) {}

	static Integer128 from_native(__int128 p_value) { return Integer128(uint64_t(p_value), int64_t(p_value >> 64)); }
	__int128 native() const { return __int128((unsigned __int128)uint64_t(high) << 64 | low); }

	// The exact product of two 64-bit values.
	static Integer128 mul(int64_t p_a, int64_t p_b) { return from_native(__int128(p_a) * p_b); }
	// The full product of two non-negative values, as a low and a high half.
	static void mul_256(const Integer128 &p_a, const Integer128 &p_b, Integer128 &r_low, Integer128 &r_high);

	Integer128 operator+(const Integer128 &p_b) const { return from_native(__int128((unsigned __int128)native() + (unsigned __int128)p_b.native())); }
	Integer128 operator-(const Integer128 &p_b) const { return from_native(__int128((unsigned __int128)native() - (unsigned __int128)p_b.native())); }
	Integer128 operator-() const { return from_native(__int128(-(unsigned __int128)native())); }
	// Kept to 128 bits, wrapping like the hardware would.
	Integer128 operator*(int64_t p_b) const { return from_native(__int128((unsigned __int128)native() * (unsigned __int128)__int128(p_b))); }

	int32_t get_sign() const { return high < 0 ? -1 : ((high || low) ? 1 : 0); }
	// Compares as unsigned 128-bit values.
	int32_t ucmp(const Integer128 &p_b) const {
		if (uint64_t(high) != uint64_t(p_b.high)) {
			return uint64_t(high) < uint64_t(p_b.high) ? -1 : 1;
		}
		return low < p_b.low ? -1 : (low > p_b.low ? 1 : 0);
	}
	bool operator==(const Integer128 &p_b) const { return low == p_b.low && high == p_b.high; }
	double to_double() const;
};

// An exact ratio of two 64-bit integers, kept as sign and magnitudes.
struct Fraction64 {
	uint64_t numerator = 0;
	uint64_t denominator = 0;
	int32_t sign = 0;

	Fraction64() {}
	Fraction64(int64_t p_numerator, int64_t p_denominator);

	bool is_nan() const { return sign == 0 && denominator == 0; }
	bool is_negative_infinity() const { return sign < 0 && denominator == 0; }
	int32_t compare(const Fraction64 &p_b) const;
};

// An exact ratio of two 128-bit integers; `plain` marks a 64-bit integer value.
struct Fraction128 {
	Integer128 numerator;
	Integer128 denominator;
	int32_t sign = 0;
	bool plain = false;

	Fraction128() {}
	explicit Fraction128(int64_t p_value);
	Fraction128(const Integer128 &p_numerator, const Integer128 &p_denominator);

	int32_t compare(const Fraction128 &p_b) const;
	int32_t compare(int64_t p_b) const;
};

// An exact point in homogeneous form: (x, y, z) / denominator.
struct PointFraction128 {
	Integer128 x;
	Integer128 y;
	Integer128 z;
	Integer128 denominator;

	double xvalue() const { return x.to_double() / denominator.to_double(); }
	double yvalue() const { return y.to_double() / denominator.to_double(); }
	double zvalue() const { return z.to_double() / denominator.to_double(); }
};

} // namespace convex_hull_internal
