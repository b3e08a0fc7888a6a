// The command line: every option's effect, the "Missing" message of every option with a
// value, the checks and their messages, the separator and project-file arguments.

#include "main/main_options.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Feeds argument lists to parse_command_line and checks the returned error, the filled
// CommandLineOptions and the printed text. The parser gets its driver names and two callbacks
// through a CommandLineEnvironment, and the callbacks here record their input instead of printing
// it or changing the working directory. They are free functions, so they share these file-wide
// variables with the tests, and the fixture resets them before each test. Printed text accumulates
// over several parses within one test, so a whole comparison must account for earlier output or
// clear it first.
std::string options_printed;
String options_cwd_set;
bool options_cwd_fails = false;

void options_print(const String &p_text) {
	options_printed += p_text.utf8().get_data();
}

Error options_set_cwd(const String &p_folder) {
	options_cwd_set = p_folder;
	return options_cwd_fails ? ERR_FILE_NOT_FOUND : OK;
}

// The order of the names matters: the messages for an unknown driver list them in this order, as
// in 'WASAPI' and 'Dummy'.
CommandLineEnvironment options_environment() {
	CommandLineEnvironment env;
	env.audio_driver_names.push_back("WASAPI");
	env.audio_driver_names.push_back("Dummy");
	env.display_driver_names.push_back("windows");
	env.display_driver_names.push_back("headless");
	env.set_cwd = options_set_cwd;
	env.print = options_print;
	return env;
}

List<String> options_args(std::initializer_list<const char *> p_args) {
	List<String> args;
	for (const char *arg : p_args) {
		args.push_back(String::utf8(arg));
	}
	return args;
}

// Holds the options filled by the latest parse. GoogleTest builds a new fixture object for each
// test, but the file-wide variables would carry over without SetUp.
class CommandLine : public testing::Test {
protected:
	CommandLineOptions opt;

	void SetUp() override {
		options_printed.clear();
		options_cwd_set = String();
		options_cwd_fails = false;
	}
	// Starts from default options each time, so a field set by one call cannot satisfy a check
	// made after the next. The printed text and the recorded folder are left alone.
	Error parse(std::initializer_list<const char *> p_args) {
		opt = CommandLineOptions();
		return parse_command_line(options_args(p_args), options_environment(), opt);
	}
};

Vector<String> as_vector(const List<String> &p_list) {
	Vector<String> out;
	for (const String &item : p_list) {
		out.push_back(item);
	}
	return out;
}

} // namespace

TEST_F(CommandLine, EveryValueOptionReportsItsMissingValue) {
	const std::pair<const char *, const char *> cases[] = {
		{ "--audio-driver", "Missing audio driver argument, aborting.\n" },
		{ "--audio-output-latency", "Missing audio output latency argument, aborting.\n" },
		{ "--text-driver", "Missing text driver argument, aborting.\n" },
		{ "--display-driver", "Missing display driver argument, aborting.\n" },
		{ "--rendering-method", "Missing renderer name argument, aborting.\n" },
		{ "--rendering-driver", "Missing rendering driver argument, aborting.\n" },
		{ "--tablet-driver", "Missing tablet driver argument, aborting.\n" },
		{ "--render-thread", "Missing render thread mode argument, aborting.\n" },
		{ "--gpu-index", "Missing GPU index argument, aborting.\n" },
		{ "--xr-mode", "Missing --xr-mode argument, aborting.\n" },
		{ "--resolution", "Missing resolution argument, aborting.\n" },
		{ "--screen", "Missing screen argument, aborting.\n" },
		{ "--position", "Missing position argument, aborting.\n" },
		{ "--wid", "Missing <window_id> argument for --wid <window_id>.\n" },
		{ "--delta-smoothing", "Missing delta-smoothing argument, aborting.\n" },
		{ "--max-fps", "Missing maximum FPS argument, aborting.\n" },
		{ "--frame-delay", "Missing frame delay argument, aborting.\n" },
		{ "--time-scale", "Missing time scale argument, aborting.\n" },
		{ "--fixed-fps", "Missing fixed-fps argument, aborting.\n" },
		{ "--write-movie", "Missing write-movie argument, aborting.\n" },
		{ "--quit-after", "Missing number of iterations, aborting.\n" },
		{ "--path", "Missing relative or absolute path, aborting.\n" },
		{ "--main-pack", "Missing path to main pack file, aborting.\n" },
		{ "--log-file", "Missing log file path argument, aborting.\n" },
		{ "-l", "Missing language argument, aborting.\n" },
		{ "--language", "Missing language argument, aborting.\n" },
		{ "--remote-fs", "Missing remote filesystem address, aborting.\n" },
		{ "--remote-fs-password", "Missing remote filesystem password, aborting.\n" },
		{ "--remote-debug", "Missing remote debug host address, aborting.\n" },
		{ "-b", "Missing list of breakpoints, aborting.\n" },
		{ "--editor-pid", "Missing editor PID argument, aborting.\n" },
		{ "--benchmark-file", "Missing <path> argument for --benchmark-file <path>.\n" },
	};
	// Each option stands last, so there is no value to take. The leading `game` is not an option
	// and does not stop the parse before the option is reached.
	for (const auto &c : cases) {
		SCOPED_TRACE(c.first);
		options_printed.clear();
		EXPECT_EQ(parse({ "game", c.first }), ERR_INVALID_PARAMETER);
		EXPECT_EQ(options_printed, c.second);
	}
}

