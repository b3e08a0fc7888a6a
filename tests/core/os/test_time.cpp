// Tests of Time: the calendar conversions against known dates and against a plain
// year-by-year walk, the ISO text reading, the validation order and its reports, the
// system-clock queries on a date fixed in the test OS, and the script interface.

#include "core/os/time.h"

#include "core/object/class_db.h"
#include "core/object/method_bind.h"
#include "tests/test_host/error_capture.h"
#include "tests/test_host/test_os.h"
#include "tests/test_host/text_helpers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

const Time &time_singleton() {
	return *Time::get_singleton();
}

// "key=value" pairs in the dictionary's own order, so that a comparison checks the order of
// the keys as well as their values.
std::string describe(const Dictionary &p_dict) {
	std::string out;
	for (int32_t i = 0; i < p_dict.size(); i++) {
		out += (i ? " " : "") + text(String(p_dict.get_key_at_index(i))) + "=" + text(String(p_dict.get_value_at_index(i)));
	}
	return out;
}

Dictionary dict_of(std::initializer_list<std::pair<const char *, Variant>> p_entries) {
	Dictionary dict;
	for (const auto &entry : p_entries) {
		dict[entry.first] = entry.second;
	}
	return dict;
}

constexpr int64_t INT64_LOWEST = std::numeric_limits<int64_t>::min();
constexpr int64_t INT64_HIGHEST = std::numeric_limits<int64_t>::max();

// The calendar the plain way, one year at a time from 1970: slow, but obviously right, and
// independent of the cycle arithmetic under test.
bool oracle_leap(int64_t p_year) {
	// Only remainders of zero are tested, so the sign C++ gives a negative remainder does no harm:
	// -4 is leap, while -100 % 400 is -100 and makes -100 a common year.
	return p_year % 4 == 0 && (p_year % 100 != 0 || p_year % 400 == 0);
}

int64_t oracle_year_length(int64_t p_year) {
	return oracle_leap(p_year) ? 366 : 365;
}

// Day 0 is 1970-01-01. Whole years are taken off first, then whole months, and what stays is a
// zero-based day. Day 59 stays in 1970, loses 31 for January and 28 for February, and leaves 0 in
// March: 1970-03-01.
std::string oracle_date(int64_t p_day_number) {
	static const int MONTHS[2][12] = { { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 },
		{ 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 } };
	int64_t year = 1970;
	int64_t n = p_day_number;
	while (n >= oracle_year_length(year)) {
		n -= oracle_year_length(year++);
	}
	// Days before 1970 borrow the length of the year being entered, hence the decrement first: -1
	// + 365 gives 364, the last day of 1969. At most one of the two year loops runs.
	while (n < 0) {
		n += oracle_year_length(--year);
	}
	int month = 0;
	while (n >= MONTHS[oracle_leap(year)][month]) {
		n -= MONTHS[oracle_leap(year)][month++];
	}
	char buffer[64];
	// The width of four counts the minus sign, so year -1 prints as -001, the form the tests
	// expect from Time.
	snprintf(buffer, sizeof(buffer), "%04lld-%02d-%02lld", (long long)year, month + 1, (long long)n + 1);
	return buffer;
}

// Pins both the local and the UTC date of the test OS for one scope. Clearing them in the
// destructor means that a failed ASSERT, which returns early, still leaves the next test an
// unpinned clock.
class FixedSystemClock {
public:
	explicit FixedSystemClock(const OS::DateTime &p_local, const OS::DateTime &p_utc) {
		os()->fix_datetime(false, p_local);
		os()->fix_datetime(true, p_utc);
	}
	~FixedSystemClock() { os()->clear_fixed_datetimes(); }
	// A copy would clear the dates when it died, while the first object still counted on them.
	FixedSystemClock(const FixedSystemClock &) = delete;
	FixedSystemClock &operator=(const FixedSystemClock &) = delete;

private:
	// The cast is unchecked: it relies on the running OS singleton being an OS_TestHost.
	static OS_TestHost *os() { return static_cast<OS_TestHost *>(OS::get_singleton()); }
};

