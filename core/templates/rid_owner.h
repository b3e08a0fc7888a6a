#pragma once
// RID_Alloc: the pool from which a server makes the objects it hands out as RIDs (rid.h);
// RID_Owner and RID_PtrOwner are its two faces, for objects stored by value and for
// pointers to objects the server allocates itself.
//
// Storage. Records sit in chunks of a fixed number of slots (by default as many as fit in
// 64 KiB), so records never move and a slot is found from a RID's index by one division.
// Each slot carries a 32-bit validator beside the record: 0xFFFFFFFF for a free slot, the
// RID's validator with the top bit set for a slot that is allocated but not yet
// initialised, and the bare validator for a live record. Validators come from one atomic
// counter shared by every owner of the process, masked to 31 bits, so a RID to a freed
// record does not match its slot even after the slot is reused. Free slot indexes are kept
// as a stack in chunks beside the records.
//
// Two steps make a record: `allocate_rid` reserves a slot and returns its RID at once (so a
// thread can hand the RID out while another thread builds the record), `initialize_rid`
// builds the record; `make_rid` does both. A destroyed owner that still holds records
// reports them ("ERROR: %d RID allocations of type '%s' were leaked at exit.", with the
// owner's description or the record type's name) and destroys them; pointer owners do not
// delete the objects behind their pointers.
//
// Threads. With THREAD_SAFE, the owner's recursive mutex guards allocation, freeing,
// ownership tests, counting and listing, and the chunk table has a fixed size (room for the
// maximum number of elements given to the constructor, rounded up by one chunk), so lookups
// run without the lock: the count of slots is published with release ordering after a new
// chunk is filled in, and validators are atomic, so a lookup racing with allocation or
// freeing of other RIDs sees either the old or the new validator, never a torn one. A RID
// is initialised by one thread, and a record must not be used while another thread frees
// it. Without THREAD_SAFE there is no lock, the chunk table grows as needed, and the owner
// is used by one thread at a time.

#include "core/os/memory.h"
#include "core/os/mutex.h"
#include "core/templates/rid.h"

#include <atomic>
#include <new>
#include <typeinfo>

class RID_AllocBase {
	// The process-wide source of validators; 1 before the first RID of the process.
	static std::atomic<uint64_t> id_counter;

protected:
	// Draws the next value of the shared counter.
	static uint64_t _gen_id() { return id_counter.fetch_add(1, std::memory_order_relaxed) + 1; }
	static RID _make_from_id(uint64_t p_id) { return RID::from_uint64(p_id); }
	// Sets the counter; only tests use it, to reach the validator limit.
	static void _set_id_counter(uint64_t p_value) { id_counter.store(p_value, std::memory_order_relaxed); }

	// "Element limit for RID of type '<description>' reached." into a buffer.
	static const char *_element_limit_message(const char *p_description, char *r_buffer, size_t p_size);
	// Prints the leak report of an owner that still holds p_count records.
	static void _report_leaks(uint32_t p_count, const char *p_description, const std::type_info &p_type);
};

// The lock of a thread-safe owner, and nothing for the other kind.
template <bool THREAD_SAFE>
struct RID_AllocLock {
	Mutex mutex;
	_FORCE_INLINE_ void lock() const { mutex.lock(); }
	_FORCE_INLINE_ void unlock() const { mutex.unlock(); }
};

template <>
struct RID_AllocLock<false> {
	_FORCE_INLINE_ void lock() const {}
	_FORCE_INLINE_ void unlock() const {}
};

template <typename T, bool THREAD_SAFE = false>
class RID_Alloc : public RID_AllocBase {
	static constexpr uint32_t VALIDATOR_FREE = 0xFFFFFFFF;
	static constexpr uint32_t VALIDATOR_UNINITIALIZED = 0x80000000; // The flag bit.
	static constexpr uint32_t VALIDATOR_MASK = 0x7FFFFFFF;

	struct Chunk {
		alignas(T) uint8_t storage[sizeof(T)];
		std::atomic<uint32_t> validator;

		_FORCE_INLINE_ T *get() { return std::launder(reinterpret_cast<T *>(storage)); }
	};

