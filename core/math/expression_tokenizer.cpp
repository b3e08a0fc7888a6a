// The Expression tokenizer: a hand-written scanner over the 32-bit characters of the text,
// one token per call, reading from the object's position so that the parser can step back
// by restoring it. Every loop consumes at least one character per round and stops at the
// end of the text (read as 0), so scanning is linear and can never run past the buffer.

#include "core/math/expression.h"

#include "core/math/math_defs.h"
#include "core/string/char_utils.h"
#include "core/variant/variant.h"

#include <cmath>
#include <limits>

namespace {

// Indexed directly by TokenType, so the entries must stay in the order of the enum. The array is
// sized by TK_MAX: a surplus name does not compile, but a missing one leaves a null pointer at the
// end, and a swapped pair goes unnoticed.
const char *const expression_token_names[Expression::TK_MAX] = {
	"CURLY BRACKET OPEN",
	"CURLY BRACKET CLOSE",
	"BRACKET OPEN",
	"BRACKET CLOSE",
	"PARENTHESIS OPEN",
	"PARENTHESIS CLOSE",
	"IDENTIFIER",
	"BUILTIN FUNC",
	"SELF",
	"CONSTANT",
	"BASIC TYPE",
	"COLON",
	"COMMA",
	"PERIOD",
	"OP IN",
	"OP EQUAL",
	"OP NOT EQUAL",
	"OP LESS",
	"OP LESS EQUAL",
	"OP GREATER",
	"OP GREATER EQUAL",
	"OP AND",
	"OP OR",
	"OP NOT",
	"OP ADD",
	"OP SUB",
	"OP MUL",
	"OP DIV",
	"OP MOD",
	"OP POW",
	"OP SHIFT LEFT",
	"OP SHIFT RIGHT",
	"OP BIT AND",
	"OP BIT OR",
	"OP BIT XOR",
	"OP BIT INVERT",
	"OP INPUT",
	"EOF",
	"ERROR",
};

bool expression_is_digit(char32_t p_char) {
	return p_char >= '0' && p_char <= '9';
}

// The value of a hexadecimal digit, or -1.
int32_t expression_hex_value(char32_t p_char) {
	if (p_char >= '0' && p_char <= '9') {
		return int32_t(p_char - '0');
	}
	if (p_char >= 'a' && p_char <= 'f') {
		return int32_t(p_char - 'a') + 10;
	}
	if (p_char >= 'A' && p_char <= 'F') {
		return int32_t(p_char - 'A') + 10;
	}
	return -1;
}

} // namespace

const char *Expression::get_token_name(TokenType p_type) {
	// TK_MAX is itself out of range here, since it counts the tokens and has no name in the table.
	ERR_FAIL_INDEX_V(int32_t(p_type), int32_t(TK_MAX), "");
	return expression_token_names[p_type];
}

// Keeps the first error only. Later calls return without touching the text, so the message
// describes the place where scanning first went wrong.
void Expression::_set_error(const String &p_err) {
	if (error_set) {
		return;
	}
	error_str = p_err;
	error_set = true;
}

// Returns 0 at the end without advancing. A caller that steps back with str_ofs-- must therefore
// rule out that case first, or it would give back a character it never read.
char32_t Expression::_next_char() {
	if (str_ofs >= expression.length()) {
		return 0;
	}
	return expression[str_ofs++];
}

char32_t Expression::_peek_char() const {
	return str_ofs < expression.length() ? expression[str_ofs] : 0;
}

// Returns from the function that uses it, which must have r_token in scope and return an Error.
// The do/while wrapper makes it a single statement, so it fits under an if without braces.
#define EXPRESSION_FAIL(m_message) \
	do {                           \
		_set_error(m_message);     \
		r_token.type = TK_ERROR;   \
		return ERR_PARSE_ERROR;    \
	} while (0)

