// Sums, differences, products, negation and unary plus on numbers, vectors, quaternions
// and colours, through Variant::evaluate. Results are compared bit for bit.

#include "tests/core/variant/op_arithmetic_test_helpers.h"

#include <cmath>
#include <cstring>
#include <limits>

using namespace op_test;

namespace {

// Both widths are needed: an INT has 64 bits, while the components of the integer vectors have 32.
constexpr int64_t INT_MAX64 = std::numeric_limits<int64_t>::max();
constexpr int64_t INT_MIN64 = std::numeric_limits<int64_t>::min();
constexpr int32_t INT_MAX32 = std::numeric_limits<int32_t>::max();
constexpr int32_t INT_MIN32 = std::numeric_limits<int32_t>::min();

// 2^60 + 2^36 + 1: straight to float it rounds up to 2^60 + 2^37; through a double it would
// first lose the 1 and then tie down to 2^60.
constexpr int64_t ROUNDS_TWICE = (int64_t(1) << 60) + (int64_t(1) << 36) + 1;
// Floats near 2^60 lie 2^37 apart, so this is the next one above 2^60, and 2^60 + 2^36 is the
// halfway point. Doubles there lie 2^8 apart, which is why the 1 would be lost on the way.
const float ROUNDS_TWICE_AS_FLOAT = 0x1.000002p60f;

} // namespace

TEST(VariantOpArithmetic, IntegersWrapAround) {
	// Signed overflow is undefined in C++, but these results are fixed as two's complement: the
	// low 64 bits of the exact answer. INT_MAX64 squared is 2^126 - 2^64 + 1, which leaves 1, and
	// 0 - INT_MIN64 is 2^63, which is INT_MIN64 again.
	const struct {
		Variant::Operator op;
		int64_t a, b, expected;
	} cases[] = {
		{ Variant::OP_ADD, INT_MAX64, 1, INT_MIN64 },
		{ Variant::OP_ADD, INT_MIN64, -1, INT_MAX64 },
		{ Variant::OP_SUBTRACT, INT_MIN64, 1, INT_MAX64 },
		{ Variant::OP_SUBTRACT, 0, INT_MIN64, INT_MIN64 },
		{ Variant::OP_MULTIPLY, INT_MIN64, -1, INT_MIN64 },
		// (2^32 + 1)^2 = 2^64 + 2^33 + 1: only the low 64 bits remain.
		{ Variant::OP_MULTIPLY, 0x100000001, 0x100000001, 0x200000001 },
		{ Variant::OP_MULTIPLY, INT_MAX64, INT_MAX64, 1 },
		{ Variant::OP_SUBTRACT, 5, 7, -2 },
	};
	for (const auto &c : cases) {
		EXPECT_TRUE(gives<int64_t>(c.expected, c.op, Variant(c.a), Variant(c.b))) << c.a << " op " << int(c.op) << " " << c.b;
	}
	// The minimum has no positive counterpart, so negating it gives it back.
	EXPECT_TRUE(gives<int64_t>(INT_MIN64, Variant::OP_NEGATE, Variant(INT_MIN64)));
	EXPECT_TRUE(gives<int64_t>(-INT_MAX64, Variant::OP_NEGATE, Variant(INT_MAX64)));
	EXPECT_TRUE(gives<int64_t>(INT_MIN64, Variant::OP_POSITIVE, Variant(INT_MIN64)));
}

TEST(VariantOpArithmetic, IntegerWithFloatIsDouble) {
	// 2^53 + 1 rounds to 2^53 (ties to even) before the sum.
	EXPECT_TRUE(gives<double>(9007199254740992.0, Variant::OP_ADD, Variant(int64_t(9007199254740993)), Variant(0.0)));
	// INT with FLOAT and FLOAT with INT are separate cells, so both orders are tried.
	EXPECT_TRUE(gives<double>(9007199254740992.0, Variant::OP_ADD, Variant(0.0), Variant(int64_t(9007199254740993))));
	// Subtraction shows that the mixed cells keep their operands in order: swapping them turns 0.5
	// into -0.5.
	EXPECT_TRUE(gives<double>(0.5, Variant::OP_SUBTRACT, Variant(int64_t(1)), Variant(0.5)));
	EXPECT_TRUE(gives<double>(-0.5, Variant::OP_SUBTRACT, Variant(0.5), Variant(int64_t(1))));
	EXPECT_TRUE(gives<double>(1.5, Variant::OP_MULTIPLY, Variant(int64_t(3)), Variant(0.5)));
	EXPECT_TRUE(gives<double>(1.5, Variant::OP_MULTIPLY, Variant(0.5), Variant(int64_t(3))));
	// Double, not single precision.
	EXPECT_TRUE(gives<double>(0.1 * 3.0, Variant::OP_MULTIPLY, Variant(0.1), Variant(3.0)));
	// The exact double result is 0.30000000000000004, which no single-precision sum can give.
	EXPECT_TRUE(gives<double>(0.1 + 0.2, Variant::OP_ADD, Variant(0.1), Variant(0.2)));
	const double inf = std::numeric_limits<double>::infinity();
	// The sign and payload of a NaN made by arithmetic depend on the processor, so this asks for
	// some NaN and not for certain bits.
	EXPECT_TRUE(std::isnan(value_of<double>(eval(Variant::OP_ADD, Variant(inf), Variant(-inf)))));
	// The product would be 1e600, beyond the largest double of about 1.8e308.
	EXPECT_TRUE(gives<double>(inf, Variant::OP_MULTIPLY, Variant(1e300), Variant(1e300)));
}

