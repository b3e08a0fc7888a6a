// The named constants and enums of the value types and their queries.

#include "core/math/color.h"
#include "core/variant/variant_call.h"

#include "tests/core/variant/variant_test_helpers.h"
#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace variant_call_constants_test {

using variant_test::text;

// Copies the names in list order into plain strings, so that whole lists can be compared at once,
// order included.
std::vector<std::string> names_of(const List<StringName> &p_names) {
	std::vector<std::string> names;
	for (const StringName &name : p_names) {
		names.push_back(text(name));
	}
	return names;
}

// Keeps the order in which the query lists the names; the colour and VECTOR2 tests depend on it.
std::vector<std::string> constants_of(Variant::Type p_type) {
	List<StringName> names;
	Variant::get_constants_for_type(p_type, &names);
	return names_of(names);
}

std::vector<std::string> enums_of(Variant::Type p_type) {
	List<StringName> names;
	Variant::get_enums_for_type(p_type, &names);
	return names_of(names);
}

// Looks up a constant that must exist and must have the same type as the type that owns it, as all
// constants tested here do. A failure names the constant and the value is still returned, since an
// ASSERT cannot be used in a function that returns a value.
Variant constant(Variant::Type p_type, const char *p_name) {
	bool valid = false;
	const Variant value = Variant::get_constant_value(p_type, p_name, &valid);
	EXPECT_TRUE(valid) << p_name;
	EXPECT_EQ(value.get_type(), p_type) << p_name;
	return value;
}

// Walks through every Variant type, so adding or removing a constant or enum on any type means
// changing this switch. Types without a case are expected to have neither.
TEST(VariantCallConstants, TheTablesOfEveryType) {
	for (int type = 0; type < Variant::VARIANT_MAX; type++) {
		const Variant::Type t = Variant::Type(type);
		// Adds the type name to each failure inside the loop, which would otherwise not say which
		// type it was.
		SCOPED_TRACE(text(Variant::get_type_name(t)));
		size_t constants = 0;
		std::vector<std::string> enums;
		switch (t) {
			case Variant::COLOR:
				constants = 146;
				break;
			case Variant::VECTOR3:
				// Twelve of these are directions: six plain ones and six MODEL_ names that repeat
				// them under other names.
				constants = 15;
				enums = { "Axis" };
				break;
			case Variant::VECTOR4:
				constants = 3;
				enums = { "Axis" };
				break;
			case Variant::VECTOR4I:
				// Integers cannot hold infinity, so the integer vectors have MIN and MAX in place
				// of INF. That makes one more than the float type: 4 against 3 here, and 8 against
				// 7 for VECTOR2I and VECTOR2.
				constants = 4;
				enums = { "Axis" };
				break;
			case Variant::VECTOR3I:
				constants = 10;
				enums = { "Axis" };
				break;
			case Variant::VECTOR2:
				constants = 7;
				enums = { "Axis" };
				break;
			case Variant::VECTOR2I:
				constants = 8;
				enums = { "Axis" };
				break;
			case Variant::TRANSFORM2D:
				constants = 3;
				break;
			// Both have the identity and one flip for each of the three axes.
			case Variant::TRANSFORM3D:
			case Variant::BASIS:
				constants = 4;
				break;
			case Variant::PLANE:
				constants = 3;
				break;
			case Variant::QUATERNION:
				constants = 1;
				break;
			case Variant::PROJECTION:
				constants = 2;
				enums = { "Planes" };
				break;
			default:
				break;
		}
		const std::vector<std::string> names = constants_of(t);
		EXPECT_EQ(names.size(), constants);
		EXPECT_EQ(enums_of(t), enums);
		for (const std::string &name : names) {
			// The listing and the lookup are separate queries, so each listed name is also looked
			// up.
			EXPECT_TRUE(Variant::has_constant(t, StringName(name.c_str())));
			// The value is not needed; the checks are made inside constant().
			constant(t, name.c_str());
		}
	}
}

TEST(VariantCallConstants, ColorsAreTheNamedColoursInTableOrder) {
	const std::vector<std::string> names = constants_of(Variant::COLOR);
	// An ASSERT, because the loop indexes names by the position in the colour table.
	ASSERT_EQ(names.size(), size_t(Color::get_named_color_count()));
	for (int32_t i = 0; i < Color::get_named_color_count(); i++) {
		EXPECT_EQ(names[size_t(i)], text(Color::get_named_color_name(i)));
		EXPECT_EQ(constant(Variant::COLOR, names[size_t(i)].c_str()), Variant(Color::get_named_color(i)));
	}
	// The loop compares the constants only with the colour table itself, so the two end names are
	// spelled out to pin the table too.
	EXPECT_EQ(names.front(), "ALICE_BLUE");
	EXPECT_EQ(names.back(), "YELLOW_GREEN");
	EXPECT_EQ(constant(Variant::COLOR, "TRANSPARENT"), Variant(Color::named("TRANSPARENT")));
	EXPECT_FALSE(Variant::has_enum(Variant::COLOR, "Axis"));
}

