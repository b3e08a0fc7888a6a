/*
 * Pins down how Variants hash, compare, convert to bool and go back to their default. Equality
 * comes in several strengths, ==, !=, hash_compare() and identity_compare(), which part ways on
 * NaN, on text types and on shared bodies. The nesting tests build Arrays and Dictionaries that
 * reach the depth limit or hold themselves, compare and hash them, and count the reports in an
 * ErrorCapture. Plain Objects are freed by hand, and several checks depend on whether that has
 * happened yet.
 */
#include "core/variant/variant.h"

#include "core/templates/murmur3.h"
#include "core/variant/variant_internal.h"
#include "tests/core/variant/variant_test_helpers.h"
#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <limits>
#include <vector>

// The hashes are written out, so a change of algorithm fails here even if it stays consistent with
// itself. Values that compare equal need one hash, as 0.0 and -0.0 show. The reverse does not
// hold: NIL and false both give 0, and three of the empty packed arrays share the hash of 0.0.
TEST(VariantCompare, HashesOfFixedValues) {
	PackedByteArray abc;
	abc.push_back('a');
	abc.push_back('b');
	abc.push_back('c');
	const struct {
		Variant value;
		uint32_t hash;
	} cases[] = {
		{ Variant(), 0 },
		{ Variant(false), 0 },
		{ Variant(true), 1 },
		{ Variant(0), 0x2AEAA2AB },
		{ Variant(1), 0x15515FBC },
		{ Variant(1.0), 0xD7A42E45 },
		{ Variant(0.0), 0x208CCBEE },
		{ Variant(-0.0), 0x208CCBEE },
		{ Variant(Vector2(0, 0)), 0x1ECF8848 },
		{ Variant(Vector2(-0.0f, 0)), 0x1ECF8848 },
		{ Variant(abc), 0x1B2EB39B },
		{ Variant(PackedByteArray()), 0x208CCBEE },
		{ Variant(PackedInt32Array()), 0x208CCBEE },
		{ Variant(PackedFloat64Array()), 0x208CCBEE },
		{ Variant(PackedFloat32Array()), 0x3413905A },
		{ Variant(PackedVector3Array()), 0x7F07C65 },
		{ Variant(PackedStringArray()), 0x7F07C65 },
		{ Variant(Array()), hash_fmix32(1159132174u) },
		{ Variant(Dictionary()), 2697048408u },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(c.value.hash(), c.hash) << variant_test::text(c.value);
	}
	// A StringName hashes like the String of its text.
	EXPECT_EQ(Variant(StringName("a")).hash(), Variant("a").hash());
}

TEST(VariantCompare, StructuralEquality) {
	const double nan = std::numeric_limits<double>::quiet_NaN();
	const float nanf = std::numeric_limits<float>::quiet_NaN();
	EXPECT_FALSE(Variant(1) == Variant(1.0)); // Types differ.
	EXPECT_TRUE(Variant(0.0) == Variant(-0.0));
	EXPECT_TRUE(Variant(nan) == Variant(nan));
	// With the last argument false a bare NaN no longer matches itself, though == above says it
	// does. The flag does not reach into vectors: the NaN component in the Vector2 checks below
	// matches either way.
	EXPECT_FALSE(Variant(nan).hash_compare(Variant(nan), 0, false));
	EXPECT_TRUE(Variant(Vector2(nanf, 0)) == Variant(Vector2(nanf, 0)));
	EXPECT_TRUE(Variant(Vector2(nanf, 0)).hash_compare(Variant(Vector2(nanf, 0)), 0, false));
	EXPECT_FALSE(Variant("a") == Variant(StringName("a")));

	// Inside containers a NaN float equals nothing; NaN components still match.
	Array nan_a, nan_b;
	nan_a.push_back(Variant(nan));
	nan_b.push_back(Variant(nan));
	EXPECT_FALSE(Variant(nan_a) == Variant(nan_b));
	// Packed floats behave like vector components: their NaN elements match, where the same NaN in
	// an Array does not.
	PackedFloat32Array floats_a, floats_b;
	floats_a.push_back(nanf);
	floats_b.push_back(nanf);
	EXPECT_TRUE(Variant(floats_a) == Variant(floats_b));

	// Equal but separate containers are not identical; shared ones are.
	Array a, b;
	a.push_back(Variant(1));
	b.push_back(Variant(1));
	EXPECT_TRUE(Variant(a) == Variant(b));
	EXPECT_FALSE(Variant(a).identity_compare(Variant(b)));
	EXPECT_TRUE(Variant(a).identity_compare(Variant(a)));
	EXPECT_TRUE(Variant("x").identity_compare(Variant("x")));
	PackedByteArray bytes;
	// Wrapping a packed array makes a new holder each time, and identity is that of the holder.
	// Copying a Variant passes the holder on, which makes held and copy below identical.
	EXPECT_FALSE(Variant(bytes).identity_compare(Variant(bytes))); // Two holders.
	const Variant held(bytes);
	const Variant copy = held;
	EXPECT_TRUE(held.identity_compare(copy));

	// Objects compare by the live object they resolve to.
	Object *one = memnew(Object);
	Object *two = memnew(Object);
	const Variant v_one(one), v_two(two);
	EXPECT_TRUE(v_one == Variant(one));
	EXPECT_FALSE(v_one == v_two);
	memdelete(one);
	memdelete(two);
	// Neither Variant resolves to an object any more, so they are equal although made from
	// different objects. This has to come after both memdelete calls.
	EXPECT_TRUE(v_one == v_two); // Both freed.
}

