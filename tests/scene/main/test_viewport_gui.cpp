// Viewport GUI dispatch and focus: which control a point picks, delivery up the parent
// chain, the mouse focus across presses and releases, keyboard focus and its navigation,
// touches, and controls that are hidden or removed while they hold state.

#include "core/object/message_queue.h"
#include "scene/main/canvas_layer.h"
#include "tests/scene/main/viewport_test_helpers.h"
#include "tests/test_host/error_capture.h"

#include <algorithm>

namespace {

using ViewportGuiTest = ViewportInputTest;
using Log = std::vector<std::string>;

// The entries of events the viewport made itself, without their positions.
Log viewport_gui_internal_entries(const Log &p_log) {
	Log result;
	for (const std::string &entry : p_log) {
		if (entry.size() > 10 && entry.compare(entry.size() - 10, 10, "(internal)") == 0) {
			result.push_back(entry.substr(0, entry.find('@')));
		}
	}
	return result;
}

TEST_F(ViewportGuiTest, PicksTheTopMostVisibleControlHonouringFiltersClippingAndScale) {
	TestControl *back = control("back", viewport, Rect2(0, 0, 100, 100));
	TestControl *front = control("front", viewport, Rect2(50, 0, 100, 100));
	TestControl *ignoring = control("ignoring", front, Rect2(100, 50, 50, 50), Control::MOUSE_FILTER_IGNORE);
	TestControl *inner = control("inner", ignoring, Rect2(0, 0, 10, 10));
	TestControl *clipper = control("clipper", back, Rect2(0, 50, 20, 20));
	TestControl *clipped = control("clipped", clipper, Rect2(15, 0, 20, 20));
	TestControl *squashed = control("squashed", back, Rect2(0, 0, 10, 10));
	TestControl *under_squashed = control("under", squashed, Rect2(0, 0, 10, 10));
	squashed->set_scale(Vector2(0, 1));
	clipper->set_clip_contents(true);
	(void)inner;
	(void)clipped;
	(void)under_squashed;

	struct Case {
		Vector2 point;
		Control *expected;
	};
	const Case cases[] = {
		{ Vector2(60, 10), front },	   // Later in the tree wins over an earlier sibling.
		{ Vector2(10, 10), back },	   // Too flat to hit, with its whole subtree.
		{ Vector2(155, 55), inner },   // Under an ignoring parent.
		{ Vector2(170, 80), nullptr }, // The ignoring control itself is never picked.
		{ Vector2(18, 55), clipped },  // Inside the clipping rectangle.
		{ Vector2(30, 55), back },	   // The clipped part outside it.
		{ Vector2(200, 200), nullptr },
	};
	for (const Case &c : cases) {
		viewport->push_input(motion(c.point));
		EXPECT_EQ(viewport->gui_get_hovered_control(), c.expected) << c.point.x << "," << c.point.y;
	}
	front->set_visible(false);
	viewport->push_input(motion(Vector2(60, 10)));
	EXPECT_EQ(viewport->gui_get_hovered_control(), back);
}

TEST_F(ViewportGuiTest, ControlsMadeByNameAreCanvasItemsThatPickLikeAnyOther) {
	Object *made = ClassDB::instantiate("Control");
	ASSERT_NE(made, nullptr);
	Control *by_name = Object::cast_to<Control>(made);
	ASSERT_NE(by_name, nullptr);
	EXPECT_TRUE(by_name->is_class("CanvasItem"));
	EXPECT_TRUE(by_name->get_canvas_item().is_valid());
	by_name->set_size(Vector2(40, 40));
	viewport->add_child(by_name);
	viewport->push_input(motion(Vector2(5, 5)));
	EXPECT_EQ(viewport->gui_get_hovered_control(), by_name);
	viewport->remove_child(by_name);
	memdelete(by_name);
	EXPECT_EQ(viewport->gui_get_hovered_control(), nullptr);
}

TEST_F(ViewportGuiTest, RootsStackByCanvasLayerThenTreeOrderAndPickThroughTheirCanvas) {
	CanvasLayer *upper = memnew(CanvasLayer);
	upper->set_name("upper");
	upper->set_layer(2);
	viewport->add_child(upper);
	// Earlier in the tree, but on a higher layer than the later root.
	TestControl *layered = control("layered", upper, Rect2(0, 0, 50, 50));
	TestControl *plain = control("plain", viewport, Rect2(0, 0, 50, 50));
	viewport->push_input(motion(Vector2(10, 10)));
	EXPECT_EQ(viewport->gui_get_hovered_control(), layered);

	// A layer change re-sorts the roots; below the viewport's own canvas (layer 0) it loses.
	upper->set_layer(-1);
	viewport->push_input(motion(Vector2(11, 10)));
	EXPECT_EQ(viewport->gui_get_hovered_control(), plain);

	// The viewport's canvas transform moves the roots on its own canvas; a layer has its
	// own transform instead.
	upper->set_layer(2);
	viewport->set_canvas_transform(Transform2D(0.0, Vector2(100, 0)));
	upper->set_transform(Transform2D(0.0, Vector2(0, 200)));
	struct Case {
		Vector2 point;
		Control *expected;
		Vector2 local; // The press position the picked control receives.
	};
	const Case cases[] = {
		{ Vector2(110, 10), plain, Vector2(10, 10) },
		{ Vector2(10, 210), layered, Vector2(10, 10) },
		{ Vector2(10, 10), nullptr, Vector2() },
	};
	for (const Case &c : cases) {
		log.clear();
		viewport->push_input(button(MouseButton::LEFT, true, c.point, MouseButtonMask::LEFT));
		viewport->push_input(button(MouseButton::LEFT, false, c.point));
		EXPECT_EQ(viewport->gui_get_hovered_control(), c.expected) << c.point.x << "," << c.point.y;
		if (c.expected != nullptr) {
			const std::string press = std::string(String(c.expected->get_name()).utf8().get_data()) + ":press1@" +
					std::to_string(int32_t(c.local.x)) + "," + std::to_string(int32_t(c.local.y));
			EXPECT_NE(std::find(log.begin(), log.end(), press), log.end()) << press;
		}
	}
	EXPECT_EQ(layered->get_global_transform_with_canvas().get_origin(), Vector2(0, 200));
}

TEST_F(ViewportGuiTest, MovingARootAmongItsSiblingsRestacksIt) {
	ErrorCapture errors;
	Node *holder = memnew(Node);
	holder->set_name("holder");
	viewport->add_child(holder);
	TestControl *first = control("first", holder, Rect2(0, 0, 50, 50));
	TestControl *second = control("second", holder, Rect2(0, 0, 50, 50));
	viewport->push_input(motion(Vector2(10, 10)));
	EXPECT_EQ(viewport->gui_get_hovered_control(), second);
	holder->move_child(first, 1);
	viewport->push_input(motion(Vector2(11, 10)));
	EXPECT_EQ(viewport->gui_get_hovered_control(), first);
	// The siblings share one connection: either leaving keeps it for the other. Each root
	// also leaves the roots list by its own entry, whatever sorting did to the order.
	holder->remove_child(first);
	holder->move_child(second, 0);
	holder->add_child(first);
	holder->move_child(first, 0);
	viewport->push_input(motion(Vector2(12, 10)));
	EXPECT_EQ(viewport->gui_get_hovered_control(), second);
	EXPECT_EQ(errors.count(), 0u) << errors.last().error;
}

TEST_F(ViewportGuiTest, DeliveryClimbsPassingControlsAndStopsAtStoppingOnes) {
	TestControl *parent = control("parent", viewport, Rect2(10, 10, 100, 100));
	TestControl *child = control("child", parent, Rect2(5, 5, 20, 20), Control::MOUSE_FILTER_PASS);
	PhaseNode *node = memnew(PhaseNode);
	node->set_name("n");
	node->log = &log;
	node->set_process_unhandled_input(true);
	viewport->add_child(node);

	viewport->push_input(button(MouseButton::LEFT, true, Vector2(20, 20)));
	// The parent sees the event in its own coordinates and, stopping, marks it handled.
	EXPECT_EQ(node_log_filter(take_log(), { "press1@5,5", "press1@10,10", "unhandled" }), (Log{ "child:press1@5,5", "parent:press1@10,10" }));
	EXPECT_TRUE(viewport->is_input_handled());
	viewport->push_input(button(MouseButton::LEFT, false, Vector2(20, 20)));
	take_log();

	// A wheel event passes a stopping control that forces scroll events through.
	child->set_mouse_filter(Control::MOUSE_FILTER_STOP);
	viewport->push_input(button(MouseButton::WHEEL_UP, true, Vector2(20, 20)));
	EXPECT_EQ(node_log_filter(take_log(), { "press4@5,5", "press4@10,10" }), (Log{ "child:press4@5,5", "parent:press4@10,10" }));
	viewport->push_input(button(MouseButton::WHEEL_UP, false, Vector2(20, 20)));
	child->set_force_pass_scroll_events(false);
	take_log();
	viewport->push_input(button(MouseButton::WHEEL_UP, true, Vector2(20, 20)));
	EXPECT_EQ(node_log_filter(take_log(), { "press4@5,5", "press4@10,10" }), (Log{ "child:press4@5,5" }));
	viewport->push_input(button(MouseButton::WHEEL_UP, false, Vector2(20, 20)));

	// Accepting ends the climb; a passing control then lets the unhandled phase see nothing.
	child->set_mouse_filter(Control::MOUSE_FILTER_PASS);
	child->accept = true;
	take_log();
	viewport->push_input(button(MouseButton::LEFT, true, Vector2(20, 20)));
	EXPECT_EQ(node_log_filter(take_log(), { "press1@5,5", "press1@10,10", "unhandled" }), (Log{ "child:press1@5,5" }));

	// Nothing under the mouse: the unhandled phase gets the press.
	viewport->push_input(button(MouseButton::LEFT, false, Vector2(20, 20)));
	take_log();
	viewport->push_input(button(MouseButton::LEFT, true, Vector2(300, 300)));
	EXPECT_EQ(node_log_filter(take_log(), { "unhandled" }), (Log{ "n:unhandled" }));
}

TEST_F(ViewportGuiTest, TheMouseFocusKeepsEveryHeldButtonUntilTheLastRelease) {
	TestControl *a = control("a", viewport, Rect2(0, 0, 10, 10));
	TestControl *b = control("b", viewport, Rect2(20, 0, 10, 10));
	(void)b;
	bool focus_cleared_at_release = false;
	a->on_input = [&](TestControl *, const Ref<InputEvent> &p_event) {
		const InputEventMouseButton *mb = Object::cast_to<InputEventMouseButton>(p_event.ptr());
		if (mb != nullptr && !mb->is_pressed() && mb->get_button_index() == MouseButton::LEFT) {
			// A release at the focus must not re-pick: with the focus gone, the hidden
			// control gets no synthetic release.
			a->set_visible(false);
			focus_cleared_at_release = true;
		}
	};
	viewport->push_input(button(MouseButton::LEFT, true, Vector2(5, 5)));
	viewport->push_input(button(MouseButton::RIGHT, true, Vector2(25, 5)));
	viewport->push_input(button(MouseButton::RIGHT, false, Vector2(25, 5)));
	viewport->push_input(button(MouseButton::LEFT, false, Vector2(25, 5)));
	EXPECT_EQ(node_log_filter(take_log(), { "press1@5,5", "press2@25,5", "release2@25,5", "release1@25,5", "release1@0,0(internal)" }),
			(Log{ "a:press1@5,5", "a:press2@25,5", "a:release2@25,5", "a:release1@25,5" }));
	EXPECT_TRUE(focus_cleared_at_release);
}

class GuiInputCounter : public Object {
	VXCLASS(GuiInputCounter, Object);

public:
	int32_t count = 0;
	void on_event(const Ref<InputEvent> &p_event) {
		(void)p_event;
		count++;
	}
};

TEST_F(ViewportGuiTest, HidingTheMouseFocusSendsInternalReleasesAndRemovingItSendsNothing) {
	TestControl *a = control("a", viewport, Rect2(0, 0, 10, 10));
	GuiInputCounter counter;
	a->connect("gui_input", Callable(memnew((CallableCustomMethodPointer<GuiInputCounter, void, const Ref<InputEvent> &>)(&counter, &GuiInputCounter::on_event))));
	viewport->push_input(motion(Vector2(4, 4)));
	viewport->push_input(button(MouseButton::LEFT, true, Vector2(4, 4)));
	viewport->push_input(button(MouseButton::MIDDLE, true, Vector2(4, 4)));
	take_log();
	// At the control's local mouse position, which for the tree's root is the system's.
	a->set_visible(false);
	EXPECT_EQ(viewport_gui_internal_entries(take_log()), (Log{ "a:release1", "a:release3" }));
	// The engine's own events are not shown to signal listeners.
	EXPECT_EQ(counter.count, 3);

	TestControl *b = control("b", viewport, Rect2(0, 0, 10, 10));
	viewport->push_input(button(MouseButton::LEFT, true, Vector2(4, 4)));
	take_log();
	viewport->remove_child(b);
	EXPECT_EQ(viewport_gui_internal_entries(take_log()), Log{});
	// The viewport forgot it: a press now reaches nothing and crashes on nothing.
	viewport->push_input(button(MouseButton::RIGHT, true, Vector2(4, 4)));
	memdelete(b);
}

TEST_F(ViewportGuiTest, KeyboardFocusMovesByGrabClickAndNavigation) {
	TestControl *a = control("a", viewport, Rect2(0, 0, 10, 10));
	TestControl *b = control("b", viewport, Rect2(20, 0, 10, 10));
	TestControl *c = control("c", viewport, Rect2(40, 0, 10, 10));
	for (TestControl *each : { a, b, c }) {
		each->set_focus_mode(Control::FOCUS_ALL);
	}
	a->grab_focus();
	EXPECT_TRUE(a->has_focus());
	EXPECT_EQ(take_log(), (Log{ "a:focus_in" }));

	// A click on a hovered focusable control takes the focus.
	click(Vector2(25, 5));
	EXPECT_EQ(node_log_filter(take_log(), { "focus_in", "focus_out" }), (Log{ "a:focus_out", "b:focus_in" }));
	EXPECT_EQ(viewport->gui_get_focus_owner(), b);

	// Keys go to the focused control only; "ui_focus_next" (Tab) moves the focus.
	b->set_focus_next(c);
	b->set_focus_neighbor(Control::SIDE_RIGHT, a);
	viewport->push_input(key(Key::TAB));
	EXPECT_EQ(take_log(), (Log{ "b:key", "b:focus_out", "c:focus_in" }));
	EXPECT_TRUE(viewport->is_input_handled());

	// With two actions on one key, the later in the order decides.
	c->set_focus_next(b);
	c->set_focus_neighbor(Control::SIDE_RIGHT, a);
	InputMap::get_singleton()->action_add_event("ui_right", key(Key::TAB, false));
	viewport->push_input(key(Key::TAB));
	EXPECT_EQ(viewport->gui_get_focus_owner(), a);

	// Releasing and hiding drop the focus.
	take_log();
	a->release_focus();
	EXPECT_EQ(take_log(), (Log{ "a:focus_out" }));
	b->grab_focus();
	b->set_visible(false);
	EXPECT_EQ(viewport->gui_get_focus_owner(), nullptr);
	EXPECT_EQ(node_log_filter(take_log(), { "focus_out" }), (Log{ "b:focus_out" }));
}

TEST_F(ViewportGuiTest, FocusIsOnePerWindowAcrossViewports) {
	TestViewport *sub = memnew(TestViewport);
	sub->set_name("sub");
	viewport->add_child(sub);
	TestControl *outer = control("outer", viewport, Rect2(0, 0, 10, 10));
	TestControl *inner = control("inner", sub, Rect2(0, 0, 10, 10));
	outer->set_focus_mode(Control::FOCUS_ALL);
	inner->set_focus_mode(Control::FOCUS_CLICK);
	outer->grab_focus();
	inner->grab_focus();
	EXPECT_FALSE(outer->has_focus());
	EXPECT_TRUE(inner->has_focus());
}

TEST_F(ViewportGuiTest, GrabFocusReportsControlsThatCannotTakeIt) {
	ErrorCapture errors;
	TestControl *plain = control("plain", viewport, Rect2(0, 0, 10, 10));
	plain->grab_focus();
	EXPECT_EQ(errors.last().error, "This control can't grab focus. Use set_focus_mode() to allow a control to get focus.");
	EXPECT_EQ(viewport->gui_get_focus_owner(), nullptr);
	TestControl *loose = memnew(TestControl);
	loose->set_focus_mode(Control::FOCUS_ALL);
	loose->grab_focus();
	EXPECT_EQ(errors.last().error, "Condition \"!is_inside_tree()\" is true.");
	memdelete(loose);
}

TEST_F(ViewportGuiTest, TouchesStayWithTheControlThatTookThePress) {
	TestControl *a = control("a", viewport, Rect2(0, 0, 10, 10));
	(void)a;
	PhaseNode *node = memnew(PhaseNode);
	node->set_name("n");
	node->log = &log;
	node->set_process_unhandled_input(true);
	viewport->add_child(node);
	auto touch = [](bool p_pressed, const Vector2 &p_pos) {
		Ref<InputEventScreenTouch> event;
		event.instantiate();
		event->set_index(3);
		event->set_pressed(p_pressed);
		event->set_position(p_pos);
		return event;
	};
	viewport->push_input(touch(true, Vector2(50, 50))); // Empty space: left to the unhandled phase.
	viewport->push_input(touch(false, Vector2(50, 50)));
	viewport->push_input(touch(true, Vector2(5, 5)));
	viewport->push_input(touch(false, Vector2(80, 80))); // Released far away.
	// A release with no stored control ends the dispatch unhandled; the control stops the
	// touches it takes.
	EXPECT_EQ(take_log(), (Log{ "n:unhandled", "n:unhandled", "a:touch", "a:touch" }));
}

TEST_F(ViewportGuiTest, ClickFocusRequestsMoveTheMouseFocusOnTheNextFlush) {
	TestControl *a = control("a", viewport, Rect2(0, 0, 10, 10));
	TestControl *b = control("b", viewport, Rect2(20, 0, 10, 10));
	viewport->push_input(motion(Vector2(5, 5)));
	viewport->push_input(button(MouseButton::LEFT, true, Vector2(5, 5)));
	b->grab_click_focus();
	take_log();
	MessageQueue::get_singleton()->flush();
	EXPECT_EQ(node_log_filter(take_log(), { "release1@5,5(internal)", "press1@-15,5(internal)" }), (Log{ "a:release1@5,5(internal)", "b:press1@-15,5(internal)" }));
	viewport->push_input(button(MouseButton::LEFT, false, Vector2(5, 5)));
	EXPECT_EQ(node_log_filter(take_log(), { "release1@-15,5" }), (Log{ "b:release1@-15,5" }));
	(void)a;
}

} // namespace
