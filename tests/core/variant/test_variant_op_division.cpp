// Division, remainder and power through the operator tables: the rounding of each kind of
// operand, the zero-divisor refusals of the checked entry, and what the unchecked entries
// do with the operands that have no defined quotient (they must never trap).

#include "core/variant/variant.h"

#include "tests/core/variant/variant_op_forms.h"
#include "tests/core/variant/variant_test_helpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using variant_op_test::evaluate;
using variant_op_test::Evaluation;

namespace {

constexpr double INF = std::numeric_limits<double>::infinity();
constexpr float INFF = std::numeric_limits<float>::infinity();

// The quotient and remainder of one pair of INTs agree in all three entries.
void expect_int_division(int64_t p_a, int64_t p_b, int64_t p_quotient, int64_t p_remainder) {
	SCOPED_TRACE(testing::Message() << p_a << " / " << p_b);
	const Evaluation quotient = evaluate(Variant::OP_DIVIDE, Variant(p_a), Variant(p_b));
	const Evaluation remainder = evaluate(Variant::OP_MODULE, Variant(p_a), Variant(p_b));
	ASSERT_TRUE(quotient.valid && remainder.valid);
	EXPECT_EQ(int64_t(quotient.result), p_quotient);
	EXPECT_EQ(int64_t(remainder.result), p_remainder);
	EXPECT_EQ(variant_op_test::validated<int64_t>(Variant::OP_DIVIDE, p_a, p_b), p_quotient);
	EXPECT_EQ(variant_op_test::pointer<int64_t>(Variant::OP_DIVIDE, p_a, p_b), p_quotient);
	EXPECT_EQ(variant_op_test::validated<int64_t>(Variant::OP_MODULE, p_a, p_b), p_remainder);
	EXPECT_EQ(variant_op_test::pointer<int64_t>(Variant::OP_MODULE, p_a, p_b), p_remainder);
}

// The checked entry gives the expected value and type (NaN components match NaN).
void expect_value(Variant::Operator p_op, const Variant &p_a, const Variant &p_b, const Variant &p_expected) {
	SCOPED_TRACE(variant_test::text(p_a.stringify() + " " + Variant::get_operator_name(p_op) + " " + p_b.stringify()));
	const Evaluation e = evaluate(p_op, p_a, p_b);
	EXPECT_TRUE(e.valid);
	EXPECT_EQ(e.result.get_type(), p_expected.get_type());
	EXPECT_TRUE(e.result == p_expected) << variant_test::text(e.result.stringify());
}

} // namespace

TEST(VariantOpDivision, IntegersTruncateTowardZero) {
	const struct {
		int64_t a, b, quotient, remainder;
	} cases[] = {
		{ 7, 2, 3, 1 },
		{ -7, 2, -3, -1 },
		{ 7, -2, -3, 1 },
		{ -7, -2, 3, -1 },
		{ -7, 3, -2, -1 },
		{ 7, -3, -2, 1 },
		{ INT64_MAX, -1, -INT64_MAX, 0 },
		// The one quotient that does not fit wraps to itself, with nothing left over.
		{ INT64_MIN, -1, INT64_MIN, 0 },
		{ INT64_MIN, 2, INT64_MIN / 2, 0 },
	};
	for (const auto &c : cases) {
		expect_int_division(c.a, c.b, c.quotient, c.remainder);
	}
}

