#pragma once
// Projection: the engine's 4x4 matrix of floats, for camera projections and general 4x4
// algebra.
//
// Stored as four Vector4 columns, column 0 first (column-major): element (row r, column c)
// is columns[c][r], and vectors are columns multiplied on the right (M * v). The setters
// build the camera matrices of the usual clip-space convention (a view looking down -Z,
// clip depth from -1 to 1), and `set_depth_correction` builds the fixed matrix that maps it
// onto the renderers' conventions (flipped y, reversed or remapped depth).
//
// The clipping planes are read off the rows (near = R3 + R2, far = R3 - R2, left = R3 + R0,
// ...) with their normals pointing out of the view volume, so points inside have a negative
// distance to every plane. The inverse is Gauss-Jordan elimination with partial pivoting,
// which inverts permutation matrices exactly.
//
// Single precision throughout, except a few intermediates formed in double (the half angle
// of a perspective, the reciprocals of the inverse, ...), rounded where they are stored.
// Only `set_frustum`, `invert` and `get_endpoints` report errors; other degenerate input
// gives the stated fallback or the infinities and NaNs of the formulas.

#include "core/math/aabb.h"
#include "core/math/rect2.h"
#include "core/math/transform_3d.h"
#include "core/math/vector4.h"

class String;
template <typename T>
class Vector;

struct Projection {
	enum Planes : int32_t {
		PLANE_NEAR,
		PLANE_FAR,
		PLANE_LEFT,
		PLANE_TOP,
		PLANE_RIGHT,
		PLANE_BOTTOM,
	};

	Vector4 columns[4] = {
		Vector4(1, 0, 0, 0),
		Vector4(0, 1, 0, 0),
		Vector4(0, 0, 1, 0),
		Vector4(0, 0, 0, 1),
	};

	// The identity.
	constexpr Projection() {}
	constexpr Projection(const Vector4 &p_x, const Vector4 &p_y, const Vector4 &p_z, const Vector4 &p_w) :
		columns{ p_x, p_y, p_z, p_w } {}
	// The basis columns with w = 0, then (origin, 1).
	Projection(const Transform3D &p_transform);
	// The upper 3x3 as the basis and the x, y, z of column 3 as the origin; row 3 is dropped.
	explicit operator Transform3D() const;

	Vector4 &operator[](int p_column) { return columns[p_column]; }
	const Vector4 &operator[](int p_column) const { return columns[p_column]; }

	bool operator==(const Projection &p_m) const;
	bool operator!=(const Projection &p_m) const { return !(*this == p_m); }
	bool is_equal_approx(const Projection &p_m) const;

	// --- Setters (each overwrites the matrix unless its input is refused) -------------------

	void set_identity();
	void set_zero();
	void set_light_bias();
	// Scales and moves clip space onto the rectangle of a shadow atlas.
	void set_light_atlas_rect(const Rect2 &p_rect);
	// Symmetric perspective from a vertical angle in degrees (horizontal with p_flip_fov). A
	// zero depth range, a zero half-angle sine or a zero aspect leave the matrix unchanged,
	// silently.
	void set_perspective(real_t p_fovy_degrees, real_t p_aspect, real_t p_z_near, real_t p_z_far, bool p_flip_fov = false);
	// One eye of a stereo pair (eye 1 or 2; any other eye is centred) converging at the
	// given distance, then moved sideways by half the intraocular distance.
	void set_perspective(real_t p_fovy_degrees, real_t p_aspect, real_t p_z_near, real_t p_z_far, bool p_flip_fov, int32_t p_eye, real_t p_intraocular_dist, real_t p_convergence_dist);
	// One eye (1 or 2) of a head-mounted display's lens frustum; other eyes leave the matrix
	// unchanged.
	void set_for_hmd(int32_t p_eye, real_t p_aspect, real_t p_intraocular_dist, real_t p_display_width, real_t p_display_to_lens, real_t p_oversample, real_t p_z_near, real_t p_z_far);
	void set_orthogonal(real_t p_left, real_t p_right, real_t p_bottom, real_t p_top, real_t p_znear, real_t p_zfar);
	// A centred box; p_size is the vertical extent, or the horizontal one with p_flip_fov.
	void set_orthogonal(real_t p_size, real_t p_aspect, real_t p_znear, real_t p_zfar, bool p_flip_fov = false);
	// Off-axis perspective; an empty or inverted range is reported and leaves the matrix as it was.
	void set_frustum(real_t p_left, real_t p_right, real_t p_bottom, real_t p_top, real_t p_near, real_t p_far);
	// A centred frustum moved by the offset; sizes as for the box.
	void set_frustum(real_t p_size, real_t p_aspect, Vector2 p_offset, real_t p_near, real_t p_far, bool p_flip_fov = false);
	// Clip-space correction: y flipped, depth reversed and/or remapped from [-1, 1] to [0, 1].
	void set_depth_correction(bool p_flip_y = true, bool p_reverse_z = true, bool p_remap_z = true);
	// Maps the box onto the cube from -1 to 1.
	void scale_translate_to_fit(const AABB &p_aabb);
	// Moves the projected image by the offset (in clip units), as temporal antialiasing does.
	void add_jitter_offset(const Vector2 &p_offset);
	// Moves the near plane of a perspective, keeping its far distance.
	void adjust_perspective_znear(real_t p_new_znear);
	void flip_y();
	// A singular matrix is reported (the zero pivot named) and left unchanged.
	void invert();

