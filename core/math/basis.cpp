// Basis conversions, decompositions and interpolation.
//
// The Euler extraction reads the sine of the middle angle from one element and treats
// |s| >= 1 - 2.5e-7 as gimbal lock, where the outer two angles are no longer separable:
// then one of them is set to zero and the other carries the whole turn. Two orders have an
// exact special case for pure rotations about their middle axis so that editors show the
// simplest angles.

#include "core/math/basis.h"

// Compares exactly, without a tolerance; a basis holding a NaN is unequal even to itself.
bool Basis::operator==(const Basis &p_b) const {
	for (int i = 0; i < 3; i++) {
		for (int j = 0; j < 3; j++) {
			if (rows[i][j] != p_b.rows[i][j]) {
				return false;
			}
		}
	}
	return true;
}

Basis Basis::from_scale(const Vector3 &p_scale) {
	return Basis(p_scale.x, 0, 0, 0, p_scale.y, 0, 0, 0, p_scale.z);
}

// With an invalid order set_euler reports the error and b keeps its default value.
Basis Basis::from_euler(const Vector3 &p_euler, EulerOrder p_order) {
	Basis b;
	b.set_euler(p_euler, p_order);
	return b;
}

// Expands along the first column. The sign tells a mirrored basis (negative) from an unmirrored
// one, and 0 means the columns do not span space.
real_t Basis::determinant() const {
	return rows[0][0] * (rows[1][1] * rows[2][2] - rows[2][1] * rows[1][2]) -
			rows[1][0] * (rows[0][1] * rows[2][2] - rows[2][1] * rows[0][2]) +
			rows[2][0] * (rows[0][1] * rows[1][2] - rows[0][2] * rows[1][1]);
}

// Swaps the three pairs across the diagonal in place. For an orthonormal basis the transpose is
// also the inverse.
void Basis::transpose() {
	SWAP(rows[0][1], rows[1][0]);
	SWAP(rows[0][2], rows[2][0]);
	SWAP(rows[1][2], rows[2][1]);
}

Basis Basis::transposed() const {
	Basis b = *this;
	b.transpose();
	return b;
}

// The x column keeps its direction, y loses its part along x, and z loses its parts along both: x
// = (2, 0, 0) and y = (1, 1, 0) become (1, 0, 0) and (0, 1, 0). z is not rebuilt from a cross
// product, so a mirrored basis stays mirrored, which rotation_part relies on.
void Basis::orthonormalize() {
	Vector3 x = get_column(0);
	Vector3 y = get_column(1);
	Vector3 z = get_column(2);
	x.normalize();
	y = y - x * x.dot(y);
	y.normalize();
	// Both corrections of z use the incoming z (classical Gram-Schmidt).
	z = z - x * x.dot(z) - y * y.dot(z);
	z.normalize();
	set_columns(x, y, z);
}

Basis Basis::orthonormalized() const {
	Basis b = *this;
	b.orthonormalize();
	return b;
}

void Basis::orthogonalize() {
	// Read first, because orthonormalize brings the columns to unit length.
	const Vector3 s = get_scale();
	orthonormalize();
	scale_local(s);
}

// Gives all three axes the same sign, because the determinant tells that the basis is mirrored but
// not along which axis. A determinant of 0 gives a zero scale, even if some columns have length.
Vector3 Basis::get_scale() const {
	const real_t det = determinant();
	// A NaN determinant counts as positive.
	const real_t det_sign = det == 0 ? 0.0f : (det < 0 ? -1.0f : 1.0f);
	return get_scale_abs() * det_sign;
}

// Multiplies the rows, which is a product with the scale matrix on the left: it stretches along
// the parent's axes, after the rotation. scale_local puts the scale on the right and stretches the
// basis's own axes.
void Basis::scale(const Vector3 &p_scale) {
	rows[0] *= p_scale.x;
	rows[1] *= p_scale.y;
	rows[2] *= p_scale.z;
}

