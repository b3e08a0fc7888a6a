// TriangleMesh construction and queries (see the header). The median selection is an
// introspective selection (median-of-three quickselect, heap selection when its budget is
// spent, insertion sort for the last few) over references to the leaves, so nodes never move.

#include "core/math/triangle_mesh.h"

#include "core/math/geometry_3d.h"
#include "core/math/math_funcs.h"
#include "core/templates/hash_map.h"
#include "core/templates/local_vector.h"

#include <utility>

namespace {

// Equal corners weld: NaN meets NaN, and -0 meets 0 (hash_float_key folds them).
struct WeldHasher {
	// The multiply by 31 between components makes their order count, so permuted coordinates such
	// as (1, 2, 3) and (3, 2, 1) normally land on different hashes.
	static uint32_t hash(const Vector3 &p_v) {
		uint32_t h = hash_float_key(p_v.x);
		h = h * 31 + hash_float_key(p_v.y);
		return h * 31 + hash_float_key(p_v.z);
	}
};

struct WeldComparator {
	// p_a != p_a is true only for NaN. Without that half, a NaN corner would never match its own
	// key and every occurrence would become a new vertex.
	static bool same(real_t p_a, real_t p_b) { return p_a == p_b || (p_a != p_a && p_b != p_b); }
	static bool compare(const Vector3 &p_a, const Vector3 &p_b) { return same(p_a.x, p_b.x) && same(p_a.y, p_b.y) && same(p_a.z, p_b.z); }
};

using BVHNode = TriangleMesh::BVH;

// Places the element of rank p_nth (by centre coordinate on p_axis) at p_nth, smaller-or-
// equal keys before it and greater-or-equal after. The scans are bounded, so keys that do
// not order (NaN) cannot run them off the range.
class MedianSelector {
	// Borrowed array of leaf pointers; selection permutes the pointers and leaves the nodes they
	// point at untouched.
	BVHNode **refs;
	int axis;

	real_t key(int32_t p_i) const { return refs[p_i]->center[axis]; }
	void swap_refs(int32_t p_a, int32_t p_b) { std::swap(refs[p_a], refs[p_b]); }

	// Places p_value in the max-heap of p_len entries starting at p_first, beginning at the hole
	// p_pos: larger children move up into the hole until p_value is no smaller than both. The
	// value is written once at the end, so its old slot may already have been overwritten by the
	// caller.
	void sift_down(int32_t p_first, int32_t p_len, int32_t p_pos, BVHNode *p_value) {
		const real_t value_key = p_value->center[axis];
		while (true) {
			// This is the right child; the left one is child - 1. With p_len = 6 and p_pos = 2,
			// child is 6, so only the left child at 5 exists. The equality test below comes first,
			// so the entry past the heap is never read.
			int32_t child = 2 * p_pos + 2;
			if (child > p_len) {
				break;
			}
			if (child == p_len || refs[p_first + child]->center[axis] < refs[p_first + child - 1]->center[axis]) {
				child--; // Only a left child, or the left one is larger.
			}
			if (!(value_key < refs[p_first + child]->center[axis])) {
				break;
			}
			refs[p_first + p_pos] = refs[p_first + child];
			p_pos = child;
		}
		refs[p_first + p_pos] = p_value;
	}

	// Keeps the p_nth + 1 - p_first smallest entries in a max-heap at the front of the range. Any
	// later entry smaller than the root replaces it, so the root ends as the largest of the kept
	// ones, which is the element of rank p_nth.
	void heap_select(int32_t p_first, int32_t p_nth, int32_t p_last) {
		const int32_t len = p_nth + 1 - p_first;
		for (int32_t i = len / 2 - 1; i >= 0; i--) {
			sift_down(p_first, len, i, refs[p_first + i]);
		}
		for (int32_t i = p_nth + 1; i < p_last; i++) {
			if (key(i) < key(p_first)) {
				BVHNode *smaller = refs[i];
				refs[i] = refs[p_first];
				sift_down(p_first, len, 0, smaller);
			}
		}
		// The heap root has the wanted rank but sits at p_first; the swap puts it where the caller
		// expects it.
		swap_refs(p_first, p_nth);
	}

