// Fuzz target for the zip pack reader: the input is mounted as a zip archive from memory,
// then every file the mount registered is opened through "res://", read whole, sought
// backwards and read again, and every folder is listed.
//
// Beyond never crashing or leaking, the reader is held to: a refused archive registers
// nothing, no read hands back more bytes than asked, and a member reads the same bytes after
// a seek back to its start.

#include "tests/fuzz/fuzz_pack_walk.h"
#include "tests/fuzz/fuzz_support.h"

#include "core/io/file_access_memory.h"
#include "core/io/file_access_zip.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size);

namespace {

const char *const FUZZ_ZIP_PATH = "fuzz.zip";
constexpr uint64_t FUZZ_ZIP_READ_LIMIT = 1 << 20;

void zip_read_whole(const String &p_path) {
	Ref<FileAccess> file = FileAccess::open(p_path, FileAccess::READ);
	if (file.is_null() || !file->is_open()) {
		return;
	}
	uint8_t first[512];
	uint8_t block[512];
	const uint64_t head = file->get_buffer(first, sizeof(first));
	FUZZ_CHECK(head <= sizeof(first));
	uint64_t total = head;
	while (total < FUZZ_ZIP_READ_LIMIT) {
		const uint64_t got = file->get_buffer(block, sizeof(block));
		FUZZ_CHECK(got <= sizeof(block));
		total += got;
		if (got < sizeof(block)) {
			break;
		}
	}
	file->seek(0);
	const uint64_t again = file->get_buffer(block, head);
	FUZZ_CHECK(again == head && memcmp(first, block, size_t(head)) == 0);
	file->seek_end(-1);
	file->get_buffer(block, sizeof(block));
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
	Vector<uint8_t> bytes;
	bytes.resize(Vector<uint8_t>::Size(p_size));
	if (p_size > 0) {
		memcpy(bytes.ptrw(), p_data, p_size);
	}
	FileAccessMemory::register_file(FUZZ_ZIP_PATH, bytes);

	PackedData packs;
	packs.add_pack_source(ZipArchive::get_singleton());
	const Error err = packs.add_pack(FUZZ_ZIP_PATH, true, 0);
	const PackedData::PackedDir *root = packs.get_root();
	if (err != OK) {
		FUZZ_CHECK(root->files.is_empty() && root->subdirs.is_empty());
		return 0;
	}
	fuzz_walk_packed_dir(root, "res://", 0, [](const String &p_path) { zip_read_whole(p_path); });
	return 0;
}
