// DirAccessWindows (see the header). Failures answer with error codes and report nothing:
// a folder that cannot be listed or entered is an ordinary outcome for the caller to weigh.

#include "platform/windows/dir_access_windows.h"

#include "core/os/error_macros.h"
#include "core/os/global_lock.h"
#include "core/os/memory.h"
#include "platform/windows/file_access_windows.h"
#include "platform/windows/neutral/windows_path_rules.h"
#include "platform/windows/windows_io_internal.h"

#include <winternl.h>

using windows_io_internal::from_wide;
using windows_io_internal::to_utf16;
using windows_io_internal::wide;

struct DirAccessWindows::FindState {
	HANDLE handle = INVALID_HANDLE_VALUE;
	WIN32_FIND_DATAW data = {};
};

namespace {

// Holds the engine-wide lock for a scope: the process's folder is shared by all threads.
struct DirGlobalLockScope {
	DirGlobalLockScope() { _global_lock(); }
	~DirGlobalLockScope() { _global_unlock(); }
	DirGlobalLockScope(const DirGlobalLockScope &) = delete;
	DirGlobalLockScope &operator=(const DirGlobalLockScope &) = delete;
};

DWORD dir_attributes_of(const String &p_native) {
	const Char16String name = to_utf16(p_native);
	return GetFileAttributesW(wide(name));
}

bool dir_set_process_dir(const String &p_native) {
	const Char16String name = to_utf16(p_native);
	return SetCurrentDirectoryW(wide(name)) != 0;
}

// The information class and record of the per-folder case-sensitivity flag, which the
// system headers of the cross compiler leave to the driver kit.
constexpr int32_t dir_file_case_sensitive_information = 71;
struct DirCaseSensitiveInformation {
	ULONG flags;
};
typedef NTSTATUS(NTAPI *DirQueryInformationFile)(HANDLE, PIO_STATUS_BLOCK, PVOID, ULONG, int32_t);

} // namespace

DirAccessWindows::DirAccessWindows() {
	find = memnew(FindState);
	current_dir = windows_io_internal::process_current_dir();
	const DWORD mask = GetLogicalDrives();
	for (int32_t bit = 0; bit < 26; bit++) {
		if (mask & (DWORD(1) << bit)) {
			drives[drive_count++] = char('A' + bit);
		}
	}
	change_dir(".");
}

DirAccessWindows::~DirAccessWindows() {
	list_dir_end();
	memdelete(find);
}

String DirAccessWindows::fix_path(const String &p_path) const {
	String path = DirAccess::fix_path(WindowsPathRules::strip_long_prefix(p_path).replace("\\", "/"));
	if (path.ends_with(":")) {
		path += "/"; // A bare drive names its root, not the drive's working folder.
	}
	return WindowsPathRules::to_native(path, current_dir, true);
}

// --- Listing and drives ---

Error DirAccessWindows::list_dir_begin() {
	entry_is_dir = false;
	entry_is_hidden = false;
	list_dir_end();
	const Char16String pattern = to_utf16(current_dir + "\\*");
	find->handle = FindFirstFileExW(wide(pattern), FindExInfoStandard, &find->data, FindExSearchNameMatch, nullptr, 0);
	return find->handle == INVALID_HANDLE_VALUE ? ERR_CANT_OPEN : OK;
}

String DirAccessWindows::get_next_entry() {
	if (find->handle == INVALID_HANDLE_VALUE) {
		return String();
	}
	entry_is_dir = find->data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
	entry_is_hidden = find->data.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN;
	const String name = from_wide(find->data.cFileName);
	// Read one ahead, so that the handle is closed as soon as the last entry is out.
	if (!FindNextFileW(find->handle, &find->data)) {
		list_dir_end();
	}
	return name;
}

void DirAccessWindows::list_dir_end() {
	if (find->handle != INVALID_HANDLE_VALUE) {
		FindClose(find->handle);
		find->handle = INVALID_HANDLE_VALUE;
	}
}

