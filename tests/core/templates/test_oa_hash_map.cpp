/*
 * Exercises OAHashMap through a wrapper that validates the structure after each change, so a
 * broken table is caught at the step that broke it. set replaces the value of a key it finds,
 * whereas insert adds an entry without looking, so the random comparison with std::map uses set.
 * The arrays exist from construction, and the capacity doubles when one more element would exceed
 * 90 percent of it. The contents helper walks iter and next_iter into a std::map, which makes two
 * maps comparable whatever order their slots have.
 */
#include "core/templates/oa_hash_map.h"

#include "tests/core/templates/hash_test_keys.h"
#include "tests/test_host/error_capture.h"
#include "tests/test_host/test_environment.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <unordered_map>

namespace {

using namespace hash_test;

// An OAHashMap that checks its whole structure after every step that can change it, so that
// every test below validates each of its steps without saying so.
template <typename TKey, typename TValue, typename THasher = HashMapHasherDefault>
class CheckedOAHashMap : public OAHashMap<TKey, TValue, THasher> {
	typedef OAHashMap<TKey, TValue, THasher> Map;

public:
	void insert(const TKey &p_key, const TValue &p_value) {
		Map::insert(p_key, p_value);
		this->_validate();
	}
	void set(const TKey &p_key, const TValue &p_value) {
		Map::set(p_key, p_value);
		this->_validate();
	}
	bool remove(const TKey &p_key) {
		const bool removed = Map::remove(p_key);
		this->_validate();
		return removed;
	}
	void clear() {
		Map::clear();
		this->_validate();
	}
	void reserve(uint32_t p_new_capacity) {
		Map::reserve(p_new_capacity);
		this->_validate();
	}

	explicit CheckedOAHashMap(uint32_t p_initial_capacity = Map::DEFAULT_CAPACITY) :
		Map(p_initial_capacity) { this->_validate(); }
	CheckedOAHashMap(const CheckedOAHashMap &p_other) :
		Map(p_other) { this->_validate(); }
	// With a copy constructor, copy assignment and destructor declared, the compiler adds no
	// implicit moves, so std::move on this type would copy.
	CheckedOAHashMap &operator=(const CheckedOAHashMap &p_other) {
		Map::operator=(p_other);
		this->_validate();
		return *this;
	}
	~CheckedOAHashMap() { this->_validate(); }
};

// The emplace check fails for a key that insert has stored twice, so this suits maps filled
// through set.
template <typename TMap>
std::map<uint32_t, std::string> contents(const TMap &p_map) {
	std::map<uint32_t, std::string> entries;
	for (auto it = p_map.iter(); it.valid; it = p_map.next_iter(it)) {
		EXPECT_TRUE(entries.emplace(*it.key, *it.value).second) << "key visited twice: " << *it.key;
	}
	return entries;
}

} // namespace

TEST(OAHashMap, StartsWithItsCapacityAndDoublesAboveNinetyPercent) {
	const int64_t live = Memory::get_alloc_count();
	{
		CheckedOAHashMap<uint32_t, uint32_t> map;
		EXPECT_EQ(map.get_capacity(), 64u);
		EXPECT_EQ(Memory::get_alloc_count(), live + 3) << "the arrays exist before the first insertion";

		// 57 + 1 > 0.9 * 64: the 58th insertion doubles the table.
		for (uint32_t i = 0; i < 57; i++) {
			map.insert(i, i * 3);
		}
		EXPECT_EQ(map.get_capacity(), 64u);
		map.insert(57, 171);
		EXPECT_EQ(map.get_capacity(), 128u);
		EXPECT_EQ(map.get_num_elements(), 58u);
		for (uint32_t i = 0; i < 58; i++) {
			uint32_t value = 0;
			ASSERT_TRUE(map.lookup(i, value));
			EXPECT_EQ(value, i * 3);
		}
		// Still three: growth frees the old arrays once the entries have moved.
		EXPECT_EQ(Memory::get_alloc_count(), live + 3);

		map.clear();
		EXPECT_TRUE(map.is_empty());
		EXPECT_EQ(map.get_capacity(), 128u) << "clear keeps the capacity";
		EXPECT_FALSE(map.has(1));
	}
	EXPECT_EQ(Memory::get_alloc_count(), live);

	// Small and empty starting capacities grow 0 -> 1 -> 2 -> 4 -> 8.
	CheckedOAHashMap<int, int> empty(0);
	// With capacity 0 there is no slot to probe, and lookup and removal must still answer.
	EXPECT_FALSE(empty.has(0));
	EXPECT_EQ(empty.lookup_ptr(0), nullptr);
	EXPECT_FALSE(empty.remove(0));
	// The fourth insertion grows the table because 3 + 1 > 0.9 * 4 = 3.6; the fifth fits, since 5
	// < 7.2. After the second, two elements fill a capacity of 2, so probing cannot count on an
	// empty slot to stop it.
	const uint32_t expected[] = { 1, 2, 4, 8, 8 };
	for (int i = 0; i < 5; i++) {
		empty.insert(i, i);
		EXPECT_EQ(empty.get_capacity(), expected[i]) << "after " << i + 1 << " insertions";
	}
}

TEST(OAHashMap, InsertStoresDuplicatesWhileSetReplaces) {
	CheckedOAHashMap<uint32_t, std::string> map(4);
	map.insert(7, "first");
	map.insert(7, "second");
	EXPECT_EQ(map.get_num_elements(), 2u) << "insert does not look for the key";
	// Removes one of the two entries, which leaves the other to be found.
	EXPECT_TRUE(map.remove(7));
	EXPECT_TRUE(map.has(7));
	EXPECT_TRUE(map.remove(7));
	EXPECT_FALSE(map.has(7));
	EXPECT_FALSE(map.remove(7));

	map.set(8, "a");
	map.set(8, "b");
	EXPECT_EQ(map.get_num_elements(), 1u);
	std::string value;
	EXPECT_TRUE(map.lookup(8, value));
	EXPECT_EQ(value, "b");
	*map.lookup_ptr(8) = "c";
	const auto &const_map = map;
	EXPECT_EQ(*const_map.lookup_ptr(8), "c");
	EXPECT_FALSE(map.lookup(9, value));
	EXPECT_EQ(value, "b") << "a failed lookup leaves the output alone";
}

