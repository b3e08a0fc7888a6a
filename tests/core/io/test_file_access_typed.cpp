// Tests of the typed layer of FileAccess over memory files: byte order, half floats, reals,
// text lines and tokens, CSV both ways, Pascal strings, whole-file text and single values,
// with the lengths a damaged file claims kept inside what it holds.

#include "core/io/file_access.h"

#include "core/variant/variant.h"
#include "tests/core/io/file_access_test_helpers.h"
#include "tests/test_host/error_capture.h"
#include "tests/test_host/text_helpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using file_access_test_helpers::MemoryFile;
using file_access_test_helpers::text_bytes;

namespace {

// Turns a braced list into a vector that can be handed to MemoryFile or compared with written
// bytes; bytes_of({}) gives an empty one.
std::vector<uint8_t> bytes_of(std::initializer_list<uint8_t> p_bytes) {
	return std::vector<uint8_t>(p_bytes);
}

} // namespace

TEST(FileAccessTyped, IntegersFollowTheByteOrder) {
	// The same two bytes twice: 12 34 reads as 0x1234 with the high byte first and as 0x3412 with
	// the low byte first.
	MemoryFile in(bytes_of({ 0x12, 0x34, 0x12, 0x34 }));
	in.file->set_big_endian(true);
	EXPECT_EQ(in.file->get_16(), 0x1234);
	in.file->set_big_endian(false);
	EXPECT_EQ(in.file->get_16(), 0x3412);

	// Exactly 4 + 8 bytes. The order is switched between the two values, so it must apply from the
	// next call on and leave stored bytes alone.
	MemoryFile out = MemoryFile::room(12);
	out.file->set_big_endian(true);
	EXPECT_TRUE(out.file->store_32(0x11223344));
	out.file->set_big_endian(false);
	EXPECT_TRUE(out.file->store_64(0x0102030405060708ull));
	EXPECT_EQ(out.written(), bytes_of({ 0x11, 0x22, 0x33, 0x44, 8, 7, 6, 5, 4, 3, 2, 1 }));

	out.file->seek(0);
	out.file->set_big_endian(true);
	EXPECT_EQ(out.file->get_32(), 0x11223344u);
	out.file->set_big_endian(false);
	EXPECT_EQ(out.file->get_64(), 0x0102030405060708ull);
}

TEST(FileAccessTyped, ShortReadsCompleteWithZeroBytes) {
	ErrorCapture capture; // The memory file warns about the short read.
	MemoryFile in(bytes_of({ 0xAA, 0xBB }));
	// AA and BB fill the two low bytes and the missing two count as zero, giving 0x0000BBAA.
	EXPECT_EQ(in.file->get_32(), 0x0000BBAAu);
	EXPECT_TRUE(in.file->eof_reached());
	EXPECT_EQ(in.file->get_8(), 0);
}

