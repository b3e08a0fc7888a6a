/*
 * Covers equality, the orderings, appending and hashing of String. The three-way comparisons
 * return exactly -1, 0 or 1 and are driven by tables, from plain code point order through case
 * folding to natural and file name order. Appending is checked for buffer sharing, for a string
 * added to itself, and for the repair of invalid characters, whose reports are looked up in
 * captured prints. The hash tests tie the String, C string and 64-bit forms to the same values.
 */
#include "core/string/ustring.h"

#include "core/os/memory.h"
#include "tests/test_host/error_capture.h"
#include "tests/test_host/print_capture.h"

#include <gtest/gtest.h>

namespace {
// Looks through all the prints, since one capture may hold several reports, and matches a fragment
// so that the wording around it does not matter.
bool printed_contains(const PrintCapture &p_capture, const std::u32string &p_text) {
	for (const PrintCapture::Printed &printed : p_capture.printed()) {
		if (printed.text.find(p_text) != std::u32string::npos) {
			return true;
		}
	}
	return false;
}

// Holds the exact result of comparing a with b, not just its sign.
struct OrderCase {
	const char *a;
	const char *b;
	int expected;
};
} // namespace

TEST(StringCompare, EqualityAndCodePointOrder) {
	EXPECT_EQ(String(), String(""));
	EXPECT_FALSE(String() < String());
	EXPECT_TRUE(String() < String("a"));
	EXPECT_TRUE(String("abc") < String("abd"));
	EXPECT_TRUE(String("ab") < String("abc"));
	EXPECT_FALSE(String("abc") < String("ab"));
	// Order follows code point values, so B (66) comes before a (97).
	EXPECT_TRUE(String("B") < String("a"));
	EXPECT_TRUE(String("a") <= String("a"));
	EXPECT_TRUE(String("b") > String("a"));
	EXPECT_TRUE(String("a") >= String("a"));

	EXPECT_TRUE(String("abc") == "abc");
	EXPECT_TRUE("abc" == String("abc"));
	EXPECT_TRUE(String() == "");
	// A prefix must differ from the longer text whichever side is the C string, so both ends have
	// to be reached.
	EXPECT_TRUE(String("ab") != "abc");
	EXPECT_TRUE(String("abc") != "ab");
	// A Latin-1 byte never equals a character: C strings compared with text are ASCII.
	EXPECT_FALSE(String::chr(0xE9) == "\xE9");
}

TEST(StringCompare, ThreeWayForms) {
	const OrderCase casecmp[] = { { "", "", 0 }, { "", "a", -1 }, { "a", "", 1 }, { "a", "B", 1 }, { "ab", "abc", -1 }, { "abc", "abc", 0 } };
	for (const OrderCase &c : casecmp) {
		SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
		EXPECT_EQ(String(c.a).casecmp_to(c.b), c.expected);
	}
	// Folding case reverses the plain result for a and B: 97 is above 66, but A is below B.
	const OrderCase nocase[] = { { "apple", "APPLE", 0 }, { "a", "B", -1 }, { "b", "A", 1 }, { "", "", 0 } };
	for (const OrderCase &c : nocase) {
		SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
		EXPECT_EQ(String(c.a).nocasecmp_to(c.b), c.expected);
	}
	// Non-ASCII folding goes through the simple upper-case mapping.
	EXPECT_EQ(String::chr(0xE9).nocasecmp_to(String::chr(0xC9)), 0);
}

TEST(StringCompare, NaturalAndFileNameOrders) {
	// Runs of digits compare by value, so 2 precedes 10 although the character 2 is above 1.
	// Leading zeros do not count: "a01" and "a1" give 0, so 0 here does not mean that the texts
	// are equal.
	const OrderCase natural[] = {
		{ "file2", "file10", -1 },
		{ "file10", "file2", 1 },
		{ "a01", "a1", 0 },
		{ ".hidden", "visible", -1 },
		{ "visible", ".hidden", 1 },
		{ ".", ".", 1 },	// Not a strict weak ordering: never give it to a sort that needs one.
		{ "a1", "ab", -1 }, // Digits sort before other characters at the same place.
		{ "ab", "a1", 1 },
		{ "x", "x2", -1 },
		{ "", "", 0 },
		{ "a", "B", 1 },
	};
	for (const OrderCase &c : natural) {
		SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
		EXPECT_EQ(String(c.a).naturalcasecmp_to(c.b), c.expected);
	}
	EXPECT_EQ(String("a").naturalnocasecmp_to("B"), -1);
	EXPECT_EQ(String("File2").naturalnocasecmp_to("file10"), -1);

	// A leading dot comes first, then a leading underscore, then other names; digits still compare
	// by value. In "__x" against "_y" the second characters decide.
	const OrderCase file[] = {
		{ "_b", "a", -1 },
		{ ".a", "_b", -1 },
		{ "_b", ".a", 1 },
		{ "a2", "a10", -1 },
		{ "__x", "_y", -1 },
	};
	for (const OrderCase &c : file) {
		SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
		EXPECT_EQ(String(c.a).filecasecmp_to(c.b), c.expected);
	}
	EXPECT_EQ(String("A2").filenocasecmp_to("a10"), -1);
}

