/*
 * Tests the tables that map an operator and two operand types to a result type and two unchecked
 * evaluators, and Variant::evaluate, the checked way into the same cells. A NIL return type stands
 * for an empty cell, and the tests that walk the whole grid lean on that. samples_of supplies
 * ordinary operands for comparing the three forms with one another, while edge_values_of supplies
 * extreme ones that go through evaluate alone. An ErrorCapture is alive wherever reports are
 * expected or must be shown to be absent.
 */
#include "core/variant/variant_op.h"

#include "core/object/ref_counted.h"
#include "core/variant/container_values.h"
#include "tests/core/variant/container_test_helpers.h"
#include "tests/core/variant/variant_test_helpers.h"
#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

using container_test::make_array;
using container_test::make_dictionary;

namespace {

// These operators take one operand, and their cells sit in the column whose right type is NIL.
// CellCountsPerOperator checks that no other column is filled for them.
bool is_unary(Variant::Operator p_op) {
	return p_op == Variant::OP_NEGATE || p_op == Variant::OP_POSITIVE || p_op == Variant::OP_BIT_NEGATE || p_op == Variant::OP_NOT;
}

// Takes plain ints because the callers loop over codes. OP_ADD with INT and FLOAT gives "+ int,
// float". The codes are cast without a check, so callers must keep them in range.
std::string cell_text(int p_op, int p_a, int p_b) {
	return variant_test::text(Variant::get_operator_name(Variant::Operator(p_op))) + " " +
			variant_test::text(Variant::get_type_name(Variant::Type(p_a))) + ", " +
			variant_test::text(Variant::get_type_name(Variant::Type(p_b)));
}

// Two values of every type, chosen so that no divisor is zero and no format refuses
// "%s" with one argument; the object ones hold a live counted object.
std::vector<Variant> samples_of(Variant::Type p_type, const Ref<RefCounted> &p_object) {
	// Built ahead of the switch because a case label may not jump past the initialisation of a
	// local in the same scope.
	PackedStringArray strings;
	strings.push_back("ab");
	strings.push_back("");
	switch (p_type) {
		case Variant::NIL:
			// NIL has a single value, so a unary cell runs once per left sample rather than twice.
			return { Variant() };
		case Variant::BOOL:
			return { true, false };
		case Variant::INT:
			return { int64_t(7), int64_t(-3) };
		case Variant::FLOAT:
			return { 2.5, -0.75 };
		case Variant::STRING:
			return { "ab", "%s" };
		case Variant::VECTOR2:
			return { Vector2(1.5f, -2), Vector2(0.25f, 4) };
		case Variant::VECTOR2I:
			return { Vector2i(3, -4), Vector2i(2, 5) };
		case Variant::RECT2:
			return { Rect2(1, 2, 3, 4), Rect2(-1, 0.5f, 2, 2) };
		case Variant::RECT2I:
			return { Rect2i(1, 2, 3, 4), Rect2i(-1, 0, 2, 2) };
		case Variant::VECTOR3:
			return { Vector3(1, -2, 3), Vector3(0.5f, 4, -1) };
		case Variant::VECTOR3I:
			return { Vector3i(1, -2, 3), Vector3i(5, 4, -1) };
		case Variant::TRANSFORM2D:
			return { Transform2D(0.5f, Vector2(1, 2)), Transform2D() };
		case Variant::VECTOR4:
			return { Vector4(1, -2, 3, 4), Vector4(0.5f, 4, -1, 2) };
		case Variant::VECTOR4I:
			return { Vector4i(1, -2, 3, 4), Vector4i(5, 4, -1, 2) };
		case Variant::PLANE:
			return { Plane(Vector3(0, 1, 0), 2), Plane(Vector3(1, 0, 0), -1) };
		case Variant::QUATERNION:
			// The first is a unit quaternion, 0.36 + 0.64 = 1. The second has a squared length of
			// 1 + 4 + 9 + 16 = 30, so operators meet a non-unit one too.
			return { Quaternion(0, 0.6f, 0, 0.8f), Quaternion(1, 2, 3, 4) };
		case Variant::AABB:
			return { ::AABB(Vector3(1, 2, 3), Vector3(4, 5, 6)), ::AABB() };
		case Variant::BASIS:
			// Ending in 10 rather than 9 gives the second basis a determinant of 2 + 4 - 9 = -3
			// instead of 0, so it can be inverted although it is no rotation.
			return { Basis(Vector3(0, 1, 0), 0.5f), Basis(1, 2, 3, 4, 5, 6, 7, 8, 10) };
		case Variant::TRANSFORM3D:
			return { Transform3D(Basis(Vector3(1, 0, 0), 0.25f), Vector3(1, 2, 3)), Transform3D() };
		case Variant::PROJECTION:
			return { Projection(), Projection(Vector4(1, 2, 3, 4), Vector4(0, 1, 0, 0), Vector4(0, 0, 2, 0), Vector4(5, 6, 7, 1)) };
		case Variant::COLOR:
			return { Color(0.25f, 0.5f, 1, 0.75f), Color(1, 0, 0, 1) };
		case Variant::STRING_NAME:
			return { StringName("ab"), StringName() };
		case Variant::NODE_PATH:
			return { NodePath("a/b"), NodePath() };
		case Variant::RID:
			return { ::RID::from_uint64(5), ::RID() };
		case Variant::OBJECT:
			// The cast gives the null a pointer type, so the sample is a null operand of type
			// OBJECT. A NIL Variant would not belong in this slot.
			return { Variant(p_object.ptr()), Variant(static_cast<Object *>(nullptr)) };
		case Variant::CALLABLE:
			return { Callable(p_object.ptr(), "ab"), Callable() };
		case Variant::SIGNAL:
			return { Signal(p_object.ptr(), "ab"), Signal() };
		case Variant::DICTIONARY:
			// From here on each type pairs a filled container with an empty one.
			return { make_dictionary({ { "ab", 1 } }), Dictionary() };
		case Variant::ARRAY:
			return { make_array({ 1, "ab" }), Array() };
		case Variant::PACKED_BYTE_ARRAY:
			return { PackedByteArray({ 1, 2 }), PackedByteArray() };
		case Variant::PACKED_INT32_ARRAY:
			return { PackedInt32Array({ 7, -3 }), PackedInt32Array() };
		case Variant::PACKED_INT64_ARRAY:
			return { PackedInt64Array({ 7, -3 }), PackedInt64Array() };
		case Variant::PACKED_FLOAT32_ARRAY:
			return { PackedFloat32Array({ 2.5f, 7 }), PackedFloat32Array() };
		case Variant::PACKED_FLOAT64_ARRAY:
			return { PackedFloat64Array({ 2.5, 7 }), PackedFloat64Array() };
		case Variant::PACKED_STRING_ARRAY:
			return { strings, PackedStringArray() };
		case Variant::PACKED_VECTOR2_ARRAY:
			return { PackedVector2Array({ Vector2(1.5f, -2) }), PackedVector2Array() };
		case Variant::PACKED_VECTOR3_ARRAY:
			return { PackedVector3Array({ Vector3(1, -2, 3) }), PackedVector3Array() };
		case Variant::PACKED_COLOR_ARRAY:
			return { PackedColorArray({ Color(1, 0, 0, 1) }), PackedColorArray() };
		case Variant::PACKED_VECTOR4_ARRAY:
			return { PackedVector4Array({ Vector4(1, -2, 3, 4) }), PackedVector4Array() };
		// A count, not a type. Naming it here avoids a default label, which lets the compiler warn
		// when a new type has no case. The empty list returned below then fails the assertion in
		// TheThreeFormsOfEveryCellAgree.
		case Variant::VARIANT_MAX:
			break;
	}
	return {};
}

// Operands at the edges of their types, as a script may pass them: zero divisors, the most
// negative integers, NaN and infinities, formats that ask for more than they get, a freed
// object. Types without such edges take their ordinary samples.
std::vector<Variant> edge_values_of(Variant::Type p_type, const Ref<RefCounted> &p_object, const Variant &p_freed) {
	const float nan = std::numeric_limits<float>::quiet_NaN();
	const int32_t min32 = std::numeric_limits<int32_t>::min();
	switch (p_type) {
		case Variant::INT:
			// The minimum divided by -1 would be 2^63, one past the maximum, and so overflows. As
			// shift counts, -1 is negative and 64 is one more than the largest count defined for
			// 64 bits.
			return { int64_t(0), int64_t(-1), std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(), int64_t(64) };
		case Variant::FLOAT:
			// The last two lie outside int64_t, whose lowest value is about -9.22e18, so an
			// unchecked conversion to an integer would be undefined.
			return { 0.0, -0.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1e300, -9.3e18 };
		case Variant::STRING:
			// "%" breaks off after the sign, and "%*.*d" wants three arguments: a width, a
			// precision and the number.
			return { "", "%", "%*.*d", "%s %s %s", "%c", "%-+ #20.10f", "{0} {a}" };
		case Variant::STRING_NAME:
			return { StringName(), StringName("%d") };
		case Variant::VECTOR2I:
			// The minimum negated, or multiplied by -1, is 2^31, one past the largest 32-bit
			// value. The default vector supplies zero components.
			return { Vector2i(), Vector2i(min32, -1) };
		case Variant::VECTOR3I:
			return { Vector3i(), Vector3i(min32, -1, 0) };
		case Variant::VECTOR4I:
			return { Vector4i(), Vector4i(min32, -1, 0, 1) };
		case Variant::VECTOR2:
			return { Vector2(), Vector2(nan, 0) };
		case Variant::VECTOR3:
			return { Vector3(), Vector3(nan, 0, -0.0f) };
		case Variant::QUATERNION:
			return { Quaternion(0, 0, 0, 0), Quaternion(nan, 0, 0, 1) };
		case Variant::COLOR:
			return { Color(0, 0, 0, 0) };
		case Variant::OBJECT:
			// The freed operand comes from the caller, because the Variant has to be made while
			// its pointer is still good.
			return { p_freed, Variant(p_object.ptr()) };
		case Variant::ARRAY:
			// NaN is unequal even to itself, which matters to comparisons and lookups over the
			// elements.
			return { Array(), make_array({ nan, Array(), "%s" }) };
		case Variant::PACKED_FLOAT32_ARRAY:
			return { PackedFloat32Array({ nan }) };
		// A type added later lands here without notice, so it needs a case of its own only if it
		// has edges.
		default:
			return samples_of(p_type, p_object);
	}
}

} // namespace

