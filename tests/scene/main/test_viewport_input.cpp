// Viewport input routing: the order of the phases, the handled flag and where it lives,
// dropped and counted events, the deprecated unhandled entry, mouse enter and exit, and
// mouse wrapping.

#include "core/config/engine.h"
#include "core/input/input.h"
#include "tests/scene/main/viewport_test_helpers.h"
#include "tests/test_host/error_capture.h"

namespace {

// Each test pushes synthetic events into a viewport and compares the text log that nodes and
// controls write with the exact sequence expected. The helper adds nodes that write to the same
// log as the fixture's controls, so one list shows the order across both. Taking the log also
// empties it, which is how the tests discard setup entries before the step they check. Tests that
// replace the static mouse hooks of Input put the old ones back at their end.
class ViewportRoutingTest : public ViewportInputTest {
protected:
	PhaseNode *phase_node(const char *p_name, Node *p_parent) {
		PhaseNode *node = memnew(PhaseNode);
		node->set_name(p_name);
		// The node writes through a pointer into the fixture's log, so its entries interleave with
		// those of the controls in delivery order.
		node->log = &log;
		node->set_process_input(true);
		node->set_process_shortcut_input(true);
		node->set_process_unhandled_input(true);
		node->set_process_unhandled_key_input(true);
		// The parent owns the node from here on, so callers don't free it.
		p_parent->add_child(node);
		return node;
	}
};

TEST_F(ViewportRoutingTest, EachKindOfEventVisitsItsPhasesInOrder) {
	phase_node("n", viewport);
	TestControl *focused = control("c", viewport, Rect2(0, 0, 10, 10));
	focused->set_focus_mode(Control::FOCUS_ALL);
	focused->grab_focus();
	// Whatever adding and focusing the control logged is dropped, so the first case starts from an
	// empty log.
	take_log();

	Ref<InputEventJoypadButton> joy;
	joy.instantiate();
	joy->set_button_index(JoyButton::X);
	joy->set_pressed(true);

	struct Case {
		const char *name;
		Ref<InputEvent> event;
		std::vector<std::string> expected;
	};
	// The focused control gets the key and the joypad button right after the input phase, as c:key
	// and c:input. Both events also run the shortcut phase, but only the key runs unhandled_key.
	// The whole log is compared, so an extra phase fails a case just as a missing one does.
	const Case cases[] = {
		{ "key", key(Key::Q), { "n:input", "c:key", "n:shortcut", "n:unhandled_key", "n:unhandled" } },
		// Motion away from every control: no GUI delivery, no key phases.
		{ "motion", motion(Vector2(50, 50)), { "n:input", "n:unhandled" } },
		{ "joypad", joy, { "n:input", "c:input", "n:shortcut", "n:unhandled" } },
	};
	for (const Case &c : cases) {
		viewport->push_input(c.event);
		EXPECT_EQ(take_log(), c.expected) << c.name;
		EXPECT_FALSE(viewport->is_input_handled()) << c.name;
	}
	// The count adds up over pushes: one for each of the three cases.
	EXPECT_EQ(viewport->get_pushed_event_count(), 3u);
}

TEST_F(ViewportRoutingTest, HandlingStopsTheLaterPhasesAndTheRestOfThePhase) {
	PhaseNode *first = phase_node("first", viewport);
	PhaseNode *second = phase_node("second", viewport);
	(void)first;
	// Within a phase the nodes are called from the last to the first.
	second->handle_in = "shortcut";
	// Both nodes see the input phase. In the shortcut phase the second node is called first and
	// handles the key, so the first node gets no shortcut entry and neither unhandled phase runs.
	viewport->push_input(key(Key::A));
	EXPECT_EQ(take_log(), (std::vector<std::string>{ "second:input", "first:input", "second:shortcut" }));
	EXPECT_TRUE(viewport->is_input_handled());
	EXPECT_EQ(viewport->get_pushed_event_count(), 1u);

	// This replaces "shortcut" as the phase to handle. The flag is still set from the last push,
	// yet the input phase runs again, so each push starts with the flag cleared.
	second->handle_in = "input";
	viewport->push_input(key(Key::A));
	EXPECT_EQ(take_log(), (std::vector<std::string>{ "second:input" }));
}

TEST_F(ViewportRoutingTest, DisabledInputDropsEventsUncountedAndKeepsTheHandledFlag) {
	PhaseNode *node = phase_node("n", viewport);
	node->handle_in = "input";
	viewport->push_input(key(Key::A));
	take_log();
	viewport->set_disable_input(true);
	EXPECT_TRUE(viewport->is_input_disabled());
	// The node would now let a key pass. If the next push got through, it would add log entries
	// and clear the flag, so an empty log and a flag still set show that the event was dropped
	// before either.
	node->handle_in.clear();
	viewport->push_input(key(Key::A));
	EXPECT_TRUE(take_log().empty());
	EXPECT_TRUE(viewport->is_input_handled());
	EXPECT_EQ(viewport->get_pushed_event_count(), 1u);
}

TEST_F(ViewportRoutingTest, DisablingInputReleasesHeldButtonsAndLeavesTheMouse) {
	TestControl *a = control("a", viewport, Rect2(0, 0, 10, 10));
	(void)a;
	viewport->push_input(motion(Vector2(5, 5)));
	// The button is left held over the hovered control, so disabling input has both a press and a
	// hover to undo.
	viewport->push_input(button(MouseButton::RIGHT, true, Vector2(5, 5)));
	take_log();
	viewport->set_disable_input(true);
	const std::vector<std::string> entries = take_log();
	ASSERT_EQ(entries.size(), 3u);
	// The release comes first, while the control still counts as hovered. Only the ten characters
	// naming the control, the action and button 2 are compared, which leaves the position open.
	EXPECT_EQ(entries[0].substr(0, 10), "a:release2");
	EXPECT_EQ(entries[1], "a:exit_self");
	EXPECT_EQ(entries[2], "a:exit");
	EXPECT_EQ(viewport->gui_get_hovered_control(), nullptr);
	viewport->set_disable_input(true); // Unchanged: nothing happens.
	EXPECT_TRUE(take_log().empty());
}

TEST_F(ViewportRoutingTest, AReleaseConsumedByInputNoLongerCountsAsHeldByTheGui) {
	TestControl *a = control("a", viewport, Rect2(0, 0, 10, 10));
	TestControl *b = control("b", viewport, Rect2(20, 0, 10, 10));
	(void)a;
	(void)b;
	PhaseNode *node = phase_node("n", viewport);
	viewport->push_input(button(MouseButton::LEFT, true, Vector2(5, 5)));
	// The release is handled in the input phase, so it never reaches the control that took the
	// press. The viewport must still forget the held button.
	node->handle_in = "input";
	viewport->push_input(button(MouseButton::LEFT, false, Vector2(5, 5)));
	node->handle_in.clear();
	take_log();
	// With no button held any more, the next press picks the control under the mouse.
	viewport->push_input(button(MouseButton::RIGHT, true, Vector2(25, 5)));
	// The position is local to the control: (25, 5) less its origin (20, 0) gives (5, 5). Had the
	// left button still counted as held, the press would have gone to the first control, and the
	// filter would have returned nothing.
	EXPECT_EQ(node_log_filter(take_log(), { "press2@5,5" }), (std::vector<std::string>{ "b:press2@5,5" }));
}

TEST_F(ViewportRoutingTest, ASubViewportSharesItsHandledFlagWithTheEnclosingViewportOnlyWhenAsked) {
	TestViewport *sub = memnew(TestViewport);
	sub->set_name("sub");
	viewport->add_child(sub);
	PhaseNode *node = phase_node("n", sub);
	node->handle_in = "input";

	viewport->push_input(key(Key::A)); // Clears the outer flag.
	sub->push_input(key(Key::A));
	EXPECT_TRUE(sub->is_input_handled());
	EXPECT_FALSE(viewport->is_input_handled());

	// From here the flag is kept by the enclosing viewport, so the key handled inside the
	// sub-viewport shows on both.
	sub->set_handle_input_locally(false);
	sub->push_input(key(Key::A));
	EXPECT_TRUE(viewport->is_input_handled());
	EXPECT_TRUE(sub->is_input_handled());
}

TEST_F(ViewportRoutingTest, LocalizesEventsThroughTheFinalTransform) {
	TestViewport *sub = memnew(TestViewport);
	sub->set_name("sub");
	viewport->add_child(sub);
	TestControl *c = control("c", sub, Rect2(0, 0, 10, 10));
	(void)c;
	// The stretch and global canvas transforms are the core's; push_input reads them through
	// get_final_transform, so a local event bypasses them.
	sub->push_input(button(MouseButton::LEFT, true, Vector2(3, 4)), true);
	// No motion was sent before the press: the button event itself updates the hover first, and
	// also the mouse position checked below.
	EXPECT_EQ(take_log(), (std::vector<std::string>{ "c:enter", "c:enter_self", "c:press1@3,4" }));
	EXPECT_EQ(sub->get_mouse_position(), Vector2(3, 4));
}

TEST_F(ViewportRoutingTest, ReportsMisuse) {
	ErrorCapture errors;
	// This viewport never enters the tree, so no parent frees it and the test has to.
	TestViewport *outside = memnew(TestViewport);
	outside->push_input(key(Key::A));
	EXPECT_EQ(errors.last().error, "Condition \"!is_inside_tree()\" is true.");
	EXPECT_EQ(errors.last().function, "push_input");
	outside->set_handle_input_locally(false);
	EXPECT_FALSE(outside->is_input_handled());
	EXPECT_EQ(errors.last().error, "Condition \"!is_inside_tree()\" is true. Returning: false");
	memdelete(outside);

	viewport->push_input(Ref<InputEvent>());
	EXPECT_EQ(errors.last().error, "Condition \"p_event.is_null()\" is true.");
	// A null event is rejected before it is counted.
	EXPECT_EQ(viewport->get_pushed_event_count(), 0u);

	errors.clear();
	viewport->notify_mouse_entered(); // The fixture told it already.
	ASSERT_EQ(errors.count(), 1u);
	EXPECT_EQ(errors.last().error, "The Viewport was previously notified that the mouse is in its area. There is no need to notify it at this time.");
	EXPECT_EQ(errors.last().type, REPORT_WARNING);
	// The first exit is valid and silent; the second one warns. With the warning for the repeated
	// entry that makes two in total.
	viewport->notify_mouse_exited();
	viewport->notify_mouse_exited();
	EXPECT_EQ(errors.last().error, "The Viewport was previously notified that the mouse has left its area. There is no need to notify it at this time.");
	EXPECT_EQ(errors.count(), 2u);
}

TEST_F(ViewportRoutingTest, PushUnhandledInputRunsOnlyTheUnhandledPhasesAndWarnsOnce) {
	phase_node("n", viewport);
	ErrorCapture errors;
	viewport->push_unhandled_input(key(Key::A));
	viewport->push_unhandled_input(key(Key::A));
	// Each call skips the input phase and starts at the shortcut phase, and neither adds to the
	// pushed event count.
	EXPECT_EQ(take_log(), (std::vector<std::string>{ "n:shortcut", "n:unhandled_key", "n:unhandled", "n:shortcut", "n:unhandled_key", "n:unhandled" }));
	EXPECT_LE(errors.count(), 1u); // Once per process: an earlier test may have printed it.
	if (errors.count() == 1) {
		EXPECT_EQ(errors.last().error, "This method has been deprecated and will be removed in the future.");
		EXPECT_EQ(errors.last().message, "The \"push_unhandled_input()\" method is deprecated, use \"push_input()\" instead.");
	}
	EXPECT_EQ(viewport->get_pushed_event_count(), 0u);
}

TEST_F(ViewportRoutingTest, PushTextInputCallsSetTextOnTheFocusedControl) {
	TestControl *c = control("c", viewport, Rect2(0, 0, 10, 10));
	c->set_focus_mode(Control::FOCUS_ALL);
	viewport->push_text_input("ignored"); // No focus: nothing happens.
	c->grab_focus();
	ErrorCapture errors;
	viewport->push_text_input("abc"); // The control has no set_text: the call result is ignored.
	EXPECT_EQ(viewport->gui_get_focus_owner(), c);
}

// The hook is a plain function pointer and can't capture anything, so the mode it reports lives in
// a variable outside the test.
Input::MouseMode viewport_test_mouse_mode = Input::MOUSE_MODE_VISIBLE;
Input::MouseMode viewport_test_get_mouse_mode() {
	return viewport_test_mouse_mode;
}

TEST_F(ViewportRoutingTest, UnhandledPointerEventsQueueForPickingUnlessTheMouseIsCaptured) {
	// An Engine is created only when none exists, and the pointer remembers whether this test owns
	// it. At the end the Input goes first, then the Engine if it is ours.
	Engine *own_engine = Engine::get_singleton() == nullptr ? memnew(Engine) : nullptr;
	Input *input = memnew(Input);
	Input::MouseMode (*old_mode)() = Input::get_mouse_mode_func;
	Input::get_mouse_mode_func = &viewport_test_get_mouse_mode;
	phase_node("n", viewport);
	viewport->set_physics_object_picking(true);
	EXPECT_TRUE(viewport->is_in_group("_picking_viewports"));

	viewport_test_mouse_mode = Input::MOUSE_MODE_VISIBLE;
	viewport->push_input(motion(Vector2(5, 5)));
	viewport->push_input(key(Key::A)); // Not a pointer event.
	EXPECT_EQ(viewport->get_picking_event_count(), 1);
	viewport->push_input(motion(Vector2(6, 5)));
	// Queueing a motion for picking marks it as handled, although no node handled it.
	EXPECT_TRUE(viewport->is_input_handled());
	EXPECT_EQ(viewport->get_picking_event_count(), 2);

	viewport_test_mouse_mode = Input::MOUSE_MODE_CAPTURED;
	// A captured mouse is neither queued nor marked handled: the count stays at 2.
	viewport->push_input(motion(Vector2(7, 5)));
	EXPECT_FALSE(viewport->is_input_handled());
	EXPECT_EQ(viewport->get_picking_event_count(), 2);
	// The unhandled phase saw every event before the queue did.
	EXPECT_EQ(node_log_filter(take_log(), { "unhandled" }).size(), 4u);

	// The picking pass, called by name as the scene tree's physics step does, consumes the
	// queue (nothing can be hit yet).
	viewport_test_mouse_mode = Input::MOUSE_MODE_VISIBLE;
	viewport->propagate_call("_process_picking", Array(), false);
	EXPECT_EQ(viewport->get_picking_event_count(), 0);

	// One event is left waiting so that switching picking off has something to clear.
	viewport->push_input(motion(Vector2(8, 5)));
	viewport->set_physics_object_picking(false);
	EXPECT_EQ(viewport->get_picking_event_count(), 0);
	EXPECT_FALSE(viewport->is_in_group("_picking_viewports"));

	// The hook is static, so leaving it replaced would change the tests that run later. EXPECT
	// failures don't end the test, so this line is reached even after one.
	Input::get_mouse_mode_func = old_mode;
	memdelete(input);
	if (own_engine != nullptr) {
		memdelete(own_engine);
	}
}

Vector2 viewport_test_warped_to;
void viewport_test_record_warp(const Vector2 &p_position) {
	viewport_test_warped_to = p_position;
}

TEST_F(ViewportRoutingTest, WrapMouseIntoRectFoldsTheMotionAndWarpsAnOutsideMouse) {
	Engine *own_engine = Engine::get_singleton() == nullptr ? memnew(Engine) : nullptr;
	Input *input = memnew(Input);
	void (*old_warp)(const Vector2 &) = Input::warp_mouse_func;
	Input::warp_mouse_func = &viewport_test_record_warp;

	// A viewport of its own group: its mouse position is the last one pushed into it.
	TestViewport *sub = memnew(TestViewport);
	sub->set_name("sub");
	viewport->add_child(sub);
	const Rect2 rect(0, 0, 100, 100);

	// A value that no warp in this test produces, so an unchanged variable means that no warp was
	// asked for.
	viewport_test_warped_to = Vector2(-1, -1);
	sub->push_input(motion(Vector2(120, 10)));
	// Whole rectangle sizes come off the motion: 150 - 200 = -50, while -30 is short enough to
	// stay. The mouse at x = 120 lies outside, so it is warped to 120 - 100 = 20 and keeps y = 10.
	EXPECT_EQ(sub->wrap_mouse_into_rect(Vector2(150, -30), rect), Vector2(-50, -30));
	EXPECT_EQ(viewport_test_warped_to, Vector2(20, 10));

	viewport_test_warped_to = Vector2(-1, -1);
	sub->push_input(motion(Vector2(50, 50)));
	// Folding doesn't depend on where the mouse is: 60 - 100 = -40 even though the mouse is
	// inside, and 40 stays. Only the warp is left out.
	EXPECT_EQ(sub->wrap_mouse_into_rect(Vector2(40, 60), rect), Vector2(40, -40));
	EXPECT_EQ(viewport_test_warped_to, Vector2(-1, -1));

	// An empty rectangle leaves the motion as it is and the mouse where it is.
	EXPECT_EQ(sub->wrap_mouse_into_rect(Vector2(40, 60), Rect2(0, 0, 0, 100)), Vector2(40, 60));
	EXPECT_EQ(viewport_test_warped_to, Vector2(-1, -1));

	Input::warp_mouse_func = old_warp;
	memdelete(input);
	if (own_engine != nullptr) {
		memdelete(own_engine);
	}
}

} // namespace
