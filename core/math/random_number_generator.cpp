// RandomNumberGenerator: everything forwards to RandomPCG; the class-database binding will
// live here too.

#include "core/math/random_number_generator.h"

RandomNumberGenerator::RandomNumberGenerator() {
	// Starts from the default seed, then moves to a clock-dependent one mixed with it.
	random_pcg.randomize();
}

int64_t RandomNumberGenerator::rand_weighted(const PackedFloat32Array &p_weights) {
	return random_pcg.rand_weighted(p_weights.ptr(), p_weights.size());
}
