#pragma once
// OS: the engine's operating-system layer, one process-wide object that the program's main
// function constructs (as its platform subclass) before any other engine code runs and
// destroys last.
//
// The base class owns what every platform shares: the loggers that all printing ends in,
// the command line, the exit code, the frame pacing of the main loop, the rules that turn a
// project name into its user-data folder, and the feature-tag check. Everything that needs
// the operating system is a virtual operation: pure where a platform must answer, with a
// neutral default (".", empty, ERR_UNAVAILABLE) where a platform may leave it out.
//
// Threads: the object is created and destroyed on the main thread. Printing may come from
// any thread: print, printerr and print_error reach the loggers under the engine-wide
// recursive lock, which add_logger and set_logger take too, so the loggers never change
// while a line is written. The output switches and the verbose flag are atomic; the other
// setters are plain field writes made during start-up, and the frame delay runs on the
// main thread only.

#include "core/io/logger.h"
#include "core/os/error_list.h"
#include "core/os/mutex.h"
#include "core/string/ustring.h"
#include "core/templates/list.h"
#include "core/templates/safe_refcount.h"

#include <atomic>
#include <cstdarg>

class Variant;

class Dictionary;
class MainLoop;
struct Rect2;
struct Vector2;

class OS {
public:
	typedef int64_t ProcessID;
	// Asked by has_feature for tags that neither the platform nor the project settle.
	typedef bool (*HasServerFeatureCallback)(const String &p_feature);

	enum StdHandleType {
		STD_HANDLE_INVALID,
		STD_HANDLE_CONSOLE,
		STD_HANDLE_FILE,
		STD_HANDLE_PIPE,
		STD_HANDLE_UNKNOWN,
	};

	// The user's standard folders, for get_system_dir.
	enum SystemDir {
		SYSTEM_DIR_DESKTOP,
		SYSTEM_DIR_DCIM,
		SYSTEM_DIR_DOCUMENTS,
		SYSTEM_DIR_DOWNLOADS,
		SYSTEM_DIR_MOVIES,
		SYSTEM_DIR_MUSIC,
		SYSTEM_DIR_PICTURES,
		SYSTEM_DIR_RINGTONES,
	};

	// A calendar date and time of the system clock; no fraction of a second.
	struct DateTime {
		int64_t year = 0;
		int32_t month = 0; // 1 to 12.
		uint8_t day = 0;
		uint8_t weekday = 0; // 0 is Sunday.
		uint8_t hour = 0;
		uint8_t minute = 0;
		uint8_t second = 0;
		bool dst = false; // Daylight-saving time in force.
	};

	struct TimeZoneInfo {
		int32_t bias = 0; // Minutes to add to UTC for local time (positive east of Greenwich).
		String name;
	};

	struct LibraryLoadOptions {
		bool add_library_dir = false;	 // Let the library's folder serve its dependencies.
		String *resolved_path = nullptr; // Receives the path that was loaded, when set.
		bool use_temp_copy = false;		 // Load a temporary copy, leaving the file free.
	};

	// What the OS layer reads from the project settings: the project's custom feature tags,
	// the texts and switches that name the user-data folder, and the resource folder. The
	// settings store plugs itself in here at start-up (tests plug in their own); an entry
	// left null answers as a project without settings: no custom feature, every setting
	// empty or false, no resource folder. Written during start-up, read without a lock.
	struct ProjectSettingsAccess {
		bool (*has_custom_feature)(const String &p_feature) = nullptr;
		String (*get_setting_text)(const String &p_name) = nullptr; // With feature overrides.
		bool (*get_setting_bool)(const String &p_name) = nullptr;	// With feature overrides.
		String (*get_resource_path)() = nullptr;
		// "res://" and "user://" paths as absolute operating-system paths; null leaves
		// every path as it is.
		String (*globalize_path)(const String &p_path) = nullptr;
		// Any setting as a value, with feature overrides; has_setting tells a missing one
		// from one that is empty.
		bool (*has_setting)(const String &p_name) = nullptr;
		Variant (*get_setting)(const String &p_name) = nullptr;
	};

private:
	// Written under the engine-wide lock by the constructor and the destructor.
	static std::atomic<OS *> singleton;
	// When the next frame may start, in ticks of get_ticks_usec; main thread only.
	static uint64_t target_ticks;
	static ProjectSettingsAccess project_settings_access;

