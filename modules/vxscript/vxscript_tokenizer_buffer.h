#pragma once
// The token stream of a compiled script (".vxc"): its reader, which serves the stream to the
// parser like the text tokenizer does, and its writer, which tokenizes source text into it.
//
// File: "VXSC", a 32-bit version (at most 100 is read), the plain size of the contents (0:
// stored plain; else Zstandard-compressed), then the contents: five 32-bit counts, the
// identifier table (UTF-32 code points, every byte scrambled), the constant table (binary
// Variants), a line table and a column table for the first token of every line, and the
// tokens (a kind byte, with bit 7 asking for a 24-bit table index in the next three bytes,
// then the line). Only real tokens are stored: newlines and indentation are rebuilt while
// serving from the first-token columns of the lines, and the end of the stream likewise.
//
// The whole stream is decoded at load, so that serving is one step per token. The loader
// trusts nothing of the bytes: every count is held against the bytes that could still hold
// its entries before anything is sized from it, every length is checked in 64-bit
// arithmetic before a read, and a bad table index becomes an error token in the stream.
//
// One reader serves one parse on one thread.

#include "modules/vxscript/vxscript_tokenizer.h"

#include "core/templates/hash_map.h"

class VXScriptTokenizerBuffer : public VXScriptTokenizer {
public:
	// The newest format this engine writes and the newest it reads.
	static constexpr uint32_t TOKENIZER_VERSION = 100;
	// Every byte of a stored identifier character is XORed with this.
	static constexpr uint8_t IDENTIFIER_SCRAMBLE = 0xB6;
	// Bit 7 of a token's first byte: the token takes 8 bytes and carries a table index.
	static constexpr uint32_t TOKEN_LONG_FORM = 0x80;
	static constexpr uint32_t TOKEN_KIND_MASK = 0x7F;
	static constexpr int TOKEN_INDEX_SHIFT = 8;

	enum CompressMode {
		COMPRESS_NONE,
		COMPRESS_ZSTD,
	};

private:
	Vector<StringName> identifiers;
	Vector<Variant> constants;
	HashMap<int, int> token_lines;	 // Token index to the line that it starts.
	HashMap<int, int> token_columns; // Token index to its 1-based column on that line.
	Vector<Token> tokens;
	int current = 0;	  // The next stored token to serve.
	int current_line = 1; // The line of the latest line start served.
	bool multiline_mode = false;
	LocalVector<uint32_t> indent_stack;
	LocalVector<LocalVector<uint32_t>> indent_stack_stack;
	int pending_indents = 0; // Positive: indents to serve; negative: dedents.
	bool last_token_was_newline = false;

	Token synthesized_token(Token::Type p_type) const;

public:
	// Loads a compiled script's bytes; once, on a fresh reader. ERR_INVALID_DATA (or the
	// Variant reader's error for a bad constant) when the bytes are not a whole stream.
	Error set_code_buffer(const Vector<uint8_t> &p_buffer);

	// Tokenizes p_code into a compiled stream. Empty, with a report, when the text holds
	// more identifiers or constants than a token can index or a constant cannot be written.
	static Vector<uint8_t> parse_code_string(const String &p_code, CompressMode p_compress_mode);

	int get_cursor_line() const override { return 0; }
	int get_cursor_column() const override { return 0; }
	void set_cursor_position(int, int) override {}
	void set_multiline_mode(bool p_state) override { multiline_mode = p_state; }
	bool is_past_cursor() const override { return false; }
	void push_expression_indented_block() override;
	void pop_expression_indented_block() override;
	bool is_text() override { return false; }
	Token scan() override;
};
