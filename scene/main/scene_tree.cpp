// SceneTree: the root, the group store and the process lists that Node relies on; its
// construction and destruction.

#include "scene/main/scene_tree.h"

#include "core/object/class_db.h"
#include "core/object/object_db.h"
#include "core/object/worker_thread_pool.h"
#include "core/templates/sort_array.h"
#include "scene/main/node.h"

namespace {
// Signal names interned once, not looked up in the name table at every emission.
const StringNameConstant scene_tree_signal_node_added("node_added");
const StringNameConstant scene_tree_signal_node_removed("node_removed");
const StringNameConstant scene_tree_signal_node_renamed("node_renamed");
const StringNameConstant scene_tree_signal_tree_changed("tree_changed");
} // namespace

namespace {
// Tree order: a pre-order walk with children in their defined order.
struct SceneTreeOrder {
	bool operator()(const Node *p_a, const Node *p_b) const { return p_b->is_greater_than(p_a); }
};

// Lower priority runs first, and equal priorities fall back to tree order: a parent at 0 runs
// before its child at 0, but after a child at -1.
struct SceneTreeProcessOrder {
	bool operator()(const Node *p_a, const Node *p_b) const {
		if (p_a->get_process_priority() != p_b->get_process_priority()) {
			return p_a->get_process_priority() < p_b->get_process_priority();
		}
		return p_b->is_greater_than(p_a);
	}
};

// Groups by their owner's order; a sub-thread group before a main-thread one of equal order.
int32_t scene_tree_group_order(const SceneTreeProcessGroup *p_group) {
	// The default group has no owner and counts as order 0, so groups with a negative order run
	// before it and those with a positive one after it.
	return p_group->owner != nullptr ? p_group->owner->get_process_thread_group_order() : 0;
}

bool scene_tree_group_is_sub_thread(const SceneTreeProcessGroup *p_group) {
	return p_group->owner != nullptr && p_group->owner->get_process_thread_group() == Node::PROCESS_THREAD_GROUP_SUB_THREAD;
}

// Neither group comes first when order and kind are both equal. Sorting by this puts such groups
// side by side, which _process_groups needs to run them as one batch. For example, main 0,
// sub-thread 0 and main -1 sort to main -1, sub-thread 0, main 0.
struct SceneTreeGroupOrder {
	bool operator()(const SceneTreeProcessGroup *p_a, const SceneTreeProcessGroup *p_b) const {
		const int32_t order_a = scene_tree_group_order(p_a);
		const int32_t order_b = scene_tree_group_order(p_b);
		if (order_a != order_b) {
			return order_a < order_b;
		}
		return scene_tree_group_is_sub_thread(p_a) && !scene_tree_group_is_sub_thread(p_b);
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

// The slot variable belongs to the caller and holds the member's index, or -1 when it is not
// listed. The list keeps its address to update the index when members move, so the variable must
// stay in place for as long as the node is listed.
void SceneTreeNodeList::add(Node *p_node, int32_t *p_slot) {
	DEV_ASSERT(*p_slot == -1);
	*p_slot = int32_t(members.size());
	members.push_back(Member{ p_node, p_slot });
}

void SceneTreeNodeList::remove(int32_t *p_slot) {
	const int32_t slot = *p_slot;
	ERR_FAIL_INDEX_MSG(slot, int32_t(members.size()), "Node is not in this list.");
	// An index in range is not enough, as the slot may belong to another list. Comparing addresses
	// proves that this entry was made for this very slot.
	ERR_FAIL_COND_MSG(members[slot].slot != p_slot, "Node is not in this list.");
	*p_slot = -1;
	if (uint32_t(slot) + 1 == members.size()) {
		members.resize(slot); // The last member leaves no hole.
		return;
	}
	// A hole keeps the indices of the later members valid, so a removal normally touches no other
	// slot.
	members[slot] = Member();
	holes++;
	// Compaction waits until holes outnumber live members, which spreads its cost over many
	// removals. In a list of four, two holes stay (4 > 4 is false) and a third triggers it (6 >
	// 4).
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
			// The write index never passes the read index, so no unread member is overwritten, and
			// the order is kept. From [A, hole, C], C moves to index 1 and its slot is rewritten
			// from 2 to 1.
			members[kept] = members[i];
			*members[kept].slot = int32_t(kept);
			kept++;
		}
	}
	members.resize(kept);
	holes = 0;
}

// Rewrites the slots to match the current positions. The list must have no holes, since a hole's
// slot pointer is null.
void SceneTreeNodeList::_renumber() {
	for (uint32_t i = 0; i < members.size(); i++) {
		*members[i].slot = int32_t(i);
	}
}

// Appends to r_nodes without clearing it. Compacting first means that no null node is handed out,
// but it also changes the slots, so callers that share the list must hold the tree's lock.
void SceneTreeNodeList::get_nodes(LocalVector<Node *> &r_nodes) {
	compact();
	r_nodes.reserve(r_nodes.size() + members.size());
	for (const Member &member : members) {
		r_nodes.push_back(member.node);
	}
}

// Checks that each live member's slot holds its own index, that holes have no slot pointer, and
// that the hole count matches what the list contains.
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

SceneTree *SceneTree::singleton = nullptr;
SceneTree::SceneInstantiator SceneTree::scene_instantiator = nullptr;

SceneTree::SceneTree() {
	// The first tree made becomes the singleton; a later one does not replace it while it is set.
	if (singleton == nullptr) {
		singleton = this;
	}
	// The default group is a member listed by its address, not a heap record, which is why the
	// destructor must leave it out when deleting groups.
	process_groups.push_back(&default_process_group);
	_define_settings_and_make_root();
}

SceneTree::~SceneTree() {
	if (previous_scene != nullptr) {
		memdelete(previous_scene);
		previous_scene = nullptr;
	}
	if (incoming_scene != nullptr) {
		memdelete(incoming_scene);
		incoming_scene = nullptr;
	}
	_flush_delete_queue();
	// A root given by the caller stays the caller's, but leaves, so that no node keeps a
	// pointer to this tree.
	if (root != nullptr) {
		set_root(nullptr);
	}
	// This must follow the root's departure, when nodes that own groups give them up. Giving up a
	// group only marks its record, so records not yet collected by _update_process_groups are
	// still listed and are freed here.
	for (SceneTreeProcessGroup *group : process_groups) {
		DEV_ASSERT(group == &default_process_group || group->removed);
		if (group != &default_process_group) {
			memdelete(group);
		}
	}
	timer_list.clear();
	if (singleton == this) {
		singleton = nullptr;
	}
}

void SceneTree::set_root(Node *p_root) {
	if (root == p_root) {
		return;
	}
	if (root != nullptr) {
		// The members are cleared before the old root leaves, so callbacks that run during its
		// exit no longer find it as the root of this tree.
		Node *old_root = root;
		const bool old_owned = root_owned;
		root = nullptr;
		root_owned = false;
		if (old_root->is_inside_tree()) {
			old_root->_switch_tree(nullptr);
			old_root->_propagate_after_exit();
		}
		if (old_owned) {
			memdelete(old_root);
		}
	}
	if (p_root == nullptr) {
		return;
	}
	// These checks run after the old root has gone, so a refused new root leaves the tree with no
	// root. An accepted one is not owned by the tree, as root_owned stays false here.
	ERR_FAIL_COND_MSG(p_root->get_parent() != nullptr, "The root of a tree can't have a parent.");
	ERR_FAIL_COND_MSG(p_root->is_inside_tree(), "The root of a tree can't be inside another tree.");
	// Set before the switch, so that code run while the nodes enter already sees the new root.
	root = p_root;
	root->_switch_tree(this);
}

SceneTreeGroup *SceneTree::add_to_group(const StringName &p_group, Node *p_node, int32_t *r_slot) {
	MutexLock mutex_lock(lock);
	SceneTreeGroup *group = group_map.getptr(p_group);
	if (group == nullptr) {
		group = &group_map.insert(p_group, SceneTreeGroup())->value;
		group->name = p_group;
	}
	// The membership's slot says whether the node is listed: no scan of the group.
	ERR_FAIL_COND_V_MSG(*r_slot != -1, group, "Already in group: " + String(p_group) + ".");
	group->nodes.add(p_node, r_slot);
	// Sorting is put off until the group is read, so adding many nodes in a row costs one sort,
	// not one for each.
	group->changed = true;
	return group;
}

void SceneTree::remove_from_group(const StringName &p_group, Node *p_node, int32_t *r_slot) {
	MutexLock mutex_lock(lock);
	SceneTreeGroup *group = group_map.getptr(p_group);
	ERR_FAIL_NULL(group);
	// The slot must be in range and its entry must hold this very node; a slot of -1, for a node
	// that is not listed, fails the first test.
	ERR_FAIL_COND_MSG(*r_slot < 0 || *r_slot >= int32_t(group->nodes.members.size()) || group->nodes.members[*r_slot].node != p_node, "Node is not in group: " + String(p_group) + ".");
	group->nodes.remove(r_slot);
	// Groups exist only while they have nodes: has_group relies on it and _validate_lists checks
	// it. The record returned by add_to_group must not be used after this.
	if (group->nodes.is_empty()) {
		group_map.erase(p_group);
	}
}

// The callers below already hold the lock when they get here, so it must allow the same thread to
// take it again.
void SceneTree::_sort_group(SceneTreeGroup &p_group) {
	MutexLock mutex_lock(lock);
	if (p_group.changed) {
		p_group.nodes.sort_nodes<SceneTreeOrder>();
		p_group.changed = false;
	}
}

void SceneTree::get_nodes_in_group(const StringName &p_group, List<Node *> *r_nodes) {
	ERR_FAIL_NULL(r_nodes);
	MutexLock mutex_lock(lock);
	SceneTreeGroup *group = group_map.getptr(p_group);
	if (group == nullptr) {
		return;
	}
	_sort_group(*group);
	// The nodes are copied and appended to r_nodes, so the caller can walk them without the lock
	// while the group changes.
	LocalVector<Node *> nodes;
	group->nodes.get_nodes(nodes);
	for (Node *node : nodes) {
		r_nodes->push_back(node);
	}
}

Node *SceneTree::get_first_node_in_group(const StringName &p_group) {
	MutexLock mutex_lock(lock);
	SceneTreeGroup *group = group_map.getptr(p_group);
	if (group == nullptr) {
		return nullptr;
	}
	_sort_group(*group);
	// Without this, index 0 could be a hole: after the first of [A, B, C] is removed, B must move
	// down to be found there.
	group->nodes.compact();
	return group->nodes.members.is_empty() ? nullptr : group->nodes.members[0].node;
}

int32_t SceneTree::get_node_count_in_group(const StringName &p_group) const {
	MutexLock mutex_lock(lock);
	const SceneTreeGroup *group = group_map.getptr(p_group);
	return group != nullptr ? int32_t(group->nodes.count()) : 0;
}

bool SceneTree::has_group(const StringName &p_group) const {
	MutexLock mutex_lock(lock);
	return group_map.has(p_group);
}

void SceneTree::_notify_node_added(Node *p_node) {
	emit_signal(scene_tree_signal_node_added, p_node);
}

void SceneTree::_notify_node_removed(Node *p_node) {
	// Cleared before the signal, so its handlers do not get the departing node as the current
	// scene.
	if (p_node == current_scene) {
		current_scene = nullptr;
	}
	emit_signal(scene_tree_signal_node_removed, p_node);
	if (group_call_depth > 0) {
		// The lock is taken only for the insertion, not while the signal runs handlers.
		MutexLock mutex_lock(lock);
		removed_during_group_call.insert(p_node);
	}
}

void SceneTree::_notify_node_renamed(Node *p_node) {
	emit_signal(scene_tree_signal_node_renamed, p_node);
}

void SceneTree::_notify_tree_changed() {
	emit_signal(scene_tree_signal_tree_changed);
}

// The node's process_group must be set before this call. Normal and internal processing share one
// membership in each list, so a node with both is added once. New members go at the end, and the
// dirty flag leaves the sorting to the next walk.
void SceneTree::_add_to_process_lists(Node *p_node) {
	MutexLock mutex_lock(lock);
	SceneTreeProcessGroup *group = p_node->data.process_group;
	ERR_FAIL_NULL(group);
	if (p_node->is_processing() || p_node->is_processing_internal()) {
		group->nodes.add(p_node, &p_node->data.process_slot);
		group->node_order_dirty = true;
	}
	if (p_node->is_physics_processing() || p_node->is_physics_processing_internal()) {
		group->physics_nodes.add(p_node, &p_node->data.physics_process_slot);
		group->physics_node_order_dirty = true;
	}
}

void SceneTree::_remove_from_process_lists(Node *p_node) {
	MutexLock mutex_lock(lock);
	SceneTreeProcessGroup *group = p_node->data.process_group;
	ERR_FAIL_NULL(group);
	// The slots decide, not the processing flags, so this also works after a flag has changed. The
	// node's process_group must still be the one it joined, which is why a subtree leaves its
	// lists before it is assigned another group.
	if (p_node->data.process_slot != -1) {
		group->nodes.remove(&p_node->data.process_slot);
	}
	if (p_node->data.physics_process_slot != -1) {
		group->physics_nodes.remove(&p_node->data.physics_process_slot);
	}
}

void SceneTree::_add_process_group(Node *p_owner) {
	MutexLock mutex_lock(lock);
	SceneTreeProcessGroup *group = memnew(SceneTreeProcessGroup);
	group->owner = p_owner;
	p_owner->data.process_group = group;
	process_groups.push_back(group);
	process_groups_dirty = true;
}

void SceneTree::_remove_process_group(Node *p_owner) {
	MutexLock mutex_lock(lock);
	SceneTreeProcessGroup *pg = p_owner->data.process_group;
	ERR_FAIL_NULL(pg);
	ERR_FAIL_COND(pg->removed);
	DEV_ASSERT(pg->nodes.is_empty() && pg->physics_nodes.is_empty());
	// The record is only marked, not deleted, because a running pass may hold a pointer to it in
	// its copy of the list. Setting the dirty flag makes the next _update_process_groups collect
	// it.
	pg->removed = true;
	pg->owner = nullptr;
	p_owner->data.process_group = nullptr;
	process_groups_dirty = true;
}

void SceneTree::_make_process_groups_dirty() {
	MutexLock mutex_lock(lock);
	process_groups_dirty = true;
}

int32_t SceneTree::get_process_group_count() const {
	MutexLock mutex_lock(lock);
	int32_t count = 0;
	for (const SceneTreeProcessGroup *group : process_groups) {
		count += group->removed ? 0 : 1;
	}
	return count;
}

// Checks the lists across the tree: slots match, a given-up group has no nodes, an owner and its
// record point at each other, and no named group is empty.
bool SceneTree::_validate_lists() const {
	MutexLock mutex_lock(lock);
	for (const SceneTreeProcessGroup *group : process_groups) {
		ERR_FAIL_COND_V(!group->nodes._validate(), false);
		ERR_FAIL_COND_V(!group->physics_nodes._validate(), false);
		ERR_FAIL_COND_V(group->removed && (!group->nodes.is_empty() || !group->physics_nodes.is_empty()), false);
		ERR_FAIL_COND_V(!group->removed && group->owner != nullptr && group->owner->data.process_group != group, false);
	}
	for (const auto &E : group_map) {
		ERR_FAIL_COND_V(!E.value.nodes._validate(), false);
		ERR_FAIL_COND_V(E.value.nodes.is_empty(), false);
	}
	return true;
}

void SceneTree::_walk_process_list(SceneTreeNodeList &p_list, bool &r_dirty, bool p_physics) {
	// A callback may free or remove other nodes of the list: walk ids, not pointers.
	LocalVector<ObjectID> snapshot;
	{
		// Sorting and compacting renumber the members, which join and leave under the lock.
		MutexLock mutex_lock(lock);
		// The sort is done only when members have joined or priorities or positions were marked as
		// changed through r_dirty; otherwise the order of the last walk still holds.
		if (r_dirty) {
			if (p_physics) {
				p_list.sort_nodes<SceneTreePhysicsProcessOrder>();
			} else {
				p_list.sort_nodes<SceneTreeProcessOrder>();
			}
			r_dirty = false;
		}
		LocalVector<Node *> nodes;
		p_list.get_nodes(nodes);
		snapshot.reserve(nodes.size());
		for (Node *node : nodes) {
			snapshot.push_back(node->get_instance_id());
		}
	}
	for (const ObjectID id : snapshot) {
		Node *node = Object::cast_to<Node>(ObjectDB::get_instance(id));
		// Conditions are tested at each node's turn, not when the snapshot is taken. A node that
		// an earlier callback freed, took out, moved to another tree or stopped from processing is
		// skipped; one added during the walk waits for the next pass.
		if (node == nullptr || !node->is_inside_tree() || node->get_tree() != this || !node->can_process()) {
			continue;
		}
		if (p_physics) {
			if (node->is_physics_processing_internal()) {
				node->_send_notification(Node::NOTIFICATION_INTERNAL_PHYSICS_PROCESS);
			}
			// Asked again after the internal notification, whose callback may have turned
			// processing off or taken the node out of the tree.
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

void SceneTree::_update_process_groups() {
	// Given-up records are moved out under the lock but flushed after it is released, since queued
	// calls run arbitrary code that should not hold up other threads waiting for the lock.
	LocalVector<SceneTreeProcessGroup *> dropped;
	{
		MutexLock mutex_lock(lock);
		if (!process_groups_dirty) {
			return;
		}
		uint32_t kept = 0;
		for (uint32_t i = 0; i < process_groups.size(); i++) {
			SceneTreeProcessGroup *group = process_groups[i];
			if (group->removed) {
				dropped.push_back(group);
				continue;
			}
			process_groups[kept++] = group;
		}
		process_groups.resize(kept);
		_sort_process_groups();
	}
	// Calls queued into a group that was given up since are not lost: they run now, on the
	// main thread, which may touch their nodes wherever those went.
	for (SceneTreeProcessGroup *group : dropped) {
		group->call_queue.flush();
		memdelete(group);
	}
}

void SceneTree::_sort_process_groups() {
	// Stable, so that groups of equal order and kind keep the order they were made in.
	struct Indexed {
		SceneTreeProcessGroup *group;
		uint32_t index;
	};
	struct IndexedOrder {
		bool operator()(const Indexed &p_a, const Indexed &p_b) const {
			if (SceneTreeGroupOrder()(p_a.group, p_b.group)) {
				return true;
			}
			if (SceneTreeGroupOrder()(p_b.group, p_a.group)) {
				return false;
			}
			// The index settles ties that the group order leaves open. Two main-thread groups of
			// order 0 at indices 1 and 3 stay in that order, whatever the sort does with equal
			// elements.
			return p_a.index < p_b.index;
		}
	};
	LocalVector<Indexed> indexed;
	indexed.reserve(process_groups.size());
	for (uint32_t i = 0; i < process_groups.size(); i++) {
		indexed.push_back(Indexed{ process_groups[i], i });
	}
	indexed.sort_custom<IndexedOrder>();
	for (uint32_t i = 0; i < indexed.size(); i++) {
		process_groups[i] = indexed[i].group;
	}
	process_groups_dirty = false;
}

// A group with nodes in the pass's list takes a turn whatever its message flags say. With queued
// calls alone, the default group takes one in both passes, an owned group only if it has the flag
// for this pass. So a nodeless group with just the physics flag keeps its calls through the idle
// pass until the physics one.
bool SceneTree::_group_takes_turn(SceneTreeProcessGroup *p_group, bool p_physics) const {
	if (p_group->removed) {
		return false;
	}
	if (!(p_physics ? p_group->physics_nodes : p_group->nodes).is_empty()) {
		return true;
	}
	if (!p_group->call_queue.has_messages()) {
		return false;
	}
	if (p_group->owner == nullptr) {
		return true;
	}
	const BitField<Node::ProcessThreadMessages> flags = p_group->owner->get_process_thread_messages();
	return flags.has_flag(p_physics ? Node::FLAG_PROCESS_THREAD_MESSAGES_PHYSICS : Node::FLAG_PROCESS_THREAD_MESSAGES);
}

void SceneTree::_process_group(SceneTreeProcessGroup *p_group, bool p_physics) {
	// Flushed before the list is looked at, since a queued call may add or remove nodes. The
	// second flush, after the walk, delivers calls that the callbacks queued on this group within
	// the same pass.
	p_group->call_queue.flush();
	SceneTreeNodeList &list = p_physics ? p_group->physics_nodes : p_group->nodes;
	bool &dirty = p_physics ? p_group->physics_node_order_dirty : p_group->node_order_dirty;
	if (list.is_empty()) {
		return;
	}
	_walk_process_list(list, dirty, p_physics);
	p_group->call_queue.flush();
}

void SceneTree::_process_group_task(uint32_t p_index, ProcessGroupTask *p_task) {
	SceneTreeProcessGroup *group = p_task->groups[p_index];
	// Marks this thread as running the group, which lets _is_caller_in_thread_group accept the
	// group's nodes and refuse others. It is reset afterwards because pool threads are reused, and
	// a stale owner would carry over into unrelated work.
	Node::_set_current_process_thread_group(group->owner);
	_process_group(group, p_task->physics);
	Node::_set_current_process_thread_group(nullptr);
}

void SceneTree::_process_groups(bool p_physics) {
	_update_process_groups();
	// A callback may open or give up groups: walk a copy. Records given up meanwhile stay
	// allocated, marked removed, until the next pass.
	LocalVector<SceneTreeProcessGroup *> groups;
	{
		MutexLock mutex_lock(lock);
		groups.reserve(process_groups.size());
		for (SceneTreeProcessGroup *group : process_groups) {
			groups.push_back(group);
		}
	}
	WorkerThreadPool *pool = WorkerThreadPool::get_singleton();
	const bool threaded = pool != nullptr && pool->get_thread_count() > 0;
	uint32_t run_start = 0;
	// Each round takes a run of neighbours with equal order and kind. With sub-thread groups A and
	// B and the default group all at order 0, A and B form one run and the default group the next.
	while (run_start < groups.size()) {
		const int32_t order = scene_tree_group_order(groups[run_start]);
		const bool sub_thread = scene_tree_group_is_sub_thread(groups[run_start]);
		uint32_t run_end = run_start + 1;
		while (run_end < groups.size() && scene_tree_group_order(groups[run_end]) == order && scene_tree_group_is_sub_thread(groups[run_end]) == sub_thread) {
			run_end++;
		}
		ProcessGroupTask task;
		task.physics = p_physics;
		// Tested when the run starts, after the earlier runs have finished, so calls they queued
		// on a group of this run can still earn it a turn.
		for (uint32_t i = run_start; i < run_end; i++) {
			if (_group_takes_turn(groups[i], p_physics)) {
				task.groups.push_back(groups[i]);
			}
		}
		if (sub_thread && threaded && !task.groups.is_empty()) {
			// The task lives on this stack frame and is shared by pointer, so the wait is needed
			// to keep it valid. It also keeps the order between runs: no later group starts before
			// this run is done.
			const WorkerThreadPool::GroupID id = pool->add_template_group_task(this, &SceneTree::_process_group_task, &task, int(task.groups.size()), -1, true, "Process thread groups");
			pool->wait_for_group_task_completion(id);
		} else {
			// Main-thread groups run here, as do sub-thread groups when the pool has no threads.
			// No current group is set, so the main thread keeps direct access to every node.
			for (SceneTreeProcessGroup *group : task.groups) {
				// A group given up by an earlier group's callback is skipped.
				if (!group->removed) {
					_process_group(group, p_physics);
				}
			}
		}
		run_start = run_end;
	}
}
