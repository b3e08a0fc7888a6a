// The storage of a Dictionary's entries: the small form inside the body, the move to a
// lookup table, and the ordered entry walk, each step checked with _validate() against a
// plain model of what the dictionary must hold.

#include "core/os/memory.h"
#include "core/string/string_name.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

// What a dictionary must hold: its entries in order. Keys are told apart as a dictionary
// does (a String and a StringName of one text are one key, 1 and 1.0 are two).
using LayoutModel = std::vector<std::pair<Variant, Variant>>;

bool same_key(const Variant &p_a, const Variant &p_b) {
	return StringLikeVariantComparator::compare(p_a, p_b);
}

void expect_matches_model(const Dictionary &p_dictionary, const LayoutModel &p_model) {
	p_dictionary._validate();
	ASSERT_EQ(p_dictionary.size(), int32_t(p_model.size()));
	size_t i = 0;
	for (const auto &E : p_dictionary) {
		ASSERT_LT(i, p_model.size());
		EXPECT_TRUE(same_key(E.key, p_model[i].first) && E.key.get_type() == p_model[i].first.get_type()) << "at position " << i;
		EXPECT_EQ(E.value, p_model[i].second) << "at position " << i;
		const Variant *value = p_dictionary.getptr(p_model[i].first);
		ASSERT_NE(value, nullptr);
		EXPECT_EQ(value, &E.value) << "a lookup finds another entry than the walk";
		i++;
	}
	EXPECT_EQ(i, p_model.size());
}

void model_set(LayoutModel &r_model, const Variant &p_key, const Variant &p_value) {
	for (auto &entry : r_model) {
		if (same_key(entry.first, p_key)) {
			entry.second = p_value;
			return;
		}
	}
	r_model.emplace_back(p_key, p_value);
}

bool model_erase(LayoutModel &r_model, const Variant &p_key) {
	for (auto it = r_model.begin(); it != r_model.end(); ++it) {
		if (same_key(it->first, p_key)) {
			r_model.erase(it);
			return true;
		}
	}
	return false;
}

} // namespace

// Random stores, overwrites and erasures around the small form's limit and well past it,
// with integer and String keys, validated after every step.
TEST(DictionaryLayout, RandomStepsMatchAModel) {
	for (const int32_t key_range : { 6, 9, 12, 40, 300 }) {
		SCOPED_TRACE("keys drawn from " + std::to_string(key_range));
		std::mt19937 rng{ uint32_t(key_range) };
		Dictionary d;
		LayoutModel model;
		for (int32_t step = 0; step < 1500; step++) {
			const int32_t n = int32_t(rng() % uint32_t(key_range));
			const Variant key = (n % 2) ? Variant(int64_t(n)) : Variant(String("k") + String::num_int64(n));
			const uint32_t op = rng() % 10;
			if (op < 6) {
				d[key] = Variant(int64_t(step));
				model_set(model, key, Variant(int64_t(step)));
			} else if (op < 9) {
				EXPECT_EQ(d.erase(key), model_erase(model, key));
			} else if (step % 7 == 0) {
				d.clear();
				model.clear();
			}
			expect_matches_model(d, model);
			if (HasFailure()) {
				return;
			}
		}
	}
}

// The first entries live in the body: up to eight keys the dictionary is one allocation, and
// the ninth brings the lookup table and the first chunk of further entries.
TEST(DictionaryLayout, SmallDictionaryIsOneAllocation) {
	const int64_t before = Memory::get_alloc_count();
	{
		Dictionary d;
		EXPECT_EQ(Memory::get_alloc_count(), before + 1);
		for (int64_t i = 0; i < 8; i++) {
			d[Variant(i)] = Variant(i * 10);
			d._validate();
		}
		EXPECT_EQ(Memory::get_alloc_count(), before + 1);
		d[Variant(int64_t(8))] = Variant(80);
		d._validate();
		EXPECT_EQ(Memory::get_alloc_count(), before + 3);
		// Emptied, it keeps its table but gives the chunks back.
		d.clear();
		d._validate();
		EXPECT_EQ(Memory::get_alloc_count(), before + 2);
	}
	EXPECT_EQ(Memory::get_alloc_count(), before);
}

