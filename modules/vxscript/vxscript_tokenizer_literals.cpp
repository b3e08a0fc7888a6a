// The text tokenizer's literal scanners: words (identifiers, keywords, true/false/null),
// numbers in bases 10, 16 and 2 with "_" separators, and the string forms (plain, raw with
// "r", StringName with "&", NodePath with "^", each with one or three quotes).
//
// Each is entered with the token's first code point already consumed. An error that leaves
// no value (a prefix without digits, an unterminated string) is the scan's result; an error
// inside a literal that still has a value (a bad escape, a misplaced separator) is queued
// and the literal is returned, built from what was read, so that one typo costs the parser
// one message and not a cascade.
//
// Identifier characters are XID_Start/XID_Continue of Unicode 16.0 from the core's generated
// tables; ASCII is answered without the table search, since nearly all script text is ASCII.

#include "modules/vxscript/vxscript_tokenizer.h"

#include "core/string/char_utils.h"
#include "core/string/node_path.h"
#include "core/variant/vformat.h"

namespace {

using Token = VXScriptTokenizer::Token;

bool is_word_continue_char(char32_t p_char) {
	return p_char < 0x80 ? is_ascii_identifier_char(p_char) : is_unicode_identifier_continue(p_char);
}

constexpr bool is_lead_surrogate(char32_t p_char) {
	return p_char >= 0xD800 && p_char <= 0xDBFF;
}

constexpr bool is_trail_surrogate(char32_t p_char) {
	return p_char >= 0xDC00 && p_char <= 0xDFFF;
}

} // namespace

Token VXScriptTokenizerText::scan_word() {
	while (is_word_continue_char(peek())) {
		advance_char();
	}
	const int word_length = int(current_char - token_start);
	const Token::Type kind = vxscript_tokenizer_internal::find_keyword(token_start, word_length);
	if (kind == Token::TK_IDENTIFIER) {
		return build_identifier_token();
	}
	if (kind == Token::TK_LITERAL) {
		switch (token_start[0]) {
			case 't':
				return build_literal_token(true);
			case 'f':
				return build_literal_token(false);
			default:
				return build_literal_token(Variant());
		}
	}
	Token keyword = build_token(kind);
	keyword.literal = keyword.source;
	last_token.literal = keyword.literal;
	return keyword;
}

