// The codec entry points of Image. Image knows no file format and no block compression:
// codecs fill the static hooks when they start, and these operations only check their
// arguments, call the hook and adopt its result. A missing hook answers with a fixed
// result, for the optional modules with a report that names the module to enable.
//
// Hooks receive a shallow copy of the image (the pixel buffer is shared, not copied), so an
// image that lives outside a Ref is never handed out as a counted reference.

#include "core/io/image.h"

#include "core/io/image_loader.h"
#include "core/io/resource_uid.h"
#include "core/os/error_macros.h"
#include "core/variant/vformat.h"

#include <cstdint>

// Connects Image to codecs through static function pointers that start out null. Loads decode into
// a separate image and adopt it only on success, so a failed load leaves the current contents
// alone. Saves pass the hook a counted copy made by _shallow_copy. Compression differs from both:
// its hooks get this image itself and rewrite it in place. A codec has to set its hook before the
// matching operation is called, and the pointers are shared by all images.
Image::ImageMemLoadFunc Image::_png_mem_loader_func = nullptr;
Image::ImageMemLoadFunc Image::_jpg_mem_loader_func = nullptr;
Image::ImageMemLoadFunc Image::_webp_mem_loader_func = nullptr;
Image::ImageMemLoadFunc Image::_tga_mem_loader_func = nullptr;
Image::ImageMemLoadFunc Image::_bmp_mem_loader_func = nullptr;
Image::ImageMemLoadFunc Image::_ktx_mem_loader_func = nullptr;
// Has its own type because vector images are rasterized at a scale, which the other loaders don't
// take.
Image::ScalableImageMemLoadFunc Image::_svg_scalable_mem_loader_func = nullptr;
Image::ImageMemLoadFunc Image::_png_mem_unpacker_func = nullptr;
Image::ImageMemLoadFunc Image::basis_universal_unpacker_ptr = nullptr;

// Each save format has two hooks, one that writes to a path and one that returns bytes. They are
// tested separately, so a codec that sets only one leaves the other operation unavailable.
Image::SavePNGFunc Image::save_png_func = nullptr;
Image::SavePNGBufferFunc Image::save_png_buffer_func = nullptr;
Image::SaveJPGFunc Image::save_jpg_func = nullptr;
Image::SaveJPGBufferFunc Image::save_jpg_buffer_func = nullptr;
Image::SaveWebPFunc Image::save_webp_func = nullptr;
Image::SaveWebPBufferFunc Image::save_webp_buffer_func = nullptr;
Image::SaveEXRFunc Image::save_exr_func = nullptr;
Image::SaveEXRBufferFunc Image::save_exr_buffer_func = nullptr;

// The hooks returning void can't report a failure. The two GPU hooks return an Error, which is
// what lets compress_from_channels fall back to the CPU.
void (*Image::_image_compress_bc_func)(Image *, UsedChannels) = nullptr;
Error (*Image::_image_compress_bc_gpu_func)(Image *, UsedChannels) = nullptr;
void (*Image::_image_compress_etc1_func)(Image *) = nullptr;
void (*Image::_image_compress_etc2_func)(Image *, UsedChannels) = nullptr;
void (*Image::_image_compress_bptc_func)(Image *, UsedChannels) = nullptr;
Error (*Image::_image_compress_bptc_gpu_func)(Image *, UsedChannels) = nullptr;
void (*Image::_image_compress_astc_func)(Image *, ASTCFormat) = nullptr;

// These hooks exchange whole byte vectors, unlike the memory loaders above, which take a pointer
// and a length.
Vector<uint8_t> (*Image::png_packer)(const Ref<Image> &) = nullptr;
Ref<Image> (*Image::png_unpacker)(const Vector<uint8_t> &) = nullptr;
Vector<uint8_t> (*Image::webp_lossy_packer)(const Ref<Image> &, float) = nullptr;
Vector<uint8_t> (*Image::webp_lossless_packer)(const Ref<Image> &) = nullptr;
Ref<Image> (*Image::webp_unpacker)(const Vector<uint8_t> &) = nullptr;
Vector<uint8_t> (*Image::basis_universal_packer)(const Ref<Image> &, UsedChannels) = nullptr;
Ref<Image> (*Image::basis_universal_unpacker)(const Vector<uint8_t> &) = nullptr;

// Setting this to false makes compress_from_channels skip the GPU hooks even where they are set.
bool Image::compress_with_gpu = true;