OS::DateTime make_datetime(int64_t p_year, int32_t p_month, uint8_t p_day, uint8_t p_weekday, uint8_t p_hour,
		uint8_t p_minute, uint8_t p_second, bool p_dst) {
	OS::DateTime dt;
	dt.year = p_year;
	dt.month = p_month;
	dt.day = p_day;
	dt.weekday = p_weekday;
	dt.hour = p_hour;
	dt.minute = p_minute;
	dt.second = p_second;
	dt.dst = p_dst;
	return dt;
}

// Calls a method by name as a script does, and checks the call status against p_expected before
// handing back the result. A refused call can thus be tested too, with its result ignored.
Variant call_time(const char *p_method, std::vector<Variant> p_args, Callable::CallError::Error p_expected = Callable::CallError::CALL_OK) {
	std::vector<const Variant *> pointers;
	for (const Variant &argument : p_args) {
		// callp() takes an array of pointers. These point into p_args, which stays untouched until
		// the call is over.
		pointers.push_back(&argument);
	}
	Callable::CallError error;
	const Variant result = Time::get_singleton()->callp(p_method, pointers.data(), int(pointers.size()), error);
	EXPECT_EQ(error.error, p_expected) << p_method;
	return result;
}

} // namespace

// --- Singleton ----------------------------------------------------------------------------

TEST(TimeSingleton, ASecondObjectIsRefusedTheSingletonButWorks) {
	Time *first = Time::get_singleton();
	ASSERT_NE(first, nullptr);
	{
		ErrorCapture capture;
		Time *second = memnew(Time);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "Condition \"singleton\" is true.");
		EXPECT_EQ(capture.last().message, "Singleton for Time already exists.");
		EXPECT_EQ(Time::get_singleton(), first);
		EXPECT_EQ(text(second->get_date_string_from_unix_time(0)), "1970-01-01");
		// Freeing the refused object must not leave engine code without its singleton.
		memdelete(second);
		EXPECT_EQ(Time::get_singleton(), first);
	}
}

// --- Unix time to date and time ---------------------------------------------------------------

TEST(TimeCalendar, UnixTimesGiveTheirDatesWeekdaysAndTexts) {
	// Each text is the full date and time; weekdays count from Sunday as 0, so 1970-01-01, a
	// Thursday, has 4. Negative times round down to their day: -86401 is day -2 plus 86399
	// seconds, which gives 1969-12-30 at 23:59:59.
	struct Case {
		int64_t unix_time;
		const char *datetime;
		int64_t weekday;
	};
	const Case cases[] = {
		{ 0, "1970-01-01T00:00:00", 4 },
		{ -1, "1969-12-31T23:59:59", 3 },
		{ -86401, "1969-12-30T23:59:59", 2 },
		{ 951782400, "2000-02-29T00:00:00", 2 }, // 2000 is leap: divisible by 400.
		{ 951868800, "2000-03-01T00:00:00", 3 },
		{ -2203891200, "1900-03-01T00:00:00", 4 }, // 1900 is not: February had 28 days.
		{ -62167219200, "0000-01-01T00:00:00", 6 },
		{ -62198755200, "-001-01-01T00:00:00", 5 },
		{ -62167219201, "-001-12-31T23:59:59", 5 },
		{ -62162121600, "0000-02-29T00:00:00", 2 }, // Year 0 is leap.
		{ -125281123200, "-2000-01-01T00:00:00", 6 },
		{ 253402300799, "9999-12-31T23:59:59", 5 },
		{ 253402300800, "10000-01-01T00:00:00", 6 },
		{ 1714979289, "2024-05-06T07:08:09", 1 },
		// The ends of the int64 range still have a date.
		{ INT64_HIGHEST, "292277026596-12-04T15:30:07", 0 },
		{ INT64_LOWEST, "-292277022657-01-27T08:29:52", 0 },
	};
	const Time &time = time_singleton();
	for (const Case &c : cases) {
		SCOPED_TRACE(c.unix_time);
		const std::string datetime = c.datetime;
		// One expected text serves four checks: it is used whole, cut at the T into date and time,
		// and rejoined with a blank for the variant with a space.
		const size_t t = datetime.rfind('T');
		EXPECT_EQ(text(time.get_datetime_string_from_unix_time(c.unix_time)), datetime);
		EXPECT_EQ(text(time.get_datetime_string_from_unix_time(c.unix_time, true)), datetime.substr(0, t) + " " + datetime.substr(t + 1));
		EXPECT_EQ(text(time.get_date_string_from_unix_time(c.unix_time)), datetime.substr(0, t));
		EXPECT_EQ(text(time.get_time_string_from_unix_time(c.unix_time)), datetime.substr(t + 1));
		EXPECT_EQ(int64_t(time.get_date_dict_from_unix_time(c.unix_time)["weekday"]), c.weekday);
	}
}

