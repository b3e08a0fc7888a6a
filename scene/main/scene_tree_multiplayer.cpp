// SceneTree's multiplayer interfaces: one for the whole tree and, optionally, one per subtree,
// so that one game can run several independent sessions; every frame polls them all.
//
// The interfaces are reached by method name ("poll", "object_configuration_add",
// "object_configuration_remove") until the multiplayer classes exist. The tree-wide one is
// installed by whoever makes the default interface; until then a tree has none.
//
// A configured path P serves a path Q when P's node names are the first names of Q; the
// first configured match wins, so a path below a configured one is refused.

#include "core/os/thread.h"
#include "scene/main/node.h"
#include "scene/main/scene_tree.h"

namespace {
const StringNameConstant scene_tree_method_poll("poll");
const StringNameConstant scene_tree_method_configuration_add("object_configuration_add");
const StringNameConstant scene_tree_method_configuration_remove("object_configuration_remove");

bool scene_tree_path_serves(const NodePath &p_configured, const NodePath &p_path) {
	const int32_t count = p_configured.get_name_count();
	if (count > p_path.get_name_count()) {
		return false;
	}
	for (int32_t i = 0; i < count; i++) {
		if (p_configured.get_name(i) != p_path.get_name(i)) {
			return false;
		}
	}
	return true;
}

void scene_tree_configure(const Ref<RefCounted> &p_api, const StringName &p_method, const NodePath &p_path) {
	if (p_api.is_null()) {
		return;
	}
	const Variant object = static_cast<Object *>(nullptr);
	const Variant path = p_path;
	const Variant *args[2] = { &object, &path };
	Callable::CallError error;
	p_api->callp(p_method, args, 2, error);
}

void scene_tree_poll(const Ref<RefCounted> &p_api) {
	Callable::CallError error;
	p_api->callp(scene_tree_method_poll, nullptr, 0, error);
}
} // namespace

void SceneTree::set_multiplayer(const Ref<RefCounted> &p_multiplayer, const NodePath &p_root_path) {
	ERR_FAIL_COND_MSG(!Thread::is_main_thread(), "Multiplayer can only be manipulated from the main thread.");
	if (p_root_path.is_empty()) {
		ERR_FAIL_COND(p_multiplayer.is_null());
		const NodePath root_path(String("/") + (root != nullptr ? String(root->get_name()) : String("root")));
		scene_tree_configure(multiplayer, scene_tree_method_configuration_remove, root_path);
		multiplayer = p_multiplayer;
		scene_tree_configure(multiplayer, scene_tree_method_configuration_add, root_path);
		return;
	}
	int32_t index = -1;
	for (uint32_t i = 0; i < path_multiplayers.size(); i++) {
		if (path_multiplayers[i].path == p_root_path) {
			index = int32_t(i);
			break;
		}
	}
	if (index >= 0) {
		scene_tree_configure(path_multiplayers[index].api, scene_tree_method_configuration_remove, p_root_path);
	} else if (p_multiplayer.is_null()) {
		return;
	} else {
		for (const PathMultiplayer &entry : path_multiplayers) {
			const bool valid = !scene_tree_path_serves(entry.path, p_root_path);
			ERR_FAIL_COND_MSG(!valid, "Multiplayer is already configured for a parent of this path: '" + String(p_root_path) + "' in '" + String(entry.path) + "'.");
		}
	}
	if (p_multiplayer.is_null()) {
		path_multiplayers.remove_at(index);
		return;
	}
	if (index >= 0) {
		path_multiplayers[index].api = p_multiplayer;
	} else {
		path_multiplayers.push_back(PathMultiplayer{ p_root_path, p_multiplayer });
	}
	scene_tree_configure(p_multiplayer, scene_tree_method_configuration_add, p_root_path);
}

Ref<RefCounted> SceneTree::get_multiplayer(const NodePath &p_for_path) const {
	ERR_FAIL_COND_V_MSG(!Thread::is_main_thread(), Ref<RefCounted>(), "Multiplayer can only be manipulated from the main thread.");
	if (!p_for_path.is_empty()) {
		for (const PathMultiplayer &entry : path_multiplayers) {
			if (scene_tree_path_serves(entry.path, p_for_path)) {
				return entry.api;
			}
		}
	}
	return multiplayer;
}

void SceneTree::set_multiplayer_poll_enabled(bool p_enabled) {
	ERR_FAIL_COND_MSG(!Thread::is_main_thread(), "Multiplayer can only be manipulated from the main thread.");
	multiplayer_poll = p_enabled;
}

void SceneTree::_poll_multiplayers() {
	if (multiplayer.is_valid()) {
		scene_tree_poll(multiplayer);
	}
	// A poll may reconfigure the paths: walk a copy.
	LocalVector<Ref<RefCounted>> apis;
	for (const PathMultiplayer &entry : path_multiplayers) {
		apis.push_back(entry.api);
	}
	for (const Ref<RefCounted> &api : apis) {
		scene_tree_poll(api);
	}
}
