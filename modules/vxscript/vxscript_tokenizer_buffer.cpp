// Reading a compiled script's token stream, and serving it with the line structure rebuilt.
//
// The loader walks the contents once with a cursor and the count of bytes left, held in 64
// bits so that no length or product can wrap. Tables are sized from their counts only as far
// as the bytes left could hold entries (an identifier or a constant takes at least 4 bytes,
// a token 5), so a forged count can neither overrun the input nor ask for more memory than a
// few times the input's size.

#include "modules/vxscript/vxscript_tokenizer_buffer.h"

#include "core/io/compression.h"
#include "core/io/marshalls.h"

namespace {

using Token = VXScriptTokenizer::Token;

// Zstandard cannot expand more than this: a block of at most 128 KiB costs at least a 3-byte
// header and one byte of content. A larger claimed size is a damaged header, refused before
// anything is allocated for it.
constexpr uint64_t ZSTD_MAX_EXPANSION = 128 * 1024 / 4;

constexpr int64_t CONTENTS_HEADER_SIZE = 20;
constexpr int64_t SHORT_TOKEN_SIZE = 5;
constexpr int64_t LONG_TOKEN_SIZE = 8;

bool token_indexes_identifier(Token::Type p_type) {
	return p_type == Token::TK_IDENTIFIER || p_type == Token::TK_ANNOTATION;
}

bool token_indexes_constant(Token::Type p_type) {
	return p_type == Token::TK_LITERAL || p_type == Token::TK_ERROR;
}

Token index_error_token(const char *p_message) {
	Token error(Token::TK_ERROR);
	error.literal = p_message;
	return error;
}

} // namespace

