// Fuzz target for rewriting the id of a binary resource file (the binary saver's set_uid),
// which parses the header of a file it did not write. The input is the whole file, written
// to a scratch file on disk, because the rewrite replaces it through a temporary beside it.
//
// Beyond never crashing, leaking, or reading past the file whatever its lengths say, the
// rewrite is held to:
// - it answers OK or one of the refusals (unrecognized, corrupt, unavailable);
// - a refused file is left byte for byte as it was, and no temporary stays behind;
// - a rewritten plain file keeps its length: only the flags and the id change.

#include "tests/fuzz/fuzz_support.h"

#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/io/resource_format_binary_saver.h"
#include "core/os/os.h"
#include "tests/test_host/dir_access_host.h"
#include "tests/test_host/file_access_host.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size);

namespace {

bool fuzz_uid_rewrite_write(const String &p_path, const uint8_t *p_data, size_t p_size) {
	const Ref<FileAccess> file = FileAccess::open(p_path, FileAccess::WRITE);
	return file.is_valid() && (p_size == 0 || file->store_buffer(p_data, p_size));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	fuzz_start_engine();
	static String path;
	if (path.is_empty()) {
		register_test_host_file_access();
		register_test_host_dir_access();
		path = OS::get_singleton()->get_temp_dir().path_join("vexon_fuzz_uid_rewrite_" + String::num_uint64(OS::get_singleton()->get_ticks_usec()) + ".res");
	}
	FUZZ_CHECK(fuzz_uid_rewrite_write(path, p_data, p_size));

	ResourceFormatSaverBinaryInstance saver;
	const Error err = saver.set_uid(path, 0x0123456789ABCDEFll);
	FUZZ_CHECK(err == OK || err == ERR_FILE_UNRECOGNIZED || err == ERR_FILE_CORRUPT || err == ERR_UNAVAILABLE);
	FUZZ_CHECK(!FileAccess::exists(path + ".uidren"));

	const Vector<uint8_t> after = FileAccess::get_file_as_bytes(path);
	if (err != OK) {
		FUZZ_CHECK(uint64_t(after.size()) == p_size);
		FUZZ_CHECK(p_size == 0 || memcmp(after.ptr(), p_data, p_size) == 0);
	} else if (memcmp(p_data, "RSRC", 4) == 0) {
		FUZZ_CHECK(uint64_t(after.size()) == p_size);
	}
	DirAccess::remove_absolute(path);
	return 0;
}
