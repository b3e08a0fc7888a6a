// Input's script face, in the order scripts list it. Scripts pass arguments by position,
// so only the types, the order and the defaults are part of the contract. An older
// one-argument vibrate_handheld stays for native extensions built against it.

#include "core/input/input.h"

#include "core/input/input_enum_casts.h"

#include "core/object/class_db.h"
#include "core/object/method_bind_templates.h"
#include "core/object/property_info.h"

// Publishes Input to ClassDB under the names scripts use, and lets its two enums travel through
// Variant as arguments and results. The casts stand at file scope ahead of the bindings, whose
// signatures include MouseMode and CursorShape. _bind_methods registers the methods first, then
// the properties that refer to them by name, the joypad signal and the enum constants. It ends by
// calling _bind_compatibility_methods, which adds a second, one-argument form of vibrate_handheld.
// No input state is kept here; a bound call lands in the Input method whose pointer was
// registered.
VARIANT_ENUM_CAST(Input::MouseMode)
VARIANT_ENUM_CAST(Input::CursorShape)

void Input::_vibrate_handheld_bind_compat(int32_t p_duration_ms) {
	// -1.0f repeats the header's default for p_amplitude, so a one-argument call acts like a
	// current call that leaves the amplitude out.
	vibrate_handheld(p_duration_ms, -1.0f);
}

void Input::_bind_compatibility_methods() {
	// With no argument, the old form gets 500 and ends up as vibrate_handheld(500, -1.0f), the
	// same values the current binding supplies.
	const Variant duration = 500;
	// The call below takes an array of pointers to Variants plus its length, so a further default
	// needs both a new entry here and a larger count.
	const Variant *defaults[] = { &duration };
	ClassDB::bind_methodfi(METHOD_FLAGS_DEFAULT, create_method_bind(&Input::_vibrate_handheld_bind_compat), true, "vibrate_handheld", defaults, 1);
}

