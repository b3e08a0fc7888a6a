// Image's mipmap chain: generation with a 2x2 box filter, halving, and removal.
//
// One kernel, `image_downsample_2x2`, is instantiated per component type, channel count and
// renormalise flag, so the per-pixel loop has no format branch and the plain instances no
// renormalisation test. Each destination pixel averages source columns 2x, 2x + 1 and rows
// 2y, 2y + 1; an odd last column or row is dropped, and a source one pixel wide or high
// repeats its single column or row. Levels are built in one allocation, each from the level
// just written. The packed 16-bit formats (RGB565, and RGBA4444 when halving) have no
// kernel of their own: they are averaged through Color, so their levels never hold
// unwritten bytes.

#include "core/io/image_pixel_codec.h"

#include "core/math/math_funcs.h"
#include "core/variant/vformat.h"

#include <cmath>

namespace {

// Builds, halves and trims an image's mipmap chain inside its byte array. generate_mipmaps and
// shrink_x2 both reach the pixels through image_downsample_level, which picks a kernel by format;
// the mean4 functions average one component, and the renormalize functions then work on the first
// three components of a finished pixel. The kernels do not check buffer sizes, so both methods
// settle these first. The mipmaps flag must agree with the length of data, as clear_mipmaps and
// shrink_x2 choose their way by it.
void mean4_u8(uint8_t &r_out, uint8_t p_a, uint8_t p_b, uint8_t p_c, uint8_t p_d) {
	r_out = uint8_t((uint32_t(p_a) + p_b + p_c + p_d + 2) >> 2);
}

// Adds from left to right like the half, RGBE9995 and Color paths; float addition is not
// associative, so another order could change the last bits.
void mean4_float(float &r_out, float p_a, float p_b, float p_c, float p_d) {
	r_out = (((p_a + p_b) + p_c) + p_d) * 0.25f;
}

// The sum is taken in float because it can exceed the half range: four values of 65504 add up to
// 262016, though their mean fits.
void mean4_half(uint16_t &r_out, uint16_t p_a, uint16_t p_b, uint16_t p_c, uint16_t p_d) {
	const float sum = ((Math::half_bits_to_float(p_a) + Math::half_bits_to_float(p_b)) + Math::half_bits_to_float(p_c)) + Math::half_bits_to_float(p_d);
	r_out = Math::float_to_half_bits(sum * 0.25f);
}

// The packed word shares one exponent among its colours, so it is unpacked, averaged and encoded
// again; averaging the raw integers would mix exponent and mantissa bits.
void mean4_rgbe9995(uint32_t &r_out, uint32_t p_a, uint32_t p_b, uint32_t p_c, uint32_t p_d) {
	const Color a = Color::from_rgbe9995(p_a);
	const Color b = Color::from_rgbe9995(p_b);
	const Color c = Color::from_rgbe9995(p_c);
	const Color d = Color::from_rgbe9995(p_d);
	Color sum;
	for (int32_t i = 0; i < 4; i++) {
		sum.components[i] = ((a.components[i] + b.components[i]) + c.components[i]) + d.components[i];
	}
	for (int32_t i = 0; i < 4; i++) {
		sum.components[i] *= 0.25f;
	}
	r_out = image_internal::encode_rgbe9995(sum);
}

// Scales x, y, z to unit length; a zero vector stays zero.
void image_normalize3(float &r_x, float &r_y, float &r_z) {
	const float length_squared = (r_y * r_y + r_x * r_x) + r_z * r_z;
	// Opposite normals can cancel out, and 0 / 0 would put NaN into the level.
	if (length_squared == 0.0f) {
		r_x = r_y = r_z = 0.0f;
		return;
	}
	const float length = std::sqrt(length_squared);
	r_x /= length;
	r_y /= length;
	r_z /= length;
}

// Maps bytes from 0..255 to -1..1, normalises and maps back, dropping the fraction. Two pixels of
// (255, 128, 128) and two of (128, 128, 255) average to (192, 128, 192), which becomes about
// (0.707, 0.005, 0.707) and is stored as (217, 128, 217).
void renormalize_normal_u8(uint8_t *p_rgb) {
	float n[3];
	for (int32_t i = 0; i < 3; i++) {
		n[i] = float(p_rgb[i] / 255.0) * 2.0f - 1.0f;
	}
	image_normalize3(n[0], n[1], n[2]);
	for (int32_t i = 0; i < 3; i++) {
		p_rgb[i] = uint8_t(CLAMP(int32_t((n[i] + 1.0f) * 0.5f * 255.0f), 0, 255));
	}
}

// Touches three components only; in a four-channel format the alpha stays the plain mean.
void renormalize_normal_float(float *p_rgb) {
	image_normalize3(p_rgb[0], p_rgb[1], p_rgb[2]);
}

void renormalize_normal_half(uint16_t *p_rgb) {
	float x = Math::half_bits_to_float(p_rgb[0]);
	float y = Math::half_bits_to_float(p_rgb[1]);
	float z = Math::half_bits_to_float(p_rgb[2]);
	image_normalize3(x, y, z);
	p_rgb[0] = Math::float_to_half_bits(x);
	p_rgb[1] = Math::float_to_half_bits(y);
	p_rgb[2] = Math::float_to_half_bits(z);
}

template <typename T>
void no_renormalize(T *) {}

// p_width and p_height are the size of the source. p_dst needs room for dst_width * dst_height * C
// components and must not overlap p_src.
template <typename T, uint32_t C, bool RENORMALIZE, void (*AVERAGE)(T &, T, T, T, T), void (*RENORMALIZE_FUNC)(T *)>
void image_downsample_2x2(const T *p_src, T *p_dst, uint32_t p_width, uint32_t p_height) {
	const uint32_t dst_width = MAX(p_width >> 1, 1u);
	const uint32_t dst_height = MAX(p_height >> 1, 1u);
	// Steps count components, not bytes. A 5x3 RGB source gives right 3, down 15 and a 2x1 result;
	// a width or height of 1 gives step 0, which reads the same column or row twice.
	const uint64_t right = p_width == 1 ? 0 : C;
	const uint64_t down = p_height == 1 ? 0 : uint64_t(p_width) * C;
	for (uint32_t i = 0; i < dst_height; i++) {
		// Each row is located from p_src again instead of running on, because an odd width leaves
		// one unread pixel at the end of both source rows.
		const T *upper = p_src + 2 * uint64_t(i) * down;
		const T *lower = upper + down;
		T *out = p_dst + uint64_t(i) * dst_width * C;
		for (uint32_t x = 0; x < dst_width; x++) {
			for (uint32_t j = 0; j < C; j++) {
				AVERAGE(out[j], upper[j], upper[j + right], lower[j], lower[j + right]);
			}
			if constexpr (RENORMALIZE) {
				RENORMALIZE_FUNC(out);
			}
			upper += 2 * right;
			lower += 2 * right;
			out += C;
		}
	}
}

// The packed formats without a kernel: the same footprint, averaged through Color.
void image_downsample_2x2_color(Image::Format p_format, const uint8_t *p_src, uint8_t *p_dst, uint32_t p_width, uint32_t p_height) {
	const uint32_t dst_width = MAX(p_width >> 1, 1u);
	const uint32_t dst_height = MAX(p_height >> 1, 1u);
	// Steps count pixels here, because read_pixel and write_pixel take a pixel index.
	const int64_t right = p_width == 1 ? 0 : 1;
	const int64_t down = p_height == 1 ? 0 : int64_t(p_width);
	for (uint32_t y = 0; y < dst_height; y++) {
		for (uint32_t x = 0; x < dst_width; x++) {
			const int64_t upper = 2 * int64_t(y) * down + 2 * int64_t(x) * right;
			const int64_t lower = upper + down;
			const Color a = image_internal::read_pixel(p_src, upper, p_format);
			const Color b = image_internal::read_pixel(p_src, upper + right, p_format);
			const Color c = image_internal::read_pixel(p_src, lower, p_format);
			const Color d = image_internal::read_pixel(p_src, lower + right, p_format);
			Color mean;
			for (int32_t i = 0; i < 4; i++) {
				mean.components[i] = (((a.components[i] + b.components[i]) + c.components[i]) + d.components[i]) * 0.25f;
			}
			image_internal::write_pixel(p_dst, int64_t(y) * dst_width + x, p_format, mean);
		}
	}
}

// One level from the level above, with the format's kernel.
void image_downsample_level(Image::Format p_format, bool p_renormalize, const uint8_t *p_src, uint8_t *p_dst, uint32_t p_width, uint32_t p_height) {
#define VEXON_IMAGE_DOWNSAMPLE(m_type, m_channels, m_average, m_renormalize_func)                                                                                                          \
	if (p_renormalize) {                                                                                                                                                                   \
		image_downsample_2x2<m_type, m_channels, true, m_average, m_renormalize_func>(reinterpret_cast<const m_type *>(p_src), reinterpret_cast<m_type *>(p_dst), p_width, p_height);      \
	} else {                                                                                                                                                                               \
		image_downsample_2x2<m_type, m_channels, false, m_average, no_renormalize<m_type>>(reinterpret_cast<const m_type *>(p_src), reinterpret_cast<m_type *>(p_dst), p_width, p_height); \
	}
	switch (p_format) {
		case Image::FORMAT_L8:
		case Image::FORMAT_R8:
			image_downsample_2x2<uint8_t, 1, false, mean4_u8, no_renormalize<uint8_t>>(p_src, p_dst, p_width, p_height);
			break;
		case Image::FORMAT_LA8:
		case Image::FORMAT_RG8:
			image_downsample_2x2<uint8_t, 2, false, mean4_u8, no_renormalize<uint8_t>>(p_src, p_dst, p_width, p_height);
			break;
		case Image::FORMAT_RGB8:
			VEXON_IMAGE_DOWNSAMPLE(uint8_t, 3, mean4_u8, renormalize_normal_u8);
			break;
		case Image::FORMAT_RGBA8:
			VEXON_IMAGE_DOWNSAMPLE(uint8_t, 4, mean4_u8, renormalize_normal_u8);
			break;
		case Image::FORMAT_RF:
			image_downsample_2x2<float, 1, false, mean4_float, no_renormalize<float>>(reinterpret_cast<const float *>(p_src), reinterpret_cast<float *>(p_dst), p_width, p_height);
			break;
		case Image::FORMAT_RGF:
			image_downsample_2x2<float, 2, false, mean4_float, no_renormalize<float>>(reinterpret_cast<const float *>(p_src), reinterpret_cast<float *>(p_dst), p_width, p_height);
			break;
		case Image::FORMAT_RGBF:
			VEXON_IMAGE_DOWNSAMPLE(float, 3, mean4_float, renormalize_normal_float);
			break;
		case Image::FORMAT_RGBAF:
			VEXON_IMAGE_DOWNSAMPLE(float, 4, mean4_float, renormalize_normal_float);
			break;
		case Image::FORMAT_RH:
			image_downsample_2x2<uint16_t, 1, false, mean4_half, no_renormalize<uint16_t>>(reinterpret_cast<const uint16_t *>(p_src), reinterpret_cast<uint16_t *>(p_dst), p_width, p_height);
			break;
		case Image::FORMAT_RGH:
			image_downsample_2x2<uint16_t, 2, false, mean4_half, no_renormalize<uint16_t>>(reinterpret_cast<const uint16_t *>(p_src), reinterpret_cast<uint16_t *>(p_dst), p_width, p_height);
			break;
		case Image::FORMAT_RGBH:
			VEXON_IMAGE_DOWNSAMPLE(uint16_t, 3, mean4_half, renormalize_normal_half);
			break;
		case Image::FORMAT_RGBAH:
			VEXON_IMAGE_DOWNSAMPLE(uint16_t, 4, mean4_half, renormalize_normal_half);
			break;
		case Image::FORMAT_RGBE9995:
			image_downsample_2x2<uint32_t, 1, false, mean4_rgbe9995, no_renormalize<uint32_t>>(reinterpret_cast<const uint32_t *>(p_src), reinterpret_cast<uint32_t *>(p_dst), p_width, p_height);
			break;
		case Image::FORMAT_RGBA4444:
		case Image::FORMAT_RGB565:
			image_downsample_2x2_color(p_format, p_src, p_dst, p_width, p_height);
			break;
		default:
			DEV_ASSERT(false); // Callers refuse compressed formats first.
			break;
	}
#undef VEXON_IMAGE_DOWNSAMPLE
}

} // namespace

