// The logical operators (and, or, xor, not), the truth value of a Variant, and the bitwise
// and shift operators, through Variant::evaluate and, where the forms differ (objects),
// through the validated and pointer evaluators.

#include "core/variant/variant.h"

#include "core/variant/variant_internal.h"
#include "tests/core/variant/variant_test_helpers.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Most tests are tables: a row names an operator, its operands and the expected answer, and a loop
// sends it through evaluate(), which packs the result and the flag into an Outcome. expect_cases()
// then demands a valid outcome of matching type and text, while gives_bool() turns a wrong BOOL
// answer into a readable failure. Refused combinations are recognised by a cleared flag. The
// object test also fetches evaluator function pointers by operator and operand types and calls
// them directly, which relies on the order in which its objects are created, wrapped and freed.
const double NAN_D = std::numeric_limits<double>::quiet_NaN();
const float NAN_F = std::numeric_limits<float>::quiet_NaN();

// The checked result of an operator; `valid` false means no evaluator (or a refusal).
struct Outcome {
	Variant result;
	bool valid = false;
};

// Unary operators take a NIL right operand, which the default argument supplies, so
// evaluate(OP_NOT, x) is a complete call.
Outcome evaluate(Variant::Operator p_op, const Variant &p_left, const Variant &p_right = Variant()) {
	Outcome outcome;
	Variant::evaluate(p_op, p_left, p_right, outcome.result, outcome.valid);
	return outcome;
}

// A BOOL result with the valid flag, or a failure naming what was evaluated.
::testing::AssertionResult gives_bool(const Outcome &p_outcome, bool p_expected) {
	// The type is checked before the conversion below, because bool() alone cannot tell a BOOL
	// from another type that converts to the same truth value.
	if (!p_outcome.valid || p_outcome.result.get_type() != Variant::BOOL) {
		return ::testing::AssertionFailure() << "valid " << p_outcome.valid << ", type " << variant_test::text(Variant::get_type_name(p_outcome.result.get_type()));
	}
	if (bool(p_outcome.result) != p_expected) {
		// Only two answers are possible and this one was wrong, so the value given is the
		// negation: with true expected it prints "gave 0".
		return ::testing::AssertionFailure() << "gave " << !p_expected;
	}
	return ::testing::AssertionSuccess();
}

std::string describe(Variant::Operator p_op, const Variant &p_left, const Variant &p_right) {
	return variant_test::text(p_left) + " " + variant_test::text(Variant::get_operator_name(p_op)) + " " + variant_test::text(p_right);
}

struct OperatorCase {
	Variant::Operator op;
	Variant left;
	Variant right;
	// Carries the required type as well as the value: a row with true demands a BOOL, a row with 8
	// an INT.
	Variant expected;
};

// Each case through Variant::evaluate: valid, with the expected type and value.
void expect_cases(std::initializer_list<OperatorCase> p_cases) {
	for (const OperatorCase &c : p_cases) {
		const Outcome outcome = evaluate(c.op, c.left, c.right);
		// EXPECT rather than ASSERT lets the remaining rows run after a failure. The description
		// is built only when a check fails, and it identifies the row.
		EXPECT_TRUE(outcome.valid) << describe(c.op, c.left, c.right);
		EXPECT_EQ(outcome.result.get_type(), c.expected.get_type()) << describe(c.op, c.left, c.right);
		// Comparing texts keeps the check independent of Variant's own equality operators. The
		// type check above is still needed, since values of different types can print alike.
		EXPECT_EQ(variant_test::text(outcome.result), variant_test::text(c.expected)) << describe(c.op, c.left, c.right);
	}
}

} // namespace

TEST(VariantOpLogic, BinaryOperatorsTakeTheTruthOfBothOperands) {
	// NaN counts as true, while -0.0, NIL and a null object count as false. XOR compares truth
	// values, not numbers, so true with 1 gives false. 4294967296 is 2^32, whose low 32 bits are
	// all zero, so narrowing it to 32 bits would turn that row false.
	expect_cases({
			{ Variant::OP_AND, 1.0, NAN_D, true },
			{ Variant::OP_OR, NAN_D, false, true },
			{ Variant::OP_OR, -0.0, int64_t(0), false },
			{ Variant::OP_AND, int64_t(4294967296), true, true }, // All 64 bits count.
			{ Variant::OP_AND, int64_t(2), 0.5, true },
			{ Variant::OP_XOR, int64_t(0), 0.0, false },
			{ Variant::OP_XOR, true, int64_t(1), false },
			{ Variant::OP_XOR, true, 0.0, true },
			{ Variant::OP_AND, true, false, false },
			{ Variant::OP_OR, false, false, false },
			{ Variant::OP_AND, Variant(), true, false },
			{ Variant::OP_OR, Variant(), int64_t(3), true },
			{ Variant::OP_XOR, Variant(), 0.0, false },
			{ Variant::OP_XOR, int64_t(-1), Variant(), true },
			{ Variant::OP_OR, Variant(), Variant(), false },
			{ Variant::OP_OR, static_cast<const Object *>(nullptr), false, false },
			{ Variant::OP_AND, true, static_cast<const Object *>(nullptr), false },
	});
}

