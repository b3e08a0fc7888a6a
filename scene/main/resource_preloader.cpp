// ResourcePreloader: the named collection, its stored form and its script interface.

#include "scene/main/resource_preloader.h"

#include "core/object/class_db.h"
#include "core/object/method_bind_templates.h"
#include "core/templates/rb_set.h"

ResourcePreloader::~ResourcePreloader() {
	resources.clear();
}

// A free name comes back unchanged. Otherwise numbers are tried from 2 upwards, so with "Icon" and
// "Icon 2" taken, a request for "Icon" gives "Icon 3". The number is appended to the name as
// given: a request for the taken "Icon 2" gives "Icon 2 2".
StringName ResourcePreloader::_free_name(const StringName &p_name) const {
	if (!resources.has(p_name)) {
		return p_name;
	}
	const String base = p_name;
	for (int64_t n = 2;; n++) {
		const StringName candidate = base + " " + String::num_int64(n);
		if (!resources.has(candidate)) {
			return candidate;
		}
	}
}

void ResourcePreloader::add_resource(const StringName &p_name, const Ref<Resource> &p_resource) {
	// Refusing null here keeps the map free of null references, which the getters and the stored
	// form rely on.
	ERR_FAIL_COND(p_resource.is_null());
	resources.insert(_free_name(p_name), p_resource);
}

void ResourcePreloader::remove_resource(const StringName &p_name) {
	ERR_FAIL_COND(!resources.has(p_name));
	resources.erase(p_name);
}

void ResourcePreloader::rename_resource(const StringName &p_from_name, const StringName &p_to_name) {
	ERR_FAIL_COND(!resources.has(p_from_name));
	// This copy keeps the resource alive while the map does not hold it. Erasing before adding
	// also frees the old name, so renaming to the same name keeps that name, but the entry moves
	// to the end of the insertion order. A taken target name gets a number, as with any addition.
	const Ref<Resource> resource = resources[p_from_name];
	resources.erase(p_from_name);
	add_resource(p_to_name, resource);
}

Ref<Resource> ResourcePreloader::get_resource(const StringName &p_name) const {
	ERR_FAIL_COND_V(!resources.has(p_name), Ref<Resource>());
	return resources[p_name];
}

PackedStringArray ResourcePreloader::get_resource_list() const {
	PackedStringArray names;
	names.resize(int64_t(resources.size()));
	int64_t i = 0;
	for (const auto &E : resources) {
		names.set(i++, E.key);
	}
	return names;
}

Array ResourcePreloader::_get_resources() const {
	// The map iterates in insertion order, so the names pass through an ordered set first:
	// additions "b", "a" are stored as "a", "b".
	RBSet<String> sorted;
	for (const auto &E : resources) {
		sorted.insert(E.key);
	}
	PackedStringArray names;
	Array stored;
	names.resize(int64_t(sorted.size()));
	stored.resize(int32_t(sorted.size()));
	int64_t i = 0;
	for (const RBSet<String>::Element *E = sorted.front(); E != nullptr; E = E->next()) {
		names.set(i, E->get());
		stored[int32_t(i)] = Variant(static_cast<const Object *>(resources[E->get()].ptr()));
		i++;
	}
	Array data;
	data.push_back(names);
	data.push_back(stored);
	return data;
}

void ResourcePreloader::_set_resources(const Array &p_data) {
	// Cleared before the checks: a damaged stored value leaves nothing half loaded.
	resources.clear();
	ERR_FAIL_COND(p_data.size() != 2);
	const PackedStringArray names = p_data[0];
	const Array resdata = p_data[1];
	ERR_FAIL_COND(names.size() != resdata.size());
	for (int64_t i = 0; i < names.size(); i++) {
		// An entry that is not a live Resource becomes null and is skipped with an error, while
		// the others still load. Names are used as stored, without _free_name, so a repeated name
		// keeps its last resource.
		const Ref<Resource> resource(Object::cast_to<Resource>(resdata[int32_t(i)].get_live_object()));
		ERR_CONTINUE(resource.is_null());
		resources[names[i]] = resource;
	}
}

void ResourcePreloader::_bind_methods() {
	ClassDB::bind_method("_set_resources", &ResourcePreloader::_set_resources);
	ClassDB::bind_method("_get_resources", &ResourcePreloader::_get_resources);
	ClassDB::bind_method("add_resource", &ResourcePreloader::add_resource);
	ClassDB::bind_method("remove_resource", &ResourcePreloader::remove_resource);
	ClassDB::bind_method("rename_resource", &ResourcePreloader::rename_resource);
	ClassDB::bind_method("has_resource", &ResourcePreloader::has_resource);
	ClassDB::bind_method("get_resource", &ResourcePreloader::get_resource);
	ClassDB::bind_method("get_resource_list", &ResourcePreloader::get_resource_list);

	// The accessors are given by name, so both are bound above before the property refers to them.
	ClassDB::add_property(get_class_static(), PropertyInfo(Variant::ARRAY, "resources", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_INTERNAL), "_set_resources", "_get_resources");
}
