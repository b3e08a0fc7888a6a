/*
 * Exercises Dictionary as a counted handle on a shared body whose entries keep insertion order.
 * Keys and values pass the type records of a typed dictionary before they are looked up or stored,
 * and a read-only body turns writers away or hands them copies. Many tests act on a small
 * dictionary and compare its text form, which shows order and value types at once, since 3 and 3.0
 * print differently. Refusals are checked through ErrorCapture, where a failed type check can
 * leave two reports, its own and the method's. Tests that store a dictionary in itself clear it at
 * the end, because counted bodies in a cycle do not free themselves.
 */
#include "core/variant/dictionary.h"

#include "core/os/memory.h"
#include "core/variant/variant.h"
#include "core/variant/variant_internal.h"
#include "tests/core/variant/container_test_helpers.h"
#include "tests/core/variant/variant_test_helpers.h"
#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using variant_test::text;

using container_test::expect_one_report;
using container_test::make_dictionary;
using container_test::text_of;
using container_test::typed_dictionary;

namespace {

const char *const READ_ONLY = "Dictionary is in read-only state.";

} // namespace

TEST(Dictionary, HandlesShareOneBody) {
	// Taken before the block and compared after it, so a body or entry left behind by any of the
	// assignments inside shows up as a difference.
	const int64_t allocations = Memory::get_alloc_count();
	{
		Dictionary a;
		// A new dictionary has a body before anything is stored. That is why b, copied while a is
		// empty, still shares what is written later.
		EXPECT_NE(a.id(), nullptr);
		Dictionary b(a);
		b[Variant("key")] = Variant(1);
		EXPECT_EQ(a.size(), 1);
		EXPECT_TRUE(a.has(Variant("key")));
		EXPECT_EQ(a.get_reference_count(), 2u);
		// Both assignments put a's own body back into a, so the count has to stay at the two
		// handles a and b. Releasing the old body without taking the new one would lower it.
		a = a;
		a = b;
		EXPECT_EQ(a.get_reference_count(), 2u);

		Dictionary other;
		// Gives other a body with a container in it, so that the assignment below has something to
		// release.
		other[Variant(1)] = Variant(Array());
		other = b;
		EXPECT_EQ(b.get_reference_count(), 3u);

		// A copy or a Variant holding the dictionary costs a count, never an allocation.
		const int64_t before_copies = Memory::get_alloc_count();
		const Dictionary copy = a;
		const Variant held(a);
		EXPECT_EQ(Memory::get_alloc_count(), before_copies);
		// The five holders are a, b, other, copy and the Variant held.
		EXPECT_EQ(a.get_reference_count(), 5u);
	}
	EXPECT_EQ(Memory::get_alloc_count(), allocations);
}

TEST(Dictionary, EntriesKeepInsertionOrder) {
	Dictionary d;
	d[Variant("b")] = Variant(1);
	d[Variant("a")] = Variant(2);
	d[Variant(3)] = Variant(3);
	d[Variant("b")] = Variant(4); // Keeps its place.
	List<Variant> keys;
	// The list is appended to through a pointer; three keys come back although "b" was stored
	// twice.
	d.get_key_list(&keys);
	ASSERT_EQ(keys.size(), 3);
	EXPECT_EQ(text_of(d), "{ \"b\": 4, \"a\": 2, 3: 3 }");

	// A String and a StringName of one text are one key; 3 and 3.0 are two.
	d[Variant(StringName("a"))] = Variant(5);
	// The StringName found the entry stored under the String "a", so its value changed to 5 and no
	// entry was added.
	EXPECT_EQ(d.size(), 3);
	EXPECT_EQ(text(d.get(Variant("a"), Variant())), "5");
	// A key's type is part of the key, so the float 3.0 gets an entry of its own and the size
	// rises to 4.
	EXPECT_TRUE(d.set(Variant(3.0), Variant(6)));
	EXPECT_EQ(d.size(), 4);

	// Reading an absent key leaves the dictionary as it is.
	const Dictionary &read = d;
	// The const reference selects the reading operator[]. On d itself the brackets would store the
	// missing key.
	EXPECT_EQ(read[Variant("missing")].get_type(), Variant::NIL);
	EXPECT_EQ(d.size(), 4);
	EXPECT_TRUE(d.erase(Variant(3)));
	// The first erase removed the key, so the second finds nothing and says so without a report.
	EXPECT_FALSE(d.erase(Variant(3)));
	EXPECT_EQ(text_of(d), "{ \"b\": 4, \"a\": 5, 3.0: 6 }");

	// An erased key stored again goes last.
	d.erase(Variant("b"));
	d[Variant("b")] = Variant(7);
	EXPECT_EQ(text_of(d.keys()), "[\"a\", 3.0, \"b\"]");
	EXPECT_EQ(text_of(d.values()), "[5, 6, 7]");
}

