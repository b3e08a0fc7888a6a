#pragma once
// Geometry3D: the 3D geometry helpers: the segment-triangle test that Face3 forwards to,
// closest points between segments, and the conversions between convex shapes and the
// planes that bound them.
//
// The plane-set builders list their planes in a fixed order (sides first, then caps) so
// that callers and saved data can rely on it. build_convex_mesh clips a large square on
// each plane by all the others, which is simple and robust for the few dozen planes of a
// collision shape but quadratic in their number; vertices shared by faces are merged by
// distance, not by topology.

#include "core/math/plane.h"
#include "core/math/vector3.h"
#include "core/templates/local_vector.h"
#include "core/templates/vector.h"

class Geometry3D {
public:
	// A convex polyhedron. The convex hull computer fills the same structure.
	struct MeshData {
		struct Face {
			Plane plane;
			LocalVector<int32_t> indices; // Vertex indices in winding order.
		};
		struct Edge {
			int32_t first_vertex = 0;
			int32_t second_vertex = 0;
			int32_t first_face = 0;	  // The face that created the edge.
			int32_t second_face = -1; // The last other face that met it; -1 while none.
		};
		LocalVector<Face> faces;
		LocalVector<Edge> edges;
		LocalVector<Vector3> vertices;
	};

	// Moller-Trumbore: whether the segment from -> to crosses the triangle a, b, c strictly
	// after its start (0.00001 < t <= 1); the point is written only on success and only when
	// asked for. Segments parallel to the triangle's plane (|det| < 0.00001) never hit.
	static bool segment_intersects_triangle(const Vector3 &p_from, const Vector3 &p_to, const Vector3 &p_v0, const Vector3 &p_v1, const Vector3 &p_v2, Vector3 *r_result = nullptr);

	// The point r_c1 on p1-p2 and the point r_c2 on q1-q2 that are closest to each other.
	// Parallel segments get a pair at an end of the second segment or at the foot of p1.
	static void get_closest_points_between_segments(const Vector3 &p_p1, const Vector3 &p_p2, const Vector3 &p_q1, const Vector3 &p_q2, Vector3 &r_c1, Vector3 &r_c2);

	// Six planes, +x, -x, +y, -y, +z, -z, at the half-size's distances.
	static Vector<Plane> build_box_planes(const Vector3 &p_extents);
	// p_sides side planes around the axis (0 x, 1 y, 2 z), then the two caps.
	static Vector<Plane> build_cylinder_planes(real_t p_radius, real_t p_height, int32_t p_sides, int32_t p_axis = 2);
	// Per side: the side plane, then p_lats pairs of cap planes (upper, mirrored lower)
	// from the equator toward the pole.
	static Vector<Plane> build_capsule_planes(real_t p_radius, real_t p_height, int32_t p_sides, int32_t p_lats, int32_t p_axis = 2);

	// The polyhedron bounded by the planes; planes that do not touch it give no face.
	static MeshData build_convex_mesh(const Vector<Plane> &p_planes);
	// Every point where three planes meet inside all the others (one per such triple, so a
	// corner where four planes meet comes more than once).
	static Vector<Vector3> compute_convex_mesh_points(const Plane *p_planes, int32_t p_plane_count);
};
