/*
 * Compares vectors, bases and quaternions component by component and returns a gtest
 * AssertionResult, so a failed check prints the values involved. basis_near passes its rows
 * through vector3_near and adds the row number to the message it gets back.
 */
#pragma once
// Approximate comparisons of the math value types, with a tolerance per component, for
// results that go through C library functions or several rounding steps.

#include "core/math/basis.h"
#include "core/math/quaternion.h"
#include "core/math/vector3.h"

#include <gtest/gtest.h>

#include <cmath>

namespace math_test {

// The test is written as !(difference <= tolerance) so that a NaN fails; with "difference >
// tolerance" it would pass unnoticed. A difference equal to the tolerance is accepted.
inline testing::AssertionResult vector3_near(const Vector3 &p_actual, const Vector3 &p_expected, double p_tolerance) {
	for (int i = 0; i < 3; i++) {
		if (!(std::fabs((double)p_actual[i] - (double)p_expected[i]) <= p_tolerance)) {
			return testing::AssertionFailure() << "(" << p_actual.x << ", " << p_actual.y << ", " << p_actual.z << ") vs ("
											   << p_expected.x << ", " << p_expected.y << ", " << p_expected.z << ")";
		}
	}
	return testing::AssertionSuccess();
}

inline testing::AssertionResult basis_near(const Basis &p_actual, const Basis &p_expected, double p_tolerance) {
	for (int i = 0; i < 3; i++) {
		testing::AssertionResult row = vector3_near(p_actual.rows[i], p_expected.rows[i], p_tolerance);
		if (!row) {
			return testing::AssertionFailure() << "row " << i << ": " << row.message();
		}
	}
	return testing::AssertionSuccess();
}

// Signs count: (0, 0, 0, 1) and (0, 0, 0, -1) describe the same rotation but differ by 2 in w and
// fail.
inline testing::AssertionResult quaternion_near(const Quaternion &p_actual, const Quaternion &p_expected, double p_tolerance) {
	for (int i = 0; i < 4; i++) {
		if (!(std::fabs((double)p_actual[i] - (double)p_expected[i]) <= p_tolerance)) {
			return testing::AssertionFailure() << "(" << p_actual.x << ", " << p_actual.y << ", " << p_actual.z << ", " << p_actual.w
											   << ") vs (" << p_expected.x << ", " << p_expected.y << ", " << p_expected.z << ", "
											   << p_expected.w << ")";
		}
	}
	return testing::AssertionSuccess();
}

} // namespace math_test