String DirAccessWindows::get_drive_at(int32_t p_drive) {
	if (p_drive < 0 || p_drive >= drive_count) {
		return String();
	}
	return String::chr(char32_t(drives[p_drive])) + ":";
}

// --- The current folder ---

Error DirAccessWindows::change_dir(String p_dir) {
	DirGlobalLockScope lock;
	const String dir = fix_path(p_dir);
	const String process_dir = windows_io_internal::process_current_dir();
	// The system resolves ".." and links from the accessor's own folder.
	dir_set_process_dir(current_dir);
	bool worked = dir_set_process_dir(dir);
	const String root = get_root_folder();
	if (worked && !root.is_empty()) {
		// Inside the root means the root itself or below it: a sibling whose name merely
		// begins with the root's ("project2" beside "project") is outside.
		const String now = WindowsPathRules::to_engine_form(windows_io_internal::process_current_dir()).to_lower();
		String inside = root.replace("\\", "/").to_lower();
		while (inside.ends_with("/")) {
			inside = inside.left(inside.length() - 1);
		}
		worked = now == inside || now.begins_with(inside + "/");
	}
	if (worked) {
		current_dir = windows_io_internal::process_current_dir();
	}
	dir_set_process_dir(process_dir);
	return worked ? OK : ERR_INVALID_PARAMETER;
}

String DirAccessWindows::get_current_dir(bool p_include_drive) const {
	const String current = WindowsPathRules::to_engine_form(current_dir);
	const String root = get_root_folder();
	if (!root.is_empty()) {
		const String rest = current.replace_first(root.replace("\\", "/"), "");
		return get_root_prefix() + (rest.begins_with("/") ? rest.substr(1) : rest);
	}
	if (!p_include_drive && get_root_prefix().is_empty()) {
		const String::Size colon = current.find_char(':');
		return colon == -1 ? current : current.substr(colon + 1);
	}
	return current;
}

Error DirAccessWindows::make_dir(String p_dir) {
	DirGlobalLockScope lock;
	if (FileAccessWindows::is_path_invalid(p_dir)) {
		return ERR_INVALID_PARAMETER;
	}
	const Char16String name = to_utf16(fix_path(p_dir));
	if (CreateDirectoryW(wide(name), nullptr)) {
		return OK;
	}
	const DWORD error = GetLastError();
	return error == ERROR_ALREADY_EXISTS || error == ERROR_ACCESS_DENIED ? ERR_ALREADY_EXISTS : ERR_CANT_CREATE;
}

// --- Queries ---

