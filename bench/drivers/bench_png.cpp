// PNG decoding and encoding of a 4096x4096 RGBA image through the engine's PNG driver,
// beside the same libpng simplified-API calls made directly into plain buffers: the
// difference is the cost of the driver's own work (the image copy before writing, the
// output vector, the Image it fills).

#include "drivers/png/png_driver_common.h"

#include "core/string/string_name.h"

#include <benchmark/benchmark.h>
#include <png.h>

#include <cstring>
#include <vector>

namespace {

constexpr int32_t bench_png_side = 4096;

// Smooth gradients with a little noise: compresses like a photograph-ish texture, not like
// a flat fill.
Ref<Image> bench_png_image() {
	if (!StringName::is_configured()) {
		StringName::setup(); // Images are objects, and objects carry names.
	}
	static Ref<Image> image;
	if (image.is_null()) {
		Vector<uint8_t> data;
		data.resize(int64_t(bench_png_side) * bench_png_side * 4);
		uint8_t *w = data.ptrw();
		uint32_t noise = 12345;
		for (int32_t y = 0; y < bench_png_side; y++) {
			for (int32_t x = 0; x < bench_png_side; x++) {
				noise = noise * 1664525u + 1013904223u;
				const uint8_t n = uint8_t((noise >> 24) & 7);
				*w++ = uint8_t(x / 16 + n);
				*w++ = uint8_t(y / 16 + n);
				*w++ = uint8_t((x + y) / 32);
				*w++ = 255 - uint8_t(n);
			}
		}
		image = Image::create_from_data(bench_png_side, bench_png_side, false, Image::FORMAT_RGBA8, data);
	}
	return image;
}

const Vector<uint8_t> &bench_png_file() {
	static Vector<uint8_t> file;
	if (file.is_empty()) {
		PNGDriverCommon::image_to_png(bench_png_image(), file);
	}
	return file;
}

void BM_PNGDecodeEngine(benchmark::State &state) {
	const Vector<uint8_t> &file = bench_png_file();
	for (auto _ : state) {
		Ref<Image> image;
		image.instantiate();
		PNGDriverCommon::png_to_image(file.ptr(), size_t(file.size()), false, image);
		benchmark::DoNotOptimize(image->ptr());
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * bench_png_side * bench_png_side * 4);
}
BENCHMARK(BM_PNGDecodeEngine)->Unit(benchmark::kMillisecond);

void BM_PNGDecodeLibpng(benchmark::State &state) {
	const Vector<uint8_t> &file = bench_png_file();
	for (auto _ : state) {
		png_image png;
		memset(&png, 0, sizeof(png));
		png.version = PNG_IMAGE_VERSION;
		png_image_begin_read_from_memory(&png, file.ptr(), size_t(file.size()));
		png.format = PNG_FORMAT_RGBA;
		png.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
		std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(png));
		png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr);
		benchmark::DoNotOptimize(pixels.data());
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * bench_png_side * bench_png_side * 4);
}
BENCHMARK(BM_PNGDecodeLibpng)->Unit(benchmark::kMillisecond);

void BM_PNGEncodeEngine(benchmark::State &state) {
	const Ref<Image> image = bench_png_image();
	for (auto _ : state) {
		Vector<uint8_t> out;
		PNGDriverCommon::image_to_png(image, out);
		benchmark::DoNotOptimize(out.ptr());
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * bench_png_side * bench_png_side * 4);
}
BENCHMARK(BM_PNGEncodeEngine)->Unit(benchmark::kMillisecond);

void BM_PNGEncodeLibpng(benchmark::State &state) {
	const Ref<Image> image = bench_png_image();
	for (auto _ : state) {
		png_image png;
		memset(&png, 0, sizeof(png));
		png.version = PNG_IMAGE_VERSION;
		png.width = bench_png_side;
		png.height = bench_png_side;
		png.format = PNG_FORMAT_RGBA;
		png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(png);
		std::vector<uint8_t> out(size);
		png_image_write_to_memory(&png, out.data(), &size, 0, image->ptr(), 0, nullptr);
		out.resize(size);
		benchmark::DoNotOptimize(out.data());
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * bench_png_side * bench_png_side * 4);
}
BENCHMARK(BM_PNGEncodeLibpng)->Unit(benchmark::kMillisecond);

} // namespace
