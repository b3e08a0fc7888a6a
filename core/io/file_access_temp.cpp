// Temporary files: a unique name in the operating system's temporary folder, made from the
// local date and time and the microsecond tick count, and the deletion of the file when the
// accessor that owns it goes.
//
// A caller that asks for the error code gets it without a report, as with the whole-file
// readers, so that the script form prints nothing.
//
// A candidate name counts as taken when a folder or a file of that name exists: opening the
// new file for writing would otherwise empty somebody else's file.

#include "core/io/file_access.h"

#include "core/io/dir_access.h"
#include "core/os/error_macros.h"
#include "core/os/os.h"
#include "core/os/time.h"
#include "core/variant/vformat.h"

FileAccess::~FileAccess() {
	if (_is_temp_file && !_temp_keep_after_use && exists(_temp_path)) {
		DirAccess::remove_absolute(_temp_path);
	}
}

Ref<FileAccess> FileAccess::create_temp(int32_t p_mode_flags, const String &p_prefix, const String &p_extension, bool p_keep, Error *r_error) {
	const String ERROR_COMMON_PREFIX = "Error while creating temporary file";
	if (!p_prefix.is_empty() && !p_prefix.is_valid_filename()) {
		if (r_error != nullptr) {
			*r_error = ERR_FILE_BAD_PATH;
			return Ref<FileAccess>();
		}
		ERR_FAIL_V_MSG(Ref<FileAccess>(), vformat(R"(%s: "%s" is not a valid prefix.)", ERROR_COMMON_PREFIX, p_prefix));
	}
	if (!p_extension.is_empty() && !p_extension.is_valid_filename()) {
		if (r_error != nullptr) {
			*r_error = ERR_FILE_BAD_PATH;
			return Ref<FileAccess>();
		}
		ERR_FAIL_V_MSG(Ref<FileAccess>(), vformat(R"(%s: "%s" is not a valid extension.)", ERROR_COMMON_PREFIX, p_extension));
	}
	const Time *time = Time::get_singleton();
	if (time == nullptr || OS::get_singleton() == nullptr) {
		if (r_error != nullptr) {
			*r_error = ERR_UNAVAILABLE;
			return Ref<FileAccess>();
		}
		ERR_FAIL_V_MSG(Ref<FileAccess>(), vformat("%s: the clock and the OS layer are not set up yet.", ERROR_COMMON_PREFIX));
	}

	const String temp_dir = OS::get_singleton()->get_temp_dir();
	String extension = p_extension;
	if (extension.begins_with(".")) {
		extension = extension.substr(1);
	}

	String path;
	for (uint64_t i = 0;; i++) {
		String name = time->get_datetime_string_from_system().replace("-", "").replace("T", "").replace(":", "");
		name += String::num_uint64(time->get_ticks_usec());
		if (i > 0) {
			name += String::num_uint64(i);
		}
		if (!p_prefix.is_empty()) {
			name = p_prefix + "-" + name;
		}
		if (!extension.is_empty()) {
			name += "." + extension;
		}
		path = temp_dir + "/" + name;
		if (!DirAccess::exists(path) && !FileAccess::exists(path)) {
			break;
		}
	}

	Error err = OK;
	{
		Ref<FileAccess> created = open(path, WRITE, &err);
		if (err != OK) {
			if (r_error != nullptr) {
				*r_error = err;
				return Ref<FileAccess>();
			}
			ERR_FAIL_V_MSG(Ref<FileAccess>(), vformat(R"(%s: could not create "%s".)", ERROR_COMMON_PREFIX, path));
		}
		created->flush();
	}

	Ref<FileAccess> file = open(path, p_mode_flags, &err);
	if (err != OK) {
		if (r_error != nullptr) {
			*r_error = err;
			return Ref<FileAccess>();
		}
		ERR_FAIL_V_MSG(Ref<FileAccess>(), vformat(R"(%s: could not open "%s".)", ERROR_COMMON_PREFIX, path));
	}
	file->_is_temp_file = true;
	file->_temp_keep_after_use = p_keep;
	file->_temp_path = file->get_path_absolute();
	if (r_error != nullptr) {
		*r_error = OK;
	}
	return file;
}
