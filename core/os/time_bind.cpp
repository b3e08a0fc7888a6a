// Time's script face: the calendar conversions, then the system-clock queries, then the
// Month and Weekday enums, in the order scripts list them. Kept apart so that only this
// file instantiates the binding templates.

#include "core/os/time.h"

#include "core/object/class_db.h"
#include "core/object/method_bind_templates.h"

// Both casts stand ahead of _bind_methods, which asks BindType for these two enums.
VARIANT_ENUM_CAST(Time::Month)
VARIANT_ENUM_CAST(Time::Weekday)

void Time::_bind_methods() {
	// Times before the epoch round down to the earlier day: -1 gives 1969-12-31, 23:59:59, weekday
	// 3.
	ClassDB::bind_method("get_datetime_dict_from_unix_time", &Time::get_datetime_dict_from_unix_time);
	ClassDB::bind_method("get_date_dict_from_unix_time", &Time::get_date_dict_from_unix_time);
	ClassDB::bind_method("get_time_dict_from_unix_time", &Time::get_time_dict_from_unix_time);
	// The trailing false repeats the default of p_use_space in time.h. A member function pointer
	// carries no default arguments, so the two places must be changed together.
	ClassDB::bind_method("get_datetime_string_from_unix_time", &Time::get_datetime_string_from_unix_time, false);
	ClassDB::bind_method("get_date_string_from_unix_time", &Time::get_date_string_from_unix_time);
	ClassDB::bind_method("get_time_string_from_unix_time", &Time::get_time_string_from_unix_time);
	// p_weekday has no default in time.h and none is given here. The same holds for p_use_space in
	// the next binding.
	ClassDB::bind_method("get_datetime_dict_from_datetime_string", &Time::get_datetime_dict_from_datetime_string);
	ClassDB::bind_method("get_datetime_string_from_datetime_dict", &Time::get_datetime_string_from_datetime_dict);
	// An empty dictionary or an invalid field reports an error and returns 0, which is also the
	// valid result for the epoch itself.
	ClassDB::bind_method("get_unix_time_from_datetime_dict", &Time::get_unix_time_from_datetime_dict);
	// Text that cannot be split into its parts returns -1, while a part out of range returns 0:
	// "2024-01" gives -1 and "2024-13-01" gives 0.
	ClassDB::bind_method("get_unix_time_from_datetime_string", &Time::get_unix_time_from_datetime_string);
	// The sign is written apart from the magnitude, so -90 gives "-01:30" and 0 gives "+00:00".
	ClassDB::bind_method("get_offset_string_from_offset_minutes", &Time::get_offset_string_from_offset_minutes);

	// The false here and in the next bindings is p_utc, so a script that omits it gets local time.
	ClassDB::bind_method("get_datetime_dict_from_system", &Time::get_datetime_dict_from_system, false);
	ClassDB::bind_method("get_date_dict_from_system", &Time::get_date_dict_from_system, false);
	ClassDB::bind_method("get_time_dict_from_system", &Time::get_time_dict_from_system, false);
	// Two defaults, for p_utc and p_use_space.
	ClassDB::bind_method("get_datetime_string_from_system", &Time::get_datetime_string_from_system, false, false);
	ClassDB::bind_method("get_date_string_from_system", &Time::get_date_string_from_system, false);
	ClassDB::bind_method("get_time_string_from_system", &Time::get_time_string_from_system, false);
	ClassDB::bind_method("get_time_zone_from_system", &Time::get_time_zone_from_system);
	// Returns a double, whereas the conversions above take whole seconds as int64_t.
	ClassDB::bind_method("get_unix_time_from_system", &Time::get_unix_time_from_system);
	ClassDB::bind_method("get_ticks_msec", &Time::get_ticks_msec);
	ClassDB::bind_method("get_ticks_usec", &Time::get_ticks_usec);

	// The enum's name is taken from its type information rather than spelled out, so the constants
	// below are all registered under that one name.
	const StringName month_enum = BindType<Month>::get_info().class_name;
	// Months count from 1, and the conversions that validate their fields refuse month 0.
	ClassDB::bind_integer_constant(get_class_static(), month_enum, "MONTH_JANUARY", MONTH_JANUARY);
	ClassDB::bind_integer_constant(get_class_static(), month_enum, "MONTH_FEBRUARY", MONTH_FEBRUARY);
	ClassDB::bind_integer_constant(get_class_static(), month_enum, "MONTH_MARCH", MONTH_MARCH);
	ClassDB::bind_integer_constant(get_class_static(), month_enum, "MONTH_APRIL", MONTH_APRIL);
	ClassDB::bind_integer_constant(get_class_static(), month_enum, "MONTH_MAY", MONTH_MAY);
	ClassDB::bind_integer_constant(get_class_static(), month_enum, "MONTH_JUNE", MONTH_JUNE);
	ClassDB::bind_integer_constant(get_class_static(), month_enum, "MONTH_JULY", MONTH_JULY);
	ClassDB::bind_integer_constant(get_class_static(), month_enum, "MONTH_AUGUST", MONTH_AUGUST);
	ClassDB::bind_integer_constant(get_class_static(), month_enum, "MONTH_SEPTEMBER", MONTH_SEPTEMBER);
	ClassDB::bind_integer_constant(get_class_static(), month_enum, "MONTH_OCTOBER", MONTH_OCTOBER);
	ClassDB::bind_integer_constant(get_class_static(), month_enum, "MONTH_NOVEMBER", MONTH_NOVEMBER);
	ClassDB::bind_integer_constant(get_class_static(), month_enum, "MONTH_DECEMBER", MONTH_DECEMBER);

	const StringName weekday_enum = BindType<Weekday>::get_info().class_name;
	// Weekdays count from 0, unlike months, because the calendar code computes them as a remainder
	// modulo 7.
	ClassDB::bind_integer_constant(get_class_static(), weekday_enum, "WEEKDAY_SUNDAY", WEEKDAY_SUNDAY);
	ClassDB::bind_integer_constant(get_class_static(), weekday_enum, "WEEKDAY_MONDAY", WEEKDAY_MONDAY);
	ClassDB::bind_integer_constant(get_class_static(), weekday_enum, "WEEKDAY_TUESDAY", WEEKDAY_TUESDAY);
	ClassDB::bind_integer_constant(get_class_static(), weekday_enum, "WEEKDAY_WEDNESDAY", WEEKDAY_WEDNESDAY);
	// The epoch fell on this day: day number 0 gives (0 + 4) mod 7 = 4.
	ClassDB::bind_integer_constant(get_class_static(), weekday_enum, "WEEKDAY_THURSDAY", WEEKDAY_THURSDAY);
	ClassDB::bind_integer_constant(get_class_static(), weekday_enum, "WEEKDAY_FRIDAY", WEEKDAY_FRIDAY);
	ClassDB::bind_integer_constant(get_class_static(), weekday_enum, "WEEKDAY_SATURDAY", WEEKDAY_SATURDAY);
}
