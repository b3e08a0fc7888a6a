// SceneState's tables, the builder operations that fill them record by record, the state's
// maintenance (clear, copy, base-scene access, lookup by path), and PackedScene as a
// resource. The builders append and never merge: a reader that calls them in file order
// gets the indices it expects back.

#include "scene/resources/packed_scene.h"

#include "core/io/resource_loader.h"
#include "scene/main/node.h"
#include "scene/resources/packed_scene_internal.h"

// --- Builder ---------------------------------------------------------------------------------

int32_t SceneState::add_name(const StringName &p_name) {
	names.push_back(p_name);
	return names.size() - 1;
}

int32_t SceneState::add_value(const Variant &p_value) {
	variants.push_back(p_value);
	return variants.size() - 1;
}

int32_t SceneState::add_node_path(const NodePath &p_path) {
	node_paths.push_back(p_path);
	return (node_paths.size() - 1) | FLAG_PATH_INDEX;
}

int32_t SceneState::add_node(int32_t p_parent, int32_t p_owner, int32_t p_type, int32_t p_name, int32_t p_instance, int32_t p_index) {
	NodeData nd;
	nd.parent = p_parent;
	nd.owner = p_owner;
	nd.type = p_type;
	nd.name = p_name;
	nd.instance = p_instance;
	nd.index = p_index;
	nodes.push_back(nd);
	node_path_cache.clear(); // Built from the records on the next lookup.
	return nodes.size() - 1;
}

void SceneState::add_node_property(int32_t p_node, int32_t p_name, int32_t p_value, bool p_deferred_node_path) {
	ERR_FAIL_INDEX(p_node, nodes.size());
	ERR_FAIL_INDEX(p_name, names.size());
	ERR_FAIL_INDEX(p_value, variants.size());
	NodeData::Property prop;
	prop.name = p_name | (p_deferred_node_path ? int32_t(FLAG_PROPERTY_NODE_REF) : 0);
	prop.value = p_value;
	nodes.ptrw()[p_node].properties.push_back(prop);
}

void SceneState::add_node_group(int32_t p_node, int32_t p_group) {
	ERR_FAIL_INDEX(p_node, nodes.size());
	ERR_FAIL_INDEX(p_group, names.size());
	nodes.ptrw()[p_node].groups.push_back(p_group);
}

void SceneState::add_editable_instance(const NodePath &p_path) {
	editable_instances.push_back(p_path);
}

void SceneState::add_connection(int32_t p_from, int32_t p_to, int32_t p_signal, int32_t p_method, int32_t p_flags, int32_t p_unbinds, const Vector<int32_t> &p_binds) {
	ERR_FAIL_INDEX(p_signal, names.size());
	ERR_FAIL_INDEX(p_method, names.size());
	for (int32_t i = 0; i < p_binds.size(); i++) {
		ERR_FAIL_INDEX(p_binds[i], variants.size());
	}
	ConnectionData c;
	c.from = p_from;
	c.to = p_to;
	c.signal = p_signal;
	c.method = p_method;
	c.flags = p_flags;
	c.unbinds = p_unbinds;
	c.binds = p_binds;
	connections.push_back(c);
}

void SceneState::set_base_scene(int32_t p_idx) {
	ERR_FAIL_INDEX(p_idx, variants.size());
	base_scene_idx = p_idx;
}

// --- Maintenance -----------------------------------------------------------------------------

void SceneState::clear() {
	names.clear();
	variants.clear();
	nodes.clear();
	connections.clear();
	node_path_cache.clear();
	node_paths.clear();
	editable_instances.clear();
	base_scene_idx = -1;
}

Error SceneState::copy_from(const Ref<SceneState> &p_scene_state) {
	ERR_FAIL_COND_V(p_scene_state.is_null(), ERR_INVALID_PARAMETER);
	if (p_scene_state.ptr() == this) {
		return OK; // Clearing first would lose what is to be copied.
	}
	clear();
	names = p_scene_state->names;
	variants = p_scene_state->variants;
	nodes = p_scene_state->nodes;
	connections = p_scene_state->connections;
	for (const auto &kv : p_scene_state->node_path_cache) {
		node_path_cache.insert(kv.key, kv.value);
	}
	node_paths = p_scene_state->node_paths;
	editable_instances = p_scene_state->editable_instances;
	base_scene_idx = p_scene_state->base_scene_idx;
	return OK;
}

