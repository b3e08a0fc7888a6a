#pragma once
// LocalVector: a plain growable array that is never shared. No header and no atomics: three
// fields (count, capacity, data), for the hot inner structures where Vector's copy on write
// would only cost.
//
// Template parameters: the element type T; the size type U (unsigned; uint32_t everywhere
// in the engine); treat_as_trivial, which skips constructing and destroying elements as if
// T were plain data; and exact_growth, which grows the capacity to exactly what is needed
// instead of by powers of two.
//
// Growth: push_back doubles a full capacity (0 becomes 1), or adds one with exact_growth;
// resize and reserve go straight to the next power of two of the wanted size (the size
// itself with exact_growth, or when that power of two does not fit in U). Shrinking never
// gives memory back; reset() does.
//
// Failures: running out of heap is fatal ("Out of memory"): callers rely on the storage
// being there. A size whose byte count does not fit in memory is refused with a report and
// changes nothing.
//
// Elements are moved by the allocator's realloc, that is bitwise: T must be trivially
// relocatable, as every engine type is. Not safe for concurrent use.

#include "core/templates/vector.h"

#include <limits>

template <typename T, typename U = uint32_t, bool treat_as_trivial = false, bool exact_growth = false>
class LocalVector {
	static_assert(std::is_unsigned<U>::value, "LocalVector sizes are unsigned");

	static constexpr bool CONSTRUCT_ELEMENTS = !treat_as_trivial && !std::is_trivially_default_constructible<T>::value;
	static constexpr bool DESTROY_ELEMENTS = !treat_as_trivial && !std::is_trivially_destructible<T>::value;
	static constexpr bool COPY_CONSTRUCT = !treat_as_trivial && !std::is_trivially_copyable<T>::value;
	static constexpr U MAX_COUNT = std::numeric_limits<U>::max();

	U count = 0;
	U capacity = 0;
	T *data = nullptr;

	// The capacity that resize and reserve give for p_size elements.
	static U _capacity_for(U p_size) {
		if (exact_growth) {
			return p_size;
		}
		const uint64_t power = next_power_of_2(uint64_t(p_size));
		// Above the largest power of two of U (or of 64 bits) there is no next one.
		return (power < p_size || power > uint64_t(MAX_COUNT)) ? p_size : U(power);
	}

	// Reallocates the storage to p_capacity elements. False (reported, nothing changed) when
	// the byte size does not fit; a heap that has no room stops the process.
	bool _set_capacity(U p_capacity);
	// Makes room for one more element in a full storage, by the push_back growth rule.
	bool _grow_for_one();

	void _destroy_range(U p_from, U p_to) {
		if constexpr (DESTROY_ELEMENTS) {
			for (U i = p_from; i < p_to; i++) {
				data[i].~T();
			}
		}
	}

	// True when p_elem is one of our elements, which a reallocation would move.
	bool _holds(const T &p_elem) const { return count > 0 && &p_elem >= data && &p_elem < data + count; }

public:
	T *ptr() { return data; }
	const T *ptr() const { return data; }
	U size() const { return count; }
	bool is_empty() const { return count == 0; }
	U get_capacity() const { return capacity; }

	void push_back(const T &p_elem);
	void push_back(T &&p_elem);
	// Removes the last element; does nothing when empty.
	void pop_back();
	// Removes an element; the later ones move down by one.
	void remove_at(U p_index);
	// Removes an element by moving the last one into its place (order not kept).
	void remove_at_unordered(U p_index);
	// Removes the first element equal to p_val; false when there is none.
	bool erase(const T &p_val);
	void insert(U p_pos, const T &p_val);
	void reverse();

	// Destroys every element; keeps the storage.
	void clear() { resize(0); }
	// Destroys every element and frees the storage.
	void reset();
	void resize(U p_size);
	// Makes room for p_size elements without changing the count.
	void reserve(U p_size);

	// Index of the first element equal to p_val from p_from on, or -1.
	int64_t find(const T &p_val, U p_from = 0) const;
	bool has(const T &p_val) const { return find(p_val) != -1; }

	void sort() { sort_custom<_DefaultComparator<T>>(); }
	// Sorts with SortArray over the comparator C, built from the arguments.
	template <typename C, bool Validate = false, typename... Args>
	void sort_custom(Args &&...p_args) {
		if (count < 2) {
			return;
		}
		SortArray<T, C, Validate> sorter{ C(std::forward<Args>(p_args)...) };
		sorter.sort(data, int64_t(count));
	}

