// Fuzz target for our FastLZ decoder, which reads blocks from block-compressed files and
// packed byte arrays that come from anywhere.
//
// Input: two option bytes give the output room (little-endian, up to 65,535 bytes); the
// rest is the block. Output and input are exactly sized, so the sanitizers see any access
// past either. Beyond that, the decoder is held to:
// - it answers -1 or a size within the room;
// - what it decoded, compressed again at either level, decodes back to the same bytes;
// - the raw payload itself round-trips through the compressor at either level.

#include "tests/fuzz/fuzz_support.h"

#include "core/io/fastlz.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size);

namespace {

void fuzz_fastlz_round_trip(const std::vector<uint8_t> &p_plain) {
	for (int32_t level = 1; level <= 2; level++) {
		std::vector<uint8_t> packed(size_t(FastLZ::get_max_compressed_size(int64_t(p_plain.size()))) + 1);
		const int64_t written = FastLZ::compress_level(level, p_plain.data(), int64_t(p_plain.size()), packed.data());
		FUZZ_CHECK(written >= 0 && written <= FastLZ::get_max_compressed_size(int64_t(p_plain.size())));
		if (p_plain.empty()) {
			continue;
		}
		packed.resize(size_t(written));
		std::vector<uint8_t> back(p_plain.size());
		FUZZ_CHECK(FastLZ::decompress(packed.data(), written, back.data(), int64_t(back.size())) == int64_t(p_plain.size()));
		FUZZ_CHECK(back == p_plain);
	}
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	fuzz_start_engine();
	FuzzInput input(p_data, p_size);
	const size_t room = size_t(input.take_byte()) | size_t(input.take_byte()) << 8;
	const std::vector<uint8_t> block(input.rest(), input.rest() + input.rest_size());

	std::vector<uint8_t> out(room);
	const int64_t got = FastLZ::decompress(block.data(), int64_t(block.size()), out.data(), int64_t(room));
	FUZZ_CHECK(got == -1 || (got >= 0 && got <= int64_t(room)));
	if (got > 0) {
		out.resize(size_t(got));
		fuzz_fastlz_round_trip(out);
	}
	fuzz_fastlz_round_trip(block);
	return 0;
}
