#pragma once
// Data for the compression tests: compressible and incompressible bytes of any length, and
// a small Brotli stream made once with the reference encoder (the engine has none).

#include <cstdint>
#include <vector>

namespace compression_test_helpers {

// Text-like bytes with repeats at several distances, and an LCG tail that does not compress.
inline std::vector<uint8_t> mixed_bytes(size_t p_length, uint32_t p_seed = 7) {
	std::vector<uint8_t> bytes(p_length);
	uint32_t state = p_seed;
	for (size_t i = 0; i < p_length; i++) {
		state = state * 1664525u + 1013904223u;
		const bool noisy = (i / 700) % 3 == 2;
		bytes[i] = noisy ? uint8_t(state >> 24) : uint8_t("block-compressed engine data "[i % 29] + (i / 4096) % 3);
	}
	return bytes;
}

inline const char *brotli_plain_text() {
	return "Brotli streams are only ever read by the engine. Brotli streams are only ever read by the engine.";
}

inline std::vector<uint8_t> brotli_stream() {
	return { 0x1b, 0x60, 0x00, 0x00, 0x04, 0x6a, 0x72, 0xa4, 0x07, 0xf4, 0x02, 0x91, 0x05, 0x41, 0x5b, 0x5b, 0xdb, 0x17,
		0x38, 0xe4, 0xc0, 0xe5, 0x54, 0x66, 0x2d, 0x81, 0x80, 0x02, 0x8f, 0xe1, 0x73, 0x2d, 0x91, 0x5f, 0xe9, 0xf0, 0xfe, 0x34,
		0x21, 0xe2, 0x48, 0x17, 0xdc, 0x2c, 0x17, 0x84, 0xd9, 0x72, 0xf2, 0x94, 0x2e, 0xae, 0x42, 0x04 };
}

} // namespace compression_test_helpers
