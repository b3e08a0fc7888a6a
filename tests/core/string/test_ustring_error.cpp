#include "core/os/error_macros.h"
#include "core/string/ustring.h"

#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

namespace {

int fail_with_message(const String &p_message) {
	ERR_FAIL_COND_V_MSG(p_message.length() > 0, 1, p_message);
	return 0;
}

void fail_plain(const String &p_message) {
	ERR_FAIL_COND_MSG(true, p_message);
}

void fail_index(int64_t p_index, const String &p_message) {
	ERR_FAIL_INDEX_MSG(p_index, 2, p_message);
}

} // namespace

TEST(StringErrorReports, MessagesAndPrintsTakeStringsAsUtf8) {
	ErrorCapture capture;
	const String message = String::utf8("caf\xC3\xA9 \xE2\x82\xAC");

	fail_plain(message);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"true\" is true.");
	EXPECT_EQ(capture.last().message, "caf\xC3\xA9 \xE2\x82\xAC");
	EXPECT_EQ(capture.last().type, REPORT_ERROR);

	EXPECT_EQ(fail_with_message(String("built ") + String("at run time")), 1);
	EXPECT_EQ(capture.last().error, "Condition \"p_message.length() > 0\" is true. Returning: 1");
	EXPECT_EQ(capture.last().message, "built at run time");

	fail_index(5, message);
	EXPECT_EQ(capture.last().error, "Index p_index = 5 is out of bounds (2 = 2).");
	EXPECT_EQ(capture.last().message, "caf\xC3\xA9 \xE2\x82\xAC");

	ERR_PRINT(message);
	EXPECT_EQ(capture.last().error, "caf\xC3\xA9 \xE2\x82\xAC");
	EXPECT_EQ(capture.last().message, "");
	EXPECT_EQ(capture.last().type, REPORT_ERROR);

	WARN_PRINT(String("careful"));
	EXPECT_EQ(capture.last().error, "careful");
	EXPECT_EQ(capture.last().type, REPORT_WARNING);

	// C-string messages still take the C-string path.
	ERR_PRINT("plain");
	EXPECT_EQ(capture.last().error, "plain");
	EXPECT_EQ(capture.count(), 6u);
}
