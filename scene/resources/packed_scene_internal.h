#pragma once
// Helpers shared by the files of SceneState and PackedScene.

#include "core/variant/variant.h"
#include "scene/resources/packed_scene.h"

namespace packed_scene_internal {

// Connection flag of a connection made by instantiating a scene; packing leaves it out.
constexpr uint32_t CONNECT_INHERITED = 16;

// The live object a value holds, as a T; null for any other value or a freed object.
template <typename T>
T *object_as(const Variant &p_value) {
	if (p_value.get_type() != Variant::OBJECT) {
		return nullptr;
	}
	return Object::cast_to<T>(p_value.get_live_object());
}

inline Ref<PackedScene> as_packed_scene(const Variant &p_value) {
	return Ref<PackedScene>(object_as<PackedScene>(p_value));
}

inline Ref<Resource> as_resource(const Variant &p_value) {
	return Ref<Resource>(object_as<Resource>(p_value));
}

} // namespace packed_scene_internal
