// The smaller stages of start-up phase two, each applying one group of project settings to
// the servers that phase two has just made: the display's start options, the tablet driver,
// the input devices, translations and path remaps, the text server's choice, and the
// settings that later phases read (icons, cursor, script search). main_setup2.cpp calls
// them in phase two's order.

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/input/input.h"
#include "core/io/resource_loader.h"
#include "core/object/class_db.h"
#include "core/os/os.h"
#include "core/string/print_string.h"
#include "core/string/translation_server.h"
#include "main/main_state.h"
#include "scene/resources/texture.h"
#include "servers/display_server.h"
#include "servers/text_server.h"

using namespace main_internal;

namespace {

// Reads through the override-aware lookup, so a value such as
// "input_devices/pen_tablet/driver.windows" can stand in for the plain one. Callers here define a
// setting first where it needs a default, then read it.
Variant phase_two_setting(const char *p_name) {
	return ProjectSettings::get_singleton()->get_setting_with_override(p_name);
}

void define_file_setting(const char *p_name, const char *p_filter, bool p_basic) {
	ProjectSettings::get_singleton()->global_def_with_info(PropertyInfo(Variant::STRING, p_name, PROPERTY_HINT_FILE, p_filter), "", false, false, p_basic);
}

const char *const image_file_filter = "*.png,*.bmp,*.hdr,*.jpg,*.jpeg,*.svg,*.tga,*.exr,*.webp";

} // namespace

// Needs the display server singleton, so phase two calls it only after the display server has been
// created. It changes nothing in the state it is given.
void main_internal::apply_display_start_options(MainState &p_state) {
	DisplayServer *display = DisplayServer::get_singleton();
	const CommandLineOptions &opt = p_state.options;
	if (display->has_feature(DisplayServer::FEATURE_ORIENTATION)) {
		display->screen_set_orientation(DisplayServer::ScreenOrientation(p_state.screen_orientation));
	}
	if (opt.print_fps || bool(phase_two_setting("debug/settings/stdout/print_fps"))) {
		// The order of the lines must follow the numeric V-Sync modes, because the mode is used
		// directly as the index: 0 picks "Disabled", 3 picks "Mailbox".
		static const char *const vsync_lines[] = { "Requested V-Sync mode: Disabled",
			"Requested V-Sync mode: Enabled - FPS will likely be capped to the monitor refresh rate.", "Requested V-Sync mode: Adaptive",
			"Requested V-Sync mode: Mailbox" };
		// Keeps the index inside the four-entry table; a mode outside 0 to 3 prints nothing.
		if (p_state.vsync_mode >= 0 && p_state.vsync_mode <= 3) {
			print_line(vsync_lines[p_state.vsync_mode]);
		}
	}
	if (opt.separate_thread_render == 1) {
		WARN_PRINT("The separate rendering thread feature is experimental. Feel free to try it since it will eventually become a stable feature.\n"
				   "However, bear in mind that at the moment it can lead to project crashes or instability.\n"
				   "So, unless you want to test the engine, set the \"rendering/driver/threads/thread_model\" project setting to 'Safe'.");
	}
}

