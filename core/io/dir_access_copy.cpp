// Copying one file through FileAccess in bounded memory: one buffer per call, of the file's
// size or 64 KiB, whichever is smaller.
//
// Opening the destination for writing truncates it, so a copy of a file onto itself would
// destroy it. The paths are therefore compared as the files they name (prefixes translated,
// relative paths made absolute, "." and ".." resolved), not as they are spelled.

#include "core/io/dir_access.h"

#include "core/io/file_access.h"
#include "core/os/os.h"
#include "core/variant/vformat.h"

#include <algorithm>

namespace {

constexpr uint64_t COPY_BUFFER_SIZE = 65536;

} // namespace

String DirAccess::_resolve_copy_path(const String &p_path) const {
	String path = p_path.replace("\\", "/");
	if (path.begins_with("res://") || path.begins_with("user://")) {
		const OS::ProjectSettingsAccess &settings = OS::get_project_settings_access();
		path = settings.globalize_path ? settings.globalize_path(path) : path;
		if (path.begins_with(get_root_prefix()) && !get_root_prefix().is_empty()) {
			path = fix_path(path);
		}
	}
	if (path.is_relative_path()) {
		// FileAccess opens a relative path from the process's working folder, where a fresh
		// file-system accessor starts.
		Ref<DirAccess> cwd = create(ACCESS_FILESYSTEM);
		if (cwd.is_valid()) {
			path = cwd->get_current_dir().path_join(path);
		}
	}
	path = path.simplify_path();
	return is_case_sensitive(path.get_base_dir()) ? path : path.to_lower();
}

Error DirAccess::copy(const String &p_from, const String &p_to, int32_t p_chmod_flags) {
	if (p_from == p_to || _resolve_copy_path(p_from) == _resolve_copy_path(p_to)) {
		err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"p_from == p_to\" is true. Returning: ERR_INVALID_PARAMETER",
				"Source and destination path are equal.");
		return ERR_INVALID_PARAMETER;
	}

	Error err = OK;
	Ref<FileAccess> source = FileAccess::open(p_from, FileAccess::READ, &err);
	ERR_FAIL_COND_V_MSG(err != OK, err, vformat("Failed to open '%s'.", p_from));
	Ref<FileAccess> destination = FileAccess::open(p_to, FileAccess::WRITE, &err);
	ERR_FAIL_COND_V_MSG(err != OK, err, vformat("Failed to open '%s'.", p_to));

	source->seek_end(0);
	uint64_t remaining = source->get_position();
	source->seek(0);

	Vector<uint8_t> buffer;
	if (remaining > 0) {
		buffer.resize(int64_t(std::min(remaining, COPY_BUFFER_SIZE)));
	}
	Error result = OK;
	while (remaining > 0) {
		if (source->get_error() != OK) {
			result = source->get_error();
			break;
		}
		if (destination->get_error() != OK) {
			result = destination->get_error();
			break;
		}
		const uint64_t read = source->get_buffer(buffer.ptrw(), std::min(remaining, uint64_t(buffer.size())));
		if (read == 0) {
			result = FAILED;
			break;
		}
		if (!destination->store_buffer(buffer.ptr(), read)) {
			// A refused last block would otherwise pass unnoticed: the check above runs
			// only before the next read.
			result = destination->get_error() != OK ? destination->get_error() : FAILED;
			break;
		}
		remaining -= read;
	}
	// Both files close before the permissions change, which works on the path.
	source.unref();
	destination.unref();

	if (result == OK && p_chmod_flags != -1) {
		result = FileAccess::set_unix_permissions(p_to, BitField<FileAccess::UnixPermissionFlags>(int64_t(p_chmod_flags)));
		if (result == ERR_UNAVAILABLE) {
			result = OK; // A platform without Unix permissions: nothing to set.
		}
	}
	return result;
}
