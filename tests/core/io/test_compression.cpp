// Tests of Compression: round trips in every mode that compresses, the wrappers that tell
// Deflate and Gzip apart, the read-only Brotli mode, the growing decompressor's limits and
// statuses, and damaged input, which must come back as -1 and never as a size.

#include "core/io/compression.h"
#include "core/variant/variant_call_codec.h"
#include "tests/core/io/compression_test_helpers.h"
#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace compression_test_helpers;

namespace {

// Brotli is left out because compressing with it fails with -1, and the tests that loop over this
// list compress their input first. A mode that can only decompress does not belong here.
const Compression::Mode COMPRESSING_MODES[] = { Compression::MODE_FASTLZ, Compression::MODE_DEFLATE, Compression::MODE_ZSTD, Compression::MODE_GZIP };

// Sizes the output from the worst-case bound, compresses into it, then cuts it to the bytes
// written. The checks are EXPECT rather than ASSERT because ASSERT needs a function returning
// void, so a failure is recorded and the caller carries on.
std::vector<uint8_t> compress_all(const std::vector<uint8_t> &p_plain, Compression::Mode p_mode) {
	const int32_t bound = Compression::get_max_compressed_buffer_size(int32_t(p_plain.size()), p_mode);
	EXPECT_GT(bound, 0);
	std::vector<uint8_t> out(static_cast<size_t>(bound));
	const int32_t written = Compression::compress(out.data(), p_plain.data(), int32_t(p_plain.size()), p_mode);
	EXPECT_GE(written, 0);
	// A failed compression gives an empty vector. Without the clamp, -1 converted to size_t would
	// ask for an enormous size.
	out.resize(size_t(written < 0 ? 0 : written));
	return out;
}

Vector<uint8_t> to_vector(const std::vector<uint8_t> &p_bytes) {
	Vector<uint8_t> out;
	out.resize(int64_t(p_bytes.size()));
	// An empty vector's data() may be null, and memcpy must not be given a null pointer even for
	// zero bytes.
	if (!p_bytes.empty()) {
		memcpy(out.ptrw(), p_bytes.data(), p_bytes.size());
	}
	return out;
}

std::vector<uint8_t> from_vector(const Vector<uint8_t> &p_bytes) {
	return std::vector<uint8_t>(p_bytes.ptr(), p_bytes.ptr() + p_bytes.size());
}

} // namespace

TEST(Compression, EveryCompressingModeRoundTripsShortAndLongInputs) {
	for (Compression::Mode mode : COMPRESSING_MODES) {
		// Lengths 1 and 5 are below the 16 bytes to which FastLZ input is padded, and 16 sits
		// exactly on that edge. Length 70000 goes past 64 KiB. Length 0 must come back as 0, not
		// as an error.
		for (size_t length : { size_t(0), size_t(1), size_t(5), size_t(16), size_t(4096), size_t(70000) }) {
			SCOPED_TRACE(testing::Message() << "mode " << mode << ", " << length << " bytes");
			const std::vector<uint8_t> plain = mixed_bytes(length);
			const std::vector<uint8_t> packed = compress_all(plain, mode);
			// The exact plain size is the room a container gives, and a buffer of exactly that
			// size lets the sanitizers see any write past it.
			std::vector<uint8_t> back(length);
			const int32_t got = Compression::decompress(back.data(), int32_t(length), packed.data(), int32_t(packed.size()), mode);
			EXPECT_EQ(got, int32_t(length));
			EXPECT_EQ(back, plain);
		}
	}
}

TEST(Compression, WorstCaseSizes) {
	// The FastLZ bound is the size plus 6 percent, with a floor of 66: 10 bytes would give about
	// 10, so the floor applies, while 10000 gives 10000 + 600 = 10600.
	EXPECT_EQ(Compression::get_max_compressed_buffer_size(10, Compression::MODE_FASTLZ), 66);
	EXPECT_EQ(Compression::get_max_compressed_buffer_size(10000, Compression::MODE_FASTLZ), 10600);
	// Incompressible input must fit the bound in every mode.
	std::vector<uint8_t> noise(100000);
	// A fixed seed makes the noise the same on each run, so a failure can be repeated.
	uint32_t state = 99;
	for (uint8_t &byte : noise) {
		state = state * 1664525u + 1013904223u;
		// The top byte is taken because the low bits of this generator repeat quickly: the lowest
		// eight have a period of at most 256, which a compressor would find.
		byte = uint8_t(state >> 24);
	}
	for (Compression::Mode mode : COMPRESSING_MODES) {
		// A failed compression would have size 0 and pass this comparison; the check on the
		// written count inside compress_all reports that case.
		EXPECT_LE(compress_all(noise, mode).size(), size_t(Compression::get_max_compressed_buffer_size(int32_t(noise.size()), mode)));
	}
}