TEST(Dictionary, OrderSurvivesErasureAndGrowth) {
	// 7919 shares no factor with 1000, so the 200 keys are all different: 0, 919, 838, 757 and so
	// on. They stay below 1000 and cannot meet the keys from 5000 upwards added later.
	Dictionary d;
	std::vector<int64_t> expected;
	for (int64_t i = 0; i < 200; i++) {
		const int64_t key = (i * 7919) % 1000; // Neither sorted nor in hash order.
		d[Variant(key)] = Variant(i);
		expected.push_back(key);
	}
	// Removes the entries at even positions, which leaves 100 gaps spread over the whole order.
	// The survivors must keep their order among themselves, and new keys must go behind them.
	for (size_t i = 0; i < expected.size(); i += 2) {
		EXPECT_TRUE(d.erase(Variant(expected[i])));
	}
	std::vector<int64_t> remaining;
	for (size_t i = 1; i < expected.size(); i += 2) {
		remaining.push_back(expected[i]);
	}
	for (int64_t i = 0; i < 100; i++) { // Grows the table again.
		d[Variant(5000 + i)] = Variant(i);
		remaining.push_back(5000 + i);
	}
	std::vector<int64_t> walked;
	// next without a key gives the first one, next with a key the one after it, and a null pointer
	// ends the walk.
	for (const Variant *key = d.next(); key != nullptr; key = d.next(key)) {
		// get_int reads the stored integer without checking the type, which is allowed here
		// because all the keys were made from int64_t.
		walked.push_back(*VariantInternal::get_int(key));
	}
	EXPECT_EQ(walked, remaining);
	EXPECT_EQ(text(d.get_key_at_index(0).stringify()), std::to_string(remaining[0]));
	// The last entry came from the second loop with i = 99. The first remaining key above is 919,
	// from i = 1, since position 0 was erased.
	EXPECT_EQ(text(d.get_value_at_index(d.size() - 1).stringify()), "99");
	// An index below 0 or equal to the size gives nil instead of failing.
	EXPECT_EQ(d.get_key_at_index(-1).get_type(), Variant::NIL);
	EXPECT_EQ(d.get_key_at_index(d.size()).get_type(), Variant::NIL);
	EXPECT_EQ(d.get_value_at_index(d.size()).get_type(), Variant::NIL);
	EXPECT_EQ(Dictionary().next(), nullptr);
}