Token VXScriptTokenizerText::scan_number() {
	int base = 10;
	bool has_decimal = false;
	bool has_exponent = false;
	bool has_error = false;
	bool needs_digits = false;
	bool (*is_base_digit)(char32_t) = is_digit;

	// Errors inside the number point at the one code point where they were found.
	const auto queue_here = [this](const String &p_message) {
		queue_error_at(p_message, column, column + 1);
	};
	// Digits of the current base and separators; two separators in a row are an error.
	const auto skip_digits = [&](bool (*p_is_digit)(char32_t)) {
		bool after_separator = false;
		while (p_is_digit(peek()) || peek() == '_') {
			if (peek() == '_') {
				if (after_separator) {
					queue_here("Multiple underscores cannot be adjacent in a numeric literal.");
				}
				after_separator = true;
			} else {
				needs_digits = false;
				after_separator = false;
			}
			advance_char();
		}
	};

	if ((current_char[-1] == '+' || current_char[-1] == '-') && peek() == '0') {
		advance_char();
	}
	const char32_t first = current_char[-1];
	if (first == '.') {
		has_decimal = true;
	} else if (first == '0') {
		const char32_t letter = peek();
		if (letter == 'x' || letter == 'X') {
			base = 16;
			is_base_digit = is_hex_digit;
		} else if (letter == 'b' || letter == 'B') {
			base = 2;
			is_base_digit = is_binary_digit;
		}
		if (base != 10) {
			advance_char();
			needs_digits = true;
			if (peek() == '_') {
				queue_here(vformat("Unexpected underscore after \"0%c\".", letter));
				has_error = true;
			}
		}
	}

	skip_digits(is_base_digit);

	bool read_exponent = base == 10;
	if (peek() == '.' && peek(1) != '.') {
		if (base == 16) {
			queue_here("Cannot use a decimal point in a hexadecimal number.");
			has_error = true;
			read_exponent = false;
		} else if (base == 2) {
			queue_here("Cannot use a decimal point in a binary number.");
			has_error = true;
			read_exponent = false;
		} else if (has_decimal) {
			queue_here("Cannot use a decimal point twice in a number.");
			has_error = true;
		} else {
			has_decimal = true;
			advance_char();
			if (peek() == '_') {
				queue_here("Unexpected underscore after decimal point.");
				has_error = true;
			}
			skip_digits(is_digit);
		}
	}

	if (read_exponent && (peek() == 'e' || peek() == 'E')) {
		has_exponent = true;
		advance_char();
		if (peek() == '+' || peek() == '-') {
			advance_char();
		}
		if (!is_digit(peek())) {
			queue_here("Expected exponent value after \"e\".");
		}
		skip_digits(is_digit);
	}

	if (needs_digits) {
		Token error = build_error_token(vformat("Expected %s digit after \"0%c\".", base == 16 ? "hexadecimal" : "binary", base == 16 ? 'x' : 'b'));
		error.start_column = column;
		error.leftmost_column = column;
		error.end_column = column + 1;
		error.rightmost_column = column + 1;
		return error;
	}

	if (!has_error && has_decimal && peek() == '.' && peek(1) != '.') {
		queue_here("Cannot use a decimal point twice in a number.");
	} else if (is_word_continue_char(peek())) {
		// XID_Continue holds every XID_Start character, so one test covers both.
		queue_error("Invalid numeric notation.");
	}

	String text;
	const char32_t *digits = token_start;
	// The converters of prefixed numbers take a "-" but no "+".
	if (base != 10 && digits[0] == '+') {
		digits++;
	}
	text.copy_from_char32_range(digits, current_char - digits);
	text = text.replace("_", "");
	if (base == 16) {
		return build_literal_token(text.hex_to_int());
	}
	if (base == 2) {
		return build_literal_token(text.bin_to_int());
	}
	if (has_decimal || has_exponent) {
		return build_literal_token(text.to_float());
	}
	return build_literal_token(String::to_int(text.get_data(), int(MIN(text.length(), int64_t(INT32_MAX)))));
}

