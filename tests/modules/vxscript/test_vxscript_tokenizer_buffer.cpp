// Tests of compiled scripts' token streams: what the writer stores reads back as the text
// tokenizer's stream; the header's checks and every table of a hand-built stream; the line
// structure rebuilt from the line starts; and the loader's bounds on forged counts and
// lengths.

#include "modules/vxscript/vxscript_tokenizer_buffer.h"

#include "core/io/compression.h"
#include "core/io/marshalls.h"
#include "tests/modules/vxscript/vxscript_test_helpers.h"
#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Strings = std::vector<std::string>;

// The bytes come from the engine's own encoder, so the byte order agrees with what the loader
// decodes.
void put_uint32(std::vector<uint8_t> &r_bytes, uint32_t p_value) {
	uint8_t bytes[4];
	encode_uint32(p_value, bytes);
	r_bytes.insert(r_bytes.end(), bytes, bytes + 4);
}

// Builds the contents of a stream field by field; `file` wraps them in the header.
struct StreamBuilder {
	// The counts are fields apart from the bytes they describe, so a test can raise a count or cut
	// a table without the other following.
	uint32_t identifier_count = 0;
	uint32_t constant_count = 0;
	uint32_t line_count = 0;
	uint32_t token_count = 0;
	std::vector<uint8_t> identifiers;
	std::vector<uint8_t> constants;
	std::vector<uint8_t> lines;
	std::vector<uint8_t> columns;
	std::vector<uint8_t> tokens;

	// An entry is the length in characters followed by four bytes for each, so "a" takes 8 bytes.
	// The characters are combined with the constant by XOR, byte by byte; the length stays plain.
	void identifier(const std::u32string &p_name) {
		identifier_count++;
		put_uint32(identifiers, uint32_t(p_name.size()));
		for (char32_t c : p_name) {
			uint8_t bytes[4];
			encode_uint32(uint32_t(c), bytes);
			for (uint8_t byte : bytes) {
				identifiers.push_back(byte ^ VXScriptTokenizerBuffer::IDENTIFIER_SCRAMBLE);
			}
		}
	}
	void constant(const Variant &p_value) {
		constant_count++;
		int32_t len = 0;
		// The first call has no buffer and just measures the value; the second writes it into the
		// space added at the end of the table.
		encode_variant(p_value, nullptr, len);
		const size_t at = constants.size();
		constants.resize(at + size_t(len));
		encode_variant(p_value, constants.data() + at, len);
	}
	// A line start goes into two tables under the same token index, one with its line and one with
	// its column. Both must grow together, because a single count covers them.
	void line_start(uint32_t p_token, uint32_t p_line, uint32_t p_column) {
		line_count++;
		put_uint32(lines, p_token);
		put_uint32(lines, p_line);
		put_uint32(columns, p_token);
		put_uint32(columns, p_column);
	}
	// The short form takes five bytes, the kind and then the line. It suits kinds without a table
	// index, and the kind must stay below 0x80, the bit that marks the long form.
	void short_token(VXToken::Type p_type, uint32_t p_line) {
		token_count++;
		tokens.push_back(uint8_t(p_type));
		put_uint32(tokens, p_line);
	}
	// The long form takes eight bytes. Its first word holds the kind in the low seven bits, the
	// marker 0x80, and the table index from bit 8 up, so index 2 adds 0x200.
	void long_token(VXToken::Type p_type, uint32_t p_index, uint32_t p_line) {
		token_count++;
		put_uint32(tokens, uint32_t(p_type) | 0x80 | (p_index << 8));
		put_uint32(tokens, p_line);
	}

	// Five words make a head of 20 bytes, with zero in the fourth. The tables follow without any
	// gap or marker, so their order here must match the order in which the loader reads them.
	std::vector<uint8_t> contents() const {
		std::vector<uint8_t> out;
		put_uint32(out, identifier_count);
		put_uint32(out, constant_count);
		put_uint32(out, line_count);
		put_uint32(out, 0);
		put_uint32(out, token_count);
		for (const std::vector<uint8_t> *part : { &identifiers, &constants, &lines, &columns, &tokens }) {
			out.insert(out.end(), part->begin(), part->end());
		}
		return out;
	}
};

