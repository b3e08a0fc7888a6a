/*
 * Registers the project settings that start-up reads, in small groups, and settles which rendering
 * method and driver the run uses. The define_ functions hold only keys, defaults and editor hints;
 * they reach ProjectSettings through def for a plain setting or def_info for one with a hint, with
 * def_range and def_enum as shorthands for the latter. A key with a suffix such as ".windows"
 * gives the default for one feature, and readers ask for the plain key with overrides.
 * resolve_rendering_selection ties the file together: it registers the rendering group, has
 * check_rendering_selection judge the command line's choice, then fills the gaps from the project.
 */
#include "main/main_rendering_settings.h"

#include "core/config/project_settings.h"
#include "core/object/property_info.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/vformat.h"
#include "main/main_options.h"
#include "servers/audio_server.h"
#include "servers/display_server.h"

namespace {

// Bits to be joined with |, so one setting can carry several. def and def_info take them apart
// again for ProjectSettings.
enum SettingFlags {
	SETTING_RESTART = 1,
	SETTING_BASIC = 2,
	SETTING_NO_DOC = 4,
};

// Serves twice: as the enum hint of the rendering method setting and, split at the commas, as the
// list a command line method is checked against. A space after a comma would become part of a name
// and make that method unknown.
const char *const RENDERER_HINTS = "forward_plus,mobile,gl_compatibility";

// The flags are handed on in the order restart, no doc, basic, which is not the order of the
// enum's values; swapping two of them would compile and mislabel settings.
Variant def(const char *p_key, const Variant &p_default, int p_flags = 0) {
	return ProjectSettings::get_singleton()->global_def(p_key, p_default, p_flags & SETTING_RESTART, p_flags & SETTING_NO_DOC, p_flags & SETTING_BASIC);
}

// Like def, but the key travels inside the PropertyInfo together with the type and hint, so it is
// not passed a second time.
Variant def_info(Variant::Type p_type, PropertyHint p_hint, const String &p_hint_text, const char *p_key, const Variant &p_default, int p_flags = 0) {
	return ProjectSettings::get_singleton()->global_def_with_info(PropertyInfo(p_type, p_key, p_hint, p_hint_text, PROPERTY_USAGE_DEFAULT),
			p_default, p_flags & SETTING_RESTART, p_flags & SETTING_NO_DOC, p_flags & SETTING_BASIC);
}

// The range text reads minimum, maximum, step, with "or_greater" leaving the top end open.
// "256,4096,1,or_greater" thus goes with a default of 32768, which lies above the 4096.
Variant def_range(Variant::Type p_type, const char *p_range, const char *p_key, const Variant &p_default, int p_flags = 0) {
	return def_info(p_type, PROPERTY_HINT_RANGE, p_range, p_key, p_default, p_flags);
}

// The type is STRING, so the stored value is the chosen name itself and not its position in the
// list.
Variant def_enum(const char *p_values, const char *p_key, const Variant &p_default, int p_flags = 0) {
	return def_info(Variant::STRING, PROPERTY_HINT_ENUM, p_values, p_key, p_default, p_flags);
}

// Turns the static device table into the form a project setting can hold: an array of dictionaries
// with the keys "vendor" and "name", in table order. The table is declared without a size, so
// ANGLE_FORCED_DEVICE_COUNT alone bounds the loop and must match its length.
Array angle_device_list() {
	Array devices;
	for (int i = 0; i < ANGLE_FORCED_DEVICE_COUNT; i++) {
		Dictionary device;
		device["vendor"] = ANGLE_FORCED_DEVICES[i].vendor;
		device["name"] = ANGLE_FORCED_DEVICES[i].name;
		devices.push_back(device);
	}
	return devices;
}

// Exact comparison, so case matters. The same three names stand in the driver list for
// "gl_compatibility" in check_rendering_selection; a driver added to one place has to be added to
// the other, or the method derived here would refuse it there.
bool is_gl_driver(const String &p_driver) {
	return p_driver == "opengl3" || p_driver == "opengl3_angle" || p_driver == "opengl3_es";
}

} // namespace

