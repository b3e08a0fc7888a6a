#pragma once
// RandomPCG: the engine's general-purpose pseudo-random generator.
//
// The core is PCG32, the "XSH RR" member of the permuted congruential generator family: a
// 64-bit linear congruential state whose output is the state's high bits xor-shifted and
// rotated by its top five bits (64-bit state, 32-bit output, period 2^64 per stream). The
// stream is chosen by the odd increment, derived from a selector at seeding time. On top of
// the step this class keeps the seed it was started from, reseeds from the clock, and
// derives uniform floats, ranges, a normal distribution and weighted picks.
//
// The floats use every bit of randomness they can hold: the count of leading zeros of a
// first draw picks the binade (so small values are as finely spread as large ones) and a
// second draw fills the significand.
//
// A plain value with no lock: one generator belongs to one thread at a time. The process-
// wide source behind the Math random functions wraps one in a lock (math_funcs.cpp).
// The constructor and seeding are constexpr so that a generator in static storage is
// constant-initialised.

#include "core/typedefs.h"

template <typename T>
class Vector;

class RandomPCG {
	uint64_t state = 0;
	uint64_t increment = 0;			// Always odd; the stream of the generator.
	uint64_t seed_in_use = 0;		// What `get_seed` returns.
	uint64_t increment_setting = 0; // Stream selector used by every seeding; fixed at construction.

	// One PCG32 step: advances the state, returns the permuted old state.
	constexpr uint32_t next() {
		const uint64_t old_state = state;
		state = old_state * 6364136223846793005ULL + increment;
		const uint32_t xorshifted = (uint32_t)(((old_state >> 18u) ^ old_state) >> 27u);
		const uint32_t rotation = (uint32_t)(old_state >> 59u);
		return (xorshifted >> rotation) | (xorshifted << ((0u - rotation) & 31u));
	}

public:
	static constexpr uint64_t DEFAULT_SEED = 12047754176567800795ULL;
	static constexpr uint64_t DEFAULT_INCREMENT = 1442695040888963407ULL;

	constexpr explicit RandomPCG(uint64_t p_seed = DEFAULT_SEED, uint64_t p_increment = DEFAULT_INCREMENT) :
		increment_setting(p_increment) {
		seed(p_seed);
	}

	// Restarts the sequence: state and stream are derived from the seed and the selector.
	constexpr void seed(uint64_t p_seed) {
		seed_in_use = p_seed;
		state = 0;
		increment = (increment_setting << 1u) | 1u;
		next();
		state += p_seed;
		next();
	}
	constexpr uint64_t get_seed() const { return seed_in_use; }
	// The raw state word: saving it and restoring it with `set_state` resumes a sequence.
	constexpr uint64_t get_state() const { return state; }
	constexpr void set_state(uint64_t p_state) { state = p_state; }

	// Reseeds from the clock, mixed with the current state.
	void randomize();

	// The next 32-bit output.
	uint32_t rand() { return next(); }
	// Uniform in [0, bound), without modulo bias (draws again while a value falls in the
	// biased remainder). A zero bound gives 0 without drawing.
	uint32_t rand(uint32_t p_bound);
	// Uniform in [0, 1]; 1.0 occurs only through rounding.
	float randf();
	double randd();
	// Normal distribution (Box-Muller).
	float randfn(float p_mean, float p_deviation);
	double randfn(double p_mean, double p_deviation);
	// Both ends inclusive, in either order; equal ends return without drawing.
	int32_t random(int32_t p_from, int32_t p_to);
	// (to - from) * unit + from.
	float random(float p_from, float p_to);
	double random(double p_from, double p_to);
	// An index picked with probability proportional to its weight; -1 (reported) for no
	// weights, -1 (silent) when no weight is positive.
	int64_t rand_weighted(const Vector<float> &p_weights);
	// The same over a plain array (a null or empty array is reported like an empty vector).
	int64_t rand_weighted(const float *p_weights, int64_t p_count);
};

static_assert(sizeof(RandomPCG) == 32, "four 64-bit words: state, increment, seed, increment setting");
