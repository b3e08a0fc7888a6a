#pragma once
// The MurmurHash3 (x86, 32-bit) primitives behind the hashes of values: Variant, its
// containers and callables hash as chains of one-word block steps from a fixed seed, closed
// by the finaliser. Floats are normalised first (+0.0 and -0.0 alike, every NaN alike) so
// that values which compare equal hash alike.

#include "core/templates/hashfuncs.h"

#include <cstdint>
#include <cstring>

// The seed of every value hash chain.
inline constexpr uint32_t HASH_MURMUR3_SEED = 0x7F07C65;

constexpr uint32_t hash_rotl32(uint32_t p_x, int p_r) {
	return (p_x << p_r) | (p_x >> (32 - p_r));
}

// The block step of one 32-bit word into the running hash.
constexpr uint32_t hash_murmur3_one_32(uint32_t p_in, uint32_t p_seed = HASH_MURMUR3_SEED) {
	p_in *= 0xCC9E2D51;
	p_in = hash_rotl32(p_in, 15);
	p_in *= 0x1B873593;
	p_seed ^= p_in;
	p_seed = hash_rotl32(p_seed, 13);
	return p_seed * 5 + 0xE6546B64;
}

// The low 32 bits, then the high 32 bits.
constexpr uint32_t hash_murmur3_one_64(uint64_t p_in, uint32_t p_seed = HASH_MURMUR3_SEED) {
	p_seed = hash_murmur3_one_32(uint32_t(p_in & 0xFFFFFFFF), p_seed);
	return hash_murmur3_one_32(uint32_t(p_in >> 32), p_seed);
}

// The finaliser (the same mixer as mix_int32).
constexpr uint32_t hash_fmix32(uint32_t p_h) {
	return mix_int32(p_h);
}

// A 32-bit float as a word: 0 for either zero, one canonical NaN.
inline uint32_t hash_float_word(float p_value) {
	if (p_value == 0.0f) {
		return 0;
	}
	if (p_value != p_value) {
		return 0x7FC00000;
	}
	uint32_t bits;
	memcpy(&bits, &p_value, sizeof(bits));
	return bits;
}

// A double as a 64-bit word, normalised the same way.
inline uint64_t hash_double_word(double p_value) {
	if (p_value == 0.0) {
		return 0;
	}
	if (p_value != p_value) {
		return 0x7FF8000000000000ull;
	}
	uint64_t bits;
	memcpy(&bits, &p_value, sizeof(bits));
	return bits;
}

inline uint32_t hash_murmur3_one_float(float p_in, uint32_t p_seed = HASH_MURMUR3_SEED) {
	return hash_murmur3_one_32(hash_float_word(p_in), p_seed);
}

inline uint32_t hash_murmur3_one_double(double p_in, uint32_t p_seed = HASH_MURMUR3_SEED) {
	return hash_murmur3_one_64(hash_double_word(p_in), p_seed);
}

// The whole-buffer hash: little-endian 4-byte blocks, the tail bytes, the length, the
// finaliser.
inline uint32_t hash_murmur3_buffer(const void *p_buffer, uint32_t p_length, uint32_t p_seed = HASH_MURMUR3_SEED) {
	const uint8_t *bytes = static_cast<const uint8_t *>(p_buffer);
	const uint32_t blocks = p_length / 4;
	uint32_t h = p_seed;
	for (uint32_t i = 0; i < blocks; i++) {
		const uint8_t *b = bytes + i * 4;
		const uint32_t k = uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
		h = hash_murmur3_one_32(k, h);
	}
	const uint8_t *tail = bytes + blocks * 4;
	uint32_t k = 0;
	switch (p_length & 3) {
		case 3:
			k ^= uint32_t(tail[2]) << 16;
			[[fallthrough]];
		case 2:
			k ^= uint32_t(tail[1]) << 8;
			[[fallthrough]];
		case 1:
			k ^= tail[0];
			k *= 0xCC9E2D51;
			k = hash_rotl32(k, 15);
			k *= 0x1B873593;
			h ^= k;
	}
	h ^= p_length;
	return hash_fmix32(h);
}
