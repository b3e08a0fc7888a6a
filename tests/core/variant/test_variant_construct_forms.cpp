// The three forms of every constructor: the checked, validated and pointer forms agree on
// every registered constructor; the values the constructors compute (narrowing, the
// geometric constructions, colour codes, packing and unpacking); the kinds' refusals and
// reports; and how the Variant forms retype a result that held something else.

#include "core/object/object.h"
#include "core/variant/variant_construct.h"

#include "tests/core/math/math_test_helpers.h"
#include "tests/core/variant/container_test_helpers.h"
#include "tests/core/variant/variant_test_helpers.h"
#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

using container_test::make_array;
using variant_test::text;

// A double, so a Variant made from it is a FLOAT. Vector components need the float NaN that some
// tests declare for themselves.
const double NaN = std::numeric_limits<double>::quiet_NaN();

// The pointers are borrowed: p_args must outlive the result and must not be resized while it is in
// use. An empty p_args gives an empty vector, which is enough for constructors without arguments.
std::vector<const Variant *> pointers_to(const std::vector<Variant> &p_args) {
	std::vector<const Variant *> pointers;
	for (const Variant &arg : p_args) {
		pointers.push_back(&arg);
	}
	return pointers;
}

// The raw forms of the arguments for a pointer constructor: the value inside each Variant,
// or the whole Variant where the constructor declares NIL (any value).
std::vector<const void *> raw_arguments(Variant::Type p_type, int p_constructor, const std::vector<Variant> &p_args) {
	std::vector<const void *> raw;
	for (size_t i = 0; i < p_args.size(); i++) {
		// A pointer constructor gets no type tags, so the declared argument type is the only clue
		// to what each address must lead to. A NIL argument needs the Variant itself, because its
		// type is part of the value.
		const bool any = Variant::get_constructor_argument_type(p_type, p_constructor, int(i)) == Variant::NIL;
		raw.push_back(any ? static_cast<const void *>(&p_args[i]) : VariantInternal::get_opaque_pointer(&p_args[i]));
	}
	return raw;
}

// Runs a pointer constructor into the storage of a Variant of the type: the Variant's own
// value is destroyed in place first, so that it ends up owning what the constructor made.
Variant construct_raw(Variant::Type p_type, int p_constructor, const std::vector<Variant> &p_args) {
	// Works for types that Variant::construct can build without arguments. NIL is the exception
	// its caller leaves out.
	Variant result;
	Callable::CallError ce;
	// Building a default value first sets the type tag and gives the Variant whatever storage the
	// type needs. The pointer constructor sees only an address and could do neither.
	Variant::construct(p_type, result, nullptr, 0, ce);
	void *storage = VariantInternal::get_opaque_pointer(&result);
	// A type may have no pointer destructor, and the null result then means there is nothing to
	// destroy. Where there is one, skipping it would leak what the default value held, since the
	// constructor below writes over the storage as if it were raw.
	if (Variant::PTRDestructor destructor = Variant::get_ptr_destructor(p_type)) {
		destructor(storage);
	}
	const std::vector<const void *> raw = raw_arguments(p_type, p_constructor, p_args);
	// The constructor takes a non-const array of const pointers, hence the cast on the const
	// vector's data. From here on the Variant's own destructor is responsible for the new value.
	Variant::get_ptr_constructor(p_type, p_constructor)(storage, const_cast<const void **>(raw.data()));
	return result;
}

// The validated form, into a result that held a String.
Variant construct_validated(Variant::Type p_type, int p_constructor, const std::vector<Variant> &p_args) {
	// Starting from a String makes the validated form release a value of another type and retype
	// the result on nearly every call, rather than start from an empty Variant.
	Variant result = "held before";
	std::vector<const Variant *> pointers = pointers_to(p_args);
	Variant::get_validated_constructor(p_type, p_constructor)(&result, pointers.data());
	return result;
}

// ---------------------------------------------------------------------------------------
// The three forms agree
// ---------------------------------------------------------------------------------------

