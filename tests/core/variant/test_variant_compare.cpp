#include "core/variant/variant.h"

#include "core/templates/murmur3.h"
#include "core/variant/variant_internal.h"
#include "tests/core/variant/variant_test_helpers.h"
#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

#include <limits>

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
	EXPECT_FALSE(Variant(nan).hash_compare(Variant(nan), 0, false));
	EXPECT_TRUE(Variant(Vector2(nanf, 0)) == Variant(Vector2(nanf, 0)));
	EXPECT_TRUE(Variant(Vector2(nanf, 0)).hash_compare(Variant(Vector2(nanf, 0)), 0, false));
	EXPECT_FALSE(Variant("a") == Variant(StringName("a")));

	// Inside containers a NaN float equals nothing; NaN components still match.
	Array nan_a, nan_b;
	nan_a.push_back(Variant(nan));
	nan_b.push_back(Variant(nan));
	EXPECT_FALSE(Variant(nan_a) == Variant(nan_b));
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
	EXPECT_TRUE(v_one == v_two); // Both freed.
}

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
	memdelete(object);
}

TEST(VariantCompare, DeepNestingStopsAtTheLimit) {
	Array array;
	array.push_back(Variant(array));
	ErrorCapture capture;
	(void)Variant(array).hash();
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Max recursion reached");
	array.clear();
}
