#include "core/os/os.h"

#include "core/config/engine.h"
#include "core/crypto/crypto_core.h"
#include "core/io/logger.h"
#include "core/math/rect2.h"
#include "core/os/global_lock.h"
#include "core/os/midi_driver.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"

#include <cstdio>
#include <thread>

std::atomic<OS *> OS::singleton(nullptr);
uint64_t OS::target_ticks = 0;
OS::ProjectSettingsAccess OS::project_settings_access;

namespace {

String project_setting_text(const OS::ProjectSettingsAccess &p_access, const char *p_name) {
	return p_access.get_setting_text ? p_access.get_setting_text(p_name) : String();
}

bool project_setting_bool(const OS::ProjectSettingsAccess &p_access, const char *p_name) {
	return p_access.get_setting_bool ? p_access.get_setting_bool(p_name) : false;
}

// The crypto core's entropy, from whichever OS layer is current.
Error os_entropy_source(uint8_t *r_buffer, int32_t p_bytes) {
	OS *os = OS::get_singleton();
	return os != nullptr ? os->get_entropy(r_buffer, p_bytes) : ERR_UNAVAILABLE;
}

} // namespace

OS::OS() {
	// The crypto core sits below this layer and draws the engine's entropy through this slot.
	CryptoCore::RandomGenerator::set_entropy_source(&os_entropy_source);
	_global_lock();
	singleton = this;
	_global_unlock();
	Vector<Logger *> loggers;
	loggers.push_back(memnew(StdLogger));
	set_logger(memnew(CompositeLogger(loggers)));
}

OS::~OS() {
	// Under the lock, so that a report from another thread either reaches the loggers
	// before they go or finds no OS and falls back to standard error.
	_global_lock();
	if (_logger != nullptr) {
		memdelete(_logger);
		_logger = nullptr;
	}
	singleton = nullptr;
	_global_unlock();
}

// --- Printing ---

void OS::_log_format(const char *p_format, va_list p_list, bool p_err) {
	_global_lock();
	if (_logger != nullptr) {
		_logger->log_format(p_format, p_list, p_err);
	}
	_global_unlock();
}

void OS::print(const char *p_format, ...) {
	if (!_stdout_enabled.is_set()) {
		return;
	}
	va_list list;
	va_start(list, p_format);
	_log_format(p_format, list, false);
	va_end(list);
}

void OS::printerr(const char *p_format, ...) {
	if (!_stderr_enabled.is_set()) {
		return;
	}
	va_list list;
	va_start(list, p_format);
	_log_format(p_format, list, true);
	va_end(list);
}

void OS::print_error(const char *p_function, const char *p_file, int32_t p_line, const char *p_code,
		const char *p_rationale, bool p_editor_notify, ErrorReportType p_type) {
	if (!_stderr_enabled.is_set()) {
		return;
	}
	_global_lock();
	if (_logger != nullptr) {
		_logger->log_error(p_function, p_file, p_line, p_code, p_rationale, p_editor_notify, p_type);
	}
	_global_unlock();
}

void OS::add_logger(Logger *p_logger) {
	ERR_FAIL_NULL(p_logger);
	_global_lock();
	if (_logger == nullptr) {
		Vector<Logger *> loggers;
		loggers.push_back(p_logger);
		_logger = memnew(CompositeLogger(loggers));
	} else {
		_logger->append_logger(p_logger);
	}
	_global_unlock();
}

void OS::set_logger(CompositeLogger *p_logger) {
	_global_lock();
	// Installing the current logger again must not free it.
	if (_logger != p_logger) {
		if (_logger != nullptr) {
			memdelete(_logger);
		}
		_logger = p_logger;
	}
	_global_unlock();
}

// --- Features, names and folders ---

bool OS::has_feature(const String &p_feature) {
	if (p_feature == get_identifier()) {
		return true;
	}
	// Settled here, whatever the project calls a custom feature.
	if (p_feature == "movie") {
		return _writing_movie;
	}
	// This build: a 64-bit x86 release export template with threads.
	static const char *const build_features[] = { "template", "template_release", "release", "single", "64",
		"x86_64", "x86", "threads" };
	for (const char *feature : build_features) {
		if (p_feature == feature) {
			return true;
		}
	}
	if (has_platform_feature(p_feature)) {
		return true;
	}
	if (has_server_feature_callback != nullptr && has_server_feature_callback(p_feature)) {
		return true;
	}
	const ProjectSettingsAccess &access = project_settings_access;
	return access.has_custom_feature != nullptr && access.has_custom_feature(p_feature);
}

