#pragma once
// Keys and hashers that put the hash containers into the states worth testing.

#include <cstdint>
#include <string>

namespace hash_test {

// mix_int32 of this key is 1, the hash that key 0 (which mixes to 0) is stored under.
constexpr uint32_t KEY_HASHING_TO_ONE = 0x0d61f40c;

// Places key k at home slot k mod capacity, so that tests can build clusters on purpose.
struct IdentityHasher {
	static uint32_t hash(uint32_t p_key) { return p_key; }
};

// Many keys per hash: long clusters and many equal stored hashes.
struct CollidingHasher {
	static uint32_t hash(uint32_t p_key) { return p_key % 37; }
};

// Test keys of a class type without a member hash(): short std::strings also point into
// themselves, which catches containers that move keys as raw bytes.
struct StdStringHasher {
	static uint32_t hash(const std::string &p_key) {
		uint32_t h = 5381;
		for (unsigned char c : p_key) {
			h = h * 33 + c;
		}
		return h;
	}
};

} // namespace hash_test
