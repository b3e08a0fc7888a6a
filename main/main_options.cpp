/*
 * Turns the argument list into a filled CommandLineOptions in a single walk from left to right.
 * CommandLineParser::run hands each argument to parse_option, which stores a setting, stops with
 * an error or leaves the argument to be sorted as a project file or a main argument. Driver names,
 * the change of folder and printing come through CommandLineEnvironment, so a caller can supply
 * its own; from_engine fills it from the engine. Options take effect in the order given, so a
 * later one overwrites an earlier one, and whatever was stored before an error stays stored.
 */
#include "main/main_options.h"

#include "core/os/os.h"
#include "main/version_text.h"
#include "servers/audio_server.h"
#include "servers/display_server.h"

namespace {

// Without an OS this reports an error, so that "--path" stops the parse and does not carry on in
// the wrong folder.
Error engine_set_cwd(const String &p_folder) {
	OS *os = OS::get_singleton();
	return os != nullptr ? os->set_cwd(p_folder) : ERR_UNAVAILABLE;
}

void engine_print(const String &p_text) {
	OS *os = OS::get_singleton();
	if (os != nullptr) {
		// The text can contain what the user typed, so it is passed as an argument and not as the
		// format.
		os->print("%s", p_text.utf8().get_data());
	}
}

// One walk over the arguments; each option handler returns OK to go on, or the error that
// stops the parse.
class CommandLineParser {
	// The parser keeps references only, so the list, the environment and the options must outlive
	// it.
	const List<String> &args;
	const CommandLineEnvironment &env;
	CommandLineOptions &opt;
	// Shared by run and take_value. Taking a value moves it onto that value, and the loop in run
	// then steps past it, so a value is not parsed as an option.
	const List<String>::Element *current = nullptr;

	void print(const String &p_text) const {
		if (env.print != nullptr) {
			env.print(p_text);
		}
	}
	// Prints and yields the error in one expression, so a handler can refuse its value with a
	// single return.
	Error fail(const String &p_text) const {
		print(p_text);
		return ERR_INVALID_PARAMETER;
	}
	// Takes the argument after the option as its value, whatever it looks like.
	bool take_value(String &r_value) {
		// At the end of the list neither the value nor the position changes. Otherwise "--path
		// --quit" takes "--quit" as the folder, and the program is not told to quit.
		if (current->next() == nullptr) {
			return false;
		}
		current = current->next();
		r_value = current->get();
		return true;
	}

