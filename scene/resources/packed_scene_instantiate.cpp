// Building a node tree from a scene state: one pass over the node records in order, then
// the node references among properties, the per-scene resource copies and the signal
// connections.
//
// The records may come from a file, so every index is checked before it is used: parents
// and owners must name an earlier record or a stored path, names and values must lie in
// their tables. A failed run reports what was wrong and deletes everything it made, so the
// caller gets null and nothing leaks. A scene whose nested scenes lead back to itself is
// refused instead of recursing until the stack runs out.

#include "core/object/class_db.h"
#include "core/object/script_instance.h"
#include "core/templates/local_vector.h"
#include "core/variant/array.h"
#include "core/variant/vformat.h"
#include "scene/main/instance_placeholder.h"
#include "scene/main/node.h"
#include "scene/resources/packed_scene.h"
#include "scene/resources/packed_scene_internal.h"

using packed_scene_internal::as_packed_scene;
using packed_scene_internal::as_resource;

namespace {

// The states being instantiated on this thread, outermost first: a nested scene found here
// again would recurse forever.
thread_local LocalVector<const SceneState *> instantiating_states;

struct InstantiationGuard {
	bool entered = false;
	explicit InstantiationGuard(const SceneState *p_state) {
		for (const SceneState *s : instantiating_states) {
			if (s == p_state) {
				return;
			}
		}
		instantiating_states.push_back(p_state);
		entered = true;
	}
	~InstantiationGuard() {
		if (entered) {
			instantiating_states.remove_at(instantiating_states.size() - 1);
		}
	}
};

// The node made for a class that cannot be created here, shaped like its parent so that
// the children and properties of the scene still find a fitting home.
Node *substitute_node(Node *p_parent) {
	static const char *const kinds[] = { "Control", "Node2D", "Node3D" };
	if (p_parent != nullptr) {
		for (const char *kind : kinds) {
			if (p_parent->is_class(kind) && ClassDB::class_exists(kind)) {
				if (Node *n = Object::cast_to<Node>(ClassDB::instantiate(kind))) {
					return n;
				}
			}
		}
	}
	return memnew(Node);
}

// Everything one run makes, released on failure.
struct SceneInstantiationRun {
	LocalVector<Node *> made;  // The created-node table, one slot per record.
	LocalVector<Node *> stray; // Made nodes whose parent was not found.
	Node *pending = nullptr;   // Made but not yet placed.

	void discard() {
		if (pending != nullptr) {
			memdelete(pending);
			pending = nullptr;
		}
		for (Node *n : stray) {
			memdelete(n);
		}
		stray.clear();
		if (!made.is_empty() && made[0] != nullptr) {
			memdelete(made[0]); // The root takes the placed nodes with it.
		}
		made.clear();
	}
};

} // namespace

