/*
 * Checks the table of primes and the fast_mod built on it, then the integer mixers, then the
 * hasher and comparator that work by key type. The table and fast_mod are compared with trial
 * division and the % operator, while the mixers are pinned to fixed values. The hasher tests state
 * most of their expectations through those mixers, and the float tests tie hashing to the
 * comparator: keys that compare equal must hash equally.
 */
#include "core/templates/hashfuncs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

bool is_prime(uint32_t p_value) {
	if (p_value < 2) {
		return false;
	}
	// The product is taken in 64 bits, since d * d could wrap in 32 for values near the top of the
	// range.
	for (uint32_t d = 2; uint64_t(d) * d <= p_value; d++) {
		if (p_value % d == 0) {
			return false;
		}
	}
	return true;
}

struct SelfHashing {
	uint32_t code = 0;
	uint32_t hash() const { return code * 7; }
	bool operator==(const SelfHashing &p_other) const { return code == p_other.code; }
};

// 200 does not fit a signed byte, so sign extension on the way to 32 bits would change the hash.
enum class SmallCode : uint8_t {
	A = 200,
};

// Bit 32 is set, so cutting the value to 32 bits would leave 1 and lose the difference.
enum WideCode : uint64_t {
	WIDE = 0x100000001ull,
};

} // namespace

TEST(HashFuncs, PrimeTableGrowsThroughPrimesWithTheirMultipliers) {
	for (uint32_t i = 0; i < HASH_TABLE_SIZE_MAX; i++) {
		EXPECT_TRUE(is_prime(hash_table_primes[i])) << hash_table_primes[i];
		if (i > 0) {
			EXPECT_GT(hash_table_primes[i], hash_table_primes[i - 1]);
		}
	}
	EXPECT_EQ(hash_table_primes[0], 5u);
	EXPECT_EQ(hash_table_primes[2], 23u);
	EXPECT_EQ(hash_table_primes[HASH_TABLE_SIZE_MAX - 1], 1610612741u);
	// A multiplier is 2^64 divided by its prime, rounded up: 2^64 / 5 is 0x3333333333333333 and a
	// fraction, which gives the final 4.
	EXPECT_EQ(hash_table_prime_inverses[0], 0x3333333333333334ull);
	EXPECT_EQ(hash_table_prime_inverses[1], 0x13b13b13b13b13b2ull);
	EXPECT_EQ(hash_table_prime_inverses[HASH_TABLE_SIZE_MAX - 1], 0x2aaaaaa88ull);
}

// fast_mod must equal x % p for every 32-bit x and every prime: random values plus the
// places where an approximate reciprocal would go wrong (around multiples of p, the top of
// the 32-bit range, powers of two).
TEST(HashFuncs, FastModEqualsModuloForEveryPrime) {
	std::mt19937 rng(20240611);
	std::uniform_int_distribution<uint32_t> any_u32;

	for (uint32_t index = 0; index < HASH_TABLE_SIZE_MAX; index++) {
		const uint32_t p = hash_table_primes[index];
		std::vector<uint32_t> values = { 0, 1, 2, p - 1, p, p + 1, 2 * p - 1, 2 * p,
			UINT32_MAX, UINT32_MAX - 1, UINT32_MAX - p, 0x80000000u, 0x7FFFFFFFu };
		for (uint32_t bit = 0; bit < 32; bit++) {
			values.push_back(1u << bit);
			values.push_back((1u << bit) - 1);
		}
		// The largest multiples of p that fit, and their neighbours.
		const uint32_t top_multiple = (UINT32_MAX / p) * p;
		for (uint32_t k = 0; k < 4 && top_multiple >= k * p; k++) {
			const uint32_t m = top_multiple - k * p;
			values.push_back(m);
			// For the largest prime m reaches 0 and this wraps to UINT32_MAX, still a valid input.
			values.push_back(m - 1);
			// 5 divides UINT32_MAX, so there the top multiple has no upper neighbour.
			if (m < UINT32_MAX) {
				values.push_back(m + 1);
			}
		}
		for (int i = 0; i < 100000; i++) {
			values.push_back(any_u32(rng));
		}
		// Small values, the range that slot indexes live in.
		for (uint32_t x = 0; x < 4 * p && x < 20000; x++) {
			values.push_back(x);
		}

		for (uint32_t x : values) {
			ASSERT_EQ(fast_mod(x, index), x % p) << "x=" << x << " p=" << p;
			ASSERT_EQ(fast_mod(x, hash_table_prime_inverses[index], p), x % p);
		}
	}
}