	// Returns a key, not a position. For (5, 1, 3) the first two comparisons fail and 1 < 3 picks
	// 3.
	real_t median_of_3(real_t p_a, real_t p_b, real_t p_c) const {
		if (p_a < p_b) {
			return p_b < p_c ? p_b : (p_a < p_c ? p_c : p_a);
		}
		return p_a < p_c ? p_a : (p_b < p_c ? p_c : p_b);
	}

public:
	MedianSelector(BVHNode **p_refs, int p_axis) :
		refs(p_refs), axis(p_axis) {}

	// The range is half-open and p_nth is an absolute index inside it. Each round partitions
	// around a pivot key and keeps only the side holding p_nth, so the rest stays partly ordered.
	void select(int32_t p_first, int32_t p_last, int32_t p_nth) {
		int32_t budget = 0;
		// Allows two partition rounds per halving of the range: 8 entries give 6. Badly chosen
		// pivots therefore end in heap_select instead of quadratic time.
		for (int32_t n = p_last - p_first; n > 1; n >>= 1) {
			budget += 2;
		}
		while (p_last - p_first > 3) {
			if (budget == 0) {
				heap_select(p_first, p_nth, p_last);
				return;
			}
			budget--;
			const real_t pivot = median_of_3(key(p_first), key(p_first + (p_last - p_first) / 2), key(p_last - 1));
			int32_t i = p_first;
			int32_t j = p_last;
			while (true) {
				// Both scans stop on keys equal to the pivot, so equal keys are swapped across.
				// Eight identical keys split at 4, where scanning past equals would peel off very
				// little per round.
				while (i < p_last - 1 && key(i) < pivot) {
					i++;
				}
				j--;
				while (j > p_first && pivot < key(j)) {
					j--;
				}
				if (i >= j) {
					break;
				}
				swap_refs(i, j);
				i++;
			}
			// The right part starts at i, so a p_nth equal to i belongs to it.
			if (i <= p_nth) {
				p_first = i;
			} else {
				p_last = i;
			}
		}
		for (int32_t i = p_first + 1; i < p_last; i++) {
			BVHNode *held = refs[i];
			int32_t k = i;
			while (k > p_first && held->center[axis] < refs[k - 1]->center[axis]) {
				refs[k] = refs[k - 1];
				k--;
			}
			refs[k] = held;
		}
	}
};

// Segment (p_t_max = 1) or ray (p_t_max infinite) against a box, borders included, so that
// the flat box of a flat triangle is still entered.
bool mesh_line_hits_box(const Vector3 &p_from, const Vector3 &p_dir, real_t p_t_max, const AABB &p_box) {
	real_t t0 = 0;
	real_t t1 = p_t_max;
	const Vector3 end = p_box.position + p_box.size;
	for (int k = 0; k < 3; k++) {
		// A line parallel to this pair of faces never crosses them, so only its start position
		// matters. Dividing here could yield 0 / 0 for a start lying on a face.
		if (p_dir[k] == 0) {
			if (p_from[k] < p_box.position[k] || p_from[k] > end[k]) {
				return false;
			}
			continue;
		}
		real_t a = (p_box.position[k] - p_from[k]) / p_dir[k];
		real_t b = (end[k] - p_from[k]) / p_dir[k];
		// A negative direction component reaches the far face first, so entry and exit must be
		// exchanged.
		if (a > b) {
			std::swap(a, b);
		}
		t0 = MAX(t0, a);
		t1 = MIN(t1, b);
		if (!(t0 <= t1)) {
			return false;
		}
	}
	return true;
}

// Moller-Trumbore for a ray: the distance along p_dir (in units of its length) of the
// crossing beyond 0.00001, or false when parallel (|det| < 0.00001) or missing.
bool mesh_ray_hits_triangle(const Vector3 &p_from, const Vector3 &p_dir, const Vector3 &p_a, const Vector3 &p_b, const Vector3 &p_c, real_t &r_t) {
	const Vector3 e1 = p_b - p_a;
	const Vector3 e2 = p_c - p_a;
	const Vector3 h = p_dir.cross(e2);
	const real_t det = e1.dot(h);
	// The sign of det tells which side the ray comes from. Only its magnitude is tested, so both
	// sides can be hit.
	if (Math::abs(det) < 0.00001f) {
		return false;
	}
	const real_t f = 1.0f / det;
	const Vector3 s = p_from - p_a;
	// u and v are the weights of p_b and p_c at the crossing. It lies in the triangle when both
	// are non-negative and their sum is at most 1.
	const real_t u = f * s.dot(h);
	if (u < 0 || u > 1) {
		return false;
	}
	const Vector3 q = s.cross(e1);
	const real_t v = f * p_dir.dot(q);
	if (v < 0 || u + v > 1) {
		return false;
	}
	const real_t t = f * e2.dot(q);
	if (!(t > 0.00001f)) {
		return false;
	}
	r_t = t;
	return true;
}

// Whether the box reaches behind every plane (it may still miss the volume at its edges;
// the triangle test decides).
bool mesh_box_meets_planes(const AABB &p_box, const Plane *p_planes, int32_t p_plane_count) {
	const Vector3 half = p_box.size * 0.5f;
	const Vector3 centre = p_box.position + half;
	for (int32_t i = 0; i < p_plane_count; i++) {
		Vector3 corner = centre;
		for (int k = 0; k < 3; k++) {
			// Picks the box corner lying furthest back along the normal; for a normal of (0, 1, 0)
			// that is one at the lowest y. If even this corner is over the plane, the whole box
			// is.
			corner[k] += p_planes[i].normal[k] > 0 ? -half[k] : half[k];
		}
		if (p_planes[i].is_point_over(corner)) {
			return false;
		}
	}
	return true;
}

} // namespace

