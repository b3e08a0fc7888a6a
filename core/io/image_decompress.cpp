// The shared level walk of the block decompressors; the design is in image_decompress.h.

#include "core/io/image_decompress.h"

#include "core/os/error_macros.h"
#include "core/variant/vformat.h"

#include <cstring>

namespace {

// The widest target pixel is RGBH's six bytes.
constexpr int32_t DECOMPRESS_MAX_PIXEL_BYTES = 8;

// Decodes the blocks of one stored level into its target level. p_available is how many
// bytes of the stored buffer remain from the level's start; blocks past it are left zero.
void decompress_block_level(const ImageBlockFormat &p_format, int32_t p_pixel_bytes, const uint8_t *p_src, int64_t p_available,
		int32_t p_src_width, int32_t p_src_height, uint8_t *p_dst, int32_t p_dst_width, int32_t p_dst_height) {
	// Rounds up so that a partial block counts as a whole one: a side of 17 gives (17 + 3) / 4 = 5
	// blocks.
	const int64_t blocks_x = (int64_t(p_src_width) + 3) / 4;
	const int64_t blocks_y = (int64_t(p_src_height) + 3) / 4;
	// The division drops a block that is cut off at the buffer's end: 40 bytes of 16-byte blocks
	// count as 2.
	const int64_t blocks_available = p_available / p_format.block_bytes;
	const int64_t pitch = int64_t(p_dst_width) * p_pixel_bytes;
	// The decoder writes a full 4x4 block, so the scratch is sized for sixteen of the widest
	// pixels accepted by image_decode_block_levels.
	uint8_t scratch[4 * 4 * DECOMPRESS_MAX_PIXEL_BYTES];
	const int64_t scratch_pitch = 4 * int64_t(p_pixel_bytes);

	for (int64_t by = 0; by < blocks_y; by++) {
		const int64_t y = by * 4;
		if (y >= p_dst_height) {
			return;
		}
		for (int64_t bx = 0; bx < blocks_x; bx++) {
			const int64_t index = by * blocks_x + bx;
			// Blocks are visited in stored order, so once one is missing the later ones are too
			// and the level ends here.
			if (index >= blocks_available) {
				return;
			}
			const int64_t x = bx * 4;
			// Ends this row of blocks and not the level, since the next row may still have blocks
			// inside the target.
			if (x >= p_dst_width) {
				break;
			}
			const uint8_t *block = p_src + index * p_format.block_bytes;
			uint8_t *dst = p_dst + y * pitch + x * p_pixel_bytes;
			if (x + 4 <= p_dst_width && y + 4 <= p_dst_height) {
				p_format.decode(block, dst, pitch);
				continue;
			}
			p_format.decode(block, scratch, scratch_pitch);
			const int64_t rows = MIN(int64_t(4), p_dst_height - y);
			// In a level 10 pixels wide, the block at x = 8 keeps two pixels of each row; writing
			// four would run into the next row.
			const size_t row_bytes = size_t(MIN(int64_t(4), p_dst_width - x) * p_pixel_bytes);
			for (int64_t row = 0; row < rows; row++) {
				memcpy(dst + row * pitch, scratch + row * scratch_pitch, row_bytes);
			}
		}
	}
}

} // namespace

Error image_decode_block_levels(const Image &p_image, const ImageBlockFormat &p_format, int32_t p_width, int32_t p_height, Vector<uint8_t> &r_target) {
	ERR_FAIL_COND_V(p_format.decode == nullptr || p_format.block_bytes <= 0, ERR_INVALID_PARAMETER);
	ERR_FAIL_COND_V_MSG(p_image.is_empty(), ERR_INVALID_PARAMETER, "Cannot decompress an empty image.");
	ERR_FAIL_COND_V(p_width < p_image.get_width() || p_height < p_image.get_height(), ERR_INVALID_PARAMETER);
	const int32_t pixel_bytes = Image::get_format_pixel_bytes(p_format.target);
	// The upper bound protects the scratch block of decompress_block_level.
	ERR_FAIL_COND_V(pixel_bytes <= 0 || pixel_bytes > DECOMPRESS_MAX_PIXEL_BYTES || Image::is_format_compressed(p_format.target), ERR_INVALID_PARAMETER);

	const bool mipmaps = p_image.has_mipmaps();
	const int64_t target_size = Image::get_data_size_for(p_width, p_height, p_format.target, mipmaps);
	ERR_FAIL_COND_V(target_size <= 0, ERR_INVALID_PARAMETER);
	Vector<uint8_t> target;
	ERR_FAIL_COND_V_MSG(target.resize_zeroed(target_size) != OK, ERR_OUT_OF_MEMORY,
			vformat("Cannot allocate %d bytes for a decompressed %dx%d image.", target_size, p_width, p_height));

	const uint8_t *src = p_image.ptr();
	const int64_t src_size = p_image.get_data_size();
	uint8_t *dst = target.ptrw();
	// The stored chain's levels; the rounded chain has at least as many.
	const int32_t levels = p_image.get_mipmap_count();
	for (int32_t level = 0; level <= levels; level++) {
		int32_t src_width, src_height, dst_width, dst_height;
		// Both offsets use the same level index but their own size and format, since the two
		// chains can differ in level sizes.
		const int64_t src_offset = Image::get_mipmap_offset_and_dims_for(p_image.get_width(), p_image.get_height(), p_image.get_format(), level, src_width, src_height);
		const int64_t dst_offset = Image::get_mipmap_offset_and_dims_for(p_width, p_height, p_format.target, level, dst_width, dst_height);
		// Later levels start further on, so none of them can hold data either.
		if (src_offset >= src_size) {
			break;
		}
		const int64_t dst_level_size = Image::get_data_size_for(dst_width, dst_height, p_format.target);
		DEV_ASSERT(dst_offset + dst_level_size <= target_size);
		if (dst_offset + dst_level_size > target_size) {
			break;
		}
		decompress_block_level(p_format, pixel_bytes, src + src_offset, src_size - src_offset, src_width, src_height,
				dst + dst_offset, dst_width, dst_height);
	}
	// Assigned last, so a failure leaves the caller's buffer untouched.
	r_target = target;
	return OK;
}

bool image_adopt_decoded_blocks(Image &p_image, const ImageBlockFormat &p_format, int32_t p_width, int32_t p_height) {
	Vector<uint8_t> pixels;
	if (image_decode_block_levels(p_image, p_format, p_width, p_height, pixels) != OK) {
		return false;
	}
	// The mipmap flag comes from the image because the decoded buffer was laid out with that same
	// flag.
	p_image.set_data(p_width, p_height, p_image.has_mipmaps(), p_format.target, pixels);
	// set_data reports a refused shape and leaves the image as it was.
	return p_image.get_format() == p_format.target;
}
