// The ".tga" loader: the header is validated as a whole, the rest of the file is read in
// one piece, run-length packets are expanded into a buffer of exactly the image's size,
// and the pixels are then decoded into a fresh RGBA8 buffer in file order, walking the
// destination rows and columns by the descriptor's origin bits.
//
// Every read is bounded by the bytes that arrived: packets never run past the image or
// the input, and each pixel is checked against the input before it is decoded, so a
// damaged file ends in an error code, never in a read out of bounds or an image with
// unset bytes. Sizes are computed in 64 bits, and images larger than Image can hold are
// refused before anything of their size is allocated.

#include "modules/tga/image_loader_tga.h"

#include "core/os/error_macros.h"
#include "core/variant/vformat.h"

#include <cstring>

namespace {

bool tga_is_color_mapped(uint8_t p_type) {
	return p_type == 1 || p_type == 9;
}

bool tga_is_rle(uint8_t p_type) {
	return p_type == 9 || p_type == 10 || p_type == 11;
}

bool tga_is_monochrome(uint8_t p_type) {
	return p_type == 3 || p_type == 11;
}

} // namespace

Error ImageLoaderTGA::decode_rle_packets(const uint8_t *p_compressed, int32_t p_pixel_size, uint8_t *p_output, int64_t p_output_size, int64_t p_input_size) {
	Error error;
	Vector<uint8_t> pixels;
	error = pixels.resize(p_pixel_size);
	if (error != OK) {
		return error;
	}
	uint8_t *pixels_w = pixels.ptrw();

	int64_t compressed_pos = 0;
	int64_t output_pos = 0;
	while (output_pos < p_output_size) {
		if (compressed_pos >= p_input_size) {
			return ERR_PARSE_ERROR;
		}
		const uint8_t c = p_compressed[compressed_pos++];
		const int64_t count = (c & 0x7f) + 1;
		// A packet may cross row ends but never the end of the image.
		if (output_pos + count * p_pixel_size > p_output_size) {
			return ERR_PARSE_ERROR;
		}
		if (c & 0x80) {
			if (compressed_pos + p_pixel_size > p_input_size) {
				return ERR_PARSE_ERROR;
			}
			memcpy(pixels_w, p_compressed + compressed_pos, size_t(p_pixel_size));
			compressed_pos += p_pixel_size;
			for (int64_t i = 0; i < count; i++) {
				memcpy(p_output + output_pos, pixels_w, size_t(p_pixel_size));
				output_pos += p_pixel_size;
			}
		} else {
			const int64_t bytes = count * p_pixel_size;
			if (compressed_pos + bytes > p_input_size) {
				return ERR_PARSE_ERROR;
			}
			memcpy(p_output + output_pos, p_compressed + compressed_pos, size_t(bytes));
			compressed_pos += bytes;
			output_pos += bytes;
		}
	}
	DEV_ASSERT(output_pos == p_output_size);
	return OK;
}

Error ImageLoaderTGA::convert_to_image(Ref<Image> p_image, const uint8_t *p_buffer, const tga_header_s &p_header, const uint8_t *p_palette, int64_t p_palette_entries, bool p_is_monochrome, int64_t p_input_size) {
	const int64_t width = p_header.image_width;
	const int64_t height = p_header.image_height;
	const bool right_to_left = (p_header.image_descriptor & 0x10) != 0;
	const bool top_first = (p_header.image_descriptor & 0x20) != 0;
	const bool has_alpha_bits = (p_header.image_descriptor & 0x0f) != 0;
	const int32_t pixel_size = p_header.pixel_depth / 8;

	// An image Image would refuse is refused here, before its buffer is allocated, and so
	// are pixels that the input cannot hold.
	if (width * height > Image::MAX_PIXELS) {
		return ERR_INVALID_DATA;
	}
	if (width * height * pixel_size > p_input_size) {
		return ERR_PARSE_ERROR;
	}

	Vector<uint8_t> image_data;
	const Error error = image_data.resize(width * height * 4);
	if (error != OK) {
		return error;
	}
	uint8_t *out = image_data.ptrw();

	int64_t i = 0;
	for (int64_t row = 0; row < height; row++) {
		const int64_t y = top_first ? row : height - 1 - row;
		for (int64_t col = 0; col < width; col++) {
			const int64_t x = right_to_left ? width - 1 - col : col;
			if (i + pixel_size > p_input_size) {
				return ERR_PARSE_ERROR;
			}
			const uint8_t *src = p_buffer + i;
			uint8_t *dst = out + (y * width + x) * 4;
			switch (p_header.pixel_depth) {
				case 8: {
					if (p_is_monochrome) {
						dst[0] = dst[1] = dst[2] = src[0];
					} else {
						if (p_header.color_map_depth != 24 || src[0] >= p_palette_entries) {
							return ERR_INVALID_DATA;
						}
						const uint8_t *entry = p_palette + src[0] * 3;
						dst[0] = entry[2];
						dst[1] = entry[1];
						dst[2] = entry[0];
					}
					dst[3] = 0xff;
				} break;
				case 16: {
					const uint8_t lo = src[0];
					const uint8_t hi = src[1];
					dst[0] = uint8_t((hi & 0x7c) << 1);
					dst[1] = uint8_t(((hi & 0x03) << 6) | ((lo & 0xe0) >> 2));
					dst[2] = uint8_t((lo & 0x1f) << 3);
					dst[3] = (!has_alpha_bits || (hi & 0x80)) ? 0xff : 0;
				} break;
				case 24: {
					dst[0] = src[2];
					dst[1] = src[1];
					dst[2] = src[0];
					dst[3] = 0xff;
				} break;
				case 32: {
					dst[0] = src[2];
					dst[1] = src[1];
					dst[2] = src[0];
					dst[3] = src[3];
				} break;
				default:
					// load_image refuses every other depth.
					DEV_ASSERT(false);
					return ERR_BUG;
			}
			i += pixel_size;
		}
	}

	p_image->initialize_data(int32_t(width), int32_t(height), false, Image::FORMAT_RGBA8, image_data);
	// Image refuses what it cannot hold; a refused image is no success.
	return p_image->is_empty() ? ERR_INVALID_DATA : OK;
}

