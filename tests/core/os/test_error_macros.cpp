/*
 * Checks the error-reporting macros and the functions behind them: the text they report, whether
 * the calling code returns, continues, breaks or carries on, and who receives the report. A table
 * drives the macro forms through small lambdas whose return value reveals the path taken, while an
 * ErrorCapture records what was reported. Further tests call the print functions directly, with
 * and without an OS layer, and register handler entries to observe the order of calls, re-adding,
 * removal and reentry. Handler entries are passed by address and live on the test's stack, so a
 * test takes its entries off the list before it ends. The fatal forms run as death tests, since
 * they stop the process.
 */
#include "core/os/error_macros.h"

#include "tests/test_host/error_capture.h"
#include "tests/test_host/test_environment.h"
#include "tests/test_host/test_os.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Each form runs inside a small function whose outcome shows the control flow the check
// took: 0 when a void form returned early, the returned value of a value form, the number
// of loop bodies completed by the loop forms (3 iterations, the check fails on the second).
struct MacroCase {
	const char *form;
	// Runs one expansion of the macro under test; its result is compared with `outcome`.
	std::function<int()> run;
	int outcome;
	const char *error;
	const char *message;
	// True for the forms ending in EDMSG or _ED, false for the rest of the table.
	bool editor_notify;
	ErrorReportType type;
};

// The locals every failing body sees: `failing` is true, `ptr` is null, `index` is out of `size`.
#define FAILING_LOCALS   \
	bool failing = true; \
	int *ptr = nullptr;  \
	int index = 5;       \
	int size = 3;        \
	(void)failing;       \
	(void)ptr;           \
	(void)index;         \
	(void)size

// The check sits in an inner lambda because a void form expands to a bare `return`, which would
// not compile in the outer one that returns int. Capturing by reference lets the inner lambda set
// `outcome` to 1 when the check lets control through; an early return leaves it at 0.
#define VOID_FORM(m_check)  \
	[]() -> int {           \
		int outcome = 0;    \
		[&]() {             \
			FAILING_LOCALS; \
			m_check;        \
			outcome = 1;    \
		}();                \
		return outcome;     \
	}
// A failing check returns its own value, 42 in the table, straight from the lambda. A result of 1
// would mean that the check reported but did not return.
#define VALUE_FORM(m_check) \
	[]() -> int {           \
		FAILING_LOCALS;     \
		m_check;            \
		return 1;           \
	}
// Declares its own `failing`, true just for i == 1, so the reported text still reads "failing".
// Continuing skips one count: i = 0 and i = 2 complete, giving 2. Breaking leaves after i = 0,
// giving 1. A check that did neither would give 3.
#define LOOP_FORM(m_check)            \
	[]() -> int {                     \
		int completed = 0;            \
		for (int i = 0; i < 3; i++) { \
			bool failing = i == 1;    \
			m_check;                  \
			completed++;              \
		}                             \
		return completed;             \
	}

// The quoted names are the source text of the macro arguments, so renaming a local in
// FAILING_LOCALS or LOOP_FORM means changing these strings too. The "Returning: 42" ending is
// expected from the condition and plain failure forms; the null and index forms that return a
// value use the same text as their void forms.
const char *const COND = "Condition \"failing\" is true.";
const char *const COND_RET = "Condition \"failing\" is true. Returning: 42";
const char *const NULL_TEXT = "Parameter \"ptr\" is null.";
const char *const INDEX_TEXT = "Index index = 5 is out of bounds (size = 3).";

