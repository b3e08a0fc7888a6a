/*
 * Tests the scalar Math functions and the global random source. Tables of inputs and exact results
 * pin edge behaviour such as signed zeros, NaN, infinities, overflow and empty ranges, often bit
 * for bit, so a rewrite that is merely close can fail. The random tests compare the global source
 * with a local RandomPCG under the same seed, which checks both the values and the number of
 * draws; their fixture reseeds the source afterwards.
 */
#include "core/math/math_funcs.h"

#include "core/math/random_pcg.h"

#include "tests/core/math/math_test_helpers.h"
#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

TEST(MathFuncs, EaseCurves) {
	struct Case {
		double x, curve, expected;
	};
	// A curve above 1 is a plain power: 0.5^2 = 0.25. Between 0 and 1 it mirrors the inverse
	// power: 1 - 0.5^2 = 0.75. A negative curve eases in and out, so 0.25 gives 0.5^2 / 2 = 0.125
	// and 0.75 its mirror, 0.875. Curves of zero and NaN give 0, and x is clamped to 0..1.
	const Case cases[] = {
		{ 0.5, 1.0, 0.5 },
		{ 0.5, 2.0, 0.25 },
		{ 0.5, 0.5, 0.75 },
		{ 0.25, -2.0, 0.125 },
		{ 0.75, -2.0, 0.875 },
		{ 0.3, 0.0, 0.0 },
		{ 0.7, Math_NAN, 0.0 },
		{ -3.0, 2.0, 0.0 },
		{ 5.0, 2.0, 1.0 },
		{ 2.0, 1.0, 1.0 },
		{ -1.0, 1.0, 0.0 },
	};
	for (const Case &c : cases) {
		EXPECT_ULP1(Math::ease(c.x, c.curve), c.expected) << "ease(" << c.x << ", " << c.curve << ")";
	}
	EXPECT_TRUE(Math::is_nan(Math::ease(Math_NAN, 2.0)));
}

TEST(MathFuncs, SnappedRoundsHalvesUpward) {
	struct Case {
		double value, step, expected;
	};
	// The results follow floor(value / step + 0.5) * step. For -5 and 2 that is floor(-2.0) * 2 =
	// -4; for 2.5 and -1 it is floor(-2.0) * -1 = 2, so a negative step sends halves downward. A
	// zero step returns the value unchanged.
	const Case cases[] = {
		{ 7, 0, 7 },
		{ 5.3, 0.0, 5.3 },
		{ 7.4, 2, 8 },
		{ -5, 2, -4 },
		{ 2.5, 1, 3 },
		{ -2.5, 1, -2 },
		{ 2.5, -1, 2 },
		{ 7, 2.5, 7.5 },
		{ 0.126, 0.01, 13 * 0.01 },
	};
	for (const Case &c : cases) {
		EXPECT_BITS(Math::snapped(c.value, c.step), c.expected);
	}
	EXPECT_TRUE(Math::is_nan(Math::snapped(1.0, Math_NAN)));
}

TEST(MathFuncs, StepDecimals) {
	struct Case {
		double step;
		int32_t decimals;
	};
	// The count stops at the first significant decimal place, so 0.25 needs one and not two. The
	// sign is ignored, and steps too fine for the supported range, like NaN, give 0.
	const Case cases[] = {
		{ 0.01, 2 },
		{ 1.5, 1 },
		{ 5, 0 },
		{ 0.00000000001, 0 },
		{ 0.1, 1 },
		{ 0.05, 2 },
		{ 0.001, 3 },
		{ 0.00001, 5 },
		{ 0.25, 1 },
		{ -0.25, 1 },
		// 0.9999 narrowed to a float is 0.99989998..., below the first threshold.
		{ (double)0.9999f, 1 },
		{ 0.9999, 0 },
		{ 3e9, 0 },
		{ Math_NAN, 0 },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(Math::step_decimals(c.step), c.decimals) << "step " << c.step;
	}
	// A step of zero or less has no grid to derive decimals from, so the range variant answers 16.
	EXPECT_EQ(Math::range_step_decimals(0), 16);
	EXPECT_EQ(Math::range_step_decimals(-1), 16);
	EXPECT_EQ(Math::range_step_decimals(0.01), 2);
}