	Chunk **chunks = nullptr;
	uint32_t **free_list_chunks = nullptr;
	uint32_t elements_in_chunk = 1;
	// Slots in all chunks; read by lookups without the lock.
	std::atomic<uint32_t> max_alloc{ 0 };
	// Slots in use.
	uint32_t alloc_count = 0;
	// Length of the fixed chunk table of a thread-safe owner.
	uint32_t chunk_limit = 0;
	const char *description = nullptr;
	RID_AllocLock<THREAD_SAFE> lock;

	_FORCE_INLINE_ Chunk &_slot(uint32_t p_index) const {
		return chunks[p_index / elements_in_chunk][p_index % elements_in_chunk];
	}

	// Adds a chunk of free slots; false (nothing changed) when the owner is full.
	bool _grow() {
		const uint32_t slots = max_alloc.load(std::memory_order_relaxed);
		const uint32_t chunk_count = slots / elements_in_chunk;
		if (THREAD_SAFE) {
			if (chunk_count == chunk_limit) {
				return false;
			}
		} else {
			// Slot indexes are 32-bit.
			if (uint64_t(slots) + elements_in_chunk > uint64_t(UINT32_MAX)) {
				return false;
			}
			chunks = static_cast<Chunk **>(Memory::realloc_static(chunks, sizeof(Chunk *) * (chunk_count + 1)));
			free_list_chunks = static_cast<uint32_t **>(Memory::realloc_static(free_list_chunks, sizeof(uint32_t *) * (chunk_count + 1)));
		}
		Chunk *chunk = static_cast<Chunk *>(Memory::alloc_static(sizeof(Chunk) * elements_in_chunk));
		uint32_t *free_list = static_cast<uint32_t *>(Memory::alloc_static(sizeof(uint32_t) * elements_in_chunk));
		for (uint32_t i = 0; i < elements_in_chunk; i++) {
			new (&chunk[i].validator) std::atomic<uint32_t>(VALIDATOR_FREE);
			free_list[i] = slots + i;
		}
		chunks[chunk_count] = chunk;
		free_list_chunks[chunk_count] = free_list;
		// Publishes the chunk to lookups that run without the lock.
		max_alloc.store(slots + elements_in_chunk, std::memory_order_release);
		return true;
	}

	// The slot of a reserved, not yet initialised RID; reports misuse.
	Chunk *_slot_to_initialize(const RID &p_rid) {
		const uint64_t id = p_rid.get_id();
		const uint32_t index = uint32_t(id & 0xFFFFFFFF);
		if (id == 0 || index >= max_alloc.load(std::memory_order_acquire)) {
			return nullptr;
		}
		Chunk &chunk = _slot(index);
		const uint32_t current = chunk.validator.load(std::memory_order_relaxed);
		if (unlikely(!(current & VALIDATOR_UNINITIALIZED))) {
			ERR_FAIL_V_MSG(nullptr, "Initializing already initialized RID");
		}
		if (unlikely((current & VALIDATOR_MASK) != uint32_t(id >> 32))) {
			ERR_FAIL_V_MSG(nullptr, "Attempting to initialize the wrong RID");
		}
		return &chunk;
	}

	// Makes the record in a checked slot visible to lookups.
	static void _publish(Chunk *p_chunk) {
		const uint32_t current = p_chunk->validator.load(std::memory_order_relaxed);
		p_chunk->validator.store(current & VALIDATOR_MASK, std::memory_order_release);
	}

public:
	// Reserves a slot and returns its RID, whose record is built by initialize_rid. The
	// null RID, with a report, when the owner is full.
	RID allocate_rid() {
		lock.lock();
		if (alloc_count == max_alloc.load(std::memory_order_relaxed) && !_grow()) {
			lock.unlock();
			if (description == nullptr) {
				ERR_FAIL_V_MSG(RID(), "Element limit reached.");
			}
			char message[256];
			ERR_FAIL_V_MSG(RID(), _element_limit_message(description, message, sizeof(message)));
		}
		const uint32_t free_index = free_list_chunks[alloc_count / elements_in_chunk][alloc_count % elements_in_chunk];

		const uint32_t validator = uint32_t(_gen_id() & VALIDATOR_MASK);
		CRASH_COND_MSG(validator == 0x7FFFFFFF, "Overflow in RID validator");
		const uint64_t id = (uint64_t(validator) << 32) | free_index;

		_slot(free_index).validator.store(validator | VALIDATOR_UNINITIALIZED, std::memory_order_relaxed);
		alloc_count++;
		lock.unlock();
		return _make_from_id(id);
	}

