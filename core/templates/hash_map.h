#pragma once
// HashMap: the engine's general key-to-value map, iterated in insertion order.
//
// Layout. Each element is its own heap record (key, value and the links of a doubly linked
// list that gives the iteration order), so element addresses never change: a pointer or
// reference to a value stays valid until that element is erased, whatever else happens to
// the map. The records come from the map's element allocator (the heap by default; a
// Dictionary carves them from chunks of its own). The table itself is two parallel arrays of a prime capacity, in one block: the
// element pointer of each slot and its 32-bit hash, 0 marking an empty slot. Comparing
// stored hashes rejects almost every mismatch without touching the element, and a rehash
// moves only pointers and reuses the stored hashes.
//
// Probing. Open addressing with robin-hood placement: an entry's probe distance is how far
// it sits from its home slot (hash mod capacity), and an insertion that has walked further
// than a resident takes the resident's place and carries it on. Distances stay short and a
// lookup can stop as soon as it has walked further than the resident of the slot it reaches.
// An insertion hashes its key once and walks the cluster once: where its lookup stops is
// where the new entry goes.
// Deletion shifts the following entries of the cluster back by one (no tombstones). Every
// modulo goes through fast_mod: no division in any probe (hash_table_probing.h).
//
// Growth. A new map owns no arrays; the first insertion allocates 23 slots. The table grows
// to the next prime when an insertion would fill more than three quarters of it. The
// largest prime is the hard limit: an insertion beyond it is refused with an error report.
//
// Not thread-safe: a map is used by one thread at a time, or under its owner's lock.

#include "core/os/memory.h"
#include "core/templates/hash_map_element.h"
#include "core/templates/hash_table_probing.h"
#include "core/templates/sort_linked_list.h"

#include <cstring>
#include <initializer_list>
#include <type_traits>
#include <utility>

template <typename TKey, typename TValue,
		typename Hasher = HashMapHasherDefault,
		typename Comparator = HashMapComparatorDefault<TKey>,
		typename Allocator = DefaultTypedAllocator<HashMapElement<TKey, TValue>>>
class HashMap {
public:
	typedef HashMapElement<TKey, TValue> Element;

	// The capacity index of a new table, and the smallest one a rehash goes to.
	static constexpr uint32_t MIN_CAPACITY_INDEX = 2;
	// The hash that marks an empty slot; a key hashing to it is stored with hash 1.
	static constexpr uint32_t EMPTY_HASH = hash_table_internal::EMPTY_HASH;

private:
	Allocator element_alloc;
	Element **slot_elements = nullptr;
	uint32_t *slot_hashes = nullptr;
	Element *head = nullptr;
	Element *tail = nullptr;
	uint32_t capacity_index = MIN_CAPACITY_INDEX;
	uint32_t element_count = 0;

	bool _lookup_pos(const TKey &p_key, uint32_t &r_pos) const {
		if (slot_elements == nullptr || element_count == 0) {
			return false;
		}
		return _lookup_pos_hashed(p_key, hash_table_internal::stored_hash<Hasher>(p_key), r_pos);
	}

	// The same for a key whose stored hash is known, so that an insertion hashes its key once.
	bool _lookup_pos_hashed(const TKey &p_key, uint32_t p_hash, uint32_t &r_pos) const {
		if (slot_elements == nullptr || element_count == 0) {
			return false;
		}
		return hash_table_internal::lookup(
				hash_table_internal::PrimeCapacity(capacity_index), slot_hashes, p_hash,
				[&](uint32_t p_pos) { return Comparator::compare(slot_elements[p_pos]->key, p_key); }, r_pos);
	}

	// Robin-hood placement of an element whose hash is known (the table has room), from its
	// home slot or from where an insertion's lookup stopped.
	void _place_element_from(uint32_t p_hash, uint32_t p_pos, uint32_t p_distance, Element *p_element) {
		DEV_ASSERT(element_count < hash_table_primes[capacity_index]);
		Element *carried = p_element;
		hash_table_internal::place_from(
				hash_table_internal::PrimeCapacity(capacity_index), slot_hashes, p_hash, p_pos, p_distance,
				[&](uint32_t p_slot) { SWAP(carried, slot_elements[p_slot]); },
				[&](uint32_t p_slot) { slot_elements[p_slot] = carried; });
		element_count++;
	}

