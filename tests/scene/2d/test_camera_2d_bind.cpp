// Camera2D's script interface: methods in order with their argument types, properties in
// their groups with hints and indices, the enumerations, and the property list adjusted at
// run time.

#include "scene/2d/camera_2d.h"
#include "tests/scene/2d/scene_2d_test_helpers.h"

namespace {

using Camera2DBindTest = Scene2DTest;

// Compares what Camera2D registers in ClassDB with literal tables, then works on live cameras to
// show what the tables cannot. Names, types, hints and order are read from class data without an
// instance, and string access through set() and get() is then crossed with the typed accessors.
// The last test asks one camera for its property list again after each smoothing switch, because
// the usage flags there depend on the camera's state. Cameras here have no parent, so the tests
// delete them.
TEST_F(Camera2DBindTest, MethodsAreRegisteredInOrderWithTheirTypes) {
	const std::vector<std::string> methods = {
		"set_offset(Vector2)",
		"get_offset() const -> Vector2",
		"set_anchor_mode(Camera2D.AnchorMode)",
		"get_anchor_mode() const -> Camera2D.AnchorMode",
		"set_ignore_rotation(bool)",
		"is_ignoring_rotation() const -> bool",
		"_update_scroll()",
		"set_process_callback(Camera2D.Camera2DProcessCallback)",
		"get_process_callback() const -> Camera2D.Camera2DProcessCallback",
		"set_enabled(bool)",
		"is_enabled() const -> bool",
		"make_current()",
		"is_current() const -> bool",
		"_make_current(Object)",
		"set_limit(Side, int)",
		"get_limit(Side) const -> int",
		"set_limit_smoothing_enabled(bool)",
		"is_limit_smoothing_enabled() const -> bool",
		"set_drag_vertical_enabled(bool)",
		"is_drag_vertical_enabled() const -> bool",
		"set_drag_horizontal_enabled(bool)",
		"is_drag_horizontal_enabled() const -> bool",
		"set_drag_vertical_offset(float)",
		"get_drag_vertical_offset() const -> float",
		"set_drag_horizontal_offset(float)",
		"get_drag_horizontal_offset() const -> float",
		"set_drag_margin(Side, float)",
		"get_drag_margin(Side) const -> float",
		"get_target_position() const -> Vector2",
		"get_screen_center_position() const -> Vector2",
		"set_zoom(Vector2)",
		"get_zoom() const -> Vector2",
		"set_custom_viewport(Node)",
		"get_custom_viewport() const -> Node",
		"set_position_smoothing_speed(float)",
		"get_position_smoothing_speed() const -> float",
		"set_position_smoothing_enabled(bool)",
		"is_position_smoothing_enabled() const -> bool",
		"set_rotation_smoothing_enabled(bool)",
		"is_rotation_smoothing_enabled() const -> bool",
		"set_rotation_smoothing_speed(float)",
		"get_rotation_smoothing_speed() const -> float",
		"force_update_scroll()",
		"reset_smoothing()",
		"align()",
		"_set_old_smoothing(float)",
		"set_screen_drawing_enabled(bool)",
		"is_screen_drawing_enabled() const -> bool",
		"set_limit_drawing_enabled(bool)",
		"is_limit_drawing_enabled() const -> bool",
		"set_margin_drawing_enabled(bool)",
		"is_margin_drawing_enabled() const -> bool",
	};
	// Vector equality covers order and length as well as text, so a moved, added or dropped
	// binding fails like a changed signature does.
	EXPECT_EQ(scene_2d_method_signatures("Camera2D"), methods);
	List<MethodInfo> infos;
	// The last argument leaves inherited methods out; their default arguments would otherwise fail
	// the emptiness check below.
	ClassDB::get_method_list("Camera2D", &infos, true);
	for (const MethodInfo &info : infos) {
		EXPECT_TRUE(info.default_arguments.is_empty()) << String(info.name).utf8().get_data();
		for (const PropertyInfo &argument : info.arguments) {
			// An enum argument travels as INT with a class name, such as Camera2D.AnchorMode. A
			// plain int, like the second argument of set_limit, has no class name and is passed
			// over.
			if (argument.type == Variant::INT && !String(argument.class_name).is_empty()) {
				EXPECT_EQ(argument.usage, uint32_t(PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_CLASS_IS_ENUM));
			}
		}
	}
}

TEST_F(Camera2DBindTest, PropertiesStandInTheirGroupsAndReachIndexedAccessors) {
	// A row holds name, type, hint, hint string and usage; a bracketed row opens a group and gives
	// its name prefix. These are the registered values, before an instance adjusts them.
	const std::vector<std::string> properties = {
		"offset Vector2 0 'suffix:px' 6",
		"anchor_mode int 2 'Fixed Top Left,Drag Center' 6",
		"ignore_rotation bool 0 '' 6",
		"enabled bool 0 '' 6",
		"zoom Vector2 5 '' 6",
		"custom_viewport Object 17 'Viewport' 0",
		"process_callback int 2 'Physics,Idle' 6",
		"[Limit|limit_]",
		"limit_left int 0 'suffix:px' 6",
		"limit_top int 0 'suffix:px' 6",
		"limit_right int 0 'suffix:px' 6",
		"limit_bottom int 0 'suffix:px' 6",
		"limit_smoothed bool 0 '' 6",
		"[Position Smoothing|position_smoothing_]",
		"position_smoothing_enabled bool 0 '' 6",
		"position_smoothing_speed float 0 'suffix:px/s' 6",
		"[Rotation Smoothing|rotation_smoothing_]",
		"rotation_smoothing_enabled bool 0 '' 6",
		"rotation_smoothing_speed float 0 '' 6",
		"[Drag|drag_]",
		"drag_horizontal_enabled bool 0 '' 6",
		"drag_vertical_enabled bool 0 '' 6",
		"drag_horizontal_offset float 1 '-1,1,0.01' 6",
		"drag_vertical_offset float 1 '-1,1,0.01' 6",
		"drag_left_margin float 1 '0,1,0.01' 6",
		"drag_top_margin float 1 '0,1,0.01' 6",
		"drag_right_margin float 1 '0,1,0.01' 6",
		"drag_bottom_margin float 1 '0,1,0.01' 6",
		"[Editor|editor_]",
		"editor_draw_screen bool 0 '' 6",
		"editor_draw_limits bool 0 '' 6",
		"editor_draw_drag_margin bool 0 '' 6",
	};
	EXPECT_EQ(scene_2d_property_rows("Camera2D"), properties);

	Camera2D *camera = make<Camera2D>("camera");
	// The four limits share set_limit and get_limit and differ by a Side index. Writing by name
	// and reading by side shows that limit_top carries the right index.
	camera->set("limit_top", 42);
	EXPECT_EQ(camera->get_limit(SIDE_TOP), 42);
	// The margins are crossed the other way, from side to name. 0.75 has an exact float form, so
	// plain equality holds.
	camera->set_drag_margin(SIDE_RIGHT, 0.75f);
	EXPECT_EQ(float(camera->get("drag_right_margin")), 0.75f);
	camera->set("anchor_mode", 0);
	EXPECT_EQ(camera->get_anchor_mode(), Camera2D::ANCHOR_MODE_FIXED_TOP_LEFT);
	memdelete(camera);

	struct EnumCase {
		const char *enum_name;
		const char *constant;
		int64_t value;
	};
	const EnumCase constants[] = {
		{ "AnchorMode", "ANCHOR_MODE_FIXED_TOP_LEFT", 0 },
		{ "AnchorMode", "ANCHOR_MODE_DRAG_CENTER", 1 },
		{ "Camera2DProcessCallback", "CAMERA2D_PROCESS_PHYSICS", 0 },
		{ "Camera2DProcessCallback", "CAMERA2D_PROCESS_IDLE", 1 },
	};
	for (const EnumCase &c : constants) {
		bool valid = false;
		EXPECT_EQ(ClassDB::get_integer_constant("Camera2D", c.constant, &valid), c.value) << c.constant;
		// An unknown constant also reads as 0, so for the two constants whose value is 0 this enum
		// name is what proves the registration.
		EXPECT_EQ(String(ClassDB::get_integer_constant_enum("Camera2D", c.constant, true)), c.enum_name) << c.constant;
	}
	List<MethodInfo> signals;
	// Restricted to Camera2D itself, since the signals inherited from Node would make the list
	// non-empty.
	ClassDB::get_signal_list("Camera2D", &signals, true);
	EXPECT_TRUE(signals.is_empty());
}

TEST_F(Camera2DBindTest, SmoothingSpeedsAreShownOnlyWhileTheirSmoothingIsOn) {
	Camera2D *camera = make<Camera2D>("camera");
	SignalCounter2D list_changes;
	list_changes.watch(camera, "property_list_changed");
	// Fetches a fresh list on each call, because the usage is settled when the list is requested.
	// A missing property gives -1, which cannot be confused with PROPERTY_USAGE_NONE, which is 0.
	const auto usage_of = [&](const char *p_name) {
		List<PropertyInfo> properties;
		camera->get_property_list(&properties);
		for (const PropertyInfo &property : properties) {
			if (property.name == StringName(p_name)) {
				return int(property.usage);
			}
		}
		return -1;
	};
	// With smoothing off the speed is still stored, just not shown in the editor, so a saved value
	// survives the switch.
	EXPECT_EQ(usage_of("position_smoothing_speed"), PROPERTY_USAGE_NO_EDITOR);
	EXPECT_EQ(usage_of("rotation_smoothing_speed"), PROPERTY_USAGE_NO_EDITOR);
	camera->set_position_smoothing_enabled(true);
	EXPECT_EQ(list_changes.count, 1);
	EXPECT_EQ(usage_of("position_smoothing_speed"), PROPERTY_USAGE_DEFAULT);
	// The two switches are independent: turning on position smoothing must leave the rotation
	// speed hidden.
	EXPECT_EQ(usage_of("rotation_smoothing_speed"), PROPERTY_USAGE_NO_EDITOR);
	camera->set_rotation_smoothing_enabled(true);
	EXPECT_EQ(usage_of("rotation_smoothing_speed"), PROPERTY_USAGE_DEFAULT);
	EXPECT_EQ(usage_of("custom_viewport"), PROPERTY_USAGE_NONE);
	memdelete(camera);
}

} // namespace
