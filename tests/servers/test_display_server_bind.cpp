// DisplayServer's script face, checked against the table of what scripts may rely on: every
// method in registration order with its argument count, default count, result and
// const-ness; the defaults' values; the constants and enums; and calls by name landing on
// the running server.

#include "servers/display_server.h"

#include "core/object/class_db.h"
#include "core/object/method_bind.h"
#include "servers/display_server_headless.h"
#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
// kind: 'R' a result, const; 'r' a result, not const; '-' no result, not const; 'c' no
// result, const.
struct BoundMethod {
	// Serves twice: it is compared with the method registered at the same position, and it is the
	// key for fetching that method's MethodBind.
	const char *name;
	int arguments;
	// Defaults belong to the trailing arguments, which the argument count includes. tts_speak has
	// 7 arguments and 5 defaults, so a script must pass 2 and may leave out those at index 2 to 6.
	int defaults;
	char kind;
};

// clang-format off
const BoundMethod bound_methods[] = {
	{ "has_feature", 1, 0, 'R' }, { "get_name", 0, 0, 'R' }, { "help_set_search_callbacks", 2, 0, '-' },

	{ "global_menu_set_popup_callbacks", 3, 0, '-' }, { "global_menu_add_submenu_item", 4, 1, 'r' },
	{ "global_menu_add_item", 7, 5, 'r' }, { "global_menu_add_check_item", 7, 5, 'r' },
	{ "global_menu_add_icon_item", 8, 5, 'r' }, { "global_menu_add_icon_check_item", 8, 5, 'r' },
	{ "global_menu_add_radio_check_item", 7, 5, 'r' }, { "global_menu_add_icon_radio_check_item", 8, 5, 'r' },
	{ "global_menu_add_multistate_item", 9, 5, 'r' }, { "global_menu_add_separator", 2, 1, 'r' },
	{ "global_menu_get_item_index_from_text", 2, 0, 'R' }, { "global_menu_get_item_index_from_tag", 2, 0, 'R' },
	{ "global_menu_is_item_checked", 2, 0, 'R' }, { "global_menu_is_item_checkable", 2, 0, 'R' },
	{ "global_menu_is_item_radio_checkable", 2, 0, 'R' }, { "global_menu_get_item_callback", 2, 0, 'R' },
	{ "global_menu_get_item_key_callback", 2, 0, 'R' }, { "global_menu_get_item_tag", 2, 0, 'R' },
	{ "global_menu_get_item_text", 2, 0, 'R' }, { "global_menu_get_item_submenu", 2, 0, 'R' },
	{ "global_menu_get_item_accelerator", 2, 0, 'R' }, { "global_menu_is_item_disabled", 2, 0, 'R' },
	{ "global_menu_is_item_hidden", 2, 0, 'R' }, { "global_menu_get_item_tooltip", 2, 0, 'R' },
	{ "global_menu_get_item_state", 2, 0, 'R' }, { "global_menu_get_item_max_states", 2, 0, 'R' },
	{ "global_menu_get_item_icon", 2, 0, 'R' }, { "global_menu_get_item_indentation_level", 2, 0, 'R' },
	{ "global_menu_set_item_checked", 3, 0, '-' }, { "global_menu_set_item_checkable", 3, 0, '-' },
	{ "global_menu_set_item_radio_checkable", 3, 0, '-' }, { "global_menu_set_item_callback", 3, 0, '-' },
	{ "global_menu_set_item_hover_callbacks", 3, 0, '-' }, { "global_menu_set_item_key_callback", 3, 0, '-' },
	{ "global_menu_set_item_tag", 3, 0, '-' }, { "global_menu_set_item_text", 3, 0, '-' },
	{ "global_menu_set_item_submenu", 3, 0, '-' }, { "global_menu_set_item_accelerator", 3, 0, '-' },
	{ "global_menu_set_item_disabled", 3, 0, '-' }, { "global_menu_set_item_hidden", 3, 0, '-' },
	{ "global_menu_set_item_tooltip", 3, 0, '-' }, { "global_menu_set_item_state", 3, 0, '-' },
	{ "global_menu_set_item_max_states", 3, 0, '-' }, { "global_menu_set_item_icon", 3, 0, '-' },
	{ "global_menu_set_item_indentation_level", 3, 0, '-' }, { "global_menu_get_item_count", 1, 0, 'R' },
	{ "global_menu_remove_item", 2, 0, '-' }, { "global_menu_clear", 1, 0, '-' },
	{ "global_menu_get_system_menu_roots", 0, 0, 'R' },

	{ "tts_is_speaking", 0, 0, 'R' }, { "tts_is_paused", 0, 0, 'R' }, { "tts_get_voices", 0, 0, 'R' },
	{ "tts_get_voices_for_language", 1, 0, 'R' }, { "tts_speak", 7, 5, '-' }, { "tts_pause", 0, 0, '-' },
	{ "tts_resume", 0, 0, '-' }, { "tts_stop", 0, 0, '-' }, { "tts_set_utterance_callback", 2, 0, '-' },
	{ "_tts_post_utterance_event", 3, 0, '-' },

	{ "is_dark_mode_supported", 0, 0, 'R' }, { "is_dark_mode", 0, 0, 'R' }, { "get_accent_color", 0, 0, 'R' },
	{ "get_base_color", 0, 0, 'R' }, { "set_system_theme_change_callback", 1, 0, '-' },

	{ "mouse_set_mode", 1, 0, '-' }, { "mouse_get_mode", 0, 0, 'R' }, { "warp_mouse", 1, 0, '-' },
	{ "mouse_get_position", 0, 0, 'R' }, { "mouse_get_button_state", 0, 0, 'R' },

	{ "clipboard_set", 1, 0, '-' }, { "clipboard_get", 0, 0, 'R' }, { "clipboard_get_image", 0, 0, 'R' },
	{ "clipboard_has", 0, 0, 'R' }, { "clipboard_has_image", 0, 0, 'R' }, { "clipboard_set_primary", 1, 0, '-' },
	{ "clipboard_get_primary", 0, 0, 'R' },

	{ "get_display_cutouts", 0, 0, 'R' }, { "get_display_safe_area", 0, 0, 'R' }, { "get_screen_count", 0, 0, 'R' },
	{ "get_primary_screen", 0, 0, 'R' }, { "get_keyboard_focus_screen", 0, 0, 'R' }, { "get_screen_from_rect", 1, 0, 'R' },
	{ "screen_get_position", 1, 1, 'R' }, { "screen_get_size", 1, 1, 'R' }, { "screen_get_usable_rect", 1, 1, 'R' },
	{ "screen_get_dpi", 1, 1, 'R' }, { "screen_get_scale", 1, 1, 'R' }, { "is_touchscreen_available", 0, 0, 'R' },
	{ "screen_get_max_scale", 0, 0, 'R' }, { "screen_get_refresh_rate", 1, 1, 'R' }, { "screen_get_pixel", 1, 0, 'R' },
	{ "screen_get_image", 1, 1, 'R' }, { "screen_get_image_rect", 1, 0, 'R' }, { "screen_set_orientation", 2, 1, '-' },
	{ "screen_get_orientation", 1, 1, 'R' }, { "screen_set_keep_on", 1, 0, '-' }, { "screen_is_kept_on", 0, 0, 'R' },

	{ "get_window_list", 0, 0, 'R' }, { "get_window_at_screen_position", 1, 0, 'R' },
	{ "window_get_native_handle", 2, 1, 'R' }, { "window_get_active_popup", 0, 0, 'R' },
	{ "window_set_popup_safe_rect", 2, 0, '-' }, { "window_get_popup_safe_rect", 1, 0, 'R' },
	{ "window_set_title", 2, 1, '-' }, { "window_get_title_size", 2, 1, 'R' },
	{ "window_set_mouse_passthrough", 2, 1, '-' }, { "window_get_current_screen", 1, 1, 'R' },
	{ "window_set_current_screen", 2, 1, '-' }, { "window_get_position", 1, 1, 'R' },
	{ "window_get_position_with_decorations", 1, 1, 'R' }, { "window_set_position", 2, 1, '-' },
	{ "window_get_size", 1, 1, 'R' }, { "window_set_size", 2, 1, '-' },
	{ "window_set_rect_changed_callback", 2, 1, '-' }, { "window_set_window_event_callback", 2, 1, '-' },
	{ "window_set_input_event_callback", 2, 1, '-' }, { "window_set_input_text_callback", 2, 1, '-' },
	{ "window_set_drop_files_callback", 2, 1, '-' }, { "window_get_attached_instance_id", 1, 1, 'R' },
	{ "window_get_max_size", 1, 1, 'R' }, { "window_set_max_size", 2, 1, '-' },
	{ "window_get_min_size", 1, 1, 'R' }, { "window_set_min_size", 2, 1, '-' },
	{ "window_get_size_with_decorations", 1, 1, 'R' }, { "window_get_mode", 1, 1, 'R' },
	{ "window_set_mode", 2, 1, '-' }, { "window_set_flag", 3, 1, '-' }, { "window_get_flag", 2, 1, 'R' },
	{ "window_set_window_buttons_offset", 2, 1, '-' }, { "window_get_safe_title_margins", 1, 1, 'R' },
	{ "window_request_attention", 1, 1, '-' }, { "window_move_to_foreground", 1, 1, '-' },
	{ "window_is_focused", 1, 1, 'R' }, { "window_can_draw", 1, 1, 'R' }, { "window_set_transient", 2, 0, '-' },
	{ "window_set_exclusive", 2, 0, '-' }, { "window_set_ime_active", 2, 1, '-' },
	{ "window_set_ime_position", 2, 1, '-' }, { "window_set_vsync_mode", 2, 1, '-' },
	{ "window_get_vsync_mode", 1, 1, 'R' }, { "window_is_maximize_allowed", 1, 1, 'R' },
	{ "window_maximize_on_title_dbl_click", 0, 0, 'R' }, { "window_minimize_on_title_dbl_click", 0, 0, 'R' },
	{ "window_start_drag", 1, 1, '-' }, { "window_start_resize", 2, 1, '-' },

	{ "ime_get_selection", 0, 0, 'R' }, { "ime_get_text", 0, 0, 'R' }, { "virtual_keyboard_show", 6, 5, '-' },
	{ "virtual_keyboard_hide", 0, 0, '-' }, { "virtual_keyboard_get_height", 0, 0, 'R' },
	{ "has_hardware_keyboard", 0, 0, 'R' },

	{ "cursor_set_shape", 1, 0, '-' }, { "cursor_get_shape", 0, 0, 'R' }, { "cursor_set_custom_image", 3, 2, '-' },

	{ "get_swap_cancel_ok", 0, 0, 'r' }, { "enable_for_stealing_focus", 1, 0, '-' }, { "dialog_show", 4, 0, 'r' },
	{ "dialog_input_text", 4, 0, 'r' }, { "file_dialog_show", 7, 0, 'r' }, { "file_dialog_with_options_show", 9, 0, 'r' },

	{ "beep", 0, 0, 'c' }, { "keyboard_get_layout_count", 0, 0, 'R' }, { "keyboard_get_current_layout", 0, 0, 'R' },
	{ "keyboard_set_current_layout", 1, 0, '-' }, { "keyboard_get_layout_language", 1, 0, 'R' },
	{ "keyboard_get_layout_name", 1, 0, 'R' }, { "keyboard_get_keycode_from_physical", 1, 0, 'R' },
	{ "keyboard_get_label_from_physical", 1, 0, 'R' }, { "show_emoji_and_symbol_picker", 0, 0, 'c' },

	{ "process_events", 0, 0, '-' }, { "force_process_and_drop_events", 0, 0, '-' },

	{ "set_native_icon", 1, 0, '-' }, { "set_icon", 1, 0, '-' },

	{ "create_status_indicator", 3, 0, 'r' }, { "status_indicator_set_icon", 2, 0, '-' },
	{ "status_indicator_set_tooltip", 2, 0, '-' }, { "status_indicator_set_menu", 2, 0, '-' },
	{ "status_indicator_set_callback", 2, 0, '-' }, { "status_indicator_get_rect", 1, 0, 'R' },
	{ "delete_status_indicator", 1, 0, '-' },

	{ "tablet_get_driver_count", 0, 0, 'R' }, { "tablet_get_driver_name", 1, 0, 'R' },
	{ "tablet_get_current_driver", 0, 0, 'R' }, { "tablet_set_current_driver", 1, 0, '-' },

	{ "is_window_transparency_available", 0, 0, 'R' },

	{ "register_additional_output", 1, 0, '-' }, { "unregister_additional_output", 1, 0, '-' },
	{ "has_additional_outputs", 0, 0, 'R' },
};
// clang-format on
static_assert(std::size(bound_methods) == 191, "The script face has 191 methods.");

