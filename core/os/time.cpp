// Time's singleton rule and its system-clock queries. The clock queries read the OS layer
// once per call and only rearrange what it reports into fresh dictionaries and texts; no
// value is validated or corrected here, so a platform's answer reaches scripts unchanged.

#include "core/os/time.h"

#include "core/os/os.h"
#include "core/os/time_text.h"
#include "core/variant/vformat.h"

Time *Time::singleton = nullptr;

namespace time_internal {

String format_date(int64_t p_year, int64_t p_month, int64_t p_day) {
	return vformat("%04d-%02d-%02d", p_year, p_month, p_day);
}

String format_time(int64_t p_hour, int64_t p_minute, int64_t p_second) {
	return vformat("%02d:%02d:%02d", p_hour, p_minute, p_second);
}

String format_datetime(const String &p_date, int64_t p_hour, int64_t p_minute, int64_t p_second, bool p_use_space) {
	return vformat(p_use_space ? "%s %02d:%02d:%02d" : "%sT%02d:%02d:%02d", p_date, p_hour, p_minute, p_second);
}

} // namespace time_internal

using namespace time_internal;

namespace {

// The record's month is 32 bits wide, the dictionaries carry its low byte like the other
// narrow fields.
int64_t system_month(const OS::DateTime &p_dt) {
	return int64_t(uint8_t(p_dt.month));
}

void put_system_date(Dictionary &r_dict, const OS::DateTime &p_dt) {
	r_dict["year"] = p_dt.year;
	r_dict["month"] = system_month(p_dt);
	r_dict["day"] = int64_t(p_dt.day);
	r_dict["weekday"] = int64_t(p_dt.weekday);
}

void put_system_time(Dictionary &r_dict, const OS::DateTime &p_dt) {
	r_dict["hour"] = int64_t(p_dt.hour);
	r_dict["minute"] = int64_t(p_dt.minute);
	r_dict["second"] = int64_t(p_dt.second);
}

String system_date_text(const OS::DateTime &p_dt) {
	return format_date(p_dt.year, system_month(p_dt), p_dt.day);
}

} // namespace

Dictionary Time::get_datetime_dict_from_system(bool p_utc) const {
	const OS::DateTime dt = OS::get_singleton()->get_datetime(p_utc);
	Dictionary dict;
	put_system_date(dict, dt);
	put_system_time(dict, dt);
	dict["dst"] = dt.dst;
	return dict;
}

Dictionary Time::get_date_dict_from_system(bool p_utc) const {
	Dictionary dict;
	put_system_date(dict, OS::get_singleton()->get_datetime(p_utc));
	return dict;
}

Dictionary Time::get_time_dict_from_system(bool p_utc) const {
	Dictionary dict;
	put_system_time(dict, OS::get_singleton()->get_datetime(p_utc));
	return dict;
}

String Time::get_datetime_string_from_system(bool p_utc, bool p_use_space) const {
	const OS::DateTime dt = OS::get_singleton()->get_datetime(p_utc);
	return format_datetime(system_date_text(dt), dt.hour, dt.minute, dt.second, p_use_space);
}

String Time::get_date_string_from_system(bool p_utc) const {
	return system_date_text(OS::get_singleton()->get_datetime(p_utc));
}

String Time::get_time_string_from_system(bool p_utc) const {
	const OS::DateTime dt = OS::get_singleton()->get_datetime(p_utc);
	return format_time(dt.hour, dt.minute, dt.second);
}

Dictionary Time::get_time_zone_from_system() const {
	const OS::TimeZoneInfo info = OS::get_singleton()->get_time_zone_info();
	Dictionary dict;
	dict["bias"] = int64_t(info.bias);
	dict["name"] = info.name;
	return dict;
}

double Time::get_unix_time_from_system() const {
	return OS::get_singleton()->get_unix_time();
}

uint64_t Time::get_ticks_msec() const {
	return OS::get_singleton()->get_ticks_msec();
}

uint64_t Time::get_ticks_usec() const {
	return OS::get_singleton()->get_ticks_usec();
}

Time::Time() {
	// A second object still works (nothing here has state) but must not steal the pointer
	// that engine code already holds.
	ERR_FAIL_COND_MSG(singleton, "Singleton for Time already exists.");
	singleton = this;
}

Time::~Time() {
	if (singleton == this) {
		singleton = nullptr;
	}
}
