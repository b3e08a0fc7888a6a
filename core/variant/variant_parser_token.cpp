// The lower layer of the text value reader: read-ahead character streams and the tokenizer.
// Streams refill in blocks of 2048 characters so the tokenizer's per-character read is an
// array access; the tokenizer keeps no state of its own beyond the stream's one pushed-back
// character, which is how an identifier or number hands back the character that ended it.
// Strings are read here with their escapes, including UTF-16 surrogate pairs written as two
// \u escapes, which are joined into one character.

#include "core/variant/variant_parser.h"

#include "core/math/color.h"
#include "core/os/error_macros.h"

// Indexed by token type when _parse_value reports an unexpected token, so the order here has to
// follow the TokenType enum.
const char *VariantParser::token_name[VariantParser::TK_MAX] = {
	"'{'",
	"'}'",
	"'['",
	"']'",
	"'('",
	"')'",
	"identifier",
	"string",
	"string_name",
	"number",
	"color",
	"':'",
	"','",
	"'.'",
	"'='",
	"EOF",
	"ERROR",
};

// Hands out buffered characters and refills when they run out. The end is reported as a 0
// character with eof raised, and a call after that asks the source again and gets the same answer
// while the source stays empty.
char32_t VariantParser::Stream::get_char() {
	if (readahead_pointer < readahead_filled) {
		return readahead_buffer[readahead_pointer++];
	}
	// Without read-ahead a single character is requested, so the source stands right after the
	// character handed out.
	readahead_filled = _read_buffer(readahead_buffer, readahead_enabled ? uint32_t(READAHEAD_SIZE) : 1u);
	if (readahead_filled == 0) {
		readahead_pointer = 1;
		eof = true;
		return 0;
	}
	readahead_pointer = 1;
	return readahead_buffer[0];
}

// With read-ahead the source may be used up while its last block is still being handed out, so the
// answer comes from the flag that get_char raises on an empty refill, not from the source.
bool VariantParser::Stream::is_eof() const {
	return readahead_enabled ? eof : _is_eof();
}

uint32_t VariantParser::StreamString::_read_buffer(char32_t *p_buffer, uint32_t p_num_chars) {
	ERR_FAIL_COND_V(!p_num_chars, 0);
	ERR_FAIL_NULL_V(p_buffer, 0);
	const int64_t available = MAX(int64_t(source.length()) - int64_t(pos), int64_t(0));
	const char32_t *src = source.ptr();
	// A full block gets no terminator, as there is no slot left for one. The shorter path below
	// has room, since available is then less than p_num_chars.
	if (available >= int64_t(p_num_chars)) {
		for (uint32_t i = 0; i < p_num_chars; i++) {
			p_buffer[i] = src[pos + i];
		}
		pos += int32_t(p_num_chars);
		return p_num_chars;
	}
	for (int64_t i = 0; i < available; i++) {
		p_buffer[i] = src[pos + i];
	}
	pos += int32_t(available);
	// The terminator stops a reader that looks one past the count.
	p_buffer[available] = 0;
	return uint32_t(available);
}

bool VariantParser::StreamString::_is_eof() const {
	return pos > source.length();
}

