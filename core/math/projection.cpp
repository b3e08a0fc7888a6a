// Projection: the camera setters, plane extraction and the inverse.

#include "core/math/projection.h"

#include "core/string/ustring.h"
#include "core/templates/vector.h"

namespace {

// The 4-vector of two rows combined, R_a + sign R_b, as a plane: normal from the first three
// components, distance from the fourth (negated when p_negate_d).
Plane rows_plane(const Projection &p_m, int p_row_a, int p_row_b, real_t p_sign, bool p_negate_d) {
	const Vector4 *c = p_m.columns;
	// The row combination describes n·v + w = 0, while Plane holds points with normal·v = d. One
	// side must change sign, so callers either ask for the negated distance here or, like
	// get_projection_plane, flip the normal afterwards.
	const real_t d = c[3][p_row_a] + p_sign * c[3][p_row_b];
	return Plane(c[0][p_row_a] + p_sign * c[0][p_row_b], c[1][p_row_a] + p_sign * c[1][p_row_b], c[2][p_row_a] + p_sign * c[2][p_row_b], p_negate_d ? -d : d);
}

// Rows: x = 0, y = 1, z = 2, w = 3.
constexpr int ROW_X = 0;
constexpr int ROW_Y = 1;
constexpr int ROW_Z = 2;
constexpr int ROW_W = 3;

// R3 + R2 with its distance negated, normalized: the near plane as the distance queries use it.
Plane near_plane(const Projection &p_m) {
	// With near 1 and far 3 the sum is (0, 0, -3) with w -3. Negated and normalized that is normal
	// (0, 0, -1) and distance 1, the plane z = -1. The normal points into the view volume, the
	// reverse of get_projection_plane.
	return rows_plane(p_m, ROW_W, ROW_Z, 1.0f, true).normalized();
}

Plane far_plane(const Projection &p_m) {
	return rows_plane(p_m, ROW_W, ROW_Z, -1.0f, true).normalized();
}

Plane right_plane(const Projection &p_m) {
	return rows_plane(p_m, ROW_W, ROW_X, -1.0f, true).normalized();
}

Plane top_plane(const Projection &p_m) {
	return rows_plane(p_m, ROW_W, ROW_Y, -1.0f, true).normalized();
}

// The plane moved by a transform, given the inverse transpose of its basis (which keeps
// normals perpendicular under non-uniform scaling).
Plane xform_plane(const Transform3D &p_transform, const Basis &p_basis_inverse_transpose, const Plane &p_plane) {
	// The normal times the distance is a point on the plane only while the normal has unit length,
	// which get_projection_plane ensures for the planes passed here.
	const Vector3 point = p_transform.xform(p_plane.normal * p_plane.d);
	Vector3 normal = p_basis_inverse_transpose.xform(p_plane.normal);
	// Scaling in the basis changes the normal's length, and the dot product below is a true
	// distance only for a unit normal.
	normal.normalize();
	return Plane(normal, normal.dot(point));
}

// The six planes of get_projection_planes, without a heap array.
void projection_planes(const Projection &p_m, const Transform3D &p_transform, Plane (&r_planes)[6]) {
	// Computed once and shared by the six planes, since it depends on the transform alone.
	const Basis inverse_transpose = p_transform.basis.inverse().transposed();
	for (int i = 0; i < 6; i++) {
		r_planes[i] = xform_plane(p_transform, inverse_transpose, p_m.get_projection_plane((Projection::Planes)i));
	}
}

} // namespace

Projection::Projection(const Transform3D &p_transform) {
	const Basis &b = p_transform.basis;
	for (int c = 0; c < 3; c++) {
		// The basis is stored by rows, so one matrix column gathers the same index from the three
		// rows. The zero w keeps the translation in column 3 from mixing with the basis.
		columns[c] = Vector4(b.rows[0][c], b.rows[1][c], b.rows[2][c], 0);
	}
	columns[3] = Vector4(p_transform.origin.x, p_transform.origin.y, p_transform.origin.z, 1);
}

Projection::operator Transform3D() const {
	Transform3D t;
	for (int r = 0; r < 3; r++) {
		for (int c = 0; c < 3; c++) {
			t.basis.rows[r][c] = columns[c][r];
		}
	}
	t.origin = Vector3(columns[3].x, columns[3].y, columns[3].z);
	return t;
}

bool Projection::operator==(const Projection &p_m) const {
	return columns[0] == p_m.columns[0] && columns[1] == p_m.columns[1] && columns[2] == p_m.columns[2] && columns[3] == p_m.columns[3];
}