TEST(VariantOp, CellCountsPerOperator) {
	// Indexed by operator code, in the order that OperatorNames spells out: slot 6 is "+" with 27
	// cells, slot 8 is "*" with 74. "not" has 39, one for each left type. Adding or removing a
	// cell means changing its entry here and the total at the end.
	const int expected[Variant::OP_MAX] = { 119, 119, 15, 14, 15, 14, 27, 12, 74, 33, 11, 11, 83, 4, 1, 1, 1, 1, 1, 1, 24, 25, 24, 39, 100 };
	int total = 0;
	for (int op = 0; op < Variant::OP_MAX; op++) {
		int filled = 0;
		for (int a = 0; a < Variant::VARIANT_MAX; a++) {
			for (int b = 0; b < Variant::VARIANT_MAX; b++) {
				// The three lookups are asked about 25 * 39 * 39 = 38025 combinations, of which
				// 769 are filled.
				const Variant::Type result = Variant::get_operator_return_type(Variant::Operator(op), Variant::Type(a), Variant::Type(b));
				const bool has_validated = Variant::get_validated_operator_evaluator(Variant::Operator(op), Variant::Type(a), Variant::Type(b)) != nullptr;
				const bool has_ptr = Variant::get_ptr_operator_evaluator(Variant::Operator(op), Variant::Type(a), Variant::Type(b)) != nullptr;
				// A cell is filled in all tables or in none.
				EXPECT_EQ(result != Variant::NIL, has_validated) << cell_text(op, a, b);
				EXPECT_EQ(result != Variant::NIL, has_ptr) << cell_text(op, a, b);
				if (result != Variant::NIL) {
					filled++;
					// Reads as "a unary operator implies NIL on the right".
					EXPECT_TRUE(!is_unary(Variant::Operator(op)) || b == Variant::NIL) << cell_text(op, a, b);
				}
			}
		}
		EXPECT_EQ(filled, expected[op]) << variant_test::text(Variant::get_operator_name(Variant::Operator(op)));
		total += filled;
	}
	// Counts do not show which cells are filled: moving one within its operator changes neither
	// number. ResultTypesOfTellingCells looks at single cells.
	EXPECT_EQ(total, 769);
}