	void _place_element(uint32_t p_hash, Element *p_element) {
		_place_element_from(p_hash, fast_mod(p_hash, capacity_index), 0, p_element);
	}

	// Empties slot p_pos, shifting the rest of its cluster back; returns the element that
	// was there, still linked in the iteration order.
	Element *_vacate_slot(uint32_t p_pos) {
		DEV_ASSERT(element_count > 0);
		Element *element = slot_elements[p_pos];
		DEV_ASSERT(element != nullptr);
		const uint32_t emptied = hash_table_internal::backward_shift(
				hash_table_internal::PrimeCapacity(capacity_index), slot_hashes, p_pos,
				[&](uint32_t p_a, uint32_t p_b) { SWAP(slot_elements[p_a], slot_elements[p_b]); });
		slot_elements[emptied] = nullptr;
		element_count--;
		return element;
	}

	// Both arrays share one block, the pointers first (the stricter alignment): a map costs
	// one allocation less, which counts where many small maps are made and freed.
	void _allocate_tables(uint32_t p_capacity) {
		void *block = Memory::alloc_static((sizeof(Element *) + sizeof(uint32_t)) * p_capacity);
		slot_elements = static_cast<Element **>(block);
		slot_hashes = reinterpret_cast<uint32_t *>(slot_elements + p_capacity);
		memset(block, 0, (sizeof(Element *) + sizeof(uint32_t)) * p_capacity);
	}

	void _resize_and_rehash(uint32_t p_new_capacity_index) {
		const uint32_t old_capacity = hash_table_primes[capacity_index];
		const uint32_t old_count = element_count;
		capacity_index = MAX(p_new_capacity_index, MIN_CAPACITY_INDEX);

		uint32_t *old_hashes = slot_hashes;
		Element **old_elements = slot_elements;
		element_count = 0;
		_allocate_tables(hash_table_primes[capacity_index]);
		if (old_hashes == nullptr) {
			return;
		}
		for (uint32_t i = 0; i < old_capacity; i++) {
			if (old_hashes[i] != EMPTY_HASH) {
				_place_element(old_hashes[i], old_elements[i]);
			}
		}
		// An element in the list but in no slot would be lost here.
		DEV_ASSERT(element_count == old_count);
		(void)old_count;
		Memory::free_static(old_elements);
	}

	// The element of a key, made from the key and p_value_args when the key is absent
	// (r_inserted then tells so). The key is hashed once and its cluster walked once; a new
	// element goes last in the order, or first with p_front_insert. Null when the table
	// cannot grow or the element cannot be allocated (both reported).
	template <typename... VArgs>
	Element *_find_or_insert(const TKey &p_key, bool &r_inserted, bool p_front_insert, VArgs &&...p_value_args) {
		r_inserted = false;
		if (unlikely(slot_elements == nullptr)) {
			_allocate_tables(hash_table_primes[capacity_index]);
		}

		const uint32_t hash = hash_table_internal::stored_hash<Hasher>(p_key);
		uint32_t pos = 0;
		uint32_t distance = 0;
		if (hash_table_internal::lookup_for_insert(
					hash_table_internal::PrimeCapacity(capacity_index), slot_hashes, hash,
					[&](uint32_t p_pos) { return Comparator::compare(slot_elements[p_pos]->key, p_key); }, pos, distance)) {
			return slot_elements[pos];
		}

		if (hash_table_internal::needs_growth(element_count, capacity_index)) {
			ERR_FAIL_COND_V_MSG(capacity_index + 1 == HASH_TABLE_SIZE_MAX, nullptr, "Hash table maximum capacity reached, aborting insertion.");
			_resize_and_rehash(capacity_index + 1);
			// One prime step always restores the load limit: the primes roughly double.
			DEV_ASSERT(!hash_table_internal::needs_growth(element_count, capacity_index));
			// The stop found above belongs to the old table: start again from the home slot.
			pos = fast_mod(hash, capacity_index);
			distance = 0;
		}

		Element *element = element_alloc.new_allocation(p_key, std::forward<VArgs>(p_value_args)...);
		ERR_FAIL_NULL_V(element, nullptr);
		if (tail == nullptr) {
			head = element;
			tail = element;
		} else if (p_front_insert) {
			head->prev = element;
			element->next = head;
			head = element;
		} else {
			tail->next = element;
			element->prev = tail;
			tail = element;
		}
		_place_element_from(hash, pos, distance, element);
		r_inserted = true;
		return element;
	}

