/*
 * Pins down what a Variant gives when it is cast or assigned to a concrete type, and which type
 * pairs the convertibility queries accept. Most tests wrap a value in a Variant, convert it
 * through its implicit or explicit operators and compare the result with a literal; larger groups
 * are table driven. Structured results are wrapped in a Variant again so that one helper can
 * compare type and content. A source that has no meaning for the target gives the target's default
 * value, and the tests state that default too. The last test checks can_convert and
 * can_convert_strict over the full grid of types, apart from the values themselves.
 */
#include "core/variant/variant.h"

#include "core/object/object.h"
#include "core/os/memory.h"
#include "core/variant/variant_internal.h"
#include "tests/core/variant/variant_test_helpers.h"
#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

using variant_test::text;

namespace {

// Same type and structurally equal; both texts are shown when they differ.
void expect_same(const Variant &p_actual, const Variant &p_expected, const std::string &p_context = "") {
	// The type is checked by name so that a failure reads as two type names. The content check
	// goes through hash_compare because the vector table holds NaN components, which a plain float
	// comparison would report as different from themselves.
	EXPECT_EQ(Variant::get_type_name(p_actual.get_type()), Variant::get_type_name(p_expected.get_type())) << p_context;
	EXPECT_TRUE(p_actual.hash_compare(p_expected)) << p_context << ": got " << text(p_actual) << ", expected " << text(p_expected);
}

// An object whose "get_rid" answers a chosen value.
class RidOwner : public Object {
	VXCLASS(RidOwner, Object);

public:
	// Public and mutable, so a test can change what the object answers after a Variant already
	// refers to it.
	Variant answer;

	// Intercepts the by-name call through which converting an object to an RID reaches the object.
	// The answer may be of any type, which lets a test return something that is not an RID.
	Variant call_by_name(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) override {
		// Matches the exact name with no arguments; other calls fall through to Object and keep
		// its error handling.
		if (p_method == "get_rid" && p_argcount == 0) {
			// Success has to be reported through r_error, since the return value alone does not
			// tell an answer from a failed call.
			r_error.error = Callable::CallError::CALL_OK;
			return answer;
		}
		return Object::call_by_name(p_method, p_args, p_argcount, r_error);
	}
};

const double NaN = std::numeric_limits<double>::quiet_NaN();

// Copy-initialised: ObjectID's explicit integer constructors make a cast ambiguous.
ObjectID id_of(const Variant &p_variant) {
	return p_variant;
}

} // namespace

TEST(VariantConvert, IntegerTargetsKeepLowBitsAndTruncateFloats) {
	// One row gives the expected result for every width. Integers keep their low bits: 300 is 256
	// + 44, so both 8-bit targets give 44, and 4294967297 is 2^32 + 1, so the targets of 32 bits
	// and fewer give 1. Floats drop the fraction towards zero first: -2.9 becomes -2, which is 254
	// as uint8_t.
	const struct {
		Variant value;
		int8_t i8;
		uint8_t u8;
		int16_t i16;
		uint16_t u16;
		int32_t i32;
		uint32_t u32;
		int64_t i64;
	} cases[] = {
		{ Variant(), 0, 0, 0, 0, 0, 0, 0 },
		{ Variant(true), 1, 1, 1, 1, 1, 1, 1 },
		{ Variant(false), 0, 0, 0, 0, 0, 0, 0 },
		{ Variant(300), 44, 44, 300, 300, 300, 300, 300 },
		{ Variant(-1), -1, 255, -1, 65535, -1, 4294967295u, -1 },
		{ Variant(int64_t(4294967297)), 1, 1, 1, 1, 1, 1, 4294967297 },
		{ Variant(2.9), 2, 2, 2, 2, 2, 2, 2 },
		{ Variant(-2.9), -2, 254, -2, 65534, -2, 4294967294u, -2 },
		{ Variant(-1.0), -1, 255, -1, 65535, -1, 4294967295u, -1 },
		// Too large for 32 bits: the narrow targets see -2^31 (low bits 0); the unsigned
		// 32-bit and 64-bit targets truncate to 64 bits.
		{ Variant(1e10), 0, 0, 0, 0, INT32_MIN, 1410065408u, 10000000000 },
		{ Variant(NaN), 0, 0, 0, 0, INT32_MIN, 0, INT64_MIN },
		{ Variant(1e300), 0, 0, 0, 0, INT32_MIN, 0, INT64_MIN },
		{ Variant("12.7"), 12, 12, 12, 12, 12, 12, 12 },
		{ Variant("abc"), 0, 0, 0, 0, 0, 0, 0 },
		{ Variant("-5"), -5, 251, -5, 65531, -5, 4294967291u, -5 },
		{ Variant(Vector2(3, 4)), 0, 0, 0, 0, 0, 0, 0 },
		{ Variant(Array()), 0, 0, 0, 0, 0, 0, 0 },
	};
	for (const auto &c : cases) {
		// Adds the source value to each failure message inside the loop, as the rows share the
		// same expectation lines.
		SCOPED_TRACE(text(c.value));
		EXPECT_EQ(static_cast<int8_t>(c.value), c.i8);
		EXPECT_EQ(static_cast<uint8_t>(c.value), c.u8);
		EXPECT_EQ(static_cast<int16_t>(c.value), c.i16);
		EXPECT_EQ(static_cast<uint16_t>(c.value), c.u16);
		EXPECT_EQ(static_cast<int32_t>(c.value), c.i32);
		EXPECT_EQ(static_cast<uint32_t>(c.value), c.u32);
		EXPECT_EQ(static_cast<int64_t>(c.value), c.i64);
		// For the other types the unsigned result is the signed one reinterpreted. FLOAT rows are
		// left out because 1e300 and NaN have no fixed uint64_t result; the checks after the loop
		// cover floats.
		if (c.value.get_type() != Variant::FLOAT) {
			EXPECT_EQ(static_cast<uint64_t>(c.value), uint64_t(c.i64));
		}
	}
	// Unsigned 64 bits: values from 2^63 up are truncated above 2^63.
	EXPECT_EQ(static_cast<uint64_t>(Variant(1e19)), 10000000000000000000u);
	// 2^63 is one more than INT64_MAX, so it is the first value that a conversion through int64_t
	// could not hold.
	EXPECT_EQ(static_cast<uint64_t>(Variant(9223372036854775808.0)), uint64_t(1) << 63);
	// Truncates to -2 and then wraps to 2^64 - 2; negative floats are not clamped to zero.
	EXPECT_EQ(static_cast<uint64_t>(Variant(-2.9)), uint64_t(-2));
	EXPECT_EQ(static_cast<uint64_t>(Variant(2.9)), 2u);
	// Out of range and NaN: any value, but no fault (the sanitizers watch this).
	(void)static_cast<uint64_t>(Variant(1e30));
	(void)static_cast<uint64_t>(Variant(-1e30));
	(void)static_cast<uint64_t>(Variant(NaN));
}

