// The script faces of the input events, in the order scripts list them. The property order
// is also the order in which stored events are written and read (base class first), so it
// is part of the stored format.

#include "core/input/input_event.h"

#include "core/input/input_enum_casts.h"
#include "core/input/shortcut.h"
#include "core/object/class_db.h"
#include "core/object/method_bind_templates.h"
#include "core/object/property_info.h"

// Makes the input event classes visible to scripts and to the stored format by registering their
// methods, properties and one integer constant with ClassDB. Each _bind_methods binds member
// functions under script names first, then adds properties that point back to those names as
// strings, through one shared helper. State common to several events is bound on the base class,
// so a derived class may name a getter that it does not bind itself. The type conversions come
// ahead of the functions because a template specialization must be declared before the first bind
// that uses it.
VARIANT_ENUM_CAST(KeyLocation)
VARIANT_BITFIELD_CAST(KeyModifierMask)
VARIANT_ENUM_CAST(MIDIMessage)

// Characters travel to scripts as plain integers.
template <>
struct BindType<char32_t> : BindTypeInteger<char32_t, uint32_t> {};

namespace {

// The setter comes before the getter, and both are plain strings, so swapped or misspelled names
// still compile. The class is a string too: unlike bind_method, which gets a typed member pointer,
// nothing ties the property to the function it is added from. A block copied to another class
// needs its class string changed as well.
void input_event_property(const char *p_class, Variant::Type p_type, const char *p_name, const char *p_setter, const char *p_getter,
		PropertyHint p_hint = PROPERTY_HINT_NONE, const char *p_hint_string = "") {
	// The usage is fixed to the default, which makes a property both stored and shown in the
	// editor. A property that should be only one of the two cannot go through this helper as it
	// stands.
	ClassDB::add_property(p_class, PropertyInfo(p_type, p_name, p_hint, p_hint_string, PROPERTY_USAGE_DEFAULT), p_setter, p_getter);
}

} // namespace

// What is bound here is inherited by the derived events, so a rename changes the script interface
// of those classes too, along with the properties that name these methods as getters.
void InputEvent::_bind_methods() {
	ClassDB::bind_method("set_device", &InputEvent::set_device);
	ClassDB::bind_method("get_device", &InputEvent::get_device);
	ClassDB::bind_method("is_action", &InputEvent::is_action, false);
	// Values after the member pointer are defaults for the last parameters, matched from the end.
	// With two of them, a script may leave out the last two arguments, and both are then false.
	ClassDB::bind_method("is_action_pressed", &InputEvent::is_action_pressed, false, false);
	ClassDB::bind_method("is_action_released", &InputEvent::is_action_released, false);
	ClassDB::bind_method("get_action_strength", &InputEvent::get_action_strength, false);
	ClassDB::bind_method("is_canceled", &InputEvent::is_canceled);
	// Derived classes bind set_pressed but not is_pressed, and their "pressed" properties rely on
	// this entry as the getter. The same holds for is_canceled and is_echo. Removing one of the
	// three would leave properties of the key, mouse button, touch, joypad button or action events
	// without a getter.
	ClassDB::bind_method("is_pressed", &InputEvent::is_pressed);
	ClassDB::bind_method("is_released", &InputEvent::is_released);
	ClassDB::bind_method("is_echo", &InputEvent::is_echo);
	// One binding is enough for classes with their own text, such as InputEventAction: a call
	// through a pointer to a virtual member still picks the override of the actual object.
	ClassDB::bind_method("as_text", &InputEvent::as_text);
	// The default is true here but false for the action queries above. A script calling
	// is_match(event) therefore asks for an exact match, while is_action(name) does not.
	ClassDB::bind_method("is_match", &InputEvent::is_match, true);
	ClassDB::bind_method("is_action_type", &InputEvent::is_action_type);
	ClassDB::bind_method("accumulate", &InputEvent::accumulate);
	// Only the last argument has a default, a zero vector, so a script can pass a transform alone
	// and get no extra offset.
	ClassDB::bind_method("xformed_by", &InputEvent::xformed_by, Vector2());

	// Being on the base class, the device comes ahead of the properties that derived events add,
	// both in the list and in stored data.
	input_event_property("InputEvent", Variant::INT, "device", "set_device", "get_device");
	// The empty enum name makes this a plain integer constant of the class rather than a member of
	// a script enum.
	ClassDB::bind_integer_constant("InputEvent", StringName(), "DEVICE_ID_EMULATION", DEVICE_ID_EMULATION);
}

