// Reading a 50 MB Zstandard block-compressed file (4,096-byte blocks, as every engine writer
// uses) against decompressing the same data in one go: with the zstd library in one call on
// one frame, with the library block by block (the same blocks, without the file layer), and
// with the `zstd -d` command on a file holding the frame (process start and page-cache read
// included, output to /dev/null). The data is text-like with incompressible stretches.
//
// The engine reads through a memory file, so no disk time is counted on its side; the
// command's figure includes its own file read from the page cache. Rates are over wall
// time, since the command's work happens in another process.

#include "core/io/compression.h"
#include "core/io/file_access_compressed.h"
#include "core/io/file_access_memory.h"

#include <benchmark/benchmark.h>
#include <zstd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr size_t BENCH_PLAIN_SIZE = 50 * 1000 * 1000;
constexpr uint32_t BENCH_BLOCK = 4096;

const std::vector<uint8_t> &compressed_bench_plain() {
	static const std::vector<uint8_t> plain = [] {
		std::vector<uint8_t> bytes(BENCH_PLAIN_SIZE);
		const char *words[] = { "vertex ", "texture ", "material ", "node ", "transform ", "signal ", "resource ", "script " };
		uint32_t state = 1;
		for (size_t i = 0; i < bytes.size();) {
			state = state * 1664525u + 1013904223u;
			if ((state >> 28) == 0) {
				// A stretch of noise, as packed vertex or image data gives.
				for (size_t end = std::min(bytes.size(), i + 256); i < end; i++) {
					state = state * 1664525u + 1013904223u;
					bytes[i] = uint8_t(state >> 24);
				}
				continue;
			}
			const char *word = words[(state >> 24) & 7];
			for (const char *c = word; *c && i < bytes.size(); c++) {
				bytes[i++] = uint8_t(*c);
			}
		}
		return bytes;
	}();
	return plain;
}

void put_bench_u32(std::vector<uint8_t> &r_out, uint32_t p_value) {
	for (int32_t i = 0; i < 4; i++) {
		r_out.push_back(uint8_t(p_value >> (8 * i)));
	}
}

struct BenchBlocks {
	std::vector<uint8_t> file;					   // The whole block-compressed file.
	std::vector<std::pair<size_t, size_t>> blocks; // Offset and size of each block in it.
};

// Laid out as FileAccessCompressed writes it; the writer itself needs a disk accessor,
// which the benchmark program has none of.
const BenchBlocks &compressed_bench_file() {
	static const BenchBlocks image = [] {
		const std::vector<uint8_t> &plain = compressed_bench_plain();
		BenchBlocks out;
		const size_t count = plain.size() / BENCH_BLOCK + 1;
		std::vector<std::vector<uint8_t>> packed(count);
		for (size_t i = 0; i < count; i++) {
			const size_t length = std::min(size_t(BENCH_BLOCK), plain.size() - i * BENCH_BLOCK);
			packed[i].resize(size_t(Compression::get_max_compressed_buffer_size(int32_t(length), Compression::MODE_ZSTD)));
			packed[i].resize(size_t(Compression::compress(packed[i].data(), plain.data() + i * BENCH_BLOCK, int32_t(length), Compression::MODE_ZSTD)));
		}
		out.file = { 'V', 'C', 'M', 'P' };
		put_bench_u32(out.file, Compression::MODE_ZSTD);
		put_bench_u32(out.file, BENCH_BLOCK);
		put_bench_u32(out.file, uint32_t(plain.size()));
		for (const std::vector<uint8_t> &block : packed) {
			put_bench_u32(out.file, uint32_t(block.size()));
		}
		for (const std::vector<uint8_t> &block : packed) {
			out.blocks.emplace_back(out.file.size(), block.size());
			out.file.insert(out.file.end(), block.begin(), block.end());
		}
		out.file.insert(out.file.end(), { 'V', 'C', 'M', 'P' });
		return out;
	}();
	return image;
}

