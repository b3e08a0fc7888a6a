// MissingResource's property store and its script face.

#include "core/io/missing_resource.h"

#include "core/object/class_db.h"
#include "core/object/method_bind_templates.h"
#include "core/object/property_info.h"

// Keeps properties in a map by name, which the setter, getter and property list share. While
// recording, a set adds or overwrites the name; otherwise it changes only a name already held and
// returns false for others.
bool MissingResource::_set(const StringName &p_name, const Variant &p_value) {
	if (recording_properties) {
		property_values[p_name] = p_value;
		return true;
	}
	Variant *held = property_values.getptr(p_name);
	if (held == nullptr) {
		return false;
	}
	*held = p_value;
	return true;
}

// A name that is not held returns false and leaves r_ret untouched.
bool MissingResource::_get(const StringName &p_name, Variant &r_ret) const {
	const Variant *held = property_values.getptr(p_name);
	if (held == nullptr) {
		return false;
	}
	r_ret = *held;
	return true;
}

// The type listed is that of the value held now, so it changes when a value of another type is
// set.
void MissingResource::_get_property_list(List<PropertyInfo> *p_list) const {
	for (const auto &kv : property_values) {
		p_list->push_back(PropertyInfo(kv.value.get_type(), kv.key, PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT));
	}
}

void MissingResource::_bind_methods() {
	ClassDB::bind_method("set_original_class", &MissingResource::set_original_class);
	ClassDB::bind_method("get_original_class", &MissingResource::get_original_class);
	ClassDB::bind_method("set_recording_properties", &MissingResource::set_recording_properties);
	ClassDB::bind_method("is_recording_properties", &MissingResource::is_recording_properties);

	// Usage none keeps these two out of storage, apart from the held properties.
	ClassDB::add_property("MissingResource", PropertyInfo(Variant::STRING, "original_class", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NONE), "set_original_class", "get_original_class");
	ClassDB::add_property("MissingResource", PropertyInfo(Variant::BOOL, "recording_properties", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NONE), "set_recording_properties", "is_recording_properties");
}
