#pragma once
// CowData: the reference-counted, copy-on-write array buffer behind Vector, String and the
// packed arrays.
//
// An owner holds one pointer: null when the array is empty, otherwise the address of the
// first element inside a plain (unpadded) block of the engine's allocator laid out as
//
//     offset 0   reference count, unsigned 64-bit, atomic
//     offset 8   size, signed 64-bit element count
//     offset 16  the elements, packed
//
// The capacity is never stored: the data area is always the smallest power of two that
// holds size x sizeof(T) bytes, so the header stays at 16 bytes and growing one element at a
// time reallocates only when the byte size crosses a power of two. String's character
// buffer uses this exact format, so it is fixed to the byte.
//
// Copies share a block and raise its count; a writer first moves to a private block when
// the count is above 1. A block that another owner still holds is never written: when the
// private copy cannot be allocated, the operations that can refuse (resize, set, insert,
// remove_at) report and leave everything as it was, and the accessors that must hand out a
// writable pointer (ptrw, the write proxy) stop the process with a report instead.
//
// Elements are moved by the allocator's realloc, that is bitwise: T must be trivially
// relocatable (keep no pointer into itself), which every engine type is.
//
// Thread safety: the reference count is the only state that owners share. It is decremented
// atomically and incremented by a compare-exchange loop that never revives a count of 0, so
// threads may hold, read and drop copies of one block freely. One CowData object is not safe
// for concurrent use.

#include "core/os/error_list.h"
#include "core/os/memory.h"

#include <atomic>
#include <cstring>
#include <initializer_list>
#include <type_traits>
#include <utility>

template <typename T>
class Vector;
class String;
template <typename T>
class CharStringT;

template <typename T>
class CowData {
	template <typename TV>
	friend class Vector;
	friend class String;
	template <typename TS>
	friend class CharStringT;

public:
	typedef int64_t Size;
	typedef uint64_t USize;
	static constexpr USize MAX_INT = INT64_MAX;

private:
	typedef std::atomic<USize> RefCount;

	// Bytes from the start of the block to element 0; the count sits at 0, the size at 8.
	static constexpr size_t HEADER_SIZE = 16;
	static constexpr size_t SIZE_OFFSET = 8;

	static_assert(sizeof(RefCount) == 8 && RefCount::is_always_lock_free, "the block header holds a lock-free 64-bit count");
	static_assert(sizeof(Size) == 8, "the block header holds a 64-bit size");

	mutable T *_ptr = nullptr;

	static uint8_t *_block_of(T *p_data) { return reinterpret_cast<uint8_t *>(p_data) - HEADER_SIZE; }
	static T *_data_of(void *p_block) { return reinterpret_cast<T *>(static_cast<uint8_t *>(p_block) + HEADER_SIZE); }

	RefCount *_get_refcount() const { return reinterpret_cast<RefCount *>(_block_of(_ptr)); }
	Size *_get_size() const { return reinterpret_cast<Size *>(_block_of(_ptr) + SIZE_OFFSET); }

	// Data-area bytes of p_elements elements: the next power of two of their byte size.
	// Only for sizes that passed _get_alloc_size_checked (or are already stored).
	static USize _get_alloc_size(USize p_elements) {
		// The same as next_power_of_2, in a few instructions: this is on every resize's path.
		const USize bytes = p_elements * sizeof(T);
		return bytes <= 1 ? bytes : USize(1) << (64 - __builtin_clzll(bytes - 1));
	}

	// The same with the overflow check: false when the byte count wraps or its power of two
	// does not exist in 64 bits (above 2^63).
	static bool _get_alloc_size_checked(USize p_elements, USize *r_alloc_size) {
		constexpr USize max_bytes = USize(1) << 63;
		if (p_elements > max_bytes / sizeof(T)) {
			return false;
		}
		*r_alloc_size = _get_alloc_size(p_elements);
		return true;
	}

