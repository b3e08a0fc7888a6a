// Image's read-only scans: the rectangle of visible pixels, how the alpha channel is used,
// whether the image is invisible, which channels carry information, and error statistics
// against another image. All of them look at level 0 only.
//
// The alpha scans read raw alpha bytes and stop at the first pixel that decides the answer;
// the channel scan stops once no further pixel can change it. The metrics keep a 256-entry
// histogram of byte differences instead of per-pixel errors.

#include "core/io/image_pixel_codec.h"

#include <cmath>
#include <cstdlib>
#include <limits>

// These scans reduce level 0 of an image to one small answer, and none of them changes the image.
// detect_alpha and is_invisible walk the last byte of each pixel, while get_used_rect and
// detect_used_channels decode whole colors and so also handle packed and float formats. Questions
// the format alone can settle are answered first, without touching pixels. compute_image_metrics
// works on decompressed copies of both images, turns each pixel pair into byte differences, and
// derives its figures from the counts. Pixel indices are computed in 64 bits, so width times
// height can't overflow.
Rect2i Image::get_used_rect() const {
	if (format != FORMAT_LA8 && format != FORMAT_RGBA8 && format != FORMAT_RGBA4444 && format != FORMAT_RGB565 && format != FORMAT_RGBAF && format != FORMAT_RGBAH) {
		return Rect2i(0, 0, width, height);
	}
	if (data.is_empty()) {
		return Rect2i();
	}
	// The bounds start inverted, so the first visible pixel sets all four, and max_x still at -1
	// after the loop means that nothing was visible.
	int32_t min_x = width, min_y = height, max_x = -1, max_y = -1;
	const uint8_t *p = data.ptr();
	for (int32_t y = 0; y < height; y++) {
		for (int32_t x = 0; x < width; x++) {
			// Written as a negated comparison so that a NaN alpha counts as transparent.
			if (!(_get_color_at_ofs(p, int64_t(y) * width + x).a > 0.0f)) {
				continue;
			}
			min_x = MIN(min_x, x);
			min_y = MIN(min_y, y);
			max_x = MAX(max_x, x);
			max_y = MAX(max_y, y);
		}
	}
	if (max_x < 0) {
		return Rect2i();
	}
	// The maxima are inclusive, hence the + 1: visible pixels at (2, 3) and (5, 4) give position
	// (2, 3) and size (4, 2).
	return Rect2i(min_x, min_y, max_x - min_x + 1, max_y - min_y + 1);
}

// Sorts alpha bytes into three bands: 0 and 1 count as transparent, 254 and 255 as opaque, and
// anything from 2 to 253 means blending and ends the scan. ALPHA_BIT therefore needs the full
// scan, since a later pixel may still turn out to be translucent. DXT3 and DXT5 are reported as
// blended without decoding a block.
Image::AlphaMode Image::detect_alpha() const {
	if (data.is_empty()) {
		return ALPHA_NONE;
	}
	if (format == FORMAT_DXT3 || format == FORMAT_DXT5) {
		return ALPHA_BLEND;
	}
	if (format != FORMAT_LA8 && format != FORMAT_RGBA8) {
		return ALPHA_NONE;
	}
	const int32_t pixel_size = get_format_pixel_bytes(format);
	// Alpha is the last byte of a pixel in both formats left here, so stepping by pixel_size from
	// this address visits alpha bytes only.
	const uint8_t *alpha = data.ptr() + pixel_size - 1;
	const int64_t pixels = int64_t(width) * height;
	bool bit = false;
	for (int64_t i = 0; i < pixels; i++) {
		const uint8_t a = alpha[i * pixel_size];
		if (a <= 1) {
			bit = true;
		} else if (a <= 253) {
			return ALPHA_BLEND;
		}
	}
	return bit ? ALPHA_BIT : ALPHA_NONE;
}

// Stricter than detect_alpha: only a byte of exactly 0 is invisible, so an RGBA8 image filled with
// alpha 1 is ALPHA_BIT there but not invisible here. The first format test comes before the empty
// test, so an empty L8 image answers false.
bool Image::is_invisible() const {
	if (format == FORMAT_L8 || format == FORMAT_RG8 || format == FORMAT_RGB8) {
		return false;
	}
	if (data.is_empty()) {
		return true;
	}
	if (format == FORMAT_DXT3 || format == FORMAT_DXT5) {
		return false;
	}
	if (format != FORMAT_LA8 && format != FORMAT_RGBA8) {
		return true;
	}
	const int32_t pixel_size = get_format_pixel_bytes(format);
	const uint8_t *alpha = data.ptr() + pixel_size - 1;
	const int64_t pixels = int64_t(width) * height;
	for (int64_t i = 0; i < pixels; i++) {
		if (alpha[i * pixel_size] != 0) {
			return false;
		}
	}
	return true;
}