// Builds one row per macro form. The print forms expect outcome 1, because they report without
// leaving the function. The unsigned index row spells out its text, since the casts become part of
// the reported expressions.
std::vector<MacroCase> macro_cases() {
	return {
		{ "ERR_FAIL_COND", VOID_FORM(ERR_FAIL_COND(failing)), 0, COND, "", false, REPORT_ERROR },
		{ "ERR_FAIL_COND_MSG", VOID_FORM(ERR_FAIL_COND_MSG(failing, "why")), 0, COND, "why", false, REPORT_ERROR },
		{ "ERR_FAIL_COND_EDMSG", VOID_FORM(ERR_FAIL_COND_EDMSG(failing, "why")), 0, COND, "why", true, REPORT_ERROR },
		{ "ERR_FAIL_COND_V", VALUE_FORM(ERR_FAIL_COND_V(failing, 42)), 42, COND_RET, "", false, REPORT_ERROR },
		{ "ERR_FAIL_COND_V_MSG", VALUE_FORM(ERR_FAIL_COND_V_MSG(failing, 42, "why")), 42, COND_RET, "why", false, REPORT_ERROR },
		{ "ERR_FAIL_COND_V_EDMSG", VALUE_FORM(ERR_FAIL_COND_V_EDMSG(failing, 42, "why")), 42, COND_RET, "why", true, REPORT_ERROR },
		{ "ERR_CONTINUE", LOOP_FORM(ERR_CONTINUE(failing)), 2, "Condition \"failing\" is true. Continuing.", "", false, REPORT_ERROR },
		{ "ERR_CONTINUE_MSG", LOOP_FORM(ERR_CONTINUE_MSG(failing, "why")), 2, "Condition \"failing\" is true. Continuing.", "why", false, REPORT_ERROR },
		{ "ERR_CONTINUE_EDMSG", LOOP_FORM(ERR_CONTINUE_EDMSG(failing, "why")), 2, "Condition \"failing\" is true. Continuing.", "why", true, REPORT_ERROR },
		{ "ERR_BREAK", LOOP_FORM(ERR_BREAK(failing)), 1, "Condition \"failing\" is true. Breaking.", "", false, REPORT_ERROR },
		{ "ERR_BREAK_MSG", LOOP_FORM(ERR_BREAK_MSG(failing, "why")), 1, "Condition \"failing\" is true. Breaking.", "why", false, REPORT_ERROR },
		{ "ERR_BREAK_EDMSG", LOOP_FORM(ERR_BREAK_EDMSG(failing, "why")), 1, "Condition \"failing\" is true. Breaking.", "why", true, REPORT_ERROR },
		{ "ERR_FAIL_NULL", VOID_FORM(ERR_FAIL_NULL(ptr)), 0, NULL_TEXT, "", false, REPORT_ERROR },
		{ "ERR_FAIL_NULL_MSG", VOID_FORM(ERR_FAIL_NULL_MSG(ptr, "why")), 0, NULL_TEXT, "why", false, REPORT_ERROR },
		{ "ERR_FAIL_NULL_EDMSG", VOID_FORM(ERR_FAIL_NULL_EDMSG(ptr, "why")), 0, NULL_TEXT, "why", true, REPORT_ERROR },
		{ "ERR_FAIL_NULL_V", VALUE_FORM(ERR_FAIL_NULL_V(ptr, 42)), 42, NULL_TEXT, "", false, REPORT_ERROR },
		{ "ERR_FAIL_NULL_V_MSG", VALUE_FORM(ERR_FAIL_NULL_V_MSG(ptr, 42, "why")), 42, NULL_TEXT, "why", false, REPORT_ERROR },
		{ "ERR_FAIL_NULL_V_EDMSG", VALUE_FORM(ERR_FAIL_NULL_V_EDMSG(ptr, 42, "why")), 42, NULL_TEXT, "why", true, REPORT_ERROR },
		{ "ERR_FAIL", VOID_FORM(ERR_FAIL()), 0, "Method/function failed.", "", false, REPORT_ERROR },
		{ "ERR_FAIL_MSG", VOID_FORM(ERR_FAIL_MSG("why")), 0, "Method/function failed.", "why", false, REPORT_ERROR },
		{ "ERR_FAIL_EDMSG", VOID_FORM(ERR_FAIL_EDMSG("why")), 0, "Method/function failed.", "why", true, REPORT_ERROR },
		{ "ERR_FAIL_V", VALUE_FORM(ERR_FAIL_V(42)), 42, "Method/function failed. Returning: 42", "", false, REPORT_ERROR },
		{ "ERR_FAIL_V_MSG", VALUE_FORM(ERR_FAIL_V_MSG(42, "why")), 42, "Method/function failed. Returning: 42", "why", false, REPORT_ERROR },
		{ "ERR_FAIL_V_EDMSG", VALUE_FORM(ERR_FAIL_V_EDMSG(42, "why")), 42, "Method/function failed. Returning: 42", "why", true, REPORT_ERROR },
		{ "ERR_FAIL_INDEX", VOID_FORM(ERR_FAIL_INDEX(index, size)), 0, INDEX_TEXT, "", false, REPORT_ERROR },
		{ "ERR_FAIL_INDEX_MSG", VOID_FORM(ERR_FAIL_INDEX_MSG(index, size, "why")), 0, INDEX_TEXT, "why", false, REPORT_ERROR },
		{ "ERR_FAIL_INDEX_EDMSG", VOID_FORM(ERR_FAIL_INDEX_EDMSG(index, size, "why")), 0, INDEX_TEXT, "why", true, REPORT_ERROR },
		{ "ERR_FAIL_INDEX_V", VALUE_FORM(ERR_FAIL_INDEX_V(index, size, 42)), 42, INDEX_TEXT, "", false, REPORT_ERROR },
		{ "ERR_FAIL_INDEX_V_MSG", VALUE_FORM(ERR_FAIL_INDEX_V_MSG(index, size, 42, "why")), 42, INDEX_TEXT, "why", false, REPORT_ERROR },
		{ "ERR_FAIL_INDEX_V_EDMSG", VALUE_FORM(ERR_FAIL_INDEX_V_EDMSG(index, size, 42, "why")), 42, INDEX_TEXT, "why", true, REPORT_ERROR },
		{ "ERR_FAIL_UNSIGNED_INDEX", VOID_FORM(ERR_FAIL_UNSIGNED_INDEX(unsigned(index), unsigned(size))), 0,
				"Index unsigned(index) = 5 is out of bounds (unsigned(size) = 3).", "", false, REPORT_ERROR },
		{ "WARN_FAIL_COND_MSG", VOID_FORM(WARN_FAIL_COND_MSG(failing, "why")), 0, COND, "why", false, REPORT_WARNING },
		{ "WARN_FAIL_COND_V_MSG", VALUE_FORM(WARN_FAIL_COND_V_MSG(failing, 42, "why")), 42, COND_RET, "why", false, REPORT_WARNING },
		{ "ERR_PRINT", VOID_FORM(ERR_PRINT("run-time text")), 1, "run-time text", "", false, REPORT_ERROR },
		{ "ERR_PRINT_ED", VOID_FORM(ERR_PRINT_ED("run-time text")), 1, "run-time text", "", true, REPORT_ERROR },
		{ "WARN_PRINT", VOID_FORM(WARN_PRINT("run-time text")), 1, "run-time text", "", false, REPORT_WARNING },
		{ "WARN_PRINT_ED", VOID_FORM(WARN_PRINT_ED("run-time text")), 1, "run-time text", "", true, REPORT_WARNING },
	};
}

} // namespace

