// The whole start-up path on the test host, as the program's main function runs it: setup
// (both phases), start, frames until one asks to quit, cleanup. Each scenario runs in a
// child process; the child exits with 0 only when every check held, and the sanitizers'
// leak check at its exit turns any leak into another exit code.

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/object/class_db.h"
#include "core/object/script_language.h"
#include "core/os/main_loop.h"
#include "core/os/memory.h"
#include "core/os/os.h"
#include "main/main.h"
#include "main/main_state.h"
#include "main/performance.h"
#include "modules/vxscript/vxscript_language.h"
#include "scene/main/node.h"
#include "scene/main/scene_tree.h"
#include "scene/main/window.h"
#include "servers/audio_server.h"
#include "servers/display_server.h"
#include "servers/physics_server_2d.h"
#include "servers/physics_server_3d.h"
#include "servers/rendering_server.h"
#include "servers/text_server.h"
#include "tests/test_host/recording_logger.h"
#include "tests/test_host/test_os.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The folders a scenario made, removed when its process exits.
std::vector<std::string> &made_folders() {
	static std::vector<std::string> folders;
	static const bool registered = [] {
		atexit([] {
			for (const std::string &folder : made_folders()) {
				std::error_code error;
				std::filesystem::remove_all(folder, error);
			}
		});
		return true;
	}();
	(void)registered;
	return folders;
}

// A project folder with a main scene set, unless p_main_scene is empty, any further lines of
// the project file, and the global script class cache a saved project has (without classes
// unless given).
std::string write_project(const std::string &p_main_scene, const std::string &p_more = std::string(), const std::string &p_class_cache = "list=[]\n") {
	char pattern[] = "/tmp/vexon_startup_XXXXXX";
	const char *folder = mkdtemp(pattern);
	if (folder == nullptr) {
		return std::string();
	}
	made_folders().push_back(folder);
	std::ofstream file(std::string(folder) + "/project.vexon");
	file << "config_version=5\n\n[application]\n\nconfig/name=\"Startup\"\n";
	if (!p_main_scene.empty()) {
		file << "run/main_scene=\"" << p_main_scene << "\"\n";
	}
	file << p_more;
	// The main scene the projects name: one plain node.
	std::ofstream(std::string(folder) + "/main.tscn") << "[vx_scene format=3]\n\n[node name=\"Main\" type=\"Node\"]\n";
	std::filesystem::create_directories(std::string(folder) + "/.vexon");
	std::ofstream(std::string(folder) + "/.vexon/global_script_class_cache.cfg") << p_class_cache;
	return folder;
}

struct StartupRun {
	Error setup_error = OK;
	int start_result = -1;
	int tree_exit_code = 0;
	int frames = 0;
	uint64_t physics_frames = 0;
	bool servers_were_up = false;
	std::string output;
};

// Runs the program's main-function sequence with the arguments (the program path first).
StartupRun run_program(std::vector<std::string> p_args) {
	StartupRun run;
	auto journal = std::make_shared<RecordingLogger::Journal>();
	OS::get_singleton()->add_logger(memnew(RecordingLogger(journal)));
	std::vector<char *> argv;
	for (std::string &arg : p_args) {
		argv.push_back(&arg[0]);
	}
	run.setup_error = Main::setup(argv[0], int(argv.size()) - 1, argv.data() + 1);
	if (run.setup_error == OK) {
		run.start_result = Main::start();
		if (run.start_result == 0) {
			run.servers_were_up = DisplayServer::get_singleton() != nullptr && PhysicsServer2D::get_singleton() != nullptr &&
					PhysicsServer3D::get_singleton() != nullptr && AudioDriver::get_singleton() != nullptr && ClassDB::is_sealed();
			MainLoop *loop = OS::get_singleton()->get_main_loop();
			loop->initialize();
			while (run.frames < 1000) {
				run.frames++;
				if (Main::run_frame()) {
					break;
				}
			}
			run.physics_frames = Engine::get_singleton()->get_physics_frames();
			loop->finalize();
			OS::get_singleton()->delete_main_loop();
			memdelete(loop); // The test host's OS does not own its main loop.
		} else if (MainLoop *loop = OS::get_singleton()->get_main_loop()) {
			OS::get_singleton()->delete_main_loop(); // A failed start leaves its main loop installed.
			memdelete(loop);
		}
		run.tree_exit_code = OS::get_singleton()->get_exit_code();
		Main::cleanup();
	}
	run.output = journal->get_ordinary() + journal->get_errors();
	return run;
}

bool contains(const std::string &p_text, const std::string &p_part) {
	return p_text.find(p_part) != std::string::npos;
}

