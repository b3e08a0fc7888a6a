// Escapes, quoting and URLs: the conversions between text and the escaped forms of C-like
// literals, JSON, XML, URIs and config-file keys, and the splitting of URLs.
//
// Every escape is one walk that maps each character to its replacement text; measuring
// first lets the result be allocated once, and text with nothing to escape is returned
// sharing its buffer. (A walk gives the same text as replacing one character kind after
// the other, because no replacement produces a character that a later one would touch.)
// The unescapes are single left-to-right walks too, so that each escape is read exactly
// once: that is what makes c_unescape the inverse of c_escape.

#include "core/string/ustring.h"

#include "core/string/char_utils.h"

#include <cstdio>
#include <cstring>

namespace {

// The text with each character for which p_replace gives a replacement (an ASCII C string)
// replaced by it; the source itself when there is none.
template <typename Replace>
String escaped(const String &p_str, Replace p_replace) {
	const char32_t *chars = p_str.get_data();
	const String::Size len = p_str.length();
	String::Size result_len = 0;
	bool changed = false;
	for (String::Size i = 0; i < len; i++) {
		const char *replacement = p_replace(chars[i]);
		if (replacement != nullptr) {
			changed = true;
			result_len += String::Size(strlen(replacement));
		} else {
			result_len++;
		}
	}
	if (!changed) {
		return p_str;
	}
	String result;
	if (result.resize(result_len + 1) != OK) {
		return String();
	}
	char32_t *w = result.ptrw();
	for (String::Size i = 0; i < len; i++) {
		const char *replacement = p_replace(chars[i]);
		if (replacement == nullptr) {
			*w++ = chars[i];
			continue;
		}
		for (const char *r = replacement; *r != 0; r++) {
			*w++ = char32_t(uint8_t(*r));
		}
	}
	*w = 0;
	return result;
}

const char *c_escape_of(char32_t p_char) {
	switch (p_char) {
		case '\\':
			return "\\\\";
		case 0x07:
			return "\\a";
		case 0x08:
			return "\\b";
		case 0x0C:
			return "\\f";
		case 0x0A:
			return "\\n";
		case 0x0D:
			return "\\r";
		case 0x09:
			return "\\t";
		case 0x0B:
			return "\\v";
		case '\'':
			return "\\'";
		case '"':
			return "\\\"";
		default:
			return nullptr;
	}
}

// JSON knows no \a or \v: the control characters without a short escape take the \u form,
// which every JSON reader accepts.
const char *json_escape_of(char32_t p_char) {
	static const char *const control[32] = {
		"\\u0000", "\\u0001", "\\u0002", "\\u0003", "\\u0004", "\\u0005", "\\u0006", "\\u0007",
		"\\b", "\\t", "\\n", "\\u000b", "\\f", "\\r", "\\u000e", "\\u000f",
		"\\u0010", "\\u0011", "\\u0012", "\\u0013", "\\u0014", "\\u0015", "\\u0016", "\\u0017",
		"\\u0018", "\\u0019", "\\u001a", "\\u001b", "\\u001c", "\\u001d", "\\u001e", "\\u001f"
	};
	if (p_char < 32) {
		return control[p_char];
	}
	if (p_char == '\\') {
		return "\\\\";
	}
	if (p_char == '"') {
		return "\\\"";
	}
	return nullptr;
}

// The character a C escape letter stands for, or 0 for a letter that is no escape.
char32_t c_unescape_of(char32_t p_letter) {
	switch (p_letter) {
		case 'a':
			return 0x07;
		case 'b':
			return 0x08;
		case 'f':
			return 0x0C;
		case 'n':
			return 0x0A;
		case 'r':
			return 0x0D;
		case 't':
			return 0x09;
		case 'v':
			return 0x0B;
		case '\'':
		case '"':
		case '\\':
			return p_letter;
		default:
			return 0;
	}
}

bool starts_with_at(const char32_t *p_text, String::Size p_remaining, const char *p_what) {
	String::Size i = 0;
	for (; p_what[i] != 0; i++) {
		if (i >= p_remaining || p_text[i] != char32_t(uint8_t(p_what[i]))) {
			return false;
		}
	}
	return true;
}

// One step of xml_unescape at an '&': the character it stands for and the characters it
// takes (0 when it is an ordinary '&'). With p_report, a reference to a value that is no
// character is reported (it becomes U+FFFD).
String::Size xml_reference(const char32_t *p_text, String::Size p_remaining, bool p_report, char32_t &r_char) {
	if (p_remaining >= 4 && p_text[1] == '#') {
		uint64_t value = 0;
		bool overflow = false;
		String::Size end;
		if (p_text[2] == 'x') {
			for (end = 3; end < p_remaining && p_text[end] != ';'; end++) {
				const int digit = hex_digit_value(p_text[end]);
				if (digit < 0) {
					break;
				}
				if (value > 0x0FFFFFFF) {
					overflow = true;
				}
				value = ((value << 4) | uint64_t(digit)) & 0xFFFFFFFF;
			}
		} else {
			for (end = 2; end < p_remaining && p_text[end] != ';' && is_digit(p_text[end]); end++) {
			}
			if (end < p_remaining && p_text[end] == ';') {
				const int64_t number = String::to_int(p_text + 2, int(end - 2));
				overflow = number < 1 || number > 4294967295;
				value = overflow ? 0 : uint64_t(number);
			}
		}
		if (overflow || value == 0 || end >= p_remaining || p_text[end] != ';') {
			return 0;
		}
		r_char = char32_t(value);
		if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
			if (p_report) {
				char message[64];
				snprintf(message, sizeof(message), "%s (%x)", value > 0x10FFFF ? "Invalid unicode codepoint" : "Unpaired surrogate",
						unsigned(value));
				String::report_unicode_error(message);
			}
			r_char = 0xFFFD;
		}
		return end + 1;
	}
	static const struct {
		const char *entity;
		char32_t character;
	} named[] = { { "&lt;", '<' }, { "&gt;", '>' }, { "&amp;", '&' }, { "&quot;", '"' }, { "&apos;", '\'' } };
	for (const auto &n : named) {
		if (starts_with_at(p_text, p_remaining, n.entity)) {
			r_char = n.character;
			return String::Size(strlen(n.entity));
		}
	}
	return 0;
}

