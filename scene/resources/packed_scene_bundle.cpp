// The stored form of a scene state: one Dictionary, the resource property "_bundled".
//
// Node and connection records are flattened into integer arrays (see the layout in
// get_bundled_scene). The dictionary usually comes from a file, so the reader trusts none
// of it: every count is checked against the integers still left before a record is read,
// and a malformed dictionary leaves the state exactly as it was. Indices inside the records
// are not checked here; instantiation and the queries check each one where they use it.

#include "core/variant/array.h"
#include "scene/resources/packed_scene.h"

namespace {

// Reads integers from a flat array one at a time; refuses to read past its end.
struct StoredIntReader {
	const int32_t *data = nullptr;
	int64_t size = 0;
	int64_t pos = 0;

	bool can_read(int64_t p_count) const { return p_count >= 0 && p_count <= size - pos; }
	int32_t next() {
		DEV_ASSERT(pos < size);
		return data[pos++];
	}
};

} // namespace

void SceneState::set_bundled_scene(const Dictionary &p_dictionary) {
	ERR_FAIL_COND(!p_dictionary.has("names"));
	ERR_FAIL_COND(!p_dictionary.has("variants"));
	ERR_FAIL_COND(!p_dictionary.has("node_count"));
	ERR_FAIL_COND(!p_dictionary.has("nodes"));
	ERR_FAIL_COND(!p_dictionary.has("conn_count"));
	ERR_FAIL_COND(!p_dictionary.has("conns"));

	int64_t version = 1;
	if (p_dictionary.has("version")) {
		version = p_dictionary["version"];
	}
	ERR_FAIL_COND_MSG(version > PACKED_SCENE_VERSION, "Save format version too new.");

	const int64_t node_count = p_dictionary["node_count"];
	const PackedInt32Array snodes = p_dictionary["nodes"];
	ERR_FAIL_COND(snodes.size() < node_count);
	const int64_t conn_count = p_dictionary["conn_count"];
	const PackedInt32Array sconns = p_dictionary["conns"];
	ERR_FAIL_COND(sconns.size() < conn_count);
	// A negative count or one beyond what 32-bit indices address is malformed data.
	ERR_FAIL_COND_MSG(node_count < 0 || node_count > FLAG_MASK + 1, "Invalid scene: node count out of range.");
	ERR_FAIL_COND_MSG(conn_count < 0 || conn_count > INT32_MAX, "Invalid scene: connection count out of range.");

	// Read the records into new tables first, so that truncated record data is refused
	// before anything changes.
	Vector<NodeData> new_nodes;
	new_nodes.resize(node_count);
	{
		StoredIntReader r{ snodes.ptr(), snodes.size(), 0 };
		NodeData *nw = new_nodes.ptrw();
		for (int64_t i = 0; i < node_count; i++) {
			ERR_FAIL_COND_MSG(!r.can_read(6), "Invalid scene: node records are truncated.");
			NodeData &nd = nw[i];
			nd.parent = r.next();
			nd.owner = r.next();
			nd.type = r.next();
			const uint32_t name_field = uint32_t(r.next());
			nd.name = int32_t(name_field & NAME_MASK);
			nd.index = int32_t(name_field >> NAME_INDEX_BITS) - 1;
			nd.instance = r.next();

			const int32_t prop_count = r.next();
			ERR_FAIL_COND_MSG(!r.can_read(int64_t(prop_count) * 2), "Invalid scene: node records are truncated.");
			nd.properties.resize(prop_count);
			NodeData::Property *pw = nd.properties.ptrw();
			for (int32_t j = 0; j < prop_count; j++) {
				pw[j].name = r.next();
				pw[j].value = r.next();
			}

			ERR_FAIL_COND_MSG(!r.can_read(1), "Invalid scene: node records are truncated.");
			const int32_t group_count = r.next();
			ERR_FAIL_COND_MSG(!r.can_read(group_count), "Invalid scene: node records are truncated.");
			nd.groups.resize(group_count);
			int32_t *gw = nd.groups.ptrw();
			for (int32_t j = 0; j < group_count; j++) {
				gw[j] = r.next();
			}
		}
	}

	Vector<ConnectionData> new_connections;
	new_connections.resize(conn_count);
	{
		StoredIntReader r{ sconns.ptr(), sconns.size(), 0 };
		ConnectionData *cw = new_connections.ptrw();
		for (int64_t i = 0; i < conn_count; i++) {
			ERR_FAIL_COND_MSG(!r.can_read(6), "Invalid scene: connection records are truncated.");
			ConnectionData &c = cw[i];
			c.from = r.next();
			c.to = r.next();
			c.signal = r.next();
			c.method = r.next();
			c.flags = r.next();
			const int32_t bind_count = r.next();
			ERR_FAIL_COND_MSG(!r.can_read(bind_count), "Invalid scene: connection records are truncated.");
			c.binds.resize(bind_count);
			int32_t *bw = c.binds.ptrw();
			for (int32_t j = 0; j < bind_count; j++) {
				bw[j] = r.next();
			}
			if (version >= 3) {
				ERR_FAIL_COND_MSG(!r.can_read(1), "Invalid scene: connection records are truncated.");
				c.unbinds = r.next();
			}
		}
	}

	const PackedStringArray snames = p_dictionary["names"];
	if (!snames.is_empty()) {
		names.resize(snames.size());
		StringName *nw = names.ptrw();
		for (int32_t i = 0; i < snames.size(); i++) {
			nw[i] = snames[i];
		}
	}

	const Array svariants = p_dictionary["variants"];
	variants.resize(svariants.size());
	{
		Variant *vw = variants.ptrw();
		for (int32_t i = 0; i < svariants.size(); i++) {
			vw[i] = svariants[i];
		}
	}

	nodes = new_nodes;
	connections = new_connections;
	node_path_cache.clear(); // Built from the records, which changed.

	const Array npaths = p_dictionary.has("node_paths") ? Array(p_dictionary["node_paths"]) : Array();
	node_paths.resize(npaths.size());
	{
		NodePath *pw = node_paths.ptrw();
		for (int32_t i = 0; i < npaths.size(); i++) {
			pw[i] = npaths[i];
		}
	}

	const Array ei = p_dictionary.has("editable_instances") ? Array(p_dictionary["editable_instances"]) : Array();
	if (p_dictionary.has("base_scene")) {
		base_scene_idx = int32_t(int64_t(p_dictionary["base_scene"]));
	}
	editable_instances.resize(ei.size());
	{
		NodePath *ew = editable_instances.ptrw();
		for (int32_t i = 0; i < ei.size(); i++) {
			ew[i] = ei[i];
		}
	}
}