TEST(FileAccessTyped, HalfFloatsNarrowByTruncationAndWidenExactly) {
	struct Case {
		float value;
		uint16_t bits;
	};
	// Values beyond the largest half, 65504, become infinity with their sign. The tiny negative
	// value becomes plain zero and loses its sign, while a NaN keeps it. In the last case the
	// fraction is 513.5 units of 1/1024; cutting gives 513, so 0x3C00 + 513 = 0x3E01.
	const Case narrowing[] = {
		{ 1.0f, 0x3C00 },
		{ 100000.0f, 0x7C00 },
		{ -100000.0f, 0xFC00 },
		{ -0.000001f, 0x0000 },
		{ std::numeric_limits<float>::quiet_NaN(), 0x7FFF },
		{ -std::numeric_limits<float>::quiet_NaN(), 0xFFFF },
		{ 1.50146484375f, 0x3E01 }, // 1.5 units above 1.5: truncation keeps one, rounding two.
	};
	for (const Case &c : narrowing) {
		MemoryFile out = MemoryFile::room(2);
		EXPECT_TRUE(out.file->store_half(c.value));
		// Joins the two stored bytes low byte first, the order a file has by default.
		EXPECT_EQ(out.bytes[0] | (out.bytes[1] << 8), c.bits) << c.value;
	}

	struct Widening {
		uint16_t bits;
		float value;
	};
	// 0x0001 is the smallest subnormal, 2^-24, and 0x0300 is 768 of them, or 3 * 2^-16. 0x7BFF is
	// the largest finite half.
	const Widening widening[] = {
		{ 0x0001, std::ldexp(1.0f, -24) },
		{ 0x0300, std::ldexp(3.0f, -16) },
		{ 0x8000, -0.0f },
		{ 0x3C00, 1.0f },
		{ 0xC000, -2.0f },
		{ 0x7BFF, 65504.0f },
		{ 0xFC00, -std::numeric_limits<float>::infinity() },
	};
	for (const Widening &w : widening) {
		MemoryFile in(bytes_of({ uint8_t(w.bits), uint8_t(w.bits >> 8) }));
		const float value = in.file->get_half();
		EXPECT_EQ(value, w.value) << w.bits;
		// -0.0f equals 0.0f in a comparison, so the sign needs its own check.
		EXPECT_EQ(std::signbit(value), std::signbit(w.value)) << w.bits;
	}
	// 0x7C01 has all exponent bits set and a nonzero fraction, which makes it a NaN. It can't go
	// in the table, since a NaN is not equal even to itself.
	MemoryFile nan(bytes_of({ 0x01, 0x7C }));
	EXPECT_TRUE(std::isnan(nan.file->get_half()));
}

TEST(FileAccessTyped, RealsReadDoublesOnlyWhenAskedAndAlwaysWriteFloats) {
	MemoryFile out = MemoryFile::room(16);
	EXPECT_TRUE(out.file->store_double(2.5));
	// The flag is set before store_real() to show that writing ignores it: 8 bytes of double and 4
	// of float end at 12, not 16.
	out.file->real_is_double = true;
	EXPECT_TRUE(out.file->store_real(1.25f));
	EXPECT_EQ(out.file->get_position(), 12u);

	out.file->seek(0);
	// Reading does follow the flag: 8 bytes are taken while it is set and 4 after it is cleared,
	// so it has to match how each value was stored.
	EXPECT_EQ(out.file->get_real(), 2.5f);
	EXPECT_EQ(out.file->get_position(), 8u);
	out.file->real_is_double = false;
	EXPECT_EQ(out.file->get_real(), 1.25f);
}

TEST(FileAccessTyped, LinesDropCarriageReturnsAndEndAtLineFeedOrZero) {
	ErrorCapture capture; // The memory file warns at every short read.
	struct Case {
		std::vector<uint8_t> bytes;
		std::vector<const char *> lines;
	};
	// The cases in turn: a carriage return is dropped even in the middle of a line ("cd", 0D, "e"
	// gives "cde"); a zero byte ends a line as a line feed does; a leading UTF-8 byte order mark
	// is removed; a line feed at the start gives an empty line; an empty file gives an empty line
	// too.
	const Case cases[] = {
		{ bytes_of({ 0x61, 0x62, 0x0D, 0x0A, 0x63, 0x64, 0x0D, 0x65 }), { "ab", "cde" } },
		{ bytes_of({ 0x78, 0x00, 0x79, 0x0A }), { "x", "y" } },
		{ bytes_of({ 0xEF, 0xBB, 0xBF, 0x68, 0x69, 0x0A }), { "hi" } },
		{ bytes_of({ 0x0A, 0x7A }), { "", "z" } },
		{ {}, { "" } },
	};
	for (const Case &c : cases) {
		static uint8_t empty_block = 0;
		MemoryFile in(c.bytes);
		if (c.bytes.empty()) {
			// An empty vector may have a null data(), and a memory file without a block counts as
			// closed. A real address with length 0 gives an open, empty file instead; it is static
			// so that it outlives the accessor.
			in.file->open_custom(&empty_block, 0);
		}
		for (const char *line : c.lines) {
			EXPECT_EQ(text(in.file->get_line()), line);
		}
	}
}

