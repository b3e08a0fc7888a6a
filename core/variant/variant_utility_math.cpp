// The math utility functions: scalar functions, rounding and snapping over numbers and
// vectors, interpolation, wrapping and clamping, in registration order.
//
// Most bodies forward to Math (core/math/math_funcs.h), which fixes their formulas; what lives
// here is the dispatch of the functions that take any value (`abs`, `floor`, `lerp`, `max`,
// `clamp` ...) on the argument types, and their argument errors.

#include "core/variant/variant_utility.h"

#include <cmath>

namespace {

// Returned as the result itself when x has an unsupported type, next to the error code, because
// r_error.expected has room for one type and eight are accepted. Keep the list in step with the
// cases of the switches that return it.
const char *const UTIL_X_TYPES_MESSAGE = "Argument \"x\" must be \"int\", \"float\", \"Vector2\", \"Vector2i\", \"Vector3\", \"Vector3i\", \"Vector4\", or \"Vector4i\".";

// Fills in the error but does not leave the caller, which must return right after. Argument
// positions count from 0. Callers pass NIL as the expected type where several types would do, and
// explain in a returned text or not at all.
void util_invalid_argument(Callable::CallError &r_error, int32_t p_argument, int32_t p_expected) {
	r_error.error = Callable::CallError::CALL_ERROR_INVALID_ARGUMENT;
	r_error.argument = p_argument;
	r_error.expected = p_expected;
}

int64_t util_abs_int(int64_t p_x) {
	// The most negative value has no opposite and comes back unchanged.
	return p_x < 0 ? int64_t(0 - uint64_t(p_x)) : p_x;
}
// The 32-bit form, for the components of integer vectors. Negating through unsigned avoids signed
// overflow: -5 gives 5, and -2147483648, whose opposite does not fit, stays -2147483648.
int32_t util_abs_int32(int32_t p_x) {
	return p_x < 0 ? int32_t(0 - uint32_t(p_x)) : p_x;
}

template <typename T>
T util_sign_of(T p_x) {
	// Both comparisons are false for zero and for NaN, so either gives 0; a negative zero comes
	// back as plain 0.
	return p_x > T(0) ? T(1) : (p_x < T(0) ? T(-1) : T(0));
}

// floor, ceil and round of any number or vector: integers are whole already, floats and
// float vectors go through the given rounding.
template <double (*Scalar)(double), Vector2 (Vector2::*Of2)() const, Vector3 (Vector3::*Of3)() const, Vector4 (Vector4::*Of4)() const>
Variant util_to_whole(Callable::CallError &r_error, const Variant &p_x) {
	// The result keeps the type of the argument: an integer or integer vector is returned
	// untouched, and a float stays a float even though it is now whole. Types not listed, bool and
	// String among them, are refused and not converted.
	switch (p_x.get_type()) {
		case Variant::INT:
		case Variant::VECTOR2I:
		case Variant::VECTOR3I:
		case Variant::VECTOR4I:
			return p_x;
		case Variant::FLOAT:
			return Scalar(double(p_x));
		case Variant::VECTOR2:
			return (Vector2(p_x).*Of2)();
		case Variant::VECTOR3:
			return (Vector3(p_x).*Of3)();
		case Variant::VECTOR4:
			return (Vector4(p_x).*Of4)();
		default:
			util_invalid_argument(r_error, 0, Variant::NIL);
			// The text becomes the Variant result; a caller that looks at the value without
			// checking r_error would take it for an ordinary string.
			return UTIL_X_TYPES_MESSAGE;
	}
}

// These three wrappers give util_to_whole() functions of exactly the type double(double), which
// its template parameter demands; the standard names may be overloaded and would then have no
// single address.
double util_floor(double p_x) {
	return ::floor(p_x);
}
double util_ceil(double p_x) {
	return ::ceil(p_x);
}
double util_round(double p_x) {
	// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
	return ::round(p_x);
}

// Static methods without state, registered one by one at the end. Many share a name with a C
// library function, and inside the struct the bare name finds the method, so the bodies must write
// Math:: or :: in front; a plain floor(p_x) in floorf() would mean the method above it.
struct VariantUtilityMath {
	static double sin(double p_x) { return Math::sin(p_x); }
	static double cos(double p_x) { return Math::cos(p_x); }
	static double tan(double p_x) { return Math::tan(p_x); }
	static double sinh(double p_x) { return Math::sinh(p_x); }
	static double cosh(double p_x) { return Math::cosh(p_x); }
	static double tanh(double p_x) { return Math::tanh(p_x); }
	static double asin(double p_x) { return Math::asin(p_x); }
	static double acos(double p_x) { return Math::acos(p_x); }
	static double atan(double p_x) { return Math::atan(p_x); }
	static double atan2(double p_y, double p_x) { return Math::atan2(p_y, p_x); }
	static double asinh(double p_x) { return Math::asinh(p_x); }
	static double acosh(double p_x) { return Math::acosh(p_x); }
	static double atanh(double p_x) { return Math::atanh(p_x); }
	static double sqrt(double p_x) { return Math::sqrt(p_x); }
	static double fmod(double p_x, double p_y) { return Math::fmod(p_x, p_y); }
	static double fposmod(double p_x, double p_y) { return Math::fposmod(p_x, p_y); }
	static int64_t posmod(int64_t p_x, int64_t p_y) { return Math::posmod(p_x, p_y); }

