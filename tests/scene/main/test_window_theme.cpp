// Window theme lookup: overrides for the window's own type only, the search along the owner
// chain and the theme context, the lookup cache and when it empties, the notifications that
// override and theme changes send, and the window's own theme items.

#include "core/object/message_queue.h"
#include "scene/gui/control.h"
#include "scene/main/window.h"
#include "scene/theme/theme_owner.h"
#include "tests/scene/theme/theme_test_helpers.h"
#include "tests/test_host/error_capture.h"

namespace {

// Asks for a theme item while it is still being built.
class EarlyThemeWindow : public Window {
	VXCLASS(EarlyThemeWindow, Window);

public:
	// Runs inside memnew, before the object can have received its postinitialize notification,
	// which is what makes the lookup too early.
	EarlyThemeWindow() { get_theme_color("font_color"); }
};

// A texture with dimensions and no image, enough for code that places an icon by its size.
class SizedTexture : public Texture2D {
	VXCLASS(SizedTexture, Texture2D);

public:
	Vector2i size;
	int32_t get_width() const override { return size.x; }
	int32_t get_height() const override { return size.y; }
};

class WindowThemeTest : public ThemeTreeTest {
protected:
	// A Ref starts out null, so the theme has to be instantiated before a test can set items on
	// it.
	Ref<Theme> make_theme() {
		Ref<Theme> theme;
		theme.instantiate();
		return theme;
	}

	Window *make_window(const char *p_name, Node *p_parent) {
		Window *window = make<Window>(p_name, p_parent);
		return window;
	}

	// The fixture keeps the counter and frees it in TearDown(), so callers must not delete it.
	// Counting starts here: changes made to the window earlier are not included.
	SignalCounter *watch_theme_changed(Window *p_window) {
		SignalCounter *counter = memnew(SignalCounter);
		counter->watch(p_window, "theme_changed");
		counters.push_back(counter);
		return counter;
	}

