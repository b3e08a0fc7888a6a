#pragma once
// Basis: the engine's 3x3 matrix of floats, the rotation, scale and shear part of every 3D
// transform.
//
// Stored row by row (`rows[i][j]` is row i, column j); vectors are columns multiplied on
// the right, so the axes of the basis (x, y, z) are its columns. The conversions between
// matrices, Euler angles in all six orders, axis-angle pairs and quaternions follow the
// engine's formulas with their exact thresholds, so that values read back from scenes and
// animations come out the same on every platform. Nothing is checked except the Euler
// order and the look-at vectors: a singular basis inverts to infinities or NaNs and a
// non-unit axis gives a non-rotation.

#include "core/math/quaternion.h"
#include "core/math/vector3.h"

struct Basis {
	Vector3 rows[3] = {
		Vector3(1, 0, 0),
		Vector3(0, 1, 0),
		Vector3(0, 0, 1),
	};

	// The identity.
	constexpr Basis() {}
	// The three vectors become the columns (the x, y and z axes).
	Basis(const Vector3 &p_x_axis, const Vector3 &p_y_axis, const Vector3 &p_z_axis) { set_columns(p_x_axis, p_y_axis, p_z_axis); }
	// Nine elements in storage order, row by row.
	constexpr Basis(real_t p_xx, real_t p_xy, real_t p_xz, real_t p_yx, real_t p_yy, real_t p_yz, real_t p_zx, real_t p_zy, real_t p_zz) :
		rows{ Vector3(p_xx, p_xy, p_xz), Vector3(p_yx, p_yy, p_yz), Vector3(p_zx, p_zy, p_zz) } {}
	// Rotation by angle about a unit axis.
	Basis(const Vector3 &p_axis, real_t p_angle) { set_axis_angle(p_axis, p_angle); }
	// The rotation of a quaternion (which need not be unit length).
	explicit Basis(const Quaternion &p_quaternion) { set_quaternion(p_quaternion); }

	static Basis from_rows(const Vector3 &p_row0, const Vector3 &p_row1, const Vector3 &p_row2) {
		Basis b;
		b.rows[0] = p_row0;
		b.rows[1] = p_row1;
		b.rows[2] = p_row2;
		return b;
	}
	static Basis from_scale(const Vector3 &p_scale);
	static Basis from_euler(const Vector3 &p_euler, EulerOrder p_order = EULER_ORDER_YXZ);
	// A rotation whose -Z axis (or +Z with use_model_front) points at the target. Warns
	// when target and up are colinear.
	static Basis looking_at(const Vector3 &p_target, const Vector3 &p_up = Vector3(0, 1, 0), bool p_use_model_front = false);

	// Row access.
	Vector3 &operator[](int p_row) { return rows[p_row]; }
	const Vector3 &operator[](int p_row) const { return rows[p_row]; }
	Vector3 get_column(int p_index) const { return Vector3(rows[0][p_index], rows[1][p_index], rows[2][p_index]); }
	void set_column(int p_index, const Vector3 &p_value) {
		rows[0][p_index] = p_value.x;
		rows[1][p_index] = p_value.y;
		rows[2][p_index] = p_value.z;
	}
	void set_columns(const Vector3 &p_x, const Vector3 &p_y, const Vector3 &p_z) {
		set_column(0, p_x);
		set_column(1, p_y);
		set_column(2, p_z);
	}

	// Exact, element by element; a NaN makes == false.
	bool operator==(const Basis &p_b) const;
	bool operator!=(const Basis &p_b) const { return !(*this == p_b); }
	bool is_equal_approx(const Basis &p_b) const { return rows[0].is_equal_approx(p_b.rows[0]) && rows[1].is_equal_approx(p_b.rows[1]) && rows[2].is_equal_approx(p_b.rows[2]); }
	bool is_finite() const { return rows[0].is_finite() && rows[1].is_finite() && rows[2].is_finite(); }

	// Matrix product: p_b is applied first.
	Basis operator*(const Basis &p_b) const {
		return Basis(
				p_b.tdotx(rows[0]), p_b.tdoty(rows[0]), p_b.tdotz(rows[0]),
				p_b.tdotx(rows[1]), p_b.tdoty(rows[1]), p_b.tdotz(rows[1]),
				p_b.tdotx(rows[2]), p_b.tdoty(rows[2]), p_b.tdotz(rows[2]));
	}
	Basis &operator*=(const Basis &p_b) { return *this = *this * p_b; }
	Basis operator+(const Basis &p_b) const { return from_rows(rows[0] + p_b.rows[0], rows[1] + p_b.rows[1], rows[2] + p_b.rows[2]); }
	Basis operator-(const Basis &p_b) const { return from_rows(rows[0] - p_b.rows[0], rows[1] - p_b.rows[1], rows[2] - p_b.rows[2]); }
	Basis operator*(real_t p_s) const { return from_rows(rows[0] * p_s, rows[1] * p_s, rows[2] * p_s); }
	Basis operator/(real_t p_s) const { return from_rows(rows[0] / p_s, rows[1] / p_s, rows[2] / p_s); }

