// Comparison, concatenation and hashing of String: the value operations that every
// container, sort and lookup relies on.
//
// Case-insensitive forms fold both sides through the simple upper-case mapping. The
// natural and file-name orders compare runs of ASCII digits by value; note that they are
// not strict weak orderings ("." against "." gives 1), so they are never handed to a sort
// that needs one.

#include "core/string/ustring.h"

#include "core/string/char_utils.h"

#include <cstring>

// =======================================================================================
// Equality and ordering
// =======================================================================================

bool String::operator==(const char *p_str) const {
	const Size len = length();
	if (p_str == nullptr) {
		return len == 0;
	}
	const char32_t *chars = get_data();
	Size i = 0;
	for (; p_str[i] != 0; i++) {
		// Bytes are widened as signed values: 0x80-0xFF never equal a character.
		if (i >= len || char32_t(int32_t(int8_t(p_str[i]))) != chars[i]) {
			return false;
		}
	}
	return i == len;
}

bool operator==(const char *p_chr, const String &p_str) {
	return p_str == p_chr;
}

bool operator!=(const char *p_chr, const String &p_str) {
	return !(p_str == p_chr);
}

namespace {

char32_t same_case(char32_t p_char) {
	return p_char;
}

char32_t upper_case(char32_t p_char) {
	return char_to_upper(p_char);
}

// -1, 0 or 1 as p_a sorts before, with or after p_b once both went through Fold.
template <char32_t (*Fold)(char32_t)>
int8_t compare_chars(char32_t p_a, char32_t p_b) {
	const char32_t fa = Fold(p_a);
	const char32_t fb = Fold(p_b);
	return fa < fb ? -1 : (fa > fb ? 1 : 0);
}

// Plain three-way comparison, each character passed through Fold first. A text that ends
// first sorts first (the empty text before all others).
template <char32_t (*Fold)(char32_t)>
int8_t compare_folded(const String &p_this, const String &p_other) {
	const char32_t *a = p_this.get_data();
	const char32_t *b = p_other.get_data();
	for (;; a++, b++) {
		if (*a == 0 || *b == 0) {
			return *a != 0 ? 1 : (*b != 0 ? -1 : 0);
		}
		const int8_t order = compare_chars<Fold>(*a, *b);
		if (order != 0) {
			return order;
		}
	}
}

// The natural order's leading-dot rule; advances both texts past their common dots.
// Returns true with p_result set when the dots decide.
bool compare_leading_dots(const char32_t *&a, const char32_t *&b, int8_t &p_result) {
	while (*a == '.' || *b == '.') {
		if (*a != '.') {
			p_result = 1;
			return true;
		}
		if (*b != '.') {
			p_result = -1;
			return true;
		}
		a++;
		b++;
		if (*b == 0) {
			p_result = 1;
			return true;
		}
		if (*a == 0) {
			p_result = -1;
			return true;
		}
	}
	return false;
}

// Natural order from the current positions: digit runs compare by value.
template <char32_t (*Fold)(char32_t)>
int8_t compare_natural_rest(const char32_t *a, const char32_t *b) {
	while (*a != 0) {
		if (*b == 0) {
			return 1;
		}
		if (!is_digit(*a)) {
			if (is_digit(*b)) {
				return 1;
			}
			const int8_t order = compare_chars<Fold>(*a, *b);
			if (order != 0) {
				return order;
			}
			a++;
			b++;
			continue;
		}
		if (!is_digit(*b)) {
			return -1;
		}
		// Compare the digit runs by value: skip leading zeros, then the shorter run is the
		// smaller number; equal lengths compare digit by digit.
		while (*a == '0') {
			a++;
		}
		while (*b == '0') {
			b++;
		}
		const char32_t *a_end = a;
		const char32_t *b_end = b;
		while (is_digit(*a_end)) {
			a_end++;
		}
		while (is_digit(*b_end)) {
			b_end++;
		}
		if (a_end - a < b_end - b) {
			return -1;
		}
		if (a_end - a > b_end - b) {
			return 1;
		}
		for (; a < a_end; a++, b++) {
			const int8_t order = compare_chars<same_case>(*a, *b);
			if (order != 0) {
				return order;
			}
		}
	}
	return *b != 0 ? -1 : 0;
}

template <char32_t (*Fold)(char32_t)>
int8_t compare_natural(const String &p_this, const String &p_other) {
	const char32_t *a = p_this.get_data();
	const char32_t *b = p_other.get_data();
	int8_t result = 0;
	if (compare_leading_dots(a, b, result)) {
		return result;
	}
	return compare_natural_rest<Fold>(a, b);
}

// File listings: leading dots first, then leading underscores, then natural order.
template <char32_t (*Fold)(char32_t)>
int8_t compare_file_names(const String &p_this, const String &p_other) {
	const char32_t *a = p_this.get_data();
	const char32_t *b = p_other.get_data();
	while ((*a == '_' && *b != 0) || (*a != 0 && *b == '_')) {
		if (*a != '_') {
			return *a == '.' ? -1 : 1;
		}
		if (*b != '_') {
			return *b == '.' ? 1 : -1;
		}
		a++;
		b++;
	}
	int8_t result = 0;
	if (compare_leading_dots(a, b, result)) {
		return result;
	}
	return compare_natural_rest<Fold>(a, b);
}

} // namespace

bool String::operator<(const String &p_str) const {
	return compare_folded<same_case>(*this, p_str) < 0;
}

int8_t String::casecmp_to(const String &p_str) const {
	return compare_folded<same_case>(*this, p_str);
}

int8_t String::nocasecmp_to(const String &p_str) const {
	return compare_folded<upper_case>(*this, p_str);
}

int8_t String::naturalcasecmp_to(const String &p_str) const {
	return compare_natural<same_case>(*this, p_str);
}