// The temporary from utf8() ends with the return statement, so its text is copied out first.
// StringName values are passed here too and convert to String on the way in.
std::string bind_text(const String &p_string) {
	return p_string.utf8().get_data();
}

class DisplayServerScriptApi : public testing::Test {
protected:
	// Runs before each test, so within one process the class is registered several times. The
	// exact counts checked below rely on a repeated registration adding nothing.
	void SetUp() override { ClassDB::register_abstract_class<DisplayServer>(); }
};
} // namespace

TEST_F(DisplayServerScriptApi, MethodsAreRegisteredInOrderWithTheirShapes) {
	List<MethodInfo> methods;
	// The last argument leaves out inherited methods, so those of Object do not count towards the
	// 191.
	ClassDB::get_method_list("DisplayServer", &methods, true);
	// Must stop the test on a mismatch: the loop takes one table row per listed method and would
	// run past the end of bound_methods if the list were longer. The static_assert holds the table
	// to the same number.
	ASSERT_EQ(methods.size(), 191);
	int index = 0;
	for (const MethodInfo &info : methods) {
		// Rows are matched by position, so a method registered out of its place fails here even
		// when its shape is right.
		const BoundMethod &row = bound_methods[index++];
		SCOPED_TRACE(row.name);
		EXPECT_EQ(bind_text(info.name), row.name);
		const MethodBind *bind = ClassDB::get_method("DisplayServer", row.name);
		ASSERT_NE(bind, nullptr);
		EXPECT_EQ(bind->get_argument_count(), row.arguments);
		EXPECT_EQ(bind->get_default_argument_count(), row.defaults);
		EXPECT_EQ(bind->has_return(), row.kind == 'R' || row.kind == 'r');
		EXPECT_EQ(bind->is_const(), row.kind == 'R' || row.kind == 'c');
		EXPECT_EQ(bind->get_hint_flags(), uint32_t(METHOD_FLAGS_DEFAULT));
		EXPECT_FALSE(bind->is_vararg());
		EXPECT_FALSE(bind->is_static());
		for (int arg = 0; arg < row.arguments; arg++) {
			EXPECT_TRUE(bind->get_argument_info(arg).name.is_empty());
		}
		// The window and screen rules: a single default on a trailing window or screen id.
		if (row.defaults == 1 && std::string(row.name).rfind("window_", 0) == 0) {
			// Searching with rfind at position 0 can match only at the start, so the condition
			// tests for a prefix. The default sits on the last argument: window_set_flag has 3
			// arguments, so index 2 must hold 0, the value of MAIN_WINDOW_ID.
			EXPECT_EQ(bind->get_default_argument(row.arguments - 1), Variant(0));
		} else if (row.defaults == 1 && std::string(row.name).rfind("screen_", 0) == 0) {
			// The value -1 equals SCREEN_OF_MAIN_WINDOW. For screen_set_orientation, with 2
			// arguments, it is expected at index 1.
			EXPECT_EQ(bind->get_default_argument(row.arguments - 1), Variant(-1));
		}
	}
	// These names must not be found. create_sub_window and swap_buffers are methods of the C++
	// class that scripts cannot reach, so a binding added for either of them is caught here.
	EXPECT_EQ(ClassDB::get_method("DisplayServer", "create_sub_window"), nullptr);
	EXPECT_EQ(ClassDB::get_method("DisplayServer", "swap_buffers"), nullptr);
	EXPECT_EQ(ClassDB::get_method("DisplayServer", "mouse_set_mode_override"), nullptr);
}

