#pragma once
// Vector: the engine's copy-on-write array, a thin public face over CowData.
//
// Copying a Vector costs one atomic increment; the elements are copied only when one of the
// sharing owners first writes. Reads (`operator[] const`, `get`, `ptr`) never copy, writes
// (`set`, `ptrw`, `write[]`, `push_back`, `insert`, `remove_at`, `resize`) make the buffer
// private first. Indexes and sizes are signed 64-bit.
//
// Layout: the write proxy (no state) and then the CowData pointer, nothing else.
//
// Not safe for concurrent use of one object; copies may live on different threads.

#include "core/templates/cowdata.h"
#include "core/templates/sort_array.h"

template <typename T>
class Vector;

// `vector.write[i]`: element access for writing, with a fatal bounds check. It lives at the
// start of its Vector, so it finds the Vector at its own address.
template <typename T>
class VectorWriteProxy {
public:
	_FORCE_INLINE_ T &operator[](typename CowData<T>::Size p_index) {
		CRASH_BAD_INDEX(p_index, ((Vector<T> *)(this))->_cowdata.size());
		return ((Vector<T> *)(this))->_cowdata.ptrw()[p_index];
	}
};

template <typename T>
class Vector {
	friend class VectorWriteProxy<T>;

public:
	typedef typename CowData<T>::Size Size;

	VectorWriteProxy<T> write;

private:
	CowData<T> _cowdata;

	// push_back when the buffer is shared or full.
	bool _push_back_grow(const T &p_elem);

public:
	// Appends; true on failure (after a report), as the engine's callers test it. Inline when
	// the buffer is private and has room, the common case; growing is out of line.
	_FORCE_INLINE_ bool push_back(const T &p_elem) {
		if (T *slot = _cowdata._append_in_place()) {
			new (slot) T(p_elem);
			return false;
		}
		return _push_back_grow(p_elem);
	}
	bool push_back(T &&p_elem);
	bool append(const T &p_elem) { return push_back(p_elem); }
	void append_array(const Vector<T> &p_other);

	void remove_at(Size p_index) { _cowdata.remove_at(p_index); }
	// Removes the first element equal to p_val; false when there is none.
	bool erase(const T &p_val);
	Error insert(Size p_pos, const T &p_val) { return _cowdata.insert(p_pos, p_val); }
	void fill(const T &p_elem);
	void reverse();
	void clear() { _cowdata.clear(); }

	Size size() const { return _cowdata.size(); }
	bool is_empty() const { return _cowdata.is_empty(); }
	Error resize(Size p_size) { return _cowdata.resize(p_size); }
	Error resize_zeroed(Size p_size) { return _cowdata.resize_zeroed(p_size); }

	const T *ptr() const { return _cowdata.ptr(); }
	T *ptrw() { return _cowdata.ptrw(); }
	const T &get(Size p_index) const { return _cowdata.get(p_index); }
	void set(Size p_index, const T &p_elem) { _cowdata.set(p_index, p_elem); }
	const T &operator[](Size p_index) const { return _cowdata.get(p_index); }

	// The first element equal to the value at or after p_from, or -1. A negative start finds
	// nothing here (CowData's own search counts it from the end).
	Size find(const T &p_val, Size p_from = 0) const { return p_from < 0 ? -1 : _cowdata.find(p_val, p_from); }
	Size rfind(const T &p_val, Size p_from = -1) const { return _cowdata.rfind(p_val, p_from); }
	Size count(const T &p_val) const { return _cowdata.count(p_val); }
	bool has(const T &p_val) const { return find(p_val) != -1; }

	void sort() { sort_custom<_DefaultComparator<T>>(); }
	// Sorts with SortArray over the comparator C, built from the arguments.
	template <typename C, bool Validate = false, typename... Args>
	void sort_custom(Args &&...p_args) {
		const Size len = size();
		if (len < 2) {
			return;
		}
		SortArray<T, C, Validate> sorter{ C(std::forward<Args>(p_args)...) };
		sorter.sort(ptrw(), len);
	}
	// The insertion index of p_value in this vector, sorted by `<`: the first element not
	// before it when p_before, else the first element after it.
	Size bsearch(const T &p_value, bool p_before) const { return bsearch_custom<_DefaultComparator<T>>(p_value, p_before); }
	template <typename C, typename Value, typename... Args>
	Size bsearch_custom(const Value &p_value, bool p_before, Args &&...p_args) const;

	// Elements begin to end; each bound is clamped to -size()..size(), then a negative bound
	// counts from the end. Empty (with a report) when begin is past end.
	Vector<T> slice(Size p_begin, Size p_end = CowData<T>::MAX_INT) const;

	// The elements' bytes as they lie in memory (little-endian on every target), for elements
	// that are plain bytes (numbers, vectors, colours). Empty for an empty vector.
	Vector<uint8_t> to_byte_array() const;

	// The reference count of the buffer (0 when empty): for tests and diagnostics.
	uint64_t get_reference_count() const { return _cowdata.get_reference_count(); }

	// Same size and every pair equal by the element type's operator== (IEEE for floats).
	bool operator==(const Vector<T> &p_other) const;
	bool operator!=(const Vector<T> &p_other) const { return !(*this == p_other); }

