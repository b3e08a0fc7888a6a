// Compression over FastLZ (our own codec), zlib, Zstandard and the Brotli decoder. zlib
// allocates through the engine's allocator, so its memory shows in the engine's accounting.

#include "core/io/compression.h"

#include "core/io/fastlz.h"
#include "core/os/error_macros.h"
#include "core/os/memory.h"

#include <brotli/decode.h>
#include <zlib.h>
#include <zstd.h>

#include <climits>
#include <cstring>

// Compresses byte buffers and restores them: the public functions check sizes, then switch on the
// mode to reach the right library. The helpers read the tunables defined here on each call and
// turn library results into a size or a negative status. Fixed-buffer calls write into the
// caller's memory, while the dynamic ones grow a Vector chunk by chunk and trim it at the end. Of
// the library states, only the Zstandard decoder outlives a call, as one context per thread.
int32_t Compression::zlib_level = Z_DEFAULT_COMPRESSION;
int32_t Compression::gzip_level = Z_DEFAULT_COMPRESSION;
int32_t Compression::zstd_level = 3;
bool Compression::zstd_long_distance_matching = false;
// A base-2 logarithm: 27 means a window of 2^27 bytes, or 128 MiB.
int32_t Compression::zstd_window_log_size = 27;
int32_t Compression::dynamic_chunk_size = 16384;