	// Inserts or replaces the value of a key: null when the table cannot grow.
	Element *_insert(const TKey &p_key, const TValue &p_value, bool p_front_insert = false) {
		bool inserted = false;
		Element *element = _find_or_insert(p_key, inserted, p_front_insert, p_value);
		if (element != nullptr && !inserted) {
			element->value = p_value;
		}
		return element;
	}

	void _unlink(Element *p_element) {
		// Only the ends lack a neighbour.
		DEV_ASSERT((p_element->prev == nullptr) == (head == p_element));
		DEV_ASSERT((p_element->next == nullptr) == (tail == p_element));
		if (head == p_element) {
			head = p_element->next;
		}
		if (tail == p_element) {
			tail = p_element->prev;
		}
		if (p_element->prev) {
			p_element->prev->next = p_element->next;
		}
		if (p_element->next) {
			p_element->next->prev = p_element->prev;
		}
	}

	void _copy_from(const HashMap &p_other) {
		reserve(hash_table_primes[p_other.capacity_index]);
		for (const Element *E = p_other.head; E; E = E->next) {
			_insert(E->key, E->value);
		}
	}

	void _free_tables() {
		if (slot_elements != nullptr) {
			Memory::free_static(slot_elements);
			slot_elements = nullptr;
			slot_hashes = nullptr;
		}
	}

	// Takes the other's table, elements and (when it can be moved) element allocator; this
	// map must hold no elements.
	void _take_from(HashMap &p_other) {
		DEV_ASSERT(element_count == 0);
		if constexpr (std::is_move_assignable<Allocator>::value) {
			// The elements belong to the allocator that made them.
			element_alloc = std::move(p_other.element_alloc);
		}
		slot_elements = p_other.slot_elements;
		slot_hashes = p_other.slot_hashes;
		head = p_other.head;
		tail = p_other.tail;
		capacity_index = p_other.capacity_index;
		element_count = p_other.element_count;
		p_other.slot_elements = nullptr;
		p_other.slot_hashes = nullptr;
		p_other.head = nullptr;
		p_other.tail = nullptr;
		p_other.capacity_index = MIN_CAPACITY_INDEX;
		p_other.element_count = 0;
	}

public:
	_FORCE_INLINE_ uint32_t get_capacity() const { return hash_table_primes[capacity_index]; }
	_FORCE_INLINE_ uint32_t size() const { return element_count; }
	_FORCE_INLINE_ bool is_empty() const { return element_count == 0; }

	// Removes every element; the table keeps its capacity.
	void clear() {
		if (slot_elements == nullptr || element_count == 0) {
			return;
		}
		// The map is emptied before any element is destroyed, so that a value's destructor
		// that reaches this map finds it empty rather than half freed. The elements are then
		// freed along the list, which visits only them (a large table is mostly empty slots)
		// and in the order they were made, their order in memory when the allocator carves
		// them from chunks.
		Element *element = head;
		const uint32_t count = element_count;
		head = nullptr;
		tail = nullptr;
		element_count = 0;
		memset(static_cast<void *>(slot_elements), 0, (sizeof(Element *) + sizeof(uint32_t)) * hash_table_primes[capacity_index]);
		uint32_t freed = 0;
		while (element != nullptr) {
			Element *next = element->next;
			element_alloc.delete_allocation(element);
			element = next;
			freed++;
		}
		// The elements are freed through the list: one missing from it would leak.
		DEV_ASSERT(freed == count);
		(void)freed;
		(void)count;
	}

	// The value of a key that must be present; a missing key stops the program.
	TValue &get(const TKey &p_key) {
		uint32_t pos = 0;
		const bool exists = _lookup_pos(p_key, pos);
		CRASH_COND_MSG(!exists, "HashMap key not found.");
		return slot_elements[pos]->value;
	}

