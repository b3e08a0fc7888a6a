// Exact comparisons of the convex hull computer (see convex_hull_exact.h). Fractions compare
// by cross-multiplying their magnitudes: 64-bit parts in 128 bits, 128-bit parts in 256.

#include "core/math/convex_hull_exact.h"

namespace convex_hull_internal {

namespace {

int32_t compare_u128(unsigned __int128 p_a, unsigned __int128 p_b) {
	return p_a < p_b ? -1 : (p_a > p_b ? 1 : 0);
}

// Negating in unsigned arithmetic gives the right magnitude even for the lowest int64_t, whose
// positive counterpart does not fit the signed type.
uint64_t magnitude64(int64_t p_value) {
	return p_value < 0 ? uint64_t(0) - uint64_t(p_value) : uint64_t(p_value);
}

} // namespace

void Integer128::mul_256(const Integer128 &p_a, const Integer128 &p_b, Integer128 &r_low, Integer128 &r_high) {
	// Schoolbook product of four 64-bit limbs.
	const uint64_t a[2] = { p_a.low, uint64_t(p_a.high) };
	const uint64_t b[2] = { p_b.low, uint64_t(p_b.high) };
	uint64_t out[4] = { 0, 0, 0, 0 };
	for (int i = 0; i < 2; i++) {
		unsigned __int128 carry = 0;
		for (int j = 0; j < 2; j++) {
			// The sum cannot overflow 128 bits: (2^64 - 1)^2 + 2 * (2^64 - 1) is exactly 2^128 -
			// 1.
			const unsigned __int128 t = (unsigned __int128)a[i] * b[j] + out[i + j] + carry;
			out[i + j] = uint64_t(t);
			carry = t >> 64;
		}
		// No earlier row has written this limb, so the last carry is stored rather than added.
		out[i + 2] = uint64_t(carry);
	}
	r_low = Integer128(out[0], int64_t(out[1]));
	r_high = Integer128(out[2], int64_t(out[3]));
}

double Integer128::to_double() const {
	if (high < 0) {
		return -(-*this).to_double();
	}
	return double(uint64_t(high)) * 18446744073709551616.0 + double(low);
}

// A zero denominator is accepted and leaves the numerator's sign: -3/0 becomes negative infinity
// and 0/0 becomes NaN. A negative denominator flips the sign, so 3/-2 is kept as sign -1 with
// magnitudes 3 and 2.
Fraction64::Fraction64(int64_t p_numerator, int64_t p_denominator) {
	sign = p_numerator > 0 ? 1 : (p_numerator < 0 ? -1 : 0);
	numerator = magnitude64(p_numerator);
	if (p_denominator < 0) {
		sign = -sign;
	}
	denominator = magnitude64(p_denominator);
}

int32_t Fraction64::compare(const Fraction64 &p_b) const {
	if (sign != p_b.sign) {
		return sign - p_b.sign;
	}
	if (sign == 0) {
		return 0;
	}
	// Multiplying by the sign reverses the order of magnitudes for negative values: for -1/2
	// against -1/3 the products are 3 and 2, so the result is -1.
	return sign * compare_u128((unsigned __int128)numerator * p_b.denominator, (unsigned __int128)denominator * p_b.numerator);
}

Fraction128::Fraction128(int64_t p_value) :
	denominator(uint64_t(1), 0), plain(true) {
	sign = p_value > 0 ? 1 : (p_value < 0 ? -1 : 0);
	numerator = Integer128(magnitude64(p_value), 0);
}

// `plain` stays false here even if the denominator is 1, so such a value takes the wide
// comparison.
Fraction128::Fraction128(const Integer128 &p_numerator, const Integer128 &p_denominator) {
	sign = p_numerator.get_sign();
	numerator = sign < 0 ? -p_numerator : p_numerator;
	denominator = p_denominator;
	if (p_denominator.get_sign() < 0) {
		sign = -sign;
		denominator = -p_denominator;
	}
}

int32_t Fraction128::compare(const Fraction128 &p_b) const {
	if (sign != p_b.sign) {
		return sign - p_b.sign;
	}
	if (sign == 0) {
		return 0;
	}
	if (plain) {
		// Plain values are 64-bit integers, so this magnitude fits.
		return -p_b.compare(int64_t(__int128(numerator.low) * sign));
	}
	Integer128 low_a, high_a, low_b, high_b;
	Integer128::mul_256(numerator, p_b.denominator, low_a, high_a);
	Integer128::mul_256(denominator, p_b.numerator, low_b, high_b);
	const int32_t cmp = high_a.ucmp(high_b);
	return sign * (cmp ? cmp : low_a.ucmp(low_b));
}

int32_t Fraction128::compare(int64_t p_b) const {
	if (plain) {
		const __int128 a = __int128(numerator.low) * sign;
		return a < p_b ? -1 : (a > p_b ? 1 : 0);
	}
	if (p_b > 0) {
		if (sign <= 0) {
			return -1;
		}
	} else if (p_b < 0) {
		if (sign >= 0) {
			return 1;
		}
		p_b = -p_b;
	} else {
		return sign;
	}
	// Both sides now have the same sign, so magnitudes decide: -7/2 against -3 compares 7 with 6
	// and returns -1.
	return sign * numerator.ucmp(denominator * p_b);
}

} // namespace convex_hull_internal
