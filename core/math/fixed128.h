#pragma once
// Fixed128: a signed fixed-point number with 64 integer and 64 fraction bits, for geometry
// predicates that must compare exactly what single-precision input cannot resolve.
//
// The record is one two's-complement 128-bit integer N split into two words, and the value
// is N / 2^64. Everything is done with 64-bit words (no compiler 128-bit type), so both
// builds compute bit-identical results. Addition, subtraction and negation wrap like
// integers; multiplication rounds half up on the magnitude and wraps on overflow; division
// truncates toward zero and saturates when the quotient does not fit, so a near-zero
// divisor gives the extreme value of the right sign instead of garbage.
//
// Plain value functions; no state, safe from any thread.

#include <cstdint>

struct Fixed128 {
	uint64_t lo = 0; // Fraction: bits 0..63 of N, in units of 2^-64.
	int64_t hi = 0;	 // Integer part: bits 64..127 of N.

	static constexpr Fixed128 make(int64_t p_hi, uint64_t p_lo) {
		Fixed128 f;
		f.hi = p_hi;
		f.lo = p_lo;
		return f;
	}
	static constexpr Fixed128 smallest() { return make(INT64_MIN, 0); }
	static constexpr Fixed128 largest() { return make(INT64_MAX, UINT64_MAX); }

	// Truncates toward zero to a multiple of 2^-64; saturates beyond +-2^63; NaN gives 0.
	static Fixed128 from_double(double p_x);
	static double to_double(Fixed128 p_a);

	static Fixed128 add(Fixed128 p_a, Fixed128 p_b);
	static Fixed128 sub(Fixed128 p_a, Fixed128 p_b);
	// Two's complement: the smallest value stays itself.
	static Fixed128 neg(Fixed128 p_a);
	static Fixed128 mul(Fixed128 p_a, Fixed128 p_b);
	// A zero divisor gives the largest value, or the smallest when the dividend is negative.
	static Fixed128 div(Fixed128 p_a, Fixed128 p_b);
	// 1 when a > b, 0 when equal, -1 when a < b.
	static int32_t compare(Fixed128 p_a, Fixed128 p_b);

	bool operator==(const Fixed128 &p_other) const { return lo == p_other.lo && hi == p_other.hi; }
	bool operator!=(const Fixed128 &p_other) const { return !(*this == p_other); }
};
