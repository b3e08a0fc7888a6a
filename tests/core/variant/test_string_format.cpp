/*
 * Drives String::sprintf, vformat and String::format through tables and single calls, comparing
 * the text they give and the errors they report. The sprintf rows hold a format, its values and
 * the expected text; a shared runner packs the values into an Array and compares the result as
 * UTF-32. Failures surface in two ways, and the tests keep them apart: sprintf returns the error
 * text and sets a flag, while vformat and format report through the engine's error output, which
 * an ErrorCapture collects. A capture sees what is reported while it lives, so it has to be
 * created before the calls it judges.
 */
#include "core/string/ustring.h"

#include "core/math/vector2.h"
#include "core/math/vector2i.h"
#include "core/math/vector3.h"
#include "core/math/vector3i.h"
#include "core/math/vector4i.h"
#include "core/object/object.h"
#include "core/object/property_info.h"
#include "core/variant/variant.h"
#include "core/variant/vformat.h"
#include "tests/core/string/string_test_helpers.h"
#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

using string_test::raw_string;
using string_test::text_of;

namespace {

// Taking a vector of Variant lets a braced list mix types, as in { 5.9, 42 }. Nested calls build
// the key and value pairs that format() accepts, for example array_of({ array_of({ "name", "Bo" })
// }).
Array array_of(const std::vector<Variant> &p_values) {
	Array array;
	for (const Variant &value : p_values) {
		array.push_back(value);
	}
	return array;
}

// The texts are UTF-32 so that a character outside ASCII, such as U+1F600, is one element in the
// format and in the expected result.
struct SprintfCase {
	std::u32string format;
	std::vector<Variant> values;
	std::u32string expected;
};

// Runs every case and checks that none of them reported anything: sprintf never prints
// (apart from the '0' flag warning, which no case here triggers).
void expect_sprintf(const std::vector<SprintfCase> &p_cases) {
	ErrorCapture capture;
	for (const SprintfCase &c : p_cases) {
		SCOPED_TRACE(String(raw_string(c.format)).utf8().get_data());
		// Starts as true, so the check below passes only if sprintf itself clears the flag on
		// success.
		bool error = true;
		const String result = raw_string(c.format).sprintf(array_of(c.values), &error);
		EXPECT_EQ(text_of(result), c.expected);
		EXPECT_FALSE(error);
	}
	// One capture spans the whole table, so a stray report fails here without naming its row; the
	// trace covers only the checks inside the loop.
	EXPECT_EQ(capture.count(), 0u);
}

// An object with two properties of its own, "name" and "age".
class Person : public Object {
	VXCLASS(Person, Object);

protected:
	// Returns false for other names and leaves r_value untouched, which is how a property lookup
	// learns that this class does not have the name.
	bool _get(const StringName &p_name, Variant &r_value) const {
		if (p_name == "name") {
			r_value = "Ann";
			return true;
		}
		if (p_name == "age") {
			r_value = 41;
			return true;
		}
		return false;
	}
	// Lists the same names that _get answers, with matching types. Keep the two in step: a name
	// added to only one of them is either listed without a value or readable without being listed.
	void _get_property_list(List<PropertyInfo> *p_list) const {
		p_list->push_back(PropertyInfo(Variant::STRING, "name"));
		p_list->push_back(PropertyInfo(Variant::INT, "age"));
	}
};

const double nan_value = std::numeric_limits<double>::quiet_NaN();
const double inf_value = std::numeric_limits<double>::infinity();

} // namespace

