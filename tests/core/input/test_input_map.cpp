// InputMap: the table, the device filter and first-match rule, action events, name
// suggestions, the erase path into the input state, and the load from the settings.

#include "core/input/input_map.h"

#include "tests/core/config/project_settings_test_helpers.h"
#include "tests/core/input/input_test_helpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Drives InputMap through a fresh map per test and reads the result back through its getters.
// Refusals are checked by opening an ErrorCapture, making the call, then comparing the last
// report, so each check has to follow its call directly. The erase path reports to
// InputStateRecord through hooks set on the class, and both outlive a single test, so they are
// reset by hand. The settings path fills project settings first and then has the map rebuild its
// table from them. This helper lists action names in map order, so one comparison covers
// membership and order.
std::vector<std::string> input_action_names(const InputMap *p_map) {
	std::vector<std::string> names;
	for (const StringName &name : p_map->get_actions()) {
		names.push_back(text(name));
	}
	return names;
}

// The input state's side of erasing, recorded.
struct InputStateRecord {
	// The hooks are addresses of static functions and carry no object, so the answer and the log
	// must be static too.
	static bool pressed;
	static std::vector<std::string> released;
	static bool is_action_pressed(const StringName &) { return pressed; }
	static void action_release(const StringName &p_action) { released.push_back(text(p_action)); }
};
bool InputStateRecord::pressed = false;
std::vector<std::string> InputStateRecord::released;

} // namespace

TEST(InputMap, ActionsKeepTheirOrderAndRefuseDuplicates) {
	WithInputMap map;
	map->add_action("ui_accept", 0.3f);
	map->add_action("ui_cancel");
	map->add_action("jump");
	map->action_add_event("ui_accept", input_key(Key::ENTER, false));
	EXPECT_EQ(input_action_names(map.get()), (std::vector<std::string>{ "ui_accept", "ui_cancel", "jump" }));
	EXPECT_FLOAT_EQ(map->action_get_deadzone("ui_cancel"), InputMap::DEFAULT_DEADZONE);

	{
		ErrorCapture capture;
		// The deadzone differs from the first add on purpose: had the refused call replaced the
		// entry, 0.3 would have become 0.9 and the bound event would be gone.
		map->add_action("ui_accept", 0.9f);
		EXPECT_EQ(capture.last().error, "Condition \"input_map.has(p_action)\" is true.");
		EXPECT_EQ(capture.last().message, "InputMap already has action \"ui_accept\".");
	}
	EXPECT_FLOAT_EQ(map->action_get_deadzone("ui_accept"), 0.3f);
	EXPECT_EQ(map->get_action_event_list("ui_accept")->size(), 1);

	map->erase_action("ui_cancel");
	EXPECT_EQ(input_action_names(map.get()), (std::vector<std::string>{ "ui_accept", "jump" }));
	// "jump" was added after "ui_cancel", so its id is the larger. The re-added "ui_cancel" must
	// exceed it, which fails if it gets its old id back.
	const int32_t jump_id = map->get_action_map().get("jump").id;
	map->add_action("ui_cancel");
	EXPECT_GT(map->get_action_map().get("ui_cancel").id, jump_id); // Ids are never reused.
}

TEST(InputMap, MissingActionsAreReportedWithASuggestion) {
	WithInputMap map;
	{
		// The map is still empty, so there is no name to suggest and the message ends after
		// "doesn't exist."
		ErrorCapture capture;
		map->erase_action("ui_accept");
		EXPECT_EQ(capture.last().message, "The InputMap action \"ui_accept\" doesn't exist.");
	}
	map->add_action("ui_accept");
	map->add_action("ui_cancel");
	ErrorCapture capture;
	map->erase_action("ui_acept");
	EXPECT_EQ(capture.last().error, "Condition \"!input_map.has(p_action)\" is true.");
	EXPECT_EQ(capture.last().message, "The InputMap action \"ui_acept\" doesn't exist. Did you mean \"ui_accept\"?");
	// "xyz" shares no letter with either action, so the report carries no suggestion, and the
	// caller gets 0.0 as the deadzone.
	EXPECT_EQ(map->action_get_deadzone("xyz"), 0.0f);
	EXPECT_EQ(capture.last().error, "Condition \"!input_map.has(p_action)\" is true. Returning: 0.0f");
	EXPECT_EQ(capture.last().message, "The InputMap action \"xyz\" doesn't exist.");
	EXPECT_FALSE(map->action_has_event("xyz", input_key(Key::A, true)));
	EXPECT_EQ(capture.last().error, "Condition \"!input_map.has(p_action)\" is true. Returning: false");
	// The caller gets -1 for "not found", while the report's "Returning: false" comes from a check
	// that returns a bool.
	EXPECT_EQ(map->event_get_index(input_key(Key::A, true), "xyz"), -1);
	EXPECT_EQ(capture.last().error, "Condition \"!E\" is true. Returning: false");
}

