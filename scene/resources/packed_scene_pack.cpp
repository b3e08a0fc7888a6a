// Packing a live node tree into a scene state.

#include "scene/main/node.h"
#include "scene/resources/packed_scene.h"

struct SceneState::PackMaps {};

Error SceneState::pack(Node *p_scene) {
	ERR_FAIL_NULL_V(p_scene, ERR_INVALID_PARAMETER);
	return ERR_UNAVAILABLE;
}
Error SceneState::_pack_node(Node *, Node *, int32_t, PackMaps &) { return OK; }
Error SceneState::_parse_connections(Node *, Node *, PackMaps &) { return OK; }
int32_t SceneState::_name_index(const StringName &, PackMaps &) { return -1; }
int32_t SceneState::_variant_index(const Variant &, PackMaps &) { return -1; }
int32_t SceneState::_node_path_index(Node *, PackMaps &) { return -1; }
