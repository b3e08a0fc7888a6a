// Window: the choice between native and embedded, making and clearing the native window,
// visibility, the root's main window and the plain properties.

#include "core/object/callable_method_pointer.h"
#include "scene/main/window.h"
#include "tests/scene/main/window_test_helpers.h"

namespace {

// Drives Window objects against a test display server that logs its calls as text; taking the log
// returns the calls since it was last taken, so each comparison covers only the steps in between.
// The tests build windows with the fixture's helper, as a rule set properties while hidden or
// outside the tree, then show, hide or remove them and compare the log with the window's id and
// state. Which path a window takes, native or embedded, depends on the viewport above it, its
// force-native switch and the display server's features. The last test runs without the fixture
// and sets up the servers and tree itself.
class WindowLifecycleTest : public WindowTest {};

// Kept at file scope because the callback is a plain function with no object to hold a count. It
// survives between tests, so a test must reset it before emitting.
int window_test_title_signals = 0;
void window_test_count_title() {
	window_test_title_signals++;
}

TEST_F(WindowLifecycleTest, ANativeWindowIsMadeWhenShownAndClearedWhenHiddenOrRemoved) {
	// Built hidden: the three setters below only store their values, which is why the log is still
	// empty afterwards.
	Window *w = window("w", root, false);
	w->set_title("Hello");
	w->set_flag(Window::FLAG_BORDERLESS, true);
	w->set_position(Vector2i(30, 40));
	EXPECT_EQ(ds->take(), "");
	EXPECT_EQ(w->get_window_id(), DisplayServer::INVALID_WINDOW_ID);

	w->show();
	EXPECT_EQ(w->get_window_id(), 1);
	// The whole text is compared, so order matters too: creation already carries the stored
	// position, size and flags, the limits come before the size, and showing comes last. flags=2
	// is a bit mask, 1 << 1 for the borderless flag.
	EXPECT_EQ(ds->take(), "create 1 0 flags=2 rect=30,40+100,100 parent=-1\n"
						  "max 1 0,0\nmin 1 0,0\npassthrough 1 0\ntitle 1 Hello\n"
						  "max 1 16384,16384\nmin 1 0,0\nsize 1 100,100\nshow 1\n");
	EXPECT_EQ(Window::find_window_by_id(1), w);
	EXPECT_TRUE(w->can_draw());

	// While native, setters pass on and getters read back.
	w->set_flag(Window::FLAG_ALWAYS_ON_TOP, true);
	// Here 2 is the index of the flag, not a mask as in the create line.
	EXPECT_EQ(ds->take(), "flag 1 2 on\n");
	// Changed on the display server's side only, so the getter can answer true only by asking it.
	ds->windows[1].flags[Window::FLAG_RESIZE_DISABLED] = true;
	EXPECT_TRUE(w->get_flag(Window::FLAG_RESIZE_DISABLED));

	w->hide();
	EXPECT_EQ(ds->take(), "delete 1\n");
	EXPECT_EQ(w->get_window_id(), DisplayServer::INVALID_WINDOW_ID);
	EXPECT_TRUE(w->get_flag(Window::FLAG_RESIZE_DISABLED)) << "read back before the window went";
	EXPECT_FALSE(w->has_focus());

	w->show();
	// A fresh native window with a new id; the one deleted on hiding is not brought back.
	EXPECT_EQ(w->get_window_id(), 2);
	root->remove_child(w);
	EXPECT_NE(ds->take().find("delete 2"), std::string::npos) << "removing clears the native window";
	EXPECT_EQ(w->get_window_id(), DisplayServer::INVALID_WINDOW_ID);
	// Removal leaves the window without a parent, so the test has to free it.
	memdelete(w);
}

TEST_F(WindowLifecycleTest, InitialPositionCentresNewNativeWindowsOnTheirScreen) {
	// The second screen starts at x = 1920, so its origin adds to the centred offset: 1920 + 489 =
	// 2409 across, and 0 + (1024 - 100) / 2 = 462 down.
	ds->screens = { Rect2i(0, 0, 1920, 1080), Rect2i(1920, 0, 1280, 1024) };
	Window *w = window("w", nullptr, true);
	w->set_size(Vector2i(301, 100));
	w->set_position(Vector2i(7, 7));
	w->set_initial_position(Window::WINDOW_INITIAL_POSITION_CENTER_OTHER_SCREEN);
	w->set_current_screen(1);
	// The window is already visible, so entering the tree creates the native window at once; size,
	// placement and screen must be set before this.
	root->add_child(w);
	// Integer halving: (1280 - 301) / 2 = 489.
	EXPECT_NE(ds->take().find("create 1 0 flags=0 rect=2409,462+301,100"), std::string::npos);
	EXPECT_EQ(w->get_position(), Vector2i(7, 7)) << "kept until the display server reports a move";
}

TEST_F(WindowLifecycleTest, BelowAnEmbeddingViewportWindowsAreEmbeddedUnlessForcedNative) {
	SubViewport *embedder = make<SubViewport>("embedder", root);
	embedder->set_embedding_subwindows(true);
	// The odd width leaves a remainder when halved, so rounding up would show in the position
	// checked below.
	embedder->set_size(Vector2i(301, 200));

	Window *a = window("a", embedder);
	EXPECT_TRUE(a->is_embedded());
	EXPECT_EQ(a->get_embedder(), embedder);
	EXPECT_EQ(a->get_size(), Vector2i(100, 100));
	EXPECT_EQ(a->get_window_id(), DisplayServer::INVALID_WINDOW_ID) << "a sub-viewport answers for it";
	EXPECT_EQ(embedder->get_focused_subwindow(), a);
	EXPECT_EQ(ds->take(), "");

	// Centred in the visible rectangle, the halves truncated: (301 - 100) / 2 = 100.
	Window *centred = window("centred", nullptr, false);
	centred->set_initial_position(Window::WINDOW_INITIAL_POSITION_CENTER_PRIMARY_SCREEN);
	embedder->add_child(centred);
	EXPECT_FALSE(centred->is_embedded() && centred->get_embedder() != nullptr) << "hidden: not registered";
	EXPECT_EQ(centred->get_embedder(), nullptr);
	// Showing is what registers and places the window. Down the other axis it is (200 - 100) / 2 =
	// 50.
	centred->show();
	EXPECT_EQ(centred->get_position(), Vector2i(100, 50));

	// Forced native below the embedder, where the display server has sub-windows.
	Window *native = window("native", nullptr, false);
	// Must come before the window is shown; once it is displayed the switch is refused and keeps
	// its value, as checked below.
	native->set_force_native(true);
	embedder->add_child(native);
	native->show();
	EXPECT_FALSE(native->is_embedded());
	// The first id handed out: the two embedded windows before it asked the display server for
	// none.
	EXPECT_EQ(native->get_window_id(), 1);
	ErrorCapture capture;
	native->set_force_native(false);
	EXPECT_EQ(capture.last().error, "Method/function failed.");
	EXPECT_EQ(capture.last().message, "Can't change \"force_native\" while a window is displayed. Consider hiding window before changing this value.");
	EXPECT_TRUE(native->get_force_native());

	// Without sub-window support forcing has no effect.
	ds->features.clear();
	Window *still_embedded = window("still", nullptr, false);
	still_embedded->set_force_native(true);
	embedder->add_child(still_embedded);
	still_embedded->show();
	EXPECT_TRUE(still_embedded->is_embedded());
}

TEST_F(WindowLifecycleTest, TheRootTakesOverTheMainWindowAndKeepsIt) {
	// The fixture's root steps aside so that another window can become root; it is put back at the
	// end of the test.
	tree->set_root(nullptr);
	ds->mouse_position = Point2i(20, 30); // Inside the main window at (10, 20).
	Window *main_window = memnew(Window);
	main_window->set_name("main");
	main_window->set_process_mode(Node::PROCESS_MODE_PAUSABLE);
	main_window->set_auto_translate_mode(Node::AUTO_TRANSLATE_MODE_ALWAYS);
	std::vector<std::string> log;
	// Added before the window becomes root, so that it hears what happens during the takeover. It
	// is freed with its parent, before the log it points to goes out of scope.
	WindowProbe *probe = make<WindowProbe>("probe", main_window);
	probe->log = &log;
	tree->set_root(main_window);

	EXPECT_EQ(main_window->get_window_id(), DisplayServer::MAIN_WINDOW_ID);
	EXPECT_EQ(main_window->get_position(), Vector2i(10, 20));
	EXPECT_EQ(main_window->get_size(), Vector2i(640, 480));
	EXPECT_EQ(Window::find_window_by_id(DisplayServer::MAIN_WINDOW_ID), main_window);
	EXPECT_EQ(log, std::vector<std::string>({ "probe:1002" })) << "the mouse was already over it";
	EXPECT_EQ(ds->take().find("create"), std::string::npos);

	ErrorCapture capture;
	main_window->hide();
	EXPECT_EQ(capture.last().error, "Parameter \"get_parent()\" is null.");
	EXPECT_EQ(capture.last().message, "Can't change visibility of main window.");
	EXPECT_TRUE(main_window->is_visible());

	// Leaving the tree deletes other native windows, but the main window keeps its id.
	tree->set_root(nullptr);
	EXPECT_EQ(main_window->get_window_id(), DisplayServer::MAIN_WINDOW_ID);
	log.clear();
	ds->call_back(DisplayServer::MAIN_WINDOW_ID, 1, DisplayServer::WINDOW_EVENT_CLOSE_REQUEST);
	EXPECT_EQ(log, std::vector<std::string>({ "probe:1006" })) << "the callbacks stay bound";
	memdelete(main_window);
	tree->set_root(root);
}

TEST_F(WindowLifecycleTest, AWindowTheDisplayServerCannotMakeStaysShownWithoutOne) {
	// Set before the window is made, because the helper shows it in the tree and creation is tried
	// right there.
	ds->fail_create = true;
	ErrorCapture capture;
	Window *w = window("w", root);
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.last().error, "Condition \"window_id == DisplayServer::INVALID_WINDOW_ID\" is true.");
	EXPECT_TRUE(w->is_visible());
	EXPECT_TRUE(w->can_draw());
	w->hide();
	EXPECT_EQ(capture.count(), 2u) << "nothing to clear";
	ds->fail_create = false;
	w->show();
	// Id 1, so the failed attempt used up no id.
	EXPECT_EQ(w->get_window_id(), 1) << "showing again asks once more";

