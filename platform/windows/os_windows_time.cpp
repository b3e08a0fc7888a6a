// Calendar time from the system clock, the time zone, the Unix time, and the user's
// locale. The tick clock (os_windows.cpp) counts from initialize() on the performance
// counter, which never goes back; the calendar follows the wall clock and may.

#include "platform/windows/neutral/windows_locale.h"
#include "platform/windows/os_windows.h"

namespace {

OS::DateTime datetime_from(const SYSTEMTIME &p_time, bool p_dst) {
	OS::DateTime datetime;
	datetime.year = p_time.wYear;
	datetime.month = p_time.wMonth;
	datetime.day = uint8_t(p_time.wDay);
	datetime.weekday = uint8_t(p_time.wDayOfWeek);
	datetime.hour = uint8_t(p_time.wHour);
	datetime.minute = uint8_t(p_time.wMinute);
	datetime.second = uint8_t(p_time.wSecond);
	datetime.dst = p_dst;
	return datetime;
}

} // namespace

OS::DateTime OS_Windows::get_datetime(bool p_utc) const {
	SYSTEMTIME time;
	if (p_utc) {
		GetSystemTime(&time);
		return datetime_from(time, false);
	}
	GetLocalTime(&time);
	TIME_ZONE_INFORMATION zone;
	return datetime_from(time, GetTimeZoneInformation(&zone) == TIME_ZONE_ID_DAYLIGHT);
}

OS::TimeZoneInfo OS_Windows::get_time_zone_info() const {
	TIME_ZONE_INFORMATION zone;
	const bool daylight = GetTimeZoneInformation(&zone) == TIME_ZONE_ID_DAYLIGHT;
	TimeZoneInfo info;
	// The name fields are fixed arrays that Windows terminates; the last unit is forced to
	// 0 all the same so that a full array cannot run on.
	zone.StandardName[31] = 0;
	zone.DaylightName[31] = 0;
	if (daylight) {
		info.name = String::utf16(reinterpret_cast<const char16_t *>(zone.DaylightName));
		info.bias = -int32_t(zone.Bias + zone.DaylightBias);
	} else {
		info.name = String::utf16(reinterpret_cast<const char16_t *>(zone.StandardName));
		info.bias = -int32_t(zone.Bias + zone.StandardBias);
	}
	return info;
}

double OS_Windows::get_unix_time() const {
	// FILETIME counts 100-nanosecond intervals since 1601-01-01 UTC.
	SYSTEMTIME time;
	GetSystemTime(&time);
	FILETIME file_time;
	SystemTimeToFileTime(&time, &file_time);
	const uint64_t intervals = (uint64_t(file_time.dwHighDateTime) << 32) | file_time.dwLowDateTime;
	return double(intervals - 116444736000000000ULL) / 10000000.0;
}

String OS_Windows::get_locale() const {
	return os_windows_internal::locale_from_language_id(GetUserDefaultUILanguage());
}