TEST(ErrorMacros, EachFormReportsItsTextAndTakesItsControlFlow) {
	for (const MacroCase &c : macro_cases()) {
		SCOPED_TRACE(c.form);
		// A fresh capture for each row makes the count below belong to that row alone.
		ErrorCapture capture;
		EXPECT_EQ(c.run(), c.outcome);
		// Asserted rather than expected, so that `last()` is not read when nothing was reported.
		ASSERT_EQ(capture.count(), 1u);
		const CapturedReport report = capture.last();
		EXPECT_EQ(report.error, c.error);
		EXPECT_EQ(report.message, c.message);
		// Forms without a message must hand over an empty string, not a null pointer.
		EXPECT_FALSE(report.message_is_null);
		EXPECT_EQ(report.editor_notify, c.editor_notify);
		EXPECT_EQ(report.type, c.type);
	}
}

TEST(ErrorMacros, PassingChecksReportNothingAndCarryOn) {
	ErrorCapture capture;
	auto run = [](int index, int size) -> int {
		int value = 7;
		ERR_FAIL_COND_V(index > 100, -1);
		ERR_FAIL_NULL_V(&value, -1);
		// Must stay ahead of the CRASH checks: the call with index -1 returns here, whereas
		// reaching CRASH_COND(index < 0) would stop the whole test process.
		ERR_FAIL_INDEX_V(index, size, -1);
		CRASH_COND(index < 0);
		CRASH_BAD_INDEX(index, size);
		return value;
	};
	EXPECT_EQ(run(0, 1), 7);
	EXPECT_EQ(run(2, 3), 7);
	// Counted before the failing call below, which does report. The indices used so far, 0 of 1
	// and 2 of 3, are the last valid ones for their sizes.
	EXPECT_EQ(capture.count(), 0u);
	// A negative index fails the index check like one past the end.
	EXPECT_EQ(run(-1, 3), -1);
	EXPECT_EQ(capture.last().error, "Index index = -1 is out of bounds (size = 3).");
}

TEST(ErrorMacros, OnceFormsReportOnlyTheFirstFailureOfTheirSiteButActEveryTime) {
	ErrorCapture capture;
	// Wrapping the check in a lambda gives it a single expansion, so the three calls share one
	// site and one report while each still returns 3.
	auto fail_once = []() -> int {
		ERR_FAIL_COND_V_ONCE_MSG(true, 3, "first only");
		return 0;
	};
	auto print_once = []() { WARN_PRINT_ONCE("warn once"); };
	int completed = 0;
	for (int i = 0; i < 3; i++) {
		EXPECT_EQ(fail_once(), 3);
		print_once();
		// The condition holds on every pass, so `completed++` is never reached and the count stays
		// 0.
		ERR_CONTINUE_ONCE_MSG(i >= 0, "loop once");
		completed++;
	}
	EXPECT_EQ(completed, 0);
	const std::vector<CapturedReport> reports = capture.reports();
	// Three sites failing three times each make nine failures but three reports, in the order the
	// sites are reached on the first pass.
	ASSERT_EQ(reports.size(), 3u);
	EXPECT_EQ(reports[0].error, "Condition \"true\" is true. Returning: 3");
	EXPECT_EQ(reports[0].message, "first only");
	EXPECT_EQ(reports[1].error, "warn once");
	EXPECT_EQ(reports[1].type, REPORT_WARNING);
	EXPECT_EQ(reports[2].error, "Condition \"i >= 0\" is true. Continuing.");
}

