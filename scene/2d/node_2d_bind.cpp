// Node2D's script interface: the transform in its local and global forms.

#include "core/object/class_db.h"
#include "core/object/method_bind_templates.h"
#include "scene/2d/node_2d.h"

// Publishes the node to scripts in two layers: methods bound by name, then properties that reach
// the state through accessor names built from the property name. Order and spelling matter, since
// a property is tied to its setter and getter by string alone. Position, rotation, scale and skew
// carry the default usage, while the degree, matrix and global forms carry no usage flags: they
// are further views of the same transform, so saving them too would record it twice.
void Node2D::_bind_methods() {
	const StringName node_class = get_class_static();
	ClassDB::bind_method("set_position", &Node2D::set_position);
	ClassDB::bind_method("set_rotation", &Node2D::set_rotation);
	ClassDB::bind_method("set_rotation_degrees", &Node2D::set_rotation_degrees);
	ClassDB::bind_method("set_skew", &Node2D::set_skew);
	ClassDB::bind_method("set_scale", &Node2D::set_scale);
	ClassDB::bind_method("get_position", &Node2D::get_position);
	ClassDB::bind_method("get_rotation", &Node2D::get_rotation);
	ClassDB::bind_method("get_rotation_degrees", &Node2D::get_rotation_degrees);
	ClassDB::bind_method("get_skew", &Node2D::get_skew);
	ClassDB::bind_method("get_scale", &Node2D::get_scale);
	ClassDB::bind_method("rotate", &Node2D::rotate);
	// The trailing false is the default of p_scaled. It repeats the header's default because a
	// member function pointer does not carry one; change both together.
	ClassDB::bind_method("move_local_x", &Node2D::move_local_x, false);
	ClassDB::bind_method("move_local_y", &Node2D::move_local_y, false);
	ClassDB::bind_method("translate", &Node2D::translate);
	ClassDB::bind_method("global_translate", &Node2D::global_translate);
	ClassDB::bind_method("apply_scale", &Node2D::apply_scale);
	ClassDB::bind_method("set_global_position", &Node2D::set_global_position);
	ClassDB::bind_method("get_global_position", &Node2D::get_global_position);
	ClassDB::bind_method("set_global_rotation", &Node2D::set_global_rotation);
	ClassDB::bind_method("set_global_rotation_degrees", &Node2D::set_global_rotation_degrees);
	ClassDB::bind_method("get_global_rotation", &Node2D::get_global_rotation);
	ClassDB::bind_method("get_global_rotation_degrees", &Node2D::get_global_rotation_degrees);
	ClassDB::bind_method("set_global_skew", &Node2D::set_global_skew);
	ClassDB::bind_method("get_global_skew", &Node2D::get_global_skew);
	ClassDB::bind_method("set_global_scale", &Node2D::set_global_scale);
	ClassDB::bind_method("get_global_scale", &Node2D::get_global_scale);
	ClassDB::bind_method("set_transform", &Node2D::set_transform);
	ClassDB::bind_method("set_global_transform", &Node2D::set_global_transform);
	ClassDB::bind_method("look_at", &Node2D::look_at);
	ClassDB::bind_method("get_angle_to", &Node2D::get_angle_to);
	ClassDB::bind_method("to_local", &Node2D::to_local);
	ClassDB::bind_method("to_global", &Node2D::to_global);
	ClassDB::bind_method("get_relative_transform_to_parent", &Node2D::get_relative_transform_to_parent);

	const auto property = [&](Variant::Type p_type, const char *p_name, PropertyHint p_hint, const char *p_hint_string, uint32_t p_usage) {
		const String name(p_name);
		// "position" becomes set_position and get_position, so renaming an accessor without its
		// property, or the reverse, breaks the link at run time, not at compile time.
		ClassDB::add_property(node_class, PropertyInfo(p_type, p_name, p_hint, p_hint_string, p_usage), "set_" + name, "get_" + name);
	};
	ClassDB::add_property_group(node_class, "Transform", "");
	property(Variant::VECTOR2, "position", PROPERTY_HINT_RANGE, "-99999,99999,or_less,or_greater,hide_slider,suffix:px", PROPERTY_USAGE_DEFAULT);
	// The limits are in degrees but the value stays in radians, as set_rotation expects: entering
	// 90 stores about 1.5708.
	property(Variant::FLOAT, "rotation", PROPERTY_HINT_RANGE, "-360,360,0.1,or_less,or_greater,radians_as_degrees", PROPERTY_USAGE_DEFAULT);
	property(Variant::FLOAT, "rotation_degrees", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NONE);
	property(Variant::VECTOR2, "scale", PROPERTY_HINT_LINK, "", PROPERTY_USAGE_DEFAULT);
	// Unlike rotation, the range has no or_less or or_greater. At 90 degrees of skew the two axes
	// would lie on one line and the matrix could not be inverted.
	property(Variant::FLOAT, "skew", PROPERTY_HINT_RANGE, "-89.9,89.9,0.1,radians_as_degrees", PROPERTY_USAGE_DEFAULT);
	property(Variant::TRANSFORM2D, "transform", PROPERTY_HINT_NONE, "suffix:px", PROPERTY_USAGE_NONE);
	property(Variant::VECTOR2, "global_position", PROPERTY_HINT_NONE, "suffix:px", PROPERTY_USAGE_NONE);
	property(Variant::FLOAT, "global_rotation", PROPERTY_HINT_NONE, "radians_as_degrees", PROPERTY_USAGE_NONE);
	property(Variant::FLOAT, "global_rotation_degrees", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NONE);
	property(Variant::VECTOR2, "global_scale", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NONE);
	property(Variant::FLOAT, "global_skew", PROPERTY_HINT_NONE, "radians_as_degrees", PROPERTY_USAGE_NONE);
	property(Variant::TRANSFORM2D, "global_transform", PROPERTY_HINT_NONE, "suffix:px", PROPERTY_USAGE_NONE);
}