// Layout of one node record in "nodes": parent, owner, type, name field (name index in bits
// 0-17, sibling index plus one above), instance, property count, (name, value) pairs, group
// count, group name indices. One connection record in "conns": from, to, signal, method,
// flags, bind count, bind value indices, unbinds.
Dictionary SceneState::get_bundled_scene() const {
	// The name field holds 18 bits of name index: a larger table cannot be stored whole.
	ERR_FAIL_COND_V_MSG(names.size() > NAME_MASK + 1, Dictionary(), "Scene has too many names to be stored (the limit is 262144).");
	Dictionary d;

	PackedStringArray rnames;
	rnames.resize(names.size());
	for (int32_t i = 0; i < names.size(); i++) {
		rnames.set(i, names[i]);
	}
	d["names"] = rnames;

	Array rvariants;
	rvariants.resize(variants.size());
	for (int32_t i = 0; i < variants.size(); i++) {
		rvariants[i] = variants[i];
	}
	d["variants"] = rvariants;

	PackedInt32Array rnodes;
	d["node_count"] = nodes.size();
	for (int32_t i = 0; i < nodes.size(); i++) {
		const NodeData &nd = nodes[i];
		rnodes.push_back(nd.parent);
		rnodes.push_back(nd.owner);
		rnodes.push_back(nd.type);
		uint32_t name_field = uint32_t(nd.name) & NAME_MASK;
		if (nd.index >= 0 && nd.index < STORED_INDEX_LIMIT) {
			name_field |= uint32_t(nd.index + 1) << NAME_INDEX_BITS;
		}
		rnodes.push_back(int32_t(name_field));
		rnodes.push_back(nd.instance);
		rnodes.push_back(nd.properties.size());
		for (int32_t j = 0; j < nd.properties.size(); j++) {
			rnodes.push_back(nd.properties[j].name);
			rnodes.push_back(nd.properties[j].value);
		}
		rnodes.push_back(nd.groups.size());
		for (int32_t j = 0; j < nd.groups.size(); j++) {
			rnodes.push_back(nd.groups[j]);
		}
	}
	d["nodes"] = rnodes;

	PackedInt32Array rconns;
	d["conn_count"] = connections.size();
	for (int32_t i = 0; i < connections.size(); i++) {
		const ConnectionData &c = connections[i];
		rconns.push_back(c.from);
		rconns.push_back(c.to);
		rconns.push_back(c.signal);
		rconns.push_back(c.method);
		rconns.push_back(c.flags);
		rconns.push_back(c.binds.size());
		for (int32_t j = 0; j < c.binds.size(); j++) {
			rconns.push_back(c.binds[j]);
		}
		rconns.push_back(c.unbinds);
	}
	d["conns"] = rconns;

	Array rnode_paths;
	for (int32_t i = 0; i < node_paths.size(); i++) {
		rnode_paths.push_back(node_paths[i]);
	}
	d["node_paths"] = rnode_paths;

	Array reditable;
	for (int32_t i = 0; i < editable_instances.size(); i++) {
		reditable.push_back(editable_instances[i]);
	}
	d["editable_instances"] = reditable;

	if (base_scene_idx >= 0) {
		d["base_scene"] = base_scene_idx;
	}
	d["version"] = PACKED_SCENE_VERSION;
	return d;
}
