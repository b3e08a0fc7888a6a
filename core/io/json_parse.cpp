// JSON's reader: a tokenizer over the code points of the text (which always end in a NUL, so
// a lookahead of one character never leaves the buffer) and a recursive-descent parser whose
// depth is bounded, so that deeply nested input fails with a message instead of exhausting
// the stack. Also the object's small state accessors.
//
// Speed comes from allocating as little as possible, since a large document is millions of
// small values and their allocations (and later their frees) are most of the cost:
// - a string without escapes is measured in place and made a String in one copy; one with
//   escapes is unescaped into a scratch buffer that the whole parse reuses;
// - object keys repeat from record to record, and so do short string values (names of
//   kinds, states, tags), so two small tables remember the last key and the last short value
//   seen for each hash, and equal texts share one String body instead of each owning a copy;
//   the hash reads a few characters only, since the comparison that follows decides anyway;
// - an array's elements wait on one value stack that the whole parse reuses and go into the
//   Array at its end, sized once, instead of growing it element by element;
// - true, false and null are compared in place, never made Strings;
// - short plain numbers are read without the general decimal reader;
// - tokens hand their values on by moving them, and dictionary values are moved into place.

#include "core/io/json.h"

#include "core/os/error_macros.h"
#include "core/string/ustring.h"
#include "core/templates/local_vector.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/vformat.h"

#include <cstring>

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

// The common numbers of data files, -?digits(.digits)? with at most 15 digits and no
// exponent, read directly: their digits make an integer below 2^53 and their scale a power of
// ten up to 10^15, both exact doubles, so one correctly rounded division gives the nearest
// double, the same that the full reader finds. Returns the end of the number, or null for any
// other form (which the full reader then reads, with its leniencies).
const char32_t *json_read_short_number(const char32_t *p_str, double &r_value) {
	static constexpr double powers_of_ten[] = { 1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15 };
	constexpr int32_t MAX_DIGITS = 15;
	const char32_t *p = p_str;
	const bool negative = *p == '-';
	p += negative ? 1 : 0;
	uint64_t mantissa = 0;
	int32_t digits = 0;
	while (*p >= '0' && *p <= '9') {
		mantissa = mantissa * 10 + uint64_t(*p - '0');
		digits++;
		p++;
		if (digits > MAX_DIGITS) {
			return nullptr;
		}
	}
	if (digits == 0) {
		return nullptr;
	}
	int32_t decimals = 0;
	if (*p == '.') {
		p++;
		while (*p >= '0' && *p <= '9') {
			mantissa = mantissa * 10 + uint64_t(*p - '0');
			digits++;
			decimals++;
			p++;
			if (digits > MAX_DIGITS) {
				return nullptr;
			}
		}
		if (decimals == 0) {
			return nullptr;
		}
	}
	if (*p == 'e' || *p == 'E' || *p == '.') {
		return nullptr;
	}
	const double value = double(mantissa) / powers_of_ten[decimals];
	r_value = negative ? -value : value;
	return p;
}

bool json_is_ascii_letter(char32_t p_char) {
	return (p_char >= 'a' && p_char <= 'z') || (p_char >= 'A' && p_char <= 'Z');
}

// Whether the letters are exactly the ASCII word.
bool json_word_is(const char32_t *p_letters, int32_t p_length, const char *p_word) {
	int32_t i = 0;
	for (; i < p_length && p_word[i] != 0; i++) {
		if (p_letters[i] != char32_t(p_word[i])) {
			return false;
		}
	}
	return i == p_length && p_word[i] == 0;
}

} // namespace

struct JSON::ParseState {
	const char32_t *str = nullptr;
	int32_t index = 0;
	int32_t len = 0;
	int32_t line = 0;
	String err_str;
	// Set while the next token must be an object key, so that it is shared through the key
	// table.
	bool at_key = false;
	// Reused by every string with escapes.
	LocalVector<char32_t> scratch;
	// The elements of the arrays being read, innermost last.
	LocalVector<Variant> values;