TEST(MathFuncs, PosmodTakesTheDivisorsSign) {
	struct Case {
		int64_t x, y, expected;
	};
	// A nonzero remainder whose sign differs from the divisor's is moved by one divisor: 7 % -3 is
	// 1, and 1 - 3 = -2. INT64_MIN with -1 needs care because the plain % is undefined there; it
	// must give 0 without a report.
	const Case cases[] = {
		{ -7, 3, 2 },
		{ 7, -3, -2 },
		{ -7, -3, -1 },
		{ -6, 3, 0 },
		{ 7, 3, 1 },
		{ INT64_MIN, -1, 0 },
	};
	ErrorCapture capture;
	for (const Case &c : cases) {
		EXPECT_EQ(Math::posmod(c.x, c.y), c.expected) << c.x << " posmod " << c.y;
	}
	EXPECT_EQ(capture.count(), 0u);

	EXPECT_EQ(Math::posmod(7, 0), 0);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"p_y == 0\" is true. Returning: 0");
	EXPECT_EQ(capture.last().message, "Division by zero in posmod is undefined. Returning 0 as fallback.");
	EXPECT_EQ(capture.last().type, REPORT_ERROR);
}

TEST(MathFuncs, FposmodSignsAndZero) {
	EXPECT_BITS(Math::fposmod(-1.5, 1.0), 0.5);
	EXPECT_BITS(Math::fposmod(1.5, -1.0), -0.5);
	// The bitwise comparison demands +0 here, although fmod of a negative multiple yields -0.
	EXPECT_BITS(Math::fposmod(-2.0, 1.0), 0.0);
	EXPECT_BITS(Math::fposmod(-7.0, 3.0), 2.0);
	EXPECT_BITS(Math::fposmod(7.0, -3.0), -2.0);
	EXPECT_BITS(Math::fposmod(-6.0, 3.0), 0.0);
	EXPECT_BITS(Math::fposmod(-1.5f, 1.0f), 0.5f);
	EXPECT_BITS(Math::fposmod(-2.0f, 1.0f), 0.0f);
	EXPECT_TRUE(Math::is_nan(Math::fposmod(1.0, 0.0)));
	// Plain fmod keeps the dividend's sign instead: -7 = -2 x 3 - 1.
	EXPECT_BITS(Math::fmod(-7.0, 3.0), -1.0);
}

TEST(MathFuncs, ApproximateComparisonScalesByTheLeftOperand) {
	// The tolerance is 0.00001 times the left operand, so swapping operands can change the answer
	// when the difference sits right at the limit.
	EXPECT_TRUE(Math::is_equal_approx(1.00001, 1.0));
	EXPECT_FALSE(Math::is_equal_approx(1.0, 1.00001));
	EXPECT_TRUE(Math::is_equal_approx(100001.0, 100000.0));
	EXPECT_FALSE(Math::is_equal_approx(100000.0, 100001.0));
	EXPECT_TRUE(Math::is_equal_approx(100000.0f, 100000.9f));
	EXPECT_FALSE(Math::is_equal_approx(1.0f, 1.00002f));
	// Equal infinities must match even though their difference is NaN.
	EXPECT_TRUE(Math::is_equal_approx(Math_INF, Math_INF));
	EXPECT_FALSE(Math::is_equal_approx(Math_INF, -Math_INF));
	EXPECT_FALSE(Math::is_equal_approx(Math_NAN, Math_NAN));
	EXPECT_FALSE(Math::is_equal_approx((float)Math_NAN, 0.0f));
	EXPECT_TRUE(Math::is_equal_approx(1.0f, 1.05f, 0.1f));

	EXPECT_FALSE(Math::is_zero_approx(0.00001));
	EXPECT_TRUE(Math::is_zero_approx(0.0000099));
	EXPECT_FALSE(Math::is_zero_approx(0.00001f));
	EXPECT_TRUE(Math::is_zero_approx(-0.0000099f));
	EXPECT_FALSE(Math::is_zero_approx(Math_NAN));
}

