/*
 * Exercises the OS base layer through the test host: default answers, stored fields, feature tags,
 * folder names, frame pacing, and the paths that prints and error reports take. The fixture
 * connects project settings to static fake values before each test and disconnects them
 * afterwards. Tests that need their own OS object open a WithoutOS scope first, because a
 * constructed OS becomes the singleton. Being declared later, that object is destroyed before the
 * scope ends.
 */
#include "core/os/os.h"

#include "core/config/engine.h"
#include "core/io/logger.h"
#include "core/math/rect2.h"
#include "core/string/print_string.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"
#include "tests/test_host/error_capture.h"
#include "tests/test_host/print_capture.h"
#include "tests/test_host/recording_logger.h"
#include "tests/test_host/test_os.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

std::string to_std(const String &p_string) {
	// The UTF-8 buffer is a temporary, so its bytes are copied into the result before it goes
	// away.
	return std::string(p_string.utf8().get_data());
}

// The project settings the OS layer reads, as a test sets them; cleared after each test.
struct FakeProject {
	// Static because the access functions below have no instance to read from. The values would
	// carry over into the next test if TearDown didn't reset them.
	static inline std::vector<std::string> custom_features;
	static inline std::string name;
	static inline bool use_custom_user_dir = false;
	static inline std::string custom_user_dir_name;

	static bool has_custom_feature(const String &p_feature) {
		for (const std::string &feature : custom_features) {
			if (to_std(p_feature) == feature) {
				return true;
			}
		}
		return false;
	}
	static String get_setting_text(const String &p_name) {
		if (p_name == "application/config/name") {
			return String::utf8(name.c_str());
		}
		if (p_name == "application/config/custom_user_dir_name") {
			return String::utf8(custom_user_dir_name.c_str());
		}
		// A setting the fake doesn't know reads as empty text, just as an unknown switch reads as
		// false below.
		return String();
	}
	static bool get_setting_bool(const String &p_name) {
		return p_name == "application/config/use_custom_user_dir" && use_custom_user_dir;
	}
	static String get_resource_path() { return "/games/demo"; }
};

class OSTest : public testing::Test {
protected:
	// Taken before the test body runs, so inside a WithoutOS scope it is not the current layer.
	// Tests that open such a scope work on their local object instead.
	OS *os = OS::get_singleton();

	void SetUp() override {
		// A fatal failure here makes the test framework skip the test body, which would otherwise
		// go through a null pointer.
		ASSERT_NE(os, nullptr);
		OS::ProjectSettingsAccess access;
		access.has_custom_feature = &FakeProject::has_custom_feature;
		access.get_setting_text = &FakeProject::get_setting_text;
		access.get_setting_bool = &FakeProject::get_setting_bool;
		access.get_resource_path = &FakeProject::get_resource_path;
		OS::set_project_settings_access(access);
	}
	void TearDown() override {
		// A default-made access object holds no functions, which puts the OS layer back to having
		// no project settings.
		OS::set_project_settings_access(OS::ProjectSettingsAccess());
		FakeProject::custom_features.clear();
		FakeProject::name.clear();
		FakeProject::use_custom_user_dir = false;
		FakeProject::custom_user_dir_name.clear();
		// A test may have replaced the OS layer (WithoutOS): ask for the current one.
		OS::get_singleton()->set_writing_movie(false);
		OS::get_singleton()->set_has_server_feature_callback(nullptr);
	}
};

// An OS with a clock that only the delays advance, and a settable locale, for tests that
// need the platform's answers under control. Lives inside a WithoutOS scope.
class ControlledOS : public OS_TestHost {
public:
	// Mutable because the platform methods that change the clock and the list are const.
	mutable uint64_t now = 0;
	mutable std::vector<uint32_t> delays;
	String locale = "en";
	struct ProcessCall {
		std::string path;
		int32_t argument_count = 0;
		// Starts as true, the opposite of what create_instance should pass, so reading false later
		// proves that the call set it.
		bool open_console = true;
	};
	ProcessCall last_process;

