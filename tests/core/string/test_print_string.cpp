/*
 * Checks how printed text travels: markup is turned into terminal sequences for the console, while
 * registered handlers get the same text unconverted, with flags for rich and error output. Most
 * tests set up an output environment and a PrintCapture on the stack, capture the standard
 * streams, print, then compare the streams with what the handlers got. The handler list, the two
 * output switches and the current OS are shared by the whole process, so each test has to leave
 * them as it found them. The last test prints from several threads while loggers are being added.
 */
#include "core/string/print_string.h"

#include "core/math/vector2.h"
#include "core/os/os.h"
#include "core/string/string_name.h"
#include "core/string/ustring.h"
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
	return std::string(p_string.utf8().get_data());
}

// Widens byte by byte and does not decode UTF-8, so it suits ASCII expectations; the accented line
// further down uses a U"" literal instead.
std::u32string to_u32(const char *p_text) {
	std::u32string text;
	for (const char *c = p_text; *c != 0; c++) {
		// The step through uint8_t matters where char is signed: byte 0xE9 would otherwise become
		// 0xFFFFFFE9 instead of 0xE9.
		text += char32_t(uint8_t(*c));
	}
	return text;
}

} // namespace

TEST(PrintRich, MarkupBecomesTerminalSequences) {
	struct Case {
		const char *markup;
		const char *console;
	};
	// Every expected text ends with the reset sequence, even for empty markup, so an unclosed tag
	// cannot colour later output. A closing tag ends its own attribute: 22 for bold, 39 for the
	// text colour. Colour names are matched by case: "red" gives terminal code 91, "Red" the true
	// colour 255;0;0. In HTML codes 3366cc is 51;102;204, and the short f80 doubles its digits to
	// ff8800, or 255;136;0. An unknown name falls back to black.
	const Case cases[] = {
		{ "[b]bold[/b] plain", "\x1b[1mbold\x1b[22m plain\x1b[0m" },
		{ "", "\x1b[0m" },
		{ "[i]i[/i][u]u[/u][s]s[/s][code]c[/code]", "\x1b[3mi\x1b[23m\x1b[4mu\x1b[24m\x1b[9ms\x1b[29m\x1b[2mc\x1b[22m\x1b[0m" },
		{ "[indent]x[/indent]", "    x\x1b[0m" },
		{ "[center]c[/center]|[right]r[/right]", "\n\t\t\tc|\n\t\t\t\t\t\tr\x1b[0m" },
		{ "[url]link[/url]", "link\x1b[0m" },
		// Terminal colours by name; other names and HTML codes as true colour.
		{ "[color=red]x[/color]", "\x1b[91mx\x1b[39m\x1b[0m" },
		{ "[bgcolor=blue]x[/bgcolor]", "\x1b[104mx\x1b[49m\x1b[0m" },
		{ "[fgcolor=pink]x[/fgcolor]", "\x1b[38;5;218;48;5;218mx\x1b[39;49m\x1b[0m" },
		{ "[color=gray][color=orange][color=purple]", "\x1b[90m\x1b[38;5;208m\x1b[38;5;98m\x1b[0m" },
		{ "[color=Red]x", "\x1b[38;2;255;0;0mx\x1b[0m" },
		{ "[color=#3366cc]x", "\x1b[38;2;51;102;204mx\x1b[0m" },
		{ "[bgcolor=f80]x", "\x1b[48;2;255;136;0mx\x1b[0m" },
		{ "[fgcolor=#804020]x", "\x1b[38;2;128;64;32;48;2;128;64;32mx\x1b[0m" },
		{ "[color=no such colour]x", "\x1b[38;2;0;0;0mx\x1b[0m" },
		// Not markup: copied through.
		{ "[foo]x", "[foo]x\x1b[0m" },
		{ "[url=target]x", "[url=target]x\x1b[0m" },
		{ "[B]x[/B]", "[B]x[/B]\x1b[0m" },
		{ "a[b", "a[b\x1b[0m" },
		{ "[[b]", "[[b]\x1b[0m" },
		{ "[]", "[]\x1b[0m" },
		{ "x]y", "x]y\x1b[0m" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.markup);
		EXPECT_EQ(to_std(rich_text_to_ansi(String::utf8(c.markup))), c.console);
	}
	// Text outside the tags keeps every character.
	EXPECT_EQ(rich_text_to_ansi(String::utf8("[b]\xc3\xa9t\xc3\xa9[/b]")),
			String::utf8("\x1b[1m\xc3\xa9t\xc3\xa9\x1b[22m\x1b[0m"));
}