int headless_run_quits_after_three_frames() {
	const std::string project = write_project("res://main.tscn");
	const StartupRun run = run_program({ "vexon", "--headless", "--path", project, "--quit-after", "3" });
	const bool ok = run.setup_error == OK && run.frames == 3 && run.servers_were_up && contains(run.output, "Vexon Engine v") &&
			!contains(run.output, "leaked") && !contains(run.output, "ERROR");
	if (!ok) {
		fprintf(stderr, "setup %d, frames %d, output:\n%s\n", int(run.setup_error), run.frames, run.output.c_str());
	}
	// Everything start-up made is gone again.
	const bool torn_down = DisplayServer::get_singleton() == nullptr && PhysicsServer2D::get_singleton() == nullptr &&
			PhysicsServer3D::get_singleton() == nullptr && Engine::get_singleton() == nullptr;
	return ok && torn_down ? 0 : 1;
}

// A project that names the dummy physics servers gets them without the fallback warning;
// without a name (and no engine registered) it gets them with one warning per dimension.
int physics_servers_follow_the_project() {
	const std::string dummy = write_project("res://main.tscn", "\n[physics]\n\n3d/physics_engine=\"Dummy\"\n2d/physics_engine=\"Dummy\"\n");
	const StartupRun named = run_program({ "vexon", "--headless", "--path", dummy, "--quit" });
	if (named.setup_error != OK || contains(named.output, "Falling back to dummy")) {
		fprintf(stderr, "%s\n", named.output.c_str());
		return 1;
	}
	const std::string unnamed = write_project("res://main.tscn");
	const StartupRun fallback = run_program({ "vexon", "--headless", "--path", unnamed, "--quit" });
	const bool warned = contains(fallback.output,
								"Falling back to dummy PhysicsServer3D; 3D physics functionality will be disabled. If this is intended, set the physics/3d/physics_engine project setting to Dummy.") &&
			contains(fallback.output, "Falling back to dummy PhysicsServer2D; 2D physics functionality will be disabled. If this is intended, set the physics/2d/physics_engine project setting to Dummy.");
	return fallback.setup_error == OK && warned ? 0 : 2;
}

// An unforced cleanup before start-up completed changes nothing.
int cleanup_before_start_up_refuses() {
	auto journal = std::make_shared<RecordingLogger::Journal>();
	OS::get_singleton()->add_logger(memnew(RecordingLogger(journal)));
	Main::cleanup();
	return contains(journal->get_errors(), "Condition \"!_start_success\" is true.") ? 0 : 1;
}

int fixed_rate_runs_the_physics_steps() {
	const std::string project = write_project("res://main.tscn");
	const StartupRun run = run_program({ "vexon", "--headless", "--no-header", "--path", project, "--fixed-fps", "30", "--quit-after", "20" });
	// 60 ticks per second at 30 frames per second: two steps a frame once the counts settle.
	const bool ok = run.setup_error == OK && run.frames == 20 && run.physics_frames >= 36 && run.physics_frames <= 40 &&
			!contains(run.output, "Vexon Engine v");
	if (!ok) {
		fprintf(stderr, "setup %d, frames %d, physics %llu\n%s\n", int(run.setup_error), run.frames, (unsigned long long)run.physics_frames, run.output.c_str());
		return 1;
	}
	// A rate of 0 (or a negative one) or a negative frame delay would stall the frame
	// loop: both run as if not given.
	const StartupRun zero = run_program({ "vexon", "--headless", "--no-header", "--path", project, "--fixed-fps", "0", "--frame-delay", "-5", "--quit-after", "2" });
	return zero.setup_error == OK && zero.frames == 2 ? 0 : 2;
}

// Frames of exactly 20 ms on a stopped clock: the first three once-a-second updates print
// nothing, then one line a second with the frame count and the milliseconds per frame cut
// to two decimals.
int print_fps_reports_each_second_after_three() {
	const std::string project = write_project("res://main.tscn");
	auto journal = std::make_shared<RecordingLogger::Journal>();
	OS::get_singleton()->add_logger(memnew(RecordingLogger(journal)));
	std::vector<std::string> args = { "vexon", "--headless", "--no-header", "--path", project, "--print-fps" };
	std::vector<char *> argv;
	for (std::string &arg : args) {
		argv.push_back(&arg[0]);
	}
	if (Main::setup(argv[0], int(argv.size()) - 1, argv.data() + 1) != OK || Main::start() != 0) {
		return 1;
	}
	OS_TestHost *os = static_cast<OS_TestHost *>(OS::get_singleton());
	os->freeze_clock();
	// The first frame counts the time since the OS layer started; a start-up slower than a
	// second (a loaded machine) makes that frame an update of its own, and one more line.
	const bool slow_start = os->get_ticks_usec() + 20000 > 1000000;
	MainLoop *loop = os->get_main_loop();
	loop->initialize();
	for (int frame = 0; frame < 50 * 5 + 10; frame++) {
		os->advance_clock_usec(20000);
		Main::run_frame();
	}
	const double fps = Engine::get_singleton()->get_frames_per_second();
	loop->finalize();
	os->delete_main_loop();
	memdelete(loop);
	Main::cleanup();
	os->thaw_clock();
	const std::string output = journal->get_ordinary();
	size_t lines = 0;
	for (size_t at = output.find("Project FPS: "); at != std::string::npos; at = output.find("Project FPS: ", at + 1)) {
		lines++;
	}
	const bool ok = fps == 50.0 && (lines == 2 || (slow_start && lines == 3)) && output.find("Project FPS: 50 (20.00 mspf)\n") != std::string::npos;
	if (!ok) {
		fprintf(stderr, "fps %f, lines %zu\n%s\n", fps, lines, output.c_str());
	}
	return ok ? 0 : 1;
}