TEST(TimeCalendar, DictionariesListTheirKeysInOrder) {
	const Time &time = time_singleton();
	EXPECT_EQ(describe(time.get_datetime_dict_from_unix_time(1700000000)),
			"year=2023 month=11 day=14 weekday=2 hour=22 minute=13 second=20");
	EXPECT_EQ(describe(time.get_date_dict_from_unix_time(-1)), "year=1969 month=12 day=31 weekday=3");
	EXPECT_EQ(describe(time.get_time_dict_from_unix_time(-1)), "hour=23 minute=59 second=59");
	EXPECT_EQ(text(time.get_datetime_string_from_unix_time(1700000000, true)), "2023-11-14 22:13:20");
	// describe() turns values into text and so can't tell an INT from a String; the type is
	// checked apart.
	EXPECT_EQ(time.get_datetime_dict_from_unix_time(0)["year"].get_type(), Variant::INT);
}

TEST(TimeCalendar, DatesAgreeWithAYearByYearWalk) {
	const Time &time = time_singleton();
	// Days spread over some 5500 years each side of 1970, with the century days included.
	for (int64_t day = -2000000; day <= 2000000; day += 4999) {
		// The step of 4999 days is no whole number of weeks, common years or leap years, so the
		// probes drift through the calendar. With 801 steps and four offsets each, 3204 dates are
		// compared.
		for (const int64_t offset : { int64_t(0), int64_t(59), int64_t(60), int64_t(365) }) {
			const int64_t day_number = day + offset;
			// Noon keeps the time inside the day but makes it negative before 1970: day -1 gives
			// -43200, which has to round down to 1969-12-31, where plain truncation would give
			// 1970-01-01.
			ASSERT_EQ(text(time.get_date_string_from_unix_time(day_number * 86400 + 43200)), oracle_date(day_number))
					<< day_number;
		}
	}
}

TEST(TimeCalendar, UnixTimesSurviveTheWayThroughDictionaryAndText) {
	const Time &time = time_singleton();
	std::vector<int64_t> samples = { 0, -1, 1, 86399, 86400, -86400, -86401, INT64_LOWEST, INT64_LOWEST + 1,
		INT64_HIGHEST, INT64_HIGHEST - 1, -62167219200, 253402300800 };
	// Values of every magnitude, from a fixed generator.
	uint64_t state = 0x9e3779b97f4a7c15u;
	for (int i = 0; i < 4000; i++) {
		state = state * 6364136223846793005u + 1442695040888963407u;
		// Shifts run from 0 to 62 and keep the sign, so a full-size value shrinks to anything down
		// to the range -2 to 1.
		const int shift = i % 63;
		samples.push_back(int64_t(state) >> shift);
	}
	ErrorCapture capture;
	for (const int64_t unix_time : samples) {
		const Dictionary dict = time.get_datetime_dict_from_unix_time(unix_time);
		ASSERT_EQ(time.get_unix_time_from_datetime_dict(dict), unix_time) << describe(dict);
		// A text carries years of 32 bits.
		const int64_t year = int64_t(dict["year"]);
		// Two thousand million years are about 6.3e16 seconds. A sample shifted by 8 or more stays
		// within 2^55, about 3.6e16, and so goes through the text as well; some larger ones skip
		// it.
		if (year > -2000000000 && year < 2000000000) {
			const String datetime = time.get_datetime_string_from_unix_time(unix_time);
			ASSERT_EQ(time.get_unix_time_from_datetime_string(datetime), unix_time) << text(datetime);
			const Dictionary parsed = time.get_datetime_dict_from_datetime_string(datetime, true);
			// The text carries no weekday, so equality here shows that the parser worked it out
			// again.
			ASSERT_EQ(describe(parsed), describe(dict));
			ASSERT_EQ(text(time.get_datetime_string_from_datetime_dict(parsed, false)), text(datetime));
		}
	}
	// Every round trip has to be silent, as a report would mean that a valid date was refused
	// somewhere.
	EXPECT_EQ(capture.count(), 0u);
}

