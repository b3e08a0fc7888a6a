// Fuzz target for the data pack reader: the input (after one option byte) is mounted as a
// pack file from memory, then every file the mount registered is opened through "res://"
// and read whole, and every folder is listed.
//
// The option byte's low six bits, when not zero, are the offset the pack is mounted at.
// Beyond never crashing or leaking, the reader is held to: a refused pack registers nothing,
// and every registered file reads no more than its length and stays inside it.

#include "tests/fuzz/fuzz_pack_walk.h"
#include "tests/fuzz/fuzz_support.h"

#include "core/io/file_access_memory.h"
#include "core/io/file_access_pack.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size);

namespace {

const char *const FUZZ_PACK_PATH = "fuzz.pck";

void read_whole(const String &p_path) {
	Ref<FileAccess> file = FileAccess::open(p_path, FileAccess::READ);
	if (file.is_null()) {
		return;
	}
	const uint64_t length = file->get_length();
	uint8_t block[512];
	uint64_t total = 0;
	for (int32_t rounds = 0; rounds < 1024; rounds++) {
		const uint64_t got = file->get_buffer(block, sizeof(block));
		FUZZ_CHECK(got <= sizeof(block));
		total += got;
		FUZZ_CHECK(total <= length);
		FUZZ_CHECK(file->get_position() <= length);
		if (got < sizeof(block)) {
			break;
		}
	}
	file->seek(length / 2);
	file->get_buffer(block, sizeof(block));
	file->seek_end(0);
	FUZZ_CHECK(file->get_buffer(block, 1) == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	fuzz_start_engine();
	static bool started = false;
	if (!started) {
		FileAccess::make_default<FileAccessMemory>(FileAccess::ACCESS_FILESYSTEM);
		atexit(FileAccessMemory::cleanup);
		started = true;
	}
	FuzzInput input(p_data, p_size);
	const uint64_t offset = input.take_byte() & 0x3F;
	Vector<uint8_t> bytes;
	bytes.resize(Vector<uint8_t>::Size(input.rest_size()));
	for (size_t i = 0; i < input.rest_size(); i++) {
		bytes.set(Vector<uint8_t>::Size(i), input.rest()[i]);
	}
	FileAccessMemory::register_file(FUZZ_PACK_PATH, bytes);

	PackedData packs;
	const Error err = packs.add_pack(FUZZ_PACK_PATH, true, offset);
	const PackedData::PackedDir *root = packs.get_root();
	if (err != OK) {
		FUZZ_CHECK(root->files.is_empty() && root->subdirs.is_empty());
		return 0;
	}
	fuzz_walk_packed_dir(root, "res://", 0, [](const String &p_path) { read_whole(p_path); });
	return 0;
}
