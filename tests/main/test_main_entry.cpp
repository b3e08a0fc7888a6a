// The check for "--test" that runs before start-up: this build has no unit tests inside.

#include "main/main.h"
#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

// Calls Main::test_entrypoint with four argument rows and captures the errors it reports: `--test`
// with no separator before it is refused, while behind `--` or `++` it is ignored.
TEST(MainTestEntrypoint, RefusesTestsOnlyBeforeTheSeparator) {
	ErrorCapture errors;
	const char *arguments[][3] = { { "--test", "x", "y" }, { "game", "--", "--test" }, { "game", "++", "--test" }, { "a", "b", "c" } };
	const int expected_result[] = { 1, 0, 0, 0 };
	for (int i = 0; i < 4; i++) {
		SCOPED_TRACE(i);
		errors.clear();
		// Starts as true so that the rows expecting 0 prove the call clears the flag itself.
		bool tests_requested = true;
		EXPECT_EQ(Main::test_entrypoint(3, const_cast<char **>(arguments[i]), tests_requested), expected_result[i]);
		EXPECT_EQ(tests_requested, expected_result[i] == 1);
		// The expected result doubles as the error count: one for a refusal, none otherwise.
		EXPECT_EQ(errors.count(), size_t(expected_result[i]));
	}
	bool tests_requested = false;
	Main::test_entrypoint(1, const_cast<char **>(arguments[0]), tests_requested);
	EXPECT_NE((errors.last().error + errors.last().message).find("`--test` was specified on the command line, but this Vexon binary was compiled without support for unit tests. Aborting."), std::string::npos);
}
