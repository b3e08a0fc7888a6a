// Reading and writing the project files. Placeholder bodies until the file formats land.

#include "core/config/project_settings.h"

Error ProjectSettings::_load_settings_binary(const String &p_path) {
	(void)p_path;
	return ERR_FILE_NOT_FOUND;
}

Error ProjectSettings::_load_settings_text(const String &p_path) {
	(void)p_path;
	return ERR_FILE_NOT_FOUND;
}

Error ProjectSettings::_load_settings_text_or_binary(const String &p_text_path, const String &p_bin_path) {
	const Error err = _load_settings_binary(p_bin_path);
	if (err == OK) {
		return OK;
	}
	return _load_settings_text(p_text_path);
}

Error ProjectSettings::_save_settings_text(const String &p_file, const RBMap<String, List<String>> &p_props, const HashMap<String, Variant> &p_custom, const String &p_custom_features) {
	(void)p_file;
	(void)p_props;
	(void)p_custom;
	(void)p_custom_features;
	return ERR_UNAVAILABLE;
}

Error ProjectSettings::_save_settings_binary(const String &p_file, const RBMap<String, List<String>> &p_props, const HashMap<String, Variant> &p_custom, const String &p_custom_features) {
	(void)p_file;
	(void)p_props;
	(void)p_custom;
	(void)p_custom_features;
	return ERR_UNAVAILABLE;
}

Error ProjectSettings::save_custom(const String &p_path, const HashMap<String, Variant> &p_custom, const Vector<String> &p_custom_features, bool p_merge_with_current) {
	(void)p_path;
	(void)p_custom;
	(void)p_custom_features;
	(void)p_merge_with_current;
	return ERR_UNAVAILABLE;
}

Error ProjectSettings::save() {
	return save_custom(resource_folder.path_join("project.vexon"));
}
