#pragma once
// The engine's allocator: a thin layer over the C heap through which every engine object,
// container buffer and string buffer is allocated.
//
// It adds only what the engine needs on top of malloc: an optional 16-byte header in front
// of "padded" blocks (bytes 0-7 the data size, bytes 8-15 an array's element count, kept by
// the array helpers), an atomic count of live allocations, and failure reports. Plain
// blocks, the common case, carry no header and no lock. Whether a block is padded is not
// recorded: callers pass the same flag to reallocation and freeing as to allocation.
// Over-aligned blocks have their own pair of functions and are not counted.
//
// Thread-safe: the only shared state is the atomic live count.

#include "core/typedefs.h"

#include <new>
#include <type_traits>

class Memory {
public:
	// Size of the header in front of padded blocks; keeps the data on the heap's 16-byte alignment.
	static constexpr size_t PAD_ALIGN = 16;
	static constexpr size_t DATA_SIZE_OFFSET = 16;	  // Data size: 16 bytes before the data.
	static constexpr size_t ELEMENT_COUNT_OFFSET = 8; // Array element count: 8 bytes before the data.

	// Null (with a report) when the heap has no room.
	static void *alloc_static(size_t p_bytes, bool p_pad_align = false);
	// Null with p_memory null allocates. On failure the old block stays valid.
	static void *realloc_static(void *p_memory, size_t p_bytes, bool p_pad_align = false);
	static void free_static(void *p_memory, bool p_pad_align = false);

	// p_alignment must be a power of two. Not counted, and silent on failure.
	static void *alloc_aligned(size_t p_bytes, size_t p_alignment);
	static void free_aligned(void *p_memory);

	// Live allocations made through alloc_static and not yet freed.
	static int64_t get_alloc_count();
	// This configuration keeps no byte accounting: both report 0.
	static uint64_t get_mem_usage() { return 0; }
	static uint64_t get_mem_max_usage() { return 0; }
};

// The engine's allocation form of new: `new ("description") T` allocates through Memory.
// The description is not stored.
void *operator new(size_t p_size, const char *p_description);
// Called only if a constructor throws; the engine itself never throws.
void operator delete(void *p_memory, const char *p_description);

// Hooks that the object model overloads for its own classes (run after construction and
// before destruction); for every other type they do nothing.
inline void postinitialize_handler(void *) {}
inline bool predelete_handler(void *) {
	return true;
}

template <typename T>
T *_post_initialize(T *p_object) {
	postinitialize_handler(p_object);
	return p_object;
}

#define memalloc(m_size) Memory::alloc_static(m_size)
#define memrealloc(m_mem, m_size) Memory::realloc_static(m_mem, m_size)
#define memfree(m_mem) Memory::free_static(m_mem)

// The allocator that node-based containers (List and its kin) take by default: plain blocks
// of the engine's allocator, without the size header.
struct DefaultAllocator {
	static void *alloc(size_t p_bytes) { return Memory::alloc_static(p_bytes, false); }
	static void free(void *p_ptr) { Memory::free_static(p_ptr, false); }
};

// Variadic so that braced initialisers with commas pass through: memnew(T{ a, b }).
#define memnew(...) _post_initialize(new ("") __VA_ARGS__)
#define memnew_placement(m_placement, m_class) _post_initialize(new (m_placement) m_class)

// Destroys an object made with memnew and frees its block, unless the object's pre-delete
// hook refuses.
template <typename T>
void memdelete(T *p_object) {
	if (!predelete_handler(p_object)) {
		return;
	}
	// With multiple inheritance the block may start before p_object: free its real start.
	void *block;
	if constexpr (std::is_polymorphic<T>::value) {
		block = dynamic_cast<void *>(p_object);
	} else {
		block = p_object;
	}
	if constexpr (!std::is_trivially_destructible<T>::value) {
		p_object->~T();
	}
	Memory::free_static(block, false);
}

// Element count of an array made with memnew_arr.
template <typename T>
size_t memarr_len(const T *p_array) {
	const uint8_t *header = reinterpret_cast<const uint8_t *>(p_array) - Memory::ELEMENT_COUNT_OFFSET;
	return static_cast<size_t>(*reinterpret_cast<const uint64_t *>(header));
}

// An array of p_elements default-constructed elements in a padded block that records its
// length; null for zero elements or when memory runs out.
template <typename T>
T *memnew_arr_template(size_t p_elements) {
	if (p_elements == 0) {
		return nullptr;
	}
	// A count whose byte size wraps around would hand out a block too small for it.
	ERR_FAIL_COND_V(p_elements > (SIZE_MAX - Memory::PAD_ALIGN) / sizeof(T), nullptr);
	void *mem = Memory::alloc_static(sizeof(T) * p_elements, true);
	ERR_FAIL_NULL_V(mem, nullptr);

	*reinterpret_cast<uint64_t *>(static_cast<uint8_t *>(mem) - Memory::ELEMENT_COUNT_OFFSET) = p_elements;
	T *elements = static_cast<T *>(mem);
	if constexpr (!std::is_trivially_default_constructible<T>::value) {
		for (size_t i = 0; i < p_elements; i++) {
			new (&elements[i]) T;
		}
	}
	return elements;
}

#define memnew_arr(m_class, m_count) memnew_arr_template<m_class>(m_count)

template <typename T>
void memdelete_arr(T *p_array) {
	if (p_array == nullptr) {
		return;
	}
	if constexpr (!std::is_trivially_destructible<T>::value) {
		const size_t count = memarr_len(p_array);
		for (size_t i = 0; i < count; i++) {
			p_array[i].~T();
		}
	}
	Memory::free_static(p_array, true);
}

// The allocation policy of node-based containers: one engine object per node, made with
// memnew and destroyed with memdelete. Stateless, so a container pays nothing to hold one.
template <typename T>
class DefaultTypedAllocator {
public:
	template <typename... Args>
	T *new_allocation(Args &&...p_args) { return memnew(T(static_cast<Args &&>(p_args)...)); }
	void delete_allocation(T *p_allocation) { memdelete(p_allocation); }
};
