// Tests of the Windows command-line quoting: which arguments pass as written, which are
// wrapped, and that the escapes keep an argument from outside in one piece. (The Windows
// test executable also splits the built lines with the system's own splitter.)

#include "core/io/windows_command_line.h"

#include <gtest/gtest.h>

namespace {

struct QuoteCase {
	const char *argument;
	const char *quoted;
};

TEST(WindowsCommandLine, QuotesArgumentsThatTheSplitterOrInterpreterWouldTakeApart) {
	const QuoteCase cases[] = {
		{ "plain", "plain" },
		{ "C:\\Windows\\system32", "C:\\Windows\\system32" },
		{ "a\\\\b", "a\\\\b" }, // Backslashes outside quotes are literal: left alone.
		{ "a b", "\"a b\"" },
		{ "x=1", "\"x=1\"" },
		{ "{}", "\"{}\"" },
		{ "a&b", "\"a&b\"" },
		{ "a|b", "\"a|b\"" },
		{ "tab\there", "\"tab\there\"" },
		{ "", "\"\"" }, // An empty argument stays an argument.
	};
	for (const QuoteCase &c : cases) {
		EXPECT_EQ(WindowsCommandLine::quote_argument(String::utf8(c.argument)), String::utf8(c.quoted)) << c.argument;
	}
}

TEST(WindowsCommandLine, EscapesQuotesAndBackslashesSoThatOneArgumentStaysOne) {
	const QuoteCase cases[] = {
		// Without the escape this would reach the child as three arguments.
		{ "x\" --evil \"y", "\"x\\\" --evil \\\"y\"" },
		{ "say \"hi\"", "\"say \\\"hi\\\"\"" },
		{ "a\\\"b", "\"a\\\\\\\"b\"" },
		// A trailing backslash would otherwise escape the closing quote.
		{ "C:\\My Dir\\", "\"C:\\My Dir\\\\\"" },
		{ "C:\\My Dir\\\\", "\"C:\\My Dir\\\\\\\\\"" },
		{ "\"ab\\\"", "\"\\\"ab\\\\\\\"\"" },
	};
	for (const QuoteCase &c : cases) {
		EXPECT_EQ(WindowsCommandLine::quote_argument(String::utf8(c.argument)), String::utf8(c.quoted)) << c.argument;
	}
}

TEST(WindowsCommandLine, KeepsArgumentsThatAreAlreadyOneQuotedWhole) {
	EXPECT_EQ(WindowsCommandLine::quote_argument("\"C:\\Program Files\\x\""), "\"C:\\Program Files\\x\"");
	EXPECT_EQ(WindowsCommandLine::quote_argument("\"\""), "\"\"");
}

TEST(WindowsCommandLine, JoinsTheProgramAndItsArgumentsWithSpaces) {
	List<String> arguments;
	arguments.push_back("--flag");
	arguments.push_back("two words");
	arguments.push_back("");
	EXPECT_EQ(WindowsCommandLine::build("C:\\Program Files\\tool.exe", arguments), "\"C:\\Program Files\\tool.exe\" --flag \"two words\" \"\"");
	EXPECT_EQ(WindowsCommandLine::build("tool", List<String>()), "tool");
}

} // namespace