Error Image::generate_mipmaps(bool p_renormalize) {
	ERR_FAIL_COND_V_MSG(!_can_modify(format), ERR_UNAVAILABLE, "Cannot generate mipmaps in compressed or custom image formats.");
	ERR_FAIL_COND_V_MSG(format == FORMAT_RGBA4444, ERR_UNAVAILABLE, "Cannot generate mipmaps from RGBA4444 format.");
	ERR_FAIL_COND_V_MSG(width == 0 || height == 0, ERR_UNCONFIGURED, "Cannot generate mipmaps with width or height equal to 0.");

	const int32_t count = get_mipmap_levels_for_size(width, height);
	const int64_t total = get_data_size_for(width, height, format, true);
	// Level 0 stays at the front of the enlarged array. An existing chain has the same total and
	// is simply written over.
	ERR_FAIL_COND_V_MSG(data.resize(total) != OK, ERR_OUT_OF_MEMORY, vformat("Cannot allocate %d bytes for the mipmaps of a %dx%d image.", total, width, height));
	uint8_t *p = data.ptrw();
	const int64_t pixel_size = get_format_pixel_bytes(format);

	int64_t src_ofs = 0;
	int32_t w = width;
	int32_t h = height;
	// A 5x3 RGB8 image has level 0 in bytes 0 to 44, the 2x1 level from 45 and the 1x1 level from
	// 51, 54 bytes in all. Each destination begins where its source ends, so the two do not
	// overlap.
	for (int32_t i = 1; i <= count; i++) {
		const int64_t dst_ofs = src_ofs + int64_t(w) * h * pixel_size;
		image_downsample_level(format, p_renormalize, p + src_ofs, p + dst_ofs, uint32_t(w), uint32_t(h));
		src_ofs = dst_ofs;
		w = MAX(1, w >> 1);
		h = MAX(1, h >> 1);
	}
	// After the loop src_ofs, w and h describe the last level, so its end must meet the allocated
	// size.
	DEV_ASSERT(src_ofs + int64_t(w) * h * pixel_size == total);
	mipmaps = true;
	return OK;
}

