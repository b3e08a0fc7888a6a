// The one SceneStringNames instance, made with the engine's allocator.

#include "scene/scene_string_names.h"

#include "core/os/memory.h"

SceneStringNames *SceneStringNames::singleton = nullptr;

void SceneStringNames::create() {
	if (singleton == nullptr) {
		singleton = memnew(SceneStringNames);
	}
}

void SceneStringNames::free() {
	if (singleton != nullptr) {
		memdelete(singleton);
		singleton = nullptr;
	}
}
