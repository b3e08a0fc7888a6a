#pragma once
// Geometry3D: the 3D geometry helpers. So far the segment-triangle test that Face3
// forwards to, and MeshData, the convex polyhedron that the hull computer fills.

#include "core/math/plane.h"
#include "core/math/vector3.h"
#include "core/templates/local_vector.h"

class Geometry3D {
public:
	// A convex polyhedron: faces with their planes and vertex indices, undirected edges with
	// the faces on both sides, and vertex positions.
	struct MeshData {
		struct Face {
			Plane plane;
			LocalVector<int32_t> indices;
		};
		struct Edge {
			int32_t first_vertex = 0; // first_vertex < second_vertex.
			int32_t second_vertex = 0;
			int32_t first_face = 0;
			int32_t second_face = 0; // -1 until the twin half-edge is met.
		};
		LocalVector<Face> faces;
		LocalVector<Edge> edges;
		LocalVector<Vector3> vertices;
	};

	// Moller-Trumbore: whether the segment from -> to crosses the triangle a, b, c strictly
	// after its start (0.00001 < t <= 1); the point is written only on success and only when
	// asked for. Segments parallel to the triangle's plane (|det| < 0.00001) never hit.
	static bool segment_intersects_triangle(const Vector3 &p_from, const Vector3 &p_to, const Vector3 &p_v0, const Vector3 &p_v1, const Vector3 &p_v2, Vector3 *r_result = nullptr);
};
