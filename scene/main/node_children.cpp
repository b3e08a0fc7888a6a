// Node: the child set. Attaching, detaching and moving children, and the positional queries.
//
// Positions come from the ordered cache; its rebuild sorts by (group rank, index), keys that
// stay unique between rebuilds because a new child takes its group's count as its index and
// removals never renumber. A rebuild thus costs one sort after a batch of removals, and
// appending normal children keeps the cache current without one.

#include "scene/main/node.h"

#include "core/os/thread.h"
#include "core/templates/sort_array.h"
#include "core/variant/vformat.h"
#include "scene/main/scene_tree.h"

namespace {
// Signal names interned once, not looked up in the name table at every emission.
const StringNameConstant node_children_signal_child_order_changed("child_order_changed");

// Gives each group its sort rank, so the ordered cache holds front internal children first, normal
// ones next and back internal ones last. A value outside the enum ranks with the normal children.
// _validate also uses the rank as an index into its three counters, so the ranks must stay 0, 1
// and 2.
int32_t node_group_rank(Node::InternalMode p_mode) {
	switch (p_mode) {
		case Node::INTERNAL_MODE_FRONT:
			return 0;
		case Node::INTERNAL_MODE_DISABLED:
			return 1;
		case Node::INTERNAL_MODE_BACK:
			return 2;
	}
	return 1;
}
} // namespace

// Rebuilds the ordered cache from the name map, which is the real record of who is a child, then
// renumbers each group from zero. If normal children 0, 1 and 2 lose number 1, the remaining 0 and
// 2 come out as 0 and 1.
void Node::_update_children_cache_impl() const {
	data.children_cache.resize(data.child_map.size());
	uint32_t i = 0;
	for (const auto &E : data.child_map) {
		data.children_cache[i++] = E.value;
	}
	struct ChildOrder {
		bool operator()(const Node *p_a, const Node *p_b) const {
			const int32_t rank_a = node_group_rank(p_a->data.internal_mode);
			const int32_t rank_b = node_group_rank(p_b->data.internal_mode);
			return rank_a != rank_b ? rank_a < rank_b : p_a->data.index < p_b->data.index;
		}
	};
	// The sort must run before the renumbering below, because the old indices are the sole record
	// of the order inside a group.
	data.children_cache.sort_custom<ChildOrder>();

	// Removals do not lower these counters, so they may be too high here. Restarting them lets the
	// loop hand out indices and end with the true group sizes.
	data.internal_children_front_count_cache = 0;
	data.internal_children_back_count_cache = 0;
	data.normal_children_count_cache = 0;
	for (Node *child : data.children_cache) {
		switch (child->data.internal_mode) {
			case INTERNAL_MODE_FRONT:
				child->data.index = data.internal_children_front_count_cache++;
				break;
			case INTERNAL_MODE_BACK:
				child->data.index = data.internal_children_back_count_cache++;
				break;
			case INTERNAL_MODE_DISABLED:
				child->data.index = data.normal_children_count_cache++;
				break;
		}
	}
	data.children_cache_outdated = false;
}

