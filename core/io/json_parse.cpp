// JSON's reader: a tokenizer over the code points of the text (which always end in a NUL, so
// a lookahead of one character never leaves the buffer) and a recursive-descent parser whose
// depth is bounded, so that deeply nested input fails with a message instead of exhausting
// the stack. Also the object's small state accessors.

#include "core/io/json.h"

#include "core/os/error_macros.h"
#include "core/string/ustring.h"
#include "core/templates/local_vector.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/vformat.h"

const char *JSON::tk_name[TK_MAX] = {
	"'{'",
	"'}'",
	"'['",
	"']'",
	"identifier",
	"string",
	"number",
	"':'",
	"','",
	"EOF",
};

namespace {

// The value of one hexadecimal digit, or -1.
int32_t json_hex_digit(char32_t p_char) {
	if (p_char >= '0' && p_char <= '9') {
		return int32_t(p_char - '0');
	}
	if (p_char >= 'a' && p_char <= 'f') {
		return int32_t(p_char - 'a' + 10);
	}
	if (p_char >= 'A' && p_char <= 'F') {
		return int32_t(p_char - 'A' + 10);
	}
	return -1;
}

// Reads the four digits of a \u escape starting at r_index (which moves past them).
Error json_read_hex4(const char32_t *p_str, int32_t &r_index, char32_t &r_unit, String &r_err_str) {
	char32_t unit = 0;
	for (int32_t j = 0; j < 4; j++) {
		const char32_t c = p_str[r_index + j];
		if (c == 0) {
			r_err_str = "Unterminated string";
			return ERR_PARSE_ERROR;
		}
		const int32_t digit = json_hex_digit(c);
		if (digit < 0) {
			r_err_str = "Malformed hex constant in string";
			return ERR_PARSE_ERROR;
		}
		unit = (unit << 4) | char32_t(digit);
	}
	r_index += 4;
	r_unit = unit;
	return OK;
}

bool json_is_ascii_letter(char32_t p_char) {
	return (p_char >= 'a' && p_char <= 'z') || (p_char >= 'A' && p_char <= 'Z');
}

} // namespace

