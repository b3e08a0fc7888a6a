// Read operations over a scene state's records: names, paths and values per node and per
// connection, and the lookups by node key that fall through to the base scene.
//
// A state may come from a file, so an index stored inside a record is checked against its
// table before it is used: an out-of-range entry reads as the empty value, as if absent.

#include "core/variant/array.h"
#include "scene/resources/packed_scene.h"
#include "scene/resources/packed_scene_internal.h"

namespace {

// Decodes the records of a scene state back into names, paths and values. Accessors check the
// record number they are given with an error macro and then read the stored indices through this
// bounds-checked lookup, after masking off flag bits where a field carries them. Parent, owner and
// connection ends may be a record index or a flagged path entry, which _reference_path and
// get_node_path resolve. The property, group and connection lookups try this state's records first
// and then translate the node key through base_node_remap and ask the base state.
template <typename T>
T table_entry(const Vector<T> &p_table, int32_t p_index) {
	return p_index >= 0 && p_index < p_table.size() ? p_table[p_index] : T();
}

} // namespace

NodePath SceneState::_reference_path(int32_t p_ref) const {
	// PARENT_NOT_SAVED is tested before the flag so that this marker is never decoded as a path
	// entry. Otherwise 3 means the path of record 3, and FLAG_PATH_INDEX | 3 means entry 3 of
	// node_paths.
	if (p_ref < 0 || p_ref == PARENT_NOT_SAVED) {
		return NodePath();
	}
	if (p_ref & FLAG_PATH_INDEX) {
		return table_entry(node_paths, p_ref & FLAG_MASK);
	}
	const int32_t idx = p_ref & FLAG_MASK;
	return idx < nodes.size() ? get_node_path(idx) : NodePath();
}

StringName SceneState::get_node_type(int32_t p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, nodes.size(), StringName());
	// Such a node takes its class from the scene it comes from, so the field holds no name index;
	// callers see an empty name.
	if (nodes[p_idx].type == TYPE_INSTANTIATED) {
		return StringName();
	}
	return table_entry(names, nodes[p_idx].type);
}

StringName SceneState::get_node_name(int32_t p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, nodes.size(), StringName());
	return table_entry(names, nodes[p_idx].name & NAME_MASK);
}

NodePath SceneState::get_node_path(int32_t p_idx, bool p_for_parent) const {
	ERR_FAIL_INDEX_V(p_idx, nodes.size(), NodePath());

	const auto without_parent = [](int32_t p_parent) { return p_parent < 0 || p_parent == PARENT_NOT_SAVED; };
	// The root's path is "." and it has no parent path. A parent field of PARENT_NOT_SAVED is read
	// the same way.
	if (without_parent(nodes[p_idx].parent)) {
		return p_for_parent ? NodePath() : NodePath(".");
	}

	// Walks up the records. A stored parent must come before its child; the step count
	// bounds the walk should malformed data form a loop.
	Vector<StringName> sub_path;
	NodePath base_path;
	int32_t nidx = p_idx;
	// With records 0 (root), 1 ("A", parent 0) and 2 ("B", parent 1), record 2 collects B, then A,
	// then ".", giving "./A/B"; with p_for_parent its own name is left out, giving "./A".
	for (int32_t steps = 0; steps <= nodes.size(); steps++) {
		const NodeData &nd = nodes[nidx];
		if (without_parent(nd.parent)) {
			sub_path.insert(0, ".");
			break;
		}
		if (!p_for_parent || nidx != p_idx) {
			sub_path.insert(0, table_entry(names, nd.name & NAME_MASK));
		}
		// The rest of the way up is a stored path, so the walk ends: name "C" with parent entry
		// "A/B" becomes "A/B/C", without the leading ".".
		if (nd.parent & FLAG_PATH_INDEX) {
			base_path = table_entry(node_paths, nd.parent & FLAG_MASK);
			break;
		}
		nidx = nd.parent & FLAG_MASK;
		// A parent index past the table ends the walk with the names gathered so far.
		if (nidx >= nodes.size()) {
			break;
		}
	}

	// Runs backwards because each name is inserted at the front: for "A/B", B goes in first and A
	// ends up before it.
	for (int32_t i = base_path.get_name_count() - 1; i >= 0; i--) {
		sub_path.insert(0, base_path.get_name(i));
	}
	// Reached when the parent's path is asked for and its entry is out of range or has no names.
	if (sub_path.is_empty()) {
		return NodePath(".");
	}
	return NodePath(sub_path, false);
}

NodePath SceneState::get_node_owner_path(int32_t p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, nodes.size(), NodePath());
	return _reference_path(nodes[p_idx].owner);
}