TEST(Compression, DeflateAndGzipWrappersAreNotInterchangeable) {
	const std::vector<uint8_t> plain = mixed_bytes(300);
	const std::vector<uint8_t> deflated = compress_all(plain, Compression::MODE_DEFLATE);
	const std::vector<uint8_t> gzipped = compress_all(plain, Compression::MODE_GZIP);
	// Stops the test before the two header bytes are indexed if the output is too short to hold
	// them.
	ASSERT_GE(gzipped.size(), 2u);
	EXPECT_EQ(gzipped[0], 0x1f);
	EXPECT_EQ(gzipped[1], 0x8b);
	std::vector<uint8_t> back(plain.size());
	ErrorCapture capture;
	EXPECT_EQ(Compression::decompress(back.data(), int32_t(back.size()), deflated.data(), int32_t(deflated.size()), Compression::MODE_GZIP), -1);
	// The expected text quotes the condition in the source, so rewording that condition changes
	// this string too. The 1 is zlib's Z_STREAM_END: anything but a complete stream is an error.
	EXPECT_EQ(capture.last().error, "Condition \"err != 1\" is true. Returning: -1");
	EXPECT_EQ(Compression::decompress(back.data(), int32_t(back.size()), gzipped.data(), int32_t(gzipped.size()), Compression::MODE_DEFLATE), -1);
}

TEST(Compression, BrotliIsReadOnly) {
	ErrorCapture capture;
	uint8_t out[128];
	const uint8_t in[4] = { 1, 2, 3, 4 };
	EXPECT_EQ(Compression::compress(out, in, 4, Compression::MODE_BROTLI), -1);
	EXPECT_EQ(capture.last().message, "Only brotli decompression is supported.");
	EXPECT_EQ(Compression::get_max_compressed_buffer_size(4, Compression::MODE_BROTLI), -1);
	EXPECT_EQ(capture.last().message, "Only brotli decompression is supported.");
	// Both refusals carry the same message, so the last message alone could still be the first
	// call's. The count shows that each call reported once.
	EXPECT_EQ(capture.count(), 2u);

	const std::vector<uint8_t> stream = brotli_stream();
	const std::string text = brotli_plain_text();
	std::vector<uint8_t> back(text.size());
	EXPECT_EQ(Compression::decompress(back.data(), int32_t(back.size()), stream.data(), int32_t(stream.size()), Compression::MODE_BROTLI), int32_t(text.size()));
	EXPECT_EQ(std::string(back.begin(), back.end()), text);

	Vector<uint8_t> grown;
	// The dynamic call returns a status, 0 for success, and not a size as decompress does; the
	// length is read from the grown vector. A limit of -1 means no limit.
	EXPECT_EQ(Compression::decompress_dynamic(&grown, -1, stream.data(), int32_t(stream.size()), Compression::MODE_BROTLI), 0);
	EXPECT_EQ(std::string(grown.ptr(), grown.ptr() + grown.size()), text);
}

TEST(Compression, UnknownModesFail) {
	ErrorCapture capture;
	uint8_t out[128];
	const uint8_t in[4] = { 1, 2, 3, 4 };
	const Compression::Mode unknown = Compression::Mode(9);
	EXPECT_EQ(Compression::compress(out, in, 4, unknown), -1);
	EXPECT_EQ(capture.last().error, "Method/function failed. Returning: -1");
	EXPECT_EQ(Compression::decompress(out, 128, in, 4, unknown), -1);
	EXPECT_EQ(Compression::get_max_compressed_buffer_size(4, unknown), -1);
	// Only the first report's text is compared; the count shows that the other two calls reported
	// as well.
	EXPECT_EQ(capture.count(), 3u);
}

