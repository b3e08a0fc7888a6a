/*
 * Pins down how String and its byte and UTF-16 counterparts own, share and build their text.
 * Storage is judged by pointers, by size() against length(), and by the live allocation count, so
 * a test can tell a shared buffer from an equal copy. Construction tests feed bytes, code points
 * and overlapping ranges, then compare the stored text with std::u32string. Invalid code points
 * must be replaced in the text and announced as a print, so captures have to exist before the call
 * that triggers them.
 */
#include "core/string/ustring.h"

#include "tests/core/string/string_test_helpers.h"
#include "tests/test_host/error_capture.h"
#include "tests/test_host/print_capture.h"
#include "tests/test_host/test_environment.h"
#include "tests/test_host/test_os.h"

#include <gtest/gtest.h>

#include <string>

using namespace string_test;

TEST(StringStorage, EmptyTextIsANullPointerWithATerminatedView) {
	// Empty text owns no block, so even the terminator is missing from size(). get_data() still
	// has to give a readable terminated pointer, which ptr() does not.
	const String empty;
	EXPECT_EQ(empty.ptr(), nullptr);
	EXPECT_EQ(empty.length(), 0);
	EXPECT_EQ(empty.size(), 0);
	EXPECT_TRUE(empty.is_empty());
	ASSERT_NE(empty.get_data(), nullptr);
	EXPECT_EQ(empty.get_data()[0], U'\0');

	const String text("ab");
	EXPECT_EQ(text.size(), 3);
	EXPECT_EQ(text.length(), 2);
	EXPECT_EQ(text[2], U'\0'); // The terminator is stored.
}

TEST(StringStorage, CopiesShareTheBufferUntilOneIsWritten) {
	// The baseline is taken before the first string exists, so the block of a makes live + 1 and
	// the copy must add nothing.
	const int64_t live = Memory::get_alloc_count();
	String a("shared");
	String b = a;
	EXPECT_EQ(a.ptr(), b.ptr());
	EXPECT_EQ(Memory::get_alloc_count(), live + 1);

	// Writing to b has to separate it from a first, which costs the second block. Without that
	// step a would change too.
	b.set(0, U'S');
	EXPECT_EQ(text_of(a), U"shared");
	EXPECT_EQ(text_of(b), U"Shared");
	EXPECT_EQ(Memory::get_alloc_count(), live + 2);
	EXPECT_TRUE(a != b);
	// The texts match again but still sit in two blocks, so equality must compare content and not
	// pointers.
	b.set(0, U's');
	EXPECT_TRUE(a == b);
}

TEST(StringStorageDeathTest, ElementAccessOutOfBoundsStopsTheProcess) {
	if (running_under_wine()) {
		GTEST_SKIP() << "death tests do not run under Wine";
	}
	String text("abc");
	// "abc" has size 4 with its terminator, so index 3 is readable and 4 is the first one refused.
	// The pattern is a regular expression, hence the escaped parentheses and dots.
	EXPECT_DEATH(text[4], "FATAL: Index p_index = 4 is out of bounds \\(size\\(\\) = 4\\)\\.");
	EXPECT_DEATH(text.set(-1, U'x'), "FATAL: Index p_index = -1 is out of bounds \\(size\\(\\) = 4\\)\\.");
}

TEST(StringConstruction, Latin1BytesBecomeTheCodePointsOfTheSameValue) {
	// Bytes above 0x7f are negative where char is signed; 0xe9 must become U+00E9 and not a
	// sign-extended value.
	EXPECT_EQ(text_of(String("caf\xe9")), U"caf\u00e9");
	EXPECT_EQ(text_of(String("\x7f\x80\xff")), std::u32string({ 0x7f, 0x80, 0xff }));
	EXPECT_TRUE(String(static_cast<const char *>(nullptr)).is_empty());
	EXPECT_EQ(String("").ptr(), nullptr);

	String text;
	text.copy_from_latin1_span("a\0b", 3); // An explicit count keeps an embedded 0.
	EXPECT_EQ(text.length(), 3);
	EXPECT_EQ(text_of(text), std::u32string(U"a\0b", 3));

	text = "replaced";
	EXPECT_EQ(text_of(text), U"replaced");
	// A count of 0 empties the string whatever the pointer holds, and leaves a null pointer rather
	// than a lone terminator.
	text.copy_from_latin1_span("ignored", 0);
	EXPECT_EQ(text.ptr(), nullptr);
}