Node *SceneState::instantiate(GenEditState p_edit_state) const {
	const int32_t nc = nodes.size();
	ERR_FAIL_COND_V_MSG(nc == 0, nullptr, vformat("Failed to instantiate scene state of \"%s\", node count is 0. Make sure the PackedScene resource is valid.", path));

	const InstantiationGuard guard(this);
	ERR_FAIL_COND_V_MSG(!guard.entered, nullptr, vformat("Invalid scene: \"%s\" contains itself as a nested or base scene.", path));

	const int32_t sname_count = names.size();
	const int32_t prop_count = variants.size();
	const StringName *snames = names.ptr();
	const Variant *props = variants.ptr();

	SceneInstantiationRun run;
	run.made.resize(nc);
	for (int32_t i = 0; i < nc; i++) {
		run.made[i] = nullptr;
	}
	ResourceRemap resources_local_to_scene;
	LocalVector<DeferredNodePathProperties> deferred_node_paths;
	const StringName script_name = "script";

	// Resolves a node reference against the nodes made so far. A record reference must name
	// an earlier record: a later one has no node yet.
	bool ref_failed = false;
	const auto resolve = [&](int32_t p_ref, int32_t p_current, const char *p_index_str) -> Node * {
		if (p_ref & FLAG_PATH_INDEX) {
			const int32_t pidx = p_ref & FLAG_MASK;
			if (pidx >= node_paths.size()) {
				_ERR_INDEX_AT(pidx, node_paths.size(), p_index_str, "node_paths.size()", "", false, false);
				ref_failed = true;
				return nullptr;
			}
			return run.made[0] != nullptr ? run.made[0]->get_node_or_null(node_paths[pidx]) : nullptr;
		}
		const int32_t ridx = p_ref & FLAG_MASK;
		if (ridx >= nc) {
			_ERR_INDEX_AT(ridx, nc, p_index_str, "nc", "", false, false);
			ref_failed = true;
			return nullptr;
		}
		if (ridx >= p_current) {
			ERR_PRINT(vformat("Invalid scene: node record %d refers to record %d, which comes after it.", p_current, ridx));
			ref_failed = true;
			return nullptr;
		}
		return run.made[ridx];
	};
	const auto fail = [&]() -> Node * {
		run.discard();
		return nullptr;
	};

	for (int32_t i = 0; i < nc; i++) {
		const NodeData &n = nodes[i];
		if (n.name < 0 || n.name >= sname_count) {
			_ERR_INDEX_AT(n.name, sname_count, "n.name", "sname_count", "", false, false);
			return fail();
		}
		const StringName &node_name = snames[n.name];

		Node *parent = nullptr;
		if (i == 0) {
			ERR_FAIL_COND_V_MSG(n.parent != -1, fail(), vformat("Invalid scene: root node %s cannot specify a parent node.", node_name));
			ERR_FAIL_COND_V_MSG(n.type == TYPE_INSTANTIATED && base_scene_idx < 0, fail(), vformat("Invalid scene: root node %s in an instance, but there's no base scene.", node_name));
		} else {
			ERR_FAIL_COND_V_MSG(n.parent == -1, fail(), vformat("Invalid scene: node %s does not specify its parent node.", node_name));
			if (n.parent < 0) {
				_ERR_INDEX_AT(n.parent, nc, "n.parent &FLAG_MASK", "nc", "", false, false);
				return fail();
			}
			parent = resolve(n.parent, i, "n.parent &FLAG_MASK");
			if (ref_failed) {
				return fail();
			}
		}

		if (n.instance >= 0 && (n.instance & FLAG_MASK) >= prop_count) {
			_ERR_INDEX_AT(n.instance & FLAG_MASK, prop_count, "n.instance &FLAG_MASK", "prop_count", "", false, false);
			return fail();
		}
		if (n.type != TYPE_INSTANTIATED && n.instance < 0 && (i != 0 || base_scene_idx < 0) && (n.type < 0 || n.type >= sname_count)) {
			_ERR_INDEX_AT(n.type, sname_count, "n.type", "sname_count", "", false, false);
			return fail();
		}

		// Making the node.
		Node *node = nullptr;
		bool is_inherited_root = false;
		bool made_here = true;
		if (i == 0 && base_scene_idx >= 0) {
			if (base_scene_idx >= prop_count) {
				_ERR_INDEX_AT(base_scene_idx, prop_count, "base_scene_idx", "prop_count", "", false, false);
				return fail();
			}
			const Ref<PackedScene> sdata = as_packed_scene(props[base_scene_idx]);
			ERR_FAIL_COND_V(sdata.is_null(), fail());
			node = sdata->instantiate(PackedScene::GEN_EDIT_STATE_DISABLED);
			ERR_FAIL_NULL_V(node, fail());
			is_inherited_root = true;
			// Packing the tree again stores only what differs from the base, which it finds
			// again by its path.
			if (!sdata->get_path().is_empty()) {
				node->set_scene_inherited_state(sdata->get_state());
			}
		} else if (n.instance >= 0 && (n.instance & FLAG_INSTANCE_PLACEHOLDER)) {
			InstancePlaceholder *ip = memnew(InstancePlaceholder);
			ip->set_instance_path(props[n.instance & FLAG_MASK]);
			ip->set_scene_instance_load_placeholder(true);
			node = ip;
		} else if (n.instance >= 0) {
			const Ref<PackedScene> sdata = as_packed_scene(props[n.instance & FLAG_MASK]);
			ERR_FAIL_COND_V_MSG(sdata.is_null(), fail(), "Scene instance is missing.");
			node = sdata->instantiate(PackedScene::GEN_EDIT_STATE_DISABLED);
			ERR_FAIL_NULL_V_MSG(node, fail(), vformat("Failed to load scene dependency: \"%s\". Make sure the required scene is valid.", sdata->get_path()));
		} else if (n.type == TYPE_INSTANTIATED) {
			// The node already exists in the instanced or inherited scene.
			node = parent != nullptr ? parent->_lookup_child_by_name(node_name) : nullptr;
			made_here = i == 0;
		} else {
			const StringName &type_name = snames[n.type];
			Object *obj = ClassDB::instantiate(type_name);
			node = Object::cast_to<Node>(obj);
			if (node == nullptr) {
				if (obj != nullptr) {
					memdelete(obj);
				}
				WARN_PRINT(vformat("Node %s of type %s cannot be created. A placeholder will be created instead.", node_name, type_name));
				node = substitute_node(parent);
			}
		}

		if (node == nullptr) {
			continue; // A base node that is gone: its properties, groups and owner go with it.
		}
		// From here on a failure must find the node: the root holds the tree, a node that
		// is not yet placed is pending, a base node is already in the tree.
		if (i == 0) {
			run.made[0] = node;
		} else if (made_here) {
			run.pending = node;
		}

		// Properties.
		if (!n.properties.is_empty()) {
			ResourceRemap resources_local_to_sub_scene;
			for (const NodeData::Property &prop : n.properties) {
				if (prop.value < 0 || prop.value >= prop_count) {
					_ERR_INDEX_AT(prop.value, prop_count, "nprops[j].value", "prop_count", "", false, false);
					return fail();
				}
				if (prop.name & FLAG_PROPERTY_NODE_REF) {
					const uint32_t name_idx = uint32_t(prop.name & PROPERTY_NAME_MASK);
					if (name_idx >= uint32_t(sname_count)) {
						_ERR_INDEX_AT(name_idx, sname_count, "name_idx", "(uint32_t)sname_count", "", false, false);
						return fail();
					}
					if (node->get_scene_instance_load_placeholder()) {
						node->set(snames[name_idx], props[prop.value]); // The placeholder keeps paths.
					} else {
						deferred_node_paths.push_back(DeferredNodePathProperties{ node, snames[name_idx], props[prop.value] });
					}
					continue;
				}
				if (prop.name < 0 || prop.name >= sname_count) {
					_ERR_INDEX_AT(prop.name, sname_count, "nprops[j].name", "sname_count", "", false, false);
					return fail();
				}
				const StringName &pname = snames[prop.name];
				if (pname == script_name) {
					// Values the old script held survive the change where the new one has them.
					List<Pair<StringName, Variant>> old_state;
					if (node->get_script_instance() != nullptr) {
						node->get_script_instance()->get_property_state(old_state);
					}
					node->set(pname, props[prop.value]);
					for (const Pair<StringName, Variant> &kv : old_state) {
						node->set(kv.first, kv.second);
					}
					continue;
				}

				// The localising helpers copy a container before changing it, so the value
				// table never holds one run's resource copies.
				Variant value = is_inherited_root ? props[prop.value].duplicate(true) : props[prop.value];
				if (value.get_type() == Variant::OBJECT) {
					value = get_local_resource(value, n, resources_local_to_sub_scene, node, pname, resources_local_to_scene, i, run.made.ptr(), p_edit_state);
				} else if (value.get_type() == Variant::ARRAY) {
					Array array = localize_array_resources(value, n, resources_local_to_sub_scene, node, pname, resources_local_to_scene, i, run.made.ptr(), p_edit_state);
					bool valid = false;
					const Variant current = node->get(pname, &valid);
					if (valid && current.get_type() == Variant::ARRAY) {
						const Array current_array = current;
						if (!current_array.is_same_typed(array)) {
							array = Array(array, current_array.get_typed_builtin(), current_array.get_typed_class_name(), current_array.get_typed_script());
						}
					}
					value = array;
				} else if (value.get_type() == Variant::DICTIONARY) {
					Dictionary dictionary = localize_dictionary_resources(value, n, resources_local_to_sub_scene, node, pname, resources_local_to_scene, i, run.made.ptr(), p_edit_state);
					bool valid = false;
					const Variant current = node->get(pname, &valid);
					if (valid && current.get_type() == Variant::DICTIONARY) {
						const Dictionary current_dictionary = current;
						if (!current_dictionary.is_same_typed(dictionary)) {
							dictionary = Dictionary(dictionary, current_dictionary.get_typed_key_builtin(), current_dictionary.get_typed_key_class_name(), current_dictionary.get_typed_key_script(),
									current_dictionary.get_typed_value_builtin(), current_dictionary.get_typed_value_class_name(), current_dictionary.get_typed_value_script());
						}
					}
					value = dictionary;
				}
				node->set(pname, value);
			}
			for (const auto &kv : resources_local_to_sub_scene) {
				if (kv.value.is_valid() && kv.value->get_local_scene() == node) {
					kv.value->setup_local_to_scene();
				}
			}
		}

		// Groups.
		for (int32_t g : n.groups) {
			if (g < 0 || g >= sname_count) {
				_ERR_INDEX_AT(g, sname_count, "n.groups[j]", "sname_count", "", false, false);
				return fail();
			}
			node->add_to_group(snames[g], true);
		}

		// Placement.
		if (n.instance >= 0 || n.type != TYPE_INSTANTIATED || i == 0) {
			if (i == 0) {
				node->_set_name_unchecked(node_name);
			} else if (parent != nullptr) {
				// A name clash in malformed data gets a generated name rather than
				// replacing a sibling in the parent's name map.
				node->_set_name_unchecked(node_name);
				parent->add_child(node);
				if (node->get_parent() != parent) {
					return fail(); // The parent refused it (reported); the run deletes it.
				}
				if (n.index >= 0 && n.index < parent->get_child_count(true) - 1) {
					parent->move_child(node, n.index);
				}
			} else {
				run.stray.push_back(node);
			}
		}
		run.made[i] = node;
		run.pending = nullptr;

		// Owner.
		if (n.owner >= 0) {
			Node *owner = resolve(n.owner, i, "n.owner &FLAG_MASK");
			if (ref_failed) {
				return fail();
			}
			if (owner != nullptr && owner != node && owner->is_ancestor_of(node)) {
				node->set_owner(owner);
			}
		}

		node->remove_meta("_edit_pinned_properties_");
	}

	Node *root = run.made[0];

	// Node references, now that every node exists.
	for (const DeferredNodePathProperties &dnp : deferred_node_paths) {
		if (dnp.value.get_type() == Variant::ARRAY) {
			bool valid = false;
			const Variant current = dnp.base->get(dnp.property, &valid);
			if (!valid || current.get_type() != Variant::ARRAY) {
				ERR_PRINT(vformat("Failed to get property '%s' from node '%s'.", dnp.property, dnp.base->get_name()));
				continue;
			}
			const Array paths = dnp.value;
			Array array = Array(current).duplicate();
			array.resize(paths.size());
			for (int32_t k = 0; k < paths.size(); k++) {
				array[k] = dnp.base->get_node_or_null(NodePath(paths[k]));
			}
			dnp.base->set(dnp.property, array);
		} else if (dnp.value.get_type() == Variant::DICTIONARY) {
			bool valid = false;
			const Variant current = dnp.base->get(dnp.property, &valid);
			if (!valid || current.get_type() != Variant::DICTIONARY) {
				ERR_PRINT(vformat("Failed to get property '%s' from node '%s'.", dnp.property, dnp.base->get_name()));
				continue;
			}
			Dictionary dictionary = Dictionary(current).duplicate();
			const bool convert_keys = dictionary.get_typed_key_builtin() == Variant::OBJECT && ClassDB::is_parent_class(dictionary.get_typed_key_class_name(), "Node");
			const bool convert_values = dictionary.get_typed_value_builtin() == Variant::OBJECT && ClassDB::is_parent_class(dictionary.get_typed_value_class_name(), "Node");
			const Dictionary paths = dnp.value;
			const Array keys = paths.keys();
			for (int32_t k = 0; k < keys.size(); k++) {
				const Variant key = keys[k];
				const Variant value = paths[key];
				dictionary[convert_keys ? Variant(dnp.base->get_node_or_null(NodePath(key))) : key] = convert_values ? Variant(dnp.base->get_node_or_null(NodePath(value))) : value;
			}
			dnp.base->set(dnp.property, dictionary);
		} else {
			dnp.base->set(dnp.property, dnp.base->get_node_or_null(NodePath(dnp.value)));
		}
	}

	for (const auto &kv : resources_local_to_scene) {
		if (kv.value.is_valid() && kv.value->get_local_scene() == root) {
			kv.value->setup_local_to_scene();
		}
	}

	// Connections.
	for (const ConnectionData &c : connections) {
		if (c.from < 0 || c.to < 0) {
			_ERR_INDEX_AT(c.from < 0 ? c.from : c.to, nc, c.from < 0 ? "c.from &FLAG_MASK" : "c.to &FLAG_MASK", "nc", "", false, false);
			return fail();
		}
		Node *cfrom = resolve(c.from, nc, "c.from &FLAG_MASK");
		Node *cto = ref_failed ? nullptr : resolve(c.to, nc, "c.to &FLAG_MASK");
		if (ref_failed) {
			return fail();
		}
		if (c.signal < 0 || c.signal >= sname_count) {
			_ERR_INDEX_AT(c.signal, sname_count, "c.signal", "sname_count", "", false, false);
			return fail();
		}
		if (c.method < 0 || c.method >= sname_count) {
			_ERR_INDEX_AT(c.method, sname_count, "c.method", "sname_count", "", false, false);
			return fail();
		}
		for (int32_t b : c.binds) {
			if (b < 0 || b >= prop_count) {
				_ERR_INDEX_AT(b, prop_count, "c.binds[j]", "prop_count", "", false, false);
				return fail();
			}
		}
		if (cfrom == nullptr || cto == nullptr) {
			continue;
		}

		Callable callable(cto, snames[c.method]);
		if (c.unbinds > 0) {
			callable = callable.unbind(c.unbinds);
		} else if (!c.binds.is_empty()) {
			LocalVector<const Variant *> argptrs;
			argptrs.resize(c.binds.size());
			for (int32_t j = 0; j < c.binds.size(); j++) {
				argptrs[j] = &props[c.binds[j]];
			}
			callable = callable.bindp(argptrs.ptr(), argptrs.size());
		}
		cfrom->connect(snames[c.signal], callable, uint32_t(c.flags) | Object::CONNECT_PERSIST | packed_scene_internal::CONNECT_INHERITED);
	}

	for (Node *n : run.stray) {
		memdelete(n);
	}
	run.stray.clear();

	for (const NodePath &ep : editable_instances) {
		Node *ei = root->get_node_or_null(ep);
		if (ei != nullptr) {
			root->set_editable_instance(ei, true);
		}
	}
	return root;
}

