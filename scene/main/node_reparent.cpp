// Node: moving a node under another parent, replacing a node by another, and duplicating a
// subtree. All three are built from the child-set and owner operations, so the notifications
// and checks are theirs; what is added here is keeping owners across the move.

#include "scene/main/node.h"

#include "core/io/resource.h"
#include "core/object/class_db.h"
#include "core/variant/vformat.h"

// Moves nodes between parents, swaps one node for another and copies subtrees. Reparenting and
// replacing first record which nodes have a given owner, then detach and attach, and finally set
// the owners again. Duplicating runs in passes: the nodes are built first, then properties are
// copied, then persistent connections if asked for. The later passes find a node's counterpart by
// position or relative path, so they need the finished structure. Scenes and placeholders are
// reached through scene_hooks, whose entries may be null.
void Node::_collect_owned_by(const Node *p_owner, List<Node *> *r_owned) {
	if (data.owner == p_owner) {
		r_owned->push_back(this);
	}
	_update_children_cache();
	for (Node *child : data.children_cache) {
		child->_collect_owned_by(p_owner, r_owned);
	}
}

namespace {
// This node and the nodes below it with the given owner, through normal children only.
void node_collect_same_owner(Node *p_node, const Node *p_owner, List<Node *> *r_nodes) {
	if (p_node->get_owner() == p_owner) {
		r_nodes->push_back(p_node);
	}
	const int32_t count = p_node->get_child_count();
	for (int32_t i = 0; i < count; i++) {
		node_collect_same_owner(p_node->get_child(i), p_owner, r_nodes);
	}
}
} // namespace

void Node::reparent(Node *p_parent, bool p_keep_global_transform) {
	(void)p_keep_global_transform; // Only nodes with a transform keep it.
	ERR_FAIL_NULL(p_parent);
	ERR_FAIL_NULL_MSG(data.parent, "Node needs a parent to be reparented.");
	if (p_parent == data.parent) {
		return;
	}
	Node *owner = data.owner;
	// The owner is kept only if it is the new parent or stands above it. With owner Root, a move
	// from Root/A to Root/B keeps it, a move to a parent outside Root does not.
	const bool preserve_owner = owner != nullptr && (p_parent == owner || owner->is_ancestor_of(p_parent));
	List<Node *> owned;
	if (preserve_owner) {
		// Collected before the removal, while the owners are still in place to compare with.
		node_collect_same_owner(this, owner, &owned);
	}
	data.parent->remove_child(this);
	p_parent->add_child(this);
	if (preserve_owner) {
		for (List<Node *>::Element *E = owned.front(); E; E = E->next()) {
			E->get()->set_owner(owner);
		}
	}
}

void Node::replace_by(Node *p_node, bool p_keep_groups) {
	ERR_FAIL_NULL(p_node);
	// The replacement must not have a parent yet, since it is added to this node's parent below.
	ERR_FAIL_COND(p_node->data.parent);

	List<Node *> owned_by_this;
	// A snapshot, so the loop near the end does not depend on what the moves and owner changes do
	// to data.owned_nodes.
	for (const List<Node *>::Element *E = data.owned_nodes.front(); E; E = E->next()) {
		owned_by_this.push_back(E->get());
	}
	Node *owner = data.owner == this ? p_node : data.owner;

	if (p_keep_groups) {
		for (const auto &E : data.grouped) {
			p_node->add_to_group(E.key, E.value.persistent);
		}
	}

	_replace_connections_target(p_node);

	List<Node *> owned_by_owner;
	if (data.owner != nullptr) {
		// Must run before this node's owner is cleaned up. The result includes this node itself,
		// which is why the last loop skips it.
		_collect_owned_by(data.owner, &owned_by_owner);
		_clean_up_owner();
	}

	Node *parent = data.parent;
	// Read before remove_child, while this node still has its place among the siblings.
	const int32_t index_in_parent = get_index();
	if (parent != nullptr) {
		parent->remove_child(this);
		parent->add_child(p_node);
		parent->move_child(p_node, index_in_parent);
	}

	_emit_signal_guarded("replacing_by", p_node);

	while (get_child_count(true) > 0) {
		Node *child = get_child(0, true);
		// Removing comes before the check, so the loop shrinks the child list on each pass and
		// ends even when a child is not handed over.
		remove_child(child);
		if (child->data.created_by_parent) {
			continue;
		}
		// Ownership by this node passes to the replacement; another owner is kept.
		Node *child_owner = child->data.owner == this ? p_node : child->data.owner;
		if (child->data.owner != nullptr) {
			child->_clean_up_owner();
		}
		p_node->add_child(child);
		child->set_owner(child_owner);
	}

	p_node->set_owner(owner);
	for (List<Node *>::Element *E = owned_by_this.front(); E; E = E->next()) {
		if (E->get() != p_node) {
			E->get()->set_owner(p_node);
		}
	}
	for (List<Node *>::Element *E = owned_by_owner.front(); E; E = E->next()) {
		if (E->get() != this) {
			E->get()->set_owner(owner);
		}
	}
	p_node->data.scene_file_path = data.scene_file_path;
}