	// A fresh unshared block with room for p_alloc_size data bytes, holding no elements yet.
	static T *_alloc_block(USize p_alloc_size);
	// Moves this owner onto a new private block with room for p_alloc_size data bytes, holding
	// copies of the first p_copy_count elements. The old block only loses this owner's
	// reference. On failure nothing changes.
	Error _unshare(USize p_alloc_size, Size p_copy_count);

	Error _copy_on_write();
	// Reallocates the unshared block to p_alloc_size data bytes, keeping its elements.
	Error _realloc(USize p_alloc_size);
	void _ref(const CowData &p_from);
	void _unref();

	template <bool p_zero_new>
	Error _resize(Size p_size);

	// Raises the size by one and returns the new (unconstructed) slot when the block is
	// private and already has room for it; null otherwise. The common case of an append,
	// without the full resize.
	T *_append_in_place() {
		if (_ptr == nullptr || _get_refcount()->load(std::memory_order_acquire) != 1) {
			return nullptr;
		}
		const Size current_size = *_get_size();
		if ((USize(current_size) + 1) * sizeof(T) > _get_alloc_size(current_size)) {
			return nullptr;
		}
		*_get_size() = current_size + 1;
		return &_ptr[current_size];
	}

public:
	void operator=(const CowData<T> &p_from) { _ref(p_from); }
	void operator=(CowData<T> &&p_from);

	// Null when empty. Reading never copies.
	const T *ptr() const { return _ptr; }
	// The elements for writing: makes the block private first. Null when empty.
	T *ptrw();

	Size size() const { return _ptr ? *_get_size() : 0; }
	bool is_empty() const { return _ptr == nullptr; }
	void clear() { _unref(); }

	// Resizes; new plain-data elements are left unset, other types default-constructed.
	Error resize(Size p_size) { return _resize<false>(p_size); }
	// As resize, but new plain-data elements are zero bytes.
	Error resize_zeroed(Size p_size) { return _resize<true>(p_size); }

	// Fatal bounds check; never copies.
	const T &get(Size p_index) const {
		CRASH_BAD_INDEX(p_index, size());
		return _ptr[p_index];
	}
	// Non-fatal bounds check: a bad index or a failed copy reports and changes nothing.
	void set(Size p_index, const T &p_elem);

	void remove_at(Size p_index);
	Error insert(Size p_pos, const T &p_val);

	// Index of the first element equal to p_val from p_from on (negative counts from the
	// end), or -1.
	Size find(const T &p_val, Size p_from = 0) const;
	// Index of the last element equal to p_val from p_from down (negative counts from the
	// end; out of range means the end), or -1.
	Size rfind(const T &p_val, Size p_from = -1) const;
	Size count(const T &p_val) const;

	// The reference count of the block (0 when empty): for tests and diagnostics.
	USize get_reference_count() const { return _ptr ? _get_refcount()->load() : 0; }

	CowData() {}
	CowData(std::initializer_list<T> p_init);
	CowData(const CowData<T> &p_from) { _ref(p_from); }
	CowData(CowData<T> &&p_from) {
		_ptr = p_from._ptr;
		p_from._ptr = nullptr;
	}
	~CowData() { _unref(); }
};

template <typename T>
T *CowData<T>::_alloc_block(USize p_alloc_size) {
	// Checked here rather than in the class, which must accept incomplete element types.
	static_assert(alignof(T) <= HEADER_SIZE, "elements start 16 bytes into a block");
	void *mem_new = Memory::alloc_static(p_alloc_size + HEADER_SIZE, false);
	ERR_FAIL_NULL_V(mem_new, nullptr);
	new (mem_new) RefCount(1);
	*reinterpret_cast<Size *>(static_cast<uint8_t *>(mem_new) + SIZE_OFFSET) = 0;
	return _data_of(mem_new);
}

template <typename T>
Error CowData<T>::_unshare(USize p_alloc_size, Size p_copy_count) {
	T *data = _alloc_block(p_alloc_size);
	if (data == nullptr) {
		return ERR_OUT_OF_MEMORY;
	}
	if constexpr (std::is_trivially_copyable<T>::value) {
		if (p_copy_count > 0) {
			memcpy(static_cast<void *>(data), _ptr, size_t(p_copy_count) * sizeof(T));
		}
	} else {
		for (Size i = 0; i < p_copy_count; i++) {
			new (&data[i]) T(_ptr[i]);
		}
	}
	*reinterpret_cast<Size *>(_block_of(data) + SIZE_OFFSET) = p_copy_count;
	_unref();
	_ptr = data;
	return OK;
}

