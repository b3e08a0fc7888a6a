#pragma once
// Transform3D: the engine's 3D affine transform, a Basis for rotation, scale and shear and
// an origin for translation. A point maps to basis * p + origin.
//
// The "global" operations (rotated, scaled, translated) act in the parent's frame, so they
// move the origin too; the "_local" ones act in the transform's own axes and keep the
// origin where it is (translated_local moves it along the transform's own axes).
// `inverse` assumes a rigid transform; `affine_inverse` works for any invertible one.

#include "core/math/basis.h"

struct Transform3D {
	Basis basis;
	Vector3 origin;

	// The identity.
	constexpr Transform3D() {}
	Transform3D(const Basis &p_basis, const Vector3 &p_origin = Vector3()) :
		basis(p_basis), origin(p_origin) {}
	// The three axes become the basis columns.
	Transform3D(const Vector3 &p_x_axis, const Vector3 &p_y_axis, const Vector3 &p_z_axis, const Vector3 &p_origin) :
		basis(p_x_axis, p_y_axis, p_z_axis), origin(p_origin) {}
	// Nine basis elements row by row, then the origin.
	constexpr Transform3D(real_t p_xx, real_t p_xy, real_t p_xz, real_t p_yx, real_t p_yy, real_t p_yz, real_t p_zx, real_t p_zy, real_t p_zz, real_t p_ox, real_t p_oy, real_t p_oz) :
		basis(p_xx, p_xy, p_xz, p_yx, p_yy, p_yz, p_zx, p_zy, p_zz), origin(p_ox, p_oy, p_oz) {}

	// Composition: p_t is applied first, then this.
	Transform3D operator*(const Transform3D &p_t) const {
		Transform3D t = *this;
		t *= p_t;
		return t;
	}
	Transform3D &operator*=(const Transform3D &p_t) {
		origin = xform(p_t.origin);
		basis *= p_t.basis;
		return *this;
	}
	// All twelve floats scaled.
	Transform3D operator*(real_t p_s) const { return Transform3D(basis * p_s, origin * p_s); }
	Transform3D operator/(real_t p_s) const { return Transform3D(basis / p_s, origin / p_s); }
	bool operator==(const Transform3D &p_t) const { return basis == p_t.basis && origin == p_t.origin; }
	bool operator!=(const Transform3D &p_t) const { return !(*this == p_t); }
	bool is_equal_approx(const Transform3D &p_t) const { return basis.is_equal_approx(p_t.basis) && origin.is_equal_approx(p_t.origin); }
	bool is_finite() const { return basis.is_finite() && origin.is_finite(); }

	Vector3 xform(const Vector3 &p_v) const { return Vector3(basis[0].dot(p_v) + origin.x, basis[1].dot(p_v) + origin.y, basis[2].dot(p_v) + origin.z); }
	// The inverse mapping of a rigid transform.
	Vector3 xform_inv(const Vector3 &p_v) const { return basis.xform_inv(p_v - origin); }

	void invert();
	Transform3D inverse() const;
	void affine_invert();
	Transform3D affine_inverse() const;

	void orthonormalize() { basis.orthonormalize(); }
	Transform3D orthonormalized() const { return Transform3D(basis.orthonormalized(), origin); }
	void orthogonalize() { basis.orthogonalize(); }

	// Rotation about the parent's origin: basis and origin both turn.
	void rotate(const Vector3 &p_axis, real_t p_angle);
	Transform3D rotated(const Vector3 &p_axis, real_t p_angle) const;
	// Rotation in the transform's own axes; the origin stays.
	Transform3D rotated_local(const Vector3 &p_axis, real_t p_angle) const;
	// Scaling in the parent's frame: rows of the basis and the origin.
	void scale(const Vector3 &p_scale);
	Transform3D scaled(const Vector3 &p_scale) const;
	// Scaling of the transform's own axes; the origin stays.
	Transform3D scaled_local(const Vector3 &p_scale) const;
	// Moves the origin along the transform's own axes.
	void translate_local(const Vector3 &p_offset) { origin += basis.xform(p_offset); }
	void translate_local(real_t p_x, real_t p_y, real_t p_z) { translate_local(Vector3(p_x, p_y, p_z)); }
	Transform3D translated(const Vector3 &p_offset) const { return Transform3D(basis, origin + p_offset); }
	Transform3D translated_local(const Vector3 &p_offset) const { return Transform3D(basis, origin + basis.xform(p_offset)); }

	// A copy turned to look at a target (see Basis::looking_at); the origin is kept.
	Transform3D looking_at(const Vector3 &p_target, const Vector3 &p_up = Vector3(0, 1, 0), bool p_use_model_front = false) const;
	void set_look_at(const Vector3 &p_eye, const Vector3 &p_target, const Vector3 &p_up = Vector3(0, 1, 0), bool p_use_model_front = false);

	// Scale, rotation and origin interpolated separately; shear is dropped.
	Transform3D interpolate_with(const Transform3D &p_transform, real_t p_weight) const;
};

// Inline, like composition: both run per node and per bone every frame.
inline void Transform3D::invert() {
	basis.transpose();
	origin = basis.xform(-origin);
}

inline Transform3D Transform3D::inverse() const {
	Transform3D t = *this;
	t.invert();
	return t;
}

inline void Transform3D::affine_invert() {
	basis.invert();
	origin = basis.xform(-origin);
}

inline Transform3D Transform3D::affine_inverse() const {
	Transform3D t = *this;
	t.affine_invert();
	return t;
}

static_assert(sizeof(Transform3D) == 48, "twelve packed floats");
