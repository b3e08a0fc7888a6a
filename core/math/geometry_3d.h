#pragma once
// Geometry3D: the 3D geometry helpers. So far only the segment-triangle test that Face3
// forwards to.

#include "core/math/vector3.h"

class Geometry3D {
public:
	// Moller-Trumbore: whether the segment from -> to crosses the triangle a, b, c strictly
	// after its start (0.00001 < t <= 1); the point is written only on success and only when
	// asked for. Segments parallel to the triangle's plane (|det| < 0.00001) never hit.
	static bool segment_intersects_triangle(const Vector3 &p_from, const Vector3 &p_to, const Vector3 &p_v0, const Vector3 &p_v1, const Vector3 &p_v2, Vector3 *r_result = nullptr);
};
