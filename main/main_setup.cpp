// Start-up phase one: the OS layer, the engine, the core classes, the command line, the
// project and its settings, the worker pool and the values the later phases and the frame
// loop read. Every failure takes one path, which frees what phase one made in reverse and
// leaves only the OS layer, so the program can only exit.

#include "main/main.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/input/input_map.h"
#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/io/file_access_pack.h"
#include "core/io/file_access_zip.h"
#include "core/io/logger.h"
#include "core/io/remote_filesystem_client.h"
#include "core/io/resource_uid.h"
#include "core/io/rotated_file_logger.h"
#include "core/io/variant_encodings.h"
#include "core/object/class_db.h"
#include "core/object/message_queue.h"
#include "core/object/worker_thread_pool.h"
#include "core/os/os.h"
#include "core/os/thread.h"
#include "core/os/thread_safe.h"
#include "core/register_core_types.h"
#ifdef VEXON_PNG_DRIVER_ENABLED
#include "drivers/png/register_png_driver_types.h"
#endif
#include "core/string/translation_server.h"
#include "main/main_help.h"
#include "main/main_rendering_settings.h"
#include "main/main_state.h"
#include "main/performance.h"
#include "modules/register_module_types.h"
#include "servers/audio/audio_driver_dummy.h"
#include "servers/audio_server.h"

using namespace main_internal;

namespace main_internal {

// The one instance that start-up, the accessors below and the physics set-up share. It is built on
// the first call; that construction is guarded by the language, later access to its fields is not.
MainState &main_state() {
	static MainState state;
	return state;
}

// Does nothing while there is no OS layer. The text goes in as an argument to "%s", so a percent
// sign in a path or name is printed and not read as a format. Its signature lets it be passed as
// the p_print callback of the rendering checks.
void print_to_os(const String &p_text) {
	OS *os = OS::get_singleton();
	if (os != nullptr) {
		os->print("%s", p_text.utf8().get_data());
	}
}

} // namespace main_internal

