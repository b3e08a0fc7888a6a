// Fixed128 arithmetic on 64-bit words. The division is Knuth's long division (algorithm D)
// in base 2^32, so that every partial quotient comes from a 64-by-32-bit division that
// plain C++ offers; the quotient is exact (floor of the magnitudes) whatever the base.

#include "core/math/fixed128.h"

#include <cmath>

namespace {

// An unsigned 128-bit magnitude.
struct FixedMagnitude {
	uint64_t hi = 0;
	uint64_t lo = 0;
};

constexpr double FIXED_TWO_POW_64 = 18446744073709551616.0;
constexpr double FIXED_TWO_POW_63 = 9223372036854775808.0;

FixedMagnitude fixed_negate_words(uint64_t p_hi, uint64_t p_lo) {
	FixedMagnitude r;
	r.lo = 0 - p_lo;
	r.hi = ~p_hi + (p_lo == 0 ? 1 : 0);
	return r;
}

// The magnitude of a value as unsigned words (the smallest value gives 2^127).
FixedMagnitude fixed_magnitude(Fixed128 p_a, bool &r_negative) {
	r_negative = p_a.hi < 0;
	if (r_negative) {
		return fixed_negate_words((uint64_t)p_a.hi, p_a.lo);
	}
	FixedMagnitude m;
	m.hi = (uint64_t)p_a.hi;
	m.lo = p_a.lo;
	return m;
}

Fixed128 fixed_from_magnitude(FixedMagnitude p_m, bool p_negative) {
	if (p_negative) {
		p_m = fixed_negate_words(p_m.hi, p_m.lo);
	}
	return Fixed128::make((int64_t)p_m.hi, p_m.lo);
}

// The full 128-bit product of two 64-bit words, from four 32-bit partial products.
FixedMagnitude fixed_mul_words(uint64_t p_a, uint64_t p_b) {
	const uint64_t a0 = p_a & 0xffffffffu, a1 = p_a >> 32;
	const uint64_t b0 = p_b & 0xffffffffu, b1 = p_b >> 32;
	const uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
	// The middle column cannot overflow: each term is below 2^64 - 2^33 + 1 plus 2 x (2^32 - 1).
	const uint64_t middle = (p00 >> 32) + (p01 & 0xffffffffu) + (p10 & 0xffffffffu);
	FixedMagnitude r;
	r.lo = (middle << 32) | (p00 & 0xffffffffu);
	r.hi = p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32);
	return r;
}

void fixed_add_into(FixedMagnitude &r_acc, FixedMagnitude p_add) {
	const uint64_t lo = r_acc.lo + p_add.lo;
	r_acc.hi += p_add.hi + (lo < r_acc.lo ? 1 : 0);
	r_acc.lo = lo;
}

int fixed_leading_zeros32(uint32_t p_x) {
	int n = 0;
	while (n < 32 && !(p_x & (0x80000000u >> n))) {
		n++;
	}
	return n;
}

// Knuth's algorithm D: p_q (p_m - p_n + 1 digits) = floor(p_u / p_v), digits of 32 bits,
// least significant first. p_v[p_n - 1] is not 0; p_m >= p_n; p_m <= 6 and p_n <= 4.
void fixed_long_divide(const uint32_t *p_u, int p_m, const uint32_t *p_v, int p_n, uint32_t *p_q) {
	constexpr uint64_t base = 1ull << 32;
	if (p_n == 1) {
		uint64_t remainder = 0;
		for (int j = p_m - 1; j >= 0; j--) {
			const uint64_t part = remainder * base + p_u[j];
			p_q[j] = (uint32_t)(part / p_v[0]);
			remainder = part % p_v[0];
		}
		return;
	}
	// Normalise so that the divisor's top digit has its top bit set, which keeps every
	// estimate of a quotient digit at most two above the truth.
	const int s = fixed_leading_zeros32(p_v[p_n - 1]);
	uint32_t vn[4] = {};
	uint32_t un[7] = {};
	for (int i = p_n - 1; i > 0; i--) {
		vn[i] = (uint32_t)((((uint64_t)p_v[i] << 32 | p_v[i - 1]) << s) >> 32);
	}
	vn[0] = p_v[0] << s;
	un[p_m] = (uint32_t)(((uint64_t)p_u[p_m - 1] << s) >> 32);
	for (int i = p_m - 1; i > 0; i--) {
		un[i] = (uint32_t)((((uint64_t)p_u[i] << 32 | p_u[i - 1]) << s) >> 32);
	}
	un[0] = p_u[0] << s;

	for (int j = p_m - p_n; j >= 0; j--) {
		const uint64_t top = (uint64_t)un[j + p_n] * base + un[j + p_n - 1];
		uint64_t qhat = top / vn[p_n - 1];
		uint64_t rhat = top % vn[p_n - 1];
		while (qhat >= base || qhat * vn[p_n - 2] > rhat * base + un[j + p_n - 2]) {
			qhat--;
			rhat += vn[p_n - 1];
			if (rhat >= base) {
				break;
			}
		}
		// Multiply and subtract; the borrow chain runs in signed 64-bit.
		int64_t borrow = 0;
		for (int i = 0; i < p_n; i++) {
			const uint64_t product = qhat * vn[i];
			const int64_t t = (int64_t)un[i + j] - borrow - (int64_t)(product & 0xffffffffu);
			un[i + j] = (uint32_t)t;
			borrow = (int64_t)(product >> 32) - (t >> 32);
		}
		const int64_t t = (int64_t)un[j + p_n] - borrow;
		un[j + p_n] = (uint32_t)t;
		p_q[j] = (uint32_t)qhat;
		if (t < 0) {
			// The estimate was one too large: add the divisor back.
			p_q[j]--;
			uint64_t carry = 0;
			for (int i = 0; i < p_n; i++) {
				const uint64_t sum = (uint64_t)un[i + j] + vn[i] + carry;
				un[i + j] = (uint32_t)sum;
				carry = sum >> 32;
			}
			un[j + p_n] = (uint32_t)((uint64_t)un[j + p_n] + carry);
		}
	}
}

} // namespace

