// SceneTree: the root, the group store and the process lists that Node relies on.

#include "scene/main/scene_tree.h"

#include "core/object/class_db.h"
#include "core/object/object_db.h"
#include "core/templates/sort_array.h"
#include "scene/main/node.h"

namespace {
// Tree order: a pre-order walk with children in their defined order.
struct SceneTreeOrder {
	bool operator()(const Node *p_a, const Node *p_b) const { return p_b->is_greater_than(p_a); }
};

struct SceneTreeProcessOrder {
	bool operator()(const Node *p_a, const Node *p_b) const {
		if (p_a->get_process_priority() != p_b->get_process_priority()) {
			return p_a->get_process_priority() < p_b->get_process_priority();
		}
		return p_b->is_greater_than(p_a);
	}
};

struct SceneTreePhysicsProcessOrder {
	bool operator()(const Node *p_a, const Node *p_b) const {
		if (p_a->get_physics_process_priority() != p_b->get_physics_process_priority()) {
			return p_a->get_physics_process_priority() < p_b->get_physics_process_priority();
		}
		return p_b->is_greater_than(p_a);
	}
};
} // namespace

void SceneTreeNodeList::add(Node *p_node, int32_t *p_slot) {
	DEV_ASSERT(*p_slot == -1);
	*p_slot = int32_t(members.size());
	members.push_back(Member{ p_node, p_slot });
}

void SceneTreeNodeList::remove(int32_t *p_slot) {
	const int32_t slot = *p_slot;
	ERR_FAIL_INDEX_MSG(slot, int32_t(members.size()), "Node is not in this list.");
	ERR_FAIL_COND_MSG(members[slot].slot != p_slot, "Node is not in this list.");
	*p_slot = -1;
	if (uint32_t(slot) + 1 == members.size()) {
		members.resize(slot); // The last member leaves no hole.
		return;
	}
	members[slot] = Member();
	holes++;
	if (holes * 2 > members.size()) {
		compact();
	}
}

void SceneTreeNodeList::compact() {
	if (holes == 0) {
		return;
	}
	uint32_t kept = 0;
	for (uint32_t i = 0; i < members.size(); i++) {
		if (members[i].node != nullptr) {
			members[kept] = members[i];
			*members[kept].slot = int32_t(kept);
			kept++;
		}
	}
	members.resize(kept);
	holes = 0;
}

void SceneTreeNodeList::_renumber() {
	for (uint32_t i = 0; i < members.size(); i++) {
		*members[i].slot = int32_t(i);
	}
}

void SceneTreeNodeList::get_nodes(LocalVector<Node *> &r_nodes) {
	compact();
	r_nodes.reserve(r_nodes.size() + members.size());
	for (const Member &member : members) {
		r_nodes.push_back(member.node);
	}
}

bool SceneTreeNodeList::_validate() const {
	uint32_t seen_holes = 0;
	for (uint32_t i = 0; i < members.size(); i++) {
		if (members[i].node == nullptr) {
			ERR_FAIL_COND_V(members[i].slot != nullptr, false);
			seen_holes++;
			continue;
		}
		ERR_FAIL_COND_V(*members[i].slot != int32_t(i), false);
	}
	ERR_FAIL_COND_V(seen_holes != holes, false);
	return true;
}

void SceneTree::_bind_methods() {
	ClassDB::add_signal(get_class_static(), MethodInfo("tree_changed"));
	ClassDB::add_signal(get_class_static(), MethodInfo("node_added", PropertyInfo(Variant::OBJECT, "node")));
	ClassDB::add_signal(get_class_static(), MethodInfo("node_removed", PropertyInfo(Variant::OBJECT, "node")));
	ClassDB::add_signal(get_class_static(), MethodInfo("node_renamed", PropertyInfo(Variant::OBJECT, "node")));
}

SceneTree::~SceneTree() {
	_flush_delete_queue();
	// The tree does not own its root; a root still inside is taken out so that no node keeps
	// a pointer to this tree.
	if (root != nullptr) {
		set_root(nullptr);
	}
}

void SceneTree::set_root(Node *p_root) {
	if (root == p_root) {
		return;
	}
	if (root != nullptr) {
		Node *old_root = root;
		root = nullptr;
		old_root->_switch_tree(nullptr);
		old_root->_propagate_after_exit();
	}
	if (p_root == nullptr) {
		return;
	}
	ERR_FAIL_COND_MSG(p_root->get_parent() != nullptr, "The root of a tree can't have a parent.");
	ERR_FAIL_COND_MSG(p_root->is_inside_tree(), "The root of a tree can't be inside another tree.");
	root = p_root;
	root->_switch_tree(this);
}

void SceneTree::set_pause(bool p_paused) {
	if (paused == p_paused) {
		return;
	}
	paused = p_paused;
	if (root != nullptr) {
		root->_spread_pause_change(p_paused);
	}
}

SceneTreeGroup *SceneTree::add_to_group(const StringName &p_group, Node *p_node, int32_t *r_slot) {
	SceneTreeGroup *group = group_map.getptr(p_group);
	if (group == nullptr) {
		group = &group_map.insert(p_group, SceneTreeGroup())->value;
		group->name = p_group;
	}
	// The membership's slot says whether the node is listed: no scan of the group.
	ERR_FAIL_COND_V_MSG(*r_slot != -1, group, "Already in group: " + String(p_group) + ".");
	group->nodes.add(p_node, r_slot);
	group->changed = true;
	return group;
}

