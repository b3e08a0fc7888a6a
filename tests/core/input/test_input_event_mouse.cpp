// Mouse events: button masks, matching of buttons, merging of motion, transforms and
// texts.

#include "core/input/input_event.h"

#include "tests/core/input/input_test_helpers.h"

#include <gtest/gtest.h>

namespace {

// The modifiers start off unless asked for, so a test can vary Ctrl and Shift without touching the
// rest of the event.
Ref<InputEventMouseButton> input_mouse_button(MouseButton p_button, bool p_pressed, bool p_ctrl = false, bool p_shift = false) {
	Ref<InputEventMouseButton> button = input_make<InputEventMouseButton>();
	button->set_button_index(p_button);
	button->set_pressed(p_pressed);
	button->set_ctrl_pressed(p_ctrl);
	button->set_shift_pressed(p_shift);
	return button;
}

// Most fields get a different multiple of the inputs, so a test notices when one is mistaken for
// another. A movement of (2, 3) gives velocity (20, 30) and screen velocity (40, 60). The screen
// movement equals the plain one, which lets the transform test show that only one of them is
// scaled.
Ref<InputEventMouseMotion> input_motion(Vector2 p_relative, Vector2 p_position) {
	Ref<InputEventMouseMotion> motion = input_make<InputEventMouseMotion>();
	motion->set_relative(p_relative);
	motion->set_screen_relative(p_relative);
	motion->set_position(p_position);
	motion->set_global_position(p_position * 2.0f);
	motion->set_velocity(p_relative * 10.0f);
	motion->set_screen_velocity(p_relative * 20.0f);
	return motion;
}

} // namespace

TEST(MouseButtonMask, ButtonsMapToTheirBitsAndOutOfRangeNumbersToNone) {
	EXPECT_EQ(mouse_button_to_mask(MouseButton::LEFT), MouseButtonMask::LEFT);
	EXPECT_EQ(mouse_button_to_mask(MouseButton::RIGHT), MouseButtonMask::RIGHT);
	EXPECT_EQ(mouse_button_to_mask(MouseButton::MIDDLE), MouseButtonMask::MIDDLE);
	// Button n takes bit n - 1. The wheel-up button is number 4 and gives 8; number 10 gives 1 <<
	// 9 = 512.
	EXPECT_EQ(int32_t(mouse_button_to_mask(MouseButton::WHEEL_UP)), 8);
	EXPECT_EQ(mouse_button_to_mask(MouseButton::XBUTTON2), MouseButtonMask::MB_XBUTTON2);
	EXPECT_EQ(int32_t(mouse_button_to_mask(MouseButton(10))), 512);
	// Number 32 is the last one with a bit. The cast to unsigned is needed for the comparison,
	// because that top bit is the sign bit of a 32-bit signed value.
	EXPECT_EQ(uint32_t(mouse_button_to_mask(MouseButton(32))), 0x80000000u);
	// Numbers without a bit in 32 give the empty mask instead of an undefined shift.
	EXPECT_EQ(mouse_button_to_mask(MouseButton(33)), MouseButtonMask::NONE);
	EXPECT_EQ(mouse_button_to_mask(MouseButton(-3)), MouseButtonMask::NONE);
	// The smallest integer checks the order of the steps: subtracting 1 from it before the range
	// test would overflow.
	EXPECT_EQ(mouse_button_to_mask(MouseButton(INT32_MIN)), MouseButtonMask::NONE);

	ErrorCapture capture;
	// NONE also returns the empty mask, but it is treated as a misuse and reported as an error.
	EXPECT_EQ(mouse_button_to_mask(MouseButton::NONE), MouseButtonMask::NONE);
	EXPECT_EQ(capture.last().error, "Condition \"button == MouseButton::NONE\" is true. Returning: MouseButtonMask::NONE");
}