TEST(StringConstruction, Char32CopyReplacesInvalidCodePointsWithTheirReport) {
	struct Case {
		char32_t code;
		char32_t stored;
		const char32_t *report; // Null when the code point is valid.
	};
	// The cases sit on the edges of the valid ranges: 0xd7ff and 0xe000 enclose the surrogates,
	// and 0x10ffff is the last code point.
	const Case cases[] = {
		{ U'A', U'A', nullptr },
		{ 0xd7ff, 0xd7ff, nullptr },
		{ 0xe000, 0xe000, nullptr },
		{ 0x10ffff, 0x10ffff, nullptr },
		{ 0xd800, 0xfffd, U"Unicode parsing error: Unpaired surrogate (d800)" },
		{ 0xdfff, 0xfffd, U"Unicode parsing error: Unpaired surrogate (dfff)" },
		{ 0x110000, 0xfffd, U"Unicode parsing error: Invalid unicode codepoint (110000)" },
		{ 0xffffffff, 0xfffd, U"Unicode parsing error: Invalid unicode codepoint (ffffffff)" },
	};
	ErrorCapture errors;
	for (const Case &c : cases) {
		SCOPED_TRACE(uint32_t(c.code));
		// A new capture for each case keeps the expected count at one, while the error capture
		// outside the loop adds up over the whole table.
		PrintCapture printed;
		// The neighbours x and y show that a bad code point is replaced one for one, with nothing
		// dropped or shifted.
		const char32_t source[3] = { U'x', c.code, U'y' };
		String text;
		text.copy_from_char32_array(source, 3);
		EXPECT_EQ(text_of(text), std::u32string({ U'x', c.stored, U'y' }));
		if (c.report == nullptr) {
			EXPECT_EQ(printed.count(), 0u);
		} else {
			ASSERT_EQ(printed.count(), 1u);
			EXPECT_EQ(printed.last().text, c.report);
			EXPECT_TRUE(printed.last().error);
		}
	}
	// Reports are plain prints, not error-macro reports.
	EXPECT_EQ(errors.count(), 0u);

	// Code point 0 is stored as it is; an empty range empties.
	String text;
	const char32_t with_zero[2] = { 0, U'z' };
	text.copy_from_char32_array(with_zero, 2);
	EXPECT_EQ(text.length(), 2);
	text.copy_from_char32_range(with_zero, 0);
	EXPECT_EQ(text.ptr(), nullptr);
}

TEST(StringConstruction, CopyFromItsOwnBufferReadsTheOldText) {
	String text("abcdef");
	// The source lies inside the buffer being overwritten. Starting at offset 2, three characters
	// give "cde" only if the old text is still intact while it is read.
	text.copy_from_char32_array(text.ptr() + 2, 3);
	EXPECT_EQ(text_of(text), U"cde");
	text.copy_from_char32_array(text.ptr(), 2); // Shrinking in place.
	EXPECT_EQ(text_of(text), U"cd");

	CharString bytes("hello");
	bytes.copy_from(bytes.get_data() + 1);
	EXPECT_STREQ(bytes.get_data(), "ello");
}

TEST(StringConstruction, ChrMakesOneCharacterAndZeroIsEmpty) {
	EXPECT_EQ(text_of(String::chr(U'\u00e9')), U"\u00e9");
	EXPECT_EQ(text_of(String::chr(0x1f600)), U"\U0001f600");

	// Here 0 means no character at all, unlike the array copy, which stores it and counts it in
	// the length.
	const String zero = String::chr(0);
	EXPECT_TRUE(zero.is_empty());
	EXPECT_EQ(zero.ptr(), nullptr);

	PrintCapture printed;
	EXPECT_EQ(text_of(String::chr(0xd800)), U"\ufffd");
	ASSERT_EQ(printed.count(), 1u);
	EXPECT_EQ(printed.last().text, U"Unicode parsing error: Unpaired surrogate (d800)");
}

TEST(StringConstruction, CriticalReportNamesTheReplacementCharacterAndPrintsUtf8) {
	WithEngineConsole console;
	PrintCapture printed;
	testing::internal::CaptureStderr();
	String::report_unicode_error(String("Invalid UTF-8 leading byte (ff)"), true);
	// Reading the capture also ends the redirection of stderr. It comes before the ASSERT, which
	// could leave the test early.
	const std::string err = testing::internal::GetCapturedStderr();
	ASSERT_EQ(printed.count(), 1u);
	EXPECT_EQ(printed.last().text,
			U"Unicode parsing error, some characters were replaced with \ufffd (U+FFFD): Invalid UTF-8 leading byte (ff)");
	EXPECT_EQ(err, "Unicode parsing error, some characters were replaced with \xef\xbf\xbd (U+FFFD): Invalid UTF-8 leading byte (ff)\n");
}

TEST(CharString, CopyAppendAndCompare) {
	CharString text;
	EXPECT_STREQ(text.get_data(), "");
	EXPECT_EQ(text.length(), 0);
	text = "ab";
	text += 'c';
	EXPECT_STREQ(text.get_data(), "abc");
	EXPECT_EQ(text.size(), 4);

	CharString grown;
	grown += 'x'; // From empty: the byte and its terminator.
	EXPECT_STREQ(grown.get_data(), "x");
	EXPECT_EQ(grown.size(), 2);

	text.copy_from(nullptr);
	EXPECT_EQ(text.ptr(), nullptr);

	// An empty value is equal to a lone terminator, and differs from any text.
	CharString terminator_only;
	// Builds by hand a value of size 1 that holds just the terminator. A default value has a null
	// pointer instead, yet both are empty text and must compare equal.
	terminator_only.resize(1);
	terminator_only.ptrw()[0] = 0;
	EXPECT_TRUE(CharString() == terminator_only);
	EXPECT_FALSE(CharString() == CharString("a"));
	EXPECT_TRUE(CharString("same") == CharString("same"));
	EXPECT_FALSE(CharString("same") == CharString("samf"));
	// One text is a prefix of the other, so comparing only the shared characters would wrongly
	// call them equal.
	EXPECT_FALSE(CharString("sam") == CharString("same"));

	Char16String wide(u"w\u00e9");
	wide += u'!';
	EXPECT_EQ(std::u16string(wide.get_data()), u"w\u00e9!");
	EXPECT_EQ(Char16String().get_data()[0], u'\0');
	EXPECT_TRUE(wide == Char16String(u"w\u00e9!"));
}