TEST(VariantConvert, FloatTargets) {
	// 2^60 + 2^36 + 1 rounds up when taken straight to a float, but to 2^60 through a double.
	const int64_t above_tie = (int64_t(1) << 60) + (int64_t(1) << 36) + 1;
	// The integer rows show where rounding happens. 16777217 is 2^24 + 1, which a float cannot
	// hold, so it becomes 16777216 while the double stays exact. Near 2^60 floats lie 2^37 apart,
	// so above_tie is just past the midpoint and rounds up to 2^60 + 2^37. A double there has
	// steps of 256 and loses the final 1, which would leave an exact tie that rounds down to 2^60.
	const struct {
		Variant value;
		float f;
		double d;
	} cases[] = {
		{ Variant(), 0.0f, 0.0 },
		{ Variant(true), 1.0f, 1.0 },
		{ Variant(16777217), 16777216.0f, 16777217.0 },
		{ Variant(above_tie), 1152921642045800448.0f, 1152921573326323712.0 },
		{ Variant(0.1), 0.1f, 0.1 },
		{ Variant("12.7"), 12.7f, 12.7 },
		{ Variant("abc"), 0.0f, 0.0 },
		{ Variant(Vector2(1, 2)), 0.0f, 0.0 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(text(c.value));
		EXPECT_EQ(static_cast<float>(c.value), c.f);
		EXPECT_EQ(static_cast<double>(c.value), c.d);
	}
	// Kept out of the table because NaN compares unequal to itself under EXPECT_EQ.
	EXPECT_TRUE(std::isnan(static_cast<float>(Variant(NaN))));
	// Truth is tested on the float itself; going through an integer would truncate 0.5 to 0 and
	// give false.
	EXPECT_TRUE(static_cast<bool>(Variant(0.5)));
	// A Color has no truth value here: it gives false even with a non-zero alpha.
	EXPECT_FALSE(static_cast<bool>(Variant(Color(0, 0, 0, 1))));
}

TEST(VariantConvert, VectorsConvertAmongEachOther) {
	// Each row lists one source and its result in all six vector types. Components the source
	// lacks become 0, surplus ones are dropped, and floats truncate towards zero, so -1.9 gives
	// -1. The 16777217 rows tell an integer path from one through float, which would round to
	// 16777216. The text "(1, 2)" is not parsed, and a Color is not read as a vector despite its
	// four floats.
	const struct {
		Variant value;
		Vector2 v2;
		Vector2i v2i;
		Vector3 v3;
		Vector3i v3i;
		Vector4 v4;
		Vector4i v4i;
	} cases[] = {
		{ Variant(Vector2(1.9f, -1.9f)), Vector2(1.9f, -1.9f), Vector2i(1, -1), Vector3(1.9f, -1.9f, 0), Vector3i(1, -1, 0),
				Vector4(1.9f, -1.9f, 0, 0), Vector4i(1, -1, 0, 0) },
		{ Variant(Vector2i(1, -2)), Vector2(1, -2), Vector2i(1, -2), Vector3(1, -2, 0), Vector3i(1, -2, 0), Vector4(1, -2, 0, 0),
				Vector4i(1, -2, 0, 0) },
		{ Variant(Vector3(1.5f, 2.5f, -3.5f)), Vector2(1.5f, 2.5f), Vector2i(1, 2), Vector3(1.5f, 2.5f, -3.5f), Vector3i(1, 2, -3),
				Vector4(1.5f, 2.5f, -3.5f, 0), Vector4i(1, 2, -3, 0) },
		// Vector2i goes through floats from the other integer vectors; Vector3i and
		// Vector4i do not.
		{ Variant(Vector3i(16777217, 0, 3)), Vector2(16777216, 0), Vector2i(16777216, 0), Vector3(16777216, 0, 3),
				Vector3i(16777217, 0, 3), Vector4(16777216, 0, 3, 0), Vector4i(16777217, 0, 3, 0) },
		{ Variant(Vector4(1.5f, 2.5f, 3.5f, 4.5f)), Vector2(1.5f, 2.5f), Vector2i(1, 2), Vector3(1.5f, 2.5f, 3.5f), Vector3i(1, 2, 3),
				Vector4(1.5f, 2.5f, 3.5f, 4.5f), Vector4i(1, 2, 3, 4) },
		{ Variant(Vector4i(16777217, 2, 3, 4)), Vector2(16777216, 2), Vector2i(16777216, 2), Vector3(16777216, 2, 3),
				Vector3i(16777217, 2, 3), Vector4(16777216, 2, 3, 4), Vector4i(16777217, 2, 3, 4) },
		// Out-of-range and NaN components truncate to the smallest integer.
		{ Variant(Vector2(NaN, 3e9f)), Vector2(NaN, 3e9f), Vector2i(INT32_MIN, INT32_MIN), Vector3(NaN, 3e9f, 0),
				Vector3i(INT32_MIN, INT32_MIN, 0), Vector4(NaN, 3e9f, 0, 0), Vector4i(INT32_MIN, INT32_MIN, 0, 0) },
		{ Variant(), Vector2(), Vector2i(), Vector3(), Vector3i(), Vector4(), Vector4i() },
		{ Variant("(1, 2)"), Vector2(), Vector2i(), Vector3(), Vector3i(), Vector4(), Vector4i() },
		{ Variant(Color(1, 2, 3, 4)), Vector2(), Vector2i(), Vector3(), Vector3i(), Vector4(), Vector4i() },
	};
	for (const auto &c : cases) {
		const std::string from = text(c.value);
		// Copy-initialisation from the const Variant selects the implicit conversion operator for
		// each declared type, the same route that calling code takes.
		const Vector2 v2 = c.value;
		const Vector2i v2i = c.value;
		const Vector3 v3 = c.value;
		const Vector3i v3i = c.value;
		const Vector4 v4 = c.value;
		const Vector4i v4i = c.value;
		expect_same(v2, c.v2, from + " to Vector2");
		expect_same(v2i, c.v2i, from + " to Vector2i");
		expect_same(v3, c.v3, from + " to Vector3");
		expect_same(v3i, c.v3i, from + " to Vector3i");
		expect_same(v4, c.v4, from + " to Vector4");
		expect_same(v4i, c.v4i, from + " to Vector4i");
	}
}

TEST(VariantConvert, RectanglesPlanesAndBoxes) {
	const Rect2 from_rect2i = Variant(Rect2i(1, -2, 3, 4));
	expect_same(from_rect2i, Rect2(1, -2, 3, 4));
	// Position and size both truncate towards zero, without rounding or flooring: -1.9 gives -1
	// and 4.99 gives 4.
	const Rect2i from_rect2 = Variant(Rect2(1.9f, -1.9f, 3.5f, 4.99f));
	expect_same(from_rect2, Rect2i(1, -1, 3, 4));
	// Four matching floats are not enough: a Vector4 is not reinterpreted as a Rect2, and the same
	// holds for the Plane below.
	const Rect2 rect_from_vector = Variant(Vector4(1, 2, 3, 4));
	expect_same(rect_from_vector, Rect2());
	const Rect2i recti_from_nil = Variant();
	expect_same(recti_from_nil, Rect2i());

	const Plane plane = Variant(Plane(Vector3(0, 1, 0), 2));
	expect_same(plane, Plane(Vector3(0, 1, 0), 2));
	const Plane plane_from_vector = Variant(Vector4(0, 1, 0, 2));
	expect_same(plane_from_vector, Plane());

	const AABB box = Variant(AABB(Vector3(1, 2, 3), Vector3(4, 5, 6)));
	expect_same(box, AABB(Vector3(1, 2, 3), Vector3(4, 5, 6)));
	// A 2D rectangle is not raised into a flat box, unlike Transform2D, which does become a
	// Transform3D.
	const AABB box_from_rect = Variant(Rect2(1, 2, 3, 4));
	expect_same(box_from_rect, AABB());
}

TEST(VariantConvert, RotationsAndTransforms) {
	// A 90 degree turn about z: sine and cosine of the half angle, 45 degrees, are both about
	// 0.7071.
	const Quaternion quarter_turn(0, 0, 0.70710677f, 0.70710677f);
	const Basis rotation(quarter_turn);
	const Transform3D moved(rotation, Vector3(1, 2, 3));

	// The expected value is computed from the basis and not taken from quarter_turn, since the
	// trip through a matrix may change the last bits and the comparison allows no tolerance.
	const Quaternion from_basis = Variant(rotation);
	expect_same(from_basis, rotation.get_quaternion());
	const Quaternion from_transform = Variant(moved);
	expect_same(from_transform, rotation.get_quaternion());
	// A Vector4 has the same four components but gives the identity rotation, not a quaternion of
	// 1, 2, 3, 4.
	const Quaternion from_vector = Variant(Vector4(1, 2, 3, 4));
	expect_same(from_vector, Quaternion());

	const Basis from_quaternion = Variant(quarter_turn);
	expect_same(from_quaternion, rotation);
	const Basis basis_of_transform = Variant(moved);
	expect_same(basis_of_transform, rotation);
	const Basis basis_from_nil = Variant();
	expect_same(basis_from_nil, Basis());

	// Transform2D and Transform3D meet in the z = 0 plane, both ways.
	const Transform2D flat(Vector2(1, 2), Vector2(3, 4), Vector2(5, 6));
	// Each 2D axis gets z = 0, the third axis becomes (0, 0, 1) and the origin (5, 6) becomes (5,
	// 6, 0). Dropping z again therefore restores the 2D transform exactly.
	const Transform3D lifted = Variant(flat);
	expect_same(lifted, Transform3D(Basis(Vector3(1, 2, 0), Vector3(3, 4, 0), Vector3(0, 0, 1)), Vector3(5, 6, 0)));
	const Transform2D back = Variant(lifted);
	expect_same(back, flat);
	// A bare Basis does not convert to 2D, although a Transform3D holding that same basis would.
	const Transform2D flat_from_basis = Variant(rotation);
	expect_same(flat_from_basis, Transform2D());

	const Transform3D from_basis3d = Variant(rotation);
	expect_same(from_basis3d, Transform3D(rotation, Vector3()));
	const Transform3D from_quaternion3d = Variant(quarter_turn);
	expect_same(from_quaternion3d, Transform3D(rotation, Vector3()));
	Projection projection;
	// The w of 2 shows that no perspective division takes place: the origin comes out as (7, 8,
	// 9), not (3.5, 4, 4.5).
	projection.columns[3] = Vector4(7, 8, 9, 2);
	projection.columns[0].w = 5; // The fourth row is dropped.
	const Transform3D from_projection = Variant(projection);
	expect_same(from_projection, Transform3D(Basis(), Vector3(7, 8, 9)));
	const Transform3D transform_from_nil = Variant();
	expect_same(transform_from_nil, Transform3D());

	const Projection from_transform3d = Variant(moved);
	expect_same(from_transform3d, Projection(moved));
	// The 2D source is expected to match the projection of its 3D form, so both routes have to
	// agree on how the z axis is filled in.
	const Projection from_transform2d = Variant(flat);
	expect_same(from_transform2d, Projection(lifted));
	// Sources without a position get a zero origin before they become a projection.
	const Projection from_basis_p = Variant(rotation);
	expect_same(from_basis_p, Projection(Transform3D(rotation, Vector3())));
	const Projection from_quaternion_p = Variant(quarter_turn);
	expect_same(from_quaternion_p, Projection(Transform3D(rotation, Vector3())));
	const Projection projection_from_vector = Variant(Vector4(1, 2, 3, 4));
	expect_same(projection_from_vector, Projection());
}

TEST(VariantConvert, Colors) {
	// Integers are read as 0xRRGGBBAA, so 0xFF0000FF is opaque red. Text may be an HTML code, with
	// or without the hash and in short form, or a colour name. The fallback is opaque black, not
	// all zeros, and a float is refused even though an int is accepted.
	const struct {
		Variant value;
		Color color;
	} cases[] = {
		{ Variant(Color(0.5f, 0.25f, 0, 1)), Color(0.5f, 0.25f, 0, 1) },
		{ Variant(int64_t(0xFF0000FF)), Color(1, 0, 0, 1) },
		{ Variant(int64_t(0x1FF0000FF)), Color(1, 0, 0, 1) }, // Only the low 32 bits count.
		{ Variant("#ff0000"), Color(1, 0, 0, 1) },
		{ Variant("f00"), Color(1, 0, 0, 1) },
		{ Variant("red"), Color(1, 0, 0, 1) },
		{ Variant(), Color(0, 0, 0, 1) },
		{ Variant(1.0), Color(0, 0, 0, 1) },
		{ Variant(Vector4(1, 1, 1, 1)), Color(0, 0, 0, 1) },
	};
	// Has to exist before the loop so that the count below covers each conversion in the table.
	ErrorCapture capture;
	for (const auto &c : cases) {
		const Color color = c.value;
		expect_same(color, c.color, text(c.value));
	}
	// Neither valid text nor an unsuitable type such as nil or Vector4 reports an error; the
	// fallback to black is silent for them.
	EXPECT_EQ(capture.count(), 0u);

	const Color unknown = Variant("no such colour");
	expect_same(unknown, Color(0, 0, 0, 1));
	// Asserted, not just expected, so that last() is not read from an empty capture.
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().message, "Invalid color name: no such colour.");
}

