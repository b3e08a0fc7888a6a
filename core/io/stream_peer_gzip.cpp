// StreamPeerGZIP's coding and buffering over zlib, which allocates through the engine's
// allocator so that its memory shows in the engine's accounting.

#include "core/io/stream_peer_gzip.h"

#include "core/os/error_macros.h"
#include "core/os/memory.h"

#include <zlib.h>

#include <cstring>

namespace {

// Output space below this stops a write; finish works in steps of it.
constexpr int32_t GZIP_PEER_STEP = 1024;

// Codes written bytes through zlib and keeps the result for the reader. A start allocates the zlib
// stream in ctx and sizes the ring; puts then run _process into scratch and move what it produced
// into the ring, from which gets take it. When compressing, finish repeats the same path with the
// closing flag until the stream ends. A peer with a ctx refuses another start, so clear must come
// between two streams, and it also drops output not yet read.
voidpf gzip_peer_zalloc(voidpf, uInt p_items, uInt p_size) {
	// Widened before multiplying, since the product of two 32-bit values can exceed 32 bits.
	const uint64_t bytes = uint64_t(p_items) * p_size;
	void *block = memalloc(size_t(bytes));
	if (block != nullptr) {
		memset(block, 0, size_t(bytes));
	}
	return block;
}

void gzip_peer_zfree(voidpf, voidpf p_block) {
	memfree(p_block);
}

// Finds the smallest power of two that holds p_buffer_size: 65535 and 65536 both give 16, and 1
// gives 0. The 64-bit shift lets the loop end for any 32-bit size.
int32_t gzip_peer_ring_power(int32_t p_buffer_size) {
	int32_t power = 0;
	while ((int64_t(1) << power) < p_buffer_size) {
		power++;
	}
	return power;
}

} // namespace

Error StreamPeerGZIP::start_compression(bool p_use_deflate, int32_t p_buffer_size) {
	return _start(true, p_use_deflate, p_buffer_size);
}

Error StreamPeerGZIP::start_decompression(bool p_use_deflate, int32_t p_buffer_size) {
	return _start(false, p_use_deflate, p_buffer_size);
}

Error StreamPeerGZIP::_start(bool p_compress, bool p_use_deflate, int32_t p_buffer_size) {
	ERR_FAIL_COND_V(ctx != nullptr, ERR_ALREADY_IN_USE);
	const int32_t buffer_size = p_buffer_size;
	ERR_FAIL_COND_V_MSG(buffer_size <= 0, ERR_INVALID_PARAMETER, "Invalid buffer size. It should be a positive integer.");
	ERR_FAIL_COND_V_MSG(buffer_size > MAX_BUFFER_SIZE, ERR_INVALID_PARAMETER, "Invalid buffer size. It should be at most 1073741824 bytes.");
	// ctx is null here, so this only empties the ring and scratch, which an earlier failed start
	// may have left allocated.
	clear();
	// Set before the zlib state exists, because clear chooses between deflateEnd and inflateEnd by
	// it.
	compressing = p_compress;
	ERR_FAIL_COND_V(output_ring.resize(gzip_peer_ring_power(buffer_size)) != OK, ERR_OUT_OF_MEMORY);
	ERR_FAIL_COND_V(scratch.resize(GZIP_PEER_STEP) != OK, ERR_OUT_OF_MEMORY);

	z_stream *stream = static_cast<z_stream *>(memalloc(sizeof(z_stream)));
	ERR_FAIL_NULL_V(stream, ERR_OUT_OF_MEMORY);
	memset(stream, 0, sizeof(z_stream));
	stream->zalloc = &gzip_peer_zalloc;
	stream->zfree = &gzip_peer_zfree;
	// Stored before the coder is initialised, so that clear frees the block even if initialisation
	// fails.
	ctx = stream;
	// 15 window bits with the zlib wrapper; 16 more ask for the gzip wrapper.
	const int window_bits = p_use_deflate ? 15 : 15 + 16;
	int err;
	if (p_compress) {
		err = deflateInit2(stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, window_bits, 8, Z_DEFAULT_STRATEGY);
	} else {
		err = inflateInit2(stream, window_bits);
	}
	if (err != 0) {
		// Nothing to end: zlib left no state. The peer stays started until cleared.
		stream->state = nullptr;
	}
	ERR_FAIL_COND_V(err != 0, FAILED);
	return OK;
}

