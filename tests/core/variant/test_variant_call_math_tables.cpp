// The registered signatures of the math types' built-in methods, one table per type, written
// the way scripts see them: `name(argument types) -> result`, `static` in front of a static
// method, and the defaults of the last arguments beside. Each test checks the whole record of
// every method (order, result, argument types and the NIL beyond them, defaults with their
// types, flags, no argument names) against its type's table.

#include "core/variant/variant_call.h"

#include "tests/core/variant/variant_test_helpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace variant_call_math_tables_test {
namespace {

using variant_test::text;

// One row of a table. The empty initializer lets a row without defaults be written as its
// signature alone. The C++ type of a default counts: 1.0 makes a FLOAT, int64_t(2) an INT and
// false a BOOL.
struct MethodRow {
	const char *signature;
	std::vector<Variant> defaults = {};
};

// Turns a type name in a signature into the enum value by trying the engine's own name of each
// type. "Variant" is handled first because the registry records a value of no fixed type as NIL.
Variant::Type type_named(const std::string &p_name) {
	if (p_name == "Variant") {
		return Variant::NIL;
	}
	for (int i = 0; i < Variant::VARIANT_MAX; i++) {
		if (text(Variant::get_type_name(Variant::Type(i))) == p_name) {
			return Variant::Type(i);
		}
	}
	// A misspelt type name is reported here, and the NIL returned then usually fails the
	// comparison with the registry as well.
	ADD_FAILURE() << "no type named " << p_name;
	return Variant::NIL;
}

struct Signature {
	bool is_static = false;
	std::string name;
	std::vector<Variant::Type> arguments;
	Variant::Type result = Variant::NIL;
};

// Splits a signature by fixed separators, so a row must keep the exact spacing: one space after
// static, ", " between arguments and ") -> " before the result. In "static from_euler(Vector3,
// int) -> Basis", the text after the prefix has its opening parenthesis at 10 and the closing one
// at 23: the name is the first 10 characters, the arguments are the 12 from 11, and the result
// starts at 23 + 5 = 28.
Signature parse(const std::string &p_text) {
	Signature signature;
	std::string rest = p_text;
	// Searching backwards from position 0 can match only at the very start, so this is a prefix
	// test; 7 below is the length of the prefix with its space.
	if (rest.rfind("static ", 0) == 0) {
		signature.is_static = true;
		rest = rest.substr(7);
	}
	const size_t open = rest.find('(');
	const size_t close = rest.find(") -> ");
	signature.name = rest.substr(0, open);
	// For "angle() -> float" the positions are 5 and 6, which gives length 0: the loop does not
	// run and the argument list stays empty.
	std::string arguments = rest.substr(open + 1, close - open - 1);
	while (!arguments.empty()) {
		const size_t comma = arguments.find(", ");
		signature.arguments.push_back(type_named(arguments.substr(0, comma)));
		// The last argument has no comma after it and must end the loop by itself. Without the
		// test, npos + 2 would wrap round to 1, and "float" would be followed by a bogus "loat".
		arguments = comma == std::string::npos ? std::string() : arguments.substr(comma + 2);
	}
	signature.result = type_named(rest.substr(close + 5));
	return signature;
}

// Checks in both directions: the loop proves that each row is registered as written, and the name
// lists at the end prove that nothing else is registered and that the order is the same. It has to
// return void, because the ASSERT macros leave it with a bare return; a failed one therefore also
// skips the remaining rows and the order check.
void expect_table(Variant::Type p_type, const std::vector<MethodRow> &p_rows) {
	std::vector<std::string> expected_order;
	for (const MethodRow &row : p_rows) {
		const Signature signature = parse(row.signature);
		expected_order.push_back(signature.name);
		SCOPED_TRACE(row.signature);
		// The registry is read directly, since flags and defaults are compared as they are stored
		// in the method's record.
		const BuiltinMethodInfo *method = builtin_method_registry->lookup(p_type, StringName(signature.name.c_str()));
		ASSERT_NE(method, nullptr);
		EXPECT_EQ(method->is_static, signature.is_static);
		// The tables have no mark for const: a method with an instance must be registered as
		// const, and a static one, which has no instance, must not be.
		EXPECT_EQ(method->is_const, !signature.is_static);
		EXPECT_FALSE(method->is_vararg);
		// Holds for "-> Variant" rows too. There return_type is NIL, and this flag alone tells a
		// method that answers a Variant from one that answers nothing.
		EXPECT_TRUE(method->has_return_type);
		EXPECT_EQ(method->return_type, signature.result);
		// Has to be an ASSERT: the loop runs to the registered count and indexes the parsed list
		// with it, so a longer registered list would read past the end.
		ASSERT_EQ(method->argument_count, int32_t(signature.arguments.size()));
		for (int32_t i = 0; i < method->argument_count; i++) {
			EXPECT_EQ(method->get_argument_type(i), signature.arguments[size_t(i)]) << "argument " << i;
		}
		// The indices just outside the list must answer NIL. For a method without arguments these
		// are -1 and 0; for one with seven, -1 and 7.
		EXPECT_EQ(method->get_argument_type(-1), Variant::NIL);
		EXPECT_EQ(method->get_argument_type(method->argument_count), Variant::NIL);
		// Also catches a default that the row does not mention, since a row without defaults
		// demands a size of 0. It guards the indexing below as well.
		ASSERT_EQ(method->default_arguments.size(), int64_t(row.defaults.size()));
		// Defaults are stored in argument order and belong to the last arguments, so entry i goes
		// with argument argument_count - defaults + i. With three arguments and two defaults,
		// entry 0 belongs to argument 1 and entry 1 to argument 2.
		for (size_t i = 0; i < row.defaults.size(); i++) {
			const Variant &value = method->default_arguments[int64_t(i)];
			// The type is compared separately, so that a failure tells a default of the wrong type
			// from one with the wrong value.
			EXPECT_EQ(value.get_type(), row.defaults[i].get_type()) << "default " << i;
			EXPECT_EQ(value, row.defaults[i]) << "default " << i << " is " << text(value);
		}
		EXPECT_TRUE(method->argument_names.is_empty());
	}
	// Rows are looked up by name, which says nothing about their order or about names without a
	// row; comparing the two complete lists covers both, and a name listed twice as well.
	List<StringName> names;
	Variant::get_builtin_method_list(p_type, &names);
	std::vector<std::string> order;
	for (const StringName &name : names) {
		order.push_back(text(name));
	}
	EXPECT_EQ(order, expected_order);
}

// The order of the rows is part of the check, so a new method goes where it is registered, not
// simply at the end. The only default is that of limit_length: one argument and one default, so it
// can be called with none.
TEST(VariantCallMathTables, Vector2) {
	expect_table(Variant::VECTOR2,
			{
					{ "angle() -> float" },
					{ "angle_to(Vector2) -> float" },
					{ "angle_to_point(Vector2) -> float" },
					{ "direction_to(Vector2) -> Vector2" },
					{ "distance_to(Vector2) -> float" },
					{ "distance_squared_to(Vector2) -> float" },
					{ "length() -> float" },
					{ "length_squared() -> float" },
					{ "limit_length(float) -> Vector2", { 1.0 } },
					{ "normalized() -> Vector2" },
					{ "is_normalized() -> bool" },
					{ "is_equal_approx(Vector2) -> bool" },
					{ "is_zero_approx() -> bool" },
					{ "is_finite() -> bool" },
					{ "posmod(float) -> Vector2" },
					{ "posmodv(Vector2) -> Vector2" },
					{ "project(Vector2) -> Vector2" },
					{ "lerp(Vector2, float) -> Vector2" },
					{ "slerp(Vector2, float) -> Vector2" },
					{ "cubic_interpolate(Vector2, Vector2, Vector2, float) -> Vector2" },
					{ "cubic_interpolate_in_time(Vector2, Vector2, Vector2, float, float, float, float) -> Vector2" },
					{ "bezier_interpolate(Vector2, Vector2, Vector2, float) -> Vector2" },
					{ "bezier_derivative(Vector2, Vector2, Vector2, float) -> Vector2" },
					{ "max_axis_index() -> int" },
					{ "min_axis_index() -> int" },
					{ "move_toward(Vector2, float) -> Vector2" },
					{ "rotated(float) -> Vector2" },
					{ "orthogonal() -> Vector2" },
					{ "floor() -> Vector2" },
					{ "ceil() -> Vector2" },
					{ "round() -> Vector2" },
					{ "aspect() -> float" },
					{ "dot(Vector2) -> float" },
					{ "slide(Vector2) -> Vector2" },
					{ "bounce(Vector2) -> Vector2" },
					{ "reflect(Vector2) -> Vector2" },
					{ "cross(Vector2) -> float" },
					{ "abs() -> Vector2" },
					{ "sign() -> Vector2" },
					{ "clamp(Vector2, Vector2) -> Vector2" },
					{ "clampf(float, float) -> Vector2" },
					{ "snapped(Vector2) -> Vector2" },
					{ "snappedf(float) -> Vector2" },
					{ "min(Vector2) -> Vector2" },
					{ "minf(float) -> Vector2" },
					{ "max(Vector2) -> Vector2" },
					{ "maxf(float) -> Vector2" },
					{ "static from_angle(float) -> Vector2" },
			});
}

// Lengths and distances are float, but their squares are int, since sums of squared whole numbers
// stay whole. The scalar forms end in i and take int, where those of Vector2 end in f and take
// float.
TEST(VariantCallMathTables, Vector2i) {
	expect_table(Variant::VECTOR2I,
			{
					{ "aspect() -> float" },
					{ "max_axis_index() -> int" },
					{ "min_axis_index() -> int" },
					{ "distance_to(Vector2i) -> float" },
					{ "distance_squared_to(Vector2i) -> int" },
					{ "length() -> float" },
					{ "length_squared() -> int" },
					{ "sign() -> Vector2i" },
					{ "abs() -> Vector2i" },
					{ "clamp(Vector2i, Vector2i) -> Vector2i" },
					{ "clampi(int, int) -> Vector2i" },
					{ "snapped(Vector2i) -> Vector2i" },
					{ "snappedi(int) -> Vector2i" },
					{ "min(Vector2i) -> Vector2i" },
					{ "mini(int) -> Vector2i" },
					{ "max(Vector2i) -> Vector2i" },
					{ "maxi(int) -> Vector2i" },
			});
}

// The axis index rows start with min, while both two-component tables put max first. The result
// type may differ from the base: outer gives a Basis, cross a Vector3 where that of Vector2 gives
// a float, and octahedron_encode a Vector2, which the static octahedron_decode takes back.
TEST(VariantCallMathTables, Vector3) {
	expect_table(Variant::VECTOR3,
			{
					{ "min_axis_index() -> int" },
					{ "max_axis_index() -> int" },
					{ "angle_to(Vector3) -> float" },
					{ "signed_angle_to(Vector3, Vector3) -> float" },
					{ "direction_to(Vector3) -> Vector3" },
					{ "distance_to(Vector3) -> float" },
					{ "distance_squared_to(Vector3) -> float" },
					{ "length() -> float" },
					{ "length_squared() -> float" },
					{ "limit_length(float) -> Vector3", { 1.0 } },
					{ "normalized() -> Vector3" },
					{ "is_normalized() -> bool" },
					{ "is_equal_approx(Vector3) -> bool" },
					{ "is_zero_approx() -> bool" },
					{ "is_finite() -> bool" },
					{ "inverse() -> Vector3" },
					{ "clamp(Vector3, Vector3) -> Vector3" },
					{ "clampf(float, float) -> Vector3" },
					{ "snapped(Vector3) -> Vector3" },
					{ "snappedf(float) -> Vector3" },
					{ "rotated(Vector3, float) -> Vector3" },
					{ "lerp(Vector3, float) -> Vector3" },
					{ "slerp(Vector3, float) -> Vector3" },
					{ "cubic_interpolate(Vector3, Vector3, Vector3, float) -> Vector3" },
					{ "cubic_interpolate_in_time(Vector3, Vector3, Vector3, float, float, float, float) -> Vector3" },
					{ "bezier_interpolate(Vector3, Vector3, Vector3, float) -> Vector3" },
					{ "bezier_derivative(Vector3, Vector3, Vector3, float) -> Vector3" },
					{ "move_toward(Vector3, float) -> Vector3" },
					{ "dot(Vector3) -> float" },
					{ "cross(Vector3) -> Vector3" },
					{ "outer(Vector3) -> Basis" },
					{ "abs() -> Vector3" },
					{ "floor() -> Vector3" },
					{ "ceil() -> Vector3" },
					{ "round() -> Vector3" },
					{ "posmod(float) -> Vector3" },
					{ "posmodv(Vector3) -> Vector3" },
					{ "project(Vector3) -> Vector3" },
					{ "slide(Vector3) -> Vector3" },
					{ "bounce(Vector3) -> Vector3" },
					{ "reflect(Vector3) -> Vector3" },
					{ "sign() -> Vector3" },
					{ "octahedron_encode() -> Vector2" },
					{ "min(Vector3) -> Vector3" },
					{ "minf(float) -> Vector3" },
					{ "max(Vector3) -> Vector3" },
					{ "maxf(float) -> Vector3" },
					{ "static octahedron_decode(Vector2) -> Vector3" },
			});
}

// The same methods as Vector2i except aspect, which makes 16 rows instead of 17.
TEST(VariantCallMathTables, Vector3i) {
	expect_table(Variant::VECTOR3I,
			{
					{ "min_axis_index() -> int" },
					{ "max_axis_index() -> int" },
					{ "distance_to(Vector3i) -> float" },
					{ "distance_squared_to(Vector3i) -> int" },
					{ "length() -> float" },
					{ "length_squared() -> int" },
					{ "sign() -> Vector3i" },
					{ "abs() -> Vector3i" },
					{ "clamp(Vector3i, Vector3i) -> Vector3i" },
					{ "clampi(int, int) -> Vector3i" },
					{ "snapped(Vector3i) -> Vector3i" },
					{ "snappedi(int) -> Vector3i" },
					{ "min(Vector3i) -> Vector3i" },
					{ "mini(int) -> Vector3i" },
					{ "max(Vector3i) -> Vector3i" },
					{ "maxi(int) -> Vector3i" },
			});
}

// There is no static method and no default here, so every row expects a const method and an empty
// default list. As the name lists must match completely, registering a slerp or a cross for this
// type would fail until it gets a row.
TEST(VariantCallMathTables, Vector4) {
	expect_table(Variant::VECTOR4,
			{
					{ "min_axis_index() -> int" },
					{ "max_axis_index() -> int" },
					{ "length() -> float" },
					{ "length_squared() -> float" },
					{ "abs() -> Vector4" },
					{ "sign() -> Vector4" },
					{ "floor() -> Vector4" },
					{ "ceil() -> Vector4" },
					{ "round() -> Vector4" },
					{ "lerp(Vector4, float) -> Vector4" },
					{ "cubic_interpolate(Vector4, Vector4, Vector4, float) -> Vector4" },
					{ "cubic_interpolate_in_time(Vector4, Vector4, Vector4, float, float, float, float) -> Vector4" },
					{ "posmod(float) -> Vector4" },
					{ "posmodv(Vector4) -> Vector4" },
					{ "snapped(Vector4) -> Vector4" },
					{ "snappedf(float) -> Vector4" },
					{ "clamp(Vector4, Vector4) -> Vector4" },
					{ "clampf(float, float) -> Vector4" },
					{ "normalized() -> Vector4" },
					{ "is_normalized() -> bool" },
					{ "direction_to(Vector4) -> Vector4" },
					{ "distance_to(Vector4) -> float" },
					{ "distance_squared_to(Vector4) -> float" },
					{ "dot(Vector4) -> float" },
					{ "inverse() -> Vector4" },
					{ "is_equal_approx(Vector4) -> bool" },
					{ "is_zero_approx() -> bool" },
					{ "is_finite() -> bool" },
					{ "min(Vector4) -> Vector4" },
					{ "minf(float) -> Vector4" },
					{ "max(Vector4) -> Vector4" },
					{ "maxf(float) -> Vector4" },
			});
}

// The same 16 signatures as Vector3i, but with the two distance rows at the end instead of in
// third and fourth place. Rows in the order of Vector3i would pass every lookup and fail only in
// the final comparison.
TEST(VariantCallMathTables, Vector4i) {
	expect_table(Variant::VECTOR4I,
			{
					{ "min_axis_index() -> int" },
					{ "max_axis_index() -> int" },
					{ "length() -> float" },
					{ "length_squared() -> int" },
					{ "sign() -> Vector4i" },
					{ "abs() -> Vector4i" },
					{ "clamp(Vector4i, Vector4i) -> Vector4i" },
					{ "clampi(int, int) -> Vector4i" },
					{ "snapped(Vector4i) -> Vector4i" },
					{ "snappedi(int) -> Vector4i" },
					{ "min(Vector4i) -> Vector4i" },
					{ "mini(int) -> Vector4i" },
					{ "max(Vector4i) -> Vector4i" },
					{ "maxi(int) -> Vector4i" },
					{ "distance_to(Vector4i) -> float" },
					{ "distance_squared_to(Vector4i) -> int" },
			});
}

// The second argument of intersects is a bool that defaults to false; with two arguments and one
// default, it belongs to argument 1. The integer rectangle's method of that name has no such
// argument.
TEST(VariantCallMathTables, Rect2) {
	expect_table(Variant::RECT2,
			{
					{ "get_center() -> Vector2" },
					{ "get_area() -> float" },
					{ "has_area() -> bool" },
					{ "has_point(Vector2) -> bool" },
					{ "is_equal_approx(Rect2) -> bool" },
					{ "is_finite() -> bool" },
					{ "intersects(Rect2, bool) -> bool", { false } },
					{ "encloses(Rect2) -> bool" },
					{ "intersection(Rect2) -> Rect2" },
					{ "merge(Rect2) -> Rect2" },
					{ "expand(Vector2) -> Rect2" },
					{ "get_support(Vector2) -> Vector2" },
					{ "grow(float) -> Rect2" },
					{ "grow_side(int, float) -> Rect2" },
					{ "grow_individual(float, float, float, float) -> Rect2" },
					{ "abs() -> Rect2" },
			});
}

// Three rows fewer than Rect2: is_equal_approx, is_finite and get_support do not occur. The
// amounts to grow by are int here, so grow_side takes two int arguments instead of an int and a
// float.
TEST(VariantCallMathTables, Rect2i) {
	expect_table(Variant::RECT2I,
			{
					{ "get_center() -> Vector2i" },
					{ "get_area() -> int" },
					{ "has_area() -> bool" },
					{ "has_point(Vector2i) -> bool" },
					{ "intersects(Rect2i) -> bool" },
					{ "encloses(Rect2i) -> bool" },
					{ "intersection(Rect2i) -> Rect2i" },
					{ "merge(Rect2i) -> Rect2i" },
					{ "expand(Vector2i) -> Rect2i" },
					{ "grow(int) -> Rect2i" },
					{ "grow_side(int, int) -> Rect2i" },
					{ "grow_individual(int, int, int, int) -> Rect2i" },
					{ "abs() -> Rect2i" },
			});
}

// The last three rows answer a Variant, because an intersection may not exist; type_named turns
// that into NIL. The tolerance of has_point is written as a double, and the same number rounded to
// 32 bits would be a different value.
TEST(VariantCallMathTables, Plane) {
	expect_table(Variant::PLANE,
			{
					{ "normalized() -> Plane" },
					{ "get_center() -> Vector3" },
					{ "is_equal_approx(Plane) -> bool" },
					{ "is_finite() -> bool" },
					{ "is_point_over(Vector3) -> bool" },
					{ "distance_to(Vector3) -> float" },
					{ "has_point(Vector3, float) -> bool", { 1e-05 } },
					{ "project(Vector3) -> Vector3" },
					{ "intersect_3(Plane, Plane) -> Variant" },
					{ "intersects_ray(Vector3, Vector3) -> Variant" },
					{ "intersects_segment(Vector3, Vector3) -> Variant" },
			});
}

// The static from_euler stands between methods with an instance, as the order of registration is
// what counts. It takes only the angles, while that of Basis has an int after them. The default of
// get_euler needs its cast to be an INT of 64 bits.
TEST(VariantCallMathTables, Quaternion) {
	expect_table(Variant::QUATERNION,
			{
					{ "length() -> float" },
					{ "length_squared() -> float" },
					{ "normalized() -> Quaternion" },
					{ "is_normalized() -> bool" },
					{ "is_equal_approx(Quaternion) -> bool" },
					{ "is_finite() -> bool" },
					{ "inverse() -> Quaternion" },
					{ "log() -> Quaternion" },
					{ "exp() -> Quaternion" },
					{ "angle_to(Quaternion) -> float" },
					{ "dot(Quaternion) -> float" },
					{ "slerp(Quaternion, float) -> Quaternion" },
					{ "slerpni(Quaternion, float) -> Quaternion" },
					{ "spherical_cubic_interpolate(Quaternion, Quaternion, Quaternion, float) -> Quaternion" },
					{ "spherical_cubic_interpolate_in_time(Quaternion, Quaternion, Quaternion, float, float, float, float) -> Quaternion" },
					{ "get_euler(int) -> Vector3", { int64_t(2) } },
					{ "static from_euler(Vector3) -> Quaternion" },
					{ "get_axis() -> Vector3" },
					{ "get_angle() -> float" },
			});
}

// Both arguments of clamp have defaults, so a bare clamp() limits all four channels, alpha
// included, to 0 through 1. For the static makers with four arguments the single default belongs
// to argument 4 - 1 = 3, and its type follows that argument: 1.0 for the float forms, 255 as an
// integer for from_rgba8.
TEST(VariantCallMathTables, Color) {
	expect_table(Variant::COLOR,
			{
					{ "to_argb32() -> int" },
					{ "to_abgr32() -> int" },
					{ "to_rgba32() -> int" },
					{ "to_argb64() -> int" },
					{ "to_abgr64() -> int" },
					{ "to_rgba64() -> int" },
					{ "to_html(bool) -> String", { true } },
					{ "clamp(Color, Color) -> Color", { Color(0, 0, 0, 0), Color(1, 1, 1, 1) } },
					{ "inverted() -> Color" },
					{ "lerp(Color, float) -> Color" },
					{ "lightened(float) -> Color" },
					{ "darkened(float) -> Color" },
					{ "blend(Color) -> Color" },
					{ "get_luminance() -> float" },
					{ "srgb_to_linear() -> Color" },
					{ "linear_to_srgb() -> Color" },
					{ "is_equal_approx(Color) -> bool" },
					{ "static hex(int) -> Color" },
					{ "static hex64(int) -> Color" },
					{ "static html(String) -> Color" },
					{ "static html_is_valid(String) -> bool" },
					{ "static from_string(String, Color) -> Color" },
					{ "static from_hsv(float, float, float, float) -> Color", { 1.0 } },
					{ "static from_ok_hsl(float, float, float, float) -> Color", { 1.0 } },
					{ "static from_rgbe9995(int) -> Color" },
					{ "static from_rgba8(int, int, int, int) -> Color", { int64_t(255) } },
			});
}

// The default of looking_at must be a Vector2, not merely a zero: a Vector2i of zeros would fail
// the type comparison.
TEST(VariantCallMathTables, Transform2D) {
	expect_table(Variant::TRANSFORM2D,
			{
					{ "inverse() -> Transform2D" },
					{ "affine_inverse() -> Transform2D" },
					{ "get_rotation() -> float" },
					{ "get_origin() -> Vector2" },
					{ "get_scale() -> Vector2" },
					{ "get_skew() -> float" },
					{ "orthonormalized() -> Transform2D" },
					{ "rotated(float) -> Transform2D" },
					{ "rotated_local(float) -> Transform2D" },
					{ "scaled(Vector2) -> Transform2D" },
					{ "scaled_local(Vector2) -> Transform2D" },
					{ "translated(Vector2) -> Transform2D" },
					{ "translated_local(Vector2) -> Transform2D" },
					{ "determinant() -> float" },
					{ "basis_xform(Vector2) -> Vector2" },
					{ "basis_xform_inv(Vector2) -> Vector2" },
					{ "interpolate_with(Transform2D, float) -> Transform2D" },
					{ "is_conformal() -> bool" },
					{ "is_equal_approx(Transform2D) -> bool" },
					{ "is_finite() -> bool" },
					{ "looking_at(Vector2) -> Transform2D", { Vector2(0, 0) } },
			});
}

// Here looking_at is static and needs only its first argument: 3 arguments less 2 defaults leaves
// 1, so the up vector (0, 1, 0) belongs to argument 1 and false to argument 2. In from_euler the
// default belongs to argument 1, and it equals that of get_euler, so that both use the same order
// when none is given.
TEST(VariantCallMathTables, Basis) {
	expect_table(Variant::BASIS,
			{
					{ "inverse() -> Basis" },
					{ "transposed() -> Basis" },
					{ "orthonormalized() -> Basis" },
					{ "determinant() -> float" },
					{ "rotated(Vector3, float) -> Basis" },
					{ "scaled(Vector3) -> Basis" },
					{ "get_scale() -> Vector3" },
					{ "get_euler(int) -> Vector3", { int64_t(2) } },
					{ "tdotx(Vector3) -> float" },
					{ "tdoty(Vector3) -> float" },
					{ "tdotz(Vector3) -> float" },
					{ "slerp(Basis, float) -> Basis" },
					{ "is_conformal() -> bool" },
					{ "is_equal_approx(Basis) -> bool" },
					{ "is_finite() -> bool" },
					{ "get_rotation_quaternion() -> Quaternion" },
					{ "static looking_at(Vector3, Vector3, bool) -> Basis", { Vector3(0, 1, 0), false } },
					{ "static from_scale(Vector3) -> Basis" },
					{ "static from_euler(Vector3, int) -> Basis", { int64_t(2) } },
			});
}

// The two intersection rows at the end answer a Variant, with the segment before the ray, the
// reverse of Plane. For the longest and the shortest axis the three results differ in type: a
// Vector3 for the axis, an int for its index and a float for its size.
TEST(VariantCallMathTables, AABB) {
	expect_table(Variant::AABB,
			{
					{ "abs() -> AABB" },
					{ "get_center() -> Vector3" },
					{ "get_volume() -> float" },
					{ "has_volume() -> bool" },
					{ "has_surface() -> bool" },
					{ "has_point(Vector3) -> bool" },
					{ "is_equal_approx(AABB) -> bool" },
					{ "is_finite() -> bool" },
					{ "intersects(AABB) -> bool" },
					{ "encloses(AABB) -> bool" },
					{ "intersects_plane(Plane) -> bool" },
					{ "intersection(AABB) -> AABB" },
					{ "merge(AABB) -> AABB" },
					{ "expand(Vector3) -> AABB" },
					{ "grow(float) -> AABB" },
					{ "get_support(Vector3) -> Vector3" },
					{ "get_longest_axis() -> Vector3" },
					{ "get_longest_axis_index() -> int" },
					{ "get_longest_axis_size() -> float" },
					{ "get_shortest_axis() -> Vector3" },
					{ "get_shortest_axis_index() -> int" },
					{ "get_shortest_axis_size() -> float" },
					{ "get_endpoint(int) -> Vector3" },
					{ "intersects_segment(Vector3, Vector3) -> Variant" },
					{ "intersects_ray(Vector3, Vector3) -> Variant" },
			});
}

// Here looking_at has the arguments and defaults of the Basis method but works on an instance, so
// its row has no static and the record must be const.
TEST(VariantCallMathTables, Transform3D) {
	expect_table(Variant::TRANSFORM3D,
			{
					{ "inverse() -> Transform3D" },
					{ "affine_inverse() -> Transform3D" },
					{ "orthonormalized() -> Transform3D" },
					{ "rotated(Vector3, float) -> Transform3D" },
					{ "rotated_local(Vector3, float) -> Transform3D" },
					{ "scaled(Vector3) -> Transform3D" },
					{ "scaled_local(Vector3) -> Transform3D" },
					{ "translated(Vector3) -> Transform3D" },
					{ "translated_local(Vector3) -> Transform3D" },
					{ "looking_at(Vector3, Vector3, bool) -> Transform3D", { Vector3(0, 1, 0), false } },
					{ "interpolate_with(Transform3D, float) -> Transform3D" },
					{ "is_equal_approx(Transform3D) -> bool" },
					{ "is_finite() -> bool" },
			});
}

// Eleven of the 26 rows are static: the ten create methods at the top and get_fovy, which stands
// among the methods with an instance. Defaults can fill only the end of an argument list: the bool
// of create_perspective is argument 4 of 5 and has one, while that of create_perspective_hmd is
// followed by three more arguments and has none.
TEST(VariantCallMathTables, Projection) {
	expect_table(Variant::PROJECTION,
			{
					{ "static create_depth_correction(bool) -> Projection" },
					{ "static create_light_atlas_rect(Rect2) -> Projection" },
					{ "static create_perspective(float, float, float, float, bool) -> Projection", { false } },
					{ "static create_perspective_hmd(float, float, float, float, bool, int, float, float) -> Projection" },
					{ "static create_for_hmd(int, float, float, float, float, float, float, float) -> Projection" },
					{ "static create_orthogonal(float, float, float, float, float, float) -> Projection" },
					{ "static create_orthogonal_aspect(float, float, float, float, bool) -> Projection", { false } },
					{ "static create_frustum(float, float, float, float, float, float) -> Projection" },
					{ "static create_frustum_aspect(float, float, Vector2, float, float, bool) -> Projection", { false } },
					{ "static create_fit_aabb(AABB) -> Projection" },
					{ "determinant() -> float" },
					{ "perspective_znear_adjusted(float) -> Projection" },
					{ "get_projection_plane(int) -> Plane" },
					{ "flipped_y() -> Projection" },
					{ "jitter_offseted(Vector2) -> Projection" },
					{ "static get_fovy(float, float) -> float" },
					{ "get_z_far() -> float" },
					{ "get_z_near() -> float" },
					{ "get_aspect() -> float" },
					{ "get_fov() -> float" },
					{ "is_orthogonal() -> bool" },
					{ "get_viewport_half_extents() -> Vector2" },
					{ "get_far_plane_half_extents() -> Vector2" },
					{ "inverse() -> Projection" },
					{ "get_pixels_per_meter(int) -> int" },
					{ "get_lod_multiplier() -> float" },
			});
}

} // namespace
} // namespace variant_call_math_tables_test
