// Time's calendar conversions: unix time, datetime dictionaries and ISO 8601 texts.
//
// The calendar is the proleptic Gregorian one with a year 0. Instead of walking the years
// from 1970, dates are placed in the 400-year cycle, which always holds 146097 days (a whole
// number of weeks, so the weekday needs only the year's place in its cycle). That keeps
// every conversion constant in time and lets all arithmetic stay in 64 bits: a unix time
// splits by floor division into a day number and a time of day, and any int64 unix time
// gives a date. The way back can leave the int64 range for years beyond about 2.9e11;
// those are refused with a report rather than wrapped.

#include "core/os/time.h"

#include "core/os/time_text.h"
#include "core/string/ustring.h"
#include "core/variant/vformat.h"

using namespace time_internal;

namespace {

constexpr int64_t SECONDS_PER_DAY = 86400;
constexpr int64_t DAYS_PER_CYCLE = 146097; // Days in 400 Gregorian years.

constexpr uint8_t MONTH_DAYS[2][12] = {
	{ 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 },
	{ 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 },
};

// Remainders of signed division stay valid for negative years: 0, -4 and -400 are leap.
constexpr bool is_leap_year(int64_t p_year) {
	return p_year % 4 == 0 && (p_year % 100 != 0 || p_year % 400 == 0);
}

constexpr int64_t floor_div(int64_t p_num, int64_t p_den) {
	const int64_t quotient = p_num / p_den;
	return (p_num % p_den < 0) ? quotient - 1 : quotient;
}

constexpr int64_t floor_mod(int64_t p_num, int64_t p_den) {
	const int64_t remainder = p_num % p_den;
	return remainder < 0 ? remainder + p_den : remainder;
}

// Days from the start of a 400-year cycle to the start of its year p_year_in_cycle (0 to
// 400). Year 0 of a cycle is leap, so the leap years before it are counted by rounding up.
constexpr int64_t cycle_days_before_year(int64_t p_year_in_cycle) {
	const int64_t y = p_year_in_cycle;
	return y * 365 + (y + 3) / 4 - (y + 99) / 100 + (y + 399) / 400;
}
static_assert(cycle_days_before_year(400) == DAYS_PER_CYCLE, "a cycle holds 146097 days");
static_assert(DAYS_PER_CYCLE % 7 == 0, "the weekday repeats with the cycle");

// Days from 0000-01-01 to the epoch, 1970-01-01.
constexpr int64_t EPOCH_DAY_FROM_YEAR_0 = 4 * DAYS_PER_CYCLE + cycle_days_before_year(370);
static_assert(EPOCH_DAY_FROM_YEAR_0 == 719528, "1970-01-01 is day 719528 of year 0");

// Days of the months before p_month (1 to 13: 13 adds the whole year; less than 1 none).
int64_t days_before_month(bool p_leap, int64_t p_month) {
	int64_t days = 0;
	for (int64_t m = 1; m < p_month && m <= 12; m++) {
		days += MONTH_DAYS[p_leap][m - 1];
	}
	return days;
}

// The day number (days since the epoch) of a date whose month is 1 to 13 and whose day may
// lie outside the month. False when the result leaves the int64 range.
bool day_number_from_date(int64_t p_year, int64_t p_month, int64_t p_day, int64_t &r_day_number) {
	const int64_t cycle = floor_div(p_year, 400);
	const int64_t year_in_cycle = floor_mod(p_year, 400);
	const int64_t within_cycle = cycle_days_before_year(year_in_cycle) +
			days_before_month(is_leap_year(year_in_cycle), p_month) - EPOCH_DAY_FROM_YEAR_0;
	int64_t days = 0;
	return !__builtin_mul_overflow(cycle, DAYS_PER_CYCLE, &days) &&
			!__builtin_add_overflow(days, within_cycle, &days) &&
			!__builtin_add_overflow(days, p_day - 1, &r_day_number);
}

int64_t weekday_from_day_number(int64_t p_day_number) {
	return floor_mod(floor_mod(p_day_number, 7) + 4, 7);
}

// The weekday of any parsed date, however far out: only the year's place in its 400-year
// cycle matters. Months past 12 carry into the following years, so that 13 is January of
// the next year as the plain sum of month lengths gives it.
int64_t weekday_from_date(int64_t p_year, int64_t p_month, int64_t p_day) {
	int64_t year = floor_mod(p_year, 400);
	int64_t month = p_month;
	if (month > 12) {
		year = floor_mod(year + (month - 1) / 12, 400);
		month = (month - 1) % 12 + 1;
	}
	int64_t day_number = 0;
	if (unlikely(!day_number_from_date(year, month, p_day, day_number))) {
		DEV_ASSERT(false); // A year below 400 and a 32-bit day stay far inside int64.
		return Time::WEEKDAY_SUNDAY;
	}
	return weekday_from_day_number(day_number);
}

struct CalendarDate {
	int64_t year = 1970;
	int64_t month = 1;
	int64_t day = 1;
};

CalendarDate date_from_day_number(int64_t p_day_number) {
	// A day number comes from an int64 unix time, so it is at most 2^63 / 86400 in size and
	// moving its origin to year 0 cannot overflow.
	const int64_t from_year_0 = p_day_number + EPOCH_DAY_FROM_YEAR_0;
	const int64_t cycle = floor_div(from_year_0, DAYS_PER_CYCLE);
	const int64_t day_in_cycle = from_year_0 - cycle * DAYS_PER_CYCLE;
	// No year holds more than 366 days: start below the answer and step up at most twice.
	int64_t year_in_cycle = day_in_cycle / 366;
	while (cycle_days_before_year(year_in_cycle + 1) <= day_in_cycle) {
		year_in_cycle++;
	}
	CalendarDate date;
	date.year = cycle * 400 + year_in_cycle;
	int64_t day_in_year = day_in_cycle - cycle_days_before_year(year_in_cycle);
	const uint8_t *lengths = MONTH_DAYS[is_leap_year(year_in_cycle)];
	date.month = 1;
	while (day_in_year >= lengths[date.month - 1]) {
		day_in_year -= lengths[date.month - 1];
		date.month++;
	}
	DEV_ASSERT(date.month <= 12);
	date.day = day_in_year + 1;
	return date;
}

struct TimeOfDay {
	int64_t hour = 0;
	int64_t minute = 0;
	int64_t second = 0;
};

TimeOfDay time_of_day_from_unix_time(int64_t p_unix_time) {
	const int64_t seconds = floor_mod(p_unix_time, SECONDS_PER_DAY);
	return TimeOfDay{ seconds / 3600, (seconds / 60) % 60, seconds % 60 };
}

// False when the sum leaves the int64 range. The day's seconds are added to the following
// midnight when the day is negative, so that the earliest unix times are reachable too.
bool unix_time_from_fields(int64_t p_day_number, int64_t p_hour, int64_t p_minute, int64_t p_second, int64_t &r_unix_time) {
	int64_t seconds = p_hour * 3600 + p_minute * 60 + p_second;
	int64_t day_number = p_day_number;
	if (day_number < 0) {
		day_number++;
		seconds -= SECONDS_PER_DAY;
	}
	int64_t midnight = 0;
	return !__builtin_mul_overflow(day_number, SECONDS_PER_DAY, &midnight) &&
			!__builtin_add_overflow(midnight, seconds, &r_unix_time);
}

// The six fields of a datetime dictionary or text, before validation.
struct DatetimeFields {
	int64_t year = 1970;
	int32_t month = 1;
	int32_t day = 1;
	int32_t hour = 0;
	int32_t minute = 0;
	int32_t second = 0;
};

DatetimeFields read_datetime_dict(const Dictionary &p_datetime) {
	DatetimeFields fields;
	fields.year = int64_t(p_datetime.get("year", fields.year));
	fields.month = int32_t(p_datetime.get("month", fields.month));
	fields.day = int32_t(p_datetime.get("day", fields.day));
	fields.hour = int32_t(p_datetime.get("hour", fields.hour));
	fields.minute = int32_t(p_datetime.get("minute", fields.minute));
	fields.second = int32_t(p_datetime.get("second", fields.second));
	return fields;
}

String date_text_from_unix_time(int64_t p_unix_time) {
	const CalendarDate date = date_from_day_number(floor_div(p_unix_time, SECONDS_PER_DAY));
	return format_date(date.year, date.month, date.day);
}

} // namespace