Basis Basis::scaled(const Vector3 &p_scale) const {
	Basis b = *this;
	b.scale(p_scale);
	return b;
}

void Basis::scale_local(const Vector3 &p_scale) {
	// A full product, so that infinite elements turn into NaNs as the formula says.
	*this = *this * from_scale(p_scale);
}

Basis Basis::scaled_local(const Vector3 &p_scale) const {
	return *this * from_scale(p_scale);
}

// The new rotation goes on the left, so it is applied last and turns about an axis of the parent
// space.
void Basis::rotate(const Vector3 &p_axis, real_t p_angle) {
	*this = Basis(p_axis, p_angle) * (*this);
}

Basis Basis::rotated(const Vector3 &p_axis, real_t p_angle) const {
	return Basis(p_axis, p_angle) * (*this);
}

// The new rotation goes on the right, so p_axis is taken in the basis's own space.
void Basis::rotate_local(const Vector3 &p_axis, real_t p_angle) {
	*this = (*this) * Basis(p_axis, p_angle);
}

Basis Basis::rotated_local(const Vector3 &p_axis, real_t p_angle) const {
	return (*this) * Basis(p_axis, p_angle);
}

// Turns about the axis perpendicular to both directions. They should have unit length, because the
// angle is read straight from their dot product.
void Basis::rotate_to_align(const Vector3 &p_start_direction, const Vector3 &p_end_direction) {
	const Vector3 axis = p_start_direction.cross(p_end_direction).normalized();
	// Parallel and exactly opposite directions have no cross product, so the basis is left as it
	// is for both.
	if (axis.length_squared() != 0) {
		real_t dot = p_start_direction.dot(p_end_direction);
		// Rounding can take the dot product of unit vectors slightly past 1, outside the domain of
		// acos.
		dot = CLAMP(dot, -1.0f, 1.0f);
		const real_t angle_rads = Math::acos(dot);
		*this = Basis(axis, angle_rads) * (*this);
	}
}

// Builds the matrix by Rodrigues' formula, which needs an axis of unit length. For the z axis and
// 90 degrees the cosine is 0 and the sine 1, so [0][1] is -1 and [1][0] is 1: x turns into y.
void Basis::set_axis_angle(const Vector3 &p_axis, real_t p_angle) {
	const Vector3 axis_sq(p_axis.x * p_axis.x, p_axis.y * p_axis.y, p_axis.z * p_axis.z);
	const real_t cosine = Math::cos(p_angle);
	rows[0][0] = axis_sq.x + cosine * (1.0f - axis_sq.x);
	rows[1][1] = axis_sq.y + cosine * (1.0f - axis_sq.y);
	rows[2][2] = axis_sq.z + cosine * (1.0f - axis_sq.z);

	const real_t sine = Math::sin(p_angle);
	const real_t t = 1 - cosine;

	// Each pair of mirrored elements shares a symmetric part and differs in the sign of the sine
	// part; get_axis_angle takes the axis back from that difference.
	real_t xyzt = p_axis.x * p_axis.y * t;
	real_t zyxs = p_axis.z * sine;
	rows[0][1] = xyzt - zyxs;
	rows[1][0] = xyzt + zyxs;

	xyzt = p_axis.x * p_axis.z * t;
	zyxs = p_axis.y * sine;
	rows[0][2] = xyzt + zyxs;
	rows[2][0] = xyzt - zyxs;

	xyzt = p_axis.y * p_axis.z * t;
	zyxs = p_axis.x * sine;
	rows[1][2] = xyzt - zyxs;
	rows[2][1] = xyzt + zyxs;
}