// Collects flags over the whole image, not per pixel, then maps them to the narrowest layout that
// fits. A normal map source is always RG, and single-channel formats are answered by format alone,
// before the sRGB widening at the end can apply.
Image::UsedChannels Image::detect_used_channels(CompressSource p_source) const {
	ERR_FAIL_COND_V(data.is_empty(), USED_CHANNELS_RGBA);
	ERR_FAIL_COND_V(is_compressed(), USED_CHANNELS_RGBA);
	if (p_source == COMPRESS_SOURCE_NORMAL) {
		return USED_CHANNELS_RG;
	}
	if (format == FORMAT_L8) {
		return USED_CHANNELS_L;
	}
	if (format == FORMAT_R8 || format == FORMAT_RF || format == FORMAT_RH) {
		return USED_CHANNELS_R;
	}

	const bool has_alpha_channel = format == FORMAT_RGBA8 || format == FORMAT_RGBA4444 || format == FORMAT_RGBAF || format == FORMAT_RGBAH;
	bool r = false, g = false, b = false, a = false, color = false;
	const uint8_t *p = data.ptr();
	const int64_t pixels = int64_t(width) * height;
	for (int64_t i = 0; i < pixels; i++) {
		const Color c = image_internal::read_pixel(p, i, format);
		// The thresholds ignore float noise but not one 8-bit step: 1/255 is about 0.0039 and
		// counts as used, and alpha 254/255 is about 0.9961 and counts as not opaque.
		r = r || c.r > 0.001f;
		g = g || c.g > 0.001f;
		b = b || c.b > 0.001f;
		a = a || c.a < 0.999f;
		color = color || !(c.r == c.g && c.g == c.b); // NaN counts as a difference.
		// The flags only go from false to true, which is what makes stopping early sound. Without
		// an alpha channel, a can't be waited for.
		if (r && g && b && color && (a || !has_alpha_channel)) {
			break; // Nothing further can change the answer.
		}
	}

	UsedChannels used;
	if (!color) {
		// Gray images end here whatever their brightness, so an all-black opaque image is L.
		used = a ? USED_CHANNELS_LA : USED_CHANNELS_L;
	} else if (r && (g || !b)) {
		// Reached for red alone, red with green, or all three. Red with blue but no green, and any
		// color image without red, have no narrower layout and fall to RGBA below.
		used = (g && b) ? USED_CHANNELS_RGB : (g ? USED_CHANNELS_RG : USED_CHANNELS_R);
		if (a) {
			used = USED_CHANNELS_RGBA;
		}
	} else {
		used = USED_CHANNELS_RGBA;
	}
	if (p_source == COMPRESS_SOURCE_SRGB && (used == USED_CHANNELS_R || used == USED_CHANNELS_RG)) {
		used = USED_CHANNELS_RGB;
	}
	return used;
}

namespace {

// Round to nearest, then clamp to a byte; NaN is 0.
int32_t image_metric_byte(float p_value) {
	const float v = std::round(p_value * 255.0f);
	// The range is settled while the value is still a float, because converting NaN or an
	// out-of-range float to an integer is undefined. An input of 0.5 gives 127.5, which rounds to
	// 128.
	if (!(v > 0.0f)) {
		return 0;
	}
	return v >= 255.0f ? 255 : int32_t(v);
}

int32_t image_metric_luma(const Color &p_color) {
	const int32_t r = image_metric_byte(p_color.r);
	const int32_t g = image_metric_byte(p_color.g);
	const int32_t b = image_metric_byte(p_color.b);
	// The weights add up to 65536, so the shift divides by their sum and 32768 rounds to nearest:
	// white stays 255 and pure red becomes 54.
	return (13938 * r + 46869 * g + 4729 * b + 32768) >> 16;
}

} // namespace

