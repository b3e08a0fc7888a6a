// InstancePlaceholder: keeping stored values and instantiating the scene on request.

#include "scene/main/instance_placeholder.h"

#include "core/object/class_db.h"
#include "scene/resources/packed_scene.h"

bool InstancePlaceholder::_set(const StringName &p_name, const Variant &p_value) {
	stored_values.push_back(PropSet{ p_name, p_value });
	return true;
}

bool InstancePlaceholder::_get(const StringName &p_name, Variant &r_ret) const {
	for (const PropSet &ps : stored_values) {
		if (ps.name == p_name) {
			r_ret = ps.value;
			return true;
		}
	}
	return false;
}

void InstancePlaceholder::_get_property_list(List<PropertyInfo> *p_list) const {
	for (const PropSet &ps : stored_values) {
		p_list->push_back(PropertyInfo(ps.value.get_type(), ps.name, PROPERTY_HINT_NONE, "", PROPERTY_USAGE_STORAGE));
	}
}

Dictionary InstancePlaceholder::get_stored_values(bool) { return Dictionary(); }
Node *InstancePlaceholder::create_instance(bool, const Ref<PackedScene> &) { return nullptr; }
void InstancePlaceholder::set_value_on_instance(InstancePlaceholder *, Node *, const PropSet &) {}
void InstancePlaceholder::_bind_methods() {}
