// Image's pixel access and format conversion: the codings of the uncompressed formats,
// single-pixel reads and writes, whole-image conversion, the sRGB transfer tables and the
// red/alpha repacking for two-channel compression.
//
// Conversion within one family (the 8-bit formats, the float formats, the half formats)
// moves bytes without floating point: the 8-bit family turns colour into luminance with a
// fixed-point weighted sum, the float and half families copy shared channels bit for bit.
// Every other pair decodes each pixel to Color and encodes it again, so the channel rules
// of those pairs are the single-pixel rules (luminance is then the largest channel).

#include "core/io/image_pixel_codec.h"

#include "core/math/math_funcs.h"
#include "core/variant/vformat.h"

#include <cmath>
#include <cstring>

namespace {

// Integer part of p_value * p_scale in double precision, clamped to [0, p_scale]; NaN is 0.
uint32_t image_quantize(float p_value, double p_scale) {
	// Multiplying in double keeps the product exact for the scales used here, so the cut to the
	// integer part sees the true value: 0.5 at scale 255 gives 127.5 and is stored as 127.
	const double v = double(p_value) * p_scale;
	// The negated comparison is also true for NaN, so neither NaN nor a negative value reaches the
	// integer cast, where it would be undefined.
	if (!(v > 0.0)) {
		return 0;
	}
	// Infinity and values above 1 stop at the scale, so the result fits the bit field the caller
	// shifts it into without a mask.
	return v >= p_scale ? uint32_t(p_scale) : uint32_t(v);
}

// Builds the word from single bytes, low byte first, so the result depends neither on the host's
// byte order nor on the pointer being aligned.
uint16_t image_read_u16(const uint8_t *p_ptr) {
	return uint16_t(p_ptr[0] | (p_ptr[1] << 8));
}

void image_write_u16(uint8_t *p_ptr, uint16_t p_value) {
	p_ptr[0] = uint8_t(p_value & 0xFF);
	p_ptr[1] = uint8_t(p_value >> 8);
}

// Copies the bits with memcpy because reading a float through an integer pointer would break the
// aliasing rules.
uint32_t image_float_bits(float p_value) {
	uint32_t bits;
	memcpy(&bits, &p_value, sizeof(bits));
	return bits;
}

float image_bits_float(uint32_t p_bits) {
	float value;
	memcpy(&value, &p_bits, sizeof(value));
	return value;
}

// The fixed-point luminance of the 8-bit family; the weights sum to 65536.
uint8_t image_luma8(uint32_t p_r, uint32_t p_g, uint32_t p_b) {
	// Since the weights sum to 65536, a grey pixel returns its own value, and the 32768 rounds to
	// nearest. White reaches 255 * 65536 + 32768, which still fits 32 bits. Pure green gives
	// (46869 * 255 + 32768) >> 16 = 182.
	return uint8_t((13938 * p_r + 46869 * p_g + 4729 * p_b + 32768) >> 16);
}

// Relies on the six 8-bit formats being consecutive in the Format enum, from L8 to RGBA8;
// inserting another format between them would send it down the byte path.
bool image_is_8bit_family(Image::Format p_format) {
	return p_format >= Image::FORMAT_L8 && p_format <= Image::FORMAT_RGBA8;
}

// Channels of a float or half format, 0 when p_format is in neither family.
int32_t image_float_family_channels(Image::Format p_format, bool &r_half) {
	// Set before the returns, so callers can compare the flag even when the format belongs to
	// neither family.
	r_half = p_format >= Image::FORMAT_RH && p_format <= Image::FORMAT_RGBAH;
	if (p_format >= Image::FORMAT_RF && p_format <= Image::FORMAT_RGBAF) {
		// The enum lists the float formats by rising channel count, so the distance from RF plus
		// one is the count: RGBF is 2 steps away and has 3 channels.
		return p_format - Image::FORMAT_RF + 1;
	}
	if (r_half) {
		return p_format - Image::FORMAT_RH + 1;
	}
	return 0;
}

// One pixel of the 8-bit family as r, g, b, a; luminance formats fill r, g and b with L.
void image_read_8bit(const uint8_t *p_src, Image::Format p_format, uint32_t r_rgba[4]) {
	// Defaults for channels the format lacks. They must come before the switch, whose cases
	// overwrite just the channels that are stored.
	r_rgba[1] = r_rgba[2] = 0;
	r_rgba[3] = 255;
	switch (p_format) {
		case Image::FORMAT_LA8:
			r_rgba[3] = p_src[1];
			[[fallthrough]];
		case Image::FORMAT_L8:
			r_rgba[0] = r_rgba[1] = r_rgba[2] = p_src[0];
			break;
		// The colour formats enter at their highest channel and fall through to red, so the order
		// of these cases matters. R8 has no case of its own and lands in the default.
		case Image::FORMAT_RGBA8:
			r_rgba[3] = p_src[3];
			[[fallthrough]];
		case Image::FORMAT_RGB8:
			r_rgba[2] = p_src[2];
			[[fallthrough]];
		case Image::FORMAT_RG8:
			r_rgba[1] = p_src[1];
			[[fallthrough]];
		default:
			r_rgba[0] = p_src[0];
			break;
	}
}

void image_convert_8bit(const uint8_t *p_src, uint8_t *p_dst, int64_t p_pixels, Image::Format p_from, Image::Format p_to) {
	const int32_t src_size = Image::get_format_pixel_bytes(p_from);
	const int32_t dst_size = Image::get_format_pixel_bytes(p_to);
	// The weighted sum would give an equal-channel pixel its own value back, so copying L directly
	// changes no result and merely saves the arithmetic.
	const bool from_luminance = p_from == Image::FORMAT_L8 || p_from == Image::FORMAT_LA8;
	for (int64_t i = 0; i < p_pixels; i++) {
		uint32_t c[4];
		image_read_8bit(p_src + i * src_size, p_from, c);
		uint8_t *d = p_dst + i * dst_size;
		// Mirrors the fall-through of image_read_8bit. Going from R8 to L8 weighs red against zero
		// green and blue, so red 255 becomes (13938 * 255 + 32768) >> 16 = 54, unlike the
		// single-pixel path, which would keep 255.
		switch (p_to) {
			case Image::FORMAT_LA8:
				d[1] = uint8_t(c[3]);
				[[fallthrough]];
			case Image::FORMAT_L8:
				d[0] = from_luminance ? uint8_t(c[0]) : image_luma8(c[0], c[1], c[2]);
				break;
			case Image::FORMAT_RGBA8:
				d[3] = uint8_t(c[3]);
				[[fallthrough]];
			case Image::FORMAT_RGB8:
				d[2] = uint8_t(c[2]);
				[[fallthrough]];
			case Image::FORMAT_RG8:
				d[1] = uint8_t(c[1]);
				[[fallthrough]];
			default:
				d[0] = uint8_t(c[0]);
				break;
		}
	}
}

// Shared leading channels bit for bit; missing green and blue are 0, missing alpha 1.
void image_convert_float_family(const uint8_t *p_src, uint8_t *p_dst, int64_t p_pixels, int32_t p_src_channels, int32_t p_dst_channels, bool p_half) {
	const int32_t component = p_half ? 2 : 4;
	// The bit patterns of 1.0 as a half and as a 32-bit float.
	const uint32_t one_bits = p_half ? 0x3C00u : 0x3F800000u;
	// Low byte first, so a half takes the first two bytes and a float all four from the same
	// array.
	const uint8_t one[4] = { uint8_t(one_bits), uint8_t(one_bits >> 8), uint8_t(one_bits >> 16), uint8_t(one_bits >> 24) };
	const int32_t copied = MIN(p_src_channels, p_dst_channels);
	for (int64_t i = 0; i < p_pixels; i++) {
		const uint8_t *s = p_src + i * p_src_channels * component;
		uint8_t *d = p_dst + i * p_dst_channels * component;
		// A byte copy preserves NaN payloads, infinities and negative values, which a trip through
		// arithmetic might alter.
		memcpy(d, s, size_t(copied) * component);
		// Runs just when the target is wider. R to RGBA copies one channel, zeroes channels 1 and
		// 2 and writes 1.0 to channel 3; RGBA to RG copies two and skips this loop.
		for (int32_t c = copied; c < p_dst_channels; c++) {
			if (c == 3) {
				memcpy(d + c * component, one, component);
			} else {
				memset(d + c * component, 0, component);
			}
		}
	}
}

void image_convert_level(const uint8_t *p_src, uint8_t *p_dst, int64_t p_pixels, Image::Format p_from, Image::Format p_to) {
	if (image_is_8bit_family(p_from) && image_is_8bit_family(p_to)) {
		image_convert_8bit(p_src, p_dst, p_pixels, p_from, p_to);
		return;
	}
	bool from_half, to_half;
	const int32_t from_channels = image_float_family_channels(p_from, from_half);
	const int32_t to_channels = image_float_family_channels(p_to, to_half);
	// Both formats must be of the same family; float to half changes the component size and has to
	// go through Color below.
	if (from_channels && to_channels && from_half == to_half) {
		image_convert_float_family(p_src, p_dst, p_pixels, from_channels, to_channels, from_half);
		return;
	}
	for (int64_t i = 0; i < p_pixels; i++) {
		image_internal::write_pixel(p_dst, i, p_to, image_internal::read_pixel(p_src, i, p_from));
	}
}

// The 8-bit sRGB transfer tables, computed once from the transfer curves.
struct ImageSrgbTables {
	uint8_t to_srgb[256];
	uint8_t to_linear[256];

