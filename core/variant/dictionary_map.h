#pragma once
// DictionaryMap: the ordered table of a Dictionary's entries, laid out for the many small
// dictionaries that scripts and parsed documents make.
//
// Small form. The first SMALL_CAPACITY entries are built in storage inside the map itself
// (and so inside the Dictionary's body), with their stored hashes beside them: a lookup
// compares those few hashes in a row and a key only on a matching hash. A dictionary of up
// to SMALL_CAPACITY entries therefore costs its body's one allocation and no slot table.
//
// Table form. The insertion that would exceed SMALL_CAPACITY builds an open-addressing
// table with robin-hood placement over prime capacities, sized for what is stored (the
// placement rules of HashMap: hash_table_probing.h). Each slot holds the stored hash beside
// the entry's address, so that a probe reads one cache line rather than one in each of two
// arrays. From then on every lookup goes through the table
// (the map never goes back to the small form; clear() keeps the table). Entries beyond the
// inline ones come from the map's own chunks (ChunkedAllocator); a freed inline place is
// used again first.
//
// Entries are HashMapElement records linked in insertion order, and never move in memory:
// a reference to a value lasts until its entry is erased. Keys are hashed with VariantHasher
// and compared with StringLikeVariantComparator (a String and a StringName of the same text
// are one key).
//
// Not thread-safe: used under the rules of the Dictionary that owns it.

#include "core/templates/chunked_allocator.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_table_probing.h"
#include "core/templates/sort_linked_list.h"
#include "core/variant/variant.h"

#include <cstring>
#include <new>

class DictionaryMap {
public:
	typedef HashMapElement<Variant, Variant> Element;

	// Entries held in the map's own storage, and the most the small form looks up by scan.
	static constexpr uint32_t SMALL_CAPACITY = 8;
	// The first table's capacity index (23 slots: room for 17 entries).
	static constexpr uint32_t FIRST_TABLE_INDEX = 2;
	static constexpr uint32_t EMPTY_HASH = hash_table_internal::EMPTY_HASH;

	// A walk in insertion order over the entries in place.
	template <typename TElement>
	struct IteratorOf {
		_FORCE_INLINE_ TElement &operator*() const { return *element; }
		_FORCE_INLINE_ TElement *operator->() const { return element; }
		_FORCE_INLINE_ IteratorOf &operator++() {
			if (element) {
				element = element->next;
			}
			return *this;
		}
		_FORCE_INLINE_ bool operator==(const IteratorOf &p_other) const { return element == p_other.element; }
		_FORCE_INLINE_ bool operator!=(const IteratorOf &p_other) const { return element != p_other.element; }
		_FORCE_INLINE_ explicit operator bool() const { return element != nullptr; }

		IteratorOf() {}
		explicit IteratorOf(TElement *p_element) :
			element(p_element) {}

	private:
		TElement *element = nullptr;
	};
	typedef IteratorOf<Element> Iterator;
	typedef IteratorOf<const Element> ConstIterator;

private:
	Element *head = nullptr;
	Element *tail = nullptr;
	uint32_t element_count = 0;
	uint32_t capacity_index = FIRST_TABLE_INDEX; // Of the table, once there is one.
	// A slot of the table: EMPTY_HASH and no entry when free.
	struct Slot {
		uint32_t hash;
		Element *element;
	};
	// The table form's slots; null in the small form.
	Slot *slots = nullptr;
	// The stored hash of the entry in each inline place; EMPTY_HASH for a free place. In the
	// table form too, where it only tells which places are free.
	uint32_t inline_hashes[SMALL_CAPACITY] = {};
	ChunkedAllocator<Element> chunk_alloc;
	alignas(Element) unsigned char inline_storage[SMALL_CAPACITY * sizeof(Element)];

	_FORCE_INLINE_ Element *_inline_element(uint32_t p_index) { return reinterpret_cast<Element *>(inline_storage) + p_index; }
	_FORCE_INLINE_ const Element *_inline_element(uint32_t p_index) const { return reinterpret_cast<const Element *>(inline_storage) + p_index; }
	// The inline place of an entry, or SMALL_CAPACITY for one from the chunks.
	uint32_t _inline_index_of(const Element *p_element) const {
		const uintptr_t offset = uintptr_t(p_element) - uintptr_t(inline_storage);
		return offset < sizeof(inline_storage) ? uint32_t(offset / sizeof(Element)) : SMALL_CAPACITY;
	}