	const TValue &get(const TKey &p_key) const {
		uint32_t pos = 0;
		const bool exists = _lookup_pos(p_key, pos);
		CRASH_COND_MSG(!exists, "HashMap key not found.");
		return slot_elements[pos]->value;
	}

	// The value of a key, or null when it is absent.
	const TValue *getptr(const TKey &p_key) const {
		uint32_t pos = 0;
		if (_lookup_pos(p_key, pos)) {
			return &slot_elements[pos]->value;
		}
		return nullptr;
	}

	TValue *getptr(const TKey &p_key) {
		uint32_t pos = 0;
		if (_lookup_pos(p_key, pos)) {
			return &slot_elements[pos]->value;
		}
		return nullptr;
	}

	_FORCE_INLINE_ bool has(const TKey &p_key) const {
		uint32_t pos = 0;
		return _lookup_pos(p_key, pos);
	}

	// False when the key is absent.
	bool erase(const TKey &p_key) {
		uint32_t pos = 0;
		if (!_lookup_pos(p_key, pos)) {
			return false;
		}
		Element *element = _vacate_slot(pos);
		_unlink(element);
		element_alloc.delete_allocation(element);
		return true;
	}

	// Gives an element a new key; it keeps its value and its place in the iteration order.
	// Fails when the old key is absent or the new one is already present.
	bool replace_key(const TKey &p_old_key, const TKey &p_new_key) {
		if (Comparator::compare(p_old_key, p_new_key)) {
			return true;
		}
		uint32_t pos = 0;
		ERR_FAIL_COND_V(_lookup_pos(p_new_key, pos), false);
		ERR_FAIL_COND_V(!_lookup_pos(p_old_key, pos), false);
		Element *element = _vacate_slot(pos);
		element->key = p_new_key;
		_place_element(hash_table_internal::stored_hash<Hasher>(p_new_key), element);
		return true;
	}

	// Reorders the iteration order by key (C()(a, b) is the less-than) with a stable insertion
	// sort over the links: equal keys, and keys the comparator cannot order, keep their
	// relative order. No element moves in memory and the slot table is untouched.
	template <typename C>
	void sort_custom() {
		const C less{};
		sort_linked_list(head, tail, [&less](const Element *p_a, const Element *p_b) { return less(p_a->key, p_b->key); });
	}

	// Makes room for at least p_new_capacity slots (not elements: growth still happens at
	// three quarters of the slots).
	void reserve(uint32_t p_new_capacity) {
		uint32_t new_index;
		hash_table_internal::reserve_index(capacity_index, p_new_capacity, new_index);
		if (new_index == capacity_index) {
			return;
		}
		if (slot_elements == nullptr) {
			capacity_index = new_index;
			return;
		}
		_resize_and_rehash(new_index);
	}

