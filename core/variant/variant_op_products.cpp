// A point, rectangle, box, plane or array of points multiplied by a transform, basis,
// quaternion or projection.
//
// With the transform on the left the value is mapped through it; with the value on the
// left it is mapped through the transposed basis (after taking off the origin), which is
// the inverse only for orthonormal axes: the script-side shorthand for the inverse of a
// rotation. Nothing tests for scale, shear or a singular basis; such input flows through as
// whatever the arithmetic gives.
//
// The single mappings are the math types' own (xform and xform_inv). Rectangles, boxes and
// planes are mapped here, operation by operation, so that the results are fixed to the
// last bit: a rectangle or box is grown from its first mapped corner with strict
// comparisons (a NaN coordinate changes nothing), and a plane's normal is mapped by the
// inverse transpose and renormalised by three divisions. Point arrays always get a buffer
// of their own, never shared with the operand.

#include "core/variant/variant_op.h"

#include <type_traits>
#include <utility>

namespace {

// Grows a rectangle or box to include a point; the end is recomputed from the stored
// position and size every time.
template <typename Box, typename V>
void expand_to(Box &r_box, const V &p_point) {
	V begin = r_box.position;
	V end = r_box.position + r_box.size;
	for (int i = 0; i < V::AXIS_COUNT; i++) {
		if (p_point[i] < begin[i]) {
			begin[i] = p_point[i];
		}
		if (p_point[i] > end[i]) {
			end[i] = p_point[i];
		}
	}
	r_box.position = begin;
	r_box.size = end - begin;
}

// The box of zero size at the first point, grown to include the others in order.
template <typename Box, typename V, size_t N>
Box enclosing(const V (&p_points)[N]) {
	Box box(p_points[0], V());
	for (size_t i = 1; i < N; i++) {
		expand_to(box, p_points[i]);
	}
	return box;
}

template <typename V, typename Map>
Vector<V> mapped_points(const Vector<V> &p_points, Map p_map) {
	Vector<V> result;
	const int64_t count = p_points.size();
	if (count == 0 || result.resize(count) != OK) {
		return result;
	}
	const V *src = p_points.ptr();
	V *dst = result.ptrw();
	for (int64_t i = 0; i < count; i++) {
		dst[i] = p_map(src[i]);
	}
	return result;
}

Plane plane_through(Vector3 p_normal, const Vector3 &p_point) {
	p_normal.normalize();
	return Plane(p_normal, p_normal.dot(p_point));
}

// --- The transform on the left ---

Vector2 transformed(const Transform2D &p_t, const Vector2 &p_v) {
	return p_t.xform(p_v);
}

Rect2 transformed(const Transform2D &p_t, const Rect2 &p_rect) {
	const Vector2 x = p_t.columns[0] * p_rect.size.x;
	const Vector2 y = p_t.columns[1] * p_rect.size.y;
	const Vector2 position = p_t.xform(p_rect.position);
	const Vector2 corners[4] = { position, position + x, position + y, (position + x) + y };
	return enclosing<Rect2>(corners);
}

PackedVector2Array transformed(const Transform2D &p_t, const PackedVector2Array &p_points) {
	return mapped_points(p_points, [&p_t](const Vector2 &p_v) { return p_t.xform(p_v); });
}

Vector3 transformed(const Transform3D &p_t, const Vector3 &p_v) {
	return p_t.xform(p_v);
}

Plane transformed(const Transform3D &p_t, const Plane &p_plane) {
	const Basis normal_map = p_t.basis.inverse().transposed();
	return plane_through(normal_map.xform(p_plane.normal), p_t.xform(p_plane.normal * p_plane.d));
}

// Per axis, each basis element's contribution at the box's two ends goes to the low or the
// high sum, whichever it bounds.
::AABB transformed(const Transform3D &p_t, const ::AABB &p_box) {
	::AABB result;
	for (int i = 0; i < 3; i++) {
		real_t lo = p_t.origin[i];
		real_t hi = p_t.origin[i];
		for (int j = 0; j < 3; j++) {
			const real_t e = p_t.basis[i][j] * p_box.position[j];
			const real_t f = p_t.basis[i][j] * (p_box.position[j] + p_box.size[j]);
			if (f > e) {
				lo += e;
				hi += f;
			} else {
				lo += f;
				hi += e;
			}
		}
		result.position[i] = lo;
		result.size[i] = hi - lo;
	}
	return result;
}

PackedVector3Array transformed(const Transform3D &p_t, const PackedVector3Array &p_points) {
	return mapped_points(p_points, [&p_t](const Vector3 &p_v) { return p_t.xform(p_v); });
}

Vector3 transformed(const Basis &p_b, const Vector3 &p_v) {
	return p_b.xform(p_v);
}

// Not normalised: a quaternion of any length is used as it is.
Vector3 transformed(const Quaternion &p_q, const Vector3 &p_v) {
	return p_q.xform(p_v);
}

// No division by w.
Vector4 transformed(const Projection &p_p, const Vector4 &p_v) {
	return p_p.xform(p_v);
}

// --- The value on the left ---

Vector2 inverse_transformed(const Vector2 &p_v, const Transform2D &p_t) {
	return p_t.xform_inv(p_v);
}

Rect2 inverse_transformed(const Rect2 &p_rect, const Transform2D &p_t) {
	const Vector2 &p = p_rect.position;
	const Vector2 end = p + p_rect.size;
	const Vector2 corners[4] = {
		p_t.xform_inv(p),
		p_t.xform_inv(Vector2(p.x, end.y)),
		p_t.xform_inv(end),
		p_t.xform_inv(Vector2(end.x, p.y)),
	};
	return enclosing<Rect2>(corners);
}

PackedVector2Array inverse_transformed(const PackedVector2Array &p_points, const Transform2D &p_t) {
	return mapped_points(p_points, [&p_t](const Vector2 &p_v) { return p_t.xform_inv(p_v); });
}

Vector3 inverse_transformed(const Vector3 &p_v, const Transform3D &p_t) {
	return p_t.xform_inv(p_v);
}

// The normal goes through the transposed basis, the point through the true (affine)
// inverse.
Plane inverse_transformed(const Plane &p_plane, const Transform3D &p_t) {
	return plane_through(p_t.basis.xform_inv(p_plane.normal), p_t.affine_inverse().xform(p_plane.normal * p_plane.d));
}

// Corner 0 is the end corner, corner 7 the position: bit 2 picks x, bit 1 y, bit 0 z.
::AABB inverse_transformed(const ::AABB &p_box, const Transform3D &p_t) {
	const Vector3 &p = p_box.position;
	const Vector3 end = p + p_box.size;
	Vector3 corners[8];
	for (int k = 0; k < 8; k++) {
		corners[k] = p_t.xform_inv(Vector3((k & 4) ? p.x : end.x, (k & 2) ? p.y : end.y, (k & 1) ? p.z : end.z));
	}
	return enclosing<::AABB>(corners);
}

PackedVector3Array inverse_transformed(const PackedVector3Array &p_points, const Transform3D &p_t) {
	return mapped_points(p_points, [&p_t](const Vector3 &p_v) { return p_t.xform_inv(p_v); });
}

Vector3 inverse_transformed(const Vector3 &p_v, const Basis &p_b) {
	return p_b.xform_inv(p_v);
}

// The conjugate, not divided by the squared length.
Vector3 inverse_transformed(const Vector3 &p_v, const Quaternion &p_q) {
	return p_q.xform_inv(p_v);
}

// The row vector times the matrix; not the inverse projection.
Vector4 inverse_transformed(const Vector4 &p_v, const Projection &p_p) {
	return p_p.xform_inv(p_v);
}

struct ApplyTransform {
	template <typename T, typename V>
	static V compute(const T &p_t, const V &p_v) { return transformed(p_t, p_v); }
};

struct ApplyTransformInverse {
	template <typename V, typename T>
	static V compute(const V &p_v, const T &p_t) { return inverse_transformed(p_v, p_t); }
};

template <typename T, typename V>
using OperatorEvaluatorApplyTransform = OperatorEvaluatorFromValues<ApplyTransform, V, T, V>;
template <typename V, typename T>
using OperatorEvaluatorApplyTransformInverse = OperatorEvaluatorFromValues<ApplyTransformInverse, V, V, T>;

// (T, V) and (V, T) for each V.
template <typename T, typename... V>
void register_both_ways() {
	(register_operator_cell<OperatorEvaluatorApplyTransform<T, V>>(Variant::OP_MULTIPLY, OperatorOperand<T>::TYPE, OperatorOperand<V>::TYPE), ...);
	(register_operator_cell<OperatorEvaluatorApplyTransformInverse<V, T>>(Variant::OP_MULTIPLY, OperatorOperand<V>::TYPE, OperatorOperand<T>::TYPE), ...);
}

} // namespace

void register_transform_application_operators() {
	register_both_ways<Transform2D, Vector2, Rect2, PackedVector2Array>();
	register_both_ways<Transform3D, Vector3, Plane, ::AABB, PackedVector3Array>();
	register_both_ways<Basis, Vector3>();
	register_both_ways<Quaternion, Vector3>();
	register_both_ways<Projection, Vector4>();
}
