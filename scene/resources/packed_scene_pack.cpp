// Packing a live node tree into a scene state.
//
// Two walks over the tree: the node pass records the nodes the root owns (class, name,
// stored properties that differ from their defaults, persistent groups), then the
// connection pass records the persistent connections. Names, values and node paths are
// interned into insertion-ordered maps during the walks, so each table lists every distinct
// entry once in order of first use, and the tables are written from the maps at the end.
//
// A node that comes from an instanced or inherited scene stores only what differs from that
// scene: its "states stack" lists the (scene state, record) pairs that describe it in the
// scenes it comes from, and the defaults and groups are looked up there first.

#include "core/io/resource_loader.h"
#include "core/math/math_funcs.h"
#include "core/object/class_db.h"
#include "core/templates/hash_set.h"
#include "core/templates/local_vector.h"
#include "core/variant/array.h"
#include "core/variant/callable_bind.h"
#include "scene/main/missing_node.h"
#include "scene/main/node.h"
#include "scene/resources/packed_scene.h"
#include "scene/resources/packed_scene_internal.h"

// Turns a live node tree into the records and tables of a scene state. pack() creates these maps
// and passes them through _pack_node and then _parse_connections; a new key gets the map's current
// size as its index, so an index written into a record stays valid while the maps grow. node_map
// gains an entry when _pack_node saves a node, and _parse_connections reads it to choose between a
// record index and a flagged path, so the node walk must finish first. The names, variants and
// node_paths tables are filled after both walks succeed; a failure clears the state.
struct SceneState::PackMaps {
	HashMap<StringName, int32_t> name_map;
	HashMap<Variant, int32_t, VariantHasher, VariantComparator> variant_map;
	HashMap<Node *, int32_t> node_map;
	HashMap<Node *, int32_t> nodepath_map;
};