// Classes derived from this one get the window id from here and must not add the property again;
// it is listed before their own properties.
void InputEventFromWindow::_bind_methods() {
	ClassDB::bind_method("set_window_id", &InputEventFromWindow::set_window_id);
	ClassDB::bind_method("get_window_id", &InputEventFromWindow::get_window_id);

	input_event_property("InputEventFromWindow", Variant::INT, "window_id", "set_window_id", "get_window_id");
}

void InputEventWithModifiers::_bind_methods() {
	ClassDB::bind_method("set_command_or_control_autoremap", &InputEventWithModifiers::set_command_or_control_autoremap);
	ClassDB::bind_method("is_command_or_control_autoremap", &InputEventWithModifiers::is_command_or_control_autoremap);
	// This query has no setter and no property, so scripts can read it but it is never stored.
	// What gets stored is the autoremap switch and the four modifier flags below.
	ClassDB::bind_method("is_command_or_control_pressed", &InputEventWithModifiers::is_command_or_control_pressed);
	ClassDB::bind_method("set_alt_pressed", &InputEventWithModifiers::set_alt_pressed);
	ClassDB::bind_method("is_alt_pressed", &InputEventWithModifiers::is_alt_pressed);
	ClassDB::bind_method("set_shift_pressed", &InputEventWithModifiers::set_shift_pressed);
	ClassDB::bind_method("is_shift_pressed", &InputEventWithModifiers::is_shift_pressed);
	ClassDB::bind_method("set_ctrl_pressed", &InputEventWithModifiers::set_ctrl_pressed);
	ClassDB::bind_method("is_ctrl_pressed", &InputEventWithModifiers::is_ctrl_pressed);
	ClassDB::bind_method("set_meta_pressed", &InputEventWithModifiers::set_meta_pressed);
	ClassDB::bind_method("is_meta_pressed", &InputEventWithModifiers::is_meta_pressed);
	// Also read only for scripts: to change modifiers they set the single flags. The result needs
	// the bitfield conversion rather than the enum one, since a mask can hold several flags at
	// once, such as shift and ctrl together, which equals no single enumerator.
	ClassDB::bind_method("get_modifiers_mask", &InputEventWithModifiers::get_modifiers_mask);

	const char *cls = "InputEventWithModifiers";
	// The switch is listed before the flags, so reading a stored event sets it before alt, shift,
	// ctrl and meta. Moving it would change the state in which those setters run.
	input_event_property(cls, Variant::BOOL, "command_or_control_autoremap", "set_command_or_control_autoremap", "is_command_or_control_autoremap");
	input_event_property(cls, Variant::BOOL, "alt_pressed", "set_alt_pressed", "is_alt_pressed");
	input_event_property(cls, Variant::BOOL, "shift_pressed", "set_shift_pressed", "is_shift_pressed");
	input_event_property(cls, Variant::BOOL, "ctrl_pressed", "set_ctrl_pressed", "is_ctrl_pressed");
	input_event_property(cls, Variant::BOOL, "meta_pressed", "set_meta_pressed", "is_meta_pressed");
}

