// Viewport GUI hover: the mouse enter and exit notifications along the hover chain, how
// mouse filters and top-level controls cut it, and its rebuild when a filter changes.

#include "core/object/message_queue.h"
#include "tests/scene/main/viewport_test_helpers.h"

namespace {

using Log = std::vector<std::string>;

class ViewportHoverTest : public ViewportInputTest {
protected:
	// The hover notifications logged since the last call.
	Log hover_log() { return node_log_filter(take_log(), { "enter", "exit", "enter_self", "exit_self" }); }
};

TEST_F(ViewportHoverTest, MovingBetweenSiblingsNotifiesOnlyTheSiblings) {
	TestControl *box = control("box", viewport, Rect2(0, 0, 100, 100), Control::MOUSE_FILTER_PASS);
	control("a", box, Rect2(0, 0, 10, 10), Control::MOUSE_FILTER_PASS);
	control("b", box, Rect2(20, 0, 10, 10), Control::MOUSE_FILTER_PASS);
	viewport->push_input(motion(Vector2(5, 5)));
	EXPECT_EQ(hover_log(), (Log{ "box:enter", "a:enter", "a:enter_self" }));
	viewport->push_input(motion(Vector2(25, 5)));
	EXPECT_EQ(hover_log(), (Log{ "a:exit_self", "a:exit", "b:enter", "b:enter_self" }));
	viewport->push_input(motion(Vector2(50, 50)));
	EXPECT_EQ(hover_log(), (Log{ "b:exit_self", "b:exit", "box:enter_self" }));
	viewport->push_input(motion(Vector2(500, 500)));
	EXPECT_EQ(hover_log(), (Log{ "box:exit_self", "box:exit" }));
	EXPECT_EQ(viewport->gui_get_hovered_control(), nullptr);
}

TEST_F(ViewportHoverTest, StoppingAndTopLevelControlsCutTheChain) {
	TestControl *box = control("box", viewport, Rect2(0, 0, 100, 100), Control::MOUSE_FILTER_PASS);
	TestControl *stop = control("stop", box, Rect2(0, 0, 50, 50), Control::MOUSE_FILTER_STOP);
	TestControl *ignored = control("ignored", stop, Rect2(0, 0, 40, 40), Control::MOUSE_FILTER_IGNORE);
	control("leaf", ignored, Rect2(0, 0, 10, 10), Control::MOUSE_FILTER_PASS);
	TestControl *floating = control("floating", box, Rect2(60, 60, 10, 10), Control::MOUSE_FILTER_PASS);
	floating->set_as_top_level(true);

	viewport->push_input(motion(Vector2(5, 5)));
	// The ignoring control is skipped, the stopping one ends the chain below the box.
	EXPECT_EQ(hover_log(), (Log{ "stop:enter", "leaf:enter", "leaf:enter_self" }));
	viewport->push_input(motion(Vector2(65, 65)));
	EXPECT_EQ(hover_log(), (Log{ "leaf:exit_self", "leaf:exit", "stop:exit", "floating:enter", "floating:enter_self" }));
}

TEST_F(ViewportHoverTest, ChangingAFilterRebuildsTheChainAtOnce) {
	TestControl *box = control("box", viewport, Rect2(0, 0, 100, 100), Control::MOUSE_FILTER_PASS);
	TestControl *mid = control("mid", box, Rect2(0, 0, 50, 50), Control::MOUSE_FILTER_PASS);
	TestControl *leaf = control("leaf", mid, Rect2(0, 0, 10, 10), Control::MOUSE_FILTER_PASS);
	viewport->push_input(motion(Vector2(5, 5)));
	take_log();

	mid->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
	EXPECT_EQ(hover_log(), (Log{ "mid:exit" }));
	// A stopping control leaves its ancestors out.
	mid->set_mouse_filter(Control::MOUSE_FILTER_STOP);
	EXPECT_EQ(hover_log(), (Log{ "box:exit", "mid:enter" }));
	leaf->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
	EXPECT_EQ(hover_log(), (Log{ "leaf:exit_self", "leaf:exit" }));
	EXPECT_EQ(viewport->gui_get_hovered_control(), nullptr);
}

TEST_F(ViewportHoverTest, HoverChangesAskedForDuringNotificationsWaitInsteadOfNesting) {
	TestControl *a = control("a", viewport, Rect2(0, 0, 10, 10));
	a->on_notification = [this](TestControl *p_control, int p_what) {
		if (p_what == Control::NOTIFICATION_MOUSE_ENTER_SELF) {
			p_control->on_notification = nullptr;
			viewport->drop_mouse_over();
		}
	};
	viewport->push_input(motion(Vector2(5, 5)));
	EXPECT_EQ(hover_log(), (Log{ "a:enter", "a:enter_self" }));
	MessageQueue::get_singleton()->flush();
	EXPECT_EQ(hover_log(), (Log{ "a:exit_self", "a:exit" }));

	// A filter change from inside a notification waits for the next frame.
	a->on_notification = [](TestControl *p_control, int p_what) {
		if (p_what == Control::NOTIFICATION_MOUSE_ENTER_SELF) {
			p_control->on_notification = nullptr;
			p_control->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
		}
	};
	viewport->push_input(motion(Vector2(6, 6)));
	EXPECT_EQ(hover_log(), (Log{ "a:enter", "a:enter_self" }));
	tree->process(0.0);
	EXPECT_EQ(hover_log(), (Log{ "a:exit_self", "a:exit" }));
}

TEST_F(ViewportHoverTest, LeavingTheViewportAndRemovingControlsClearTheHover) {
	TestControl *box = control("box", viewport, Rect2(0, 0, 100, 100), Control::MOUSE_FILTER_PASS);
	TestControl *leaf = control("leaf", box, Rect2(0, 0, 10, 10));
	viewport->push_input(motion(Vector2(5, 5)));
	take_log();
	box->remove_child(leaf);
	EXPECT_EQ(viewport->gui_get_hovered_control(), nullptr);
	// The leaving control still counts as inside while it exits, so it hears of it; the box
	// keeps its place in the chain.
	EXPECT_EQ(hover_log(), (Log{ "leaf:exit_self", "leaf:exit" }));
	memdelete(leaf);

	viewport->push_input(motion(Vector2(50, 50)));
	take_log();
	viewport->notify_mouse_exited();
	EXPECT_EQ(hover_log(), (Log{ "box:exit_self", "box:exit" }));
}

} // namespace

