// Fuzz target for our smaz decoder, which expands the compressed texts of stored translation
// tables that come from anywhere.
//
// Input: one option byte gives the output room (0-255 bytes, enough for any text that fits
// a short stream); the rest is the stream. Output and input are exactly sized, so the
// sanitizers see any access past either. Beyond that, the decoder is held to:
// - it answers -1 or a size within the room;
// - what it decoded, compressed again, decodes back to the same bytes.

#include "tests/fuzz/fuzz_support.h"

#include "core/io/smaz.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	fuzz_start_engine();
	FuzzInput input(p_data, p_size);
	const size_t room = input.take_byte();
	const std::vector<uint8_t> stream(input.rest(), input.rest() + input.rest_size());

	std::vector<uint8_t> out(room);
	const int64_t got = Smaz::decompress(stream.data(), int64_t(stream.size()), out.data(), int64_t(room));
	FUZZ_CHECK(got == -1 || (got >= 0 && got <= int64_t(room)));
	if (got > 0) {
		out.resize(size_t(got));
		std::vector<uint8_t> packed(size_t(Smaz::get_max_compressed_size(got)));
		const int64_t written = Smaz::compress(out.data(), got, packed.data());
		FUZZ_CHECK(written > 0 && written <= int64_t(packed.size()));
		packed.resize(size_t(written));
		std::vector<uint8_t> back(out.size());
		FUZZ_CHECK(Smaz::decompress(packed.data(), written, back.data(), int64_t(back.size())) == got);
		FUZZ_CHECK(back == out);
	}
	return 0;
}
