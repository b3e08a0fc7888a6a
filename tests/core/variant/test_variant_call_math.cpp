// What the math types' built-in methods give when called by name: the 32-bit rules of the
// integer types (wrapping, widening, the most negative component), default arguments, the
// queries that answer a point or null, the results that scripts rely on exactly, and the
// reports of operations given bad arguments. That the validated and pointer entries agree
// with these calls is test_variant_call_math_forms.cpp's concern.

#include "core/variant/variant_call.h"

#include "tests/core/variant/variant_test_helpers.h"
#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace variant_call_math_test {
namespace {

using variant_test::text;

// Runs a method the way a script does, passing just the arguments listed, so leaving trailing ones
// out is how the tests reach the registered defaults. The base is taken by value: callp runs on
// this copy, and a method that changed its base would not touch the caller's value.
Variant call(Variant p_base, const StringName &p_method, std::initializer_list<Variant> p_args = {}) {
	std::vector<Variant> args(p_args);
	// These addresses point into args, which is complete before the first is taken and is not
	// resized afterwards. Growing args later would leave them dangling.
	std::vector<const Variant *> pointers;
	for (const Variant &arg : args) {
		pointers.push_back(&arg);
	}
	Variant result;
	Callable::CallError error;
	p_base.callp(p_method, pointers.data(), int(pointers.size()), result, error);
	// A failed call is recorded with the method's name and the test goes on with whatever result
	// holds. A fatal ASSERT is not possible here, since googletest allows it only in functions
	// that return void.
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK) << text(p_method);
	return result;
}

// Static counterpart of call: the type selects the method and there is no base value. The argument
// list has no default, so even a call without arguments must pass {}.
Variant call_static(Variant::Type p_type, const StringName &p_method, std::initializer_list<Variant> p_args) {
	std::vector<Variant> args(p_args);
	std::vector<const Variant *> pointers;
	for (const Variant &arg : args) {
		pointers.push_back(&arg);
	}
	Variant result;
	Callable::CallError error;
	Variant::call_static_by_name(p_type, p_method, pointers.data(), int(pointers.size()), result, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK) << text(p_method);
	return result;
}

// Checks the stored type before converting. Without the check, a method that returned another
// numeric type could pass unnoticed, because the conversion to int64_t would hide the difference.
int64_t as_int(const Variant &p_value) {
	EXPECT_EQ(p_value.get_type(), Variant::INT);
	return int64_t(p_value);
}

// Same guard for FLOAT results. The number stays a double, so a comparison also shows whether a
// method computed in double or rounded to single precision on the way.
double as_float(const Variant &p_value) {
	EXPECT_EQ(p_value.get_type(), Variant::FLOAT);
	return double(p_value);
}

// -2147483648 has no positive counterpart in 32 bits, which is why it is the interesting input for
// abs, differences and squares below.
constexpr int32_t MIN32 = INT32_MIN;
constexpr int32_t MAX32 = INT32_MAX;