TEST(VariantOpLogic, OnlyTheLogicTypesCombine) {
	// AND and XOR refuse a pair of NILs, although OR accepts the same pair and answers false.
	const struct {
		Variant::Operator op;
		Variant left;
		Variant right;
	} cases[] = {
		{ Variant::OP_AND, Variant(), Variant() },
		{ Variant::OP_XOR, Variant(), Variant() },
		{ Variant::OP_AND, "a", true },
		{ Variant::OP_OR, true, Vector2() },
		{ Variant::OP_XOR, Array(), int64_t(1) },
	};
	for (const auto &c : cases) {
		const Outcome outcome = evaluate(c.op, c.left, c.right);
		EXPECT_FALSE(outcome.valid) << describe(c.op, c.left, c.right);
		// The Outcome starts out NIL, so this holds whether a refusal leaves the result alone or
		// clears it.
		EXPECT_EQ(outcome.result.get_type(), Variant::NIL);
	}
	// A unary operator has cells with a NIL right operand only.
	EXPECT_EQ(Variant::get_operator_return_type(Variant::OP_NOT, Variant::INT, Variant::NIL), Variant::BOOL);
	// A NIL return type stands for a missing cell here.
	EXPECT_EQ(Variant::get_operator_return_type(Variant::OP_NOT, Variant::INT, Variant::INT), Variant::NIL);
}