// Main::setup calls this before the project is loaded but reads the value only near the end. The
// ".debug" variant flips the default to true where that feature is present.
void define_flush_stdout_settings() {
	def("application/run/flush_stdout_on_print", false, SETTING_RESTART);
	def("application/run/flush_stdout_on_print.debug", true, SETTING_RESTART);
}

// Main::setup copies these into the engine straight after registering them; a frame rate limit
// from the command line then replaces max_fps.
void define_physics_and_frame_rate_settings() {
	def_range(Variant::INT, "1,1000,1", "physics/common/physics_ticks_per_second", 60, SETTING_BASIC);
	def_range(Variant::INT, "1,100,1", "physics/common/max_physics_steps_per_frame", 8, SETTING_BASIC);
	def_range(Variant::FLOAT, "0,2,0.001,or_greater", "physics/common/physics_jitter_fix", 0.5);
	def_range(Variant::INT, "0,1000,1", "application/run/max_fps", 0);
}

// The sleep is in microseconds: 6900 is 6.9 ms, which allows about 145 rounds a second if the work
// itself takes no time.
void define_low_processor_settings() {
	def("application/run/low_processor_mode", false);
	def_range(Variant::INT, "0,33200,1,or_greater", "application/run/low_processor_mode_sleep_usec", 6900);
}

// Registered on each run that gets this far, but Main::setup reads it only when the command line
// did not choose a value.
void define_delta_smoothing_setting() {
	def("application/run/delta_smoothing", true);
}

void define_debug_stdout_settings() {
	def("debug/settings/stdout/print_fps", false);
	def("debug/settings/stdout/print_gpu_profile", false);
	def("debug/settings/stdout/verbose_stdout", false);
	def("debug/settings/physics_interpolation/enable_warnings", true);
}

// Both per-second counts default to 400, above the slider's 200, which "or_greater" permits.
void define_debugger_limit_settings() {
	def_range(Variant::INT, "256,4096,1,or_greater", "network/limits/debugger/max_chars_per_second", 32768);
	def_range(Variant::INT, "128,8192,1,or_greater", "network/limits/debugger/max_queued_messages", 2048);
	def_range(Variant::INT, "1,200,1,or_greater", "network/limits/debugger/max_errors_per_second", 400);
	def_range(Variant::INT, "1,200,1,or_greater", "network/limits/debugger/max_warnings_per_second", 400);
}

// Logging is off by default except where the "pc" feature applies. setup_file_logging ignores the
// path, the switch and the file count here when the command line names a log file.
void define_file_logging_settings() {
	def("debug/file_logging/enable_file_logging", false);
	def("debug/file_logging/enable_file_logging.pc", true);
	def("debug/file_logging/log_path", "user://logs/vexon.log");
	def_range(Variant::INT, "0,20,1,or_greater", "debug/file_logging/max_log_files", 5);
}

