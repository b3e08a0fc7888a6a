#pragma once
// List: a doubly linked list whose elements stay where they are, so a pointer to an Element
// (or to its value) stays valid until that element is erased, whatever else the list does.
//
// The list object holds one pointer, to a header (first, last, element count) that exists
// exactly while the list has elements; each element is its own allocation and points back
// at the header of the list that owns it, so an element of another list is recognised and
// refused. Header and elements come from the allocator A (DefaultAllocator: plain blocks of
// the engine's allocator).
//
// Not safe for concurrent use.

#include "core/os/memory.h"
#include "core/templates/sort_array.h"

#include <initializer_list>
#include <utility>

template <typename T, typename A = DefaultAllocator>
class List {
	struct _Data;

public:
	class Element {
		friend class List<T, A>;

		T value;
		Element *next_ptr = nullptr;
		Element *prev_ptr = nullptr;
		_Data *data = nullptr; // The header of the owning list.

	public:
		// The following element, null at the end.
		Element *next() { return next_ptr; }
		const Element *next() const { return next_ptr; }
		// The preceding element, null at the front.
		Element *prev() { return prev_ptr; }
		const Element *prev() const { return prev_ptr; }

		T &get() { return value; }
		const T &get() const { return value; }
		void set(const T &p_value) { value = p_value; }
		T &operator*() { return value; }
		const T &operator*() const { return value; }
		T *operator->() { return &value; }
		const T *operator->() const { return &value; }

		Element(const T &p_value) :
			value(p_value) {}
		Element(T &&p_value) :
			value(std::move(p_value)) {}
	};

	template <typename E, typename V>
	class IteratorT {
		E *element;

	public:
		V &operator*() const { return element->get(); }
		V *operator->() const { return &element->get(); }
		IteratorT &operator++() {
			element = element->next();
			return *this;
		}
		IteratorT &operator--() {
			element = element->prev();
			return *this;
		}
		bool operator==(const IteratorT &p_other) const { return element == p_other.element; }
		bool operator!=(const IteratorT &p_other) const { return element != p_other.element; }
		explicit IteratorT(E *p_element) :
			element(p_element) {}
	};
	typedef IteratorT<Element, T> Iterator;
	typedef IteratorT<const Element, const T> ConstIterator;

private:
	struct _Data {
		Element *first = nullptr;
		Element *last = nullptr;
		int32_t size_cache = 0;

		// Unlinks and frees an element of this list.
		bool erase(Element *p_I);
	};

	_Data *_data = nullptr;

	// Allocates an element holding p_value, linked to nothing yet and owned by this list's
	// header (made when missing). Null, after a report, when the list cannot take one more.
	template <typename V>
	Element *_new_element(V &&p_value);
	void _free_header_if_empty();
	// Unlinks p_I without freeing it.
	void _unlink(Element *p_I);
	// Links the unlinked p_I in front of p_before (at the end when p_before is null).
	void _link_before(Element *p_I, Element *p_before);

public:
	int32_t size() const { return _data ? _data->size_cache : 0; }
	bool is_empty() const { return size() == 0; }

	Element *front() { return _data ? _data->first : nullptr; }
	const Element *front() const { return _data ? _data->first : nullptr; }
	Element *back() { return _data ? _data->last : nullptr; }
	const Element *back() const { return _data ? _data->last : nullptr; }

	// Each returns the new element (null, after a report, when it could not be added).
	Element *push_back(const T &p_value) { return insert_before(nullptr, p_value); }
	Element *push_back(T &&p_value) { return insert_before(nullptr, std::move(p_value)); }
	Element *push_front(const T &p_value) { return insert_before(front(), p_value); }
	Element *push_front(T &&p_value) { return insert_before(front(), std::move(p_value)); }
	// Inserts in front of p_element (at the end when it is null).
	template <typename V>
	Element *insert_before(Element *p_element, V &&p_value);
	// Inserts after p_element (at the front when it is null).
	template <typename V>
	Element *insert_after(Element *p_element, V &&p_value);

	void pop_back() { erase(back()); }
	void pop_front() { erase(front()); }

	// Erases an element of this list; false for null or for an element of another list.
	bool erase(Element *p_I);
	// Erases the first element equal to p_value.
	bool erase(const T &p_value) { return erase(find(p_value)); }
	void clear();

	Element *find(const T &p_value);
	const Element *find(const T &p_value) const { return const_cast<List *>(this)->find(p_value); }

	// The value at an index; fatal bounds check.
	T &get(int32_t p_index);
	const T &get(int32_t p_index) const { return const_cast<List *>(this)->get(p_index); }

	void move_to_front(Element *p_I);
	void move_to_back(Element *p_I);
	// Moves p_value's element in front of p_where's.
	void move_before(Element *p_value, Element *p_where);
	// Exchanges the places of two elements of this list.
	void swap(Element *p_A, Element *p_B);
	void reverse();