Error Expression::_get_token(Token &r_token) {
	// Cleared up front because operators and brackets set only the type; a reused token would
	// otherwise still carry the value of the one before.
	r_token.value = Variant();
	while (true) {
		if (str_ofs >= expression.length()) {
			r_token.type = TK_EOF;
			return OK;
		}
		const char32_t c = _next_char();
		// The second character of a two-character operator is consumed only when it matches.
		auto take_if = [this](char32_t p_second) {
			if (_peek_char() == p_second) {
				str_ofs++;
				return true;
			}
			return false;
		};
		switch (c) {
			case 0:
				r_token.type = TK_EOF;
				return OK;
			case '{':
				r_token.type = TK_CURLY_BRACKET_OPEN;
				return OK;
			case '}':
				r_token.type = TK_CURLY_BRACKET_CLOSE;
				return OK;
			case '[':
				r_token.type = TK_BRACKET_OPEN;
				return OK;
			case ']':
				r_token.type = TK_BRACKET_CLOSE;
				return OK;
			case '(':
				r_token.type = TK_PARENTHESIS_OPEN;
				return OK;
			case ')':
				r_token.type = TK_PARENTHESIS_CLOSE;
				return OK;
			case ',':
				r_token.type = TK_COMMA;
				return OK;
			case ':':
				r_token.type = TK_COLON;
				return OK;
			case '+':
				r_token.type = TK_OP_ADD;
				return OK;
			case '-':
				r_token.type = TK_OP_SUB;
				return OK;
			case '/':
				r_token.type = TK_OP_DIV;
				return OK;
			case '%':
				r_token.type = TK_OP_MOD;
				return OK;
			case '^':
				r_token.type = TK_OP_BIT_XOR;
				return OK;
			case '~':
				r_token.type = TK_OP_BIT_INVERT;
				return OK;
			case '*':
				r_token.type = take_if('*') ? TK_OP_POW : TK_OP_MUL;
				return OK;
			case '!':
				r_token.type = take_if('=') ? TK_OP_NOT_EQUAL : TK_OP_NOT;
				return OK;
			case '<':
				// A failed take_if consumes nothing, so the second test sees the same character.
				// "<<" fails on '=', then matches '<' and gives a shift; "<5" fails both and
				// leaves the 5 for the next token.
				r_token.type = take_if('=') ? TK_OP_LESS_EQUAL : (take_if('<') ? TK_OP_SHIFT_LEFT : TK_OP_LESS);
				return OK;
			case '>':
				r_token.type = take_if('=') ? TK_OP_GREATER_EQUAL : (take_if('>') ? TK_OP_SHIFT_RIGHT : TK_OP_GREATER);
				return OK;
			case '&':
				r_token.type = take_if('&') ? TK_OP_AND : TK_OP_BIT_AND;
				return OK;
			case '|':
				r_token.type = take_if('|') ? TK_OP_OR : TK_OP_BIT_OR;
				return OK;
			case '=':
				// There is no assignment operator, so a lone '=' is an error.
				if (_next_char() != '=') {
					EXPRESSION_FAIL("Expected '='");
				}
				r_token.type = TK_OP_EQUAL;
				return OK;
			case '$': {
				if (!expression_is_digit(_peek_char())) {
					EXPRESSION_FAIL("Expected number after '$'");
				}
				// Wraps modulo 2^32 like the 32-bit index it becomes; unsigned, so no overflow.
				uint32_t index = 0;
				// "$12" goes 0, 1, 12. "$4294967297" wraps to 1.
				while (expression_is_digit(_peek_char())) {
					index = index * 10u + uint32_t(_next_char() - '0');
				}
				r_token.type = TK_INPUT;
				r_token.value = int64_t(int32_t(index));
				return OK;
			}
			case '"':
			case '\'':
				return _scan_string(c, r_token);
			default:
				break;
		}
		if (c <= 32) {
			continue; // Space and the control characters below it.
		}
		// Must come before the test for a lone period: the peek makes ".5" a number, while the '.'
		// in "a.b" falls through to TK_PERIOD.
		if (expression_is_digit(c) || (c == '.' && expression_is_digit(_peek_char()))) {
			return _scan_number(c, r_token);
		}
		if (is_unicode_identifier_start(c)) {
			return _scan_word(c, r_token);
		}
		if (c == '.') {
			r_token.type = TK_PERIOD;
			return OK;
		}
		EXPRESSION_FAIL("Unexpected character.");
	}
}

