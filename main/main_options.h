#pragma once
// The command line of the engine: one pass over the prepared arguments, left to right,
// that fills the start-up state (CommandLineOptions) and stops on help, version or a bad
// option. The parser changes nothing in the running engine but the working folder (which
// "--path" and a "project.vexon" argument move at once, since later arguments may be
// relative to it); start-up applies the other effects after a successful parse, before any
// project setting is read, so the order of precedence against the settings is the same.
//
// The arguments are outside input: every value is taken as text, integers through String's
// conversion, and nothing is trusted beyond the checks each option states.

#include "core/math/vector2.h"
#include "core/math/vector2i.h"
#include "core/os/error_list.h"
#include "core/string/ustring.h"
#include "core/templates/list.h"
#include "core/templates/vector.h"

#include <cstdint>

// What the command line sets: the start-up state that later phases and the frame loop read,
// the locals of phase one, and the effects on the OS layer and the engine that start-up
// applies after the parse.
struct CommandLineOptions {
	// --- Start-up state ---
	String display_driver;
	String text_driver;
	String tablet_driver;
	String rendering_driver;
	String rendering_method;
	String locale;
	bool start_fullscreen = false;
	bool start_maximized = false;
	bool start_windowed = false;
	bool start_always_on_top = false;
	bool use_custom_position = false;
	Vector2 custom_position;
	int32_t initial_screen = -2; // The primary screen.
	bool use_custom_screen = false;
	Vector2i window_size = Vector2i(1152, 648);
	bool forced_resolution = false;
	int32_t max_fps_override = -1;
	int32_t fixed_fps = -1;
	uint64_t quit_after = 0;
	int32_t frame_delay = 0;
	int32_t audio_output_latency_override = 0;
	bool disable_vsync = false;
	bool print_fps = false;
	bool print_gpu_profile = false;
	bool profiling_enabled = false;
	bool disable_render_loop = false;
	bool single_window = false;
	int32_t editor_pid = 0;
	int64_t embed_parent_window_id = 0;
	bool show_help = false;

	// --- Locals of phase one ---
	String project_path = ".";
	String main_pack;
	bool upwards = false;
	String debug_uri;
	bool skip_breakpoints = false;
	Vector<String> breakpoints;
	bool quiet_stdout = false;
	int32_t separate_thread_render = -1; // -1 not given, 0 main thread, 1 separate thread.
	String remote_fs_address;
	String remote_fs_password;
	bool delta_smoothing_override = false;
	bool delta_smoothing = false; // The value "--delta-smoothing" gave.
	String audio_driver;
	String log_file; // "--log-file"; empty when not given.
	List<String> main_args;
	List<String> user_args;

	// --- Effects start-up applies after the parse ---
	bool verbose = false;
	bool no_header = false;
	bool debug_output = false; // "-d": the OS layer's debug output.
	bool time_scale_given = false;
	double time_scale = 1.0;
	bool gpu_index_given = false;
	int32_t gpu_index = -1;
	bool gpu_validation = false;
	bool generate_spirv_debug_info = false;
	int32_t xr_mode = -1; // -1 not given; else 0 default, 1 off, 2 on.
	String write_movie_path;
	bool embedded_in_editor = false;
	bool disable_crash_handler = false;
	bool use_benchmark = false;
	String benchmark_file;
};

// What the parser asks of the running engine: the names it checks driver options against,
// and its two effects. Null functions do nothing (set_cwd then fails).
struct CommandLineEnvironment {
	Vector<String> audio_driver_names;
	Vector<String> display_driver_names;
	Error (*set_cwd)(const String &p_folder) = nullptr;
	void (*print)(const String &p_text) = nullptr;

	// The engine's own: the audio driver manager's and the display server registry's names,
	// the OS layer's working folder and OS::print.
	static CommandLineEnvironment from_engine();
};

// Parses p_args into r_options. OK to go on; ERR_HELP after a help or version option;
// ERR_INVALID_PARAMETER after a bad or missing value, its message printed.
Error parse_command_line(const List<String> &p_args, const CommandLineEnvironment &p_environment, CommandLineOptions &r_options);

// Names as the messages list them: "'a', 'b' and 'c'.\n".
String format_name_list(const Vector<String> &p_names);
