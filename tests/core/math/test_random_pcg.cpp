#include "core/math/random_pcg.h"

#include "core/templates/vector.h"

#include "tests/core/math/math_test_helpers.h"
#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace {

// Seeding and the step are usable at compile time, so a generator in static storage needs
// no dynamic initialisation.
constexpr RandomPCG constant_generator(12345);
static_assert(constant_generator.get_seed() == 12345, "constexpr seeding");

TEST(RandomPCG, KnownOutputsForASeed) {
	RandomPCG rng(12345);
	EXPECT_EQ(rng.rand(), 1321476956u);
	EXPECT_EQ(rng.rand(), 17539747u);
	EXPECT_EQ(rng.rand(), 3348728241u);
	EXPECT_EQ(rng.get_seed(), 12345u);
	// The default generator repeats on every run, and starts from the default seed.
	RandomPCG a, b;
	EXPECT_EQ(a.get_seed(), RandomPCG::DEFAULT_SEED);
	for (int i = 0; i < 4; i++) {
		EXPECT_EQ(a.rand(), b.rand());
	}
	// Another stream selector gives another sequence from the same seed.
	RandomPCG other_stream(12345, 54);
	EXPECT_NE(other_stream.rand(), 1321476956u);
}

TEST(RandomPCG, StateAndSeedBookkeeping) {
	RandomPCG rng(77);
	rng.rand();
	const uint64_t saved = rng.get_state();
	const uint32_t next1 = rng.rand();
	const uint32_t next2 = rng.rand();
	rng.set_state(saved);
	EXPECT_EQ(rng.get_state(), saved);
	EXPECT_EQ(rng.get_seed(), 77u);
	EXPECT_EQ(rng.rand(), next1);
	EXPECT_EQ(rng.rand(), next2);
	// Seeding restarts the sequence.
	rng.seed(12345);
	EXPECT_EQ(rng.rand(), 1321476956u);
}

TEST(RandomPCG, RandomizeTakesANewSeedAndKeepsTheStream) {
	RandomPCG rng(1);
	const uint64_t before = rng.get_seed();
	rng.randomize();
	EXPECT_NE(rng.get_seed(), before);
	// The result is a plain reseed: the same seed on a fresh generator gives the same draws.
	RandomPCG copy(rng.get_seed());
	EXPECT_EQ(copy.rand(), rng.rand());
}

TEST(RandomPCG, IntegerRanges) {
	RandomPCG rng(3);
	const uint64_t state = rng.get_state();
	EXPECT_EQ(rng.random(5, 5), 5);
	EXPECT_EQ(rng.get_state(), state); // Equal ends draw nothing.

	std::set<int32_t> seen;
	for (int i = 0; i < 2000; i++) {
		const int32_t value = rng.random(10, 1);
		ASSERT_GE(value, 1);
		ASSERT_LE(value, 10);
		seen.insert(value);
	}
	EXPECT_EQ(seen.size(), 10u);

	// The full 32-bit range spans 2^32 values: one plain draw each, shifted to start at the
	// lowest value, so every 32-bit value can occur.
	RandomPCG twin = rng;
	for (int i = 0; i < 50; i++) {
		const int32_t value = rng.random(INT32_MIN, INT32_MAX);
		EXPECT_EQ(value, int32_t(twin.rand() + 0x80000000u));
	}
	// A zero bound has no value to give: 0, without a draw.
	const uint64_t before_zero = rng.get_state();
	EXPECT_EQ(rng.rand(0), 0u);
	EXPECT_EQ(rng.get_state(), before_zero);
	for (int i = 0; i < 100; i++) {
		EXPECT_LT(rng.rand(7), 7u);
	}
}

