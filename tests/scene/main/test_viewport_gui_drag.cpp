// Viewport GUI drag and drop and tooltip timing: when a press becomes a drag, which control
// offers the data, how a drag ends (drop, refusal, cancel, forced drags dropped by a click),
// the preview's checks, and when the tooltip timer restarts.

#include "servers/display_server_headless.h"
#include "tests/scene/main/viewport_test_helpers.h"
#include "tests/test_host/error_capture.h"

namespace {

using Log = std::vector<std::string>;

// Adds drag helpers to the shared input fixture. A test places controls, gives a source its
// drag_data and a target the matching accepts_drop, then drives the viewport through pushed events
// and reads back its drag state, the controls and the log.
class ViewportDragTest : public ViewportInputTest {
protected:
	// Goes through take_log(), so entries the filter leaves out are used up as well; check those
	// before calling this.
	Log drag_log() { return node_log_filter(take_log(), { "drag_begin", "drag_end" }); }
	// A left press at p_from, then motions that add up to p_by.
	void press_and_move(const Vector2 &p_from, const Vector2 &p_by) {
		// The hover motion comes before the press, so only the second motion counts towards the
		// drag distance. Position and relative movement are separate arguments and have to agree.
		viewport->push_input(motion(p_from));
		viewport->push_input(button(MouseButton::LEFT, true, p_from, MouseButtonMask::LEFT));
		viewport->push_input(motion(p_from + p_by, p_by, MouseButtonMask::LEFT));
	}
};

TEST_F(ViewportDragTest, ADragStartsBeyondTenPixelsAndAsksForDataWhereThePressWas) {
	TestControl *source = control("source", viewport, Rect2(10, 10, 50, 50));
	source->drag_data = 7;
	// Exactly 10 pixels is still a click; the further 0.1 brings the total to 10.1 and starts the
	// drag.
	press_and_move(Vector2(20, 20), Vector2(10, 0));
	EXPECT_FALSE(viewport->gui_is_dragging());
	viewport->push_input(motion(Vector2(30.1f, 20), Vector2(0.1f, 0), MouseButtonMask::LEFT));
	EXPECT_TRUE(viewport->gui_is_dragging());
	EXPECT_EQ(viewport->gui_get_drag_data(), Variant(7));
	// The press at 20,20 less the source's origin at 10,10 gives 10,10. Asking at the current
	// mouse position would have given 20.1,10.
	EXPECT_EQ(source->drag_asked_at, Vector2(10, 10));
	EXPECT_EQ(drag_log(), (Log{ "source:drag_begin" }));
}

TEST_F(ViewportDragTest, AParentOffersDataOnlyPastPassingControlsAndOnlyOncePerPress) {
	TestControl *parent = control("parent", viewport, Rect2(0, 0, 100, 100));
	TestControl *child = control("child", parent, Rect2(0, 0, 50, 50), Control::MOUSE_FILTER_STOP);
	parent->drag_data = "from parent";
	// The child has no data and stops the search, so the parent's data is not reached even though
	// 20 pixels is far enough.
	press_and_move(Vector2(5, 5), Vector2(20, 0));
	EXPECT_FALSE(viewport->gui_is_dragging());
	child->drag_data = "late"; // Attempted already: no new attempt until the next press.
	viewport->push_input(motion(Vector2(40, 5), Vector2(15, 0), MouseButtonMask::LEFT));
	EXPECT_FALSE(viewport->gui_is_dragging());
	// Ends the first press, so that the next one may make a new attempt.
	viewport->push_input(button(MouseButton::LEFT, false, Vector2(40, 5)));

	// The late data is removed again; otherwise the child would offer its own and the parent would
	// not be asked.
	child->drag_data = Variant();
	child->set_mouse_filter(Control::MOUSE_FILTER_PASS);
	press_and_move(Vector2(5, 5), Vector2(20, 0));
	EXPECT_EQ(viewport->gui_get_drag_data(), Variant("from parent"));
}

TEST_F(ViewportDragTest, ReleasingDropsOnAnAcceptingControlAndFailsOnARefusingOne) {
	TestControl *source = control("source", viewport, Rect2(0, 0, 20, 20));
	TestControl *target = control("target", viewport, Rect2(50, 0, 20, 20));
	TestControl *refusing = control("refusing", viewport, Rect2(100, 0, 20, 20));
	source->drag_data = 3;
	target->accepts_drop = 3;

	// Leads the drag over the accepting target first, so the failure below shows that the control
	// under the release decides, not one passed on the way.
	press_and_move(Vector2(5, 5), Vector2(50, 0));
	take_log();
	viewport->push_input(motion(Vector2(105, 5), Vector2(50, 0), MouseButtonMask::LEFT));
	viewport->push_input(button(MouseButton::LEFT, false, Vector2(105, 5)));
	EXPECT_FALSE(viewport->gui_is_drag_successful());
	EXPECT_FALSE(viewport->gui_is_dragging());
	EXPECT_EQ(viewport->gui_get_drag_data(), Variant());
	// The end of a drag is announced to controls that took no part in it as well, here in tree
	// order.
	EXPECT_EQ(drag_log(), (Log{ "source:drag_end", "target:drag_end", "refusing:drag_end" }));
	EXPECT_EQ(refusing->dropped, Variant());

	// 5,5 plus 55,2 ends at 60,7, inside the target's 50 to 70 range. The success flag must change
	// from the failed drag before it.
	press_and_move(Vector2(5, 5), Vector2(55, 2));
	viewport->push_input(button(MouseButton::LEFT, false, Vector2(60, 7)));
	EXPECT_TRUE(viewport->gui_is_drag_successful());
	EXPECT_EQ(target->dropped, Variant(3));
}

TEST_F(ViewportDragTest, RightPressAndCancelEndTheDragWithoutATarget) {
	TestControl *source = control("source", viewport, Rect2(0, 0, 20, 20));
	TestControl *target = control("target", viewport, Rect2(50, 0, 20, 20));
	source->drag_data = 1;
	target->accepts_drop = 1;
	press_and_move(Vector2(5, 5), Vector2(50, 0));
	take_log();
	// The mouse is over a control that would accept the data, so an empty dropped value proves
	// that the right press cancels instead of dropping. In local coordinates this press would be
	// 55,5 at the source or 5,5 at the target, hence the two entries looked for below.
	viewport->push_input(button(MouseButton::RIGHT, true, Vector2(55, 5), BitField<MouseButtonMask>(int64_t(MouseButtonMask::LEFT) | int64_t(MouseButtonMask::RIGHT))));
	EXPECT_FALSE(viewport->gui_is_dragging());
	EXPECT_TRUE(viewport->is_input_handled());
	EXPECT_EQ(target->dropped, Variant());
	// The press itself reaches no control.
	EXPECT_EQ(node_log_filter(take_log(), { "press2@5,5", "press2@55,5" }), Log{});

	// Both buttons are let go so that the second drag begins from a fresh press.
	viewport->push_input(button(MouseButton::LEFT, false, Vector2(55, 5)));
	viewport->push_input(button(MouseButton::RIGHT, false, Vector2(55, 5)));
	press_and_move(Vector2(5, 5), Vector2(50, 0));
	viewport->gui_cancel_drag();
	EXPECT_FALSE(viewport->gui_is_dragging());
	EXPECT_FALSE(viewport->gui_is_drag_successful());
}

TEST_F(ViewportDragTest, AForcedDragIsDroppedByAClickOnAControlOnly) {
	TestControl *base = control("base", viewport, Rect2(0, 0, 20, 20));
	TestControl *target = control("target", viewport, Rect2(50, 0, 20, 20));
	target->accepts_drop = "x";
	// A forced drag needs no press or movement, and a null preview is allowed here.
	base->force_drag("x", nullptr);
	EXPECT_TRUE(viewport->gui_is_dragging());
	// A press on empty space leaves the drag running, so the user can still choose a target. The
	// next press drops at once, without waiting for a release.
	viewport->push_input(button(MouseButton::LEFT, true, Vector2(300, 300)));
	EXPECT_TRUE(viewport->gui_is_dragging());
	viewport->push_input(button(MouseButton::LEFT, true, Vector2(55, 5)));
	EXPECT_FALSE(viewport->gui_is_dragging());
	EXPECT_EQ(target->dropped, Variant("x"));

	ErrorCapture errors;
	// Null data is refused before a drag begins, so the dragging state stays false.
	base->force_drag(Variant(), nullptr);
	EXPECT_EQ(errors.last().error, "Condition \"p_data.get_type() == Variant::NIL\" is true.");
	EXPECT_FALSE(viewport->gui_is_dragging());
}

TEST_F(ViewportDragTest, ThePreviewMustBeAFreeControlAndIsNeverPicked) {
	TestControl *base = control("base", viewport, Rect2(0, 0, 100, 100));
	TestControl *target = control("target", base, Rect2(50, 50, 20, 20));
	target->accepts_drop = 1;
	viewport->push_input(motion(Vector2(60, 60)));

	ErrorCapture errors;
	TestControl *unused = memnew(TestControl);
	base->set_drag_preview(unused); // No drag going on.
	EXPECT_EQ(errors.last().error, "Condition \"!get_viewport()->gui_is_dragging()\" is true.");
	// The refused control was not taken over, so the test still has to free it.
	memdelete(unused);

	TestControl *preview = memnew(TestControl);
	preview->set_size(Vector2(500, 500)); // Covers everything: still never picked.
	base->force_drag(1, preview);
	// An accepted preview becomes a child of the control that started the drag, and top level so
	// that it is not placed relative to that parent.
	EXPECT_EQ(preview->get_parent(), base);
	EXPECT_TRUE(preview->is_set_as_top_level());

	base->set_drag_preview(nullptr);
	EXPECT_EQ(errors.last().error, "Parameter \"p_control\" is null.");
	// A control already in the tree is refused, since it has a parent of its own.
	base->set_drag_preview(target);
	EXPECT_EQ(errors.last().error, "Condition \"p_control->is_inside_tree()\" is true.");

	// The preview follows the mouse in its canvas's coordinates.
	viewport->set_canvas_transform(Transform2D(0.0, Vector2(10, 0)));
	// With the canvas moved 10 to the right, the mouse at 61,61 is at 51,61 on the canvas. That
	// point is inside the target's 50 to 70 square and also where the preview was placed, yet the
	// target must be the one hovered.
	viewport->push_input(motion(Vector2(61, 61), Vector2(1, 1)));
	EXPECT_EQ(preview->get_position(), Vector2(51, 61));
	viewport->push_input(button(MouseButton::LEFT, false, Vector2(61, 61)));
	EXPECT_EQ(viewport->gui_get_hovered_control(), target);
}

TEST_F(ViewportDragTest, AFreedPreviewIsReportedAndForgotten) {
	TestControl *base = control("base", viewport, Rect2(0, 0, 100, 100));
	TestControl *preview = memnew(TestControl);
	base->force_drag(1, preview);
	// Taken out of the tree and freed while the drag still refers to it; the next motion, which
	// would move the preview, is where the loss is noticed.
	base->remove_child(preview);
	memdelete(preview);
	ErrorCapture errors;
	viewport->push_input(motion(Vector2(10, 10), Vector2(1, 1)));
	EXPECT_EQ(errors.last().error, "Don't free the control set as drag preview.");
	// Cleared so that the final count covers the cancel alone: a preview already forgotten must
	// not be reported twice.
	errors.clear();
	viewport->gui_cancel_drag();
	EXPECT_EQ(errors.count(), 0u);
}

// Stands in for a real display: it records the requested cursor shapes in order and reports a
// fixed mouse position.
class CursorDisplayServer : public DisplayServerHeadless {
public:
	std::vector<int32_t> shapes;
	bool has_feature(Feature p_feature) const override { return p_feature == FEATURE_CURSOR_SHAPE || p_feature == FEATURE_MOUSE; }
	void cursor_set_shape(CursorShape p_shape) override { shapes.push_back(int32_t(p_shape)); }
	// No motion in the test uses this point, so reading 100,50 back from the viewport cannot come
	// from the last event, which was at 300,5.
	Point2i mouse_get_position() const override { return Point2i(100, 50); }
};

TEST_F(ViewportDragTest, TheCursorShowsWhetherTheControlUnderTheMouseTakesTheDrop) {
	CursorDisplayServer *ds = memnew(CursorDisplayServer);
	TestControl *source = control("source", viewport, Rect2(0, 0, 20, 20));
	TestControl *target = control("target", viewport, Rect2(50, 0, 20, 20));
	TestControl *refusing = control("refusing", viewport, Rect2(100, 0, 20, 20));
	source->drag_data = 1;
	source->cursor = Input::CURSOR_POINTING_HAND;
	target->accepts_drop = 1;
	(void)refusing;

	viewport->push_input(motion(Vector2(5, 5)));
	viewport->push_input(motion(Vector2(300, 5)));
	EXPECT_EQ(ds->shapes, (std::vector<int32_t>{ Input::CURSOR_POINTING_HAND, Input::CURSOR_ARROW }));

	press_and_move(Vector2(5, 5), Vector2(50, 0));
	// Drops the shapes recorded while hovering and starting the drag, leaving one for each of the
	// three motions that follow.
	ds->shapes.clear();
	viewport->push_input(motion(Vector2(105, 5), Vector2(50, 0), MouseButtonMask::LEFT));
	viewport->push_input(motion(Vector2(55, 5), Vector2(-50, 0), MouseButtonMask::LEFT));
	// 55 plus 245 reaches empty space at 300, where the plain arrow is expected rather than the
	// forbidden sign.
	viewport->push_input(motion(Vector2(300, 5), Vector2(245, 0), MouseButtonMask::LEFT));
	EXPECT_EQ(ds->shapes, (std::vector<int32_t>{ Input::CURSOR_FORBIDDEN, Input::CURSOR_CAN_DROP, Input::CURSOR_ARROW }));

	// The tree's root asks the display server where the mouse is.
	EXPECT_EQ(viewport->get_mouse_position(), Vector2(100, 50));
	memdelete(ds);
}

TEST_F(ViewportDragTest, TheTooltipTimerRestartsOnlyBeyondFivePixelsOrOnAnotherControl) {
	TestControl *a = control("a", viewport, Rect2(0, 0, 50, 50));
	TestControl *b = control("b", viewport, Rect2(60, 0, 50, 50));
	a->set_tooltip_text("tip");
	(void)b;
	viewport->push_input(motion(Vector2(10, 10)));
	// Taken after the first hover, so the checks count only later restarts. Each restart adds one
	// to the count.
	const int32_t started = tree->get_timer_count();
	// Moving 4 pixels keeps the timer; going on to 20 is beyond the limit whether measured from 10
	// or from 14.
	viewport->push_input(motion(Vector2(14, 10)));
	EXPECT_EQ(tree->get_timer_count(), started);
	viewport->push_input(motion(Vector2(20, 10)));
	EXPECT_EQ(tree->get_timer_count(), started + 1);
	// Crosses into the second control, which starts at 60. It was given no tooltip text here, but
	// the timer restarts all the same.
	viewport->push_input(motion(Vector2(61, 10)));
	EXPECT_EQ(tree->get_timer_count(), started + 2);
}

} // namespace

