// EAC blocks: an 8-bit base, a 4-bit multiplier, a 4-bit choice of one of sixteen modifier
// tables, and sixteen 3-bit indices into it. The 8-bit alpha of ETC2 RGBA adds
// modifier × multiplier to the base; the 11-bit R11 and RG11 channels work eight times
// finer (base × 8 + 4, modifier × multiplier × 8, or the bare modifier when the multiplier
// is 0) and are clamped to 0..2047 before they are narrowed to 8 bits.

#include "modules/etcpak/etc_block_decode.h"

namespace {

constexpr int8_t eac_modifiers[16][8] = {
	{ -3, -6, -9, -15, 2, 5, 8, 14 },
	{ -3, -7, -10, -13, 2, 6, 9, 12 },
	{ -2, -5, -8, -13, 1, 4, 7, 12 },
	{ -2, -4, -6, -13, 1, 3, 5, 12 },
	{ -3, -6, -8, -12, 2, 5, 7, 11 },
	{ -3, -7, -9, -11, 2, 6, 8, 10 },
	{ -4, -7, -8, -11, 3, 6, 7, 10 },
	{ -3, -5, -8, -11, 2, 4, 7, 10 },
	{ -2, -6, -8, -10, 1, 5, 7, 9 },
	{ -2, -5, -8, -10, 1, 4, 7, 9 },
	{ -2, -4, -8, -10, 1, 3, 7, 9 },
	{ -2, -5, -7, -10, 1, 4, 6, 9 },
	{ -3, -4, -7, -10, 2, 3, 6, 9 },
	{ -1, -2, -3, -10, 0, 1, 2, 9 },
	{ -4, -6, -8, -9, 3, 5, 7, 8 },
	{ -3, -5, -7, -9, 2, 4, 6, 8 },
};

uint64_t eac_read_be64(const uint8_t *p) {
	uint64_t v = 0;
	for (int32_t i = 0; i < 8; i++) {
		v = (v << 8) | p[i];
	}
	return v;
}

// Writes one channel of the block into byte p_channel of each RGBA8 pixel.
void eac_decode_channel(const uint8_t *p_block, uint8_t *p_dst, int64_t p_pitch, int32_t p_channel, bool p_eleven_bits) {
	const uint64_t word = eac_read_be64(p_block);
	const int32_t base = int32_t(word >> 56);
	const int32_t multiplier = int32_t((word >> 52) & 15);
	const int8_t *modifiers = eac_modifiers[(word >> 48) & 15];
	for (int32_t x = 0; x < 4; x++) {
		for (int32_t y = 0; y < 4; y++) {
			const int32_t j = x * 4 + y;
			const int32_t modifier = modifiers[(word >> (45 - 3 * j)) & 7];
			int32_t value;
			if (p_eleven_bits) {
				value = base * 8 + 4 + (multiplier == 0 ? modifier : modifier * multiplier * 8);
				value = value < 0 ? 0 : (value > 2047 ? 2047 : value);
				value = (value * 255 + 1023) / 2047;
			} else {
				value = base + modifier * multiplier;
				value = value < 0 ? 0 : (value > 255 ? 255 : value);
			}
			p_dst[y * p_pitch + x * 4 + p_channel] = uint8_t(value);
		}
	}
}

// Sets the channels that an EAC-only block does not carry.
void eac_fill_missing(uint8_t *p_dst, int64_t p_pitch, int32_t p_from_channel) {
	for (int32_t y = 0; y < 4; y++) {
		for (int32_t x = 0; x < 4; x++) {
			uint8_t *px = p_dst + y * p_pitch + x * 4;
			for (int32_t c = p_from_channel; c < 3; c++) {
				px[c] = 0;
			}
			px[3] = 255;
		}
	}
}

} // namespace

void etc_decode_block_rgba(const uint8_t *p_block, uint8_t *p_dst, int64_t p_pitch) {
	etc_decode_block_rgb(p_block + 8, p_dst, p_pitch);
	eac_decode_channel(p_block, p_dst, p_pitch, 3, false);
}

void eac_decode_block_r11(const uint8_t *p_block, uint8_t *p_dst, int64_t p_pitch) {
	eac_fill_missing(p_dst, p_pitch, 1);
	eac_decode_channel(p_block, p_dst, p_pitch, 0, true);
}

void eac_decode_block_rg11(const uint8_t *p_block, uint8_t *p_dst, int64_t p_pitch) {
	eac_fill_missing(p_dst, p_pitch, 2);
	eac_decode_channel(p_block, p_dst, p_pitch, 0, true);
	eac_decode_channel(p_block + 8, p_dst, p_pitch, 1, true);
}
