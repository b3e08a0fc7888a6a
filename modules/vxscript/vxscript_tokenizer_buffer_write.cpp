// Writing a compiled script's token stream from source text.
//
// The text tokenizer runs over the whole source; newlines, indentation and the end are not
// stored, only the first real token of every line with its line and the line's indentation
// level (followed through the indent and dedent tokens), from which the reader rebuilds them. Error tokens are stored like literals (their message is a constant)
// and never start a line, so that a damaged script reports the same errors when it is
// loaded compiled, without its indentation being read from where an error was found.
// Identifiers and constants are stored once each and referred to by index.

#include "modules/vxscript/vxscript_tokenizer_buffer.h"

#include "core/io/compression.h"
#include "core/io/marshalls.h"

#include <cstring>

namespace {

using Token = VXScriptTokenizer::Token;

// Table indexes travel in the 24 upper bits of a token's first word.
constexpr uint32_t MAX_TABLE_INDEX = (1u << 24) - 1;

void append_uint32(LocalVector<uint8_t> &r_out, uint32_t p_value) {
	uint8_t bytes[4];
	encode_uint32(p_value, bytes);
	for (uint8_t byte : bytes) {
		r_out.push_back(byte);
	}
}

// Constants are shared by equal values, but -0.0 and 0.0 compare equal and are not the same
// literal: floats are one constant only when their bits are.
struct ConstantComparator {
	static bool compare(const Variant &p_lhs, const Variant &p_rhs) {
		if (p_lhs.get_type() == Variant::FLOAT && p_rhs.get_type() == Variant::FLOAT) {
			const double lhs = p_lhs;
			const double rhs = p_rhs;
			return memcmp(&lhs, &rhs, sizeof(double)) == 0;
		}
		return p_lhs.hash_compare(p_rhs);
	}
};

} // namespace