TEST_F(DisplayServerScriptApi, DefaultsHaveTheirTypesAndValues) {
	struct Row {
		const char *method;
		std::vector<Variant> defaults;
	};
	// The three item rows share five defaults, but these start at different indexes because the
	// methods differ in required arguments: at 2 for global_menu_add_item with 7 arguments, at 3
	// for the icon variant with 8 and at 4 for the multistate one with 9.
	const Row rows[] = {
		{ "global_menu_add_item", { Callable(), Callable(), Variant(), 0, -1 } },
		{ "global_menu_add_icon_radio_check_item", { Callable(), Callable(), Variant(), 0, -1 } },
		{ "global_menu_add_multistate_item", { Callable(), Callable(), Variant(), 0, -1 } },
		{ "global_menu_add_separator", { -1 } },
		{ "tts_speak", { 50, 1.0, 1.0, 0, false } },
		{ "virtual_keyboard_show", { Rect2(), 0, -1, -1, -1 } },
		{ "cursor_set_custom_image", { 0, Vector2() } },
	};
	for (const Row &row : rows) {
		SCOPED_TRACE(row.method);
		const MethodBind *bind = ClassDB::get_method("DisplayServer", row.method);
		ASSERT_NE(bind, nullptr);
		// Index of the first argument with a default. cursor_set_custom_image has 3 arguments and
		// 2 defaults, so its values are read from index 1 and 2.
		const int first = bind->get_argument_count() - int(row.defaults.size());
		for (size_t i = 0; i < row.defaults.size(); i++) {
			const Variant value = bind->get_default_argument(first + int(i));
			// The type is checked on its own, so that a default of the wrong kind is reported as
			// such. In tts_speak the 50 must be an integer, both 1.0 values floats and the last
			// one a bool.
			EXPECT_EQ(value.get_type(), row.defaults[i].get_type()) << "default " << i;
			EXPECT_EQ(value, row.defaults[i]) << "default " << i;
		}
	}
}