	// Builds the record of a RID from allocate_rid, as a copy of p_value.
	void initialize_rid(const RID &p_rid, const T &p_value) {
		Chunk *mem = _slot_to_initialize(p_rid);
		ERR_FAIL_NULL(mem);
		memnew_placement(mem->get(), T(p_value));
		_publish(mem);
	}

	// Builds the record of a RID from allocate_rid, default-constructed.
	void initialize_rid(const RID &p_rid) {
		Chunk *mem = _slot_to_initialize(p_rid);
		ERR_FAIL_NULL(mem);
		memnew_placement(mem->get(), T());
		_publish(mem);
	}

	RID make_rid(const T &p_value) {
		const RID rid = allocate_rid();
		initialize_rid(rid, p_value);
		return rid;
	}

	RID make_rid() {
		const RID rid = allocate_rid();
		initialize_rid(rid);
		return rid;
	}

	// The record of a live RID; null for the null RID, a RID of another owner or a freed
	// one, with a report when the RID is reserved but not yet initialised.
	T *get_or_null(const RID &p_rid) const {
		const uint64_t id = p_rid.get_id();
		const uint32_t index = uint32_t(id & 0xFFFFFFFF);
		if (id == 0 || index >= max_alloc.load(std::memory_order_acquire)) {
			return nullptr;
		}
		Chunk &chunk = _slot(index);
		const uint32_t current = chunk.validator.load(std::memory_order_acquire);
		if (unlikely(current != uint32_t(id >> 32))) {
			if ((current & VALIDATOR_UNINITIALIZED) && current != VALIDATOR_FREE) {
				ERR_FAIL_V_MSG(nullptr, "Attempting to use an uninitialized RID");
			}
			return nullptr;
		}
		return chunk.get();
	}

	// Whether a RID is reserved or live in this owner. Never reports.
	bool owns(const RID &p_rid) const {
		lock.lock();
		const uint64_t id = p_rid.get_id();
		const uint32_t index = uint32_t(id & 0xFFFFFFFF);
		const uint32_t validator = uint32_t(id >> 32);
		bool owned = false;
		if (index < max_alloc.load(std::memory_order_relaxed) && validator != 0x7FFFFFFF) {
			owned = (_slot(index).validator.load(std::memory_order_relaxed) & VALIDATOR_MASK) == validator;
		}
		lock.unlock();
		return owned;
	}

	// Destroys the record of a live RID and frees its slot.
	void free(const RID &p_rid) {
		lock.lock();
		const uint64_t id = p_rid.get_id();
		const uint32_t index = uint32_t(id & 0xFFFFFFFF);
		if (unlikely(index >= max_alloc.load(std::memory_order_relaxed))) {
			lock.unlock();
			ERR_FAIL();
		}
		Chunk &chunk = _slot(index);
		const uint32_t current = chunk.validator.load(std::memory_order_relaxed);
		if (unlikely(current & VALIDATOR_UNINITIALIZED)) {
			lock.unlock();
			ERR_FAIL_MSG("Attempted to free an uninitialized or invalid RID");
		}
		if (unlikely(current != uint32_t(id >> 32))) {
			lock.unlock();
			ERR_FAIL();
		}
		chunk.get()->~T();
		chunk.validator.store(VALIDATOR_FREE, std::memory_order_release);
		alloc_count--;
		free_list_chunks[alloc_count / elements_in_chunk][alloc_count % elements_in_chunk] = index;
		lock.unlock();
	}

	// Reserved and live RIDs.
	uint32_t get_rid_count() const {
		lock.lock();
		const uint32_t count = alloc_count;
		lock.unlock();
		return count;
	}

	// Appends the RID of every reserved or live slot, in slot order, with push_back.
	template <typename TList>
	void list_owned_rids(TList *p_owned) const {
		lock.lock();
		const uint32_t slots = max_alloc.load(std::memory_order_relaxed);
		for (uint32_t i = 0; i < slots; i++) {
			const uint32_t validator = _slot(i).validator.load(std::memory_order_relaxed);
			if (validator != VALIDATOR_FREE) {
				p_owned->push_back(_make_from_id((uint64_t(validator & VALIDATOR_MASK) << 32) | i));
			}
		}
		lock.unlock();
	}

