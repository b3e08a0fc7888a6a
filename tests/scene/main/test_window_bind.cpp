// Window's script interface: the methods as scripts see them, the properties in their groups
// with hints and usage, the signals, the constants of each enumeration, and calls by name
// that depend on defaults, argument conversions and the flag properties' indices.

#include "core/object/class_db.h"
#include "scene/main/window.h"
#include "tests/scene/theme/theme_test_helpers.h"

namespace {

// Checks what ClassDB holds for Window by turning each record into a line of text and comparing
// whole lists, so a missing, extra, moved or retyped entry fails. The type helper serves both the
// method signatures and the signal arguments. A second kind of check calls methods and sets
// properties by name on live windows, to see that defaults, conversions and overrides work through
// the bindings and not only in the records. The lists follow registration order, so a change to
// the bindings needs the same change at the same place here.
std::string window_bind_type_text(const PropertyInfo &p_info) {
	if (p_info.type == Variant::NIL) {
		return "void";
	}
	// The class name wins over the plain type. An enum argument is stored as an int, but with the
	// class name Window.Mode it prints as that; without a class name it prints as int.
	if (!String(p_info.class_name).is_empty()) {
		return String(p_info.class_name).utf8().get_data();
	}
	return Variant::get_type_name(p_info.type).utf8().get_data();
}

// "name(type, ...) const -> type" for each method of the class itself, in registration order.
// Counts the calls of the virtual operations that bindings must reach through the class.
class OverridingWindow : public Window {
	VXCLASS(OverridingWindow, Window);

public:
	int32_t set_visible_calls = 0;
	int32_t popup_calls = 0;
	// Counts and then forwards, so the window's visibility really changes.
	void set_visible(bool p_visible) override {
		set_visible_calls++;
		Window::set_visible(p_visible);
	}
	// Only counts: the base is not called, so no popup is carried out and the test needs none of
	// its effects.
	void popup(const Rect2i &p_rect) override {
		popup_calls++;
		(void)p_rect;
	}
};

// Calls a method by name as scripts do.
template <typename... VarArgs>
Variant window_bind_call(Object *p_object, const char *p_method, VarArgs... p_args) {
	// The spare last element keeps the array from having length zero when there are no arguments,
	// which C++ does not allow. The call below passes the true count, so the spare is not part of
	// it.
	const Variant args[sizeof...(p_args) + 1] = { Variant(p_args)..., Variant() };
	const Variant *argptrs[sizeof...(p_args) + 1];
	for (size_t i = 0; i < sizeof...(p_args); i++) {
		// callp takes an array of pointers, so these point into the array above, which lives until
		// the call is over.
		argptrs[i] = &args[i];
	}
	Callable::CallError error;
	const Variant result = p_object->callp(p_method, argptrs, sizeof...(p_args), error);
	// A failed call is recorded under the method's name, but the result is still returned, so the
	// caller's own checks run as well.
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK) << p_method;
	return result;
}

// Builds one line per method, in registration order, such as "get_flag(Window.Flags) const ->
// bool". Argument names and defaults are left out here; the first test checks those separately.
std::vector<std::string> window_bind_signatures(const StringName &p_class) {
	List<MethodInfo> methods;
	// The last argument leaves out inherited methods, so changes to Viewport or Node do not
	// disturb the list.
	ClassDB::get_method_list(p_class, &methods, true);
	std::vector<std::string> result;
	for (const MethodInfo &method : methods) {
		std::string text = std::string(String(method.name).utf8().get_data()) + "(";
		bool first = true;
		for (const PropertyInfo &argument : method.arguments) {
			// The separator goes before every argument except the first: two arguments give
			// "Window.Flags, bool".
			text += (first ? "" : ", ") + window_bind_type_text(argument);
			first = false;
		}
		text += ")";
		if ((method.flags & METHOD_FLAG_CONST) != 0) {
			text += " const";
		}
		const std::string returned = window_bind_type_text(method.return_val);
		// A method that returns nothing gets no arrow, so "hide()" stands alone.
		if (returned != "void") {
			text += " -> " + returned;
		}
		result.push_back(text);
	}
	return result;
}

