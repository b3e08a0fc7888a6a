/*
 * Exercises String's conversions to and from UTF-8, UTF-16, ASCII and Latin-1, above all on
 * malformed input. Most cases sit in tables pairing an input with the expected text or units and
 * the expected printed reports; the decoding tables add the returned Error. Each table row gets
 * its own PrintCapture, created before the conversion, so reports from one row cannot leak into
 * the next. Separate checks after the loops cover null pointers, empty strings, shared storage and
 * round trips.
 */
#include "core/string/ustring.h"

#include "core/os/memory.h"
#include "tests/core/string/string_test_helpers.h"
#include "tests/test_host/error_capture.h"
#include "tests/test_host/print_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace string_test;

namespace {

// In the decoding tables, a report with this prefix goes with ERR_PARSE_ERROR and a value that is
// kept, while CRIT goes with ERR_INVALID_DATA and a U+FFFD in the text.
const std::u32string WARN = U"Unicode parsing error: ";
const std::u32string CRIT = U"Unicode parsing error, some characters were replaced with \uFFFD (U+FFFD): ";

std::u32string replaced(size_t p_count = 1) {
	return std::u32string(p_count, char32_t(0xFFFD));
}

// Copies by length rather than up to a terminator, so that an encoded NUL inside the text, as in
// "a\0b", still takes part in the comparison.
std::string bytes_of(const CharString &p_text) {
	return std::string(p_text.get_data(), size_t(p_text.length()));
}

std::u16string units_of(const Char16String &p_text) {
	return std::u16string(p_text.get_data(), size_t(p_text.length()));
}

} // namespace

TEST(StringUnicode, Utf8DecodingRepairsAndReportsEachProblem) {
	struct Case {
		std::string bytes;
		// -1 is passed through and reads up to the NUL, whereas -2 exists only in this table and
		// is replaced before the call.
		int64_t length; // -2: the byte count.
		bool skip_cr;
		std::u32string text;
		Error result;
		std::vector<std::u32string> reports;
	};
	// The code points in the reports come from joining the payload bits: c1 81 gives (1 << 6) | 1
	// = 0x41, an overlong 'A' that is kept, while c0 80 gives 0, which is replaced. Likewise ed a0
	// 80 gives 0xd800 and f4 90 80 80 gives 0x110000. Some literals are split because a hex escape
	// takes every hex digit after it: "\xBFA" would be one escape, not a byte and an 'A'.
	const Case cases[] = {
		{ "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", -2, false, U"a\u00E9\u20AC\U0001F600", OK, {} },
		// The byte-order mark is skipped, with an explicit length and up to the NUL alike.
		{ "\xEF\xBB\xBF"
		  "A",
				-2, false, U"A", OK, {} },
		{ "\xEF\xBB\xBF"
		  "A",
				-1, false, U"A", OK, {} },
		{ "\xEF\xBB\xBF", -2, false, U"", OK, {} },
		// A length of 2 cannot hold the mark: its bytes are a sequence cut short.
		{ "\xEF\xBB\xBF", 2, false, replaced(), ERR_INVALID_DATA, { CRIT + U"Missing 1 UTF-8 continuation byte(s)" } },
		// A broken sequence consumes the byte that broke it.
		{ "\xC3\x41", -2, false, replaced(), ERR_INVALID_DATA, { CRIT + U"Invalid UTF-8 continuation byte (c3 ... 41 ...)" } },
		{ "\xC0\x80", -2, false, replaced(), ERR_INVALID_DATA, { WARN + U"Overlong encoding (c0 ...)", CRIT + U"NUL character" } },
		{ "\xC1\x81", -2, false, U"A", ERR_PARSE_ERROR, { WARN + U"Overlong encoding (c1 ...)" } },
		{ "\xE0\x80\x80", -2, false, replaced(), ERR_INVALID_DATA, { WARN + U"Overlong encoding (e0 80 ...)", CRIT + U"NUL character" } },
		{ "\xE0\x81\x81", -2, false, U"A", ERR_PARSE_ERROR, { WARN + U"Overlong encoding (e0 81 ...)" } },
		{ "\xF0\x80\x81\x81", -2, false, U"A", ERR_PARSE_ERROR, { WARN + U"Overlong encoding (f0 80 ...)" } },
		{ "\xED\xA0\x80", -2, false, replaced(), ERR_INVALID_DATA, { CRIT + U"Unpaired surrogate (d800)" } },
		{ "\xF4\x90\x80\x80", -2, false, replaced(), ERR_INVALID_DATA, { CRIT + U"Invalid unicode codepoint (110000)" } },
		// Five-byte forms are consumed whole and replaced once.
		{ "\xF8\x88\x80\x80\x80z", -2, false, replaced() + U"z", ERR_INVALID_DATA, { CRIT + U"Invalid unicode codepoint (200000)" } },
		{ "\x41\xE2\x82", -2, false, U"A" + replaced(), ERR_INVALID_DATA, { CRIT + U"Missing 1 UTF-8 continuation byte(s)" } },
		{ "\xFF"
		  "a\x80",
				-2, false, replaced() + U"a" + replaced(), ERR_INVALID_DATA,
				{ CRIT + U"Invalid UTF-8 leading byte (ff)", CRIT + U"Invalid UTF-8 leading byte (80)" } },
		{ "A\r\n", -2, true, U"A\n", OK, {} },
		{ "A\r\n", -2, false, U"A\r\n", OK, {} },
		{ "\r\r", -2, true, U"", OK, {} },
		// A CR inside a sequence breaks it even when CRs are skipped.
		{ "\xE2\r\x82", -2, true, replaced(2), ERR_INVALID_DATA,
				{ CRIT + U"Invalid UTF-8 continuation byte (e2 ... d ...)", CRIT + U"Invalid UTF-8 leading byte (82)" } },
		// A 0 byte ends the input, also inside an explicit length.
		{ std::string("A\0B", 3), 3, false, U"A", OK, {} },
		{ std::string("\xE2\x82\0", 3), 3, false, replaced(), ERR_INVALID_DATA, { CRIT + U"Missing 1 UTF-8 continuation byte(s)" } },
		{ "abc", 2, false, U"ab", OK, {} },
		{ "", -1, false, U"", OK, {} },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::PrintToString(c.bytes));
		PrintCapture printed;
		// Starts non-empty to show that decoding replaces the old content, even when the result is
		// empty or the input is broken.
		String text("previous");
		const int64_t length = c.length == -2 ? int64_t(c.bytes.size()) : c.length;
		EXPECT_EQ(text.copy_from_utf8(c.bytes.data(), length, c.skip_cr), c.result);
		EXPECT_EQ(text_of(text), c.text);
		EXPECT_EQ(printed_texts(printed), c.reports);
	}
}

