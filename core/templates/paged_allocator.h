#pragma once
// PagedAllocator: hands out fixed-size items of type T carved from pages of `page_size`
// items, and keeps every item not in use on a free stack, so that allocating and freeing
// cost a pop or a push instead of a heap call.
//
// The free stack is stored in rows of page_size entries, one row per page, so that it
// always has room for every item of every page: stack position p is column p & row_mask of
// row p >> row_shift. A new page is only added when the stack is empty; its items then take
// positions 0 to page_size - 1 (all in row 0), and its own row adds the room for items
// given back later. Reuse is last in, first out: the item given back last is handed out
// first, and a new page's items go out from its last to its first. Pages are never given
// back while the allocator lives.
//
// With thread_safe set, alloc and free take the allocator's spin lock around the
// bookkeeping only; constructing and destroying the item happen outside it, when the item
// belongs to its caller alone. Without it, the allocator is not safe for concurrent use.
//
// All memory comes from the engine's allocator, without the size header.

#include "core/os/memory.h"
#include "core/os/spin_lock.h"

#include <cstdio>
#include <cstring>
#include <type_traits>
#include <utility>

template <typename T, bool thread_safe = false, uint32_t DEFAULT_PAGE_SIZE = 4096>
class PagedAllocator {
	T **page_pool = nullptr;  // Entry k: the block of page_size items of page k.
	T ***free_rows = nullptr; // The free stack, in pages_allocated rows of page_size item pointers.
	uint32_t pages_allocated = 0;
	uint32_t allocs_available = 0; // Items on the free stack; its top is position allocs_available - 1.
	uint32_t row_shift = 0;		   // log2(page_size).
	uint32_t row_mask = 0;		   // page_size - 1.
	uint32_t page_size = 0;		   // Items per page, a power of two.
	SpinLock spin_lock;

	void _lock() {
		if constexpr (thread_safe) {
			spin_lock.lock();
		}
	}
	void _unlock() {
		if constexpr (thread_safe) {
			spin_lock.unlock();
		}
	}

	T *&_stack_entry(uint32_t p_position) { return free_rows[p_position >> row_shift][p_position & row_mask]; }

	// Adds a page and puts its items on the (empty) free stack. On failure (reported) the
	// allocator stays as it was, though its pointer arrays may have grown.
	bool _add_page();

	// The item type's name as the compiler spells it, for the leak report.
	static const char *_type_name();
	static const char *_pages_in_use_message();

public:
	// Takes a free item (adding a page when there is none) and constructs it from the
	// arguments; with none, value-initialised (all zero for plain data). Null, with a report,
	// when the heap cannot supply a page.
	template <typename... Args>
	T *alloc(Args &&...p_args) {
		_lock();
		if (unlikely(allocs_available == 0) && !_add_page()) {
			_unlock();
			ERR_FAIL_V_MSG(nullptr, "PagedAllocator could not add a page: out of memory.");
		}
		allocs_available--;
		T *item = _stack_entry(allocs_available);
		_unlock();
		return new (item) T(std::forward<Args>(p_args)...);
	}

	// Destroys an item and puts it back on the free stack.
	void free(T *p_mem);

	// Frees every page and empties the allocator. With items still out it frees nothing and
	// reports, unless p_allow_unfreed is set (plain-data items only: theirs is no destructor
	// to miss).
	void reset(bool p_allow_unfreed = false);

	// Sets the items per page (rounded up to a power of two); only before the first page.
	void configure(uint32_t p_page_size);
	bool is_configured() const { return page_size > 0; }

	uint32_t get_page_size() const { return page_size; }
	uint32_t get_pages_allocated() const { return pages_allocated; }
	// Items on the free stack (handed out = pages x page size - this).
	uint32_t get_allocs_available() const { return allocs_available; }

	PagedAllocator(uint32_t p_page_size = DEFAULT_PAGE_SIZE) { configure(p_page_size); }
	PagedAllocator(const PagedAllocator &) = delete;
	PagedAllocator &operator=(const PagedAllocator &) = delete;
	~PagedAllocator() { reset(); }
};

