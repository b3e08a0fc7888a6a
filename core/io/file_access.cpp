// FileAccess's factories and path translation: the pieces every accessor shares whatever
// its family. The static services built on them (opening, existence, attributes, whole-file
// reads, digests) are in file_access_open.cpp, temporary files in file_access_temp.cpp and
// the typed layer in file_access_typed.cpp.

#include "core/io/file_access.h"

#include "core/io/resource_uid.h"
#include "core/os/error_macros.h"
#include "core/os/os.h"

FileAccess::CreateFunc FileAccess::create_func[ACCESS_MAX] = {};

Ref<FileAccess> FileAccess::create(AccessType p_access) {
	ERR_FAIL_INDEX_V(p_access, ACCESS_MAX, nullptr);
	ERR_FAIL_NULL_V(create_func[p_access], nullptr);
	Ref<FileAccess> file = create_func[p_access]();
	file->_set_access_type(p_access);
	return file;
}

Ref<FileAccess> FileAccess::create_for_path(const String &p_path) {
	if (p_path.begins_with("res://") || p_path.begins_with("uid://")) {
		return create(ACCESS_RESOURCES);
	}
	if (p_path.begins_with("user://")) {
		return create(ACCESS_USERDATA);
	}
	if (p_path.begins_with("pipe://")) {
		return create(ACCESS_PIPE);
	}
	return create(ACCESS_FILESYSTEM);
}

FileAccess::CreateFunc FileAccess::get_create_func(AccessType p_access) {
	ERR_FAIL_INDEX_V(p_access, ACCESS_MAX, nullptr);
	return create_func[p_access];
}

String FileAccess::fix_path(const String &p_path) const {
	String path = p_path.replace("\\", "/");
	switch (_access_type) {
		case ACCESS_RESOURCES: {
			const OS::ProjectSettingsAccess &settings = OS::get_project_settings_access();
			if (settings.get_resource_path == nullptr) {
				return path; // No project settings yet: nothing to translate against.
			}
			// An id names the file that the id table records for it; before the table
			// exists the text is left for the caller to fail on.
			if (path.begins_with("uid://") && ResourceUID::get_singleton() != nullptr) {
				path = ResourceUID::uid_to_path(path);
			}
			if (path.begins_with("res://")) {
				const String resource_path = settings.get_resource_path();
				if (!resource_path.is_empty()) {
					return path.replace("res:/", resource_path);
				}
				return path.replace("res://", "");
			}
		} break;
		case ACCESS_USERDATA: {
			if (path.begins_with("user://")) {
				const OS *os = OS::get_singleton();
				const String data_dir = os != nullptr ? os->get_user_data_dir() : String();
				if (!data_dir.is_empty()) {
					return path.replace("user:/", data_dir);
				}
				return path.replace("user://", "");
			}
		} break;
		case ACCESS_FILESYSTEM:
		case ACCESS_PIPE:
		case ACCESS_MAX:
			break;
	}
	return path;
}

Error FileAccess::reopen(const String &p_path, int32_t p_mode_flags) {
	return open_internal(p_path, p_mode_flags);
}