namespace {

bool vp_tok_is_hex(char32_t p_c) {
	return (p_c >= '0' && p_c <= '9') || (p_c >= 'a' && p_c <= 'f') || (p_c >= 'A' && p_c <= 'F');
}

uint32_t vp_tok_hex_value(char32_t p_c) {
	if (p_c >= '0' && p_c <= '9') {
		return uint32_t(p_c - '0');
	}
	if (p_c >= 'a' && p_c <= 'f') {
		return uint32_t(p_c - 'a' + 10);
	}
	return uint32_t(p_c - 'A' + 10);
}

bool vp_tok_is_ident_char(char32_t p_c) {
	return (p_c >= 'A' && p_c <= 'Z') || (p_c >= 'a' && p_c <= 'z') || (p_c >= '0' && p_c <= '9') || p_c == '_';
}

// Sets the token type as well as the error code, because several callers ignore get_token's return
// value and notice the failure by finding a type they did not expect.
Error vp_tok_fail(VariantParser::Token &r_token, String &r_err_str, const char *p_message) {
	r_err_str = p_message;
	r_token.type = VariantParser::TK_ERROR;
	return ERR_PARSE_ERROR;
}

// Reads a quoted string after its opening quote.
Error vp_tok_read_string(VariantParser::Stream *p_stream, String &r_str, int32_t &r_line, VariantParser::Token &r_token, String &r_err_str) {
	static const char *UNPAIRED_LEAD = "Invalid UTF-16 sequence in string, unpaired lead surrogate";
	char32_t lead = 0;
	while (true) {
		char32_t ch = p_stream->get_char();
		if (ch == 0) {
			return vp_tok_fail(r_token, r_err_str, "Unterminated string");
		}
		if (ch == '"') {
			if (lead) {
				return vp_tok_fail(r_token, r_err_str, UNPAIRED_LEAD);
			}
			return OK;
		}
		if (ch == '\\') {
			const char32_t next = p_stream->get_char();
			if (next == 0) {
				return vp_tok_fail(r_token, r_err_str, "Unterminated string");
			}
			char32_t res = 0;
			bool named = true;
			switch (next) {
				// The writer escapes bell and vertical tab too (as every StringName, NodePath
				// and PackedStringArray element goes through the C escape), so they must
				// read back as those characters and not as the letters.
				case 'a':
					res = 7;
					break;
				case 'v':
					res = 11;
					break;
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
					// Numeric escapes go on to the surrogate checks below, which the named ones
					// skip.
					named = false;
					const int32_t digits = next == 'u' ? 4 : 6;
					for (int32_t j = 0; j < digits; j++) {
						const char32_t c = p_stream->get_char();
						if (c == 0) {
							return vp_tok_fail(r_token, r_err_str, "Unterminated string");
						}
						if (!vp_tok_is_hex(c)) {
							return vp_tok_fail(r_token, r_err_str, "Malformed hex constant in string");
						}
						res = (res << 4) | vp_tok_hex_value(c);
					}
				} break;
				default:
					named = false;
					res = next;
					break;
			}
			if (named) {
				if (lead) {
					return vp_tok_fail(r_token, r_err_str, UNPAIRED_LEAD);
				}
				r_str += res;
				continue;
			}
			if (res >= 0xd800 && res <= 0xdbff) {
				if (lead) {
					return vp_tok_fail(r_token, r_err_str, UNPAIRED_LEAD);
				}
				lead = res;
				continue;
			}
			if (res >= 0xdc00 && res <= 0xdfff) {
				if (!lead) {
					return vp_tok_fail(r_token, r_err_str, "Invalid UTF-16 sequence in string, unpaired trail surrogate");
				}
				// Takes both surrogate bases off and adds 0x10000 in one step. For D83D and DE00:
				// 0x360F400 + 0xDE00 - 0x35FDC00 = 0x1F600.
				res = (lead << 10UL) + res - ((0xd800 << 10UL) + 0xdc00 - 0x10000);
				lead = 0;
				r_str += res;
				continue;
			}
			if (lead) {
				return vp_tok_fail(r_token, r_err_str, UNPAIRED_LEAD);
			}
			r_str += res;
			continue;
		}
		if (lead) {
			return vp_tok_fail(r_token, r_err_str, UNPAIRED_LEAD);
		}
		// A string may span lines, so its raw newlines count towards r_line.
		if (ch == '\n') {
			r_line++;
		}
		r_str += ch;
	}
}

} // namespace