	// Nothing really sleeps: the request is recorded and the clock jumps by exactly that amount,
	// so the pacing tests are exact and take no time.
	void delay_usec(uint32_t p_usec) const override {
		delays.push_back(p_usec);
		now += p_usec;
	}
	uint64_t get_ticks_usec() const override { return now; }
	String get_locale() const override { return locale; }
	// Starts no process and only records the request. The child id is an optional output, hence
	// the null check.
	Error create_process(const String &p_path, const List<String> &p_arguments, ProcessID *r_child_id,
			bool p_open_console) override {
		last_process = { to_std(p_path), p_arguments.size(), p_open_console };
		if (r_child_id != nullptr) {
			*r_child_id = 77;
		}
		return OK;
	}
};

} // namespace

TEST_F(OSTest, BaseBodiesAnswerWithTheirNeutralDefaults) {
	// Qualified calls reach the base bodies even where the test host supplies its own.
	EXPECT_EQ(os->get_model_name(), "GenericDevice");
	EXPECT_EQ(os->get_locale(), "en");
	EXPECT_EQ(os->get_engine_dir_name(), "vexon");
	EXPECT_EQ(os->get_identifier(), "testhost");
	EXPECT_EQ(os->get_version_alias(), os->get_version());
	EXPECT_EQ(os->OS::get_data_dir(), ".");
	EXPECT_EQ(os->OS::get_config_dir(), ".");
	EXPECT_EQ(os->OS::get_cache_dir(), ".");
	EXPECT_EQ(os->OS::get_temp_dir(), ".");
	EXPECT_EQ(os->OS::get_user_data_dir("any"), ".");
	EXPECT_EQ(os->get_bundle_resource_dir(), ".");
	EXPECT_EQ(os->get_system_dir(OS::SYSTEM_DIR_DOCUMENTS), ".");
	EXPECT_TRUE(os->get_bundle_icon_path().is_empty());
	EXPECT_TRUE(os->get_system_ca_certificates().is_empty());
	EXPECT_TRUE(os->get_processor_name().is_empty());
	EXPECT_TRUE(os->get_unique_id().is_empty());
	EXPECT_TRUE(os->get_system_fonts().is_empty());
	EXPECT_TRUE(os->get_system_font_path("Sans").is_empty());
	EXPECT_TRUE(os->get_granted_permissions().is_empty());
	EXPECT_TRUE(os->get_cmdline_platform_args().is_empty());
	EXPECT_EQ(os->OS::get_unix_time(), 0.0);

	EXPECT_EQ(os->get_stdin_type(), OS::STD_HANDLE_UNKNOWN);
	EXPECT_EQ(os->get_stdout_type(), OS::STD_HANDLE_UNKNOWN);
	EXPECT_EQ(os->get_stderr_type(), OS::STD_HANDLE_UNKNOWN);
	EXPECT_EQ(os->get_process_id(), -1);
	EXPECT_EQ(os->get_embedded_pack_offset(), 0u);
	EXPECT_EQ(os->get_static_memory_usage(), 0u);
	EXPECT_EQ(os->get_static_memory_peak_usage(), 0u);
	EXPECT_EQ(os->get_texture_compression_family(), 0);
	EXPECT_GE(os->get_processor_count(), 1);
	EXPECT_EQ(os->get_default_thread_pool_size(), os->get_processor_count());

	void *handle = nullptr;
	EXPECT_EQ(os->open_dynamic_library("lib.dll", handle), ERR_UNAVAILABLE);
	EXPECT_EQ(os->close_dynamic_library(handle), ERR_UNAVAILABLE);
	EXPECT_EQ(os->get_dynamic_library_symbol_handle(handle, "f", handle), ERR_UNAVAILABLE);
	EXPECT_EQ(os->shell_open("https://example.com"), ERR_UNAVAILABLE);
	EXPECT_EQ(os->set_cwd("/"), ERR_CANT_OPEN);
	EXPECT_EQ(os->move_to_trash("file"), FAILED);

	EXPECT_TRUE(os->is_userfs_persistent());
	EXPECT_FALSE(os->is_sandboxed());
	EXPECT_TRUE(os->request_permission("camera"));
	EXPECT_TRUE(os->request_permissions());
	EXPECT_FALSE(os->get_user_prefers_integrated_gpu());
	EXPECT_FALSE(os->is_crash_handler_disabled());
	EXPECT_TRUE(os->probe_rendering_device_and_gl("windows"));
	EXPECT_TRUE(os->probe_rendering_device("windows"));
	// Not a base default: this path comes from the fake project through the settings access.
	EXPECT_EQ(os->get_resource_dir(), "/games/demo");

	// Unknown memory figures, four keys in this order.
	const Dictionary memory = os->get_memory_info();
	List<Variant> keys;
	memory.get_key_list(&keys);
	const char *const memory_keys[] = { "physical", "free", "available", "stack" };
	// Fatal, because the loop below reads four keys by position.
	ASSERT_EQ(keys.size(), 4);
	for (int i = 0; i < 4; i++) {
		EXPECT_EQ(keys.get(i), Variant(memory_keys[i]));
		EXPECT_EQ(memory[memory_keys[i]], Variant(-1));
	}
	EXPECT_TRUE(os->execute_with_pipe("program", List<String>()).is_empty());
}

