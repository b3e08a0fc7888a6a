// AABB queries, combinations and the ray, segment and plane tests.

#include "core/math/aabb.h"

#include "core/math/vector_components.h"
#include "core/string/ustring.h"

// Tests for being outside rather than inside: comparisons with NaN are false, so a NaN component
// fails no test and the point is accepted.
bool AABB::has_point(const Vector3 &p_point) const {
	const Vector3 end = get_end();
	if (position.x > p_point.x || position.y > p_point.y || position.z > p_point.z) {
		return false;
	}
	if (p_point.x > end.x || p_point.y > end.y || p_point.z > end.z) {
		return false;
	}
	return true;
}

// On each axis the other box's interval must lie within this one; equal borders pass.
bool AABB::encloses(const AABB &p_aabb) const {
	const Vector3 end = get_end();
	const Vector3 other_end = p_aabb.get_end();
	return position.x <= p_aabb.position.x && end.x >= other_end.x &&
			position.y <= p_aabb.position.y && end.y >= other_end.y &&
			position.z <= p_aabb.position.z && end.z >= other_end.z;
}

bool AABB::intersects(const AABB &p_aabb) const {
	const Vector3 end = get_end();
	const Vector3 other_end = p_aabb.get_end();
	for (int i = 0; i < 3; i++) {
		// Equality counts as apart: for 0..1 and 1..2 the second start equals the first end, so
		// the boxes do not intersect.
		if (position[i] >= other_end[i] || p_aabb.position[i] >= end[i]) {
			return false;
		}
	}
	return true;
}

AABB AABB::intersection(const AABB &p_aabb) const {
	const Vector3 end = get_end();
	const Vector3 other_end = p_aabb.get_end();
	Vector3 min, max;
	for (int i = 0; i < 3; i++) {
		// Strict, unlike in intersects, so that touching boxes go on to give a box of zero size on
		// that axis.
		if (p_aabb.position[i] > end[i] || position[i] > other_end[i]) {
			return AABB();
		}
		// The overlap runs from the larger start to the smaller end: 0..2 and 1..3 give 1..2, a
		// size of 1.
		min[i] = MAX(position[i], p_aabb.position[i]);
		max[i] = MIN(end[i], other_end[i]);
	}
	return AABB(min, max - min);
}

// Both ends are computed before position changes, since an end is position plus size. A box of
// zero size still counts as a point, so merging with a default box stretches the result to the
// origin.
void AABB::merge_with(const AABB &p_aabb) {
	const Vector3 end = get_end();
	const Vector3 other_end = p_aabb.get_end();
	Vector3 min, max;
	for (int i = 0; i < 3; i++) {
		min[i] = MIN(position[i], p_aabb.position[i]);
		max[i] = MAX(end[i], other_end[i]);
	}
	position = min;
	size = max - min;
}

AABB AABB::merge(const AABB &p_aabb) const {
	AABB result = *this;
	result.merge_with(p_aabb);
	return result;
}

// Acts like a merge with a box of zero size at the point.
AABB AABB::expand(const Vector3 &p_point) const {
	const Vector3 end = get_end();
	Vector3 min, max;
	for (int i = 0; i < 3; i++) {
		min[i] = MIN(p_point[i], position[i]);
		max[i] = MAX(p_point[i], end[i]);
	}
	return AABB(min, max - min);
}

// The position moves back by p_by and the size grows by twice that, so every face moves out
// equally: size 4 grown by 1 becomes 6. A negative p_by shrinks the box and can make sizes
// negative.
AABB AABB::grow(real_t p_by) const {
	return AABB(position - Vector3(p_by, p_by, p_by), size + Vector3(p_by, p_by, p_by) * 2.0f);
}

// A negative size means the position is the far corner, so it is moved by that size first:
// position 5 with size -2 becomes position 3 with size 2.
AABB AABB::abs() const {
	return AABB(position + size.minf(0), size.abs());
}

Vector3 AABB::get_support(const Vector3 &p_direction) const {
	Vector3 support = position;
	for (int i = 0; i < 3; i++) {
		if (p_direction[i] > 0) {
			support[i] += size[i];
		}
	}
	return support;
}

Vector3 AABB::get_endpoint(int p_point) const {
	if (p_point < 0 || p_point > 7) {
		ERR_FAIL_V(Vector3());
	}
	const Vector3 end = get_end();
	// Index 5 is binary 101, which gives the x end, the y start and the z end.
	return Vector3((p_point & 4) ? end.x : position.x, (p_point & 2) ? end.y : position.y, (p_point & 1) ? end.z : position.z);
}

void AABB::get_edge(int p_edge, Vector3 &r_from, Vector3 &r_to) const {
	// Returns before either output is written.
	ERR_FAIL_INDEX(p_edge, 12);
	// Corner indices of each edge, in the corner numbering of get_endpoint.
	static const uint8_t edges[12][2] = {
		{ 4, 0 }, // bottom face (y = y0)
		{ 5, 4 },
		{ 1, 5 },
		{ 0, 1 },
		{ 2, 6 }, // top face (y = y1)
		{ 6, 7 },
		{ 7, 3 },
		{ 3, 2 },
		{ 1, 3 }, // vertical edges
		{ 0, 2 },
		{ 4, 6 },
		{ 5, 7 },
	};
	r_from = get_endpoint(edges[p_edge][0]);
	r_to = get_endpoint(edges[p_edge][1]);
}

