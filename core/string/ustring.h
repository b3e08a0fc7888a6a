#pragma once
// String: the engine's text, a sequence of 32-bit Unicode code points in shared
// copy-on-write storage; and CharString / Char16String, the 8-bit and UTF-16 buffers that
// conversions produce.
//
// All three keep one CowData pointer and nothing else. The empty text is the null pointer;
// a non-empty text stores its characters followed by a 0 terminator, so size() is
// length() + 1 and get_data() is always a terminated array (a static empty one when the
// text is empty). Copies are one atomic increment; the first write to a shared copy pays
// for the duplication.
//
// Valid String characters are 1 to U+10FFFF outside the surrogates U+D800..U+DFFF. Text is
// never refused for bad characters: constructions repair it (U+FFFD), report each problem
// through report_unicode_error and carry on.
//
// Not safe for concurrent use of one object; copies may live on different threads.
//
// The class is laid out in sections: storage, construction, and then the text operations.

#include "core/templates/cowdata.h"

// ---------------------------------------------------------------------------------------
// CharStringT: 8-bit (CharString, UTF-8 or Latin-1) and UTF-16 (Char16String) text.
// ---------------------------------------------------------------------------------------

template <typename T>
class CharStringT {
	CowData<T> _cowdata;
	static constexpr T _null = 0;

public:
	typedef int64_t Size;

	// --- Storage ---

	T *ptrw() { return _cowdata.ptrw(); }
	const T *ptr() const { return _cowdata.ptr(); }
	// Element count, terminator included; 0 when empty.
	Size size() const { return _cowdata.size(); }
	// Characters before the terminator.
	Size length() const { return size() ? size() - 1 : 0; }
	bool is_empty() const { return length() == 0; }
	// Raw resize: new elements are unset; the caller writes them and the terminator.
	Error resize(Size p_size) { return _cowdata.resize(p_size); }
	void clear() { _cowdata.clear(); }

	// Fatal bounds check.
	const T &operator[](Size p_index) const { return _cowdata.get(p_index); }
	T get(Size p_index) const { return _cowdata.get(p_index); }
	void set(Size p_index, const T &p_elem) { _cowdata.set(p_index, p_elem); }

	// The terminated text; a static empty text when empty.
	const T *get_data() const { return size() ? ptr() : &_null; }
	// The same, under the name the text conversions use.
	const T *data_ptr() const { return get_data(); }

	// --- Construction ---

	// Copies a NUL-terminated text; null or empty empties. On failure (reported) the previous
	// contents stay.
	void copy_from(const T *p_cstr);
	void operator=(const T *p_cstr) { copy_from(p_cstr); }
	CharStringT &operator+=(T p_char);

	bool operator==(const CharStringT &p_right) const;
	bool operator!=(const CharStringT &p_right) const { return !(*this == p_right); }

	CharStringT() {}
	CharStringT(const T *p_cstr) { copy_from(p_cstr); }
	CharStringT(const CharStringT &p_from) = default;
	CharStringT(CharStringT &&p_from) = default;
	CharStringT &operator=(const CharStringT &p_from) = default;
	CharStringT &operator=(CharStringT &&p_from) = default;
};

typedef CharStringT<char> CharString;
typedef CharStringT<char16_t> Char16String;

// Both instances are compiled once, in ustring.cpp.
extern template class CharStringT<char>;
extern template class CharStringT<char16_t>;

// ---------------------------------------------------------------------------------------
// String
// ---------------------------------------------------------------------------------------

class String {
	CowData<char32_t> _cowdata;
	static constexpr char32_t _null = 0;

	// Sets this text to the p_length characters at p_str, each passed through p_convert
	// (char32_t from a source unit). The copy survives p_str pointing into this very text.
	template <typename C, typename Convert>
	void _copy_converted(const C *p_str, int64_t p_length, Convert p_convert);

public:
	typedef int64_t Size;

	// === Storage ======================================================================

	char32_t *ptrw() { return _cowdata.ptrw(); }
	const char32_t *ptr() const { return _cowdata.ptr(); }
	// Element count, terminator included; 0 when empty.
	Size size() const { return _cowdata.size(); }
	// Characters before the terminator (an embedded U+0000 counts).
	Size length() const { return size() ? size() - 1 : 0; }
	bool is_empty() const { return length() == 0; }
	// Raw resize: new elements are unset; the caller writes them and the terminator.
	Error resize(Size p_size) { return _cowdata.resize(p_size); }
	void clear() { _cowdata.clear(); }

	// Element access with a fatal bounds check (index names "p_index" and "size()").
	const char32_t &operator[](Size p_index) const { return _cowdata.get(p_index); }
	char32_t get(Size p_index) const { return _cowdata.get(p_index); }
	void set(Size p_index, char32_t p_char) {
		CRASH_BAD_INDEX(p_index, size());
		_cowdata.ptrw()[p_index] = p_char;
	}

	// The terminated text; a static empty text when empty.
	const char32_t *get_data() const { return size() ? ptr() : &_null; }
	// The same, under the name the text conversions use.
	const char32_t *data_ptr() const { return get_data(); }