namespace {

typedef Vector<SceneState::PackState> PackStateStack;

// Appends the records of the node at p_path in the state and in its base scenes, nearest
// first; true when any holds it.
bool collect_state_chain(const Ref<SceneState> &p_state, const NodePath &p_path, PackStateStack &r_chain) {
	bool found = false;
	Ref<SceneState> state = p_state;
	for (int32_t depth = 0; state.is_valid() && depth < 64; depth++) {
		// p_path is used unchanged on each level, so it must be relative to the root that the
		// whole chain shares. A level without the node does not end the climb, since a base
		// further down may still hold it.
		const int32_t idx = state->get_node_count() > 0 ? state->find_node_by_path(p_path) : -1;
		if (idx >= 0) {
			r_chain.push_back(SceneState::PackState(state, idx));
			found = true;
		}
		state = state->get_base_state();
	}
	return found;
}

// The (state, record) pairs that describe a node in the scenes it comes from, outermost
// first: the scene nearest the packed root overrides the ones it instances, and a scene
// overrides the scene it inherits. r_instantiated_by_owner is false when the root's own
// inherited scene holds the node.
PackStateStack collect_node_states(Node *p_node, Node *p_root, bool &r_instantiated_by_owner) {
	r_instantiated_by_owner = true;
	LocalVector<PackStateStack> groups; // Innermost scene first.
	// Follows owners, not parents, so each step lands on the root of the next enclosing scene. For
	// a node C in instance B, itself inside instance A of the packed root, the groups come out as
	// B's chain, A's chain, then the root's inherited chain.
	for (Node *n = p_node; n != nullptr; n = n->get_owner()) {
		if (n == p_root) {
			const Ref<SceneState> inherited = p_root->get_inherited_scene_state();
			PackStateStack chain;
			if (inherited.is_valid() && collect_state_chain(inherited, p_root->get_path_to(p_node), chain)) {
				// Tells _pack_node that the node comes with the inherited scene, so it gets no
				// instance reference and no record unless something on it changed.
				r_instantiated_by_owner = false;
				groups.push_back(chain);
			}
			break;
		}
		if (!n->get_scene_file_path().is_empty()) {
			const Ref<SceneState> instanced = n->get_instanced_scene_state();
			PackStateStack chain;
			if (instanced.is_valid() && collect_state_chain(instanced, n->get_path_to(p_node), chain)) {
				groups.push_back(chain);
			}
		}
	}
	PackStateStack stack;
	// Reverses the groups while each chain keeps its nearest-first order. The cast comes before
	// the subtraction so that an empty list starts at -1 and skips the loop.
	for (int32_t g = int32_t(groups.size()) - 1; g >= 0; g--) {
		stack.append_array(groups[g]);
	}
	return stack;
}

// What a property of the node is when nothing is stored for it here: the value a source
// scene stores, else the class's default.
Variant property_default_value(const Node *p_node, const StringName &p_property, const PackStateStack &p_states, bool &r_valid) {
	// The first hit wins, which is why the stack has to be ordered outermost first.
	for (const SceneState::PackState &ps : p_states) {
		bool found = false;
		bool deferred = false;
		const Variant value = ps.state->get_property_value(ps.node, p_property, found, deferred);
		if (found) {
			r_valid = true;
			return value;
		}
	}
	// When ClassDB knows no default either, r_valid stays false and _pack_node stores the
	// property, having nothing to compare it with.
	r_valid = false;
	return ClassDB::get_property_default_value(p_node->get_class_name(), p_property, &r_valid);
}

// Equal for storage purposes: same type and value. Floats get a little slack so that a
// value that went through single precision is not stored again.
bool values_differ(const Variant &p_a, const Variant &p_b) {
	// The slack covers a bare pair of floats; floats inside arrays or vectors go through
	// hash_compare.
	if (p_a.get_type() == Variant::FLOAT && p_b.get_type() == Variant::FLOAT) {
		return !Math::is_equal_approx(double(p_a), double(p_b));
	}
	return !p_a.hash_compare(p_b);
}

// The pinned property names that are still stored properties; prunes the node's metadata.
Array pinned_storable_properties(Node *p_node) {
	Array pinned = p_node->get_meta("_edit_pinned_properties_", Array());
	if (pinned.is_empty()) {
		return Array();
	}
	HashSet<StringName> storable;
	List<PropertyInfo> plist;
	p_node->get_property_list(&plist);
	for (const PropertyInfo &pi : plist) {
		if (pi.usage & PROPERTY_USAGE_STORAGE) {
			storable.insert(pi.name);
		}
	}
	// The index stands still after a removal because the next entry slides into its place: with
	// [a, x, b] and x no longer stored, x goes at index 1 and b is then tested at index 1.
	for (int32_t i = 0; i < pinned.size();) {
		if (storable.has(StringName(pinned[i]))) {
			i++;
		} else {
			pinned.remove_at(i);
		}
	}
	if (pinned.is_empty()) {
		p_node->remove_meta("_edit_pinned_properties_");
	}
	return pinned;
}

// Reads "type/hint" or "type" from the front of a hint-string part.
void parse_element_part(const String &p_part, int32_t &r_type, int32_t &r_hint) {
	const int32_t slash = p_part.find("/");
	// "2/7" gives type 2 and hint 7, while "2" gives type 2 and hint -1, which is_node_part does
	// not accept as a node hint.
	if (slash >= 0) {
		r_type = p_part.substr(0, slash).to_int();
		r_hint = p_part.substr(slash + 1).to_int();
	} else {
		r_type = p_part.to_int();
		r_hint = -1;
	}
}

bool is_node_part(int32_t p_type, int32_t p_hint) {
	return p_type == Variant::OBJECT && p_hint == PROPERTY_HINT_NODE_TYPE;
}

// The path runs from the node that holds the property, not from the packed root. A value that is
// not a live node comes back unchanged, so callers can pass mixed container entries through it.
Variant node_as_path(const Node *p_from, const Variant &p_value) {
	const Node *n = packed_scene_internal::object_as<Node>(p_value);
	return n != nullptr ? Variant(p_from->get_path_to(n)) : p_value;
}

Node *common_ancestor(Node *p_a, Node *p_b) {
	// Node::is_ancestor_of is false for the node itself, hence the separate equality test: when
	// p_a is p_b or its ancestor, p_a itself is the answer. Nodes in separate trees have no common
	// ancestor and give null.
	for (Node *a = p_a; a != nullptr; a = a->get_parent()) {
		if (a == p_b || a->is_ancestor_of(p_b)) {
			return a;
		}
	}
	return nullptr;
}

// Signals by id, then by name: the order connections are stored in.
struct SignalOrder {
	bool operator()(const MethodInfo &p_a, const MethodInfo &p_b) const {
		if (p_a.id != p_b.id) {
			return p_a.id < p_b.id;
		}
		// Signals with equal ids are compared by spelling, so their order stays the same from one
		// run to the next.
		return String(p_a.name) < String(p_b.name);
	}
};

} // namespace

