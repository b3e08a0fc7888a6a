/*
 * Exercises HashMap's lookup, growth, iteration order, key replacement, copying, moving and
 * sorting, mostly through a derived map that calls _validate after a change. Results are compared
 * with orders written out by hand, or with standard containers put through the same operations.
 * Memory use is checked by reading Memory::get_alloc_count as a baseline and comparing later
 * counts with it, so where the baseline is read decides what the expected difference covers.
 * Refused operations are read back through ErrorCapture, while fatal ones run as death tests,
 * which are skipped under Wine.
 */
#include "core/templates/hash_map.h"

#include "core/string/string_name.h"
#include "core/string/ustring.h"
#include "core/templates/hash_set.h"
#include "tests/core/templates/hash_test_keys.h"
#include "tests/test_host/error_capture.h"
#include "tests/test_host/test_environment.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <list>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

using namespace hash_test;

// A HashMap that checks its whole structure after every step that can change it, so that
// every test below validates each of its steps without saying so.
template <typename TKey, typename TValue, typename THasher = HashMapHasherDefault>
class CheckedHashMap : public HashMap<TKey, TValue, THasher> {
	// The wrappers below hide base methods of the same name, so each forwards with an explicit
	// Map:: prefix; an unqualified call would recurse into the wrapper itself.
	typedef HashMap<TKey, TValue, THasher> Map;

public:
	typedef typename Map::Iterator Iterator;
	typedef typename Map::ConstIterator ConstIterator;

	Iterator insert(const TKey &p_key, const TValue &p_value, bool p_front_insert = false) {
		const Iterator it = Map::insert(p_key, p_value, p_front_insert);
		this->_validate();
		return it;
	}
	bool erase(const TKey &p_key) {
		const bool erased = Map::erase(p_key);
		this->_validate();
		return erased;
	}
	// Takes a ConstIterator, and the removal loop further down passes it the mutable iterator from
	// begin(), so this signature relies on that conversion.
	void remove(const ConstIterator &p_iter) {
		Map::remove(p_iter);
		this->_validate();
	}
	bool replace_key(const TKey &p_old_key, const TKey &p_new_key) {
		const bool replaced = Map::replace_key(p_old_key, p_new_key);
		this->_validate();
		return replaced;
	}
	void clear() {
		Map::clear();
		this->_validate();
	}
	void reserve(uint32_t p_new_capacity) {
		Map::reserve(p_new_capacity);
		this->_validate();
	}
	template <typename C>
	void sort_custom() {
		Map::template sort_custom<C>();
		this->_validate();
	}
	// Indexing can insert a missing key, so it counts as a change and is validated. The caller
	// assigns through the returned reference after the check, which alters a value but no links or
	// slots.
	TValue &operator[](const TKey &p_key) {
		TValue &value = Map::operator[](p_key);
		this->_validate();
		return value;
	}
	// Declaring the mutable operator[] above hides both base overloads, so the const one has to be
	// declared again. It cannot insert, hence no validation.
	const TValue &operator[](const TKey &p_key) const { return Map::operator[](p_key); }

	// The other constructors suppress the implicit default one, so it is spelled out.
	CheckedHashMap() {}
	explicit CheckedHashMap(uint32_t p_initial_capacity) :
		Map(p_initial_capacity) { this->_validate(); }
	CheckedHashMap(std::initializer_list<typename Map::Element> p_init) :
		Map(p_init) { this->_validate(); }
	CheckedHashMap(const CheckedHashMap &p_other) :
		Map(p_other) { this->_validate(); }
	// A named rvalue reference is an lvalue, so the cast is what selects the base's move
	// constructor instead of its copy constructor. Both sides are validated because the source
	// must remain a well-formed map, not merely a destructible one.
	CheckedHashMap(CheckedHashMap &&p_other) :
		Map(static_cast<Map &&>(p_other)) {
		this->_validate();
		p_other._validate();
	}
	void operator=(const CheckedHashMap &p_other) {
		Map::operator=(p_other);
		this->_validate();
	}
	void operator=(CheckedHashMap &&p_other) {
		Map::operator=(static_cast<Map &&>(p_other));
		this->_validate();
		p_other._validate();
	}
	// This body runs before the base destructor, while the table and elements still exist, so
	// damage done through a pointer or iterator since the last checked call is still caught here.
	~CheckedHashMap() { this->_validate(); }
};

