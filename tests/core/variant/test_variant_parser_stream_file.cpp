/*
 * Checks how VariantParser::StreamFile turns file bytes into characters: UTF-8 decoding, the
 * dropped leading mark and carriage returns, and one U+FFFD per bad byte. The first two tests
 * drain the stream through stream_file_read_all, with read-ahead on and off, and expect the same
 * text. The last one gives the stream to parse_tag_assign_eof, which is called once per tag or
 * assignment until it reports the end.
 */
#include "core/variant/variant_parser_stream_file.h"

#include "core/io/file_access_memory.h"

#include "tests/test_host/text_helpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Every character the stream yields before its end, with read-ahead on or off.
String stream_file_read_all(const std::string &p_bytes, bool p_readahead) {
	std::vector<uint8_t> block(p_bytes.begin(), p_bytes.end());
	Ref<FileAccessMemory> file;
	file.instantiate();
	EXPECT_EQ(file->open_custom(block.data(), block.size()), OK);
	VariantParser::StreamFile stream(p_readahead);
	stream.f = file;
	String out;
	// A character takes at least one byte, so size + 1 calls are enough to reach the end. The
	// bound also stops a stream that never reports it.
	for (size_t i = 0; i <= p_bytes.size(); i++) {
		const char32_t c = stream.get_char();
		// The end shows only after a read has hit it, so that read's character is dropped.
		if (stream.is_eof()) {
			break;
		}
		out += c;
	}
	return out;
}

} // namespace

TEST(VariantParserStreamFile, DecodesUtf8AcrossBlocks) {
	// Multi-byte characters at every offset, so that block ends cut each kind of sequence.
	std::string bytes;
	// Even steps add 3 + 4 bytes and odd steps 1 + 2, so the pattern repeats every 10 bytes and
	// the total is 7500.
	for (int32_t i = 0; i < 1500; i++) {
		bytes += i % 2 ? "a\xc3\xa9" : "\xe2\x82\xac\xf0\x9f\x98\x80";
	}
	const String expected = String::utf8(bytes.c_str());
	for (const bool readahead : { true, false }) {
		SCOPED_TRACE(readahead);
		EXPECT_EQ(text(stream_file_read_all(bytes, readahead)), text(expected));
	}
}

TEST(VariantParserStreamFile, SkipsTheMarkDropsReturnsAndRepairsBadBytes) {
	struct StreamCase {
		std::string bytes;
		const char32_t *chars;
	};
	// Literals are split where a hex digit such as a or b follows, because a \x escape would
	// swallow it.
	const StreamCase cases[] = {
		{ "\xef\xbb\xbf"
		  "a=1\r\n",
				U"a=1\n" },
		{ "a\xef\xbb\xbf", U"a\ufeff" }, // Only a leading mark is dropped.
		{ "\xff"
		  "a\xc3(",
				U"\ufffda\ufffd(" },
		{ "\xed\xa0\x80"
		  "b",
				U"\ufffd\ufffd\ufffdb" },			 // A surrogate is not a character.
		{ "\xc0\xaf", U"\ufffd\ufffd" },			 // Nor an overlong form.
		{ "z\xf0\x9f\x98", U"z\ufffd\ufffd\ufffd" }, // Cut short by the end of the file.
	};
	for (const StreamCase &c : cases) {
		for (const bool readahead : { true, false }) {
			SCOPED_TRACE(c.bytes + (readahead ? " readahead" : ""));
			String expected;
			expected += c.chars;
			EXPECT_EQ(text(stream_file_read_all(c.bytes, readahead)), text(expected));
		}
	}
}

TEST(VariantParserStreamFile, FeedsTheSectionReader) {
	const std::string bytes = "[s]\nname=\"caf\xc3\xa9\"\r\nlist=[1, 2]\n";
	std::vector<uint8_t> block(bytes.begin(), bytes.end());
	Ref<FileAccessMemory> file;
	file.instantiate();
	ASSERT_EQ(file->open_custom(block.data(), block.size()), OK);
	VariantParser::StreamFile stream;
	stream.f = file;
	VariantParser::Tag tag;
	String key;
	Variant value;
	String error;
	int32_t line = 0;
	ASSERT_EQ(VariantParser::parse_tag_assign_eof(&stream, line, error, tag, key, value, nullptr, true), OK);
	EXPECT_EQ(text(tag.name), "s");
	ASSERT_EQ(VariantParser::parse_tag_assign_eof(&stream, line, error, tag, key, value, nullptr, true), OK);
	EXPECT_EQ(text(key), "name");
	EXPECT_EQ(text(String(value)), "caf\xc3\xa9");
	ASSERT_EQ(VariantParser::parse_tag_assign_eof(&stream, line, error, tag, key, value, nullptr, true), OK);
	EXPECT_EQ(text(key), "list");
	// The three \n in the input make three lines; the \r adds none.
	EXPECT_EQ(VariantParser::parse_tag_assign_eof(&stream, line, error, tag, key, value, nullptr, true), ERR_FILE_EOF);
	EXPECT_EQ(line, 3);
}
