#pragma once
// ChunkedAllocator: the element allocator of one container that makes many objects of one
// type and frees them in any order (a Dictionary's HashMap entries).
//
// Objects are carved from chunks that the allocator owns: the first holds 8 objects and each
// new one twice as many as the last, up to 512, so a small map wastes little and a large one
// pays one heap call per 512 objects instead of one per object. A freed object goes on a
// free list threaded through its own storage and is handed out again first (last in, first
// out). Chunks are returned to the heap only when the last object is freed (or with the
// allocator), so a container that shrinks after growing keeps its peak memory until it is
// emptied; objects never move, so their addresses stay valid until they are freed.
//
// Unlike PagedAllocator this one is per container, holds no lock and starts with nothing:
// an empty container costs no allocation. Moving it hands the chunks over; it cannot be
// copied (a copied container allocates its own objects).
//
// Not thread-safe: used by its container's owner only.

#include "core/os/memory.h"

#include <cstddef>
#include <new>
#include <utility>

template <typename T>
class ChunkedAllocator {
	// A slot holds an object, or while free the link to the next free slot.
	union Slot {
		Slot *next_free;
		alignas(T) unsigned char storage[sizeof(T)];
	};
	// The header of a chunk, padded so that the slots after it are aligned.
	struct alignas(alignof(Slot) > alignof(void *) ? alignof(Slot) : alignof(void *)) Chunk {
		Chunk *next;
	};

	static constexpr uint32_t FIRST_CHUNK_SLOTS = 8;
	static constexpr uint32_t MAX_CHUNK_SLOTS = 512;

	Chunk *chunks = nullptr;   // The newest first.
	Slot *free_list = nullptr; // Freed slots.
	Slot *unused = nullptr;	   // The newest chunk's slots never handed out, up to unused_end.
	Slot *unused_end = nullptr;
	uint32_t next_chunk_slots = FIRST_CHUNK_SLOTS;
	uint32_t live = 0; // Objects handed out and not yet freed.

	static Slot *_slots_of(Chunk *p_chunk) { return reinterpret_cast<Slot *>(p_chunk + 1); }

	// Adds a chunk and makes its slots the unused run; false (reported) when the heap fails.
	bool _add_chunk() {
		const size_t bytes = sizeof(Chunk) + sizeof(Slot) * next_chunk_slots;
		Chunk *chunk = static_cast<Chunk *>(Memory::alloc_static(bytes, false));
		ERR_FAIL_NULL_V_MSG(chunk, false, "Out of memory for a container's elements.");
		chunk->next = chunks;
		chunks = chunk;
		unused = _slots_of(chunk);
		unused_end = unused + next_chunk_slots;
		if (next_chunk_slots < MAX_CHUNK_SLOTS) {
			next_chunk_slots *= 2;
		}
		return true;
	}

	void _release_chunks() {
		DEV_ASSERT(live == 0);
		while (chunks != nullptr) {
			Chunk *next = chunks->next;
			Memory::free_static(chunks, false);
			chunks = next;
		}
		free_list = nullptr;
		unused = nullptr;
		unused_end = nullptr;
		next_chunk_slots = FIRST_CHUNK_SLOTS;
	}

	void _take(ChunkedAllocator &p_from) {
		chunks = p_from.chunks;
		free_list = p_from.free_list;
		unused = p_from.unused;
		unused_end = p_from.unused_end;
		next_chunk_slots = p_from.next_chunk_slots;
		live = p_from.live;
		p_from.chunks = nullptr;
		p_from.free_list = nullptr;
		p_from.unused = nullptr;
		p_from.unused_end = nullptr;
		p_from.next_chunk_slots = FIRST_CHUNK_SLOTS;
		p_from.live = 0;
	}

public:
	// Constructs an object from the arguments; null (reported) when the heap cannot supply a
	// chunk.
	template <typename... Args>
	T *new_allocation(Args &&...p_args) {
		Slot *slot = free_list;
		if (slot != nullptr) {
			free_list = slot->next_free;
		} else {
			if (unlikely(unused == unused_end) && !_add_chunk()) {
				return nullptr;
			}
			slot = unused++;
		}
		live++;
		return new (slot->storage) T(std::forward<Args>(p_args)...);
	}

	// Destroys an object this allocator made and takes its slot back.
	void delete_allocation(T *p_object) {
		DEV_ASSERT(live > 0);
		p_object->~T();
		Slot *slot = reinterpret_cast<Slot *>(p_object);
		live--;
		if (live == 0) {
			// Emptied: a container that is cleared gives its memory back.
			_release_chunks();
			return;
		}
		slot->next_free = free_list;
		free_list = slot;
	}

	// The objects handed out and not yet freed.
	uint32_t get_live_count() const { return live; }

	ChunkedAllocator() {}
	ChunkedAllocator(const ChunkedAllocator &) = delete;
	ChunkedAllocator &operator=(const ChunkedAllocator &) = delete;
	ChunkedAllocator(ChunkedAllocator &&p_from) noexcept { _take(p_from); }
	ChunkedAllocator &operator=(ChunkedAllocator &&p_from) noexcept {
		if (this != &p_from) {
			// The container has freed its objects before it takes another's.
			CRASH_COND_MSG(live != 0, "ChunkedAllocator replaced while its objects are in use.");
			_release_chunks();
			_take(p_from);
		}
		return *this;
	}
	~ChunkedAllocator() {
		// Freeing chunks under live objects would leave their owner with dangling pointers.
		CRASH_COND_MSG(live != 0, "ChunkedAllocator destroyed while its objects are in use.");
		_release_chunks();
	}
};