// Writable access to a missing key adds the entry, filled with the default of the value type, so a
// typed dictionary holds no value of a wrong type even for a moment.
TEST(Dictionary, WritableAccessStoresTheValueTypeDefault) {
	struct Case {
		Variant::Type value_type;
		const char *text;
	};
	const Case cases[] = {
		{ Variant::NIL, "{ 1: <null>, 2: <null> }" },
		{ Variant::INT, "{ 1: 0, 2: 0 }" },
		{ Variant::QUATERNION, "{ 1: (0, 0, 0, 0), 2: (0, 0, 0, 0) }" },
		{ Variant::ARRAY, "{ 1: [], 2: [] }" },
		{ Variant::OBJECT, "{ 1: <Object#null>, 2: <Object#null> }" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(text(Variant::get_type_name(c.value_type)));
		Dictionary d = typed_dictionary(Variant::NIL, c.value_type);
		// The reference is read again after key 2 has been added, so a stored value must not move
		// when another entry comes in.
		Variant &first = d[Variant(1)];
		// The const applies to the reference alone. d is not const, so this too goes through the
		// writable operator and adds key 2.
		const Variant &second = d[Variant(2)];
		EXPECT_EQ(d.size(), 2);
		EXPECT_EQ(first.get_type(), c.value_type);
		EXPECT_EQ(text_of(d), c.text);
		if (c.value_type == Variant::ARRAY) {
			EXPECT_FALSE(first.identity_compare(second)); // Each a container of its own.
		}
	}
}

TEST(Dictionary, ReadsAndSearches) {
	Dictionary d;
	d[Variant("a")] = Variant(1);
	d[Variant("b")] = Variant(std::nan(""));
	d[Variant("c")] = Variant(1);

	EXPECT_EQ(text(d.get(Variant("x"), Variant("default")).stringify()), "default");
	// get_valid takes no default, so a missing key gives nil, which looks the same as a stored
	// nil.
	EXPECT_EQ(d.get_valid(Variant("x")).get_type(), Variant::NIL);
	EXPECT_EQ(text(d.get_valid(Variant("a")).stringify()), "1");
	EXPECT_EQ(text(d.find_key(Variant(1)).stringify()), "a");			 // The first in order.
	EXPECT_EQ(text(d.find_key(Variant(std::nan(""))).stringify()), "b"); // NaN finds NaN.
	// The search is strict about types: the float 1.0 does not find the integer 1.
	EXPECT_EQ(d.find_key(Variant(1.0)).get_type(), Variant::NIL);

	Array keys;
	// An empty list is contained in any dictionary.
	EXPECT_TRUE(d.has_all(keys));
	keys.push_back(Variant("a"));
	keys.push_back(Variant(StringName("c")));
	EXPECT_TRUE(d.has_all(keys));
	keys.push_back(Variant("z"));
	EXPECT_FALSE(d.has_all(keys));

	// An existing key keeps its 1 and the offered 9 is ignored; the missing "d" is added with 9
	// and goes last.
	EXPECT_EQ(text(d.get_or_add(Variant("a"), Variant(9)).stringify()), "1");
	EXPECT_EQ(text(d.get_or_add(Variant("d"), Variant(9)).stringify()), "9");
	EXPECT_EQ(text_of(d.keys()), "[\"a\", \"b\", \"c\", \"d\"]");

	// The next line writes through this pointer, so a null must end the test here.
	ASSERT_NE(d.getptr(Variant("d")), nullptr);
	*d.getptr(Variant("d")) = Variant(10);
	// The const form returns a pointer to the same stored value, so the 10 written through the
	// writable one is visible.
	EXPECT_EQ(text(static_cast<const Dictionary &>(d).getptr(Variant("d"))->stringify()), "10");
	EXPECT_EQ(d.getptr(Variant("nothing")), nullptr);

	// has converts through the key type: 1 finds 1.0 only in a FLOAT-keyed dictionary.
	Dictionary untyped;
	untyped[Variant(1.0)] = Variant();
	// Without a key type nothing is converted, and the integer 1 is a different key from 1.0.
	EXPECT_FALSE(untyped.has(Variant(1)));
	Dictionary floats = typed_dictionary(Variant::FLOAT, Variant::NIL);
	floats[Variant(1.0)] = Variant();
	EXPECT_TRUE(floats.has(Variant(1)));
	// erase converts its key in the same way as has.
	EXPECT_TRUE(floats.erase(Variant(1)));
}

TEST(Dictionary, RefusedKeysAndValuesReportTheirCheck) {
	struct Case {
		const char *what;
		// The lambdas capture nothing, so plain function pointers can hold them, and the table can
		// mix methods with different arguments and results.
		void (*call)(Dictionary &);
		const char *check;	   // The message of the element check.
		const char *condition; // The method's own report; empty when it has none.
	};
	// A refused call falls back on a harmless result: the caller's default, nil, false or null.
	// The operator cases hand out a slot showing 0, the default of the value type. The writable
	// case stores 9 in it, and the text check at the end shows that this slot is no part of the
	// dictionary.
	const Case cases[] = {
		{ "get", [](Dictionary &d) { EXPECT_EQ(text(d.get(Variant("k"), Variant(5)).stringify()), "5"); },
				"Attempted to get a variable of type 'String' into a TypedDictionary.Key of type 'int'.", "Condition \"!_p->typed_key.validate(key, \"get\")\" is true. Returning: p_default" },
		{ "get_valid", [](Dictionary &d) { EXPECT_EQ(d.get_valid(Variant("k")).get_type(), Variant::NIL); },
				"Attempted to get_valid a variable of type 'String' into a TypedDictionary.Key of type 'int'.", "Condition \"!_p->typed_key.validate(key, \"get_valid\")\" is true. Returning: Variant()" },
		{ "get_or_add key", [](Dictionary &d) { EXPECT_EQ(text(d.get_or_add(Variant("k"), Variant(5)).stringify()), "5"); },
				"Attempted to get a variable of type 'String' into a TypedDictionary.Key of type 'int'.", "Condition \"!_p->typed_key.validate(key, \"get\")\" is true. Returning: p_default" },
		{ "get_or_add value", [](Dictionary &d) { EXPECT_EQ(text(d.get_or_add(Variant(2), Variant("v")).stringify()), "v"); },
				"Attempted to add a variable of type 'String' into a TypedDictionary.Value of type 'int'.", "Condition \"!_p->typed_value.validate(value, \"add\")\" is true. Returning: value" },
		{ "set key", [](Dictionary &d) { EXPECT_FALSE(d.set(Variant("k"), Variant(5))); },
				"Attempted to set a variable of type 'String' into a TypedDictionary.Key of type 'int'.", "Condition \"!_p->typed_key.validate(key, \"set\")\" is true. Returning: false" },
		{ "set value", [](Dictionary &d) { EXPECT_FALSE(d.set(Variant(2), Variant(5.5))); },
				"Attempted to set a variable of type 'float' into a TypedDictionary.Value of type 'int'.", "Condition \"!_p->typed_value.validate(value, \"set\")\" is true. Returning: false" },
		{ "has", [](Dictionary &d) { EXPECT_FALSE(d.has(Variant("k"))); },
				"Attempted to use 'has' a variable of type 'String' into a TypedDictionary.Key of type 'int'.", "Condition \"!_p->typed_key.validate(key, \"use 'has'\")\" is true. Returning: false" },
		{ "has_all", [](Dictionary &d) { Array keys; keys.push_back(Variant(1)); keys.push_back(Variant("k")); EXPECT_FALSE(d.has_all(keys)); },
				"Attempted to use 'has_all' a variable of type 'String' into a TypedDictionary.Key of type 'int'.", "Condition \"!_p->typed_key.validate(key, \"use 'has_all'\")\" is true. Returning: false" },
		{ "find_key", [](Dictionary &d) { EXPECT_EQ(d.find_key(Variant("v")).get_type(), Variant::NIL); },
				"Attempted to find_key a variable of type 'String' into a TypedDictionary.Value of type 'int'.", "Condition \"!_p->typed_value.validate(value, \"find_key\")\" is true. Returning: Variant()" },
		{ "erase", [](Dictionary &d) { EXPECT_FALSE(d.erase(Variant("k"))); },
				"Attempted to erase a variable of type 'String' into a TypedDictionary.Key of type 'int'.", "Condition \"!_p->typed_key.validate(key, \"erase\")\" is true. Returning: false" },
		{ "next", [](Dictionary &d) { const Variant key("k"); EXPECT_EQ(d.next(&key), nullptr); },
				"Attempted to next a variable of type 'String' into a TypedDictionary.Key of type 'int'.", "Condition \"!_p->typed_key.validate(key, \"next\")\" is true. Returning: nullptr" },
		{ "getptr", [](Dictionary &d) { EXPECT_EQ(d.getptr(Variant("k")), nullptr); },
				"Attempted to getptr a variable of type 'String' into a TypedDictionary.Key of type 'int'.", "" },
		{ "writable access", [](Dictionary &d) { Variant &slot = d[Variant("k")]; EXPECT_EQ(text(slot.stringify()), "0"); slot = Variant(9); },
				"Attempted to use `operator[]` a variable of type 'String' into a TypedDictionary.Key of type 'int'.", "" },
		{ "read access", [](Dictionary &d) { EXPECT_EQ(text(static_cast<const Dictionary &>(d)[Variant("k")].stringify()), "0"); },
				"Attempted to use `operator[]` a variable of type 'String' into a TypedDictionary.Key of type 'int'.", "" },
		{ "merge key", [](Dictionary &d) { Dictionary other; other[Variant(2)] = Variant(2); other[Variant("k")] = Variant(3); other[Variant(4)] = Variant(4); d.merge(other); },
				"Attempted to merge a variable of type 'String' into a TypedDictionary.Key of type 'int'.", "Condition \"!_p->typed_key.validate(key, \"merge\")\" is true." },
		{ "merge value", [](Dictionary &d) { Dictionary other; other[Variant(2)] = Variant(2); other[Variant(3)] = Variant("v"); d.merge(other); },
				"Attempted to merge a variable of type 'String' into a TypedDictionary.Value of type 'int'.", "Condition \"!_p->typed_value.validate(value, \"merge\")\" is true." },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		Dictionary d = typed_dictionary(Variant::INT, Variant::INT);
		// One good entry is stored before the capture begins, so that a lost or changed entry
		// would be noticed as well as an added one.
		d[Variant(1)] = Variant(1);
		ErrorCapture capture;
		c.call(d);
		const std::vector<CapturedReport> reports = capture.reports();
		// The type check reports first and the method second. getptr and the two operators add
		// nothing of their own, so they leave one report.
		ASSERT_EQ(reports.size(), *c.condition ? 2u : 1u);
		EXPECT_EQ(reports[0].error, "Method/function failed. Returning: false");
		EXPECT_EQ(reports[0].message, c.check);
		if (*c.condition) {
			EXPECT_EQ(reports[1].error, c.condition);
			EXPECT_EQ(reports[1].message, "");
		}
		// Nothing refused was stored; merge keeps what came before the refused entry.
		const bool merged_before = std::string(c.what).rfind("merge", 0) == 0;
		// merge stops at the first refusal and does not skip it: 2 was stored, "k" refused, and
		// the 4 after it was not reached. Searching backwards from position 0 can match only at
		// the start, which makes it a test for the prefix.
		EXPECT_EQ(text_of(d), merged_before ? "{ 1: 1, 2: 2 }" : "{ 1: 1 }");
	}
}

TEST(Dictionary, ReadOnlyDictionariesRefuseWritersAndHandOutCopies) {
	Dictionary d = typed_dictionary(Variant::INT, Variant::NIL);
	d[Variant(1)] = Variant("one");
	// A second handle taken before the change. The read-only mark sits on the shared body, so it
	// shows through this handle too.
	Dictionary other = d;
	d.make_read_only();
	EXPECT_TRUE(other.is_read_only());

	struct Case {
		const char *what;
		void (*call)(Dictionary &);
		const char *error;
	};
	// set looks at the read-only mark before the key, so even a key of the wrong type gets the
	// read-only report. The erase case needs a valid key, because erase checks the key first.
	const Case cases[] = {
		{ "set", [](Dictionary &d) { EXPECT_FALSE(d.set(Variant(2), Variant(2))); }, "Condition \"_p->read_only\" is true. Returning: false" },
		{ "set of a wrong key", [](Dictionary &d) { EXPECT_FALSE(d.set(Variant("k"), Variant(2))); }, "Condition \"_p->read_only\" is true. Returning: false" },
		{ "erase", [](Dictionary &d) { EXPECT_FALSE(d.erase(Variant(1))); }, "Condition \"_p->read_only\" is true. Returning: false" },
		{ "clear", [](Dictionary &d) { d.clear(); }, "Condition \"_p->read_only\" is true." },
		{ "merge", [](Dictionary &d) { Dictionary more; more[Variant(2)] = Variant(); d.merge(more); }, "Condition \"_p->read_only\" is true." },
		{ "sort", [](Dictionary &d) { d.sort(); }, "Condition \"_p->read_only\" is true." },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		ErrorCapture capture;
		c.call(d);
		expect_one_report(capture, c.error, READ_ONLY);
	}

	ErrorCapture capture;
	// The writable accesses hand out copies and store nothing, silently.
	d[Variant(1)] = Variant("changed");
	// Reading a missing key through the writable operator gives nil here and, unlike on a writable
	// dictionary, adds no entry.
	EXPECT_EQ(d[Variant(2)].get_type(), Variant::NIL);
	*d.getptr(Variant(1)) = Variant("changed");
	// The caller still gets the value offered, although key 3 is not stored.
	EXPECT_EQ(text(d.get_or_add(Variant(3), Variant("added")).stringify()), "added");
	EXPECT_EQ(capture.count(), 0u);
	EXPECT_EQ(text_of(d), "{ 1: \"one\" }");

	// The key check comes before the read-only check for erase.
	d.erase(Variant("k"));
	// One report comes from the type check and one from erase. Had the read-only check come first,
	// there would be a single report.
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.last().error, "Condition \"!_p->typed_key.validate(key, \"erase\")\" is true. Returning: false");

	// Reads work in place; a duplicate is writable with the same types.
	EXPECT_TRUE(d.has(Variant(1)));
	Dictionary copy = d.duplicate();
	EXPECT_FALSE(copy.is_read_only());
	EXPECT_TRUE(copy.is_same_typed(d));
	EXPECT_TRUE(copy.set(Variant(2), Variant("two")));
	// merged works on a new dictionary, so it can be called on a read-only one and returns a
	// writable result.
	Dictionary merged = d.merged(copy, true);
	EXPECT_FALSE(merged.is_read_only());
	EXPECT_EQ(text_of(merged), "{ 1: \"one\", 2: \"two\" }");
}

