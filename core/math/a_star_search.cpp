// The A* search of the point graphs, shared by AStar3D and AStar2D (which differ only in
// whose cost callbacks run), the path queries built on it, the cost callbacks, and
// AStar2D's few operations that are not plain forwards.

#include "core/math/a_star.h"

#include "core/math/a_star_heap.h"
#include "core/variant/vformat.h"

using a_star_internal::a_star_heap_improved;
using a_star_internal::a_star_heap_pop;
using a_star_internal::a_star_heap_push;

// Takes points from the front of the heap in order of estimated total until p_end comes up or the
// list runs dry. Each neighbor reached records its predecessor, so after a success the callers
// walk came_from back from p_end; after a failure they may walk back from closest_point instead.
// The path queries make sure beforehand that both points exist, that they differ and that no other
// search runs on the graph. The start is expanded even when it is disabled.
template <typename Estimate, typename Compute>
bool AStar3D::_run_search(Point *p_begin, Point *p_end, bool p_allow_partial_path, const Estimate &p_estimate, const Compute &p_compute) {
	// A new number makes the opened and closed stamps of earlier searches stale at once, so no
	// pass over all points is needed to reset them.
	search_counter++;
	// Cleared before the early return, so that a refused search does not leave the result of an
	// earlier one behind.
	closest_point = nullptr;
	if (!p_end->enabled && !p_allow_partial_path) {
		return false;
	}

	// Refuses graph changes from the cost callbacks until the search ends.
	searching = true;
	// The start's came_from is not reset and may be left over from an earlier search; the walk
	// back stops at the start without reading it.
	p_begin->cost_from_start = 0;
	p_begin->estimated_total = p_estimate(p_begin->id, p_end->id);
	p_begin->closest_cost = 0;
	p_begin->closest_estimate = p_estimate(p_begin->id, p_end->id);

	// The start is appended without a sift, as a heap of one is already in order. Its open_index
	// stays unset, which does no harm because the first round pops it before any slot is looked
	// up.
	LocalVector<Point *> open_list;
	open_list.push_back(p_begin);
	bool found = false;
	while (!open_list.is_empty()) {
		Point *p = open_list.ptr()[0];
		// Keeps the front point with the smallest estimate to the end, and among equal estimates
		// the one cheapest to reach. The first round takes the start, so closest_point is set
		// whenever the loop has run.
		if (closest_point == nullptr || p->closest_estimate < closest_point->closest_estimate ||
				(p->closest_estimate == closest_point->closest_estimate && p->closest_cost < closest_point->closest_cost)) {
			closest_point = p;
		}
		// Tested when the end comes to the front, not when it is first reached as a neighbor,
		// because until then a cheaper way to it may still turn up.
		if (p == p_end) {
			found = true;
			break;
		}
		// Popped and closed before its neighbors are looked at, so a neighbor that links back to p
		// is skipped below.
		a_star_heap_pop(open_list);
		p->closed_in_search = search_counter;

		for (OAHashMap<int64_t, Point *>::Iterator it = p->neighbors.iter(); it.valid; it = p->neighbors.next_iter(it)) {
			Point *e = *it.value;
			// A closed point is not reopened, even if a cheaper way to it appears later. A
			// disabled end is skipped here too, so a partial search towards it explores everything
			// reachable and then returns false.
			if (!e->enabled || e->closed_in_search == search_counter) {
				continue;
			}
			// The weight belongs to the point being entered: with 5 spent so far, a step cost of 2
			// and a weight of 3, the neighbor costs 5 + 2 * 3 = 11. The weight of the start is
			// therefore not counted.
			const float tentative = p->cost_from_start + p_compute(p->id, e->id) * e->weight_scale;
			bool is_new = false;
			// Without the current stamp, cost_from_start is left over from an earlier search and
			// must not be compared.
			if (e->opened_in_search != search_counter) {
				e->opened_in_search = search_counter;
				is_new = true;
			} else if (tentative >= e->cost_from_start) {
				// The known way is at least as cheap. Equal costs keep the first predecessor
				// found.
				continue;
			}
			e->came_from = p;
			e->cost_from_start = tentative;
			const float h = p_estimate(e->id, p_end->id);
			e->closest_cost = tentative;
			e->estimated_total = h + e->cost_from_start;
			// Taken back out of the rounded sum, so it can differ from h in the last digits.
			// closest_point is chosen by this value, so storing h instead could change which
			// partial path is returned.
			e->closest_estimate = e->estimated_total - e->cost_from_start;
			if (is_new) {
				// Both heap calls compare estimated_total and cost_from_start, so the scores have
				// to be written before them.
				a_star_heap_push(open_list, e);
			} else {
				a_star_heap_improved(open_list, e);
			}
		}
	}
	// Reached both when the end is found and when the list runs dry; the early return above comes
	// before the flag is set.
	searching = false;
	return found;
}

