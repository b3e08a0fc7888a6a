#include "core/string/ustring.h"

#include "tests/core/string/string_test_helpers.h"
#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

using string_test::text_of;

namespace {
struct IntCase {
	const char *text;
	int64_t expected;
};

struct BoolCase {
	const char *text;
	bool expected;
};

std::string overflow_text(const char *p_text, bool p_negative) {
	return std::string("Cannot represent ") + p_text + " as a 64-bit signed integer, since the value is " +
			(p_negative ? "too small." : "too large.");
}
} // namespace

TEST(StringNumberParse, ToIntIsLenient) {
	const IntCase cases[] = {
		{ "", 0 },
		{ "12.9", 12 },
		{ "1,000", 1000 },
		{ "a1b2", 12 },
		{ "+7", 7 },
		{ "--5", 5 },
		{ "0-5", -5 }, // Every '-' before the first non-zero digit flips the sign.
		{ "-0-5", 5 },
		{ "5-3", 53 },
		{ ".5", 0 },
		{ "9223372036854775807", INT64_MAX },
		{ "-9223372036854775808", INT64_MIN },
		{ "00000000000000000000000042", 42 },
	};
	ErrorCapture capture;
	for (const IntCase &c : cases) {
		SCOPED_TRACE(c.text);
		EXPECT_EQ(String(c.text).to_int(), c.expected);
	}
	EXPECT_EQ(capture.count(), 0u);
}

TEST(StringNumberParse, ToIntOverflowClampsWithReport) {
	struct OverflowCase {
		const char *text;
		int64_t expected;
		bool negative;
	};
	const OverflowCase cases[] = {
		{ "9223372036854775808", INT64_MAX, false },
		{ "9999999999999999999", INT64_MAX, false },
		{ "-9223372036854775809", INT64_MIN, true },
		{ "x-99999999999999999999.5", INT64_MIN, true },
	};
	for (const OverflowCase &c : cases) {
		SCOPED_TRACE(c.text);
		ErrorCapture capture;
		EXPECT_EQ(String(c.text).to_int(), c.expected);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "Condition \"overflow\" is true. Returning: negative ? INT64_MIN : INT64_MAX");
		EXPECT_EQ(capture.last().message, overflow_text(c.text, c.negative));
	}
}

TEST(StringNumberParse, StaticToIntReadsOneNumber) {
	struct StaticCase {
		const char *text;
		int length;
		int64_t expected;
	};
	const StaticCase cases[] = {
		{ "  -42abc", -1, -42 },
		{ "abc", -1, 0 },
		{ "-x5", -1, 0 }, // The sign starts the number; 'x' ends it.
		{ "+17", -1, 17 },
		{ "12345", 3, 123 },
		{ "12345", 0, 0 },
		{ "", -1, 0 },
		{ "7 8", -1, 7 },
		{ "-9223372036854775808", -1, INT64_MIN },
	};
	ErrorCapture capture;
	for (const StaticCase &c : cases) {
		SCOPED_TRACE(c.text);
		const std::u32string text = text_of(c.text);
		EXPECT_EQ(String::to_int(text.c_str(), c.length), c.expected);
	}
	EXPECT_EQ(capture.count(), 0u);

	const std::u32string big = text_of("-99999999999999999999 tail");
	EXPECT_EQ(String::to_int(big.c_str(), -1, true), INT64_MIN);
	EXPECT_EQ(capture.count(), 0u); // Clamping was asked for: silent.
	EXPECT_EQ(String::to_int(big.c_str(), 21, false), INT64_MIN);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Method/function failed. Returning: negative ? INT64_MIN : INT64_MAX");
	EXPECT_EQ(capture.last().message, overflow_text("-99999999999999999999", true));
}