	static _FORCE_INLINE_ uint32_t _hash(const Variant &p_key) { return hash_table_internal::stored_hash<VariantHasher>(p_key); }

	// The small form's lookup: the inline place of the key, or SMALL_CAPACITY.
	_FORCE_INLINE_ uint32_t _small_find(const Variant &p_key, uint32_t p_hash) const {
		for (uint32_t i = 0; i < SMALL_CAPACITY; i++) {
			if (inline_hashes[i] == p_hash && StringLikeVariantComparator::compare(_inline_element(i)->key, p_key)) {
				return i;
			}
		}
		return SMALL_CAPACITY;
	}

	// The table's robin-hood walk for a key: true with its slot in r_pos when present; else
	// r_pos and r_distance tell where an insertion of it goes (an empty slot, or the first
	// resident nearer its home than the key would be) and how far that is from its home.
	_FORCE_INLINE_ bool _table_find(const Variant &p_key, uint32_t p_hash, uint32_t &r_pos, uint32_t &r_distance) const {
		const hash_table_internal::PrimeCapacity capacity(capacity_index);
		uint32_t pos = capacity.mod(p_hash);
		uint32_t distance = 0;
		while (true) {
			// The stop rule below ends every walk within one lap.
			DEV_ASSERT(distance <= capacity.size());
			const Slot &slot = slots[pos];
			if (slot.hash == EMPTY_HASH) {
				break;
			}
			if (slot.hash == p_hash && StringLikeVariantComparator::compare(slot.element->key, p_key)) {
				r_pos = pos;
				return true;
			}
			if (distance > 0 && distance > hash_table_internal::probe_length(capacity, pos, slot.hash)) {
				break;
			}
			pos = hash_table_internal::next_slot(capacity, pos);
			distance++;
		}
		r_pos = pos;
		r_distance = distance;
		return false;
	}

	Element *_find(const Variant &p_key) const {
		if (element_count == 0) {
			return nullptr;
		}
		const uint32_t hash = _hash(p_key);
		if (slots == nullptr) {
			const uint32_t index = _small_find(p_key, hash);
			return index < SMALL_CAPACITY ? const_cast<Element *>(_inline_element(index)) : nullptr;
		}
		uint32_t pos = 0;
		uint32_t distance = 0;
		return _table_find(p_key, hash, pos, distance) ? slots[pos].element : nullptr;
	}

	// Robin-hood placement from slot p_pos at probe length p_distance (the home slot and 0,
	// or where _table_find stopped); the table has a free slot.
	void _place(uint32_t p_hash, uint32_t p_pos, uint32_t p_distance, Element *p_element) {
		const hash_table_internal::PrimeCapacity capacity(capacity_index);
		Slot carried = { p_hash, p_element };
		uint32_t pos = p_pos;
		uint32_t distance = p_distance;
		while (slots[pos].hash != EMPTY_HASH) {
			DEV_ASSERT(distance < capacity.size());
			const uint32_t resident_distance = hash_table_internal::probe_length(capacity, pos, slots[pos].hash);
			if (resident_distance < distance) {
				SWAP(carried, slots[pos]);
				distance = resident_distance;
			}
			pos = hash_table_internal::next_slot(capacity, pos);
			distance++;
		}
		slots[pos] = carried;
	}

	// Empties the slot at p_pos, shifting the rest of its cluster back one slot (no
	// tombstones).
	void _vacate(uint32_t p_pos) {
		const hash_table_internal::PrimeCapacity capacity(capacity_index);
		uint32_t pos = p_pos;
		uint32_t next_pos = hash_table_internal::next_slot(capacity, pos);
		while (slots[next_pos].hash != EMPTY_HASH && hash_table_internal::probe_length(capacity, next_pos, slots[next_pos].hash) != 0) {
			slots[pos] = slots[next_pos];
			pos = next_pos;
			next_pos = hash_table_internal::next_slot(capacity, pos);
		}
		slots[pos] = Slot{ EMPTY_HASH, nullptr };
	}