// Integer vectors and Rect2i: results wrap or widen as stated, never through undefined
// behaviour (the host build runs this under the sanitizers).
TEST(VariantCallMath, IntegerTypesWrapAndWidenAtTheirLimits) {
	// abs leaves the most negative component as it is.
	EXPECT_EQ(call(Vector2i(MIN32, -1), "abs"), Variant(Vector2i(MIN32, 1)));
	EXPECT_EQ(call(Vector3i(MIN32, -5, 0), "abs"), Variant(Vector3i(MIN32, 5, 0)));
	// -MAX32 is the lowest component that abs can still turn positive, so it stands next to MIN32
	// to mark the exact boundary.
	EXPECT_EQ(call(Vector4i(1, MIN32, -MAX32, 0), "abs"), Variant(Vector4i(1, MIN32, MAX32, 0)));

	// Component differences wrap at 32 bits before they are squared in 64.
	EXPECT_EQ(as_int(call(Vector2i(MIN32, 0), "distance_squared_to", { Vector2i(MAX32, 0) })), 1);
	// The true difference is 2^32 - 1, which wraps to -1 or 1 depending on the direction of the
	// subtraction. Both square to 1.
	EXPECT_EQ(as_int(call(Vector3i(MIN32, 0, 0), "distance_squared_to", { Vector3i(MAX32, 0, 0) })), 1);
	EXPECT_EQ(as_int(call(Vector4i(0, 0, 0, MAX32), "distance_squared_to", { Vector4i(0, 0, 0, MIN32) })), 1);
	// The floating-point distance starts from the same wrapped component differences, so it gives
	// 1 and not about 4.29e9.
	EXPECT_EQ(as_float(call(Vector4i(0, 0, 0, MAX32), "distance_to", { Vector4i(0, 0, 0, MIN32) })), 1.0);
	// The cast must come before the multiplication: MAX32 * MAX32 in int would overflow, while the
	// 64-bit product, just under 2^62, fits.
	const int64_t max_squared = int64_t(MAX32) * MAX32;
	EXPECT_EQ(as_int(call(Vector3i(), "distance_squared_to", { Vector3i(MAX32, 0, 0) })), max_squared);

	// Squared lengths are exact sums of 64-bit squares...
	const int64_t square = int64_t(46341) * 46341;
	// 46341 is the smallest whole number whose square, 2147488281, passes INT32_MAX. A square
	// taken in 32 bits would already be wrong for one component, before anything is summed.
	EXPECT_EQ(as_int(call(Vector2i(46341, 46341), "length_squared")), 2 * square);
	EXPECT_EQ(as_int(call(Vector3i(46341, 46341, 46341), "length_squared")), 3 * square);
	EXPECT_EQ(as_int(call(Vector4i(46341, 46341, 46341, 46341), "length_squared")), 4 * square);
	EXPECT_EQ(as_int(call(Vector3i(MAX32, 0, 0), "length_squared")), max_squared);
	// Exact only in double: the nearest single-precision value to 2147483647 is 2147483648, so a
	// length computed through float would fail here.
	EXPECT_EQ(as_float(call(Vector3i(MAX32, 0, 0), "length")), double(MAX32));
	EXPECT_EQ(as_float(call(Vector3i(3, 4, 0), "length")), 5.0);
	// ... which wrap in 64 bits once they pass it: three squares of -2^31 are 3 * 2^62.
	EXPECT_EQ(as_int(call(Vector3i(MIN32, MIN32, MIN32), "length_squared")), INT64_MIN + (int64_t(1) << 62));
	// Four squares of 2^62 make 2^64, which leaves nothing in the low 64 bits.
	EXPECT_EQ(as_int(call(Vector4i(MIN32, MIN32, MIN32, MIN32), "length_squared")), 0);
	// The lengths themselves never wrap: a wrapped sum would give a NaN or 0 here.
	EXPECT_EQ(as_float(call(Vector3i(MIN32, MIN32, MIN32), "length")), std::sqrt(3.0) * 2147483648.0);
	EXPECT_EQ(as_float(call(Vector4i(MIN32, MIN32, MIN32, MIN32), "length")), 4294967296.0);
	// The component differences fit in 32 bits here, but the sum of their squares is 2^64.
	// Together with the distance of 1.0 above, this fixes the rule for distance_to: differences
	// wrap, the sum does not.
	EXPECT_EQ(as_float(call(Vector4i(), "distance_to", { Vector4i(MIN32, MIN32, MIN32, MIN32) })), 4294967296.0);

	// Rect2i's area is the 32-bit product, wrapped, then widened.
	EXPECT_EQ(as_int(call(Rect2i(0, 0, 70000, 70000), "get_area")), int64_t(int32_t(uint32_t(70000u * 70000u))));
	// The same result as a plain number: 4900000000 - 4294967296 = 605032704. It keeps the check
	// independent of the casts in the line before.
	EXPECT_EQ(as_int(call(Rect2i(0, 0, 70000, 70000), "get_area")), 605032704);
	// 65536 * 32768 is 2^31, one more than INT32_MAX, so the product becomes the most negative
	// value and is then widened with its sign.
	EXPECT_EQ(as_int(call(Rect2i(0, 0, 65536, 32768), "get_area")), MIN32);
	// A negative side is multiplied as it stands. The rectangle is not normalised first, so the
	// area can be negative.
	EXPECT_EQ(as_int(call(Rect2i(0, 0, -3, 5), "get_area")), -15);
	EXPECT_EQ(call(Rect2i(0, 0, 70000, -1), "has_area"), Variant(false));

	// Centres truncate toward zero; growing wraps instead of overflowing.
	EXPECT_EQ(call(Rect2i(1, 1, 5, 5), "get_center"), Variant(Vector2i(3, 3)));
	// -5 / 2 gives -2 by truncation, where rounding down would give -3.
	EXPECT_EQ(call(Rect2i(0, 0, -5, -5), "get_center"), Variant(Vector2i(-2, -2)));
	// The x sum is 2147483647 + 1073741823 = 3221225470, which wraps to -1073741826. The expected
	// value is added in unsigned arithmetic because the signed addition would be undefined
	// behaviour in the test itself.
	EXPECT_EQ(call(Rect2i(MAX32, 0, MAX32, 1), "get_center"), Variant(Vector2i(int32_t(uint32_t(MAX32) + uint32_t(MAX32 / 2)), 0)));
	// Growing by 1 moves the position back by 1 and adds 2 to the size. On x, MIN32 - 1 wraps to
	// MAX32, and MAX32 + 2 wraps to MIN32 + 1. On y, nothing wraps: 0 becomes -1 and the height 0
	// becomes 2.
	EXPECT_EQ(call(Rect2i(MIN32, 0, MAX32, 0), "grow", { 1 }), Variant(Rect2i(MAX32, -1, MIN32 + 1, 2)));

	// INT arguments of 32-bit parameters arrive as their low 32 bits.
	EXPECT_EQ(call(Vector2i(0, 9), "clampi", { int64_t(4294967297), int64_t(4294967298) }), Variant(Vector2i(1, 2)));
	EXPECT_EQ(call(Vector3i(-8, 0, 8), "sign"), Variant(Vector3i(-1, 0, 1)));
	EXPECT_EQ(call(Vector4i(0, 0, -1, MAX32), "sign"), Variant(Vector4i(0, 0, -1, 1)));
	EXPECT_EQ(call(Vector2i(5, 0), "sign"), Variant(Vector2i(1, 0)));
}

