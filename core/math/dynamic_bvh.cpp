// Tree maintenance of DynamicBVH (see the header): insertion, removal, updates, the
// incremental optimisation and the checks. Inner nodes always hold exactly the union of
// their children's boxes; widening stops at the first ancestor that already contains the
// new box, shrinking at the first ancestor whose box does not change.

#include "core/math/dynamic_bvh.h"

#include <cstdint>
#include <utility>

// Each coordinate is picked from one of the two boxes and never rounded, which is why remove_leaf
// and validate_subtree can compare merged boxes exactly.
DynamicBVH::Bounds DynamicBVH::Bounds::merge(const Bounds &p_b) const {
	return Bounds(Vector3(MIN(min.x, p_b.min.x), MIN(min.y, p_b.min.y), MIN(min.z, p_b.min.z)),
			Vector3(MAX(max.x, p_b.max.x), MAX(max.y, p_b.max.y), MAX(max.z, p_b.max.z)));
}

int32_t DynamicBVH::Node::get_index_in_parent() const {
	// A root has no slot, so asking for one reports an error and yields 0; callers test for a
	// parent first.
	ERR_FAIL_NULL_V(parent, 0);
	return parent->children[1] == this ? 1 : 0;
}

// Links upward only: the caller still has to store the node in its parent's children.
DynamicBVH::Node *DynamicBVH::create_node(Node *p_parent, void *p_data) {
	Node *node = node_pool.alloc();
	CRASH_COND_MSG(!node, "Out of memory");
	node->parent = p_parent;
	node->data = p_data;
	return node;
}

DynamicBVH::Node *DynamicBVH::create_node_with_bounds(Node *p_parent, const Bounds &p_bounds, void *p_data) {
	Node *node = create_node(p_parent, p_data);
	node->bounds = p_bounds;
	return node;
}

void DynamicBVH::delete_node(Node *p_node) {
	node_pool.free(p_node);
}

void DynamicBVH::recurse_delete_node(Node *p_node) {
	// Post-order (first subtree, second subtree, node), iteratively so that a degenerate
	// list-like tree cannot exhaust the call stack: the reverse of a node-second-first walk.
	LocalVector<Node *> pending;
	// Collects every node before any is freed, since the walk reads child pointers. A root R with
	// children A and B is visited R, B, A and freed A, B, R.
	LocalVector<Node *> order;
	pending.push_back(p_node);
	while (!pending.is_empty()) {
		Node *node = pending[pending.size() - 1];
		pending.pop_back();
		order.push_back(node);
		if (node->is_internal()) {
			pending.push_back(node->children[0]);
			pending.push_back(node->children[1]);
		}
	}
	for (uint32_t i = order.size(); i > 0; i--) {
		delete_node(order[i - 1]);
	}
}

// p_root is where the descent starts and must be non-null unless the tree is empty. The leaf's
// bounds must be set beforehand, as they steer the descent.
void DynamicBVH::insert_leaf(Node *p_root, Node *p_leaf) {
	if (!bvh_root) {
		bvh_root = p_leaf;
		p_leaf->parent = nullptr;
		return;
	}
	Node *sibling = p_root;
	while (sibling->is_internal()) {
		const real_t d0 = p_leaf->bounds.get_proximity_to(sibling->children[0]->bounds);
		const real_t d1 = p_leaf->bounds.get_proximity_to(sibling->children[1]->bounds);
		// A tie goes to the second child. With centres on the x axis, a leaf at 1 and children at
		// 0 and 4 give d0 = 2 and d1 = 6, so the first child is taken.
		sibling = d1 > d0 ? sibling->children[0] : sibling->children[1];
	}
	Node *prev = sibling->parent;
	// Read before the sibling is hung under the new node, because the slot is found through its
	// parent pointer.
	const int32_t sibling_index = prev ? sibling->get_index_in_parent() : 0;
	Node *node = create_node_with_bounds(prev, p_leaf->bounds.merge(sibling->bounds), nullptr);
	node->children[0] = sibling;
	node->children[1] = p_leaf;
	sibling->parent = node;
	p_leaf->parent = node;
	if (!prev) {
		bvh_root = node;
		return;
	}
	prev->children[sibling_index] = node;
	while (prev) {
		// Once an ancestor contains the widened box, those above it do too, since they contain
		// that ancestor.
		if (prev->bounds.contains(node->bounds)) {
			break;
		}
		prev->bounds = prev->children[0]->bounds.merge(prev->children[1]->bounds);
		node = prev;
		prev = node->parent;
	}
}