TEST_F(OSTest, FieldsStartAtTheirDefaultsAndKeepWhatIsSet) {
	WithoutOS no_os;
	OS_TestHost fresh;
	EXPECT_FALSE(fresh.is_in_low_processor_usage_mode());
	EXPECT_EQ(fresh.get_low_processor_usage_mode_sleep_usec(), 10000);
	EXPECT_FALSE(fresh.is_delta_smoothing_enabled());
	EXPECT_FALSE(fresh.is_stdout_verbose());
	EXPECT_EQ(fresh.get_exit_code(), 0);
	EXPECT_TRUE(fresh.is_stdout_enabled());
	EXPECT_TRUE(fresh.is_stderr_enabled());
	EXPECT_FALSE(fresh.is_writing_movie());
	EXPECT_FALSE(fresh.is_restart_on_exit_set());
	EXPECT_TRUE(fresh.get_restart_on_exit_arguments().is_empty());
	EXPECT_FALSE(fresh.is_use_benchmark_set());
	EXPECT_TRUE(fresh.get_benchmark_file().is_empty());
	EXPECT_TRUE(fresh.get_executable_path().is_empty());

	fresh.set_low_processor_usage_mode_sleep_usec(-3); // Stored as given.
	EXPECT_EQ(fresh.get_low_processor_usage_mode_sleep_usec(), -3);
	fresh.set_exit_code(4);
	EXPECT_EQ(fresh.get_exit_code(), 4);
	List<String> restart;
	restart.push_back("--again");
	fresh.set_restart_on_exit(true, restart);
	EXPECT_TRUE(fresh.is_restart_on_exit_set());
	EXPECT_EQ(fresh.get_restart_on_exit_arguments().size(), 1);

	// The executable path arrives as UTF-8; the argument lists are copied.
	List<String> args;
	args.push_back("--verbose");
	List<String> user_args;
	user_args.push_back("level2");
	fresh.set_cmdline("C:/jeux/\xc3\xa9t\xc3\xa9.exe", args, user_args);
	// The bytes C3 A9 are one character in UTF-8, so a path read byte by byte would come out
	// longer and fail here.
	EXPECT_EQ(fresh.get_executable_path(), String::utf8("C:/jeux/\xc3\xa9t\xc3\xa9.exe"));
	ASSERT_EQ(fresh.get_cmdline_args().size(), 1);
	EXPECT_EQ(fresh.get_cmdline_args().front()->get(), "--verbose");
	ASSERT_EQ(fresh.get_cmdline_user_args().size(), 1);
	EXPECT_EQ(fresh.get_cmdline_user_args().front()->get(), "level2");
}