TEST(StringNumberParse, ToFloat) {
	struct FloatCase {
		const char *text;
		double expected;
		int end; // Characters consumed.
	};
	const FloatCase cases[] = {
		{ "1.5", 1.5, 3 },
		{ " \t-2.5e3xyz", -2500.0, 8 },
		{ "1.5e", 1.5, 3 }, // A marker without digits is not consumed.
		{ "2e+", 2.0, 1 },
		{ "+.5", 0.5, 3 },
		{ "5.", 5.0, 2 },
		{ "1.2.3", 1.2, 3 },
		{ ".", 0.0, 0 },
		{ "  x", 0.0, 0 }, // No digit: the end is the very start, before the blanks.
		{ "\r1", 0.0, 0 }, // Only spaces, tabs and line feeds are skipped.
		{ "12345678901234567890", 12345678901234567890.0, 20 },
		{ "0.000001", 0.000001, 8 },
		{ "1e308", 1e308, 5 },
		{ "123456789e-2", 1234567.89, 12 },
	};
	ErrorCapture capture;
	for (const FloatCase &c : cases) {
		SCOPED_TRACE(c.text);
		const std::u32string text = text_of(c.text);
		const char32_t *end = nullptr;
		EXPECT_EQ(String::to_float(text.c_str(), &end), c.expected);
		EXPECT_EQ(end - text.c_str(), c.end);
		EXPECT_EQ(String(c.text).to_float(), c.expected);
	}
	EXPECT_EQ(capture.count(), 0u);
	EXPECT_TRUE(std::signbit(String("-").to_float()));
	EXPECT_EQ(String().to_float(), 0.0);
}

// The reference for the rounding tests is the C library's own correctly rounded strtod.
TEST(StringNumberParse, ToFloatRoundsToNearest) {
	// Exactly halfway between 1 and the next double, so ties to even gives 1; any non-zero
	// digit after it, however far out, tips it up.
	const std::string halfway = "1.00000000000000011102230246251565404236316680908203125";
	const std::string far_zeros(900, '0');
	const std::string cases[] = {
		"0.1",
		"9007199254740993", // Halfway, to the even neighbour below.
		"9007199254740995", // Halfway, to the even neighbour above.
		"2.2250738585072011e-308",
		"2.2250738585072012e-308",
		"1.7976931348623157e308",
		"1.7976931348623158e308", // Rounds down to the largest double.
		"4.9406564584124654e-324",
		"2.4703282292062327e-324", // Just below half the smallest denormal: zero.
		"2.4703282292062328e-324", // Just above: the smallest denormal.
		"1e-320",
		"3.0e-310",
		"7.038531e-26",
		"8.533e+68",
		"4.1006e-184",
		"9.998e+307",
		"9.9538452227e-280",
		"6.47660115e-260",
		"123456789012345678901234567890e-10",
		"0.0000000000000000000001", // More leading zeros than the old 18-digit window.
		"0.30000000000000004",
		"1234567890123456789.123456789e-5",
		halfway,
		halfway + far_zeros,
		halfway + far_zeros + "1",
		"1" + far_zeros + "e-900",
		"0." + far_zeros + "17976931348623157e1209",
		std::string(850, '9') + "e-850", // Rounds up to 1.
	};
	ErrorCapture capture; // None of these warns, the long ones with leading zeros included.
	for (const std::string &text : cases) {
		SCOPED_TRACE(text.size() > 80 ? text.substr(0, 40) + "..." + text.substr(text.size() - 20) : text);
		const double expected = std::strtod(text.c_str(), nullptr);
		const std::u32string chars = text_of(String(text.c_str()));
		const char32_t *end = nullptr;
		EXPECT_EQ(String::to_float(chars.c_str(), &end), expected);
		EXPECT_EQ(size_t(end - chars.c_str()), text.size());
		EXPECT_EQ(String(text.c_str()).to_float(), expected);
		EXPECT_EQ(String(("-" + text).c_str()).to_float(), -expected);
	}
	EXPECT_EQ(String((halfway + far_zeros).c_str()).to_float(), 1.0);
	EXPECT_EQ(String((halfway + far_zeros + "1").c_str()).to_float(), 1.0 + 0x1p-52);
	EXPECT_EQ(String("1.7976931348623159e308").to_float(), INFINITY); // Past the largest's halfway.
	EXPECT_EQ(capture.count(), 0u);
}

