/*
 * Checks what == and != answer for two Variants, from nil, numbers and text to math types,
 * containers and objects. Most tests feed pairs through one helper that runs both operators and
 * expects opposite answers; pairs of types that have no operator are checked by asking whether a
 * cell exists. Later tests go past that helper to the raw pointer evaluators, to results written
 * over an operand and to the != of Variant itself. The tests share only the NaN constants, but
 * where objects are freed the order of steps matters, since Variants that outlive their object are
 * compared before and after.
 */
#include "core/object/object.h"
#include "core/os/memory.h"
#include "core/string/node_path.h"
#include "core/variant/array.h"
#include "core/variant/callable.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant_internal.h" // The math types.
#include "tests/core/variant/comparison_test_helpers.h"
#include "tests/core/variant/container_test_helpers.h"
#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using comparison_test::compare;
using comparison_test::has_cell;
using container_test::make_array;
using container_test::make_dictionary;

// NaN differs from itself, so comparing a value holding it with itself shows whether the
// components were really looked at or identity was taken as equality.
const double nan_value = std::nan("");
const float nan_float = std::nanf("");

// Both operators on one pair: == must answer `equal` and != its negation.
void expect_equal(const Variant &p_a, const Variant &p_b, bool p_equal) {
	// The two operators are evaluated separately, so one call makes two comparisons.
	// DeepNestingCountsAsEqualOnceWithAReport relies on this when it counts two reports.
	EXPECT_EQ(compare(Variant::OP_EQUAL, p_a, p_b), p_equal) << comparison_test::describe(Variant::OP_EQUAL, p_a, p_b);
	EXPECT_EQ(compare(Variant::OP_NOT_EQUAL, p_a, p_b), !p_equal) << comparison_test::describe(Variant::OP_NOT_EQUAL, p_a, p_b);
}

// One row of a table: a is the left operand and b the right. The pair is not tried the other way
// round, so a table that cares about both orders needs two rows.
struct EqualityCase {
	Variant a;
	Variant b;
	bool equal;
};

void expect_equalities(std::initializer_list<EqualityCase> p_cases) {
	for (const EqualityCase &c : p_cases) {
		expect_equal(c.a, c.b, c.equal);
	}
}

} // namespace

TEST(VariantOpEquality, NilEqualsOnlyNilAndNullObjects) {
	// Zero, false and empty containers are values and not nil. A null object pointer is the
	// exception, in both orders.
	expect_equalities({
			{ Variant(), Variant(), true },
			{ Variant(), Variant(int64_t(0)), false },
			{ Variant(int64_t(0)), Variant(), false },
			{ Variant(), Variant(false), false },
			{ Variant(), Variant(String()), false },
			{ Variant(), Variant(Array()), false },
			{ Variant(PackedByteArray()), Variant(), false },
			{ Variant(), Variant(static_cast<Object *>(nullptr)), true },
			{ Variant(static_cast<Object *>(nullptr)), Variant(), true },
	});
	Object *object = memnew(Object);
	const Variant held(object);
	expect_equal(held, Variant(), false);
	expect_equal(Variant(), held, false);
	// Freeing the object does not touch the Variant that holds it, so the changed answer below has
	// to come from a check made during the comparison.
	memdelete(object);
	expect_equal(held, Variant(), true); // A freed object is null.
	expect_equal(Variant(), held, true);
}

TEST(VariantOpEquality, PairsWithoutACellAreRefused) {
	// A cell belongs to a pair of types, so values do not matter here: 1 and true have none,
	// however alike they look. This differs from nil against 0 above, which has a cell and answers
	// false.
	EXPECT_FALSE(has_cell(Variant::OP_EQUAL, Variant(int64_t(1)), Variant("1")));
	EXPECT_FALSE(has_cell(Variant::OP_EQUAL, Variant(int64_t(1)), Variant(true)));
	EXPECT_FALSE(has_cell(Variant::OP_NOT_EQUAL, Variant(Vector2(1, 2)), Variant(Vector2i(1, 2))));
	EXPECT_FALSE(has_cell(Variant::OP_EQUAL, Variant("a"), Variant(NodePath("a"))));
	EXPECT_FALSE(has_cell(Variant::OP_EQUAL, Variant(Array()), Variant(PackedInt32Array())));
	// A null object can be compared with nil but not with the INT 0.
	EXPECT_FALSE(has_cell(Variant::OP_EQUAL, Variant(static_cast<Object *>(nullptr)), Variant(int64_t(0))));
}