// The width counts the sign, and zeros go between sign and digits: -42 with %05d is a minus and
// 0042. Without 'u', hexadecimal is sign and magnitude, so -255 gives -ff. With 'u', a negative
// value that fits 32 bits shows its 32-bit pattern in hexadecimal, so -1 is ffffffff, while %ud
// and %uo show the 64-bit one.
TEST(StringSprintf, Integers) {
	const std::vector<SprintfCase> cases = {
		{ U"%d", { 42 }, U"42" },
		{ U"%5d", { 42 }, U"   42" },
		{ U"%-5d|", { 42 }, U"42   |" },
		{ U"%05d", { -42 }, U"-0042" },
		{ U"%5d", { -42 }, U"  -42" },
		{ U"%-5d|", { -42 }, U"-42  |" },
		{ U"%+d", { 42 }, U"+42" },
		{ U"%+5d", { 42 }, U"  +42" },
		{ U"%+05d", { 42 }, U"+0042" },
		{ U"%+d", { 0 }, U"+0" },
		{ U"%1d", { 12345 }, U"12345" },
		{ U"%x", { 255 }, U"ff" },
		{ U"%X", { 255 }, U"FF" },
		{ U"%o", { 255 }, U"377" },
		{ U"%x", { -255 }, U"-ff" },
		{ U"%ux", { -1 }, U"ffffffff" },
		{ U"%uX", { int64_t(INT32_MIN) }, U"80000000" },
		// Below the 32-bit range the whole 64-bit pattern shows.
		{ U"%ux", { int64_t(INT32_MIN) - 1 }, U"ffffffff7fffffff" },
		{ U"%ud", { -1 }, U"18446744073709551615" },
		{ U"%uo", { -1 }, U"1777777777777777777777" },
		// The unsigned flag lasts for one conversion.
		{ U"%ux %x", { -1, -1 }, U"ffffffff -1" },
		{ U"%d", { std::numeric_limits<int64_t>::min() }, U"-9223372036854775808" },
		{ U"%d", { std::numeric_limits<int64_t>::max() }, U"9223372036854775807" },
		// Floats truncate toward zero; NaN has no integer and reads as the smallest.
		{ U"%d", { 3.99 }, U"3" },
		{ U"%d", { -3.99 }, U"-3" },
		{ U"%x", { -255.7 }, U"-ff" },
		{ U"%d", { nan_value }, U"-9223372036854775808" },
		{ U"%d", { 1e300 }, U"-9223372036854775808" },
		// A precision means nothing to integers, however long it is written.
		{ U"%.3d", { 7 }, U"7" },
		{ U"%.99999999999999d", { 7 }, U"7" },
	};
	expect_sprintf(cases);
}

// The values 2.25 and 2.5 are exact in binary, so their rows pin how a tie comes out: 2.2 and 2,
// not 2.3 and 3. For minus infinity a width of 6 gives two spaces and -inf, but with the zero flag
// the minus comes first and the spaces fill the gap before inf.
TEST(StringSprintf, Floats) {
	const std::vector<SprintfCase> cases = {
		{ U"%f", { 1.5 }, U"1.500000" },
		{ U"%f", { 2 }, U"2.000000" },
		{ U"%.2f", { 3.14159 }, U"3.14" },
		{ U"%.0f", { 2.0 }, U"2" },
		{ U"%.f", { 2.5 }, U"2" },
		{ U"%08.3f", { -3.5 }, U"-003.500" },
		{ U"%8.3f", { -3.5 }, U"  -3.500" },
		{ U"%-8.3f|", { -3.5 }, U"-3.500  |" },
		{ U"%+.1f", { 2.25 }, U"+2.2" },
		{ U"%f", { -0.0 }, U"-0.000000" },
		{ U"%.40f", { 0.5 }, U"0.5000000000000000000000000000000000000000" },
		{ U"%.3f", { 1e20 }, U"100000000000000000000.000" },
		{ U"%f", { inf_value }, U"inf" },
		{ U"%6f", { -inf_value }, U"  -inf" },
		// Zeros never pad a value that is not finite, but the sign still goes first.
		{ U"%06f", { -inf_value }, U"-  inf" },
		{ U"%06.2f", { nan_value }, U"   nan" },
	};
	expect_sprintf(cases);
}

// Width, precision and zero flag apply to each component of a vector, not to the whole text:
// %06.1v turns -1.5 into -001.5 and 2 into 0002.0. A char32_t becomes an integer Variant, which is
// why %s prints 120 for 'x'. Character 0 under %c adds nothing to the text.
TEST(StringSprintf, VectorsTextAndCharacters) {
	const std::vector<SprintfCase> cases = {
		{ U"%.1v", { Vector3(1, -2, 0.5) }, U"(1.0, -2.0, 0.5)" },
		{ U"%v", { Vector2i(1, 2) }, U"(1.000000, 2.000000)" },
		{ U"%.0v", { Vector4i(1, -2, 3, 4) }, U"(1, -2, 3, 4)" },
		{ U"%.2v", { Vector3i(7, 8, 9) }, U"(7.00, 8.00, 9.00)" },
		// No sign for -0.0 and none asked for by '+'.
		{ U"%+.1v", { Vector2(-0.0f, 1) }, U"(0.0, 1.0)" },
		{ U"%06.1v", { Vector2(-1.5f, 2) }, U"(-001.5, 0002.0)" },
		{ U"%5.1v", { Vector2(-1, 0) }, U"( -1.0,   0.0)" },
		{ U"%-5.1v|", { Vector2(-1, 0) }, U"(-1.0 , 0.0  )|" },
		{ U"%s", { U'x' }, U"120" },
		{ U"%s|%s|%s", { Variant(), true, Vector2(1, 2) }, U"<null>|true|(1.0, 2.0)" },
		{ U"%5s", { "hi" }, U"   hi" },
		{ U"%-5s|", { "hi" }, U"hi   |" },
		// The zero flag and the precision mean nothing to text.
		{ U"%05.1s", { "hello" }, U"hello" },
		{ U"%c", { 65 }, U"A" },
		{ U"%c", { 65.9 }, U"A" },
		{ U"%c", { 0x1f600 }, U"\U0001F600" },
		{ U"%c", { 0x10ffff }, U"\U0010FFFF" },
		{ U"%c", { 0 }, U"" },
		{ U"%c", { raw_string(U"\u00e9") }, U"\u00e9" },
		{ U"%3c", { 66 }, U"  B" },
		{ U"%-3c|", { 66 }, U"B  |" },
		{ U"100%%", {}, U"100%" },
		{ U"%5%", {}, U"%" },
		{ U"", {}, U"" },
		{ U"\u00e9t\u00e9 %d\U0001F600", { 1 }, U"\u00e9t\u00e9 1\U0001F600" },
	};
	expect_sprintf(cases);
}