// A main loop that asks to quit from its first physics step and counts what ran after.
class QuittingMainLoop : public MainLoop {
public:
	int physics_steps = 0;
	int process_steps = 0;
	int end_physics_steps = 0;
	bool physics_process(double) override {
		physics_steps++;
		return true;
	}
	void end_physics_step() override { end_physics_steps++; }
	bool process(double) override {
		process_steps++;
		return false;
	}
};

// Quitting from the first of several due physics steps ends the steps at once, but the
// frame's process step still runs and the frame answers true.
int physics_quit_ends_the_steps_but_not_the_frame() {
	const std::string project = write_project("res://main.tscn");
	std::vector<std::string> args = { "vexon", "--headless", "--no-header", "--path", project, "--fixed-fps", "20" };
	std::vector<char *> argv;
	for (std::string &arg : args) {
		argv.push_back(&arg[0]);
	}
	if (Main::setup(argv[0], int(argv.size()) - 1, argv.data() + 1) != OK || Main::start() != 0) {
		return 1;
	}
	OS *os = OS::get_singleton();
	MainLoop *plain = os->get_main_loop();
	os->delete_main_loop();
	memdelete(plain);
	QuittingMainLoop *loop = memnew(QuittingMainLoop);
	os->set_main_loop(loop);
	loop->initialize();
	const bool quit = Main::run_frame();
	const bool ok = quit && loop->physics_steps == 1 && loop->end_physics_steps == 0 && loop->process_steps == 1 &&
			!Engine::get_singleton()->is_in_physics_frame() && Engine::get_singleton()->get_physics_frames() == 1;
	if (!ok) {
		fprintf(stderr, "quit %d, physics %d, after %d, process %d\n", int(quit), loop->physics_steps, loop->end_physics_steps, loop->process_steps);
	}
	loop->finalize();
	os->delete_main_loop();
	memdelete(loop);
	Main::cleanup();
	return ok ? 0 : 1;
}

int help_prints_the_help_and_frees_everything() {
	const StartupRun run = run_program({ "vexon", "--help" });
	const bool ok = run.setup_error == ERR_HELP && contains(run.output, "Usage:") && contains(run.output, "--quit-after") &&
			Engine::get_singleton() == nullptr;
	return ok ? 0 : 1;
}

int missing_main_scene_fails_unless_an_argument_is_left() {
	const std::string project = write_project("");
	const StartupRun run = run_program({ "vexon", "--headless", "--path", project });
	if (run.setup_error != ERR_INVALID_PARAMETER || !contains(run.output, "Error: Can't run project: no main scene defined in the project.\n")) {
		fprintf(stderr, "%s\n", run.output.c_str());
		return 1;
	}
	const StartupRun with_argument = run_program({ "vexon", "--headless", "--path", project, "--quit", "res://main.tscn" });
	return with_argument.setup_error == OK && with_argument.frames == 1 ? 0 : 2;
}

int missing_project_names_the_path() {
	char pattern[] = "/tmp/vexon_startup_empty_XXXXXX";
	const char *folder = mkdtemp(pattern);
	if (folder == nullptr) {
		return 2;
	}
	made_folders().push_back(folder);
	const StartupRun run = run_program({ "vexon", "--path", folder });
	return run.setup_error == ERR_INVALID_PARAMETER && contains(run.output, "Error: Couldn't load project data at path \".\". Is the .pck file missing?") ? 0 : 1;
}

// Nothing listens on the port: start-up names the address it could not reach, with the
// default port when the address has none.
int unreachable_remote_filesystem_fails() {
	const StartupRun run = run_program({ "vexon", "--remote-fs", "127.0.0.1" });
	if (run.setup_error != ERR_INVALID_PARAMETER || !contains(run.output, "Could not connect to remotefs: 127.0.0.1:6010.\n")) {
		fprintf(stderr, "%s\n", run.output.c_str());
		return 1;
	}
	return 0;
}