Vector3 AABB::get_longest_axis() const {
	Vector3 axis(1, 0, 0);
	real_t max_size = size.x;
	// The strict comparison keeps the earlier axis on a tie.
	if (size.y > max_size) {
		axis = Vector3(0, 1, 0);
		max_size = size.y;
	}
	if (size.z > max_size) {
		axis = Vector3(0, 0, 1);
	}
	return axis;
}

int AABB::get_longest_axis_index() const {
	// z must beat both others and y must beat x, which gives the same choice as get_longest_axis.
	if (size.z > MAX(size.x, size.y)) {
		return 2;
	}
	return size.x < size.y ? 1 : 0;
}

real_t AABB::get_longest_axis_size() const {
	return size[get_longest_axis_index()];
}

Vector3 AABB::get_shortest_axis() const {
	Vector3 axis(1, 0, 0);
	real_t min_size = size.x;
	if (size.y < min_size) {
		axis = Vector3(0, 1, 0);
		min_size = size.y;
	}
	if (size.z < min_size) {
		axis = Vector3(0, 0, 1);
	}
	return axis;
}

int AABB::get_shortest_axis_index() const {
	// The mirror of get_longest_axis_index, again with strict comparisons so that ties go to the
	// lower axis.
	if (size.z < MIN(size.x, size.y)) {
		return 2;
	}
	return size.x > size.y ? 1 : 0;
}

real_t AABB::get_shortest_axis_size() const {
	return size[get_shortest_axis_index()];
}

// Cuts the ray's parameter range down to the part between each pair of faces; what is left after
// three axes lies in the box. The parameter counts in lengths of p_dir, which need not be
// normalized. On a miss the point and normal are not written.
bool AABB::find_intersects_ray(const Vector3 &p_from, const Vector3 &p_dir, bool &r_inside, Vector3 *r_intersection_point, Vector3 *r_normal) const {
	r_inside = false;
	const Vector3 end = get_end();
	real_t tmin = -1e20f;
	real_t tmax = 1e20f;
	int axis = 0;
	for (int i = 0; i < 3; i++) {
		if (p_dir[i] == 0) {
			// Parallel to this slab: a miss unless the start lies between its faces.
			if (p_from[i] < position[i] || p_from[i] > end[i]) {
				return false;
			}
			continue;
		}
		// Parameters at which the ray crosses the two faces: for a box from 0 to 1, a start at -1
		// and a direction of 2, they are 0.5 and 1.
		real_t t1 = (position[i] - p_from[i]) / p_dir[i];
		real_t t2 = (end[i] - p_from[i]) / p_dir[i];
		// A negative direction meets the end face first.
		if (t1 > t2) {
			SWAP(t1, t2);
		}
		// The latest entry decides the face hit. When two entries are equal, as on an edge, the
		// higher axis wins.
		if (t1 >= tmin) {
			tmin = t1;
			axis = i;
		}
		if (t2 < tmax) {
			// The ray leaves this slab before it starts, so the box is behind it.
			if (t2 < 0) {
				return false;
			}
			tmax = t2;
		}
		// One slab is left before another is entered, so the ray passes beside the box.
		if (tmin > tmax) {
			return false;
		}
	}
	// The entry lies behind the start. A start exactly on the entry face has a tmin of 0 and does
	// not count as inside.
	r_inside = tmin < 0;
	if (r_intersection_point) {
		Vector3 point = p_from + p_dir * tmin;
		// Exactly on the face, whatever the rounding above.
		point[axis] = p_dir[axis] >= 0 ? position[axis] : end[axis];
		*r_intersection_point = point;
	}
	if (r_normal) {
		Vector3 normal;
		normal[axis] = p_dir[axis] >= 0 ? -1 : 1;
		*r_normal = normal;
	}
	return true;
}

bool AABB::intersects_ray(const Vector3 &p_from, const Vector3 &p_dir, Vector3 *r_intersection_point, Vector3 *r_normal) const {
	bool inside = false;
	// Uses its own point, since the slab test reports the entry behind the start when the ray
	// begins inside. The normal is passed through and still belongs to that entry face.
	Vector3 point;
	if (!find_intersects_ray(p_from, p_dir, inside, &point, r_normal)) {
		return false;
	}
	if (r_intersection_point) {
		*r_intersection_point = inside ? p_from : point;
	}
	return true;
}

bool AABB::intersects_segment(const Vector3 &p_from, const Vector3 &p_to, Vector3 *r_intersection_point, Vector3 *r_normal) const {
	return vector_components_internal::segment_enters_box(position, size, p_from, p_to, r_intersection_point, r_normal);
}

bool AABB::intersects_plane(const Plane &p_plane) const {
	bool over = false;
	bool under = false;
	for (int i = 0; i < 8; i++) {
		// A corner exactly on the plane counts as under, so a box resting on the plane from above
		// intersects it, while one touching it from below does not.
		if (p_plane.distance_to(get_endpoint(i)) > 0) {
			over = true;
		} else {
			under = true;
		}
	}
	return over && under;
}

AABB::operator String() const {
	return "[P: " + String(position) + ", S: " + String(size) + "]";
}