TEST(MathFuncs, ClassificationSignAndAbs) {
	// is_inf also answers true for NaN, so only is_nan tells the two apart.
	EXPECT_TRUE(Math::is_inf(Math_NAN));
	EXPECT_FALSE(Math::is_finite(Math_NAN));
	EXPECT_FALSE(Math::is_nan(Math_INF));
	EXPECT_TRUE(Math::is_finite(1e-310));
	// The most negative integer has no positive counterpart, so abs returns it unchanged and
	// callers cannot rely on a non-negative result.
	EXPECT_EQ(Math::abs(INT64_MIN), INT64_MIN);
	EXPECT_EQ(Math::abs(INT32_MIN), INT32_MIN);
	EXPECT_EQ(Math::abs((int32_t)-5), 5);
	EXPECT_BITS(Math::abs(-0.0), 0.0);
	EXPECT_BITS(Math::sign(Math_NAN), 0.0);
	EXPECT_BITS(Math::sign(-0.0f), 0.0f);
	EXPECT_EQ(Math::sign((int64_t)-5), -1);
}

TEST(MathFuncs, DomainSafeInverseFunctions) {
	// Arguments outside the domain are treated as its nearest limit instead of giving NaN, but a
	// NaN argument still passes through.
	EXPECT_BITS(Math::asin(2.0), 1.5707963267948966);
	EXPECT_BITS(Math::asin(-2.0), -1.5707963267948966);
	EXPECT_BITS(Math::acos(-1.5), 3.141592653589793);
	EXPECT_BITS(Math::acos(1.5), 0.0);
	EXPECT_BITS(Math::acos(-1.5f), 3.1415927f);
	EXPECT_BITS(Math::acosh(0.5), 0.0);
	EXPECT_BITS(Math::atanh(1.0), Math_INF);
	EXPECT_BITS(Math::atanh(-3.0), -Math_INF);
	EXPECT_TRUE(Math::is_nan(Math::asin(Math_NAN)));
	EXPECT_ULP1(Math::atan2(1.0, 0.0), 1.5707963267948966);
	EXPECT_ULP1(Math::atan2(0.0, -1.0), 3.141592653589793);
}

TEST(MathFuncs, FloatToIntegerConversionsNeverHitUndefinedBehaviour) {
	struct Case32 {
		double value;
		int32_t expected;
	};
	// Values are truncated toward zero before the range matters: 2147483647.9 still fits, while
	// 2147483648.0 does not. Everything out of range, NaN included, becomes INT32_MIN, so that
	// result alone does not prove a valid conversion.
	const Case32 cases32[] = {
		{ -1.7, -1 },
		{ 2.7, 2 },
		{ 2147483647.0, 2147483647 },
		{ 2147483647.9, 2147483647 },
		{ 2147483648.0, INT32_MIN },
		{ -2147483648.0, INT32_MIN },
		{ -2147483648.9, INT32_MIN },
		{ -2147483649.0, INT32_MIN },
		{ Math_NAN, INT32_MIN },
		{ Math_INF, INT32_MIN },
		{ -Math_INF, INT32_MIN },
	};
	for (const Case32 &c : cases32) {
		EXPECT_EQ(Math::float_to_int32(c.value), c.expected) << c.value;
	}
	EXPECT_EQ(Math::float_to_int64(Math_NAN), INT64_MIN);
	EXPECT_EQ(Math::float_to_int64(Math_INF), INT64_MIN);
	EXPECT_EQ(Math::float_to_int64(1e19), INT64_MIN);
	EXPECT_EQ(Math::float_to_int64(-0.5), 0);
	// The literal is 2^53 + 1, which a double cannot hold, so it has already become 2^53 before
	// the call.
	EXPECT_EQ(Math::float_to_int64(9007199254740993.0), 9007199254740992);
}

