// Indexed access: the three forms agree over every type that has it, the index rules (wrap
// for sequences, none for fixed-size values), the conversions and refusals of writes, and the
// pointer forms staying inside the value when given a bad index.

#include "core/variant/variant_setget.h"

#include "core/object/property_info.h"
#include "tests/core/variant/container_test_helpers.h"
#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

namespace variant_setget_indexed_test {
namespace {

// A value of every type with indexed access; the sequences hold three elements.
std::vector<Variant> indexed_bases() {
	PackedByteArray bytes;
	PackedInt32Array ints;
	PackedInt64Array longs;
	PackedFloat32Array floats;
	PackedFloat64Array doubles;
	PackedStringArray strings;
	PackedVector2Array v2s;
	PackedVector3Array v3s;
	PackedColorArray colors;
	PackedVector4Array v4s;
	for (int i = 0; i < 3; i++) {
		// The values sit where a wrong width or sign would show: bytes 250 to 252 need the upper
		// half of a byte, the 64-bit integers 2^40 to 2^42 do not fit 32 bits, and 0.1 + i loses
		// digits if it passes through a float.
		bytes.push_back(uint8_t(250 + i));
		ints.push_back(-1 - i);
		longs.push_back(int64_t(1) << (40 + i));
		floats.push_back(0.5f + i);
		doubles.push_back(0.1 + i);
		strings.push_back(String::num_int64(i));
		v2s.push_back(Vector2(i, 1));
		v3s.push_back(Vector3(i, 1, 2));
		colors.push_back(Color(0, 0, float(i) / 4));
		v4s.push_back(Vector4(i, 1, 2, 3));
	}
	// The Dictionary is keyed 0, 1 and 2 because the walk over these values runs from index 0 to
	// size - 1, and a Dictionary looks the index up as a key.
	return {
		Vector2(1, 2), Vector2i(1, -2), Vector3(1, 2, 3), Vector3i(1, 2, 3), Vector4(1, 2, 3, 4), Vector4i(1, 2, 3, 4),
		Quaternion(0.1f, 0.2f, 0.3f, 0.4f), Color(0.1f, 0.2f, 0.3f, 0.4f), Transform2D(1, 2, 3, 4, 5, 6),
		Basis(Vector3(1, 2, 3), Vector3(4, 5, 6), Vector3(7, 8, 9)), Projection(), "abc",
		container_test::make_array({ 1, "two", Vector2() }), container_test::make_dictionary({ { 0, "a" }, { 1, "b" }, { 2, "c" } }),
		bytes, ints, longs, floats, doubles, strings, v2s, v3s, colors, v4s
	};
}

// Takes the checked form as the reference, since it reports valid and oob, and holds the validated
// and pointer forms to its result, first for reading and then for writing.
TEST(VariantSetgetIndexed, EveryTypeAgreesInItsThreeForms) {
	for (const Variant &base : indexed_bases()) {
		const Variant::Type type = base.get_type();
		SCOPED_TRACE(Variant::get_type_name(type).utf8().get_data());
		const Variant::Type element_type = Variant::get_indexed_element_type(type);
		const int64_t count = int64_t(base.get_indexed_size());
		// With a count of 0 the loop below would pass without testing anything, and with 1 the
		// element written back would be the one already there.
		ASSERT_GE(count, 2);
		for (int64_t index = 0; index < count; index++) {
			// Both flags start at the opposite of what is expected, so a getter that leaves them
			// alone fails.
			bool valid = false;
			bool oob = true;
			const Variant checked = base.get_indexed(index, valid, oob);
			ASSERT_TRUE(valid);
			ASSERT_FALSE(oob);
			// NIL as the element type means that elements may be of different types, so there is
			// no single type to compare with.
			if (element_type != Variant::NIL) {
				ASSERT_EQ(checked.get_type(), element_type);
			}
			Variant validated;
			Variant::get_member_validated_indexed_getter(type)(&base, index, &validated, &oob);
			EXPECT_EQ(validated, checked);

			// The pointer form: an element of the element type, or a whole Variant.
			Variant bare = checked;
			void *bare_ptr = element_type == Variant::NIL ? static_cast<void *>(&bare) : VariantInternal::get_opaque_pointer(&bare);
			Variant::get_member_ptr_indexed_getter(type)(VariantInternal::get_opaque_pointer(const_cast<Variant *>(&base)), index, bare_ptr);
			EXPECT_EQ(bare, checked);

			// Writing the element at the other end back through each form changes the same way.
			const Variant other = base.get_indexed(count - 1 - index, valid, oob);
			// The three writes need copies of their own. An Array or Dictionary is shared between
			// Variants, so writing to base itself would spoil the later indices.
			Variant by_checked = base.duplicate(true);
			by_checked.set_indexed(index, other, valid, oob);
			EXPECT_TRUE(valid);
			Variant by_validated = base.duplicate(true);
			Variant::get_member_validated_indexed_setter(type)(&by_validated, index, &other, &oob);
			EXPECT_FALSE(oob);
			Variant by_pointer = base.duplicate(true);
			Variant other_bare = other;
			void *other_ptr = element_type == Variant::NIL ? static_cast<void *>(&other_bare) : VariantInternal::get_opaque_pointer(&other_bare);
			Variant::get_member_ptr_indexed_setter(type)(VariantInternal::get_opaque_pointer(&by_pointer), index, other_ptr);
			// Reading back shows that the checked write landed. The other two are then compared as
			// whole values, which also catches a write that touched a neighbouring element.
			EXPECT_EQ(by_checked.get_indexed(index, valid, oob), other);
			EXPECT_EQ(by_validated, by_checked);
			EXPECT_EQ(by_pointer, by_checked);
		}
	}
}

TEST(VariantSetgetIndexed, IndexRulesWrapSequencesOnly) {
	struct Case {
		Variant base;
		int64_t index;
		Variant expected; // NIL: out of bounds.
	};
	// A negative index on a sequence has the size added once: -1 on "abc" becomes 3 - 1 = 2, while
	// -4 becomes -1 and stays out of bounds. Vector2 refuses -1, and a Dictionary finds the entry
	// stored under the key -1.
	const Case cases[] = {
		{ "abc", -1, "c" },
		{ "abc", -4, Variant() },
		{ "abc", 3, Variant() },
		{ Vector2(1, 2), -1, Variant() },
		{ Vector2(1, 2), 1, 2.0 },
		{ container_test::make_array({ 1, 2 }), -2, 1 },
		{ PackedByteArray(), 0, Variant() },
		{ container_test::make_dictionary({ { 4, "x" } }), 5, Variant() },
		{ container_test::make_dictionary({ { -1, "x" } }), -1, "x" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(String(c.base).utf8().get_data() + std::string(" at ") + std::to_string(c.index));
		bool valid = false;
		bool oob = false;
		Variant value = c.base.get_indexed(c.index, valid, oob);
		EXPECT_EQ(value, c.expected);
		// NIL doubles as the mark for out of bounds, so a row here cannot expect a stored null.
		EXPECT_EQ(oob, c.expected.get_type() == Variant::NIL);
		EXPECT_EQ(valid, !oob);
	}
	bool valid = true;
	bool oob = true;
	// An int has no indexed access, which is told apart from a bad index: valid and oob both come
	// back false. They start true so that an untouched flag fails.
	EXPECT_EQ(Variant(5).get_indexed(0, valid, oob).get_type(), Variant::NIL);
	EXPECT_FALSE(valid);
	EXPECT_FALSE(oob);
}

TEST(VariantSetgetIndexed, WritesConvertOrRefuse) {
	struct Case {
		Variant base;
		int64_t index;
		Variant value;
		Variant after; // NIL: refused (valid false), unless oob.
		bool oob;
	};
	PackedByteArray bytes;
	bytes.resize(1);
	PackedByteArray bytes_44 = bytes;
	// Numbers keep their low eight bits: 300 - 256 = 44, and 300.9 is first cut to 300. In the
	// same way -1 becomes 255.
	bytes_44.set(0, 44);
	PackedByteArray bytes_255 = bytes;
	bytes_255.set(0, 255);
	PackedInt64Array longs;
	longs.push_back(0);
	PackedInt64Array longs_min = longs;
	// 1e300 is far above the int64 range, and the expected result is the minimum, not the maximum.
	longs_min.set(0, INT64_MIN);
	const Basis basis;
	// A String takes the first character of the value, so "xyz" at 1 gives "axc", and an empty
	// value removes the character. The last two rows fix the order of checks: an int for an empty
	// PackedStringArray is refused for its type with oob false, and a String gets as far as the
	// index.
	const Case cases[] = {
		{ Vector2i(), 0, 2.7, Vector2i(2, 0), false },
		{ Vector2i(), 0, -2.7, Vector2i(-2, 0), false },
		{ Vector2i(), 2, 1, Variant(), true },
		{ Vector2(), 0, "1", Variant(), false },
		{ bytes, 0, 300, bytes_44, false },
		{ bytes, 0, -1, bytes_255, false },
		{ bytes, -1, 300.9, bytes_44, false },
		{ longs, 0, 1e300, longs_min, false },
		{ "abc", 1, "xyz", "axc", false },
		{ "abc", 1, "", "ac", false },
		{ "abc", 1, 5, Variant(), false },
		{ "abc", 3, "x", Variant(), true },
		{ basis, 0, 1, Variant(), false },
		{ basis, 3, Vector3(), Variant(), true },
		{ PackedStringArray(), 0, 1, Variant(), false },
		{ PackedStringArray(), 0, "x", Variant(), true },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(String(c.base).utf8().get_data() + std::string(" at ") + std::to_string(c.index) + " = " + String(c.value).utf8().get_data());
		// The write goes to a copy because the row's base is needed unchanged for the comparison
		// below.
		Variant target = c.base.duplicate();
		bool valid = false;
		bool oob = false;
		target.set_indexed(c.index, c.value, valid, oob);
		EXPECT_EQ(oob, c.oob);
		// valid is false for a refused value and for a bad index alike; oob is what separates the
		// two.
		EXPECT_EQ(valid, c.after.get_type() != Variant::NIL);
		// A write that fails must leave the value exactly as it was.
		EXPECT_EQ(target, c.after.get_type() != Variant::NIL ? c.after : c.base);
	}
}

TEST(VariantSetgetIndexed, ContainerWritesReportTheirRefusals) {
	bool valid = true;
	bool oob = false;
	Array frozen = container_test::make_array({ 1 });
	frozen.make_read_only();
	Variant read_only = frozen;
	// A read-only Array answers with oob set, although index 0 exists. The Variant shares its
	// elements with frozen, so looking at frozen[0] shows whether the write got through.
	read_only.set_indexed(0, 2, valid, oob);
	EXPECT_FALSE(valid);
	EXPECT_TRUE(oob);
	EXPECT_EQ(frozen[0], Variant(1));

	// A typed array refusing the value is a failure, reported once by the type check.
	Array ints = container_test::typed_array(Variant::INT);
	ints.push_back(1);
	Variant typed = ints;
	ErrorCapture errors;
	typed.set_indexed(0, "text", valid, oob);
	EXPECT_FALSE(valid);
	EXPECT_FALSE(oob);
	EXPECT_EQ(ints[0], Variant(1));
	EXPECT_EQ(errors.count(), 1u);
	typed.set_indexed(0, 7, valid, oob);
	EXPECT_TRUE(valid);
	EXPECT_EQ(ints[0], Variant(7));

	// The typed array's report is dropped here so that the count below covers the Dictionary
	// writes alone.
	errors.clear();
	Variant dictionary = Dictionary();
	// A missing key is inserted, so unlike on an Array this is neither invalid nor out of bounds.
	dictionary.set_indexed(5, "five", valid, oob);
	EXPECT_TRUE(valid);
	EXPECT_FALSE(oob);
	EXPECT_EQ(dictionary.get_indexed(5, valid, oob), Variant("five"));
	Dictionary frozen_dictionary;
	frozen_dictionary.make_read_only();
	Variant read_only_dictionary = frozen_dictionary;
	read_only_dictionary.set_indexed(5, "five", valid, oob);
	EXPECT_FALSE(valid);
	EXPECT_TRUE(oob);
	EXPECT_EQ(errors.count(), 1u); // The dictionary's own report.

	// The size entries answer the element counts, the Array's included.
	EXPECT_EQ(Variant(container_test::make_array({ 1, 2, 3, 4 })).get_indexed_size(), 4u);
	EXPECT_EQ(Variant("hello").get_indexed_size(), 5u);
	// The size is the number of indexable elements: 4 for a Projection, though a 4x4 matrix holds
	// 16 numbers, and 0 for a type without indexed access.
	EXPECT_EQ(Variant(Projection()).get_indexed_size(), 4u);
	EXPECT_EQ(Variant(5).get_indexed_size(), 0u);
}

// The pointer forms have no valid or oob flag. A bad index shows as a captured error and a
// destination that keeps the value it was given beforehand.
TEST(VariantSetgetIndexed, PointerFormsStayInsideTheValue) {
	ErrorCapture errors;
	const Vector2 vector(1, 2);
	// Numbers cross the pointer form at the width a Variant holds: a double for a Vector2
	// component, an int64_t for a PackedInt32Array element. A narrower variable would be overrun
	// by the getter.
	double component = 9;
	Variant::get_member_ptr_indexed_getter(Variant::VECTOR2)(&vector, 2, &component);
	Variant::get_member_ptr_indexed_getter(Variant::VECTOR2)(&vector, -1, &component);
	EXPECT_EQ(component, 9);
	PackedInt32Array ints;
	ints.push_back(1);
	int64_t element = 9;
	Variant::get_member_ptr_indexed_setter(Variant::PACKED_INT32_ARRAY)(&ints, 1, &element);
	// With one element, -2 wraps to -1 and is still outside.
	Variant::get_member_ptr_indexed_getter(Variant::PACKED_INT32_ARRAY)(&ints, -2, &element);
	EXPECT_EQ(element, 9);
	EXPECT_EQ(ints.size(), 1);
	String text = "a";
	String character = "z";
	Variant::get_member_ptr_indexed_getter(Variant::STRING)(&text, 1, &character);
	EXPECT_EQ(character, "z");
	const Dictionary dictionary;
	Variant value = 9;
	// Reading an absent key is reported here as a bad index.
	Variant::get_member_ptr_indexed_getter(Variant::DICTIONARY)(&dictionary, 3, &value);
	EXPECT_EQ(value, Variant(9));
	// Two reports come from the Vector2, two from the PackedInt32Array, and one each from the
	// String and the Dictionary.
	EXPECT_EQ(errors.count(), 6u);

	// Wrapping applies to sequences, also in the pointer form.
	Variant::get_member_ptr_indexed_getter(Variant::PACKED_INT32_ARRAY)(&ints, -1, &element);
	EXPECT_EQ(element, 1);
}

TEST(VariantSetgetIndexed, TableQueries) {
	EXPECT_EQ(Variant::get_indexed_element_type(Variant::PACKED_COLOR_ARRAY), Variant::COLOR);
	// An Array has no fixed element type and answers NIL. The usage flag checked next says that
	// this NIL stands for a Variant of whatever type.
	EXPECT_EQ(Variant::get_indexed_element_type(Variant::ARRAY), Variant::NIL);
	EXPECT_EQ(Variant::get_indexed_element_usage(Variant::ARRAY), uint32_t(PROPERTY_USAGE_NIL_IS_VARIANT));
	EXPECT_EQ(Variant::get_indexed_element_usage(Variant::DICTIONARY), uint32_t(PROPERTY_USAGE_DEFAULT));
	// A valid type without indexed access gives a null function, so callers must test the pointer
	// before calling it.
	EXPECT_EQ(Variant::get_member_ptr_indexed_getter(Variant::RECT2), nullptr);
	ErrorCapture errors;
	// VARIANT_MAX is one past the last type and is also the answer for a type out of range, which
	// keeps it distinct from the NIL of an Array.
	EXPECT_EQ(Variant::get_indexed_element_type(Variant::VARIANT_MAX), Variant::VARIANT_MAX);
	container_test::expect_one_report(errors, "Index p_type = 39 is out of bounds (Variant::VARIANT_MAX = 39).", "");
	errors.clear();
	EXPECT_EQ(Variant::get_member_validated_indexed_setter(Variant::Type(-3)), nullptr);
	EXPECT_EQ(errors.count(), 1u);
}

} // namespace
} // namespace variant_setget_indexed_test