// Starting from an empty map, "Root" gets 0, "Child" gets 1, and a second "Root" gets 0 again.
// Nothing is ever erased from the map, otherwise its size could hand out an index already in use.
int32_t SceneState::_name_index(const StringName &p_name, PackMaps &p_maps) {
	if (const int32_t *idx = p_maps.name_map.getptr(p_name)) {
		return *idx;
	}
	const int32_t idx = p_maps.name_map.size();
	p_maps.name_map.insert(p_name, idx);
	return idx;
}

int32_t SceneState::_variant_index(const Variant &p_value, PackMaps &p_maps) {
	if (const int32_t *idx = p_maps.variant_map.getptr(p_value)) {
		return *idx;
	}
	const int32_t idx = p_maps.variant_map.size();
	p_maps.variant_map.insert(p_value, idx);
	return idx;
}

// Keeps the node itself as the key; pack() works out the path at the end, so the tree must not
// change during the walks.
int32_t SceneState::_node_path_index(Node *p_node, PackMaps &p_maps) {
	if (const int32_t *idx = p_maps.nodepath_map.getptr(p_node)) {
		return *idx;
	}
	const int32_t idx = p_maps.nodepath_map.size();
	p_maps.nodepath_map.insert(p_node, idx);
	return idx;
}

// Looks into containers only; a resource held directly gives false. _pack_node stores a container
// with a scene-local resource even if it equals the default.
bool SceneState::_has_local_resource_in(const Variant &p_value) {
	if (p_value.get_type() == Variant::ARRAY) {
		return has_scene_local_resource(p_value);
	}
	if (p_value.get_type() == Variant::DICTIONARY) {
		const Dictionary d = p_value;
		return has_scene_local_resource(d.values()) || has_scene_local_resource(d.keys());
	}
	return false;
}

