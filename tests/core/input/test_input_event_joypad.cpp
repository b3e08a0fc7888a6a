// Joypad buttons and axes: press state of axes, matching with dead zones and sides, and
// texts.

#include "core/input/input_event.h"

#include "tests/core/input/input_test_helpers.h"

#include <gtest/gtest.h>

namespace {

// Joypad buttons offer no setter for the canceled flag; the platform layer's subclasses may.
class CanceledJoypadButton : public InputEventJoypadButton {
	VXCLASS(CanceledJoypadButton, InputEventJoypadButton);

public:
	void cancel() { canceled = true; }
};

} // namespace

TEST(InputEventJoypadMotion, HalfTravelReadsAsPressed) {
	Ref<InputEventJoypadMotion> motion = input_make<InputEventJoypadMotion>();
	const struct {
		float value;
		bool pressed;
	} cases[] = { { 0.5f, true }, { -0.5f, true }, { 0.49f, false }, { -1.0f, true }, { 0.0f, false } };
	for (const auto &c : cases) {
		motion->set_axis_value(c.value);
		EXPECT_EQ(motion->is_pressed(), c.pressed) << c.value;
	}
}

TEST(InputEventJoypadMotion, AxesOutsideTheRangeAreRefused) {
	Ref<InputEventJoypadMotion> motion = input_make<InputEventJoypadMotion>();
	// MAX itself is accepted, because the condition refuses only what lies above MAX or below
	// INVALID. With MAX at 10 and INVALID at -1, the 11 and -2 used next are the nearest refused
	// numbers on each side.
	motion->set_axis(JoyAxis::MAX);
	EXPECT_EQ(motion->get_axis(), JoyAxis::MAX);
	ErrorCapture capture;
	motion->set_axis(JoyAxis(11));
	motion->set_axis(JoyAxis(-2));
	EXPECT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.last().error, "Condition \"p_axis < JoyAxis::INVALID || p_axis > JoyAxis::MAX\" is true.");
	EXPECT_EQ(motion->get_axis(), JoyAxis::MAX);

	// The factory reports the same and keeps axis 0, but still applies the value.
	const Ref<InputEventJoypadMotion> made = InputEventJoypadMotion::create_reference(JoyAxis(40), -1.0f);
	EXPECT_EQ(made->get_axis(), JoyAxis::LEFT_X);
	EXPECT_TRUE(made->is_pressed());
}

TEST(InputEventJoypadMotion, MatchingUsesSideAndDeadZone) {
	struct Case {
		float bound;
		float value;
		bool exact;
		float deadzone;
		bool matched;
		// These last three fields are what the match writes through its outputs. A -2 stands for
		// an output that was left untouched, as in the row that does not match.
		int pressed;
		float strength;
		float raw_strength;
	};
	// Strength is the travel past the dead zone, rescaled to 0 to 1: (0.6 - 0.2) / (1 - 0.2) =
	// 0.5, while the raw strength stays 0.6. A dead zone of 1.0 would make that divisor zero, so
	// the third row pins full travel to strength 1.
	const Case cases[] = {
		{ 1.0f, 0.6f, false, 0.2f, true, 1, 0.5f, 0.6f },
		{ -1.0f, -0.3f, false, 0.3f, true, 1, 0.0f, 0.3f }, // At the dead zone: pressed, no strength.
		{ -1.0f, -1.0f, false, 1.0f, true, 1, 1.0f, 1.0f },
		{ 1.0f, 0.0f, false, 0.0f, true, 1, 0.0f, 0.0f },  // At rest with no dead zone.
		{ -1.0f, 0.8f, false, 0.2f, true, 0, 0.0f, 0.0f }, // The other side: matches, not pressed.
		{ -1.0f, 0.8f, true, 0.2f, false, -2, -2.0f, -2.0f },
		{ 0.0f, 0.0f, true, 0.2f, true, 0, 0.0f, 0.0f }, // Zero is the positive side.
	};
	for (const Case &c : cases) {
		const InputMatch m = input_match(input_joy_motion(JoyAxis::LEFT_X, c.bound), input_joy_motion(JoyAxis::LEFT_X, c.value), c.exact, c.deadzone);
		// The trace adds the row's inputs to a failure, since the expectations alone would not
		// tell which row broke.
		SCOPED_TRACE(testing::Message() << c.bound << " " << c.value << " " << c.exact << " " << c.deadzone);
		EXPECT_EQ(m.matched, c.matched);
		EXPECT_EQ(m.pressed, c.pressed);
		EXPECT_FLOAT_EQ(m.strength, c.strength);
		EXPECT_FLOAT_EQ(m.raw_strength, c.raw_strength);
	}
	EXPECT_FALSE(input_match(input_joy_motion(JoyAxis::LEFT_X, 1.0f), input_joy_motion(JoyAxis::LEFT_Y, 1.0f)).matched);

	Ref<InputEventJoypadMotion> bound = input_joy_motion(JoyAxis::RIGHT_Y, -1.0f);
	// A loose is_match compares only the axis, so a binding to the negative side accepts 0.5. The
	// exact form also compares sides and refuses it.
	EXPECT_TRUE(bound->is_match(input_joy_motion(JoyAxis::RIGHT_Y, 0.5f), false));
	EXPECT_FALSE(bound->is_match(input_joy_motion(JoyAxis::RIGHT_Y, 0.5f), true));
}