bool SceneState::is_node_instance_placeholder(int32_t p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, nodes.size(), false);
	// The sign test must come first: -1, which stands for no instance, has every bit set and would
	// pass the flag test.
	return nodes[p_idx].instance >= 0 && (nodes[p_idx].instance & FLAG_INSTANCE_PLACEHOLDER);
}

String SceneState::get_node_instance_placeholder(int32_t p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, nodes.size(), String());
	if (!is_node_instance_placeholder(p_idx)) {
		return String();
	}
	return table_entry(variants, nodes[p_idx].instance & FLAG_MASK);
}

Ref<PackedScene> SceneState::get_node_instance(int32_t p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, nodes.size(), Ref<PackedScene>());
	const NodeData &nd = nodes[p_idx];
	// The node's own instance takes precedence. A placeholder gives null here, and its path is
	// read with get_node_instance_placeholder instead.
	if (nd.instance >= 0) {
		if (nd.instance & FLAG_INSTANCE_PLACEHOLDER) {
			return Ref<PackedScene>();
		}
		return packed_scene_internal::as_packed_scene(table_entry(variants, nd.instance & FLAG_MASK));
	}
	// A root without an instance of its own answers with the inherited scene, which is how a
	// caller learns of the base.
	if ((nd.parent < 0 || nd.parent == PARENT_NOT_SAVED) && base_scene_idx >= 0) {
		return packed_scene_internal::as_packed_scene(table_entry(variants, base_scene_idx));
	}
	return Ref<PackedScene>();
}

Vector<StringName> SceneState::get_node_groups(int32_t p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, nodes.size(), Vector<StringName>());
	Vector<StringName> groups;
	for (int32_t g : nodes[p_idx].groups) {
		// A bad index adds an empty name rather than being dropped, so the result has as many
		// entries as the record.
		groups.push_back(table_entry(names, g));
	}
	return groups;
}

PackedStringArray SceneState::_get_node_groups_as_strings(int32_t p_idx) const {
	PackedStringArray groups;
	for (const StringName &g : get_node_groups(p_idx)) {
		groups.push_back(g);
	}
	return groups;
}

int32_t SceneState::get_node_index(int32_t p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, nodes.size(), -1);
	return nodes[p_idx].index;
}

int32_t SceneState::get_node_property_count(int32_t p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, nodes.size(), -1);
	return nodes[p_idx].properties.size();
}

StringName SceneState::get_node_property_name(int32_t p_idx, int32_t p_prop) const {
	ERR_FAIL_INDEX_V(p_idx, nodes.size(), StringName());
	ERR_FAIL_INDEX_V(p_prop, nodes[p_idx].properties.size(), StringName());
	return table_entry(names, nodes[p_idx].properties[p_prop].name & PROPERTY_NAME_MASK);
}

Variant SceneState::get_node_property_value(int32_t p_idx, int32_t p_prop) const {
	ERR_FAIL_INDEX_V(p_idx, nodes.size(), Variant());
	ERR_FAIL_INDEX_V(p_prop, nodes[p_idx].properties.size(), Variant());
	return table_entry(variants, nodes[p_idx].properties[p_prop].value);
}

Vector<String> SceneState::get_node_deferred_nodepath_properties(int32_t p_idx) const {
	Vector<String> ret;
	ERR_FAIL_COND_V(p_idx < 0, ret);
	// Keys at or past the record count are not errors: they stand for nodes that base_node_remap
	// may map to the base scene. A node recorded here lists its own flagged properties and the
	// base is not asked.
	if (p_idx < nodes.size()) {
		for (const NodeData::Property &prop : nodes[p_idx].properties) {
			if (prop.name & FLAG_PROPERTY_NODE_REF) {
				ret.push_back(table_entry(names, prop.name & PROPERTY_NAME_MASK));
			}
		}
		return ret;
	}
	const int32_t *mapped = base_node_remap.getptr(p_idx);
	const Ref<SceneState> base = get_base_state();
	// Comparing with this keeps a state that is its own base from calling itself without end.
	if (mapped != nullptr && base.is_valid() && base.ptr() != this) {
		return base->get_node_deferred_nodepath_properties(*mapped);
	}
	return ret;
}

// --- Connections -----------------------------------------------------------------------------

NodePath SceneState::get_connection_source(int32_t p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, connections.size(), NodePath());
	return _reference_path(connections[p_idx].from);
}

NodePath SceneState::get_connection_target(int32_t p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, connections.size(), NodePath());
	return _reference_path(connections[p_idx].to);
}

StringName SceneState::get_connection_signal(int32_t p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, connections.size(), StringName());
	return table_entry(names, connections[p_idx].signal);
}

StringName SceneState::get_connection_method(int32_t p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, connections.size(), StringName());
	return table_entry(names, connections[p_idx].method);
}

int32_t SceneState::get_connection_flags(int32_t p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, connections.size(), -1);
	return connections[p_idx].flags;
}

