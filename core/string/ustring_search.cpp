// Searching and matching in String: substring and character searches in both directions,
// counting, prefix and suffix tests, subsequences, wildcard matching, bigram similarity and
// the word extent the text editor selects.
//
// Searches compare in place on the character buffer. Case-insensitive forms fold each
// compared pair through the simple lower-case mapping on the fly rather than building folded
// copies, so they allocate nothing; the price is one table lookup per compared character.
//
// Wildcard matching is iterative: on a mismatch it returns to the last '*' seen and lets
// that star swallow one more character. Since every other pattern element matches exactly
// one character, the last star is the only choice worth revisiting, so this finds a match
// whenever recursive backtracking would, in time proportional to text x pattern length and
// constant stack, where the recursive form is exponential in the number of stars.

#include "core/string/ustring.h"

#include "core/string/char_utils.h"

#include <cstring>
#include <type_traits>

namespace {

struct ExactCompare {
	static bool equal(char32_t p_a, char32_t p_b) { return p_a == p_b; }
};

struct LowerCompare {
	static bool equal(char32_t p_a, char32_t p_b) { return p_a == p_b || ::char_to_lower(p_a) == ::char_to_lower(p_b); }
};

struct UpperCompare {
	static bool equal(char32_t p_a, char32_t p_b) { return p_a == p_b || ::char_to_upper(p_a) == ::char_to_upper(p_b); }
};

// The characters of a search key: a String's, or a C string's bytes as code points.
template <typename C>
char32_t key_char(const C *p_key, int64_t p_index) {
	if constexpr (sizeof(C) == 1) {
		return char32_t(uint8_t(p_key[p_index]));
	} else {
		return p_key[p_index];
	}
}

template <typename Compare, typename C>
bool equal_at(const char32_t *p_src, const C *p_key, int64_t p_key_len) {
	for (int64_t k = 0; k < p_key_len; k++) {
		if (!Compare::equal(p_src[k], key_char(p_key, k))) {
			return false;
		}
	}
	return true;
}

// First i in [p_from, p_end - p_key_len] where the key matches; -1 if none. The caller
// checks p_from >= 0 and p_key_len > 0.
template <typename Compare, typename C>
int64_t search_forward(const char32_t *p_src, int64_t p_end, const C *p_key, int64_t p_key_len, int64_t p_from) {
	const int64_t last = p_end - p_key_len;
	if constexpr (std::is_same<Compare, ExactCompare>::value && sizeof(C) == sizeof(char32_t)) {
		// Scan for the first character, then compare the rest as one block.
		const char32_t first = p_key[0];
		const size_t rest_bytes = size_t(p_key_len - 1) * sizeof(char32_t);
		for (int64_t i = p_from; i <= last; i++) {
			if (p_src[i] == first && memcmp(p_src + i + 1, p_key + 1, rest_bytes) == 0) {
				return i;
			}
		}
	} else {
		for (int64_t i = p_from; i <= last; i++) {
			if (equal_at<Compare>(p_src + i, p_key, p_key_len)) {
				return i;
			}
		}
	}
	return -1;
}

// Last i at or below p_start where the key matches; -1 if none.
template <typename Compare, typename C>
int64_t search_backward(const char32_t *p_src, const C *p_key, int64_t p_key_len, int64_t p_start) {
	for (int64_t i = p_start; i >= 0; i--) {
		if (equal_at<Compare>(p_src + i, p_key, p_key_len)) {
			return i;
		}
	}
	return -1;
}

template <typename Compare, typename C>
int64_t find_impl(const String &p_this, const C *p_key, int64_t p_key_len, int64_t p_from) {
	const int64_t len = p_this.length();
	if (p_from < 0 || p_key_len == 0 || len == 0 || p_from > len - p_key_len) {
		return -1;
	}
	return search_forward<Compare>(p_this.get_data(), len, p_key, p_key_len, p_from);
}

template <typename Compare, typename C>
int64_t rfind_impl(const String &p_this, const C *p_key, int64_t p_key_len, int64_t p_from) {
	const int64_t len = p_this.length();
	const int64_t limit = len - p_key_len;
	if (limit < 0 || p_key_len == 0 || len == 0) {
		return -1;
	}
	const int64_t start = (p_from < 0 || p_from > limit) ? limit : p_from;
	return search_backward<Compare>(p_this.get_data(), p_key, p_key_len, start);
}

template <typename Compare>
int64_t count_impl(const String &p_this, const String &p_key, int64_t p_from, int64_t p_to) {
	const int64_t len = p_this.length();
	const int64_t key_len = p_key.length();
	if (key_len == 0 || key_len > len || p_from < 0 || p_to < 0) {
		return 0;
	}
	if (p_to == 0) {
		p_to = len;
	} else if (p_from >= p_to) {
		return 0;
	}
	// The range is searched in place, without cutting it out.
	const int64_t end = MIN(p_to, len);
	const char32_t *src = p_this.get_data();
	int64_t hits = 0;
	for (int64_t at = p_from; at <= end - key_len;) {
		at = search_forward<Compare>(src, end, p_key.get_data(), key_len, at);
		if (at < 0) {
			break;
		}
		hits++;
		at += key_len;
	}
	return hits;
}

template <typename Compare>
bool is_subsequence_impl(const String &p_this, const String &p_text) {
	const int64_t len = p_this.length();
	if (len == 0) {
		return true;
	}
	const int64_t text_len = p_text.length();
	if (len > text_len) {
		return false;
	}
	const char32_t *src = p_this.get_data();
	const char32_t *text = p_text.get_data();
	int64_t cursor = 0;
	for (int64_t i = 0; i < text_len; i++) {
		if (Compare::equal(src[cursor], text[i]) && ++cursor == len) {
			return true;
		}
	}
	return false;
}

template <typename Compare>
bool wildcard_match(const String &p_text, const String &p_pattern) {
	const int64_t text_len = p_text.length();
	const int64_t pattern_len = p_pattern.length();
	if (text_len == 0 || pattern_len == 0) {
		return false;
	}
	const char32_t *text = p_text.get_data();
	const char32_t *pattern = p_pattern.get_data();
	int64_t t = 0;
	int64_t p = 0;
	int64_t star = -1;	   // Pattern position of the last '*' seen, or -1.
	int64_t star_text = 0; // Text position that star's run currently ends at.
	while (t < text_len) {
		if (p < pattern_len && pattern[p] == '*') {
			star = p++;
			star_text = t; // First try the star as an empty run.
			continue;
		}
		if (p < pattern_len && (pattern[p] == '?' ? text[t] != '.' : Compare::equal(pattern[p], text[t]))) {
			p++;
			t++;
			continue;
		}
		if (star < 0) {
			return false;
		}
		// Let the last star take one more character and retry what follows it.
		p = star + 1;
		t = ++star_text;
	}
	while (p < pattern_len && pattern[p] == '*') {
		p++;
	}
	return p == pattern_len;
}

constexpr bool is_blank(char32_t p_char) {
	return p_char <= 32;
}

// Tab, space and the ASCII punctuation except the underscore.
constexpr bool is_word_symbol(char32_t p_char) {
	return p_char == '\t' || p_char == ' ' || (p_char >= 33 && p_char <= 47) || (p_char >= 58 && p_char <= 64) ||
			(p_char >= 91 && p_char <= 94) || p_char == 96 || (p_char >= 123 && p_char <= 126);
}

int64_t cstr_length(const char *p_str) {
	return p_str ? int64_t(strlen(p_str)) : 0;
}

} // namespace

