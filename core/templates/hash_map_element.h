#pragma once
// HashMapElement: one element of a HashMap, on its own so that a header can walk elements
// (Dictionary's ordered entry walk) without the whole map template.

// One element of a HashMap: its links in iteration order, then its key and value. The key
// must not be changed in place (that would lose the element): use HashMap::replace_key.
template <typename TKey, typename TValue>
struct HashMapElement {
	HashMapElement *next = nullptr;
	HashMapElement *prev = nullptr;
	TKey key;
	TValue value;

	HashMapElement(const TKey &p_key, const TValue &p_value) :
		key(p_key), value(p_value) {}
	// A default value, made in place rather than copied from a temporary.
	explicit HashMapElement(const TKey &p_key) :
		key(p_key), value() {}
};
