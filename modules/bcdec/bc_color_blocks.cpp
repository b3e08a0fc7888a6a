// BC1 to BC5: the colour block (two RGB565 endpoints and sixteen 2-bit indices), the
// explicit 4-bit alpha block of BC2 and the interpolated channel block (two 8-bit endpoints
// and sixteen 3-bit indices) of BC3 alpha, BC4 and BC5.
//
// BC1 alone has the three-colour mode (first endpoint not above the second: a midpoint and
// transparent black); the colour blocks of BC2 and BC3 always interpolate four colours.

#include "modules/bcdec/bc_block_decode.h"

#include <cstring>

namespace {

uint32_t bc_read_u16(const uint8_t *p) {
	return uint32_t(p[0]) | (uint32_t(p[1]) << 8);
}

uint32_t bc_read_u32(const uint8_t *p) {
	return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// RGB565 to 8 bits a channel, the high bits repeated into the low ones.
void bc_expand_565(uint32_t p_color, uint8_t *r_rgb) {
	const uint32_t r = (p_color >> 11) & 31;
	const uint32_t g = (p_color >> 5) & 63;
	const uint32_t b = p_color & 31;
	r_rgb[0] = uint8_t((r << 3) | (r >> 2));
	r_rgb[1] = uint8_t((g << 2) | (g >> 4));
	r_rgb[2] = uint8_t((b << 3) | (b >> 2));
}

// Writes the colours (and, in BC1's three-colour mode, the alpha) of an 8-byte colour block.
void bc_decode_color(const uint8_t *p_block, uint8_t *p_dst, int64_t p_pitch, bool p_allow_three_colors) {
	const uint32_t c0 = bc_read_u16(p_block);
	const uint32_t c1 = bc_read_u16(p_block + 2);
	uint8_t palette[4][4];
	bc_expand_565(c0, palette[0]);
	bc_expand_565(c1, palette[1]);
	palette[0][3] = 255;
	palette[1][3] = 255;
	palette[2][3] = 255;
	palette[3][3] = 255;
	if (c0 > c1 || !p_allow_three_colors) {
		for (int32_t i = 0; i < 3; i++) {
			palette[2][i] = uint8_t((2 * palette[0][i] + palette[1][i] + 1) / 3);
			palette[3][i] = uint8_t((palette[0][i] + 2 * palette[1][i] + 1) / 3);
		}
	} else {
		for (int32_t i = 0; i < 3; i++) {
			palette[2][i] = uint8_t((palette[0][i] + palette[1][i] + 1) / 2);
			palette[3][i] = 0;
		}
		palette[3][3] = 0;
	}
	const uint32_t indices = bc_read_u32(p_block + 4);
	for (int32_t y = 0; y < 4; y++) {
		uint8_t *row = p_dst + y * p_pitch;
		for (int32_t x = 0; x < 4; x++) {
			const uint32_t index = (indices >> (2 * (y * 4 + x))) & 3;
			memcpy(row + x * 4, palette[index], 4);
		}
	}
}

// The eight-value palette of an interpolated channel block; signed endpoints are
// two's-complement bytes, -128 read as -127.
void bc_channel_palette(const uint8_t *p_block, bool p_signed, int32_t r_palette[8]) {
	int32_t e0, e1;
	if (p_signed) {
		e0 = int8_t(p_block[0]);
		e1 = int8_t(p_block[1]);
		e0 = e0 < -127 ? -127 : e0;
		e1 = e1 < -127 ? -127 : e1;
	} else {
		e0 = p_block[0];
		e1 = p_block[1];
	}
	r_palette[0] = e0;
	r_palette[1] = e1;
	// Division rounds toward zero, so round the magnitude to nearest on either side.
	const auto round_div = [](int32_t p_num, int32_t p_den) {
		return p_num >= 0 ? (p_num + p_den / 2) / p_den : -((-p_num + p_den / 2) / p_den);
	};
	if (e0 > e1) {
		for (int32_t i = 1; i <= 6; i++) {
			r_palette[i + 1] = round_div((7 - i) * e0 + i * e1, 7);
		}
	} else {
		for (int32_t i = 1; i <= 4; i++) {
			r_palette[i + 1] = round_div((5 - i) * e0 + i * e1, 5);
		}
		r_palette[6] = p_signed ? -127 : 0;
		r_palette[7] = p_signed ? 127 : 255;
	}
}

// Writes one channel of an 8-byte interpolated block into every p_stride-th byte.
void bc_decode_channel(const uint8_t *p_block, uint8_t *p_dst, int64_t p_pitch, int32_t p_stride, bool p_signed) {
	int32_t palette[8];
	bc_channel_palette(p_block, p_signed, palette);
	uint64_t indices = 0;
	for (int32_t i = 0; i < 6; i++) {
		indices |= uint64_t(p_block[2 + i]) << (8 * i);
	}
	for (int32_t y = 0; y < 4; y++) {
		uint8_t *row = p_dst + y * p_pitch;
		for (int32_t x = 0; x < 4; x++) {
			row[x * p_stride] = uint8_t(palette[(indices >> (3 * (y * 4 + x))) & 7]);
		}
	}
}

} // namespace

void bc1_decode_block(const uint8_t *p_block, uint8_t *p_dst, int64_t p_pitch) {
	bc_decode_color(p_block, p_dst, p_pitch, true);
}

void bc2_decode_block(const uint8_t *p_block, uint8_t *p_dst, int64_t p_pitch) {
	bc_decode_color(p_block + 8, p_dst, p_pitch, false);
	for (int32_t y = 0; y < 4; y++) {
		const uint32_t row_alpha = bc_read_u16(p_block + 2 * y);
		for (int32_t x = 0; x < 4; x++) {
			const uint32_t alpha = (row_alpha >> (4 * x)) & 15;
			p_dst[y * p_pitch + x * 4 + 3] = uint8_t(alpha * 17);
		}
	}
}

void bc3_decode_block(const uint8_t *p_block, uint8_t *p_dst, int64_t p_pitch) {
	bc_decode_color(p_block + 8, p_dst, p_pitch, false);
	bc_decode_channel(p_block, p_dst + 3, p_pitch, 4, false);
}

void bc4_decode_block(const uint8_t *p_block, uint8_t *p_dst, int64_t p_pitch) {
	bc_decode_channel(p_block, p_dst, p_pitch, 1, false);
}

void bc4_decode_block_signed(const uint8_t *p_block, uint8_t *p_dst, int64_t p_pitch) {
	bc_decode_channel(p_block, p_dst, p_pitch, 1, true);
}

void bc5_decode_block(const uint8_t *p_block, uint8_t *p_dst, int64_t p_pitch) {
	bc_decode_channel(p_block, p_dst, p_pitch, 2, false);
	bc_decode_channel(p_block + 8, p_dst + 1, p_pitch, 2, false);
}

void bc5_decode_block_signed(const uint8_t *p_block, uint8_t *p_dst, int64_t p_pitch) {
	bc_decode_channel(p_block, p_dst, p_pitch, 2, true);
	bc_decode_channel(p_block + 8, p_dst + 1, p_pitch, 2, true);
}