template <typename T>
Error CowData<T>::_copy_on_write() {
	// A count of 1 cannot rise behind our back: raising it needs this very object.
	if (_ptr == nullptr || _get_refcount()->load() <= 1) {
		return OK;
	}
	const Size current_size = size();
	return _unshare(_get_alloc_size(current_size), current_size);
}

template <typename T>
Error CowData<T>::_realloc(USize p_alloc_size) {
	void *mem_new = Memory::realloc_static(_block_of(_ptr), p_alloc_size + HEADER_SIZE, false);
	ERR_FAIL_NULL_V(mem_new, ERR_OUT_OF_MEMORY);
	_ptr = _data_of(mem_new);
	_get_refcount()->store(1);
	return OK;
}

template <typename T>
void CowData<T>::_ref(const CowData &p_from) {
	if (_ptr == p_from._ptr) {
		return;
	}
	// Take the new reference before dropping the old one: p_from may live inside the block
	// that the drop frees (an element of our own array).
	T *from = p_from._ptr;
	bool shared = false;
	if (from != nullptr) {
		RefCount *count = reinterpret_cast<RefCount *>(_block_of(from));
		USize current = count->load();
		while (current != 0) {
			if (count->compare_exchange_weak(current, current + 1)) {
				shared = true;
				break;
			}
		}
	}
	_unref();
	if (shared) {
		_ptr = from;
	}
}

template <typename T>
void CowData<T>::_unref() {
	if (_ptr == nullptr) {
		return;
	}
	T *data = _ptr;
	_ptr = nullptr;
	if (reinterpret_cast<RefCount *>(_block_of(data))->fetch_sub(1) != 1) {
		return; // Another owner remains.
	}
	if constexpr (!std::is_trivially_destructible<T>::value) {
		const Size count = *reinterpret_cast<Size *>(_block_of(data) + SIZE_OFFSET);
		for (Size i = 0; i < count; i++) {
			data[i].~T();
		}
	}
	Memory::free_static(_block_of(data), false);
}

template <typename T>
void CowData<T>::operator=(CowData<T> &&p_from) {
	if (_ptr == p_from._ptr) {
		return;
	}
	// Detach p_from first: it may live inside the block that _unref frees.
	T *from = p_from._ptr;
	p_from._ptr = nullptr;
	_unref();
	_ptr = from;
}

template <typename T>
T *CowData<T>::ptrw() {
	const Error err = _copy_on_write();
	// A writable pointer cannot be refused, and the shared block must not be written.
	CRASH_COND_MSG(err != OK, "Out of memory");
	return _ptr;
}

template <typename T>
template <bool p_zero_new>
Error CowData<T>::_resize(Size p_size) {
	ERR_FAIL_COND_V(p_size < 0, ERR_INVALID_PARAMETER);
	Size current_size = size();
	if (p_size == current_size) {
		return OK;
	}
	if (p_size == 0) {
		_unref();
		return OK;
	}

	USize alloc_size;
	ERR_FAIL_COND_V(!_get_alloc_size_checked(p_size, &alloc_size), ERR_OUT_OF_MEMORY);

	USize current_alloc_size = _ptr ? _get_alloc_size(current_size) : 0;
	if (_ptr != nullptr && _get_refcount()->load() > 1) {
		// Copy straight into a block of the new capacity: one allocation, and the shared block
		// is untouched whatever happens.
		const Size keep = MIN(current_size, p_size);
		const Error err = _unshare(alloc_size, keep);
		if (err != OK) {
			return err;
		}
		current_size = keep;
		current_alloc_size = alloc_size;
	}

	if (p_size > current_size) {
		if (_ptr == nullptr) {
			_ptr = _alloc_block(alloc_size);
			if (_ptr == nullptr) {
				return ERR_OUT_OF_MEMORY;
			}
		} else if (alloc_size != current_alloc_size) {
			const Error err = _realloc(alloc_size);
			if (err != OK) {
				return err;
			}
		}
		if constexpr (!std::is_trivially_default_constructible<T>::value) {
			for (Size i = current_size; i < p_size; i++) {
				new (&_ptr[i]) T();
			}
		} else if constexpr (p_zero_new) {
			memset(static_cast<void *>(&_ptr[current_size]), 0, size_t(p_size - current_size) * sizeof(T));
		}
		*_get_size() = p_size;
	} else if (p_size < current_size) {
		if constexpr (!std::is_trivially_destructible<T>::value) {
			for (Size i = p_size; i < current_size; i++) {
				_ptr[i].~T();
			}
		}
		// The size is stored before giving memory back: the tail is already destroyed, and a
		// failed shrink only keeps the larger block, which is still valid.
		*_get_size() = p_size;
		if (alloc_size != current_alloc_size) {
			_realloc(alloc_size);
		}
	}
	return OK;
}

