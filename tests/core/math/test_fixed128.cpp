/*
 * Tests a signed fixed-point number whose value is hi + lo / 2^64, with hi signed and lo unsigned.
 * Hand-worked examples fix truncation, rounding, wrapping and saturation; then, where the compiler
 * has 128-bit integers, random operands are compared with results computed independently. Addition
 * and subtraction wrap, while conversion from double and division saturate.
 */
#include "core/math/fixed128.h"

#include "core/math/random_pcg.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr uint64_t HALF = 1ull << 63;

Fixed128 fx(double p_value) {
	return Fixed128::from_double(p_value);
}

void expect_fixed(const Fixed128 &p_actual, int64_t p_hi, uint64_t p_lo) {
	EXPECT_EQ(p_actual.hi, p_hi);
	EXPECT_EQ(p_actual.lo, p_lo);
}

TEST(Fixed128, ConversionsTruncateAndSaturate) {
	expect_fixed(fx(1.5), 1, HALF);
	// The fraction counts upward from hi even for negative values: -1.5 is stored as -2 + 0.5.
	expect_fixed(fx(-1.5), -2, HALF);
	expect_fixed(fx(0.25), 0, 1ull << 62);
	expect_fixed(fx(-0.0), 0, 0);
	// 2^63 is one past the largest whole part, so it saturates, while -2^63 below is exactly
	// representable.
	expect_fixed(fx(std::ldexp(1.0, 63)), INT64_MAX, UINT64_MAX);
	expect_fixed(fx(INFINITY), INT64_MAX, UINT64_MAX);
	expect_fixed(fx(-std::ldexp(1.0, 63)), INT64_MIN, 0);
	expect_fixed(fx(-1e300), INT64_MIN, 0);
	expect_fixed(fx(NAN), 0, 0);
	// Truncation toward zero: 2^-65 is below the smallest step, on either side.
	expect_fixed(fx(std::ldexp(1.0, -65)), 0, 0);
	expect_fixed(fx(-std::ldexp(1.0, -65)), 0, 0);

	EXPECT_EQ(Fixed128::to_double(Fixed128::smallest()), -std::ldexp(1.0, 63));
	EXPECT_EQ(Fixed128::to_double(fx(-1.5)), -1.5);
	EXPECT_EQ(Fixed128::to_double(fx(12345.125)), 12345.125);
	EXPECT_EQ(Fixed128::to_double(Fixed128::make(0, 1)), std::ldexp(1.0, -64));
}

TEST(Fixed128, ArithmeticExamples) {
	expect_fixed(Fixed128::mul(fx(0.5), fx(0.5)), 0, 1ull << 62);
	EXPECT_EQ(Fixed128::to_double(Fixed128::mul(fx(-1.5), fx(2))), -3.0);
	// 2^-64 x 0.5 = 2^-65 rounds half up on the magnitude, for either sign.
	expect_fixed(Fixed128::mul(Fixed128::make(0, 1), fx(0.5)), 0, 1);
	// This operand is -2^-64. Half of it has magnitude 2^-65, which rounds up to 2^-64 before the
	// sign returns, so the value comes back unchanged.
	expect_fixed(Fixed128::mul(Fixed128::make(-1, UINT64_MAX), fx(0.5)), -1, UINT64_MAX);

	// The raw quotient is floor(2^64 / 3), which equals UINT64_MAX / 3 because 2^64 - 1 divides
	// evenly by 3.
	expect_fixed(Fixed128::div(fx(1), fx(3)), 0, UINT64_MAX / 3);
	expect_fixed(Fixed128::div(fx(-1), fx(3)), -1, 0 - UINT64_MAX / 3);
	expect_fixed(Fixed128::div(fx(7.5), fx(-2.5)), -3, 0);
	// Division by zero saturates by the sign of the dividend, and a zero dividend counts as
	// positive.
	expect_fixed(Fixed128::div(fx(1), fx(0)), INT64_MAX, UINT64_MAX);
	expect_fixed(Fixed128::div(fx(-1), fx(0)), INT64_MIN, 0);
	expect_fixed(Fixed128::div(fx(0), fx(0)), INT64_MAX, UINT64_MAX);

	EXPECT_EQ(Fixed128::compare(fx(-0.5), fx(0.25)), -1);
	EXPECT_EQ(Fixed128::compare(fx(0.75), fx(0.25)), 1);
	EXPECT_EQ(Fixed128::compare(fx(2), fx(2)), 0);
	// The smallest value has no positive counterpart, so negation wraps back to itself.
	expect_fixed(Fixed128::neg(Fixed128::smallest()), INT64_MIN, 0);
	expect_fixed(Fixed128::neg(fx(1.5)), -2, HALF);
	expect_fixed(Fixed128::add(Fixed128::largest(), Fixed128::make(0, 1)), INT64_MIN, 0); // Wraps.
	expect_fixed(Fixed128::sub(fx(0), Fixed128::make(0, 1)), -1, UINT64_MAX);
}

