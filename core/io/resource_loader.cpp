// ResourceLoader: the registry of format loaders, the synchronous load and the core step a
// load task runs, the per-thread nesting state, local paths, and the queries that ask the
// loaders without loading. Tasks and threads are in resource_loader_threaded.cpp, remaps in
// resource_loader_remap.cpp.

#include "core/io/resource_loader.h"

#include "core/io/dir_access.h"
#include "core/io/resource_uid.h"
#include "core/object/class_db.h"
#include "core/object/script.h"
#include "core/object/script_language.h"
#include "core/object/worker_thread_pool.h"
#include "core/os/thread.h"
#include "core/string/print_string.h"
#include "core/templates/rb_set.h"
#include "core/variant/vformat.h"

// Turns a path into a Resource by asking an ordered array of format loaders, where a lower index
// means being asked earlier. A synchronous load goes through _start_load and _complete_load, and
// _load is the pass over the loaders for a path that has already been remapped. _load also
// maintains the per-thread depth, path stack and overrides that the nested-load methods at the end
// rely on, so those are meaningful only while it is running. The queries walk the same array after
// bringing the path into local form.
Ref<ResourceFormatLoader> ResourceLoader::loaders[MAX_LOADERS];
// Slots 0 to loader_count - 1 are filled and the rest are null, so the loops here use loaders[i]
// without a null check.
int32_t ResourceLoader::loader_count = 0;
bool ResourceLoader::abort_on_missing_resources = true;
bool ResourceLoader::create_missing_resources_if_class_unavailable = false;
ResourceLoader::DependencyErrorNotify ResourceLoader::dependency_error_notify = nullptr;

// 0 outside any load, 1 in the outermost load on this thread, 2 in a load nested in that one. The
// value is also the key of a load's level in ref_overrides.
thread_local int32_t ResourceLoader::load_nesting = 0;
thread_local Vector<String> ResourceLoader::load_path_stack;
// Depth of the load that will use the overrides, then local path, then the resource to use. Null
// until the first override is made, and again after the outermost load ends.
thread_local HashMap<int32_t, HashMap<String, Ref<Resource>>> *ResourceLoader::ref_overrides = nullptr;

// --- Registry -----------------------------------------------------------------------------

void ResourceLoader::add_resource_format_loader(const Ref<ResourceFormatLoader> &p_format_loader, bool p_at_front) {
	// Loads on any thread read the registry without a lock, so it may only change where
	// start-up and shut-down run.
	ERR_FAIL_COND_MSG(!Thread::is_main_thread(), "Resource format loaders can only be added on the main thread.");
	ERR_FAIL_COND(p_format_loader.is_null());
	ERR_FAIL_COND(loader_count >= MAX_LOADERS);
	if (p_at_front) {
		// Shifts from the back, so that each slot is copied before it is overwritten. The new
		// loader in slot 0 is then asked before the others.
		for (int32_t i = loader_count; i > 0; i--) {
			loaders[i] = loaders[i - 1];
		}
		loaders[0] = p_format_loader;
	} else {
		loaders[loader_count] = p_format_loader;
	}
	loader_count++;
}

// Finds the loader by identity and closes the gap, which keeps the others in their order of
// priority. A loader that is not registered is reported and nothing changes.
void ResourceLoader::remove_resource_format_loader(const Ref<ResourceFormatLoader> &p_format_loader) {
	ERR_FAIL_COND_MSG(!Thread::is_main_thread(), "Resource format loaders can only be removed on the main thread.");
	ERR_FAIL_COND(p_format_loader.is_null());
	int32_t i = 0;
	while (i < loader_count && loaders[i] != p_format_loader) {
		i++;
	}
	ERR_FAIL_COND(i >= loader_count);
	for (; i < loader_count - 1; i++) {
		loaders[i] = loaders[i + 1];
	}
	// The shift leaves the last loader in two slots: removing A from A, B, C gives B, C, C.
	// Clearing the last slot drops that extra reference, and also covers removing the last loader,
	// where nothing shifts.
	loaders[loader_count - 1].unref();
	loader_count--;
}

namespace {

// The path of the script attached to p_object, empty when none.
String attached_script_path(const Object *p_object) {
	const Resource *script = Object::cast_to<Resource>(p_object->get_script().get_live_object());
	return script != nullptr ? script->get_path() : String();
}

} // namespace

