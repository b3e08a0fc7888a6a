// Popup and PopupPanel: placement inside the usable parent area, the closing rules with their
// hide causes, watching the windows under an embedded popup, and the panel's shadow margins,
// layout, outside clicks and minimum size.

#include "scene/gui/popup.h"

#include "core/input/input_event.h"
#include "core/input/input_map.h"
#include "core/object/message_queue.h"
#include "scene/gui/panel.h"
#include "scene/main/sub_viewport.h"
#include "tests/scene/main/window_test_helpers.h"
#include "tests/scene/theme/theme_test_helpers.h"

namespace {

// Opens popups in a viewport that embeds its windows, and in two tests under a separate window,
// then sends them events directly instead of through real input. Closing is deferred, so the usual
// path is show, send, flush the message queue, then read visibility, rectangle and hide cause. The
// small subclasses make protected calls reachable and supply a control with a chosen minimum size.
// The fixture puts theme and input actions in place around the window setup and takes them down
// after it.
class PopupProbe : public Popup {
	VXCLASS(PopupProbe, Popup);

public:
	Rect2i adjust() const { return _popup_adjust_rect(); }
};

// Hands an event straight to the panel's window input handler, so a null event can reach it
// without passing through the general input path first.
class PopupPanelProbe : public PopupPanel {
	VXCLASS(PopupPanelProbe, PopupPanel);

public:
	void input_from_window(const Ref<InputEvent> &p_event) { _input_from_window(p_event); }
};

// A control whose minimum size is answered by name, the way controls will report it.
class MinimumSizeControl : public Control {
	VXCLASS(MinimumSizeControl, Control);

protected:
	// The binding is what makes a lookup by name succeed; a C++ method alone would not be found
	// through ClassDB.
	static void _bind_methods() { ClassDB::bind_method("get_combined_minimum_size", &MinimumSizeControl::get_combined_minimum_size); }

public:
	// Set by the test before the panel asks for its size.
	Vector2 minimum;
	Vector2 get_combined_minimum_size() const { return minimum; }
};

// Fixture for popups. The base class supplies the tree, and this class adds the theme database,
// default input actions, an embedding viewport and signal counters.
class PopupTest : public WindowTest {
protected:
	ThemeDB *theme_db = nullptr;
	// Stays null when an input map already existed; TearDown then leaves that one alone.
	InputMap *input_map = nullptr;
	SubViewport *embedder = nullptr;
	// Owned here and deleted in TearDown, so tests can keep plain pointers to them.
	std::vector<SignalCounter *> counters;

	void SetUp() override {
		// Comes before the base setup so that windows created there already find a theme, and is
		// deleted last for the same reason.
		theme_db = memnew(ThemeDB);
		theme_db->initialize_theme();
		WindowTest::SetUp();
		// The map is a singleton, so a second one is not created over an existing one. Its default
		// actions are what turn the Escape key into a cancel.
		if (InputMap::get_singleton() == nullptr) {
			input_map = memnew(InputMap);
			input_map->load_default();
		}
		embedder = make<SubViewport>("embedder", root);
		// Makes popups below this viewport embedded ones, placed within its 800 by 600 area
		// instead of getting a native window.
		embedder->set_embedding_subwindows(true);
		embedder->set_size(Vector2i(800, 600));
	}

	void TearDown() override {
		// Counters go while the tree still stands, before the base class takes it down.
		for (SignalCounter *counter : counters) {
			memdelete(counter);
		}
		WindowTest::TearDown();
		if (input_map != nullptr) {
			memdelete(input_map);
		}
		memdelete(theme_db);
	}

	// Connects a new counter and registers it for cleanup, so the caller just reads count.
	SignalCounter *watch(Object *p_object, const char *p_signal) {
		SignalCounter *counter = memnew(SignalCounter);
		counter->watch(p_object, p_signal);
		counters.push_back(counter);
		return counter;
	}

	// Runs queued calls now. A popup told to close by an event stays visible until this has
	// happened.
	static void flush() { MessageQueue::get_singleton()->flush(); }

	// A theme whose "panel" for PopupPanel is a flat box with the given shadow.
	static Ref<Theme> panel_theme(int32_t p_shadow_size, const Vector2 &p_shadow_offset, float p_margin = 0) {
		Ref<StyleBoxFlat> style;
		style.instantiate();
		style->set_shadow_size(p_shadow_size);
		style->set_shadow_offset(p_shadow_offset);
		style->set_content_margin_all(p_margin);
		Ref<Theme> theme;
		theme.instantiate();
		// Stored under the type PopupPanel, where the panel looks up its style; under another type
		// name the shadow would have no effect.
		theme->set_stylebox("panel", "PopupPanel", style);
		return theme;
	}