	// Checks every invariant of the table and of the iteration order, and stops the program
	// with the name of the first one broken. For tests and debugging after each step (the
	// map never calls it itself): O(capacity + size).
	void _validate() const {
		if (slot_elements == nullptr) {
			CRASH_COND_MSG(slot_hashes != nullptr, "HashMap: slot hashes without slot elements.");
			CRASH_COND_MSG(element_count != 0 || head != nullptr || tail != nullptr, "HashMap: elements without a table.");
			return;
		}
		CRASH_COND_MSG(slot_hashes == nullptr, "HashMap: slot elements without slot hashes.");
		CRASH_COND_MSG(capacity_index < MIN_CAPACITY_INDEX || capacity_index >= HASH_TABLE_SIZE_MAX, "HashMap: capacity index out of range.");
		const hash_table_internal::PrimeCapacity capacity(capacity_index);

		uint32_t occupied = 0;
		for (uint32_t i = 0; i < capacity.size(); i++) {
			if (slot_hashes[i] == EMPTY_HASH) {
				CRASH_COND_MSG(slot_elements[i] != nullptr, "HashMap: an empty slot holds an element.");
				continue;
			}
			occupied++;
			CRASH_COND_MSG(slot_elements[i] == nullptr, "HashMap: an occupied slot holds no element.");
			CRASH_COND_MSG(slot_hashes[i] != hash_table_internal::stored_hash<Hasher>(slot_elements[i]->key), "HashMap: a stored hash is not the hash of its element's key (was a key changed in place?).");
		}
		CRASH_COND_MSG(occupied != element_count, "HashMap: the element count does not match the occupied slots.");
		CRASH_COND_MSG(element_count > 0 && hash_table_internal::needs_growth(element_count - 1, capacity_index), "HashMap: the table is fuller than the growth limit.");
		uint32_t misplaced = 0;
		CRASH_COND_MSG(!hash_table_internal::placement_is_valid(capacity, slot_hashes, misplaced), "HashMap: an entry sits beyond the reach of a lookup from its home slot.");

		CRASH_COND_MSG(hash_table_internal::has_duplicate(capacity, slot_hashes, [&](uint32_t p_a, uint32_t p_b) { return Comparator::compare(slot_elements[p_a]->key, slot_elements[p_b]->key); }), "HashMap: a key is stored twice.");

		// The list holds exactly the elements of the slots, each once: as many elements as
		// slots, and every one in the slot run of its home. (A lookup per element would cost
		// a walk of the whole cluster each under a poor hash.)
		uint32_t *run_start = static_cast<uint32_t *>(Memory::alloc_static(sizeof(uint32_t) * capacity.size()));
		for (uint32_t i = 0; i < capacity.size(); i++) {
			run_start[i] = UINT32_MAX;
		}
		// From just after an empty slot, so that a run wrapping around the end of the table
		// is met at its start.
		uint32_t empty = 0;
		while (slot_hashes[empty] != EMPTY_HASH) {
			empty++;
		}
		for (uint32_t step = 1; step <= capacity.size(); step++) {
			const uint32_t pos = (empty + step) % capacity.size();
			if (slot_hashes[pos] != EMPTY_HASH && run_start[capacity.mod(slot_hashes[pos])] == UINT32_MAX) {
				run_start[capacity.mod(slot_hashes[pos])] = pos;
			}
		}
		uint32_t listed = 0;
		const Element *previous = nullptr;
		for (const Element *E = head; E != nullptr; E = E->next) {
			CRASH_COND_MSG(listed == element_count, "HashMap: the iteration list is longer than the element count (or has a cycle).");
			CRASH_COND_MSG(E->prev != previous, "HashMap: an element's previous link does not point back to its predecessor.");
			const uint32_t home = capacity.mod(hash_table_internal::stored_hash<Hasher>(E->key));
			bool in_table = false;
			for (uint32_t pos = run_start[home]; pos != UINT32_MAX && slot_hashes[pos] != EMPTY_HASH && capacity.mod(slot_hashes[pos]) == home; pos = hash_table_internal::next_slot(capacity, pos)) {
				if (slot_elements[pos] == E) {
					in_table = true;
					break;
				}
			}
			CRASH_COND_MSG(!in_table, "HashMap: a listed element is not in the table.");
			previous = E;
			listed++;
		}
		Memory::free_static(run_start);
		CRASH_COND_MSG(listed != element_count, "HashMap: the iteration list is shorter than the element count.");
		CRASH_COND_MSG(tail != previous, "HashMap: the tail is not the last element of the list.");
	}

	// Iteration, in insertion order (front insertions first).

	struct ConstIterator {
		_FORCE_INLINE_ const Element &operator*() const { return *element; }
		_FORCE_INLINE_ const Element *operator->() const { return element; }
		_FORCE_INLINE_ ConstIterator &operator++() {
			if (element) {
				element = element->next;
			}
			return *this;
		}
		_FORCE_INLINE_ ConstIterator &operator--() {
			if (element) {
				element = element->prev;
			}
			return *this;
		}
		_FORCE_INLINE_ bool operator==(const ConstIterator &p_other) const { return element == p_other.element; }
		_FORCE_INLINE_ bool operator!=(const ConstIterator &p_other) const { return element != p_other.element; }
		_FORCE_INLINE_ explicit operator bool() const { return element != nullptr; }

		ConstIterator() {}
		explicit ConstIterator(const Element *p_element) :
			element(p_element) {}

	private:
		const Element *element = nullptr;
	};

