/*
 * Checks the character classes and case mappings against the tables behind them and against
 * hand-picked code points. The table tests pin sizes and end rows. The boundary test then takes
 * the tables as the truth and probes the searches around their edges, so it finds search errors
 * but not wrong data; the pinned values and the sample cases are what catch the latter. The ASCII
 * predicates are compared with the C library, and whitespace is counted over all of Unicode. The
 * small helpers above the tests give readable failure messages and independent answers to compare
 * with.
 */
#include "core/string/char_utils.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <string>

namespace {

// Pads to at least four hex digits: 0x41 gives "U+0041". The longest result, "U+FFFFFFFF", takes
// 11 bytes with its terminator and so fits the buffer.
std::string u(char32_t p_char) {
	char text[16];
	snprintf(text, sizeof(text), "U+%04X", unsigned(p_char));
	return text;
}

// Both ends of a range belong to it, hence the + 1: 0x41 to 0x5A adds 26. Overlapping ranges would
// be counted twice.
int64_t code_point_count(const CharRangeTable &p_table) {
	int64_t count = 0;
	for (int32_t i = 0; i < p_table.count; i++) {
		count += int64_t(p_table.ranges[i].last) - int64_t(p_table.ranges[i].first) + 1;
	}
	return count;
}

// Membership by a linear scan, the obvious answer the bisection must agree with.
bool linear_member(const CharRangeTable &p_table, char32_t p_char) {
	// Relies on no order among the ranges, unlike a bisection.
	for (int32_t i = 0; i < p_table.count; i++) {
		if (p_char >= p_table.ranges[i].first && p_char <= p_table.ranges[i].last) {
			return true;
		}
	}
	return false;
}

} // namespace

TEST(CharUtilsTables, CaseTablesHaveTheUnicode16SizesAndEnds) {
	// An ASSERT, because the last row is read by a fixed index below: 1459 is 1460 - 1, and a
	// shorter table would be read past its end.
	ASSERT_EQ(upper_to_lower_table.count, 1460);
	EXPECT_EQ(upper_to_lower_table.pairs[0].from, U'\u0041');
	EXPECT_EQ(upper_to_lower_table.pairs[0].to, U'\u0061');
	EXPECT_EQ(upper_to_lower_table.pairs[1459].from, U'\U0001E921');
	EXPECT_EQ(upper_to_lower_table.pairs[1459].to, U'\U0001E943');

	// The two tables are not mirror images, so their sizes differ: 0x01C5 and 0x01C6 both map up
	// to 0x01C4, for instance.
	ASSERT_EQ(lower_to_upper_table.count, 1477);
	EXPECT_EQ(lower_to_upper_table.pairs[0].from, U'\u0061');
	EXPECT_EQ(lower_to_upper_table.pairs[0].to, U'\u0041');
	EXPECT_EQ(lower_to_upper_table.pairs[1476].from, U'\U0001E943');
	EXPECT_EQ(lower_to_upper_table.pairs[1476].to, U'\U0001E921');
}

TEST(CharUtilsTables, ClassTablesHaveTheUnicode16SizesAndFirstRanges) {
	struct Expected {
		const char *name;
		const CharRangeTable &table;
		int32_t ranges;
		// Only the leading ranges are listed; the rest of a table is covered by its count and, for
		// some tables, by the totals and the last range checked after the loop.
		std::initializer_list<CharRange> first;
	};
	const Expected expected[] = {
		{ "upper", upper_case_table, 656, { { 0x41, 0x5A }, { 0xC0, 0xD6 }, { 0xD8, 0xDE } } },
		{ "lower", lower_case_table, 675, { { 0x61, 0x7A }, { 0xAA, 0xAA }, { 0xB5, 0xB5 }, { 0xBA, 0xBA }, { 0xDF, 0xF6 } } },
		{ "identifier start", identifier_start_table, 685, { { 0x41, 0x5A }, { 0x5F, 0x5F }, { 0x61, 0x7A } } },
		{ "identifier continue", identifier_continue_table, 800, { { 0x30, 0x39 }, { 0x41, 0x5A }, { 0x5F, 0x5F }, { 0x61, 0x7A } } },
	};
	for (const Expected &e : expected) {
		SCOPED_TRACE(e.name);
		// Stops the whole test on a wrong count, which also guards the read of range 799 after the
		// loop.
		ASSERT_EQ(e.table.count, e.ranges);
		int32_t i = 0;
		for (const CharRange &range : e.first) {
			EXPECT_EQ(e.table.ranges[i].first, range.first) << i;
			EXPECT_EQ(e.table.ranges[i].last, range.last) << i;
			i++;
		}
	}
	// The totals catch a range whose end has moved while the number of ranges stayed the same.
	EXPECT_EQ(code_point_count(upper_case_table), 1978);
	EXPECT_EQ(code_point_count(lower_case_table), 2569);
	EXPECT_EQ(identifier_continue_table.ranges[799].first, U'\U000E0100');
	EXPECT_EQ(identifier_continue_table.ranges[799].last, U'\U000E01EF');
}