Error VXScriptTokenizerBuffer::set_code_buffer(const Vector<uint8_t> &p_buffer) {
	const uint8_t *buf = p_buffer.ptr();
	ERR_FAIL_COND_V(p_buffer.size() < 12 || p_buffer[0] != 'V' || p_buffer[1] != 'X' || p_buffer[2] != 'S' || p_buffer[3] != 'C', ERR_INVALID_DATA);
	// Every count below is a signed 32-bit number of bytes.
	ERR_FAIL_COND_V(p_buffer.size() > INT32_MAX, ERR_INVALID_DATA);

	const int32_t version = int32_t(decode_uint32(&buf[4]));
	ERR_FAIL_COND_V_MSG(version > 100, ERR_INVALID_DATA, "Binary VXScript is too recent! Please use a newer engine version.");

	const uint32_t stored_size = decode_uint32(&buf[8]);
	Vector<uint8_t> decompressed;
	const uint8_t *data = &buf[12];
	int64_t total_len = p_buffer.size() - 12;
	if (stored_size != 0) {
		ERR_FAIL_COND_V_MSG(stored_size > uint32_t(INT32_MAX) || uint64_t(stored_size) > uint64_t(total_len) * ZSTD_MAX_EXPANSION,
				ERR_INVALID_DATA, "Error decompressing VXScript tokenizer buffer.");
		const int32_t decompressed_size = int32_t(stored_size);
		ERR_FAIL_COND_V_MSG(decompressed.resize(decompressed_size) != OK, ERR_INVALID_DATA, "Error decompressing VXScript tokenizer buffer.");
		const int32_t result = Compression::decompress(decompressed.ptrw(), decompressed_size, data, int32_t(total_len), Compression::MODE_ZSTD);
		ERR_FAIL_COND_V_MSG(result != decompressed_size, ERR_INVALID_DATA, "Error decompressing VXScript tokenizer buffer.");
		data = decompressed.ptr();
		total_len = decompressed_size;
	}

	ERR_FAIL_COND_V(total_len < CONTENTS_HEADER_SIZE, ERR_INVALID_DATA);
	const uint32_t identifier_count = decode_uint32(&data[0]);
	const uint32_t constant_count = decode_uint32(&data[4]);
	const uint32_t token_line_count = decode_uint32(&data[8]);
	const uint32_t token_count = decode_uint32(&data[16]);
	const uint8_t *b = &data[CONTENTS_HEADER_SIZE];
	total_len -= CONTENTS_HEADER_SIZE;

	// Each identifier holds at least its 4-byte length.
	ERR_FAIL_COND_V(uint64_t(identifier_count) * 4 > uint64_t(total_len), ERR_INVALID_DATA);
	ERR_FAIL_COND_V(identifiers.resize(identifier_count) != OK, ERR_INVALID_DATA);
	LocalVector<char32_t> characters;
	for (uint32_t i = 0; i < identifier_count; i++) {
		ERR_FAIL_COND_V(total_len < 4, ERR_INVALID_DATA);
		// 64-bit, so that a forged length cannot wrap the product below.
		const uint64_t len = decode_uint32(b);
		b += 4;
		total_len -= 4;
		ERR_FAIL_COND_V((len * 4u) > (uint32_t)total_len, ERR_INVALID_DATA);
		characters.resize(uint32_t(len));
		uint32_t used = 0;
		for (; used < len; used++) {
			uint8_t bytes[4];
			for (int j = 0; j < 4; j++) {
				bytes[j] = b[used * 4 + j] ^ IDENTIFIER_SCRAMBLE;
			}
			const char32_t c = char32_t(decode_uint32(bytes));
			if (c == 0) {
				break;
			}
			characters[used] = c;
		}
		String name;
		name.copy_from_char32_range(characters.ptr(), used);
		identifiers.write[i] = StringName(name);
		b += len * 4;
		total_len -= int64_t(len * 4);
	}

	// Each constant takes at least a 4-byte Variant header.
	ERR_FAIL_COND_V(uint64_t(constant_count) * 4 > uint64_t(total_len), ERR_INVALID_DATA);
	ERR_FAIL_COND_V(constants.resize(constant_count) != OK, ERR_INVALID_DATA);
	for (uint32_t i = 0; i < constant_count; i++) {
		Variant value;
		int32_t used = 0;
		const Error err = decode_variant(value, b, int32_t(total_len), &used, false);
		if (err != OK) {
			return err;
		}
		// The reader may count the pad of a value cut at the very end; never step past it.
		ERR_FAIL_COND_V(used <= 0 || used > total_len, ERR_INVALID_DATA);
		constants.write[i] = value;
		b += used;
		total_len -= used;
	}

	for (uint32_t i = 0; i < token_line_count; i++) {
		ERR_FAIL_COND_V(total_len < 8, ERR_INVALID_DATA);
		token_lines[int(decode_uint32(b))] = int(decode_uint32(b + 4));
		b += 8;
		total_len -= 8;
	}
	for (uint32_t i = 0; i < token_line_count; i++) {
		ERR_FAIL_COND_V(total_len < 8, ERR_INVALID_DATA);
		token_columns[int(decode_uint32(b))] = int(decode_uint32(b + 4));
		b += 8;
		total_len -= 8;
	}

	// Sized no further than the bytes left could hold; a longer count fails on its first
	// missing token below, with the report of a cut stream.
	const uint32_t token_capacity = uint32_t(MIN(uint64_t(token_count), uint64_t(total_len) / SHORT_TOKEN_SIZE + 1));
	ERR_FAIL_COND_V(tokens.resize(token_capacity) != OK, ERR_INVALID_DATA);
	Token *token_slots = tokens.ptrw();
	// Every token of a kind shares one copy of the kind's name.
	Variant kind_names[Token::TK_MAX];
	for (uint32_t i = 0; i < token_count; i++) {
		const int64_t token_len = (total_len > 0 && (b[0] & TOKEN_LONG_FORM)) ? LONG_TOKEN_SIZE : SHORT_TOKEN_SIZE;
		ERR_FAIL_COND_V(total_len < token_len, ERR_INVALID_DATA);
		DEV_ASSERT(i < token_capacity);

		const uint32_t word = decode_uint32(b);
		Token token(Token::Type(word & TOKEN_KIND_MASK));
		ERR_FAIL_INDEX_V(token.type, Token::TK_MAX, ERR_INVALID_DATA);
		const int token_line = int(decode_uint32(b + ((word & TOKEN_LONG_FORM) ? 4 : 1)));
		token.start_line = token_line;
		token.end_line = token_line;
		Variant &kind_name = kind_names[token.type];
		if (kind_name.get_type() == Variant::NIL) {
			kind_name = token.type == Token::TK_CONST_NAN ? String("NAN") : String(get_token_name(token.type));
		}
		token.literal = kind_name;

		const uint32_t index = word >> TOKEN_INDEX_SHIFT;
		if (token_indexes_identifier(token.type)) {
			if (index >= uint32_t(identifiers.size())) {
				token = index_error_token("Identifier index out of bounds.");
			} else {
				token.literal = identifiers[index];
			}
		} else if (token_indexes_constant(token.type)) {
			if (index >= uint32_t(constants.size())) {
				token = index_error_token("Constant index out of bounds.");
			} else {
				token.literal = constants[index];
			}
		}
		token_slots[i] = token;
		b += token_len;
		total_len -= token_len;
	}

	ERR_FAIL_COND_V(total_len > 0, ERR_INVALID_DATA);
	return OK;
}