using WindowBindTest = ThemeTreeTest;

TEST_F(WindowBindTest, MethodsAreBoundInOrderWithTheirTypes) {
	// Types appear as bound: enums with their owning class, such as
	// DisplayServer.WindowResizeEdge, and objects by class, such as Theme. To add a method, put
	// its line where it is registered and raise the count below.
	const std::vector<std::string> expected = {
		"set_title(String)",
		"get_title() const -> String",
		"get_window_id() const -> int",
		"set_initial_position(Window.WindowInitialPosition)",
		"get_initial_position() const -> Window.WindowInitialPosition",
		"set_current_screen(int)",
		"get_current_screen() const -> int",
		"set_position(Vector2i)",
		"get_position() const -> Vector2i",
		"move_to_center()",
		"set_size(Vector2i)",
		"get_size() const -> Vector2i",
		"reset_size()",
		"get_position_with_decorations() const -> Vector2i",
		"get_size_with_decorations() const -> Vector2i",
		"set_max_size(Vector2i)",
		"get_max_size() const -> Vector2i",
		"set_min_size(Vector2i)",
		"get_min_size() const -> Vector2i",
		"set_mode(Window.Mode)",
		"get_mode() const -> Window.Mode",
		"set_flag(Window.Flags, bool)",
		"get_flag(Window.Flags) const -> bool",
		"is_maximize_allowed() const -> bool",
		"request_attention()",
		"move_to_foreground()",
		"set_visible(bool)",
		"is_visible() const -> bool",
		"hide()",
		"show()",
		"set_transient(bool)",
		"is_transient() const -> bool",
		"set_transient_to_focused(bool)",
		"is_transient_to_focused() const -> bool",
		"set_exclusive(bool)",
		"is_exclusive() const -> bool",
		"set_unparent_when_invisible(bool)",
		"can_draw() const -> bool",
		"has_focus() const -> bool",
		"grab_focus()",
		"start_drag()",
		"start_resize(DisplayServer.WindowResizeEdge)",
		"set_ime_active(bool)",
		"set_ime_position(Vector2i)",
		"is_embedded() const -> bool",
		"get_contents_minimum_size() const -> Vector2",
		"set_force_native(bool)",
		"get_force_native() const -> bool",
		"set_content_scale_size(Vector2i)",
		"get_content_scale_size() const -> Vector2i",
		"set_content_scale_mode(Window.ContentScaleMode)",
		"get_content_scale_mode() const -> Window.ContentScaleMode",
		"set_content_scale_aspect(Window.ContentScaleAspect)",
		"get_content_scale_aspect() const -> Window.ContentScaleAspect",
		"set_content_scale_stretch(Window.ContentScaleStretch)",
		"get_content_scale_stretch() const -> Window.ContentScaleStretch",
		"set_keep_title_visible(bool)",
		"get_keep_title_visible() const -> bool",
		"set_content_scale_factor(float)",
		"get_content_scale_factor() const -> float",
		"set_use_font_oversampling(bool)",
		"is_using_font_oversampling() const -> bool",
		"set_mouse_passthrough_polygon(PackedVector2Array)",
		"get_mouse_passthrough_polygon() const -> PackedVector2Array",
		"set_wrap_controls(bool)",
		"is_wrapping_controls() const -> bool",
		"child_controls_changed()",
		"set_theme(Theme)",
		"get_theme() const -> Theme",
		"set_theme_type_variation(StringName)",
		"get_theme_type_variation() const -> StringName",
		"begin_bulk_theme_override()",
		"end_bulk_theme_override()",
		"add_theme_icon_override(StringName, Texture2D)",
		"add_theme_stylebox_override(StringName, StyleBox)",
		"add_theme_font_override(StringName, Font)",
		"add_theme_font_size_override(StringName, int)",
		"add_theme_color_override(StringName, Color)",
		"add_theme_constant_override(StringName, int)",
		"remove_theme_icon_override(StringName)",
		"remove_theme_stylebox_override(StringName)",
		"remove_theme_font_override(StringName)",
		"remove_theme_font_size_override(StringName)",
		"remove_theme_color_override(StringName)",
		"remove_theme_constant_override(StringName)",
		"get_theme_icon(StringName, StringName) const -> Texture2D",
		"get_theme_stylebox(StringName, StringName) const -> StyleBox",
		"get_theme_font(StringName, StringName) const -> Font",
		"get_theme_font_size(StringName, StringName) const -> int",
		"get_theme_color(StringName, StringName) const -> Color",
		"get_theme_constant(StringName, StringName) const -> int",
		"has_theme_icon_override(StringName) const -> bool",
		"has_theme_stylebox_override(StringName) const -> bool",
		"has_theme_font_override(StringName) const -> bool",
		"has_theme_font_size_override(StringName) const -> bool",
		"has_theme_color_override(StringName) const -> bool",
		"has_theme_constant_override(StringName) const -> bool",
		"has_theme_icon(StringName, StringName) const -> bool",
		"has_theme_stylebox(StringName, StringName) const -> bool",
		"has_theme_font(StringName, StringName) const -> bool",
		"has_theme_font_size(StringName, StringName) const -> bool",
		"has_theme_color(StringName, StringName) const -> bool",
		"has_theme_constant(StringName, StringName) const -> bool",
		"get_theme_default_base_scale() const -> float",
		"get_theme_default_font() const -> Font",
		"get_theme_default_font_size() const -> int",
		"set_layout_direction(Window.LayoutDirection)",
		"get_layout_direction() const -> Window.LayoutDirection",
		"is_layout_rtl() const -> bool",
		"set_auto_translate(bool)",
		"is_auto_translating() const -> bool",
		"popup(Rect2i)",
		"popup_on_parent(Rect2i)",
		"popup_centered(Vector2i)",
		"popup_centered_ratio(float)",
		"popup_centered_clamped(Vector2i, float)",
		"popup_exclusive(Node, Rect2i)",
		"popup_exclusive_on_parent(Node, Rect2i)",
		"popup_exclusive_centered(Node, Vector2i)",
		"popup_exclusive_centered_ratio(Node, float)",
		"popup_exclusive_centered_clamped(Node, Vector2i, float)",
	};
	EXPECT_EQ(window_bind_signatures("Window"), expected);
	// Guards the expected list itself, so that the list and the bindings cannot both lose an entry
	// unnoticed.
	ASSERT_EQ(expected.size(), 121u);

	List<MethodInfo> methods;
	ClassDB::get_method_list("Window", &methods, true);
	for (const MethodInfo &method : methods) {
		// The const bit is masked off because both const and non-const methods are in the list.
		// What remains must be exactly the normal flag, so a method bound as virtual, static or
		// vararg would fail.
		EXPECT_EQ(method.flags & ~METHOD_FLAG_CONST, uint32_t(METHOD_FLAG_NORMAL)) << String(method.name).utf8().get_data();
		for (const PropertyInfo &argument : method.arguments) {
			// The methods are bound without argument names. The signals, checked further down, do
			// carry them.
			EXPECT_TRUE(String(argument.name).is_empty()) << String(method.name).utf8().get_data();
		}
	}
	// Defaults fill the last parameters.
	const struct {
		const char *method;
		// Listed in parameter order and matched to the end of the parameter list: get_theme_color
		// takes two names and has one default, so only the theme type may be left out. An empty
		// list means that each argument must be given.
		std::vector<Variant> defaults;
	} defaults[] = {
		{ "popup", { Rect2i() } },
		{ "popup_on_parent", {} },
		{ "popup_centered_ratio", { 0.8 } },
		{ "popup_centered_clamped", { Vector2i(), 0.75 } },
		{ "popup_exclusive_centered_clamped", { Vector2i(), 0.75 } },
		{ "get_theme_color", { StringName() } },
		{ "has_theme_stylebox", { StringName() } },
		{ "add_theme_color_override", {} },
	};
	for (const auto &test_case : defaults) {
		const MethodBind *method = ClassDB::get_method("Window", test_case.method);
		// Stops the test here if the name is not bound, as the pointer is used right after.
		ASSERT_NE(method, nullptr) << test_case.method;
		std::vector<Variant> registered;
		for (const Variant &value : method->get_default_arguments()) {
			registered.push_back(value);
		}
		EXPECT_EQ(registered, test_case.defaults) << test_case.method;
		// Checks the type of the last default on its own, for example that a theme type defaults
		// to a StringName. The guard is needed because back() on an empty vector is undefined.
		if (!test_case.defaults.empty()) {
			EXPECT_EQ(registered.back().get_type(), test_case.defaults.back().get_type()) << test_case.method;
		}
	}

	// An enum argument reports its enum's class name and the enum usage.
	const MethodBind *start_resize = ClassDB::get_method("Window", "start_resize");
	ASSERT_NE(start_resize, nullptr);
	// Index 0 is the first and only parameter of start_resize.
	const PropertyInfo edge = start_resize->get_argument_info(0);
	EXPECT_EQ(edge.type, Variant::INT);
	// The value itself travels as an int; the extra usage bit marks the class name as that of an
	// enum rather than of an object class.
	EXPECT_EQ(edge.usage, uint32_t(PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_CLASS_IS_ENUM));
}