TEST(StringUnicode, Utf8DecodingEdges) {
	String text("kept");
	// A null source is refused before the string is touched, unlike malformed bytes, which still
	// overwrite it with the repaired text.
	EXPECT_EQ(text.copy_from_utf8(nullptr), ERR_INVALID_DATA);
	EXPECT_EQ(text_of(text), U"kept");
	EXPECT_EQ(text.parse_utf8("x\xC3\xA9"), OK);
	EXPECT_EQ(text_of(text), U"x\u00E9");
	EXPECT_EQ(text_of(String::utf8("A\r\n")), U"A\r\n"); // The factory keeps CRs.
	EXPECT_EQ(text_of(String::utf8("abc", 1)), U"a");

	// One block at its final size, and the decoder never writes into a shared block.
	const String shared("shared");
	String copy = shared;
	// Taken after the copy, so that the difference counts only what decoding leaves allocated: one
	// new block for copy, while shared keeps the old one alive.
	const int64_t live = Memory::get_alloc_count();
	EXPECT_EQ(copy.copy_from_utf8("\xE2\x82\xAC\xE2\x82\xAC"), OK);
	EXPECT_EQ(Memory::get_alloc_count(), live + 1);
	// Two euro signs plus the terminator, since size() counts it.
	EXPECT_EQ(copy.size(), 3);
	EXPECT_EQ(text_of(shared), U"shared");
}

