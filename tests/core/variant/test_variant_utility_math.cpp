// The math utility functions: one table per family, each case run in the three call forms
// (utility_test::call checks that they agree), then the argument errors of the functions
// that take any value.

#include "tests/core/variant/utility_test_helpers.h"
#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace variant_utility_math_test {
namespace {

// Checks the numeric utility functions against tables of inputs and exact results. Each row goes
// through run_math_cases, which calls the function by name with the helper that covers the call
// forms, then compares type and value. Two tests feed it their rows, one for functions of single
// values and one for interpolation and ranges. The last test has its own table, since failed calls
// need their error fields and leftover result checked instead.
struct MathCase {
	const char *name;
	std::vector<Variant> args;
	Variant expected; // Compared with ==, so NaN matches NaN and the types must agree.
};

void run_math_cases(const std::vector<MathCase> &p_cases) {
	for (const MathCase &c : p_cases) {
		// The trace holds the function name and its arguments, so a failure points to one row
		// among many for the same function.
		std::string trace = c.name;
		for (const Variant &arg : c.args) {
			trace += std::string(" ") + String(arg).utf8().get_data();
		}
		SCOPED_TRACE(trace);
		const Variant value = utility_test::value_of(c.name, c.args);
		EXPECT_EQ(value.get_type(), c.expected.get_type());
		EXPECT_EQ(value, c.expected) << String(value).utf8().get_data();
	}
}

const double UTIL_TEST_PI = 3.141592653589793;
const double UTIL_TEST_INF = INFINITY;

TEST(VariantUtilityMath, ScalarFunctions) {
	// The rows concentrate on edges. posmod cuts 7.9 to 7, so 7 mod 3 is 1, and fposmod takes the
	// sign of the divisor. NaN or 1e19 does not fit an int64_t and gives INT64_MIN. The tolerance
	// of is_equal_approx scales with the first argument, so swapping 1.0 and 1.00001 changes the
	// answer. ease with 0.25 and -2 doubles the input to 0.5, squares it and halves it, giving
	// 0.125.
	run_math_cases({
			{ "asin", { 2 }, UTIL_TEST_PI / 2.0 },
			{ "asin", { -2 }, -UTIL_TEST_PI / 2.0 },
			{ "acos", { -1.5 }, UTIL_TEST_PI },
			{ "acos", { 1.5 }, 0.0 },
			{ "acosh", { 0.5 }, 0.0 },
			{ "atanh", { 1 }, UTIL_TEST_INF },
			{ "atanh", { -3 }, -UTIL_TEST_INF },
			{ "asin", { NAN }, NAN },
			{ "atan2", { 1, 0 }, UTIL_TEST_PI / 2.0 },
			{ "fmod", { -7, 3 }, -1.0 },
			{ "fposmod", { -7, 3 }, 2.0 },
			{ "fposmod", { 7, -3 }, -2.0 },
			{ "posmod", { -7, 3 }, int64_t(2) },
			{ "posmod", { 7.9, 3 }, int64_t(1) },
			{ "posmod", { INT64_MIN, -1 }, int64_t(0) },
			{ "round", { 2.5 }, 3.0 },
			{ "round", { -2.5 }, -3.0 },
			{ "roundi", { -0.5 }, int64_t(-1) },
			{ "floori", { -0.5 }, int64_t(-1) },
			{ "ceili", { -0.5 }, int64_t(0) },
			{ "floori", { NAN }, INT64_MIN },
			{ "floori", { 1e19 }, INT64_MIN },
			{ "floor", { 7 }, 7 },
			{ "floor", { Vector2i(1, 2) }, Vector2i(1, 2) },
			{ "ceil", { Vector3(0.5, -0.5, 1) }, Vector3(1, -0.0f, 1) },
			{ "abs", { INT64_MIN }, INT64_MIN },
			{ "absi", { INT64_MIN }, INT64_MIN },
			{ "abs", { Vector2i(-3, 4) }, Vector2i(3, 4) },
			{ "abs", { Vector4i(INT32_MIN, -1, 0, 1) }, Vector4i(INT32_MIN, 1, 0, 1) },
			{ "sign", { NAN }, 0.0 },
			{ "signi", { -5 }, int64_t(-1) },
			{ "sign", { Vector3(-2, 0, 7) }, Vector3(-1, 0, 1) },
			{ "snapped", { 7, 2.5 }, 7.5 },
			{ "snapped", { 7.4, 2 }, int64_t(8) },
			{ "snapped", { -2.5, 1.0 }, -2.0 },
			{ "snapped", { 5.3, 0.0 }, 5.3 },
			{ "snappedf", { 5.3, 0 }, 5.3 },
			{ "snapped", { Vector2i(2147483647, 5), Vector2i(2, 0) }, Vector2i(INT32_MIN, 5) },
			{ "is_inf", { NAN }, true },
			{ "is_finite", { NAN }, false },
			{ "is_nan", { UTIL_TEST_INF }, false },
			{ "is_zero_approx", { 0.00001 }, false },
			{ "is_zero_approx", { 0.0000099 }, true },
			{ "is_equal_approx", { 1.0, 1.00001 }, false },
			{ "is_equal_approx", { 1.00001, 1.0 }, true },
			{ "is_equal_approx", { UTIL_TEST_INF, UTIL_TEST_INF }, true },
			{ "ease", { 0.5, 2.0 }, 0.25 },
			{ "ease", { 0.25, -2.0 }, 0.125 },
			{ "ease", { 0.3, 0 }, 0.0 },
			{ "ease", { 0.1, 1.0 }, double(0.1f) },
			{ "step_decimals", { 0.05 }, int64_t(2) },
			{ "step_decimals", { 0.9999 }, int64_t(1) },
			{ "step_decimals", { 0.0000000001 }, int64_t(0) },
			{ "pow", { 2, 10 }, 1024.0 },
	});
	// Zero results keep their sign where the rules say so.
	EXPECT_FALSE(std::signbit(double(utility_test::value_of("fposmod", { -6, 3 }))));
	// -0.0 compares equal to 0.0, so the table above cannot see the sign of a zero. signbit can:
	// ceil(-0.5) keeps the minus, while abs and sign drop it.
	EXPECT_TRUE(std::signbit(double(utility_test::value_of("ceil", { -0.5 }))));
	EXPECT_FALSE(std::signbit(double(utility_test::value_of("abs", { -0.0 }))));
	EXPECT_FALSE(std::signbit(double(utility_test::value_of("sign", { -0.0 }))));

	// Created after the table has run, so it counts the reports of the zero divisor alone.
	ErrorCapture errors;
	EXPECT_EQ(utility_test::value_of("posmod", { 7, 0 }), Variant(int64_t(0)));
	EXPECT_EQ(errors.count(), 3u); // Once per form.
	EXPECT_EQ(errors.last().message, "Division by zero in posmod is undefined. Returning 0 as fallback.");
}

TEST(VariantUtilityMath, InterpolationAndRanges) {
	// wrap cuts ints to 32 bits, so 2^32 + 5 becomes 5, while wrapi keeps all 64 bits: 4294967301
	// mod 10 is 1. With reversed bounds, clamp applies the minimum and then the maximum, so 5
	// becomes 10 and then 0, while clampf and clampi stop at 10. On a tie max and min keep the
	// first value with its type, so 3 against 3.0 stays an int. inverse_lerp over an empty range
	// divides by zero, giving 1/0 = infinity or 0/0 = NaN.
	run_math_cases({
			{ "lerp", { 0, 10, 0.5 }, 5.0 },
			{ "lerp", { Color(0, 0, 0, 0), Color(1, 1, 1, 1), 0.5 }, Color(0.5f, 0.5f, 0.5f, 0.5f) },
			{ "lerp", { Vector2(), Vector2(2, 4), "0.5" }, Vector2(1, 2) },
			{ "lerpf", { 1, 3, 0.25 }, 1.5 },
			{ "inverse_lerp", { 2, 2, 3 }, UTIL_TEST_INF },
			{ "inverse_lerp", { 2, 2, 2 }, NAN },
			{ "remap", { 5, 0, 10, 0, 100 }, 50.0 },
			{ "wrap", { 5, 0, 3 }, int64_t(2) },
			{ "wrap", { 5, 0.0, 3 }, 2.0 },
			{ "wrap", { (int64_t(1) << 32) + 5, 0, 10 }, int64_t(5) },
			{ "wrapi", { (int64_t(1) << 32) + 5, 0, 10 }, int64_t(1) },
			{ "wrapi", { INT64_MIN, 0, -1 }, int64_t(0) },
			{ "nearest_po2", { 0 }, int64_t(0) },
			{ "nearest_po2", { -5 }, int64_t(0) },
			{ "nearest_po2", { 5 }, int64_t(8) },
			{ "nearest_po2", { (int64_t(1) << 62) + 1 }, INT64_MIN },
			{ "max", { 1, 2.5, 2 }, 2.5 },
			{ "max", { 3, 3.0 }, 3 },
			{ "min", { 2.0, 2 }, 2.0 },
			{ "maxf", { NAN, 1.0 }, 1.0 },
			{ "clamp", { 5, 10, 0 }, 0 },
			{ "clampf", { 5, 10, 0 }, 10.0 },
			{ "clampi", { 5, 10, 0 }, int64_t(10) },
			{ "clamp", { 0, 1.5, 3 }, 1.5 },
			{ "clamp", { 5, 1.5, 3 }, 3 },
			{ "deg_to_rad", { 180 }, UTIL_TEST_PI },
			{ "pingpong", { 3, 2 }, 1.0 },
			{ "pingpong", { 3, 0 }, 0.0 },
			{ "move_toward", { 0, 10, 3 }, 3.0 },
			{ "smoothstep", { 0, 1, 0.5 }, 0.5 },
	});
}

TEST(VariantUtilityMath, AnyValueFunctionsReportBadArguments) {
	using Error = Callable::CallError;
	struct Case {
		const char *name;
		std::vector<Variant> args;
		Error::Error error;
		// Index of the argument at fault, counted from 0. -1 means that the index is not checked,
		// as for a wrong count.
		int32_t argument;
		// Holds a type for an invalid argument but a number of arguments for a wrong count, so max
		// without arguments expects 2. NIL is used where several types would do.
		int32_t expected;
		Variant value;
	};
	// Where several types are allowed, the error has no single type to name, so the explanation
	// comes back as the function's result.
	const char *x_message = "Argument \"x\" must be \"int\", \"float\", \"Vector2\", \"Vector2i\", \"Vector3\", \"Vector3i\", \"Vector4\", or \"Vector4i\".";
	// An earlier argument often sets the type for the rest. snapped with a Vector2 wants a Vector2
	// step, and lerp from 1 wants an int, so 2.5 is refused as argument 1. Those rows name the
	// wanted type and leave the result nil.
	const Case cases[] = {
		{ "floor", { "1.5" }, Error::CALL_ERROR_INVALID_ARGUMENT, 0, Variant::NIL, x_message },
		{ "abs", { true }, Error::CALL_ERROR_INVALID_ARGUMENT, 0, Variant::NIL, x_message },
		{ "sign", { Variant() }, Error::CALL_ERROR_INVALID_ARGUMENT, 0, Variant::NIL, x_message },
		{ "snapped", { Vector2(1, 2), 0.5 }, Error::CALL_ERROR_INVALID_ARGUMENT, 1, Variant::VECTOR2, Variant() },
		{ "snapped", { 1, "x" }, Error::CALL_ERROR_INVALID_ARGUMENT, 1, Variant::NIL, "Argument \"step\" must be \"int\" or \"float\"." },
		{ "lerp", { "a", 1, 0.5 }, Error::CALL_ERROR_INVALID_ARGUMENT, 0, Variant::NIL, "Argument \"from\" must be \"int\", \"float\", \"Vector2\", \"Vector3\", \"Vector4\", \"Color\", \"Quaternion\", \"Basis\", \"Transform2D\", or \"Transform3D\"." },
		{ "lerp", { 1, 2.5, 0.5 }, Error::CALL_ERROR_INVALID_ARGUMENT, 1, Variant::INT, Variant() },
		{ "lerp", { Vector2i(), Vector2i(), 0.5 }, Error::CALL_ERROR_INVALID_ARGUMENT, 0, Variant::NIL, "Argument \"from\" must be \"int\", \"float\", \"Vector2\", \"Vector3\", \"Vector4\", \"Color\", \"Quaternion\", \"Basis\", \"Transform2D\", or \"Transform3D\"." },
		{ "wrap", { true, 0, 1 }, Error::CALL_ERROR_INVALID_ARGUMENT, 0, Variant::FLOAT, Variant() },
		{ "wrap", { 1, 0, "x" }, Error::CALL_ERROR_INVALID_ARGUMENT, 2, Variant::INT, Variant() },
		{ "max", {}, Error::CALL_ERROR_TOO_FEW_ARGUMENTS, -1, 2, Variant() },
		{ "max", { 1, "x" }, Error::CALL_ERROR_INVALID_ARGUMENT, 1, Variant::FLOAT, Variant() },
		{ "clamp", { 1, "x", 2 }, Error::CALL_ERROR_INVALID_ARGUMENT, 1, Variant::INT, Variant() },
		{ "clamp", { 1, 0, "x" }, Error::CALL_ERROR_INVALID_ARGUMENT, 2, Variant::INT, Variant() },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		// No row expects "old" back, so a failed call has to replace the earlier result with nil
		// or with the message.
		const utility_test::Outcome outcome = utility_test::call(c.name, c.args, "old");
		EXPECT_EQ(outcome.error.error, c.error);
		if (c.argument >= 0) {
			EXPECT_EQ(outcome.error.argument, c.argument);
		}
		EXPECT_EQ(outcome.error.expected, c.expected);
		EXPECT_EQ(outcome.value, c.value);
	}
}

} // namespace
} // namespace variant_utility_math_test