DisplayServer *create_failing_display(const String &, DisplayServer::WindowMode, DisplayServer::VSyncMode, uint32_t, const Vector2i *, const Vector2i &, int,
		DisplayServer::Context, int64_t, Error &r_error) {
	r_error = ERR_UNAVAILABLE;
	return nullptr;
}

Vector<String> failing_display_drivers() {
	return Vector<String>();
}

// A display server that cannot start, and no other but "headless" (never a fallback): phase
// two fails and start-up frees both phases.
int failing_display_server_ends_start_up() {
	DisplayServer::register_create_function("failing", create_failing_display, failing_display_drivers);
	const std::string project = write_project("res://main.tscn");
	const StartupRun run = run_program({ "vexon", "--display-driver", "failing", "--path", project });
	if (run.setup_error != ERR_UNAVAILABLE || !contains(run.output, "Use \"--headless\" command line argument") || Engine::get_singleton() != nullptr || PhysicsServer3D::get_singleton() != nullptr) {
		fprintf(stderr, "setup %d\n%s\n", int(run.setup_error), run.output.c_str());
		return 1;
	}
	return 0;
}

// Start-up brings the script languages up with the project's global script classes (from
// the class cache and from the older setting, which it then drops) and cleanup finishes them.
int script_languages_start_and_finish() {
	const std::string project = write_project("res://main.tscn", std::string(),
			"list=[{\n\"base\": \"Node\",\n\"class\": \"Player\",\n\"icon\": \"\",\n\"is_abstract\": false,\n\"is_tool\": false,\n\"language\": \"VXScript\",\n\"path\": \"res://player.vx\"\n}]\n");
	// The older setting has no section: it goes before the first one.
	std::string text;
	{
		std::ifstream in(project + "/project.vexon");
		text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
	}
	std::ofstream(project + "/project.vexon")
			<< "_global_script_classes=[{\n\"base\": \"Node\",\n\"class\": \"Enemy\",\n\"is_abstract\": false,\n\"is_tool\": false,\n\"language\": \"VXScript\",\n\"path\": \"res://enemy.vx\"\n}]\n"
			<< text;
	std::vector<std::string> args = { "vexon", "--headless", "--no-header", "--path", project };
	std::vector<char *> argv;
	for (std::string &arg : args) {
		argv.push_back(&arg[0]);
	}
	auto journal = std::make_shared<RecordingLogger::Journal>();
	OS::get_singleton()->add_logger(memnew(RecordingLogger(journal)));
	if (Main::setup(argv[0], int(argv.size()) - 1, argv.data() + 1) != OK) {
		return 1;
	}
	const VXScriptLanguage *language = VXScriptLanguage::get_singleton();
	// The language's init filled its globals: the math constants and a proxy per class.
	const bool started = ScriptServer::are_languages_initialized() && language != nullptr && language->get_global_map().has("PI") &&
			language->get_global_map().has("Object");
	const bool classes = ScriptServer::is_global_class("Player") && ScriptServer::is_global_class("Enemy") &&
			!ProjectSettings::get_singleton()->has_setting("_global_script_classes");
	Main::cleanup(true);
	const bool finished = !ScriptServer::are_languages_initialized();
	if (!started || !classes || !finished) {
		fprintf(stderr, "started %d, classes %d, finished %d\n%s%s\n", int(started), int(classes), int(finished), journal->get_ordinary().c_str(),
				journal->get_errors().c_str());
		return 1;
	}
	return contains(journal->get_errors(), "ERROR") ? 2 : 0;
}

int bad_option_fails_with_its_message() {
	const StartupRun run = run_program({ "vexon", "--rendering-method", "Forward_Plus", "--fixed-fps" });
	return run.setup_error == ERR_INVALID_PARAMETER && contains(run.output, "Missing fixed-fps argument, aborting.\n") ? 0 : 1;
}

// --- The main start: the main loop, the autoloads and the main scene ---

void write_file(const std::string &p_path, const std::string &p_text) {
	std::ofstream(p_path) << p_text;
}

// A scene of one node of the class, named so, with a one-shot timer (50 ms) that prints the
// scene's tree when it fires: a connection made in the scene file, no script.
std::string timer_scene(const std::string &p_name) {
	return "[vx_scene format=3]\n\n[node name=\"" + p_name + "\" type=\"Node\"]\n\n[node name=\"Tick\" type=\"Timer\" parent=\".\"]\n" +
			"wait_time = 0.05\none_shot = true\nautostart = true\n\n[connection signal=\"timeout\" from=\"Tick\" to=\".\" method=\"print_tree_pretty\"]\n";
}

