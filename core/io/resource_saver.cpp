// ResourceSaver: the ordered saver table, the save that walks it, and the savers written as
// scripts. The savers themselves live with the formats they write.
//
// Under FLAG_CHANGE_PATH a saver sees the resource at its new, localized path while it
// writes (so that what it records about the resource, its own path among it, is the
// target's), and the resource gets its former path back after every attempt, failed or not:
// a failed save must not leave the resource pointing at a file that was never written.

#include "core/io/resource_saver.h"

#include "core/config/project_settings.h"
#include "core/io/resource_loader.h"
#include "core/object/class_db.h"
#include "core/object/script.h"
#include "core/object/script_language.h"
#include "core/templates/local_vector.h"
#include "core/variant/vformat.h"

namespace {

// Keeps the engine's savers in one static array whose filled slots are always the first
// saver_count ones, and runs saves through it. Adding and removing shift entries to keep that
// prefix gapless, so the loops here use slots below the count without a null check. A save asks
// each saver in turn whether it takes the resource and path, and moves on after a refusal or an
// error. Script savers become ordinary entries, told apart later only by their script instance.
Ref<ResourceFormatSaver> saver_table[ResourceSaver::MAX_SAVERS];
int32_t saver_count = 0;

// The path of the script attached to p_saver, empty when none.
String saver_script_path(const ResourceFormatSaver *p_saver) {
	const Resource *script = Object::cast_to<Resource>(p_saver->get_script().get_live_object());
	return script != nullptr ? script->get_path() : String();
}

String saver_localize_path(const String &p_path) {
	const ProjectSettings *settings = ProjectSettings::get_singleton();
	return settings != nullptr ? settings->localize_path(p_path) : p_path;
}

} // namespace

Error ResourceSaver::save(const Ref<Resource> &p_resource, const String &p_path, uint32_t p_flags) {
	ERR_FAIL_COND_V_MSG(p_resource.is_null(), ERR_INVALID_PARAMETER, vformat("Can't save empty resource to path '%s'.", p_path));
	String path = p_path;
	if (path.is_empty()) {
		path = p_resource->get_path();
	}
	ERR_FAIL_COND_V_MSG(path.is_empty(), ERR_INVALID_PARAMETER, "Can't save resource to empty path. Provide non-empty path or a Resource with non-empty resource_path.");

	// Stays as it is if every saver declines. If one saver accepts and fails with ERR_CANT_OPEN
	// and the rest decline, the caller gets ERR_CANT_OPEN.
	Error result = ERR_FILE_UNRECOGNIZED;
	for (int32_t i = 0; i < saver_count; i++) {
		const Ref<ResourceFormatSaver> saver = saver_table[i];
		if (!saver->recognize(p_resource) || !saver->recognize_path(p_resource, path)) {
			continue;
		}
		const bool change_path = (p_flags & FLAG_CHANGE_PATH) != 0;
		// Read anew for each attempt; the restore below means a later saver starts from the same
		// former path.
		const String old_path = p_resource->get_path();
		if (change_path) {
			p_resource->set_path(saver_localize_path(path));
		}
		// The saver is handed the path as the caller gave it; only the path set on the resource is
		// localized.
		const Error err = saver->save(p_resource, path, p_flags);
		if (change_path) {
			p_resource->set_path(old_path);
		}
		if (err == OK) {
			return OK;
		}
		result = err;
	}
	return result;
}

void ResourceSaver::get_recognized_extensions(const Ref<Resource> &p_resource, List<String> *p_extensions) {
	ERR_FAIL_COND_MSG(p_resource.is_null(), "It's not a reference to a valid Resource object.");
	for (int32_t i = 0; i < saver_count; i++) {
		saver_table[i]->get_recognized_extensions(p_resource, p_extensions);
	}
}

void ResourceSaver::add_resource_format_saver(const Ref<ResourceFormatSaver> &p_format_saver, bool p_at_front) {
	ERR_FAIL_COND_MSG(p_format_saver.is_null(), "It's not a reference to a valid ResourceFormatSaver object.");
	// Checked before anything moves, so a refused 65th saver leaves the table and its order
	// untouched.
	ERR_FAIL_COND(saver_count >= MAX_SAVERS);
	if (p_at_front) {
		// Runs from the top down so that no entry is overwritten before it is copied: with three
		// savers, slot 3 takes slot 2, then 2 takes 1, then 1 takes 0. Going upwards would spread
		// slot 0 over the whole table.
		for (int32_t i = saver_count; i > 0; i--) {
			saver_table[i] = saver_table[i - 1];
		}
		saver_table[0] = p_format_saver;
	} else {
		saver_table[saver_count] = p_format_saver;
	}
	saver_count++;
}