// --- Dictionary to unix time and text ---------------------------------------------------------

TEST(TimeCalendar, DictionariesTakeTheEpochForAbsentKeys) {
	const Time &time = time_singleton();
	EXPECT_EQ(text(time.get_datetime_string_from_datetime_dict(dict_of({ { "year", 2024 } }), false)), "2024-01-01T00:00:00");
	EXPECT_EQ(time.get_unix_time_from_datetime_dict(dict_of({ { "weekday", 3 } })), 0);
	EXPECT_EQ(text(time.get_datetime_string_from_datetime_dict(dict_of({ { "dst", true } }), true)), "1970-01-01 00:00:00");
	// Values go through the Variant conversions: a float truncates, a numeric text is read.
	EXPECT_EQ(time.get_unix_time_from_datetime_dict(dict_of({ { "year", "2024" }, { "month", 5.9 }, { "day", 6 },
					  { "hour", 7 }, { "minute", 8 }, { "second", 9 } })),
			1714979289);
	EXPECT_EQ(text(time.get_datetime_string_from_datetime_dict(dict_of({ { "year", -5 } }), false)), "-005-01-01T00:00:00");
	EXPECT_EQ(time.get_unix_time_from_datetime_dict(dict_of({ { "year", 0 }, { "month", 2 }, { "day", 29 } })), -62162121600);
}

// The paired faults pin the order: month comes before hour, hour before minute, month before
// second, and second before day. The upper limit of the day depends on year and month, so the
// month must be known to be valid by then: -100 is a common year and allows 28 days in February.
TEST(TimeCalendar, InvalidFieldsAreReportedInOrder) {
	struct Case {
		Dictionary dict;
		const char *condition;
		const char *message;
	};
	const Case cases[] = {
		// Month 0 is reported first even with every other field wrong too.
		{ dict_of({ { "month", 0 }, { "hour", 99 }, { "day", 0 } }), "month == 0",
				"Invalid month value of: 0, months are 1-indexed and cannot be 0. See the Time.Month enum for valid values." },
		{ dict_of({ { "month", -3 } }), "month < 0", "Invalid month value of: -3." },
		{ dict_of({ { "month", 13 }, { "second", 60 } }), "month > 12", "Invalid month value of: 13. See the Time.Month enum for valid values." },
		{ dict_of({ { "hour", 24 }, { "minute", -1 } }), "hour > 23", "Invalid hour value of: 24." },
		{ dict_of({ { "hour", -1 } }), "hour < 0", "Invalid hour value of: -1." },
		{ dict_of({ { "minute", 60 } }), "minute > 59", "Invalid minute value of: 60." },
		{ dict_of({ { "minute", -1 } }), "minute < 0", "Invalid minute value of: -1." },
		{ dict_of({ { "second", 60 }, { "day", 0 } }), "second > 59", "Invalid second value of: 60 (leap seconds are not supported)." },
		{ dict_of({ { "second", -1 } }), "second < 0", "Invalid second value of: -1." },
		{ dict_of({ { "day", 0 } }), "day == 0", "Invalid day value of: 0, days are 1-indexed and cannot be 0." },
		{ dict_of({ { "day", -2 } }), "day < 0", "Invalid day value of: -2." },
		{ dict_of({ { "year", 2023 }, { "month", 2 }, { "day", 29 } }), "day > days_in_this_month",
				"Invalid day value of: 29 which is larger than the maximum for this month, 28." },
		{ dict_of({ { "year", -100 }, { "month", 2 }, { "day", 29 } }), "day > days_in_this_month",
				"Invalid day value of: 29 which is larger than the maximum for this month, 28." },
		{ dict_of({ { "month", 4 }, { "day", 31 } }), "day > days_in_this_month",
				"Invalid day value of: 31 which is larger than the maximum for this month, 30." },
	};
	const Time &time = time_singleton();
	for (const Case &c : cases) {
		SCOPED_TRACE(c.message);
		const std::string condition = std::string("Condition \"") + c.condition + "\" is true.";
		ErrorCapture capture;
		EXPECT_EQ(text(time.get_datetime_string_from_datetime_dict(c.dict, false)), "");
		EXPECT_EQ(time.get_unix_time_from_datetime_dict(c.dict), 0);
		// One report from each of the two calls: checking stops at the first wrong field, even
		// when others are wrong too.
		ASSERT_EQ(capture.count(), 2u);
		for (const CapturedReport &report : capture.reports()) {
			// Only the start of the report is compared, as the text behind the condition may
			// differ between the two functions.
			EXPECT_EQ(report.error.rfind(condition, 0), 0u) << report.error;
			EXPECT_EQ(report.message, c.message);
		}
	}
}