TEST(StringUnicode, Utf16DecodingKeepsUnpairedSurrogates) {
	struct Case {
		std::u16string units;
		bool little_endian;
		std::u32string text;
		Error result;
		std::vector<std::u32string> reports;
	};
	// With false the units are swapped: 4100 3DD8 00DE becomes 0041 D83D DE00, and the pair gives
	// 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A lead followed by an ordinary unit is kept
	// without a report; a lead followed by another lead or by the end, and a trail without a lead,
	// are kept but reported. In D800 D800 DC00 only the first lead is left over, as the second
	// still pairs up into 0x10000.
	const Case cases[] = {
		{ u"A\U0001F600", true, U"A\U0001F600", OK, {} },
		{ { 0xFEFF, 0x0041 }, true, U"A", OK, {} },
		{ { 0xFFFE, 0x4100 }, true, U"A", OK, {} },	 // A swapped mark switches swapping on.
		{ { 0xFEFF, 0x0041 }, false, U"A", OK, {} }, // The mark overrides the default.
		{ { 0x4100, 0x3DD8, 0x00DE }, false, U"A\U0001F600", OK, {} },
		{ { 0xDC00 }, true, { 0xDC00 }, ERR_PARSE_ERROR, { WARN + U"Unpaired trail surrogate (0 [lead?] dc00)" } },
		{ { 0x0041, 0xDC00 }, true, { U'A', 0xDC00 }, ERR_PARSE_ERROR, { WARN + U"Unpaired trail surrogate (41 [lead?] dc00)" } },
		{ { 0xD800, 0x0041 }, true, { 0xD800, U'A' }, OK, {} },
		{ { 0xD800, 0xD800, 0xDC00 }, true, { 0xD800, 0x10000 }, ERR_PARSE_ERROR, { WARN + U"Unpaired lead surrogate (d800 [trail?] d800)" } },
		{ { 0x0041, 0xD83D }, true, { U'A', 0xD83D }, ERR_PARSE_ERROR, { WARN + U"Unpaired lead surrogate (d83d [eol])" } },
		{ { 0x0041, 0x0000, 0x0042 }, true, U"A", OK, {} },
		{ { 0xFEFF }, true, U"", OK, {} },
		{ {}, true, U"", OK, {} },
	};
	for (const Case &c : cases) {
		// Widened to plain numbers so that a failing row shows its unit values even when they are
		// not valid text.
		SCOPED_TRACE(testing::PrintToString(std::vector<uint16_t>(c.units.begin(), c.units.end())));
		PrintCapture printed;
		String text("previous");
		EXPECT_EQ(text.copy_from_utf16(c.units.data(), int64_t(c.units.size()), c.little_endian), c.result);
		EXPECT_EQ(text_of(text), c.text);
		EXPECT_EQ(printed_texts(printed), c.reports);
	}

	String text("kept");
	EXPECT_EQ(text.copy_from_utf16(nullptr), ERR_INVALID_DATA);
	EXPECT_EQ(text_of(text), U"kept");
	EXPECT_EQ(text.parse_utf16(u"\uFEFFab"), OK); // Up to the 0 unit, mark and all.
	EXPECT_EQ(text_of(text), U"ab");
	EXPECT_EQ(text_of(String::utf16(u"xyz", 2)), U"xy");
}

TEST(StringUnicode, Utf8Encoding) {
	struct Case {
		std::u32string text;
		std::string bytes;
		std::vector<std::u32string> reports;
	};
	// Range is judged by what the byte forms can hold: 0x1FFFFF fills the 21 bits of four bytes
	// and passes silently, 0x200000 needs five bytes and is reported, and 0x80000000 exceeds the
	// 31 bits of six bytes, so EF BF BD is written instead. Unlike decoding, encoding does not
	// stop at a NUL.
	const Case cases[] = {
		{ U"", "", {} },
		{ U"a\u00E9\u20AC", "a\xC3\xA9\xE2\x82\xAC", {} },
		{ U"\U0001F600", "\xF0\x9F\x98\x80", {} },
		{ { 0xD800 }, "\xED\xA0\x80", {} }, // Surrogates pass through.
		{ { 0x110000 }, "\xF4\x90\x80\x80", {} },
		{ { 0x1FFFFF }, "\xF7\xBF\xBF\xBF", {} },
		{ { 0x200000 }, "\xF8\x88\x80\x80\x80", { WARN + U"Invalid unicode codepoint (200000)" } },
		{ { 0x7FFFFFFF }, "\xFD\xBF\xBF\xBF\xBF\xBF", { WARN + U"Invalid unicode codepoint (7fffffff)" } },
		{ { 0x80000000, U'x' }, "\xEF\xBF\xBDx",
				{ CRIT + U"Invalid unicode codepoint (80000000), cannot represent as UTF-8", CRIT + U"Non scalar value (80000000)" } },
		{ std::u32string(U"a\0b", 3), std::string("a\0b", 3), {} },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::PrintToString(std::vector<uint32_t>(c.text.begin(), c.text.end())));
		PrintCapture printed;
		const CharString bytes = raw_string(c.text).utf8();
		EXPECT_EQ(bytes_of(bytes), c.bytes);
		EXPECT_EQ(printed_texts(printed), c.reports);
	}
	EXPECT_EQ(String().utf8().ptr(), nullptr);

	// Valid text survives the round trip.
	const String text = String::utf8("caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80");
	// The temporary from utf8() lives until the end of the full expression, so its pointer stays
	// valid while it is decoded.
	EXPECT_EQ(String::utf8(text.utf8().get_data()), text);
}