	// Counters go before the base class cleans up. One may outlive the window it watched, as
	// happens when a test deletes a window itself.
	void TearDown() override {
		for (SignalCounter *counter : counters) {
			memdelete(counter);
		}
		ThemeTreeTest::TearDown();
	}

private:
	// Owning raw pointers, filled by watch_theme_changed() and released in TearDown().
	std::vector<SignalCounter *> counters;
};

TEST_F(WindowThemeTest, OverridesAnswerOnlyLookupsOfTheWindowsOwnType) {
	Ref<Theme> theme = make_theme();
	theme->set_color("font_color", "Window", Color(1, 0, 0));
	theme->set_color("font_color", "Viewport", Color(0, 1, 0));
	Window *window = make_window("w", root);
	window->set_theme(theme);
	window->add_theme_color_override("font_color", Color(0, 0, 1));
	window->set_theme_type_variation("Fancy"); // Declared by no theme.

	// The empty type, the window's class and its variation all count as the window's own type and
	// get the blue override. Viewport is a base class, yet asking for it by name skips the
	// override and reads the theme's green.
	const struct {
		const char *theme_type;
		Color expected;
	} cases[] = {
		{ "", Color(0, 0, 1) },
		{ "Window", Color(0, 0, 1) },
		{ "Fancy", Color(0, 0, 1) },
		{ "Viewport", Color(0, 1, 0) },
		{ "Node", Color(0, 0, 0, 1) }, // Nothing there: the fallback.
	};
	for (const auto &test_case : cases) {
		EXPECT_EQ(window->get_theme_color("font_color", test_case.theme_type), test_case.expected) << test_case.theme_type;
	}
	// The undeclared variation adds nothing to the type list: the class chain alone.
	window->remove_theme_color_override("font_color");
	// With the override gone, the lookup for Fancy ends at the theme's Window entry, which is red.
	EXPECT_EQ(window->get_theme_color("font_color", "Fancy"), Color(1, 0, 0));

	// Once a theme declares the variation, its chain comes first.
	theme->set_type_variation("Fancy", "Window");
	theme->set_color("font_color", "Fancy", Color(1, 1, 0));
	// Sent by hand to empty the lookup cache now. The theme's own change notice is deferred and
	// would not have arrived before the next lookup.
	window->notification(Window::NOTIFICATION_THEME_CHANGED);
	EXPECT_EQ(window->get_theme_color("font_color"), Color(1, 1, 0));
}

TEST_F(WindowThemeTest, AFontSizeOverrideOfZeroIsPresentButDoesNotCount) {
	Ref<Theme> theme = make_theme();
	theme->set_font_size("title_font_size", "Window", 18);
	Window *window = make_window("w", root);
	window->set_theme(theme);
	// Zero is stored, so the has_ query for the override finds it, but the value lookup passes
	// over it and goes on to the theme's 18. A positive size such as 12 is used.
	window->add_theme_font_size_override("title_font_size", 0);
	EXPECT_TRUE(window->has_theme_font_size_override("title_font_size"));
	EXPECT_TRUE(window->has_theme_font_size("title_font_size"));
	EXPECT_EQ(window->get_theme_font_size("title_font_size"), 18);
	window->add_theme_font_size_override("title_font_size", 12);
	EXPECT_EQ(window->get_theme_font_size("title_font_size"), 12);
}

TEST_F(WindowThemeTest, TheNearestThemeOnTheOwnerChainWinsAndPlainNodesBreakTheChain) {
	Ref<Theme> outer = make_theme();
	outer->set_constant("gap", "Window", 1);
	outer->set_constant("only_outer", "Window", 7);
	Ref<Theme> inner = make_theme();
	inner->set_constant("gap", "Node", 2); // A more general type, but nearer.

	Window *top = make_window("top", root);
	top->set_theme(outer);
	Window *middle = make_window("middle", top);
	Control *control = make<Control>("control", middle);
	Window *bottom = make_window("bottom", control);
	// The owner node is handed down through middle and control, neither of which has a theme, so
	// bottom points straight at top.
	EXPECT_EQ(bottom->get_theme_owner_node(), top);
	EXPECT_EQ(bottom->get_theme_constant("gap"), 1);

	middle->set_theme(inner);
	EXPECT_EQ(bottom->get_theme_owner_node(), middle);
	// The inner theme is asked for every type in the window's class chain before the outer theme
	// is tried. Its Node entry therefore beats the outer theme's exact Window entry.
	EXPECT_EQ(bottom->get_theme_constant("gap"), 2);
	// A miss in the nearest theme does not end the search, which carries on to the next owner up.
	EXPECT_EQ(bottom->get_theme_constant("only_outer"), 7);

	// Clearing the theme hands the parent's owner node down again.
	middle->set_theme(Ref<Theme>());
	EXPECT_EQ(middle->get_theme_owner_node(), top);
	EXPECT_EQ(bottom->get_theme_owner_node(), top);

	// A plain node ends the chain: the window below sees only the context's themes.
	Node *plain = make("plain", top);
	Window *cut_off = make_window("cut_off", plain);
	EXPECT_EQ(cut_off->get_theme_owner_node(), nullptr);
	EXPECT_FALSE(cut_off->has_theme_constant("gap"));
	EXPECT_EQ(cut_off->get_theme_constant("gap"), 0);

	// Unparenting drops the owner node the parent handed down; parenting hands it down again.
	top->remove_child(middle);
	// bottom still has its own parent, but the owner came from above the cut, so the whole
	// detached branch loses it.
	EXPECT_EQ(bottom->get_theme_owner_node(), nullptr);
	top->add_child(middle);
	EXPECT_EQ(bottom->get_theme_owner_node(), top);
}

TEST_F(WindowThemeTest, AFreedOwnerNodeReadsAsNone) {
	Window *owner = make_window("owner", root);
	Ref<Theme> theme = make_theme();
	theme->set_constant("gap", "Window", 5);
	owner->set_theme(theme);
	Window *window = make_window("w", root);
	// The two windows are siblings, so no owner is handed down between them and this call makes
	// the link.
	window->set_theme_owner_node(owner);
	EXPECT_EQ(window->get_theme_constant("gap"), 5);
	root->remove_child(owner);
	memdelete(owner);
	// The freed node reads as null instead of a stale pointer, and its theme no longer takes part
	// in lookups.
	EXPECT_EQ(window->get_theme_owner_node(), nullptr);
	EXPECT_FALSE(window->has_theme_owner_node());
	EXPECT_FALSE(window->has_theme_constant("gap"));
}

TEST_F(WindowThemeTest, AnOwnerNodeSetBelowTheParentEndsTheChain) {
	Window *parent = make_window("parent", root);
	Window *child = make_window("child", parent);
	Ref<Theme> theme = make_theme();
	theme->set_constant("gap", "Window", 3);
	child->set_theme(theme);
	parent->set_theme_owner_node(child); // By hand: the chain would come back to the child.
	EXPECT_EQ(child->get_theme_constant("gap"), 3);
	// A missing item is what drives the search past the child's own theme to the parent, whose
	// owner is the child again. The search has to notice this and stop, or it would go round
	// without end.
	EXPECT_FALSE(child->has_theme_constant("missing"));
}

TEST_F(WindowThemeTest, TheDefaultContextAnswersAfterTheOwnerChain) {
	// The window gets no theme of its own here, so this entry can only be found through the
	// default context.
	theme_db->get_default_theme()->set_color("title_color", "Window", Color(0.5, 0.5, 0.5));
	Window *window = make_window("w", root);
	EXPECT_TRUE(window->has_theme_color("title_color"));
	EXPECT_EQ(window->get_theme_color("title_color"), Color(0.5, 0.5, 0.5));
	EXPECT_FALSE(window->has_theme_color("missing"));

	// The context telling its users it changed reaches the window in the tree.
	SignalCounter *changed = watch_theme_changed(window);
	Vector<Ref<Theme>> themes;
	themes.push_back(make_theme());
	themes.push_back(theme_db->get_default_theme());
	theme_db->get_default_theme_context()->set_themes(themes);
	// The count is reached without a flush: a context change notifies at once, unlike an edit to a
	// theme, which arrives deferred.
	EXPECT_EQ(changed->count, 1);
}

TEST_F(WindowThemeTest, ThemeDefaultsComeFromTheFirstThemeThatSetsThem) {
	Ref<Theme> outer = make_theme();
	outer->set_default_font_size(20);
	outer->set_default_base_scale(2.0f);
	Ref<Theme> inner = make_theme();
	inner->set_default_font_size(0); // Not set: the search goes on.
	// A negative scale counts as not set, like the font size of 0 above, so the outer theme's 2.0
	// is used.
	inner->set_default_base_scale(-1.0f);
	Window *top = make_window("top", root);
	top->set_theme(outer);
	Window *window = make_window("w", top);
	window->set_theme(inner);
	EXPECT_EQ(window->get_theme_default_font_size(), 20);
	EXPECT_EQ(window->get_theme_default_base_scale(), 2.0f);
	// No theme has an item of this name, so the lookup ends at the default font size, which is the
	// outer theme's 20.
	EXPECT_EQ(window->get_theme_font_size("title_font_size"), 20);

	// With no theme setting them, the theme database's fallbacks answer.
	Ref<ThemeTestFont> font;
	font.instantiate();
	theme_db->set_fallback_font(font);
	// The inner theme stays in place, but its values count as not set, so nothing on the owner
	// chain answers any more.
	top->set_theme(Ref<Theme>());
	EXPECT_EQ(window->get_theme_default_font_size(), 16);
	EXPECT_EQ(window->get_theme_default_base_scale(), 1.0f);
	EXPECT_EQ(window->get_theme_default_font(), font);
	EXPECT_EQ(window->get_theme_font("title_font"), font);
}

TEST_F(WindowThemeTest, LookupsAreCachedUntilTheWindowIsToldItsThemeChanged) {
	Ref<Theme> theme = make_theme();
	theme->set_color("font_color", "Window", Color(1, 0, 0));
	Window *window = make_window("w", root);
	window->set_theme(theme);
	// This lookup also fills the cache, which the checks before the flush depend on.
	EXPECT_EQ(window->get_theme_color("font_color"), Color(1, 0, 0));
	// A missing item's fallback is cached too.
	EXPECT_EQ(window->get_theme_color("later"), Color(0, 0, 0, 1));

	// Attached after set_theme(), so the notification from that call is not counted.
	SignalCounter *changed = watch_theme_changed(window);
	theme->set_color("font_color", "Window", Color(0, 1, 0));
	theme->set_color("later", "Window", Color(0, 0, 1));
	// The theme's change reaches the window deferred: until then the cache answers.
	EXPECT_EQ(window->get_theme_color("font_color"), Color(1, 0, 0));
	EXPECT_EQ(window->get_theme_color("later"), Color(0, 0, 0, 1));
	MessageQueue::get_singleton()->flush();
	// The two edits are not merged: each one sends its own notification.
	EXPECT_EQ(changed->count, 2);
	EXPECT_EQ(window->get_theme_color("font_color"), Color(0, 1, 0));
	EXPECT_EQ(window->get_theme_color("later"), Color(0, 0, 1));
}

TEST_F(WindowThemeTest, OverrideChangesNotifyOncePerChangeOrOncePerBulk) {
	Window *window = make_window("w", root);
	SignalCounter *changed = watch_theme_changed(window);

	window->add_theme_constant_override("gap", 3);
	// Removing an override that was never there still notifies, which accounts for the second
	// count.
	window->remove_theme_color_override("never_added");
	EXPECT_EQ(changed->count, 2);

	window->begin_bulk_theme_override();
	window->begin_bulk_theme_override(); // A flag, not a counter.
	window->add_theme_constant_override("a", 1);
	window->add_theme_color_override("b", Color());
	window->remove_theme_constant_override("gap");
	EXPECT_EQ(changed->count, 2);
	// A single end closes both begins, and the three changes made in between send one
	// notification.
	window->end_bulk_theme_override();
	EXPECT_EQ(changed->count, 3);
	{
		ErrorCapture capture;
		// The flag is already down, so this call is refused with an error and sends nothing.
		window->end_bulk_theme_override();
		EXPECT_EQ(capture.last().error, "Condition \"!theme_state->bulk_theme_override\" is true.");
	}
	EXPECT_EQ(changed->count, 3);

	window->set_theme_type_variation("Fancy");
	EXPECT_EQ(changed->count, 4);
	Ref<Theme> theme = make_theme();
	window->set_theme(theme);
	window->set_theme(theme); // The same theme: nothing.
	EXPECT_EQ(changed->count, 5);

	// Outside the tree nothing is sent.
	Window *outside = memnew(Window);
	SignalCounter *outside_changed = watch_theme_changed(outside);
	outside->add_theme_constant_override("gap", 1);
	outside->set_theme(theme);
	EXPECT_EQ(outside_changed->count, 0);
	// The owner node is set outside the tree too. Just the notification is held back.
	EXPECT_EQ(outside->get_theme_owner_node(), outside);
	// Never added to a parent, so the test frees it. Its counter stays with the fixture.
	memdelete(outside);
}

TEST_F(WindowThemeTest, NullResourceOverridesAreRefused) {
	Window *window = make_window("w", root);
	const struct {
		// Wrapped in a function so that the call runs in the loop, once that row's error capture
		// exists.
		std::function<void()> call;
		const char *error;
	} cases[] = {
		{ [&] { window->add_theme_icon_override("close", Ref<Texture2D>()); }, "Condition \"p_icon.is_null()\" is true." },
		{ [&] { window->add_theme_stylebox_override("panel", Ref<StyleBox>()); }, "Condition \"p_style.is_null()\" is true." },
		{ [&] { window->add_theme_font_override("title_font", Ref<Font>()); }, "Condition \"p_font.is_null()\" is true." },
	};
	for (const auto &test_case : cases) {
		ErrorCapture capture;
		test_case.call();
		// An ASSERT, so the test stops here if nothing was reported, before last() is read.
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, test_case.error);
	}
	// A refused call must leave no entry behind, not even one holding null.
	EXPECT_FALSE(window->has_theme_icon_override("close"));
	EXPECT_FALSE(window->has_theme_stylebox_override("panel"));
	EXPECT_FALSE(window->has_theme_font_override("title_font"));
}

