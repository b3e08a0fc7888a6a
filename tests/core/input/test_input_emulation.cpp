// The pointer side of Input: the two emulations, the cursor and mouse-mode hooks (with and
// without a display server), the default cursor shape and the sensors.

#include "core/input/input.h"

#include "tests/core/input/input_singleton_helpers.h"
#include "tests/test_host/test_os.h"

namespace {

// Feeds pointer events to the input object and checks what reaches the dispatch callback, recorded
// in dispatched(), together with the state queries. Tests that call make_immediate() see events
// dispatched during parse_input_event(); the cursor shape test leaves accumulation on and has to
// flush. The display-server hooks are static function pointers and the clock belongs to the OS
// singleton, so the tests that change them put them back before they end.
Ref<InputEventMouseButton> input_left_button(bool p_pressed, const Vector2 &p_position = Vector2()) {
	Ref<InputEventMouseButton> button = input_make<InputEventMouseButton>();
	button->set_button_index(MouseButton::LEFT);
	button->set_pressed(p_pressed);
	button->set_position(p_position);
	// The shift lets a test tell which position was copied: a press at (3, 4) has the global
	// position (103, 104).
	button->set_global_position(p_position + Vector2(100, 100));
	return button;
}

Ref<InputEventScreenTouch> input_touch(int32_t p_index, bool p_pressed, const Vector2 &p_position = Vector2()) {
	Ref<InputEventScreenTouch> touch = input_make<InputEventScreenTouch>();
	touch->set_index(p_index);
	touch->set_pressed(p_pressed);
	touch->set_position(p_position);
	return touch;
}

// What the display-server hooks were asked.
struct InputHookRecord {
	// The hooks are plain function pointers and carry no object, so the record is static. It isn't
	// reset between tests; -1 is the value before a first call.
	static inline int32_t mode = -1;
	static inline Vector2 warp;
	static void set_mode(Input::MouseMode p_mode) { mode = p_mode; }
	static void warp_to(const Vector2 &p_position) { warp = p_position; }
};

} // namespace

TEST_F(InputTest, TouchFromMouseDispatchesATouchBeforeTheButton) {
	make_immediate();
	input->set_emulate_touch_from_mouse(true);
	input->parse_input_event(input_left_button(true, Vector2(3, 4)));
	// The size is asserted first because both entries are indexed below.
	ASSERT_EQ(dispatched().size(), 2u);
	const InputEventScreenTouch *touch = Object::cast_to<InputEventScreenTouch>(dispatched()[0].ptr());
	ASSERT_NE(touch, nullptr);
	EXPECT_EQ(touch->get_device(), InputEvent::DEVICE_ID_EMULATION);
	EXPECT_EQ(touch->get_index(), 0);
	EXPECT_TRUE(touch->is_pressed());
	EXPECT_EQ(touch->get_position(), Vector2(3, 4)); // The window position, not the global one.
	EXPECT_NE(Object::cast_to<InputEventMouseButton>(dispatched()[1].ptr()), nullptr);

	// A canceled press becomes a canceled touch.
	dispatched().clear();
	Ref<InputEventMouseButton> canceled = input_left_button(true);
	canceled->set_canceled(true);
	input->parse_input_event(canceled);
	touch = Object::cast_to<InputEventScreenTouch>(dispatched()[0].ptr());
	ASSERT_NE(touch, nullptr);
	EXPECT_FALSE(touch->is_pressed());
	EXPECT_TRUE(touch->is_canceled());

	// Nobody to hand it to: no touch is made.
	input->set_event_dispatch_callback(nullptr);
	input->parse_input_event(input_left_button(true));
	// The callback is restored before the count is read. With none set, nothing was recorded, so
	// the 2 are still the touch and the button of the canceled press.
	input->set_event_dispatch_callback(&record_dispatch);
	EXPECT_EQ(dispatched().size(), 2u);
}

