#pragma once
// SceneState and PackedScene: a node tree in packed form, and the resource that carries it.
//
// A state is a handful of flat tables (names, values, node paths) and two lists of records
// (nodes, connections) whose every cross-reference is a 32-bit index into a table. The
// record of a node comes after the records of its parent and owner, so a tree is rebuilt by
// one pass over the records in order. Node references pack two kinds of index into one
// integer: bit 30 says "index into node_paths" (a node with no record of its own, kept as a
// path from the root), otherwise it is a record index. The tables hold no pointers, so a
// state is copied, stored and restored without fix-ups, and the copy-on-write vectors make a
// copied record cheap until one side writes.
//
// The stored form is one Dictionary (the resource property "_bundled"): the tables as
// arrays and the records flattened into integer arrays. Data read from a file is not
// trusted: the reader checks every count against the integers left, and instantiation
// checks every index before it uses it, so malformed data gives an error, never a read
// outside a table.
//
// The source is split by concern: packed_scene.cpp (tables, builder operations,
// maintenance, the resource), packed_scene_bundle.cpp (the stored dictionary),
// packed_scene_queries.cpp (read operations), packed_scene_instantiate.cpp (building a
// tree), packed_scene_pack.cpp (packing a tree) and packed_scene_bind.cpp (the script
// interface).
//
// Threads: no lock. A state is read by any number of threads at once (instantiation only
// reads it) but written by one at a time, and not while it is read.

#include "core/io/resource.h"
#include "core/string/node_path.h"
#include "core/templates/hash_map.h"
#include "core/templates/vector.h"
#include "core/variant/dictionary.h"

class Node;
class PackedScene;

class SceneState : public RefCounted {
	VXCLASS(SceneState, RefCounted);

public:
	// Whether instantiation runs for an editor; this engine only instantiates with DISABLED.
	enum GenEditState {
		GEN_EDIT_STATE_DISABLED,
		GEN_EDIT_STATE_INSTANCE,
		GEN_EDIT_STATE_MAIN,
		GEN_EDIT_STATE_MAIN_INHERITED,
	};

	enum {
		// Node reference into node_paths instead of nodes; also marks a placeholder instance
		// and a node-reference property (each in its own field).
		FLAG_PATH_INDEX = 1 << 30,
		FLAG_INSTANCE_PLACEHOLDER = 1 << 30,
		FLAG_PROPERTY_NODE_REF = 1 << 30,
		FLAG_MASK = (1 << 24) - 1, // Index part of node references and instances.
		PROPERTY_NAME_MASK = FLAG_PROPERTY_NODE_REF - 1,
		TYPE_INSTANTIATED = 0x7FFFFFFF, // The node exists in an instanced or inherited scene.
		PARENT_NOT_SAVED = 0x7FFFFFFF,	// Packing only; never in a stored record.
		// The stored node record keeps the name index in the low 18 bits of its name field
		// and the sibling index plus one above them.
		NAME_INDEX_BITS = 18,
		NAME_MASK = (1 << NAME_INDEX_BITS) - 1,
	};

	// The version of the stored dictionary this engine writes; newer ones are refused.
	static constexpr int32_t PACKED_SCENE_VERSION = 3;
	// Sibling indices from this one on are stored as "no index" (14 bits, minus the offset).
	static constexpr int32_t STORED_INDEX_LIMIT = 0x3FFF;

	struct NodeData {
		int32_t parent = -1;
		int32_t owner = -1;
		int32_t type = -1;
		int32_t name = -1;
		int32_t instance = -1;
		int32_t index = -1;

		struct Property {
			int32_t name = -1;	// Index into names, with FLAG_PROPERTY_NODE_REF when set.
			int32_t value = -1; // Index into variants.
		};

		Vector<Property> properties;
		Vector<int32_t> groups; // Indices into names.
	};

	struct ConnectionData {
		int32_t from = -1;
		int32_t to = -1;
		int32_t signal = -1;
		int32_t method = -1;
		int32_t flags = 0;
		int32_t unbinds = 0;   // Trailing signal arguments to drop.
		Vector<int32_t> binds; // Indices into variants.
	};

	// A property of a made node that refers to other nodes: resolved once every node exists.
	struct DeferredNodePathProperties {
		Node *base = nullptr;
		StringName property;
		Variant value;
	};

	// One scene a node comes from and the node's record (or remap key) in it.
	struct PackState {
		Ref<SceneState> state;
		int32_t node = -1;
		PackState() {}
		PackState(const Ref<SceneState> &p_state, int32_t p_node) :
			state(p_state), node(p_node) {}
	};

