// The folder texts that Windows hands back, and the engine's console wrapper by name. (The
// native long-path form of engine paths is WindowsPathRules::to_native's.)

#include "platform/windows/neutral/windows_paths.h"

namespace os_windows_internal {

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
