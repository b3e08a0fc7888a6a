// Finding the project at start-up and mounting packs. Placeholder bodies until the project
// search lands: no project is ever found.

#include "core/config/project_settings.h"

Error ProjectSettings::_setup(const String &p_path, const String &p_main_pack, bool p_upwards, bool p_ignore_override) {
	(void)p_path;
	(void)p_main_pack;
	(void)p_upwards;
	(void)p_ignore_override;
	return ERR_FILE_NOT_FOUND;
}

Error ProjectSettings::setup_project(const String &p_path, const String &p_main_pack, bool p_upwards, bool p_ignore_override) {
	const Error err = _setup(p_path, p_main_pack, p_upwards, p_ignore_override);
	settings_loaded = err == OK;
	return err;
}

bool ProjectSettings::_mount_pack(const String &p_pack, bool p_replace_files, int p_offset, bool p_main_pack) {
	(void)p_pack;
	(void)p_replace_files;
	(void)p_offset;
	(void)p_main_pack;
	return false;
}

bool ProjectSettings::load_resource_pack(const String &p_pack, bool p_replace_files, int p_offset) {
	return _mount_pack(p_pack, p_replace_files, p_offset, false);
}
