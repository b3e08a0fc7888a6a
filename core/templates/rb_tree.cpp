#include "core/templates/rb_tree.h"

namespace {

bool is_red(const RBTreeNode *p_node) {
	return p_node != nullptr && p_node->_red;
}

// Which child of its parent a node is.
int side_of(const RBTreeNode *p_node) {
	if (p_node == p_node->_parent->_child[RB_LEFT]) {
		return RB_LEFT;
	}
	DEV_ASSERT(p_node == p_node->_parent->_child[RB_RIGHT]);
	return RB_RIGHT;
}

// Turns p_node's child on the side opposite p_dir into p_node's parent, moving p_node down
// on side p_dir: rotate(RB_LEFT) is the classic left rotation.
void rotate(RBTreeNode *&r_root, RBTreeNode *p_node, int p_dir) {
	const int other = 1 - p_dir;
	RBTreeNode *pivot = p_node->_child[other];
	// The fix-ups rotate only towards a side whose opposite child exists.
	DEV_ASSERT(pivot != nullptr);
	p_node->_child[other] = pivot->_child[p_dir];
	if (pivot->_child[p_dir]) {
		pivot->_child[p_dir]->_parent = p_node;
	}
	pivot->_parent = p_node->_parent;
	if (p_node->_parent == nullptr) {
		r_root = pivot;
	} else {
		p_node->_parent->_child[side_of(p_node)] = pivot;
	}
	pivot->_child[p_dir] = p_node;
	p_node->_parent = pivot;
}

// Puts p_with (possibly null) where p_node hangs in the tree.
void transplant(RBTreeNode *&r_root, RBTreeNode *p_node, RBTreeNode *p_with) {
	if (p_node->_parent == nullptr) {
		r_root = p_with;
	} else {
		p_node->_parent->_child[side_of(p_node)] = p_with;
	}
	if (p_with) {
		p_with->_parent = p_node->_parent;
	}
}

} // namespace

RBTreeNode *rb_tree_leftmost(RBTreeNode *p_node) {
	while (p_node->_child[RB_LEFT]) {
		p_node = p_node->_child[RB_LEFT];
	}
	return p_node;
}

RBTreeNode *rb_tree_rightmost(RBTreeNode *p_node) {
	while (p_node->_child[RB_RIGHT]) {
		p_node = p_node->_child[RB_RIGHT];
	}
	return p_node;
}

void rb_tree_insert_and_rebalance(RBTreeNode *&r_root, RBTreeNode *p_node, RBTreeNode *p_parent, bool p_as_left) {
	p_node->_parent = p_parent;
	p_node->_child[RB_LEFT] = nullptr;
	p_node->_child[RB_RIGHT] = nullptr;
	p_node->_red = true;

	// A new leaf sits next to its parent in key order: just before it as a left child,
	// just after it as a right child.
	if (p_parent == nullptr) {
		r_root = p_node;
		p_node->_prev = nullptr;
		p_node->_next = nullptr;
	} else if (p_as_left) {
		DEV_ASSERT(p_parent->_child[RB_LEFT] == nullptr);
		p_parent->_child[RB_LEFT] = p_node;
		p_node->_next = p_parent;
		p_node->_prev = p_parent->_prev;
		if (p_parent->_prev) {
			p_parent->_prev->_next = p_node;
		}
		p_parent->_prev = p_node;
	} else {
		DEV_ASSERT(p_parent->_child[RB_RIGHT] == nullptr);
		p_parent->_child[RB_RIGHT] = p_node;
		p_node->_prev = p_parent;
		p_node->_next = p_parent->_next;
		if (p_parent->_next) {
			p_parent->_next->_prev = p_node;
		}
		p_parent->_next = p_node;
	}

	RBTreeNode *node = p_node;
	while (node != r_root && node->_parent->_red) {
		RBTreeNode *parent = node->_parent;
		RBTreeNode *grandparent = parent->_parent; // A red parent is never the root.
		DEV_ASSERT(grandparent != nullptr);
		const int side = side_of(parent);
		RBTreeNode *uncle = grandparent->_child[1 - side];
		if (is_red(uncle)) {
			parent->_red = false;
			uncle->_red = false;
			grandparent->_red = true;
			node = grandparent;
		} else {
			if (node == parent->_child[1 - side]) {
				node = parent;
				rotate(r_root, node, side);
				parent = node->_parent;
			}
			parent->_red = false;
			grandparent->_red = true;
			rotate(r_root, grandparent, 1 - side);
		}
	}
	r_root->_red = false;
}