void StreamPeerGZIP::clear() {
	if (ctx != nullptr) {
		z_stream *stream = static_cast<z_stream *>(ctx);
		// A null state means initialisation failed and only the block itself is left to free.
		// Otherwise zlib must release its own memory first, since it reaches that memory through
		// this block.
		if (stream->state != nullptr) {
			if (compressing) {
				deflateEnd(stream);
			} else {
				inflateEnd(stream);
			}
		}
		memfree(stream);
		ctx = nullptr;
	}
	output_ring.clear();
	scratch.clear();
}

StreamPeerGZIP::~StreamPeerGZIP() {
	clear();
}

Error StreamPeerGZIP::_process(uint8_t *p_dst, int32_t p_dst_size, const uint8_t *p_src, int32_t p_src_size, int32_t &r_consumed, int32_t &r_produced, bool &r_ended, bool p_close) {
	ERR_FAIL_NULL_V(ctx, ERR_UNCONFIGURED);
	z_stream *stream = static_cast<z_stream *>(ctx);
	// Gives zlib a valid address when there is no input; avail_in is 0 then, so the byte is not
	// read.
	uint8_t no_input = 0;
	stream->next_in = p_src_size > 0 ? const_cast<Bytef *>(p_src) : &no_input;
	stream->avail_in = uInt(p_src_size);
	stream->next_out = p_dst;
	stream->avail_out = uInt(p_dst_size);
	const int flush = p_close ? Z_FINISH : Z_NO_FLUSH;
	if (compressing) {
		const int err = deflate(stream, flush);
		// While closing, Z_OK means more output is pending: finish calls again.
		const bool progressed = err == Z_OK || (p_close && err == Z_STREAM_END);
		// After finish has closed the stream, an ordinary put ends here, because zlib refuses
		// Z_NO_FLUSH on a finished stream.
		ERR_FAIL_COND_V(!progressed, FAILED);
		r_ended = err == Z_STREAM_END;
	} else {
		const int err = inflate(stream, flush);
		// The accepted values are Z_OK and Z_STREAM_END. Damaged data and a stream that asks for a
		// preset dictionary both fail.
		ERR_FAIL_COND_V(err != 0 && err != 1, FAILED);
		r_ended = err == Z_STREAM_END;
	}
	// zlib counts avail_out and avail_in down as it works: with 1024 bytes offered and 1000 left,
	// 24 were produced.
	r_produced = p_dst_size - int32_t(stream->avail_out);
	r_consumed = p_src_size - int32_t(stream->avail_in);
	return OK;
}

Error StreamPeerGZIP::put_partial_data(const uint8_t *p_data, int32_t p_bytes, int32_t &r_sent) {
	r_sent = 0;
	ERR_FAIL_NULL_V(ctx, ERR_UNCONFIGURED);
	ERR_FAIL_COND_V(p_bytes < 0, ERR_INVALID_PARAMETER);
	ERR_FAIL_COND_V(!p_data && p_bytes > 0, ERR_INVALID_PARAMETER);
	// Output beyond the ring's free space could not be kept anyway.
	const int32_t wanted = MAX(GZIP_PEER_STEP, MIN(p_bytes, output_ring.size()));
	if (scratch.size() < wanted) {
		ERR_FAIL_COND_V(scratch.resize(wanted) != OK, ERR_OUT_OF_MEMORY);
	}
	while (r_sent < p_bytes && output_ring.space_left() > GZIP_PEER_STEP) {
		// Limiting the output to the ring's free space ensures that all of it can be stored; zlib
		// cannot take produced bytes back.
		const int32_t room = MIN(int32_t(scratch.size()), output_ring.space_left());
		int32_t consumed = 0;
		int32_t produced = 0;
		bool ended = false;
		const Error err = _process(scratch.ptrw(), room, p_data + r_sent, p_bytes - r_sent, consumed, produced, ended, false);
		if (err != OK) {
			return err;
		}
		// Counted before the output is stored, since zlib has already taken these bytes and must
		// not be given them again.
		r_sent += consumed;
		if (consumed == 0 && produced == 0) {
			return OK; // A finished stream takes nothing more.
		}
		const int32_t wrote = output_ring.write(scratch.ptr(), produced);
		ERR_FAIL_COND_V(wrote != produced, ERR_BUG);
	}
	return OK;
}