TEST(VariantConvert, TextNamesAndPaths) {
	// Whole components still print with a fraction, so the 1 appears as 1.0.
	EXPECT_EQ(text(Variant(Vector2(1, 2.5f)).operator String()), "(1.0, 2.5)");
	EXPECT_EQ(text(Variant().operator String()), "<null>");

	const StringName name("interned");
	const StringName from_name = Variant(name);
	// Equal unique pointers prove that both names share one interned entry, which is stronger than
	// having equal text.
	EXPECT_EQ(from_name.data_unique_pointer(), name.data_unique_pointer());
	const StringName from_text = Variant("interned");
	EXPECT_EQ(from_text.data_unique_pointer(), name.data_unique_pointer());
	// An int is not turned into text on the way to a name, so the result is empty and not "5".
	const StringName from_int = Variant(5);
	EXPECT_TRUE(from_int.is_empty());
	const StringName from_path = Variant(NodePath("a/b"));
	EXPECT_TRUE(from_path.is_empty());

	const NodePath path = Variant("a/b:c");
	EXPECT_EQ(text(String(path)), "a/b:c");
	// The slash separates the two names a and b; the part after the colon is not counted as a
	// name.
	EXPECT_EQ(path.get_name_count(), 2);
	// Only the String source is parsed here: a StringName with valid path text gives an empty
	// path.
	const NodePath path_from_name = Variant(StringName("a"));
	EXPECT_TRUE(path_from_name.is_empty());
	const NodePath shared(NodePath("x/y"));
	const NodePath from_path_variant = Variant(shared);
	EXPECT_TRUE(from_path_variant == shared);
}