	// A new window must not take over the main window.
	w->hide();
	// Makes the display server hand out the main window's id for the next window it creates.
	ds->next_id = DisplayServer::MAIN_WINDOW_ID;
	w->show();
	EXPECT_EQ(capture.last().message, "The display server gave a new window the main window's id; the window stays without one.");
	EXPECT_EQ(w->get_window_id(), DisplayServer::INVALID_WINDOW_ID);
}

TEST_F(WindowLifecycleTest, PlainPropertiesStoreOutsideTheTree) {
	Window *w = window("w", nullptr);
	if (!w->has_signal("title_changed")) { // Until the script interface binds it.
		w->add_user_signal(MethodInfo("title_changed"));
	}
	w->connect("title_changed", Callable(memnew(CallableCustomStaticMethodPointer<void>(&window_test_count_title))));
	window_test_title_signals = 0;
	w->set_title("Outside");
	EXPECT_EQ(window_test_title_signals, 1);
	EXPECT_EQ(w->get_title(), "Outside");
	EXPECT_EQ(w->get_translated_title(), "Outside");

	// Transparency reaches the viewport in every state of the window.
	w->set_flag(Window::FLAG_TRANSPARENT, true);
	EXPECT_TRUE(w->has_transparent_background());

	ErrorCapture capture;
	// FLAG_MAX is one past the last valid index, 9; the getter reports the error and answers
	// false. The -1 below tests the lower bound.
	EXPECT_FALSE(w->get_flag(Window::FLAG_MAX));
	EXPECT_EQ(capture.last().error, "Index p_flag = 10 is out of bounds (FLAG_MAX = 10).");
	w->set_flag(Window::Flags(-1), true);
	EXPECT_EQ(capture.count(), 2u);

	// Oversampling belongs to the root: refused for a window in the tree.
	root->add_child(w);
	w->set_use_font_oversampling(true);
	EXPECT_EQ(capture.last().message, "Only the root window can set and use font oversampling.");
	EXPECT_FALSE(w->is_using_font_oversampling());
	// Outside the tree the same call is accepted, since the window may still become a root.
	root->remove_child(w);
	w->set_use_font_oversampling(true);
	EXPECT_TRUE(w->is_using_font_oversampling());
	memdelete(w);
}