TEST(VariantOpArithmetic, ComponentWiseOnFloatValues) {
	// The components here are small whole numbers or binary fractions, so the answers are exact
	// and a comparison of bits is fair.
	EXPECT_TRUE(gives(Vector2(4, 6), Variant::OP_ADD, Vector2(1, 2), Vector2(3, 4)));
	EXPECT_TRUE(gives(Vector3(-2, -2, -2), Variant::OP_SUBTRACT, Vector3(1, 2, 3), Vector3(3, 4, 5)));
	EXPECT_TRUE(gives(Vector4(5, 12, 21, 32), Variant::OP_MULTIPLY, Vector4(1, 2, 3, 4), Vector4(5, 6, 7, 8)));
	// Colours are not clamped, alpha included.
	EXPECT_TRUE(gives(Color(1.25, 1.25, 1.25, 2), Variant::OP_ADD, Color(0.75, 0.75, 0.75, 1), Color(0.5, 0.5, 0.5, 1)));
	// Red goes below zero and alpha is subtracted like the others, 1 - 1 = 0.
	EXPECT_TRUE(gives(Color(-0.25, 0, 0.5, 0), Variant::OP_SUBTRACT, Color(0.25, 0.5, 1, 1), Color(0.5, 0.5, 0.5, 1)));
	EXPECT_TRUE(gives(Color(0.125, 0.25, 2, 0.5), Variant::OP_MULTIPLY, Color(0.25, 0.5, 1, 1), Color(0.5, 0.5, 2, 0.5)));
	// Quaternions add as four numbers, without normalising.
	EXPECT_TRUE(gives(Quaternion(1, 1, 0, 2), Variant::OP_ADD, Quaternion(1, 0, 0, 1), Quaternion(0, 1, 0, 1)));
	// The squared length of the result is 2, which normalising would have brought to 1.
	EXPECT_TRUE(gives(Quaternion(1, -1, 0, 0), Variant::OP_SUBTRACT, Quaternion(1, 0, 0, 1), Quaternion(0, 1, 0, 1)));
	// Single precision: 0.1f + 0.2f is not the double sum rounded.
	EXPECT_TRUE(gives(Vector2(0.1f + 0.2f, 0), Variant::OP_ADD, Vector2(0.1f, 0), Vector2(0.2f, 0)));
}