	// Direct-mapped: a text whose slot holds another text simply replaces it, so the tables
	// never grow and a document without repeats costs a few reads and one comparison per
	// string.
	static constexpr uint32_t SHARED_SLOTS = 256;
	// Longer keys are rare and seldom repeated; longer values are mostly prose.
	static constexpr int32_t KEY_MAX_LENGTH = 64;
	static constexpr int32_t VALUE_MAX_LENGTH = 24;
	String keys[SHARED_SLOTS];
	String shared_values[SHARED_SLOTS];

	// The String of the characters (a string's text, its escapes already read).
	String shared_string(const char32_t *chars, int32_t p_length) {
		if (p_length == 0 || p_length > (at_key ? KEY_MAX_LENGTH : VALUE_MAX_LENGTH)) {
			String text;
			text.copy_from_char32_array(chars, p_length);
			return text;
		}
		// The length and the characters at both ends and in the middle tell most texts of a
		// document apart; a collision only costs the comparison below.
		uint32_t hash = uint32_t(p_length) * 0x9e3779b1u;
		hash = (hash ^ uint32_t(chars[0])) * 16777619u;
		hash = (hash ^ uint32_t(chars[p_length - 1])) * 16777619u;
		hash = (hash ^ uint32_t(chars[p_length / 2])) * 16777619u;
		hash = (hash ^ uint32_t(chars[p_length / 4])) * 16777619u;
		String *table = at_key ? keys : shared_values;
		String &slot = table[(hash ^ (hash >> 16)) % SHARED_SLOTS];
		if (slot.length() != p_length || memcmp(slot.get_data(), chars, size_t(p_length) * sizeof(char32_t)) != 0) {
			// Dropped first: the old body may be shared by dictionaries, and refilling it in
			// place would copy it.
			slot.clear();
			slot.copy_from_char32_array(chars, p_length);
		}
		return slot;
	}
};

Error JSON::_read_string(ParseState &r_state, Token &r_token) {
	const char32_t *p_str = r_state.str;
	const int32_t start = r_state.index;
	int32_t pos = start;
	int32_t lines = 0;
	// Most strings hold no escape: those are copied straight from the text.
	while (true) {
		const char32_t ch = p_str[pos];
		if (ch == '"' || ch == '\\' || ch == 0) {
			break;
		}
		lines += ch == '\n' ? 1 : 0;
		pos++;
	}
	r_state.line += lines;
	if (p_str[pos] == '"') {
		r_token.type = TK_STRING;
		r_token.value = r_state.shared_string(p_str + start, pos - start);
		r_state.index = pos + 1;
		return OK;
	}

	// Collected first and made a String once: appending one character at a time would grow
	// the shared buffer for every character.
	LocalVector<char32_t> &str = r_state.scratch;
	str.clear();
	for (int32_t k = start; k < pos; k++) {
		str.push_back(p_str[k]);
	}
	r_state.index = pos;
	int32_t &r_index = r_state.index;
	while (true) {
		const char32_t ch = p_str[r_index];
		if (ch == 0) {
			r_state.err_str = "Unterminated string";
			return ERR_PARSE_ERROR;
		}
		if (ch == '"') {
			r_index++;
			break;
		}
		if (ch != '\\') {
			if (ch == '\n') {
				r_state.line++;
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
				r_state.err_str = "Unterminated string";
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
				Error err = json_read_hex4(p_str, r_index, unit, r_state.err_str);
				if (err != OK) {
					return err;
				}
				if (unit >= 0xd800 && unit <= 0xdbff) {
					if (p_str[r_index] != '\\' || p_str[r_index + 1] != 'u') {
						r_state.err_str = "Invalid UTF-16 sequence in string, unpaired lead surrogate";
						return ERR_PARSE_ERROR;
					}
					r_index += 2;
					char32_t trail = 0;
					err = json_read_hex4(p_str, r_index, trail, r_state.err_str);
					if (err != OK) {
						return err;
					}
					if (trail < 0xdc00 || trail > 0xdfff) {
						r_state.err_str = "Invalid UTF-16 sequence in string, unpaired lead surrogate";
						return ERR_PARSE_ERROR;
					}
					res = (unit << 10UL) + trail - ((0xd800 << 10UL) + 0xdc00 - 0x10000);
				} else if (unit >= 0xdc00 && unit <= 0xdfff) {
					r_state.err_str = "Invalid UTF-16 sequence in string, unpaired trail surrogate";
					return ERR_PARSE_ERROR;
				} else {
					res = unit;
				}
			} break;
			default:
				r_state.err_str = "Invalid escape sequence";
				return ERR_PARSE_ERROR;
		}
		// An escaped NUL is dropped: text holds none.
		if (res != 0) {
			str.push_back(res);
		}
	}
	r_token.type = TK_STRING;
	r_token.value = r_state.shared_string(str.ptr(), int32_t(str.size()));
	return OK;
}

