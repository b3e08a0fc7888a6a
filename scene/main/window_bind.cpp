// Window's script interface: its methods in the order scripts and tools list them (property
// accessors, theme methods and the rest interleaved as they have always been listed), its
// properties in four groups, its signals, the notification constants, its seven
// enumerations and last its own theme items.
//
// Methods are bound by name only (no argument names). `get_window_id`, `set_visible` and
// `popup` are virtual, so a call through the class database runs a derived class's override.

#include "core/input/input_event.h"
#include "core/object/class_db.h"
#include "core/object/method_bind_templates.h"
#include "scene/main/window.h"
#include "scene/resources/font.h"
#include "scene/resources/style_box.h"
#include "scene/resources/texture.h"
#include "scene/resources/theme.h"

// Makes Window reachable from scripts, the editor and scene files by registering it with the class
// database. The enum casts let script calls carry these enumerations as typed arguments, and they
// must stand before _bind_methods, whose bindings instantiate code that uses them. Inside it
// methods come first, because each property then names its setter and getter by string, and those
// strings must match the bound names. The event code emits signals by the same strings that are
// registered here, and _validate_property looks up three properties by name, so a rename has to be
// made on both sides.
VARIANT_ENUM_CAST(Window::Mode);
VARIANT_ENUM_CAST(Window::Flags);
VARIANT_ENUM_CAST(Window::ContentScaleMode);
VARIANT_ENUM_CAST(Window::ContentScaleAspect);
VARIANT_ENUM_CAST(Window::ContentScaleStretch);
VARIANT_ENUM_CAST(Window::LayoutDirection);
VARIANT_ENUM_CAST(Window::WindowInitialPosition);
// This enumeration belongs to DisplayServer, not Window; its cast is needed here because the bound
// start_resize takes it as its argument.
VARIANT_ENUM_CAST(DisplayServer::WindowResizeEdge);

