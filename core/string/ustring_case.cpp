// Case conversion and the checks and repairs of names (identifiers, file and node names,
// colour codes, IP addresses).
//
// Case mapping is per code point through the simple mappings of char_utils.h, so a result
// always has the length of its source and is allocated once. The identifier-style
// conversions find word boundaries in one pass (camelcase_to_underscore) and build on it.
//
// The checks answer without printing: where they need the value of a number they read it
// here, saturating, instead of through to_int or hex_to_int, which report overflow.

#include "core/string/ustring.h"

#include "core/math/color.h"
#include "core/string/char_utils.h"

namespace {

// The characters a file name may not hold, in the order validate_filename replaces them.
const char32_t reserved_filename_chars[] = { ':', '/', '\\', '?', '*', '"', '|', '%', '<', '>' };
// The characters a node name may not hold: they separate the parts of node paths.
const char32_t reserved_node_name_chars[] = { '.', ':', '@', '/', '"', '%' };

template <size_t N>
bool is_one_of(char32_t p_char, const char32_t (&p_set)[N]) {
	for (char32_t c : p_set) {
		if (c == p_char) {
			return true;
		}
	}
	return false;
}

// A blank is a space or a control character (code 32 or less).
bool is_blank(char32_t p_char) {
	return p_char <= 32;
}

// The text with every character passed through p_map, sharing the source when nothing
// changes.
template <typename Map>
String map_chars(const String &p_str, Map p_map) {
	const char32_t *chars = p_str.get_data();
	const String::Size len = p_str.length();
	String::Size first = 0;
	while (first < len && p_map(chars[first]) == chars[first]) {
		first++;
	}
	if (first == len) {
		return p_str;
	}
	String result = p_str;
	char32_t *w = result.ptrw(); // Copies the shared buffer once.
	for (String::Size i = first; i < len; i++) {
		w[i] = p_map(w[i]);
	}
	return result;
}

// Calls p_boundary(i) for every index at which camelcase_to_underscore puts a '_'.
template <typename Boundary>
void for_each_word_boundary(const String &p_str, Boundary p_boundary) {
	const char32_t *chars = p_str.get_data();
	const String::Size len = p_str.length();
	if (len == 0) {
		return;
	}
	bool prev_upper = is_unicode_upper_case(chars[0]);
	bool prev_lower = is_unicode_lower_case(chars[0]);
	bool prev_digit = is_digit(chars[0]);
	for (String::Size i = 1; i < len; i++) {
		const bool upper = is_unicode_upper_case(chars[i]);
		const bool lower = is_unicode_lower_case(chars[i]);
		const bool digit = is_digit(chars[i]);
		const bool next_lower = i + 1 < len && is_unicode_lower_case(chars[i + 1]);
		const bool boundary = (prev_lower && upper) ||				   // aB
				((prev_upper || prev_digit) && upper && next_lower) || // ABc, 1Bc
				(prev_digit && lower && next_lower) ||				   // 1bc
				((prev_upper || prev_lower) && digit);				   // a1, A1
		if (boundary) {
			p_boundary(i);
		}
		prev_upper = upper;
		prev_lower = lower;
		prev_digit = digit;
	}
}

// The words of the text, made by capitalize, each starting in upper case and joined by
// p_joiner (0 for none). The words are the runs between spaces, read in one pass straight
// into a result allocated at the longest size it can have.
String capitalized_words(const String &p_str, char32_t p_joiner) {
	const String words = p_str.camelcase_to_underscore().replace("_", " ").strip_edges();
	const String::Size len = words.length();
	if (len == 0) {
		return String();
	}
	const char32_t *text = words.get_data();
	String result;
	if (result.resize(len + 1) != OK) {
		return String();
	}
	char32_t *w = result.ptrw();
	String::Size at = 0;
	for (String::Size i = 0; i < len; i++) {
		if (text[i] == ' ') {
			continue;
		}
		if (i > 0 && text[i - 1] != ' ') {
			w[at++] = text[i];
			continue;
		}
		// A word starts: a run of spaces before it becomes one joiner.
		if (at > 0 && p_joiner != 0) {
			w[at++] = p_joiner;
		}
		w[at++] = ::char_to_upper(text[i]);
	}
	w[at] = 0;
	result.resize(at + 1);
	return result;
}

// The value of decimal (p_base 10) or hexadecimal (16) digits after an optional sign, read
// as an unsigned number: a negative non-zero value, or one above p_limit, answers
// p_limit + 1.
uint64_t bounded_value(const String &p_text, uint32_t p_base, uint64_t p_limit) {
	const char32_t *c = p_text.get_data();
	bool negative = false;
	if (*c == '-' || *c == '+') {
		negative = *c == '-';
		c++;
	}
	uint64_t value = 0;
	for (; *c != 0; c++) {
		value = value * p_base + uint32_t(hex_digit_value(*c));
		if (value > p_limit) {
			return p_limit + 1;
		}
	}
	return negative && value != 0 ? p_limit + 1 : value;
}

} // namespace