TEST(VariantOpDivision, IntegerVectorsByIntegers) {
	using variant_op_test::pointer;
	using variant_op_test::validated;
	Evaluation e = evaluate(Variant::OP_DIVIDE, Variant(Vector2i(7, -7)), Variant(2));
	EXPECT_EQ(Vector2i(e.result), Vector2i(3, -3));
	e = evaluate(Variant::OP_MODULE, Variant(Vector2i(7, -7)), Variant(2));
	EXPECT_EQ(Vector2i(e.result), Vector2i(1, -1));
	e = evaluate(Variant::OP_MODULE, Variant(Vector3i(-7, 7, 0)), Variant(3));
	EXPECT_EQ(Vector3i(e.result), Vector3i(-1, 1, 0));
	e = evaluate(Variant::OP_DIVIDE, Variant(Vector2i(7, -7)), Variant(Vector2i(2, 2)));
	EXPECT_EQ(Vector2i(e.result), Vector2i(3, -3));
	e = evaluate(Variant::OP_MODULE, Variant(Vector4i(7, -7, 7, -7)), Variant(Vector4i(2, 2, -2, -2)));
	EXPECT_EQ(Vector4i(e.result), Vector4i(1, -1, 1, -1));

	// Only the low 32 bits of the INT divide: 2^32 + 2 divides by 2, 2^32 + 3 by 3.
	e = evaluate(Variant::OP_DIVIDE, Variant(Vector2i(10, 10)), Variant(int64_t(4294967298)));
	EXPECT_TRUE(e.valid);
	EXPECT_EQ(Vector2i(e.result), Vector2i(5, 5));
	e = evaluate(Variant::OP_MODULE, Variant(Vector3i(10, -10, 11)), Variant(int64_t(4294967299)));
	EXPECT_EQ(Vector3i(e.result), Vector3i(1, -1, 2));

	// The most negative component by -1 wraps to itself with remainder 0, in every entry,
	// also when -1 is only the low 32 bits of the INT.
	const Vector2i lowest(INT32_MIN, 6);
	const int64_t minus_one_low_bits = 0xFFFFFFFF;
	for (const int64_t divisor : { int64_t(-1), minus_one_low_bits }) {
		e = evaluate(Variant::OP_DIVIDE, Variant(lowest), Variant(divisor));
		EXPECT_EQ(Vector2i(e.result), Vector2i(INT32_MIN, -6));
		e = evaluate(Variant::OP_MODULE, Variant(lowest), Variant(divisor));
		EXPECT_EQ(Vector2i(e.result), Vector2i(0, 0));
		EXPECT_EQ(validated<Vector2i>(Variant::OP_DIVIDE, lowest, divisor), Vector2i(INT32_MIN, -6));
		EXPECT_EQ(pointer<Vector2i>(Variant::OP_MODULE, lowest, divisor), Vector2i(0, 0));
	}
	EXPECT_EQ(pointer<Vector4i>(Variant::OP_DIVIDE, Vector4i(INT32_MIN, 1, 1, 1), Vector4i(-1, 1, 1, 1)), Vector4i(INT32_MIN, 1, 1, 1));
	EXPECT_EQ(validated<Vector3i>(Variant::OP_MODULE, Vector3i(INT32_MIN, 1, 1), Vector3i(-1, 1, 1)), Vector3i(0, 0, 0));
}