// Zero means equal to the type's default, not made of zeros: Color(0, 0, 0, 1) is zero and
// Color(0, 0, 0, 0) is not. NaN is not zero, so it counts as true.
TEST(VariantCompare, ZeroValues) {
	Object *object = memnew(Object);
	const struct {
		Variant value;
		bool zero;
	} cases[] = {
		{ Variant(), true },
		{ Variant(false), true },
		{ Variant(-0.0), true },
		{ Variant(std::numeric_limits<double>::quiet_NaN()), false },
		{ Variant(""), true },
		{ Variant(Color(0, 0, 0, 1)), true },
		{ Variant(Color(0, 0, 0, 0)), false },
		{ Variant(Quaternion(0, 0, 0, 0)), false },
		{ Variant(Quaternion()), true },
		{ Variant(Transform3D()), true },
		{ Variant(Projection()), true },
		{ Variant(static_cast<Object *>(nullptr)), true },
		{ Variant(object), false },
		{ Variant(Callable()), true },
		{ Variant(Signal()), true },
		{ Variant(Array()), true },
		{ Variant(StringName()), true },
		{ Variant(NodePath("a")), false },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(c.value.is_zero(), c.zero) << variant_test::text(c.value);
		EXPECT_EQ(c.value.booleanize(), !c.zero);
	}
	// Freed after the loop, since a Variant whose object is gone would count as zero and fail its
	// row.
	memdelete(object);
}

TEST(VariantCompare, DeepNestingStopsAtTheLimit) {
	Array array;
	// Arrays share their body when copied, so the array now holds itself and the depth limit is
	// what ends the hash.
	array.push_back(Variant(array));
	ErrorCapture capture;
	(void)Variant(array).hash();
	// One element per level means one path down, hence one report.
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Max recursion reached");
	// Empties the body, which would otherwise keep itself alive through its own element.
	array.clear();
}

