#pragma once
// Hash functions and the hash/compare policies shared by the hash containers.
//
// The prime-capacity tables (HashMap, HashSet) grow through 29 primes, each roughly double
// the one before. Reducing a hash modulo a prime is the hot step of every probe, so each
// prime carries a precomputed 64-bit multiplier M = floor((2^64 - 1) / p) + 1 and the
// reduction is two multiplications (Lemire's "fastmod"): the low 64 bits of M * x are the
// fractional part of x / p scaled by 2^64, and multiplying that by p keeps the remainder
// in the high 64 bits. It is exact for every 32-bit x and every prime below 2^32.
//
// Integer keys are finalised with cheap avalanche mixers (Thomas Wang's 64-to-32 mix and
// the 32-bit MurmurHash3 finaliser): the tables reduce the hash modulo a prime, so the
// mixers only need to spread nearby keys, not resist attack. A hash of 0 is reserved by the
// tables to mark an empty slot; the containers turn it into 1, the hashers do not.

#include "core/typedefs.h"

#include <cstring>
#include <type_traits>
#include <utility>

// Number of entries of the two tables below.
inline constexpr uint32_t HASH_TABLE_SIZE_MAX = 29;

// Capacities of the prime-sized tables, in growth order.
inline constexpr uint32_t hash_table_primes[HASH_TABLE_SIZE_MAX] = {
	5,
	13,
	23,
	47,
	97,
	193,
	389,
	769,
	1543,
	3079,
	6151,
	12289,
	24593,
	49157,
	98317,
	196613,
	393241,
	786433,
	1572869,
	3145739,
	6291469,
	12582917,
	25165843,
	50331653,
	100663319,
	201326611,
	402653189,
	805306457,
	1610612741,
};

// The fast_mod multiplier of each prime: floor((2^64 - 1) / p) + 1.
inline constexpr uint64_t hash_table_prime_inverses[HASH_TABLE_SIZE_MAX] = {
	0x3333333333333334,
	0x13b13b13b13b13b2,
	0xb21642c8590b217,
	0x572620ae4c415ca,
	0x2a3a0fd5c5f02a4,
	0x15390948f40fead,
	0xa87917088e262c,
	0x5538ed06533998,
	0x2a791d5dbd4dd0,
	0x1548eacc5e1e6f,
	0xaa78f20ebbb3f,
	0x55538e425e9e1,
	0x2aa31dc80f3d5,
	0x1554c72025d46,
	0xaaa4e3c04a29,
	0x5554c71d5ed0,
	0x2aa9f8e672eb,
	0x1555538e390a,
	0xaaaa871c793,
	0x555541c720f,
	0x2aaaa4e38f1,
	0x155554c71c8,
	0xaaaaa238e4,
	0x555554c71d,
	0x2aaaaa071d,
	0x155555338f,
	0xaaaaaa872,
	0x555554b72,
	0x2aaaaaa88,
};

namespace hashfuncs_internal {
constexpr bool prime_tables_agree() {
	for (uint32_t i = 0; i < HASH_TABLE_SIZE_MAX; i++) {
		if (hash_table_prime_inverses[i] != UINT64_MAX / hash_table_primes[i] + 1) {
			return false;
		}
		// Probe arithmetic adds a capacity to a slot index in 32 bits.
		if (hash_table_primes[i] >= (1u << 31)) {
			return false;
		}
	}
	return true;
}
} // namespace hashfuncs_internal
static_assert(hashfuncs_internal::prime_tables_agree(), "Each multiplier must be floor((2^64 - 1) / p) + 1 of its prime.");

// x mod p for the multiplier M of p, without a division.
_FORCE_INLINE_ uint32_t fast_mod(uint32_t p_x, uint64_t p_multiplier, uint32_t p_prime) {
	const uint64_t fraction = p_multiplier * p_x; // Wraps modulo 2^64 on purpose.
	return static_cast<uint32_t>((static_cast<unsigned __int128>(fraction) * p_prime) >> 64);
}

// x mod hash_table_primes[capacity_index].
_FORCE_INLINE_ uint32_t fast_mod(uint32_t p_x, uint32_t p_capacity_index) {
	return fast_mod(p_x, hash_table_prime_inverses[p_capacity_index], hash_table_primes[p_capacity_index]);
}