// The opening quote is already consumed, and only the same quote closes the string, so "it's" in
// double quotes needs no escape.
Error Expression::_scan_string(char32_t p_quote, Token &r_token) {
	String str;
	char32_t prev_lead = 0; // A pending UTF-16 lead surrogate from an escape.
	while (true) {
		char32_t ch = _next_char();
		if (ch == 0) {
			EXPRESSION_FAIL("Unterminated String");
		}
		if (ch == p_quote) {
			if (prev_lead != 0) {
				EXPRESSION_FAIL("Invalid UTF-16 sequence in string, unpaired lead surrogate");
			}
			r_token.type = TK_CONSTANT;
			r_token.value = str;
			return OK;
		}
		// Ordinary characters are copied as they are. They cannot complete a surrogate pair, as
		// both halves have to be written as escapes.
		if (ch != '\\') {
			if (prev_lead != 0) {
				EXPRESSION_FAIL("Invalid UTF-16 sequence in string, unpaired lead surrogate");
			}
			str += ch;
			continue;
		}
		const char32_t next = _next_char();
		char32_t res = 0;
		switch (next) {
			case 0:
				EXPRESSION_FAIL("Unterminated String");
			case 'b':
				res = 8;
				break;
			case 't':
				res = 9;
				break;
			case 'n':
				res = 10;
				break;
			case 'f':
				res = 12;
				break;
			case 'r':
				res = 13;
				break;
			case 'u':
			case 'U': {
				const int32_t digits = next == 'u' ? 4 : 6;
				for (int32_t j = 0; j < digits; j++) {
					const char32_t h = _next_char();
					if (h == 0) {
						EXPRESSION_FAIL("Unterminated String");
					}
					const int32_t v = expression_hex_value(h);
					if (v < 0) {
						EXPRESSION_FAIL("Malformed hex constant in string");
					}
					res = (res << 4) | char32_t(v);
				}
			} break;
			default:
				// Any other escaped character stands for itself, which is what makes \\, \" and \'
				// work.
				res = next;
				break;
		}
		if (res >= 0xd800 && res <= 0xdbff) {
			if (prev_lead != 0) {
				EXPRESSION_FAIL("Invalid UTF-16 sequence in string, unpaired lead surrogate");
			}
			prev_lead = res;
			continue;
		}
		if (res >= 0xdc00 && res <= 0xdfff) {
			if (prev_lead == 0) {
				EXPRESSION_FAIL("Invalid UTF-16 sequence in string, unpaired trail surrogate");
			}
			res = 0x10000 + ((prev_lead - 0xd800) << 10) + (res - 0xdc00);
			prev_lead = 0;
		} else if (prev_lead != 0) {
			EXPRESSION_FAIL("Invalid UTF-16 sequence in string, unpaired lead surrogate");
		}
		str += res;
	}
}