TEST(VariantCallConstants, VectorsAndTransforms) {
	// UP has a negative y in 2D, where y grows downwards, and a positive y in 3D.
	EXPECT_EQ(constant(Variant::VECTOR2, "UP"), Variant(Vector2(0, -1)));
	EXPECT_EQ(constant(Variant::VECTOR3, "UP"), Variant(Vector3(0, 1, 0)));
	EXPECT_EQ(constant(Variant::VECTOR2I, "UP"), Variant(Vector2i(0, -1)));
	EXPECT_EQ(constant(Variant::VECTOR3I, "FORWARD"), Variant(Vector3i(0, 0, -1)));
	// A model faces +Z, which is BACK, so its left and right are swapped against the plain
	// directions; top and bottom are not.
	EXPECT_EQ(constant(Variant::VECTOR3, "MODEL_LEFT"), constant(Variant::VECTOR3, "RIGHT"));
	EXPECT_EQ(constant(Variant::VECTOR3, "MODEL_RIGHT"), constant(Variant::VECTOR3, "LEFT"));
	EXPECT_EQ(constant(Variant::VECTOR3, "MODEL_FRONT"), constant(Variant::VECTOR3, "BACK"));
	EXPECT_EQ(constant(Variant::VECTOR3, "MODEL_REAR"), constant(Variant::VECTOR3, "FORWARD"));
	EXPECT_EQ(constant(Variant::VECTOR3, "MODEL_TOP"), constant(Variant::VECTOR3, "UP"));
	EXPECT_EQ(constant(Variant::VECTOR3, "MODEL_BOTTOM"), constant(Variant::VECTOR3, "DOWN"));
	const Vector4 inf = constant(Variant::VECTOR4, "INF");
	// isinf is also true for negative infinity, so the sign is checked separately.
	EXPECT_TRUE(std::isinf(inf.x) && inf.x > 0 && std::isinf(inf.w));
	EXPECT_EQ(constant(Variant::VECTOR4I, "MIN"), Variant(Vector4i(INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN)));
	EXPECT_EQ(constant(Variant::VECTOR2I, "MAX"), Variant(Vector2i(INT32_MAX, INT32_MAX)));
	// Compares the whole list, so a new, missing or moved constant fails here.
	EXPECT_EQ(constants_of(Variant::VECTOR2), (std::vector<std::string>{ "ZERO", "ONE", "INF", "LEFT", "RIGHT", "UP", "DOWN" }));

	EXPECT_EQ(constant(Variant::TRANSFORM2D, "FLIP_Y"), Variant(Transform2D(Vector2(1, 0), Vector2(0, -1), Vector2())));
	EXPECT_EQ(constant(Variant::TRANSFORM2D, "IDENTITY"), Variant(Transform2D()));
	Basis flip_z;
	// A default Basis is the identity, so changing this one element gives the flip along z.
	flip_z.rows[2].z = -1;
	EXPECT_EQ(constant(Variant::BASIS, "FLIP_Z"), Variant(flip_z));
	EXPECT_EQ(constant(Variant::TRANSFORM3D, "FLIP_Z"), Variant(Transform3D(flip_z, Vector3())));
	// A plane is named for the axes it contains: its normal points along z and it passes through
	// the origin.
	EXPECT_EQ(constant(Variant::PLANE, "PLANE_XY"), Variant(Plane(Vector3(0, 0, 1), 0)));
	EXPECT_EQ(constant(Variant::QUATERNION, "IDENTITY"), Variant(Quaternion()));
	EXPECT_EQ(constant(Variant::PROJECTION, "IDENTITY"), Variant(Projection()));
	// A default Projection is the identity, not zero, so ZERO is checked column by column.
	const Projection zero = constant(Variant::PROJECTION, "ZERO");
	for (int i = 0; i < 4; i++) {
		EXPECT_EQ(zero.columns[i], Vector4());
	}
	// Each call gives a value of its own.
	Variant first = constant(Variant::BASIS, "IDENTITY");
	*VariantInternal::get_basis(&first) = flip_z;
	// The write above went through a pointer into first. Had it reached the stored constant, this
	// second lookup would give the flipped basis.
	EXPECT_EQ(constant(Variant::BASIS, "IDENTITY"), Variant(Basis()));
}

