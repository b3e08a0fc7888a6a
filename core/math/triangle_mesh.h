#pragma once
// TriangleMesh: a triangle soup turned into an indexed mesh with a static bounding-volume
// hierarchy, for ray, segment and convex-volume queries over mesh geometry.
//
// Corners are welded on a 0.0001 grid through a hash map (no sorting), each triangle keeps
// its unit normal (taken from the unwelded corners) and the caller's surface number, and
// the hierarchy is built once by median splits along the longest axis of each node's box:
// leaves first in triangle order, inner nodes after both of their subtrees, the root last.
// The split gives the right half the larger share, so the depth is ceil(log2(n)) + 1, which
// also bounds the stack every query needs. Median splits balance by count, not by surface
// area: queries on very uneven meshes visit more nodes than a cost-driven tree would.
//
// A mesh is read-only after `create`; concurrent queries on a built mesh are safe.

#include "core/math/aabb.h"
#include "core/math/face3.h"
#include "core/math/plane.h"
#include "core/object/ref_counted.h"
#include "core/templates/vector.h"

class TriangleMesh : public RefCounted {
	VXCLASS(TriangleMesh, RefCounted);

public:
	struct Triangle {
		Vector3 normal; // Zero for a degenerate triangle.
		int32_t indices[3] = { 0, 0, 0 };
		int32_t surface_index = 0;
	};

	struct BVH {
		AABB aabb;
		Vector3 center;
		int32_t left = -1; // -1 in a leaf.
		int32_t right = -1;
		int32_t face_index = -1; // The triangle of a leaf; -1 in an inner node.
	};

	// What a ray or segment query hit first.
	struct Hit {
		Vector3 point;
		Vector3 normal;
		int32_t surface_index = 0;
		int32_t face_index = -1;
	};

private:
	Vector<Triangle> triangles;
	Vector<Vector3> vertices;
	Vector<BVH> bvh;
	int32_t max_depth = 0; // The root level counts as 1.
	bool valid = false;

	int32_t build_bvh(BVH **p_refs, int32_t p_from, int32_t p_count, int32_t p_depth, int32_t &r_next);
	// Calls p_visit(face index) for each leaf whose box passes p_test(box).
	template <typename Test, typename Visit>
	void walk(Test p_test, Visit p_visit) const;
	bool triangle_in_convex(const Triangle &p_triangle, const Plane *p_planes, int32_t p_plane_count) const;

protected:
	static void _bind_methods() {}

public:
	// Builds the mesh from three corners per triangle; p_surface_indices, when given, has one
	// entry per corner (entry i numbers triangle i).
	void create(const Vector<Vector3> &p_faces, const Vector<int32_t> &p_surface_indices = Vector<int32_t>());
	// The triangles with their welded corners; empty unless built.
	Vector<Face3> get_faces() const;

	// The nearest crossing of the segment with a triangle (from either side).
	bool intersect_segment(const Vector3 &p_from, const Vector3 &p_to, Hit &r_hit) const;
	// The nearest crossing of the ray (p_dir need not be normalised).
	bool intersect_ray(const Vector3 &p_begin, const Vector3 &p_dir, Hit &r_hit) const;
	// Whether any triangle reaches inside the convex volume bounded by the planes (the
	// inside is behind every plane); p_points are the volume's corners, used to cull.
	bool intersect_convex_shape(const Plane *p_planes, int32_t p_plane_count, const Vector3 *p_points, int32_t p_point_count) const;
	// Whether every corner of the mesh lies inside the convex volume.
	bool inside_convex_shape(const Plane *p_planes, int32_t p_plane_count) const;

	bool is_valid() const { return valid; }
	const Vector<Triangle> &get_triangles() const { return triangles; }
	const Vector<Vector3> &get_vertices() const { return vertices; }
	const Vector<BVH> &get_bvh() const { return bvh; }
	int32_t get_max_depth() const { return max_depth; }

	// Checks the hierarchy's layout and boxes; for tests.
	bool _validate() const;
};
