/*
 * Checks cutting String into parts and putting parts together: substrings, slices, splits from
 * either side, splits read directly as numbers, and join. Tables cover indices, limits and empty
 * pieces, and the C-string and String forms of a delimiter are held to the same results. Buffer
 * pointers and the allocation count show where a result must share storage instead of copying it.
 * Number tests that provoke reports keep an ErrorCapture alive around the calls, so the reports
 * can be counted and read.
 */
#include "core/string/ustring.h"

#include "core/os/memory.h"
#include "tests/core/string/string_test_helpers.h"
#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace string_test;

TEST(StringSplit, SubstrLeftAndRight) {
	struct Case {
		int64_t from;
		int64_t chars;
		const char *expected;
	};
	// A count of -1 means up to the end, while another negative count such as -2 gives nothing. A
	// count that is too large is cut to the text, but a negative start is refused, not clamped.
	const Case substr_cases[] = {
		{ 1, 3, "ell" },
		{ 1, -1, "ello" },
		{ 1, -2, "" },
		{ 5, -1, "" },
		{ -1, -1, "" },
		{ -1, 3, "" },
		{ 3, 100, "lo" },
		{ 0, 0, "" },
		{ 0, 5, "hello" },
	};
	const String hello("hello");
	// The start is refused before the default count is worked out from it (which would
	// overflow here).
	EXPECT_EQ(hello.substr(INT64_MIN), "");
	EXPECT_EQ(hello.substr(INT64_MIN, -1), "");
	for (const Case &c : substr_cases) {
		SCOPED_TRACE(std::to_string(c.from) + ", " + std::to_string(c.chars));
		EXPECT_EQ(hello.substr(c.from, c.chars), c.expected);
	}

	struct SideCase {
		int64_t count;
		const char *left;
		const char *right;
	};
	// A negative count says how many characters to leave out on the far side: with five
	// characters, left(-2) keeps the first three and right(-2) the last three. At -5 and below
	// nothing remains.
	const SideCase side_cases[] = {
		{ 2, "he", "lo" },
		{ -2, "hel", "llo" },
		{ 0, "", "" },
		{ -5, "", "" },
		{ -9, "", "" },
		{ 99, "hello", "hello" },
	};
	for (const SideCase &c : side_cases) {
		SCOPED_TRACE(c.count);
		EXPECT_EQ(hello.left(c.count), c.left);
		EXPECT_EQ(hello.right(c.count), c.right);
	}

	// Whole-text results share the source's buffer.
	const int64_t live = Memory::get_alloc_count();
	EXPECT_EQ(hello.substr(0).ptr(), hello.ptr());
	EXPECT_EQ(hello.substr(0, 99).ptr(), hello.ptr());
	EXPECT_EQ(hello.left(5).ptr(), hello.ptr());
	// Integer -0 is plain 0, so this asks for no characters rather than leaving none out, and an
	// empty String has no buffer.
	EXPECT_EQ(hello.right(-0).ptr(), nullptr);
	EXPECT_EQ(Memory::get_alloc_count(), live);
}

