// InputEvent's shared behaviour: the device, the action queries (which ask the input map),
// the window id, and the modifier flags with the command-or-control autoremap.

#include "core/input/input_event.h"

#include "core/input/input_map.h"
#include "core/object/property_info.h"

// --- InputEvent ---

void InputEvent::set_device(int32_t p_device) {
	device = p_device;
	emit_changed();
}

bool InputEvent::is_action(const StringName &p_action, bool p_exact_match) const {
	InputMap *map = InputMap::get_singleton();
	ERR_FAIL_NULL_V_MSG(map, false, "The input map does not exist yet: no action can be asked about.");
	return map->event_is_action(Ref<InputEvent>(const_cast<InputEvent *>(this)), p_action, p_exact_match);
}

bool InputEvent::is_action_pressed(const StringName &p_action, bool p_allow_echo, bool p_exact_match) const {
	InputMap *map = InputMap::get_singleton();
	ERR_FAIL_NULL_V_MSG(map, false, "The input map does not exist yet: no action can be asked about.");
	bool pressed_state = false;
	const bool valid = map->event_get_action_status(Ref<InputEvent>(const_cast<InputEvent *>(this)), p_action, p_exact_match, &pressed_state);
	return valid && pressed_state && (p_allow_echo || !is_echo());
}

bool InputEvent::is_action_released(const StringName &p_action, bool p_exact_match) const {
	InputMap *map = InputMap::get_singleton();
	ERR_FAIL_NULL_V_MSG(map, false, "The input map does not exist yet: no action can be asked about.");
	bool pressed_state = false;
	const bool valid = map->event_get_action_status(Ref<InputEvent>(const_cast<InputEvent *>(this)), p_action, p_exact_match, &pressed_state);
	return valid && !pressed_state;
}

float InputEvent::get_action_strength(const StringName &p_action, bool p_exact_match) const {
	InputMap *map = InputMap::get_singleton();
	ERR_FAIL_NULL_V_MSG(map, 0.0f, "The input map does not exist yet: no action can be asked about.");
	float strength = 0.0f;
	const bool valid = map->event_get_action_status(Ref<InputEvent>(const_cast<InputEvent *>(this)), p_action, p_exact_match, nullptr, &strength);
	return valid ? strength : 0.0f;
}

float InputEvent::get_action_raw_strength(const StringName &p_action, bool p_exact_match) const {
	InputMap *map = InputMap::get_singleton();
	ERR_FAIL_NULL_V_MSG(map, 0.0f, "The input map does not exist yet: no action can be asked about.");
	float raw_strength = 0.0f;
	const bool valid = map->event_get_action_status(Ref<InputEvent>(const_cast<InputEvent *>(this)), p_action, p_exact_match, nullptr, nullptr, &raw_strength);
	return valid ? raw_strength : 0.0f;
}

Ref<InputEvent> InputEvent::xformed_by(const Transform2D &, const Vector2 &) const {
	return Ref<InputEvent>(const_cast<InputEvent *>(this));
}

bool InputEvent::match_action_event(const Ref<InputEvent> &, bool, float, bool *, float *, float *) const {
	return false;
}

bool InputEvent::is_match(const Ref<InputEvent> &, bool) const {
	return false;
}

bool InputEvent::accumulate(const Ref<InputEvent> &) {
	return false;
}

// --- InputEventFromWindow ---

void InputEventFromWindow::set_window_id(int64_t p_id) {
	window_id = p_id;
	emit_changed();
}

// --- InputEventWithModifiers ---

void InputEventWithModifiers::set_command_or_control_autoremap(bool p_enabled) {
	command_or_control_autoremap = p_enabled;
	if (p_enabled) {
		const bool meta = is_command_key_meta();
		meta_pressed = meta;
		ctrl_pressed = !meta;
	} else {
		ctrl_pressed = false;
		meta_pressed = false;
	}
	emit_changed();
}

bool InputEventWithModifiers::is_command_or_control_pressed() const {
	return is_command_key_meta() ? meta_pressed : ctrl_pressed;
}

void InputEventWithModifiers::set_shift_pressed(bool p_pressed) {
	shift_pressed = p_pressed;
	emit_changed();
}

void InputEventWithModifiers::set_alt_pressed(bool p_pressed) {
	alt_pressed = p_pressed;
	emit_changed();
}

void InputEventWithModifiers::set_ctrl_pressed(bool p_pressed) {
	ERR_FAIL_COND_MSG(command_or_control_autoremap, "Command or Control autoremapping is enabled, cannot set Control directly!");
	ctrl_pressed = p_pressed;
	emit_changed();
}

void InputEventWithModifiers::set_meta_pressed(bool p_pressed) {
	ERR_FAIL_COND_MSG(command_or_control_autoremap, "Command or Control autoremapping is enabled, cannot set Meta directly!");
	meta_pressed = p_pressed;
	emit_changed();
}

BitField<KeyModifierMask> InputEventWithModifiers::get_modifiers_mask() const {
	BitField<KeyModifierMask> mask;
	if (ctrl_pressed) {
		mask.set_flag(KeyModifierMask::CTRL);
	}
	if (shift_pressed) {
		mask.set_flag(KeyModifierMask::SHIFT);
	}
	if (alt_pressed) {
		mask.set_flag(KeyModifierMask::ALT);
	}
	if (meta_pressed) {
		mask.set_flag(KeyModifierMask::META);
	}
	if (command_or_control_autoremap) {
		mask.set_flag(is_command_key_meta() ? KeyModifierMask::META : KeyModifierMask::CTRL);
	}
	return mask;
}

void InputEventWithModifiers::set_modifiers_from_event(const InputEventWithModifiers *p_event) {
	ERR_FAIL_NULL(p_event);
	set_alt_pressed(p_event->is_alt_pressed());
	set_shift_pressed(p_event->is_shift_pressed());
	set_ctrl_pressed(p_event->is_ctrl_pressed());
	set_meta_pressed(p_event->is_meta_pressed());
}

String InputEventWithModifiers::as_text() const {
	String text;
	const auto add = [&text](Key p_key) {
		if (!text.is_empty()) {
			text += "+";
		}
		text += find_key_name(p_key);
	};
	if (ctrl_pressed) {
		add(Key::CTRL);
	}
	if (shift_pressed) {
		add(Key::SHIFT);
	}
	if (alt_pressed) {
		add(Key::ALT);
	}
	if (meta_pressed) {
		add(Key::META);
	}
	return text;
}

void InputEventWithModifiers::_validate_property(PropertyInfo &p_property) const {
	// Stored data never holds the autoremap together with Ctrl or Meta, so loading never
	// reaches the refused setters.
	if (command_or_control_autoremap) {
		if (p_property.name == "meta_pressed" || p_property.name == "ctrl_pressed") {
			p_property.usage ^= PROPERTY_USAGE_STORAGE;
		}
	} else if (p_property.name == "command_or_control_autoremap") {
		p_property.usage ^= PROPERTY_USAGE_STORAGE;
	}
}
