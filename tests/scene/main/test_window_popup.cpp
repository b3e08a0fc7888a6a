// Window: popups and their placement corrections, the parent areas, and the transient and
// exclusive relations between windows.

#include "core/object/message_queue.h"
#include "scene/main/window.h"
#include "tests/scene/main/window_test_helpers.h"

namespace {

// A window that moves itself where it wants to be and logs the end of its popup.
class AdjustingWindow : public Window {
	VXCLASS(AdjustingWindow, Window);

protected:
	// Records the one notification that marks the popup as placed and lets the others pass
	// unlogged.
	void _notification(int p_what) {
		if (p_what == NOTIFICATION_POPUP_PLACED) {
			steps.push_back("placed");
		}
	}
	// A fixed answer that takes no account of the rectangle asked for, so a test can tell which of
	// the two was used.
	Rect2i _popup_adjust_rect() const override { return Rect2i(40, 30, 120, 90); }
	void _after_popup() override { steps.push_back("after"); }

public:
	// Filled by the notification and by the virtual call alike, so it shows the order of the two.
	std::vector<std::string> steps;
};

class WindowPopupTest : public WindowTest {
protected:
	// Null until make_embedder is called. Tests about native windows leave it out and put their
	// windows under the root.
	SubViewport *embedder = nullptr;

