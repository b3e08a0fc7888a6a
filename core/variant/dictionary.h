#pragma once
// Dictionary: the shared map of Variant keys to Variant values, in insertion order. A
// Dictionary is a handle on a reference-counted body (DictionaryBody) holding the entries in
// a DictionaryMap keyed by the Variant hash, where a String and a StringName of the same text
// are one key (and 1 and 1.0 are two). The first few entries live inside the body, so a
// small dictionary is a single allocation (dictionary_map.h). Copying or assigning a Dictionary shares the body (one
// atomic increment; entries are never copied implicitly); a default-constructed Dictionary
// has a body of its own, never a null handle.
//
// Order: every listing and walk follows the order in which keys were first stored. Storing
// under a present key keeps its place, erasing unlinks only that entry, and growth rebuilds
// only the lookup table; sort() is the one operation that reorders. Entries never move in
// memory, so a reference to a stored value lasts until its entry is erased.
//
// Typed dictionaries: a body may be given a key type and a value type once, while it is
// empty and unshared. Keys and values are then checked on private copies (ContainerTypeValidate,
// with the converted copy being what is looked up or stored). Element access with a key the
// key type refuses returns the body's fallback slot, reset to the value type's default, so a
// write through it is lost.
//
// Read-only dictionaries: make_read_only() is for good. set, erase, clear, merge, sort and
// set_typed refuse with "Dictionary is in read-only state."; the writable accesses hand out
// copies through one scratch slot; reads work in place. `assign` ignores the state.
//
// Threads: the body's count is atomic and a copy taken while another thread drops the last
// reference is refused (the handle keeps its previous body). The entries and the scratch
// slots are not locked.

#include "core/templates/hash_map_element.h"
#include "core/templates/list.h"

class Array;
class StringName;
class Variant;
struct ContainerElementType;
struct DictionaryBody;

// A walk over a Dictionary's entries in insertion order (Dictionary::ConstIterator). A
// template only so that this header needs no definition of Variant: the steps are made
// where the walk is used, where Variant is complete.
template <typename TEntry>
class DictionaryEntryIterator {
	const TEntry *entry = nullptr;

public:
	const TEntry &operator*() const { return *entry; }
	const TEntry *operator->() const { return entry; }
	DictionaryEntryIterator &operator++() {
		entry = entry->next;
		return *this;
	}
	bool operator==(const DictionaryEntryIterator &p_other) const { return entry == p_other.entry; }
	bool operator!=(const DictionaryEntryIterator &p_other) const { return entry != p_other.entry; }

	DictionaryEntryIterator() {}
	explicit DictionaryEntryIterator(const TEntry *p_entry) :
		entry(p_entry) {}
};

class Dictionary {
	mutable DictionaryBody *_p = nullptr;

	// Shares another handle's body (nothing changes when it is being destroyed).
	void _ref(const Dictionary &p_from) const;
	// Drops this handle's count; the last one frees the body and its entries.
	void _unref() const;

public:
	int32_t size() const;
	bool is_empty() const;

	// Writable access: an absent key is stored with the value type's default at the end of
	// the order. A read-only dictionary stores nothing and hands out a copy (or the default)
	// through its scratch slot; a refused key gives the fallback slot.
	Variant &operator[](const Variant &p_key);
	// Read access in place; an absent key reads as NIL and a refused key as the fallback
	// slot. The dictionary is left unchanged.
	const Variant &operator[](const Variant &p_key) const;
	// A copy of the value; the default when the key is absent or refused.
	Variant get(const Variant &p_key, const Variant &p_default) const;
	// A copy of the value; NIL when the key is absent or refused.
	Variant get_valid(const Variant &p_key) const;
	// The value of a present key; else stores (a checked copy of) the default and returns it.
	Variant get_or_add(const Variant &p_key, const Variant &p_default);
	// The stored value, or null when the key is absent or refused.
	const Variant *getptr(const Variant &p_key) const;
	// On a read-only dictionary, a copy in the scratch slot.
	Variant *getptr(const Variant &p_key);
	// Stores the value (a new key at the end of the order); false when refused.
	bool set(const Variant &p_key, const Variant &p_value);

	bool has(const Variant &p_key) const;
	// Every element of the array is a present key; true for an empty array.
	bool has_all(const Array &p_keys) const;
	// The first key in order whose value equals the value (NaN equal to NaN); NIL for none.
	Variant find_key(const Variant &p_value) const;

	// True when an entry was removed.
	bool erase(const Variant &p_key);
	// Removes every entry; the types and the table's capacity stay.
	void clear();