TEST_F(OSTest, LifetimeMakesTheSingletonAndTheStandardLogger) {
	{
		WithoutOS no_os;
		EXPECT_EQ(OS::get_singleton(), nullptr);
		{
			OS_TestHost fresh;
			EXPECT_EQ(OS::get_singleton(), &fresh);
			// The standard logger is in place from construction on.
			testing::internal::CaptureStdout();
			fresh.print("%s-%d\n", "line", 5);
			EXPECT_EQ(testing::internal::GetCapturedStdout(), "line-5\n");
		}
		EXPECT_EQ(OS::get_singleton(), nullptr);
	}
	// Leaving the outer scope brings a singleton back, which TearDown relies on.
	EXPECT_NE(OS::get_singleton(), nullptr);
}

TEST_F(OSTest, HasFeatureAppliesItsRulesInOrder) {
	// "movie" is listed to show that the project can't switch that tag on, and "debug" to show
	// that the project is still asked about a tag the build itself doesn't have.
	FakeProject::custom_features = { "movie", "my_feature", "debug" };
	auto server_says_dedicated = [](const String &p_feature) { return p_feature == "dedicated_server"; };
	os->set_has_server_feature_callback(server_says_dedicated);

	struct Case {
		const char *tag;
		bool expected;
	};
	const Case cases[] = {
		{ "testhost", true },  // The platform's identifier.
		{ "TestHost", false }, // Only in lower case.
		{ "movie", false },	   // The movie flag decides, whatever the project says.
		{ "template", true },
		{ "template_release", true },
		{ "release", true },
		{ "single", true },
		{ "64", true },
		{ "x86_64", true },
		{ "x86", true },
		{ "threads", true },
		{ "pc", true },				  // The platform's own tag.
		{ "dedicated_server", true }, // The server callback.
		{ "my_feature", true },		  // The project's custom feature.
		{ "debug", true },			  // Not a build tag, but the project defines it.
		{ "editor", false },
		{ "arm64", false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.tag);
		EXPECT_EQ(os->has_feature(c.tag), c.expected);
	}

	os->set_writing_movie(true);
	EXPECT_TRUE(os->has_feature("movie"));
	FakeProject::custom_features.clear();
	// With the project's list empty, only the movie flag can be giving this answer.
	EXPECT_TRUE(os->has_feature("movie"));
}