	// The form for any value, which keeps the type it is given. floorf() and floori() below take a
	// double and fix the result type: for 2.7, floor and floorf give the float 2.0 and floori the
	// integer 2. ceil and round follow the same pattern.
	static Variant floor(Callable::CallError &r_error, const Variant &p_x) {
		return util_to_whole<&util_floor, &Vector2::floor, &Vector3::floor, &Vector4::floor>(r_error, p_x);
	}
	static double floorf(double p_x) { return ::floor(p_x); }
	// The value is whole before it is converted, so the direction of rounding is settled by
	// ::floor and not by the conversion: -2.5 gives -3.
	static int64_t floori(double p_x) { return Math::float_to_int64(::floor(p_x)); }
	static Variant ceil(Callable::CallError &r_error, const Variant &p_x) {
		return util_to_whole<&util_ceil, &Vector2::ceil, &Vector3::ceil, &Vector4::ceil>(r_error, p_x);
	}
	static double ceilf(double p_x) { return ::ceil(p_x); }
	static int64_t ceili(double p_x) { return Math::float_to_int64(::ceil(p_x)); }
	static Variant round(Callable::CallError &r_error, const Variant &p_x) {
		return util_to_whole<&util_round, &Vector2::round, &Vector3::round, &Vector4::round>(r_error, p_x);
	}
	static double roundf(double p_x) { return ::round(p_x); }
	static int64_t roundi(double p_x) { return Math::float_to_int64(::round(p_x)); }
	// Unlike floor(), this has work to do for integers too. Integer vectors are handled component
	// by component with util_abs_int32(), so that the lowest value has a defined result; float
	// vectors use their own abs().
	static Variant abs(Callable::CallError &r_error, const Variant &p_x) {
		switch (p_x.get_type()) {
			case Variant::INT:
				return util_abs_int(int64_t(p_x));
			case Variant::FLOAT:
				return ::fabs(double(p_x));
			case Variant::VECTOR2:
				return Vector2(p_x).abs();
			case Variant::VECTOR2I: {
				const Vector2i v = p_x;
				return Vector2i(util_abs_int32(v.x), util_abs_int32(v.y));
			}
			case Variant::VECTOR3:
				return Vector3(p_x).abs();
			case Variant::VECTOR3I: {
				const Vector3i v = p_x;
				return Vector3i(util_abs_int32(v.x), util_abs_int32(v.y), util_abs_int32(v.z));
			}
			case Variant::VECTOR4:
				return Vector4(p_x).abs();
			case Variant::VECTOR4I: {
				const Vector4i v = p_x;
				return Vector4i(util_abs_int32(v.x), util_abs_int32(v.y), util_abs_int32(v.z), util_abs_int32(v.w));
			}
			default:
				util_invalid_argument(r_error, 0, Variant::NIL);
				return UTIL_X_TYPES_MESSAGE;
		}
	}
	static double absf(double p_x) { return ::fabs(p_x); }
	static int64_t absi(int64_t p_x) { return util_abs_int(p_x); }
	// The type is kept: an integer gives -1, 0 or 1, a float -1.0, 0.0 or 1.0, and a vector the
	// signs of its components.
	static Variant sign(Callable::CallError &r_error, const Variant &p_x) {
		switch (p_x.get_type()) {
			case Variant::INT:
				return util_sign_of<int64_t>(int64_t(p_x));
			case Variant::FLOAT:
				return util_sign_of<double>(double(p_x));
			case Variant::VECTOR2:
				return Vector2(p_x).sign();
			case Variant::VECTOR2I:
				return Vector2i(p_x).sign();
			case Variant::VECTOR3:
				return Vector3(p_x).sign();
			case Variant::VECTOR3I:
				return Vector3i(p_x).sign();
			case Variant::VECTOR4:
				return Vector4(p_x).sign();
			case Variant::VECTOR4I:
				return Vector4i(p_x).sign();
			default:
				util_invalid_argument(r_error, 0, Variant::NIL);
				return UTIL_X_TYPES_MESSAGE;
		}
	}
	static double signf(double p_x) { return util_sign_of<double>(p_x); }
	static int64_t signi(int64_t p_x) { return util_sign_of<int64_t>(p_x); }