TEST(Compression, DynamicDecompressionGrowsUpToItsLimit) {
	const std::vector<uint8_t> plain = mixed_bytes(200);
	for (Compression::Mode mode : { Compression::MODE_DEFLATE, Compression::MODE_GZIP }) {
		const std::vector<uint8_t> packed = compress_all(plain, mode);
		Vector<uint8_t> out;
		// The 200 plain bytes do not fit a limit of 100, so the status is -5, zlib's Z_BUF_ERROR,
		// and no partial output is kept. The same vector then serves for the unlimited call.
		EXPECT_EQ(Compression::decompress_dynamic(&out, 100, packed.data(), int32_t(packed.size()), mode), -5);
		EXPECT_TRUE(out.is_empty());
		EXPECT_EQ(Compression::decompress_dynamic(&out, -1, packed.data(), int32_t(packed.size()), mode), 0);
		EXPECT_EQ(from_vector(out), plain);
	}
	// Several growth steps.
	const std::vector<uint8_t> large = mixed_bytes(100000);
	const std::vector<uint8_t> packed = compress_all(large, Compression::MODE_GZIP);
	Vector<uint8_t> out;
	// The limit equals the plain size, which must still succeed: the limit itself is an allowed
	// size.
	EXPECT_EQ(Compression::decompress_dynamic(&out, 100000, packed.data(), int32_t(packed.size()), Compression::MODE_GZIP), 0);
	EXPECT_EQ(from_vector(out), large);
}

TEST(Compression, DynamicDecompressionStatuses) {
	ErrorCapture capture;
	const uint8_t byte = 0;
	Vector<uint8_t> out = to_vector({ 9, 9 });
	EXPECT_EQ(Compression::decompress_dynamic(&out, -1, &byte, 0, Compression::MODE_DEFLATE), -3);
	EXPECT_EQ(capture.last().error, "Condition \"p_src_size <= 0\" is true. Returning: -3");
	// One byte of input keeps the empty-input status from being the answer, so the mode decides.
	// The quoted condition does not name Brotli, yet Brotli streams decompress through this call,
	// so that mode is handled apart from this check.
	EXPECT_EQ(Compression::decompress_dynamic(&out, -1, &byte, 1, Compression::MODE_ZSTD), -1);
	EXPECT_EQ(capture.last().error, "Condition \"p_mode != MODE_DEFLATE && p_mode != MODE_GZIP\" is true. Returning: -1");
	EXPECT_EQ(Compression::decompress_dynamic(&out, -1, &byte, 1, Compression::MODE_FASTLZ), -1);

	// Damaged and truncated streams leave the output empty, whatever was in it before.
	const std::vector<uint8_t> packed = compress_all(mixed_bytes(5000), Compression::MODE_DEFLATE);
	std::vector<uint8_t> garbled = packed;
	// Flipping the first byte spoils the zlib header: its low four bits hold the method, and 8 for
	// Deflate becomes 7. That is bad data, -3.
	garbled[0] ^= 0xff;
	// Filled again so that the emptiness check below proves the failed call cleared it.
	out = to_vector({ 9, 9 });
	EXPECT_EQ(Compression::decompress_dynamic(&out, -1, garbled.data(), int32_t(garbled.size()), Compression::MODE_DEFLATE), -3);
	EXPECT_TRUE(out.is_empty());
	// The first half is valid as far as it goes and the input merely runs out, hence -5 and not
	// the -3 of a spoiled header.
	EXPECT_EQ(Compression::decompress_dynamic(&out, -1, packed.data(), int32_t(packed.size() / 2), Compression::MODE_DEFLATE), -5);
	EXPECT_TRUE(out.is_empty());

	// A Brotli stream cut short asks for more input forever; it must end as bad data
	// instead of growing the output without bound.
	const std::vector<uint8_t> stream = brotli_stream();
	EXPECT_EQ(Compression::decompress_dynamic(&out, -1, stream.data(), int32_t(stream.size() - 10), Compression::MODE_BROTLI), -3);
	EXPECT_TRUE(out.is_empty());
	garbled = stream;
	garbled[0] = 0xff;
	EXPECT_EQ(Compression::decompress_dynamic(&out, -1, garbled.data(), int32_t(garbled.size()), Compression::MODE_BROTLI), -3);
	EXPECT_TRUE(out.is_empty());
}