// Each family has a plain driver key, which is the one resolve_rendering_selection reads, and
// variants whose enum hint lists what that platform offers. A new platform needs its own variant
// only if its choices or default differ from the plain key.
void define_rendering_settings() {
	def("rendering/rendering_device/driver", "vulkan", SETTING_RESTART);
	def_enum("vulkan,d3d12", "rendering/rendering_device/driver.windows", "vulkan", SETTING_RESTART);
	def_enum("vulkan", "rendering/rendering_device/driver.linuxbsd", "vulkan", SETTING_RESTART);
	def_enum("vulkan", "rendering/rendering_device/driver.android", "vulkan", SETTING_RESTART);
	def_enum("metal,vulkan", "rendering/rendering_device/driver.ios", "metal", SETTING_RESTART);
	def_enum("metal,vulkan", "rendering/rendering_device/driver.macos", "metal", SETTING_RESTART);
	def("rendering/rendering_device/fallback_to_vulkan", true, SETTING_RESTART);
	def("rendering/rendering_device/fallback_to_d3d12", true, SETTING_RESTART);
	def("rendering/rendering_device/fallback_to_opengl3", true, SETTING_RESTART);
	def("rendering/gl_compatibility/driver", "opengl3", SETTING_RESTART);
	def_enum("opengl3,opengl3_angle", "rendering/gl_compatibility/driver.windows", "opengl3", SETTING_RESTART);
	def_enum("opengl3,opengl3_es", "rendering/gl_compatibility/driver.linuxbsd", "opengl3", SETTING_RESTART);
	def_enum("opengl3", "rendering/gl_compatibility/driver.web", "opengl3", SETTING_RESTART);
	def_enum("opengl3", "rendering/gl_compatibility/driver.android", "opengl3", SETTING_RESTART);
	def_enum("opengl3", "rendering/gl_compatibility/driver.ios", "opengl3", SETTING_RESTART);
	def_enum("opengl3,opengl3_angle", "rendering/gl_compatibility/driver.macos", "opengl3", SETTING_RESTART);
	def("rendering/gl_compatibility/nvidia_disable_threaded_optimization", true, SETTING_RESTART);
	def("rendering/gl_compatibility/fallback_to_angle", true, SETTING_RESTART);
	def("rendering/gl_compatibility/fallback_to_native", true, SETTING_RESTART);
	def("rendering/gl_compatibility/fallback_to_gles", true, SETTING_RESTART);
	// The hint text describes the array's elements as type, slash, hint, colon, hint text: here
	// dictionaries with no hint of their own.
	def_info(Variant::ARRAY, PROPERTY_HINT_ARRAY_TYPE, vformat("%s/%s:%s", Variant::DICTIONARY, PROPERTY_HINT_NONE, String()),
			"rendering/gl_compatibility/force_angle_on_devices", angle_device_list(), SETTING_RESTART | SETTING_NO_DOC);
}

// Main::setup asks for a separate render thread only when thread_model is 2, so the default of 1
// keeps rendering on the main thread.
void define_display_and_thread_settings() {
	def("internationalization/locale/include_text_server_data", false, SETTING_BASIC);
	def("display/window/dpi/allow_hidpi", true);
	def("display/window/per_pixel_transparency/allowed", false, SETTING_RESTART);
	def("rendering/driver/threads/thread_model", 1);
}

void define_display_driver_settings() {
	def("display/display_server/driver", "default", SETTING_NO_DOC);
	def_info(Variant::STRING, PROPERTY_HINT_ENUM_SUGGESTION, "default,windows,headless", "display/display_server/driver.windows", "default", SETTING_NO_DOC);
	def_info(Variant::STRING, PROPERTY_HINT_ENUM_SUGGESTION, "default,x11,wayland,headless", "display/display_server/driver.linuxbsd", "default", SETTING_NO_DOC);
	def_info(Variant::STRING, PROPERTY_HINT_ENUM_SUGGESTION, "default,android,headless", "display/display_server/driver.android", "default", SETTING_NO_DOC);
	def_info(Variant::STRING, PROPERTY_HINT_ENUM_SUGGESTION, "default,iOS,headless", "display/display_server/driver.ios", "default", SETTING_NO_DOC);
	def_info(Variant::STRING, PROPERTY_HINT_ENUM_SUGGESTION, "default,macos,headless", "display/display_server/driver.macos", "default", SETTING_NO_DOC);
}

// The default comes from the caller because it depends on which audio drivers are registered;
// select_audio_driver passes the name of the first.
void define_audio_driver_setting(const String &p_default_driver) {
	def("audio/driver/driver", p_default_driver, SETTING_RESTART | SETTING_NO_DOC);
}

void define_window_settings() {
	def("display/window/handheld/orientation", 0, SETTING_BASIC);
	def("display/window/vsync/vsync_mode", 1, SETTING_BASIC);
}

