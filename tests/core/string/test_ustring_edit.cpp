/*
 * Exercises the methods that derive an edited String from an existing one: erasing, inserting,
 * repeating, replacing, trimming, padding, indenting, reversing and unquoting. The source is not
 * modified; each call returns its result. Besides the text, the tests fix two storage rules: an
 * edit that changes nothing returns the same buffer, and repeat() and replace() allocate one block
 * of the exact final size. Invalid arguments are checked through captured errors and the value
 * returned after them.
 */
#include "core/string/ustring.h"

#include "core/os/memory.h"
#include "tests/core/string/string_test_helpers.h"
#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

#include <string>

using namespace string_test;

TEST(StringEdit, EraseAndInsert) {
	struct EraseCase {
		int64_t pos;
		int64_t chars;
		const char *expected;
	};
	// A position past the end removes nothing, and a count that runs past it is cut short: from 3,
	// a count of 100 removes only "lo". Neither is an error.
	const EraseCase erase_cases[] = {
		{ 1, 2, "hlo" },
		{ 1, 0, "hello" },
		{ 10, 1, "hello" },
		{ 0, 1, "ello" },
		{ 3, 100, "hel" },
		{ 0, 5, "" },
		{ 4, 1, "hell" },
	};
	const String hello("hello");
	ErrorCapture capture;
	for (const EraseCase &c : erase_cases) {
		SCOPED_TRACE(std::to_string(c.pos) + ", " + std::to_string(c.chars));
		EXPECT_EQ(hello.erase(c.pos, c.chars), c.expected);
	}
	EXPECT_EQ(hello.erase(1), "hllo");
	EXPECT_EQ(capture.count(), 0u);

	// Negative arguments are refused with a report and give empty text, not the unchanged source.
	EXPECT_TRUE(hello.erase(-1, 1).is_empty());
	EXPECT_EQ(capture.last().error, "Condition \"p_pos < 0\" is true. Returning: String()");
	EXPECT_EQ(capture.last().message, "Invalid starting position for `String.erase()`: -1. Starting position must be positive or zero.");
	EXPECT_TRUE(hello.erase(1, -3).is_empty());
	EXPECT_EQ(capture.last().error, "Condition \"p_chars < 0\" is true. Returning: String()");
	EXPECT_EQ(capture.last().message, "Invalid character count for `String.erase()`: -3. Character count must be positive or zero.");

	EXPECT_EQ(String("abc").insert(1, "XY"), "aXYbc");
	EXPECT_EQ(String("abc").insert(0, "XY"), "XYabc");
	EXPECT_EQ(String("abc").insert(10, "XY"), "abcXY");
	// Insert treats its limits differently from erase: a negative position returns the source
	// text, and one past the end appends.
	EXPECT_EQ(String("abc").insert(-1, "XY"), "abc");
	EXPECT_EQ(String().insert(0, "XY"), "XY");
	EXPECT_EQ(hello.insert(2, String()).ptr(), hello.ptr());
}

TEST(StringEdit, RepeatFillsOneBlockByDoubling) {
	EXPECT_EQ(String("ab").repeat(3), "ababab");
	EXPECT_EQ(String("ab").repeat(1), "ab");
	EXPECT_TRUE(String("ab").repeat(0).is_empty());
	EXPECT_TRUE(String().repeat(5).is_empty());

	ErrorCapture capture;
	EXPECT_TRUE(String("ab").repeat(-1).is_empty());
	EXPECT_EQ(capture.last().message, "Parameter count should be a positive number.");
	// Two characters times INT64_MAX / 2 still fits in int64_t, but at four bytes per character
	// the block size does not. Checking the length alone would miss this.
	EXPECT_TRUE(String("ab").repeat(INT64_MAX / 2).is_empty()); // Would overflow: refused.
	EXPECT_EQ(capture.count(), 2u);

	const String unit("xyz");
	const int64_t live = Memory::get_alloc_count();
	const String many = unit.repeat(1000);
	// Three characters repeated 1000 times take one new block of 3001 elements with the
	// terminator. Growing step by step would leave spare capacity or extra allocations.
	EXPECT_EQ(Memory::get_alloc_count(), live + 1);
	ASSERT_EQ(many.length(), 3000);
	EXPECT_EQ(many.size(), 3001); // Sized exactly, never grown.
	EXPECT_EQ(many.count("xyz"), 1000);
	EXPECT_TRUE(many.ends_with("xyz"));
	EXPECT_EQ(unit.repeat(1).ptr(), unit.ptr());
}