// Methods whose names come in families (floor/ceil/round, min/max, the three packings, the
// parent and local transform steps, the longest and shortest axes...) each run their own
// operation: a binding swapped within a family shows here.
TEST(VariantCallMath, EachMethodOfAFamilyRunsItsOwnOperation) {
	// One table row. Rows are written as plain braces, so the order of these members is the order
	// of the columns.
	struct Case {
		Variant base;
		const char *method;
		std::vector<Variant> args;
		// Its type counts as well as its value, because the loop compares both: an INT result has
		// to be written as 2 and a FLOAT one as 3.0.
		Variant expected;
	};
	// Nine different entries tell rows from columns. Against (1, 0, 0), tdotx, tdoty and tdotz
	// give 1, 2 and 3, the first entries of the three columns. Had they read rows, the results
	// would be 1, 4 and 7.
	const Basis counted = Basis::from_rows(Vector3(1, 2, 3), Vector3(4, 5, 6), Vector3(7, 8, 9));
	// Scale 2 with origin (4, 0), so parent and local steps differ. Scaling by 3 moves the origin
	// to 12, while scaled_local leaves it at 4. Translating by (1, 1) gives (5, 1), but
	// translated_local passes the step through the scale: (4 + 2, 0 + 2) = (6, 2). The plain
	// inverse keeps scale 2 and gives origin -(2 * 4) = -8, while affine_inverse gives scale 0.5
	// and origin -4 / 2 = -2.
	const Transform2D doubled(2, 0, 0, 2, 4, 0);
	const Transform3D doubled_3d(Basis::from_scale(Vector3(2, 2, 2)), Vector3(4, 0, 0));
	// Inputs are mostly halves, quarters and small whole numbers, so results are exact and can be
	// compared with ==. Each row separates its method from its siblings. For (1, 1) against normal
	// (0, 1), reflect gives 2 * (0, 1) - (1, 1) = (-1, 1) and bounce the opposite, (1, -1). In the
	// packings, 0.5 rounds up to 0x80 or 0x8000, and the four channels show the byte order. For
	// grow_individual, the width is 2 + 1 + 3 = 6 and the height 2 + 2 + 4 = 8.
	const Case cases[] = {
		{ Vector2(1.5f, -1.5f), "floor", {}, Vector2(1, -2) },
		{ Vector2(1.5f, -1.5f), "ceil", {}, Vector2(2, -1) },
		{ Vector2(1.5f, -1.5f), "round", {}, Vector2(2, -2) },
		{ Vector3(1.5f, -1.5f, 0.25f), "floor", {}, Vector3(1, -2, 0) },
		{ Vector3(1.5f, -1.5f, 0.25f), "ceil", {}, Vector3(2, -1, 1) },
		{ Vector3(1.5f, -1.5f, 0.25f), "round", {}, Vector3(2, -2, 0) },
		{ Vector4(1.5f, -1.5f, 0.25f, 3), "floor", {}, Vector4(1, -2, 0, 3) },
		{ Vector4(1.5f, -1.5f, 0.25f, 3), "ceil", {}, Vector4(2, -1, 1, 3) },
		{ Vector4(1.5f, -1.5f, 0.25f, 3), "round", {}, Vector4(2, -2, 0, 3) },
		{ Vector2(1, 5), "min", { Vector2(3, 2) }, Vector2(1, 2) },
		{ Vector2(1, 5), "max", { Vector2(3, 2) }, Vector2(3, 5) },
		{ Vector2(1, 5), "minf", { 2.0 }, Vector2(1, 2) },
		{ Vector2(1, 5), "maxf", { 2.0 }, Vector2(2, 5) },
		{ Vector3(1, 5, 2), "min", { Vector3(3, 2, 2) }, Vector3(1, 2, 2) },
		{ Vector3(1, 5, 2), "maxf", { 2.5 }, Vector3(2.5f, 5, 2.5f) },
		{ Vector4(1, 5, 2, -1), "max", { Vector4(3, 2, 2, 0) }, Vector4(3, 5, 2, 0) },
		{ Vector4(1, 5, 2, -1), "minf", { 1.5 }, Vector4(1, 1.5f, 1.5f, -1) },
		{ Vector2i(1, 5), "mini", { 2 }, Vector2i(1, 2) },
		{ Vector2i(1, 5), "maxi", { 2 }, Vector2i(2, 5) },
		{ Vector3i(1, 5, -3), "min", { Vector3i(3, 2, -4) }, Vector3i(1, 2, -4) },
		{ Vector3i(1, 5, -3), "maxi", { 0 }, Vector3i(1, 5, 0) },
		{ Vector4i(1, 5, -3, 0), "max", { Vector4i(3, 2, -4, 0) }, Vector4i(3, 5, -3, 0) },
		{ Vector4i(1, 5, -3, 0), "mini", { 2 }, Vector4i(1, 2, -3, 0) },
		{ Vector3i(5, -5, 0), "clampi", { -1, 1 }, Vector3i(1, -1, 0) },
		{ Vector3i(5, -5, 1), "snappedi", { 4 }, Vector3i(4, -4, 0) },
		{ Vector2(1, 1), "bounce", { Vector2(0, 1) }, Vector2(1, -1) },
		{ Vector2(1, 1), "reflect", { Vector2(0, 1) }, Vector2(-1, 1) },
		{ Vector2(1, 1), "slide", { Vector2(0, 1) }, Vector2(1, 0) },
		{ Vector2(1, 1), "project", { Vector2(0, 2) }, Vector2(0, 1) },
		{ Vector3(1, 1, 0), "bounce", { Vector3(0, 1, 0) }, Vector3(1, -1, 0) },
		{ Vector3(1, 1, 0), "reflect", { Vector3(0, 1, 0) }, Vector3(-1, 1, 0) },
		{ Vector3(1, 1, 0), "slide", { Vector3(0, 1, 0) }, Vector3(1, 0, 0) },
		{ Vector2(2, 4), "aspect", {}, 0.5 },
		{ Vector2(2, 4), "orthogonal", {}, Vector2(4, -2) },
		{ Vector2(2, 4), "cross", { Vector2(1, 0) }, -4.0 },
		{ Vector2(2, 4), "dot", { Vector2(1, 1) }, 6.0 },
		{ Vector2(3, 4), "length_squared", {}, 25.0 },
		{ Vector2(3, 4), "distance_squared_to", { Vector2(0, 0) }, 25.0 },
		{ Vector3(1, 0, 0), "cross", { Vector3(0, 1, 0) }, Vector3(0, 0, 1) },
		{ Vector3(2, 4, -8), "inverse", {}, Vector3(0.5f, 0.25f, -0.125f) },
		{ Vector3(-1, 2, -3), "abs", {}, Vector3(1, 2, 3) },
		{ Vector3(-1, 2, 0), "sign", {}, Vector3(-1, 1, 0) },
		{ Color(1, 0.5f, 0, 1), "to_rgba32", {}, int64_t(0xFF8000FF) },
		{ Color(1, 0.5f, 0, 1), "to_argb32", {}, int64_t(0xFFFF8000) },
		{ Color(1, 0.5f, 0, 1), "to_abgr32", {}, int64_t(0xFF0080FF) },
		{ Color(1, 0.5f, 0, 1), "to_rgba64", {}, int64_t(uint64_t(0xFFFF80000000FFFF)) },
		{ Color(1, 0.5f, 0, 1), "to_argb64", {}, int64_t(uint64_t(0xFFFFFFFF80000000)) },
		{ Color(1, 0.5f, 0, 1), "to_abgr64", {}, int64_t(uint64_t(0xFFFF00008000FFFF)) },
		{ Color(0.25f, 0.25f, 0.25f, 1), "lightened", { 0.5 }, Color(0.625f, 0.625f, 0.625f, 1) },
		{ Color(0.25f, 0.25f, 0.25f, 1), "darkened", { 0.5 }, Color(0.125f, 0.125f, 0.125f, 1) },
		{ Color(0.25f, 0.5f, 1, 0.5f), "inverted", {}, Color(0.75f, 0.5f, 0, 0.5f) },
		{ counted, "tdotx", { Vector3(1, 0, 0) }, 1.0 },
		{ counted, "tdoty", { Vector3(1, 0, 0) }, 2.0 },
		{ counted, "tdotz", { Vector3(1, 0, 0) }, 3.0 },
		{ counted, "transposed", {}, Basis::from_rows(Vector3(1, 4, 7), Vector3(2, 5, 8), Vector3(3, 6, 9)) },
		{ AABB(Vector3(), Vector3(1, 2, 3)), "get_longest_axis", {}, Vector3(0, 0, 1) },
		{ AABB(Vector3(), Vector3(1, 2, 3)), "get_longest_axis_index", {}, 2 },
		{ AABB(Vector3(), Vector3(1, 2, 3)), "get_longest_axis_size", {}, 3.0 },
		{ AABB(Vector3(), Vector3(1, 2, 3)), "get_shortest_axis", {}, Vector3(1, 0, 0) },
		{ AABB(Vector3(), Vector3(1, 2, 3)), "get_shortest_axis_index", {}, 0 },
		{ AABB(Vector3(), Vector3(1, 2, 3)), "get_shortest_axis_size", {}, 1.0 },
		{ AABB(Vector3(), Vector3(1, 2, 3)), "get_volume", {}, 6.0 },
		{ AABB(Vector3(), Vector3(1, 2, 3)), "get_center", {}, Vector3(0.5f, 1, 1.5f) },
		{ AABB(Vector3(), Vector3(2, 2, 2)), "intersection", { AABB(Vector3(1, 1, 1), Vector3(2, 2, 2)) }, AABB(Vector3(1, 1, 1), Vector3(1, 1, 1)) },
		{ AABB(Vector3(), Vector3(2, 2, 2)), "merge", { AABB(Vector3(1, 1, 1), Vector3(2, 2, 2)) }, AABB(Vector3(), Vector3(3, 3, 3)) },
		{ Rect2(0, 0, 2, 2), "intersection", { Rect2(1, 1, 2, 2) }, Rect2(1, 1, 1, 1) },
		{ Rect2(0, 0, 2, 2), "merge", { Rect2(1, 1, 2, 2) }, Rect2(0, 0, 3, 3) },
		{ Rect2i(0, 0, 2, 2), "intersection", { Rect2i(1, 1, 2, 2) }, Rect2i(1, 1, 1, 1) },
		{ Rect2i(0, 0, 2, 2), "merge", { Rect2i(1, 1, 2, 2) }, Rect2i(0, 0, 3, 3) },
		{ Rect2i(0, 0, 2, 2), "grow_individual", { 1, 2, 3, 4 }, Rect2i(-1, -2, 6, 8) },
		{ Plane(Vector3(0, 1, 0), 2), "distance_to", { Vector3(0, 5, 0) }, 3.0 },
		{ Plane(Vector3(0, 1, 0), 2), "project", { Vector3(1, 5, 1) }, Vector3(1, 2, 1) },
		{ Plane(Vector3(0, 1, 0), 2), "get_center", {}, Vector3(0, 2, 0) },
		{ Plane(Vector3(0, 1, 0), 2), "is_point_over", { Vector3(0, 3, 0) }, true },
		{ doubled, "inverse", {}, Transform2D(2, 0, 0, 2, -8, 0) },
		{ doubled, "affine_inverse", {}, Transform2D(0.5f, 0, 0, 0.5f, -2, 0) },
		{ doubled, "scaled", { Vector2(3, 3) }, Transform2D(6, 0, 0, 6, 12, 0) },
		{ doubled, "scaled_local", { Vector2(3, 3) }, Transform2D(6, 0, 0, 6, 4, 0) },
		{ doubled, "translated", { Vector2(1, 1) }, Transform2D(2, 0, 0, 2, 5, 1) },
		{ doubled, "translated_local", { Vector2(1, 1) }, Transform2D(2, 0, 0, 2, 6, 2) },
		{ doubled, "basis_xform", { Vector2(1, 3) }, Vector2(2, 6) },
		{ doubled, "determinant", {}, 4.0 },
		{ doubled_3d, "inverse", {}, Transform3D(Basis::from_scale(Vector3(2, 2, 2)), Vector3(-8, 0, 0)) },
		{ doubled_3d, "affine_inverse", {}, Transform3D(Basis::from_scale(Vector3(0.5f, 0.5f, 0.5f)), Vector3(-2, 0, 0)) },
		{ doubled_3d, "scaled", { Vector3(3, 3, 3) }, Transform3D(Basis::from_scale(Vector3(6, 6, 6)), Vector3(12, 0, 0)) },
		{ doubled_3d, "scaled_local", { Vector3(3, 3, 3) }, Transform3D(Basis::from_scale(Vector3(6, 6, 6)), Vector3(4, 0, 0)) },
		{ doubled_3d, "translated", { Vector3(1, 1, 1) }, Transform3D(Basis::from_scale(Vector3(2, 2, 2)), Vector3(5, 1, 1)) },
		{ doubled_3d, "translated_local", { Vector3(1, 1, 1) }, Transform3D(Basis::from_scale(Vector3(2, 2, 2)), Vector3(6, 2, 2)) },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(text(Variant::get_type_name(c.base.get_type())) + "." + c.method);
		// The call helper is not used here because it takes an initializer_list, and a row's
		// arguments are already a vector. The addresses point into the row, which outlives the
		// call.
		std::vector<const Variant *> pointers;
		for (const Variant &arg : c.args) {
			pointers.push_back(&arg);
		}
		// The table is const, so callp gets a copy of the base and the row keeps its value.
		Variant base = c.base;
		Variant result;
		Callable::CallError error;
		base.callp(c.method, pointers.data(), int(pointers.size()), result, error);
		EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
		// Checked apart from the value, so that a wrong return type is named as such in the
		// failure.
		EXPECT_EQ(result.get_type(), c.expected.get_type());
		EXPECT_EQ(result, c.expected) << text(result.stringify());
	}

	// Rotations about the parent's origin move the origin; local ones keep it.
	const Transform2D shifted(0.0f, Vector2(1, 0));
	// A quarter turn takes (1, 0) to (0, 1). The comparison is approximate because the cosine of a
	// rounded pi / 2 is not exactly 0.
	EXPECT_TRUE(Transform2D(call(shifted, "rotated", { Math_PI / 2 })).get_origin().is_equal_approx(Vector2(0, 1)));
	// Exact equality is intended: the local form must not run the origin through the rotation at
	// all, so there is no rounding to allow for.
	EXPECT_EQ(Transform2D(call(shifted, "rotated_local", { Math_PI / 2 })).get_origin(), Vector2(1, 0));
	const Transform3D shifted_3d(Basis(), Vector3(1, 0, 0));
	EXPECT_TRUE(Transform3D(call(shifted_3d, "rotated", { Vector3(0, 0, 1), Math_PI / 2 })).origin.is_equal_approx(Vector3(0, 1, 0)));
	EXPECT_EQ(Transform3D(call(shifted_3d, "rotated_local", { Vector3(0, 0, 1), Math_PI / 2 })).origin, Vector3(1, 0, 0));

	// The two conversions are told apart by a mid value: 0.5 goes down to 0.214 in one direction
	// and up to 0.735 in the other, whereas 0 and 1 map to themselves both ways.
	EXPECT_NEAR(Color(call(Color(0.5f, 0.5f, 0.5f, 1), "srgb_to_linear")).r, 0.21404f, 1e-4);
	EXPECT_NEAR(Color(call(Color(0.5f, 0.5f, 0.5f, 1), "linear_to_srgb")).r, 0.73536f, 1e-4);
	// The aspect of 2 separates the two fields of view. 60 degrees is the vertical one, and
	// get_fov gives the horizontal: 2 * atan(2 * tan(30°)) = 98.2132 degrees.
	const Projection lens = Projection::create_perspective(60, 2, 0.5f, 100);
	EXPECT_NEAR(as_float(call(lens, "get_z_near")), 0.5, 1e-4);
	// The tolerance is wider in absolute terms only. 1e-2 of 100 is one part in ten thousand,
	// about as strict as 1e-4 of 0.5 for the near plane.
	EXPECT_NEAR(as_float(call(lens, "get_z_far")), 100.0, 1e-2);
	EXPECT_NEAR(as_float(call(lens, "get_aspect")), 2.0, 1e-5);
	EXPECT_NEAR(as_float(call(lens, "get_fov")), 98.2132, 1e-2);
	// With aspect 1 both fields of view are equal, so 90 must come back as 90.
	EXPECT_NEAR(as_float(call_static(Variant::PROJECTION, "get_fovy", { 90.0, 1.0 })), 90.0, 1e-3);
}

