/*
 * Tests RBMap's ordering, lookup, copying and element stability, mostly through a subclass that
 * calls _validate() after each change. A broken tree thus ends the process at the step that broke
 * it, not at a later lookup. Random steps are compared with std::map, and the walking helpers
 * follow the forward and backward links separately. The last part damages a tree in a child
 * process to show that _validate() itself notices each kind of damage.
 */
#include "core/templates/rb_map.h"

#include "tests/test_host/test_environment.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

// An RBMap that checks its whole tree after every step that can change it, so that every
// test below validates each of its steps without saying so.
template <typename TKey, typename TValue, typename TComparator = _DefaultComparator<TKey>>
class CheckedRBMap : public RBMap<TKey, TValue, TComparator> {
	typedef RBMap<TKey, TValue, TComparator> Map;

public:
	typedef typename Map::Element Element;

	Element *insert(const TKey &p_key, const TValue &p_value) {
		Element *element = Map::insert(p_key, p_value);
		this->_validate();
		return element;
	}
	// Both erase overloads are declared here, because declaring one would hide the other form in
	// the base class.
	bool erase(const TKey &p_key) {
		const bool erased = Map::erase(p_key);
		this->_validate();
		return erased;
	}
	// The element is gone after the base call, so only the tree is looked at from then on.
	void erase(Element *p_element) {
		Map::erase(p_element);
		this->_validate();
	}
	void clear() {
		Map::clear();
		this->_validate();
	}
	// Validates as well, since indexing a missing key inserts it.
	TValue &operator[](const TKey &p_key) {
		TValue &value = Map::operator[](p_key);
		this->_validate();
		return value;
	}
	// Cannot insert, so it needs no check. It has to be repeated because the form above hides both
	// base operators.
	const TValue &operator[](const TKey &p_key) const { return Map::operator[](p_key); }

	CheckedRBMap() {}
	CheckedRBMap(const CheckedRBMap &p_other) :
		Map(p_other) { this->_validate(); }
	// The cast selects the base's move constructor; a named parameter would otherwise be copied.
	// The source is validated too, as it must remain a usable tree after giving up its elements.
	CheckedRBMap(CheckedRBMap &&p_other) :
		Map(static_cast<Map &&>(p_other)) {
		this->_validate();
		p_other._validate();
	}
	CheckedRBMap &operator=(const CheckedRBMap &p_other) {
		Map::operator=(p_other);
		this->_validate();
		return *this;
	}
	CheckedRBMap &operator=(CheckedRBMap &&p_other) {
		Map::operator=(static_cast<Map &&>(p_other));
		this->_validate();
		p_other._validate();
		return *this;
	}
	// Runs before the base destructor, while the tree is still whole.
	~CheckedRBMap() { this->_validate(); }
};

template <typename TMap>
std::vector<int> keys_forward(const TMap &p_map) {
	std::vector<int> keys;
	for (const auto &E : p_map) {
		keys.push_back(E.key());
	}
	return keys;
}

// Starts at back() and follows prev(), so a fault in the backward links shows up even when the
// forward walk is right.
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
	// The fixed seed repeats the same steps on each run, so a failure can be reproduced.
	std::mt19937 rng(31);
	CheckedRBMap<int, std::string> map;
	std::map<int, std::string> reference;
	for (int step = 0; step < 4000; step++) {
		// Keys lie in -1000..999. With 4000 steps over 2000 keys, many insertions replace a value
		// and many erasures find their key.
		const int key = int(rng() % 2000) - 1000;
		const uint32_t op = rng() % 4;
		if (op < 2) {
			const std::string value = std::to_string(step);
			CheckedRBMap<int, std::string>::Element *E = map.insert(key, value);
			ASSERT_EQ(E->key(), key);
			EXPECT_EQ(E->value(), value);
			reference[key] = value;
		} else if (op == 2) {
			ASSERT_EQ(map.erase(key), reference.erase(key) == 1);
		} else if (CheckedRBMap<int, std::string>::Element *E = map.lower_bound(key)) {
			// Lower bound and closest, checked against the reference, then erased by element.
			const auto expected = reference.lower_bound(key);
			ASSERT_NE(expected, reference.end());
			EXPECT_EQ(E->key(), expected->first);
			// find_closest() gives the greatest key that is not above the one asked for. The
			// reference gets there by stepping back from upper_bound: with keys 10 and 20, asking
			// for 15 finds 20 and steps back to 10. If upper_bound is already the first entry,
			// there is no such key and the result is null.
			auto closest = reference.upper_bound(key);
			CheckedRBMap<int, std::string>::Element *C = map.find_closest(key);
			if (closest == reference.begin()) {
				EXPECT_EQ(C, nullptr);
			} else {
				--closest;
				ASSERT_NE(C, nullptr);
				EXPECT_EQ(C->key(), closest->first);
			}
			// The reference goes first, because E->key() can no longer be read once the map has
			// erased E.
			reference.erase(E->key());
			map.erase(E);
		} else {
			EXPECT_EQ(reference.lower_bound(key), reference.end());
		}
		ASSERT_EQ(map.size(), reference.size());
	}

	std::vector<int> expected;
	for (const auto &entry : reference) {
		expected.push_back(entry.first);
		ASSERT_NE(map.getptr(entry.first), nullptr);
		EXPECT_EQ(*map.getptr(entry.first), entry.second);
	}
	EXPECT_EQ(keys_forward(map), expected);
	EXPECT_EQ(keys_backward(map), std::vector<int>(expected.rbegin(), expected.rend()));
}