TEST_F(OSTest, SafeDirNameReplacesReservedCharactersAndTrailingPeriods) {
	struct Case {
		const char *name;
		bool allow_paths;
		const char *safe;
	};
	// Outer whitespace goes first, then names of only periods and trailing periods are handled,
	// and each reserved character becomes one hyphen. So " \tsaves/slot:1.\n" loses its edges and
	// its period, and the colon turns it into "saves/slot-1". The flag decides about separators:
	// without paths both slashes become hyphens, with paths a backslash becomes a slash and a ".."
	// becomes a hyphen. That is why ".." gives "twodots" in one mode and "-" in the other.
	const Case cases[] = {
		{ "My:Game?", false, "My-Game-" },
		{ "a*b\"c<d>e|f", false, "a-b-c-d-e-f" },
		{ ". ", false, "dot" },
		{ "..", false, "twodots" },
		{ "...", false, "" },
		{ "  name.  ", false, "name" },
		{ "dir/sub\\x", false, "dir-sub-x" },
		{ "a\\b", true, "a/b" },
		{ "../x", true, "-/x" },
		{ " \tsaves/slot:1.\n", true, "saves/slot-1" },
		{ "..", true, "-" },
		{ "", false, "" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(os->get_safe_dir_name(c.name, c.allow_paths), c.safe);
	}
}

TEST_F(OSTest, UserDataDirIsComposedFromTheProjectSettings) {
	const String data = os->get_data_dir();
	// An unnamed project (also: a name that is empty once made safe).
	EXPECT_EQ(os->get_user_data_dir(), data.path_join("vexon/app_userdata/[unnamed project]"));
	// Three periods reduce to an empty name, so this takes the same route as a project with no
	// name.
	FakeProject::name = "...";
	EXPECT_EQ(os->get_user_data_dir(), data.path_join("vexon/app_userdata/[unnamed project]"));

	FakeProject::name = "My:Game";
	EXPECT_EQ(os->get_user_data_dir(), data.path_join("vexon/app_userdata/My-Game"));

	// A custom folder keeps its separators but cannot climb out of the data folder.
	FakeProject::use_custom_user_dir = true;
	FakeProject::custom_user_dir_name = "Studio\\..\\Game";
	// The backslashes become slashes and the ".." between them a hyphen. The custom folder sits
	// directly in the data folder, without the vexon/app_userdata levels.
	EXPECT_EQ(os->get_user_data_dir(), data.path_join("Studio/-/Game"));
	// One that is empty once made safe falls back to the project name.
	FakeProject::custom_user_dir_name = " . ";
	// The custom switch is still on, so the project name also lands directly in the data folder.
	EXPECT_EQ(os->get_user_data_dir(), data.path_join("My-Game"));
}

TEST_F(OSTest, WithoutProjectSettingsTheProjectIsUnnamedAndHasNoCustomFeatures) {
	// Undoes what SetUp installed, so the layer has to answer with no settings at all.
	OS::set_project_settings_access(OS::ProjectSettingsAccess());
	EXPECT_EQ(os->get_user_data_dir(), os->get_data_dir().path_join("vexon/app_userdata/[unnamed project]"));
	EXPECT_FALSE(os->has_feature("my_feature"));
	EXPECT_TRUE(os->get_resource_dir().is_empty());
}

TEST_F(OSTest, BootScreenRectFitsTheShorterSideAndCentresTheOther) {
	struct Case {
		Vector2 window;
		Vector2 image;
		Rect2 rect;
	};
	// In the landscape window the height sets the scale: 1080 / 200 = 5.4, so the width is 400 *
	// 5.4 = 2160 and x is (1920 - 2160) / 2 = -120, with the image running past both sides. In the
	// portrait window the width sets it: 1080 / 400 = 2.7, the height is 540 and y is (1920 - 540)
	// / 2 = 690. The square takes the portrait rule: scale 5, height 250, y 125.
	const Case cases[] = {
		{ Vector2(1920, 1080), Vector2(400, 200), Rect2(-120, 0, 2160, 1080) },
		{ Vector2(1080, 1920), Vector2(400, 200), Rect2(0, 690, 1080, 540) },
		// A square window counts as portrait.
		{ Vector2(500, 500), Vector2(100, 50), Rect2(0, 125, 500, 250) },
	};
	for (const Case &c : cases) {
		const Rect2 rect = os->calculate_boot_screen_rect(c.window, c.image);
		EXPECT_EQ(rect.position, c.rect.position);
		EXPECT_EQ(rect.size, c.rect.size);
	}
}

TEST_F(OSTest, FrameDelayPacesToTheFrameRateLimitOrTheLowProcessorSleep) {
	WithoutOS no_os;
	ControlledOS controlled;
	// Supplies the frame limit and the fixed delay that add_frame_delay works with.
	Engine engine;
	controlled.now = 5000000;

	// Paces against a target: once settled, each frame waits the full 1/60 s.
	engine.set_max_fps(60);
	// The first frames only bring the target up to the clock, so their delays are thrown away
	// before anything is measured.
	for (int i = 0; i < 4; i++) {
		controlled.add_frame_delay(true);
	}
	controlled.delays.clear();
	controlled.add_frame_delay(true);
	// 1000000 / 60 is 16666.67, cut to whole microseconds.
	EXPECT_EQ(controlled.delays, std::vector<uint32_t>{ 16666 });

	// A frame that overran its slot by a second is not made up by a burst of sixty: the
	// target stays within one delay of now, so the third frame after it waits again.
	controlled.now += 1000000;
	controlled.delays.clear();
	// The first frame leaves the target 16666 behind the clock, the second moves it level with the
	// clock, and the third moves it 16666 ahead, which is the one wait recorded.
	for (int i = 0; i < 3; i++) {
		controlled.add_frame_delay(true);
	}
	EXPECT_EQ(controlled.delays, std::vector<uint32_t>{ 16666 });

	// No limit: nothing to wait for while the window can draw; the low-processor sleep
	// while it cannot.
	engine.set_max_fps(0);
	controlled.delays.clear();
	controlled.add_frame_delay(true);
	EXPECT_TRUE(controlled.delays.empty());
	// The target again needs a few frames to catch up, so only the last delay is checked. It is
	// the default sleep of 10000 microseconds.
	for (int i = 0; i < 3; i++) {
		controlled.add_frame_delay(false);
	}
	EXPECT_EQ(controlled.delays.back(), 10000u);

	// The engine's fixed frame delay is slept first, in milliseconds.
	engine.set_frame_delay(3);
	controlled.set_low_processor_usage_mode(true);
	controlled.delays.clear();
	controlled.add_frame_delay(true);
	ASSERT_FALSE(controlled.delays.empty());
	// Only the first delay is checked, since a pacing sleep may follow it. Three milliseconds are
	// 3000 microseconds.
	EXPECT_EQ(controlled.delays.front(), 3000u);

	// A negative low-processor sleep means none, not a wait of an hour.
	engine.set_frame_delay(0);
	// Taken as an unsigned 32-bit number, -1 would be 4294967295 microseconds, about 71 minutes.
	controlled.set_low_processor_usage_mode_sleep_usec(-1);
	controlled.delays.clear();
	controlled.add_frame_delay(false);
	EXPECT_TRUE(controlled.delays.empty());
}

TEST_F(OSTest, TicksLocaleAndInstancesBuildOnThePlatformAnswers) {
	WithoutOS no_os;
	ControlledOS controlled;
	controlled.now = 12345678;
	// Whole milliseconds, cut and not rounded: 12345678 / 1000 gives 12345.
	EXPECT_EQ(controlled.get_ticks_msec(), 12345u);

	const std::pair<const char *, const char *> locales[] = { { "en", "en" }, { "pt_BR", "pt" }, { "zh_Hans_CN", "zh" },
		{ "", "" } };
	// The language is what stands before the first underscore. A locale without one is returned
	// whole, and an empty one stays empty.
	for (const auto &locale : locales) {
		controlled.locale = locale.first;
		EXPECT_EQ(controlled.get_locale_language(), locale.second);
	}

	// create_instance takes no path of its own: it starts the executable recorded here.
	controlled.set_cmdline("/bin/vexon", List<String>(), List<String>());
	List<String> args;
	args.push_back("--headless");
	OS::ProcessID child = 0;
	EXPECT_EQ(controlled.create_instance(args, &child), OK);
	EXPECT_EQ(child, 77);
	EXPECT_EQ(controlled.last_process.path, "/bin/vexon");
	EXPECT_EQ(controlled.last_process.argument_count, 1);
	EXPECT_FALSE(controlled.last_process.open_console);
}

TEST_F(OSTest, ReportTextsOfTheMissingMidiDriverAndTheAlert) {
	ErrorCapture capture;
	testing::internal::CaptureStderr();
	const PackedStringArray inputs = os->get_connected_midi_inputs();
	os->open_midi_inputs();
	os->close_midi_inputs();
	os->alert("Something happened.");
	os->alert("Body", "Title");
	const std::string printed = testing::internal::GetCapturedStderr();

	EXPECT_TRUE(inputs.is_empty());
	const std::vector<CapturedReport> reports = capture.reports();
	// One report for each of the three MIDI calls. The two alerts print to standard error but
	// report nothing.
	ASSERT_EQ(reports.size(), 3u);
	// The call that returns a list has its explanation in the message field. The two without a
	// result carry the same text as the error itself, with an empty message.
	EXPECT_EQ(reports[0].error, "Method/function failed. Returning: list");
	EXPECT_EQ(reports[0].message, "MIDI input isn't supported on TestHost.");
	for (int i = 1; i < 3; i++) {
		EXPECT_EQ(reports[i].error, "MIDI input isn't supported on TestHost.");
		EXPECT_EQ(reports[i].message, "");
	}
	EXPECT_NE(printed.find("ALERT!: Something happened.\n"), std::string::npos);
	EXPECT_NE(printed.find("Title: Body\n"), std::string::npos);
}

TEST_F(OSTest, ErrorReportsArePrintedThroughTheLoggersWithTheirTypeWord) {
	struct Case {
		ErrorReportType type;
		const char *message;
		const char *printed;
	};
	// The message is printed if there is one, otherwise the error text. An empty message and a
	// null one count the same.
	const Case cases[] = {
		{ REPORT_ERROR, "the message", "ERROR: the message\n   at: fn (dir/file.cpp:12)\n" },
		{ REPORT_WARNING, "", "WARNING: the error\n   at: fn (dir/file.cpp:12)\n" },
		{ REPORT_SCRIPT_ERROR, nullptr, "SCRIPT ERROR: the error\n   at: fn (dir/file.cpp:12)\n" },
		{ REPORT_SHADER_ERROR, "the message", "SHADER ERROR: the message\n   at: fn (dir/file.cpp:12)\n" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.printed);
		// The test host's own console stays quiet about reports that a capture takes, so the
		// printed text has to come from the engine's console.
		WithEngineConsole console;
		ErrorCapture capture;
		testing::internal::CaptureStderr();
		err_print_error("fn", "dir/file.cpp", 12, "the error", c.message, false, c.type);
		EXPECT_EQ(testing::internal::GetCapturedStderr(), c.printed);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().type, c.type);
	}

	// A logger added to the OS layer gets every report too, and the OS layer owns it.
	auto journal = std::make_shared<RecordingLogger::Journal>();
	{
		WithoutOS no_os;
		OS_TestHost fresh;
		// The journal is shared with the test, so it can still be read after the OS object has
		// destroyed the logger.
		fresh.add_logger(memnew(RecordingLogger(journal)));
		testing::internal::CaptureStderr();
		WARN_PRINT("added logger");
		// Ends the capture and discards the text; the journal holds what this test looks at.
		testing::internal::GetCapturedStderr();
		EXPECT_NE(journal->get_errors().find("WARNING: added logger\n   at: "), std::string::npos);
	}
	EXPECT_TRUE(journal->destroyed);
}