// Loads the script, creates an object of its native base class and attaches the script to it. A
// script path that is already registered returns false without an error, so repeated registration
// adds no second loader.
bool ResourceLoader::add_custom_resource_format_loader(const String &p_path) {
	for (int32_t i = 0; i < loader_count; i++) {
		if (!loaders[i]->get_script().is_null() && attached_script_path(loaders[i].ptr()) == p_path) {
			return false;
		}
	}

	Ref<Resource> res = load(p_path, "", ResourceFormatLoader::CACHE_MODE_REUSE);
	ERR_FAIL_COND_V(res.is_null(), false);
	// Must come before the static_cast below, which does no check of its own.
	ERR_FAIL_COND_V(!res->is_class("Script"), false);

	const StringName base_type = static_cast<Script *>(res.ptr())->get_instance_base_type();
	// Checked before anything is created, so that the cast to ResourceFormatLoader further down
	// fits the new object.
	const bool valid_type = ClassDB::is_parent_class(base_type, "ResourceFormatLoader");
	ERR_FAIL_COND_V_MSG(!valid_type, false, vformat("Failed to add a custom resource loader, script '%s' does not inherit 'ResourceFormatLoader'.", p_path));

	Object *obj = ClassDB::instantiate(base_type);
	ERR_FAIL_NULL_V_MSG(obj, false, vformat("Failed to add a custom resource loader, cannot instantiate '%s'.", base_type));

	Ref<ResourceFormatLoader> custom_loader(Object::cast_to<ResourceFormatLoader>(obj));
	custom_loader->set_script(Variant(res.ptr()));
	// Added at the back, so loaders registered earlier are asked first.
	add_resource_format_loader(custom_loader);
	return true;
}

// Goes through the global script classes whose native base is exactly ResourceFormatLoader. The
// result of each registration is ignored, so one script that fails does not stop the rest.
void ResourceLoader::register_script_loaders() {
	List<StringName> classes;
	ScriptServer::get_global_class_list(&classes);
	for (const StringName &class_name : classes) {
		if (ScriptServer::get_global_class_native_base(class_name) == "ResourceFormatLoader") {
			add_custom_resource_format_loader(ScriptServer::get_global_class_path(class_name));
		}
	}
}

void ResourceLoader::unregister_script_loaders() {
	// Collected first because each removal shifts the array and lowers loader_count; removing
	// inside the first loop would skip the loader that moves into the freed slot.
	LocalVector<Ref<ResourceFormatLoader>> scripted;
	for (int32_t i = 0; i < loader_count; i++) {
		if (!loaders[i]->get_script().is_null()) {
			scripted.push_back(loaders[i]);
		}
	}
	for (const Ref<ResourceFormatLoader> &scripted_loader : scripted) {
		remove_resource_format_loader(scripted_loader);
	}
}

// --- Loading ------------------------------------------------------------------------------

Ref<Resource> ResourceLoader::load(const String &p_path, const String &p_type_hint, ResourceFormatLoader::CacheMode p_cache_mode, Error *r_error) {
	if (r_error != nullptr) {
		*r_error = OK;
	}
	// A load asked for from inside a pool task becomes a pool task of its own, so that the
	// pool can order the waits between them.
	WorkerThreadPool *pool = WorkerThreadPool::get_singleton();
	const bool in_pool_task = pool != nullptr && pool->get_current_task_id() != WorkerThreadPool::INVALID_TASK_ID;
	// The token has to stay in scope until _complete_load returns, since it owns the task that
	// holds the result.
	Ref<LoadToken> token = _start_load(p_path, p_type_hint, in_pool_task ? LOAD_THREAD_POOL : LOAD_THREAD_CALLER, p_cache_mode);
	if (token.is_null()) {
		if (r_error != nullptr) {
			*r_error = FAILED;
		}
		return Ref<Resource>();
	}
	return _complete_load(*token, r_error);
}