bool Projection::is_equal_approx(const Projection &p_m) const {
	return columns[0].is_equal_approx(p_m.columns[0]) && columns[1].is_equal_approx(p_m.columns[1]) && columns[2].is_equal_approx(p_m.columns[2]) && columns[3].is_equal_approx(p_m.columns[3]);
}

void Projection::set_identity() {
	*this = Projection();
}

void Projection::set_zero() {
	for (Vector4 &column : columns) {
		column = Vector4();
	}
}

// Maps each axis from [-1, 1] to [0, 1] by x * 0.5 + 0.5, so -1 becomes 0 and 1 becomes 1. The
// offset sits in column 3 and scales with w, so it also holds for points not yet divided by w.
void Projection::set_light_bias() {
	columns[0] = Vector4(0.5f, 0, 0, 0);
	columns[1] = Vector4(0, 0.5f, 0, 0);
	columns[2] = Vector4(0, 0, 0.5f, 0);
	columns[3] = Vector4(0.5f, 0.5f, 0.5f, 1);
}

// Input (0, 0) lands on the rectangle's position and (1, 1) on position + size, so x and y are
// expected in [0, 1], the range set_light_bias produces. Depth passes through unchanged.
void Projection::set_light_atlas_rect(const Rect2 &p_rect) {
	columns[0] = Vector4(p_rect.size.x, 0, 0, 0);
	columns[1] = Vector4(0, p_rect.size.y, 0, 0);
	columns[2] = Vector4(0, 0, 1, 0);
	columns[3] = Vector4(p_rect.position.x, p_rect.position.y, 0, 1);
}

void Projection::set_perspective(real_t p_fovy_degrees, real_t p_aspect, real_t p_z_near, real_t p_z_far, bool p_flip_fov) {
	if (p_flip_fov) {
		// get_fovy wants height over width, hence the reciprocal. A horizontal 90 degrees at
		// aspect 2 becomes about 53.13 degrees vertically.
		p_fovy_degrees = get_fovy(p_fovy_degrees, (real_t)(1.0 / p_aspect));
	}
	const real_t half_angle = (real_t)Math::deg_to_rad(p_fovy_degrees / 2.0);
	const real_t delta_z = p_z_far - p_z_near;
	const real_t sine = Math::sin(half_angle);
	// These three values are divisors below. The test comes before set_identity so that a refusal
	// leaves the old matrix whole.
	if (delta_z == 0 || sine == 0 || p_aspect == 0) {
		return;
	}
	const real_t cotangent = Math::cos(half_angle) / sine;

	set_identity();
	// The cotangent scales the edge of the view to w. For 90 degrees it is 1, and with aspect 2
	// the x scale is 0.5, so twice the width fits into the same clip range.
	columns[0].x = cotangent / p_aspect;
	columns[1].y = cotangent;
	// With near 1 and far 3 this is -2 and the column 3 term is -3. A point at z = -1 gets clip z
	// -1 over w 1, giving -1; one at z = -3 gets 3 over 3, giving 1.
	columns[2].z = -(p_z_near + p_z_far) / delta_z;
	// Makes the output w equal to -z, the distance in front of the camera, so the later divide
	// shrinks far things.
	columns[2].w = -1;
	columns[3].z = (p_z_near * -2 * p_z_far) / delta_z;
	// Clears the 1 left by set_identity. Otherwise w would be 1 - z, and is_orthogonal, which
	// tests this element, would answer true.
	columns[3].w = 0;
}

void Projection::set_perspective(real_t p_fovy_degrees, real_t p_aspect, real_t p_z_near, real_t p_z_far, bool p_flip_fov, int32_t p_eye, real_t p_intraocular_dist, real_t p_convergence_dist) {
	if (p_flip_fov) {
		p_fovy_degrees = get_fovy(p_fovy_degrees, (real_t)(1.0 / p_aspect));
	}
	// Half the height of the view on the near plane, because set_frustum takes its edges there and
	// not as angles.
	const real_t ymax = (real_t)(p_z_near * Math::tan(Math::deg_to_rad(p_fovy_degrees / 2.0)));
	const real_t xmax = ymax * p_aspect;
	// Similar triangles: half the eye distance, seen at the convergence distance, scaled back to
	// the near plane. With eye distance 0.06, near 0.1 and convergence 3 the shift is 0.03 * 0.1 /
	// 3 = 0.001.
	const real_t frustum_shift = (real_t)((p_intraocular_dist / 2.0) * p_z_near / p_convergence_dist);

	real_t left;
	real_t right;
	real_t model_translation;
	switch (p_eye) {
		case 1:
			// The frustum shift and the scene translation share a sign, so they cancel at the
			// convergence distance: a point straight ahead there lands at x = 0 for both eyes.
			// Changing one sign without the other breaks this.
			left = -xmax + frustum_shift;
			right = xmax + frustum_shift;
			model_translation = (real_t)(p_intraocular_dist / 2.0);
			break;
		case 2:
			left = -xmax - frustum_shift;
			right = xmax - frustum_shift;
			model_translation = (real_t)(-p_intraocular_dist / 2.0);
			break;
		default:
			left = -xmax;
			right = xmax;
			model_translation = 0;
			break;
	}

	// A refused frustum keeps the previous matrix; the eye offset applies to it all the same.
	set_frustum(left, right, -ymax, ymax, p_z_near, p_z_far);
	// The offset is the right-hand factor, so it moves the scene sideways before the projection.
	// Moving the scene by +x is the same as placing the eye at -x, which makes eye 1 the left one.
	Projection eye_offset;
	eye_offset.columns[3].x = model_translation;
	*this = *this * eye_offset;
}

