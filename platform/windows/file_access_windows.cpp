// FileAccessWindows (see the header). Precondition failures report through the error
// macros; input and output failures only leave their code in the last error.

#include "platform/windows/file_access_windows.h"

#include "core/os/error_macros.h"
#include "core/os/os.h"
#include "core/string/print_string.h"
#include "platform/windows/neutral/windows_path_rules.h"
#include "platform/windows/windows_io_internal.h"

#include <cerrno>
#include <io.h>
#include <share.h>

using windows_io_internal::from_wide;
using windows_io_internal::to_utf16;
using windows_io_internal::wide;

namespace {

// Retries of a safe save's replacement, about a millisecond apart: long enough for a
// scanner or indexer that briefly holds the target to let go.
constexpr int32_t safe_save_attempts = 1000;
// Windows file times count 100 ns since 1601; this is 1970-01-01 in them.
constexpr uint64_t file_time_unix_epoch = 116444736000000000ULL;

uint64_t file_time_value(const FILETIME &p_time) {
	return (uint64_t(p_time.dwHighDateTime) << 32) | p_time.dwLowDateTime;
}

DWORD file_attributes_of(const String &p_native) {
	const Char16String name = to_utf16(p_native);
	return GetFileAttributesW(wide(name));
}

} // namespace

std::atomic<bool> FileAccessWindows::safe_save_enabled(false);
std::atomic<FileAccessWindows::CloseFailNotify> FileAccessWindows::close_fail_notify(nullptr);

void FileAccessWindows::initialize() {
	// The C run time allows 512 open streams by default; projects keep many files open.
	_setmaxstdio(8192);
	if (OS::get_singleton() != nullptr && OS::get_singleton()->is_stdout_verbose()) {
		print_line("Maximum number of file handles: " + String::num_int64(_getmaxstdio()));
	}
}

void FileAccessWindows::finalize() {}

bool FileAccessWindows::is_path_invalid(const String &p_path) {
	return WindowsPathRules::is_reserved_name(p_path);
}

String FileAccessWindows::fix_path(const String &p_path) const {
	const String path = FileAccess::fix_path(p_path);
	return WindowsPathRules::to_native(path, path.is_relative_path() ? windows_io_internal::process_current_dir() : String(), true);
}

Error FileAccessWindows::open_internal(const String &p_path, int32_t p_mode_flags) {
	if (is_path_invalid(p_path)) {
		return ERR_INVALID_PARAMETER;
	}
	_close();
	path_src = p_path;
	path = fix_path(p_path);

	const wchar_t *mode = nullptr;
	switch (p_mode_flags) {
		case READ:
			mode = L"rb";
			break;
		case WRITE:
			mode = L"wb";
			break;
		case READ_WRITE:
			mode = L"rb+";
			break;
		case WRITE_READ:
			mode = L"wb+";
			break;
		default:
			return ERR_INVALID_PARAMETER;
	}
	// A bare drive or a folder is no file, though the system would open either.
	if (path.ends_with(":\\") || path.ends_with(":")) {
		return ERR_FILE_CANT_OPEN;
	}
	const DWORD attributes = file_attributes_of(path);
	if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
		return ERR_FILE_CANT_OPEN;
	}

	const bool safe_save = safe_save_enabled.load();
	if (safe_save && p_mode_flags == WRITE) {
		String temp;
		if (windows_io_internal::create_unique_temp(path, temp) != OK) {
			last_error = ERR_FILE_CANT_WRITE;
			return FAILED;
		}
		save_path = path;
		path = temp;
	}

	// While safe save is on, no other program may write the file, and none may read a file
	// being written: the rule of the run time's secure sharing mode, which not every C run
	// time the program may load accepts as a flag.
	int share = _SH_DENYNO;
	if (safe_save) {
		share = p_mode_flags == READ ? _SH_DENYWR : _SH_DENYRW;
	}
	const Char16String name = to_utf16(path);
	f = _wfsopen(wide(name), mode, share);
	if (f == nullptr) {
		last_error = errno == ENOENT ? ERR_FILE_NOT_FOUND : ERR_FILE_CANT_OPEN;
		if (!save_path.is_empty()) {
			// The temporary was made for this open; nothing will ever replace the target with it.
			DeleteFileW(wide(name));
			path = save_path;
			save_path = String();
		}
		return last_error;
	}
	last_error = OK;
	flags = p_mode_flags;
	prev_op = 0;
	return OK;
}

void FileAccessWindows::close() {
	_close();
}