// Values are taken from left to right: width, then precision, then the value to convert. A digit
// after '*' is appended in decimal, so a width of 1 followed by the digit 1 becomes 11, which is
// ten spaces before the 7. For 0x100000003 the low 32 bits are 3, hence one space before 42. A
// negative precision drops the fraction, so 1.5 prints as 1.
TEST(StringSprintf, StarTakesWidthAndPrecisionFromTheValues) {
	const std::vector<SprintfCase> cases = {
		{ U"%*d", { 5, 42 }, U"   42" },
		{ U"%.*f", { 2, 3.14159 }, U"3.14" },
		{ U"%*.*f|", { 7, 1, 2.25 }, U"    2.2|" },
		{ U"%-*d|", { 4, 7 }, U"7   |" },
		{ U"%0*d", { 4, 7 }, U"0007" },
		// A negative width pads nothing and does not left-justify.
		{ U"%*d|", { -5, 42 }, U"42|" },
		{ U"%*d", { 5.9, 42 }, U"   42" },
		// Vectors are accepted but have no integer form: width 0.
		{ U"%*d", { Vector2(9, 9), 42 }, U"42" },
		// The width's low 32 bits count.
		{ U"%*d", { int64_t(0x100000003), 42 }, U" 42" },
		// Digits after a '*' carry on from its value and saturate, below as above.
		{ U"%*9d|", { -inf_value, 1 }, U"1|" },
		{ U"%*99999999999d|", { int64_t(INT32_MIN), 1 }, U"1|" },
		{ U"%.*99999999999f|", { -5, 1.5 }, U"1|" },
		{ U"%*1d|", { 1, 7 }, U"          7|" },
	};
	expect_sprintf(cases);
}

