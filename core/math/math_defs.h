#pragma once
// Constants and small enumerations shared by every math value type.
//
// The engine computes in single precision: `real_t` is a 32-bit float and every float
// component of a value type is one. Tolerances are given as doubles; a formula that works
// in single precision converts them to float once (`(real_t)CMP_EPSILON`), and the few
// comparisons that are made in double precision say so where they happen.

#include "core/typedefs.h"

typedef float real_t;

// Absolute tolerance of the approximate comparisons (and the relative one, scaled by the
// left operand).
constexpr double CMP_EPSILON = 0.00001;
constexpr double CMP_EPSILON2 = CMP_EPSILON * CMP_EPSILON;
// How far a squared length may stray from 1 for a vector or quaternion to count as unit.
constexpr double UNIT_EPSILON = 0.001;
// The names the math documentation uses for the two tolerances above.
constexpr double APPROX_EPSILON = CMP_EPSILON;
constexpr double UNIT_LENGTH_EPSILON = UNIT_EPSILON;

constexpr double Math_PI = 3.1415926535897932384626433833;
constexpr double Math_TAU = 6.2831853071795864769252867666;
constexpr double Math_E = 2.7182818284590452353602874714;
constexpr double Math_SQRT2 = 1.4142135623730950488016887242;
constexpr double Math_SQRT12 = 0.7071067811865475244008443621;
constexpr double Math_LN2 = 0.6931471805599453094172321215;
constexpr double Math_INF = __builtin_inf();
constexpr double Math_NAN = __builtin_nan("");

// Winding of three points seen from the side a derived plane's normal points to.
enum ClockDirection : int32_t {
	CLOCKWISE = 0,
	COUNTERCLOCKWISE = 1,
};

// The order in which three Euler rotations compose: the leftmost letter is the outermost
// factor of the product (XYZ is Rx * Ry * Rz, so Z is applied first).
enum EulerOrder : int32_t {
	EULER_ORDER_XYZ = 0,
	EULER_ORDER_XZY = 1,
	EULER_ORDER_YXZ = 2,
	EULER_ORDER_YZX = 3,
	EULER_ORDER_ZXY = 4,
	EULER_ORDER_ZYX = 5,
};

// The sides of a rectangle, for growing one side at a time.
enum Side : int32_t {
	SIDE_LEFT = 0,
	SIDE_TOP = 1,
	SIDE_RIGHT = 2,
	SIDE_BOTTOM = 3,
};
