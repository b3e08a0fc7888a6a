// Image resizing: five resamplers, each one template instantiated per channel count (1-4)
// and component type (8-bit, half, float), so the inner loops know their stride and carry
// no per-pixel format branch; the format picks the instance once per call.
//
// - Nearest copies source pixels bit for bit.
// - Bilinear on 8-bit data stays in 8.8 fixed point; half and float data use the same
//   integer positions with float fractions, so every type samples the same places.
// - Cubic is the 4x4 convolution kernel with a = -0.5, accumulated in double.
// - Lanczos-3 is separable: a horizontal pass into a float buffer of sh x dw pixels, then
//   a vertical pass; the window widens with the shrink factor so downscaling filters too.
// - Trilinear reads the stored mipmap levels nearest to the scale and blends two of them.
//
// Sizes are checked in 64 bits before anything is allocated. The three packed formats
// (RGBA4444, RGB565, RGBE9995) have no kernel of their own: they are widened to a kernel
// format, resized and packed back, rather than coming out blank.

#include "core/io/image.h"

#include "core/math/math_funcs.h"
#include "core/os/error_macros.h"
#include "core/variant/vformat.h"

#include <cmath>
#include <type_traits>

namespace {

// Components as floats for the half and float kernels; 8-bit stays integer where it can.
inline float resize_load(uint8_t p_v) {
	return float(p_v);
}
inline float resize_load(float p_v) {
	return p_v;
}
inline float resize_load(uint16_t p_v) {
	return Math::half_bits_to_float(p_v);
}

template <typename T>
T resize_store(float p_v);
template <>
inline uint8_t resize_store<uint8_t>(float p_v) {
	const float r = std::nearbyint(p_v); // Ties to even under the default rounding mode.
	return uint8_t(r < 0.0f ? 0.0f : (r > 255.0f ? 255.0f : r));
}
template <>
inline float resize_store<float>(float p_v) {
	return p_v;
}
template <>
inline uint16_t resize_store<uint16_t>(float p_v) {
	return Math::float_to_half_bits(p_v);
}

template <int C, typename T>
void resample_nearest(const T *p_src, T *p_dst, uint32_t p_sw, uint32_t p_sh, uint32_t p_dw, uint32_t p_dh) {
	for (uint32_t y = 0; y < p_dh; y++) {
		const uint64_t sy = uint64_t(y) * p_sh / p_dh;
		const T *src_row = p_src + sy * p_sw * C;
		T *dst_row = p_dst + uint64_t(y) * p_dw * C;
		for (uint32_t x = 0; x < p_dw; x++) {
			const uint64_t sx = uint64_t(x) * p_sw / p_dw;
			for (int c = 0; c < C; c++) {
				dst_row[x * C + c] = src_row[sx * C + c];
			}
		}
	}
}

// One axis of a bilinear sample: the two source indices and the 8-bit fraction between.
struct BilinearTap {
	uint32_t near;
	uint32_t far;
	int32_t frac;
};

inline BilinearTap bilinear_tap(uint32_t p_dst_index, uint32_t p_src_size, uint32_t p_dst_size) {
	// 64 bits: at 2^24 pixels per side the position times 256 reaches 2^32.
	const uint64_t f = uint64_t((p_dst_index + 0.5) * p_src_size * 256.0 / p_dst_size);
	BilinearTap tap;
	tap.near = uint32_t(f >= 128 ? (f - 128) >> 8 : 0);
	tap.far = uint32_t(MIN((f + 128) >> 8, uint64_t(p_src_size) - 1));
	tap.frac = int32_t((f + 128) & 0xFF);
	return tap;
}

// Division by 256 rounding toward minus infinity, for the signed fixed-point blend.
inline int32_t floor_div256(int32_t p_v) {
	return p_v >= 0 ? p_v / 256 : -((-p_v + 255) / 256);
}

template <int C, typename T>
void resample_bilinear(const T *p_src, T *p_dst, uint32_t p_sw, uint32_t p_sh, uint32_t p_dw, uint32_t p_dh) {
	// The column taps are the same on every row: worked out once.
	Vector<BilinearTap> columns;
	ERR_FAIL_COND_MSG(columns.resize(p_dw) != OK, "Cannot allocate the bilinear column table.");
	BilinearTap *tx_table = columns.ptrw();
	for (uint32_t x = 0; x < p_dw; x++) {
		tx_table[x] = bilinear_tap(x, p_sw, p_dw);
	}
	for (uint32_t y = 0; y < p_dh; y++) {
		const BilinearTap ty = bilinear_tap(y, p_sh, p_dh);
		const T *row_u = p_src + uint64_t(ty.near) * p_sw * C;
		const T *row_d = p_src + uint64_t(ty.far) * p_sw * C;
		T *dst_row = p_dst + uint64_t(y) * p_dw * C;
		for (uint32_t x = 0; x < p_dw; x++) {
			const BilinearTap &tx = tx_table[x];
			const uint64_t l = uint64_t(tx.near) * C;
			const uint64_t r = uint64_t(tx.far) * C;
			for (int c = 0; c < C; c++) {
				if constexpr (std::is_same_v<T, uint8_t>) {
					const int32_t a = row_u[l + c], b = row_u[r + c], cc = row_d[l + c], e = row_d[r + c];
					const int32_t top = 256 * a + (b - a) * tx.frac;
					const int32_t bottom = 256 * cc + (e - cc) * tx.frac;
					const int32_t v = top + floor_div256((bottom - top) * ty.frac);
					dst_row[x * C + c] = uint8_t(v >> 8);
				} else {
					const float fx = tx.frac / 256.0f;
					const float fy = ty.frac / 256.0f;
					const float a = resize_load(row_u[l + c]), b = resize_load(row_u[r + c]);
					const float cc = resize_load(row_d[l + c]), e = resize_load(row_d[r + c]);
					const float top = a + (b - a) * fx;
					const float bottom = cc + (e - cc) * fx;
					dst_row[x * C + c] = resize_store<T>(top + (bottom - top) * fy);
				}
			}
		}
	}
}

inline double cubic_weight(double p_t) {
	const double t = std::fabs(p_t);
	if (t <= 1.0) {
		return (1.5 * t - 2.5) * t * t + 1.0;
	}
	if (t < 2.0) {
		return ((-0.5 * t + 2.5) * t - 4.0) * t + 2.0;
	}
	return 0.0;
}

template <int C, typename T>
void resample_cubic(const T *p_src, T *p_dst, uint32_t p_sw, uint32_t p_sh, uint32_t p_dw, uint32_t p_dh) {
	const double xf = double(p_sw) / p_dw;
	const double yf = double(p_sh) / p_dh;
	const int64_t max_x = int64_t(p_sw) - 1;
	const int64_t max_y = int64_t(p_sh) - 1;
	for (uint32_t y = 0; y < p_dh; y++) {
		const double oy = y * yf - 0.5;
		const int64_t oy1 = int64_t(std::floor(oy));
		const double dy = oy - double(oy1);
		for (uint32_t x = 0; x < p_dw; x++) {
			const double ox = x * xf - 0.5;
			const int64_t ox1 = int64_t(std::floor(ox));
			const double dx = ox - double(ox1);
			double sum[C] = {};
			for (int n = -1; n <= 2; n++) {
				const double wy = cubic_weight(n - dy);
				const int64_t sy = CLAMP(oy1 + n, int64_t(0), max_y);
				const T *src_row = p_src + sy * int64_t(p_sw) * C;
				for (int m = -1; m <= 2; m++) {
					const double w = wy * cubic_weight(m - dx);
					const int64_t sx = CLAMP(ox1 + m, int64_t(0), max_x);
					for (int c = 0; c < C; c++) {
						sum[c] += resize_load(src_row[sx * C + c]) * w;
					}
				}
			}
			T *dst = p_dst + (uint64_t(y) * p_dw + x) * C;
			for (int c = 0; c < C; c++) {
				dst[c] = resize_store<T>(float(sum[c]));
			}
		}
	}
}

inline float lanczos_sinc(float p_t) {
	return p_t == 0.0f ? 1.0f : float(std::sin(double(p_t)) / double(p_t));
}

inline float lanczos_weight(float p_x) {
	if (std::fabs(p_x) >= 3.0f) {
		return 0.0f;
	}
	const float pi = float(Math_PI);
	return lanczos_sinc(p_x * pi) * lanczos_sinc((p_x / 3.0f) * pi);
}

// The window of one output position on one axis: weights for source indices first..last.
struct LanczosWindow {
	int64_t first = 0;
	int64_t last = -1;
	float total = 0.0f;
};

inline LanczosWindow lanczos_window(uint32_t p_dst_index, float p_step, float p_scale, int64_t p_half_width, uint32_t p_src_size, float *r_weights) {
	LanczosWindow win;
	const float center = (p_dst_index + 0.5f) * p_step;
	const int64_t base = int64_t(std::floor(center));
	win.first = MAX(int64_t(0), base - p_half_width + 1);
	win.last = MIN(int64_t(p_src_size) - 1, base + p_half_width);
	for (int64_t t = win.first; t <= win.last; t++) {
		const float w = lanczos_weight((t + 0.5f - center) / p_scale);
		r_weights[t - win.first] = w;
		win.total += w;
	}
	return win;
}

template <int C, typename T>
void resample_lanczos(const T *p_src, T *p_dst, uint32_t p_sw, uint32_t p_sh, uint32_t p_dw, uint32_t p_dh) {
	const float xs = float(p_sw) / float(p_dw);
	const float x_scale = MAX(xs, 1.0f);
	const int64_t kx = int64_t(3.0f * x_scale);
	const float ys = float(p_sh) / float(p_dh);
	const float y_scale = MAX(ys, 1.0f);
	const int64_t ky = int64_t(3.0f * y_scale);

	// The horizontal windows are kept for every column, so pass 1 walks the source row by
	// row instead of striding down it column by column.
	Vector<LanczosWindow> x_windows;
	Vector<float> x_weights;
	Vector<float> y_weights; // The vertical window, then one row of pass 2 sums.
	Vector<float> buffer;
	// Without the buffers nothing is written: the destination stays zero-filled.
	ERR_FAIL_COND_MSG(x_windows.resize(p_dw) != OK || x_weights.resize(int64_t(p_dw) * 2 * kx) != OK || y_weights.resize(2 * ky + int64_t(p_dw) * C) != OK,
			"Cannot allocate the Lanczos weights.");
	ERR_FAIL_COND_MSG(buffer.resize(int64_t(p_sh) * p_dw * C) != OK, vformat("Cannot allocate the Lanczos buffer of %dx%d pixels.", p_dw, p_sh));
	LanczosWindow *xw = x_windows.ptrw();
	float *xwt = x_weights.ptrw();
	float *ywt = y_weights.ptrw();
	float *buf = buffer.ptrw();

	for (uint32_t bx = 0; bx < p_dw; bx++) {
		xw[bx] = lanczos_window(bx, xs, x_scale, kx, p_sw, xwt + int64_t(bx) * 2 * kx);
	}
	for (uint32_t row = 0; row < p_sh; row++) {
		const T *src_row = p_src + uint64_t(row) * p_sw * C;
		float *out_row = buf + uint64_t(row) * p_dw * C;
		for (uint32_t bx = 0; bx < p_dw; bx++) {
			const LanczosWindow &win = xw[bx];
			const float *w = xwt + int64_t(bx) * 2 * kx;
			float sum[C] = {};
			for (int64_t t = win.first; t <= win.last; t++) {
				for (int c = 0; c < C; c++) {
					sum[c] += resize_load(src_row[t * C + c]) * w[t - win.first];
				}
			}
			for (int c = 0; c < C; c++) {
				out_row[bx * C + c] = sum[c] / win.total;
			}
		}
	}

	// Pass 2 adds whole buffer rows into one row of sums: each sum still takes its terms in
	// window order, and the inner loop runs over contiguous floats.
	const uint64_t row_values = uint64_t(p_dw) * C;
	float *sums = ywt + 2 * ky;
	for (uint32_t y = 0; y < p_dh; y++) {
		const LanczosWindow win = lanczos_window(y, ys, y_scale, ky, p_sh, ywt);
		for (uint64_t i = 0; i < row_values; i++) {
			sums[i] = 0.0f;
		}
		for (int64_t t = win.first; t <= win.last; t++) {
			const float *in = buf + uint64_t(t) * row_values;
			const float w = ywt[t - win.first];
			for (uint64_t i = 0; i < row_values; i++) {
				sums[i] += in[i] * w;
			}
		}
		T *dst_row = p_dst + uint64_t(y) * row_values;
		for (uint64_t i = 0; i < row_values; i++) {
			dst_row[i] = resize_store<T>(sums[i] / win.total);
		}
	}
}

// Leaves the blend of two levels in p_b; p_weight is the share of p_a.
template <typename T>
void blend_levels(const T *p_a, T *p_b, float p_weight, uint64_t p_count) {
	const int32_t alpha = CLAMP(int32_t(std::floor(p_weight * 256.0f)), 0, 256);
	for (uint64_t i = 0; i < p_count; i++) {
		if constexpr (std::is_same_v<T, uint8_t>) {
			p_b[i] = uint8_t((p_a[i] * alpha + p_b[i] * (256 - alpha)) >> 8);
		} else {
			const float v = (resize_load(p_a[i]) * alpha + resize_load(p_b[i]) * (256 - alpha)) / 256.0f;
			p_b[i] = resize_store<T>(v);
		}
	}
}

template <int C, typename T>
void resample_one(Image::Interpolation p_mode, const uint8_t *p_src, uint8_t *p_dst, uint32_t p_sw, uint32_t p_sh, uint32_t p_dw, uint32_t p_dh) {
	const T *src = reinterpret_cast<const T *>(p_src);
	T *dst = reinterpret_cast<T *>(p_dst);
	switch (p_mode) {
		case Image::INTERPOLATE_NEAREST:
			resample_nearest<C, T>(src, dst, p_sw, p_sh, p_dw, p_dh);
			break;
		case Image::INTERPOLATE_BILINEAR:
		case Image::INTERPOLATE_TRILINEAR:
			resample_bilinear<C, T>(src, dst, p_sw, p_sh, p_dw, p_dh);
			break;
		case Image::INTERPOLATE_CUBIC:
			resample_cubic<C, T>(src, dst, p_sw, p_sh, p_dw, p_dh);
			break;
		case Image::INTERPOLATE_LANCZOS:
			resample_lanczos<C, T>(src, dst, p_sw, p_sh, p_dw, p_dh);
			break;
	}
}

template <typename T>
void resample_typed(int32_t p_channels, Image::Interpolation p_mode, const uint8_t *p_src, uint8_t *p_dst, uint32_t p_sw, uint32_t p_sh, uint32_t p_dw, uint32_t p_dh) {
	switch (p_channels) {
		case 1:
			resample_one<1, T>(p_mode, p_src, p_dst, p_sw, p_sh, p_dw, p_dh);
			break;
		case 2:
			resample_one<2, T>(p_mode, p_src, p_dst, p_sw, p_sh, p_dw, p_dh);
			break;
		case 3:
			resample_one<3, T>(p_mode, p_src, p_dst, p_sw, p_sh, p_dw, p_dh);
			break;
		case 4:
			resample_one<4, T>(p_mode, p_src, p_dst, p_sw, p_sh, p_dw, p_dh);
			break;
		default:
			DEV_ASSERT(false);
	}
}

enum class ResizeComponent { U8,
	HALF,
	FLOAT,
	NONE };

ResizeComponent resize_component_of(Image::Format p_format) {
	if (p_format <= Image::FORMAT_RGBA8) {
		return ResizeComponent::U8;
	}
	if (p_format >= Image::FORMAT_RF && p_format <= Image::FORMAT_RGBAF) {
		return ResizeComponent::FLOAT;
	}
	if (p_format >= Image::FORMAT_RH && p_format <= Image::FORMAT_RGBAH) {
		return ResizeComponent::HALF;
	}
	return ResizeComponent::NONE;
}

// Runs the kernel of p_mode for the format's group; formats outside the groups and modes
// outside the enum run nothing.
void resample_image(Image::Format p_format, Image::Interpolation p_mode, const uint8_t *p_src, uint8_t *p_dst, uint32_t p_sw, uint32_t p_sh, uint32_t p_dw, uint32_t p_dh) {
	if (p_mode < Image::INTERPOLATE_NEAREST || p_mode > Image::INTERPOLATE_LANCZOS) {
		return;
	}
	const int32_t pixel_size = Image::get_format_pixel_bytes(p_format);
	switch (resize_component_of(p_format)) {
		case ResizeComponent::U8:
			resample_typed<uint8_t>(pixel_size, p_mode, p_src, p_dst, p_sw, p_sh, p_dw, p_dh);
			break;
		case ResizeComponent::HALF:
			resample_typed<uint16_t>(pixel_size / 2, p_mode, p_src, p_dst, p_sw, p_sh, p_dw, p_dh);
			break;
		case ResizeComponent::FLOAT:
			resample_typed<float>(pixel_size / 4, p_mode, p_src, p_dst, p_sw, p_sh, p_dw, p_dh);
			break;
		case ResizeComponent::NONE:
			break;
	}
}

void blend_image_levels(Image::Format p_format, const uint8_t *p_a, uint8_t *p_b, float p_weight, uint32_t p_width, uint32_t p_height) {
	const uint64_t bytes = uint64_t(p_width) * p_height * Image::get_format_pixel_bytes(p_format);
	switch (resize_component_of(p_format)) {
		case ResizeComponent::U8:
			blend_levels<uint8_t>(p_a, p_b, p_weight, bytes);
			break;
		case ResizeComponent::HALF:
			blend_levels<uint16_t>(reinterpret_cast<const uint16_t *>(p_a), reinterpret_cast<uint16_t *>(p_b), p_weight, bytes / 2);
			break;
		case ResizeComponent::FLOAT:
			blend_levels<float>(reinterpret_cast<const float *>(p_a), reinterpret_cast<float *>(p_b), p_weight, bytes / 4);
			break;
		case ResizeComponent::NONE:
			break;
	}
}

// The kernel format a packed format is widened to for resizing.
Image::Format resize_wide_format(Image::Format p_format) {
	switch (p_format) {
		case Image::FORMAT_RGBA4444:
			return Image::FORMAT_RGBA8;
		case Image::FORMAT_RGB565:
			return Image::FORMAT_RGB8;
		case Image::FORMAT_RGBE9995:
			return Image::FORMAT_RGBF;
		default:
			return p_format;
	}
}

uint32_t next_po2_u32(uint32_t p_v) {
	if (p_v == 0) {
		return 0;
	}
	uint64_t r = 1;
	while (r < p_v) {
		r <<= 1;
	}
	return uint32_t(MIN(r, uint64_t(1) << 31));
}

} // namespace