TEST(VariantOpEquality, NumbersCompareExactly) {
	// From 2^53 up, doubles are 2 apart. 2^53 + 1 lies halfway between two of them and rounds to
	// the even one, 2^53, so it equals that FLOAT, while as INTs the two stay different.
	const int64_t two_53 = int64_t(1) << 53;
	expect_equalities({
			{ Variant(int64_t(1)), Variant(1.0), true },
			{ Variant(1.0), Variant(int64_t(1)), true },
			{ Variant(int64_t(1)), Variant(1.5), false },
			{ Variant(1.5), Variant(int64_t(1)), false },
			// The integer rounds to the nearest double first.
			{ Variant(two_53 + 1), Variant(double(two_53)), true },
			{ Variant(double(two_53)), Variant(two_53 + 1), true },
			{ Variant(two_53 + 1), Variant(two_53), false },
			{ Variant(nan_value), Variant(nan_value), false },
			{ Variant(0.0), Variant(-0.0), true },
			{ Variant(true), Variant(true), true },
			{ Variant(true), Variant(false), false },
	});
	// The same Variant on both sides is no exception for NaN.
	const Variant nan(nan_value);
	expect_equal(nan, nan, false);
}

TEST(VariantOpEquality, FloatComponentsCompareExactly) {
	const Basis basis(1, 2, 3, 4, 5, 6, 7, 8, 9);
	// Only the last component changes, here from 9 to 10 and in the projection below from 16 to 0.
	// A comparison that stopped short of the end would call the pair equal.
	Basis last_differs = basis;
	last_differs.rows[2][2] = 10;
	const Projection projection(Vector4(1, 2, 3, 4), Vector4(5, 6, 7, 8), Vector4(9, 10, 11, 12), Vector4(13, 14, 15, 16));
	Projection projection_last_differs = projection;
	projection_last_differs.columns[3].w = 0;
	expect_equalities({
			{ Variant(Vector2(nan_float, 0)), Variant(Vector2(nan_float, 0)), false },
			{ Variant(Vector3(0, -0.0f, 1)), Variant(Vector3(-0.0f, 0, 1)), true },
			{ Variant(Quaternion(0, 0, 0, 1)), Variant(Quaternion(0, 0, 0, -1)), false }, // No sign equivalence.
			{ Variant(Color(1, 0, 0, 1)), Variant(Color(1, 0, 0, 0.5f)), false },
			{ Variant(Plane(Vector3(0, 1, 0), 2)), Variant(Plane(Vector3(0, 1, 0), 2)), true },
			{ Variant(Rect2(1, 2, 3, 4)), Variant(Rect2(1, 2, 3, 5)), false },
			{ Variant(Rect2i(1, 2, 3, 4)), Variant(Rect2i(1, 2, 3, 4)), true },
			{ Variant(Vector4i(1, 2, 3, 4)), Variant(Vector4i(1, 2, 3, -4)), false },
			{ Variant(AABB(Vector3(1, 2, 3), Vector3(4, 5, 6))), Variant(AABB(Vector3(1, 2, 3), Vector3(4, 5, 7))), false },
			{ Variant(Transform2D(1, 2, 3, 4, 5, 6)), Variant(Transform2D(1, 2, 3, 4, 5, 6)), true },
			{ Variant(basis), Variant(basis), true },
			{ Variant(basis), Variant(last_differs), false },
			{ Variant(Transform3D(basis, Vector3(1, 2, 3))), Variant(Transform3D(basis, Vector3(1, 2, 4))), false },
			{ Variant(projection), Variant(projection), true },
			{ Variant(projection), Variant(projection_last_differs), false },
	});
	// One NaN among the nine components is enough to make the basis unequal to itself, even with
	// the same Variant on both sides.
	const Variant nan_basis(Basis(nan_float, 0, 0, 0, 1, 0, 0, 0, 1));
	expect_equal(nan_basis, nan_basis, false);
}

TEST(VariantOpEquality, TextEqualsNamesByText) {
	// Text and names meet in both orders, and an empty String equals a default StringName.
	expect_equalities({
			{ Variant("abc"), Variant(StringName("abc")), true },
			{ Variant(StringName("abc")), Variant("abc"), true },
			{ Variant(String()), Variant(StringName()), true },
			{ Variant(StringName()), Variant(String()), true },
			{ Variant("a"), Variant(StringName()), false },
			{ Variant(StringName("a")), Variant("ab"), false },
			{ Variant(StringName("abc")), Variant(StringName("abc")), true },
			{ Variant(StringName("abc")), Variant(StringName("abd")), false },
			{ Variant("abc"), Variant("abc"), true },
			{ Variant("abc"), Variant("ab"), false },
	});
}