// Entries never move: a pointer to a value taken in the small form stays valid while the
// dictionary grows to a table and rehashes, and while other entries come and go.
TEST(DictionaryLayout, ValuesStayInPlaceThroughGrowth) {
	Dictionary d;
	d[Variant("first")] = Variant(1);
	d[Variant(int64_t(2))] = Variant(2);
	const Variant *first = d.getptr(Variant("first"));
	const Variant *second = d.getptr(Variant(int64_t(2)));
	for (int64_t i = 100; i < 400; i++) {
		d[Variant(i)] = Variant(i);
		if (i % 3 == 0) {
			d.erase(Variant(i - 1));
		}
	}
	d._validate();
	EXPECT_EQ(d.getptr(Variant("first")), first);
	EXPECT_EQ(d.getptr(Variant(int64_t(2))), second);
	EXPECT_EQ(*first, Variant(1));
	EXPECT_EQ(*second, Variant(2));
}

// A key stored in a place freed by an erasure still goes last in the order, in both forms;
// keys equal as dictionary keys (String and StringName of one text) are one entry, while
// 1 and 1.0 are two.
TEST(DictionaryLayout, ReusedPlacesKeepTheOrderAndKeyEquality) {
	for (const int64_t fill : { int64_t(4), int64_t(20) }) {
		SCOPED_TRACE("entries before the reuse: " + std::to_string(fill));
		Dictionary d;
		LayoutModel model;
		for (int64_t i = 0; i < fill; i++) {
			d[Variant(i)] = Variant(i);
			model_set(model, Variant(i), Variant(i));
		}
		d.erase(Variant(int64_t(0)));
		model_erase(model, Variant(int64_t(0)));
		d[Variant("name")] = Variant(1);
		d[Variant(StringName("name"))] = Variant(2);
		d[Variant(1.0)] = Variant(3);
		model_set(model, Variant("name"), Variant(2));
		model_set(model, Variant(1.0), Variant(3));
		expect_matches_model(d, model);
		EXPECT_EQ(d.get(Variant(int64_t(1)), Variant()).get_type(), Variant::INT);
		EXPECT_EQ(d.get(Variant(1.0), Variant()), Variant(3));
	}
}

// Copies (duplicate, merge, assign into a typed dictionary) and sort keep the order and a
// valid layout on both sides of the small form's limit.
TEST(DictionaryLayout, CopiesAndSortKeepTheLayoutValid) {
	for (const int64_t count : { int64_t(0), int64_t(3), int64_t(8), int64_t(9), int64_t(50) }) {
		SCOPED_TRACE("entries: " + std::to_string(count));
		Dictionary d;
		for (int64_t i = count - 1; i >= 0; i--) {
			d[Variant(i)] = Variant(i * 2);
		}
		const Dictionary copy = d.duplicate();
		copy._validate();
		EXPECT_EQ(copy.keys(), d.keys());

		Dictionary typed;
		typed.set_typed(Variant::INT, StringName(), Variant(), Variant::INT, StringName(), Variant());
		typed.assign(d);
		typed._validate();
		EXPECT_EQ(typed.keys(), d.keys());

		Dictionary merged;
		merged[Variant("x")] = Variant();
		merged.merge(d);
		merged._validate();
		EXPECT_EQ(merged.size(), int32_t(count + 1));

		d.sort();
		d._validate();
		int64_t expected = 0;
		for (const auto &E : d) {
			EXPECT_EQ(E.key, Variant(expected));
			EXPECT_EQ(E.value, Variant(expected * 2));
			expected++;
		}
		EXPECT_EQ(expected, count);
	}
}

// The walk is the order every listing uses; adding keys during a walk only extends it.
TEST(DictionaryLayout, EntryWalkFollowsTheOrderAndSeesAddedKeys) {
	Dictionary d;
	for (int64_t i = 0; i < 7; i++) {
		d[Variant(i)] = Variant(i);
	}
	int64_t visited = 0;
	for (const auto &E : d) {
		if (E.key == Variant(visited) && visited < 4) {
			d[Variant(visited + 100)] = Variant(); // Grows the dictionary past its small form.
		}
		visited++;
	}
	d._validate();
	EXPECT_EQ(visited, 11);
	EXPECT_EQ(d.begin(), d.begin());
	EXPECT_EQ(Dictionary().begin(), Dictionary().end());
	EXPECT_EQ(d.keys()[7], Variant(int64_t(100)));
}