TEST(VariantOp, ResultTypesOfTellingCells) {
	// NIL in the last column means the cell must be empty. Several rows differ from a neighbour in
	// one point: TRANSFORM2D times INT exists but INT times TRANSFORM2D does not, and VECTOR2I
	// becomes VECTOR2 when multiplied by a FLOAT but stays VECTOR2I with an INT.
	const struct {
		Variant::Operator op;
		Variant::Type a, b, result;
	} cases[] = {
		{ Variant::OP_EQUAL, Variant::INT, Variant::BOOL, Variant::NIL },
		{ Variant::OP_EQUAL, Variant::INT, Variant::FLOAT, Variant::BOOL },
		{ Variant::OP_OR, Variant::NIL, Variant::NIL, Variant::BOOL },
		{ Variant::OP_AND, Variant::NIL, Variant::NIL, Variant::NIL },
		{ Variant::OP_XOR, Variant::NIL, Variant::NIL, Variant::NIL },
		{ Variant::OP_LESS, Variant::BOOL, Variant::BOOL, Variant::BOOL },
		{ Variant::OP_LESS_EQUAL, Variant::BOOL, Variant::BOOL, Variant::NIL },
		{ Variant::OP_GREATER_EQUAL, Variant::BOOL, Variant::BOOL, Variant::NIL },
		{ Variant::OP_MODULE, Variant::STRING, Variant::RID, Variant::NIL },
		{ Variant::OP_MODULE, Variant::STRING_NAME, Variant::RID, Variant::NIL },
		{ Variant::OP_MODULE, Variant::STRING_NAME, Variant::NIL, Variant::STRING },
		{ Variant::OP_MODULE, Variant::FLOAT, Variant::FLOAT, Variant::NIL },
		{ Variant::OP_MULTIPLY, Variant::TRANSFORM2D, Variant::INT, Variant::TRANSFORM2D },
		{ Variant::OP_MULTIPLY, Variant::INT, Variant::TRANSFORM2D, Variant::NIL },
		{ Variant::OP_MULTIPLY, Variant::VECTOR2I, Variant::FLOAT, Variant::VECTOR2 },
		{ Variant::OP_MULTIPLY, Variant::VECTOR2I, Variant::INT, Variant::VECTOR2I },
		{ Variant::OP_MULTIPLY, Variant::AABB, Variant::TRANSFORM3D, Variant::AABB },
		{ Variant::OP_ADD, Variant::STRING_NAME, Variant::STRING_NAME, Variant::STRING },
		{ Variant::OP_DIVIDE, Variant::VECTOR3I, Variant::FLOAT, Variant::VECTOR3 },
		{ Variant::OP_NOT, Variant::INT, Variant::NIL, Variant::BOOL },
		{ Variant::OP_NOT, Variant::INT, Variant::INT, Variant::NIL },
		{ Variant::OP_IN, Variant::STRING_NAME, Variant::OBJECT, Variant::BOOL },
		{ Variant::OP_IN, Variant::NIL, Variant::ARRAY, Variant::BOOL },
		{ Variant::OP_POWER, Variant::INT, Variant::INT, Variant::INT },
		{ Variant::OP_POWER, Variant::VECTOR2, Variant::FLOAT, Variant::NIL },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(Variant::get_operator_return_type(c.op, c.a, c.b), c.result) << cell_text(c.op, c.a, c.b);
	}
}