TEST(VariantOpArithmetic, NumberScalesFloatValuesInSinglePrecision) {
	// The float nearest to 0.1, about 0.10000000149, is what the number must become before it
	// scales anything.
	const float tenth = 0.1f;
	EXPECT_TRUE(gives(Vector2(tenth, tenth), Variant::OP_MULTIPLY, Vector2(1, 1), Variant(0.1)));
	// The number may stand on either side, and each order has its own cell.
	EXPECT_TRUE(gives(Vector2(tenth, tenth), Variant::OP_MULTIPLY, Variant(0.1), Vector2(1, 1)));
	// The product is taken after rounding the number, not in double: 3 * 0.1f rounds
	// differently from 3 * 0.1 rounded.
	EXPECT_TRUE(gives(Vector3(3 * tenth, 0, 0), Variant::OP_MULTIPLY, Vector3(3, 0, 0), Variant(0.1)));
	// An INT becomes a float: 2^24 + 1 rounds to 2^24.
	EXPECT_TRUE(gives(Vector2(16777216, 16777216), Variant::OP_MULTIPLY, Vector2(1, 1), Variant(int64_t(16777217))));
	// ... straight from its 64 bits, never through a double.
	EXPECT_TRUE(gives(Vector4(ROUNDS_TWICE_AS_FLOAT, 0, 0, 0), Variant::OP_MULTIPLY, Vector4(1, 0, 0, 0), Variant(ROUNDS_TWICE)));
	// The same rounding must hold in the cells where the number is on the left and in those of the
	// other types.
	EXPECT_TRUE(gives(Color(ROUNDS_TWICE_AS_FLOAT, 0, 0, 0), Variant::OP_MULTIPLY, Variant(ROUNDS_TWICE), Color(1, 0, 0, 0)));
	EXPECT_TRUE(gives(Quaternion(0, 0, 0, ROUNDS_TWICE_AS_FLOAT), Variant::OP_MULTIPLY, Quaternion(0, 0, 0, 1), Variant(ROUNDS_TWICE)));
	// Every channel of a colour scales, alpha too; every quaternion component too.
	EXPECT_TRUE(gives(Color(0.5, 1, 1.5, 2), Variant::OP_MULTIPLY, Color(0.25, 0.5, 0.75, 1), Variant(int64_t(2))));
	EXPECT_TRUE(gives(Quaternion(-1, -2, -3, -4), Variant::OP_MULTIPLY, Variant(-1.0), Quaternion(1, 2, 3, 4)));
	// A double beyond the float range overflows to infinity before the product.
	const float inf = std::numeric_limits<float>::infinity();
	// The signs of the infinities come from the vector. Neither component is zero, because zero
	// times infinity would be NaN.
	EXPECT_TRUE(gives(Vector2(inf, -inf), Variant::OP_MULTIPLY, Vector2(1e-30f, -1e-30f), Variant(1e300)));
}

TEST(VariantOpArithmetic, IntegerVectors) {
	// Components wrap at 32 bits, each by itself: the carry out of one does not reach its
	// neighbour.
	EXPECT_TRUE(gives(Vector2i(INT_MIN32, 0), Variant::OP_ADD, Vector2i(INT_MAX32, 0), Vector2i(1, 0)));
	EXPECT_TRUE(gives(Vector3i(0, INT_MIN32, 0), Variant::OP_ADD, Vector3i(0, INT_MAX32, 0), Vector3i(0, 1, 0)));
	EXPECT_TRUE(gives(Vector4i(INT_MAX32, 0, 0, -1), Variant::OP_SUBTRACT, Vector4i(INT_MIN32, 0, 0, 0), Vector4i(1, 0, 0, 1)));
	// 2^30 * 4 = 2^32, whose low 32 bits are zero.
	EXPECT_TRUE(gives(Vector2i(0, 4), Variant::OP_MULTIPLY, Vector2i(1073741824, 1), Vector2i(4, 4)));
	// An INT counts by its low 32 bits only: 2^32 + 3 multiplies by 3, 2^32 + 2 by 2.
	EXPECT_TRUE(gives(Vector2i(3, 3), Variant::OP_MULTIPLY, Vector2i(1, 1), Variant(int64_t(4294967299))));
	EXPECT_TRUE(gives(Vector2i(2, 2), Variant::OP_MULTIPLY, Variant(int64_t(4294967298)), Vector2i(1, 1)));
	// 2^31 is the most negative 32-bit value.
	EXPECT_TRUE(gives(Vector3i(INT_MIN32, 0, INT_MIN32), Variant::OP_MULTIPLY, Vector3i(1, 2, -1), Variant(int64_t(2147483648))));
	EXPECT_TRUE(gives(Vector3i(2, 4, 6), Variant::OP_MULTIPLY, Vector3i(1, 2, 3), Variant(int64_t(2))));
	// -4294967294 is -2^32 + 2, so its low 32 bits are 2. 2^30 times 2 is then 2^31, which wraps
	// to the minimum.
	EXPECT_TRUE(gives(Vector4i(0, INT_MIN32, 2, -2), Variant::OP_MULTIPLY, Vector4i(0, 1073741824, 1, -1), Variant(int64_t(-4294967294))));
	// As with 64 bits, the minimum is its own negative.
	EXPECT_TRUE(gives(Vector4i(-1, INT_MIN32, 0, 2), Variant::OP_NEGATE, Vector4i(1, INT_MIN32, 0, -2)));
	EXPECT_TRUE(gives(Vector2i(INT_MIN32, 5), Variant::OP_POSITIVE, Vector2i(INT_MIN32, 5)));
}