TEST(StringSplit, SlicesWithoutSplitting) {
	struct Case {
		const char *text;
		const char *splitter;
		int64_t slice;
		const char *expected;
	};
	const Case cases[] = {
		{ "a,b,c", ",", 1, "b" },
		{ "a,b,c", ",", 2, "c" },
		{ "a,b,c", ",", 3, "" },
		{ "a,b,c", ",", -1, "" },
		{ "abc", ",", 5, "abc" }, // No delimiter: the whole text for every index.
		{ "a,,b", ",", 1, "" },
		{ "a::b::c", "::", 2, "c" },
		{ "a,b", "", 0, "" },
		{ "", ",", 0, "" },
	};
	// A negative index gives an empty text, as does one past the last slice once the delimiter
	// occurs at all.
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.text) + " / " + c.splitter + " #" + std::to_string(c.slice));
		EXPECT_EQ(String(c.text).get_slice(c.splitter, c.slice), c.expected);
		EXPECT_EQ(String(c.text).get_slice(String(c.splitter), c.slice), c.expected);
	}

	struct CharCase {
		const char *text;
		int64_t slice;
		const char *expected;
	};
	// The single-character form treats a text without the delimiter as one slice, so index 1 is
	// already past the end.
	const CharCase char_cases[] = {
		{ "abc", 0, "abc" },
		{ "abc", 1, "" }, // No whole-text rule here.
		{ "a,", 1, "" },
		{ "a,b,c", 2, "c" },
		{ "a,b,c", -1, "" },
		{ "", 0, "" },
	};
	for (const CharCase &c : char_cases) {
		SCOPED_TRACE(std::string(c.text) + " #" + std::to_string(c.slice));
		EXPECT_EQ(String(c.text).get_slicec(U',', c.slice), c.expected);
	}

	EXPECT_EQ(String("a,b,c").get_slice_count(","), 3);
	EXPECT_EQ(String("a,b,c").get_slice_count(String(",")), 3);
	// Matches do not overlap: "aa" is found at 0 and 2, and two delimiters make three slices.
	EXPECT_EQ(String("aaaa").get_slice_count("aa"), 3);
	EXPECT_EQ(String("abc").get_slice_count(","), 1);
	// An empty text or an empty delimiter counts as no slices, unlike a text that merely lacks the
	// delimiter, which counts as one.
	EXPECT_EQ(String().get_slice_count(","), 0);
	EXPECT_EQ(String("abc").get_slice_count(""), 0);
}

TEST(StringSplit, SplitAndRsplitFromBothSides) {
	struct Case {
		const char *text;
		const char *splitter;
		bool allow_empty;
		int64_t maxsplit;
		std::vector<std::u32string> split;
		std::vector<std::u32string> rsplit;
	};
	// A limit of 0 means no limit. Otherwise it caps the cuts, not the pieces, and rsplit spends
	// them from the right while still returning pieces in reading order: with limit 1, "a,b,,c"
	// becomes "a" and "b,,c", or "a,b," and "c". An empty delimiter cuts between characters.
	const Case cases[] = {
		{ "a,b,,c", ",", true, 0, texts({ "a", "b", "", "c" }), texts({ "a", "b", "", "c" }) },
		{ "a,b,,c", ",", false, 0, texts({ "a", "b", "c" }), texts({ "a", "b", "c" }) },
		{ "a,b,,c", ",", true, 1, texts({ "a", "b,,c" }), texts({ "a,b,", "c" }) },
		{ "a,b,c", ",", true, 1, texts({ "a", "b,c" }), texts({ "a,b", "c" }) },
		{ "a,b,c", ",", true, 5, texts({ "a", "b", "c" }), texts({ "a", "b", "c" }) },
		{ ",a,", ",", true, 0, texts({ "", "a", "" }), texts({ "", "a", "" }) },
		{ ",a,", ",", false, 0, texts({ "a" }), texts({ "a" }) },
		{ "a::b", "::", true, 0, texts({ "a", "b" }), texts({ "a", "b" }) },
		{ "abc", "", true, 0, texts({ "a", "b", "c" }), texts({ "a", "b", "c" }) },
		{ "abc", "", true, 1, texts({ "a", "bc" }), texts({ "ab", "c" }) },
		{ "abc", ",", true, 0, texts({ "abc" }), texts({ "abc" }) },
		{ "", ",", true, 0, texts({ "" }), texts({ "" }) },
		{ "", ",", false, 0, texts({}), texts({}) },
		{ "", "", false, 0, texts({}), texts({ "" }) }, // rsplit keeps one empty piece in every case.
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.text) + " / '" + c.splitter + "' empty " + std::to_string(c.allow_empty) + " max " + std::to_string(c.maxsplit));
		const String text(c.text);
		EXPECT_EQ(pieces_of(text.split(c.splitter, c.allow_empty, c.maxsplit)), c.split);
		EXPECT_EQ(pieces_of(text.split(String(c.splitter), c.allow_empty, c.maxsplit)), c.split);
		EXPECT_EQ(pieces_of(text.rsplit(c.splitter, c.allow_empty, c.maxsplit)), c.rsplit);
		EXPECT_EQ(pieces_of(text.rsplit(String(c.splitter), c.allow_empty, c.maxsplit)), c.rsplit);
	}
	EXPECT_EQ(pieces_of(String("ab").split()), texts({ "a", "b" }));
	// A null delimiter acts like the empty one, which is also the default.
	EXPECT_EQ(pieces_of(String("ab").split(static_cast<const char *>(nullptr))), texts({ "a", "b" }));

	// A text without the delimiter comes back as its own buffer.
	const String whole("whole");
	const PackedStringArray one = whole.split(",");
	// Stops the test here if the list is empty, before its first element is read.
	ASSERT_EQ(one.size(), 1);
	EXPECT_EQ(one[0].ptr(), whole.ptr());
}