	// Keys or values in order, as an Array typed with the key or value type.
	Array keys() const;
	Array values() const;
	// Appends every key, in order.
	void get_key_list(List<Variant> *p_keys) const;
	// By position in the order; NIL outside 0 to size - 1.
	Variant get_key_at_index(int32_t p_index) const;
	Variant get_value_at_index(int32_t p_index) const;
	// Iteration: null gives the first key, a key the one after it; null at the end and for
	// an absent or refused key. The result points into the entry.
	const Variant *next(const Variant *p_key = nullptr) const;
	// The first entry in order, null when empty: a walk over every entry in place along the
	// entries' `next` links (core/templates/hash_map_element.h), with neither the copies of keys() and
	// values() nor the lookups of next(). The dictionary must not change during the walk.
	const HashMapElement<Variant, Variant> *front_entry() const;
	// The same walk as a range: `for (const auto &E : dictionary)` gives each entry's `key`
	// and `value` in order, in place. Storing under present keys and adding keys keep the
	// walk valid (new keys come at the end); erasing the entry the walk is on, clear, sort,
	// assign and anything that replaces the entries end it.
	typedef DictionaryEntryIterator<HashMapElement<Variant, Variant>> ConstIterator;
	ConstIterator begin() const { return ConstIterator(front_entry()); }
	ConstIterator end() const { return ConstIterator(); }

	// For good: there is no way back, but a duplicate is writable.
	void make_read_only();
	bool is_read_only() const;

	// Stores the other's entries in its order: new keys at the end; present keys take the
	// other's value only with p_overwrite. Stops at the first refused key or value, keeping
	// what was merged before it.
	void merge(const Dictionary &p_dictionary, bool p_overwrite = false);
	// A shallow duplicate with the other merged in.
	Dictionary merged(const Dictionary &p_dictionary, bool p_overwrite = false) const;
	// Stable insertion sort of the order by key (Variant less-than; keys that cannot be
	// compared keep their relative order).
	void sort();

	// A new writable dictionary with the same types and order; deep duplicates nested
	// containers and keys.
	Dictionary duplicate(bool p_deep = false) const;
	Dictionary recursive_duplicate(bool p_deep, int p_recursion_count) const;

	// Equality of the entries whatever their order (hash_compare, NaN unequal to NaN);
	// nesting deeper than 100 levels is reported and answers equal.
	bool recursive_equal(const Dictionary &p_dictionary, int p_recursion_count) const;
	// Follows the insertion order.
	uint32_t recursive_hash(int p_recursion_count) const;
	uint32_t hash() const { return recursive_hash(0); }
	bool operator==(const Dictionary &p_dictionary) const { return recursive_equal(p_dictionary, 0); }
	bool operator!=(const Dictionary &p_dictionary) const { return !recursive_equal(p_dictionary, 0); }

	// Typing: once, on an empty, unshared, writable, untyped body; a class name only with
	// OBJECT. The script arguments are kept for the script-typed dictionaries that come with
	// scripts.
	void set_typed(uint32_t p_key_type, const StringName &p_key_class_name, const Variant &p_key_script,
			uint32_t p_value_type, const StringName &p_value_class_name, const Variant &p_value_script);
	void set_typed(const ContainerElementType &p_key_type, const ContainerElementType &p_value_type);
	bool is_typed() const;
	bool is_typed_key() const;
	bool is_typed_value() const;
	// Both record pairs (or one) have identical types and classes.
	bool is_same_typed(const Dictionary &p_dictionary) const;
	bool is_same_typed_key(const Dictionary &p_dictionary) const;
	bool is_same_typed_value(const Dictionary &p_dictionary) const;
	ContainerElementType get_key_type() const;
	ContainerElementType get_value_type() const;
	uint32_t get_typed_key_builtin() const;
	uint32_t get_typed_value_builtin() const;
	StringName get_typed_key_class_name() const;
	StringName get_typed_value_class_name() const;
	// An OBJECT holding the required script; holding null when there is none.
	Variant get_typed_key_script() const;
	Variant get_typed_value_script() const;
	// Replaces the entries by the other's, converted to this dictionary's types, in the
	// other's order; on any refusal this dictionary is left as it was. Ignores the read-only
	// state; the other is never changed.
	void assign(const Dictionary &p_dictionary);

	bool is_same_instance(const Dictionary &p_dictionary) const { return _p == p_dictionary._p; }
	// The body's address: identifies the shared dictionary.
	const void *id() const { return _p; }
	// The number of handles sharing the body.
	uint32_t get_reference_count() const;
	// Checks the body's layout (entry storage, lookup table, order) and stops the program
	// naming the first broken invariant. For tests after each step.
	void _validate() const;

	Dictionary &operator=(const Dictionary &p_dictionary);
	Dictionary(const Dictionary &p_from);
	// A new dictionary typed with the six arguments (see set_typed), then given the base's
	// entries through assign; never shares the base's body.
	Dictionary(const Dictionary &p_base, uint32_t p_key_type, const StringName &p_key_class_name, const Variant &p_key_script,
			uint32_t p_value_type, const StringName &p_value_class_name, const Variant &p_value_script);
	Dictionary();
	~Dictionary();
};

static_assert(sizeof(Dictionary) == sizeof(void *), "Dictionary is one pointer to its body");