TEST(Dictionary, MergeKeepsOrAppends) {
	const Dictionary base = make_dictionary({ { "a", 1 }, { "b", 2 } });
	const Dictionary other = make_dictionary({ { "c", 30 }, { "a", 10 }, { "d", 40 } });

	// merge writes in place and base is const, so it needs a copy to work on.
	Dictionary kept = base.duplicate();
	// Without overwriting, "a" stays at 1. The new keys "c" and "d" go to the end in the order
	// they have in other.
	kept.merge(other);
	EXPECT_EQ(text_of(kept), "{ \"a\": 1, \"b\": 2, \"c\": 30, \"d\": 40 }");
	// Overwriting changes the value of "a" to 10 but not its place at the front. The result is a
	// separate dictionary, so base keeps its 1.
	const Dictionary overwritten = base.merged(other, true);
	EXPECT_EQ(text_of(overwritten), "{ \"a\": 10, \"b\": 2, \"c\": 30, \"d\": 40 }");
	EXPECT_EQ(text_of(base), "{ \"a\": 1, \"b\": 2 }");
}

TEST(Dictionary, SortLeavesIncomparableKeysInPlace) {
	// Without a less-than between an int and a String, keys keep their order.
	Dictionary mixed;
	mixed[Variant(1)] = Variant("one");
	mixed[Variant("s")] = Variant("s");
	mixed[Variant(0)] = Variant("zero");
	// The address is noted before sorting and compared after it, so a pointer from getptr must
	// stay good across a sort.
	const void *value_address = mixed.getptr(Variant(0));
	// 0 is less than 1 when the two are compared directly, but with the String between them all
	// three keys stay where they were.
	mixed.sort();
	EXPECT_EQ(text_of(mixed.keys()), "[1, \"s\", 0]");
	EXPECT_EQ(mixed.getptr(Variant(0)), value_address);

	Dictionary single;
	single[Variant(1)] = Variant();
	single.sort();
	EXPECT_EQ(single.size(), 1);
}

