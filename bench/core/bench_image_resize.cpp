// Image::resize of a 4096x4096 RGBA8 picture, bilinear and Lanczos, down to 2048x2048 and
// to an uneven 2731x2731, beside the same resizes done by libswscale (its bilinear and
// Lanczos filters) and by stb's resizer (its triangle filter, the bilinear peer), when
// those are installed. Every side works from the same noise-and-gradient source, and each
// side allocates its destination inside the timed loop, as Image::resize does.

#include "core/io/image.h"
#include "core/string/string_name.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#ifdef VEXON_BENCH_HAVE_SWSCALE
extern "C" {
#include <libswscale/swscale.h>
}
#endif

#ifdef VEXON_BENCH_HAVE_STB_RESIZE
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#define STB_IMAGE_RESIZE_STATIC
#include <stb/stb_image_resize.h>
#endif

namespace {

// Side of the square source: 4096 * 4096 pixels of 4 bytes make 67,108,864 bytes.
constexpr int32_t RESIZE_BENCH_SIDE = 4096;

// Built once, on the first call, from a fixed seed, and only read afterwards.
const std::vector<uint8_t> &resize_bench_pixels() {
	static const std::vector<uint8_t> pixels = []() {
		std::vector<uint8_t> out(size_t(RESIZE_BENCH_SIDE) * RESIZE_BENCH_SIDE * 4);
		std::mt19937 rng(7);
		for (size_t i = 0; i < out.size(); i++) {
			const size_t pixel = i / 4;
			// The four channels of a pixel share the gradient value and each get their own noise
			// of 0 to 31. The gradient runs from 0 to (4095 + 4095) / 32 = 255, so near the far
			// corner the sum can wrap: 255 + 31 = 286 is stored as 30.
			out[i] = uint8_t((pixel % RESIZE_BENCH_SIDE + pixel / RESIZE_BENCH_SIDE) / 32 + (rng() & 31));
		}
		return out;
	}();
	return pixels;
}

// Copies the shared pixels into an engine image. The name table has to be set up before the image
// is created.
Ref<Image> resize_bench_image() {
	if (!StringName::is_configured()) {
		StringName::setup(); // Images are objects, and objects carry names.
	}
	const std::vector<uint8_t> &pixels = resize_bench_pixels();
	Vector<uint8_t> data;
	data.resize(int64_t(pixels.size()));
	memcpy(data.ptrw(), pixels.data(), pixels.size());
	return Image::create_from_data(RESIZE_BENCH_SIDE, RESIZE_BENCH_SIDE, false, Image::FORMAT_RGBA8, data);
}

void BM_ImageResize(benchmark::State &p_state, Image::Interpolation p_mode) {
	const Ref<Image> source = resize_bench_image();
	const int32_t side = int32_t(p_state.range(0));
	for (auto _ : p_state) {
		// The resize changes the image in place, so each iteration needs a fresh duplicate;
		// otherwise the second one would start from a picture already at the target size.
		Ref<Image> image = source->duplicate();
		image->resize(side, side, p_mode);
		benchmark::DoNotOptimize(image->ptr());
	}
}
BENCHMARK_CAPTURE(BM_ImageResize, bilinear, Image::INTERPOLATE_BILINEAR)->Arg(2048)->Arg(2731)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ImageResize, lanczos, Image::INTERPOLATE_LANCZOS)->Arg(2048)->Arg(2731)->Unit(benchmark::kMillisecond);

#ifdef VEXON_BENCH_HAVE_SWSCALE
void BM_SwscaleResize(benchmark::State &p_state, int p_filter) {
	const std::vector<uint8_t> &pixels = resize_bench_pixels();
	const int side = int(p_state.range(0));
	// Made once outside the loop, so the filter setup is not timed. The added flags ask for
	// accurate rounding and full horizontal chroma interpolation.
	SwsContext *context = sws_getContext(RESIZE_BENCH_SIDE, RESIZE_BENCH_SIDE, AV_PIX_FMT_RGBA, side, side, AV_PIX_FMT_RGBA, p_filter | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr, nullptr, nullptr);
	// A null context means the setup was refused; the run is reported as an error and returns
	// before the loop, with nothing to free.
	if (context == nullptr) {
		p_state.SkipWithError("sws_getContext failed");
		return;
	}
	const uint8_t *src_planes[1] = { pixels.data() };
	const int src_strides[1] = { RESIZE_BENCH_SIDE * 4 };
	const int dst_strides[1] = { side * 4 };
	for (auto _ : p_state) {
		// The vector also zero-fills its bytes within the timing: 2731 * 2731 * 4 = 29,833,444 for
		// the uneven size.
		std::vector<uint8_t> out(size_t(side) * side * 4);
		uint8_t *dst_planes[1] = { out.data() };
		// The slice starts at row 0 and spans the full height, so one call converts the whole
		// picture.
		sws_scale(context, src_planes, src_strides, 0, RESIZE_BENCH_SIDE, dst_planes, dst_strides);
		benchmark::DoNotOptimize(out.data());
	}
	sws_freeContext(context);
}
BENCHMARK_CAPTURE(BM_SwscaleResize, bilinear, SWS_BILINEAR)->Arg(2048)->Arg(2731)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SwscaleResize, lanczos, SWS_LANCZOS)->Arg(2048)->Arg(2731)->Unit(benchmark::kMillisecond);
#endif

#ifdef VEXON_BENCH_HAVE_STB_RESIZE
void BM_StbResizeTriangle(benchmark::State &p_state) {
	const std::vector<uint8_t> &pixels = resize_bench_pixels();
	const int side = int(p_state.range(0));
	for (auto _ : p_state) {
		std::vector<uint8_t> out(size_t(side) * side * 4);
		// The zero strides mean tightly packed rows. Alpha is filtered like the other three
		// channels, without weighting, and the linear colour space skips any sRGB conversion.
		// Unlike the swscale run, the filter setup happens in each call and is timed.
		stbir_resize_uint8_generic(pixels.data(), RESIZE_BENCH_SIDE, RESIZE_BENCH_SIDE, 0, out.data(), side, side, 0, 4, STBIR_ALPHA_CHANNEL_NONE, 0, STBIR_EDGE_CLAMP, STBIR_FILTER_TRIANGLE, STBIR_COLORSPACE_LINEAR, nullptr);
		benchmark::DoNotOptimize(out.data());
	}
}
BENCHMARK(BM_StbResizeTriangle)->Arg(2048)->Arg(2731)->Unit(benchmark::kMillisecond);
#endif

} // namespace