// The web variant raises the default from 15 to 50. A positive latency from the command line is
// applied after this setting and wins.
void define_audio_latency_settings() {
	def_range(Variant::INT, "1,100,1", "audio/driver/output_latency", 15, SETTING_RESTART);
	def("audio/driver/output_latency.web", 50, SETTING_RESTART);
}

// Called only while the frame delay is still 0, so a run with a delay from the command line does
// not register this setting.
void define_frame_delay_setting() {
	def_range(Variant::INT, "0,100,1,or_greater", "application/run/frame_delay_msec", 0);
}

void define_mobile_and_xr_settings() {
	def("display/window/ios/allow_high_refresh_rate", true);
	def("display/window/ios/hide_home_indicator", true);
	def("display/window/ios/hide_status_bar", true);
	def("display/window/ios/suppress_ui_gesture", true);
	def("xr/openxr/enabled", false, SETTING_RESTART | SETTING_BASIC);
	def_info(Variant::STRING, PROPERTY_HINT_FILE, "*.tres", "xr/openxr/default_action_map", "res://openxr_action_map.tres", SETTING_BASIC);
	// For the INT settings with an enum hint the value is a position counted from zero: 1 means
	// Stereo for view_configuration and Stage for reference_space. Reordering the names would
	// change the meaning of saved projects.
	def_info(Variant::INT, PROPERTY_HINT_ENUM, "Head Mounted,Handheld", "xr/openxr/form_factor", "0", SETTING_BASIC);
	def_info(Variant::INT, PROPERTY_HINT_ENUM, "Mono,Stereo", "xr/openxr/view_configuration", "1", SETTING_BASIC);
	def_info(Variant::INT, PROPERTY_HINT_ENUM, "Local,Stage,Local Floor", "xr/openxr/reference_space", "1", SETTING_BASIC);
	def_info(Variant::INT, PROPERTY_HINT_ENUM, "Opaque,Additive,Alpha", "xr/openxr/environment_blend_mode", "0", SETTING_BASIC);
	def_info(Variant::INT, PROPERTY_HINT_ENUM, "Off,Low,Medium,High", "xr/openxr/foveation_level", "0", SETTING_BASIC);
	def("xr/openxr/foveation_dynamic", false, SETTING_BASIC);
	def("xr/openxr/submit_depth_buffer", false, SETTING_BASIC);
	def("xr/openxr/startup_alert", true, SETTING_BASIC);
	def_info(Variant::INT, PROPERTY_HINT_ENUM, "Disabled,Error,Warning,Info,Verbose", "xr/openxr/extensions/debug_utils", "0", SETTING_BASIC);
	// A flags hint gives each name one bit, so 15 = 1 + 2 + 4 + 8 switches on all four message
	// types.
	def_info(Variant::INT, PROPERTY_HINT_FLAGS, "General,Validation,Performance,Conformance", "xr/openxr/extensions/debug_message_types", "15", SETTING_BASIC);
	def("xr/openxr/extensions/hand_tracking", false, SETTING_BASIC);
	def("xr/openxr/extensions/hand_tracking_unobstructed_data_source", false, SETTING_BASIC);
	def("xr/openxr/extensions/hand_tracking_controller_data_source", false, SETTING_BASIC);
	def("xr/openxr/extensions/hand_interaction_profile", false, SETTING_RESTART | SETTING_BASIC);
	def("xr/openxr/extensions/eye_gaze_interaction", false, SETTING_RESTART | SETTING_BASIC);
	def("xr/openxr/binding_modifiers/analog_threshold", false, SETTING_BASIC);
	def("xr/openxr/binding_modifiers/dpad_binding", false, SETTING_RESTART | SETTING_BASIC);
}

