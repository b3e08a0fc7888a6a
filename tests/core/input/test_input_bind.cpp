// Input's script face: the method table in registration order with const-ness and default
// counts, the properties, the signal, the enumerations, and calls through the bindings.

#include "core/input/input.h"

#include "core/object/method_bind.h"
#include "core/object/property_info.h"
#include "tests/core/input/input_singleton_helpers.h"

namespace {

// Checks the registration of the class "Input" in ClassDB against fixed expectations, then calls
// the class through it. The first test looks up a bind for each row of a table and afterwards
// compares the registered names with the rows as one sequence. The second reads back the
// properties, the signal and some constants. The third goes in through callv() and set() and
// checks the effect on the fixture's input object, partly with its direct C++ getters, so an entry
// point bound to the wrong method would show.
struct InputBoundMethod {
	const char *name;
	bool is_const;
	int32_t defaults;
};

} // namespace

TEST_F(InputTest, MethodsAreRegisteredInOrderWithTheirDefaults) {
	// The rows stand in registration order, because the names are compared as a sequence: a method
	// added, removed or moved in Input needs the same change here. The last column counts
	// arguments a script may leave out, for example 2 for "vibrate_handheld".
	const InputBoundMethod table[] = {
		{ "is_anything_pressed", true, 0 },
		{ "is_key_pressed", true, 0 },
		{ "is_physical_key_pressed", true, 0 },
		{ "is_key_label_pressed", true, 0 },
		{ "is_mouse_button_pressed", true, 0 },
		{ "is_joy_button_pressed", true, 0 },
		{ "is_action_pressed", true, 1 },
		{ "is_action_just_pressed", true, 1 },
		{ "is_action_just_released", true, 1 },
		{ "get_action_strength", true, 1 },
		{ "get_action_raw_strength", true, 1 },
		{ "get_axis", true, 0 },
		{ "get_vector", true, 1 },
		{ "add_joy_mapping", false, 1 },
		{ "remove_joy_mapping", false, 0 },
		{ "is_joy_known", false, 0 },
		{ "get_joy_axis", true, 0 },
		{ "get_joy_name", false, 0 },
		{ "get_joy_guid", true, 0 },
		{ "get_joy_info", true, 0 },
		{ "should_ignore_device", true, 0 },
		{ "get_connected_joypads", false, 0 },
		{ "get_joy_vibration_strength", false, 0 },
		{ "get_joy_vibration_duration", false, 0 },
		{ "start_joy_vibration", false, 1 },
		{ "stop_joy_vibration", false, 0 },
		{ "vibrate_handheld", false, 2 },
		{ "get_gravity", true, 0 },
		{ "get_accelerometer", true, 0 },
		{ "get_magnetometer", true, 0 },
		{ "get_gyroscope", true, 0 },
		{ "set_gravity", false, 0 },
		{ "set_accelerometer", false, 0 },
		{ "set_magnetometer", false, 0 },
		{ "set_gyroscope", false, 0 },
		{ "get_last_mouse_velocity", false, 0 },
		{ "get_last_mouse_screen_velocity", false, 0 },
		{ "get_mouse_button_mask", true, 0 },
		{ "set_mouse_mode", false, 0 },
		{ "get_mouse_mode", true, 0 },
		{ "warp_mouse", false, 0 },
		{ "action_press", false, 1 },
		{ "action_release", false, 0 },
		{ "set_default_cursor_shape", false, 1 },
		{ "get_current_cursor_shape", true, 0 },
		{ "set_custom_mouse_cursor", false, 2 },
		{ "parse_input_event", false, 0 },
		{ "set_use_accumulated_input", false, 0 },
		{ "is_using_accumulated_input", false, 0 },
		{ "flush_buffered_events", false, 0 },
		{ "set_emulate_mouse_from_touch", false, 0 },
		{ "is_emulating_mouse_from_touch", true, 0 },
		{ "set_emulate_touch_from_mouse", false, 0 },
		{ "is_emulating_touch_from_mouse", true, 0 },
	};
	List<MethodInfo> methods;
	// The final true leaves out inherited methods; those of Object would otherwise appear in the
	// list and break the comparison.
	ClassDB::get_method_list("Input", &methods, true);
	std::vector<std::string> names;
	for (const MethodInfo &method : methods) {
		names.push_back(text(method.name));
	}
	std::vector<std::string> expected;
	for (const InputBoundMethod &entry : table) {
		expected.push_back(entry.name);
		SCOPED_TRACE(entry.name);
		MethodBind *bind = ClassDB::get_method("Input", entry.name);
		// A missing bind ends the test here, before the pointer is used; the sequence of names is
		// then not compared.
		ASSERT_NE(bind, nullptr);
		EXPECT_EQ(bind->is_const(), entry.is_const);
		EXPECT_EQ(bind->get_default_argument_count(), entry.defaults);
	}
	// This catches what the loop can't: a registered method without a row, or two methods in
	// swapped order.
	EXPECT_EQ(names, expected);
	EXPECT_EQ(ClassDB::get_parent_class("Input"), StringName("Object"));
}

