#pragma once
// SceneTree, as far as Node needs it: a root to enter, the count of nodes inside, the group
// store, the per-frame and per-physics-step process lists with the pause state, and the
// tree's signals about its nodes. The main-loop side (frames, timers, deferred deletion,
// scene changes, thread groups) grows on top of this.
//
// Groups: one record per group name, kept in an insertion-ordered map whose elements never
// move, so a node's membership can point at its record. A record lists its nodes and is
// re-sorted into tree order lazily, before the next walk, after a node joined or moved.
//
// Process groups: every node with processing switched on is listed in one process group,
// the record of its thread-group owner or the default group. A group has its own call queue
// and its own per-frame and per-step lists, sorted by priority and then tree order when
// marked. A pass walks the groups in ascending order of their owner's group order (a
// sub-thread group before a main-thread one of equal order); each run of consecutive
// sub-thread groups of equal order is one group task of the worker pool, one element per
// group, and the main thread waits for it. A group walks a snapshot of object ids, so a node
// freed or removed by another node's callback is skipped, never touched.
//
// Both kinds of list are SceneTreeNodeLists: a member keeps its position in the list, so
// leaving costs constant time however long the list, and a whole subtree leaving its tree
// costs time linear in its size.
//
// Threads: the main thread, except what nodes of sub-thread groups do from their worker
// threads while the main thread waits: joining and leaving groups and process lists and
// queueing deletions. The recursive `lock` guards the group map, the process groups' lists
// and the delete queue for that.

#include "core/object/message_queue.h"
#include "core/object/object.h"
#include "core/os/mutex.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/templates/local_vector.h"

class Node;

// A list of nodes that a member leaves in constant time, keeping the others' order. Each
// member stores its position (its slot) in a field of its own record, which the list keeps
// current; leaving puts a hole in that place. Holes are closed in one order-keeping pass once
// they make up half the list, and before the list is sorted or read in full, so a mass
// removal costs linear time in all and a reader never sees a hole.
struct SceneTreeNodeList {
	struct Member {
		Node *node = nullptr;	 // Null for a hole.
		int32_t *slot = nullptr; // The member's own record of its position; -1 outside.
	};
	LocalVector<Member> members;
	uint32_t holes = 0;

	void add(Node *p_node, int32_t *p_slot);
	// Takes out the member whose slot field this is.
	void remove(int32_t *p_slot);
	// Closes the holes, keeping the order of the members.
	void compact();
	uint32_t count() const { return members.size() - holes; }
	bool is_empty() const { return count() == 0; }
	// Sorts the members by a comparator of nodes (strict weak order), then renumbers them.
	template <typename C>
	void sort_nodes() {
		compact();
		struct MemberOrder {
			bool operator()(const Member &p_a, const Member &p_b) const { return C()(p_a.node, p_b.node); }
		};
		members.sort_custom<MemberOrder>();
		_renumber();
	}
	// The members in order; the list is compacted first.
	void get_nodes(LocalVector<Node *> &r_nodes);
	// Checks slots against positions and the hole count; for tests.
	bool _validate() const;

private:
	void _renumber();
};

// The tree's record of one group.
struct SceneTreeGroup {
	StringName name;
	SceneTreeNodeList nodes;
	bool changed = false; // Must be sorted into tree order before the next walk.
};

// The tree's record of one process group.
struct SceneTreeProcessGroup {
	Node *owner = nullptr;			 // Null for the default group, processed on the main thread.
	CallQueue call_queue;			 // Calls, assignments and notifications for the group's nodes.
	SceneTreeNodeList nodes;		 // Processing per frame.
	SceneTreeNodeList physics_nodes; // Processing per physics step.
	bool node_order_dirty = false;
	bool physics_node_order_dirty = false;
	bool removed = false; // The owner gave the group up; dropped at the next pass.
};

class SceneTree : public Object {
	VXCLASS(SceneTree, Object);

	Node *root = nullptr;
	int32_t node_count = 0;
	bool paused = false;
	double process_time = 0.0;
	double physics_process_time = 0.0;