TEST(VariantConvert, ObjectsIdentifiersAndRids) {
	// Plain Objects are not freed by the Variants that hold them, so each one in this test needs
	// its own memdelete.
	Object *plain = memnew(Object);
	const Variant held(plain);
	EXPECT_EQ(static_cast<Object *>(held), plain);
	EXPECT_EQ(id_of(held), plain->get_instance_id());
	EXPECT_EQ(static_cast<Object *>(Variant(5)), nullptr);
	// An int is taken directly as an instance id, without asking whether such an object exists.
	// Text is not parsed, so "77" gives a null id.
	EXPECT_EQ(uint64_t(id_of(Variant(int64_t(77)))), 77u);
	EXPECT_TRUE(id_of(Variant("77")).is_null());
	// From here on the pointer may be compared but not dereferenced.
	memdelete(plain);
	// The raw pointer is handed out unchecked; the id stays too.
	EXPECT_EQ(static_cast<Object *>(held), plain);
	EXPECT_FALSE(id_of(held).is_null());

	const RID rid = RID::from_uint64(42);
	EXPECT_EQ(static_cast<RID>(Variant(rid)), rid);
	// The number matches the id of the RID above, yet a plain int is not accepted as an RID.
	EXPECT_TRUE(static_cast<RID>(Variant(int64_t(42))).is_null());

	RidOwner *owner = memnew(RidOwner);
	const Variant owner_variant(owner);
	// The object is asked at the time of each conversion, so changing the answer affects
	// owner_variant without rebuilding it.
	owner->answer = Variant(rid);
	EXPECT_EQ(static_cast<RID>(owner_variant), rid);
	owner->answer = Variant(int64_t(42)); // Not an RID.
	EXPECT_TRUE(static_cast<RID>(owner_variant).is_null());
	// The Variant still holds the pointer after this, so the next conversion must notice that the
	// object is gone before calling it.
	memdelete(owner);
	EXPECT_TRUE(static_cast<RID>(owner_variant).is_null()); // Freed: never called.

	// Object itself does not answer get_rid; the failed call ends in a null RID.
	Object *without_method = memnew(Object);
	EXPECT_TRUE(static_cast<RID>(Variant(without_method)).is_null());
	memdelete(without_method);
	// The cast makes this a Variant of type OBJECT holding null, a different case from a nil
	// Variant.
	EXPECT_TRUE(static_cast<RID>(Variant(static_cast<Object *>(nullptr))).is_null());
}

