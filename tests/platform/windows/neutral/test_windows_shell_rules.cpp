/*
 * Checks how shell launch results become engine errors, and which environment definitions reach
 * the system. The environment functions take the system call as a callback, so the tests pass a
 * recorder and leave the real environment alone. Accepted calls show up in the shared list
 * environment_writes, refused ones in ErrorCapture, and a test looks at both to prove that a
 * refusal wrote nothing.
 */
#include "platform/windows/neutral/windows_shell_rules.h"

#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One call of the recorder. The removal flag keeps a null value, which deletes the variable, apart
// from an empty one, since both leave the value field empty.
struct EnvironmentWrite {
	String name;
	bool removal = false;
	String value;
};
// Lives outside the fixture because the recorder is a plain function and has no object to write
// to.
std::vector<EnvironmentWrite> environment_writes;

void record_environment_write(const char16_t *p_name, const char16_t *p_value) {
	environment_writes.push_back({ String::utf16(p_name), p_value == nullptr, p_value != nullptr ? String::utf16(p_value) : String() });
}

class WindowsEnvironmentRules : public testing::Test {
protected:
	// Without this, entries from an earlier test in the same process would upset the counts.
	void SetUp() override { environment_writes.clear(); }
};

} // namespace

TEST(WindowsShellRules, MapsLaunchResultsToErrors) {
	struct Case {
		intptr_t result;
		Error error;
	};
	// Results above 32 mean success, so 32 itself is still an error. Codes without a mapping of
	// their own, negative ones included, become FAILED.
	const Case cases[] = {
		{ 33, OK },
		{ 42, OK },
		{ 0, ERR_OUT_OF_MEMORY },
		{ 8, ERR_OUT_OF_MEMORY },
		{ 2, ERR_FILE_NOT_FOUND },
		{ 32, ERR_FILE_NOT_FOUND },
		{ 3, ERR_FILE_BAD_PATH },
		{ 5, ERR_UNAUTHORIZED },
		{ 11, ERR_FILE_CORRUPT },
		{ 1, FAILED },
		{ 26, FAILED },
		{ 31, FAILED },
		{ -1, FAILED },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(os_windows_internal::shell_execute_error(c.result), c.error) << c.result;
	}
}

TEST_F(WindowsEnvironmentRules, PassesDefinitionsUpToTheWindowsLimit) {
	ErrorCapture capture;
	const String name = "VEXON_ABCD"; // 10 UTF-16 units.
	os_windows_internal::set_environment_checked(name, String("v").repeat(32755), record_environment_write);
	// The limit counts name, value and 2 more units: 10 + 32755 + 2 = 32767 just fits. The
	// assertion ends the test before an empty list could be indexed.
	ASSERT_EQ(environment_writes.size(), 1u);
	EXPECT_EQ(environment_writes[0].name, name);
	EXPECT_EQ(environment_writes[0].value.length(), 32755);

	os_windows_internal::set_environment_checked(name, String("v").repeat(32756), record_environment_write);
	// A character outside the Basic Multilingual Plane is two UTF-16 units.
	os_windows_internal::set_environment_checked(name, String("v").repeat(32754) + String::chr(0x1F600), record_environment_write);
	// Both later values come to 32756 units, the second as 32754 + 2, so each is one over and the
	// count stays at 1.
	EXPECT_EQ(environment_writes.size(), 1u);
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.last().error, "Condition \"var.length() + value.length() + 2 > 32767\" is true.");
	EXPECT_EQ(capture.last().message, "Invalid definition for environment variable 'VEXON_ABCD', cannot exceed 32767 characters.");
}

TEST_F(WindowsEnvironmentRules, RefusesEmptyNamesAndNamesWithEquals) {
	ErrorCapture capture;
	os_windows_internal::set_environment_checked("A=B", "x", record_environment_write);
	os_windows_internal::set_environment_checked("=A", "x", record_environment_write);
	os_windows_internal::unset_environment_checked("", record_environment_write);
	EXPECT_TRUE(environment_writes.empty());
	// Setting and unsetting share the name check, so all three calls are reported.
	ASSERT_EQ(capture.count(), 3u);
	EXPECT_EQ(capture.reports()[0].error, "Condition \"p_var.is_empty() || p_var.contains_char('=')\" is true.");
	EXPECT_EQ(capture.reports()[0].message, "Invalid environment variable name 'A=B', cannot be empty or include '='.");
	EXPECT_EQ(capture.reports()[2].message, "Invalid environment variable name '', cannot be empty or include '='.");

	os_windows_internal::unset_environment_checked("VEXON_GONE", record_environment_write);
	ASSERT_EQ(environment_writes.size(), 1u);
	EXPECT_TRUE(environment_writes[0].removal);
}
