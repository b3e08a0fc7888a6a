/*
 * Exercises HashSet through a wrapper that runs _validate after each insertion, erasure, clear,
 * reserve, copy and move, so structural damage stops a test at the step that caused it. The keys
 * sit in a dense array that iteration follows, and erasing moves the last key into the hole; the
 * tests compare that order with expected lists or with a reference vector that applies the same
 * rule. Allocation counts show when the arrays appear and that growth frees the old ones. One test
 * skips the wrapper and corrupts a key to show that _validate notices.
 */
#include "core/templates/hash_set.h"

#include "tests/core/templates/hash_test_keys.h"
#include "tests/test_host/error_capture.h"
#include "tests/test_host/test_environment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

using namespace hash_test;

// A HashSet that checks its whole structure after every step that can change it, so that
// every test below validates each of its steps without saying so.
template <typename TKey, typename THasher = HashMapHasherDefault>
class CheckedHashSet : public HashSet<TKey, THasher> {
	typedef HashSet<TKey, THasher> Set;

public:
	typedef typename Set::Iterator Iterator;

	Iterator insert(const TKey &p_key) {
		const Iterator it = Set::insert(p_key);
		this->_validate();
		return it;
	}
	bool erase(const TKey &p_key) {
		const bool erased = Set::erase(p_key);
		this->_validate();
		return erased;
	}
	void remove(const Iterator &p_iter) {
		Set::remove(p_iter);
		this->_validate();
	}
	void clear() {
		Set::clear();
		this->_validate();
	}
	void reserve(uint32_t p_new_capacity) {
		Set::reserve(p_new_capacity);
		this->_validate();
	}

	// The other constructors suppress the implicit default one, so it is spelled out. It makes no
	// check of its own; the destructor still does.
	CheckedHashSet() {}
	explicit CheckedHashSet(uint32_t p_initial_capacity) :
		Set(p_initial_capacity) { this->_validate(); }
	CheckedHashSet(std::initializer_list<TKey> p_init) :
		Set(p_init) { this->_validate(); }
	CheckedHashSet(const CheckedHashSet &p_other) :
		Set(p_other) { this->_validate(); }
	// p_other is an lvalue inside the constructor, so the cast is what picks the base's move
	// instead of its copy. Both sets are checked afterwards, because the emptied source must
	// remain usable.
	CheckedHashSet(CheckedHashSet &&p_other) :
		Set(static_cast<Set &&>(p_other)) {
		this->_validate();
		p_other._validate();
	}
	void operator=(const CheckedHashSet &p_other) {
		Set::operator=(p_other);
		this->_validate();
	}
	void operator=(CheckedHashSet &&p_other) {
		Set::operator=(static_cast<Set &&>(p_other));
		this->_validate();
		p_other._validate();
	}
	// Runs before the base destructor frees anything, so the final state is still there to check.
	~CheckedHashSet() { this->_validate(); }
};

template <typename TKey, typename THasher>
std::vector<TKey> keys_in_order(const HashSet<TKey, THasher> &p_set) {
	std::vector<TKey> keys;
	for (const TKey &key : p_set) {
		keys.push_back(key);
	}
	return keys;
}

} // namespace

// With a, b, c stored, erasing a puts c at index 0 and leaves b at index 1, hence the order c, b.
TEST(HashSet, ErasingMovesTheLastKeyIntoTheHole) {
	CheckedHashSet<std::string, StdStringHasher> set;
	set.insert("a");
	set.insert("b");
	set.insert("c");
	EXPECT_TRUE(set.erase("a"));
	std::vector<std::string> order;
	for (const std::string &key : set) {
		order.push_back(key);
	}
	EXPECT_EQ(order, (std::vector<std::string>{ "c", "b" }));

	EXPECT_TRUE(set.erase("b")); // The last key: nothing moves.
	EXPECT_FALSE(set.erase("b"));
	EXPECT_TRUE(set.has("c"));
	EXPECT_EQ(set.size(), 1u);
}

