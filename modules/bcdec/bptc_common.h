#pragma once
// What BC6H and BC7 share: the bit reader over a 16-byte block (fields are packed from the
// lowest bit of the first byte up), the partition shapes of two and three subsets with
// their anchor pixels, and the interpolation weights of 2-, 3- and 4-bit indices.

#include <cstdint>

namespace bcdec_internal {

struct BptcBits {
	uint64_t low = 0;
	uint64_t high = 0;
	int32_t position = 0;

	explicit BptcBits(const uint8_t *p_block) {
		for (int32_t i = 0; i < 8; i++) {
			low |= uint64_t(p_block[i]) << (8 * i);
			high |= uint64_t(p_block[8 + i]) << (8 * i);
		}
	}

	// The next p_count bits (at most 32); bits past the block read as zero.
	uint32_t read(int32_t p_count) {
		uint64_t value;
		if (position >= 128) {
			value = 0;
		} else if (position >= 64) {
			value = high >> (position - 64);
		} else if (position == 0) {
			value = low;
		} else {
			value = (low >> position) | (high << (64 - position));
		}
		position += p_count;
		return uint32_t(value & ((uint64_t(1) << p_count) - 1));
	}
};

// The subset of each pixel (0 to 15, row by row) in shape p_shape of p_subsets (1, 2 or 3),
// and whether the pixel is its subset's anchor, whose index is stored one bit short (its
// top bit is zero). One call a block keeps the table walks out of the pixel loops.
void bptc_block_layout(int32_t p_subsets, int32_t p_shape, uint8_t r_subsets[16], bool r_anchors[16]);
// The weights (of 64) of the second endpoint for indices of p_bits bits (2, 3 or 4).
const uint8_t *bptc_weights(int32_t p_bits);

} // namespace bcdec_internal