// On failure the returned String is the error text alone, without the part formatted so far. A '*'
// uses up a value too: %*d with only { 5 } spends the 5 on the width and then finds nothing to
// convert.
TEST(StringSprintf, ErrorsAreTheResult) {
	const char *not_enough = "not enough arguments for format string";
	const char *not_all = "not all arguments converted during string formatting";
	const char *need_number = "a number is required";
	const char *c_requires = "%c requires number or single-character string";
	const char *too_long = "not enough memory for the formatted text";
	struct ErrorCase {
		std::u32string format;
		std::vector<Variant> values;
		const char *expected;
	};
	const std::vector<ErrorCase> cases = {
		{ U"%s %s", { 1 }, not_enough },
		{ U"%d", {}, not_enough },
		{ U"%*d", {}, not_enough },
		{ U"%*d", { 5 }, not_enough },
		{ U"%s", { 1, 2 }, not_all },
		{ U"plain", { 1 }, not_all },
		{ U"50%", {}, "incomplete format" },
		{ U"%5", { 1 }, "incomplete format" },
		{ U"%i", { 1 }, "unsupported format character" },
		{ U"% d", { 1 }, "unsupported format character" },
		{ U"%1.2.3f", { 1.0 }, "too many decimal points in format" },
		{ U"%d", { "12" }, need_number },
		{ U"%f", { Variant() }, need_number },
		{ U"%x", { Vector2(1, 2) }, need_number },
		{ U"%*d", { "5", 1 }, "* wants number or vector" },
		{ U"%v", { 1 }, "%v requires a vector type (Vector2/3/4/2i/3i/4i)" },
		{ U"%c", { -1 }, "unsigned integer is lower than minimum" },
		{ U"%c", { 0xd800 }, "unsigned integer is invalid Unicode character" },
		{ U"%c", { 0xdfff }, "unsigned integer is invalid Unicode character" },
		{ U"%c", { 0x110000 }, "unsigned integer is greater than maximum" },
		{ U"%c", { "AB" }, c_requires },
		{ U"%c", { "" }, c_requires },
		{ U"%c", { Vector2() }, c_requires },
		// Text of billions of characters is refused as not allocatable, never attempted; the
		// limit is 2^20 characters per width or precision.
		{ U"%.2000000000f", { 1.0 }, too_long },
		{ U"%1048577d", { 1 }, too_long },
		{ U"%2000000000d", { 1 }, too_long },
		{ U"%*s", { 2000000000, "x" }, too_long },
		{ U"%.*v", { 2000000000, Vector2() }, too_long },
		// An error ends the pass at once: later problems are not looked at.
		{ U"%d %i", { "x" }, need_number },
	};
	ErrorCapture capture;
	for (const ErrorCase &c : cases) {
		SCOPED_TRACE(String(raw_string(c.format)).utf8().get_data());
		// Starts as false, the opposite of the success runner, so that only sprintf can make the
		// check below pass.
		bool error = false;
		EXPECT_EQ(text_of(raw_string(c.format).sprintf(array_of(c.values), &error)), text_of(c.expected));
		EXPECT_TRUE(error);
	}
	// The failures came back through the result and the flag; nothing was reported.
	EXPECT_EQ(capture.count(), 0u);
	// The flag is optional.
	EXPECT_EQ(String("%d").sprintf(Array(), nullptr), "not enough arguments for format string");
	EXPECT_EQ(String("%d").sprintf(array_of({ 3 }), nullptr), "3");
	// 1048576 is 2^20, the largest width accepted; the table above has 1048577 refused.
	EXPECT_EQ(String("%1048576d").sprintf(array_of({ 3 }), nullptr).length(), 1048576);
	// The same limit for a precision: 2^20 decimals plus the two characters "3." make 1048578.
	EXPECT_EQ(String("%.1048576f").sprintf(array_of({ 3 }), nullptr).length(), 1048578);
}

TEST(StringSprintf, ZeroFlagAfterMinusWarns) {
	for (const char *format : { "%-05d|", "%0-5d|" }) {
		SCOPED_TRACE(format);
		// A new capture for each format, so the count of the first does not carry over to the
		// second.
		ErrorCapture capture;
		bool error = true;
		EXPECT_EQ(String(format).sprintf(array_of({ 42 }), &error), "42   |");
		EXPECT_FALSE(error);
		// Both orders give the same left-justified text, but the warning comes only when '0' is
		// read after '-'. In "%0-5d|" the character at index 1 is '0', so no report is expected.
		const bool warns = format[1] == '-';
		ASSERT_EQ(capture.count(), warns ? 1u : 0u);
		if (warns) {
			EXPECT_EQ(capture.last().error, "'0' flag ignored with '-' flag in string format");
			EXPECT_EQ(capture.last().type, REPORT_WARNING);
		}
	}
}

TEST(StringVformat, ArgumentsBecomeVariantsOfTheirType) {
	EXPECT_EQ(vformat("plain"), "plain");
	EXPECT_EQ(vformat("%s: %d", String("size"), int64_t(-5)), "size: -5");
	EXPECT_EQ(vformat("Overlong encoding (%x %x ...)", uint8_t(0xc0), uint8_t(0xaf)), "Overlong encoding (c0 af ...)");
	// A character is an integer; %c shows it as one.
	EXPECT_EQ(vformat("%c=%d, %d, %s", U'x', U'x', int32_t(-3), String("t")), "x=120, -3, t");
	EXPECT_EQ(vformat("%s and %s", "text", StringName("name")), "text and name");
	// A Variant holds integers as signed 64-bit, so the largest uint64_t wraps to -1.
	EXPECT_EQ(vformat("%.2f %d", 0.125f, uint64_t(18446744073709551615u)), "0.12 -1");
}

// Unlike sprintf, vformat has no flag to hand back: it returns an empty String and reports once,
// quoting the format and the sprintf error text in the message.
TEST(StringVformat, BadFormatReportsAndGivesEmptyText) {
	ErrorCapture capture;
	EXPECT_EQ(vformat("Value %d", "x"), "");
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"error\" is true. Returning: String()");
	EXPECT_EQ(capture.last().message, "Formatting error in string \"Value %d\": a number is required.");
	EXPECT_EQ(vformat("%s %s", 1), "");
	EXPECT_EQ(capture.last().message, "Formatting error in string \"%s %s\": not enough arguments for format string.");
	EXPECT_EQ(vformat("no conversion", 1), "");
	// One report for each of the three failing calls; surplus arguments fail just as missing ones
	// do.
	EXPECT_EQ(capture.count(), 3u);
}