// Expects a pure rotation. The differences across the diagonal are the axis times twice the sine
// of the angle, which vanishes at 0 and 180 degrees, so those two cases are split off first.
void Basis::get_axis_angle(Vector3 &r_axis, real_t &r_angle) const {
	const real_t epsilon = (real_t)CMP_EPSILON;
	if (Math::abs(rows[0][1] - rows[1][0]) < epsilon && Math::abs(rows[0][2] - rows[2][0]) < epsilon && Math::abs(rows[1][2] - rows[2][1]) < epsilon) {
		// Symmetric: the angle is 0 or 180 degrees.
		if (Math::abs(rows[0][1]) < epsilon && Math::abs(rows[0][2]) < epsilon && Math::abs(rows[1][0]) < epsilon &&
				Math::abs(rows[1][2]) < epsilon && Math::abs(rows[2][0]) < epsilon && Math::abs(rows[2][1]) < epsilon &&
				(double)Math::abs(rows[0][0] + rows[1][1] + rows[2][2] - 3) < 3 * CMP_EPSILON) {
			// Without a rotation any axis would do; y is returned with an angle of 0.
			r_axis = Vector3(0, 1, 0);
			r_angle = 0;
			return;
		}
		// 180 degrees: the axis comes from the diagonal, its largest entry first.
		const real_t xx = (rows[0][0] + 1) / 2;
		// At 180 degrees the matrix is twice the axis's outer product with itself minus identity,
		// so (element + 1) / 2 is a squared component and the averaged off-diagonal sums are
		// products of two components.
		const real_t yy = (rows[1][1] + 1) / 2;
		const real_t zz = (rows[2][2] + 1) / 2;
		const real_t xy = (rows[1][0] + rows[0][1]) / 4;
		const real_t xz = (rows[2][0] + rows[0][2]) / 4;
		const real_t yz = (rows[1][2] + rows[2][1]) / 4;
		if (xx > yy && xx > zz) {
			if (xx < epsilon) {
				r_axis = Vector3(0, (real_t)Math_SQRT12, (real_t)Math_SQRT12);
			} else {
				// One component comes from the root and the others from the products divided by
				// it, which keeps their relative signs. Dividing by the largest component avoids a
				// divisor near zero.
				const real_t x = Math::sqrt(xx);
				r_axis = Vector3(x, xy / x, xz / x);
			}
		} else if (yy > zz) {
			if (yy < epsilon) {
				r_axis = Vector3((real_t)Math_SQRT12, 0, (real_t)Math_SQRT12);
			} else {
				const real_t y = Math::sqrt(yy);
				r_axis = Vector3(xy / y, y, yz / y);
			}
		} else {
			if (zz < epsilon) {
				r_axis = Vector3((real_t)Math_SQRT12, (real_t)Math_SQRT12, 0);
			} else {
				const real_t z = Math::sqrt(zz);
				r_axis = Vector3(xz / z, yz / z, z);
			}
		}
		r_angle = (real_t)Math_PI;
		return;
	}
	const real_t dx = rows[2][1] - rows[1][2];
	const real_t dy = rows[0][2] - rows[2][0];
	const real_t dz = rows[1][0] - rows[0][1];
	// The length of the difference vector is twice the sine of the angle, so dividing by it leaves
	// a unit axis.
	real_t s = Math::sqrt(dx * dx + dy * dy + dz * dz);
	if (Math::abs(s) < epsilon) {
		s = 1;
	}
	r_axis = Vector3(dx / s, dy / s, dz / s);
	// The trace of a rotation is 1 + 2 * cos(angle): at 90 degrees it is 1, which gives acos(0).
	r_angle = Math::acos((rows[0][0] + rows[1][1] + rows[2][2] - 1) / 2);
}

void Basis::set_quaternion(const Quaternion &p_quaternion) {
	const real_t d = p_quaternion.length_squared();
	// Dividing by the squared length makes the result the same for any nonzero multiple of the
	// quaternion, so it need not be normalized, but its length must not be zero.
	const real_t s = 2.0f / d;
	const real_t xs = p_quaternion.x * s, ys = p_quaternion.y * s, zs = p_quaternion.z * s;
	const real_t wx = p_quaternion.w * xs, wy = p_quaternion.w * ys, wz = p_quaternion.w * zs;
	const real_t xx = p_quaternion.x * xs, xy = p_quaternion.x * ys, xz = p_quaternion.x * zs;
	const real_t yy = p_quaternion.y * ys, yz = p_quaternion.y * zs, zz = p_quaternion.z * zs;
	*this = Basis(1.0f - (yy + zz), xy - wz, xz + wy,
			xy + wz, 1.0f - (xx + zz), yz - wx,
			xz - wy, yz + wx, 1.0f - (xx + yy));
}

