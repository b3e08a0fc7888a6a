// The out-of-line scalar functions and the global random source.
//
// The global source is constant-initialised (RandomPCG's constructor is constexpr), so it
// is ready before any static constructor can draw from it, whatever the order in which
// translation units are initialised. Its lock is a plain mutex, also constant-initialised;
// a draw holds it for a few multiply-adds.

#include "core/math/math_funcs.h"

#include "core/math/random_pcg.h"
#include "core/os/mutex.h"

#include <cstring>

namespace {

RandomPCG global_rng;
BinaryMutex global_rng_mutex;

// Fractional-part thresholds of step_decimals: entry i is 0.9999 / 10^i.
constexpr double STEP_DECIMAL_THRESHOLDS[] = {
	0.9999,
	0.09999,
	0.009999,
	0.0009999,
	0.00009999,
	0.000009999,
	0.0000009999,
	0.00000009999,
	0.000000009999,
	0.0000000009999,
};
static_assert(sizeof(STEP_DECIMAL_THRESHOLDS) / sizeof(STEP_DECIMAL_THRESHOLDS[0]) == 10, "one threshold per decimal place");

} // namespace

namespace Math {

int64_t posmod(int64_t p_x, int64_t p_y) {
	ERR_FAIL_COND_V_MSG(p_y == 0, 0, "Division by zero in posmod is undefined. Returning 0 as fallback.");
	int64_t value = safe_rem(p_x, p_y);
	// safe_rem keeps the dividend's sign, so a remainder that disagrees with the divisor is moved
	// by one divisor: -7 by 3 leaves -1 and becomes 2, while 7 by -3 leaves 1 and becomes -2.
	if ((value < 0 && p_y > 0) || (value > 0 && p_y < 0)) {
		value += p_y;
	}
	return value;
}

int64_t wrapi(int64_t p_value, int64_t p_min, int64_t p_max) {
	const int64_t range = wrapping_sub(p_max, p_min);
	if (range == 0) {
		return p_min;
	}
	const int64_t inner = safe_rem(wrapping_sub(p_value, p_min), range);
	// The inner remainder can carry the opposite sign to the range. Adding the range corrects
	// that, and the outer remainder folds the sum back when no correction was needed: in [0, 5),
	// -1 gives 5 - 1 = 4, and 10 gives 5 + 0, folded to 0.
	return wrapping_add(p_min, safe_rem(wrapping_add(range, inner), range));
}

double snapped(double p_value, double p_step) {
	if (p_step != 0) {
		p_value = ::floor(p_value / p_step + 0.5) * p_step;
	}
	return p_value;
}

double ease(double p_x, double p_curve) {
	if (p_x < 0) {
		p_x = 0;
	} else if (p_x > 1.0) {
		p_x = 1.0;
	}
	if (p_curve > 0) {
		if (p_curve < 1.0) {
			return 1.0 - ::pow(1.0 - p_x, 1.0 / p_curve);
		}
		return ::pow(p_x, p_curve);
	}
	if (p_curve < 0) {
		// The two halves are mirror images that meet at 0.5. With curve -2, x = 0.25 gives 0.5^2 *
		// 0.5 = 0.125 and x = 0.75 gives 0.875.
		if (p_x < 0.5) {
			return ::pow(p_x * 2.0, -p_curve) * 0.5;
		}
		return (1.0 - ::pow(1.0 - (p_x - 0.5) * 2.0, -p_curve)) * 0.5 + 0.5;
	}
	return 0;
}

int32_t step_decimals(double p_step) {
	const double magnitude = ::fabs(p_step);
	const double fraction = magnitude - (double)float_to_int32(magnitude);
	for (int32_t i = 0; i < 10; i++) {
		// The thresholds lie just under each power of ten so that a step such as 0.01, which
		// binary cannot hold exactly, still counts as two decimals. A whole step leaves fraction
		// 0, matches no entry and falls through to 0.
		if (fraction >= STEP_DECIMAL_THRESHOLDS[i]) {
			return i;
		}
	}
	return 0;
}

int32_t range_step_decimals(double p_step) {
	if (p_step < 0.0000000000001) {
		return 16;
	}
	return step_decimals(p_step);
}

float half_bits_to_float(uint16_t p_half) {
	const uint32_t sign = (uint32_t)(p_half & 0x8000u) << 16;
	uint32_t exponent = (p_half >> 10) & 0x1fu;
	uint32_t mantissa = p_half & 0x3ffu;
	uint32_t bits;
	if (exponent == 0) {
		if (mantissa == 0) {
			bits = sign;
		} else {
			// Subnormal: shift the mantissa up until its leading one reaches the implicit bit.
			exponent = 127 - 14;
			// Ends because the mantissa is nonzero here. The smallest subnormal, 0x0001, needs ten
			// shifts, which lowers the exponent from 113 to 103, that is 2^-24.
			while (!(mantissa & 0x400u)) {
				mantissa <<= 1;
				exponent--;
			}
			bits = sign | (exponent << 23) | ((mantissa & 0x3ffu) << 13);
		}
	} else if (exponent == 0x1f) {
		bits = sign | 0x7f800000u | (mantissa << 13);
	} else {
		bits = sign | ((exponent + 127 - 15) << 23) | (mantissa << 13);
	}
	float result;
	memcpy(&result, &bits, sizeof(result));
	return result;
}

uint16_t float_to_half_bits(float p_value) {
	uint32_t bits;
	memcpy(&bits, &p_value, sizeof(bits));
	const uint16_t sign = (uint16_t)((bits >> 16) & 0x8000u);
	const uint32_t exponent = (bits >> 23) & 0xffu;
	const uint32_t mantissa = bits & 0x7fffffu;
	// A biased exponent of 143 means 2^16, one past the largest finite half exponent. 65535 stays
	// below it and is cut to 65504 instead of becoming infinity.
	if (exponent >= 143) {
		const bool nan = exponent == 255 && mantissa != 0;
		return (uint16_t)(sign | (nan ? 0x7fffu : 0x7c00u));
	}
	if (exponent <= 112) {
		return 0;
	}
	// Subtracting 112 turns bias 127 into bias 15: 1.0 has exponent 127, stored as 15, giving
	// 0x3c00.
	return (uint16_t)(sign | ((exponent - 112) << 10) | (mantissa >> 13));
}

void randomize() {
	MutexLock lock(global_rng_mutex);
	global_rng.randomize();
}

void seed(uint64_t p_seed) {
	MutexLock lock(global_rng_mutex);
	global_rng.seed(p_seed);
}

uint32_t rand() {
	MutexLock lock(global_rng_mutex);
	return global_rng.rand();
}

float randf() {
	// rand() takes the lock itself, so it must not be held here. Draws from 4294967168 up round to
	// 2^32 as a float, which is how 1.0 occurs.
	return (float)rand() / 4294967296.0f;
}

int32_t random(int32_t p_from, int32_t p_to) {
	MutexLock lock(global_rng_mutex);
	return global_rng.random(p_from, p_to);
}

float random(float p_from, float p_to) {
	MutexLock lock(global_rng_mutex);
	return global_rng.random(p_from, p_to);
}

double random(double p_from, double p_to) {
	MutexLock lock(global_rng_mutex);
	return global_rng.random(p_from, p_to);
}

double randfn(double p_mean, double p_deviation) {
	MutexLock lock(global_rng_mutex);
	return global_rng.randfn(p_mean, p_deviation);
}

uint32_t rand_from_seed(uint64_t *r_seed) {
	RandomPCG rng(*r_seed, RandomPCG::DEFAULT_INCREMENT);
	const uint32_t value = rng.rand();
	*r_seed = rng.get_seed();
	return value;
}

} // namespace Math
