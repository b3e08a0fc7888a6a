// JSON's script face: the static reader, writer and conversions and the object's state,
// bound by name, and the "data" property. Kept apart so that only this file instantiates
// the binding templates.

#include "core/io/json.h"

#include "core/object/class_db.h"
#include "core/object/method_bind_templates.h"
#include "core/object/property_info.h"

void JSON::_bind_methods() {
	ClassDB::bind_static_method("JSON", "stringify", &JSON::stringify, String(), true, false);
	ClassDB::bind_static_method("JSON", "parse_string", &JSON::parse_string);
	ClassDB::bind_method("parse", &JSON::parse, false);
	ClassDB::bind_method("get_data", &JSON::get_data);
	ClassDB::bind_method("set_data", &JSON::set_data);
	ClassDB::bind_method("get_parsed_text", &JSON::get_parsed_text);
	ClassDB::bind_method("get_error_line", &JSON::get_error_line);
	ClassDB::bind_method("get_error_message", &JSON::get_error_message);
	ClassDB::bind_static_method("JSON", "from_native", &JSON::from_native, false);
	ClassDB::bind_static_method("JSON", "to_native", &JSON::to_native, false);

	ClassDB::add_property("JSON", PropertyInfo(Variant::NIL, "data", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NIL_IS_VARIANT), "set_data", "get_data");
}
