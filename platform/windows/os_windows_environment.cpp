// Where things live on a Windows machine, and the hand-off to the shell.
//
// Folders come from the environment ("APPDATA", "LOCALAPPDATA") and from the shell's known
// folders, always in engine form ("/" separators). The cache and temporary folders are
// computed once, on first use, without a lock: two threads racing on the first call compute
// the same text. Texts cross to Windows as UTF-16.
//
// Environment definitions are checked against Windows' own limits before they are made
// (platform/windows/neutral/windows_shell_rules), so that a bad name is reported instead of
// silently producing a second variable.

#include "core/io/dir_access.h"
#include "core/os/error_macros.h"
#include "core/variant/vformat.h"
#include "platform/windows/neutral/windows_embedded_pack.h"
#include "platform/windows/neutral/windows_path_rules.h"
#include "platform/windows/neutral/windows_paths.h"
#include "platform/windows/neutral/windows_shell_rules.h"
#include "platform/windows/os_windows.h"

#include <knownfolders.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

namespace {

// Filled on first use and kept until exit.
String cached_cache_dir;
String cached_temp_dir;

const wchar_t *environment_wide(const Char16String &p_text) {
	return reinterpret_cast<const wchar_t *>(p_text.get_data());
}

String environment_from_wide(const wchar_t *p_text, int64_t p_length = -1) {
	return String::utf16(reinterpret_cast<const char16_t *>(p_text), p_length);
}

void write_environment_variable(const char16_t *p_name, const char16_t *p_value) {
	SetEnvironmentVariableW(reinterpret_cast<LPCWSTR>(p_name), reinterpret_cast<LPCWSTR>(p_value));
}

String environment_current_directory() {
	const DWORD size = GetCurrentDirectoryW(0, nullptr);
	if (size == 0) {
		return String();
	}
	Vector<wchar_t> buffer;
	buffer.resize(size + 1);
	const DWORD length = GetCurrentDirectoryW(DWORD(buffer.size()), buffer.ptrw());
	if (length == 0 || length >= DWORD(buffer.size())) {
		return String();
	}
	return environment_from_wide(buffer.ptr(), length);
}

} // namespace

namespace os_windows_internal {

String native_long_path(const String &p_path) {
	return WindowsPathRules::to_native(p_path, p_path.is_relative_path() ? environment_current_directory() : String(), false);
}

String system_error_text(uint32_t p_code) {
	wchar_t *message = nullptr;
	const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
			nullptr, p_code, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<LPWSTR>(&message), 0, nullptr);
	String text = "Error " + uitos(p_code) + ": ";
	if (message != nullptr) {
		text += environment_from_wide(message, length);
		LocalFree(message);
	}
	return text.replace("\r", "").replace("\n", "");
}

} // namespace os_windows_internal

String OS_Windows::get_executable_path() const {
	wchar_t path[4096];
	const DWORD length = GetModuleFileNameW(nullptr, path, 4096);
	return environment_from_wide(path, MIN(length, DWORD(4096))).replace("\\", "/");
}

bool OS_Windows::has_environment(const String &p_var) const {
	return GetEnvironmentVariableW(environment_wide(p_var.utf16()), nullptr, 0) != 0;
}

String OS_Windows::get_environment(const String &p_var) const {
	const DWORD capacity = 32767;
	Vector<wchar_t> buffer;
	buffer.resize(capacity);
	const DWORD length = GetEnvironmentVariableW(environment_wide(p_var.utf16()), buffer.ptrw(), capacity);
	if (length < 1 || length >= capacity) {
		return String();
	}
	return environment_from_wide(buffer.ptr(), length);
}

void OS_Windows::set_environment(const String &p_var, const String &p_value) {
	os_windows_internal::set_environment_checked(p_var, p_value, write_environment_variable);
}

void OS_Windows::unset_environment(const String &p_var) {
	os_windows_internal::unset_environment_checked(p_var, write_environment_variable);
}

uint64_t OS_Windows::get_embedded_pack_offset() const {
	return os_windows_internal::embedded_pack_offset(get_executable_path());
}

String OS_Windows::get_engine_dir_name() const {
	return String("vexon").capitalize();
}

String OS_Windows::get_config_dir() const {
	if (has_environment("APPDATA")) {
		return get_environment("APPDATA").replace("\\", "/");
	}
	return ".";
}

String OS_Windows::get_data_dir() const {
	return get_config_dir();
}

String OS_Windows::get_cache_dir() const {
	if (cached_cache_dir.is_empty()) {
		if (has_environment("LOCALAPPDATA")) {
			cached_cache_dir = get_environment("LOCALAPPDATA").replace("\\", "/");
		}
		if (cached_cache_dir.is_empty()) {
			cached_cache_dir = get_temp_dir();
		}
	}
	return cached_cache_dir;
}