	// Builds the table at p_index from the entries of the list (the stored hash of an entry
	// is recomputed only when it is not inline: a rehash of a grown table reuses its slots').
	void _rebuild_table(uint32_t p_index) {
		Slot *old_slots = slots;
		const uint32_t old_capacity = old_slots != nullptr ? hash_table_primes[capacity_index] : 0;
		capacity_index = p_index;
		const uint32_t capacity = hash_table_primes[capacity_index];
		slots = static_cast<Slot *>(Memory::alloc_static(sizeof(Slot) * capacity));
		memset(static_cast<void *>(slots), 0, sizeof(Slot) * capacity);
		if (old_slots != nullptr) {
			for (uint32_t i = 0; i < old_capacity; i++) {
				if (old_slots[i].hash != EMPTY_HASH) {
					_place(old_slots[i].hash, fast_mod(old_slots[i].hash, capacity_index), 0, old_slots[i].element);
				}
			}
			Memory::free_static(old_slots);
		} else {
			// From the small form: every entry is inline.
			for (uint32_t i = 0; i < SMALL_CAPACITY; i++) {
				if (inline_hashes[i] != EMPTY_HASH) {
					_place(inline_hashes[i], fast_mod(inline_hashes[i], capacity_index), 0, _inline_element(i));
				}
			}
		}
	}

	// The smallest table index whose load limit admits p_count entries.
	static uint32_t _index_for(uint32_t p_count) {
		uint32_t index = FIRST_TABLE_INDEX;
		while (index + 1 < uint32_t(HASH_TABLE_SIZE_MAX) && p_count > 0 && hash_table_internal::needs_growth(p_count - 1, index)) {
			index++;
		}
		return index;
	}

	// Makes a record for a new key: an inline place when one is free, else from the chunks.
	template <typename... VArgs>
	Element *_new_element(const Variant &p_key, uint32_t p_hash, VArgs &&...p_value_args) {
		for (uint32_t i = 0; i < SMALL_CAPACITY; i++) {
			if (inline_hashes[i] == EMPTY_HASH) {
				inline_hashes[i] = p_hash;
				return new (_inline_element(i)) Element(p_key, std::forward<VArgs>(p_value_args)...);
			}
		}
		return chunk_alloc.new_allocation(p_key, std::forward<VArgs>(p_value_args)...);
	}

	void _delete_element(Element *p_element) {
		const uint32_t index = _inline_index_of(p_element);
		if (index < SMALL_CAPACITY) {
			p_element->~Element();
			inline_hashes[index] = EMPTY_HASH;
		} else {
			chunk_alloc.delete_allocation(p_element);
		}
	}

	void _link_last(Element *p_element) {
		if (tail == nullptr) {
			head = p_element;
		} else {
			tail->next = p_element;
			p_element->prev = tail;
		}
		tail = p_element;
	}