TEST(InputEventMouseButton, PressesNeedTheBoundModifiersAndReleasesIgnoreThem) {
	Ref<InputEventMouseButton> stored = input_mouse_button(MouseButton::LEFT, false, true);

	// Same rule as for keys: the bound Ctrl is among the held modifiers, so the extra Shift is
	// harmless unless the match is exact. A press without Ctrl does not match at all.
	const InputMatch extra = input_match(stored, input_mouse_button(MouseButton::LEFT, true, true, true));
	EXPECT_TRUE(extra.matched);
	EXPECT_EQ(extra.pressed, 1);
	EXPECT_EQ(extra.strength, 1.0f);
	EXPECT_FALSE(input_match(stored, input_mouse_button(MouseButton::LEFT, true, true, true), true).matched);
	EXPECT_FALSE(input_match(stored, input_mouse_button(MouseButton::LEFT, true)).matched);

	// Ctrl has been let go here, and the release still matches so that the action can end.
	const InputMatch release = input_match(stored, input_mouse_button(MouseButton::LEFT, false));
	EXPECT_TRUE(release.matched);
	EXPECT_EQ(release.pressed, 0);
	EXPECT_EQ(release.raw_strength, 0.0f);

	// A canceled press counts as a release.
	Ref<InputEventMouseButton> canceled = input_mouse_button(MouseButton::LEFT, true);
	canceled->set_canceled(true);
	// The binding used here has no modifiers, so the result depends on the canceled flag alone.
	const InputMatch cancel = input_match(input_mouse_button(MouseButton::LEFT, false), canceled);
	EXPECT_TRUE(cancel.matched);
	EXPECT_EQ(cancel.pressed, 0);
	EXPECT_EQ(cancel.strength, 0.0f);

	EXPECT_FALSE(stored->is_match(input_mouse_button(MouseButton::RIGHT, true, true)));
	// A loose is_match ignores modifiers altogether: a Ctrl binding accepts a click with only
	// Shift held. The action match above is stricter, as it refuses a press that lacks the bound
	// Ctrl.
	EXPECT_TRUE(stored->is_match(input_mouse_button(MouseButton::LEFT, true, false, true), false));
	EXPECT_FALSE(stored->is_match(input_mouse_button(MouseButton::LEFT, true, false, true), true));
	// Motion cannot serve as an action binding, so two motion events do not match each other even
	// in the loose form.
	EXPECT_FALSE(input_make<InputEventMouseMotion>()->is_action_type());
	EXPECT_FALSE(input_make<InputEventMouseMotion>()->is_match(input_make<InputEventMouseMotion>(), false));
}

TEST(InputEventMouseMotion, AccumulateSumsMovementOfTheSameHeldState) {
	Ref<InputEventMouseMotion> first = input_motion(Vector2(1, 0), Vector2(5, 5));
	first->set_pressure(0.25f);
	first->set_tilt(Vector2(0.5f, 0.5f));
	first->set_pen_inverted(true);
	Ref<InputEventMouseMotion> second = input_motion(Vector2(2, 3), Vector2(7, 8));
	second->set_device(4); // Neither the device nor the pen values stop a merge.
	second->set_pressure(0.75f);

	// The receiver absorbs the later event. Movements add up, (1, 0) + (2, 3) = (3, 3), while
	// positions and velocities are replaced by the later ones: the velocity is (20, 30), not the
	// sum (30, 30). An assertion is used because the values below mean nothing if the merge was
	// refused.
	ASSERT_TRUE(first->accumulate(second));
	EXPECT_EQ(first->get_relative(), Vector2(3, 3));
	EXPECT_EQ(first->get_screen_relative(), Vector2(3, 3));
	EXPECT_EQ(first->get_position(), Vector2(7, 8));
	EXPECT_EQ(first->get_global_position(), Vector2(14, 16));
	EXPECT_EQ(first->get_velocity(), Vector2(20, 30));
	EXPECT_EQ(first->get_screen_velocity(), Vector2(40, 60));
	// Pen values stay those of the receiver: 0.25 is kept over the later 0.75, and the tilt and
	// the inverted flag survive although the later event never set them.
	EXPECT_EQ(first->get_pressure(), 0.25f);
	EXPECT_EQ(first->get_tilt(), Vector2(0.5f, 0.5f));
	EXPECT_TRUE(first->get_pen_inverted());
}