TEST(InputMap, EqualSimilarityPrefersTheEarlierAction) {
	WithInputMap map;
	map->add_action("move_b");
	map->add_action("move_a");
	// "move_c" differs from both names only in its last letter, so they tie. The answer is
	// "move_b" because it was added first; alphabetical order would give "move_a".
	EXPECT_EQ(text(map->suggest_actions("move_c")), "The InputMap action \"move_c\" doesn't exist. Did you mean \"move_b\"?");
	// Missing actions give empty lists without a report.
	ErrorCapture capture;
	// The pointer form answers null for a missing action, so callers must test it before use; the
	// array form below gives an empty array.
	EXPECT_EQ(map->get_action_event_list("nothing"), nullptr);
	EXPECT_EQ(map->action_get_events("nothing").size(), 0);
	EXPECT_FALSE(map->has_action("nothing"));
	EXPECT_EQ(capture.count(), 0u);
}

TEST(InputMap, EventsAreStoredOnceAndNullEventsRefused) {
	WithInputMap map;
	map->add_action("fire");
	map->action_add_event("fire", input_key(Key::F, false));
	map->action_add_event("fire", input_key(Key::F, false));
	EXPECT_EQ(map->action_get_events("fire").size(), 1);
	ErrorCapture capture;
	map->action_add_event("fire", Ref<InputEvent>());
	EXPECT_EQ(capture.last().error, "Condition \"p_event.is_null()\" is true.");
	EXPECT_EQ(capture.last().message, "It's not a reference to a valid InputEvent object.");
	// The refusal happens in a search that returns a pointer, hence "Returning: nullptr" in the
	// report while the caller sees false.
	EXPECT_FALSE(map->action_has_event("fire", Ref<InputEvent>()));
	EXPECT_EQ(capture.last().error, "Condition \"p_event.is_null()\" is true. Returning: nullptr");
	EXPECT_EQ(map->action_get_events("fire").size(), 1);
}

TEST(InputMap, DevicesFilterBeforeTheFirstMatchWins) {
	WithInputMap map;
	map->add_action("a");
	map->action_add_event("a", input_joy_button(JoyButton::A, false, 1));
	map->action_add_event("a", input_joy_button(JoyButton::A, false, InputMap::ALL_DEVICES));
	// The index counts the event the device filter skipped.
	EXPECT_EQ(map->event_get_index(input_joy_button(JoyButton::A, true, 2), "a"), 1);
	EXPECT_EQ(map->event_get_index(input_joy_button(JoyButton::A, true, 1), "a"), 0);

	map->add_action("first_only");
	// Device 0 is an ordinary device number here, not a wildcard: the same button from device 1
	// does not match.
	map->action_add_event("first_only", input_joy_button(JoyButton::B, false, 0));
	EXPECT_TRUE(map->event_is_action(input_joy_button(JoyButton::B, true, 0), "first_only"));
	EXPECT_FALSE(map->event_is_action(input_joy_button(JoyButton::B, true, 1), "first_only"));

	// Two matching events: the first one's outputs, even if the second would be stronger.
	map->add_action("stick", 0.2f);
	// Entry 0 matches on the axis although 0.6 points the other way, so the call returns true with
	// pressed false and strength 0. Entry 1 points the same way as the input but is never
	// consulted.
	map->action_add_event("stick", input_joy_motion(JoyAxis::LEFT_X, -1.0f));
	map->action_add_event("stick", input_joy_motion(JoyAxis::LEFT_X, 1.0f));
	// The outputs start at values the call must change, so one that is left unwritten fails the
	// checks below.
	bool pressed = true;
	float strength = -1.0f;
	int32_t index = -5;
	EXPECT_TRUE(map->event_get_action_status(input_joy_motion(JoyAxis::LEFT_X, 0.6f), "stick", false, &pressed, &strength, nullptr, &index));
	EXPECT_FALSE(pressed);
	EXPECT_EQ(strength, 0.0f);
	EXPECT_EQ(index, 0);
}

TEST(InputMap, ActionEventsAnswerFromTheirOwnFields) {
	WithInputMap map;
	map->add_action("ui_accept");
	map->action_add_event("ui_accept", input_key(Key::ENTER, false));
	map->action_add_event("ui_accept", input_key(Key::SPACE, false));

	Ref<InputEventAction> action = input_make<InputEventAction>();
	action->set_action("ui_accept");
	action->set_pressed(true);
	action->set_strength(0.4f);
	bool pressed = false;
	float strength = 0.0f;
	float raw = 0.0f;
	int32_t index = 0;
	// The match goes by the action name inside the event, not by the two bound keys, and the
	// strength set above comes back as both strength and raw strength.
	EXPECT_TRUE(map->event_get_action_status(action, "ui_accept", true, &pressed, &strength, &raw, &index));
	EXPECT_TRUE(pressed);
	EXPECT_FLOAT_EQ(strength, 0.4f);
	EXPECT_FLOAT_EQ(raw, 0.4f);
	EXPECT_EQ(index, 2); // One past the bound events.
	// An index set on the event itself replaces the one-past-the-end answer.
	action->set_event_index(1);
	EXPECT_EQ(map->event_get_index(action, "ui_accept"), 1);

	map->add_action("other");
	EXPECT_FALSE(map->event_is_action(action, "other"));
	action->set_pressed(false);
	// pressed and strength still hold true and 0.4 from the earlier call, so false and 0 prove
	// that they were written although the call returns false.
	EXPECT_FALSE(map->event_get_action_status(action, "other", false, &pressed, &strength));
	EXPECT_FALSE(pressed); // Written even for another name.
	EXPECT_EQ(strength, 0.0f);
}