Error JSON::_get_token(const char32_t *p_str, int32_t &r_index, int32_t p_len, Token &r_token, int32_t &r_line, String &r_err_str) {
	if (p_len <= 0) {
		r_err_str = "Unknown error getting token";
		return ERR_PARSE_ERROR;
	}
	while (true) {
		// The text ends in a NUL at p_len; stopping there keeps every read inside the buffer,
		// also when a caller passes a position past the end.
		const char32_t c = r_index < p_len ? p_str[r_index] : 0;
		switch (c) {
			case 0:
				r_token.type = TK_EOF;
				r_token.value = Variant();
				return OK;
			case '\n':
				r_line++;
				r_index++;
				continue;
			case '{':
				r_token.type = TK_CURLY_BRACKET_OPEN;
				r_token.value = Variant();
				r_index++;
				return OK;
			case '}':
				r_token.type = TK_CURLY_BRACKET_CLOSE;
				r_token.value = Variant();
				r_index++;
				return OK;
			case '[':
				r_token.type = TK_BRACKET_OPEN;
				r_token.value = Variant();
				r_index++;
				return OK;
			case ']':
				r_token.type = TK_BRACKET_CLOSE;
				r_token.value = Variant();
				r_index++;
				return OK;
			case ':':
				r_token.type = TK_COLON;
				r_token.value = Variant();
				r_index++;
				return OK;
			case ',':
				r_token.type = TK_COMMA;
				r_token.value = Variant();
				r_index++;
				return OK;
			case '"': {
				r_index++;
				// Most strings hold no escape: those are copied straight from the text.
				int32_t plain_end = r_index;
				while (p_str[plain_end] != '"' && p_str[plain_end] != '\\' && p_str[plain_end] != 0) {
					plain_end++;
				}
				if (p_str[plain_end] == '"') {
					for (int32_t k = r_index; k < plain_end; k++) {
						r_line += p_str[k] == '\n' ? 1 : 0;
					}
					String plain;
					plain.copy_from_char32_array(p_str + r_index, plain_end - r_index);
					r_index = plain_end + 1;
					r_token.type = TK_STRING;
					r_token.value = plain;
					return OK;
				}
				// Collected first and made a String once: appending one character at a time
				// would grow the shared buffer for every character.
				LocalVector<char32_t> str;
				while (true) {
					const char32_t ch = p_str[r_index];
					if (ch == 0) {
						r_err_str = "Unterminated string";
						return ERR_PARSE_ERROR;
					}
					if (ch == '"') {
						r_index++;
						break;
					}
					if (ch != '\\') {
						if (ch == '\n') {
							r_line++;
						}
						str.push_back(ch);
						r_index++;
						continue;
					}
					r_index++;
					const char32_t next = p_str[r_index];
					char32_t res = 0;
					switch (next) {
						case 0:
							r_err_str = "Unterminated string";
							return ERR_PARSE_ERROR;
						case '"':
						case '\\':
						case '/':
							res = next;
							r_index++;
							break;
						case 'b':
							res = 8;
							r_index++;
							break;
						case 'f':
							res = 12;
							r_index++;
							break;
						case 'n':
							res = 10;
							r_index++;
							break;
						case 'r':
							res = 13;
							r_index++;
							break;
						case 't':
							res = 9;
							r_index++;
							break;
						case 'u': {
							r_index++;
							char32_t unit = 0;
							Error err = json_read_hex4(p_str, r_index, unit, r_err_str);
							if (err != OK) {
								return err;
							}
							if (unit >= 0xd800 && unit <= 0xdbff) {
								if (p_str[r_index] != '\\' || p_str[r_index + 1] != 'u') {
									r_err_str = "Invalid UTF-16 sequence in string, unpaired lead surrogate";
									return ERR_PARSE_ERROR;
								}
								r_index += 2;
								char32_t trail = 0;
								err = json_read_hex4(p_str, r_index, trail, r_err_str);
								if (err != OK) {
									return err;
								}
								if (trail < 0xdc00 || trail > 0xdfff) {
									r_err_str = "Invalid UTF-16 sequence in string, unpaired lead surrogate";
									return ERR_PARSE_ERROR;
								}
								res = (unit << 10UL) + trail - ((0xd800 << 10UL) + 0xdc00 - 0x10000);
							} else if (unit >= 0xdc00 && unit <= 0xdfff) {
								r_err_str = "Invalid UTF-16 sequence in string, unpaired trail surrogate";
								return ERR_PARSE_ERROR;
							} else {
								res = unit;
							}
						} break;
						default:
							r_err_str = "Invalid escape sequence";
							return ERR_PARSE_ERROR;
					}
					// An escaped NUL is dropped: text holds none.
					if (res != 0) {
						str.push_back(res);
					}
				}
				String value;
				value.copy_from_char32_array(str.ptr(), String::Size(str.size()));
				r_token.type = TK_STRING;
				r_token.value = value;
				return OK;
			}
			default:
				break;
		}
		if (c <= 32) {
			r_index++;
			continue;
		}
		if (c == '-' || (c >= '0' && c <= '9')) {
			const char32_t *end = nullptr;
			const double number = built_in_strtod(p_str + r_index, p_str + p_len, &end);
			r_index += int32_t(end - (p_str + r_index));
			r_token.type = TK_NUMBER;
			r_token.value = number;
			return OK;
		}
		if (json_is_ascii_letter(c)) {
			const int32_t start = r_index;
			while (json_is_ascii_letter(p_str[r_index])) {
				r_index++;
			}
			r_token.type = TK_IDENTIFIER;
			String word;
			word.copy_from_char32_array(p_str + start, r_index - start);
			r_token.value = word;
			return OK;
		}
		r_err_str = "Unexpected character";
		return ERR_PARSE_ERROR;
	}
}

Error JSON::_parse_value(Variant &r_value, Token &r_token, const char32_t *p_str, int32_t &r_index, int32_t p_len, int32_t &r_line, int32_t p_depth, String &r_err_str) {
	if (p_depth > MAX_RECURSION_DEPTH) {
		r_err_str = "JSON structure is too deep";
		return ERR_OUT_OF_MEMORY;
	}
	switch (r_token.type) {
		case TK_CURLY_BRACKET_OPEN: {
			Dictionary d;
			const Error err = _parse_object(d, p_str, r_index, p_len, r_line, p_depth + 1, r_err_str);
			if (err != OK) {
				return err;
			}
			r_value = d;
			return OK;
		}
		case TK_BRACKET_OPEN: {
			Array a;
			const Error err = _parse_array(a, p_str, r_index, p_len, r_line, p_depth + 1, r_err_str);
			if (err != OK) {
				return err;
			}
			r_value = a;
			return OK;
		}
		case TK_IDENTIFIER: {
			const String id = r_token.value;
			if (id == "true") {
				r_value = true;
			} else if (id == "false") {
				r_value = false;
			} else if (id == "null") {
				r_value = Variant();
			} else {
				r_err_str = vformat("Expected 'true', 'false', or 'null', got '%s'", id);
				return ERR_PARSE_ERROR;
			}
			return OK;
		}
		case TK_STRING:
		case TK_NUMBER:
			r_value = r_token.value;
			return OK;
		default:
			r_err_str = vformat("Expected value, got '%s'", String(tk_name[r_token.type]));
			return ERR_PARSE_ERROR;
	}
}