	// Checks x first, then whether step fits it, then computes by the type of step. Numbers may
	// mix int and float; a vector needs a step of exactly its own type.
	static Variant snapped(Callable::CallError &r_error, const Variant &p_x, const Variant &p_step) {
		const Variant::Type x_type = p_x.get_type();
		switch (x_type) {
			case Variant::INT:
			case Variant::FLOAT:
			case Variant::VECTOR2:
			case Variant::VECTOR2I:
			case Variant::VECTOR3:
			case Variant::VECTOR3I:
			case Variant::VECTOR4:
			case Variant::VECTOR4I:
				break;
			default:
				util_invalid_argument(r_error, 0, Variant::NIL);
				return UTIL_X_TYPES_MESSAGE;
		}
		const Variant::Type step_type = p_step.get_type();
		if (step_type != x_type) {
			const bool x_number = x_type == Variant::INT || x_type == Variant::FLOAT;
			const bool step_number = step_type == Variant::INT || step_type == Variant::FLOAT;
			// A number with a step that is no number: two types would be accepted, so the expected
			// type is NIL and a text names them.
			if (x_number && !step_number) {
				util_invalid_argument(r_error, 1, Variant::NIL);
				return "Argument \"step\" must be \"int\" or \"float\".";
			}
			// For a vector one type alone is right, so it goes into the error and the result is
			// nil without a text.
			if (!x_number) {
				util_invalid_argument(r_error, 1, x_type);
				return Variant();
			}
		}
		r_error.error = Callable::CallError::CALL_OK;
		// Switches on step and not on x: for vectors they are equal by now, and for numbers step
		// decides the result. An int x with step 0.5 gives a float, and a float x with step 2
		// gives an int.
		switch (step_type) {
			case Variant::INT:
				return Math::float_to_int64(Math::snapped(double(p_x), double(int64_t(p_step))));
			case Variant::FLOAT:
				return Math::snapped(double(p_x), double(p_step));
			case Variant::VECTOR2:
				return Vector2(p_x).snapped(Vector2(p_step));
			case Variant::VECTOR2I:
				return Vector2i(p_x).snapped(Vector2i(p_step));
			case Variant::VECTOR3:
				return Vector3(p_x).snapped(Vector3(p_step));
			case Variant::VECTOR3I:
				return Vector3i(p_x).snapped(Vector3i(p_step));
			case Variant::VECTOR4:
				return Vector4(p_x).snapped(Vector4(p_step));
			// VECTOR4I is the one type left here, as the checks above have turned away the rest.
			default:
				return Vector4i(p_x).snapped(Vector4i(p_step));
		}
	}
	static double snappedf(double p_x, double p_step) { return Math::snapped(p_x, p_step); }
	static int64_t snappedi(double p_x, int64_t p_step) { return Math::float_to_int64(Math::snapped(p_x, double(p_step))); }
	static double pow(double p_base, double p_exp) { return Math::pow(p_base, p_exp); }
	static double log(double p_x) { return Math::log(p_x); }
	static double exp(double p_x) { return Math::exp(p_x); }
	static bool is_nan(double p_x) { return Math::is_nan(p_x); }
	static bool is_inf(double p_x) { return Math::is_inf(p_x); }
	static bool is_equal_approx(double p_a, double p_b) { return Math::is_equal_approx(p_a, p_b); }
	static bool is_zero_approx(double p_x) { return Math::is_zero_approx(p_x); }
	static bool is_finite(double p_x) { return Math::is_finite(p_x); }
	// The parameters are float, so arguments are cut to single precision before the computation in
	// double: 0.1 arrives as about 0.1000000015. step_decimals() takes its step the same way.
	static double ease(float p_x, float p_curve) { return Math::ease(double(p_x), double(p_curve)); }
	static int64_t step_decimals(float p_step) { return Math::step_decimals(double(p_step)); }