// Walks the forward links only; tests that care about the previous links walk back from last()
// themselves. Keys are converted to uint32_t so that int maps can be compared with the same vector
// type, which suits the non-negative keys used here.
template <typename TMap>
std::vector<uint32_t> keys_in_order(const TMap &p_map) {
	std::vector<uint32_t> keys;
	for (const auto &E : p_map) {
		keys.push_back(E.key);
	}
	return keys;
}

} // namespace

TEST(HashMap, KeyHashingToZeroIsStoredUnderOneBesideAKeyHashingToOne) {
	// These two assertions guard the premise: if the mixing function changed, the keys would no
	// longer meet on one stored hash and the rest would pass without testing anything.
	ASSERT_EQ(mix_int32(0), 0u);
	ASSERT_EQ(mix_int32(KEY_HASHING_TO_ONE), 1u);

	CheckedHashMap<uint32_t, int> map;
	map.insert(0, 10);
	map.insert(KEY_HASHING_TO_ONE, 20);
	EXPECT_EQ(map.size(), 2u);
	EXPECT_EQ(map.get(0), 10);
	EXPECT_EQ(map.get(KEY_HASHING_TO_ONE), 20);

	// With equal stored hashes only the key comparison tells the two elements apart, so erasing
	// one must leave the other findable.
	EXPECT_TRUE(map.erase(0));
	EXPECT_FALSE(map.has(0));
	EXPECT_EQ(map.get(KEY_HASHING_TO_ONE), 20);
}

TEST(HashMap, AllocatesOnFirstInsertionAndGrowsAtThreeQuarters) {
	// Read before the map is constructed, so the later differences count everything the map
	// allocates.
	const int64_t live = Memory::get_alloc_count();
	CheckedHashMap<int, int> map;
	EXPECT_EQ(map.get_capacity(), 23u);
	EXPECT_FALSE(map.has(1));
	EXPECT_EQ(map.getptr(1), nullptr);
	EXPECT_FALSE(map.erase(1));
	map.clear();
	EXPECT_EQ(Memory::get_alloc_count(), live) << "an unused map owns no memory";

	// 17 + 1 > 0.75 * 23: the 18th element moves the table to 47 slots, the 36th to 97.
	const struct {
		int elements;
		uint32_t capacity;
	} steps[] = { { 1, 23 }, { 17, 23 }, { 18, 47 }, { 35, 47 }, { 36, 97 } };
	// Carried across the steps, so one map keeps growing and the element counts in the table must
	// ascend. For the second growth, 0.75 * 47 is 35.25: 35 elements still fit and the 36th does
	// not.
	int inserted = 0;
	for (const auto &step : steps) {
		while (inserted < step.elements) {
			map.insert(inserted, inserted * 2);
			inserted++;
		}
		EXPECT_EQ(map.get_capacity(), step.capacity) << "after " << step.elements << " elements";
	}
	// One block for both slot arrays plus one record per element.
	EXPECT_EQ(Memory::get_alloc_count(), live + 1 + 36);
	for (int i = 0; i < 36; i++) {
		EXPECT_EQ(map.get(i), i * 2);
	}

	// Clearing frees the 36 element records but keeps the slot block, which leaves one allocation
	// above the baseline.
	map.clear();
	EXPECT_EQ(map.size(), 0u);
	EXPECT_EQ(map.get_capacity(), 97u) << "clear keeps the table";
	EXPECT_EQ(Memory::get_alloc_count(), live + 1);
}