TEST(VariantOpEquality, IdentitiesCompareByValue) {
	// No object is created for these ids. Signals and callables are equal when the stored id and
	// name match, so the rows differ in just one of the two: 0x1235 against 0x1234, or "walk"
	// against "run".
	const ObjectID id(uint64_t(0x1234));
	expect_equalities({
			{ Variant(RID::from_uint64(5)), Variant(RID::from_uint64(5)), true },
			{ Variant(RID::from_uint64(5)), Variant(RID()), false },
			{ Variant(NodePath("a/b")), Variant(NodePath("a/b")), true },
			{ Variant(NodePath("a")), Variant(NodePath("/a")), false },
			{ Variant(NodePath()), Variant(NodePath()), true },
			{ Variant(Signal(id, StringName("changed"))), Variant(Signal(id, StringName("changed"))), true },
			{ Variant(Signal(id, StringName("changed"))), Variant(Signal(ObjectID(uint64_t(0x1235)), StringName("changed"))), false },
			{ Variant(Callable(id, StringName("run"))), Variant(Callable(id, StringName("run"))), true },
			{ Variant(Callable(id, StringName("run"))), Variant(Callable(id, StringName("walk"))), false },
			{ Variant(Callable()), Variant(Callable()), true },
	});
}

TEST(VariantOpEquality, PackedArraysCompareElementByElement) {
	const Variant with_nan(PackedFloat32Array({ 1.0f, nan_float }));
	expect_equal(with_nan, with_nan, false); // Shared storage is no shortcut.
	const Variant vectors_with_nan(PackedVector2Array({ Vector2(nan_float, 0) }));
	expect_equal(vectors_with_nan, vectors_with_nan, false);
	// Length counts as well as content: { 1, 2 } differs from { 1, 2, 3 }. Since 0.0 equals -0.0,
	// comparing the raw bytes would give a wrong answer.
	expect_equalities({
			{ Variant(PackedFloat64Array()), Variant(PackedFloat64Array()), true },
			{ Variant(PackedInt32Array({ 1, 2 })), Variant(PackedInt32Array({ 1, 2 })), true },
			{ Variant(PackedInt32Array({ 1, 2 })), Variant(PackedInt32Array({ 1, 2, 3 })), false },
			{ Variant(PackedFloat64Array({ 0.0 })), Variant(PackedFloat64Array({ -0.0 })), true },
			{ Variant(PackedStringArray({ String("a"), String("b") })), Variant(PackedStringArray({ String("a"), String("b") })), true },
			{ Variant(PackedStringArray({ String("a") })), Variant(PackedStringArray({ String("b") })), false },
			{ Variant(PackedColorArray({ Color(1, 0, 0) })), Variant(PackedColorArray({ Color(1, 0, 0) })), true },
			{ Variant(PackedVector4Array({ Vector4(1, 2, 3, 4) })), Variant(PackedVector4Array({ Vector4(1, 2, 3, 5) })), false },
			{ Variant(PackedByteArray({ 1, 2 })), Variant(PackedByteArray({ 1, 3 })), false },
	});

	// The same rule for the vectors themselves.
	const Vector<double> doubles = { 1.0, nan_value };
	EXPECT_FALSE(doubles == doubles);
	EXPECT_TRUE(doubles != doubles);
}

TEST(VariantOpEquality, ContainersMatchElementsStructurally) {
	const Array nan_array = make_array({ nan_value });
	const Array typed_ints = container_test::typed_array(Variant::INT);
	// Copying an Array shares its body, so this is a second, non-const handle, and the elements
	// pushed through it appear in typed_ints too.
	Array filled_typed_ints = typed_ints;
	filled_typed_ints.push_back(Variant(int64_t(1)));
	filled_typed_ints.push_back(Variant(int64_t(2)));
	// Elements are matched by a stricter rule than the operator: 1 and 1.0 are equal as operands
	// but not as elements. NaN is split: a bare one in two separate arrays does not match, while
	// one inside a Vector2 does. The order of insertion in a dictionary is ignored.
	expect_equalities({
			{ Variant(make_array({ 1, 2 })), Variant(make_array({ 1, 2 })), true },
			{ Variant(make_array({ 1 })), Variant(make_array({ 1.0 })), false }, // Element types differ.
			{ Variant(nan_array), Variant(nan_array), true },					 // One body: equal at once.
			{ Variant(nan_array), Variant(make_array({ nan_value })), false },
			{ Variant(make_array({ Vector2(nan_float, 0) })), Variant(make_array({ Vector2(nan_float, 0) })), true },
			{ Variant(filled_typed_ints), Variant(make_array({ 1, 2 })), true }, // Typing is not compared.
			{ Variant(make_dictionary({ { "a", 1 }, { "b", 2 } })), Variant(make_dictionary({ { "b", 2 }, { "a", 1 } })), true },
			{ Variant(make_dictionary({ { "a", 1 } })), Variant(make_dictionary({ { "a", 1.0 } })), false },
			{ Variant(make_dictionary({ { "a", 1 } })), Variant(make_dictionary({ { "b", 1 } })), false },
	});
}