TEST(Dictionary, DuplicatesAndWhatTheyShare) {
	Dictionary source = typed_dictionary(Variant::NIL, Variant::ARRAY);
	// This handle is kept so that the array inside the source can be changed later, after the
	// copies have been made.
	Array inner;
	inner.push_back(Variant(1));
	source[Variant("list")] = Variant(inner);
	// An Array as a key shows whether a deep copy also copies the keys.
	Array key_array;
	key_array.push_back(Variant("k"));
	source[Variant(key_array)] = Variant(Array());
	source.make_read_only();

	const Dictionary shallow = source.duplicate();
	EXPECT_FALSE(shallow.is_same_instance(source));
	// A shallow copy has its own table but holds the same inner array, which the later push makes
	// visible.
	EXPECT_TRUE(shallow.get_valid(Variant("list")).identity_compare(Variant(inner)));
	const Dictionary deep = source.duplicate(true);
	EXPECT_FALSE(deep.get_valid(Variant("list")).identity_compare(Variant(inner)));
	EXPECT_FALSE(deep.get_key_at_index(1).identity_compare(Variant(key_array))); // Keys too.
	// Equal by content although the containers inside differ. This must run before inner is
	// changed below.
	EXPECT_TRUE(deep == source);
	EXPECT_TRUE(deep.is_same_typed(source));
	EXPECT_FALSE(deep.is_read_only());
	// Making the source read-only did not reach the arrays inside it, so this push works. The
	// shallow copy shows [1, 2], while the deep one keeps [1].
	inner.push_back(Variant(2));
	EXPECT_EQ(text_of(shallow), "{ \"list\": [1, 2], [\"k\"]: [] }");
	EXPECT_EQ(text_of(deep), "{ \"list\": [1], [\"k\"]: [] }");
}