TEST(HashSet, AllocatesOnFirstInsertionAndGrowsAtThreeQuarters) {
	const int64_t live = Memory::get_alloc_count();
	CheckedHashSet<int> set;
	EXPECT_FALSE(set.has(0));
	EXPECT_FALSE(set.erase(0));
	EXPECT_TRUE(set.begin() == set.end());
	EXPECT_EQ(Memory::get_alloc_count(), live);

	// The load limit is 0.75: 23 * 0.75 = 17.25, so 17 keys fit and the 18th grows the table to
	// 47; 47 * 0.75 = 35.25, so the 36th grows it to 97.
	const struct {
		int keys;
		uint32_t capacity;
	} steps[] = { { 1, 23 }, { 17, 23 }, { 18, 47 }, { 35, 47 }, { 36, 97 } };
	int inserted = 0;
	for (const auto &step : steps) {
		while (inserted < step.keys) {
			set.insert(inserted++);
		}
		EXPECT_EQ(set.get_capacity(), step.capacity) << "after " << step.keys << " keys";
	}
	EXPECT_EQ(Memory::get_alloc_count(), live + 4) << "four arrays, no per-key records";
	std::vector<int> expected(36);
	for (int i = 0; i < 36; i++) {
		expected[i] = i;
	}
	EXPECT_EQ(keys_in_order(set), expected) << "growth keeps the order";

	set.clear();
	EXPECT_TRUE(set.is_empty());
	EXPECT_EQ(set.get_capacity(), 97u);
	set.insert(5);
	EXPECT_EQ(keys_in_order(set), std::vector<int>{ 5 });
}

// Keys that hold a pointer into themselves (short std::string) must survive growth and
// the move of the last key into a hole.
TEST(HashSet, KeysThatPointIntoThemselvesSurviveGrowthAndErasure) {
	CheckedHashSet<std::string, StdStringHasher> set;
	for (int i = 0; i < 200; i++) {
		set.insert(std::to_string(i));
	}
	for (int i = 0; i < 200; i += 3) {
		set.erase(std::to_string(i));
	}
	for (int i = 0; i < 200; i++) {
		EXPECT_EQ(set.has(std::to_string(i)), i % 3 != 0) << i;
	}
	for (const std::string &key : set) {
		EXPECT_EQ(std::stoi(key) % 3 != 0, true) << key;
	}
}

// mix_int32 gives 0 for key 0, which is then stored under hash 1. Both keys share that stored
// hash, so only comparing the keys themselves tells them apart.
TEST(HashSet, KeyHashingToZeroAndClustersStayReachable) {
	CheckedHashSet<uint32_t> set;
	set.insert(0);
	set.insert(KEY_HASHING_TO_ONE);
	EXPECT_TRUE(set.has(0));
	EXPECT_TRUE(set.has(KEY_HASHING_TO_ONE));
	EXPECT_TRUE(set.erase(KEY_HASHING_TO_ONE));
	EXPECT_TRUE(set.has(0));

	// With 23 slots and the key as its own hash, the homes are 1, 1, 2, 1, 2, 1 and 3, so the keys
	// form one run of occupied slots. Each key is erased in turn from a fresh set, and the rest
	// must stay reachable.
	const std::vector<uint32_t> cluster = { 1, 24, 2, 47, 25, 70, 3 };
	for (uint32_t victim : cluster) {
		SCOPED_TRACE(victim);
		CheckedHashSet<uint32_t, IdentityHasher> clustered;
		for (uint32_t key : cluster) {
			clustered.insert(key);
		}
		EXPECT_TRUE(clustered.erase(victim));
		for (uint32_t key : cluster) {
			EXPECT_EQ(clustered.has(key), key != victim) << key;
		}
		// Absent keys whose homes are 1, 2, 3 and 4, inside the run, so a lookup meets residents
		// before it can give up.
		for (uint32_t absent : { 93u, 48u, 26u, 4u }) {
			EXPECT_FALSE(clustered.has(absent)) << absent;
		}
	}
}

// Random inserts and erasures against a reference set and a reference order that follows
// the dense-array rule (the last key fills the hole).
template <typename THasher>
void check_against_reference(uint32_t p_seed) {
	std::mt19937 rng(p_seed);
	CheckedHashSet<uint32_t, THasher> set;
	std::unordered_set<uint32_t> reference;
	std::vector<uint32_t> order;

	for (int step = 0; step < 4000; step++) {
		const uint32_t key = rng() % 1500;
		const uint32_t op = rng() % 3;
		if (op == 0) {
			const auto it = set.insert(key);
			ASSERT_TRUE(it);
			EXPECT_EQ(*it, key);
			if (reference.insert(key).second) {
				order.push_back(key);
			}
		} else if (op == 1) {
			const bool present = reference.erase(key) == 1;
			ASSERT_EQ(set.erase(key), present);
			if (present) {
				// Mirrors the set's erase. When the key is itself the last one, it is assigned to
				// itself and then popped.
				auto hole = std::find(order.begin(), order.end(), key);
				*hole = order.back();
				order.pop_back();
			}
		} else {
			ASSERT_EQ(set.has(key), reference.count(key) == 1) << "key " << key << " step " << step;
		}
		ASSERT_EQ(set.size(), reference.size());
	}
	EXPECT_EQ(keys_in_order(set), order);
}

