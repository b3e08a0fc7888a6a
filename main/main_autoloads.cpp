// The project's autoloads: scenes and scripts that live beside the main scene for the whole
// game, as children of the tree's root, added in the order the project defined them.
//
// Two passes: every singleton's name becomes a (nil) global constant of every script language
// before any autoload loads, so that autoload scripts can name each other while they load;
// then each autoload is made and its constant set to its node. The nodes join the root only
// after all of them exist, and enter the tree when the main loop starts. A failed autoload
// is reported and skipped; the game goes on without it.

#include "core/config/project_settings.h"
#include "core/io/resource_loader.h"
#include "core/object/class_db.h"
#include "core/object/script.h"
#include "core/object/script_language.h"
#include "core/variant/vformat.h"
#include "main/main_state.h"
#include "scene/main/node.h"
#include "scene/main/scene_tree.h"
#include "scene/resources/packed_scene.h"

namespace {

void set_autoload_constant(const StringName &p_name, const Variant &p_value) {
	for (int32_t i = 0; i < ScriptServer::get_language_count(); i++) {
		ScriptServer::get_language(i)->add_global_constant(p_name, p_value);
	}
}

} // namespace

void main_internal::add_autoloads(SceneTree *p_tree) {
	const HashMap<StringName, ProjectSettings::AutoloadInfo> autoloads = ProjectSettings::get_singleton()->get_autoload_list();

	for (const auto &entry : autoloads) {
		if (entry.value.singleton) {
			set_autoload_constant(entry.key, Variant());
		}
	}

	LocalVector<Node *> to_add;
	for (const auto &entry : autoloads) {
		const ProjectSettings::AutoloadInfo &info = entry.value;
		Node *n = nullptr;
		if (ResourceLoader::get_resource_type(info.path) == "PackedScene") {
			Ref<PackedScene> scene;
			scene.instantiate();
			scene->set_path(info.path);
			scene->reload_from_file();
			n = scene->instantiate();
		} else {
			Ref<Resource> res = ResourceLoader::load(info.path);
			ERR_CONTINUE_MSG(res.is_null(), vformat("Failed to instantiate an autoload, can't load from path: %s.", info.path));
			Ref<Script> script_res = res;
			if (script_res.is_valid()) {
				const StringName ibt = script_res->get_instance_base_type();
				const bool valid_type = ClassDB::is_parent_class(ibt, "Node");
				ERR_CONTINUE_MSG(!valid_type, vformat("Failed to instantiate an autoload, script '%s' does not inherit from 'Node'.", info.path));
				Object *obj = ClassDB::instantiate(ibt);
				ERR_CONTINUE_MSG(!obj, vformat("Failed to instantiate an autoload, cannot instantiate '%s'.", ibt));
				n = Object::cast_to<Node>(obj);
				if (n == nullptr) {
					memdelete(obj); // A class filed under Node that made something else.
				} else {
					n->set_script(Variant(script_res.ptr()));
				}
			}
		}
		ERR_CONTINUE_MSG(!n, vformat("Failed to instantiate an autoload, path is not pointing to a scene or a script: %s.", info.path));
		n->set_name(info.name);
		to_add.push_back(n);
		if (info.singleton) {
			set_autoload_constant(info.name, n);
		}
	}

	for (Node *n : to_add) {
		p_tree->get_root()->add_child(n);
	}
}
