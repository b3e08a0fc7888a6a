// Fuzz target for the resource id cache reader, which reads the cache file a project's pack
// carries, and for the id text reader, which reads ids out of resource and scene files.
//
// The whole input is read as a cache file through a memory accessor, then as id text. Beyond
// never crashing, leaking, or running long on a damaged count or length, the reader is held
// to:
// - the load answers OK or ERR_FILE_CORRUPT, nothing else;
// - a load that succeeds had room for every entry its count announces (12 bytes at least
//   each), and registered the first entry's id;
// - an id text that reads as an id reads as a valid one, and the id's own text reads back as
//   the same id, at most 13 digits long.

#include "tests/fuzz/fuzz_support.h"

#include "core/io/file_access_memory.h"
#include "core/io/resource_uid.h"
#include "core/string/ustring.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size);

namespace {

uint64_t fuzz_uid_read_le(const uint8_t *p_bytes, int p_count) {
	uint64_t value = 0;
	for (int i = p_count - 1; i >= 0; i--) {
		value = (value << 8) | p_bytes[i];
	}
	return value;
}

void fuzz_uid_check_text(const ResourceUID &p_uids, const String &p_text) {
	const ResourceUID::ID id = p_uids.text_to_id(p_text);
	if (id == ResourceUID::INVALID_ID) {
		return;
	}
	FUZZ_CHECK(id >= 0);
	const String canonical = p_uids.id_to_text(id);
	FUZZ_CHECK(canonical.begins_with("uid://"));
	FUZZ_CHECK(canonical.length() <= String::Size(strlen("uid://")) + 13);
	FUZZ_CHECK(p_uids.text_to_id(canonical) == id);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	fuzz_start_engine();
	ResourceUID uids;

	Ref<FileAccessMemory> file;
	file.instantiate();
	// The accessor only reads the block; an empty input still gets an open accessor, which
	// a null block would not give.
	static const uint8_t empty_block[1] = {};
	FUZZ_CHECK(file->open_custom(p_size > 0 ? p_data : empty_block, p_size) == OK);
	const Error err = uids.load_from_file(file, true);
	FUZZ_CHECK(err == OK || err == ERR_FILE_CORRUPT);
	// A short count reads with its missing bytes as zero, as the reader sees it.
	uint8_t head[4] = {};
	if (p_size > 0) {
		memcpy(head, p_data, p_size < 4 ? p_size : 4);
	}
	const uint32_t count = uint32_t(fuzz_uid_read_le(head, 4));
	if (err == OK) {
		FUZZ_CHECK(uint64_t(count) * 12 + 4 <= p_size || count == 0);
		if (count > 0) {
			FUZZ_CHECK(uids.has_id(ResourceUID::ID(fuzz_uid_read_le(p_data + 4, 8))));
		}
	}

	String text;
	text.copy_from_utf8(reinterpret_cast<const char *>(p_data), String::Size(p_size));
	fuzz_uid_check_text(uids, text);
	fuzz_uid_check_text(uids, "uid://" + text);
	return 0;
}