// Every refusal comes before the map insert, so a refused child is not left half attached. The map
// entry, index, parent link and cache state are all set before the first notification, so handlers
// see a fully linked child.
void Node::add_child(Node *p_child, bool p_force_readable_name, InternalMode p_internal) {
	ERR_FAIL_COND_MSG(data.inside_tree && !Thread::is_main_thread(), "Adding children to a node inside the SceneTree is only allowed from the main thread. Use call_deferred(\"add_child\",node).");
	ERR_FAIL_NULL(p_child);
	ERR_FAIL_COND_MSG(p_child == this, vformat("Can't add child '%s' to itself.", p_child->get_name()));
	ERR_FAIL_COND_MSG(p_child->data.parent, vformat("Can't add child '%s' to '%s', already has a parent '%s'.", p_child->get_name(), get_name(), p_child->data.parent->get_name()));
	// Attaching an ancestor would make a cycle that every walk would follow forever.
	ERR_FAIL_COND_MSG(p_child->is_ancestor_of(this), vformat("Can't add child '%s' to '%s', as it is an ancestor of it.", p_child->get_name(), get_name()));
	// A tree's root has no parent but belongs to its tree, which would keep pointing at it.
	ERR_FAIL_COND_MSG(p_child->data.inside_tree, vformat("Can't add child '%s' to '%s', as it is the root of a tree.", p_child->get_name(), get_name()));
	// A raised count means that this node's children are being walked or changed further up the
	// call stack, and an insert now would disturb that work.
	ERR_FAIL_COND_MSG(data.blocked > 0, "Parent node is busy setting up children, `add_child()` failed. Consider using `add_child.call_deferred(child)` instead.");

	// The name is the child's key in the map, so it has to be settled before the insert.
	_validate_child_name(p_child, p_force_readable_name);
	// Without a free name the child would replace a sibling in the map.
	Node *const *holder = data.child_map.getptr(p_child->data.name);
	ERR_FAIL_COND_MSG(p_child->data.name == StringName() || (holder != nullptr && *holder != p_child), vformat("Can't add child '%s' to '%s': no unused name could be made for it.", p_child->get_name(), get_name()));

	// Attach.
	data.child_map.insert(p_child->data.name, p_child);
	p_child->data.internal_mode = p_internal;
	switch (p_internal) {
		case INTERNAL_MODE_FRONT:
			// One step gives the child its index and raises the count. After normal children 0, 1,
			// 2 lose number 1, the count is still 3, so a newcomer gets 3; the next rebuild turns
			// 0, 2, 3 into 0, 1, 2.
			p_child->data.index = data.internal_children_front_count_cache++;
			break;
		case INTERNAL_MODE_BACK:
			p_child->data.index = data.internal_children_back_count_cache++;
			break;
		case INTERNAL_MODE_DISABLED:
			p_child->data.index = data.normal_children_count_cache++;
			break;
	}
	p_child->data.parent = this;
	// A plain append is correct only if the cache is current and nothing sorts after the new
	// child. A front child belongs before the normal ones, and existing back children must stay
	// behind a normal one, so those cases wait for a rebuild.
	if (!data.children_cache_outdated && p_internal == INTERNAL_MODE_DISABLED && data.internal_children_back_count_cache == 0) {
		data.children_cache.push_back(p_child);
	} else {
		data.children_cache_outdated = true;
	}
	// The child learns of its parent before it enters the tree, and this node reports the new
	// order after both.
	p_child->_send_notification(NOTIFICATION_PARENTED);
	if (data.tree != nullptr) {
		p_child->_switch_tree(data.tree);
	}
	p_child->data.created_by_parent = data.constructing;
	add_child_notify(p_child);
	_send_notification(NOTIFICATION_CHILD_ORDER_CHANGED);
	_emit_signal_guarded(node_children_signal_child_order_changed);
}

void Node::add_sibling(Node *p_sibling, bool p_force_readable_name) {
	ERR_FAIL_COND_MSG(data.inside_tree && !Thread::is_main_thread(), "Adding a sibling to a node inside the SceneTree is only allowed from the main thread. Use call_deferred(\"add_sibling\",node).");
	ERR_FAIL_NULL(p_sibling);
	ERR_FAIL_COND_MSG(p_sibling == this, vformat("Can't add sibling '%s' to itself.", p_sibling->get_name()));
	ERR_FAIL_NULL(data.parent);
	ERR_FAIL_COND_MSG(data.parent->data.blocked > 0, "Parent node is busy setting up children, `add_sibling()` failed. Consider using `add_sibling.call_deferred(sibling)` instead.");

	// The sibling joins this node's own group, since _move_child places a child within the range
	// of its group. It starts at that group's end.
	data.parent->add_child(p_sibling, p_force_readable_name, data.internal_mode);
	// add_child returns nothing, so the parent link is what tells whether there is a sibling here
	// to move.
	if (p_sibling->data.parent != data.parent) {
		return;
	}
	// _absolute_index needs a current cache, which add_child may have left outdated. A node at
	// position 2 sends its sibling to 3; if the node was last in its group, the sibling is already
	// there and the move ends early.
	data.parent->_update_children_cache();
	data.parent->_move_child(p_sibling, _absolute_index() + 1);
}

void Node::remove_child(Node *p_child) {
	ERR_FAIL_COND_MSG(data.inside_tree && !Thread::is_main_thread(), "Removing children from a node inside the SceneTree is only allowed from the main thread. Use call_deferred(\"remove_child\",node).");
	ERR_FAIL_NULL(p_child);
	ERR_FAIL_COND_MSG(data.blocked > 0, "Parent node is busy adding/removing children, `remove_child()` can't be called at this time. Consider using `remove_child.call_deferred(child)` instead.");
	ERR_FAIL_COND(p_child->data.parent != this);

	// While the count is raised, the handlers run below cannot add, remove or move children of
	// this node. The child is still in the map and still has its parent during these calls.
	data.blocked++;
	if (p_child->data.tree != nullptr) {
		p_child->_switch_tree(nullptr);
	}
	remove_child_notify(p_child);
	p_child->_send_notification(NOTIFICATION_UNPARENTED);
	data.blocked--;
	// This also covers the group counters, which are not lowered here and are recounted by the
	// next rebuild.
	data.children_cache_outdated = true;

	// The lookup uses the child's current name, so it works only as long as a rename also moves
	// the map key, as set_name does.
	const bool success = data.child_map.erase(p_child->data.name);
	ERR_FAIL_COND_MSG(!success, "Children name does not match parent name in hashtable, this is a bug.");

	// With no parent, get_index falls back to the stored index, so a removed child reports -1.
	p_child->data.parent = nullptr;
	p_child->data.index = -1;

	_send_notification(NOTIFICATION_CHILD_ORDER_CHANGED);
	_emit_signal_guarded(node_children_signal_child_order_changed);

	// The question goes to this node, because the child was already switched out of the tree
	// above.
	if (data.inside_tree) {
		p_child->_propagate_after_exit();
	}
}