void Projection::set_for_hmd(int32_t p_eye, real_t p_aspect, real_t p_intraocular_dist, real_t p_display_width, real_t p_display_to_lens, real_t p_oversample, real_t p_z_near, real_t p_z_far) {
	// The frustum of the bare display first, without the lens magnification.
	real_t f1 = (real_t)((p_intraocular_dist * 0.5) / p_display_to_lens);
	// The f values are slopes, display lengths over lens distance: f1 towards the inner edge, f2
	// towards the outer edge, f3 half their sum. With width 0.14, eye distance 0.06 and lens
	// distance 0.04 they are 0.75, 1 and 0.875.
	real_t f2 = (real_t)(((p_display_width - p_intraocular_dist) * 0.5) / p_display_to_lens);
	real_t f3 = (real_t)((p_display_width / 4.0) / p_display_to_lens);

	// Oversampling widens the field of view, so that the lens distortion pass has pixels
	// to pull in from beyond the edges.
	const real_t add = (real_t)(((f1 + f2) * (p_oversample - 1.0)) / 2.0);
	// Both sides grow by the same amount, so the off-centre shift is kept while the total scales
	// by p_oversample. From 0.75 and 1, a factor of 1.5 adds 0.4375 to each, and the sum goes from
	// 1.75 to 2.625.
	f1 += add;
	f2 += add;
	f3 *= p_oversample;
	// The width is kept; the height follows the aspect.
	f3 /= p_aspect;

	switch (p_eye) {
		case 1:
			// Multiplying the slopes by the near distance gives edges on the near plane. The inner
			// edge is on the right for eye 1 and on the left for eye 2, so f1 and f2 trade places.
			set_frustum(-f2 * p_z_near, f1 * p_z_near, -f3 * p_z_near, f3 * p_z_near, p_z_near, p_z_far);
			break;
		case 2:
			set_frustum(-f1 * p_z_near, f2 * p_z_near, -f3 * p_z_near, f3 * p_z_near, p_z_near, p_z_far);
			break;
		default:
			break;
	}
}

void Projection::set_orthogonal(real_t p_left, real_t p_right, real_t p_bottom, real_t p_top, real_t p_znear, real_t p_zfar) {
	// Resets the elements not written below, so nothing of an earlier perspective survives.
	set_identity();
	columns[0].x = (real_t)(2.0 / (p_right - p_left));
	columns[3].x = -((p_right + p_left) / (p_right - p_left));
	columns[1].y = (real_t)(2.0 / (p_top - p_bottom));
	columns[3].y = -((p_top + p_bottom) / (p_top - p_bottom));
	// Negative because the view looks down -Z. With near 1 and far 3 the scale is -1 and the
	// offset -2, so z = -1 maps to -1 and z = -3 maps to 1.
	columns[2].z = (real_t)(-2.0 / (p_zfar - p_znear));
	columns[3].z = -((p_zfar + p_znear) / (p_zfar - p_znear));
	columns[3].w = 1;
}

void Projection::set_orthogonal(real_t p_size, real_t p_aspect, real_t p_znear, real_t p_zfar, bool p_flip_fov) {
	if (!p_flip_fov) {
		// From here on p_size is the full width; dividing it by the aspect below recovers the
		// height. Size 10 at aspect 2 spans -10 to 10 by -5 to 5, or with p_flip_fov -5 to 5 by
		// -2.5 to 2.5.
		p_size *= p_aspect;
	}
	set_orthogonal(-p_size / 2, p_size / 2, -p_size / p_aspect / 2, p_size / p_aspect / 2, p_znear, p_zfar);
}