TEST(StringSplit, NumberSplits) {
	// An empty piece reads as 0.0 when empty pieces are allowed, and is dropped when they are not.
	EXPECT_EQ(String("1.5,,2").split_floats(","), PackedFloat64Array({ 1.5, 0.0, 2.0 }));
	EXPECT_EQ(String("1.5,,2").split_floats(",", false), PackedFloat64Array({ 1.5, 2.0 }));
	// Reading skips leading spaces and stops at the first character that cannot continue the
	// number, so the 'x' is ignored and "abc" gives 0.0.
	EXPECT_EQ(String(" -2.5e3x, 1e-2,.5,abc").split_floats(","), PackedFloat64Array({ -2500.0, 0.01, 0.5, 0.0 }));
	EXPECT_EQ(String("1.5e,7").split_floats(","), PackedFloat64Array({ 1.5, 7.0 }));
	EXPECT_EQ(String("12345678901234567890").split_floats(","), PackedFloat64Array({ 123456789012345678.0 * 100.0 }));
	EXPECT_EQ(String("").split_floats(","), PackedFloat64Array({ 0.0 }));
	// A piece is read only up to its delimiter.
	EXPECT_EQ(String("1e2e3").split_floats("e"), PackedFloat64Array({ 1.0, 2.0, 3.0 }));

	{
		ErrorCapture capture;
		const PackedFloat64Array huge = String("1e600;1e-600").split_floats(";");
		ASSERT_EQ(huge.size(), 2);
		EXPECT_TRUE(std::isinf(huge[0]));
		EXPECT_EQ(huge[1], 0.0);
		// Both pieces warn: the same report covers an exponent that is too far below zero.
		ASSERT_EQ(capture.count(), 2u);
		EXPECT_EQ(capture.last().error, "Exponent too high");
		EXPECT_EQ(capture.last().type, REPORT_WARNING);
	}

	EXPECT_EQ(String("1;2,3").split_floats_any_of(string_list({ ",", ";" })), PackedFloat32Array({ 1.0f, 2.0f, 3.0f }));
	EXPECT_EQ(String("1;;3").split_floats_any_of(string_list({ ",", ";" }), false), PackedFloat32Array({ 1.0f, 3.0f }));
	EXPECT_EQ(String("0.1").split_floats_any_of(string_list({ "," })), PackedFloat32Array({ 0.1f }));

	// Characters before the first digit are skipped, so "x7" gives 7, and the first non-digit
	// after it ends the number, so "4-5" gives 4.
	EXPECT_EQ(String("1,-2,,x7,+3z,4-5").split_ints(","), PackedInt32Array({ 1, -2, 0, 7, 3, 4 }));
	EXPECT_EQ(String("1,,2").split_ints(",", false), PackedInt32Array({ 1, 2 }));
	EXPECT_EQ(String("-x5").split_ints(","), PackedInt32Array({ 0 }));		  // Past the sign only digits count.
	// The value is 2^32 + 1, whose low 32 bits are 1.
	EXPECT_EQ(String("4294967297").split_ints(","), PackedInt32Array({ 1 })); // Truncated to 32 bits.
	{
		ErrorCapture capture;
		// The low 32 bits of the largest 64-bit integer are all ones, which reads as -1.
		EXPECT_EQ(String("99999999999999999999").split_ints(","), PackedInt32Array({ -1 }));
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().message, "Cannot represent 99999999999999999999 as a 64-bit signed integer, since the value is too large.");
		// This is -2^63, which still fits in 64 bits, so it adds no report; its low 32 bits are
		// zero.
		EXPECT_EQ(String("-9223372036854775808").split_ints(","), PackedInt32Array({ 0 }));
		EXPECT_EQ(capture.count(), 1u);
	}
}

