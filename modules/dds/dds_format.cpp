// The DDS pixel-format tables and the widening of stored layouts. Widening works in place:
// layouts that grow walk from the last pixel to the first, so that no output byte lands
// on a stored byte not yet read; the others walk forward. 5-, 6-, 3-, 2- and 10-bit
// channels widen by shifting alone and 4-bit ones by replication (x 17), the way these
// files have always loaded in the engine.

#include "modules/dds/dds_format.h"

namespace dds_internal {

namespace {

// Identifies the pixel layout of a DDS file and rewrites stored pixels into a layout Image can
// hold. A four-character code, a DXGI number or a set of channel masks is mapped to one DDSFormat,
// with DDS_MAX meaning no match; that value then selects the row here, the growth ratio and the
// conversion. The buffer has to be enlarged by the ratio before the conversion runs. Rows are
// found by position, so their order must follow the enum; the two numbers are the block side in
// pixels and the bytes per block, or per pixel where the side is 1.
constexpr DDSFormatInfo dds_format_infos[DDS_MAX] = {
	{ "DXT1/BC1", true, 4, 8, Image::FORMAT_DXT1 },
	{ "DXT2/DXT3/BC2", true, 4, 16, Image::FORMAT_DXT3 },
	{ "DXT4/DXT5/BC3", true, 4, 16, Image::FORMAT_DXT5 },
	{ "ATI1/BC4", true, 4, 8, Image::FORMAT_RGTC_R },
	{ "ATI2/A2XY/BC5", true, 4, 16, Image::FORMAT_RGTC_RG },
	{ "BC6UF", true, 4, 16, Image::FORMAT_BPTC_RGBFU },
	{ "BC6SF", true, 4, 16, Image::FORMAT_BPTC_RGBF },
	{ "BC7", true, 4, 16, Image::FORMAT_BPTC_RGBA },
	{ "R16F", false, 1, 2, Image::FORMAT_RH },
	{ "RG16F", false, 1, 4, Image::FORMAT_RGH },
	{ "RGBA16F", false, 1, 8, Image::FORMAT_RGBAH },
	{ "R32F", false, 1, 4, Image::FORMAT_RF },
	{ "RG32F", false, 1, 8, Image::FORMAT_RGF },
	{ "RGB32F", false, 1, 12, Image::FORMAT_RGBF },
	{ "RGBA32F", false, 1, 16, Image::FORMAT_RGBAF },
	{ "RGB9E5", false, 1, 4, Image::FORMAT_RGBE9995 },
	{ "RGB8", false, 1, 3, Image::FORMAT_RGB8 },
	{ "RGBA8", false, 1, 4, Image::FORMAT_RGBA8 },
	{ "BGR8", false, 1, 3, Image::FORMAT_RGB8 },
	{ "BGRA8", false, 1, 4, Image::FORMAT_RGBA8 },
	{ "BGR5A1", false, 1, 2, Image::FORMAT_RGBA8 },
	{ "BGR565", false, 1, 2, Image::FORMAT_RGB8 },
	{ "B2GR3", false, 1, 1, Image::FORMAT_RGB8 },
	{ "B2GR3A8", false, 1, 2, Image::FORMAT_RGBA8 },
	{ "BGR10A2", false, 1, 4, Image::FORMAT_RGBA8 },
	{ "RGB10A2", false, 1, 4, Image::FORMAT_RGBA8 },
	{ "BGRA4", false, 1, 2, Image::FORMAT_RGBA8 },
	{ "GRAYSCALE", false, 1, 1, Image::FORMAT_L8 },
	{ "GRAYSCALE_ALPHA", false, 1, 2, Image::FORMAT_LA8 },
	{ "GRAYSCALE_ALPHA_4", false, 1, 1, Image::FORMAT_LA8 },
};

// The first character goes into the lowest byte, matching a little-endian read of the file: DXT1
// becomes 0x31545844. It is constexpr so that the results can serve as case labels, and the
// uint8_t casts stop a negative char from spreading its sign bits.
constexpr uint32_t dds_fourcc(char p_a, char p_b, char p_c, char p_d) {
	return uint32_t(uint8_t(p_a)) | (uint32_t(uint8_t(p_b)) << 8) | (uint32_t(uint8_t(p_c)) << 16) | (uint32_t(uint8_t(p_d)) << 24);
}

// Assembling the value from bytes makes it independent of the host's byte order and of the
// pointer's alignment.
uint32_t dds_read_u16(const uint8_t *p) {
	return uint32_t(p[0]) | (uint32_t(p[1]) << 8);
}

uint32_t dds_read_u32(const uint8_t *p) {
	return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// Follows a shift by 6 (1 gives 64, 2 gives 128) except at the top, where 3 gives 255 instead of
// 192 so that opaque pixels stay opaque.
uint8_t dds_alpha_2bit(uint32_t p_bits) {
	static constexpr uint8_t alphas[4] = { 0, 64, 128, 255 };
	return alphas[p_bits & 3];
}

} // namespace

// DDS_MAX has no row, so a failed lookup must be handled before calling this.
const DDSFormatInfo &dds_format_info(DDSFormat p_format) {
	DEV_ASSERT(p_format >= 0 && p_format < DDS_MAX);
	return dds_format_infos[p_format];
}

// DDS_MAX has two meanings here: with r_is_dx10 set, the format is given by a DXGI number instead;
// with it clear, the code is unknown.
DDSFormat dds_format_from_fourcc(uint32_t p_fourcc, bool &r_is_dx10) {
	r_is_dx10 = false;
	switch (p_fourcc) {
		case dds_fourcc('D', 'X', 'T', '1'):
			return DDS_DXT1;
		// DXT2 shares DXT3's block layout and differs in having premultiplied colour, a
		// distinction this mapping drops, as it does for DXT4 and DXT5.
		case dds_fourcc('D', 'X', 'T', '2'):
		case dds_fourcc('D', 'X', 'T', '3'):
			return DDS_DXT3;
		case dds_fourcc('D', 'X', 'T', '4'):
		case dds_fourcc('D', 'X', 'T', '5'):
			return DDS_DXT5;
		case dds_fourcc('A', 'T', 'I', '1'):
		case dds_fourcc('B', 'C', '4', 'U'):
			return DDS_ATI1;
		case dds_fourcc('A', 'T', 'I', '2'):
		case dds_fourcc('B', 'C', '5', 'U'):
		case dds_fourcc('A', '2', 'X', 'Y'):
			return DDS_ATI2;
		// Direct3D format numbers of the float layouts.
		case 111:
			return DDS_R16F;
		case 112:
			return DDS_RG16F;
		case 113:
			return DDS_RGBA16F;
		case 114:
			return DDS_R32F;
		case 115:
			return DDS_RG32F;
		case 116:
			return DDS_RGBA32F;
		case dds_fourcc('D', 'X', '1', '0'):
			r_is_dx10 = true;
			return DDS_MAX;
		default:
			return DDS_MAX;
	}
}

// Linear and sRGB variants, such as 28 and 29 or 71 and 72, fold into one format, so the caller
// can't tell from the result which was stored.
DDSFormat dds_format_from_dxgi(uint32_t p_dxgi) {
	switch (p_dxgi) {
		case 2:
			return DDS_RGBA32F;
		case 6:
			return DDS_RGB32F;
		case 10:
			return DDS_RGBA16F;
		case 16:
			return DDS_RG32F;
		case 24:
			return DDS_RGB10A2;
		case 28:
		case 29:
			return DDS_RGBA8;
		case 34:
			return DDS_RG16F;
		case 41:
			return DDS_R32F;
		case 49:
			return DDS_LUMINANCE_ALPHA;
		case 54:
			return DDS_R16F;
		case 61:
		case 65:
			return DDS_LUMINANCE;
		case 67:
			return DDS_RGB9E5;
		case 71:
		case 72:
			return DDS_DXT1;
		case 74:
		case 75:
			return DDS_DXT3;
		case 77:
		case 78:
			return DDS_DXT5;
		case 80:
			return DDS_ATI1;
		case 83:
			return DDS_ATI2;
		case 85:
			return DDS_BGR565;
		case 86:
			return DDS_BGR5A1;
		case 87:
			return DDS_BGRA8;
		case 95:
			return DDS_BC6U;
		case 96:
			return DDS_BC6S;
		case 98:
		case 99:
			return DDS_BC7;
		case 115:
			return DDS_BGRA4;
		default:
			return DDS_MAX;
	}
}

// Masks are compared exactly, together with the pixel size. The alpha flag splits the search in
// two, and neither half falls back on the other.
DDSFormat dds_format_from_masks(uint32_t p_flags, uint32_t p_bits, uint32_t p_r, uint32_t p_g, uint32_t p_b, uint32_t p_a) {
	if (p_flags & DDPF_ALPHAPIXELS) {
		// Names give the byte order in memory: a red mask of 0xff0000 puts red in the third byte,
		// after blue and green.
		if (p_bits == 32 && p_r == 0xff0000 && p_g == 0xff00 && p_b == 0xff && p_a == 0xff000000) {
			return DDS_BGRA8;
		}
		if (p_bits == 32 && p_r == 0xff && p_g == 0xff00 && p_b == 0xff0000 && p_a == 0xff000000) {
			return DDS_RGBA8;
		}
		if (p_bits == 32 && p_r == 0x3ff00000 && p_g == 0xffc00 && p_b == 0x3ff && p_a == 0xc0000000) {
			return DDS_BGR10A2;
		}
		if (p_bits == 32 && p_r == 0x3ff && p_g == 0xffc00 && p_b == 0x3ff00000 && p_a == 0xc0000000) {
			return DDS_RGB10A2;
		}
		if (p_bits == 16 && p_r == 0x7c00 && p_g == 0x3e0 && p_b == 0x1f && p_a == 0x8000) {
			return DDS_BGR5A1;
		}
		if (p_bits == 16 && p_r == 0xf00 && p_g == 0xf0 && p_b == 0xf && p_a == 0xf000) {
			return DDS_BGRA4;
		}
		if (p_bits == 16 && p_r == 0xe0 && p_g == 0x1c && p_b == 0x3 && p_a == 0xff00) {
			return DDS_B2GR3A8;
		}
		// Green and blue masks are ignored for the gray layouts, so files that repeat the red mask
		// in them match as well as files that leave them zero.
		if (p_bits == 16 && p_r == 0xff && p_a == 0xff00) {
			return DDS_LUMINANCE_ALPHA;
		}
		if (p_bits == 8 && p_r == 0xf && p_a == 0xf0) {
			return DDS_LUMINANCE_ALPHA_4;
		}
		// A pixel flagged as having alpha ends here, even if its colour masks would match an
		// opaque layout below.
		return DDS_MAX;
	}
	if (p_bits == 24 && p_r == 0xff0000 && p_g == 0xff00 && p_b == 0xff) {
		return DDS_BGR8;
	}
	if (p_bits == 24 && p_r == 0xff && p_g == 0xff00 && p_b == 0xff0000) {
		return DDS_RGB8;
	}
	if (p_bits == 16 && p_r == 0xf800 && p_g == 0x7e0 && p_b == 0x1f) {
		return DDS_BGR565;
	}
	if (p_bits == 8 && p_r == 0xe0 && p_g == 0x1c && p_b == 0x3) {
		return DDS_B2GR3;
	}
	if (p_bits == 8 && p_r == 0xff) {
		return DDS_LUMINANCE;
	}
	return DDS_MAX;
}

// Uses the same gray tests as dds_format_from_masks without the colour layouts; a gray layout
// added to one has to be added to the other.
DDSFormat dds_format_gray_fallback(uint32_t p_flags, uint32_t p_bits, uint32_t p_r, uint32_t p_a) {
	if (p_flags & DDPF_ALPHAPIXELS) {
		if (p_bits == 16 && p_r == 0xff && p_a == 0xff00) {
			return DDS_LUMINANCE_ALPHA;
		}
		if (p_bits == 8 && p_r == 0xf && p_a == 0xf0) {
			return DDS_LUMINANCE_ALPHA_4;
		}
		return DDS_MAX;
	}
	if (p_bits == 8 && p_r == 0xff) {
		return DDS_LUMINANCE;
	}
	return DDS_MAX;
}

// Gives converted bytes over stored bytes as a fraction, because BGR565 goes from 2 bytes to 3: 32
// stored bytes become 32 * 3 / 2 = 48. The ratios must agree with the strides written by
// dds_convert_stored_pixels.
void dds_expansion(DDSFormat p_format, int32_t &r_numerator, int32_t &r_denominator) {
	r_denominator = 1;
	switch (p_format) {
		case DDS_BGR5A1:
		case DDS_B2GR3A8:
		case DDS_BGRA4:
		case DDS_LUMINANCE_ALPHA_4:
			r_numerator = 2;
			break;
		case DDS_BGR565:
			r_numerator = 3;
			r_denominator = 2;
			break;
		case DDS_B2GR3:
			r_numerator = 3;
			break;
		default:
			r_numerator = 1;
			break;
	}
}

// p_stored_size counts the bytes before widening, while the buffer must already have room for the
// widened pixels. Incomplete pixels at the end are not converted.
void dds_convert_stored_pixels(DDSFormat p_format, uint8_t *p_buffer, int64_t p_stored_size) {
	uint8_t *wb = p_buffer;
	switch (p_format) {
		case DDS_BGR8:
			for (int64_t i = 0; i + 2 < p_stored_size; i += 3) {
				SWAP(wb[i], wb[i + 2]);
			}
			break;
		case DDS_BGRA8:
			for (int64_t i = 0; i + 3 < p_stored_size; i += 4) {
				SWAP(wb[i], wb[i + 2]);
			}
			break;
		case DDS_BGR5A1:
			// Pixel 1 is read from bytes 2 and 3 and written to 4 to 7; going forward, pixel 0's
			// output in bytes 0 to 3 would have destroyed it. Pixel 0 overlaps its own output, so
			// the value is copied out before anything is written.
			for (int64_t i = p_stored_size / 2 - 1; i >= 0; i--) {
				const uint32_t v = dds_read_u16(wb + i * 2);
				uint8_t *dst = wb + i * 4;
				// The low three bits stay zero, so a full channel of 31 becomes 248, not 255.
				dst[0] = uint8_t(((v >> 10) & 0x1f) << 3);
				dst[1] = uint8_t(((v >> 5) & 0x1f) << 3);
				dst[2] = uint8_t((v & 0x1f) << 3);
				dst[3] = (v & 0x8000) ? 255 : 0;
			}
			break;
		case DDS_BGR565:
			for (int64_t i = p_stored_size / 2 - 1; i >= 0; i--) {
				const uint32_t v = dds_read_u16(wb + i * 2);
				uint8_t *dst = wb + i * 3;
				dst[0] = uint8_t(((v >> 11) & 0x1f) << 3);
				// Green has six bits and moves by two, so its maximum of 63 becomes 252.
				dst[1] = uint8_t(((v >> 5) & 0x3f) << 2);
				dst[2] = uint8_t((v & 0x1f) << 3);
			}
			break;
		case DDS_B2GR3:
			for (int64_t i = p_stored_size - 1; i >= 0; i--) {
				const uint8_t c = wb[i];
				uint8_t *dst = wb + i * 3;
				dst[0] = c & 0xe0;
				// Green sits in bits 2 to 4 and moves up to bits 5 to 7. A byte of 0xff thus gives
				// 224, 224, 192.
				dst[1] = uint8_t((c & 0x1c) << 3);
				dst[2] = uint8_t((c & 0x3) << 6);
			}
			break;
		case DDS_B2GR3A8:
			for (int64_t i = p_stored_size / 2 - 1; i >= 0; i--) {
				const uint8_t c = wb[i * 2];
				// Both bytes are saved first, because for pixel 0 the red and green writes land on
				// them.
				const uint8_t a = wb[i * 2 + 1];
				uint8_t *dst = wb + i * 4;
				dst[0] = c & 0xe0;
				dst[1] = uint8_t((c & 0x1c) << 3);
				dst[2] = uint8_t((c & 0x3) << 6);
				dst[3] = a;
			}
			break;
		case DDS_BGR10A2:
		case DDS_RGB10A2:
			for (int64_t i = 0; i + 3 < p_stored_size; i += 4) {
				const uint32_t v = dds_read_u32(wb + i);
				// Takes the upper eight bits of the channel in bits 20 to 29 and drops the lower
				// two, so 1023 becomes 255. This is red for BGR10A2 and blue for RGB10A2, hence
				// the choice below.
				const uint8_t high = uint8_t((v >> 22) & 0xff);
				const uint8_t low = uint8_t((v >> 2) & 0xff);
				wb[i] = p_format == DDS_BGR10A2 ? high : low;
				wb[i + 1] = uint8_t((v >> 12) & 0xff);
				wb[i + 2] = p_format == DDS_BGR10A2 ? low : high;
				wb[i + 3] = dds_alpha_2bit(v >> 30);
			}
			break;
		case DDS_BGRA4:
			for (int64_t i = p_stored_size / 2 - 1; i >= 0; i--) {
				const uint32_t v = dds_read_u16(wb + i * 2);
				uint8_t *dst = wb + i * 4;
				// Multiplying by 17 repeats the four bits in both halves of the byte: 0x8 becomes
				// 0x88 and 0xf becomes 0xff, so the full range is reached.
				dst[0] = uint8_t(((v >> 8) & 0xf) * 17);
				dst[1] = uint8_t(((v >> 4) & 0xf) * 17);
				dst[2] = uint8_t((v & 0xf) * 17);
				dst[3] = uint8_t(((v >> 12) & 0xf) * 17);
			}
			break;
		case DDS_LUMINANCE_ALPHA_4:
			for (int64_t i = p_stored_size - 1; i >= 0; i--) {
				const uint8_t c = wb[i];
				// The low half is gray and the high half alpha: 0xf8 becomes gray 136 with alpha
				// 255.
				wb[i * 2] = uint8_t((c & 0xf) * 17);
				wb[i * 2 + 1] = uint8_t((c >> 4) * 17);
			}
			break;
		// The remaining formats, compressed and float ones included, keep their stored bytes.
		default:
			break;
	}
}

} // namespace dds_internal