TEST(HashMap, IteratesInInsertionOrderThroughGrowthAndErasure) {
	CheckedHashMap<uint32_t, std::string> map;
	std::vector<uint32_t> expected;
	for (uint32_t i = 0; i < 100; i++) {
		// 7919 leaves 919 modulo 1000, which shares no factor with 1000, so the 100 keys are
		// distinct (0, 919, 838, ...). A repeated key would keep its first place and no longer
		// match the appended list.
		const uint32_t key = (i * 7919) % 1000; // Not sorted, not in hash order.
		map.insert(key, std::to_string(key));
		expected.push_back(key);
	}
	EXPECT_EQ(keys_in_order(map), expected);

	// Erases indexes 0, 3, ... 99, so both the first and the last element of the list go, along
	// with many in the middle.
	for (size_t i = 0; i < expected.size(); i += 3) {
		EXPECT_TRUE(map.erase(expected[i]));
	}
	std::vector<uint32_t> remaining;
	for (size_t i = 0; i < expected.size(); i++) {
		if (i % 3 != 0) {
			remaining.push_back(expected[i]);
		}
	}
	EXPECT_EQ(keys_in_order(map), remaining);

	// An existing key keeps its place and takes the new value; front inserts go first.
	map.insert(remaining[5], "replaced");
	// 5000 lies above the 0 to 999 range of the generated keys, so it is certain to be new and
	// really goes to the front. The next insert names a present key, for which the front flag has
	// no effect.
	map.insert(5000, "front", true);
	map.insert(remaining[0], "again", true);
	remaining.insert(remaining.begin(), 5000);
	EXPECT_EQ(keys_in_order(map), remaining);
	// The new front key moved the expected list along by one: the key replaced as remaining[5] is
	// now at index 6, and the former index 0 at 1.
	EXPECT_EQ(map[remaining[6]], "replaced");
	EXPECT_EQ(map[remaining[1]], "again");

	// Backwards from the last element.
	std::vector<uint32_t> backwards;
	// The iterator tests false once it steps before the first element, which ends the walk.
	for (auto it = map.last(); it; --it) {
		backwards.push_back(it->key);
	}
	EXPECT_EQ(backwards, std::vector<uint32_t>(remaining.rbegin(), remaining.rend()));
}

TEST(HashMap, ValueAddressesSurviveGrowthAndOtherErasures) {
	CheckedHashMap<int, std::string> map;
	map.insert(1, "one");
	// The address is taken while the table is at its smallest, so the inserts that follow force
	// several growths. The erase loop visits even keys only and never touches key 1.
	std::string *one = map.getptr(1);
	for (int i = 2; i < 500; i++) {
		map.insert(i, "x");
	}
	for (int i = 2; i < 500; i += 2) {
		map.erase(i);
	}
	EXPECT_EQ(map.getptr(1), one);
	EXPECT_EQ(*one, "one");
}

// Keys 1, 24, 47, 70 share home slot 1 of the 23-slot table; 2 and 25 share slot 2. Erasing
// from the cluster must shift the rest back so that every other key is still reached and
// absent keys with the same homes are still not found.
TEST(HashMap, ErasingFromAClusterKeepsEveryOtherKeyReachable) {
	const std::vector<uint32_t> cluster = { 1, 24, 2, 47, 25, 70, 3 };
	for (uint32_t victim : cluster) {
		SCOPED_TRACE(victim);
		CheckedHashMap<uint32_t, uint32_t, IdentityHasher> map;
		for (uint32_t key : cluster) {
			map.insert(key, key + 100);
		}
		// Seven keys stay below the growth limit of 17.25. The shared home slots hold only while
		// the table has 23 slots, so a different starting size would make this test meaningless.
		ASSERT_EQ(map.get_capacity(), 23u);
		EXPECT_TRUE(map.erase(victim));
		// A second erase must report false, which shows that no stale slot still leads to the key.
		EXPECT_FALSE(map.erase(victim));
		for (uint32_t key : cluster) {
			if (key == victim) {
				EXPECT_EQ(map.getptr(key), nullptr);
			} else {
				ASSERT_NE(map.getptr(key), nullptr) << key;
				EXPECT_EQ(*map.getptr(key), key + 100);
			}
		}
		// 93, 48 and 26 leave 1, 2 and 3 when divided by 23, so their searches start inside the
		// cluster and must stop without a match.
		for (uint32_t absent : { 93u, 48u, 26u, 4u, 0u }) {
			EXPECT_FALSE(map.has(absent)) << absent;
		}
	}
}