TEST(StringEdit, ReplaceForms) {
	struct Case {
		const char *text;
		const char *key;
		const char *with;
		const char *expected;
	};
	// Matches are taken from the left and do not overlap: "aaa" holds one "aa", and the last a
	// stays. An empty key matches nowhere.
	const Case cases[] = {
		{ "aaaa", "aa", "b", "bb" },
		{ "aaa", "aa", "b", "ba" },
		{ "abc", "", "x", "abc" },
		{ "", "a", "x", "" },
		{ "a.b.c", ".", "::", "a::b::c" },
		{ "a.b.c", ".", "", "abc" },
		{ "abcabc", "abc", "", "" },
		{ "xyz", "q", "r", "xyz" },
		{ "one two", "two", "three", "one three" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.text) + ": " + c.key + " -> " + c.with);
		// Each row runs through the String and the C string overloads, which must agree.
		EXPECT_EQ(String(c.text).replace(String(c.key), String(c.with)), c.expected);
		EXPECT_EQ(String(c.text).replace(c.key, c.with), c.expected);
	}
	// A null replacement counts as empty text, so the matches are simply removed.
	EXPECT_EQ(String("a-b").replace("-", static_cast<const char *>(nullptr)), "ab");
	EXPECT_EQ(String("a-b").replace("-", "\xE9"), String("a") + String::chr(0xE9) + String("b"));

	// replacen() ignores case when matching; the replacement goes in as written.
	EXPECT_EQ(String("aAa").replacen("A", "x"), "xxx");
	EXPECT_EQ(String("Hello HELLO").replacen("hello", "bye"), "bye bye");

	EXPECT_EQ(String("a.b.c").replace_first(".", "-"), "a-b.c");
	EXPECT_EQ(String("a.b.c").replace_first(String("b.c"), String("")), "a.");
	EXPECT_EQ(String("abc").replace_first("", "x"), "abc");
	EXPECT_EQ(String("abc").replace_first("z", "x"), "abc");
}

TEST(StringEdit, ReplaceAllocatesOnlyItsResult) {
	// Many occurrences, so that the list of positions outgrows its stack part.
	const String text = String("ab.").repeat(5000);
	// Taken once text has its own block, so the only addition allowed is the result.
	const int64_t live = Memory::get_alloc_count();
	const String replaced = text.replace(".", "--");
	EXPECT_EQ(Memory::get_alloc_count(), live + 1);
	// Each "ab." of three characters becomes "ab--" of four, so 5000 of them give 20000, plus one
	// for the terminator in size().
	EXPECT_EQ(replaced.length(), 20000);
	EXPECT_EQ(replaced.size(), 20001);
	EXPECT_EQ(replaced.count("ab--"), 5000);

	// Nothing to replace: the text itself comes back.
	const String same = text.replace("?", "!");
	EXPECT_EQ(same.ptr(), text.ptr());
	EXPECT_EQ(text.replace("", "!").ptr(), text.ptr());
	EXPECT_EQ(Memory::get_alloc_count(), live + 1);
}