// Ascending keys would turn an unbalanced tree into a list, so this leans on rebalancing at one
// edge. The first erasures remove the odd keys from 4999 down to 1, leaving 2500 even ones; the
// rest go from the front.
TEST(RBMap, SortedInsertionAndErasureKeepTheTreeValid) {
	CheckedRBMap<int, int> map;
	for (int i = 0; i < 5000; i++) {
		map.insert(i, i);
	}
	for (int i = 4999; i >= 0; i -= 2) {
		map.erase(i);
	}
	EXPECT_EQ(map.size(), 2500u);
	EXPECT_EQ(map.front()->key(), 0);
	EXPECT_EQ(map.back()->key(), 4998);
	while (!map.is_empty()) {
		map.erase(map.front());
	}
	EXPECT_EQ(map.front(), nullptr);
	EXPECT_EQ(map.back(), nullptr);
}

TEST(RBMap, ElementsKeepTheirAddressesAndInsertReplaces) {
	CheckedRBMap<int, std::string> map;
	// Inserted first, so the later insertions and erasures restructure the tree around an element
	// whose pointer is already held.
	CheckedRBMap<int, std::string>::Element *fifty = map.insert(50, "fifty");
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
	// Multiples of 3 are gone, among them 48 and 51, so the neighbours of 50 are 49 and 52.
	EXPECT_EQ(fifty->next()->key(), 52);
	EXPECT_EQ(fifty->prev()->key(), 49);
}

TEST(RBMap, IndexOperatorInsertsADefaultAndConstAccessOfAMissingKeyIsFatal) {
	CheckedRBMap<int, int> map;
	EXPECT_EQ(map[3], 0);
	map[3] = 7;
	EXPECT_EQ(map.size(), 1u);
	EXPECT_EQ(map.get(3), 7);
	EXPECT_EQ(map.getptr(4), nullptr);
	// Indexing through a const reference selects the operator that cannot insert, for which a
	// missing key is fatal.
	const CheckedRBMap<int, int> &const_map = map;
	EXPECT_EQ(const_map[3], 7);
	if (running_under_wine()) {
		GTEST_SKIP() << "death tests do not run under Wine";
	}
	EXPECT_DEATH(const_map[4], "FATAL: Condition \"element == nullptr\" is true\\.");
	EXPECT_DEATH(const_map.get(4), "RBMap key not found\\.");
}