	String _execpath;
	List<String> _cmdline;
	List<String> _user_args;
	bool _low_processor_usage_mode = false;
	int32_t _low_processor_usage_mode_sleep_usec = 10000;
	bool _delta_smoothing_enabled = false;
	SafeFlag _verbose_stdout;
	int32_t _exit_code = 0;
	SafeFlag _stdout_enabled{ true };
	SafeFlag _stderr_enabled{ true };
	bool _writing_movie = false;
	CompositeLogger *_logger = nullptr; // Owned; guarded by the engine-wide lock.
	bool restart_on_exit = false;
	List<String> restart_commandline;
	bool _use_benchmark = false;
	String _benchmark_file;
	HasServerFeatureCallback has_server_feature_callback = nullptr;

	// Hands formatted text to the composite logger under the engine-wide lock.
	void _log_format(const char *p_format, va_list p_list, bool p_err);

public:
	// Null before the OS layer is constructed and after it is destroyed.
	static OS *get_singleton() { return singleton.load(); }

	// --- Printing ---

	// printf-style ordinary output to the loggers, while standard output is enabled.
	void print(const char *p_format, ...) VEXON_PRINTF_FORMAT(2, 3);
	// printf-style error output to the loggers, while standard error is enabled.
	void printerr(const char *p_format, ...) VEXON_PRINTF_FORMAT(2, 3);
	// Hands an error report to the loggers, while standard error is enabled. The error
	// macros' report function calls it.
	void print_error(const char *p_function, const char *p_file, int32_t p_line, const char *p_code,
			const char *p_rationale, bool p_editor_notify = false, ErrorReportType p_type = REPORT_ERROR);
	// Appends a logger to the composite logger (which owns it from then on).
	void add_logger(Logger *p_logger);
	// Destroys the current composite logger and keeps the given one (owned; may be null).
	void set_logger(CompositeLogger *p_logger);

	void set_stdout_enabled(bool p_enabled) { _stdout_enabled.set_to(p_enabled); }
	void set_stderr_enabled(bool p_enabled) { _stderr_enabled.set_to(p_enabled); }
	bool is_stdout_enabled() const { return _stdout_enabled.is_set(); }
	bool is_stderr_enabled() const { return _stderr_enabled.is_set(); }
	// Verbose output ("--verbose"): lines printed only when asked for.
	bool is_stdout_verbose() const { return _verbose_stdout.is_set(); }
	void set_stdout_verbose(bool p_verbose) { _verbose_stdout.set_to(p_verbose); }

	// --- Features, names and folders ---

	// True when the running engine has the feature tag: the platform's identifier, "movie"
	// while a movie is written, the tags of this build, the platform's own tags, the server
	// callback's and finally the project's custom features.
	bool has_feature(const String &p_feature);
	// The name made safe as a folder name: reserved characters become '-', trailing '.'
	// go; with p_allow_paths '/' and '\' stay as separators ('\' turned to '/') but ".."
	// does not.
	String get_safe_dir_name(const String &p_dir_name, bool p_allow_paths = false) const;
	// The first letters of the locale's language: "pt" for "pt_BR".
	String get_locale_language() const;

	static void set_project_settings_access(const ProjectSettingsAccess &p_access) { project_settings_access = p_access; }
	// What the file layer reads of the settings: a null get_resource_path means that no
	// project settings exist yet.
	static const ProjectSettingsAccess &get_project_settings_access() { return project_settings_access; }

	// --- Frame pacing, clocks and start-up state ---

