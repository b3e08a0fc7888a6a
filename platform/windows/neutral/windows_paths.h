#pragma once
// Path texts of the Windows layer: the folder texts that Windows hands back, turned into
// engine form, and the console wrapper's names. Engine paths become native ones through
// WindowsPathRules::to_native (windows_path_rules.h).

#include "core/string/ustring.h"

namespace os_windows_internal {

// A folder that Windows reports, in engine form: "\" turned to "/" and one trailing "/"
// removed.
String engine_folder_from_native(const String &p_native);
// Whether p_image_path (engine form, lower case) is the engine's console wrapper: the
// engine's folder joined with its name and one of the wrapper suffixes. p_executable_path
// is the engine's own path in lower case.
bool is_console_wrapper_image(const String &p_image_path, const String &p_executable_path);

} // namespace os_windows_internal
