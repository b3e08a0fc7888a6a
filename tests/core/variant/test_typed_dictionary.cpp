/*
 * Checks how a Dictionary takes on key and value types and what it does with entries that do not
 * match them. Types arrive through set_typed or the typed constructor; from then on, single writes
 * and whole-dictionary assign are converted or refused against them. Contents are compared as
 * text, so entry order and the difference between 1 and 1.0 both count. Reports are read from an
 * ErrorCapture, which has to exist before the call under test and after any setup whose reports
 * should not be counted.
 */
#include "core/variant/dictionary.h"

#include "core/math/vector2.h"
#include "core/variant/container_element_type.h"
#include "core/variant/variant.h"
#include "tests/core/variant/container_test_helpers.h"
#include "tests/core/variant/variant_test_helpers.h"
#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

#include <string>

using variant_test::Counted;
using variant_test::text;

using container_test::expect_last_report;
using container_test::expect_one_report;
using container_test::make_dictionary;
using container_test::text_of;
using container_test::typed_dictionary;

// Each case brings a fresh dictionary into one state or passes one bad argument, then makes a
// single set_typed call. The refusal must give exactly one report and leave both element types as
// they were.
TEST(TypedDictionary, SetTypedRefusals) {
	struct Case {
		const char *what;
		// The second dictionary lives outside the lambda, so a case can park another handle there
		// and keep the reference count above one while set_typed runs.
		void (*prepare)(Dictionary &, Dictionary &);
		// The types are plain integers rather than Variant::Type values, so the last case can pass
		// 100, which lies past the end of the enum.
		uint32_t key_type;
		const char *key_class;
		uint32_t value_type;
		const char *error;
		const char *message;
	};
	// Every case but the last two passes valid arguments, so only the prepared state can cause the
	// refusal. "One entry" stores a nil value under key 1: the size counts, not what the entry
	// holds. "Typed twice" types only the values, which is enough to block typing the keys later.
	const Case cases[] = {
		{ "read-only", [](Dictionary &d, Dictionary &) { d.make_read_only(); }, Variant::INT, "", Variant::NIL,
				"Condition \"_p->read_only\" is true.", "Dictionary is in read-only state." },
		{ "one entry", [](Dictionary &d, Dictionary &) { d[Variant(1)] = Variant(); }, Variant::INT, "", Variant::NIL,
				"Condition \"_p->variant_map.size() > 0\" is true.", "Type can only be set when dictionary is empty." },
		{ "second handle", [](Dictionary &d, Dictionary &other) { other = d; }, Variant::INT, "", Variant::NIL,
				"Condition \"_p->refcount.get() > 1\" is true.", "Type can only be set when dictionary has no more than one user." },
		{ "typed twice", [](Dictionary &d, Dictionary &) { d.set_typed(Variant::NIL, StringName(), Variant(), Variant::INT, StringName(), Variant()); }, Variant::INT, "", Variant::NIL,
				"Condition \"_p->typed_key.type != Variant::NIL || _p->typed_value.type != Variant::NIL\" is true.", "Type can only be set once." },
		{ "class name with INT", [](Dictionary &, Dictionary &) {}, Variant::INT, "Node", Variant::NIL,
				"Condition \"(p_key_class_name != StringName() && p_key_type != Variant::OBJECT) || (p_value_class_name != StringName() && p_value_type != Variant::OBJECT)\" is true.",
				"Class names can only be set for type OBJECT." },
		{ "not a Variant type", [](Dictionary &, Dictionary &) {}, Variant::INT, "", 100,
				"Condition \"p_key_type >= Variant::VARIANT_MAX || p_value_type >= Variant::VARIANT_MAX\" is true.", "Types must be Variant types." },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		Dictionary d;
		Dictionary other;
		c.prepare(d, other);
		// Read after prepare, because "typed twice" has already made the values INT. The refused
		// call asks for NIL values, so a partial write would show up as INT turning into NIL.
		const uint32_t value_type_before = d.get_typed_value_builtin();
		// Created after prepare, so the count of one covers set_typed alone.
		ErrorCapture capture;
		d.set_typed(c.key_type, StringName(c.key_class), Variant(), c.value_type, StringName(), Variant());
		expect_one_report(capture, c.error, c.message);
		// No prepare step types the keys, so NIL is right in all cases, even though five of them
		// ask for INT keys and so does the sixth.
		EXPECT_EQ(d.get_typed_key_builtin(), uint32_t(Variant::NIL));
		EXPECT_EQ(d.get_typed_value_builtin(), value_type_before);
	}

	// Both NIL passes and leaves the dictionary untyped.
	Dictionary untyped;
	untyped.set_typed(Variant::NIL, StringName(), Variant(), Variant::NIL, StringName(), Variant());
	EXPECT_FALSE(untyped.is_typed());
}

