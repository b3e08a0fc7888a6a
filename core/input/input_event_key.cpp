// Key events. A key is identified by the first of its three key fields that is set (the
// layout's key, the physical position, the label), so a binding made by position ignores
// the layout and one made by key ignores the position. Presses must hold at least the
// bound modifiers; releases are not compared against them, so letting go of the modifier
// first still releases the action.

#include "core/input/input_event.h"

#include "core/string/translation_server.h"
#include "core/variant/vformat.h"

// Gives the single-field texts a visible placeholder, so a key that is not set does not come out
// as an empty string.
String InputEventKey::_key_text(Key p_key) {
	if (p_key == Key::NONE) {
		return "(" + RTR("Unset") + ")";
	}
	return get_keycode_string(p_key);
}

// Puts the modifier names in front, joined by a plus sign. An empty key text is returned as it is,
// so the result never ends in a dangling plus sign.
String InputEventKey::_with_modifiers(const String &p_key_text) const {
	if (p_key_text.is_empty()) {
		return p_key_text;
	}
	const String mods = InputEventWithModifiers::as_text();
	return mods.is_empty() ? p_key_text : mods + "+" + p_key_text;
}

// The fields of this event, the binding, decide which field is compared, so the test is not
// symmetric. A binding with only a physical key matches an event that carries all three fields,
// but called the other way round the keycode is compared first and fails against NONE.
bool InputEventKey::_matches_key(const InputEventKey *p_event) const {
	if (keycode != Key::NONE) {
		return keycode == p_event->keycode;
	}
	if (physical_keycode != Key::NONE) {
		// A binding without a location accepts either side of the keyboard. One bound to LEFT
		// refuses RIGHT and also an event whose location is unspecified.
		return physical_keycode == p_event->physical_keycode &&
				(location == KeyLocation::UNSPECIFIED || location == p_event->location);
	}
	if (key_label != Key::NONE) {
		return key_label == p_event->key_label;
	}
	// With no key set there is nothing to compare, so such a binding does not even match another
	// empty event.
	return false;
}

void InputEventKey::set_pressed(bool p_pressed) {
	pressed = p_pressed;
	emit_changed();
}

void InputEventKey::set_keycode(Key p_keycode) {
	keycode = p_keycode;
	emit_changed();
}

void InputEventKey::set_physical_keycode(Key p_keycode) {
	physical_keycode = p_keycode;
	emit_changed();
}

void InputEventKey::set_key_label(Key p_key_label) {
	key_label = p_key_label;
	emit_changed();
}

void InputEventKey::set_unicode(char32_t p_unicode) {
	unicode = p_unicode;
	emit_changed();
}

void InputEventKey::set_location(KeyLocation p_location) {
	location = p_location;
	emit_changed();
}

void InputEventKey::set_echo(bool p_echo) {
	echo = p_echo;
	emit_changed();
}

// Merges key and modifiers into one value, the form that create_reference takes apart again with
// CODE_MASK. The two other getters below do the same for their own fields.
Key InputEventKey::get_keycode_with_modifiers() const {
	return Key(uint32_t(keycode) | uint32_t(int64_t(get_modifiers_mask())));
}

Key InputEventKey::get_physical_keycode_with_modifiers() const {
	return Key(uint32_t(physical_keycode) | uint32_t(int64_t(get_modifiers_mask())));
}

Key InputEventKey::get_key_label_with_modifiers() const {
	return Key(uint32_t(key_label) | uint32_t(int64_t(get_modifiers_mask())));
}

// Tries the fields in the order of _matches_key, so the text names the field that decides a match.
// The suffix shows when that is not the layout's key. An unset key still gets its modifiers in
// front.
String InputEventKey::as_text() const {
	String key_text;
	if (keycode != Key::NONE) {
		key_text = get_keycode_string(keycode);
	} else if (physical_keycode != Key::NONE) {
		key_text = get_keycode_string(physical_keycode) + " (" + RTR("Physical") + ")";
	} else if (key_label != Key::NONE) {
		key_text = get_keycode_string(key_label) + " (Unicode)";
	} else {
		key_text = "(" + RTR("Unset") + ")";
	}
	return _with_modifiers(key_text);
}

// Reads this one field even when another one decides the match. With only a physical key set, the
// result is the unset placeholder.
String InputEventKey::as_text_keycode() const {
	return _with_modifiers(_key_text(keycode));
}

String InputEventKey::as_text_physical_keycode() const {
	return _with_modifiers(_key_text(physical_keycode));
}

String InputEventKey::as_text_key_label() const {
	return _with_modifiers(_key_text(key_label));
}

// These words are not translated. Any other location gives an empty string, which to_string
// replaces with "unspecified".
String InputEventKey::as_text_location() const {
	switch (location) {
		case KeyLocation::LEFT:
			return "left";
		case KeyLocation::RIGHT:
			return "right";
		default:
			return String();
	}
}