namespace {

// Reads with overrides, so a feature variant of the key can answer in place of the plain key.
Variant project_value(const char *p_name) {
	return ProjectSettings::get_singleton()->get_setting_with_override(p_name);
}

// Tells a setting that is absent from one that holds zero or false, which project_value alone
// would leave open.
bool project_has(const char *p_name) {
	return ProjectSettings::get_singleton()->has_setting(p_name);
}

// The prepared argument list: each argument trimmed of control characters and spaces at
// both ends, with "%20" turned into a space.
List<String> prepare_arguments(int p_argc, char *p_argv[]) {
	List<String> args;
	for (int i = 0; i < p_argc; i++) {
		args.push_back(String::utf8(p_argv[i]));
	}
	// The platform's own arguments go after those of argv, so the left-to-right parse meets them
	// last.
	for (const String &platform_arg : OS::get_singleton()->get_cmdline_platform_args()) {
		args.push_back(platform_arg);
	}
	for (String &arg : args) {
		// For "  --x " the length is 6, begin stops at 2 and end at 5, leaving "--x". An argument
		// of only spaces ends with begin equal to end and stays in the list as an empty string.
		int64_t begin = 0;
		int64_t end = arg.length();
		while (begin < end && arg[begin] <= 32) {
			begin++;
		}
		while (end > begin && arg[end - 1] <= 32) {
			end--;
		}
		// Trimming comes before the replacement, so a space written as "%20" at either end
		// survives: "%20a " becomes " a".
		arg = arg.substr(begin, end - begin).replace("%20", " ");
	}
	return args;
}

// The effects of the command line on the OS layer and the engine, applied once the parse
// succeeded and before any project setting is read.
void apply_command_line_effects(const CommandLineOptions &p_options) {
	// Most of these are one-way switches: an option that was not given makes no call and leaves
	// the current value alone, so the project settings read later can still decide.
	OS *os = OS::get_singleton();
	Engine *engine = Engine::get_singleton();
	if (p_options.verbose) {
		os->set_stdout_verbose(true);
	}
	if (p_options.no_header) {
		engine->set_print_header(false);
	}
	// The override flag is tested, not the value, because the option can also ask for false.
	// Main::setup skips the project's setting when the flag is set.
	if (p_options.delta_smoothing_override) {
		os->set_delta_smoothing(p_options.delta_smoothing);
	}
	if (p_options.gpu_index_given) {
		engine->set_gpu_index(p_options.gpu_index);
	}
	if (p_options.gpu_validation) {
		engine->set_validation_layers_enabled(true);
	}
	if (p_options.generate_spirv_debug_info) {
		engine->set_generate_spirv_debug_info(true);
	}
	if (p_options.time_scale_given) {
		engine->set_time_scale(p_options.time_scale);
	}
	// The path stored in the engine is what select_audio_driver looks at later, and fail_setup
	// empties it again.
	if (!p_options.write_movie_path.is_empty()) {
		engine->set_write_movie_path(p_options.write_movie_path);
		os->set_writing_movie(true);
	}
	if (p_options.embedded_in_editor) {
		engine->set_embedded_in_editor(true);
	}
	if (p_options.disable_crash_handler) {
		os->disable_crash_handler();
	}
	if (p_options.use_benchmark) {
		os->set_use_benchmark(true);
	}
	if (!p_options.benchmark_file.is_empty()) {
		os->set_benchmark_file(p_options.benchmark_file);
	}
}

// Adds a log file to the OS layer, named by the command line or else by the project. Main::setup
// calls it after the user data folder has been made, as the project's default path lies in there.
void setup_file_logging(const CommandLineOptions &p_options) {
	define_file_logging_settings();
	const bool log_file_given = !p_options.log_file.is_empty();
	// A path from the command line is an ordinary file system path; the project's is looked up as
	// user data. Without a creator for the kind needed, no logger is added and start-up goes on.
	const FileAccess::AccessType access = log_file_given ? FileAccess::ACCESS_FILESYSTEM : FileAccess::ACCESS_USERDATA;
	if (FileAccess::get_create_func(access) == nullptr) {
		return;
	}
	// Naming a log file is enough to switch logging on, whatever the project's setting says.
	if (!log_file_given && !bool(project_value("debug/file_logging/enable_file_logging"))) {
		return;
	}
	const String base_path = log_file_given ? p_options.log_file : String(project_value("debug/file_logging/log_path"));
	const int32_t max_files = log_file_given ? 1 : int32_t(project_value("debug/file_logging/max_log_files"));
	// No pointer is kept here and fail_setup does not free the logger; it is the OS layer's from
	// this call on.
	OS::get_singleton()->add_logger(memnew(RotatedFileLogger(base_path, max_files)));
}

// Turns the project's window settings into the state the window is created from. A size, position
// or screen from the command line is kept; the flags and the mode come from the project alone.
void read_window_settings(MainState &p_state) {
	CommandLineOptions &opt = p_state.options;
	if (!opt.forced_resolution) {
		opt.window_size.x = int32_t(project_value("display/window/size/viewport_width"));
		opt.window_size.y = int32_t(project_value("display/window/size/viewport_height"));
		// Both override keys must exist, but each counts only if positive: a viewport of 1152 by
		// 648 with overrides 1280 and 0 gives 1280 by 648.
		if (project_has("display/window/size/window_width_override") && project_has("display/window/size/window_height_override")) {
			const int32_t width = project_value("display/window/size/window_width_override");
			const int32_t height = project_value("display/window/size/window_height_override");
			if (width > 0) {
				opt.window_size.x = width;
			}
			if (height > 0) {
				opt.window_size.y = height;
			}
		}
	}
	// One row per setting: the bit numbered flag is set when the setting's value equals when. This
	// lets "resizable", whose flag stands for the opposite, share the loop with the others.
	struct FlagSetting {
		const char *key;
		bool when;
		int flag;
	};
	const FlagSetting flag_settings[] = {
		{ "display/window/size/resizable", false, 0 },
		{ "display/window/size/borderless", true, 1 },
		{ "display/window/size/always_on_top", true, 2 },
		{ "display/window/size/transparent", true, 3 },
		{ "display/window/size/no_focus", true, 4 },
		{ "display/window/size/extend_to_title", true, 6 },
		{ "display/window/size/sharp_corners", true, 8 },
	};
	for (const FlagSetting &setting : flag_settings) {
		// A setting the project lacks sets no bit, even where when is false.
		if (project_has(setting.key) && bool(project_value(setting.key)) == setting.when) {
			// The last member is a bit position, not a mask: borderless and always_on_top together
			// give 2 + 4 = 6. Bits are only added, which relies on Main::setup starting from a
			// fresh state.
			p_state.window_flags |= 1u << setting.flag;
		}
	}
	p_state.window_mode = project_value("display/window/size/mode");

	// 0 asks for a fixed position, 1 to 4 for a screen. Other values change nothing and leave the
	// defaults of the options.
	const int32_t position_type = project_value("display/window/size/initial_position_type");
	if (position_type == 0) {
		if (!opt.use_custom_position) {
			opt.custom_position = project_value("display/window/size/initial_position");
			opt.use_custom_position = true;
		}
	} else if (position_type >= 1 && position_type <= 4) {
		if (!opt.use_custom_screen) {
			const int32_t screens[] = { -2, -2, -4, -3 }; // Primary, another screen, mouse, keyboard.
			// Type 2 takes the screen number from the project, so the second entry of the table is
			// never read; it keeps the index at position_type - 1. Type 3 gives -4 and type 4
			// gives -3.
			opt.initial_screen = position_type == 2 ? int32_t(project_value("display/window/size/initial_screen")) : screens[position_type - 1];
			opt.use_custom_screen = true;
		}
	}
}

// Settles the driver's index in the manager's list. The name comes from the command line, or
// "Dummy" for a dedicated server, and only then from the project.
void select_audio_driver(MainState &p_state) {
	CommandLineOptions &opt = p_state.options;
	const String first_driver = AudioDriverManager::get_driver_count() > 0 ? String(AudioDriverManager::get_driver(0)->get_name()) : String();
	define_audio_driver_setting(first_driver);
	if (opt.audio_driver.is_empty()) {
		opt.audio_driver = project_value("audio/driver/driver");
	}
	// A name that matches no driver is not an error: the index stays 0, the first driver.
	p_state.audio_driver_index = 0;
	for (int32_t i = 0; i < AudioDriverManager::get_driver_count(); i++) {
		if (opt.audio_driver == AudioDriverManager::get_driver(i)->get_name()) {
			p_state.audio_driver_index = i;
			break;
		}
	}
	// Writing a movie overrides the name found above and takes the last driver in the list, so the
	// order of registration matters: with three drivers the index is 2.
	if (!Engine::get_singleton()->get_write_movie_path().is_empty()) {
		p_state.audio_driver_index = AudioDriverManager::get_driver_count() - 1;
	}
}

// The failure path: frees what phase one made, in reverse groups, and returns p_error.
Error fail_setup(MainState &p_state, const char *p_execpath, Error p_error) {
	// Can be entered after the parse, the project load or even setup2, so objects that may not
	// exist yet are tested for null, and pointers are cleared once freed.
	CommandLineOptions &opt = p_state.options;
	MainObjects &obj = p_state.objects;
	opt.text_driver = String();
	opt.display_driver = String();
	opt.audio_driver = String();
	opt.tablet_driver = String();
	if (obj.engine != nullptr) {
		obj.engine->set_write_movie_path(String());
	}
	opt.project_path = String();
	opt.main_args.clear();
	opt.user_args.clear();

	// Printed before the teardown starts, while the OS layer and the core classes still stand. It
	// depends on show_help and not on p_error.
	if (opt.show_help) {
		Main::print_help_text(p_execpath);
	}
	if (obj.performance != nullptr) {
		memdelete(obj.performance);
		obj.performance = nullptr;
	}
	if (obj.input_map != nullptr) {
		memdelete(obj.input_map);
		obj.input_map = nullptr;
	}
	if (obj.translation_server != nullptr) {
		memdelete(obj.translation_server);
		obj.translation_server = nullptr;
	}
	if (obj.project_settings != nullptr) {
		memdelete(obj.project_settings);
		obj.project_settings = nullptr;
	}
	// Set only if Main::setup made the registry itself; one that existed before is left alone. The
	// zip pointer is just cleared, because deleting it too would free it twice.
	if (obj.pack_registry != nullptr) {
		memdelete(obj.pack_registry); // Owns the zip source.
		obj.pack_registry = nullptr;
		obj.zip_archive = nullptr;
	}
#ifdef VEXON_PNG_DRIVER_ENABLED
	unregister_png_driver_types();
#endif
	// Reached also when the failure came before start_core_extensions, so it has to cope with
	// extensions that were never started.
	stop_core_extensions();
	// The flag, not a pointer, records whether the core level was initialized; undoing it after an
	// early failure would unregister what was never registered.
	if (obj.core_modules_initialized) {
		uninitialize_modules(MODULE_INITIALIZATION_LEVEL_CORE);
		obj.core_modules_initialized = false;
	}
	if (obj.engine != nullptr) {
		memdelete(obj.engine);
		obj.engine = nullptr;
	}
	if (obj.message_queue != nullptr) {
		memdelete(obj.message_queue);
		obj.message_queue = nullptr;
	}
	unregister_core_classes();
	// Drops the strings and lists the OS layer holds before its core is finalized; nothing after
	// this line may rely on that core.
	OS::get_singleton()->set_cmdline("", List<String>(), List<String>());
	OS::get_singleton()->finalize_core();
	opt.locale = String();
	return p_error;
}

} // namespace