// Binds the search to the cost functions of this class; AStar2D passes its own to the same
// template.
bool AStar3D::_run_search_own(Point *p_begin, Point *p_end, bool p_allow_partial_path) {
	return _run_search(
			p_begin, p_end, p_allow_partial_path,
			[this](int64_t p_from, int64_t p_to) { return _estimate_cost(p_from, p_to); },
			[this](int64_t p_from, int64_t p_to) { return _compute_cost(p_from, p_to); });
}

// The override's result is used as it is when the call returns true; otherwise the estimate is the
// straight distance between the two points. An unknown id is reported and costs 0.
float AStar3D::_estimate_cost(int64_t p_from_id, int64_t p_end_id) const {
	float cost = 0;
	if (a_star_internal::a_star_call_override(this, estimate_cost_callback, p_from_id, p_end_id, cost)) {
		return cost;
	}
	Point *from_point = nullptr;
	bool from_exists = points.lookup(p_from_id, from_point);
	ERR_FAIL_COND_V_MSG(!from_exists, 0, vformat("Can't estimate cost. Point with id: %d doesn't exist.", p_from_id));
	Point *end_point = nullptr;
	bool end_exists = points.lookup(p_end_id, end_point);
	ERR_FAIL_COND_V_MSG(!end_exists, 0, vformat("Can't estimate cost. Point with id: %d doesn't exist.", p_end_id));
	return from_point->position.distance_to(end_point->position);
}

// Works like _estimate_cost but through the other callback; the search multiplies the result by
// the weight of the point entered.
float AStar3D::_compute_cost(int64_t p_from_id, int64_t p_to_id) const {
	float cost = 0;
	if (a_star_internal::a_star_call_override(this, compute_cost_callback, p_from_id, p_to_id, cost)) {
		return cost;
	}
	Point *from_point = nullptr;
	bool from_exists = points.lookup(p_from_id, from_point);
	ERR_FAIL_COND_V_MSG(!from_exists, 0, vformat("Can't compute cost. Point with id: %d doesn't exist.", p_from_id));
	Point *to_point = nullptr;
	bool to_exists = points.lookup(p_to_id, to_point);
	ERR_FAIL_COND_V_MSG(!to_exists, 0, vformat("Can't compute cost. Point with id: %d doesn't exist.", p_to_id));
	return from_point->position.distance_to(to_point->position);
}