TEST(VariantOpDivision, CheckedEntryRefusesZeroDivisors) {
	const char *const division = "Division by zero error";
	const char *const modulo = "Modulo by zero error";
	const int64_t low_bits_zero = int64_t(1) << 32;
	const struct {
		Variant::Operator op;
		Variant a, b;
		const char *message;
	} cases[] = {
		{ Variant::OP_DIVIDE, Variant(1), Variant(0), division },
		{ Variant::OP_MODULE, Variant(5), Variant(0), modulo },
		{ Variant::OP_DIVIDE, Variant(Vector2i(10, 10)), Variant(0), division },
		{ Variant::OP_DIVIDE, Variant(Vector2i(10, 10)), Variant(low_bits_zero), division },
		{ Variant::OP_MODULE, Variant(Vector3i(10, 10, 10)), Variant(low_bits_zero), modulo },
		{ Variant::OP_MODULE, Variant(Vector4i(10, 10, 10, 10)), Variant(0), modulo },
		// One zero component refuses the whole vector.
		{ Variant::OP_DIVIDE, Variant(Vector2i(4, 6)), Variant(Vector2i(2, 0)), division },
		{ Variant::OP_DIVIDE, Variant(Vector3i(1, 1, 1)), Variant(Vector3i(1, 0, 1)), division },
		{ Variant::OP_MODULE, Variant(Vector2i(4, 6)), Variant(Vector2i(0, 2)), modulo },
		{ Variant::OP_MODULE, Variant(Vector4i(5, 5, 5, 5)), Variant(Vector4i(2, 2, 2, 0)), modulo },
		// A FLOAT divisor of an integer vector is tested as a double: -0.0 too.
		{ Variant::OP_DIVIDE, Variant(Vector2i(1, 1)), Variant(0.0), division },
		{ Variant::OP_DIVIDE, Variant(Vector3i(1, 1, 1)), Variant(-0.0), division },
		{ Variant::OP_DIVIDE, Variant(Vector4i(1, 1, 1, 1)), Variant(0.0), division },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(variant_test::text(c.a.stringify() + " " + Variant::get_operator_name(c.op) + " " + c.b.stringify()));
		const Evaluation e = evaluate(c.op, c.a, c.b);
		EXPECT_FALSE(e.valid);
		ASSERT_EQ(e.result.get_type(), Variant::STRING);
		EXPECT_EQ(String(e.result), String(c.message));
	}

	// The result may be the dividend itself: it is replaced by the reason.
	const Evaluation in_place = variant_op_test::evaluate_in_place(Variant::OP_MODULE, Variant(Vector2i(3, 3)), Variant(0));
	EXPECT_FALSE(in_place.valid);
	EXPECT_EQ(String(in_place.result), String(modulo));
}

TEST(VariantOpDivision, UncheckedEntriesGiveZeroForZeroIntegerDivisors) {
	// Against their contract, but still defined: no trap, no report.
	using variant_op_test::pointer;
	using variant_op_test::validated;
	EXPECT_EQ(validated<int64_t>(Variant::OP_DIVIDE, int64_t(7), int64_t(0), int64_t(9)), 0);
	EXPECT_EQ(pointer<int64_t>(Variant::OP_MODULE, int64_t(7), int64_t(0), int64_t(9)), 0);
	EXPECT_EQ(pointer<Vector2i>(Variant::OP_DIVIDE, Vector2i(4, 6), Vector2i(2, 0)), Vector2i(2, 0));
	EXPECT_EQ(validated<Vector3i>(Variant::OP_MODULE, Vector3i(4, 6, 8), int64_t(1) << 32), Vector3i(0, 0, 0));
	// A zero FLOAT divisor is plain float arithmetic here.
	const Vector2 quotient = pointer<Vector2>(Variant::OP_DIVIDE, Vector2i(1, -1), 0.0);
	EXPECT_EQ(quotient, Vector2(INFF, -INFF));
}

