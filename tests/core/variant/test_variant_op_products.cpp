// Products of transforms, bases, quaternions and projections, with numbers, with each other
// and with the values they map, through Variant::evaluate. Results are compared bit for
// bit; the order-sensitive cases use values where another order of the sums would round
// differently (1e8 + 1 is 1e8 in single precision).

#include "tests/core/variant/op_arithmetic_test_helpers.h"

#include <limits>

using namespace op_test;

namespace {

// A quarter turn: x goes to y, y to -x, then a shift by (1, 0).
const Transform2D QUARTER_TURN(Vector2(0, 1), Vector2(-1, 0), Vector2(1, 0));

// Swaps x and y.
const Basis SWAP_XY(0, 1, 0, 1, 0, 0, 0, 0, 1);

// Summation order shows: row 0 (and column 0) dotted with (1e8, 1, -1e8) is 0 left to
// right, 1 when the outer terms meet first. Row 1 gives 1e8 + 1, which is 1e8.
const Basis ORDER_SENSITIVE(1, 1, 1, 1, 1, 0, 1, 0, 1);
const Vector3 BIG_SMALL_BIG(1e8f, 1, -1e8f);

} // namespace

TEST(VariantOpProducts, Transform2DMapsPointsBothWays) {
	EXPECT_TRUE(gives(Vector2(1, 1), Variant::OP_MULTIPLY, QUARTER_TURN, Vector2(1, 0)));
	EXPECT_TRUE(gives(Vector2(1, 0), Variant::OP_MULTIPLY, Vector2(1, 1), QUARTER_TURN));
	// The value on the left goes through the transposed basis, not the true inverse.
	const Transform2D twice(Vector2(2, 0), Vector2(0, 2), Vector2());
	EXPECT_TRUE(gives(Vector2(6, 8), Variant::OP_MULTIPLY, Vector2(3, 4), twice));
	// (X.x*v.x + Y.x*v.y) + O.x: 1e8 + 1 - 1e8 is 0 in that order.
	const Transform2D sensitive(Vector2(1e8f, 0), Vector2(1, 0), Vector2(-1e8f, 0));
	EXPECT_TRUE(gives(Vector2(0, 0), Variant::OP_MULTIPLY, sensitive, Vector2(1, 1)));
}

TEST(VariantOpProducts, CompositionAppliesTheRightOperandFirst) {
	const Transform2D shift(Vector2(1, 0), Vector2(0, 1), Vector2(5, 0));
	const Transform2D turn_then_shift = value_of<Transform2D>(eval(Variant::OP_MULTIPLY, shift, QUARTER_TURN));
	EXPECT_TRUE(same_bits(Transform2D(Vector2(0, 1), Vector2(-1, 0), Vector2(6, 0)), turn_then_shift));
	const Transform2D shift_then_turn = value_of<Transform2D>(eval(Variant::OP_MULTIPLY, QUARTER_TURN, shift));
	EXPECT_TRUE(same_bits(Transform2D(Vector2(0, 1), Vector2(-1, 0), Vector2(1, 5)), shift_then_turn));

	const Transform3D move(Basis(), Vector3(1, 2, 3));
	const Transform3D swap(SWAP_XY, Vector3(0, 0, 10));
	EXPECT_TRUE(gives(Transform3D(SWAP_XY, Vector3(2, 1, 13)), Variant::OP_MULTIPLY, swap, move));
	EXPECT_TRUE(gives(Transform3D(SWAP_XY, Vector3(1, 2, 13)), Variant::OP_MULTIPLY, move, swap));

	// Element (i, j) is row i of the left times column j of the right, summed in order.
	const Basis column_big_small_big(1e8f, 0, 0, 1, 0, 0, -1e8f, 0, 0);
	const Basis product = value_of<Basis>(eval(Variant::OP_MULTIPLY, ORDER_SENSITIVE, column_big_small_big));
	EXPECT_TRUE(same_bits(Vector3(0, 0, 0), product.rows[0]));
	EXPECT_TRUE(same_bits(Vector3(1e8f, 0, 0), product.rows[1]));
	EXPECT_TRUE(gives(Basis(0, 1, 0, 1, 0, 0, 0, 0, 1), Variant::OP_MULTIPLY, Basis(), SWAP_XY));

	// Column j of the product is the left matrix applied to column j of the right.
	const Projection left(Vector4(1, 2, 3, 4), Vector4(5, 6, 7, 8), Vector4(9, 10, 11, 12), Vector4(13, 14, 15, 16));
	const Projection right(Vector4(1, 0, 0, 0), Vector4(0, 0, 1, 0), Vector4(0, 1, 0, 0), Vector4(1, 1, 1, 1));
	const Projection lr = value_of<Projection>(eval(Variant::OP_MULTIPLY, left, right));
	for (int c = 0; c < 4; c++) {
		EXPECT_TRUE(same_bits(value_of<Vector4>(eval(Variant::OP_MULTIPLY, left, right.columns[c])), lr.columns[c])) << c;
	}
	EXPECT_TRUE(same_bits(Vector4(28, 32, 36, 40), lr.columns[3]));
}