namespace {

// A value of every type that is not its type's default.
std::vector<Variant> one_of_each_type(Object *p_object) {
	PackedByteArray bytes;
	bytes.push_back(1);
	Array array;
	array.push_back(Variant(1));
	Dictionary dictionary;
	dictionary.set(Variant(1), Variant(2));
	// Position equals type: the reset test compares each entry's get_type() with its index, so a
	// new Variant type needs its value at the matching place. NIL is the exception to the rule
	// above, having no value but its default. The Object entry needs p_object alive to count as
	// non-zero.
	std::vector<Variant> values = {
		Variant(),
		Variant(true),
		Variant(7),
		Variant(2.5),
		Variant("text"),
		Variant(Vector2(1, 2)),
		Variant(Vector2i(1, 2)),
		Variant(Rect2(1, 2, 3, 4)),
		Variant(Rect2i(1, 2, 3, 4)),
		Variant(Vector3(1, 2, 3)),
		Variant(Vector3i(1, 2, 3)),
		Variant(Transform2D(Vector2(2, 0), Vector2(0, 2), Vector2(1, 1))),
		Variant(Vector4(1, 2, 3, 4)),
		Variant(Vector4i(1, 2, 3, 4)),
		Variant(Plane(Vector3(0, 1, 0), 2)),
		Variant(Quaternion(0, 0, 0.70710677f, 0.70710677f)),
		Variant(AABB(Vector3(1, 2, 3), Vector3(4, 5, 6))),
		Variant(Basis(2, 0, 0, 0, 2, 0, 0, 0, 2)),
		Variant(Transform3D(Basis(), Vector3(1, 2, 3))),
		Variant(Projection(Vector4(2, 0, 0, 0), Vector4(0, 2, 0, 0), Vector4(0, 0, 2, 0), Vector4(0, 0, 0, 1))),
		Variant(Color(1, 0, 0, 1)),
		Variant(StringName("name")),
		Variant(NodePath("a/b")),
		Variant(RID::from_uint64(5)),
		Variant(p_object),
		Variant(Callable(p_object, "method")),
		Variant(Signal(p_object, "changed")),
		Variant(dictionary),
		Variant(array),
		Variant(bytes),
		Variant(PackedInt32Array({ 1 })),
		Variant(PackedInt64Array({ 1 })),
		Variant(PackedFloat32Array({ 1 })),
		Variant(PackedFloat64Array({ 1 })),
		Variant(PackedStringArray({ String("a") })),
		Variant(PackedVector2Array({ Vector2(1, 1) })),
		Variant(PackedVector3Array({ Vector3(1, 1, 1) })),
		Variant(PackedColorArray({ Color(1, 1, 1, 1) })),
		Variant(PackedVector4Array({ Vector4(1, 1, 1, 1) })),
	};
	return values;
}

// Arrays nested p_depth levels deep, the innermost holding 1.
Array nested_arrays(int p_depth) {
	// This array is already level 1, so the loop adds p_depth - 1 wrappers: 3 gives [[[1]]], and 1
	// or less gives [1].
	Array inner;
	inner.push_back(Variant(1));
	for (int level = 1; level < p_depth; level++) {
		// Each level needs a fresh Array; since bodies are shared, reusing one would put it inside
		// itself.
		Array outer;
		outer.push_back(Variant(inner));
		inner = outer;
	}
	return inner;
}

} // namespace

TEST(VariantCompare, ZeroResetsEveryTypeToItsDefault) {
	Object *object = memnew(Object);
	std::vector<Variant> values = one_of_each_type(object);
	ASSERT_EQ(values.size(), size_t(Variant::VARIANT_MAX));
	for (int i = 0; i < Variant::VARIANT_MAX; i++) {
		Variant &value = values[i];
		ASSERT_EQ(value.get_type(), i);
		if (i != Variant::NIL) {
			EXPECT_FALSE(value.is_zero()) << variant_test::text(Variant::get_type_name(Variant::Type(i)));
		}
		value.zero();
		EXPECT_EQ(value.get_type(), i);
		EXPECT_TRUE(value.is_zero()) << variant_test::text(Variant::get_type_name(Variant::Type(i)));
	}
	memdelete(object);

	// Defaults that are not all zeros.
	Variant color(Color(0.5f, 0.5f, 0.5f, 0.5f));
	color.zero();
	EXPECT_TRUE(color == Variant(Color(0, 0, 0, 1)));
	Variant quaternion(Quaternion(1, 2, 3, 4));
	// A reset to four zeros would fail here, as the default has a w of 1.
	quaternion.zero();
	EXPECT_TRUE(quaternion == Variant(Quaternion()));
	Variant transform(Transform3D(Basis(), Vector3(1, 2, 3)));
	transform.zero();
	EXPECT_TRUE(transform == Variant(Transform3D()));

	// Shared values: the zeroed Variant gets a new empty one, the others keep theirs.
	Array array;
	array.push_back(Variant(1));
	Variant first(array);
	const Variant second = first;
	first.zero();
	EXPECT_TRUE(VariantInternal::get_array(&first)->is_empty());
	EXPECT_EQ(VariantInternal::get_array(&second)->size(), 1);
	Variant packed(PackedInt32Array({ 1, 2 }));
	const Variant packed_copy = packed;
	packed.zero();
	EXPECT_TRUE(VariantInternal::get_packed_array<int32_t>(&packed)->is_empty());
	EXPECT_EQ(VariantInternal::get_packed_array<int32_t>(&packed_copy)->size(), 2);
	// zero() put in a new holder instead of emptying the shared one, so the identity is gone.
	EXPECT_FALSE(packed.identity_compare(packed_copy));
}