namespace {

// Calls the static placement function directly, so no viewport or tree is needed.
TEST(ViewportTooltipPlacementTest, KeepsTheTooltipInsideItsBounds) {
	const Rect2i window(0, 0, 200, 100);
	const Vector2 offset(10, 10);
	struct Case {
		const char *name;
		Vector2 mouse;
		Vector2 size;
		// A zero component means no limit on that axis: 40,0 cuts the width from 50 to 40 and
		// leaves the height at 20.
		Vector2i max_size;
		Rect2i expected;
	};
	// The tooltip normally starts at mouse plus offset and flips to the other side if it would
	// overrun. At x 180, 180 + 10 + 50 = 240 passes 200, so it goes to 180 - 10 - 50 = 120. A
	// width of 250 fits on neither side, so its right edge is aligned: 200 - 250 = -50. At x -30
	// the start of -20 is raised to 0. Fractional sizes round up, 49.2 to 50.
	const Case cases[] = {
		{ "fits", Vector2(20, 20), Vector2(50, 20), Vector2i(), Rect2i(30, 30, 50, 20) },
		{ "rounded up", Vector2(20, 20), Vector2(49.2f, 19.5f), Vector2i(), Rect2i(30, 30, 50, 20) },
		{ "limited", Vector2(20, 20), Vector2(50, 20), Vector2i(40, 0), Rect2i(30, 30, 40, 20) },
		{ "past the right edge: left of the mouse", Vector2(180, 20), Vector2(50, 20), Vector2i(), Rect2i(120, 30, 50, 20) },
		{ "past the bottom: above the mouse", Vector2(20, 90), Vector2(50, 20), Vector2i(), Rect2i(30, 60, 50, 20) },
		{ "wider than the window: aligned right", Vector2(100, 20), Vector2(250, 20), Vector2i(), Rect2i(-50, 30, 250, 20) },
		{ "before the near edge", Vector2(-30, 20), Vector2(5, 5), Vector2i(), Rect2i(0, 30, 5, 5) },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(Viewport::_gui_place_tooltip(c.mouse, offset, c.size, c.max_size, window), c.expected) << c.name;
	}
}

} // namespace
