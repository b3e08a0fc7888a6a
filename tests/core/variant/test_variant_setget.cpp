// Named members of the value types (their conversions and computed views, the three forms
// agreeing), the by-name entry points on objects, dictionaries and built-in methods, keyed
// access, and the generic get and set choosing between the kinds.

#include "core/variant/variant_setget.h"

#include "core/object/object.h"
#include "core/object/property_info.h"
#include "tests/core/variant/container_test_helpers.h"
#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace variant_setget_test {
namespace {

// A value of each member type, different from the types' defaults.
Variant setget_sample(Variant::Type p_type) {
	// The switch is on the type of the member, not of its owner. The INT sample is 2^32 + 5, so a
	// member stored in 32 bits ends up with 5 in every form of the write.
	switch (p_type) {
		case Variant::FLOAT:
			return 0.25;
		case Variant::INT:
			return int64_t(4294967301); // Low 32 bits: 5.
		case Variant::VECTOR2:
			return Vector2(3, -4);
		case Variant::VECTOR2I:
			return Vector2i(3, -4);
		case Variant::VECTOR3:
			return Vector3(1, 2, 3);
		case Variant::VECTOR4:
			return Vector4(1, 2, 3, 4);
		case Variant::BASIS:
			return Basis(Vector3(0, 1, 0), Vector3(1, 0, 0), Vector3(0, 0, 2));
		default:
			return Variant();
	}
}

// Vector components differ from each other, so a getter that reads the wrong one gives a wrong
// value. Types without a case come back as NIL, which lists no members, and the test's inner loop
// is then skipped.
Variant setget_base(Variant::Type p_type) {
	switch (p_type) {
		case Variant::VECTOR2:
			return Vector2(1.5, 2);
		case Variant::VECTOR2I:
			return Vector2i(1, 2);
		case Variant::VECTOR3:
			return Vector3(1, 2, 3);
		case Variant::VECTOR3I:
			return Vector3i(1, 2, 3);
		case Variant::VECTOR4:
			return Vector4(1, 2, 3, 4);
		case Variant::VECTOR4I:
			return Vector4i(1, 2, 3, 4);
		case Variant::RECT2:
			return Rect2(1, 2, 3, 4);
		case Variant::RECT2I:
			return Rect2i(1, 2, 3, 4);
		case Variant::AABB:
			return ::AABB(Vector3(1, 2, 3), Vector3(4, 5, 6));
		case Variant::TRANSFORM2D:
			return Transform2D(1, 2, 3, 4, 5, 6);
		case Variant::PLANE:
			return Plane(Vector3(1, 0, 0), 2);
		case Variant::QUATERNION:
			return Quaternion(0.1f, 0.2f, 0.3f, 0.9f);
		case Variant::BASIS:
			return Basis();
		case Variant::TRANSFORM3D:
			return Transform3D(Basis(), Vector3(7, 8, 9));
		case Variant::PROJECTION:
			return Projection();
		case Variant::COLOR:
			return Color(0.2f, 0.4f, 0.6f, 0.8f);
		default:
			return Variant();
	}
}

// The bare form of a member value as the pointer entries exchange it.
struct SetgetBare {
	alignas(16) uint8_t bytes[sizeof(Projection)] = {};
};

// Takes the member names from each type's own property list and runs every one through the
// checked, validated and pointer entries. The checked result is the reference that the other two
// must match, for reads and for writes.
TEST(VariantSetget, EveryMemberAgreesInItsThreeForms) {
	int members = 0;
	for (int t = 0; t < Variant::VARIANT_MAX; t++) {
		const Variant::Type type = Variant::Type(t);
		List<PropertyInfo> list;
		setget_base(type).get_property_list(&list);
		for (const PropertyInfo &property : list) {
			SCOPED_TRACE(std::string(Variant::get_type_name(type).utf8().get_data()) + "." + property.name.utf8().get_data());
			members++;
			const StringName name = property.name;
			const Variant::Type member_type = Variant::get_member_type(type, name);
			ASSERT_EQ(member_type, property.type);
			ASSERT_TRUE(Variant::has_member(type, name));

			// Reads: checked, validated into a result of the member type, pointer.
			const Variant base = setget_base(type);
			bool valid = false;
			const Variant checked = base.get_named(name, valid);
			ASSERT_TRUE(valid);
			ASSERT_EQ(checked.get_type(), member_type);
			// The validated getter expects a result that already has the member type, so it is
			// prepared before the call.
			Variant validated = VariantInternal::new_owning_default(member_type);
			VariantInternal::retype(&validated, member_type);
			Variant::get_member_validated_getter(type, name)(&base, &validated);
			EXPECT_EQ(validated, checked);
			Variant bare_result = checked; // Same type: the pointer entry overwrites its payload.
			VariantInternal::retype(&bare_result, member_type);
			// The pointer entries get bare payload addresses with no type tag. They cannot check
			// anything, so both sides must already hold exactly the right types.
			Variant::get_member_ptr_getter(type, name)(VariantInternal::get_opaque_pointer(&base), VariantInternal::get_opaque_pointer(&bare_result));
			EXPECT_EQ(bare_result, checked);
			// The checked getter may write over its own base.
			Variant aliased = base;
			// Base and result are the same Variant here, so the getter must finish reading the
			// base before it stores the result, for example when a Vector2 is replaced by its own
			// x.
			variant_setget_internal::find_member(type, name)->getter(&aliased, &aliased);
			EXPECT_EQ(aliased, checked);

			// Writes of the sample value: the three forms leave the same base.
			const Variant value = setget_sample(member_type);
			// Each form writes to its own copy of the base, so no write can hide the result of
			// another.
			Variant by_checked = base;
			by_checked.set_named(name, value, valid);
			EXPECT_TRUE(valid);
			Variant by_validated = base;
			Variant::get_member_validated_setter(type, name)(&by_validated, &value);
			Variant by_pointer = base;
			Variant::get_member_ptr_setter(type, name)(VariantInternal::get_opaque_pointer(&by_pointer), VariantInternal::get_opaque_pointer(const_cast<Variant *>(&value)));
			EXPECT_EQ(by_validated, by_checked);
			EXPECT_EQ(by_pointer, by_checked);

			// A String is refused by every member and changes nothing.
			Variant refused = base;
			// The text 3 looks like a number, but strings are not converted on a member write.
			refused.set_named(name, "3", valid);
			EXPECT_FALSE(valid);
			EXPECT_EQ(refused, base);
		}
	}
	// The total guards against an empty property list, which would let the loops pass without
	// checking anything. Adding or removing a member changes it; Color alone supplies 14.
	EXPECT_EQ(members, 62);
}

TEST(VariantSetget, MemberWritesConvertAndComputedMembersFollowTheirRules) {
	bool valid = false;
	Variant v2i = Vector2i();
	struct Case {
		Variant value;
		int32_t stored;
	};
	// Floats are cut toward zero, so 7.9 gives 7 and -7.9 gives -7. An integer keeps its low 32
	// bits, so 2^32 + 5 gives 5. A float out of range and NaN both give INT32_MIN, and all of
	// these writes still count as valid.
	const Case int_cases[] = { { 7.9, 7 }, { -7.9, -7 }, { int64_t(4294967301), 5 }, { 1e300, INT32_MIN }, { NAN, INT32_MIN } };
	for (const Case &c : int_cases) {
		v2i.set_named("y", c.value, valid);
		EXPECT_TRUE(valid);
		EXPECT_EQ(VariantInternal::get_vector2i(&v2i)->y, c.stored);
	}
	Variant v2 = Vector2();
	// An integer is accepted by a float member and stored as 7.0.
	v2.set_named("y", 7, valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(v2, Variant(Vector2(0, 7)));

	// No conversion between float and integer vectors.
	Variant rect = Rect2(1, 2, 3, 4);
	rect.set_named("size", Vector2i(1, 1), valid);
	EXPECT_FALSE(valid);
	// The end is position plus size, (1 + 3, 2 + 4), which also shows that the refused write left
	// the size alone.
	EXPECT_EQ(rect.get_named("end", valid), Variant(Vector2(4, 6)));
	rect.set_named("end", Vector2(10, 10), valid);
	// Writing the end keeps the position and changes the size: (10 - 1, 10 - 2) is (9, 8).
	EXPECT_EQ(rect, Variant(Rect2(1, 2, 9, 8)));
	Variant recti = Rect2i(2147483647, 0, 1, 0);
	// Integer ends wrap around: 2147483647 + 1 becomes INT32_MIN.
	EXPECT_EQ(recti.get_named("end", valid), Variant(Vector2i(INT32_MIN, 0)));

	Variant plane = Plane(Vector3(1, 0, 0), 2);
	// The normal shares storage with x, y and z, so y reads 1 afterwards, while d keeps its 2.
	plane.set_named("normal", Vector3(0, 1, 0), valid);
	EXPECT_EQ(plane.get_named("y", valid), Variant(1.0));
	EXPECT_EQ(plane.get_named("d", valid), Variant(2.0));

	Variant basis = Basis();
	EXPECT_EQ(basis.get_named("x", valid), Variant(Vector3(1, 0, 0)));
	// Members x, y and z of a Basis are columns although storage is by rows, so writing y touches
	// element 1 of each row. The identity read above could not tell rows from columns; this write
	// can.
	basis.set_named("y", Vector3(1, 2, 3), valid);
	const Basis &b = *VariantInternal::get_basis(&basis);
	EXPECT_EQ(Vector3(b.rows[0][1], b.rows[1][1], b.rows[2][1]), Vector3(1, 2, 3));

	Variant color = Color(0.5f, 0, 1, 1);
	// 0.5 * 255 is 127.5, which rounds up to 128.
	EXPECT_EQ(color.get_named("r8", valid), Variant(int64_t(128)));
	color.set_named("g8", 300, valid);
	color.set_named("a8", -5, valid);
	// The 8-bit members clamp: 300 ends as 1.0 and -5 as 0.
	EXPECT_EQ(*VariantInternal::get_color(&color), Color(0.5f, 1, 1, 0));
	Variant red = Color(1, 0, 0, 0.5f);
	// A third of a turn from red is green. The hue goes through a conversion and back, hence the
	// tolerance, but alpha is carried over exactly.
	red.set_named("h", 1.0 / 3.0, valid);
	const Color green = *VariantInternal::get_color(&red);
	EXPECT_NEAR(green.r, 0, 1e-6);
	EXPECT_NEAR(green.g, 1, 1e-6);
	EXPECT_EQ(green.a, 0.5f);
	Variant bright = Color(0.2f, 0.4f, 0.6f, 1.5f);
	bright.set_named("v", 0.5, valid);
	// Alpha above 1 survives a write to v but is clamped to 1 by a write to ok_hsl_l, so the two
	// colour models differ here.
	EXPECT_EQ(VariantInternal::get_color(&bright)->a, 1.5f);
	bright.set_named("ok_hsl_l", 0.5, valid);
	EXPECT_EQ(VariantInternal::get_color(&bright)->a, 1.0f);
}

TEST(VariantSetget, ByNameOnOtherTypesUsesPropertiesKeysAndMethods) {
	bool valid = true;
	// A built-in method reads as a Callable on a copy of the value.
	const Variant string = "abc";
	const Variant method = string.get_named("length", valid);
	EXPECT_TRUE(valid);
	ASSERT_EQ(method.get_type(), Variant::CALLABLE);
	Callable::CallError error;
	Variant length;
	VariantInternal::get_callable(&method)->callp(nullptr, 0, length, error);
	EXPECT_EQ(length, Variant(int64_t(3)));
	// Vector2 has neither a member nor a method named z, so the lookup fails with NIL.
	EXPECT_EQ(Variant(Vector2()).get_named("z", valid).get_type(), Variant::NIL);
	EXPECT_FALSE(valid);

	// A Dictionary: the name as a StringName key; its own methods are not offered.
	Variant dictionary = Dictionary();
	// The key does not exist yet, and the lookup does not fall back to the size method as it did
	// for the String. Otherwise a missing key could silently read as a Callable.
	EXPECT_EQ(dictionary.get_named("size", valid).get_type(), Variant::NIL);
	EXPECT_FALSE(valid);
	// Writing by name adds the key if it is missing.
	dictionary.set_named("size", 4, valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(dictionary.get_named("size", valid), Variant(4));
	EXPECT_TRUE(VariantInternal::get_dictionary(&dictionary)->has(StringName("size")));

	// An Object: its properties; a freed one answers with the message.
	Object *object = memnew(Object);
	Variant holder = object;
	holder.set_named("metadata/speed", 3, valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(holder.get_named("metadata/speed", valid), Variant(3));
	EXPECT_TRUE(valid);
	memdelete(object);
	// The holder still refers to the deleted object, and the access notices this. The message
	// comes back as an ordinary String value, so callers have to look at valid and not at the
	// result.
	EXPECT_EQ(holder.get_named("metadata/speed", valid), Variant("Instance base is null."));
	EXPECT_FALSE(valid);
	holder.set_named("metadata/speed", 3, valid);
	EXPECT_FALSE(valid);
	// The capture starts only here, so the one expected report belongs to get_property_list.
	ErrorCapture errors;
	List<PropertyInfo> list;
	holder.get_property_list(&list);
	EXPECT_TRUE(list.is_empty());
	container_test::expect_one_report(errors, "Parameter \"obj\" is null.", "");
}

TEST(VariantSetget, PropertyListsAndTypeQueries) {
	List<PropertyInfo> list;
	Variant(Color()).get_property_list(&list);
	// The list order is part of the check. Positions 4 to 7 are the 8-bit views, the only INT
	// members of Color.
	const char *const color_names[] = { "r", "g", "b", "a", "r8", "g8", "b8", "a8", "h", "s", "v", "ok_hsl_h", "ok_hsl_s", "ok_hsl_l" };
	ASSERT_EQ(list.size(), 14);
	int i = 0;
	for (const PropertyInfo &property : list) {
		EXPECT_EQ(property.name, color_names[i]);
		EXPECT_EQ(property.type, i >= 4 && i < 8 ? Variant::INT : Variant::FLOAT);
		EXPECT_EQ(property.usage, uint32_t(PROPERTY_USAGE_DEFAULT));
		i++;
	}

	list.clear();
	const Dictionary dictionary = container_test::make_dictionary({ { "a", 1 }, { 2, 3 }, { StringName("b"), Vector2() } });
	Variant(dictionary).get_property_list(&list);
	// Only the String and StringName keys are listed; the integer key 2 has no name and is left
	// out. Each entry takes its type from the stored value.
	ASSERT_EQ(list.size(), 2);
	EXPECT_EQ(list.front()->get().name, "a");
	EXPECT_EQ(list.front()->get().type, Variant::INT);
	EXPECT_EQ(list.back()->get().name, "b");
	EXPECT_EQ(list.back()->get().type, Variant::VECTOR2);
	list.clear();
	// Neither an Array nor an INT adds anything to the list.
	Variant(Array()).get_property_list(&list);
	Variant(5).get_property_list(&list);
	EXPECT_TRUE(list.is_empty());

	// Objects and dictionaries have no fixed members: their names depend on the instance, which a
	// query by type cannot see.
	EXPECT_FALSE(Variant::has_member(Variant::OBJECT, "x"));
	EXPECT_FALSE(Variant::has_member(Variant::DICTIONARY, "x"));
	EXPECT_TRUE(Variant::has_member(Variant::COLOR, "ok_hsl_l"));
	// An unknown member of a valid type gives NIL or a null entry without an error, so callers
	// must test for null before they call it.
	EXPECT_EQ(Variant::get_member_type(Variant::VECTOR2, "z"), Variant::NIL);
	EXPECT_EQ(Variant::get_member_validated_getter(Variant::VECTOR2, "z"), nullptr);
	ErrorCapture errors;
	// A type out of range answers VARIANT_MAX, which sets it apart from the NIL of an unknown
	// member, and is reported. Negative types are caught as well.
	EXPECT_EQ(Variant::get_member_type(Variant::Type(45), "x"), Variant::VARIANT_MAX);
	container_test::expect_one_report(errors, "Index p_type = 45 is out of bounds (Variant::VARIANT_MAX = 39).", "");
	errors.clear();
	EXPECT_FALSE(Variant::has_member(Variant::Type(-1), "x"));
	EXPECT_EQ(errors.count(), 1u);

	// After the shutdown teardown nothing is found; registering again restores the members.
	variant_setget_internal::unregister_named_setters_getters();
	EXPECT_FALSE(Variant::has_member(Variant::VECTOR2, "x"));
	bool valid = true;
	Variant vector = Vector2(1, 2);
	vector.set_named("x", 5, valid);
	// With the tables gone, a write by name fails through the flag.
	EXPECT_FALSE(valid);
	variant_setget_internal::register_named_setters_getters();
	EXPECT_TRUE(Variant::has_member(Variant::VECTOR2, "x"));
}

// --- Keyed access and the generic get and set ----------------------------------------------

TEST(VariantSetget, KeyedAccessOnDictionariesAndObjects) {
	bool valid = false;
	Variant dictionary = container_test::make_dictionary({ { 0, "zero" } });
	EXPECT_EQ(dictionary.get_keyed(0, valid), Variant("zero"));
	EXPECT_TRUE(valid);
	// The return value says whether the key exists, while valid says whether the question could be
	// asked at all.
	EXPECT_FALSE(dictionary.has_key(1, valid));
	EXPECT_TRUE(valid); // The check itself worked.
	dictionary.set_keyed(Vector2(), 1, valid);
	EXPECT_TRUE(valid);
	// A String has no keyed access, so even key 0 fails.
	EXPECT_EQ(Variant("text").get_keyed(0, valid).get_type(), Variant::NIL);
	EXPECT_FALSE(valid);

	Object *object = memnew(Object);
	Variant holder = object;
	holder.set_keyed("metadata/x", 2, valid);
	EXPECT_TRUE(valid);
	EXPECT_TRUE(holder.has_key("metadata/x", valid));
	EXPECT_FALSE(holder.has_key(5, valid)); // Only text keys name properties.
	EXPECT_TRUE(valid);

	// The pointer forms on the bare values.
	Object *slot = object;
	Variant result;
	const Variant key = "metadata/x";
	Variant::get_member_ptr_keyed_getter(Variant::OBJECT)(&slot, &key, &result);
	EXPECT_EQ(result, Variant(2));
	EXPECT_EQ(Variant::get_member_ptr_keyed_checker(Variant::OBJECT)(&slot, &key), 1u);
	memdelete(object);
	EXPECT_FALSE(holder.has_key("metadata/x", valid));
	// A freed object makes the check itself fail, unlike the missing key above, where valid stayed
	// true.
	EXPECT_FALSE(valid);

	// A null object or a missing key is reported and the result left alone.
	ErrorCapture errors;
	Object *null_slot = nullptr;
	// The 9 is a marker: if it is still there after the failed reads, the result was not touched.
	result = 9;
	Variant::get_member_ptr_keyed_getter(Variant::OBJECT)(&null_slot, &key, &result);
	EXPECT_EQ(Variant::get_member_ptr_keyed_checker(Variant::OBJECT)(&null_slot, &key), 0u);
	const Variant missing = 5;
	Variant::get_member_ptr_keyed_getter(Variant::DICTIONARY)(VariantInternal::get_dictionary(&dictionary), &missing, &result);
	EXPECT_EQ(result, Variant(9));
	// One report each from the getter and the checker on the null object, and one from the missing
	// dictionary key. Index 1 below is the checker's.
	EXPECT_EQ(errors.count(), 3u);
	EXPECT_EQ(errors.reports()[1].error, "Parameter \"obj\" is null.");

	errors.clear();
	// INT is a proper type that just has no keyed access, so it answers null silently; only a type
	// out of range is reported.
	EXPECT_EQ(Variant::get_member_ptr_keyed_checker(Variant::INT), nullptr);
	EXPECT_EQ(errors.count(), 0u);
	EXPECT_EQ(Variant::get_member_ptr_keyed_checker(Variant::Type(40)), nullptr);
	container_test::expect_one_report(errors, "Index p_type = 40 is out of bounds (VARIANT_MAX = 39).", "");
}

TEST(VariantSetget, GenericGetAndSetChooseTheAccessKind) {
	struct Case {
		Variant base;
		Variant key;
		Variant value; // NIL: not valid.
		Variant::AccessError error;
	};
	// Text keys select members and numbers select components by index, cut to an integer, so 1.9
	// reads component 1. A negative index does not count from the end. An INT base, or a bool key
	// on an Array, fails with ACCESS_OK, so valid is the flag to test and the error only adds the
	// kind.
	const Case cases[] = {
		{ Vector2(1, 2), "x", 1.0, Variant::ACCESS_OK },
		{ Vector2(1, 2), StringName("y"), 2.0, Variant::ACCESS_OK },
		{ Vector2(1, 2), 1.9, 2.0, Variant::ACCESS_OK },
		{ Vector2(1, 2), -1, Variant(), Variant::ACCESS_INDEXED_ERROR },
		{ Vector2(1, 2), "q", Variant(), Variant::ACCESS_NAMED_ERROR },
		{ Vector2(1, 2), NAN, Variant(), Variant::ACCESS_INDEXED_ERROR },
		{ 5, 0, Variant(), Variant::ACCESS_OK },
		{ Array(), true, Variant(), Variant::ACCESS_OK },
		{ container_test::make_dictionary({ { "x", 1 } }), 0, Variant(), Variant::ACCESS_KEYED_ERROR },
		{ container_test::make_dictionary({ { 0, 1 } }), 0, 1, Variant::ACCESS_OK },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(String(c.base).utf8().get_data() + std::string(" [") + String(c.key).utf8().get_data() + "]");
		bool valid = false;
		// Starts with an error value so that an expected ACCESS_OK must really have been written
		// by get.
		Variant::AccessError error = Variant::ACCESS_INDEXED_ERROR;
		const Variant value = c.base.get(c.key, &valid, &error);
		EXPECT_EQ(valid, c.value.get_type() != Variant::NIL);
		EXPECT_EQ(value, c.value);
		EXPECT_EQ(error, c.error);
	}
	// Without a valid flag a keyed failure reports no kind.
	Variant::AccessError error = Variant::ACCESS_INDEXED_ERROR;
	Variant(Dictionary()).get(0, nullptr, &error);
	EXPECT_EQ(error, Variant::ACCESS_OK);

	Dictionary frozen;
	// The Variant shares its contents with frozen, so the size check below would see an entry that
	// slipped in.
	frozen.make_read_only();
	Variant read_only = frozen;
	bool valid = true;
	ErrorCapture errors;
	read_only.set("k", 1, &valid, &error);
	EXPECT_FALSE(valid);
	EXPECT_EQ(error, Variant::ACCESS_KEYED_ERROR);
	EXPECT_EQ(frozen.size(), 0);
	EXPECT_EQ(errors.count(), 1u);

	Variant vector = Vector2i(1, 2);
	// 1.5 is cut to index 1, which is y. Index 2 is past the last component of a Vector2i and
	// fails.
	vector.set(1.5, 9, &valid, &error);
	EXPECT_EQ(vector, Variant(Vector2i(1, 9)));
	vector.set(2, 9, &valid, &error);
	EXPECT_FALSE(valid);
	EXPECT_EQ(error, Variant::ACCESS_INDEXED_ERROR);
	vector.set("x", "no", &valid, &error);
	// The key decides the kind of error: x is a valid member, but the String value is refused, and
	// that counts as a named failure.
	EXPECT_EQ(error, Variant::ACCESS_NAMED_ERROR);
}

TEST(VariantSetget, ObjectPropertyPathsStepThroughMembers) {
	Object *object = memnew(Object);
	object->set_meta("rect", Rect2(1, 2, 3, 4));
	Vector<StringName> path;
	path.push_back("metadata/rect");
	path.push_back("end");
	path.push_back("x");
	bool valid = false;
	// Value types are copies, so each step has to be written back to the one before it. The end is
	// (4, 6); setting its x to 10 gives (10, 6), the size becomes (9, 4), and the whole rectangle
	// is stored in the metadata again.
	object->set_indexed(path, 10, &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(object->get_meta("rect"), Variant(Rect2(1, 2, 9, 4)));
	// The integer 10 reads back as 10.0 because x is a float member.
	EXPECT_EQ(object->get_indexed(path, &valid), Variant(10.0));
	memdelete(object);
}

} // namespace
} // namespace variant_setget_test