const std::vector<uint8_t> &compressed_bench_frame() {
	static const std::vector<uint8_t> frame = [] {
		const std::vector<uint8_t> &plain = compressed_bench_plain();
		std::vector<uint8_t> out(ZSTD_compressBound(plain.size()));
		out.resize(ZSTD_compress(out.data(), out.size(), plain.data(), plain.size(), Compression::zstd_level));
		return out;
	}();
	return frame;
}

void BM_CompressedFileReadZstd(benchmark::State &state) {
	const BenchBlocks &image = compressed_bench_file();
	std::vector<uint8_t> chunk(65536);
	for (auto _ : state) {
		Ref<FileAccessMemory> lower;
		lower.instantiate();
		lower->open_custom(image.file.data(), image.file.size());
		lower->seek(4);
		Ref<FileAccessCompressed> file;
		file.instantiate();
		if (file->open_after_magic(lower) != OK) {
			state.SkipWithError("the compressed file does not open");
			return;
		}
		uint64_t total = 0;
		while (true) {
			const uint64_t got = file->get_buffer(chunk.data(), chunk.size());
			total += got;
			if (got < chunk.size()) {
				break;
			}
		}
		benchmark::DoNotOptimize(total);
		if (total != BENCH_PLAIN_SIZE) {
			state.SkipWithError("short read");
			return;
		}
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(BENCH_PLAIN_SIZE));
	state.counters["compressed_MB"] = double(image.file.size()) / 1e6;
}
BENCHMARK(BM_CompressedFileReadZstd)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ZstdLibraryOneCall(benchmark::State &state) {
	const std::vector<uint8_t> &frame = compressed_bench_frame();
	std::vector<uint8_t> out(BENCH_PLAIN_SIZE);
	for (auto _ : state) {
		const size_t got = ZSTD_decompress(out.data(), out.size(), frame.data(), frame.size());
		benchmark::DoNotOptimize(out.data());
		if (got != BENCH_PLAIN_SIZE) {
			state.SkipWithError("the frame does not decompress");
			return;
		}
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(BENCH_PLAIN_SIZE));
	state.counters["compressed_MB"] = double(frame.size()) / 1e6;
}
BENCHMARK(BM_ZstdLibraryOneCall)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ZstdLibrarySameBlocks(benchmark::State &state) {
	const BenchBlocks &image = compressed_bench_file();
	std::vector<uint8_t> out(BENCH_PLAIN_SIZE);
	ZSTD_DCtx *context = ZSTD_createDCtx();
	for (auto _ : state) {
		size_t total = 0;
		for (const auto &block : image.blocks) {
			total += ZSTD_decompressDCtx(context, out.data() + total, out.size() - total, image.file.data() + block.first, block.second);
		}
		benchmark::DoNotOptimize(out.data());
		if (total != BENCH_PLAIN_SIZE) {
			state.SkipWithError("the blocks do not decompress");
			break;
		}
	}
	ZSTD_freeDCtx(context);
	state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(BENCH_PLAIN_SIZE));
}
BENCHMARK(BM_ZstdLibrarySameBlocks)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ZstdCommand(benchmark::State &state) {
	if (std::system("command -v zstd >/dev/null 2>&1") != 0) {
		state.SkipWithError("the zstd command is not installed");
		return;
	}
	const std::vector<uint8_t> &frame = compressed_bench_frame();
	const std::string path = "/tmp/vexon_bench_compressed_file.zst";
	{
		std::ofstream out(path, std::ios::binary | std::ios::trunc);
		out.write(reinterpret_cast<const char *>(frame.data()), std::streamsize(frame.size()));
	}
	const std::string command = "zstd -d -q -c " + path + " >/dev/null";
	for (auto _ : state) {
		if (std::system(command.c_str()) != 0) {
			state.SkipWithError("zstd -d failed");
			break;
		}
	}
	std::remove(path.c_str());
	state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(BENCH_PLAIN_SIZE));
}
BENCHMARK(BM_ZstdCommand)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