// Sets INT keys and "Counted" object values through the ContainerElementType overload, then reads
// the same facts back through the separate queries and through get_key_type and get_value_type.
TEST(TypedDictionary, TypesAndTheirQueries) {
	ContainerElementType key_type;
	key_type.builtin_type = Variant::INT;
	ContainerElementType value_type;
	value_type.builtin_type = Variant::OBJECT;
	value_type.class_name = "Counted";
	Dictionary d;
	d.set_typed(key_type, value_type);
	EXPECT_EQ(d.get_typed_key_builtin(), uint32_t(Variant::INT));
	EXPECT_EQ(d.get_typed_value_builtin(), uint32_t(Variant::OBJECT));
	EXPECT_EQ(d.get_typed_value_class_name(), StringName("Counted"));
	EXPECT_TRUE(d.get_typed_key_class_name().is_empty());
	// An unset script reads back as an object-typed Variant holding null, not as NIL, so test it
	// with is_zero rather than by comparing its type with NIL.
	EXPECT_EQ(d.get_typed_key_script().get_type(), Variant::OBJECT);
	EXPECT_TRUE(d.get_typed_key_script().is_zero());
	EXPECT_EQ(d.get_value_type().class_name, StringName("Counted"));
	EXPECT_EQ(d.get_key_type().builtin_type, Variant::INT);

	// Objects of the class fit; others are refused by class.
	Counted *counted = memnew(Counted);
	EXPECT_TRUE(d.set(Variant(1), Variant(counted)));
	ErrorCapture capture;
	// RefCounted is the wrong way round for the check: the stored object must inherit from the
	// declared class, and here it does not inherit from 'Counted'. set answers false as well as
	// reporting.
	EXPECT_FALSE(d.set(Variant(2), Variant(memnew(RefCounted))));
	EXPECT_EQ(capture.reports()[0].message, "Attempted to set an object of type 'RefCounted' into a TypedDictionary.Value, which does not inherit from 'Counted'.");

	// A String key of a StringName-keyed dictionary is stored as a StringName.
	Dictionary names = typed_dictionary(Variant::STRING_NAME, Variant::NIL);
	names[Variant("name")] = Variant(1);
	EXPECT_EQ(names.get_key_at_index(0).get_type(), Variant::STRING_NAME);
	EXPECT_TRUE(names.is_typed());
	EXPECT_TRUE(names.is_typed_key());
	EXPECT_FALSE(names.is_typed_value());
	// The & before the quotes marks a StringName in the text form, so the key was converted when
	// stored and not just when read. keys() hands the key type on to its array, while the untyped
	// values give an untyped array.
	EXPECT_EQ(text(Variant(names.keys())), "[&\"name\"]");
	EXPECT_TRUE(names.keys().is_typed());
	EXPECT_FALSE(names.values().is_typed());

	// The same types are the same however they were given.
	const Dictionary constructed(Dictionary(), Variant::STRING_NAME, StringName(), Variant(), Variant::NIL, StringName(), Variant());
	EXPECT_TRUE(constructed.is_same_typed(names));
	EXPECT_TRUE(constructed.is_same_typed_key(names));
	EXPECT_FALSE(constructed.is_same_typed(d));
	// A default Dictionary has NIL values, and so does this one, so the value halves match
	// although the key types differ. is_same_typed needs both halves to match.
	EXPECT_TRUE(constructed.is_same_typed_value(Dictionary()));

	// clear keeps the types.
	names.clear();
	// Drops the report left by the refused object above, so the count below belongs to the write
	// after clear.
	capture.clear();
	// An int does not fit a StringName key. The write is reported and adds no entry, which shows
	// that the key type outlived clear.
	names[Variant(1)] = Variant();
	EXPECT_EQ(capture.count(), 1u);
	EXPECT_TRUE(names.is_empty());
}