void FileAccessWindows::_close() {
	if (f == nullptr) {
		return;
	}
	// A write error, or a close that could not flush the last bytes, leaves the file short.
	const bool written = fflush(f) == 0 && ferror(f) == 0;
	const bool closed = fclose(f) == 0;
	f = nullptr;
	if (!save_path.is_empty()) {
		_finish_safe_save(written && closed);
	}
}

void FileAccessWindows::_finish_safe_save(bool p_written) {
	const String target = save_path;
	save_path = String();
	const Char16String temp_name = to_utf16(path);
	if (!p_written) {
		// What reached the temporary is not the whole file: the target keeps its old bytes.
		DeleteFileW(wide(temp_name));
		last_error = ERR_FILE_CANT_WRITE;
		const CloseFailNotify notify = close_fail_notify.load();
		if (notify) {
			notify(target);
		}
		ERR_FAIL_MSG("Safe save failed: the new contents of \"" + WindowsPathRules::to_engine_form(target) + "\" could not be written whole; the file keeps its previous contents.");
	}
	bool rename_error = true;
	for (int32_t attempt = 0; attempt < safe_save_attempts && rename_error; attempt++) {
		rename_error = !windows_io_internal::replace_file(target, path);
		if (rename_error && OS::get_singleton() != nullptr) {
			OS::get_singleton()->delay_usec(1000);
		}
	}
	if (rename_error) {
		last_error = ERR_FILE_CANT_WRITE;
		const CloseFailNotify notify = close_fail_notify.load();
		if (notify) {
			notify(target);
		}
	}
	// The temporary is left in place on failure: it holds the only copy of the new contents.
	ERR_FAIL_COND_MSG(rename_error, "Safe save failed. This may be a permissions problem, but also may happen because you are running a paranoid antivirus. If this is the case, please switch to Windows Defender or disable the 'safe save' option in editor settings. This makes it work, but increases the risk of file corruption in a crash.");
}

String FileAccessWindows::get_path_absolute() const {
	return WindowsPathRules::to_engine_form(path);
}

void FileAccessWindows::check_errors() const {
	ERR_FAIL_NULL(f);
	last_error = OK;
	if (ferror(f)) {
		last_error = ERR_FILE_CANT_READ;
	}
	if (feof(f)) {
		last_error = ERR_FILE_EOF;
	}
}

void FileAccessWindows::seek(uint64_t p_position) {
	ERR_FAIL_NULL(f);
	if (_fseeki64(f, int64_t(p_position), SEEK_SET) != 0) {
		check_errors();
	}
	prev_op = 0;
}

void FileAccessWindows::seek_end(int64_t p_position) {
	ERR_FAIL_NULL(f);
	if (_fseeki64(f, p_position, SEEK_END) != 0) {
		check_errors();
	}
	prev_op = 0;
}

uint64_t FileAccessWindows::get_position() const {
	ERR_FAIL_NULL_V_MSG(f, 0, "File must be opened before use.");
	const int64_t position = _ftelli64(f);
	if (position < 0) {
		check_errors();
		return 0;
	}
	return uint64_t(position);
}

uint64_t FileAccessWindows::get_length() const {
	ERR_FAIL_NULL_V(f, 0);
	const uint64_t here = get_position();
	_fseeki64(f, 0, SEEK_END);
	const uint64_t length = get_position();
	_fseeki64(f, int64_t(here), SEEK_SET);
	return length;
}

bool FileAccessWindows::eof_reached() const {
	// Closed: nothing more can be read.
	return f == nullptr || feof(f) != 0;
}

uint64_t FileAccessWindows::get_buffer(uint8_t *p_dst, uint64_t p_length) const {
	ERR_FAIL_NULL_V(f, -1);
	ERR_FAIL_COND_V(!p_dst && p_length > 0, -1);
	if (flags == READ_WRITE || flags == WRITE_READ) {
		if (prev_op == 2) {
			fflush(f);
		}
		prev_op = 1;
	}
	const uint64_t read = fread(p_dst, 1, size_t(p_length), f);
	check_errors();
	return read;
}

bool FileAccessWindows::store_buffer(const uint8_t *p_src, uint64_t p_length) {
	ERR_FAIL_NULL_V(f, false);
	ERR_FAIL_COND_V(!p_src && p_length > 0, false);
	if (flags == READ_WRITE || flags == WRITE_READ) {
		if (prev_op == 1 && last_error != ERR_FILE_EOF) {
			_fseeki64(f, 0, SEEK_CUR);
		}
		prev_op = 2;
	}
	const bool written = fwrite(p_src, 1, size_t(p_length), f) == p_length;
	last_error = ferror(f) ? ERR_FILE_CANT_WRITE : OK;
	return written;
}

