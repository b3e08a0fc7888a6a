// The ASTC hook: one decompression-only library context per call, for one thread, decodes
// the stored chain level by level into the target format's chain of the same size. Every
// level's stored bytes are checked to hold its whole block grid before the library sees
// them, so a short buffer ends the loop instead of a read past it.
//
// Each level is decoded into its own place in the target buffer; the library writes 8-bit
// or half-float components, whose alignment the buffer always meets, so no level needs a
// scratch copy.

#include "modules/astcenc/image_compress_astcenc.h"

#include "core/io/image.h"
#include "core/os/os.h"
#include "core/string/print_string.h"
#include "core/variant/vformat.h"

#include <astcenc.h>

namespace {

// Frees the context on every way out of the hook.
struct AstcContextHolder {
	astcenc_context *context = nullptr;
	~AstcContextHolder() {
		if (context != nullptr) {
			astcenc_context_free(context);
		}
	}
};

} // namespace

void _decompress_astc(Image *p_image) {
	ERR_FAIL_NULL(p_image);
	const uint64_t start = OS::get_singleton() != nullptr ? OS::get_singleton()->get_ticks_msec() : 0;
	const Image::Format source_format = p_image->get_format();
	const bool is_astc = source_format >= Image::FORMAT_ASTC_4x4 && source_format <= Image::FORMAT_ASTC_8x8_HDR;
	if (!is_astc) {
		ERR_FAIL_MSG(vformat("astcenc: Cannot decompress Image with a non-ASTC format: %s.", Image::get_format_name(source_format)));
	}
	ERR_FAIL_COND_MSG(p_image->is_empty(), "Cannot decompress an empty image.");

	const bool is_hdr = source_format == Image::FORMAT_ASTC_4x4_HDR || source_format == Image::FORMAT_ASTC_8x8_HDR;
	const uint32_t block_edge = (source_format == Image::FORMAT_ASTC_8x8 || source_format == Image::FORMAT_ASTC_8x8_HDR) ? 8 : 4;
	const Image::Format target_format = is_hdr ? Image::FORMAT_RGBAH : Image::FORMAT_RGBA8;

	astcenc_config config;
	astcenc_error status = astcenc_config_init(is_hdr ? ASTCENC_PRF_HDR : ASTCENC_PRF_LDR, block_edge, block_edge, 1, ASTCENC_PRE_MEDIUM, ASTCENC_FLG_DECOMPRESS_ONLY, &config);
	ERR_FAIL_COND_MSG(status != ASTCENC_SUCCESS, vformat("astcenc: Configuration initialization failed: %s.", astcenc_get_error_string(status)));
	AstcContextHolder holder;
	status = astcenc_context_alloc(&config, 1, &holder.context);
	ERR_FAIL_COND_MSG(status != ASTCENC_SUCCESS, vformat("astcenc: Context allocation failed: %s.", astcenc_get_error_string(status)));

	const int32_t width = p_image->get_width();
	const int32_t height = p_image->get_height();
	const bool mipmaps = p_image->has_mipmaps();
	const int64_t target_size = Image::get_data_size_for(width, height, target_format, mipmaps);
	Vector<uint8_t> target;
	ERR_FAIL_COND_MSG(target_size <= 0 || target.resize_zeroed(target_size) != OK, vformat("Cannot allocate %d bytes for a decompressed %dx%d image.", target_size, width, height));

	const uint8_t *src = p_image->ptr();
	const int64_t src_size = p_image->get_data_size();
	uint8_t *dst = target.ptrw();
	const int32_t levels = mipmaps ? Image::get_mipmap_levels_for_size(width, height) : 0;
	const astcenc_swizzle swizzle = { ASTCENC_SWZ_R, ASTCENC_SWZ_G, ASTCENC_SWZ_B, ASTCENC_SWZ_A };
	for (int32_t level = 0; level <= levels; level++) {
		const int64_t src_offset = Image::get_mipmap_offset_for(width, height, source_format, level);
		const int64_t src_end = level < levels ? Image::get_mipmap_offset_for(width, height, source_format, level + 1) : src_size;
		int32_t level_width, level_height;
		const int64_t dst_offset = Image::get_mipmap_offset_and_dims_for(width, height, target_format, level, level_width, level_height);
		const int64_t blocks = ((int64_t(level_width) + block_edge - 1) / block_edge) * ((int64_t(level_height) + block_edge - 1) / block_edge);
		const int64_t dst_level_size = Image::get_data_size_for(level_width, level_height, target_format);
		ERR_BREAK_MSG(src_end > src_size || src_end - src_offset < blocks * 16 || dst_offset + dst_level_size > target_size,
				vformat("astcenc: Level %d of the %dx%d image is cut short.", level, width, height));

		void *slice = dst + dst_offset;
		astcenc_image image;
		image.dim_x = uint32_t(level_width);
		image.dim_y = uint32_t(level_height);
		image.dim_z = 1;
		image.data_type = is_hdr ? ASTCENC_TYPE_F16 : ASTCENC_TYPE_U8;
		image.data = &slice;
		status = astcenc_decompress_image(holder.context, src + src_offset, size_t(src_end - src_offset), &image, &swizzle, 0);
		ERR_BREAK_MSG(status != ASTCENC_SUCCESS, vformat("astcenc: ASTC decompression failed: %s.", astcenc_get_error_string(status)));
		astcenc_decompress_reset(holder.context);
	}

	p_image->set_data(width, height, mipmaps, target_format, target);

	if (OS::get_singleton() != nullptr && OS::get_singleton()->is_stdout_verbose()) {
		print_line(vformat("astcenc: Decompression took %d ms.", OS::get_singleton()->get_ticks_msec() - start));
	}
}
