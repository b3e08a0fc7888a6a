// Window: window events becoming notifications and signals, the changed rectangle, the road
// of input into the viewport, focus, the mouse record across native windows, the fitting of
// dragged rectangles and callbacks that outlive their window.

#include "core/input/input_event.h"
#include "core/object/callable_method_pointer.h"
#include "scene/main/window.h"
#include "tests/scene/main/window_test_helpers.h"

namespace {

// Logs the window signals a test connects it to as "<signal>".
class WindowSignalLog : public Object {
	VXCLASS(WindowSignalLog, Object);

public:
	// Signals from each connected window land in this one list, so a test sees their order as well
	// as their number.
	std::vector<std::string> log;
	void closed() { log.push_back("close_requested"); }
	void focus_in() { log.push_back("focus_entered"); }
	void focus_out() { log.push_back("focus_exited"); }
	void go_back() { log.push_back("go_back_requested"); }
	void dpi() { log.push_back("dpi_changed"); }
	// The argument is ignored: the tests only ask whether the signal fired, not which event it
	// carried.
	void input(const Variant &p_event) {
		(void)p_event;
		log.push_back("window_input");
	}
};

// A window that logs what reaches its input hook.
class InputHookWindow : public Window {
	VXCLASS(InputHookWindow, Window);

protected:
	// Only counts the call and leaves the event as it came, so the steps after the hook run as
	// they would for a plain window.
	void _input_from_window(const Ref<InputEvent> &p_event) override {
		(void)p_event;
		hooked++;
	}

public:
	int hooked = 0;
};

class WindowEventsTest : public WindowTest {
protected:
	// Connected callables hold the address of this member. It is part of the fixture, so it is
	// still there during TearDown, when windows may still emit.
	WindowSignalLog signals;