Ref<SceneState> SceneState::get_base_state() const {
	// An index beyond the table answers "no base" rather than stopping the program: the
	// index may come from a file.
	if (base_scene_idx < 0 || base_scene_idx >= variants.size()) {
		return Ref<SceneState>();
	}
	const Ref<PackedScene> base = packed_scene_internal::as_packed_scene(variants[base_scene_idx]);
	if (base.is_null()) {
		return Ref<SceneState>();
	}
	return base->get_state();
}

namespace {

// Paths from the root in one spelling: "./A/B" and "A/B" name the same node.
NodePath plain_scene_path(const NodePath &p_path) {
	if (p_path.get_name_count() > 1 && p_path.get_name(0) == StringName(".")) {
		Vector<StringName> rest;
		for (int32_t i = 1; i < p_path.get_name_count(); i++) {
			rest.push_back(p_path.get_name(i));
		}
		return NodePath(rest, false);
	}
	return p_path;
}

} // namespace

void SceneState::_build_node_path_cache() const {
	for (int32_t i = 0; i < nodes.size(); i++) {
		const NodePath p = plain_scene_path(get_node_path(i));
		if (!node_path_cache.has(p)) {
			node_path_cache.insert(p, i);
		}
	}
}

// The cache is built from the records on first use: states read from files or packed from a
// tree arrive without it.
int32_t SceneState::find_node_by_path(const NodePath &p_path) const {
	if (node_path_cache.is_empty()) {
		_build_node_path_cache();
	}
	ERR_FAIL_COND_V_MSG(node_path_cache.is_empty(), -1, "This operation requires the node cache to have been built.");
	const NodePath p_node = plain_scene_path(p_path);

	const Ref<SceneState> base = get_base_state();
	if (const int32_t *cached = node_path_cache.getptr(p_node)) {
		const int32_t key = *cached;
		if (base.is_valid() && base.ptr() != this && !base_node_remap.has(key)) {
			const int32_t base_idx = base->find_node_by_path(p_node);
			if (base_idx != -1) {
				base_node_remap[key] = base_idx;
			}
		}
		return key;
	}

	if (base.is_null() || base.ptr() == this) {
		return -1;
	}
	const int32_t base_idx = base->find_node_by_path(p_node);
	if (base_idx == -1) {
		return -1;
	}
	for (const auto &kv : base_node_remap) {
		if (kv.value == base_idx && kv.key != -1) {
			return kv.key;
		}
	}
	const int32_t key = nodes.size() + base_node_remap.size();
	base_node_remap[key] = base_idx;
	return key;
}

SceneState::SceneState() {}

// --- PackedScene -----------------------------------------------------------------------------

PackedScene::PackedScene() {
	state.instantiate();
}

void PackedScene::_set_bundled_scene(const Dictionary &p_scene) {
	state->set_bundled_scene(p_scene);
}

Dictionary PackedScene::_get_bundled_scene() const {
	return state->get_bundled_scene();
}

Error PackedScene::pack(Node *p_scene) {
	return state->pack(p_scene);
}

bool PackedScene::can_instantiate() const {
	return state->get_node_count() > 0;
}

void PackedScene::reset_state() {
	clear();
}

void PackedScene::set_path(const String &p_path, bool p_take_over) {
	state->set_path(p_path);
	Resource::set_path(p_path, p_take_over);
}

void PackedScene::set_path_cache(const String &p_path) {
	state->set_path(p_path);
	Resource::set_path_cache(p_path);
}

void PackedScene::reload_from_file() {
	const String own_path = get_path();
	if (!own_path.begins_with("res://") || own_path.contains("::")) {
		return;
	}
	const Ref<PackedScene> loaded = ResourceLoader::load(ResourceLoader::_path_remap(own_path), get_class(), ResourceFormatLoader::CACHE_MODE_IGNORE);
	if (loaded.is_null() || loaded.ptr() == this) {
		return;
	}
	// The loaded scene hands over its tables; this scene keeps its identity, path and state
	// object, which receives a copy of them.
	const Ref<SceneState> loaded_state = loaded->state;
	loaded->state.instantiate();
	loaded->state->set_path(loaded->get_path());
	copy_from(loaded);
	state->copy_from(loaded_state);
}
