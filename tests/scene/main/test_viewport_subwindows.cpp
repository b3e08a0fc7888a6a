// Viewport, embedded sub-windows: the embedded canvas and frames, stacking with
// always-on-top windows, focus (also for windows that take none), removal passing the
// focus on, the embedding switch, popup-safe rectangles and fitting on a size change.

#include "core/object/message_queue.h"
#include "scene/main/window.h"
#include "tests/scene/main/viewport_server_test_helpers.h"

namespace {

class ViewportSubWindowsTest : public ViewportServerTest {
protected:
	SubViewport *embedder = nullptr;

	void SetUp() override {
		ViewportServerTest::SetUp();
		embedder = make<SubViewport>("embedder", root);
		embedder->set_embedding_subwindows(true);
	}
	// A hidden window, so that each test decides when it shows in the embedder.
	Window *window(const char *p_name, Node *p_parent = nullptr) {
		Window *result = make<Window>(p_name);
		result->set_visible(false);
		result->set_size(Vector2i(100, 80));
		(p_parent != nullptr ? p_parent : embedder)->add_child(result);
		return result;
	}
	std::vector<Window *> stack() const {
		std::vector<Window *> result;
		const TypedArray<Window> windows = embedder->get_embedded_subwindows();
		for (int64_t i = 0; i < windows.size(); i++) {
			result.push_back(Object::cast_to<Window>(windows[i].get_live_object()));
		}
		return result;
	}
};

TEST_F(ViewportSubWindowsTest, TheEmbeddedCanvasLivesFromFirstRegistrationToLastRemoval) {
	Window *a = window("a");
	forget_calls();
	a->show();
	const RID canvas = embedder->get_subwindow_canvas();
	ASSERT_TRUE(canvas.is_valid());
	const std::string registered = calls();
	EXPECT_TRUE(has_call(registered, "canvas_initialize(rid1)\nviewport_attach_canvas(rid2, rid1)\nviewport_set_canvas_stacking(rid2, rid1, 1024, 0)\ncanvas_item_initialize(rid3)\ncanvas_item_set_parent(rid3, rid1)\n"));
	EXPECT_TRUE(has_call(registered, "viewport_set_parent_viewport(rid5, rid2)"));
	EXPECT_TRUE(a->has_focus());
	EXPECT_EQ(embedder->get_focused_subwindow(), a);

	ErrorCapture capture;
	embedder->_sub_window_register(a);
	EXPECT_EQ(capture.last().error, "Condition \"gui.sub_windows[i].window == p_window\" is true.");
	EXPECT_EQ(stack(), std::vector<Window *>({ a }));

	a->hide();
	EXPECT_FALSE(embedder->get_subwindow_canvas().is_valid());
	EXPECT_FALSE(a->has_focus());
	EXPECT_EQ(embedder->get_focused_subwindow(), nullptr);
	a->show();
	EXPECT_TRUE(embedder->get_subwindow_canvas().is_valid());
	EXPECT_NE(embedder->get_subwindow_canvas(), canvas);

	// Leaving the tree removes the window from its embedder.
	embedder->remove_child(a);
	EXPECT_TRUE(stack().empty());
	memdelete(a);

	SubViewport *outside = memnew(SubViewport);
	Window *loose = memnew(Window);
	capture.clear();
	outside->_sub_window_register(loose);
	EXPECT_EQ(capture.last().error, "Condition \"!is_inside_tree()\" is true.");
	memdelete(loose);
	memdelete(outside);
}

TEST_F(ViewportSubWindowsTest, FocusRaisesAWindowBelowAlwaysOnTopOnes) {
	Window *a = window("a");
	a->set_flag(Window::FLAG_ALWAYS_ON_TOP, true);
	Window *b = window("b");
	Window *c = window("c");
	a->show();
	b->show();
	EXPECT_EQ(stack(), std::vector<Window *>({ b, a }));
	c->show();
	EXPECT_EQ(stack(), std::vector<Window *>({ b, c, a }));
	EXPECT_TRUE(c->has_focus());
	EXPECT_FALSE(b->has_focus());

	forget_calls();
	embedder->_sub_window_grab_focus(b);
	EXPECT_EQ(stack(), std::vector<Window *>({ c, b, a }));
	// The draw indices follow the list: frames numbered c, b, a by first use.
	EXPECT_TRUE(has_call(calls(), "canvas_item_set_draw_index(rid1, 0)\ncanvas_item_set_draw_index(rid2, 1)\ncanvas_item_set_draw_index(rid3, 2)\n"));
	EXPECT_TRUE(b->has_focus());
	EXPECT_FALSE(c->has_focus());
	// Focusing the focused window again changes nothing.
	embedder->_sub_window_grab_focus(b);
	EXPECT_EQ(calls(), "");
	// Releasing the focus leaves nobody focused.
	embedder->_sub_window_grab_focus(nullptr);
	EXPECT_FALSE(b->has_focus());
	EXPECT_EQ(embedder->get_focused_subwindow(), nullptr);
}

TEST_F(ViewportSubWindowsTest, WindowsWithoutFocusNeitherTakeNorKeepIt) {
	Window *a = window("a");
	Window *quiet = window("quiet");
	quiet->set_flag(Window::FLAG_NO_FOCUS, true);
	a->show();
	quiet->show();
	EXPECT_TRUE(a->has_focus());
	EXPECT_FALSE(quiet->has_focus());
	EXPECT_EQ(stack(), std::vector<Window *>({ a, quiet }));

	// Asking to focus it releases the current focus and raises it.
	embedder->_sub_window_grab_focus(quiet);
	EXPECT_FALSE(a->has_focus());
	EXPECT_FALSE(quiet->has_focus());
	EXPECT_EQ(embedder->get_focused_subwindow(), nullptr);
	EXPECT_EQ(stack(), std::vector<Window *>({ a, quiet }));

	ErrorCapture capture;
	Window *unlisted = window("unlisted");
	embedder->_sub_window_grab_focus(unlisted);
	EXPECT_EQ(capture.last().error, "Condition \"index == -1\" is true.");
}

TEST_F(ViewportSubWindowsTest, RemovingTheFocusedWindowPassesTheFocusToItsHost) {
	Window *host = window("host");
	Window *child = window("child", host);
	host->show();
	child->show();
	ASSERT_TRUE(child->has_focus());
	child->hide();
	EXPECT_FALSE(child->has_focus());
	EXPECT_TRUE(host->has_focus());
	EXPECT_EQ(embedder->get_focused_subwindow(), host);
}

TEST_F(ViewportSubWindowsTest, EmbeddingSwitchRefusesToStrandShownWindows) {
	Window *a = window("a");
	a->show();
	ErrorCapture capture;
	embedder->set_embedding_subwindows(false);
	EXPECT_EQ(capture.last().error, "Can't change \"gui_embed_subwindows\" while a child window is displayed. Consider hiding all child windows before changing this value.");
	EXPECT_EQ(capture.last().type, REPORT_WARNING);
	EXPECT_TRUE(embedder->is_embedding_subwindows());
	EXPECT_TRUE(bool(embedder->get("gui_embed_subwindows")));

	// A viewport below cannot start embedding a window that the outer one shows.
	SubViewport *inner = make<SubViewport>("inner", embedder);
	Window *deep = window("deep", inner);
	deep->show();
	capture.clear();
	inner->set_embedding_subwindows(true);
	EXPECT_EQ(capture.count(), 1u);
	EXPECT_FALSE(inner->is_embedding_subwindows());

	// Hidden, the windows no longer hold the switch.
	a->hide();
	deep->hide();
	inner->set_embedding_subwindows(true);
	embedder->set_embedding_subwindows(false);
	EXPECT_TRUE(inner->is_embedding_subwindows());
	EXPECT_FALSE(embedder->is_embedding_subwindows());
}

TEST_F(ViewportSubWindowsTest, PopupSafeRectanglesAreKeptPerWindow) {
	Window *a = window("a");
	a->show();
	embedder->subwindow_set_popup_safe_rect(a, Rect2i(1, 2, 3, 4));
	EXPECT_EQ(embedder->subwindow_get_popup_safe_rect(a), Rect2i(1, 2, 3, 4));
	Window *unlisted = window("unlisted");
	ErrorCapture capture;
	EXPECT_EQ(embedder->subwindow_get_popup_safe_rect(unlisted), Rect2i());
	EXPECT_EQ(capture.count(), 0u);
	embedder->subwindow_set_popup_safe_rect(unlisted, Rect2i(1, 1, 1, 1));
	EXPECT_EQ(capture.last().error, "Condition \"index == -1\" is true.");
}

TEST_F(ViewportSubWindowsTest, FramesShowTheContentAndBlackBarsWhereStretchingLeavesThem) {
	Window *a = window("a");
	a->set_position(Vector2i(10, 20));
	a->show();
	forget_calls();
	embedder->_sub_window_update(a);
	std::string drawn = calls();
	EXPECT_FALSE(has_call(drawn, "canvas_item_add_rect"));
	EXPECT_TRUE(has_call(drawn, "canvas_item_add_texture_rect(rid1, [P: (10.0, 20.0), S: (100.0, 80.0)]"));

	// Content rendered narrower than the window fills only part of it.
	a->set_size_internal(Vector2i(50, 80), Vector2i(), true);
	a->set_flag(Window::FLAG_BORDERLESS, true); // Any change redraws the frame.
	drawn = calls();
	// The window's own size change comes first, so the frame is the second RID here.
	EXPECT_TRUE(has_call(drawn, "canvas_item_add_rect(rid2, [P: (10.0, 20.0), S: (100.0, 80.0)], (0.0, 0.0, 0.0, 1.0)"));
	EXPECT_TRUE(has_call(drawn, "canvas_item_add_texture_rect(rid2, [P: (10.0, 20.0), S: (50.0, 80.0)]"));
}

TEST_F(ViewportSubWindowsTest, ShrinkingTheEmbedderFitsItsWindowsAndDefersTheirRedraw) {
	embedder->set_size(Vector2i(400, 300));
	Window *a = window("a");
	a->set_position(Vector2i(350, 250));
	a->show();
	embedder->set_size(Vector2i(200, 150));
	EXPECT_EQ(a->get_position(), Vector2i(100, 70));
	forget_calls();
	MessageQueue::get_singleton()->flush();
	// One deferred redraw of the frame, however the size got there.
	const std::string deferred = calls();
	ASSERT_NE(deferred.find("canvas_item_clear"), std::string::npos);
	EXPECT_EQ(deferred.find("canvas_item_clear"), deferred.rfind("canvas_item_clear"));
}

TEST_F(ViewportSubWindowsTest, FreeingTheEmbedderWithShownWindowsLeavesNothingBehind) {
	Window *a = window("a");
	a->show();
	Window *nested = window("nested", a);
	nested->show();
	ASSERT_EQ(stack().size(), 2u);
	root->remove_child(embedder);
	EXPECT_TRUE(stack().empty());
	EXPECT_FALSE(a->is_embedded());
	memdelete(embedder);
	embedder = nullptr;
}

} // namespace