TEST(VariantOpProducts, QuaternionProducts) {
	// i * j = k and j * i = -k: the Hamilton product, left times right.
	EXPECT_TRUE(gives(Quaternion(0, 0, 1, 0), Variant::OP_MULTIPLY, Quaternion(1, 0, 0, 0), Quaternion(0, 1, 0, 0)));
	EXPECT_TRUE(gives(Quaternion(0, 0, -1, 0), Variant::OP_MULTIPLY, Quaternion(0, 1, 0, 0), Quaternion(1, 0, 0, 0)));
	// Not normalised: the lengths multiply.
	EXPECT_TRUE(gives(Quaternion(0, 0, 0, 6), Variant::OP_MULTIPLY, Quaternion(0, 0, 0, 2), Quaternion(0, 0, 0, 3)));

	// Any quaternion is used as it is: a pure w leaves the vector alone whatever its size.
	EXPECT_TRUE(gives(Vector3(1, -2, 3), Variant::OP_MULTIPLY, Quaternion(0, 0, 0, 2), Vector3(1, -2, 3)));
	EXPECT_TRUE(gives(Vector3(-1, 0, 0), Variant::OP_MULTIPLY, Quaternion(0, 0, 1, 0), Vector3(1, 0, 0)));
	// A quarter turn about z, and its conjugate with the vector on the left.
	const float h = 0.70710677f;
	const Vector3 turned = value_of<Vector3>(eval(Variant::OP_MULTIPLY, Quaternion(0, 0, h, h), Vector3(1, 0, 0)));
	EXPECT_NEAR(turned.x, 0, 1e-6);
	EXPECT_NEAR(turned.y, 1, 1e-6);
	const Vector3 back = value_of<Vector3>(eval(Variant::OP_MULTIPLY, Vector3(1, 0, 0), Quaternion(0, 0, h, h)));
	EXPECT_NEAR(back.x, 0, 1e-6);
	EXPECT_NEAR(back.y, -1, 1e-6);

	// The rotation formula to the last bit, on a quaternion of no particular length.
	const Quaternion q(0.3f, -1.7f, 2.9f, 0.6f);
	const Vector3 v(1.1f, 5.3f, -0.7f);
	const Vector3 c(q.y * v.z - q.z * v.y, q.z * v.x - q.x * v.z, q.x * v.y - q.y * v.x);
	const Vector3 expected(
			(((q.y * c.z - q.z * c.y) + q.w * c.x) * 2) + v.x,
			(((q.z * c.x - q.x * c.z) + q.w * c.y) * 2) + v.y,
			(((q.x * c.y - q.y * c.x) + q.w * c.z) * 2) + v.z);
	EXPECT_TRUE(gives(expected, Variant::OP_MULTIPLY, q, v));
	EXPECT_TRUE(same_bits(value_of<Vector3>(eval(Variant::OP_MULTIPLY, Quaternion(-q.x, -q.y, -q.z, q.w), v)),
			value_of<Vector3>(eval(Variant::OP_MULTIPLY, v, q))));
}