	// --- Interpolation and ranges ---

	static Variant lerp(Callable::CallError &r_error, const Variant &p_from, const Variant &p_to, UtilWeight p_weight) {
		// The type of from rules the whole call: it must be one that can be blended, and to must
		// match it. Integer vectors are not among them, though int is.
		const Variant::Type type = p_from.get_type();
		switch (type) {
			case Variant::INT:
			case Variant::FLOAT:
			case Variant::VECTOR2:
			case Variant::VECTOR3:
			case Variant::VECTOR4:
			case Variant::COLOR:
			case Variant::QUATERNION:
			case Variant::BASIS:
			case Variant::TRANSFORM2D:
			case Variant::TRANSFORM3D:
				break;
			default:
				util_invalid_argument(r_error, 0, Variant::NIL);
				return "Argument \"from\" must be \"int\", \"float\", \"Vector2\", \"Vector3\", \"Vector4\", \"Color\", \"Quaternion\", \"Basis\", \"Transform2D\", or \"Transform3D\".";
		}
		// Stricter than snapped(): int and float do not mix here, so lerp(1, 2.5, 0.5) is refused
		// with the type of from as the expected one. lerpf() takes both ends as doubles.
		if (p_to.get_type() != type) {
			util_invalid_argument(r_error, 1, type);
			return Variant();
		}
		r_error.error = Callable::CallError::CALL_OK;
		const double w = p_weight.value;
		// The vector, color, rotation and transform cases take the weight in single precision; the
		// number case keeps the double.
		const float w32 = float(w);
		switch (type) {
			case Variant::INT:
			case Variant::FLOAT:
				// Two ints are blended as doubles and the result is a float: from 1 to 4 with
				// weight 0.5 gives 2.5, not a whole number.
				return Math::lerp(double(p_from), double(p_to), w);
			case Variant::VECTOR2:
				return Vector2(p_from).lerp(Vector2(p_to), w32);
			case Variant::VECTOR3:
				return Vector3(p_from).lerp(Vector3(p_to), w32);
			case Variant::VECTOR4:
				return Vector4(p_from).lerp(Vector4(p_to), w32);
			case Variant::COLOR:
				return Color(p_from).lerp(Color(p_to), w32);
			case Variant::QUATERNION:
				// Rotations use slerp() and transforms interpolate_with(), in place of the lerp()
				// of the other cases.
				return Quaternion(p_from).slerp(Quaternion(p_to), w32);
			case Variant::BASIS:
				return Basis(p_from).slerp(Basis(p_to), w32);
			case Variant::TRANSFORM2D:
				return Transform2D(p_from).interpolate_with(Transform2D(p_to), w32);
			default:
				return Transform3D(p_from).interpolate_with(Transform3D(p_to), w32);
		}
	}
	static double lerpf(double p_from, double p_to, double p_weight) { return Math::lerp(p_from, p_to, p_weight); }
	// The two ends come first and their outer neighbours pre and post after them, not in order
	// along the curve. All parameters are doubles, so a swapped pair would compile without
	// complaint; the names given at registration follow the same order.
	static double cubic_interpolate(double p_from, double p_to, double p_pre, double p_post, double p_weight) {
		return Math::cubic_interpolate(p_from, p_to, p_pre, p_post, p_weight);
	}
	static double cubic_interpolate_angle(double p_from, double p_to, double p_pre, double p_post, double p_weight) {
		return Math::cubic_interpolate_angle(p_from, p_to, p_pre, p_post, p_weight);
	}
	// Adds times for to, pre and post, in that order; from has none of its own.
	static double cubic_interpolate_in_time(double p_from, double p_to, double p_pre, double p_post, double p_weight, double p_to_t, double p_pre_t, double p_post_t) {
		return Math::cubic_interpolate_in_time(p_from, p_to, p_pre, p_post, p_weight, p_to_t, p_pre_t, p_post_t);
	}
	static double cubic_interpolate_angle_in_time(double p_from, double p_to, double p_pre, double p_post, double p_weight, double p_to_t, double p_pre_t, double p_post_t) {
		return Math::cubic_interpolate_angle_in_time(p_from, p_to, p_pre, p_post, p_weight, p_to_t, p_pre_t, p_post_t);
	}
	// Here the points do run along the curve, from start through both controls to end, unlike in
	// the cubic functions above.
	static double bezier_interpolate(double p_start, double p_control_1, double p_control_2, double p_end, double p_t) {
		return Math::bezier_interpolate(p_start, p_control_1, p_control_2, p_end, p_t);
	}
	static double bezier_derivative(double p_start, double p_control_1, double p_control_2, double p_end, double p_t) {
		return Math::bezier_derivative(p_start, p_control_1, p_control_2, p_end, p_t);
	}
	static double angle_difference(double p_from, double p_to) { return Math::angle_difference(p_from, p_to); }
	static double lerp_angle(double p_from, double p_to, double p_weight) { return Math::lerp_angle(p_from, p_to, p_weight); }
	static double inverse_lerp(double p_from, double p_to, double p_weight) { return Math::inverse_lerp(p_from, p_to, p_weight); }
	static double remap(double p_value, double p_istart, double p_istop, double p_ostart, double p_ostop) {
		return Math::remap(p_value, p_istart, p_istop, p_ostart, p_ostop);
	}
	// The value to place comes last, after the two edges, whereas remap() and wrap() take theirs
	// first.
	static double smoothstep(double p_from, double p_to, double p_x) { return Math::smoothstep(p_from, p_to, p_x); }
	static double move_toward(double p_from, double p_to, double p_delta) { return Math::move_toward(p_from, p_to, p_delta); }
	static double rotate_toward(double p_from, double p_to, double p_delta) { return Math::rotate_toward(p_from, p_to, p_delta); }
	static double deg_to_rad(double p_deg) { return Math::deg_to_rad(p_deg); }
	static double rad_to_deg(double p_rad) { return Math::rad_to_deg(p_rad); }
	static double linear_to_db(double p_linear) { return Math::linear_to_db(p_linear); }
	static double db_to_linear(double p_db) { return Math::db_to_linear(p_db); }

