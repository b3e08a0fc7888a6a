#include "core/templates/rb_map.h"

#include "tests/test_host/test_environment.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

template <typename TMap>
std::vector<int> keys_forward(const TMap &p_map) {
	std::vector<int> keys;
	for (const auto &E : p_map) {
		keys.push_back(E.key());
	}
	return keys;
}

template <typename TMap>
std::vector<int> keys_backward(const TMap &p_map) {
	std::vector<int> keys;
	for (auto *E = p_map.back(); E; E = E->prev()) {
		keys.push_back(E->key());
	}
	return keys;
}

struct Descending {
	bool operator()(int p_a, int p_b) const { return p_a > p_b; }
};

} // namespace

// Random insertions, replacements and erasures (by key and by element) against std::map,
// checking the tree's invariants and both walking directions as it goes.
TEST(RBMap, MatchesAReferenceMapAndStaysBalanced) {
	std::mt19937 rng(31);
	RBMap<int, std::string> map;
	std::map<int, std::string> reference;
	for (int step = 0; step < 20000; step++) {
		const int key = int(rng() % 2000) - 1000;
		const uint32_t op = rng() % 4;
		if (op < 2) {
			const std::string value = std::to_string(step);
			RBMap<int, std::string>::Element *E = map.insert(key, value);
			ASSERT_EQ(E->key(), key);
			EXPECT_EQ(E->value(), value);
			reference[key] = value;
		} else if (op == 2) {
			ASSERT_EQ(map.erase(key), reference.erase(key) == 1);
		} else if (RBMap<int, std::string>::Element *E = map.lower_bound(key)) {
			// Lower bound and closest, checked against the reference, then erased by element.
			const auto expected = reference.lower_bound(key);
			ASSERT_NE(expected, reference.end());
			EXPECT_EQ(E->key(), expected->first);
			auto closest = reference.upper_bound(key);
			RBMap<int, std::string>::Element *C = map.find_closest(key);
			if (closest == reference.begin()) {
				EXPECT_EQ(C, nullptr);
			} else {
				--closest;
				ASSERT_NE(C, nullptr);
				EXPECT_EQ(C->key(), closest->first);
			}
			reference.erase(E->key());
			map.erase(E);
		} else {
			EXPECT_EQ(reference.lower_bound(key), reference.end());
		}
		ASSERT_EQ(map.size(), reference.size());
		if (step % 500 == 0) {
			map._validate();
		}
	}
	map._validate();

	std::vector<int> expected;
	for (const auto &entry : reference) {
		expected.push_back(entry.first);
		ASSERT_NE(map.getptr(entry.first), nullptr);
		EXPECT_EQ(*map.getptr(entry.first), entry.second);
	}
	EXPECT_EQ(keys_forward(map), expected);
	EXPECT_EQ(keys_backward(map), std::vector<int>(expected.rbegin(), expected.rend()));
}

TEST(RBMap, SortedInsertionAndErasureKeepTheTreeValid) {
	RBMap<int, int> map;
	for (int i = 0; i < 5000; i++) {
		map.insert(i, i);
	}
	map._validate();
	for (int i = 4999; i >= 0; i -= 2) {
		map.erase(i);
	}
	map._validate();
	EXPECT_EQ(map.size(), 2500u);
	EXPECT_EQ(map.front()->key(), 0);
	EXPECT_EQ(map.back()->key(), 4998);
	while (!map.is_empty()) {
		map.erase(map.front());
		map._validate();
	}
	EXPECT_EQ(map.front(), nullptr);
	EXPECT_EQ(map.back(), nullptr);
}

TEST(RBMap, ElementsKeepTheirAddressesAndInsertReplaces) {
	RBMap<int, std::string> map;
	RBMap<int, std::string>::Element *fifty = map.insert(50, "fifty");
	for (int i = 0; i < 100; i++) {
		if (i != 50) {
			map.insert(i, "x");
		}
	}
	for (int i = 0; i < 100; i += 3) {
		if (i != 50) {
			map.erase(i);
		}
	}
	EXPECT_EQ(map.find(50), fifty);
	EXPECT_EQ(map.insert(50, "replaced"), fifty);
	EXPECT_EQ(fifty->value(), "replaced");
	EXPECT_EQ(fifty->next()->key(), 52);
	EXPECT_EQ(fifty->prev()->key(), 49);
}

TEST(RBMap, IndexOperatorInsertsADefaultAndConstAccessOfAMissingKeyIsFatal) {
	RBMap<int, int> map;
	EXPECT_EQ(map[3], 0);
	map[3] = 7;
	EXPECT_EQ(map.size(), 1u);
	EXPECT_EQ(map.get(3), 7);
	EXPECT_EQ(map.getptr(4), nullptr);
	const RBMap<int, int> &const_map = map;
	EXPECT_EQ(const_map[3], 7);
	if (running_under_wine()) {
		GTEST_SKIP() << "death tests do not run under Wine";
	}
	EXPECT_DEATH(const_map[4], "FATAL: Condition \"element == nullptr\" is true\\.");
	EXPECT_DEATH(const_map.get(4), "RBMap key not found\\.");
}

TEST(RBMap, CopiesAreIndependentAndValid) {
	RBMap<int, std::string> source;
	for (int i = 0; i < 300; i++) {
		source.insert((i * 37) % 300, std::to_string(i));
	}
	RBMap<int, std::string> copy(source);
	copy._validate();
	EXPECT_EQ(keys_forward(copy), keys_forward(source));
	EXPECT_EQ(keys_backward(copy), keys_backward(source));
	copy.erase(5);
	copy[1000] = "new";
	copy[6] = "changed";
	EXPECT_TRUE(source.has(5));
	EXPECT_FALSE(source.has(1000));
	EXPECT_EQ(source[6], source.find(6)->value());
	EXPECT_NE(source[6], "changed");

	RBMap<int, std::string> assigned;
	assigned.insert(-1, "gone");
	assigned = source;
	EXPECT_EQ(keys_forward(assigned), keys_forward(source));
	assigned = assigned;
	EXPECT_EQ(assigned.size(), 300u);

	RBMap<int, std::string> moved(std::move(assigned));
	EXPECT_EQ(moved.size(), 300u);
	EXPECT_TRUE(assigned.is_empty());
	assigned = std::move(moved);
	EXPECT_EQ(assigned.size(), 300u);
	assigned._validate();
}

TEST(RBMap, CustomComparatorOrdersTheElements) {
	RBMap<int, int, Descending> map;
	for (int i : { 3, 1, 4, 1, 5, 9, 2, 6 }) {
		map.insert(i, i);
	}
	EXPECT_EQ(keys_forward(map), (std::vector<int>{ 9, 6, 5, 4, 3, 2, 1 }));
	EXPECT_EQ(map.lower_bound(7)->key(), 6) << "the first element not before 7";
}