// The name comes from the command line, then from the project setting, then from the display
// server's first driver. A name that matches no driver is not an error: the loop sets nothing, and
// the first driver is used only if none is current by then.
void main_internal::select_tablet_driver(MainState &p_state) {
	ProjectSettings *settings = ProjectSettings::get_singleton();
	settings->global_def("input_devices/pen_tablet/driver", "", true, true);
	settings->global_def_with_info(PropertyInfo(Variant::STRING, "input_devices/pen_tablet/driver.windows", PROPERTY_HINT_ENUM, "auto,winink,wintab,dummy"), "", true, true);
	DisplayServer *display = DisplayServer::get_singleton();
	// A reference into the options, so whatever name is settled on below is also what the options
	// hold afterwards.
	String &driver = p_state.options.tablet_driver;
	if (driver.is_empty()) {
		driver = phase_two_setting("input_devices/pen_tablet/driver");
	}
	if (driver.is_empty()) {
		driver = display->tablet_get_driver_name(0);
	}
	for (int i = 0; i < display->tablet_get_driver_count(); i++) {
		if (display->tablet_get_driver_name(i) == driver) {
			display->tablet_set_current_driver(driver);
			break;
		}
	}
	// Catches the case where the loop found no match and the display server had not chosen a
	// driver by itself. A driver that is already current stays.
	if (display->tablet_get_current_driver().is_empty()) {
		display->tablet_set_current_driver(display->tablet_get_driver_name(0));
	}
	if (OS::get_singleton()->is_stdout_verbose()) {
		print_line("Using \"" + display->tablet_get_current_driver() + "\" pen tablet driver...");
	}
}

// Windowed beats maximized, which beats fullscreen: with both --maximized and --fullscreen style
// options set, only maximized is applied. Starting windowed makes no mode call at all, so the
// window keeps the mode it was created with. Always-on-top is independent of these three.
void main_internal::apply_window_start_flags(MainState &p_state) {
	const CommandLineOptions &opt = p_state.options;
	DisplayServer *display = DisplayServer::get_singleton();
	if (opt.embed_parent_window_id != 0) {
		return; // An embedded window keeps what its host gave it.
	}
	if (!opt.start_windowed) {
		if (opt.start_maximized) {
			display->window_set_mode(DisplayServer::WINDOW_MODE_MAXIMIZED);
		} else if (opt.start_fullscreen) {
			display->window_set_mode(DisplayServer::WINDOW_MODE_FULLSCREEN);
		}
	}
	if (opt.start_always_on_top) {
		display->window_set_flag(DisplayServer::WINDOW_FLAG_ALWAYS_ON_TOP, true);
	}
}

void main_internal::define_icon_settings() {
	define_file_setting("application/config/icon", image_file_filter, true);
	define_file_setting("application/config/macos_native_icon", "*.icns", false);
	define_file_setting("application/config/windows_native_icon", "*.ico", false);
}

// Each setting is defined before it is read, so a project that leaves it out gets the default
// given here. Phase two may have made the Input object itself; without one there is nothing to
// configure, and the settings stay undefined.
void main_internal::apply_input_settings() {
	Input *input = Input::get_singleton();
	if (input == nullptr) {
		return;
	}
	ProjectSettings *settings = ProjectSettings::get_singleton();
	settings->global_def("input_devices/buffering/agile_event_flushing", false);
	input->set_agile_event_flushing(phase_two_setting("input_devices/buffering/agile_event_flushing"));
	settings->global_def("input_devices/pointing/emulate_touch_from_mouse", false, false, false, true);
	// Emulated touch is only ever switched on here, and only when there is no real touchscreen.
	// Mouse emulation below is instead set to whatever the setting says, on or off.
	if (bool(phase_two_setting("input_devices/pointing/emulate_touch_from_mouse")) && !DisplayServer::get_singleton()->is_touchscreen_available()) {
		input->set_emulate_touch_from_mouse(true);
	}
	settings->global_def("input_devices/pointing/emulate_mouse_from_touch", true, false, false, true);
	input->set_emulate_mouse_from_touch(phase_two_setting("input_devices/pointing/emulate_mouse_from_touch"));
}

void main_internal::load_translations_and_remaps(MainState &p_state) {
	TranslationServer *translations = TranslationServer::get_singleton();
	if (translations != nullptr) {
		// The locale from the command line is set before the translations load; an empty option
		// leaves the translation server's own locale in place.
		if (!p_state.options.locale.is_empty()) {
			translations->set_locale(p_state.options.locale);
		}
		translations->load_translations();
	}
	// The remaps belong to the resource loader, so they load even when there is no translation
	// server.
	ResourceLoader::load_locale_remaps();
	ResourceLoader::load_path_remaps();
}