// Builds the subtree over p_refs[p_from, p_from + p_count) and returns its node index. The
// references are raw addresses into bvh, so its storage must not move during the recursion; create
// sizes it beforehand. r_next is shared by all calls and hands out inner node slots.
int32_t TriangleMesh::build_bvh(BVH **p_refs, int32_t p_from, int32_t p_count, int32_t p_depth, int32_t &r_next) {
	if (p_depth > max_depth) {
		max_depth = p_depth;
	}
	if (p_count == 1) {
		// Leaves already sit in bvh in triangle order, so the pointer's offset is the leaf's
		// index, however the references were shuffled.
		return int32_t(p_refs[p_from] - bvh.ptr());
	}
	if (p_count == 0) {
		return -1;
	}
	AABB box = p_refs[p_from]->aabb;
	for (int32_t i = 1; i < p_count; i++) {
		box = box.merge(p_refs[p_from + i]->aabb);
	}
	// The selector gets a shifted base and so works with indices relative to this subtree.
	// Afterwards the first p_count / 2 references hold the lower centres on the longest axis,
	// which is the split the two calls below rely on.
	MedianSelector(p_refs + p_from, box.get_longest_axis_index()).select(0, p_count, p_count / 2);
	const int32_t left = build_bvh(p_refs, p_from, p_count / 2, p_depth + 1, r_next);
	const int32_t right = build_bvh(p_refs, p_from + p_count / 2, p_count - p_count / 2, p_depth + 1, r_next);

	// Taking the slot after both recursive calls gives children lower indices than their parent.
	// With 3 triangles the leaves are 0 to 2, the right-hand pair becomes 3 and the root 4.
	const int32_t index = r_next++;
	BVH &node = bvh.ptrw()[index];
	node.aabb = box;
	node.center = box.position + box.size * 0.5f;
	node.left = left;
	node.right = right;
	node.face_index = -1;
	return index;
}

