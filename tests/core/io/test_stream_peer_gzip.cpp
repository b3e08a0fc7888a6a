// Tests of StreamPeerGZIP: the start/finish/clear life cycle and its refusals, both wrappers,
// and streams far larger than the peer's ring, written and read piecewise, whose finish must
// deliver every byte the coder still holds.

#include "core/io/stream_peer_gzip.h"

#include "core/io/compression.h"
#include "core/object/class_db.h"
#include "core/variant/variant.h"
#include "tests/core/io/compression_test_helpers.h"
#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace compression_test_helpers;

namespace {

// Sizes the buffer to what is available, so one read empties the ring. With nothing available this
// is a read of zero bytes, which the peer answers with OK.
std::vector<uint8_t> gzip_peer_drain(StreamPeerGZIP &p_peer) {
	std::vector<uint8_t> out(size_t(p_peer.get_available_bytes()));
	int32_t received = 0;
	EXPECT_EQ(p_peer.get_partial_data(out.data(), int32_t(out.size()), received), OK);
	out.resize(size_t(received));
	return out;
}

// Writes all of p_input in chunks, reading output whenever the peer stops accepting, and
// for a compressing peer finishes the stream (reading between calls when its ring fills).
std::vector<uint8_t> gzip_peer_pump(StreamPeerGZIP &p_peer, const std::vector<uint8_t> &p_input, bool p_finish, size_t p_chunk = 100000) {
	std::vector<uint8_t> output;
	size_t offset = 0;
	int32_t stalls = 0;
	// A stall is a round that neither accepts input nor yields output. Three in a row end the
	// loop, so a stuck peer fails the offset check below instead of hanging the test.
	while (offset < p_input.size() && stalls < 3) {
		const int32_t length = int32_t(std::min(p_chunk, p_input.size() - offset));
		int32_t sent = 0;
		EXPECT_EQ(p_peer.put_partial_data(p_input.data() + offset, length, sent), OK);
		// Only accepted bytes are skipped; the rest of the chunk is offered again after the ring
		// has been drained.
		offset += size_t(sent);
		const std::vector<uint8_t> got = gzip_peer_drain(p_peer);
		output.insert(output.end(), got.begin(), got.end());
		stalls = sent == 0 && got.empty() ? stalls + 1 : 0;
	}
	EXPECT_EQ(offset, p_input.size());
	if (p_finish) {
		// The start value only lets the loop begin. finish returns this same code when the ring is
		// full, and draining makes room for the next call to continue; the limit on rounds stops a
		// peer that never completes.
		Error err = ERR_OUT_OF_MEMORY;
		for (int32_t round = 0; round < 10000 && err == ERR_OUT_OF_MEMORY; round++) {
			ErrorCapture ring_full; // A full ring is reported; the test reads and goes on.
			err = p_peer.finish();
			// Drained after the successful call as well, because the last piece of the stream is
			// still in the ring then.
			const std::vector<uint8_t> got = gzip_peer_drain(p_peer);
			output.insert(output.end(), got.begin(), got.end());
		}
		EXPECT_EQ(err, OK);
	}
	return output;
}

std::vector<uint8_t> text_of(const char *p_text) {
	// The terminating zero is not part of the result.
	return std::vector<uint8_t>(p_text, p_text + strlen(p_text));
}

} // namespace