TEST(VariantOpProducts, TransformsScaleOnlyByANumberOnTheirRight) {
	const Transform2D t(Vector2(1, 0), Vector2(0, 1), Vector2(3, 4));
	EXPECT_TRUE(gives(Transform2D(Vector2(2, 0), Vector2(0, 2), Vector2(6, 8)), Variant::OP_MULTIPLY, t, Variant(int64_t(2))));
	EXPECT_TRUE(gives(Transform2D(Vector2(0.1f, 0), Vector2(0, 0.1f), Vector2(3 * 0.1f, 4 * 0.1f)), Variant::OP_MULTIPLY, t, Variant(0.1)));
	EXPECT_TRUE(gives(Basis(-1, -2, -3, -4, -5, -6, -7, -8, -9), Variant::OP_MULTIPLY, Basis(1, 2, 3, 4, 5, 6, 7, 8, 9), Variant(-1.0)));
	// The number becomes a float straight from its 64 bits.
	const float big = 0x1.000002p60f; // 2^60 + 2^36 + 1 as the nearest float.
	EXPECT_TRUE(gives(Transform3D(Basis(big, 0, 0, 0, big, 0, 0, 0, big), Vector3(big, 0, 0)), Variant::OP_MULTIPLY,
			Transform3D(Basis(), Vector3(1, 0, 0)), Variant((int64_t(1) << 60) + (int64_t(1) << 36) + 1)));

	EXPECT_TRUE(has_no_cell(Variant::OP_MULTIPLY, Variant(int64_t(2)), t));
	EXPECT_TRUE(has_no_cell(Variant::OP_MULTIPLY, Variant(2.0), Basis()));
	EXPECT_TRUE(has_no_cell(Variant::OP_MULTIPLY, Variant(2.0), Transform3D()));
	EXPECT_TRUE(has_no_cell(Variant::OP_MULTIPLY, Projection(), Variant(2.0)));
	EXPECT_TRUE(has_no_cell(Variant::OP_MULTIPLY, Transform2D(), Vector3()));
	EXPECT_TRUE(has_no_cell(Variant::OP_MULTIPLY, Transform3D(), Vector2()));
	EXPECT_TRUE(has_no_cell(Variant::OP_MULTIPLY, Basis(), Transform3D()));
	EXPECT_TRUE(has_no_cell(Variant::OP_MULTIPLY, Basis(), Plane()));
	EXPECT_TRUE(has_no_cell(Variant::OP_MULTIPLY, Projection(), Vector3()));
	EXPECT_TRUE(has_no_cell(Variant::OP_MULTIPLY, Rect2(), Rect2()));
}

TEST(VariantOpProducts, Transform3DBasisAndProjectionMapVectors) {
	const Transform3D t(ORDER_SENSITIVE, Vector3(0, 0, 1));
	// dot(row, v) + origin, each sum left to right.
	EXPECT_TRUE(gives(Vector3(0, 1e8f, 1), Variant::OP_MULTIPLY, t, BIG_SMALL_BIG));
	EXPECT_TRUE(gives(Vector3(0, 1e8f, 0), Variant::OP_MULTIPLY, ORDER_SENSITIVE, BIG_SMALL_BIG));
	// Through the columns, after taking off the origin (-1e8 - 1 is -1e8).
	EXPECT_TRUE(gives(Vector3(0, 1e8f, 0), Variant::OP_MULTIPLY, BIG_SMALL_BIG, ORDER_SENSITIVE));
	EXPECT_TRUE(gives(Vector3(0, 1e8f, 0), Variant::OP_MULTIPLY, BIG_SMALL_BIG, t));
	EXPECT_TRUE(gives(Vector3(20, 10, 30), Variant::OP_MULTIPLY, Transform3D(SWAP_XY, Vector3(0, 0, 0)), Vector3(10, 20, 30)));

	EXPECT_TRUE(gives(Vector4(1, 2, 3, 4), Variant::OP_MULTIPLY, Projection(), Vector4(1, 2, 3, 4)));
	EXPECT_TRUE(gives(Vector4(1, 2, 3, 4), Variant::OP_MULTIPLY, Vector4(1, 2, 3, 4), Projection()));
	// A matrix times a column against a row times the matrix; no division by w.
	const Projection m(Vector4(1, 0, 0, 0), Vector4(0, 1, 0, 0), Vector4(0, 0, 1, 0), Vector4(5, 6, 7, 2));
	EXPECT_TRUE(gives(Vector4(6, 8, 10, 2), Variant::OP_MULTIPLY, m, Vector4(1, 2, 3, 1)));
	EXPECT_TRUE(gives(Vector4(1, 2, 3, 40), Variant::OP_MULTIPLY, Vector4(1, 2, 3, 1), m));
	const Projection sensitive(Vector4(1e8f, 0, 0, 0), Vector4(1, 0, 0, 0), Vector4(-1e8f, 0, 0, 0), Vector4(0, 0, 0, 0));
	EXPECT_TRUE(gives(Vector4(0, 0, 0, 0), Variant::OP_MULTIPLY, sensitive, Vector4(1, 1, 1, 1)));
	const Projection sensitive_rows(Vector4(1e8f, 1, -1e8f, 0), Vector4(), Vector4(), Vector4());
	EXPECT_TRUE(gives(Vector4(0, 0, 0, 0), Variant::OP_MULTIPLY, Vector4(1, 1, 1, 1), sensitive_rows));
}