String OS_Windows::get_temp_dir() const {
	if (cached_temp_dir.is_empty()) {
		const DWORD capacity = MAX_PATH + 2;
		wchar_t buffer[capacity];
		DWORD length = GetTempPathW(capacity, buffer);
		if (length > 0 && length < capacity) {
			cached_temp_dir = environment_from_wide(buffer, length);
			// The temporary folder is often reported in its short (8.3) form.
			length = GetLongPathNameW(buffer, buffer, capacity);
			if (length > 0 && length < capacity) {
				cached_temp_dir = environment_from_wide(buffer, length);
			}
		}
		if (cached_temp_dir.is_empty()) {
			cached_temp_dir = get_config_dir();
		}
	}
	return os_windows_internal::engine_folder_from_native(cached_temp_dir);
}

String OS_Windows::get_user_data_dir(const String &p_user_dir) const {
	return get_data_dir().path_join(p_user_dir).replace("\\", "/");
}

String OS_Windows::get_system_dir(SystemDir p_dir, bool p_shared_storage) const {
	(void)p_shared_storage;
	KNOWNFOLDERID id;
	switch (p_dir) {
		case SYSTEM_DIR_DESKTOP:
			id = FOLDERID_Desktop;
			break;
		case SYSTEM_DIR_DCIM:
		case SYSTEM_DIR_PICTURES:
			id = FOLDERID_Pictures;
			break;
		case SYSTEM_DIR_DOCUMENTS:
			id = FOLDERID_Documents;
			break;
		case SYSTEM_DIR_DOWNLOADS:
			id = FOLDERID_Downloads;
			break;
		case SYSTEM_DIR_MOVIES:
			id = FOLDERID_Videos;
			break;
		case SYSTEM_DIR_MUSIC:
		case SYSTEM_DIR_RINGTONES:
			id = FOLDERID_Music;
			break;
		default:
			ERR_FAIL_V_MSG(String(), vformat("Unknown system folder kind %d.", int(p_dir)));
	}
	PWSTR path = nullptr;
	const HRESULT res = SHGetKnownFolderPath(id, 0, nullptr, &path);
	if (res != ((HRESULT)0L)) {
		CoTaskMemFree(path);
	}
	ERR_FAIL_COND_V(res != ((HRESULT)0L), String());
	const String folder = environment_from_wide(path).replace("\\", "/");
	CoTaskMemFree(path);
	return folder;
}

Error OS_Windows::shell_open(const String &p_uri) {
	const INT_PTR result = reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, nullptr, environment_wide(p_uri.utf16()), nullptr, nullptr, SW_SHOWNORMAL));
	return os_windows_internal::shell_execute_error(result);
}

Error OS_Windows::shell_show_in_file_manager(String p_path, bool p_open_folder) {
	const bool open_folder = DirAccess::dir_exists_absolute(p_path) && p_open_folder;
	// The path goes to Explorer as a command-line argument: the quotes keep spaces in it,
	// and a quote inside it (which no Windows file name has) could end the argument early
	// and pass Explorer switches of the caller's choosing.
	if (p_path.length() >= 2 && p_path.is_quoted()) {
		p_path = p_path.substr(1, p_path.length() - 2);
	}
	ERR_FAIL_COND_V_MSG(p_path.contains_char('"'), ERR_INVALID_PARAMETER, "Invalid path to show in the file manager: " + p_path);
	// Made absolute before it is quoted: a quoted path would read as a relative one.
	p_path = os_windows_internal::native_long_path(p_path).quote();
	const String parameters = open_folder ? p_path : "/select," + p_path;
	const INT_PTR result = reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, nullptr, L"explorer.exe", environment_wide(parameters.utf16()), nullptr, SW_SHOWNORMAL));
	return os_windows_internal::shell_execute_error(result);
}

Error OS_Windows::move_to_trash(const String &p_path) {
	// The shell takes a list of paths, each ended by a NUL, the list by a second one.
	const Char16String path = p_path.utf16();
	Vector<wchar_t> list;
	list.resize(path.length() + 2);
	wchar_t *entries = list.ptrw();
	for (int64_t i = 0; i < path.length(); i++) {
		entries[i] = wchar_t(path.get_data()[i]);
	}
	entries[path.length()] = 0;
	entries[path.length() + 1] = 0;

	SHFILEOPSTRUCTW operation = {};
	operation.hwnd = main_window;
	operation.wFunc = FO_DELETE;
	operation.pFrom = list.ptr();
	operation.pTo = nullptr;
	operation.fFlags = FOF_ALLOWUNDO | FOF_NOCONFIRMATION;
	operation.fAnyOperationsAborted = FALSE;
	operation.hNameMappings = nullptr;
	operation.lpszProgressTitle = nullptr;
	const int result = SHFileOperationW(&operation);
	if (result != 0) {
		ERR_PRINT("SHFileOperation error: " + String::num_int64(result));
		return FAILED;
	}
	return OK;
}