// A sample value of each type; p_index varies the numbers between arguments.
Variant sample(Variant::Type p_type, int p_index, Object *p_object) {
	const float k = float(p_index);
	switch (p_type) {
		case Variant::NIL:
			return Variant();
		case Variant::BOOL:
			return true;
		case Variant::INT:
			// 4294967301 is 2^32 + 5, so a form that narrows to 32 bits and one that does not give
			// different numbers, which a small sample would hide.
			return int64_t(4294967301) + p_index; // Low 32 bits 5 and up.
		case Variant::FLOAT:
			return 0.1 + p_index;
		case Variant::STRING:
			// Must be a colour name that resolves, because the Color constructors taking a String
			// get this sample too. An unknown name would be reported and break the test's
			// expectation of no errors.
			return "red";
		case Variant::VECTOR2:
			return Vector2(1.5f + k, -2.25f);
		case Variant::VECTOR2I:
			return Vector2i(3 + p_index, -4);
		case Variant::RECT2:
			return Rect2(1, 2.5f, -3, 4 + k);
		case Variant::RECT2I:
			return Rect2i(1, 2, -3, 4 + p_index);
		case Variant::VECTOR3:
			// The k * k term keeps three successive samples off one line: k = 0, 1, 2 gives (1, 2,
			// 0), (2, 1, 0.5) and (3, -2, 1). A plane through three points therefore gets a real
			// normal. With linear terms alone the points would be collinear.
			return Vector3(1 + k, 2 - k * k, 0.5f * k);
		case Variant::VECTOR3I:
			return Vector3i(1, -2, 3 + p_index);
		case Variant::TRANSFORM2D:
			return Transform2D(1, 2, 3, 4, 5, 6 + k);
		case Variant::VECTOR4:
			return Vector4(1 + k, -2, 3, 0.25f);
		case Variant::VECTOR4I:
			return Vector4i(1, -2, 3, 4 + p_index);
		case Variant::PLANE:
			// The normal has unit length: 0.36 + 0.64 = 1.
			return Plane(0.6f, 0.8f, 0, 2 + k);
		case Variant::QUATERNION:
			return Quaternion(0.1f, 0.2f + k, 0.3f, 0.9f);
		case Variant::AABB:
			return AABB(Vector3(1, 2, 3), Vector3(-4, 5, 6 + k));
		case Variant::BASIS:
			// Ending in 10 and not 9 keeps the matrix invertible: the determinant is -3 for k = 0,
			// and would be 0 with 9.
			return Basis(1, 2, 3, 4, 5, 6, 7, 8, 10 + k);
		case Variant::TRANSFORM3D:
			return Transform3D(Basis(0, 1, 0, -1, 0, 0, 0, 0, 2), Vector3(7, 8, 9 + k));
		case Variant::PROJECTION:
			return Projection(Vector4(1, 2, 3, 4), Vector4(5, 6, 7, 8), Vector4(9, 10, 11, 12), Vector4(13, 14, 15, 16 + k));
		case Variant::COLOR:
			return Color(0.25f, 0.5f, 0.75f, 1 - 0.125f * k);
		case Variant::STRING_NAME:
			// Not empty, because the Callable constructor reports an empty method name.
			return StringName("m");
		case Variant::NODE_PATH:
			return NodePath("/root/a:b");
		case Variant::RID:
			return RID::from_uint64(77);
		case Variant::OBJECT:
			// Borrowed from the caller, who must keep the object alive as long as any sample made
			// from it is in use. The same holds for the ids taken below.
			return p_object;
		case Variant::CALLABLE:
			return Callable(p_object->get_instance_id(), "m");
		case Variant::SIGNAL:
			return Signal(p_object->get_instance_id(), "s");
		case Variant::DICTIONARY:
			return container_test::make_dictionary({ { 1, 2 }, { "a", Vector2(1, 2) } });
		case Variant::ARRAY:
			// The elements differ in type so that packing into each packed array type has to
			// convert. 300 does not fit a byte, and the text is a valid colour code, so the
			// packing to colours has nothing to report.
			return make_array({ 300, -1.5, "f00", Vector3(1, 2, 3), Variant(), Color(1, 0, 0, 1) });
		case Variant::PACKED_BYTE_ARRAY:
			return PackedByteArray({ 1, 255 });
		case Variant::PACKED_INT32_ARRAY:
			return PackedInt32Array({ -5, 7 });
		case Variant::PACKED_INT64_ARRAY:
			// 2^40 does not survive a trip through 32 bits, and -1 checks the sign.
			return PackedInt64Array({ int64_t(1) << 40, -1 });
		case Variant::PACKED_FLOAT32_ARRAY:
			return PackedFloat32Array({ 0.1f, -2 });
		case Variant::PACKED_FLOAT64_ARRAY:
			// 1e300 is far beyond the float range, so a path that passes through 32-bit floats
			// would turn it into infinity.
			return PackedFloat64Array({ 0.1, 1e300 });
		case Variant::PACKED_STRING_ARRAY:
			return PackedStringArray({ "a", "b" });
		case Variant::PACKED_VECTOR2_ARRAY:
			return PackedVector2Array({ Vector2(1, 2) });
		case Variant::PACKED_VECTOR3_ARRAY:
			return PackedVector3Array({ Vector3(1, 2, 3) });
		case Variant::PACKED_COLOR_ARRAY:
			return PackedColorArray({ Color(0, 0.5f, 1, 1) });
		case Variant::PACKED_VECTOR4_ARRAY:
			return PackedVector4Array({ Vector4(1, 2, 3, 4) });
		// A count, not a type, so it falls through to the nil below. With no default label, a
		// compiler's switch warnings can point out a new type that has no sample.
		case Variant::VARIANT_MAX:
			break;
	}
	return Variant();
}

// Arguments of exactly the declared types. The typed containers get a typing their base
// passes (a class name belongs to OBJECT typings only).
std::vector<Variant> sample_arguments(Variant::Type p_type, int p_constructor, Object *p_object) {
	// The generic samples would not do here: the type argument would be 4294967302, whose low 32
	// bits are 6, together with the class name "m". A class name with a type other than OBJECT is
	// reported, and the caller expects no reports.
	if (p_type == Variant::ARRAY && p_constructor == 2) {
		return { make_array({ 1, 2.5, true }), int64_t(Variant::INT), StringName(), Variant() };
	}
	// Both keys and values convert under this typing: 1.5 becomes 1 and stays distinct from 2,
	// while the StringName becomes a String. Keys that converted to the same integer would
	// collapse into one entry.
	if (p_type == Variant::DICTIONARY && p_constructor == 2) {
		return { container_test::make_dictionary({ { 1.5, "x" }, { 2, StringName("y") } }), int64_t(Variant::INT), StringName(), Variant(),
			int64_t(Variant::STRING), StringName(), Variant() };
	}
	std::vector<Variant> args;
	for (int i = 0; i < Variant::get_constructor_argument_count(p_type, p_constructor); i++) {
		// The loop index is passed on as p_index, so two arguments of the same numeric type differ
		// and a form that swaps them is noticed.
		args.push_back(sample(Variant::get_constructor_argument_type(p_type, p_constructor, i), i, p_object));
	}
	return args;
}

// Stricter than comparing contents: the types must match first, objects must be the same instance,
// and containers must have the same typing. Two arrays with equal elements but different element
// types are therefore different. For arrays only the builtin element type is compared, not a class
// or script.
bool same_value(const Variant &p_a, const Variant &p_b) {
	if (p_a.get_type() != p_b.get_type()) {
		return false;
	}
	if (p_a.get_type() == Variant::OBJECT) {
		return p_a.operator Object *() == p_b.operator Object *();
	}
	if (p_a.get_type() == Variant::ARRAY && p_a.operator Array().get_typed_builtin() != p_b.operator Array().get_typed_builtin()) {
		return false;
	}
	if (p_a.get_type() == Variant::DICTIONARY && !p_a.operator Dictionary().is_same_typed(p_b.operator Dictionary())) {
		return false;
	}
	// Used instead of == because it is the comparison that also accepts NaN against NaN.
	return p_a.hash_compare(p_b);
}

