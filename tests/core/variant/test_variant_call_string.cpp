// The built-in methods of String and StringName: what the calls give (default arguments,
// narrowing, the methods computed in their entries, the static methods), what they report,
// and how a StringName base is read and left alone.

#include "core/math/color.h"
#include "core/variant/variant_call.h"

#include "tests/core/variant/container_test_helpers.h"
#include "tests/core/variant/variant_call_test_helpers.h"
#include "tests/core/variant/variant_test_helpers.h"
#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace variant_call_string_test {
namespace {

using variant_test::text;
using namespace variant_call_test_helpers;

// The same call on a String and on a StringName of the same text gives the same value.
Variant call_both(const char *p_text, const StringName &p_method, std::initializer_list<Variant> p_args = {}) {
	// The text is read as UTF-8 for both bases, so accented letters arrive as single characters.
	// Mismatches are recorded without stopping the test, and the String's result is returned for
	// the caller to check against a fixed value.
	const Variant on_string = call_ok(String::utf8(p_text), p_method, p_args);
	const Variant on_name = call_ok(StringName(String::utf8(p_text)), p_method, p_args);
	EXPECT_EQ(on_string.get_type(), on_name.get_type()) << text(p_method);
	EXPECT_TRUE(on_string.hash_compare(on_name)) << text(p_method) << ": " << text(on_string) << " vs " << text(on_name);
	return on_string;
}

// The pointer entry of a String method with raw arguments.
template <typename R>
R call_raw(const String &p_base, const StringName &p_method, std::initializer_list<const void *> p_args) {
	// The entry writes straight into result, so R must be the wide type it stores: int64_t for
	// integers and double for floats, even where the method's own result is narrower. Each
	// argument must likewise point to a value of the type the entry reads, such as int64_t for a
	// number or String for a text, and must outlive the call.
	std::vector<const void *> args(p_args);
	R result{};
	// Copied because the entry takes its base through a pointer that is not const.
	String base = p_base;
	Variant::get_ptr_builtin_method(Variant::STRING, p_method)(&base, args.data(), &result, int(args.size()));
	return result;
}

TEST(VariantCallString, LengthAndEmptinessOfTextsAndNames) {
	EXPECT_EQ(call_both("abc", "length"), Variant(3));
	EXPECT_EQ(call_both("", "length"), Variant(0));
	EXPECT_EQ(call_both("", "is_empty"), Variant(true));
	EXPECT_EQ(call_both("a", "is_empty"), Variant(false));
	// The empty name has no entry at all.
	EXPECT_EQ(call_ok(StringName(), "length"), Variant(0));
	EXPECT_EQ(call_ok(StringName(), "is_empty"), Variant(true));
	// 5381 is the starting value of the string hash, which no character has changed. A name
	// without an entry must give the same number as an empty String.
	EXPECT_EQ(call_ok(StringName(), "hash"), Variant(int64_t(5381)));
	EXPECT_EQ(call_ok(String(), "hash"), Variant(int64_t(5381)));
}

TEST(VariantCallString, DefaultArguments) {
	// split and rsplit without arguments: the delimiter "" gives single characters.
	EXPECT_EQ(call_both("abc", "split"), Variant(PackedStringArray({ "a", "b", "c" })));
	EXPECT_EQ(call_both("abc", "rsplit"), Variant(PackedStringArray({ "a", "b", "c" })));
	// Empty pieces are kept by default and dropped when the second argument is false.
	EXPECT_EQ(call_both("a,,b", "split", { "," }), Variant(PackedStringArray({ "a", "", "b" })));
	EXPECT_EQ(call_both("a,,b", "split", { ",", false }), Variant(PackedStringArray({ "a", "b" })));
	// With one split allowed, rsplit makes it at the last comma, so the remainder stays joined at
	// the front.
	EXPECT_EQ(call_both("a,b,c", "rsplit", { ",", true, 1 }), Variant(PackedStringArray({ "a,b", "c" })));
	// format with only the values uses "{_}".
	const Variant values = container_test::make_array({ "x", 7 });
	// The expected value comes from String's own default placeholder, so this row compares the two
	// defaults. The next row fixes the actual text.
	EXPECT_EQ(call_both("{_} and {_}", "format", { values }), Variant(String("{_} and {_}").format(values)));
	EXPECT_EQ(call_both("{0} and {1}", "format", { values }), Variant("x and 7"));
	EXPECT_EQ(call_both("<0> and <1>", "format", { values, "<_>" }), Variant("x and 7"));
	// The position-and-count defaults.
	EXPECT_EQ(call_both("abcdef", "substr", { 2 }), Variant("cdef"));
	// Without a count, erase removes one character, while substr above takes everything to the
	// end.
	EXPECT_EQ(call_both("abcdef", "erase", { 2 }), Variant("abdef"));
	// The forward searches begin at 0 and find the first "an" at 1. The backward ones begin at the
	// end and find the one at 3.
	EXPECT_EQ(call_both("banana", "find", { "an" }), Variant(1));
	EXPECT_EQ(call_both("banana", "findn", { "AN" }), Variant(1));
	EXPECT_EQ(call_both("banana", "rfind", { "an" }), Variant(3));
	EXPECT_EQ(call_both("banana", "rfindn", { "AN" }), Variant(3));
	EXPECT_EQ(call_both("banana", "count", { "a" }), Variant(3));
	EXPECT_EQ(call_both("bAnAna", "countn", { "a" }), Variant(3));
	EXPECT_EQ(call_both("ab", "lpad", { 4 }), Variant("  ab"));
	EXPECT_EQ(call_both("ab", "rpad", { 4 }), Variant("ab  "));
	EXPECT_EQ(call_both("  ab  ", "strip_edges"), Variant("ab"));
	// The first flag is for the left side, so false keeps the leading spaces while the right side
	// is still stripped.
	EXPECT_EQ(call_both("  ab  ", "strip_edges", { false }), Variant("  ab"));
	EXPECT_EQ(call_both("\"<a>\"", "xml_escape"), Variant("\"&lt;a&gt;\""));
	EXPECT_EQ(call_both("\"<a>\"", "xml_escape", { true }), Variant("&quot;&lt;a&gt;&quot;"));
	// The prefix flag is strict both ways: with it set, "1F" without 0x is refused.
	EXPECT_EQ(call_both("1F", "is_valid_hex_number"), Variant(true));
	EXPECT_EQ(call_both("1F", "is_valid_hex_number", { true }), Variant(false));
	EXPECT_EQ(call_both("0x1F", "is_valid_hex_number", { true }), Variant(true));
	// The empty piece between the commas counts as 0 unless empty pieces are dropped.
	EXPECT_EQ(call_both("1,,2", "split_floats", { "," }), Variant(PackedFloat64Array({ 1, 0, 2 })));
	EXPECT_EQ(call_both("1,,2", "split_floats", { ",", false }), Variant(PackedFloat64Array({ 1, 2 })));
}

TEST(VariantCallString, StaticMethods) {
	EXPECT_EQ(call_static_ok(Variant::STRING, "num", { 1.0 }), Variant("1.0"));
	EXPECT_EQ(call_static_ok(Variant::STRING, "num", { 3.14159, 2 }), Variant("3.14"));
	EXPECT_EQ(call_static_ok(Variant::STRING, "num_int64", { 255, 16 }), Variant("ff"));
	EXPECT_EQ(call_static_ok(Variant::STRING, "num_int64", { 255, 16, true }), Variant("FF"));
	EXPECT_EQ(call_static_ok(Variant::STRING, "num_int64", { 255 }), Variant("255"));
	// The argument's 64 bits are read again as unsigned, so -1 becomes the largest value.
	EXPECT_EQ(call_static_ok(Variant::STRING, "num_uint64", { -1 }), Variant("18446744073709551615"));
	EXPECT_EQ(call_static_ok(Variant::STRING, "num_scientific", { 1e20 }), Variant(String::num_scientific(1e20)));
	// The unit changes only above 1024. 1025 / 1024 is about 1.001, which shows as 1.00.
	EXPECT_EQ(call_static_ok(Variant::STRING, "humanize_size", { 1024 }), Variant("1024 B"));
	EXPECT_EQ(call_static_ok(Variant::STRING, "humanize_size", { 1025 }), Variant("1.00 KiB"));
	EXPECT_EQ(call_static_ok(Variant::STRING, "chr", { 65 }), Variant("A"));
	EXPECT_EQ(call_static_ok(Variant::STRING, "chr", { 0x1F600 }).operator String().unicode_at(0), char32_t(0x1F600));
	// A static method has no base to leave unchanged, so it is not marked const, and these names
	// are found only on String.
	for (const char *name : { "num_scientific", "num", "num_int64", "num_uint64", "chr", "humanize_size" }) {
		EXPECT_TRUE(Variant::is_builtin_method_static(Variant::STRING, name)) << name;
		EXPECT_FALSE(Variant::is_builtin_method_const(Variant::STRING, name)) << name;
		EXPECT_FALSE(Variant::has_builtin_method(Variant::STRING_NAME, name)) << name;
	}
	// The full 64 bits reach the 64-bit parameters in the pointer form.
	const int64_t size = int64_t(1) << 32;
	// The low 32 bits of 2^32 are all zero, so a narrowed argument would be formatted as a size of
	// 0.
	EXPECT_EQ(call_raw<String>(String(), "humanize_size", { &size }), String::humanize_size(uint64_t(size)));
}

TEST(VariantCallString, MethodsComputedInTheirEntries) {
	for (const char *base : { "Hello", "", "héllo wörld" }) {
		for (const char *what : { "l", "L", "", "wö", "x" }) {
			SCOPED_TRACE(std::string(base) + " / " + what);
			const String text_value = String::utf8(base);
			// An empty base and an empty search text are among the pairs, so contains has to
			// follow find in those cases too.
			EXPECT_EQ(call_both(base, "contains", { String::utf8(what) }), Variant(text_value.find(String::utf8(what)) != -1));
			EXPECT_EQ(call_both(base, "containsn", { String::utf8(what) }), Variant(text_value.findn(String::utf8(what)) != -1));
		}
	}
	for (const char *identifier : { "_a1", "1a", "a-b", "abc", "", "é" }) {
		EXPECT_EQ(call_both(identifier, "is_valid_identifier"), call_both(identifier, "is_valid_ascii_identifier")) << identifier;
	}
	// The loop above only shows that the two names agree, so these fix what the answer is.
	EXPECT_EQ(call_both("_a1", "is_valid_identifier"), Variant(true));
	EXPECT_EQ(call_both("1a", "is_valid_identifier"), Variant(false));
	EXPECT_EQ(call_both("a-b", "is_valid_identifier"), Variant(false));
	for (const char *color : { "#fff", "ff00ff80", "red", "#12345", "" }) {
		EXPECT_EQ(call_both(color, "is_valid_html_color"), Variant(Color::html_is_valid(color))) << color;
	}
	// The two buffers are the same where wchar_t is 16 bits wide.
	EXPECT_EQ(call_both("héllo", "to_wchar_buffer"), call_both("héllo", "to_utf16_buffer"));
	// The delimiter is passed as a character code. Slices count from 0, so slice 1 starts after
	// the comma and keeps the semicolon.
	EXPECT_EQ(call_both("a,b;c", "get_slicec", { int64_t(','), 1 }), Variant("b;c"));
	EXPECT_EQ(call_both("a,b;c", "get_slice", { ";", 1 }), Variant("c"));
	EXPECT_EQ(call_both("a,b;c", "get_slice_count", { "," }), Variant(2));
}

TEST(VariantCallString, ResultsWidenByTheirOwnSignedness) {
	// Comparisons are signed bytes: -1 is -1, not 255, in every form.
	EXPECT_EQ(call_both("a", "casecmp_to", { "b" }), Variant(-1));
	const String b = "b";
	EXPECT_EQ(call_raw<int64_t>("a", "casecmp_to", { &b }), -1);
	// Hashes are unsigned 32-bit: never negative.
	for (const char *value : { "a", "hello", "some longer text to hash", "" }) {
		const Variant hash = call_both(value, "hash");
		// A hash with its top bit set would come out negative if it were widened as a signed
		// number.
		EXPECT_GE(hash.operator int64_t(), 0);
		EXPECT_LE(hash.operator int64_t(), int64_t(UINT32_MAX));
		EXPECT_EQ(hash, Variant(String::utf8(value).hash()));
		EXPECT_EQ(call_ok(StringName(value), "hash"), Variant(StringName(value).hash()));
	}
	// A single-precision result widens exactly: one third, as a float.
	const Variant third = call_both("abcd", "similarity", { "xycd" });
	// The texts have three letter pairs each and share only "cd", so the result is 2 * 1 / 6. One
	// third rounded to single precision is 0.3333333432674408, while a double would hold
	// 0.3333333333333333, so the exact comparison tells them apart.
	EXPECT_EQ(third.operator double(), 0.3333333432674408);
	const String other = "xycd";
	EXPECT_EQ(call_raw<double>("abcd", "similarity", { &other }), 0.3333333432674408);
	// A code point is zero-extended.
	String high;
	high += char32_t(0x10FFFF);
	EXPECT_EQ(call_ok(high, "unicode_at", { 0 }), Variant(int64_t(0x10FFFF)));
	// A signed result next to the unsigned ones: the -1 for "not found" must stay negative.
	EXPECT_EQ(call_both("abc", "find", { "x" }), Variant(-1));
}

TEST(VariantCallString, IntegerArgumentsArriveAsTheirLowThirtyTwoBits) {
	// The low 32 bits are 2, so the search skips the "an" at 1 and finds the one at 3. Taken as a
	// full 64-bit position, the start would lie far beyond the text.
	const int64_t start = (int64_t(1) << 32) + 2;
	EXPECT_EQ(call_both("banana", "find", { "an", start }), Variant(3));
	const int64_t four_billion = int64_t(1) << 32;
	const String an = "an";
	// The low half of 2^32 is 0, so the search begins at the front and gives 1.
	EXPECT_EQ(call_raw<int64_t>("banana", "find", { &an, &four_billion }), 1);
	const int64_t left = (int64_t(1) << 32) + 3;
	EXPECT_EQ(call_both("abcdef", "left", { left }), Variant("abc"));
	EXPECT_EQ(call_raw<String>("abcdef", "left", { &left }), String("abc"));
	const int64_t minus_one = -1;
	// left counts as 3 here, and a length of -1 means up to the end.
	EXPECT_EQ(call_raw<String>("abcdef", "substr", { &left, &minus_one }), String("def"));
	// A bool byte other than 1 reads true.
	const uint8_t two = 2;
	EXPECT_EQ(call_raw<String>("\"<\"", "xml_escape", { &two }), String("&quot;&lt;&quot;"));
	// Conversions of the generic form: a text number, a truncated float.
	EXPECT_EQ(call_both("abcdef", "left", { "2" }), Variant("ab"));
	// Floats are cut toward zero: 3.9 gives 3, and -3.9 below gives -3, not -4.
	EXPECT_EQ(call_both("abcdef", "left", { 3.9 }), Variant("abc"));
	EXPECT_EQ(call_both("abcdef", "right", { -3.9 }), Variant(String("abcdef").right(-3)));
}

TEST(VariantCallString, FailuresOfTheOperationsAreTheirsAndTheCallSucceeds) {
	ErrorCapture capture;
	EXPECT_EQ(call_both("ab", "repeat", { -1 }), Variant(""));
	// Two reports, because call_both makes the call once on a String and once on a StringName. The
	// hex_decode call below is made once and gives one.
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.last().message, "Parameter count should be a positive number.");
	capture.clear();
	EXPECT_EQ(call_ok(String("abc"), "hex_decode"), Variant(PackedByteArray()));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().message, "Hexadecimal string of uneven length.");
}