// On a tie, max_axis_index gives the first of the equal axes and min_axis_index the last. Three
// equal components therefore give 0 and 2, so the two answers differ even then. (1, 4, 4, 0) shows
// the rule for a tie between middle axes, and the Vector4i row shows it for a smallest value
// shared by the first and last.
TEST(VariantCallMath, AxisIndicesBreakTiesAsScriptsExpect) {
	struct Case {
		Variant base;
		int64_t max_axis;
		int64_t min_axis;
	};
	const Case cases[] = {
		{ Vector2(1, 1), 0, 1 },
		{ Vector2i(3, 3), 0, 1 },
		{ Vector2i(-4, 2), 1, 0 },
		{ Vector3(2, 2, 2), 0, 2 },
		{ Vector3(1, 5, -3), 1, 2 },
		{ Vector3i(7, 7, -7), 0, 2 },
		{ Vector4(1, 4, 4, 0), 1, 3 },
		{ Vector4i(MIN32, 0, MAX32, MIN32), 2, 3 },
	};
	for (const Case &c : cases) {
		// Both methods are the same in each row, so the base's value is what identifies a failing
		// one.
		SCOPED_TRACE(text(c.base.stringify()));
		EXPECT_EQ(as_int(call(c.base, "max_axis_index")), c.max_axis);
		EXPECT_EQ(as_int(call(c.base, "min_axis_index")), c.min_axis);
	}
}