TEST_F(WindowBindTest, PropertiesStandInTheirGroupsWithTheirHintsAndUsage) {
	List<PropertyInfo> properties;
	// Groups come in the same list as the properties, as entries of their own, so their place
	// among the properties is checked too.
	ClassDB::get_property_list("Window", &properties, true);
	std::vector<std::string> listed;
	for (const PropertyInfo &property : properties) {
		std::string entry = String(property.name).utf8().get_data();
		// A group entry has no value to describe, only a title and the name prefix held in its
		// hint string, as in "[Theme|theme_]". The continue keeps it from being written a second
		// time as a property.
		if ((property.usage & PROPERTY_USAGE_GROUP) != 0) {
			listed.push_back("[" + entry + "|" + std::string(property.hint_string.utf8().get_data()) + "]");
			continue;
		}
		// The parts are name, type, hint, hint string and usage. An empty hint string leaves two
		// colons together, as in "title:String:0::6", and a hint string may hold a colon itself,
		// as in "suffix:px".
		entry += ":" + std::string(Variant::get_type_name(property.type).utf8().get_data()) + ":" + std::to_string(int(property.hint)) + ":" + property.hint_string.utf8().get_data() + ":" + std::to_string(property.usage);
		listed.push_back(entry);
	}
	// Usage is a bit mask: auto_translate has 2 where the other properties here have 6, so it
	// lacks the bit worth 4. The ten entries from unresizable to exclude_from_capture are the
	// window flags, matching FLAG_MAX = 10.
	const std::vector<std::string> expected = {
		"mode:int:2:Windowed,Minimized,Maximized,Fullscreen,Exclusive Fullscreen:6",
		"title:String:0::6",
		"initial_position:int:2:Absolute,Center of Primary Screen,Center of Main Window Screen,Center of Other Screen,Center of Screen With Mouse Pointer,Center of Screen With Keyboard Focus:6",
		"position:Vector2i:0:suffix:px:6",
		"size:Vector2i:0:suffix:px:6",
		"current_screen:int:1:0,64,1,or_greater:6",
		"mouse_passthrough_polygon:PackedVector2Array:0::6",
		"[Flags|]",
		"visible:bool:0::6",
		"wrap_controls:bool:0::6",
		"transient:bool:0::6",
		"transient_to_focused:bool:0::6",
		"exclusive:bool:0::6",
		"unresizable:bool:0::6",
		"borderless:bool:0::6",
		"always_on_top:bool:0::6",
		"transparent:bool:0::6",
		"unfocusable:bool:0::6",
		"popup_window:bool:0::6",
		"extend_to_title:bool:0::6",
		"mouse_passthrough:bool:0::6",
		"sharp_corners:bool:0::6",
		"exclude_from_capture:bool:0::6",
		"force_native:bool:0::6",
		"[Limits|]",
		"min_size:Vector2i:0:suffix:px:6",
		"max_size:Vector2i:0:suffix:px:6",
		"keep_title_visible:bool:0::6",
		"[Content Scale|content_scale_]",
		"content_scale_size:Vector2i:0::6",
		"content_scale_mode:int:2:Disabled,Canvas Items,Viewport:6",
		"content_scale_aspect:int:2:Ignore,Keep,Keep Width,Keep Height,Expand:6",
		"content_scale_stretch:int:2:Fractional,Integer:6",
		"content_scale_factor:float:1:0.5,8.0,0.01:6",
		"auto_translate:bool:0::2",
		"[Theme|theme_]",
		"theme:Object:17:Theme:6",
		"theme_type_variation:String:3::6",
	};
	EXPECT_EQ(listed, expected);
}