TEST(MathFuncs, HalfFloats) {
	struct Case {
		uint16_t half;
		float value;
	};
	// Exact in both directions.
	const Case exact[] = {
		{ 0x3c00, 1.0f },
		{ 0xc000, -2.0f },
		{ 0x7bff, 65504.0f },
		{ 0x0400, 0.00006103515625f }, // 2^-14, the smallest normal
		{ 0x7c00, (float)Math_INF },
		{ 0xfc00, (float)-Math_INF },
		{ 0x0000, 0.0f },
	};
	for (const Case &c : exact) {
		EXPECT_BITS(Math::half_bits_to_float(c.half), c.value);
		EXPECT_EQ(Math::float_to_half_bits(c.value), c.half) << c.value;
	}
	// Subnormal halves read exactly.
	EXPECT_BITS(Math::half_bits_to_float(0x0001), ldexpf(1.0f, -24));
	EXPECT_BITS(Math::half_bits_to_float(0x83ff), -ldexpf(1023.0f, -24));
	EXPECT_BITS(Math::half_bits_to_float(0x8000), -0.0f);
	EXPECT_TRUE(Math::is_nan(Math::half_bits_to_float(0x7e00)));
	// Writing truncates, flushes small magnitudes to +0 and saturates to infinity.
	EXPECT_EQ(Math::float_to_half_bits(1.0f + ldexpf(1.0f, -11)), 0x3c00);
	// 65535 is cut down to 65504, the largest finite half; 65536 is the first power of two beyond
	// the range and becomes infinity.
	EXPECT_EQ(Math::float_to_half_bits(65535.0f), 0x7bff);
	EXPECT_EQ(Math::float_to_half_bits(65536.0f), 0x7c00);
	EXPECT_EQ(Math::float_to_half_bits(-1e6f), 0xfc00);
	EXPECT_EQ(Math::float_to_half_bits(-1e-5f), 0x0000);
	EXPECT_EQ(Math::float_to_half_bits(-0.0f), 0x0000);
	// NaN is written with all exponent and mantissa bits set, and its sign is kept.
	EXPECT_EQ(Math::float_to_half_bits((float)Math_NAN), 0x7fff);
	EXPECT_EQ(Math::float_to_half_bits(-(float)Math_NAN), 0xffff);
}

TEST(MathFuncs, AnglesAndInterpolation) {
	// Half a turn is equally far both ways, so these two lines pin which sign each direction gets.
	EXPECT_BITS(Math::angle_difference(0.0, Math_PI), -Math_PI);
	EXPECT_BITS(Math::angle_difference(Math_PI, 0.0), Math_PI);
	// From 0 to 270 degrees the short way is -90, and half of that is -45 degrees.
	EXPECT_ULP1(Math::lerp_angle(0.0, 3 * Math_PI / 2, 0.5), -Math_PI / 4);
	EXPECT_BITS(Math::rotate_toward(0.0, 1.0, 2.0), 1.0);
	// A negative step turns away from the target and stops at the point opposite it, here 1 - pi.
	EXPECT_BITS(Math::rotate_toward(0.0, 1.0, -5.0), 1.0 - Math_PI);
	EXPECT_BITS(Math::rotate_toward(0.0, 0.0, -1.0), -1.0);
	EXPECT_BITS(Math::move_toward(0.0, 10.0, 20.0), 10.0);
	EXPECT_BITS(Math::move_toward(0.0, 10.0, -3.0), -3.0);
	// At the target there is no direction to retreat in, so even a negative step stays put.
	EXPECT_BITS(Math::move_toward(5.0, 5.0, -1.0), 5.0);
	// Equal edges act as a hard step: 0 at the edge, 1 beyond it.
	EXPECT_BITS(Math::smoothstep(1.0, 1.0, 1.0), 0.0);
	EXPECT_BITS(Math::smoothstep(1.0, 1.0, 1.5), 1.0);
	EXPECT_BITS(Math::smoothstep(2.0, 1.0, 1.0), 1.0);
	// 0.25^2 x (3 - 2 x 0.25) = 0.0625 x 2.5 = 0.15625.
	EXPECT_BITS(Math::smoothstep(0.0, 1.0, 0.25), 0.15625);
	EXPECT_BITS(Math::cubic_interpolate(0.0, 1.0, 0.0, 1.0, 0.5), 0.5);
	// All times are zero, so the intervals have no length; the result must still be 1.5 and not
	// NaN.
	EXPECT_BITS(Math::cubic_interpolate_in_time(1.0, 2.0, 0.0, 3.0, 0.3, 0.0, 0.0, 0.0), 1.5);
	// An empty input range divides by zero: 1 / 0 gives infinity, 0 / 0 in the next line gives
	// NaN.
	EXPECT_BITS(Math::inverse_lerp(2.0, 2.0, 3.0), Math_INF);
	EXPECT_TRUE(Math::is_nan(Math::inverse_lerp(2.0, 2.0, 2.0)));
	EXPECT_BITS(Math::remap(5.0, 0.0, 10.0, 100.0, 200.0), 150.0);
	// Evenly spaced control points make the curve a straight line of slope 3.
	EXPECT_BITS(Math::bezier_interpolate(0.0, 1.0, 2.0, 3.0, 0.5), 1.5);
	EXPECT_BITS(Math::bezier_derivative(0.0, 1.0, 2.0, 3.0, 0.5), 3.0);
	EXPECT_ULP1(Math::deg_to_rad(180.0), Math_PI);
	EXPECT_BITS(Math::linear_to_db(1.0), 0.0);
	EXPECT_BITS(Math::linear_to_db(0.0), -Math_INF);
	EXPECT_BITS(Math::db_to_linear(0.0), 1.0);
	// The angle cubic takes the short way across the wrap: halfway from 350 to 10 degrees.
	const double deg350 = Math::deg_to_rad(350.0), deg10 = Math::deg_to_rad(10.0);
	EXPECT_NEAR(Math::cos(Math::cubic_interpolate_angle(deg350, deg10, deg350, deg10, 0.5)), 1.0, 1e-9);
}