Error ImageLoaderTGA::load_image(Ref<Image> p_image, Ref<FileAccess> f, BitField<ImageFormatLoader::LoaderFlags> p_flags, float p_scale) {
	(void)p_flags;
	(void)p_scale;
	ERR_FAIL_COND_V(f.is_null(), ERR_INVALID_PARAMETER);
	const int64_t src_image_len = int64_t(f->get_length());
	ERR_FAIL_COND_V(src_image_len == 0, ERR_FILE_CORRUPT);
	ERR_FAIL_COND_V(src_image_len < (int64_t)sizeof(tga_header_s), ERR_FILE_CORRUPT);

	tga_header_s tga_header;
	tga_header.id_length = f->get_8();
	tga_header.color_map_type = f->get_8();
	tga_header.image_type = f->get_8();
	tga_header.first_color_entry = f->get_16();
	tga_header.color_map_length = f->get_16();
	tga_header.color_map_depth = f->get_8();
	tga_header.x_origin = f->get_16();
	tga_header.y_origin = f->get_16();
	tga_header.image_width = f->get_16();
	tga_header.image_height = f->get_16();
	tga_header.pixel_depth = f->get_8();
	tga_header.image_descriptor = f->get_8();

	const uint8_t type = tga_header.image_type;
	const bool is_color_mapped = tga_is_color_mapped(type);
	const bool is_encoded = tga_is_rle(type);
	const bool is_monochrome = tga_is_monochrome(type);

	Error err = OK;
	if (type == 0) {
		err = FAILED;
	}
	if (is_color_mapped) {
		if (tga_header.color_map_length > 256 || tga_header.color_map_depth != 24 || tga_header.color_map_type != 1) {
			err = FAILED;
		}
	} else if (tga_header.color_map_type != 0) {
		err = FAILED;
	}
	const int64_t color_map_size = is_color_mapped ? int64_t(tga_header.color_map_length) * (tga_header.color_map_depth / 8) : 0;
	const int64_t bytes_left = src_image_len - int64_t(f->get_position());
	if (bytes_left < int64_t(tga_header.id_length) + color_map_size) {
		err = FAILED;
	}
	if (tga_header.image_width == 0 || tga_header.image_height == 0) {
		err = FAILED;
	}
	const uint8_t depth = tga_header.pixel_depth;
	if (depth != 8 && depth != 16 && depth != 24 && depth != 32) {
		err = FAILED;
	}
	if (err != OK) {
		return err;
	}

	f->seek(f->get_position() + tga_header.id_length);

	Vector<uint8_t> palette;
	if (is_color_mapped) {
		err = palette.resize(int64_t(tga_header.color_map_length) * 3);
		if (err != OK) {
			return err;
		}
		// A short read leaves no unset entry behind: entries past it are never reached,
		// since the size check above guaranteed the bytes.
		f->get_buffer(palette.ptrw(), uint64_t(palette.size()));
	}

	const int64_t remaining = src_image_len - int64_t(f->get_position());
	Vector<uint8_t> src_image;
	if (remaining > 0) {
		err = src_image.resize(remaining);
		if (err != OK) {
			return err;
		}
	}
	const int64_t input_size = remaining > 0 ? int64_t(f->get_buffer(src_image.ptrw(), uint64_t(remaining))) : 0;

	const int32_t pixel_size = depth / 8;
	const int64_t image_size = int64_t(tga_header.image_width) * int64_t(tga_header.image_height) * pixel_size;
	// Refused before the run-length output of that size is allocated.
	if (int64_t(tga_header.image_width) * tga_header.image_height > Image::MAX_PIXELS) {
		return ERR_INVALID_DATA;
	}

	if (is_encoded) {
		// Every packet of pixel_size + 1 bytes or more makes at most 128 pixels: data too
		// short to fill the image is refused before the image's size is allocated.
		const int64_t most_pixels = input_size / (pixel_size + 1) * 128;
		if (int64_t(tga_header.image_width) * tga_header.image_height > most_pixels) {
			return ERR_PARSE_ERROR;
		}
		Vector<uint8_t> uncompressed;
		err = uncompressed.resize(image_size);
		if (err != OK) {
			return err;
		}
		err = decode_rle_packets(src_image.ptr(), pixel_size, uncompressed.ptrw(), image_size, input_size);
		if (err != OK) {
			return err;
		}
		return convert_to_image(p_image, uncompressed.ptr(), tga_header, palette.ptr(), palette.size() / 3, is_monochrome, image_size);
	}
	return convert_to_image(p_image, src_image.ptr(), tga_header, palette.ptr(), palette.size() / 3, is_monochrome, input_size);
}

void ImageLoaderTGA::get_recognized_extensions(List<String> *p_extensions) const {
	p_extensions->push_back("tga");
}

Ref<Image> _tga_mem_loader_func(const uint8_t *p_tga, int32_t p_size) {
	return ImageLoader::load_image_from_buffer(Ref<ImageFormatLoader>(memnew(ImageLoaderTGA)), "TGA", p_tga, p_size);
}

ImageLoaderTGA::ImageLoaderTGA() {
	Image::_tga_mem_loader_func = _tga_mem_loader_func;
}
