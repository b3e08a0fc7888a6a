#pragma once
// Dictionary: the shared map of Variant keys to Variant values, in insertion order. A
// Dictionary is a handle on a reference-counted body (DictionaryBody) holding the entries in
// a HashMap keyed by the Variant hash, where a String and a StringName of the same text are
// one key. Copying or assigning a Dictionary shares the body; a default-constructed
// Dictionary has a body of its own, never a null handle.
//
// The body also carries the read-only and fallback scratch slots and the key and value type
// records of typed dictionaries; the operations that use them arrive with the rest of the
// Dictionary API and build on the handle here.
//
// Threads: the body's count is atomic and a copy taken while another thread drops the last
// reference is refused (the handle keeps its previous body). The entries are not locked.

#include "core/templates/list.h"

class Variant;
struct DictionaryBody;

class Dictionary {
	mutable DictionaryBody *_p = nullptr;

	// Shares another handle's body (nothing changes when it is being destroyed).
	void _ref(const Dictionary &p_from) const;
	// Drops this handle's count; the last one frees the body and its entries.
	void _unref() const;

public:
	int32_t size() const;
	bool is_empty() const;
	void clear();
	bool has(const Variant &p_key) const;
	// The value of a key; NIL when absent.
	Variant get(const Variant &p_key, const Variant &p_default) const;
	// Stores a value (a new key goes last in the order).
	void set(const Variant &p_key, const Variant &p_value);
	bool erase(const Variant &p_key);
	// Appends every key, in insertion order.
	void get_key_list(List<Variant> *p_keys) const;
	// Writable access: an absent key is inserted with NIL at the end of the order.
	Variant &operator[](const Variant &p_key);
	// Read access; an absent key reads as NIL (the dictionary is left unchanged).
	const Variant &operator[](const Variant &p_key) const;

	// Equality of the entries whatever their order (hash_compare, NaN unequal to NaN);
	// nesting deeper than 100 levels is reported and answers equal.
	bool recursive_equal(const Dictionary &p_dictionary, int p_recursion_count) const;
	// Follows the insertion order.
	uint32_t recursive_hash(int p_recursion_count) const;
	uint32_t hash() const { return recursive_hash(0); }
	bool operator==(const Dictionary &p_dictionary) const { return recursive_equal(p_dictionary, 0); }
	bool operator!=(const Dictionary &p_dictionary) const { return !recursive_equal(p_dictionary, 0); }
	bool is_same_instance(const Dictionary &p_dictionary) const { return _p == p_dictionary._p; }
	// The body's address: identifies the shared dictionary.
	const void *id() const { return _p; }
	// The number of handles sharing the body.
	uint32_t get_reference_count() const;

	Dictionary &operator=(const Dictionary &p_dictionary);
	Dictionary(const Dictionary &p_from);
	Dictionary();
	~Dictionary();
};

static_assert(sizeof(Dictionary) == sizeof(void *), "Dictionary is one pointer to its body");