TEST(InputEventMouseMotion, AccumulateRefusesAnotherWindowMaskOrModifier) {
	// Builds a new pair for each call and changes only the second event, so that one change is the
	// sole reason for a refusal. It also checks that both movements are intact, since a merge that
	// fails halfway would count the movement twice when the caller sends both events.
	const auto differs = [](void (*p_change)(InputEventMouseMotion *)) {
		Ref<InputEventMouseMotion> first = input_motion(Vector2(1, 0), Vector2());
		Ref<InputEventMouseMotion> second = input_motion(Vector2(2, 0), Vector2(9, 9));
		p_change(second.ptr());
		const bool merged = first->accumulate(second);
		return !merged && first->get_relative() == Vector2(1, 0) && second->get_relative() == Vector2(2, 0);
	};
	EXPECT_TRUE(differs([](InputEventMouseMotion *p_event) { p_event->set_window_id(2); }));
	EXPECT_TRUE(differs([](InputEventMouseMotion *p_event) { p_event->set_button_mask(MouseButtonMask::LEFT); }));
	EXPECT_TRUE(differs([](InputEventMouseMotion *p_event) { p_event->set_shift_pressed(true); }));
	EXPECT_TRUE(differs([](InputEventMouseMotion *p_event) { p_event->set_ctrl_pressed(true); }));
	EXPECT_TRUE(differs([](InputEventMouseMotion *p_event) { p_event->set_alt_pressed(true); }));
	EXPECT_TRUE(differs([](InputEventMouseMotion *p_event) { p_event->set_meta_pressed(true); }));

	Ref<InputEventMouseMotion> motion = input_motion(Vector2(1, 0), Vector2());
	// A different class and a null event are refused with false, so the caller keeps both events
	// apart. Mouse buttons refuse even their own class, because losing one of two clicks would
	// change the input.
	EXPECT_FALSE(motion->accumulate(input_make<InputEventMouseButton>()));
	EXPECT_FALSE(motion->accumulate(Ref<InputEvent>()));
	EXPECT_FALSE(input_make<InputEventMouseButton>()->accumulate(input_make<InputEventMouseButton>()));
}

TEST(InputEventMouse, XformedByMapsPositionsAndLeavesScreenValues) {
	const Transform2D xform(Vector2(2, 0), Vector2(0, 2), Vector2(100, 0)); // Scale by 2, then move.

	Ref<InputEventMouseMotion> motion = input_motion(Vector2(1, 0), Vector2(1, 1));
	motion->set_ctrl_pressed(true);
	motion->set_device(3);
	motion->set_meta("tag", 5);
	// The offset is added before the transform: (1, 1) + (1, 1) = (2, 2), scaled to (4, 4), then
	// moved to (104, 4). Movement and velocity are only scaled, as a shift of the origin does not
	// change a difference: (1, 0) becomes (2, 0).
	const Ref<InputEventMouseMotion> moved = motion->xformed_by(xform, Vector2(1, 1));
	ASSERT_TRUE(moved.is_valid());
	// The result must be a separate event. The original may still go to other receivers, so its
	// position is checked again at the end.
	ASSERT_NE(moved, motion);
	EXPECT_EQ(moved->get_position(), Vector2(104, 4));
	EXPECT_EQ(moved->get_relative(), Vector2(2, 0));
	EXPECT_EQ(moved->get_velocity(), Vector2(20, 0));
	EXPECT_EQ(moved->get_global_position(), Vector2(2, 2));
	EXPECT_EQ(moved->get_screen_relative(), Vector2(1, 0));
	// This is the value the helper set, 20 times the movement. It equals the transformed velocity
	// only because 10 times the movement was doubled.
	EXPECT_EQ(moved->get_screen_velocity(), Vector2(20, 0));
	EXPECT_TRUE(moved->is_ctrl_pressed());
	EXPECT_EQ(moved->get_device(), 3);
	// Metadata set by the user travels with the copy, as do the device and the modifiers.
	EXPECT_EQ(int(moved->get_meta("tag")), 5);
	EXPECT_EQ(motion->get_position(), Vector2(1, 1));

	Ref<InputEventMouseButton> button = input_mouse_button(MouseButton::RIGHT, true);
	button->set_double_click(true);
	button->set_factor(3.0f);
	button->set_button_mask(MouseButtonMask::RIGHT);
	// The offset is left out here. All the state that is not a position has to be copied, or a
	// double click would arrive as a single one after passing through a transform.
	const Ref<InputEventMouseButton> moved_button = button->xformed_by(xform);
	EXPECT_EQ(moved_button->get_button_index(), MouseButton::RIGHT);
	EXPECT_TRUE(moved_button->is_pressed());
	EXPECT_TRUE(moved_button->is_double_click());
	EXPECT_EQ(moved_button->get_factor(), 3.0f);
	EXPECT_EQ(int64_t(moved_button->get_button_mask()), int64_t(MouseButtonMask::RIGHT));
}

