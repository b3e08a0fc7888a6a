// DisplayServer's script face: 191 methods and 129 constants, registered in the order
// scripts list them. Every member is registered whichever server will run; whether a call
// does anything is that server's business, since all but the three additional-output
// methods reach the server's own override. Scripts pass arguments by position only (no
// argument names are registered), so the types, the order, the const-ness and the defaults
// are the contract. Operations absent here (sub-windows, instance attachment, embedding,
// swap_buffers and the like) are for the engine alone.

#include "servers/display_server.h"

#include "core/input/input_enum_casts.h"
#include "core/object/class_db.h"
#include "core/object/method_bind_templates.h"

// Makes DisplayServer callable from scripts in three steps: enum casts let its enums travel
// through Variant, _bind_methods pairs each script name with a member function and its trailing
// defaults, and constant tables publish the enum values by name. The casts come first, at global
// scope, because the binding templates inspect parameter and return types when instantiated, and a
// template specialization must be declared before the use that needs it. The tables pass through
// one helper fed by two macros. No DisplayServer object is touched; what is recorded goes to
// ClassDB. A new enum needs both a cast here and a table below, and nothing links the two.
VARIANT_ENUM_CAST(DisplayServer::Feature)
VARIANT_ENUM_CAST(DisplayServer::MouseMode)
VARIANT_ENUM_CAST(DisplayServer::ScreenOrientation)
VARIANT_ENUM_CAST(DisplayServer::VirtualKeyboardType)
VARIANT_ENUM_CAST(DisplayServer::CursorShape)
VARIANT_ENUM_CAST(DisplayServer::FileDialogMode)
VARIANT_ENUM_CAST(DisplayServer::WindowMode)
VARIANT_ENUM_CAST(DisplayServer::WindowFlags)
VARIANT_ENUM_CAST(DisplayServer::WindowEvent)
VARIANT_ENUM_CAST(DisplayServer::WindowResizeEdge)
VARIANT_ENUM_CAST(DisplayServer::VSyncMode)
VARIANT_ENUM_CAST(DisplayServer::HandleType)
VARIANT_ENUM_CAST(DisplayServer::TTSUtteranceEvent)