// The empty rich line matters too: the console still gets a reset and a newline, and the handlers
// still get a call with empty text.
TEST(PrintRich, ConsoleGetsTheSequencesAndHandlersTheMarkup) {
	WithEngineConsole console;
	PrintCapture capture;
	testing::internal::CaptureStdout();
	print_rich("[b]bold[/b] plain");
	print_rich("");
	EXPECT_EQ(testing::internal::GetCapturedStdout(), "\x1b[1mbold\x1b[22m plain\x1b[0m\n\x1b[0m\n");
	const std::vector<PrintCapture::Printed> printed = capture.printed();
	// An assertion that stops the test, because the lines below index into the vector.
	ASSERT_EQ(printed.size(), 2u);
	EXPECT_EQ(printed[0].text, to_u32("[b]bold[/b] plain"));
	EXPECT_TRUE(printed[0].rich);
	EXPECT_FALSE(printed[0].error);
	EXPECT_EQ(printed[1].text, U"");
	EXPECT_TRUE(printed[1].rich);
}

// The streams are captured separately, so the order of the two lines shows only in the handler
// records. The console gets é as two UTF-8 bytes, the handlers as the single character U+00E9.
TEST(PrintString, LinesGoThroughTheLoggersThenToTheHandlers) {
	WithEngineConsole console;
	PrintCapture capture;
	testing::internal::CaptureStdout();
	testing::internal::CaptureStderr();
	print_line(String::utf8("line \xc3\xa9"));
	print_error("error line");
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "error line\n");
	EXPECT_EQ(testing::internal::GetCapturedStdout(), "line \xc3\xa9\n");
	const std::vector<PrintCapture::Printed> printed = capture.printed();
	ASSERT_EQ(printed.size(), 2u);
	EXPECT_EQ(printed[0].text, U"line \u00e9");
	EXPECT_FALSE(printed[0].error);
	EXPECT_FALSE(printed[0].rich);
	EXPECT_EQ(printed[1].text, U"error line");
	EXPECT_TRUE(printed[1].error);
}

TEST(PrintString, ValuesPrintTheirTextForm) {
	WithEngineConsole console;
	PrintCapture capture;
	testing::internal::CaptureStdout();
	print_line(Variant(42));
	print_line(Variant(Vector2(1, 2)));
	print_line("a C string");
	print_line(StringName("a name"));
	EXPECT_EQ(testing::internal::GetCapturedStdout(), "42\n(1.0, 2.0)\na C string\na name\n");
	EXPECT_EQ(capture.count(), 4u);
	EXPECT_EQ(stringify_variant(Variant(1.5)), "1.5");
}

// The two switches are independent: print_output_enabled gates print_line() and print_rich(),
// error_output_enabled gates print_error(). Each is turned off in turn while the other kind of
// output must still pass.
TEST(PrintString, SwitchedOffOutputSkipsTheConsoleAndTheHandlers) {
	// The body ends with error_output_enabled still false, so later tests rely on this guard.
	OutputSwitchesGuard restore;
	WithEngineConsole console;
	PrintCapture capture;
	testing::internal::CaptureStdout();
	testing::internal::CaptureStderr();
	print_output_enabled = false;
	print_line("silenced");
	print_rich("[b]silenced[/b]");
	print_error("still printed");
	print_output_enabled = true;
	error_output_enabled = false;
	print_error("silenced error");
	print_line("printed");
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "still printed\n");
	EXPECT_EQ(testing::internal::GetCapturedStdout(), "printed\n");
	const std::vector<PrintCapture::Printed> printed = capture.printed();
	ASSERT_EQ(printed.size(), 2u);
	EXPECT_EQ(printed[0].text, U"still printed");
	EXPECT_EQ(printed[1].text, U"printed");
}

namespace {
// The handlers ignore the text and flags and leave one letter per call, so the string shows which
// ran and in what order.
void record_a(void *p_log, const String &, bool, bool) {
	*static_cast<std::string *>(p_log) += "a";
}
void record_b(void *p_log, const String &, bool, bool) {
	*static_cast<std::string *>(p_log) += "b";
}
} // namespace

// The entries and the string they write to are locals, so both handlers must be removed before the
// test returns; one left listed would append to a dead string.
TEST(PrintHandlers, NewestRunsFirstAndRemovingAnUnlistedEntryIsReported) {
	std::string calls;
	PrintHandlerEntry a{ &record_a, &calls, nullptr };
	PrintHandlerEntry b{ &record_b, &calls, nullptr };
	add_print_handler(&a);
	add_print_handler(&b);
	// Captured only to keep the line out of the test output; fetching it also ends this capture,
	// which must happen before the next one starts.
	testing::internal::CaptureStdout();
	print_line("x");
	testing::internal::GetCapturedStdout();
	// b was added last and so ran first.
	EXPECT_EQ(calls, "ba");

	remove_print_handler(&b);
	remove_print_handler(&a);
	// Created after the two valid removals, so the count of 1 belongs to the repeated one.
	ErrorCapture errors;
	remove_print_handler(&a);
	ASSERT_EQ(errors.count(), 1u);
	EXPECT_EQ(errors.last().error, "Parameter \"l\" is null.");
	calls.clear();
	testing::internal::CaptureStdout();
	print_line("x");
	testing::internal::GetCapturedStdout();
	EXPECT_EQ(calls, "");
}