namespace {

using Log = std::vector<std::string>;

class ViewportLeaveTest : public ViewportInputTest {};

// The mouse leaving the viewport ends the hover, and the window losing its focus lets go of
// the control that held the mouse: it gets the release of every button still held.
TEST_F(ViewportLeaveTest, LeavingTheViewportOrLosingFocusLetsGoOfTheMouse) {
	TestControl *a = control("a", viewport, Rect2(0, 0, 10, 10));
	viewport->push_input(motion(Vector2(5, 5)));
	take_log();
	viewport->handle_mouse_leave();
	EXPECT_EQ(node_log_filter(take_log(), { "enter", "exit", "enter_self", "exit_self" }), (Log{ "a:exit_self", "a:exit" }));
	EXPECT_EQ(viewport->gui_get_hovered_control(), nullptr);

	viewport->push_input(button(MouseButton::LEFT, true, Vector2(5, 5)));
	take_log();
	viewport->notification(Node::NOTIFICATION_WM_WINDOW_FOCUS_OUT);
	EXPECT_EQ(node_log_filter(take_log(), { "release1@0,0(internal)" }), (Log{ "a:release1@0,0(internal)" }));
	// The release that follows is no longer the held control's.
	a->set_visible(false);
	viewport->push_input(button(MouseButton::LEFT, false, Vector2(5, 5)));
	EXPECT_EQ(node_log_filter(take_log(), { "release1@5,5" }), Log());
}

} // namespace