// Unlinks the leaf without freeing it, and splices its sibling into the place of their parent,
// which is freed. Returns the node where reinsertion may start, or null when the tree is now
// empty. The leaf's own parent pointer is left stale until insert_leaf sets it.
DynamicBVH::Node *DynamicBVH::remove_leaf(Node *p_leaf) {
	if (p_leaf == bvh_root) {
		bvh_root = nullptr;
		return nullptr;
	}
	Node *parent = p_leaf->parent;
	Node *prev = parent->parent;
	Node *sibling = parent->children[1 - p_leaf->get_index_in_parent()];
	if (!prev) {
		bvh_root = sibling;
		sibling->parent = nullptr;
		delete_node(parent);
		return bvh_root;
	}
	prev->children[parent->get_index_in_parent()] = sibling;
	sibling->parent = prev;
	delete_node(parent);
	while (prev) {
		const Bounds old = prev->bounds;
		prev->bounds = prev->children[0]->bounds.merge(prev->children[1]->bounds);
		// An unchanged box here leaves every box further up unchanged as well.
		if (!(old != prev->bounds)) {
			return prev;
		}
		prev = prev->parent;
	}
	return bvh_root;
}

DynamicBVH::LeafId DynamicBVH::insert(const AABB &p_box, void *p_data) {
	Node *leaf = create_node_with_bounds(nullptr, Bounds(p_box), p_data);
	insert_leaf(bvh_root, leaf);
	leaf_count++;
	LeafId id;
	id.node = leaf;
	return id;
}

// The same node is unlinked and reinserted, so the caller's id stays good. When the change is too
// small the stored box is kept, so slow drift is measured against that box and triggers a move
// once it adds up.
bool DynamicBVH::update(const LeafId &p_id, const AABB &p_box) {
	ERR_FAIL_COND_V(!p_id.is_valid(), false);
	Node *leaf = p_id.node;
	const Bounds bounds(p_box);
	if (leaf->bounds.min.is_equal_approx(bounds.min) && leaf->bounds.max.is_equal_approx(bounds.max)) {
		return false;
	}
	Node *base = remove_leaf(leaf);
	if (base && lookahead >= 0) {
		// A lookahead of 0 starts at the node remove_leaf returned; each further step climbs one
		// parent, stopping at the root.
		for (int32_t i = 0; i < lookahead && base->parent; i++) {
			base = base->parent;
		}
	} else if (base) {
		base = bvh_root;
	}
	leaf->bounds = bounds;
	insert_leaf(base, leaf);
	return true;
}

void DynamicBVH::update_leaf_from_root(Node *p_leaf) {
	Node *base = remove_leaf(p_leaf);
	// bvh_root is read only after the removal, which may have replaced it.
	insert_leaf(base ? bvh_root : nullptr, p_leaf);
}

void DynamicBVH::remove(const LeafId &p_id) {
	ERR_FAIL_COND(!p_id.is_valid());
	// Unlinking needs the leaf's parent pointer, so it comes before the free. The caller's id
	// keeps its non-null pointer and still passes is_valid, so it must be discarded.
	remove_leaf(p_id.node);
	delete_node(p_id.node);
	leaf_count--;
}

// If the parent has the higher address, swaps p_n with it and returns the old parent, which now
// stands in p_n's place with p_n's former children. Either way the result is the node to descend
// from.
DynamicBVH::Node *DynamicBVH::node_sort(Node *p_n, Node *&r_root) {
	Node *p = p_n->parent;
	// Any fixed order of the two nodes serves; storage addresses give one for free.
	if (!p || reinterpret_cast<uintptr_t>(p) <= reinterpret_cast<uintptr_t>(p_n)) {
		return p_n;
	}
	const int32_t i = p_n->get_index_in_parent();
	const int32_t j = 1 - i;
	Node *s = p->children[j];
	Node *q = p->parent;
	ERR_FAIL_COND_V(p_n != p->children[i], nullptr);
	if (q) {
		q->children[p->get_index_in_parent()] = p_n;
	} else {
		r_root = p_n;
	}
	s->parent = p_n;
	p->parent = p_n;
	p_n->parent = q;
	// The old parent takes over both children before p_n's slots are overwritten below.
	p->children[0] = p_n->children[0];
	p->children[1] = p_n->children[1];
	p_n->children[0]->parent = p;
	p_n->children[1]->parent = p;
	p_n->children[i] = p;
	p_n->children[j] = s;
	// p_n now covers the leaves its parent covered, and the parent those p_n covered, so swapping
	// the boxes keeps both exact without a merge.
	std::swap(p->bounds, p_n->bounds);
	return p;
}