TEST(VariantConvert, CallablesSignalsAndContainersShare) {
	Object *object = memnew(Object);
	const Callable callable(object, "method");
	const Callable from_callable = Variant(callable);
	EXPECT_TRUE(from_callable == callable);
	const Callable from_int = Variant(1);
	EXPECT_TRUE(from_int.is_null());

	const Signal signal(object, "changed");
	const Signal from_signal = Variant(signal);
	EXPECT_TRUE(from_signal == signal);
	const Signal from_callable_variant = Variant(callable);
	EXPECT_TRUE(from_callable_variant.is_null());
	// Freed only after the comparisons, as the Callable and the Signal refer to the object without
	// owning it.
	memdelete(object);

	Array array;
	array.push_back(Variant(1));
	const Array same_array = Variant(array);
	// Checks identity and not just equal content: a copy would also hold one element, but changes
	// to it would not reach the original.
	EXPECT_TRUE(same_array.is_same_instance(array));
	const Array from_nil = Variant();
	EXPECT_TRUE(from_nil.is_empty());
	// A failed conversion makes an array of its own and does not hand out an existing one.
	EXPECT_FALSE(from_nil.is_same_instance(array));

	Dictionary dictionary;
	dictionary.set(Variant("k"), Variant(1));
	const Dictionary same_dictionary = Variant(dictionary);
	EXPECT_TRUE(same_dictionary.is_same_instance(dictionary));
	// An Array is not read as keys or pairs, so the dictionary is empty although the source has an
	// element.
	const Dictionary dictionary_from_array = Variant(array);
	EXPECT_TRUE(dictionary_from_array.is_empty());
}