	// Resources made local to one instantiation, by the resource they copy.
	typedef HashMap<Ref<Resource>, Ref<Resource>> ResourceRemap;

private:
	Vector<StringName> names;
	Vector<Variant> variants;
	Vector<NodePath> node_paths;
	Vector<NodePath> editable_instances;
	mutable HashMap<NodePath, int32_t> node_path_cache; // Record by path; see find_node_by_path.
	mutable HashMap<int32_t, int32_t> base_node_remap;	// Key here to record in the base state.
	int32_t base_scene_idx = -1;
	Vector<NodeData> nodes;
	Vector<ConnectionData> connections;
	String path;
	uint64_t modified_time = 0;

	// Packing's working maps; see packed_scene_pack.cpp.
	struct PackMaps;
	Error _pack_node(Node *p_owner, Node *p_node, int32_t p_parent_idx, PackMaps &p_maps);
	Error _parse_connections(Node *p_owner, Node *p_node, PackMaps &p_maps);
	static int32_t _name_index(const StringName &p_name, PackMaps &p_maps);
	static int32_t _variant_index(const Variant &p_value, PackMaps &p_maps);
	static int32_t _node_path_index(Node *p_node, PackMaps &p_maps);

	// Whether an Array, or a Dictionary's keys or values, hold a resource local to the scene.
	static bool _has_local_resource_in(const Variant &p_value);
	// Fills node_path_cache from the records (keys as paths from the root).
	void _build_node_path_cache() const;

	// The path of a node reference (record or node_paths entry); empty when out of range.
	NodePath _reference_path(int32_t p_ref) const;
	PackedStringArray _get_node_groups_as_strings(int32_t p_idx) const;

protected:
	static void _bind_methods();

public:
	// --- Builder: append and return what was appended ---
	int32_t add_name(const StringName &p_name);
	int32_t add_value(const Variant &p_value);
	int32_t add_node_path(const NodePath &p_path); // Returned with FLAG_PATH_INDEX.
	int32_t add_node(int32_t p_parent, int32_t p_owner, int32_t p_type, int32_t p_name, int32_t p_instance, int32_t p_index);
	void add_node_property(int32_t p_node, int32_t p_name, int32_t p_value, bool p_deferred_node_path = false);
	void add_node_group(int32_t p_node, int32_t p_group);
	void add_editable_instance(const NodePath &p_path);
	void add_connection(int32_t p_from, int32_t p_to, int32_t p_signal, int32_t p_method, int32_t p_flags, int32_t p_unbinds, const Vector<int32_t> &p_binds);
	void set_base_scene(int32_t p_idx);
	void set_path(const String &p_path) { path = p_path; }
	String get_path() const { return path; }

	// --- Maintenance ---
	void set_bundled_scene(const Dictionary &p_dictionary);
	Dictionary get_bundled_scene() const;
	void clear();
	Error copy_from(const Ref<SceneState> &p_scene_state);
	Ref<SceneState> get_base_state() const;
	// The node key of a path from the root: a record index, or a key at or above the record
	// count for a node that only the base scene records. -1 when unknown.
	int32_t find_node_by_path(const NodePath &p_node) const;
	bool has_stored_connection(const NodePath &p_node_from, const StringName &p_signal, const NodePath &p_node_to, const StringName &p_method, bool p_no_inheritance = false) const;
	virtual void set_modified_time(uint64_t p_time) { modified_time = p_time; }
	uint64_t get_modified_time() const { return modified_time; }

	// The record tables, for readers and writers of stored scenes and for tests.
	const Vector<StringName> &get_names() const { return names; }
	const Vector<Variant> &get_variants() const { return variants; }
	const Vector<NodePath> &get_node_paths() const { return node_paths; }
	const Vector<NodeData> &get_nodes() const { return nodes; }
	const Vector<ConnectionData> &get_connections() const { return connections; }
	int32_t get_base_scene_idx() const { return base_scene_idx; }
	// Fills the path cache; nothing here builds it from the records (a loader may).
	void set_node_path_cache(const NodePath &p_path, int32_t p_idx) { node_path_cache[p_path] = p_idx; }