// Reads an ISO 8601 date, time or date and time into `fields`; on a malformed part reports
// and returns m_ret from the calling operation. A text with no separator that counts keeps
// the epoch's values.
#define TIME_PARSE_DATETIME_TEXT(m_text, m_ret)                                                               \
	{                                                                                                         \
		String date_part;                                                                                     \
		String time_part;                                                                                     \
		bool has_date = true;                                                                                 \
		bool has_time = true;                                                                                 \
		const char32_t separator = m_text.find_char('T') > 0 ? U'T' : (m_text.find_char(' ') > 0 ? U' ' : 0); \
		if (separator != 0) {                                                                                 \
			const PackedStringArray array = m_text.split(String::chr(separator), true);                       \
			ERR_FAIL_COND_V_MSG(array.size() < 2, m_ret, "Invalid ISO 8601 date/time string.");               \
			date_part = array[0];                                                                             \
			time_part = array[1];                                                                             \
		} else if (m_text.find_char('-', 1) > 0) {                                                            \
			date_part = m_text;                                                                               \
			has_time = false;                                                                                 \
		} else if (m_text.find_char(':') > 0) {                                                               \
			time_part = m_text;                                                                               \
			has_date = false;                                                                                 \
		} else {                                                                                              \
			has_date = false;                                                                                 \
			has_time = false;                                                                                 \
		}                                                                                                     \
		if (has_date) {                                                                                       \
			const PackedInt32Array array = date_part.split_ints("-", false);                                  \
			ERR_FAIL_COND_V_MSG(array.size() < 3, m_ret, "Invalid ISO 8601 date string.");                    \
			fields.year = array[0];                                                                           \
			fields.month = array[1];                                                                          \
			fields.day = array[2];                                                                            \
			/* The year's own minus leads the text, and reading the pieces drops it. */                       \
			if (m_text.find_char('-') == 0) {                                                                 \
				fields.year = -fields.year;                                                                   \
			}                                                                                                 \
		}                                                                                                     \
		if (has_time) {                                                                                       \
			const PackedInt32Array array = time_part.split_ints(":", false);                                  \
			ERR_FAIL_COND_V_MSG(array.size() < 3, m_ret, "Invalid ISO 8601 time string.");                    \
			fields.hour = array[0];                                                                           \
			fields.minute = array[1];                                                                         \
			fields.second = array[2];                                                                         \
		}                                                                                                     \
	}

