// Resource's script face: its methods, the "resource_" properties and its two signals. The
// four overridable operations are reached by name only and are not declared here. Kept
// apart so that only this file instantiates the binding templates.

#include "core/io/resource.h"

#include "core/object/class_db.h"
#include "core/object/method_bind_templates.h"
#include "core/object/property_info.h"

// Scripts read null in two cases: the resource belongs to no scene, or the scene layer has not
// installed its conversion yet. A plain cast cannot replace the slot, because Node is an
// incomplete type here.
Object *Resource::_get_local_scene_bind() const {
	if (local_scene == nullptr || scene_node_as_object == nullptr) {
		return nullptr;
	}
	return scene_node_as_object(local_scene);
}

void Resource::custom_data_hook() {
	ClassDB::add_resource_base_extension(StringName("res"), StringName("Resource"));
}

void Resource::_bind_methods() {
	// The wrappers fix the take-over flag that scripts cannot pass: set_path passes false,
	// take_over_path true. Both go through the virtual set_path, so a subclass override still
	// runs.
	ClassDB::bind_method("set_path", &Resource::_set_path);
	ClassDB::bind_method("take_over_path", &Resource::_take_over_path);
	ClassDB::bind_method("get_path", &Resource::get_path);
	ClassDB::bind_method("set_path_cache", &Resource::set_path_cache);
	ClassDB::bind_method("set_name", &Resource::set_name);
	ClassDB::bind_method("get_name", &Resource::get_name);
	ClassDB::bind_method("get_rid", &Resource::get_rid);
	ClassDB::bind_method("set_local_to_scene", &Resource::set_local_to_scene);
	ClassDB::bind_method("is_local_to_scene", &Resource::is_local_to_scene);
	ClassDB::bind_method("get_local_scene", &Resource::_get_local_scene_bind);
	ClassDB::bind_method("setup_local_to_scene", &Resource::setup_local_to_scene);
	ClassDB::bind_method("reset_state", &Resource::reset_state);
	ClassDB::bind_method("set_id_for_path", &Resource::set_id_for_path);
	ClassDB::bind_method("get_id_for_path", &Resource::get_id_for_path);
	ClassDB::bind_method("is_built_in", &Resource::is_built_in);
	// A static function's pointer carries no class, so the owner is named explicitly.
	ClassDB::bind_static_method("Resource", "generate_scene_unique_id", &Resource::generate_scene_unique_id);
	ClassDB::bind_method("set_scene_unique_id", &Resource::set_scene_unique_id);
	ClassDB::bind_method("get_scene_unique_id", &Resource::get_scene_unique_id);
	ClassDB::bind_method("emit_changed", &Resource::emit_changed);
	// The trailing false is the default for p_subresources and has to match the one in the C++
	// declaration.
	ClassDB::bind_method("duplicate", &Resource::duplicate, false);

	// Properties reach their accessors by bound name, so renaming a method above means changing
	// its strings below too.
	ClassDB::add_property_group("Resource", "Resource", "resource_");
	ClassDB::add_property("Resource", PropertyInfo(Variant::BOOL, "resource_local_to_scene"), "set_local_to_scene", "is_local_to_scene");
	// Editor usage only, without storage: duplication copies what is stored, so a copy does not
	// try to claim its source's path. Assigning the property goes through set_path without
	// take-over.
	ClassDB::add_property("Resource", PropertyInfo(Variant::STRING, "resource_path", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_EDITOR), "set_path", "get_path");
	ClassDB::add_property("Resource", PropertyInfo(Variant::STRING, "resource_name"), "set_name", "get_name");
	// Neither stored nor shown in the editor, yet still reachable by name; a duplicate therefore
	// does not inherit the id.
	ClassDB::add_property("Resource", PropertyInfo(Variant::STRING, "resource_scene_unique_id", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NONE), "set_scene_unique_id", "get_scene_unique_id");

	// Neither signal carries arguments, so a listener shared by several resources cannot tell from
	// the call which one emitted.
	ClassDB::add_signal("Resource", MethodInfo("changed"));
	ClassDB::add_signal("Resource", MethodInfo("setup_local_to_scene_requested"));
}