Error JSON::_get_token(ParseState &r_state, Token &r_token) {
	const char32_t *p_str = r_state.str;
	const int32_t p_len = r_state.len;
	int32_t &r_index = r_state.index;
	if (p_len <= 0) {
		r_state.err_str = "Unknown error getting token";
		return ERR_PARSE_ERROR;
	}
	r_token.value = Variant();
	while (true) {
		// The text ends in a NUL at p_len; stopping there keeps every read inside the buffer,
		// also when a caller passes a position past the end.
		const char32_t c = r_index < p_len ? p_str[r_index] : 0;
		switch (c) {
			case 0:
				r_token.type = TK_EOF;
				return OK;
			case '\n':
				r_state.line++;
				r_index++;
				continue;
			case '{':
				r_token.type = TK_CURLY_BRACKET_OPEN;
				r_index++;
				return OK;
			case '}':
				r_token.type = TK_CURLY_BRACKET_CLOSE;
				r_index++;
				return OK;
			case '[':
				r_token.type = TK_BRACKET_OPEN;
				r_index++;
				return OK;
			case ']':
				r_token.type = TK_BRACKET_CLOSE;
				r_index++;
				return OK;
			case ':':
				r_token.type = TK_COLON;
				r_index++;
				return OK;
			case ',':
				r_token.type = TK_COMMA;
				r_index++;
				return OK;
			case '"':
				r_index++;
				return _read_string(r_state, r_token);
			default:
				break;
		}
		if (c <= 32) {
			r_index++;
			continue;
		}
		if (c == '-' || (c >= '0' && c <= '9')) {
			double number = 0.0;
			const char32_t *end = json_read_short_number(p_str + r_index, number);
			if (end == nullptr) {
				number = built_in_strtod(p_str + r_index, p_str + p_len, &end);
			}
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
			r_token.word_start = start;
			r_token.word_length = r_index - start;
			return OK;
		}
		r_state.err_str = "Unexpected character";
		return ERR_PARSE_ERROR;
	}
}

Error JSON::_parse_value(ParseState &r_state, Variant &r_value, Token &r_token, int32_t p_depth) {
	if (p_depth > MAX_RECURSION_DEPTH) {
		r_state.err_str = "JSON structure is too deep";
		return ERR_OUT_OF_MEMORY;
	}
	switch (r_token.type) {
		case TK_CURLY_BRACKET_OPEN: {
			Dictionary d;
			const Error err = _parse_object(r_state, d, p_depth + 1);
			if (err != OK) {
				return err;
			}
			r_value = d;
			return OK;
		}
		case TK_BRACKET_OPEN: {
			Array a;
			const Error err = _parse_array(r_state, a, p_depth + 1);
			if (err != OK) {
				return err;
			}
			r_value = a;
			return OK;
		}
		case TK_IDENTIFIER: {
			const char32_t *word = r_state.str + r_token.word_start;
			if (json_word_is(word, r_token.word_length, "true")) {
				r_value = true;
			} else if (json_word_is(word, r_token.word_length, "false")) {
				r_value = false;
			} else if (json_word_is(word, r_token.word_length, "null")) {
				r_value = Variant();
			} else {
				String id;
				id.copy_from_char32_array(word, r_token.word_length);
				r_state.err_str = vformat("Expected 'true', 'false', or 'null', got '%s'", id);
				return ERR_PARSE_ERROR;
			}
			return OK;
		}
		case TK_STRING:
		case TK_NUMBER:
			r_value = std::move(r_token.value);
			return OK;
		default:
			r_state.err_str = vformat("Expected value, got '%s'", String(tk_name[r_token.type]));
			return ERR_PARSE_ERROR;
	}
}