String::Size String::find(const String &p_str, Size p_from) const {
	if (p_str.length() == 1) {
		return p_from < 0 || is_empty() ? -1 : find_char(p_str[0], p_from);
	}
	return find_impl<ExactCompare>(*this, p_str.get_data(), p_str.length(), p_from);
}

String::Size String::find(const char *p_str, Size p_from) const {
	const Size key_len = cstr_length(p_str);
	if (key_len == 1) {
		return p_from < 0 || is_empty() ? -1 : find_char(char32_t(uint8_t(p_str[0])), p_from);
	}
	return find_impl<ExactCompare>(*this, p_str, key_len, p_from);
}

String::Size String::find_char(char32_t p_char, Size p_from) const {
	const Size len = length();
	if (p_from < 0) {
		return -1;
	}
	const char32_t *src = get_data();
	for (Size i = p_from; i < len; i++) {
		if (src[i] == p_char) {
			return i;
		}
	}
	return -1;
}

String::Size String::find_any_of(const PackedStringArray &p_keys, Size p_from, Size *r_key) const {
	const Size len = length();
	const Size key_count = p_keys.size();
	if (p_from < 0 || key_count == 0 || len == 0 || p_from >= len) {
		return -1;
	}
	const char32_t *src = get_data();
	const String *keys = p_keys.ptr();
	for (Size i = p_from; i < len; i++) {
		for (Size k = 0; k < key_count; k++) {
			const Size key_len = keys[k].length();
			if (key_len <= len - i && equal_at<ExactCompare>(src + i, keys[k].get_data(), key_len)) {
				if (r_key != nullptr) {
					*r_key = k;
				}
				return i;
			}
		}
	}
	return -1;
}

String::Size String::findn(const String &p_str, Size p_from) const {
	return find_impl<LowerCompare>(*this, p_str.get_data(), p_str.length(), p_from);
}

String::Size String::findn(const char *p_str, Size p_from) const {
	return find_impl<LowerCompare>(*this, p_str, cstr_length(p_str), p_from);
}

String::Size String::rfind(const String &p_str, Size p_from) const {
	return rfind_impl<ExactCompare>(*this, p_str.get_data(), p_str.length(), p_from);
}

String::Size String::rfind(const char *p_str, Size p_from) const {
	return rfind_impl<ExactCompare>(*this, p_str, cstr_length(p_str), p_from);
}