	static Variant wrap(Callable::CallError &r_error, const Variant &p_value, const Variant &p_min, const Variant &p_max) {
		const Variant::Type type = p_value.get_type();
		if (type != Variant::INT && type != Variant::FLOAT) {
			// Int would do as well, but the error has room for one type and names float.
			util_invalid_argument(r_error, 0, Variant::FLOAT);
			return Variant();
		}
		const Variant *bounds[2] = { &p_min, &p_max };
		for (int32_t i = 0; i < 2; i++) {
			const Variant::Type bound_type = bounds[i]->get_type();
			if (bound_type != Variant::INT && bound_type != Variant::FLOAT) {
				// Bounds are arguments 1 and 2, hence i + 1. The expected type is that of the
				// value, though either number type passes the test.
				util_invalid_argument(r_error, i + 1, type);
				return Variant();
			}
		}
		r_error.error = Callable::CallError::CALL_OK;
		// The integer path needs all three to be ints; one float among them moves the whole call
		// to wrapf() and makes the result a float.
		if (type == Variant::INT && p_min.get_type() == Variant::INT && p_max.get_type() == Variant::INT) {
			// This path works on 32-bit numbers, each read as int32_t and then widened for
			// Math::wrapi; the typed wrapi() below passes its 64-bit arguments on as they are.
			return Math::wrapi(int64_t(int32_t(p_value)), int64_t(int32_t(p_min)), int64_t(int32_t(p_max)));
		}
		return Math::wrapf(double(p_value), double(p_min), double(p_max));
	}
	static int64_t wrapi(int64_t p_value, int64_t p_min, int64_t p_max) { return Math::wrapi(p_value, p_min, p_max); }
	static double wrapf(double p_value, double p_min, double p_max) { return Math::wrapf(p_value, p_min, p_max); }