template <typename T, bool ts, uint32_t dps>
bool PagedAllocator<T, ts, dps>::_add_page() {
	const uint32_t page = pages_allocated;
	// The free stack counts every item of every page in 32 bits.
	ERR_FAIL_COND_V(uint64_t(page + 1) * page_size > UINT32_MAX, false);
	ERR_FAIL_COND_V(page_size > SIZE_MAX / sizeof(T), false);

	T **new_pool = static_cast<T **>(Memory::realloc_static(page_pool, sizeof(T *) * (page + 1), false));
	ERR_FAIL_NULL_V(new_pool, false);
	page_pool = new_pool;
	T ***new_rows = static_cast<T ***>(Memory::realloc_static(free_rows, sizeof(T **) * (page + 1), false));
	ERR_FAIL_NULL_V(new_rows, false);
	free_rows = new_rows;

	T *items = static_cast<T *>(Memory::alloc_static(sizeof(T) * page_size, false));
	ERR_FAIL_NULL_V(items, false);
	T **row = static_cast<T **>(Memory::alloc_static(sizeof(T *) * page_size, false));
	if (row == nullptr) {
		Memory::free_static(items, false);
		ERR_FAIL_V(false);
	}

	page_pool[page] = items;
	free_rows[page] = row;
	pages_allocated = page + 1;
	for (uint32_t i = 0; i < page_size; i++) {
		free_rows[0][i] = &items[i];
	}
	allocs_available += page_size;
	return true;
}

template <typename T, bool ts, uint32_t dps>
void PagedAllocator<T, ts, dps>::free(T *p_mem) {
	ERR_FAIL_NULL(p_mem);
	p_mem->~T();
	_lock();
	// A full stack means this item was never handed out (or is given back twice): pushing it
	// would write past the stack.
	const bool stack_full = allocs_available >= pages_allocated * page_size;
	if (!stack_full) {
		_stack_entry(allocs_available) = p_mem;
		allocs_available++;
	}
	_unlock();
	ERR_FAIL_COND_MSG(stack_full, "More items were given back to PagedAllocator than it handed out.");
}

template <typename T, bool ts, uint32_t dps>
void PagedAllocator<T, ts, dps>::reset(bool p_allow_unfreed) {
	if (!p_allow_unfreed || !std::is_trivially_destructible<T>::value) {
		ERR_FAIL_COND_MSG(allocs_available < pages_allocated * page_size, _pages_in_use_message());
	}
	for (uint32_t i = 0; i < pages_allocated; i++) {
		Memory::free_static(page_pool[i], false);
		Memory::free_static(free_rows[i], false);
	}
	if (page_pool != nullptr) {
		Memory::free_static(page_pool, false);
	}
	if (free_rows != nullptr) {
		Memory::free_static(free_rows, false);
	}
	page_pool = nullptr;
	free_rows = nullptr;
	pages_allocated = 0;
	allocs_available = 0;
}

template <typename T, bool ts, uint32_t dps>
void PagedAllocator<T, ts, dps>::configure(uint32_t p_page_size) {
	ERR_FAIL_COND(page_pool != nullptr); // Pages exist: their size is fixed.
	ERR_FAIL_COND(p_page_size == 0 || p_page_size > (uint32_t(1) << 31));
	page_size = uint32_t(next_power_of_2(p_page_size));
	row_mask = page_size - 1;
	row_shift = 0;
	while ((uint32_t(1) << row_shift) < page_size) {
		row_shift++;
	}
}

template <typename T, bool ts, uint32_t dps>
const char *PagedAllocator<T, ts, dps>::_type_name() {
	// The compiler's function signature names T: "... [with T = <name>; ...]".
	struct Name {
		char text[192] = {};
		explicit Name(const char *p_signature) {
			const char *start = strstr(p_signature, "T = ");
			if (start == nullptr) {
				snprintf(text, sizeof(text), "%s", "unknown type");
				return;
			}
			start += 4;
			size_t len = strcspn(start, ";]");
			if (len >= sizeof(text)) {
				len = sizeof(text) - 1;
			}
			memcpy(text, start, len);
		}
	};
	static const Name name(__PRETTY_FUNCTION__);
	return name.text;
}

template <typename T, bool ts, uint32_t dps>
const char *PagedAllocator<T, ts, dps>::_pages_in_use_message() {
	struct Message {
		char text[256] = {};
		Message() { snprintf(text, sizeof(text), "Pages in use exist at exit in PagedAllocator: %s", _type_name()); }
	};
	static const Message message;
	return message.text;
}