TEST(VariantOpArithmetic, FloatScalesIntegerVectorsIntoFloatVectors) {
	EXPECT_TRUE(gives(Vector2(1.5, 2), Variant::OP_MULTIPLY, Vector2i(3, 4), Variant(0.5)));
	EXPECT_TRUE(gives(Vector3(0.5, 1, 1.5), Variant::OP_MULTIPLY, Variant(0.5), Vector3i(1, 2, 3)));
	// Each component becomes a float first: 2^24 + 1 is 2^24 before the product.
	EXPECT_TRUE(gives(Vector4(16777216, -1, 1, 0), Variant::OP_MULTIPLY, Vector4i(16777217, -1, 1, 0), Variant(1.0)));
	// 0 times -1 is negative zero in floating point, which a comparison with == would not tell
	// from zero.
	EXPECT_TRUE(gives(Vector2(-0.0f, -3), Variant::OP_MULTIPLY, Vector2i(0, 3), Variant(-1.0)));
	EXPECT_TRUE(gives(Vector4(0.1f * 3, -0.1f, 0, 0), Variant::OP_MULTIPLY, Vector4i(3, -1, 0, 0), Variant(0.1)));
	// The type depends on the number's type and not on its value: a FLOAT of 1.0 still turns an
	// integer vector into a float vector, while an INT keeps it.
	EXPECT_EQ(Variant::get_operator_return_type(Variant::OP_MULTIPLY, Variant::VECTOR2I, Variant::FLOAT), Variant::VECTOR2);
	EXPECT_EQ(Variant::get_operator_return_type(Variant::OP_MULTIPLY, Variant::FLOAT, Variant::VECTOR4I), Variant::VECTOR4);
	EXPECT_EQ(Variant::get_operator_return_type(Variant::OP_MULTIPLY, Variant::VECTOR2I, Variant::INT), Variant::VECTOR2I);
}

TEST(VariantOpArithmetic, NegationFlipsSignBitsAndInvertsColors) {
	const double nan = std::numeric_limits<double>::quiet_NaN();
	// Subtracting from zero would not do, since 0.0 - 0.0 is positive zero. The sign bit itself
	// has to flip.
	EXPECT_TRUE(gives(-0.0, Variant::OP_NEGATE, Variant(0.0)));
	EXPECT_TRUE(gives(0.0, Variant::OP_NEGATE, Variant(-0.0)));
	// A NaN keeps its payload and changes its sign bit.
	EXPECT_TRUE(gives(-nan, Variant::OP_NEGATE, Variant(nan)));
	EXPECT_TRUE(gives(Vector2(-0.0f, 1), Variant::OP_NEGATE, Vector2(0, -1)));
	EXPECT_TRUE(gives(Vector3(-1, -0.0f, 2), Variant::OP_NEGATE, Vector3(1, 0, -2)));
	EXPECT_TRUE(gives(Vector4(-1, -2, -3, 0), Variant::OP_NEGATE, Vector4(1, 2, 3, -0.0f)));
	EXPECT_TRUE(gives(Vector2i(INT_MIN32, -INT_MAX32), Variant::OP_NEGATE, Vector2i(INT_MIN32, INT_MAX32)));
	EXPECT_TRUE(gives(Vector3i(-1, 0, 3), Variant::OP_NEGATE, Vector3i(1, 0, -3)));
	EXPECT_TRUE(gives(Quaternion(-1, 0.5, -0.0f, -1), Variant::OP_NEGATE, Quaternion(1, -0.5, 0, 1)));
	// The distance is negated along with the normal, so the result describes the same set of
	// points facing the other way.
	EXPECT_TRUE(gives(Plane(-0.0f, -1, -0.0f, -2), Variant::OP_NEGATE, Plane(0, 1, 0, 2)));
	// A colour is inverted, not negated: each channel c becomes 1 - c, alpha included, so 0.25
	// gives 0.75.
	EXPECT_TRUE(gives(Color(0.75, 0.5, 0, 0), Variant::OP_NEGATE, Color(0.25, 0.5, 1, 1)));
	// Nothing is clamped: 1 - 2 = -1 and 1 - (-1) = 2.
	EXPECT_TRUE(gives(Color(-1, 2, 1, 0.5), Variant::OP_NEGATE, Color(2, -1, 0, 0.5)));
}

