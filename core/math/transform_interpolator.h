#pragma once
// TransformBlender: blends a previous and a current transform, for drawing physics objects
// between two physics ticks.
//
// Robustness first. A basis pair is blended on the sphere (quaternion slerp of the
// rotations) only when both bases pass the tests of a proper rotation, optionally after
// dividing out the column scales (which are then blended linearly and put back). Every
// other pair (mirrored, sheared, degenerate, or two practically equal rotations) falls back
// to the element-wise blend, which guards against producing a zero row. Choosing the method
// costs a few square roots and a determinant, so callers that blend the same pair for many
// frames choose once (`choose_method`) and blend with the method they kept; a cheap
// fingerprint of a transform (`transform_checksum`) tells them when to choose again.
//
// Stateless static functions on plain values; safe from any thread.

#include "core/math/transform_2d.h"
#include "core/math/transform_3d.h"

class TransformBlender {
public:
	enum Method : int32_t {
		METHOD_LERP = 0,		 // Element-wise, with the zero-row guard.
		METHOD_SLERP = 1,		 // Rotations of two orthonormal bases on the sphere.
		METHOD_SCALED_SLERP = 2, // The same after dividing out the column scales, blended linearly.
	};

	// In every blend the previous value comes first; t = 0 gives it, t = 1 the current one.

	// Rotation, scale, skew and origin separately, unless exactly one of the two is
	// mirrored: then the axes snap to the current ones and only the origin moves.
	static void blend_transform_2d(const Transform2D &p_prev, const Transform2D &p_curr, Transform2D &r_result, real_t p_fraction);
	// Chooses the method itself.
	static void blend_transform_3d(const Transform3D &p_prev, const Transform3D &p_curr, Transform3D &r_result, real_t p_fraction);
	static void blend_transform_3d_with_method(const Transform3D &p_prev, const Transform3D &p_curr, Transform3D &r_result, real_t p_fraction, Method p_method);
	static void blend_basis_with_method(const Basis &p_prev, const Basis &p_curr, Basis &r_result, real_t p_fraction, Method p_method);

	// The method for blending a to b.
	static Method choose_method(const Basis &p_a, const Basis &p_b);
	// A cheap fingerprint (sums of the origin and the basis rows), not a hash: it tells
	// whether a transform changed, not which transform it is.
	static real_t transform_checksum(const Transform3D &p_transform);

	// --- The steps of the above ------------------------------------------------------------

	// Whether the basis can be slerped, and how. r_needs_normalize is read and updated: once
	// a basis of a pair needed its columns normalized, the other takes the scaled path too.
	// r_quat receives the rotation when a slerp method is returned.
	static Method classify_basis(Basis p_basis, bool &r_needs_normalize, Quaternion &r_quat);
	// The trace conversion, without any validity check.
	static Quaternion basis_to_quaternion_raw(const Basis &p_basis);
	// Slerp of the two bases' raw quaternions along the shorter arc, not normalized, back
	// to a rotation basis.
	static Basis basis_slerp_raw(const Basis &p_a, const Basis &p_b, real_t p_fraction);
	// Gram-Schmidt on the columns in place; returns the lengths found on the way (zero
	// columns stay zero, length 0).
	static Vector3 orthonormalize_columns(Basis &r_basis);
	// Whether basis * transpose is the identity within the tolerance, element by element.
	static bool rows_orthonormal(const Basis &p_basis, real_t p_epsilon);
};
