/*
 * Tests RBSet against std::set with random steps, then erasure during a walk and the independence
 * of copies. A subclass validates the whole tree after each change, so a broken step ends the
 * process where it happens. Results are compared both through iteration and through the prev()
 * links.
 */
#include "core/templates/rb_set.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

// An RBSet that checks its whole tree after every step that can change it, so that every
// test below validates each of its steps without saying so.
template <typename T>
class CheckedRBSet : public RBSet<T> {
	typedef RBSet<T> Set;

public:
	typedef typename Set::Element Element;

	Element *insert(const T &p_value) {
		Element *element = Set::insert(p_value);
		this->_validate();
		return element;
	}
	bool erase(const T &p_value) {
		const bool erased = Set::erase(p_value);
		this->_validate();
		return erased;
	}
	void erase(Element *p_element) {
		Set::erase(p_element);
		this->_validate();
	}
	void clear() {
		Set::clear();
		this->_validate();
	}

	CheckedRBSet() {}
	CheckedRBSet(std::initializer_list<T> p_init) :
		Set(p_init) { this->_validate(); }
	CheckedRBSet(const CheckedRBSet &p_other) :
		Set(p_other) { this->_validate(); }
	CheckedRBSet &operator=(const CheckedRBSet &p_other) {
		Set::operator=(p_other);
		this->_validate();
		return *this;
	}
	// Checks the tree a last time before the base destructor takes it apart.
	~CheckedRBSet() { this->_validate(); }
};

} // namespace

TEST(RBSet, MatchesAReferenceSetAndStaysBalanced) {
	// A fixed seed keeps the sequence of steps the same on each run.
	std::mt19937 rng(41);
	CheckedRBSet<int> set;
	std::set<int> reference;
	for (int step = 0; step < 4000; step++) {
		// Only 1500 values for 4000 steps, so insertions often meet a present value and erasures
		// often succeed.
		const int value = int(rng() % 1500);
		switch (rng() % 3) {
			case 0: {
				CheckedRBSet<int>::Element *E = set.insert(value);
				ASSERT_EQ(E->get(), value);
				EXPECT_EQ(set.insert(value), E) << "a present value is not inserted again";
				reference.insert(value);
			} break;
			case 1:
				ASSERT_EQ(set.erase(value), reference.erase(value) == 1);
				break;
			default: {
				CheckedRBSet<int>::Element *E = set.lower_bound(value);
				const auto expected = reference.lower_bound(value);
				// A null element stands for the reference's end(); both must agree before either
				// is dereferenced.
				ASSERT_EQ(E == nullptr, expected == reference.end());
				if (E) {
					EXPECT_EQ(E->get(), *expected);
				}
				EXPECT_EQ(set.has(value), reference.count(value) == 1);
			} break;
		}
		ASSERT_EQ(set.size(), reference.size());
	}
	std::vector<int> in_order;
	for (int value : set) {
		in_order.push_back(value);
	}
	EXPECT_EQ(in_order, std::vector<int>(reference.begin(), reference.end()));
	std::vector<int> backwards;
	for (CheckedRBSet<int>::Element *E = set.back(); E; E = E->prev()) {
		backwards.push_back(E->get());
	}
	EXPECT_EQ(backwards, std::vector<int>(reference.rbegin(), reference.rend()));
}

TEST(RBSet, ErasingElementsWhileWalkingAndCopying) {
	CheckedRBSet<std::string> set = { "pear", "apple", "fig", "kiwi", "date" };
	CheckedRBSet<std::string> copy = set;
	for (CheckedRBSet<std::string>::Element *E = set.front(); E;) {
		// Fetched before the erasure, because E and its links are gone afterwards.
		CheckedRBSet<std::string>::Element *next = E->next();
		// Removes date, kiwi and pear, which takes in neighbours in the order as well as the last
		// element.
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
	// "grape" falls between "fig" and "kiwi", and the greatest value not after it is wanted.
	// Nothing comes before "aardvark", so that search gives null.
	EXPECT_EQ(copy.find_closest("grape")->get(), "fig");
	EXPECT_EQ(copy.find_closest("aardvark"), nullptr);
	EXPECT_EQ(copy.front()->get(), "apple");
	EXPECT_EQ(copy.back()->get(), "pear");
	copy.clear();
	EXPECT_TRUE(copy.is_empty());
	EXPECT_EQ(copy.begin(), copy.end());
}
