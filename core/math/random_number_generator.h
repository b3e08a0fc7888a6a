#pragma once
// RandomNumberGenerator: an independent random generator for scripts, one RandomPCG behind
// the script-facing names (randi, randf_range, randi_range, ...).
//
// A new generator starts from the default seed and immediately reseeds itself from the
// clock, so every instance draws its own sequence; `set_seed` makes it reproducible, and
// saving `get_state` and restoring it with `set_state` resumes a sequence exactly.
//
// Scripts reach it through the class database: it registers its methods by name only (no
// argument names), then the `seed` and `state` properties, whose recorded default is 0 even
// though a new generator starts from a clock-dependent seed.
//
// Not thread-safe: like the RandomPCG it owns, a generator is used by one thread at a time.

#include "core/math/random_pcg.h"
#include "core/object/ref_counted.h"
#include "core/templates/packed_arrays.h"

class RandomNumberGenerator : public RefCounted {
	VXCLASS(RandomNumberGenerator, RefCounted);

	RandomPCG random_pcg;

protected:
	static void _bind_methods();

public:
	// Seeded from the clock.
	RandomNumberGenerator();

	// Restarts the sequence from the seed (state and stream both recomputed).
	void set_seed(uint64_t p_seed) { random_pcg.seed(p_seed); }
	// The seed of the current sequence: the last one set, or the one randomize chose.
	uint64_t get_seed() const { return random_pcg.get_seed(); }
	// Moves within the current stream; the seed is kept.
	void set_state(uint64_t p_state) { random_pcg.set_state(p_state); }
	uint64_t get_state() const { return random_pcg.get_state(); }

	// Reseeds from the clock.
	void randomize() { random_pcg.randomize(); }
	// The next 32-bit output.
	uint32_t randi() { return random_pcg.rand(); }
	// Uniform in [0, 1].
	float randf() { return random_pcg.randf(); }
	// Normal distribution.
	float randfn(float p_mean = 0.0f, float p_deviation = 1.0f) { return random_pcg.randfn(p_mean, p_deviation); }
	// (to - from) * randf() + from: either order, to itself possible.
	float randf_range(float p_from, float p_to) { return random_pcg.random(p_from, p_to); }
	// Both ends inclusive, either order; equal ends return without drawing.
	int32_t randi_range(int32_t p_from, int32_t p_to) { return random_pcg.random(p_from, p_to); }
	// An index picked with probability proportional to its weight; -1 (reported) for no
	// weights, -1 (silent) when no weight is positive.
	int64_t rand_weighted(const PackedFloat32Array &p_weights);
};