Token VXScriptTokenizerText::scan_string() {
	enum StringKind {
		KIND_STRING,
		KIND_STRING_NAME,
		KIND_NODE_PATH,
	};
	const char32_t prefix = token_start[0];
	const bool is_raw = prefix == 'r';
	const StringKind kind = prefix == '&' ? KIND_STRING_NAME : (prefix == '^' ? KIND_NODE_PATH : KIND_STRING);
	// The callers step over a prefix's quote, so the opening quote is always just behind.
	const char32_t quote = current_char[-1];
	DEV_ASSERT(quote == '"' || quote == '\'');

	bool is_multiline = false;
	if (peek() == quote && peek(1) == quote) {
		advance_char();
		advance_char();
		is_multiline = true;
	}

	String result;
	char32_t pending_lead = 0; // A UTF-16 lead surrogate escape waiting for its trail.
	int lead_column = 0;
	const auto flush_lead = [&](const char *p_message) {
		if (pending_lead != 0) {
			Token error = build_error_token(p_message);
			error.start_column = lead_column;
			error.leftmost_column = lead_column;
			error_stack.push_back(error);
			pending_lead = 0;
		}
	};

	for (;;) {
		if (is_at_end()) {
			return build_error_token("Unterminated string.");
		}
		const char32_t c = peek();
		if (vxscript_tokenizer_internal::is_invisible_direction_control(c)) {
			if (is_raw) {
				queue_error_at("Invisible text direction control character present in the string, use regular string literal instead of r-string.", column, column + 1);
			} else {
				queue_error_at("Invisible text direction control character present in the string, escape it (\"\\u" + String::num_int64(c, 16) + "\") to avoid confusion.", column, column + 1);
			}
		}

		if (c == '\\') {
			advance_char();
			if (is_at_end()) {
				return build_error_token("Unterminated string.");
			}
			if (is_raw) {
				// Only a quote or a backslash after a backslash is special, and both keep it.
				const char32_t next = peek();
				result += '\\';
				if (next == quote || next == '\\') {
					advance_char();
					result += next;
				}
				continue;
			}

			const char32_t escape = advance_char();
			char32_t value = 0;
			bool has_value = true;
			switch (escape) {
				case '\n':
					start_new_line(false);
					has_value = false;
					break;
				case '\r':
					if (peek() == '\n') {
						advance_char();
						start_new_line(false);
						has_value = false;
						break;
					}
					queue_error_at("Invalid escape in string.", column - 2, column);
					has_value = false;
					break;
				case '"':
				case '\'':
				case '\\':
					value = escape;
					break;
				case 'a':
					value = 0x07;
					break;
				case 'b':
					value = 0x08;
					break;
				case 'f':
					value = 0x0C;
					break;
				case 'n':
					value = 0x0A;
					break;
				case 'r':
					value = 0x0D;
					break;
				case 't':
					value = 0x09;
					break;
				case 'v':
					value = 0x0B;
					break;
				case 'u':
				case 'U': {
					const int digit_count = escape == 'u' ? 4 : 6;
					for (int i = 0; i < digit_count; i++) {
						if (is_at_end()) {
							return build_error_token("Unterminated string.");
						}
						const int digit = hex_digit_value(peek());
						if (digit < 0) {
							queue_error_at("Invalid hexadecimal digit in unicode escape sequence.", column, column + 1);
							has_value = false;
							break;
						}
						value = (value << 4) | char32_t(digit);
						advance_char();
					}
				} break;
				default:
					queue_error_at("Invalid escape in string.", column - 2, column);
					has_value = false;
					break;
			}
			if (!has_value) {
				continue;
			}

			if (is_lead_surrogate(value)) {
				if (pending_lead == 0) {
					pending_lead = value;
					lead_column = column - 2;
				} else {
					lead_column = column - 2;
					flush_lead("Invalid UTF-16 sequence in string, unpaired lead surrogate.");
				}
			} else if (is_trail_surrogate(value)) {
				if (pending_lead != 0) {
					result += char32_t((pending_lead - 0xD800) * 0x400 + (value - 0xDC00) + 0x10000);
					pending_lead = 0;
				} else {
					Token error = build_error_token("Invalid UTF-16 sequence in string, unpaired trail surrogate.");
					error.start_column = column - 2;
					error.leftmost_column = column - 2;
					error_stack.push_back(error);
				}
			} else {
				flush_lead("Invalid UTF-16 sequence in string, unpaired lead surrogate.");
				result += value;
			}
			continue;
		}

		if (c == quote) {
			advance_char();
			if (!is_multiline) {
				break;
			}
			if (peek() == quote && peek(1) == quote) {
				advance_char();
				advance_char();
				break;
			}
			flush_lead("Invalid UTF-16 sequence in string, unpaired lead surrogate");
			result += quote;
			continue;
		}

		flush_lead("Invalid UTF-16 sequence in string, unpaired lead surrogate");
		result += c;
		advance_char();
		if (c == '\n') {
			start_new_line(false);
		}
	}
	flush_lead("Invalid UTF-16 sequence in string, unpaired lead surrogate");

	switch (kind) {
		case KIND_STRING_NAME:
			return build_literal_token(StringName(result));
		case KIND_NODE_PATH:
			return build_literal_token(NodePath(result));
		default:
			return build_literal_token(result);
	}
}