TEST_F(OSTest, ErrorOutputSwitchedOffStillCallsTheHandlers) {
	OutputSwitchesGuard restore;
	// The engine's console, which a capture alone does not silence.
	WithEngineConsole console;
	// Two separate switches lead to the same silence: the flag on the OS object and the global
	// one. Each round turns off just one.
	for (int way = 0; way < 2; way++) {
		SCOPED_TRACE(way == 0 ? "OS standard error off" : "error output off");
		if (way == 0) {
			console.os.set_stderr_enabled(false);
		} else {
			error_output_enabled = false;
		}
		ErrorCapture capture;
		testing::internal::CaptureStderr();
		err_print_error("fn", "file", 1, "silenced", "message", true, REPORT_WARNING);
		console.os.printerr("%s\n", "silenced line");
		EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "silenced");
		EXPECT_EQ(capture.last().message, "message");
		EXPECT_TRUE(capture.last().editor_notify);
		// Both go back on, so the second round depends on its own switch alone.
		console.os.set_stderr_enabled(true);
		error_output_enabled = true;
	}
}

// The test OS layer keeps a passing run quiet, but never at the cost of a report that no
// test expected: a capture silences only what it takes, and only while it lives.
TEST_F(OSTest, CapturesSilenceTheTestConsoleOnlyForWhatTheyTake) {
	testing::internal::CaptureStdout();
	testing::internal::CaptureStderr();
	{
		ErrorCapture outer;
		{
			// The inner capture ends first, and that must not make the console speak again while
			// the outer one is alive.
			ErrorCapture inner;
		}
		err_print_error("fn", "file", 1, "captured", "");
		std::thread other([]() { err_print_error("fn", "file", 2, "captured on another thread", ""); });
		// Joined before the count is read, so the other thread's report is already in it.
		other.join();
		print_line("printed beside an error capture");
		EXPECT_EQ(outer.count(), 2u);
	}
	{
		PrintCapture prints;
		print_line("captured line");
		print_error("captured error line");
		// A print capture takes both kinds of printed line but no error reports, so this one must
		// reach standard error.
		err_print_error("fn", "file", 3, "not taken by a print capture", "");
		EXPECT_EQ(prints.count(), 2u);
	}
	err_print_error("fn", "file", 4, "after the captures", "");
	print_line("printed after the captures");
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "ERROR: not taken by a print capture\n   at: fn (file:3)\n"
													  "ERROR: after the captures\n   at: fn (file:4)\n");
	EXPECT_EQ(testing::internal::GetCapturedStdout(), "printed beside an error capture\nprinted after the captures\n");
}