// Looks at the raw arguments and needs none of the objects that setup creates. Without a test
// request it returns 0 and leaves r_tests_requested false; with one it reports that tests are not
// built in and returns 1.
int Main::test_entrypoint(int p_argc, char *p_argv[], bool &r_tests_requested) {
	r_tests_requested = false;
	for (int i = 0; i < p_argc; i++) {
		const String arg = String::utf8(p_argv[i]);
		// Whatever follows a separator belongs to the project, so "-- --test" is not a request for
		// the engine's tests.
		if (arg == "--" || arg == "++") {
			break;
		}
		if (arg == "--test") {
			r_tests_requested = true;
			ERR_PRINT("`--test` was specified on the command line, but this Vexon binary was compiled without support for unit tests. Aborting.\n"
					  "To be able to run unit tests, use the separate test executables of the build (configure with VEXON_BUILD_TESTS on).");
			return 1;
		}
	}
	return 0;
}

// The steps depend on one another: the parse comes before the project load, which needs the path,
// and settings are registered before they are read. A failure after this point has to return
// through fail_setup, or the objects made so far would stay behind.
Error Main::setup(const char *p_execpath, int p_argc, char *p_argv[], bool p_second_phase) {
	MainState &state = main_state();
	// Puts every option back to its default. Pointers from an earlier run are forgotten, not
	// freed, so that run must have been cleaned up before.
	state = MainState();
	CommandLineOptions &opt = state.options;
	MainObjects &obj = state.objects;

	Thread::make_main_thread();
	// Lets this thread work with nodes during phase one; the permission is taken back just before
	// the second phase.
	set_current_thread_safe_for_nodes(true);
	OS *os = OS::get_singleton();
	os->initialize();

	obj.engine = memnew(Engine);
	register_core_classes();
#ifdef VEXON_PNG_DRIVER_ENABLED
	register_png_driver_types(); // The boot splash and the window icon read PNG.
#endif
	install_variant_encodings();

	obj.input_map = memnew(InputMap);
	obj.project_settings = memnew(ProjectSettings);
	define_core_settings();
	obj.translation_server = memnew(TranslationServer);
	define_flush_stdout_settings();

	// Needs the initialized OS layer, which supplies the platform arguments.
	const List<String> args = prepare_arguments(p_argc, p_argv);
	// The registry and the zip source are made only where none exists. obj then records just what
	// this function made, and so what fail_setup has to free.
	if (PackedData::get_singleton() == nullptr) {
		obj.pack_registry = memnew(PackedData);
	}
	if (ZipArchive::get_singleton() == nullptr) {
		obj.zip_archive = memnew(ZipArchive);
		PackedData::get_singleton()->add_pack_source(obj.zip_archive);
	}

	// The message queue exists before the project loads: loading a project may queue calls.
	obj.message_queue = memnew(MessageQueue);

	const Error parse_error = parse_command_line(args, CommandLineEnvironment::from_engine(), opt);
	if (parse_error != OK) {
		// Help keeps its own code so that the caller can tell it from an error; other results
		// become ERR_INVALID_PARAMETER.
		return fail_setup(state, p_execpath, parse_error == ERR_HELP ? ERR_HELP : ERR_INVALID_PARAMETER);
	}
	apply_command_line_effects(opt);

	// Comes before the project load, since the files fetched are those the load reads from
	// project_path.
	if (!opt.remote_fs_address.is_empty()) {
		String host = opt.remote_fs_address;
		int32_t port = RemoteFilesystemClient::DEFAULT_PORT;
		// Splits at the first colon: "devbox:6010" gives host "devbox" and port 6010, while
		// "devbox" alone keeps the default port.
		const int64_t colon = host.find(":");
		if (colon >= 0) {
			port = int32_t(host.substr(colon + 1).to_int());
			host = host.substr(0, colon);
		}
		RemoteFilesystemClient client;
		if (client.synchronize_with_server(host, port, opt.remote_fs_password, opt.project_path) != OK) {
			os->printerr("Could not connect to remotefs: %s:%i.\n", host.utf8().get_data(), int(port));
			return fail_setup(state, p_execpath, ERR_INVALID_PARAMETER);
		}
	}

	const Error project_error = obj.project_settings->setup_project(opt.project_path, opt.main_pack, opt.upwards, false);
	if (project_error != OK) {
		const String message = "Error: Couldn't load project data at path \"" + opt.project_path +
				"\". Is the .pck file missing?\nIf you've renamed the executable, the associated .pck file should also be renamed to match the executable's name (without the extension).\n";
		print_to_os(message);
		os->alert(message, "ALERT!");
		return fail_setup(state, p_execpath, ERR_INVALID_PARAMETER);
	}

	// The thread limit and the ratio are project settings, so the pool can start only after the
	// project has loaded.
	WorkerThreadPool::get_singleton()->init(int(project_value("threading/worker_pool/max_threads")), float(double(project_value("threading/worker_pool/low_priority_thread_ratio"))));
	os->set_cmdline(p_execpath, opt.main_args, opt.user_args);

	Engine *engine = obj.engine;
	define_physics_and_frame_rate_settings();
	engine->set_physics_ticks_per_second(project_value("physics/common/physics_ticks_per_second"));
	engine->set_max_physics_steps_per_frame(project_value("physics/common/max_physics_steps_per_frame"));
	engine->set_physics_jitter_fix(project_value("physics/common/physics_jitter_fix"));
	engine->set_max_fps(project_value("application/run/max_fps"));
	// -1 means not given, so 0 from the command line counts as a choice and replaces the project's
	// limit.
	if (opt.max_fps_override >= 0) {
		engine->set_max_fps(opt.max_fps_override);
	}

	// The user data folder exists before anything (the log files first) writes into it.
	const String user_data_dir = os->get_user_data_dir();
	// A failure here is only reported; start-up continues without the folder.
	if (DirAccess::make_dir_recursive_absolute(user_data_dir) != OK) {
		ERR_PRINT("Could not create the user data folder \"" + user_data_dir + "\".");
	}

	define_low_processor_settings();
	os->set_low_processor_usage_mode(project_value("application/run/low_processor_mode"));
	os->set_low_processor_usage_mode_sleep_usec(project_value("application/run/low_processor_mode_sleep_usec"));
	define_delta_smoothing_setting();
	if (!opt.delta_smoothing_override) {
		os->set_delta_smoothing(project_value("application/run/delta_smoothing"));
	}
	define_debug_stdout_settings();
	// The project can switch verbose output on but cannot switch off what the command line asked
	// for.
	if (!os->is_stdout_verbose()) {
		os->set_stdout_verbose(project_value("debug/settings/stdout/verbose_stdout"));
	}

	add_early_core_singletons();
	// The object is made before the singleton entry that points to it; fail_setup deletes it ahead
	// of the engine.
	obj.performance = memnew(Performance);
	ClassDB::register_class<Performance>();
	engine->add_singleton(Engine::Singleton("Performance", obj.performance));
	initialize_modules(MODULE_INITIALIZATION_LEVEL_CORE);
	// Set right after the modules' core level is up, so that a later failure undoes it.
	obj.core_modules_initialized = true;
	start_core_extensions();
	ResourceUID::get_singleton()->load_from_cache(true);

	// Replaces even the drivers named on the command line. select_audio_driver then finds a name
	// already set and does not ask the project.
	if (obj.project_settings->has_custom_feature("dedicated_server")) {
		opt.audio_driver = "Dummy";
		opt.display_driver = "headless";
	}
	define_debugger_limit_settings();
	setup_file_logging(opt);

	// Remaining main arguments can stand in for a main scene, so the run is refused only when both
	// are missing.
	if (opt.main_args.is_empty() && String(project_value("application/run/main_scene")).is_empty()) {
		const String message = "Error: Can't run project: no main scene defined in the project.\n";
		print_to_os(message);
		os->alert(message, "ALERT!");
		return fail_setup(state, p_execpath, ERR_INVALID_PARAMETER);
	}

	obj.input_map->load_from_project_settings();

	// These settings only silence output. One left at its default does not undo a quieter choice
	// made on the command line.
	if (bool(project_value("application/run/disable_stdout"))) {
		opt.quiet_stdout = true;
	}
	if (bool(project_value("application/run/disable_stderr"))) {
		engine->set_print_error_messages(false);
	}
	if (!bool(project_value("application/run/print_header"))) {
		engine->set_print_header(false);
	}
	if (opt.quiet_stdout) {
		engine->set_print_to_stdout(false);
	}
	Logger::set_flush_on_print(project_value("application/run/flush_stdout_on_print"));

	// The failure's message has already gone out through print_to_os.
	if (resolve_rendering_selection(opt.rendering_method, opt.rendering_driver, print_to_os) != OK) {
		return fail_setup(state, p_execpath, ERR_INVALID_PARAMETER);
	}

	read_window_settings(state);
	define_display_and_thread_settings();
	if (opt.separate_thread_render == -1) {
		// Only a thread model of 2 selects the separate thread; other values give 0. A choice from
		// the command line is no longer -1 and skips this.
		opt.separate_thread_render = int32_t(project_value("rendering/driver/threads/thread_model")) == 2 ? 1 : 0;
	}
	define_display_driver_settings();
	select_audio_driver(state);

	define_window_settings();
	state.screen_orientation = project_value("display/window/handheld/orientation");
	state.vsync_mode = project_value("display/window/vsync/vsync_mode");
	// Applied after the project's mode is read, so the command line wins.
	if (opt.disable_vsync) {
		state.vsync_mode = 0;
	}
	define_audio_latency_settings();
	engine->set_audio_output_latency(project_value("audio/driver/output_latency"));
	// 0 doubles as not given: a delay of 0 on the command line still lets the project's value in.
	if (opt.frame_delay == 0) {
		define_frame_delay_setting();
		opt.frame_delay = project_value("application/run/frame_delay_msec");
	}
	if (opt.audio_output_latency_override > 0) {
		engine->set_audio_output_latency(opt.audio_output_latency_override);
	}
	define_mobile_and_xr_settings();
	// Clamped before the cast because a negative delay would wrap round: -5 would become
	// 4294967291.
	engine->set_frame_delay(uint32_t(MAX(opt.frame_delay, 0)));

	set_current_thread_safe_for_nodes(false);

	// With false, start-up ends after phase one. If the second phase fails, its error is passed on
	// unchanged, after phase one's objects are freed.
	if (p_second_phase) {
		const Error err = setup2();
		if (err != OK) {
			return fail_setup(state, p_execpath, err);
		}
	}
	return OK;
}

const char *Main::get_rendering_driver_name() {
	// The static buffer keeps the bytes alive after the return. The next call overwrites it, so a
	// caller must copy the name to keep it, and two threads must not call this at once.
	static CharString name;
	name = main_state().options.rendering_driver.utf8();
	return name.get_data();
}

uint64_t Main::get_quit_after() {
	return main_state().options.quit_after;
}

// -1 when the command line gave no fixed rate.
int32_t Main::get_fixed_fps() {
	return main_state().options.fixed_fps;
}