TEST_F(WindowLifecycleTest, HidingAnUnparentWhenInvisibleWindowRemovesItWithoutFreeingIt) {
	Window *w = window("w", root);
	// With this set, hiding also detaches the window from its parent, so ownership falls to the
	// test, which frees it at the end.
	w->set_unparent_when_invisible(true);
	w->hide();
	EXPECT_EQ(w->get_parent(), nullptr);
	EXPECT_FALSE(w->is_inside_tree());
	memdelete(w);
}

} // namespace

namespace {

TEST(WindowRootTest, ATreeOverTheRenderingServerHasAWindowRootBoundToTheMainWindow) {
	register_scene_types();
	set_current_thread_safe_for_nodes(true);
	rendering_server_test::ServerFixture server{ false };
	WindowTestDisplayServer *ds = memnew(WindowTestDisplayServer);
	// Must be cleared before the tree is made: the root's embedding is already checked before the
	// tree is initialized.
	ds->features.clear();
	SceneTree *tree = memnew(SceneTree);
	Window *root = Object::cast_to<Window>(tree->get_root());
	ASSERT_NE(root, nullptr);
	EXPECT_TRUE(root->is_embedding_subwindows()) << "the display server cannot open windows";
	tree->initialize();
	EXPECT_EQ(root->get_window_id(), DisplayServer::MAIN_WINDOW_ID);
	EXPECT_EQ(Window::find_window_by_id(DisplayServer::MAIN_WINDOW_ID), root);
	EXPECT_EQ(root->get_size(), Vector2i(640, 480));
	// Finalize first, then free the tree, and the display server last, since the root window is
	// bound to it.
	tree->finalize();
	memdelete(tree);
	memdelete(ds);
	server.settle();
}

} // namespace