std::vector<std::string> child_names(Node *p_node) {
	std::vector<std::string> names;
	for (int32_t i = 0; i < p_node->get_child_count(); i++) {
		names.push_back(String(p_node->get_child(i)->get_name()).utf8().get_data());
	}
	return names;
}

// Autoloads in the project's order before the main scene; a singleton's name is a script
// global, a plain autoload's is not; failed autoloads are reported and skipped; the timers
// of both scenes fire in the frames; the node-count monitor reads the tree; a quit asked of
// the tree ends the frames with its exit code.
int autoloads_and_main_scene_run() {
	const std::string project = write_project("res://main.tscn",
			"\n[autoload]\n\nFirst=\"*res://first.tscn\"\nMissing=\"*res://missing.json\"\nData=\"res://data.json\"\nSecond=\"res://second.tscn\"\n");
	write_file(project + "/main.tscn", timer_scene("Main"));
	write_file(project + "/first.tscn", timer_scene("FirstRoot"));
	write_file(project + "/second.tscn", "[vx_scene format=3]\n\n[node name=\"SecondRoot\" type=\"Node\"]\n");
	write_file(project + "/data.json", "{}\n");
	auto journal = std::make_shared<RecordingLogger::Journal>();
	OS::get_singleton()->add_logger(memnew(RecordingLogger(journal)));
	std::vector<std::string> args = { "vexon", "--headless", "--no-header", "--path", project, "--fixed-fps", "60" };
	std::vector<char *> argv;
	for (std::string &arg : args) {
		argv.push_back(&arg[0]);
	}
	if (Main::setup(argv[0], int(argv.size()) - 1, argv.data() + 1) != OK || Main::start() != 0) {
		fprintf(stderr, "%s%s\n", journal->get_ordinary().c_str(), journal->get_errors().c_str());
		return 1;
	}
	OS *os = OS::get_singleton();
	SceneTree *tree = Object::cast_to<SceneTree>(os->get_main_loop());
	if (tree == nullptr) {
		return 2;
	}
	const std::vector<std::string> children = child_names(tree->get_root());
	const VXScriptLanguage *language = VXScriptLanguage::get_singleton();
	const bool globals = language->get_global_map().has("First") && language->get_global_map().has("Missing") && !language->get_global_map().has("Second");
	const bool current = tree->get_current_scene() != nullptr && tree->get_current_scene()->get_name() == StringName("Main");
	tree->initialize();
	const bool counted = Performance::get_singleton()->get_monitor(Performance::OBJECT_NODE_COUNT) == double(tree->get_node_count()) &&
			tree->get_node_count() >= 6 && Engine::get_singleton()->get_singleton_object("Performance") == Performance::get_singleton() &&
			ClassDB::class_exists("Performance");
	int frames = 0;
	bool quit = false;
	for (; frames < 10 && !quit; frames++) {
		quit = Main::run_frame();
	}
	tree->quit(5);
	const bool quit_after_request = Main::run_frame();
	const int exit_code = os->get_exit_code();
	tree->finalize();
	os->delete_main_loop();
	memdelete(tree);
	Main::cleanup();
	os->set_exit_code(0);

	const std::string output = journal->get_ordinary();
	const std::string errors = journal->get_errors();
	const bool ok = children == std::vector<std::string>{ "First", "Second", "Main" } && globals && current && counted && !quit && quit_after_request &&
			exit_code == 5 && contains(output, "┖╴First\n") && contains(output, "┖╴Main\n") && contains(output, "┖╴Tick\n") &&
			contains(errors, "Failed to instantiate an autoload, can't load from path: res://missing.json.") &&
			contains(errors, "Failed to instantiate an autoload, path is not pointing to a scene or a script: res://data.json.");
	if (!ok) {
		fprintf(stderr, "children:");
		for (const std::string &child : children) {
			fprintf(stderr, " %s", child.c_str());
		}
		fprintf(stderr, "\nglobals %d current %d counted %d quit %d/%d exit %d\n%s%s\n", int(globals), int(current), int(counted), int(quit),
				int(quit_after_request), exit_code, output.c_str(), errors.c_str());
	}
	return ok ? 0 : 1;
}