TEST(Dictionary, EqualityIgnoresOrderAndHashFollowsIt) {
	const Dictionary ab = make_dictionary({ { "a", 1 }, { "b", 2 } });
	Dictionary ba = make_dictionary({ { "b", 2 }, { "a", 1 } });
	EXPECT_TRUE(ab == ba);
	// Equal dictionaries may hash differently when their order differs, so unequal hashes do not
	// prove unequal contents.
	EXPECT_NE(ab.hash(), ba.hash());
	// Replaces the integer 1 with the float 1.0, which is enough to make the two unequal.
	ba[Variant("a")] = Variant(1.0);
	EXPECT_TRUE(ab != ba);

	// Nested containers are compared by content.
	Dictionary nested_a;
	nested_a[Variant("d")] = Variant(ab);
	Dictionary nested_b;
	Dictionary ab_copy = ab.duplicate();
	// nested_b holds a handle on ab_copy, not a snapshot, so the key added to ab_copy further down
	// also changes what nested_b contains.
	nested_b[Variant("d")] = Variant(ab_copy);
	EXPECT_TRUE(nested_a == nested_b);
	ab_copy[Variant("c")] = Variant();
	EXPECT_FALSE(nested_a == nested_b);

	// A NaN value equals itself only through the same body.
	Dictionary nan;
	nan[Variant("x")] = Variant(std::nan(""));
	Dictionary other_nan;
	other_nan[Variant("x")] = Variant(std::nan(""));
	// Comparing a body with itself ends before the values are looked at. With two bodies the NaN
	// values are compared and differ, unlike in find_key, where NaN finds NaN.
	EXPECT_TRUE(nan == nan);
	EXPECT_FALSE(nan == other_nan);

	// Pins the hash of an empty dictionary to a fixed number, so a change in how hashing starts is
	// noticed.
	EXPECT_EQ(Dictionary().hash(), 2697048408u);
}

