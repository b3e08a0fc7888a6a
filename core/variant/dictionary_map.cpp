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
			CRASH_COND_MSG(slot_elements == nullptr, "DictionaryMap: the small form holds an entry outside its inline places.");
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
	if (slot_elements == nullptr) {
		CRASH_COND_MSG(slot_hashes != nullptr, "DictionaryMap: slot hashes without slot elements.");
		CRASH_COND_MSG(element_count > SMALL_CAPACITY, "DictionaryMap: the small form holds more entries than its inline places.");
		CRASH_COND_MSG(inline_used != element_count, "DictionaryMap: the used inline places do not match the entry count.");
		CRASH_COND_MSG(chunk_alloc.get_live_count() != 0, "DictionaryMap: the small form has entries in chunks.");
		return;
	}
	CRASH_COND_MSG(inline_used + chunk_alloc.get_live_count() != element_count, "DictionaryMap: the inline and chunk entries do not add up to the entry count.");
	CRASH_COND_MSG(capacity_index < FIRST_TABLE_INDEX || capacity_index >= uint32_t(HASH_TABLE_SIZE_MAX), "DictionaryMap: the table's capacity index is out of range.");
	const hash_table_internal::PrimeCapacity capacity(capacity_index);
	uint32_t occupied = 0;
	for (uint32_t i = 0; i < capacity.size(); i++) {
		if (slot_hashes[i] == EMPTY_HASH) {
			CRASH_COND_MSG(slot_elements[i] != nullptr, "DictionaryMap: an empty slot holds an entry.");
			continue;
		}
		occupied++;
		CRASH_COND_MSG(slot_elements[i] == nullptr, "DictionaryMap: an occupied slot holds no entry.");
		CRASH_COND_MSG(slot_hashes[i] != _hash(slot_elements[i]->key), "DictionaryMap: a slot's hash is not its entry key's (was a key changed in place?).");
	}
	CRASH_COND_MSG(occupied != element_count, "DictionaryMap: the occupied slots do not match the entry count.");
	CRASH_COND_MSG(element_count > 0 && hash_table_internal::needs_growth(element_count - 1, capacity_index), "DictionaryMap: the table is fuller than the growth limit.");
	uint32_t misplaced = 0;
	CRASH_COND_MSG(!hash_table_internal::placement_is_valid(capacity, slot_hashes, misplaced), "DictionaryMap: an entry sits beyond the reach of a lookup from its home slot.");
	CRASH_COND_MSG(hash_table_internal::has_duplicate(capacity, slot_hashes, [&](uint32_t p_a, uint32_t p_b) { return StringLikeVariantComparator::compare(slot_elements[p_a]->key, slot_elements[p_b]->key); }), "DictionaryMap: a key is stored twice.");
}