	// max and min: the running value is replaced when the operator (< for max, > for min)
	// says so; ints and floats mix and the winner keeps its own type.
	static Variant extreme(const Variant **p_args, int p_argcount, Callable::CallError &r_error, Variant::Operator p_op) {
		// Tests for the same minimum of 2 that the registrations of max and min give. Here
		// expected is a count, not a type.
		if (p_argcount < 2) {
			r_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
			r_error.expected = 2;
			return Variant();
		}
		Variant base = *p_args[0];
		// Starts at 0 although base already holds the first argument, so that its type is checked
		// like the others; the continue then skips comparing it with itself.
		for (int i = 0; i < p_argcount; i++) {
			const Variant::Type type = p_args[i]->get_type();
			if (type != Variant::INT && type != Variant::FLOAT) {
				util_invalid_argument(r_error, i, Variant::FLOAT);
				return Variant();
			}
			if (i == 0) {
				continue;
			}
			bool valid = false;
			Variant outcome;
			// Asks "base op candidate". For max(1, 2.5, 2): 1 < 2.5 holds, so base becomes 2.5;
			// 2.5 < 2 does not, so the float 2.5 is returned. Both operators are strict, so among
			// equals the earlier argument stays: max(2, 2.0) gives the int 2.
			Variant::evaluate(p_op, base, *p_args[i], outcome, valid);
			if (!valid) {
				util_invalid_argument(r_error, i, base.get_type());
				return Variant();
			}
			if (outcome.booleanize()) {
				base = *p_args[i];
			}
		}
		r_error.error = Callable::CallError::CALL_OK;
		return base;
	}
	static Variant max(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
		// OP_LESS is right for max: the running value is replaced when it is less than the
		// candidate. min mirrors this with OP_GREATER.
		return extreme(p_args, p_argcount, r_error, Variant::OP_LESS);
	}
	static int64_t maxi(int64_t p_a, int64_t p_b) { return p_a > p_b ? p_a : p_b; }
	// A comparison with NaN is false, which selects p_b: maxf(NaN, 1) gives 1, while maxf(1, NaN)
	// gives NaN. minf() behaves alike.
	static double maxf(double p_a, double p_b) { return p_a > p_b ? p_a : p_b; }
	static Variant min(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
		return extreme(p_args, p_argcount, r_error, Variant::OP_GREATER);
	}
	static int64_t mini(int64_t p_a, int64_t p_b) { return p_a < p_b ? p_a : p_b; }
	static double minf(double p_a, double p_b) { return p_a < p_b ? p_a : p_b; }

