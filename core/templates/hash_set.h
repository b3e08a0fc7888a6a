#pragma once
// HashSet: the engine's set of keys, kept in one dense array.
//
// Layout. The keys live contiguously in `keys` (indexes 0 to size - 1, in insertion order
// until an erasure moves the last key into the hole), so iterating a set is a walk over
// an array. Beside it, a prime-sized open-addressing table of 32-bit hashes (0 = empty)
// with, per slot, the index of its key (`slot_to_key`), and per key the slot that holds its
// hash (`key_to_slot`), so that an erasure can move a key and fix its slot in O(1).
//
// Probing is the one of HashMap (hash_table_probing.h): robin-hood placement, lookups that stop once
// they have walked further than the resident of a slot, backward-shift deletion, fast_mod
// reduction, growth to the next prime before three quarters of the slots are in use, and
// no arrays at all until the first insertion.
//
// Keys are moved when the set grows and when an erasure fills a hole, so references to
// keys are valid only until the next insertion or erasure.
//
// Not thread-safe: a set is used by one thread at a time, or under its owner's lock.

#include "core/os/memory.h"
#include "core/templates/hash_table_probing.h"

#include <cstring>
#include <initializer_list>
#include <type_traits>

template <typename TKey,
		typename Hasher = HashMapHasherDefault,
		typename Comparator = HashMapComparatorDefault<TKey>>
class HashSet {
public:
	// The capacity index of a new table, and the smallest one a rehash goes to.
	static constexpr uint32_t MIN_CAPACITY_INDEX = 2;
	// The hash that marks an empty slot; a key hashing to it is stored with hash 1.
	static constexpr uint32_t EMPTY_HASH = hash_table_internal::EMPTY_HASH;

private:
	TKey *keys = nullptr;
	uint32_t *slot_to_key = nullptr;
	uint32_t *key_to_slot = nullptr;
	uint32_t *slot_hashes = nullptr;
	uint32_t capacity_index = MIN_CAPACITY_INDEX;
	uint32_t element_count = 0;

	// Finds the index of a key in `keys`.
	bool _lookup_pos(const TKey &p_key, uint32_t &r_key_pos) const {
		if (keys == nullptr || element_count == 0) {
			return false;
		}
		uint32_t pos = 0;
		const bool found = hash_table_internal::lookup(
				hash_table_internal::PrimeCapacity(capacity_index), slot_hashes, hash_table_internal::stored_hash<Hasher>(p_key),
				[&](uint32_t p_pos) { return Comparator::compare(keys[slot_to_key[p_pos]], p_key); }, pos);
		if (found) {
			r_key_pos = slot_to_key[pos];
		}
		return found;
	}

	// Robin-hood placement of key index p_index under hash p_hash (the table has room).
	void _place_hash_index(uint32_t p_hash, uint32_t p_index) {
		DEV_ASSERT(p_index < hash_table_primes[capacity_index]);
		uint32_t carried = p_index;
		hash_table_internal::place(
				hash_table_internal::PrimeCapacity(capacity_index), slot_hashes, p_hash,
				[&](uint32_t p_pos) {
					key_to_slot[carried] = p_pos;
					SWAP(carried, slot_to_key[p_pos]);
				},
				[&](uint32_t p_pos) {
					slot_to_key[p_pos] = carried;
					key_to_slot[carried] = p_pos;
				});
	}

	// Moves the key array to a block of p_capacity keys. Keys that may point into
	// themselves are move-constructed one by one; the rest are moved as bytes.
	void _relocate_keys(uint32_t p_capacity) {
		if constexpr (std::is_trivially_copyable_v<TKey>) {
			keys = static_cast<TKey *>(Memory::realloc_static(keys, sizeof(TKey) * p_capacity));
		} else {
			TKey *new_keys = static_cast<TKey *>(Memory::alloc_static(sizeof(TKey) * p_capacity));
			for (uint32_t i = 0; i < element_count; i++) {
				memnew_placement(&new_keys[i], TKey(static_cast<TKey &&>(keys[i])));
				keys[i].~TKey();
			}
			Memory::free_static(keys);
			keys = new_keys;
		}
	}

