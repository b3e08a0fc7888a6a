// Node: paths and searches.
//
// A path resolves one name at a time through the children's name maps ("%name" through the
// owner's unique-name map), so a lookup costs one hash lookup per element whatever the
// number of siblings. A node's own absolute path is cached until it is renamed or leaves the
// tree.

#include "scene/main/node.h"

#include "core/io/resource.h"
#include "core/object/script.h"
#include "core/object/script_instance.h"
#include "core/object/script_language.h"
#include "core/string/print_string.h"
#include "core/templates/hash_set.h"
#include "core/variant/vformat.h"
#include "scene/main/scene_tree.h"

namespace {
// How a node names itself in lookup errors: its absolute path inside a tree, its name
// outside one.
String node_message_label(const Node *p_node) {
	// get_path reports an error outside a tree, hence the check first.
	return p_node->is_inside_tree() ? String(p_node->get_path()) : String(p_node->get_name());
}

// Whether the node's script, or one of its base scripts, is the class named: a global script
// class registered at that script's path, or the script's path itself.
bool node_script_is_class(const Node *p_node, const String &p_type) {
	const ScriptInstance *instance = p_node->get_script_instance();
	if (instance == nullptr) {
		return false;
	}
	// The global path is looked up once, before the walk along the base scripts. It has a meaning
	// only if is_global is set, so the comparison tests both.
	const bool is_global = ScriptServer::is_global_class(p_type);
	const String global_path = is_global ? ScriptServer::get_global_class_path(p_type) : String();
	for (Ref<Script> script = instance->get_script(); script.is_valid(); script = script->get_base_script()) {
		const String path = script->get_path();
		if ((is_global && path == global_path) || path == p_type) {
			return true;
		}
	}
	return false;
}
} // namespace

// Returns null without an error if an element is not found; get_node adds the report. A relative
// path with no names skips the loop and gives this node.
Node *Node::get_node_or_null(const NodePath &p_path) const {
	if (p_path.is_empty()) {
		return nullptr;
	}
	ERR_FAIL_COND_V_MSG(!data.inside_tree && p_path.is_absolute(), nullptr, "Can't use get_node() with absolute paths from outside the active scene tree.");

	Node *current = nullptr;
	Node *root = nullptr;
	if (!p_path.is_absolute()) {
		current = const_cast<Node *>(this);
	} else {
		// An absolute path starts above the root: current stays null until a name matches the
		// root's, so the root itself must be named in the path.
		root = const_cast<Node *>(this);
		while (root->data.parent != nullptr) {
			root = root->data.parent;
		}
	}

	static const StringName dot = ".";
	static const StringName dot_dot = "..";
	const int32_t count = p_path.get_name_count();
	for (int32_t i = 0; i < count; i++) {
		const StringName name = p_path.get_name(i);
		Node *next = nullptr;
		if (name == dot) {
			next = current;
		} else if (name == dot_dot) {
			// There is nothing above the root, so ".." fails there.
			if (current == nullptr || current->data.parent == nullptr) {
				return nullptr;
			}
			next = current->data.parent;
		} else if (current == nullptr) {
			if (name == root->get_name()) {
				next = root;
			}
		} else if (((String)name).begins_with("%")) {
			// The node reached so far is asked first, as it may be the owner of a scene, and its
			// own owner second. This lets "%Name" work from the scene's root as well as from the
			// nodes inside it.
			Node *const *unique = current->data.unique_name_map.getptr(name);
			if (unique == nullptr && current->data.owner != nullptr) {
				unique = current->data.owner->data.unique_name_map.getptr(name);
			}
			if (unique == nullptr) {
				return nullptr;
			}
			next = *unique;
		} else {
			Node *const *child = current->data.child_map.getptr(name);
			if (child == nullptr) {
				return nullptr;
			}
			next = *child;
		}
		current = next;
	}
	return current;
}