// Reads one token, skipping blanks and ";" comments. The end of the text is a TK_EOF token
// returned with OK; an error code comes from a malformed string or a character that starts no
// token.
Error VariantParser::get_token(Stream *p_stream, Token &r_token, int32_t &r_line, String &r_err_str) {
	while (true) {
		char32_t cchar;
		// A saved value of 0 means nothing was pushed back. A number or identifier that runs into
		// the end therefore stores 0, and the next call meets the end through the stream.
		if (p_stream->saved) {
			cchar = p_stream->saved;
			p_stream->saved = 0;
		} else {
			cchar = p_stream->get_char();
			if (p_stream->is_eof()) {
				r_token.type = TK_EOF;
				return OK;
			}
		}

		switch (cchar) {
			case 0:
				r_token.type = TK_EOF;
				return OK;
			case '\n':
				r_line++;
				continue;
			case ';': {
				while (true) {
					const char32_t ch = p_stream->get_char();
					if (p_stream->is_eof()) {
						r_token.type = TK_EOF;
						return OK;
					}
					if (ch == '\n') {
						r_line++;
						break;
					}
				}
				continue;
			}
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
			case ':':
				r_token.type = TK_COLON;
				return OK;
			case ',':
				r_token.type = TK_COMMA;
				return OK;
			case '.':
				r_token.type = TK_PERIOD;
				return OK;
			case '=':
				r_token.type = TK_EQUAL;
				return OK;
			case '#': {
				String code = "#";
				while (true) {
					const char32_t ch = p_stream->get_char();
					if (p_stream->is_eof()) {
						r_token.type = TK_EOF;
						return OK;
					}
					if (!vp_tok_is_hex(ch)) {
						// The character after the digits is handed back, so in "#ff0000, 1" the
						// comma is still there for the list reader.
						p_stream->saved = ch;
						break;
					}
					code += ch;
				}
				r_token.value = Color::html(code);
				r_token.type = TK_COLOR;
				return OK;
			}
			case '"': {
				String str;
				const Error err = vp_tok_read_string(p_stream, str, r_line, r_token, r_err_str);
				if (err) {
					return err;
				}
				r_token.type = TK_STRING;
				r_token.value = str;
				return OK;
			}
			case '&':
			// Both prefixes give the same string name token.
			case '@': {
				if (p_stream->get_char() != '"') {
					return vp_tok_fail(r_token, r_err_str, "Expected '\"' after '&'");
				}
				String str;
				const Error err = vp_tok_read_string(p_stream, str, r_line, r_token, r_err_str);
				if (err) {
					return err;
				}
				r_token.type = TK_STRING_NAME;
				r_token.value = StringName(str);
				return OK;
			}
			default: {
				// Newlines were taken by their own case above, so no line is lost here.
				if (cchar <= 32) {
					continue;
				}
				// A small state machine: integer digits, then an optional fraction, then an
				// optional exponent. "1.5e-3" passes through all three. A leading "+" does not
				// start a number.
				if (cchar == '-' || (cchar >= '0' && cchar <= '9')) {
					String num;
					enum { READING_INT,
						READING_FRAC,
						READING_EXP } reading = READING_INT;
					bool is_float = false;
					bool exp_sign = false;
					bool exp_beg = false;
					char32_t c = cchar;
					if (c == '-') {
						num += '-';
						c = p_stream->get_char();
					}
					while (true) {
						if (reading == READING_INT) {
							if (c >= '0' && c <= '9') {
								// Keep appending.
							} else if (c == '.') {
								reading = READING_FRAC;
								is_float = true;
							} else if (c == 'e' || c == 'E') {
								reading = READING_EXP;
								// An exponent alone makes the number a float: "1e3" gives 1000.0,
								// while "1000" is an integer.
								is_float = true;
							} else {
								break;
							}
						} else if (reading == READING_FRAC) {
							if (c >= '0' && c <= '9') {
								// Keep appending.
							} else if (c == 'e' || c == 'E') {
								reading = READING_EXP;
							} else {
								break;
							}
						} else {
							if (c >= '0' && c <= '9') {
								exp_beg = true;
							} else if ((c == '-' || c == '+') && !exp_sign && !exp_beg) {
								exp_sign = true;
							} else {
								break;
							}
						}
						num += c;
						c = p_stream->get_char();
					}
					p_stream->saved = c;
					r_token.type = TK_NUMBER;
					if (is_float) {
						r_token.value = String::to_float(num.ptr());
					} else {
						r_token.value = String::to_int(num.ptr(), int(num.length()), true);
					}
					return OK;
				}
				// Words such as true or inf come out as plain identifiers as well; _parse_value
				// gives them their meaning.
				if ((cchar >= 'A' && cchar <= 'Z') || (cchar >= 'a' && cchar <= 'z') || cchar == '_') {
					String id;
					char32_t c = cchar;
					while (vp_tok_is_ident_char(c)) {
						id += c;
						c = p_stream->get_char();
					}
					p_stream->saved = c;
					r_token.type = TK_IDENTIFIER;
					r_token.value = id;
					return OK;
				}
				return vp_tok_fail(r_token, r_err_str, "Unexpected character");
			}
		}
	}
}