Vector<uint8_t> to_vector(const std::vector<uint8_t> &p_bytes) {
	Vector<uint8_t> out;
	out.resize(int64_t(p_bytes.size()));
	// An empty vector may return a null data pointer, which memcpy must not be given even for a
	// length of zero.
	if (!p_bytes.empty()) {
		memcpy(out.ptrw(), p_bytes.data(), p_bytes.size());
	}
	return out;
}

// The header is 12 bytes: the four letters, the version, and the plain size of the contents. A
// size of zero marks contents that are stored uncompressed.
Vector<uint8_t> file(const std::vector<uint8_t> &p_contents, uint32_t p_version = 100) {
	std::vector<uint8_t> out = { 'V', 'X', 'S', 'C' };
	put_uint32(out, p_version);
	put_uint32(out, 0);
	out.insert(out.end(), p_contents.begin(), p_contents.end());
	return to_vector(out);
}

// The stated size is a parameter of its own, so a test can claim a size that the packed data does
// not have.
Vector<uint8_t> compressed_file(const std::vector<uint8_t> &p_contents, uint32_t p_stated_size) {
	// The buffer starts at the largest size compression may need and is cut to the real length
	// afterwards, or stray bytes would follow the packed data.
	std::vector<uint8_t> packed(size_t(Compression::get_max_compressed_buffer_size(int32_t(p_contents.size()))));
	const int32_t len = Compression::compress(packed.data(), p_contents.data(), int32_t(p_contents.size()));
	packed.resize(size_t(len));
	std::vector<uint8_t> out = { 'V', 'X', 'S', 'C' };
	put_uint32(out, 100);
	put_uint32(out, p_stated_size);
	out.insert(out.end(), packed.begin(), packed.end());
	return to_vector(out);
}

// Loads p_bytes, expecting success; the served stream then.
Strings served(const Vector<uint8_t> &p_bytes) {
	// This is EXPECT and not ASSERT because the fatal form returns without a value, which does not
	// compile in a function that returns one.
	VXScriptTokenizerBuffer reader;
	EXPECT_EQ(reader.set_code_buffer(p_bytes), OK);
	return token_texts(scan_all(reader));
}

// Loads p_bytes, expecting p_error with exactly one report; that report's text.
std::string load_failure(const Vector<uint8_t> &p_bytes, Error p_error = ERR_INVALID_DATA) {
	// The capture is in place before the load, so it sees each report the load makes. A failure
	// reported once by the loader and again further up would break the count of one.
	ErrorCapture capture;
	VXScriptTokenizerBuffer reader;
	EXPECT_EQ(reader.set_code_buffer(p_bytes), p_error);
	EXPECT_EQ(capture.count(), 1u);
	const CapturedReport report = capture.last();
	return report.message.empty() ? report.error : report.error + " | " + report.message;
}

// One identifier "a" and the token that uses it, on line 1.
StreamBuilder one_identifier() {
	// The result has 52 bytes: 20 of head, 8 for the identifier, 8 in each of the two line tables
	// and 8 for the token. The damage tests below cut, extend or recount this one valid stream.
	StreamBuilder builder;
	builder.identifier(U"a");
	builder.line_start(0, 1, 1);
	builder.long_token(VXToken::TK_IDENTIFIER, 0, 1);
	return builder;
}

// The script gathers what could get lost on the way through a file: an annotation, prefixed and
// raw strings, a string over two lines, a signed number, null, a name outside ASCII and continued
// lines. A construct added here is compared in both storage modes.
const char *const sample_script_utf8 = "@tool\n"
									   "extends Node\n"
									   "\n"
									   "const SPEED := 1_000 # a comment\n"
									   "var names = [&\"a\", ^\"b/c\", 'd', r\"\\e\", \"\"\"f\ng\"\"\"]\n"
									   "\n"
									   "func _ready() -> void:\n"
									   "\tif SPEED > 0x10 and not PI:\n"
									   "\t\tprint(\"fast\", -2.5e3, \\\n"
									   "\t\t\t\tnull, \xC3\xA9t\xC3\xA9)\n"
									   "\telif true:\n"
									   "\t\tpass\n"
									   "\treturn\n"
									   "\n"
									   "# A line that only continues keeps the level it is indented to.\n"
									   "func f():\n"
									   "\t\\\n"
									   "pass\n";

} // namespace