// assign builds the whole result or none of it: one entry that cannot be converted must leave the
// target's old contents standing, even when earlier entries did convert.
TEST(TypedDictionary, AssignConvertsOrRefusesAsAWhole) {
	struct Case {
		const char *what;
		Dictionary target;
		Dictionary source;
		const char *result; // Null when the target must be unchanged.
		const char *error;	// Of the last report; empty when nothing is reported.
		const char *message;
	};
	Dictionary int_values = typed_dictionary(Variant::NIL, Variant::INT);
	int_values[Variant("k")] = Variant(1);
	Dictionary byte_values = typed_dictionary(Variant::NIL, Variant::PACKED_BYTE_ARRAY);
	byte_values[Variant("k")] = Variant(PackedByteArray());
	Dictionary float_keys = typed_dictionary(Variant::FLOAT, Variant::NIL);
	float_keys[Variant(2.5)] = Variant("x");
	// Keys 1 and 1.0 are two entries in the untyped source but both become int 1, and the later
	// value "second" wins. Vector2(1.5, -2.5) becomes (1, -2), so fractions are cut towards zero.
	// Some typed pairs are refused as whole dictionaries, naming both types; other failures name
	// the entry's own type.
	const Case cases[] = {
		{ "untyped takes every entry", Dictionary(), int_values, "{ \"k\": 1 }", "", "" },
		{ "int keys from floats and ints", typed_dictionary(Variant::INT, Variant::NIL), make_dictionary({ { Variant(2.0), Variant("a") }, { Variant(3), Variant("b") } }),
				"{ 2: \"a\", 3: \"b\" }", "", "" },
		{ "int keys refuse a String", typed_dictionary(Variant::INT, Variant::NIL), make_dictionary({ { Variant(1), Variant() }, { Variant("s"), Variant() } }), nullptr,
				"Method/function failed.", "Unable to convert key from \"String\" to \"int\"." },
		{ "keys converting to one key fold", typed_dictionary(Variant::INT, Variant::NIL), make_dictionary({ { Variant(1), Variant("first") }, { Variant(1.0), Variant("second") } }),
				"{ 1: \"second\" }", "", "" },
		{ "float keys into int keys", typed_dictionary(Variant::INT, Variant::NIL), float_keys, "{ 2: \"x\" }", "", "" },
		{ "int values refuse text", typed_dictionary(Variant::NIL, Variant::INT), make_dictionary({ { Variant("a"), Variant(1) }, { Variant("b"), Variant("two") } }), nullptr,
				"Method/function failed.", "Unable to convert value at key \"b\" from \"String\" to \"int\"." },
		{ "object values from int values", typed_dictionary(Variant::NIL, Variant::OBJECT), int_values, nullptr,
				"Method/function failed.", "Cannot assign contents of \"Dictionary[Nil, int]\" to \"Dictionary[Nil, Object]\"." },
		{ "int values from byte-array values", typed_dictionary(Variant::NIL, Variant::INT), byte_values, nullptr,
				"Method/function failed.", "Cannot assign contents of \"Dictionary[Nil, PackedByteArray]\" to \"Dictionary[Nil, int]\"." },
		{ "object keys refuse a number", typed_dictionary(Variant::OBJECT, Variant::NIL), make_dictionary({ { Variant(), Variant() }, { Variant(4), Variant() } }), nullptr,
				"Method/function failed.", "Unable to convert key from \"int\" to \"Object\"." },
		{ "vector values convert", typed_dictionary(Variant::NIL, Variant::VECTOR2I), make_dictionary({ { Variant("v"), Variant(Vector2(1.5, -2.5)) } }), "{ \"v\": (1, -2) }", "", "" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		// This is a second handle to the case's dictionary, not a copy, so the entry written below
		// also lands in the table. That does no harm because each case runs once.
		Dictionary target = c.target;
		// An Object key or value type would not accept the number 7, so those targets are left
		// unseeded.
		if (target.get_typed_value_builtin() != Variant::OBJECT && target.get_typed_key_builtin() != Variant::OBJECT) {
			target[Variant(7)] = Variant(7); // Must survive a refusal.
		}
		const std::string before = text_of(target);
		const std::string source_before = text_of(c.source);
		ErrorCapture capture;
		// For "int keys refuse a String", key 1 converts before "s" fails, yet the target must
		// still read { 7: 7 }. In successful cases the seeded 7 is gone, since assign replaces
		// entries and does not merge them.
		target.assign(c.source);
		EXPECT_EQ(text_of(target), c.result != nullptr ? std::string(c.result) : before);
		EXPECT_EQ(text_of(c.source), source_before);
		expect_last_report(capture, c.error, c.message);
	}

	// Taken entries are copies in the other's order: later changes stay apart.
	Dictionary source = make_dictionary({ { Variant("b"), Variant(1) }, { Variant("a"), Variant(2) } });
	Dictionary target = make_dictionary({ { Variant("z"), Variant(0) } });
	target.assign(source);
	source[Variant("c")] = Variant(3);
	// Changes are made on both sides after the assign: a key added to the source and one erased
	// from the target. Shared storage would show either change in both texts.
	target.erase(Variant("b"));
	EXPECT_EQ(text_of(target), "{ \"a\": 2 }");
	EXPECT_EQ(text_of(source), "{ \"b\": 1, \"a\": 2, \"c\": 3 }");
	target.assign(target); // Itself: nothing changes.
	EXPECT_EQ(text_of(target), "{ \"a\": 2 }");

	// A read-only dictionary is replaced without a report.
	Dictionary locked = make_dictionary({ { Variant(1), Variant(1) } });
	locked.make_read_only();
	ErrorCapture capture;
	// Read-only state makes set_typed refuse, as the first case above shows, but assign still
	// swaps in all three entries of the source.
	locked.assign(source);
	EXPECT_EQ(capture.count(), 0u);
	EXPECT_EQ(text_of(locked), "{ \"b\": 1, \"a\": 2, \"c\": 3 }");
}

TEST(TypedDictionary, TypedConstructorNeverSharesTheBase) {
	const Dictionary base = make_dictionary({ { Variant(1), Variant(1.5) } });
	// Even with types equal to the base's own, the constructor must make a new dictionary. Plain
	// copying would only add a handle, and writes through it would reach the base.
	const Dictionary same(base, Variant::NIL, StringName(), Variant(), Variant::NIL, StringName(), Variant());
	EXPECT_FALSE(same.is_same_instance(base));
	EXPECT_EQ(text_of(same), "{ 1: 1.5 }");

	// Both halves convert during construction: int key 1 becomes 1.0, and float value 1.5 is cut
	// to 1.
	const Dictionary converted(base, Variant::FLOAT, StringName(), Variant(), Variant::INT, StringName(), Variant());
	EXPECT_EQ(text_of(converted), "{ 1.0: 1 }");

	// A refused type leaves the new dictionary untyped, and assign then copies as is.
	ErrorCapture capture;
	// The class name "Node" is refused because the key type is INT. The single report shows that
	// the copying that follows adds none of its own, and value 1.5 arrives unconverted.
	const Dictionary untyped(base, Variant::INT, "Node", Variant(), Variant::NIL, StringName(), Variant());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().message, "Class names can only be set for type OBJECT.");
	EXPECT_FALSE(untyped.is_typed());
	EXPECT_EQ(text_of(untyped), "{ 1: 1.5 }");
}