	// Equal length and equal code points. (The full comparison family follows with the
	// other text operations.)
	bool operator==(const String &p_str) const;
	bool operator!=(const String &p_str) const { return !(*this == p_str); }

	// === Construction =================================================================

	// From Latin-1: every byte becomes the code point of the same value. Null is empty.
	String(const char *p_str);
	String &operator=(const char *p_str);
	// Sets from p_len Latin-1 bytes; an embedded 0 byte is kept as U+0000. 0 empties.
	void copy_from_latin1_span(const char *p_str, Size p_len);
	// Sets from p_len code points, checked: surrogates and values above U+10FFFF become
	// U+FFFD with a report each. 0 empties.
	void copy_from_char32_array(const char32_t *p_str, Size p_len);
	// The same for a (pointer, count) range.
	void copy_from_char32_range(const char32_t *p_str, Size p_len) { copy_from_char32_array(p_str, p_len); }
	// A one-character text; chr(0) is the empty text.
	static String chr(char32_t p_char);

	// Prints a text-conversion problem: "Unicode parsing error: <message>", or for problems
	// that replaced characters the same with the U+FFFD wording. Through print_error, so it
	// carries no function, file or line.
	static void report_unicode_error(const String &p_message, bool p_critical = false);

	String() {}
	String(const String &p_from) = default;
	String(String &&p_from) = default;
	String &operator=(const String &p_from) = default;
	String &operator=(String &&p_from) = default;

	// === Comparison, concatenation and hashing (ustring_compare.cpp) ==================
	// Three-way comparisons answer -1 (this sorts first), 0 or 1.

	// A C string is equal when its byte count equals the length and every byte, taken as a
	// signed value, equals the character: bytes 0x80-0xFF never match (C strings compared
	// with text are ASCII).
	bool operator==(const char *p_str) const;
	bool operator!=(const char *p_str) const { return !(*this == p_str); }
	// Code point order; the empty text sorts first.
	bool operator<(const String &p_str) const;
	bool operator<=(const String &p_str) const { return !(p_str < *this); }
	bool operator>(const String &p_str) const { return p_str < *this; }
	bool operator>=(const String &p_str) const { return !(*this < p_str); }

	int8_t casecmp_to(const String &p_str) const;
	// Compares through the simple upper-case mapping.
	int8_t nocasecmp_to(const String &p_str) const;
	// Runs of ASCII digits compare by value ("file2" before "file10"); leading dots first.
	int8_t naturalcasecmp_to(const String &p_str) const;
	int8_t naturalnocasecmp_to(const String &p_str) const;
	// Natural order after leading dots, then leading underscores: the order of file listings.
	int8_t filecasecmp_to(const String &p_str) const;
	int8_t filenocasecmp_to(const String &p_str) const;

	String &operator+=(const String &p_str);
	// Latin-1 bytes.
	String &operator+=(const char *p_str);
	// Checked code points, as copy_from_char32_array.
	String &operator+=(const char32_t *p_str);
	// U+0000 is refused with a report; surrogates and values above U+10FFFF append U+FFFD.
	String &operator+=(char32_t p_char);
	String operator+(const String &p_str) const;
	String operator+(char32_t p_char) const;

	// djb2 over the characters (h = h * 33 + c from 5381), 32-bit. ASCII and Latin-1 text hash
	// the same as a String and as a C string.
	uint32_t hash() const;
	uint64_t hash_64bit() const;
	static uint32_t hash(const char *p_cstr);
	static uint32_t hash(const char *p_cstr, int64_t p_len);
	static uint32_t hash(const char32_t *p_cstr);
	static uint32_t hash(const char32_t *p_cstr, int64_t p_len);

	// The character at p_idx; an index error and 0 outside the text.
	char32_t unicode_at(Size p_idx) const;

	// === Unicode conversions (ustring_unicode.cpp) ====================================

	// === Paths (ustring_path.cpp) =====================================================

	// === Searching and matching (ustring_search.cpp) ==================================

	// === Slicing, splitting and joining (ustring_split.cpp) ===========================

	// === Editing (ustring_edit.cpp) ===================================================

	// === Case conversion and name validation (ustring_case.cpp) =======================

	// === Escapes, quoting and URLs (ustring_escape.cpp) ===============================

	// === Hex, digests and byte buffers (ustring_hex.cpp) ==============================

	// === Numbers to text (ustring_number_format.cpp) ==================================

	// === Text to numbers (ustring_number_parse.cpp) ===================================
};

bool operator==(const char *p_chr, const String &p_str);
bool operator!=(const char *p_chr, const String &p_str);
String operator+(const char *p_chr, const String &p_str);
String operator+(char32_t p_chr, const String &p_str);

// === Free functions of the text operations, grouped as the sections above ==============

// --- Unicode conversions ---

// --- Paths ---

// --- Searching and matching ---

// --- Slicing, splitting and joining ---

// --- Editing ---

// --- Case conversion and name validation ---

// --- Escapes, quoting and URLs ---

// --- Hex, digests and byte buffers ---

// --- Numbers to text ---

// --- Text to numbers ---


// One pointer per value, so that String is passed and stored by value everywhere.
static_assert(sizeof(String) == 8, "String holds exactly one pointer");