TEST(HashSet, MatchesAReferenceSetUnderRandomOperations) {
	check_against_reference<CollidingHasher>(11);
	check_against_reference<HashMapHasherDefault>(12);
	check_against_reference<IdentityHasher>(13);
}

TEST(HashSet, CopyIsAnExactImage) {
	CheckedHashSet<std::string, StdStringHasher> source;
	for (int i = 0; i < 30; i++) {
		source.insert(std::to_string(i));
	}
	// Moves "29" into the place of "4", so the order is no longer that of insertion and the copy
	// has to reproduce the array as it stands.
	source.erase("4");

	CheckedHashSet<std::string, StdStringHasher> copy(source);
	EXPECT_EQ(copy.get_capacity(), source.get_capacity());
	EXPECT_EQ(keys_in_order(copy), keys_in_order(source));
	for (const std::string &key : source) {
		EXPECT_TRUE(copy.has(key));
	}
	copy.erase("5");
	copy.insert("new");
	EXPECT_TRUE(source.has("5"));
	EXPECT_FALSE(source.has("new"));

	CheckedHashSet<std::string, StdStringHasher> assigned = { "x", "y" };
	assigned = source;
	EXPECT_EQ(keys_in_order(assigned), keys_in_order(source));
	assigned = assigned;
	EXPECT_EQ(assigned.size(), source.size());

	CheckedHashSet<std::string, StdStringHasher> moved(std::move(assigned));
	EXPECT_EQ(moved.size(), source.size());
	EXPECT_TRUE(assigned.is_empty());

	const int64_t live = Memory::get_alloc_count();
	CheckedHashSet<int> empty;
	// Reserving on an empty set records the table size, 193, without allocating; the copy takes
	// over the size alone.
	empty.reserve(100);
	CheckedHashSet<int> empty_copy(empty);
	EXPECT_EQ(empty_copy.get_capacity(), 193u);
	EXPECT_EQ(Memory::get_alloc_count(), live) << "an empty source gives no arrays";
}

TEST(HashSet, InsertFindAndRemoveGivePositions) {
	CheckedHashSet<int> set = { 10, 20, 30 };
	auto again = set.insert(20);
	EXPECT_EQ(*again, 20);
	EXPECT_EQ(set.size(), 3u);
	EXPECT_EQ(*set.find(30), 30);
	EXPECT_FALSE(set.find(40));
	EXPECT_EQ(*set.last(), 30);

	set.remove(set.find(10));
	EXPECT_EQ(keys_in_order(set), (std::vector<int>{ 30, 20 }));

	ErrorCapture capture;
	// Above the largest table prime, 1610612741, so the request is refused with an error and the
	// capacity stays 23.
	set.reserve(2000000000u);
	EXPECT_EQ(capture.last().error, "Condition \"new_index + 1 == (uint32_t)HASH_TABLE_SIZE_MAX\" is true.");
	EXPECT_EQ(set.get_capacity(), 23u);
	set.reserve(400);
	EXPECT_EQ(set.get_capacity(), 769u);
	EXPECT_EQ(keys_in_order(set), (std::vector<int>{ 30, 20 }));
}

// A key changed in place (through a cast, since the set only hands out const keys) no
// longer matches the hash it is stored under.
TEST(HashSet, ValidateCatchesAKeyChangedInPlace) {
	if (running_under_wine()) {
		GTEST_SKIP() << "death tests do not run under Wine";
	}
	// The lambda lets the whole sequence run inside the death test's child process. It uses a
	// plain HashSet, so validation happens just where it is called.
	const auto change_a_key = [] {
		HashSet<uint32_t> set = { 1, 2, 3 };
		set._validate();
		const_cast<uint32_t &>(*set.find(2)) = 1000;
		set._validate();
	};
	EXPECT_DEATH(change_a_key(), "a stored hash is not the hash of its key");
}
