#include "core/string/ustring.h"

#include "tests/core/string/string_test_helpers.h"
#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using string_test::text_of;

namespace {
struct NumCase {
	double value;
	int decimals;
	const char *expected;
};
} // namespace

// The texts must be the same in every build: these values cover the automatic decimals,
// ties of the fixed-point rounding and the exact digits of large values, where C libraries
// and math libraries are most likely to disagree.
TEST(StringNumberFormat, NumFixedPoint) {
	const NumCase cases[] = {
		{ 2.0, 3, "2.0" },
		{ 3.14159, 2, "3.14" },
		{ 1.0 / 3.0, -1, "0.33333333333333" },
		{ 2.0 / 3.0, -1, "0.66666666666667" },
		{ 123.456, -1, "123.456" },
		{ 123456789.123, -1, "123456789.123" },
		{ 1e20, -1, "100000000000000000000.0" },
		{ 1e23, -1, "99999999999999991611392.0" },
		{ 1e15 + 0.25, -1, "1000000000000000.25" },
		{ 1000.0, -1, "1000.0" },
		{ 10.5, -1, "10.5" },
		{ -2.5, -1, "-2.5" },
		{ 0.0, -1, "0.0" },
		{ 3.0, 0, "3" },
		{ 2.5, 0, "2" }, // Exact ties round to even.
		{ 0.125, 2, "0.12" },
		{ 0.375, 2, "0.38" },
		{ 1.005, 2, "1.0" }, // 1.005 is below the tie in binary.
		{ 1e-20, -1, "0.0" },
		{ 0.1, 32, "0.10000000000000000555111512312578" },
		{ 0.1, 40, "0.10000000000000000555111512312578" }, // More than 32 decimals count as 32.
	};
	for (const NumCase &c : cases) {
		SCOPED_TRACE(c.expected);
		EXPECT_EQ(text_of(String::num(c.value, c.decimals)), text_of(c.expected));
	}
	EXPECT_EQ(String::num(std::numeric_limits<double>::quiet_NaN()), "nan");
	EXPECT_EQ(String::num(std::numeric_limits<double>::infinity(), 3), "inf");
	EXPECT_EQ(String::num(-std::numeric_limits<double>::infinity()), "-inf");
	// The largest double fits the fixed buffer with all its digits.
	const String largest = String::num(-std::numeric_limits<double>::max());
	EXPECT_EQ(largest.length(), 1 + 309 + 2);
	EXPECT_EQ(text_of(largest).substr(0, 6), U"-17976");
	EXPECT_EQ(rtos(0.5), "0.5");
}

TEST(StringNumberFormat, IntegersInAnyBase) {
	EXPECT_EQ(String::num_int64(INT64_MIN), "-9223372036854775808");
	EXPECT_EQ(String::num_int64(INT64_MAX), "9223372036854775807");
	EXPECT_EQ(String::num_int64(0), "0");
	EXPECT_EQ(String::num_int64(-7), "-7");
	EXPECT_EQ(String::num_int64(255, 16, true), "FF");
	EXPECT_EQ(String::num_int64(-255, 16), "-ff");
	EXPECT_EQ(String::num_int64(35, 36), "z");
	EXPECT_EQ(text_of(String::num_int64(INT64_MIN, 2)), U"-1" + std::u32string(63, U'0'));
	EXPECT_EQ(String::num_uint64(255, 2), "11111111");
	EXPECT_EQ(String::num_uint64(UINT64_MAX), "18446744073709551615");
	EXPECT_EQ(String::num_uint64(UINT64_MAX, 16, true), "FFFFFFFFFFFFFFFF");
	EXPECT_EQ(String::num_int64_base10(-42), "-42");
	EXPECT_EQ(uitos(UINT64_MAX), "18446744073709551615");
}

TEST(StringNumberFormat, BadBaseIsReported) {
	struct BaseCase {
		int base;
		const char *message;
	};
	const BaseCase cases[] = {
		{ 1, "Cannot convert to base 1, since the value is less than 2." },
		{ 37, "Cannot convert to base 37, since the value is greater than 36." },
	};
	for (const BaseCase &c : cases) {
		ErrorCapture capture;
		EXPECT_TRUE(String::num_int64(5, c.base).is_empty());
		EXPECT_TRUE(String::num_uint64(5, c.base).is_empty());
		ASSERT_EQ(capture.count(), 2u);
		EXPECT_EQ(capture.last().error, "Condition \"base < 2 || base > 36\" is true. Returning: String()");
		EXPECT_EQ(capture.last().message, c.message);
	}
}