void FileAccessWindows::flush() {
	ERR_FAIL_NULL(f);
	fflush(f);
	if (prev_op == 2) {
		prev_op = 0;
	}
}

Error FileAccessWindows::resize(int64_t p_length) {
	ERR_FAIL_NULL_V_MSG(f, FAILED, "File must be opened before use.");
	// The stream's buffered bytes must reach the file before its size changes under them.
	fflush(f);
	switch (_chsize_s(_fileno(f), p_length)) {
		case 0:
			return OK;
		case EBADF:
		case EACCES:
			return ERR_FILE_CANT_OPEN;
		case EINVAL:
			return ERR_INVALID_PARAMETER;
		case ENOSPC:
			return ERR_OUT_OF_MEMORY;
		default:
			return FAILED;
	}
}

bool FileAccessWindows::file_exists(const String &p_name) {
	if (is_path_invalid(p_name)) {
		return false;
	}
	const DWORD attributes = file_attributes_of(fix_path(p_name));
	return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

uint64_t FileAccessWindows::_get_modified_time(const String &p_file) {
	if (is_path_invalid(p_file)) {
		return 0;
	}
	String file = fix_path(p_file);
	if (file.ends_with("\\") && file != "\\") {
		file = file.left(file.length() - 1);
	}
	const Char16String name = to_utf16(file);
	// Backup semantics open folders too.
	const HANDLE handle = CreateFileW(wide(name), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
	if (handle == INVALID_HANDLE_VALUE) {
		return 0;
	}
	FILETIME created = {};
	FILETIME written = {};
	const BOOL ok = GetFileTime(handle, &created, nullptr, &written);
	CloseHandle(handle);
	if (!ok) {
		return 0;
	}
	const uint64_t time = file_time_value(written) != 0 ? file_time_value(written) : file_time_value(created);
	return time < file_time_unix_epoch ? 0 : (time - file_time_unix_epoch) / 10000000;
}

bool FileAccessWindows::_get_hidden_attribute(const String &p_file) {
	const DWORD attrib = file_attributes_of(fix_path(p_file));
	ERR_FAIL_COND_V_MSG(attrib == INVALID_FILE_ATTRIBUTES, false, "Failed to get attributes for: " + p_file);
	return attrib & FILE_ATTRIBUTE_HIDDEN;
}

Error FileAccessWindows::_set_hidden_attribute(const String &p_file, bool p_hidden) {
	const String file = fix_path(p_file);
	const DWORD attrib = file_attributes_of(file);
	ERR_FAIL_COND_V_MSG(attrib == INVALID_FILE_ATTRIBUTES, FAILED, "Failed to get attributes for: " + p_file);
	const Char16String name = to_utf16(file);
	const bool ok = SetFileAttributesW(wide(name), p_hidden ? (attrib | FILE_ATTRIBUTE_HIDDEN) : (attrib & ~DWORD(FILE_ATTRIBUTE_HIDDEN)));
	ERR_FAIL_COND_V_MSG(!ok, FAILED, "Failed to set attributes for: " + p_file);
	return OK;
}

bool FileAccessWindows::_get_read_only_attribute(const String &p_file) {
	const DWORD attrib = file_attributes_of(fix_path(p_file));
	ERR_FAIL_COND_V_MSG(attrib == INVALID_FILE_ATTRIBUTES, false, "Failed to get attributes for: " + p_file);
	return attrib & FILE_ATTRIBUTE_READONLY;
}

Error FileAccessWindows::_set_read_only_attribute(const String &p_file, bool p_ro) {
	const String file = fix_path(p_file);
	const DWORD attrib = file_attributes_of(file);
	ERR_FAIL_COND_V_MSG(attrib == INVALID_FILE_ATTRIBUTES, FAILED, "Failed to get attributes for: " + p_file);
	const Char16String name = to_utf16(file);
	const bool ok = SetFileAttributesW(wide(name), p_ro ? (attrib | FILE_ATTRIBUTE_READONLY) : (attrib & ~DWORD(FILE_ATTRIBUTE_READONLY)));
	ERR_FAIL_COND_V_MSG(!ok, FAILED, "Failed to set attributes for: " + p_file);
	return OK;
}

FileAccessWindows::~FileAccessWindows() {
	_close();
}