	SubViewport *make_embedder(const Vector2i &p_size) {
		embedder = make<SubViewport>("embedder", root);
		embedder->set_embedding_subwindows(true);
		embedder->set_size(p_size);
		return embedder;
	}
	void SetUp() override {
		WindowTest::SetUp();
		ClassDB::register_class<AdjustingWindow>();
	}
};

TEST_F(WindowPopupTest, CentredPopupsSizeAndPlaceTheWindowOnTheParentArea) {
	make_embedder(Vector2i(1280, 720));
	// Position is half of what the size leaves of 1280 × 720: (1280 - 100) / 2 = 590 and (720 -
	// 100) / 2 = 310. In the second row the size takes the larger of request and minimum on each
	// axis, 400 × 200. In the third 1000 × 1000 is cut to 0.75 of the area, 960 × 540.
	const struct {
		const char *name;
		void (*pop)(Window *);
		Vector2i min_size;
		Rect2i expected;
	} cases[] = {
		{ "centred at its size", [](Window *w) { w->popup_centered(); }, Vector2i(), Rect2i(590, 310, 100, 100) },
		{ "centred, minimum size wins", [](Window *w) { w->popup_centered(Vector2i(300, 200)); }, Vector2i(400, 100), Rect2i(440, 260, 400, 200) },
		{ "clamped to the ratio", [](Window *w) { w->popup_centered_clamped(Vector2i(1000, 1000), 0.75f); }, Vector2i(), Rect2i(160, 90, 960, 540) },
		{ "ratio fills", [](Window *w) { w->popup_centered_ratio(1.0f); }, Vector2i(), Rect2i(0, 0, 1280, 720) },
	};
	for (const auto &c : cases) {
		Window *w = window("w", embedder, false);
		w->set_min_size(c.min_size);
		c.pop(w);
		EXPECT_TRUE(w->is_visible()) << c.name;
		EXPECT_TRUE(w->is_transient()) << c.name;
		EXPECT_EQ(Rect2i(w->get_position(), w->get_size()), c.expected) << c.name;
		// Removed before it is deleted, so each case opens its popup in an embedder without
		// windows of earlier cases.
		embedder->remove_child(w);
		memdelete(w);
	}

	Window *w = window("w", embedder, false);
	ErrorCapture capture;
	// Zero is refused, while 1.0 was accepted above, so the range is open at the bottom and closed
	// at the top.
	for (float ratio : { 0.0f, -1.0f, 1.5f }) {
		capture.clear();
		w->popup_centered_ratio(ratio);
		EXPECT_EQ(capture.last().message, "Ratio must be between 0.0 and 1.0!") << ratio;
	}
	EXPECT_FALSE(w->is_visible());
	Window *outside = window("outside", nullptr, false);
	outside->popup_centered();
	EXPECT_EQ(capture.last().error, "Condition \"!is_inside_tree()\" is true.");
	EXPECT_FALSE(outside->is_visible());
	memdelete(outside);
}

TEST_F(WindowPopupTest, PopupsOutsideTheParentAreaAreBroughtBackAndKeptBelowTheTitle) {
	make_embedder(Vector2i(800, 600));
	Window::theme_hooks.title_height = [](const Window *) { return int32_t(24); };
	Window *w = window("w", embedder, false);
	w->set_size(Vector2i(200, 100));
	ErrorCapture capture;
	// The rectangle lies wholly outside the 800 × 600 area. It is reported and then centred: (800
	// - 200) / 2 = 300 and (600 - 100) / 2 = 250.
	w->popup(Rect2i(900, 700, 200, 100));
	EXPECT_EQ(capture.last().error, "Window -1 spawned at invalid position: (900, 700).");
	EXPECT_EQ(w->get_position(), Vector2i(300, 250));

	Window *dialog = window("dialog", embedder, false);
	dialog->set_keep_inside_embedder(true);
	const struct {
		Vector2i at;
		Vector2i expected;
	} cases[] = { { Vector2i(-50, -50), Vector2i(0, 24) }, { Vector2i(700, 550), Vector2i(600, 500) } };
	// Here the window is pushed back to the nearest allowed place, not centred. The top limit is
	// the title height of 24; right and bottom are 800 - 200 = 600 and 600 - 100 = 500. The second
	// round places a dialog that is already shown.
	for (const auto &c : cases) {
		dialog->popup(Rect2i(c.at, Vector2i(200, 100)));
		EXPECT_EQ(dialog->get_position(), c.expected) << c.at.x;
	}
}

TEST_F(WindowPopupTest, NativePopupsCutTheirSizeToTheScreenAndFollowItsNumber) {
	ds->screens = { Rect2i(0, 0, 1920, 1080), Rect2i(1920, 0, 1280, 1024) };
	Window *w = window("w", root, false);
	// The point is on the second screen, which starts at x = 1920. The size is cut to that
	// screen's, but the position is kept, although 2000 + 1280 reaches past its right end at 3200.
	w->popup(Rect2i(2000, 10, 3000, 3000));
	EXPECT_EQ(w->get_position(), Vector2i(2000, 10));
	EXPECT_EQ(w->get_size(), Vector2i(1280, 1024));
	// The native window is created with the size already cut, not made too large and shrunk later.
	EXPECT_NE(ds->take().find("rect=2000,10+1280,1024"), std::string::npos);
	EXPECT_EQ(w->get_current_screen(), 1);
	// The parent rectangle: the screen nearest horizontally, or the one that contains x.
	EXPECT_EQ(w->get_parent_rect(), Rect2i(1920, 0, 1280, 1024));
	// No screen contains x = -100, so the nearest one, the first, is taken.
	w->set_position(Vector2i(-100, 0));
	EXPECT_EQ(w->get_parent_rect(), Rect2i(0, 0, 1920, 1080));
}

TEST_F(WindowPopupTest, ExclusiveDialogsChainAndHoldTheirParent) {
	Window *base = window("base", root);
	Window *first = window("first", nullptr, false);
	first->set_exclusive(true);
	// The dialog has no parent before this call, which both adds it to the tree and shows it.
	first->popup_exclusive(base);
	EXPECT_EQ(first->get_parent(), base);
	EXPECT_EQ(base->get_exclusive_child(), first);
	EXPECT_TRUE(base->has_transient_child(first));

	// A second dialog from below the base goes under the last exclusive one.
	Node *inside = make<Node>("inside", base);
	Window *second = window("second", nullptr, false);
	second->set_exclusive(true);
	// The search goes up from the given node to its window, base, and then down the chain of
	// exclusive children to its end, which is first.
	second->popup_exclusive(inside);
	EXPECT_EQ(second->get_parent(), first);
	EXPECT_EQ(first->get_exclusive_child(), second);
	// The record holds everything since the test began: window 2 is the first dialog, created as
	// exclusive with base, window 1, as its parent.
	EXPECT_NE(ds->take().find("create 2 0 flags=0 rect=0,0+100,100 exclusive parent=1"), std::string::npos);

	ErrorCapture capture;
	second->popup_exclusive(inside);
	EXPECT_EQ(capture.last().message, "Attempting to parent and popup a dialog that already has a parent.");
	Window *loose = window("loose", nullptr, false);
	// Refused before it gets a parent, so the dialog stays with the test, which deletes it below.
	loose->popup_exclusive(nullptr);
	EXPECT_EQ(capture.last().error, "Parameter \"p_from_node\" is null.");
	EXPECT_FALSE(loose->is_visible());
	memdelete(loose);

	// Two exclusive children under one parent: the second displaces the first.
	Window *rival = window("rival", nullptr, false);
	rival->set_exclusive(true);
	first->add_child(rival);
	// The conflict is reported, yet the newcomer still takes the place, as the next two checks
	// show.
	rival->popup();
	EXPECT_EQ(capture.last().error, "Attempting to make child window exclusive, but the parent window already has another exclusive child. This window: /root/base/first/rival, parent window: /root/base/first, current exclusive child window: /root/base/first/second");
	EXPECT_EQ(first->get_exclusive_child(), rival);
	// A hidden window may clear the hold only if the hold is its own; otherwise hiding this one
	// would release the parent while the rival is still open.
	second->hide();
	EXPECT_EQ(first->get_exclusive_child(), rival) << "hiding the displaced one leaves the other";

	// Dropping the transient link also clears the exclusive hold.
	rival->set_transient(false);
	EXPECT_EQ(first->get_exclusive_child(), nullptr);
	EXPECT_EQ(rival->get_transient_parent(), nullptr);
}

TEST_F(WindowPopupTest, TransientChildrenFollowTheirParentsNativeWindow) {
	Window *parent = window("parent", root);
	Window *child = window("child", parent, false);
	// Set before showing, so the parent is already known when the native window is created and is
	// part of that request.
	child->set_transient(true);
	child->show();
	EXPECT_NE(ds->take().find("parent=1"), std::string::npos);
	parent->hide();
	EXPECT_NE(ds->take().find("transient 2 -1"), std::string::npos) << "detached before its parent's window goes";
	// Hiding gave up the parent's native window, and showing makes a new one with the number 3.
	// The child must be linked again, since the number 1 it knew is gone.
	parent->show();
	EXPECT_NE(ds->take().find("transient 2 3"), std::string::npos) << "attached to the new window";
}

TEST_F(WindowPopupTest, MoveToForegroundIsDeprecatedOnce) {
	Window *w = window("w", root);
	ds->take();
	ErrorCapture capture;
	w->move_to_foreground();
	w->move_to_foreground();
	// Zero is accepted as well: an earlier call in the same process would have used up the
	// warning. The request itself is carried out both times.
	ASSERT_LE(capture.count(), 1u) << "one warning in the whole run";
	EXPECT_EQ(ds->take(), "foreground 1\nforeground 1\n");
}

} // namespace

