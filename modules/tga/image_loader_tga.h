#pragma once
// ImageLoaderTGA: the image format loader of ".tga" files (colour-mapped, true-colour and
// grayscale; raw or run-length encoded), read into RGBA8 images. Creating it installs
// Image's TGA buffer hook, which stays installed after the loader is released. There is
// no writer.

#include "core/io/image_loader.h"

// The 18-byte header as the loader keeps it. Files shorter than this structure's size in
// memory (24 bytes, not the 18 stored) are refused, so the smallest legal files (1x1 gray,
// 19 bytes) are refused with them.
struct alignas(8) tga_header_s {
	uint8_t id_length = 0;
	uint8_t color_map_type = 0;
	uint8_t image_type = 0;
	uint16_t first_color_entry = 0;
	uint16_t color_map_length = 0;
	uint8_t color_map_depth = 0;
	uint16_t x_origin = 0;
	uint16_t y_origin = 0;
	uint16_t image_width = 0;
	uint16_t image_height = 0;
	uint8_t pixel_depth = 0;
	uint8_t image_descriptor = 0; // Bits 0-3: alpha bits; 4: right to left; 5: top row first.
};
static_assert(sizeof(tga_header_s) == 24, "the minimum TGA file length is this structure's size");

class ImageLoaderTGA : public ImageFormatLoader {
	VXCLASS(ImageLoaderTGA, ImageFormatLoader);

public:
	// Reads the whole file from its current position; flags and scale are ignored. The
	// image changes only when the result is OK.
	Error load_image(Ref<Image> p_image, Ref<FileAccess> p_fileaccess, BitField<ImageFormatLoader::LoaderFlags> p_flags, float p_scale) override;
	void get_recognized_extensions(List<String> *p_extensions) const override;

	// Expands run-length packets of p_pixel_size-byte pixels from p_compressed
	// (p_input_size bytes) until p_output holds exactly p_output_size bytes.
	// ERR_PARSE_ERROR when the input ends first or a packet would run past the output.
	static Error decode_rle_packets(const uint8_t *p_compressed, int32_t p_pixel_size, uint8_t *p_output, int64_t p_output_size, int64_t p_input_size);
	// Decodes p_input_size bytes of stored pixels into p_image as RGBA8. p_palette holds
	// p_palette_entries blue-green-red entries (may be null with 0 entries).
	static Error convert_to_image(Ref<Image> p_image, const uint8_t *p_buffer, const tga_header_s &p_header, const uint8_t *p_palette, int64_t p_palette_entries, bool p_is_monochrome, int64_t p_input_size);

	ImageLoaderTGA();
};

// Image's TGA buffer hook: p_size bytes of TGA data, read in place. Null on failure.
Ref<Image> _tga_mem_loader_func(const uint8_t *p_tga, int32_t p_size);