// For every filled cell, on every pair of sample operands the checked form accepts, the
// validated and pointer forms write the value the checked form gives.
TEST(VariantOp, TheThreeFormsOfEveryCellAgree) {
	// Declared before the samples and so destroyed after them. The callable and signal samples are
	// built from its raw pointer and need the object alive while they are evaluated.
	Ref<RefCounted> object;
	object.instantiate();
	std::vector<std::vector<Variant>> samples;
	for (int t = 0; t < Variant::VARIANT_MAX; t++) {
		samples.push_back(samples_of(Variant::Type(t), object));
		// With an empty list the inner loops would run zero times and the type's cells would pass
		// without being compared.
		ASSERT_FALSE(samples.back().empty());
	}
	ErrorCapture capture; // Typed-container refusals are reported; only values matter here.
	int compared = 0;
	for (int op = 0; op < Variant::OP_MAX; op++) {
		for (int a = 0; a < Variant::VARIANT_MAX; a++) {
			for (int b = 0; b < Variant::VARIANT_MAX; b++) {
				const Variant::Operator oper = Variant::Operator(op);
				const Variant::Type result_type = Variant::get_operator_return_type(oper, Variant::Type(a), Variant::Type(b));
				// An empty cell has null evaluators, as CellCountsPerOperator checks, so calling
				// them further down would crash.
				if (result_type == Variant::NIL) {
					continue;
				}
				const Variant::ValidatedOperatorEvaluator validated = Variant::get_validated_operator_evaluator(oper, Variant::Type(a), Variant::Type(b));
				const Variant::PtrOperatorEvaluator ptr = Variant::get_ptr_operator_evaluator(oper, Variant::Type(a), Variant::Type(b));
				for (const Variant &left : samples[a]) {
					for (const Variant &right : samples[b]) {
						Variant checked;
						bool valid = false;
						// The checked form goes first because it alone has a flag for refusal. A
						// pair it refuses is not handed to the other two, which could not say so.
						Variant::evaluate(oper, left, right, checked, valid);
						if (!valid) {
							continue;
						}
						ASSERT_EQ(checked.get_type(), result_type) << cell_text(op, a, b);
						// The target already holds a value of the result type, since the unchecked
						// forms are given no chance to report a wrong one.
						Variant by_validated = container_type_default(result_type);
						validated(&left, &right, &by_validated);
						EXPECT_TRUE(by_validated.hash_compare(checked)) << cell_text(op, a, b) << ": " << variant_test::text(String(by_validated))
																		<< " vs " << variant_test::text(String(checked));
						Variant by_ptr = container_type_default(result_type);
						// This form receives pointers to the payloads instead of the Variants, so
						// no type tag reaches it. The target must have its type beforehand.
						ptr(VariantInternal::get_opaque_pointer(&left), VariantInternal::get_opaque_pointer(&right), VariantInternal::get_opaque_pointer(&by_ptr));
						EXPECT_TRUE(by_ptr.hash_compare(checked)) << cell_text(op, a, b) << ": " << variant_test::text(String(by_ptr))
																  << " vs " << variant_test::text(String(checked));
						compared++;
					}
				}
			}
		}
	}
	// Guards against the refusal check above skipping nearly everything. Types with two samples
	// give up to four pairs in a binary cell and two in a unary one, so an average above one per
	// filled cell is easily reached.
	EXPECT_GT(compared, 769);
}

