#pragma once
// InputMap: the registry of named input actions. Each action has a dead zone and an
// ordered list of events, any of which triggers it. The map answers one question for the
// rest of the engine: does this incoming event belong to that action, and if so, is it
// pressed, how strongly, and which of the action's events matched.
//
// The map does not decide whether two events match: each stored event does
// (InputEvent::match_action_event), with the incoming event as the argument. The map owns
// the device filter, the first-match rule, the dead zone and the table. The table keeps
// insertion order, which callers see (get_actions, the order in which actions are visited
// for each event, and the tie-break of name suggestions).
//
// The built-in "ui_" actions (input_map_builtins.cpp) reach the table through the project
// settings, which define one "input/" setting per built-in entry while a map exists.
//
// Threads: no lock of its own. Start-up code and the main thread change the table; the
// input singleton matches on the thread that flushes events.

#include "core/input/input_event.h"
#include "core/object/object.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/variant/typed_array.h"

class InputMap : public Object {
	VXCLASS(InputMap, Object);

public:
	// A stored event of this device takes part in matching for events of every device.
	static constexpr int32_t ALL_DEVICES = -1;
	static constexpr float DEFAULT_DEADZONE = 0.2f;

	struct Action {
		int32_t id = 0; // From one program-wide counter: never reused.
		float deadzone = DEFAULT_DEADZONE;
		List<Ref<InputEvent>> inputs;
	};

	// The input state's side of erasing a bound event: the input singleton sits beside this
	// map and comes later in start-up, so it installs these; until then nothing is released.
	struct InputStateHooks {
		bool (*is_action_pressed)(const StringName &p_action) = nullptr;
		void (*action_release)(const StringName &p_action) = nullptr;
	};
	static void set_input_state_hooks(const InputStateHooks &p_hooks) { input_state_hooks = p_hooks; }

private:
	static InputMap *singleton;
	static int32_t last_action_id;
	static InputStateHooks input_state_hooks;

	HashMap<StringName, Action> input_map;
	// The built-in table and the same with platform variants resolved; each built on its
	// first request and kept for the life of the map.
	HashMap<String, List<Ref<InputEvent>>> default_builtin_cache;
	HashMap<String, List<Ref<InputEvent>>> default_builtin_with_overrides_cache;

	TypedArray<StringName> _get_actions();
	TypedArray<InputEvent> _action_get_events(const StringName &p_action);
	void _add_action_bind_compat(const StringName &p_action, float p_deadzone);

protected:
	static void _bind_methods();
	static void _bind_compatibility_methods();

public:
	static InputMap *get_singleton() { return singleton; }

	bool has_action(const StringName &p_action) const;
	List<StringName> get_actions() const;
	void add_action(const StringName &p_action, float p_deadzone = DEFAULT_DEADZONE);
	void erase_action(const StringName &p_action);

	float action_get_deadzone(const StringName &p_action);
	void action_set_deadzone(const StringName &p_action, float p_deadzone);
	void action_add_event(const StringName &p_action, const Ref<InputEvent> &p_event);
	bool action_has_event(const StringName &p_action, const Ref<InputEvent> &p_event);
	void action_erase_event(const StringName &p_action, const Ref<InputEvent> &p_event);
	void action_erase_events(const StringName &p_action);

	// Read access to the stored events; null for a missing action, without a report.
	const List<Ref<InputEvent>> *get_action_event_list(const StringName &p_action);
	// A new array of the stored events; empty for a missing action, without a report.
	TypedArray<InputEvent> action_get_events(const StringName &p_action) { return _action_get_events(p_action); }
	const HashMap<StringName, Action> &get_action_map() const { return input_map; }

	// Whether p_event belongs to the action, with the outputs of the matching stored event
	// (an InputEventAction answers from its own fields).
	bool event_get_action_status(const Ref<InputEvent> &p_event, const StringName &p_action, bool p_exact_match = false,
			bool *r_pressed = nullptr, float *r_strength = nullptr, float *r_raw_strength = nullptr, int32_t *r_event_index = nullptr) const;
	bool event_is_action(const Ref<InputEvent> &p_event, const StringName &p_action, bool p_exact_match = false) const;
	// The index of the matching stored event, or -1.
	int32_t event_get_index(const Ref<InputEvent> &p_event, const StringName &p_action, bool p_exact_match = false) const;

	// The message for a missing action, with the most similar action name when one is close.
	String suggest_actions(const StringName &p_action) const;

	// Rebuilds the table from the "input/" project settings.
	void load_from_project_settings();
	// Builds the table from the built-in actions resolved for the running platform (key
	// events only).
	void load_default();

	// The built-in "ui_" table, entries in their order with platform variants under their
	// own names ("ui_text_delete_word.macos").
	const HashMap<String, List<Ref<InputEvent>>> &get_builtins();
	// The built-in table with the variants of the running platform in place of their base
	// entries.
	const HashMap<String, List<Ref<InputEvent>>> &get_builtins_with_overrides();

	InputMap();
	~InputMap() override;
};
