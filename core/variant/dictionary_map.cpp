// DictionaryMap's debug check of its layout: the small form's inline places, the table
// form's robin-hood placement, and the insertion-order list against both.

#include "core/variant/dictionary_map.h"

void DictionaryMap::_validate() const {
	// The list: links agree both ways and it holds exactly element_count entries.
	uint32_t listed = 0;
	const Element *previous = nullptr;
	for (const Element *E = head; E != nullptr; E = E->next) {
		CRASH_COND_MSG(listed == element_count, "DictionaryMap: the order list is longer than the entry count (or has a cycle).");
		CRASH_COND_MSG(E->prev != previous, "DictionaryMap: an entry's previous link does not point back to its predecessor.");
		const uint32_t index = _inline_index_of(E);
		if (index < SMALL_CAPACITY) {
			CRASH_COND_MSG(E != _inline_element(index), "DictionaryMap: an inline entry is not at the start of its place.");
			CRASH_COND_MSG(inline_hashes[index] != _hash(E->key), "DictionaryMap: an inline place's hash is not its entry key's (was a key changed in place?).");
		} else {
			CRASH_COND_MSG(slots == nullptr, "DictionaryMap: the small form holds an entry outside its inline places.");
		}
		// Each listed entry is found by its own key, as that very entry.
		CRASH_COND_MSG(_find(E->key) != E, "DictionaryMap: a listed entry is not found by its key.");
		previous = E;
		listed++;
	}
	CRASH_COND_MSG(listed != element_count, "DictionaryMap: the order list is shorter than the entry count.");
	CRASH_COND_MSG(tail != previous, "DictionaryMap: the tail is not the last entry of the list.");

	uint32_t inline_used = 0;
	for (uint32_t i = 0; i < SMALL_CAPACITY; i++) {
		inline_used += inline_hashes[i] != EMPTY_HASH ? 1 : 0;
	}
	if (slots == nullptr) {
		CRASH_COND_MSG(element_count > SMALL_CAPACITY, "DictionaryMap: the small form holds more entries than its inline places.");
		CRASH_COND_MSG(inline_used != element_count, "DictionaryMap: the used inline places do not match the entry count.");
		CRASH_COND_MSG(chunk_alloc.get_live_count() != 0, "DictionaryMap: the small form has entries in chunks.");
		return;
	}
	CRASH_COND_MSG(inline_used + chunk_alloc.get_live_count() != element_count, "DictionaryMap: the inline and chunk entries do not add up to the entry count.");
	CRASH_COND_MSG(capacity_index < FIRST_TABLE_INDEX || capacity_index >= uint32_t(HASH_TABLE_SIZE_MAX), "DictionaryMap: the table's capacity index is out of range.");
	const hash_table_internal::PrimeCapacity capacity(capacity_index);
	uint32_t occupied = 0;
	for (uint32_t pos = 0; pos < capacity.size(); pos++) {
		const Slot &slot = slots[pos];
		if (slot.hash == EMPTY_HASH) {
			CRASH_COND_MSG(slot.element != nullptr, "DictionaryMap: an empty slot holds an entry.");
			continue;
		}
		occupied++;
		CRASH_COND_MSG(slot.element == nullptr, "DictionaryMap: an occupied slot holds no entry.");
		CRASH_COND_MSG(slot.hash != _hash(slot.element->key), "DictionaryMap: a slot's hash is not its entry key's (was a key changed in place?).");
		// Robin-hood order: an entry away from its home follows an occupied slot whose entry is
		// at most one step closer to its own home, which is what lets a lookup stop early.
		const uint32_t distance = hash_table_internal::probe_length(capacity, pos, slot.hash);
		if (distance > 0) {
			const Slot &previous = slots[pos == 0 ? capacity.size() - 1 : pos - 1];
			CRASH_COND_MSG(previous.hash == EMPTY_HASH || hash_table_internal::probe_length(capacity, pos == 0 ? capacity.size() - 1 : pos - 1, previous.hash) + 1 < distance,
					"DictionaryMap: an entry sits beyond the reach of a lookup from its home slot.");
		}
	}
	// With every listed entry found by its key as itself (above), the slots hold each entry
	// once and no key twice.
	CRASH_COND_MSG(occupied != element_count, "DictionaryMap: the occupied slots do not match the entry count.");
	CRASH_COND_MSG(element_count > 0 && hash_table_internal::needs_growth(element_count - 1, capacity_index), "DictionaryMap: the table is fuller than the growth limit.");
}