void ResourceSaver::remove_resource_format_saver(const Ref<ResourceFormatSaver> &p_format_saver) {
	ERR_FAIL_COND_MSG(p_format_saver.is_null(), "It's not a reference to a valid ResourceFormatSaver object.");
	int32_t i = 0;
	while (i < saver_count && saver_table[i] != p_format_saver) {
		i++;
	}
	// An unknown saver, or an empty table, ends the search with i equal to saver_count and changes
	// nothing.
	ERR_FAIL_COND(i >= saver_count);
	for (; i < saver_count - 1; i++) {
		saver_table[i] = saver_table[i + 1];
	}
	// After the shift the last slot still holds a second reference to its neighbour, or the
	// removed saver itself if that was last. Clearing it lets the table release the object.
	saver_table[saver_count - 1].unref();
	saver_count--;
}

bool ResourceSaver::add_custom_resource_format_saver(const String &p_script_path) {
	for (int32_t i = 0; i < saver_count; i++) {
		// The instance test comes first because a saver without a script has an empty script path,
		// which would otherwise match an empty p_script_path.
		if (saver_table[i]->get_script_instance() != nullptr && saver_script_path(saver_table[i].ptr()) == p_script_path) {
			return false;
		}
	}

	Ref<Resource> res = ResourceLoader::load(p_script_path, "", ResourceFormatLoader::CACHE_MODE_REUSE);
	ERR_FAIL_COND_V(res.is_null(), false);
	ERR_FAIL_COND_V(!res->is_class("Script"), false);

	const StringName base_type = static_cast<Script *>(res.ptr())->get_instance_base_type();
	const bool valid_type = ClassDB::is_parent_class(base_type, "ResourceFormatSaver");
	ERR_FAIL_COND_V_MSG(!valid_type, false, vformat("Failed to add a custom resource saver, script '%s' does not inherit 'ResourceFormatSaver'.", p_script_path));

	// The native base is instantiated and the script attached to it afterwards, before the saver
	// is registered. It joins at the end of the table, so savers already there are tried first.
	Object *obj = ClassDB::instantiate(base_type);
	ERR_FAIL_NULL_V_MSG(obj, false, vformat("Failed to add a custom resource saver, cannot instantiate '%s'.", base_type));

	Ref<ResourceFormatSaver> custom_saver(Object::cast_to<ResourceFormatSaver>(obj));
	custom_saver->set_script(Variant(res.ptr()));
	add_resource_format_saver(custom_saver);
	return true;
}

void ResourceSaver::add_global_class_savers() {
	List<StringName> classes;
	ScriptServer::get_global_class_list(&classes);
	for (const StringName &class_name : classes) {
		if (ScriptServer::get_global_class_native_base(class_name) == "ResourceFormatSaver") {
			// The result is ignored so that one failing script does not stop the others. Calling
			// this again adds no second saver for a path already registered.
			add_custom_resource_format_saver(ScriptServer::get_global_class_path(class_name));
		}
	}
}

void ResourceSaver::remove_script_savers() {
	// Gathered first because each removal shifts later entries down: removing slot 2 while walking
	// the table would move slot 3 into it and skip that saver.
	LocalVector<Ref<ResourceFormatSaver>> scripted;
	for (int32_t i = 0; i < saver_count; i++) {
		if (saver_table[i]->get_script_instance() != nullptr) {
			scripted.push_back(saver_table[i]);
		}
	}
	for (const Ref<ResourceFormatSaver> &saver : scripted) {
		remove_resource_format_saver(saver);
	}
}

int64_t ResourceSaver::get_resource_id_for_path(const String &, bool) {
	return -1;
}

int32_t ResourceSaver::get_saver_count() {
	return saver_count;
}

Ref<ResourceFormatSaver> ResourceSaver::get_saver(int32_t p_index) {
	ERR_FAIL_INDEX_V(p_index, saver_count, Ref<ResourceFormatSaver>());
	return saver_table[p_index];
}