// Checks `fields` in a fixed order, so that the first fault of a date is the one reported;
// on a fault returns m_ret from the calling operation. The year is free.
#define TIME_VALIDATE_FIELDS(m_ret)                                                                                                                                                                                   \
	{                                                                                                                                                                                                                 \
		const int32_t month = fields.month;                                                                                                                                                                           \
		const int32_t hour = fields.hour;                                                                                                                                                                             \
		const int32_t minute = fields.minute;                                                                                                                                                                         \
		const int32_t second = fields.second;                                                                                                                                                                         \
		const int32_t day = fields.day;                                                                                                                                                                               \
		ERR_FAIL_COND_V_MSG(month == 0, m_ret, "Invalid month value of: " + String::num_int64(month) + ", months are 1-indexed and cannot be 0. See the Time.Month enum for valid values.");                          \
		ERR_FAIL_COND_V_MSG(month < 0, m_ret, "Invalid month value of: " + String::num_int64(month) + ".");                                                                                                           \
		ERR_FAIL_COND_V_MSG(month > 12, m_ret, "Invalid month value of: " + String::num_int64(month) + ". See the Time.Month enum for valid values.");                                                                \
		ERR_FAIL_COND_V_MSG(hour > 23, m_ret, "Invalid hour value of: " + String::num_int64(hour) + ".");                                                                                                             \
		ERR_FAIL_COND_V_MSG(hour < 0, m_ret, "Invalid hour value of: " + String::num_int64(hour) + ".");                                                                                                              \
		ERR_FAIL_COND_V_MSG(minute > 59, m_ret, "Invalid minute value of: " + String::num_int64(minute) + ".");                                                                                                       \
		ERR_FAIL_COND_V_MSG(minute < 0, m_ret, "Invalid minute value of: " + String::num_int64(minute) + ".");                                                                                                        \
		ERR_FAIL_COND_V_MSG(second > 59, m_ret, "Invalid second value of: " + String::num_int64(second) + " (leap seconds are not supported).");                                                                      \
		ERR_FAIL_COND_V_MSG(second < 0, m_ret, "Invalid second value of: " + String::num_int64(second) + ".");                                                                                                        \
		ERR_FAIL_COND_V_MSG(day == 0, m_ret, "Invalid day value of: " + String::num_int64(day) + ", days are 1-indexed and cannot be 0.");                                                                            \
		ERR_FAIL_COND_V_MSG(day < 0, m_ret, "Invalid day value of: " + String::num_int64(day) + ".");                                                                                                                 \
		const int32_t days_in_this_month = MONTH_DAYS[is_leap_year(fields.year)][month - 1];                                                                                                                          \
		ERR_FAIL_COND_V_MSG(day > days_in_this_month, m_ret, "Invalid day value of: " + String::num_int64(day) + " which is larger than the maximum for this month, " + String::num_int64(days_in_this_month) + "."); \
	}

