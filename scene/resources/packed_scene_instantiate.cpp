// Building a node tree from a scene state.

#include "scene/main/node.h"
#include "scene/resources/packed_scene.h"

Node *SceneState::instantiate(GenEditState) const { return nullptr; }
bool SceneState::has_scene_local_resource(const Array &) { return false; }
Ref<Resource> SceneState::get_remap_resource(const Ref<Resource> &, ResourceRemap &, const Ref<Resource> &, Node *) { return Ref<Resource>(); }
Variant SceneState::get_local_resource(const Variant &p_value, const NodeData &, ResourceRemap &, Node *, const StringName &, ResourceRemap &, int32_t, Node **, GenEditState) const { return p_value; }
Array SceneState::localize_array_resources(const Array &p_array, const NodeData &, ResourceRemap &, Node *, const StringName &, ResourceRemap &, int32_t, Node **, GenEditState) const { return p_array; }
Dictionary SceneState::localize_dictionary_resources(const Dictionary &p_dictionary, const NodeData &, ResourceRemap &, Node *, const StringName &, ResourceRemap &, int32_t, Node **, GenEditState) const { return p_dictionary; }
Node *PackedScene::instantiate(GenEditState) const { return nullptr; }
