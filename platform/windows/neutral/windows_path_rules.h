#pragma once
// The text rules of Windows paths that the Windows file, folder and pipe accessors apply
// before a path reaches the system: reserved device names, the long-path form ("\\?\"
// prefix, backslashes, no "." or ".." left for the system to interpret) and the names of
// local pipes. They are plain text functions, free of any system call, so that both builds
// compile them and the host tests check them; the Windows layer supplies the working folder.

#include "core/string/ustring.h"

namespace WindowsPathRules {

// The file part of p_path (after the last '/' or '\'), lower-cased and cut at its first
// '.', names a device ("con", "prn", "aux", "nul", "com0" to "com9", "lpt0" to "lpt9"):
// Windows would open the device instead of a file, whatever the folder.
bool is_reserved_name(const String &p_path);

// p_path without a leading "\\?\".
String strip_long_prefix(const String &p_path);
// A native path as the engine writes paths: no "\\?\", '/' separators.
String to_engine_form(const String &p_native);

// The native form of p_path: joined onto p_current_dir when relative (the folder as the
// system reports it, with or without "\\?\"), simplified, with '\' separators, and with the
// "\\?\" prefix when p_always_prefix is set or the path has 259 characters or more. Network
// share paths and paths already prefixed get no prefix.
String to_native(const String &p_path, const String &p_current_dir, bool p_always_prefix);

// The system name of the local pipe that a "pipe://" path names. Separators of either kind
// become '_', so that no part of the name can climb out of the pipe namespace with "..".
String pipe_name(const String &p_path);

} // namespace WindowsPathRules
