// Fuzz target for the search of the data pack inside the executable, which reads the PE
// headers of the program file: a file a user may have damaged or replaced.
//
// The whole input is read as the executable through a memory accessor. Beyond never
// crashing or reading out of bounds, the search is held to: a non-zero answer comes from a
// section header named exactly "pck" that lies wholly inside the file.

#include "tests/fuzz/fuzz_support.h"

#include "core/io/file_access_memory.h"
#include "platform/windows/neutral/windows_embedded_pack.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	fuzz_start_engine();
	Ref<FileAccessMemory> file;
	file.instantiate();
	static const uint8_t empty_block[1] = {};
	FUZZ_CHECK(file->open_custom(p_size > 0 ? p_data : empty_block, p_size) == OK);
	const uint64_t offset = os_windows_internal::embedded_pack_offset(file);
	if (offset != 0) {
		bool named_section = false;
		for (size_t at = 0; at + 40 <= p_size && !named_section; at++) {
			named_section = memcmp(p_data + at, "pck", 4) == 0 && memcmp(p_data + at + 20, &offset, 4) == 0;
		}
		FUZZ_CHECK(named_section);
	}
	return 0;
}