TEST(InputEventJoypadButton, MatchesByIndexWhateverThePressure) {
	// The bound event is stored as not pressed, yet the match below reports a press: the pressed
	// state comes from the incoming event alone.
	Ref<InputEventJoypadButton> bound = input_joy_button(JoyButton::B, false);
	Ref<InputEventJoypadButton> press = input_joy_button(JoyButton::B, true);
	press->set_pressure(0.1f);
	const InputMatch m = input_match(bound, press, true);
	EXPECT_TRUE(m.matched);
	EXPECT_EQ(m.pressed, 1);
	// Buttons have no partial strength. A pressure of 0.1 still gives 1.0, even in an exact match.
	EXPECT_EQ(m.strength, 1.0f);

	Ref<CanceledJoypadButton> canceled = input_make<CanceledJoypadButton>();
	canceled->set_button_index(JoyButton::B);
	// The event stays pressed and is canceled as well. The match must let the canceled flag win
	// and report 0, or a canceled press would start an action.
	canceled->set_pressed(true);
	canceled->cancel();
	const InputMatch c = input_match(bound, canceled);
	EXPECT_EQ(c.pressed, 0);
	EXPECT_EQ(c.strength, 0.0f);

	EXPECT_FALSE(input_match(bound, input_joy_button(JoyButton::A, true)).matched);
	// An event of another class gives a plain false, so callers can try a binding against whatever
	// event arrives.
	EXPECT_FALSE(bound->is_match(input_joy_motion(JoyAxis::LEFT_X, 1.0f)));
}

TEST(InputEventJoypad, TextsDescribeButtonsAndAxes) {
	Ref<InputEventJoypadButton> button = input_joy_button(JoyButton::A, true);
	EXPECT_EQ(text(button->as_text()), "Joypad Button 0 (Bottom Action, Sony Cross, Xbox A, Nintendo B)");
	// The pressure part appears only once a pressure is set; at the initial zero the text ends
	// after the description.
	button->set_pressure(0.25f);
	EXPECT_EQ(text(button->as_text()), "Joypad Button 0 (Bottom Action, Sony Cross, Xbox A, Nintendo B), Pressure: 0.25");
	EXPECT_EQ(text(button->to_string()), "InputEventJoypadButton: button_index=0, pressed=true, pressure=0.25");
	// Numbers without a description, 21 and -1 here, show the number alone with no brackets. Axes
	// differ: they put "Unknown Joypad Axis" in the brackets.
	EXPECT_EQ(text(input_joy_button(JoyButton::SDL_MAX, false)->as_text()), "Joypad Button 21");
	EXPECT_EQ(text(input_joy_button(JoyButton::INVALID, false)->as_text()), "Joypad Button -1");

	EXPECT_EQ(text(input_joy_motion(JoyAxis::LEFT_X, -1.0f)->as_text()), "Joypad Motion on Axis 0 (Left Stick X-Axis, Joystick 0 X-Axis) with Value -1.00");
	EXPECT_EQ(text(input_joy_motion(JoyAxis::MAX, 0.5f)->as_text()), "Joypad Motion on Axis 10 (Unknown Joypad Axis) with Value 0.50");
	EXPECT_EQ(text(input_joy_motion(JoyAxis::INVALID, 0.0f)->as_text()), "Joypad Motion on Axis -1 (Unknown Joypad Axis) with Value 0.00");
	EXPECT_EQ(text(input_joy_motion(JoyAxis::RIGHT_Y, 0.5f)->to_string()), "InputEventJoypadMotion: axis=3, axis_value=0.50");
}