void InputEventKey::_bind_methods() {
	ClassDB::bind_method("set_pressed", &InputEventKey::set_pressed);
	ClassDB::bind_method("set_keycode", &InputEventKey::set_keycode);
	ClassDB::bind_method("get_keycode", &InputEventKey::get_keycode);
	ClassDB::bind_method("set_physical_keycode", &InputEventKey::set_physical_keycode);
	ClassDB::bind_method("get_physical_keycode", &InputEventKey::get_physical_keycode);
	ClassDB::bind_method("set_key_label", &InputEventKey::set_key_label);
	ClassDB::bind_method("get_key_label", &InputEventKey::get_key_label);
	// The character type has no script counterpart, so this pair depends on the conversion
	// declared above for char32_t. A script that sets unicode to 65 has set the letter A, and
	// reads back 65 rather than a string.
	ClassDB::bind_method("set_unicode", &InputEventKey::set_unicode);
	ClassDB::bind_method("get_unicode", &InputEventKey::get_unicode);
	ClassDB::bind_method("set_location", &InputEventKey::set_location);
	ClassDB::bind_method("get_location", &InputEventKey::get_location);
	ClassDB::bind_method("set_echo", &InputEventKey::set_echo);
	// The combined codes and the texts below are getters without a property. They add nothing to
	// stored events, so their form can change without touching the stored format.
	ClassDB::bind_method("get_keycode_with_modifiers", &InputEventKey::get_keycode_with_modifiers);
	ClassDB::bind_method("get_physical_keycode_with_modifiers", &InputEventKey::get_physical_keycode_with_modifiers);
	ClassDB::bind_method("get_key_label_with_modifiers", &InputEventKey::get_key_label_with_modifiers);
	ClassDB::bind_method("as_text_keycode", &InputEventKey::as_text_keycode);
	ClassDB::bind_method("as_text_physical_keycode", &InputEventKey::as_text_physical_keycode);
	ClassDB::bind_method("as_text_key_label", &InputEventKey::as_text_key_label);
	ClassDB::bind_method("as_text_location", &InputEventKey::as_text_location);

	const char *cls = "InputEventKey";
	// Only the setter is bound in this class; is_pressed is found on InputEvent.
	input_event_property(cls, Variant::BOOL, "pressed", "set_pressed", "is_pressed");
	// The key codes are plain integers without a hint, so the editor offers a number field and
	// stored data holds the numeric value. Renumbering a key would change the meaning of events
	// already stored.
	input_event_property(cls, Variant::INT, "keycode", "set_keycode", "get_keycode");
	input_event_property(cls, Variant::INT, "physical_keycode", "set_physical_keycode", "get_physical_keycode");
	input_event_property(cls, Variant::INT, "key_label", "set_key_label", "get_key_label");
	input_event_property(cls, Variant::INT, "unicode", "set_unicode", "get_unicode");
	// Names in an enum hint without explicit numbers count from 0, so Unspecified is 0, Left is 1
	// and Right is 2. The list has to follow the values of KeyLocation: a name inserted in the
	// middle would shift the ones after it, and the editor would then show the wrong side for a
	// stored number.
	input_event_property(cls, Variant::INT, "location", "set_location", "get_location", PROPERTY_HINT_ENUM, "Unspecified,Left,Right");
	input_event_property(cls, Variant::BOOL, "echo", "set_echo", "is_echo");
}

// Mouse button and mouse motion events take the button mask and both positions from here, which is
// why neither binds a position of its own.
void InputEventMouse::_bind_methods() {
	ClassDB::bind_method("set_button_mask", &InputEventMouse::set_button_mask);
	ClassDB::bind_method("get_button_mask", &InputEventMouse::get_button_mask);
	ClassDB::bind_method("set_position", &InputEventMouse::set_position);
	ClassDB::bind_method("get_position", &InputEventMouse::get_position);
	ClassDB::bind_method("set_global_position", &InputEventMouse::set_global_position);
	ClassDB::bind_method("get_global_position", &InputEventMouse::get_global_position);

	const char *cls = "InputEventMouse";
	input_event_property(cls, Variant::INT, "button_mask", "set_button_mask", "get_button_mask");
	// The hint kind has to be written out, though it equals the helper's default, because the hint
	// string after it can only be reached by position. The suffix is a unit shown in the editor
	// and does not alter the value.
	input_event_property(cls, Variant::VECTOR2, "position", "set_position", "get_position", PROPERTY_HINT_NONE, "suffix:px");
	input_event_property(cls, Variant::VECTOR2, "global_position", "set_global_position", "get_global_position", PROPERTY_HINT_NONE, "suffix:px");
}

