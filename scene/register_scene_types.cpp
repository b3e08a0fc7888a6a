// Registers the scene classes that exist so far, each with its creator.

#include "scene/register_scene_types.h"

#include "core/object/class_db.h"
#include "scene/main/missing_node.h"
#include "scene/main/node.h"
#include "scene/main/resource_preloader.h"
#include "scene/main/scene_tree.h"
#include "scene/main/scene_tree_timer.h"
#include "scene/main/shader_globals_override.h"
#include "scene/main/status_indicator.h"
#include "scene/main/timer.h"

void register_scene_types() {
	Node::_reset_node_hrcr_count();
	ClassDB::register_class<Node>();
	ClassDB::register_class<SceneTree>();
	ClassDB::register_class<Timer>();
	ClassDB::register_class<MissingNode>();
	ClassDB::register_class<ResourcePreloader>();
	ClassDB::register_class<SceneTreeTimer>();
	ClassDB::register_class<StatusIndicator>();
	ClassDB::register_class<ShaderGlobalsOverride>();
}

void unregister_scene_types() {
}