TEST(CharUtils, CaseMappingEdgeCases) {
	struct Case {
		// Holding the function in the row lets one loop check both directions. Where in equals
		// out, the character must come back unchanged.
		char32_t (*map)(char32_t);
		const char *name;
		char32_t in;
		char32_t out;
	};
	const Case cases[] = {
		// The simple mapping, not the full two-character one.
		{ char_to_lower, "lower", 0x0130, 0x0069 },
		{ char_to_upper, "upper", 0x00DF, 0x00DF },
		{ char_to_upper, "upper", 0x0149, 0x0149 },
		// Greek with iota subscript maps to the title-case-like capital, not to two letters.
		{ char_to_upper, "upper", 0x1F80, 0x1F88 },
		{ char_to_upper, "upper", 0x1FB3, 0x1FBC },
		// The digraph's three forms.
		{ char_to_lower, "lower", 0x01C5, 0x01C6 },
		{ char_to_upper, "upper", 0x01C5, 0x01C4 },
		{ char_to_upper, "upper", 0x01C6, 0x01C4 },
		{ char_to_lower, "lower", 0x01C6, 0x01C6 },
		// The first and last rows of both tables.
		{ char_to_lower, "lower", 'A', 'a' },
		{ char_to_upper, "upper", 'a', 'A' },
		{ char_to_lower, "lower", 0x1E921, 0x1E943 },
		{ char_to_upper, "upper", 0x1E943, 0x1E921 },
		// Outside every table.
		{ char_to_lower, "lower", '7', '7' },
		{ char_to_upper, "upper", '!', '!' },
		{ char_to_upper, "upper", 0x4E00, 0x4E00 },
		{ char_to_lower, "lower", 0x0378, 0x0378 },
		{ char_to_upper, "upper", 0x110000, 0x110000 },
		{ char_to_lower, "lower", 0xFFFFFFFF, 0xFFFFFFFF },
		{ char_to_lower, "lower", 0, 0 },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(c.map(c.in), c.out) << c.name << " " << u(c.in);
	}
}