TEST_F(WindowBindTest, SignalsAndEnumerationsAreRegisteredInOrder) {
	List<MethodInfo> signals;
	ClassDB::get_signal_list("Window", &signals, true);
	std::vector<std::string> listed;
	for (const MethodInfo &signal : signals) {
		std::string text = String(signal.name).utf8().get_data();
		for (const PropertyInfo &argument : signal.arguments) {
			// Arguments follow the name with their own names and types, giving "window_input
			// event:InputEvent"; a signal without arguments is just its name.
			text += std::string(" ") + String(argument.name).utf8().get_data() + ":" + window_bind_type_text(argument);
		}
		listed.push_back(text);
	}
	const std::vector<std::string> expected_signals = {
		"window_input event:InputEvent",
		"files_dropped files:PackedStringArray",
		"mouse_entered",
		"mouse_exited",
		"focus_entered",
		"focus_exited",
		"close_requested",
		"go_back_requested",
		"visibility_changed",
		"about_to_popup",
		"theme_changed",
		"dpi_changed",
		"titlebar_changed",
		"title_changed",
	};
	EXPECT_EQ(listed, expected_signals);

	const struct {
		const char *enum_name;
		// Counts every registered constant, including a closing MAX: Flags has ten flags and
		// FLAG_MAX, which makes 11.
		size_t count;
		const char *last;
		// The constant registered last need not have the highest value: LAYOUT_DIRECTION_LOCALE
		// comes last with value 1, although LAYOUT_DIRECTION_MAX is 5. The value therefore cannot
		// be worked out from the count.
		int64_t last_value;
	} enums[] = {
		{ "Mode", 5, "MODE_EXCLUSIVE_FULLSCREEN", 4 },
		{ "Flags", 11, "FLAG_MAX", 10 },
		{ "ContentScaleMode", 3, "CONTENT_SCALE_MODE_VIEWPORT", 2 },
		{ "ContentScaleAspect", 5, "CONTENT_SCALE_ASPECT_EXPAND", 4 },
		{ "ContentScaleStretch", 2, "CONTENT_SCALE_STRETCH_INTEGER", 1 },
		{ "LayoutDirection", 7, "LAYOUT_DIRECTION_LOCALE", 1 },
		{ "WindowInitialPosition", 6, "WINDOW_INITIAL_POSITION_CENTER_SCREEN_WITH_KEYBOARD_FOCUS", 5 },
	};
	List<StringName> enum_names;
	ClassDB::get_enum_list("Window", &enum_names, true);
	// As many as the table has rows, so a newly bound enumeration fails here until it gets a row.
	ASSERT_EQ(enum_names.size(), 7);
	for (const auto &test_case : enums) {
		List<StringName> constants;
		ClassDB::get_enum_constants("Window", test_case.enum_name, &constants, true);
		// An assertion rather than an expectation, since reading the last element below needs a
		// list that is not empty.
		ASSERT_EQ(size_t(constants.size()), test_case.count) << test_case.enum_name;
		EXPECT_EQ(constants.back()->get(), StringName(test_case.last));
		EXPECT_EQ(ClassDB::get_integer_constant("Window", test_case.last), test_case.last_value);
	}
	EXPECT_EQ(ClassDB::get_integer_constant("Window", "LAYOUT_DIRECTION_MAX"), 5);
	EXPECT_EQ(ClassDB::get_integer_constant("Window", "NOTIFICATION_VISIBILITY_CHANGED"), 30);
	EXPECT_EQ(ClassDB::get_integer_constant("Window", "NOTIFICATION_THEME_CHANGED"), 32);
	// The notification constants are bound outside any enumeration, and the lookup then answers
	// with the empty name.
	EXPECT_EQ(ClassDB::get_integer_constant_enum("Window", "NOTIFICATION_THEME_CHANGED", true), StringName());
}