Error JSON::_parse_array(Array &r_array, const char32_t *p_str, int32_t &r_index, int32_t p_len, int32_t &r_line, int32_t p_depth, String &r_err_str) {
	Token token;
	bool need_comma = false;
	while (r_index < p_len) {
		Error err = _get_token(p_str, r_index, p_len, token, r_line, r_err_str);
		if (err != OK) {
			return err;
		}
		if (token.type == TK_BRACKET_CLOSE) {
			return OK;
		}
		if (need_comma) {
			if (token.type != TK_COMMA) {
				r_err_str = "Expected ','";
				return ERR_PARSE_ERROR;
			}
			need_comma = false;
			continue;
		}
		Variant v;
		err = _parse_value(v, token, p_str, r_index, p_len, r_line, p_depth, r_err_str);
		if (err != OK) {
			return err;
		}
		r_array.push_back(v);
		need_comma = true;
	}
	r_err_str = "Expected ']'";
	return ERR_PARSE_ERROR;
}

Error JSON::_parse_object(Dictionary &r_object, const char32_t *p_str, int32_t &r_index, int32_t p_len, int32_t &r_line, int32_t p_depth, String &r_err_str) {
	bool at_key = true;
	String key;
	Token token;
	bool need_comma = false;
	while (r_index < p_len) {
		Error err = _get_token(p_str, r_index, p_len, token, r_line, r_err_str);
		if (err != OK) {
			return err;
		}
		if (at_key) {
			if (token.type == TK_CURLY_BRACKET_CLOSE) {
				return OK;
			}
			if (need_comma) {
				if (token.type != TK_COMMA) {
					r_err_str = "Expected '}' or ','";
					return ERR_PARSE_ERROR;
				}
				need_comma = false;
				continue;
			}
			if (token.type != TK_STRING) {
				r_err_str = "Expected key";
				return ERR_PARSE_ERROR;
			}
			key = token.value;
			err = _get_token(p_str, r_index, p_len, token, r_line, r_err_str);
			if (err != OK) {
				return err;
			}
			if (token.type != TK_COLON) {
				r_err_str = "Expected ':'";
				return ERR_PARSE_ERROR;
			}
			at_key = false;
		} else {
			Variant v;
			err = _parse_value(v, token, p_str, r_index, p_len, r_line, p_depth, r_err_str);
			if (err != OK) {
				return err;
			}
			r_object[key] = v;
			need_comma = true;
			at_key = true;
		}
	}
	r_err_str = "Expected '}'";
	return ERR_PARSE_ERROR;
}

Error JSON::_parse_string(const String &p_json, Variant &r_ret, String &r_err_str, int32_t &r_err_line) {
	const char32_t *str = p_json.get_data();
	const int32_t len = int32_t(p_json.length());
	int32_t idx = 0;
	Token token;
	r_err_line = 0;

	Error err = _get_token(str, idx, len, token, r_err_line, r_err_str);
	if (err != OK) {
		return err;
	}
	err = _parse_value(r_ret, token, str, idx, len, r_err_line, 0, r_err_str);

	// Only whitespace may follow the value.
	if (err == OK && idx < len) {
		err = _get_token(str, idx, len, token, r_err_line, r_err_str);
		if (err != OK || token.type != TK_EOF) {
			r_err_str = "Expected 'EOF'";
			r_ret = Variant();
			return ERR_PARSE_ERROR;
		}
	}
	return err;
}

Error JSON::parse(const String &p_json_text, bool p_keep_text) {
	const Error err = _parse_string(p_json_text, data, err_str, err_line);
	if (err == OK) {
		err_line = 0;
	}
	if (p_keep_text) {
		text = p_json_text;
	}
	return err;
}

Variant JSON::parse_string(const String &p_json_text) {
	Ref<JSON> json;
	json.instantiate();
	const Error err = json->parse(p_json_text);
	ERR_FAIL_COND_V_MSG(err != OK, Variant(), vformat("Parse JSON failed. Error at line %d: %s", json->get_error_line(), json->get_error_message()));
	return json->get_data();
}

void JSON::set_data(const Variant &p_data) {
	data = p_data;
	text.clear();
}