TEST(VXScriptTokenizerBuffer, WrittenStreamsServeTheTextTokenizersTokens) {
	const String sample_script = String::utf8(sample_script_utf8);
	// What the parser sees of the text: every token but its positions and source.
	const std::vector<VXToken> text_tokens = scan_text(sample_script);
	// Both modes must give the same tokens, as compression wraps the finished contents and has no
	// part in what they mean.
	for (VXScriptTokenizerBuffer::CompressMode mode : { VXScriptTokenizerBuffer::COMPRESS_NONE, VXScriptTokenizerBuffer::COMPRESS_ZSTD }) {
		SCOPED_TRACE(int(mode));
		const Vector<uint8_t> bytes = VXScriptTokenizerBuffer::parse_code_string(sample_script, mode);
		// The size must exceed the 12 bytes of the header before the version and the plain size
		// are read at offsets 4 and 8.
		ASSERT_GT(bytes.size(), 12);
		EXPECT_EQ(memcmp(bytes.ptr(), "VXSC", 4), 0);
		EXPECT_EQ(decode_uint32(bytes.ptr() + 4), 100u);
		EXPECT_EQ(decode_uint32(bytes.ptr() + 8) != 0, mode == VXScriptTokenizerBuffer::COMPRESS_ZSTD);

		VXScriptTokenizerBuffer reader;
		ASSERT_EQ(reader.set_code_buffer(bytes), OK);
		std::vector<VXToken> compiled_tokens = scan_all(reader);
		// The reader starts with the newline before the first line.
		ASSERT_EQ(compiled_tokens.front().type, VXToken::TK_NEWLINE);
		// Dropping the leading newline lines up the indexes of both streams for the comparison
		// below.
		compiled_tokens.erase(compiled_tokens.begin());
		EXPECT_EQ(token_texts(compiled_tokens), token_texts(text_tokens));
		// The comparison of texts above does not stop the test, so the sizes are checked fatally
		// before the loop indexes both vectors.
		ASSERT_EQ(compiled_tokens.size(), text_tokens.size());
		for (size_t i = 0; i < text_tokens.size(); i++) {
			const VXToken &original = text_tokens[i];
			const VXToken &compiled = compiled_tokens[i];
			SCOPED_TRACE(token_text(original));
			// A nil literal usually means that the text token has none, and the compiled one may
			// carry a name there. The literal `null` is nil by value, so its kind brings it back
			// into the comparison.
			if (original.literal.get_type() != Variant::NIL || original.type == VXToken::TK_LITERAL) {
				// Type and value are both checked, so a StringName such as &"a" that came back as
				// a String would be noticed.
				EXPECT_EQ(compiled.literal.get_type(), original.literal.get_type());
				EXPECT_EQ(compiled.literal, original.literal);
			}
			// These tokens are not stored; the reader makes them from the line starts and gives
			// them the line of the latest one, which need not match the text tokenizer's.
			const bool synthesized = original.type == VXToken::TK_NEWLINE || original.type == VXToken::TK_INDENT ||
					original.type == VXToken::TK_DEDENT || original.type == VXToken::TK_EOF;
			if (!synthesized) {
				EXPECT_EQ(compiled.start_line, original.start_line);
			}
			// A compiled stream gives back neither source text nor columns, so code that works on
			// both tokenizers cannot rely on them.
			EXPECT_TRUE(compiled.source.is_empty());
			EXPECT_EQ(compiled.start_column, 0);
		}
	}
	// Keywords and operators carry their display name.
	const Vector<uint8_t> bytes = VXScriptTokenizerBuffer::parse_code_string("var x = NAN + 1\n", VXScriptTokenizerBuffer::COMPRESS_NONE);
	VXScriptTokenizerBuffer reader;
	ASSERT_EQ(reader.set_code_buffer(bytes), OK);
	const std::vector<VXToken> tokens = scan_all(reader);
	ASSERT_EQ(token_texts(tokens), (Strings{ "Newline", "var", "Identifier(x)", "=", "NaN", "+", "Literal(int 1)", "Newline", "End of file" }));
	EXPECT_EQ(tokens[1].literal, Variant("var"));
	EXPECT_EQ(tokens[3].literal, Variant("="));
	// The literal is NAN, as a script writes it, although the display name of the kind is NaN.
	EXPECT_EQ(tokens[4].literal, Variant("NAN"));
	// The name is present in the literal, but describe() uses the source, which is empty here.
	EXPECT_EQ(text(tokens[2].describe()), "identifier \"\"");

	// Equal constants are stored once, but a negative zero stays its own constant.
	VXScriptTokenizerBuffer zeros;
	// Zero and negative zero compare equal, so merging constants by equality alone would lose the
	// sign. The check uses signbit for the same reason.
	ASSERT_EQ(zeros.set_code_buffer(VXScriptTokenizerBuffer::parse_code_string("f(0.0, -0.0, 0.0)", VXScriptTokenizerBuffer::COMPRESS_NONE)), OK);
	const std::vector<VXToken> zero_tokens = scan_all(zeros);
	// The stream is the first newline, f, the parenthesis, three numbers with two commas between,
	// the parenthesis, the newline and the end: 11 tokens, with the numbers at 3, 5 and 7.
	ASSERT_EQ(zero_tokens.size(), 11u);
	EXPECT_FALSE(std::signbit(double(zero_tokens[3].literal)));
	EXPECT_TRUE(std::signbit(double(zero_tokens[5].literal)));
	EXPECT_FALSE(std::signbit(double(zero_tokens[7].literal)));
}