// != is not the negation of ==: for NaN both are true, as the last check shows beside the table.
// Replacing one by the negated other changes the result for NaN.
TEST(VariantCompare, NotEqual) {
	const double nan = std::numeric_limits<double>::quiet_NaN();
	const struct {
		Variant a;
		Variant b;
		bool not_equal;
	} cases[] = {
		{ Variant(1), Variant(1.0), true }, // Types differ, whatever the values.
		{ Variant(), Variant(false), true },
		{ Variant("a"), Variant(StringName("a")), true },
		{ Variant(1), Variant(1), false },
		{ Variant(1), Variant(2), true },
		{ Variant(0.0), Variant(-0.0), false },
		{ Variant(nan), Variant(nan), true }, // Unlike ==.
		{ Variant("a"), Variant("a"), false },
		{ Variant(Vector2(1, 2)), Variant(Vector2(1, 3)), true },
		{ Variant(Array()), Variant(Array()), false },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(c.a != c.b, c.not_equal) << variant_test::text(c.a) << " != " << variant_test::text(c.b);
	}
	EXPECT_TRUE(Variant(nan) == Variant(nan));
}

TEST(VariantCompare, StringLikeKeys) {
	const Variant text("a");
	const Variant name(StringName("a"));
	// hash_compare() tells the two text types apart; StringLikeVariantComparator does not,
	// whichever comes first. It loosens nothing for numbers: 1 and 1.0 stay different.
	EXPECT_FALSE(text.hash_compare(name));
	EXPECT_TRUE(StringLikeVariantComparator::compare(text, name));
	EXPECT_TRUE(StringLikeVariantComparator::compare(name, text));
	EXPECT_FALSE(StringLikeVariantComparator::compare(text, Variant(StringName("b"))));
	EXPECT_FALSE(StringLikeVariantComparator::compare(Variant(1), Variant(1.0)));
	// Keys that compare equal need equal hashes, or a Dictionary could miss an entry stored under
	// the other text type.
	EXPECT_EQ(text.hash(), name.hash());

	Dictionary dictionary;
	dictionary.set(text, Variant(1));
	dictionary.set(name, Variant(2));
	EXPECT_EQ(dictionary.size(), 1);
	EXPECT_TRUE(dictionary.has(name));
}

TEST(VariantCompare, FreedObjectsAreZeroButNotNull) {
	Object *object = memnew(Object);
	const Variant held(object);
	EXPECT_FALSE(held.is_null());
	EXPECT_FALSE(held.is_zero());
	memdelete(object);
	// is_null() does not ask whether the object still lives; is_zero() does, so its answer changes
	// with the memdelete.
	EXPECT_FALSE(held.is_null());
	EXPECT_TRUE(held.is_zero());
	EXPECT_TRUE(Variant(static_cast<Object *>(nullptr)).is_null());
	// An int is null here as well, so is_null() is no test for NIL.
	EXPECT_TRUE(Variant(1).is_null());

	variant_test::Counted *counted = memnew(variant_test::Counted);
	const Variant counted_variant(counted);
	EXPECT_TRUE(counted_variant.is_ref_counted());
	EXPECT_FALSE(held.is_ref_counted());
	EXPECT_TRUE(Variant(Array()).is_shared());
	EXPECT_FALSE(Variant(PackedByteArray()).is_shared());
	EXPECT_TRUE(Variant::is_type_shared(Variant::DICTIONARY));
	EXPECT_FALSE(Variant::is_type_shared(Variant::STRING));
}