TEST(MathFuncs, Wrapping) {
	EXPECT_EQ(Math::wrapi(-1, 0, 5), 4);
	// The upper bound is exclusive, and an empty range returns the lower bound.
	EXPECT_EQ(Math::wrapi(7, 3, 3), 3);
	EXPECT_EQ(Math::wrapi(0, 10, 0), 10);
	// 2^32 + 5 is 4294967301, whose last digit is 1; narrowing to 32 bits first would give 5.
	EXPECT_EQ(Math::wrapi((1ll << 32) + 5, 0, 10), 1);
	// Overflowing operands wrap around instead of trapping.
	EXPECT_EQ(Math::wrapi(INT64_MIN, 0, -1), 0);
	EXPECT_EQ(Math::wrapi(INT64_MAX, INT64_MIN, INT64_MAX), INT64_MIN + 0);
	EXPECT_BITS(Math::wrapf(5.0, 0.0, 5.0), 0.0);
	EXPECT_BITS(Math::wrapf(-0.5, 0.0, 5.0), 4.5);
	// A result approximately equal to the upper bound snaps to the lower one. 4.99999 is within
	// the relative tolerance of about 0.00005, while 4.9999 is 0.0001 away and stays.
	EXPECT_BITS(Math::wrapf(4.99999, 0.0, 5.0), 0.0);
	EXPECT_BITS(Math::wrapf(4.9999, 0.0, 5.0), 4.9999);
	EXPECT_BITS(Math::wrapf(7.0, 3.0, 3.0), 3.0);
	EXPECT_BITS(Math::pingpong(3.0, 2.0), 1.0);
	// The value rises to 2 and falls back with a period of 4, so 6 lands on a peak.
	EXPECT_BITS(Math::pingpong(6.0, 2.0), 2.0);
	EXPECT_BITS(Math::pingpong(-1.0, 2.0), 1.0);
	EXPECT_BITS(Math::pingpong(5.0, 0.0), 0.0);
}

// Tests that touch the shared random source belong in this fixture: TearDown runs even after a
// fatal assertion, so a failure does not leak its seed into later tests.
class MathGlobalRandom : public testing::Test {
protected:
	// Leave the shared source as the next test expects to find it: freshly seeded.
	void TearDown() override { Math::seed(RandomPCG::DEFAULT_SEED); }
};