TEST(StringFormat, PlaceholdersFromArraysAndDictionaries) {
	Dictionary names;
	names["name"] = "Ann";
	const String greeting = "Hi {name}, {0}";
	EXPECT_EQ(greeting.format(names), "Hi Ann, {0}");
	// A plain element replaces the placeholder that holds its index, so "x" at index 0 fills {0}
	// and {name} stays.
	EXPECT_EQ(greeting.format(array_of({ "x" })), "Hi {name}, x");
	// An inner array of two elements is read as a key and its value, not as the element for index
	// 0, so {0} stays.
	EXPECT_EQ(greeting.format(array_of({ array_of({ "name", "Bo" }) })), "Hi Bo, {0}");
	// With no '_' in the placeholder there is no place for an index, so each plain element
	// replaces the next occurrence: "a" the first, "b" the second, and the third stays.
	EXPECT_EQ(String("$ $ $").format(array_of({ "a", "b" }), "$"), "a b $");
	// A pair replaces every occurrence, even with a placeholder that has no '_'.
	EXPECT_EQ(String("$ $").format(array_of({ array_of({ "ignored", "p" }) }), "$"), "p p");
	EXPECT_EQ(String("{0}{1}{0}").format(array_of({ 1.5, Vector2i(1, 2) })), "1.5(1, 2)1.5");
	// The key takes the place of '_', so index 0 makes the placeholder "<0ey>", which the text
	// does not contain.
	EXPECT_EQ(String("<key>").format(array_of({ "v" }), "<_ey>"), "<key>");
	EXPECT_EQ(String("%k%").format(array_of({ array_of({ "k", "v" }) }), "%_%"), "v");

	// Keys and values of any type go through their text form.
	Dictionary mixed;
	mixed[1] = "one";
	mixed[StringName("n")] = 2;
	EXPECT_EQ(String("{1}+{n}").format(mixed), "one+2");

	// Replacements apply to the growing result in turn.
	EXPECT_EQ(String("{0}").format(array_of({ "{1}", "z" })), "z");
	// The result depends on the dictionary's insertion order: "a" turns {a} into {b}, then "b"
	// turns that into B. Stored the other way round, the text would end as {b}.
	Dictionary chained;
	chained["a"] = "{b}";
	chained["b"] = "B";
	EXPECT_EQ(String("{a}").format(chained), "B");
	// ...but not backwards.
	EXPECT_EQ(String("{1}").format(array_of({ "x", "{0}" })), "{0}");

	EXPECT_EQ(String("{0}").format(Array()), "{0}");
	EXPECT_EQ(String().format(array_of({ "x" })), "");
}

TEST(StringFormat, PlaceholdersFromObjectProperties) {
	// The Variant passed to format() does not own the object, so the test frees it itself at the
	// end.
	Person *person = memnew(Person);
	ErrorCapture capture;
	EXPECT_EQ(String("{name} is {age}, {other}").format(Variant(person)), "Ann is 41, {other}");
	EXPECT_EQ(String("$name$").format(Variant(person), "$_$"), "Ann");
	EXPECT_EQ(capture.count(), 0u);
	memdelete(person);
}

TEST(StringFormat, BadValuesAreReportedAndSkipped) {
	ErrorCapture capture;
	// The inner array of three is reported and skipped, and the pair after it is still applied.
	EXPECT_EQ(String("{0} {a}").format(array_of({ array_of({ "a", "b", "c" }), array_of({ "a", "A" }) })), "{0} A");
	ASSERT_EQ(capture.count(), 1u);
	// The trailing space is part of the reported text.
	EXPECT_EQ(capture.last().error, "STRING.format Inner Array size != 2 ");

	EXPECT_EQ(String("{0}").format(42), "{0}");
	EXPECT_EQ(capture.last().error, "Invalid type: use Array, Dictionary or Object.");
	EXPECT_EQ(String("{0}").format(Variant()), "{0}");
	// One report each for the inner array, the integer and the null Variant.
	EXPECT_EQ(capture.count(), 3u);

	Object *object = memnew(Object);
	// Made while the object is alive, so that after memdelete the Variant still refers to an
	// object that is gone. format() must notice this, report it and return the text unchanged.
	const Variant freed(object);
	memdelete(object);
	EXPECT_EQ(String("{a}").format(freed), "{a}");
	EXPECT_EQ(capture.last().error, "Parameter \"obj\" is null.");
	EXPECT_EQ(capture.count(), 4u);
}
