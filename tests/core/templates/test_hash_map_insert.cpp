// HashMap's one-walk insertion (find_or_insert, operator[], insert) and its element allocator,
// against a reference map, with the whole structure validated after every step.

#include "core/templates/chunked_allocator.h"
#include "core/templates/hash_map.h"

#include "tests/core/templates/hash_test_keys.h"

#include <gtest/gtest.h>

#include <list>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

using namespace hash_test;

template <typename THasher>
using ChunkedMap = HashMap<uint32_t, std::string, THasher, HashMapComparatorDefault<uint32_t>,
		ChunkedAllocator<HashMapElement<uint32_t, std::string>>>;
template <typename THasher>
using HeapMap = HashMap<uint32_t, std::string, THasher>;

// Random insertions through every entry point, erasures and clears, against a reference map
// and list of the order. Values are std::strings, which point into themselves: an element moved
// as raw bytes, or freed by the wrong allocator, shows up here or under the sanitizers.
template <typename TMap>
void check_insertions_against_reference(uint32_t p_seed) {
	std::mt19937 rng(p_seed);
	TMap map;
	std::unordered_map<uint32_t, std::string> values;
	std::list<uint32_t> order;
	const auto add_to_order = [&](uint32_t p_key, bool p_front) {
		if (p_front) {
			order.push_front(p_key);
		} else {
			order.push_back(p_key);
		}
	};

	for (int step = 0; step < 3000; step++) {
		const uint32_t key = rng() % 700;
		const std::string text = "value " + std::to_string(step) + " of a long enough text";
		const uint32_t op = rng() % 20;
		if (op < 6) {
			bool inserted = false;
			auto it = map.find_or_insert(key, inserted);
			ASSERT_TRUE(it);
			ASSERT_EQ(inserted, values.count(key) == 0) << "key " << key << " step " << step;
			EXPECT_EQ(it->key, key);
			if (inserted) {
				EXPECT_EQ(it->value, "") << "a new element's value is default-constructed";
				add_to_order(key, false);
			} else {
				EXPECT_EQ(it->value, values[key]);
			}
			it->value = text;
			values[key] = text;
		} else if (op < 9) {
			if (values.count(key) == 0) {
				add_to_order(key, false);
			}
			map[key] = text;
			values[key] = text;
		} else if (op < 13) {
			const bool front = op == 9;
			if (values.count(key) == 0) {
				add_to_order(key, front);
			}
			ASSERT_TRUE(map.insert(key, text, front));
			values[key] = text;
		} else if (op < 19) {
			EXPECT_EQ(map.erase(key), values.erase(key) == 1);
			order.remove(key);
		} else if (step % 7 == 0) {
			map.clear();
			values.clear();
			order.clear();
		}
		map._validate();
		ASSERT_EQ(map.size(), values.size());
	}
	std::vector<uint32_t> listed;
	for (const auto &E : map) {
		listed.push_back(E.key);
		EXPECT_EQ(E.value, values[E.key]);
	}
	EXPECT_EQ(listed, std::vector<uint32_t>(order.begin(), order.end()));
}

TEST(HashMapInsert, EveryEntryPointMatchesAReferenceMap) {
	check_insertions_against_reference<HeapMap<CollidingHasher>>(11);
	check_insertions_against_reference<HeapMap<IdentityHasher>>(12);
	check_insertions_against_reference<HeapMap<HashMapHasherDefault>>(13);
	check_insertions_against_reference<ChunkedMap<CollidingHasher>>(14);
	check_insertions_against_reference<ChunkedMap<HashMapHasherDefault>>(15);
}

// A key whose lookup stops at a resident nearer its home than the key would be takes that
// resident's slot: 23, 46 and 69 share home 0, and 1 (home 1) has been pushed to slot 2 by 46,
// where 69's walk stops and takes its place.
TEST(HashMapInsert, AKeyDisplacesTheResidentWhereItsLookupStopped) {
	HeapMap<IdentityHasher> map;
	for (uint32_t key : { 23u, 1u, 46u }) {
		map[key] = std::to_string(key);
		map._validate();
	}
	ASSERT_EQ(map.get_capacity(), 23u);
	bool inserted = false;
	map.find_or_insert(69, inserted)->value = "69";
	map._validate();
	EXPECT_TRUE(inserted);
	for (uint32_t key : { 23u, 1u, 46u, 69u }) {
		ASSERT_NE(map.getptr(key), nullptr) << key;
		EXPECT_EQ(*map.getptr(key), std::to_string(key));
	}
}

// Moving a map hands its allocator over with its elements: they stay where they are and are
// freed by the allocator that made them.
TEST(HashMapInsert, MovingAMapMovesItsElementAllocator) {
	ChunkedMap<HashMapHasherDefault> source;
	for (uint32_t key = 0; key < 100; key++) {
		source[key] = "element " + std::to_string(key);
	}
	const std::string *element_50 = source.getptr(50);

	ChunkedMap<HashMapHasherDefault> taken(std::move(source));
	taken._validate();
	source._validate();
	EXPECT_TRUE(source.is_empty());
	EXPECT_EQ(taken.getptr(50), element_50);

	ChunkedMap<HashMapHasherDefault> assigned;
	assigned[7] = "replaced by the assignment";
	assigned = std::move(taken);
	assigned._validate();
	EXPECT_EQ(assigned.size(), 100u);
	EXPECT_EQ(assigned.getptr(50), element_50);
	EXPECT_EQ(*assigned.getptr(7), "element 7");

	// Both moved-from maps work on their own afterwards.
	source[1] = "one";
	taken[2] = "two";
	EXPECT_TRUE(assigned.erase(50));
	assigned._validate();
}

} // namespace