// Random digit strings, short and long, with exponents that reach both ends of the range.
TEST(StringNumberParse, ToFloatMatchesTheCLibraryOnRandomTexts) {
	// Exponents past the reader's range warn (ToFloatExponentBeyondRangeWarns checks that);
	// here only the values count.
	ErrorCapture capture;
	uint64_t state = 0x9E3779B97F4A7C15u;
	const auto next = [&state](uint64_t p_below) {
		state = state * 6364136223846793005u + 1442695040888963407u;
		return (state >> 33) % p_below;
	};
	for (int i = 0; i < 3000; i++) {
		const uint64_t digits = i % 10 == 0 ? 700 + next(200) : 1 + next(25);
		const uint64_t point = next(digits + 1);
		std::string text;
		for (uint64_t d = 0; d < digits; d++) {
			if (d == point) {
				text += '.';
			}
			// Runs of zeros and nines make the cases near a rounding boundary.
			const uint64_t kind = next(4);
			text += kind == 0 ? '0' : kind == 1 ? '9'
												: char('0' + next(10));
		}
		text += "e" + std::to_string(int64_t(next(700)) - 360);
		SCOPED_TRACE(text);
		EXPECT_EQ(String(text.c_str()).to_float(), std::strtod(text.c_str(), nullptr));
	}
}

TEST(StringNumberParse, ToFloatExponentBeyondRangeWarns) {
	struct ExtremeCase {
		const char *text;
		double expected;
	};
	const ExtremeCase cases[] = {
		{ "1e600", INFINITY },
		{ "-1e600", -INFINITY },
		{ "1e-600", 0.0 },
		{ "0e600", 0.0 },						// Zero stays zero instead of 0 x infinity.
		{ "1e99999999999999999999", INFINITY }, // The exponent saturates instead of overflowing.
	};
	for (const ExtremeCase &c : cases) {
		SCOPED_TRACE(c.text);
		ErrorCapture capture;
		EXPECT_EQ(String(c.text).to_float(), c.expected);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "Exponent too high");
		EXPECT_EQ(capture.last().type, REPORT_WARNING);
	}
	ErrorCapture capture;
	EXPECT_EQ(String("1e400").to_float(), INFINITY); // Overflows without passing the clamp.
	EXPECT_EQ(capture.count(), 0u);
}

TEST(StringNumberParse, HexAndBinary) {
	const IntCase hex[] = {
		{ "", 0 },
		{ "0xFF", 255 },
		{ "ff", 255 },
		{ "0XfF", 255 },
		{ "-0x10", -16 },
		{ "-10", -16 },
		{ "0x7FFFFFFFFFFFFFFF", INT64_MAX },
		{ "-0x8000000000000000", INT64_MIN },
	};
	for (const IntCase &c : hex) {
		SCOPED_TRACE(c.text);
		ErrorCapture capture;
		EXPECT_EQ(String(c.text).hex_to_int(), c.expected);
		EXPECT_EQ(capture.count(), 0u);
	}
	const IntCase binary[] = {
		{ "0b101", 5 },
		{ "101", 5 },
		{ "-0B11", -3 },
		{ "0b2", 0 }, // A bad binary digit gives 0 without a report.
		{ "0b", 0 },
		{ "0b0111111111111111111111111111111111111111111111111111111111111111", INT64_MAX },
		{ "-0b1000000000000000000000000000000000000000000000000000000000000000", INT64_MIN },
	};
	for (const IntCase &c : binary) {
		SCOPED_TRACE(c.text);
		ErrorCapture capture;
		EXPECT_EQ(String(c.text).bin_to_int(), c.expected);
		EXPECT_EQ(capture.count(), 0u);
	}
}

