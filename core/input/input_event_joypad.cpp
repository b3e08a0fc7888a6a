// Joypad buttons and axes. A button matches by index alone; an axis by axis, and with an
// exact match also by side. An axis presses its action only on the bound side and at or
// beyond the action's dead zone; its strength is the travel past the dead zone, rescaled
// to 0..1.

#include "core/input/input_event.h"

#include "core/string/translation_server.h"
#include "core/variant/vformat.h"

#include <cmath>

namespace {

// Indexed by the JoyButton value, so the order must follow the enum. Index 11, for example, has to
// be the upward direction of the d-pad.
const char *const joy_button_descriptions[] = {
	"Bottom Action, Sony Cross, Xbox A, Nintendo B",
	"Right Action, Sony Circle, Xbox B, Nintendo A",
	"Left Action, Sony Square, Xbox X, Nintendo Y",
	"Top Action, Sony Triangle, Xbox Y, Nintendo X",
	"Back, Sony Select, Xbox Back, Nintendo -",
	"Guide, Sony PS, Xbox Home",
	"Start, Xbox Menu, Nintendo +",
	"Left Stick, Sony L3, Xbox L/LS",
	"Right Stick, Sony R3, Xbox R/RS",
	"Left Shoulder, Sony L1, Xbox LB",
	"Right Shoulder, Sony R1, Xbox RB",
	"D-pad Up",
	"D-pad Down",
	"D-pad Left",
	"D-pad Right",
	"Xbox Share, PS5 Microphone, Nintendo Capture",
	"Xbox Paddle 1",
	"Xbox Paddle 2",
	"Xbox Paddle 3",
	"Xbox Paddle 4",
	"PS4/5 Touchpad",
};
// Stops the build when a button is added without a text. It compares counts only and cannot notice
// two swapped entries.
static_assert(sizeof(joy_button_descriptions) / sizeof(joy_button_descriptions[0]) == size_t(JoyButton::SDL_MAX),
		"one description per named button");

// Indexed by the JoyAxis value. The table runs up to MAX and so also covers axes that have no name
// in the standard layout.
const char *const joy_axis_descriptions[] = {
	"Left Stick X-Axis, Joystick 0 X-Axis",
	"Left Stick Y-Axis, Joystick 0 Y-Axis",
	"Right Stick X-Axis, Joystick 1 X-Axis",
	"Right Stick Y-Axis, Joystick 1 Y-Axis",
	"Joystick 2 X-Axis, Left Trigger, Sony L2, Xbox LT",
	"Joystick 2 Y-Axis, Right Trigger, Sony R2, Xbox RT",
	"Joystick 3 X-Axis",
	"Joystick 3 Y-Axis",
	"Joystick 4 X-Axis",
	"Joystick 4 Y-Axis",
};
static_assert(sizeof(joy_axis_descriptions) / sizeof(joy_axis_descriptions[0]) == size_t(JoyAxis::MAX),
		"one description per axis below MAX");

// Writes the results of a match. Each output is optional, and a null pointer means that the caller
// does not want that value.
void write_joy_outputs(bool p_pressed, float p_strength, float p_raw_strength, bool *r_pressed, float *r_strength, float *r_raw_strength) {
	if (r_pressed != nullptr) {
		*r_pressed = p_pressed;
	}
	if (r_strength != nullptr) {
		*r_strength = p_strength;
	}
	if (r_raw_strength != nullptr) {
		*r_raw_strength = p_raw_strength;
	}
}

} // namespace

// --- InputEventJoypadButton ---

void InputEventJoypadButton::set_button_index(JoyButton p_index) {
	button_index = p_index;
	emit_changed();
}

// Called on the binding, with the incoming event as the argument. A released button matches too
// and reports pressed = false with strength 0, which is how a release reaches the action. The
// unnamed parameters, exact match and dead zone, have no effect on a button.
bool InputEventJoypadButton::match_action_event(const Ref<InputEvent> &p_event, bool, float, bool *r_pressed,
		float *r_strength, float *r_raw_strength) const {
	const InputEventJoypadButton *button = Object::cast_to<InputEventJoypadButton>(p_event.ptr());
	if (button == nullptr || button->button_index != button_index) {
		return false;
	}
	const bool button_pressed = button->is_pressed();
	const float strength = button_pressed ? 1.0f : 0.0f;
	write_joy_outputs(button_pressed, strength, strength, r_pressed, r_strength, r_raw_strength);
	return true;
}

// Compares the index alone, so a press and a release of one button count as the same input.
bool InputEventJoypadButton::is_match(const Ref<InputEvent> &p_event, bool) const {
	const InputEventJoypadButton *button = Object::cast_to<InputEventJoypadButton>(p_event.ptr());
	return button != nullptr && button->button_index == button_index;
}

String InputEventJoypadButton::as_text() const {
	const int32_t index = int32_t(button_index);
	String text = vformat(RTR("Joypad Button %d"), index);
	// The setter stores any index, so both bounds are checked before the table is read. Index 11
	// adds the d-pad text; index 30 lies past the 21 entries and yields just "Joypad Button 30".
	if (index >= 0 && index < int32_t(JoyButton::SDL_MAX)) {
		text += vformat(" (%s)", joy_button_descriptions[index]);
	}
	if (pressure != 0.0f) { // NaN too.
		text += ", " + RTR("Pressure:") + " " + String(Variant(pressure));
	}
	return text;
}

