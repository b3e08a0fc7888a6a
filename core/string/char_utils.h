#pragma once
// Character classification and case mapping on single code points.
//
// Two kinds of test live here. The ASCII ones (digits, letters, identifier characters,
// blanks, punctuation) are tiny constexpr inlines: string code calls them per character in
// its hottest loops. The Unicode ones (simple case mapping, upper- and lower-case letters,
// identifier start and continue) search constant tables of Unicode 16.0 generated into
// char_range.inc by tools/generate_unicode_tables.mjs. A case table is a sorted array of
// (code point, mapped code point) pairs; a class is a sorted array of inclusive,
// non-overlapping ranges. Both are searched by bisection (at most 11 probes for these
// sizes), which keeps the data at about 46 KB in the program image with nothing built at start;
// the price is a handful of probes where a two-level lookup table would need one.
//
// Mappings are simple, one code point to one: characters whose upper case is two
// characters long (U+00DF, U+0149) have no entry and map to themselves. Values beyond
// U+10FFFF are in no table and map to themselves too.
//
// Thread-safe: the tables are constant.

#include "core/typedefs.h"

// One row of a case table.
struct CharPair {
	char32_t from;
	char32_t to;
};

// An inclusive range of code points of a character class.
struct CharRange {
	char32_t first;
	char32_t last;
};

// A view of one generated table; exposed so that tests and inlined searches can reach the
// rows directly.
struct CharPairTable {
	const CharPair *pairs;
	int32_t count;
};

struct CharRangeTable {
	const CharRange *ranges;
	int32_t count;
};

extern const CharPairTable upper_to_lower_table;	   // Simple lower-case mappings.
extern const CharPairTable lower_to_upper_table;	   // Simple upper-case mappings.
extern const CharRangeTable upper_case_table;		   // Derived property Uppercase (Lu and Other_Uppercase).
extern const CharRangeTable lower_case_table;		   // Derived property Lowercase (Ll and Other_Lowercase).
extern const CharRangeTable identifier_start_table;	   // XID_Start and the underscore.
extern const CharRangeTable identifier_continue_table; // XID_Continue.

// The character's simple lower-case mapping, or the character itself.
char32_t char_to_lower(char32_t p_char);
// The character's simple upper-case mapping, or the character itself.
char32_t char_to_upper(char32_t p_char);

bool is_unicode_upper_case(char32_t p_char);
bool is_unicode_lower_case(char32_t p_char);
// Characters that may begin an identifier (XID_Start and '_').
bool is_unicode_identifier_start(char32_t p_char);
// Characters that may follow the first one of an identifier (XID_Continue).
bool is_unicode_identifier_continue(char32_t p_char);

// ASCII classes.

constexpr bool is_digit(char32_t p_char) {
	return p_char >= '0' && p_char <= '9';
}

constexpr bool is_hex_digit(char32_t p_char) {
	return is_digit(p_char) || (p_char >= 'a' && p_char <= 'f') || (p_char >= 'A' && p_char <= 'F');
}

// The value of a hexadecimal digit of either case, or -1 for any other character.
constexpr int hex_digit_value(char32_t p_char) {
	if (is_digit(p_char)) {
		return int(p_char - '0');
	}
	if (p_char >= 'a' && p_char <= 'f') {
		return int(p_char - 'a' + 10);
	}
	if (p_char >= 'A' && p_char <= 'F') {
		return int(p_char - 'A' + 10);
	}
	return -1;
}

constexpr bool is_binary_digit(char32_t p_char) {
	return p_char == '0' || p_char == '1';
}

constexpr bool is_ascii_upper_case(char32_t p_char) {
	return p_char >= 'A' && p_char <= 'Z';
}

constexpr bool is_ascii_lower_case(char32_t p_char) {
	return p_char >= 'a' && p_char <= 'z';
}

constexpr bool is_ascii_alphabet_char(char32_t p_char) {
	return is_ascii_upper_case(p_char) || is_ascii_lower_case(p_char);
}

constexpr bool is_underscore(char32_t p_char) {
	return p_char == '_';
}

// A-Z, a-z, 0-9 and '_': the characters of an ASCII identifier.
constexpr bool is_ascii_identifier_char(char32_t p_char) {
	return is_ascii_alphabet_char(p_char) || is_digit(p_char) || is_underscore(p_char);
}

// Characters that end a line: LF, VT, FF, CR, NEL, LINE SEPARATOR, PARAGRAPH SEPARATOR.
constexpr bool is_linebreak(char32_t p_char) {
	return (p_char >= 0x0A && p_char <= 0x0D) || p_char == 0x85 || p_char == 0x2028 || p_char == 0x2029;
}

// The Unicode White_Space property: tab, the line breaks, space, the no-break spaces and
// the typographic spaces (but not the zero-width ones, which are format characters).
constexpr bool is_whitespace(char32_t p_char) {
	return p_char == ' ' || p_char == 0x09 || is_linebreak(p_char) || p_char == 0xA0 || p_char == 0x1680 ||
			(p_char >= 0x2000 && p_char <= 0x200A) || p_char == 0x202F || p_char == 0x205F || p_char == 0x3000;
}

// Word separators: the printable ASCII characters that are neither letters, digits, the
// underscore nor the space, and the General Punctuation (U+2000-U+206F) and CJK Symbols and
// Punctuation (U+3000-U+303F) blocks.
constexpr bool is_punct(char32_t p_char) {
	return (p_char >= '!' && p_char <= '/') || (p_char >= ':' && p_char <= '@') || (p_char >= '[' && p_char <= '^') ||
			p_char == '`' || (p_char >= '{' && p_char <= '~') || (p_char >= 0x2000 && p_char <= 0x206F) ||
			(p_char >= 0x3000 && p_char <= 0x303F);
}

// True when each of the p_count characters at p_chars is in the class Test (so also for
// none). The class is a template argument so that the test is a direct call per character.
template <bool (*Test)(char32_t)>
bool all_in_class(const char32_t *p_chars, int64_t p_count) {
	for (int64_t i = 0; i < p_count; i++) {
		if (!Test(p_chars[i])) {
			return false;
		}
	}
	return true;
}