// Falls back to the unicode value where as_text falls back to the key label, so an event with only
// a label prints as unset. Known keys show number and name, such as "65 (A)".
String InputEventKey::to_string() {
	String key_text;
	bool physical = false;
	if (keycode != Key::NONE) {
		key_text = String::num_int64(int64_t(keycode)) + " (" + get_keycode_string(keycode) + ")";
	} else if (physical_keycode != Key::NONE) {
		key_text = String::num_int64(int64_t(physical_keycode)) + " (" + get_keycode_string(physical_keycode) + ")";
		physical = true;
	} else if (unicode != 0) {
		key_text = "U+" + String::num_uint64(unicode, 16) + " (" + String::chr(unicode) + ")";
	} else {
		key_text = "(" + RTR("Unset") + ")";
	}
	String mods = InputEventWithModifiers::as_text();
	if (mods.is_empty()) {
		mods = "none";
	}
	String location_text = as_text_location();
	if (location_text.is_empty()) {
		location_text = "unspecified";
	}
	return vformat("InputEventKey: keycode=%s, mods=%s, physical=%s, location=%s, pressed=%s, echo=%s",
			key_text, mods, physical, location_text, is_pressed(), is_echo());
}

// The echo state and the dead zone play no part. A match writes 1 or 0 to both strengths,
// depending on whether the event is a press.
bool InputEventKey::match_action_event(const Ref<InputEvent> &p_event, bool p_exact_match, float, bool *r_pressed,
		float *r_strength, float *r_raw_strength) const {
	const InputEventKey *key = Object::cast_to<InputEventKey>(p_event.ptr());
	if (key == nullptr) {
		return false;
	}
	bool match = _matches_key(key);
	const int64_t action_mask = get_modifiers_mask();
	const int64_t event_mask = key->get_modifiers_mask();
	if (key->is_pressed()) {
		// True when every bound modifier is held; extra ones are allowed. A binding with Ctrl
		// accepts Ctrl+Shift, but a binding with Ctrl+Shift refuses Ctrl alone.
		match = match && (action_mask & event_mask) == action_mask;
	}
	// This also holds for releases: once the modifier is up, the release of the key no longer
	// matches exactly.
	if (p_exact_match) {
		match = match && action_mask == event_mask;
	}
	// Without a match the outputs keep what the caller put there.
	if (match) {
		const bool key_pressed = key->is_pressed();
		const float strength = key_pressed ? 1.0f : 0.0f;
		if (r_pressed != nullptr) {
			*r_pressed = key_pressed;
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

// Compares two bindings or events as inputs and ignores their press state. Without an exact match
// the modifiers are not looked at, which is looser than match_action_event.
bool InputEventKey::is_match(const Ref<InputEvent> &p_event, bool p_exact_match) const {
	const InputEventKey *key = Object::cast_to<InputEventKey>(p_event.ptr());
	if (key == nullptr || !_matches_key(key)) {
		return false;
	}
	return !p_exact_match || int64_t(get_modifiers_mask()) == int64_t(key->get_modifiers_mask());
}

Ref<InputEventKey> InputEventKey::create_reference(Key p_keycode_with_modifier_masks, bool p_physical) {
	Ref<InputEventKey> event;
	event.instantiate();

	const uint32_t value = uint32_t(p_keycode_with_modifier_masks);
	// Removes the modifier bits, which would otherwise make the key differ from the one an event
	// carries.
	const Key code = Key(value & uint32_t(KeyModifierMask::CODE_MASK));
	if (p_physical) {
		event->set_physical_keycode(code);
	} else {
		event->set_keycode(code);
	}
	const uint32_t code_point = uint32_t(code);
	// Only values that are valid Unicode characters are stored: the surrogates 0xD800 to 0xDFFF
	// and anything above 0x10FFFF are left out. Code 65 thus also sets the character A, while a
	// key code beyond the range keeps the initial unicode value.
	if (code_point < 0xD800 || (code_point >= 0xE000 && code_point <= 0x10FFFF)) {
		event->set_unicode(char32_t(code_point));
	}

	if ((value & uint32_t(KeyModifierMask::SHIFT)) != 0) {
		event->set_shift_pressed(true);
	}
	if ((value & uint32_t(KeyModifierMask::ALT)) != 0) {
		event->set_alt_pressed(true);
	}
	const bool ctrl = (value & uint32_t(KeyModifierMask::CTRL)) != 0;
	const bool meta = (value & uint32_t(KeyModifierMask::META)) != 0;
	// Autoremapping chooses between Ctrl and Meta by itself, so this branch returns before either
	// is set explicitly. Shift and Alt are already applied above and combine with it.
	if ((value & uint32_t(KeyModifierMask::CMD_OR_CTRL)) != 0) {
		event->set_command_or_control_autoremap(true);
		if (ctrl || meta) {
			WARN_PRINT("Invalid Key Modifiers: Command or Control autoremapping is enabled, Meta and Control values are ignored!");
		}
		return event;
	}
	if (ctrl) {
		event->set_ctrl_pressed(true);
	}
	if (meta) {
		event->set_meta_pressed(true);
	}
	return event;
}