TEST(Dictionary, DictionariesContainingThemselvesStopAtTheLimit) {
	Dictionary d;
	// The body now holds a counted handle on itself, so it would outlive d if the entry were not
	// cleared.
	d[Variant("self")] = Variant(d);
	ErrorCapture capture;
	d.hash();
	EXPECT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Max recursion reached");
	// Resets the count so that the deep copy is measured apart from the hash.
	capture.clear();
	const Dictionary copy = d.duplicate(true);
	EXPECT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Max recursion reached");
	// Cut where the cycle closes, with the empty copy the limit leaves.
	ASSERT_EQ(copy.size(), 1);
	// The copy keeps its "self" entry, but with an empty dictionary in it, so the result has no
	// cycle and needs no clearing.
	EXPECT_TRUE(Dictionary(copy[Variant("self")]).is_empty());
	d.clear(); // Breaks the cycle so that the body is freed.

	// Holding itself under many keys costs one step per key, not a doubling per level.
	for (int i = 0; i < 64; i++) {
		d[Variant(i)] = Variant(d);
	}
	// The same 64 keys with nil values serve as the yardstick: the hash of the dictionary that
	// holds itself must equal this one, so a cut-off self reference counts like nil.
	Dictionary nils;
	for (int i = 0; i < 64; i++) {
		nils[Variant(i)] = Variant();
	}
	capture.clear();
	EXPECT_EQ(d.hash(), nils.hash());
	EXPECT_EQ(d.duplicate(true).size(), 64);
	// hash and duplicate give one report apiece, although both meet the dictionary again under 64
	// keys.
	EXPECT_EQ(capture.count(), 2u); // One report per walk.
	d.clear();
}

TEST(Dictionary, RefusedWritesOfTheDictionaryIntoItselfLeaveNoCycle) {
	// Serves as a probe: its reference count tells from outside whether the body that holds it is
	// still alive.
	Array marker;
	{
		Dictionary ro;
		ro[Variant("k")] = Variant(marker);
		ro.make_read_only();
		ro[Variant("k")] = Variant(ro); // Lands in the scratch slot and is lost.
		// One count is marker itself and one the entry in ro, so the refused write did not replace
		// the stored value.
		EXPECT_EQ(marker.get_reference_count(), 2u);
	}
	// If the lost write had left a handle on ro inside its own body, that body would survive the
	// block and the count would stay at 2.
	EXPECT_EQ(marker.get_reference_count(), 1u);
}
