#pragma once
// ConvexHullComputer: the public face of the exact convex hull (convex_hull_internal.h).
// It flattens the half-edge result into plain arrays (vertex positions, half-edges with
// relative links, one half-edge per face), and `convex_hull` turns those into the engine's
// polyhedron description, Geometry3D::MeshData.
//
// Degenerate clouds give degenerate hulls rather than errors: one point gives a vertex and
// nothing else, collinear points a chain of edges with two-sided "faces", coplanar points
// a flat polygon with a face on each side.

#include "core/math/geometry_3d.h"
#include "core/os/error_list.h"
#include "core/templates/local_vector.h"
#include "core/templates/vector.h"

class ConvexHullComputer {
public:
	struct Edge {
		int32_t next_offset = 0;	// To the next edge leaving the same source vertex.
		int32_t reverse_offset = 0; // +1 for the first edge of a twin pair, -1 for the second.
		int32_t target = 0;			// Index of the vertex the edge points to.

		const Edge *get_next_edge_of_vertex() const { return this + next_offset; }
		const Edge *get_reverse_edge() const { return this + reverse_offset; }
		int32_t get_source_vertex() const { return (this + reverse_offset)->target; }
		int32_t get_target_vertex() const { return target; }
		// The next edge of the same face.
		const Edge *get_next_edge_of_face() const { return get_reverse_edge()->get_next_edge_of_vertex(); }
	};

	LocalVector<Vector3> vertices;
	LocalVector<Edge> edges;	// Twin pairs at consecutive positions.
	LocalVector<int32_t> faces; // One half-edge of each face.

	// Computes the hull of the points into the arrays above. With p_shrink > 0 the faces are
	// moved inward by up to p_shrink (and by at most p_shrink_clamp times the distance from
	// the centre to the nearest face when that is positive). Returns the distance moved: 0
	// when not shrunk, negative (with empty arrays) when shrinking failed.
	real_t compute_hull(const Vector3 *p_points, int32_t p_count, real_t p_shrink, real_t p_shrink_clamp);

	// Fills r_mesh with the hull of the points; FAILED for an empty list.
	static Error convex_hull(const Vector<Vector3> &p_points, Geometry3D::MeshData &r_mesh);
};
