/*
 * Checks the conversions between program text and console bytes, and the colours of error reports,
 * on literal values instead of a live console. Outgoing text gains carriage returns, incoming
 * bytes lose them again. Report styles are worked out from the attributes the console already has,
 * so the cases pair each report type with a starting attribute.
 */
#include "platform/windows/neutral/windows_console_text.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(WindowsConsoleText, WritesEveryLineEndingAsCarriageReturnLineFeed) {
	EXPECT_EQ(os_windows_internal::to_console_line_endings("one\r\ntwo\nthree"), "one\r\ntwo\r\nthree");
	// A bare line feed gains a carriage return, while a pair that is already complete must not
	// become "\r\r\n".
	EXPECT_EQ(os_windows_internal::to_console_line_endings("\n\r\n"), "\r\n\r\n");
	EXPECT_EQ(os_windows_internal::to_console_line_endings("lone\rreturn"), "lone\rreturn");
}

TEST(WindowsConsoleText, ReadsInputWithoutItsLineEndings) {
	const char *input = "abc\r\n\r\n";
	EXPECT_EQ(os_windows_internal::text_from_console_input(reinterpret_cast<const uint8_t *>(input), int64_t(strlen(input))), "abc");
	const char *lines = "a\r\nb\n";
	// Endings inside the input become a single "\n"; those at the end go, however many there are.
	EXPECT_EQ(os_windows_internal::text_from_console_input(reinterpret_cast<const uint8_t *>(lines), int64_t(strlen(lines))), "a\nb");
	// Only the bytes read count, whatever follows them in the buffer.
	const char *utf8 = "\xC3\xA9t\xC3\xA9xyz";
	// Five bytes are two for the first letter, one for "t" and two for the last.
	EXPECT_EQ(os_windows_internal::text_from_console_input(reinterpret_cast<const uint8_t *>(utf8), 5), String::utf8("\xC3\xA9t\xC3\xA9"));
	EXPECT_EQ(os_windows_internal::text_from_console_input(nullptr, 0), "");
}

TEST(WindowsConsoleText, ColoursReportsOnTheConsolesBackground) {
	struct Case {
		ErrorReportType type;
		uint16_t attributes;
		const char *title;
		uint16_t title_attributes;
		uint16_t message_attributes;
		const char *prefix;
	};
	// The high digit, the background, is kept and the low one replaced: 0x2F becomes 0x25 for the
	// message, and the title adds the bright bit 0x08 to give 0x2D. Prefixes are padded so that
	// the colon of "at:" stands under the colon of the title.
	const Case cases[] = {
		{ REPORT_ERROR, 0x07, "ERROR:", 0x0C, 0x04, "   at: " },
		{ REPORT_WARNING, 0x17, "WARNING:", 0x1E, 0x16, "     at: " },
		{ REPORT_SCRIPT_ERROR, 0x2F, "SCRIPT ERROR:", 0x2D, 0x25, "          at: " },
		{ REPORT_SHADER_ERROR, 0x07, "SHADER ERROR:", 0x0B, 0x03, "          at: " },
		{ ErrorReportType(9), 0x17, "", 0x18, 0x10, "" },
	};
	for (const Case &c : cases) {
		const os_windows_internal::ConsoleErrorStyle style = os_windows_internal::console_error_style(c.type, c.attributes);
		EXPECT_STREQ(style.title, c.title);
		EXPECT_EQ(style.title_attributes, c.title_attributes) << c.title;
		EXPECT_EQ(style.message_attributes, c.message_attributes) << c.title;
		EXPECT_STREQ(style.location_prefix, c.prefix);
	}
	EXPECT_EQ(os_windows_internal::CONSOLE_LOCATION_ATTRIBUTES, 0x08);
}