String InputEventJoypadButton::to_string() {
	return vformat("InputEventJoypadButton: button_index=%d, pressed=%s, pressure=%.2f", int32_t(button_index), is_pressed(), pressure);
}

Ref<InputEventJoypadButton> InputEventJoypadButton::create_reference(JoyButton p_btn_index) {
	Ref<InputEventJoypadButton> event;
	event.instantiate();
	event->set_button_index(p_btn_index);
	return event;
}

// --- InputEventJoypadMotion ---

void InputEventJoypadMotion::set_axis(JoyAxis p_axis) {
	// INVALID and MAX themselves are accepted, which is why as_text checks the range again. A
	// rejected axis leaves the old one in place and signals no change.
	ERR_FAIL_COND(p_axis < JoyAxis::INVALID || p_axis > JoyAxis::MAX);
	axis = p_axis;
	emit_changed();
}

void InputEventJoypadMotion::set_axis_value(float p_value) {
	axis_value = p_value;
	// The event's own pressed state follows from the value with a fixed threshold in both
	// directions: -0.5 is pressed, 0.49 is not. Matching an action ignores this state and uses the
	// action's dead zone instead.
	pressed = std::fabs(axis_value) >= 0.5f;
	emit_changed();
}

// The sign of this binding's axis_value gives the bound side; its size does not matter. Without an
// exact match, movement on the other side still returns true but with every output at zero: bound
// to -1, a value of 0.8 reports a release, so flicking the stick across lets go of the action.
bool InputEventJoypadMotion::match_action_event(const Ref<InputEvent> &p_event, bool p_exact_match, float p_deadzone,
		bool *r_pressed, float *r_strength, float *r_raw_strength) const {
	const InputEventJoypadMotion *motion = Object::cast_to<InputEventJoypadMotion>(p_event.ptr());
	if (motion == nullptr || motion->axis != axis) {
		return false;
	}
	const float value = motion->axis_value;
	const bool bound_negative = axis_value < 0.0f;
	const bool value_negative = value < 0.0f;
	// Zero counts as the non-negative side here, so an exact match of a negative binding rejects a
	// stick at rest.
	if (p_exact_match && bound_negative != value_negative) {
		return false;
	}
	// A value of 0 belongs to both sides, so a return to rest is handled as movement in the bound
	// direction.
	const bool same_direction = bound_negative == value_negative || value == 0.0f;
	const float magnitude = std::fabs(value);
	const bool motion_pressed = same_direction && magnitude >= p_deadzone;
	float strength = 0.0f;
	if (motion_pressed) {
		// With a dead zone of 0.2, a magnitude of 0.6 gives (0.6 - 0.2) / 0.8 = 0.5, and exactly
		// 0.2 is pressed with strength 0. A dead zone of 1 would divide by zero and is answered
		// with full strength. The clamp holds values beyond the range at 1.
		strength = p_deadzone == 1.0f ? 1.0f : CLAMP((magnitude - p_deadzone) / (1.0f - p_deadzone), 0.0f, 1.0f);
	}
	// The raw strength ignores the dead zone: 0.1 under a dead zone of 0.2 reports not pressed,
	// strength 0 and raw strength 0.1.
	write_joy_outputs(motion_pressed, strength, same_direction ? magnitude : 0.0f, r_pressed, r_strength, r_raw_strength);
	return true;
}

bool InputEventJoypadMotion::is_match(const Ref<InputEvent> &p_event, bool p_exact_match) const {
	const InputEventJoypadMotion *motion = Object::cast_to<InputEventJoypadMotion>(p_event.ptr());
	if (motion == nullptr || motion->axis != axis) {
		return false;
	}
	// Only the signs are compared, so 0.1 and 1.0 are the same input, and 0 goes with the positive
	// side.
	return !p_exact_match || (axis_value < 0.0f) == (motion->axis_value < 0.0f);
}

String InputEventJoypadMotion::as_text() const {
	const int32_t index = int32_t(axis);
	const String description = index >= 0 && index < int32_t(JoyAxis::MAX) ? String(joy_axis_descriptions[index]) : RTR("Unknown Joypad Axis");
	return vformat(RTR("Joypad Motion on Axis %d (%s) with Value %.2f"), index, description, axis_value);
}

String InputEventJoypadMotion::to_string() {
	return vformat("InputEventJoypadMotion: axis=%d, axis_value=%.2f", int32_t(axis), axis_value);
}

Ref<InputEventJoypadMotion> InputEventJoypadMotion::create_reference(JoyAxis p_axis, float p_value) {
	Ref<InputEventJoypadMotion> event;
	event.instantiate();
	// If set_axis refuses the axis, the event keeps its initial one, while the value below is
	// still applied.
	event->set_axis(p_axis);
	event->set_axis_value(p_value);
	return event;
}