	// Iteration. The mutable form makes the buffer private when it starts.
	T *begin() { return ptrw(); }
	T *end() { return ptrw() + size(); }
	const T *begin() const { return ptr(); }
	const T *end() const { return ptr() + size(); }

	void operator=(const Vector &p_from) { _cowdata = p_from._cowdata; }
	void operator=(Vector &&p_from) { _cowdata = std::move(p_from._cowdata); }

	Vector() {}
	Vector(std::initializer_list<T> p_init) :
		_cowdata(p_init) {}
	Vector(const Vector &p_from) :
		_cowdata(p_from._cowdata) {}
	Vector(Vector &&p_from) :
		_cowdata(std::move(p_from._cowdata)) {}
};

template <typename T>
bool Vector<T>::_push_back_grow(const T &p_elem) {
	// A value taken from this vector would move with the reallocation: hold a copy.
	if (size() > 0 && &p_elem >= ptr() && &p_elem < ptr() + size()) {
		return push_back(T(p_elem));
	}
	const Error err = _cowdata.resize(size() + 1);
	ERR_FAIL_COND_V(err, true);
	_cowdata._ptr[size() - 1] = p_elem; // The resize made the buffer private.
	return false;
}

template <typename T>
bool Vector<T>::push_back(T &&p_elem) {
	if (T *slot = _cowdata._append_in_place()) {
		new (slot) T(std::move(p_elem));
		return false;
	}
	if (size() > 0 && &p_elem >= ptr() && &p_elem < ptr() + size()) {
		T held(std::move(p_elem));
		return push_back(std::move(held));
	}
	const Error err = _cowdata.resize(size() + 1);
	ERR_FAIL_COND_V(err, true);
	_cowdata._ptr[size() - 1] = std::move(p_elem);
	return false;
}

template <typename T>
void Vector<T>::append_array(const Vector<T> &p_other) {
	const Size other_size = p_other.size();
	if (other_size == 0) {
		return;
	}
	// Held by value, so appending a vector to itself reads a stable copy.
	const Vector<T> other = p_other;
	const Size old_size = size();
	if (resize(old_size + other_size) != OK) {
		return;
	}
	T *w = _cowdata._ptr;
	for (Size i = 0; i < other_size; i++) {
		w[old_size + i] = other[i];
	}
}

template <typename T>
bool Vector<T>::erase(const T &p_val) {
	const Size index = find(p_val);
	if (index < 0) {
		return false;
	}
	remove_at(index);
	return true;
}

template <typename T>
void Vector<T>::fill(const T &p_elem) {
	const T value(p_elem); // p_elem may be one of the elements.
	T *w = ptrw();
	for (Size i = 0; i < size(); i++) {
		w[i] = value;
	}
}

template <typename T>
void Vector<T>::reverse() {
	// Nothing moves below two elements, so a shared buffer stays shared.
	const Size count = size();
	if (count < 2) {
		return;
	}
	T *w = ptrw();
	for (Size i = 0; i < count / 2; i++) {
		SWAP(w[i], w[count - i - 1]);
	}
}

template <typename T>
Vector<uint8_t> Vector<T>::to_byte_array() const {
	static_assert(std::is_trivially_copyable<T>::value, "only elements of plain bytes have a byte form");
	Vector<uint8_t> bytes;
	const Size count = size();
	if (count == 0 || bytes.resize(count * Size(sizeof(T))) != OK) {
		return bytes;
	}
	memcpy(bytes.ptrw(), ptr(), size_t(count) * sizeof(T));
	return bytes;
}

template <typename T>
Vector<T> Vector<T>::slice(Size p_begin, Size p_end) const {
	Vector<T> result;
	const Size s = size();

	Size begin = CLAMP(p_begin, -s, s);
	if (begin < 0) {
		begin += s;
	}
	Size end = CLAMP(p_end, -s, s);
	if (end < 0) {
		end += s;
	}
	ERR_FAIL_COND_V(begin > end, result);

	const Size result_size = end - begin;
	if (result.resize(result_size) != OK || result_size == 0) {
		return result;
	}
	const T *r = ptr();
	T *w = result._cowdata._ptr; // Fresh and unshared.
	for (Size i = 0; i < result_size; i++) {
		w[i] = r[begin + i];
	}
	return result;
}

template <typename T>
template <typename C, typename Value, typename... Args>
typename Vector<T>::Size Vector<T>::bsearch_custom(const Value &p_value, bool p_before, Args &&...p_args) const {
	C less(std::forward<Args>(p_args)...);
	const T *elements = ptr();
	Size lo = 0;
	Size hi = size();
	while (lo < hi) {
		const Size mid = (lo + hi) / 2;
		if (p_before ? less(elements[mid], p_value) : !less(p_value, elements[mid])) {
			lo = mid + 1;
		} else {
			hi = mid;
		}
	}
	return lo;
}

template <typename T>
bool Vector<T>::operator==(const Vector<T> &p_other) const {
	const Size s = size();
	if (s != p_other.size()) {
		return false;
	}
	// No shortcut for shared storage: a vector holding a NaN is not equal to itself.
	const T *a = ptr();
	const T *b = p_other.ptr();
	for (Size i = 0; i < s; i++) {
		if (!(a[i] == b[i])) {
			return false;
		}
	}
	return true;
}
