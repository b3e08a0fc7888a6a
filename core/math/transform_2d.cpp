// Transform2D composition, inversion, decomposition and interpolation.

#include "core/math/transform_2d.h"

#include "core/string/ustring.h"

namespace {

// 1, -1 or 0; a NaN determinant counts as positive.
real_t determinant_sign(real_t p_det) {
	return p_det == 0 ? 0.0f : (p_det < 0 ? -1.0f : 1.0f);
}

} // namespace

Transform2D::Transform2D(real_t p_rotation, const Vector2 &p_position) {
	const real_t cosine = Math::cos(p_rotation);
	const real_t sine = Math::sin(p_rotation);
	columns[0] = Vector2(cosine, sine);
	columns[1] = Vector2(-sine, cosine);
	columns[2] = p_position;
}

Transform2D::Transform2D(real_t p_rotation, const Vector2 &p_scale, real_t p_skew, const Vector2 &p_position) {
	// The x axis lies at the rotation angle; the y axis lies 90 degrees beyond rotation plus skew,
	// so a skew of 0 leaves the axes perpendicular.
	columns[0] = Vector2(Math::cos(p_rotation) * p_scale.x, Math::sin(p_rotation) * p_scale.x);
	columns[1] = Vector2(-Math::sin(p_rotation + p_skew) * p_scale.y, Math::cos(p_rotation + p_skew) * p_scale.y);
	columns[2] = p_position;
}

Transform2D Transform2D::operator*(const Transform2D &p_t) const {
	// The axes are directions and go through the basis alone; the origin is a point and also takes
	// this transform's translation.
	return Transform2D(basis_xform(p_t.columns[0]), basis_xform(p_t.columns[1]), xform(p_t.columns[2]));
}

Vector2 Transform2D::get_scale() const {
	// A reflection is reported on y whichever axis was flipped: a scale of (-1, 1) reads back as
	// (1, -1) with a rotation of 180 degrees.
	return Vector2(columns[0].length(), determinant_sign(determinant()) * columns[1].length());
}

real_t Transform2D::get_skew() const {
	const real_t det_sign = determinant_sign(determinant());
	// The angle between the axes, less 90 degrees. The sign undoes a reflection first. Example: x
	// (1, 0) and y (-0.5, 0.866) have dot product -0.5, so 120 - 90 = 30 degrees.
	return Math::acos(columns[0].normalized().dot(det_sign * columns[1].normalized())) - (real_t)(Math_PI / 2);
}

void Transform2D::set_rotation(real_t p_rotation) {
	// The scale must be read before the columns are overwritten. The new axes are perpendicular,
	// so a skew is not kept.
	const Vector2 scale = get_scale();
	const real_t cosine = Math::cos(p_rotation);
	const real_t sine = Math::sin(p_rotation);
	columns[0] = Vector2(cosine, sine);
	columns[1] = Vector2(-sine, cosine);
	set_scale(scale);
}

void Transform2D::set_scale(const Vector2 &p_scale) {
	// Normalizing first makes the new scale replace the old one instead of multiplying it. Axis
	// directions stay, so skew survives, and a negative factor turns its axis around.
	columns[0].normalize();
	columns[1].normalize();
	columns[0] *= p_scale.x;
	columns[1] *= p_scale.y;
}

void Transform2D::set_skew(real_t p_skew) {
	const real_t det_sign = determinant_sign(determinant());
	const real_t angle = (real_t)(Math_PI * 0.5 + (double)p_skew);
	// Rebuilds y from the x axis, turned by 90 degrees plus the skew, with y's old length. The
	// determinant's sign, taken beforehand, keeps a reflection.
	columns[1] = det_sign * columns[0].rotated(angle).normalized() * columns[1].length();
}

void Transform2D::affine_invert() {
	const real_t det = determinant();
	const real_t idet = 1.0f / det;
	// Inverts the 2x2 basis by swapping the diagonal, negating the other two elements and dividing
	// by the determinant, which must not be 0. Scale (2, 4) has determinant 8 and becomes (4/8,
	// 2/8) = (0.5, 0.25).
	SWAP(columns[0][0], columns[1][1]);
	columns[0] *= Vector2(idet, -idet);
	columns[1] *= Vector2(-idet, idet);
	// Must come last: basis_xform has to use the already inverted columns.
	columns[2] = basis_xform(-columns[2]);
}

Transform2D Transform2D::affine_inverse() const {
	Transform2D t = *this;
	t.affine_invert();
	return t;
}

void Transform2D::invert() {
	// The swap transposes the basis, which inverts it only when the axes are perpendicular and of
	// unit length.
	SWAP(columns[0][1], columns[1][0]);
	columns[2] = basis_xform(-columns[2]);
}

Transform2D Transform2D::inverse() const {
	Transform2D t = *this;
	t.invert();
	return t;
}

void Transform2D::orthonormalize() {
	Vector2 x = columns[0];
	Vector2 y = columns[1];
	x.normalize();
	// Removes y's part along x, so x keeps its direction and y gives way. This needs x already
	// normalized.
	y = y - x * x.dot(y);
	y.normalize();
	columns[0] = x;
	columns[1] = y;
}

Transform2D Transform2D::orthonormalized() const {
	Transform2D t = *this;
	t.orthonormalize();
	return t;
}

Transform2D Transform2D::rotated(real_t p_angle) const {
	return Transform2D(p_angle, Vector2()) * (*this);
}

Transform2D Transform2D::rotated_local(real_t p_angle) const {
	return (*this) * Transform2D(p_angle, Vector2());
}

void Transform2D::scale(const Vector2 &p_scale) {
	scale_columns(p_scale);
	columns[2] *= p_scale;
}

Transform2D Transform2D::scaled(const Vector2 &p_scale) const {
	Transform2D t = *this;
	t.scale(p_scale);
	return t;
}

void Transform2D::scale_columns(const Vector2 &p_scale) {
	columns[0] *= p_scale;
	columns[1] *= p_scale;
}

Transform2D Transform2D::interpolate_with(const Transform2D &p_transform, real_t p_weight) const {
	// Blending the parts lets the axes turn instead of shortening as in an element-wise blend. If
	// only one side is mirrored, the y scale passes through 0 on the way.
	return Transform2D(Math::lerp_angle(get_rotation(), p_transform.get_rotation(), p_weight),
			get_scale().lerp(p_transform.get_scale(), p_weight),
			Math::lerp_angle(get_skew(), p_transform.get_skew(), p_weight),
			columns[2].lerp(p_transform.columns[2], p_weight));
}

Transform2D Transform2D::looking_at(const Vector2 &p_target) const {
	Transform2D result(get_rotation(), columns[2]);
	const Vector2 target_position = affine_inverse().xform(p_target);
	// Multiplying by the scale undoes its distortion of the local direction. With scale (2, 1), no
	// rotation and target (2, 1), the local point is (1, 1); scaled back it gives about 26.6
	// degrees, not 45.
	result.set_rotation(result.get_rotation() + (target_position * get_scale()).angle());
	return result;
}

bool Transform2D::is_conformal() const {
	// Rotation with uniform scale.
	if (Math::is_equal_approx(columns[0][0], columns[1][1]) && Math::is_equal_approx(columns[0][1], -columns[1][0])) {
		return true;
	}
	// The same with a reflection.
	return Math::is_equal_approx(columns[0][0], -columns[1][1]) && Math::is_equal_approx(columns[0][1], columns[1][0]);
}

Transform2D::operator String() const {
	return "[X: " + String(columns[0]) + ", Y: " + String(columns[1]) + ", O: " + String(columns[2]) + "]";
}
