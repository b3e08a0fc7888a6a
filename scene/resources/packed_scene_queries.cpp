// Read operations over a scene state's records.

#include "scene/resources/packed_scene.h"

StringName SceneState::get_node_type(int32_t) const { return StringName(); }
StringName SceneState::get_node_name(int32_t) const { return StringName(); }
NodePath SceneState::get_node_path(int32_t, bool) const { return NodePath(); }
NodePath SceneState::get_node_owner_path(int32_t) const { return NodePath(); }
bool SceneState::is_node_instance_placeholder(int32_t) const { return false; }
String SceneState::get_node_instance_placeholder(int32_t) const { return String(); }
Ref<PackedScene> SceneState::get_node_instance(int32_t) const { return Ref<PackedScene>(); }
Vector<StringName> SceneState::get_node_groups(int32_t) const { return Vector<StringName>(); }
int32_t SceneState::get_node_index(int32_t) const { return -1; }
int32_t SceneState::get_node_property_count(int32_t) const { return -1; }
StringName SceneState::get_node_property_name(int32_t, int32_t) const { return StringName(); }
Variant SceneState::get_node_property_value(int32_t, int32_t) const { return Variant(); }
Vector<String> SceneState::get_node_deferred_nodepath_properties(int32_t) const { return Vector<String>(); }
NodePath SceneState::get_connection_source(int32_t) const { return NodePath(); }
StringName SceneState::get_connection_signal(int32_t) const { return StringName(); }
NodePath SceneState::get_connection_target(int32_t) const { return NodePath(); }
StringName SceneState::get_connection_method(int32_t) const { return StringName(); }
int32_t SceneState::get_connection_flags(int32_t) const { return -1; }
int32_t SceneState::get_connection_unbinds(int32_t) const { return -1; }
Array SceneState::get_connection_binds(int32_t) const { return Array(); }
Variant SceneState::get_property_value(int32_t, const StringName &, bool &r_found, bool &r_node_deferred) const {
	r_found = false;
	r_node_deferred = false;
	return Variant();
}
bool SceneState::is_node_in_group(int32_t, const StringName &) const { return false; }
bool SceneState::is_connection(int32_t, const StringName &, int32_t, const StringName &) const { return false; }
bool SceneState::has_stored_connection(const NodePath &, const StringName &, const NodePath &, const StringName &, bool) const { return false; }
NodePath SceneState::_reference_path(int32_t) const { return NodePath(); }
PackedStringArray SceneState::_get_node_groups_as_strings(int32_t) const { return PackedStringArray(); }