	void SetUp() override {
		WindowTest::SetUp();
		// Runs before each test of the fixture, so the same class is registered again and again in
		// one process.
		ClassDB::register_class<InputHookWindow>();
	}
	// Connects one window to the shared log. Call it once per window: a second call would try to
	// connect the same methods again.
	void listen(Window *p_window) {
		const char *names[] = { "close_requested", "focus_entered", "focus_exited", "go_back_requested", "dpi_changed" };
		// Declared here until the script interface binds them.
		for (const char *name : names) {
			// The guard lets the helper work both for signals the class already has and for those
			// it must add here; connecting needs the signal to exist.
			if (!p_window->has_signal(name)) {
				p_window->add_user_signal(MethodInfo(name));
			}
		}
		p_window->connect("close_requested", Callable(memnew((CallableCustomMethodPointer<WindowSignalLog, void>)(&signals, &WindowSignalLog::closed))));
		p_window->connect("focus_entered", Callable(memnew((CallableCustomMethodPointer<WindowSignalLog, void>)(&signals, &WindowSignalLog::focus_in))));
		p_window->connect("focus_exited", Callable(memnew((CallableCustomMethodPointer<WindowSignalLog, void>)(&signals, &WindowSignalLog::focus_out))));
		p_window->connect("go_back_requested", Callable(memnew((CallableCustomMethodPointer<WindowSignalLog, void>)(&signals, &WindowSignalLog::go_back))));
		p_window->connect("dpi_changed", Callable(memnew((CallableCustomMethodPointer<WindowSignalLog, void>)(&signals, &WindowSignalLog::dpi))));
		// Declared apart from the loop because this signal carries an argument, the event, which
		// the callable below takes as a Variant.
		if (!p_window->has_signal("window_input")) {
			p_window->add_user_signal(MethodInfo("window_input", PropertyInfo(Variant::OBJECT, "event")));
		}
		p_window->connect("window_input", Callable(memnew((CallableCustomMethodPointer<WindowSignalLog, void, const Variant &>)(&signals, &WindowSignalLog::input))));
	}
	// Builds a motion event with nothing but its device set. Device 0 stands for ordinary input
	// here, while the tests pass -2 for an event made by the engine itself.
	static Ref<InputEventMouseMotion> motion(int32_t p_device = 0) {
		Ref<InputEventMouseMotion> event;
		event.instantiate();
		event->set_device(p_device);
		return event;
	}
};

TEST_F(WindowEventsTest, EventsReachTheWindowAndItsControlsButNotChildWindows) {
	std::vector<std::string> log;
	Window *w = window("w", root);
	listen(w);
	WindowProbe *inside = make<WindowProbe>("inside", w);
	inside->log = &log;
	// The child starts hidden and its probe writes into the same log as the probe in w. A
	// notification that leaked into the child would add a second entry and break the one-element
	// comparisons below.
	Window *child = window("child", w, false);
	WindowProbe *in_child = make<WindowProbe>("in_child", child);
	in_child->log = &log;

	// Each row pairs an event with the number the probe logs as "name:number" and with the one
	// signal expected beside it.
	const struct {
		DisplayServer::WindowEvent event;
		const char *notification;
		const char *signal;
	} cases[] = {
		{ DisplayServer::WINDOW_EVENT_FOCUS_IN, "inside:1004", "focus_entered" },
		{ DisplayServer::WINDOW_EVENT_FOCUS_OUT, "inside:1005", "focus_exited" },
		{ DisplayServer::WINDOW_EVENT_CLOSE_REQUEST, "inside:1006", "close_requested" },
		{ DisplayServer::WINDOW_EVENT_GO_BACK_REQUEST, "inside:1007", "go_back_requested" },
		{ DisplayServer::WINDOW_EVENT_DPI_CHANGE, "inside:1009", "dpi_changed" },
	};
	for (const auto &c : cases) {
		log.clear();
		signals.log.clear();
		// The second argument picks the callback the window registered: 1 takes window events, 0
		// takes changed rectangles.
		ds->call_back(w->get_window_id(), 1, c.event);
		EXPECT_EQ(log, std::vector<std::string>({ c.notification })) << c.signal;
		EXPECT_EQ(signals.log, std::vector<std::string>({ c.signal }));
	}
	EXPECT_TRUE(w->is_visible()) << "a close request leaves closing to the game";

	// Held by an exclusive child, the window ignores close requests.
	child->set_exclusive(true);
	// Showing the child is what makes it the exclusive child of w; the assertion below confirms
	// that, so the silence that follows has a known cause.
	child->popup();
	ASSERT_EQ(w->get_exclusive_child(), child);
	log.clear();
	signals.log.clear();
	// The same event gave one notification and one signal in the loop above. Now both logs must
	// stay empty, which shows that the request is dropped before either is sent.
	ds->call_back(w->get_window_id(), 1, DisplayServer::WINDOW_EVENT_CLOSE_REQUEST);
	EXPECT_TRUE(log.empty());
	EXPECT_TRUE(signals.log.empty());
}

TEST_F(WindowEventsTest, TheMouseRecordPairsEnterAndExitAcrossNativeWindows) {
	// The record of the native window under the mouse is read from the root window, so the test
	// puts a real Window at the root and takes the fixture's root out for the time being.
	tree->set_root(nullptr);
	Window *main_window = window("main", nullptr);
	// A root has no parent to inherit from, so both modes are given outright before the window
	// becomes the root.
	main_window->set_process_mode(Node::PROCESS_MODE_PAUSABLE);
	main_window->set_auto_translate_mode(Node::AUTO_TRANSLATE_MODE_ALWAYS);
	tree->set_root(main_window);
	std::vector<std::string> log;
	Window *a = window("a", main_window);
	Window *b = window("b", main_window);
	make<WindowProbe>("pa", a)->log = &log;
	make<WindowProbe>("pb", b)->log = &log;

	a->_process_window_event(DisplayServer::WINDOW_EVENT_MOUSE_ENTER);
	a->_process_window_event(DisplayServer::WINDOW_EVENT_MOUSE_ENTER);
	EXPECT_EQ(log, std::vector<std::string>({ "pa:1002" })) << "a repeated enter does nothing";
	// No exit was sent for a. Entering b makes up for it: a gets its exit (1003) first, then b its
	// enter (1002), so enters and exits stay paired even when the platform leaves one out.
	b->_process_window_event(DisplayServer::WINDOW_EVENT_MOUSE_ENTER);
	EXPECT_EQ(log, std::vector<std::string>({ "pa:1002", "pa:1003", "pb:1002" }));
	EXPECT_EQ(main_window->get_native_window_over(), b);
	b->_process_window_event(DisplayServer::WINDOW_EVENT_MOUSE_EXIT);
	// Clears what the first exit logged, so that the check below sees only the second exit, which
	// finds no window recorded.
	log.clear();
	b->_process_window_event(DisplayServer::WINDOW_EVENT_MOUSE_EXIT);
	EXPECT_TRUE(log.empty()) << "no window recorded: nothing happens";

	// A removed window leaves no stale record behind.
	a->_process_window_event(DisplayServer::WINDOW_EVENT_MOUSE_ENTER);
	// The window leaves while it is still recorded as the one under the mouse. The record must be
	// cleared here, because the next step frees the window and a kept pointer would dangle.
	main_window->remove_child(a);
	EXPECT_EQ(main_window->get_native_window_over(), nullptr);
	memdelete(a);
	// The tree lets go of the temporary root before it is deleted, and gets the fixture's root
	// back for the teardown.
	tree->set_root(nullptr);
	memdelete(main_window);
	tree->set_root(root);
}

TEST_F(WindowEventsTest, ChangedRectanglesMoveBeforeTheyResize) {
	std::vector<std::string> log;
	Window *w = window("w", root);
	make<WindowProbe>("probe", w)->log = &log;
	// Read from the window rather than written as numbers, so the first case is sure to report an
	// unchanged rectangle.
	const Rect2i start = Rect2i(w->get_position(), w->get_size());
	const struct {
		Rect2i rect;
		std::vector<std::string> expected;
	} cases[] = {
		{ start, {} },
		{ Rect2i(Vector2i(5, 6), start.size), { "probe:1012" } },
		{ Rect2i(Vector2i(5, 6), Vector2i(300, 200)), {} },
	};
	// The cases build on each other: each starts from the rectangle the one before left. The
	// second changes only the position and the probe hears 1012; the third changes only the size
	// and the probe hears nothing.
	for (const auto &c : cases) {
		log.clear();
		ds->call_back(w->get_window_id(), 0, c.rect);
		EXPECT_EQ(log, c.expected);
		EXPECT_EQ(Rect2i(w->get_position(), w->get_size()), c.rect);
	}
	EXPECT_EQ(w->get_size_internal(), Vector2i(300, 200)) << "the viewport follows the size";
}

TEST_F(WindowEventsTest, InputGoesThroughTheHookThenTheSignalThenTheViewport) {
	InputHookWindow *outside = memnew(InputHookWindow);
	listen(outside);
	// The window has no parent yet. The hook still runs, but the signal does not follow.
	outside->_process_input_event(motion());
	EXPECT_EQ(outside->hooked, 1);
	EXPECT_TRUE(signals.log.empty()) << "outside the tree the event stops after the hook";

	root->add_child(outside);
	outside->_process_input_event(motion());
	EXPECT_EQ(signals.log, std::vector<std::string>({ "window_input" }));
	signals.log.clear();
	// Device -2 marks an event of the engine. It passes the hook, as the count of 3 below shows,
	// but is kept from the signal.
	outside->_process_input_event(motion(-2));
	EXPECT_TRUE(signals.log.empty()) << "the engine's own events are not announced";
	EXPECT_EQ(outside->hooked, 3);

	// An exclusive child holds the window's input.
	Window *modal = window("modal", outside, false);
	modal->set_exclusive(true);
	modal->popup();
	EXPECT_FALSE(outside->accepts_input_events());
	// The event is refused before the hook, so the count stays at the 3 reached above: one call
	// outside the tree and two inside it.
	outside->_process_input_event(motion());
	EXPECT_EQ(outside->hooked, 3);
	EXPECT_TRUE(signals.log.empty());
}

// Rectangles are relative to the parent. Its own origin (300, 300) does not enter the results;
// only its size of 800 × 600 does.
TEST_F(WindowEventsTest, DraggedRectanglesFitTheParentBelowTheTitleBar) {
	Window *w = window("w", nullptr);
	Window::theme_hooks.title_height = [](const Window *) { return int32_t(24); };
	// Right and bottom limits are parent size minus window size: 800 - 100 = 700 and 600 - 50 =
	// 550. The top limit is the title height of 24, or 0 when borderless. For the 900 wide window
	// the right limit would be -100, so the left limit 0 wins and its start stays visible.
	const struct {
		Rect2i rect;
		bool borderless;
		Vector2i expected;
	} cases[] = {
		{ Rect2i(10, 40, 100, 50), false, Vector2i(10, 40) },
		{ Rect2i(750, 580, 100, 50), false, Vector2i(700, 550) },
		{ Rect2i(-5, 5, 100, 50), false, Vector2i(0, 24) },
		{ Rect2i(-5, 5, 100, 50), true, Vector2i(0, 5) },
		{ Rect2i(50, 50, 900, 50), false, Vector2i(0, 50) }, // Wider than the parent.
	};
	for (const auto &c : cases) {
		w->set_flag(Window::FLAG_BORDERLESS, c.borderless);
		EXPECT_EQ(w->clamp_rect_to_embedder(c.rect, Rect2i(300, 300, 800, 600)).position, c.expected) << c.rect.position.x;
	}
	memdelete(w);
}

TEST_F(WindowEventsTest, ResizeAsksTheDisplayServerWhetherItIsAllowed) {
	Window *w = window("w", root);
	w->start_resize(DisplayServer::WINDOW_EDGE_LEFT);
	// The request is passed on for window 1. Reading the record also empties it, so the next check
	// sees only the second attempt.
	EXPECT_NE(ds->take().find("resize 1 3"), std::string::npos);
	// Set in the display server's own state, not through the window, so a refusal shows that the
	// window asks the server at the time of the call.
	ds->windows[1].flags[DisplayServer::WINDOW_FLAG_RESIZE_DISABLED] = true;
	w->start_resize(DisplayServer::WINDOW_EDGE_LEFT);
	EXPECT_EQ(ds->take(), "");
}

TEST_F(WindowEventsTest, ACallbackOutlivingItsWindowReportsAndRunsNothing) {
	Window *w = window("w", root);
	// Copied while the window lives. The copy then outlasts both the window and its native window,
	// as a late platform event would.
	const Callable event_callback = ds->windows[1].callbacks[1];
	root->remove_child(w);
	memdelete(w);
	ErrorCapture capture;
	const Variant event = DisplayServer::WINDOW_EVENT_FOCUS_IN;
	const Variant *args[1] = { &event };
	Variant ret;
	Callable::CallError error;
	// Called directly, so that the outcome comes back in the error structure. The callable must
	// notice that its object is gone instead of following the old pointer.
	event_callback.callp(args, 1, ret, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL);
}

} // namespace

