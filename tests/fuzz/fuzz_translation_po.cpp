// Fuzz target for the ".po" catalogue reader: the input is the file. Inputs that begin with
// a ".mo" magic belong to fuzz_translation_mo and are skipped, so the time goes to the text.

#include "tests/fuzz/fuzz_translation_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	const std::vector<uint8_t> file(p_data, p_data + p_size);
	if (p_size >= 4 && ((p_data[0] == 0xde && p_data[3] == 0x95) || (p_data[0] == 0x95 && p_data[3] == 0xde))) {
		return 0;
	}
	fuzz_translation_load(file);
	return 0;
}