TEST(VariantOpProducts, RectanglesStayNonNegativeBothWays) {
	const struct {
		Transform2D t;
		Rect2 in, mapped, mapped_back;
	} cases[] = {
		{ Transform2D(), Rect2(0, 0, -2, -2), Rect2(-2, -2, 2, 2), Rect2(-2, -2, 2, 2) },
		{ Transform2D(), Rect2(1, 2, 3, 4), Rect2(1, 2, 3, 4), Rect2(1, 2, 3, 4) },
		// Rotated a quarter and shifted by (1, 0); mapped back through the transposed basis.
		{ QUARTER_TURN, Rect2(1, 2, 3, 4), Rect2(-5, 1, 4, 3), Rect2(2, -3, 4, 3) },
		{ Transform2D(Vector2(2, 0), Vector2(0, -1), Vector2(0, 0)), Rect2(1, 1, 1, 1), Rect2(2, -2, 2, 1), Rect2(2, -2, 2, 1) },
	};
	for (const auto &c : cases) {
		EXPECT_TRUE(gives(c.mapped, Variant::OP_MULTIPLY, c.t, c.in)) << variant_test::text(c.in);
		EXPECT_TRUE(gives(c.mapped_back, Variant::OP_MULTIPLY, c.in, c.t)) << variant_test::text(c.in);
	}
	// A NaN corner changes nothing: the comparisons are strict.
	const float nan = std::numeric_limits<float>::quiet_NaN();
	const Rect2 partly_nan = value_of<Rect2>(eval(Variant::OP_MULTIPLY, Transform2D(), Rect2(1, 2, nan, 4)));
	EXPECT_TRUE(same_bits(Vector2(1, 2), partly_nan.position));
	EXPECT_TRUE(same_bits(Vector2(0, 4), partly_nan.size));
}

TEST(VariantOpProducts, BoxesBothWays) {
	const ::AABB box(Vector3(1, 2, 3), Vector3(4, 5, 6));
	EXPECT_TRUE(gives(box, Variant::OP_MULTIPLY, Transform3D(), box));
	EXPECT_TRUE(gives(box, Variant::OP_MULTIPLY, box, Transform3D()));
	const Transform3D swap(SWAP_XY, Vector3());
	EXPECT_TRUE(gives(::AABB(Vector3(2, 1, 3), Vector3(5, 4, 6)), Variant::OP_MULTIPLY, swap, box));
	EXPECT_TRUE(gives(::AABB(Vector3(2, 1, 3), Vector3(5, 4, 6)), Variant::OP_MULTIPLY, box, swap));
	// A mirror and a shift: the low and high ends trade places.
	const Transform3D mirror(Basis(-1, 0, 0, 0, 2, 0, 0, 0, 1), Vector3(10, 0, 0));
	EXPECT_TRUE(gives(::AABB(Vector3(5, 4, 3), Vector3(4, 10, 6)), Variant::OP_MULTIPLY, mirror, box));
	// Back through the transposed basis, after taking off the origin.
	EXPECT_TRUE(gives(::AABB(Vector3(5, 4, 3), Vector3(4, 10, 6)), Variant::OP_MULTIPLY, box, mirror));
	// A negative size comes out non-negative.
	EXPECT_TRUE(gives(::AABB(Vector3(-1, -1, -1), Vector3(1, 1, 1)), Variant::OP_MULTIPLY, Transform3D(), ::AABB(Vector3(), Vector3(-1, -1, -1))));
	EXPECT_TRUE(gives(::AABB(Vector3(-1, -1, -1), Vector3(1, 1, 1)), Variant::OP_MULTIPLY, ::AABB(Vector3(), Vector3(-1, -1, -1)), Transform3D()));
}

TEST(VariantOpProducts, PlanesBothWays) {
	const Transform3D lift(Basis(), Vector3(0, 3, 0));
	EXPECT_TRUE(gives(Plane(0, 1, 0, 5), Variant::OP_MULTIPLY, lift, Plane(0, 1, 0, 2)));
	EXPECT_TRUE(gives(Plane(0, 1, 0, -1), Variant::OP_MULTIPLY, Plane(0, 1, 0, 2), lift));
	// Scaling x by 2: the normal goes through the inverse transpose and is renormalised.
	const Transform3D stretch(Basis(2, 0, 0, 0, 1, 0, 0, 0, 1), Vector3());
	EXPECT_TRUE(gives(Plane(1, 0, 0, 4), Variant::OP_MULTIPLY, stretch, Plane(1, 0, 0, 2)));
	EXPECT_TRUE(gives(Plane(1, 0, 0, 1), Variant::OP_MULTIPLY, Plane(1, 0, 0, 2), stretch));
	// A tilted normal: (1, 1, 0) through diag(0.5, 1, 1) is (0.5, 1, 0), divided by its length.
	const Plane tilted = value_of<Plane>(eval(Variant::OP_MULTIPLY, stretch, Plane(Vector3(1, 1, 0), 0)));
	const real_t length = Math::sqrt(0.5f * 0.5f + 1.0f);
	EXPECT_TRUE(same_bits(Vector3(0.5f / length, 1.0f / length, 0), tilted.normal));
	// A zero normal stays zero and the distance becomes 0.
	const Transform3D turn_and_move(SWAP_XY, Vector3(-1, -2, -3));
	for (const Plane &p : { value_of<Plane>(eval(Variant::OP_MULTIPLY, turn_and_move, Plane(0, 0, 0, 5))),
				 value_of<Plane>(eval(Variant::OP_MULTIPLY, Plane(0, 0, 0, 5), turn_and_move)) }) {
		EXPECT_TRUE(same_bits(Vector3(0, 0, 0), p.normal));
		EXPECT_EQ(p.d, 0);
	}
}