TEST(StringUnicode, Utf16Encoding) {
	struct Case {
		std::u32string text;
		std::u16string units;
		std::vector<std::u32string> reports;
	};
	// U+1F600 less 0x10000 is 0xF600; its upper ten bits, 0x3D, give D83D and its lower ten,
	// 0x200, give DE00. U+10FFFF yields the highest pair there is, so 0x110000 has no encoding and
	// becomes FFFD, after which the following character is still written.
	const Case cases[] = {
		{ U"A\u00E9\uFFFF", u"A\u00E9\uFFFF", {} },
		{ U"\U0001F600", { 0xD83D, 0xDE00 }, {} },
		{ U"\U0010FFFF", { 0xDBFF, 0xDFFF }, {} },
		{ { 0xDC00 }, { 0xDC00 }, { WARN + U"Unpaired surrogate (dc00)" } },
		{ { 0x110000, U'x' }, { 0xFFFD, u'x' }, { CRIT + U"Invalid unicode codepoint (110000), cannot represent as UTF-16" } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::PrintToString(std::vector<uint32_t>(c.text.begin(), c.text.end())));
		PrintCapture printed;
		EXPECT_EQ(units_of(raw_string(c.text).utf16()), c.units);
		EXPECT_EQ(printed_texts(printed), c.reports);
	}
	EXPECT_EQ(String().utf16().ptr(), nullptr);

	// Unpaired surrogates round-trip through UTF-16 unchanged (system names may hold them).
	const String odd = raw_string({ U'a', 0xD800, U'b' });
	PrintCapture quiet;
	String back;
	EXPECT_EQ(back.copy_from_utf16(odd.utf16().get_data()), OK);
	EXPECT_EQ(back, odd);
}

TEST(StringUnicode, AsciiAndLatin1Encoding) {
	PrintCapture printed;
	EXPECT_EQ(bytes_of(String("abc").to_ascii()), "abc");
	EXPECT_TRUE(printed_texts(printed).empty());

	const String e_acute = String::chr(0xE9);
	EXPECT_EQ(bytes_of(e_acute.to_ascii()), " ");
	EXPECT_EQ(printed.last().text, WARN + U"Invalid unicode codepoint (e9), cannot represent as ASCII/Latin-1");
	// Emptied so that the zero count below proves that both Latin-1 conversions of 0xE9 print
	// nothing.
	printed.clear();
	EXPECT_EQ(bytes_of(e_acute.to_ascii(true)), "\xE9");
	EXPECT_EQ(bytes_of(e_acute.ascii(true)), "\xE9");
	EXPECT_EQ(printed.count(), 0u);
	// 0x100 is the first value past Latin-1's one-byte range, so allowing Latin-1 no longer helps.
	EXPECT_EQ(bytes_of(String::chr(0x100).to_ascii(true)), " ");
	EXPECT_EQ(bytes_of(String::chr(0x100).to_ascii(false)), " ");
	EXPECT_EQ(String().to_ascii().ptr(), nullptr);
}

TEST(StringUnicode, AppendingUtf16Text) {
	String text("x");
	// The surrogate pair is joined while appending, so three units add two characters.
	text += u"y\U0001F600";
	EXPECT_EQ(text_of(text), U"xy\U0001F600");
	// The cast selects the UTF-16 overload, which a bare nullptr would not identify. Null and
	// empty text both leave the string as it was.
	text += static_cast<const char16_t *>(nullptr);
	text += u"";
	EXPECT_EQ(text_of(text), U"xy\U0001F600");

	String empty;
	empty += u"ab";
	EXPECT_EQ(text_of(empty), U"ab");
}
