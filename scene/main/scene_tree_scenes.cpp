// SceneTree's current scene and scene changes.
//
// A change comes in two halves so that no node is freed under a running callback: the
// request builds the new scene and detaches the old one at once, and the next frame, after
// its callbacks and deferred calls, frees the old scene and lets the new one enter. The tree
// keeps one slot for each: a second change before the first landed frees the first new scene
// at the end of that frame.

#include "core/io/resource_loader.h"
#include "core/os/thread.h"
#include "scene/main/node.h"
#include "scene/main/scene_tree.h"

void SceneTree::set_current_scene(Node *p_scene) {
	ERR_FAIL_COND_MSG(!Thread::is_main_thread(), "Changing scene can only be done from the main thread.");
	ERR_FAIL_COND(p_scene && p_scene->get_parent() != root);
	current_scene = p_scene;
}

void SceneTree::add_current_scene(Node *p_scene) {
	ERR_FAIL_COND_MSG(!Thread::is_main_thread(), "Adding a current scene can only be done from the main thread.");
	ERR_FAIL_NULL(p_scene);
	ERR_FAIL_NULL(root);
	current_scene = p_scene;
	root->add_child(p_scene);
}

Error SceneTree::change_scene_to_file(const String &p_path) {
	ERR_FAIL_COND_V_MSG(!Thread::is_main_thread(), ERR_INVALID_PARAMETER, "Changing scene can only be done from the main thread.");
	const Ref<Resource> scene = ResourceLoader::load(p_path, "", ResourceFormatLoader::CACHE_MODE_REUSE);
	if (scene.is_null() || !scene->is_class("PackedScene")) {
		return ERR_CANT_OPEN;
	}
	return change_scene_to_packed(scene);
}

Error SceneTree::change_scene_to_packed(const Ref<Resource> &p_scene) {
	ERR_FAIL_COND_V_MSG(p_scene.is_null(), ERR_INVALID_PARAMETER, "Can't change to a null scene. Use unload_current_scene() if you wish to unload it.");
	Node *new_scene = scene_instantiator != nullptr ? scene_instantiator(p_scene) : nullptr;
	ERR_FAIL_NULL_V(new_scene, ERR_CANT_CREATE);
	return change_scene_to_node(new_scene);
}

Error SceneTree::change_scene_to_node(Node *p_scene) {
	ERR_FAIL_NULL_V(p_scene, ERR_INVALID_PARAMETER);
	ERR_FAIL_COND_V_MSG(p_scene->get_parent() != nullptr || p_scene->is_inside_tree(), ERR_INVALID_PARAMETER, "The new scene must not have a parent.");
	if (incoming_scene != nullptr) {
		queue_delete(incoming_scene);
		incoming_scene = nullptr;
	}
	// A detached scene left by an earlier change that has not landed yet would be lost here;
	// it is queued for deletion instead.
	if (previous_scene != nullptr && current_scene != nullptr) {
		queue_delete(previous_scene);
	}
	if (current_scene != nullptr) {
		previous_scene = current_scene;
		Node *old_scene = current_scene;
		old_scene->get_parent()->remove_child(old_scene); // The removal hook clears current_scene.
	}
	incoming_scene = p_scene;
	return OK;
}

Error SceneTree::reload_current_scene() {
	ERR_FAIL_COND_V_MSG(!Thread::is_main_thread(), ERR_INVALID_PARAMETER, "Reloading scene can only be done from the main thread.");
	ERR_FAIL_NULL_V(current_scene, ERR_UNCONFIGURED);
	return change_scene_to_file(current_scene->get_scene_file_path());
}

void SceneTree::unload_current_scene() {
	ERR_FAIL_COND_MSG(!Thread::is_main_thread(), "Unloading the current scene can only be done from the main thread.");
	if (current_scene != nullptr) {
		memdelete(current_scene);
		current_scene = nullptr;
	}
}

void SceneTree::_install_incoming_scene() {
	if (previous_scene != nullptr) {
		memdelete(previous_scene);
		previous_scene = nullptr;
	}
	Node *scene = incoming_scene;
	incoming_scene = nullptr;
	if (root == nullptr) {
		memdelete(scene);
		return;
	}
	current_scene = scene; // Already current while it enters.
	root->add_child(scene);
}