void Projection::set_frustum(real_t p_left, real_t p_right, real_t p_bottom, real_t p_top, real_t p_near, real_t p_far) {
	// The range tests precede every write, so a refused call cannot leave a half-built matrix.
	// They also keep the differences used as divisors above zero.
	ERR_FAIL_COND(p_right <= p_left);
	ERR_FAIL_COND(p_top <= p_bottom);
	ERR_FAIL_COND(p_far <= p_near);

	columns[0] = Vector4(2 * p_near / (p_right - p_left), 0, 0, 0);
	columns[1] = Vector4(0, 2 * p_near / (p_top - p_bottom), 0, 0);
	// The x and y terms multiply z, and the divide by w = -z turns them into a constant shift.
	// With left -1, right 3 and near 1 the scale and the term are both 0.5, so x = 3 at z = -1
	// maps to 1 and x = -1 to -1.
	columns[2] = Vector4((p_right + p_left) / (p_right - p_left), (p_top + p_bottom) / (p_top - p_bottom), -(p_far + p_near) / (p_far - p_near), -1);
	columns[3] = Vector4(0, 0, (p_far * -2 * p_near) / (p_far - p_near), 0);
}

void Projection::set_frustum(real_t p_size, real_t p_aspect, Vector2 p_offset, real_t p_near, real_t p_far, bool p_flip_fov) {
	if (!p_flip_fov) {
		p_size *= p_aspect;
	}
	// The offset is added to the edges unscaled, so it is measured in near-plane units, and the
	// same offset skews the view less with a larger near distance.
	set_frustum(-p_size / 2 + p_offset.x, p_size / 2 + p_offset.x, -p_size / p_aspect / 2 + p_offset.y, p_size / p_aspect / 2 + p_offset.y, p_near, p_far);
}

void Projection::set_depth_correction(bool p_flip_y, bool p_reverse_z, bool p_remap_z) {
	// Depth becomes scale * z + offset * w. Reversed and remapped that is -0.5z + 0.5, taking -1
	// to 1 and 1 to 0; remapped only, 0.5z + 0.5 takes -1 to 0. The result belongs on the left of
	// a projection.
	const real_t depth_scale = p_remap_z ? (p_reverse_z ? -0.5f : 0.5f) : (p_reverse_z ? -1.0f : 1.0f);
	columns[0] = Vector4(1, 0, 0, 0);
	columns[1] = Vector4(0, p_flip_y ? -1.0f : 1.0f, 0, 0);
	columns[2] = Vector4(0, 0, depth_scale, 0);
	columns[3] = Vector4(0, 0, p_remap_z ? 0.5f : 0.0f, 1);
}

void Projection::scale_translate_to_fit(const AABB &p_aabb) {
	const Vector3 min = p_aabb.position;
	const Vector3 max = p_aabb.position + p_aabb.size;
	set_zero();
	for (int k = 0; k < 3; k++) {
		// A side from 2 to 6 gets scale 0.5 and offset -2, so 2 maps to -1 and 6 to 1. Unlike
		// set_orthogonal, z keeps its direction. A side of zero length divides by zero.
		columns[k][k] = 2 / (max[k] - min[k]);
		columns[3][k] = -(max[k] + min[k]) / (max[k] - min[k]);
	}
	columns[3].w = 1;
}

// The offset multiplies the input w. On a matrix applied after the projection, such as a depth
// correction, that is the clip w, so the divide leaves a constant shift. Repeated calls
// accumulate.
void Projection::add_jitter_offset(const Vector2 &p_offset) {
	columns[3].x += p_offset.x;
	columns[3].y += p_offset.y;
}

void Projection::adjust_perspective_znear(real_t p_new_znear) {
	// Must be read before the writes below, since it is derived from the same two elements they
	// replace. Those elements follow the set_perspective formulas, and the field of view, held in
	// other elements, stays as it was.
	const real_t zfar = get_z_far();
	const real_t znear = p_new_znear;
	const real_t delta_z = zfar - znear;
	columns[2].z = -(zfar + znear) / delta_z;
	columns[3].z = (znear * -2 * zfar) / delta_z;
}

// Negates the input y axis, as multiplying by a y flip on the right would. The flip of
// set_depth_correction, applied on the left, negates the output row instead; the two differ when
// column 2 has a y term, as in an off-axis frustum.
void Projection::flip_y() {
	columns[1] = -columns[1];
}