	void sort() { sort_custom<_DefaultComparator<T>>(); }
	// Sorts by the comparator (see SortArray); the elements keep their addresses.
	template <typename C>
	void sort_custom();

	Iterator begin() { return Iterator(front()); }
	Iterator end() { return Iterator(nullptr); }
	ConstIterator begin() const { return ConstIterator(front()); }
	ConstIterator end() const { return ConstIterator(nullptr); }

	bool operator==(const List &p_other) const;
	bool operator!=(const List &p_other) const { return !(*this == p_other); }

	void operator=(const List &p_list);
	void operator=(List &&p_list);

	List() {}
	List(std::initializer_list<T> p_init) {
		for (const T &value : p_init) {
			push_back(value);
		}
	}
	// Pushes a copy of every value of the other list, front to back.
	List(const List &p_list) { *this = p_list; }
	List(List &&p_list) { *this = std::move(p_list); }
	~List();
};

template <typename T, typename A>
bool List<T, A>::_Data::erase(Element *p_I) {
	ERR_FAIL_NULL_V(p_I, false);
	ERR_FAIL_COND_V(p_I->data != this, false);

	if (first == p_I) {
		first = p_I->next_ptr;
	}
	if (last == p_I) {
		last = p_I->prev_ptr;
	}
	if (p_I->prev_ptr) {
		p_I->prev_ptr->next_ptr = p_I->next_ptr;
	}
	if (p_I->next_ptr) {
		p_I->next_ptr->prev_ptr = p_I->prev_ptr;
	}
	p_I->~Element();
	A::free(p_I);
	size_cache--;
	return true;
}

template <typename T, typename A>
template <typename V>
typename List<T, A>::Element *List<T, A>::_new_element(V &&p_value) {
	ERR_FAIL_COND_V_MSG(size() == INT32_MAX, nullptr, "List is full: its count holds no more elements.");
	if (_data == nullptr) {
		void *mem = A::alloc(sizeof(_Data));
		ERR_FAIL_NULL_V(mem, nullptr);
		_data = new (mem) _Data;
	}
	void *mem = A::alloc(sizeof(Element));
	if (mem == nullptr) {
		_free_header_if_empty();
		ERR_FAIL_NULL_V(mem, nullptr);
	}
	Element *element = new (mem) Element(std::forward<V>(p_value));
	element->data = _data;
	return element;
}

template <typename T, typename A>
void List<T, A>::_free_header_if_empty() {
	if (_data != nullptr && _data->size_cache == 0) {
		_data->~_Data();
		A::free(_data);
		_data = nullptr;
	}
}

template <typename T, typename A>
void List<T, A>::_unlink(Element *p_I) {
	if (p_I->prev_ptr) {
		p_I->prev_ptr->next_ptr = p_I->next_ptr;
	} else {
		_data->first = p_I->next_ptr;
	}
	if (p_I->next_ptr) {
		p_I->next_ptr->prev_ptr = p_I->prev_ptr;
	} else {
		_data->last = p_I->prev_ptr;
	}
	p_I->prev_ptr = nullptr;
	p_I->next_ptr = nullptr;
}

template <typename T, typename A>
void List<T, A>::_link_before(Element *p_I, Element *p_before) {
	if (p_before == nullptr) {
		p_I->prev_ptr = _data->last;
		p_I->next_ptr = nullptr;
		if (_data->last) {
			_data->last->next_ptr = p_I;
		} else {
			_data->first = p_I;
		}
		_data->last = p_I;
		return;
	}
	p_I->next_ptr = p_before;
	p_I->prev_ptr = p_before->prev_ptr;
	if (p_before->prev_ptr) {
		p_before->prev_ptr->next_ptr = p_I;
	} else {
		_data->first = p_I;
	}
	p_before->prev_ptr = p_I;
}

template <typename T, typename A>
template <typename V>
typename List<T, A>::Element *List<T, A>::insert_before(Element *p_element, V &&p_value) {
	ERR_FAIL_COND_V(p_element && (!_data || p_element->data != _data), nullptr);
	Element *element = _new_element(std::forward<V>(p_value));
	if (element == nullptr) {
		return nullptr;
	}
	_link_before(element, p_element);
	_data->size_cache++;
	return element;
}

template <typename T, typename A>
template <typename V>
typename List<T, A>::Element *List<T, A>::insert_after(Element *p_element, V &&p_value) {
	ERR_FAIL_COND_V(p_element && (!_data || p_element->data != _data), nullptr);
	return insert_before(p_element ? p_element->next_ptr : front(), std::forward<V>(p_value));
}

