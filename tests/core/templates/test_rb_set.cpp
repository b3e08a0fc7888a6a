#include "core/templates/rb_set.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

TEST(RBSet, MatchesAReferenceSetAndStaysBalanced) {
	std::mt19937 rng(41);
	RBSet<int> set;
	std::set<int> reference;
	for (int step = 0; step < 20000; step++) {
		const int value = int(rng() % 1500);
		switch (rng() % 3) {
			case 0: {
				RBSet<int>::Element *E = set.insert(value);
				ASSERT_EQ(E->get(), value);
				EXPECT_EQ(set.insert(value), E) << "a present value is not inserted again";
				reference.insert(value);
			} break;
			case 1:
				ASSERT_EQ(set.erase(value), reference.erase(value) == 1);
				break;
			default: {
				RBSet<int>::Element *E = set.lower_bound(value);
				const auto expected = reference.lower_bound(value);
				ASSERT_EQ(E == nullptr, expected == reference.end());
				if (E) {
					EXPECT_EQ(E->get(), *expected);
				}
				EXPECT_EQ(set.has(value), reference.count(value) == 1);
			} break;
		}
		ASSERT_EQ(set.size(), reference.size());
		if (step % 500 == 0) {
			set._validate();
		}
	}
	std::vector<int> in_order;
	for (int value : set) {
		in_order.push_back(value);
	}
	EXPECT_EQ(in_order, std::vector<int>(reference.begin(), reference.end()));
	std::vector<int> backwards;
	for (RBSet<int>::Element *E = set.back(); E; E = E->prev()) {
		backwards.push_back(E->get());
	}
	EXPECT_EQ(backwards, std::vector<int>(reference.rbegin(), reference.rend()));
}

TEST(RBSet, ErasingElementsWhileWalkingAndCopying) {
	RBSet<std::string> set = { "pear", "apple", "fig", "kiwi", "date" };
	RBSet<std::string> copy = set;
	for (RBSet<std::string>::Element *E = set.front(); E;) {
		RBSet<std::string>::Element *next = E->next();
		if (E->get().size() == 4) {
			set.erase(E);
		}
		E = next;
	}
	std::vector<std::string> remaining;
	for (const std::string &value : set) {
		remaining.push_back(value);
	}
	EXPECT_EQ(remaining, (std::vector<std::string>{ "apple", "fig" }));
	EXPECT_EQ(copy.size(), 5u);
	copy._validate();
	EXPECT_EQ(copy.find_closest("grape")->get(), "fig");
	EXPECT_EQ(copy.find_closest("aardvark"), nullptr);
	EXPECT_EQ(copy.front()->get(), "apple");
	EXPECT_EQ(copy.back()->get(), "pear");
	copy.clear();
	EXPECT_TRUE(copy.is_empty());
	EXPECT_EQ(copy.begin(), copy.end());
}
