#pragma once
// AABB: an axis-aligned box in 3D, a minimum corner and a size, for visibility bounds,
// culling and broad-phase tests.
//
// Nothing keeps the size non-negative; the queries assume it is, and `abs` converts a box
// with negative sizes into the equivalent one. `has_point` and `encloses` include the
// borders, `intersects` does not (touching boxes do not intersect), while `intersection`
// of touching boxes is a box of zero size on the touching axis.

#include "core/math/plane.h"
#include "core/math/vector3.h"

struct AABB {
	Vector3 position;
	Vector3 size;

	constexpr AABB() {}
	constexpr AABB(const Vector3 &p_position, const Vector3 &p_size) :
		position(p_position), size(p_size) {}

	bool operator==(const AABB &p_aabb) const { return position == p_aabb.position && size == p_aabb.size; }
	bool operator!=(const AABB &p_aabb) const { return !(*this == p_aabb); }
	bool is_equal_approx(const AABB &p_aabb) const { return position.is_equal_approx(p_aabb.position) && size.is_equal_approx(p_aabb.size); }
	bool is_finite() const { return position.is_finite() && size.is_finite(); }

	Vector3 get_end() const { return position + size; }
	void set_end(const Vector3 &p_end) { size = p_end - position; }
	Vector3 get_center() const { return position + size * 0.5f; }
	real_t get_volume() const { return size.x * size.y * size.z; }
	bool has_volume() const { return size.x > 0 && size.y > 0 && size.z > 0; }
	bool has_surface() const { return size.x > 0 || size.y > 0 || size.z > 0; }
	// Borders included; a point with NaN components counts as inside.
	bool has_point(const Vector3 &p_point) const;
	// A box encloses itself.
	bool encloses(const AABB &p_aabb) const;
	bool intersects(const AABB &p_aabb) const;
	// The overlap; the all-zero box when the boxes are disjoint.
	AABB intersection(const AABB &p_aabb) const;
	void merge_with(const AABB &p_aabb);
	AABB merge(const AABB &p_aabb) const;
	// Grown to contain the point.
	AABB expand(const Vector3 &p_point) const;
	void expand_to(const Vector3 &p_point) { *this = expand(p_point); }
	AABB grow(real_t p_by) const;
	AABB abs() const;

	// The corner farthest along a direction (0 and NaN take the minimum side).
	Vector3 get_support(const Vector3 &p_direction) const;
	// Corner i: bit 2 selects the x end, bit 1 the y end, bit 0 the z end. Outside 0..7
	// reported, (0, 0, 0).
	Vector3 get_endpoint(int p_point) const;
	// Edge i of 12 (four around the bottom, four around the top, four vertical). Outside
	// 0..11 reported, outputs untouched.
	void get_edge(int p_edge, Vector3 &r_from, Vector3 &r_to) const;

	// Ties go to the lower axis.
	Vector3 get_longest_axis() const;
	int get_longest_axis_index() const;
	real_t get_longest_axis_size() const;
	Vector3 get_shortest_axis() const;
	int get_shortest_axis_index() const;
	real_t get_shortest_axis_size() const;

	// The slab test: whether the ray hits, whether it starts inside, and where it enters
	// with the face normal there.
	bool find_intersects_ray(const Vector3 &p_from, const Vector3 &p_dir, bool &r_inside, Vector3 *r_intersection_point = nullptr, Vector3 *r_normal = nullptr) const;
	// The same reporting the start point itself when the ray starts inside.
	bool intersects_ray(const Vector3 &p_from, const Vector3 &p_dir, Vector3 *r_intersection_point = nullptr, Vector3 *r_normal = nullptr) const;
	// Where the segment enters the box; a segment that starts inside reports its start and
	// a zero normal.
	bool intersects_segment(const Vector3 &p_from, const Vector3 &p_to, Vector3 *r_intersection_point = nullptr, Vector3 *r_normal = nullptr) const;
	// Corners on both sides of the plane.
	bool intersects_plane(const Plane &p_plane) const;
};

static_assert(sizeof(AABB) == 24, "position and size");
