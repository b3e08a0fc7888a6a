// TransformBlender: the method choice and the three basis blends.

#include "core/math/transform_interpolator.h"

// Blends two transforms by first deciding whether their axes can be turned into each other. In 2D
// the determinant signs decide. In 3D, choose_method classifies both bases, and the chosen method
// then drives the basis blend while the origin moves linearly. The slerp steps do not repeat the
// classification, so a caller passing a method itself must pass one that suits the pair.
void TransformBlender::blend_transform_2d(const Transform2D &p_prev, const Transform2D &p_curr, Transform2D &r_result, real_t p_fraction) {
	const real_t prev_determinant = p_prev.determinant();
	const real_t curr_determinant = p_curr.determinant();
	// Only the side of zero matters, and a determinant of 0 counts as unmirrored. Two mirrored
	// transforms can still interpolate, since both carry the reflection in a negative y scale.
	if ((prev_determinant >= 0) == (curr_determinant >= 0)) {
		r_result = p_prev.interpolate_with(p_curr, p_fraction);
		return;
	}
	// A mirror on one side only: no rotation leads from one to the other, so the axes snap.
	r_result.columns[0] = p_curr.columns[0];
	r_result.columns[1] = p_curr.columns[1];
	r_result.columns[2] = p_prev.columns[2].lerp(p_curr.columns[2], p_fraction);
}

void TransformBlender::blend_transform_3d(const Transform3D &p_prev, const Transform3D &p_curr, Transform3D &r_result, real_t p_fraction) {
	blend_transform_3d_with_method(p_prev, p_curr, r_result, p_fraction, choose_method(p_prev.basis, p_curr.basis));
}

void TransformBlender::blend_transform_3d_with_method(const Transform3D &p_prev, const Transform3D &p_curr, Transform3D &r_result, real_t p_fraction, Method p_method) {
	r_result.origin = p_prev.origin + (p_curr.origin - p_prev.origin) * p_fraction;
	blend_basis_with_method(p_prev.basis, p_curr.basis, r_result.basis, p_fraction, p_method);
}

void TransformBlender::blend_basis_with_method(const Basis &p_prev, const Basis &p_curr, Basis &r_result, real_t p_fraction, Method p_method) {
	switch (p_method) {
		case METHOD_SLERP: {
			r_result = basis_slerp_raw(p_prev, p_curr, p_fraction);
		} break;
		case METHOD_SCALED_SLERP: {
			// Work on copies, because orthonormalize_columns changes its argument and the inputs
			// are const.
			Basis prev = p_prev;
			Basis curr = p_curr;
			const Vector3 prev_scale = orthonormalize_columns(prev);
			const Vector3 curr_scale = orthonormalize_columns(curr);
			r_result = basis_slerp_raw(prev, curr, p_fraction);
			// Scales are blended apart from the rotation: 2 and 4 at fraction 0.5 give 3.
			const Vector3 scale = prev_scale + (curr_scale - prev_scale) * p_fraction;
			for (int i = 0; i < 3; i++) {
				for (int c = 0; c < 3; c++) {
					// Indexing the scale by column puts it back on the axes it was divided out of;
					// indexing by row would scale in the parent's frame.
					r_result.rows[i][c] *= scale[c];
				}
			}
		} break;
		default: {
			r_result = p_prev.lerp(p_curr, p_fraction);
			// A zero row would make the basis singular (and its inverse infinite).
			const real_t min_length_squared = 0.0001f * 0.0001f;
			for (int i = 0; i < 3; i++) {
				// Example: the identity and its mirror in x blend at 0.5 to a zero first row,
				// whose diagonal element then becomes 0.0001.
				if (r_result.rows[i].length_squared() < min_length_squared) {
					r_result.rows[i][i] = 0.0001f;
				}
			}
		} break;
	}
}

TransformBlender::Method TransformBlender::choose_method(const Basis &p_a, const Basis &p_b) {
	bool needs_normalize = false;
	Quaternion q1;
	Quaternion q2;
	Method method = classify_basis(p_a, needs_normalize, q1);
	if (method == METHOD_LERP) {
		return method;
	}
	// The second answer covers the pair. If the first basis needed normalizing, the flag forces
	// the scaled path here; if only this one does, the scaled method is returned and applied to
	// both.
	method = classify_basis(p_b, needs_normalize, q2);
	if (method == METHOD_LERP) {
		return method;
	}
	// Practically the same rotation: the slerp would fall back to a linear blend anyway.
	if (1.0f - Math::abs(q1.dot(q2)) <= (real_t)CMP_EPSILON) {
		// The absolute value above treats q and -q as equal, since both stand for the same
		// rotation. Any difference in scale is then blended element by element.
		return METHOD_LERP;
	}
	return method;
}

real_t TransformBlender::transform_checksum(const Transform3D &p_transform) {
	const Vector3 &o = p_transform.origin;
	const Basis &b = p_transform.basis;
	// Different sums prove a change, but equal sums do not prove equality: origins (1, 2, 0) and
	// (2, 1, 0) both add up to 3.
	const real_t sum_origin = (o.x + o.y) + o.z;
	const real_t sum_0 = (b.rows[0].x + b.rows[0].y) + b.rows[0].z;
	const real_t sum_1 = (b.rows[1].x + b.rows[1].y) + b.rows[1].z;
	const real_t sum_2 = (b.rows[2].x + b.rows[2].y) + b.rows[2].z;
	return ((sum_origin - sum_0) + sum_1) - sum_2;
}