void DynamicBVH::optimize_passes(int32_t p_passes) {
	if (p_passes < 0) {
		p_passes = leaf_count;
	}
	for (int32_t pass = 0; pass < p_passes && bvh_root; pass++) {
		Node *node = bvh_root;
		uint32_t bit = 0;
		while (node && node->is_internal()) {
			Node *sorted = node_sort(node, bvh_root);
			// The lowest bit chooses at the root: a counter of 5 (binary 101) goes second, first,
			// second, then first from there on. Below 32 levels the bits are reused.
			node = sorted ? sorted->children[(opt_path >> bit) & 1] : nullptr;
			bit = (bit + 1) & 31;
		}
		if (!node) {
			return; // The sort found a broken link and reported it; leave the tree alone.
		}
		update_leaf_from_root(node);
		opt_path++;
	}
}

void DynamicBVH::clear() {
	if (bvh_root) {
		recurse_delete_node(bvh_root);
	}
	bvh_root = nullptr;
	// The owner's index is left as it was.
	lookahead = -1;
	opt_path = 0;
	leaf_count = 0;
}

void DynamicBVH::set_index(uint32_t p_index) {
	ERR_FAIL_COND(bvh_root != nullptr);
	index = p_index;
}

bool DynamicBVH::convex_test(const Bounds &p_bounds, const Plane *p_planes, int32_t p_plane_count, const Vector3 *p_points, int32_t p_point_count) {
	const Vector3 half = (p_bounds.max - p_bounds.min) * 0.5f;
	const Vector3 centre = p_bounds.min + half;
	for (int32_t i = 0; i < p_plane_count; i++) {
		const Plane &plane = p_planes[i];
		// The corner furthest behind the plane: if even that is in front, the box is out.
		Vector3 corner = centre;
		for (int k = 0; k < 3; k++) {
			// For a box from 0 to 2 and a normal along +x, the corner tested has x = 0.
			corner[k] += plane.normal[k] > 0 ? -half[k] : half[k];
		}
		if (plane.is_point_over(corner)) {
			return false;
		}
	}
	// Separating axes of the box: the shape's points all beyond one face of it.
	for (int k = 0; k < 3; k++) {
		// Both flags start true, so without points every box is rejected.
		bool all_over = true;
		bool all_under = true;
		for (int32_t i = 0; i < p_point_count; i++) {
			const real_t c = p_points[i][k];
			all_over = all_over && c > centre[k] + half[k];
			all_under = all_under && c < centre[k] - half[k];
		}
		if (all_over || all_under) {
			return false;
		}
	}
	return true;
}

// Two stacks run in step, pairing each node with the parent it should name. r_leaves is added to,
// so the caller sets it to zero.
bool DynamicBVH::validate_subtree(const Node *p_node, const Node *p_parent, int32_t &r_leaves) const {
	LocalVector<const Node *> pending;
	LocalVector<const Node *> parents;
	pending.push_back(p_node);
	parents.push_back(p_parent);
	while (!pending.is_empty()) {
		const Node *node = pending[pending.size() - 1];
		const Node *parent = parents[parents.size() - 1];
		pending.pop_back();
		parents.pop_back();
		if (node->parent != parent) {
			return false;
		}
		if (node->is_leaf()) {
			// is_leaf looks at the second child alone, so a lone first child has to be caught
			// here.
			if (node->children[0] != nullptr) {
				return false;
			}
			r_leaves++;
			continue;
		}
		if (!node->children[0] || node->children[0] == node->children[1]) {
			return false;
		}
		const Bounds merged = node->children[0]->bounds.merge(node->children[1]->bounds);
		if (merged != node->bounds) {
			return false;
		}
		for (int c = 0; c < 2; c++) {
			pending.push_back(node->children[c]);
			parents.push_back(node);
		}
	}
	return true;
}

bool DynamicBVH::_validate() const {
	int32_t leaves = 0;
	if (bvh_root && !validate_subtree(bvh_root, nullptr, leaves)) {
		return false;
	}
	// An empty tree passes only with a count of zero.
	return leaves == leaf_count;
}

DynamicBVH::~DynamicBVH() {
	clear();
}
