#pragma once
// Compression: one-shot compression and decompression of byte buffers in the engine's five
// modes, over our own FastLZ codec and the zlib, Zstandard and Brotli libraries. Brotli is
// read-only: the engine only meets it in data made elsewhere.
//
// Fixed-buffer calls trust the caller for the plain size (the containers store it), so they
// avoid every intermediate copy; decompress_dynamic is for data whose plain size nobody
// kept, and grows its output in fixed steps up to an optional limit.
//
// Every failure, whichever library raised it, comes back as -1 from compress and decompress:
// a library's own error code is never passed on where a caller expects a size.
//
// Threads: the functions keep no state and may run anywhere at once. The tunables are set
// once on the main thread after the project settings load, before other threads compress.

#include "core/templates/vector.h"

#include <cstdint>

class Compression {
public:
	enum Mode : int32_t {
		MODE_FASTLZ = 0,
		MODE_DEFLATE = 1, // zlib wrapper
		MODE_ZSTD = 2,
		MODE_GZIP = 3,
		MODE_BROTLI = 4, // decompression only
	};

	// Levels and windows; the project settings "compression/formats/..." overwrite them.
	static int32_t zlib_level; // -1 is zlib's own default level.
	static int32_t gzip_level;
	static int32_t zstd_level;
	static bool zstd_long_distance_matching;
	static int32_t zstd_window_log_size; // Used only with long-distance matching.
	// The step by which decompress_dynamic grows its output.
	static int32_t dynamic_chunk_size;

	// Compresses into p_dst, which holds get_max_compressed_buffer_size(p_src_size, p_mode)
	// bytes; answers the compressed size or -1.
	static int32_t compress(uint8_t *p_dst, const uint8_t *p_src, int32_t p_src_size, Mode p_mode = MODE_ZSTD);
	// Decompresses into at most p_dst_max_size bytes; answers the plain size or -1.
	static int32_t decompress(uint8_t *p_dst, int32_t p_dst_max_size, const uint8_t *p_src, int32_t p_src_size, Mode p_mode = MODE_ZSTD);
	// Decompresses Deflate, Gzip or Brotli data of unknown plain size into r_dst, growing it
	// up to p_max_dst_size bytes (negative: no limit). Answers 0, or a zlib-style status with
	// r_dst emptied: -1 unsupported mode, -2 stream error, -3 bad or truncated data, -4 out
	// of memory, -5 over the limit or no progress possible.
	static int32_t decompress_dynamic(Vector<uint8_t> *r_dst, int32_t p_max_dst_size, const uint8_t *p_src, int32_t p_src_size, Mode p_mode);
	// The worst-case compressed size of p_src_size bytes, or -1 for a mode that cannot compress.
	static int32_t get_max_compressed_buffer_size(int32_t p_src_size, Mode p_mode = MODE_ZSTD);
};