	// This basis applied to a column vector.
	Vector3 xform(const Vector3 &p_v) const { return Vector3(rows[0].dot(p_v), rows[1].dot(p_v), rows[2].dot(p_v)); }
	// The transpose applied: the inverse only for orthonormal bases.
	Vector3 xform_inv(const Vector3 &p_v) const { return Vector3(tdotx(p_v), tdoty(p_v), tdotz(p_v)); }
	// A column dotted with v.
	real_t tdotx(const Vector3 &p_v) const { return rows[0][0] * p_v[0] + rows[1][0] * p_v[1] + rows[2][0] * p_v[2]; }
	real_t tdoty(const Vector3 &p_v) const { return rows[0][1] * p_v[0] + rows[1][1] * p_v[1] + rows[2][1] * p_v[2]; }
	real_t tdotz(const Vector3 &p_v) const { return rows[0][2] * p_v[0] + rows[1][2] * p_v[1] + rows[2][2] * p_v[2]; }

	real_t determinant() const;
	void transpose();
	Basis transposed() const;
	// The adjugate over the determinant, unchecked.
	void invert();
	Basis inverse() const;
	// Gram-Schmidt on the columns.
	void orthonormalize();
	Basis orthonormalized() const;
	// Orthonormalized, keeping the scale of each axis.
	void orthogonalize();

	// Column lengths, signed by the determinant (all zero when it is exactly zero).
	Vector3 get_scale() const;
	Vector3 get_scale_abs() const { return Vector3(get_column(0).length(), get_column(1).length(), get_column(2).length()); }
	// The mean of the row lengths.
	real_t get_uniform_scale() const { return (rows[0].length() + rows[1].length() + rows[2].length()) / 3.0f; }
	// from_scale(s) * this: the rows scaled.
	void scale(const Vector3 &p_scale);
	Basis scaled(const Vector3 &p_scale) const;
	// this * from_scale(s): the columns scaled.
	void scale_local(const Vector3 &p_scale);
	Basis scaled_local(const Vector3 &p_scale) const;

	// Basis(axis, angle) * this.
	void rotate(const Vector3 &p_axis, real_t p_angle);
	Basis rotated(const Vector3 &p_axis, real_t p_angle) const;
	// this * Basis(axis, angle).
	void rotate_local(const Vector3 &p_axis, real_t p_angle);
	Basis rotated_local(const Vector3 &p_axis, real_t p_angle) const;
	// Rotates by the turn from start to end (unit vectors); parallel input leaves it as is.
	void rotate_to_align(const Vector3 &p_start_direction, const Vector3 &p_end_direction);

	void set_axis_angle(const Vector3 &p_axis, real_t p_angle);
	void get_axis_angle(Vector3 &r_axis, real_t &r_angle) const;
	void set_quaternion(const Quaternion &p_quaternion);
	// The trace method, without normalizing the matrix first.
	Quaternion get_quaternion() const;
	// The rotation of the orthonormalized basis (reflections folded away).
	Quaternion get_rotation_quaternion() const;
	void set_quaternion_scale(const Quaternion &p_quaternion, const Vector3 &p_scale);
	// An invalid order is reported and leaves the basis unchanged.
	void set_euler(const Vector3 &p_euler, EulerOrder p_order = EULER_ORDER_YXZ);
	// An invalid order is reported and gives (0, 0, 0).
	Vector3 get_euler(EulerOrder p_order = EULER_ORDER_YXZ) const;
	// The Euler angles of the orthonormalized basis (reflections folded away).
	Vector3 get_euler_normalized(EulerOrder p_order = EULER_ORDER_YXZ) const;
	void set_euler_scale(const Vector3 &p_euler, const Vector3 &p_scale, EulerOrder p_order = EULER_ORDER_YXZ);

	// Rotation by quaternion slerp, row lengths interpolated linearly.
	Basis slerp(const Basis &p_to, real_t p_weight) const;
	Basis lerp(const Basis &p_to, real_t p_weight) const;

	// Rotation with uniform scale (reflections allowed).
	bool is_conformal() const;
	bool is_orthogonal() const;
	bool is_orthonormal() const;

	// Jacobi iteration for a symmetric matrix: this becomes (nearly) diagonal and the
	// accumulated rotation is returned.
	Basis diagonalize();
	// Rotates the nine coefficients of a three-band real spherical-harmonics expansion.
	void rotate_sh(real_t *p_values) const;
};

inline Basis operator*(real_t p_s, const Basis &p_b) {
	return p_b * p_s;
}

// Inline: inverses sit in the per-frame paths of cameras, physics and skeletons.
inline void Basis::invert() {
	const real_t co[3] = {
		rows[1][1] * rows[2][2] - rows[1][2] * rows[2][1],
		rows[1][2] * rows[2][0] - rows[1][0] * rows[2][2],
		rows[1][0] * rows[2][1] - rows[1][1] * rows[2][0],
	};
	const real_t det = rows[0][0] * co[0] + rows[0][1] * co[1] + rows[0][2] * co[2];
	const real_t s = 1.0f / det;
	*this = Basis(co[0] * s, (rows[0][2] * rows[2][1] - rows[0][1] * rows[2][2]) * s, (rows[0][1] * rows[1][2] - rows[0][2] * rows[1][1]) * s,
			co[1] * s, (rows[0][0] * rows[2][2] - rows[0][2] * rows[2][0]) * s, (rows[0][2] * rows[1][0] - rows[0][0] * rows[1][2]) * s,
			co[2] * s, (rows[0][1] * rows[2][0] - rows[0][0] * rows[2][1]) * s, (rows[0][0] * rows[1][1] - rows[0][1] * rows[1][0]) * s);
}

inline Basis Basis::inverse() const {
	Basis b = *this;
	b.invert();
	return b;
}

static_assert(sizeof(Basis) == 36, "nine packed floats");