TEST(FileAccessTyped, LongLinesAndUnicodeSurviveTheGrowingBuffer) {
	ErrorCapture capture; // The memory file warns at every short read.
	std::string long_line(300, 'q');
	long_line += "\xC3\xA9"; // A two-byte character across the first growth does not split.
	// The second line has no line feed, so it must be complete when the file ends.
	std::string content = long_line + "\n" + std::string(1000, 'w');
	MemoryFile in(text_bytes(content.c_str()));
	EXPECT_EQ(text(in.file->get_line()), long_line);
	EXPECT_EQ(in.file->get_line().length(), 1000);
}

TEST(FileAccessTyped, TokensAreRunsAboveTheSpace) {
	ErrorCapture capture; // The memory file warns at every short read.
	// Two leading spaces are skipped and the tab (0x09) ends the first token. Once the bytes run
	// out a token is empty, which is how a caller's loop can stop.
	MemoryFile in(bytes_of({ 0x20, 0x20, 0x66, 0x6F, 0x6F, 0x09, 0x62, 0x61, 0x72 }));
	EXPECT_EQ(text(in.file->get_token()), "foo");
	EXPECT_EQ(text(in.file->get_token()), "bar");
	EXPECT_EQ(text(in.file->get_token()), "");
}

TEST(FileAccessTyped, CsvRecordsSpanLinesAndUnquote) {
	ErrorCapture capture; // The memory file warns at every short read.
	struct Case {
		const char *content;
		String delim;
		std::vector<const char *> fields;
	};
	// A line feed inside quotes belongs to the field, so the first record spans two lines. A
	// doubled quote inside quotes stands for one. Quotes in the middle of a field are dropped, and
	// a delimiter inside quotes does not split. A blank line gives one empty field, not an empty
	// record.
	const Case cases[] = {
		{ "a,\"b\nc\",d\n", ",", { "a", "b\nc", "d" } },
		{ "x,\"\"\"y\"\"\"\n", ",", { "x", "\"y\"" } },
		{ "a\"b\"c;\"1;2\"\n", ";", { "abc", "1;2" } },
		{ "\n", ",", { "" } },
	};
	for (const Case &c : cases) {
		MemoryFile in(text_bytes(c.content));
		const Vector<String> fields = in.file->get_csv_line(c.delim);
		// The loop below indexes by the expected count, so a shorter record has to stop the test
		// here.
		ASSERT_EQ(size_t(fields.size()), c.fields.size()) << c.content;
		for (size_t i = 0; i < c.fields.size(); i++) {
			EXPECT_EQ(text(fields[int64_t(i)]), c.fields[i]) << c.content;
		}
	}
}

TEST(FileAccessTyped, CsvRefusesBadDelimitersAndWarnsOnOpenQuotes) {
	ErrorCapture capture;
	MemoryFile in(text_bytes("a,b\n"));
	EXPECT_TRUE(in.file->get_csv_line(";;").is_empty());
	EXPECT_EQ(capture.last().error, "Condition \"p_delim.length() != 1\" is true. Returning: Vector<String>()");
	EXPECT_TRUE(in.file->get_csv_line("\"").is_empty());
	EXPECT_EQ(capture.last().message, "The double quotation mark character (\") is not supported as a delimiter for CSV lines.");
	// Both delimiters were refused before anything was read, so the caller can try again from the
	// same place.
	EXPECT_EQ(in.file->get_position(), 0u);

	MemoryFile open_quote(text_bytes("a,\"b"));
	// The end of the file closes the open quote: the field is kept as far as it goes, with a
	// warning in place of a failure.
	const Vector<String> fields = open_quote.file->get_csv_line();
	ASSERT_EQ(fields.size(), 2);
	EXPECT_EQ(text(fields[1]), "b");
	EXPECT_EQ(capture.last().type, REPORT_WARNING);
	EXPECT_EQ(capture.last().error, "Reached end of file before closing '\"' in CSV file ''.");
}

