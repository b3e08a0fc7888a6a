// Window: size limits, the contents' minimum size, content scaling (render size, 2D
// override, letterboxing, integer stretch) and the transforms it produces.

#include "core/object/class_db.h"
#include "core/object/message_queue.h"
#include "scene/gui/control.h"
#include "scene/main/window.h"
#include "tests/scene/main/window_test_helpers.h"

namespace {

// A control whose combined minimum size a test chooses.
class SizedControl : public Control {
	VXCLASS(SizedControl, Control);

protected:
	// The getter hides the base method without being marked override, so binding it under the same
	// name lets a call by name find this version.
	static void _bind_methods() { ClassDB::bind_method("get_combined_minimum_size", &SizedControl::get_combined_minimum_size); }

public:
	// Tests write this directly, which tells the window nothing. After a change they have to call
	// child_controls_changed() themselves.
	Vector2 minimum;
	Vector2 get_combined_minimum_size() const { return minimum; }
};

class WindowSizeTest : public WindowTest {
protected:
	void SetUp() override {
		WindowTest::SetUp();
		ClassDB::register_class<SizedControl>();
	}
};

// Each row gets a fresh window without a parent, so no setting carries over from the row before.
TEST_F(WindowSizeTest, ContentScaleModesPlaceTheViewportInTheWindow) {
	using W = Window;
	// Integer stretch as an example: 1000 / 320 is 3.125 and 700 / 180 is about 3.89. The smaller
	// one floors to 3, which gives 960 x 540, and half of the leftover 40 x 160 is the offset (20,
	// 80). With a height of 701 the leftover is 161, and its half, 80.5, becomes 81.
	const struct {
		const char *name;
		Vector2i window;
		Vector2i base;
		W::ContentScaleMode mode;
		W::ContentScaleAspect aspect;
		W::ContentScaleStretch stretch;
		float factor;
		// In viewport mode this stays at the base size and the content transform does the
		// enlarging. In canvas items mode it is the scaled area itself, so the content transform
		// has no scale left to apply.
		Vector2i render; // The viewport's render size.
		// The size 2D content is laid out in, already divided by the factor: 400 x 300 at factor 2
		// gives 200 x 150. With expand, the 1000 x 500 window has aspect 2, so the height of 300
		// stays and the width grows to 600.
		Vector2i override_2d;
		// The last two numbers are the letterbox offset. For 1920 x 1200 the scale is 1920 / 1152,
		// the content is 1080 high, and half of the remaining 120 goes above it.
		Transform2D content; // content_transform.
	} cases[] = {
		{ "same aspect, viewport", Vector2i(1920, 1080), Vector2i(1152, 648), W::CONTENT_SCALE_MODE_VIEWPORT, W::CONTENT_SCALE_ASPECT_KEEP, W::CONTENT_SCALE_STRETCH_FRACTIONAL, 1.0f,
				Vector2i(1152, 648), Vector2i(), Transform2D(1920.0f / 1152.0f, 0, 0, 1080.0f / 648.0f, 0, 0) },
		{ "taller window, viewport", Vector2i(1920, 1200), Vector2i(1152, 648), W::CONTENT_SCALE_MODE_VIEWPORT, W::CONTENT_SCALE_ASPECT_KEEP, W::CONTENT_SCALE_STRETCH_FRACTIONAL, 1.0f,
				Vector2i(1152, 648), Vector2i(), Transform2D(1920.0f / 1152.0f, 0, 0, 1080.0f / 648.0f, 0, 60) },
		{ "taller window, canvas items", Vector2i(1920, 1200), Vector2i(1152, 648), W::CONTENT_SCALE_MODE_CANVAS_ITEMS, W::CONTENT_SCALE_ASPECT_KEEP, W::CONTENT_SCALE_STRETCH_FRACTIONAL, 1.0f,
				Vector2i(1920, 1080), Vector2i(1152, 648), Transform2D(1, 0, 0, 1, 0, 60) },
		{ "integer stretch", Vector2i(1000, 700), Vector2i(320, 180), W::CONTENT_SCALE_MODE_CANVAS_ITEMS, W::CONTENT_SCALE_ASPECT_KEEP, W::CONTENT_SCALE_STRETCH_INTEGER, 1.0f,
				Vector2i(960, 540), Vector2i(320, 180), Transform2D(1, 0, 0, 1, 20, 80) },
		{ "odd margin rounds away from zero", Vector2i(1000, 701), Vector2i(320, 180), W::CONTENT_SCALE_MODE_CANVAS_ITEMS, W::CONTENT_SCALE_ASPECT_KEEP, W::CONTENT_SCALE_STRETCH_INTEGER, 1.0f,
				Vector2i(960, 540), Vector2i(320, 180), Transform2D(1, 0, 0, 1, 20, 81) },
		{ "expand keeps the height", Vector2i(1000, 500), Vector2i(400, 300), W::CONTENT_SCALE_MODE_CANVAS_ITEMS, W::CONTENT_SCALE_ASPECT_EXPAND, W::CONTENT_SCALE_STRETCH_FRACTIONAL, 1.0f,
				Vector2i(1000, 500), Vector2i(600, 300), Transform2D() },
		{ "ignore stretches", Vector2i(1000, 500), Vector2i(400, 300), W::CONTENT_SCALE_MODE_CANVAS_ITEMS, W::CONTENT_SCALE_ASPECT_IGNORE, W::CONTENT_SCALE_STRETCH_FRACTIONAL, 2.0f,
				Vector2i(1000, 500), Vector2i(200, 150), Transform2D() },
		{ "factor without a mode", Vector2i(800, 600), Vector2i(), W::CONTENT_SCALE_MODE_DISABLED, W::CONTENT_SCALE_ASPECT_IGNORE, W::CONTENT_SCALE_STRETCH_FRACTIONAL, 2.0f,
				Vector2i(800, 600), Vector2i(400, 300), Transform2D() },
		{ "a zero base component disables", Vector2i(800, 600), Vector2i(320, 0), W::CONTENT_SCALE_MODE_VIEWPORT, W::CONTENT_SCALE_ASPECT_KEEP, W::CONTENT_SCALE_STRETCH_FRACTIONAL, 1.0f,
				Vector2i(800, 600), Vector2i(800, 600), Transform2D() },
	};
	for (const auto &c : cases) {
		Window *w = window("w", nullptr);
		w->set_content_scale_size(c.base);
		w->set_content_scale_mode(c.mode);
		w->set_content_scale_aspect(c.aspect);
		w->set_content_scale_stretch(c.stretch);
		w->set_content_scale_factor(c.factor);
		w->set_size(c.window);
		EXPECT_EQ(w->get_size_internal(), c.render) << c.name;
		EXPECT_EQ(w->get_size_2d_override_internal(), c.override_2d) << c.name;
		// Compared approximately because ratios such as 1920 / 1152 have no exact float value.
		EXPECT_TRUE(w->get_content_transform().is_equal_approx(c.content)) << c.name;
		// The window has no parent that would free it, so the loop does.
		memdelete(w);
	}
}

TEST_F(WindowSizeTest, IntegerStretchFloorsTheFactor) {
	Window *w = window("w", nullptr);
	w->set_content_scale_stretch(Window::CONTENT_SCALE_STRETCH_INTEGER);
	// Pairs of the factor set and the factor read back. 0.5 would floor to 0, so the result is
	// held at 1 or more.
	const float cases[][2] = { { 1.5f, 1.0f }, { 0.5f, 1.0f }, { 2.7f, 2.0f } };
	for (const auto &c : cases) {
		w->set_content_scale_factor(c[0]);
		EXPECT_EQ(w->get_content_scale_factor(), c[1]) << c[0];
	}
	ErrorCapture capture;
	w->set_content_scale_factor(0);
	EXPECT_EQ(capture.last().error, "Condition \"p_factor <= 0\" is true.");
	w->set_content_scale_size(Vector2i(-1, 10));
	EXPECT_EQ(capture.last().error, "Condition \"p_size.x < 0\" is true.");
	w->set_content_scale_size(Vector2i(1, -10));
	EXPECT_EQ(capture.last().error, "Condition \"p_size.y < 0\" is true.");
	// The refused calls left the earlier state alone: 2 is the floored 2.7 from the last row, and
	// the base size was never set.
	EXPECT_EQ(w->get_content_scale_factor(), 2.0f);
	EXPECT_EQ(w->get_content_scale_size(), Vector2i());
	memdelete(w);
}

TEST_F(WindowSizeTest, LimitsClampTheSizeAndAnInconsistentPairDropsTheMaximum) {
	// What an unset maximum reads as, and the ceiling for the minimum as well.
	const Vector2i renderer_max = Vector2i(16384, 16384);
	Window *w = window("w", root);
	EXPECT_EQ(w->get_max_size(), renderer_max);

	w->set_min_size(Vector2i(-5, 20000));
	EXPECT_EQ(w->get_min_size(), Vector2i(0, 16384)) << "negative to 0, above the renderer's limit to it";
	w->set_min_size(Vector2i());

	// Each axis is clamped by itself: 1000 comes down to 400, while 50 is already below the limit
	// and stays.
	w->set_max_size(Vector2i(400, 400));
	w->set_size(Vector2i(1000, 50));
	EXPECT_EQ(w->get_size(), Vector2i(400, 50));
	// Empties the log, so the comparison below sees just the calls caused by the new minimum.
	ds->take();
	// 500 exceeds the maximum of 400, so the pair cannot hold. The minimum wins, the effective
	// maximum returns to the renderer's limit, and the size grows from 400 x 50 to 500 x 500.
	w->set_min_size(Vector2i(500, 500));
	EXPECT_EQ(w->get_effective_max_size(), renderer_max);
	EXPECT_EQ(w->get_size(), Vector2i(500, 500));
	// The limits reach the display server before the size does, and the maximum goes ahead of the
	// minimum.
	EXPECT_EQ(ds->take(), "max 1 16384,16384\nmin 1 500,500\nsize 1 500,500\n");
	w->set_min_size(Vector2i(500, 500));
	EXPECT_EQ(ds->take(), "") << "an unchanged limit does nothing";

	w->set_min_size(Vector2i());
	w->set_max_size(Vector2i(0, 500));
	EXPECT_EQ(w->get_effective_max_size(), Vector2i(0, 500));
	EXPECT_EQ(w->get_size().x, 0) << "a zero component of the maximum clamps to 0";

	w->set_max_size(Vector2i());
	w->reset_size();
	EXPECT_EQ(w->get_size(), Vector2i()) << "native: shrinks to the effective minimum";

	SubViewport *embedder = make<SubViewport>("embedder", root);
	// Turned on before the window is added, so the window is embedded from the moment it gets its
	// parent.
	embedder->set_embedding_subwindows(true);
	Window *embedded = window("embedded", embedder);
	embedded->reset_size();
	EXPECT_EQ(embedded->get_size(), Vector2i(1, 1)) << "an embedded window keeps one pixel";
}

TEST_F(WindowSizeTest, WrappedControlsRaiseTheMinimumOnceAFrame) {
	Window *w = window("w", root);
	w->set_content_scale_factor(2.0f);
	SizedControl *control = make<SizedControl>("control", w);
	control->set_position(Vector2(10.7f, 20.2f));
	control->minimum = Vector2(100.9f, 50.5f);
	// Position and minimum are each cut to whole numbers before they are added: 10 + 100 and 20 +
	// 50 give 110 x 70, which the factor doubles. Adding first would give 111 for the width.
	EXPECT_EQ(w->get_contents_minimum_size(), Vector2(220, 140));

	w->set_size(Vector2i(50, 50));
	w->set_wrap_controls(true);
	// Turning wrapping on applies the contents' minimum at once, with no flush in between.
	EXPECT_EQ(w->get_size(), Vector2i(220, 140));

	// Changes are coalesced into one deferred size update.
	control->minimum = Vector2(200, 50);
	w->child_controls_changed();
	w->child_controls_changed();
	EXPECT_EQ(w->get_size(), Vector2i(220, 140));
	ds->take();
	// Runs the deferred update. The width becomes (10 + 200) * 2 = 420, and the height stays at
	// (20 + 50) * 2 = 140.
	MessageQueue::get_singleton()->flush();
	EXPECT_EQ(w->get_size(), Vector2i(420, 140));
	EXPECT_EQ(ds->take(), "max 1 16384,16384\nmin 1 420,140\nsize 1 420,140\n");
}

TEST_F(WindowSizeTest, EmbeddedWindowsMapTheirCanvasThroughTheEmbedder) {
	SubViewport *embedder = make<SubViewport>("embedder", root);
	embedder->set_embedding_subwindows(true);
	Window *w = window("w", embedder);
	w->set_position(Vector2i(30, 40));
	w->set_content_scale_factor(2.0f);
	const Vector2 local = Vector2(5, 5);
	// Scaled by the factor, then moved to the window's place in the embedder (which warns
	// that it is in no container).
	ErrorCapture capture;
	// Worked out per axis: 5 * 2 + 30 = 40 and 5 * 2 + 40 = 50.
	EXPECT_EQ(w->get_screen_transform_internal(false).xform(local), Vector2(40, 50));
	EXPECT_EQ(w->get_popup_anchor_transform().xform(local), Vector2(40, 50));
	EXPECT_EQ(w->get_container_root_viewport(), embedder) << "the embedder keeps the GUI state";
}

} // namespace

namespace {

TEST_F(WindowSizeTest, ANativeWindowKeepingItsTitleVisibleGrowsToTheTitle) {
	// The size the test display server reports for a title. The tests set it by hand, so it has to
	// change before the call that measures the title again.
	ds->title_size = Size2i(300, 20);
	Window *w = window("w", root);
	EXPECT_EQ(w->get_size(), Vector2i(100, 100));
	w->set_keep_title_visible(true);
	// The title's width of 300 raises the window's 100, while its height of 20 is below the
	// window's 100 and changes nothing.
	EXPECT_EQ(w->get_size(), Vector2i(300, 100));
	ds->take();
	ds->title_size = Size2i(400, 20);
	w->set_title("A longer title");
	EXPECT_EQ(w->get_size(), Vector2i(400, 100));
	// The title is sent first. The new limits follow, with the title's full 400 x 20 as the
	// minimum, and the size comes last.
	EXPECT_EQ(ds->take(), "title 1 A longer title\nmax 1 16384,16384\nmin 1 400,20\nsize 1 400,100\n");
}

} // namespace
