#pragma once
// The pixel formats a DDS file can hold, as the DDS loader tells them apart: one row per
// stored layout, with its block geometry and the Image format it becomes, and the three
// ways a header names one (a FourCC code, a DXGI format number, or bit counts and masks).
// Stored layouts without an Image format of their own are widened to 8-bit ones after
// reading, in place.

#include "core/io/image.h"

namespace dds_internal {

enum DDSFormat : int32_t {
	DDS_DXT1,
	DDS_DXT3,
	DDS_DXT5,
	DDS_ATI1,
	DDS_ATI2,
	DDS_BC6U,
	DDS_BC6S,
	DDS_BC7,
	DDS_R16F,
	DDS_RG16F,
	DDS_RGBA16F,
	DDS_R32F,
	DDS_RG32F,
	DDS_RGB32F,
	DDS_RGBA32F,
	DDS_RGB9E5,
	DDS_RGB8,
	DDS_RGBA8,
	DDS_BGR8,
	DDS_BGRA8,
	DDS_BGR5A1,
	DDS_BGR565,
	DDS_B2GR3,
	DDS_B2GR3A8,
	DDS_BGR10A2,
	DDS_RGB10A2,
	DDS_BGRA4,
	DDS_LUMINANCE,
	DDS_LUMINANCE_ALPHA,
	DDS_LUMINANCE_ALPHA_4,
	DDS_MAX
};

struct DDSFormatInfo {
	const char *name;
	bool compressed;
	uint32_t divisor;	 // Block edge in pixels: 4 for block formats, 1 otherwise.
	uint32_t block_size; // Bytes per 4x4 block, or per stored pixel.
	Image::Format format;
};

const DDSFormatInfo &dds_format_info(DDSFormat p_format);

// Pixel-format flags of the header.
constexpr uint32_t DDPF_ALPHAPIXELS = 0x1;
constexpr uint32_t DDPF_ALPHA = 0x2;
constexpr uint32_t DDPF_FOURCC = 0x4;
constexpr uint32_t DDPF_RGB = 0x40;

// DDS_MAX when the code is not one the loader reads; p_is_dx10 is set for "DX10", whose
// format comes from the extension header instead.
DDSFormat dds_format_from_fourcc(uint32_t p_fourcc, bool &r_is_dx10);
// DDS_MAX when the DXGI format is not one the loader reads.
DDSFormat dds_format_from_dxgi(uint32_t p_dxgi);
// The RGB-masks table (p_flags has DDPF_RGB). DDS_MAX when no row matches.
DDSFormat dds_format_from_masks(uint32_t p_flags, uint32_t p_bits, uint32_t p_r, uint32_t p_g, uint32_t p_b, uint32_t p_a);
// The gray layouts tried when nothing else named the format. DDS_MAX when none matches.
DDSFormat dds_format_gray_fallback(uint32_t p_flags, uint32_t p_bits, uint32_t p_r, uint32_t p_a);

// Bytes of the Image a stored layout becomes, per stored byte, as a fraction.
void dds_expansion(DDSFormat p_format, int32_t &r_numerator, int32_t &r_denominator);
// Widens p_stored_size bytes of stored pixels at the start of p_buffer into the row's
// Image format; p_buffer holds the expanded size.
void dds_convert_stored_pixels(DDSFormat p_format, uint8_t *p_buffer, int64_t p_stored_size);

} // namespace dds_internal