TEST(HashFuncs, MixersGiveTheirReferenceValues) {
	EXPECT_EQ(mix_int64(0), 0x2aeaa2abu);
	EXPECT_EQ(mix_int64(1), 0x15515fbcu);
	EXPECT_EQ(mix_int32(1), 0x514e28b7u);
	EXPECT_EQ(mix_int32(0), 0u); // The containers must store this key under hash 1.
}

TEST(HashFuncs, DefaultHasherPicksTheMixerByKeyKind) {
	EXPECT_EQ(HashMapHasherDefault::hash(int32_t(-5)), mix_int32(uint32_t(-5)));
	EXPECT_EQ(HashMapHasherDefault::hash(uint32_t(77)), mix_int32(77));
	// A narrow signed key is sign-extended to 32 bits before mixing.
	EXPECT_EQ(HashMapHasherDefault::hash(int16_t(-1)), mix_int32(0xFFFFFFFFu));
	EXPECT_EQ(HashMapHasherDefault::hash(char32_t(0x1F600)), mix_int32(0x1F600));
	EXPECT_EQ(HashMapHasherDefault::hash(int64_t(-5)), mix_int64(uint64_t(-5)));
	EXPECT_EQ(HashMapHasherDefault::hash(uint64_t(1) << 40), mix_int64(uint64_t(1) << 40));
	EXPECT_EQ(HashMapHasherDefault::hash(SmallCode::A), mix_int32(200));
	EXPECT_EQ(HashMapHasherDefault::hash(WIDE), mix_int64(0x100000001ull));
	EXPECT_EQ(HashMapHasherKeys::hash(SmallCode::A), mix_int32(200));

	int object = 0;
	const int *pointer = &object;
	EXPECT_EQ(HashMapHasherDefault::hash(pointer), mix_int64(uint64_t(uintptr_t(pointer))));

	// 3 * 7: the type's own hash() is returned without further mixing.
	EXPECT_EQ(HashMapHasherDefault::hash(SelfHashing{ 3 }), 21u);
}

TEST(HashFuncs, FloatKeysThatCompareEqualHashEqually) {
	EXPECT_EQ(HashMapHasherDefault::hash(-0.0f), HashMapHasherDefault::hash(0.0f));
	EXPECT_EQ(HashMapHasherDefault::hash(-0.0), HashMapHasherDefault::hash(0.0));
	const float quiet = std::numeric_limits<float>::quiet_NaN();
	// Differs from quiet in its sign bit. The comparator counts NaNs as one key, although == calls
	// them unequal, so their hashes have to agree.
	const float other_nan = -std::nanf("7");
	EXPECT_EQ(HashMapHasherDefault::hash(quiet), HashMapHasherDefault::hash(other_nan));
	EXPECT_EQ(HashMapHasherDefault::hash(std::nan("")), HashMapHasherDefault::hash(-std::nan("3")));
	EXPECT_NE(HashMapHasherDefault::hash(1.0f), HashMapHasherDefault::hash(2.0f));
	// 1e-15 is lost next to 1 in a float but not in a double, so this would fail if the key were
	// narrowed first.
	EXPECT_NE(HashMapHasherDefault::hash(1.0), HashMapHasherDefault::hash(1.0 + 1e-15));

	EXPECT_TRUE(HashMapComparatorDefault<float>::compare(quiet, other_nan));
	EXPECT_TRUE(HashMapComparatorDefault<double>::compare(0.0, -0.0));
	EXPECT_FALSE(HashMapComparatorDefault<double>::compare(std::nan(""), 1.0));
	EXPECT_FALSE(HashMapComparatorDefault<float>::compare(1.0f, 2.0f));
}