namespace {

// FastLZ stores short inputs as one literal run anyway; padding them to this size keeps the
// reference decoder, which wants room for 16 bytes, able to read what we write.
constexpr int32_t FASTLZ_MIN_BLOCK = 16;
// Floor of the FastLZ bound. Sources up to 62 bytes need it, since 62 + 62 * 6 / 100 is 65; 63
// bytes reach 66 by themselves.
constexpr int32_t FASTLZ_MIN_BOUND = 66;
constexpr int32_t ZLIB_WINDOW_BITS = 15;
// Adding 16 to the window bits asks zlib for a gzip header and trailer instead of its own wrapper.
constexpr int32_t GZIP_WINDOW_BITS = 15 + 16;

// The product is taken in 64 bits because two 32-bit factors can wrap. A null block goes back to
// zlib, which reports it as out of memory.
voidpf compression_zalloc(voidpf, uInt p_items, uInt p_size) {
	const uint64_t bytes = uint64_t(p_items) * p_size;
	void *block = memalloc(size_t(bytes));
	if (block != nullptr) {
		memset(block, 0, size_t(bytes));
	}
	return block;
}

void compression_zfree(voidpf, voidpf p_block) {
	memfree(p_block);
}

// Must run before deflateInit2 or inflateInit2, which read the allocator fields; zeroing also
// clears the input fields that inflateInit2 looks at.
void compression_zstream_init(z_stream &r_stream) {
	memset(&r_stream, 0, sizeof(r_stream));
	r_stream.zalloc = &compression_zalloc;
	r_stream.zfree = &compression_zfree;
}

// Anything but Deflate gets the gzip window, so callers pass only Deflate or Gzip.
int32_t compression_window_bits(Compression::Mode p_mode) {
	return p_mode == Compression::MODE_DEFLATE ? ZLIB_WINDOW_BITS : GZIP_WINDOW_BITS;
}

int32_t compression_zlib_compress(uint8_t *p_dst, const uint8_t *p_src, int32_t p_src_size, Compression::Mode p_mode) {
	z_stream stream;
	compression_zstream_init(stream);
	const int32_t level = p_mode == Compression::MODE_DEFLATE ? Compression::zlib_level : Compression::gzip_level;
	if (deflateInit2(&stream, level, Z_DEFLATED, compression_window_bits(p_mode), 8, Z_DEFAULT_STRATEGY) != Z_OK) {
		return -1;
	}
	// p_dst comes without a size, so zlib is told this bound as its room, and the caller's buffer
	// must hold that much.
	const uLong bound = deflateBound(&stream, uLong(p_src_size));
	stream.next_in = const_cast<Bytef *>(p_src);
	stream.avail_in = uInt(p_src_size);
	stream.next_out = p_dst;
	stream.avail_out = uInt(bound);
	uint8_t no_input = 0;
	// An empty source may come as a null pointer. The local byte only supplies an address; with
	// avail_in at 0 it is not read.
	if (stream.next_in == nullptr) {
		stream.next_in = &no_input;
	}
	const int err = deflate(&stream, Z_FINISH);
	const int64_t written = int64_t(bound) - stream.avail_out;
	deflateEnd(&stream);
	// With the bound as room the stream always ends; anything else is a library failure.
	return err == Z_STREAM_END ? int32_t(written) : -1;
}

int32_t compression_zlib_decompress(uint8_t *p_dst, int32_t p_dst_max_size, const uint8_t *p_src, int32_t p_src_size, Compression::Mode p_mode) {
	z_stream stream;
	compression_zstream_init(stream);
	int err = inflateInit2(&stream, compression_window_bits(p_mode));
	ERR_FAIL_COND_V(err != 0, -1);
	stream.next_in = const_cast<Bytef *>(p_src);
	stream.avail_in = uInt(p_src_size);
	// zlib refuses a null output even with no room, and an empty block has no buffer.
	uint8_t no_room = 0;
	stream.next_out = p_dst != nullptr ? p_dst : &no_room;
	stream.avail_out = p_dst != nullptr ? uInt(p_dst_max_size) : 0;
	err = inflate(&stream, Z_FINISH);
	// The plain size actually produced, which may be less than p_dst_max_size.
	const int64_t total = int64_t(stream.total_out);
	inflateEnd(&stream);
	// 1 is Z_STREAM_END: a stream that stops short of its end is truncated or too large.
	ERR_FAIL_COND_V(err != 1, -1);
	return int32_t(total);
}

int32_t compression_zstd_compress(uint8_t *p_dst, const uint8_t *p_src, int32_t p_src_size) {
	ZSTD_CCtx *context = ZSTD_createCCtx();
	if (context == nullptr) {
		return -1;
	}
	ZSTD_CCtx_setParameter(context, ZSTD_c_compressionLevel, Compression::zstd_level);
	if (Compression::zstd_long_distance_matching) {
		ZSTD_CCtx_setParameter(context, ZSTD_c_enableLongDistanceMatching, 1);
		ZSTD_CCtx_setParameter(context, ZSTD_c_windowLog, Compression::zstd_window_log_size);
	}
	const size_t result = ZSTD_compress2(context, p_dst, ZSTD_compressBound(size_t(p_src_size)), p_src, size_t(p_src_size));
	ZSTD_freeCCtx(context);
	// Zstandard returns errors as size_t values too, so the result is tested before it is narrowed
	// to int32_t.
	return ZSTD_isError(result) || result > size_t(INT32_MAX) ? -1 : int32_t(result);
}

// Making a decompression context costs more than decoding a 4 KB block, and block-compressed
// files decode one block per call, so each thread keeps one and resets it before each use.
struct CompressionZstdThreadContext {
	ZSTD_DCtx *context = nullptr;