namespace {
// The constants of one enum, in value order from 0 unless a value is given.
struct DisplayServerConstant {
	// Points at a string literal made by the # operator in VEXON_DS_C, so the text lasts as long
	// as the program and is never freed.
	const char *name;
	// Filled from an enumerator by implicit conversion inside braces. That works for unscoped
	// enums; a member of an enum class would not compile here without an explicit cast.
	int64_t value;
};

// Registers one table of constants under a single enum name, in array order. p_constants must hold
// at least p_count entries; a count of 0 registers nothing. Values are passed on as they stand,
// with no check for gaps, duplicates or members the table leaves out.
void display_server_bind_constants(const char *p_enum, const DisplayServerConstant *p_constants, int p_count) {
	// The class name is plain text that the compiler cannot match against the C++ class, so
	// renaming DisplayServer means changing it here too, as well as the "DisplayServer." prefix in
	// the enum names passed in below.
	const StringName cls = "DisplayServer";
	// Both names are built once, before the loop, and reused for the whole table instead of being
	// converted again for each entry.
	const StringName enum_name = p_enum;
	// Walks the table upward, so the order written in the macro call is the order of registration.
	// For the VSyncMode table i runs from 0 to 3.
	for (int i = 0; i < p_count; i++) {
		// Only the constant's own name changes type here, from a C string to what ClassDB expects.
		// The number comes straight from the C++ enumerator, so script and engine cannot disagree
		// about it after a rebuild.
		ClassDB::bind_integer_constant(cls, enum_name, p_constants[i].name, p_constants[i].value);
	}
}

// Builds a table and hands it to the helper with its length taken from the array, so entries can
// be added without updating a count. The do/while gives each use its own scope, which lets every
// table be called constants within one function, and makes the call need a closing semicolon. The
// array is static const, since its contents are the same on each run. Macros ignore the namespace
// around them; the #undef lines at the end are what keep both from leaking further.
#define VEXON_DS_CONSTANTS(m_enum, ...)                                              \
	do {                                                                             \
		static const DisplayServerConstant constants[] = { __VA_ARGS__ };            \
		display_server_bind_constants(m_enum, constants, int(std::size(constants))); \
	} while (false)
// Writes the identifier once and gets both halves of an entry: VEXON_DS_C(CURSOR_WAIT) becomes {
// "CURSOR_WAIT", DisplayServer::CURSOR_WAIT }. The script name therefore follows the C++ name, and
// renaming an enumerator also renames what scripts see. The # operator uses the raw spelling,
// while the right-hand side is macro-expanded, so a platform header that defines a macro of the
// same name would change the value half and not the string.
#define VEXON_DS_C(m_name) \
	{ #m_name, DisplayServer::m_name }
} // namespace

// Fills ClassDB with the class's methods first and its constants second. Each method is named
// twice, as text for scripts and as a member pointer for C++, and only the pointer is checked by
// the compiler. Default arguments are not part of a C++ function's type, so the pointer does not
// carry them: they have to be repeated here, and changing one in the header alone leaves scripts
// with the old value. Because arguments are positional, the defaults listed belong to the last
// parameters, in order.
void DisplayServer::_bind_methods() {
	// A default-constructed Callable, one that points at no method. It is named once so that the
	// menu item methods below, which take two callables each, share the same "no callback"
	// default.
	const Callable no_callable;
	// A default-constructed Variant is nil, so an item added without a tag gets nil as its tag
	// argument.
	const Variant no_tag;

	// Features and help.
	ClassDB::bind_method("has_feature", &DisplayServer::has_feature);
	ClassDB::bind_method("get_name", &DisplayServer::get_name);
	ClassDB::bind_method("help_set_search_callbacks", &DisplayServer::help_set_search_callbacks);

	// Global menus.
	ClassDB::bind_method("global_menu_set_popup_callbacks", &DisplayServer::global_menu_set_popup_callbacks);
	// Only the last argument may be left out; it then becomes -1. Everything before it has to be
	// given.
	ClassDB::bind_method("global_menu_add_submenu_item", &DisplayServer::global_menu_add_submenu_item, -1);
	// This and the six item methods after it end in the same five defaults: two callables, a tag,
	// 0 and -1. The type-specific arguments, such as an icon or states, must therefore come before
	// these five. A script that wants to change only the last one still has to pass the other
	// four. Keep the seven lists alike, or calls that look the same will behave differently from
	// one item kind to the next.
	ClassDB::bind_method("global_menu_add_item", &DisplayServer::global_menu_add_item, no_callable, no_callable, no_tag, 0, -1);
	ClassDB::bind_method("global_menu_add_check_item", &DisplayServer::global_menu_add_check_item, no_callable, no_callable, no_tag, 0, -1);
	ClassDB::bind_method("global_menu_add_icon_item", &DisplayServer::global_menu_add_icon_item, no_callable, no_callable, no_tag, 0, -1);
	ClassDB::bind_method("global_menu_add_icon_check_item", &DisplayServer::global_menu_add_icon_check_item, no_callable, no_callable, no_tag, 0, -1);
	ClassDB::bind_method("global_menu_add_radio_check_item", &DisplayServer::global_menu_add_radio_check_item, no_callable, no_callable, no_tag, 0, -1);
	ClassDB::bind_method("global_menu_add_icon_radio_check_item", &DisplayServer::global_menu_add_icon_radio_check_item, no_callable, no_callable, no_tag, 0, -1);
	ClassDB::bind_method("global_menu_add_multistate_item", &DisplayServer::global_menu_add_multistate_item, no_callable, no_callable, no_tag, 0, -1);
	ClassDB::bind_method("global_menu_add_separator", &DisplayServer::global_menu_add_separator, -1);
	// No defaults from here to the end of the menu group, so scripts must pass all the arguments
	// these lookups, getters and setters take.
	ClassDB::bind_method("global_menu_get_item_index_from_text", &DisplayServer::global_menu_get_item_index_from_text);
	ClassDB::bind_method("global_menu_get_item_index_from_tag", &DisplayServer::global_menu_get_item_index_from_tag);
	ClassDB::bind_method("global_menu_is_item_checked", &DisplayServer::global_menu_is_item_checked);
	ClassDB::bind_method("global_menu_is_item_checkable", &DisplayServer::global_menu_is_item_checkable);
	ClassDB::bind_method("global_menu_is_item_radio_checkable", &DisplayServer::global_menu_is_item_radio_checkable);
	ClassDB::bind_method("global_menu_get_item_callback", &DisplayServer::global_menu_get_item_callback);
	ClassDB::bind_method("global_menu_get_item_key_callback", &DisplayServer::global_menu_get_item_key_callback);
	ClassDB::bind_method("global_menu_get_item_tag", &DisplayServer::global_menu_get_item_tag);
	ClassDB::bind_method("global_menu_get_item_text", &DisplayServer::global_menu_get_item_text);
	ClassDB::bind_method("global_menu_get_item_submenu", &DisplayServer::global_menu_get_item_submenu);
	ClassDB::bind_method("global_menu_get_item_accelerator", &DisplayServer::global_menu_get_item_accelerator);
	ClassDB::bind_method("global_menu_is_item_disabled", &DisplayServer::global_menu_is_item_disabled);
	ClassDB::bind_method("global_menu_is_item_hidden", &DisplayServer::global_menu_is_item_hidden);
	ClassDB::bind_method("global_menu_get_item_tooltip", &DisplayServer::global_menu_get_item_tooltip);
	ClassDB::bind_method("global_menu_get_item_state", &DisplayServer::global_menu_get_item_state);
	ClassDB::bind_method("global_menu_get_item_max_states", &DisplayServer::global_menu_get_item_max_states);
	ClassDB::bind_method("global_menu_get_item_icon", &DisplayServer::global_menu_get_item_icon);
	ClassDB::bind_method("global_menu_get_item_indentation_level", &DisplayServer::global_menu_get_item_indentation_level);
	ClassDB::bind_method("global_menu_set_item_checked", &DisplayServer::global_menu_set_item_checked);
	ClassDB::bind_method("global_menu_set_item_checkable", &DisplayServer::global_menu_set_item_checkable);
	ClassDB::bind_method("global_menu_set_item_radio_checkable", &DisplayServer::global_menu_set_item_radio_checkable);
	ClassDB::bind_method("global_menu_set_item_callback", &DisplayServer::global_menu_set_item_callback);
	// Hover callbacks can be set but not read back: the activation and key callbacks have getters
	// above, and there is none for these. A script that needs them later has to keep its own copy.
	ClassDB::bind_method("global_menu_set_item_hover_callbacks", &DisplayServer::global_menu_set_item_hover_callbacks);
	ClassDB::bind_method("global_menu_set_item_key_callback", &DisplayServer::global_menu_set_item_key_callback);
	ClassDB::bind_method("global_menu_set_item_tag", &DisplayServer::global_menu_set_item_tag);
	ClassDB::bind_method("global_menu_set_item_text", &DisplayServer::global_menu_set_item_text);
	ClassDB::bind_method("global_menu_set_item_submenu", &DisplayServer::global_menu_set_item_submenu);
	ClassDB::bind_method("global_menu_set_item_accelerator", &DisplayServer::global_menu_set_item_accelerator);
	ClassDB::bind_method("global_menu_set_item_disabled", &DisplayServer::global_menu_set_item_disabled);
	ClassDB::bind_method("global_menu_set_item_hidden", &DisplayServer::global_menu_set_item_hidden);
	ClassDB::bind_method("global_menu_set_item_tooltip", &DisplayServer::global_menu_set_item_tooltip);
	ClassDB::bind_method("global_menu_set_item_state", &DisplayServer::global_menu_set_item_state);
	ClassDB::bind_method("global_menu_set_item_max_states", &DisplayServer::global_menu_set_item_max_states);
	ClassDB::bind_method("global_menu_set_item_icon", &DisplayServer::global_menu_set_item_icon);
	ClassDB::bind_method("global_menu_set_item_indentation_level", &DisplayServer::global_menu_set_item_indentation_level);
	ClassDB::bind_method("global_menu_get_item_count", &DisplayServer::global_menu_get_item_count);
	ClassDB::bind_method("global_menu_remove_item", &DisplayServer::global_menu_remove_item);
	ClassDB::bind_method("global_menu_clear", &DisplayServer::global_menu_clear);
	ClassDB::bind_method("global_menu_get_system_menu_roots", &DisplayServer::global_menu_get_system_menu_roots);

	// Text to speech.
	ClassDB::bind_method("tts_is_speaking", &DisplayServer::tts_is_speaking);
	ClassDB::bind_method("tts_is_paused", &DisplayServer::tts_is_paused);
	ClassDB::bind_method("tts_get_voices", &DisplayServer::tts_get_voices);
	ClassDB::bind_method("tts_get_voices_for_language", &DisplayServer::tts_get_voices_for_language);
	// Five trailing defaults: 50, 1.0, 1.0, 0 and false. To turn the last one on, a script has to
	// write out the four before it, as in 50, 1.0, 1.0, 0, true after the required arguments. The
	// two middle values are float literals, so they reach scripts as floats and not as integers.
	ClassDB::bind_method("tts_speak", &DisplayServer::tts_speak, 50, 1.0f, 1.0f, 0, false);
	ClassDB::bind_method("tts_pause", &DisplayServer::tts_pause);
	ClassDB::bind_method("tts_resume", &DisplayServer::tts_resume);
	ClassDB::bind_method("tts_stop", &DisplayServer::tts_stop);
	ClassDB::bind_method("tts_set_utterance_callback", &DisplayServer::tts_set_utterance_callback);
	// The one method here whose script name differs from its C++ name. The leading underscore is
	// the usual mark of an internal method, but it is registered like the others and can be called
	// by name. Code that calls it through a string must use the underscored form.
	ClassDB::bind_method("_tts_post_utterance_event", &DisplayServer::tts_post_utterance_event);

	// System theme.
	ClassDB::bind_method("is_dark_mode_supported", &DisplayServer::is_dark_mode_supported);
	ClassDB::bind_method("is_dark_mode", &DisplayServer::is_dark_mode);
	ClassDB::bind_method("get_accent_color", &DisplayServer::get_accent_color);
	ClassDB::bind_method("get_base_color", &DisplayServer::get_base_color);
	ClassDB::bind_method("set_system_theme_change_callback", &DisplayServer::set_system_theme_change_callback);

	// Mouse.
	ClassDB::bind_method("mouse_set_mode", &DisplayServer::mouse_set_mode);
	ClassDB::bind_method("mouse_get_mode", &DisplayServer::mouse_get_mode);
	ClassDB::bind_method("warp_mouse", &DisplayServer::warp_mouse);
	ClassDB::bind_method("mouse_get_position", &DisplayServer::mouse_get_position);
	ClassDB::bind_method("mouse_get_button_state", &DisplayServer::mouse_get_button_state);

	// Clipboard.
	ClassDB::bind_method("clipboard_set", &DisplayServer::clipboard_set);
	ClassDB::bind_method("clipboard_get", &DisplayServer::clipboard_get);
	ClassDB::bind_method("clipboard_get_image", &DisplayServer::clipboard_get_image);
	ClassDB::bind_method("clipboard_has", &DisplayServer::clipboard_has);
	ClassDB::bind_method("clipboard_has_image", &DisplayServer::clipboard_has_image);
	// The primary clipboard is reported by FEATURE_CLIPBOARD_PRIMARY, separately from
	// FEATURE_CLIPBOARD, so a script should ask about each one before relying on it.
	ClassDB::bind_method("clipboard_set_primary", &DisplayServer::clipboard_set_primary);
	ClassDB::bind_method("clipboard_get_primary", &DisplayServer::clipboard_get_primary);

	// Screens.
	ClassDB::bind_method("get_display_cutouts", &DisplayServer::get_display_cutouts);
	ClassDB::bind_method("get_display_safe_area", &DisplayServer::get_display_safe_area);
	ClassDB::bind_method("get_screen_count", &DisplayServer::get_screen_count);
	ClassDB::bind_method("get_primary_screen", &DisplayServer::get_primary_screen);
	ClassDB::bind_method("get_keyboard_focus_screen", &DisplayServer::get_keyboard_focus_screen);
	ClassDB::bind_method("get_screen_from_rect", &DisplayServer::get_screen_from_rect);
	// The screen is the last parameter and falls back to SCREEN_OF_MAIN_WINDOW, so leaving it out
	// is the same as passing that constant, which is also published below. The int() makes the
	// default a plain integer whatever type the constant is declared with, which is the form in
	// which scripts hold it.
	ClassDB::bind_method("screen_get_position", &DisplayServer::screen_get_position, int(SCREEN_OF_MAIN_WINDOW));
	ClassDB::bind_method("screen_get_size", &DisplayServer::screen_get_size, int(SCREEN_OF_MAIN_WINDOW));
	ClassDB::bind_method("screen_get_usable_rect", &DisplayServer::screen_get_usable_rect, int(SCREEN_OF_MAIN_WINDOW));
	ClassDB::bind_method("screen_get_dpi", &DisplayServer::screen_get_dpi, int(SCREEN_OF_MAIN_WINDOW));
	ClassDB::bind_method("screen_get_scale", &DisplayServer::screen_get_scale, int(SCREEN_OF_MAIN_WINDOW));
	ClassDB::bind_method("is_touchscreen_available", &DisplayServer::is_touchscreen_available);
	// Has no default, unlike screen_get_scale just above, so a call cannot fall back to the main
	// window's screen here.
	ClassDB::bind_method("screen_get_max_scale", &DisplayServer::screen_get_max_scale);
	ClassDB::bind_method("screen_get_refresh_rate", &DisplayServer::screen_get_refresh_rate, int(SCREEN_OF_MAIN_WINDOW));
	ClassDB::bind_method("screen_get_pixel", &DisplayServer::screen_get_pixel);
	ClassDB::bind_method("screen_get_image", &DisplayServer::screen_get_image, int(SCREEN_OF_MAIN_WINDOW));
	// Nothing is defaulted, although screen_get_image before it does default its screen.
	ClassDB::bind_method("screen_get_image_rect", &DisplayServer::screen_get_image_rect);
	// The default covers the screen, the last parameter, so the orientation comes first and must
	// be given. Both arrive as integers, which means that swapping them raises no type error.
	ClassDB::bind_method("screen_set_orientation", &DisplayServer::screen_set_orientation, int(SCREEN_OF_MAIN_WINDOW));
	ClassDB::bind_method("screen_get_orientation", &DisplayServer::screen_get_orientation, int(SCREEN_OF_MAIN_WINDOW));
	// Keeping the screen on takes no screen default, and neither does the query that follows; the
	// pair is bound without the per-screen fallback used above.
	ClassDB::bind_method("screen_set_keep_on", &DisplayServer::screen_set_keep_on);
	ClassDB::bind_method("screen_is_kept_on", &DisplayServer::screen_is_kept_on);

	// Windows.
	ClassDB::bind_method("get_window_list", &DisplayServer::get_window_list);
	ClassDB::bind_method("get_window_at_screen_position", &DisplayServer::get_window_at_screen_position);
	// From here on, most window methods take the window as their last parameter and fall back to
	// MAIN_WINDOW_ID. A script with one window can ignore ids: window_get_size() means
	// window_get_size(DisplayServer.MAIN_WINDOW_ID). With several windows a forgotten id raises no
	// error and quietly acts on the main one.
	ClassDB::bind_method("window_get_native_handle", &DisplayServer::window_get_native_handle, int(MAIN_WINDOW_ID));
	// The popup methods, this one and the two after it, are exceptions: they have no main-window
	// fallback, so the arguments must be spelled out.
	ClassDB::bind_method("window_get_active_popup", &DisplayServer::window_get_active_popup);
	ClassDB::bind_method("window_set_popup_safe_rect", &DisplayServer::window_set_popup_safe_rect);
	ClassDB::bind_method("window_get_popup_safe_rect", &DisplayServer::window_get_popup_safe_rect);
	ClassDB::bind_method("window_set_title", &DisplayServer::window_set_title, int(MAIN_WINDOW_ID));
	ClassDB::bind_method("window_get_title_size", &DisplayServer::window_get_title_size, int(MAIN_WINDOW_ID));
	ClassDB::bind_method("window_set_mouse_passthrough", &DisplayServer::window_set_mouse_passthrough, int(MAIN_WINDOW_ID));
	ClassDB::bind_method("window_get_current_screen", &DisplayServer::window_get_current_screen, int(MAIN_WINDOW_ID));
	ClassDB::bind_method("window_set_current_screen", &DisplayServer::window_set_current_screen, int(MAIN_WINDOW_ID));
	ClassDB::bind_method("window_get_position", &DisplayServer::window_get_position, int(MAIN_WINDOW_ID));
	ClassDB::bind_method("window_get_position_with_decorations", &DisplayServer::window_get_position_with_decorations, int(MAIN_WINDOW_ID));
	ClassDB::bind_method("window_set_position", &DisplayServer::window_set_position, int(MAIN_WINDOW_ID));
	ClassDB::bind_method("window_get_size", &DisplayServer::window_get_size, int(MAIN_WINDOW_ID));
	ClassDB::bind_method("window_set_size", &DisplayServer::window_set_size, int(MAIN_WINDOW_ID));
	// The five callback setters starting here take the window last, after the callable. None has a
	// matching getter in this list, so a script cannot save the current callback and put it back
	// afterwards.
	ClassDB::bind_method("window_set_rect_changed_callback", &DisplayServer::window_set_rect_changed_callback, int(MAIN_WINDOW_ID));
	ClassDB::bind_method("window_set_window_event_callback", &DisplayServer::window_set_window_event_callback, int(MAIN_WINDOW_ID));
	ClassDB::bind_method("window_set_input_event_callback", &DisplayServer::window_set_input_event_callback, int(MAIN_WINDOW_ID));
	ClassDB::bind_method("window_set_input_text_callback", &DisplayServer::window_set_input_text_callback, int(MAIN_WINDOW_ID));
	ClassDB::bind_method("window_set_drop_files_callback", &DisplayServer::window_set_drop_files_callback, int(MAIN_WINDOW_ID));
	// Readable from scripts, while no method that changes the attachment is bound.
	ClassDB::bind_method("window_get_attached_instance_id", &DisplayServer::window_get_attached_instance_id, int(MAIN_WINDOW_ID));
	ClassDB::bind_method("window_get_max_size", &DisplayServer::window_get_max_size, int(MAIN_WINDOW_ID));
	ClassDB::bind_method("window_set_max_size", &DisplayServer::window_set_max_size, int(MAIN_WINDOW_ID));
	ClassDB::bind_method("window_get_min_size", &DisplayServer::window_get_min_size, int(MAIN_WINDOW_ID));
	ClassDB::bind_method("window_set_min_size", &DisplayServer::window_set_min_size, int(MAIN_WINDOW_ID));
	ClassDB::bind_method("window_get_size_with_decorations", &DisplayServer::window_get_size_with_decorations, int(MAIN_WINDOW_ID));
	ClassDB::bind_method("window_get_mode", &DisplayServer::window_get_mode, int(MAIN_WINDOW_ID));
	ClassDB::bind_method("window_set_mode", &DisplayServer::window_set_mode, int(MAIN_WINDOW_ID));
	ClassDB::bind_method("window_set_flag", &DisplayServer::window_set_flag, int(MAIN_WINDOW_ID));
	ClassDB::bind_method("window_get_flag", &DisplayServer::window_get_flag, int(MAIN_WINDOW_ID));
	ClassDB::bind_method("window_set_window_buttons_offset", &DisplayServer::window_set_window_buttons_offset, int(MAIN_WINDOW_ID));
	ClassDB::bind_method("window_get_safe_title_margins", &DisplayServer::window_get_safe_title_margins, int(MAIN_WINDOW_ID));
	ClassDB::bind_method("window_request_attention", &DisplayServer::window_request_attention, int(MAIN_WINDOW_ID));
	ClassDB::bind_method("window_move_to_foreground", &DisplayServer::window_move_to_foreground, int(MAIN_WINDOW_ID));
	ClassDB::bind_method("window_is_focused", &DisplayServer::window_is_focused, int(MAIN_WINDOW_ID));
	ClassDB::bind_method("window_can_draw", &DisplayServer::window_can_draw, int(MAIN_WINDOW_ID));
	// This and window_set_exclusive have no default window, so a call that leaves out an argument
	// fails instead of falling back to the main window.
	ClassDB::bind_method("window_set_transient", &DisplayServer::window_set_transient);
	ClassDB::bind_method("window_set_exclusive", &DisplayServer::window_set_exclusive);
	ClassDB::bind_method("window_set_ime_active", &DisplayServer::window_set_ime_active, int(MAIN_WINDOW_ID));
	ClassDB::bind_method("window_set_ime_position", &DisplayServer::window_set_ime_position, int(MAIN_WINDOW_ID));
	ClassDB::bind_method("window_set_vsync_mode", &DisplayServer::window_set_vsync_mode, int(MAIN_WINDOW_ID));
	ClassDB::bind_method("window_get_vsync_mode", &DisplayServer::window_get_vsync_mode, int(MAIN_WINDOW_ID));
	ClassDB::bind_method("window_is_maximize_allowed", &DisplayServer::window_is_maximize_allowed, int(MAIN_WINDOW_ID));
	// The two title double-click queries take no window default either; they stand apart from the
	// per-window methods on both sides.
	ClassDB::bind_method("window_maximize_on_title_dbl_click", &DisplayServer::window_maximize_on_title_dbl_click);
	ClassDB::bind_method("window_minimize_on_title_dbl_click", &DisplayServer::window_minimize_on_title_dbl_click);
	ClassDB::bind_method("window_start_drag", &DisplayServer::window_start_drag, int(MAIN_WINDOW_ID));
	ClassDB::bind_method("window_start_resize", &DisplayServer::window_start_resize, int(MAIN_WINDOW_ID));

	// Text input and virtual keyboard.
	ClassDB::bind_method("ime_get_selection", &DisplayServer::ime_get_selection);
	ClassDB::bind_method("ime_get_text", &DisplayServer::ime_get_text);
	// Only what precedes these five defaults is required. They are an empty Rect2, the keyboard
	// type and three times -1, so choosing a keyboard type means passing a rectangle first, even
	// an empty one. The type is given as an integer because published enum constants reach scripts
	// as integers.
	ClassDB::bind_method("virtual_keyboard_show", &DisplayServer::virtual_keyboard_show, Rect2(), int(KEYBOARD_TYPE_DEFAULT), -1, -1, -1);
	ClassDB::bind_method("virtual_keyboard_hide", &DisplayServer::virtual_keyboard_hide);
	ClassDB::bind_method("virtual_keyboard_get_height", &DisplayServer::virtual_keyboard_get_height);
	ClassDB::bind_method("has_hardware_keyboard", &DisplayServer::has_hardware_keyboard);

	// Cursor.
	ClassDB::bind_method("cursor_set_shape", &DisplayServer::cursor_set_shape);
	ClassDB::bind_method("cursor_get_shape", &DisplayServer::cursor_get_shape);
	// The image comes first and must be given; the shape falls back to CURSOR_ARROW and the last
	// argument to Vector2(), which is (0, 0). Passing another vector requires naming the shape as
	// well.
	ClassDB::bind_method("cursor_set_custom_image", &DisplayServer::cursor_set_custom_image, int(CURSOR_ARROW), Vector2());

	// Dialogs and focus.
	ClassDB::bind_method("get_swap_cancel_ok", &DisplayServer::get_swap_cancel_ok);
	ClassDB::bind_method("enable_for_stealing_focus", &DisplayServer::enable_for_stealing_focus);
	// The dialog methods have no defaults, so a script must supply every argument, including any
	// callback. Message, text input and file dialogs each have a feature constant of their own, so
	// support for one says nothing about the others.
	ClassDB::bind_method("dialog_show", &DisplayServer::dialog_show);
	ClassDB::bind_method("dialog_input_text", &DisplayServer::dialog_input_text);
	ClassDB::bind_method("file_dialog_show", &DisplayServer::file_dialog_show);
	ClassDB::bind_method("file_dialog_with_options_show", &DisplayServer::file_dialog_with_options_show);

	// Beep, keyboard layouts and the emoji picker.
	ClassDB::bind_method("beep", &DisplayServer::beep);
	ClassDB::bind_method("keyboard_get_layout_count", &DisplayServer::keyboard_get_layout_count);
	ClassDB::bind_method("keyboard_get_current_layout", &DisplayServer::keyboard_get_current_layout);
	ClassDB::bind_method("keyboard_set_current_layout", &DisplayServer::keyboard_set_current_layout);
	ClassDB::bind_method("keyboard_get_layout_language", &DisplayServer::keyboard_get_layout_language);
	ClassDB::bind_method("keyboard_get_layout_name", &DisplayServer::keyboard_get_layout_name);
	ClassDB::bind_method("keyboard_get_keycode_from_physical", &DisplayServer::keyboard_get_keycode_from_physical);
	ClassDB::bind_method("keyboard_get_label_from_physical", &DisplayServer::keyboard_get_label_from_physical);
	ClassDB::bind_method("show_emoji_and_symbol_picker", &DisplayServer::show_emoji_and_symbol_picker);

	// Event processing.
	ClassDB::bind_method("process_events", &DisplayServer::process_events);
	ClassDB::bind_method("force_process_and_drop_events", &DisplayServer::force_process_and_drop_events);

	// Application icon.
	ClassDB::bind_method("set_native_icon", &DisplayServer::set_native_icon);
	// FEATURE_ICON and FEATURE_NATIVE_ICON are separate constants, so the two icon setters may be
	// supported independently of each other.
	ClassDB::bind_method("set_icon", &DisplayServer::set_icon);

	// Status indicators.
	ClassDB::bind_method("create_status_indicator", &DisplayServer::create_status_indicator);
	// Unlike windows, indicators have no default id, so a script has to keep track of which one it
	// means.
	ClassDB::bind_method("status_indicator_set_icon", &DisplayServer::status_indicator_set_icon);
	ClassDB::bind_method("status_indicator_set_tooltip", &DisplayServer::status_indicator_set_tooltip);
	ClassDB::bind_method("status_indicator_set_menu", &DisplayServer::status_indicator_set_menu);
	ClassDB::bind_method("status_indicator_set_callback", &DisplayServer::status_indicator_set_callback);
	ClassDB::bind_method("status_indicator_get_rect", &DisplayServer::status_indicator_get_rect);
	ClassDB::bind_method("delete_status_indicator", &DisplayServer::delete_status_indicator);

	// Tablet drivers.
	ClassDB::bind_method("tablet_get_driver_count", &DisplayServer::tablet_get_driver_count);
	ClassDB::bind_method("tablet_get_driver_name", &DisplayServer::tablet_get_driver_name);
	ClassDB::bind_method("tablet_get_current_driver", &DisplayServer::tablet_get_current_driver);
	ClassDB::bind_method("tablet_set_current_driver", &DisplayServer::tablet_set_current_driver);

	// Transparency.
	ClassDB::bind_method("is_window_transparency_available", &DisplayServer::is_window_transparency_available);

	// Additional outputs: the base class's own, shared by every server.
	ClassDB::bind_method("register_additional_output", &DisplayServer::register_additional_output);
	ClassDB::bind_method("unregister_additional_output", &DisplayServer::unregister_additional_output);
	ClassDB::bind_method("has_additional_outputs", &DisplayServer::has_additional_outputs);

	// Tables start here, after the methods. They are written by hand: an enumerator added in the
	// header stays unknown to scripts until it is listed, with no compile error. Inserting one in
	// the middle of an enum shifts later values, and scripts that stored raw numbers will then
	// mean something else. Some of these features, such as FEATURE_SUBWINDOWS and
	// FEATURE_SWAP_BUFFERS, can be queried from scripts although the operations themselves are not
	// bound.
	VEXON_DS_CONSTANTS("DisplayServer.Feature",
			VEXON_DS_C(FEATURE_GLOBAL_MENU), VEXON_DS_C(FEATURE_SUBWINDOWS), VEXON_DS_C(FEATURE_TOUCHSCREEN),
			VEXON_DS_C(FEATURE_MOUSE), VEXON_DS_C(FEATURE_MOUSE_WARP), VEXON_DS_C(FEATURE_CLIPBOARD),
			VEXON_DS_C(FEATURE_VIRTUAL_KEYBOARD), VEXON_DS_C(FEATURE_CURSOR_SHAPE), VEXON_DS_C(FEATURE_CUSTOM_CURSOR_SHAPE),
			VEXON_DS_C(FEATURE_NATIVE_DIALOG), VEXON_DS_C(FEATURE_IME), VEXON_DS_C(FEATURE_WINDOW_TRANSPARENCY),
			VEXON_DS_C(FEATURE_HIDPI), VEXON_DS_C(FEATURE_ICON), VEXON_DS_C(FEATURE_NATIVE_ICON),
			VEXON_DS_C(FEATURE_ORIENTATION), VEXON_DS_C(FEATURE_SWAP_BUFFERS), VEXON_DS_C(FEATURE_CLIPBOARD_PRIMARY),
			VEXON_DS_C(FEATURE_TEXT_TO_SPEECH), VEXON_DS_C(FEATURE_EXTEND_TO_TITLE), VEXON_DS_C(FEATURE_SCREEN_CAPTURE),
			VEXON_DS_C(FEATURE_STATUS_INDICATOR), VEXON_DS_C(FEATURE_NATIVE_HELP), VEXON_DS_C(FEATURE_NATIVE_DIALOG_INPUT),
			VEXON_DS_C(FEATURE_NATIVE_DIALOG_FILE), VEXON_DS_C(FEATURE_NATIVE_DIALOG_FILE_EXTRA), VEXON_DS_C(FEATURE_WINDOW_DRAG),
			VEXON_DS_C(FEATURE_SCREEN_EXCLUDE_FROM_CAPTURE), VEXON_DS_C(FEATURE_WINDOW_EMBEDDING),
			VEXON_DS_C(FEATURE_NATIVE_DIALOG_FILE_MIME), VEXON_DS_C(FEATURE_EMOJI_AND_SYMBOL_PICKER));
	// MOUSE_MODE_MAX is published along with the real modes. It is an upper bound, not a mode to
	// set, and it moves when a mode is added before it.
	VEXON_DS_CONSTANTS("DisplayServer.MouseMode",
			VEXON_DS_C(MOUSE_MODE_VISIBLE), VEXON_DS_C(MOUSE_MODE_HIDDEN), VEXON_DS_C(MOUSE_MODE_CAPTURED),
			VEXON_DS_C(MOUSE_MODE_CONFINED), VEXON_DS_C(MOUSE_MODE_CONFINED_HIDDEN), VEXON_DS_C(MOUSE_MODE_MAX));
	// These seven belong to none of the enums cast at the top: they are special screen numbers and
	// ids, used where a plain integer is expected. SCREEN_OF_MAIN_WINDOW and MAIN_WINDOW_ID are
	// the same constants that serve as defaults above, so changing either one changes both the
	// published value and the default.
	VEXON_DS_CONSTANTS("",
			VEXON_DS_C(SCREEN_WITH_MOUSE_FOCUS), VEXON_DS_C(SCREEN_WITH_KEYBOARD_FOCUS), VEXON_DS_C(SCREEN_PRIMARY),
			VEXON_DS_C(SCREEN_OF_MAIN_WINDOW), VEXON_DS_C(MAIN_WINDOW_ID), VEXON_DS_C(INVALID_WINDOW_ID),
			VEXON_DS_C(INVALID_INDICATOR_ID));
	// These names share the SCREEN_ prefix with the screen numbers in the previous table but are
	// orientations. screen_set_orientation takes one of each, the orientation first.
	VEXON_DS_CONSTANTS("DisplayServer.ScreenOrientation",
			VEXON_DS_C(SCREEN_LANDSCAPE), VEXON_DS_C(SCREEN_PORTRAIT), VEXON_DS_C(SCREEN_REVERSE_LANDSCAPE),
			VEXON_DS_C(SCREEN_REVERSE_PORTRAIT), VEXON_DS_C(SCREEN_SENSOR_LANDSCAPE), VEXON_DS_C(SCREEN_SENSOR_PORTRAIT),
			VEXON_DS_C(SCREEN_SENSOR));
	// KEYBOARD_TYPE_DEFAULT is also the default type of virtual_keyboard_show, so leaving the type
	// out equals passing this constant.
	VEXON_DS_CONSTANTS("DisplayServer.VirtualKeyboardType",
			VEXON_DS_C(KEYBOARD_TYPE_DEFAULT), VEXON_DS_C(KEYBOARD_TYPE_MULTILINE), VEXON_DS_C(KEYBOARD_TYPE_NUMBER),
			VEXON_DS_C(KEYBOARD_TYPE_NUMBER_DECIMAL), VEXON_DS_C(KEYBOARD_TYPE_PHONE), VEXON_DS_C(KEYBOARD_TYPE_EMAIL_ADDRESS),
			VEXON_DS_C(KEYBOARD_TYPE_PASSWORD), VEXON_DS_C(KEYBOARD_TYPE_URL));
	// Eighteen entries, so the helper runs i from 0 to 17 and ends with CURSOR_MAX, a bound and
	// not a shape that can be shown.
	VEXON_DS_CONSTANTS("DisplayServer.CursorShape",
			VEXON_DS_C(CURSOR_ARROW), VEXON_DS_C(CURSOR_IBEAM), VEXON_DS_C(CURSOR_POINTING_HAND), VEXON_DS_C(CURSOR_CROSS),
			VEXON_DS_C(CURSOR_WAIT), VEXON_DS_C(CURSOR_BUSY), VEXON_DS_C(CURSOR_DRAG), VEXON_DS_C(CURSOR_CAN_DROP),
			VEXON_DS_C(CURSOR_FORBIDDEN), VEXON_DS_C(CURSOR_VSIZE), VEXON_DS_C(CURSOR_HSIZE), VEXON_DS_C(CURSOR_BDIAGSIZE),
			VEXON_DS_C(CURSOR_FDIAGSIZE), VEXON_DS_C(CURSOR_MOVE), VEXON_DS_C(CURSOR_VSPLIT), VEXON_DS_C(CURSOR_HSPLIT),
			VEXON_DS_C(CURSOR_HELP), VEXON_DS_C(CURSOR_MAX));
	// No MAX entry is listed for this enum, so scripts have no published bound to loop up to and
	// must name the modes they want.
	VEXON_DS_CONSTANTS("DisplayServer.FileDialogMode",
			VEXON_DS_C(FILE_DIALOG_MODE_OPEN_FILE), VEXON_DS_C(FILE_DIALOG_MODE_OPEN_FILES), VEXON_DS_C(FILE_DIALOG_MODE_OPEN_DIR),
			VEXON_DS_C(FILE_DIALOG_MODE_OPEN_ANY), VEXON_DS_C(FILE_DIALOG_MODE_SAVE_FILE));
	VEXON_DS_CONSTANTS("DisplayServer.WindowMode",
			VEXON_DS_C(WINDOW_MODE_WINDOWED), VEXON_DS_C(WINDOW_MODE_MINIMIZED), VEXON_DS_C(WINDOW_MODE_MAXIMIZED),
			VEXON_DS_C(WINDOW_MODE_FULLSCREEN), VEXON_DS_C(WINDOW_MODE_EXCLUSIVE_FULLSCREEN));
	// WINDOW_FLAG_MAX closes the list as a bound; the ten names before it are the flags to use
	// with window_set_flag and window_get_flag.
	VEXON_DS_CONSTANTS("DisplayServer.WindowFlags",
			VEXON_DS_C(WINDOW_FLAG_RESIZE_DISABLED), VEXON_DS_C(WINDOW_FLAG_BORDERLESS), VEXON_DS_C(WINDOW_FLAG_ALWAYS_ON_TOP),
			VEXON_DS_C(WINDOW_FLAG_TRANSPARENT), VEXON_DS_C(WINDOW_FLAG_NO_FOCUS), VEXON_DS_C(WINDOW_FLAG_POPUP),
			VEXON_DS_C(WINDOW_FLAG_EXTEND_TO_TITLE), VEXON_DS_C(WINDOW_FLAG_MOUSE_PASSTHROUGH), VEXON_DS_C(WINDOW_FLAG_SHARP_CORNERS),
			VEXON_DS_C(WINDOW_FLAG_EXCLUDE_FROM_CAPTURE), VEXON_DS_C(WINDOW_FLAG_MAX));
	VEXON_DS_CONSTANTS("DisplayServer.WindowEvent",
			VEXON_DS_C(WINDOW_EVENT_MOUSE_ENTER), VEXON_DS_C(WINDOW_EVENT_MOUSE_EXIT), VEXON_DS_C(WINDOW_EVENT_FOCUS_IN),
			VEXON_DS_C(WINDOW_EVENT_FOCUS_OUT), VEXON_DS_C(WINDOW_EVENT_CLOSE_REQUEST), VEXON_DS_C(WINDOW_EVENT_GO_BACK_REQUEST),
			VEXON_DS_C(WINDOW_EVENT_DPI_CHANGE), VEXON_DS_C(WINDOW_EVENT_TITLEBAR_CHANGE));
	// Eight edges and corners for window_start_resize, followed by WINDOW_EDGE_MAX as the bound.
	// There is no centre entry: the list goes from the left edge straight to the right one.
	VEXON_DS_CONSTANTS("DisplayServer.WindowResizeEdge",
			VEXON_DS_C(WINDOW_EDGE_TOP_LEFT), VEXON_DS_C(WINDOW_EDGE_TOP), VEXON_DS_C(WINDOW_EDGE_TOP_RIGHT),
			VEXON_DS_C(WINDOW_EDGE_LEFT), VEXON_DS_C(WINDOW_EDGE_RIGHT), VEXON_DS_C(WINDOW_EDGE_BOTTOM_LEFT),
			VEXON_DS_C(WINDOW_EDGE_BOTTOM), VEXON_DS_C(WINDOW_EDGE_BOTTOM_RIGHT), VEXON_DS_C(WINDOW_EDGE_MAX));
	VEXON_DS_CONSTANTS("DisplayServer.VSyncMode",
			VEXON_DS_C(VSYNC_DISABLED), VEXON_DS_C(VSYNC_ENABLED), VEXON_DS_C(VSYNC_ADAPTIVE), VEXON_DS_C(VSYNC_MAILBOX));
	// These names carry no common prefix, so the enum name passed here is the only thing that
	// groups them for scripts. They choose what window_get_native_handle returns, and that choice
	// has no default.
	VEXON_DS_CONSTANTS("DisplayServer.HandleType",
			VEXON_DS_C(DISPLAY_HANDLE), VEXON_DS_C(WINDOW_HANDLE), VEXON_DS_C(WINDOW_VIEW), VEXON_DS_C(OPENGL_CONTEXT),
			VEXON_DS_C(EGL_DISPLAY), VEXON_DS_C(EGL_CONFIG));
	// The last table closes the registration; the macros are undefined right after the function,
	// so a further table has to go above that point.
	VEXON_DS_CONSTANTS("DisplayServer.TTSUtteranceEvent",
			VEXON_DS_C(TTS_UTTERANCE_STARTED), VEXON_DS_C(TTS_UTTERANCE_ENDED), VEXON_DS_C(TTS_UTTERANCE_CANCELED),
			VEXON_DS_C(TTS_UTTERANCE_BOUNDARY));
}

#undef VEXON_DS_CONSTANTS
#undef VEXON_DS_C
