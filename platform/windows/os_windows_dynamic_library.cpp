// Loading DLLs. A library is looked for at the given path and then beside the executable,
// where games ship their native extensions. A temporary copy ("~" + the file name, hidden,
// beside the original so that it finds the same dependencies) leaves the original free to
// be replaced while the engine runs; the copy lives as long as the library stays loaded.
//
// The library's own folder joins the dependency search only for one load and only where
// the system offers per-load search folders; it is taken out again before the call returns,
// so that no later load searches it by accident.

#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/os/error_macros.h"
#include "core/variant/vformat.h"
#include "platform/windows/os_windows.h"
#include "platform/windows/windows_utils.h"

namespace {

typedef DLL_DIRECTORY_COOKIE(WINAPI *AddDllDirectoryFunction)(PCWSTR);
typedef BOOL(WINAPI *RemoveDllDirectoryFunction)(DLL_DIRECTORY_COOKIE);

String library_globalized(const String &p_path) {
	const OS::ProjectSettingsAccess &access = OS::get_project_settings_access();
	return access.globalize_path != nullptr ? access.globalize_path(p_path) : p_path;
}

} // namespace

Error OS_Windows::open_dynamic_library(const String &p_path, void *&p_library_handle, LibraryLoadOptions *p_options) {
	String path = p_path;
	if (!FileAccess::exists(path)) {
		// Not where the caller said: try beside the executable.
		path = get_executable_path().get_base_dir().path_join(p_path.get_file());
	}
	ERR_FAIL_COND_V(!FileAccess::exists(path), ERR_FILE_NOT_FOUND);

	String load_path = path;
	const bool use_temp_copy = p_options != nullptr && p_options->use_temp_copy;
	if (use_temp_copy) {
		load_path = path.get_base_dir().path_join("~" + path.get_file());
		if (FileAccess::exists(load_path)) {
			DirAccess::remove_absolute(load_path); // Left behind by a crash.
		}
		if (DirAccess::copy_absolute(path, load_path) != OK) {
			ERR_PRINT("Error copying library: " + path);
			return ERR_CANT_CREATE;
		}
		FileAccess::set_hidden_attribute(load_path, true);
		const Error pdb_error = WindowsUtils::copy_and_rename_pdb(load_path);
		if (pdb_error != OK && pdb_error != ERR_SKIP) {
			WARN_PRINT(vformat("Failed to rename the PDB file. The original PDB file for '%s' will be loaded.", path));
		}
	}

	const HMODULE kernel32 = GetModuleHandleA("kernel32.dll");
	const AddDllDirectoryFunction add_dll_directory = reinterpret_cast<AddDllDirectoryFunction>(
			reinterpret_cast<void *>(GetProcAddress(kernel32, "AddDllDirectory")));
	const RemoveDllDirectoryFunction remove_dll_directory = reinterpret_cast<RemoveDllDirectoryFunction>(
			reinterpret_cast<void *>(GetProcAddress(kernel32, "RemoveDllDirectory")));
	const bool has_dll_directory_api = add_dll_directory != nullptr && remove_dll_directory != nullptr;

	// Windows knows nothing of "res://" or "user://": the library's own path is made global
	// like its folder.
	const String dll_path = os_windows_internal::native_long_path(library_globalized(load_path));
	const String dll_dir = os_windows_internal::native_long_path(library_globalized(load_path.get_base_dir()));
	const Char16String dll_path_utf16 = dll_path.utf16();

	DLL_DIRECTORY_COOKIE cookie = nullptr;
	if (p_options != nullptr && p_options->add_library_dir && has_dll_directory_api) {
		cookie = add_dll_directory(reinterpret_cast<LPCWSTR>(dll_dir.utf16().get_data()));
	}
	p_library_handle = reinterpret_cast<void *>(LoadLibraryExW(reinterpret_cast<LPCWSTR>(dll_path_utf16.get_data()), nullptr,
			cookie != nullptr ? LOAD_LIBRARY_SEARCH_DEFAULT_DIRS : 0));
	if (p_library_handle == nullptr) {
		const DWORD load_error = GetLastError();
		if (use_temp_copy) {
			DirAccess::remove_absolute(load_path);
		}
		if (cookie != nullptr) {
			remove_dll_directory(cookie);
		}
		ERR_FAIL_NULL_V_MSG(p_library_handle, ERR_CANT_OPEN,
				vformat("Can't open dynamic library: %s. Error: %s.", p_path, os_windows_internal::system_error_text(load_error)));
	}

	if (cookie != nullptr) {
		remove_dll_directory(cookie);
	}
	if (p_options != nullptr && p_options->resolved_path != nullptr) {
		*p_options->resolved_path = path;
	}
	if (use_temp_copy) {
		temp_libraries[p_library_handle] = load_path;
	}
	return OK;
}

Error OS_Windows::close_dynamic_library(void *p_library_handle) {
	if (!FreeLibrary(reinterpret_cast<HMODULE>(p_library_handle))) {
		return FAILED;
	}
	remove_temp_library(p_library_handle);
	return OK;
}

void OS_Windows::remove_temp_library(void *p_library_handle) {
	const String *copy = temp_libraries.getptr(p_library_handle);
	if (copy == nullptr) {
		return;
	}
	DirAccess::remove_absolute(*copy);
	temp_libraries.erase(p_library_handle);
}

Error OS_Windows::get_dynamic_library_symbol_handle(void *p_library_handle, const String &p_name, void *&p_symbol_handle, bool p_optional) {
	p_symbol_handle = reinterpret_cast<void *>(GetProcAddress(reinterpret_cast<HMODULE>(p_library_handle), p_name.utf8().get_data()));
	if (p_symbol_handle != nullptr) {
		return OK;
	}
	if (p_optional) {
		return ERR_CANT_RESOLVE;
	}
	ERR_FAIL_V_MSG(ERR_CANT_RESOLVE, vformat("Can't resolve symbol %s, error: \"%s\".", p_name, os_windows_internal::system_error_text(GetLastError())));
}
