#pragma once
// OS_Windows: the engine's operating-system layer on Windows, the one OS object of the
// process. The program's main function constructs it before anything else of the engine
// and destroys it last; construction already gives the engine its console (attached to the
// parent's, in UTF-8 and with escape sequences on), COM on the main thread and the
// terminal logger, and initialize() adds the clocks, the timer period, the thread-naming
// hook and DirectWrite.
//
// The services are spread over files by topic, each with its own design note:
// os_windows.cpp (lifecycle, sleeping, frame pacing, small queries), os_windows_std_streams
// (standard handles), os_windows_environment (environment, folders, shell),
// os_windows_dynamic_library, os_windows_system_info (machine, version, certificates),
// os_windows_video_driver and os_windows_time (clocks and locale); child processes are
// os_windows_process's. The rules among them that need no Windows call live
// in platform/windows/neutral, which the host tests cover as well.
//
// Threads: everything runs on the main thread except what the OS base allows from any
// thread (printing, the clocks and the read-only queries) and the console control handler,
// which the system calls on a thread of its own. The temporary-library table is changed by
// the dynamic-library calls, which callers make on one thread at a time.

#include "core/os/os.h"
#include "core/templates/hash_map.h"
#include "platform/windows/windows_processes.h"

#include <windows.h>
// The network-connection header that <windows.h> brings in defines a flag under a name of
// the engine's object model, which files that include this header may still need.
#undef CONNECT_DEFERRED

class AudioDriverWASAPI;
class MIDIDriverWinMidi;
struct IDWriteFactory;
struct IDWriteFactory2;
struct IDWriteFontCollection;
struct IDWriteFontFallback;

class OS_Windows : public OS {
	// Child processes (os_windows_process.cpp).
	// --- begin child processes ---
	WindowsProcesses processes; // The children started without waiting, and their answers.

public:
	Error execute(const String &p_path, const List<String> &p_arguments, String *r_pipe = nullptr, int32_t *r_exitcode = nullptr,
			bool p_read_stderr = false, Mutex *p_pipe_mutex = nullptr, bool p_open_console = false) override;
	Dictionary execute_with_pipe(const String &p_path, const List<String> &p_arguments, bool p_blocking = true) override;
	Error create_process(const String &p_path, const List<String> &p_arguments, ProcessID *r_child_id = nullptr,
			bool p_open_console = false) override;
	Error kill(const ProcessID &p_pid) override;
	int32_t get_process_id() const override;
	bool is_process_running(const ProcessID &p_pid) const override;
	int32_t get_process_exit_code(const ProcessID &p_pid) const override;
	// --- end child processes ---

private:
	uint64_t target_ticks = 0; // When the next frame may start, in get_ticks_usec time.
	int64_t ticks_start = 0;   // The performance counter at the tick clock's zero.
	int64_t ticks_per_second = 0;
	// The sleep granularity in microseconds: the multimedia timer period we asked for.
	uint64_t delay_resolution = 1000;
	uint32_t timer_period_msec = 0; // The period begun by initialize, ended by finalize_core.
	HINSTANCE hInstance = nullptr;
	MainLoop *main_loop = nullptr; // Owned.
	bool crash_handler_disabled = false;
	// DirectWrite, for the system fonts: made by initialize, released by finalize. The
	// fallback needs the newer factory, which older systems lack.
	IDWriteFactory *dwrite_factory = nullptr;
	IDWriteFactory2 *dwrite_factory2 = nullptr;
	IDWriteFontCollection *font_collection = nullptr;
	IDWriteFontFallback *system_font_fallback = nullptr;
	bool dwrite_enabled = false;
	bool dwrite2_enabled = false;
	// The audio and MIDI drivers, made with the OS object so that start-up finds the audio
	// driver registered with the driver manager. Owned.
	AudioDriverWASAPI *driver_wasapi = nullptr;
	MIDIDriverWinMidi *driver_midi = nullptr;
	// Handle of a library loaded from a temporary copy, to the copy's path.
	HashMap<void *, String> temp_libraries;

	void _read_performance_counter_origin();
	void _create_dwrite();
	void _release_dwrite();
	void remove_temp_library(void *p_library_handle);

public:
	// The display server records its main window here; the shell uses it as the owner of
	// its dialogs.
	HWND main_window = nullptr;

	void initialize() override;
	void start_joypad_support() override {}
	void set_main_loop(MainLoop *p_main_loop) override;
	void delete_main_loop() override;
	// Start-up's per-frame step: true when the main loop asks to quit.
	typedef bool (*FrameIteration)();
	static void set_frame_iteration(FrameIteration p_iteration);
	// Runs frames until the per-frame step asks to quit; with no main loop, none.
	void run();
	void finalize() override;
	void finalize_core() override;

	bool has_platform_feature(const String &p_feature) const override;
	// The display adapter's name, as the rendering server reports it; set by the rendering
	// server when it starts. Without it no driver can be looked up.
	typedef String (*VideoAdapterNameQuery)();
	static void set_video_adapter_name_query(VideoAdapterNameQuery p_query);
	// The adapter's driver name and version, looked up once per run.
	Vector<String> get_video_adapter_driver_info() const override;
	bool get_user_prefers_integrated_gpu() const override;