TEST(VariantCallConstants, MissingConstants) {
	// Starts true so that the false below must have been written by the lookup.
	bool valid = true;
	// An unknown name on a known type gives the integer -1, whereas a type out of range gives 0,
	// as checked further down.
	EXPECT_EQ(Variant::get_constant_value(Variant::VECTOR2, "FORWARD", &valid), Variant(-1));
	EXPECT_FALSE(valid);
	EXPECT_FALSE(Variant::has_constant(Variant::VECTOR2, "FORWARD"));
	// Enum members are not constants.
	EXPECT_FALSE(Variant::has_constant(Variant::VECTOR3, "AXIS_X"));
	// The validity pointer may be left out.
	EXPECT_EQ(Variant::get_constant_value(Variant::VECTOR3, "ZERO"), Variant(Vector3()));

	ErrorCapture capture;
	valid = true;
	const Variant bad = Variant::get_constant_value(Variant::Type(40), "UP", &valid);
	EXPECT_EQ(bad.get_type(), Variant::INT);
	EXPECT_EQ(bad, Variant(0));
	EXPECT_FALSE(valid);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Index p_type = 40 is out of bounds (Variant::VARIANT_MAX = 39).");
	// VARIANT_MAX is the first value out of range. The failed check adds a second report and the
	// answer is false.
	EXPECT_FALSE(Variant::has_constant(Variant::VARIANT_MAX, "UP"));
	EXPECT_EQ(capture.count(), 2u);
}

TEST(VariantCallConstants, Enums) {
	bool valid = false;
	// The expected validity alternates from call to call, starting from false, so each of the
	// first four calls has to write it; a stale value would fail.
	EXPECT_EQ(Variant::get_enum_value(Variant::VECTOR3, "Axis", "AXIS_X", &valid), 0);
	EXPECT_TRUE(valid);
	EXPECT_EQ(Variant::get_enum_value(Variant::VECTOR3, "Axis", "AXIS_W", &valid), -1);
	EXPECT_FALSE(valid);
	EXPECT_EQ(Variant::get_enum_value(Variant::VECTOR4, "Axis", "AXIS_W", &valid), 3);
	EXPECT_TRUE(valid);
	// The member exists on this type, but under "Axis"; the enum name has to match as well.
	EXPECT_EQ(Variant::get_enum_value(Variant::VECTOR4, "Planes", "AXIS_W", &valid), -1);
	EXPECT_FALSE(valid);
	// Members are numbered from 0 in the order listed below, so the last of six is 5.
	EXPECT_EQ(Variant::get_enum_value(Variant::PROJECTION, "Planes", "PLANE_BOTTOM"), 5);

	EXPECT_EQ(Variant::get_enum_for_enumeration(Variant::PROJECTION, "PLANE_TOP"), StringName("Planes"));
	// PLANE_XY is a constant and not an enum member, so the reverse lookup finds no enum and gives
	// an empty name.
	EXPECT_EQ(Variant::get_enum_for_enumeration(Variant::PLANE, "PLANE_XY"), StringName());
	EXPECT_EQ(Variant::get_enum_for_enumeration(Variant::VECTOR2I, "AXIS_Y"), StringName("Axis"));

	List<StringName> members;
	Variant::get_enumerations_for_enum(Variant::VECTOR4I, "Axis", &members);
	EXPECT_EQ(names_of(members), (std::vector<std::string>{ "AXIS_X", "AXIS_Y", "AXIS_Z", "AXIS_W" }));
	List<StringName> none;
	Variant::get_enumerations_for_enum(Variant::VECTOR4I, "Planes", &none);
	EXPECT_TRUE(none.is_empty());
	List<StringName> planes;
	Variant::get_enumerations_for_enum(Variant::PROJECTION, "Planes", &planes);
	EXPECT_EQ(names_of(planes), (std::vector<std::string>{ "PLANE_NEAR", "PLANE_FAR", "PLANE_LEFT", "PLANE_TOP", "PLANE_RIGHT", "PLANE_BOTTOM" }));

	EXPECT_TRUE(Variant::has_enum(Variant::PROJECTION, "Planes"));
	EXPECT_FALSE(Variant::has_enum(Variant::VECTOR2, "Planes"));

	ErrorCapture capture;
	valid = true;
	// Tests the lower side of the type range; the three calls after it test the upper side.
	EXPECT_EQ(Variant::get_enum_value(Variant::Type(-1), "Axis", "AXIS_X", &valid), -1);
	EXPECT_FALSE(valid);
	EXPECT_EQ(Variant::get_enum_for_enumeration(Variant::VARIANT_MAX, "AXIS_X"), StringName());
	EXPECT_FALSE(Variant::has_enum(Variant::VARIANT_MAX, "Axis"));
	Variant::get_enumerations_for_enum(Variant::VARIANT_MAX, "Axis", &none);
	EXPECT_TRUE(none.is_empty());
	// One report for each of the four calls with a type out of range.
	EXPECT_EQ(capture.count(), 4u);
}

} // namespace variant_call_constants_test