	static Projection create_depth_correction(bool p_flip_y);
	static Projection create_light_atlas_rect(const Rect2 &p_rect);
	static Projection create_perspective(real_t p_fovy_degrees, real_t p_aspect, real_t p_z_near, real_t p_z_far, bool p_flip_fov = false);
	static Projection create_perspective_hmd(real_t p_fovy_degrees, real_t p_aspect, real_t p_z_near, real_t p_z_far, bool p_flip_fov, int32_t p_eye, real_t p_intraocular_dist, real_t p_convergence_dist);
	static Projection create_for_hmd(int32_t p_eye, real_t p_aspect, real_t p_intraocular_dist, real_t p_display_width, real_t p_display_to_lens, real_t p_oversample, real_t p_z_near, real_t p_z_far);
	static Projection create_orthogonal(real_t p_left, real_t p_right, real_t p_bottom, real_t p_top, real_t p_znear, real_t p_zfar);
	static Projection create_orthogonal_aspect(real_t p_size, real_t p_aspect, real_t p_znear, real_t p_zfar, bool p_flip_fov = false);
	static Projection create_frustum(real_t p_left, real_t p_right, real_t p_bottom, real_t p_top, real_t p_near, real_t p_far);
	static Projection create_frustum_aspect(real_t p_size, real_t p_aspect, Vector2 p_offset, real_t p_near, real_t p_far, bool p_flip_fov = false);
	static Projection create_fit_aabb(const AABB &p_aabb);
	// The vertical field of view (degrees) of a horizontal one at the given aspect.
	static real_t get_fovy(real_t p_fovx, real_t p_aspect);

	// --- Queries -----------------------------------------------------------------------------

	real_t determinant() const;
	Projection inverse() const;
	Projection flipped_y() const;
	Projection jitter_offseted(const Vector2 &p_offset) const;
	Projection perspective_znear_adjusted(real_t p_new_znear) const;

	// One clipping plane in the projection's own space; an index outside the enumeration
	// gives the all-zero plane.
	Plane get_projection_plane(Planes p_plane) const;
	// The six planes in enumeration order, moved by the transform.
	Vector<Plane> get_projection_planes(const Transform3D &p_transform) const;
	// The eight corners of the view volume (far then near; left before right, top before
	// bottom), moved by the transform. False, reported, when three planes do not meet in a
	// point; the corners found before stay written.
	bool get_endpoints(const Transform3D &p_transform, Vector3 (&r_8points)[8]) const;

	real_t get_z_near() const;
	real_t get_z_far() const;
	// Half the width and height of the view volume at the near (far) plane; (0, 0) when the
	// planes do not meet.
	Vector2 get_viewport_half_extents() const;
	Vector2 get_far_plane_half_extents() const;
	real_t get_aspect() const;
	// The horizontal field of view in degrees.
	real_t get_fov() const;
	// Whether the bottom-right element is exactly 1.
	bool is_orthogonal() const;
	// The scale by which level-of-detail selection turns sizes into screen coverage: the
	// viewport half width when orthogonal, else twice the half width over the near distance.
	real_t get_lod_multiplier() const;
	// How many of p_for_pixel_width pixels one metre covers at distance 1, truncated.
	int32_t get_pixels_per_meter(int32_t p_for_pixel_width) const;

	// M * v.
	Vector4 xform(const Vector4 &p_vec4) const;
	// The transpose applied: v * M.
	Vector4 xform_inv(const Vector4 &p_vec4) const;
	// The point (x, y, z, 1) through the matrix, divided by the resulting w.
	Vector3 xform(const Vector3 &p_vector) const;

	// Composition: p_matrix is applied first.
	Projection operator*(const Projection &p_matrix) const;
	Vector4 operator*(const Vector4 &p_vec4) const { return xform(p_vec4); }

	// "[X: (..), Y: (..), Z: (..), W: (..)]", each column in the vector text form.
	operator String() const;
};

inline Vector4 operator*(const Vector4 &p_vec4, const Projection &p_matrix) {
	return p_matrix.xform_inv(p_vec4);
}

static_assert(sizeof(Projection) == 64, "sixteen packed floats");
