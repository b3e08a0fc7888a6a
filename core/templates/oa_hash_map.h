#pragma once
// OAHashMap: an open-addressing map whose keys and values live inline in the table, for
// lookup-heavy tables that are filled once and read often (method registries, path-finding
// graphs, shader variant caches).
//
// Layout: three parallel arrays of `capacity` slots (values, keys, 32-bit stored hashes; a
// hash of 0 marks an empty slot), allocated when the map is made. Placement is robin-hood
// (hash_table_probing.h), reducing by the capacity with a plain modulo, since the capacity
// is whatever the owner chose (64 by default) and doubles on growth. An insertion that
// would fill more than 90% of the slots first doubles the capacity and re-places every
// entry by its stored hash. Erasure shifts the rest of the cluster back (no tombstones).
//
// Unlike HashMap there is no iteration order beyond the slot order, keys and values move
// when the table grows or an entry is erased (pointers into the map are valid only until
// the next insertion or erasure), and `insert` does not look for the key first: inserting
// a key twice stores it twice. `set` is the insert-or-replace form.
//
// Not thread-safe: a map is used by one thread at a time, or under its owner's lock.

#include "core/os/memory.h"
#include "core/templates/hash_table_probing.h"

#include <cstring>

template <typename TKey, typename TValue,
		typename Hasher = HashMapHasherDefault,
		typename Comparator = HashMapComparatorDefault<TKey>>
class OAHashMap {
public:
	// The capacity of a map made without one.
	static constexpr uint32_t DEFAULT_CAPACITY = 64;
	// The largest capacity: doubling it again would not fit in 32 bits.
	static constexpr uint32_t MAX_CAPACITY = 1u << 31;

private:
	TValue *values = nullptr;
	TKey *keys = nullptr;
	uint32_t *hashes = nullptr;
	uint32_t capacity = 0;
	uint32_t num_elements = 0;

	// Slots hold constructed keys and values only where the hash is not empty.
	void _allocate(uint32_t p_capacity) {
		capacity = p_capacity;
		num_elements = 0;
		if (p_capacity == 0) {
			values = nullptr;
			keys = nullptr;
			hashes = nullptr;
			return;
		}
		values = static_cast<TValue *>(Memory::alloc_static(sizeof(TValue) * p_capacity));
		keys = static_cast<TKey *>(Memory::alloc_static(sizeof(TKey) * p_capacity));
		hashes = static_cast<uint32_t *>(Memory::alloc_static(sizeof(uint32_t) * p_capacity));
		memset(hashes, 0, sizeof(uint32_t) * p_capacity);
	}

	void _destroy_entries() {
		for (uint32_t i = 0; i < capacity && num_elements > 0; i++) {
			if (hashes[i] != hash_table_internal::EMPTY_HASH) {
				hashes[i] = hash_table_internal::EMPTY_HASH;
				keys[i].~TKey();
				values[i].~TValue();
				num_elements--;
			}
		}
		// Every counted entry sits in a slot with a hash; one more would never be destroyed.
		DEV_ASSERT(num_elements == 0);
	}

	void _free_arrays() {
		if (hashes != nullptr) {
			Memory::free_static(values);
			Memory::free_static(keys);
			Memory::free_static(hashes);
			values = nullptr;
			keys = nullptr;
			hashes = nullptr;
		}
	}

	bool _lookup_pos(const TKey &p_key, uint32_t &r_pos) const {
		if (num_elements == 0) {
			return false;
		}
		return hash_table_internal::lookup(
				hash_table_internal::ModuloCapacity(capacity), hashes, hash_table_internal::stored_hash<Hasher>(p_key),
				[&](uint32_t p_pos) { return Comparator::compare(keys[p_pos], p_key); }, r_pos);
	}