// A positional scene path runs instead of the main scene; another positional argument is
// left to the game, and only the first positional argument counts.
int positional_scene_argument_replaces_the_main_scene() {
	const std::string project = write_project("res://main.tscn");
	write_file(project + "/other.tscn", "[vx_scene format=3]\n\n[node name=\"Other\" type=\"Node\"]\n");
	const struct {
		std::vector<std::string> extra;
		const char *scene;
	} cases[] = {
		{ { "res://other.tscn" }, "Other" },
		{ { "notes.txt", "res://other.tscn" }, "Main" },
	};
	int failures = 0;
	for (const auto &c : cases) {
		std::vector<std::string> args = { "vexon", "--headless", "--no-header", "--path", project };
		args.insert(args.end(), c.extra.begin(), c.extra.end());
		std::vector<char *> argv;
		for (std::string &arg : args) {
			argv.push_back(&arg[0]);
		}
		if (Main::setup(argv[0], int(argv.size()) - 1, argv.data() + 1) != OK || Main::start() != 0) {
			return 1;
		}
		OS *os = OS::get_singleton();
		SceneTree *tree = Object::cast_to<SceneTree>(os->get_main_loop());
		const bool matched = tree != nullptr && tree->get_current_scene() != nullptr && tree->get_current_scene()->get_name() == StringName(c.scene);
		failures += matched ? 0 : 1;
		os->delete_main_loop();
		if (tree != nullptr) {
			memdelete(tree);
		}
		Main::cleanup();
	}
	return failures;
}

// Each failure of the main start answers 1 (no frame runs) with its report.
int start_failures_end_with_one() {
	const std::string project = write_project("res://main.tscn");
	const std::string missing_scene = write_project("res://missing.tscn");
	const struct {
		std::vector<std::string> args;
		const char *report;
	} cases[] = {
		{ { "--path", project, "--main-loop", "Node" }, "Invalid MainLoop type." },
		{ { "--path", project, "--main-loop", "NoSuchLoop" }, "" },
		{ { "--path", missing_scene }, "Failed loading scene: res://missing.tscn." },
		{ { "--path", project, "-s", "res://no_script.vx" }, "Can't load script: res://no_script.vx" },
		{ { "--path", project, "--export-release" }, "Missing export preset name, aborting." },
	};
	int failures = 0;
	for (const auto &c : cases) {
		std::vector<std::string> args = { "vexon", "--headless", "--no-header" };
		args.insert(args.end(), c.args.begin(), c.args.end());
		const StartupRun run = run_program(args);
		const bool ok = run.setup_error == OK && run.start_result == 1 && run.frames == 0 && contains(run.output, c.report) && !contains(run.output, "leaked");
		if (!ok) {
			fprintf(stderr, "%s: start %d\n%s\n", c.args.back().c_str(), run.start_result, run.output.c_str());
			failures++;
		}
	}
	return failures;
}

// --- Phase two's settings: the boot splash, the clear colour, the text server ---

// A splash image that does not load is reported (with a reason only for other formats than
// PNG) and the built-in splash shows; either way the game's clear colour is the project's
// default clear colour, not the splash background. With only the dummy text server, the
// driver hint is empty and the dummy is primary; "--print-fps" names the V-Sync mode.
int phase_two_applies_its_settings() {
	const struct {
		const char *image;
		const char *report; // Empty: no report.
	} cases[] = {
		{ "res://missing.png", "Non-existing or invalid boot splash at 'res://missing.png'.  Loading default splash." },
		{ "res://missing.jpg", "Non-existing or invalid boot splash at 'res://missing.jpg'. The only supported format is PNG. Loading default splash." },
		{ "res://splash.png", "" },
		{ "", "" },
	};
	// A 2 x 2 RGBA picture.
	static const unsigned char splash_png[] = { 0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00,
		0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x08, 0x06, 0x00, 0x00, 0x00, 0x72, 0xb6, 0x0d, 0x24, 0x00, 0x00, 0x00, 0x11, 0x49, 0x44, 0x41, 0x54,
		0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0xf0, 0x1f, 0x84, 0x41, 0x08, 0x0c, 0x01, 0x45, 0xcc, 0x07, 0xf9, 0xca, 0x27, 0x19, 0xcf, 0x00, 0x00, 0x00,
		0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82 };
	int failures = 0;
	for (const auto &c : cases) {
		const std::string project = write_project("res://main.tscn",
				std::string("boot_splash/image=\"") + c.image + "\"\nboot_splash/bg_color=Color(1, 0, 0, 1)\n\n[rendering]\n\nenvironment/defaults/default_clear_color=Color(0, 0, 1, 1)\n");
		std::ofstream(project + "/splash.png", std::ios::binary).write(reinterpret_cast<const char *>(splash_png), sizeof(splash_png));
		auto journal = std::make_shared<RecordingLogger::Journal>();
		OS::get_singleton()->add_logger(memnew(RecordingLogger(journal)));
		std::vector<std::string> args = { "vexon", "--headless", "--no-header", "--print-fps", "--path", project };
		std::vector<char *> argv;
		for (std::string &arg : args) {
			argv.push_back(&arg[0]);
		}
		if (Main::setup(argv[0], int(argv.size()) - 1, argv.data() + 1) != OK) {
			return 100;
		}
		const Color clear = RenderingServer::get_singleton()->get_default_clear_color();
		const PackedStringArray extensions = ProjectSettings::get_singleton()->get_setting_with_override("editor/script/search_in_file_extensions");
		const bool text_server = TextServerManager::get_singleton()->get_primary_interface().is_valid() &&
				TextServerManager::get_singleton()->get_primary_interface()->get_name() == "Dummy";
		Main::cleanup();
		const std::string errors = journal->get_errors();
		const bool reported = c.report[0] == '\0' ? !contains(errors, "boot splash") : contains(errors, c.report);
		const bool ok = reported && clear == Color(0, 0, 1, 1) && extensions.size() == 2 && extensions[0] == "vx" && extensions[1] == "vxshader" &&
				text_server && contains(journal->get_ordinary(), "Requested V-Sync mode: Enabled - FPS will likely be capped to the monitor refresh rate.\n");
		if (!ok) {
			fprintf(stderr, "%s: clear %s\n%s%s\n", c.image, String(clear).utf8().get_data(), journal->get_ordinary().c_str(), errors.c_str());
			failures++;
		}
	}
	return failures;
}