	Error parse_option(const String &p_arg, bool &r_recognised);
	void take_project_file(const String &p_arg);

public:
	CommandLineParser(const List<String> &p_args, const CommandLineEnvironment &p_env, CommandLineOptions &r_opt) :
		args(p_args), env(p_env), opt(r_opt) {}
	Error run();
};

Error CommandLineParser::run() {
	bool separator_seen = false;
	for (current = args.front(); current != nullptr; current = current->next()) {
		// Still refers to the option's own element after parse_option has moved the position on to
		// a value.
		const String &arg = current->get();
		// After the first separator nothing is interpreted, not even a second "--", which is
		// passed on as a user argument.
		if (separator_seen) {
			opt.user_args.push_back(arg);
			continue;
		}
		if (arg == "--" || arg == "++") {
			separator_seen = true;
			continue;
		}
		bool recognised = true;
		const Error err = parse_option(arg, recognised);
		if (err != OK) {
			return err;
		}
		if (recognised) {
			continue;
		}
		// Only the end of the argument is compared, so a path with folders in front matches as
		// well. Anything else that is not recognised, a mistyped option included, lands in
		// main_args without an error.
		if (arg.ends_with("project.vexon")) {
			take_project_file(arg);
		} else {
			opt.main_args.push_back(arg);
		}
	}
	return OK;
}

// Enters the folder that holds the project file. For "games/demo/project.vexon" the last separator
// is at index 10, which gives "games/demo"; a bare file name gives ".". Unlike "--path", a failure
// does not stop the parse: the folder is kept in project_path, which is otherwise left alone.
void CommandLineParser::take_project_file(const String &p_arg) {
	const int64_t separator = MAX(p_arg.rfind("/"), p_arg.rfind("\\"));
	const String folder = separator == -1 ? String(".") : p_arg.substr(0, separator);
	const Error err = env.set_cwd != nullptr ? env.set_cwd(folder) : ERR_UNAVAILABLE;
	if (err != OK) {
		opt.project_path = folder;
	}
}

// The "Missing" message of an option whose value is absent.
#define VEXON_TAKE_VALUE(m_value, m_missing) \
	if (!take_value(m_value)) {              \
		return fail(m_missing);              \
	}

// Compares the whole argument with each option in turn and returns at the first match. OK with
// r_recognised false means that the argument is no option. VEXON_TAKE_VALUE hides a return: when
// the value is absent, it leaves this function with an error, so nothing after it in the handler
// runs.
Error CommandLineParser::parse_option(const String &p_arg, bool &r_recognised) {
	String value;
	r_recognised = true;

	// --- Stopping and output ---
	if (p_arg == "-h" || p_arg == "--help" || p_arg == "/?") {
		// Both this and "--version" end the parse with ERR_HELP; show_help tells the caller which
		// of them it was.
		opt.show_help = true;
		return ERR_HELP;
	}
	if (p_arg == "--version") {
		print(String(full_version_text()) + "\n");
		return ERR_HELP;
	}
	if (p_arg == "-v" || p_arg == "--verbose") {
		opt.verbose = true;
		return OK;
	}
	if (p_arg == "-q" || p_arg == "--quiet") {
		opt.quiet_stdout = true;
		return OK;
	}
	if (p_arg == "--no-header") {
		opt.no_header = true;
		return OK;
	}

	// --- Drivers and rendering ---
	if (p_arg == "--audio-driver") {
		VEXON_TAKE_VALUE(value, "Missing audio driver argument, aborting.\n");
		// Checked against the names in the environment, so these must be filled in before the
		// parse; with an empty list each name is refused.
		if (!env.audio_driver_names.has(value)) {
			return fail("Unknown audio driver '" + value + "', aborting.\nValid options are " + format_name_list(env.audio_driver_names));
		}
		opt.audio_driver = value;
		return OK;
	}
	if (p_arg == "--audio-output-latency") {
		VEXON_TAKE_VALUE(value, "Missing audio output latency argument, aborting.\n");
		opt.audio_output_latency_override = int32_t(value.to_int());
		return OK;
	}
	if (p_arg == "--text-driver") {
		// Written straight into the option and not checked here. If the value is missing, the
		// field keeps what it had.
		VEXON_TAKE_VALUE(opt.text_driver, "Missing text driver argument, aborting.\n");
		return OK;
	}
	if (p_arg == "--display-driver") {
		VEXON_TAKE_VALUE(value, "Missing display driver argument, aborting.\n");
		if (!env.display_driver_names.has(value)) {
			return fail("Unknown display driver '" + value + "', aborting.\nValid options are " + format_name_list(env.display_driver_names));
		}
		opt.display_driver = value;
		return OK;
	}
	if (p_arg == "--rendering-method") {
		VEXON_TAKE_VALUE(opt.rendering_method, "Missing renderer name argument, aborting.\n");
		return OK;
	}
	if (p_arg == "--rendering-driver") {
		VEXON_TAKE_VALUE(opt.rendering_driver, "Missing rendering driver argument, aborting.\n");
		return OK;
	}
	if (p_arg == "--tablet-driver") {
		VEXON_TAKE_VALUE(opt.tablet_driver, "Missing tablet driver argument, aborting.\n");
		return OK;
	}
	if (p_arg == "--headless") {
		// Sets both drivers without looking them up in the environment's lists. A driver option
		// further along the line still replaces its half.
		opt.audio_driver = "Dummy";
		opt.display_driver = "headless";
		return OK;
	}
	if (p_arg == "--render-thread") {
		VEXON_TAKE_VALUE(value, "Missing render thread mode argument, aborting.\n");
		if (value == "safe") {
			opt.separate_thread_render = 0;
		} else if (value == "unsafe") {
			// Accepted with a message, then treated just like "safe".
			print("The --render-thread unsafe option is unsupported in Vexon 4 and will be removed.\n");
			opt.separate_thread_render = 0;
		} else if (value == "separate") {
			opt.separate_thread_render = 1;
		} else {
			print("Unknown render thread mode, aborting.\n");
			return fail("Valid options are 'unsafe', 'safe' and 'separate'.\n");
		}
		return OK;
	}
	if (p_arg == "--gpu-index") {
		VEXON_TAKE_VALUE(value, "Missing GPU index argument, aborting.\n");
		// Recorded separately so that an index of 0 can be told from no index at all.
		opt.gpu_index_given = true;
		opt.gpu_index = int32_t(value.to_int());
		return OK;
	}
	if (p_arg == "--gpu-validation") {
		opt.gpu_validation = true;
		return OK;
	}
	if (p_arg == "--generate-spirv-debug-info") {
		opt.generate_spirv_debug_info = true;
		return OK;
	}
	if (p_arg == "--disable-render-loop") {
		opt.disable_render_loop = true;
		return OK;
	}
	if (p_arg == "--profile-gpu") {
		opt.print_gpu_profile = true;
		return OK;
	}
	if (p_arg == "--xr-mode") {
		VEXON_TAKE_VALUE(value, "Missing --xr-mode argument, aborting.\n");
		// Makes the mode case-insensitive, so "ON" works. The error message shows the lowered
		// text.
		value = value.to_lower();
		if (value == "default") {
			opt.xr_mode = 0;
		} else if (value == "off") {
			opt.xr_mode = 1;
		} else if (value == "on") {
			opt.xr_mode = 2;
		} else {
			return fail("Unknown --xr-mode argument \"" + value + "\", aborting.\n");
		}
		return OK;
	}

	// --- Window ---
	if (p_arg == "-f" || p_arg == "--fullscreen") {
		// The window flags are stored independently: "-f -w" sets both, and neither clears the
		// other here.
		opt.start_fullscreen = true;
		return OK;
	}
	if (p_arg == "-m" || p_arg == "--maximized") {
		opt.start_maximized = true;
		return OK;
	}
	if (p_arg == "-w" || p_arg == "--windowed") {
		opt.start_windowed = true;
		return OK;
	}
	if (p_arg == "-t" || p_arg == "--always-on-top") {
		opt.start_always_on_top = true;
		return OK;
	}
	if (p_arg == "--single-window") {
		opt.single_window = true;
		return OK;
	}
	if (p_arg == "--resolution") {
		VEXON_TAKE_VALUE(value, "Missing resolution argument, aborting.\n");
		if (!value.contains("x")) {
			return fail("Invalid resolution '" + value + "', it should be e.g. '1280x720'.\n");
		}
		// "1280x720" splits into "1280" and "720". Only the first two parts are read, so anything
		// after a second "x" is ignored.
		const int64_t width = value.get_slice("x", 0).to_int();
		const int64_t height = value.get_slice("x", 1).to_int();
		// Checked as read, before narrowing, so that a huge value cannot wrap to a valid one.
		if (width < 1 || height < 1 || width > INT32_MAX || height > INT32_MAX) {
			return fail("Invalid resolution '" + value + "', width and height must be above 0.\n");
		}
		// Stored only after all the checks, so a refused resolution leaves the earlier size and
		// flag as they were.
		opt.window_size = Vector2i(int32_t(width), int32_t(height));
		opt.forced_resolution = true;
		return OK;
	}
	if (p_arg == "--screen") {
		VEXON_TAKE_VALUE(value, "Missing screen argument, aborting.\n");
		opt.initial_screen = int32_t(value.to_int());
		opt.use_custom_screen = true;
		return OK;
	}
	if (p_arg == "--position") {
		VEXON_TAKE_VALUE(value, "Missing position argument, aborting.\n");
		if (!value.contains(",")) {
			return fail("Invalid position '" + value + "', it should be e.g. '80,128'.\n");
		}
		// Negative coordinates are accepted, as in "-100,50". Both are read as whole numbers.
		opt.custom_position = Vector2(real_t(value.get_slice(",", 0).to_int()), real_t(value.get_slice(",", 1).to_int()));
		opt.use_custom_position = true;
		return OK;
	}
	if (p_arg == "--wid") {
		VEXON_TAKE_VALUE(value, "Missing <window_id> argument for --wid <window_id>.\n");
		opt.embed_parent_window_id = value.to_int();
		// Zero is refused because it cannot name a parent window; embedded_in_editor is therefore
		// set only along with a usable number.
		if (opt.embed_parent_window_id == 0) {
			return fail("<window_id> argument for --wid <window_id> must be different then 0.\n");
		}
		opt.embedded_in_editor = true;
		return OK;
	}

	// --- Timing and frames ---
	if (p_arg == "--delta-smoothing") {
		VEXON_TAKE_VALUE(value, "Missing delta-smoothing argument, aborting.\n");
		if (value == "enable") {
			opt.delta_smoothing = true;
		} else if (value == "disable") {
			opt.delta_smoothing = false;
		} else {
			return fail("Delta-smoothing argument not recognized, aborting.\n");
		}
		// Marks the setting as given, since delta_smoothing alone cannot show whether false was
		// asked for.
		opt.delta_smoothing_override = true;
		return OK;
	}
	if (p_arg == "--max-fps") {
		VEXON_TAKE_VALUE(value, "Missing maximum FPS argument, aborting.\n");
		opt.max_fps_override = int32_t(value.to_int());
		return OK;
	}
	if (p_arg == "--frame-delay") {
		VEXON_TAKE_VALUE(value, "Missing frame delay argument, aborting.\n");
		opt.frame_delay = int32_t(value.to_int());
		return OK;
	}
	if (p_arg == "--time-scale") {
		VEXON_TAKE_VALUE(value, "Missing time scale argument, aborting.\n");
		opt.time_scale_given = true;
		opt.time_scale = value.to_float();
		return OK;
	}
	if (p_arg == "--fixed-fps") {
		VEXON_TAKE_VALUE(value, "Missing fixed-fps argument, aborting.\n");
		opt.fixed_fps = int32_t(value.to_int());
		return OK;
	}
	if (p_arg == "--write-movie") {
		VEXON_TAKE_VALUE(opt.write_movie_path, "Missing write-movie argument, aborting.\n");
		// The value -1 means that no rate has been given. A "--fixed-fps 30" before this option is
		// kept, and one after it overwrites the 60, so the order of the two does not matter.
		if (opt.fixed_fps == -1) {
			opt.fixed_fps = 60;
		}
		return OK;
	}
	if (p_arg == "--disable-vsync") {
		opt.disable_vsync = true;
		return OK;
	}
	if (p_arg == "--print-fps") {
		opt.print_fps = true;
		return OK;
	}
	if (p_arg == "--quit") {
		// Shares its field with "--quit-after", so whichever of the two comes last decides.
		opt.quit_after = 1;
		return OK;
	}
	if (p_arg == "--quit-after") {
		VEXON_TAKE_VALUE(value, "Missing number of iterations, aborting.\n");
		opt.quit_after = uint64_t(value.to_int());
		return OK;
	}

	// --- Project, files and language ---
	if (p_arg == "--path") {
		VEXON_TAKE_VALUE(value, "Missing relative or absolute path, aborting.\n");
		// The folder is changed during the parse, not after it. A missing hook counts as a failure
		// and stops the parse.
		const Error err = env.set_cwd != nullptr ? env.set_cwd(value) : ERR_UNAVAILABLE;
		if (err != OK) {
			return fail("Invalid project path specified: \"" + value + "\", aborting.\n");
		}
		return OK;
	}
	if (p_arg == "-u" || p_arg == "--upwards") {
		opt.upwards = true;
		return OK;
	}
	if (p_arg == "--main-pack") {
		VEXON_TAKE_VALUE(opt.main_pack, "Missing path to main pack file, aborting.\n");
		return OK;
	}
	if (p_arg == "--log-file") {
		VEXON_TAKE_VALUE(opt.log_file, "Missing log file path argument, aborting.\n");
		return OK;
	}
	if (p_arg == "-l" || p_arg == "--language") {
		VEXON_TAKE_VALUE(opt.locale, "Missing language argument, aborting.\n");
		return OK;
	}
	if (p_arg == "--remote-fs") {
		VEXON_TAKE_VALUE(opt.remote_fs_address, "Missing remote filesystem address, aborting.\n");
		return OK;
	}
	if (p_arg == "--remote-fs-password") {
		VEXON_TAKE_VALUE(opt.remote_fs_password, "Missing remote filesystem password, aborting.\n");
		return OK;
	}

	// --- Debugging ---
	if (p_arg == "-d" || p_arg == "--debug") {
		// Shares debug_uri with "--remote-debug", so the later one sets the address, but
		// debug_output stays on once set here.
		opt.debug_uri = "local://";
		opt.debug_output = true;
		return OK;
	}
	if (p_arg == "--remote-debug") {
		VEXON_TAKE_VALUE(value, "Missing remote debug host address, aborting.\n");
		// Only the presence of "://" is checked; host and port are taken as typed.
		if (!value.contains("://")) {
			return fail("Invalid debug host address, it should be of the form <protocol>://<host/IP>:<port>.\n");
		}
		opt.debug_uri = value;
		return OK;
	}
	if (p_arg == "-b" || p_arg == "--breakpoints") {
		VEXON_TAKE_VALUE(value, "Missing list of breakpoints, aborting.\n");
		// A repeated option replaces the earlier list and does not add to it. "a::3,b::7" becomes
		// two entries, which are stored without a look at their form.
		opt.breakpoints.clear();
		for (const String &breakpoint : value.split(",")) {
			opt.breakpoints.push_back(breakpoint);
		}
		return OK;
	}
	if (p_arg == "--skip-breakpoints") {
		opt.skip_breakpoints = true;
		return OK;
	}
	if (p_arg == "--editor-pid") {
		VEXON_TAKE_VALUE(value, "Missing editor PID argument, aborting.\n");
		opt.editor_pid = int32_t(value.to_int());
		return OK;
	}
	if (p_arg == "--profiling") {
		opt.profiling_enabled = true;
		return OK;
	}
	if (p_arg == "--disable-crash-handler") {
		opt.disable_crash_handler = true;
		return OK;
	}
	if (p_arg == "--benchmark") {
		opt.use_benchmark = true;
		return OK;
	}
	if (p_arg == "--benchmark-file") {
		VEXON_TAKE_VALUE(opt.benchmark_file, "Missing <path> argument for --benchmark-file <path>.\n");
		// Naming a file switches benchmarking on, so "--benchmark" is not needed as well.
		opt.use_benchmark = true;
		return OK;
	}

	// Reached only when no comparison matched. The position has not moved, so run can still sort
	// the argument itself.
	r_recognised = false;
	return OK;
}

#undef VEXON_TAKE_VALUE

} // namespace

