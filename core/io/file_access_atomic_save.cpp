// The temporary-then-rename save described in the header. The file layer's flush and close
// report nothing, so the length read back after closing is the check that the data reached
// the disk whole.

#include "core/io/file_access_atomic_save.h"

#include "core/io/dir_access.h"
#include "core/io/file_access.h"

namespace file_access_atomic_save {

Error save(const String &p_path, const uint8_t *p_data, uint64_t p_size, Step *r_failed_step) {
	Step failed = Step::NONE;
	Error err = OK;
	const String temp = p_path + ".tmp";
	{
		Ref<FileAccess> file = FileAccess::open(temp, FileAccess::WRITE, &err);
		if (file.is_null()) {
			failed = Step::OPEN;
			err = err != OK ? err : ERR_FILE_CANT_OPEN;
		} else {
			const bool stored = p_size == 0 || file->store_buffer(p_data, p_size);
			file->flush();
			const Error file_error = file->get_error();
			if (!stored || (file_error != OK && file_error != ERR_FILE_EOF)) {
				failed = Step::WRITE;
				err = ERR_CANT_CREATE;
			}
			file->close();
		}
	}
	if (failed == Step::NONE) {
		const Ref<FileAccess> check = FileAccess::open(temp, FileAccess::READ);
		if (check.is_null() || check->get_length() != p_size) {
			failed = Step::WRITE;
			err = ERR_CANT_CREATE;
		}
	}
	if (failed == Step::NONE) {
		err = DirAccess::rename_absolute(temp, p_path);
		if (err != OK) {
			failed = Step::REPLACE;
		}
	}
	if (failed != Step::NONE && failed != Step::OPEN) {
		DirAccess::remove_absolute(temp);
	}
	if (r_failed_step != nullptr) {
		*r_failed_step = failed;
	}
	return err;
}

} // namespace file_access_atomic_save