// --- Resources local to a scene --------------------------------------------------------------

bool SceneState::has_scene_local_resource(const Array &p_array) {
	for (int32_t i = 0; i < p_array.size(); i++) {
		const Ref<Resource> res = as_resource(p_array[i]);
		if (res.is_valid() && res->is_local_to_scene()) {
			return true;
		}
	}
	return false;
}

Ref<Resource> SceneState::get_remap_resource(const Ref<Resource> &p_resource, ResourceRemap &r_remap_cache, const Ref<Resource> &p_fallback, Node *p_for_scene) {
	ERR_FAIL_COND_V(p_resource.is_null(), Ref<Resource>());
	if (const Ref<Resource> *cached = r_remap_cache.getptr(p_resource)) {
		return *cached;
	}

	if (p_fallback.is_valid() && p_fallback->is_local_to_scene() && p_fallback->get_class() == p_resource->get_class()) {
		// The nested scene's own copy keeps its identity and is refilled from the outer
		// scene's resource; copies it shares with sub-resources stay shared.
		p_fallback->reset_state();
		List<PropertyInfo> pi;
		p_resource->get_property_list(&pi);
		for (const PropertyInfo &E : pi) {
			if (!(E.usage & PROPERTY_USAGE_STORAGE) || E.name == "resource_path") {
				continue;
			}
			Variant value = p_resource->get(E.name);
			const Ref<Resource> sub = as_resource(value);
			if (sub.is_valid() && sub->is_local_to_scene()) {
				const Ref<Resource> sub_fallback = as_resource(p_fallback->get(E.name));
				value = Variant(get_remap_resource(sub, r_remap_cache, sub_fallback, p_fallback->get_local_scene()).ptr());
			}
			p_fallback->set(E.name, value);
		}
		p_fallback->set_scene_unique_id(p_resource->get_scene_unique_id());
		r_remap_cache[p_resource] = p_fallback;
		return p_fallback;
	}

	const Ref<Resource> copy = p_resource->duplicate_for_local_scene(p_for_scene, r_remap_cache);
	r_remap_cache[p_resource] = copy;
	return copy;
}