// Walks the whole constructor table by type and index, so a newly registered constructor is
// covered without being named here, provided sample() gives valid arguments for it. The checked
// form is the reference; the other two forms are compared with it and not with fixed values.
TEST(VariantConstructForms, ValidatedAndPointerFormsAgreeWithTheCheckedFormOnEveryConstructor) {
	// A plain Object has no reference count, so the test owns it. It is freed at the very end,
	// after the last Callable, Signal and OBJECT sample has been compared.
	Object *object = memnew(Object);
	ErrorCapture capture;
	int visited = 0;
	for (int type = 0; type < Variant::VARIANT_MAX; type++) {
		const Variant::Type t = Variant::Type(type);
		for (int i = 0; i < Variant::get_constructor_count(t); i++) {
			SCOPED_TRACE(text(Variant::get_type_name(t)) + " constructor " + std::to_string(i));
			visited++;
			const std::vector<Variant> args = sample_arguments(t, i, object);
			std::vector<const Variant *> pointers = pointers_to(args);

			// The checked form of this very constructor, into a result holding a pooled value.
			Variant checked = Basis();
			Callable::CallError ce;
			// Called through the table entry and not through Variant::construct, which picks a
			// constructor from the argument types. The index i is thus certain to be the one
			// tested.
			construct_data[t][i].construct(checked, pointers.data(), ce);
			EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
			// Fatal, because the comparisons below mean nothing if the reference has the wrong
			// type.
			ASSERT_EQ(checked.get_type(), t);

			const Variant validated = construct_validated(t, i, args);
			EXPECT_TRUE(same_value(validated, checked)) << text(validated) << " is not " << text(checked);

			if (t == Variant::NIL) {
				continue; // Pointer forms of NIL: their own test.
			}
			const Variant raw = construct_raw(t, i, args);
			EXPECT_TRUE(same_value(raw, checked)) << text(raw) << " is not " << text(checked);
		}
	}
	// Guards against a loop that silently visits less than the whole table. The number has to
	// change whenever a constructor is added or removed.
	EXPECT_EQ(visited, 159);
	// The samples are valid for every constructor: nothing was reported.
	EXPECT_EQ(capture.count(), 0u);
	memdelete(object);
}

// ---------------------------------------------------------------------------------------
// Values
// ---------------------------------------------------------------------------------------

// The 32-bit float components of a float math value, in memory order.
std::vector<float> float_components(const Variant &p_value) {
	// Stays zero only on the way to the default branch, which returns an empty vector.
	// expect_value reads that as "not a float math type" and compares exactly. A type missing from
	// this switch is therefore held to exact equality, whatever tolerance its case asks for.
	size_t size = 0;
	switch (p_value.get_type()) {
		case Variant::VECTOR2:
			size = sizeof(Vector2);
			break;
		case Variant::RECT2:
			size = sizeof(Rect2);
			break;
		case Variant::VECTOR3:
			size = sizeof(Vector3);
			break;
		case Variant::TRANSFORM2D:
			size = sizeof(Transform2D);
			break;
		case Variant::VECTOR4:
			size = sizeof(Vector4);
			break;
		case Variant::PLANE:
			size = sizeof(Plane);
			break;
		case Variant::QUATERNION:
			size = sizeof(Quaternion);
			break;
		case Variant::AABB:
			size = sizeof(AABB);
			break;
		case Variant::BASIS:
			size = sizeof(Basis);
			break;
		case Variant::TRANSFORM3D:
			size = sizeof(Transform3D);
			break;
		case Variant::PROJECTION:
			size = sizeof(Projection);
			break;
		case Variant::COLOR:
			size = sizeof(Color);
			break;
		default:
			return {};
	}
	// Relies on these types being nothing but 32-bit floats without padding: a Transform2D is six
	// floats, a Transform3D twelve.
	std::vector<float> components(size / sizeof(float));
	// Copying the bytes avoids reading a math object through a float pointer, and gives the same
	// flat layout for inline and pooled values.
	memcpy(components.data(), VariantInternal::get_opaque_pointer(&p_value), size);
	return components;
}

// Float values agree to p_ulps units in the last place (NaN with NaN); others exactly.
void expect_value(const Variant &p_actual, const Variant &p_expected, int64_t p_ulps) {
	// Besides checking the type, this protects the loop below: equal types have equally many
	// components, so expected[i] stays in range. A failure leaves only this function, and the
	// remaining cases still run.
	ASSERT_EQ(p_actual.get_type(), p_expected.get_type()) << text(p_actual);
	const std::vector<float> actual = float_components(p_actual);
	if (actual.empty()) {
		EXPECT_TRUE(p_actual.hash_compare(p_expected)) << text(p_actual) << " is not " << text(p_expected);
		return;
	}
	const std::vector<float> expected = float_components(p_expected);
	for (size_t i = 0; i < actual.size(); i++) {
		// With p_ulps at 0 the component must be exact, and at 1 the neighbouring float is
		// accepted too. Comparing each component by itself names the one that differs.
		EXPECT_LE(math_test::ulp_distance(actual[i], expected[i]), p_ulps) << "component " << i << ": " << actual[i] << " is not " << expected[i];
	}
}

// One constructor called by index (validated form) on exact argument types.
struct ValueCase {
	// Shown through SCOPED_TRACE when the case fails. It has no effect on the check.
	const char *what;
	Variant::Type type;
	// An index into the registered constructors of the type, so reordering the registration
	// changes what a case calls.
	int constructor;
	// Must match the declared types exactly, since the validated form is called without any check
	// or conversion of its arguments.
	std::vector<Variant> args;
	// Also fixes the expected type, which is compared before the value.
	Variant expected;
	int64_t ulps = 0; // 1 where the C library's sine, cosine or square root decides the last bit.
};

// Each case builds into a fresh result inside construct_validated, so cases do not affect one
// another and their order is free.
void expect_values(const std::vector<ValueCase> &p_cases) {
	for (const ValueCase &c : p_cases) {
		SCOPED_TRACE(c.what);
		expect_value(construct_validated(c.type, c.constructor, c.args), c.expected, c.ulps);
	}
}