TEST(VariantOpLogic, ResultReplacesWhatTheResultHeld) {
	// Starting with a STRING shows that the operator changes the type of the result and not just
	// its value.
	Variant result = "text";
	bool valid = false;
	Variant::evaluate(Variant::OP_OR, Variant(), int64_t(3), result, valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(result.get_type(), Variant::BOOL);
	// The result may be an operand: the value is taken before it is replaced.
	Variant operand = int64_t(0);
	Variant::evaluate(Variant::OP_NOT, operand, Variant(), operand, valid);
	EXPECT_TRUE(gives_bool({ operand, valid }, true));
}

TEST(VariantOpLogic, NotIsTrueForTheDefaultValueOfEachType) {
	// Containers are judged by their size, not their contents. Each of these holds a single
	// default value, such as one 0 byte, and NOT must still give false.
	PackedByteArray one_byte;
	one_byte.push_back(0);
	PackedFloat32Array one_zero;
	one_zero.push_back(0.0f);
	PackedStringArray one_empty;
	one_empty.push_back(String());
	Array holding_nil;
	holding_nil.push_back(Variant());
	Dictionary one_entry;
	one_entry[Variant()] = Variant();

	// The comparison is with the type's default, which is not always all zeros: Quaternion(),
	// Basis() and the transforms start as identities, so their zeroed forms count as true. It is
	// also exact, so 1e-30f in one component is enough, while -0.0f still equals 0.
	const struct {
		Variant value;
		bool expected;
	} cases[] = {
		{ Variant(), true },
		{ false, true },
		{ true, false },
		{ int64_t(0), true },
		{ int64_t(4294967296), false },
		{ 0.0, true },
		{ -0.0, true },
		{ NAN_D, false },
		{ String(), true },
		{ " ", false },
		{ "0", false },
		{ Vector2(-0.0f, 0), true },
		{ Vector2(NAN_F, 0), false },
		{ Vector2(0, 1e-30f), false },
		{ Vector2i(), true },
		{ Vector3(), true },
		{ Vector3i(0, 0, 1), false },
		{ Vector4(), true },
		{ Vector4i(0, 0, 0, -1), false },
		{ Rect2(), true },
		{ Rect2(0, 0, 0, 1), false },
		{ Rect2i(), true },
		{ Rect2i(1, 0, 0, 0), false },
		{ Plane(), true },
		{ Plane(0, 0, 0, 1), false },
		{ AABB(), true },
		{ AABB(Vector3(), Vector3(0, 0, 1)), false },
		{ Quaternion(), true },
		{ Quaternion(0, 0, 0, 0), false },
		{ Color(0, 0, 0, 1), true },
		{ Color(0, 0, 0, 0), false }, // Transparent black is not the default.
		{ Transform2D(), true },
		{ Transform2D(0, 0, 0, 0, 0, 0), false },
		{ Transform2D(1, 0, 0, 1, 0, 1), false },
		{ Basis(), true },
		{ Basis(0, 0, 0, 0, 0, 0, 0, 0, 0), false },
		{ Transform3D(), true },
		{ Transform3D(Basis(), Vector3(0, 1, 0)), false },
		{ Projection(), true },
		{ Projection(Vector4(), Vector4(), Vector4(), Vector4()), false },
		{ StringName(), true },
		{ StringName("a"), false },
		{ NodePath(), true },
		{ NodePath("a"), false },
		{ RID(), true },
		{ RID::from_uint64(1), false },
		{ Callable(), true },
		{ Signal(), true },
		{ Array(), true },
		{ holding_nil, false },
		{ Dictionary(), true },
		{ one_entry, false },
		{ PackedByteArray(), true },
		{ one_byte, false },
		{ PackedInt32Array(), true },
		{ PackedInt64Array(), true },
		{ PackedFloat32Array(), true },
		{ one_zero, false },
		{ PackedFloat64Array(), true },
		{ PackedStringArray(), true },
		{ one_empty, false },
		{ PackedVector2Array(), true },
		{ PackedVector3Array(), true },
		{ PackedColorArray(), true },
		{ PackedVector4Array(), true },
	};
	for (const auto &c : cases) {
		EXPECT_TRUE(gives_bool(evaluate(Variant::OP_NOT, c.value), c.expected)) << variant_test::text(Variant::get_type_name(c.value.get_type())) << " " << variant_test::text(c.value);
		// The truth value of every type is the negation of its NOT.
		EXPECT_EQ(c.value.booleanize(), !c.expected) << variant_test::text(c.value);
	}
}

TEST(VariantOpLogic, FreedObjectsAreFalseInTheVariantFormsOnly) {
	Object *live = memnew(Object);
	Object *doomed = memnew(Object);
	const Variant live_v(live);
	const Variant freed_v(doomed);
	// Freeing must come after freed_v is built, which leaves a Variant of type OBJECT whose object
	// is gone.
	memdelete(doomed);

	EXPECT_TRUE(live_v.booleanize());
	EXPECT_FALSE(freed_v.booleanize());
	expect_cases({
			{ Variant::OP_NOT, freed_v, Variant(), true },
			{ Variant::OP_NOT, live_v, Variant(), false },
			{ Variant::OP_AND, live_v, freed_v, false },
			{ Variant::OP_OR, freed_v, Variant(), false },
			{ Variant::OP_XOR, live_v, freed_v, true },
	});

	Variant::ValidatedOperatorEvaluator validated = Variant::get_validated_operator_evaluator(Variant::OP_OR, Variant::OBJECT, Variant::OBJECT);
	ASSERT_NE(validated, nullptr);
	// Preset to the opposite of the expected answer, so the check fails if the evaluator writes
	// nothing. This form has no valid flag to consult.
	Variant result = true;
	validated(&freed_v, &freed_v, &result);
	EXPECT_FALSE(bool(result));

	// The pointer form sees raw pointers: any pointer is true, a null slot or pointer false.
	Variant::PtrOperatorEvaluator ptr = Variant::get_ptr_operator_evaluator(Variant::OP_AND, Variant::OBJECT, Variant::OBJECT);
	// ASSERT stops the test here, since the calls below would otherwise go through a null function
	// pointer.
	ASSERT_NE(ptr, nullptr);
	Object *null_object = nullptr;
	// 7 is neither answer, so the first check proves that the byte was written and that true is
	// stored as exactly 1.
	uint8_t byte = 7;
	// Operands are addresses of slots that hold the Object pointer, not the object pointer itself.
	// The next two calls tell a slot holding null from a missing slot.
	ptr(&live, &live, &byte);
	EXPECT_EQ(byte, 1);
	ptr(&live, &null_object, &byte);
	EXPECT_EQ(byte, 0);
	ptr(&live, nullptr, &byte);
	EXPECT_EQ(byte, 0);
	Variant::PtrOperatorEvaluator not_ptr = Variant::get_ptr_operator_evaluator(Variant::OP_NOT, Variant::OBJECT, Variant::NIL);
	not_ptr(&null_object, nullptr, &byte);
	EXPECT_EQ(byte, 1);
	// A NIL operand's pointer is never read.
	Variant::PtrOperatorEvaluator or_nil = Variant::get_ptr_operator_evaluator(Variant::OP_OR, Variant::NIL, Variant::BOOL);
	// The lowest bit of 2 is clear, so an evaluator testing only that bit would read false.
	const uint8_t raw_true = 2; // Any non-zero byte is true.
	or_nil(nullptr, &raw_true, &byte);
	EXPECT_EQ(byte, 1);
	// The Variant does not own a plain Object, so the test deletes it after its last use.
	memdelete(live);
}

TEST(VariantOpLogic, BitwiseAndShiftOperators) {
	const int64_t min = std::numeric_limits<int64_t>::min();
	const int64_t max = std::numeric_limits<int64_t>::max();
	// In binary, 12 is 1100 and 10 is 1010, giving 1000, 1110 and 0110. Left shifts may reach the
	// sign bit: 1 by 63 gives min, and max by 1 drops the top zero and gives -2. Among the wrapped
	// counts, -1 becomes 63, 70 becomes 6 and max becomes 63. For -7 shifted right by 1, the
	// quotient -3.5 goes down to -4, where truncation would give -3.
	expect_cases({
			{ Variant::OP_BIT_AND, 12, 10, 8 },
			{ Variant::OP_BIT_OR, 12, 10, 14 },
			{ Variant::OP_BIT_XOR, 12, 10, 6 },
			{ Variant::OP_BIT_AND, 6, 3, 2 },
			{ Variant::OP_BIT_OR, 6, 3, 7 },
			{ Variant::OP_BIT_XOR, 6, 3, 5 },
			{ Variant::OP_BIT_AND, -1, min, min },
			{ Variant::OP_SHIFT_LEFT, 1, 63, min },
			{ Variant::OP_SHIFT_LEFT, 3, 62, -4611686018427387904 },
			{ Variant::OP_SHIFT_LEFT, max, 1, -2 },
			{ Variant::OP_SHIFT_LEFT, -1, 1, -2 },
			// The count is taken modulo 64 from its two's-complement bits.
			{ Variant::OP_SHIFT_LEFT, 1, 64, 1 },
			{ Variant::OP_SHIFT_LEFT, 1, 65, 2 },
			{ Variant::OP_SHIFT_LEFT, 1, -1, min },
			{ Variant::OP_SHIFT_LEFT, 1, -64, 1 },
			{ Variant::OP_SHIFT_LEFT, 1, min, 1 },
			{ Variant::OP_SHIFT_RIGHT, 5, 64, 5 },
			{ Variant::OP_SHIFT_RIGHT, -1, 70, -1 },
			{ Variant::OP_SHIFT_RIGHT, 256, max, 0 },
			// Right shifts are arithmetic: the floor of the quotient.
			{ Variant::OP_SHIFT_RIGHT, -7, 1, -4 },
			{ Variant::OP_SHIFT_RIGHT, min, 63, -1 },
			{ Variant::OP_SHIFT_RIGHT, 8, 2, 2 },
			{ Variant::OP_BIT_NEGATE, 0, Variant(), -1 },
			{ Variant::OP_BIT_NEGATE, -1, Variant(), 0 },
			{ Variant::OP_BIT_NEGATE, min, Variant(), max },
			{ Variant::OP_BIT_NEGATE, 5, Variant(), -6 },
	});
}

TEST(VariantOpLogic, BitwiseOperatorsExistForIntegersOnly) {
	// Operands are not converted to fit: a BOOL is refused although it would convert to an
	// integer, and so is a FLOAT holding the whole number 1.0.
	EXPECT_FALSE(evaluate(Variant::OP_BIT_AND, true, true).valid);
	EXPECT_FALSE(evaluate(Variant::OP_SHIFT_LEFT, Vector2i(1, 1), int64_t(1)).valid);
	EXPECT_FALSE(evaluate(Variant::OP_BIT_OR, 1.0, int64_t(2)).valid);
	EXPECT_FALSE(evaluate(Variant::OP_BIT_NEGATE, 1.0).valid);
	// Negation is unary, so a right operand other than NIL finds no evaluator, even when both are
	// INT.
	EXPECT_FALSE(evaluate(Variant::OP_BIT_NEGATE, int64_t(1), int64_t(1)).valid);
}