TEST_F(DisplayServerScriptApi, EnumArgumentsCarryTheirQualifiedEnumName) {
	const PropertyInfo shape = ClassDB::get_method("DisplayServer", "cursor_set_shape")->get_argument_info(0);
	// To a script an enum argument is an integer. The enum it belongs to travels beside the type
	// in class_name, joined to the owning class by a dot and not by the C++ double colon.
	EXPECT_EQ(shape.type, Variant::INT);
	EXPECT_EQ(bind_text(shape.class_name), "DisplayServer.CursorShape");
	EXPECT_EQ(shape.usage, 65542u);
	const PropertyInfo mode = ClassDB::get_method("DisplayServer", "window_get_mode")->get_return_info();
	EXPECT_EQ(bind_text(mode.class_name), "DisplayServer.WindowMode");
}

TEST_F(DisplayServerScriptApi, ConstantsAndEnumsAreTheTableOfValues) {
	List<String> constants;
	ClassDB::get_integer_constant_list("DisplayServer", &constants, true);
	// This is the sum of the counts in groups. It must hold before the walk below, which steps one
	// iterator 129 times and would run off the end of a shorter list.
	ASSERT_EQ(constants.size(), 129);
	struct Group {
		const char *enum_name; // Empty: plain class constants.
		int count;
	};
	// Registration order: two enums, the plain constants, then the other eleven enums.
	const Group groups[] = { { "Feature", 31 }, { "MouseMode", 6 }, { "", 7 }, { "ScreenOrientation", 7 },
		{ "VirtualKeyboardType", 8 }, { "CursorShape", 18 }, { "FileDialogMode", 5 }, { "WindowMode", 5 },
		{ "WindowFlags", 11 }, { "WindowEvent", 8 }, { "WindowResizeEdge", 9 }, { "VSyncMode", 4 },
		{ "HandleType", 6 }, { "TTSUtteranceEvent", 4 } };
	// The iterator runs on from group to group without a reset, so an extra or missing constant in
	// one enum also shifts the entries of the groups after it.
	auto name = constants.begin();
	for (const Group &group : groups) {
		SCOPED_TRACE(group.enum_name);
		for (int i = 0; i < group.count; i++, ++name) {
			const StringName constant = *name;
			EXPECT_EQ(bind_text(ClassDB::get_integer_constant_enum("DisplayServer", constant, true)), group.enum_name) << bind_text(constant);
			// In the enums checked here a constant's value equals its place in the group:
			// WINDOW_FLAG_MAX is the last of 11 and has the value 10. Feature is exempt because
			// its values skip 17, and the plain constants because they include negative values
			// such as -4.
			if (group.enum_name[0] != '\0' && std::string(group.enum_name) != "Feature") {
				EXPECT_EQ(ClassDB::get_integer_constant("DisplayServer", constant), i) << bind_text(constant);
			}
		}
	}
	List<StringName> enums;
	ClassDB::get_enum_list("DisplayServer", &enums, true);
	// The 14 groups less the one for plain constants.
	EXPECT_EQ(enums.size(), 13);
	for (const StringName &enum_name : enums) {
		// WindowFlags is no exception: its constants are numbered from 0 to 10 and are not masks
		// to be combined.
		EXPECT_FALSE(ClassDB::is_enum_bitfield("DisplayServer", enum_name, true)) << bind_text(enum_name);
	}

	// Mostly values that the position rule leaves out, from Feature and the plain constants. Three
	// of the names share the value -1, so the number alone does not tell which constant is meant.
	const std::pair<const char *, int64_t> values[] = { { "FEATURE_SWAP_BUFFERS", 16 }, { "FEATURE_CLIPBOARD_PRIMARY", 18 },
		{ "FEATURE_EMOJI_AND_SYMBOL_PICKER", 31 }, { "SCREEN_WITH_MOUSE_FOCUS", -4 }, { "SCREEN_OF_MAIN_WINDOW", -1 },
		{ "MAIN_WINDOW_ID", 0 }, { "INVALID_WINDOW_ID", -1 }, { "INVALID_INDICATOR_ID", -1 }, { "WINDOW_FLAG_MAX", 10 } };
	for (const auto &value : values) {
		EXPECT_EQ(ClassDB::get_integer_constant("DisplayServer", value.first), value.second) << value.first;
	}
	List<StringName> features;
	ClassDB::get_enum_constants("DisplayServer", "Feature", &features, true);
	for (const StringName &feature : features) {
		// The last test passes the bare number 17 to has_feature and expects false, so no named
		// feature may take that value.
		EXPECT_NE(ClassDB::get_integer_constant("DisplayServer", feature), 17) << bind_text(feature);
	}
}