TEST_F(WindowThemeTest, AResourceOverrideUnderTwoNamesStaysConnectedUntilBothGo) {
	Window *window = make_window("w", root);
	Ref<StyleBoxFlat> style;
	style.instantiate();
	window->add_theme_stylebox_override("a", style);
	window->add_theme_stylebox_override("b", style);
	SignalCounter *changed = watch_theme_changed(window);
	window->remove_theme_stylebox_override("a");
	EXPECT_EQ(changed->count, 1);
	// The style still changes the window through the name b, and one change to it counts once: 1
	// becomes 2.
	style->set_shadow_size(2);
	EXPECT_EQ(changed->count, 2);
	window->remove_theme_stylebox_override("b");
	// The last name is gone and the connection with it, so the count stays at the 3 reached by the
	// removal itself.
	style->set_shadow_size(3);
	EXPECT_EQ(changed->count, 3);
	// Replacing an override drops the old resource's connection.
	Ref<StyleBoxFlat> other;
	other.instantiate();
	window->add_theme_stylebox_override("c", style);
	window->add_theme_stylebox_override("c", other);
	// Taken after both additions, since each of them notifies as well. What matters is that the
	// replaced style adds nothing further.
	const int32_t before = changed->count;
	style->set_shadow_size(4);
	EXPECT_EQ(changed->count, before);
}