// Integers and floats narrow by different rules. An integer keeps its low 32 bits: 3000000000 -
// 2^32 = -1294967296, and 2^32 + 1 becomes 1. A float is truncated toward zero, so -2.9 gives -2,
// and NaN or a value out of range gives the smallest integer, so 3e9f becomes INT32_MIN.
TEST(VariantConstructForms, ValuesOfTheNumberVectorAndRectangleConstructors) {
	const float nan_f = std::numeric_limits<float>::quiet_NaN();
	// Some inputs sit just past what the target can hold. 9007199254740993 is 2^53 + 1 and rounds
	// to 2^53 as a double; 16777217 is 2^24 + 1 and rounds to 2^24 as a float; 1e39 exceeds the
	// largest float, about 3.4e38, and becomes infinity. For BOOL only zero is false: -0.0 counts
	// as zero, NaN does not.
	expect_values({
			{ "INT from NaN", Variant::INT, 2, { NaN }, std::numeric_limits<int64_t>::min() },
			{ "INT from 1e19", Variant::INT, 2, { 1e19 }, std::numeric_limits<int64_t>::min() },
			{ "INT from -2.9", Variant::INT, 2, { -2.9 }, int64_t(-2) },
			{ "BOOL from -0.0", Variant::BOOL, 3, { -0.0 }, false },
			{ "BOOL from NaN", Variant::BOOL, 3, { NaN }, true },
			{ "BOOL from INT", Variant::BOOL, 2, { int64_t(1) << 40 }, true },
			{ "FLOAT from a large INT", Variant::FLOAT, 2, { int64_t(9007199254740993) }, 9007199254740992.0 },
			{ "STRING from a NodePath", Variant::STRING, 3, { NodePath("/root/a:b") }, "/root/a:b" },
			{ "STRING from a StringName", Variant::STRING, 2, { StringName("n") }, "n" },
			{ "VECTOR2I from a Vector2 truncates", Variant::VECTOR2I, 2, { Vector2(2.9f, -2.9f) }, Vector2i(2, -2) },
			{ "VECTOR3I from NaN and out-of-range components", Variant::VECTOR3I, 2, { Vector3(nan_f, 3e9f, -3e9f) }, Vector3i(INT32_MIN, INT32_MIN, INT32_MIN) },
			{ "VECTOR2 from integers past 2^24", Variant::VECTOR2, 2, { Vector2i(16777217, -16777217) }, Vector2(16777216.0f, -16777216.0f) },
			{ "VECTOR2I keeps the low 32 bits", Variant::VECTOR2I, 3, { int64_t(4294967297), int64_t(2147483648) }, Vector2i(1, INT32_MIN) },
			{ "VECTOR2I from 3000000000", Variant::VECTOR2I, 3, { int64_t(3000000000), int64_t(-1) }, Vector2i(-1294967296, -1) },
			{ "VECTOR2 narrows to the nearest float", Variant::VECTOR2, 3, { 0.1, 1e39 }, Vector2(0.1f, INFINITY) },
			{ "VECTOR4I from a Vector4", Variant::VECTOR4I, 2, { Vector4(-0.5f, 7.99f, -1e10f, 2) }, Vector4i(0, 7, INT32_MIN, 2) },
			{ "RECT2I from a Rect2", Variant::RECT2I, 2, { Rect2(1.5f, -1.5f, 2.5f, nan_f) }, Rect2i(1, -1, 2, INT32_MIN) },
			{ "RECT2 keeps a negative size", Variant::RECT2, 3, { Vector2(1, 2), Vector2(-3, -4) }, Rect2(1, 2, -3, -4) },
			{ "RECT2I from four integers", Variant::RECT2I, 4, { int64_t(1), int64_t(2), int64_t(-3), int64_t(4) }, Rect2i(1, 2, -3, 4) },
	});
}

TEST(VariantConstructForms, ValuesOfTheGeometricConstructors) {
	// Narrowed to float, pi becomes slightly larger than the true value. The cosine of its half is
	// therefore -4.37113883e-08 and not zero, which is where the tiny entries in the expected
	// values come from.
	const double pi = 3.141592653589793;
	// The expected nine entries for the zero quaternion, whose scale is a division by its zero
	// squared length.
	const float nan_f = std::numeric_limits<float>::quiet_NaN();
	// Shared by the whole table: even the degenerate inputs, such as collinear points, a zero axis
	// or a zero quaternion, must give their value without a report.
	ErrorCapture capture;
	// Some expected numbers worked out. The skewed column is 3 * (-sin 0.5, cos 0.5). A plane's
	// distance is normal · point: 2 * 3 = 6, or -1 * 2 = -2 for the raised points. The basis
	// scaled by 2 has trace 6, so w is sqrt(6 + 1) / 2 = 1.3228756. The axis of length 2 is
	// squared to 4, and at a half turn the last entry is 4 + cos(pi) * (1 - 4) = 7. In colour
	// codes, alpha 80 is 128 / 255 and a single digit 8 is 8 / 15.
	expect_values({
			{ "Transform2D from a quarter turn: the angle is narrowed first", Variant::TRANSFORM2D, 2, { 1.5707963267948966, Vector2(1, 2) },
					Transform2D(-4.37113883e-08f, 1, -1, -4.37113883e-08f, 1, 2), 1 },
			{ "Transform2D with scale and skew", Variant::TRANSFORM2D, 3, { 0.0, Vector2(2, 3), 0.5, Vector2(0, 0) },
					Transform2D(2, 0, -1.43827665f, 2.63274765f, 0, 0), 1 },
			{ "Transform2D from three columns", Variant::TRANSFORM2D, 4, { Vector2(1, 2), Vector2(3, 4), Vector2(5, 6) }, Transform2D(1, 2, 3, 4, 5, 6), 0 },
			{ "Plane through three points, clockwise seen from the normal", Variant::PLANE, 5, { Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0) }, Plane(0, 0, -1, 0), 0 },
			{ "Plane through three raised points", Variant::PLANE, 5, { Vector3(0, 0, 2), Vector3(1, 0, 2), Vector3(0, 1, 2) }, Plane(0, 0, -1, -2), 0 },
			{ "Plane through collinear points", Variant::PLANE, 5, { Vector3(0, 0, 0), Vector3(1, 1, 1), Vector3(2, 2, 2) }, Plane(0, 0, 0, 0), 0 },
			{ "Plane from a normal and a point is not normalised", Variant::PLANE, 4, { Vector3(0, 2, 0), Vector3(5, 3, 1) }, Plane(0, 2, 0, 6), 0 },
			{ "Plane from a normal alone", Variant::PLANE, 2, { Vector3(3, 4, 0) }, Plane(3, 4, 0, 0), 0 },
			{ "Quaternion from a long axis and a half turn", Variant::QUATERNION, 3, { Vector3(0, 2, 0), pi }, Quaternion(0, 1, 0, -4.37113883e-08f), 1 },
			{ "Quaternion from a zero axis", Variant::QUATERNION, 3, { Vector3(0, 0, 0), 1.0 }, Quaternion(0, 0, 0, 0), 0 },
			{ "Quaternion arc of a quarter turn", Variant::QUATERNION, 4, { Vector3(1, 0, 0), Vector3(0, 1, 0) }, Quaternion(0, 0, 0.707106769f, 0.707106769f), 1 },
			{ "Quaternion arc between the same directions", Variant::QUATERNION, 4, { Vector3(1, 0, 0), Vector3(2, 0, 0) }, Quaternion(0, 0, 0, 1), 0 },
			{ "Quaternion arc between opposite directions", Variant::QUATERNION, 4, { Vector3(1, 0, 0), Vector3(-1, 0, 0) }, Quaternion(0, 0, 1, 0), 0 },
			{ "Quaternion arc between opposite directions along z", Variant::QUATERNION, 4, { Vector3(0, 0, 1), Vector3(0, 0, -3) }, Quaternion(0, 1, 0, 0), 0 },
			{ "Quaternion arc from a zero vector", Variant::QUATERNION, 4, { Vector3(0, 0, 0), Vector3(1, 0, 0) }, Quaternion(0, 0, 0, 0.707106769f), 1 },
			{ "Quaternion of a scaled basis", Variant::QUATERNION, 2, { Basis(2, 0, 0, 0, 2, 0, 0, 0, 2) }, Quaternion(0, 0, 0, 1.32287562f), 1 },
			{ "Basis about a long axis: the axis is not normalised", Variant::BASIS, 3, { Vector3(0, 0, 2), pi }, Basis(-1, 1.74845553e-07f, 0, -1.74845553e-07f, -1, 0, 0, 0, 7), 1 },
			{ "Basis from three columns", Variant::BASIS, 4, { Vector3(1, 2, 3), Vector3(4, 5, 6), Vector3(7, 8, 9) }, Basis(1, 4, 7, 2, 5, 8, 3, 6, 9), 0 },
			{ "Basis from a long quaternion", Variant::BASIS, 2, { Quaternion(0, 0, 0, 2) }, Basis(), 0 },
			{ "Basis from the zero quaternion", Variant::BASIS, 2, { Quaternion(0, 0, 0, 0) }, Basis(nan_f, nan_f, nan_f, nan_f, nan_f, nan_f, nan_f, nan_f, nan_f), 0 },
			{ "AABB keeps a negative size", Variant::AABB, 2, { Vector3(1, 1, 1), Vector3(-2, 3, 4) }, AABB(Vector3(1, 1, 1), Vector3(-2, 3, 4)), 0 },
			{ "Transform3D from four columns", Variant::TRANSFORM3D, 3, { Vector3(1, 2, 3), Vector3(4, 5, 6), Vector3(7, 8, 9), Vector3(10, 11, 12) },
					Transform3D(1, 4, 7, 2, 5, 8, 3, 6, 9, 10, 11, 12), 0 },
			{ "Transform3D drops a projection's w row", Variant::TRANSFORM3D, 4, { Projection(Vector4(1, 0, 0, 9), Vector4(0, 1, 0, 9), Vector4(0, 0, 1, 9), Vector4(4, 5, 6, 9)) },
					Transform3D(Basis(), Vector3(4, 5, 6)), 0 },
			{ "Projection of a Transform3D", Variant::PROJECTION, 2, { Transform3D(Basis(), Vector3(1, 2, 3)) },
					Projection(Vector4(1, 0, 0, 0), Vector4(0, 1, 0, 0), Vector4(0, 0, 1, 0), Vector4(1, 2, 3, 1)), 0 },
			{ "Color from three floats is opaque", Variant::COLOR, 3, { 0.5, 0.25, 1.0 }, Color(0.5f, 0.25f, 1, 1), 0 },
			{ "Color with its alpha replaced", Variant::COLOR, 2, { Color(0.1f, 0.2f, 0.3f, 0.4f), 0.5 }, Color(0.1f, 0.2f, 0.3f, 0.5f), 0 },
			{ "Color from an eight-digit code", Variant::COLOR, 5, { "#FF000080" }, Color(1, 0, 0, 0.501960814f), 0 },
			{ "Color from a three-digit code", Variant::COLOR, 5, { "f00" }, Color(1, 0, 0, 1), 0 },
			{ "Color from a four-digit code", Variant::COLOR, 5, { "F0F8" }, Color(1, 0, 1, 0.533333361f), 0 },
			{ "Color from a name with a dash", Variant::COLOR, 5, { "Light-Blue" }, Color(0.678431392f, 0.847058833f, 0.90196079f, 1), 0 },
			{ "Color from a name with a space", Variant::COLOR, 5, { "light blue" }, Color(0.678431392f, 0.847058833f, 0.90196079f, 1), 0 },
			{ "Color from a name as listed", Variant::COLOR, 5, { "LIGHT_BLUE" }, Color(0.678431392f, 0.847058833f, 0.90196079f, 1), 0 },
			{ "Color from a name and alpha", Variant::COLOR, 6, { "red", 0.5 }, Color(1, 0, 0, 0.5f), 0 },
			{ "Color from a code whose alpha is replaced", Variant::COLOR, 6, { "#ff000080", 1.0 }, Color(1, 0, 0, 1), 0 },
	});
	EXPECT_EQ(capture.count(), 0u);
}