TEST(FileAccessTyped, CsvWritingQuotesOnlyWhatNeedsIt) {
	MemoryFile out = MemoryFile::room(64);
	Vector<String> values;
	values.push_back("a");
	values.push_back("b,c");
	values.push_back("say \"hi\"");
	EXPECT_TRUE(out.file->store_csv_line(values));
	// A delimiter or a quote inside a value calls for quotes around it, and inner quotes are
	// doubled; "a" needs neither and stays bare.
	EXPECT_EQ(out.written(), text_bytes("a,\"b,c\",\"say \"\"hi\"\"\"\n"));

	MemoryFile empty = MemoryFile::room(4);
	// No values still make a line, so one line feed is written.
	EXPECT_TRUE(empty.file->store_csv_line(Vector<String>()));
	EXPECT_EQ(empty.written(), text_bytes("\n"));

	ErrorCapture capture;
	EXPECT_FALSE(empty.file->store_csv_line(values, "::"));
	// The delimiter is checked once, before any of the three values. The position stays at 1,
	// after the earlier line feed.
	EXPECT_EQ(capture.count(), 1u);
	EXPECT_EQ(empty.file->get_position(), 1u);
}

TEST(FileAccessTyped, StringsAndLinesWriteUtf8WithoutTerminator) {
	MemoryFile out = MemoryFile::room(8);
	// An empty string writes nothing and still succeeds, whereas an empty line writes its line
	// feed.
	EXPECT_TRUE(out.file->store_string(""));
	EXPECT_EQ(out.file->get_position(), 0u);
	EXPECT_TRUE(out.file->store_line(""));
	EXPECT_TRUE(out.file->store_string(String::utf8("\xC3\xA9")));
	EXPECT_EQ(out.written(), bytes_of({ 0x0A, 0xC3, 0xA9 }));

	// A line that does not fit leaves its line feed out and fails.
	ErrorCapture capture;
	MemoryFile tight = MemoryFile::room(2);
	EXPECT_FALSE(tight.file->store_line("abc"));
	// Failing does not undo the write: the two bytes that fit stay in the file.
	EXPECT_EQ(tight.bytes, text_bytes("ab"));
}

TEST(FileAccessTyped, PascalStringsRoundTripInEitherOrder) {
	// Four bytes of length and two of text. The length counts UTF-8 bytes, so this single
	// character is stored with a 2.
	MemoryFile out = MemoryFile::room(6);
	EXPECT_TRUE(out.file->store_pascal_string(String::utf8("\xC3\xA9")));
	EXPECT_EQ(out.written(), bytes_of({ 0x02, 0x00, 0x00, 0x00, 0xC3, 0xA9 }));
	out.file->seek(0);
	EXPECT_EQ(text(out.file->get_pascal_string()), "\xC3\xA9");

	MemoryFile big = MemoryFile::room(7);
	big.file->set_big_endian(true);
	EXPECT_TRUE(big.file->store_pascal_string("abc"));
	// The byte order affects the length alone; the text bytes keep their order.
	EXPECT_EQ(big.written(), bytes_of({ 0, 0, 0, 3, 'a', 'b', 'c' }));
	big.file->seek(0);
	EXPECT_EQ(text(big.file->get_pascal_string()), "abc");
}

TEST(FileAccessTyped, PascalLengthsAreBoundedByTheFile) {
	ErrorCapture capture; // The memory file warns at every short read.
	// A count of 4 GiB - 1 with two bytes behind it: decode those two, allocate nothing big.
	MemoryFile in(bytes_of({ 0xFF, 0xFF, 0xFF, 0xFF, 'o', 'k' }));
	EXPECT_EQ(text(in.file->get_pascal_string()), "ok");
	// Either ending is accepted: a read that ran past the end, or one limited beforehand to the
	// bytes present.
	EXPECT_TRUE(in.file->eof_reached() || in.file->get_position() == 6u);
}

TEST(FileAccessTyped, WholeFileTextNeedsPositionZeroButGetAsTextDoesNot) {
	MemoryFile in(bytes_of({ 0xEF, 0xBB, 0xBF, 'a', 0x0D, 0x0A, 'b' }));
	// Seven bytes are read from position 0; the byte order mark is removed but the carriage return
	// stays.
	EXPECT_EQ(text(in.file->get_as_utf8_string()), "a\r\nb");
	in.file->seek(1);
	// get_as_text() reads the whole file from any position and then puts the position back. Its
	// argument true drops carriage returns.
	EXPECT_EQ(text(in.file->get_as_text(true)), "a\nb");
	EXPECT_EQ(in.file->get_position(), 1u);

	ErrorCapture capture;
	// From position 1 just 6 of the 7 bytes arrive, so the result is empty and not a text without
	// its beginning.
	EXPECT_EQ(text(in.file->get_as_utf8_string()), "");
	EXPECT_EQ(capture.last().error, "Condition \"r != len\" is true. Returning: String()");
}