namespace {

// Restores the black heights after a black node was removed above p_node (null for an
// empty leaf position, hence the separate parent).
void erase_fixup(RBTreeNode *&r_root, RBTreeNode *p_node, RBTreeNode *p_parent) {
	RBTreeNode *node = p_node;
	RBTreeNode *parent = p_parent;
	while (node != r_root && !is_red(node)) {
		// The side with one black node too few always has a non-null sibling, so a null
		// node is the child on the side where the parent has none.
		const int side = node == parent->_child[RB_LEFT] ? RB_LEFT : RB_RIGHT;
		RBTreeNode *sibling = parent->_child[1 - side];
		DEV_ASSERT(sibling != nullptr);
		if (sibling->_red) {
			sibling->_red = false;
			parent->_red = true;
			rotate(r_root, parent, side);
			sibling = parent->_child[1 - side];
			// The red sibling's children were black and not null: its subtree had the extra
			// black node.
			DEV_ASSERT(sibling != nullptr);
		}
		if (!is_red(sibling->_child[RB_LEFT]) && !is_red(sibling->_child[RB_RIGHT])) {
			sibling->_red = true;
			node = parent;
			parent = node->_parent;
		} else {
			// One of the sibling's children is red, so not null.
			if (!is_red(sibling->_child[1 - side])) {
				DEV_ASSERT(is_red(sibling->_child[side]));
				sibling->_child[side]->_red = false;
				sibling->_red = true;
				rotate(r_root, sibling, 1 - side);
				sibling = parent->_child[1 - side];
			}
			DEV_ASSERT(is_red(sibling->_child[1 - side]));
			sibling->_red = parent->_red;
			parent->_red = false;
			sibling->_child[1 - side]->_red = false;
			rotate(r_root, parent, side);
			node = r_root;
			break;
		}
	}
	if (node) {
		node->_red = false;
	}
}

} // namespace

void rb_tree_erase_and_rebalance(RBTreeNode *&r_root, RBTreeNode *p_node) {
	if (p_node->_prev) {
		p_node->_prev->_next = p_node->_next;
	}
	if (p_node->_next) {
		p_node->_next->_prev = p_node->_prev;
	}

	// The node that leaves its position (p_node itself, or its successor that takes its
	// place), and what moves into that position.
	bool removed_red = p_node->_red;
	RBTreeNode *moved;
	RBTreeNode *moved_parent;
	if (p_node->_child[RB_LEFT] == nullptr) {
		moved = p_node->_child[RB_RIGHT];
		moved_parent = p_node->_parent;
		transplant(r_root, p_node, p_node->_child[RB_RIGHT]);
	} else if (p_node->_child[RB_RIGHT] == nullptr) {
		moved = p_node->_child[RB_LEFT];
		moved_parent = p_node->_parent;
		transplant(r_root, p_node, p_node->_child[RB_LEFT]);
	} else {
		RBTreeNode *successor = rb_tree_leftmost(p_node->_child[RB_RIGHT]);
		removed_red = successor->_red;
		moved = successor->_child[RB_RIGHT];
		if (successor->_parent == p_node) {
			moved_parent = successor;
		} else {
			moved_parent = successor->_parent;
			transplant(r_root, successor, successor->_child[RB_RIGHT]);
			successor->_child[RB_RIGHT] = p_node->_child[RB_RIGHT];
			successor->_child[RB_RIGHT]->_parent = successor;
		}
		transplant(r_root, p_node, successor);
		successor->_child[RB_LEFT] = p_node->_child[RB_LEFT];
		successor->_child[RB_LEFT]->_parent = successor;
		successor->_red = p_node->_red;
	}
	if (!removed_red) {
		erase_fixup(r_root, moved, moved_parent);
	}

	p_node->_parent = nullptr;
	p_node->_child[RB_LEFT] = nullptr;
	p_node->_child[RB_RIGHT] = nullptr;
	p_node->_prev = nullptr;
	p_node->_next = nullptr;
}

namespace {

// The walk of rb_tree_check: r_fault names the first invariant found broken, r_last is the
// node before the subtree in key order (then the subtree's last), r_count counts the nodes.
// Returns the subtree's black height (empty leaves count 1).
int32_t check_subtree(const RBTreeNode *p_node, const RBTreeNode *p_parent, const RBTreeNode *&r_last, uint32_t &r_count, const char *&r_fault) {
	if (p_node == nullptr || r_fault != nullptr) {
		return 1;
	}
	if (p_node->_parent != p_parent) {
		r_fault = "RBTree: a node's parent link does not point to its parent.";
		return 0;
	}
	if (p_node->_red && (is_red(p_node->_child[RB_LEFT]) || is_red(p_node->_child[RB_RIGHT]))) {
		r_fault = "RBTree: a red node has a red child.";
		return 0;
	}
	const int32_t left_height = check_subtree(p_node->_child[RB_LEFT], p_node, r_last, r_count, r_fault);
	if (r_fault != nullptr) {
		return 0;
	}
	if (p_node->_prev != r_last || (r_last != nullptr && r_last->_next != p_node)) {
		r_fault = "RBTree: the key-order links do not follow an in-order walk.";
		return 0;
	}
	r_last = p_node;
	r_count++;
	const int32_t right_height = check_subtree(p_node->_child[RB_RIGHT], p_node, r_last, r_count, r_fault);
	if (r_fault == nullptr && right_height != left_height) {
		r_fault = "RBTree: two paths from a node down to its leaves pass different numbers of black nodes.";
	}
	return left_height + (p_node->_red ? 0 : 1);
}

} // namespace

const char *rb_tree_check(const RBTreeNode *p_root, uint32_t p_size) {
	if (p_root == nullptr) {
		return p_size == 0 ? nullptr : "RBTree: the size is not zero but the tree is empty.";
	}
	if (p_root->_red) {
		return "RBTree: the root is red.";
	}
	const RBTreeNode *last = nullptr;
	uint32_t count = 0;
	const char *fault = nullptr;
	check_subtree(p_root, nullptr, last, count, fault);
	if (fault != nullptr) {
		return fault;
	}
	if (last->_next != nullptr) {
		return "RBTree: the last node in key order has a next link.";
	}
	if (count != p_size) {
		return "RBTree: the size does not match the number of nodes.";
	}
	return nullptr;
}