	// --- Packing and instantiation ---
	Error pack(Node *p_scene);
	Node *instantiate(GenEditState p_edit_state) const;
	static bool has_scene_local_resource(const Array &p_array);
	static Ref<Resource> get_remap_resource(const Ref<Resource> &p_resource, ResourceRemap &r_remap_cache, const Ref<Resource> &p_fallback, Node *p_for_scene);
	Variant get_local_resource(const Variant &p_value, const NodeData &p_node_data, ResourceRemap &r_resources_local_to_sub_scene, Node *p_node, const StringName &p_sname, ResourceRemap &r_resources_local_to_scene, int32_t p_i, Node **r_ret_nodes, GenEditState p_edit_state) const;
	Array localize_array_resources(const Array &p_array, const NodeData &p_node_data, ResourceRemap &r_resources_local_to_sub_scene, Node *p_node, const StringName &p_sname, ResourceRemap &r_resources_local_to_scene, int32_t p_i, Node **r_ret_nodes, GenEditState p_edit_state) const;
	Dictionary localize_dictionary_resources(const Dictionary &p_dictionary, const NodeData &p_node_data, ResourceRemap &r_resources_local_to_sub_scene, Node *p_node, const StringName &p_sname, ResourceRemap &r_resources_local_to_scene, int32_t p_i, Node **r_ret_nodes, GenEditState p_edit_state) const;

	// --- Node queries (bad indices report and answer the empty value) ---
	int32_t get_node_count() const { return nodes.size(); }
	StringName get_node_type(int32_t p_idx) const;
	StringName get_node_name(int32_t p_idx) const;
	NodePath get_node_path(int32_t p_idx, bool p_for_parent = false) const;
	NodePath get_node_owner_path(int32_t p_idx) const;
	bool is_node_instance_placeholder(int32_t p_idx) const;
	String get_node_instance_placeholder(int32_t p_idx) const;
	Ref<PackedScene> get_node_instance(int32_t p_idx) const;
	Vector<StringName> get_node_groups(int32_t p_idx) const;
	int32_t get_node_index(int32_t p_idx) const;
	int32_t get_node_property_count(int32_t p_idx) const;
	StringName get_node_property_name(int32_t p_idx, int32_t p_prop) const;
	Variant get_node_property_value(int32_t p_idx, int32_t p_prop) const;
	Vector<String> get_node_deferred_nodepath_properties(int32_t p_idx) const;

	// --- Connection queries ---
	int32_t get_connection_count() const { return connections.size(); }
	NodePath get_connection_source(int32_t p_idx) const;
	StringName get_connection_signal(int32_t p_idx) const;
	NodePath get_connection_target(int32_t p_idx) const;
	StringName get_connection_method(int32_t p_idx) const;
	int32_t get_connection_flags(int32_t p_idx) const;
	int32_t get_connection_unbinds(int32_t p_idx) const;
	Array get_connection_binds(int32_t p_idx) const;

	// --- Lookups that fall through to the base scene ---
	Vector<NodePath> get_editable_instance_paths() const { return editable_instances; }
	Variant get_property_value(int32_t p_node, const StringName &p_property, bool &r_found, bool &r_node_deferred) const;
	bool is_node_in_group(int32_t p_node, const StringName &p_group) const;
	bool is_connection(int32_t p_node, const StringName &p_signal, int32_t p_to_node, const StringName &p_to_method) const;

	SceneState();
};

class PackedScene : public Resource {
	VXCLASS(PackedScene, Resource);

public:
	// Records "scn" as the extension of binary scenes, so that they load by path.
	static void custom_data_hook();

private:
	Ref<SceneState> state; // Never null.

	void _set_bundled_scene(const Dictionary &p_scene);
	Dictionary _get_bundled_scene() const;

protected:
	static void _bind_methods();

public:
	enum GenEditState {
		GEN_EDIT_STATE_DISABLED,
		GEN_EDIT_STATE_INSTANCE,
		GEN_EDIT_STATE_MAIN,
		GEN_EDIT_STATE_MAIN_INHERITED,
	};

	Error pack(Node *p_scene);
	// The new tree's root, owned by the caller; null on failure or for an editor edit state.
	Node *instantiate(GenEditState p_edit_state = GEN_EDIT_STATE_DISABLED) const;
	bool can_instantiate() const;
	Ref<SceneState> get_state() const { return state; }
	void clear() { state->clear(); }

	String get_default_extension() const override { return "scn"; }
	bool editor_can_reload_from_file() override { return false; }
	void reset_state() override;
	void reload_from_file() override;
	void set_path(const String &p_path, bool p_take_over = false) override;
	void set_path_cache(const String &p_path) override;
	void set_last_modified_time(uint64_t p_time) { state->set_modified_time(p_time); }

	// Fills the slots through which the scene layer below this class reaches packed scenes
	// (scene changes, node duplication); called once when the class registers.
	static void install_scene_hooks();

	PackedScene();
};