TEST(VariantConvert, PackedArraysShareOrConvert) {
	PackedInt32Array ints;
	ints.push_back(1);
	ints.push_back(-2);
	const Variant held(ints);
	// Not const, because the write below is what triggers the copy.
	PackedInt32Array out = held;
	EXPECT_EQ(out.ptr(), VariantInternal::get_packed_array<int32_t>(&held)->ptr()); // Shared buffer.
	out.set(0, 99);																	// Copied first: the Variant's array is unchanged.
	EXPECT_EQ((*VariantInternal::get_packed_array<int32_t>(&held))[0], 1);

	// To an Array: each element as a Variant of its natural type.
	const Array array = held;
	ASSERT_EQ(array.size(), 2);
	expect_same(array[0], Variant(1));
	expect_same(array[1], Variant(-2));
	PackedByteArray bytes;
	bytes.push_back(200);
	const Array from_bytes = Variant(bytes);
	// Bytes are widened as unsigned values, so 200 stays 200 and does not turn into -56.
	expect_same(from_bytes[0], Variant(200));
	PackedFloat32Array floats;
	floats.push_back(0.1f);
	const Array from_floats = Variant(floats);
	// The element becomes the double nearest to what the float stored, about 0.100000001, so
	// comparing it with the literal 0.1 would fail.
	expect_same(from_floats[0], Variant(double(0.1f)));
	PackedStringArray texts;
	texts.push_back("a");
	const Array from_texts = Variant(texts);
	expect_same(from_texts[0], Variant("a"));
	PackedColorArray colors;
	colors.push_back(Color(1, 0, 0, 1));
	const Array from_colors = Variant(colors);
	expect_same(from_colors[0], Variant(Color(1, 0, 0, 1)));

	// From an Array or another packed type, element by element.
	Array mixed;
	mixed.push_back(Variant(true));
	mixed.push_back(Variant("7"));
	mixed.push_back(Variant(2.9));
	// Each element follows the scalar rules for its own type: true gives 1, the text "7" gives 7
	// and 2.9 truncates to 2.
	const PackedInt64Array from_mixed = Variant(mixed);
	ASSERT_EQ(from_mixed.size(), 3);
	EXPECT_EQ(from_mixed[0], 1);
	EXPECT_EQ(from_mixed[1], 7);
	EXPECT_EQ(from_mixed[2], 2);
	// held still contains 1 and -2 here, because the earlier write of 99 went to a separate copy.
	const PackedFloat64Array from_ints = held;
	ASSERT_EQ(from_ints.size(), 2);
	EXPECT_EQ(from_ints[1], -2.0);

	// Anything else gives an empty array.
	const PackedInt32Array from_int = Variant(5);
	EXPECT_TRUE(from_int.is_empty());
	const PackedStringArray from_dictionary = Variant(Dictionary());
	EXPECT_TRUE(from_dictionary.is_empty());
	const Array from_vector = Variant(Vector2(1, 2));
	EXPECT_TRUE(from_vector.is_empty());
}

