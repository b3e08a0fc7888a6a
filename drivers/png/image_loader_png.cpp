// The ".png" loader and the PNG memory hooks of Image, all thin layers over
// PNGDriverCommon: a file is read whole from its current position (an ".image" file hands
// its embedded PNG this way) and decoded in one go.

#include "drivers/png/image_loader_png.h"

#include "drivers/png/png_driver_common.h"

#include "core/os/error_macros.h"

#include <cstring>

Error ImageLoaderPNG::load_image(Ref<Image> p_image, Ref<FileAccess> p_fileaccess, BitField<ImageFormatLoader::LoaderFlags> p_flags, float p_scale) {
	(void)p_scale;
	ERR_FAIL_COND_V(p_fileaccess.is_null(), ERR_INVALID_PARAMETER);
	const uint64_t buffer_size = p_fileaccess->get_length();
	Vector<uint8_t> file_buffer;
	const Error err = file_buffer.resize(int64_t(buffer_size));
	if (err != OK) {
		return err;
	}
	// From a position past 0 fewer bytes arrive; only those are decoded.
	const uint64_t read = buffer_size > 0 ? p_fileaccess->get_buffer(file_buffer.ptrw(), buffer_size) : 0;
	const bool force_linear = p_flags.has_flag(ImageFormatLoader::FLAG_FORCE_LINEAR);
	return PNGDriverCommon::png_to_image(file_buffer.ptr(), size_t(read), force_linear, p_image);
}

void ImageLoaderPNG::get_recognized_extensions(List<String> *p_extensions) const {
	p_extensions->push_back("png");
}

Ref<Image> ImageLoaderPNG::load_mem_png(const uint8_t *p_png, int32_t p_size) {
	Ref<Image> img;
	img.instantiate();
	// A negative size cannot come from a buffer; it decodes nothing.
	const Error err = PNGDriverCommon::png_to_image(p_png, p_size > 0 ? size_t(p_size) : 0, false, img);
	ERR_FAIL_COND_V(err, Ref<Image>());
	return img;
}

Ref<Image> ImageLoaderPNG::unpack_mem_png(const uint8_t *p_png, int32_t p_size) {
	ERR_FAIL_COND_V(p_size < 4, Ref<Image>());
	ERR_FAIL_COND_V(p_png[0] != 'P' || p_png[1] != 'N' || p_png[2] != 'G' || p_png[3] != ' ', Ref<Image>());
	return load_mem_png(&p_png[4], p_size - 4);
}

Ref<Image> ImageLoaderPNG::lossless_unpack_png(const Vector<uint8_t> &p_data) {
	// The hook takes a 32-bit size; a longer buffer is no pack this engine wrote.
	ERR_FAIL_COND_V(p_data.size() > INT32_MAX, Ref<Image>());
	return unpack_mem_png(p_data.ptr(), int32_t(p_data.size()));
}

Vector<uint8_t> ImageLoaderPNG::lossless_pack_png(const Ref<Image> &p_image) {
	Vector<uint8_t> out_buffer;
	ERR_FAIL_COND_V(out_buffer.resize(4) != OK, Vector<uint8_t>());
	memcpy(out_buffer.ptrw(), "PNG ", 4);
	ERR_FAIL_COND_V(PNGDriverCommon::image_to_png(p_image, out_buffer) != OK, Vector<uint8_t>());
	return out_buffer;
}

ImageLoaderPNG::ImageLoaderPNG() {
	Image::_png_mem_loader_func = load_mem_png;
	Image::_png_mem_unpacker_func = unpack_mem_png;
	Image::png_unpacker = lossless_unpack_png;
	Image::png_packer = lossless_pack_png;
}
