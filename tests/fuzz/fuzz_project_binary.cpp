// Fuzz target for the binary project file reader ("project.binary", what packs carry). The
// input is the whole file. Beyond never crashing, leaking, or allocating for lengths the
// file does not hold, a file without the magic is refused, and any refused file leaves the
// search to the (missing) text file, so the result is OK or ERR_FILE_NOT_FOUND only.

#include "tests/fuzz/fuzz_project_settings.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	const Error err = fuzz_project_load("project.binary", p_data, p_size);
	FUZZ_CHECK(err == OK || err == ERR_FILE_NOT_FOUND);
	if (p_size < 4 || memcmp(p_data, "ECFG", 4) != 0) {
		FUZZ_CHECK(err == ERR_FILE_NOT_FOUND);
	}
	return 0;
}