TEST(VariantOp, AnEmptyCellGivesNilAndInvalidWithoutReport) {
	ErrorCapture capture;
	// Both variables start at the opposite of what is expected, so the checks hold only if
	// evaluate writes them.
	Variant result = 7;
	bool valid = true;
	Variant::evaluate(Variant::OP_ADD, Vector2(1, 2), "text", result, valid);
	EXPECT_FALSE(valid);
	EXPECT_EQ(result.get_type(), Variant::NIL);
	EXPECT_EQ(capture.count(), 0u);
}

TEST(VariantOp, TheResultMayBeAnOperand) {
	Variant left = make_array({ 1, 2 });
	bool valid = false;
	// The left operand is also the target. If the target were cleared before the operands were
	// read, the 1 and 2 would be lost.
	Variant::evaluate(Variant::OP_ADD, left, make_array({ 3 }), left, valid);
	ASSERT_TRUE(valid);
	EXPECT_EQ(variant_test::text(String(left)), "[1, 2, 3]");

	Variant number = int64_t(5);
	// Here one Variant fills all three places, so both factors must be read before 25 is stored.
	Variant::evaluate(Variant::OP_MULTIPLY, number, number, number, valid);
	EXPECT_EQ(int64_t(number), 25);
}

TEST(VariantOp, OperatorNames) {
	// The order is that of the operator codes. The unary names differ from the binary "-" and "+",
	// which keeps the cells apart in failure messages.
	const char *const names[Variant::OP_MAX] = { "==", "!=", "<", "<=", ">", ">=", "+", "-", "*", "/", "unary-", "unary+", "%", "**", "<<", ">>", "&", "|", "^", "~", "and", "or", "xor", "not", "in" };
	for (int op = 0; op < Variant::OP_MAX; op++) {
		EXPECT_EQ(variant_test::text(Variant::get_operator_name(Variant::Operator(op))), names[op]);
	}
}