TEST_F(InputTest, MouseFromTouchFollowsOnlyTheFirstFinger) {
	make_immediate();
	input->set_emulate_mouse_from_touch(true);
	input->set_emulate_touch_from_mouse(true); // Emulated mouse events never turn back into touches.

	input->parse_input_event(input_touch(0, true, Vector2(7, 8)));
	EXPECT_TRUE(input->is_mouse_button_pressed(MouseButton::LEFT));
	EXPECT_EQ(input->get_mouse_position(), Vector2(7, 8));
	// Finger 0 holds the emulated button, so the press and release of finger 1 are passed on as
	// touches without changing the mouse.
	input->parse_input_event(input_touch(1, true));
	input->parse_input_event(input_touch(1, false));
	EXPECT_TRUE(input->is_mouse_button_pressed(MouseButton::LEFT));
	input->parse_input_event(input_touch(0, false));
	EXPECT_FALSE(input->is_mouse_button_pressed(MouseButton::LEFT));
	// With finger 0 lifted the mouse is free again, and the next finger to press takes it,
	// whatever its index.
	input->parse_input_event(input_touch(2, true));
	EXPECT_TRUE(input->is_mouse_button_pressed(MouseButton::LEFT));

	// Order: the emulated button, then the touch that made it; no touch from the button.
	const std::vector<Ref<InputEvent>> &events = dispatched();
	// Finger 0 down gives 2 events, finger 1 down and up 1 each, finger 0 up 2 and finger 2 down
	// 2: 2 + 1 + 1 + 2 + 2 = 8.
	ASSERT_EQ(events.size(), 8u);
	EXPECT_NE(Object::cast_to<InputEventMouseButton>(events[0].ptr()), nullptr);
	EXPECT_EQ(events[0]->get_device(), InputEvent::DEVICE_ID_EMULATION);
	EXPECT_NE(Object::cast_to<InputEventScreenTouch>(events[1].ptr()), nullptr);

	// Finger 2 is still down here, so the button goes up because of this call and not because of a
	// touch release.
	input->release_touch_emulated_mouse();
	EXPECT_FALSE(input->is_mouse_button_pressed(MouseButton::LEFT));
}

TEST_F(InputTest, DefaultCursorShapeParsesOneSyntheticMotionOnChange) {
	// The arrow is already the default shape, so nothing is parsed. The flush rules out that an
	// event is merely waiting in the queue.
	input->set_default_cursor_shape(Input::CURSOR_ARROW);
	input->flush_buffered_events();
	EXPECT_TRUE(dispatched().empty());
	input->set_default_cursor_shape(Input::CURSOR_IBEAM);
	EXPECT_TRUE(dispatched().empty()); // Queued under accumulation.
	input->flush_buffered_events();
	ASSERT_EQ(dispatched().size(), 1u);
	EXPECT_EQ(dispatched()[0]->get_device(), Input::DEVICE_ID_SYNTHETIC);
	EXPECT_EQ(input->get_default_cursor_shape(), Input::CURSOR_IBEAM);
}

TEST_F(InputTest, MouseModeAndCursorNeedADisplayServer) {
	ErrorCapture errors;
	input->set_mouse_mode(Input::MOUSE_MODE_CAPTURED);
	input->warp_mouse(Vector2(1, 1));
	EXPECT_EQ(input->get_mouse_mode(), Input::MOUSE_MODE_VISIBLE);
	EXPECT_EQ(input->get_current_cursor_shape(), Input::CURSOR_ARROW);
	input->set_custom_mouse_cursor(Ref<Resource>());
	// Five calls, five errors: the two getters report as well, and still return a usable fallback,
	// the visible mode and the arrow.
	ASSERT_EQ(errors.count(), 5u);
	EXPECT_EQ(errors.last().message, "No display server exists yet: the mouse and cursor are not available.");

	Input::set_mouse_mode_func = &InputHookRecord::set_mode;
	Input::warp_mouse_func = &InputHookRecord::warp_to;
	errors.clear();
	input->set_mouse_mode(Input::MOUSE_MODE_CONFINED);
	input->warp_mouse(Vector2(10.9f, -3.7f));
	// 5 is MOUSE_MODE_MAX itself and 17 is one past CURSOR_HELP (16), the first values out of
	// range. The cursor call has no hook set here, yet its error names the range, so the range is
	// checked before the hook.
	input->set_mouse_mode(Input::MouseMode(5));
	input->set_custom_mouse_cursor(Ref<Resource>(), Input::CursorShape(17));
	// Cleared ahead of the checks, because a failing ASSERT returns from the test and would leave
	// the hooks set for later tests.
	Input::set_mouse_mode_func = nullptr;
	Input::warp_mouse_func = nullptr;
	// Still the confined mode: the rejected value 5 never reached the hook. The warp position
	// arrives with its fractions and its negative part intact.
	EXPECT_EQ(InputHookRecord::mode, Input::MOUSE_MODE_CONFINED);
	EXPECT_EQ(InputHookRecord::warp, Vector2(10.9f, -3.7f));
	ASSERT_EQ(errors.count(), 2u);
	EXPECT_NE(errors.reports()[0].error.find("p_mode"), std::string::npos);
	EXPECT_NE(errors.reports()[0].error.find("MouseMode::MOUSE_MODE_MAX"), std::string::npos);
	EXPECT_NE(errors.reports()[1].error.find("CursorShape::CURSOR_MAX"), std::string::npos);
}