// Random inserts, front inserts, erases, key replacements and lookups against a reference
// map and list, with a hasher that makes long clusters, and with the default hasher.
template <typename THasher>
void check_against_reference(uint32_t p_seed) {
	// A fixed seed gives the same sequence on each run, so a failing step number can be
	// reproduced.
	std::mt19937 rng(p_seed);
	CheckedHashMap<uint32_t, uint32_t, THasher> map;
	// The reference is split in two: values holds the expected contents, order the expected
	// iteration sequence. Each branch below has to keep both in step with the map.
	std::unordered_map<uint32_t, uint32_t> values;
	std::list<uint32_t> order;

	for (int step = 0; step < 4000; step++) {
		const uint32_t key = rng() % 1500;
		// Out of ten draws, 0 inserts at the front, 1 to 4 at the back, 5 to 7 erase, 8 replaces a
		// key and 9 looks one up.
		const uint32_t op = rng() % 10;
		if (op < 5) {
			const bool front = op == 0;
			map.insert(key, step, front);
			// Must be tested before values[key] is written, since that write makes the key
			// present. A key already there keeps its position, so order changes for new keys only.
			if (values.count(key) == 0) {
				if (front) {
					order.push_front(key);
				} else {
					order.push_back(key);
				}
			}
			values[key] = step;
		} else if (op < 8) {
			// The standard erase returns 0 or 1 here, so this also checks the map's answer for
			// absent keys. Removing an absent key from the list does nothing.
			EXPECT_EQ(map.erase(key), values.erase(key) == 1);
			order.remove(key);
		} else if (op == 8) {
			const uint32_t new_key = rng() % 1500;
			// Admits only replacements that must succeed. Drawing the same key twice is filtered
			// out as well, because new_key is then present.
			if (values.count(key) && !values.count(new_key)) {
				ErrorCapture capture;
				ASSERT_TRUE(map.replace_key(key, new_key));
				// The value is copied before the old entry is erased. The list entry is then
				// overwritten where it stands, because a replaced key keeps its place in the
				// iteration order.
				values[new_key] = values[key];
				values.erase(key);
				*std::find(order.begin(), order.end(), key) = new_key;
			}
		} else {
			const uint32_t *value = map.getptr(key);
			ASSERT_EQ(value != nullptr, values.count(key) == 1) << "key " << key << " step " << step;
			if (value) {
				EXPECT_EQ(*value, values[key]);
			}
		}
		ASSERT_EQ(map.size(), values.size());
	}
	EXPECT_EQ(keys_in_order(map), std::vector<uint32_t>(order.begin(), order.end()));
	for (const auto &entry : values) {
		EXPECT_EQ(map.get(entry.first), entry.second);
	}
}

TEST(HashMap, MatchesAReferenceMapUnderRandomOperations) {
	check_against_reference<CollidingHasher>(1);
	check_against_reference<HashMapHasherDefault>(2);
	check_against_reference<IdentityHasher>(3);
}

TEST(HashMap, IndexOperatorInsertsADefaultValueOnANeverUsedMap) {
	const int64_t live = Memory::get_alloc_count();
	{
		// The inner scope ends before the last count is taken, so both maps have been destroyed by
		// then and nothing of theirs may remain allocated.
		CheckedHashMap<int64_t, int> map;
		EXPECT_EQ(map[42], 0);
		EXPECT_EQ(map.size(), 1u);
		EXPECT_EQ(map.get_capacity(), 23u);
		EXPECT_EQ(Memory::get_alloc_count(), live + 2); // The table and the record.
		map[42] = 7;
		EXPECT_EQ(map.get(42), 7);

		CheckedHashMap<int, std::string> texts;
		EXPECT_EQ(texts[1], "");
	}
	EXPECT_EQ(Memory::get_alloc_count(), live);
}

