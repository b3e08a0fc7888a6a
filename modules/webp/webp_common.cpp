// WebP packing and unpacking over libwebp.
//
// Encoding: the picture is imported as ARGB (use_argb), sharp RGB-to-YUV conversion is on
// for lossy output, and lossless output runs in exact mode so that the colours of fully
// transparent pixels survive (compressed textures may rely on them when filtered). The
// effort (method) and the lossless quality come from the project settings, read on every
// pack; without a settings store (tools, tests) their defaults apply.
//
// Decoding asks libwebp for the features first and decodes straight into the pixel
// buffer of the new image; libwebp validates the whole file.

#include "modules/webp/webp_common.h"

#include "core/config/project_settings.h"
#include "core/math/math_funcs.h"
#include "core/os/error_macros.h"

#include <webp/decode.h>
#include <webp/encode.h>

#include <cstring>

namespace WebPCommon {

namespace {

// The project setting p_name, or p_default when there is no settings store or no such
// setting.
Variant webp_setting(const char *p_name, const Variant &p_default) {
	const ProjectSettings *settings = ProjectSettings::get_singleton();
	Variant value;
	if (settings == nullptr || !settings->resolve_setting(StringName(p_name), value)) {
		return p_default;
	}
	return value;
}

// Decodes p_size bytes whose features libwebp has read into a new pixel buffer, RGBA8 when
// the file has alpha, else RGB8 (r_format); false when the buffer cannot be had or the
// data does not decode.
bool webp_decode_pixels(const uint8_t *p_data, size_t p_size, const WebPBitstreamFeatures &p_features, Vector<uint8_t> &r_pixels, Image::Format &r_format) {
	const int64_t width = p_features.width;
	const int64_t height = p_features.height;
	const int64_t channels = p_features.has_alpha ? 4 : 3;
	if (width <= 0 || height <= 0 || r_pixels.resize(channels * width * height) != OK) {
		return false;
	}
	uint8_t *dst = r_pixels.ptrw();
	const size_t dst_size = size_t(r_pixels.size());
	const int stride = int(channels * width);
	const bool decoded = p_features.has_alpha
			? WebPDecodeRGBAInto(p_data, p_size, dst, dst_size, stride) != nullptr
			: WebPDecodeRGBInto(p_data, p_size, dst, dst_size, stride) != nullptr;
	r_format = p_features.has_alpha ? Image::FORMAT_RGBA8 : Image::FORMAT_RGB8;
	return decoded;
}

} // namespace

Vector<uint8_t> _webp_lossy_pack(const Ref<Image> &p_image, float p_quality) {
	ERR_FAIL_COND_V(p_image.is_null() || p_image->is_empty(), Vector<uint8_t>());
	return _webp_packer(p_image, CLAMP(p_quality * 100.0f, 0.0f, 100.0f), false);
}

Vector<uint8_t> _webp_lossless_pack(const Ref<Image> &p_image) {
	ERR_FAIL_COND_V(p_image.is_null() || p_image->is_empty(), Vector<uint8_t>());
	const float compression_factor = webp_setting("rendering/textures/webp_compression/lossless_compression_factor", 25.0f);
	return _webp_packer(p_image, CLAMP(compression_factor, 0.0f, 100.0f), true);
}

Vector<uint8_t> _webp_packer(const Ref<Image> &p_image, float p_quality, bool p_lossless) {
	ERR_FAIL_COND_V(p_image.is_null() || p_image->is_empty(), Vector<uint8_t>());
	const int32_t compression_method = CLAMP(int32_t(webp_setting("rendering/textures/webp_compression/compression_method", 2)), 0, 6);

	Ref<Image> img = p_image->duplicate();
	if (img->is_compressed()) {
		const Error error = img->decompress();
		ERR_FAIL_COND_V_MSG(error != OK, Vector<uint8_t>(), "Couldn't decompress image.");
	}
	// Alpha is detected on 8-bit RGBA, the only form in which every format's alpha can be
	// seen, and dropped only when no pixel uses it.
	if (img->get_format() != Image::FORMAT_RGB8) {
		img->convert(Image::FORMAT_RGBA8);
		if (img->detect_alpha() == Image::ALPHA_NONE) {
			img->convert(Image::FORMAT_RGB8);
		}
	}
	// Only the first level is written; the buffer may hold mipmaps after it.
	const int32_t width = img->get_width();
	const int32_t height = img->get_height();
	const Vector<uint8_t> data = img->get_data();
	const uint8_t *r = data.ptr();

	WebPConfig config;
	WebPPicture pic;
	if (!WebPConfigInit(&config) || !WebPPictureInit(&pic)) {
		ERR_FAIL_V(Vector<uint8_t>());
	}

	WebPMemoryWriter wrt;
	if (p_lossless) {
		config.lossless = 1;
		config.exact = 1;
	}
	config.method = compression_method;
	config.quality = p_quality;
	config.use_sharp_yuv = 1;
	pic.use_argb = 1;
	pic.width = width;
	pic.height = height;
	pic.writer = WebPMemoryWrite;
	pic.custom_ptr = &wrt;
	WebPMemoryWriterInit(&wrt);

	bool success_import = false;
	if (img->get_format() == Image::FORMAT_RGB8) {
		success_import = WebPPictureImportRGB(&pic, r, 3 * width);
	} else {
		success_import = WebPPictureImportRGBA(&pic, r, 4 * width);
	}
	bool success_encode = false;
	if (success_import) {
		success_encode = WebPEncode(&config, &pic);
	}
	WebPPictureFree(&pic);

	if (!success_import || !success_encode) {
		WebPMemoryWriterClear(&wrt);
		ERR_FAIL_V_MSG(Vector<uint8_t>(), "WebP packing failed.");
	}

	Vector<uint8_t> dst;
	if (dst.resize(int64_t(wrt.size)) != OK) {
		WebPMemoryWriterClear(&wrt);
		ERR_FAIL_V_MSG(Vector<uint8_t>(), "WebP packing failed.");
	}
	memcpy(dst.ptrw(), wrt.mem, wrt.size);
	WebPMemoryWriterClear(&wrt);
	return dst;
}

Ref<Image> _webp_unpack(const Vector<uint8_t> &p_buffer) {
	const int64_t size = p_buffer.size();
	ERR_FAIL_COND_V(size <= 0, Ref<Image>());
	// Read only as far as the buffer reaches: a short buffer fails the header check.
	uint8_t r[12] = {};
	memcpy(r, p_buffer.ptr(), size_t(MIN(size, int64_t(12))));
	ERR_FAIL_COND_V(r[0] != 'R' || r[1] != 'I' || r[2] != 'F' || r[3] != 'F' || r[8] != 'W' || r[9] != 'E' || r[10] != 'B' || r[11] != 'P', Ref<Image>());

	WebPBitstreamFeatures features;
	if (WebPGetFeatures(p_buffer.ptr(), size_t(size), &features) != VP8_STATUS_OK) {
		ERR_FAIL_V_MSG(Ref<Image>(), "Error unpacking WebP image.");
	}
	Vector<uint8_t> dst_image;
	Image::Format format = Image::FORMAT_RGB8;
	const bool errdec = !webp_decode_pixels(p_buffer.ptr(), size_t(size), features, dst_image, format);
	ERR_FAIL_COND_V_MSG(errdec, Ref<Image>(), "Failed decoding WebP image.");
	return memnew(Image(features.width, features.height, false, format, dst_image));
}

Error webp_load_image_from_buffer(Image *p_image, const uint8_t *p_buffer, int64_t p_buffer_len) {
	ERR_FAIL_NULL_V(p_image, ERR_INVALID_PARAMETER);
	WebPBitstreamFeatures features;
	if (p_buffer_len <= 0 || WebPGetFeatures(p_buffer, size_t(p_buffer_len), &features) != VP8_STATUS_OK) {
		ERR_FAIL_V(ERR_FILE_CORRUPT);
	}
	Vector<uint8_t> dst_image;
	Image::Format format = Image::FORMAT_RGB8;
	const bool errdec = !webp_decode_pixels(p_buffer, size_t(p_buffer_len), features, dst_image, format);
	ERR_FAIL_COND_V_MSG(errdec, ERR_FILE_CORRUPT, "Failed decoding WebP image.");
	p_image->set_data(features.width, features.height, false, format, dst_image);
	return OK;
}

} // namespace WebPCommon