// An embedded window ("--wid") starts windowed and borderless whatever else was asked; a
// verbose start-up names the (uncomputed) API hashes.
int embedded_window_and_verbose_start() {
	const std::string project = write_project("res://main.tscn");
	auto journal = std::make_shared<RecordingLogger::Journal>();
	OS::get_singleton()->add_logger(memnew(RecordingLogger(journal)));
	std::vector<std::string> args = { "vexon", "--headless", "--no-header", "--verbose", "--fullscreen", "--wid", "42", "--path", project };
	std::vector<char *> argv;
	for (std::string &arg : args) {
		argv.push_back(&arg[0]);
	}
	if (Main::setup(argv[0], int(argv.size()) - 1, argv.data() + 1) != OK) {
		return 1;
	}
	const main_internal::MainState &state = main_internal::main_state();
	const bool embedded = state.window_mode == DisplayServer::WINDOW_MODE_WINDOWED && state.window_flags == 2u;
	Main::cleanup();
	const std::string output = journal->get_ordinary();
	const bool hashes = contains(output, "CORE API HASH: 0\n") && contains(output, "EDITOR API HASH: 0\n");
	if (!embedded || !hashes) {
		fprintf(stderr, "mode %d flags %u\n%s\n", int(state.window_mode), unsigned(state.window_flags), output.c_str());
		return 1;
	}
	return 0;
}

// The root window takes the project's stretch settings, compared exactly (a capitalised
// mode disables scaling), and its size and factor. The headless display server has no
// sub-windows of its own, so the root embeds them whatever the project says.
int root_window_follows_the_stretch_settings() {
	const struct {
		const char *display_lines;
		bool single_window;
		int mode;
		int aspect;
		int stretch;
		bool embedded;
	} cases[] = {
		{ "window/stretch/mode=\"canvas_items\"\nwindow/stretch/aspect=\"expand\"\nwindow/stretch/scale_mode=\"integer\"\n", false, 1, 4, 1, true },
		{ "window/stretch/mode=\"viewport\"\nwindow/stretch/aspect=\"keep_height\"\n", false, 2, 3, 0, true },
		{ "window/stretch/mode=\"Canvas_Items\"\nwindow/stretch/aspect=\"Keep\"\nwindow/subwindows/embed_subwindows=false\n", false, 0, 0, 0, true },
		{ "window/subwindows/embed_subwindows=false\nwindow/size/viewport_width=640\nwindow/size/viewport_height=360\nwindow/stretch/scale=2.5\n", true, 0, 1, 0, true },
	};
	int failures = 0;
	for (const auto &c : cases) {
		const std::string project = write_project("res://main.tscn", std::string("\n[display]\n\n") + c.display_lines);
		std::vector<std::string> args = { "vexon", "--headless", "--no-header", "--path", project };
		if (c.single_window) {
			args.push_back("--single-window");
		}
		std::vector<char *> argv;
		for (std::string &arg : args) {
			argv.push_back(&arg[0]);
		}
		if (Main::setup(argv[0], int(argv.size()) - 1, argv.data() + 1) != OK || Main::start() != 0) {
			return 100;
		}
		OS *os = OS::get_singleton();
		SceneTree *tree = Object::cast_to<SceneTree>(os->get_main_loop());
		Window *root = tree != nullptr ? Object::cast_to<Window>(tree->get_root()) : nullptr;
		bool ok = root != nullptr;
		if (ok) {
			ok = int(root->get_content_scale_mode()) == c.mode && int(root->get_content_scale_aspect()) == c.aspect &&
					int(root->get_content_scale_stretch()) == c.stretch && root->is_embedding_subwindows() == c.embedded;
			if (c.single_window) {
				ok = ok && root->get_content_scale_size() == Vector2i(640, 360) && root->get_content_scale_factor() == 2.5f;
			}
		}
		if (!ok) {
			fprintf(stderr, "case %d: root %d", int(&c - cases), int(root != nullptr));
			if (root != nullptr) {
				fprintf(stderr, " mode %d aspect %d stretch %d embedded %d size %d,%d factor %f", int(root->get_content_scale_mode()),
						int(root->get_content_scale_aspect()), int(root->get_content_scale_stretch()), int(root->is_embedding_subwindows()),
						root->get_content_scale_size().x, root->get_content_scale_size().y, double(root->get_content_scale_factor()));
			}
			fprintf(stderr, "\n");
			failures++;
		}
		os->delete_main_loop();
		if (tree != nullptr) {
			memdelete(tree);
		}
		Main::cleanup();
	}
	return failures;
}
} // namespace

