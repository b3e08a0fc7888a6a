// Touch and drag events: transforms, merging of one finger's drags, and texts.

#include "core/input/input_event.h"

#include "tests/core/input/input_test_helpers.h"

#include <gtest/gtest.h>

namespace {

// Screen movement and screen velocity start equal to the plain ones. After a transform the two
// differ, which shows which of them was scaled.
Ref<InputEventScreenDrag> input_drag(int32_t p_index, Vector2 p_relative, Vector2 p_position) {
	Ref<InputEventScreenDrag> drag = input_make<InputEventScreenDrag>();
	drag->set_index(p_index);
	drag->set_relative(p_relative);
	drag->set_screen_relative(p_relative);
	drag->set_position(p_position);
	drag->set_velocity(p_relative * 10.0f);
	drag->set_screen_velocity(p_relative * 10.0f);
	return drag;
}

} // namespace

TEST(InputEventScreenDrag, AccumulateMergesDragsOfOneFinger) {
	Ref<InputEventScreenDrag> first = input_drag(1, Vector2(2, 0), Vector2(1, 1));
	first->set_pressure(0.5f);
	first->set_tilt(Vector2(0.1f, 0.2f));
	Ref<InputEventScreenDrag> second = input_drag(1, Vector2(3, 1), Vector2(4, 4));
	second->set_pressure(0.9f);
	second->set_window_id(5); // Window and device are not compared.

	// Movement adds up, (2, 0) + (3, 1) = (5, 1). Position and velocity come from the later drag,
	// so the velocity is (30, 10) and not the sum (50, 10). Pressure and tilt stay those of the
	// first.
	ASSERT_TRUE(first->accumulate(second));
	EXPECT_EQ(first->get_relative(), Vector2(5, 1));
	EXPECT_EQ(first->get_screen_relative(), Vector2(5, 1));
	EXPECT_EQ(first->get_position(), Vector2(4, 4));
	EXPECT_EQ(first->get_velocity(), Vector2(30, 10));
	EXPECT_EQ(first->get_pressure(), 0.5f);
	EXPECT_EQ(first->get_tilt(), Vector2(0.1f, 0.2f));

	// Another index means another finger, and adding its movement would make the first one jump. A
	// touch is refused for its class.
	EXPECT_FALSE(first->accumulate(input_drag(2, Vector2(1, 1), Vector2())));
	EXPECT_FALSE(first->accumulate(input_make<InputEventScreenTouch>()));
	// Checked after both refusals, to show that a refused merge leaves the receiver as it was.
	EXPECT_EQ(first->get_relative(), Vector2(5, 1));
}

TEST(InputEventScreen, XformedByMapsPositionsAndMotionOnly) {
	const Transform2D double_size(Vector2(2, 0), Vector2(0, 2), Vector2());
	Ref<InputEventScreenDrag> drag = input_drag(0, Vector2(1, 0), Vector2(1, 1));
	// The offset comes first: (1, 1) + (5, 0) = (6, 1), doubled to (12, 2). Movement and velocity
	// are doubled without the offset.
	const Ref<InputEventScreenDrag> moved = drag->xformed_by(double_size, Vector2(5, 0));
	EXPECT_EQ(moved->get_position(), Vector2(12, 2));
	EXPECT_EQ(moved->get_relative(), Vector2(2, 0));
	EXPECT_EQ(moved->get_velocity(), Vector2(20, 0));
	EXPECT_EQ(moved->get_screen_relative(), Vector2(1, 0));
	EXPECT_EQ(moved->get_screen_velocity(), Vector2(10, 0));

	Ref<InputEventScreenTouch> touch = input_make<InputEventScreenTouch>();
	touch->set_index(3);
	touch->set_position(Vector2(1, 1));
	touch->set_pressed(true);
	touch->set_canceled(true);
	touch->set_double_tap(true);
	touch->set_meta("finger", "index");
	// Index, canceled and double-tap state and the metadata must reach the copy. Without the
	// index, a transformed touch could no longer be paired with the drags of its finger.
	const Ref<InputEventScreenTouch> moved_touch = touch->xformed_by(double_size);
	EXPECT_EQ(moved_touch->get_position(), Vector2(2, 2));
	EXPECT_EQ(moved_touch->get_index(), 3);
	EXPECT_TRUE(moved_touch->is_canceled());
	EXPECT_TRUE(moved_touch->is_double_tap());
	EXPECT_EQ(text(moved_touch->get_meta("finger")), "index");
	EXPECT_EQ(touch->get_position(), Vector2(1, 1));
}

TEST(InputEventScreen, TextsShowTheFingerAndItsState) {
	Ref<InputEventScreenTouch> touch = input_make<InputEventScreenTouch>();
	touch->set_position(Vector2(10, 20));
	touch->set_pressed(true);
	// The number in this text is the event's index, 0 in a new event. The drag below has index 2
	// and reads as 2 touch points.
	EXPECT_EQ(text(touch->as_text()), "Screen touched at ((10.0, 20.0)) with 0 touch points");
	// The touch is still pressed, but canceled takes precedence in as_text. The longer to_string
	// shows both flags.
	touch->set_canceled(true);
	EXPECT_EQ(text(touch->as_text()), "Screen canceled at ((10.0, 20.0)) with 0 touch points");
	EXPECT_EQ(text(touch->to_string()), "InputEventScreenTouch: index=0, pressed=true, canceled=true, position=((10.0, 20.0)), double_tap=false");

	Ref<InputEventScreenDrag> drag = input_drag(2, Vector2(1, 0), Vector2(3, 4));
	drag->set_pressure(0.5f);
	EXPECT_EQ(text(drag->as_text()), "Screen dragged with 2 touch points at position ((3.0, 4.0)) with velocity of ((10.0, 0.0))");
	EXPECT_EQ(text(drag->to_string()),
			"InputEventScreenDrag: index=2, position=((3.0, 4.0)), relative=((1.0, 0.0)), velocity=((10.0, 0.0)), pressure=0.50, tilt=((0.0, 0.0)), pen_inverted=(false)");
}
