// Resource: paths and their cache registration, names, the "changed" signal, the
// overridable operations, and duplication, copying and reloading driven by the property
// list. The cache itself is in resource_cache.cpp, per-scene copies and scene unique ids in
// resource_local_scene.cpp, the script face in resource_bind.cpp.
//
// Registration and unregistration follow one rule: the table only ever loses an entry that
// maps to the resource doing the removing. A resource may carry a path it is not registered
// under (set by set_path_cache for loads that ignore the cache); dropping "its" entry by key
// alone would unregister the other, live resource that owns that path.
//
// Deep duplication follows sub-resources through their own duplicate. A graph with a cycle
// would recurse for ever, so the copies under way on this thread are kept on a chain
// through the stack: meeting one of them again links the copy in progress instead, and the
// copies form the same cycle. Acyclic graphs never meet an entry of the chain.

#include "core/io/resource.h"

#include "core/io/resource_loader.h"
#include "core/object/class_db.h"
#include "core/object/script_instance.h"
#include "core/os/thread.h"
#include "core/variant/vformat.h"

namespace {

// One deep duplicate under way on this thread; the chain runs from the innermost outwards.
struct ResourceDuplicateFrame {
	const Resource *source = nullptr;
	Resource *copy = nullptr; // Held by the duplicating call's own reference.
	ResourceDuplicateFrame *outer = nullptr;
};
thread_local ResourceDuplicateFrame *resource_duplicates_in_progress = nullptr;

Resource *resource_copy_in_progress(const Resource *p_source) {
	for (ResourceDuplicateFrame *frame = resource_duplicates_in_progress; frame != nullptr; frame = frame->outer) {
		if (frame->source == p_source) {
			return frame->copy;
		}
	}
	return nullptr;
}

// Loads on threads other than the main thread record their "changed" work with the load.
bool resource_changes_go_to_loader() {
	return ResourceLoader::is_within_load() && !Thread::is_main_thread();
}

} // namespace

Object *(*Resource::scene_node_as_object)(Node *p_node) = nullptr;

Resource::Resource() :
	remapped_list(this) {
	_setup_local_to_scene_op.name = StringName("_setup_local_to_scene");
	_get_rid_op.name = StringName("_get_rid");
	_set_path_cache_op.name = StringName("_set_path_cache");
	_reset_state_op.name = StringName("_reset_state");
}

Resource::~Resource() {
	// Always under the lock: a lookup on another thread may be clearing the path of this
	// dying resource at this moment.
	MutexLock lock(ResourceCache::cache_lock);
	_unregister_own_path();
	remapped_list.remove_from_list();
}

bool Resource::_call_override(OverridableOperation &p_op, const Variant **p_args, int32_t p_argcount, Variant *r_ret) const {
	if (ScriptInstance::try_override(get_script_instance(), p_op.name, p_args, p_argcount, r_ret)) {
		return true;
	}
	if (!p_op.looked_up) {
		p_op.looked_up = true;
		// Native-extension classes fill p_op.extension_call here, by name and hash, once they exist.
	}
	return false;
}

void Resource::_unregister_own_path() {
	if (path_cache.is_empty()) {
		return;
	}
	Resource **entry = ResourceCache::path_table.getptr(path_cache);
	if (entry != nullptr && *entry == this) {
		ResourceCache::path_table.erase(path_cache);
	}
}

// --- Paths and names ------------------------------------------------------------------------

void Resource::set_path(const String &p_path, bool p_take_over) {
	if (path_cache == p_path) {
		return;
	}
	if (p_path.is_empty()) {
		p_take_over = false;
	}
	{
		MutexLock lock(ResourceCache::cache_lock);
		_unregister_own_path();
		path_cache = String();

		// Released before the lock: dropping the last reference of a taken-over resource runs
		// its destructor, which takes the lock again.
		Ref<Resource> holder = ResourceCache::get_ref(p_path);
		if (holder.is_valid()) {
			if (!p_take_over) {
				ERR_FAIL_MSG(vformat("Another resource is loaded from path '%s' (possible cyclic resource inclusion).", p_path));
			}
			holder->path_cache = String();
			ResourceCache::path_table.erase(p_path);
		}

		path_cache = p_path;
		if (!path_cache.is_empty()) {
			ResourceCache::path_table.insert(path_cache, this);
		}
	}
	resource_path_changed_hook();
}

void Resource::set_path_cache(const String &p_path) {
	{
		// A registered resource that takes another path this way leaves its entry: the table
		// must not keep pointing at it under a key its destructor no longer knows.
		MutexLock lock(ResourceCache::cache_lock);
		if (path_cache != p_path) {
			_unregister_own_path();
		}
		path_cache = p_path;
	}
	const Variant path = p_path;
	const Variant *args[1] = { &path };
	_call_override(_set_path_cache_op, args, 1, nullptr);
}

