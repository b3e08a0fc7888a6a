// The output side of ConvexHullComputer (see convex_hull.h): flattening the internal
// half-edge structure, and building MeshData from the flat arrays. Edge marks of the
// internal structure double as output indices and as "already listed" flags, so the
// output is one pass over the vertices with no searching.

#include "core/math/convex_hull.h"

#include "core/math/convex_hull_internal.h"
#include "core/templates/oa_hash_map.h"

namespace {

using HullVertex = convex_hull_internal::Vertex;
using HullEdge = convex_hull_internal::Edge;

// The output index of a vertex, giving it the next one when it has none yet.
int32_t hull_output_index(HullVertex *p_vertex, LocalVector<HullVertex *> &p_order) {
	// A negative mark means the vertex has not been reached yet. Its index is its slot in p_order,
	// so the list doubles as the queue that compute_hull works through.
	if (p_vertex->mark < 0) {
		p_vertex->mark = int32_t(p_order.size());
		p_order.push_back(p_vertex);
	}
	return p_vertex->mark;
}

} // namespace

real_t ConvexHullComputer::compute_hull(const Vector3 *p_points, int32_t p_count, real_t p_shrink, real_t p_shrink_clamp) {
	// Cleared before the early return, so empty input or a failed shrink leaves no stale hull
	// behind.
	vertices.clear();
	edges.clear();
	faces.clear();
	if (p_count <= 0 || !p_points) {
		return 0;
	}
	ConvexHullInternal hull;
	hull.build(p_points, p_count);

	real_t shift = 0;
	if (p_shrink > 0) {
		shift = hull.shrink_hull(p_shrink, p_shrink_clamp);
		// A negative shift signals failure; it goes back to the caller with the three arrays still
		// empty.
		if (shift < 0) {
			hull.reset_pools();
			return shift;
		}
	}

	LocalVector<HullVertex *> order;
	hull_output_index(hull.entry_vertex, order);
	uint32_t copied = 0;
	// The size is read again on each turn because the loop body appends newly met neighbours. One
	// position is pushed per turn, so vertices[i] belongs to order[i].
	for (; copied < order.size(); copied++) {
		HullVertex *v = order[copied];
		vertices.push_back(hull.vertex_position(v));
		HullEdge *first = v->first_edge;
		if (!first) {
			continue;
		}
		int32_t first_index = -1;
		int32_t prev_index = -1;
		HullEdge *e = first;
		do {
			// Both halves of an edge are created together, from whichever end is visited first.
			// That end has the lower index, so the even half runs from lower to higher vertex,
			// which convex_hull relies on.
			if (e->mark < 0) {
				const int32_t s = int32_t(edges.size());
				edges.push_back(Edge());
				edges.push_back(Edge());
				e->mark = s;
				e->reverse->mark = s + 1;
				edges[s].reverse_offset = 1;
				edges[s + 1].reverse_offset = -1;
				edges[s].target = hull_output_index(e->target, order);
				edges[s + 1].target = int32_t(copied);
			}
			// The output ring runs against the internal one.
			if (prev_index >= 0) {
				// Links are offsets relative to the edge's own index. If the first vertex has
				// edges 0, 2 and 4, then 2 and 4 each get -2 and line closing the ring gives 0 an
				// offset of 4, so the ring reads 0, 4, 2.
				edges[e->mark].next_offset = prev_index - e->mark;
			} else {
				first_index = e->mark;
			}
			prev_index = e->mark;
			e = e->next;
		} while (e != first);
		edges[first_index].next_offset = prev_index - first_index;
	}

	// Needs a pass of its own: clearing a mark discards the edge's output index, which the first
	// pass still needs when it reaches the other end.
	for (uint32_t i = 0; i < copied; i++) {
		HullEdge *first = order[i]->first_edge;
		if (!first) {
			continue;
		}
		HullEdge *e = first;
		do {
			if (e->mark >= 0) {
				faces.push_back(e->mark);
				HullEdge *f = e;
				do {
					f->mark = -1;
					f = f->reverse->prev;
				} while (f != e);
			}
			e = e->next;
		} while (e != first);
	}
	hull.reset_pools();
	return shift;
}

