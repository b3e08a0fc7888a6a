// The registries that settings feed (autoloads, global groups), the hidden prefixes and the
// caches in the project data folder. Placeholder bodies until they land; the hidden
// prefixes already work because the store's property list depends on them.

#include "core/config/project_settings.h"

void ProjectSettings::_update_registries(const String &p_name, const Variant &p_value) {
	(void)p_name;
	(void)p_value;
}

void ProjectSettings::add_autoload(const AutoloadInfo &p_autoload) {
	autoloads[p_autoload.name] = p_autoload;
}

void ProjectSettings::remove_autoload(const StringName &p_autoload) {
	autoloads.erase(p_autoload);
}

ProjectSettings::AutoloadInfo ProjectSettings::get_autoload(const StringName &p_name) const {
	const AutoloadInfo *info = autoloads.getptr(p_name);
	return info ? *info : AutoloadInfo();
}

void ProjectSettings::add_global_group(const StringName &p_name, const String &p_description) {
	global_groups[p_name] = p_description;
}

void ProjectSettings::remove_global_group(const StringName &p_name) {
	global_groups.erase(p_name);
}

void ProjectSettings::add_hidden_prefix(const String &p_prefix) {
	for (const String &prefix : hidden_prefixes) {
		ERR_FAIL_COND_MSG(prefix == p_prefix, vformat("Hidden prefix '%s' already exists.", p_prefix));
	}
	hidden_prefixes.push_back(p_prefix);
}

TypedArray<Dictionary> ProjectSettings::get_global_class_list() {
	return TypedArray<Dictionary>(global_class_list);
}

void ProjectSettings::reload_global_class_list() {
	global_class_list_loaded = false;
}

String ProjectSettings::get_class_cache_path() const {
	return get_data_folder_path().path_join("global_script_class_cache.cfg");
}

void ProjectSettings::read_scene_groups_cache() {
}

String ProjectSettings::get_groups_cache_path() const {
	return get_data_folder_path().path_join("scene_groups_cache.cfg");
}