	void _allocate_tables() {
		const uint32_t capacity = hash_table_primes[capacity_index];
		slot_hashes = static_cast<uint32_t *>(Memory::alloc_static(sizeof(uint32_t) * capacity));
		keys = static_cast<TKey *>(Memory::alloc_static(sizeof(TKey) * capacity));
		key_to_slot = static_cast<uint32_t *>(Memory::alloc_static(sizeof(uint32_t) * capacity));
		slot_to_key = static_cast<uint32_t *>(Memory::alloc_static(sizeof(uint32_t) * capacity));
		memset(slot_hashes, 0, sizeof(uint32_t) * capacity);
	}

	void _resize_and_rehash(uint32_t p_new_capacity_index) {
		capacity_index = MAX(p_new_capacity_index, MIN_CAPACITY_INDEX);
		const uint32_t capacity = hash_table_primes[capacity_index];

		uint32_t *old_hashes = slot_hashes;
		uint32_t *old_key_to_slot = key_to_slot;
		slot_hashes = static_cast<uint32_t *>(Memory::alloc_static(sizeof(uint32_t) * capacity));
		memset(slot_hashes, 0, sizeof(uint32_t) * capacity);
		key_to_slot = static_cast<uint32_t *>(Memory::alloc_static(sizeof(uint32_t) * capacity));
		_relocate_keys(capacity);
		slot_to_key = static_cast<uint32_t *>(Memory::realloc_static(slot_to_key, sizeof(uint32_t) * capacity));

		for (uint32_t i = 0; i < element_count; i++) {
			_place_hash_index(old_hashes[old_key_to_slot[i]], i);
		}
		Memory::free_static(old_hashes);
		Memory::free_static(old_key_to_slot);
	}

	// The shared insertion step: the index of the present or new key, -1 when the table
	// cannot grow.
	int32_t _insert(const TKey &p_key) {
		if (unlikely(keys == nullptr)) {
			_allocate_tables();
		}

		uint32_t key_pos = 0;
		if (_lookup_pos(p_key, key_pos)) {
			return static_cast<int32_t>(key_pos);
		}

		if (hash_table_internal::needs_growth(element_count, capacity_index)) {
			ERR_FAIL_COND_V_MSG(capacity_index + 1 == HASH_TABLE_SIZE_MAX, -1, "Hash table maximum capacity reached, aborting insertion.");
			_resize_and_rehash(capacity_index + 1);
		}

		DEV_ASSERT(element_count < hash_table_primes[capacity_index]);
		memnew_placement(&keys[element_count], TKey(p_key));
		_place_hash_index(hash_table_internal::stored_hash<Hasher>(p_key), element_count);
		element_count++;
		return static_cast<int32_t>(element_count - 1);
	}

	void _copy_from(const HashSet &p_other) {
		capacity_index = p_other.capacity_index;
		element_count = p_other.element_count;
		if (p_other.element_count == 0) {
			return;
		}
		_allocate_tables();
		const uint32_t capacity = hash_table_primes[capacity_index];
		for (uint32_t i = 0; i < element_count; i++) {
			memnew_placement(&keys[i], TKey(p_other.keys[i]));
			key_to_slot[i] = p_other.key_to_slot[i];
		}
		memcpy(slot_hashes, p_other.slot_hashes, sizeof(uint32_t) * capacity);
		// Entries of empty slots are never read; copying them whole keeps the copy simple.
		memcpy(slot_to_key, p_other.slot_to_key, sizeof(uint32_t) * capacity);
	}

	void _free_tables() {
		if (keys != nullptr) {
			Memory::free_static(keys);
			Memory::free_static(key_to_slot);
			Memory::free_static(slot_to_key);
			Memory::free_static(slot_hashes);
			keys = nullptr;
			key_to_slot = nullptr;
			slot_to_key = nullptr;
			slot_hashes = nullptr;
		}
	}

	void _take_from(HashSet &p_other) {
		keys = p_other.keys;
		slot_to_key = p_other.slot_to_key;
		key_to_slot = p_other.key_to_slot;
		slot_hashes = p_other.slot_hashes;
		capacity_index = p_other.capacity_index;
		element_count = p_other.element_count;
		p_other.keys = nullptr;
		p_other.slot_to_key = nullptr;
		p_other.key_to_slot = nullptr;
		p_other.slot_hashes = nullptr;
		p_other.capacity_index = MIN_CAPACITY_INDEX;
		p_other.element_count = 0;
	}

public:
	_FORCE_INLINE_ uint32_t get_capacity() const { return hash_table_primes[capacity_index]; }
	_FORCE_INLINE_ uint32_t size() const { return element_count; }
	_FORCE_INLINE_ bool is_empty() const { return element_count == 0; }