void InputEventMouseButton::_bind_methods() {
	ClassDB::bind_method("set_factor", &InputEventMouseButton::set_factor);
	ClassDB::bind_method("get_factor", &InputEventMouseButton::get_factor);
	ClassDB::bind_method("set_button_index", &InputEventMouseButton::set_button_index);
	ClassDB::bind_method("get_button_index", &InputEventMouseButton::get_button_index);
	ClassDB::bind_method("set_pressed", &InputEventMouseButton::set_pressed);
	// The matching getter is the base class is_canceled, as it is for touch events.
	ClassDB::bind_method("set_canceled", &InputEventMouseButton::set_canceled);
	ClassDB::bind_method("set_double_click", &InputEventMouseButton::set_double_click);
	ClassDB::bind_method("is_double_click", &InputEventMouseButton::is_double_click);

	const char *cls = "InputEventMouseButton";
	input_event_property(cls, Variant::FLOAT, "factor", "set_factor", "get_factor");
	input_event_property(cls, Variant::INT, "button_index", "set_button_index", "get_button_index");
	// Canceled precedes pressed, so on reading, set_canceled runs before set_pressed. Touch events
	// keep the same order.
	input_event_property(cls, Variant::BOOL, "canceled", "set_canceled", "is_canceled");
	input_event_property(cls, Variant::BOOL, "pressed", "set_pressed", "is_pressed");
	input_event_property(cls, Variant::BOOL, "double_click", "set_double_click", "is_double_click");
}

// The screen_ variants are separate values with their own setters. Setting relative or velocity
// through a property sends nothing to the screen_ property, so code that builds such an event in a
// script sets each one it needs.
void InputEventMouseMotion::_bind_methods() {
	ClassDB::bind_method("set_tilt", &InputEventMouseMotion::set_tilt);
	ClassDB::bind_method("get_tilt", &InputEventMouseMotion::get_tilt);
	ClassDB::bind_method("set_pressure", &InputEventMouseMotion::set_pressure);
	ClassDB::bind_method("get_pressure", &InputEventMouseMotion::get_pressure);
	ClassDB::bind_method("set_pen_inverted", &InputEventMouseMotion::set_pen_inverted);
	ClassDB::bind_method("get_pen_inverted", &InputEventMouseMotion::get_pen_inverted);
	ClassDB::bind_method("set_relative", &InputEventMouseMotion::set_relative);
	ClassDB::bind_method("get_relative", &InputEventMouseMotion::get_relative);
	ClassDB::bind_method("set_screen_relative", &InputEventMouseMotion::set_screen_relative);
	ClassDB::bind_method("get_screen_relative", &InputEventMouseMotion::get_screen_relative);
	ClassDB::bind_method("set_velocity", &InputEventMouseMotion::set_velocity);
	ClassDB::bind_method("get_velocity", &InputEventMouseMotion::get_velocity);
	ClassDB::bind_method("set_screen_velocity", &InputEventMouseMotion::set_screen_velocity);
	ClassDB::bind_method("get_screen_velocity", &InputEventMouseMotion::get_screen_velocity);

	const char *cls = "InputEventMouseMotion";
	// Tilt and pressure carry no unit suffix, unlike the distances and speeds below, so the editor
	// shows bare numbers for them.
	input_event_property(cls, Variant::VECTOR2, "tilt", "set_tilt", "get_tilt");
	input_event_property(cls, Variant::FLOAT, "pressure", "set_pressure", "get_pressure");
	input_event_property(cls, Variant::BOOL, "pen_inverted", "set_pen_inverted", "get_pen_inverted");
	input_event_property(cls, Variant::VECTOR2, "relative", "set_relative", "get_relative", PROPERTY_HINT_NONE, "suffix:px");
	input_event_property(cls, Variant::VECTOR2, "screen_relative", "set_screen_relative", "get_screen_relative", PROPERTY_HINT_NONE, "suffix:px");
	// Velocities are in pixels per second while the relative values are in pixels, and the suffix
	// is the only place where the property shows this difference.
	input_event_property(cls, Variant::VECTOR2, "velocity", "set_velocity", "get_velocity", PROPERTY_HINT_NONE, "suffix:px/s");
	input_event_property(cls, Variant::VECTOR2, "screen_velocity", "set_screen_velocity", "get_screen_velocity", PROPERTY_HINT_NONE, "suffix:px/s");
}

// Holds the position shared by the magnify and pan gestures, which add just their own value and so
// list it after the position.
void InputEventGesture::_bind_methods() {
	ClassDB::bind_method("set_position", &InputEventGesture::set_position);
	ClassDB::bind_method("get_position", &InputEventGesture::get_position);

	input_event_property("InputEventGesture", Variant::VECTOR2, "position", "set_position", "get_position", PROPERTY_HINT_NONE, "suffix:px");
}