	ImageSrgbTables() {
		for (int32_t i = 0; i < 256; i++) {
			const double x = i / 255.0;
			const double s = x <= 0.0031308 ? 12.92 * x : 1.055 * std::pow(x, 1.0 / 2.4) - 0.055;
			const double l = x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
			// The cast drops the fraction. Entry 1 of to_srgb comes to about 12.7 and is stored as
			// 12; entry 10 of to_linear is 10 / 12.92, about 0.77, and is stored as 0.
			to_srgb[i] = uint8_t(CLAMP(255.0 * s, 0.0, 255.0));
			to_linear[i] = uint8_t(CLAMP(255.0 * l, 0.0, 255.0));
		}
		// The curves reach 1 at the top, but a power rounded slightly below it would be cut to
		// 254, so white is pinned by hand.
		to_srgb[255] = 255;
		to_linear[255] = 255;
	}
};

const ImageSrgbTables &image_srgb_tables() {
	// A function-local static is built on the first call, and the language makes that safe when
	// several threads arrive at once.
	static const ImageSrgbTables tables;
	return tables;
}

} // namespace

namespace image_internal {

uint32_t encode_rgbe9995(const Color &p_color) {
	// The clamp also turns NaN into 0.
	const auto clamp_channel = [](float p_v) { return p_v > 0.0f ? (p_v < 65408.0f ? p_v : 65408.0f) : 0.0f; };
	const float r = clamp_channel(p_color.r);
	const float g = clamp_channel(p_color.g);
	const float b = clamp_channel(p_color.b);
	// The floor of 2^-16 keeps the exponent field from dropping below 0, so black and very dark
	// colours get exponent 0 and small or zero mantissas.
	const float largest = MAX(r, MAX(g, MAX(b, 1.0f / 65536.0f)));
	// A power of two whose addition leaves each channel's 9 significant bits at the bottom
	// of the mantissa, rounded by the float adder.
	const uint32_t scale_bits = (image_float_bits(largest) + 0x07804000u) & 0x7F800000u;
	// Adding 0x07804000 raises the exponent by 15 and adds half a step of the 9-bit mantissa, so a
	// value that would round up to 512 moves to the next exponent instead. For a largest channel
	// of 1.0 the scale is 32768, where one float step is 1/256, so 1.0 becomes mantissa 256.
	const float scale = image_bits_float(scale_bits);
	const uint32_t rb = image_float_bits(r + scale);
	const uint32_t gb = image_float_bits(g + scale);
	const uint32_t bb = image_float_bits(b + scale);
	// The shift by 4 leaves the low five exponent bits in bits 27 to 31; for 1.0 that is 16. Blue
	// and green need no mask, because the bits between their 9-bit values and the scale's exponent
	// are zero and the exponent is shifted out of the word. Red is not shifted, so it is masked.
	return ((scale_bits + 0x01000000u) << 4) | (((bb << 9) | gb) << 9) | (rb & 0x1FFu);
}

Color read_pixel(const uint8_t *p_ptr, int64_t p_index, Image::Format p_format) {
	// The index counts pixels from p_ptr, so a caller can pass the start of a level, a single
	// pixel or a whole buffer.
	const uint8_t *p = p_ptr + p_index * Image::get_format_pixel_bytes(p_format);
	switch (p_format) {
		case Image::FORMAT_L8: {
			const float l = p[0] / 255.0f;
			return Color(l, l, l, 1.0f);
		}
		case Image::FORMAT_LA8: {
			const float l = p[0] / 255.0f;
			return Color(l, l, l, p[1] / 255.0f);
		}
		case Image::FORMAT_R8:
			return Color(p[0] / 255.0f, 0.0f, 0.0f, 1.0f);
		case Image::FORMAT_RG8:
			return Color(p[0] / 255.0f, p[1] / 255.0f, 0.0f, 1.0f);
		case Image::FORMAT_RGB8:
			return Color(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1.0f);
		case Image::FORMAT_RGBA8:
			return Color(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f);
		case Image::FORMAT_RGBA4444: {
			// Red is in the top four bits and alpha in the lowest: 0xF008 reads as red 1, green
			// and blue 0, alpha 8/15.
			const uint16_t w = image_read_u16(p);
			return Color(((w >> 12) & 0xF) / 15.0f, ((w >> 8) & 0xF) / 15.0f, ((w >> 4) & 0xF) / 15.0f, (w & 0xF) / 15.0f);
		}
		case Image::FORMAT_RGB565: {
			// Red is in the low five bits and blue in the top five, so 0x001F is pure red.
			// write_pixel must keep the same order.
			const uint16_t w = image_read_u16(p);
			return Color((w & 0x1F) / 31.0f, ((w >> 5) & 0x3F) / 63.0f, ((w >> 11) & 0x1F) / 31.0f, 1.0f);
		}
		case Image::FORMAT_RF:
		case Image::FORMAT_RGF:
		case Image::FORMAT_RGBF:
		case Image::FORMAT_RGBAF: {
			Color c(0.0f, 0.0f, 0.0f, 1.0f);
			// Copies just the stored channels over the defaults, so an RGF pixel keeps blue 0 and
			// alpha 1. Values outside 0 to 1 pass unchanged.
			memcpy(c.components, p, size_t(p_format - Image::FORMAT_RF + 1) * sizeof(float));
			return c;
		}
		case Image::FORMAT_RH:
		case Image::FORMAT_RGH:
		case Image::FORMAT_RGBH:
		case Image::FORMAT_RGBAH: {
			Color c(0.0f, 0.0f, 0.0f, 1.0f);
			const int32_t channels = p_format - Image::FORMAT_RH + 1;
			for (int32_t i = 0; i < channels; i++) {
				c.components[i] = Math::half_bits_to_float(image_read_u16(p + i * 2));
			}
			return c;
		}
		case Image::FORMAT_RGBE9995: {
			// Widened before shifting, since a byte promoted to int and shifted by 24 could run
			// into the sign bit.
			const uint32_t w = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
			return Color::from_rgbe9995(w);
		}
		default:
			DEV_ASSERT(false); // Callers refuse compressed formats first.
			return Color();
	}
}

void write_pixel(uint8_t *p_ptr, int64_t p_index, Image::Format p_format, const Color &p_color) {
	uint8_t *p = p_ptr + p_index * Image::get_format_pixel_bytes(p_format);
	switch (p_format) {
		case Image::FORMAT_L8:
			p[0] = uint8_t(image_quantize(p_color.get_v(), 255.0));
			break;
		case Image::FORMAT_LA8:
			p[0] = uint8_t(image_quantize(p_color.get_v(), 255.0));
			p[1] = uint8_t(image_quantize(p_color.a, 255.0));
			break;
		case Image::FORMAT_R8:
		case Image::FORMAT_RG8:
		case Image::FORMAT_RGB8:
		case Image::FORMAT_RGBA8: {
			// R8 to RGBA8 are consecutive and ordered by channel count, which matches the r, g, b,
			// a order of components.
			const int32_t channels = p_format - Image::FORMAT_R8 + 1;
			for (int32_t i = 0; i < channels; i++) {
				p[i] = uint8_t(image_quantize(p_color.components[i], 255.0));
			}
		} break;
		case Image::FORMAT_RGBA4444:
			// image_quantize caps each value at 15, so the four fields cannot spill into one
			// another. Opaque red gives 0xF00F.
			image_write_u16(p, uint16_t((image_quantize(p_color.r, 15.0) << 12) | (image_quantize(p_color.g, 15.0) << 8) | (image_quantize(p_color.b, 15.0) << 4) | image_quantize(p_color.a, 15.0)));
			break;
		case Image::FORMAT_RGB565:
			image_write_u16(p, uint16_t(image_quantize(p_color.r, 31.0) | (image_quantize(p_color.g, 63.0) << 5) | (image_quantize(p_color.b, 31.0) << 11)));
			break;
		case Image::FORMAT_RF:
		case Image::FORMAT_RGF:
		case Image::FORMAT_RGBF:
		case Image::FORMAT_RGBAF:
			// Stored without a clamp, so HDR and negative values survive in the float formats,
			// unlike in the quantized ones.
			memcpy(p, p_color.components, size_t(p_format - Image::FORMAT_RF + 1) * sizeof(float));
			break;
		case Image::FORMAT_RH:
		case Image::FORMAT_RGH:
		case Image::FORMAT_RGBH:
		case Image::FORMAT_RGBAH: {
			const int32_t channels = p_format - Image::FORMAT_RH + 1;
			for (int32_t i = 0; i < channels; i++) {
				image_write_u16(p + i * 2, Math::float_to_half_bits(p_color.components[i]));
			}
		} break;
		case Image::FORMAT_RGBE9995: {
			const uint32_t w = encode_rgbe9995(p_color);
			p[0] = uint8_t(w);
			p[1] = uint8_t(w >> 8);
			p[2] = uint8_t(w >> 16);
			p[3] = uint8_t(w >> 24);
		} break;
		default:
			DEV_ASSERT(false); // Callers refuse compressed formats first.
			break;
	}
}

} // namespace image_internal