// Level 0 lies first, so cutting off the tail keeps the full-size image unchanged.
void Image::clear_mipmaps() {
	if (!mipmaps || data.is_empty()) {
		return;
	}
	// Shrinking never allocates more, so it cannot fail.
	data.resize(get_data_size_for(width, height, format, false));
	mipmaps = false;
}

// Width, height and data change only at the end, so every early return leaves the image as it was.
void Image::shrink_x2() {
	ERR_FAIL_COND(data.is_empty());
	Vector<uint8_t> new_data;
	if (mipmaps) {
		// The smaller levels already exist: dropping level 0 makes level 1 the new base, and the
		// mipmaps flag stays true. Bytes are only copied, so this branch needs no _can_modify
		// test.
		const int64_t ofs = get_mipmap_offset(1);
		if (ofs < 0) {
			return; // A 1x1 chain has no level 1; get_mipmap_offset reported it.
		}
		if (data.size() > ofs) {
			ERR_FAIL_COND(new_data.resize(data.size() - ofs) != OK);
			memcpy(new_data.ptrw(), data.ptr() + ofs, data.size() - ofs);
		}
		ERR_FAIL_COND(new_data.is_empty());
	} else {
		ERR_FAIL_COND(!_can_modify(format));
		// A 5x4 RGB8 image gives 3 * 2 * 2 = 12 bytes. With a width or height of 1 the product is
		// 0, and an empty array must not reach the kernel, which writes at least one pixel.
		const int64_t new_size = int64_t(get_format_pixel_bytes(format)) * (width / 2) * (height / 2);
		ERR_FAIL_COND(new_data.resize(new_size) != OK);
		ERR_FAIL_COND(data.is_empty() || new_data.is_empty());
		image_downsample_level(format, false, data.ptr(), new_data.ptrw(), uint32_t(width), uint32_t(height));
	}
	// Rounds down and stops at 1, the size rule generate_mipmaps uses, so the new size fits the
	// kept level 1.
	width = MAX(width / 2, 1);
	height = MAX(height / 2, 1);
	data = new_data;
}