TEST(HashMap, AbsentKeyIsFatalForGetAndConstIndex) {
	CheckedHashMap<int, int> map;
	map.insert(1, 1);
	EXPECT_EQ(map.getptr(2), nullptr);
	if (running_under_wine()) {
		GTEST_SKIP() << "death tests do not run under Wine";
	}
	// The report prints its message in place of the condition text when it has one.
	EXPECT_DEATH(map.get(2), "HashMap key not found\\.");
	// The const reference picks the const operator[]. That overload cannot create the missing
	// element, so an absent key ends the process instead.
	const CheckedHashMap<int, int> &const_map = map;
	EXPECT_DEATH(const_map[2], "FATAL: Condition \"!exists\" is true\\.");
}

TEST(HashMap, ReplaceKeyKeepsTheElementAndRefusesCollisions) {
	CheckedHashMap<int, std::string> map;
	for (int i = 0; i < 5; i++) {
		map.insert(i, std::to_string(i));
	}
	const std::string *two = map.getptr(2);
	ErrorCapture capture;

	// Replacing a key with itself succeeds quietly, although the new key is already present; the
	// zero report count below covers this call too.
	EXPECT_TRUE(map.replace_key(2, 2));
	EXPECT_TRUE(map.replace_key(2, 20));
	EXPECT_EQ(map.getptr(20), two) << "the element itself moves to the new key";
	EXPECT_FALSE(map.has(2));
	EXPECT_EQ(keys_in_order(map), (std::vector<uint32_t>{ 0, 1, 20, 3, 4 }));
	EXPECT_EQ(capture.count(), 0u);

	// A present new key and an absent old key are refused separately, each with its own report,
	// and the checks after them confirm that neither attempt altered the map.
	EXPECT_FALSE(map.replace_key(3, 4));
	EXPECT_EQ(capture.last().error, "Condition \"_lookup_pos(p_new_key, pos)\" is true. Returning: false");
	EXPECT_FALSE(map.replace_key(99, 100));
	EXPECT_EQ(capture.last().error, "Condition \"!_lookup_pos(p_old_key, pos)\" is true. Returning: false");
	EXPECT_EQ(map.get(3), "3");
	EXPECT_EQ(map.get(4), "4");
	EXPECT_EQ(map.size(), 5u);
}

TEST(HashMap, ReserveSetsThePrimeAndRefusesBeyondTheLast) {
	const int64_t live = Memory::get_alloc_count();
	CheckedHashMap<int, int> map;
	// 97 slots are too few for 100, so the next size, 193, is chosen.
	map.reserve(100);
	EXPECT_EQ(map.get_capacity(), 193u);
	EXPECT_EQ(Memory::get_alloc_count(), live) << "reserve on an unused map only chooses the prime";
	map.reserve(10);
	EXPECT_EQ(map.get_capacity(), 193u) << "reserve never shrinks";

	map.insert(1, 1);
	map.insert(2, 2);
	// The map now owns a table, so this reserve has to carry the two elements over to the larger
	// one.
	map.reserve(1000);
	EXPECT_EQ(map.get_capacity(), 1543u);
	EXPECT_EQ(map.get(1), 1);
	EXPECT_EQ(map.get(2), 2);

	ErrorCapture capture;
	map.reserve(2000000000u);
	EXPECT_EQ(capture.last().error, "Condition \"new_index + 1 == (uint32_t)HASH_TABLE_SIZE_MAX\" is true.");
	EXPECT_EQ(map.get_capacity(), 1543u);
	EXPECT_EQ(map.size(), 2u);

	// The constructor's capacity follows the same rounding: 47 is below 50, so the next size is
	// 97.
	CheckedHashMap<int, int> sized(50);
	EXPECT_EQ(sized.get_capacity(), 97u);
	CheckedHashMap<int, int> tiny(1);
	EXPECT_EQ(tiny.get_capacity(), 23u) << "never below the starting prime";
}

