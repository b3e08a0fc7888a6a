#pragma once
// The red-black tree behind RBMap and RBSet (ordered containers).
//
// Every element is one heap record that derives from RBTreeNode: tree links, a colour, and
// the links of a doubly linked list in key order, so that stepping to the next or previous
// element is O(1) and iteration never climbs the tree. Element addresses never change:
// rebalancing and erasure relink nodes instead of moving keys or values between them.
//
// The balancing itself (insert and erase fix-ups, rotations; the classic algorithms of
// Cormen et al., written without a shared sentinel node so that no two trees, and no two
// threads, ever write to the same node) does not depend on the key type and lives once in
// rb_tree.cpp. The template below adds what needs the key: searching with the comparator,
// finding the link point of a new key, copying and freeing.
//
// Not thread-safe: a tree is used by one thread at a time, or under its owner's lock.

#include "core/os/memory.h"
#include "core/templates/sort_array.h" // _DefaultComparator, the order by operator <.

// Child sides, as indexes into RBTreeNode::_child: one index for both sides lets every
// balancing step be written once for a side and its mirror.
enum {
	RB_LEFT = 0,
	RB_RIGHT = 1,
};

// The links of one tree element; the container's element type derives from it.
struct RBTreeNode {
	RBTreeNode *_parent = nullptr;
	RBTreeNode *_child[2] = { nullptr, nullptr };
	RBTreeNode *_prev = nullptr; // Previous element in key order.
	RBTreeNode *_next = nullptr; // Next element in key order.
	bool _red = true;
};

// Links p_node into the tree below p_parent (as the root when p_parent is null) on the
// given side, which must be free, threads it into the key order and rebalances.
void rb_tree_insert_and_rebalance(RBTreeNode *&r_root, RBTreeNode *p_node, RBTreeNode *p_parent, bool p_as_left);
// Unlinks p_node from the tree and the key order and rebalances; the node is not freed.
void rb_tree_erase_and_rebalance(RBTreeNode *&r_root, RBTreeNode *p_node);
// The leftmost and rightmost nodes below p_node (p_node itself when it has no such child).
RBTreeNode *rb_tree_leftmost(RBTreeNode *p_node);
RBTreeNode *rb_tree_rightmost(RBTreeNode *p_node);
// Checks every structural invariant: parent links, a black root, no red node with a red
// child, the same number of black nodes on every path, the key-order links matching an
// in-order walk, and p_size nodes. Returns the first one broken, as a sentence, or null.
// For RBTree::_validate; O(n).
const char *rb_tree_check(const RBTreeNode *p_root, uint32_t p_size);

// Iteration in key order over an RBMap or RBSet; TAccess::get(element) gives what the
// iterator points to (the element, or the set's value).
template <typename TElement, typename TAccess>
struct RBTreeIterator {
	_FORCE_INLINE_ decltype(auto) operator*() const { return TAccess::get(element); }
	_FORCE_INLINE_ auto operator->() const { return &TAccess::get(element); }
	_FORCE_INLINE_ RBTreeIterator &operator++() {
		element = element->next();
		return *this;
	}
	_FORCE_INLINE_ RBTreeIterator &operator--() {
		element = element->prev();
		return *this;
	}
	_FORCE_INLINE_ bool operator==(const RBTreeIterator &p_other) const { return element == p_other.element; }
	_FORCE_INLINE_ bool operator!=(const RBTreeIterator &p_other) const { return element != p_other.element; }

	explicit RBTreeIterator(TElement *p_element) :
		element(p_element) {}

private:
	TElement *element;
};

// The shared part of RBMap and RBSet. TElement derives from RBTreeNode, is made with
// memnew, and gives its key with `_tree_key()`.
template <typename TElement, typename TKey, typename Comparator>
class RBTree {
protected:
	RBTreeNode *root = nullptr;
	uint32_t size_cache = 0;

	static _FORCE_INLINE_ TElement *_element(RBTreeNode *p_node) { return static_cast<TElement *>(p_node); }
	static _FORCE_INLINE_ bool _less(const TKey &p_a, const TKey &p_b) { return Comparator()(p_a, p_b); }

	TElement *_find(const TKey &p_key) const {
		RBTreeNode *node = root;
		while (node) {
			const TKey &node_key = _element(node)->_tree_key();
			if (_less(p_key, node_key)) {
				node = node->_child[RB_LEFT];
			} else if (_less(node_key, p_key)) {
				node = node->_child[RB_RIGHT];
			} else {
				return _element(node);
			}
		}
		return nullptr;
	}

	// The first element whose key is not less than p_key, or null.
	TElement *_lower_bound(const TKey &p_key) const {
		RBTreeNode *node = root;
		RBTreeNode *best = nullptr;
		while (node) {
			if (_less(_element(node)->_tree_key(), p_key)) {
				node = node->_child[RB_RIGHT];
			} else {
				best = node;
				node = node->_child[RB_LEFT];
			}
		}
		return _element(best);
	}

	// The last element whose key is not greater than p_key, or null.
	TElement *_find_closest(const TKey &p_key) const {
		RBTreeNode *node = root;
		RBTreeNode *best = nullptr;
		while (node) {
			if (_less(p_key, _element(node)->_tree_key())) {
				node = node->_child[RB_LEFT];
			} else {
				best = node;
				node = node->_child[RB_RIGHT];
			}
		}
		return _element(best);
	}

