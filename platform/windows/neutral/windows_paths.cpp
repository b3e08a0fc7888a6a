// Windows accepts a path of up to 259 characters (260 with the terminator) in its classic
// calls; beyond that only the "\\?\" form is read, which Windows takes literally: no "/",
// no "." or ".." segments. So the path is made absolute and simplified before the prefix
// goes on, and the working directory's own prefix is taken off before joining so that it
// never appears twice.

#include "platform/windows/neutral/windows_paths.h"

namespace {

const char *const windows_long_path_prefix = "\\\\?\\";

bool is_network_share_path(const String &p_path) {
	return p_path.begins_with("//") || p_path.begins_with("\\\\");
}

} // namespace

namespace os_windows_internal {

String native_long_path_from(const String &p_path, const String &p_current_dir) {
	String path = p_path;
	if (path.is_relative_path()) {
		String current_dir = p_current_dir;
		if (current_dir.begins_with(windows_long_path_prefix)) {
			current_dir = current_dir.substr(4);
		}
		path = current_dir.replace("\\", "/").path_join(path);
	}
	path = path.simplify_path().replace("/", "\\");
	if (path.length() >= 259 && !is_network_share_path(path) && !path.begins_with(windows_long_path_prefix)) {
		path = String(windows_long_path_prefix) + path;
	}
	return path;
}

String engine_folder_from_native(const String &p_native) {
	String folder = p_native.replace("\\", "/");
	if (folder.ends_with("/")) {
		folder = folder.substr(0, folder.length() - 1);
	}
	return folder;
}

bool is_console_wrapper_image(const String &p_image_path, const String &p_executable_path) {
	static const char *const wrapper_suffixes[] = { ".console.exe", "_console.exe", " console.exe", "console.exe" };
	const String folder = p_executable_path.get_base_dir();
	const String name = p_executable_path.get_file().get_basename();
	for (const char *suffix : wrapper_suffixes) {
		if (p_image_path == folder.path_join(name + suffix)) {
			return true;
		}
	}
	return false;
}

} // namespace os_windows_internal
