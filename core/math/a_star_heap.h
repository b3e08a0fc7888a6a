#pragma once
// The open list of the A* searches (the point graphs and the grid): a binary heap of point
// pointers in a LocalVector, best point at index 0; and the walk back along came_from that
// turns a finished search into its path.
//
// A point ranks below another when its estimated total is greater, or the totals are equal
// and its cost from the start is smaller: among equal totals the point that has come
// further is expanded first, which keeps searches on open ground from fanning out. The
// exact sift order below fixes which of several fully equal points comes first, so that
// paths are reproducible; both searches share it.
//
// Each point records its slot (`open_index`), kept current by every move, so that an
// improved point is found at once instead of by a scan of the list: the scan dominated
// searches whose open lists grow to thousands of points. The slot found is the one a scan
// would find (a point is on the list once), so the order of expansion is unchanged.

#include "core/os/error_macros.h"
#include "core/templates/local_vector.h"
#include "core/templates/vector.h"

namespace a_star_internal {

// True when p_a ranks below p_b (is a worse choice to expand next).
template <typename P>
inline bool a_star_ranks_below(const P *p_a, const P *p_b) {
	if (p_a->estimated_total > p_b->estimated_total) {
		return true;
	}
	if (p_a->estimated_total < p_b->estimated_total) {
		return false;
	}
	return p_a->cost_from_start < p_b->cost_from_start;
}

// Moves p_value up from p_hole until its parent does not rank below it.
template <typename P>
inline void a_star_heap_sift_up(P **p_heap, uint32_t p_hole, P *p_value) {
	while (p_hole > 0) {
		const uint32_t parent = (p_hole - 1) / 2;
		if (!a_star_ranks_below(p_heap[parent], p_value)) {
			break;
		}
		p_heap[p_hole] = p_heap[parent];
		p_heap[p_hole]->open_index = p_hole;
		p_hole = parent;
	}
	p_heap[p_hole] = p_value;
	p_value->open_index = p_hole;
}

// Appends a point and restores the heap.
template <typename P>
inline void a_star_heap_push(LocalVector<P *> &p_heap, P *p_point) {
	p_heap.push_back(p_point);
	a_star_heap_sift_up(p_heap.ptr(), p_heap.size() - 1, p_point);
}

// Removes the front: the hole left at the top moves down along the better child, and the
// former last element is sifted up from where the hole ends.
template <typename P>
inline void a_star_heap_pop(LocalVector<P *> &p_heap) {
	DEV_ASSERT(!p_heap.is_empty());
	P **heap = p_heap.ptr();
	const uint32_t n = p_heap.size() - 1;
	P *value = heap[n];
	heap[n] = heap[0];
	uint32_t hole = 0;
	uint32_t child = 2;
	while (child < n) {
		if (a_star_ranks_below(heap[child], heap[child - 1])) {
			child--;
		}
		heap[hole] = heap[child];
		heap[hole]->open_index = hole;
		hole = child;
		child = 2 * hole + 2;
	}
	if (child == n) {
		heap[hole] = heap[n - 1];
		heap[hole]->open_index = hole;
		hole = n - 1;
	}
	if (n > 0) {
		a_star_heap_sift_up(heap, hole, value);
	}
	p_heap.pop_back();
}

// Restores the heap after p_point's score improved.
template <typename P>
inline void a_star_heap_improved(LocalVector<P *> &p_heap, P *p_point) {
	P **heap = p_heap.ptr();
	const uint32_t index = p_point->open_index;
	// An improved point was opened in this search and not closed, so it is on the list.
	DEV_ASSERT(index < p_heap.size() && heap[index] == p_point);
	if (index < p_heap.size() && heap[index] == p_point) {
		a_star_heap_sift_up(heap, index, p_point);
	}
}

// The path from p_begin to p_end through came_from, start first, each point turned into an
// element by p_get.
template <typename T, typename P, typename Get>
Vector<T> a_star_collect_path(const P *p_begin, const P *p_end, const Get &p_get) {
	int64_t count = 1;
	for (const P *p = p_end; p != p_begin; p = p->came_from) {
		DEV_ASSERT(p->came_from != nullptr);
		count++;
	}
	Vector<T> path;
	path.resize(count);
	T *write = path.ptrw();
	int64_t index = count - 1;
	for (const P *p = p_end; p != p_begin; p = p->came_from) {
		write[index--] = p_get(p);
	}
	write[0] = p_get(p_begin);
	return path;
}

} // namespace a_star_internal