template <typename T, typename A>
bool List<T, A>::erase(Element *p_I) {
	if (_data == nullptr || p_I == nullptr) {
		return false;
	}
	const bool erased = _data->erase(p_I);
	_free_header_if_empty();
	return erased;
}

template <typename T, typename A>
void List<T, A>::clear() {
	while (front()) {
		erase(front());
	}
}

template <typename T, typename A>
typename List<T, A>::Element *List<T, A>::find(const T &p_value) {
	for (Element *it = front(); it; it = it->next_ptr) {
		if (it->value == p_value) {
			return it;
		}
	}
	return nullptr;
}

template <typename T, typename A>
T &List<T, A>::get(int32_t p_index) {
	CRASH_BAD_INDEX(p_index, size());
	Element *it = _data->first;
	for (int32_t i = 0; i < p_index; i++) {
		it = it->next_ptr;
	}
	return it->value;
}

template <typename T, typename A>
void List<T, A>::move_to_front(Element *p_I) {
	ERR_FAIL_NULL(p_I);
	ERR_FAIL_COND(p_I->data != _data);
	_unlink(p_I);
	_link_before(p_I, _data->first);
}

template <typename T, typename A>
void List<T, A>::move_to_back(Element *p_I) {
	ERR_FAIL_NULL(p_I);
	ERR_FAIL_COND(p_I->data != _data);
	_unlink(p_I);
	_link_before(p_I, nullptr);
}

template <typename T, typename A>
void List<T, A>::move_before(Element *p_value, Element *p_where) {
	ERR_FAIL_NULL(p_value);
	ERR_FAIL_NULL(p_where);
	ERR_FAIL_COND(p_value->data != _data || p_where->data != _data);
	if (p_value == p_where) {
		return;
	}
	_unlink(p_value);
	_link_before(p_value, p_where);
}

template <typename T, typename A>
void List<T, A>::swap(Element *p_A, Element *p_B) {
	ERR_FAIL_NULL(p_A);
	ERR_FAIL_NULL(p_B);
	ERR_FAIL_COND(p_A->data != _data || p_B->data != _data);
	if (p_A == p_B) {
		return;
	}
	// Neighbours are handled by re-linking one element in front of the other's successor.
	Element *after_b = p_B->next_ptr;
	if (after_b == p_A) {
		_unlink(p_A);
		_link_before(p_A, p_B);
		return;
	}
	_unlink(p_B);
	_link_before(p_B, p_A);
	_unlink(p_A);
	_link_before(p_A, after_b);
}

template <typename T, typename A>
void List<T, A>::reverse() {
	if (_data == nullptr) {
		return;
	}
	for (Element *it = _data->first; it;) {
		Element *next = it->next_ptr;
		SWAP(it->next_ptr, it->prev_ptr);
		it = next;
	}
	SWAP(_data->first, _data->last);
}

template <typename T, typename A>
template <typename C>
void List<T, A>::sort_custom() {
	const int32_t count = size();
	if (count < 2) {
		return;
	}
	Element **order = static_cast<Element **>(Memory::alloc_static(sizeof(Element *) * size_t(count), false));
	ERR_FAIL_NULL_MSG(order, "Not enough memory to sort the list.");
	int32_t i = 0;
	for (Element *it = _data->first; it; it = it->next_ptr) {
		order[i++] = it;
	}

	struct ByValue {
		C compare;
		bool operator()(const Element *p_a, const Element *p_b) const { return compare(p_a->value, p_b->value); }
	};
	SortArray<Element *, ByValue> sorter;
	sorter.sort(order, count);

	_data->first = order[0];
	_data->last = order[count - 1];
	for (i = 0; i < count; i++) {
		order[i]->prev_ptr = i > 0 ? order[i - 1] : nullptr;
		order[i]->next_ptr = i < count - 1 ? order[i + 1] : nullptr;
	}
	Memory::free_static(order, false);
}

template <typename T, typename A>
bool List<T, A>::operator==(const List &p_other) const {
	if (size() != p_other.size()) {
		return false;
	}
	const Element *b = p_other.front();
	for (const Element *a = front(); a; a = a->next_ptr, b = b->next_ptr) {
		if (!(a->value == b->value)) {
			return false;
		}
	}
	return true;
}

template <typename T, typename A>
void List<T, A>::operator=(const List &p_list) {
	if (this == &p_list) {
		return;
	}
	clear();
	for (const Element *it = p_list.front(); it; it = it->next_ptr) {
		push_back(it->value);
	}
}

template <typename T, typename A>
void List<T, A>::operator=(List &&p_list) {
	if (this == &p_list) {
		return;
	}
	clear();
	_data = p_list._data;
	p_list._data = nullptr;
}

template <typename T, typename A>
List<T, A>::~List() {
	clear();
	if (_data) {
		ERR_FAIL_COND(_data->size_cache);
		_free_header_if_empty();
	}
}