TEST(HashMap, CopyHasTheSourceCapacityAndOrderAndIsIndependent) {
	CheckedHashMap<int, std::string> source;
	for (int i = 0; i < 40; i++) {
		// Every fourth key goes to the front, giving 36, 32, ... 4, 0, 1, 2, 3, 5 and so on. A
		// copy that rebuilt the order from the keys would not match it.
		source.insert(i, std::to_string(i), i % 4 == 0);
	}
	source.erase(8);

	CheckedHashMap<int, std::string> copy(source);
	EXPECT_EQ(copy.get_capacity(), source.get_capacity());
	EXPECT_EQ(keys_in_order(copy), keys_in_order(source));
	copy[1] = "changed";
	copy.erase(2);
	EXPECT_EQ(source.get(1), "1");
	EXPECT_TRUE(source.has(2));

	CheckedHashMap<int, std::string> assigned;
	// Gives the target contents of its own, so the order check after the assignment also shows
	// that the old element is gone.
	assigned.insert(999, "old");
	assigned = source;
	EXPECT_EQ(keys_in_order(assigned), keys_in_order(source));
	// Self-assignment must not clear the map before reading from it.
	assigned = assigned;
	EXPECT_EQ(assigned.size(), source.size());

	const int64_t live = Memory::get_alloc_count();
	CheckedHashMap<int, int> empty;
	CheckedHashMap<int, int> empty_copy(empty);
	EXPECT_EQ(empty_copy.get_capacity(), 23u);
	EXPECT_EQ(Memory::get_alloc_count(), live);
}

TEST(HashMap, MoveTakesTheTablesAndLeavesAnEmptyMap) {
	CheckedHashMap<int, std::string> source;
	source.insert(1, "a");
	source.insert(2, "b");
	const std::string *a = source.getptr(1);
	// The source holds one table and two records at this point, and this baseline includes them.
	// The move itself should add nothing.
	const int64_t live = Memory::get_alloc_count();

	CheckedHashMap<int, std::string> moved(std::move(source));
	EXPECT_EQ(moved.getptr(1), a);
	EXPECT_EQ(source.size(), 0u);
	EXPECT_FALSE(source.has(1));
	// The moved-from source must build a new table here, which with the new record makes up the
	// two extra allocations expected at the end.
	source.insert(3, "c"); // Still usable.

	CheckedHashMap<int, std::string> target;
	target.insert(9, "z");
	target = std::move(moved);
	EXPECT_EQ(keys_in_order(target), (std::vector<uint32_t>{ 1, 2 }));
	EXPECT_TRUE(moved.is_empty());
	EXPECT_EQ(Memory::get_alloc_count(), live + 2) << "target's old table and element are freed; source got a new one";
}

TEST(HashMap, IteratorsFindModifyAndRemove) {
	CheckedHashMap<int, int> map = { { 1, 10 }, { 2, 20 }, { 3, 30 } };
	EXPECT_EQ(keys_in_order(map), (std::vector<uint32_t>{ 1, 2, 3 }));

	auto it = map.find(2);
	ASSERT_TRUE(it != map.end());
	it->value = 21;
	EXPECT_EQ(map.get(2), 21);
	EXPECT_TRUE(map.find(4) == map.end());

	// Removing the current element after stepping past it keeps the walk valid.
	for (auto E = map.begin(); E != map.end();) {
		auto current = E;
		++E;
		if (current->key != 3) {
			map.remove(current);
		}
	}
	EXPECT_EQ(keys_in_order(map), (std::vector<uint32_t>{ 3 }));

	const CheckedHashMap<int, int> &const_map = map;
	EXPECT_EQ(const_map.find(3)->value, 30);
	EXPECT_EQ(*const_map.getptr(3), 30);
}

