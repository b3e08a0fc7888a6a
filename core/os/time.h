#pragma once
// Time: the engine's one object for dates, times and clocks.
//
// The calendar conversions between unix time, datetime dictionaries and ISO 8601 texts are
// pure arithmetic on the proleptic Gregorian calendar (with a year 0 and negative years);
// they read no clock and apply no time zone. The system-clock queries read the OS layer
// afresh on every call and only reformat what it reports. Scripts reach the object as the
// engine singleton "Time"; engine code through get_singleton (temporary file names, log
// files).
//
// Threads: no mutable state besides the singleton pointer, written only at construction and
// destruction; every method may be called from any thread.

#include "core/object/object.h"
#include "core/variant/dictionary.h"

class Time : public Object {
	VXCLASS(Time, Object);

	static Time *singleton;

protected:
	static void _bind_methods();

public:
	enum Month : int32_t {
		MONTH_JANUARY = 1,
		MONTH_FEBRUARY,
		MONTH_MARCH,
		MONTH_APRIL,
		MONTH_MAY,
		MONTH_JUNE,
		MONTH_JULY,
		MONTH_AUGUST,
		MONTH_SEPTEMBER,
		MONTH_OCTOBER,
		MONTH_NOVEMBER,
		MONTH_DECEMBER,
	};

	enum Weekday : int32_t {
		WEEKDAY_SUNDAY,
		WEEKDAY_MONDAY,
		WEEKDAY_TUESDAY,
		WEEKDAY_WEDNESDAY,
		WEEKDAY_THURSDAY,
		WEEKDAY_FRIDAY,
		WEEKDAY_SATURDAY,
	};

	// Null before the core registration creates the object and after it is destroyed.
	static Time *get_singleton() { return singleton; }

	// Calendar conversions.
	Dictionary get_datetime_dict_from_unix_time(int64_t p_unix_time_val) const;
	Dictionary get_date_dict_from_unix_time(int64_t p_unix_time_val) const;
	Dictionary get_time_dict_from_unix_time(int64_t p_unix_time_val) const;
	String get_datetime_string_from_unix_time(int64_t p_unix_time_val, bool p_use_space = false) const;
	String get_date_string_from_unix_time(int64_t p_unix_time_val) const;
	String get_time_string_from_unix_time(int64_t p_unix_time_val) const;
	Dictionary get_datetime_dict_from_datetime_string(const String &p_datetime, bool p_weekday) const;
	String get_datetime_string_from_datetime_dict(const Dictionary &p_datetime, bool p_use_space) const;
	int64_t get_unix_time_from_datetime_dict(const Dictionary &p_datetime) const;
	int64_t get_unix_time_from_datetime_string(const String &p_datetime) const;
	String get_offset_string_from_offset_minutes(int64_t p_offset_minutes) const;

	// The system clock, in local time unless p_utc.
	Dictionary get_datetime_dict_from_system(bool p_utc = false) const;
	Dictionary get_date_dict_from_system(bool p_utc = false) const;
	Dictionary get_time_dict_from_system(bool p_utc = false) const;
	String get_datetime_string_from_system(bool p_utc = false, bool p_use_space = false) const;
	String get_date_string_from_system(bool p_utc = false) const;
	String get_time_string_from_system(bool p_utc = false) const;
	Dictionary get_time_zone_from_system() const;
	double get_unix_time_from_system() const;
	uint64_t get_ticks_msec() const;
	uint64_t get_ticks_usec() const;

	Time();
	virtual ~Time();
};
