// Conversion between project paths ("res://", "user://", "uid://") and file-system paths.

#include "core/config/project_settings.h"

String ProjectSettings::localize_path(const String &p_path) const {
	return p_path;
}

String ProjectSettings::globalize_path(const String &p_path) const {
	return p_path;
}

String ProjectSettings::get_data_folder_path() const {
	return String("res://") + data_folder_name;
}