// Looks up both points, runs the search and copies the positions along came_from. An empty result
// means an unknown id, a search already running, or no path.
Vector<Vector3> AStar3D::get_point_path(int64_t p_from_id, int64_t p_to_id, bool p_allow_partial_path) {
	Point *a = nullptr;
	bool from_exists = points.lookup(p_from_id, a);
	ERR_FAIL_COND_V_MSG(!from_exists, Vector<Vector3>(), vformat("Can't get point path. Point with id: %d doesn't exist.", p_from_id));
	Point *b = nullptr;
	bool to_exists = points.lookup(p_to_id, b);
	ERR_FAIL_COND_V_MSG(!to_exists, Vector<Vector3>(), vformat("Can't get point path. Point with id: %d doesn't exist.", p_to_id));
	// Answered without a search, so this works even while one is running and for a disabled point.
	if (a == b) {
		return Vector<Vector3>({ a->position });
	}
	// A nested search would overwrite the costs, stamps and predecessors that the outer one still
	// needs.
	ERR_FAIL_COND_V_MSG(searching, Vector<Vector3>(), "Can't start a path search while another one runs on this graph.");
	if (!_run_search_own(a, b, p_allow_partial_path)) {
		if (!p_allow_partial_path || closest_point == nullptr) {
			return Vector<Vector3>();
		}
		// The partial path ends at the closest point instead. If that is the start itself, the
		// result holds just the start.
		b = closest_point;
	}
	return a_star_internal::a_star_collect_path<Vector3>(a, b, [](const Point *p) { return p->position; });
}

// Follows the same steps as get_point_path but collects ids, so both give the same route for the
// same graph and costs.
Vector<int64_t> AStar3D::get_id_path(int64_t p_from_id, int64_t p_to_id, bool p_allow_partial_path) {
	Point *a = nullptr;
	bool from_exists = points.lookup(p_from_id, a);
	ERR_FAIL_COND_V_MSG(!from_exists, Vector<int64_t>(), vformat("Can't get id path. Point with id: %d doesn't exist.", p_from_id));
	Point *b = nullptr;
	bool to_exists = points.lookup(p_to_id, b);
	ERR_FAIL_COND_V_MSG(!to_exists, Vector<int64_t>(), vformat("Can't get id path. Point with id: %d doesn't exist.", p_to_id));
	if (a == b) {
		return Vector<int64_t>({ a->id });
	}
	ERR_FAIL_COND_V_MSG(searching, Vector<int64_t>(), "Can't start a path search while another one runs on this graph.");
	if (!_run_search_own(a, b, p_allow_partial_path)) {
		if (!p_allow_partial_path || closest_point == nullptr) {
			return Vector<int64_t>();
		}
		b = closest_point;
	}
	return a_star_internal::a_star_collect_path<int64_t>(a, b, [](const Point *p) { return p->id; });
}

// --- AStar2D --------------------------------------------------------------------------------

bool AStar2D::_run_search(AStar3D::Point *p_begin, AStar3D::Point *p_end, bool p_allow_partial_path) {
	return graph._run_search(
			p_begin, p_end, p_allow_partial_path,
			[this](int64_t p_from, int64_t p_to) { return _estimate_cost(p_from, p_to); },
			[this](int64_t p_from, int64_t p_to) { return _compute_cost(p_from, p_to); });
}

// Repeats the 3D version because the override has to be looked up on this object; the points come
// from the wrapped graph.
float AStar2D::_estimate_cost(int64_t p_from_id, int64_t p_end_id) const {
	float cost = 0;
	if (a_star_internal::a_star_call_override(this, estimate_cost_callback, p_from_id, p_end_id, cost)) {
		return cost;
	}
	AStar3D::Point *from_point = nullptr;
	bool from_exists = graph.points.lookup(p_from_id, from_point);
	ERR_FAIL_COND_V_MSG(!from_exists, 0, vformat("Can't estimate cost. Point with id: %d doesn't exist.", p_from_id));
	AStar3D::Point *to_point = nullptr;
	bool to_exists = graph.points.lookup(p_end_id, to_point);
	ERR_FAIL_COND_V_MSG(!to_exists, 0, vformat("Can't estimate cost. Point with id: %d doesn't exist.", p_end_id));
	return from_point->position.distance_to(to_point->position);
}