// Gives hooks a counted reference without creating one to this image, which might then be freed
// when the count reaches zero. A new field that describes the pixels has to be copied here too,
// and in compute_image_metrics, which copies the same fields itself.
Ref<Image> Image::_shallow_copy() const {
	Ref<Image> copy;
	copy.instantiate();
	copy->format = format;
	copy->width = width;
	copy->height = height;
	copy->mipmaps = mipmaps;
	copy->data = data;
	return copy;
}

// --- Loads ---------------------------------------------------------------------------------

Error Image::load(const String &p_path) {
	const String path = ResourceUID::ensure_path(p_path);
	// Loaded into a new image and adopted on success, so a failed load leaves this one as
	// it was, and this image (which may live outside a Ref) is never handed to a loader.
	Ref<Image> loaded;
	loaded.instantiate();
	const Error err = ImageLoader::load_image(path, loaded);
	// The loader's error is passed on without a further report, unlike in load_from_file.
	if (err == OK) {
		copy_internals_from(loaded);
	}
	return err;
}

Ref<Image> Image::load_from_file(const String &p_path) {
	const String path = ResourceUID::ensure_path(p_path);
	Ref<Image> image;
	image.instantiate();
	const Error err = ImageLoader::load_image(path, image);
	if (err != OK) {
		// The image created above is dropped here, so callers get a null reference and never a
		// partly loaded image.
		ERR_FAIL_V_MSG(Ref<Image>(), vformat("Failed to load image. Error %d", err));
	}
	return image;
}

// Shared by the loaders that need only bytes. Empty input, a missing loader and an oversized
// buffer give ERR_INVALID_PARAMETER, and a loader that returns null gives ERR_PARSE_ERROR. This
// image is replaced only after all of those checks.
Error Image::_load_from_buffer(const Vector<uint8_t> &p_array, ImageMemLoadFunc p_loader) {
	const int64_t buffer_size = p_array.size();
	ERR_FAIL_COND_V(buffer_size == 0, ERR_INVALID_PARAMETER);
	ERR_FAIL_NULL_V(p_loader, ERR_INVALID_PARAMETER);
	// The loaders take a 32-bit size; a longer buffer would reach them truncated.
	ERR_FAIL_COND_V_MSG(buffer_size > INT32_MAX, ERR_INVALID_PARAMETER, vformat("Cannot decode an image buffer of %d bytes; at most 2147483647 are accepted.", buffer_size));
	Ref<Image> image = p_loader(p_array.ptr(), int32_t(buffer_size));
	ERR_FAIL_COND_V(image.is_null(), ERR_PARSE_ERROR);
	copy_internals_from(image);
	return OK;
}

// There is no check for a missing codec here, so for PNG, JPG and WebP it surfaces as
// ERR_INVALID_PARAMETER from _load_from_buffer.
Error Image::load_png_from_buffer(const Vector<uint8_t> &p_array) {
	return _load_from_buffer(p_array, _png_mem_loader_func);
}

Error Image::load_jpg_from_buffer(const Vector<uint8_t> &p_array) {
	return _load_from_buffer(p_array, _jpg_mem_loader_func);
}

Error Image::load_webp_from_buffer(const Vector<uint8_t> &p_array) {
	return _load_from_buffer(p_array, _webp_mem_loader_func);
}

// The optional formats test their hook before the buffer, so a missing module gives
// ERR_UNAVAILABLE even for an empty array.
Error Image::load_tga_from_buffer(const Vector<uint8_t> &p_array) {
	ERR_FAIL_NULL_V_MSG(_tga_mem_loader_func, ERR_UNAVAILABLE,
			"The TGA module isn't enabled. Recompile the Vexon editor or export template binary with the `module_tga_enabled=yes` SCons option.");
	return _load_from_buffer(p_array, _tga_mem_loader_func);
}

Error Image::load_bmp_from_buffer(const Vector<uint8_t> &p_array) {
	ERR_FAIL_NULL_V_MSG(_bmp_mem_loader_func, ERR_UNAVAILABLE,
			"The BMP module isn't enabled. Recompile the Vexon editor or export template binary with the `module_bmp_enabled=yes` SCons option.");
	return _load_from_buffer(p_array, _bmp_mem_loader_func);
}