Ref<Resource> ResourceLoader::_load(const String &p_path, const String &p_original_path, const String &p_type_hint,
		ResourceFormatLoader::CacheMode p_cache_mode, Error *r_error, bool p_use_sub_threads, std::atomic<float> *r_progress) {
	// The path stack and the sub-task sets use the path that was asked for, not the remapped one,
	// because the task table is keyed by the former.
	const String original_path = p_original_path.is_empty() ? p_path : p_original_path;
	load_nesting++;
	if (!load_path_stack.is_empty()) {
		// Guards the lookup and the parent's sub_tasks set. The lock ends with this block, well
		// before a format loader runs.
		ThreadLoadLock lock;
		const String &parent = load_path_stack[load_path_stack.size() - 1];
		ThreadLoadTask **parent_task = thread_load_tasks.getptr(parent);
		// A load that is only the remapped payload of its parent is not counted twice.
		if (parent_task != nullptr && original_path != parent) {
			(*parent_task)->sub_tasks.insert(original_path);
		}
	}
	// Pushed only after the parent was read from the top of the stack; otherwise this load would
	// find itself as its parent.
	load_path_stack.push_back(original_path);
	print_verbose(vformat("Loading resource: %s", p_path));

	bool found = false;
	Ref<Resource> res;
	// A loader that recognizes the path but returns null does not end the search; the next one
	// that recognizes it gets a try.
	for (int32_t i = 0; i < loader_count; i++) {
		if (!loaders[i]->recognize_path(p_path, p_type_hint)) {
			continue;
		}
		found = true;
		res = loaders[i]->load(p_path, original_path, r_error, p_use_sub_threads, r_progress, p_cache_mode);
		if (res.is_valid()) {
			break;
		}
	}

	// There is no return between the increment of load_nesting and its decrement below. An early
	// exit added there would leave this thread's depth and path stack wrong for later loads.
	load_path_stack.resize(load_path_stack.size() - 1);
	if (ref_overrides != nullptr) {
		// Drops the overrides meant for this load, so a later load at the same depth does not pick
		// them up. It must happen before load_nesting goes down, or the enclosing load's level
		// would be erased instead.
		ref_overrides->erase(load_nesting);
		if (load_nesting == 1) {
			memdelete(ref_overrides);
			ref_overrides = nullptr;
		}
	}
	load_nesting--;

	if (res.is_valid()) {
		return res;
	}
	print_verbose(vformat("Failed loading resource: %s", p_path));
	// At least one loader accepted the path but none produced a resource. *r_error is left as the
	// loaders set it, while the case below, with no loader at all, sets ERR_FILE_UNRECOGNIZED.
	if (found) {
		err_print_error("ResourceLoader::_load", __FILE__, __LINE__, "Condition \"found\" is true. Returning: Ref<Resource>()",
				vformat("Failed loading resource: %s. Make sure resources have been imported by opening the project in the editor at least once.", p_path),
				false, REPORT_ERROR);
		return Ref<Resource>();
	}
	if (r_error != nullptr) {
		*r_error = ERR_FILE_UNRECOGNIZED;
	}
	err_print_error("ResourceLoader::_load", __FILE__, __LINE__, "Method/function failed. Returning: Ref<Resource>()",
			vformat("No loader found for resource: %s (expected type: %s)", p_path, p_type_hint), false, REPORT_ERROR);
	return Ref<Resource>();
}

String ResourceLoader::_resolve_local_path(const String &p_path) {
	ResourceUID *uids = ResourceUID::get_singleton();
	if (uids != nullptr) {
		const ResourceUID::ID id = uids->text_to_id(p_path);
		if (id != ResourceUID::INVALID_ID) {
			return uids->get_id_path(id);
		}
	}
	if (p_path.is_relative_path()) {
		return ("res://" + p_path).simplify_path();
	}
	// Absolute paths inside the project folder become "res://" paths once the project
	// settings can localize them; until then they stay as given.
	return p_path;
}

// --- Queries ------------------------------------------------------------------------------

bool ResourceLoader::exists(const String &p_path, const String &p_type_hint) {
	const String local_path = _resolve_local_path(p_path);
	// Asked with the local path, before remapping. A cached resource counts as existing whatever
	// the type hint, and without looking at the file.
	if (ResourceCache::has(local_path)) {
		return true;
	}
	const String path = _path_remap(local_path);
	for (int32_t i = 0; i < loader_count; i++) {
		if (loaders[i]->recognize_path(path, p_type_hint) && loaders[i]->exists(path)) {
			return true;
		}
	}
	return false;
}

// No recognize_path check is made here: each loader is asked in turn and an empty string means it
// has no answer. The first non-empty answer wins.
String ResourceLoader::get_resource_type(const String &p_path) {
	const String local_path = _resolve_local_path(p_path);
	for (int32_t i = 0; i < loader_count; i++) {
		const String type = loaders[i]->get_resource_type(local_path);
		if (!type.is_empty()) {
			return type;
		}
	}
	return String();
}

String ResourceLoader::get_resource_script_class(const String &p_path) {
	const String local_path = _resolve_local_path(p_path);
	for (int32_t i = 0; i < loader_count; i++) {
		const String script_class = loaders[i]->get_resource_script_class(local_path);
		if (!script_class.is_empty()) {
			return script_class;
		}
	}
	return String();
}

int64_t ResourceLoader::get_resource_uid(const String &p_path) {
	const String local_path = _resolve_local_path(p_path);
	for (int32_t i = 0; i < loader_count; i++) {
		const int64_t id = loaders[i]->get_resource_uid(local_path);
		if (id != ResourceUID::INVALID_ID) {
			return id;
		}
	}
	return ResourceUID::INVALID_ID;
}

