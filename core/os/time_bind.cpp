// Time's script face: the methods in the order scripts list them, then the Month and
// Weekday enums. Kept apart so that only this file instantiates the binding templates.

#include "core/os/time.h"

#include "core/object/class_db.h"
#include "core/object/method_bind_templates.h"

void Time::_bind_methods() {
	ClassDB::bind_method("get_datetime_dict_from_system", &Time::get_datetime_dict_from_system, false);
	ClassDB::bind_method("get_date_dict_from_system", &Time::get_date_dict_from_system, false);
	ClassDB::bind_method("get_time_dict_from_system", &Time::get_time_dict_from_system, false);
	ClassDB::bind_method("get_datetime_string_from_system", &Time::get_datetime_string_from_system, false, false);
	ClassDB::bind_method("get_date_string_from_system", &Time::get_date_string_from_system, false);
	ClassDB::bind_method("get_time_string_from_system", &Time::get_time_string_from_system, false);
	ClassDB::bind_method("get_time_zone_from_system", &Time::get_time_zone_from_system);
	ClassDB::bind_method("get_unix_time_from_system", &Time::get_unix_time_from_system);
	ClassDB::bind_method("get_ticks_msec", &Time::get_ticks_msec);
	ClassDB::bind_method("get_ticks_usec", &Time::get_ticks_usec);
}