namespace {

// Moves the elements on the value stack from p_first on to the end of the array.
void json_append_values(LocalVector<Variant> &r_values, uint32_t p_first, Array &r_array) {
	const uint32_t count = r_values.size() - p_first;
	if (count == 0) {
		return;
	}
	const int32_t old_size = r_array.size();
	r_array.resize(old_size + int32_t(count));
	for (uint32_t i = 0; i < count; i++) {
		r_array[old_size + int32_t(i)] = std::move(r_values[p_first + i]);
	}
	r_values.resize(p_first);
}

// Elements an array keeps on the value stack before it moves them into itself: enough for
// most arrays to be sized once, few enough that a long array never makes the stack a second
// copy of itself (a large block freed after each parse that the heap may hand back to the
// system and fault in again).
constexpr uint32_t JSON_ARRAY_BATCH = 32;

} // namespace

Error JSON::_parse_array(ParseState &r_state, Array &r_array, int32_t p_depth) {
	Token token;
	bool need_comma = false;
	// This array's elements sit on the value stack from `first` on; nested arrays push theirs
	// above and take them off again before this one goes on.
	const uint32_t first = r_state.values.size();
	while (r_state.index < r_state.len) {
		Error err = _get_token(r_state, token);
		if (err != OK) {
			return err;
		}
		if (token.type == TK_BRACKET_CLOSE) {
			json_append_values(r_state.values, first, r_array);
			return OK;
		}
		if (need_comma) {
			if (token.type != TK_COMMA) {
				r_state.err_str = "Expected ','";
				return ERR_PARSE_ERROR;
			}
			need_comma = false;
			continue;
		}
		Variant v;
		err = _parse_value(r_state, v, token, p_depth);
		if (err != OK) {
			return err;
		}
		r_state.values.push_back(std::move(v));
		if (r_state.values.size() - first == JSON_ARRAY_BATCH) {
			json_append_values(r_state.values, first, r_array);
		}
		need_comma = true;
	}
	r_state.err_str = "Expected ']'";
	return ERR_PARSE_ERROR;
}

Error JSON::_parse_object(ParseState &r_state, Dictionary &r_object, int32_t p_depth) {
	bool at_key = true;
	Variant key;
	Token token;
	bool need_comma = false;
	while (r_state.index < r_state.len) {
		r_state.at_key = at_key && !need_comma;
		Error err = _get_token(r_state, token);
		r_state.at_key = false;
		if (err != OK) {
			return err;
		}
		if (at_key) {
			if (token.type == TK_CURLY_BRACKET_CLOSE) {
				return OK;
			}
			if (need_comma) {
				if (token.type != TK_COMMA) {
					r_state.err_str = "Expected '}' or ','";
					return ERR_PARSE_ERROR;
				}
				need_comma = false;
				continue;
			}
			if (token.type != TK_STRING) {
				r_state.err_str = "Expected key";
				return ERR_PARSE_ERROR;
			}
			key = std::move(token.value);
			err = _get_token(r_state, token);
			if (err != OK) {
				return err;
			}
			if (token.type != TK_COLON) {
				r_state.err_str = "Expected ':'";
				return ERR_PARSE_ERROR;
			}
			at_key = false;
		} else {
			Variant v;
			err = _parse_value(r_state, v, token, p_depth);
			if (err != OK) {
				return err;
			}
			r_object[key] = std::move(v);
			need_comma = true;
			at_key = true;
		}
	}
	r_state.err_str = "Expected '}'";
	return ERR_PARSE_ERROR;
}

Error JSON::_parse_string(const String &p_json, Variant &r_ret, String &r_err_str, int32_t &r_err_line) {
	ParseState state;
	state.str = p_json.get_data();
	state.len = int32_t(p_json.length());
	Token token;

	Error err = _get_token(state, token);
	Variant value;
	if (err == OK) {
		err = _parse_value(state, value, token, 0);
	}
	if (err == OK) {
		r_ret = std::move(value);
		// Only whitespace may follow the value.
		if (state.index < state.len) {
			err = _get_token(state, token);
			if (err != OK || token.type != TK_EOF) {
				state.err_str = "Expected 'EOF'";
				r_ret = Variant();
				err = ERR_PARSE_ERROR;
			}
		}
	}
	r_err_line = state.line;
	if (err != OK) {
		r_err_str = state.err_str;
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
