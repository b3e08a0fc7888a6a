#pragma once
// Pair and KeyValue: two values carried together. A KeyValue's key is const, so the entries
// of a map can be handed out by reference without letting callers change the key under the
// map's feet.

#include "core/typedefs.h"

template <typename F, typename S>
struct Pair {
	F first;
	S second;

	Pair() :
		first(), second() {}
	Pair(const F &p_first, const S &p_second) :
		first(p_first), second(p_second) {}

	bool operator==(const Pair &p_other) const { return first == p_other.first && second == p_other.second; }
	bool operator!=(const Pair &p_other) const { return !(*this == p_other); }
};

// Orders pairs by first, then by second.
template <typename F, typename S>
struct PairSort {
	bool operator()(const Pair<F, S> &p_a, const Pair<F, S> &p_b) const {
		if (p_a.first != p_b.first) {
			return p_a.first < p_b.first;
		}
		return p_a.second < p_b.second;
	}
};

template <typename K, typename V>
struct KeyValue {
	const K key;
	V value;

	KeyValue(const K &p_key, const V &p_value) :
		key(p_key), value(p_value) {}
	KeyValue(const KeyValue &p_other) = default;
	KeyValue &operator=(const KeyValue &p_other) = delete; // The key never changes.

	bool operator==(const KeyValue &p_other) const { return key == p_other.key && value == p_other.value; }
	bool operator!=(const KeyValue &p_other) const { return !(*this == p_other); }
};

// Orders entries by key.
template <typename K, typename V>
struct KeyValueSort {
	bool operator()(const KeyValue<K, V> &p_a, const KeyValue<K, V> &p_b) const { return p_a.key < p_b.key; }
};
