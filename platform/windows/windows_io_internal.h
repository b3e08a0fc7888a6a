#pragma once
// Helpers that the Windows file, folder, pipe and process code share: UTF-16 conversion,
// the process's working folder, unique temporary files beside a target, and the one file
// replacement that both safe save and renaming onto an existing file use, so that a
// replaced file is never missing in between.

#include "core/os/error_list.h"
#include "core/string/ustring.h"

#include <windows.h>

namespace windows_io_internal {

// The text as a NUL-terminated UTF-16 buffer; wide() points into it.
inline Char16String to_utf16(const String &p_text) {
	return p_text.utf16();
}
inline const wchar_t *wide(const Char16String &p_text) {
	return reinterpret_cast<const wchar_t *>(p_text.get_data());
}
inline String from_wide(const wchar_t *p_text) {
	return String::utf16(reinterpret_cast<const char16_t *>(p_text));
}

// The process's working folder as the system reports it (possibly with "\\?\").
String process_current_dir();

// Creates an empty file p_base + n + ".tmp" that did not exist, n counting up from the tick
// clock, and returns its name. Fails with FAILED on any error other than a name in use.
Error create_unique_temp(const String &p_base, String &r_temp);

// Puts p_source (native path) in place of p_target: an existing target is replaced in one
// step, keeping its attributes; a missing one is created by moving. p_source is gone on
// success; both stay as they were on failure.
bool replace_file(const String &p_target, const String &p_source);

} // namespace windows_io_internal
