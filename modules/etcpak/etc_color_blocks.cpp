// ETC1 and ETC2 colour blocks. The top 32 bits hold the colours and mode bits, the low 32 the
// 2-bit pixel indices (most significant bits of all sixteen pixels in bits 16 to 31).
//
// Individual mode: two 4-bit colours. Differential mode: a 5-bit colour and a 3-bit signed
// delta to the second; a delta that carries a channel out of 0..31 switches to ETC2's T
// (red overflows), H (green) or planar (blue) mode. The halves (two 2x4 or 4x2 sub-blocks,
// by the flip bit) add a per-pixel modifier from one of eight tables; T and H modes pick one
// of four paint colours instead; planar mode interpolates three 6/7/6-bit colours over the
// block. With punch-through alpha the differential bit means "opaque": when it is clear,
// index 2 is transparent black and no mode but planar uses the table's smaller modifier.

#include "modules/etcpak/etc_block_decode.h"

#include <cstring>

namespace {

constexpr int32_t etc_modifiers[8][2] = {
	{ 2, 8 }, { 5, 17 }, { 9, 29 }, { 13, 42 }, { 18, 60 }, { 24, 80 }, { 33, 106 }, { 47, 183 }
};

constexpr int32_t etc_distances[8] = { 3, 6, 11, 16, 23, 32, 41, 64 };

uint64_t etc_read_be64(const uint8_t *p) {
	uint64_t v = 0;
	for (int32_t i = 0; i < 8; i++) {
		v = (v << 8) | p[i];
	}
	return v;
}

uint32_t etc_bits(uint64_t p_word, int32_t p_low, int32_t p_count) {
	return uint32_t((p_word >> p_low) & ((uint64_t(1) << p_count) - 1));
}

uint8_t etc_clamp(int32_t p_value) {
	return uint8_t(p_value < 0 ? 0 : (p_value > 255 ? 255 : p_value));
}

int32_t etc_expand4(uint32_t p_value) {
	return int32_t(p_value * 17);
}

int32_t etc_expand5(uint32_t p_value) {
	return int32_t((p_value << 3) | (p_value >> 2));
}

int32_t etc_expand6(uint32_t p_value) {
	return int32_t((p_value << 2) | (p_value >> 4));
}

int32_t etc_expand7(uint32_t p_value) {
	return int32_t((p_value << 1) | (p_value >> 6));
}

// The 2-bit index of pixel (x, y).
uint32_t etc_pixel_index(uint64_t p_word, int32_t p_x, int32_t p_y) {
	const int32_t j = p_x * 4 + p_y;
	return (etc_bits(p_word, 16 + j, 1) << 1) | etc_bits(p_word, j, 1);
}

void etc_put(uint8_t *p_dst, int64_t p_pitch, int32_t p_x, int32_t p_y, int32_t p_r, int32_t p_g, int32_t p_b, uint8_t p_a) {
	uint8_t *px = p_dst + p_y * p_pitch + p_x * 4;
	px[0] = etc_clamp(p_r);
	px[1] = etc_clamp(p_g);
	px[2] = etc_clamp(p_b);
	px[3] = p_a;
}

// Writes each pixel's colour from the table of its half (columns 0-1 and 2-3, or with
// p_flip rows 0-1 and 2-3), chosen by its 2-bit index.
void etc_write_indexed(uint64_t p_word, const uint8_t (*p_first)[4], const uint8_t (*p_second)[4], bool p_flip, uint8_t *p_dst, int64_t p_pitch) {
	for (int32_t y = 0; y < 4; y++) {
		uint8_t *row = p_dst + y * p_pitch;
		for (int32_t x = 0; x < 4; x++) {
			const bool second = p_flip ? y >= 2 : x >= 2;
			memcpy(row + x * 4, (second ? p_second : p_first)[etc_pixel_index(p_word, x, y)], 4);
		}
	}
}

void etc_decode_planar(uint64_t p_word, uint8_t *p_dst, int64_t p_pitch) {
	const int32_t ro = etc_expand6(etc_bits(p_word, 57, 6));
	const int32_t go = etc_expand7((etc_bits(p_word, 56, 1) << 6) | etc_bits(p_word, 49, 6));
	const int32_t bo = etc_expand6((etc_bits(p_word, 48, 1) << 5) | (etc_bits(p_word, 43, 2) << 3) | etc_bits(p_word, 39, 3));
	const int32_t rh = etc_expand6((etc_bits(p_word, 34, 5) << 1) | etc_bits(p_word, 32, 1));
	const int32_t gh = etc_expand7(etc_bits(p_word, 25, 7));
	const int32_t bh = etc_expand6(etc_bits(p_word, 19, 6));
	const int32_t rv = etc_expand6(etc_bits(p_word, 13, 6));
	const int32_t gv = etc_expand7(etc_bits(p_word, 6, 7));
	const int32_t bv = etc_expand6(etc_bits(p_word, 0, 6));
	for (int32_t y = 0; y < 4; y++) {
		for (int32_t x = 0; x < 4; x++) {
			etc_put(p_dst, p_pitch, x, y,
					(x * (rh - ro) + y * (rv - ro) + 4 * ro + 2) >> 2,
					(x * (gh - go) + y * (gv - go) + 4 * go + 2) >> 2,
					(x * (bh - bo) + y * (bv - bo) + 4 * bo + 2) >> 2, 255);
		}
	}
}

// T and H modes: four paint colours, chosen per pixel by its index.
void etc_decode_paint(uint64_t p_word, bool p_h_mode, bool p_punch_through, uint8_t *p_dst, int64_t p_pitch) {
	int32_t c1[3], c2[3];
	int32_t distance;
	if (!p_h_mode) {
		c1[0] = etc_expand4((etc_bits(p_word, 59, 2) << 2) | etc_bits(p_word, 56, 2));
		c1[1] = etc_expand4(etc_bits(p_word, 52, 4));
		c1[2] = etc_expand4(etc_bits(p_word, 48, 4));
		c2[0] = etc_expand4(etc_bits(p_word, 44, 4));
		c2[1] = etc_expand4(etc_bits(p_word, 40, 4));
		c2[2] = etc_expand4(etc_bits(p_word, 36, 4));
		distance = etc_distances[(etc_bits(p_word, 34, 2) << 1) | etc_bits(p_word, 32, 1)];
	} else {
		const uint32_t r1 = etc_bits(p_word, 59, 4);
		const uint32_t g1 = (etc_bits(p_word, 56, 3) << 1) | etc_bits(p_word, 52, 1);
		const uint32_t b1 = (etc_bits(p_word, 51, 1) << 3) | etc_bits(p_word, 47, 3);
		const uint32_t r2 = etc_bits(p_word, 43, 4);
		const uint32_t g2 = etc_bits(p_word, 39, 4);
		const uint32_t b2 = etc_bits(p_word, 35, 4);
		// The order of the two colours carries the distance index's lowest bit.
		const uint32_t order = ((r1 << 8) | (g1 << 4) | b1) >= ((r2 << 8) | (g2 << 4) | b2) ? 1 : 0;
		distance = etc_distances[(etc_bits(p_word, 34, 1) << 2) | (etc_bits(p_word, 32, 1) << 1) | order];
		c1[0] = etc_expand4(r1);
		c1[1] = etc_expand4(g1);
		c1[2] = etc_expand4(b1);
		c2[0] = etc_expand4(r2);
		c2[1] = etc_expand4(g2);
		c2[2] = etc_expand4(b2);
	}
	int32_t paint[4][3];
	for (int32_t c = 0; c < 3; c++) {
		if (!p_h_mode) {
			paint[0][c] = c1[c];
			paint[1][c] = c2[c] + distance;
			paint[2][c] = c2[c];
			paint[3][c] = c2[c] - distance;
		} else {
			paint[0][c] = c1[c] + distance;
			paint[1][c] = c1[c] - distance;
			paint[2][c] = c2[c] + distance;
			paint[3][c] = c2[c] - distance;
		}
	}
	uint8_t colors[4][4];
	for (int32_t i = 0; i < 4; i++) {
		etc_put(colors[i], 0, 0, 0, paint[i][0], paint[i][1], paint[i][2], 255);
	}
	if (p_punch_through) {
		memset(colors[2], 0, 4);
	}
	etc_write_indexed(p_word, colors, colors, false, p_dst, p_pitch);
}

// Decodes the colour block, reading bit 33 as the differential bit or, with punch-through
// alpha, as the opaque bit.
void etc_decode_color(const uint8_t *p_block, uint8_t *p_dst, int64_t p_pitch, bool p_punch_through_alpha) {
	const uint64_t word = etc_read_be64(p_block);
	const bool diff_bit = etc_bits(word, 33, 1) != 0;
	// With punch-through alpha the bit says "opaque" and the block is always differential.
	const bool differential = p_punch_through_alpha || diff_bit;
	const bool transparent_index = p_punch_through_alpha && !diff_bit;

	int32_t base[2][3];
	if (differential) {
		for (int32_t c = 0; c < 3; c++) {
			const int32_t value = int32_t(etc_bits(word, 59 - 8 * c, 5));
			int32_t delta = int32_t(etc_bits(word, 56 - 8 * c, 3));
			delta = delta >= 4 ? delta - 8 : delta;
			const int32_t second = value + delta;
			if (second < 0 || second > 31) {
				if (c == 2) {
					etc_decode_planar(word, p_dst, p_pitch);
				} else {
					etc_decode_paint(word, c == 1, transparent_index, p_dst, p_pitch);
				}
				return;
			}
			base[0][c] = etc_expand5(uint32_t(value));
			base[1][c] = etc_expand5(uint32_t(second));
		}
	} else {
		for (int32_t c = 0; c < 3; c++) {
			base[0][c] = etc_expand4(etc_bits(word, 60 - 8 * c, 4));
			base[1][c] = etc_expand4(etc_bits(word, 56 - 8 * c, 4));
		}
	}
	// The four colours of each half, by pixel index.
	const uint32_t tables[2] = { etc_bits(word, 37, 3), etc_bits(word, 34, 3) };
	uint8_t colors[2][4][4];
	for (int32_t half = 0; half < 2; half++) {
		const int32_t *modifiers = etc_modifiers[tables[half]];
		for (int32_t index = 0; index < 4; index++) {
			int32_t modifier = (transparent_index && index == 0) ? 0 : modifiers[index & 1];
			modifier = (index & 2) ? -modifier : modifier;
			etc_put(colors[half][index], 0, 0, 0, base[half][0] + modifier, base[half][1] + modifier, base[half][2] + modifier, 255);
		}
		if (transparent_index) {
			memset(colors[half][2], 0, 4);
		}
	}
	etc_write_indexed(word, colors[0], colors[1], etc_bits(word, 32, 1) != 0, p_dst, p_pitch);
}

} // namespace

void etc_decode_block_rgb(const uint8_t *p_block, uint8_t *p_dst, int64_t p_pitch) {
	etc_decode_color(p_block, p_dst, p_pitch, false);
}

void etc_decode_block_rgb_a1(const uint8_t *p_block, uint8_t *p_dst, int64_t p_pitch) {
	etc_decode_color(p_block, p_dst, p_pitch, true);
}