Error Image::load_ktx_from_buffer(const Vector<uint8_t> &p_array) {
	ERR_FAIL_NULL_V_MSG(_ktx_mem_loader_func, ERR_UNAVAILABLE,
			"The KTX module isn't enabled. Recompile the Vexon editor or export template binary with the `module_ktx_enabled=yes` SCons option.");
	return _load_from_buffer(p_array, _ktx_mem_loader_func);
}

// Repeats the checks of _load_from_buffer because that helper can't carry a scale to the hook. The
// scale is passed on unchecked.
Error Image::load_svg_from_buffer(const Vector<uint8_t> &p_array, float p_scale) {
	ERR_FAIL_NULL_V_MSG(_svg_scalable_mem_loader_func, ERR_UNAVAILABLE,
			"The SVG module isn't enabled. Recompile the Vexon editor or export template binary with the `module_svg_enabled=yes` SCons option.");
	const int64_t buffer_size = p_array.size();
	ERR_FAIL_COND_V(buffer_size == 0, ERR_INVALID_PARAMETER);
	ERR_FAIL_COND_V_MSG(buffer_size > INT32_MAX, ERR_INVALID_PARAMETER, vformat("Cannot decode an image buffer of %d bytes; at most 2147483647 are accepted.", buffer_size));
	Ref<Image> image = _svg_scalable_mem_loader_func(p_array.ptr(), int32_t(buffer_size), p_scale);
	ERR_FAIL_COND_V(image.is_null(), ERR_PARSE_ERROR);
	copy_internals_from(image);
	return OK;
}

// The hook reads bytes, so the text is encoded as UTF-8 first and the buffer is sized by encoded
// length, not by characters: an "é" takes two bytes. An empty string becomes an empty buffer,
// which load_svg_from_buffer refuses.
Error Image::load_svg_from_string(const String &p_svg_str, float p_scale) {
	const CharString utf8 = p_svg_str.utf8();
	Vector<uint8_t> bytes;
	ERR_FAIL_COND_V(bytes.resize(utf8.length()) != OK, ERR_OUT_OF_MEMORY);
	// With nothing to copy, memcpy is skipped, since its pointers must be valid even for a length
	// of zero.
	if (utf8.length() > 0) {
		memcpy(bytes.ptrw(), utf8.get_data(), size_t(utf8.length()));
	}
	return load_svg_from_buffer(bytes, p_scale);
}

// --- Saves ---------------------------------------------------------------------------------

Error Image::save_png(const String &p_path) const {
	if (save_png_func == nullptr) {
		return ERR_UNAVAILABLE;
	}
	return save_png_func(p_path, _shallow_copy());
}

Vector<uint8_t> Image::save_png_to_buffer() const {
	if (save_png_buffer_func == nullptr) {
		return Vector<uint8_t>();
	}
	return save_png_buffer_func(_shallow_copy());
}

// The quality reaches the codec as given; only the WebP saves check its range here.
Error Image::save_jpg(const String &p_path, float p_quality) const {
	if (save_jpg_func == nullptr) {
		return ERR_UNAVAILABLE;
	}
	return save_jpg_func(p_path, _shallow_copy(), p_quality);
}

Vector<uint8_t> Image::save_jpg_to_buffer(float p_quality) const {
	if (save_jpg_buffer_func == nullptr) {
		return Vector<uint8_t>();
	}
	return save_jpg_buffer_func(_shallow_copy(), p_quality);
}

Error Image::save_exr(const String &p_path, bool p_grayscale) const {
	if (save_exr_func == nullptr) {
		return ERR_UNAVAILABLE;
	}
	return save_exr_func(p_path, _shallow_copy(), p_grayscale);
}

Vector<uint8_t> Image::save_exr_to_buffer(bool p_grayscale) const {
	if (save_exr_buffer_func == nullptr) {
		return Vector<uint8_t>();
	}
	return save_exr_buffer_func(_shallow_copy(), p_grayscale);
}

Error Image::save_webp(const String &p_path, bool p_lossy, float p_quality) const {
	if (save_webp_func == nullptr) {
		return ERR_UNAVAILABLE;
	}
	// The negated form also refuses NaN, for which both comparisons are false. Lossless saves skip
	// the test, so a quality of 5.0 is refused only when p_lossy is true. The hook is tested
	// first, so without a codec the answer is ERR_UNAVAILABLE whatever the quality.
	ERR_FAIL_COND_V_MSG(p_lossy && !(0.0f <= p_quality && p_quality <= 1.0f), ERR_INVALID_PARAMETER,
			vformat("The WebP lossy quality was set to %f, which is not valid. WebP lossy quality must be between 0.0 and 1.0 (inclusive).", p_quality));
	return save_webp_func(p_path, _shallow_copy(), p_lossy, p_quality);
}

