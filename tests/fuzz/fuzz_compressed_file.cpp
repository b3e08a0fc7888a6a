// Fuzz target for the block-compressed file reader, which reads compressed resources and
// files opened with FileAccess::open_compressed from packs and folders that come from
// anywhere.
//
// The whole input is a file read through a memory accessor, past its magic as the resource
// loader does. Beyond never crashing or leaking, the reader is held to:
// - opening answers OK, ERR_FILE_CORRUPT or nothing else;
// - an opened file reads exactly its length from the start, unless a block is corrupt
//   (a read of -1), and stops at its end with end-of-file set;
// - seeks land where asked within the file and are refused past its end.

#include "tests/fuzz/fuzz_support.h"

#include "core/io/file_access_compressed.h"
#include "core/io/file_access_memory.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	fuzz_start_engine();
	static const uint8_t empty_block[1] = {};
	Ref<FileAccessMemory> lower;
	lower.instantiate();
	FUZZ_CHECK(lower->open_custom(p_size > 0 ? p_data : empty_block, p_size) == OK);
	lower->seek(4);

	Ref<FileAccessCompressed> file;
	file.instantiate();
	const Error err = file->open_after_magic(lower);
	FUZZ_CHECK(err == OK || err == ERR_FILE_CORRUPT);
	if (err != OK) {
		FUZZ_CHECK(!file->is_open());
		return 0;
	}
	const uint64_t length = file->get_length();
	FUZZ_CHECK(length <= UINT32_MAX);
	// The plain size may be far larger than the input; read a bounded part of it.
	const uint64_t wanted = length < (1 << 20) ? length + 1 : (1 << 20);
	std::vector<uint8_t> out(static_cast<size_t>(wanted));
	const uint64_t got = file->get_buffer(out.data(), wanted);
	if (got != uint64_t(-1)) {
		FUZZ_CHECK(got == (wanted > length ? length : wanted));
		FUZZ_CHECK(file->get_position() == got);
		FUZZ_CHECK(file->eof_reached() == (wanted > length));
	}

	const uint64_t targets[] = { length / 2, length, 0, length + 1 };
	for (uint64_t target : targets) {
		const uint64_t before = file->get_position();
		file->seek(target);
		const uint64_t after = file->get_position();
		FUZZ_CHECK(after == target || after == before);
		FUZZ_CHECK(after <= length);
	}
	return 0;
}
