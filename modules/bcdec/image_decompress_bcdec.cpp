// The BC decompression hook: picks the block decoder and the plain format by the image's
// format, decodes every level through the shared level walk (core/io/image_decompress),
// and adopts the result at the size rounded up to whole blocks.

#include "modules/bcdec/image_decompress_bcdec.h"

#include "modules/bcdec/bc_block_decode.h"

#include "core/io/image_decompress.h"
#include "core/os/os.h"
#include "core/string/print_string.h"
#include "core/variant/vformat.h"

namespace {

// Turns a block-compressed image into plain pixels in place. The format switch yields a descriptor
// of decoder, bytes per block and output format; the hook hands it with the block-aligned size to
// the shared level walk, then reorders channels for the one format that needs it. An unlisted
// format leaves the descriptor unset and stops the hook before the image is touched.
bool bcdec_block_format(Image::Format p_format, ImageBlockFormat &r_format) {
	switch (p_format) {
		case Image::FORMAT_DXT1:
			r_format = { bc1_decode_block, 8, Image::FORMAT_RGBA8 };
			return true;
		case Image::FORMAT_DXT3:
			r_format = { bc2_decode_block, 16, Image::FORMAT_RGBA8 };
			return true;
		case Image::FORMAT_DXT5:
		// Decodes like plain DXT5; the hook moves red and alpha into two channels afterwards.
		case Image::FORMAT_DXT5_RA_AS_RG:
			r_format = { bc3_decode_block, 16, Image::FORMAT_RGBA8 };
			return true;
		case Image::FORMAT_RGTC_R:
			r_format = { bc4_decode_block, 8, Image::FORMAT_R8 };
			return true;
		case Image::FORMAT_RGTC_RG:
			r_format = { bc5_decode_block, 16, Image::FORMAT_RG8 };
			return true;
		// The signed and unsigned forms need separate decoders, although both give half-float RGB.
		case Image::FORMAT_BPTC_RGBF:
			r_format = { bc6h_decode_block_signed, 16, Image::FORMAT_RGBH };
			return true;
		case Image::FORMAT_BPTC_RGBFU:
			r_format = { bc6h_decode_block_unsigned, 16, Image::FORMAT_RGBH };
			return true;
		case Image::FORMAT_BPTC_RGBA:
			r_format = { bc7_decode_block, 16, Image::FORMAT_RGBA8 };
			return true;
		default:
			return false;
	}
}

// The null check lets the hook run without an OS object, in which case it counts as not verbose.
bool bcdec_verbose() {
	return OS::get_singleton() != nullptr && OS::get_singleton()->is_stdout_verbose();
}

} // namespace

void image_decompress_bcdec(Image *p_image) {
	ERR_FAIL_NULL(p_image);
	// The 0 used without an OS object never reaches the timing message, which needs a verbose OS.
	const uint64_t start = OS::get_singleton() != nullptr ? OS::get_singleton()->get_ticks_msec() : 0;
	const Image::Format source_format = p_image->get_format();
	ImageBlockFormat block_format;
	if (!bcdec_block_format(source_format, block_format)) {
		ERR_FAIL_MSG("bcdec: Can't decompress unknown format: " + Image::get_format_name(source_format) + ".");
	}

	const int32_t width = p_image->get_width();
	const int32_t height = p_image->get_height();
	// Blocks cover 4x4 pixels, so a 5x6 image becomes 8x8 and keeps that size after decoding.
	const int32_t aligned_width = image_align_to_blocks(width);
	const int32_t aligned_height = image_align_to_blocks(height);
	if ((aligned_width != width || aligned_height != height) && bcdec_verbose()) {
		print_line(vformat("Compressed image's dimensions are not multiples of 4 (%dx%d), aligning to (%dx%d)", width, height, aligned_width, aligned_height));
	}

	if (!image_adopt_decoded_blocks(*p_image, block_format, aligned_width, aligned_height)) {
		return;
	}
	// Tests the format saved at the start, since the image itself holds RGBA8 by now. The
	// conversion relies on that layout, so it has to follow the decoding.
	if (source_format == Image::FORMAT_DXT5_RA_AS_RG) {
		p_image->convert_ra_rgba8_to_rg();
	}

	if (bcdec_verbose()) {
		print_line(vformat("bcdec: Decompression of a %dx%d %s image with %d mipmaps took %d ms.", p_image->get_width(), p_image->get_height(),
				Image::get_format_name(source_format), p_image->get_mipmap_count(), OS::get_singleton()->get_ticks_msec() - start));
	}
}