float AStar2D::_compute_cost(int64_t p_from_id, int64_t p_to_id) const {
	float cost = 0;
	if (a_star_internal::a_star_call_override(this, compute_cost_callback, p_from_id, p_to_id, cost)) {
		return cost;
	}
	AStar3D::Point *from_point = nullptr;
	bool from_exists = graph.points.lookup(p_from_id, from_point);
	ERR_FAIL_COND_V_MSG(!from_exists, 0, vformat("Can't compute cost. Point with id: %d doesn't exist.", p_from_id));
	AStar3D::Point *to_point = nullptr;
	bool to_exists = graph.points.lookup(p_to_id, to_point);
	ERR_FAIL_COND_V_MSG(!to_exists, 0, vformat("Can't compute cost. Point with id: %d doesn't exist.", p_to_id));
	return from_point->position.distance_to(to_point->position);
}

Vector2 AStar2D::get_point_position(int64_t p_id) const {
	const Vector3 p = graph.get_point_position(p_id);
	return Vector2(p.x, p.y);
}

// The query is made in the z = 0 plane of the wrapped graph, and the z of the answer is dropped.
Vector2 AStar2D::get_closest_position_in_segment(const Vector2 &p_point) const {
	const Vector3 p = graph.get_closest_position_in_segment(Vector3(p_point.x, p_point.y, 0));
	return Vector2(p.x, p.y);
}

// Mirrors the 3D query, reading the searching flag and closest_point from the wrapped graph, and
// drops z from each position.
Vector<Vector2> AStar2D::get_point_path(int64_t p_from_id, int64_t p_to_id, bool p_allow_partial_path) {
	AStar3D::Point *a = nullptr;
	bool from_exists = graph.points.lookup(p_from_id, a);
	ERR_FAIL_COND_V_MSG(!from_exists, Vector<Vector2>(), vformat("Can't get point path. Point with id: %d doesn't exist.", p_from_id));
	AStar3D::Point *b = nullptr;
	bool to_exists = graph.points.lookup(p_to_id, b);
	ERR_FAIL_COND_V_MSG(!to_exists, Vector<Vector2>(), vformat("Can't get point path. Point with id: %d doesn't exist.", p_to_id));
	if (a == b) {
		return Vector<Vector2>({ Vector2(a->position.x, a->position.y) });
	}
	ERR_FAIL_COND_V_MSG(graph.searching, Vector<Vector2>(), "Can't start a path search while another one runs on this graph.");
	if (!_run_search(a, b, p_allow_partial_path)) {
		if (!p_allow_partial_path || graph.closest_point == nullptr) {
			return Vector<Vector2>();
		}
		b = graph.closest_point;
	}
	return a_star_internal::a_star_collect_path<Vector2>(a, b, [](const AStar3D::Point *p) { return Vector2(p->position.x, p->position.y); });
}

// As in get_point_path, equal ids are answered before the check for a running search.
Vector<int64_t> AStar2D::get_id_path(int64_t p_from_id, int64_t p_to_id, bool p_allow_partial_path) {
	AStar3D::Point *a = nullptr;
	bool from_exists = graph.points.lookup(p_from_id, a);
	ERR_FAIL_COND_V_MSG(!from_exists, Vector<int64_t>(), vformat("Can't get id path. Point with id: %d doesn't exist.", p_from_id));
	AStar3D::Point *b = nullptr;
	bool to_exists = graph.points.lookup(p_to_id, b);
	ERR_FAIL_COND_V_MSG(!to_exists, Vector<int64_t>(), vformat("Can't get id path. Point with id: %d doesn't exist.", p_to_id));
	if (a == b) {
		return Vector<int64_t>({ a->id });
	}
	ERR_FAIL_COND_V_MSG(graph.searching, Vector<int64_t>(), "Can't start a path search while another one runs on this graph.");
	if (!_run_search(a, b, p_allow_partial_path)) {
		if (!p_allow_partial_path || graph.closest_point == nullptr) {
			return Vector<int64_t>();
		}
		b = graph.closest_point;
	}
	return a_star_internal::a_star_collect_path<int64_t>(a, b, [](const AStar3D::Point *p) { return p->id; });
}
