// The script interface of SceneState and PackedScene, and the slots through which the
// scene layer below reaches packed scenes.

#include "core/io/resource_loader.h"
#include "core/object/class_db.h"
#include "core/object/method_bind_templates.h"
#include "scene/main/instance_placeholder.h"
#include "scene/main/node.h"
#include "scene/main/scene_tree.h"
#include "scene/resources/packed_scene.h"

// Registration here runs in two directions. Towards scripts, the bind methods publish read-only
// queries on SceneState, while PackedScene also gets packing, instantiation and the stored
// dictionary. Towards the scene layer, three free functions wrap PackedScene behind plain Resource
// and Node types, and install_scene_hooks() puts their addresses into static slots of Node and
// SceneTree, so that those classes can call them without knowing PackedScene. The slots must be
// filled before a scene is loaded, instantiated or duplicated through them.
VARIANT_ENUM_CAST(SceneState::GenEditState);
VARIANT_ENUM_CAST(PackedScene::GenEditState);

namespace {

// Both classes declare their own enum with the same four names, so one template registers either;
// T supplies the class name and the values. An enumerator added to one class must be added to the
// other before it can be listed here.
template <typename T>
void bind_gen_edit_state() {
	const StringName cls = T::get_class_static();
	ClassDB::bind_integer_constant(cls, "GenEditState", "GEN_EDIT_STATE_DISABLED", T::GEN_EDIT_STATE_DISABLED);
	ClassDB::bind_integer_constant(cls, "GenEditState", "GEN_EDIT_STATE_INSTANCE", T::GEN_EDIT_STATE_INSTANCE);
	ClassDB::bind_integer_constant(cls, "GenEditState", "GEN_EDIT_STATE_MAIN", T::GEN_EDIT_STATE_MAIN);
	ClassDB::bind_integer_constant(cls, "GenEditState", "GEN_EDIT_STATE_MAIN_INHERITED", T::GEN_EDIT_STATE_MAIN_INHERITED);
}

// REUSE lets a scene that is already cached be handed out again, so callers may share the result.
Ref<Resource> load_packed_scene_hook(const String &p_path) {
	const Ref<PackedScene> scene = ResourceLoader::load(p_path, "PackedScene", ResourceFormatLoader::CACHE_MODE_REUSE);
	return scene;
}

// Returns null for a null reference, and otherwise whatever instantiate() gives, which is also
// null on failure. The caller owns the new tree.
Node *instantiate_hook(const Ref<Resource> &p_scene) {
	const Ref<PackedScene> scene = p_scene;
	return scene.is_valid() ? scene->instantiate(PackedScene::GEN_EDIT_STATE_DISABLED) : nullptr;
}

Node *copy_placeholder_hook(const Node *p_source) {
	// The const_cast only serves the cast; the source is read, not changed. Null tells the caller
	// that the node is not a placeholder.
	const InstancePlaceholder *source = Object::cast_to<InstancePlaceholder>(const_cast<Node *>(p_source));
	if (source == nullptr) {
		return nullptr;
	}
	// Only the instance path is carried over; the caller owns the copy and sets up the rest.
	InstancePlaceholder *copy = memnew(InstancePlaceholder);
	copy->set_instance_path(source->get_instance_path());
	return copy;
}

} // namespace

void SceneState::_bind_methods() {
	ClassDB::bind_method("get_node_count", &SceneState::get_node_count);
	ClassDB::bind_method("get_node_type", &SceneState::get_node_type);
	ClassDB::bind_method("get_node_name", &SceneState::get_node_name);
	ClassDB::bind_method("get_node_path", &SceneState::get_node_path, false);
	ClassDB::bind_method("get_node_owner_path", &SceneState::get_node_owner_path);
	ClassDB::bind_method("is_node_instance_placeholder", &SceneState::is_node_instance_placeholder);
	ClassDB::bind_method("get_node_instance_placeholder", &SceneState::get_node_instance_placeholder);
	ClassDB::bind_method("get_node_instance", &SceneState::get_node_instance);
	// Scripts get the groups as a PackedStringArray, through the private helper instead of the
	// public method of this name.
	ClassDB::bind_method("get_node_groups", &SceneState::_get_node_groups_as_strings);
	ClassDB::bind_method("get_node_index", &SceneState::get_node_index);
	ClassDB::bind_method("get_node_property_count", &SceneState::get_node_property_count);
	ClassDB::bind_method("get_node_property_name", &SceneState::get_node_property_name);
	ClassDB::bind_method("get_node_property_value", &SceneState::get_node_property_value);
	ClassDB::bind_method("get_connection_count", &SceneState::get_connection_count);
	ClassDB::bind_method("get_connection_source", &SceneState::get_connection_source);
	ClassDB::bind_method("get_connection_signal", &SceneState::get_connection_signal);
	ClassDB::bind_method("get_connection_target", &SceneState::get_connection_target);
	ClassDB::bind_method("get_connection_method", &SceneState::get_connection_method);
	ClassDB::bind_method("get_connection_flags", &SceneState::get_connection_flags);
	ClassDB::bind_method("get_connection_binds", &SceneState::get_connection_binds);
	ClassDB::bind_method("get_connection_unbinds", &SceneState::get_connection_unbinds);
	bind_gen_edit_state<SceneState>();
}

void PackedScene::custom_data_hook() {
	ClassDB::add_resource_base_extension(StringName("scn"), StringName("PackedScene"));
}

void PackedScene::_bind_methods() {
	ClassDB::bind_method("pack", &PackedScene::pack);
	ClassDB::bind_method("instantiate", &PackedScene::instantiate, GEN_EDIT_STATE_DISABLED);
	ClassDB::bind_method("can_instantiate", &PackedScene::can_instantiate);
	ClassDB::bind_method("_set_bundled_scene", &PackedScene::_set_bundled_scene);
	ClassDB::bind_method("_get_bundled_scene", &PackedScene::_get_bundled_scene);
	ClassDB::bind_method("get_state", &PackedScene::get_state);
	// The accessors are named by string, so these must match the names bound above. STORAGE is
	// what gets the packed tables saved with the resource.
	ClassDB::add_property(get_class_static(), PropertyInfo(Variant::DICTIONARY, "_bundled", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_INTERNAL), "_set_bundled_scene", "_get_bundled_scene");
	bind_gen_edit_state<PackedScene>();
}

void PackedScene::install_scene_hooks() {
	Node::scene_hooks.load_packed_scene = &load_packed_scene_hook;
	Node::scene_hooks.instantiate = &instantiate_hook;
	Node::scene_hooks.copy_placeholder = &copy_placeholder_hook;
	// The tree shares the function used for nodes, so both instantiate with editing disabled.
	SceneTree::scene_instantiator = &instantiate_hook;
}