// This factor is separate from the one on mouse button events: the name and the type are the same,
// but each class binds its own pair.
void InputEventMagnifyGesture::_bind_methods() {
	ClassDB::bind_method("set_factor", &InputEventMagnifyGesture::set_factor);
	ClassDB::bind_method("get_factor", &InputEventMagnifyGesture::get_factor);

	input_event_property("InputEventMagnifyGesture", Variant::FLOAT, "factor", "set_factor", "get_factor");
}

void InputEventPanGesture::_bind_methods() {
	ClassDB::bind_method("set_delta", &InputEventPanGesture::set_delta);
	ClassDB::bind_method("get_delta", &InputEventPanGesture::get_delta);

	// Unlike the position it follows, the delta has no pixel suffix, so the editor does not
	// present it as a distance in pixels.
	input_event_property("InputEventPanGesture", Variant::VECTOR2, "delta", "set_delta", "get_delta");
}

// Touch events are not mouse events, so index and position are bound here directly, and drag
// events bind their own pair again. A change to one class does not reach the other.
void InputEventScreenTouch::_bind_methods() {
	ClassDB::bind_method("set_index", &InputEventScreenTouch::set_index);
	ClassDB::bind_method("get_index", &InputEventScreenTouch::get_index);
	ClassDB::bind_method("set_position", &InputEventScreenTouch::set_position);
	ClassDB::bind_method("get_position", &InputEventScreenTouch::get_position);
	ClassDB::bind_method("set_pressed", &InputEventScreenTouch::set_pressed);
	ClassDB::bind_method("set_canceled", &InputEventScreenTouch::set_canceled);
	ClassDB::bind_method("set_double_tap", &InputEventScreenTouch::set_double_tap);
	ClassDB::bind_method("is_double_tap", &InputEventScreenTouch::is_double_tap);

	const char *cls = "InputEventScreenTouch";
	input_event_property(cls, Variant::INT, "index", "set_index", "get_index");
	input_event_property(cls, Variant::VECTOR2, "position", "set_position", "get_position", PROPERTY_HINT_NONE, "suffix:px");
	input_event_property(cls, Variant::BOOL, "canceled", "set_canceled", "is_canceled");
	input_event_property(cls, Variant::BOOL, "pressed", "set_pressed", "is_pressed");
	input_event_property(cls, Variant::BOOL, "double_tap", "set_double_tap", "is_double_tap");
}