TEST(VXScriptTokenizerBuffer, LineStartsRebuildNewlinesAndIndentation) {
	StreamBuilder builder;
	builder.identifier(U"a");
	// One token stands on each line, so token and line start share an index. The columns rise by a
	// step twice and fall twice: each rise gives one Indent, and each fall back to an open level
	// one Dedent.
	const uint32_t columns[] = { 1, 5, 9, 5, 1 };
	for (uint32_t i = 0; i < 5; i++) {
		builder.line_start(i, i + 1, columns[i]);
		builder.long_token(VXToken::TK_IDENTIFIER, 0, i + 1);
	}
	EXPECT_EQ(served(file(builder.contents())),
			(Strings{ "Newline", "Identifier(a)", "Newline", "Indent", "Identifier(a)", "Newline", "Indent", "Identifier(a)",
					"Newline", "Dedent", "Identifier(a)", "Newline", "Dedent", "Identifier(a)", "Newline", "End of file" }));

	// Open levels close after the final newline; the synthesized tokens carry the line of
	// the latest line start.
	StreamBuilder open;
	open.identifier(U"a");
	open.line_start(0, 3, 1);
	open.long_token(VXToken::TK_IDENTIFIER, 0, 3);
	open.line_start(1, 4, 5);
	open.long_token(VXToken::TK_IDENTIFIER, 0, 4);
	VXScriptTokenizerBuffer reader;
	ASSERT_EQ(reader.set_code_buffer(file(open.contents())), OK);
	const std::vector<VXToken> tokens = scan_all(reader);
	EXPECT_EQ(token_texts(tokens), (Strings{ "Newline", "Identifier(a)", "Newline", "Indent", "Identifier(a)", "Newline", "Dedent", "End of file" }));
	EXPECT_EQ(tokens[0].start_line, 3);
	EXPECT_EQ(tokens[5].start_line, 4);
	EXPECT_EQ(tokens[6].start_line, 4);
	EXPECT_EQ(tokens[7].start_line, 0);
	// Scanning past the end gives the end of file again, so a caller that reads on does not leave
	// the stream.
	EXPECT_EQ(reader.scan().type, VXToken::TK_EOF);

	// In multiline mode line starts serve no line structure.
	VXScriptTokenizerBuffer multiline;
	ASSERT_EQ(multiline.set_code_buffer(file(builder.contents())), OK);
	// The mode is set before the first scan, or the newline ahead of the first line would already
	// be served.
	multiline.set_multiline_mode(true);
	// The final newline still comes, unlike with the text tokenizer. No Dedent does, because no
	// line start opened a level.
	EXPECT_EQ(token_texts(scan_all(multiline)), (Strings{ "Identifier(a)", "Identifier(a)", "Identifier(a)", "Identifier(a)", "Identifier(a)", "Newline", "End of file" }));

	// A stream with no tokens and no line starts loads, and still gives a newline before its end.
	EXPECT_EQ(served(file(StreamBuilder().contents())), (Strings{ "Newline", "End of file" }));
}