	// Builds a press without a release, at a position in the window's own coordinates, so (2, 2)
	// lies near its top left corner.
	static Ref<InputEventMouseButton> click(MouseButton p_button, const Vector2 &p_position) {
		Ref<InputEventMouseButton> event;
		event.instantiate();
		event->set_button_index(p_button);
		event->set_pressed(true);
		event->set_position(p_position);
		return event;
	}
};

TEST_F(PopupTest, StartsAsAHiddenTransientBorderlessPopupWindow) {
	Popup *popup = make<Popup>("popup", embedder);
	EXPECT_FALSE(popup->is_visible());
	EXPECT_TRUE(popup->is_transient());
	EXPECT_TRUE(popup->is_wrapping_controls());
	EXPECT_TRUE(popup->get_flag(Window::FLAG_BORDERLESS));
	EXPECT_TRUE(popup->get_flag(Window::FLAG_RESIZE_DISABLED));
	EXPECT_TRUE(popup->get_flag(Window::FLAG_POPUP));
	EXPECT_EQ(popup->get_hide_cause(), Popup::HIDE_CAUSE_NONE);

	// Fixed by the popup: stored, not offered for editing.
	List<PropertyInfo> properties;
	popup->get_property_list(&properties);
	for (const PropertyInfo &property : properties) {
		if (property.name == "transient" || property.name == "exclusive" || property.name == "popup_window" || property.name == "unfocusable") {
			EXPECT_EQ(property.usage, uint32_t(PROPERTY_USAGE_STORAGE)) << String(property.name).utf8().get_data();
		}
	}
}

TEST_F(PopupTest, TheRectangleIsKeptInsideTheUsableParentArea) {
	embedder->set_size(Vector2i(400, 300));
	PopupProbe *popup = make<PopupProbe>("popup", embedder);
	// The area is 400 by 300. Size is cut to fit first, then the position is pulled in: width 500
	// becomes 400, which leaves x = 0 as the one place it fits. A bottom edge at 250 + 100 = 350
	// moves y up to 200, and negative positions go to 0. An all-zero maximum means no limit, but
	// with (0, 300) the zero width does apply.
	const struct {
		Rect2i requested;
		Vector2i max_size;
		Rect2i expected;
	} cases[] = {
		{ Rect2i(250, 10, 200, 100), Vector2i(), Rect2i(200, 10, 200, 100) }, // 50 over on the right.
		{ Rect2i(10, 10, 500, 100), Vector2i(), Rect2i(0, 10, 400, 100) },	  // Wider than the area.
		{ Rect2i(10, 250, 100, 100), Vector2i(), Rect2i(10, 200, 100, 100) },
		{ Rect2i(-20, -20, 100, 400), Vector2i(), Rect2i(0, 0, 100, 300) },
		{ Rect2i(10, 10, 100, 100), Vector2i(0, 300), Rect2i(10, 10, 0, 100) }, // (0, 300) counts as set.
	};
	for (const auto &test_case : cases) {
		// Set again for each row, so a maximum from one case cannot reach into the next.
		popup->set_max_size(test_case.max_size);
		popup->set_position(test_case.requested.position);
		popup->set_size(test_case.requested.size);
		EXPECT_EQ(popup->adjust(), test_case.expected) << test_case.requested.position.x << "," << test_case.requested.position.y;
	}

	// Created without a parent on purpose: outside the tree there is no parent area, so the call
	// reports an error and returns an empty rectangle.
	PopupProbe *outside = memnew(PopupProbe);
	ErrorCapture capture;
	EXPECT_EQ(outside->adjust(), Rect2i());
	EXPECT_EQ(capture.last().error, "Condition \"!is_inside_tree()\" is true. Returning: Rect2()");
	memdelete(outside);
}

TEST_F(PopupTest, ClosingIsDeferredAndRecordsWhy) {
	Popup *popup = make<Popup>("popup", embedder);
	SignalCounter *hidden = watch(popup, "popup_hide");

	// The cancel action, whatever the cause held.
	popup->popup(Rect2i(10, 10, 100, 100));
	ASSERT_TRUE(popup->is_visible());
	EXPECT_TRUE(popup->is_shown_as_popup());
	Ref<InputEventKey> escape;
	escape.instantiate();
	escape->set_keycode(Key::ESCAPE);
	escape->set_pressed(true);
	popup->_process_input_event(escape);
	// Still visible right after the key, which shows that the hiding was queued and not done
	// inside the event handler.
	EXPECT_TRUE(popup->is_visible());
	flush();
	EXPECT_FALSE(popup->is_visible());
	EXPECT_EQ(hidden->count, 1);
	EXPECT_EQ(popup->get_hide_cause(), Popup::HIDE_CAUSE_CANCELED);

	// Shown again without getting focus, then hidden: the earlier cause stays.
	popup->notification(Node::NOTIFICATION_WM_WINDOW_FOCUS_IN);
	popup->popup(Rect2i(10, 10, 100, 100));
	// Called directly, hide() takes effect at once and records no cause of its own. The focus
	// notification above came while the popup was hidden, so it did not clear CANCELED either.
	popup->hide();
	EXPECT_EQ(hidden->count, 2);
	EXPECT_EQ(popup->get_hide_cause(), Popup::HIDE_CAUSE_CANCELED);

	// Focused, the cause is cleared; losing the application's focus closes it as unfocused.
	popup->popup(Rect2i(10, 10, 100, 100));
	// Focus is a precondition: the notification that follows clears the old cause only for a popup
	// that really has it.
	ASSERT_TRUE(popup->has_focus());
	popup->notification(Node::NOTIFICATION_WM_WINDOW_FOCUS_IN);
	EXPECT_EQ(popup->get_hide_cause(), Popup::HIDE_CAUSE_NONE);
	popup->notification(Node::NOTIFICATION_APPLICATION_FOCUS_OUT);
	flush();
	EXPECT_FALSE(popup->is_visible());
	EXPECT_EQ(popup->get_hide_cause(), Popup::HIDE_CAUSE_UNFOCUSED);
	EXPECT_EQ(hidden->count, 3);
}

TEST_F(PopupTest, AnEmbeddedPopupClosesWhenAWindowUnderItTakesFocus) {
	Window *main = make<Window>("main", root);
	// main embeds both dialog and popup, so the popup lies over two windows that could take focus
	// from it.
	main->set_embedding_subwindows(true);
	main->set_size(Vector2i(800, 600));
	Window *dialog = make<Window>("dialog", main);
	dialog->set_size(Vector2i(300, 200));
	Popup *popup = make<Popup>("popup", dialog);
	popup->popup(Rect2i(20, 20, 50, 50));
	ASSERT_TRUE(popup->is_embedded());
	// Asserted, not just expected, because the next lines index into the list. It runs from the
	// nearest window outwards.
	ASSERT_EQ(popup->get_visible_parent_windows().size(), 2u);
	EXPECT_EQ(popup->get_visible_parent_windows()[0], dialog);
	EXPECT_EQ(popup->get_visible_parent_windows()[1], main);

	// Emitting the signal stands in for a real focus change. The popup stops watching at once,
	// while the hiding itself waits for the flush.
	dialog->emit_signal("focus_entered");
	EXPECT_EQ(popup->get_visible_parent_windows().size(), 0u);
	flush();
	EXPECT_FALSE(popup->is_visible());
	EXPECT_EQ(popup->get_hide_cause(), Popup::HIDE_CAUSE_UNFOCUSED);
	// Shown again, it watches the same windows again: the old connections are gone.
	ErrorCapture capture;
	popup->popup(Rect2i(20, 20, 50, 50));
	EXPECT_EQ(popup->get_visible_parent_windows().size(), 2u);
	// A connection left over from the first showing would be made twice and reported as an error,
	// so an empty capture proves the cleanup.
	EXPECT_EQ(capture.count(), 0u);
}

TEST_F(PopupTest, APanelWithAShadowGrowsTheWindowAndRestoresItOnHiding) {
	PopupPanel *panel = make<PopupPanel>("panel", embedder);
	panel->set_theme(panel_theme(10, Vector2(2, 3)));
	panel->popup(Rect2i(100, 100, 200, 150));
	Panel *background = panel->get_background_panel();
	// Each margin is the shadow size less or plus its offset: left 10 - 2 = 8, right 10 + 2 = 12,
	// top 10 - 3 = 7, bottom 10 + 3 = 13. Right and bottom are negative because offsets count from
	// the window's far edges inwards.
	EXPECT_EQ(background->get_offset(Control::SIDE_LEFT), 8);
	EXPECT_EQ(background->get_offset(Control::SIDE_RIGHT), -12);
	EXPECT_EQ(background->get_offset(Control::SIDE_TOP), 7);
	EXPECT_EQ(background->get_offset(Control::SIDE_BOTTOM), -13);
	// The window grows around the requested rectangle: position (100 - 8, 100 - 7), size (200 + 8
	// + 12, 150 + 7 + 13).
	EXPECT_EQ(Rect2i(panel->get_position(), panel->get_size()), Rect2i(92, 93, 220, 170));
	EXPECT_EQ(panel->get_adjusted_rect(), Rect2i(100, 100, 200, 150));
	// At (8, 7) inside a window at (92, 93), the visible panel lands on the requested (100, 100)
	// at its requested size.
	EXPECT_EQ(Rect2(background->get_position(), background->get_size()), Rect2(8, 7, 200, 150));
	EXPECT_EQ(background->get_panel_style(), panel->get_panel_style());

	// Clicks: inside the panel nothing, on the shadow margin it closes, a right click never.
	panel->_process_input_event(click(MouseButton::LEFT, Vector2(50, 50)));
	// (2, 2) lies outside the panel, which starts at (8, 7), so here the button alone decides.
	// Both clicks are sent before the flush, so one visibility check covers them.
	panel->_process_input_event(click(MouseButton::RIGHT, Vector2(2, 2)));
	flush();
	EXPECT_TRUE(panel->is_visible());
	panel->_process_input_event(click(MouseButton::LEFT, Vector2(2, 2)));
	flush();
	EXPECT_FALSE(panel->is_visible());
	EXPECT_EQ(panel->get_hide_cause(), Popup::HIDE_CAUSE_CANCELED);
	// Hiding undoes the growth and empties the adjusted rectangle; otherwise the next showing
	// would start from the enlarged window.
	EXPECT_EQ(Rect2i(panel->get_position(), panel->get_size()), Rect2i(100, 100, 200, 150));
	EXPECT_EQ(panel->get_adjusted_rect(), Rect2i());
	EXPECT_EQ(background->get_offset(Control::SIDE_LEFT), 0);

	// Right to left, the shadow's horizontal margins swap sides.
	panel->set_layout_direction(Window::LAYOUT_DIRECTION_RTL);
	panel->popup(Rect2i(100, 100, 200, 150));
	// Same shadow, mirrored: the wide side, 10 + 2, is now on the left and the narrow one, 10 - 2,
	// on the right.
	EXPECT_EQ(background->get_offset(Control::SIDE_LEFT), 12);
	EXPECT_EQ(background->get_offset(Control::SIDE_RIGHT), -8);
	EXPECT_EQ(panel->get_position().x, 92);
}

TEST_F(PopupTest, ANativePanelWithoutTransparencyIgnoresTheShadow) {
	Window *main = make<Window>("main", root);
	PopupPanel *panel = make<PopupPanel>("panel", main);
	panel->set_theme(panel_theme(10, Vector2(2, 3)));
	panel->popup(Rect2i(100, 100, 200, 150));
	// main does not embed its subwindows, so the panel gets a window of its own. The checks below
	// mean something only in that case.
	ASSERT_FALSE(panel->is_embedded());
	// Without transparency a shadow margin would show as an opaque border, so the panel fills its
	// window and the requested rectangle stays unchanged.
	EXPECT_EQ(panel->get_background_panel()->get_offset(Control::SIDE_LEFT), 0);
	EXPECT_EQ(panel->get_background_panel()->get_offset(Control::SIDE_BOTTOM), 0);
	EXPECT_EQ(Rect2i(panel->get_position(), panel->get_size()), Rect2i(100, 100, 200, 150));
}

TEST_F(PopupTest, ThePanelLaysOutItsControlsInsideTheStyleBox) {
	PopupPanelProbe *panel = make<PopupPanelProbe>("panel", embedder);
	panel->set_theme(panel_theme(0, Vector2(), 4));
	MinimumSizeControl *content = make<MinimumSizeControl>("content", panel);
	content->minimum = Vector2(120, 40);
	Control *floating = make<Control>("floating", panel);
	floating->set_as_top_level(true);
	// Content of 120 by 40 plus a margin of 4 on both sides gives 128 by 48. The top level control
	// takes no part.
	EXPECT_EQ(panel->_compute_contents_minimum_size(), Vector2(128, 48));

	panel->popup(Rect2i(10, 10, 200, 100));
	EXPECT_EQ(content->get_position(), Vector2(4, 4));
	// The window's 200 by 100 less 4 on each side; the content is stretched to fill this, beyond
	// its minimum of 120 by 40.
	EXPECT_EQ(content->get_size(), Vector2(192, 92));
	// A top level control is left out of the layout and keeps its empty size.
	EXPECT_EQ(floating->get_size(), Vector2());

	// A null event warns the first time only and closes nothing.
	ErrorCapture capture;
	panel->input_from_window(Ref<InputEvent>());
	panel->input_from_window(Ref<InputEvent>());
	// Flushed before looking, because a close request would still be waiting in the queue.
	flush();
	EXPECT_TRUE(panel->is_visible());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "PopupPanel has received an invalid InputEvent. Consider filtering out invalid events.");
}

} // namespace
