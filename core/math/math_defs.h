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

// The corners of a rectangle, clockwise from the top left.
enum Corner : int32_t {
	CORNER_TOP_LEFT = 0,
	CORNER_TOP_RIGHT = 1,
	CORNER_BOTTOM_RIGHT = 2,
	CORNER_BOTTOM_LEFT = 3,
};

enum Orientation : int32_t {
	HORIZONTAL = 0,
	VERTICAL = 1,
};

enum HorizontalAlignment : int32_t {
	HORIZONTAL_ALIGNMENT_LEFT = 0,
	HORIZONTAL_ALIGNMENT_CENTER = 1,
	HORIZONTAL_ALIGNMENT_RIGHT = 2,
	HORIZONTAL_ALIGNMENT_FILL = 3,
};

enum VerticalAlignment : int32_t {
	VERTICAL_ALIGNMENT_TOP = 0,
	VERTICAL_ALIGNMENT_CENTER = 1,
	VERTICAL_ALIGNMENT_BOTTOM = 2,
	VERTICAL_ALIGNMENT_FILL = 3,
};

// How an inline object (an image in a line of text) sits on the line: two 2-bit fields.
// Bits 0-1 pick the object's point, bits 2-3 the line's point it is aligned to. Baseline
// and bottom swap places between the two fields (3 and 2 for the object, 8 and 12 for the
// line), which stored values depend on.
enum InlineAlignment : int32_t {
	INLINE_ALIGNMENT_TOP_TO = 0,
	INLINE_ALIGNMENT_CENTER_TO = 1,
	INLINE_ALIGNMENT_BASELINE_TO = 3,
	INLINE_ALIGNMENT_BOTTOM_TO = 2,
	INLINE_ALIGNMENT_IMAGE_MASK = 3,

	INLINE_ALIGNMENT_TO_TOP = 0,
	INLINE_ALIGNMENT_TO_CENTER = 4,
	INLINE_ALIGNMENT_TO_BASELINE = 8,
	INLINE_ALIGNMENT_TO_BOTTOM = 12,
	INLINE_ALIGNMENT_TEXT_MASK = 12,

	// The presets align matching points.
	INLINE_ALIGNMENT_TOP = INLINE_ALIGNMENT_TOP_TO | INLINE_ALIGNMENT_TO_TOP,
	INLINE_ALIGNMENT_CENTER = INLINE_ALIGNMENT_CENTER_TO | INLINE_ALIGNMENT_TO_CENTER,
	INLINE_ALIGNMENT_BOTTOM = INLINE_ALIGNMENT_BOTTOM_TO | INLINE_ALIGNMENT_TO_BOTTOM,
};
