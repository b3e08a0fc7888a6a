// The derived draws of RandomPCG: bounded integers, floats, ranges, the normal
// distribution and weighted picks.

#include "core/math/random_pcg.h"

#include "core/math/math_funcs.h"
#include "core/templates/vector.h"

#include <chrono>

namespace {

// The clock readings that randomize mixes in: whole seconds since 1970 and microseconds
// since the program started. Taken from the C++ clocks until the operating-system layer
// offers its own.
const std::chrono::steady_clock::time_point program_start = std::chrono::steady_clock::now();

uint64_t unix_time_seconds() {
	const double seconds = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
	return seconds > 0 ? (uint64_t)seconds : 0;
}

uint64_t ticks_usec() {
	return (uint64_t)std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - program_start).count();
}

} // namespace

void RandomPCG::randomize() {
	seed((unix_time_seconds() + ticks_usec()) * state + DEFAULT_INCREMENT);
}

uint32_t RandomPCG::rand(uint32_t p_bound) {
	if (p_bound == 0) {
		return 0;
	}
	// Values below 2^32 mod bound would make the low results more likely: skip them.
	const uint32_t threshold = (0u - p_bound) % p_bound;
	for (;;) {
		const uint32_t value = next();
		if (value >= threshold) {
			return value % p_bound;
		}
	}
}

float RandomPCG::randf() {
	const uint32_t proto_exp_offset = next();
	if (unlikely(proto_exp_offset == 0)) {
		return 0;
	}
	const float significand = (float)(next() | 0x80000001u);
	return (float)::ldexp((double)significand, -32 - __builtin_clz(proto_exp_offset));
}

double RandomPCG::randd() {
	const uint32_t proto_exp_offset = next();
	if (unlikely(proto_exp_offset == 0)) {
		return 0;
	}
	const uint64_t high = next();
	const uint64_t low = next();
	const uint64_t significand = (high << 32) | low | 0x8000000000000001ULL;
	return ::ldexp((double)significand, -64 - __builtin_clz(proto_exp_offset));
}

float RandomPCG::randfn(float p_mean, float p_deviation) {
	float u1 = randf();
	if (u1 < CMP_EPSILON) {
		u1 = (float)(u1 + CMP_EPSILON);
	}
	const float u2 = randf();
	const float angle = u2 * (float)Math_TAU;
	return (float)(::cos((double)angle) * ::sqrt(-2.0 * ::log((double)u1)) * (double)p_deviation + (double)p_mean);
}

double RandomPCG::randfn(double p_mean, double p_deviation) {
	double u1 = randd();
	if (u1 < CMP_EPSILON) {
		u1 += CMP_EPSILON;
	}
	const double u2 = randd();
	return ::cos(u2 * Math_TAU) * ::sqrt(-2.0 * ::log(u1)) * p_deviation + p_mean;
}

int32_t RandomPCG::random(int32_t p_from, int32_t p_to) {
	if (p_from == p_to) {
		return p_from;
	}
	// The span is formed in 64 bits: the distance between the ends plus one reaches 2^32 for
	// the full 32-bit range, where 32-bit arithmetic would wrap it to a tiny span. That one
	// span is every 32-bit value, which a plain draw gives.
	const int32_t low = p_from < p_to ? p_from : p_to;
	const int32_t high = p_from < p_to ? p_to : p_from;
	const uint64_t span = uint64_t(int64_t(high) - int64_t(low)) + 1u;
	const uint32_t offset = span > UINT32_MAX ? rand() : rand(uint32_t(span));
	return (int32_t)((uint32_t)low + offset);
}

float RandomPCG::random(float p_from, float p_to) {
	return (p_to - p_from) * randf() + p_from;
}

double RandomPCG::random(double p_from, double p_to) {
	return (p_to - p_from) * randd() + p_from;
}

int64_t RandomPCG::rand_weighted(const Vector<float> &p_weights) {
	ERR_FAIL_COND_V_MSG(p_weights.is_empty(), -1, "Weights array is empty.");
	return rand_weighted(p_weights.ptr(), (int64_t)p_weights.size());
}

int64_t RandomPCG::rand_weighted(const float *p_weights, int64_t p_count) {
	_ERR_CHECK(p_weights == nullptr || p_count <= 0,
			_ERR_AT("Condition \"p_weights.is_empty()\" is true. Returning: -1", "Weights array is empty.", false, REPORT_ERROR),
			return -1);
	float weights_sum = 0.0f;
	for (int64_t i = 0; i < p_count; i++) {
		weights_sum += p_weights[i];
	}
	float remaining_distance = randf() * weights_sum;
	for (int64_t i = 0; i < p_count; i++) {
		remaining_distance -= p_weights[i];
		if (remaining_distance < 0) {
			return i;
		}
	}
	for (int64_t i = p_count - 1; i >= 0; i--) {
		if (p_weights[i] > 0) {
			return i;
		}
	}
	return -1;
}