void Input::_bind_methods() {
	ClassDB::bind_method("is_anything_pressed", &Input::is_anything_pressed);
	ClassDB::bind_method("is_key_pressed", &Input::is_key_pressed);
	ClassDB::bind_method("is_physical_key_pressed", &Input::is_physical_key_pressed);
	ClassDB::bind_method("is_key_label_pressed", &Input::is_key_label_pressed);
	ClassDB::bind_method("is_mouse_button_pressed", &Input::is_mouse_button_pressed);
	ClassDB::bind_method("is_joy_button_pressed", &Input::is_joy_button_pressed);
	// A member pointer carries no default arguments, so values after the pointer repeat the
	// header's defaults by hand and fill the trailing parameters. Change a default in both places,
	// or scripts and C++ callers will differ.
	ClassDB::bind_method("is_action_pressed", &Input::is_action_pressed, false);
	ClassDB::bind_method("is_action_just_pressed", &Input::is_action_just_pressed, false);
	ClassDB::bind_method("is_action_just_released", &Input::is_action_just_released, false);
	ClassDB::bind_method("get_action_strength", &Input::get_action_strength, false);
	ClassDB::bind_method("get_action_raw_strength", &Input::get_action_raw_strength, false);
	ClassDB::bind_method("get_axis", &Input::get_axis);
	// Only p_deadzone has a default; the four action names must be given.
	ClassDB::bind_method("get_vector", &Input::get_vector, -1.0f);
	ClassDB::bind_method("add_joy_mapping", &Input::add_joy_mapping, false);
	ClassDB::bind_method("remove_joy_mapping", &Input::remove_joy_mapping);
	ClassDB::bind_method("is_joy_known", &Input::is_joy_known);
	ClassDB::bind_method("get_joy_axis", &Input::get_joy_axis);
	ClassDB::bind_method("get_joy_name", &Input::get_joy_name);
	ClassDB::bind_method("get_joy_guid", &Input::get_joy_guid);
	ClassDB::bind_method("get_joy_info", &Input::get_joy_info);
	ClassDB::bind_method("should_ignore_device", &Input::should_ignore_device);
	ClassDB::bind_method("get_connected_joypads", &Input::get_connected_joypads);
	ClassDB::bind_method("get_joy_vibration_strength", &Input::get_joy_vibration_strength);
	ClassDB::bind_method("get_joy_vibration_duration", &Input::get_joy_vibration_duration);
	// The integer 0 is the counterpart of the header's 0.0f for p_duration; both magnitudes stay
	// required.
	ClassDB::bind_method("start_joy_vibration", &Input::start_joy_vibration, 0);
	ClassDB::bind_method("stop_joy_vibration", &Input::stop_joy_vibration);
	ClassDB::bind_method("vibrate_handheld", &Input::vibrate_handheld, 500, -1.0f);
	ClassDB::bind_method("get_gravity", &Input::get_gravity);
	ClassDB::bind_method("get_accelerometer", &Input::get_accelerometer);
	ClassDB::bind_method("get_magnetometer", &Input::get_magnetometer);
	ClassDB::bind_method("get_gyroscope", &Input::get_gyroscope);
	ClassDB::bind_method("set_gravity", &Input::set_gravity);
	ClassDB::bind_method("set_accelerometer", &Input::set_accelerometer);
	ClassDB::bind_method("set_magnetometer", &Input::set_magnetometer);
	ClassDB::bind_method("set_gyroscope", &Input::set_gyroscope);
	ClassDB::bind_method("get_last_mouse_velocity", &Input::get_last_mouse_velocity);
	ClassDB::bind_method("get_last_mouse_screen_velocity", &Input::get_last_mouse_screen_velocity);
	ClassDB::bind_method("get_mouse_button_mask", &Input::get_mouse_button_mask);
	ClassDB::bind_method("set_mouse_mode", &Input::set_mouse_mode);
	ClassDB::bind_method("get_mouse_mode", &Input::get_mouse_mode);
	ClassDB::bind_method("warp_mouse", &Input::warp_mouse);
	ClassDB::bind_method("action_press", &Input::action_press, 1.0f);
	ClassDB::bind_method("action_release", &Input::action_release);
	// 0 is the value of CURSOR_ARROW, so this default depends on that shape staying first in the
	// enum.
	ClassDB::bind_method("set_default_cursor_shape", &Input::set_default_cursor_shape, 0);
	ClassDB::bind_method("get_current_cursor_shape", &Input::get_current_cursor_shape);
	// Two defaults for three parameters: 0 (CURSOR_ARROW) goes to p_shape and Vector2() to
	// p_hotspot, while p_cursor must be passed.
	ClassDB::bind_method("set_custom_mouse_cursor", &Input::set_custom_mouse_cursor, 0, Vector2());
	ClassDB::bind_method("parse_input_event", &Input::parse_input_event);
	ClassDB::bind_method("set_use_accumulated_input", &Input::set_use_accumulated_input);
	ClassDB::bind_method("is_using_accumulated_input", &Input::is_using_accumulated_input);
	ClassDB::bind_method("flush_buffered_events", &Input::flush_buffered_events);
	ClassDB::bind_method("set_emulate_mouse_from_touch", &Input::set_emulate_mouse_from_touch);
	ClassDB::bind_method("is_emulating_mouse_from_touch", &Input::is_emulating_mouse_from_touch);
	ClassDB::bind_method("set_emulate_touch_from_mouse", &Input::set_emulate_touch_from_mouse);
	ClassDB::bind_method("is_emulating_touch_from_mouse", &Input::is_emulating_touch_from_mouse);

	const StringName cls = get_class_static();
	// Accessors are given as strings, which the compiler can't check against the bindings above.
	// Renaming a bound setter or getter means changing its property here as well.
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "mouse_mode"), "set_mouse_mode", "get_mouse_mode");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "use_accumulated_input"), "set_use_accumulated_input", "is_using_accumulated_input");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "emulate_mouse_from_touch"), "set_emulate_mouse_from_touch", "is_emulating_mouse_from_touch");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "emulate_touch_from_mouse"), "set_emulate_touch_from_mouse", "is_emulating_touch_from_mouse");

	// The signal shares its name with the C++ method joy_connection_changed, which is not bound
	// here. It declares only the device and the connected flag, not the method's name, GUID or
	// info.
	ClassDB::add_signal(cls, MethodInfo("joy_connection_changed", PropertyInfo(Variant::INT, "device"), PropertyInfo(Variant::BOOL, "connected")));

	const StringName mouse_mode = "MouseMode";
	ClassDB::bind_integer_constant(cls, mouse_mode, "MOUSE_MODE_VISIBLE", MOUSE_MODE_VISIBLE);
	ClassDB::bind_integer_constant(cls, mouse_mode, "MOUSE_MODE_HIDDEN", MOUSE_MODE_HIDDEN);
	ClassDB::bind_integer_constant(cls, mouse_mode, "MOUSE_MODE_CAPTURED", MOUSE_MODE_CAPTURED);
	ClassDB::bind_integer_constant(cls, mouse_mode, "MOUSE_MODE_CONFINED", MOUSE_MODE_CONFINED);
	ClassDB::bind_integer_constant(cls, mouse_mode, "MOUSE_MODE_CONFINED_HIDDEN", MOUSE_MODE_CONFINED_HIDDEN);
	ClassDB::bind_integer_constant(cls, mouse_mode, "MOUSE_MODE_MAX", MOUSE_MODE_MAX);

	const StringName cursor_shape = "CursorShape";
	// The position in this array is the enum value: CURSOR_CROSS is 3 and sits at index 3. A shape
	// inserted in CursorShape needs its name at the same place. A name left out still compiles,
	// but shifts the later names and leaves a null pointer at the end.
	const char *const shape_names[CURSOR_MAX] = { "CURSOR_ARROW", "CURSOR_IBEAM", "CURSOR_POINTING_HAND", "CURSOR_CROSS",
		"CURSOR_WAIT", "CURSOR_BUSY", "CURSOR_DRAG", "CURSOR_CAN_DROP", "CURSOR_FORBIDDEN", "CURSOR_VSIZE", "CURSOR_HSIZE",
		"CURSOR_BDIAGSIZE", "CURSOR_FDIAGSIZE", "CURSOR_MOVE", "CURSOR_VSPLIT", "CURSOR_HSPLIT", "CURSOR_HELP" };
	// Stops before CURSOR_MAX, so the count itself is not registered, unlike MOUSE_MODE_MAX above.
	for (int32_t shape = 0; shape < CURSOR_MAX; shape++) {
		ClassDB::bind_integer_constant(cls, cursor_shape, shape_names[shape], shape);
	}

	// Runs last, so the two-argument vibrate_handheld is already registered when the older form is
	// bound under the same name.
	_bind_compatibility_methods();
}
