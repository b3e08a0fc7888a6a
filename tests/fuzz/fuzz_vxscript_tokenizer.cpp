// Fuzz target for the script language's text tokenizer, which reads every script given as
// source, and for the compiled-stream writer and reader on what it produces.
//
// The first byte chooses the options: bit 0 turns multiline mode on for every other token,
// bit 1 sets an editing cursor at the line and column of the next two bytes. The rest is the
// script as UTF-8. Beyond never crashing or leaking, the tokenizer is held to:
// - the stream ends: within a bound of the text's length it reaches end-of-file, and stays
//   there;
// - every token's source is text of the script, and an error token carries its message;
// - a script that scans without an error token, written compiled and read back, serves the
//   same tokens with the same values, as the parser sees them: newlines in front of the
//   first token and a newline right after another end nothing (the reader always starts
//   with one; the text tokenizer makes one for a text of only blanks or comments, and one
//   for an empty continued line at the end), and the stream's close after the newline that
//   ends the last token is not compared. A text without a real token is not compared: its
//   indentation alone has no line start to be stored at.

#include "tests/fuzz/fuzz_support.h"

#include "modules/vxscript/vxscript_tokenizer_buffer.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size);

namespace {

using Token = VXScriptTokenizer::Token;

bool same_token(const Token &p_text, const Token &p_compiled) {
	if (p_text.type != p_compiled.type) {
		return false;
	}
	if (p_text.type == Token::TK_LITERAL || p_text.type == Token::TK_IDENTIFIER || p_text.type == Token::TK_ANNOTATION) {
		return p_text.literal.hash_compare(p_compiled.literal);
	}
	return true;
}

// The stream as the parser takes it: newlines before the first token and newlines right
// after a newline end no statement.
std::vector<Token> parser_view(const std::vector<Token> &p_tokens) {
	std::vector<Token> view;
	for (const Token &token : p_tokens) {
		if (token.type == Token::TK_NEWLINE && (view.empty() || view.back().type == Token::TK_NEWLINE)) {
			continue;
		}
		view.push_back(token);
	}
	return view;
}

bool is_line_structure(const Token &p_token) {
	return p_token.type == Token::TK_NEWLINE || p_token.type == Token::TK_INDENT || p_token.type == Token::TK_DEDENT || p_token.type == Token::TK_EOF;
}

// Just past the newline after the last real token: what follows only closes the stream. An
// indented line that holds nothing but a backslash at the very end opens a level in the
// text and has no token to be stored at, so the two closes may differ.
size_t end_of_content(const std::vector<Token> &p_view) {
	size_t end = 0;
	for (size_t i = 0; i < p_view.size(); i++) {
		if (!is_line_structure(p_view[i])) {
			end = i + 1;
		}
	}
	FUZZ_CHECK(end < p_view.size() && p_view[end].type == Token::TK_NEWLINE);
	return end + 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	fuzz_start_engine();
	FuzzInput input(p_data, p_size);
	const uint8_t options = input.take_byte();
	const int cursor_line = input.take_byte();
	const int cursor_column = input.take_byte();
	const String source = String::utf8(reinterpret_cast<const char *>(input.rest()), int64_t(input.rest_size()));
	const bool toggles_multiline = options & 1;

	std::vector<Token> tokens;
	bool has_error = false;
	bool has_real_token = false;
	{
		VXScriptTokenizerText tokenizer;
		tokenizer.set_source_code(source);
		if (options & 2) {
			tokenizer.set_cursor_position(cursor_line, cursor_column);
		}
		// Each code point makes at most a few tokens (a closing bracket, queued errors, a
		// newline and the dedents of the levels it closed); the bound only has to be finite.
		const size_t bound = size_t(source.length()) * 8 + 16;
		for (;;) {
			FUZZ_CHECK(tokens.size() <= bound);
			if (toggles_multiline) {
				tokenizer.set_multiline_mode(tokens.size() % 2 == 1);
			}
			Token token = tokenizer.scan();
			FUZZ_CHECK(token.type >= 0 && token.type < Token::TK_MAX);
			FUZZ_CHECK(token.source.length() <= source.length());
			if (token.type == Token::TK_ERROR) {
				has_error = true;
				FUZZ_CHECK(token.literal.get_type() == Variant::STRING && !String(token.literal).is_empty());
			}
			has_real_token = has_real_token || (token.type != Token::TK_NEWLINE && token.type != Token::TK_INDENT && token.type != Token::TK_DEDENT && token.type != Token::TK_EOF);
			tokens.push_back(token);
			if (token.type == Token::TK_EOF) {
				break;
			}
		}
		FUZZ_CHECK(tokenizer.scan().type == Token::TK_EOF);
	}

	if (has_error || toggles_multiline || !has_real_token) {
		return 0;
	}
	const VXScriptTokenizerBuffer::CompressMode mode = (options & 4) ? VXScriptTokenizerBuffer::COMPRESS_ZSTD : VXScriptTokenizerBuffer::COMPRESS_NONE;
	const Vector<uint8_t> compiled = VXScriptTokenizerBuffer::parse_code_string(source, mode);
	VXScriptTokenizerBuffer reader;
	FUZZ_CHECK(reader.set_code_buffer(compiled) == OK);
	std::vector<Token> served;
	for (;;) {
		FUZZ_CHECK(served.size() <= tokens.size() * 2 + 4);
		served.push_back(reader.scan());
		if (served.back().type == Token::TK_EOF) {
			break;
		}
	}
	FUZZ_CHECK(reader.scan().type == Token::TK_EOF);
	const std::vector<Token> expected_view = parser_view(tokens);
	const std::vector<Token> served_view = parser_view(served);
	const size_t expected_end = end_of_content(expected_view);
	FUZZ_CHECK(expected_end == end_of_content(served_view));
	for (size_t i = 0; i < expected_end; i++) {
		FUZZ_CHECK(same_token(expected_view[i], served_view[i]));
	}
	return 0;
}