TEST(VariantOpProducts, PointArraysGetTheirOwnBuffer) {
	PackedVector2Array points;
	points.push_back(Vector2(1, 0));
	points.push_back(Vector2(0, 1));
	const PackedVector2Array mapped = value_of<PackedVector2Array>(eval(Variant::OP_MULTIPLY, QUARTER_TURN, points));
	ASSERT_EQ(mapped.size(), 2);
	EXPECT_TRUE(same_bits(Vector2(1, 1), mapped[0]));
	EXPECT_TRUE(same_bits(Vector2(0, 0), mapped[1]));
	const PackedVector2Array back = value_of<PackedVector2Array>(eval(Variant::OP_MULTIPLY, mapped, QUARTER_TURN));
	ASSERT_EQ(back.size(), 2);
	EXPECT_TRUE(same_bits(Vector2(1, 0), back[0]));
	EXPECT_TRUE(same_bits(Vector2(0, 1), back[1]));

	// Even through the identity the result is a new buffer; the operand keeps its own.
	PackedVector3Array points3;
	points3.push_back(Vector3(1, 2, 3));
	const Variant operand = points3;
	for (const Variant &result : { eval(Variant::OP_MULTIPLY, Transform3D(), operand), eval(Variant::OP_MULTIPLY, operand, Transform3D()) }) {
		const PackedVector3Array out = value_of<PackedVector3Array>(result);
		ASSERT_EQ(out.size(), 1);
		EXPECT_TRUE(same_bits(Vector3(1, 2, 3), out[0]));
		EXPECT_NE(out.ptr(), VariantInternal::get_packed_array<Vector3>(&operand)->ptr());
	}
	EXPECT_TRUE(gives(Vector3(2, 4, 3), Variant::OP_MULTIPLY, Transform3D(SWAP_XY, Vector3(0, 3, 0)), Vector3(1, 2, 3)));
	EXPECT_TRUE(value_of<PackedVector3Array>(eval(Variant::OP_MULTIPLY, Transform3D(SWAP_XY, Vector3()), PackedVector3Array())).is_empty());
	EXPECT_TRUE(value_of<PackedVector2Array>(eval(Variant::OP_MULTIPLY, PackedVector2Array(), QUARTER_TURN)).is_empty());
}

TEST(VariantOpProducts, ResultMayBeAnOperand) {
	bool valid = false;
	Variant t = Transform2D(Vector2(1, 0), Vector2(0, 1), Vector2(5, 0));
	Variant::evaluate(Variant::OP_MULTIPLY, t, Variant(QUARTER_TURN), t, valid);
	EXPECT_TRUE(valid);
	EXPECT_TRUE(same_bits(Transform2D(Vector2(0, 1), Vector2(-1, 0), Vector2(6, 0)), value_of<Transform2D>(t)));

	Variant box = ::AABB(Vector3(1, 2, 3), Vector3(4, 5, 6));
	Variant::evaluate(Variant::OP_MULTIPLY, Transform3D(SWAP_XY, Vector3()), box, box, valid);
	EXPECT_TRUE(same_bits(::AABB(Vector3(2, 1, 3), Vector3(5, 4, 6)), value_of<::AABB>(box)));

	PackedVector2Array points;
	points.push_back(Vector2(2, 3));
	Variant array = points;
	Variant::evaluate(Variant::OP_MULTIPLY, array, Variant(QUARTER_TURN), array, valid);
	const PackedVector2Array out = value_of<PackedVector2Array>(array);
	ASSERT_EQ(out.size(), 1);
	EXPECT_TRUE(same_bits(Vector2(3, -1), out[0]));
}