TEST(HashMap, FloatAndPointerKeys) {
	CheckedHashMap<double, int> floats;
	// The two zeros differ in their sign bit but compare equal, so hashing the raw bits would have
	// produced two elements.
	floats[0.0] = 1;
	floats[-0.0] = 2;
	EXPECT_EQ(floats.size(), 1u);
	// A NaN is unequal to itself under ==, so the map needs a comparison that matches NaNs. The
	// two used here also differ in sign and payload, so their hashes must be unified as well.
	floats[std::nan("")] = 3;
	floats[-std::nan("1")] = 4;
	EXPECT_EQ(floats.size(), 2u) << "every NaN is the same key";
	EXPECT_EQ(floats.get(std::nan("")), 4);

	int a = 0, b = 0;
	CheckedHashMap<const int *, char> pointers;
	pointers.insert(&a, 'a');
	pointers.insert(&b, 'b');
	// A null pointer is an ordinary key, distinct from both addresses.
	pointers.insert(nullptr, 'n');
	EXPECT_EQ(pointers.get(&a), 'a');
	EXPECT_EQ(pointers.get(&b), 'b');
	EXPECT_EQ(pointers.get(nullptr), 'n');
}

// Text keys hash through their own hash(): djb2 over the code points for String, the hash
// stored at interning for StringName (the null name hashes as the empty text).
TEST(HashMap, TextKeysUseTheirOwnHashes) {
	uint32_t djb2 = 5381;
	// Looping over the literal's array also visits its terminating zero, which the test inside
	// skips. The first step is 5381 * 33 + 110 = 177683.
	for (char32_t c : U"n\u00e9e") {
		if (c != 0) {
			djb2 = djb2 * 33 + uint32_t(c);
		}
	}
	// "n\u00e9e" in UTF-8; \xa9 must not run into the e.
	const String text = String::utf8("n\xc3\xa9\x65");
	EXPECT_EQ(HashMapHasherDefault::hash(text), djb2);
	// With no code points the loop never runs, so the hash of an empty text is the starting value
	// itself.
	EXPECT_EQ(HashMapHasherDefault::hash(String()), 5381u);
	EXPECT_EQ(HashMapHasherDefault::hash(StringName()), 5381u);
	EXPECT_EQ(HashMapHasherDefault::hash(StringName(text)), djb2);

	CheckedHashMap<String, int> by_text;
	by_text["alpha"] = 1;
	by_text["beta"] = 2;
	// The null String and the literal "" must act as one key, as the lookup below expects.
	by_text[String()] = 3;
	EXPECT_EQ(by_text.get("alpha"), 1);
	EXPECT_EQ(by_text.get(""), 3);
	EXPECT_FALSE(by_text.has("gamma"));

	HashSet<StringName> names;
	names.insert(StringName("alpha"));
	names.insert(StringName("alpha"));
	names.insert(StringName());
	EXPECT_EQ(names.size(), 2u);
	EXPECT_TRUE(names.has(StringName("alpha")));
	EXPECT_TRUE(names.has(StringName()));
}

namespace {

// Orders by the tens digit only, so that keys of one decade compare equal.
struct ByDecade {
	// Integer division keeps any higher digits: 125 gives 12, not 2, and sorts after 35, which
	// gives 3.
	bool operator()(uint32_t p_a, uint32_t p_b) const { return p_a / 10 < p_b / 10; }
};

} // namespace

