/*
 * Checks case mapping, identifier styles, and the tests and repairs for names, colors and
 * addresses. Most tests are tables of source and expected result, run through two template helpers
 * that build a String from each row and pass it to a lambda calling the method in question. Text
 * beyond Latin-1 cannot be written in those tables, so it goes through raw_string in separate
 * checks. Several tests also require that unchanged text keeps its buffer, or that a judgement
 * leaves no report behind.
 */
#include "core/string/ustring.h"

#include "tests/core/string/string_test_helpers.h"
#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

#include <string>

using string_test::raw_string;
using string_test::text_of;

namespace {
struct ConvertCase {
	const char *source;
	const char *expected;
};

struct CheckCase {
	const char *text;
	bool expected;
};

// The array is taken by reference so that N is deduced and a table needs no separate count. The
// quotes in the trace make empty text and edge blanks visible when a row fails.
template <typename Convert, size_t N>
void expect_conversions(const ConvertCase (&p_cases)[N], Convert p_convert) {
	for (const ConvertCase &c : p_cases) {
		SCOPED_TRACE(std::string("'") + c.source + "'");
		EXPECT_EQ(text_of(p_convert(String(c.source))), text_of(c.expected));
	}
}

template <typename Check, size_t N>
void expect_checks(const CheckCase (&p_cases)[N], Check p_check) {
	for (const CheckCase &c : p_cases) {
		SCOPED_TRACE(std::string("'") + c.text + "'");
		EXPECT_EQ(p_check(String(c.text)), c.expected);
	}
}
} // namespace

TEST(StringCase, UpperAndLowerArePerCodePoint) {
	EXPECT_EQ(String("Hello, World 1").to_upper(), "HELLO, WORLD 1");
	EXPECT_EQ(String("Hello, World 1").to_lower(), "hello, world 1");
	EXPECT_EQ(raw_string(U"stra\u00DFe").to_upper(), raw_string(U"STRA\u00DFE")); // No one-character upper case.
	// One code point maps to one code point: U+0130 becomes a plain i, without the combining dot
	// that a full Unicode mapping would add.
	EXPECT_EQ(raw_string(U"\u0130").to_lower(), raw_string(U"\u0069"));
	EXPECT_EQ(raw_string(U"\u1F80").to_upper(), raw_string(U"\u1F88"));
	EXPECT_EQ(raw_string(U"\u01C6").to_upper(), raw_string(U"\u01C4"));
	EXPECT_TRUE(String().to_upper().is_empty());
	// Text that does not change is the source itself.
	const String lower("already lower 42");
	// Equal pointers prove that no new buffer was made, which an equality check alone would not
	// show.
	EXPECT_EQ(lower.to_lower().ptr(), lower.ptr());
}

TEST(StringCase, IdentifierStyleConversions) {
	// A run of capitals splits before its last one when a small letter follows: HTMLParser gives
	// html and parser. A digit after a letter starts a word, but a capital right after a digit
	// need not: A1B2 becomes a_1b_2, whereas abc123def does split before d.
	const ConvertCase underscore[] = {
		{ "HTMLParser", "html_parser" },
		{ "Vector2D", "vector_2d" },
		{ "abc123def", "abc_123_def" },
		{ "camelCase", "camel_case" },
		{ "already_snake", "already_snake" },
		{ "A1B2", "a_1b_2" },
		{ "", "" },
	};
	expect_conversions(underscore, [](const String &s) { return s.camelcase_to_underscore(); });

	// Underscores and spaces both separate words; runs of them collapse and those at the edges
	// vanish, so "__a__b__" becomes "A B".
	const ConvertCase capitalize[] = {
		{ "capitalize_me", "Capitalize Me" },
		{ "camelCase", "Camel Case" },
		{ "__a__b__", "A B" },
		{ "", "" },
		{ "HTMLParser", "Html Parser" },
		{ "  spaced   out ", "Spaced Out" },
		{ "x", "X" },
	};
	expect_conversions(capitalize, [](const String &s) { return s.capitalize(); });

	const ConvertCase pascal[] = { { "hello_world", "HelloWorld" }, { "my node 2", "MyNode2" }, { "", "" } };
	expect_conversions(pascal, [](const String &s) { return s.to_pascal_case(); });
	// The source "__" leaves no words at all, so lowering the first letter must cope with an empty
	// result.
	const ConvertCase camel[] = { { "hello_world", "helloWorld" }, { "Hello World", "helloWorld" }, { "__", "" } };
	expect_conversions(camel, [](const String &s) { return s.to_camel_case(); });
	const ConvertCase snake[] = {
		{ "HelloWorld", "hello_world" },
		{ "a b", "a_b" },
		{ " a ", "_a_" }, // Edge spaces have become underscores and stay.
		{ "\ta\n", "a" }, // Other blanks at the edges go.
		{ "", "" },
	};
	expect_conversions(snake, [](const String &s) { return s.to_snake_case(); });
	EXPECT_EQ(raw_string(U"\u00C9t\u00C9").to_snake_case(), raw_string(U"\u00E9t_\u00E9")); // Case classes are Unicode.
}