	HashMap<StringName, SceneTreeGroup> group_map;

	// Nodes to free at the end of the frame, by id: one freed meanwhile is skipped.
	LocalVector<ObjectID> delete_queue;

	mutable Mutex lock;
	SceneTreeProcessGroup default_process_group;
	// Every group record, the default one included; the tree owns the others.
	LocalVector<SceneTreeProcessGroup *> process_groups;
	bool process_groups_dirty = true;
	// The groups of the pass a worker task runs, and which list they walk.
	struct ProcessGroupTask {
		LocalVector<SceneTreeProcessGroup *> groups;
		bool physics = false;
	};

	void _sort_group(SceneTreeGroup &p_group);
	void _walk_process_list(SceneTreeNodeList &p_list, bool &r_dirty, bool p_physics);
	void _update_process_groups();
	void _sort_process_groups(); // The lock is held.
	void _process_groups(bool p_physics);
	void _process_group(SceneTreeProcessGroup *p_group, bool p_physics);
	void _process_group_task(uint32_t p_index, ProcessGroupTask *p_task);
	bool _group_takes_turn(SceneTreeProcessGroup *p_group, bool p_physics) const;

protected:
	static void _bind_methods();

public:
	// Makes the node the root and moves it into this tree (the enter and ready passes); null
	// takes the current root out again (the exit and after-exit passes). The tree does not
	// own the root.
	void set_root(Node *p_root);
	Node *get_root() const { return root; }

	int32_t get_node_count() const { return node_count; }

	void set_pause(bool p_paused);
	bool is_paused() const { return paused; }
	// No suspension and no physics interpolation yet.
	bool is_suspended() const { return false; }
	bool is_physics_interpolation_enabled() const { return false; }

	CallQueue *get_main_group_call_queue() { return &default_process_group.call_queue; }
	SceneTreeProcessGroup *get_default_process_group() { return &default_process_group; }
	// The live group records, the default one included; for tests.
	int32_t get_process_group_count() const;

	// Frees the node (by id) when the frame's processing is over.
	void queue_delete(Object *p_object);
	void _flush_delete_queue();
	int32_t get_queued_delete_count() const { return int32_t(delete_queue.size()); }

	// One frame and one physics step: the process lists' callbacks with the given delta; the
	// frame ends by freeing the queued nodes.
	void process(double p_time);
	void physics_process(double p_time);
	double get_process_time() const { return process_time; }
	double get_physics_process_time() const { return physics_process_time; }

	bool has_group(const StringName &p_group) const;
	// The group's nodes in tree order.
	void get_nodes_in_group(const StringName &p_group, List<Node *> *r_nodes);
	int32_t get_node_count_in_group(const StringName &p_group) const;

	// --- Called by Node ---
	// Lists the node in the group; `r_slot` is the membership's field that keeps the node's
	// position in the group's list.
	SceneTreeGroup *add_to_group(const StringName &p_group, Node *p_node, int32_t *r_slot);
	void remove_from_group(const StringName &p_group, Node *p_node, int32_t *r_slot);
	void make_group_changed(SceneTreeGroup *p_group) { p_group->changed = true; }
	void _node_entered() { node_count++; }
	void _node_exited() { node_count--; }
	void _notify_node_added(Node *p_node);
	void _notify_node_removed(Node *p_node);
	void _notify_node_renamed(Node *p_node);
	void _notify_tree_changed();
	// Files the node in its process group's lists as its processing switches say.
	void _add_to_process_lists(Node *p_node);
	void _remove_from_process_lists(Node *p_node);
	// Creates the record of the group the node opens and stores it in the node.
	void _add_process_group(Node *p_owner);
	// Marks the node's record removed; the next pass frees it.
	void _remove_process_group(Node *p_owner);
	void _make_process_groups_dirty();
	// The group's and process lists' invariants; for tests.
	bool _validate_lists() const;

	SceneTree();
	~SceneTree() override;
};