TEST(RandomPCG, UnitFloatsAndRanges) {
	RandomPCG rng(11);
	for (int i = 0; i < 1000; i++) {
		const float f = rng.randf();
		const double d = rng.randd();
		ASSERT_GE(f, 0.0f);
		ASSERT_LE(f, 1.0f);
		ASSERT_GE(d, 0.0);
		ASSERT_LE(d, 1.0);
	}
	// An equal range still draws.
	const uint64_t state = rng.get_state();
	EXPECT_BITS(rng.random(1.0f, 1.0f), 1.0f);
	EXPECT_NE(rng.get_state(), state);
	// Swapped bounds give values between them.
	for (int i = 0; i < 100; i++) {
		const double value = rng.random(4.0, -2.0);
		EXPECT_GE(value, -2.0);
		EXPECT_LE(value, 4.0);
	}
}

// State 0 makes the next output 0: the float draws return 0 after that single draw, and
// the normal distribution lifts such a draw so that its logarithm stays finite.
TEST(RandomPCG, ZeroDrawIsHandled) {
	RandomPCG rng(5), reference(5);
	rng.set_state(0);
	reference.set_state(0);
	EXPECT_BITS(rng.randf(), 0.0f);
	reference.rand();
	EXPECT_EQ(rng.get_state(), reference.get_state());

	rng.set_state(0);
	EXPECT_BITS(rng.randd(), 0.0);
	rng.set_state(0);
	EXPECT_TRUE(std::isfinite(rng.randfn(0.0f, 1.0f)));
	rng.set_state(0);
	EXPECT_TRUE(std::isfinite(rng.randfn(0.0, 1.0)));
}

TEST(RandomPCG, NormalSamplesCentreOnTheMean) {
	RandomPCG rng(8);
	double sum = 0;
	double sum_squares = 0;
	const int count = 20000;
	for (int i = 0; i < count; i++) {
		const double value = rng.randfn(3.0, 2.0);
		sum += value;
		sum_squares += value * value;
	}
	const double mean = sum / count;
	const double variance = sum_squares / count - mean * mean;
	EXPECT_NEAR(mean, 3.0, 0.1);
	EXPECT_NEAR(variance, 4.0, 0.2);
	EXPECT_BITS(rng.randfn(2.5f, 0.0f), 2.5f);
}

TEST(RandomPCG, WeightedPicks) {
	RandomPCG rng(21);
	ErrorCapture capture;

	const uint64_t state = rng.get_state();
	EXPECT_EQ(rng.rand_weighted(nullptr, 0), -1);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"p_weights.is_empty()\" is true. Returning: -1");
	EXPECT_EQ(capture.last().message, "Weights array is empty.");
	EXPECT_EQ(rng.get_state(), state);
	capture.clear();

	const float zeros[] = { 0, 0 };
	const float second_only[] = { 0, 2 };
	const float single[] = { 3 };
	const float skewed[] = { 1, 3 };
	EXPECT_EQ(rng.rand_weighted(zeros, 2), -1);
	EXPECT_NE(rng.get_state(), state); // All-zero weights still take one draw.
	int64_t picks[2] = { 0, 0 };
	for (int i = 0; i < 4000; i++) {
		EXPECT_EQ(rng.rand_weighted(second_only, 2), 1);
		EXPECT_EQ(rng.rand_weighted(single, 1), 0);
		picks[rng.rand_weighted(skewed, 2)]++;
	}
	EXPECT_EQ(capture.count(), 0u);
	EXPECT_NEAR((double)picks[1] / 4000.0, 0.75, 0.04);

	// The vector form: the same report for an empty vector, the same picks otherwise.
	const uint64_t before_empty = rng.get_state();
	EXPECT_EQ(rng.rand_weighted(Vector<float>()), -1);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"p_weights.is_empty()\" is true. Returning: -1");
	EXPECT_EQ(capture.last().message, "Weights array is empty.");
	EXPECT_EQ(rng.get_state(), before_empty);
	Vector<float> weights;
	weights.push_back(0);
	weights.push_back(2);
	for (int i = 0; i < 100; i++) {
		EXPECT_EQ(rng.rand_weighted(weights), 1);
	}
	RandomPCG a(5), b(5);
	weights.push_back(1);
	for (int i = 0; i < 100; i++) {
		EXPECT_EQ(a.rand_weighted(weights), b.rand_weighted(weights.ptr(), weights.size()));
	}
}

} // namespace