// Offers the same motion values as InputEventMouseMotion, under the same names and types, but
// shares no binding with it. A property added to one has to be added to the other by hand if
// scripts are to treat both alike.
void InputEventScreenDrag::_bind_methods() {
	ClassDB::bind_method("set_index", &InputEventScreenDrag::set_index);
	ClassDB::bind_method("get_index", &InputEventScreenDrag::get_index);
	ClassDB::bind_method("set_tilt", &InputEventScreenDrag::set_tilt);
	ClassDB::bind_method("get_tilt", &InputEventScreenDrag::get_tilt);
	ClassDB::bind_method("set_pressure", &InputEventScreenDrag::set_pressure);
	ClassDB::bind_method("get_pressure", &InputEventScreenDrag::get_pressure);
	ClassDB::bind_method("set_pen_inverted", &InputEventScreenDrag::set_pen_inverted);
	ClassDB::bind_method("get_pen_inverted", &InputEventScreenDrag::get_pen_inverted);
	ClassDB::bind_method("set_position", &InputEventScreenDrag::set_position);
	ClassDB::bind_method("get_position", &InputEventScreenDrag::get_position);
	ClassDB::bind_method("set_relative", &InputEventScreenDrag::set_relative);
	ClassDB::bind_method("get_relative", &InputEventScreenDrag::get_relative);
	ClassDB::bind_method("set_screen_relative", &InputEventScreenDrag::set_screen_relative);
	ClassDB::bind_method("get_screen_relative", &InputEventScreenDrag::get_screen_relative);
	ClassDB::bind_method("set_velocity", &InputEventScreenDrag::set_velocity);
	ClassDB::bind_method("get_velocity", &InputEventScreenDrag::get_velocity);
	ClassDB::bind_method("set_screen_velocity", &InputEventScreenDrag::set_screen_velocity);
	ClassDB::bind_method("get_screen_velocity", &InputEventScreenDrag::get_screen_velocity);

	const char *cls = "InputEventScreenDrag";
	input_event_property(cls, Variant::INT, "index", "set_index", "get_index");
	input_event_property(cls, Variant::VECTOR2, "tilt", "set_tilt", "get_tilt");
	input_event_property(cls, Variant::FLOAT, "pressure", "set_pressure", "get_pressure");
	input_event_property(cls, Variant::BOOL, "pen_inverted", "set_pen_inverted", "get_pen_inverted");
	// Position stands between the pen values and the movement here, whereas for mouse motion it
	// comes from the base class and so precedes tilt. Code that depends on property order cannot
	// treat the two lists as equal.
	input_event_property(cls, Variant::VECTOR2, "position", "set_position", "get_position", PROPERTY_HINT_NONE, "suffix:px");
	input_event_property(cls, Variant::VECTOR2, "relative", "set_relative", "get_relative", PROPERTY_HINT_NONE, "suffix:px");
	input_event_property(cls, Variant::VECTOR2, "screen_relative", "set_screen_relative", "get_screen_relative", PROPERTY_HINT_NONE, "suffix:px");
	input_event_property(cls, Variant::VECTOR2, "velocity", "set_velocity", "get_velocity", PROPERTY_HINT_NONE, "suffix:px/s");
	input_event_property(cls, Variant::VECTOR2, "screen_velocity", "set_screen_velocity", "get_screen_velocity", PROPERTY_HINT_NONE, "suffix:px/s");
}

void InputEventJoypadButton::_bind_methods() {
	ClassDB::bind_method("set_button_index", &InputEventJoypadButton::set_button_index);
	ClassDB::bind_method("get_button_index", &InputEventJoypadButton::get_button_index);
	ClassDB::bind_method("set_pressure", &InputEventJoypadButton::set_pressure);
	ClassDB::bind_method("get_pressure", &InputEventJoypadButton::get_pressure);
	ClassDB::bind_method("set_pressed", &InputEventJoypadButton::set_pressed);

	const char *cls = "InputEventJoypadButton";
	input_event_property(cls, Variant::INT, "button_index", "set_button_index", "get_button_index");
	// Pressure and pressed are independent properties, with pressure set first on reading. It is a
	// float here, as in the pointer events, but an integer in MIDI events.
	input_event_property(cls, Variant::FLOAT, "pressure", "set_pressure", "get_pressure");
	input_event_property(cls, Variant::BOOL, "pressed", "set_pressed", "is_pressed");
}

void InputEventJoypadMotion::_bind_methods() {
	ClassDB::bind_method("set_axis", &InputEventJoypadMotion::set_axis);
	ClassDB::bind_method("get_axis", &InputEventJoypadMotion::get_axis);
	ClassDB::bind_method("set_axis_value", &InputEventJoypadMotion::set_axis_value);
	ClassDB::bind_method("get_axis_value", &InputEventJoypadMotion::get_axis_value);

	const char *cls = "InputEventJoypadMotion";
	input_event_property(cls, Variant::INT, "axis", "set_axis", "get_axis");
	// No range hint is given, so the editor does not limit the value; any limit would have to come
	// from the setter.
	input_event_property(cls, Variant::FLOAT, "axis_value", "set_axis_value", "get_axis_value");
}

