// The ".bmp" loader: the two headers are read field by field, the colour table (always
// 2^bits entries for 8 bits and below) and then the pixel rows, which are decoded from the
// bottom stored row up into a buffer of colour indices or RGBA, expanded through the
// palette at the end.
//
// Everything is sized before it is allocated: the rows must fit in the pixel area, which
// is what the file header states but no more than the file holds, and the picture within
// Image's limits; only the rows' bytes are read (a 4 GiB file-size field costs nothing).
// A truncated file is refused rather than padded. Row arithmetic is done in 64 bits with
// the row offset capped, so no header value can wrap it.

#include "modules/bmp/image_loader_bmp.h"

#include "core/os/error_macros.h"
#include "core/variant/vformat.h"

#include <cstring>

namespace {

uint16_t bmp_count_bits(uint16_t p_mask) {
	uint16_t bits = 0;
	for (; p_mask != 0; p_mask &= uint16_t(p_mask - 1)) {
		bits++;
	}
	return bits;
}

// Widens a channel value of the given maximum to 0..255, rounding to nearest; a channel
// without bits reads as 0 and values past their maximum (unpacked masks) saturate.
uint8_t bmp_widen(uint32_t p_value, uint32_t p_max) {
	if (p_max == 0) {
		return 0;
	}
	const uint32_t widened = (p_value * 255 * 2 + p_max) / (p_max * 2);
	return uint8_t(MIN(widened, 255u));
}

uint32_t bmp_shift(uint32_t p_value, uint32_t p_shift) {
	return p_shift >= 32 ? 0 : p_value >> p_shift;
}

bool bmp_is_supported_depth(uint16_t p_bits) {
	return p_bits == 1 || p_bits == 2 || p_bits == 4 || p_bits == 8 || p_bits == 16 || p_bits == 24 || p_bits == 32;
}

// Bytes per stored row: the bits rounded up to bytes, then to a multiple of 4.
uint64_t bmp_line_width(const bmp_header_s &p_header) {
	return ((uint64_t(p_header.bmp_info_header.bmp_bit_count) * p_header.bmp_info_header.bmp_width + 7) / 8 + 3) & ~uint64_t(3);
}

// The offset of row p_row, capped past any length a 32-bit file-size field can state, so
// that adding a row width to it cannot wrap.
uint64_t bmp_row_offset(uint64_t p_row, uint64_t p_line_width) {
	constexpr uint64_t cap = uint64_t(1) << 40;
	if (p_line_width != 0 && p_row > cap / p_line_width) {
		return cap;
	}
	return p_row * p_line_width;
}

bool bmp_fits_image(const bmp_header_s &p_header) {
	const uint64_t width = p_header.bmp_info_header.bmp_width;
	const uint64_t height = p_header.bmp_info_header.bmp_height;
	return width <= uint64_t(Image::MAX_WIDTH) && height <= uint64_t(Image::MAX_HEIGHT) && width * height <= uint64_t(Image::MAX_PIXELS);
}

bool bmp_rows_fit(const bmp_header_s &p_header) {
	const uint64_t height = p_header.bmp_info_header.bmp_height;
	const uint64_t line_width = bmp_line_width(p_header);
	return height > 0 && p_header.pixel_data_size > 0 && bmp_row_offset(height - 1, line_width) + line_width <= uint64_t(p_header.pixel_data_size);
}

} // namespace

