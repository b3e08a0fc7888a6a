#pragma once
// Path texts of the Windows layer: engine paths ("/" separators, maybe relative) turned
// into the absolute "\" paths that Windows calls take, with the "\\?\" prefix that lifts
// the classic 260-character limit where a path needs it; and the folder texts that Windows
// hands back, turned into engine form.

#include "core/string/ustring.h"

namespace os_windows_internal {

// The absolute native form of p_path: a relative path is joined onto p_current_dir (as
// Windows reports the working directory, with or without the "\\?\" prefix), the result
// simplified, "/" turned to "\", and "\\?\" put in front when the path reaches 259
// characters, unless it is a network share path or has the prefix already.
String native_long_path_from(const String &p_path, const String &p_current_dir);
// A folder that Windows reports, in engine form: "\" turned to "/" and one trailing "/"
// removed.
String engine_folder_from_native(const String &p_native);
// Whether p_image_path (engine form, lower case) is the engine's console wrapper: the
// engine's folder joined with its name and one of the wrapper suffixes. p_executable_path
// is the engine's own path in lower case.
bool is_console_wrapper_image(const String &p_image_path, const String &p_executable_path);

} // namespace os_windows_internal
