#pragma once
// RBSet: the ordered set, a red-black tree of keys (rb_tree.h).
//
// Iteration and the element links go in ascending order; lookups, insertions and erasures
// are O(log n). Element addresses never change, so an Element pointer stays valid until
// that element is erased.

#include "core/templates/rb_tree.h"

#include <initializer_list>

// One element of an RBSet.
template <typename T>
class RBSetElement : public RBTreeNode {
	T _data;

public:
	_FORCE_INLINE_ const T &get() const { return _data; }
	// The elements with the next larger and next smaller values, or null.
	_FORCE_INLINE_ RBSetElement *next() const { return static_cast<RBSetElement *>(_next); }
	_FORCE_INLINE_ RBSetElement *prev() const { return static_cast<RBSetElement *>(_prev); }

	// The key the tree orders by.
	_FORCE_INLINE_ const T &_tree_key() const { return _data; }

	explicit RBSetElement(const T &p_data) :
		_data(p_data) {}
};

template <typename T, typename Comparator = _DefaultComparator<T>>
class RBSet : public RBTree<RBSetElement<T>, T, Comparator> {
	typedef RBTree<RBSetElement<T>, T, Comparator> Tree;

public:
	typedef RBSetElement<T> Element;

	// Inserts a value unless present; returns its element.
	Element *insert(const T &p_value) {
		RBTreeNode *parent;
		bool as_left;
		Element *element = this->_find_link_point(p_value, parent, as_left);
		if (element == nullptr) {
			element = memnew(Element(p_value));
			this->_link(element, parent, as_left);
		}
		return element;
	}

	// Iteration in ascending order over the values.

	struct ValueAccess {
		static _FORCE_INLINE_ const T &get(Element *p_element) { return p_element->get(); }
	};
	typedef RBTreeIterator<Element, ValueAccess> Iterator;

	Iterator begin() const { return Iterator(this->front()); }
	Iterator end() const { return Iterator(nullptr); }

	RBSet() {}
	RBSet(std::initializer_list<T> p_init) {
		for (const T &value : p_init) {
			insert(value);
		}
	}
	RBSet(const RBSet &p_other) :
		Tree(p_other) {}
	RBSet(RBSet &&p_other) :
		Tree(static_cast<Tree &&>(p_other)) {}
	RBSet &operator=(const RBSet &p_other) {
		this->_assign(p_other);
		return *this;
	}
	RBSet &operator=(RBSet &&p_other) {
		this->_assign(static_cast<Tree &&>(p_other));
		return *this;
	}
};