TEST(StringNumberFormat, NumReal) {
	EXPECT_EQ(String::num_real(3.0), "3.0");
	EXPECT_EQ(String::num_real(3.0, false), "3");
	EXPECT_EQ(String::num_real(0.1), "0.1");
	EXPECT_EQ(String::num_real(-123.456), "-123.456");
	EXPECT_EQ(String::num_real(-9223372036854775808.0), "-9223372036854775808.0");
	// From 2^63 up a value has no int64 form: it is written as a float, never converted.
	EXPECT_EQ(String::num_real(9223372036854775808.0), "9223372036854775808.0");
	EXPECT_EQ(String::num_real(1e20, false), "100000000000000000000.0");
	EXPECT_EQ(String::num_real(-1e300).length(), 1 + 301 + 2);
	EXPECT_EQ(String::num_real(std::numeric_limits<double>::quiet_NaN()), "nan");
	EXPECT_EQ(String::num_real(-std::numeric_limits<double>::infinity()), "-inf");

	// The 32-bit form judges and rounds in float precision.
	EXPECT_EQ(String::num_real(0.1f), "0.1");
	EXPECT_EQ(String::num_real(123.456f), "123.456");
	EXPECT_EQ(String::num_real(3.0f, false), "3");
	EXPECT_EQ(String::num_real(16777216.0f), "16777216.0");
	EXPECT_EQ(String::num_real(1e20f), "100000002004087734272.0");
	EXPECT_EQ(String::num_real(std::numeric_limits<float>::infinity()), "inf");
}

TEST(StringNumberFormat, NumScientific) {
	const NumCase cases[] = {
		{ 0.0, 0, "0" },
		{ 100.0, 0, "100" },
		{ -2.5, 0, "-2.5" },
		{ 123456.0, 0, "123456" },
		{ 1234567.0, 0, "1.23457e+06" },
		{ 999999.5, 0, "1e+06" },
		{ 0.0001, 0, "0.0001" },
		{ 0.000012345, 0, "1.2345e-05" },
		{ 1.0 / 3.0, 0, "0.333333" },
		{ 1e20, 0, "1e+20" },
		{ 1.5e300, 0, "1.5e+300" },
		{ -1e-300, 0, "-1e-300" },
		{ 5e-324, 0, "4.94066e-324" },
	};
	for (const NumCase &c : cases) {
		SCOPED_TRACE(c.expected);
		EXPECT_EQ(text_of(String::num_scientific(c.value)), text_of(c.expected));
	}
	EXPECT_EQ(String::num_scientific(std::numeric_limits<double>::quiet_NaN()), "nan");
	EXPECT_EQ(String::num_scientific(std::numeric_limits<double>::infinity()), "inf");
}

TEST(StringNumberFormat, NumCharacters) {
	EXPECT_EQ(String::num_characters(-100), 4);
	EXPECT_EQ(String::num_characters(0), 1);
	EXPECT_EQ(String::num_characters(9), 1);
	EXPECT_EQ(String::num_characters(10), 2);
	EXPECT_EQ(String::num_characters(INT64_MAX), 19);
	EXPECT_EQ(String::num_characters(INT64_MIN), 20);
}

TEST(StringNumberFormat, HumanizeSize) {
	struct SizeCase {
		uint64_t size;
		const char *expected;
	};
	const SizeCase cases[] = {
		{ 0, "0 B" },
		{ 1024, "1024 B" },
		{ 1025, "1.00 KiB" },
		{ 1536, "1.50 KiB" },
		{ 1048576, "1024 KiB" }, // Not above 1024 x 1024: the unit stays KiB.
		{ 1048577, "1.00 MiB" },
		{ 129499136, "123.5 MiB" },
		{ uint64_t(5) << 40, "5.00 TiB" },
		{ UINT64_MAX, "16.00 EiB" },
	};
	for (const SizeCase &c : cases) {
		SCOPED_TRACE(c.expected);
		EXPECT_EQ(text_of(String::humanize_size(c.size)), text_of(c.expected));
	}
}

TEST(StringNumberFormat, PadDecimalsAndZeros) {
	struct PadCase {
		const char *text;
		int digits;
		const char *expected;
	};
	const PadCase decimals[] = {
		{ "3", 2, "3.00" },
		{ "3.14159", 2, "3.14" }, // Cut, not rounded.
		{ "3.9", 0, "3" },
		{ "3", 0, "3" },
		{ "3.1", 3, "3.100" },
		{ "-2.50", 2, "-2.50" },
	};
	for (const PadCase &c : decimals) {
		SCOPED_TRACE(std::string(c.text) + " to " + std::to_string(c.digits));
		EXPECT_EQ(text_of(String(c.text).pad_decimals(c.digits)), text_of(c.expected));
	}
	const PadCase zeros[] = {
		{ "7", 3, "007" },
		{ "-5.2", 3, "-005.2" },
		{ "1234.5", 3, "1234.5" },
		{ ".5", 3, ".5" },
		{ "+12", 4, "+0012" },
		{ "", 2, "" },
	};
	for (const PadCase &c : zeros) {
		SCOPED_TRACE(std::string(c.text) + " to " + std::to_string(c.digits));
		EXPECT_EQ(text_of(String(c.text).pad_zeros(c.digits)), text_of(c.expected));
	}
	// Unchanged text is the source itself, sharing its buffer.
	const String source("1234.5");
	EXPECT_EQ(source.pad_zeros(2).ptr(), source.ptr());
	EXPECT_EQ(String("1.25").pad_decimals(2), "1.25");
}