TEST(Compression, DamagedInputIsMinusOneInEveryMode) {
	ErrorCapture capture;
	const std::vector<uint8_t> plain = mixed_bytes(5000);
	for (Compression::Mode mode : COMPRESSING_MODES) {
		SCOPED_TRACE(testing::Message() << "mode " << mode);
		const std::vector<uint8_t> packed = compress_all(plain, mode);
		std::vector<uint8_t> back(plain.size());
		// Truncated: the tail is missing. FastLZ has no end marker, so a cut between two
		// instructions is a shorter valid block; its containers compare the size.
		const std::vector<uint8_t> cut(packed.begin(), packed.begin() + packed.size() / 2);
		const int32_t got = Compression::decompress(back.data(), int32_t(back.size()), cut.data(), int32_t(cut.size()), mode);
		if (mode == Compression::MODE_FASTLZ) {
			// Less than the plain size covers both outcomes, -1 and the size of a shorter block.
			EXPECT_LT(got, int32_t(plain.size()));
		} else {
			EXPECT_EQ(got, -1);
		}
		// Too little room for the plain data.
		EXPECT_EQ(Compression::decompress(back.data(), int32_t(back.size() - 1), packed.data(), int32_t(packed.size()), mode), -1);
	}
	// Zstandard's own error codes are negative numbers too; none may pass for a size.
	const std::vector<uint8_t> junk = { 0x28, 0xb5, 0x2f, 0xfd, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff };
	std::vector<uint8_t> back(64);
	EXPECT_EQ(Compression::decompress(back.data(), 64, junk.data(), int32_t(junk.size()), Compression::MODE_ZSTD), -1);
	// Three bytes are fewer than Zstandard's four-byte magic number, so not even the start of a
	// frame can be recognized.
	EXPECT_EQ(Compression::decompress(back.data(), 64, junk.data(), 3, Compression::MODE_ZSTD), -1);
}

TEST(Compression, ShortFastLZInputsArePaddedAndCutBack) {
	const std::vector<uint8_t> plain = { 'h', 'e', 'l', 'l', 'o' };
	const std::vector<uint8_t> packed = compress_all(plain, Compression::MODE_FASTLZ);
	// The 17 bytes are one control byte and 16 literals.
	EXPECT_EQ(packed.size(), 17u); // 16 padded bytes as one literal run.
	std::vector<uint8_t> back(5);
	// The destination has room for the 5 plain bytes only, so the 11 bytes of padding must be
	// dropped before they reach it.
	EXPECT_EQ(Compression::decompress(back.data(), 5, packed.data(), int32_t(packed.size()), Compression::MODE_FASTLZ), 5);
	EXPECT_EQ(back, plain);
}

TEST(Compression, PackedByteArrayMethodsUseTheseCompressors) {
	const Vector<uint8_t> plain = to_vector(mixed_bytes(3000));
	Vector<uint8_t> packed;
	packed.resize(PackedByteArrayCodecs::get_max_compressed_size(int32_t(plain.size()), Compression::MODE_ZSTD));
	const int32_t written = PackedByteArrayCodecs::compress(packed.ptrw(), plain.ptr(), int32_t(plain.size()), Compression::MODE_ZSTD);
	// Later calls use this count as the input length, so a failure has to stop the test here. The
	// packed vector keeps its worst-case size, which is why its own size is not passed.
	ASSERT_GT(written, 0);
	Vector<uint8_t> back;
	back.resize(plain.size());
	EXPECT_EQ(PackedByteArrayCodecs::decompress(back.ptrw(), int32_t(back.size()), packed.ptr(), written, Compression::MODE_ZSTD), int32_t(plain.size()));
	EXPECT_EQ(back, plain);
	ErrorCapture capture;
	Vector<uint8_t> grown;
	// Compression::decompress_dynamic answers -1 for Zstandard; through this interface the caller
	// gets an Error code instead.
	EXPECT_EQ(PackedByteArrayCodecs::decompress_dynamic(&grown, -1, packed.ptr(), written, Compression::MODE_ZSTD), ERR_INVALID_DATA);
}