	// Created on the thread's first use. A failed creation leaves null, so the next call tries
	// again.
	ZSTD_DCtx *get() {
		if (context == nullptr) {
			context = ZSTD_createDCtx();
		}
		return context;
	}
	// Runs when the thread ends; ZSTD_freeDCtx accepts null, which covers a context that could not
	// be created.
	~CompressionZstdThreadContext() { ZSTD_freeDCtx(context); }
};

thread_local CompressionZstdThreadContext compression_zstd_thread_context;

int32_t compression_zstd_decompress(uint8_t *p_dst, int32_t p_dst_max_size, const uint8_t *p_src, int32_t p_src_size) {
	ZSTD_DCtx *context = compression_zstd_thread_context.get();
	if (context == nullptr) {
		return -1;
	}
	// Drops whatever an earlier call left, including a half-read frame after an error. It also
	// clears parameters, so the window limit has to be set after it.
	ZSTD_DCtx_reset(context, ZSTD_reset_session_and_parameters);
	if (Compression::zstd_long_distance_matching) {
		ZSTD_DCtx_setParameter(context, ZSTD_d_windowLogMax, Compression::zstd_window_log_size);
	}
	const size_t result = ZSTD_decompressDCtx(context, p_dst, size_t(p_dst_max_size), p_src, size_t(p_src_size));
	// A successful result cannot exceed p_dst_max_size, itself an int32_t, so the cast needs no
	// range check.
	return ZSTD_isError(result) ? -1 : int32_t(result);
}

// Below 16 bytes of room the block is decoded into scratch and cut to the caller's size: a 5-byte
// source was stored as 16, so with p_dst_max_size 5 the call copies and returns 5. With room for
// 16 or more the padding would be returned as data, so callers should pass the exact plain size.
int32_t compression_fastlz_decompress(uint8_t *p_dst, int32_t p_dst_max_size, const uint8_t *p_src, int32_t p_src_size) {
	if (p_dst_max_size >= FASTLZ_MIN_BLOCK) {
		return int32_t(FastLZ::decompress(p_src, p_src_size, p_dst, p_dst_max_size));
	}
	// Inputs below 16 bytes were padded to 16 when compressed; the caller knows the size.
	uint8_t scratch[FASTLZ_MIN_BLOCK];
	const int64_t decoded = FastLZ::decompress(p_src, p_src_size, scratch, FASTLZ_MIN_BLOCK);
	if (decoded < 0) {
		return -1;
	}
	const int32_t kept = decoded < p_dst_max_size ? int32_t(decoded) : p_dst_max_size;
	if (kept > 0) {
		memcpy(p_dst, scratch, size_t(kept));
	}
	return kept;
}

// Decodes into a fresh chunk on each round, with out_mark counting the bytes kept so far. The
// output is emptied before the input is read, so p_src must not point into r_dst.
int32_t compression_brotli_dynamic(Vector<uint8_t> *r_dst, int32_t p_max_dst_size, const uint8_t *p_src, int32_t p_src_size) {
	BrotliDecoderState *state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
	ERR_FAIL_NULL_V(state, -3);
	r_dst->clear();
	const uint8_t *next_in = p_src;
	size_t available_in = size_t(p_src_size);
	int64_t out_mark = 0;
	const int64_t chunk = Compression::dynamic_chunk_size;
	int32_t status = 0;
	while (true) {
		if (r_dst->resize(out_mark + chunk) != OK) {
			status = -4;
			break;
		}
		// Taken anew each round because resize may move the buffer.
		uint8_t *next_out = r_dst->ptrw() + out_mark;
		size_t available_out = size_t(chunk);
		const BrotliDecoderResult result = BrotliDecoderDecompressStream(state, &available_in, &next_in, &available_out, &next_out, nullptr);
		if (result == BROTLI_DECODER_RESULT_ERROR) {
			WARN_PRINT(BrotliDecoderErrorString(BrotliDecoderGetErrorCode(state)));
			status = -3;
			break;
		}
		out_mark += chunk - int64_t(available_out);
		// The limit is tested after a chunk is decoded, so the buffer can exceed it for a moment
		// by up to a chunk. With a limit of 10000, a first round yielding 12000 bytes ends in -5.
		if ((p_max_dst_size >= 0 && out_mark > p_max_dst_size) || out_mark > INT32_MAX) {
			status = -5;
			break;
		}
		if (result == BROTLI_DECODER_RESULT_SUCCESS) {
			break;
		}
		// Asking for input that is not there would grow the output forever.
		if (result == BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT && available_in == 0) {
			WARN_PRINT("The Brotli stream ends before its last block.");
			status = -3;
			break;
		}
	}
	BrotliDecoderDestroyInstance(state);
	if (status != 0) {
		r_dst->clear();
		return status;
	}
	// Cuts the unused tail of the last chunk: 40000 plain bytes in steps of 16384 grow the buffer
	// to 49152, then it shrinks to 40000.
	r_dst->resize(out_mark);
	return 0;
}

// The outer loop adds a chunk of room; the inner one calls inflate until that chunk is full, the
// input is used up or the stream ends. Errors leave both loops through status, so inflateEnd runs
// on each path after a successful init.
int32_t compression_zlib_dynamic(Vector<uint8_t> *r_dst, int32_t p_max_dst_size, const uint8_t *p_src, int32_t p_src_size, Compression::Mode p_mode) {
	z_stream stream;
	compression_zstream_init(stream);
	int err = inflateInit2(&stream, compression_window_bits(p_mode));
	ERR_FAIL_COND_V(err != 0, -1);
	r_dst->clear();
	stream.next_in = const_cast<Bytef *>(p_src);
	stream.avail_in = uInt(p_src_size);
	int64_t out_mark = 0;
	const int64_t chunk = Compression::dynamic_chunk_size;
	int32_t status = 0;
	do {
		if (r_dst->resize(out_mark + chunk) != OK) {
			status = Z_MEM_ERROR;
			break;
		}
		stream.next_out = r_dst->ptrw() + out_mark;
		stream.avail_out = uInt(chunk);
		do {
			err = inflate(&stream, Z_SYNC_FLUSH);
			// No dictionary is ever supplied, so a stream that asks for one counts as bad data.
			if (err == Z_NEED_DICT) {
				err = Z_DATA_ERROR;
			}
			// Z_BUF_ERROR means inflate could neither read nor write. A stream cut short ends
			// here: once its input is used up, a later round makes no progress, and without this
			// test the loop would go on.
			if (err == Z_DATA_ERROR || err == Z_MEM_ERROR || err == Z_STREAM_ERROR || err == Z_BUF_ERROR) {
				if (stream.msg != nullptr) {
					WARN_PRINT(stream.msg);
				}
				status = err;
				break;
			}
		} while (stream.avail_out > 0 && stream.avail_in > 0 && err != Z_STREAM_END);
		if (status != 0) {
			break;
		}
		out_mark += chunk - stream.avail_out;
		if ((p_max_dst_size >= 0 && out_mark > p_max_dst_size) || out_mark > INT32_MAX) {
			status = Z_BUF_ERROR;
			break;
		}
	} while (err != Z_STREAM_END);
	inflateEnd(&stream);
	if (status != 0) {
		r_dst->clear();
		return status;
	}
	r_dst->resize(out_mark);
	return 0;
}

} // namespace