TEST(VariantCallMath, MissingTrailingArgumentsTakeTheRegisteredDefaults) {
	// The default limit is 1: (3, 4) has length 5 and is divided by it, giving (0.6, 0.8). With
	// limit 10, below, the vector is short enough and comes back unchanged, so that check can be
	// exact.
	EXPECT_TRUE(Vector2(call(Vector2(3, 4), "limit_length")).is_equal_approx(Vector2(0.6f, 0.8f)));
	EXPECT_TRUE(Vector3(call(Vector3(0, 3, 4), "limit_length")).is_equal_approx(Vector3(0, 0.6f, 0.8f)));
	EXPECT_EQ(call(Vector2(3, 4), "limit_length", { 10.0 }), Variant(Vector2(3, 4)));

	const Color orange(1, 0.5f, 0, 0.25f);
	// Alpha is included by default, which makes eight hex digits. Passing false leaves six.
	EXPECT_EQ(String(call(orange, "to_html")).length(), 8);
	EXPECT_EQ(call(orange, "to_html"), call(orange, "to_html", { true }));
	EXPECT_EQ(String(call(orange, "to_html", { false })).length(), 6);
	EXPECT_EQ(call(Color(-1, 0.5f, 2, 3), "clamp"), Variant(Color(0, 0.5f, 1, 1)));
	// Giving one argument replaces the lower bound and leaves the default upper bound of 1. So -1
	// and 0.5 rise to 0.75, while 2 and 3 still come down to 1.
	EXPECT_EQ(call(Color(-1, 0.5f, 2, 3), "clamp", { Color(0.75f, 0.75f, 0.75f, 0.75f) }), Variant(Color(0.75f, 0.75f, 1, 1)));
	EXPECT_EQ(call_static(Variant::COLOR, "from_rgba8", { 255, 0, 0 }), Variant(Color(1, 0, 0, 1)));
	EXPECT_EQ(Color(call_static(Variant::COLOR, "from_hsv", { 0.0, 1.0, 1.0 })).a, 1.0f);
	EXPECT_EQ(call_static(Variant::COLOR, "from_ok_hsl", { 0.3, 0.5, 0.5 }), call_static(Variant::COLOR, "from_ok_hsl", { 0.3, 0.5, 0.5, 1.0 }));

	// The axis has unit length (0.36 + 0.64 = 1) and lies between Y and Z, so the rotation is not
	// about a single coordinate axis. That is what makes the Euler orders give different angles.
	const Quaternion q(Vector3(0.0f, 0.6f, 0.8f), 0.7f);
	EXPECT_EQ(call(q, "get_euler"), call(q, "get_euler", { int64_t(EULER_ORDER_YXZ) }));
	// Guards the line before it: if the order argument were ignored, the default and the explicit
	// YXZ would agree for the wrong reason.
	EXPECT_NE(call(q, "get_euler"), call(q, "get_euler", { int64_t(EULER_ORDER_XYZ) }));
	const Basis b(q);
	EXPECT_EQ(call(b, "get_euler"), call(b, "get_euler", { int64_t(EULER_ORDER_YXZ) }));
	// All three angles are non-zero, so a different default order would give a different basis.
	EXPECT_EQ(call_static(Variant::BASIS, "from_euler", { Vector3(0.1f, 0.2f, 0.3f) }), Variant(Basis::from_euler(Vector3(0.1f, 0.2f, 0.3f), EULER_ORDER_YXZ)));

	// looking_at: up (0, 1, 0) and the -Z front unless asked otherwise.
	const Basis facing = call_static(Variant::BASIS, "looking_at", { Vector3(0, 0, -5) });
	EXPECT_TRUE(facing.is_equal_approx(Basis()));
	// The up vector is the default one, but it has to be written out because arguments can be left
	// off only from the end. With the last argument true, +Z is the front, so a target along +Z
	// needs no rotation.
	EXPECT_TRUE(Basis(call_static(Variant::BASIS, "looking_at", { Vector3(0, 0, 5), Vector3(0, 1, 0), true })).is_equal_approx(Basis()));
	const Transform3D looking = call(Transform3D(), "looking_at", { Vector3(0, 0, -5) });
	EXPECT_TRUE(looking.basis.is_equal_approx(Basis()));
	// The origin is moved off (0, 0) because the default target is (0, 0), and a direction from a
	// point to itself would be undefined.
	const Transform2D t2(0.0f, Vector2(1, 0));
	EXPECT_EQ(call(t2, "looking_at"), call(t2, "looking_at", { Vector2(0, 0) }));

	// Rect2's intersects counts touching edges only when asked to.
	EXPECT_EQ(call(Rect2(0, 0, 1, 1), "intersects", { Rect2(1, 0, 1, 1) }), Variant(false));
	EXPECT_EQ(call(Rect2(0, 0, 1, 1), "intersects", { Rect2(1, 0, 1, 1), true }), Variant(true));
	// Plane's has_point tolerance is 1e-05 unless given.
	const Plane ground(Vector3(0, 1, 0), 0);
	// The three heights and tolerances bracket the default: 0.000005 lies inside it, 0.00002
	// outside, and the same 0.00002 is accepted once 0.001 is given.
	EXPECT_EQ(call(ground, "has_point", { Vector3(3, 0.000005f, 1) }), Variant(true));
	EXPECT_EQ(call(ground, "has_point", { Vector3(3, 0.00002f, 1) }), Variant(false));
	EXPECT_EQ(call(ground, "has_point", { Vector3(3, 0.00002f, 1), 0.001 }), Variant(true));

	// The Projection creators' flip_fov defaults to false.
	EXPECT_EQ(call_static(Variant::PROJECTION, "create_perspective", { 60.0, 1.5, 0.1, 100.0 }), Variant(Projection::create_perspective(60, 1.5f, 0.1f, 100, false)));
	EXPECT_EQ(call_static(Variant::PROJECTION, "create_orthogonal_aspect", { 4.0, 2.0, 0.5, 50.0 }), Variant(Projection::create_orthogonal_aspect(4, 2, 0.5f, 50, false)));
}