void Node::move_child(Node *p_child, int32_t p_index) {
	ERR_FAIL_COND_MSG(data.inside_tree && !Thread::is_main_thread(), "Moving child node positions inside the SceneTree is only allowed from the main thread. Use call_deferred(\"move_child\",child,index).");
	ERR_FAIL_NULL(p_child);
	ERR_FAIL_COND_MSG(p_child->data.parent != this, "Child is not a child of this node.");

	// The range checks below read the group counters, which are exact only after a refresh.
	// p_index counts within the child's own group and is turned into a cache position: with 2
	// front, 3 normal and 1 back child, normal index 1 becomes 3 and back index 0 becomes 6 - 1 +
	// 0 = 5.
	_update_children_cache();
	switch (p_child->data.internal_mode) {
		case INTERNAL_MODE_FRONT: {
			if (p_index < 0) {
				p_index += data.internal_children_front_count_cache;
			}
			ERR_FAIL_INDEX_MSG(p_index, data.internal_children_front_count_cache, vformat("Invalid new child index: %d. Child is internal.", p_index));
			_move_child(p_child, p_index);
		} break;
		case INTERNAL_MODE_BACK: {
			if (p_index < 0) {
				p_index += data.internal_children_back_count_cache;
			}
			ERR_FAIL_INDEX_MSG(p_index, data.internal_children_back_count_cache, vformat("Invalid new child index: %d. Child is internal.", p_index));
			_move_child(p_child, (int32_t)data.children_cache.size() - data.internal_children_back_count_cache + p_index);
		} break;
		case INTERNAL_MODE_DISABLED: {
			if (p_index < 0) {
				p_index += data.normal_children_count_cache;
			}
			// Unlike the internal groups, normal children may also use an index equal to their
			// count. With 3 of them, 3 passes and _move_child turns it into the last place.
			ERR_FAIL_INDEX_MSG(p_index, (int)data.children_cache.size() + 1 - data.internal_children_front_count_cache - data.internal_children_back_count_cache, vformat("Invalid new child index: %d.", p_index));
			_move_child(p_child, p_index + data.internal_children_front_count_cache);
		} break;
	}
}

// p_pos is a position in the whole cache, not in a group. It is not checked against the start of
// the child's group, so callers must pass one that lies inside the group or just past its end.
void Node::_move_child(Node *p_child, int32_t p_pos) {
	ERR_FAIL_COND_MSG(data.blocked > 0, "Parent node is busy setting up children, `move_child()` failed. Consider using `move_child.call_deferred(child, index)` instead (or `popup.call_deferred()` if this is from a popup).");
	_update_children_cache();

	const int32_t size = (int32_t)data.children_cache.size();
	int32_t group_end = size;
	if (p_child->data.internal_mode == INTERNAL_MODE_FRONT) {
		group_end = data.internal_children_front_count_cache;
	} else if (p_child->data.internal_mode == INTERNAL_MODE_DISABLED) {
		group_end = size - data.internal_children_back_count_cache;
	}
	// One past the end means the last place. The group keeps its size during a move, so its last
	// position is group_end - 1.
	if (p_pos == group_end) {
		p_pos--;
	}

	const int32_t current = p_child->_absolute_index();
	if (current == p_pos) {
		return;
	}
	// The child is taken out first, so p_pos is where it stands in the finished list: moving A to
	// 2 in A B C D gives B C D, then B C A D.
	data.children_cache.remove_at(current);
	data.children_cache.insert(p_pos, p_child);

	if (data.tree != nullptr) {
		data.tree->_notify_tree_changed();
	}

	// The count stays raised through the renumbering and the handlers, so a handler cannot start
	// another move on this node in the middle of this one.
	data.blocked++;
	// Positions outside this span keep their children. In the example above, 0 to 2 are renumbered
	// and D is left alone.
	const int32_t from = MIN(current, p_pos);
	const int32_t to = MAX(current, p_pos);
	for (int32_t i = from; i <= to; i++) {
		Node *child = data.children_cache[i];
		switch (child->data.internal_mode) {
			case INTERNAL_MODE_FRONT:
				child->data.index = i;
				break;
			case INTERNAL_MODE_DISABLED:
				child->data.index = i - data.internal_children_front_count_cache;
				break;
			case INTERNAL_MODE_BACK:
				// A group index is the cache position minus the sizes of the groups before it:
				// with 2 front and 3 normal children, position 5 is back child 0.
				child->data.index = i - data.internal_children_front_count_cache - data.normal_children_count_cache;
				break;
		}
	}
	move_child_notify(p_child);
	_send_notification(NOTIFICATION_CHILD_ORDER_CHANGED);
	_emit_signal_guarded(node_children_signal_child_order_changed);
	// The child's whole subtree moved in tree order, so the group records of the child and its
	// descendants are flagged as changed.
	p_child->_mark_groups_changed();
	data.blocked--;
}