String OS::get_safe_dir_name(const String &p_dir_name, bool p_allow_paths) const {
	PackedStringArray invalid = String(": * ? \" < > |").split(" ");
	String safe = p_dir_name;
	if (p_allow_paths) {
		// Separators stay, but a path must not climb out of where it is put.
		invalid.push_back("..");
		safe = safe.replace("\\", "/").strip_edges();
	} else {
		invalid.push_back("/");
		invalid.push_back("\\");
		safe = safe.strip_edges();
		// The two names that would mean the folder itself or its parent.
		if (safe == ".") {
			safe = "dot";
		} else if (safe == "..") {
			safe = "twodots";
		}
	}
	const PackedStringArray &listed = invalid;
	for (const String &text : listed) {
		safe = safe.replace(text, "-");
	}
	// Windows drops trailing periods from folder names.
	String::Size end = safe.length();
	while (end > 0 && safe[end - 1] == '.') {
		end--;
	}
	return safe.substr(0, end);
}

String OS::get_locale_language() const {
	return get_locale().substr(0, 3).replace("_", "");
}

String OS::get_user_data_dir() const {
	const ProjectSettingsAccess &access = project_settings_access;
	const String app_name = get_safe_dir_name(project_setting_text(access, "application/config/name"));
	if (app_name.is_empty()) {
		return get_user_data_dir(get_engine_dir_name().path_join("app_userdata").path_join("[unnamed project]"));
	}
	if (project_setting_bool(access, "application/config/use_custom_user_dir")) {
		String custom_dir = get_safe_dir_name(project_setting_text(access, "application/config/custom_user_dir_name"), true);
		if (custom_dir.is_empty()) {
			custom_dir = app_name;
		}
		return get_user_data_dir(custom_dir);
	}
	return get_user_data_dir(get_engine_dir_name().path_join("app_userdata").path_join(app_name));
}

String OS::get_resource_dir() const {
	const ProjectSettingsAccess &access = project_settings_access;
	return access.get_resource_path ? access.get_resource_path() : String();
}

// --- Frame pacing, clocks and start-up state ---

uint64_t OS::get_ticks_msec() const {
	return get_ticks_usec() / 1000;
}

Rect2 OS::calculate_boot_screen_rect(const Vector2 &p_window_size, const Vector2 &p_imgrect_size) const {
	Rect2 rect;
	if (p_window_size.x > p_window_size.y) {
		// Landscape: fill the height, centre horizontally.
		rect.size.y = p_window_size.y;
		rect.size.x = p_window_size.y * p_imgrect_size.x / p_imgrect_size.y;
		rect.position.x = (p_window_size.x - rect.size.x) / 2;
	} else {
		rect.size.x = p_window_size.x;
		rect.size.y = p_window_size.x * p_imgrect_size.y / p_imgrect_size.x;
		rect.position.y = (p_window_size.y - rect.size.y) / 2;
	}
	return rect;
}

void OS::set_restart_on_exit(bool p_restart, const List<String> &p_restart_arguments) {
	restart_on_exit = p_restart;
	restart_commandline = p_restart_arguments;
}

void OS::set_cmdline(const char *p_execpath, const List<String> &p_args, const List<String> &p_user_args) {
	_execpath = String::utf8(p_execpath);
	_cmdline = p_args;
	_user_args = p_user_args;
}

uint64_t OS::_sleep_fixed_frame_delay_and_get_pacing(bool p_can_draw) {
	const Engine *engine = Engine::get_singleton();
	const uint32_t frame_delay = engine != nullptr ? engine->get_frame_delay() : 0;
	if (frame_delay != 0) {
		delay_usec(frame_delay * 1000);
	}

	// A negative sleep would wrap to a wait of an hour per frame: it counts as none.
	uint64_t dynamic_delay = 0;
	if (is_in_low_processor_usage_mode() || !p_can_draw) {
		dynamic_delay = uint64_t(MAX(get_low_processor_usage_mode_sleep_usec(), 0));
	}
	const int32_t max_fps = engine != nullptr ? engine->get_max_fps() : 0;
	if (max_fps > 0) {
		dynamic_delay = MAX(dynamic_delay, uint64_t(1000000 / max_fps));
	}
	return dynamic_delay;
}

