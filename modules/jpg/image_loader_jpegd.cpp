// The ".jpg" loader and the JPEG hooks of Image, over the libjpeg wrappers of
// jpeg_library: a file is read whole from its current position and decoded row by row
// straight into the new image's buffer; saving converts a copy of the image to RGB8 and
// streams its rows to the encoder.
//
// Decoding prints nothing: callers see the error code alone (ERR_CANT_OPEN when no decoder
// can start on the data, ERR_FILE_CORRUPT for the rest). Unlike a stream that always
// answers "written", the file stream passes a failed write on, so a full disk or a closed
// file is reported instead of leaving a truncated JPEG behind a success.

#include "modules/jpg/image_loader_jpegd.h"

#include "core/math/math_funcs.h"
#include "core/os/error_macros.h"
#include "core/variant/vformat.h"

#include <cstring>

bool ImageLoaderJPGOSFile::put_buf(const uint8_t *p_buf, int64_t p_len) {
	return f->store_buffer(p_buf, uint64_t(p_len)) && f->get_error() == OK;
}

bool ImageLoaderJPGOSBuffer::put_buf(const uint8_t *p_buf, int64_t p_len) {
	const int64_t base = buffer->size();
	if (buffer->resize(base + p_len) != OK) {
		return false;
	}
	memcpy(buffer->ptrw() + base, p_buf, size_t(p_len));
	return true;
}

Error decode_jpeg_buffer(Image *p_image, const uint8_t *p_buffer, int64_t p_buffer_len) {
	if (p_image == nullptr || p_buffer_len <= 0) {
		return ERR_CANT_OPEN;
	}
	JPEGHeader header;
	JPEGDecoding *decoding = jpeg_decoding_begin(p_buffer, size_t(p_buffer_len), header);
	if (decoding == nullptr) {
		return ERR_CANT_OPEN;
	}
	const int64_t width = header.width;
	const int64_t height = header.height;
	// A header may claim more pixels than an image can hold; refuse before allocating.
	const bool too_large = width > Image::MAX_WIDTH || height > Image::MAX_HEIGHT || width * height > Image::MAX_PIXELS;
	Vector<uint8_t> data;
	if ((header.components != 1 && header.components != 3) || too_large || width <= 0 || height <= 0 || data.resize(width * height * header.components) != OK) {
		jpeg_decoding_finish(decoding, nullptr);
		return ERR_FILE_CORRUPT;
	}
	if (!jpeg_decoding_finish(decoding, data.ptrw())) {
		return ERR_FILE_CORRUPT;
	}
	const Image::Format format = header.components == 1 ? Image::FORMAT_L8 : Image::FORMAT_RGB8;
	p_image->set_data(int32_t(width), int32_t(height), false, format, data);
	return OK;
}

Error ImageLoaderJPG::load_image(Ref<Image> p_image, Ref<FileAccess> f, BitField<ImageFormatLoader::LoaderFlags> p_flags, float p_scale) {
	(void)p_flags;
	(void)p_scale;
	ERR_FAIL_COND_V(f.is_null(), ERR_INVALID_PARAMETER);
	const uint64_t src_image_len = f->get_length();
	ERR_FAIL_COND_V(src_image_len == 0, ERR_FILE_CORRUPT);
	Vector<uint8_t> src_image;
	const Error err = src_image.resize(int64_t(src_image_len));
	if (err != OK) {
		return err;
	}
	// From a position past 0 fewer bytes arrive; only those are decoded.
	const uint64_t read = f->get_buffer(src_image.ptrw(), src_image_len);
	return decode_jpeg_buffer(p_image.ptr(), src_image.ptr(), int64_t(read));
}

void ImageLoaderJPG::get_recognized_extensions(List<String> *p_extensions) const {
	p_extensions->push_back("jpg");
	p_extensions->push_back("jpeg");
}

static Ref<Image> _jpegd_mem_loader_func(const uint8_t *p_jpeg, int32_t p_size) {
	Ref<Image> img;
	img.instantiate();
	const Error err = decode_jpeg_buffer(img.ptr(), p_jpeg, p_size);
	ERR_FAIL_COND_V(err, Ref<Image>());
	return img;
}

Error _jpgd_save_to_output_stream(JPGOutputStream *p_output, const Ref<Image> &p_img, float p_quality) {
	ERR_FAIL_COND_V(p_img.is_null() || p_img->is_empty(), ERR_INVALID_PARAMETER);
	Ref<Image> image = p_img->duplicate();
	if (image->is_compressed()) {
		const Error error = image->decompress();
		ERR_FAIL_COND_V(error != OK, error);
	}
	if (image->get_format() != Image::FORMAT_RGB8) {
		image = image->duplicate();
		image->convert(Image::FORMAT_RGB8);
	}
	// Truncated, not rounded: 0.855 encodes at 85.
	const int32_t quality = int32_t(CLAMP(p_quality * 100.0f, 1.0f, 100.0f));

	// Only the first level is written; the buffer may hold mipmaps after it.
	const Vector<uint8_t> data = image->get_data();
	switch (jpeg_encode_rgb(*p_output, data.ptr(), image->get_width(), image->get_height(), quality)) {
		case JPEG_ENCODE_OK:
			return OK;
		case JPEG_ENCODE_WRITE_FAILED:
			return ERR_FILE_CANT_WRITE;
		case JPEG_ENCODE_FAILED:
			break;
	}
	return FAILED;
}

static Error _jpgd_save_func(const String &p_path, const Ref<Image> &p_img, float p_quality) {
	Error err;
	Ref<FileAccess> file = FileAccess::open(p_path, FileAccess::WRITE, &err);
	ERR_FAIL_COND_V_MSG(err, err, vformat("Can't save JPG at path: '%s'.", p_path));
	ImageLoaderJPGOSFile wrapper(file);
	err = _jpgd_save_to_output_stream(&wrapper, p_img, p_quality);
	ERR_FAIL_COND_V_MSG(err == ERR_FILE_CANT_WRITE, err, vformat("Can't write JPG at path: '%s'.", p_path));
	return err;
}

static Vector<uint8_t> _jpgd_buffer_save_func(const Ref<Image> &p_img, float p_quality) {
	Vector<uint8_t> output;
	ImageLoaderJPGOSBuffer ob(&output);
	if (_jpgd_save_to_output_stream(&ob, p_img, p_quality) != OK) {
		return Vector<uint8_t>();
	}
	return output;
}

ImageLoaderJPG::ImageLoaderJPG() {
	Image::_jpg_mem_loader_func = _jpegd_mem_loader_func;
	Image::save_jpg_func = _jpgd_save_func;
	Image::save_jpg_buffer_func = _jpgd_buffer_save_func;
}
