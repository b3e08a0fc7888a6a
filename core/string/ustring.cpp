/*
 * Implements the storage and construction core of the text classes: copying from C strings and
 * spans, equality, and the printing of conversion problems. String's constructions from Latin-1
 * and from code points both run through _copy_converted, which sizes the buffer once, converts
 * unit by unit and writes the terminator. Bad code points are replaced on the way and reported
 * through report_unicode_error. Every writer here allocates one element more than the text has
 * characters and fills that last one with 0.
 */
#include "core/string/ustring.h"

#include "core/string/print_string.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

// =======================================================================================
// CharStringT
// =======================================================================================

// True when p_ptr points into the elements of p_buffer, which a resize of it may move or free.
template <typename C, typename B>
static bool points_into(const C *p_ptr, const B &p_buffer) {
	// Compared as integers, because ordering pointers into unrelated arrays is not defined by the
	// language.
	const uintptr_t at = reinterpret_cast<uintptr_t>(p_ptr);
	const uintptr_t begin = reinterpret_cast<uintptr_t>(p_buffer.ptr());
	return begin != 0 && at >= begin && at < begin + size_t(p_buffer.size()) * sizeof(*p_buffer.ptr());
}

template <typename T>
static int64_t terminated_length(const T *p_str) {
	int64_t len = 0;
	while (p_str[len] != 0) {
		len++;
	}
	return len;
}

template <typename T>
void CharStringT<T>::copy_from(const T *p_cstr) {
	// Empty text is stored as no buffer at all, not as a lone terminator.
	if (p_cstr == nullptr || p_cstr[0] == 0) {
		resize(0);
		return;
	}
	const Size len = terminated_length(p_cstr);
	// A source inside our own buffer stays alive and unchanged while we move to a new one.
	CharStringT hold;
	if (points_into(p_cstr, *this)) {
		hold = *this;
	}
	const Error err = resize(len + 1);
	ERR_FAIL_COND_MSG(err != OK, "Failed to copy C-string.");
	memcpy(ptrw(), p_cstr, size_t(len + 1) * sizeof(T));
}

// Starts from length(), since size() is 0 for an empty text. For "ab" the buffer grows to 4
// elements: the new character replaces the old terminator at index 2 and a new one goes to index
// 3.
template <typename T>
CharStringT<T> &CharStringT<T>::operator+=(T p_char) {
	const Size len = length();
	if (resize(len + 2) != OK) {
		return *this;
	}
	T *w = ptrw();
	w[len] = p_char;
	w[len + 1] = 0;
	return *this;
}

template <typename T>
bool CharStringT<T>::operator==(const CharStringT<T> &p_right) const {
	// Empty values may be a null pointer or a lone terminator.
	if (length() == 0 || p_right.length() == 0) {
		return length() == p_right.length();
	}
	const T *a = get_data();
	const T *b = p_right.get_data();
	// Needs no index check because both texts are terminated. It stops at the first difference or
	// at the end of the left text, and the final test succeeds only if both ended together.
	while (*a != 0 && *a == *b) {
		a++;
		b++;
	}
	return *a == *b;
}

// The template bodies live in this file, so another character type would need its own line here.
template class CharStringT<char>;
template class CharStringT<char16_t>;

// =======================================================================================
// String: storage
// =======================================================================================

bool String::operator==(const String &p_str) const {
	const Size len = length();
	if (len != p_str.length()) {
		return false;
	}
	// The length test keeps memcmp away from the null pointer of an empty text. Embedded U+0000
	// characters are compared like any others.
	return len == 0 || memcmp(ptr(), p_str.ptr(), size_t(len) * sizeof(char32_t)) == 0;
}

// =======================================================================================
// String: construction
// =======================================================================================

template <typename C, typename Convert>
void String::_copy_converted(const C *p_str, int64_t p_length, Convert p_convert) {
	if (p_str == nullptr || p_length == 0) {
		clear();
		return;
	}
	// The upper bound leaves room for the terminator. A refused length returns before the resize,
	// so the old text stays.
	ERR_FAIL_COND(p_length < 0 || p_length >= Size(CowData<char32_t>::MAX_INT));
	// A source inside our own buffer stays alive and unchanged while we move to a new one.
	String hold;
	if (points_into(p_str, *this)) {
		hold = *this;
	}
	if (resize(p_length + 1) != OK) {
		return;
	}
	char32_t *dst = ptrw();
	for (int64_t i = 0; i < p_length; i++) {
		dst[i] = p_convert(p_str[i]);
	}
	dst[p_length] = 0;
}

String::String(const char *p_str) {
	if (p_str != nullptr) {
		copy_from_latin1_span(p_str, Size(strlen(p_str)));
	}
}

String &String::operator=(const char *p_str) {
	copy_from_latin1_span(p_str, p_str ? Size(strlen(p_str)) : 0);
	return *this;
}

void String::copy_from_latin1_span(const char *p_str, Size p_len) {
	// The cast to uint8_t comes first because char may be signed: byte 0xE9 has to become U+00E9,
	// not the sign-extended 0xFFFFFFE9.
	_copy_converted(p_str, p_len, [](char p_byte) { return char32_t(uint8_t(p_byte)); });
}

// Reports "<p_what> (<hex code>)" as a non-critical conversion problem.
static void report_bad_code_point(const char *p_what, char32_t p_code) {
	char text[64];
	snprintf(text, sizeof(text), "%s (%" PRIx32 ")", p_what, uint32_t(p_code));
	String::report_unicode_error(String(text), false);
}

void String::copy_from_char32_array(const char32_t *p_str, Size p_len) {
	_copy_converted(p_str, p_len, [](char32_t p_code) {
		// Each bad value becomes exactly one U+FFFD, so the length stays p_len. U+0000 passes
		// unchanged.
		if (p_code >= 0xd800 && p_code <= 0xdfff) {
			report_bad_code_point("Unpaired surrogate", p_code);
			return char32_t(0xfffd);
		}
		if (p_code > 0x10ffff) {
			report_bad_code_point("Invalid unicode codepoint", p_code);
			return char32_t(0xfffd);
		}
		return p_code;
	});
}

String String::chr(char32_t p_char) {
	const char32_t text[2] = { p_char, 0 };
	String result;
	// Goes through the checked copy, so chr(0xD800) gives U+FFFD and a report.
	result.copy_from_char32_array(text, p_char != 0 ? 1 : 0);
	return result;
}

void String::report_unicode_error(const String &p_message, bool p_critical) {
	static const char32_t critical_prefix[] = U"Unicode parsing error, some characters were replaced with \uFFFD (U+FFFD): ";
	static const char32_t plain_prefix[] = U"Unicode parsing error: ";
	const char32_t *prefix = p_critical ? critical_prefix : plain_prefix;
	// sizeof counts the terminator of the literal, which the - 1 takes off again.
	const Size prefix_length = Size(p_critical ? sizeof(critical_prefix) : sizeof(plain_prefix)) / Size(sizeof(char32_t)) - 1;

	// Built by raw copies, not through the checked construction, so that printing a report cannot
	// raise another one.
	String text;
	if (text.resize(prefix_length + p_message.length() + 1) != OK) {
		return;
	}
	char32_t *w = text.ptrw();
	memcpy(w, prefix, size_t(prefix_length) * sizeof(char32_t));
	// The extra element is the message's terminator, which also ends the joined text. get_data
	// supplies one even for an empty message.
	memcpy(w + prefix_length, p_message.get_data(), size_t(p_message.length() + 1) * sizeof(char32_t));
	print_error(text);
}
