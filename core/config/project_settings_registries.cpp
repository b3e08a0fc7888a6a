// The registries that ride on settings: autoloads ("autoload/<name>"), global groups
// ("global_group/<name>"), hidden prefixes and custom features, and the two caches kept in
// the project data folder: the global script class list and the scene groups cache.
//
// Autoloads and groups are fed only by setting writes (through _set), so the project file
// stays their one source of truth. The class list is read lazily and again after every pack
// mounted once the project is running, because such a pack may bring a newer cache; the
// scene groups cache is read once at start-up.

#include "core/config/project_settings.h"

#include "core/io/config_file.h"
#include "core/object/script_language.h"
#include "core/os/error_macros.h"
#include "core/variant/vformat.h"

void ProjectSettings::_update_registries(const String &p_name, const Variant &p_value) {
	const bool erase = p_value.get_type() == Variant::NIL;
	if (p_name.begins_with("autoload/")) {
		const StringName name = p_name.get_slice("/", 1);
		if (erase) {
			if (autoloads.has(name)) {
				remove_autoload(name);
			}
			return;
		}
		const String text = p_value;
		AutoloadInfo autoload;
		autoload.name = name;
		// A leading "*" marks an autoload that is also a named global.
		autoload.singleton = text.begins_with("*");
		autoload.path = (autoload.singleton ? text.substr(1) : text).simplify_path();
		add_autoload(autoload);
	} else if (p_name.begins_with("global_group/")) {
		const StringName name = p_name.get_slice("/", 1);
		if (erase) {
			if (global_groups.has(name)) {
				remove_global_group(name);
			}
			return;
		}
		add_global_group(name, p_value);
	}
}

void ProjectSettings::add_autoload(const AutoloadInfo &p_autoload) {
	ERR_FAIL_COND_MSG(p_autoload.name == StringName(), "Trying to add autoload with no name.");
	autoloads[p_autoload.name] = p_autoload;
}

void ProjectSettings::remove_autoload(const StringName &p_autoload) {
	ERR_FAIL_COND_MSG(!autoloads.has(p_autoload), "Trying to remove non-existent autoload.");
	autoloads.erase(p_autoload);
}

ProjectSettings::AutoloadInfo ProjectSettings::get_autoload(const StringName &p_name) const {
	const AutoloadInfo *autoload = autoloads.getptr(p_name);
	ERR_FAIL_NULL_V_MSG(autoload, AutoloadInfo(), "Trying to get non-existent autoload.");
	return *autoload;
}

void ProjectSettings::add_global_group(const StringName &p_name, const String &p_description) {
	ERR_FAIL_COND_MSG(p_name == StringName(), "Trying to add global group with no name.");
	global_groups[p_name] = p_description;
}

void ProjectSettings::remove_global_group(const StringName &p_name) {
	ERR_FAIL_COND_MSG(!global_groups.has(p_name), "Trying to remove non-existent global group.");
	global_groups.erase(p_name);
}

void ProjectSettings::add_hidden_prefix(const String &p_prefix) {
	ERR_FAIL_COND_MSG(hidden_prefixes.has(p_prefix), vformat("Hidden prefix '%s' already exists.", p_prefix));
	hidden_prefixes.push_back(p_prefix);
}

String ProjectSettings::get_class_cache_path() const {
	return get_data_folder_path().path_join("global_script_class_cache.cfg");
}

String ProjectSettings::get_groups_cache_path() const {
	return get_data_folder_path().path_join("scene_groups_cache.cfg");
}

TypedArray<Dictionary> ProjectSettings::get_global_class_list() {
	if (!global_class_list_loaded) {
		Ref<ConfigFile> cache;
		cache.instantiate();
		if (cache->load(get_class_cache_path()) == OK) {
			global_class_list = cache->get_value("", "list", Array());
		} else {
			// The previous list stays: a cache that vanished says nothing about the classes.
			ERR_PRINT("Could not load global script cache.");
		}
		global_class_list_loaded = true;
	}
	return global_class_list;
}

void ProjectSettings::reload_global_class_list() {
	global_class_list_loaded = false;
	const Array list = get_global_class_list();
	for (int i = 0; i < list.size(); i++) {
		const Dictionary record = list[i];
		if (!record.has("class") || !record.has("language") || !record.has("path") || !record.has("base") || !record.has("is_abstract") || !record.has("is_tool")) {
			continue;
		}
		ScriptServer::add_global_class(record["class"], record["base"], record["language"], record["path"], record["is_abstract"], record["is_tool"]);
	}
}

void ProjectSettings::read_scene_groups_cache() {
	Ref<ConfigFile> cache;
	cache.instantiate();
	if (cache->load(get_groups_cache_path()) != OK) {
		return;
	}
	List<String> scenes;
	cache->get_sections(&scenes);
	for (const String &scene : scenes) {
		const Array groups = cache->get_value(scene, "groups", Array());
		HashSet<StringName> names;
		for (int i = 0; i < groups.size(); i++) {
			names.insert(groups[i]);
		}
		scene_groups_cache[scene] = names;
	}
}