TEST(HashMap, SortRelinksTheOrderStablyAndKeepsEveryValueInPlace) {
	CheckedHashMap<uint32_t, std::string> map;
	const uint32_t keys[] = { 31, 12, 35, 11, 20, 33, 10 };
	for (uint32_t key : keys) {
		map.insert(key, std::to_string(key));
	}
	const std::string *value_of_35 = map.getptr(35);

	// The keys fall in decades 3, 1, 3, 1, 2, 3, 1, so the result is 12, 11, 10, then 20, then 31,
	// 35, 33.
	map.sort_custom<ByDecade>();
	// Equal decades keep their insertion order.
	EXPECT_EQ(keys_in_order(map), (std::vector<uint32_t>{ 12, 11, 10, 20, 31, 35, 33 }));
	EXPECT_EQ(map.getptr(35), value_of_35); // Relinked, not moved.
	std::vector<uint32_t> backwards;
	for (auto it = map.last(); it; --it) {
		backwards.push_back(it->key);
	}
	EXPECT_EQ(backwards, (std::vector<uint32_t>{ 33, 35, 31, 20, 10, 11, 12 }));

	// Lookups, insertion and erasure go on working on the relinked order.
	EXPECT_TRUE(map.erase(12));
	// The sort happens once and sets no lasting rule: 5 would sort first, yet it is appended at
	// the end.
	map.insert(5, "5");
	EXPECT_EQ(keys_in_order(map), (std::vector<uint32_t>{ 11, 10, 20, 31, 35, 33, 5 }));
	EXPECT_EQ(map[33], "33");

	CheckedHashMap<uint32_t, std::string> single;
	// Covers sorting with no element, on a map that has not allocated its table, and then with
	// exactly one.
	single.sort_custom<ByDecade>();
	single.insert(1, "1");
	single.sort_custom<ByDecade>();
	EXPECT_EQ(keys_in_order(single), std::vector<uint32_t>{ 1 });
}

// Many keys with equal keys far apart: the order must be exactly a stable sort of the
// insertion order, with the backward links and both ends to match.
TEST(HashMap, SortOfManyKeysIsAStableSort) {
	// With count 2 the keys lie in 0 to 7, a single decade, so the sort must leave the order
	// unchanged. With 1000 they spread over 400 decades.
	for (uint32_t count : { 2u, 3u, 17u, 1000u }) {
		CheckedHashMap<uint32_t, uint32_t> map;
		std::vector<uint32_t> inserted;
		uint32_t state = 12345;
		while (inserted.size() < count) {
			// The unsigned arithmetic wraps, and the fixed start makes the keys repeatable. The
			// shift drops the low bits, which have short cycles in such a generator, and drawing
			// from four times count leaves enough distinct keys to finish.
			state = state * 1664525u + 1013904223u;
			const uint32_t key = (state >> 8) % (count * 4);
			// Repeats are skipped because inserting a present key would not add a position to
			// match the reference list.
			if (!map.has(key)) {
				map.insert(key, key);
				inserted.push_back(key);
			}
		}
		map.sort_custom<ByDecade>();
		std::vector<uint32_t> expected = inserted;
		std::stable_sort(expected.begin(), expected.end(), ByDecade());
		EXPECT_EQ(keys_in_order(map), expected) << count << " keys";
		std::vector<uint32_t> backwards;
		for (auto it = map.last(); it; --it) {
			backwards.push_back(it->key);
		}
		std::reverse(backwards.begin(), backwards.end());
		EXPECT_EQ(backwards, expected) << count << " keys";
	}
}

// What _validate catches, broken through the element's public fields the way a careless
// caller could. Each case breaks a fresh map in the death test's child.
TEST(HashMap, ValidateNamesTheBrokenInvariant) {
	if (running_under_wine()) {
		GTEST_SKIP() << "death tests do not run under Wine";
	}
	// Uses the plain map, so that _validate runs exactly where the death test calls it.
	typedef HashMap<int, int> Map;
	const struct {
		const char *what;
		// Lambdas without captures convert to this function pointer, which lets each case carry
		// its own damage.
		void (*corrupt)(Map &);
		const char *report;
	} cases[] = {
		{ "a key changed in place", [](Map &p_map) { p_map.find(3)->key = 1000; }, "a stored hash is not the hash of its element's key" },
		{ "a previous link broken", [](Map &p_map) { p_map.find(3)->prev = nullptr; }, "an element's previous link does not point back to its predecessor" },
		{ "the list cut short", [](Map &p_map) { p_map.find(3)->next = nullptr; }, "the iteration list is shorter than the element count" },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		EXPECT_DEATH(
				{
					Map map;
					for (int i = 0; i < 6; i++) {
						// Keys 0 to 5 put key 3 inside the list, with a neighbour on either side.
						// Cutting its next link leaves 4 reachable elements against a count of 6.
						map.insert(i, i);
					}
					map._validate();
					c.corrupt(map);
					map._validate();
				},
				c.report);
	}
}
