#pragma once
// SelfList: an intrusive doubly linked list. The link lives inside the listed object (a
// `SelfList<T>` member that knows its owner), so adding and removing never allocate, and an
// object can tell in constant time whether it is listed and unlink itself. Used for the
// "dirty" and "update" lists of the servers.
//
// An element unlinks itself when destroyed. A list destroyed while it still holds elements
// reports it and unlinks them, so that none keeps pointing at it.
//
// Not safe for concurrent use.

#include "core/typedefs.h"

template <typename T>
class SelfList {
public:
	class List {
		SelfList<T> *_first = nullptr;
		SelfList<T> *_last = nullptr;

	public:
		// Links an unlisted element at the front.
		void add(SelfList<T> *p_elem) {
			ERR_FAIL_COND(p_elem->_root);
			p_elem->_root = this;
			p_elem->_next = _first;
			p_elem->_prev = nullptr;
			if (_first) {
				_first->_prev = p_elem;
			} else {
				_last = p_elem;
			}
			_first = p_elem;
		}

		// Links an unlisted element at the back.
		void add_last(SelfList<T> *p_elem) {
			ERR_FAIL_COND(p_elem->_root);
			p_elem->_root = this;
			p_elem->_next = nullptr;
			p_elem->_prev = _last;
			if (_last) {
				_last->_next = p_elem;
			} else {
				_first = p_elem;
			}
			_last = p_elem;
		}

		// Unlinks an element of this list.
		void remove(SelfList<T> *p_elem) {
			ERR_FAIL_COND(p_elem->_root != this);
			if (p_elem->_next) {
				p_elem->_next->_prev = p_elem->_prev;
			}
			if (p_elem->_prev) {
				p_elem->_prev->_next = p_elem->_next;
			}
			if (_first == p_elem) {
				_first = p_elem->_next;
			}
			if (_last == p_elem) {
				_last = p_elem->_prev;
			}
			p_elem->_next = nullptr;
			p_elem->_prev = nullptr;
			p_elem->_root = nullptr;
		}

		// Unlinks every element.
		void clear() {
			while (_first) {
				remove(_first);
			}
		}

		SelfList<T> *first() { return _first; }
		const SelfList<T> *first() const { return _first; }
		bool is_empty() const { return _first == nullptr; }

		List() {}
		List(const List &) = delete;
		List &operator=(const List &) = delete;
		~List() {
			if (_first != nullptr) {
				ERR_PRINT("A SelfList::List was destroyed while it still held elements; they were unlinked.");
				clear();
			}
		}
	};

private:
	List *_root = nullptr;
	T *_self;
	SelfList<T> *_next = nullptr;
	SelfList<T> *_prev = nullptr;

public:
	bool in_list() const { return _root != nullptr; }
	void remove_from_list() {
		if (_root) {
			_root->remove(this);
		}
	}
	SelfList<T> *next() { return _next; }
	const SelfList<T> *next() const { return _next; }
	SelfList<T> *prev() { return _prev; }
	const SelfList<T> *prev() const { return _prev; }
	// The object this link belongs to.
	T *self() const { return _self; }

	SelfList(T *p_self) :
		_self(p_self) {}
	SelfList(const SelfList &) = delete;
	SelfList &operator=(const SelfList &) = delete;
	~SelfList() { remove_from_list(); }
};