int32_t SceneState::get_connection_unbinds(int32_t p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, connections.size(), -1);
	return connections[p_idx].unbinds;
}

Array SceneState::get_connection_binds(int32_t p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, connections.size(), Array());
	Array binds;
	for (int32_t b : connections[p_idx].binds) {
		// An unreadable value becomes null, so the arguments after it keep their positions.
		binds.push_back(table_entry(variants, b));
	}
	return binds;
}

bool SceneState::has_stored_connection(const NodePath &p_node_from, const StringName &p_signal, const NodePath &p_node_to, const StringName &p_method, bool p_no_inheritance) const {
	// Bounded by a depth limit: a base chain read from files might loop.
	Ref<SceneState> held(const_cast<SceneState *>(this));
	for (int32_t depth = 0; held.is_valid() && depth < 64; depth++) {
		const SceneState *ss = held.ptr();
		for (const ConnectionData &c : ss->connections) {
			// Matches by resolved path and name, because record and table indices mean something
			// different in each state of the chain.
			if (ss->_reference_path(c.from) == p_node_from && table_entry(ss->names, c.signal) == p_signal &&
					ss->_reference_path(c.to) == p_node_to && table_entry(ss->names, c.method) == p_method) {
				return true;
			}
		}
		// With p_no_inheritance the loop ends after this state's own connections.
		if (p_no_inheritance) {
			break;
		}
		held = ss->get_base_state();
	}
	return false;
}

// --- Lookups through the base scene ----------------------------------------------------------

Variant SceneState::get_property_value(int32_t p_node, const StringName &p_property, bool &r_found, bool &r_node_deferred) const {
	// Both outputs are cleared first, so the error return and a miss leave them false.
	r_found = false;
	r_node_deferred = false;
	ERR_FAIL_COND_V(p_node < 0, Variant());

	if (p_node < nodes.size()) {
		for (const NodeData::Property &prop : nodes[p_node].properties) {
			if (table_entry(names, prop.name & PROPERTY_NAME_MASK) == p_property) {
				r_found = true;
				// True means the value is a node path, or a container of them, standing for live
				// nodes.
				r_node_deferred = prop.name & FLAG_PROPERTY_NODE_REF;
				return table_entry(variants, prop.value);
			}
		}
	}
	// Also reached by a node that has a record here without this property: a record holds just the
	// differences, so the base may still supply the value.
	const int32_t *mapped = base_node_remap.getptr(p_node);
	const Ref<SceneState> base = get_base_state();
	if (mapped != nullptr && base.is_valid() && base.ptr() != this) {
		return base->get_property_value(*mapped, p_property, r_found, r_node_deferred);
	}
	return Variant();
}

bool SceneState::is_node_in_group(int32_t p_node, const StringName &p_group) const {
	ERR_FAIL_COND_V(p_node < 0, false);
	if (p_node < nodes.size()) {
		for (int32_t g : nodes[p_node].groups) {
			if (table_entry(names, g) == p_group) {
				return true;
			}
		}
	}
	// A recorded node carries just the groups its source lacks, so a miss here goes on to the
	// base.
	const int32_t *mapped = base_node_remap.getptr(p_node);
	const Ref<SceneState> base = get_base_state();
	if (mapped != nullptr && base.is_valid() && base.ptr() != this) {
		return base->is_node_in_group(*mapped, p_group);
	}
	return false;
}

bool SceneState::is_connection(int32_t p_node, const StringName &p_signal, int32_t p_to_node, const StringName &p_to_method) const {
	ERR_FAIL_COND_V(p_node < 0, false);
	ERR_FAIL_COND_V(p_to_node < 0, false);

	if (p_node < nodes.size() && p_to_node < nodes.size()) {
		// Signal and method are looked up separately, so a method named like its signal
		// still matches.
		const int32_t signal_idx = names.find(p_signal);
		const int32_t method_idx = names.find(p_to_method);
		if (signal_idx >= 0 && method_idx >= 0) {
			for (const ConnectionData &c : connections) {
				// Compares raw record indices, so an end stored as a flagged path does not match
				// here; has_stored_connection resolves those.
				if (c.from == p_node && c.to == p_to_node && c.signal == signal_idx && c.method == method_idx) {
					return true;
				}
			}
		}
	}

	const int32_t *mapped_from = base_node_remap.getptr(p_node);
	const int32_t *mapped_to = base_node_remap.getptr(p_to_node);
	const Ref<SceneState> base = get_base_state();
	// Both ends must map to the base: if either node was added in this state, the base cannot hold
	// the connection.
	if (mapped_from != nullptr && mapped_to != nullptr && base.is_valid() && base.ptr() != this) {
		return base->is_connection(*mapped_from, p_signal, *mapped_to, p_to_method);
	}
	return false;
}