Error ImageLoaderBMP::convert_to_image(Ref<Image> p_image, const uint8_t *p_buffer, const uint8_t *p_color_buffer, uint32_t p_color_table_size, const bmp_header_s &p_header) {
	if (p_header.pixel_data_size <= 0) {
		return FAILED;
	}
	const uint64_t end_buffer = uint64_t(p_header.pixel_data_size);
	const uint64_t width = p_header.bmp_info_header.bmp_width;
	const uint64_t height = p_header.bmp_info_header.bmp_height;
	const uint16_t bits_per_pixel = p_header.bmp_info_header.bmp_bit_count;
	ERR_FAIL_COND_V(!bmp_is_supported_depth(bits_per_pixel), ERR_FILE_CORRUPT);

	// Indices for 8 bits and below, RGBA above.
	const uint64_t data_len = width * height;
	ERR_FAIL_COND_V_MSG(data_len == 0, ERR_BUG, "Couldn't parse the BMP image data.");

	const uint64_t line_width = bmp_line_width(p_header);
	const uint64_t line = bmp_row_offset(height - 1, line_width);
	ERR_FAIL_COND_V(line + line_width > end_buffer, ERR_FILE_CORRUPT);
	ERR_FAIL_COND_V_MSG(!bmp_fits_image(p_header), ERR_INVALID_DATA,
			vformat("The BMP image is %dx%d pixels, more than an image can hold.", uint64_t(width), uint64_t(height)));
	ERR_FAIL_NULL_V(p_buffer, ERR_INVALID_PARAMETER);
	ERR_FAIL_COND_V(bits_per_pixel <= 8 && (p_color_buffer == nullptr || p_color_table_size < (1u << bits_per_pixel)), ERR_INVALID_PARAMETER);

	const bool indexed = bits_per_pixel <= 8;
	Vector<uint8_t> data;
	Error err = data.resize(int64_t(indexed ? data_len : data_len * 4));
	if (err != OK) {
		return err;
	}
	uint8_t *write_buffer = data.ptrw();
	const bmp_header_s::bmp_bitfield_s &bf = p_header.bmp_bitfield;
	const uint32_t alpha_max = bf.alpha_mask_width >= 32 ? UINT32_MAX : (uint32_t(1) << bf.alpha_mask_width) - 1;

	for (uint64_t i = 0; i < height; i++) {
		// Stored rows run bottom-up: image row i is stored row height - 1 - i.
		const uint8_t *line_ptr = p_buffer + bmp_row_offset(height - 1 - i, line_width);
		uint8_t *out = write_buffer + i * width * (indexed ? 1 : 4);
		for (uint64_t x = 0; x < width; x++) {
			switch (bits_per_pixel) {
				case 1:
					*out++ = (line_ptr[x / 8] >> (7 - (x % 8))) & 0x01;
					break;
				case 2:
					*out++ = (line_ptr[x / 4] >> (6 - 2 * (x % 4))) & 0x03;
					break;
				case 4:
					*out++ = (x % 2 == 0) ? (line_ptr[x / 2] >> 4) : (line_ptr[x / 2] & 0x0f);
					break;
				case 8:
					*out++ = line_ptr[x];
					break;
				case 16: {
					const uint32_t p = uint32_t(line_ptr[x * 2]) | (uint32_t(line_ptr[x * 2 + 1]) << 8);
					out[0] = bmp_widen(bmp_shift(p & bf.red_mask, bf.red_offset) & 0xff, bf.red_max);
					out[1] = bmp_widen(bmp_shift(p & bf.green_mask, bf.green_offset) & 0xff, bf.green_max);
					out[2] = bmp_widen((p & 0xff) & (bf.blue_mask & 0xff), bf.blue_max);
					out[3] = bf.alpha_mask_width == 0 ? 0xff : bmp_widen(bmp_shift(p & bf.alpha_mask, bf.alpha_offset), alpha_max);
					out += 4;
				} break;
				case 24:
					out[0] = line_ptr[x * 3 + 2];
					out[1] = line_ptr[x * 3 + 1];
					out[2] = line_ptr[x * 3];
					out[3] = 0xff;
					out += 4;
					break;
				case 32:
					out[0] = line_ptr[x * 4 + 2];
					out[1] = line_ptr[x * 4 + 1];
					out[2] = line_ptr[x * 4];
					out[3] = line_ptr[x * 4 + 3];
					out += 4;
					break;
			}
		}
	}

	if (indexed) {
		// Every index of an n-bit pixel is below 2^n, the table's entry count.
		uint8_t palette[256 * 4];
		for (uint32_t i = 0; i < (1u << bits_per_pixel); i++) {
			palette[i * 4 + 0] = p_color_buffer[i * 4 + 2];
			palette[i * 4 + 1] = p_color_buffer[i * 4 + 1];
			palette[i * 4 + 2] = p_color_buffer[i * 4 + 0];
			palette[i * 4 + 3] = 0xff;
		}
		Vector<uint8_t> expanded;
		err = expanded.resize(int64_t(data_len * 4));
		if (err != OK) {
			return err;
		}
		uint8_t *dst = expanded.ptrw();
		const uint8_t *indices = data.ptr();
		for (uint64_t i = 0; i < data_len; i++) {
			memcpy(dst + i * 4, palette + indices[i] * 4, 4);
		}
		data = expanded;
	}

	p_image->set_data(int32_t(width), int32_t(height), false, Image::FORMAT_RGBA8, data);
	return p_image->is_empty() ? ERR_INVALID_DATA : OK;
}

