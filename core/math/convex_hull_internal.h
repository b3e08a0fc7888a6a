#pragma once
// ConvexHullInternal: the exact 3D convex hull of a point cloud as a half-edge structure.
//
// The points are quantised once onto an integer grid of +-10216 steps along each axis of
// their bounding box (longest axis as y, shortest as z), sorted by y, x, z, and hulled by
// divide and conquer: each half is hulled recursively and the two hulls are joined by
// wrapping a band of new faces around both (gift wrapping across the seam, started from
// the bridge of their xy outlines). Every decision after quantisation is an exact integer
// or rational comparison, so degenerate input (duplicates, collinear or coplanar points)
// yields a degenerate but consistent structure instead of a tolerance failure. Points
// closer than a grid step merge; that is the price of exactness.
//
// Vertices, edges and faces come from paged pools and are released together by resetting
// the pools; only dropped edge pairs go back one by one. Not thread-safe: one computation
// per object.

#include "core/math/convex_hull_exact.h"
#include "core/math/vector3.h"
#include "core/templates/local_vector.h"
#include "core/templates/paged_allocator.h"

namespace convex_hull_internal {

struct Edge;
struct Face;

struct Vertex {
	Vertex *ring_next = nullptr; // The outline of the current partial hull.
	Vertex *ring_prev = nullptr;
	Edge *first_edge = nullptr; // One edge leaving this vertex, or null.
	Face *faces_head = nullptr; // Faces filed under this vertex (shrinking only).
	Face *faces_tail = nullptr;
	PointFraction128 exact; // Position of a vertex made by shrinking.
	Point32 point;
	int32_t mark = -1; // Output index during output, a stamp while shrinking.
};

struct Edge {
	Edge *next = nullptr; // Around the source vertex.
	Edge *prev = nullptr;
	Edge *reverse = nullptr;
	Vertex *target = nullptr; // The source is reverse->target.
	Face *face = nullptr;
	int32_t mark = -1; // The merge stamp it was made in; later an output index.

	void link(Edge *p_next) {
		next = p_next;
		p_next->prev = this;
	}
};

struct Face {
	Vertex *reference_vertex = nullptr;
	Face *next_of_vertex = nullptr;
	Point32 origin; // A point of the face's plane; the normal is dir0 x dir1.
	Point32 dir0;
	Point32 dir1;
};

enum Turn {
	TURN_NONE,
	TURN_CLOCKWISE,
	TURN_COUNTER_CLOCKWISE,
};

// The xy outline of a partial hull, by its four extremes (ties broken by the other axis).
struct PartialHull {
	Vertex *low_x = nullptr;
	Vertex *high_x = nullptr;
	Vertex *low_y = nullptr;
	Vertex *high_y = nullptr;
};

} // namespace convex_hull_internal

class ConvexHullInternal {
public:
	using Vertex = convex_hull_internal::Vertex;
	using Edge = convex_hull_internal::Edge;
	using Face = convex_hull_internal::Face;
	using Point32 = convex_hull_internal::Point32;

	// Quantises, sorts and hulls the points (p_count > 0); entry_vertex then reaches the hull.
	void build(const Vector3 *p_points, int32_t p_count);
	Vector3 vertex_position(const Vertex *p_vertex) const;
	// Unit world normal of a face, zero when its directions are parallel.
	Vector3 face_normal(const Face *p_face) const;
	// Moves every face inward (see convex_hull_shrink.cpp): 0 when nothing was done, the
	// distance applied, or its negative when a face could not be moved.
	real_t shrink_hull(real_t p_amount, real_t p_clamp);

	// Releases every vertex, edge and face at once, including those still linked.
	void reset_pools();

	ConvexHullInternal() {}
	ConvexHullInternal(const ConvexHullInternal &) = delete;
	ConvexHullInternal &operator=(const ConvexHullInternal &) = delete;
	// The structure's objects are all still out of their pools; they go back together.
	~ConvexHullInternal() { reset_pools(); }

	Vertex *entry_vertex = nullptr;

	// Checks the half-edge links of the hull reachable from entry_vertex (twins, rings,
	// sources); for tests.
	bool _validate() const;

private:
	using PartialHull = convex_hull_internal::PartialHull;
	using Vector64 = convex_hull_internal::Vector64;
	using Fraction64 = convex_hull_internal::Fraction64;
	using Turn = convex_hull_internal::Turn;
	using Integer128 = convex_hull_internal::Integer128;
	using Fraction128 = convex_hull_internal::Fraction128;

	Vector3 unit_scale;
	Vector3 box_origin;
	PagedAllocator<Vertex> vertex_pool;
	PagedAllocator<Edge> edge_pool;
	PagedAllocator<Face> face_pool;
	LocalVector<Vertex *> vertices_by_rank;
	int32_t stamp = -3;
	int32_t axis_short = 0;
	int32_t axis_mid = 0;
	int32_t axis_long = 0;

	Edge *make_edge_pair(Vertex *p_from, Vertex *p_to);
	void drop_edge_pair(Edge *p_edge);
	void compute_range(int32_t p_start, int32_t p_end, PartialHull &r_result);
	void merge(PartialHull &p_h0, PartialHull &p_h1);
	bool merge_projection(PartialHull &p_h0, PartialHull &p_h1, Vertex *&r_c0, Vertex *&r_c1);
	void advance_coplanar(Vertex *p_c0, Vertex *p_c1, Edge *&r_e0, Edge *&r_e1);
	static Turn get_turn(const Edge *p_prev, const Edge *p_next, const Point32 &p_s, const Point32 &p_t);
	Edge *find_widest_turn(bool p_ccw, const Vertex *p_start, const Point32 &p_s, const Vector64 &p_rxs, const Vector64 &p_sxrxs, Fraction64 &r_ratio) const;
	Vector3 world_direction(const Point32 &p_dir) const;
	// Moves one face inward, cutting the hull; false when it cannot be moved consistently.
	bool push_face(Face *p_face, real_t p_amount, LocalVector<Vertex *> &p_stack);
};