// Covers an ordinary name, one made from a static C string and the empty name. to_upper has to
// give a new String and leave the base with both its type and its text.
TEST(VariantCallString, AStringNameBaseIsLeftAsItWas) {
	// Static storage, so the characters outlive every name made from them.
	static const char static_text[] = "StaticName";
	for (const Variant &name : { Variant(StringName("mixed_Case")), Variant(StringName(StaticCString::create(static_text))), Variant(StringName()) }) {
		const StringName before = name.operator StringName();
		const Variant upper = call_ok(name, "to_upper");
		EXPECT_EQ(upper.get_type(), Variant::STRING);
		EXPECT_EQ(upper, Variant(String(before).to_upper()));
		EXPECT_EQ(name.get_type(), Variant::STRING_NAME);
		EXPECT_EQ(name.operator StringName(), before);
		EXPECT_EQ(String(name.operator StringName()), String(before));
	}
	EXPECT_EQ(call_ok(StringName(StaticCString::create(static_text)), "length"), Variant(10));
	EXPECT_EQ(call_ok(StringName("abc"), "hash"), Variant(int64_t(StringName("abc").hash())));
}

TEST(VariantCallString, SurplusArgumentsAreIgnored) {
	EXPECT_EQ(call_both("abc", "length", { 1, 2, 3 }), Variant(3));
	EXPECT_EQ(call_both("abc", "to_upper", { "x" }), Variant("ABC"));
	// The extra values are of types that substr has no use for, and they must not cause a type
	// error.
	EXPECT_EQ(call_both("abcdef", "substr", { 1, 2, "ignored", Vector2(1, 2) }), Variant("bc"));
	// The same holds for a static call: 10 in base 2 is "1010", and the fourth argument is left
	// unread.
	EXPECT_EQ(call_static_ok(Variant::STRING, "num_int64", { 10, 2, false, "ignored" }), Variant("1010"));
}

} // namespace
} // namespace variant_call_string_test