Node *Node::get_node(const NodePath &p_path) const {
	Node *node = get_node_or_null(p_path);
	if (unlikely(node == nullptr)) {
		if (p_path.is_absolute()) {
			ERR_FAIL_V_MSG(nullptr, vformat("Node not found: \"%s\" (absolute path attempted from \"%s\").", String(p_path), node_message_label(this)));
		} else {
			ERR_FAIL_V_MSG(nullptr, vformat("Node not found: \"%s\" (relative to \"%s\").", String(p_path), node_message_label(this)));
		}
	}
	return node;
}

NodePath Node::get_path() const {
	ERR_FAIL_COND_V_MSG(!is_inside_tree(), NodePath(), "Cannot get path of node as it is not in a scene tree.");
	// The path is built at the first request and kept in memory owned by this node, so later calls
	// skip the walk to the root.
	if (data.cached_path != nullptr) {
		return *data.cached_path;
	}
	Vector<StringName> names;
	for (const Node *walk = this; walk != nullptr; walk = walk->data.parent) {
		names.push_back(walk->get_name());
	}
	// The names were collected from this node upwards, while a path reads from the root down.
	names.reverse();
	data.cached_path = memnew(NodePath(names, true));
	return *data.cached_path;
}

// Builds a relative path by way of the nearest common ancestor. From A/B to A/C/D that ancestor is
// A, and the result is "../C/D". Two nodes with no common ancestor give an error and an empty
// path.
NodePath Node::get_path_to(const Node *p_node, bool p_use_unique_path) const {
	ERR_FAIL_NULL_V(p_node, NodePath());
	if (p_node == this) {
		return NodePath(".");
	}

	HashSet<const Node *> visited;
	for (const Node *walk = this; walk != nullptr; walk = walk->data.parent) {
		visited.insert(walk);
	}
	// The search starts at p_node itself, so an ancestor or a descendant of this node also works:
	// one of the two parts of the path is then empty.
	const Node *common_parent = p_node;
	while (common_parent != nullptr && !visited.has(common_parent)) {
		common_parent = common_parent->data.parent;
	}
	ERR_FAIL_NULL_V(common_parent, NodePath());

	Vector<StringName> path;
	static const StringName dot_dot = "..";

	// Everything is pushed in reverse: for the example above D, C and "..", which the final
	// reverse turns into "../C/D".
	if (!p_use_unique_path) {
		for (const Node *walk = p_node; walk != common_parent; walk = walk->data.parent) {
			path.push_back(walk->get_name());
		}
		for (const Node *walk = this; walk != common_parent; walk = walk->data.parent) {
			path.push_back(dot_dot);
		}
		path.reverse();
		return NodePath(path, false);
	}

	// Downward part, collected bottom-up; a unique node of the same owner ends it.
	for (const Node *walk = p_node; walk != common_parent; walk = walk->data.parent) {
		// A "%" name is found through the shared owner from wherever this node stands, so no
		// upward part is needed. If C is unique in the example, the result is "%C/D".
		if (walk->data.unique_name_in_owner && walk->data.owner == data.owner) {
			path.push_back("%" + String(walk->get_name()));
			path.reverse();
			return NodePath(path, false);
		}
		path.push_back(walk->get_name());
	}
	// Upward part: from the highest unique node of the same owner on this side, if any.
	const Node *unique_start = nullptr;
	int32_t steps = 0;
	int32_t steps_from_unique = 0;
	// The reset makes steps_from_unique count from the last unique node met, which is the highest
	// one. From N in R/U/M/N with U unique and R the common ancestor, it ends at 1, and the path
	// starts "%U/.." in place of "../../..".
	for (const Node *walk = this; walk != common_parent; walk = walk->data.parent) {
		if (walk->data.unique_name_in_owner && walk->data.owner == data.owner) {
			unique_start = walk;
			steps_from_unique = 0;
		}
		steps++;
		steps_from_unique++;
	}
	Vector<StringName> result;
	if (unique_start != nullptr) {
		result.push_back("%" + String(unique_start->get_name()));
		steps = steps_from_unique;
	}
	for (int32_t i = 0; i < steps; i++) {
		result.push_back(dot_dot);
	}
	// The downward names were collected from the bottom up, so they are appended back to front.
	for (int64_t i = path.size() - 1; i >= 0; i--) {
		result.push_back(path[i]);
	}
	return NodePath(result, false);
}