	// Milliseconds since start-up (get_ticks_usec / 1000).
	uint64_t get_ticks_msec() const;
	// The window-fitting rectangle of the boot splash: the image scaled to the window's
	// shorter side and centred along the longer one.
	Rect2 calculate_boot_screen_rect(const Vector2 &p_window_size, const Vector2 &p_imgrect_size) const;

	void set_delta_smoothing(bool p_enabled) { _delta_smoothing_enabled = p_enabled; }
	bool is_delta_smoothing_enabled() const { return _delta_smoothing_enabled; }
	void set_writing_movie(bool p_writing) { _writing_movie = p_writing; }
	bool is_writing_movie() const { return _writing_movie; }
	void set_restart_on_exit(bool p_restart, const List<String> &p_restart_arguments);
	bool is_restart_on_exit_set() const { return restart_on_exit; }
	List<String> get_restart_on_exit_arguments() const { return restart_commandline; }
	void set_use_benchmark(bool p_use_benchmark) { _use_benchmark = p_use_benchmark; }
	bool is_use_benchmark_set() const { return _use_benchmark; }
	void set_benchmark_file(const String &p_benchmark_file) { _benchmark_file = p_benchmark_file; }
	String get_benchmark_file() const { return _benchmark_file; }
	void set_has_server_feature_callback(HasServerFeatureCallback p_callback) { has_server_feature_callback = p_callback; }

	// --- Virtual operations, in the order platforms override them ---

	virtual void initialize() = 0;
	// Starts the joypad drivers, once input exists.
	virtual void start_joypad_support() = 0;
	virtual void set_main_loop(MainLoop *p_main_loop) = 0;
	virtual void delete_main_loop() = 0;
	virtual void finalize() = 0;
	virtual void finalize_core() = 0;
	// Stores the executable path (UTF-8) and the arguments; the user arguments are those
	// after "--" or "++".
	virtual void set_cmdline(const char *p_execpath, const List<String> &p_args, const List<String> &p_user_args);
	// The platform's own feature tags ("pc" on desktops, for instance).
	virtual bool has_platform_feature(const String &p_feature) const = 0;
	// The graphics driver's name and version.
	virtual Vector<String> get_video_adapter_driver_info() const = 0;
	virtual bool get_user_prefers_integrated_gpu() const { return false; }

	virtual String read_string_from_stdin(int64_t p_buffer_size) = 0;
	virtual PackedByteArray read_buffer_from_stdin(int64_t p_buffer_size) = 0;
	virtual StdHandleType get_stdin_type() const { return STD_HANDLE_UNKNOWN; }
	virtual StdHandleType get_stdout_type() const { return STD_HANDLE_UNKNOWN; }
	virtual StdHandleType get_stderr_type() const { return STD_HANDLE_UNKNOWN; }

	// Fills the buffer with cryptographically secure random bytes.
	virtual Error get_entropy(uint8_t *r_buffer, int p_bytes) = 0;
	// The system's trusted certificates in PEM form; empty when the platform has none.
	virtual String get_system_ca_certificates() { return String(); }

	virtual PackedStringArray get_connected_midi_inputs();
	virtual void open_midi_inputs();
	virtual void close_midi_inputs();

	// Writes "<title>: <text>\n" to standard error; platforms show a message box.
	virtual void alert(const String &p_alert, const String &p_title = "ALERT!");

	virtual Error open_dynamic_library(const String &p_path, void *&r_library_handle, LibraryLoadOptions *p_options = nullptr);
	virtual Error close_dynamic_library(void *p_library_handle);
	virtual Error get_dynamic_library_symbol_handle(void *p_library_handle, const String &p_name, void *&r_symbol_handle, bool p_optional = false);

	virtual void set_low_processor_usage_mode(bool p_enabled) { _low_processor_usage_mode = p_enabled; }
	virtual bool is_in_low_processor_usage_mode() const { return _low_processor_usage_mode; }
	// No bounds check: the value is taken as given.
	virtual void set_low_processor_usage_mode_sleep_usec(int32_t p_usec) { _low_processor_usage_mode_sleep_usec = p_usec; }
	virtual int32_t get_low_processor_usage_mode_sleep_usec() const { return _low_processor_usage_mode_sleep_usec; }