Error ImageLoaderBMP::load_image(Ref<Image> p_image, Ref<FileAccess> f, BitField<ImageFormatLoader::LoaderFlags> p_flags, float p_scale) {
	(void)p_flags;
	(void)p_scale;
	ERR_FAIL_COND_V(f.is_null(), ERR_INVALID_PARAMETER);
	bmp_header_s bmp_header;

	// Nothing shorter than both headers is a bitmap this loader reads.
	if (f->get_length() <= BITMAP_FILE_HEADER_SIZE + BITMAP_INFO_HEADER_MIN_SIZE) {
		return ERR_INVALID_DATA;
	}
	bmp_header.bmp_file_header.bmp_signature = f->get_16();
	if (bmp_header.bmp_file_header.bmp_signature != BITMAP_SIGNATURE) {
		return ERR_INVALID_DATA;
	}
	bmp_header.bmp_file_header.bmp_file_size = f->get_32();
	bmp_header.bmp_file_header.bmp_file_padding = f->get_32();
	bmp_header.bmp_file_header.bmp_file_offset = f->get_32();

	bmp_header.bmp_info_header.bmp_header_size = f->get_32();
	ERR_FAIL_COND_V_MSG(bmp_header.bmp_info_header.bmp_header_size < BITMAP_INFO_HEADER_MIN_SIZE, ERR_FILE_CORRUPT,
			vformat("Couldn't parse the BMP info header. The file is likely corrupt: %s", f->get_path()));

	bmp_header.bmp_info_header.bmp_width = f->get_32();
	bmp_header.bmp_info_header.bmp_height = f->get_32();
	bmp_header.bmp_info_header.bmp_planes = f->get_16();
	ERR_FAIL_COND_V_MSG(bmp_header.bmp_info_header.bmp_planes != 1, ERR_FILE_CORRUPT,
			vformat("Couldn't parse the BMP planes. The file is likely corrupt: %s", f->get_path()));

	bmp_header.bmp_info_header.bmp_bit_count = f->get_16();
	bmp_header.bmp_info_header.bmp_compression = f->get_32();
	bmp_header.bmp_info_header.bmp_size_image = f->get_32();
	bmp_header.bmp_info_header.bmp_pixels_per_meter_x = f->get_32();
	bmp_header.bmp_info_header.bmp_pixels_per_meter_y = f->get_32();
	bmp_header.bmp_info_header.bmp_colors_used = f->get_32();
	bmp_header.bmp_info_header.bmp_important_colors = f->get_32();

	// 1 and 2 are 8- and 4-bit run-length, 12 and 13 their CMYK forms.
	const uint32_t compression = bmp_header.bmp_info_header.bmp_compression;
	if (compression == 1 || compression == 2 || compression == 12 || compression == 13) {
		ERR_FAIL_V_MSG(ERR_UNAVAILABLE, vformat("RLE compressed BMP files are not yet supported: %s", f->get_path()));
	}
	if (compression == 3) {
		// Bit-field masks follow the first 40 bytes of the info header, whatever its size.
		bmp_header_s::bmp_bitfield_s &bf = bmp_header.bmp_bitfield;
		bf.red_mask = uint16_t(f->get_32());
		bf.green_mask = uint16_t(f->get_32());
		bf.blue_mask = uint16_t(f->get_32());
		bf.alpha_mask = uint16_t(f->get_32());
		bf.red_mask_width = bmp_count_bits(bf.red_mask);
		bf.green_mask_width = bmp_count_bits(bf.green_mask);
		bf.blue_mask_width = bmp_count_bits(bf.blue_mask);
		bf.alpha_mask_width = bmp_count_bits(bf.alpha_mask);
		bf.alpha_offset = uint8_t(bf.red_mask_width + bf.green_mask_width + bf.blue_mask_width);
		bf.red_offset = uint8_t(bf.green_mask_width + bf.blue_mask_width);
		bf.green_offset = uint8_t(bf.blue_mask_width);
		bf.red_max = uint8_t(bf.red_mask_width >= 8 ? 255 : (1 << bf.red_mask_width) - 1);
		bf.green_max = uint8_t(bf.green_mask_width >= 8 ? 255 : (1 << bf.green_mask_width) - 1);
		bf.blue_max = uint8_t(bf.blue_mask_width >= 8 ? 255 : (1 << bf.blue_mask_width) - 1);
	}

	// Other depths would leave pixels undecoded, and a colour table of 2^bits entries.
	const uint16_t bits_per_pixel = bmp_header.bmp_info_header.bmp_bit_count;
	ERR_FAIL_COND_V_MSG(!bmp_is_supported_depth(bits_per_pixel), ERR_FILE_CORRUPT,
			vformat("Unsupported BMP bit depth %d (1, 2, 4, 8, 16, 24 and 32 are read): %s", bits_per_pixel, f->get_path()));

	f->seek(BITMAP_FILE_HEADER_SIZE + uint64_t(bmp_header.bmp_info_header.bmp_header_size));
	uint32_t color_table_size = 0;
	Vector<uint8_t> bmp_color_table;
	if (bits_per_pixel <= 8) {
		// Always the full table, whatever the colours-used field says; entries past the end
		// of the file read as black.
		color_table_size = 1u << bits_per_pixel;
		Error err = bmp_color_table.resize_zeroed(int64_t(color_table_size) * 4);
		if (err != OK) {
			return err;
		}
		f->get_buffer(bmp_color_table.ptrw(), uint64_t(bmp_color_table.size()));
	}

	bmp_header.pixel_data_size = int64_t(bmp_header.bmp_file_header.bmp_file_size) - int64_t(bmp_header.bmp_file_header.bmp_file_offset);
	Vector<uint8_t> bmp_buffer;
	if (bmp_header.pixel_data_size < 0) {
		// The file size field lies before the pixel data: the vector refuses the size.
		return bmp_buffer.resize(bmp_header.pixel_data_size);
	}
	// Only the bytes the file holds count: a header that claims more can neither make the
	// loader allocate for rows that are not there nor have them made up.
	const int64_t file_length = int64_t(f->get_length());
	const int64_t present = file_length - MIN(file_length, int64_t(bmp_header.bmp_file_header.bmp_file_offset));
	bmp_header.pixel_data_size = MIN(bmp_header.pixel_data_size, present);
	// Only the rows are read, and only when convert_to_image will take them; otherwise it
	// refuses the file with its own report.
	if (bmp_rows_fit(bmp_header) && bmp_fits_image(bmp_header) && bmp_header.bmp_info_header.bmp_width > 0) {
		const uint64_t rows_size = uint64_t(bmp_header.bmp_info_header.bmp_height) * bmp_line_width(bmp_header);
		Error err = bmp_buffer.resize(int64_t(rows_size));
		if (err != OK) {
			return err;
		}
		f->seek(bmp_header.bmp_file_header.bmp_file_offset);
		ERR_FAIL_COND_V(f->get_buffer(bmp_buffer.ptrw(), rows_size) != rows_size, ERR_FILE_CORRUPT);
	}

	return convert_to_image(p_image, bmp_buffer.ptr(), bmp_color_table.ptr(), color_table_size, bmp_header);
}

void ImageLoaderBMP::get_recognized_extensions(List<String> *p_extensions) const {
	p_extensions->push_back("bmp");
}

Ref<Image> _bmp_mem_loader_func(const uint8_t *p_bmp, int32_t p_size) {
	return ImageLoader::load_image_from_buffer(Ref<ImageFormatLoader>(memnew(ImageLoaderBMP)), "BMP", p_bmp, p_size);
}

ImageLoaderBMP::ImageLoaderBMP() {
	Image::_bmp_mem_loader_func = _bmp_mem_loader_func;
}