	// The element of p_key when present; otherwise null, with the place to link a new
	// element of that key in r_parent and r_as_left.
	TElement *_find_link_point(const TKey &p_key, RBTreeNode *&r_parent, bool &r_as_left) const {
		RBTreeNode *node = root;
		r_parent = nullptr;
		r_as_left = false;
		while (node) {
			const TKey &node_key = _element(node)->_tree_key();
			r_parent = node;
			if (_less(p_key, node_key)) {
				r_as_left = true;
				node = node->_child[RB_LEFT];
			} else if (_less(node_key, p_key)) {
				r_as_left = false;
				node = node->_child[RB_RIGHT];
			} else {
				return _element(node);
			}
		}
		return nullptr;
	}

	void _link(TElement *p_element, RBTreeNode *p_parent, bool p_as_left) {
		rb_tree_insert_and_rebalance(root, p_element, p_parent, p_as_left);
		size_cache++;
	}

	// Frees a subtree, children before their parent.
	static void _free_subtree(RBTreeNode *p_node) {
		while (p_node) {
			_free_subtree(p_node->_child[RB_RIGHT]);
			RBTreeNode *left = p_node->_child[RB_LEFT];
			memdelete(_element(p_node));
			p_node = left;
		}
	}

	// A copy of a subtree with the same shape and colours; key-order links are set after.
	static RBTreeNode *_clone_subtree(const RBTreeNode *p_node, RBTreeNode *p_parent) {
		if (p_node == nullptr) {
			return nullptr;
		}
		TElement *copy = memnew(TElement(*static_cast<const TElement *>(p_node)));
		copy->_parent = p_parent;
		copy->_red = p_node->_red;
		copy->_child[RB_LEFT] = _clone_subtree(p_node->_child[RB_LEFT], copy);
		copy->_child[RB_RIGHT] = _clone_subtree(p_node->_child[RB_RIGHT], copy);
		return copy;
	}

	// Sets the key-order links of a subtree; p_last is the element before it in key order.
	static RBTreeNode *_thread_subtree(RBTreeNode *p_node, RBTreeNode *p_last) {
		if (p_node == nullptr) {
			return p_last;
		}
		RBTreeNode *last = _thread_subtree(p_node->_child[RB_LEFT], p_last);
		p_node->_prev = last;
		if (last) {
			last->_next = p_node;
		}
		p_node->_next = nullptr;
		return _thread_subtree(p_node->_child[RB_RIGHT], p_node);
	}

	void _copy_from(const RBTree &p_other) {
		root = _clone_subtree(p_other.root, nullptr);
		_thread_subtree(root, nullptr);
		size_cache = p_other.size_cache;
	}

	void _take_from(RBTree &p_other) {
		root = p_other.root;
		size_cache = p_other.size_cache;
		p_other.root = nullptr;
		p_other.size_cache = 0;
	}

	RBTree() {}
	RBTree(const RBTree &p_other) { _copy_from(p_other); }
	RBTree(RBTree &&p_other) { _take_from(p_other); }
	~RBTree() { clear(); }

	void _assign(const RBTree &p_other) {
		if (this != &p_other) {
			clear();
			_copy_from(p_other);
		}
	}

	void _assign(RBTree &&p_other) {
		if (this != &p_other) {
			clear();
			_take_from(p_other);
		}
	}

public:
	// The element of a key, or null.
	TElement *find(const TKey &p_key) const { return _find(p_key); }
	bool has(const TKey &p_key) const { return _find(p_key) != nullptr; }
	// The first element whose key is not less than p_key, or null.
	TElement *lower_bound(const TKey &p_key) const { return _lower_bound(p_key); }
	// The last element whose key is not greater than p_key, or null.
	TElement *find_closest(const TKey &p_key) const { return _find_closest(p_key); }

	// False when the key is absent.
	bool erase(const TKey &p_key) {
		TElement *element = _find(p_key);
		if (element == nullptr) {
			return false;
		}
		erase(element);
		return true;
	}

	// Erases an element of this tree.
	void erase(TElement *p_element) {
		ERR_FAIL_NULL(p_element);
		DEV_ASSERT(size_cache > 0);
		rb_tree_erase_and_rebalance(root, p_element);
		size_cache--;
		memdelete(p_element);
	}

	_FORCE_INLINE_ uint32_t size() const { return size_cache; }
	_FORCE_INLINE_ bool is_empty() const { return size_cache == 0; }

	// The element with the smallest key, or null.
	TElement *front() const { return root ? _element(rb_tree_leftmost(root)) : nullptr; }
	// The element with the largest key, or null.
	TElement *back() const { return root ? _element(rb_tree_rightmost(root)) : nullptr; }

	void clear() {
		_free_subtree(root);
		root = nullptr;
		size_cache = 0;
	}

	// Checks the tree's links, colours and size and that its keys ascend strictly, and stops
	// the program with the name of the first invariant broken. For tests and debugging after
	// each step (the tree never calls it itself): O(n).
	void _validate() const {
		const char *fault = rb_tree_check(root, size_cache);
		CRASH_COND_MSG(fault != nullptr, fault);
		for (RBTreeNode *node = root ? rb_tree_leftmost(root) : nullptr; node && node->_next; node = node->_next) {
			CRASH_COND_MSG(!_less(_element(node)->_tree_key(), _element(node->_next)->_tree_key()), "RBTree: the keys do not ascend in key order (was a key changed in place?).");
		}
	}
};
