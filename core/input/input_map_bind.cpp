// InputMap's script face. An older form of add_action, with a dead zone of 0.5 by default,
// stays for native extensions built against it.

#include "core/input/input_map.h"

#include "core/object/class_db.h"
#include "core/object/method_bind_templates.h"

// Registers the map's methods for scripts and extensions. _bind_methods binds the current set and
// ends by calling _bind_compatibility_methods, which registers the older add_action under the same
// name through _add_action_bind_compat, so that the two forms can carry different default dead
// zones.
void InputMap::_bind_compatibility_methods() {
	const Variant deadzone = 0.5f;
	const Variant *defaults[] = { &deadzone };
	ClassDB::bind_methodfi(METHOD_FLAGS_DEFAULT, create_method_bind(&InputMap::_add_action_bind_compat), true, "add_action", defaults, 1);
}

void InputMap::_bind_methods() {
	ClassDB::bind_method("has_action", &InputMap::has_action);
	// Bound to the typed-array form, since the public get_actions returns an engine List;
	// action_get_events is bound to its private counterpart too.
	ClassDB::bind_method("get_actions", &InputMap::_get_actions);
	ClassDB::bind_method("add_action", &InputMap::add_action, DEFAULT_DEADZONE);
	ClassDB::bind_method("erase_action", &InputMap::erase_action);
	ClassDB::bind_method("action_set_deadzone", &InputMap::action_set_deadzone);
	ClassDB::bind_method("action_get_deadzone", &InputMap::action_get_deadzone);
	ClassDB::bind_method("action_add_event", &InputMap::action_add_event);
	ClassDB::bind_method("action_has_event", &InputMap::action_has_event);
	ClassDB::bind_method("action_erase_event", &InputMap::action_erase_event);
	ClassDB::bind_method("action_erase_events", &InputMap::action_erase_events);
	ClassDB::bind_method("action_get_events", &InputMap::_action_get_events);
	// The trailing false is the default for p_exact_match.
	ClassDB::bind_method("event_is_action", &InputMap::event_is_action, false);
	ClassDB::bind_method("load_from_project_settings", &InputMap::load_from_project_settings);
	_bind_compatibility_methods();
}