// Text that is not a code of a valid length is looked up as a name, so even "12345", all
// hexadecimal digits, ends as an unknown name. The call still yields a colour, and an alpha
// argument is applied on top of the black: "nope" with 0.25 gives (0, 0, 0, 0.25).
TEST(VariantConstructForms, AnUnknownColourCodeIsReportedAndGivesOpaqueBlack) {
	struct Case {
		std::vector<Variant> args;
		const char *message;
		Color expected;
	};
	const Case cases[] = {
		{ { "12345" }, "Invalid color name: 12345.", Color(0, 0, 0, 1) },
		{ { "#" }, "Invalid color name: #.", Color(0, 0, 0, 1) },
		{ { "" }, "Invalid color name: .", Color(0, 0, 0, 1) },
		{ { "nope", 0.25 }, "Invalid color name: nope.", Color(0, 0, 0, 0.25f) },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.message);
		// Created anew for each case, so the count below covers one construction only.
		ErrorCapture capture;
		// Constructor 5 takes the text alone and constructor 6 takes text and alpha, so the number
		// of arguments decides which one is meant.
		const Variant color = construct_validated(Variant::COLOR, c.args.size() == 1 ? 5 : 6, c.args);
		// Fatal, since the checks below read the last report.
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().function, "named");
		EXPECT_EQ(capture.last().error, "Method/function failed. Returning: Color()");
		EXPECT_EQ(capture.last().message, c.message);
		expect_value(color, c.expected, 0);
	}
}