TEST(VariantConvert, VectorsOfPlanesRidsNamesAndVariants) {
	Array array;
	array.push_back(Variant(Plane(Vector3(0, 0, 1), 3)));
	array.push_back(Variant(5));
	// An element that cannot convert keeps its place with a default value, so the int 5 becomes
	// Plane() and the length stays 2.
	const Vector<Plane> planes = Variant(array);
	ASSERT_EQ(planes.size(), 2);
	expect_same(planes[0], Plane(Vector3(0, 0, 1), 3));
	expect_same(planes[1], Plane());

	RidOwner *owner = memnew(RidOwner);
	owner->answer = Variant(RID::from_uint64(9));
	Array rid_sources;
	rid_sources.push_back(Variant(RID::from_uint64(4)));
	rid_sources.push_back(Variant(owner));
	rid_sources.push_back(Variant("x"));
	// Object elements are asked for get_rid just as in the single conversion, so the owner has to
	// stay alive until this line is done. The text element gives a null RID in its slot.
	const Vector<RID> rids = Variant(rid_sources);
	ASSERT_EQ(rids.size(), 3);
	EXPECT_EQ(rids[0].get_id(), 4u);
	EXPECT_EQ(rids[1].get_id(), 9u);
	EXPECT_TRUE(rids[2].is_null());
	memdelete(owner);

	PackedStringArray texts;
	texts.push_back("alpha");
	const Vector<StringName> names = Variant(texts);
	ASSERT_EQ(names.size(), 1);
	EXPECT_EQ(names[0].data_unique_pointer(), StringName("alpha").data_unique_pointer());
	Array name_sources;
	name_sources.push_back(Variant(3));
	const Vector<StringName> names_from_array = Variant(name_sources);
	ASSERT_EQ(names_from_array.size(), 1);
	// Inside an array an int does go through its text and becomes the name "3", whereas converting
	// a lone int to a StringName gives an empty name.
	EXPECT_EQ(names_from_array[0].data_unique_pointer(), StringName("3").data_unique_pointer());

	const Vector<Variant> values = Variant(texts);
	ASSERT_EQ(values.size(), 1);
	expect_same(values[0], Variant("alpha"));
	const Vector<Variant> none = Variant(1);
	EXPECT_TRUE(none.is_empty());
}