	// Places a key and value, moved in, under a known hash; the table has a free slot.
	void _insert_with_hash(uint32_t p_hash, TKey &p_key, TValue &p_value) {
		DEV_ASSERT(num_elements < capacity);
		hash_table_internal::place(
				hash_table_internal::ModuloCapacity(capacity), hashes, p_hash,
				[&](uint32_t p_pos) {
					SWAP(p_key, keys[p_pos]);
					SWAP(p_value, values[p_pos]);
				},
				[&](uint32_t p_pos) {
					memnew_placement(&keys[p_pos], TKey(static_cast<TKey &&>(p_key)));
					memnew_placement(&values[p_pos], TValue(static_cast<TValue &&>(p_value)));
				});
		num_elements++;
	}

	// Moves every entry into new arrays of p_new_capacity slots.
	void _resize_and_rehash(uint32_t p_new_capacity) {
		TValue *old_values = values;
		TKey *old_keys = keys;
		uint32_t *old_hashes = hashes;
		const uint32_t old_capacity = capacity;
		_allocate(p_new_capacity);
		for (uint32_t i = 0; i < old_capacity; i++) {
			if (old_hashes[i] == hash_table_internal::EMPTY_HASH) {
				continue;
			}
			_insert_with_hash(old_hashes[i], old_keys[i], old_values[i]);
			old_keys[i].~TKey();
			old_values[i].~TValue();
		}
		if (old_hashes != nullptr) {
			Memory::free_static(old_values);
			Memory::free_static(old_keys);
			Memory::free_static(old_hashes);
		}
	}

	void _copy_from(const OAHashMap &p_other) {
		_allocate(p_other.capacity);
		num_elements = p_other.num_elements;
		for (uint32_t i = 0; i < capacity; i++) {
			hashes[i] = p_other.hashes[i];
			if (hashes[i] != hash_table_internal::EMPTY_HASH) {
				memnew_placement(&keys[i], TKey(p_other.keys[i]));
				memnew_placement(&values[i], TValue(p_other.values[i]));
			}
		}
	}

public:
	_FORCE_INLINE_ uint32_t get_capacity() const { return capacity; }
	_FORCE_INLINE_ uint32_t get_num_elements() const { return num_elements; }
	_FORCE_INLINE_ bool is_empty() const { return num_elements == 0; }

	// Removes every entry; the capacity stays.
	void clear() {
		_destroy_entries();
	}

	// Adds an entry without looking for the key first (see the header comment). Fails with
	// a report only when the table is at its largest capacity and full.
	void insert(const TKey &p_key, const TValue &p_value) {
		// Copied first: the arguments may refer into this map, which growth frees.
		TKey key = p_key;
		TValue value = p_value;
		if (double(num_elements) + 1.0 > 0.9 * double(capacity)) {
			ERR_FAIL_COND_MSG(capacity >= MAX_CAPACITY, "OAHashMap cannot grow beyond 2^31 slots.");
			_resize_and_rehash(capacity == 0 ? 1 : MIN(capacity, MAX_CAPACITY / 2) * 2);
		}
		_insert_with_hash(hash_table_internal::stored_hash<Hasher>(key), key, value);
	}

	// Replaces the value of a present key, or inserts the key.
	void set(const TKey &p_key, const TValue &p_value) {
		uint32_t pos = 0;
		if (_lookup_pos(p_key, pos)) {
			values[pos] = p_value;
			return;
		}
		insert(p_key, p_value);
	}

	// Copies the value of a key into r_data; false (r_data untouched) when absent.
	bool lookup(const TKey &p_key, TValue &r_data) const {
		uint32_t pos = 0;
		if (_lookup_pos(p_key, pos)) {
			r_data = values[pos];
			return true;
		}
		return false;
	}

	// The value of a key, or null; valid until the next insertion or erasure.
	const TValue *lookup_ptr(const TKey &p_key) const {
		uint32_t pos = 0;
		return _lookup_pos(p_key, pos) ? &values[pos] : nullptr;
	}

	TValue *lookup_ptr(const TKey &p_key) {
		uint32_t pos = 0;
		return _lookup_pos(p_key, pos) ? &values[pos] : nullptr;
	}

	_FORCE_INLINE_ bool has(const TKey &p_key) const {
		uint32_t pos = 0;
		return _lookup_pos(p_key, pos);
	}