void TriangleMesh::create(const Vector<Vector3> &p_faces, const Vector<int32_t> &p_surface_indices) {
	// Cleared before the input checks, so a rejected call leaves the mesh unbuilt for queries,
	// even if an earlier build succeeded.
	valid = false;
	ERR_FAIL_COND(p_surface_indices.size() && p_surface_indices.size() != p_faces.size());
	const int64_t fc = p_faces.size();
	ERR_FAIL_COND(!fc || ((fc % 3) != 0));
	// Keeps both the corner index i * 3 + j and the node count 3 * n within int32.
	ERR_FAIL_COND_MSG(fc / 3 > INT32_MAX / 3, "Too many triangles for a TriangleMesh.");
	const int32_t n = int32_t(fc / 3);
	triangles.resize(n);
	bvh.resize(int64_t(n) * 3);

	const Vector3 *faces = p_faces.ptr();
	const double step = double(0.0001f);
	HashMap<Vector3, int32_t, WeldHasher, WeldComparator> weld;
	Triangle *tris = triangles.ptrw();
	BVH *nodes = bvh.ptrw();
	for (int32_t i = 0; i < n; i++) {
		Triangle &t = tris[i];
		BVH &leaf = nodes[i];
		for (int j = 0; j < 3; j++) {
			const Vector3 &c = faces[i * 3 + j];
			// Snapping is done in double and then narrowed. 0.10001 and 0.09998 both become 0.1
			// and weld, but 0.10004 and 0.10006 round to neighbouring grid points and stay apart,
			// although they are closer together.
			const Vector3 s(real_t(Math::snapped(double(c.x), step)), real_t(Math::snapped(double(c.y), step)), real_t(Math::snapped(double(c.z), step)));
			const int32_t *found = weld.getptr(s);
			int32_t index;
			if (found) {
				index = *found;
			} else {
				// The map's size before insertion is the next free number, so vertices are
				// numbered densely in order of first appearance.
				index = int32_t(weld.size());
				weld.insert(s, index);
			}
			t.indices[j] = index;
			if (j == 0) {
				// The box starts as a point at the first corner; expanding a default box would
				// wrongly draw in the origin.
				leaf.aabb = AABB(s, Vector3());
			} else {
				leaf.aabb.expand_to(s);
			}
		}
		t.normal = Face3(faces[i * 3], faces[i * 3 + 1], faces[i * 3 + 2]).get_plane(CLOCKWISE).normal;
		t.surface_index = p_surface_indices.size() ? p_surface_indices[i] : 0;
		leaf.face_index = i;
		leaf.left = -1;
		leaf.right = -1;
		leaf.center = leaf.aabb.position + leaf.aabb.size * 0.5f;
	}

	vertices.resize(weld.size());
	Vector3 *verts = vertices.ptrw();
	// Iteration order does not matter, because each entry carries its own slot and the dense
	// numbering fills every slot once.
	for (const auto &E : weld) {
		verts[E.value] = E.key;
	}
	weld.clear();

	LocalVector<BVH *> refs;
	refs.resize(uint32_t(n));
	for (int32_t i = 0; i < n; i++) {
		refs[uint32_t(i)] = &nodes[i];
	}
	// build_bvh only ever raises max_depth, so a rebuild has to start from zero.
	max_depth = 0;
	int32_t next = n;
	build_bvh(refs.ptr(), 0, n, 1, next);
	// Trims the spare room to the 2 * n - 1 nodes used. This may move the storage, so it must come
	// after the last use of nodes and refs.
	bvh.resize(next);
	valid = true;
}

Vector<Face3> TriangleMesh::get_faces() const {
	Vector<Face3> faces;
	if (!valid) {
		return faces;
	}
	faces.resize(triangles.size());
	Face3 *w = faces.ptrw();
	const Vector3 *v = vertices.ptr();
	for (int64_t i = 0; i < triangles.size(); i++) {
		const Triangle &t = triangles[i];
		w[i] = Face3(v[t.indices[0]], v[t.indices[1]], v[t.indices[2]]);
	}
	return faces;
}

