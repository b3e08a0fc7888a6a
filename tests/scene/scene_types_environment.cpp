// Scene tests register the scene types again and again and never take them down; the text
// format's loader and saver that registration makes would outlive the object database.
// Taking the scene types down once after the last test frees them before it is checked.

#include "scene/register_scene_types.h"

#include <gtest/gtest.h>

namespace {

class SceneTypesEnvironment : public testing::Environment {
public:
	void TearDown() override { unregister_scene_types(); }
};

testing::Environment *const scene_types_environment = testing::AddGlobalTestEnvironment(new SceneTypesEnvironment);

} // namespace
