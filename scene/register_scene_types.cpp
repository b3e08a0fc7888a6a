// Registers the scene classes that exist so far, each with its creator.

#include "scene/register_scene_types.h"

#include "core/object/class_db.h"
#include "scene/main/node.h"
#include "scene/main/scene_tree.h"

void register_scene_types() {
	Node::_reset_node_hrcr_count();
	ClassDB::register_class<Node>();
	ClassDB::register_class<SceneTree>();
}

void unregister_scene_types() {
}
