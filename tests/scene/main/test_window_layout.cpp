// Window: the theme override properties (through the theme slots, filled here by a small
// stand-in), the properties that depend on the initial position, layout direction and the
// automatic translation switch.

#include "core/config/project_settings.h"
#include "scene/main/window.h"
#include "tests/scene/main/window_test_helpers.h"

#include <map>

namespace {

// The stand-in theme: the default theme defines "title_color" (a color) and "close" (an
// icon) for windows; overrides are kept by (data type, name).
std::map<std::pair<int32_t, std::string>, Variant> window_layout_overrides;
// One entry per call of the set hook, in order, as "type:name:kind", where the kind is that of the
// value that arrived, or "remove" for nil.
std::vector<std::string> window_layout_override_calls;

// Returns false and leaves the output untouched when there is no override, which is how the window
// tells "none" from a stored value.
bool window_layout_get(const Window *, int32_t p_type, const StringName &p_name, Variant &r_value) {
	const auto found = window_layout_overrides.find({ p_type, String(p_name).utf8().get_data() });
	if (found == window_layout_overrides.end()) {
		return false;
	}
	r_value = found->second;
	return true;
}

// One hook serves both adding and removing: a nil value removes. A null object is not nil, so it
// is stored like any other value.
void window_layout_set(Window *, int32_t p_type, const StringName &p_name, const Variant &p_value) {
	const std::string name = String(p_name).utf8().get_data();
	window_layout_override_calls.push_back(std::to_string(p_type) + ":" + name + (p_value.get_type() == Variant::NIL ? ":remove" : ":" + std::string(Variant::get_type_name(p_value.get_type()).utf8().get_data())));
	if (p_value.get_type() == Variant::NIL) {
		window_layout_overrides.erase({ p_type, name });
	} else {
		window_layout_overrides[{ p_type, name }] = p_value;
	}
}

// Names exist for types 0 and 4 only. Overrides of other types can still be set, but they do not
// turn up in the property list.
void window_layout_names(const Window *, int32_t p_type, List<StringName> *r_names) {
	if (p_type == 0) {
		r_names->push_back("title_color");
	} else if (p_type == 4) {
		r_names->push_back("close");
	}
}

// Unsorted and with "Zeta" twice on purpose: the hint string checked below has to come out sorted
// and without the repeat.
void window_layout_variations(const Window *, List<StringName> *r_variations) {
	for (const char *name : { "Zeta", "Alpha", "AlphaWide", "Zeta" }) {
		r_variations->push_back(name);
	}
}

class WindowLayoutTest : public WindowTest {
protected:
	void SetUp() override {
		WindowTest::SetUp();
		// Both containers are globals that outlive a test, so each test starts by emptying them.
		window_layout_overrides.clear();
		window_layout_override_calls.clear();
		Window::theme_hooks.get_theme_override = &window_layout_get;
		Window::theme_hooks.set_theme_override = &window_layout_set;
		Window::theme_hooks.default_theme_item_names = &window_layout_names;
		Window::theme_hooks.theme_type_variations = &window_layout_variations;
	}
	// The result points into the given list, so it holds only as long as that list lives; null
	// means that the name is not listed.
	static const PropertyInfo *find(const List<PropertyInfo> &p_list, const String &p_name) {
		for (const PropertyInfo &info : p_list) {
			if (info.name == p_name) {
				return &info;
			}
		}
		return nullptr;
	}
};

TEST_F(WindowLayoutTest, OverridePropertiesAreListedCheckedAndStoredOnlyWhenSet) {
	Window *w = window("w", nullptr);
	w->set("theme_override_colors/title_color", Color(1, 0, 0));
	w->set("theme_override_colors/unlisted", Color(0, 1, 0));
	List<PropertyInfo> list;
	w->get_property_list(&list);
	const PropertyInfo *color = find(list, "theme_override_colors/title_color");
	const PropertyInfo *icon = find(list, "theme_override_icons/close");
	ASSERT_NE(color, nullptr);
	ASSERT_NE(icon, nullptr);
	// 54 is 20 with 32 and 2 added. The color, which has an override, carries these two extra
	// flags; the icon, which has none, does not.
	EXPECT_EQ(color->usage, 54u);
	EXPECT_EQ(icon->usage, 20u);
	EXPECT_EQ(icon->hint_string, "Texture2D");
	EXPECT_EQ(find(list, "theme_override_colors/unlisted"), nullptr) << "applied, but neither listed nor saved";

	// Getting: the override, nil for none, unhandled for an unknown family.
	EXPECT_EQ(Color(w->get("theme_override_colors/title_color")), Color(1, 0, 0));
	// Starts as false, so the true below must come from the call: a known property without an
	// override counts as valid although its value is nil.
	bool valid = false;
	EXPECT_EQ(w->get("theme_override_icons/close", &valid).get_type(), Variant::NIL);
	EXPECT_TRUE(valid);

	// Setting: nil removes, a value of the wrong kind reaches the add operation as null.
	window_layout_override_calls.clear();
	w->set("theme_override_colors/title_color", Variant());
	// A number is no font, so the hook gets a null object. That is logged as "Object", not as
	// "remove", since only nil removes.
	w->set("theme_override_fonts/title_font", 5);
	// The fractional number reaches the hook as an int, the type a constant must have.
	w->set("theme_override_constants/title_height", 3.7);
	EXPECT_EQ(window_layout_override_calls, std::vector<std::string>({ "0:title_color:remove", "2:title_font:Object", "1:title_height:int" }));
	memdelete(w);
}

TEST_F(WindowLayoutTest, InitialPositionHidesThePropertyItDoesNotUse) {
	Window *w = window("w", nullptr);
	const struct {
		Window::WindowInitialPosition initial;
		bool position_shown;
		bool screen_shown;
	} cases[] = {
		{ Window::WINDOW_INITIAL_POSITION_ABSOLUTE, true, false },
		{ Window::WINDOW_INITIAL_POSITION_CENTER_OTHER_SCREEN, false, true },
		{ Window::WINDOW_INITIAL_POSITION_CENTER_PRIMARY_SCREEN, false, false },
	};
	for (const auto &c : cases) {
		w->set_initial_position(c.initial);
		// Built anew in each round because validating edits the description in place; a usage
		// cleared in one case would otherwise carry over into the next.
		PropertyInfo position(Variant::VECTOR2I, "position");
		PropertyInfo screen(Variant::INT, "current_screen");
		w->validate_property(position);
		w->validate_property(screen);
		EXPECT_EQ(position.usage != PROPERTY_USAGE_NONE, c.position_shown) << int(c.initial);
		EXPECT_EQ(screen.usage != PROPERTY_USAGE_NONE, c.screen_shown) << int(c.initial);
	}
	PropertyInfo variation(Variant::STRING_NAME, "theme_type_variation");
	w->validate_property(variation);
	EXPECT_EQ(variation.hint_string, "Alpha,AlphaWide,Zeta,");
	memdelete(w);
}

TEST_F(WindowLayoutTest, LayoutDirectionIsOwnedInheritedOrForced) {
	Window *outer = window("outer", root);
	Window *inner = window("inner", outer);
	ErrorCapture capture;
	// Values outside the range are refused with one error each, and the direction set before is
	// kept.
	for (int32_t bad : { 5, -1 }) {
		inner->set_layout_direction(Window::LayoutDirection(bad));
		EXPECT_EQ(inner->get_layout_direction(), Window::LAYOUT_DIRECTION_INHERITED) << bad;
	}
	EXPECT_EQ(capture.count(), 2u);

	// At this point both windows inherit, so the search runs past them to the root direction,
	// where 2 stands for right to left.
	Window::set_root_layout_direction(2);
	EXPECT_TRUE(inner->is_layout_rtl()) << "no deciding ancestor: the root direction";
	outer->set_layout_direction(Window::LAYOUT_DIRECTION_LTR);
	EXPECT_FALSE(inner->is_layout_rtl()) << "the nearest deciding window";
	// The root direction and the outer window no longer ask for right to left, so the result can
	// come only from the inner window's own setting.
	Window::set_root_layout_direction(1);
	inner->set_layout_direction(Window::LAYOUT_DIRECTION_RTL);
	EXPECT_TRUE(inner->is_layout_rtl());

	ProjectSettings *settings = ProjectSettings::get_singleton();
	ASSERT_NE(settings, nullptr);
	const char *forced = "internationalization/rendering/force_right_to_left_layout_direction";
	settings->set(forced, true);
	inner->set_layout_direction(Window::LAYOUT_DIRECTION_LTR);
	EXPECT_FALSE(inner->is_layout_rtl()) << "an explicit direction ignores the forcing";
	// The outer window is still set to left to right. The forcing wins all the same, so for an
	// inheriting window it is asked before the ancestors are.
	inner->set_layout_direction(Window::LAYOUT_DIRECTION_INHERITED);
	EXPECT_TRUE(inner->is_layout_rtl());
	// The project setting and the root direction are shared by the whole process, so both are put
	// back for later tests.
	settings->set(forced, false);
	Window::set_root_layout_direction(0);
}

TEST_F(WindowLayoutTest, AutoTranslateOverridesTheAncestors) {
	Window *w = window("w", root);
	EXPECT_TRUE(w->is_auto_translating());
	// Set on the window itself; nothing changes in its ancestors, so the new answer is the
	// window's own.
	w->set_auto_translate(false);
	EXPECT_FALSE(w->is_auto_translating());
}

} // namespace