bool Node::is_ancestor_of(const Node *p_node) const {
	ERR_FAIL_NULL_V(p_node, false);
	// Starts at the parent, so a node is not its own ancestor.
	for (const Node *walk = p_node->data.parent; walk != nullptr; walk = walk->data.parent) {
		if (walk == this) {
			return true;
		}
	}
	return false;
}

// Tells whether this node comes after p_node in tree order, where a parent precedes its children
// and siblings follow the cache order. A node compared with itself gives false.
bool Node::is_greater_than(const Node *p_node) const {
	ERR_FAIL_NULL_V(p_node, false);
	ERR_FAIL_COND_V(!data.inside_tree, false);
	ERR_FAIL_COND_V(!p_node->data.inside_tree, false);
	ERR_FAIL_COND_V(data.depth < 0, false);
	ERR_FAIL_COND_V(p_node->data.depth < 0, false);

	// Bring both to the same depth, then up to the children of the common ancestor.
	const Node *a = this;
	const Node *b = p_node;
	while (a->data.depth > b->data.depth) {
		a = a->data.parent;
	}
	while (b->data.depth > a->data.depth) {
		b = b->data.parent;
	}
	if (a == b) {
		// One is an ancestor of the other: the deeper one comes later.
		return data.depth > p_node->data.depth;
	}
	// Both nodes are at equal depth here, so climbing in step brings them to siblings, or to two
	// separate roots.
	while (a->data.parent != b->data.parent) {
		a = a->data.parent;
		b = b->data.parent;
	}
	// Two different roots share no tree, so there is no order between them.
	if (a->data.parent == nullptr) {
		return false;
	}
	// The positions compared next are valid only with a current cache.
	a->data.parent->_update_children_cache();
	return a->_absolute_index() > b->_absolute_index();
}

// Searches depth first in cache order, internal children included: a child is tested before its
// descendants, and its whole subtree before the next sibling.
Node *Node::find_child(const String &p_pattern, bool p_recursive, bool p_owned) const {
	ERR_FAIL_COND_V(p_pattern.is_empty(), nullptr);
	_update_children_cache();
	for (Node *child : data.children_cache) {
		// Skipping an unowned child also skips everything below it, even nodes that have an owner.
		if (p_owned && child->data.owner == nullptr) {
			continue;
		}
		if (String(child->data.name).match(p_pattern)) {
			return child;
		}
		if (p_recursive) {
			Node *found = child->find_child(p_pattern, true, p_owned);
			if (found != nullptr) {
				return found;
			}
		}
	}
	return nullptr;
}

TypedArray<Node> Node::find_children(const String &p_pattern, const String &p_type, bool p_recursive, bool p_owned) const {
	TypedArray<Node> ret;
	ERR_FAIL_COND_V(p_pattern.is_empty() && p_type.is_empty(), ret);
	_update_children_cache();
	for (Node *child : data.children_cache) {
		if (p_owned && child->data.owner == nullptr) {
			continue;
		}
		// An empty pattern or type matches anything, but not both may be empty. The type may be an
		// engine class or a script class.
		if (p_pattern.is_empty() || String(child->data.name).match(p_pattern)) {
			if (p_type.is_empty() || child->is_class(p_type) || node_script_is_class(child, p_type)) {
				ret.push_back(child);
			}
		}
		if (p_recursive) {
			// Results from below come after the child itself, so the list is in tree order.
			ret.append_array(child->find_children(p_pattern, p_type, true, p_owned));
		}
	}
	return ret;
}