Fixed128 Fixed128::from_double(double p_x) {
	if (std::isnan(p_x)) {
		return Fixed128();
	}
	if (p_x <= -FIXED_TWO_POW_63) {
		return smallest();
	}
	if (p_x >= FIXED_TWO_POW_63) {
		return largest();
	}
	const double m = std::fabs(p_x);
	const uint64_t whole = (uint64_t)m;
	// m - whole is exact and below 1, so the scaled fraction stays below 2^64.
	const double fraction = (m - (double)whole) * FIXED_TWO_POW_64;
	FixedMagnitude r;
	r.hi = whole;
	r.lo = (uint64_t)fraction;
	return fixed_from_magnitude(r, p_x < 0);
}

double Fixed128::to_double(Fixed128 p_a) {
	if (p_a.hi >= 0) {
		return (double)p_a.lo / FIXED_TWO_POW_64 + (double)p_a.hi;
	}
	const FixedMagnitude m = fixed_negate_words((uint64_t)p_a.hi, p_a.lo);
	return -((double)m.lo / FIXED_TWO_POW_64 + (double)m.hi);
}

Fixed128 Fixed128::add(Fixed128 p_a, Fixed128 p_b) {
	const uint64_t lo = p_a.lo + p_b.lo;
	const uint64_t hi = (uint64_t)p_a.hi + (uint64_t)p_b.hi + (lo < p_a.lo ? 1 : 0);
	return make((int64_t)hi, lo);
}

Fixed128 Fixed128::sub(Fixed128 p_a, Fixed128 p_b) {
	const uint64_t lo = p_a.lo - p_b.lo;
	const uint64_t hi = (uint64_t)p_a.hi - (uint64_t)p_b.hi - (p_a.lo < p_b.lo ? 1 : 0);
	return make((int64_t)hi, lo);
}

Fixed128 Fixed128::neg(Fixed128 p_a) {
	return fixed_from_magnitude(FixedMagnitude{ (uint64_t)p_a.hi, p_a.lo }, true);
}

int32_t Fixed128::compare(Fixed128 p_a, Fixed128 p_b) {
	if (p_a.hi != p_b.hi) {
		return p_a.hi > p_b.hi ? 1 : -1;
	}
	if (p_a.lo != p_b.lo) {
		return p_a.lo > p_b.lo ? 1 : -1;
	}
	return 0;
}

Fixed128 Fixed128::mul(Fixed128 p_a, Fixed128 p_b) {
	bool a_negative, b_negative;
	const FixedMagnitude a = fixed_magnitude(p_a, a_negative);
	const FixedMagnitude b = fixed_magnitude(p_b, b_negative);
	// Bits 64..191 of the 256-bit product; bit 63 rounds half up, bits above 191 wrap away.
	const FixedMagnitude low = fixed_mul_words(a.lo, b.lo);
	FixedMagnitude acc;
	acc.lo = low.hi;
	fixed_add_into(acc, FixedMagnitude{ 0, low.lo >> 63 });
	fixed_add_into(acc, fixed_mul_words(a.hi, b.lo));
	fixed_add_into(acc, fixed_mul_words(a.lo, b.hi));
	acc.hi += a.hi * b.hi;
	return fixed_from_magnitude(acc, a_negative != b_negative);
}

Fixed128 Fixed128::div(Fixed128 p_a, Fixed128 p_b) {
	bool a_negative, b_negative;
	const FixedMagnitude a = fixed_magnitude(p_a, a_negative);
	const FixedMagnitude b = fixed_magnitude(p_b, b_negative);
	const bool negative = a_negative != b_negative;
	if (b.hi == 0 && b.lo == 0) {
		return a_negative ? smallest() : largest();
	}
	const Fixed128 saturated = negative ? smallest() : largest();
	// The dividend is |a| x 2^64: six digits, the lowest two zero.
	const uint32_t u[6] = { 0, 0, (uint32_t)a.lo, (uint32_t)(a.lo >> 32), (uint32_t)a.hi, (uint32_t)(a.hi >> 32) };
	const uint32_t v[4] = { (uint32_t)b.lo, (uint32_t)(b.lo >> 32), (uint32_t)b.hi, (uint32_t)(b.hi >> 32) };
	int n = 4;
	while (v[n - 1] == 0) {
		n--;
	}
	uint32_t q[6] = {};
	fixed_long_divide(u, 6, v, n, q);
	if (q[4] != 0 || q[5] != 0) {
		return saturated;
	}
	FixedMagnitude quotient;
	quotient.lo = (uint64_t)q[1] << 32 | q[0];
	quotient.hi = (uint64_t)q[3] << 32 | q[2];
	// Beyond the signed range: 2^127 fits only as the negative extreme.
	const uint64_t sign_bit = 1ull << 63;
	if (quotient.hi >= sign_bit && !(negative && quotient.hi == sign_bit && quotient.lo == 0)) {
		return saturated;
	}
	return fixed_from_magnitude(quotient, negative);
}