TEST(FileAccessTyped, BufferVectorsShrinkToWhatArrived) {
	ErrorCapture capture;
	MemoryFile in(bytes_of({ 1, 2, 3 }));
	EXPECT_TRUE(in.file->get_buffer(0).is_empty());
	// The vector's size is the number of bytes that arrived, so the caller needs no separate
	// count: 10 asked, 3 returned.
	const Vector<uint8_t> got = in.file->get_buffer(10);
	ASSERT_EQ(got.size(), 3);
	EXPECT_EQ(got[2], 3);
	EXPECT_TRUE(in.file->get_buffer(-1).is_empty());
	EXPECT_EQ(capture.last().message, "Length of buffer cannot be smaller than 0.");

	MemoryFile out = MemoryFile::room(1);
	// Storing no bytes succeeds and leaves the position alone.
	EXPECT_TRUE(out.file->store_buffer(Vector<uint8_t>()));
	EXPECT_EQ(out.file->get_position(), 0u);
}

TEST(FileAccessTyped, VariantsCarryALengthInTheFilesByteOrder) {
	// Room for two blocks of 12 bytes: a 4-byte length of 8, then the type tag 2 and the value 1
	// in 4 bytes each.
	MemoryFile out = MemoryFile::room(24);
	EXPECT_TRUE(out.file->store_var(1));
	EXPECT_EQ(out.written(), bytes_of({ 8, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0 }));
	out.file->set_big_endian(true);
	EXPECT_TRUE(out.file->store_var(1));
	// Big-endian order turns the length word around, but the encoded variant behind it keeps the
	// same bytes.
	EXPECT_EQ(std::vector<uint8_t>(out.bytes.begin() + 12, out.bytes.end()), bytes_of({ 0, 0, 0, 8, 2, 0, 0, 0, 1, 0, 0, 0 }));

	out.file->seek(0);
	// Each block must be read in the order it was written. In the wrong one the length 8 would
	// read as 0x08000000.
	out.file->set_big_endian(false);
	EXPECT_EQ(int64_t(out.file->get_var()), 1);
	out.file->set_big_endian(true);
	EXPECT_EQ(int64_t(out.file->get_var()), 1);
}

TEST(FileAccessTyped, DamagedVariantBlocksReadAsNil) {
	struct Case {
		std::vector<uint8_t> bytes;
		const char *error;
	};
	// In the first case 4 bytes arrive where 4 GiB - 1 were claimed, so the size check fails
	// before decoding. In the second the missing length reads as 0, and decoding an empty buffer
	// fails.
	const Case cases[] = {
		// The length claims 4 GiB - 1: only the bytes that are there are read.
		{ bytes_of({ 0xFF, 0xFF, 0xFF, 0xFF, 2, 0, 0, 0 }), "Condition \"(uint32_t)buff.size() != len\" is true. Returning: Variant()" },
		// End of file: zero bytes to decode.
		{ bytes_of({}), "Condition \"err != OK\" is true. Returning: Variant()" },
		// An unknown type tag.
		{ bytes_of({ 4, 0, 0, 0, 0xEE, 0, 0, 0 }), "Condition \"err != OK\" is true. Returning: Variant()" },
	};
	for (const Case &c : cases) {
		ErrorCapture capture;
		static uint8_t empty_block = 0;
		MemoryFile in(c.bytes);
		if (c.bytes.empty()) {
			in.file->open_custom(&empty_block, 0);
		}
		EXPECT_EQ(in.file->get_var().get_type(), Variant::NIL);
		// A short read also draws a warning from the memory file, so the last report is checked
		// and not the number of reports.
		EXPECT_EQ(capture.last().error, c.error);
	}
}
