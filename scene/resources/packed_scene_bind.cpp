// The script interface of SceneState and PackedScene.

#include "core/object/class_db.h"
#include "scene/resources/packed_scene.h"

void SceneState::_bind_methods() {}
void PackedScene::_bind_methods() {}
void PackedScene::install_scene_hooks() {}
