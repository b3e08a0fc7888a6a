// PNG bytes to pixels and back through libpng's simplified API.
//
// Reading asks libpng for 8-bit components in RGBA order with palettes expanded, by
// clearing the linear, colour-map, BGR and alpha-first flags of the format it reports;
// what remains is one of the four 8-bit layouts the engine maps to an Image format.
// Writing sizes the output once with libpng's worst-case estimate, so a single write call
// normally suffices; it writes again only when libpng says it needs more room.
//
// libpng's own messages reach the log only as warnings (check_error); the success result of
// each libpng call decides what happens next.

#include "drivers/png/png_driver_common.h"

#include "core/os/error_macros.h"
#include "core/variant/vformat.h"

#include <png.h>

#include <cstring>

namespace PNGDriverCommon {

namespace {

// The format flags that the reader clears: 16-bit linear, colour-map, BGR, alpha-first.
constexpr png_uint_32 png_reader_cleared_flags = PNG_FORMAT_FLAG_LINEAR | PNG_FORMAT_FLAG_COLORMAP | PNG_FORMAT_FLAG_BGR | PNG_FORMAT_FLAG_AFIRST;
static_assert(png_reader_cleared_flags == 60, "the flags a PNG read clears");

} // namespace

// Reports libpng's message as a warning when the record carries an error.
static void check_error(const png_image &p_image) {
	const png_uint_32 failed = p_image.warning_or_error & 0x03;
	if (failed & PNG_IMAGE_ERROR) {
		// The message is a fixed array that libpng terminates; bound it anyway.
		char message[sizeof(p_image.message) + 1];
		memcpy(message, p_image.message, sizeof(p_image.message));
		message[sizeof(p_image.message)] = '\0';
		WARN_PRINT(message);
	}
}

Error png_to_image(const uint8_t *p_source, size_t p_size, bool p_force_linear, Ref<Image> p_image) {
	ERR_FAIL_COND_V(p_image.is_null(), ERR_INVALID_PARAMETER);
	png_image png_img;
	memset(&png_img, 0, sizeof(png_img));
	png_img.version = PNG_IMAGE_VERSION;

	bool success = png_image_begin_read_from_memory(&png_img, p_source, p_size);
	check_error(png_img);
	ERR_FAIL_COND_V(!success, ERR_FILE_CORRUPT);

	png_img.format &= ~png_reader_cleared_flags;
	Image::Format dest_format;
	switch (png_img.format) {
		case PNG_FORMAT_GRAY:
			dest_format = Image::FORMAT_L8;
			break;
		case PNG_FORMAT_GA:
			dest_format = Image::FORMAT_LA8;
			break;
		case PNG_FORMAT_RGB:
			dest_format = Image::FORMAT_RGB8;
			break;
		case PNG_FORMAT_RGBA:
			dest_format = Image::FORMAT_RGBA8;
			break;
		default:
			png_image_free(&png_img);
			ERR_FAIL_V_MSG(ERR_UNAVAILABLE, "Unsupported png format.");
	}

	// A PNG header may claim a picture far larger than an Image can hold; refuse it before
	// allocating, or the image would silently stay empty after a "successful" load.
	const int64_t width = png_img.width;
	const int64_t height = png_img.height;
	if (width > Image::MAX_WIDTH || height > Image::MAX_HEIGHT || width * height > Image::MAX_PIXELS) {
		png_image_free(&png_img);
		ERR_FAIL_V_MSG(ERR_INVALID_DATA, vformat("PNG image of %dx%d pixels is larger than an image can be.", width, height));
	}

	if (!p_force_linear) {
		// 16-bit images without gamma information are taken as sRGB-encoded when reduced.
		png_img.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
	}

	const int64_t stride = int64_t((png_img.format & 0x03) + 1) * width;
	Vector<uint8_t> buffer;
	const Error err = buffer.resize(stride * height);
	if (err != OK) {
		png_image_free(&png_img);
		return err;
	}

	success = png_image_finish_read(&png_img, nullptr, buffer.ptrw(), png_int_32(stride), nullptr);
	check_error(png_img);
	ERR_FAIL_COND_V(!success, ERR_FILE_CORRUPT);

	p_image->set_data(int32_t(width), int32_t(height), false, dest_format, buffer);
	return OK;
}

Error image_to_png(const Ref<Image> &p_image, Vector<uint8_t> &r_buffer) {
	ERR_FAIL_COND_V(p_image.is_null(), ERR_INVALID_PARAMETER);
	Ref<Image> source_image = p_image->duplicate();
	if (source_image->is_compressed()) {
		source_image->decompress();
	}
	ERR_FAIL_COND_V(source_image->is_compressed(), FAILED);

	png_image png_img;
	memset(&png_img, 0, sizeof(png_img));
	png_img.version = PNG_IMAGE_VERSION;
	png_img.width = png_uint_32(source_image->get_width());
	png_img.height = png_uint_32(source_image->get_height());

	switch (source_image->get_format()) {
		case Image::FORMAT_L8:
			png_img.format = PNG_FORMAT_GRAY;
			break;
		case Image::FORMAT_LA8:
			png_img.format = PNG_FORMAT_GA;
			break;
		case Image::FORMAT_RGB8:
			png_img.format = PNG_FORMAT_RGB;
			break;
		case Image::FORMAT_RGBA8:
			png_img.format = PNG_FORMAT_RGBA;
			break;
		default:
			// Alpha is detected on 8-bit RGBA, the only form in which every format's alpha
			// can be seen, and dropped only when no pixel uses it.
			source_image->convert(Image::FORMAT_RGBA8);
			if (source_image->detect_alpha() != Image::ALPHA_NONE) {
				png_img.format = PNG_FORMAT_RGBA;
			} else {
				source_image->convert(Image::FORMAT_RGB8);
				png_img.format = PNG_FORMAT_RGB;
			}
	}
	// An empty image has no pixels to write; libpng would refuse it, but only after reading
	// from the missing buffer.
	ERR_FAIL_COND_V_MSG(source_image->is_empty(), FAILED, "Can't write an empty image as PNG.");

	const Vector<uint8_t> image_data = source_image->get_data();
	const uint8_t *reader = image_data.ptr();

	const int64_t buffer_offset = r_buffer.size();
	const png_alloc_size_t png_size_estimate = PNG_IMAGE_PNG_SIZE_MAX(png_img);

	Error err = r_buffer.resize(buffer_offset + int64_t(png_size_estimate));
	ERR_FAIL_COND_V(err, err);

	png_alloc_size_t compressed_size = png_size_estimate;
	bool success = png_image_write_to_memory(&png_img, r_buffer.ptrw() + buffer_offset, &compressed_size, 0, reader, 0, nullptr);
	check_error(png_img);
	// On failure the caller's bytes are kept and nothing half-written is left after them.
	if (!success) {
		// libpng reports the size it needs when the estimate was too small; any other
		// failure is final.
		if (compressed_size <= png_size_estimate) {
			r_buffer.resize(buffer_offset);
		}
		ERR_FAIL_COND_V(compressed_size <= png_size_estimate, FAILED);
		err = r_buffer.resize(buffer_offset + int64_t(compressed_size));
		if (err != OK) {
			r_buffer.resize(buffer_offset);
		}
		ERR_FAIL_COND_V(err, err);
		success = png_image_write_to_memory(&png_img, r_buffer.ptrw() + buffer_offset, &compressed_size, 0, reader, 0, nullptr);
		check_error(png_img);
		if (!success) {
			r_buffer.resize(buffer_offset);
		}
		ERR_FAIL_COND_V(!success, FAILED);
	}

	err = r_buffer.resize(buffer_offset + int64_t(compressed_size));
	ERR_FAIL_COND_V(err, err);
	return OK;
}

} // namespace PNGDriverCommon