// Expects a pure rotation; get_rotation_quaternion strips scale and mirroring first.
Quaternion Basis::get_quaternion() const {
	const real_t trace = rows[0][0] + rows[1][1] + rows[2][2];
	real_t temp[4];
	if (trace > 0.0f) {
		// For a rotation the trace plus 1 is 4 * w * w, so this root is 2 * w. The identity has
		// trace 3, giving a root of 2 and w = 1.
		real_t s = Math::sqrt(trace + 1.0f);
		temp[3] = s * 0.5f;
		// Now 1 / (4 * w), which turns the differences across the diagonal, such as 4 * w * x,
		// into the components.
		s = 0.5f / s;
		temp[0] = (rows[2][1] - rows[1][2]) * s;
		temp[1] = (rows[0][2] - rows[2][0]) * s;
		temp[2] = (rows[1][0] - rows[0][1]) * s;
	} else {
		// Start from the largest diagonal element, which keeps the square root well away
		// from zero.
		const int i = rows[0][0] < rows[1][1] ? (rows[1][1] < rows[2][2] ? 2 : 1) : (rows[0][0] < rows[2][2] ? 2 : 0);
		// j and k follow i in cyclic order, which gives the difference for w below its right sign.
		const int j = (i + 1) % 3;
		const int k = (i + 2) % 3;
		// Twice component i. For 180 degrees about x the diagonal is 1, -1, -1, so i is 0, the
		// root is 2 and x becomes 1.
		real_t s = Math::sqrt(rows[i][i] - rows[j][j] - rows[k][k] + 1.0f);
		temp[i] = s * 0.5f;
		s = 0.5f / s;
		temp[3] = (rows[k][j] - rows[j][k]) * s;
		temp[j] = (rows[j][i] + rows[i][j]) * s;
		temp[k] = (rows[k][i] + rows[i][k]) * s;
	}
	return Quaternion(temp[0], temp[1], temp[2], temp[3]);
}

// An orthonormalized copy, negated when it is a reflection, so that it is a pure rotation.
static Basis rotation_part(const Basis &p_basis) {
	Basis m = p_basis.orthonormalized();
	if (m.determinant() < 0) {
		// Negating all nine elements of a 3x3 matrix flips the sign of its determinant.
		m = m * -1.0f;
	}
	return m;
}

Quaternion Basis::get_rotation_quaternion() const {
	return rotation_part(*this).get_quaternion();
}

// Lets a scaled or mirrored basis be read as angles, which get_euler alone does not handle.
Vector3 Basis::get_euler_normalized(EulerOrder p_order) const {
	return rotation_part(*this).get_euler(p_order);
}

// The scale stands on the right, so it acts first, along the axes of the unrotated object.
void Basis::set_quaternion_scale(const Quaternion &p_quaternion, const Vector3 &p_scale) {
	*this = Basis(p_quaternion) * from_scale(p_scale);
}