TEST(ErrorMacros, IndexTextCarriesSignsAndTheFatalPrefix) {
	ErrorCapture capture;
	// The function formats what it is given without testing the range itself. The last two
	// arguments of the longer call below turn on the editor notification and the "FATAL: " prefix.
	err_print_index_error("f", "file", 1, -1, 0, "p_index", "size()");
	EXPECT_EQ(capture.last().error, "Index p_index = -1 is out of bounds (size() = 0).");
	EXPECT_EQ(capture.last().type, REPORT_ERROR);
	err_print_index_error("f", "file", 1, -1, 0, "p_index", "size()", "msg", true, true);
	EXPECT_EQ(capture.last().error, "FATAL: Index p_index = -1 is out of bounds (size() = 0).");
	EXPECT_EQ(capture.last().message, "msg");
	EXPECT_TRUE(capture.last().editor_notify);
	// Expressions longer than any fixed buffer are reported whole.
	const std::string long_expression(2000, 'x');
	// The extremes of the signed 64-bit range must come through without truncation or a lost sign.
	err_print_index_error("f", "file", 1, INT64_MIN, INT64_MAX, long_expression.c_str(), "n");
	EXPECT_EQ(capture.last().error, "Index " + long_expression + " = -9223372036854775808 is out of bounds (n = 9223372036854775807).");
}

// A non-empty message is printed in place of the error text; an empty or null one falls back to
// the error. The printed prefix is "ERROR:" even though the calls pass REPORT_WARNING, while the
// handlers receive the real type.
TEST(ErrorReporting, WithoutOSReportsGoToStandardErrorWithTheMessageOrTheError) {
	struct Case {
		const char *message;
		const char *printed;
	};
	const Case cases[] = {
		{ "the message", "ERROR: the message\n   at: fn (dir/file.cpp:12)\n" },
		{ "", "ERROR: the error\n   at: fn (dir/file.cpp:12)\n" },
		{ nullptr, "ERROR: the error\n   at: fn (dir/file.cpp:12)\n" },
	};
	// The test OS layer is destroyed for the test, as before start-up and after shut-down.
	WithoutOS no_os;
	ASSERT_EQ(OS::get_singleton(), nullptr);
	for (const Case &c : cases) {
		ErrorCapture capture;
		testing::internal::CaptureStderr();
		err_print_error("fn", "dir/file.cpp", 12, "the error", c.message, true, REPORT_WARNING);
		// Fetching the text also ends the stderr capture, so it comes before the assertion that
		// could leave the test, and before the next pass starts a new capture.
		EXPECT_EQ(testing::internal::GetCapturedStderr(), c.printed);
		// The handlers still get the report, with the message pointer as given.
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().message_is_null, c.message == nullptr);
		EXPECT_EQ(capture.last().type, REPORT_WARNING);
		EXPECT_TRUE(capture.last().editor_notify);
		EXPECT_EQ(capture.last().line, 12);
	}
}

namespace {
// Shared by the three handlers below, each of which appends its own letter, so the string spells
// the order in which they were called.
struct OrderLog {
	std::string calls;
};

void log_a(void *p_log, const char *, const char *, int32_t, const char *, const char *, bool, ErrorReportType) {
	static_cast<OrderLog *>(p_log)->calls += "a";
}
void log_b(void *p_log, const char *, const char *, int32_t, const char *, const char *, bool, ErrorReportType) {
	static_cast<OrderLog *>(p_log)->calls += "b";
}
void log_c(void *p_log, const char *, const char *, int32_t, const char *, const char *, bool, ErrorReportType) {
	static_cast<OrderLog *>(p_log)->calls += "c";
}
} // namespace