// p_parent_idx is -1 for the root, the parent's record index, or PARENT_NOT_SAVED when the parent
// got no record. The record is added before the children are visited, so a parent's index is
// always lower than its child's, as get_node_path expects.
Error SceneState::_pack_node(Node *p_owner, Node *p_node, int32_t p_parent_idx, PackMaps &p_maps) {
	// Nodes of another scene that is not editable here, and nodes without owner, belong to
	// no record of this scene.
	if (p_node != p_owner && p_node->get_owner() != p_owner && !p_owner->is_editable_instance(p_node->get_owner())) {
		// Returning here drops the whole subtree, because the recursion into the children is at
		// the end.
		return OK;
	}

	bool is_editable_instance = false;
	if (p_node != p_owner && !p_node->get_scene_file_path().is_empty() && p_owner->is_editable_instance(p_node)) {
		// The list takes the path of the editable instance's root alone; nodes inside it just get
		// the flag, which later makes their type TYPE_INSTANTIATED.
		editable_instances.push_back(p_owner->get_path_to(p_node));
		is_editable_instance = true;
	} else if (p_node->get_owner() != nullptr && p_owner->is_ancestor_of(p_node->get_owner()) && p_owner->is_editable_instance(p_node->get_owner())) {
		is_editable_instance = true;
	}

	NodeData nd;
	nd.name = _name_index(p_node->get_name(), p_maps);
	nd.instance = -1;

	const bool root_inherits = p_owner->get_inherited_scene_state().is_valid();
	// Without an inherited scene, nodes owned by the root and placed directly among its own nodes
	// need no position: the records already follow child order. Elsewhere siblings may come from
	// another scene, so the child position is stored, counting internal children.
	if (p_node == p_owner || (!root_inherits && p_node->get_owner() == p_owner && (p_node->get_parent() == p_owner || p_node->get_parent()->get_owner() == p_owner))) {
		nd.index = -1;
	} else {
		nd.index = p_node->get_index(true);
	}

	bool instantiated_by_owner = true;
	const PackStateStack states_stack = collect_node_states(p_node, p_owner, instantiated_by_owner);

	// A scene file path alone is not enough: a nested instance owned by another scene, or one that
	// arrives with the inherited scene, is already instanced there.
	if (!p_node->get_scene_file_path().is_empty() && p_node->get_owner() == p_owner && instantiated_by_owner) {
		if (p_node->get_scene_instance_load_placeholder()) {
			// A placeholder keeps the scene's path as a string, flagged in the index, and the
			// scene is not loaded.
			nd.instance = _variant_index(p_node->get_scene_file_path(), p_maps) | FLAG_INSTANCE_PLACEHOLDER;
		} else {
			// With the cache reused, two instances of one scene resolve to the same object and so
			// share one entry in the variants table. A scene that cannot be loaded aborts the
			// whole pack.
			const Ref<PackedScene> instance = ResourceLoader::load(p_node->get_scene_file_path(), "", ResourceFormatLoader::CACHE_MODE_REUSE);
			if (instance.is_null()) {
				return ERR_CANT_OPEN;
			}
			nd.instance = _variant_index(Variant(instance.ptr()), p_maps);
		}
	}

	// Properties.
	const Array pinned = pinned_storable_properties(p_node);
	const Dictionary missing_resources = p_node->get_meta("_missing_resources", Dictionary());
	List<PropertyInfo> plist;
	// Read after the pin list was pruned, because metadata shows up here as "metadata/..."
	// properties and an emptied pin list should no longer be among them.
	p_node->get_property_list(&plist);
	for (const PropertyInfo &pi : plist) {
		if (!(pi.usage & PROPERTY_USAGE_STORAGE) && !missing_resources.has(pi.name)) {
			continue;
		}
		// This bookkeeping is not stored itself; its entries replace the empty values of the
		// properties they name.
		if (pi.name == "metadata/_missing_resources") {
			continue;
		}
		if (!states_stack.is_empty() && (pi.usage & PROPERTY_USAGE_NO_INSTANCE_STATE)) {
			continue;
		}

		const StringName name = pi.name;
		Variant value = p_node->get(name);
		bool node_ref = false;

		if (pi.type == Variant::OBJECT && pi.hint == PROPERTY_HINT_NODE_TYPE) {
			if (value.get_type() == Variant::OBJECT && value.get_live_object() != nullptr) {
				node_ref = true;
				value = node_as_path(p_node, value);
			}
			// A null reference, or an object that is no node, has not become a path and is left
			// out.
			if (value.get_type() != Variant::NODE_PATH) {
				continue;
			}
		} else if (pi.type == Variant::OBJECT && missing_resources.has(name)) {
			const Ref<Resource> res = packed_scene_internal::as_resource(value);
			if (res.is_null()) {
				value = missing_resources[name];
			}
		} else if (pi.type == Variant::ARRAY && pi.hint == PROPERTY_HINT_TYPE_STRING) {
			const int32_t colon = pi.hint_string.find(":");
			if (colon >= 0) {
				int32_t type = 0;
				int32_t hint = -1;
				parse_element_part(pi.hint_string.substr(0, colon), type, hint);
				if (is_node_part(type, hint) && value.get_type() == Variant::ARRAY) {
					node_ref = true;
					const Array source = value;
					// Array is a shared reference, so the paths go into a new one; converting in
					// place would overwrite the live node's property.
					Array paths;
					for (int32_t i = 0; i < source.size(); i++) {
						paths.push_back(node_as_path(p_node, source[i]));
					}
					value = paths;
				}
			}
		} else if (pi.type == Variant::DICTIONARY && pi.hint == PROPERTY_HINT_TYPE_STRING) {
			// The key's type sits before the first colon and the value's between the semicolon and
			// the next colon. For "4:;9/7:Foo" the key part is "4" (type 4, hint -1) and the value
			// part "9/7" (type 9, hint 7).
			const int32_t semicolon = pi.hint_string.find(";");
			if (semicolon >= 0) {
				const String key_part = pi.hint_string.get_slice(":", 0);
				const String after = pi.hint_string.substr(semicolon + 1);
				const String value_part = after.get_slice(":", 0);
				int32_t key_type = 0, key_hint = -1, value_type = 0, value_hint = -1;
				parse_element_part(key_part, key_type, key_hint);
				parse_element_part(value_part, value_type, value_hint);
				const bool keys_are_nodes = is_node_part(key_type, key_hint);
				const bool values_are_nodes = is_node_part(value_type, value_hint);
				if ((keys_are_nodes || values_are_nodes) && value.get_type() == Variant::DICTIONARY) {
					node_ref = true;
					const Dictionary source = value;
					Dictionary paths;
					const Array keys = source.keys();
					for (int32_t i = 0; i < keys.size(); i++) {
						const Variant key = keys[i];
						const Variant v = source[key];
						paths[keys_are_nodes ? node_as_path(p_node, key) : key] = values_are_nodes ? node_as_path(p_node, v) : v;
					}
					value = paths;
				}
			}
		}

		// A pinned property is stored even when it equals its default. Both string types are tried
		// because the list may hold either.
		if (!pinned.has(String(name)) && !pinned.has(name)) {
			bool valid = false;
			const Variant default_value = property_default_value(p_node, name, states_stack, valid);
			// The comparison comes after node references were turned into paths, since source
			// scenes store them as paths too.
			if (valid && !values_differ(value, default_value) && !_has_local_resource_in(value)) {
				continue;
			}
		}

		NodeData::Property prop;
		// The flag shares the integer with the name index, so readers must mask with
		// PROPERTY_NAME_MASK before using it on the names table.
		prop.name = _name_index(name, p_maps) | (node_ref ? int32_t(FLAG_PROPERTY_NODE_REF) : 0);
		prop.value = _variant_index(value, p_maps);
		nd.properties.push_back(prop);
	}

	// Groups.
	List<Node::GroupInfo> groups;
	p_node->get_groups(&groups);
	for (const Node::GroupInfo &gi : groups) {
		if (!gi.persistent) {
			continue;
		}
		bool held = false;
		for (const PackState &ps : states_stack) {
			if (ps.state->is_node_in_group(ps.node, gi.name)) {
				held = true;
				break;
			}
		}
		if (!held) {
			nd.groups.push_back(_name_index(gi.name, p_maps));
		}
	}

	// 0 is the root's record, which is always saved and always first. The root itself and nodes
	// owned by an editable instance get -1.
	nd.owner = (p_node != p_owner && p_node->get_owner() == p_owner) ? 0 : -1;

	if (!states_stack.is_empty() || is_editable_instance) {
		nd.type = TYPE_INSTANTIATED;
	} else if (const MissingNode *missing = Object::cast_to<MissingNode>(p_node)) {
		nd.type = _name_index(missing->get_original_class(), p_maps);
	} else {
		nd.type = _name_index(p_node->get_class(), p_maps);
	}

	// A node inside an editable instance with no changed property and no new group gets no record,
	// whereas a node this scene adds is saved even if everything is at its default.
	const bool save_node = !nd.properties.is_empty() || !nd.groups.is_empty() || p_node == p_owner || (p_node->get_owner() == p_owner && instantiated_by_owner);

	int32_t children_parent = PARENT_NOT_SAVED;
	if (save_node) {
		const int32_t idx = nodes.size();
		p_maps.node_map[p_node] = idx;
		if (p_parent_idx == PARENT_NOT_SAVED) {
			// Suppose Root (record 0) holds editable instance A (record 1), with an unchanged B
			// inside it and a changed C under B. B gets no record, so C receives PARENT_NOT_SAVED
			// and refers to its parent through the path entry for "A/B".
			nd.parent = FLAG_PATH_INDEX | _node_path_index(p_node->get_parent(), p_maps);
		} else {
			nd.parent = p_parent_idx;
		}
		nodes.push_back(nd);
		children_parent = idx;
	}

	for (int32_t i = 0; i < p_node->get_child_count(true); i++) {
		const Error err = _pack_node(p_owner, p_node->get_child(i, true), children_parent, p_maps);
		if (err != OK) {
			return err;
		}
	}
	return OK;
}