void ResourceLoader::get_dependencies(const String &p_path, List<String> *p_dependencies, bool p_add_types) {
	const String path = _path_remap(_resolve_local_path(p_path));
	// Does not stop at the first match: each loader that recognizes the path is given the same
	// list.
	for (int32_t i = 0; i < loader_count; i++) {
		if (loaders[i]->recognize_path(path)) {
			loaders[i]->get_dependencies(path, p_dependencies, p_add_types);
		}
	}
}

void ResourceLoader::get_classes_used(const String &p_path, HashSet<StringName> *r_classes) {
	const String local_path = _resolve_local_path(p_path);
	for (int32_t i = 0; i < loader_count; i++) {
		if (loaders[i]->recognize_path(local_path)) {
			loaders[i]->get_classes_used(p_path, r_classes);
			return;
		}
	}
}

void ResourceLoader::get_recognized_extensions_for_type(const String &p_type, List<String> *p_extensions) {
	for (int32_t i = 0; i < loader_count; i++) {
		loaders[i]->get_recognized_extensions_for_type(p_type, p_extensions);
	}
}

PackedStringArray ResourceLoader::list_directory(const String &p_directory) {
	// The set merges names that reduce to the same entry, such as "a.png" and "a.png.import", and
	// gives the result in sorted order.
	RBSet<String> entries;
	Ref<DirAccess> dir = DirAccess::open(p_directory);
	if (dir.is_null() || dir->list_dir_begin() != OK) {
		return PackedStringArray();
	}
	for (String name = dir->get_next(); !name.is_empty(); name = dir->get_next()) {
		if (dir->current_is_dir()) {
			if (name != "." && name != "..") {
				// The trailing slash is how a caller tells a directory from a file in the result.
				entries.insert(name + "/");
			}
			continue;
		}
		// Sidecars stand for the file they describe, and a compiled script for its source.
		if (name.ends_with(".import") || name.ends_with(".remap") || name.ends_with(".uid")) {
			name = name.get_basename();
		}
		// Runs after the sidecar suffix is gone, so "x.vxc" and "x.vxc.remap" both end up as
		// "x.vx".
		if (name.ends_with(".vxc")) {
			name = name.get_basename() + ".vx";
		}
		const String full = p_directory.path_join(name);
		for (int32_t i = 0; i < loader_count; i++) {
			if (loaders[i]->recognize_path(full)) {
				entries.insert(name);
				break;
			}
		}
	}
	dir->list_dir_end();
	PackedStringArray result;
	for (const String &entry : entries) {
		result.push_back(entry);
	}
	return result;
}

// --- Nested loads -------------------------------------------------------------------------

Ref<Resource> ResourceLoader::ensure_resource_ref_override_for_outer_load(const String &p_path, const String &p_class) {
	// Outside a load there is no enclosing level to store the override for.
	ERR_FAIL_COND_V(load_nesting == 0, Ref<Resource>());
	const String local_path = _resolve_local_path(p_path);
	if (ref_overrides == nullptr) {
		ref_overrides = memnew((HashMap<int32_t, HashMap<String, Ref<Resource>>>));
	}
	// Stored one level up: a call at depth 2 writes level 1, which find_resource_ref_override
	// reads once the inner load has returned to depth 1.
	HashMap<int32_t, HashMap<String, Ref<Resource>>>::Iterator level = ref_overrides->find(load_nesting - 1);
	if (!level) {
		level = ref_overrides->insert(load_nesting - 1, HashMap<String, Ref<Resource>>());
	}
	// A second request for the same path returns the first object, even if p_class differs.
	HashMap<String, Ref<Resource>>::Iterator found = level->value.find(local_path);
	if (found) {
		return found->value;
	}
	Object *obj = ClassDB::instantiate(p_class);
	ERR_FAIL_NULL_V(obj, Ref<Resource>());
	Resource *res = Object::cast_to<Resource>(obj);
	if (res == nullptr) {
		// The object is not yet held by a Ref, so it has to be freed by hand when it is no
		// Resource.
		memdelete(obj);
		ERR_FAIL_V(Ref<Resource>());
	}
	Ref<Resource> ref(res);
	level->value.insert(local_path, ref);
	return ref;
}

// Looks only at the level of the load now running. The path is compared as given, so it must
// already be in the form _resolve_local_path returns.
Ref<Resource> ResourceLoader::find_resource_ref_override(const String &p_local_path) {
	if (ref_overrides == nullptr) {
		return Ref<Resource>();
	}
	const HashMap<String, Ref<Resource>> *level = ref_overrides->getptr(load_nesting);
	if (level == nullptr) {
		return Ref<Resource>();
	}
	const Ref<Resource> *found = level->getptr(p_local_path);
	return found != nullptr ? *found : Ref<Resource>();
}