Variant SceneState::get_local_resource(const Variant &p_value, const NodeData &p_node_data, ResourceRemap &r_resources_local_to_sub_scene, Node *p_node, const StringName &p_sname, ResourceRemap &r_resources_local_to_scene, int32_t p_i, Node **r_ret_nodes, GenEditState p_edit_state) const {
	(void)p_edit_state;
	const Ref<Resource> res = as_resource(p_value);
	if (res.is_null() || !res->is_local_to_scene()) {
		return p_value;
	}
	if (p_node_data.instance < 0) {
		if (const Ref<Resource> *cached = r_resources_local_to_scene.getptr(res)) {
			return Variant(cached->ptr());
		}
		Node *scene_node = p_i == 0 ? p_node : r_ret_nodes[0];
		const Ref<Resource> copy = res->duplicate_for_local_scene(scene_node, r_resources_local_to_scene);
		r_resources_local_to_scene[res] = copy;
		return Variant(copy.ptr());
	}
	const Ref<Resource> fallback = as_resource(p_node->get(p_sname));
	return Variant(get_remap_resource(res, r_resources_local_to_sub_scene, fallback, p_node).ptr());
}

Array SceneState::localize_array_resources(const Array &p_array, const NodeData &p_node_data, ResourceRemap &r_resources_local_to_sub_scene, Node *p_node, const StringName &p_sname, ResourceRemap &r_resources_local_to_scene, int32_t p_i, Node **r_ret_nodes, GenEditState p_edit_state) const {
	// Copied on the first change only: most arrays hold no local resource.
	Array array = p_array;
	bool copied = false;
	for (int32_t i = 0; i < array.size(); i++) {
		if (array[i].get_type() != Variant::OBJECT) {
			continue;
		}
		const Variant local = get_local_resource(array[i], p_node_data, r_resources_local_to_sub_scene, p_node, p_sname, r_resources_local_to_scene, p_i, r_ret_nodes, p_edit_state);
		if (local.get_live_object() == array[i].get_live_object()) {
			continue;
		}
		if (!copied) {
			array = p_array.duplicate();
			copied = true;
		}
		array[i] = local;
	}
	return array;
}