void SceneTree::remove_from_group(const StringName &p_group, Node *p_node, int32_t *r_slot) {
	SceneTreeGroup *group = group_map.getptr(p_group);
	ERR_FAIL_NULL(group);
	ERR_FAIL_COND_MSG(*r_slot < 0 || *r_slot >= int32_t(group->nodes.members.size()) || group->nodes.members[*r_slot].node != p_node, "Node is not in group: " + String(p_group) + ".");
	group->nodes.remove(r_slot);
	if (group->nodes.is_empty()) {
		group_map.erase(p_group);
	}
}

void SceneTree::_sort_group(SceneTreeGroup &p_group) {
	if (p_group.changed) {
		p_group.nodes.sort_nodes<SceneTreeOrder>();
		p_group.changed = false;
	}
}

void SceneTree::get_nodes_in_group(const StringName &p_group, List<Node *> *r_nodes) {
	ERR_FAIL_NULL(r_nodes);
	SceneTreeGroup *group = group_map.getptr(p_group);
	if (group == nullptr) {
		return;
	}
	_sort_group(*group);
	LocalVector<Node *> nodes;
	group->nodes.get_nodes(nodes);
	for (Node *node : nodes) {
		r_nodes->push_back(node);
	}
}

int32_t SceneTree::get_node_count_in_group(const StringName &p_group) const {
	const SceneTreeGroup *group = group_map.getptr(p_group);
	return group != nullptr ? int32_t(group->nodes.count()) : 0;
}

void SceneTree::_notify_node_added(Node *p_node) {
	emit_signal("node_added", p_node);
}

void SceneTree::_notify_node_removed(Node *p_node) {
	emit_signal("node_removed", p_node);
}

void SceneTree::_notify_node_renamed(Node *p_node) {
	emit_signal("node_renamed", p_node);
}

void SceneTree::_notify_tree_changed() {
	emit_signal("tree_changed");
}

void SceneTree::_add_to_process_lists(Node *p_node) {
	if (p_node->is_processing() || p_node->is_processing_internal()) {
		process_nodes.add(p_node, &p_node->data.process_slot);
		process_order_dirty = true;
	}
	if (p_node->is_physics_processing() || p_node->is_physics_processing_internal()) {
		physics_process_nodes.add(p_node, &p_node->data.physics_process_slot);
		physics_process_order_dirty = true;
	}
}

void SceneTree::_remove_from_process_lists(Node *p_node) {
	if (p_node->data.process_slot != -1) {
		process_nodes.remove(&p_node->data.process_slot);
	}
	if (p_node->data.physics_process_slot != -1) {
		physics_process_nodes.remove(&p_node->data.physics_process_slot);
	}
}

bool SceneTree::_validate_lists() const {
	ERR_FAIL_COND_V(!process_nodes._validate(), false);
	ERR_FAIL_COND_V(!physics_process_nodes._validate(), false);
	for (const auto &E : group_map) {
		ERR_FAIL_COND_V(!E.value.nodes._validate(), false);
		ERR_FAIL_COND_V(E.value.nodes.is_empty(), false);
	}
	return true;
}

void SceneTree::_walk_process_list(SceneTreeNodeList &p_list, bool &r_dirty, bool p_physics) {
	if (r_dirty) {
		if (p_physics) {
			p_list.sort_nodes<SceneTreePhysicsProcessOrder>();
		} else {
			p_list.sort_nodes<SceneTreeProcessOrder>();
		}
		r_dirty = false;
	}
	// A callback may free or remove other nodes of the list: walk ids, not pointers.
	LocalVector<Node *> nodes;
	p_list.get_nodes(nodes);
	LocalVector<ObjectID> snapshot;
	snapshot.reserve(nodes.size());
	for (Node *node : nodes) {
		snapshot.push_back(node->get_instance_id());
	}
	for (const ObjectID id : snapshot) {
		Node *node = Object::cast_to<Node>(ObjectDB::get_instance(id));
		if (node == nullptr || !node->is_inside_tree() || node->get_tree() != this || !node->can_process()) {
			continue;
		}
		if (p_physics) {
			if (node->is_physics_processing_internal()) {
				node->_send_notification(Node::NOTIFICATION_INTERNAL_PHYSICS_PROCESS);
			}
			if (node->is_physics_processing() && node->is_inside_tree()) {
				node->_send_notification(Node::NOTIFICATION_PHYSICS_PROCESS);
			}
		} else {
			if (node->is_processing_internal()) {
				node->_send_notification(Node::NOTIFICATION_INTERNAL_PROCESS);
			}
			if (node->is_processing() && node->is_inside_tree()) {
				node->_send_notification(Node::NOTIFICATION_PROCESS);
			}
		}
	}
}

void SceneTree::process(double p_time) {
	process_time = p_time;
	main_group_calls.flush();
	_walk_process_list(process_nodes, process_order_dirty, false);
	_flush_delete_queue();
}

void SceneTree::queue_delete(Object *p_object) {
	ERR_FAIL_NULL(p_object);
	// A node queued twice is found freed the second time and skipped.
	delete_queue.push_back(p_object->get_instance_id());
}

void SceneTree::_flush_delete_queue() {
	// A node freed here may queue others: take the queue as it is and leave the rest for
	// the next frame.
	LocalVector<ObjectID> queue;
	queue.reserve(delete_queue.size());
	for (const ObjectID id : delete_queue) {
		queue.push_back(id);
	}
	delete_queue.clear();
	for (const ObjectID id : queue) {
		Object *object = ObjectDB::get_instance(id);
		if (object != nullptr) {
			memdelete(object);
		}
	}
}

void SceneTree::physics_process(double p_time) {
	physics_process_time = p_time;
	main_group_calls.flush();
	_walk_process_list(physics_process_nodes, physics_process_order_dirty, true);
}
