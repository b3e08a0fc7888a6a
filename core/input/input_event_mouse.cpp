// Mouse button and motion events. Buttons match actions by index and modifiers like keys
// do; motion never triggers an action but merges with the next buffered motion of the same
// window and held state, summing the relative movement.

#include "core/input/input_event.h"

#include "core/string/translation_server.h"
#include "core/variant/vformat.h"

namespace {

// Indexed by button number minus one.
const char *const mouse_button_descriptions[] = {
	"Left Mouse Button",
	"Right Mouse Button",
	"Middle Mouse Button",
	"Mouse Wheel Up",
	"Mouse Wheel Down",
	"Mouse Wheel Left",
	"Mouse Wheel Right",
	"Mouse Thumb Button 1",
	"Mouse Thumb Button 2",
};
// mouse_button_description relies on this count: its upper bound of 9 is the number of the last
// entry.
static_assert(sizeof(mouse_button_descriptions) / sizeof(mouse_button_descriptions[0]) == size_t(MouseButton::XBUTTON2),
		"one description per named button");

// Returns null for numbers outside 1 to 9, so callers must check before using the text. Button 1
// reads entry 0 and button 9 reads entry 8.
const char *mouse_button_description(MouseButton p_button) {
	const int32_t number = int32_t(p_button);
	return number >= 1 && number <= 9 ? mouse_button_descriptions[number - 1] : nullptr;
}

} // namespace

// --- InputEventMouse ---

void InputEventMouse::set_button_mask(BitField<MouseButtonMask> p_mask) {
	button_mask = p_mask;
	emit_changed();
}

// Copies what buttons and motion share. Only the position is transformed; the global position
// stays in its own space. The offset is added first: position (10, 5) with offset (2, 0) and a
// scale of 2 becomes (24, 10). Metadata is not included, so each xformed_by copies it itself.
void InputEventMouse::_copy_mouse_fields_to(InputEventMouse *r_event, const Transform2D &p_xform, const Vector2 &p_local_ofs) const {
	r_event->set_device(get_device());
	r_event->set_window_id(get_window_id());
	r_event->set_modifiers_from_event(this);
	r_event->set_position(p_xform.xform(position + p_local_ofs));
	r_event->set_global_position(global_position);
	r_event->set_button_mask(button_mask);
}

// --- InputEventMouseButton ---

void InputEventMouseButton::set_button_index(MouseButton p_index) {
	button_index = p_index;
	emit_changed();
}

// Every field that belongs to the button event must be copied here by hand. A field added to the
// class but not to this list would fall back to its default as soon as the event is transformed.
Ref<InputEvent> InputEventMouseButton::xformed_by(const Transform2D &p_xform, const Vector2 &p_local_ofs) const {
	Ref<InputEventMouseButton> event;
	event.instantiate();
	_copy_mouse_fields_to(event.ptr(), p_xform, p_local_ofs);
	event->set_pressed(pressed);
	event->set_canceled(canceled);
	event->set_double_click(double_click);
	event->set_factor(factor);
	event->set_button_index(button_index);
	event->copy_meta_from(this);
	return event;
}

// Called on the binding with the incoming event as the argument. Position and double click do not
// matter, and the dead zone has no meaning for a button.
bool InputEventMouseButton::match_action_event(const Ref<InputEvent> &p_event, bool p_exact_match, float, bool *r_pressed,
		float *r_strength, float *r_raw_strength) const {
	const InputEventMouseButton *button = Object::cast_to<InputEventMouseButton>(p_event.ptr());
	if (button == nullptr) {
		return false;
	}
	bool match = button_index == button->button_index;
	const int64_t action_mask = get_modifiers_mask();
	const int64_t event_mask = button->get_modifiers_mask();
	if (button->is_pressed()) {
		// Extra modifiers do not prevent a press. A release skips this test, so an action started
		// with Ctrl and a click still ends when Ctrl is let go first.
		match = match && (action_mask & event_mask) == action_mask;
	}
	// Demands the same modifiers for presses and releases alike.
	if (p_exact_match) {
		match = match && action_mask == event_mask;
	}
	// The outputs are written only on a match; otherwise the caller's values remain.
	if (match) {
		const bool button_pressed = button->is_pressed();
		const float strength = button_pressed ? 1.0f : 0.0f;
		if (r_pressed != nullptr) {
			*r_pressed = button_pressed;
		}
		if (r_strength != nullptr) {
			*r_strength = strength;
		}
		if (r_raw_strength != nullptr) {
			*r_raw_strength = strength;
		}
	}
	return match;
}

// Presses and releases of one button are the same input here. Modifiers count only for an exact
// match.
bool InputEventMouseButton::is_match(const Ref<InputEvent> &p_event, bool p_exact_match) const {
	const InputEventMouseButton *button = Object::cast_to<InputEventMouseButton>(p_event.ptr());
	if (button == nullptr || button_index != button->button_index) {
		return false;
	}
	return !p_exact_match || int64_t(get_modifiers_mask()) == int64_t(button->get_modifiers_mask());
}

