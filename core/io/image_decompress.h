#pragma once
// The level walk that the block decompressor modules share: every stored level of a
// block-compressed image is decoded, 4x4 block by block, into a zeroed buffer laid out as
// the target format's mipmap chain of the image's size rounded up to whole blocks.
//
// The rounded chain is not always the stored one halved: a 17x17 image rounds to 20x20,
// whose second level is 10x10 (3x3 blocks) where the stored one is 8x8 (2x2 blocks), and a
// 5x5 image has one level fewer than its 8x8 rounding. So each stored level is decoded into
// the target level of the same index and clipped to it; whatever the stored chain does not
// cover (the extra last level, the margin of a larger level) stays zero. Every block read
// is checked against the image's buffer, so no stored shape can read past it.
//
// Blocks that lie wholly inside their target level are decoded in place; only those at the
// right and bottom edges go through a 4x4 scratch block.

#include "core/io/image.h"

// Decodes one 4x4 block into p_dst: four rows of four pixels, rows p_pitch bytes apart.
typedef void (*ImageBlockDecodeFunc)(const uint8_t *p_block, uint8_t *p_dst, int64_t p_pitch);

struct ImageBlockFormat {
	ImageBlockDecodeFunc decode = nullptr;
	int32_t block_bytes = 0;					// Bytes of one stored 4x4 block: 8 or 16.
	Image::Format target = Image::FORMAT_RGBA8; // The plain format the blocks decode to.
};

// The side rounded up to whole 4x4 blocks.
inline int32_t image_align_to_blocks(int32_t p_size) {
	return (p_size + 3) & ~3;
}

// Decodes every level of p_image into r_target, the chain of p_width x p_height (the
// image's size aligned to blocks) in p_format.target, with mipmaps when p_image has them.
// Fails, with a report, only when the target cannot be allocated or the shape is refused.
Error image_decode_block_levels(const Image &p_image, const ImageBlockFormat &p_format, int32_t p_width, int32_t p_height, Vector<uint8_t> &r_target);

// Decodes p_image's levels as image_decode_block_levels does and makes them the image's
// data. False, with the image as it was, when decoding or the new shape was refused (each
// reports why).
bool image_adopt_decoded_blocks(Image &p_image, const ImageBlockFormat &p_format, int32_t p_width, int32_t p_height);
