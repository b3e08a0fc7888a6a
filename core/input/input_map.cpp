// InputMap's action table and matching: the device filter and first-match rule over each
// action's stored events, name suggestions for missing actions, and the load from the
// project settings.

#include "core/input/input_map.h"

#include "core/config/project_settings.h"
#include "core/variant/vformat.h"

// Answers whether an input event belongs to a named action and keeps the table that decides it.
// Adding, testing and erasing a binding search an action's list through input_map_find_event with
// exact matching, while event_is_action and event_get_index go through event_get_action_status,
// which passes on the caller's choice. The table is filled by add_action and then
// action_add_event, in that order, because an event for an unknown action is rejected. Most
// failures on a missing action report the text built by suggest_actions.
InputMap *InputMap::singleton = nullptr;
// Raised before use in add_action, so the first action gets id 1 and 0 stays the mark of an Action
// that was never added. Clearing the table does not reset it.
int32_t InputMap::last_action_id = 0;
InputMap::InputStateHooks InputMap::input_state_hooks;

namespace {

// The first stored event that p_event matches, writing that event's outputs only, and its
// position, which counts every stored event, also those the device filter skips; null
// when none matches.
const Ref<InputEvent> *input_map_find_event(const InputMap::Action &p_action, const Ref<InputEvent> &p_event, bool p_exact_match,
		bool *r_pressed = nullptr, float *r_strength = nullptr, float *r_raw_strength = nullptr, int32_t *r_position = nullptr) {
	// Callers read the null result as "no match", so action_has_event answers false for a null
	// event after the report.
	ERR_FAIL_COND_V(p_event.is_null(), nullptr);
	const int32_t device = p_event->get_device();
	int32_t position = 0;
	for (const Ref<InputEvent> &stored : p_action.inputs) {
		const int32_t stored_device = stored->get_device();
		// The wildcard works one way: a stored ALL_DEVICES event takes an incoming event of device
		// 3, but a stored device 0 event does not take an incoming ALL_DEVICES one. The device
		// test comes first, so a skipped event never gets to write the outputs.
		if ((stored_device == InputMap::ALL_DEVICES || stored_device == device) &&
				stored->match_action_event(p_event, p_exact_match, p_action.deadzone, r_pressed, r_strength, r_raw_strength)) {
			// Written only on a match; otherwise the caller's starting value stays, such as the -1
			// in event_get_index.
			if (r_position != nullptr) {
				*r_position = position;
			}
			// Points at the list's own element, so it is valid only until that element is erased.
			return &stored;
		}
		position++;
	}
	return nullptr;
}

} // namespace

InputMap::InputMap() {
	// A second map reports and leaves the first one registered.
	ERR_FAIL_COND_MSG(singleton, "Singleton in InputMap already exist.");
	singleton = this;
}

InputMap::~InputMap() {
	// Destroying a map that was refused registration must not unregister the one in use.
	if (singleton == this) {
		singleton = nullptr;
	}
}

bool InputMap::has_action(const StringName &p_action) const {
	return input_map.has(p_action);
}

List<StringName> InputMap::get_actions() const {
	List<StringName> actions;
	for (const auto &entry : input_map) {
		actions.push_back(entry.key);
	}
	return actions;
}

TypedArray<StringName> InputMap::_get_actions() {
	TypedArray<StringName> actions;
	for (const auto &entry : input_map) {
		actions.push_back(entry.key);
	}
	return actions;
}

String InputMap::suggest_actions(const StringName &p_action) const {
	const String asked = p_action;
	StringName best_name;
	float best_score = 0.0f;
	for (const auto &entry : input_map) {
		const float score = String(entry.key).similarity(asked);
		// The strict comparison keeps the earliest inserted action on a tie, and a score of 0
		// never names a candidate.
		if (score > best_score) {
			best_score = score;
			best_name = entry.key;
		}
	}
	String message = vformat("The InputMap action \"%s\" doesn't exist.", p_action);
	// A best score of 0.35 gives the plain message, 0.4 or more adds the suggestion. An empty
	// table stays at 0 and suggests nothing.
	if (best_score >= 0.4f) {
		message += vformat(" Did you mean \"%s\"?", best_name);
	}
	return message;
}