TEST(StringCompare, AppendingSharesChecksAndRepairs) {
	const String source("shared");
	String empty;
	// Counted after source has its block; the empty string has none, so an unchanged count means
	// that += took over the buffer.
	const int64_t live = Memory::get_alloc_count();
	empty += source;
	EXPECT_EQ(Memory::get_alloc_count(), live); // Shares the buffer: no allocation.
	EXPECT_EQ(empty.ptr(), source.ptr());

	String self("ab");
	// Source and destination are one object, so the append must work from the old length of 2
	// while the text grows to 4.
	self += self;
	EXPECT_EQ(self, "abab");

	String text("x");
	text += "y\xE9";
	EXPECT_EQ(text.length(), 3);
	EXPECT_EQ(text[2], char32_t(0xE9)); // C strings append as Latin-1.
	text += U"z";
	EXPECT_EQ(text[3], U'z');

	PrintCapture prints;
	String chars("a");
	// Appending 0 prints a report and adds nothing. That is why the two invalid code points that
	// follow bring the length to 3 and not 4.
	chars += char32_t(0);
	EXPECT_EQ(chars, "a");
	EXPECT_TRUE(printed_contains(prints, U"NUL character"));
	chars += char32_t(0xD800);
	chars += char32_t(0x110000);
	ASSERT_EQ(chars.length(), 3);
	EXPECT_EQ(chars[1], char32_t(0xFFFD));
	EXPECT_EQ(chars[2], char32_t(0xFFFD));
	EXPECT_TRUE(printed_contains(prints, U"Unpaired surrogate (d800)"));
	EXPECT_TRUE(printed_contains(prints, U"Invalid unicode codepoint (110000)"));

	EXPECT_EQ(String("a") + String("b"), "ab");
	EXPECT_EQ("a" + String("b"), "ab");
	EXPECT_EQ(String("a") + U'b', "ab");
	EXPECT_EQ(U'a' + String("b"), "ab");
}

TEST(StringCompare, Djb2HashesAgreeAcrossForms) {
	// The hash starts at 5381 and takes each character as hash * 33 + character: for "a" that is
	// 5381 * 33 + 97 = 177670.
	EXPECT_EQ(String().hash(), 5381u);
	EXPECT_EQ(String("a").hash(), 177670u);
	EXPECT_EQ(String::hash("a"), 177670u);
	EXPECT_EQ(String("hello world").hash(), String::hash("hello world"));
	EXPECT_EQ(String("h\xE9").hash(), String::hash("h\xE9")); // Latin-1 too.
	// The count stops the hash after two characters, so the c has no influence.
	EXPECT_EQ(String::hash("abc", 2), String::hash("ab"));
	EXPECT_EQ(String("a").hash_64bit(), 177670u);
	// The 64-bit form does not wrap where the 32-bit one does.
	const String long_text("a fairly long text whose hash overflows 32 bits");
	// Wrapping at 32 bits loses only the high part, so the low half of the 64-bit hash must equal
	// the 32-bit one.
	EXPECT_EQ(uint32_t(long_text.hash_64bit()), long_text.hash());
	EXPECT_NE(long_text.hash_64bit(), uint64_t(long_text.hash()));
}

TEST(StringCompare, UnicodeAtChecksTheIndex) {
	const String text("abc");
	EXPECT_EQ(text.unicode_at(2), U'c');
	ErrorCapture capture;
	// The limit is length(), not size(): index 3 is the terminator, which operator[] can read but
	// unicode_at() reports. The process goes on and the result is 0.
	EXPECT_EQ(text.unicode_at(3), 0u);
	EXPECT_EQ(capture.last().error, "Index p_idx = 3 is out of bounds (length() = 3).");
	EXPECT_EQ(text.unicode_at(-1), 0u);
}