void Image::resize(int32_t p_new_width, int32_t p_new_height, Interpolation p_interpolation) {
	// Widened so that the pixel-count check multiplies in 64 bits and cannot wrap.
	const int64_t p_width = p_new_width;
	const int64_t p_height = p_new_height;
	ERR_FAIL_COND_MSG(data.is_empty(), "Cannot resize image before creating it, use set_data() first.");
	ERR_FAIL_COND_MSG(!_can_modify(format), "Cannot resize in compressed or custom image formats.");
	ERR_FAIL_COND_MSG(p_width <= 0, "Image width must be greater than 0.");
	ERR_FAIL_COND_MSG(p_height <= 0, "Image height must be greater than 0.");
	ERR_FAIL_COND_MSG(p_width > MAX_WIDTH, vformat("Image width cannot be greater than %d pixels.", MAX_WIDTH));
	ERR_FAIL_COND_MSG(p_height > MAX_HEIGHT, vformat("Image height cannot be greater than %d pixels.", MAX_HEIGHT));
	ERR_FAIL_COND_MSG(p_width * p_height > MAX_PIXELS, vformat("Too many pixels for image, maximum is %d pixels.", MAX_PIXELS));

	const int32_t w = int32_t(p_width);
	const int32_t h = int32_t(p_height);
	if (w == width && h == height) {
		return;
	}

	const Format wide = resize_wide_format(format);
	if (wide != format) {
		Ref<Image> work = _shallow_copy();
		work->convert(wide);
		ERR_FAIL_COND_MSG(work->get_format() != wide, vformat("Cannot widen %s for resizing.", get_format_name(format)));
		work->resize(w, h, p_interpolation);
		work->convert(format);
		copy_internals_from(work);
		return;
	}

	Image dst(w, h, false, format);
	ERR_FAIL_COND_MSG(dst.is_empty(), vformat("Cannot allocate a %dx%d image to resize into.", w, h));
	Image dst2;

	int32_t mip1 = 0;
	int32_t mip2 = 0;
	float weight1 = 1.0f;
	if (p_interpolation == INTERPOLATE_TRILINEAR) {
		const float scale = (float(h) / float(height) + float(w) / float(width)) * 0.5f;
		if (scale < 1.0f) {
			const float level = std::log(1.0f / scale) / std::log(2.0f);
			const int32_t n = get_mipmap_count();
			mip1 = CLAMP(int32_t(std::floor(level)), 0, n);
			mip2 = CLAMP(int32_t(std::ceil(level)), 0, n);
			weight1 = 1.0f - (level - float(mip1));
			if (mip1 != mip2) {
				dst2.initialize_data(w, h, false, format);
				ERR_FAIL_COND_MSG(dst2.is_empty(), vformat("Cannot allocate a %dx%d image to resize into.", w, h));
			}
		}
	}

	const bool had_mipmaps = mipmaps;
	if (p_interpolation == INTERPOLATE_TRILINEAR) {
		int64_t ofs = 0, size = 0;
		int32_t lw = 0, lh = 0;
		get_mipmap_range_and_dims(mip1, ofs, size, lw, lh);
		resample_image(format, p_interpolation, ptr() + ofs, dst.ptrw(), lw, lh, w, h);
		if (mip1 != mip2) {
			get_mipmap_range_and_dims(mip2, ofs, size, lw, lh);
			resample_image(format, p_interpolation, ptr() + ofs, dst2.ptrw(), lw, lh, w, h);
			blend_image_levels(format, dst.ptr(), dst2.ptrw(), weight1, w, h);
			dst.data = dst2.data;
		}
	} else {
		resample_image(format, p_interpolation, ptr(), dst.ptrw(), width, height, w, h);
	}

	if (had_mipmaps) {
		dst.generate_mipmaps(false);
	}
	format = dst.format;
	width = dst.width;
	height = dst.height;
	mipmaps = dst.mipmaps;
	data = dst.data;
}

void Image::resize_to_po2(bool p_square, Interpolation p_interpolation) {
	ERR_FAIL_COND_MSG(!_can_modify(format), "Cannot resize in compressed or custom image formats.");
	int32_t w = int32_t(next_po2_u32(uint32_t(width)));
	int32_t h = int32_t(next_po2_u32(uint32_t(height)));
	if (p_square) {
		w = h = MAX(w, h);
	}
	if (w != width || h != height) {
		resize(w, h, p_interpolation);
	}
}