bool Resource::is_built_in() const {
	return path_cache.is_empty() || path_cache.contains("::") || path_cache.begins_with("local://");
}

void Resource::set_name(const String &p_name) {
	name = p_name;
	emit_changed();
}

void Resource::set_as_translation_remapped(bool p_remapped) {
	MutexLock lock(ResourceCache::cache_lock);
	if (remapped_list.in_list() == p_remapped) {
		return;
	}
	if (p_remapped) {
		ResourceLoader::remapped_list.add(&remapped_list);
	} else {
		ResourceLoader::remapped_list.remove(&remapped_list);
	}
}

// --- The "changed" signal -------------------------------------------------------------------

void Resource::emit_changed() {
	if (resource_changes_go_to_loader()) {
		ResourceLoader::emit_recorded_changed(this);
		return;
	}
	emit_signal("changed");
}

void Resource::connect_changed(const Callable &p_callable, uint32_t p_flags) {
	if (resource_changes_go_to_loader()) {
		ResourceLoader::record_changed_connection(this, p_callable, p_flags);
		return;
	}
	// A counted connection is connected again on purpose: the object model counts it.
	if ((p_flags & CONNECT_REFERENCE_COUNTED) != 0 || !is_connected("changed", p_callable)) {
		connect("changed", p_callable, p_flags);
	}
}

void Resource::disconnect_changed(const Callable &p_callable) {
	if (resource_changes_go_to_loader()) {
		ResourceLoader::drop_changed_connection(this, p_callable);
		return;
	}
	if (is_connected("changed", p_callable)) {
		disconnect("changed", p_callable);
	}
}

// --- Overridable operations -----------------------------------------------------------------

void Resource::reset_state() {
	_call_override(_reset_state_op, nullptr, 0, nullptr);
}

RID Resource::get_rid() const {
	Variant rid;
	if (_call_override(_get_rid_op, nullptr, 0, &rid)) {
		return rid;
	}
	// A native-extension class's RID callback answers here once extensions exist.
	return RID();
}

// --- Duplication, copying and reloading -----------------------------------------------------

Ref<Resource> Resource::duplicate(bool p_subresources) const {
	List<PropertyInfo> properties;
	get_property_list(&properties);

	Ref<Resource> r = Object::cast_to<Resource>(ClassDB::instantiate(get_class_name()));
	ERR_FAIL_COND_V(r.is_null(), Ref<Resource>());

	ResourceDuplicateFrame frame;
	frame.source = this;
	frame.copy = r.ptr();
	frame.outer = resource_duplicates_in_progress;
	resource_duplicates_in_progress = &frame;

	for (const PropertyInfo &property : properties) {
		if ((property.usage & PROPERTY_USAGE_STORAGE) == 0) {
			continue;
		}
		const Variant value = get(property.name);
		const Variant::Type type = value.get_type();
		if (type >= Variant::DICTIONARY && type <= Variant::PACKED_VECTOR4_ARRAY) {
			r->set(property.name, value.duplicate(p_subresources));
		} else if (type == Variant::OBJECT) {
			const bool share = (property.usage & PROPERTY_USAGE_NEVER_DUPLICATE) != 0 ||
					(!p_subresources && (property.usage & PROPERTY_USAGE_ALWAYS_DUPLICATE) == 0);
			if (share) {
				r->set(property.name, value);
				continue;
			}
			// Null and objects that are not resources leave the copy's initial value.
			const Resource *sub = Object::cast_to<Resource>(value.get_live_object());
			if (sub == nullptr) {
				continue;
			}
			Resource *in_progress = resource_copy_in_progress(sub);
			if (in_progress != nullptr) {
				r->set(property.name, Variant(in_progress));
			} else {
				r->set(property.name, Variant(sub->duplicate(p_subresources).ptr()));
			}
		} else {
			r->set(property.name, value);
		}
	}

	resource_duplicates_in_progress = frame.outer;
	return r;
}

Error Resource::copy_from(const Ref<Resource> &p_resource) {
	ERR_FAIL_COND_V(p_resource.is_null(), ERR_INVALID_PARAMETER);
	if (get_class() != p_resource->get_class()) {
		return ERR_INVALID_PARAMETER;
	}
	reset_state();

	List<PropertyInfo> properties;
	p_resource->get_property_list(&properties);
	for (const PropertyInfo &property : properties) {
		if ((property.usage & PROPERTY_USAGE_STORAGE) == 0 || property.name == "resource_path") {
			continue;
		}
		set(property.name, p_resource->get(property.name));
	}
	return OK;
}

void Resource::reload_from_file() {
	const String path = get_path();
	if (!path.begins_with("res://") || path.contains("::")) {
		return;
	}
	Ref<Resource> loaded = ResourceLoader::load(ResourceLoader::_path_remap(path), get_class(), ResourceFormatLoader::CACHE_MODE_IGNORE);
	if (loaded.is_null()) {
		return;
	}
	copy_from(loaded);
}