void Projection::invert() {
	// Gauss-Jordan on [M | I], one row of 8 per matrix row. Pivoting swaps the row pointers
	// (ties keep the earlier row); the right-hand half is only touched where it is non-zero,
	// so a permutation matrix inverts exactly.
	real_t work[4][8];
	for (int r = 0; r < 4; r++) {
		for (int c = 0; c < 4; c++) {
			work[r][c] = columns[c][r];
			work[r][4 + c] = r == c ? 1.0f : 0.0f;
		}
	}
	real_t *r0 = work[0];
	real_t *r1 = work[1];
	real_t *r2 = work[2];
	real_t *r3 = work[3];

	// Comparing neighbours from the bottom up carries the largest absolute value of the column
	// into r0. The order of the other rows does not matter, as each later step picks its pivot
	// again.
	if (Math::abs(r3[0]) > Math::abs(r2[0])) {
		SWAP(r3, r2);
	}
	if (Math::abs(r2[0]) > Math::abs(r1[0])) {
		SWAP(r2, r1);
	}
	if (Math::abs(r1[0]) > Math::abs(r0[0])) {
		SWAP(r1, r0);
	}
	// All work is done in the local array, so returning here or at a later pivot leaves the
	// columns untouched. Only an exact zero is refused; a tiny pivot goes on and gives very large
	// values.
	ERR_FAIL_COND(0.0 == r0[0]);

	// Eliminate the first variable.
	real_t m1 = r1[0] / r0[0];
	real_t m2 = r2[0] / r0[0];
	real_t m3 = r3[0] / r0[0];
	// Starts after the pivot column: the entries below the pivot are zero by construction, are not
	// stored as such, and are not read again.
	for (int k = 1; k < 8; k++) {
		const real_t s = r0[k];
		if (k >= 4 && s == 0.0f) {
			continue;
		}
		r1[k] -= m1 * s;
		r2[k] -= m2 * s;
		r3[k] -= m3 * s;
	}

	// r0 is settled and takes no further part in the pivot search.
	if (Math::abs(r3[1]) > Math::abs(r2[1])) {
		SWAP(r3, r2);
	}
	if (Math::abs(r2[1]) > Math::abs(r1[1])) {
		SWAP(r2, r1);
	}
	ERR_FAIL_COND(0.0 == r1[1]);

	// Eliminate the second variable.
	m2 = r2[1] / r1[1];
	m3 = r3[1] / r1[1];
	for (int k = 2; k < 8; k++) {
		const real_t s = r1[k];
		if (k >= 4 && s == 0.0f) {
			continue;
		}
		r2[k] -= m2 * s;
		r3[k] -= m3 * s;
	}

	if (Math::abs(r3[2]) > Math::abs(r2[2])) {
		SWAP(r3, r2);
	}
	ERR_FAIL_COND(0.0 == r2[2]);

	// Eliminate the third variable.
	m3 = r3[2] / r2[2];
	for (int k = 3; k < 8; k++) {
		r3[k] -= m3 * r2[k];
	}

	ERR_FAIL_COND(0.0 == r3[3]);

	// Back substitution, row 3 up to row 0.
	real_t s = (real_t)(1.0 / r3[3]);
	// Only the right half is updated from here on. The left half would become the identity, so its
	// entries serve just as factors.
	for (int k = 4; k < 8; k++) {
		r3[k] *= s;
	}

	// Each row must be finished before it is subtracted from those above it: r3 goes into r2, r1
	// and r0, then r2 into r1 and r0, then r1 into r0.
	m2 = r2[3];
	s = (real_t)(1.0 / r2[2]);
	for (int k = 4; k < 8; k++) {
		r2[k] = s * (r2[k] - r3[k] * m2);
	}
	m1 = r1[3];
	for (int k = 4; k < 8; k++) {
		r1[k] -= r3[k] * m1;
	}
	real_t m0 = r0[3];
	for (int k = 4; k < 8; k++) {
		r0[k] -= r3[k] * m0;
	}

	m1 = r1[2];
	s = (real_t)(1.0 / r1[1]);
	for (int k = 4; k < 8; k++) {
		r1[k] = s * (r1[k] - r2[k] * m1);
	}
	m0 = r0[2];
	for (int k = 4; k < 8; k++) {
		r0[k] -= r2[k] * m0;
	}

	m0 = r0[1];
	s = (real_t)(1.0 / r0[0]);
	for (int k = 4; k < 8; k++) {
		r0[k] = s * (r0[k] - r1[k] * m0);
	}

	// No reordering for the swaps is needed, because each swap moved whole rows of [M | I]
	// together. For a matrix exchanging x and y, r0 ends up as the row that began as row 1, whose
	// right half (0, 1, 0, 0) is row 0 of the inverse.
	for (int c = 0; c < 4; c++) {
		columns[c] = Vector4(r0[4 + c], r1[4 + c], r2[4 + c], r3[4 + c]);
	}
}