	// No types are checked up front: whatever the two operators can compare is accepted, and the
	// result has the type of the argument that wins. clamp(5, 0, 3.5) gives the float 3.5.
	static Variant clamp(Callable::CallError &r_error, const Variant &p_value, const Variant &p_min, const Variant &p_max) {
		Variant value = p_value;
		bool valid = false;
		Variant outcome;
		Variant::evaluate(Variant::OP_LESS, value, p_min, outcome, valid);
		if (!valid) {
			util_invalid_argument(r_error, 1, value.get_type());
			return Variant();
		}
		if (outcome.booleanize()) {
			value = p_min;
		}
		// Compares the value as it stands after the lower bound was applied, so the upper bound
		// has the last word when the two are crossed: clamp(5, 10, 3) first becomes 10, then 3.
		Variant::evaluate(Variant::OP_GREATER, value, p_max, outcome, valid);
		if (!valid) {
			// The value may be p_min by now, so the expected type reported is that of the running
			// value and not necessarily of p_value.
			util_invalid_argument(r_error, 2, value.get_type());
			return Variant();
		}
		if (outcome.booleanize()) {
			value = p_max;
		}
		r_error.error = Callable::CallError::CALL_OK;
		return value;
	}
	// Returns as soon as the lower bound applies, so with crossed bounds the lower one wins:
	// clampi(5, 10, 3) gives 10, where clamp() gives 3. clampf() follows this order too.
	static int64_t clampi(int64_t p_value, int64_t p_min, int64_t p_max) { return p_value < p_min ? p_min : (p_value > p_max ? p_max : p_value); }
	// A NaN value fails both comparisons and is returned as it is.
	static double clampf(double p_value, double p_min, double p_max) { return p_min > p_value ? p_min : (p_max < p_value ? p_max : p_value); }
	// Negative values, as huge unsigned ones, have no power of two above them: 0.
	static int64_t nearest_po2(int64_t p_value) { return int64_t(next_power_of_2(uint64_t(p_value))); }
	static double pingpong(double p_value, double p_length) { return Math::pingpong(p_value, p_length); }
};

} // namespace