// The unix time of validated fields; a date too far out for int64 seconds is refused.
#define TIME_UNIX_TIME_FROM_FIELDS(r_unix_time, m_ret)                                                                                                                     \
	{                                                                                                                                                                      \
		int64_t day_number = 0;                                                                                                                                            \
		const bool out_of_range = !day_number_from_date(fields.year, fields.month, fields.day, day_number) ||                                                              \
				!unix_time_from_fields(day_number, fields.hour, fields.minute, fields.second, r_unix_time);                                                                \
		ERR_FAIL_COND_V_MSG(out_of_range, m_ret, "Invalid year value of: " + String::num_int64(fields.year) + ", the date lies outside the range of a 64-bit unix time."); \
	}

Dictionary Time::get_datetime_dict_from_unix_time(int64_t p_unix_time_val) const {
	const CalendarDate date = date_from_day_number(floor_div(p_unix_time_val, SECONDS_PER_DAY));
	const TimeOfDay time = time_of_day_from_unix_time(p_unix_time_val);
	Dictionary dict;
	dict["year"] = date.year;
	dict["month"] = date.month;
	dict["day"] = date.day;
	dict["weekday"] = weekday_from_day_number(floor_div(p_unix_time_val, SECONDS_PER_DAY));
	dict["hour"] = time.hour;
	dict["minute"] = time.minute;
	dict["second"] = time.second;
	return dict;
}

Dictionary Time::get_date_dict_from_unix_time(int64_t p_unix_time_val) const {
	const int64_t day_number = floor_div(p_unix_time_val, SECONDS_PER_DAY);
	const CalendarDate date = date_from_day_number(day_number);
	Dictionary dict;
	dict["year"] = date.year;
	dict["month"] = date.month;
	dict["day"] = date.day;
	dict["weekday"] = weekday_from_day_number(day_number);
	return dict;
}