Error ConvexHullComputer::convex_hull(const Vector<Vector3> &p_points, Geometry3D::MeshData &r_mesh) {
	r_mesh.faces.reset();
	r_mesh.edges.reset();
	r_mesh.vertices.reset();
	if (p_points.is_empty()) {
		return FAILED;
	}
	ConvexHullComputer ch;
	// A negative shrink skips the shrinking step, so the returned shift is 0 and can be ignored.
	ch.compute_hull(p_points.ptr(), int32_t(p_points.size()), -1.0f, -1.0f);

	r_mesh.vertices = ch.vertices;

	const uint32_t edge_count = ch.edges.size();
	LocalVector<int32_t> edge_faces;
	edge_faces.resize(edge_count);
	for (uint32_t i = 0; i < edge_count; i++) {
		edge_faces[i] = -1;
	}
	for (uint32_t i = 0; i < ch.faces.size(); i++) {
		const Edge *start = &ch.edges[uint32_t(ch.faces[i])];
		const Edge *e = start;
		do {
			// The pointer difference recovers the half-edge index, so ch.edges must not be resized
			// during this walk.
			edge_faces[uint32_t(e - ch.edges.ptr())] = int32_t(i);
			e = e->get_next_edge_of_face();
		} while (e != start);
	}

	r_mesh.edges.resize(edge_count / 2);
	OAHashMap<uint64_t, int32_t> edge_map(MAX(1u, edge_count * 4));
	uint32_t edges_copied = 0;
	for (uint32_t i = 0; i < edge_count; i++) {
		ERR_CONTINUE(edge_faces[i] == -1);
		const uint32_t a = uint32_t(ch.edges[i].get_source_vertex());
		const uint32_t b = uint32_t(ch.edges[i].get_target_vertex());
		// The lower-to-higher half creates the mesh edge and its twin fills in second_face. Half
		// 0→1 stores the key (0, 1); half 1→0 swaps its ends and finds the same key.
		if (a < b) {
			ERR_BREAK(edges_copied >= (uint32_t)r_mesh.edges.size());
			Geometry3D::MeshData::Edge &edge = r_mesh.edges[edges_copied];
			edge.first_vertex = int32_t(a);
			edge.second_vertex = int32_t(b);
			edge.first_face = edge_faces[i];
			edge.second_face = -1;
			edge_map.insert(uint64_t(a) << 32 | b, int32_t(edges_copied));
			edges_copied++;
		} else {
			int32_t index = 0;
			if (!edge_map.lookup(uint64_t(b) << 32 | a, index)) {
				ERR_PRINT("Invalid edge");
			} else {
				r_mesh.edges[uint32_t(index)].second_face = edge_faces[i];
			}
		}
	}
	if (edges_copied != r_mesh.edges.size()) {
		ERR_PRINT("Invalid edge count.");
	}

	// Faces keep the order of ch.faces, since the mesh edges already refer to them by that index.
	r_mesh.faces.resize(ch.faces.size());
	for (uint32_t i = 0; i < ch.faces.size(); i++) {
		Geometry3D::MeshData::Face &face = r_mesh.faces[i];
		const Edge *start = &ch.edges[uint32_t(ch.faces[i])];
		const Edge *e = start;
		do {
			face.indices.push_back(e->get_target_vertex());
			e = e->get_next_edge_of_face();
		} while (e != start);

		const uint32_t n = face.indices.size();
		// Keep the first corner and reverse the rest, so that the winding faces outward.
		for (uint32_t c = 0; n > 2 && c < (n - 1) / 2; c++) {
			std::swap(face.indices[c + 1], face.indices[n - 1 - c]);
		}
		if (n >= 3) {
			const Vector3 &pa = r_mesh.vertices[uint32_t(face.indices[0])];
			const Vector3 &pb = r_mesh.vertices[uint32_t(face.indices[1])];
			const Vector3 &pc = r_mesh.vertices[uint32_t(face.indices[2])];
			// Depends on the reversed order: corners (0,0,0), (1,0,0), (0,1,0) give the normal
			// (0,0,-1).
			Vector3 normal = (pa - pc).cross(pa - pb);
			// Collinear corners give a zero normal, which is kept as it is to avoid dividing by
			// zero.
			if (normal.length_squared() != 0) {
				normal /= normal.length();
			}
			face.plane = Plane(normal, normal.dot(pa));
		} else {
			WARN_PRINT("Too few vertices per face.");
		}
	}
	return OK;
}