TEST(PrintString, VerboseLinesOnlyWhenAskedFor) {
	WithEngineConsole console;
	OS *os = &console.os;
	PrintCapture capture;
	int built = 0;
	// Counts how often the argument is evaluated, which shows whether print_verbose() skips it or
	// merely drops the result.
	auto text = [&built]() {
		built++;
		return String("verbose");
	};
	testing::internal::CaptureStdout();
	print_verbose(text());
	EXPECT_FALSE(verbose_printing_enabled());
	os->set_stdout_verbose(true);
	EXPECT_TRUE(verbose_printing_enabled());
	print_verbose(text());
	os->set_stdout_verbose(false);
	EXPECT_EQ(testing::internal::GetCapturedStdout(), "verbose\n");
	EXPECT_EQ(capture.count(), 1u);
	EXPECT_EQ(built, 1); // Not built while verbose printing is off.
}

// Handlers do not depend on an OS: all three lines reach them, and markup is still converted for
// the console.
TEST(PrintString, WithoutOSLinesGoStraightToTheStandardStreams) {
	WithoutOS no_os;
	PrintCapture capture;
	EXPECT_FALSE(verbose_printing_enabled());
	testing::internal::CaptureStdout();
	testing::internal::CaptureStderr();
	print_line(String::utf8("early \xc3\xa9"));
	print_error("early error");
	print_rich("[b]early[/b]");
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "early error\n");
	EXPECT_EQ(testing::internal::GetCapturedStdout(), "early \xc3\xa9\n\x1b[1mearly\x1b[22m\x1b[0m\n");
	EXPECT_EQ(capture.count(), 3u);
}

TEST(PrintString, LinesFromManyThreadsWhileLoggersAreAdded) {
	// Locals are destroyed in reverse order, so os goes before no_os does.
	WithoutOS no_os;
	OS_TestHost os;
	// The test keeps its own share of the journal, so it can read the writes without going through
	// the logger.
	auto journal = std::make_shared<RecordingLogger::Journal>();
	Vector<Logger *> loggers;
	loggers.push_back(memnew(RecordingLogger(journal)));
	os.set_logger(memnew(CompositeLogger(loggers)));

	// Being constexpr, lines can be read inside the thread lambda without a capture.
	constexpr int thread_count = 4;
	constexpr int lines = 200;
	std::vector<std::thread> threads;
	for (int t = 0; t < thread_count; t++) {
		threads.emplace_back([]() {
			for (int i = 0; i < lines; i++) {
				print_line("from a thread");
				WARN_PRINT("a warning from a thread");
			}
		});
	}
	// Loggers added while the lines are written: the composite's list must not change
	// under a walk.
	std::vector<std::shared_ptr<RecordingLogger::Journal>> added;
	for (int i = 0; i < 300; i++) {
		added.push_back(std::make_shared<RecordingLogger::Journal>());
		os.add_logger(memnew(RecordingLogger(added.back())));
		std::this_thread::yield();
	}
	// All writers must have finished before the journal is counted.
	for (std::thread &thread : threads) {
		thread.join();
	}
	// Every line reached the first logger whole, and every error block kept its two lines
	// together.
	const std::string ordinary = journal->get_ordinary();
	// 4 threads times 200 lines of 14 characters make 11200; a lost or cut line would change the
	// sum.
	EXPECT_EQ(ordinary.size(), size_t(thread_count * lines) * std::string("from a thread\n").size());
	std::lock_guard<std::mutex> lock(journal->mutex);
	// Each round makes three writes, one for the printed line and two for the warning, so 800
	// rounds give 2400.
	ASSERT_EQ(journal->writes.size(), size_t(thread_count * lines) * 3);
	for (size_t i = 0; i < journal->writes.size(); i++) {
		// rfind() with position 0 matches only at the start of the text, so this is a prefix test.
		// The write right after a warning's header must be its location line, with nothing from
		// another thread in between.
		if (journal->writes[i].rfind("E:WARNING:", 0) == 0) {
			ASSERT_LT(i + 1, journal->writes.size());
			EXPECT_EQ(journal->writes[i + 1].rfind("E:   at: ", 0), 0u);
		}
	}
}
