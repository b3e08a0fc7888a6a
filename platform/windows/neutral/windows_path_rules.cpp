// The rules are kept here, away from the system calls, so that the host build tests them.
// The reserved names are few and fixed: a linear look-up of a short lower-case stem beats a
// set that would have to be built and torn down with the platform layer.

#include "platform/windows/neutral/windows_path_rules.h"

namespace WindowsPathRules {

namespace {

// 259 characters plus the terminating NUL reach the classic limit of 260.
constexpr String::Size long_path_threshold = 259;

bool is_numbered_device(const String &p_stem, const char *p_base) {
	return p_stem.length() == 4 && p_stem.begins_with(p_base) && p_stem[3] >= '0' && p_stem[3] <= '9';
}

} // namespace

bool is_reserved_name(const String &p_path) {
	String stem = p_path.get_file().to_lower();
	const String::Size dot = stem.find_char('.');
	if (dot != -1) {
		stem = stem.left(dot);
	}
	return stem == "con" || stem == "prn" || stem == "aux" || stem == "nul" || is_numbered_device(stem, "com") ||
			is_numbered_device(stem, "lpt");
}

String strip_long_prefix(const String &p_path) {
	return p_path.begins_with("\\\\?\\") ? p_path.substr(4) : p_path;
}

String to_engine_form(const String &p_native) {
	return strip_long_prefix(p_native).replace("\\", "/");
}

String to_native(const String &p_path, const String &p_current_dir, bool p_always_prefix) {
	String path = p_path;
	if (path.is_relative_path()) {
		path = to_engine_form(p_current_dir).path_join(path);
	}
	path = path.simplify_path().replace("/", "\\");
	const bool wants_prefix = p_always_prefix || path.length() >= long_path_threshold;
	if (wants_prefix && !path.is_unc_path() && !path.begins_with("\\\\?\\")) {
		path = "\\\\?\\" + path;
	}
	return path;
}

String pipe_name(const String &p_path) {
	String name = p_path.begins_with("pipe://") ? p_path.substr(7) : p_path;
	return "\\\\.\\pipe\\LOCAL\\" + name.replace("/", "_").replace("\\", "_");
}

} // namespace WindowsPathRules