TEST_F(WindowBindTest, CallsByNameUseDefaultsConversionsAndFlagIndices) {
	Window *window = make<Window>("w", root);
	// The override sits on the window itself, so it is found only when the lookup is for the
	// window's own type.
	window->add_theme_color_override("font_color", Color(1, 0, 0));
	// One argument: the theme type defaults to the empty name, the window's own type.
	EXPECT_EQ(Color(window_bind_call(window, "get_theme_color", "font_color")), Color(1, 0, 0));
	// Naming another theme type passes over the override, and the lookup ends at opaque black.
	EXPECT_EQ(Color(window_bind_call(window, "get_theme_color", "font_color", "Viewport")), Color(0, 0, 0, 1));

	// The flag properties pass their index to set_flag.
	window->set("unfocusable", true);
	// Two flags are set through their properties and a third is read back as unset, so a property
	// bound to the wrong index would show.
	window->set("popup_window", true);
	EXPECT_TRUE(window->get_flag(Window::FLAG_NO_FOCUS));
	EXPECT_TRUE(window->get_flag(Window::FLAG_POPUP));
	EXPECT_FALSE(window->get_flag(Window::FLAG_BORDERLESS));

	// An object of another class reaches set_theme as a null theme; text is interned.
	Ref<Theme> theme;
	theme.instantiate();
	// A real theme is set first, so that the null found below is the result of the call and not
	// the initial state.
	window->set_theme(theme);
	Ref<StyleBox> not_a_theme;
	not_a_theme.instantiate();
	// The call has to succeed as well, because the helper expects CALL_OK: the wrong class is not
	// an argument error. The reference above keeps the object alive during the call.
	window_bind_call(window, "set_theme", not_a_theme.ptr());
	EXPECT_TRUE(window->get_theme().is_null());
	window->set("theme_type_variation", "Fancy");
	EXPECT_EQ(window->get_theme_type_variation(), StringName("Fancy"));

	// Virtual operations reach a derived class's override.
	OverridingWindow *derived = make<OverridingWindow>("derived", root);
	window_bind_call(derived, "set_visible", false);
	// Called without its rectangle, so the default fills the parameter before the override is
	// reached.
	window_bind_call(derived, "popup");
	// The counter runs from construction, so exactly one also shows that making the window and
	// adding it to the tree did not go through set_visible.
	EXPECT_EQ(derived->set_visible_calls, 1);
	EXPECT_EQ(derived->popup_calls, 1);

	// is_class also accepts ancestors, so Viewport matches. Popup is derived from Window and not
	// the other way round, so a plain window is not one.
	EXPECT_TRUE(window->is_class("Viewport"));
	EXPECT_FALSE(window->is_class("Control"));
	EXPECT_FALSE(window->is_class("Popup"));
}

} // namespace