// Runs from the cheapest test to the combined one and stops at the first failure. An empty string
// means not given. r_driver is not changed here; r_method is filled in only when a known driver
// came without a method.
Error check_rendering_selection(String &r_method, String &r_driver, const Vector<Vector<String>> &p_display_drivers, void (*p_print)(const String &)) {
	const Vector<String> methods = String(RENDERER_HINTS).split(",");
	if (!r_method.is_empty() && !methods.has(r_method)) {
		p_print("Unknown rendering method '" + r_method + "', aborting.\nValid options are " + format_name_list(methods));
		return ERR_INVALID_PARAMETER;
	}
	// Without a driver there is no pair to check. The method may still be empty here, and the
	// caller takes both from the project.
	if (r_driver.is_empty()) {
		return OK;
	}
	// Merges the servers' lists without duplicates, so that the message names each driver once:
	// {vulkan, opengl3} and {vulkan} give vulkan, opengl3.
	Vector<String> all_drivers;
	for (const Vector<String> &drivers : p_display_drivers) {
		for (const String &driver : drivers) {
			if (!all_drivers.has(driver)) {
				all_drivers.push_back(driver);
			}
		}
	}
	if (!all_drivers.has(r_driver)) {
		p_print("Unknown rendering driver '" + r_driver + "', aborting.\nValid options are " + format_name_list(all_drivers));
		return ERR_INVALID_PARAMETER;
	}
	// The driver alone decides the method: "opengl3_es" leads to "gl_compatibility", "vulkan" to
	// "forward_plus".
	if (r_method.is_empty()) {
		r_method = is_gl_driver(r_driver) ? "gl_compatibility" : "forward_plus";
	}
	// A known driver can still belong to the other family: "mobile" with "opengl3" passes both
	// name checks and is refused here.
	Vector<String> method_drivers;
	if (r_method == "gl_compatibility") {
		method_drivers = String("opengl3,opengl3_angle,opengl3_es").split(",");
	} else {
		method_drivers.push_back("vulkan");
	}
	if (!method_drivers.has(r_driver)) {
		String message = "Invalid renderer/driver combination '" + r_method + "' and '" + r_driver + "', aborting. " + r_method + " only supports the following drivers ";
		for (const String &driver : method_drivers) {
			message += "'" + driver + "', ";
		}
		p_print(message + ".\n");
		return ERR_INVALID_PARAMETER;
	}
	return OK;
}

// The order matters: the check sees only what the command line gave, and the project fills gaps
// afterwards. Values taken from the project do not go through the check.
Error resolve_rendering_selection(String &r_method, String &r_driver, void (*p_print)(const String &)) {
	define_rendering_settings();
	Vector<Vector<String>> display_drivers;
	for (int i = 0; i < DisplayServer::get_create_function_count(); i++) {
		display_drivers.push_back(DisplayServer::get_create_function_rendering_drivers(i));
	}
	const Error err = check_rendering_selection(r_method, r_driver, display_drivers, p_print);
	if (err != OK) {
		return err;
	}
	def_enum(RENDERER_HINTS, "rendering/renderer/rendering_method", "forward_plus", SETTING_RESTART | SETTING_BASIC);
	def("rendering/renderer/rendering_method.mobile", "mobile", SETTING_RESTART | SETTING_BASIC);
	def("rendering/renderer/rendering_method.web", "gl_compatibility", SETTING_RESTART | SETTING_BASIC);

	ProjectSettings *settings = ProjectSettings::get_singleton();
	// The method has to be settled before the driver, since it decides which driver key is read:
	// "mobile" reads the rendering_device key, "gl_compatibility" its own. A driver given alone
	// has already received its method from the check.
	if (r_method.is_empty()) {
		r_method = settings->get_setting_with_override("rendering/renderer/rendering_method");
	}
	if (r_driver.is_empty()) {
		r_driver = settings->get_setting_with_override(r_method == "gl_compatibility" ? "rendering/gl_compatibility/driver" : "rendering/rendering_device/driver");
	}
	// The check compares names as typed, so this matters for a driver the project spells with
	// capitals.
	r_driver = r_driver.to_lower();
	return OK;
}