TEST_F(InputTest, SensorsKeepWhatTheyAreGiven) {
	input->set_gravity(Vector3(0, -9.8f, 0));
	input->set_gyroscope(Vector3(1, 2, 3));
	EXPECT_EQ(input->get_gravity(), Vector3(0, -9.8f, 0));
	EXPECT_EQ(input->get_gyroscope(), Vector3(1, 2, 3));
	// The two sensors that were not set stay at zero, so each setter above wrote to its own
	// vector.
	EXPECT_EQ(input->get_accelerometer(), Vector3());
	EXPECT_EQ(input->get_magnetometer(), Vector3());
}

TEST_F(InputTest, DragsGetTheirTouchVelocityWritten) {
	make_immediate();
	input->parse_input_event(input_touch(0, true));
	Ref<InputEventScreenDrag> drag = input_make<InputEventScreenDrag>();
	drag->set_relative(Vector2(5, 0));
	// A marker value that a drag of (5, 0) won't produce here. The check reads the same object
	// that was parsed, so the velocity is written into the producer's event itself.
	drag->set_velocity(Vector2(99, 99));
	input->parse_input_event(drag);
	// The track's velocity replaces whatever the producer put in (zero until 0.1 s passed).
	EXPECT_NE(drag->get_velocity(), Vector2(99, 99));
}

TEST_F(InputTest, MouseVelocityRestartsAfterAPauseAndNeedsATenthOfASecond) {
	OS_TestHost *os = static_cast<OS_TestHost *>(OS::get_singleton());
	// With the clock frozen, time moves just by the steps below, which makes the velocities exact
	// enough to check.
	os->freeze_clock();
	make_immediate();
	Ref<InputEventMouseMotion> motion = input_make<InputEventMouseMotion>();
	motion->set_relative(Vector2(10, 0));
	motion->set_screen_relative(Vector2(20, 0));

	os->advance_clock_usec(4000000); // A pause longer than 3 s restarts the sums.
	input->parse_input_event(motion);
	EXPECT_EQ(input->get_last_mouse_velocity(), Vector2());
	os->advance_clock_usec(50000); // 0.05 s: not enough time summed yet.
	input->parse_input_event(motion);
	EXPECT_EQ(input->get_last_mouse_velocity(), Vector2());
	os->advance_clock_usec(50000); // 0.1 s: both motions over the time since the pause.
	input->parse_input_event(motion);
	const Vector2 velocity = input->get_last_mouse_velocity();
	// The motion parsed right after the pause counts with its distance but not with its 4 s. Three
	// motions of 10 make 30 over 0.1 s, which is 300; the screen distances make 60 over 0.1 s,
	// which is 600.
	EXPECT_NEAR(velocity.x, 300.0f, 0.5f);
	EXPECT_NEAR(input->get_last_mouse_screen_velocity().x, 600.0f, 1.0f);
	// Later tests use the same OS singleton and need a running clock.
	os->thaw_clock();
}