template <typename Test, typename Visit>
void TriangleMesh::walk(Test p_test, Visit p_visit) const {
	if (!valid) {
		return;
	}
	// Each level leaves at most one sibling waiting, so max_depth + 1 entries suffice.
	LocalVector<int32_t> stack;
	stack.reserve(uint32_t(max_depth) + 1);
	// The root is the last node, since build_bvh numbers it after everything else.
	stack.push_back(int32_t(bvh.size() - 1));
	const BVH *nodes = bvh.ptr();
	while (!stack.is_empty()) {
		const BVH &node = nodes[stack[stack.size() - 1]];
		stack.pop_back();
		if (!p_test(node.aabb)) {
			continue;
		}
		if (node.face_index >= 0) {
			// A visitor that returns true ends the whole walk, not just this branch.
			if (p_visit(node.face_index)) {
				return;
			}
			continue;
		}
		// Pushed first so that the left child is popped and visited first.
		stack.push_back(node.right);
		stack.push_back(node.left);
	}
}

bool TriangleMesh::intersect_segment(const Vector3 &p_from, const Vector3 &p_to, Hit &r_hit) const {
	const Vector3 dir = p_to - p_from;
	real_t best = INFINITY;
	const Vector3 *v = vertices.ptr();
	// dir is left unnormalised, so parameters 0 to 1 cover exactly the segment.
	walk([&](const AABB &p_box) { return mesh_line_hits_box(p_from, dir, 1, p_box); },
			[&](int32_t p_face) {
				const Triangle &t = triangles[p_face];
				Vector3 point;
				if (Geometry3D::segment_intersects_triangle(p_from, p_to, v[t.indices[0]], v[t.indices[1]], v[t.indices[2]], &point)) {
					const real_t d = p_from.distance_squared_to(point);
					// Leaves arrive in tree order, not by distance, so every candidate is
					// compared. On a tie the first one visited stays.
					if (d < best) {
						best = d;
						r_hit.point = point;
						r_hit.normal = t.normal;
						r_hit.surface_index = t.surface_index;
						r_hit.face_index = p_face;
					}
				}
				return false;
			});
	// best becomes finite only when a hit is stored, so it doubles as the found flag; on a miss
	// r_hit is left as the caller passed it.
	return best < INFINITY;
}

bool TriangleMesh::intersect_ray(const Vector3 &p_begin, const Vector3 &p_dir, Hit &r_hit) const {
	// Also rejects a direction so short that its squared length underflows to zero.
	if (p_dir.length_squared() == 0) {
		return false;
	}
	// With a unit direction, d is a true distance, and the fixed thresholds in the triangle test
	// do not depend on the length of p_dir.
	const Vector3 dir = p_dir.normalized();
	real_t best = INFINITY;
	const Vector3 *v = vertices.ptr();
	walk([&](const AABB &p_box) { return mesh_line_hits_box(p_begin, dir, INFINITY, p_box); },
			[&](int32_t p_face) {
				const Triangle &t = triangles[p_face];
				real_t d = 0;
				if (mesh_ray_hits_triangle(p_begin, dir, v[t.indices[0]], v[t.indices[1]], v[t.indices[2]], d) && d < best) {
					best = d;
					r_hit.point = p_begin + dir * d;
					r_hit.normal = t.normal;
					r_hit.surface_index = t.surface_index;
					r_hit.face_index = p_face;
				}
				return false;
			});
	return best < INFINITY;
}

