// The ETC decompression hook: picks the block decoder by the image's format, decodes every
// level through the shared level walk (core/io/image_decompress) into RGBA8, and adopts the
// result at the size rounded up to whole blocks. Red-and-alpha images then move their alpha
// into green.
//
// Punch-through alpha (ETC2_RGB8A1) is decoded too, transparent pixels as (0, 0, 0, 0), so
// that callers that need plain pixels get them for every unsigned format of the family. The
// signed R11 and RG11 formats have no 8-bit unsigned form that would keep their meaning and
// are refused.

#include "modules/etcpak/image_decompress_etcpak.h"

#include "modules/etcpak/etc_block_decode.h"

#include "core/io/image_decompress.h"
#include "core/os/os.h"
#include "core/string/print_string.h"
#include "core/variant/vformat.h"

namespace {

bool etcpak_block_format(Image::Format p_format, ImageBlockFormat &r_format) {
	switch (p_format) {
		case Image::FORMAT_ETC:
		case Image::FORMAT_ETC2_RGB8:
			r_format = { etc_decode_block_rgb, 8, Image::FORMAT_RGBA8 };
			return true;
		case Image::FORMAT_ETC2_RGB8A1:
			r_format = { etc_decode_block_rgb_a1, 8, Image::FORMAT_RGBA8 };
			return true;
		case Image::FORMAT_ETC2_R11:
			r_format = { eac_decode_block_r11, 8, Image::FORMAT_RGBA8 };
			return true;
		case Image::FORMAT_ETC2_RG11:
			r_format = { eac_decode_block_rg11, 16, Image::FORMAT_RGBA8 };
			return true;
		case Image::FORMAT_ETC2_RGBA8:
		case Image::FORMAT_ETC2_RA_AS_RG:
			r_format = { etc_decode_block_rgba, 16, Image::FORMAT_RGBA8 };
			return true;
		default:
			return false;
	}
}

bool etcpak_verbose() {
	return OS::get_singleton() != nullptr && OS::get_singleton()->is_stdout_verbose();
}

} // namespace

void _decompress_etc(Image *p_image) {
	ERR_FAIL_NULL(p_image);
	const uint64_t start = OS::get_singleton() != nullptr ? OS::get_singleton()->get_ticks_msec() : 0;
	const Image::Format source_format = p_image->get_format();
	ImageBlockFormat block_format;
	if (!etcpak_block_format(source_format, block_format)) {
		ERR_FAIL_MSG(vformat("etcpak: Can't decompress image %s with an unknown format: %s.", p_image->get_path(), Image::get_format_name(source_format)));
	}

	const int32_t width = p_image->get_width();
	const int32_t height = p_image->get_height();
	const int32_t aligned_width = image_align_to_blocks(width);
	const int32_t aligned_height = image_align_to_blocks(height);
	if ((aligned_width != width || aligned_height != height) && etcpak_verbose()) {
		print_line(vformat("Compressed image (%s) has dimensions are not multiples of 4 (%dx%d), aligning to (%dx%d)", p_image->get_path(), width, height, aligned_width, aligned_height));
	}

	if (!image_adopt_decoded_blocks(*p_image, block_format, aligned_width, aligned_height)) {
		return;
	}
	if (source_format == Image::FORMAT_ETC2_RA_AS_RG) {
		p_image->convert_ra_rgba8_to_rg();
	}

	if (etcpak_verbose()) {
		print_line(vformat("etcpak: Decompression of %dx%d %s image %s with %d mipmaps took %d ms.", p_image->get_width(), p_image->get_height(),
				Image::get_format_name(source_format), p_image->get_path(), p_image->get_mipmap_count(), OS::get_singleton()->get_ticks_msec() - start));
	}
}
