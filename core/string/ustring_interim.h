#pragma once
// A stand-in for String::substr, which belongs to the slicing section of the class. The
// case and URL operations need it; this private copy lets them build and be tested until
// the real one is in, after which every call here is switched to it and this header goes
// away.
//
// Only for the engine's own .cpp files of the string area; never include it from a header.

#include "core/string/ustring.h"

namespace ustring_interim {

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

} // namespace ustring_interim