// A miss is recognised by the NIL type and not by a zero vector, because the origin is a real
// answer: the first segment below crosses the plane exactly there.
TEST(VariantCallMath, QueriesGiveThePointFoundOrNull) {
	const Plane ground(Vector3(0, 1, 0), 0);
	EXPECT_EQ(call(ground, "intersects_ray", { Vector3(1, 5, 2), Vector3(0, -1, 0) }), Variant(Vector3(1, 0, 2)));
	EXPECT_EQ(call(ground, "intersects_ray", { Vector3(1, 5, 2), Vector3(0, 1, 0) }).get_type(), Variant::NIL);
	EXPECT_EQ(call(ground, "intersects_segment", { Vector3(0, 2, 0), Vector3(0, -2, 0) }), Variant(Vector3()));
	// The segment stops at y = 1. Its line would reach the plane, but the segment does not.
	EXPECT_EQ(call(ground, "intersects_segment", { Vector3(0, 2, 0), Vector3(0, 1, 0) }).get_type(), Variant::NIL);
	EXPECT_EQ(call(ground, "intersect_3", { Plane(Vector3(1, 0, 0), 2), Plane(Vector3(0, 0, 1), 3) }), Variant(Vector3(2, 0, 3)));
	// The planes y = 0 and y = 2 are parallel, so the three have no common point.
	EXPECT_EQ(call(ground, "intersect_3", { Plane(Vector3(0, 1, 0), 2), Plane(Vector3(0, 0, 1), 3) }).get_type(), Variant::NIL);

	// Given as position and size, so the box spans -1 to 1 on each axis. The hits expected below
	// are where the segment or ray enters: x = -1 and not 1, then y = 1 from above.
	const AABB box(Vector3(-1, -1, -1), Vector3(2, 2, 2));
	EXPECT_EQ(call(box, "intersects_segment", { Vector3(-5, 0, 0), Vector3(5, 0, 0) }), Variant(Vector3(-1, 0, 0)));
	EXPECT_EQ(call(box, "intersects_segment", { Vector3(-5, 3, 0), Vector3(5, 3, 0) }).get_type(), Variant::NIL);
	EXPECT_EQ(call(box, "intersects_ray", { Vector3(0, 5, 0), Vector3(0, -1, 0) }), Variant(Vector3(0, 1, 0)));
	EXPECT_EQ(call(box, "intersects_ray", { Vector3(0, 5, 0), Vector3(0, 1, 0) }).get_type(), Variant::NIL);
}