Dictionary Time::get_time_dict_from_unix_time(int64_t p_unix_time_val) const {
	const TimeOfDay time = time_of_day_from_unix_time(p_unix_time_val);
	Dictionary dict;
	dict["hour"] = time.hour;
	dict["minute"] = time.minute;
	dict["second"] = time.second;
	return dict;
}

String Time::get_datetime_string_from_unix_time(int64_t p_unix_time_val, bool p_use_space) const {
	const TimeOfDay time = time_of_day_from_unix_time(p_unix_time_val);
	return format_datetime(date_text_from_unix_time(p_unix_time_val), time.hour, time.minute, time.second, p_use_space);
}

String Time::get_date_string_from_unix_time(int64_t p_unix_time_val) const {
	return date_text_from_unix_time(p_unix_time_val);
}

String Time::get_time_string_from_unix_time(int64_t p_unix_time_val) const {
	const TimeOfDay time = time_of_day_from_unix_time(p_unix_time_val);
	return format_time(time.hour, time.minute, time.second);
}

Dictionary Time::get_datetime_dict_from_datetime_string(const String &p_datetime, bool p_weekday) const {
	DatetimeFields fields;
	TIME_PARSE_DATETIME_TEXT(p_datetime, Dictionary());
	// Read as written, without validation: the month keeps only its low byte.
	Dictionary dict;
	dict["year"] = fields.year;
	dict["month"] = int64_t(uint8_t(fields.month));
	dict["day"] = int64_t(fields.day);
	if (p_weekday) {
		dict["weekday"] = weekday_from_date(fields.year, fields.month, fields.day);
	}
	dict["hour"] = int64_t(fields.hour);
	dict["minute"] = int64_t(fields.minute);
	dict["second"] = int64_t(fields.second);
	return dict;
}

String Time::get_datetime_string_from_datetime_dict(const Dictionary &p_datetime, bool p_use_space) const {
	ERR_FAIL_COND_V_MSG(p_datetime.is_empty(), "", "Invalid datetime Dictionary: Dictionary is empty.");
	const DatetimeFields fields = read_datetime_dict(p_datetime);
	TIME_VALIDATE_FIELDS("");
	return format_datetime(format_date(fields.year, fields.month, fields.day), fields.hour, fields.minute, fields.second, p_use_space);
}

int64_t Time::get_unix_time_from_datetime_dict(const Dictionary &p_datetime) const {
	ERR_FAIL_COND_V_MSG(p_datetime.is_empty(), 0, "Invalid datetime Dictionary: Dictionary is empty");
	const DatetimeFields fields = read_datetime_dict(p_datetime);
	TIME_VALIDATE_FIELDS(0);
	int64_t unix_time = 0;
	TIME_UNIX_TIME_FROM_FIELDS(unix_time, 0);
	return unix_time;
}

int64_t Time::get_unix_time_from_datetime_string(const String &p_datetime) const {
	DatetimeFields fields;
	TIME_PARSE_DATETIME_TEXT(p_datetime, -1);
	TIME_VALIDATE_FIELDS(0);
	int64_t unix_time = 0;
	TIME_UNIX_TIME_FROM_FIELDS(unix_time, 0);
	return unix_time;
}

String Time::get_offset_string_from_offset_minutes(int64_t p_offset_minutes) const {
	// The magnitude in unsigned arithmetic, so that the most negative offset has one too.
	const bool negative = p_offset_minutes < 0;
	const uint64_t magnitude = negative ? 0 - uint64_t(p_offset_minutes) : uint64_t(p_offset_minutes);
	return vformat("%s%02d:%02d", negative ? "-" : "+", int64_t(magnitude / 60), int64_t(magnitude % 60));
}

#undef TIME_PARSE_DATETIME_TEXT
#undef TIME_VALIDATE_FIELDS
#undef TIME_UNIX_TIME_FROM_FIELDS