void Node::_replace_connections_target(Node *p_new_target) {
	List<Connection> connections;
	get_incoming_connections(&connections);
	for (const List<Connection>::Element *E = connections.front(); E; E = E->next()) {
		const Connection &connection = E->get();
		// Connections without CONNECT_PERSIST stay on the old node.
		if (!(connection.flags & CONNECT_PERSIST)) {
			continue;
		}
		Object *emitter = connection.signal.get_object();
		const StringName signal_name = connection.signal.get_name();
		const StringName method = connection.callable.get_method();
		emitter->disconnect(signal_name, connection.callable);
		// A replacement without a script instance is accepted even if it lacks the method; one
		// with a script must have it. The old connection is already gone at this point, so a
		// rejected one is not restored.
		const bool valid = p_new_target->has_method(method) || p_new_target->get_script_instance() == nullptr;
		ERR_CONTINUE_MSG(!valid, vformat("Attempt to connect signal '%s.%s' to nonexistent method '%s.%s'.", emitter->get_class(), signal_name, get_class(), method));
		emitter->connect(signal_name, Callable(p_new_target, method), connection.flags);
	}
}

Node::SceneHooks Node::scene_hooks;

namespace {
// The nodes a scene instantiation re-creates and the ones it does not: walking down from the
// duplicated node through every child owned by a re-instantiated instance root, a child with
// another owner was added below the instance by another scene or at run time. Such a hidden
// root is copied on its own, and its parent's copy is found by path.
void node_collect_hidden_roots(const Node *p_source, LocalVector<const Node *> &r_hidden_roots) {
	LocalVector<const Node *> instance_roots;
	instance_roots.push_back(p_source);
	LocalVector<const Node *> walk;
	walk.push_back(p_source);
	// The list grows while it is walked, so the loop goes by index and reads the size anew each
	// time.
	for (uint32_t i = 0; i < walk.size(); i++) {
		const Node *node = walk[i];
		const int32_t count = node->get_child_count(true);
		for (int32_t j = 0; j < count; j++) {
			const Node *child = node->get_child(j, true);
			const Node *owner = child->get_owner();
			if (owner == nullptr) {
				// Nodes without an owner are skipped together with everything below them, so they
				// do not become hidden roots.
				continue;
			}
			if (!instance_roots.has(owner)) {
				// Direct children of the duplicated node are left out because the child loop of
				// _duplicate copies them itself.
				if (child->get_parent() != nullptr && child->get_parent() != p_source && child->get_parent() != owner) {
					r_hidden_roots.push_back(child);
				}
				continue;
			}
			// Only children owned by a known instance root are descended into. A nested scene's
			// root becomes such a root too, so the nodes it owns count as re-created.
			walk.push_back(child);
			if (!child->get_scene_file_path().is_empty()) {
				instance_roots.push_back(child);
			}
		}
	}
}
} // namespace