TEST(VariantCallMath, ResultsScriptsRelyOnExactly) {
	// signed_angle_to: the sign comes from the axis; an axis across the cross product gives +.
	const double quarter = double(float(Math_PI / 2));
	// The cross product of X and Y is +Z. An axis along it gives a positive angle and the opposite
	// axis a negative one. An X axis is perpendicular to it, so the deciding dot product is 0,
	// which counts as positive.
	EXPECT_EQ(as_float(call(Vector3(1, 0, 0), "signed_angle_to", { Vector3(0, 1, 0), Vector3(0, 0, 1) })), quarter);
	EXPECT_EQ(as_float(call(Vector3(1, 0, 0), "signed_angle_to", { Vector3(0, 1, 0), Vector3(0, 0, -1) })), -quarter);
	EXPECT_EQ(as_float(call(Vector3(1, 0, 0), "signed_angle_to", { Vector3(0, 1, 0), Vector3(1, 0, 0) })), quarter);

	// slerp falls back to the straight line from a zero vector and between parallel ones.
	EXPECT_EQ(call(Vector3(), "slerp", { Vector3(2, 0, 0), 0.5 }), Variant(Vector3(1, 0, 0)));
	// Parallel vectors have no rotation axis between them, so the result is the plain midpoint, (1
	// + 3) / 2 = 2.
	EXPECT_EQ(call(Vector3(1, 0, 0), "slerp", { Vector3(3, 0, 0), 0.5 }), Variant(Vector3(2, 0, 0)));
	// Direction and length are interpolated separately: halfway round is 45 degrees, and halfway
	// between lengths 1 and 2 is 1.5, so each component is 1.5 * 0.7071068 = 1.0606602.
	EXPECT_TRUE(Vector3(call(Vector3(1, 0, 0), "slerp", { Vector3(0, 2, 0), 0.5 })).is_equal_approx(Vector3(1.0606602f, 1.0606602f, 0)));
	EXPECT_EQ(call(Vector2(), "slerp", { Vector2(2, 0), 0.5 }), Variant(Vector2(1, 0)));

	// posmod: never a negative remainder for a positive divisor, and no negative zero.
	const Vector3 mod = call(Vector3(-1, 2, -3), "posmod", { 2.0 });
	EXPECT_EQ(mod, Vector3(1, 0, 1));
	// Needs its own check because -0.0 == 0.0 is true, so the comparison above would accept a
	// negative zero.
	EXPECT_FALSE(std::signbit(mod.y));
	EXPECT_FALSE(std::signbit(Vector3(call(Vector3(-1, 3, -0.0f), "posmod", { 2.0 })).z));
	// The remainder follows the divisor's sign: 1 modulo -2 is 1 - 2 = -1.
	EXPECT_EQ(call(Vector3(1, 0, 0), "posmod", { -2.0 }), Variant(Vector3(-1, 0, 0)));

	// A zero length must not be divided by, which would give NaN components. direction_to between
	// equal points meets the same case.
	EXPECT_EQ(call(Vector3(), "normalized"), Variant(Vector3()));
	EXPECT_EQ(call(Vector3(1, 1, 1), "direction_to", { Vector3(1, 1, 1) }), Variant(Vector3()));
	EXPECT_EQ(call(Vector4(), "normalized"), Variant(Vector4()));
	// The squared lengths are about 1.0008 and 1.002, so this pair fixes the tolerance between
	// those two.
	EXPECT_EQ(call(Vector3(1.0004f, 0, 0), "is_normalized"), Variant(true));
	EXPECT_EQ(call(Vector3(1.001f, 0, 0), "is_normalized"), Variant(false));
	EXPECT_EQ(as_float(call(Vector2(3, 4), "length")), 5.0);
	// A FLOAT argument acts as the nearest single-precision value.
	EXPECT_EQ(call(Vector2(1, 0), "rotated", { 0.1 }), Variant(Vector2(1, 0).rotated(0.1f)));

	// All three times 0: the midpoint of the points before the start and after the end.
	EXPECT_EQ(call(Vector2(1, 1), "cubic_interpolate_in_time", { Vector2(2, 2), Vector2(-4, 0), Vector2(8, 4), 0.5, 0.0, 0.0, 0.0 }), Variant(Vector2(2, 2)));

	// Side 7 does not exist and the rectangle comes back unchanged. Side 0 is the left, which
	// moves x back by 1 and widens by 1. Side 1 is the top, which moves y to -2 and makes the
	// height 1 + 2 = 3.
	EXPECT_EQ(call(Rect2(0, 0, 1, 1), "grow_side", { 7, 5.0 }), Variant(Rect2(0, 0, 1, 1)));
	EXPECT_EQ(call(Rect2(0, 0, 1, 1), "grow_side", { 0, 1.0 }), Variant(Rect2(-1, 0, 2, 1)));
	EXPECT_EQ(call(Rect2i(0, 0, 1, 1), "grow_side", { 1, 2 }), Variant(Rect2i(0, -2, 1, 3)));
	EXPECT_EQ(call(Rect2(0, 0, 1, 1), "expand", { Vector2(3, -2) }), Variant(Rect2(0, -2, 3, 3)));
	// The corner moves to 1 - 2 = -1 as the size turns positive, so the box covers the same space.
	EXPECT_EQ(call(AABB(Vector3(1, 1, 1), Vector3(-2, -2, -2)), "abs"), Variant(AABB(Vector3(-1, -1, -1), Vector3(2, 2, 2))));

	// Colour packings: 32-bit ones are never negative, 64-bit ones carry the top bit.
	for (const char *packing : { "to_argb32", "to_abgr32", "to_rgba32" }) {
		// All 32 bits set must be widened as an unsigned number. Sign extension would give -1,
		// which is right only for the 64-bit packings that follow.
		EXPECT_EQ(as_int(call(Color(1, 1, 1, 1), packing)), int64_t(4294967295)) << packing;
	}
	for (const char *packing : { "to_argb64", "to_abgr64", "to_rgba64" }) {
		EXPECT_EQ(as_int(call(Color(1, 1, 1, 1), packing)), -1) << packing;
	}
	// The extra 5 lies above bit 31 and is dropped, so both calls see 0xFF8040C0.
	EXPECT_EQ(call_static(Variant::COLOR, "hex", { int64_t(0x5FF8040C0) }), call_static(Variant::COLOR, "hex", { int64_t(0xFF8040C0) }));
	EXPECT_EQ(call_static(Variant::COLOR, "hex64", { int64_t(-1) }), Variant(Color(1, 1, 1, 1)));
	// Text that cannot be read as a colour gives the fallback passed as the second argument.
	EXPECT_EQ(call_static(Variant::COLOR, "from_string", { "nonsense", Color(0.5f, 0, 0, 1) }), Variant(Color(0.5f, 0, 0, 1)));
	EXPECT_EQ(call_static(Variant::COLOR, "html_is_valid", { "#ff804080" }), Variant(true));

	const Transform2D turned(0.6f, Vector2(3, 4));
	EXPECT_EQ(call(Transform2D(), "get_origin"), Variant(Vector2()));
	EXPECT_EQ(call(turned, "get_origin"), Variant(Vector2(3, 4)));
	// The rotation is the angle of the first column. Both sides start from the same floats, so
	// they are compared exactly.
	EXPECT_EQ(call(turned, "get_rotation"), call(turned.columns[0], "angle"));
}