TEST(TimeCalendar, EmptyDictionariesAndUnreachableYearsAreRefused) {
	const Time &time = time_singleton();
	ErrorCapture capture;
	EXPECT_EQ(text(time.get_datetime_string_from_datetime_dict(Dictionary(), false)), "");
	// The two functions word this message alike but for the closing full stop, and the comparison
	// is exact, so both spellings matter.
	EXPECT_EQ(capture.last().message, "Invalid datetime Dictionary: Dictionary is empty.");
	EXPECT_EQ(time.get_unix_time_from_datetime_dict(Dictionary()), 0);
	EXPECT_EQ(capture.last().message, "Invalid datetime Dictionary: Dictionary is empty");
	EXPECT_EQ(capture.last().error.rfind("Condition \"p_datetime.is_empty()\" is true.", 0), 0u);

	// The last second that int64 holds is a date; the one after it is refused, not wrapped.
	const Dictionary last = time.get_datetime_dict_from_unix_time(INT64_HIGHEST);
	capture.clear();
	// Copies of a Dictionary share their contents, so duplicate() is what keeps last from changing
	// along with beyond.
	Dictionary beyond = last.duplicate();
	// The last second ends in 07, so the new value 8 is still a valid second. Only the check of
	// the 64-bit range can refuse it.
	beyond["second"] = int64_t(beyond["second"]) + 1;
	EXPECT_EQ(time.get_unix_time_from_datetime_dict(beyond), 0);
	EXPECT_EQ(capture.count(), 1u);
	// The first two years are far too large to turn into seconds within int64; the third is the
	// year just before the earliest one that has any representable second, -292277022657.
	for (const int64_t year : { INT64_HIGHEST, INT64_LOWEST, int64_t(-292277022658) }) {
		capture.clear();
		EXPECT_EQ(time.get_unix_time_from_datetime_dict(dict_of({ { "year", year } })), 0);
		EXPECT_EQ(capture.last().message, "Invalid year value of: " + std::to_string(year) + ", the date lies outside the range of a 64-bit unix time.");
	}
	// Any year still prints.
	EXPECT_EQ(text(time.get_datetime_string_from_datetime_dict(dict_of({ { "year", INT64_LOWEST } }), false)),
			"-9223372036854775808-01-01T00:00:00");
}

// --- ISO 8601 texts -------------------------------------------------------------------------