TEST(VariantConvert, ConvertibilityTables) {
	typedef Variant::Type T;
	// Lists the foreign sources a target takes. Equal types, NIL targets and NIL sources are
	// settled by the loop below, so rows need not spell them out.
	struct Row {
		T to;
		std::vector<T> loose;
		std::vector<T> strict;
	};
	const std::vector<T> packed = { Variant::PACKED_BYTE_ARRAY, Variant::PACKED_INT32_ARRAY, Variant::PACKED_INT64_ARRAY,
		Variant::PACKED_FLOAT32_ARRAY, Variant::PACKED_FLOAT64_ARRAY, Variant::PACKED_STRING_ARRAY, Variant::PACKED_VECTOR2_ARRAY,
		Variant::PACKED_VECTOR3_ARRAY, Variant::PACKED_COLOR_ARRAY, Variant::PACKED_VECTOR4_ARRAY };
	// Loosely, a String takes every type but OBJECT. This list also contains NIL, which the rule
	// for nil sources overrides later.
	std::vector<T> all_but_object;
	for (int i = 0; i < Variant::VARIANT_MAX; i++) {
		if (i != Variant::OBJECT) {
			all_but_object.push_back(T(i));
		}
	}
	std::vector<Row> rows = {
		{ Variant::BOOL, { Variant::INT, Variant::FLOAT, Variant::STRING }, { Variant::INT, Variant::FLOAT } },
		{ Variant::INT, { Variant::BOOL, Variant::FLOAT, Variant::STRING }, { Variant::BOOL, Variant::FLOAT } },
		{ Variant::FLOAT, { Variant::BOOL, Variant::INT, Variant::STRING }, { Variant::BOOL, Variant::INT } },
		{ Variant::STRING, all_but_object, { Variant::NODE_PATH, Variant::STRING_NAME } },
		{ Variant::VECTOR2, { Variant::VECTOR2I }, { Variant::VECTOR2I } },
		{ Variant::VECTOR2I, { Variant::VECTOR2 }, { Variant::VECTOR2 } },
		{ Variant::RECT2, { Variant::RECT2I }, { Variant::RECT2I } },
		{ Variant::RECT2I, { Variant::RECT2 }, { Variant::RECT2 } },
		{ Variant::VECTOR3, { Variant::VECTOR3I }, { Variant::VECTOR3I } },
		{ Variant::VECTOR3I, { Variant::VECTOR3 }, { Variant::VECTOR3 } },
		{ Variant::TRANSFORM2D, { Variant::TRANSFORM3D }, { Variant::TRANSFORM3D } },
		{ Variant::VECTOR4, { Variant::VECTOR4I }, { Variant::VECTOR4I } },
		{ Variant::VECTOR4I, { Variant::VECTOR4 }, { Variant::VECTOR4 } },
		{ Variant::QUATERNION, { Variant::BASIS }, { Variant::BASIS } },
		{ Variant::BASIS, { Variant::QUATERNION }, { Variant::QUATERNION } },
		{ Variant::TRANSFORM3D, { Variant::TRANSFORM2D, Variant::QUATERNION, Variant::BASIS, Variant::PROJECTION },
				{ Variant::TRANSFORM2D, Variant::QUATERNION, Variant::BASIS, Variant::PROJECTION } },
		{ Variant::PROJECTION, { Variant::TRANSFORM3D }, { Variant::TRANSFORM3D } },
		{ Variant::COLOR, { Variant::STRING, Variant::INT }, { Variant::STRING, Variant::INT } },
		{ Variant::STRING_NAME, { Variant::STRING }, { Variant::STRING } },
		{ Variant::NODE_PATH, { Variant::STRING }, { Variant::STRING } },
		{ Variant::RID, { Variant::OBJECT }, { Variant::OBJECT } },
		{ Variant::ARRAY, packed, packed },
	};
	// Packed types list just ARRAY as a source. The queries thus refuse one packed type to
	// another, although the conversion operator itself carries that out, as the PackedFloat64Array
	// taken from int32 data above shows.
	for (const T to : packed) {
		rows.push_back({ to, { Variant::ARRAY }, { Variant::ARRAY } });
	}
	// Targets without a row (PLANE, AABB, OBJECT, CALLABLE, SIGNAL, DICTIONARY) take only
	// their own type, and OBJECT also NIL.
	auto listed = [&](T p_from, T p_to, bool p_strict) {
		// Each target has at most one row, so the first match decides, and a target without a row
		// falls out of the loop and is refused.
		for (const Row &row : rows) {
			if (row.to == p_to) {
				const std::vector<T> &sources = p_strict ? row.strict : row.loose;
				return std::find(sources.begin(), sources.end(), p_from) != sources.end();
			}
		}
		return false;
	};
	for (int from = 0; from < Variant::VARIANT_MAX; from++) {
		for (int to = 0; to < Variant::VARIANT_MAX; to++) {
			// A type converts to itself, anything converts to NIL, and NIL converts to OBJECT as a
			// null reference.
			const bool always = from == to || to == Variant::NIL || (from == Variant::NIL && to == Variant::OBJECT);
			// Must be applied before the rows: NIL is among the loose sources of STRING, but NIL
			// to STRING has to be false.
			const bool never = from == Variant::NIL && !always;
			const bool loose = always || (!never && listed(T(from), T(to), false));
			const bool strict = always || (!never && listed(T(from), T(to), true));
			EXPECT_EQ(Variant::can_convert(T(from), T(to)), loose)
					<< text(Variant::get_type_name(T(from))) << " to " << text(Variant::get_type_name(T(to)));
			EXPECT_EQ(Variant::can_convert_strict(T(from), T(to)), strict)
					<< text(Variant::get_type_name(T(from))) << " to " << text(Variant::get_type_name(T(to)));
		}
	}
	// The cases that matter most, spelled out.
	EXPECT_TRUE(Variant::can_convert(Variant::NIL, Variant::OBJECT));
	EXPECT_FALSE(Variant::can_convert(Variant::NIL, Variant::INT));
	EXPECT_FALSE(Variant::can_convert(Variant::OBJECT, Variant::STRING));
	EXPECT_TRUE(Variant::can_convert(Variant::INT, Variant::STRING));
	EXPECT_FALSE(Variant::can_convert_strict(Variant::INT, Variant::STRING));
	EXPECT_TRUE(Variant::can_convert_strict(Variant::STRING_NAME, Variant::STRING));
	EXPECT_TRUE(Variant::can_convert_strict(Variant::PLANE, Variant::PLANE));
	EXPECT_FALSE(Variant::can_convert_strict(Variant::VECTOR3, Variant::PLANE));
	// Ids outside the 39 types.
	EXPECT_FALSE(Variant::can_convert(Variant::INT, Variant::VARIANT_MAX));
	// STRING is the most accepting loose target, so its refusal shows that an unknown source id is
	// not let through as one more type.
	EXPECT_FALSE(Variant::can_convert(T(-1), Variant::STRING));
	// A NIL target is accepted whatever the source id is, even one that names no type.
	EXPECT_TRUE(Variant::can_convert(T(-1), Variant::NIL));
}