namespace variant_utility_internal {

// Both macros publish the method's own name and take the parameter names as strings, which need
// not equal the C++ names (linear_to_db publishes "lin"). They differ in the wrapper: the _ERR
// form is for bodies that take a CallError first.
#define VEXON_UTIL_MATH(m_name, ...) register_utility<VEXON_UTIL_FN(VariantUtilityMath::m_name)>(#m_name, { __VA_ARGS__ }, Variant::UTILITY_MATH)
#define VEXON_UTIL_MATH_ERR(m_name, ...) register_utility<VEXON_UTIL_FN_ERR(VariantUtilityMath::m_name)>(#m_name, { __VA_ARGS__ }, Variant::UTILITY_MATH)

// One call per function, in registration order. A new function also needs a row in
// utility_constness, or constant calls refuse it as unclassified.
void register_math_utility_functions() {
	VEXON_UTIL_MATH(sin, "angle_rad");
	VEXON_UTIL_MATH(cos, "angle_rad");
	VEXON_UTIL_MATH(tan, "angle_rad");
	VEXON_UTIL_MATH(sinh, "x");
	VEXON_UTIL_MATH(cosh, "x");
	VEXON_UTIL_MATH(tanh, "x");
	VEXON_UTIL_MATH(asin, "x");
	VEXON_UTIL_MATH(acos, "x");
	VEXON_UTIL_MATH(atan, "x");
	VEXON_UTIL_MATH(atan2, "y", "x");
	VEXON_UTIL_MATH(asinh, "x");
	VEXON_UTIL_MATH(acosh, "x");
	VEXON_UTIL_MATH(atanh, "x");
	VEXON_UTIL_MATH(sqrt, "x");
	VEXON_UTIL_MATH(fmod, "x", "y");
	VEXON_UTIL_MATH(fposmod, "x", "y");
	VEXON_UTIL_MATH(posmod, "x", "y");
	// The form for any value can fail on a type and needs the _ERR macro; its f and i variants
	// have typed parameters and no error to report, so they use the plain one.
	VEXON_UTIL_MATH_ERR(floor, "x");
	VEXON_UTIL_MATH(floorf, "x");
	VEXON_UTIL_MATH(floori, "x");
	VEXON_UTIL_MATH_ERR(ceil, "x");
	VEXON_UTIL_MATH(ceilf, "x");
	VEXON_UTIL_MATH(ceili, "x");
	VEXON_UTIL_MATH_ERR(round, "x");
	VEXON_UTIL_MATH(roundf, "x");
	VEXON_UTIL_MATH(roundi, "x");
	VEXON_UTIL_MATH_ERR(abs, "x");
	VEXON_UTIL_MATH(absf, "x");
	VEXON_UTIL_MATH(absi, "x");
	VEXON_UTIL_MATH_ERR(sign, "x");
	VEXON_UTIL_MATH(signf, "x");
	VEXON_UTIL_MATH(signi, "x");
	VEXON_UTIL_MATH_ERR(snapped, "x", "step");
	VEXON_UTIL_MATH(snappedf, "x", "step");
	VEXON_UTIL_MATH(snappedi, "x", "step");
	VEXON_UTIL_MATH(pow, "base", "exp");
	VEXON_UTIL_MATH(log, "x");
	VEXON_UTIL_MATH(exp, "x");
	VEXON_UTIL_MATH(is_nan, "x");
	VEXON_UTIL_MATH(is_inf, "x");
	VEXON_UTIL_MATH(is_equal_approx, "a", "b");
	VEXON_UTIL_MATH(is_zero_approx, "x");
	VEXON_UTIL_MATH(is_finite, "x");
	VEXON_UTIL_MATH(ease, "x", "curve");
	VEXON_UTIL_MATH(step_decimals, "x");
	VEXON_UTIL_MATH_ERR(lerp, "from", "to", "weight");
	VEXON_UTIL_MATH(lerpf, "from", "to", "weight");
	VEXON_UTIL_MATH(cubic_interpolate, "from", "to", "pre", "post", "weight");
	VEXON_UTIL_MATH(cubic_interpolate_angle, "from", "to", "pre", "post", "weight");
	VEXON_UTIL_MATH(cubic_interpolate_in_time, "from", "to", "pre", "post", "weight", "to_t", "pre_t", "post_t");
	VEXON_UTIL_MATH(cubic_interpolate_angle_in_time, "from", "to", "pre", "post", "weight", "to_t", "pre_t", "post_t");
	VEXON_UTIL_MATH(bezier_interpolate, "start", "control_1", "control_2", "end", "t");
	VEXON_UTIL_MATH(bezier_derivative, "start", "control_1", "control_2", "end", "t");
	VEXON_UTIL_MATH(angle_difference, "from", "to");
	VEXON_UTIL_MATH(lerp_angle, "from", "to", "weight");
	VEXON_UTIL_MATH(inverse_lerp, "from", "to", "weight");
	VEXON_UTIL_MATH(remap, "value", "istart", "istop", "ostart", "ostop");
	VEXON_UTIL_MATH(smoothstep, "from", "to", "x");
	VEXON_UTIL_MATH(move_toward, "from", "to", "delta");
	VEXON_UTIL_MATH(rotate_toward, "from", "to", "delta");
	VEXON_UTIL_MATH(deg_to_rad, "deg");
	VEXON_UTIL_MATH(rad_to_deg, "rad");
	VEXON_UTIL_MATH(linear_to_db, "lin");
	VEXON_UTIL_MATH(db_to_linear, "db");
	VEXON_UTIL_MATH_ERR(wrap, "value", "min", "max");
	VEXON_UTIL_MATH(wrapi, "value", "min", "max");
	VEXON_UTIL_MATH(wrapf, "value", "min", "max");
	// max and min take an argument array and go through UtilVararg without parameter names. The 2
	// repeats the minimum tested in extreme(); change them together.
	register_utility<UtilVararg<Variant, &VariantUtilityMath::max, 2>>("max", {}, Variant::UTILITY_MATH);
	VEXON_UTIL_MATH(maxi, "a", "b");
	VEXON_UTIL_MATH(maxf, "a", "b");
	register_utility<UtilVararg<Variant, &VariantUtilityMath::min, 2>>("min", {}, Variant::UTILITY_MATH);
	VEXON_UTIL_MATH(mini, "a", "b");
	VEXON_UTIL_MATH(minf, "a", "b");
	VEXON_UTIL_MATH_ERR(clamp, "value", "min", "max");
	VEXON_UTIL_MATH(clampi, "value", "min", "max");
	VEXON_UTIL_MATH(clampf, "value", "min", "max");
	VEXON_UTIL_MATH(nearest_po2, "value");
	VEXON_UTIL_MATH(pingpong, "value", "length");
}

#undef VEXON_UTIL_MATH
#undef VEXON_UTIL_MATH_ERR

} // namespace variant_utility_internal