void InputMap::add_action(const StringName &p_action, float p_deadzone) {
	// A duplicate name leaves the existing action, its events and its id untouched, and uses up no
	// new id.
	ERR_FAIL_COND_MSG(input_map.has(p_action), vformat("InputMap already has action \"%s\".", String(p_action)));
	Action action;
	action.id = ++last_action_id;
	action.deadzone = p_deadzone;
	input_map.insert(p_action, action);
}

// Forwards its arguments unchanged; the different default dead zone comes from the binding, not
// from here.
void InputMap::_add_action_bind_compat(const StringName &p_action, float p_deadzone) {
	add_action(p_action, p_deadzone);
}

void InputMap::erase_action(const StringName &p_action) {
	ERR_FAIL_COND_MSG(!input_map.has(p_action), suggest_actions(p_action));
	input_map.erase(p_action);
}

float InputMap::action_get_deadzone(const StringName &p_action) {
	// The 0.0 returned for a missing action can also be a real dead zone, so has_action is what
	// tells the two apart.
	ERR_FAIL_COND_V_MSG(!input_map.has(p_action), 0.0f, suggest_actions(p_action));
	return input_map[p_action].deadzone;
}

void InputMap::action_set_deadzone(const StringName &p_action, float p_deadzone) {
	ERR_FAIL_COND_MSG(!input_map.has(p_action), suggest_actions(p_action));
	// Matching reads the dead zone on each call, so the new value applies from the next event on.
	input_map[p_action].deadzone = p_deadzone;
}

void InputMap::action_add_event(const StringName &p_action, const Ref<InputEvent> &p_event) {
	ERR_FAIL_COND_MSG(p_event.is_null(), "It's not a reference to a valid InputEvent object.");
	ERR_FAIL_COND_MSG(!input_map.has(p_action), suggest_actions(p_action));
	Action &action = input_map[p_action];
	// The device filter makes this check depend on order: with a key stored for ALL_DEVICES, the
	// same key for device 0 counts as bound, but with device 0 stored first, the ALL_DEVICES one
	// is still appended.
	if (input_map_find_event(action, p_event, true) != nullptr) {
		return; // Already bound.
	}
	action.inputs.push_back(p_event);
}

bool InputMap::action_has_event(const StringName &p_action, const Ref<InputEvent> &p_event) {
	ERR_FAIL_COND_V_MSG(!input_map.has(p_action), false, suggest_actions(p_action));
	return input_map_find_event(input_map[p_action], p_event, true) != nullptr;
}

void InputMap::action_erase_event(const StringName &p_action, const Ref<InputEvent> &p_event) {
	ERR_FAIL_COND_MSG(!input_map.has(p_action), suggest_actions(p_action));
	Action &action = input_map[p_action];
	int32_t position = 0;
	// The search returns the stored reference, but erasing needs the list element, so the position
	// is fetched too and walked to from the front: position 2 takes two next() steps.
	const Ref<InputEvent> *found = input_map_find_event(action, p_event, true, nullptr, nullptr, nullptr, &position);
	if (found == nullptr) {
		return;
	}
	List<Ref<InputEvent>>::Element *element = action.inputs.front();
	for (int32_t i = 0; i < position; i++) {
		element = element->next();
	}
	DEV_ASSERT(element != nullptr && element->get() == *found);
	// Ends the life of what found points to; it must not be read after this.
	action.inputs.erase(element);

	const InputStateHooks &hooks = input_state_hooks;
	// With the binding gone, letting go of its key may no longer match the action and could leave
	// it pressed, so it is released here. Both hooks must be installed.
	if (hooks.is_action_pressed != nullptr && hooks.action_release != nullptr && hooks.is_action_pressed(p_action)) {
		hooks.action_release(p_action);
	}
}

void InputMap::action_erase_events(const StringName &p_action) {
	ERR_FAIL_COND_MSG(!input_map.has(p_action), suggest_actions(p_action));
	// The action itself stays, with its id and dead zone, so has_action remains true.
	input_map[p_action].inputs.clear();
}