void VXScriptTokenizerBuffer::push_expression_indented_block() {
	indent_stack_stack.push_back(indent_stack);
}

void VXScriptTokenizerBuffer::pop_expression_indented_block() {
	ERR_FAIL_COND(indent_stack_stack.is_empty());
	indent_stack = indent_stack_stack[indent_stack_stack.size() - 1];
	indent_stack_stack.resize(indent_stack_stack.size() - 1);
}

Token VXScriptTokenizerBuffer::synthesized_token(Token::Type p_type) const {
	Token token(p_type);
	token.start_line = current_line;
	token.end_line = current_line;
	return token;
}

Token VXScriptTokenizerBuffer::scan() {
	const int token_count = int(tokens.size());
	// Serving the closing dedents restarts the scan once, so this loops at most twice.
	for (;;) {
		if (current >= token_count && !last_token_was_newline) {
			last_token_was_newline = true;
			return synthesized_token(Token::TK_NEWLINE);
		}
		if (pending_indents > 0) {
			pending_indents--;
			return synthesized_token(Token::TK_INDENT);
		}
		if (pending_indents < 0) {
			pending_indents++;
			return synthesized_token(Token::TK_DEDENT);
		}
		if (current >= token_count) {
			if (!indent_stack.is_empty()) {
				pending_indents -= int(indent_stack.size());
				indent_stack.clear();
				continue;
			}
			return Token(Token::TK_EOF);
		}

		if (!last_token_was_newline) {
			if (const int *starting_line = token_lines.getptr(current)) {
				current_line = *starting_line;
				if (!multiline_mode) {
					// A line start without a column entry does not occur in streams this
					// engine writes; it is read as unindented.
					const int *stored_column = token_columns.getptr(current);
					const uint32_t width = uint32_t(stored_column ? *stored_column : 1) - 1;
					uint32_t top = indent_stack.is_empty() ? 0 : indent_stack[indent_stack.size() - 1];
					if (top < width) {
						indent_stack.push_back(width);
						pending_indents++;
					} else {
						while (width < top) {
							pending_indents--;
							indent_stack.resize(indent_stack.size() - 1);
							if (indent_stack.is_empty()) {
								break;
							}
							top = indent_stack[indent_stack.size() - 1];
						}
					}
					last_token_was_newline = true;
					return synthesized_token(Token::TK_NEWLINE);
				}
			}
		}

		last_token_was_newline = false;
		return tokens[current++];
	}
}