Projection Projection::create_depth_correction(bool p_flip_y) {
	Projection m;
	// Reversal and remapping are fixed on here; other combinations go through set_depth_correction
	// directly.
	m.set_depth_correction(p_flip_y, true, true);
	return m;
}

Projection Projection::create_light_atlas_rect(const Rect2 &p_rect) {
	Projection m;
	m.set_light_atlas_rect(p_rect);
	return m;
}

Projection Projection::create_perspective(real_t p_fovy_degrees, real_t p_aspect, real_t p_z_near, real_t p_z_far, bool p_flip_fov) {
	// The factories start from the identity, so when the setter refuses its input the caller
	// receives the identity. The same holds for create_frustum and for an unknown eye in
	// create_for_hmd.
	Projection m;
	m.set_perspective(p_fovy_degrees, p_aspect, p_z_near, p_z_far, p_flip_fov);
	return m;
}

Projection Projection::create_perspective_hmd(real_t p_fovy_degrees, real_t p_aspect, real_t p_z_near, real_t p_z_far, bool p_flip_fov, int32_t p_eye, real_t p_intraocular_dist, real_t p_convergence_dist) {
	Projection m;
	// With a refused frustum the result is the identity moved by the eye offset, because the
	// setter applies that offset regardless.
	m.set_perspective(p_fovy_degrees, p_aspect, p_z_near, p_z_far, p_flip_fov, p_eye, p_intraocular_dist, p_convergence_dist);
	return m;
}

Projection Projection::create_for_hmd(int32_t p_eye, real_t p_aspect, real_t p_intraocular_dist, real_t p_display_width, real_t p_display_to_lens, real_t p_oversample, real_t p_z_near, real_t p_z_far) {
	Projection m;
	m.set_for_hmd(p_eye, p_aspect, p_intraocular_dist, p_display_width, p_display_to_lens, p_oversample, p_z_near, p_z_far);
	return m;
}

Projection Projection::create_orthogonal(real_t p_left, real_t p_right, real_t p_bottom, real_t p_top, real_t p_znear, real_t p_zfar) {
	Projection m;
	m.set_orthogonal(p_left, p_right, p_bottom, p_top, p_znear, p_zfar);
	return m;
}

Projection Projection::create_orthogonal_aspect(real_t p_size, real_t p_aspect, real_t p_znear, real_t p_zfar, bool p_flip_fov) {
	Projection m;
	m.set_orthogonal(p_size, p_aspect, p_znear, p_zfar, p_flip_fov);
	return m;
}

Projection Projection::create_frustum(real_t p_left, real_t p_right, real_t p_bottom, real_t p_top, real_t p_near, real_t p_far) {
	Projection m;
	m.set_frustum(p_left, p_right, p_bottom, p_top, p_near, p_far);
	return m;
}

Projection Projection::create_frustum_aspect(real_t p_size, real_t p_aspect, Vector2 p_offset, real_t p_near, real_t p_far, bool p_flip_fov) {
	Projection m;
	m.set_frustum(p_size, p_aspect, p_offset, p_near, p_far, p_flip_fov);
	return m;
}

Projection Projection::create_fit_aabb(const AABB &p_aabb) {
	Projection m;
	m.scale_translate_to_fit(p_aabb);
	return m;
}

real_t Projection::get_fovy(real_t p_fovx, real_t p_aspect) {
	const real_t fovx_radians = Math::deg_to_rad(p_fovx);
	// The tangents of the half angles relate as the sides do, so the tangent is scaled and not the
	// angle. p_aspect is height over width here: 90 degrees with 0.5 gives 2 * atan(0.5), about
	// 53.13 degrees.
	return (real_t)Math::rad_to_deg(Math::atan(p_aspect * Math::tan(fovx_radians * 0.5)) * 2.0);
}

real_t Projection::determinant() const {
	// Leibniz: the sum over the 24 permutations p of sign(p) * M[p0][0] M[p1][1] M[p2][2] M[p3][3].
	real_t sum = 0;
	for (int a = 0; a < 4; a++) {
		for (int b = 0; b < 4; b++) {
			if (b == a) {
				continue;
			}
			for (int c = 0; c < 4; c++) {
				if (c == a || c == b) {
					continue;
				}
				// The four row indices are 0 to 3 and sum to 6, so the last follows from the
				// others: 0, 1 and 3 leave 2. That order has one inversion (3 before 2), so its
				// product is subtracted.
				const int d = 6 - a - b - c;
				const int inversions = (a > b) + (a > c) + (a > d) + (b > c) + (b > d) + (c > d);
				const real_t product = columns[0][a] * columns[1][b] * columns[2][c] * columns[3][d];
				sum += (inversions & 1) ? -product : product;
			}
		}
	}
	return sum;
}