Dictionary SceneState::localize_dictionary_resources(const Dictionary &p_dictionary, const NodeData &p_node_data, ResourceRemap &r_resources_local_to_sub_scene, Node *p_node, const StringName &p_sname, ResourceRemap &r_resources_local_to_scene, int32_t p_i, Node **r_ret_nodes, GenEditState p_edit_state) const {
	const Array keys = p_dictionary.keys();
	const Array values = p_dictionary.values();
	if (!has_scene_local_resource(values) && !has_scene_local_resource(keys)) {
		return p_dictionary;
	}
	Dictionary dictionary = p_dictionary.duplicate(); // Keeps the typing; refilled below.
	const Array local_keys = localize_array_resources(keys.duplicate(true), p_node_data, r_resources_local_to_sub_scene, p_node, p_sname, r_resources_local_to_scene, p_i, r_ret_nodes, p_edit_state);
	const Array local_values = localize_array_resources(values.duplicate(true), p_node_data, r_resources_local_to_sub_scene, p_node, p_sname, r_resources_local_to_scene, p_i, r_ret_nodes, p_edit_state);
	dictionary.clear();
	for (int32_t k = 0; k < local_keys.size(); k++) {
		dictionary[local_keys[k]] = local_values[k];
	}
	return dictionary;
}

// --- PackedScene -----------------------------------------------------------------------------

Node *PackedScene::instantiate(GenEditState p_edit_state) const {
	ERR_FAIL_COND_V_MSG(p_edit_state != GEN_EDIT_STATE_DISABLED, nullptr, "Edit state is only for editors, does not work without tools compiled.");
	Node *s = state->instantiate(SceneState::GEN_EDIT_STATE_DISABLED);
	if (s == nullptr) {
		return nullptr;
	}
	const String own_path = get_path();
	if (!own_path.is_empty() && !own_path.contains("::") && !own_path.begins_with("local://")) {
		s->set_scene_file_path(own_path);
	}
	// Packing a tree that holds this instance stores only what differs from this scene.
	s->set_scene_instance_state(state);
	s->notification(Node::NOTIFICATION_SCENE_INSTANTIATED);
	return s;
}