	// The same into a buffer of get_rid_count() RIDs.
	void fill_owned_buffer(RID *p_rid_buffer) const {
		struct BufferWriter {
			RID *next;
			void push_back(const RID &p_rid) { *next++ = p_rid; }
		} writer{ p_rid_buffer };
		list_owned_rids(&writer);
	}

	// Names the records in reports; the text must outlive the owner (a literal).
	void set_description(const char *p_description) { description = p_description; }
	const char *get_description() const { return description; }

	// Slots per chunk: p_target_chunk_byte_size / sizeof(T), at least 1. A thread-safe owner
	// holds at most p_maximum_number_of_elements, rounded up by one chunk.
	explicit RID_Alloc(uint32_t p_target_chunk_byte_size = 65536, uint32_t p_maximum_number_of_elements = 262144) {
		elements_in_chunk = sizeof(T) > p_target_chunk_byte_size ? 1 : uint32_t(p_target_chunk_byte_size / sizeof(T));
		if (THREAD_SAFE) {
			chunk_limit = p_maximum_number_of_elements / elements_in_chunk + 1;
			chunks = static_cast<Chunk **>(Memory::alloc_static(sizeof(Chunk *) * chunk_limit));
			free_list_chunks = static_cast<uint32_t **>(Memory::alloc_static(sizeof(uint32_t *) * chunk_limit));
		}
	}

	RID_Alloc(const RID_Alloc &) = delete;
	RID_Alloc &operator=(const RID_Alloc &) = delete;

	~RID_Alloc() {
		const uint32_t slots = max_alloc.load(std::memory_order_relaxed);
		if (alloc_count > 0) {
			_report_leaks(alloc_count, description, typeid(T));
			for (uint32_t i = 0; i < slots; i++) {
				Chunk &chunk = _slot(i);
				// Free and reserved slots hold no record.
				if (!(chunk.validator.load(std::memory_order_relaxed) & VALIDATOR_UNINITIALIZED)) {
					chunk.get()->~T();
				}
			}
		}
		for (uint32_t i = 0; i < slots / elements_in_chunk; i++) {
			Memory::free_static(chunks[i]);
			Memory::free_static(free_list_chunks[i]);
		}
		if (chunks != nullptr) {
			Memory::free_static(chunks);
			Memory::free_static(free_list_chunks);
		}
	}
};

// An owner of pointers to objects that the server allocates and deletes itself.
template <typename T, bool THREAD_SAFE = false>
class RID_PtrOwner : private RID_Alloc<T *, THREAD_SAFE> {
	typedef RID_Alloc<T *, THREAD_SAFE> Alloc;

public:
	using Alloc::allocate_rid;
	using Alloc::fill_owned_buffer;
	using Alloc::free;
	using Alloc::get_description;
	using Alloc::get_rid_count;
	using Alloc::list_owned_rids;
	using Alloc::owns;
	using Alloc::set_description;

	RID make_rid(T *p_ptr) { return Alloc::make_rid(p_ptr); }
	void initialize_rid(const RID &p_rid, T *p_ptr) { Alloc::initialize_rid(p_rid, p_ptr); }

	// The pointer of a live RID, or null (see RID_Alloc::get_or_null).
	T *get_or_null(const RID &p_rid) const {
		T **ptr = Alloc::get_or_null(p_rid);
		if (unlikely(ptr == nullptr)) {
			return nullptr;
		}
		return *ptr;
	}

	// Puts another pointer under a live RID.
	void replace(const RID &p_rid, T *p_new_ptr) {
		T **ptr = Alloc::get_or_null(p_rid);
		ERR_FAIL_NULL(ptr);
		*ptr = p_new_ptr;
	}

	explicit RID_PtrOwner(uint32_t p_target_chunk_byte_size = 65536, uint32_t p_maximum_number_of_elements = 262144) :
		Alloc(p_target_chunk_byte_size, p_maximum_number_of_elements) {}
};

// An owner of records stored by value in the owner's chunks.
template <typename T, bool THREAD_SAFE = false>
class RID_Owner : public RID_Alloc<T, THREAD_SAFE> {
public:
	explicit RID_Owner(uint32_t p_target_chunk_byte_size = 65536, uint32_t p_maximum_number_of_elements = 262144) :
		RID_Alloc<T, THREAD_SAFE>(p_target_chunk_byte_size, p_maximum_number_of_elements) {}
};