TEST_F(CommandLine, ChecksValuesWithTheirMessages) {
	// Capital letters show which values are case-sensitive: `Maybe` comes back as `maybe` in its
	// message, while `SAFE` is refused although `safe` is listed as valid. A width too large for a
	// 32-bit integer gets the same message as a width of zero.
	const struct {
		std::initializer_list<const char *> args;
		const char *message;
	} cases[] = {
		{ { "--audio-driver", "ALSA" }, "Unknown audio driver 'ALSA', aborting.\nValid options are 'WASAPI' and 'Dummy'.\n" },
		{ { "--display-driver", "x11" }, "Unknown display driver 'x11', aborting.\nValid options are 'windows' and 'headless'.\n" },
		{ { "--render-thread", "SAFE" }, "Unknown render thread mode, aborting.\nValid options are 'unsafe', 'safe' and 'separate'.\n" },
		{ { "--xr-mode", "Maybe" }, "Unknown --xr-mode argument \"maybe\", aborting.\n" },
		{ { "--resolution", "1280" }, "Invalid resolution '1280', it should be e.g. '1280x720'.\n" },
		{ { "--resolution", "0x720" }, "Invalid resolution '0x720', width and height must be above 0.\n" },
		{ { "--resolution", "99999999999x720" }, "Invalid resolution '99999999999x720', width and height must be above 0.\n" },
		{ { "--position", "80" }, "Invalid position '80', it should be e.g. '80,128'.\n" },
		{ { "--wid", "0" }, "<window_id> argument for --wid <window_id> must be different then 0.\n" },
		{ { "--delta-smoothing", "Enable" }, "Delta-smoothing argument not recognized, aborting.\n" },
		{ { "--remote-debug", "127.0.0.1:6007" }, "Invalid debug host address, it should be of the form <protocol>://<host/IP>:<port>.\n" },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.message);
		options_printed.clear();
		opt = CommandLineOptions();
		EXPECT_EQ(parse_command_line(options_args(c.args), options_environment(), opt), ERR_INVALID_PARAMETER);
		EXPECT_EQ(options_printed, c.message);
	}
	// A failing folder change makes `--path` an error, unlike a project file argument, which falls
	// back to the folder itself.
	options_cwd_fails = true;
	options_printed.clear();
	EXPECT_EQ(parse({ "--path", "C:/missing" }), ERR_INVALID_PARAMETER);
	EXPECT_EQ(options_printed, "Invalid project path specified: \"C:/missing\", aborting.\n");
}