namespace {

TEST_F(WindowPopupTest, AWindowLinkedByFocusForgetsAParentThatLeaves) {
	Window *focused = window("focused", root);
	// The display server is told which window has the focus; the child looks it up there when it
	// is shown.
	ds->focused_id = focused->get_window_id();
	Window *child = window("child", root, false);
	child->set_transient_to_focused(true);
	child->set_transient(true);
	EXPECT_EQ(child->get_transient_parent(), nullptr) << "linked when its native window is made";
	child->show();
	// The link follows the focus and not the tree, where both windows are children of the root.
	ASSERT_EQ(child->get_transient_parent(), focused);
	EXPECT_NE(ds->take().find("parent=" + std::to_string(focused->get_window_id())), std::string::npos);

	// Because the two are not parent and child, leaving the tree does not take the child along.
	// The leaving window itself has to undo the link before it is freed.
	root->remove_child(focused);
	memdelete(focused);
	EXPECT_EQ(child->get_transient_parent(), nullptr);
	child->hide(); // Would reach the freed parent.
	EXPECT_FALSE(child->is_visible());
}

} // namespace

namespace {

TEST_F(WindowPopupTest, ANativePopupWindowTellsEveryViewportItLostTheFocus) {
	std::vector<std::string> log;
	WindowProbe *viewport_stand_in = make<WindowProbe>("stand_in", root);
	// Membership of this group is what makes the plain probe an addressee of the message meant for
	// viewports.
	viewport_stand_in->add_to_group("_viewports");
	viewport_stand_in->log = &log;
	Window *menu = window("menu", root, false);
	menu->set_flag(Window::FLAG_POPUP, true);
	menu->popup();
	EXPECT_TRUE(log.empty()) << "deferred";
	// The message waits in the queue until it is flushed, which the test does by hand.
	MessageQueue::get_singleton()->flush();
	EXPECT_EQ(log, std::vector<std::string>({ "stand_in:1005" }));

	// Embedded popups leave the other viewports alone.
	log.clear();
	make_embedder(Vector2i(400, 300));
	Window *embedded = window("embedded", embedder, false);
	embedded->set_flag(Window::FLAG_POPUP, true);
	embedded->popup();
	MessageQueue::get_singleton()->flush();
	EXPECT_TRUE(log.empty());
}

} // namespace

namespace {

TEST_F(WindowPopupTest, SubclassesAdjustThePlaceAndHearWhenThePopupEnds) {
	make_embedder(Vector2i(800, 600));
	AdjustingWindow *w = memnew(AdjustingWindow);
	// Hidden before it is added, so that entering the tree does not show it and the popup call is
	// the first showing.
	w->set_visible(false);
	embedder->add_child(w);
	w->popup(Rect2i(500, 500, 50, 50));
	// The window's own rectangle replaces the requested one in both position and size.
	EXPECT_EQ(Rect2i(w->get_position(), w->get_size()), Rect2i(40, 30, 120, 90));
	// The virtual call comes first and the notification last, and each comes once per popup.
	EXPECT_EQ(w->steps, std::vector<std::string>({ "after", "placed" }));
}

} // namespace
