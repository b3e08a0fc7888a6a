#pragma once
// Small helpers shared by the String tests: views of engine text as standard strings (so
// that gtest prints them on failure) and texts that hold values a checked construction
// would repair.

#include "core/string/ustring.h"
#include "core/templates/packed_arrays.h"
#include "tests/test_host/print_capture.h"

#include <string>
#include <vector>

namespace string_test {

inline std::u32string text_of(const String &p_string) {
	return std::u32string(p_string.get_data(), size_t(p_string.length()));
}

// The text of a C string read as Latin-1 (ASCII in practice), to compare with the above.
inline std::u32string text_of(const char *p_text) {
	return text_of(String(p_text));
}

// A String holding exactly these code points, unchecked (surrogates and values beyond
// U+10FFFF included).
inline String raw_string(const std::u32string &p_chars) {
	String result;
	if (p_chars.empty()) {
		return result;
	}
	result.resize(int64_t(p_chars.size()) + 1);
	char32_t *w = result.ptrw();
	for (size_t i = 0; i < p_chars.size(); i++) {
		w[i] = p_chars[i];
	}
	w[p_chars.size()] = 0;
	return result;
}

inline std::vector<std::u32string> printed_texts(const PrintCapture &p_capture) {
	std::vector<std::u32string> texts;
	for (const PrintCapture::Printed &printed : p_capture.printed()) {
		texts.push_back(printed.text);
	}
	return texts;
}

// Lists of pieces, e.g. the result of a split.
inline std::vector<std::u32string> pieces_of(const Vector<String> &p_pieces) {
	std::vector<std::u32string> result;
	for (const String &piece : p_pieces) {
		result.push_back(text_of(piece));
	}
	return result;
}

// The texts of a list of ASCII C strings, to compare with pieces_of.
inline std::vector<std::u32string> texts(std::initializer_list<const char *> p_list) {
	std::vector<std::u32string> result;
	for (const char *item : p_list) {
		result.push_back(text_of(String(item)));
	}
	return result;
}

inline Vector<String> string_list(std::initializer_list<const char *> p_list) {
	Vector<String> result;
	for (const char *item : p_list) {
		result.push_back(String(item));
	}
	return result;
}

} // namespace string_test