TEST(StreamPeerGZIP, LifeCycleAndRefusals) {
	StreamPeerGZIP peer;
	ErrorCapture capture;
	const uint8_t byte = 1;
	int32_t count = -1;
	EXPECT_EQ(peer.put_data(&byte, 1), ERR_UNCONFIGURED);
	// Reading zero bytes is allowed before any start, even with a null buffer, and still sets the
	// count.
	EXPECT_EQ(peer.get_partial_data(nullptr, 0, count), OK);
	EXPECT_EQ(count, 0);
	EXPECT_EQ(peer.finish(), ERR_UNAVAILABLE);
	EXPECT_EQ(capture.last().error, "Condition \"!ctx || !compressing\" is true. Returning: ERR_UNAVAILABLE");

	EXPECT_EQ(peer.start_compression(false, 0), ERR_INVALID_PARAMETER);
	EXPECT_EQ(capture.last().message, "Invalid buffer size. It should be a positive integer.");
	EXPECT_EQ(peer.start_compression(false, -3), ERR_INVALID_PARAMETER);
	EXPECT_EQ(peer.start_compression(false, StreamPeerGZIP::MAX_BUFFER_SIZE + 1), ERR_INVALID_PARAMETER);

	// The refused sizes above must leave the peer unconfigured, or this start would fail with
	// ERR_ALREADY_IN_USE.
	EXPECT_EQ(peer.start_compression(), OK);
	EXPECT_EQ(peer.start_decompression(), ERR_ALREADY_IN_USE);
	// Changing direction needs a clear first; the start just before it is refused although it asks
	// for the other direction.
	peer.clear();
	EXPECT_EQ(peer.start_decompression(), OK);
	// Only a compressing peer can be finished, so a running decompression gets the same refusal as
	// a peer that was never started.
	EXPECT_EQ(peer.finish(), ERR_UNAVAILABLE);
	uint8_t out[4];
	// get_data needs all 4 bytes at once and there are none, so it fails where get_partial_data
	// would return OK with a count of 0.
	EXPECT_EQ(peer.get_data(out, 4), ERR_UNAVAILABLE);
	EXPECT_EQ(peer.put_partial_data(&byte, -1, count), ERR_INVALID_PARAMETER);
}

TEST(StreamPeerGZIP, ARingOfAtMost1024FreeBytesAcceptsNothing) {
	StreamPeerGZIP peer;
	ASSERT_EQ(peer.start_compression(false, 1000), OK); // A ring of 1,024 bytes.
	const std::vector<uint8_t> input = text_of("abc");
	int32_t sent = -1;
	EXPECT_EQ(peer.put_partial_data(input.data(), 3, sent), OK);
	EXPECT_EQ(sent, 0);
	ErrorCapture capture;
	// The partial call above reports OK with nothing sent, but put_data must place all of its
	// input, so the same full ring is an error here.
	EXPECT_EQ(peer.put_data(input.data(), 3), ERR_OUT_OF_MEMORY);
}

TEST(StreamPeerGZIP, BothWrappersRoundTripAndAreNotInterchangeable) {
	const std::vector<uint8_t> abc = text_of("abc");
	for (bool use_deflate : { false, true }) {
		SCOPED_TRACE(use_deflate ? "zlib wrapper" : "gzip wrapper");
		StreamPeerGZIP compressor;
		ASSERT_EQ(compressor.start_compression(use_deflate), OK);
		const std::vector<uint8_t> packed = gzip_peer_pump(compressor, abc, true);
		ASSERT_GE(packed.size(), 2u);
		if (!use_deflate) {
			// The two bytes that open every gzip stream; the zlib wrapper starts differently, so
			// they are checked for gzip alone.
			EXPECT_EQ(packed[0], 0x1f);
			EXPECT_EQ(packed[1], 0x8b);
		}
		// Finishing twice adds nothing.
		EXPECT_EQ(compressor.finish(), OK);
		EXPECT_EQ(compressor.get_available_bytes(), 0);

		StreamPeerGZIP decompressor;
		ASSERT_EQ(decompressor.start_decompression(use_deflate), OK);
		// No finish here, since a decompressing peer refuses it; draining after each write already
		// collects all the output.
		EXPECT_EQ(gzip_peer_pump(decompressor, packed, false), abc);

		StreamPeerGZIP wrong;
		ASSERT_EQ(wrong.start_decompression(!use_deflate), OK);
		ErrorCapture capture;
		// The header does not match the expected wrapper, so the data is rejected instead of being
		// decoded to garbage.
		EXPECT_EQ(wrong.put_data(packed.data(), int32_t(packed.size())), FAILED);
	}
}

TEST(StreamPeerGZIP, InputAfterTheStreamsEndIsNotAccepted) {
	StreamPeerGZIP compressor;
	ASSERT_EQ(compressor.start_compression(), OK);
	std::vector<uint8_t> packed = gzip_peer_pump(compressor, text_of("hello"), true);
	const size_t stream_size = packed.size();
	packed.insert(packed.end(), { 'x', 'y', 'z' });
	StreamPeerGZIP decompressor;
	ASSERT_EQ(decompressor.start_decompression(), OK);
	int32_t sent = 0;
	EXPECT_EQ(decompressor.put_partial_data(packed.data(), int32_t(packed.size()), sent), OK);
	// The accepted count stops exactly at the end of the stream, which tells a caller where the
	// foreign bytes begin.
	EXPECT_EQ(size_t(sent), stream_size);
	EXPECT_EQ(gzip_peer_drain(decompressor), text_of("hello"));
}