	virtual Vector<String> get_system_fonts() const { return Vector<String>(); }
	virtual String get_system_font_path(const String &p_font_name, int p_weight = 400, int p_stretch = 100, bool p_italic = false) const;
	virtual Vector<String> get_system_font_path_for_text(const String &p_font_name, const String &p_text,
			const String &p_locale = String(), const String &p_script = String(), int p_weight = 400,
			int p_stretch = 100, bool p_italic = false) const;
	virtual String get_executable_path() const { return _execpath; }

	// Runs a program and waits for it; r_pipe collects its output (guarded by p_pipe_mutex
	// when given).
	virtual Error execute(const String &p_path, const List<String> &p_arguments, String *r_pipe = nullptr,
			int32_t *r_exitcode = nullptr, bool p_read_stderr = false, Mutex *p_pipe_mutex = nullptr,
			bool p_open_console = false) = 0;
	// Starts a program with pipes to its standard streams, without waiting for it: "stdio",
	// "stderr" and "pid" on success, empty when the platform cannot.
	virtual Dictionary execute_with_pipe(const String &p_path, const List<String> &p_arguments, bool p_blocking = true);
	// Starts a program without waiting for it.
	virtual Error create_process(const String &p_path, const List<String> &p_arguments,
			ProcessID *r_child_id = nullptr, bool p_open_console = false) = 0;
	// Starts another copy of the engine with the arguments, without a console.
	virtual Error create_instance(const List<String> &p_arguments, ProcessID *r_child_id = nullptr);
	virtual Error kill(const ProcessID &p_pid) = 0;
	virtual int32_t get_process_id() const { return -1; }
	virtual bool is_process_running(const ProcessID &p_pid) const = 0;
	virtual int32_t get_process_exit_code(const ProcessID &p_pid) const = 0;
	virtual void vibrate_handheld(int32_t p_duration_ms = 500, float p_amplitude = -1.0) {
		(void)p_duration_ms;
		(void)p_amplitude;
	}

	// Opens a file, folder or address with its associated program.
	virtual Error shell_open(const String &p_uri) {
		(void)p_uri;
		return ERR_UNAVAILABLE;
	}
	virtual Error set_cwd(const String &p_cwd) {
		(void)p_cwd;
		return ERR_CANT_OPEN;
	}

	virtual bool has_environment(const String &p_var) const = 0;
	virtual String get_environment(const String &p_var) const = 0;
	virtual void set_environment(const String &p_var, const String &p_value) = 0;
	virtual void unset_environment(const String &p_var) = 0;

	// The platform's name, as shown to users.
	virtual String get_name() const = 0;
	// The name in lower case: the platform's feature tag.
	virtual String get_identifier() const { return get_name().to_lower(); }
	virtual String get_distribution_name() const = 0;
	virtual String get_version() const = 0;
	virtual String get_version_alias() const { return get_version(); }
	virtual List<String> get_cmdline_args() const { return _cmdline; }
	virtual List<String> get_cmdline_user_args() const { return _user_args; }
	virtual List<String> get_cmdline_platform_args() const { return List<String>(); }
	virtual String get_model_name() const { return "GenericDevice"; }

	virtual MainLoop *get_main_loop() const = 0;

	virtual DateTime get_datetime(bool p_utc = false) const = 0;
	virtual TimeZoneInfo get_time_zone_info() const = 0;
	// Seconds since 1970-01-01 UTC, with the fraction.
	virtual double get_unix_time() const { return 0.0; }

	virtual void delay_usec(uint32_t p_usec) const = 0;
	// Waits at the end of a frame: the engine's fixed frame delay, then whatever keeps the
	// frame rate at the engine's maximum (or the low-processor sleep while the window cannot
	// draw or low-processor mode is on).
	virtual void add_frame_delay(bool p_can_draw);

protected:
	// Sleeps the engine's fixed frame delay and answers how far the next frame's target moves
	// (0: no pacing), so that each platform paces frames its own way.
	uint64_t _sleep_fixed_frame_delay_and_get_pacing(bool p_can_draw);

public:
	// Microseconds since start-up; never decreases.
	virtual uint64_t get_ticks_usec() const = 0;