// Packing converts element by element and never fails as a whole: an element with no conversion
// becomes the type's default, such as 0 for a Vector2 among bytes. Unpacking goes back to an
// untyped Array with elements of the widest matching Variant type.
TEST(VariantConstructForms, PackingConvertsEveryElementAndUnpackingWidensThem) {
	struct Case {
		const char *what;
		Variant::Type type;
		Array from;
		Variant expected;
	};
	// Worked examples: as a byte, 300 is 300 - 256 = 44 and -1 is 255. For 32-bit integers, 2^32 +
	// 1 keeps its low bits and gives 1, but the float 3e10 gives INT32_MIN, so floats do not take
	// the low-bits route. 4278190335 is 0xFF0000FF, read as red, green, blue, alpha, hence opaque
	// red. A nil colour is opaque black, not transparent.
	const Case cases[] = {
		{ "bytes", Variant::PACKED_BYTE_ARRAY, make_array({ 300, -1, 2.9, "7", true, Variant(), Vector2(1, 1) }), PackedByteArray({ 44, 255, 2, 7, 1, 0, 0 }) },
		{ "32-bit integers", Variant::PACKED_INT32_ARRAY, make_array({ int64_t(4294967297), 3e10, NaN, "7", Variant() }), PackedInt32Array({ 1, INT32_MIN, INT32_MIN, 7, 0 }) },
		{ "64-bit integers", Variant::PACKED_INT64_ARRAY, make_array({ 3e30, -2.9 }), PackedInt64Array({ INT64_MIN, -2 }) },
		{ "32-bit floats", Variant::PACKED_FLOAT32_ARRAY, make_array({ 0.1, int64_t(16777217), "2.5" }), PackedFloat32Array({ 0.1f, 16777216.0f, 2.5f }) },
		{ "colours", Variant::PACKED_COLOR_ARRAY, make_array({ int64_t(4278190335), Variant(), "f00" }), PackedColorArray({ Color(1, 0, 0, 1), Color(0, 0, 0, 1), Color(1, 0, 0, 1) }) },
		{ "3D vectors", Variant::PACKED_VECTOR3_ARRAY, make_array({ Vector2i(1, 2), Vector4(1, 2, 3, 4), 5 }), PackedVector3Array({ Vector3(1, 2, 0), Vector3(1, 2, 3), Vector3() }) },
		{ "texts", Variant::PACKED_STRING_ARRAY, make_array({ 1, Vector2(1, 2) }), PackedStringArray({ "1", "(1.0, 2.0)" }) },
		{ "empty", Variant::PACKED_FLOAT32_ARRAY, Array(), PackedFloat32Array() },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		// In every packed type used here, constructor 2 is the one that takes an Array.
		const Variant packed = construct_validated(c.type, 2, { c.from });
		EXPECT_TRUE(packed.hash_compare(c.expected)) << text(packed);
		// Through the Array entry of the same packed type, the natural element types.
		const int array_constructor = 3 + (c.type - Variant::PACKED_BYTE_ARRAY);
		// The index works because the Array constructors from packed types start at 3 and follow
		// the order of the packed types in the enum: bytes are 3, 32-bit floats are 6. Changing
		// either order breaks this sum and the literal indices below.
		const Variant unpacked = construct_validated(Variant::ARRAY, array_constructor, { packed });
		// The expected side reaches its Array through the Variant's conversion operator, so
		// constructor and conversion are checked against each other.
		EXPECT_TRUE(unpacked.hash_compare(c.expected.operator Array())) << text(unpacked);
		EXPECT_FALSE(unpacked.operator Array().is_typed());
	}
	const Variant widened = construct_validated(Variant::ARRAY, 6, { PackedFloat32Array({ 0.1f }) });
	EXPECT_EQ(widened.operator Array()[0].get_type(), Variant::FLOAT);
	// The widening is exact, so the result is the double nearest to nothing but the float itself:
	// about 0.100000001, not 0.1.
	EXPECT_EQ(widened.operator Array()[0].operator double(), double(0.1f));
	const Variant byte = construct_validated(Variant::ARRAY, 3, { PackedByteArray({ 255 }) });
	EXPECT_EQ(byte.operator Array()[0].get_type(), Variant::INT);
	// Bytes are unsigned: 255 must not come back as -1.
	EXPECT_EQ(byte.operator Array()[0].operator int64_t(), 255);
}

// ---------------------------------------------------------------------------------------
// The kinds' refusals and reports
// ---------------------------------------------------------------------------------------

TEST(VariantConstructForms, CallableAndSignalFromAnObjectAndAName) {
	Object *object = memnew(Object);
	// Holds the plain object without owning it, so the memdelete at the end of the test remains
	// necessary.
	const Variant object_arg = object;
	// Entry 2 is the constructor from an object and a name for both types. Using the entries
	// directly lets the refusals below be seen without the argument matching of
	// Variant::construct.
	const VariantConstructData &callable = construct_data[Variant::CALLABLE][2];
	const VariantConstructData &signal = construct_data[Variant::SIGNAL][2];
	ErrorCapture capture;

	// The checked form refuses other object and name types, leaving the result alone.
	struct Refusal {
		Variant object;
		Variant name;
		int32_t argument;
		Variant::Type expected;
	};
	const Refusal refusals[] = {
		{ 5, "m", 0, Variant::OBJECT },
		{ object_arg, 1.5, 1, Variant::STRING_NAME },
		{ object_arg, NodePath("m"), 1, Variant::STRING_NAME },
	};
	for (const Refusal &r : refusals) {
		for (const VariantConstructData *data : { &callable, &signal }) {
			// The pointers refer into the refusal table, which outlives both calls.
			const Variant *args[2] = { &r.object, &r.name };
			// A recognisable value, so that a constructor which clears or retypes the result
			// before refusing is caught.
			Variant result = "untouched";
			Callable::CallError ce;
			data->construct(result, args, ce);
			EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INVALID_ARGUMENT);
			// The index of the refused argument, counted from 0. The expected type belongs to that
			// argument: OBJECT for the first, STRING_NAME for the second, even though a String
			// would also be accepted there.
			EXPECT_EQ(ce.argument, r.argument);
			EXPECT_EQ(ce.expected, int32_t(r.expected));
			EXPECT_EQ(text(result), "untouched");
		}
	}
	// A refusal is told through the CallError alone and must not be reported as an error as well.
	EXPECT_EQ(capture.count(), 0u);

	// A nil object is id 0, a String name is interned.
	Callable::CallError ce;
	const Variant nil;
	const Variant name = "m";
	const Variant *nil_args[2] = { &nil, &name };
	Variant result;
	// Goes through the constructor lookup this time, which has to accept nil for the object and a
	// String for the name.
	Variant::construct(Variant::CALLABLE, result, nil_args, 2, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_TRUE(result.operator Callable().get_object_id().is_null());
	EXPECT_EQ(text(result.operator Callable().get_method()), "m");

	// An empty method name is reported but does not fail the call.
	const Variant empty = "";
	const Variant *empty_args[2] = { &object_arg, &empty };
	// The result still holds the Callable made above, so this also shows that a null Callable
	// replaces it and no old value is left behind.
	Variant::construct(Variant::CALLABLE, result, empty_args, 2, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_TRUE(result.operator Callable().is_null());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().message, "Method argument to Callable constructor must be a non-empty string.");

	// A Signal takes anything, an empty name and no object included.
	const Variant *signal_args[2] = { &nil, &empty };
	Variant::construct(Variant::SIGNAL, result, signal_args, 2, ce);
	EXPECT_EQ(result.get_type(), Variant::SIGNAL);
	EXPECT_TRUE(result.operator Signal().is_null());
	// The capture spans the whole test, so an unchanged count means the Signal added no report.
	EXPECT_EQ(capture.count(), 1u);

	// Only the pointer forms refuse a null object.
	Object *null_object = nullptr;
	const StringName method("m");
	// A pointer constructor takes the address of each value: for an object that is the address of
	// an Object pointer. The slot is valid here and the pointer stored in it is null.
	const void *raw_args[2] = { &null_object, &method };
	Callable raw_callable = Callable(object, "kept");
	// ptr_construct treats its target as raw storage, so the Callable living there has to be ended
	// first. The variable's destructor runs again at the end of the scope, which is why a refusal
	// must still leave a valid Callable behind.
	raw_callable.~Callable();
	callable.ptr_construct(&raw_callable, raw_args);
	EXPECT_TRUE(raw_callable.is_null());
	EXPECT_EQ(capture.last().message, "Object argument to Callable constructor must be non-null.");
	Signal raw_signal;
	signal.ptr_construct(&raw_signal, raw_args);
	EXPECT_TRUE(raw_signal.is_null());
	EXPECT_EQ(capture.last().error, "Parameter \"p_object\" is null.");
	EXPECT_EQ(capture.last().message, "Object argument to Signal constructor must be non-null.");
	// One report for the empty method name and one for each of the two null objects.
	EXPECT_EQ(capture.count(), 3u);
	memdelete(object);
}