namespace {

TEST_F(WindowEventsTest, AnEmbedderFocusesOnPressAndForwardsEventsIntoTheFocusedWindow) {
	SubViewport *embedder = make<SubViewport>("embedder", root);
	embedder->set_embedding_subwindows(true);
	embedder->set_size(Vector2i(800, 600));
	InputHookWindow *a = memnew(InputHookWindow);
	a->set_position(Vector2i(10, 10));
	embedder->add_child(a);
	InputHookWindow *b = memnew(InputHookWindow);
	b->set_position(Vector2i(300, 200));
	embedder->add_child(b);
	// The window added last took the focus, so the press below has to move it.
	ASSERT_EQ(embedder->get_focused_subwindow(), b);

	Ref<InputEventMouseButton> press;
	press.instantiate();
	press->set_button_index(MouseButton::LEFT);
	press->set_pressed(true);
	// The point lies inside a, which starts at (10, 10), and outside b, which starts at (300,
	// 200).
	press->set_position(Vector2(50, 60));
	embedder->push_input(press, true);
	EXPECT_EQ(embedder->get_focused_subwindow(), a);
	EXPECT_TRUE(a->has_focus());
	EXPECT_FALSE(b->has_focus());
	// The press that changes the focus is not used up by doing so: the same event goes on into a,
	// with its position reduced by the window's own, (50 - 10, 60 - 10) = (40, 50).
	EXPECT_EQ(a->hooked, 1);
	EXPECT_EQ(b->hooked, 0);
	EXPECT_EQ(a->get_mouse_position(), Vector2(40, 50)) << "moved into the window's coordinates";
}

} // namespace