TEST(StringCase, Identifiers) {
	// A digit may follow but not lead, and empty text is no identifier.
	const CheckCase ascii_identifier[] = {
		{ "_a1", true },
		{ "a", true },
		{ "__", true },
		{ "1a", false },
		{ "a-b", false },
		{ "", false },
		{ "a b", false },
	};
	expect_checks(ascii_identifier, [](const String &s) { return s.is_valid_ascii_identifier(); });
	EXPECT_FALSE(raw_string(U"caf\u00E9").is_valid_ascii_identifier());

	EXPECT_TRUE(raw_string(U"\u03B1\u03B2\u03B3").is_valid_unicode_identifier()); // Greek.
	EXPECT_TRUE(raw_string(U"\u6F22\u5B57").is_valid_unicode_identifier());		  // CJK.
	EXPECT_TRUE(raw_string(U"_x9").is_valid_unicode_identifier());
	EXPECT_FALSE(raw_string(U"1a").is_valid_unicode_identifier());
	EXPECT_FALSE(raw_string(U"a-b").is_valid_unicode_identifier());
	EXPECT_FALSE(String().is_valid_unicode_identifier());

	// A character that cannot lead is kept behind an added underscore when it is valid elsewhere:
	// "1a" becomes "_1a". The hyphen in "-x" is valid nowhere, so it is also replaced, which gives
	// "__x". Empty text becomes "_", so the result can be longer than the source.
	const ConvertCase repair[] = { { "1a", "_1a" }, { "a b", "a_b" }, { "", "_" }, { "-x", "__x" }, { "ok_1", "ok_1" } };
	expect_conversions(repair, [](const String &s) { return s.validate_unicode_identifier(); });
}

TEST(StringCase, FileAndNodeNames) {
	// Blanks are refused only at the edges: "a b" passes, " a.txt" does not.
	const CheckCase filenames[] = {
		{ "a.txt", true },
		{ " a.txt", false },
		{ "a.txt\t", false },
		{ "a:b", false },
		{ "", false },
		{ "a b", true },
		{ "50%", false },
		{ "x<y>", false },
		{ "back\\slash", false },
	};
	expect_checks(filenames, [](const String &s) { return s.is_valid_filename(); });

	// Edge blanks are cut, not turned into underscores, and each reserved character becomes one
	// underscore. Text made only of blanks ends up empty, which is_valid_filename() refuses, so
	// callers must expect that result.
	const ConvertCase fix_filename[] = {
		{ " a/b ", "a_b" },
		{ ":/\\?*\"|%<>", "__________" },
		{ "fine.txt", "fine.txt" },
		{ "   ", "" },
	};
	expect_conversions(fix_filename, [](const String &s) { return s.validate_filename(); });

	const ConvertCase node_names[] = { { "a.b:c", "a_b_c" }, { "x@y/z\"%", "x_y_z__" }, { "abc", "abc" } };
	expect_conversions(node_names, [](const String &s) { return s.validate_node_name(); });
	const String clean("Player");
	// A name with nothing to replace shares its buffer with the source.
	EXPECT_EQ(clean.validate_node_name().ptr(), clean.ptr());
}

TEST(StringCase, ColorsAndAddresses) {
	// Valid colors have 3, 4, 6 or 8 hexadecimal digits in either case, after at most one #.
	const CheckCase colors[] = {
		{ "#fff", true },
		{ "fff", true },
		{ "#ffff", true },
		{ "#a0B1c2", true },
		{ "a0b1c2d3", true },
		{ "#ff", false },
		{ "#fffff", false },
		{ "#ggg", false },
		{ "", false },
		{ "#", false },
		{ "##fff", false },
	};
	expect_checks(colors, [](const String &s) { return s.is_valid_html_color(); });

	// Created before the table runs, so a report from any row, valid or not, makes the final count
	// fail.
	ErrorCapture capture;
	// An IPv4 address needs exactly four parts from 0 to 255, with no sign and no empty part. An
	// IPv6 group holds at most four hexadecimal digits, so "12345::" fails on its fifth. The
	// mapped form applies the IPv4 limits to its tail: 255 would pass there, 256 does not.
	const CheckCase addresses[] = {
		{ "192.168.0.1", true },
		{ "0.0.0.0", true },
		{ "255.255.255.255", true },
		{ "256.1.1.1", false },
		{ "1.2.3", false },
		{ "1.2.3.4.5", false },
		{ "1..3.4", false },
		{ "-1.2.3.4", false },
		{ "a.b.c.d", false },
		{ "", false },
		{ "99999999999999999999.1.1.1", false }, // Judged without an overflow report.
		{ "::1", true },
		{ "::", true },
		{ "::ffff:1.2.3.4", true }, // IPv4-mapped IPv6.
		{ "fe80::1:ffff", true },
		{ "2001:db8:85a3:0:0:8a2e:370:7334", true },
		{ "12345::", false },
		{ "::ffff:1.2.3.256", false },
		{ "::g", false },
		{ "fffffffffffffffffffff::1", false },
	};
	expect_checks(addresses, [](const String &s) { return s.is_valid_ip_address(); });
	EXPECT_EQ(capture.count(), 0u);
}

TEST(StringCase, RepairsAndChecksKeepOtherCodePointsSilently) {
	// An unpaired surrogate (which UTF-16 file names may hold) is no reserved or blank
	// character: cutting the edges around it must neither report nor repair it.
	const std::u32string lone(1, char32_t(0xd800));
	PrintCapture printed;
	EXPECT_EQ(text_of(raw_string(U" a" + lone + U" ").validate_filename()), U"a" + lone);
	// The tab and newline go and A is lowered, while the surrogate beside them must come through
	// unchanged.
	EXPECT_EQ(text_of(raw_string(U"\tA" + lone + U"\n").to_snake_case()), U"a" + lone);
	EXPECT_EQ(text_of(raw_string(U"_b" + lone + U"_").capitalize()), U"B" + lone);
	// The surrogate stands where the fourth number belongs, so the address is refused, again
	// without a print.
	EXPECT_FALSE(raw_string(U"1.2.3." + lone).is_valid_ip_address());
	EXPECT_EQ(printed.count(), 0u);
}