TEST_F(InputTest, PropertiesSignalAndEnumerationsAreThoseScriptsSee) {
	List<PropertyInfo> properties;
	ClassDB::get_property_list("Input", &properties, true);
	std::vector<std::string> names;
	for (const PropertyInfo &property : properties) {
		names.push_back(text(property.name));
	}
	EXPECT_EQ(names, (std::vector<std::string>{ "mouse_mode", "use_accumulated_input", "emulate_mouse_from_touch", "emulate_touch_from_mouse" }));

	List<MethodInfo> signals;
	ClassDB::get_signal_list("Input", &signals, true);
	ASSERT_EQ(signals.size(), 1);
	const MethodInfo &signal = signals.front()->get();
	EXPECT_EQ(text(signal.name), "joy_connection_changed");
	ASSERT_EQ(signal.arguments.size(), 2);
	EXPECT_EQ(text(signal.arguments.front()->get().name), "device");
	EXPECT_EQ(signal.arguments.back()->get().type, Variant::BOOL);

	EXPECT_EQ(ClassDB::get_integer_constant("Input", "MOUSE_MODE_MAX"), 5);
	EXPECT_EQ(ClassDB::get_integer_constant("Input", "CURSOR_HELP"), 16);
	EXPECT_EQ(ClassDB::get_integer_constant_enum("Input", "CURSOR_HELP"), StringName("CursorShape"));
	EXPECT_EQ(ClassDB::get_integer_constant_enum("Input", "MOUSE_MODE_CAPTURED"), StringName("MouseMode"));
	// Starts as true so that the check passes only if the lookup itself writes false. CURSOR_MAX
	// is not bound, while MOUSE_MODE_MAX above is.
	bool found = true;
	ClassDB::get_integer_constant("Input", "CURSOR_MAX", &found);
	EXPECT_FALSE(found);
}

TEST_F(InputTest, BoundCallsUseTheirDefaults) {
	map->add_action("jump");
	// Just the action name is passed. The one default of action_press has to supply the strength,
	// which then reads back as 1.
	Array args;
	args.push_back(StringName("jump"));
	input->callv("action_press", args);
	EXPECT_FLOAT_EQ(input->get_action_strength("jump"), 1.0f);

	ErrorCapture errors;
	// 7 lies beyond MOUSE_MODE_MAX, which is 5, so the property's setter reports a range error
	// that names the bound.
	input->set("mouse_mode", 7);
	ASSERT_EQ(errors.count(), 1u);
	EXPECT_NE(errors.last().error.find("MouseMode::MOUSE_MODE_MAX"), std::string::npos);

	input->set("use_accumulated_input", false);
	EXPECT_FALSE(input->is_using_accumulated_input());
}