// A state machine that judges each character before appending it to num. The character that ends
// the number is never appended, and the flags gathered on the way choose the conversion at the
// end.
Error Expression::_scan_number(char32_t p_first, Token &r_token) {
	enum State {
		READING_INT,
		READING_HEX,
		READING_BIN,
		READING_DEC,
		READING_EXP,
		READING_DONE,
	};
	String num;
	State state = READING_INT;
	bool is_float = false;
	bool hex_seen = false;
	bool bin_seen = false;
	bool exp_sign = false;
	bool exp_digit = false;
	char32_t c = p_first;
	bool first = true;
	while (true) {
		const bool digit = expression_is_digit(c);
		switch (state) {
			case READING_INT:
				if (digit) {
					// Only a leading 0 can open a prefix. The letter is peeked, not read: this
					// round still appends the 0, and the next one meets the letter in its new
					// state.
					if (first && c == '0') {
						const char32_t peeked = _peek_char();
						if (peeked == 'x' || peeked == 'X') {
							state = READING_HEX;
						} else if (peeked == 'b' || peeked == 'B') {
							state = READING_BIN;
						}
					}
				} else if (c == '.') {
					is_float = true;
					state = READING_DEC;
				} else if (c == 'e' || c == 'E') {
					is_float = true;
					state = READING_EXP;
				} else {
					state = READING_DONE;
				}
				break;
			case READING_HEX:
				// The first x is the prefix; a second one ends the number. An 'e' counts as a
				// digit here, so "0x1e" is the integer 30 and not an exponent.
				if ((c == 'x' || c == 'X') && !hex_seen) {
					hex_seen = true;
				} else if (!hex_seen || expression_hex_value(c) < 0) {
					state = READING_DONE;
				}
				break;
			case READING_BIN:
				if ((c == 'b' || c == 'B') && !bin_seen) {
					bin_seen = true;
				} else if (!bin_seen || (c != '0' && c != '1')) {
					// "0b102" ends before the 2, which then starts a token of its own.
					state = READING_DONE;
				}
				break;
			case READING_DEC:
				// A second period ends the number, so "1.2.3" scans as 1.2 followed by .3.
				if (!digit) {
					if (c == 'e' || c == 'E') {
						state = READING_EXP;
					} else {
						state = READING_DONE;
					}
				}
				break;
			case READING_EXP:
				if (digit) {
					exp_digit = true;
				} else if ((c == '+' || c == '-') && !exp_sign && !exp_digit) {
					exp_sign = true;
				} else {
					state = READING_DONE;
				}
				break;
			case READING_DONE:
				break;
		}
		if (state == READING_DONE) {
			// At the end of the text nothing was consumed, so stepping back would scan the last
			// digit again.
			if (c != 0) {
				str_ofs--; // Gives the character back: it starts the next token.
			}
			break;
		}
		num += c;
		first = false;
		c = _next_char();
	}

	r_token.type = TK_CONSTANT;
	if (is_float) {
		r_token.value = num.to_float();
	} else if (bin_seen) {
		r_token.value = num.bin_to_int();
	} else if (hex_seen) {
		r_token.value = num.hex_to_int();
	} else {
		r_token.value = num.to_int();
	}
	return OK;
}

// Collects the whole word before comparing, so "input" is an identifier and not "in" followed by
// "put". The comparisons are case-sensitive: "PI" is a constant, "pi" is not.
Error Expression::_scan_word(char32_t p_first, Token &r_token) {
	String id = String::chr(p_first);
	while (true) {
		const char32_t c = _next_char();
		if (c == 0 && str_ofs >= expression.length()) {
			break; // Ended at the end of the text: nothing was read, nothing to give back.
		}
		if (!is_unicode_identifier_continue(c)) {
			str_ofs--;
			break;
		}
		id += c;
	}

	r_token.type = TK_CONSTANT;
	if (id == "in") {
		r_token.type = TK_OP_IN;
	} else if (id == "null") {
		r_token.value = Variant();
	} else if (id == "true") {
		r_token.value = true;
	} else if (id == "false") {
		r_token.value = false;
	} else if (id == "PI") {
		r_token.value = Math_PI;
	} else if (id == "TAU") {
		r_token.value = Math_TAU;
	} else if (id == "INF") {
		r_token.value = std::numeric_limits<double>::infinity();
	} else if (id == "NAN") {
		r_token.value = std::numeric_limits<double>::quiet_NaN();
	} else if (id == "not") {
		r_token.type = TK_OP_NOT;
	} else if (id == "or") {
		r_token.type = TK_OP_OR;
	} else if (id == "and") {
		r_token.type = TK_OP_AND;
	} else if (id == "self") {
		r_token.type = TK_SELF;
	} else {
		// The order sets the precedence: a type name wins over a utility function, and a word that
		// is neither becomes an identifier without any error here.
		const Variant::Type type = Variant::type_from_name(id);
		if (type != Variant::VARIANT_MAX) {
			r_token.type = TK_BASIC_TYPE;
			r_token.value = int64_t(type);
		} else if (Variant::has_utility_function(id)) {
			r_token.type = TK_BUILTIN_FUNC;
			r_token.value = id;
		} else {
			r_token.type = TK_IDENTIFIER;
			r_token.value = id;
		}
	}
	return OK;
}

#undef EXPRESSION_FAIL
