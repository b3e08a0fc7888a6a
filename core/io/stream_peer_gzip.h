#pragma once
// StreamPeerGZIP: a stream peer that compresses or decompresses what is written into it,
// in the gzip (RFC 1952) or zlib (RFC 1950) wrapper, and holds the result until it is read.
//
// zlib does the coding; this class owns the buffering. Output goes through a scratch
// buffer into a power-of-two ring that holds what the reader has not taken yet. Writing
// stops while 1,024 bytes or less of the ring are free, so a writer that never reads makes
// no unbounded output; finish() drains the coder into the ring until the stream ends, and
// when the ring fills first it says so and can be called again after a read.
//
// Threads: one thread at a time.

#include "core/io/stream_peer.h"
#include "core/templates/ring_buffer.h"
#include "core/templates/vector.h"

class StreamPeerGZIP : public StreamPeer {
	VXCLASS(StreamPeerGZIP, StreamPeer);

	void *ctx = nullptr; // The zlib stream state, owned; null while idle.
	bool compressing = true;
	RingBuffer<uint8_t> output_ring;
	Vector<uint8_t> scratch; // Receives each zlib call's output before the ring.

	Error _start(bool p_compress, bool p_use_deflate, int32_t p_buffer_size);
	// One zlib call from p_src into p_dst; closing finishes the stream. r_ended is set once
	// the stream's end has been produced (compressing) or met (decompressing).
	Error _process(uint8_t *p_dst, int32_t p_dst_size, const uint8_t *p_src, int32_t p_src_size, int32_t &r_consumed, int32_t &r_produced, bool &r_ended, bool p_close);

protected:
	static void _bind_methods();

public:
	// The largest ring a start accepts: its positions are 32-bit.
	static constexpr int32_t MAX_BUFFER_SIZE = 1 << 30;

	Error start_compression(bool p_use_deflate = false, int32_t p_buffer_size = 65535);
	Error start_decompression(bool p_use_deflate = false, int32_t p_buffer_size = 65535);
	// Ends a compressing stream: every remaining byte of output goes into the ring.
	// ERR_OUT_OF_MEMORY when the ring filled first; read from it and call finish again.
	Error finish();
	// Ends and frees the coder and drops every buffered byte.
	void clear();

	Error put_data(const uint8_t *p_data, int32_t p_bytes) override;
	Error put_partial_data(const uint8_t *p_data, int32_t p_bytes, int32_t &r_sent) override;
	Error get_data(uint8_t *p_buffer, int32_t p_bytes) override;
	Error get_partial_data(uint8_t *p_buffer, int32_t p_bytes, int32_t &r_received) override;
	int32_t get_available_bytes() const override;

	StreamPeerGZIP() {}
	~StreamPeerGZIP() override;
};