	// --- System fonts (os_windows_fonts.cpp) ---
	Vector<String> get_system_fonts() const override;
	String get_system_font_path(const String &p_font_name, int p_weight = 400, int p_stretch = 100, bool p_italic = false) const override;
	Vector<String> get_system_font_path_for_text(const String &p_font_name, const String &p_text, const String &p_locale = String(),
			const String &p_script = String(), int p_weight = 400, int p_stretch = 100, bool p_italic = false) const override;
	// Whether a locale is written right to left: the primary text server's answer, installed
	// by the text server manager when it starts. Until then the fallback query finds nothing.
	typedef bool (*LocaleDirectionQuery)(const String &p_locale);
	static void set_locale_direction_query(LocaleDirectionQuery p_query);

	// --- Standard streams (os_windows_std_streams.cpp) ---
	String read_string_from_stdin(int64_t p_buffer_size) override;
	PackedByteArray read_buffer_from_stdin(int64_t p_buffer_size) override;
	StdHandleType get_stdin_type() const override;
	StdHandleType get_stdout_type() const override;
	StdHandleType get_stderr_type() const override;
	// Whether the engine runs behind its console wrapper, which makes standard input usable.
	bool is_console_wrapper_used() const;

	Error get_entropy(uint8_t *r_buffer, int p_bytes) override;
	String get_system_ca_certificates() override;

	void alert(const String &p_alert, const String &p_title = "ALERT!") override;

	// --- Dynamic libraries (os_windows_dynamic_library.cpp) ---
	Error open_dynamic_library(const String &p_path, void *&r_library_handle, LibraryLoadOptions *p_options = nullptr) override;
	Error close_dynamic_library(void *p_library_handle) override;
	Error get_dynamic_library_symbol_handle(void *p_library_handle, const String &p_name, void *&r_symbol_handle, bool p_optional = false) override;

	String get_executable_path() const override;

	// --- Environment, folders and shell (os_windows_environment.cpp) ---
	Error shell_open(const String &p_uri) override;
	// Shows the file selected in its folder, or opens the folder itself when p_open_folder
	// is set and the path is a folder.
	Error shell_show_in_file_manager(String p_path, bool p_open_folder = true);
	Error set_cwd(const String &p_cwd) override;

	bool has_environment(const String &p_var) const override;
	String get_environment(const String &p_var) const override;
	void set_environment(const String &p_var, const String &p_value) override;
	void unset_environment(const String &p_var) override;

	String get_name() const override { return "Windows"; }
	String get_distribution_name() const override { return get_name(); }

	// --- System information (os_windows_system_info.cpp) ---
	String get_version() const override;
	String get_version_alias() const override;
	String get_model_name() const override;

	MainLoop *get_main_loop() const override { return main_loop; }

	// --- Time and locale (os_windows_time.cpp) ---
	DateTime get_datetime(bool p_utc = false) const override;
	TimeZoneInfo get_time_zone_info() const override;
	double get_unix_time() const override;

	void delay_usec(uint32_t p_usec) const override;
	void add_frame_delay(bool p_can_draw) override;
	uint64_t get_ticks_usec() const override;

	void disable_crash_handler() override { crash_handler_disabled = true; }
	bool is_crash_handler_disabled() const override { return crash_handler_disabled; }
	void initialize_debugging() override;

	Dictionary get_memory_info() const override;
	String get_locale() const override;

	uint64_t get_embedded_pack_offset() const override;
	String get_engine_dir_name() const override;
	String get_data_dir() const override;
	String get_config_dir() const override;
	String get_cache_dir() const override;
	String get_temp_dir() const override;
	String get_user_data_dir(const String &p_user_dir) const override;
	using OS::get_user_data_dir;
	String get_system_dir(SystemDir p_dir, bool p_shared_storage = true) const override;
	Error move_to_trash(const String &p_path) override;

	String get_processor_name() const override;
	String get_unique_id() const override;

	bool probe_rendering_device_and_gl(const String &p_display_driver) const override;
	bool probe_rendering_device(const String &p_display_driver) const override;

	explicit OS_Windows(HINSTANCE p_hInstance);
	~OS_Windows() override;
};

// Paths and messages shared by the files of the Windows layer.
namespace os_windows_internal {
// An engine path as an absolute Windows path, with the long-path prefix where it needs one.
String native_long_path(const String &p_path);
// "Error <code>: <the system's message>" on one line.
String system_error_text(uint32_t p_code);
} // namespace os_windows_internal

// Handles Ctrl-C on the console while a script debugger runs: the break request goes to
// the hook the debugger installed. Any other event, or no hook, goes on to the next handler.
BOOL WINAPI console_ctrl_handler(DWORD p_ctrl_type);
// What a Ctrl-C asks of the script debugger; installed by the engine debugger when it starts.
typedef void (*ConsoleBreakHook)();
void set_console_break_hook(ConsoleBreakHook p_hook);
