// ResourceUID's script face: the table's operations and the two conversions, bound by name,
// and the INVALID_ID constant. Kept apart so that only this file instantiates the binding
// templates.

#include "core/io/resource_uid.h"

#include "core/object/class_db.h"
#include "core/object/method_bind_templates.h"

void ResourceUID::_bind_methods() {
	ClassDB::bind_method("id_to_text", &ResourceUID::id_to_text);
	ClassDB::bind_method("text_to_id", &ResourceUID::text_to_id);
	ClassDB::bind_method("create_id", &ResourceUID::create_id);
	ClassDB::bind_method("has_id", &ResourceUID::has_id);
	ClassDB::bind_method("add_id", &ResourceUID::add_id);
	ClassDB::bind_method("set_id", &ResourceUID::set_id);
	ClassDB::bind_method("get_id_path", &ResourceUID::get_id_path);
	ClassDB::bind_method("remove_id", &ResourceUID::remove_id);

	ClassDB::bind_integer_constant("ResourceUID", StringName(), "INVALID_ID", INVALID_ID);
}
