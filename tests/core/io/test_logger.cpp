/*
 * Checks how error reports and formatted lines become text, and which of the two outputs they
 * reach. Most tests send calls to a RecordingLogger, directly or through a CompositeLogger, and
 * read the result from a journal that the test shares with it. Two global switches, one for errors
 * and one for ordinary output, decide what gets through, so tests that change them hold a guard.
 * The last test captures the process's real streams instead.
 */
#include "core/io/logger.h"

#include "tests/test_host/error_capture.h"
#include "tests/test_host/recording_logger.h"

#include <gtest/gtest.h>

namespace {

// log_format takes a va_list, so this wrapper builds one from ordinary arguments and ends it once
// the call returns.
void log_text(Logger &p_logger, bool p_err, const char *p_format, ...) {
	va_list list;
	va_start(list, p_format);
	p_logger.log_format(p_format, list, p_err);
	va_end(list);
}

// The journal is shared because the composite deletes its loggers, and a test still reads the
// journal after that.
std::shared_ptr<RecordingLogger::Journal> new_journal() {
	return std::make_shared<RecordingLogger::Journal>();
}

} // namespace

TEST(Logger, ErrorBlockNamesTheTypeAndPrefersTheMessageToTheErrorText) {
	struct Case {
		ErrorReportType type;
		const char *message;
		const char *block;
	};
	// A message that is not empty replaces the error text; an empty one and a null one both fall
	// back to it.
	const Case cases[] = {
		{ REPORT_ERROR, "why", "ERROR: why\n   at: fn (dir/file.cpp:12)\n" },
		{ REPORT_WARNING, "", "WARNING: the error\n   at: fn (dir/file.cpp:12)\n" },
		{ REPORT_SCRIPT_ERROR, nullptr, "SCRIPT ERROR: the error\n   at: fn (dir/file.cpp:12)\n" },
		{ REPORT_SHADER_ERROR, "why", "SHADER ERROR: why\n   at: fn (dir/file.cpp:12)\n" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.block);
		auto journal = new_journal();
		RecordingLogger logger(journal);
		logger.log_error("fn", "dir/file.cpp", 12, "the error", c.message, true, c.type);
		EXPECT_EQ(journal->get_errors(), c.block);
		EXPECT_EQ(journal->get_ordinary(), "");
		// Two writes, both as error output.
		EXPECT_EQ(journal->write_count(), 2u);
	}
}

TEST(Logger, UnknownTypeIsReportedAndPrintedAsError) {
	ErrorCapture capture;
	auto journal = new_journal();
	RecordingLogger logger(journal);
	// The value 7 lies outside the named types. The logger must report that through the error
	// system, and still print the original error under the plain ERROR heading.
	logger.log_error("fn", "file", 3, "the error", "", false, ErrorReportType(7));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Unknown error type");
	EXPECT_EQ(journal->get_errors(), "ERROR: the error\n   at: fn (file:3)\n");
}

TEST(Logger, EachSwitchSilencesOnlyItsOwnKindOfOutput) {
	// The test ends with ordinary output switched off, which would silence later tests if the
	// guard did not restore it.
	OutputSwitchesGuard restore;
	auto journal = new_journal();
	Vector<Logger *> loggers;
	loggers.push_back(memnew(RecordingLogger(journal)));
	CompositeLogger composite(loggers);

	error_output_enabled = false;
	composite.log_error("fn", "file", 1, "error", "message");
	log_text(composite, true, "error line %d\n", 1);
	log_text(composite, false, "ordinary line %d\n", 1);
	EXPECT_EQ(journal->get_errors(), "");
	EXPECT_EQ(journal->get_ordinary(), "ordinary line 1\n");

	error_output_enabled = true;
	print_output_enabled = false;
	log_text(composite, false, "ordinary line %d\n", 2);
	composite.log_error("fn", "file", 1, "error", "message");
	EXPECT_EQ(journal->get_ordinary(), "ordinary line 1\n");
	EXPECT_EQ(journal->get_errors(), "ERROR: message\n   at: fn (file:1)\n");
}

TEST(CompositeLogger, ForwardsEveryCallToEachLoggerInOrderAndOwnsThem) {
	auto first = new_journal();
	auto second = new_journal();
	{
		Vector<Logger *> loggers;
		loggers.push_back(memnew(RecordingLogger(first)));
		CompositeLogger composite(loggers);
		composite.append_logger(memnew(RecordingLogger(second)));
		EXPECT_EQ(composite.get_logger_count(), 2);

		// Every logger reads the arguments from the start: a shared argument list would hand
		// the second one garbage.
		log_text(composite, false, "%s=%d %s\n", "x", 42, "end");
		composite.log_error("fn", "file", 5, "error", nullptr, false, REPORT_WARNING);
		for (const auto &journal : { first, second }) {
			EXPECT_EQ(journal->get_ordinary(), "x=42 end\n");
			EXPECT_EQ(journal->get_errors(), "WARNING: error\n   at: fn (file:5)\n");
		}
		EXPECT_FALSE(first->destroyed);
	}
	// Leaving the block destroys the composite, which must delete both the logger given at
	// construction and the one appended later.
	EXPECT_TRUE(first->destroyed);
	EXPECT_TRUE(second->destroyed);
}

TEST(StdLogger, WritesOrdinaryOutputToStandardOutputAndErrorsToStandardError) {
	OutputSwitchesGuard restore;
	StdLogger logger;
	testing::internal::CaptureStdout();
	testing::internal::CaptureStderr();
	log_text(logger, false, "out %d\n", 1);
	logger.log_error("fn", "file", 9, "code", "rationale", false, REPORT_SCRIPT_ERROR);
	// The silenced calls run while capture is still on, so anything they let through would appear
	// in err.
	error_output_enabled = false;
	logger.log_error("fn", "file", 9, "silenced", "", false, REPORT_ERROR);
	log_text(logger, true, "silenced too\n");
	const std::string err = testing::internal::GetCapturedStderr();
	const std::string out = testing::internal::GetCapturedStdout();
	EXPECT_EQ(out, "out 1\n");
	EXPECT_EQ(err, "SCRIPT ERROR: rationale\n   at: fn (file:9)\n");
}
