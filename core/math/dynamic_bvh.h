#pragma once
// DynamicBVH: a dynamic bounding-volume hierarchy over axis-aligned boxes, for culling and
// broad phases whose objects move every frame.
//
// Every inner node has two children and the exact union of their boxes; leaves carry the
// caller's pointer. A leaf is inserted by descending towards the child whose centre is
// nearer (Manhattan distance of the box centres), and moved by removing and reinserting it.
// Balance is not maintained on insertion; instead `optimize_passes` rebalances a little at
// a time: each pass walks one root-to-leaf path chosen by the bits of a counter, rotating
// nodes on the way, and reinserts the leaf it reaches. The trade: cheap updates and an
// amortised rebuild, at the cost of a tree that is only as good as the passes run on it.
//
// Queries walk the tree with an explicit stack (128 entries inline, then on the heap) and
// call the caller's function object with each leaf's pointer; returning true stops them.
//
// Not thread-safe: a tree and its node pool are used by one thread at a time.

#include "core/math/aabb.h"
#include "core/math/plane.h"
#include "core/math/vector3.h"
#include "core/templates/local_vector.h"
#include "core/templates/paged_allocator.h"

#include <cstring>

class DynamicBVH {
public:
	struct Bounds {
		Vector3 min;
		Vector3 max;

		Bounds() {}
		Bounds(const Vector3 &p_min, const Vector3 &p_max) :
			min(p_min), max(p_max) {}
		explicit Bounds(const AABB &p_box) :
			min(p_box.position), max(p_box.position + p_box.size) {}

		Bounds merge(const Bounds &p_b) const;
		bool contains(const Bounds &p_b) const {
			return min.x <= p_b.min.x && min.y <= p_b.min.y && min.z <= p_b.min.z && p_b.max.x <= max.x && p_b.max.y <= max.y && p_b.max.z <= max.z;
		}
		// Touching boxes intersect.
		bool intersects(const Bounds &p_b) const {
			return min.x <= p_b.max.x && max.x >= p_b.min.x && min.y <= p_b.max.y && max.y >= p_b.min.y && min.z <= p_b.max.z && max.z >= p_b.min.z;
		}
		bool operator!=(const Bounds &p_b) const { return min != p_b.min || max != p_b.max; }
		// Manhattan distance of the centres, doubled.
		real_t get_proximity_to(const Bounds &p_b) const {
			const Vector3 d = (min + max) - (p_b.min + p_b.max);
			return Math::abs(d.x) + Math::abs(d.y) + Math::abs(d.z);
		}
	};

	struct Node {
		Bounds bounds;
		Node *parent = nullptr;
		Node *children[2] = { nullptr, nullptr }; // Both null in a leaf.
		void *data = nullptr;					  // The caller's pointer, in a leaf.

		bool is_leaf() const { return children[1] == nullptr; }
		bool is_internal() const { return children[1] != nullptr; }
		// 1 when this is its parent's second child, else 0.
		int32_t get_index_in_parent() const;
	};

	// The handle of an inserted leaf; stale once the leaf is removed or the tree cleared.
	class LeafId {
		friend class DynamicBVH;
		Node *node = nullptr;

	public:
		bool is_valid() const { return node != nullptr; }
		bool operator==(const LeafId &p_b) const { return node == p_b.node; }
	};

private:
	PagedAllocator<Node> node_pool;
	Node *bvh_root = nullptr;
	int32_t lookahead = -1; // How far above the removal point reinsertion starts; < 0: the root.
	int32_t leaf_count = 0;
	uint32_t opt_path = 0; // Steers the optimisation passes; one step per pass.
	uint32_t index = 0;	   // The owner's number for telling its trees apart.

	Node *create_node(Node *p_parent, void *p_data);
	Node *create_node_with_bounds(Node *p_parent, const Bounds &p_bounds, void *p_data);
	void delete_node(Node *p_node);
	void recurse_delete_node(Node *p_node);
	void insert_leaf(Node *p_root, Node *p_leaf);
	Node *remove_leaf(Node *p_leaf);
	Node *node_sort(Node *p_n, Node *&r_root);
	void update_leaf_from_root(Node *p_leaf);
	bool validate_subtree(const Node *p_node, const Node *p_parent, int32_t &r_leaves) const;

	// A query's node stack: inline first, then a heap array that doubles.
	class QueryStack {
		static constexpr uint32_t INLINE_CAPACITY = 128;
		Node *inline_nodes[INLINE_CAPACITY];
		LocalVector<Node *> heap;
		Node **nodes = inline_nodes;
		uint32_t capacity = INLINE_CAPACITY;

	public:
		uint32_t depth = 0;

		// Makes room for two more entries before a push that could overflow.
		void reserve_two() {
			if (depth > capacity - 2) {
				const uint32_t grown = capacity * 2;
				if (heap.is_empty()) {
					heap.resize(grown);
					memcpy(heap.ptr(), inline_nodes, sizeof(Node *) * capacity);
				} else {
					heap.resize(grown);
				}
				nodes = heap.ptr();
				capacity = grown;
			}
		}
		void push(Node *p_node) { nodes[depth++] = p_node; }
		Node *pop() { return nodes[--depth]; }
	};