TEST(VariantOp, OutOfRangeCodesAreReported) {
	ErrorCapture capture;
	Variant result = 7;
	bool valid = true;
	// OP_MAX is the first code past the table. In contrast to an empty cell, this leaves both
	// outputs untouched, so the caller finds valid as it was before the call.
	Variant::evaluate(Variant::OP_MAX, 1, 2, result, valid);
	EXPECT_EQ(capture.last().error, "Index p_op = 25 is out of bounds (Variant::OP_MAX = 25).");
	EXPECT_EQ(int64_t(result), 7);
	EXPECT_TRUE(valid);

	EXPECT_TRUE(Variant::get_operator_name(Variant::OP_MAX).is_empty());
	EXPECT_EQ(capture.last().error, "Index p_op = 25 is out of bounds (OP_MAX = 25).");

	// Each row has one bad argument and two good ones, so the message shows which check caught it.
	// Both ends are tried: -1 and the limit itself.
	const struct {
		Variant::Operator op;
		Variant::Type a, b;
		const char *error;
	} cases[] = {
		{ Variant::Operator(-1), Variant::INT, Variant::INT, "Index p_operator = -1 is out of bounds (Variant::OP_MAX = 25)." },
		{ Variant::OP_EQUAL, Variant::VARIANT_MAX, Variant::INT, "Index p_type_a = 39 is out of bounds (Variant::VARIANT_MAX = 39)." },
		{ Variant::OP_EQUAL, Variant::INT, Variant::Type(-1), "Index p_type_b = -1 is out of bounds (Variant::VARIANT_MAX = 39)." },
	};
	for (const auto &c : cases) {
		// Cleared for each row, so the count of 3 below means one report from each of the three
		// lookups.
		capture.clear();
		EXPECT_EQ(Variant::get_operator_return_type(c.op, c.a, c.b), Variant::NIL);
		EXPECT_EQ(Variant::get_validated_operator_evaluator(c.op, c.a, c.b), nullptr);
		EXPECT_EQ(Variant::get_ptr_operator_evaluator(c.op, c.a, c.b), nullptr);
		ASSERT_EQ(capture.count(), 3u);
		for (const CapturedReport &report : capture.reports()) {
			EXPECT_EQ(report.error, c.error);
			// The path is part of the expectation, so moving the range checks to another source
			// file means changing it here.
			EXPECT_EQ(report.file, "core/variant/variant_op.cpp");
		}
	}
}

// Every operator on every pair of types with edge values: nothing may trap, overflow or read
// out of bounds (the host build runs under the sanitizers), an empty cell gives NIL, and a
// refused pair leaves either NIL or the refusal's message.
TEST(VariantOp, EdgeValuesEvaluateSafelyEverywhere) {
	Ref<RefCounted> object;
	object.instantiate();
	// A plain Object has no reference count, so the Variant made from it does not keep it alive
	// and memdelete really frees it. The Variant must be made before that.
	Object *plain = memnew(Object);
	const Variant freed(plain);
	memdelete(plain);
	std::vector<std::vector<Variant>> values;
	for (int t = 0; t < Variant::VARIANT_MAX; t++) {
		values.push_back(edge_values_of(Variant::Type(t), object, freed));
	}
	ErrorCapture capture; // Format failures and container refusals are reported.
	for (int op = 0; op < Variant::OP_MAX; op++) {
		for (int a = 0; a < Variant::VARIANT_MAX; a++) {
			for (int b = 0; b < Variant::VARIANT_MAX; b++) {
				// Empty cells are not skipped here: evaluate is called on them too, with NIL as
				// the result type.
				const Variant::Type result_type = Variant::get_operator_return_type(Variant::Operator(op), Variant::Type(a), Variant::Type(b));
				for (const Variant &left : values[a]) {
					for (const Variant &right : values[b]) {
						// Fresh for each pair, so that a value left by an earlier pair cannot
						// satisfy the checks.
						Variant result;
						bool valid = false;
						Variant::evaluate(Variant::Operator(op), left, right, result, valid);
						if (valid) {
							ASSERT_EQ(result.get_type(), result_type) << cell_text(op, a, b);
						} else {
							// STRING lets a refusal's message through, and the last alternative
							// admits a refused pair whose result has the cell's own type.
							ASSERT_TRUE(result.get_type() == Variant::NIL || result.get_type() == Variant::STRING || result.get_type() == result_type)
									<< cell_text(op, a, b);
						}
					}
				}
			}
		}
	}
}