// Copies the driver names as they are at the time of the call, so drivers registered afterwards
// are unknown to the parser.
CommandLineEnvironment CommandLineEnvironment::from_engine() {
	CommandLineEnvironment env;
	for (int32_t i = 0; i < AudioDriverManager::get_driver_count(); i++) {
		env.audio_driver_names.push_back(AudioDriverManager::get_driver(i)->get_name());
	}
	for (int i = 0; i < DisplayServer::get_create_function_count(); i++) {
		env.display_driver_names.push_back(DisplayServer::get_create_function_name(i));
	}
	env.set_cwd = engine_set_cwd;
	env.print = engine_print;
	return env;
}

// Writes the names as a sentence ending: 'a'. for one, 'a' and 'b'. for two, 'a', 'b' and 'c'. for
// three. An empty list leaves just the full stop and the newline.
String format_name_list(const Vector<String> &p_names) {
	String text;
	for (int64_t i = 0; i < p_names.size(); i++) {
		if (i > 0) {
			text += i == p_names.size() - 1 ? " and " : ", ";
		}
		text += "'" + p_names[i] + "'";
	}
	return text + ".\n";
}

// The options are not reset first, so values already in r_options remain unless an argument
// changes them.
Error parse_command_line(const List<String> &p_args, const CommandLineEnvironment &p_environment, CommandLineOptions &r_options) {
	CommandLineParser parser(p_args, p_environment, r_options);
	return parser.run();
}