Projection Projection::inverse() const {
	Projection m = *this;
	// For a singular matrix invert changes nothing, so the caller gets a copy of the original, not
	// an inverse.
	m.invert();
	return m;
}

Projection Projection::flipped_y() const {
	Projection m = *this;
	m.flip_y();
	return m;
}

Projection Projection::jitter_offseted(const Vector2 &p_offset) const {
	Projection m = *this;
	m.add_jitter_offset(p_offset);
	return m;
}

Projection Projection::perspective_znear_adjusted(real_t p_new_znear) const {
	Projection m = *this;
	m.adjust_perspective_znear(p_new_znear);
	return m;
}

Plane Projection::get_projection_plane(Planes p_plane) const {
	// Each plane is R3 + sign * R_row, in the order of the enumeration.
	static const struct {
		int row;
		real_t sign;
	} plane_rows[6] = {
		{ ROW_Z, 1.0f },  // Near.
		{ ROW_Z, -1.0f }, // Far.
		{ ROW_X, 1.0f },  // Left.
		{ ROW_Y, -1.0f }, // Top.
		{ ROW_X, -1.0f }, // Right.
		{ ROW_Y, 1.0f },  // Bottom.
	};
	// Guards the table lookup below against integers cast to the enumeration.
	if (p_plane < 0 || p_plane > PLANE_BOTTOM) {
		return Plane();
	}
	Plane plane = rows_plane(*this, ROW_W, plane_rows[p_plane].row, plane_rows[p_plane].sign, false);
	// Outward normals: the distance of an inside point becomes negative.
	plane.normal = -plane.normal;
	// Divides the distance along with the normal. For near 1 and far 3 the near plane becomes
	// normal (0, 0, 1) with distance -1, and an inside point at z = -2 measures -1.
	plane.normalize();
	return plane;
}

Vector<Plane> Projection::get_projection_planes(const Transform3D &p_transform) const {
	Plane planes[6];
	projection_planes(*this, p_transform, planes);
	Vector<Plane> result;
	if (result.resize(6) != OK) {
		return result;
	}
	Plane *w = result.ptrw();
	for (int i = 0; i < 6; i++) {
		w[i] = planes[i];
	}
	return result;
}

bool Projection::get_endpoints(const Transform3D &p_transform, Vector3 (&r_8points)[8]) const {
	Plane planes[6];
	// Corners are found in the projection's own space and only the points are transformed, so the
	// basis of p_transform never has to be inverted.
	projection_planes(*this, Transform3D(), planes);

	static const Planes corners[8][3] = {
		{ PLANE_FAR, PLANE_LEFT, PLANE_TOP },
		{ PLANE_FAR, PLANE_LEFT, PLANE_BOTTOM },
		{ PLANE_FAR, PLANE_RIGHT, PLANE_TOP },
		{ PLANE_FAR, PLANE_RIGHT, PLANE_BOTTOM },
		{ PLANE_NEAR, PLANE_LEFT, PLANE_TOP },
		{ PLANE_NEAR, PLANE_LEFT, PLANE_BOTTOM },
		{ PLANE_NEAR, PLANE_RIGHT, PLANE_TOP },
		{ PLANE_NEAR, PLANE_RIGHT, PLANE_BOTTOM },
	};
	for (int i = 0; i < 8; i++) {
		Vector3 point;
		// Each triple takes one plane from each opposing pair; two planes of one pair can be
		// parallel and would share no point.
		const bool res = planes[corners[i][0]].intersect_3(planes[corners[i][1]], planes[corners[i][2]], &point);
		ERR_FAIL_COND_V(!res, false);
		r_8points[i] = p_transform.xform(point);
	}
	return true;
}

real_t Projection::get_z_near() const {
	// The unit normal makes this the distance from the origin, positive for a plane in front of
	// the camera: near 1 and far 3 give back 1.
	return near_plane(*this).d;
}

real_t Projection::get_z_far() const {
	// R3 - R2 as built: unlike the near distance, its distance is not negated.
	return rows_plane(*this, ROW_W, ROW_Z, -1.0f, false).normalized().d;
}