// Builds one matrix per axis and multiplies them in the order named, with angles in radians. In
// the product x * y * z the z matrix stands nearest the vector, so the z turn is applied first.
void Basis::set_euler(const Vector3 &p_euler, EulerOrder p_order) {
	real_t c = Math::cos(p_euler.x);
	real_t s = Math::sin(p_euler.x);
	const Basis xmat(1, 0, 0, 0, c, -s, 0, s, c);
	c = Math::cos(p_euler.y);
	s = Math::sin(p_euler.y);
	const Basis ymat(c, 0, s, 0, 1, 0, -s, 0, c);
	c = Math::cos(p_euler.z);
	s = Math::sin(p_euler.z);
	const Basis zmat(c, -s, 0, s, c, 0, 0, 0, 1);

	switch (p_order) {
		case EULER_ORDER_XYZ:
			*this = xmat * ymat * zmat;
			break;
		case EULER_ORDER_XZY:
			*this = xmat * zmat * ymat;
			break;
		case EULER_ORDER_YXZ:
			*this = ymat * xmat * zmat;
			break;
		case EULER_ORDER_YZX:
			*this = ymat * zmat * xmat;
			break;
		case EULER_ORDER_ZXY:
			*this = zmat * xmat * ymat;
			break;
		case EULER_ORDER_ZYX:
			*this = zmat * ymat * xmat;
			break;
		// An invalid order is reported and leaves the basis unchanged.
		default:
			ERR_FAIL_MSG("Invalid Euler order parameter.");
	}
}

// Inverts the products of set_euler for a pure rotation. In each order one element holds plus or
// minus the sine of the middle angle, and the outer angles come from atan2 of element pairs that
// share the middle angle's cosine, which cancels. The middle angle normally lies within 90 degrees
// of zero, so the angles returned can differ from those the basis was built with.
Vector3 Basis::get_euler(EulerOrder p_order) const {
	// Beyond this sine of the middle angle the outer angles are treated as gimbal-locked.
	const real_t limit = 1.0f - (real_t)0.00000025;
	const real_t half_pi = (real_t)(Math_PI / 2.0);
	const Basis &m = *this;
	Vector3 euler;
	switch (p_order) {
		case EULER_ORDER_XYZ: {
			// The sine of y. Near 1 or -1 the cosine of y vanishes, and with it the elements that
			// x and z are read from.
			const real_t s = m[0][2];
			if (s < limit) {
				if (s > -limit) {
					// Without this case 120 degrees about y would come out as 60 degrees in y with
					// half turns in x and z, since asin does not go past 90 degrees. The test is
					// exact, so a matrix with rounding noise takes the general branch.
					if (m[1][0] == 0 && m[0][1] == 0 && m[1][2] == 0 && m[2][1] == 0 && m[1][1] == 1) {
						// A pure rotation about Y.
						euler = Vector3(0, Math::atan2(m[0][2], m[0][0]), 0);
					} else {
						euler = Vector3(Math::atan2(-m[1][2], m[2][2]), Math::asin(s), Math::atan2(-m[0][1], m[0][0]));
					}
				} else {
					// With z set to 0, [2][1] and [1][1] are the sine and cosine of the x angle,
					// which carries the whole turn.
					euler = Vector3(Math::atan2(m[2][1], m[1][1]), -half_pi, 0);
				}
			} else {
				euler = Vector3(Math::atan2(m[2][1], m[1][1]), half_pi, 0);
			}
		} break;
		case EULER_ORDER_XZY: {
			// In this order the element is minus the sine of z, so a value near 1 means z is -90
			// degrees.
			const real_t s = m[0][1];
			if (s < limit) {
				if (s > -limit) {
					euler = Vector3(Math::atan2(m[2][1], m[1][1]), Math::atan2(m[0][2], m[0][0]), Math::asin(-s));
				} else {
					euler = Vector3(-Math::atan2(m[1][2], m[2][2]), 0, half_pi);
				}
			} else {
				euler = Vector3(-Math::atan2(m[1][2], m[2][2]), 0, -half_pi);
			}
		} break;
		case EULER_ORDER_YXZ: {
			// Minus the sine of x, hence the flipped sign in asin and in the two locked cases.
			const real_t s = m[1][2];
			if (s < limit) {
				if (s > -limit) {
					// As for y in the XYZ order: 120 degrees about x is returned as it is, not as
					// 60 degrees with half turns in y and z.
					if (m[1][0] == 0 && m[0][1] == 0 && m[0][2] == 0 && m[2][0] == 0 && m[0][0] == 1) {
						// A pure rotation about X.
						euler = Vector3(Math::atan2(-s, m[1][1]), 0, 0);
					} else {
						euler = Vector3(Math::asin(-s), Math::atan2(m[0][2], m[2][2]), Math::atan2(m[1][0], m[1][1]));
					}
				} else {
					euler = Vector3(half_pi, Math::atan2(m[0][1], m[0][0]), 0);
				}
			} else {
				euler = Vector3(-half_pi, -Math::atan2(m[0][1], m[0][0]), 0);
			}
		} break;
		case EULER_ORDER_YZX: {
			// The sine of z. When locked, y is set to 0 and x takes the whole turn.
			const real_t s = m[1][0];
			if (s < limit) {
				if (s > -limit) {
					euler = Vector3(Math::atan2(-m[1][2], m[1][1]), Math::atan2(-m[2][0], m[0][0]), Math::asin(s));
				} else {
					euler = Vector3(Math::atan2(m[2][1], m[2][2]), 0, -half_pi);
				}
			} else {
				euler = Vector3(Math::atan2(m[2][1], m[2][2]), 0, half_pi);
			}
		} break;
		case EULER_ORDER_ZXY: {
			// The sine of x. When locked, z is set to 0 and y takes the whole turn.
			const real_t s = m[2][1];
			if (s < limit) {
				if (s > -limit) {
					euler = Vector3(Math::asin(s), Math::atan2(-m[2][0], m[2][2]), Math::atan2(-m[0][1], m[1][1]));
				} else {
					euler = Vector3(-half_pi, Math::atan2(m[0][2], m[0][0]), 0);
				}
			} else {
				euler = Vector3(half_pi, Math::atan2(m[0][2], m[0][0]), 0);
			}
		} break;
		case EULER_ORDER_ZYX: {
			// Minus the sine of y. When locked, x is set to 0 and z takes the whole turn.
			const real_t s = m[2][0];
			if (s < limit) {
				if (s > -limit) {
					euler = Vector3(Math::atan2(m[2][1], m[2][2]), Math::asin(-s), Math::atan2(m[1][0], m[0][0]));
				} else {
					euler = Vector3(0, half_pi, -Math::atan2(m[0][1], m[1][1]));
				}
			} else {
				euler = Vector3(0, -half_pi, -Math::atan2(m[0][1], m[1][1]));
			}
		} break;
		default:
			ERR_FAIL_V_MSG(Vector3(), "Invalid parameter for get_euler(order)");
	}
	return euler;
}