TEST_F(CommandLine, FillsTheStartUpState) {
	// The third number in `1280x720x5` is ignored. ASSERT_EQ ends the test on failure, since the
	// fields below would mean little after a failed parse.
	ASSERT_EQ(parse({ "--headless", "--resolution", "1280x720x5", "--position", "-50,20", "--screen", "2", "--xr-mode", "ON",
					  "--render-thread", "separate", "--delta-smoothing", "disable", "--max-fps", "0", "--frame-delay", "7",
					  "--time-scale", "0.5", "--fixed-fps", "30", "--write-movie", "out.avi", "--quit-after", "12", "-b", "a.vx:1,,b.vx:2",
					  "--wid", "77", "-d", "-v", "--no-header", "-q", "-f", "-m", "-w", "-t", "--print-fps", "-u" }),
			OK);
	// No driver option was given: `--headless` picks both the audio and the display driver.
	EXPECT_EQ(opt.audio_driver, "Dummy");
	EXPECT_EQ(opt.display_driver, "headless");
	EXPECT_EQ(opt.window_size, Vector2i(1280, 720));
	EXPECT_TRUE(opt.forced_resolution);
	EXPECT_EQ(opt.custom_position, Vector2(-50, 20));
	EXPECT_TRUE(opt.use_custom_position);
	EXPECT_EQ(opt.initial_screen, 2);
	EXPECT_TRUE(opt.use_custom_screen);
	EXPECT_EQ(opt.xr_mode, 2);
	EXPECT_EQ(opt.separate_thread_render, 1);
	EXPECT_TRUE(opt.delta_smoothing_override);
	EXPECT_FALSE(opt.delta_smoothing);
	// Zero is kept as a valid override, whereas `--wid` and the resolution refuse it.
	EXPECT_EQ(opt.max_fps_override, 0);
	EXPECT_EQ(opt.frame_delay, 7);
	EXPECT_DOUBLE_EQ(opt.time_scale, 0.5);
	EXPECT_EQ(opt.fixed_fps, 30); // "--write-movie" keeps a rate given before it.
	EXPECT_EQ(opt.write_movie_path, "out.avi");
	EXPECT_EQ(opt.quit_after, 12u);
	EXPECT_EQ(opt.breakpoints.size(), 3);
	// The empty piece between the two commas is kept, so `a.vx:1,,b.vx:2` gives three entries.
	EXPECT_EQ(opt.breakpoints[1], "");
	EXPECT_EQ(opt.embed_parent_window_id, 77);
	EXPECT_TRUE(opt.embedded_in_editor);
	EXPECT_EQ(opt.debug_uri, "local://");
	EXPECT_TRUE(opt.verbose && opt.no_header && opt.quiet_stdout && opt.print_fps && opt.upwards);
	EXPECT_TRUE(opt.start_fullscreen && opt.start_maximized && opt.start_windowed && opt.start_always_on_top);
	EXPECT_TRUE(opt.main_args.is_empty());

	ASSERT_EQ(parse({ "--write-movie", "a.png" }), OK);
	EXPECT_EQ(opt.fixed_fps, 60);
	ASSERT_EQ(parse({ "--quit" }), OK);
	EXPECT_EQ(opt.quit_after, 1u);
	ASSERT_EQ(parse({ "--render-thread", "unsafe" }), OK);
	EXPECT_EQ(opt.separate_thread_render, 0);
	// The option still returns OK, so this is only a warning. The equality also shows that the
	// earlier parses in this test printed nothing, because the text was last cleared in SetUp.
	EXPECT_EQ(options_printed, "The --render-thread unsafe option is unsupported in Vexon 4 and will be removed.\n");
	ASSERT_EQ(parse({ "--remote-debug", "tcp://127.0.0.1:6007", "--audio-driver", "WASAPI", "--audio-driver", "Dummy" }), OK);
	EXPECT_EQ(opt.debug_uri, "tcp://127.0.0.1:6007");
	EXPECT_EQ(opt.audio_driver, "Dummy"); // A later occurrence replaces an earlier one.
	// A value is taken whatever it looks like.
	ASSERT_EQ(parse({ "--text-driver", "--help" }), OK);
	EXPECT_EQ(opt.text_driver, "--help");
}

TEST_F(CommandLine, HelpAndVersionStop) {
	for (const char *help : { "-h", "--help", "/?" }) {
		EXPECT_EQ(parse({ "game", help, "--bogus-after" }), ERR_HELP);
		EXPECT_TRUE(opt.show_help);
	}
	options_printed.clear();
	EXPECT_EQ(parse({ "--version" }), ERR_HELP);
	// Help and version share ERR_HELP, so show_help tells them apart: it is false here, where the
	// parser has already printed the version itself.
	EXPECT_FALSE(opt.show_help);
	EXPECT_EQ(options_printed.rfind("4.4.stable.custom_build", 0), 0u);
	EXPECT_EQ(options_printed.back(), '\n');
}

TEST_F(CommandLine, SeparatesUserArgumentsAndProjectFiles) {
	// The separator goes into neither list. Behind it `--help` is an ordinary user argument, so
	// the result is OK and not ERR_HELP.
	ASSERT_EQ(parse({ "game", "--unknown", "--", "--help", "x" }), OK);
	EXPECT_EQ(as_vector(opt.main_args), Vector<String>({ "game", "--unknown" }));
	EXPECT_EQ(as_vector(opt.user_args), Vector<String>({ "--help", "x" }));

	ASSERT_EQ(parse({ "C:/games/demo/project.vexon" }), OK);
	// The parser cuts off the file name and changes into the folder, so the project path becomes
	// `.`, relative to it.
	EXPECT_EQ(options_cwd_set, "C:/games/demo");
	EXPECT_EQ(opt.project_path, ".");
	EXPECT_TRUE(opt.main_args.is_empty());

	options_cwd_fails = true;
	ASSERT_EQ(parse({ "C:\\games\\demo\\project.vexon" }), OK);
	// When the change fails, project_path carries the folder instead, with its backslashes as
	// typed, and the parse still succeeds.
	EXPECT_EQ(opt.project_path, "C:\\games\\demo");
	ASSERT_EQ(parse({ "project.vexon" }), OK);
	// A bare file name has no folder part and gives `.`. The callback is still set to fail, yet it
	// records the folder before returning its error.
	EXPECT_EQ(options_cwd_set, ".");
}

// A single name gets no `and`, and commas appear from three names on. The closing period and line
// break belong to the result.
TEST(CommandLineNames, ListsNamesWithAnAndBeforeTheLast) {
	EXPECT_EQ(format_name_list(Vector<String>({ "a" })), "'a'.\n");
	EXPECT_EQ(format_name_list(Vector<String>({ "a", "b" })), "'a' and 'b'.\n");
	EXPECT_EQ(format_name_list(Vector<String>({ "a", "b", "c" })), "'a', 'b' and 'c'.\n");
}