String String::to_upper() const {
	return map_chars(*this, [](char32_t c) { return ::char_to_upper(c); });
}

String String::to_lower() const {
	return map_chars(*this, [](char32_t c) { return ::char_to_lower(c); });
}

String String::camelcase_to_underscore() const {
	if (is_empty()) {
		return *this;
	}
	Size boundaries = 0;
	for_each_word_boundary(*this, [&boundaries](Size) { boundaries++; });
	const Size len = length();
	String result;
	if (result.resize(len + boundaries + 1) != OK) {
		return String();
	}
	const char32_t *chars = get_data();
	char32_t *w = result.ptrw();
	Size written = 0;
	Size copied = 0;
	auto copy_up_to = [&](Size p_end) {
		for (; copied < p_end; copied++) {
			w[written++] = ::char_to_lower(chars[copied]);
		}
	};
	for_each_word_boundary(*this, [&](Size p_index) {
		copy_up_to(p_index);
		w[written++] = '_';
	});
	copy_up_to(len);
	w[written] = 0;
	return result;
}

String String::capitalize() const {
	return capitalized_words(*this, ' ');
}

String String::to_pascal_case() const {
	return capitalized_words(*this, 0);
}

String String::to_camel_case() const {
	String result = capitalized_words(*this, 0);
	if (!result.is_empty()) {
		result.set(0, ::char_to_lower(result[0]));
	}
	return result;
}

String String::to_snake_case() const {
	return camelcase_to_underscore().replace(" ", "_").strip_edges();
}

bool String::is_valid_ascii_identifier() const {
	const char32_t *chars = get_data();
	return !is_empty() && !is_digit(chars[0]) && all_in_class<is_ascii_identifier_char>(chars, length());
}

bool String::is_valid_identifier() const {
	return is_valid_ascii_identifier();
}

bool String::is_valid_unicode_identifier() const {
	const char32_t *chars = get_data();
	return !is_empty() && is_unicode_identifier_start(chars[0]) &&
			all_in_class<is_unicode_identifier_continue>(chars + 1, length() - 1);
}

String String::validate_unicode_identifier() const {
	if (is_empty()) {
		return "_";
	}
	const char32_t *chars = get_data();
	const Size len = length();
	const Size prefix = is_unicode_identifier_start(chars[0]) ? 0 : 1;
	String result;
	if (result.resize(len + prefix + 1) != OK) {
		return String();
	}
	char32_t *w = result.ptrw();
	if (prefix) {
		w[0] = '_';
	}
	for (Size i = 0; i < len; i++) {
		w[prefix + i] = is_unicode_identifier_continue(chars[i]) ? chars[i] : char32_t('_');
	}
	w[len + prefix] = 0;
	return result;
}

bool String::is_valid_filename() const {
	const Size len = length();
	if (len == 0) {
		return false;
	}
	const char32_t *chars = get_data();
	if (is_blank(chars[0]) || is_blank(chars[len - 1])) {
		return false;
	}
	for (Size i = 0; i < len; i++) {
		if (is_one_of(chars[i], reserved_filename_chars)) {
			return false;
		}
	}
	return true;
}

String String::validate_filename() const {
	return map_chars(strip_edges(), [](char32_t c) { return is_one_of(c, reserved_filename_chars) ? char32_t('_') : c; });
}

String String::validate_node_name() const {
	return map_chars(*this, [](char32_t c) { return is_one_of(c, reserved_node_name_chars) ? char32_t('_') : c; });
}

bool String::is_valid_html_color() const {
	return Color::html_is_valid(*this);
}

bool String::is_valid_ip_address() const {
	const char32_t *chars = get_data();
	const Size len = length();
	const bool ipv6 = find_char(':') != -1;
	const char32_t separator = ipv6 ? ':' : '.';
	int pieces = 0;
	Size begin = 0;
	for (Size i = 0; i <= len; i++) {
		if (i < len && chars[i] != separator) {
			continue;
		}
		const String piece = substr(begin, i - begin);
		begin = i + 1;
		pieces++;
		if (ipv6) {
			if (piece.is_empty()) {
				continue;
			}
			if (piece.is_valid_hex_number(false)) {
				if (bounded_value(piece, 16, 0xFFFF) > 0xFFFF) {
					return false;
				}
			} else if (!piece.is_valid_ip_address()) {
				return false;
			}
		} else if (!piece.is_valid_int() || bounded_value(piece, 10, 255) > 255) {
			return false;
		}
	}
	return ipv6 || pieces == 4;
}