// --- Single pixels -------------------------------------------------------------------------

Color Image::_get_color_at_ofs(const uint8_t *p_ptr, int64_t p_index) const {
	if (!_can_modify(format)) {
		ERR_FAIL_V_MSG(Color(), "Can't get_pixel() on compressed image, sorry.");
	}
	return image_internal::read_pixel(p_ptr, p_index, format);
}

void Image::_set_color_at_ofs(uint8_t *p_ptr, int64_t p_index, const Color &p_color) {
	// Must come before p_ptr is used: set_pixel passes a null pointer for formats that cannot be
	// modified and relies on this report and return.
	if (!_can_modify(format)) {
		ERR_FAIL_MSG("Can't set_pixel() on compressed image, sorry.");
	}
	image_internal::write_pixel(p_ptr, p_index, format, p_color);
}

Color Image::get_pixel(int32_t p_x, int32_t p_y) const {
	// Outside level 0 the index would read past the buffer; an empty image has no level 0.
	ERR_FAIL_INDEX_V(p_x, width, Color());
	ERR_FAIL_INDEX_V(p_y, height, Color());
	ERR_FAIL_COND_V(data.is_empty(), Color());
	// The row is widened before the multiplication so that the product is formed in 64 bits.
	return _get_color_at_ofs(data.ptr(), int64_t(p_y) * width + p_x);
}

