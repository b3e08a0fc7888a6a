#pragma once
// Test support shared by the Windows layer's tests: the Windows accessors in place of the
// test host's, safe save switched on for a scope, and the path of the child program that
// the process tests start.

#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/string/ustring.h"
#include "platform/windows/dir_access_windows.h"
#include "platform/windows/file_access_windows.h"
#include "tests/test_host/dir_access_host.h"
#include "tests/test_host/file_access_host.h"

#include <windows.h>

// Makes the Windows accessors serve every disk path family for its lifetime.
struct WithWindowsAccessors {
	WithWindowsAccessors() {
		for (int32_t i = 0; i < FileAccess::ACCESS_PIPE; i++) {
			FileAccess::make_default<FileAccessWindows>(FileAccess::AccessType(i));
		}
		for (int32_t i = 0; i < DirAccess::ACCESS_MAX; i++) {
			DirAccess::make_default<DirAccessWindows>(DirAccess::AccessType(i));
		}
	}
	~WithWindowsAccessors() {
		register_test_host_file_access();
		register_test_host_dir_access();
	}
};

struct WithSafeSave {
	WithSafeSave() { FileAccessWindows::set_safe_save(true); }
	~WithSafeSave() {
		FileAccessWindows::set_safe_save(false);
		FileAccessWindows::set_close_fail_notify(nullptr);
	}
};

// Opens a file with no sharing for its lifetime, as a program that holds a file does.
struct HeldFile {
	HANDLE handle;
	explicit HeldFile(const String &p_path) {
		const Char16String name = p_path.utf16();
		handle = CreateFileW(reinterpret_cast<const wchar_t *>(name.get_data()), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
	}
	~HeldFile() { release(); }
	void release() {
		if (handle != INVALID_HANDLE_VALUE) {
			CloseHandle(handle);
			handle = INVALID_HANDLE_VALUE;
		}
	}
	HeldFile(const HeldFile &) = delete;
	HeldFile &operator=(const HeldFile &) = delete;
};

// The child program built beside the test executable (tests/platform/windows/helpers).
inline String test_child_path() {
	wchar_t module[MAX_PATH] = {};
	GetModuleFileNameW(nullptr, module, MAX_PATH);
	const String self = String::utf16(reinterpret_cast<const char16_t *>(module)).replace("\\", "/");
	return self.get_base_dir().path_join("vexon_test_child.exe");
}
