// Tests of the Windows command-line quoting: which arguments pass as written, which are
// wrapped, and that the escapes keep an argument from outside in one piece. (The Windows
// tests also start a child that prints back the arguments it received.)

#include "platform/windows/neutral/windows_command_line.h"

#include "tests/platform/windows/neutral/windows_argument_splitter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

TEST(WindowsCommandLine, EveryShortArgumentSplitsBackWhole) {
	// Every text of up to five characters over the characters that matter to the splitter,
	// each between two plain neighbours that must stay as they are.
	const char alphabet[] = { 'a', ' ', '"', '\\', '\t' };
	std::vector<std::string> texts = { "" };
	for (size_t begin = 0, length = 0; length < 5; length++) {
		const size_t end = texts.size();
		for (size_t t = begin; t < end; t++) {
			for (char c : alphabet) {
				texts.push_back(texts[t] + c);
			}
		}
		begin = end;
	}
	for (const std::string &argument_text : texts) {
		const String argument = String::utf8(argument_text.c_str());
		const String quoted = WindowsCommandLine::quote_argument(argument);
		// An argument that already is one quoted whole reaches the child without its quotes.
		const bool quoted_whole = quoted == argument && argument_text.size() >= 2 && argument_text.front() == '"';
		const std::string expected = quoted_whole ? argument_text.substr(1, argument_text.size() - 2) : argument_text;
		const std::vector<std::string> split = split_like_the_c_run_time(std::string("left ") + quoted.utf8().get_data() + " right");
		ASSERT_EQ(split.size(), 3u) << "[" << argument_text << "] became " << quoted.utf8().get_data();
		EXPECT_EQ(split[0], "left");
		EXPECT_EQ(split[1], expected) << "[" << argument_text << "] became " << quoted.utf8().get_data();
		EXPECT_EQ(split[2], "right");
	}
}

} // namespace