TEST(RBMap, CopiesAreIndependentAndValid) {
	CheckedRBMap<int, std::string> source;
	for (int i = 0; i < 300; i++) {
		// 37 and 300 share no factor, so each key from 0 to 299 occurs once, in scattered order:
		// 0, 37, 74 and so on.
		source.insert((i * 37) % 300, std::to_string(i));
	}
	CheckedRBMap<int, std::string> copy(source);
	EXPECT_EQ(keys_forward(copy), keys_forward(source));
	EXPECT_EQ(keys_backward(copy), keys_backward(source));
	// Erases, inserts and overwrites in the copy, so that sharing of nodes or of values with the
	// source would show.
	copy.erase(5);
	copy[1000] = "new";
	copy[6] = "changed";
	EXPECT_TRUE(source.has(5));
	EXPECT_FALSE(source.has(1000));
	EXPECT_EQ(source[6], source.find(6)->value());
	EXPECT_NE(source[6], "changed");

	CheckedRBMap<int, std::string> assigned;
	// Must disappear on assignment: the target's old elements are replaced, not merged.
	assigned.insert(-1, "gone");
	assigned = source;
	EXPECT_EQ(keys_forward(assigned), keys_forward(source));
	// Self-assignment must not clear the elements before copying them.
	assigned = assigned;
	EXPECT_EQ(assigned.size(), 300u);

	CheckedRBMap<int, std::string> moved(std::move(assigned));
	EXPECT_EQ(moved.size(), 300u);
	EXPECT_TRUE(assigned.is_empty());
	assigned = std::move(moved);
	EXPECT_EQ(assigned.size(), 300u);
}

TEST(RBMap, CustomComparatorOrdersTheElements) {
	CheckedRBMap<int, int, Descending> map;
	for (int i : { 3, 1, 4, 1, 5, 9, 2, 6 }) {
		map.insert(i, i);
	}
	// The repeated 1 replaces its own element, so eight insertions leave seven keys.
	EXPECT_EQ(keys_forward(map), (std::vector<int>{ 9, 6, 5, 4, 3, 2, 1 }));
	EXPECT_EQ(map.lower_bound(7)->key(), 6) << "the first element not before 7";
}

namespace {

// Reaches the tree's protected root and size, to break them on purpose.
class ExposedRBMap : public RBMap<int, int> {
public:
	RBTreeNode *root_node() const { return root; }
	void skew_size() { size_cache++; }
	// A red node whose parent is black and not the root.
	RBTreeNode *red_below_a_black_inner_node() const {
		for (Element *E = front(); E; E = E->next()) {
			// Turning this parent red makes a red pair without first tripping the check for a red
			// root, which is why the root is excluded.
			if (E->_red && E->_parent != nullptr && E->_parent != root && !E->_parent->_red) {
				return E;
			}
		}
		return nullptr;
	}
};

} // namespace

// What _validate catches: each case breaks one invariant of a fresh tree in the death
// test's child (the links and colours are public fields of the nodes; the key only through
// a cast).
TEST(RBMap, ValidateNamesTheBrokenInvariant) {
	if (running_under_wine()) {
		GTEST_SKIP() << "death tests do not run under Wine";
	}
	const struct {
		const char *what;
		void (*corrupt)(ExposedRBMap &);
		const char *report;
	} cases[] = {
		{ "a red root", [](ExposedRBMap &p_map) { p_map.root_node()->_red = true; }, "the root is red" },
		{ "a red node below a red one", [](ExposedRBMap &p_map) { p_map.red_below_a_black_inner_node()->_parent->_red = true; }, "a red node has a red child" },
		{ "a red node turned black", [](ExposedRBMap &p_map) { p_map.red_below_a_black_inner_node()->_red = false; }, "different numbers of black nodes" },
		{ "a parent link lost", [](ExposedRBMap &p_map) { p_map.root_node()->_child[RB_LEFT]->_parent = nullptr; }, "a node's parent link does not point to its parent" },
		{ "a key-order link skipping a node", [](ExposedRBMap &p_map) { p_map.front()->_next = p_map.front()->_next->_next; }, "the key-order links do not follow an in-order walk" },
		{ "a key changed in place", [](ExposedRBMap &p_map) { const_cast<int &>(p_map.back()->key()) = -1; }, "the keys do not ascend in key order" },
		{ "a wrong size", [](ExposedRBMap &p_map) { p_map.skew_size(); }, "the size does not match the number of nodes" },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		// The block runs in a child process, so the damage does not reach the next case.
		// Validating before the corruption shows that the tree was sound until then, and the
		// expected text ties the death to the intended check.
		EXPECT_DEATH(
				{
					ExposedRBMap map;
					for (int i = 0; i < 64; i++) {
						// 17 and 64 share no factor, so the keys are 0 to 63, once each and out of
						// order. The changed-key case then turns the greatest, 63, into -1, which
						// no longer ascends after 62.
						map.insert((i * 17) % 64, i);
					}
					map._validate();
					c.corrupt(map);
					map._validate();
				},
				c.report);
	}
}
