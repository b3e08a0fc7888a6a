// Conversion between project paths ("res://", "user://", "uid://") and file-system paths.
//
// localize_path asks the file system which leading part of a path is an existing folder, so
// that a folder's spelling (case, links, relative parts) is the one the operating system
// reports before it is compared with the resource folder; the part that does not exist yet
// is appended unchanged. Comparing with a trailing "/" on both sides keeps a sibling folder
// whose name merely starts with the project folder's name from being taken for it.

#include "core/config/project_settings.h"

#include "core/io/dir_access.h"
#include "core/io/resource_uid.h"
#include "core/os/os.h"
#include "core/string/char_utils.h"

namespace {

// True when the path starts with a scheme: letters and digits, then "://".
bool project_path_has_scheme(const String &p_path) {
	const int64_t sep = p_path.find("://");
	if (sep <= 0) {
		return false;
	}
	for (int64_t i = 0; i < sep; i++) {
		if (!is_ascii_alphabet_char(p_path[i]) && !is_digit(p_path[i])) {
			return false;
		}
	}
	return true;
}

} // namespace

String ProjectSettings::localize_path(const String &p_path) const {
	const String path = p_path.simplify_path();
	if (resource_folder.is_empty() || (path.is_absolute_path() && !path.begins_with(resource_folder))) {
		return path;
	}
	if (project_path_has_scheme(path)) {
		return path;
	}

	Ref<DirAccess> dir = DirAccess::create(DirAccess::ACCESS_FILESYSTEM);
	// Without a file-system accessor nothing can be resolved: the path stays as given.
	if (dir.is_null()) {
		return path;
	}
	if (dir->change_dir(path) == OK) {
		const String cwd = dir->get_current_dir().replace("\\", "/").path_join("");
		const String res = resource_folder.path_join("");
		if (cwd.begins_with(res)) {
			return cwd.replace_first(res, "res://");
		}
		return path;
	}

	const int64_t sep = path.rfind("/");
	if (sep == -1) {
		return "res://" + path;
	}
	const String parent = localize_path(path.substr(0, sep));
	if (parent.is_empty()) {
		return String();
	}
	return parent.ends_with("/") ? parent + path.substr(sep + 1) : parent + path.substr(sep);
}

String ProjectSettings::globalize_path(const String &p_path) const {
	if (p_path.begins_with("res://")) {
		return resource_folder.is_empty() ? p_path.replace("res://", "") : p_path.replace("res:/", resource_folder);
	}
	if (p_path.begins_with("uid://")) {
		const ResourceUID *uids = ResourceUID::get_singleton();
		const String path = uids != nullptr ? uids->get_id_path(uids->text_to_id(p_path)) : String();
		return resource_folder.is_empty() ? path.replace("res://", "") : path.replace("res:/", resource_folder);
	}
	if (p_path.begins_with("user://")) {
		const OS *os = OS::get_singleton();
		const String user_dir = os != nullptr ? os->get_user_data_dir() : String();
		return user_dir.is_empty() ? p_path.replace("user://", "") : p_path.replace("user:/", user_dir);
	}
	return p_path;
}

String ProjectSettings::get_data_folder_path() const {
	return String("res://") + data_folder_name;
}