// Turns the index within a group into a position in the parent's cache, the reverse of the
// renumbering in _move_child. It reads the parent's counters, so the caller must refresh that
// cache first; the assert checks this in development builds.
int32_t Node::_absolute_index() const {
	DEV_ASSERT(data.parent != nullptr && !data.parent->data.children_cache_outdated);
	switch (data.internal_mode) {
		case INTERNAL_MODE_FRONT:
			return data.index;
		case INTERNAL_MODE_DISABLED:
			return data.parent->data.internal_children_front_count_cache + data.index;
		case INTERNAL_MODE_BACK:
			return data.parent->data.internal_children_front_count_cache + data.parent->data.normal_children_count_cache + data.index;
	}
	return data.index;
}

Node *Node::get_child(int32_t p_index, bool p_include_internal) const {
	_update_children_cache();
	if (p_include_internal) {
		if (p_index < 0) {
			p_index += (int32_t)data.children_cache.size();
		}
		ERR_FAIL_INDEX_V(p_index, (int)data.children_cache.size(), nullptr);
		return data.children_cache[p_index];
	}
	// Negative indices count from the end of the normal children. With 1 front, 3 normal and 1
	// back child, -1 becomes -1 + 5 - 1 - 1 = 2, which is cache position 3. An index still out of
	// range gives an error and null.
	if (p_index < 0) {
		p_index += (int32_t)data.children_cache.size() - data.internal_children_front_count_cache - data.internal_children_back_count_cache;
	}
	ERR_FAIL_INDEX_V(p_index, (int)data.children_cache.size() - data.internal_children_front_count_cache - data.internal_children_back_count_cache, nullptr);
	return data.children_cache[p_index + data.internal_children_front_count_cache];
}

int32_t Node::get_child_count(bool p_include_internal) const {
	_update_children_cache();
	if (p_include_internal) {
		return (int32_t)data.children_cache.size();
	}
	return (int32_t)data.children_cache.size() - data.internal_children_front_count_cache - data.internal_children_back_count_cache;
}

TypedArray<Node> Node::get_children(bool p_include_internal) const {
	TypedArray<Node> children;
	// The count and the lookups use the same flag, so each index in the loop is in range.
	const int32_t count = get_child_count(p_include_internal);
	children.resize(count);
	for (int32_t i = 0; i < count; i++) {
		children[i] = get_child(i, p_include_internal);
	}
	return children;
}

int32_t Node::get_index(bool p_include_internal) const {
	// An internal node has no place among the normal children, so there is no number to give.
	ERR_FAIL_COND_V_MSG(!p_include_internal && data.internal_mode != INTERNAL_MODE_DISABLED, -1, "Node is internal. Can't get index with 'include_internal' being false.");
	if (data.parent != nullptr) {
		data.parent->_update_children_cache();
		if (p_include_internal) {
			return _absolute_index();
		}
	}
	return data.index;
}

// Checks the cache, the name map and the counters against each other after a refresh, and reports
// the first mismatch as false.
bool Node::_validate() const {
	_update_children_cache();
	ERR_FAIL_COND_V(data.children_cache.size() != data.child_map.size(), false);
	int32_t counts[3] = { 0, 0, 0 };
	int32_t last_rank = -1;
	for (uint32_t i = 0; i < data.children_cache.size(); i++) {
		const Node *child = data.children_cache[i];
		ERR_FAIL_COND_V(child->data.parent != this, false);
		const Node *const *stored = data.child_map.getptr(child->data.name);
		ERR_FAIL_COND_V(stored == nullptr || *stored != child, false);
		const int32_t rank = node_group_rank(child->data.internal_mode);
		// Ranks may not fall along the cache, which proves that the groups stand in order and are
		// not mixed.
		ERR_FAIL_COND_V(rank < last_rank, false);
		last_rank = rank;
		// The index must equal the number of children of its group seen so far, so each group runs
		// 0, 1, 2 without gaps or repeats.
		ERR_FAIL_COND_V(child->data.index != counts[rank], false);
		counts[rank]++;
	}
	ERR_FAIL_COND_V(counts[0] != data.internal_children_front_count_cache, false);
	ERR_FAIL_COND_V(counts[1] != data.normal_children_count_cache, false);
	ERR_FAIL_COND_V(counts[2] != data.internal_children_back_count_cache, false);
	return true;
}