// Finds the node, then follows the subnames through resources. If r and c stand for a resource
// property and a colour in it, "Node:r:c" gives the resource in r_res and c as leftover.
Node *Node::_resolve_node_and_resource(const NodePath &p_path, Ref<Resource> &r_res, Vector<StringName> &r_leftover_subpath, bool p_last_is_property) const {
	r_res = Ref<Resource>();
	r_leftover_subpath = Vector<StringName>();
	Node *node = get_node_or_null(p_path);
	if (node == nullptr) {
		return nullptr;
	}
	const int32_t subname_count = p_path.get_subname_count();
	if (subname_count == 0) {
		return node;
	}
	// With p_last_is_property the last subname is not read but kept as leftover: "Node:r" then
	// gives no resource and r as leftover, where otherwise it gives the resource and no leftover.
	const int32_t walked = p_last_is_property ? subname_count - 1 : subname_count;
	int32_t j = 0;
	for (; j < walked; j++) {
		bool valid = false;
		// The first subname is read from the node, later ones from the resource found just before.
		// The break below ensures that r_res is set whenever j is above 0.
		const Variant value = j == 0 ? node->get(p_path.get_subname(j), &valid) : r_res->get(p_path.get_subname(j), &valid);
		if (!valid) {
			return nullptr;
		}
		Ref<Resource> resource(Object::cast_to<Resource>(value.get_live_object()));
		if (resource.is_null()) {
			break;
		}
		r_res = resource;
	}
	// j still points at the subname whose value was not a resource, so that one is part of the
	// leftover too.
	for (; j < subname_count; j++) {
		r_leftover_subpath.push_back(p_path.get_subname(j));
	}
	return node;
}

Array Node::get_node_and_resource(const NodePath &p_path) {
	Ref<Resource> resource;
	Vector<StringName> leftover;
	Node *node = _resolve_node_and_resource(p_path, resource, leftover, false);
	Array result;
	result.push_back(node);
	result.push_back(Variant(static_cast<Object *>(resource.ptr())));
	// The result has three elements whatever was found. The leftover is wrapped as a relative path
	// made of subnames alone.
	result.push_back(NodePath(Vector<StringName>(), leftover, false));
	return result;
}

bool Node::has_node_and_resource(const NodePath &p_path) const {
	if (get_node_or_null(p_path) == nullptr) {
		return false;
	}
	Ref<Resource> resource;
	Vector<StringName> leftover;
	// A plain property is enough, with no resource needed. Subnames after the first value that is
	// not a resource are not checked.
	return _resolve_node_and_resource(p_path, resource, leftover, false) != nullptr;
}

Node *Node::find_parent(const String &p_pattern) const {
	// Returns the nearest matching ancestor; this node is not tested.
	for (Node *walk = data.parent; walk != nullptr; walk = walk->data.parent) {
		if (String(walk->data.name).match(p_pattern)) {
			return walk;
		}
	}
	return nullptr;
}

void Node::_collect_tree_string(const Node *p_from, String &r_string) const {
	// One line per node, each with its path from the start node, so the first line is ".".
	r_string += String(p_from->get_path_to(this)) + "\n";
	_update_children_cache();
	for (const Node *child : data.children_cache) {
		child->_collect_tree_string(p_from, r_string);
	}
}

String Node::get_tree_string() {
	String result;
	_collect_tree_string(this, result);
	return result;
}

void Node::_collect_tree_string_pretty(const String &p_prefix, bool p_last, String &r_string) const {
	static const String last_branch = String::utf8(" \xE2\x94\x96\xE2\x95\xB4");
	static const String branch = String::utf8(" \xE2\x94\xA0\xE2\x95\xB4");
	static const String continuation = String::utf8(" \xE2\x94\x83 ");
	r_string += p_prefix + (p_last ? last_branch : branch) + String(get_name()) + "\n";
	_update_children_cache();
	// Below a last child the prefix is blank, since no sibling follows to be joined by a line;
	// below others it carries the line on.
	const String child_prefix = p_prefix + (p_last ? String("   ") : continuation);
	for (uint32_t i = 0; i < data.children_cache.size(); i++) {
		data.children_cache[i]->_collect_tree_string_pretty(child_prefix, i == data.children_cache.size() - 1, r_string);
	}
}

String Node::get_tree_string_pretty() {
	String result;
	// The start node has no siblings, so it is drawn as a last child.
	_collect_tree_string_pretty(String(), true, result);
	return result;
}

void Node::print_tree() {
	print_line(get_tree_string());
}

void Node::print_tree_pretty() {
	print_line(get_tree_string_pretty());
}