namespace {

TEST_F(WindowEventsTest, ScriptStartedMovesAndResizesFollowTheMouseInTheEmbedder) {
	SubViewport *embedder = make<SubViewport>("embedder", root);
	embedder->set_embedding_subwindows(true);
	embedder->set_size(Vector2i(800, 600));
	Window *w = window("w", embedder);
	w->set_position(Vector2i(100, 100));
	w->set_min_size(Vector2i(60, 60));
	const auto move_mouse = [&](const Vector2 &p_to) {
		Ref<InputEventMouseMotion> event;
		event.instantiate();
		event->set_position(p_to);
		embedder->push_input(event, true);
	};
	// The pressed state is left at its default, false, which makes this a release. Its position
	// (0, 0) must not move the window either, as the check after the first release shows.
	const auto release = [&]() {
		Ref<InputEventMouseButton> event;
		event.instantiate();
		event->set_button_index(MouseButton::LEFT);
		event->set_position(Vector2(0, 0));
		embedder->push_input(event, true);
	};

	// The start calls take no point, so the embedder must already know where the mouse is. This
	// motion records (150, 150), which is (50, 50) into the window.
	move_mouse(Vector2(150, 150));
	w->start_drag();
	// The mouse went by (20, -10), and so does the window: (100, 100) becomes (120, 90).
	move_mouse(Vector2(170, 140));
	EXPECT_EQ(w->get_position(), Vector2i(120, 90));
	w->set_keep_inside_embedder(true);
	// Measured from the start of the drag the window would go to (-550, 100). Only x is outside,
	// so it is cut to 0 and y stays 100.
	move_mouse(Vector2(-500, 150));
	EXPECT_EQ(w->get_position(), Vector2i(0, 100)) << "kept inside the embedder";
	release();
	move_mouse(Vector2(400, 400));
	EXPECT_EQ(w->get_position(), Vector2i(0, 100)) << "the release ended the move";

	// Resizing from the top-left corner keeps the bottom-right one, down to the minimum.
	w->start_resize(DisplayServer::WINDOW_EDGE_TOP_LEFT);
	// The mouse was last at (400, 400), so this is a step of (20, 30). The corner moves from (0,
	// 100) to (20, 130) and the size shrinks to 80 × 70, with the opposite corner still at (100,
	// 200).
	move_mouse(Vector2(420, 430));
	EXPECT_EQ(Rect2i(w->get_position(), w->get_size()), Rect2i(20, 130, 80, 70));
	// A step of (100, 100) from the start would leave no size at all. The minimum of 60 × 60 stops
	// it, and the position is worked out back from the fixed corner: (100 - 60, 200 - 60) = (40,
	// 140).
	move_mouse(Vector2(500, 500));
	EXPECT_EQ(Rect2i(w->get_position(), w->get_size()), Rect2i(40, 140, 60, 60));
	release();
	w->start_resize(DisplayServer::WINDOW_EDGE_MAX);
	// The start call returns nothing, so a further motion is needed to show that no resize is
	// running.
	move_mouse(Vector2(0, 0));
	EXPECT_EQ(w->get_size(), Vector2i(60, 60)) << "no such edge: nothing starts";
}

} // namespace