TEST(VariantOpDivision, FloatDivisionNeverFails) {
	const double nan = std::numeric_limits<double>::quiet_NaN();
	const struct {
		Variant a, b;
		double expected;
	} cases[] = {
		{ Variant(1), Variant(0.0), INF },
		{ Variant(1.0), Variant(0), INF },
		{ Variant(-1.0), Variant(0.0), -INF },
		{ Variant(0.0), Variant(0), nan },
		{ Variant(0.0), Variant(0.0), nan },
		{ Variant(7), Variant(2.0), 3.5 },
		// The INT is converted to the nearest double first.
		{ Variant(int64_t(9007199254740993)), Variant(1.0), 9007199254740992.0 },
	};
	for (const auto &c : cases) {
		const Evaluation e = evaluate(Variant::OP_DIVIDE, c.a, c.b);
		EXPECT_TRUE(e.valid);
		ASSERT_EQ(e.result.get_type(), Variant::FLOAT);
		const double value = double(e.result);
		if (std::isnan(c.expected)) {
			EXPECT_TRUE(std::isnan(value));
		} else {
			EXPECT_EQ(value, c.expected);
		}
	}

	Evaluation e = evaluate(Variant::OP_DIVIDE, Variant(Vector2(1, 1)), Variant(0.0));
	EXPECT_TRUE(e.valid);
	EXPECT_EQ(Vector2(e.result), Vector2(INFF, INFF));
	e = evaluate(Variant::OP_DIVIDE, Variant(Vector3(1, 1, 1)), Variant(0));
	EXPECT_EQ(Vector3(e.result), Vector3(INFF, INFF, INFF));
	// The reciprocal of 0 is infinite and 0 times it is NaN.
	e = evaluate(Variant::OP_DIVIDE, Variant(Quaternion(0, 0, 0, 1)), Variant(0));
	EXPECT_TRUE(e.valid);
	const Quaternion q = Quaternion(e.result);
	EXPECT_TRUE(std::isnan(q.x) && std::isnan(q.y) && std::isnan(q.z));
	EXPECT_EQ(q.w, INFF);
	// NaN passes the zero test of an integer vector and spreads.
	e = evaluate(Variant::OP_DIVIDE, Variant(Vector2i(1, 1)), Variant(nan));
	EXPECT_TRUE(e.valid);
	EXPECT_TRUE(std::isnan(Vector2(e.result).x));
	// 1e-300 is not zero as a double, but rounds to a zero float divisor.
	e = evaluate(Variant::OP_DIVIDE, Variant(Vector2i(1, 1)), Variant(1e-300));
	EXPECT_TRUE(e.valid);
	EXPECT_EQ(Vector2(e.result), Vector2(INFF, INFF));
}

TEST(VariantOpDivision, FloatMathDividesInThirtyTwoBits) {
	const float above_seven = std::nextafter(7.0f, 8.0f);
	const float fifth_thirds = 5.0f * (1.0f / 3.0f);
	ASSERT_NE(fifth_thirds, 5.0f / 3.0f);
	const struct {
		Variant a, b, expected;
	} cases[] = {
		{ Variant(Vector3(49, 0, 0)), Variant(7.0), Variant(Vector3(7, 0, 0)) },
		// Vector4 and Quaternion multiply by the rounded reciprocal.
		{ Variant(Vector4(49, 0, 0, 0)), Variant(7.0), Variant(Vector4(above_seven, 0, 0, 0)) },
		{ Variant(Quaternion(49, 0, 0, 0)), Variant(7), Variant(Quaternion(above_seven, 0, 0, 0)) },
		{ Variant(Vector4(5, 0, 0, 0)), Variant(3), Variant(Vector4(fifth_thirds, 0, 0, 0)) },
		{ Variant(Vector3(5, 0, 0)), Variant(3), Variant(Vector3(5.0f / 3.0f, 0, 0)) },
		{ Variant(Vector4i(5, 0, 0, 0)), Variant(3.0), Variant(Vector4(fifth_thirds, 0, 0, 0)) },
		{ Variant(Vector2i(3, 4)), Variant(2.0), Variant(Vector2(1.5, 2)) },
		{ Variant(Vector3i(3, 4, -5)), Variant(2.0), Variant(Vector3(1.5, 2, -2.5)) },
		// The double divisor is rounded to a float before dividing: 2^24 + 1 becomes 2^24.
		{ Variant(Vector2(16777216.0f, 0)), Variant(16777217.0), Variant(Vector2(1, 0)) },
		// An INT divisor goes straight to the nearest float, not through a double (which
		// would round 2^60 + 2^36 + 1 to a tie and then down to 2^60).
		{ Variant(Vector2(1152921642045800448.0f, 0)), Variant(int64_t(1152921573326323713)), Variant(Vector2(1, 0)) },
		{ Variant(Vector2(1, 4)), Variant(Vector2(2, -8)), Variant(Vector2(0.5, -0.5)) },
		{ Variant(Vector4(1, 4, 9, 0)), Variant(Vector4(2, 2, 3, 0)), Variant(Vector4(0.5, 2, 3, NAN)) },
		{ Variant(Color(1, 1, 1, 1)), Variant(2), Variant(Color(0.5, 0.5, 0.5, 0.5)) },
		{ Variant(Color(1, 0.5, 0.25, 1)), Variant(Color(2, 2, 2, 4)), Variant(Color(0.5, 0.25, 0.125, 0.25)) },
		{ Variant(Transform2D(2, 4, 6, 8, 4, 6)), Variant(2.0), Variant(Transform2D(1, 2, 3, 4, 2, 3)) },
		{ Variant(Basis(2, 4, 6, 8, 10, 12, 14, 16, 18)), Variant(2), Variant(Basis(1, 2, 3, 4, 5, 6, 7, 8, 9)) },
		{ Variant(Transform3D(Basis(2, 0, 0, 0, 2, 0, 0, 0, 2), Vector3(4, 6, 8))), Variant(2),
				Variant(Transform3D(Basis(1, 0, 0, 0, 1, 0, 0, 0, 1), Vector3(2, 3, 4))) },
	};
	for (const auto &c : cases) {
		expect_value(Variant::OP_DIVIDE, c.a, c.b, c.expected);
	}
}