void Basis::set_euler_scale(const Vector3 &p_euler, const Vector3 &p_scale, EulerOrder p_order) {
	*this = from_euler(p_euler, p_order) * from_scale(p_scale);
}

// Interpolates the rotation through quaternions and the row lengths separately, as a quaternion
// carries no scale into the matrix built from it.
Basis Basis::slerp(const Basis &p_to, real_t p_weight) const {
	const Quaternion from = get_quaternion();
	const Quaternion to = p_to.get_quaternion();
	Basis b(from.slerp(to, p_weight));
	for (int i = 0; i < 3; i++) {
		const real_t from_length = rows[i].length();
		// The rows of b have unit length, so this sets their length: from 1 to 3 at weight 0.5
		// gives 2.
		b.rows[i] *= from_length + (p_to.rows[i].length() - from_length) * p_weight;
	}
	return b;
}

// Blends element by element, so the result between two rotations is in general not a rotation:
// halfway from the identity to 180 degrees about z, the x and y columns are zero.
Basis Basis::lerp(const Basis &p_to, real_t p_weight) const {
	Basis b;
	for (int i = 0; i < 3; i++) {
		b.rows[i] = rows[i].lerp(p_to.rows[i], p_weight);
	}
	return b;
}

// Perpendicular columns of equal length, so the basis keeps angles. Mirrored bases pass too.
bool Basis::is_conformal() const {
	const Vector3 x = get_column(0);
	const Vector3 y = get_column(1);
	const Vector3 z = get_column(2);
	const real_t x_len_sq = x.length_squared();
	return Math::is_equal_approx(x_len_sq, y.length_squared()) && Math::is_equal_approx(x_len_sq, z.length_squared()) &&
			is_orthogonal();
}