TEST(VXScriptTokenizerBuffer, ExpressionBlocksRestoreTheIndentation) {
	StreamBuilder builder;
	builder.identifier(U"a");
	builder.line_start(0, 1, 1);
	builder.long_token(VXToken::TK_IDENTIFIER, 0, 1);
	builder.line_start(1, 2, 5);
	builder.long_token(VXToken::TK_IDENTIFIER, 0, 2);
	VXScriptTokenizerBuffer reader;
	ASSERT_EQ(reader.set_code_buffer(file(builder.contents())), OK);
	EXPECT_EQ(reader.scan().type, VXToken::TK_NEWLINE);
	EXPECT_EQ(reader.scan().type, VXToken::TK_IDENTIFIER);
	// Levels opened after the push belong to the block. The stream is read to its end before the
	// pop, so the Dedent for the open level comes inside the block.
	reader.push_expression_indented_block();
	EXPECT_EQ(token_texts(scan_all(reader)), (Strings{ "Newline", "Indent", "Identifier(a)", "Newline", "Dedent", "End of file" }));
	reader.pop_expression_indented_block();

	ErrorCapture capture;
	// The first pop matched the push. This one finds nothing saved and must report it exactly
	// once.
	reader.pop_expression_indented_block();
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"indent_stack_stack.is_empty()\" is true.");
	EXPECT_FALSE(reader.is_text());
	EXPECT_FALSE(reader.is_past_cursor());
	EXPECT_EQ(reader.get_cursor_line(), 0);
}

TEST(VXScriptTokenizerBuffer, TablesAndTokenForms) {
	// An identifier ends at a zero character; constants are any Variant.
	StreamBuilder builder;
	// The string is joined from parts because a literal with a zero inside would end there when
	// turned into a string. The entry states four characters, and the reader gives back `ab`.
	builder.identifier(std::u32string(U"ab") + char32_t(0) + U"c");
	builder.identifier(U"@export");
	builder.constant(Variant(int64_t(7)));
	builder.constant(Variant("oops"));
	builder.line_start(0, 1, 1);
	builder.long_token(VXToken::TK_ANNOTATION, 1, 1);
	builder.long_token(VXToken::TK_IDENTIFIER, 0, 1);
	builder.long_token(VXToken::TK_LITERAL, 0, 1);
	// An error token takes its message from the constants, here the one at index 1.
	builder.long_token(VXToken::TK_ERROR, 1, 1);
	builder.short_token(VXToken::TK_CONST_NAN, 1);
	// A short identifier token takes its index from the three bytes after its kind: here
	// from its line, 1.
	builder.short_token(VXToken::TK_IDENTIFIER, 1);
	// Out-of-range indexes become error tokens and the load succeeds.
	builder.long_token(VXToken::TK_IDENTIFIER, 2, 1);
	// Both tables have two entries, so index 2 is the first one outside. The error token stands
	// where the bad token was, and the tokens after it would keep their places.
	builder.long_token(VXToken::TK_LITERAL, 2, 1);
	EXPECT_EQ(served(file(builder.contents())),
			(Strings{ "Newline", "Annotation(@export)", "Identifier(ab)", "Literal(int 7)", "Error(oops)", "NaN", "Identifier(@export)",
					"Error(Identifier index out of bounds.)", "Error(Constant index out of bounds.)", "Newline", "End of file" }));

	// Version 100 loads, and so does a compressed copy of the same contents.
	EXPECT_EQ(served(file(one_identifier().contents(), 100)), (Strings{ "Newline", "Identifier(a)", "Newline", "End of file" }));
	const std::vector<uint8_t> contents = one_identifier().contents();
	// The stated size is the true one, so this is the valid case to the forged sizes further down.
	EXPECT_EQ(served(compressed_file(contents, uint32_t(contents.size()))), (Strings{ "Newline", "Identifier(a)", "Newline", "End of file" }));
}