	// Fatal bounds check.
	T &operator[](U p_index) {
		CRASH_BAD_UNSIGNED_INDEX(p_index, count);
		return data[p_index];
	}
	const T &operator[](U p_index) const {
		CRASH_BAD_UNSIGNED_INDEX(p_index, count);
		return data[p_index];
	}

	T *begin() { return data; }
	T *end() { return data + count; }
	const T *begin() const { return data; }
	const T *end() const { return data + count; }

	bool operator==(const LocalVector &p_other) const;
	bool operator!=(const LocalVector &p_other) const { return !(*this == p_other); }

	// A copy of the elements as a (new, unshared) Vector.
	operator Vector<T>() const;

	void operator=(const LocalVector &p_from);
	void operator=(LocalVector &&p_from);

	LocalVector() {}
	LocalVector(std::initializer_list<T> p_init);
	LocalVector(const LocalVector &p_from) { *this = p_from; }
	LocalVector(LocalVector &&p_from) { *this = std::move(p_from); }
	~LocalVector() { reset(); }
};

template <typename T, typename U, bool tt, bool eg>
bool LocalVector<T, U, tt, eg>::_set_capacity(U p_capacity) {
	ERR_FAIL_COND_V_MSG(uint64_t(p_capacity) > SIZE_MAX / sizeof(T), false, "LocalVector size overflow: the elements do not fit in memory.");
	data = static_cast<T *>(Memory::realloc_static(data, size_t(p_capacity) * sizeof(T), false));
	CRASH_COND_MSG(!data, "Out of memory");
	capacity = p_capacity;
	return true;
}

template <typename T, typename U, bool tt, bool exact_growth>
bool LocalVector<T, U, tt, exact_growth>::_grow_for_one() {
	ERR_FAIL_COND_V_MSG(count == MAX_COUNT, false, "LocalVector is full: its size type holds no larger count.");
	U grown;
	if (exact_growth) {
		grown = capacity + 1;
	} else {
		grown = capacity == 0 ? 1 : (capacity > MAX_COUNT / 2 ? MAX_COUNT : capacity * 2);
	}
	return _set_capacity(grown);
}

template <typename T, typename U, bool tt, bool eg>
void LocalVector<T, U, tt, eg>::push_back(const T &p_elem) {
	if (count == capacity && _holds(p_elem)) {
		push_back(T(p_elem)); // Read before the reallocation moves it.
		return;
	}
	if (count == capacity && !_grow_for_one()) {
		return;
	}
	if constexpr (COPY_CONSTRUCT) {
		new (&data[count]) T(p_elem);
	} else {
		memcpy(static_cast<void *>(&data[count]), &p_elem, sizeof(T));
	}
	count++;
}

template <typename T, typename U, bool tt, bool eg>
void LocalVector<T, U, tt, eg>::push_back(T &&p_elem) {
	if (count == capacity && _holds(p_elem)) {
		T held(std::move(p_elem));
		push_back(std::move(held));
		return;
	}
	if (count == capacity && !_grow_for_one()) {
		return;
	}
	if constexpr (COPY_CONSTRUCT) {
		new (&data[count]) T(std::move(p_elem));
	} else {
		memcpy(static_cast<void *>(&data[count]), &p_elem, sizeof(T));
	}
	count++;
}

template <typename T, typename U, bool tt, bool eg>
void LocalVector<T, U, tt, eg>::pop_back() {
	if (count > 0) {
		count--;
		_destroy_range(count, count + 1);
	}
}

template <typename T, typename U, bool tt, bool eg>
void LocalVector<T, U, tt, eg>::remove_at(U p_index) {
	ERR_FAIL_UNSIGNED_INDEX(p_index, count);
	count--;
	if constexpr (COPY_CONSTRUCT) {
		for (U i = p_index; i < count; i++) {
			data[i] = std::move(data[i + 1]);
		}
	} else {
		memmove(static_cast<void *>(&data[p_index]), &data[p_index + 1], size_t(count - p_index) * sizeof(T));
	}
	_destroy_range(count, count + 1);
}

template <typename T, typename U, bool tt, bool eg>
void LocalVector<T, U, tt, eg>::remove_at_unordered(U p_index) {
	ERR_FAIL_UNSIGNED_INDEX(p_index, count);
	count--;
	if (p_index < count) {
		data[p_index] = std::move(data[count]);
	}
	_destroy_range(count, count + 1);
}