TEST(StreamPeerGZIP, StreamsLargeInputsAndFinishDeliversEverything) {
	// The odd 77 bytes keep the size from being a multiple of the chunk size: if every chunk is
	// accepted whole, 31 chunks of 100,000 leave a last one of 45,805.
	const std::vector<uint8_t> input = mixed_bytes(3 * 1024 * 1024 + 77);
	for (bool use_deflate : { false, true }) {
		SCOPED_TRACE(use_deflate ? "zlib wrapper" : "gzip wrapper");
		StreamPeerGZIP compressor;
		ASSERT_EQ(compressor.start_compression(use_deflate), OK);
		const std::vector<uint8_t> packed = gzip_peer_pump(compressor, input, true);
		// The one-shot decoder agrees that the stream is whole.
		std::vector<uint8_t> check(input.size());
		const Compression::Mode mode = use_deflate ? Compression::MODE_DEFLATE : Compression::MODE_GZIP;
		// The input size is returned only if the whole stream decodes, so a tail lost in finish
		// would show up here, independently of the peer's own decoder.
		EXPECT_EQ(Compression::decompress(check.data(), int32_t(check.size()), packed.data(), int32_t(packed.size()), mode), int32_t(input.size()));

		StreamPeerGZIP decompressor;
		ASSERT_EQ(decompressor.start_decompression(use_deflate), OK);
		// Small chunks cut the stream at arbitrary places, so the decoder has to carry its state
		// from one write to the next.
		EXPECT_TRUE(gzip_peer_pump(decompressor, packed, false, 7000) == input);
	}
}

TEST(StreamPeerGZIP, FinishLeavesNoOutputBehindInTheCoder) {
	// Incompressible input that fits the coder's window stays inside it until finish, far
	// more than one 1,024-byte step; a small ring makes finish stop and resume.
	std::vector<uint8_t> noise(60000);
	// A fixed seed gives the same noise on each run. The product wraps at 32 bits, which is well
	// defined for unsigned values, and the top byte is used because the low bits of such a
	// generator repeat quickly.
	uint32_t state = 5;
	for (uint8_t &byte : noise) {
		state = state * 1664525u + 1013904223u;
		byte = uint8_t(state >> 24);
	}
	// The large ring can hold the whole stream. The small one holds at most 4,096 of more than
	// 60,000 bytes, so at least fifteen drains are needed.
	for (int32_t ring : { 1 << 20, 4096 }) {
		SCOPED_TRACE(testing::Message() << "ring " << ring);
		StreamPeerGZIP compressor;
		ASSERT_EQ(compressor.start_compression(false, ring), OK);
		const std::vector<uint8_t> packed = gzip_peer_pump(compressor, noise, true);
		// Confirms that the noise did not compress; otherwise little output would be waiting at
		// finish and the test would prove nothing.
		EXPECT_GT(packed.size(), noise.size());
		std::vector<uint8_t> back(noise.size());
		EXPECT_EQ(Compression::decompress(back.data(), int32_t(back.size()), packed.data(), int32_t(packed.size()), Compression::MODE_GZIP), int32_t(noise.size()));
		EXPECT_EQ(back, noise);
	}
}

TEST(StreamPeerGZIP, ScriptsStartAndFinishByName) {
	// Calls by name are looked up in the class registry, so the base and then the class are
	// registered first.
	ClassDB::register_abstract_class<StreamPeer>();
	ClassDB::register_class<StreamPeerGZIP>();
	Ref<StreamPeerGZIP> peer;
	peer.instantiate();
	Variant self(peer.ptr());
	Variant result;
	Callable::CallError error;
	// Without arguments the call relies on the registered defaults for the wrapper and the buffer
	// size.
	self.callp("start_compression", nullptr, 0, result, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(result, Variant(int64_t(OK)));
	ErrorCapture capture;
	const Variant use_deflate = Variant(true);
	const Variant *args[] = { &use_deflate };
	self.callp("start_decompression", args, 1, result, error);
	// A refusal is an ordinary return value for a script: the error code arrives in the result.
	EXPECT_EQ(result, Variant(int64_t(ERR_ALREADY_IN_USE)));
	self.callp("clear", nullptr, 0, result, error);
	self.callp("finish", nullptr, 0, result, error);
	EXPECT_EQ(result, Variant(int64_t(ERR_UNAVAILABLE)));
}
