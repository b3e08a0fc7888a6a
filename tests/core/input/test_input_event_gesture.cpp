// Magnify and pan gestures: transforms that move the position only, and texts.

#include "core/input/input_event.h"

#include "tests/core/input/input_test_helpers.h"

#include <gtest/gtest.h>

// Checks the two gesture events, pan and magnify. A transform returns an event with a moved
// position and leaves the amount, delta or factor, as it was. The pan event refuses matching and
// merging even with an equal event, so it can't trigger an action through a binding. The texts
// come in two forms, as_text() and to_string(), and both are compared in full.
TEST(InputEventGesture, XformedByMovesThePositionOnly) {
	// Doubles both axes, then shifts by 100 in x.
	const Transform2D xform(Vector2(2, 0), Vector2(0, 2), Vector2(100, 0));
	Ref<InputEventPanGesture> pan = input_make<InputEventPanGesture>();
	pan->set_position(Vector2(1, 1));
	pan->set_delta(Vector2(3, 4));
	pan->set_alt_pressed(true);
	// Modifiers and metadata have to travel with the new event too.
	pan->set_meta("source", 7);
	const Ref<InputEventPanGesture> moved = pan->xformed_by(xform, Vector2(1, 1));
	// The local offset is added before the transform: (1, 1) + (1, 1) = (2, 2), doubled (4, 4),
	// shifted (104, 4).
	EXPECT_EQ(moved->get_position(), Vector2(104, 4));
	EXPECT_EQ(moved->get_delta(), Vector2(3, 4));
	EXPECT_TRUE(moved->is_alt_pressed());
	EXPECT_EQ(int(moved->get_meta("source")), 7);

	Ref<InputEventMagnifyGesture> magnify = input_make<InputEventMagnifyGesture>();
	EXPECT_EQ(magnify->get_factor(), 1.0f);
	magnify->set_factor(1.5f);
	const Ref<InputEventMagnifyGesture> moved_magnify = magnify->xformed_by(xform);
	EXPECT_EQ(moved_magnify->get_factor(), 1.5f);
	// The position was never set, so (0, 0) lands on the transform's origin.
	EXPECT_EQ(moved_magnify->get_position(), Vector2(100, 0));
}

TEST(InputEventGesture, NeverMatchesOrMerges) {
	Ref<InputEventPanGesture> pan = input_make<InputEventPanGesture>();
	Ref<InputEventPanGesture> same = input_make<InputEventPanGesture>();
	EXPECT_FALSE(pan->is_match(same, false));
	EXPECT_FALSE(pan->match_action_event(same, false, 0.0f, nullptr, nullptr, nullptr));
	EXPECT_FALSE(pan->accumulate(same));
	EXPECT_FALSE(pan->is_action_type());
}

TEST(InputEventGesture, TextsNameThePositionAndTheAmount) {
	Ref<InputEventPanGesture> pan = input_make<InputEventPanGesture>();
	pan->set_position(Vector2(10, 20));
	pan->set_delta(Vector2(0, 5));
	EXPECT_EQ(text(pan->as_text()), "Pan Gesture at ((10.0, 20.0)) with delta ((0.0, 5.0))");
	EXPECT_EQ(text(pan->to_string()), "InputEventPanGesture: delta=((0.0, 5.0)), position=((10.0, 20.0))");

	Ref<InputEventMagnifyGesture> magnify = input_make<InputEventMagnifyGesture>();
	magnify->set_factor(1.5f);
	EXPECT_EQ(text(magnify->as_text()), "Magnify Gesture at ((0.0, 0.0)) with factor 1.5");
	// to_string() writes the factor with two decimals, while as_text() above gives 1.5.
	EXPECT_EQ(text(magnify->to_string()), "InputEventMagnifyGesture: factor=1.50, position=((0.0, 0.0))");
}
