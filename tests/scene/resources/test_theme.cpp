// Theme: items of every kind with their fallbacks, name checks, change signalling, type
// variations and the dependency lists built from them.

#include "scene/resources/theme.h"

#include "tests/scene/theme/theme_test_helpers.h"
#include "tests/test_host/error_capture.h"

namespace {

using ThemeTest = ThemeTreeTest;

// A lookup, its has-test and its list can disagree about the same item. The lookup always finds
// some answer for its kind, the has-test asks whether a usable value is there, and the list goes
// by stored names alone.
TEST_F(ThemeTest, MissingItemsFallBackPerKind) {
	Ref<Theme> theme;
	theme.instantiate();
	Ref<ThemeTestTexture> fallback_icon;
	fallback_icon.instantiate();
	// Set before the lookups because the icon fallback comes from the theme database and not from
	// the theme itself. The theme stays empty, so get_icon returns this texture while has_icon
	// still says false.
	theme_db->set_fallback_icon(fallback_icon);

	EXPECT_EQ(theme->get_color("font_color", "Label"), Color(0, 0, 0, 1));
	EXPECT_EQ(theme->get_constant("separation", "Label"), 0);
	EXPECT_EQ(theme->get_font_size("font_size", "Label"), 16);
	EXPECT_EQ(theme->get_icon("close", "Window"), fallback_icon);
	EXPECT_TRUE(theme->get_stylebox("panel", "Panel").is_null());
	EXPECT_FALSE(theme->has_icon("close", "Window"));

	// A font size of 0 is stored and listed but answers nothing.
	theme->set_font_size("font_size", "Label", 0);
	EXPECT_FALSE(theme->has_font_size("font_size", "Label"));
	// The default takes the place of the stored 0, so the has-test turns true and the answer
	// becomes 20 and not the 16 of the empty theme. The has-test before this line must run while
	// no default is set.
	theme->set_default_font_size(20);
	EXPECT_TRUE(theme->has_font_size("font_size", "Label"));
	EXPECT_EQ(theme->get_font_size("font_size", "Label"), 20);
	List<StringName> sizes;
	theme->get_font_size_list("Label", &sizes);
	EXPECT_EQ(theme_names_text(sizes), std::vector<std::string>({ "font_size" }));

	// A null icon is an item for the lists, not for the has-test.
	theme->set_icon("checked", "CheckBox", Ref<Texture2D>());
	List<StringName> icons;
	theme->get_icon_list("CheckBox", &icons);
	EXPECT_EQ(icons.size(), 1);
	EXPECT_FALSE(theme->has_icon("checked", "CheckBox"));
}

TEST_F(ThemeTest, ItemsAreListedInDefinitionOrder) {
	Ref<Theme> theme;
	theme.instantiate();
	theme->set_color("b", "Button", Color(1, 0, 0));
	theme->set_color("a", "Button", Color(0, 1, 0));
	theme->set_color("c", "Button", Color(0, 0, 1));
	theme->set_color("b", "Button", Color(1, 1, 1)); // Keeps its place.
	theme->clear_color("a", "Button");
	theme->set_color("a", "Button", Color(0, 1, 0)); // Goes to the end.
	// The order step by step: b, a, c after three additions; the same after b is overwritten; b, c
	// once a is cleared; and b, c, a when a is added again. Overwriting replaces the value only,
	// which the last check confirms with white.
	List<StringName> names;
	theme->get_color_list("Button", &names);
	EXPECT_EQ(theme_names_text(names), std::vector<std::string>({ "b", "c", "a" }));
	EXPECT_EQ(theme->get_color("b", "Button"), Color(1, 1, 1));
}

TEST_F(ThemeTest, BadNamesAndMissingItemsAreReported) {
	Ref<Theme> theme;
	theme.instantiate();
	struct Case {
		std::function<void()> call;
		const char *message;
	};
	// The order of the rows matters: clearing font_color reports a missing type only because the
	// rejected calls above it stored nothing under Label. The last two rows pass an int, 3, where
	// an object or a colour is wanted.
	const Case cases[] = {
		{ [&] { theme->set_color("", "Label", Color()); }, "Invalid item name: ''" },
		{ [&] { theme->set_constant("a-b", "Label", 1); }, "Invalid item name: 'a-b'" },
		{ [&] { theme->set_font_size("size", "My Label", 1); }, "Invalid type name: 'My Label'" },
		{ [&] { theme->clear_color("font_color", "Label"); }, "Cannot clear the color 'font_color' because the node type 'Label' does not exist." },
		{ [&] { theme->set_theme_item(Theme::DATA_TYPE_FONT, "font", "Label", 3); }, "Theme item's data type (Object) does not match Variant's type (int)." },
		{ [&] { theme->set_theme_item(Theme::DATA_TYPE_COLOR, "c", "Label", 3); }, "Theme item's data type (Color) does not match Variant's type (int)." },
	};
	// Each row runs under its own capture, so a count of 1 means that this call alone made exactly
	// one report. The lambdas delay the calls until that capture exists.
	for (const Case &test_case : cases) {
		ErrorCapture capture;
		test_case.call();
		ASSERT_EQ(capture.count(), 1u) << test_case.message;
		EXPECT_EQ(capture.last().message, test_case.message);
	}
	// With one constant stored, Label exists for constants. Clearing another name then complains
	// about the item and no longer about the type.
	theme->set_constant("gap", "Label", 4);
	ErrorCapture capture;
	theme->clear_constant("margin", "Label");
	EXPECT_EQ(capture.last().message, "Cannot clear the constant 'margin' because it does not exist.");
	// A digit may start a type name; the empty type holds items too.
	theme->set_color("font_color", "", Color(1, 0, 0));
	theme->set_color("font_color", "3D", Color(0, 1, 0));
	// The count is still the 1 left by clear_constant, which shows that neither set_color call
	// above was reported.
	EXPECT_EQ(capture.count(), 1u);
	EXPECT_TRUE(theme->has_color("font_color", ""));
	EXPECT_TRUE(theme->has_color("font_color", "3D"));
}

TEST_F(ThemeTest, ChangesAreSignalledOncePerChange) {
	Ref<Theme> theme;
	theme.instantiate();
	// Two counters keep the signals apart: "changed" follows every set, while
	// "property_list_changed" follows only a set that adds a name. After the repeated colour they
	// stand at 2 and 1.
	SignalCounter *changed = memnew(SignalCounter);
	SignalCounter *list_changed = memnew(SignalCounter);
	changed->watch(theme.ptr(), "changed");
	list_changed->watch(theme.ptr(), "property_list_changed");

	theme->set_color("font_color", "Label", Color(1, 0, 0));
	EXPECT_EQ(changed->count, 1);
	EXPECT_EQ(list_changed->count, 1);
	theme->set_color("font_color", "Label", Color(1, 0, 0)); // Same value: no new item.
	EXPECT_EQ(changed->count, 2);
	EXPECT_EQ(list_changed->count, 1);

	// A style box under two names: changed in place, it makes the theme change until both
	// names are cleared.
	Ref<StyleBoxFlat> style;
	style.instantiate();
	theme->set_stylebox("normal", "Button", style);
	theme->set_stylebox("hover", "Button", style);
	// Taken after both names are set, so the checks below count only what follows. The first edit
	// adds 1 and not 2, although two names hold the box. Clearing "normal" and the second edit
	// bring it to +3, clearing "hover" to +4, and the last edit adds nothing because the theme no
	// longer listens.
	const int32_t before = changed->count;
	style->set_shadow_size(3);
	EXPECT_EQ(changed->count, before + 1);
	theme->clear_stylebox("normal", "Button");
	style->set_shadow_size(4);
	EXPECT_EQ(changed->count, before + 3);
	theme->clear_stylebox("hover", "Button");
	style->set_shadow_size(5);
	EXPECT_EQ(changed->count, before + 4);

	memdelete(changed);
	memdelete(list_changed);
}

TEST_F(ThemeTest, DefaultFontsDoNotAnswerForVariations) {
	Ref<Theme> theme;
	theme.instantiate();
	Ref<ThemeTestFont> font;
	font.instantiate();
	theme->set_default_font(font);
	theme->set_type_variation("HeaderSmall", "Label");
	EXPECT_TRUE(theme->has_font("any", "HeaderSmall"));
	EXPECT_TRUE(theme->has_theme_item(Theme::DATA_TYPE_FONT, "any", "Label"));
	// Only this test tells a variation from a plain type: the default font counts as an item of
	// Label but not of HeaderSmall. has_font above makes no such difference, and get_theme_item
	// below still hands out the default font.
	EXPECT_FALSE(theme->has_theme_item(Theme::DATA_TYPE_FONT, "any", "HeaderSmall"));
	EXPECT_EQ(theme->get_theme_item(Theme::DATA_TYPE_FONT, "any", "HeaderSmall").operator Object *(), font.ptr());
	// DATA_TYPE_MAX is not a kind of item, so the answer is a nil Variant.
	EXPECT_EQ(theme->get_theme_item(Theme::DATA_TYPE_MAX, "any", "Label").get_type(), Variant::NIL);

	// An object of another kind is stored as a null item.
	Ref<ThemeTestTexture> texture;
	texture.instantiate();
	// A texture passes the Variant type check because it is an Object, unlike the int 3 in the
	// test of bad names. It is not a Font, so the name is kept with a null value.
	theme->set_theme_item(Theme::DATA_TYPE_FONT, "title", "Label", Variant(texture.ptr()));
	List<StringName> fonts;
	theme->get_font_list("Label", &fonts);
	EXPECT_EQ(theme_names_text(fonts), std::vector<std::string>({ "title" }));
	// The default has to go first, since it would answer has_font for any name and hide the null
	// item.
	theme->set_default_font(Ref<Font>());
	EXPECT_FALSE(theme->has_font("title", "Label"));
}

TEST_F(ThemeTest, VariationChainsEndAtTheBaseTypeOrAtANameWithoutBase) {
	Ref<Theme> theme;
	theme.instantiate();
	// The links are Tiny to Small to Window, Other to Window, and Loop to itself.
	theme->set_type_variation("Tiny", "Small");
	theme->set_type_variation("Small", "Window");
	theme->set_type_variation("Other", "Window");
	theme->set_type_variation("Loop", "Loop");

	Vector<StringName> list;
	// The variation chain comes first, from the most specific name up to Window, followed by the
	// parent classes of Window.
	theme->get_type_dependencies("Window", "Tiny", list);
	EXPECT_EQ(theme_names_text(list), std::vector<std::string>({ "Tiny", "Small", "Window", "Viewport", "Node", "Object" }));
	list.clear();
	theme->get_type_dependencies("Tooltip", "Tiny", list); // Not a registered class.
	EXPECT_EQ(theme_names_text(list), std::vector<std::string>({ "Tiny", "Small", "Window", "Tooltip" }));
	list.clear();
	// Loop is listed once, and the four classes from Window to Object follow, which makes 5.
	theme->get_type_dependencies("Window", "Loop", list); // A cycle ends.
	EXPECT_EQ(theme_names_text(list)[0], "Loop");
	EXPECT_EQ(list.size(), 5);

	List<StringName> variations;
	theme->get_type_variation_list("Window", &variations);
	// Indirect variations are included, and each branch is finished before the next: Tiny comes
	// right after its base Small and ahead of Other.
	EXPECT_EQ(theme_names_text(variations), std::vector<std::string>({ "Small", "Tiny", "Other" }));
	EXPECT_EQ(theme->get_type_variation_base("Tiny"), StringName("Small"));
	EXPECT_EQ(theme->get_type_variation_base("Window"), StringName());

	// A class cannot become a variation; clearing unlinks a variation from its base.
	ErrorCapture capture;
	theme->set_type_variation("Window", "Small");
	EXPECT_EQ(capture.last().message, "A type associated with a built-in class cannot be marked as a variation of another type (variation: \"Window\", base: \"Small\").");
	theme->clear_type_variation("Other");
	variations.clear();
	theme->get_type_variation_list("Window", &variations);
	EXPECT_EQ(theme_names_text(variations), std::vector<std::string>({ "Small", "Tiny" }));
	// The first clear removed the link, so clearing again is an error and not a silent repeat.
	theme->clear_type_variation("Other");
	EXPECT_EQ(capture.last().message, "Cannot clear the type variation 'Other' because it does not exist.");
}

} // namespace