TEST(VXScriptTokenizerBuffer, DamagedFilesAreRefusedWithTheirReport) {
	const std::vector<uint8_t> good = one_identifier().contents();
	Vector<uint8_t> short_file = file(good);
	// Eleven bytes are one short of the header, the longest file this check must still refuse.
	short_file.resize(11);
	EXPECT_NE(load_failure(short_file).find("Condition \"p_buffer.size() < 12"), std::string::npos);
	Vector<uint8_t> wrong_magic = file(good);
	// One changed letter is enough. The test looks for the end of the report only and leaves the
	// wording of the condition open.
	wrong_magic.write[3] = 'D';
	EXPECT_NE(load_failure(wrong_magic).find("is true. Returning: ERR_INVALID_DATA"), std::string::npos);

	// The newest version accepted is 100, so 101 is the nearest one that must fail.
	EXPECT_EQ(load_failure(file(good, 101)),
			"Condition \"version > 100\" is true. Returning: ERR_INVALID_DATA | Binary VXScript is too recent! Please use a newer engine version.");
	// A claim one byte too large is still plausible, so it passes the bound on sizes and fails
	// when the unpacked length is compared with it.
	EXPECT_EQ(load_failure(compressed_file(good, uint32_t(good.size() + 1))),
			"Condition \"result != decompressed_size\" is true. Returning: ERR_INVALID_DATA | Error decompressing VXScript tokenizer buffer.");

	std::vector<uint8_t> trailing = good;
	// The tables must use up the contents exactly; one byte left over fails the load.
	trailing.push_back(0);
	EXPECT_EQ(load_failure(file(trailing)), "Condition \"total_len > 0\" is true. Returning: ERR_INVALID_DATA");

	std::vector<uint8_t> cut = good;
	// The last token is in the long form, so seven of its eight bytes remain, too few for the
	// length its first byte announces.
	cut.pop_back();
	EXPECT_EQ(load_failure(file(cut)), "Condition \"total_len < token_len\" is true. Returning: ERR_INVALID_DATA");

	// 99 is the first value that is no kind, and 127 the largest one the short form can hold, as
	// 128 would be the marker for the long form.
	for (uint32_t kind : { 99u, 127u }) {
		StreamBuilder builder;
		builder.short_token(VXToken::Type(kind), 1);
		EXPECT_EQ(load_failure(file(builder.contents())),
				"Index token.type = " + std::to_string(kind) + " is out of bounds (Token::TK_MAX = 99).");
	}

	StreamBuilder cut_lines = one_identifier();
	// Half of the one column entry is removed. The tokens must go as well, since their bytes would
	// otherwise fill the gap and be read as the missing half.
	cut_lines.columns.resize(4);
	cut_lines.tokens.clear();
	cut_lines.token_count = 0;
	EXPECT_EQ(load_failure(file(cut_lines.contents())), "Condition \"total_len < 8\" is true. Returning: ERR_INVALID_DATA");

	StreamBuilder long_name;
	long_name.identifier(U"abc");
	// The entry promises three characters, 12 bytes, but after the cut just 4 follow its length.
	long_name.identifiers.resize(8);
	EXPECT_EQ(load_failure(file(long_name.contents())), "Condition \"(len * 4u) > (uint32_t)total_len\" is true. Returning: ERR_INVALID_DATA");

	// A damaged constant fails with the Variant reader's own error.
	StreamBuilder bad_constant;
	// The count is set by hand because constant() would write a valid value.
	bad_constant.constant_count = 1;
	put_uint32(bad_constant.constants, 0xFF);
	VXScriptTokenizerBuffer reader;
	// The capture takes in the reports without counting them, as they come from the Variant reader
	// and their number is not fixed here.
	ErrorCapture capture;
	EXPECT_NE(reader.set_code_buffer(file(bad_constant.contents())), OK);
}