void Image::set_pixel(int32_t p_x, int32_t p_y, const Color &p_color) {
	ERR_FAIL_INDEX(p_x, width);
	ERR_FAIL_INDEX(p_y, height);
	ERR_FAIL_COND(data.is_empty());
	// A refused write must not copy a shared buffer.
	uint8_t *ptr = _can_modify(format) ? data.ptrw() : nullptr;
	_set_color_at_ofs(ptr, int64_t(p_y) * width + p_x, p_color);
}

// --- Conversion ----------------------------------------------------------------------------

void Image::convert(Format p_new_format) {
	ERR_FAIL_INDEX_MSG(p_new_format, FORMAT_MAX, vformat("The Image format specified (%d) is out of range. See Image's Format enum.", p_new_format));
	// Returns without a report. An empty image therefore keeps its old format, and a caller that
	// needs the new one has to check the format or the data afterwards.
	if (data.is_empty() || p_new_format == format) {
		return;
	}
	ERR_FAIL_COND_MSG(Image::is_format_compressed(format) || Image::is_format_compressed(p_new_format),
			"Cannot convert to (or from) compressed formats. Use compress() and decompress() instead.");

	// The result is built in a second image, so a refusal up to this point leaves this one as it
	// was.
	Ref<Image> converted = create_empty(width, height, mipmaps, p_new_format);
	ERR_FAIL_COND(converted->is_empty());
	const uint8_t *src = data.ptr();
	uint8_t *dst = converted->data.ptrw();
	const int32_t levels = get_mipmap_count();
	// The mipmap count leaves out level 0, hence the inclusive bound; without mipmaps the loop
	// runs once.
	for (int32_t m = 0; m <= levels; m++) {
		int64_t ofs, size;
		int32_t w, h;
		get_mipmap_range_and_dims(m, ofs, size, w, h);
		// The two chains have the same level sizes in pixels but different bytes per pixel, so the
		// offset has to be asked of each image separately.
		const int64_t dst_ofs = converted->get_mipmap_offset(m);
		image_convert_level(src + ofs, dst + dst_ofs, int64_t(w) * h, format, p_new_format);
	}
	copy_internals_from(converted);
}

