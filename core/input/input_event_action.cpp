// Action events name an action directly. The input map answers queries about them from
// their own fields; matching another action event compares names only, and the text shown
// is that of the first event bound to the action.

#include "core/input/input_event.h"

#include "core/input/input_map.h"
#include "core/variant/vformat.h"

void InputEventAction::set_strength(float p_strength) {
	strength = CLAMP(p_strength, 0.0f, 1.0f);
}

bool InputEventAction::match_action_event(const Ref<InputEvent> &p_event, bool, float, bool *r_pressed,
		float *r_strength, float *r_raw_strength) const {
	const InputEventAction *other = Object::cast_to<InputEventAction>(p_event.ptr());
	if (other == nullptr || other->action != action) {
		return false;
	}
	const bool action_pressed = other->is_pressed();
	const float value = action_pressed ? 1.0f : 0.0f;
	if (r_pressed != nullptr) {
		*r_pressed = action_pressed;
	}
	if (r_strength != nullptr) {
		*r_strength = value;
	}
	if (r_raw_strength != nullptr) {
		*r_raw_strength = value;
	}
	return true;
}

bool InputEventAction::is_match(const Ref<InputEvent> &p_event, bool p_exact_match) const {
	if (p_event.is_null()) {
		return false;
	}
	InputMap *map = InputMap::get_singleton();
	ERR_FAIL_NULL_V_MSG(map, false, "The input map does not exist yet: no action can be asked about.");
	return map->event_is_action(p_event, action, p_exact_match);
}

String InputEventAction::as_text() const {
	InputMap *map = InputMap::get_singleton();
	if (map == nullptr) {
		return String();
	}
	const List<Ref<InputEvent>> *events = map->get_action_event_list(action);
	if (events == nullptr) {
		return String();
	}
	for (const Ref<InputEvent> &event : *events) {
		if (event.is_valid()) {
			return event->as_text();
		}
	}
	return String();
}

String InputEventAction::to_string() {
	return vformat("InputEventAction: action=\"%s\", pressed=%s", action, is_pressed());
}