TEST(VXScriptTokenizerBuffer, ForgedCountsAndLengthsStayInsideTheBuffer) {
	// Contents shorter than their counts.
	EXPECT_EQ(load_failure(file({ 0, 0, 0, 0 })), "Condition \"total_len < CONTENTS_HEADER_SIZE\" is true. Returning: ERR_INVALID_DATA");

	// A character count whose byte count wraps around 32 bits (0x40000001 * 4 is 4).
	StreamBuilder wrapping;
	// identifier() would write the true length, so the count and the entry are put together by
	// hand.
	wrapping.identifier_count = 1;
	put_uint32(wrapping.identifiers, 0x40000001);
	// One character follows, scrambled as a whole word as identifier() does by bytes. Those 4
	// bytes equal the wrapped product, so a check on it would let the entry pass.
	put_uint32(wrapping.identifiers, uint32_t('a') ^ 0xB6B6B6B6);
	EXPECT_EQ(load_failure(file(wrapping.contents())), "Condition \"(len * 4u) > (uint32_t)total_len\" is true. Returning: ERR_INVALID_DATA");

	// Counts far beyond what the bytes could hold are refused before anything is sized.
	for (int table = 0; table < 3; table++) {
		SCOPED_TRACE(table);
		StreamBuilder huge;
		(table == 0 ? huge.identifier_count : (table == 1 ? huge.constant_count : huge.token_count)) = 0xFFFFFFFF;
		// The condition that fails differs between the three tables, so the common end of the
		// report is what is compared.
		const std::string report = load_failure(file(huge.contents()));
		EXPECT_NE(report.find("is true. Returning: ERR_INVALID_DATA"), std::string::npos) << report;
	}
	StreamBuilder huge_lines;
	// For line starts the report is the one for an entry that does not fit: nothing follows the 20
	// bytes of the head, and the first entry needs 8.
	huge_lines.line_count = 0xFFFFFFFF;
	EXPECT_EQ(load_failure(file(huge_lines.contents())), "Condition \"total_len < 8\" is true. Returning: ERR_INVALID_DATA");

	// An identifier entry without room for its own length, once the one before took its bytes.
	StreamBuilder no_length;
	no_length.identifier(U"a");
	// The 8 bytes present could hold two bare lengths, so the count alone looks possible. The
	// first entry uses all 8 and leaves nothing for the second.
	no_length.identifier_count = 2;
	EXPECT_EQ(load_failure(file(no_length.contents())), "Condition \"total_len < 4\" is true. Returning: ERR_INVALID_DATA");

	// A byte array whose pad is cut off at the very end: the Variant reader counts the pad,
	// which the loader must not step over.
	StreamBuilder padded;
	padded.constant(PackedByteArray({ 7 }));
	// The array takes 4 bytes for its type, 4 for its count, one for the value and 3 of padding.
	// Cut to 9, the data is complete, but the reader still states 12 bytes used.
	ASSERT_EQ(padded.constants.size(), 12u);
	padded.constants.resize(9);
	EXPECT_EQ(load_failure(file(padded.contents())), "Condition \"used <= 0 || used > total_len\" is true. Returning: ERR_INVALID_DATA");

	// A claimed plain size that no compressed stream of this length could reach.
	const std::vector<uint8_t> good = one_identifier().contents();
	// 0x7FFFFFFF is the largest value a signed 32-bit size can hold, so it passes the first half
	// of the condition and must be stopped by the second, the limit on expansion.
	EXPECT_EQ(load_failure(compressed_file(good, 0x7FFFFFFF)),
			"Condition \"stored_size > uint32_t(INT32_MAX) || uint64_t(stored_size) > uint64_t(total_len) * ZSTD_MAX_EXPANSION\" is true. Returning: ERR_INVALID_DATA | Error decompressing VXScript tokenizer buffer.");
	// 0xFFFFFFFF is above that limit and would turn negative as a signed 32-bit size, so the first
	// half of the condition refuses it.
	EXPECT_NE(load_failure(compressed_file(good, 0xFFFFFFFF)).find("Error decompressing VXScript tokenizer buffer."), std::string::npos);
}
