// Camera2D's script interface. The three methods whose names begin with an underscore are
// bound like the others: two are the targets of the camera's own group calls, the third
// reads the single smoothing value of older scenes.

#include "core/object/class_db.h"
#include "core/object/method_bind_templates.h"
#include "scene/2d/camera_2d.h"

// Publishes the camera's methods, properties and enum constants to ClassDB, so that scripts, the
// inspector and scene files can reach them by name. The casts here let enum arguments and return
// values travel through Variant. Methods are bound first, since a property holds only the names of
// its setter and getter and ClassDB looks those up among the methods already bound. Property
// groups come next, and the named enum values last.
VARIANT_ENUM_CAST(Camera2D::AnchorMode);
VARIANT_ENUM_CAST(Camera2D::Camera2DProcessCallback);
VARIANT_ENUM_CAST(Side);

void Camera2D::_bind_methods() {
	// Property, group and constant registration takes the class by name, while bind_method finds
	// it from the member pointer.
	const StringName camera_class = get_class_static();
	ClassDB::bind_method("set_offset", &Camera2D::set_offset);
	ClassDB::bind_method("get_offset", &Camera2D::get_offset);
	ClassDB::bind_method("set_anchor_mode", &Camera2D::set_anchor_mode);
	ClassDB::bind_method("get_anchor_mode", &Camera2D::get_anchor_mode);
	ClassDB::bind_method("set_ignore_rotation", &Camera2D::set_ignore_rotation);
	ClassDB::bind_method("is_ignoring_rotation", &Camera2D::is_ignoring_rotation);
	// A call made by name, as group calls are, reaches only bound methods, so this name must stay
	// bound. The method returns at once unless the camera is in the tree, has an active viewport
	// and is current.
	ClassDB::bind_method("_update_scroll", &Camera2D::_update_scroll);
	ClassDB::bind_method("set_process_callback", &Camera2D::set_process_callback);
	ClassDB::bind_method("get_process_callback", &Camera2D::get_process_callback);
	ClassDB::bind_method("set_enabled", &Camera2D::set_enabled);
	ClassDB::bind_method("is_enabled", &Camera2D::is_enabled);
	ClassDB::bind_method("make_current", &Camera2D::make_current);
	ClassDB::bind_method("is_current", &Camera2D::is_current);
	ClassDB::bind_method("_make_current", &Camera2D::_make_current);
	// The side comes first in the arguments, which is what lets this one pair serve four indexed
	// properties below.
	ClassDB::bind_method("set_limit", &Camera2D::set_limit);
	ClassDB::bind_method("get_limit", &Camera2D::get_limit);
	ClassDB::bind_method("set_limit_smoothing_enabled", &Camera2D::set_limit_smoothing_enabled);
	ClassDB::bind_method("is_limit_smoothing_enabled", &Camera2D::is_limit_smoothing_enabled);
	ClassDB::bind_method("set_drag_vertical_enabled", &Camera2D::set_drag_vertical_enabled);
	ClassDB::bind_method("is_drag_vertical_enabled", &Camera2D::is_drag_vertical_enabled);
	ClassDB::bind_method("set_drag_horizontal_enabled", &Camera2D::set_drag_horizontal_enabled);
	ClassDB::bind_method("is_drag_horizontal_enabled", &Camera2D::is_drag_horizontal_enabled);
	ClassDB::bind_method("set_drag_vertical_offset", &Camera2D::set_drag_vertical_offset);
	ClassDB::bind_method("get_drag_vertical_offset", &Camera2D::get_drag_vertical_offset);
	ClassDB::bind_method("set_drag_horizontal_offset", &Camera2D::set_drag_horizontal_offset);
	ClassDB::bind_method("get_drag_horizontal_offset", &Camera2D::get_drag_horizontal_offset);
	ClassDB::bind_method("set_drag_margin", &Camera2D::set_drag_margin);
	ClassDB::bind_method("get_drag_margin", &Camera2D::get_drag_margin);
	ClassDB::bind_method("get_target_position", &Camera2D::get_target_position);
	ClassDB::bind_method("get_screen_center_position", &Camera2D::get_screen_center_position);
	ClassDB::bind_method("set_zoom", &Camera2D::set_zoom);
	ClassDB::bind_method("get_zoom", &Camera2D::get_zoom);
	ClassDB::bind_method("set_custom_viewport", &Camera2D::set_custom_viewport);
	ClassDB::bind_method("get_custom_viewport", &Camera2D::get_custom_viewport);
	ClassDB::bind_method("set_position_smoothing_speed", &Camera2D::set_position_smoothing_speed);
	ClassDB::bind_method("get_position_smoothing_speed", &Camera2D::get_position_smoothing_speed);
	ClassDB::bind_method("set_position_smoothing_enabled", &Camera2D::set_position_smoothing_enabled);
	ClassDB::bind_method("is_position_smoothing_enabled", &Camera2D::is_position_smoothing_enabled);
	ClassDB::bind_method("set_rotation_smoothing_enabled", &Camera2D::set_rotation_smoothing_enabled);
	ClassDB::bind_method("is_rotation_smoothing_enabled", &Camera2D::is_rotation_smoothing_enabled);
	ClassDB::bind_method("set_rotation_smoothing_speed", &Camera2D::set_rotation_smoothing_speed);
	ClassDB::bind_method("get_rotation_smoothing_speed", &Camera2D::get_rotation_smoothing_speed);
	ClassDB::bind_method("force_update_scroll", &Camera2D::force_update_scroll);
	// Updates the scroll first, then copies the target position into the smoothed one, so the next
	// smoothing step starts with no distance left over.
	ClassDB::bind_method("reset_smoothing", &Camera2D::reset_smoothing);
	ClassDB::bind_method("align", &Camera2D::align);
	ClassDB::bind_method("_set_old_smoothing", &Camera2D::_set_old_smoothing);
	ClassDB::bind_method("set_screen_drawing_enabled", &Camera2D::set_screen_drawing_enabled);
	ClassDB::bind_method("is_screen_drawing_enabled", &Camera2D::is_screen_drawing_enabled);
	ClassDB::bind_method("set_limit_drawing_enabled", &Camera2D::set_limit_drawing_enabled);
	ClassDB::bind_method("is_limit_drawing_enabled", &Camera2D::is_limit_drawing_enabled);
	ClassDB::bind_method("set_margin_drawing_enabled", &Camera2D::set_margin_drawing_enabled);
	ClassDB::bind_method("is_margin_drawing_enabled", &Camera2D::is_margin_drawing_enabled);

	// With the default index of -1 the setter receives just the value. An index of 0 or more is
	// passed ahead of the value, and to the getter as its argument. The lambda borrows
	// camera_class by reference, so it must not outlive this function.
	const auto property = [&](Variant::Type p_type, const char *p_name, PropertyHint p_hint, const char *p_hint_string, const char *p_setter, const char *p_getter, int32_t p_index = -1, uint32_t p_usage = PROPERTY_USAGE_DEFAULT) {
		ClassDB::add_property(camera_class, PropertyInfo(p_type, p_name, p_hint, p_hint_string, p_usage), p_setter, p_getter, p_index);
	};
	property(Variant::VECTOR2, "offset", PROPERTY_HINT_NONE, "suffix:px", "set_offset", "get_offset");
	// The hint numbers its entries from 0, so their order must match the enum: Fixed Top Left
	// stores 0 and Drag Center stores 1. Reordering the text would change what the inspector
	// writes. The same holds for process_callback.
	property(Variant::INT, "anchor_mode", PROPERTY_HINT_ENUM, "Fixed Top Left,Drag Center", "set_anchor_mode", "get_anchor_mode");
	property(Variant::BOOL, "ignore_rotation", PROPERTY_HINT_NONE, "", "set_ignore_rotation", "is_ignoring_rotation");
	property(Variant::BOOL, "enabled", PROPERTY_HINT_NONE, "", "set_enabled", "is_enabled");
	// The link hint lets the inspector keep both components in proportion. The view works with the
	// inverse: at zoom 2, a screen 1000 pixels wide covers 500 canvas units.
	property(Variant::VECTOR2, "zoom", PROPERTY_HINT_LINK, "", "set_zoom", "get_zoom");
	// With no usage flags the property is neither saved with the scene nor shown in the inspector,
	// but scripts can still use it. The -1 is spelled out only to reach the usage argument.
	property(Variant::OBJECT, "custom_viewport", PROPERTY_HINT_RESOURCE_TYPE, "Viewport", "set_custom_viewport", "get_custom_viewport", -1, PROPERTY_USAGE_NONE);
	property(Variant::INT, "process_callback", PROPERTY_HINT_ENUM, "Physics,Idle", "set_process_callback", "get_process_callback");

	// A group takes in the properties registered after it whose names start with its prefix, and
	// the inspector drops that prefix from the label. Both the order of registration and the names
	// therefore matter.
	ClassDB::add_property_group(camera_class, "Limit", "limit_");
	// Assigning limit_left calls set_limit(SIDE_LEFT, value), and reading it calls
	// get_limit(SIDE_LEFT).
	property(Variant::INT, "limit_left", PROPERTY_HINT_NONE, "suffix:px", "set_limit", "get_limit", SIDE_LEFT);
	property(Variant::INT, "limit_top", PROPERTY_HINT_NONE, "suffix:px", "set_limit", "get_limit", SIDE_TOP);
	property(Variant::INT, "limit_right", PROPERTY_HINT_NONE, "suffix:px", "set_limit", "get_limit", SIDE_RIGHT);
	property(Variant::INT, "limit_bottom", PROPERTY_HINT_NONE, "suffix:px", "set_limit", "get_limit", SIDE_BOTTOM);
	// Changes the picture only together with position smoothing: the limits then correct the
	// target and the view eases towards it. Without position smoothing the view is still clamped
	// to the limits at once.
	property(Variant::BOOL, "limit_smoothed", PROPERTY_HINT_NONE, "", "set_limit_smoothing_enabled", "is_limit_smoothing_enabled");

	// The view multiplies the speed by the step time to get the share of the remaining distance to
	// cover. A speed of 5 with a step of 1/60 s closes about 8% of the gap.
	ClassDB::add_property_group(camera_class, "Position Smoothing", "position_smoothing_");
	property(Variant::BOOL, "position_smoothing_enabled", PROPERTY_HINT_NONE, "", "set_position_smoothing_enabled", "is_position_smoothing_enabled");
	property(Variant::FLOAT, "position_smoothing_speed", PROPERTY_HINT_NONE, "suffix:px/s", "set_position_smoothing_speed", "get_position_smoothing_speed");

	// Has an effect only while ignore_rotation is off, because the view otherwise skips the angle
	// altogether.
	ClassDB::add_property_group(camera_class, "Rotation Smoothing", "rotation_smoothing_");
	property(Variant::BOOL, "rotation_smoothing_enabled", PROPERTY_HINT_NONE, "", "set_rotation_smoothing_enabled", "is_rotation_smoothing_enabled");
	property(Variant::FLOAT, "rotation_smoothing_speed", PROPERTY_HINT_NONE, "", "set_rotation_smoothing_speed", "get_rotation_smoothing_speed");

	ClassDB::add_property_group(camera_class, "Drag", "drag_");
	property(Variant::BOOL, "drag_horizontal_enabled", PROPERTY_HINT_NONE, "", "set_drag_horizontal_enabled", "is_drag_horizontal_enabled");
	property(Variant::BOOL, "drag_vertical_enabled", PROPERTY_HINT_NONE, "", "set_drag_vertical_enabled", "is_drag_vertical_enabled");
	// Scales the margin on one side, the left for positive values and the right for negative ones.
	// On a screen 1000 pixels wide, offset 0.5 with a left margin of 0.2 puts the target 1000 ×
	// 0.5 × 0.2 × 0.5 = 50 to the right of the node.
	property(Variant::FLOAT, "drag_horizontal_offset", PROPERTY_HINT_RANGE, "-1,1,0.01", "set_drag_horizontal_offset", "get_drag_horizontal_offset");
	property(Variant::FLOAT, "drag_vertical_offset", PROPERTY_HINT_RANGE, "-1,1,0.01", "set_drag_vertical_offset", "get_drag_vertical_offset");
	// Margins are fractions of half the view. In a view 1000 units wide, a left margin of 0.2 lets
	// the node get 500 × 0.2 = 100 units left of the target before the target follows.
	property(Variant::FLOAT, "drag_left_margin", PROPERTY_HINT_RANGE, "0,1,0.01", "set_drag_margin", "get_drag_margin", SIDE_LEFT);
	property(Variant::FLOAT, "drag_top_margin", PROPERTY_HINT_RANGE, "0,1,0.01", "set_drag_margin", "get_drag_margin", SIDE_TOP);
	property(Variant::FLOAT, "drag_right_margin", PROPERTY_HINT_RANGE, "0,1,0.01", "set_drag_margin", "get_drag_margin", SIDE_RIGHT);
	property(Variant::FLOAT, "drag_bottom_margin", PROPERTY_HINT_RANGE, "0,1,0.01", "set_drag_margin", "get_drag_margin", SIDE_BOTTOM);

	// Scene files store the property names, so renaming one loses its saved values, even though
	// the method names beside it differ.
	ClassDB::add_property_group(camera_class, "Editor", "editor_");
	property(Variant::BOOL, "editor_draw_screen", PROPERTY_HINT_NONE, "", "set_screen_drawing_enabled", "is_screen_drawing_enabled");
	property(Variant::BOOL, "editor_draw_limits", PROPERTY_HINT_NONE, "", "set_limit_drawing_enabled", "is_limit_drawing_enabled");
	property(Variant::BOOL, "editor_draw_drag_margin", PROPERTY_HINT_NONE, "", "set_margin_drawing_enabled", "is_margin_drawing_enabled");

	// The shared enum name gathers the constants into one enum for scripts.
	const StringName anchor_enum = "AnchorMode";
	ClassDB::bind_integer_constant(camera_class, anchor_enum, "ANCHOR_MODE_FIXED_TOP_LEFT", ANCHOR_MODE_FIXED_TOP_LEFT);
	ClassDB::bind_integer_constant(camera_class, anchor_enum, "ANCHOR_MODE_DRAG_CENTER", ANCHOR_MODE_DRAG_CENTER);
	const StringName callback_enum = "Camera2DProcessCallback";
	ClassDB::bind_integer_constant(camera_class, callback_enum, "CAMERA2D_PROCESS_PHYSICS", CAMERA2D_PROCESS_PHYSICS);
	ClassDB::bind_integer_constant(camera_class, callback_enum, "CAMERA2D_PROCESS_IDLE", CAMERA2D_PROCESS_IDLE);
}
