#pragma once
// The text forms shared by the calendar conversions and the system-clock queries, so that a
// date read from the clock and one computed from a unix time print alike. Zero padding
// counts the minus sign towards the width (-005), and wider values print in full.

#include "core/string/ustring.h"

namespace time_internal {

String format_date(int64_t p_year, int64_t p_month, int64_t p_day);
String format_time(int64_t p_hour, int64_t p_minute, int64_t p_second);
// The date text and the time text, joined by "T" or, when asked, by a space.
String format_datetime(const String &p_date, int64_t p_hour, int64_t p_minute, int64_t p_second, bool p_use_space);

} // namespace time_internal
