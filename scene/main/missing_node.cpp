// MissingNode: the kept properties, the explanation it gives and its script interface.

#include "scene/main/missing_node.h"

#include "core/object/class_db.h"
#include "core/object/method_bind_templates.h"
#include "core/string/translation_server.h"
#include "core/variant/vformat.h"

// Holds property values for a node that could not be created, in one map that the three property
// hooks share. While recording is on, _set takes each name it is offered; with recording off it
// updates names already in the map and returns false for others, so that they count as not
// handled. Recording therefore has to be switched on before the stored values are applied and off
// afterwards. The warnings are built separately, from the remembered scene path or class name.
bool MissingNode::_set(const StringName &p_name, const Variant &p_value) {
	if (recording_properties) {
		recorded_values[p_name] = p_value;
		return true;
	}
	Variant *kept = recorded_values.getptr(p_name);
	if (kept == nullptr) {
		return false;
	}
	*kept = p_value;
	return true;
}

bool MissingNode::_get(const StringName &p_name, Variant &r_ret) const {
	// A null pointer means the name was not recorded; returning false then leaves the result
	// untouched.
	const Variant *kept = recorded_values.getptr(p_name);
	if (kept == nullptr) {
		return false;
	}
	r_ret = *kept;
	return true;
}

void MissingNode::_get_property_list(List<PropertyInfo> *p_list) const {
	for (const auto &E : recorded_values) {
		// The type follows the value held now, so writing a value of another type also changes
		// what is listed.
		p_list->push_back(PropertyInfo(E.value.get_type(), E.key, PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT));
	}
}

PackedStringArray MissingNode::get_configuration_warnings() const {
	// Starts from the base result, so warnings supplied by an attached script stay in front.
	PackedStringArray warnings = Node::get_configuration_warnings();
	// The scene path wins if both texts are set. The order matters to the user, because the two
	// cases say opposite things about whether saving keeps the data.
	if (!original_scene.is_empty()) {
		warnings.push_back(vformat(RTR("This node was an instance of scene '%s', which was no longer available when this scene was loaded."), original_scene));
		warnings.push_back(RTR("Saving current scene will discard instance and all its properties, including editable children edits (if existing)."));
	} else if (!original_class.is_empty()) {
		warnings.push_back(vformat(RTR("This node was saved as class type '%s', which was no longer available when this scene was loaded."), original_class));
		warnings.push_back(RTR("Data from the original node is kept as a placeholder until this type of node is available again. It can hence be safely re-saved without risk of data loss."));
	} else {
		warnings.push_back(RTR("Unrecognized missing node. Check scene dependency errors for details."));
	}
	return warnings;
}

void MissingNode::_bind_methods() {
	const StringName missing_class = get_class_static();
	ClassDB::bind_method("set_original_class", &MissingNode::set_original_class);
	ClassDB::bind_method("get_original_class", &MissingNode::get_original_class);
	ClassDB::bind_method("set_original_scene", &MissingNode::set_original_scene);
	ClassDB::bind_method("get_original_scene", &MissingNode::get_original_scene);
	ClassDB::bind_method("set_recording_properties", &MissingNode::set_recording_properties);
	ClassDB::bind_method("is_recording_properties", &MissingNode::is_recording_properties);

	// These three are reachable by name but carry no usage flags, so they are neither saved as
	// properties nor shown in the editor.
	ClassDB::add_property(missing_class, PropertyInfo(Variant::STRING, "original_class", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NONE), "set_original_class", "get_original_class");
	ClassDB::add_property(missing_class, PropertyInfo(Variant::STRING, "original_scene", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NONE), "set_original_scene", "get_original_scene");
	ClassDB::add_property(missing_class, PropertyInfo(Variant::BOOL, "recording_properties", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NONE), "set_recording_properties", "is_recording_properties");
}