bool is_uri_unreserved(uint8_t p_byte) {
	return is_ascii_alphabet_char(p_byte) || is_digit(p_byte) || p_byte == '-' || p_byte == '.' || p_byte == '_' || p_byte == '~';
}

} // namespace

String String::c_escape() const {
	return escaped(*this, c_escape_of);
}

String String::c_escape_multiline() const {
	return escaped(*this, [](char32_t c) -> const char * {
		return c == '\\' ? "\\\\" : (c == '"' ? "\\\"" : nullptr);
	});
}

String String::c_unescape() const {
	const char32_t *chars = get_data();
	const Size len = length();
	Size first = 0;
	while (first < len && chars[first] != '\\') {
		first++;
	}
	if (first == len) {
		return *this;
	}
	String result;
	if (result.resize(len + 1) != OK) {
		return String();
	}
	char32_t *w = result.ptrw();
	Size written = 0;
	for (Size i = 0; i < len; i++) {
		const char32_t unescaped = (chars[i] == '\\' && i + 1 < len) ? c_unescape_of(chars[i + 1]) : 0;
		if (unescaped != 0) {
			w[written++] = unescaped;
			i++;
		} else {
			w[written++] = chars[i];
		}
	}
	w[written] = 0;
	result.resize(written + 1);
	return result;
}

String String::json_escape() const {
	return escaped(*this, json_escape_of);
}

String String::xml_escape(bool p_escape_quotes) const {
	return escaped(*this, [p_escape_quotes](char32_t c) -> const char * {
		switch (c) {
			case '&':
				return "&amp;";
			case '<':
				return "&lt;";
			case '>':
				return "&gt;";
			case '\'':
				return p_escape_quotes ? "&apos;" : nullptr;
			case '"':
				return p_escape_quotes ? "&quot;" : nullptr;
			default:
				return nullptr;
		}
	});
}

String String::xml_unescape() const {
	if (is_empty()) {
		return String();
	}
	const char32_t *chars = get_data();
	const Size len = length();
	// Two walks by the same rules: one to measure, one to write (and report).
	Size result_len = 0;
	for (Size i = 0; i < len;) {
		char32_t c;
		const Size taken = chars[i] == '&' ? xml_reference(chars + i, len - i, false, c) : 0;
		i += taken > 0 ? taken : 1;
		result_len++;
	}
	String result;
	if (result.resize(result_len + 1) != OK) {
		return String();
	}
	char32_t *w = result.ptrw();
	for (Size i = 0; i < len;) {
		char32_t c = chars[i];
		const Size taken = chars[i] == '&' ? xml_reference(chars + i, len - i, true, c) : 0;
		i += taken > 0 ? taken : 1;
		*w++ = c;
	}
	*w = 0;
	return result;
}