// Checks the dot products of the columns and not their lengths, so a zero column passes.
bool Basis::is_orthogonal() const {
	const Vector3 x = get_column(0);
	const Vector3 y = get_column(1);
	const Vector3 z = get_column(2);
	return Math::is_zero_approx(x.dot(y)) && Math::is_zero_approx(x.dot(z)) && Math::is_zero_approx(y.dot(z));
}

bool Basis::is_orthonormal() const {
	return Math::is_equal_approx(get_column(0).length_squared(), 1.0f) && Math::is_equal_approx(get_column(1).length_squared(), 1.0f) &&
			Math::is_equal_approx(get_column(2).length_squared(), 1.0f) && is_orthogonal();
}

// Points the -Z axis at the target, or +Z when p_use_model_front is set. A target of (0, 0, -1)
// with up (0, 1, 0) gives z = (0, 0, 1), x = (1, 0, 0) and y = (0, 1, 0), the identity.
Basis Basis::looking_at(const Vector3 &p_target, const Vector3 &p_up, bool p_use_model_front) {
	Vector3 v_z = p_target.normalized();
	if (!p_use_model_front) {
		v_z = -v_z;
	}
	Vector3 v_x = p_up.cross(v_z);
	// Without a usable cross product some direction perpendicular to up is taken, so the roll
	// about the view axis is arbitrary.
	if (v_x.is_zero_approx()) {
		WARN_PRINT("Target and up vectors are colinear. This is not advised as it may cause unwanted rotation around local Z axis.");
		v_x = p_up.get_any_perpendicular();
	}
	v_x.normalize();
	// The cross product of two perpendicular unit vectors already has unit length; this order
	// keeps the basis right-handed.
	const Vector3 v_y = v_z.cross(v_x);
	return Basis(v_x, v_y, v_z);
}

// Jacobi's method for a symmetric matrix: each round turns the plane of two axes so that their
// shared element becomes zero. The basis itself is overwritten with the diagonal form, and the
// returned rotation R satisfies R * original * transposed R = diagonal, so its rows are the
// eigenvectors.
Basis Basis::diagonalize() {
	const int max_iterations = 1024;
	const real_t threshold = (real_t)(CMP_EPSILON * CMP_EPSILON);
	// Sums the upper triangle only, which is enough because the matrix is taken to be symmetric.
	real_t off_diagonal = rows[0][1] * rows[0][1] + rows[0][2] * rows[0][2] + rows[1][2] * rows[1][2];
	Basis accumulated;
	for (int iteration = 0; off_diagonal > threshold && iteration < max_iterations; iteration++) {
		// Pivot on the largest off-diagonal element.
		int i, j;
		if (rows[0][1] * rows[0][1] > rows[0][2] * rows[0][2]) {
			if (rows[1][2] * rows[1][2] > rows[0][1] * rows[0][1]) {
				i = 1;
				j = 2;
			} else {
				i = 0;
				j = 1;
			}
		} else {
			if (rows[1][2] * rows[1][2] > rows[0][2] * rows[0][2]) {
				i = 1;
				j = 2;
			} else {
				i = 0;
				j = 2;
			}
		}

		real_t angle;
		// Equal diagonal entries would divide by zero; 45 degrees is the angle the formula tends
		// to as they approach each other.
		if (rows[j][j] == rows[i][i] || Math::is_equal_approx(rows[j][j], rows[i][i])) {
			angle = (real_t)(Math_PI / 4);
		} else {
			angle = 0.5f * Math::atan(2 * rows[i][j] / (rows[j][j] - rows[i][i]));
		}

		Basis rotation;
		rotation.rows[i][i] = rotation.rows[j][j] = Math::cos(angle);
		rotation.rows[j][i] = Math::sin(angle);
		rotation.rows[i][j] = -rotation.rows[j][i];

		// One such turn lowers the sum of squares by exactly the square of the element it clears,
		// so the sum need not be recomputed. It has to be done before the basis is overwritten.
		off_diagonal -= rows[i][j] * rows[i][j];
		*this = rotation * (*this) * rotation.transposed();
		// Later turns go on the left, in the same order as they are applied to the matrix.
		accumulated = rotation * accumulated;
	}
	return accumulated;
}