TEST(VariantConstructForms, ObjectsNilAndTheirPointerForms) {
	Ref<variant_test::Counted> counted;
	counted.instantiate();
	const Variant arg = counted.ptr();
	// One reference belongs to the Ref and one to the Variant. The later counts are measured
	// against this 2, so a wrong start would make them meaningless.
	ASSERT_EQ(counted->get_reference_count(), 2);
	{
		Callable::CallError ce;
		const Variant *args[1] = { &arg };
		Variant result = "held before";
		Variant::construct(Variant::OBJECT, result, args, 1, ce);
		EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
		EXPECT_EQ(result.operator Object *(), counted.ptr());
		// The new Variant holds a reference of its own. It is given back when the result leaves
		// the block, which the next check confirms.
		EXPECT_EQ(counted->get_reference_count(), 3);
	}
	EXPECT_EQ(counted->get_reference_count(), 2);

	// The object-from-object form given something else leaves NIL and refuses.
	const Variant five = 5;
	const Variant *five_args[1] = { &five };
	Variant result = Vector2(1, 2);
	Callable::CallError ce;
	construct_data[Variant::OBJECT][1].construct(result, five_args, ce);
	// Unlike the Callable and Signal entries, which leave a refused result alone, this one has
	// already replaced the Vector2 with nil.
	EXPECT_EQ(result.get_type(), Variant::NIL);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INVALID_ARGUMENT);
	EXPECT_EQ(ce.expected, int32_t(Variant::OBJECT));

	// The pointer form copies the pointer, with no reference and none for a null argument.
	Object *raw = reinterpret_cast<Object *>(uintptr_t(1));
	Object *counted_pointer = counted.ptr();
	const void *raw_args[1] = { &counted_pointer };
	construct_data[Variant::OBJECT][1].ptr_construct(&raw, raw_args);
	EXPECT_EQ(raw, counted.ptr());
	// Still the Ref and the Variant only. Whoever uses the pointer form must keep the object alive
	// by other means.
	EXPECT_EQ(counted->get_reference_count(), 2);
	// Here the argument slot itself is null, not a slot holding a null Object pointer. It must not
	// be followed, and the result is a null object.
	const void *null_args[1] = { nullptr };
	construct_data[Variant::OBJECT][1].ptr_construct(&raw, null_args);
	EXPECT_EQ(raw, nullptr);

	// NIL: the no-argument pointer form has nothing to make and says so.
	ErrorCapture capture;
	// Raw bytes with the alignment of a Variant. No Variant exists here until the one-argument
	// form makes one, and none is destroyed automatically afterwards, which is harmless for nil as
	// it owns nothing.
	alignas(Variant) unsigned char storage[sizeof(Variant)];
	// The fill makes a write visible: the first and last bytes are checked after the call that
	// must not touch the storage.
	memset(storage, 0xAB, sizeof(storage));
	construct_data[Variant::NIL][0].ptr_construct(storage, nullptr);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().function, "ptr_construct");
	EXPECT_EQ(capture.last().error, "Method/function failed.");
	EXPECT_EQ(capture.last().message, "Cannot ptrcall nil constructor");
	EXPECT_EQ(storage[0], 0xAB);
	EXPECT_EQ(storage[sizeof(storage) - 1], 0xAB);
	// This constructor takes any value, so it gets the address of the whole Variant, just as
	// raw_arguments does for NIL arguments.
	const void *nil_args[1] = { &five };
	construct_data[Variant::NIL][1].ptr_construct(storage, nil_args);
	// Reading the bytes as a Variant is valid only now that the call above has constructed one
	// there.
	EXPECT_EQ(reinterpret_cast<Variant *>(storage)->get_type(), Variant::NIL);
}