TEST(CharUtils, ClassMembershipEdgeCases) {
	struct Case {
		char32_t c;
		// Each row states all four answers, so a character that slips into a wrong class fails as
		// well. In these rows start implies cont but not the reverse: '0' and 0x0301 may only
		// continue an identifier.
		bool upper, lower, start, cont;
	};
	const Case cases[] = {
		{ 'A', true, false, true, true },
		{ 'z', false, true, true, true },
		{ '_', false, false, true, true },
		{ '0', false, false, false, true },
		{ 0x00AA, false, true, true, true }, // Feminine ordinal: lower case without being Ll.
		{ 0x00DF, false, true, true, true },
		{ 0x2160, true, false, true, true }, // Roman numeral one: upper case though not Lu.
		{ 0x216F, true, false, true, true },
		{ 0x24B6, true, false, false, false }, // Circled capitals: cased symbols, no identifier.
		{ 0x24CF, true, false, false, false },
		{ 0x01C5, false, false, true, true },  // Title case is neither upper nor lower.
		{ 0x0301, false, false, false, true }, // Combining mark continues an identifier.
		{ 0x4E00, false, false, true, true },
		{ 0x9FFF, false, false, true, true },
		{ 0xE0100, false, false, false, true },
		{ 0xE01EF, false, false, false, true },
		{ 0xE01F0, false, false, false, false },
		{ '!', false, false, false, false },
		{ ' ', false, false, false, false },
		{ 0x0378, false, false, false, false }, // Unassigned.
		{ 0x110000, false, false, false, false },
		{ 0xFFFFFFFF, false, false, false, false },
		{ 0, false, false, false, false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(u(c.c));
		EXPECT_EQ(is_unicode_upper_case(c.c), c.upper);
		EXPECT_EQ(is_unicode_lower_case(c.c), c.lower);
		EXPECT_EQ(is_unicode_identifier_start(c.c), c.start);
		EXPECT_EQ(is_unicode_identifier_continue(c.c), c.cont);
	}
}

// An off-by-one in the bisection shows at a range or row boundary: probe both sides of
// every boundary of every table.
TEST(CharUtils, SearchesAgreeWithTheTablesAtEveryBoundary) {
	// Pairs a table with the function that has to agree with it.
	struct Class {
		const CharRangeTable &table;
		bool (*test)(char32_t);
	};
	const Class classes[] = {
		{ upper_case_table, is_unicode_upper_case },
		{ lower_case_table, is_unicode_lower_case },
		{ identifier_start_table, is_unicode_identifier_start },
		{ identifier_continue_table, is_unicode_identifier_continue },
	};
	for (const Class &k : classes) {
		for (int32_t i = 0; i < k.table.count; i++) {
			const CharRange &range = k.table.ranges[i];
			// The value just outside a range may belong to an adjoining range, so the expected
			// answer comes from the scan and is not simply false. The casts undo integer
			// promotion, as the braced list needs a single element type.
			for (char32_t c : { char32_t(range.first - 1), range.first, range.last, char32_t(range.last + 1) }) {
				ASSERT_EQ(k.test(c), linear_member(k.table, c)) << u(c);
			}
		}
	}

	struct Mapping {
		const CharPairTable &table;
		char32_t (*map)(char32_t);
	};
	const Mapping mappings[] = { { upper_to_lower_table, char_to_lower }, { lower_to_upper_table, char_to_upper } };
	for (const Mapping &m : mappings) {
		for (int32_t i = 0; i < m.table.count; i++) {
			const CharPair &pair = m.table.pairs[i];
			ASSERT_EQ(m.map(pair.from), pair.to) << u(pair.from);
			// A neighbour without a row of its own maps to itself.
			for (char32_t c : { char32_t(pair.from - 1), char32_t(pair.from + 1) }) {
				// Rows ascend by their source value, as a bisection needs, so a neighbour's row
				// can only be the one before or after. For 'A', 0x40 has no row and must map to
				// itself, while 0x42 is the next row and is checked on its own turn.
				const bool has_row = (i > 0 && m.table.pairs[i - 1].from == c) ||
						(i + 1 < m.table.count && m.table.pairs[i + 1].from == c);
				if (!has_row) {
					ASSERT_EQ(m.map(c), c) << u(c);
				}
			}
		}
	}
}

TEST(CharUtils, AsciiClassesMatchTheCLocale) {
	static_assert(is_hex_digit('F') && !is_hex_digit('g') && is_ascii_identifier_char('_'), "usable at compile time");
	// The C functions return some nonzero int for true, hence the comparisons with 0.
	for (int c = 0; c < 128; c++) {
		SCOPED_TRACE(c);
		EXPECT_EQ(is_digit(char32_t(c)), isdigit(c) != 0);
		EXPECT_EQ(is_hex_digit(char32_t(c)), isxdigit(c) != 0);
		EXPECT_EQ(is_binary_digit(char32_t(c)), c == '0' || c == '1');
		EXPECT_EQ(is_ascii_upper_case(char32_t(c)), isupper(c) != 0);
		EXPECT_EQ(is_ascii_lower_case(char32_t(c)), islower(c) != 0);
		EXPECT_EQ(is_ascii_alphabet_char(char32_t(c)), isalpha(c) != 0);
		EXPECT_EQ(is_ascii_identifier_char(char32_t(c)), isalnum(c) != 0 || c == '_');
		EXPECT_EQ(is_underscore(char32_t(c)), c == '_');
		// The C library counts '_' as punctuation; here it is left out of is_punct and accepted as
		// an identifier character instead.
		EXPECT_EQ(is_punct(char32_t(c)), ispunct(c) != 0 && c != '_');
	}
	// Digits and letters of other scripts, and values that wrap to ASCII when truncated.
	for (char32_t c : { char32_t(0x0660), char32_t(0xFF10), char32_t(0xFF21), char32_t(0x00C0), char32_t(0x10041) }) {
		SCOPED_TRACE(u(c));
		// 0x10041 cut to 16 bits is 0x41, 'A', so a narrowing conversion in a predicate would show
		// here.
		EXPECT_FALSE(is_digit(c) || is_hex_digit(c) || is_ascii_alphabet_char(c) || is_ascii_identifier_char(c));
	}
}

TEST(CharUtils, WhitespaceIsTheUnicodeWhiteSpaceProperty) {
	int32_t count = 0;
	// Walks every code point, so an extra or a missing character changes the total; the samples
	// below then show which kind went wrong.
	for (char32_t c = 0; c <= 0x10FFFF; c++) {
		count += is_whitespace(c) ? 1 : 0;
	}
	EXPECT_EQ(count, 25); // The size of White_Space.
	for (char32_t c : { U'\t', U'\n', U'\r', U' ', U'\u00A0', U'\u2003', U'\u2028', U'\u3000' }) {
		EXPECT_TRUE(is_whitespace(c)) << u(c);
	}
	// Zero-width space and the Mongolian vowel separator are format characters.
	for (char32_t c : { U'\u200B', U'\u180E', U'\uFEFF', U'_', U'\0' }) {
		EXPECT_FALSE(is_whitespace(c)) << u(c);
	}

	for (char32_t c : { U'\n', U'\v', U'\f', U'\r', U'\u0085', U'\u2028', U'\u2029' }) {
		EXPECT_TRUE(is_linebreak(c)) << u(c);
	}
	// U+000E comes right after '\r' and guards the upper end of the run from '\n' to '\r'.
	for (char32_t c : { U'\t', U' ', U'\u00A0', U'\u000E' }) {
		EXPECT_FALSE(is_linebreak(c)) << u(c);
	}

	// The comparison with ispunct stops at 127, so these cover punctuation beyond ASCII.
	EXPECT_TRUE(is_punct(U'\u2014')); // Em dash.
	EXPECT_TRUE(is_punct(U'\u3001')); // Ideographic comma.
	EXPECT_FALSE(is_punct(U'\u4E00'));
}