namespace {

TEST_F(WindowEventsTest, TheCursorRefreshIsNeverAnnouncedAsWindowInput) {
	Window *outer = window("outer", root);
	outer->set_embedding_subwindows(true);
	InputHookWindow *inner = memnew(InputHookWindow);
	// Connected before the window enters the tree, so the signals of its first showing are logged
	// too.
	listen(inner);
	outer->add_child(inner);
	ASSERT_EQ(outer->get_focused_subwindow(), inner);
	signals.log.clear(); // The focus it took on showing.
	// Asked of the outer window, which sends a motion of its own down to the focused embedded one.
	// The hook counts it, but the signal stays silent.
	outer->update_mouse_cursor_state();
	EXPECT_EQ(inner->hooked, 1) << "forwarded to the focused window";
	EXPECT_TRUE(signals.log.empty());
}

} // namespace

namespace {

TEST_F(WindowEventsTest, TitleBarsCloseButtonsAndResizeBandsAnswerTheMouseInTheEmbedder) {
	// The hooks give the embedded window its frame measures; the mouse positions below are chosen
	// from these three.
	Window::theme_hooks.title_height = [](const Window *) { return int32_t(20); };
	// The close button: the 16 × 16 square at the right end of the title bar.
	Window::theme_hooks.close_button_rect = [](const Window *p_window) {
		return Rect2i(p_window->get_position() + Vector2i(p_window->get_size().x - 16, -18), Vector2i(16, 16));
	};
	Window::theme_hooks.resize_margin = [](const Window *) { return int32_t(4); };
	SubViewport *embedder = make<SubViewport>("embedder", root);
	embedder->set_embedding_subwindows(true);
	embedder->set_size(Vector2i(800, 600));
	Window *w = window("w", embedder);
	w->set_position(Vector2i(100, 100)); // Title bar from y 80; close button at (184, 82).
	std::vector<std::string> log;
	WindowProbe *probe = make<WindowProbe>("probe", w);
	probe->log = &log;

	const auto mouse = [&](const Vector2 &p_at, int p_press) { // 1 press, 0 release, -1 motion
		if (p_press < 0) {
			Ref<InputEventMouseMotion> event;
			event.instantiate();
			event->set_position(p_at);
			embedder->push_input(event, true);
			return;
		}
		Ref<InputEventMouseButton> event;
		event.instantiate();
		event->set_button_index(MouseButton::LEFT);
		event->set_pressed(p_press == 1);
		event->set_position(p_at);
		embedder->push_input(event, true);
	};

	// A press on the title bar moves the window with the mouse.
	mouse(Vector2(120, 90), 1);
	mouse(Vector2(130, 95), -1);
	mouse(Vector2(130, 95), 0);
	EXPECT_EQ(w->get_position(), Vector2i(110, 105));
	log.clear();

	// The close button asks to close only when released on it.
	const Vector2 close = Vector2(110 + 100 - 8, 105 - 10);
	mouse(close, 1);
	// Pressed on the button but released far away, which cancels the request.
	mouse(Vector2(10, 10), 0);
	EXPECT_TRUE(log.empty());
	mouse(close, 1);
	mouse(close, 0);
	EXPECT_EQ(log, std::vector<std::string>({ "probe:1006" }));

	// Over the band around the frame the cursor changes; a press there resizes.
	ds->take();
	// The frame ends at x = 210, so 212 is 2 outside it and within the margin of 4. The height 150
	// is far from both corners, so only the right edge answers.
	mouse(Vector2(212, 150), -1);
	EXPECT_EQ(ds->take(), "cursor 0 10\n") << "the horizontal resize cursor at the right edge";
	mouse(Vector2(212, 150), 1);
	// A motion of 20 to the right widens the window from 100 to 120 and leaves its position and
	// height alone.
	mouse(Vector2(232, 150), -1);
	mouse(Vector2(232, 150), 0);
	EXPECT_EQ(w->get_size(), Vector2i(120, 100));
	EXPECT_EQ(w->get_position(), Vector2i(110, 105));
	// The log is a local of this test and is gone before the fixture is torn down, so the probe
	// must not write to it any more.
	probe->log = nullptr; // The window loses the focus when the tree goes.
}

} // namespace