	// Removes every key; the table keeps its capacity.
	void clear() {
		if (keys == nullptr || element_count == 0) {
			return;
		}
		memset(slot_hashes, 0, sizeof(uint32_t) * hash_table_primes[capacity_index]);
		if constexpr (!std::is_trivially_destructible_v<TKey>) {
			for (uint32_t i = 0; i < element_count; i++) {
				keys[i].~TKey();
			}
		}
		element_count = 0;
	}

	_FORCE_INLINE_ bool has(const TKey &p_key) const {
		uint32_t key_pos = 0;
		return _lookup_pos(p_key, key_pos);
	}

	// False when the key is absent. The last key takes the erased key's place in the order.
	bool erase(const TKey &p_key) {
		uint32_t key_pos = 0;
		if (!_lookup_pos(p_key, key_pos)) {
			return false;
		}
		// The two index arrays are each other's inverse.
		DEV_ASSERT(slot_to_key[key_to_slot[key_pos]] == key_pos);
		hash_table_internal::backward_shift(
				hash_table_internal::PrimeCapacity(capacity_index), slot_hashes, key_to_slot[key_pos],
				[&](uint32_t p_a, uint32_t p_b) {
					SWAP(key_to_slot[slot_to_key[p_a]], key_to_slot[slot_to_key[p_b]]);
					SWAP(slot_to_key[p_a], slot_to_key[p_b]);
				});

		keys[key_pos].~TKey();
		element_count--;
		if (key_pos < element_count) {
			memnew_placement(&keys[key_pos], TKey(static_cast<TKey &&>(keys[element_count])));
			keys[element_count].~TKey();
			key_to_slot[key_pos] = key_to_slot[element_count];
			slot_to_key[key_to_slot[key_pos]] = key_pos;
		}
		return true;
	}

	// Makes room for at least p_new_capacity slots (not keys: growth still happens at three
	// quarters of the slots).
	void reserve(uint32_t p_new_capacity) {
		uint32_t new_index;
		hash_table_internal::reserve_index(capacity_index, p_new_capacity, new_index);
		if (new_index == capacity_index) {
			return;
		}
		if (keys == nullptr) {
			capacity_index = new_index;
			return;
		}
		_resize_and_rehash(new_index);
	}

	// Checks every invariant of the table and the key array, and stops the program with the
	// name of the first one broken. For tests and debugging after each step (the set never
	// calls it itself): O(capacity).
	void _validate() const {
		if (keys == nullptr) {
			CRASH_COND_MSG(slot_hashes != nullptr || slot_to_key != nullptr || key_to_slot != nullptr, "HashSet: index arrays without a key array.");
			CRASH_COND_MSG(element_count != 0, "HashSet: keys without a table.");
			return;
		}
		CRASH_COND_MSG(slot_hashes == nullptr || slot_to_key == nullptr || key_to_slot == nullptr, "HashSet: a key array without its index arrays.");
		CRASH_COND_MSG(capacity_index < MIN_CAPACITY_INDEX || capacity_index >= HASH_TABLE_SIZE_MAX, "HashSet: capacity index out of range.");
		const hash_table_internal::PrimeCapacity capacity(capacity_index);

		uint32_t occupied = 0;
		for (uint32_t i = 0; i < capacity.size(); i++) {
			if (slot_hashes[i] == EMPTY_HASH) {
				continue;
			}
			occupied++;
			CRASH_COND_MSG(slot_to_key[i] >= element_count, "HashSet: an occupied slot points beyond the keys.");
			CRASH_COND_MSG(key_to_slot[slot_to_key[i]] != i, "HashSet: a slot's key does not point back to the slot.");
		}
		CRASH_COND_MSG(occupied != element_count, "HashSet: the element count does not match the occupied slots.");
		CRASH_COND_MSG(element_count > 0 && hash_table_internal::needs_growth(element_count - 1, capacity_index), "HashSet: the table is fuller than the growth limit.");
		uint32_t misplaced = 0;
		CRASH_COND_MSG(!hash_table_internal::placement_is_valid(capacity, slot_hashes, misplaced), "HashSet: an entry sits beyond the reach of a lookup from its home slot.");

		for (uint32_t k = 0; k < element_count; k++) {
			const uint32_t slot = key_to_slot[k];
			CRASH_COND_MSG(slot >= capacity.size() || slot_hashes[slot] == EMPTY_HASH, "HashSet: a key's slot is out of range or empty.");
			CRASH_COND_MSG(slot_to_key[slot] != k, "HashSet: a key's slot does not point back to the key.");
			CRASH_COND_MSG(slot_hashes[slot] != hash_table_internal::stored_hash<Hasher>(keys[k]), "HashSet: a stored hash is not the hash of its key (was a key changed in place?).");
		}
		CRASH_COND_MSG(hash_table_internal::has_duplicate(capacity, slot_hashes, [&](uint32_t p_a, uint32_t p_b) { return Comparator::compare(keys[slot_to_key[p_a]], keys[slot_to_key[p_b]]); }), "HashSet: a key is stored twice.");
	}