String InputEventMouseButton::as_text() const {
	String text = InputEventWithModifiers::as_text();
	if (!text.is_empty()) {
		text += "+";
	}
	const char *description = mouse_button_description(button_index);
	if (description != nullptr) {
		// The table holds the untranslated source texts, so the translation is looked up here at
		// the time of use.
		text += RTR(description);
	} else {
		// A button without a description is shown by its number: button 12 becomes "Button #12".
		text += RTR("Button") + " #" + String::num_int64(int64_t(button_index));
	}
	if (double_click) {
		text += " (" + RTR("Double Click") + ")";
	}
	return text;
}

String InputEventMouseButton::to_string() {
	String button_text = String::num_int64(int64_t(button_index));
	const char *description = mouse_button_description(button_index);
	if (description != nullptr) {
		// The description stays untranslated here, unlike in as_text.
		button_text += vformat(" (%s)", description);
	}
	String mods = InputEventWithModifiers::as_text();
	if (mods.is_empty()) {
		mods = "none";
	}
	const String first = vformat("button_index=%s, mods=%s", button_text, mods);
	return vformat("InputEventMouseButton: %s, pressed=%s, canceled=%s, position=(%s), button_mask=%d, double_click=%s",
			first, is_pressed(), canceled, get_position(), int64_t(get_button_mask()), double_click);
}

// --- InputEventMouseMotion ---

Ref<InputEvent> InputEventMouseMotion::xformed_by(const Transform2D &p_xform, const Vector2 &p_local_ofs) const {
	Ref<InputEventMouseMotion> event;
	event.instantiate();
	_copy_mouse_fields_to(event.ptr(), p_xform, p_local_ofs);
	event->set_pressure(pressure);
	event->set_pen_inverted(pen_inverted);
	event->set_tilt(tilt);
	// Movement and velocity are differences, so only the basis applies. With a scale of 2 and an
	// origin of (100, 0), a movement of (3, 1) becomes (6, 2); a full transform would add the
	// origin and give (106, 2).
	event->set_relative(p_xform.basis_xform(relative));
	// The screen_* values are measured on the screen and stay independent of the receiver's
	// transform.
	event->set_screen_relative(screen_relative);
	event->set_velocity(p_xform.basis_xform(velocity));
	event->set_screen_velocity(screen_velocity);
	event->copy_meta_from(this);
	return event;
}

String InputEventMouseMotion::as_text() const {
	return vformat(RTR("Mouse motion at position (%s) with velocity (%s)"), get_position(), velocity);
}

String InputEventMouseMotion::to_string() {
	const int64_t mask = get_button_mask();
	String mask_text = String::num_int64(mask);
	// Listed in this order, whatever the bit order: left, middle, right, then the extras.
	static const MouseButton listed[] = { MouseButton::LEFT, MouseButton::MIDDLE, MouseButton::RIGHT, MouseButton::XBUTTON1, MouseButton::XBUTTON2 };
	for (MouseButton button : listed) {
		// The mask holds one bit per button, so the button number has to be converted first. Bits
		// of buttons outside the list, such as the wheel, show up only in the number.
		if ((mask & int64_t(mouse_button_to_mask(button))) != 0) {
			mask_text += vformat(" (%s)", mouse_button_description(button));
		}
	}
	const String first = vformat("button_mask=%s, position=(%s), relative=(%s)", mask_text, get_position(), relative);
	return vformat("InputEventMouseMotion: %s, velocity=(%s), pressure=%.2f, tilt=(%s), pen_inverted=(%s)",
			first, velocity, pressure, tilt, pen_inverted);
}

// Folds a later motion into this one. On false nothing has been changed and the caller has to keep
// both events; on true the later one is fully absorbed and must not be delivered as well, or its
// movement would count twice.
bool InputEventMouseMotion::accumulate(const Ref<InputEvent> &p_event) {
	const InputEventMouseMotion *motion = Object::cast_to<InputEventMouseMotion>(p_event.ptr());
	if (motion == nullptr) {
		return false;
	}
	// Merging across a change of any of these would hide the change from receivers: a drag that
	// begins halfway through would appear to have covered the whole distance. The device is not
	// compared.
	if (get_window_id() != motion->get_window_id() || canceled != motion->canceled || is_pressed() != motion->is_pressed() ||
			int64_t(get_button_mask()) != int64_t(motion->get_button_mask()) || is_shift_pressed() != motion->is_shift_pressed() ||
			is_ctrl_pressed() != motion->is_ctrl_pressed() || is_alt_pressed() != motion->is_alt_pressed() ||
			is_meta_pressed() != motion->is_meta_pressed()) {
		return false;
	}
	// Position and velocity describe a moment, so the later event replaces them. Pressure, tilt
	// and the inverted pen state keep this event's values.
	set_position(motion->get_position());
	set_global_position(motion->get_global_position());
	velocity = motion->velocity;
	screen_velocity = motion->screen_velocity;
	// Distances add up, so no movement is lost: (2, 0) followed by (3, -1) gives (5, -1).
	relative += motion->relative;
	screen_relative += motion->screen_relative;
	return true;
}
