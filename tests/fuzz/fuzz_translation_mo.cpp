// Fuzz target for the ".mo" catalogue reader. Input: one option byte chooses the byte order
// (its low bit); the rest follows the magic, which the target writes, so every input is read
// as ".mo" and the time goes to the tables and strings.

#include "tests/fuzz/fuzz_translation_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	FuzzInput input(p_data, p_size);
	const bool big_endian = (input.take_byte() & 1) != 0;
	std::vector<uint8_t> file;
	if (big_endian) {
		file = { 0x95, 0x04, 0x12, 0xde };
	} else {
		file = { 0xde, 0x12, 0x04, 0x95 };
	}
	file.insert(file.end(), input.rest(), input.rest() + input.rest_size());
	fuzz_translation_load(file);
	return 0;
}
