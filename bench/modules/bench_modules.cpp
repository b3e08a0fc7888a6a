// Block decompression of 2048x2048 images of random BC1, BC7 and ETC2 blocks, through
// Image::decompress (the hook with its level walk and target allocation) and through the
// block decoder alone over the same blocks into a plain buffer: the difference is what the
// hook costs beyond decoding. Random bytes exercise every BC7 mode and every ETC2 mode about
// as often as their mode bits make them.

#include "modules/bcdec/bc_block_decode.h"
#include "modules/bcdec/register_types.h"
#include "modules/etcpak/etc_block_decode.h"
#include "modules/etcpak/register_types.h"

#include "core/io/image.h"
#include "core/string/string_name.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int32_t bench_side = 2048;

Ref<Image> bench_random_image(Image::Format p_format) {
	if (!StringName::is_configured()) {
		StringName::setup(); // Images are objects, and objects carry names.
	}
	initialize_bcdec_module(MODULE_INITIALIZATION_LEVEL_SCENE);
	initialize_etcpak_module(MODULE_INITIALIZATION_LEVEL_SCENE);
	Vector<uint8_t> data;
	data.resize(Image::get_data_size_for(bench_side, bench_side, p_format));
	uint8_t *w = data.ptrw();
	uint64_t state = 0x9e3779b97f4a7c15ull ^ uint64_t(p_format);
	for (int64_t i = 0; i < data.size(); i++) {
		state = state * 6364136223846793005ull + 1442695040888963407ull;
		w[i] = uint8_t(state >> 56);
	}
	return Image::create_from_data(bench_side, bench_side, false, p_format, data);
}

void bench_decompress_image(benchmark::State &state, Image::Format p_format) {
	const Ref<Image> source = bench_random_image(p_format);
	for (auto _ : state) {
		// A new image over the same stored blocks; decompress replaces only its own buffer.
		Ref<Image> image = Image::create_from_data(bench_side, bench_side, false, p_format, source->get_data());
		image->decompress();
		benchmark::DoNotOptimize(image->ptr());
	}
	state.SetItemsProcessed(state.iterations() * int64_t(bench_side) * bench_side);
}

void bench_decode_blocks(benchmark::State &state, Image::Format p_format, void (*p_decode)(const uint8_t *, uint8_t *, int64_t), int32_t p_block_bytes) {
	const Ref<Image> source = bench_random_image(p_format);
	std::vector<uint8_t> pixels(size_t(bench_side) * bench_side * 4);
	const int64_t pitch = int64_t(bench_side) * 4;
	for (auto _ : state) {
		const uint8_t *block = source->ptr();
		for (int32_t y = 0; y < bench_side; y += 4) {
			for (int32_t x = 0; x < bench_side; x += 4) {
				p_decode(block, pixels.data() + y * pitch + x * 4, pitch);
				block += p_block_bytes;
			}
		}
		benchmark::DoNotOptimize(pixels.data());
	}
	state.SetItemsProcessed(state.iterations() * int64_t(bench_side) * bench_side);
}

void BM_DecompressBC1(benchmark::State &state) {
	bench_decompress_image(state, Image::FORMAT_DXT1);
}
void BM_DecompressBC7(benchmark::State &state) {
	bench_decompress_image(state, Image::FORMAT_BPTC_RGBA);
}
void BM_DecompressETC2(benchmark::State &state) {
	bench_decompress_image(state, Image::FORMAT_ETC2_RGB8);
}
void BM_BlocksBC1(benchmark::State &state) {
	bench_decode_blocks(state, Image::FORMAT_DXT1, bc1_decode_block, 8);
}
void BM_BlocksBC7(benchmark::State &state) {
	bench_decode_blocks(state, Image::FORMAT_BPTC_RGBA, bc7_decode_block, 16);
}
void BM_BlocksETC2(benchmark::State &state) {
	bench_decode_blocks(state, Image::FORMAT_ETC2_RGB8, etc_decode_block_rgb, 8);
}

} // namespace

BENCHMARK(BM_DecompressBC1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlocksBC1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecompressBC7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlocksBC7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecompressETC2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlocksETC2)->Unit(benchmark::kMillisecond);
