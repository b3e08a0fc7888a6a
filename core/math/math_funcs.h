#pragma once
// The engine's scalar math: the C library functions under one name for float and double,
// the domain-safe inverse trigonometric functions, approximate comparison, interpolation,
// wrapping and snapping, the float-to-integer conversions, half floats, and the global
// random source.
//
// Every float overload computes in single precision and every double overload in double;
// which one runs is chosen by the argument type, so callers that hold `real_t` values get
// single-precision results. Results are fixed to the bit where the engine's formulas say
// so: the order of operations written here is the order the formulas give, and the build
// never contracts multiply-adds nor uses fast-math. Only the C library functions (sin,
// atan2, pow, ...) may differ in the last bit between platforms.
//
// Converting a float to an integer is undefined in C++ when the value is NaN or out of
// range; the engine's conversions go through `float_to_int32` / `float_to_int64`, which
// give the most negative integer for those values, as the target hardware does.
//
// The global random source is one `RandomPCG` shared by the whole process. Every function
// that draws from or reseeds it holds its lock for the draw, so threads may call them at
// the same time (each draw is atomic; the interleaving between threads is not defined).

#include "core/math/math_defs.h"

#include <cmath>

namespace Math {

// --- C library functions ------------------------------------------------------------------

inline double sin(double p_x) {
	return ::sin(p_x);
}
inline float sin(float p_x) {
	return ::sinf(p_x);
}
inline double cos(double p_x) {
	return ::cos(p_x);
}
inline float cos(float p_x) {
	return ::cosf(p_x);
}
inline double tan(double p_x) {
	return ::tan(p_x);
}
inline float tan(float p_x) {
	return ::tanf(p_x);
}
inline double sinh(double p_x) {
	return ::sinh(p_x);
}
inline float sinh(float p_x) {
	return ::sinhf(p_x);
}
inline double cosh(double p_x) {
	return ::cosh(p_x);
}
inline float cosh(float p_x) {
	return ::coshf(p_x);
}
inline double tanh(double p_x) {
	return ::tanh(p_x);
}
inline float tanh(float p_x) {
	return ::tanhf(p_x);
}
inline double atan(double p_x) {
	return ::atan(p_x);
}
inline float atan(float p_x) {
	return ::atanf(p_x);
}
// The first argument is y.
inline double atan2(double p_y, double p_x) {
	return ::atan2(p_y, p_x);
}
inline float atan2(float p_y, float p_x) {
	return ::atan2f(p_y, p_x);
}
inline double asinh(double p_x) {
	return ::asinh(p_x);
}
inline float asinh(float p_x) {
	return ::asinhf(p_x);
}
inline double sqrt(double p_x) {
	return ::sqrt(p_x);
}
inline float sqrt(float p_x) {
	return ::sqrtf(p_x);
}
// Remainder of the truncated division, with the sign of the dividend.
inline double fmod(double p_x, double p_y) {
	return ::fmod(p_x, p_y);
}
inline float fmod(float p_x, float p_y) {
	return ::fmodf(p_x, p_y);
}
inline double pow(double p_x, double p_y) {
	return ::pow(p_x, p_y);
}
inline float pow(float p_x, float p_y) {
	return ::powf(p_x, p_y);
}
// Natural logarithm.
inline double log(double p_x) {
	return ::log(p_x);
}
inline float log(float p_x) {
	return ::logf(p_x);
}
inline double log1p(double p_x) {
	return ::log1p(p_x);
}
inline float log1p(float p_x) {
	return ::log1pf(p_x);
}
inline double log2(double p_x) {
	return ::log2(p_x);
}
inline float log2(float p_x) {
	return ::log2f(p_x);
}
inline double exp(double p_x) {
	return ::exp(p_x);
}
inline float exp(float p_x) {
	return ::expf(p_x);
}
inline double floor(double p_x) {
	return ::floor(p_x);
}
inline float floor(float p_x) {
	return ::floorf(p_x);
}
inline double ceil(double p_x) {
	return ::ceil(p_x);
}
inline float ceil(float p_x) {
	return ::ceilf(p_x);
}
// Halves go away from zero.
inline double round(double p_x) {
	return ::round(p_x);
}
inline float round(float p_x) {
	return ::roundf(p_x);
}
inline double trunc(double p_x) {
	return ::trunc(p_x);
}
inline float trunc(float p_x) {
	return ::truncf(p_x);
}

// --- Inverse functions that never leave their domain -----------------------------------------
// Arguments beyond the domain give the limit the function approaches there; NaN stays NaN.

inline double asin(double p_x) {
	return p_x < -1 ? (-Math_PI / 2) : (p_x > 1 ? (Math_PI / 2) : ::asin(p_x));
}
inline float asin(float p_x) {
	return p_x < -1 ? (float)(-Math_PI / 2) : (p_x > 1 ? (float)(Math_PI / 2) : ::asinf(p_x));
}
inline double acos(double p_x) {
	return p_x < -1 ? Math_PI : (p_x > 1 ? 0.0 : ::acos(p_x));
}
inline float acos(float p_x) {
	return p_x < -1 ? (float)Math_PI : (p_x > 1 ? 0.0f : ::acosf(p_x));
}
inline double acosh(double p_x) {
	return p_x < 1 ? 0.0 : ::acosh(p_x);
}
inline float acosh(float p_x) {
	return p_x < 1 ? 0.0f : ::acoshf(p_x);
}
inline double atanh(double p_x) {
	return p_x <= -1 ? -Math_INF : (p_x >= 1 ? Math_INF : ::atanh(p_x));
}
inline float atanh(float p_x) {
	return p_x <= -1 ? (float)-Math_INF : (p_x >= 1 ? (float)Math_INF : ::atanhf(p_x));
}

// --- Integer arithmetic that never traps -----------------------------------------------------
// Signed overflow and the quotient of the most negative value by -1 are undefined in C++
// (and trap on x86). The integer value types compute through these instead: sums,
// differences and products wrap around in two's complement, a zero divisor gives 0, and
// the most negative value divided by -1 gives itself (remainder 0).

inline int32_t wrapping_add(int32_t p_a, int32_t p_b) {
	return (int32_t)((uint32_t)p_a + (uint32_t)p_b);
}
inline int32_t wrapping_sub(int32_t p_a, int32_t p_b) {
	return (int32_t)((uint32_t)p_a - (uint32_t)p_b);
}
inline int32_t wrapping_mul(int32_t p_a, int32_t p_b) {
	return (int32_t)((uint32_t)p_a * (uint32_t)p_b);
}
inline int32_t wrapping_neg(int32_t p_a) {
	return (int32_t)(0u - (uint32_t)p_a);
}
inline int64_t wrapping_add(int64_t p_a, int64_t p_b) {
	return (int64_t)((uint64_t)p_a + (uint64_t)p_b);
}
inline int64_t wrapping_sub(int64_t p_a, int64_t p_b) {
	return (int64_t)((uint64_t)p_a - (uint64_t)p_b);
}
inline int64_t wrapping_mul(int64_t p_a, int64_t p_b) {
	return (int64_t)((uint64_t)p_a * (uint64_t)p_b);
}
inline int64_t wrapping_neg(int64_t p_a) {
	return (int64_t)(0u - (uint64_t)p_a);
}
// Truncating quotient and remainder (the remainder takes the dividend's sign).
inline int32_t safe_div(int32_t p_a, int32_t p_b) {
	return p_b == 0 ? 0 : (p_b == -1 ? wrapping_neg(p_a) : p_a / p_b);
}
inline int32_t safe_rem(int32_t p_a, int32_t p_b) {
	return (p_b == 0 || p_b == -1) ? 0 : p_a % p_b;
}
inline int64_t safe_rem(int64_t p_a, int64_t p_b) {
	return (p_b == 0 || p_b == -1) ? 0 : p_a % p_b;
}

// --- Classification -----------------------------------------------------------------------

inline bool is_nan(double p_x) {
	return __builtin_isnan(p_x);
}
inline bool is_nan(float p_x) {
	return __builtin_isnan(p_x);
}
// True for zero, subnormal and normal values.
inline bool is_finite(double p_x) {
	return __builtin_isfinite(p_x);
}
inline bool is_finite(float p_x) {
	return __builtin_isfinite(p_x);
}
// Exactly the negation of `is_finite`: NaN counts as infinite here, as scripts expect.
inline bool is_inf(double p_x) {
	return !is_finite(p_x);
}
inline bool is_inf(float p_x) {
	return !is_finite(p_x);
}

// --- Absolute value and sign --------------------------------------------------------------

// Clears the sign bit: -0 gives +0, a NaN stays NaN.
inline double abs(double p_x) {
	return ::fabs(p_x);
}
inline float abs(float p_x) {
	return ::fabsf(p_x);
}
// The most negative integer comes back unchanged (its negation does not exist).
inline int32_t abs(int32_t p_x) {
	return p_x < 0 ? (int32_t)(0u - (uint32_t)p_x) : p_x;
}
inline int64_t abs(int64_t p_x) {
	return p_x < 0 ? (int64_t)(0ull - (uint64_t)p_x) : p_x;
}
// 1, -1 or 0; NaN and both zeros give +0.
inline double sign(double p_x) {
	return p_x > 0 ? 1.0 : (p_x < 0 ? -1.0 : 0.0);
}
inline float sign(float p_x) {
	return p_x > 0 ? 1.0f : (p_x < 0 ? -1.0f : 0.0f);
}
inline int32_t sign(int32_t p_x) {
	return p_x > 0 ? 1 : (p_x < 0 ? -1 : 0);
}
inline int64_t sign(int64_t p_x) {
	return p_x > 0 ? 1 : (p_x < 0 ? -1 : 0);
}

// --- Remainders ---------------------------------------------------------------------------

// Remainder that takes the sign of the divisor; a zero result is always +0.
inline double fposmod(double p_x, double p_y) {
	double value = ::fmod(p_x, p_y);
	if ((value < 0 && p_y > 0) || (value > 0 && p_y < 0)) {
		value += p_y;
	}
	return value + 0.0;
}
inline float fposmod(float p_x, float p_y) {
	float value = ::fmodf(p_x, p_y);
	if ((value < 0 && p_y > 0) || (value > 0 && p_y < 0)) {
		value += p_y;
	}
	return value + 0.0f;
}
// Integer remainder that takes the sign of the divisor. A zero divisor is reported and
// gives 0; the most negative integer by -1 gives 0.
int64_t posmod(int64_t p_x, int64_t p_y);
// Fractional part: x - floor(x).
inline double fract(double p_x) {
	return p_x - ::floor(p_x);
}
inline float fract(float p_x) {
	return p_x - ::floorf(p_x);
}

// --- Approximate comparison ----------------------------------------------------------------

// True when the values are equal, or differ by less than CMP_EPSILON scaled by |a| (but
// never less than CMP_EPSILON). The tolerance depends on the left operand alone, so the
// test is not symmetric. NaN is never approximately equal to anything.
inline bool is_equal_approx(float p_a, float p_b) {
	if (p_a == p_b) {
		return true;
	}
	float tolerance = (float)CMP_EPSILON * ::fabsf(p_a);
	if (tolerance < (float)CMP_EPSILON) {
		tolerance = (float)CMP_EPSILON;
	}
	return ::fabsf(p_a - p_b) < tolerance;
}
inline bool is_equal_approx(double p_a, double p_b) {
	if (p_a == p_b) {
		return true;
	}
	double tolerance = CMP_EPSILON * ::fabs(p_a);
	if (tolerance < CMP_EPSILON) {
		tolerance = CMP_EPSILON;
	}
	return ::fabs(p_a - p_b) < tolerance;
}
// The same with a fixed absolute tolerance.
inline bool is_equal_approx(float p_a, float p_b, float p_tolerance) {
	return p_a == p_b || ::fabsf(p_a - p_b) < p_tolerance;
}
inline bool is_equal_approx(double p_a, double p_b, double p_tolerance) {
	return p_a == p_b || ::fabs(p_a - p_b) < p_tolerance;
}
// |x| strictly below CMP_EPSILON; NaN gives false.
inline bool is_zero_approx(float p_x) {
	return ::fabsf(p_x) < (float)CMP_EPSILON;
}
inline bool is_zero_approx(double p_x) {
	return ::fabs(p_x) < CMP_EPSILON;
}

// --- Angles -------------------------------------------------------------------------------

inline double deg_to_rad(double p_deg) {
	return p_deg * (Math_PI / 180.0);
}
inline float deg_to_rad(float p_deg) {
	return p_deg * (float)(Math_PI / 180.0);
}
inline double rad_to_deg(double p_rad) {
	return p_rad * (180.0 / Math_PI);
}
inline float rad_to_deg(float p_rad) {
	return p_rad * (float)(180.0 / Math_PI);
}

// The signed shortest turn from one angle to another, in [-pi, pi].
template <typename T>
inline T angle_difference(T p_from, T p_to) {
	const T tau = (T)Math_TAU;
	T difference = Math::fmod(p_to - p_from, tau);
	return Math::fmod(difference * 2, tau) - difference;
}

// --- Interpolation ------------------------------------------------------------------------

template <typename T>
inline T lerp(T p_from, T p_to, T p_weight) {
	return (p_to - p_from) * p_weight + p_from;
}
template <typename T>
inline T lerp_angle(T p_from, T p_to, T p_weight) {
	return angle_difference(p_from, p_to) * p_weight + p_from;
}
// Where a value lies between two bounds; equal bounds divide by zero.
template <typename T>
inline T inverse_lerp(T p_from, T p_to, T p_value) {
	return (p_value - p_from) / (p_to - p_from);
}
template <typename T>
inline T remap(T p_value, T p_istart, T p_istop, T p_ostart, T p_ostop) {
	return (p_ostop - p_ostart) * ((p_value - p_istart) / (p_istop - p_istart)) + p_ostart;
}

// Catmull-Rom style cubic through pre, from, to, post at uniform spacing.
template <typename T>
inline T cubic_interpolate(T p_from, T p_to, T p_pre, T p_post, T p_weight) {
	const T w2 = p_weight * p_weight;
	const T w3 = w2 * p_weight;
	return (w3 * (p_from * 3 - p_pre - p_to * 3 + p_post) +
				   ((p_pre * 2 - p_from * 5 + p_to * 4 - p_post) * w2 + ((p_to - p_pre) * p_weight + p_from * 2))) *
			(T)0.5;
}

// Brings pre, to and post within half a turn of their predecessor so that the cubic takes
// the short way round.
template <typename T>
inline void unwrap_angles(T &r_from, T &r_to, T &r_pre, T &r_post) {
	const T tau = (T)Math_TAU;
	r_from = Math::fmod(r_from, tau);
	const T pre_diff = Math::fmod(r_pre - r_from, tau);
	r_pre = Math::fmod(pre_diff * 2, tau) + r_from - pre_diff;
	const T to_diff = Math::fmod(r_to - r_from, tau);
	r_to = Math::fmod(to_diff * 2, tau) + r_from - to_diff;
	const T post_diff = Math::fmod(r_post - r_to, tau);
	r_post = Math::fmod(post_diff * 2, tau) + r_to - post_diff;
}

template <typename T>
inline T cubic_interpolate_angle(T p_from, T p_to, T p_pre, T p_post, T p_weight) {
	unwrap_angles(p_from, p_to, p_pre, p_post);
	return cubic_interpolate(p_from, p_to, p_pre, p_post, p_weight);
}

// The same curve with non-uniform key times (Barry-Goldman pyramid): pre at pre_t (<= 0),
// from at 0, to at to_t, post at post_t. Degenerate time spans take fixed blend factors.
template <typename T>
inline T cubic_interpolate_in_time(T p_from, T p_to, T p_pre, T p_post, T p_weight, T p_to_t, T p_pre_t, T p_post_t) {
	const T t = Math::lerp((T)0.0, p_to_t, p_weight);
	const T a1 = Math::lerp(p_pre, p_from, p_pre_t == 0 ? (T)0.0 : (t - p_pre_t) / -p_pre_t);
	const T a2 = Math::lerp(p_from, p_to, p_to_t == 0 ? (T)0.5 : t / p_to_t);
	const T a3 = Math::lerp(p_to, p_post, p_post_t - p_to_t == 0 ? (T)1.0 : (t - p_to_t) / (p_post_t - p_to_t));
	const T b1 = Math::lerp(a1, a2, p_to_t - p_pre_t == 0 ? (T)0.0 : (t - p_pre_t) / (p_to_t - p_pre_t));
	const T b2 = Math::lerp(a2, a3, p_post_t == 0 ? (T)1.0 : t / p_post_t);
	return Math::lerp(b1, b2, p_to_t == 0 ? (T)0.5 : t / p_to_t);
}

template <typename T>
inline T cubic_interpolate_angle_in_time(T p_from, T p_to, T p_pre, T p_post, T p_weight, T p_to_t, T p_pre_t, T p_post_t) {
	unwrap_angles(p_from, p_to, p_pre, p_post);
	return cubic_interpolate_in_time(p_from, p_to, p_pre, p_post, p_weight, p_to_t, p_pre_t, p_post_t);
}

template <typename T>
inline T bezier_interpolate(T p_start, T p_control_1, T p_control_2, T p_end, T p_t) {
	const T omt = (T)1.0 - p_t;
	const T omt2 = omt * omt;
	const T omt3 = omt2 * omt;
	const T t2 = p_t * p_t;
	const T t3 = t2 * p_t;
	return p_start * omt3 + omt2 * p_control_1 * p_t * 3 + omt * p_control_2 * t2 * 3 + t3 * p_end;
}

template <typename T>
inline T bezier_derivative(T p_start, T p_control_1, T p_control_2, T p_end, T p_t) {
	const T omt = (T)1.0 - p_t;
	const T omt2 = omt * omt;
	const T t2 = p_t * p_t;
	return (p_control_2 - p_control_1) * 6 * omt * p_t + (p_control_1 - p_start) * 3 * omt2 + (p_end - p_control_2) * 3 * t2;
}

// Hermite step between two edges; equal edges give a hard step at the edge.
template <typename T>
inline T smoothstep(T p_from, T p_to, T p_s) {
	if (is_equal_approx(p_from, p_to)) {
		if (p_from <= p_to) {
			return p_s <= p_from ? (T)0.0 : (T)1.0;
		}
		return p_s <= p_to ? (T)1.0 : (T)0.0;
	}
	T s = (p_s - p_from) / (p_to - p_from);
	if (s < 0) {
		s = 0;
	} else if (s > 1) {
		s = 1;
	}
	return s * s * ((T)3.0 - (T)2.0 * s);
}

// Moves by at most delta toward the target; a negative delta moves away.
template <typename T>
inline T move_toward(T p_from, T p_to, T p_delta) {
	return Math::abs(p_to - p_from) <= p_delta ? p_to : p_from + Math::sign(p_to - p_from) * p_delta;
}

// Turns by at most delta toward the target angle; a negative delta turns away, never past
// the opposite direction.
template <typename T>
inline T rotate_toward(T p_from, T p_to, T p_delta) {
	const T difference = angle_difference(p_from, p_to);
	const T abs_difference = Math::abs(difference);
	const T low = abs_difference - (T)Math_PI;
	T step;
	if (p_delta < low) {
		step = low;
	} else {
		step = abs_difference < p_delta ? abs_difference : p_delta;
	}
	return (difference >= 0 ? (T)1.0 : (T)-1.0) * step + p_from;
}

// --- Loudness -----------------------------------------------------------------------------

// 20 / ln(10) and ln(10) / 20, the doubles nearest to the exact quotients.
constexpr double DB_PER_NEPER = 8.685889638065037;
constexpr double NEPER_PER_DB = 0.11512925464970228;
inline double linear_to_db(double p_linear) {
	return ::log(p_linear) * DB_PER_NEPER;
}
inline float linear_to_db(float p_linear) {
	return ::logf(p_linear) * (float)DB_PER_NEPER;
}
inline double db_to_linear(double p_db) {
	return ::exp(p_db * NEPER_PER_DB);
}
inline float db_to_linear(float p_db) {
	return ::expf(p_db * (float)NEPER_PER_DB);
}

// --- Wrapping -----------------------------------------------------------------------------

// Wraps into [min, max) (into (max, min] for a negative range); an empty range gives min.
// Arithmetic wraps around on overflow instead of being undefined.
int64_t wrapi(int64_t p_value, int64_t p_min, int64_t p_max);

template <typename T>
inline T wrapf(T p_value, T p_min, T p_max) {
	const T range = p_max - p_min;
	if (is_zero_approx(range)) {
		return p_min;
	}
	const T result = p_value - (range * Math::floor((p_value - p_min) / range));
	if (is_equal_approx(result, p_max)) {
		return p_min;
	}
	return result;
}

// Triangle wave between 0 and length.
template <typename T>
inline T pingpong(T p_value, T p_length) {
	return (p_length != (T)0.0) ? Math::abs(Math::fract((p_value - p_length) / (p_length * 2)) * p_length * 2 - p_length) : (T)0.0;
}

// --- Snapping, easing and steps -------------------------------------------------------------

// The nearest multiple of step, halves rounded toward +infinity; a zero step returns the
// value.
double snapped(double p_value, double p_step);
// The easing curve: ease-in for curve > 1, ease-out for 0 < curve < 1, in-out for curve < 0;
// 0 for a zero or NaN curve. x is clamped to [0, 1].
double ease(double p_x, double p_curve);
// How many decimals a step shows (0 to 9).
int32_t step_decimals(double p_step);
// As `step_decimals`, but 16 for steps below 1e-13 (negative steps included).
int32_t range_step_decimals(double p_step);

// --- Conversions --------------------------------------------------------------------------

// Truncation toward zero; NaN and values outside the target range give the most negative
// integer.
inline int32_t float_to_int32(double p_x) {
	return (p_x > -2147483649.0 && p_x < 2147483648.0) ? (int32_t)p_x : INT32_MIN;
}
inline int64_t float_to_int64(double p_x) {
	return (p_x >= -9223372036854775808.0 && p_x < 9223372036854775808.0) ? (int64_t)p_x : INT64_MIN;
}

// IEEE binary16 to binary32, exactly.
float half_bits_to_float(uint16_t p_half);
// binary32 to binary16 by truncation: the mantissa is cut, magnitudes below 2^-14 become
// +0, 65536 and above become infinity (NaN stays NaN).
uint16_t float_to_half_bits(float p_value);

// --- The global random source ---------------------------------------------------------------

// Reseeds the global source with a seed taken from the clock.
void randomize();
// Reseeds the global source with a fixed seed, so that the draws that follow repeat.
void seed(uint64_t p_seed);
// One 32-bit draw.
uint32_t rand();
// One draw scaled to [0, 1] (1.0 itself can occur through rounding).
float randf();
// Uniform integer between the bounds, both inclusive, in either order.
int32_t random(int32_t p_from, int32_t p_to);
// Uniform values between the bounds.
float random(float p_from, float p_to);
double random(double p_from, double p_to);
// A sample of the normal distribution.
double randfn(double p_mean, double p_deviation);
// A draw that depends on the seed alone; the seed is written back unchanged. The global
// source is not touched.
uint32_t rand_from_seed(uint64_t *r_seed);

} // namespace Math