TEST_F(OSTest, StandardOutputSwitchSilencesPrint) {
	OutputSwitchesGuard restore;
	testing::internal::CaptureStdout();
	os->set_stdout_enabled(false);
	os->print("%s\n", "silenced");
	// Back on before the global switch goes off, so each switch is shown to be enough by itself.
	os->set_stdout_enabled(true);
	print_output_enabled = false;
	os->print("%s\n", "silenced too");
	print_output_enabled = true;
	os->print("%s\n", "printed");
	EXPECT_EQ(testing::internal::GetCapturedStdout(), "printed\n");
}

TEST_F(OSTest, ReplacingTheLoggerDestroysTheOldOne) {
	WithoutOS no_os;
	OS_TestHost fresh;
	auto first = std::make_shared<RecordingLogger::Journal>();
	auto second = std::make_shared<RecordingLogger::Journal>();
	Vector<Logger *> loggers;
	loggers.push_back(memnew(RecordingLogger(first)));
	// The composite owns the loggers given to it, so destroying it also destroys the recording
	// logger and marks the first journal.
	CompositeLogger *composite = memnew(CompositeLogger(loggers));
	fresh.set_logger(composite);
	fresh.set_logger(composite); // The same logger again is kept, not freed.
	fresh.print("%d\n", 1);
	EXPECT_EQ(first->get_ordinary(), "1\n");

	fresh.set_logger(nullptr);
	EXPECT_TRUE(first->destroyed);
	fresh.print("%d\n", 2); // No logger: nothing happens.
	// Adding a logger without a composite makes one.
	fresh.add_logger(memnew(RecordingLogger(second)));
	fresh.print("%d\n", 3);
	EXPECT_EQ(second->get_ordinary(), "3\n");
}