void Image::convert_ra_rgba8_to_rg() {
	ERR_FAIL_COND(format != FORMAT_RGBA8);
	ERR_FAIL_COND(data.is_empty());
	uint8_t *p = data.ptrw();
	// Counted from the buffer size, so mipmap levels are repacked along with level 0. The format
	// stays RGBA8.
	const int64_t pixels = data.size() / 4;
	for (int64_t i = 0; i < pixels; i++) {
		uint8_t *px = p + i * 4;
		// Alpha has to be read before it is overwritten two lines below: (10, 20, 30, 40) becomes
		// (10, 40, 0, 255).
		px[1] = px[3];
		px[2] = 0;
		px[3] = 255;
	}
}

namespace {

void image_apply_rgb_table(Vector<uint8_t> &r_data, Image::Format p_format, const uint8_t *p_table) {
	const int32_t size = Image::get_format_pixel_bytes(p_format);
	uint8_t *p = r_data.ptrw();
	// Covers the mipmap levels too. The format must have at least three byte channels; a fourth is
	// stepped over, so alpha stays linear.
	const int64_t pixels = r_data.size() / size;
	for (int64_t i = 0; i < pixels; i++) {
		uint8_t *px = p + i * size;
		px[0] = p_table[px[0]];
		px[1] = p_table[px[1]];
		px[2] = p_table[px[2]];
	}
}

} // namespace