Error StreamPeerGZIP::put_data(const uint8_t *p_data, int32_t p_bytes) {
	int32_t wrote = 0;
	const Error err = put_partial_data(p_data, p_bytes, wrote);
	if (err != OK) {
		return err;
	}
	// The first wrote bytes have been coded by now. A caller that wants to continue after the ring
	// fills should use put_partial_data, which reports that count.
	ERR_FAIL_COND_V(p_bytes != wrote, ERR_OUT_OF_MEMORY);
	return OK;
}

Error StreamPeerGZIP::get_partial_data(uint8_t *p_buffer, int32_t p_bytes, int32_t &r_received) {
	r_received = 0;
	ERR_FAIL_COND_V(p_bytes < 0, ERR_INVALID_PARAMETER);
	ERR_FAIL_COND_V(!p_buffer && p_bytes > 0, ERR_INVALID_PARAMETER);
	// A short read is a success here: with 10 bytes buffered and 16 asked for, the caller gets 10
	// and OK, while get_data answers ERR_UNAVAILABLE.
	const int32_t received = MIN(p_bytes, output_ring.data_left());
	if (received == 0) {
		return OK;
	}
	r_received = output_ring.read(p_buffer, received);
	ERR_FAIL_COND_V(received != r_received, ERR_BUG);
	return OK;
}

Error StreamPeerGZIP::get_data(uint8_t *p_buffer, int32_t p_bytes) {
	int32_t received = 0;
	const Error err = get_partial_data(p_buffer, p_bytes, received);
	if (err != OK) {
		return err;
	}
	ERR_FAIL_COND_V(p_bytes != received, ERR_UNAVAILABLE);
	return OK;
}

// Counts only what has reached the ring. A compressor may hold its output back, so 0 after a put
// does not mean that the data was lost.
int32_t StreamPeerGZIP::get_available_bytes() const {
	return output_ring.data_left();
}

Error StreamPeerGZIP::finish() {
	ERR_FAIL_COND_V(!ctx || !compressing, ERR_UNAVAILABLE);
	if (scratch.size() < GZIP_PEER_STEP) {
		ERR_FAIL_COND_V(scratch.resize(GZIP_PEER_STEP) != OK, ERR_OUT_OF_MEMORY);
	}
	// The coder may hold far more than one step of output: drain it until the stream ends.
	while (true) {
		// Bounded by the ring as in put_partial_data, so each step's output fits. The coder keeps
		// whatever did not, which is what lets finish resume after a read.
		const int32_t room = MIN(int32_t(scratch.size()), output_ring.space_left());
		ERR_FAIL_COND_V_MSG(room <= 0, ERR_OUT_OF_MEMORY, "The output buffer is full: read from it, then finish again.");
		int32_t consumed = 0;
		int32_t produced = 0;
		bool ended = false;
		const Error err = _process(scratch.ptrw(), room, nullptr, 0, consumed, produced, ended, true);
		if (err != OK) {
			return err;
		}
		const int32_t wrote = output_ring.write(scratch.ptr(), produced);
		ERR_FAIL_COND_V(wrote != produced, ERR_OUT_OF_MEMORY);
		if (ended) {
			return OK;
		}
	}
}