// Picks the primary text server by name, or by feature count when the name is empty or unknown. It
// fails only when the manager holds no interface, and phase two then stops before any scene class
// is registered.
Error main_internal::select_text_server(MainState &p_state) {
	ProjectSettings *settings = ProjectSettings::get_singleton();
	settings->global_def("internationalization/rendering/text_driver", "", true);
	TextServerManager *manager = p_state.objects.text_server_manager;
	// The choices offered for the setting are the registered names joined by commas, without the
	// dummy: servers A, Dummy and B give "A,B". The dummy can still be chosen by name or by the
	// fallback below.
	String hint;
	for (int i = 0; i < manager->get_interface_count(); i++) {
		const String name = manager->get_interface(i)->get_name();
		if (name == "Dummy") {
			continue;
		}
		hint += hint.is_empty() ? name : "," + name;
	}
	settings->set_custom_property_info(PropertyInfo(Variant::STRING, "internationalization/rendering/text_driver", PROPERTY_HINT_ENUM, hint));

	// A reference, so a name taken from the project is stored in the options. The name of a server
	// found by the fallback is not written back.
	String &driver = p_state.options.text_driver;
	if (driver.is_empty()) {
		driver = phase_two_setting("internationalization/rendering/text_driver");
	}
	int index = -1;
	if (!driver.is_empty()) {
		for (int i = 0; i < manager->get_interface_count(); i++) {
			if (manager->get_interface(i)->get_name() == driver) {
				index = i;
				break;
			}
		}
	}
	if (index < 0) {
		// The most features wins; among equals the later one.
		int best = 0;
		for (int i = 0; i < manager->get_interface_count(); i++) {
			// Each feature is one bit, so the number of set bits is the number of features.
			const int count = __builtin_popcountll(uint64_t(manager->get_interface(i)->get_features()));
			// With "at least" and a start of 0, a server without features still gets an index.
			// Counts of 3, 5 and 5 move the index to 0, 1 and then 2.
			if (count >= best) {
				best = count;
				index = i;
			}
		}
	}
	ERR_FAIL_COND_V_MSG(index < 0, ERR_CANT_CREATE, "TextServer: Unable to create TextServer interface.");
	Ref<TextServer> primary = manager->get_interface(index);
	manager->set_primary_interface(primary);
	// Support data is loaded only after the server has become primary, from the project root, and
	// the outcome does not affect the result.
	if (primary->has_feature(TextServer::FEATURE_USE_SUPPORT_DATA)) {
		primary->load_support_data("res://" + primary->get_support_data_filename());
	}
	return OK;
}

void main_internal::define_scene_level_settings() {
	ProjectSettings *settings = ProjectSettings::get_singleton();
	// Built now, after the scene-level modules, so that a module's script class counts.
	PackedStringArray extensions;
	extensions.push_back("vx");
	if (ClassDB::class_exists("CSharpScript")) {
		extensions.push_back("cs");
	}
	extensions.push_back("vxshader");
	settings->global_def("editor/script/search_in_file_extensions", extensions, false, true);

	define_file_setting("display/mouse_cursor/custom_image", image_file_filter, true);
	settings->global_def("display/mouse_cursor/custom_image_hotspot", Vector2(), false, false, true);
	settings->global_def("display/mouse_cursor/tooltip_position_offset", Vector2(10, 10), false, false, true);
	const String cursor_path = phase_two_setting("display/mouse_cursor/custom_image");
	if (!cursor_path.is_empty() && Input::get_singleton() != nullptr) {
		Ref<Texture2D> cursor = ResourceLoader::load(cursor_path);
		// A cursor image that does not load leaves the current cursor alone and does not stop the
		// start-up.
		if (cursor.is_valid()) {
			Input::get_singleton()->set_custom_mouse_cursor(cursor, Input::CURSOR_ARROW, phase_two_setting("display/mouse_cursor/custom_image_hotspot"));
		}
	}
}