TEST(StringNumberParse, HexAndBinaryErrors) {
	struct HexError {
		const char *text;
		int64_t expected;
		const char *error;
		std::string message;
	};
	const char *const overflow = "Condition \"overflow\" is true. Returning: negative ? INT64_MIN : INT64_MAX";
	const HexError cases[] = {
		{ "0x", 0, "Method/function failed. Returning: 0", "Invalid hexadecimal notation character \"x\" (U+0078) in string \"0x\"." },
		{ "12g4", 0, "Method/function failed. Returning: 0", "Invalid hexadecimal notation character \"g\" (U+0067) in string \"12g4\"." },
		{ "0x8000000000000000", INT64_MAX, overflow, overflow_text("0x8000000000000000", false) },
		{ "-0x8000000000000001", INT64_MIN, overflow, overflow_text("-0x8000000000000001", true) },
		{ "-0x80000000000000000", INT64_MIN, overflow, overflow_text("-0x80000000000000000", true) },
	};
	for (const HexError &c : cases) {
		SCOPED_TRACE(c.text);
		ErrorCapture capture;
		EXPECT_EQ(String(c.text).hex_to_int(), c.expected);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, c.error);
		EXPECT_EQ(capture.last().message, c.message);
	}
	// The character is quoted as it stands, with at least four hexadecimal digits of its code.
	ErrorCapture capture;
	EXPECT_EQ((String("1") + char32_t(0x1F600)).hex_to_int(), 0);
	EXPECT_EQ(capture.last().message, "Invalid hexadecimal notation character \"\xF0\x9F\x98\x80\" (U+1F600) in string \"1\xF0\x9F\x98\x80\".");

	// An embedded U+0000 is read like any other character, not taken for the end.
	const std::u32string with_nul[] = { std::u32string(U"0x1\0ff", 6), std::u32string(U"ff\0", 3) };
	for (const std::u32string &digits : with_nul) {
		capture.clear();
		EXPECT_EQ(string_test::raw_string(digits).hex_to_int(), 0);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "Method/function failed. Returning: 0");
	}
	capture.clear();
	EXPECT_EQ(string_test::raw_string(std::u32string(U"0b1\0"
													 U"1",
											  5))
					  .bin_to_int(),
			0);
	EXPECT_EQ(capture.count(), 0u);

	capture.clear();
	EXPECT_EQ(String("0b11000000000000000000000000000000000000000000000000000000000000000").bin_to_int(), INT64_MAX);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, overflow);
}

TEST(StringNumberParse, SyntaxChecks) {
	const BoolCase valid_int[] = {
		{ "", false },
		{ "5", true },
		{ "+5", true },
		{ "-5", true },
		{ "-", false },
		{ "+", false },
		{ "1.0", false },
		{ " 1", false },
		{ "00", true },
		{ "--1", false },
	};
	for (const BoolCase &c : valid_int) {
		SCOPED_TRACE(c.text);
		EXPECT_EQ(String(c.text).is_valid_int(), c.expected);
	}
	const BoolCase valid_float[] = {
		{ ".5", true },
		{ "5.", true },
		{ "1e5", true },
		{ "1e", true },
		{ "-1.5E-3", true },
		{ "+1e+5", true },
		{ "e5", false },
		{ ".", false },
		{ "1e5.0", false },
		{ "", false },
		{ "1e--5", false },
		{ "1e5-", false },
		{ "1.2.3", false },
		{ "1ee5", false },
		{ "inf", false },
		{ "-", false },
	};
	for (const BoolCase &c : valid_float) {
		SCOPED_TRACE(c.text);
		EXPECT_EQ(String(c.text).is_valid_float(), c.expected);
	}
	const BoolCase hex_prefixed[] = {
		{ "0xff", true },
		{ "-0x1A", true },
		{ "+0x0", true },
		{ "0Xff", false },
		{ "0x", false },
		{ "-0x", false }, // A prefix without digits is no number.
		{ "ff", false },
		{ "0xfg", false },
		{ "", false },
	};
	for (const BoolCase &c : hex_prefixed) {
		SCOPED_TRACE(c.text);
		EXPECT_EQ(String(c.text).is_valid_hex_number(true), c.expected);
	}
	const BoolCase hex_plain[] = { { "ff", true }, { "-A0", true }, { "0xff", false }, { "-", false }, { "g", false } };
	for (const BoolCase &c : hex_plain) {
		SCOPED_TRACE(c.text);
		EXPECT_EQ(String(c.text).is_valid_hex_number(false), c.expected);
	}
	const BoolCase numeric[] = {
		{ "", false },
		{ "12", true },
		{ "-1.5", true },
		{ "-", true },
		{ ".", true },
		{ "+1", false },
		{ "1.2.3", false },
		{ "1e5", false },
	};
	for (const BoolCase &c : numeric) {
		SCOPED_TRACE(c.text);
		EXPECT_EQ(String(c.text).is_numeric(), c.expected);
	}
}

// Every automatic text reads back as the same double.
TEST(StringNumberParse, RoundTripOfAutomaticText) {
	const double values[] = { 0.1, 1.0 / 3.0, 123.456, -2.5, 1e10 + 0.5, 0.001, 42.0 };
	for (double value : values) {
		SCOPED_TRACE(value);
		EXPECT_NEAR(String::num(value).to_float(), value, std::fabs(value) * 1e-13);
	}
}
