#pragma once
// ImageLoaderBMP: the image format loader of ".bmp" files (uncompressed Windows bitmaps of
// 1, 2, 4, 8, 16, 24 and 32 bits per pixel, bottom-up), read into RGBA8 images. Creating it
// installs Image's BMP buffer hook, which stays installed after the loader is released.
// Run-length compressed bitmaps and top-down ones (negative height) are refused.

#include "core/io/image_loader.h"

static constexpr uint32_t BITMAP_SIGNATURE = 0x4d42; // "BM"
static constexpr uint32_t BITMAP_FILE_HEADER_SIZE = 14;
static constexpr uint32_t BITMAP_INFO_HEADER_MIN_SIZE = 40;

// The stored headers as the loader keeps them, plus what it derives for 16-bit pixels.
struct bmp_header_s {
	struct bmp_file_header_s {
		uint16_t bmp_signature = 0;
		uint32_t bmp_file_size = 0;
		uint32_t bmp_file_padding = 0;
		uint32_t bmp_file_offset = 0; // Where the pixel rows start.
	} bmp_file_header;

	struct bmp_info_header_s {
		uint32_t bmp_header_size = 0;
		uint32_t bmp_width = 0;
		uint32_t bmp_height = 0; // A negative (top-down) height reads as huge and is refused.
		uint16_t bmp_planes = 0;
		uint16_t bmp_bit_count = 0;
		uint32_t bmp_compression = 0;
		uint32_t bmp_size_image = 0;
		uint32_t bmp_pixels_per_meter_x = 0;
		uint32_t bmp_pixels_per_meter_y = 0;
		uint32_t bmp_colors_used = 0;
		uint32_t bmp_important_colors = 0;
	} bmp_info_header;

	// How a 16-bit pixel packs its channels: alpha, red, green, blue from the high bits
	// down, each widened to 8 bits through its maximum.
	struct bmp_bitfield_s {
		uint16_t alpha_mask = 0x8000;
		uint16_t red_mask = 0x7c00;
		uint16_t green_mask = 0x03e0;
		uint16_t blue_mask = 0x001f;
		uint16_t alpha_mask_width = 1;
		uint16_t red_mask_width = 5;
		uint16_t green_mask_width = 5;
		uint16_t blue_mask_width = 5;
		uint8_t alpha_offset = 15;
		uint8_t red_offset = 10;
		uint8_t green_offset = 5;
		uint8_t red_max = 31;
		uint8_t green_max = 31;
		uint8_t blue_max = 31;
	} bmp_bitfield;

	// The pixel area's length: file size − data offset as the file header states it, but
	// no more than the file holds after the data offset.
	int64_t pixel_data_size = 0;
};

class ImageLoaderBMP : public ImageFormatLoader {
	VXCLASS(ImageLoaderBMP, ImageFormatLoader);

public:
	// Reads the file from its start; flags and scale are ignored. The image changes only
	// when the result is OK.
	Error load_image(Ref<Image> p_image, Ref<FileAccess> p_fileaccess, BitField<ImageFormatLoader::LoaderFlags> p_flags, float p_scale) override;
	void get_recognized_extensions(List<String> *p_extensions) const override;

	// Decodes the stored rows in p_buffer (at least height × stride bytes once the rows fit
	// p_header.pixel_data_size) into p_image as RGBA8. p_color_buffer holds
	// p_color_table_size blue-green-red-unused entries (null with 0 for 16 bits and more).
	static Error convert_to_image(Ref<Image> p_image, const uint8_t *p_buffer, const uint8_t *p_color_buffer, uint32_t p_color_table_size, const bmp_header_s &p_header);

	ImageLoaderBMP();
};

// Image's BMP buffer hook: p_size bytes of BMP data, read in place. Null on failure.
Ref<Image> _bmp_mem_loader_func(const uint8_t *p_bmp, int32_t p_size);