Node *Node::_duplicate(int p_flags) const {
	Node *node = nullptr;
	bool instantiated = false;
	// Three sources in order: a placeholder copy, a fresh instance of the scene, or a new object
	// of the same class. If the scene can't be loaded or instantiated, the copy fails rather than
	// falling back to the class.
	Node *placeholder = scene_hooks.copy_placeholder != nullptr ? scene_hooks.copy_placeholder(this) : nullptr;
	if (placeholder != nullptr) {
		node = placeholder;
	} else if ((p_flags & DUPLICATE_USE_INSTANTIATION) && !data.scene_file_path.is_empty()) {
		const Ref<Resource> res = scene_hooks.load_packed_scene != nullptr ? scene_hooks.load_packed_scene(data.scene_file_path) : Ref<Resource>();
		ERR_FAIL_COND_V(res.is_null(), nullptr);
		node = scene_hooks.instantiate != nullptr ? scene_hooks.instantiate(res) : nullptr;
		ERR_FAIL_NULL_V(node, nullptr);
		node->data.use_placeholder = data.use_placeholder;
		instantiated = true;
	} else {
		Object *obj = ClassDB::instantiate(get_class());
		ERR_FAIL_NULL_V(obj, nullptr);
		node = Object::cast_to<Node>(obj);
		if (node == nullptr) {
			// The object is not a Node and nobody else holds it, so it is freed before failing.
			memdelete(obj);
			ERR_FAIL_NULL_V(node, nullptr);
		}
	}

	if (!data.scene_file_path.is_empty()) {
		node->data.scene_file_path = data.scene_file_path;
		node->data.editable_instance = data.editable_instance;
	}

	LocalVector<const Node *> hidden_roots;
	if (instantiated) {
		node_collect_hidden_roots(this, hidden_roots);
	}

	if (data.name != StringName()) {
		node->set_name(data.name);
	}
	if (p_flags & DUPLICATE_GROUPS) {
		for (const auto &E : data.grouped) {
			node->add_to_group(E.key, E.value.persistent);
		}
	}

	for (int32_t i = 0; i < get_child_count(true); i++) {
		const Node *child = get_child(i, true);
		if (child->data.created_by_parent || (instantiated && child->data.owner == this)) {
			continue; // Its copy's construction or the instantiation made it already.
		}
		Node *copy = child->_duplicate(p_flags);
		if (copy == nullptr) {
			// The partial copy is freed with what was already added to it, so a failure at any
			// depth yields null for the whole duplicate.
			memdelete(node);
			return nullptr;
		}
		node->add_child(copy);
		if (i < node->get_child_count() - 1) {
			node->move_child(copy, i);
		}
	}

	for (const Node *hidden : hidden_roots) {
		// The parent is looked up by its path from the duplicated node. That works because the
		// instantiation and the loop above have already built the structure this path runs
		// through.
		Node *parent_copy = node->get_node(get_path_to(hidden->data.parent));
		if (parent_copy == nullptr) {
			memdelete(node);
			return nullptr;
		}
		Node *copy = hidden->_duplicate(p_flags);
		if (copy == nullptr) {
			memdelete(node);
			return nullptr;
		}
		parent_copy->add_child(copy);
		const Node *source_parent = hidden->data.parent;
		// The index and the two counts below are read directly from cached fields, so the cache
		// has to be brought up to date first.
		source_parent->_update_children_cache();
		// The index counts within the child's own group of front, normal or back children. With 2
		// front and 3 normal children, normal index 1 becomes 1 + 2 = 3 and back index 0 becomes 0
		// + 2 + 3 = 5.
		int32_t position = hidden->data.index;
		if (hidden->data.internal_mode != INTERNAL_MODE_FRONT) {
			position += source_parent->data.internal_children_front_count_cache;
		}
		if (hidden->data.internal_mode == INTERNAL_MODE_BACK) {
			position += source_parent->data.normal_children_count_cache;
		}
		if (position < parent_copy->get_child_count() - 1) {
			parent_copy->move_child(copy, position);
		}
	}
	return node;
}

namespace {
// The copy's counterpart of a node the original refers to: for a node at or below the
// duplicated root, the copy's node at the same path (null when the copy has none).
bool node_remap_reference(const Node *p_root, const Node *p_original, Node *p_copy, const Variant &p_value, Variant &r_remapped) {
	const Node *target = Object::cast_to<Node>(p_value.get_live_object());
	// Returning false leaves the value to the caller, so references to nodes outside the
	// duplicated subtree keep pointing at the same node.
	if (target == nullptr || !(target == p_root || p_root->is_ancestor_of(target))) {
		return false;
	}
	// If A refers to its sibling B, the path "../B" resolved from the copy of A leads to the copy
	// of B.
	r_remapped = Variant(static_cast<Object *>(p_copy->get_node_or_null(p_original->get_path_to(target))));
	return true;
}
} // namespace