TEST(InputEventMouse, TextsDescribeButtonsAndMotion) {
	Ref<InputEventMouseButton> button = input_mouse_button(MouseButton::LEFT, true);
	button->set_position(Vector2(10, 20));
	button->set_button_mask(MouseButtonMask::LEFT);
	// The short text names the button but not whether it is pressed; only to_string shows that.
	EXPECT_EQ(text(button->as_text()), "Left Mouse Button");
	EXPECT_EQ(text(button->to_string()),
			"InputEventMouseButton: button_index=1 (Left Mouse Button), mods=none, pressed=true, canceled=false, position=((10.0, 20.0)), button_mask=1, double_click=false");

	button->set_button_index(MouseButton::RIGHT);
	button->set_double_click(true);
	button->set_ctrl_pressed(true);
	EXPECT_EQ(text(button->as_text()), "Ctrl+Right Mouse Button (Double Click)");
	EXPECT_EQ(text(input_mouse_button(MouseButton::XBUTTON2, false)->as_text()), "Mouse Thumb Button 2");
	EXPECT_EQ(text(input_mouse_button(MouseButton::NONE, false)->as_text()), "Button #0");
	// A number without a name is shown as it is, and so is NONE, which gives number 0.
	EXPECT_EQ(text(input_mouse_button(MouseButton(12), false)->as_text()), "Button #12");

	Ref<InputEventMouseMotion> motion = input_make<InputEventMouseMotion>();
	motion->set_position(Vector2(10, 20));
	EXPECT_EQ(text(motion->as_text()), "Mouse motion at position ((10.0, 20.0)) with velocity ((0.0, 0.0))");
	// 384 is 128 + 256, the bits of buttons 8 and 9, so both thumb buttons are listed after the
	// number.
	motion->set_button_mask(384);
	EXPECT_EQ(text(motion->to_string()),
			"InputEventMouseMotion: button_mask=384 (Mouse Thumb Button 1) (Mouse Thumb Button 2), position=((10.0, 20.0)), relative=((0.0, 0.0)), velocity=((0.0, 0.0)), pressure=0.00, tilt=((0.0, 0.0)), pen_inverted=(false)");
	// 5 is 1 + 4, left and middle. The comma at the end of the searched text proves that no
	// further button is named.
	motion->set_button_mask(5);
	EXPECT_TRUE(text(motion->to_string()).find("button_mask=5 (Left Mouse Button) (Middle Mouse Button),") != std::string::npos);
	// The bit of the wheel-up button has no name in this text, so only the number appears. The
	// comma directly after the 8 checks that.
	motion->set_button_mask(8);
	EXPECT_TRUE(text(motion->to_string()).find("button_mask=8, ") != std::string::npos);
}

TEST(InputEventMouse, OnlyTheIndexAndMaskSettersAnnounceChanges) {
	Ref<InputEventMouseButton> button = input_make<InputEventMouseButton>();
	InputChangeCounter *counter = memnew(InputChangeCounter);
	counter->watch(button.ptr());
	button->set_position(Vector2(1, 1));
	button->set_factor(2.0f);
	// Position, factor and pressed state change without a notification, so a listener cannot rely
	// on the signal to follow them. The count is checked here, before the two setters that do
	// notify.
	button->set_pressed(true);
	EXPECT_EQ(counter->calls, 0);
	button->set_button_index(MouseButton::LEFT);
	button->set_button_mask(MouseButtonMask::LEFT);
	EXPECT_EQ(counter->calls, 2);
	memdelete(counter);
}