// Thomas Wang's 64-bit to 32-bit integer hash.
constexpr uint32_t mix_int64(uint64_t p_value) {
	uint64_t v = p_value;
	v = (~v) + (v << 18);
	v = v ^ (v >> 31);
	v = v * 21;
	v = v ^ (v >> 11);
	v = v * 65;
	v = v ^ (v >> 22);
	return static_cast<uint32_t>(v);
}

// The 32-bit finaliser of MurmurHash3.
constexpr uint32_t mix_int32(uint32_t p_value) {
	uint32_t h = p_value;
	h ^= h >> 16;
	h *= 0x85ebca6b;
	h ^= h >> 13;
	h *= 0xc2b2ae35;
	h ^= h >> 16;
	return h;
}

// True for class types that hash themselves through `uint32_t hash() const`.
template <typename T, typename = void>
struct has_member_hash : std::false_type {};
template <typename T>
struct has_member_hash<T, std::void_t<decltype(static_cast<uint32_t>(std::declval<const T &>().hash()))>> : std::true_type {};

// The hash of a floating-point key. Keys that compare equal must hash equally, so -0.0
// hashes as 0.0, and every NaN hashes alike (HashMapComparatorDefault finds NaN keys equal).
inline uint32_t hash_float_key(float p_value) {
	if (p_value != p_value) {
		return mix_int32(0x7fc00000u);
	}
	if (p_value == 0.0f) {
		return mix_int32(0);
	}
	uint32_t bits;
	memcpy(&bits, &p_value, sizeof(bits));
	return mix_int32(bits);
}

inline uint32_t hash_float_key(double p_value) {
	if (p_value != p_value) {
		return mix_int64(0x7ff8000000000000ull);
	}
	if (p_value == 0.0) {
		return mix_int64(0);
	}
	uint64_t bits;
	memcpy(&bits, &p_value, sizeof(bits));
	return mix_int64(bits);
}

// The hasher of the hash containers for any key the engine stores in them:
// - pointers and 64-bit integers: mix_int64 of the value;
// - integers of 32 bits and less, characters, bool and enumerations: mix_int32 of the value
//   (enumerations by their underlying type);
// - float and double: by bit pattern, with -0.0 and NaN made canonical first;
// - class types: their member `uint32_t hash() const`.
//
// TEXT KEYS: String (djb2 over its 32-bit characters: start 5381, h = h * 33 + c) and
// StringName (the hash stored when the name was interned; the null name hashes as the
// empty text, 5381) supply that member hash() themselves; nothing here is text-specific.
// A `const char *` key is a pointer and hashes by address, consistently with its equality.
struct HashMapHasherDefault {
	template <typename T>
	static _FORCE_INLINE_ uint32_t hash(const T &p_key) {
		if constexpr (std::is_pointer_v<T>) {
			return mix_int64(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p_key)));
		} else if constexpr (std::is_enum_v<T>) {
			return hash(static_cast<std::underlying_type_t<T>>(p_key));
		} else if constexpr (std::is_integral_v<T>) {
			if constexpr (sizeof(T) > sizeof(uint32_t)) {
				return mix_int64(static_cast<uint64_t>(p_key));
			} else {
				return mix_int32(static_cast<uint32_t>(p_key));
			}
		} else if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>) {
			return hash_float_key(p_key);
		} else {
			static_assert(has_member_hash<T>::value, "Key type needs a member `uint32_t hash() const` or a custom hasher.");
			return static_cast<uint32_t>(p_key.hash());
		}
	}
};

// The hasher of the key-code maps: keys are 32-bit codes or enumerations of them.
struct HashMapHasherKeys {
	template <typename T>
	static _FORCE_INLINE_ uint32_t hash(const T &p_key) {
		static_assert((std::is_integral_v<T> || std::is_enum_v<T>)&&sizeof(T) <= sizeof(uint32_t), "Key codes are 32-bit.");
		return mix_int32(static_cast<uint32_t>(p_key));
	}
};

// Key equality of the hash containers: the key type's own ==, except that all NaN keys of
// a floating-point type are one key (with plain ==, a NaN key could be inserted over and
// over and never found again).
template <typename T>
struct HashMapComparatorDefault {
	static _FORCE_INLINE_ bool compare(const T &p_lhs, const T &p_rhs) {
		if constexpr (std::is_floating_point_v<T>) {
			return p_lhs == p_rhs || (p_lhs != p_lhs && p_rhs != p_rhs);
		} else {
			return p_lhs == p_rhs;
		}
	}
};