template <typename T>
void CowData<T>::set(Size p_index, const T &p_elem) {
	ERR_FAIL_INDEX(p_index, size());
	if (_copy_on_write() != OK) {
		return;
	}
	_ptr[p_index] = p_elem;
}

template <typename T>
void CowData<T>::remove_at(Size p_index) {
	ERR_FAIL_INDEX(p_index, size());
	if (_copy_on_write() != OK) {
		return;
	}
	const Size len = size();
	if constexpr (std::is_trivially_copyable<T>::value) {
		memmove(static_cast<void *>(&_ptr[p_index]), &_ptr[p_index + 1], size_t(len - p_index - 1) * sizeof(T));
	} else {
		for (Size i = p_index; i < len - 1; i++) {
			_ptr[i] = std::move(_ptr[i + 1]);
		}
	}
	resize(len - 1);
}

template <typename T>
Error CowData<T>::insert(Size p_pos, const T &p_val) {
	const Size new_size = size() + 1;
	ERR_FAIL_INDEX_V(p_pos, new_size, ERR_INVALID_PARAMETER);
	// A value taken from this array would move with the reallocation: hold a copy.
	const bool aliased = _ptr != nullptr && &p_val >= _ptr && &p_val < _ptr + size();
	if (aliased) {
		const T copy(p_val);
		return insert(p_pos, copy);
	}
	const Error err = resize(new_size);
	ERR_FAIL_COND_V(err, err);
	for (Size i = new_size - 1; i > p_pos; i--) {
		_ptr[i] = std::move(_ptr[i - 1]);
	}
	_ptr[p_pos] = p_val;
	return OK;
}

template <typename T>
typename CowData<T>::Size CowData<T>::find(const T &p_val, Size p_from) const {
	const Size len = size();
	if (p_from < 0) {
		p_from = MAX(Size(0), len + p_from);
	}
	for (Size i = p_from; i < len; i++) {
		if (_ptr[i] == p_val) {
			return i;
		}
	}
	return -1;
}

template <typename T>
typename CowData<T>::Size CowData<T>::rfind(const T &p_val, Size p_from) const {
	const Size len = size();
	if (p_from < 0) {
		p_from = len + p_from;
	}
	if (p_from < 0 || p_from >= len) {
		p_from = len - 1;
	}
	for (Size i = p_from; i >= 0; i--) {
		if (_ptr[i] == p_val) {
			return i;
		}
	}
	return -1;
}

template <typename T>
typename CowData<T>::Size CowData<T>::count(const T &p_val) const {
	Size amount = 0;
	for (Size i = 0; i < size(); i++) {
		if (_ptr[i] == p_val) {
			amount++;
		}
	}
	return amount;
}

template <typename T>
CowData<T>::CowData(std::initializer_list<T> p_init) {
	if (resize(Size(p_init.size())) != OK) {
		return;
	}
	Size i = 0;
	for (const T &element : p_init) {
		_ptr[i++] = element;
	}
}