// An empty delimiter matches without consuming anything, so a loop that accepted it would never
// advance. It is ignored instead, and "1,2" is a single piece that reads as 1.
TEST(StringSplit, NumberSplitsWithEmptyDelimitersTerminate) {
	EXPECT_EQ(String("1,2").split_floats(""), PackedFloat64Array({ 1.0 }));
	EXPECT_EQ(String("1,2").split_ints(""), PackedInt32Array({ 1 }));
	EXPECT_EQ(String("1,2").split_floats_any_of(string_list({ "" })), PackedFloat32Array({ 1.0f }));
	// Only the comma cuts here; the second piece is "2;3", which reads as 2.
	EXPECT_EQ(String("1,2;3").split_floats_any_of(string_list({ "", ",", "" })), PackedFloat32Array({ 1.0f, 2.0f }));
	EXPECT_EQ(String("5").split_floats_any_of(PackedStringArray()), PackedFloat32Array({ 5.0f }));
}

TEST(StringSplit, NumberPiecesReadAsToFloatReadsThem) {
	// Zero stays zero however large its exponent (scaling it by an overflowed power would
	// give NaN), and a piece reads as the same text on its own would.
	ErrorCapture capture;
	const PackedFloat64Array zeros = String("0e400;-0e400;0e600;0.0e-700").split_floats(";");
	ASSERT_EQ(zeros.size(), 4);
	for (int64_t i = 0; i < zeros.size(); i++) {
		SCOPED_TRACE(i);
		EXPECT_EQ(zeros[i], 0.0);
	}
	// Negative zero compares equal to 0.0, so the loop above cannot see a lost sign.
	EXPECT_TRUE(std::signbit(zeros[1]));
	EXPECT_EQ(capture.count(), 2u); // "0e600" and "0.0e-700" pass the clamp.
	EXPECT_EQ(String("0e400,1").split_floats_any_of(string_list({ "," })), PackedFloat32Array({ 0.0f, 1.0f }));
	const String pieces("7e1x;  -.25e+2;3.;e5;1e2e3");
	// The text is split twice with the same delimiter, once into numbers and once into Strings, so
	// that equal indices refer to the same piece.
	const PackedFloat64Array read = pieces.split_floats(";");
	const PackedStringArray texts = pieces.split(";");
	ASSERT_EQ(read.size(), texts.size());
	for (int64_t i = 0; i < read.size(); i++) {
		SCOPED_TRACE(i);
		EXPECT_EQ(read[i], texts[i].to_float());
	}
}

TEST(StringSplit, JoinAllocatesOnce) {
	EXPECT_EQ(String(",").join(string_list({ "a", "", "b" })), "a,,b");
	EXPECT_EQ(String(", ").join(string_list({ "x", "y", "z" })), "x, y, z");
	EXPECT_EQ(String("").join(string_list({ "x", "y" })), "xy");
	// The delimiter stands between elements even when they are empty, so two empty ones leave a
	// single comma.
	EXPECT_EQ(String(",").join(string_list({ "", "" })), ",");
	EXPECT_TRUE(String(",").join(PackedStringArray()).is_empty());

	const PackedStringArray one = string_list({ "only" });
	// One element needs no delimiter, and its own buffer is handed back.
	EXPECT_EQ(String(",").join(one).ptr(), one[0].ptr());

	const PackedStringArray parts = string_list({ "alpha", "beta", "gamma", "delta" });
	// Taken after the parts exist, so the difference below is the joined text's own buffer.
	const int64_t live = Memory::get_alloc_count();
	const String joined = String("--").join(parts);
	EXPECT_EQ(Memory::get_alloc_count(), live + 1);
	EXPECT_EQ(joined, "alpha--beta--gamma--delta");
	// The four words have 19 characters, three delimiters add 6, and the terminator makes 26.
	EXPECT_EQ(joined.size(), 26); // Sized exactly.
}
