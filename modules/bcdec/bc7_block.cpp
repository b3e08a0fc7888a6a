// BC7: eight modes, told apart by the position of the first set bit. Each mode fixes the
// number of subsets, the partition, rotation and index-selection bits, the precision of
// the colour and alpha endpoints and their p-bits (one per endpoint or shared per subset),
// and one or two index sets. Endpoints are widened to 8 bits by repeating their top bits,
// interpolated with the 64ths of the weight tables, and a rotation then swaps alpha with
// one colour channel. A block without a mode bit in its first byte decodes to zeros.

#include "modules/bcdec/bc_block_decode.h"
#include "modules/bcdec/bptc_common.h"

#include <cstring>
#include <utility>

namespace {

using bcdec_internal::BptcBits;

struct Bc7Mode {
	uint8_t subsets;
	uint8_t partition_bits;
	uint8_t rotation_bits;
	uint8_t selection_bits;
	uint8_t color_bits;
	uint8_t alpha_bits;		// 0: the mode stores no alpha, which is then 255.
	uint8_t endpoint_pbits; // One p-bit for every endpoint.
	uint8_t shared_pbits;	// One p-bit for both endpoints of each subset.
	uint8_t index_bits;
	uint8_t second_index_bits; // 0: one index set for colour and alpha.
};

constexpr Bc7Mode bc7_modes[8] = {
	{ 3, 4, 0, 0, 4, 0, 1, 0, 3, 0 },
	{ 2, 6, 0, 0, 6, 0, 0, 1, 3, 0 },
	{ 3, 6, 0, 0, 5, 0, 0, 0, 2, 0 },
	{ 2, 6, 0, 0, 7, 0, 1, 0, 2, 0 },
	{ 1, 0, 2, 1, 5, 6, 0, 0, 2, 3 },
	{ 1, 0, 2, 0, 7, 8, 0, 0, 2, 2 },
	{ 1, 0, 0, 0, 7, 7, 1, 0, 4, 0 },
	{ 2, 6, 0, 0, 5, 5, 1, 0, 2, 0 },
};

// A p_bits-bit value (5 to 8) widened to 8 bits.
int32_t bc7_expand(uint32_t p_value, int32_t p_bits) {
	return int32_t(((p_value << (8 - p_bits)) | (p_value >> (2 * p_bits - 8))) & 0xff);
}

int32_t bc7_interpolate(int32_t p_e0, int32_t p_e1, int32_t p_weight) {
	return ((64 - p_weight) * p_e0 + p_weight * p_e1 + 32) >> 6;
}

} // namespace

void bc7_decode_block(const uint8_t *p_block, uint8_t *p_dst, int64_t p_pitch) {
	BptcBits bits(p_block);
	int32_t mode_index = 0;
	while (mode_index < 8 && bits.read(1) == 0) {
		mode_index++;
	}
	if (mode_index == 8) {
		for (int32_t y = 0; y < 4; y++) {
			memset(p_dst + y * p_pitch, 0, 16);
		}
		return;
	}
	const Bc7Mode &mode = bc7_modes[mode_index];
	const int32_t shape = int32_t(bits.read(mode.partition_bits));
	const uint32_t rotation = bits.read(mode.rotation_bits);
	const uint32_t selection = bits.read(mode.selection_bits);

	const int32_t endpoint_count = 2 * mode.subsets;
	uint32_t raw[6][4] = {};
	for (int32_t c = 0; c < 3; c++) {
		for (int32_t e = 0; e < endpoint_count; e++) {
			raw[e][c] = bits.read(mode.color_bits);
		}
	}
	if (mode.alpha_bits) {
		for (int32_t e = 0; e < endpoint_count; e++) {
			raw[e][3] = bits.read(mode.alpha_bits);
		}
	}
	uint32_t pbits[6] = {};
	if (mode.endpoint_pbits) {
		for (int32_t e = 0; e < endpoint_count; e++) {
			pbits[e] = bits.read(1);
		}
	} else if (mode.shared_pbits) {
		for (int32_t s = 0; s < mode.subsets; s++) {
			pbits[2 * s] = pbits[2 * s + 1] = bits.read(1);
		}
	}
	const bool has_pbits = mode.endpoint_pbits || mode.shared_pbits;
	int32_t endpoints[6][4];
	for (int32_t e = 0; e < endpoint_count; e++) {
		for (int32_t c = 0; c < 4; c++) {
			const int32_t stored_bits = c < 3 ? mode.color_bits : mode.alpha_bits;
			if (stored_bits == 0) {
				endpoints[e][c] = 255;
				continue;
			}
			const uint32_t value = has_pbits ? (raw[e][c] << 1) | pbits[e] : raw[e][c];
			endpoints[e][c] = bc7_expand(value, stored_bits + (has_pbits ? 1 : 0));
		}
	}

	uint8_t subsets[16];
	bool anchors[16];
	bcdec_internal::bptc_block_layout(mode.subsets, shape, subsets, anchors);
	uint32_t indices[16];
	for (int32_t i = 0; i < 16; i++) {
		indices[i] = bits.read(mode.index_bits - (anchors[i] ? 1 : 0));
	}
	uint32_t second_indices[16] = {};
	if (mode.second_index_bits) {
		for (int32_t i = 0; i < 16; i++) {
			second_indices[i] = bits.read(mode.second_index_bits - (i == 0 ? 1 : 0));
		}
	}

	const uint8_t *weights = bcdec_internal::bptc_weights(mode.index_bits);
	const uint8_t *second_weights = bcdec_internal::bptc_weights(mode.second_index_bits);
	for (int32_t i = 0; i < 16; i++) {
		const int32_t *e0 = endpoints[2 * subsets[i]];
		const int32_t *e1 = endpoints[2 * subsets[i] + 1];
		int32_t color_weight, alpha_weight;
		if (mode.second_index_bits == 0) {
			color_weight = alpha_weight = weights[indices[i]];
		} else if (selection == 0) {
			color_weight = weights[indices[i]];
			alpha_weight = second_weights[second_indices[i]];
		} else {
			color_weight = second_weights[second_indices[i]];
			alpha_weight = weights[indices[i]];
		}
		uint8_t pixel[4];
		for (int32_t c = 0; c < 3; c++) {
			pixel[c] = uint8_t(bc7_interpolate(e0[c], e1[c], color_weight));
		}
		pixel[3] = uint8_t(bc7_interpolate(e0[3], e1[3], alpha_weight));
		if (rotation > 0) {
			std::swap(pixel[3], pixel[rotation - 1]);
		}
		memcpy(p_dst + (i / 4) * p_pitch + (i % 4) * 4, pixel, 4);
	}
}