	// Iteration: the keys array from index 0. Valid until the next insertion or erasure.
	struct Iterator {
		_FORCE_INLINE_ const TKey &operator*() const { return keys[index]; }
		_FORCE_INLINE_ const TKey *operator->() const { return &keys[index]; }
		_FORCE_INLINE_ Iterator &operator++() {
			index++;
			if (index >= int32_t(num_keys)) {
				index = -1;
				keys = nullptr;
				num_keys = 0;
			}
			return *this;
		}
		_FORCE_INLINE_ Iterator &operator--() {
			index--;
			if (index < 0) {
				index = -1;
				keys = nullptr;
				num_keys = 0;
			}
			return *this;
		}
		_FORCE_INLINE_ bool operator==(const Iterator &p_other) const { return keys == p_other.keys && index == p_other.index; }
		_FORCE_INLINE_ bool operator!=(const Iterator &p_other) const { return !(*this == p_other); }
		_FORCE_INLINE_ explicit operator bool() const { return keys != nullptr; }

		Iterator() {}
		// An index of -1 (or beyond the keys) is the end.
		Iterator(const TKey *p_keys, uint32_t p_num_keys, int32_t p_index) {
			if (p_keys != nullptr && p_index >= 0 && uint32_t(p_index) < p_num_keys) {
				keys = p_keys;
				num_keys = p_num_keys;
				index = p_index;
			}
		}

	private:
		const TKey *keys = nullptr;
		uint32_t num_keys = 0;
		int32_t index = -1;
	};

	_FORCE_INLINE_ Iterator begin() const { return Iterator(keys, element_count, 0); }
	_FORCE_INLINE_ Iterator end() const { return Iterator(); }
	// The last key in iteration order (end() when empty).
	_FORCE_INLINE_ Iterator last() const { return Iterator(keys, element_count, int32_t(element_count) - 1); }

	// The position of a key, or end().
	Iterator find(const TKey &p_key) const {
		uint32_t key_pos = 0;
		if (_lookup_pos(p_key, key_pos)) {
			return Iterator(keys, element_count, int32_t(key_pos));
		}
		return end();
	}

	// Erases the key an iterator points to.
	void remove(const Iterator &p_iter) {
		if (p_iter) {
			erase(*p_iter);
		}
	}

	// Inserts a key unless present; the key's position, or end() when the table cannot grow.
	Iterator insert(const TKey &p_key) {
		const int32_t index = _insert(p_key);
		return Iterator(keys, element_count, index);
	}

	// Constructors and assignment.

	HashSet() {}

	// An empty set that allocates room for at least p_initial_capacity slots on first use.
	explicit HashSet(uint32_t p_initial_capacity) {
		reserve(p_initial_capacity);
	}

	HashSet(std::initializer_list<TKey> p_init) {
		reserve(static_cast<uint32_t>(p_init.size() * 4 / 3 + 1));
		for (const TKey &key : p_init) {
			_insert(key);
		}
	}

	// A copy is an exact image: same capacity, same slots, same order.
	HashSet(const HashSet &p_other) {
		_copy_from(p_other);
	}

	HashSet(HashSet &&p_other) {
		_take_from(p_other);
	}

	void operator=(const HashSet &p_other) {
		if (this == &p_other) {
			return;
		}
		clear();
		_free_tables();
		_copy_from(p_other);
	}

	void operator=(HashSet &&p_other) {
		if (this == &p_other) {
			return;
		}
		clear();
		_free_tables();
		_take_from(p_other);
	}

	~HashSet() {
		clear();
		_free_tables();
	}
};
