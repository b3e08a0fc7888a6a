#pragma once
// Stand-ins for a few String operations that belong to other sections of the class (UTF-8
// encoding, substrings, searching). The number, case, escape and hex operations and
// StringName need them in small ways; these private copies let them build and be tested on
// their own until the real operations are in, after which every call here is switched to
// the real one and this header goes away.
//
// Only for the engine's own .cpp files of the string area; never include it from a header.

#include "core/string/ustring.h"

namespace ustring_interim {

// UTF-8 bytes of the text: 1 to 4 bytes up to 0x1FFFFF, 5 or 6 bytes up to 0x7FFFFFFF and
// EF BF BD above (the byte layout of the engine's encoder, without its reports).
inline CharString utf8(const String &p_str) {
	const char32_t *chars = p_str.get_data();
	const String::Size len = p_str.length();
	String::Size bytes = 0;
	for (String::Size i = 0; i < len; i++) {
		const uint32_t c = chars[i];
		bytes += c < 0x80 ? 1 : c < 0x800 ? 2
				: c < 0x10000			  ? 3
				: c < 0x200000			  ? 4
				: c < 0x4000000			  ? 5
				: c < 0x80000000		  ? 6
										  : 3;
	}
	CharString result;
	if (bytes == 0 || result.resize(bytes + 1) != OK) {
		return result;
	}
	char *w = result.ptrw();
	for (String::Size i = 0; i < len; i++) {
		uint32_t c = chars[i];
		int continuation;
		if (c < 0x80) {
			*w++ = char(c);
			continue;
		} else if (c < 0x800) {
			*w++ = char(0xC0 | (c >> 6));
			continuation = 1;
		} else if (c < 0x10000) {
			*w++ = char(0xE0 | (c >> 12));
			continuation = 2;
		} else if (c < 0x200000) {
			*w++ = char(0xF0 | (c >> 18));
			continuation = 3;
		} else if (c < 0x4000000) {
			*w++ = char(0xF8 | (c >> 24));
			continuation = 4;
		} else if (c < 0x80000000) {
			*w++ = char(0xFC | (c >> 30));
			continuation = 5;
		} else {
			c = 0xFFFD;
			*w++ = char(0xEF);
			continuation = 2;
		}
		for (int k = continuation - 1; k >= 0; k--) {
			*w++ = char(0x80 | ((c >> (6 * k)) & 0x3F));
		}
	}
	*w = 0;
	return result;
}

// p_count characters from p_from (-1: to the end), clamped to the text.
inline String substr(const String &p_str, String::Size p_from, String::Size p_count = -1) {
	const String::Size len = p_str.length();
	if (p_from < 0 || p_from >= len) {
		return String();
	}
	if (p_count < 0 || p_count > len - p_from) {
		p_count = len - p_from;
	}
	if (p_from == 0 && p_count == len) {
		return p_str;
	}
	String result;
	result.copy_from_char32_array(p_str.get_data() + p_from, p_count);
	return result;
}

// Index of the first p_char at or after p_from, or -1.
inline String::Size find_char(const String &p_str, char32_t p_char, String::Size p_from = 0) {
	const char32_t *chars = p_str.get_data();
	for (String::Size i = MAX<String::Size>(p_from, 0); i < p_str.length(); i++) {
		if (chars[i] == p_char) {
			return i;
		}
	}
	return -1;
}

// Index of the first occurrence of the ASCII text p_what at or after p_from, or -1.
inline String::Size find(const String &p_str, const char *p_what, String::Size p_from = 0) {
	const char32_t *chars = p_str.get_data();
	const String::Size len = p_str.length();
	for (String::Size i = MAX<String::Size>(p_from, 0); i < len; i++) {
		String::Size k = 0;
		while (p_what[k] != 0 && i + k < len && chars[i + k] == char32_t(uint8_t(p_what[k]))) {
			k++;
		}
		if (p_what[k] == 0) {
			return i;
		}
	}
	return -1;
}

} // namespace ustring_interim