TEST_F(MathGlobalRandom, SeedMakesSequencesRepeat) {
	Math::seed(42);
	std::vector<uint32_t> first;
	for (int i = 0; i < 8; i++) {
		first.push_back(Math::rand());
	}
	Math::seed(42);
	RandomPCG reference(42);
	for (int i = 0; i < 8; i++) {
		const uint32_t value = Math::rand();
		EXPECT_EQ(value, first[i]);
		EXPECT_EQ(value, reference.rand());
	}
	// randf is one 32-bit draw scaled by 2^-32.
	Math::seed(42);
	EXPECT_BITS(Math::randf(), (float)first[0] / 4294967296.0f);
	// The ranges forward to the generator's own forms.
	Math::seed(7);
	RandomPCG same(7);
	EXPECT_EQ(Math::random(-3, 9), same.random(-3, 9));
	EXPECT_BITS(Math::random(0.5f, 2.0f), same.random(0.5f, 2.0f));
	EXPECT_BITS(Math::random(0.5, 2.0), same.random(0.5, 2.0));
	EXPECT_BITS(Math::randfn(1.0, 2.0), same.randfn(1.0, 2.0));
	// The draws above consume state in sequence, so the calls on both generators must stay in the
	// same order; this last value shows that both used equally many steps.
	EXPECT_EQ(Math::rand(), same.rand());
}

TEST_F(MathGlobalRandom, EqualBoundsAndZeroDeviation) {
	Math::seed(5);
	EXPECT_EQ(Math::random(5, 5), 5);
	EXPECT_BITS(Math::randfn(0.0, 0.0), 0.0);
	// random(5, 5) drew nothing; randfn drew at least twice.
	RandomPCG reference(5);
	reference.randfn(0.0, 0.0);
	EXPECT_EQ(Math::rand(), reference.rand());
}

TEST_F(MathGlobalRandom, RandFromSeedIsPureAndLeavesTheGlobalSourceAlone) {
	Math::seed(99);
	uint64_t seed = 12345;
	const uint32_t value = Math::rand_from_seed(&seed);
	// The seed is passed by pointer but not advanced, so a repeated call returns the same number.
	EXPECT_EQ(seed, 12345u);
	// This constant pins the generator's output, so a change of algorithm fails here even if
	// sequences still repeat.
	EXPECT_EQ(value, 1321476956u);
	EXPECT_EQ(Math::rand_from_seed(&seed), value);
	EXPECT_EQ(Math::rand(), RandomPCG(99).rand());
}

TEST_F(MathGlobalRandom, RandomizeReseeds) {
	Math::seed(1);
	Math::randomize();
	RandomPCG seeded_one(1);
	const uint32_t after = Math::rand();
	// A time-derived seed equal to 1 is not a realistic outcome.
	EXPECT_NE(after, seeded_one.rand());
}

// Every draw is one atomic step of the shared source: however the threads interleave, the
// source ends exactly as many steps further as there were draws.
TEST_F(MathGlobalRandom, ConcurrentDrawsLoseNoSteps) {
	constexpr int THREADS = 4;
	constexpr int DRAWS = 20000;
	Math::seed(2024);
	// The threads spin on this flag so that they start drawing together and really overlap.
	std::atomic<bool> go{ false };
	std::vector<std::thread> threads;
	for (int t = 0; t < THREADS; t++) {
		threads.emplace_back([&go]() {
			while (!go.load()) {
			}
			for (int i = 0; i < DRAWS; i++) {
				Math::rand();
			}
		});
	}
	go.store(true);
	for (std::thread &thread : threads) {
		thread.join();
	}
	RandomPCG reference(2024);
	// Four threads of 20000 draws make 80000 steps; a lost update would leave the shared source
	// behind the reference.
	for (int i = 0; i < THREADS * DRAWS; i++) {
		reference.rand();
	}
	EXPECT_EQ(Math::rand(), reference.rand());
}

} // namespace