TEST(TimeCalendar, IsoTextsAreReadPieceByPiece) {
	struct Case {
		const char *text;
		int64_t unix_time;
		const char *dict; // With the weekday.
	};
	// Every case runs through both readings, which must agree: 07:08:09 without a date falls on
	// the epoch day, so it is 7 * 3600 + 8 * 60 + 9 = 25689 seconds. A leading minus belongs to
	// the year and doesn't count as a separator.
	const Case cases[] = {
		{ "2024-05-06T07:08:09", 1714979289, "year=2024 month=5 day=6 weekday=1 hour=7 minute=8 second=9" },
		{ "2024-05-06 07:08:09", 1714979289, "year=2024 month=5 day=6 weekday=1 hour=7 minute=8 second=9" },
		// A fraction and a zone behind the seconds are dropped.
		{ "2024-05-06T07:08:09.999+02:00", 1714979289, "year=2024 month=5 day=6 weekday=1 hour=7 minute=8 second=9" },
		{ "2024-05-06T07:08:09Z", 1714979289, "year=2024 month=5 day=6 weekday=1 hour=7 minute=8 second=9" },
		{ "07:08:09", 25689, "year=1970 month=1 day=1 weekday=4 hour=7 minute=8 second=9" },
		{ "2024-05-06", 1714953600, "year=2024 month=5 day=6 weekday=1 hour=0 minute=0 second=0" },
		// A lower-case t is no separator: the day piece reads as 6 and the rest goes.
		{ "2024-05-06t07:08:09", 1714953600, "year=2024 month=5 day=6 weekday=1 hour=0 minute=0 second=0" },
		{ "2024/05/06", 0, "year=1970 month=1 day=1 weekday=4 hour=0 minute=0 second=0" },
		{ "", 0, "year=1970 month=1 day=1 weekday=4 hour=0 minute=0 second=0" },
		{ "-0044-03-15T12:00:00", -63549316800, "year=-44 month=3 day=15 weekday=4 hour=12 minute=0 second=0" },
		{ "-0044-03-15", -63549360000, "year=-44 month=3 day=15 weekday=4 hour=0 minute=0 second=0" },
		{ "0000-02-29", -62162121600, "year=0 month=2 day=29 weekday=2 hour=0 minute=0 second=0" },
		{ "10000-01-01T00:00:00", 253402300800, "year=10000 month=1 day=1 weekday=6 hour=0 minute=0 second=0" },
	};
	const Time &time = time_singleton();
	ErrorCapture capture;
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		EXPECT_EQ(time.get_unix_time_from_datetime_string(c.text), c.unix_time);
		EXPECT_EQ(describe(time.get_datetime_dict_from_datetime_string(c.text, true)), c.dict);
	}
	// The count covers the whole loop: even the text with slashes and the empty one, which fall
	// back to the epoch, are not errors here.
	EXPECT_EQ(capture.count(), 0u);
	EXPECT_EQ(describe(time.get_datetime_dict_from_datetime_string("2024-05-06T07:08:09", false)),
			"year=2024 month=5 day=6 hour=7 minute=8 second=9");
}

TEST(TimeCalendar, IsoTextsAreNotValidatedIntoDictionaries) {
	const Time &time = time_singleton();
	ErrorCapture capture;
	// Month 13 is kept; its weekday counts it as January of the next year.
	EXPECT_EQ(describe(time.get_datetime_dict_from_datetime_string("2024-13-01", true)),
			"year=2024 month=13 day=1 weekday=3 hour=0 minute=0 second=0");
	// The month keeps its low byte only; far months still give a weekday from the same walk.
	EXPECT_EQ(describe(time.get_datetime_dict_from_datetime_string("2024-300-01", false)),
			"year=2024 month=44 day=1 hour=0 minute=0 second=0");
	// Month 25 lies 24 months after January 2024, so the weekday must be that of 2026-01-01. The
	// date compared with goes through the validating path.
	EXPECT_EQ(int64_t(time.get_datetime_dict_from_datetime_string("2024-25-01", true)["weekday"]),
			int64_t(time.get_date_dict_from_unix_time(time.get_unix_time_from_datetime_string("2026-01-01"))["weekday"]));
	// Day 40 of January runs 9 days past its 31, so the weekday is that of 2024-02-09.
	EXPECT_EQ(int64_t(time.get_datetime_dict_from_datetime_string("2024-01-40", true)["weekday"]),
			int64_t(time.get_date_dict_from_unix_time(time.get_unix_time_from_datetime_string("2024-02-09"))["weekday"]));
	EXPECT_EQ(capture.count(), 0u);
	// The unix-time reading validates.
	EXPECT_EQ(time.get_unix_time_from_datetime_string("2024-13-01"), 0);
	EXPECT_EQ(capture.last().error.rfind("Condition \"month > 12\" is true.", 0), 0u);
}

TEST(TimeCalendar, MalformedIsoTextsFail) {
	struct Case {
		const char *text;
		const char *message;
	};
	const Case cases[] = {
		{ "2024-05", "Invalid ISO 8601 date string." },
		{ "07:08", "Invalid ISO 8601 time string." },
		{ "2024-05-06T07:08", "Invalid ISO 8601 time string." },
		{ "2024-05-06T", "Invalid ISO 8601 time string." },
		{ "2024-05T07:08:09", "Invalid ISO 8601 date string." },
	};
	const Time &time = time_singleton();
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		ErrorCapture capture;
		// A text with too few pieces gives -1, unlike a wrong field, which gives 0. Both numbers
		// are also real times, so the report is what marks the failure.
		EXPECT_EQ(time.get_unix_time_from_datetime_string(c.text), -1);
		EXPECT_TRUE(time.get_datetime_dict_from_datetime_string(c.text, true).is_empty());
		// One from each reading. Date and time share the condition, so the message alone tells
		// which part was short: 2024-05T07:08:09 has two date pieces, 07:08 two time pieces.
		ASSERT_EQ(capture.count(), 2u);
		for (const CapturedReport &report : capture.reports()) {
			EXPECT_EQ(report.error.rfind("Condition \"array.size() < 3\" is true.", 0), 0u) << report.error;
			EXPECT_EQ(report.message, c.message);
		}
	}
}