int32_t Compression::compress(uint8_t *p_dst, const uint8_t *p_src, int32_t p_src_size, Mode p_mode) {
	ERR_FAIL_COND_V(p_src_size < 0, -1);
	switch (p_mode) {
		case MODE_FASTLZ: {
			// Short sources are zero-padded to 16 bytes and the real size is not recorded, so
			// whoever decompresses must know it. An empty source also takes this path.
			if (p_src_size < FASTLZ_MIN_BLOCK) {
				uint8_t padded[FASTLZ_MIN_BLOCK] = {};
				if (p_src_size > 0) {
					memcpy(padded, p_src, size_t(p_src_size));
				}
				return int32_t(FastLZ::compress(padded, FASTLZ_MIN_BLOCK, p_dst));
			}
			return int32_t(FastLZ::compress(p_src, p_src_size, p_dst));
		}
		case MODE_DEFLATE:
		case MODE_GZIP:
			return compression_zlib_compress(p_dst, p_src, p_src_size, p_mode);
		case MODE_ZSTD:
			return compression_zstd_compress(p_dst, p_src, p_src_size);
		case MODE_BROTLI:
			ERR_FAIL_V_MSG(-1, "Only brotli decompression is supported.");
	}
	// Reached only with a value outside the enum, since each named mode returns above.
	ERR_FAIL_V(-1);
}