	void _unlink(Element *p_element) {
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

	// The entry of a key, made last in the order from the key and p_value_args when absent
	// (r_inserted then tells so). Null when the table cannot grow or the heap fails (both
	// reported). One hash of the key and one walk of its cluster.
	template <typename... VArgs>
	Element *_find_or_insert(const Variant &p_key, bool &r_inserted, VArgs &&...p_value_args) {
		r_inserted = false;
		const uint32_t hash = _hash(p_key);
		if (slots == nullptr) {
			const uint32_t index = element_count > 0 ? _small_find(p_key, hash) : SMALL_CAPACITY;
			if (index < SMALL_CAPACITY) {
				return _inline_element(index);
			}
			if (element_count == SMALL_CAPACITY) {
				_rebuild_table(_index_for(SMALL_CAPACITY + 1));
			}
		}
		uint32_t pos = 0;
		uint32_t distance = 0;
		if (slots != nullptr) {
			if (_table_find(p_key, hash, pos, distance)) {
				return slots[pos].element;
			}
			if (hash_table_internal::needs_growth(element_count, capacity_index)) {
				ERR_FAIL_COND_V_MSG(capacity_index + 1 == uint32_t(HASH_TABLE_SIZE_MAX), nullptr, "Hash table maximum capacity reached, aborting insertion.");
				_rebuild_table(capacity_index + 1);
				// The stop found above belongs to the old table.
				pos = fast_mod(hash, capacity_index);
				distance = 0;
			}
		}
		Element *element = _new_element(p_key, hash, std::forward<VArgs>(p_value_args)...);
		ERR_FAIL_NULL_V(element, nullptr);
		_link_last(element);
		if (slots != nullptr) {
			_place(hash, pos, distance, element);
		}
		element_count++;
		r_inserted = true;
		return element;
	}

	void _copy_from(const DictionaryMap &p_other) {
		reserve(p_other.element_count);
		for (const Element *E = p_other.head; E; E = E->next) {
			insert(E->key, E->value);
		}
	}

public:
	_FORCE_INLINE_ uint32_t size() const { return element_count; }
	_FORCE_INLINE_ bool is_empty() const { return element_count == 0; }
	// Whether lookups go through a slot table (false for the small form).
	bool has_table() const { return slots != nullptr; }

	const Variant *getptr(const Variant &p_key) const {
		const Element *element = _find(p_key);
		return element != nullptr ? &element->value : nullptr;
	}
	Variant *getptr(const Variant &p_key) {
		Element *element = _find(p_key);
		return element != nullptr ? &element->value : nullptr;
	}
	bool has(const Variant &p_key) const { return _find(p_key) != nullptr; }
	ConstIterator find(const Variant &p_key) const { return ConstIterator(_find(p_key)); }

	// The entry of a key, added last in the order with a NIL value when absent; end() when
	// the table cannot grow.
	Iterator find_or_insert(const Variant &p_key, bool &r_inserted) {
		return Iterator(_find_or_insert(p_key, r_inserted));
	}

	// Stores the value (a present key keeps its place); end() when the table cannot grow.
	Iterator insert(const Variant &p_key, const Variant &p_value) {
		bool inserted = false;
		Element *element = _find_or_insert(p_key, inserted, p_value);
		if (element != nullptr && !inserted) {
			element->value = p_value;
		}
		return Iterator(element);
	}

	// False when the key is absent.
	bool erase(const Variant &p_key) {
		if (element_count == 0) {
			return false;
		}
		const uint32_t hash = _hash(p_key);
		Element *element = nullptr;
		if (slots == nullptr) {
			const uint32_t index = _small_find(p_key, hash);
			if (index == SMALL_CAPACITY) {
				return false;
			}
			element = _inline_element(index);
		} else {
			uint32_t pos = 0;
			uint32_t distance = 0;
			if (!_table_find(p_key, hash, pos, distance)) {
				return false;
			}
			element = slots[pos].element;
			_vacate(pos);
		}
		_unlink(element);
		element_count--;
		_delete_element(element);
		return true;
	}

	// Removes every entry; a table keeps its capacity.
	void clear() {
		if (element_count == 0) {
			return;
		}
		// Emptied before any entry is destroyed, so that a value's destructor that reaches
		// this map finds it empty rather than half freed.
		Element *element = head;
		head = nullptr;
		tail = nullptr;
		element_count = 0;
		if (slots != nullptr) {
			memset(static_cast<void *>(slots), 0, sizeof(Slot) * hash_table_primes[capacity_index]);
		}
		while (element != nullptr) {
			Element *next = element->next;
			_delete_element(element);
			element = next;
		}
	}

	// Makes room for p_count entries without growing on the way.
	void reserve(uint32_t p_count) {
		if (p_count <= SMALL_CAPACITY && slots == nullptr) {
			return;
		}
		const uint32_t index = _index_for(p_count);
		if (slots == nullptr || index > capacity_index) {
			_rebuild_table(index);
		}
	}

	// Stable insertion sort of the order by key (C()(a, b) is the less-than); entries do not
	// move and the lookup side is untouched.
	template <typename C>
	void sort_custom() {
		const C less{};
		sort_linked_list(head, tail, [&less](const Element *p_a, const Element *p_b) { return less(p_a->key, p_b->key); });
	}

	_FORCE_INLINE_ Iterator begin() { return Iterator(head); }
	_FORCE_INLINE_ Iterator end() { return Iterator(nullptr); }
	_FORCE_INLINE_ ConstIterator begin() const { return ConstIterator(head); }
	_FORCE_INLINE_ ConstIterator end() const { return ConstIterator(nullptr); }
	_FORCE_INLINE_ const Element *front() const { return head; }

	// Checks every invariant of both forms and of the order; stops the program naming the
	// first one broken. For tests after each step: O(capacity + size).
	void _validate() const;

	DictionaryMap() {}
	// An empty map with room for p_count entries.
	explicit DictionaryMap(uint32_t p_count) { reserve(p_count); }
	DictionaryMap(const DictionaryMap &p_other) { _copy_from(p_other); }
	DictionaryMap &operator=(const DictionaryMap &p_other) {
		if (this != &p_other) {
			clear();
			_copy_from(p_other);
		}
		return *this;
	}
	// The inline entries cannot follow a move.
	DictionaryMap(DictionaryMap &&) = delete;
	DictionaryMap &operator=(DictionaryMap &&) = delete;
	~DictionaryMap() {
		clear();
		if (slots != nullptr) {
			Memory::free_static(slots);
		}
	}
};