TEST(StringEdit, TrimStripAndPad) {
	EXPECT_TRUE(String("abc").trim_suffix("abc").is_empty());
	EXPECT_EQ(String("abc").trim_suffix(String("bc")), "a");
	EXPECT_EQ(String("abc").trim_prefix("x"), "abc");
	EXPECT_EQ(String("abc").trim_prefix(String("ab")), "c");
	EXPECT_EQ(String("abc").trim_prefix(""), "abc");
	EXPECT_EQ(String("abc").trim_suffix(static_cast<const char *>(nullptr)), "abc");

	EXPECT_TRUE(String(" \t \t").strip_edges().is_empty());
	EXPECT_EQ(String("  a b \n").strip_edges(), "a b");
	// The first flag stands for the left edge and the second for the right.
	EXPECT_EQ(String("  a ").strip_edges(true, false), "a ");
	EXPECT_EQ(String("  a ").strip_edges(false, true), "  a");
	const String nbsp = String::chr(0xA0) + String("a") + String::chr(0x3000);
	EXPECT_EQ(nbsp.strip_edges(), nbsp); // Only codes up to 32 are blank.
	const String tidy("tidy");
	EXPECT_EQ(tidy.strip_edges().ptr(), tidy.ptr());

	EXPECT_EQ(String("xxaxx").lstrip("x"), "axx");
	EXPECT_EQ(String("xxaxx").rstrip("x"), "xxa");
	// The argument is a set of characters, not a prefix: "yx" removes the leading "xy" in spite of
	// the order.
	EXPECT_EQ(String("xyaxy").lstrip("yx"), "axy");
	EXPECT_EQ(String("xxaxx").lstrip(""), "xxaxx");
	EXPECT_TRUE(String("xx").rstrip("x").is_empty());

	// Only control codes below 32 go. The escape byte is removed but the "[0m" after it is
	// ordinary text, and 0x7f stays.
	EXPECT_EQ(String("a\tb\x1b[0m\x7f").strip_escapes(), "ab[0m\x7f");

	struct PadCase {
		const char *text;
		int64_t min_length;
		const char *pad;
		const char *left;
		const char *right;
	};
	// The pad is added whole once per missing character, so a longer pad overshoots the minimum:
	// "7" lacks two characters for 3, and "ab" twice makes "abab7", five long. Text that is
	// already long enough, a negative minimum and an empty pad change nothing.
	const PadCase pads[] = {
		{ "7", 3, "0", "007", "700" },
		{ "7", 3, "ab", "abab7", "7abab" },
		{ "7", 1, "0", "7", "7" },
		{ "7", -4, "0", "7", "7" },
		{ "7", 5, "", "7", "7" },
		{ "", 2, "-", "--", "--" },
	};
	for (const PadCase &c : pads) {
		SCOPED_TRACE(std::string(c.text) + " to " + std::to_string(c.min_length) + " with '" + c.pad + "'");
		EXPECT_EQ(String(c.text).lpad(c.min_length, c.pad), c.left);
		EXPECT_EQ(String(c.text).rpad(c.min_length, c.pad), c.right);
	}
	EXPECT_EQ(String("7").lpad(3), "  7");
}

TEST(StringEdit, IndentAndDedent) {
	struct Case {
		const char *text;
		const char *expected;
	};
	// The prefix goes before each line that has content, even blanks. Nothing is added after a
	// final newline, because no line follows it.
	const Case indents[] = {
		{ "a\n\nb", ">a\n\n>b" },
		{ "a\n", ">a\n" },
		{ " \r\nb", "> \r\n>b" }, // Lines of blanks are not empty.
		{ "\n", "\n" },
		{ "", "" },
	};
	for (const Case &c : indents) {
		SCOPED_TRACE(c.text);
		EXPECT_EQ(String(c.text).indent(">"), c.expected);
	}

	// The first line with text sets the indentation character and depth, and later lines lose at
	// most that much. With a depth of 2, "   b" keeps one space; with a depth of 4, "  y" loses
	// the two it has. A first line without indentation leaves the rest as it is.
	const Case dedents[] = {
		{ "  a\n   b", "a\n b" },
		{ "  a\n\tb", "a\n\tb" }, // The tab differs from the first indentation character.
		{ "\n    x\n  y\n", "\nx\ny\n" },
		{ "  a\n   \n  b", "a\n\nb" },
		{ "  a\n  ", "a\n" }, // A trailing line of blanks disappears.
		{ "a\n  b", "a\n  b" },
		{ "", "" },
	};
	for (const Case &c : dedents) {
		SCOPED_TRACE(c.text);
		EXPECT_EQ(String(c.text).dedent(), c.expected);
	}
}

TEST(StringEdit, ReverseAndUnquote) {
	EXPECT_EQ(String("abc").reverse(), "cba");
	// The four bytes are one code point and must move as a unit. The literal is split because b
	// would otherwise be read as another hexadecimal digit of \x80.
	EXPECT_EQ(text_of(String::utf8("a\xF0\x9F\x98\x80"
								   "b")
							  .reverse()),
			U"b\U0001F600a");
	const String one("x");
	EXPECT_EQ(one.reverse().ptr(), one.ptr());
	EXPECT_TRUE(String().reverse().is_empty());

	struct Case {
		const char *text;
		const char *expected;
	};
	// Both ends must carry the same quote. A single quote mark is its own first and last
	// character, so it unquotes to empty text.
	const Case cases[] = {
		{ "\"x\"", "x" },
		{ "'x'", "x" },
		{ "\"x'", "\"x'" },
		{ "\"", "" },
		{ "''", "" },
		{ "x", "x" },
		{ "", "" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		EXPECT_EQ(String(c.text).unquote(), c.expected);
	}
}