TEST_F(WindowThemeTest, TheWindowsOwnItemsFollowItsThemeAndOverrides) {
	Ref<Theme> theme = make_theme();
	theme->set_constant("title_height", "Window", 24);
	Ref<StyleBox> border;
	border.instantiate();
	// The order is left, top, right, bottom. The frame offset is the left and top pair (4, 20),
	// and the minimum size adds opposite sides: 4 + 6 = 10 and 20 + 2 = 22.
	border->set_content_margins(4, 20, 6, 2);
	theme->set_stylebox("embedded_border", "Window", border);
	Window *window = make_window("w", root);
	window->set_theme(theme);
	EXPECT_EQ(Window::theme_hooks.title_height(window), 24);
	EXPECT_EQ(Window::theme_hooks.frame_offset(window), Vector2i(4, 20));
	EXPECT_EQ(Window::theme_hooks.frame_minimum_size(window), Vector2i(10, 22));
	window->add_theme_constant_override("title_height", 30);
	EXPECT_EQ(Window::theme_hooks.title_height(window), 30);
	window->add_theme_constant_override("resize_margin", 6);
	EXPECT_EQ(Window::theme_hooks.resize_margin(window), 6);

	// The close button: the icon's size, close_h_offset left of the right edge and
	// close_v_offset above the content.
	EXPECT_EQ(Window::theme_hooks.close_button_rect(window), Rect2i());
	Ref<SizedTexture> close;
	close.instantiate();
	// Set before the icon becomes an override, because the button's rectangle takes its width and
	// height from here.
	close->size = Vector2i(16, 12);
	window->add_theme_icon_override("close", close);
	window->add_theme_constant_override("close_h_offset", 20);
	window->add_theme_constant_override("close_v_offset", 18);
	window->set_position(Vector2i(50, 40));
	window->set_size(Vector2i(200, 100));
	// x is 50 + 200 - 20 = 230 and y is 40 - 18 = 22. The window's position is part of the result,
	// so the rectangle is not relative to the window.
	EXPECT_EQ(Window::theme_hooks.close_button_rect(window), Rect2i(230, 22, 16, 12));

	// The property hooks reach the overrides by data type; nil removes.
	Variant value;
	// The return value tells whether an override exists, and the override itself is written to
	// value: the 30 added above, not the theme's 24.
	EXPECT_TRUE(Window::theme_hooks.get_theme_override(window, Theme::DATA_TYPE_CONSTANT, "title_height", value));
	EXPECT_EQ(int64_t(value), 30);
	// An empty Variant is nil, which removes the override and lets the theme's 24 show through
	// again.
	Window::theme_hooks.set_theme_override(window, Theme::DATA_TYPE_CONSTANT, "title_height", Variant());
	EXPECT_FALSE(window->has_theme_constant_override("title_height"));
	EXPECT_EQ(Window::theme_hooks.title_height(window), 24);
}