// The sign has to come from the whole value, since -59 has 0 hours and would lose it there. Hours
// have no upper limit: 6000 minutes are 100 hours. INT64_LOWEST has no positive counterpart in
// int64, yet its minutes come out as 8, one more than at the other end.
TEST(TimeCalendar, OffsetsPrintWithSignHoursAndMinutes) {
	const std::pair<int64_t, const char *> cases[] = {
		{ 0, "+00:00" },
		{ -90, "-01:30" },
		{ 330, "+05:30" },
		{ 6000, "+100:00" },
		{ -59, "-00:59" },
		{ INT64_HIGHEST, "+153722867280912930:07" },
		{ INT64_LOWEST, "-153722867280912930:08" },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(text(time_singleton().get_offset_string_from_offset_minutes(c.first)), c.second) << c.first;
	}
}

// --- System clock -----------------------------------------------------------------------------

TEST(TimeSystemClock, QueriesRearrangeWhatTheOSReports) {
	// Local and UTC dates differ in every field, so an answer taken from the wrong one shows at
	// once.
	FixedSystemClock clock(make_datetime(2024, 5, 6, 1, 7, 8, 9, true), make_datetime(-5, 12, 31, 0, 23, 0, 1, false));
	const Time &time = time_singleton();
	EXPECT_EQ(describe(time.get_datetime_dict_from_system()), "year=2024 month=5 day=6 weekday=1 hour=7 minute=8 second=9 dst=true");
	EXPECT_EQ(describe(time.get_datetime_dict_from_system(true)), "year=-5 month=12 day=31 weekday=0 hour=23 minute=0 second=1 dst=false");
	EXPECT_EQ(describe(time.get_date_dict_from_system()), "year=2024 month=5 day=6 weekday=1");
	EXPECT_EQ(describe(time.get_time_dict_from_system(true)), "hour=23 minute=0 second=1");
	EXPECT_EQ(text(time.get_datetime_string_from_system()), "2024-05-06T07:08:09");
	// The first flag picks UTC, the second a blank in place of the T. Hour 23 with minute 0 and
	// second 1 shows the zero padding that the dictionaries don't have.
	EXPECT_EQ(text(time.get_datetime_string_from_system(true, true)), "-005-12-31 23:00:01");
	EXPECT_EQ(text(time.get_date_string_from_system(true)), "-005-12-31");
	EXPECT_EQ(text(time.get_time_string_from_system()), "07:08:09");
}

TEST(TimeSystemClock, UnfixedClockAgreesWithItself) {
	const Time &time = time_singleton();
	// UTC has no daylight-saving time.
	EXPECT_FALSE(bool(time.get_datetime_dict_from_system(true)["dst"]));
	const double now = time.get_unix_time_from_system();
	const int64_t utc = time.get_unix_time_from_datetime_dict(time.get_datetime_dict_from_system(true));
	// The two readings come one after the other and the dictionary holds whole seconds, so up to 2
	// seconds of difference are allowed.
	EXPECT_LE(std::abs(double(utc) - now), 2.0);
	const Dictionary zone = time.get_time_zone_from_system();
	EXPECT_EQ(describe(zone).rfind("bias=", 0), 0u);
	EXPECT_EQ(zone.get_key_at_index(1), Variant("name"));

	OS_TestHost *os = static_cast<OS_TestHost *>(OS::get_singleton());
	// The two tick queries are separate calls. With a running clock a millisecond could turn over
	// between them and break the equality.
	os->freeze_clock();
	os->advance_clock_usec(1999);
	EXPECT_EQ(time.get_ticks_msec(), time.get_ticks_usec() / 1000);
	// Reached even when the check above fails, as EXPECT goes on where ASSERT would return with
	// the clock still frozen.
	os->thaw_clock();
}

// --- Script interface -------------------------------------------------------------------------

