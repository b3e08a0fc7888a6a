#pragma once
// RBMap: the ordered map, a red-black tree of key-value elements (rb_tree.h).
//
// Iteration and the element links go in ascending key order; lookups, insertions and
// erasures are O(log n). Element addresses never change, so an Element pointer or a value
// reference stays valid until that element is erased.

#include "core/templates/rb_tree.h"

// One element of an RBMap: a key that never changes and its value.
template <typename TKey, typename TValue>
class RBMapElement : public RBTreeNode {
	TKey _key_data;
	TValue _value;

public:
	_FORCE_INLINE_ const TKey &key() const { return _key_data; }
	_FORCE_INLINE_ TValue &value() { return _value; }
	_FORCE_INLINE_ const TValue &value() const { return _value; }
	_FORCE_INLINE_ TValue &get() { return _value; }
	_FORCE_INLINE_ const TValue &get() const { return _value; }
	// The elements with the next larger and next smaller keys, or null.
	_FORCE_INLINE_ RBMapElement *next() const { return static_cast<RBMapElement *>(_next); }
	_FORCE_INLINE_ RBMapElement *prev() const { return static_cast<RBMapElement *>(_prev); }

	// The key the tree orders by.
	_FORCE_INLINE_ const TKey &_tree_key() const { return _key_data; }

	RBMapElement(const TKey &p_key, const TValue &p_value) :
		_key_data(p_key), _value(p_value) {}
};

template <typename TKey, typename TValue, typename Comparator = _DefaultComparator<TKey>>
class RBMap : public RBTree<RBMapElement<TKey, TValue>, TKey, Comparator> {
	typedef RBTree<RBMapElement<TKey, TValue>, TKey, Comparator> Tree;

public:
	typedef RBMapElement<TKey, TValue> Element;

	// Inserts a key, or gives a present key the new value; returns its element.
	Element *insert(const TKey &p_key, const TValue &p_value) {
		RBTreeNode *parent;
		bool as_left;
		Element *element = this->_find_link_point(p_key, parent, as_left);
		if (element) {
			element->value() = p_value;
			return element;
		}
		element = memnew(Element(p_key, p_value));
		this->_link(element, parent, as_left);
		return element;
	}

	// The value of a key, or null.
	TValue *getptr(const TKey &p_key) {
		Element *element = this->_find(p_key);
		return element ? &element->value() : nullptr;
	}

	const TValue *getptr(const TKey &p_key) const {
		const Element *element = this->_find(p_key);
		return element ? &element->value() : nullptr;
	}

	// The value of a key that must be present; a missing key stops the program.
	const TValue &get(const TKey &p_key) const {
		const Element *element = this->_find(p_key);
		CRASH_COND_MSG(element == nullptr, "RBMap key not found.");
		return element->value();
	}

	const TValue &operator[](const TKey &p_key) const {
		const Element *element = this->_find(p_key);
		CRASH_COND(element == nullptr);
		return element->value();
	}

	// The value of a key, inserted default-constructed when absent.
	TValue &operator[](const TKey &p_key) {
		RBTreeNode *parent;
		bool as_left;
		Element *element = this->_find_link_point(p_key, parent, as_left);
		if (element == nullptr) {
			element = memnew(Element(p_key, TValue()));
			this->_link(element, parent, as_left);
		}
		return element->value();
	}

	// Iteration in ascending key order over the elements.

	struct ElementAccess {
		static _FORCE_INLINE_ Element &get(Element *p_element) { return *p_element; }
	};
	typedef RBTreeIterator<Element, ElementAccess> Iterator;

	Iterator begin() const { return Iterator(this->front()); }
	Iterator end() const { return Iterator(nullptr); }

	RBMap() {}
	RBMap(const RBMap &p_other) :
		Tree(p_other) {}
	RBMap(RBMap &&p_other) :
		Tree(static_cast<Tree &&>(p_other)) {}
	RBMap &operator=(const RBMap &p_other) {
		this->_assign(p_other);
		return *this;
	}
	RBMap &operator=(RBMap &&p_other) {
		this->_assign(static_cast<Tree &&>(p_other));
		return *this;
	}
};