TEST(VariantOpDivision, Powers) {
	const double nan = std::numeric_limits<double>::quiet_NaN();
	const struct {
		Variant a, b, expected;
	} cases[] = {
		{ Variant(2), Variant(10), Variant(1024) },
		{ Variant(-2), Variant(3), Variant(-8) },
		// A negative exponent truncates the fraction.
		{ Variant(2), Variant(-1), Variant(0) },
		{ Variant(-1), Variant(-3), Variant(-1) },
		{ Variant(2), Variant(62), Variant(int64_t(1) << 62) },
		{ Variant(-2), Variant(63), Variant(INT64_MIN) },
		// Above 2^53 the truncated double, not the exact power.
		{ Variant(3), Variant(39), Variant(int64_t(4052555153018976267) - 11) },
		// Out of range, infinite: the smallest INT.
		{ Variant(2), Variant(63), Variant(INT64_MIN) },
		{ Variant(10), Variant(19), Variant(INT64_MIN) },
		{ Variant(0), Variant(-1), Variant(INT64_MIN) },
		{ Variant(2), Variant(0.5), Variant(1.4142135623730951) },
		{ Variant(2.0), Variant(3), Variant(8.0) },
		{ Variant(0.5), Variant(2.0), Variant(0.25) },
		{ Variant(-8.0), Variant(1.0 / 3.0), Variant(nan) },
	};
	for (const auto &c : cases) {
		expect_value(Variant::OP_POWER, c.a, c.b, c.expected);
	}
}

TEST(VariantOpDivision, NoCellForFloatRemaindersOrVectorPowers) {
	const struct {
		Variant::Operator op;
		Variant a, b;
	} cases[] = {
		{ Variant::OP_MODULE, Variant(5.5), Variant(2) },
		{ Variant::OP_MODULE, Variant(Vector2(1, 1)), Variant(2) },
		{ Variant::OP_DIVIDE, Variant(2), Variant(Vector2(1, 1)) },
		{ Variant::OP_DIVIDE, Variant(Vector2(1, 1)), Variant(Vector2i(1, 1)) },
		{ Variant::OP_DIVIDE, Variant(Basis()), Variant(Basis()) },
		{ Variant::OP_POWER, Variant(Vector2(1, 1)), Variant(2) },
	};
	for (const auto &c : cases) {
		const Evaluation e = evaluate(c.op, c.a, c.b);
		EXPECT_FALSE(e.valid);
		EXPECT_EQ(e.result.get_type(), Variant::NIL);
	}
}