const List<Ref<InputEvent>> *InputMap::get_action_event_list(const StringName &p_action) {
	const Action *action = input_map.getptr(p_action);
	// Points into the table, so it must not be kept across erase_action or a reload.
	return action != nullptr ? &action->inputs : nullptr;
}

TypedArray<InputEvent> InputMap::_action_get_events(const StringName &p_action) {
	TypedArray<InputEvent> events;
	const Action *action = input_map.getptr(p_action);
	if (action != nullptr) {
		for (const Ref<InputEvent> &event : action->inputs) {
			events.push_back(Variant(event.ptr()));
		}
	}
	return events;
}

bool InputMap::event_get_action_status(const Ref<InputEvent> &p_event, const StringName &p_action, bool p_exact_match,
		bool *r_pressed, float *r_strength, float *r_raw_strength, int32_t *r_event_index) const {
	const Action *E = input_map.getptr(p_action);
	ERR_FAIL_COND_V_MSG(!E, false, suggest_actions(p_action));

	// An InputEventAction names its action directly, so the stored events, the device filter and
	// the dead zone play no part in its answer.
	const InputEventAction *action_event = Object::cast_to<InputEventAction>(p_event.ptr());
	if (action_event != nullptr) {
		const bool action_pressed = action_event->is_pressed();
		const float strength = action_pressed ? action_event->get_strength() : 0.0f;
		if (r_pressed != nullptr) {
			*r_pressed = action_pressed;
		}
		if (r_strength != nullptr) {
			*r_strength = strength;
		}
		if (r_raw_strength != nullptr) {
			*r_raw_strength = strength;
		}
		if (r_event_index != nullptr) {
			// An event without an index of its own gets the list size, one past the last stored
			// position: 3 for an action with three events.
			const int32_t index = action_event->get_event_index();
			*r_event_index = index >= 0 ? index : E->inputs.size();
		}
		// The outputs above are filled even when the names differ, so they mean something only
		// when this returns true.
		return action_event->get_action() == p_action;
	}

	return input_map_find_event(*E, p_event, p_exact_match, r_pressed, r_strength, r_raw_strength, r_event_index) != nullptr;
}

bool InputMap::event_is_action(const Ref<InputEvent> &p_event, const StringName &p_action, bool p_exact_match) const {
	return event_get_action_status(p_event, p_action, p_exact_match);
}

int32_t InputMap::event_get_index(const Ref<InputEvent> &p_event, const StringName &p_action, bool p_exact_match) const {
	int32_t index = -1;
	const bool valid = event_get_action_status(p_event, p_action, p_exact_match, nullptr, nullptr, nullptr, &index);
	// The index may have been written for an event of another action, so it counts only with a
	// true status.
	return valid ? index : -1;
}

void InputMap::load_from_project_settings() {
	// Clearing comes before the settings check, so a failed load leaves an empty table.
	input_map.clear();

	ProjectSettings *settings = ProjectSettings::get_singleton();
	ERR_FAIL_NULL_MSG(settings, "The input actions are read from the project settings: create ProjectSettings first.");
	List<PropertyInfo> properties;
	settings->get_property_list(&properties);

	for (const PropertyInfo &property : properties) {
		const String &name = property.name;
		if (!name.begins_with("input/")) {
			continue;
		}
		// Cuts at the first slash only: "input/menu/open" becomes the action "menu/open".
		const String action_name = name.substr(name.find("/") + 1);
		const Dictionary action = settings->get_setting_with_override(name);
		const float deadzone = action.has("deadzone") ? float(action["deadzone"]) : DEFAULT_DEADZONE;
		// A missing or non-array "events" value still yields an action, just without bindings.
		const Variant events_value = action.get("events", Variant());
		const Array events = events_value.get_type() == Variant::ARRAY ? Array(events_value) : Array();

		add_action(action_name, deadzone);
		for (int64_t i = 0; i < events.size(); i++) {
			const Ref<InputEvent> event = Ref<InputEvent>(Object::cast_to<InputEvent>(events[i].get_live_object()));
			// Entries that are not input events are skipped here, without the error that
			// action_add_event would report for a null one.
			if (event.is_valid()) {
				action_add_event(action_name, event);
			}
		}
	}
}