TransformBlender::Method TransformBlender::classify_basis(Basis p_basis, bool &r_needs_normalize, Quaternion &r_quat) {
	const Vector3 lengths_squared(p_basis.get_column(0).length_squared(), p_basis.get_column(1).length_squared(), p_basis.get_column(2).length_squared());
	const real_t unit_tolerance = (real_t)UNIT_EPSILON;
	if (r_needs_normalize || !Math::is_equal_approx(lengths_squared.x, 1.0f, unit_tolerance) || !Math::is_equal_approx(lengths_squared.y, 1.0f, unit_tolerance) || !Math::is_equal_approx(lengths_squared.z, 1.0f, unit_tolerance)) {
		// Too small to carry a rotation.
		const real_t min_length_squared = (real_t)CMP_EPSILON;
		// This must precede the division below, which would otherwise divide by a length at or
		// near 0.
		if (lengths_squared.x < min_length_squared || lengths_squared.y < min_length_squared || lengths_squared.z < min_length_squared) {
			return METHOD_LERP;
		}
		for (int c = 0; c < 3; c++) {
			// p_basis is a by-value copy, so the caller's basis keeps its scale.
			p_basis.set_column(c, p_basis.get_column(c) / Math::sqrt(lengths_squared[c]));
		}
		r_needs_normalize = true;
	}

	// Mirrored, sheared or still scaled.
	if (!Math::is_equal_approx(p_basis.determinant(), 1.0f, 0.01f)) {
		// With unit columns, a mirror gives about -1 and shear pulls the value below 1: two axes
		// 60 degrees apart, with the third perpendicular, give 0.87.
		return METHOD_LERP;
	}
	// Catches shear too slight for the determinant: axes 85 degrees apart still give 0.996, but
	// their rows have a dot product of about 0.087.
	if (!rows_orthonormal(p_basis, 0.01f)) {
		return METHOD_LERP;
	}

	r_quat = basis_to_quaternion_raw(p_basis);
	if (!r_quat.is_normalized()) {
		return METHOD_LERP;
	}
	return r_needs_normalize ? METHOD_SCALED_SLERP : METHOD_SLERP;
}

Quaternion TransformBlender::basis_to_quaternion_raw(const Basis &p_basis) {
	// Basis's own conversion is this one: the trace method on the matrix as it is.
	return p_basis.get_quaternion();
}

Basis TransformBlender::basis_slerp_raw(const Basis &p_a, const Basis &p_b, real_t p_fraction) {
	const Quaternion from = basis_to_quaternion_raw(p_a);
	Quaternion to = basis_to_quaternion_raw(p_b);

	real_t cosom = from.dot(to);
	// Negating a quaternion keeps its rotation, so flipping one side selects the shorter arc.
	if (cosom < 0.0f) {
		cosom = -cosom;
		to = -to;
	}

	real_t scale_from;
	real_t scale_to;
	if (1.0f - cosom > (real_t)CMP_EPSILON) {
		// The test above keeps cosom below 1, so acos is defined and sinom is not 0. At omega 90
		// degrees and fraction 0.5, both weights are 0.707.
		const real_t omega = Math::acos(cosom);
		const real_t sinom = Math::sin(omega);
		scale_from = Math::sin((1.0f - p_fraction) * omega) / sinom;
		scale_to = Math::sin(p_fraction * omega) / sinom;
	} else {
		// Nearly the same rotation: the sines vanish, blend linearly.
		scale_from = 1.0f - p_fraction;
		scale_to = p_fraction;
	}
	return Basis(from * scale_from + to * scale_to);
}

Vector3 TransformBlender::orthonormalize_columns(Basis &r_basis) {
	const Vector3 column_0 = r_basis.get_column(0);
	const Vector3 column_1 = r_basis.get_column(1);
	const Vector3 column_2 = r_basis.get_column(2);

	// Normalized in place; returns the length, 0 (and the zero vector) for a zero vector.
	auto normalize = [](Vector3 &r_v) -> real_t {
		const real_t length_squared = r_v.length_squared();
		// Only an exact zero is caught here; it avoids dividing by a zero length.
		if (length_squared == 0.0f) {
			r_v = Vector3();
			return 0.0f;
		}
		const real_t length = Math::sqrt(length_squared);
		r_v /= length;
		return length;
	};

	Vector3 x = column_0;
	const real_t length_x = normalize(x);
	// Each column loses its part along the earlier, already normalized ones, so the order x, y, z
	// matters. The length is measured after that: with x = (1, 0, 0), column (3, 4, 0) reports 4,
	// not 5.
	Vector3 y = column_1 - x * x.dot(column_1);
	const real_t length_y = normalize(y);
	Vector3 z = column_2 - x * x.dot(column_2) - y * y.dot(column_2);
	const real_t length_z = normalize(z);

	r_basis.set_columns(x, y, z);
	return Vector3(length_x, length_y, length_z);
}

bool TransformBlender::rows_orthonormal(const Basis &p_basis, real_t p_epsilon) {
	for (int i = 0; i < 3; i++) {
		for (int j = 0; j < 3; j++) {
			// A row with itself must give its squared length, 1; two different rows must give 0,
			// meaning perpendicular.
			const real_t expected = i == j ? 1.0f : 0.0f;
			if (!Math::is_equal_approx(p_basis.rows[i].dot(p_basis.rows[j]), expected, p_epsilon)) {
				return false;
			}
		}
	}
	return true;
}