String::Size String::rfindn(const String &p_str, Size p_from) const {
	return rfind_impl<LowerCompare>(*this, p_str.get_data(), p_str.length(), p_from);
}

String::Size String::rfindn(const char *p_str, Size p_from) const {
	return rfind_impl<LowerCompare>(*this, p_str, cstr_length(p_str), p_from);
}

String::Size String::rfind_char(char32_t p_char, Size p_from) const {
	const Size stored = size(); // Characters and the terminator.
	if (stored == 0) {
		return -1;
	}
	Size start = p_from < 0 ? stored + p_from : p_from;
	if (start < 0 || start >= stored) {
		start = stored - 1;
	}
	const char32_t *src = get_data();
	for (Size i = start; i >= 0; i--) {
		if (src[i] == p_char) {
			return i;
		}
	}
	return -1;
}

String::Size String::count(const String &p_str, Size p_from, Size p_to) const {
	return count_impl<ExactCompare>(*this, p_str, p_from, p_to);
}

String::Size String::countn(const String &p_str, Size p_from, Size p_to) const {
	return count_impl<LowerCompare>(*this, p_str, p_from, p_to);
}

bool String::begins_with(const String &p_str) const {
	const Size prefix_len = p_str.length();
	if (prefix_len > length()) {
		return false;
	}
	return prefix_len == 0 || memcmp(get_data(), p_str.get_data(), size_t(prefix_len) * sizeof(char32_t)) == 0;
}

bool String::begins_with(const char *p_str) const {
	if (p_str == nullptr) {
		return false;
	}
	const Size len = length();
	const char32_t *src = get_data();
	for (Size i = 0; p_str[i] != 0; i++) {
		if (i >= len || src[i] != char32_t(uint8_t(p_str[i]))) {
			return false;
		}
	}
	return true;
}

bool String::ends_with(const String &p_str) const {
	const Size suffix_len = p_str.length();
	const Size len = length();
	if (suffix_len > len) {
		return false;
	}
	return suffix_len == 0 || memcmp(get_data() + len - suffix_len, p_str.get_data(), size_t(suffix_len) * sizeof(char32_t)) == 0;
}

bool String::ends_with(const char *p_str) const {
	if (p_str == nullptr) {
		return false;
	}
	const Size suffix_len = cstr_length(p_str);
	const Size len = length();
	if (suffix_len > len) {
		return false;
	}
	return equal_at<ExactCompare>(get_data() + len - suffix_len, p_str, suffix_len);
}

bool String::is_subsequence_of(const String &p_text) const {
	return is_subsequence_impl<ExactCompare>(*this, p_text);
}

bool String::is_subsequence_ofn(const String &p_text) const {
	return is_subsequence_impl<LowerCompare>(*this, p_text);
}

bool String::match(const String &p_pattern) const {
	return wildcard_match<ExactCompare>(*this, p_pattern);
}

bool String::matchn(const String &p_pattern) const {
	return wildcard_match<UpperCompare>(*this, p_pattern);
}

PackedStringArray String::bigrams() const {
	PackedStringArray result;
	const Size len = length();
	if (len < 2 || result.resize(len - 1) != OK) {
		return result;
	}
	const char32_t *src = get_data();
	String *w = result.ptrw();
	for (Size i = 0; i < len - 1; i++) {
		if (w[i].resize(3) != OK) {
			return PackedStringArray();
		}
		char32_t *pair = w[i].ptrw();
		pair[0] = src[i];
		pair[1] = src[i + 1];
		pair[2] = 0;
	}
	return result;
}

float String::similarity(const String &p_text) const {
	if (*this == p_text) {
		return 1.0f;
	}
	const Size len = length();
	const Size text_len = p_text.length();
	if (len < 2 || text_len < 2) {
		return 0.0f;
	}
	const char32_t *src = get_data();
	const char32_t *text = p_text.get_data();
	Size shared = 0;
	for (Size i = 0; i < len - 1; i++) {
		for (Size j = 0; j < text_len - 1; j++) {
			if (src[i] == text[j] && src[i + 1] == text[j + 1]) {
				shared++;
				break;
			}
		}
	}
	return (2.0f * float(shared)) / float((len - 1) + (text_len - 1));
}

bool String::get_word_bounds(Size p_pos, Size &r_start, Size &r_end) const {
	const Size len = length();
	const Size pos = CLAMP(p_pos, Size(0), len);
	const char32_t *src = get_data();
	if (pos < len && is_blank(src[pos])) {
		return false;
	}
	const bool symbol = pos < len && is_word_symbol(src[pos]);
	Size start = pos;
	while (start > 0 && !is_blank(src[start - 1]) && is_word_symbol(src[start - 1]) == symbol) {
		start--;
	}
	Size end = pos;
	while (end < len && !is_blank(src[end]) && is_word_symbol(src[end]) == symbol) {
		end++;
	}
	r_start = start;
	r_end = end;
	return true;
}