	virtual bool is_userfs_persistent() const { return true; }

	virtual void disable_crash_handler() {}
	virtual bool is_crash_handler_disabled() const { return false; }
	// Installs the platform's console interrupt handling, once a debugger exists.
	virtual void initialize_debugging() {}

	virtual uint64_t get_static_memory_usage() const { return 0; }
	virtual uint64_t get_static_memory_peak_usage() const { return 0; }
	// "physical", "free", "available" and "stack" in bytes; -1 where unknown.
	virtual Dictionary get_memory_info() const;

	virtual String get_locale() const { return "en"; }

	// Where the data pack starts inside the executable; 0 when it holds none.
	virtual uint64_t get_embedded_pack_offset() const { return 0; }

	// The engine's folder name inside the user's data folder.
	virtual String get_engine_dir_name() const { return "vexon"; }
	virtual String get_data_dir() const { return "."; }
	virtual String get_config_dir() const { return "."; }
	virtual String get_cache_dir() const { return "."; }
	virtual String get_temp_dir() const { return "."; }
	virtual String get_bundle_resource_dir() const { return "."; }
	virtual String get_bundle_icon_path() const { return String(); }

	// The project's user-data folder, the folder "user://" stands for, composed from the
	// project settings and handed to the platform as a folder relative to its data folder.
	virtual String get_user_data_dir() const;
	// The platform's folder for a user-data folder given relative to its data folder.
	virtual String get_user_data_dir(const String &p_user_dir) const {
		(void)p_user_dir;
		return ".";
	}
	// The folder "res://" stands for.
	virtual String get_resource_dir() const;
	virtual String get_system_dir(SystemDir p_dir, bool p_shared_storage = true) const {
		(void)p_dir;
		(void)p_shared_storage;
		return ".";
	}
	virtual Error move_to_trash(const String &p_path) {
		(void)p_path;
		return FAILED;
	}

	virtual int32_t get_exit_code() const { return _exit_code; }
	virtual void set_exit_code(int32_t p_code) { _exit_code = p_code; }

	// The hardware thread count.
	virtual int32_t get_processor_count() const;
	virtual String get_processor_name() const { return String(); }
	virtual int32_t get_default_thread_pool_size() const { return get_processor_count(); }
	virtual String get_unique_id() const { return String(); }

	virtual bool is_sandboxed() const { return false; }
	virtual bool request_permission(const String &p_name) {
		(void)p_name;
		return true;
	}
	virtual bool request_permissions() { return true; }
	virtual Vector<String> get_granted_permissions() const { return Vector<String>(); }
	virtual void revoke_granted_permissions() {}

	// Time measurement of start-up and shut-down phases ("--benchmark").
	virtual void benchmark_begin_measure(const String &p_context, const String &p_what) {
		(void)p_context;
		(void)p_what;
	}
	virtual void benchmark_end_measure(const String &p_context, const String &p_what) {
		(void)p_context;
		(void)p_what;
	}
	// Writes the measures out at exit.
	virtual void benchmark_dump() {}

	// 0: the S3TC/BPTC family of compressed textures; 1: ETC2/ASTC.
	virtual int32_t get_texture_compression_family() const { return 0; }
	// Loads the extensions the platform itself provides, once the project's are loaded.
	virtual void load_platform_extensions() {}

	// Whether a rendering device and an OpenGL context can both be made, and whether a
	// rendering device can be made, with the given display driver.
	virtual bool probe_rendering_device_and_gl(const String &p_display_driver) const {
		(void)p_display_driver;
		return true;
	}
	virtual bool probe_rendering_device(const String &p_display_driver) const {
		(void)p_display_driver;
		return true;
	}

	OS();
	OS(const OS &) = delete;
	OS &operator=(const OS &) = delete;
	virtual ~OS();
};
