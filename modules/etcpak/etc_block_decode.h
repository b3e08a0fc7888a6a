#pragma once
// Decoders of single 4x4 blocks of ETC1, ETC2 and EAC. Every one writes RGBA8 pixels: four
// rows of four, rows p_pitch bytes apart. Blocks are read as big-endian 64-bit words, and
// the per-pixel indices run down the columns (pixel (x, y) is index x * 4 + y), as the
// formats store them. No bit pattern is invalid: ETC1's overflowing differential colours
// are ETC2's T, H and planar modes, and ETC1 data decodes identically through ETC2.
//
// The 11-bit EAC channels are narrowed to 8 bits by rounding v * 255 / 2047; the missing
// channels of R11 (green, blue) and RG11 (blue) are 0 and alpha is 255.

#include <cstdint>

// ETC1 or ETC2 RGB (8 bytes): alpha 255.
void etc_decode_block_rgb(const uint8_t *p_block, uint8_t *p_dst, int64_t p_pitch);
// ETC2 RGB with punch-through alpha (8 bytes): transparent pixels are (0, 0, 0, 0).
void etc_decode_block_rgb_a1(const uint8_t *p_block, uint8_t *p_dst, int64_t p_pitch);
// ETC2 RGBA (16 bytes): the EAC alpha block, then the ETC2 colour block.
void etc_decode_block_rgba(const uint8_t *p_block, uint8_t *p_dst, int64_t p_pitch);
// EAC R11 (8 bytes) and RG11 (16 bytes: red, then green), unsigned.
void eac_decode_block_r11(const uint8_t *p_block, uint8_t *p_dst, int64_t p_pitch);
void eac_decode_block_rg11(const uint8_t *p_block, uint8_t *p_dst, int64_t p_pitch);