void Window::_bind_methods() {
	_install_theme_hooks();
	// Properties, signals and constants below are registered under this name, while bind_method is
	// given only the member pointer.
	const StringName window_class = get_class_static();

	ClassDB::bind_method("set_title", &Window::set_title);
	ClassDB::bind_method("get_title", &Window::get_title);
	ClassDB::bind_method("get_window_id", &Window::get_window_id);
	ClassDB::bind_method("set_initial_position", &Window::set_initial_position);
	ClassDB::bind_method("get_initial_position", &Window::get_initial_position);
	ClassDB::bind_method("set_current_screen", &Window::set_current_screen);
	ClassDB::bind_method("get_current_screen", &Window::get_current_screen);
	ClassDB::bind_method("set_position", &Window::set_position);
	ClassDB::bind_method("get_position", &Window::get_position);
	ClassDB::bind_method("move_to_center", &Window::move_to_center);
	ClassDB::bind_method("set_size", &Window::set_size);
	ClassDB::bind_method("get_size", &Window::get_size);
	ClassDB::bind_method("reset_size", &Window::reset_size);
	ClassDB::bind_method("get_position_with_decorations", &Window::get_position_with_decorations);
	ClassDB::bind_method("get_size_with_decorations", &Window::get_size_with_decorations);
	ClassDB::bind_method("set_max_size", &Window::set_max_size);
	ClassDB::bind_method("get_max_size", &Window::get_max_size);
	ClassDB::bind_method("set_min_size", &Window::set_min_size);
	ClassDB::bind_method("get_min_size", &Window::get_min_size);
	ClassDB::bind_method("set_mode", &Window::set_mode);
	ClassDB::bind_method("get_mode", &Window::get_mode);
	// These two names also serve the indexed flag properties registered further down, so renaming
	// either one here would cut off all of those properties too.
	ClassDB::bind_method("set_flag", &Window::set_flag);
	ClassDB::bind_method("get_flag", &Window::get_flag);
	ClassDB::bind_method("is_maximize_allowed", &Window::is_maximize_allowed);
	ClassDB::bind_method("request_attention", &Window::request_attention);
	// Still works for scripts: it prints a deprecation warning on the first call in the process,
	// then forwards to grab_focus every time.
	ClassDB::bind_method("move_to_foreground", &Window::move_to_foreground);
	ClassDB::bind_method("set_visible", &Window::set_visible);
	ClassDB::bind_method("is_visible", &Window::is_visible);
	ClassDB::bind_method("hide", &Window::hide);
	ClassDB::bind_method("show", &Window::show);
	ClassDB::bind_method("set_transient", &Window::set_transient);
	ClassDB::bind_method("is_transient", &Window::is_transient);
	ClassDB::bind_method("set_transient_to_focused", &Window::set_transient_to_focused);
	ClassDB::bind_method("is_transient_to_focused", &Window::is_transient_to_focused);
	ClassDB::bind_method("set_exclusive", &Window::set_exclusive);
	ClassDB::bind_method("is_exclusive", &Window::is_exclusive);
	ClassDB::bind_method("set_unparent_when_invisible", &Window::set_unparent_when_invisible);
	// Outside the tree the answer is false. A window with a native id asks the display server, and
	// any other window answers with its own visible state.
	ClassDB::bind_method("can_draw", &Window::can_draw);
	// A native window asks the display server for the live state; otherwise the answer is the
	// focused field, which the focus-in and focus-out events keep up to date.
	ClassDB::bind_method("has_focus", &Window::has_focus);
	// The embedder is tried first and the native window second, the reverse of start_drag and
	// start_resize. A window with neither ignores the call.
	ClassDB::bind_method("grab_focus", &Window::grab_focus);
	ClassDB::bind_method("start_drag", &Window::start_drag);
	// For a native window the resize-disabled flag is first read back from the display server, so
	// the stored flag follows the real one, and a window with that flag set ignores the call. An
	// embedded window accepts only edges from top left to bottom right and passes the embedder the
	// edge number plus one, because 0 means no resize there.
	ClassDB::bind_method("start_resize", &Window::start_resize);
	// Both input-method calls reach only a window with a native id; for an embedded window they do
	// nothing and report nothing.
	ClassDB::bind_method("set_ime_active", &Window::set_ime_active);
	ClassDB::bind_method("set_ime_position", &Window::set_ime_position);
	ClassDB::bind_method("is_embedded", &Window::is_embedded);
	ClassDB::bind_method("get_contents_minimum_size", &Window::get_contents_minimum_size);
	ClassDB::bind_method("set_force_native", &Window::set_force_native);
	ClassDB::bind_method("get_force_native", &Window::get_force_native);
	ClassDB::bind_method("set_content_scale_size", &Window::set_content_scale_size);
	ClassDB::bind_method("get_content_scale_size", &Window::get_content_scale_size);
	ClassDB::bind_method("set_content_scale_mode", &Window::set_content_scale_mode);
	ClassDB::bind_method("get_content_scale_mode", &Window::get_content_scale_mode);
	ClassDB::bind_method("set_content_scale_aspect", &Window::set_content_scale_aspect);
	ClassDB::bind_method("get_content_scale_aspect", &Window::get_content_scale_aspect);
	ClassDB::bind_method("set_content_scale_stretch", &Window::set_content_scale_stretch);
	ClassDB::bind_method("get_content_scale_stretch", &Window::get_content_scale_stretch);
	ClassDB::bind_method("set_keep_title_visible", &Window::set_keep_title_visible);
	ClassDB::bind_method("get_keep_title_visible", &Window::get_keep_title_visible);
	ClassDB::bind_method("set_content_scale_factor", &Window::set_content_scale_factor);
	ClassDB::bind_method("get_content_scale_factor", &Window::get_content_scale_factor);
	ClassDB::bind_method("set_use_font_oversampling", &Window::set_use_font_oversampling);
	ClassDB::bind_method("is_using_font_oversampling", &Window::is_using_font_oversampling);
	ClassDB::bind_method("set_mouse_passthrough_polygon", &Window::set_mouse_passthrough_polygon);
	ClassDB::bind_method("get_mouse_passthrough_polygon", &Window::get_mouse_passthrough_polygon);
	ClassDB::bind_method("set_wrap_controls", &Window::set_wrap_controls);
	ClassDB::bind_method("is_wrapping_controls", &Window::is_wrapping_controls);
	ClassDB::bind_method("child_controls_changed", &Window::child_controls_changed);

	ClassDB::bind_method("set_theme", &Window::set_theme);
	ClassDB::bind_method("get_theme", &Window::get_theme);
	ClassDB::bind_method("set_theme_type_variation", &Window::set_theme_type_variation);
	ClassDB::bind_method("get_theme_type_variation", &Window::get_theme_type_variation);
	ClassDB::bind_method("begin_bulk_theme_override", &Window::begin_bulk_theme_override);
	ClassDB::bind_method("end_bulk_theme_override", &Window::end_bulk_theme_override);
	ClassDB::bind_method("add_theme_icon_override", &Window::add_theme_icon_override);
	ClassDB::bind_method("add_theme_stylebox_override", &Window::add_theme_stylebox_override);
	ClassDB::bind_method("add_theme_font_override", &Window::add_theme_font_override);
	ClassDB::bind_method("add_theme_font_size_override", &Window::add_theme_font_size_override);
	ClassDB::bind_method("add_theme_color_override", &Window::add_theme_color_override);
	ClassDB::bind_method("add_theme_constant_override", &Window::add_theme_constant_override);
	ClassDB::bind_method("remove_theme_icon_override", &Window::remove_theme_icon_override);
	ClassDB::bind_method("remove_theme_stylebox_override", &Window::remove_theme_stylebox_override);
	ClassDB::bind_method("remove_theme_font_override", &Window::remove_theme_font_override);
	ClassDB::bind_method("remove_theme_font_size_override", &Window::remove_theme_font_size_override);
	ClassDB::bind_method("remove_theme_color_override", &Window::remove_theme_color_override);
	ClassDB::bind_method("remove_theme_constant_override", &Window::remove_theme_constant_override);
	// Default for the last parameter of the twelve theme lookups that follow, so a script may
	// leave out the theme type: get_theme_color("x") runs as get_theme_color("x", StringName()).
	const Variant own_type = StringName();
	ClassDB::bind_method("get_theme_icon", &Window::get_theme_icon, own_type);
	ClassDB::bind_method("get_theme_stylebox", &Window::get_theme_stylebox, own_type);
	ClassDB::bind_method("get_theme_font", &Window::get_theme_font, own_type);
	ClassDB::bind_method("get_theme_font_size", &Window::get_theme_font_size, own_type);
	ClassDB::bind_method("get_theme_color", &Window::get_theme_color, own_type);
	ClassDB::bind_method("get_theme_constant", &Window::get_theme_constant, own_type);
	ClassDB::bind_method("has_theme_icon_override", &Window::has_theme_icon_override);
	ClassDB::bind_method("has_theme_stylebox_override", &Window::has_theme_stylebox_override);
	ClassDB::bind_method("has_theme_font_override", &Window::has_theme_font_override);
	ClassDB::bind_method("has_theme_font_size_override", &Window::has_theme_font_size_override);
	ClassDB::bind_method("has_theme_color_override", &Window::has_theme_color_override);
	ClassDB::bind_method("has_theme_constant_override", &Window::has_theme_constant_override);
	ClassDB::bind_method("has_theme_icon", &Window::has_theme_icon, own_type);
	ClassDB::bind_method("has_theme_stylebox", &Window::has_theme_stylebox, own_type);
	ClassDB::bind_method("has_theme_font", &Window::has_theme_font, own_type);
	ClassDB::bind_method("has_theme_font_size", &Window::has_theme_font_size, own_type);
	ClassDB::bind_method("has_theme_color", &Window::has_theme_color, own_type);
	ClassDB::bind_method("has_theme_constant", &Window::has_theme_constant, own_type);
	ClassDB::bind_method("get_theme_default_base_scale", &Window::get_theme_default_base_scale);
	ClassDB::bind_method("get_theme_default_font", &Window::get_theme_default_font);
	ClassDB::bind_method("get_theme_default_font_size", &Window::get_theme_default_font_size);

	// The value is checked as an unsigned number below LAYOUT_DIRECTION_MAX, so -1 wraps to a huge
	// number and is refused with an error, leaving the old direction in place. An accepted value
	// is stored before the change is announced to the subtree, so listeners that query the
	// direction see the new one.
	ClassDB::bind_method("set_layout_direction", &Window::set_layout_direction);
	ClassDB::bind_method("get_layout_direction", &Window::get_layout_direction);
	// With an inherited direction, the project's forced right-to-left setting wins first. Then the
	// nearest Control above answers for the window, or the nearest Window with a direction of its
	// own, and failing both the root layout direction decides. An explicit left-to-right window
	// stays so even when the setting is on.
	ClassDB::bind_method("is_layout_rtl", &Window::is_layout_rtl);
	// The pair is not symmetrical: the setter writes the node's translate mode as always or
	// disabled, while the getter reports the outcome of can_auto_translate.
	ClassDB::bind_method("set_auto_translate", &Window::set_auto_translate);
	ClassDB::bind_method("is_auto_translating", &Window::is_auto_translating);

	// Defaults fill parameters from the right. popup_centered_clamped() therefore runs with a zero
	// size and 0.75, and popup_centered_clamped(Vector2i(400, 300)) still gets 0.75. The popup and
	// popup_exclusive variants share these values, so changing one changes both families. The two
	// on_parent methods have no default, so their argument must be given.
	const Variant no_rect = Rect2i();
	const Variant no_size = Vector2i();
	const Variant ratio = 0.8;
	const Variant fallback_ratio = 0.75;
	ClassDB::bind_method("popup", &Window::popup, no_rect);
	ClassDB::bind_method("popup_on_parent", &Window::popup_on_parent);
	ClassDB::bind_method("popup_centered", &Window::popup_centered, no_size);
	ClassDB::bind_method("popup_centered_ratio", &Window::popup_centered_ratio, ratio);
	ClassDB::bind_method("popup_centered_clamped", &Window::popup_centered_clamped, no_size, fallback_ratio);
	ClassDB::bind_method("popup_exclusive", &Window::popup_exclusive, no_rect);
	ClassDB::bind_method("popup_exclusive_on_parent", &Window::popup_exclusive_on_parent);
	ClassDB::bind_method("popup_exclusive_centered", &Window::popup_exclusive_centered, no_size);
	ClassDB::bind_method("popup_exclusive_centered_ratio", &Window::popup_exclusive_centered_ratio, ratio);
	ClassDB::bind_method("popup_exclusive_centered_clamped", &Window::popup_exclusive_centered_clamped, no_size, fallback_ratio);

	// Passes the class name and builds the PropertyInfo for each property. The index stays -1 for
	// ordinary properties, whose accessors take no index; the flag loop is the one caller that
	// supplies a real one.
	const auto property = [&](Variant::Type p_type, const char *p_name, PropertyHint p_hint, const char *p_hint_string, uint32_t p_usage, const char *p_setter, const char *p_getter, int32_t p_index = -1) {
		ClassDB::add_property(window_class, PropertyInfo(p_type, p_name, p_hint, p_hint_string, p_usage), p_setter, p_getter, p_index);
	};
	const uint32_t usage = PROPERTY_USAGE_DEFAULT;
	// An enum hint without explicit numbers counts its entries from 0, so their order must follow
	// the C++ enumeration: "Fullscreen" is entry 3 here. The same holds for the other enum hints
	// below. The wording is free, but moving an entry would make the editor store a different
	// value.
	property(Variant::INT, "mode", PROPERTY_HINT_ENUM, "Windowed,Minimized,Maximized,Fullscreen,Exclusive Fullscreen", usage, "set_mode", "get_mode");
	property(Variant::STRING, "title", PROPERTY_HINT_NONE, "", usage, "set_title", "get_title");
	property(Variant::INT, "initial_position", PROPERTY_HINT_ENUM, "Absolute,Center of Primary Screen,Center of Main Window Screen,Center of Other Screen,Center of Screen With Mouse Pointer,Center of Screen With Keyboard Focus", usage, "set_initial_position", "get_initial_position");
	// _validate_property clears this property's usage unless the initial position is absolute, so
	// with a centred start it is neither shown nor saved.
	property(Variant::VECTOR2I, "position", PROPERTY_HINT_NONE, "suffix:px", usage, "set_position", "get_position");
	property(Variant::VECTOR2I, "size", PROPERTY_HINT_NONE, "suffix:px", usage, "set_size", "get_size");
	// Kept only while the initial position is "Center of Other Screen"; for every other choice
	// _validate_property clears its usage. The hint suggests 0 to 64, and "or_greater" lets the
	// editor accept larger numbers.
	property(Variant::INT, "current_screen", PROPERTY_HINT_RANGE, "0,64,1,or_greater", usage, "set_current_screen", "get_current_screen");
	property(Variant::PACKED_VECTOR2_ARRAY, "mouse_passthrough_polygon", PROPERTY_HINT_NONE, "", usage, "set_mouse_passthrough_polygon", "get_mouse_passthrough_polygon");

	// Properties registered after a group call fall under that group until the next one, so moving
	// a line across such a call moves the property in the editor. The prefix is empty because
	// these names share none.
	ClassDB::add_property_group(window_class, "Flags", "");
	property(Variant::BOOL, "visible", PROPERTY_HINT_NONE, "", usage, "set_visible", "is_visible");
	property(Variant::BOOL, "wrap_controls", PROPERTY_HINT_NONE, "", usage, "set_wrap_controls", "is_wrapping_controls");
	property(Variant::BOOL, "transient", PROPERTY_HINT_NONE, "", usage, "set_transient", "is_transient");
	property(Variant::BOOL, "transient_to_focused", PROPERTY_HINT_NONE, "", usage, "set_transient_to_focused", "is_transient_to_focused");
	property(Variant::BOOL, "exclusive", PROPERTY_HINT_NONE, "", usage, "set_exclusive", "is_exclusive");
	// The position in this list is the flag number, so the order must follow Window::Flags.
	// Several names differ from their constants, such as "unfocusable" for FLAG_NO_FOCUS and
	// "popup_window" for FLAG_POPUP, so compare positions rather than spelling.
	const char *const flag_properties[] = { "unresizable", "borderless", "always_on_top", "transparent", "unfocusable", "popup_window", "extend_to_title", "mouse_passthrough", "sharp_corners", "exclude_from_capture" };
	// Stops the build when a flag is added without a name; otherwise the loop below would read
	// past the end of the array. It checks the count alone, so two swapped names would still
	// compile and drive each other's flags.
	static_assert(sizeof(flag_properties) / sizeof(flag_properties[0]) == FLAG_MAX, "one property per window flag");
	for (int32_t flag = 0; flag < FLAG_MAX; flag++) {
		// All flag properties share one accessor pair and the index tells them apart: setting
		// "always_on_top", entry 2, to true runs set_flag(2, true), and reading it runs
		// get_flag(2).
		property(Variant::BOOL, flag_properties[flag], PROPERTY_HINT_NONE, "", usage, "set_flag", "get_flag", flag);
	}
	property(Variant::BOOL, "force_native", PROPERTY_HINT_NONE, "", usage, "set_force_native", "get_force_native");

	ClassDB::add_property_group(window_class, "Limits", "");
	property(Variant::VECTOR2I, "min_size", PROPERTY_HINT_NONE, "suffix:px", usage, "set_min_size", "get_min_size");
	property(Variant::VECTOR2I, "max_size", PROPERTY_HINT_NONE, "suffix:px", usage, "set_max_size", "get_max_size");
	property(Variant::BOOL, "keep_title_visible", PROPERTY_HINT_NONE, "", usage, "set_keep_title_visible", "get_keep_title_visible");

	ClassDB::add_property_group(window_class, "Content Scale", "content_scale_");
	property(Variant::VECTOR2I, "content_scale_size", PROPERTY_HINT_NONE, "", usage, "set_content_scale_size", "get_content_scale_size");
	property(Variant::INT, "content_scale_mode", PROPERTY_HINT_ENUM, "Disabled,Canvas Items,Viewport", usage, "set_content_scale_mode", "get_content_scale_mode");
	property(Variant::INT, "content_scale_aspect", PROPERTY_HINT_ENUM, "Ignore,Keep,Keep Width,Keep Height,Expand", usage, "set_content_scale_aspect", "get_content_scale_aspect");
	property(Variant::INT, "content_scale_stretch", PROPERTY_HINT_ENUM, "Fractional,Integer", usage, "set_content_scale_stretch", "get_content_scale_stretch");
	// The range is an editor hint from 0.5 to 8.0 in steps of 0.01, without "or_greater". It does
	// not check values that scripts pass to the setter.
	property(Variant::FLOAT, "content_scale_factor", PROPERTY_HINT_RANGE, "0.5,8.0,0.01", usage, "set_content_scale_factor", "get_content_scale_factor");
	// Saved with scenes, not offered for editing.
	property(Variant::BOOL, "auto_translate", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_STORAGE, "set_auto_translate", "is_auto_translating");

	// The single overrides are not registered here, since they depend on the items the default
	// theme has for the class. _get_property_list adds them on each query, under a group of its
	// own with the prefix "theme_override_".
	ClassDB::add_property_group(window_class, "Theme", "theme_");
	property(Variant::OBJECT, "theme", PROPERTY_HINT_RESOURCE_TYPE, "Theme", usage, "set_theme", "get_theme");
	// The hint string is left empty because _validate_property fills it on each query with the
	// known variations, sorted and without duplicates, each followed by a comma: B, A, A becomes
	// "A,B,". Being a suggestion hint, it still allows other text.
	property(Variant::STRING, "theme_type_variation", PROPERTY_HINT_ENUM_SUGGESTION, "", usage, "set_theme_type_variation", "get_theme_type_variation");

	// Emitted before the event is pushed into the viewport, so a handler sees it first; if the
	// handler takes the window out of the tree, the push is skipped. Events blocked by an
	// exclusive child are not announced, nor are those carrying the engine's internal device id.
	ClassDB::add_signal(window_class, MethodInfo("window_input", PropertyInfo(Variant::OBJECT, "event", PROPERTY_HINT_RESOURCE_TYPE, "InputEvent")));
	ClassDB::add_signal(window_class, MethodInfo("files_dropped", PropertyInfo(Variant::PACKED_STRING_ARRAY, "files")));
	// Signals without arguments. For focus, close, go-back and DPI events the window's nodes are
	// notified first and the signal follows, so handlers run after the nodes have reacted.
	// "close_requested" is held back while an exclusive child exists.
	const char *const plain_signals[] = { "mouse_entered", "mouse_exited", "focus_entered", "focus_exited", "close_requested", "go_back_requested", "visibility_changed", "about_to_popup", "theme_changed", "dpi_changed", "titlebar_changed", "title_changed" };
	for (const char *signal : plain_signals) {
		ClassDB::add_signal(window_class, MethodInfo(signal));
	}

// The # operator turns the constant's own name into its script name, so the two cannot drift
// apart. The macro relies on the local window_class and is undefined again after the last
// constant.
#define VEXON_WINDOW_CONSTANT(m_enum, m_name) ClassDB::bind_integer_constant(window_class, m_enum, #m_name, m_name)
	// Names the enumeration for the constants that follow, and is still unset for the two
	// notifications, which belong to none. Each later assignment redirects all lines after it, so
	// a constant placed under the wrong assignment would be listed in the wrong enumeration.
	StringName e;
	VEXON_WINDOW_CONSTANT(e, NOTIFICATION_VISIBILITY_CHANGED);
	VEXON_WINDOW_CONSTANT(e, NOTIFICATION_THEME_CHANGED);
	e = "Mode";
	VEXON_WINDOW_CONSTANT(e, MODE_WINDOWED);
	VEXON_WINDOW_CONSTANT(e, MODE_MINIMIZED);
	VEXON_WINDOW_CONSTANT(e, MODE_MAXIMIZED);
	VEXON_WINDOW_CONSTANT(e, MODE_FULLSCREEN);
	VEXON_WINDOW_CONSTANT(e, MODE_EXCLUSIVE_FULLSCREEN);
	e = "Flags";
	VEXON_WINDOW_CONSTANT(e, FLAG_RESIZE_DISABLED);
	VEXON_WINDOW_CONSTANT(e, FLAG_BORDERLESS);
	VEXON_WINDOW_CONSTANT(e, FLAG_ALWAYS_ON_TOP);
	VEXON_WINDOW_CONSTANT(e, FLAG_TRANSPARENT);
	VEXON_WINDOW_CONSTANT(e, FLAG_NO_FOCUS);
	VEXON_WINDOW_CONSTANT(e, FLAG_POPUP);
	VEXON_WINDOW_CONSTANT(e, FLAG_EXTEND_TO_TITLE);
	VEXON_WINDOW_CONSTANT(e, FLAG_MOUSE_PASSTHROUGH);
	VEXON_WINDOW_CONSTANT(e, FLAG_SHARP_CORNERS);
	VEXON_WINDOW_CONSTANT(e, FLAG_EXCLUDE_FROM_CAPTURE);
	// The number of flags, not a flag itself; the assertion above ties it to the length of the
	// property name list, which is 10.
	VEXON_WINDOW_CONSTANT(e, FLAG_MAX);
	e = "ContentScaleMode";
	VEXON_WINDOW_CONSTANT(e, CONTENT_SCALE_MODE_DISABLED);
	VEXON_WINDOW_CONSTANT(e, CONTENT_SCALE_MODE_CANVAS_ITEMS);
	VEXON_WINDOW_CONSTANT(e, CONTENT_SCALE_MODE_VIEWPORT);
	e = "ContentScaleAspect";
	VEXON_WINDOW_CONSTANT(e, CONTENT_SCALE_ASPECT_IGNORE);
	VEXON_WINDOW_CONSTANT(e, CONTENT_SCALE_ASPECT_KEEP);
	VEXON_WINDOW_CONSTANT(e, CONTENT_SCALE_ASPECT_KEEP_WIDTH);
	VEXON_WINDOW_CONSTANT(e, CONTENT_SCALE_ASPECT_KEEP_HEIGHT);
	VEXON_WINDOW_CONSTANT(e, CONTENT_SCALE_ASPECT_EXPAND);
	e = "ContentScaleStretch";
	VEXON_WINDOW_CONSTANT(e, CONTENT_SCALE_STRETCH_FRACTIONAL);
	VEXON_WINDOW_CONSTANT(e, CONTENT_SCALE_STRETCH_INTEGER);
	e = "LayoutDirection";
	VEXON_WINDOW_CONSTANT(e, LAYOUT_DIRECTION_INHERITED);
	VEXON_WINDOW_CONSTANT(e, LAYOUT_DIRECTION_APPLICATION_LOCALE);
	VEXON_WINDOW_CONSTANT(e, LAYOUT_DIRECTION_LTR);
	VEXON_WINDOW_CONSTANT(e, LAYOUT_DIRECTION_RTL);
	VEXON_WINDOW_CONSTANT(e, LAYOUT_DIRECTION_SYSTEM_LOCALE);
	// Published as the upper bound only: set_layout_direction refuses this value with an error.
	VEXON_WINDOW_CONSTANT(e, LAYOUT_DIRECTION_MAX);
	VEXON_WINDOW_CONSTANT(e, LAYOUT_DIRECTION_LOCALE); // A second name for value 1.
	e = "WindowInitialPosition";
	VEXON_WINDOW_CONSTANT(e, WINDOW_INITIAL_POSITION_ABSOLUTE);
	VEXON_WINDOW_CONSTANT(e, WINDOW_INITIAL_POSITION_CENTER_PRIMARY_SCREEN);
	VEXON_WINDOW_CONSTANT(e, WINDOW_INITIAL_POSITION_CENTER_MAIN_WINDOW_SCREEN);
	VEXON_WINDOW_CONSTANT(e, WINDOW_INITIAL_POSITION_CENTER_OTHER_SCREEN);
	VEXON_WINDOW_CONSTANT(e, WINDOW_INITIAL_POSITION_CENTER_SCREEN_WITH_MOUSE_FOCUS);
	VEXON_WINDOW_CONSTANT(e, WINDOW_INITIAL_POSITION_CENTER_SCREEN_WITH_KEYBOARD_FOCUS);
#undef VEXON_WINDOW_CONSTANT

	_bind_theme_items();
}
