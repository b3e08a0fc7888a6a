// The three call forms of every built-in method of the math types agree: the call by name
// (Variant::callp, or Variant::call_static_by_name for a static method), the validated entry
// and the pointer entry give the same result and the same number of reports, and none of
// them changes its base. Each method runs on ordinary, degenerate and extreme bases (integer
// components at the 32-bit limits, which the sanitizers watch for undefined behaviour), with
// ordinary and extreme arguments.

#include "core/variant/variant_call.h"

#include "tests/core/variant/variant_test_helpers.h"
#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace variant_call_math_forms_test {
namespace {

using variant_test::text;

// A value of a declared argument type. p_index varies the values between the arguments of
// one call; p_extreme picks integers at the 32-bit limits. INT arguments lie above 2^32 so
// that 32-bit parameters see their low bits (small numbers) in every form.
Variant sample_argument(Variant::Type p_type, int p_index, bool p_extreme) {
	const float f = float(p_index);
	const int32_t i = p_index;
	switch (p_type) {
		case Variant::BOOL:
			return p_index % 2 == 0;
		case Variant::INT:
			// The casts keep both sums in 64 bits. Index 0 and 1 give 4294967298 and 4294967299,
			// whose low 32 bits are 2 and 3; the extreme values are -2147483648 and -2147483647,
			// which still fit 32 bits.
			return p_extreme ? int64_t(INT32_MIN) + p_index : int64_t(4294967296) + 2 + p_index;
		case Variant::FLOAT:
			return 0.75 + 0.5 * p_index;
		case Variant::STRING:
			return p_index == 0 ? "#ff8040" : "teal";
		case Variant::VECTOR2:
			return Vector2(1.5f + f, -2.0f + f);
		case Variant::VECTOR2I:
			// The extreme components move inwards as the index grows, (INT32_MAX, INT32_MIN) and
			// then (INT32_MAX - 1, INT32_MIN + 1), so building the sample does not overflow by
			// itself.
			return p_extreme ? Vector2i(INT32_MAX - i, INT32_MIN + i) : Vector2i(3 + i, -7 + 2 * i);
		case Variant::RECT2:
			return Rect2(1.0f, 2.0f, 3.0f + f, 4.0f);
		case Variant::RECT2I:
			// The extreme size has a negative height. Each far edge is INT32_MIN + INT32_MAX = -1,
			// but the difference or sum of other pairs of these numbers leaves the 32-bit range.
			return p_extreme ? Rect2i(INT32_MIN, INT32_MAX, INT32_MAX, INT32_MIN) : Rect2i(1, 2, 3 + i, 4);
		case Variant::VECTOR3:
			return Vector3(1.0f + f, -2.0f, 0.5f + f);
		case Variant::VECTOR3I:
			return p_extreme ? Vector3i(INT32_MIN, INT32_MAX, -i) : Vector3i(5 + i, -3, 2 * i);
		case Variant::TRANSFORM2D:
			return Transform2D(0.3f + f, Vector2(1.0f, 2.0f));
		case Variant::VECTOR4:
			return Vector4(0.5f + f, -1.0f, 2.0f, 0.25f * f);
		case Variant::VECTOR4I:
			return p_extreme ? Vector4i(INT32_MIN, INT32_MAX, INT32_MIN + i, 1) : Vector4i(1 + i, -2, 3, -4 * i);
		case Variant::PLANE:
			return Plane(Vector3(0.0f, 1.0f, 0.0f), 1.0f + f);
		case Variant::QUATERNION:
			// The axis must have unit length to stand for a rotation: 0.36 + 0.64 = 1.
			return Quaternion(Vector3(0.0f, 0.6f, 0.8f), 0.4f + f);
		case Variant::AABB:
			return AABB(Vector3(-1.0f, -1.0f, -1.0f), Vector3(2.0f + f, 2.0f, 2.0f));
		case Variant::BASIS:
			return Basis::from_euler(Vector3(0.1f * f, 0.2f, 0.3f));
		case Variant::TRANSFORM3D:
			return Transform3D(Basis::from_euler(Vector3(0.3f, 0.1f * f, 0.2f)), Vector3(1.0f, 2.0f, 3.0f));
		case Variant::COLOR:
			return Color(0.2f + 0.1f * f, 0.5f, 0.9f, 0.7f);
		case Variant::PROJECTION:
			return Projection::create_perspective(50.0f + 10.0f * f, 1.5f, 0.1f, 100.0f);
		default:
			// ADD_FAILURE does not stop the test, so the call goes on with a nil argument. A
			// method with a new argument type needs its own case above.
			ADD_FAILURE() << "no sample of type " << text(Variant::get_type_name(p_type));
			return Variant();
	}
}

// The bases: an ordinary value, the default value (zero or identity, where many operations
// meet their degenerate cases) and, for the integer types, components at the 32-bit limits.
std::vector<Variant> bases_of(Variant::Type p_type) {
	Variant zero;
	Callable::CallError ce;
	Variant::construct(p_type, zero, nullptr, 0, ce);
	// Index 1 keeps the ordinary base apart from a first argument of the same type, which is made
	// with index 0: for Vector2 the base is (2.5, -1) and the argument (1.5, -2).
	std::vector<Variant> bases = { sample_argument(p_type, 1, false), zero };
	switch (p_type) {
		case Variant::VECTOR2I:
		case Variant::VECTOR3I:
		case Variant::VECTOR4I:
		case Variant::RECT2I:
			bases.push_back(sample_argument(p_type, 0, true));
			break;
		case Variant::PROJECTION:
			// The ordinary sample is a perspective projection, so an orthogonal one is added to
			// reach the other kind.
			bases.push_back(Projection::create_orthogonal(-2.0f, 2.0f, -1.0f, 1.0f, 0.5f, 50.0f));
			break;
		case Variant::AABB:
			// A negative size: the box from -1 to 1, described from its upper corner.
			bases.push_back(AABB(Vector3(1.0f, 1.0f, 1.0f), Vector3(-2.0f, -2.0f, -2.0f)));
			break;
		default:
			break;
	}
	return bases;
}

// The validated and pointer entries write into a result that already has the declared type, so it
// is built beforehand. NIL here means that the method answers a Variant of no fixed type; the
// string then stands in the way, and an entry that fails to overwrite it, even with nil, shows up
// in the comparison.
Variant result_of_type(Variant::Type p_type) {
	if (p_type == Variant::NIL) {
		return "held before";
	}
	Variant result;
	Callable::CallError ce;
	Variant::construct(p_type, result, nullptr, 0, ce);
	return result;
}

struct Outcome {
	Variant result;
	size_t reports = 0;
};

// The pointers refer to the elements of p_args, so that vector must outlive them and keep its
// size. Without arguments the count is 0 and data() may be null.
std::vector<const Variant *> pointers_to(const std::vector<Variant> &p_args) {
	std::vector<const Variant *> pointers;
	for (const Variant &arg : p_args) {
		pointers.push_back(&arg);
	}
	return pointers;
}

// Gives the reference result. This is the one form with a CallError to check; the other two have
// no way to refuse a call.
Outcome call_by_name(Variant::Type p_type, const Variant &p_base, const StringName &p_method, const std::vector<Variant> &p_args) {
	ErrorCapture capture;
	Outcome outcome;
	std::vector<const Variant *> pointers = pointers_to(p_args);
	Callable::CallError ce;
	if (Variant::is_builtin_method_static(p_type, p_method)) {
		Variant::call_static_by_name(p_type, p_method, pointers.data(), int(pointers.size()), outcome.result, ce);
	} else {
		// The call runs on a copy, so that a change can be seen against p_base, which the other
		// two forms use next.
		Variant base = p_base;
		base.callp(p_method, pointers.data(), int(pointers.size()), outcome.result, ce);
		EXPECT_TRUE(base.hash_compare(p_base)) << "the call changed its base";
	}
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	outcome.reports = capture.count();
	return outcome;
}

Outcome call_validated(Variant::Type p_type, const Variant &p_base, const StringName &p_method, const std::vector<Variant> &p_args) {
	Outcome outcome;
	outcome.result = result_of_type(Variant::get_builtin_method_return_type(p_type, p_method));
	std::vector<const Variant *> pointers = pointers_to(p_args);
	Variant base = p_base;
	// Capturing starts after the result and the base are prepared, so that only reports of the
	// entry itself are counted.
	ErrorCapture capture;
	Variant::get_validated_builtin_method(p_type, p_method)(&base, pointers.data(), int(pointers.size()), &outcome.result);
	outcome.reports = capture.count();
	EXPECT_TRUE(base.hash_compare(p_base)) << "the validated entry changed its base";
	return outcome;
}

// This form sees bare addresses and converts nothing: each argument must hold exactly its declared
// type, which sample_argument provides.
Outcome call_pointer(Variant::Type p_type, const Variant &p_base, const StringName &p_method, const std::vector<Variant> &p_args) {
	Outcome outcome;
	const Variant::Type return_type = Variant::get_builtin_method_return_type(p_type, p_method);
	outcome.result = result_of_type(return_type);
	std::vector<const void *> raw;
	for (const Variant &arg : p_args) {
		raw.push_back(VariantInternal::get_opaque_pointer(&arg));
	}
	// A Variant result is written as a whole Variant; any other result goes straight into the
	// storage inside outcome.result, which is why that must have its type before the call.
	void *result = return_type == Variant::NIL ? static_cast<void *>(&outcome.result) : VariantInternal::get_opaque_pointer(&outcome.result);
	Variant base = p_base;
	// A static method has no instance, so its base pointer is null and the later comparison of
	// base holds trivially.
	void *raw_base = Variant::is_builtin_method_static(p_type, p_method) ? nullptr : VariantInternal::get_opaque_pointer(&base);
	ErrorCapture capture;
	Variant::get_ptr_builtin_method(p_type, p_method)(raw_base, raw.data(), result, int(raw.size()));
	outcome.reports = capture.count();
	EXPECT_TRUE(base.hash_compare(p_base)) << "the pointer entry changed its base";
	return outcome;
}

// Degenerate bases can give NaN, and hash_compare takes NaN as equal to NaN where a plain float
// comparison would not.
bool same_value(const Variant &p_a, const Variant &p_b) {
	return p_a.get_type() == p_b.get_type() && p_a.hash_compare(p_b);
}

// Runs every method of p_type in the three forms; answers the number of methods.
int check_type(Variant::Type p_type) {
	List<StringName> methods;
	Variant::get_builtin_method_list(p_type, &methods);
	for (const StringName &method : methods) {
		SCOPED_TRACE(text(Variant::get_type_name(p_type)) + "." + text(method));
		const Variant::Type return_type = Variant::get_builtin_method_return_type(p_type, method);
		// Every method runs with two argument sets on two or three bases: for Vector2i, 17 methods
		// x 2 x 3 = 102 rounds of three calls.
		for (bool extreme : { false, true }) {
			std::vector<Variant> args;
			// All declared arguments are passed, so default values play no part here: limit_length
			// gets 0.75, not its default.
			for (int i = 0; i < Variant::get_builtin_method_argument_count(p_type, method); i++) {
				args.push_back(sample_argument(Variant::get_builtin_method_argument_type(p_type, method, i), i, extreme));
			}
			for (const Variant &base : bases_of(p_type)) {
				SCOPED_TRACE("base " + text(base.stringify()) + (extreme ? ", extreme arguments" : ""));
				const Outcome by_name = call_by_name(p_type, base, method, args);
				const Outcome validated = call_validated(p_type, base, method, args);
				const Outcome pointer = call_pointer(p_type, base, method, args);
				// NIL as the declared type leaves the result free, for example nil when nothing is
				// hit.
				if (return_type != Variant::NIL) {
					EXPECT_EQ(by_name.result.get_type(), return_type);
				}
				EXPECT_TRUE(same_value(validated.result, by_name.result)) << text(validated.result.stringify()) << " is not " << text(by_name.result.stringify());
				EXPECT_TRUE(same_value(pointer.result, by_name.result)) << text(pointer.result.stringify()) << " is not " << text(by_name.result.stringify());
				EXPECT_EQ(validated.reports, by_name.reports);
				EXPECT_EQ(pointer.reports, by_name.reports);
			}
		}
	}
	return methods.size();
}

// Each number equals the row count of the type's table in the signature tests, so a new method
// changes both places.
TEST(VariantCallMathForms, VectorMethodsAgreeInEveryForm) {
	EXPECT_EQ(check_type(Variant::VECTOR2), 48);
	EXPECT_EQ(check_type(Variant::VECTOR2I), 17);
	EXPECT_EQ(check_type(Variant::VECTOR3), 48);
	EXPECT_EQ(check_type(Variant::VECTOR3I), 16);
	EXPECT_EQ(check_type(Variant::VECTOR4), 32);
	EXPECT_EQ(check_type(Variant::VECTOR4I), 16);
}

TEST(VariantCallMathForms, RectanglePlaneQuaternionAndColorMethodsAgreeInEveryForm) {
	EXPECT_EQ(check_type(Variant::RECT2), 16);
	EXPECT_EQ(check_type(Variant::RECT2I), 13);
	EXPECT_EQ(check_type(Variant::PLANE), 11);
	EXPECT_EQ(check_type(Variant::QUATERNION), 19);
	EXPECT_EQ(check_type(Variant::COLOR), 26);
}

TEST(VariantCallMathForms, TransformBasisAabbAndProjectionMethodsAgreeInEveryForm) {
	EXPECT_EQ(check_type(Variant::TRANSFORM2D), 21);
	EXPECT_EQ(check_type(Variant::BASIS), 19);
	EXPECT_EQ(check_type(Variant::AABB), 25);
	EXPECT_EQ(check_type(Variant::TRANSFORM3D), 13);
	EXPECT_EQ(check_type(Variant::PROJECTION), 26);
}

} // namespace
} // namespace variant_call_math_forms_test
