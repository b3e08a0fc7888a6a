#pragma once
// Transform2D: the engine's 2D affine transform, a 2x2 basis and a translation stored as
// three columns: x (the image of the unit x axis), y and the origin. A point maps to
// x * p.x + y * p.y + origin.
//
// As in 3D, the global operations (rotated, scaled) act in the parent's frame and move
// the origin; the "_local" ones act in the transform's own frame. `inverse` only holds for
// rotation-only bases; `affine_inverse` works for any invertible transform. Rotation,
// scale and skew are read from and rebuilt into the columns, which is how interpolation
// blends transforms.

#include "core/math/vector2.h"

class String;

struct Transform2D {
	// x axis, y axis, origin.
	Vector2 columns[3] = {
		Vector2(1, 0),
		Vector2(0, 1),
		Vector2(0, 0),
	};

	// The identity.
	constexpr Transform2D() {}
	constexpr Transform2D(real_t p_xx, real_t p_xy, real_t p_yx, real_t p_yy, real_t p_ox, real_t p_oy) :
		columns{ Vector2(p_xx, p_xy), Vector2(p_yx, p_yy), Vector2(p_ox, p_oy) } {}
	constexpr Transform2D(const Vector2 &p_x, const Vector2 &p_y, const Vector2 &p_origin) :
		columns{ p_x, p_y, p_origin } {}
	// A rotation (radians) and a position.
	Transform2D(real_t p_rotation, const Vector2 &p_position);
	// Rotation, scale, skew and position; the skew turns the y axis further than x.
	Transform2D(real_t p_rotation, const Vector2 &p_scale, real_t p_skew, const Vector2 &p_position);

	Vector2 &operator[](int p_index) { return columns[p_index]; }
	const Vector2 &operator[](int p_index) const { return columns[p_index]; }

	// Composition: p_t is applied first, then this.
	Transform2D operator*(const Transform2D &p_t) const;
	Transform2D &operator*=(const Transform2D &p_t) { return *this = *this * p_t; }
	// All six floats scaled.
	Transform2D operator*(real_t p_s) const { return Transform2D(columns[0] * p_s, columns[1] * p_s, columns[2] * p_s); }
	Transform2D operator/(real_t p_s) const { return Transform2D(columns[0] / p_s, columns[1] / p_s, columns[2] / p_s); }
	bool operator==(const Transform2D &p_t) const { return columns[0] == p_t.columns[0] && columns[1] == p_t.columns[1] && columns[2] == p_t.columns[2]; }
	bool operator!=(const Transform2D &p_t) const { return !(*this == p_t); }
	bool is_equal_approx(const Transform2D &p_t) const {
		return columns[0].is_equal_approx(p_t.columns[0]) && columns[1].is_equal_approx(p_t.columns[1]) && columns[2].is_equal_approx(p_t.columns[2]);
	}
	bool is_finite() const { return columns[0].is_finite() && columns[1].is_finite() && columns[2].is_finite(); }

	Vector2 basis_xform(const Vector2 &p_v) const { return Vector2(columns[0].x * p_v.x + columns[1].x * p_v.y, columns[0].y * p_v.x + columns[1].y * p_v.y); }
	// The transpose applied: the inverse only for orthonormal bases.
	Vector2 basis_xform_inv(const Vector2 &p_v) const { return Vector2(columns[0].dot(p_v), columns[1].dot(p_v)); }
	Vector2 xform(const Vector2 &p_v) const { return basis_xform(p_v) + columns[2]; }
	// The inverse mapping of a rigid transform.
	Vector2 xform_inv(const Vector2 &p_v) const { return basis_xform_inv(p_v - columns[2]); }

	const Vector2 &get_origin() const { return columns[2]; }
	void set_origin(const Vector2 &p_origin) { columns[2] = p_origin; }
	// A copy with the origin at (0, 0).
	Transform2D basis_only() const { return Transform2D(columns[0], columns[1], Vector2()); }

	real_t determinant() const { return columns[0].x * columns[1].y - columns[0].y * columns[1].x; }
	real_t get_rotation() const { return Math::atan2(columns[0].y, columns[0].x); }
	// Column lengths, y signed by the determinant (0 when it is 0).
	Vector2 get_scale() const;
	real_t get_skew() const;
	// Keeps the scale (and a reflection, through the sign of the y scale).
	void set_rotation(real_t p_rotation);
	void set_scale(const Vector2 &p_scale);
	void set_skew(real_t p_skew);

	void affine_invert();
	Transform2D affine_inverse() const;
	void invert();
	Transform2D inverse() const;
	void orthonormalize();
	Transform2D orthonormalized() const;

	// R(angle) * this: about the parent's origin, origin included.
	void rotate(real_t p_angle) { *this = rotated(p_angle); }
	Transform2D rotated(real_t p_angle) const;
	// this * R(angle): in the transform's own frame, origin unchanged.
	Transform2D rotated_local(real_t p_angle) const;
	// Every column's x scaled by s.x and y by s.y, origin included.
	void scale(const Vector2 &p_scale);
	Transform2D scaled(const Vector2 &p_scale) const;
	// The axes scaled, origin unchanged.
	Transform2D scaled_local(const Vector2 &p_scale) const { return Transform2D(columns[0] * p_scale.x, columns[1] * p_scale.y, columns[2]); }
	// The basis rows scaled (x components by s.x, y components by s.y); origin untouched.
	void scale_columns(const Vector2 &p_scale);
	Transform2D translated(const Vector2 &p_offset) const { return Transform2D(columns[0], columns[1], columns[2] + p_offset); }
	Transform2D translated_local(const Vector2 &p_offset) const { return Transform2D(columns[0], columns[1], columns[2] + basis_xform(p_offset)); }
	// Moves the origin along the transform's own axes.
	void move_local(const Vector2 &p_offset) { columns[2] += basis_xform(p_offset); }
	void move_local(real_t p_x, real_t p_y) { move_local(Vector2(p_x, p_y)); }

	// Rotation, scale, skew and origin interpolated separately (angles the short way).
	Transform2D interpolate_with(const Transform2D &p_transform, real_t p_weight) const;
	// This origin with the x axis turned toward the target; scale and skew dropped.
	Transform2D looking_at(const Vector2 &p_target = Vector2()) const;
	// Rotation with uniform scale, with or without a reflection.
	bool is_conformal() const;

	// "[X: (1.0, 0.0), Y: (0.0, 1.0), O: (0.0, 0.0)]": the columns in the Vector2 form.
	operator String() const;
};

inline Transform2D operator*(real_t p_s, const Transform2D &p_t) {
	return p_t * p_s;
}

static_assert(sizeof(Transform2D) == 24, "six packed floats");