TEST_F(DisplayServerScriptApi, CallsByNameLandOnTheRunningServer) {
	Error error = FAILED;
	// The factory makes a concrete headless server, while the methods called below are bound on
	// DisplayServer.
	DisplayServer *server = DisplayServerHeadless::create_func("dummy", DisplayServer::WINDOW_MODE_WINDOWED, DisplayServer::VSYNC_ENABLED, 0, nullptr, Vector2i(), 0, DisplayServer::CONTEXT_ENGINE, 0, error);
	Callable::CallError call_error;
	// callp takes an array of pointers to Variants and their count, so a call without arguments
	// passes null and 0. The answer "headless" shows that a method bound on the base class reaches
	// the derived server.
	EXPECT_EQ(bind_text(server->callp("get_name", nullptr, 0, call_error)), "headless");
	// The window id is left out and its default of 0 fills in, so the call succeeds without
	// arguments. The enum result comes back as a plain integer, hence the cast.
	EXPECT_EQ(server->callp("window_get_mode", nullptr, 0, call_error), Variant(int(DisplayServer::WINDOW_MODE_MINIMIZED)));
	EXPECT_EQ(call_error.error, Callable::CallError::CALL_OK);
	// A number with no Feature name is still a valid integer argument, so the call itself succeeds
	// and answers false. The Variant is a named local because the array holds its address.
	const Variant plain_17 = 17;
	const Variant *feature_args[] = { &plain_17 };
	EXPECT_EQ(server->callp("has_feature", feature_args, 1, call_error), Variant(false));
	EXPECT_EQ(call_error.error, Callable::CallError::CALL_OK);

	const Variant window = 0;
	const Variant *one_arg[] = { &window };
	// window_set_transient takes 2 arguments and has no defaults, so a single one is refused. The
	// refusal is told through call_error, and the returned Variant is not looked at.
	server->callp("window_set_transient", one_arg, 1, call_error);
	EXPECT_EQ(call_error.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	memdelete(server);
}