TEST(TimeScript, MethodsAndEnumsAreRegisteredInOrder) {
	// ClassDB answers only for registered classes, and each script test registers Time itself so
	// that it can run alone.
	ClassDB::register_class<Time>();
	List<MethodInfo> methods;
	ClassDB::get_method_list("Time", &methods, true);
	std::vector<std::string> names;
	for (const MethodInfo &method : methods) {
		names.push_back(text(method.name));
		EXPECT_TRUE(method.flags & METHOD_FLAG_CONST) << names.back();
	}
	const std::vector<std::string> expected = { "get_datetime_dict_from_unix_time", "get_date_dict_from_unix_time",
		"get_time_dict_from_unix_time", "get_datetime_string_from_unix_time", "get_date_string_from_unix_time",
		"get_time_string_from_unix_time", "get_datetime_dict_from_datetime_string",
		"get_datetime_string_from_datetime_dict", "get_unix_time_from_datetime_dict",
		"get_unix_time_from_datetime_string", "get_offset_string_from_offset_minutes", "get_datetime_dict_from_system",
		"get_date_dict_from_system", "get_time_dict_from_system", "get_datetime_string_from_system",
		"get_date_string_from_system", "get_time_string_from_system", "get_time_zone_from_system",
		"get_unix_time_from_system", "get_ticks_msec", "get_ticks_usec" };
	// Order counts, so a new method has to be listed at the place where it is registered.
	EXPECT_EQ(names, expected);
	EXPECT_EQ(ClassDB::get_method("Time", "get_datetime_string_from_system")->get_default_argument_count(), 2);
	EXPECT_EQ(ClassDB::get_method("Time", "get_datetime_dict_from_datetime_string")->get_default_argument_count(), 0);
	EXPECT_EQ(ClassDB::get_method("Time", "get_datetime_string_from_datetime_dict")->get_default_argument_count(), 0);
	EXPECT_EQ(ClassDB::get_method("Time", "get_unix_time_from_system")->get_return_info().type, Variant::FLOAT);

	for (const char *enum_name : { "Month", "Weekday" }) {
		List<StringName> constants;
		ClassDB::get_enum_constants("Time", enum_name, &constants);
		// Months start at 1 and weekdays at 0, as in the dictionaries.
		int64_t expected_value = std::string(enum_name) == "Month" ? 1 : 0;
		for (const StringName &name : constants) {
			// Counting up along the list checks order and gaps at once.
			EXPECT_EQ(ClassDB::get_integer_constant("Time", name), expected_value++) << text(name);
		}
		// An empty list would pass the loop without one check, so the size is tested too.
		EXPECT_EQ(constants.size(), std::string(enum_name) == "Month" ? 12 : 7);
	}
	EXPECT_EQ(ClassDB::get_integer_constant("Time", "MONTH_DECEMBER"), 12);
	EXPECT_EQ(ClassDB::get_integer_constant("Time", "WEEKDAY_SATURDAY"), 6);
}

TEST(TimeScript, CallsByNameConvertTheirArguments) {
	ClassDB::register_class<Time>();
	// A float unix time truncates toward zero before any calendar step.
	EXPECT_EQ(text(call_time("get_datetime_string_from_unix_time", { -0.5 })), "1970-01-01T00:00:00");
	EXPECT_EQ(text(call_time("get_datetime_string_from_unix_time", { -1.5 })), "1969-12-31T23:59:59");
	EXPECT_EQ(text(call_time("get_datetime_string_from_unix_time", { 1700000000, true })), "2023-11-14 22:13:20");
	EXPECT_EQ(int64_t(call_time("get_unix_time_from_datetime_string", { "2024-05-06 07:08:09" })), 1714979289);
	EXPECT_EQ(text(call_time("get_offset_string_from_offset_minutes", { -90 })), "-01:30");

	FixedSystemClock clock(make_datetime(2024, 5, 6, 1, 7, 8, 9, true), make_datetime(2024, 5, 6, 1, 5, 8, 9, false));
	EXPECT_EQ(text(call_time("get_datetime_string_from_system", {})), "2024-05-06T07:08:09");
	EXPECT_EQ(text(call_time("get_datetime_string_from_system", { true, true })), "2024-05-06 05:08:09");
	// The weekday flag has no default.
	call_time("get_datetime_dict_from_datetime_string", { "2024-05-06" }, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
}