int8_t String::naturalnocasecmp_to(const String &p_str) const {
	return compare_natural<upper_case>(*this, p_str);
}

int8_t String::filecasecmp_to(const String &p_str) const {
	return compare_file_names<same_case>(*this, p_str);
}

int8_t String::filenocasecmp_to(const String &p_str) const {
	return compare_file_names<upper_case>(*this, p_str);
}

// =======================================================================================
// Concatenation
// =======================================================================================

String &String::operator+=(const String &p_str) {
	if (is_empty()) {
		// Sharing the other buffer costs one atomic increment instead of a copy.
		*this = p_str;
		return *this;
	}
	if (p_str.is_empty()) {
		return *this;
	}
	const Size len = length();
	const Size other_len = p_str.length();
	// Keep the other text alive: it may be this very text, whose buffer the resize moves.
	const String other = p_str;
	if (resize(len + other_len + 1) != OK) {
		return *this;
	}
	char32_t *w = ptrw();
	memcpy(w + len, other.get_data(), size_t(other_len) * sizeof(char32_t));
	w[len + other_len] = 0;
	return *this;
}

String &String::operator+=(const char *p_str) {
	if (p_str == nullptr || p_str[0] == 0) {
		return *this;
	}
	const Size len = length();
	const Size add = Size(strlen(p_str));
	if (resize(len + add + 1) != OK) {
		return *this;
	}
	char32_t *w = ptrw();
	for (Size i = 0; i < add; i++) {
		w[len + i] = char32_t(uint8_t(p_str[i]));
	}
	w[len + add] = 0;
	return *this;
}

String &String::operator+=(const char32_t *p_str) {
	if (p_str == nullptr || p_str[0] == 0) {
		return *this;
	}
	Size add = 0;
	while (p_str[add] != 0) {
		add++;
	}
	String checked;
	checked.copy_from_char32_array(p_str, add);
	return *this += checked;
}

String &String::operator+=(char32_t p_char) {
	if (p_char == 0) {
		report_unicode_error("NUL character", true);
		return *this;
	}
	const Size len = length();
	if (resize(len + 2) != OK) {
		return *this;
	}
	char32_t *w = ptrw();
	if ((p_char >= 0xd800 && p_char <= 0xdfff) || p_char > 0x10ffff) {
		// The checked one-character copy reports the code point and repairs it to U+FFFD.
		w[len] = chr(p_char)[0];
	} else {
		w[len] = p_char;
	}
	w[len + 1] = 0;
	return *this;
}

String String::operator+(const String &p_str) const {
	String result = *this;
	result += p_str;
	return result;
}

String String::operator+(char32_t p_char) const {
	String result = *this;
	result += p_char;
	return result;
}

String operator+(const char *p_chr, const String &p_str) {
	String result(p_chr);
	result += p_str;
	return result;
}

String operator+(char32_t p_chr, const String &p_str) {
	return String::chr(p_chr) + p_str;
}

// =======================================================================================
// Hashing and character access
// =======================================================================================

namespace {
template <typename H, typename C>
H djb2(const C *p_str, int64_t p_len) {
	H hashv = 5381;
	for (int64_t i = 0; p_len < 0 ? p_str[i] != 0 : i < p_len; i++) {
		hashv = (hashv << 5) + hashv + H(p_str[i]); // hash * 33 + c
	}
	return hashv;
}

// The same over at most p_len characters (with p_stop_at_nul, up to the first 0), four steps at
// once: h * 33^4 + c0 * 33^3 + c1 * 33^2 + c2 * 33 + c3 is the same sum in wrapping
// arithmetic, but its multiplications do not wait on one another as the single steps' do.
template <typename H, bool p_stop_at_nul, typename C>
H djb2_counted(const C *p_str, int64_t p_len) {
	H hashv = 5381;
	int64_t i = 0;
	for (; i + 4 <= p_len; i += 4) {
		const C c0 = p_str[i];
		const C c1 = p_str[i + 1];
		const C c2 = p_str[i + 2];
		const C c3 = p_str[i + 3];
		if (p_stop_at_nul && (c0 == 0 || c1 == 0 || c2 == 0 || c3 == 0)) {
			break; // The single steps below stop at the 0.
		}
		hashv = hashv * H(1185921) + H(c0) * H(35937) + H(c1) * H(1089) + H(c2) * H(33) + H(c3);
	}
	for (; i < p_len; i++) {
		if (p_stop_at_nul && p_str[i] == 0) {
			break;
		}
		hashv = (hashv << 5) + hashv + H(p_str[i]);
	}
	return hashv;
}
} // namespace

uint32_t String::hash() const {
	// The length bounds the walk; the text still ends at its first 0.
	return djb2_counted<uint32_t, true>(get_data(), length());
}

uint64_t String::hash_64bit() const {
	return djb2<uint64_t>(get_data(), -1);
}

uint32_t String::hash(const char *p_cstr) {
	return p_cstr ? djb2<uint32_t>(reinterpret_cast<const uint8_t *>(p_cstr), -1) : 5381;
}

uint32_t String::hash(const char *p_cstr, int64_t p_len) {
	return p_cstr ? djb2_counted<uint32_t, false>(reinterpret_cast<const uint8_t *>(p_cstr), p_len) : 5381;
}

uint32_t String::hash(const char32_t *p_cstr) {
	return p_cstr ? djb2<uint32_t>(p_cstr, -1) : 5381;
}

uint32_t String::hash(const char32_t *p_cstr, int64_t p_len) {
	return p_cstr ? djb2_counted<uint32_t, false>(p_cstr, p_len) : 5381;
}

char32_t String::unicode_at(Size p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, length(), 0);
	return get_data()[p_idx];
}