Error SceneState::_parse_connections(Node *p_owner, Node *p_node, PackMaps &p_maps) {
	// Unlike _pack_node, this lets nodes without an owner through, so their children are still
	// visited.
	if (p_node != p_owner && p_node->get_owner() != nullptr && p_node->get_owner() != p_owner && !p_owner->is_editable_instance(p_node->get_owner())) {
		return OK;
	}

	// Most nodes connect nothing: their signal list is not worth building.
	List<Object::Connection> outgoing;
	p_node->get_outgoing_connections(&outgoing);
	List<MethodInfo> signals;
	if (!outgoing.is_empty()) {
		p_node->get_signal_list(&signals);
	}
	LocalVector<MethodInfo> sorted_signals;
	for (const MethodInfo &mi : signals) {
		sorted_signals.push_back(mi);
	}
	sorted_signals.sort_custom<SignalOrder>();

	for (const MethodInfo &signal : sorted_signals) {
		List<Object::Connection> conns;
		p_node->get_signal_connection_list(signal.name, &conns);
		LocalVector<Object::Connection> sorted_conns;
		for (const Object::Connection &c : conns) {
			sorted_conns.push_back(c);
		}
		sorted_conns.sort();

		for (const Object::Connection &c : sorted_conns) {
			if (!(c.flags & Object::CONNECT_PERSIST)) {
				continue;
			}
			Node *target = Object::cast_to<Node>(c.callable.get_object());
			if (target == nullptr) {
				continue;
			}

			Vector<Variant> binds;
			int32_t unbinds = 0;
			Callable base_callable;
			// A bind or unbind wrapper is taken apart so that its arguments or count are stored
			// beside the plain method name.
			if (!c.callable.is_custom()) {
				base_callable = c.callable;
			} else if (const CallableCustomBind *ccb = dynamic_cast<const CallableCustomBind *>(c.callable.get_custom())) {
				binds = ccb->get_binds();
				base_callable = ccb->get_callable();
			} else if (const CallableCustomUnbind *ccu = dynamic_cast<const CallableCustomUnbind *>(c.callable.get_custom())) {
				unbinds = ccu->get_unbinds();
				base_callable = ccu->get_callable();
			}
			const StringName method = base_callable.is_null() ? StringName() : base_callable.get_method();

			Node *common_parent = common_ancestor(target, p_node);
			ERR_CONTINUE(!common_parent);
			// Stored paths are relative to a scene's root, so an ancestor that is not one is
			// swapped for its owner.
			if (common_parent != p_owner && common_parent->get_scene_file_path().is_empty()) {
				common_parent = common_parent->get_owner();
			}

			// Skip what a source scene already connects.
			bool exists = false;
			// Compares by path, moving outward from the scene that encloses both ends. A
			// connection from A/B to A/C made in A's own scene is found at A as "B" to "C".
			for (Node *cp = common_parent; cp != nullptr && !exists; cp = cp->get_owner()) {
				const Ref<SceneState> ps = cp == p_owner ? p_owner->get_inherited_scene_state() : cp->get_instanced_scene_state();
				if (ps.is_valid() && ps->has_stored_connection(cp->get_path_to(p_node), signal.name, cp->get_path_to(target), method)) {
					exists = true;
				}
				if (cp == p_owner) {
					break;
				}
			}
			// Second check, starting at the emitting node and matching by record: is_connection
			// also follows nodes that a state maps to its base.
			for (Node *nl = p_node; nl != nullptr && !exists; nl = nl->get_owner()) {
				Ref<SceneState> state;
				if (nl == p_owner) {
					state = p_owner->get_inherited_scene_state();
				} else if (!nl->get_scene_file_path().is_empty()) {
					state = nl->get_instanced_scene_state();
				}
				if (state.is_valid() && state->get_node_count() > 0) {
					const int32_t from_node = state->find_node_by_path(nl->get_path_to(p_node));
					const int32_t to_node = state->find_node_by_path(nl->get_path_to(target));
					if (from_node >= 0 && to_node >= 0 && state->is_connection(from_node, signal.name, to_node, method)) {
						exists = true;
					}
				}
				if (nl == p_owner) {
					break;
				}
			}
			if (exists) {
				continue;
			}

			ConnectionData cd;
			// Nodes without a record, such as unchanged ones in an editable instance, are named by
			// path instead.
			const int32_t *from_idx = p_maps.node_map.getptr(p_node);
			cd.from = from_idx != nullptr ? *from_idx : (FLAG_PATH_INDEX | _node_path_index(p_node, p_maps));
			const int32_t *to_idx = p_maps.node_map.getptr(target);
			cd.to = to_idx != nullptr ? *to_idx : (FLAG_PATH_INDEX | _node_path_index(target, p_maps));
			cd.method = _name_index(method, p_maps);
			cd.signal = _name_index(signal.name, p_maps);
			// Flags of 18 are stored as 2.
			cd.flags = int32_t(c.flags & ~packed_scene_internal::CONNECT_INHERITED);
			cd.unbinds = unbinds;
			for (const Variant &b : binds) {
				cd.binds.push_back(_variant_index(b, p_maps));
			}
			connections.push_back(cd);
		}
	}

	for (int32_t i = 0; i < p_node->get_child_count(true); i++) {
		const Error err = _parse_connections(p_owner, p_node->get_child(i, true), p_maps);
		if (err != OK) {
			return err;
		}
	}
	return OK;
}