String String::uri_encode() const {
	static const char hex[] = "0123456789ABCDEF";
	const CharString bytes = utf8();
	const uint8_t *b = reinterpret_cast<const uint8_t *>(bytes.get_data());
	const Size count = bytes.length();
	Size result_len = 0;
	for (Size i = 0; i < count; i++) {
		result_len += is_uri_unreserved(b[i]) ? 1 : 3;
	}
	if (result_len == 0) {
		return String();
	}
	String result;
	if (result.resize(result_len + 1) != OK) {
		return String();
	}
	char32_t *w = result.ptrw();
	for (Size i = 0; i < count; i++) {
		if (is_uri_unreserved(b[i])) {
			*w++ = b[i];
		} else {
			*w++ = '%';
			*w++ = char32_t(hex[b[i] >> 4]);
			*w++ = char32_t(hex[b[i] & 0xF]);
		}
	}
	*w = 0;
	return result;
}

String String::uri_decode() const {
	const CharString source = utf8();
	const uint8_t *src = reinterpret_cast<const uint8_t *>(source.get_data());
	const Size count = source.length();
	CharString bytes;
	if (count == 0 || bytes.resize(count + 1) != OK) {
		return String();
	}
	char *w = bytes.ptrw();
	for (Size i = 0; i < count; i++) {
		if (src[i] == '%' && i + 2 < count && hex_digit_value(src[i + 1]) >= 0 && hex_digit_value(src[i + 2]) >= 0) {
			*w++ = char((hex_digit_value(src[i + 1]) << 4) | hex_digit_value(src[i + 2]));
			i += 2;
		} else if (src[i] == '+') {
			*w++ = ' ';
		} else {
			*w++ = char(src[i]);
		}
	}
	*w = 0;
	return String::utf8(bytes.get_data());
}

String String::property_name_encode() const {
	const char32_t *chars = get_data();
	const Size len = length();
	bool plain = true;
	for (Size i = 0; i < len && plain; i++) {
		const char32_t c = chars[i];
		plain = c >= 0x21 && c <= 0x7E && c != '"' && c != ';' && c != '=' && c != '[' && c != ']';
	}
	if (plain) {
		return *this;
	}
	return "\"" + c_escape_multiline() + "\"";
}

String String::quote(const String &p_quote) const {
	return p_quote + *this + p_quote;
}

bool String::is_quoted() const {
	const Size len = length();
	if (len == 0) {
		return false;
	}
	const char32_t first = get(0);
	const char32_t last = get(len - 1);
	return (first == '"' && last == '"') || (first == '\'' && last == '\'');
}

Error String::parse_url(String &r_scheme, String &r_host, int &r_port, String &r_path, String &r_fragment) const {
	r_scheme = String();
	r_host = String();
	r_port = 0;
	r_path = String();
	r_fragment = String();

	String rest = *this;
	const Size scheme_end = rest.find("://");
	if (scheme_end != -1) {
		bool is_scheme = true;
		for (Size i = 0; i < scheme_end && is_scheme; i++) {
			const char32_t c = rest[i];
			is_scheme = is_ascii_alphabet_char(c) || is_digit(c) || c == '+' || c == '-' || c == '.';
		}
		if (is_scheme) {
			r_scheme = rest.substr(0, scheme_end + 3).to_lower();
			rest = rest.substr(scheme_end + 3);
		}
	}
	Size pos = rest.find_char('#');
	if (pos != -1) {
		r_fragment = rest.substr(pos + 1);
		rest = rest.substr(0, pos);
	}
	pos = rest.find_char('/');
	if (pos != -1) {
		r_path = rest.substr(pos);
		rest = rest.substr(0, pos);
	}
	pos = rest.find_char('@');
	if (pos != -1) {
		rest = rest.substr(pos + 1);
	}

	if (!rest.is_empty() && rest[0] == '[') {
		const Size close = rest.rfind_char(']');
		if (close == -1) {
			return ERR_INVALID_PARAMETER;
		}
		r_host = rest.substr(1, close - 1);
		rest = rest.substr(close + 1);
	} else {
		const Size colon = rest.find_char(':');
		if (colon != -1 && rest.find_char(':', colon + 1) != -1) {
			return ERR_INVALID_PARAMETER;
		}
		if (colon != -1) {
			r_host = rest.substr(0, colon);
			rest = rest.substr(colon);
		} else {
			r_host = rest;
			rest = String();
		}
	}
	if (r_host.is_empty()) {
		return ERR_INVALID_PARAMETER;
	}
	r_host = r_host.to_lower();

	if (!rest.is_empty() && rest[0] == ':') {
		const String port = rest.substr(1);
		if (!port.is_valid_int()) {
			return ERR_INVALID_PARAMETER;
		}
		// Read clamped, so that a huge number is refused without an overflow report.
		const int64_t value = String::to_int(port.get_data(), -1, true);
		if (value < 1 || value > 65535) {
			return ERR_INVALID_PARAMETER;
		}
		r_port = int(value);
	}
	return OK;
}
