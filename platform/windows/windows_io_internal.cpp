// The shared helpers of the Windows input and output code (see the header).

#include "platform/windows/windows_io_internal.h"

#include "core/os/os.h"

#include <vector>

namespace windows_io_internal {

// Finds the working folder and handles files on their way to a target: one function reserves an
// unused temporary name by creating the file, another moves a finished file into place. With a
// size of 0, GetCurrentDirectoryW returns the length it needs, and a failed call gives an empty
// string.
String process_current_dir() {
	const DWORD size = GetCurrentDirectoryW(0, nullptr);
	if (size == 0) {
		return String();
	}
	std::vector<wchar_t> buffer(size_t(size) + 1, 0);
	if (GetCurrentDirectoryW(DWORD(buffer.size()), buffer.data()) == 0) {
		return String();
	}
	return from_wide(buffer.data());
}

Error create_unique_temp(const String &p_base, String &r_temp) {
	uint64_t n = OS::get_singleton() != nullptr ? OS::get_singleton()->get_ticks_usec() : GetTickCount64();
	for (;;) {
		const String candidate = p_base + String::num_uint64(n++) + ".tmp";
		const Char16String name = to_utf16(candidate);
		// CREATE_NEW checks and creates in one step, so two processes cannot both get the same
		// name.
		const HANDLE handle = CreateFileW(wide(name), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
		if (handle != INVALID_HANDLE_VALUE) {
			CloseHandle(handle);
			r_temp = candidate;
			return OK;
		}
		const DWORD error = GetLastError();
		// Only a name in use leads to another try: if n = 100 is taken, 101 follows.
		if (error != ERROR_FILE_EXISTS && error != ERROR_SHARING_VIOLATION) {
			return FAILED;
		}
	}
}

bool replace_file(const String &p_target, const String &p_source) {
	const Char16String target = to_utf16(p_target);
	const Char16String source = to_utf16(p_source);
	if (ReplaceFileW(wide(target), wide(source), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS, nullptr, nullptr)) {
		return true;
	}
	// ReplaceFileW needs an existing target; MoveFileW refuses one, so it never overwrites.
	return MoveFileW(wide(source), wide(target)) != 0;
}

} // namespace windows_io_internal