Error SceneState::pack(Node *p_scene) {
	ERR_FAIL_NULL_V(p_scene, ERR_INVALID_PARAMETER);
	clear();

	PackMaps maps;
	const Ref<SceneState> inherited = p_scene->get_inherited_scene_state();
	if (inherited.is_valid()) {
		const Ref<PackedScene> base = ResourceLoader::load(inherited->get_path(), "", ResourceFormatLoader::CACHE_MODE_REUSE);
		if (base.is_valid()) {
			// The maps are still empty here, so the base scene takes entry 0 of the variants
			// table.
			base_scene_idx = _variant_index(Variant(base.ptr()), maps);
		}
	}

	Error err = _pack_node(p_scene, p_scene, -1, maps);
	if (err != OK) {
		// Has to come before the macro, which returns; the caller is left with an empty state
		// instead of a partial one.
		clear();
		ERR_FAIL_V(err);
	}
	err = _parse_connections(p_scene, p_scene, maps);
	if (err != OK) {
		clear();
		ERR_FAIL_V(err);
	}

	names.resize(maps.name_map.size());
	// Each map's values run from 0 to its size minus one without gaps, so every slot of the
	// resized table is written.
	for (const auto &kv : maps.name_map) {
		names.set(kv.value, kv.key);
	}
	variants.resize(maps.variant_map.size());
	for (const auto &kv : maps.variant_map) {
		variants.set(kv.value, kv.key);
	}
	node_paths.resize(maps.nodepath_map.size());
	for (const auto &kv : maps.nodepath_map) {
		node_paths.set(kv.value, p_scene->get_path_to(kv.key));
	}
	return OK;
}