// Vector4 shares its four-float operations with Quaternion and Color: the same components give
// the same results under either type.
TEST(VariantCallMath, Vector4AgreesWithQuaternionAndColorOnTheSameComponents) {
	// Components differ in size and sign, so a swapped or dropped one changes the results. The
	// squared length is about 0.91, so is_normalized is compared on a vector that is not of unit
	// length.
	const Vector4 v(0.1f, -0.7f, 0.4f, 0.5f);
	const Vector4 w(0.3f, 0.2f, -0.9f, 0.25f);
	const Quaternion qv(v.x, v.y, v.z, v.w);
	const Quaternion qw(w.x, w.y, w.z, w.w);
	const Color cv(v.x, v.y, v.z, v.w);
	const Color cw(w.x, w.y, w.z, w.w);
	// These lines check agreement between the types and not the values themselves; a change that
	// altered both sides alike would still pass.
	EXPECT_EQ(call(v, "dot", { w }), call(qv, "dot", { qw }));
	EXPECT_EQ(call(v, "length"), call(qv, "length"));
	EXPECT_EQ(call(v, "length_squared"), call(qv, "length_squared"));
	EXPECT_EQ(call(v, "is_normalized"), call(qv, "is_normalized"));
	EXPECT_EQ(call(v, "is_finite"), call(qv, "is_finite"));
	EXPECT_EQ(call(v, "is_equal_approx", { v + Vector4(0.000001f, 0, 0, 0) }), call(cv, "is_equal_approx", { Color(cv.r + 0.000001f, cv.g, cv.b, cv.a) }));
	// The bounds exercise each outcome: 0.1 stays, -0.7 rises to 0, and 0.4 and 0.5 fall to 0.35.
	const Vector4 clamped = call(v, "clamp", { Vector4(0, 0, 0, 0), Vector4(0.35f, 0.35f, 0.35f, 0.35f) });
	const Color clamped_color = call(cv, "clamp", { Color(0, 0, 0, 0), Color(0.35f, 0.35f, 0.35f, 0.35f) });
	EXPECT_EQ(clamped, Vector4(clamped_color.r, clamped_color.g, clamped_color.b, clamped_color.a));
	const Vector4 mixed = call(v, "lerp", { w, 0.3 });
	const Color mixed_color = call(cv, "lerp", { cw, 0.3 });
	EXPECT_EQ(mixed, Vector4(mixed_color.r, mixed_color.g, mixed_color.b, mixed_color.a));
}

TEST(VariantCallMath, OperationsReportBadArgumentsAndCarryOn) {
	// Must exist before the first bad call. Its count runs over the whole test, so the expected
	// numbers depend on the order of the calls below.
	ErrorCapture capture;
	// Corners are numbered 0 to 7, so 8 gives a zero vector and one report. The helper still
	// expects CALL_OK: a bad argument value is the method's own report and not a failed call.
	EXPECT_EQ(call(AABB(Vector3(1, 2, 3), Vector3(1, 1, 1)), "get_endpoint", { 8 }), Variant(Vector3()));
	EXPECT_EQ(capture.count(), 1u);
	// 7 is the last valid corner, position plus size, (1 + 1, 2 + 1, 3 + 1). The unchanged count
	// after it shows that the boundary itself is accepted without a report.
	EXPECT_EQ(call(AABB(Vector3(1, 2, 3), Vector3(1, 1, 1)), "get_endpoint", { 7 }), Variant(Vector3(2, 3, 4)));
	EXPECT_EQ(capture.count(), 1u);

	EXPECT_EQ(call(Basis(), "get_euler", { 9 }), Variant(Vector3()));
	EXPECT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.last().message, "Invalid parameter for get_euler(order)");
	// A negative order must be refused as well, so the check cannot be for too large a value
	// alone.
	EXPECT_EQ(call(Quaternion(), "get_euler", { -1 }), Variant(Vector3()));
	EXPECT_EQ(capture.count(), 3u);

	// A plane index outside the six gives the empty plane and no report.
	EXPECT_EQ(call(Projection::create_perspective(60, 1, 0.1f, 10), "get_projection_plane", { 6 }), Variant(Plane()));
	EXPECT_EQ(capture.count(), 3u);
}

} // namespace
} // namespace variant_call_math_test