void Image::srgb_to_linear() {
	// Tested before the format, so an empty image of another format returns without an error.
	if (data.is_empty()) {
		return;
	}
	ERR_FAIL_COND(format != FORMAT_RGB8 && format != FORMAT_RGBA8);
	image_apply_rgb_table(data, format, image_srgb_tables().to_linear);
}

void Image::linear_to_srgb() {
	if (data.is_empty()) {
		return;
	}
	ERR_FAIL_COND(format != FORMAT_RGB8 && format != FORMAT_RGBA8);
	image_apply_rgb_table(data, format, image_srgb_tables().to_srgb);
}

Ref<Image> Image::rgbe_to_srgb() const {
	if (data.is_empty()) {
		return Ref<Image>();
	}
	ERR_FAIL_COND_V(format != FORMAT_RGBE9995, Ref<Image>());

	// Created without mipmaps because they are generated from the finished level 0 at the end.
	Ref<Image> result = create_empty(width, height, false, FORMAT_RGB8);
	ERR_FAIL_COND_V(result->is_empty(), Ref<Image>());
	// The curve is not limited at 1; brighter values are clamped when set_pixel quantizes them. An
	// input of 0.5 encodes to about 0.7354, which is stored as 187.
	const auto encode = [](float p_v) -> float {
		if (p_v < 0.0031308f) {
			return float(double(p_v) * 12.92);
		}
		return float(1.055 * double(std::pow(p_v, 1.0f / 2.4f)) - 0.055);
	};
	for (int32_t y = 0; y < height; y++) {
		for (int32_t x = 0; x < width; x++) {
			const Color c = get_pixel(x, y);
			result->set_pixel(x, y, Color(encode(c.r), encode(c.g), encode(c.b), c.a));
		}
	}
	if (mipmaps) {
		result->generate_mipmaps();
	}
	return result;
}
