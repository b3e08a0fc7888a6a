#pragma once
// Decoders of single 4x4 blocks of the BC1 to BC7 families. Each takes one stored block and
// writes four rows of four pixels, rows p_pitch bytes apart, so that a block can land
// straight in an image row or in a 4x4 scratch block. None reads more than its block size
// (8 bytes for BC1 and BC4, 16 for the others) or writes outside its 4x4 pixels, and every
// bit pattern decodes to something: reserved BC6H and BC7 modes give zero pixels, as the
// formats define.
//
// Pixels are RGBA8 for BC1, BC2, BC3 and BC7; one byte a pixel for BC4 and two for BC5
// (the second channel from the block's last 8 bytes); three half floats (R, G, B) for BC6H.
// The signed BC4 and BC5 forms write two's-complement bytes (-127 to 127).
//
// Interpolated colours round to nearest: BC1 to BC3 thirds and halves of the 8-bit
// expanded endpoints, BC4 and BC5 sevenths and fifths, BC6H and BC7 the 64ths of their
// weight tables.

#include <cstdint>

void bc1_decode_block(const uint8_t *p_block, uint8_t *p_dst, int64_t p_pitch);
void bc2_decode_block(const uint8_t *p_block, uint8_t *p_dst, int64_t p_pitch);
void bc3_decode_block(const uint8_t *p_block, uint8_t *p_dst, int64_t p_pitch);
void bc4_decode_block(const uint8_t *p_block, uint8_t *p_dst, int64_t p_pitch);
void bc4_decode_block_signed(const uint8_t *p_block, uint8_t *p_dst, int64_t p_pitch);
void bc5_decode_block(const uint8_t *p_block, uint8_t *p_dst, int64_t p_pitch);
void bc5_decode_block_signed(const uint8_t *p_block, uint8_t *p_dst, int64_t p_pitch);
void bc6h_decode_block_unsigned(const uint8_t *p_block, uint8_t *p_dst, int64_t p_pitch);
void bc6h_decode_block_signed(const uint8_t *p_block, uint8_t *p_dst, int64_t p_pitch);
void bc7_decode_block(const uint8_t *p_block, uint8_t *p_dst, int64_t p_pitch);
