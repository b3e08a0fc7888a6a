/*
 * Checks the clock, calendar, time zone and locale queries of the `os` object that the fixture
 * supplies. The values depend on the machine, so the tests compare related queries with each other
 * or with broad bounds.
 */
#include "tests/platform/windows/os_windows_fixture.h"

#include "platform/windows/neutral/windows_locale.h"

#include <cmath>

namespace {

int64_t time_minutes_of_day(const OS::DateTime &p_time) {
	return int64_t(p_time.hour) * 60 + p_time.minute;
}

} // namespace

TEST_F(OSWindowsTest, ReadsTheCalendarInUtcAndLocalTime) {
	OS::DateTime utc;
	OS::DateTime local;
	// Read both within one minute, so that their difference is the zone's alone.
	for (int attempt = 0; attempt < 3; attempt++) {
		utc = os.get_datetime(true);
		local = os.get_datetime(false);
		if (utc.second < 59) {
			break;
		}
	}
	EXPECT_FALSE(utc.dst);
	EXPECT_GE(utc.year, 2024);
	EXPECT_TRUE(utc.month >= 1 && utc.month <= 12);
	EXPECT_TRUE(utc.weekday <= 6);
	const OS::TimeZoneInfo zone = os.get_time_zone_info();
	// Minutes of day wrap at midnight, so the difference is compared modulo 1440; adding 1440
	// lifts a negative remainder. Local 01:30, UTC 23:30 and bias 120 give 90 - 1410 - 120 =
	// -1440, which reduces to 0.
	EXPECT_EQ(((time_minutes_of_day(local) - time_minutes_of_day(utc) - zone.bias) % 1440 + 1440) % 1440, 0)
			<< "bias " << zone.bias;
}

TEST_F(OSWindowsTest, ReadsUnixTimeToTheMillisecond) {
	const double now = os.get_unix_time();
	EXPECT_GT(now, 1.7e9); // After 2023.
	const double milliseconds = now * 1000.0;
	EXPECT_NEAR(milliseconds, std::round(milliseconds), 0.01);
	const OS::DateTime utc = os.get_datetime(true);
	// 1970-01-01 was a Thursday.
	EXPECT_EQ((int64_t(now) / 86400 + 4) % 7, utc.weekday);
}

TEST_F(OSWindowsTest, NamesTheUserInterfaceLocale) {
	const String locale = os.get_locale();
	EXPECT_EQ(locale, os_windows_internal::locale_from_language_id(GetUserDefaultUILanguage()));
	EXPECT_GE(locale.length(), 2);
	EXPECT_FALSE(locale.contains_char('-'));
}