TEST(VariantOpArithmetic, UnaryPlusCopiesEveryBit) {
	// A NaN with a payload and the sign bit set.
	const uint64_t nan_bits = 0xFFF4000000000123;
	double nan;
	// memcpy carries the bits over unchanged, where a pointer cast would break the aliasing rules.
	// The quiet bit is clear, so computing 0 + x or 1 * x would normally set it and fail the
	// comparison.
	memcpy(&nan, &nan_bits, sizeof(nan));
	EXPECT_TRUE(gives(nan, Variant::OP_POSITIVE, Variant(nan)));
	// 0.0 + -0.0 would be positive zero, so unary plus must copy the value and not add to zero.
	EXPECT_TRUE(gives(-0.0, Variant::OP_POSITIVE, Variant(-0.0)));
	const float nanf = std::numeric_limits<float>::quiet_NaN();
	EXPECT_TRUE(gives(Vector3(-0.0f, nanf, 1), Variant::OP_POSITIVE, Vector3(-0.0f, nanf, 1)));
	// Channels outside 0 to 1 come through as they are.
	EXPECT_TRUE(gives(Color(2, -1, 0.5, 0.25), Variant::OP_POSITIVE, Color(2, -1, 0.5, 0.25)));
	EXPECT_TRUE(gives(Plane(0, 1, 0, -3), Variant::OP_POSITIVE, Plane(0, 1, 0, -3)));
	EXPECT_TRUE(gives(Quaternion(1, 2, 3, 4), Variant::OP_POSITIVE, Quaternion(1, 2, 3, 4)));
}

TEST(VariantOpArithmetic, ResultMayBeAnOperand) {
	bool valid = false;
	Variant a = int64_t(40);
	// The simplest overlap: operand and result have the same type.
	Variant::evaluate(Variant::OP_ADD, a, Variant(int64_t(2)), a, valid);
	EXPECT_TRUE(valid);
	EXPECT_TRUE(same_bits(int64_t(42), value_of<int64_t>(a)));

	Variant v = Vector3i(1, 2, 3);
	// The result type differs from the operand's, so the same Variant changes from VECTOR3I to
	// VECTOR3. The three integers must be read before floats are written over them.
	Variant::evaluate(Variant::OP_MULTIPLY, v, Variant(0.5), v, valid);
	EXPECT_TRUE(same_bits(Vector3(0.5, 1, 1.5), value_of<Vector3>(v)));

	Variant n = 2.0;
	Variant::evaluate(Variant::OP_MULTIPLY, n, n, n, valid);
	EXPECT_TRUE(same_bits(4.0, value_of<double>(n)));

	Variant c = Color(0.25, 0.5, 1, 1);
	// A unary operator gets a NIL Variant as its right operand. Reading the colour after the
	// target had been reset would invert the wrong channels.
	Variant::evaluate(Variant::OP_NEGATE, c, Variant(), c, valid);
	EXPECT_TRUE(same_bits(Color(0.75, 0.5, 0, 0), value_of<Color>(c)));
}

TEST(VariantOpArithmetic, PairsWithoutACell) {
	// Near misses of filled cells. Float and integer vectors do not mix even at equal size, a
	// number scales a vector but is not added to it, BOOL does not count as a number, and a plane
	// can be negated but not added. The INT negation with an INT on the right is refused because a
	// unary cell needs NIL there.
	const struct {
		Variant::Operator op;
		Variant a, b;
	} cases[] = {
		{ Variant::OP_ADD, Vector2(1, 1), Vector2i(1, 1) },
		{ Variant::OP_SUBTRACT, Vector3i(1, 1, 1), Vector3(1, 1, 1) },
		{ Variant::OP_MULTIPLY, Vector3(1, 1, 1), Vector3i(1, 1, 1) },
		{ Variant::OP_ADD, Vector2(1, 1), Vector3(1, 1, 1) },
		{ Variant::OP_ADD, Color(1, 1, 1), Variant(1.0) },
		{ Variant::OP_ADD, Variant(int64_t(1)), Vector2(1, 1) },
		{ Variant::OP_SUBTRACT, Vector2i(1, 1), Variant(int64_t(1)) },
		{ Variant::OP_MULTIPLY, Color(1, 1, 1), Vector4(1, 1, 1, 1) },
		{ Variant::OP_MULTIPLY, Variant(true), Variant(int64_t(2)) },
		{ Variant::OP_ADD, Plane(0, 1, 0, 0), Plane(0, 1, 0, 0) },
		{ Variant::OP_NEGATE, Variant(true), Variant() },
		{ Variant::OP_NEGATE, Variant(int64_t(1)), Variant(int64_t(1)) },
		{ Variant::OP_POSITIVE, Basis(), Variant() },
		{ Variant::OP_NEGATE, Transform2D(), Variant() },
	};
	for (const auto &c : cases) {
		EXPECT_TRUE(has_no_cell(c.op, c.a, c.b)) << variant_test::text(c.a.stringify()) << " op " << int(c.op) << " " << variant_test::text(c.b.stringify());
	}
}