void OS::add_frame_delay(bool p_can_draw) {
	const uint64_t dynamic_delay = _sleep_fixed_frame_delay_and_get_pacing(p_can_draw);
	if (dynamic_delay == 0) {
		return;
	}

	// Pace against a target rather than sleeping a fixed time, so that frames that took
	// long are made up by shorter waits; the clamp keeps the target within one delay of
	// now, so a stall is not made up by a burst of frames.
	target_ticks += dynamic_delay;
	uint64_t current_ticks = get_ticks_usec();
	if (current_ticks < target_ticks) {
		delay_usec(uint32_t(target_ticks - current_ticks));
	}
	current_ticks = get_ticks_usec();
	const uint64_t earliest = current_ticks > dynamic_delay ? current_ticks - dynamic_delay : 0;
	target_ticks = MIN(MAX(target_ticks, earliest), current_ticks + dynamic_delay);
}

// --- Default bodies of the virtual operations ---

// The MIDI operations go to the platform's MIDI driver, when it made one.
PackedStringArray OS::get_connected_midi_inputs() {
	PackedStringArray list;
	if (MIDIDriver::get_singleton() == nullptr) {
		ERR_FAIL_V_MSG(list, "MIDI input isn't supported on " + get_name() + ".");
	}
	return MIDIDriver::get_singleton()->list_connected_inputs();
}

void OS::open_midi_inputs() {
	if (MIDIDriver::get_singleton() != nullptr) {
		MIDIDriver::get_singleton()->open();
	} else {
		ERR_PRINT("MIDI input isn't supported on " + get_name() + ".");
	}
}

void OS::close_midi_inputs() {
	if (MIDIDriver::get_singleton() != nullptr) {
		MIDIDriver::get_singleton()->close();
	} else {
		ERR_PRINT("MIDI input isn't supported on " + get_name() + ".");
	}
}

void OS::alert(const String &p_alert, const String &p_title) {
	fprintf(stderr, "%s: %s\n", p_title.utf8().get_data(), p_alert.utf8().get_data());
}

Error OS::open_dynamic_library(const String &p_path, void *&r_library_handle, LibraryLoadOptions *p_options) {
	(void)p_path;
	(void)r_library_handle;
	(void)p_options;
	return ERR_UNAVAILABLE;
}

Error OS::close_dynamic_library(void *p_library_handle) {
	(void)p_library_handle;
	return ERR_UNAVAILABLE;
}

Error OS::get_dynamic_library_symbol_handle(void *p_library_handle, const String &p_name, void *&r_symbol_handle, bool p_optional) {
	(void)p_library_handle;
	(void)p_name;
	(void)r_symbol_handle;
	(void)p_optional;
	return ERR_UNAVAILABLE;
}

String OS::get_system_font_path(const String &p_font_name, int p_weight, int p_stretch, bool p_italic) const {
	(void)p_font_name;
	(void)p_weight;
	(void)p_stretch;
	(void)p_italic;
	return String();
}

Vector<String> OS::get_system_font_path_for_text(const String &p_font_name, const String &p_text, const String &p_locale,
		const String &p_script, int p_weight, int p_stretch, bool p_italic) const {
	(void)p_font_name;
	(void)p_text;
	(void)p_locale;
	(void)p_script;
	(void)p_weight;
	(void)p_stretch;
	(void)p_italic;
	return Vector<String>();
}

Dictionary OS::execute_with_pipe(const String &p_path, const List<String> &p_arguments, bool p_blocking) {
	(void)p_path;
	(void)p_arguments;
	(void)p_blocking;
	return Dictionary();
}

Error OS::create_instance(const List<String> &p_arguments, ProcessID *r_child_id) {
	return create_process(get_executable_path(), p_arguments, r_child_id, false);
}

int32_t OS::get_processor_count() const {
	// The count is 0 when the runtime cannot tell; a thread pool needs at least one.
	return int32_t(MAX(std::thread::hardware_concurrency(), 1u));
}

Dictionary OS::get_memory_info() const {
	Dictionary info;
	info["physical"] = -1;
	info["free"] = -1;
	info["available"] = -1;
	info["stack"] = -1;
	return info;
}