int32_t Compression::get_max_compressed_buffer_size(int32_t p_src_size, Mode p_mode) {
	ERR_FAIL_COND_V(p_src_size < 0, -1);
	switch (p_mode) {
		case MODE_FASTLZ: {
			// Computed in 64 bits: 2,100,000,000 bytes give 2,226,000,000, which is over INT32_MAX
			// and answers -1 instead of wrapping.
			const int64_t bound = int64_t(p_src_size) + int64_t(p_src_size) * 6 / 100;
			if (bound > INT32_MAX) {
				return -1;
			}
			return bound < FASTLZ_MIN_BOUND ? FASTLZ_MIN_BOUND : int32_t(bound);
		}
		case MODE_DEFLATE:
		case MODE_GZIP: {
			// deflateBound depends on the stream's settings, so a temporary stream is opened just
			// to ask it and closed again without compressing.
			z_stream stream;
			compression_zstream_init(stream);
			if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, compression_window_bits(p_mode), 8, Z_DEFAULT_STRATEGY) != Z_OK) {
				return -1;
			}
			const uLong bound = deflateBound(&stream, uLong(p_src_size));
			deflateEnd(&stream);
			return bound > uLong(INT32_MAX) ? -1 : int32_t(bound);
		}
		case MODE_ZSTD: {
			const size_t bound = ZSTD_compressBound(size_t(p_src_size));
			return bound > size_t(INT32_MAX) ? -1 : int32_t(bound);
		}
		case MODE_BROTLI:
			ERR_FAIL_V_MSG(-1, "Only brotli decompression is supported.");
	}
	ERR_FAIL_V(-1);
}

int32_t Compression::decompress(uint8_t *p_dst, int32_t p_dst_max_size, const uint8_t *p_src, int32_t p_src_size, Mode p_mode) {
	ERR_FAIL_COND_V(p_src_size < 0 || p_dst_max_size < 0, -1);
	switch (p_mode) {
		case MODE_FASTLZ:
			return compression_fastlz_decompress(p_dst, p_dst_max_size, p_src, p_src_size);
		case MODE_DEFLATE:
		case MODE_GZIP:
			return compression_zlib_decompress(p_dst, p_dst_max_size, p_src, p_src_size, p_mode);
		case MODE_ZSTD:
			return compression_zstd_decompress(p_dst, p_dst_max_size, p_src, p_src_size);
		case MODE_BROTLI: {
			// Passed both ways: it goes in as the room in p_dst and comes back as the number of
			// bytes written.
			size_t decoded = size_t(p_dst_max_size);
			const BrotliDecoderResult res = BrotliDecoderDecompress(size_t(p_src_size), p_src, &decoded, p_dst);
			ERR_FAIL_COND_V(res != BROTLI_DECODER_RESULT_SUCCESS, -1);
			return int32_t(decoded);
		}
	}
	ERR_FAIL_V(-1);
}

int32_t Compression::decompress_dynamic(Vector<uint8_t> *r_dst, int32_t p_max_dst_size, const uint8_t *p_src, int32_t p_src_size, Mode p_mode) {
	ERR_FAIL_NULL_V(r_dst, -1);
	// An empty input holds no complete stream, so it is bad data here, although compress accepts
	// an empty source. This test comes before the mode check.
	ERR_FAIL_COND_V(p_src_size <= 0, -3);
	if (p_mode == MODE_BROTLI) {
		return compression_brotli_dynamic(r_dst, p_max_dst_size, p_src, p_src_size);
	}
	// FastLZ and Zstandard stop here, which keeps the two-way window choice in the zlib helper
	// valid.
	ERR_FAIL_COND_V(p_mode != MODE_DEFLATE && p_mode != MODE_GZIP, -1);
	return compression_zlib_dynamic(r_dst, p_max_dst_size, p_src, p_src_size, p_mode);
}
