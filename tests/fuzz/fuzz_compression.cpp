// Fuzz target for Compression's decoders in every mode, which read packed byte arrays from
// scripts, compressed resources and files that come from anywhere.
//
// Input: one option byte picks the mode (modulo five) and two give the output room
// (little-endian); the rest is the compressed data. The decoders are held to:
// - the fixed-buffer form answers -1 or a size within the room, never another negative
//   number, and writes nothing past the room (the buffer is exactly that large);
// - the growing form, limited to 1 MiB, answers 0 with at most that much output, or a
//   negative status with its output emptied;
// - in the modes that compress, the payload round-trips.

#include "tests/fuzz/fuzz_support.h"

#include "core/io/compression.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	fuzz_start_engine();
	FuzzInput input(p_data, p_size);
	const Compression::Mode mode = Compression::Mode(input.take_byte() % 5);
	const int32_t room = int32_t(input.take_byte()) | int32_t(input.take_byte()) << 8;
	const std::vector<uint8_t> payload(input.rest(), input.rest() + input.rest_size());
	const int32_t size = int32_t(payload.size());

	std::vector<uint8_t> out(static_cast<size_t>(room));
	const int32_t got = Compression::decompress(out.data(), room, payload.data(), size, mode);
	FUZZ_CHECK(got == -1 || (got >= 0 && got <= room));

	const int32_t limit = 1 << 20;
	Vector<uint8_t> grown;
	const int32_t status = Compression::decompress_dynamic(&grown, limit, payload.data(), size, mode);
	FUZZ_CHECK(status <= 0);
	FUZZ_CHECK(status == 0 ? grown.size() <= limit : grown.is_empty());

	if (mode != Compression::MODE_BROTLI) {
		const int32_t bound = Compression::get_max_compressed_buffer_size(size, mode);
		FUZZ_CHECK(bound > 0);
		std::vector<uint8_t> packed(static_cast<size_t>(bound));
		const int32_t written = Compression::compress(packed.data(), payload.data(), size, mode);
		FUZZ_CHECK(written > 0 && written <= bound);
		std::vector<uint8_t> back(payload.size());
		FUZZ_CHECK(Compression::decompress(back.data(), size, packed.data(), written, mode) == size);
		FUZZ_CHECK(back == payload);
	}
	return 0;
}