Vector<uint8_t> Image::save_webp_to_buffer(bool p_lossy, float p_quality) const {
	if (save_webp_buffer_func == nullptr) {
		return Vector<uint8_t>();
	}
	ERR_FAIL_COND_V_MSG(p_lossy && !(0.0f <= p_quality && p_quality <= 1.0f), Vector<uint8_t>(),
			vformat("The WebP lossy quality was set to %f, which is not valid. WebP lossy quality must be between 0.0 and 1.0 (inclusive).", p_quality));
	return save_webp_buffer_func(_shallow_copy(), p_lossy, p_quality);
}

// --- Compression ---------------------------------------------------------------------------

Error Image::compress(CompressMode p_mode, CompressSource p_source, ASTCFormat p_astc_format) {
	// Scripts can pass any integer as an enum, so both values are checked before
	// detect_used_channels and the hooks see them.
	ERR_FAIL_INDEX_V_MSG(p_mode, COMPRESS_MAX, ERR_INVALID_PARAMETER, "Invalid compress mode.");
	ERR_FAIL_INDEX_V_MSG(p_source, COMPRESS_SOURCE_MAX, ERR_INVALID_PARAMETER, "Invalid compress source.");
	// For an empty image, detection reports an error and answers RGBA, and the call below then
	// returns ERR_INVALID_DATA.
	return compress_from_channels(p_mode, detect_used_channels(p_source), p_astc_format);
}

// Tries a GPU hook where one applies, then the CPU hook for the mode. OK from a CPU hook means
// only that it ran; a caller that must know whether the image changed has to look at its format.
Error Image::compress_from_channels(CompressMode p_mode, UsedChannels p_channels, ASTCFormat p_astc_format) {
	ERR_FAIL_COND_V(data.is_empty(), ERR_INVALID_DATA);

	if (compress_with_gpu) {
		// Any result but OK falls through to the CPU hook with this same image, so a failing GPU
		// hook must leave the pixels as they were.
		if (p_mode == COMPRESS_S3TC && _image_compress_bc_gpu_func != nullptr && _image_compress_bc_gpu_func(this, p_channels) == OK) {
			return OK;
		}
		// Depends on the Format order, in which the float and half formats run from FORMAT_RF to
		// FORMAT_RGBE9995. An RGBA8 image compressed to BPTC therefore goes straight to the CPU.
		const bool float_format = format >= FORMAT_RF && format <= FORMAT_RGBE9995;
		if (p_mode == COMPRESS_BPTC && float_format && _image_compress_bptc_gpu_func != nullptr && _image_compress_bptc_gpu_func(this, p_channels) == OK) {
			return OK;
		}
	}

	switch (p_mode) {
		case COMPRESS_S3TC:
			ERR_FAIL_NULL_V(_image_compress_bc_func, ERR_UNAVAILABLE);
			_image_compress_bc_func(this, p_channels);
			return OK;
		case COMPRESS_ETC:
			ERR_FAIL_NULL_V(_image_compress_etc1_func, ERR_UNAVAILABLE);
			// The ETC hook takes no channel hint, so p_channels has no effect in this mode.
			_image_compress_etc1_func(this);
			return OK;
		case COMPRESS_ETC2:
			ERR_FAIL_NULL_V(_image_compress_etc2_func, ERR_UNAVAILABLE);
			_image_compress_etc2_func(this, p_channels);
			return OK;
		case COMPRESS_BPTC:
			ERR_FAIL_NULL_V(_image_compress_bptc_func, ERR_UNAVAILABLE);
			_image_compress_bptc_func(this, p_channels);
			return OK;
		case COMPRESS_ASTC:
			ERR_FAIL_NULL_V(_image_compress_astc_func, ERR_UNAVAILABLE);
			// ASTC gets the block format in place of the channels.
			_image_compress_astc_func(this, p_astc_format);
			return OK;
		// compress has already refused this value, but direct callers of compress_from_channels
		// can still pass it.
		case COMPRESS_MAX:
			ERR_FAIL_V(ERR_INVALID_PARAMETER);
	}
	return OK;
}