TEST(Fixed128, QuotientsThatDoNotFitSaturateWithTheirSign) {
	const Fixed128 tiny = Fixed128::make(0, 1);
	const Fixed128 big = fx(std::ldexp(1.0, 62));
	// 2^62 / 2^-64 = 2^126 x 2^64 in raw units: far beyond 128 bits.
	expect_fixed(Fixed128::div(big, tiny), INT64_MAX, UINT64_MAX);
	expect_fixed(Fixed128::div(Fixed128::neg(big), tiny), INT64_MIN, 0);
	// 2^62 / 0.5 = 2^63 fits in 128 raw bits but not in the signed range: it must not wrap
	// to a negative number.
	expect_fixed(Fixed128::div(big, fx(0.5)), INT64_MAX, UINT64_MAX);
	expect_fixed(Fixed128::div(Fixed128::neg(big), fx(-0.5)), INT64_MAX, UINT64_MAX);
	// -2^63 is the one quotient of that size that exists.
	expect_fixed(Fixed128::div(Fixed128::neg(big), fx(0.5)), INT64_MIN, 0);
	expect_fixed(Fixed128::div(Fixed128::smallest(), fx(1)), INT64_MIN, 0);
	expect_fixed(Fixed128::div(Fixed128::smallest(), fx(-1)), INT64_MAX, UINT64_MAX);
}

#ifdef __SIZEOF_INT128__
// Checked against the compiler's 128-bit integers where the compiler has them.
typedef __int128 Wide;
typedef unsigned __int128 UWide;

Wide wide_of(const Fixed128 &p_f) {
	return (Wide)(((UWide)(uint64_t)p_f.hi << 64) | p_f.lo);
}
Fixed128 fixed_of(Wide p_w) {
	return Fixed128::make((int64_t)(uint64_t)((UWide)p_w >> 64), (uint64_t)p_w);
}

// Operands spread over the whole range of magnitudes, both signs.
Fixed128 random_fixed(RandomPCG &p_rng) {
	const uint64_t hi = ((uint64_t)p_rng.rand() << 32) | p_rng.rand();
	const uint64_t lo = ((uint64_t)p_rng.rand() << 32) | p_rng.rand();
	// Shifting by 0 to 126 varies the magnitude from full width down to two bits, so zero operands
	// turn up as well.
	const int shift = (int)(p_rng.rand() % 127);
	const UWide raw = (((UWide)hi << 64) | lo) >> shift;
	return fixed_of(p_rng.rand() & 1 ? (Wide)(0 - raw) : (Wide)raw);
}

// The exact quotient floor(|a| 2^64 / |b|) by binary long division over 192 bits.
UWide reference_quotient(UWide p_a, UWide p_b, bool &r_overflow) {
	UWide remainder = 0, quotient = 0;
	r_overflow = false;
	// The dividend is p_a followed by 64 zero bits: steps 191 to 64 bring down the bits of p_a and
	// the rest bring down zeros.
	for (int bit = 191; bit >= 0; bit--) {
		// Doubling can push a bit out of the 128-bit remainder. The true remainder then exceeds
		// p_b, and the wrapped subtraction still gives the right value.
		const bool carry = remainder >> 127;
		remainder = (remainder << 1) | (bit >= 64 ? (UWide)((p_a >> (bit - 64)) & 1) : 0);
		if (carry || remainder >= p_b) {
			remainder -= p_b;
			if (bit >= 128) {
				r_overflow = true;
			} else {
				quotient |= (UWide)1 << bit;
			}
		}
	}
	return quotient;
}

TEST(Fixed128, AgreesWithWideIntegersOnRandomOperands) {
	RandomPCG rng(0x5eed);
	for (int i = 0; i < 20000; i++) {
		const Fixed128 a = random_fixed(rng);
		const Fixed128 b = random_fixed(rng);
		const Wide wa = wide_of(a), wb = wide_of(b);
		ASSERT_EQ(wide_of(Fixed128::add(a, b)), (Wide)((UWide)wa + (UWide)wb));
		ASSERT_EQ(wide_of(Fixed128::sub(a, b)), (Wide)((UWide)wa - (UWide)wb));
		ASSERT_EQ(Fixed128::compare(a, b), wa > wb ? 1 : (wa < wb ? -1 : 0));

		const bool negative = (wa < 0) != (wb < 0);
		// Negating after the cast to unsigned gives the magnitude 2^127 for the smallest value,
		// which signed negation would overflow on.
		const UWide ma = wa < 0 ? -(UWide)wa : (UWide)wa;
		const UWide mb = wb < 0 ? -(UWide)wb : (UWide)wb;
		// The product's bits 64..191, rounded by bit 63, from the four partial products.
		const uint64_t al = (uint64_t)ma, ah = (uint64_t)(ma >> 64), bl = (uint64_t)mb, bh = (uint64_t)(mb >> 64);
		const UWide ll = (UWide)al * bl;
		// The sum is taken modulo 2^128, so products too large for the type are expected to wrap,
		// unlike quotients.
		const UWide product = (ll >> 64) + ((ll >> 63) & 1) + (UWide)ah * bl + (UWide)al * bh + ((UWide)ah * bh << 64);
		ASSERT_EQ(wide_of(Fixed128::mul(a, b)), negative ? (Wide)(0 - product) : (Wide)product) << i;

		// The long division needs a nonzero divisor; division by zero is covered by the examples
		// above.
		if (mb != 0) {
			bool overflow;
			const UWide q = reference_quotient(ma, mb, overflow);
			// A negative quotient may reach magnitude 2^127, a positive one only 2^127 - 1.
			const UWide limit = negative ? (UWide)1 << 127 : ((UWide)1 << 127) - 1;
			Wide expected;
			if (overflow || q > limit) {
				expected = negative ? wide_of(Fixed128::smallest()) : wide_of(Fixed128::largest());
			} else {
				expected = negative ? (Wide)(0 - q) : (Wide)q;
			}
			ASSERT_EQ(wide_of(Fixed128::div(a, b)), expected) << i;
		}
	}
}
#endif

} // namespace