	// Erases one entry of a key; false when absent.
	bool remove(const TKey &p_key) {
		uint32_t pos = 0;
		if (!_lookup_pos(p_key, pos)) {
			return false;
		}
		DEV_ASSERT(num_elements > 0);
		const uint32_t emptied = hash_table_internal::backward_shift(
				hash_table_internal::ModuloCapacity(capacity), hashes, pos,
				[&](uint32_t p_a, uint32_t p_b) {
					SWAP(keys[p_a], keys[p_b]);
					SWAP(values[p_a], values[p_b]);
				});
		keys[emptied].~TKey();
		values[emptied].~TValue();
		num_elements--;
		return true;
	}

	// Grows the table to p_new_capacity slots; a smaller or equal capacity changes nothing.
	void reserve(uint32_t p_new_capacity) {
		ERR_FAIL_COND_MSG(p_new_capacity > MAX_CAPACITY, "OAHashMap cannot grow beyond 2^31 slots.");
		if (p_new_capacity > capacity) {
			_resize_and_rehash(p_new_capacity);
		}
	}

	// Checks every invariant of the table, and stops the program with the name of the first
	// one broken. For tests and debugging after each step (the map never calls it itself):
	// O(capacity).
	void _validate() const {
		if (capacity == 0) {
			CRASH_COND_MSG(hashes != nullptr || keys != nullptr || values != nullptr, "OAHashMap: arrays for no slots.");
			CRASH_COND_MSG(num_elements != 0, "OAHashMap: entries without a table.");
			return;
		}
		CRASH_COND_MSG(hashes == nullptr || keys == nullptr || values == nullptr, "OAHashMap: slots without arrays.");
		CRASH_COND_MSG(capacity > MAX_CAPACITY, "OAHashMap: capacity beyond the largest.");
		uint32_t occupied = 0;
		for (uint32_t i = 0; i < capacity; i++) {
			if (hashes[i] == hash_table_internal::EMPTY_HASH) {
				continue;
			}
			occupied++;
			CRASH_COND_MSG(hashes[i] != hash_table_internal::stored_hash<Hasher>(keys[i]), "OAHashMap: a stored hash is not the hash of its key (was a key changed in place?).");
		}
		CRASH_COND_MSG(occupied != num_elements, "OAHashMap: the element count does not match the occupied slots.");
		uint32_t misplaced = 0;
		CRASH_COND_MSG(!hash_table_internal::placement_is_valid(hash_table_internal::ModuloCapacity(capacity), hashes, misplaced), "OAHashMap: an entry sits beyond the reach of a lookup from its home slot.");
	}

	// Iteration in slot order: `for (auto it = map.iter(); it.valid; it = map.next_iter(it))`.
	// Valid until the next insertion or erasure.
	struct Iterator {
		bool valid = false;
		const TKey *key = nullptr;
		TValue *value = nullptr;

	private:
		uint32_t pos = 0;
		friend class OAHashMap;
	};

	Iterator iter() const {
		return _iter_from(0);
	}

	Iterator next_iter(const Iterator &p_iter) const {
		if (!p_iter.valid) {
			return p_iter;
		}
		return _iter_from(p_iter.pos + 1);
	}

private:
	Iterator _iter_from(uint32_t p_pos) const {
		Iterator it;
		for (uint32_t i = p_pos; i < capacity; i++) {
			if (hashes[i] != hash_table_internal::EMPTY_HASH) {
				it.valid = true;
				it.key = &keys[i];
				it.value = &values[i];
				it.pos = i;
				break;
			}
		}
		return it;
	}

public:
	explicit OAHashMap(uint32_t p_initial_capacity = DEFAULT_CAPACITY) {
		_allocate(MIN(p_initial_capacity, MAX_CAPACITY));
	}

	// A copy has the source's capacity and slots.
	OAHashMap(const OAHashMap &p_other) {
		_copy_from(p_other);
	}

	OAHashMap &operator=(const OAHashMap &p_other) {
		if (this != &p_other) {
			_destroy_entries();
			_free_arrays();
			_copy_from(p_other);
		}
		return *this;
	}

	~OAHashMap() {
		_destroy_entries();
		_free_arrays();
	}
};