// Two kinds of trouble leave different results, and the call succeeds in both. When the typing is
// accepted but the contents do not fit, the array keeps its typing and stays empty, without even
// the elements before the bad one. When the typing itself is refused, the contents are taken over
// and the array is untyped.
TEST(VariantConstructForms, TypedArraysAreNewArraysFilledFromTheBase) {
	struct Case {
		const char *what;
		Array base;
		Variant type;
		Variant class_name;
		const char *message; // The one report, or "" for none.
		const char *elements;
		uint32_t typed;
	};
	// Typed before it is filled, so that the case below offers a base with an element type that
	// conflicts with INT.
	Array strings;
	strings.set_typed(Variant::STRING, StringName(), Variant());
	strings.push_back("a");
	// 4294967298 is 2^32 + 2, and its low 32 bits, 2, are INT. The valid types run from 0 to 38,
	// so 39 is the first number refused. The class name is passed both as a String and as a
	// StringName, since both are accepted.
	const Case cases[] = {
		{ "elements converted", make_array({ 1, 2.5 }), Variant::INT, "", "", "[1, 2]", Variant::INT },
		{ "an element that does not convert", make_array({ 1, "3" }), Variant::INT, "", "Unable to convert array index 1 from \"String\" to \"int\".", "[]", Variant::INT },
		{ "a typed base of another type", strings, Variant::INT, StringName(), "Cannot assign contents of \"Array[String]\" to \"Array[int]\".", "[]", Variant::INT },
		{ "a class name for a type other than OBJECT", make_array({ 1 }), Variant::INT, "Node", "Class names can only be set for type OBJECT", "[1]", Variant::NIL },
		{ "no typing", make_array({ 1, "x" }), Variant::NIL, StringName(), "", "[1, \"x\"]", Variant::NIL },
		{ "the low 32 bits of the type", make_array({ 1.0 }), int64_t(4294967298), "", "", "[1]", Variant::INT },
		{ "a type outside the 39", make_array({ 1 }), int64_t(39), "", "Type must be one of the Variant types.", "[1]", Variant::NIL },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		ErrorCapture capture;
		const Variant base = c.base;
		const Variant script;
		const Variant *args[4] = { &base, &c.type, &c.class_name, &script };
		Variant result;
		Callable::CallError ce;
		Variant::construct(Variant::ARRAY, result, args, 4, ce);
		EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
		EXPECT_EQ(capture.count(), *c.message ? 1u : 0u);
		// Also checked when nothing was reported, where the message is expected to read as empty.
		EXPECT_EQ(capture.last().message, c.message);
		EXPECT_EQ(text(result), c.elements);
		EXPECT_EQ(result.operator Array().get_typed_builtin(), c.typed);
		// Holds even without a typing or a conversion: the four-argument form never hands back the
		// base itself.
		EXPECT_FALSE(result.identity_compare(base));
	}

	// The copy constructor is the same array.
	Array shared = make_array({ 1 });
	const Variant from = shared;
	const Variant *args[1] = { &from };
	Variant copy;
	Callable::CallError ce;
	Variant::construct(Variant::ARRAY, copy, args, 1, ce);
	// The conversion returns an Array that refers to the same elements and does not copy them, so
	// the push reaches shared through two handles and its size becomes 2.
	copy.operator Array().push_back(2);
	EXPECT_EQ(shared.size(), 2);
}

// The seven arguments are the base, then type, class name and script for the keys, then the same
// three for the values. As with arrays, a key that does not convert leaves a dictionary that is
// typed but empty.
TEST(VariantConstructForms, TypedDictionariesAreNewDictionariesFilledFromTheBase) {
	ErrorCapture capture;
	const Variant base = container_test::make_dictionary({ { 1, "one" } });
	const Variant key_type = Variant::STRING;
	// NIL as a type means no restriction, so only the keys are converted or refused in this test.
	const Variant value_type = Variant::NIL;
	const Variant no_class = StringName();
	const Variant no_script;
	// One Variant may stand in several argument slots, as the constructor only reads them.
	const Variant *args[7] = { &base, &key_type, &no_class, &no_script, &value_type, &no_class, &no_script };
	Variant result;
	Callable::CallError ce;
	Variant::construct(Variant::DICTIONARY, result, args, 7, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().message, "Unable to convert key from \"int\" to \"String\".");
	EXPECT_TRUE(result.operator Dictionary().is_empty());
	EXPECT_EQ(result.operator Dictionary().get_typed_key_builtin(), uint32_t(Variant::STRING));

	const Variant key_int = Variant::FLOAT;
	// Only the key type changes; the other six pointers are kept. An integer converts to a FLOAT
	// key, so the entry is taken over with the key 1.0.
	args[1] = &key_int;
	// The result still holds the dictionary typed for String keys. The float key that appears
	// shows that a new dictionary replaces it, rather than the old one being refilled under its
	// old typing.
	Variant::construct(Variant::DICTIONARY, result, args, 7, ce);
	EXPECT_EQ(text(result), "{ 1.0: \"one\" }");
	EXPECT_FALSE(result.identity_compare(base));
}

// ---------------------------------------------------------------------------------------
// Retyping the result
// ---------------------------------------------------------------------------------------

TEST(VariantConstructForms, TheVariantFormsRetypeTheResultAndNeverWriteSharedValues) {
	// Another type is released first.
	Variant result = "a String";
	const Variant x = 1.5;
	const Variant y = 2.0;
	const Variant *xy[2] = { &x, &y };
	// The validated form reads both arguments as doubles with no check, which is why x and y are
	// made from floating-point literals.
	Variant::get_validated_constructor(Variant::VECTOR2, 3)(&result, xy);
	EXPECT_TRUE(result.operator Vector2() == Vector2(1.5f, 2));

	// The same pooled type keeps its block.
	Variant transform = Transform2D(1, 2, 3, 4, 5, 6);
	// A Transform2D is stored outside the Variant, so the address of its block tells whether the
	// storage was reused or replaced.
	const Transform2D *block = VariantInternal::get_transform2d(&transform);
	Variant::get_validated_constructor(Variant::TRANSFORM2D, 0)(&transform, nullptr);
	EXPECT_EQ(VariantInternal::get_transform2d(&transform), block);
	// Reading through the earlier pointer is valid only because the block was kept, so this check
	// depends on the one above.
	EXPECT_TRUE(*block == Transform2D());

	// A packed array result gets a new holder; the Variant that shared the old one keeps it.
	Variant bytes = PackedByteArray({ 1, 2 });
	const Variant sharer = bytes;
	const Variant source = PackedByteArray({ 9 });
	const Variant *from[1] = { &source };
	Variant::get_validated_constructor(Variant::PACKED_BYTE_ARRAY, 1)(&bytes, from);
	// Writing the new bytes into the old holder would have changed this Variant as well.
	EXPECT_EQ(text(sharer), "[1, 2]");
	EXPECT_EQ(text(bytes), "[9]");
	// And shares the argument's buffer only until a write.
	VariantInternal::get_packed_array<uint8_t>(&bytes)->ptrw()[0] = 7;
	// ptrw gives the result a buffer of its own before the write, so the 9 in the source survives.
	EXPECT_EQ(text(source), "[9]");

	// A default Array is a new one, not the old one emptied.
	Variant array = make_array({ 1 });
	const Variant array_sharer = array;
	Variant::get_validated_constructor(Variant::ARRAY, 0)(&array, nullptr);
	Callable::CallError ce;
	// Runs on the Array the validated form has just made, so both Variant forms are exercised in
	// turn.
	construct_data[Variant::ARRAY][0].construct(array, nullptr, ce);
	// Would read "[]" if the validated form had cleared the shared array in place.
	EXPECT_EQ(text(array_sharer), "[1]");
	EXPECT_EQ(text(array), "[]");
}

} // namespace