// Rotates nine spherical harmonic coefficients in place; the first does not depend on direction
// and is left alone. Expects a pure rotation, since the columns are used as unit directions.
void Basis::rotate_sh(real_t *p_values) const {
	// Band-2 projection constants: k1 = c4 / c3, k2 = 2 * c4 / c3, and the rescaling factors
	// of the zonal and the sectoral results.
	static const real_t c3 = 0.94617469f;
	static const real_t c4 = -0.31539157f;
	static const real_t c_scale_inv = 0.91529125f;
	static const real_t k1 = c4 / c3;
	static const real_t k2 = 2.0f * c4 / c3;
	static const real_t scale_zonal = c_scale_inv * c3;
	static const real_t scale_sectoral = c_scale_inv * 0.54627424f;
	static const real_t sqrt3 = 1.7320509f;

	// Copied first, because each result needs all three old values. Together (sh3, sh1, -sh2) is a
	// vector multiplied by the matrix, and the results are stored back in the same order and
	// signs.
	const real_t sh1 = p_values[1], sh2 = p_values[2], sh3 = p_values[3];
	p_values[1] = rows[1][1] * sh1 - rows[1][2] * sh2 + rows[1][0] * sh3;
	p_values[2] = -rows[2][1] * sh1 + rows[2][2] * sh2 - rows[2][0] * sh3;
	p_values[3] = rows[0][1] * sh1 - rows[0][2] * sh2 + rows[0][0] * sh3;

	const real_t sh4 = p_values[4], sh5 = p_values[5], sh6 = p_values[6], sh7 = p_values[7], sh8 = p_values[8];
	const Vector3 x = get_column(0);
	const Vector3 y = get_column(1);
	const Vector3 z = get_column(2);
	// The second band is written as a weighted sum of five fixed directions; rotating it means
	// rotating the directions and summing again. k is minus a third of the squared length of the
	// direction: k1 for the unit columns, k2 for the sums of two.
	struct Lobe {
		real_t weight;
		Vector3 direction;
		real_t k;
	};
	const Lobe lobes[5] = {
		{ 2 * sh8 + sh7 - sh5, x, k1 },
		{ sqrt3 * sh6 + sh4 + sh7 + sh8, z, k1 },
		{ sh4, x + y, k2 },
		{ -sh7, x + z, k2 },
		{ -sh5, y + z, k2 },
	};
	real_t sum4 = 0, sum5 = 0, sum6 = 0, sum7 = 0, sum8 = 0;
	for (const Lobe &p : lobes) {
		const Vector3 &d = p.direction;
		sum4 += p.weight * d.x * d.y;
		sum5 += p.weight * d.y * d.z;
		sum6 += p.weight * (d.z * d.z + p.k);
		sum7 += p.weight * d.x * d.z;
		sum8 += p.weight * (d.x * d.x - d.y * d.y);
	}
	// With the identity the x lobe adds 2 * sh8 + sh7 - sh5 to sum8, and the x + z and y + z lobes
	// add -sh7 and sh5, leaving 2 * sh8; scale_sectoral is about 0.5 and restores sh8. The two
	// negated results undo the signs of the sh7 and sh5 weights.
	p_values[4] = sum4;
	p_values[5] = -sum5;
	p_values[6] = scale_zonal * sum6;
	p_values[7] = -sum7;
	p_values[8] = scale_sectoral * sum8;
}