TEST(ErrorHandlers, NewestFirstReAddMovesToFrontRemovingUnlistedChangesNothing) {
	OrderLog log;
	ErrorHandlerEntry a{ &log_a, &log, nullptr };
	ErrorHandlerEntry b{ &log_b, &log, nullptr };
	ErrorHandlerEntry c{ &log_c, &log, nullptr };
	add_error_handler(&a);
	add_error_handler(&b);
	add_error_handler(&c);

	// Sends one report and returns a copy of the letters it produced. Stderr is captured and
	// discarded just to keep the expected error out of the test output.
	auto report = [&log]() {
		log.calls.clear();
		testing::internal::CaptureStderr();
		err_print_error("f", "file", 1, "e", "");
		testing::internal::GetCapturedStderr();
		return log.calls;
	};
	EXPECT_EQ(report(), "cba");

	add_error_handler(&a); // Already listed: moves to the front, never listed twice.
	EXPECT_EQ(report(), "acb");

	// Has the same function and log as `c` but a different address, which shows that removal goes
	// by the entry itself and not by its contents.
	ErrorHandlerEntry unlisted{ &log_c, &log, nullptr };
	remove_error_handler(&unlisted);
	EXPECT_EQ(report(), "acb");

	// Takes an entry from the middle of the list "acb"; its neighbours must stay linked, giving
	// "ab".
	remove_error_handler(&c);
	EXPECT_EQ(report(), "ab");
	remove_error_handler(&a);
	remove_error_handler(&b);
	EXPECT_EQ(report(), "");
}

namespace {
// A handler that reports an error itself and registers another handler from inside the
// walk: the recursive lock must let both through on the same thread.
struct ReentrantState {
	// Both entries carry a pointer to the state that contains them, so the state must stay at one
	// address while they are listed.
	ErrorHandlerEntry self;
	ErrorHandlerEntry extra;
	int calls = 0;
	int extra_calls = 0;
};

void count_extra(void *p_state, const char *, const char *, int32_t, const char *, const char *, bool, ErrorReportType) {
	static_cast<ReentrantState *>(p_state)->extra_calls++;
}

void reenter(void *p_state, const char *, const char *, int32_t, const char *, const char *, bool, ErrorReportType) {
	ReentrantState *state = static_cast<ReentrantState *>(p_state);
	// The count goes up before the nested report, which is what ends the recursion: the inner
	// report calls this handler again, finds 1 and does nothing more.
	if (state->calls++ == 0) {
		add_error_handler(&state->extra);
		err_print_error("inner", "file", 2, "inner error", nullptr);
	}
}
} // namespace

TEST(ErrorHandlers, AHandlerMayReportAndRegisterFromItsCallback) {
	ReentrantState state;
	state.self = { &reenter, &state, nullptr };
	state.extra = { &count_extra, &state, nullptr };
	add_error_handler(&state.self);
	testing::internal::CaptureStderr();
	err_print_error("outer", "file", 1, "outer error", nullptr);
	const std::string printed = testing::internal::GetCapturedStderr();
	remove_error_handler(&state.extra);
	remove_error_handler(&state.self);
	// One call for the outer report and one for the inner report sent from within it.
	EXPECT_EQ(state.calls, 2);
	EXPECT_EQ(state.extra_calls, 1); // Added at the front mid-walk: sees only the inner report.
	// Searched for rather than compared whole, since the outer error is reported during the same
	// capture.
	EXPECT_NE(printed.find("ERROR: inner error"), std::string::npos);
}

TEST(ErrorMacrosDeathTest, FatalFormsReportThenStopTheProcess) {
	if (running_under_wine()) {
		GTEST_SKIP() << "death tests do not run under Wine";
	}
	// The crashing code lives in lambdas so that commas such as the one in `int index = 4, size =
	// 4` do not split the arguments of EXPECT_DEATH. That macro runs the call in a child process
	// and matches its stderr against a regular expression, hence the escaped dots and parentheses.
	auto crash_cond = []() { bool exists = false; CRASH_COND(!exists); };
	auto crash_now = []() { CRASH_NOW(); };
	auto crash_now_msg = []() { CRASH_NOW_MSG("explained"); };
	// An index equal to the size is the first one out of range: with size 4, the valid indices are
	// 0 to 3.
	auto crash_index = []() { int index = 4, size = 4; CRASH_BAD_INDEX(index, size); };
	EXPECT_DEATH(crash_cond(), "ERROR: FATAL: Condition \"!exists\" is true\\.");
	EXPECT_DEATH(crash_now(), "ERROR: FATAL: Method/function failed\\.");
	// With a message given, the message is printed instead of the error text, so the pattern has
	// no "FATAL:".
	EXPECT_DEATH(crash_now_msg(), "ERROR: explained");
	EXPECT_DEATH(crash_index(), "ERROR: FATAL: Index index = 4 is out of bounds \\(size = 4\\)\\.");
}