bool TriangleMesh::triangle_in_convex(const Triangle &p_triangle, const Plane *p_planes, int32_t p_plane_count) const {
	// Clip the triangle by each plane in turn (keeping what lies behind); anything left
	// lies inside the volume.
	LocalVector<Vector3> polygon;
	LocalVector<Vector3> clipped;
	for (int j = 0; j < 3; j++) {
		polygon.push_back(vertices[p_triangle.indices[j]]);
	}
	for (int32_t i = 0; i < p_plane_count && !polygon.is_empty(); i++) {
		const Plane &plane = p_planes[i];
		clipped.clear();
		for (uint32_t k = 0; k < polygon.size(); k++) {
			const Vector3 &a = polygon[k];
			const Vector3 &b = polygon[(k + 1) % polygon.size()];
			const real_t da = plane.distance_to(a);
			const real_t db = plane.distance_to(b);
			// A corner exactly on the plane is kept, so a triangle that merely touches the volume
			// still counts as reaching it.
			if (da <= 0) {
				clipped.push_back(a);
			}
			// The strict signs skip edges that end on the plane, whose endpoint is already kept.
			// For da = -1 and db = 3 the cut lies at -1 / -4 = 0.25 of the way from a to b.
			if ((da < 0 && db > 0) || (da > 0 && db < 0)) {
				clipped.push_back(a + (b - a) * (da / (da - db)));
			}
		}
		std::swap(polygon, clipped);
	}
	return !polygon.is_empty();
}

bool TriangleMesh::intersect_convex_shape(const Plane *p_planes, int32_t p_plane_count, const Vector3 *p_points, int32_t p_point_count) const {
	AABB bound;
	// Without points there is no bound, and boxes are culled by the planes alone.
	if (p_point_count > 0) {
		bound = AABB(p_points[0], Vector3());
		for (int32_t i = 1; i < p_point_count; i++) {
			bound.expand_to(p_points[i]);
		}
	}
	bool found = false;
	walk([&](const AABB &p_box) {
		if (p_point_count > 0) {
			const Vector3 a_end = p_box.position + p_box.size;
			const Vector3 b_end = bound.position + bound.size;
			for (int k = 0; k < 3; k++) {
				if (a_end[k] < bound.position[k] || b_end[k] < p_box.position[k]) {
					return false;
				}
			}
		}
		return mesh_box_meets_planes(p_box, p_planes, p_plane_count); },
			[&](int32_t p_face) {
				found = triangle_in_convex(triangles[p_face], p_planes, p_plane_count);
				// One triangle is enough to answer, so the first success stops the walk.
				return found;
			});
	return found;
}

// Testing vertices is enough: a convex volume that contains a triangle's corners contains the
// whole triangle. An unbuilt mesh gives false, while a built one with no planes gives true.
bool TriangleMesh::inside_convex_shape(const Plane *p_planes, int32_t p_plane_count) const {
	if (!valid) {
		return false;
	}
	for (int64_t i = 0; i < vertices.size(); i++) {
		for (int32_t p = 0; p < p_plane_count; p++) {
			if (p_planes[p].is_point_over(vertices[i])) {
				return false;
			}
		}
	}
	return true;
}

bool TriangleMesh::_validate() const {
	if (!valid) {
		return true;
	}
	const int64_t n = triangles.size();
	// A binary tree with n leaves whose inner nodes all have two children has n - 1 inner nodes.
	if (bvh.size() != 2 * n - 1) {
		return false;
	}
	LocalVector<int32_t> parents;
	parents.resize(uint32_t(bvh.size()));
	for (uint32_t i = 0; i < parents.size(); i++) {
		parents[i] = 0;
	}
	for (int64_t i = 0; i < bvh.size(); i++) {
		const BVH &node = bvh[i];
		if (i < n) {
			if (node.face_index != i || node.left != -1 || node.right != -1) {
				return false;
			}
			continue;
		}
		// Requiring children to have lower indices than their parent rules out cycles. Together
		// with the parent counts below, it proves that every node is reachable from the root.
		if (node.face_index != -1 || node.left < 0 || node.right < 0 || node.left >= i || node.right >= i) {
			return false;
		}
		// Boxes store a size, so merges in another order may round differently.
		if (!node.aabb.is_equal_approx(bvh[node.left].aabb.merge(bvh[node.right].aabb))) {
			return false;
		}
		parents[uint32_t(node.left)]++;
		parents[uint32_t(node.right)]++;
	}
	for (uint32_t i = 0; i + 1 < parents.size(); i++) {
		if (parents[i] != 1) {
			return false; // Every node but the root hangs under exactly one parent.
		}
	}
	return parents[parents.size() - 1] == 0;
}
