// Numbers read by JSON's parser: short ones take an exact shortcut, long ones the general
// decimal reader; both must give the correctly rounded double, bit for bit what the C library
// reads from the same text.

#include "core/io/json.h"
#include "core/variant/array.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

TEST(JSONNumbers, EveryNumberReadsAsTheCorrectlyRoundedDouble) {
	const char *const texts[] = {
		// The shortcut: at most 15 digits and a power of ten up to 10^22 either way.
		"0",
		"-0",
		"7",
		"-12345.678571",
		"0.1",
		"0.3",
		"2.675",
		"123456789012345",
		"999999999999999",
		"1e22",
		"1.5e-22",
		"0.000001",
		"123.456e-5",
		"1E+2",
		"-2.5E-3",
		"0.000000000000000000000123",
		// Just beyond it: 16 and 17 digits, powers past 10^22, values at the edges of the range.
		"1234567890123456",
		"9007199254740993",
		"0.30000000000000004",
		"1e23",
		"1e-23",
		"4.9e-324",
		"2.2250738585072014e-308",
		"1.7976931348623157e308",
		"123456789012345e10",
		// Many digits, leading zeros and a long fraction.
		"0.0000000000000000000000000000000000000000001",
		"3.14159265358979323846264338327950288",
		"00012",
		"18446744073709551616",
	};
	for (const char *text : texts) {
		const Variant value = JSON::parse_string(String(text));
		ASSERT_EQ(value.get_type(), Variant::FLOAT) << text;
		const double read = value;
		const double expected = std::strtod(text, nullptr);
		EXPECT_EQ(std::memcmp(&read, &expected, sizeof(double)), 0) << text << ": " << read << " against " << expected;
	}
}

// Generated texts around the shortcut's limits (14 to 16 digits, the point anywhere, signs),
// where a wrong power of ten or a lost digit would show as a different double.
TEST(JSONNumbers, GeneratedShortDecimalsReadAsTheCorrectlyRoundedDouble) {
	uint64_t state = 0x9e3779b97f4a7c15u;
	const auto next = [&state]() {
		state ^= state << 13;
		state ^= state >> 7;
		state ^= state << 17;
		return state;
	};
	for (int32_t i = 0; i < 3000; i++) {
		const int32_t digits = 1 + int32_t(next() % 16);
		std::string text = (next() & 1) ? "-" : "";
		const int32_t point = int32_t(next() % uint64_t(digits + 1)); // digits means no point.
		for (int32_t d = 0; d < digits; d++) {
			if (d == point && d > 0) {
				text += '.';
			}
			text += char('0' + next() % 10);
		}
		const Variant value = JSON::parse_string(String(text.c_str()));
		ASSERT_EQ(value.get_type(), Variant::FLOAT) << text;
		const double read = value;
		const double expected = std::strtod(text.c_str(), nullptr);
		ASSERT_EQ(std::memcmp(&read, &expected, sizeof(double)), 0) << text << ": " << read << " against " << expected;
	}
}

TEST(JSONNumbers, NumbersInsideContainersEndAtTheirDelimiters) {
	const Variant value = JSON::parse_string("[1.25,-3e2 ,0.5e1,\n12]");
	ASSERT_EQ(value.get_type(), Variant::ARRAY);
	const Array array = value;
	ASSERT_EQ(array.size(), 4);
	EXPECT_EQ(double(array[0]), 1.25);
	EXPECT_EQ(double(array[1]), -300.0);
	EXPECT_EQ(double(array[2]), 5.0);
	EXPECT_EQ(double(array[3]), 12.0);
}

} // namespace