TEST(VariantOpEquality, DeepNestingCountsAsEqualOnceWithAReport) {
	// 60 levels of arrays inside arrays: each level adds two to the recursion count (one in
	// the array, one in its element), so the count passes 100 once on the way down.
	auto nested = []() {
		Array outer;
		// Both handles refer to one body. Pushing inner and then moving current onto it extends
		// the chain in place, while outer keeps hold of the top.
		Array current = outer;
		for (int i = 0; i < 60; i++) {
			Array inner;
			current.push_back(Variant(inner));
			current = inner;
		}
		current.push_back(Variant(int64_t(1)));
		return outer;
	};
	// Has to exist before the comparison runs, or the reports would not be captured.
	ErrorCapture capture;
	// Two calls build two separate chains. A single shared array would be equal at once and never
	// reach the limit.
	expect_equal(Variant(nested()), Variant(nested()), true);
	// ASSERT stops the test here, before last() is asked for a report that may not exist.
	ASSERT_EQ(capture.count(), 2u); // Once for ==, once for !=.
	EXPECT_EQ(capture.last().error, "Max recursion reached");
}

TEST(VariantOpEquality, ObjectsCompareByLiveIdentity) {
	Object *first = memnew(Object);
	Object *second = memnew(Object);
	const Variant a(first);
	const Variant b(second);
	expect_equal(a, Variant(first), true);
	expect_equal(a, b, false);
	memdelete(first);
	// Only the first object is gone, so this compares null with a live object.
	expect_equal(a, b, false);
	memdelete(second);
	expect_equal(a, b, true); // Both freed: both null.
	expect_equal(a, Variant(static_cast<Object *>(nullptr)), true);

	// The pointer form sees only the raw pointer and cannot know it was freed.
	const Variant::PtrOperatorEvaluator is_null = Variant::get_ptr_operator_evaluator(Variant::OP_EQUAL, Variant::OBJECT, Variant::NIL);
	ASSERT_NE(is_null, nullptr);
	Object *dangling = first;
	// Starts at 2, which is neither answer, so an evaluator that wrote nothing would fail the
	// first check.
	uint8_t answer = 2;
	is_null(&dangling, nullptr, &answer);
	EXPECT_EQ(answer, 0);
	Object *none = nullptr;
	is_null(&none, nullptr, &answer);
	EXPECT_EQ(answer, 1);
	is_null(nullptr, nullptr, &answer); // A null slot: no object either.
	EXPECT_EQ(answer, 1);
	const Variant::PtrOperatorEvaluator same = Variant::get_ptr_operator_evaluator(Variant::OP_NOT_EQUAL, Variant::OBJECT, Variant::OBJECT);
	ASSERT_NE(same, nullptr);
	// The stale address is still not null, so the two differ here, although the Variant holding
	// the same freed object equals null above.
	same(&dangling, &none, &answer);
	EXPECT_EQ(answer, 1);
}

TEST(VariantOpEquality, ResultMayBeAnOperand) {
	Variant left(make_array({ 1, 2 }));
	bool valid = false;
	// The result overwrites the left operand, turning an array into a BOOL. The comparison must be
	// finished before that write, because it replaces the array being read.
	Variant::evaluate(Variant::OP_EQUAL, left, Variant(make_array({ 1, 2 })), left, valid);
	EXPECT_TRUE(valid);
	ASSERT_EQ(left.get_type(), Variant::BOOL);
	EXPECT_TRUE(bool(left));
	Variant right(PackedStringArray({ String("x") }));
	// The same with the right operand as the result; "y" against "x" makes != true.
	Variant::evaluate(Variant::OP_NOT_EQUAL, Variant(PackedStringArray({ String("y") })), right, right, valid);
	ASSERT_EQ(right.get_type(), Variant::BOOL);
	EXPECT_TRUE(bool(right));
}

// Variant's own != asks the operator for values of one type.
TEST(VariantOpEquality, VariantNotEqualFollowsTheOperator) {
	const Variant packed_nan(PackedFloat32Array({ nan_float }));
	EXPECT_TRUE(packed_nan != packed_nan);
	// Unlike the packed array above, an Array compared with itself is one body and equal at once,
	// so the NaN inside is not consulted.
	const Variant array_nan(make_array({ nan_value }));
	EXPECT_FALSE(array_nan != array_nan);
	EXPECT_FALSE(Variant() != Variant());
	EXPECT_TRUE(Variant(int64_t(1)) != Variant(1.0)); // Types differ: different, whatever the values.
	EXPECT_TRUE(Variant(nan_value) != Variant(nan_value));
	Object *object = memnew(Object);
	const Variant freed(object);
	memdelete(object);
	// Both sides are of type OBJECT, so the operator decides, and it takes the freed object as
	// null.
	EXPECT_FALSE(freed != Variant(static_cast<Object *>(nullptr)));
}