// Failures before the pixel loop return the preset worst values, while a color above 1.0 returns
// an empty Dictionary, so callers have to allow for missing keys.
Dictionary Image::compute_image_metrics(const Ref<Image> &p_compared_image, bool p_luma_metric) {
	const double infinity = std::numeric_limits<double>::infinity();
	Dictionary result;
	result["max"] = infinity;
	result["mean"] = infinity;
	result["mean_squared"] = infinity;
	result["root_mean_squared"] = infinity;
	result["peak_snr"] = 0.0;
	ERR_FAIL_COND_V(p_compared_image.is_null(), result);

	// Copies share the buffers; decompression replaces a copy's buffer, never the caller's.
	Ref<Image> compared_image;
	compared_image.instantiate();
	compared_image->format = format;
	compared_image->width = width;
	compared_image->height = height;
	compared_image->mipmaps = mipmaps;
	compared_image->data = data;
	if (compared_image->is_compressed()) {
		const Error err = compared_image->decompress();
		ERR_FAIL_COND_V(err != OK, result);
	}
	Ref<Image> source_image;
	source_image.instantiate();
	source_image->copy_internals_from(p_compared_image);
	if (source_image->is_compressed()) {
		const Error err = source_image->decompress();
		ERR_FAIL_COND_V(err != OK, result);
	}
	// The range test relies on the order of the Format values. FORMAT_RF to FORMAT_RGBAF lie below
	// it and are accepted as long as their colors stay within 1.0.
	ERR_FAIL_COND_V_MSG((compared_image->get_format() >= Image::FORMAT_RH) && (compared_image->get_format() <= Image::FORMAT_RGBE9995), result, "Metrics on HDR images are not supported.");
	ERR_FAIL_COND_V_MSG((source_image->get_format() >= Image::FORMAT_RH) && (source_image->get_format() <= Image::FORMAT_RGBE9995), result, "Metrics on HDR images are not supported.");
	// A decompressor may have left something other than pixels; scan only what reads safely.
	ERR_FAIL_COND_V(compared_image->is_compressed() || source_image->is_compressed(), result);

	// Only the overlap from the top left corner is compared: 4x4 against 8x2 compares 4x2 pixels.
	const int32_t common_width = MIN(compared_image->get_width(), source_image->get_width());
	const int32_t common_height = MIN(compared_image->get_height(), source_image->get_height());
	const int64_t n = 4 * int64_t(common_width) * common_height;
	if (n == 0 || compared_image->is_empty() || source_image->is_empty()) {
		return result; // Nothing was compared.
	}

	double histogram[256] = {};
	for (int32_t y = 0; y < common_height; y++) {
		for (int32_t x = 0; x < common_width; x++) {
			const Color color_a = compared_image->get_pixel(x, y);
			const Color color_b = source_image->get_pixel(x, y);
			ERR_FAIL_COND_V_MSG(color_a.r > 1.0f, Dictionary(), "Can't compare HDR colors.");
			ERR_FAIL_COND_V_MSG(color_b.r > 1.0f, Dictionary(), "Can't compare HDR colors.");
			if (p_luma_metric) {
				// Both operands lie in 0 to 255, so the absolute difference is always a valid
				// index.
				histogram[std::abs(image_metric_luma(color_a) - image_metric_luma(color_b))] += 1.0;
				continue;
			}
			ERR_FAIL_COND_V_MSG(color_a.g > 1.0f, Dictionary(), "Can't compare HDR colors.");
			ERR_FAIL_COND_V_MSG(color_b.g > 1.0f, Dictionary(), "Can't compare HDR colors.");
			ERR_FAIL_COND_V_MSG(color_a.b > 1.0f, Dictionary(), "Can't compare HDR colors.");
			ERR_FAIL_COND_V_MSG(color_b.b > 1.0f, Dictionary(), "Can't compare HDR colors.");
			ERR_FAIL_COND_V_MSG(color_a.a > 1.0f, Dictionary(), "Can't compare HDR colors.");
			ERR_FAIL_COND_V_MSG(color_b.a > 1.0f, Dictionary(), "Can't compare HDR colors.");
			for (int32_t c = 0; c < 4; c++) {
				histogram[std::abs(image_metric_byte(color_a.components[c]) - image_metric_byte(color_b.components[c]))] += 1.0;
			}
		}
	}

	double total = 0.0;
	double squares = 0.0;
	int32_t max_difference = 0;
	for (int32_t v = 0; v < 256; v++) {
		// For one pixel with component differences 3, 4, 0 and 0, total is 7 and squares is 25,
		// giving a maximum of 4, a mean of 1.75, a mean square of 6.25 and a root of 2.5.
		total += v * histogram[v];
		squares += double(v) * v * histogram[v];
		if (histogram[v] != 0.0) {
			max_difference = v;
		}
	}
	const double mean = CLAMP(total / double(n), 0.0, 255.0);
	const double mean_squared = CLAMP(squares / double(n), 0.0, 65025.0);
	const double root_mean_squared = std::sqrt(mean_squared);
	result["max"] = double(max_difference);
	result["mean"] = mean;
	result["mean_squared"] = mean_squared;
	result["root_mean_squared"] = root_mean_squared;
	// Equal images would divide by zero, so they get 1e10, far above the 500 that caps other
	// results. A root of 25.5 gives 20.
	result["peak_snr"] = root_mean_squared == 0.0 ? 1e10 : CLAMP(20.0 * std::log10(255.0 / root_mean_squared), 0.0, 500.0);
	return result;
}