template <typename T, typename U, bool tt, bool eg>
bool LocalVector<T, U, tt, eg>::erase(const T &p_val) {
	const int64_t index = find(p_val);
	if (index < 0) {
		return false;
	}
	remove_at(U(index));
	return true;
}

template <typename T, typename U, bool tt, bool eg>
void LocalVector<T, U, tt, eg>::insert(U p_pos, const T &p_val) {
	ERR_FAIL_UNSIGNED_INDEX(p_pos, count + 1);
	if (_holds(p_val)) {
		const T held(p_val); // The shift below overwrites it.
		insert(p_pos, held);
		return;
	}
	const U old_count = count;
	push_back(p_val);
	if (count == old_count) {
		return; // Refused.
	}
	for (U i = count - 1; i > p_pos; i--) {
		data[i] = std::move(data[i - 1]);
	}
	data[p_pos] = p_val;
}

template <typename T, typename U, bool tt, bool eg>
void LocalVector<T, U, tt, eg>::reverse() {
	for (U i = 0; i < count / 2; i++) {
		SWAP(data[i], data[count - i - 1]);
	}
}

template <typename T, typename U, bool tt, bool eg>
void LocalVector<T, U, tt, eg>::reset() {
	clear();
	if (data != nullptr) {
		Memory::free_static(data, false);
		data = nullptr;
		capacity = 0;
	}
}

template <typename T, typename U, bool tt, bool eg>
void LocalVector<T, U, tt, eg>::resize(U p_size) {
	if (p_size < count) {
		_destroy_range(p_size, count);
		count = p_size;
	} else if (p_size > count) {
		if (capacity < p_size && !_set_capacity(_capacity_for(p_size))) {
			return;
		}
		if constexpr (CONSTRUCT_ELEMENTS) {
			for (U i = count; i < p_size; i++) {
				new (&data[i]) T();
			}
		}
		count = p_size;
	}
}

template <typename T, typename U, bool tt, bool eg>
void LocalVector<T, U, tt, eg>::reserve(U p_size) {
	if (p_size > capacity) {
		_set_capacity(_capacity_for(p_size));
	}
}

template <typename T, typename U, bool tt, bool eg>
int64_t LocalVector<T, U, tt, eg>::find(const T &p_val, U p_from) const {
	for (U i = p_from; i < count; i++) {
		if (data[i] == p_val) {
			return int64_t(i);
		}
	}
	return -1;
}

template <typename T, typename U, bool tt, bool eg>
bool LocalVector<T, U, tt, eg>::operator==(const LocalVector &p_other) const {
	if (count != p_other.count) {
		return false;
	}
	for (U i = 0; i < count; i++) {
		if (!(data[i] == p_other.data[i])) {
			return false;
		}
	}
	return true;
}

template <typename T, typename U, bool tt, bool eg>
LocalVector<T, U, tt, eg>::operator Vector<T>() const {
	Vector<T> result;
	if (count > 0 && result.resize(int64_t(count)) == OK) {
		T *w = result.ptrw();
		for (U i = 0; i < count; i++) {
			w[i] = data[i];
		}
	}
	return result;
}

template <typename T, typename U, bool tt, bool eg>
void LocalVector<T, U, tt, eg>::operator=(const LocalVector &p_from) {
	if (this == &p_from) {
		return;
	}
	clear();
	if (capacity < p_from.count && !_set_capacity(p_from.count)) {
		return;
	}
	if constexpr (COPY_CONSTRUCT) {
		for (U i = 0; i < p_from.count; i++) {
			new (&data[i]) T(p_from.data[i]);
		}
	} else if (p_from.count > 0) {
		memcpy(static_cast<void *>(data), p_from.data, size_t(p_from.count) * sizeof(T));
	}
	count = p_from.count;
}

template <typename T, typename U, bool tt, bool eg>
void LocalVector<T, U, tt, eg>::operator=(LocalVector &&p_from) {
	if (this == &p_from) {
		return;
	}
	reset();
	data = p_from.data;
	count = p_from.count;
	capacity = p_from.capacity;
	p_from.data = nullptr;
	p_from.count = 0;
	p_from.capacity = 0;
}

template <typename T, typename U, bool tt, bool eg>
LocalVector<T, U, tt, eg>::LocalVector(std::initializer_list<T> p_init) {
	ERR_FAIL_COND_MSG(p_init.size() > size_t(MAX_COUNT), "LocalVector is full: its size type holds no larger count.");
	reserve(U(p_init.size()));
	for (const T &element : p_init) {
		push_back(element);
	}
}