TEST(MainStartup, HeadlessRunQuitsAfterTheGivenFrames) {
	EXPECT_EXIT(exit(headless_run_quits_after_three_frames()), testing::ExitedWithCode(0), "");
}

TEST(MainStartup, ScriptLanguagesStartWithTheProjectsClassesAndFinishAtCleanup) {
	EXPECT_EXIT(exit(script_languages_start_and_finish()), testing::ExitedWithCode(0), "");
}

TEST(MainStartup, PhysicsServersFollowTheProject) {
	EXPECT_EXIT(exit(physics_servers_follow_the_project()), testing::ExitedWithCode(0), "");
}

TEST(MainStartup, CleanupBeforeStartUpRefuses) {
	EXPECT_EXIT(exit(cleanup_before_start_up_refuses()), testing::ExitedWithCode(0), "");
}

TEST(MainStartup, FixedFrameRateDrivesThePhysicsSteps) {
	EXPECT_EXIT(exit(fixed_rate_runs_the_physics_steps()), testing::ExitedWithCode(0), "");
}

TEST(MainStartup, PrintsTheFrameRateOnceASecond) {
	EXPECT_EXIT(exit(print_fps_reports_each_second_after_three()), testing::ExitedWithCode(0), "");
}

TEST(MainStartup, QuitFromAPhysicsStepStillRunsTheProcessStep) {
	EXPECT_EXIT(exit(physics_quit_ends_the_steps_but_not_the_frame()), testing::ExitedWithCode(0), "");
}

TEST(MainStartup, HelpStopsAfterPrintingIt) {
	EXPECT_EXIT(exit(help_prints_the_help_and_frees_everything()), testing::ExitedWithCode(0), "");
}

TEST(MainStartup, ProjectWithoutMainSceneNeedsAnArgument) {
	EXPECT_EXIT(exit(missing_main_scene_fails_unless_an_argument_is_left()), testing::ExitedWithCode(0), "");
}

TEST(MainStartup, MissingProjectDataNamesThePath) {
	EXPECT_EXIT(exit(missing_project_names_the_path()), testing::ExitedWithCode(0), "");
}

TEST(MainStartup, UnreachableRemoteFilesystemEndsStartUp) {
	EXPECT_EXIT(exit(unreachable_remote_filesystem_fails()), testing::ExitedWithCode(0), "");
}

TEST(MainStartup, FailingDisplayServerEndsStartUp) {
	EXPECT_EXIT(exit(failing_display_server_ends_start_up()), testing::ExitedWithCode(0), "");
}

TEST(MainStartup, BadOptionEndsStartUp) {
	EXPECT_EXIT(exit(bad_option_fails_with_its_message()), testing::ExitedWithCode(0), "");
}

TEST(MainStartup, AutoloadsComeBeforeTheMainSceneInTheProjectsOrder) {
	EXPECT_EXIT(exit(autoloads_and_main_scene_run()), testing::ExitedWithCode(0), "");
}

TEST(MainStartup, APositionalScenePathReplacesTheMainScene) {
	EXPECT_EXIT(exit(positional_scene_argument_replaces_the_main_scene()), testing::ExitedWithCode(0), "");
}

TEST(MainStartup, StartFailuresEndWithCodeOne) {
	EXPECT_EXIT(exit(start_failures_end_with_one()), testing::ExitedWithCode(0), "");
}

TEST(MainStartup, PhaseTwoAppliesTheSplashClearColourAndTextServer) {
	EXPECT_EXIT(exit(phase_two_applies_its_settings()), testing::ExitedWithCode(0), "");
}

TEST(MainStartup, AnEmbeddedWindowStartsWindowedAndBorderless) {
	EXPECT_EXIT(exit(embedded_window_and_verbose_start()), testing::ExitedWithCode(0), "");
}

TEST(MainStartup, RootWindowFollowsTheStretchSettings) {
	EXPECT_EXIT(exit(root_window_follows_the_stretch_settings()), testing::ExitedWithCode(0), "");
}