// The strength here is the event's own field, which a script may set apart from pressed: neither
// property is added in terms of the other.
void InputEventAction::_bind_methods() {
	ClassDB::bind_method("set_action", &InputEventAction::set_action);
	ClassDB::bind_method("get_action", &InputEventAction::get_action);
	ClassDB::bind_method("set_pressed", &InputEventAction::set_pressed);
	ClassDB::bind_method("set_strength", &InputEventAction::set_strength);
	ClassDB::bind_method("get_strength", &InputEventAction::get_strength);
	ClassDB::bind_method("set_event_index", &InputEventAction::set_event_index);
	ClassDB::bind_method("get_event_index", &InputEventAction::get_event_index);

	const char *cls = "InputEventAction";
	input_event_property(cls, Variant::STRING_NAME, "action", "set_action", "get_action");
	input_event_property(cls, Variant::BOOL, "pressed", "set_pressed", "is_pressed");
	// The range guides the editor only. For scripts and stored data the limit comes from
	// set_strength, which clamps: 1.5 becomes 1.0 and -0.2 becomes 0.0. The step of 0.01 is not
	// enforced there, so 0.333 set by a script stays as it is. Widening the hint alone would offer
	// values that the setter then cuts back.
	input_event_property(cls, Variant::FLOAT, "strength", "set_strength", "get_strength", PROPERTY_HINT_RANGE, "0,1,0.01");
	// Both ends are included and the step is 1, so the editor offers 33 integers, with -1 as the
	// lowest.
	input_event_property(cls, Variant::INT, "event_index", "set_event_index", "get_event_index", PROPERTY_HINT_RANGE, "-1,31,1");
}

void InputEventShortcut::_bind_methods() {
	ClassDB::bind_method("set_shortcut", &InputEventShortcut::set_shortcut);
	ClassDB::bind_method("get_shortcut", &InputEventShortcut::get_shortcut);

	// For this hint kind the string is a class name, which limits the resources the editor offers
	// to Shortcut and classes derived from it. It must change together with the class name, as the
	// compiler does not check it.
	input_event_property("InputEventShortcut", Variant::OBJECT, "shortcut", "set_shortcut", "get_shortcut", PROPERTY_HINT_RESOURCE_TYPE, "Shortcut");
}

// The numeric properties are integers throughout, so names shared with other events differ in
// type: velocity is a Vector2 for motion and drag events, and pressure is a float for those and
// for joypad buttons. A script reading either by name has to know the event class first.
void InputEventMIDI::_bind_methods() {
	ClassDB::bind_method("set_channel", &InputEventMIDI::set_channel);
	ClassDB::bind_method("get_channel", &InputEventMIDI::get_channel);
	ClassDB::bind_method("set_message", &InputEventMIDI::set_message);
	ClassDB::bind_method("get_message", &InputEventMIDI::get_message);
	ClassDB::bind_method("set_pitch", &InputEventMIDI::set_pitch);
	ClassDB::bind_method("get_pitch", &InputEventMIDI::get_pitch);
	ClassDB::bind_method("set_velocity", &InputEventMIDI::set_velocity);
	ClassDB::bind_method("get_velocity", &InputEventMIDI::get_velocity);
	ClassDB::bind_method("set_instrument", &InputEventMIDI::set_instrument);
	ClassDB::bind_method("get_instrument", &InputEventMIDI::get_instrument);
	ClassDB::bind_method("set_pressure", &InputEventMIDI::set_pressure);
	ClassDB::bind_method("get_pressure", &InputEventMIDI::get_pressure);
	ClassDB::bind_method("set_controller_number", &InputEventMIDI::set_controller_number);
	ClassDB::bind_method("get_controller_number", &InputEventMIDI::get_controller_number);
	ClassDB::bind_method("set_controller_value", &InputEventMIDI::set_controller_value);
	ClassDB::bind_method("get_controller_value", &InputEventMIDI::get_controller_value);

	const char *cls = "InputEventMIDI";
	input_event_property(cls, Variant::INT, "channel", "set_channel", "get_channel");
	// The methods use MIDIMessage, which relies on the enum conversion near the top, while the
	// property is a plain integer. Without an enum hint the editor shows a number, not a list of
	// names as it does for the key location.
	input_event_property(cls, Variant::INT, "message", "set_message", "get_message");
	input_event_property(cls, Variant::INT, "pitch", "set_pitch", "get_pitch");
	input_event_property(cls, Variant::INT, "velocity", "set_velocity", "get_velocity");
	input_event_property(cls, Variant::INT, "instrument", "set_instrument", "get_instrument");
	input_event_property(cls, Variant::INT, "pressure", "set_pressure", "get_pressure");
	// Number and value are two separate properties and are stored as such, number first.
	input_event_property(cls, Variant::INT, "controller_number", "set_controller_number", "get_controller_number");
	input_event_property(cls, Variant::INT, "controller_value", "set_controller_value", "get_controller_value");
}