	struct Iterator {
		_FORCE_INLINE_ Element &operator*() const { return *element; }
		_FORCE_INLINE_ Element *operator->() const { return element; }
		_FORCE_INLINE_ Iterator &operator++() {
			if (element) {
				element = element->next;
			}
			return *this;
		}
		_FORCE_INLINE_ Iterator &operator--() {
			if (element) {
				element = element->prev;
			}
			return *this;
		}
		_FORCE_INLINE_ bool operator==(const Iterator &p_other) const { return element == p_other.element; }
		_FORCE_INLINE_ bool operator!=(const Iterator &p_other) const { return element != p_other.element; }
		_FORCE_INLINE_ explicit operator bool() const { return element != nullptr; }
		operator ConstIterator() const { return ConstIterator(element); }

		Iterator() {}
		explicit Iterator(Element *p_element) :
			element(p_element) {}

	private:
		Element *element = nullptr;
	};

	_FORCE_INLINE_ Iterator begin() { return Iterator(head); }
	_FORCE_INLINE_ Iterator end() { return Iterator(nullptr); }
	// The last element in iteration order (end() when empty).
	_FORCE_INLINE_ Iterator last() { return Iterator(tail); }
	_FORCE_INLINE_ ConstIterator begin() const { return ConstIterator(head); }
	_FORCE_INLINE_ ConstIterator end() const { return ConstIterator(nullptr); }
	_FORCE_INLINE_ ConstIterator last() const { return ConstIterator(tail); }

	// The element of a key, or end().
	Iterator find(const TKey &p_key) {
		uint32_t pos = 0;
		if (_lookup_pos(p_key, pos)) {
			return Iterator(slot_elements[pos]);
		}
		return end();
	}

	ConstIterator find(const TKey &p_key) const {
		uint32_t pos = 0;
		if (_lookup_pos(p_key, pos)) {
			return ConstIterator(slot_elements[pos]);
		}
		return end();
	}

	// Erases the element an iterator points to; other iterators stay valid.
	void remove(const ConstIterator &p_iter) {
		if (p_iter) {
			erase(p_iter->key);
		}
	}

	// The value of a key that must be present; a missing key stops the program.
	const TValue &operator[](const TKey &p_key) const {
		uint32_t pos = 0;
		const bool exists = _lookup_pos(p_key, pos);
		CRASH_COND(!exists);
		return slot_elements[pos]->value;
	}

	// The value of a key, inserted default-constructed when absent.
	TValue &operator[](const TKey &p_key) {
		bool inserted = false;
		Element *element = _find_or_insert(p_key, inserted, false);
		// A full table has already reported; there is no element to return a reference to.
		CRASH_COND(element == nullptr);
		return element->value;
	}

	// The element of a key, added last in the order with a default-constructed value when
	// absent (r_inserted then tells so); end() when the table cannot grow. One hash and one
	// walk of the key's cluster, whether the key was there or not.
	Iterator find_or_insert(const TKey &p_key, bool &r_inserted) {
		return Iterator(_find_or_insert(p_key, r_inserted, false));
	}

	// Inserts or, for a present key, replaces the value (the element keeps its place). A
	// new key goes last in the iteration order, or first with p_front_insert. end() when
	// the table cannot grow.
	Iterator insert(const TKey &p_key, const TValue &p_value, bool p_front_insert = false) {
		return Iterator(_insert(p_key, p_value, p_front_insert));
	}

	// Constructors and assignment.

	HashMap() {}

	// An empty map that allocates room for at least p_initial_capacity slots on first use.
	explicit HashMap(uint32_t p_initial_capacity) {
		reserve(p_initial_capacity);
	}

	HashMap(std::initializer_list<Element> p_init) {
		reserve(static_cast<uint32_t>(p_init.size() * 4 / 3 + 1));
		for (const Element &E : p_init) {
			_insert(E.key, E.value);
		}
	}

	// A copy gets the source's capacity and its elements in the source's order.
	HashMap(const HashMap &p_other) {
		capacity_index = 0;
		_copy_from(p_other);
	}

	HashMap(HashMap &&p_other) noexcept {
		_take_from(p_other);
	}

	void operator=(const HashMap &p_other) {
		if (this == &p_other) {
			return;
		}
		clear();
		_copy_from(p_other);
	}

	void operator=(HashMap &&p_other) {
		if (this == &p_other) {
			return;
		}
		clear();
		_free_tables();
		_take_from(p_other);
	}

	~HashMap() {
		clear();
		_free_tables();
	}
};