	static bool convex_test(const Bounds &p_bounds, const Plane *p_planes, int32_t p_plane_count, const Vector3 *p_points, int32_t p_point_count);

public:
	LeafId insert(const AABB &p_box, void *p_data);
	// Moves a leaf; false when the box is (approximately) unchanged or the id invalid.
	bool update(const LeafId &p_id, const AABB &p_box);
	void remove(const LeafId &p_id);
	// Runs that many optimisation passes; a negative count runs one per leaf.
	void optimize_passes(int32_t p_passes);
	void clear();
	// Only while the tree is empty.
	void set_index(uint32_t p_index);
	uint32_t get_index() const { return index; }
	bool is_empty() const { return bvh_root == nullptr; }
	int32_t get_leaf_count() const { return leaf_count; }

	// The queries call p_result(data) for each leaf that passes; true from it stops them.
	template <typename QueryResult>
	void query_box(const AABB &p_box, QueryResult &p_result) const;
	template <typename QueryResult>
	void query_convex(const Plane *p_planes, int32_t p_plane_count, const Vector3 *p_points, int32_t p_point_count, QueryResult &p_result) const;
	// Leaves whose boxes the segment from -> to may cross (slab test).
	template <typename QueryResult>
	void query_ray(const Vector3 &p_from, const Vector3 &p_to, QueryResult &p_result) const;

	// Checks links, inner bounds (exactly the union of the children) and the leaf count.
	bool _validate() const;

	DynamicBVH() {}
	DynamicBVH(const DynamicBVH &) = delete;
	DynamicBVH &operator=(const DynamicBVH &) = delete;
	~DynamicBVH();
};

template <typename QueryResult>
void DynamicBVH::query_box(const AABB &p_box, QueryResult &p_result) const {
	if (!bvh_root) {
		return;
	}
	const Bounds query(p_box);
	QueryStack stack;
	stack.push(bvh_root);
	while (stack.depth > 0) {
		Node *node = stack.pop();
		if (!node->bounds.intersects(query)) {
			continue;
		}
		if (node->is_internal()) {
			stack.reserve_two();
			stack.push(node->children[0]);
			stack.push(node->children[1]);
		} else if (p_result(node->data)) {
			return;
		}
	}
}

template <typename QueryResult>
void DynamicBVH::query_convex(const Plane *p_planes, int32_t p_plane_count, const Vector3 *p_points, int32_t p_point_count, QueryResult &p_result) const {
	if (!bvh_root) {
		return;
	}
	Bounds query;
	if (p_point_count > 0) {
		query = Bounds(p_points[0], p_points[0]);
		for (int32_t i = 1; i < p_point_count; i++) {
			query = query.merge(Bounds(p_points[i], p_points[i]));
		}
	}
	QueryStack stack;
	stack.push(bvh_root);
	while (stack.depth > 0) {
		Node *node = stack.pop();
		if (!node->bounds.intersects(query) || !convex_test(node->bounds, p_planes, p_plane_count, p_points, p_point_count)) {
			continue;
		}
		if (node->is_internal()) {
			stack.reserve_two();
			stack.push(node->children[0]);
			stack.push(node->children[1]);
		} else if (p_result(node->data)) {
			return;
		}
	}
}

template <typename QueryResult>
void DynamicBVH::query_ray(const Vector3 &p_from, const Vector3 &p_to, QueryResult &p_result) const {
	if (!bvh_root) {
		return;
	}
	Vector3 dir = p_to - p_from;
	const real_t length_squared = dir.length_squared();
	dir = length_squared == 0 ? Vector3() : dir / Math::sqrt(length_squared);
	Vector3 inv;
	int sign[3];
	for (int k = 0; k < 3; k++) {
		inv[k] = dir[k] == 0 ? real_t(1e20) : 1 / dir[k];
		sign[k] = inv[k] < 0 ? 1 : 0;
	}
	const real_t lambda_max = dir.dot(p_to - p_from);

	QueryStack stack;
	stack.push(bvh_root);
	while (stack.depth > 0) {
		Node *node = stack.pop();
		const Vector3 *bounds[2] = { &node->bounds.min, &node->bounds.max };
		real_t tmin = ((*bounds[sign[0]]).x - p_from.x) * inv.x;
		real_t tmax = ((*bounds[1 - sign[0]]).x - p_from.x) * inv.x;
		const real_t tymin = ((*bounds[sign[1]]).y - p_from.y) * inv.y;
		const real_t tymax = ((*bounds[1 - sign[1]]).y - p_from.y) * inv.y;
		if (tmin > tymax || tymin > tmax) {
			continue;
		}
		tmin = MAX(tmin, tymin);
		tmax = MIN(tmax, tymax);
		const real_t tzmin = ((*bounds[sign[2]]).z - p_from.z) * inv.z;
		const real_t tzmax = ((*bounds[1 - sign[2]]).z - p_from.z) * inv.z;
		if (tmin > tzmax || tzmin > tmax) {
			continue;
		}
		tmin = MAX(tmin, tzmin);
		tmax = MIN(tmax, tzmax);
		if (!(tmin < lambda_max && tmax > 0)) {
			continue;
		}
		if (node->is_internal()) {
			stack.reserve_two();
			stack.push(node->children[0]);
			stack.push(node->children[1]);
		} else if (p_result(node->data)) {
			return;
		}
	}
}