TEST_F(OSTest, EnvironmentAndClocksOfTheTestHost) {
	EXPECT_FALSE(os->has_environment("VEXON_TEST_UNSET_VARIABLE"));
	os->set_environment("VEXON_TEST_VARIABLE", String::utf8("\xc3\xa9t\xc3\xa9"));
	EXPECT_TRUE(os->has_environment("VEXON_TEST_VARIABLE"));
	EXPECT_EQ(os->get_environment("VEXON_TEST_VARIABLE"), String::utf8("\xc3\xa9t\xc3\xa9"));
	// The variable belongs to the whole process, so it is removed again for the tests that follow.
	os->unset_environment("VEXON_TEST_VARIABLE");
	EXPECT_FALSE(os->has_environment("VEXON_TEST_VARIABLE"));

	const uint64_t before = os->get_ticks_usec();
	os->delay_usec(2000);
	// Only a lower bound, because a real sleep may last longer than asked.
	EXPECT_GE(os->get_ticks_usec() - before, 2000u);
	// Shows that the host overrides the base body, which answers 0.0.
	EXPECT_GT(os->get_unix_time(), 1.6e9);
	const OS::DateTime utc = os->get_datetime(true);
	EXPECT_GE(utc.year, 2024);
	EXPECT_GE(utc.month, 1);
	EXPECT_LE(utc.month, 12);
	EXPECT_LE(utc.weekday, 6);
	// UTC has no daylight saving time.
	EXPECT_FALSE(utc.dst);
}