// Key 0 mixes to 0 and is stored under hash 1, the same as the other key, so a lookup has to
// compare keys. Removing one must not take the other.
TEST(OAHashMap, KeyHashingToZeroCoexistsWithAKeyHashingToOne) {
	CheckedOAHashMap<uint32_t, std::string> map;
	map.insert(0, "zero");
	map.insert(KEY_HASHING_TO_ONE, "one");
	EXPECT_EQ(*map.lookup_ptr(0), "zero");
	EXPECT_EQ(*map.lookup_ptr(KEY_HASHING_TO_ONE), "one");
	EXPECT_TRUE(map.remove(KEY_HASHING_TO_ONE));
	EXPECT_EQ(*map.lookup_ptr(0), "zero");
}

// Growth must not read the arguments after freeing the arrays they point into.
TEST(OAHashMap, InsertingAnEntryOfTheMapItselfAcrossGrowth) {
	CheckedOAHashMap<uint32_t, std::string> map(2);
	map.insert(1, std::string(40, 'x')); // Longer than a short-string buffer: on the heap.
	ASSERT_EQ(map.get_capacity(), 2u);
	// The iterator holds pointers into the map's own arrays, so the value passed below lies in
	// memory that the growth frees.
	auto it = map.iter();
	map.insert(*it.key + 1, *it.value); // 1 + 1 > 1.8: grows.
	EXPECT_EQ(map.get_capacity(), 4u);
	EXPECT_EQ(*map.lookup_ptr(2), std::string(40, 'x'));
}

// Equal shares of set, remove and lookup over 1000 keys keep roughly half of them present, so the
// small starting capacities double several times and both hits and misses occur.
template <typename THasher>
void check_against_reference(uint32_t p_seed, uint32_t p_initial_capacity) {
	std::mt19937 rng(p_seed);
	CheckedOAHashMap<uint32_t, std::string, THasher> map(p_initial_capacity);
	std::map<uint32_t, std::string> reference;
	for (int step = 0; step < 20000; step++) {
		const uint32_t key = rng() % 1000;
		const uint32_t op = rng() % 3;
		if (op == 0) {
			const std::string value = std::to_string(step);
			map.set(key, value);
			reference[key] = value;
		} else if (op == 1) {
			ASSERT_EQ(map.remove(key), reference.erase(key) == 1) << "key " << key << " step " << step;
		} else {
			const std::string *value = map.lookup_ptr(key);
			const auto expected = reference.find(key);
			ASSERT_EQ(value != nullptr, expected != reference.end()) << "key " << key << " step " << step;
			if (value) {
				EXPECT_EQ(*value, expected->second);
			}
		}
		ASSERT_EQ(map.get_num_elements(), reference.size());
	}
	EXPECT_EQ(contents(map), reference);
}

TEST(OAHashMap, MatchesAReferenceMapUnderRandomOperations) {
	check_against_reference<CollidingHasher>(21, 4);
	check_against_reference<HashMapHasherDefault>(22, 64);
	check_against_reference<IdentityHasher>(23, 1);
}

TEST(OAHashMap, CopyHasTheSameCapacityAndEntriesAndIsIndependent) {
	CheckedOAHashMap<uint32_t, std::string> source(8);
	for (uint32_t i = 0; i < 20; i++) {
		source.set(i, std::to_string(i));
	}
	CheckedOAHashMap<uint32_t, std::string> copy(source);
	EXPECT_EQ(copy.get_capacity(), source.get_capacity());
	EXPECT_EQ(contents(copy), contents(source));
	copy.remove(3);
	copy.set(4, "changed");
	EXPECT_TRUE(source.has(3));
	EXPECT_EQ(*source.lookup_ptr(4), "4");

	CheckedOAHashMap<uint32_t, std::string> assigned;
	// Assignment replaces the contents rather than merging them, so this entry must disappear.
	assigned.set(100, "gone");
	assigned = source;
	EXPECT_EQ(contents(assigned), contents(source));
	assigned = assigned;
	EXPECT_EQ(assigned.get_num_elements(), 20u);

	// The request is taken as it is, not rounded to a power of two, and a smaller one afterwards
	// is ignored.
	source.reserve(1000);
	EXPECT_EQ(source.get_capacity(), 1000u);
	source.reserve(10);
	EXPECT_EQ(source.get_capacity(), 1000u);
	EXPECT_EQ(contents(source), contents(assigned));
}

// A key changed in place (through a cast, since the iterator hands out const keys) no
// longer matches the hash it is stored under.
TEST(OAHashMap, ValidateCatchesAKeyChangedInPlace) {
	if (running_under_wine()) {
		GTEST_SKIP() << "death tests do not run under Wine";
	}
	// Runs whole inside the death test's child process. The first _validate covers the intact map,
	// so the expected failure comes from the changed key: 1000 then stands under the hash of the
	// key it replaced.
	const auto change_a_key = [] {
		OAHashMap<uint32_t, uint32_t> map;
		map.insert(1, 1);
		map.insert(2, 2);
		map._validate();
		const_cast<uint32_t &>(*map.iter().key) = 1000;
		map._validate();
	};
	EXPECT_DEATH(change_a_key(), "a stored hash is not the hash of its key");
}