Vector2 Projection::get_viewport_half_extents() const {
	Vector3 corner;
	// The corner is where the near, right and top planes meet. Its x and y equal half the extents
	// when the volume is centred on the view axis.
	near_plane(*this).intersect_3(right_plane(*this), top_plane(*this), &corner);
	return Vector2(corner.x, corner.y);
}

Vector2 Projection::get_far_plane_half_extents() const {
	Vector3 corner;
	far_plane(*this).intersect_3(right_plane(*this), top_plane(*this), &corner);
	return Vector2(corner.x, corner.y);
}

real_t Projection::get_aspect() const {
	const Vector2 half_extents = get_viewport_half_extents();
	return half_extents.x / half_extents.y;
}

real_t Projection::get_fov() const {
	// The x of the side plane's unit normal is the cosine of the angle between that plane and the
	// view axis. For 90 degrees it is about 0.707 in size, so the arc cosine gives 45 and the
	// symmetric case doubles it.
	const Plane right = right_plane(*this);
	if (columns[2].x == 0 && columns[2].y == 0) {
		return Math::rad_to_deg(Math::acos(Math::abs(right.normal.x))) * 2.0f;
	}
	// Off-axis: the two halves differ.
	const Plane left = rows_plane(*this, ROW_W, ROW_X, 1.0f, false).normalized();
	return Math::rad_to_deg(Math::acos(Math::abs(left.normal.x))) + Math::rad_to_deg(Math::acos(Math::abs(right.normal.x)));
}

bool Projection::is_orthogonal() const {
	// The test is exact: set_orthogonal stores 1 in this element, and the perspective setters
	// store 0.
	return columns[3].w == 1.0f;
}

real_t Projection::get_lod_multiplier() const {
	if (is_orthogonal()) {
		return get_viewport_half_extents().x;
	}
	const real_t z_near = get_z_near();
	const real_t width = get_viewport_half_extents().x * 2.0f;
	// Equals width over near distance, which is twice the tangent of the half angle and so does
	// not depend on where the near plane lies: 90 degrees gives 2.
	return 1.0f / (z_near / width);
}

int32_t Projection::get_pixels_per_meter(int32_t p_for_pixel_width) const {
	const Vector3 result = xform(Vector3(1, 0, -1));
	return Math::float_to_int32((result.x * 0.5 + 0.5) * p_for_pixel_width);
}

Vector4 Projection::xform(const Vector4 &p_vec4) const {
	return Vector4(
			columns[0].x * p_vec4.x + columns[1].x * p_vec4.y + columns[2].x * p_vec4.z + columns[3].x * p_vec4.w,
			columns[0].y * p_vec4.x + columns[1].y * p_vec4.y + columns[2].y * p_vec4.z + columns[3].y * p_vec4.w,
			columns[0].z * p_vec4.x + columns[1].z * p_vec4.y + columns[2].z * p_vec4.z + columns[3].z * p_vec4.w,
			columns[0].w * p_vec4.x + columns[1].w * p_vec4.y + columns[2].w * p_vec4.z + columns[3].w * p_vec4.w);
}

Vector4 Projection::xform_inv(const Vector4 &p_vec4) const {
	// One dot product per column gives the row vector times the matrix. This undoes xform only
	// when the columns are orthonormal, so a projection needs inverse() instead.
	return Vector4(columns[0].dot(p_vec4), columns[1].dot(p_vec4), columns[2].dot(p_vec4), columns[3].dot(p_vec4));
}

Vector3 Projection::xform(const Vector3 &p_vector) const {
	const Vector3 point(
			columns[0].x * p_vector.x + columns[1].x * p_vector.y + columns[2].x * p_vector.z + columns[3].x,
			columns[0].y * p_vector.x + columns[1].y * p_vector.y + columns[2].y * p_vector.z + columns[3].y,
			columns[0].z * p_vector.x + columns[1].z * p_vector.y + columns[2].z * p_vector.z + columns[3].z);
	// For an affine matrix w is 1 and the divide changes nothing. For a perspective it is -z, so a
	// point at z = 0 divides by zero.
	const real_t w = columns[0].w * p_vector.x + columns[1].w * p_vector.y + columns[2].w * p_vector.z + columns[3].w;
	return point / w;
}

Projection Projection::operator*(const Projection &p_matrix) const {
	// Each column of a product is the left matrix applied to the matching column of the right one.
	return Projection(xform(p_matrix.columns[0]), xform(p_matrix.columns[1]), xform(p_matrix.columns[2]), xform(p_matrix.columns[3]));
}

Projection::operator String() const {
	return "[X: " + String(columns[0]) + ", Y: " + String(columns[1]) + ", Z: " + String(columns[2]) + ", W: " + String(columns[3]) + "]";
}
