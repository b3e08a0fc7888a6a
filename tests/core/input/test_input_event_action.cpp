// Action events: strength bounds, matching by name, and the text of the action's first
// bound event.

#include "core/input/input_event.h"

#include "tests/core/input/input_test_helpers.h"

#include <gtest/gtest.h>

namespace {

// Checks action events, which carry an action name instead of a physical input. Matching one
// action event against another compares names, while is_match() and as_text() look the name up in
// the InputMap and work with the events bound there. Tests that need the lookup therefore create a
// WithInputMap and fill it first.
Ref<InputEventAction> input_action(const char *p_name, bool p_pressed, float p_strength = 1.0f) {
	Ref<InputEventAction> action = input_make<InputEventAction>();
	action->set_action(p_name);
	action->set_pressed(p_pressed);
	action->set_strength(p_strength);
	return action;
}

} // namespace

TEST(InputEventAction, StrengthIsClampedAndTheIndexStoredAsGiven) {
	Ref<InputEventAction> action = input_make<InputEventAction>();
	EXPECT_EQ(action->get_strength(), 1.0f);
	EXPECT_EQ(action->get_event_index(), -1);
	action->set_strength(1.5f);
	EXPECT_EQ(action->get_strength(), 1.0f);
	action->set_strength(-0.2f);
	EXPECT_EQ(action->get_strength(), 0.0f);
	action->set_event_index(40);
	EXPECT_EQ(action->get_event_index(), 40);
	// A new event has the empty name, so it answers to an empty StringName.
	EXPECT_TRUE(action->is_action_named(StringName()));
}

TEST(InputEventAction, MatchesActionEventsOfTheSameNameOnly) {
	Ref<InputEventAction> bound = input_action("ui_accept", false);
	const InputMatch m = input_match(bound, input_action("ui_accept", true, 0.3f));
	EXPECT_TRUE(m.matched);
	// The bound event is unpressed; the pressed state is taken from the event being matched.
	EXPECT_EQ(m.pressed, 1);
	EXPECT_EQ(m.strength, 1.0f); // The other event's own strength is not used here.
	EXPECT_FALSE(input_match(bound, input_action("ui_cancel", true)).matched);
	const InputMatch key = input_match(bound, input_key(Key::ENTER, true));
	EXPECT_FALSE(key.matched);
	// Strengths lie between 0 and 1, so -2 shows that a failed match wrote none.
	EXPECT_EQ(key.strength, -2.0f);
}

TEST(InputEventAction, IsMatchAsksTheInputMap) {
	WithInputMap map;
	map->add_action("ui_accept");
	map->action_add_event("ui_accept", input_key(Key::ENTER, false));
	Ref<InputEventAction> action = input_action("ui_accept", false);
	EXPECT_TRUE(action->is_match(input_key(Key::ENTER, true)));
	EXPECT_FALSE(action->is_match(input_key(Key::SPACE, true)));
	// A null event is answered with false.
	EXPECT_FALSE(action->is_match(Ref<InputEvent>()));

	ErrorCapture capture;
	// Asking about an action the map doesn't know gives false and one error.
	EXPECT_FALSE(input_action("missing", false)->is_match(input_key(Key::ENTER, true)));
	EXPECT_EQ(capture.count(), 1u);
}

TEST(InputEventAction, TextIsThatOfTheFirstBoundEvent) {
	WithInputMap map;
	map->add_action("ui_accept");
	map->action_add_event("ui_accept", input_key(Key::ENTER, false));
	map->action_add_event("ui_accept", input_joy_button(JoyButton::A, false));
	// Two events are bound; the one added first supplies the text.
	EXPECT_EQ(text(input_action("ui_accept", true)->as_text()), "Enter");

	ErrorCapture capture;
	// Unlike is_match() above, as_text() treats an unknown action as empty text and reports
	// nothing.
	EXPECT_EQ(text(input_action("missing", true)->as_text()), "");
	EXPECT_EQ(capture.count(), 0u);

	Ref<InputEventAction> pressed = input_action("ui_accept", true);
	EXPECT_EQ(text(pressed->to_string()), "InputEventAction: action=\"ui_accept\", pressed=true");
}
