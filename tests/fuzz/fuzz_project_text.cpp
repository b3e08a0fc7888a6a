// Fuzz target for the text project file reader ("project.vexon" and the override files).
// The input is the whole file, decoded as UTF-8 (damaged bytes are repaired). Beyond never
// crashing or leaking, the reader answers OK, a parse error, or ERR_FILE_CANT_OPEN for a
// version from a newer engine.

#include "tests/fuzz/fuzz_project_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	const Error err = fuzz_project_load("project.vexon", p_data, p_size);
	FUZZ_CHECK(err == OK || err == ERR_PARSE_ERROR || err == ERR_FILE_CANT_OPEN || err == ERR_FILE_CORRUPT || err == ERR_INVALID_DATA);
	return 0;
}