Vector<uint8_t> VXScriptTokenizerBuffer::parse_code_string(const String &p_code, CompressMode p_compress_mode) {
	HashMap<StringName, uint32_t> identifier_map;
	Vector<StringName> identifier_list;
	HashMap<Variant, uint32_t, VariantHasher, ConstantComparator> constant_map;
	Vector<Variant> constant_list;
	LocalVector<Token> stored;
	LocalVector<uint32_t> line_starts;	 // Indexes into `stored` of each line's first token.
	LocalVector<int> line_start_columns; // Each line's indentation width plus one.
	LocalVector<int> indent_levels;		 // The widths the text tokenizer has open.

	VXScriptTokenizerText tokenizer;
	tokenizer.set_source_code(p_code);
	bool at_line_start = true;
	for (Token token = tokenizer.scan(); token.type != Token::TK_EOF; token = tokenizer.scan()) {
		switch (token.type) {
			case Token::TK_NEWLINE:
				at_line_start = true;
				continue;
			case Token::TK_INDENT:
				// The indent ends where the line's first code point starts.
				indent_levels.push_back(token.end_column - 1);
				continue;
			case Token::TK_DEDENT:
				if (!indent_levels.is_empty()) {
					indent_levels.resize(indent_levels.size() - 1);
				}
				continue;
			case Token::TK_IDENTIFIER:
			case Token::TK_ANNOTATION: {
				const StringName name = token.literal;
				if (!identifier_map.has(name)) {
					ERR_FAIL_COND_V_MSG(uint32_t(identifier_list.size()) > MAX_TABLE_INDEX, Vector<uint8_t>(), "Too many identifiers to write a compiled script.");
					identifier_map.insert(name, uint32_t(identifier_list.size()));
					identifier_list.push_back(name);
				}
			} break;
			case Token::TK_LITERAL:
			case Token::TK_ERROR:
				if (!constant_map.has(token.literal)) {
					ERR_FAIL_COND_V_MSG(uint32_t(constant_list.size()) > MAX_TABLE_INDEX, Vector<uint8_t>(), "Too many constants to write a compiled script.");
					constant_map.insert(token.literal, uint32_t(constant_list.size()));
					constant_list.push_back(token.literal);
				}
				break;
			default:
				break;
		}
		if (at_line_start && token.type != Token::TK_ERROR) {
			line_starts.push_back(stored.size());
			// The level, not the token's own column: a line may open with a backslash and
			// continue further left.
			line_start_columns.push_back((indent_levels.is_empty() ? 0 : indent_levels[indent_levels.size() - 1]) + 1);
			at_line_start = false;
		}
		stored.push_back(token);
	}

	LocalVector<uint8_t> contents;
	append_uint32(contents, uint32_t(identifier_list.size()));
	append_uint32(contents, uint32_t(constant_list.size()));
	append_uint32(contents, line_starts.size());
	append_uint32(contents, 0); // Reserved.
	append_uint32(contents, stored.size());

	for (const StringName &name : identifier_list) {
		const String text = name;
		append_uint32(contents, uint32_t(text.length()));
		for (int64_t i = 0; i < text.length(); i++) {
			uint8_t bytes[4];
			encode_uint32(uint32_t(text[i]), bytes);
			for (uint8_t byte : bytes) {
				contents.push_back(byte ^ IDENTIFIER_SCRAMBLE);
			}
		}
	}

	for (const Variant &constant : constant_list) {
		int32_t len = 0;
		ERR_FAIL_COND_V_MSG(encode_variant(constant, nullptr, len) != OK, Vector<uint8_t>(), "A constant of the script cannot be written.");
		const uint32_t offset = contents.size();
		contents.resize(offset + uint32_t(len));
		encode_variant(constant, &contents[offset], len);
	}

	for (uint32_t index : line_starts) {
		append_uint32(contents, index);
		append_uint32(contents, uint32_t(stored[index].start_line));
	}
	for (uint32_t i = 0; i < line_starts.size(); i++) {
		append_uint32(contents, line_starts[i]);
		append_uint32(contents, uint32_t(line_start_columns[i]));
	}

	for (const Token &token : stored) {
		uint32_t word = uint32_t(token.type);
		if (token.type == Token::TK_IDENTIFIER || token.type == Token::TK_ANNOTATION) {
			word |= TOKEN_LONG_FORM | (identifier_map[token.literal] << TOKEN_INDEX_SHIFT);
		} else if (token.type == Token::TK_LITERAL || token.type == Token::TK_ERROR) {
			word |= TOKEN_LONG_FORM | (constant_map[token.literal] << TOKEN_INDEX_SHIFT);
		}
		if (word & TOKEN_LONG_FORM) {
			append_uint32(contents, word);
		} else {
			contents.push_back(uint8_t(word));
		}
		append_uint32(contents, uint32_t(token.start_line));
	}

	ERR_FAIL_COND_V_MSG(contents.size() > uint32_t(INT32_MAX - 12), Vector<uint8_t>(), "The script is too large to write compiled.");
	Vector<uint8_t> file;
	uint8_t header[12] = { 'V', 'X', 'S', 'C' };
	encode_uint32(TOKENIZER_VERSION, &header[4]);
	if (p_compress_mode == COMPRESS_NONE || contents.is_empty()) {
		encode_uint32(0, &header[8]);
		file.resize(12 + int64_t(contents.size()));
		memcpy(file.ptrw(), header, 12);
		if (!contents.is_empty()) {
			memcpy(file.ptrw() + 12, contents.ptr(), contents.size());
		}
		return file;
	}
	const int32_t plain_size = int32_t(contents.size());
	const int32_t bound = Compression::get_max_compressed_buffer_size(plain_size, Compression::MODE_ZSTD);
	ERR_FAIL_COND_V(bound < 0, Vector<uint8_t>());
	encode_uint32(uint32_t(plain_size), &header[8]);
	file.resize(12 + int64_t(bound));
	memcpy(file.ptrw(), header, 12);
	const int32_t packed = Compression::compress(file.ptrw() + 12, contents.ptr(), plain_size, Compression::MODE_ZSTD);
	ERR_FAIL_COND_V_MSG(packed < 0, Vector<uint8_t>(), "Compressing the compiled script failed.");
	file.resize(12 + int64_t(packed));
	return file;
}