TEST(VariantCompare, HashChainsFollowTheStoredOrder) {
	// One-word steps of the listed words on the seed, then the finaliser.
	auto chain = [](std::initializer_list<uint32_t> p_words) {
		uint32_t h = HASH_MURMUR3_SEED;
		for (const uint32_t word : p_words) {
			h = hash_murmur3_one_32(word, h);
		}
		return hash_fmix32(h);
	};
	auto f = [](float p_value) { return hash_float_word(p_value); };
	const Basis basis(1, 2, 3, 4, 5, 6, 7, 8, 9); // Row by row.
	EXPECT_EQ(Variant(basis).hash(), chain({ f(1), f(2), f(3), f(4), f(5), f(6), f(7), f(8), f(9) }));
	EXPECT_EQ(Variant(Transform3D(basis, Vector3(10, 11, 12))).hash(),
			chain({ f(1), f(2), f(3), f(4), f(5), f(6), f(7), f(8), f(9), f(10), f(11), f(12) }));
	const Projection projection(Vector4(1, 2, 3, 4), Vector4(5, 6, 7, 8), Vector4(9, 10, 11, 12), Vector4(13, 14, 15, 16));
	EXPECT_EQ(Variant(projection).hash(), chain({ f(1), f(2), f(3), f(4), f(5), f(6), f(7), f(8), f(9), f(10), f(11), f(12), f(13), f(14), f(15), f(16) }));
	EXPECT_EQ(Variant(Rect2i(1, -2, 3, 4)).hash(), chain({ 1, uint32_t(-2), 3, 4 }));
	// The component -0.0f enters as the word 0, which keeps its hash the same as that of 0.0f.
	EXPECT_EQ(Variant(Color(1, 0.5f, -0.0f, 1)).hash(), chain({ f(1), f(0.5f), 0, f(1) }));
	EXPECT_EQ(Variant(PackedStringArray({ String("a"), String("bc") })).hash(), chain({ String("a").hash(), String("bc").hash() }));
	EXPECT_EQ(Variant(PackedVector2Array({ Vector2(1, 2), Vector2(3, 4) })).hash(), chain({ f(1), f(2), f(3), f(4) }));
	// Doubles go in as whole 64-bit steps, and -0.0 becomes the 64-bit word 0.
	EXPECT_EQ(Variant(PackedFloat64Array({ 1.0, -0.0 })).hash(), hash_fmix32(hash_murmur3_one_64(0, hash_murmur3_one_double(1.0))));
	// The hash needs the ID alone, not a live object. The name's hash is the start value, the ID
	// is one 64-bit step on it, and no finaliser follows.
	const Signal signal(ObjectID(uint64_t(0x123456789)), StringName("changed"));
	EXPECT_EQ(Variant(signal).hash(), hash_murmur3_one_64(0x123456789, String("changed").hash()));
	EXPECT_EQ(Variant(NodePath()).hash(), 0u);
	EXPECT_EQ(Variant(StringName()).hash(), String().hash());
}

TEST(VariantCompare, NestingLimitsOfComparisonAndHash) {
	ErrorCapture capture;
	// In a comparison each level of arrays adds 2 to the count: the 51st level passes 100.
	EXPECT_TRUE(Variant(nested_arrays(50)) == Variant(nested_arrays(50)));
	EXPECT_EQ(capture.count(), 0u);
	// A comparison cut short still answers true, so the report is the one sign that it did not
	// reach the bottom.
	EXPECT_TRUE(Variant(nested_arrays(51)) == Variant(nested_arrays(51)));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Max recursion reached");
	capture.clear();

	// In a hash each level adds 1: the 102nd level passes 100 and hashes to 0.
	(void)Variant(nested_arrays(101)).hash();
	EXPECT_EQ(capture.count(), 0u);
	(void)Variant(nested_arrays(102)).hash();
	EXPECT_EQ(capture.count(), 1u);
}

TEST(VariantCompare, SelfContainingContainersStop) {
	ErrorCapture capture;
	Array a, b;
	a.push_back(Variant(a));
	b.push_back(Variant(b));
	EXPECT_TRUE(Variant(a) == Variant(b)); // Equal at the limit.
	EXPECT_EQ(capture.count(), 1u);
	EXPECT_TRUE(Variant(a) == Variant(a)); // One body: equal at once.
	EXPECT_EQ(capture.count(), 1u);
	capture.clear();
	// Each of the two hashes reports once, hence 2. They agree because both walk the same shape
	// down to the limit.
	EXPECT_EQ(Variant(a).hash(), Variant(b).hash());
	EXPECT_EQ(capture.count(), 2u);
	capture.clear();

	Dictionary d, e;
	d.set(Variant("self"), Variant(d));
	e.set(Variant("self"), Variant(e));
	EXPECT_TRUE(Variant(d) == Variant(e));
	EXPECT_EQ(capture.count(), 1u);
	capture.clear();
	EXPECT_EQ(Variant(d).hash(), Variant(e).hash());
	EXPECT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.last().error, "Max recursion reached");

	// An array and a dictionary holding each other.
	capture.clear();
	Array ring;
	Dictionary holder;
	holder.set(Variant(1), Variant(ring));
	// holder took ring while it was empty, but shares its body, so it sees this element and the
	// cycle closes.
	ring.push_back(Variant(holder));
	(void)Variant(ring).hash();
	EXPECT_EQ(capture.count(), 1u);

	// Break the cycles, or the bodies would keep each other alive.
	a.clear();
	b.clear();
	d.clear();
	e.clear();
	// Clearing one side is enough: holder still refers to ring, but ring no longer refers back.
	ring.clear();
}