bool DirAccessWindows::file_exists(String p_file) {
	DirGlobalLockScope lock;
	const DWORD attributes = dir_attributes_of(fix_path(p_file));
	return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool DirAccessWindows::dir_exists(String p_dir) {
	DirGlobalLockScope lock;
	const DWORD attributes = dir_attributes_of(fix_path(p_dir));
	return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

uint64_t DirAccessWindows::get_space_left() {
	ULARGE_INTEGER available = {};
	return GetDiskFreeSpaceExA(nullptr, &available, nullptr, nullptr) ? uint64_t(available.QuadPart) : 0;
}

String DirAccessWindows::get_filesystem_type() const {
	const String current = WindowsPathRules::strip_long_prefix(current_dir);
	if (current.is_unc_path()) {
		return "Network Share";
	}
	const String::Size unit_end = current.find_char(':');
	ERR_FAIL_COND_V(unit_end == -1, String());
	const Char16String root = to_utf16(current.left(unit_end + 1) + "\\");
	wchar_t volume_name[100] = {};
	wchar_t filesystem_name[10] = {};
	ERR_FAIL_COND_V_MSG(!GetVolumeInformationW(wide(root), volume_name, 100, nullptr, nullptr, nullptr, filesystem_name, 10), "", "Could not read the file system of the current folder's volume.");
	return from_wide(filesystem_name);
}

bool DirAccessWindows::is_case_sensitive(const String &p_path) const {
	const Char16String name = to_utf16(fix_path(p_path));
	const HANDLE handle = CreateFileW(wide(name), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
	if (handle == INVALID_HANDLE_VALUE) {
		return false;
	}
	// Looked up at run time: the import library of the cross compiler may lack the call.
	const DirQueryInformationFile query = reinterpret_cast<DirQueryInformationFile>(
			reinterpret_cast<void *>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationFile")));
	IO_STATUS_BLOCK status_block = {};
	DirCaseSensitiveInformation information = {};
	const NTSTATUS status = query ? query(handle, &status_block, &information, sizeof(information), dir_file_case_sensitive_information) : NTSTATUS(-1);
	CloseHandle(handle);
	return status >= 0 && (information.flags & 1);
}

// --- Renaming and removing ---

Error DirAccessWindows::rename(String p_from, String p_to) {
	const String from = fix_path(p_from);
	const String to = fix_path(p_to);
	const Char16String from_name = to_utf16(from);
	const Char16String to_name = to_utf16(to);
	if (from.to_lower() == to.to_lower()) {
		if (dir_exists(from)) {
			return MoveFileW(wide(from_name), wide(to_name)) ? OK : FAILED;
		}
		// A change of letter case only: the system takes the new name for the old file,
		// so the file goes through a temporary name.
		String temp;
		if (windows_io_internal::create_unique_temp(from, temp) != OK) {
			return FAILED;
		}
		const Char16String temp_name = to_utf16(temp);
		if (!ReplaceFileW(wide(temp_name), wide(from_name), nullptr, 0, nullptr, nullptr)) {
			DeleteFileW(wide(temp_name));
			return FAILED;
		}
		return MoveFileW(wide(temp_name), wide(to_name)) ? OK : FAILED;
	}
	if (file_exists(to)) {
		// One replacement: the target is never missing, and a failure leaves both files.
		return windows_io_internal::replace_file(to, from) ? OK : FAILED;
	}
	return MoveFileW(wide(from_name), wide(to_name)) ? OK : FAILED;
}

Error DirAccessWindows::remove(String p_name) {
	const String path = fix_path(p_name);
	const DWORD attributes = dir_attributes_of(path);
	if (attributes == INVALID_FILE_ATTRIBUTES) {
		return FAILED;
	}
	const Char16String name = to_utf16(path);
	const BOOL ok = (attributes & FILE_ATTRIBUTE_DIRECTORY) ? RemoveDirectoryW(wide(name)) : DeleteFileW(wide(name));
	return ok ? OK : FAILED;
}

// --- Links ---

bool DirAccessWindows::is_link(String p_file) {
	const DWORD attributes = dir_attributes_of(fix_path(p_file));
	return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

String DirAccessWindows::read_link(String p_file) {
	const String path = fix_path(p_file);
	const Char16String name = to_utf16(path);
	const HANDLE handle = CreateFileW(wide(name), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
	if (handle == INVALID_HANDLE_VALUE) {
		return path;
	}
	const DWORD size = GetFinalPathNameByHandleW(handle, nullptr, 0, 0);
	if (size == 0) {
		CloseHandle(handle);
		return path;
	}
	Char16String buffer;
	buffer.resize(int64_t(size) + 1);
	const DWORD written = GetFinalPathNameByHandleW(handle, reinterpret_cast<wchar_t *>(buffer.ptrw()), size + 1, 0);
	CloseHandle(handle);
	if (written == 0 || written > size) {
		return path;
	}
	buffer.ptrw()[written] = 0;
	return WindowsPathRules::to_engine_form(String::utf16(buffer.get_data(), int64_t(written)));
}

Error DirAccessWindows::create_link(String p_source, String p_target) {
	const String source = fix_path(p_source);
	const String target = fix_path(p_target);
	const DWORD attributes = dir_attributes_of(source);
	// A source that does not exist yet links as a file.
	DWORD flags = SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE;
	if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
		flags |= SYMBOLIC_LINK_FLAG_DIRECTORY;
	}
	const Char16String source_name = to_utf16(source);
	const Char16String target_name = to_utf16(target);
	return CreateSymbolicLinkW(wide(target_name), wide(source_name), flags) ? OK : FAILED;
}