TEST(InputMap, ErasingTheEventOfAPressedActionReleasesIt) {
	WithInputMap map;
	InputMap::InputStateHooks hooks;
	hooks.is_action_pressed = &InputStateRecord::is_action_pressed;
	hooks.action_release = &InputStateRecord::action_release;
	InputMap::set_input_state_hooks(hooks);
	// The record is static, so both fields are set here and do not depend on what ran before. From
	// now on every action counts as pressed.
	InputStateRecord::pressed = true;
	InputStateRecord::released.clear();

	map->add_action("fire");
	map->action_add_event("fire", input_key(Key::F, false));
	map->action_add_event("fire", input_key(Key::G, false));
	map->action_erase_event("fire", input_key(Key::H, false)); // Not bound: nothing happens.
	EXPECT_TRUE(InputStateRecord::released.empty());
	// Erasing one of two bindings is enough to release the action, even though the G key stays
	// bound.
	map->action_erase_event("fire", input_key(Key::F, false));
	EXPECT_EQ(InputStateRecord::released, (std::vector<std::string>{ "fire" }));
	EXPECT_EQ(map->action_get_events("fire").size(), 1);

	// pressed still answers true, yet neither of these calls adds a release: the count stays at
	// the one from the F key.
	map->action_erase_events("fire");
	map->erase_action("fire");
	EXPECT_EQ(InputStateRecord::released.size(), 1u);
	// Default hooks go back in, so that erasing in a later test does not reach this recorder.
	InputMap::set_input_state_hooks(InputMap::InputStateHooks());
}

TEST(InputMap, LoadFromProjectSettingsRebuildsTheTable) {
	WithInputMap map;
	// Declared after the map, so it is created while the map exists and destroyed before it.
	WithProjectSettings settings;
	Dictionary jump;
	Array events;
	events.push_back(Variant(input_key(Key::SPACE, false).ptr()));
	events.push_back(Variant(42));								   // Not an event: skipped silently.
	events.push_back(Variant(input_key(Key::SPACE, false).ptr())); // A duplicate: dropped.
	jump["events"] = events;
	// Only the leading "input/" is cut from a setting's name: this one becomes "jump", and the one
	// below keeps its inner slash as "nested/name".
	settings->set("input/jump", jump);
	settings->set("input/nested/name", 7); // Not a dictionary: an action without events.

	// Opened before the load, to show that neither the skipped number, the duplicate nor the
	// non-dictionary is reported.
	ErrorCapture capture;
	map->load_from_project_settings();
	EXPECT_EQ(capture.count(), 0u);
	ASSERT_TRUE(map->has_action("jump"));
	// The dictionary has no "deadzone" key, so the default applies.
	EXPECT_FLOAT_EQ(map->action_get_deadzone("jump"), InputMap::DEFAULT_DEADZONE);
	EXPECT_EQ(map->action_get_events("jump").size(), 1);
	ASSERT_TRUE(map->has_action("nested/name"));
	EXPECT_EQ(map->action_get_events("nested/name").size(), 0);

	// A second load starts over: "extra" is not in the settings and disappears, and "jump" gets a
	// new, larger id. An id kept from before a load no longer names the action.
	const int32_t first_id = map->get_action_map().get("jump").id;
	map->add_action("extra");
	map->load_from_project_settings();
	EXPECT_FALSE(map->has_action("extra"));
	EXPECT_GT(map->get_action_map().get("jump").id, first_id);
	flush_settings_changes();
}

TEST(InputMap, ASecondMapIsRefusedAsSingleton) {
	WithInputMap map;
	InputMap *second = nullptr;
	{
		ErrorCapture capture;
		// The constructor reports the clash but still yields an object, which the test owns and
		// must delete.
		second = memnew(InputMap);
		EXPECT_EQ(capture.last().error, "Condition \"singleton\" is true.");
		EXPECT_EQ(capture.last().message, "Singleton in InputMap already exist.");
	}
	EXPECT_EQ(InputMap::get_singleton(), map.get());
	// Deleting the refused map must leave the registered one in place; a destructor that cleared
	// the singleton unconditionally would fail the last check.
	memdelete(second);
	EXPECT_EQ(InputMap::get_singleton(), map.get());
}