void Node::_duplicate_properties(const Node *p_root, const Node *p_original, Node *p_copy, int p_flags) const {
	List<PropertyInfo> properties;
	p_original->get_property_list(&properties);
	static const StringName script_name = "script";
	// The script goes first, because properties it declares can only be set on the copy once the
	// script is attached. The loop below skips it, so without this flag it is not copied at all.
	if (p_flags & DUPLICATE_SCRIPTS) {
		bool valid = false;
		const Variant script = p_original->get(script_name, &valid);
		if (valid) {
			p_copy->set(script_name, script);
		}
	}
	for (const List<PropertyInfo>::Element *E = properties.front(); E; E = E->next()) {
		const PropertyInfo &info = E->get();
		if (!(info.usage & PROPERTY_USAGE_STORAGE) || info.name == script_name) {
			continue;
		}
		// The deep copy keeps the original's array untouched when its elements are remapped below.
		Variant value = p_original->get(info.name).duplicate(true);
		// Such a property is set only when it holds a resource, and then to a separate duplicate;
		// otherwise the copy keeps the value it was built with.
		if (info.usage & PROPERTY_USAGE_ALWAYS_DUPLICATE) {
			const Resource *resource = Object::cast_to<Resource>(value.get_live_object());
			if (resource != nullptr) {
				const Ref<Resource> copy = resource->duplicate(false);
				p_copy->set(info.name, Variant(static_cast<Object *>(copy.ptr())));
			}
			continue;
		}
		if (value.get_type() == Variant::OBJECT) {
			Variant remapped;
			p_copy->set(info.name, node_remap_reference(p_root, p_original, p_copy, value, remapped) ? remapped : value);
			continue;
		}
		if (value.get_type() == Variant::ARRAY) {
			Array array = value;
			// Only arrays typed to hold objects are remapped; node references in untyped arrays
			// are passed on as they are.
			if (array.get_typed_builtin() == Variant::OBJECT) {
				for (int64_t i = 0; i < array.size(); i++) {
					Variant remapped;
					if (node_remap_reference(p_root, p_original, p_copy, array[i], remapped)) {
						array[i] = remapped;
					}
				}
			}
		}
		p_copy->set(info.name, value);
	}
	const int32_t count = p_original->get_child_count(true);
	for (int32_t i = 0; i < count; i++) {
		// Children are paired by index, so this relies on _duplicate having kept their order. A
		// missing counterpart ends the copying for this node's remaining children.
		Node *copy_child = p_copy->get_child(i, true);
		ERR_FAIL_NULL_MSG(copy_child, "Child node disappeared while duplicating.");
		_duplicate_properties(p_root, p_original->get_child(i, true), copy_child, p_flags);
	}
}

void Node::_duplicate_connections(const Node *p_original, Node *p_copy) const {
	List<const Node *> queue;
	queue.push_back(p_original);
	while (!queue.is_empty()) {
		const Node *node = queue.front()->get();
		queue.pop_front();
		List<MethodInfo> signals;
		node->get_signal_list(&signals);
		for (const List<MethodInfo>::Element *S = signals.front(); S; S = S->next()) {
			List<Connection> connections;
			node->get_signal_connection_list(S->get().name, &connections);
			for (const List<Connection>::Element *C = connections.front(); C; C = C->next()) {
				const Connection &connection = C->get();
				if (!(connection.flags & CONNECT_PERSIST)) {
					continue;
				}
				Node *emitter = p_copy->get_node(p_original->get_path_to(node));
				Node *target = Object::cast_to<Node>(connection.callable.get_object());
				if (emitter == nullptr || target == nullptr || connection.callable.get_method() == StringName()) {
					continue;
				}
				// A target inside the duplicated subtree is replaced by its counterpart. One
				// outside it, or without a counterpart, stays the target, so original and copy
				// then both signal the same node.
				Node *target_copy = target == p_original || p_original->is_ancestor_of(target) ? p_copy->get_node_or_null(p_original->get_path_to(target)) : nullptr;
				if (target_copy == nullptr) {
					target_copy = target;
				}
				Callable callable(target_copy, connection.callable.get_method());
				// The copy may already have the connection, for instance from instantiating its
				// scene; connecting again would duplicate it.
				if (emitter->is_connected(S->get().name, callable)) {
					continue;
				}
				if (connection.callable.get_unbound_arguments_count() > 0) {
					callable = callable.unbind(connection.callable.get_unbound_arguments_count());
				}
				const Array bound = connection.callable.get_bound_arguments();
				if (!bound.is_empty()) {
					callable = callable.bindv(bound);
				}
				emitter->connect(S->get().name, callable, connection.flags);
			}
		}
		node->_update_children_cache();
		for (const Node *child : node->data.children_cache) {
			queue.push_back(child);
		}
	}
}

Node *Node::duplicate(int p_flags) const {
	// Properties and connections wait until the whole copy stands, because they may refer to nodes
	// anywhere in it.
	Node *dupe = _duplicate(p_flags);
	ERR_FAIL_NULL_V_MSG(dupe, nullptr, "Failed to duplicate node.");
	_duplicate_properties(this, this, dupe, p_flags);
	if (p_flags & DUPLICATE_SIGNALS) {
		_duplicate_connections(this, dupe);
	}
	return dupe;
}