TEST_F(WindowThemeTest, EarlyLookupsWarnOncePerOperation) {
	ErrorCapture capture;
	EarlyThemeWindow *first = memnew(EarlyThemeWindow);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().type, REPORT_WARNING);
	EXPECT_EQ(capture.last().error, "Attempting to access theme items too early in EarlyThemeWindow; prefer NOTIFICATION_POSTINITIALIZE and NOTIFICATION_THEME_CHANGED");
	// The same lookup from another instance is silent, so the warning is remembered across windows
	// and not per window.
	EarlyThemeWindow *second = memnew(EarlyThemeWindow);
	EXPECT_EQ(capture.count(), 1u);
	memdelete(first);
	memdelete(second);
}

TEST_F(WindowThemeTest, TheThemeOwnerReportsMisuse) {
	Window *window = make_window("w", root);
	// A separate owner object made for the window and freed at the end, so the misuse below does
	// not go through the window's own lookups.
	ThemeOwner *owner = memnew(ThemeOwner(window));
	ErrorCapture capture;
	Vector<StringName> types;
	// The root is neither a Control nor a Window, so the call is refused and types stays empty.
	// The next two calls use that empty list as their own misuse.
	owner->get_theme_type_dependencies(root, StringName(), types);
	EXPECT_EQ(capture.last().message, "Only Control and Window nodes and derivatives can be polled for theming.");
	EXPECT_TRUE(types.is_empty());
	EXPECT_EQ(owner->get_theme_item_in_types(Theme::DATA_TYPE_COLOR, "a", types).get_type(), Variant::NIL);
	EXPECT_EQ(capture.last().message, "At least one theme type must be specified.");
	EXPECT_FALSE(owner->has_theme_item_in_types(Theme::DATA_TYPE_COLOR, "a", types));
	// One report for each refused call. The has_ query reports the empty type list too, besides
	// returning false.
	EXPECT_EQ(capture.count(), 3u);
	memdelete(owner);
}

} // namespace
