// AStarGrid2D's search: the four built-in distances, the cost callbacks, the neighbour
// rules of the diagonal modes, the jump-point scans and the path queries.
//
// Jumping follows jump-point search: from an expanded cell, each neighbour direction is
// scanned until a cell with a forced neighbour (a side that opens beyond an obstacle), the
// goal, or a wall. Diagonal scans also stop where a straight scan from the current cell
// would stop, so no turn of an optimal path is skipped. Every scan ends on the solid
// border at the latest, which is also what keeps its reads inside the flags.

#include "core/math/a_star_grid_2d.h"

#include "core/math/a_star_heap.h"
#include "core/math/math_funcs.h"
#include "core/variant/vformat.h"

#include <cstdlib>

using a_star_internal::a_star_heap_improved;
using a_star_internal::a_star_heap_pop;
using a_star_internal::a_star_heap_push;

// Finds a path between two cells and returns it as positions or ids. Both path queries validate
// their input and hand over to `_run_search`, which expands cells from a heap, collects neighbours
// with `_get_nbors` and, with jumping on, replaces each by the cell `_jump` finds in that
// direction. Step costs and estimates come from the two callbacks, which fall back on the
// distances computed here. The search state lives in the grid's own points and in `goal_point`,
// `closest_point` and `search_counter`, so one search must end before the next begins. The scans
// read `goal_point`, which therefore has to be set before the first jump.
float AStarGrid2D::heuristic(Heuristic p_heuristic, const Vector2i &p_from, const Vector2i &p_to) {
	// In 64 bits: ids at the far ends of the 32-bit range are further apart than 2^31.
	const float dx = float(std::abs(int64_t(p_to.x) - p_from.x));
	const float dy = float(std::abs(int64_t(p_to.y) - p_from.y));
	switch (p_heuristic) {
		case HEURISTIC_MANHATTAN:
			return dx + dy;
		case HEURISTIC_OCTILE: {
			// Rounded from double: the single-precision difference would be one unit lower.
			const float f = float(Math_SQRT2 - 1.0);
			// The shorter axis is covered by diagonal steps and the rest by straight ones. For dx
			// = 3 and dy = 5 this gives 0.414 * 3 + 5, about 6.243: three diagonals of 1.414 plus
			// two straight steps.
			return dy > dx ? f * dx + dy : f * dy + dx;
		}
		case HEURISTIC_CHEBYSHEV:
			return MAX(dx, dy);
		default:
			return Math::sqrt(dx * dx + dy * dy);
	}
}

float AStarGrid2D::_estimate_cost(const Vector2i &p_from_id, const Vector2i &p_end_id) {
	float cost = 0;
	if (a_star_internal::a_star_call_override(this, estimate_cost_callback, p_from_id, p_end_id, cost)) {
		return cost;
	}
	return heuristic(default_estimate_heuristic, p_from_id, p_end_id);
}

// With jumping enabled the two cells can be many steps apart, so an override has to price the
// whole leap, not a single step.
float AStarGrid2D::_compute_cost(const Vector2i &p_from_id, const Vector2i &p_to_id) {
	float cost = 0;
	if (a_star_internal::a_star_call_override(this, compute_cost_callback, p_from_id, p_to_id, cost)) {
		return cost;
	}
	return heuristic(default_compute_heuristic, p_from_id, p_to_id);
}

// --- Neighbours and jumps -------------------------------------------------------------------

void AStarGrid2D::_get_nbors(Point *p_point, LocalVector<Point *> &r_nbors) {
	const int32_t x = p_point->id.x;
	const int32_t y = p_point->id.y;
	// Cells beyond the region are border cells, which are solid: "walkable" implies "exists".
	const bool up = _is_walkable(x, y - 1);
	const bool right = _is_walkable(x + 1, y);
	const bool down = _is_walkable(x, y + 1);
	const bool left = _is_walkable(x - 1, y);
	if (up) {
		r_nbors.push_back(_get_point(x, y - 1));
	}
	if (right) {
		r_nbors.push_back(_get_point(x + 1, y));
	}
	if (down) {
		r_nbors.push_back(_get_point(x, y + 1));
	}
	if (left) {
		r_nbors.push_back(_get_point(x - 1, y));
	}

	bool up_left = false;
	bool up_right = false;
	bool down_right = false;
	bool down_left = false;
	// Suppose the cell above is solid and the left one open: the up-left diagonal is allowed by
	// the first two modes here and refused by the third. With both solid, only
	// DIAGONAL_MODE_ALWAYS allows it. DIAGONAL_MODE_NEVER takes the default branch and keeps all
	// four false.
	switch (diagonal_mode) {
		case DIAGONAL_MODE_ALWAYS:
			up_left = up_right = down_right = down_left = true;
			break;
		case DIAGONAL_MODE_AT_LEAST_ONE_WALKABLE:
			up_left = left || up;
			up_right = up || right;
			down_right = right || down;
			down_left = down || left;
			break;
		case DIAGONAL_MODE_ONLY_IF_NO_OBSTACLES:
			up_left = left && up;
			up_right = up && right;
			down_right = right && down;
			down_left = down && left;
			break;
		default:
			break;
	}
	if (up_left && _is_walkable(x - 1, y - 1)) {
		r_nbors.push_back(_get_point(x - 1, y - 1));
	}
	if (up_right && _is_walkable(x + 1, y - 1)) {
		r_nbors.push_back(_get_point(x + 1, y - 1));
	}
	if (down_right && _is_walkable(x + 1, y + 1)) {
		r_nbors.push_back(_get_point(x + 1, y + 1));
	}
	if (down_left && _is_walkable(x - 1, y + 1)) {
		r_nbors.push_back(_get_point(x - 1, y + 1));
	}
}

// Walks a row or column until something makes a cell worth expanding. The rear cell decides when a
// corner counts. Scanning right along y = 0 with (2, -1) solid and (3, -1) open, a scan with
// `p_from_next` false stops at (2, 0), from where a diagonal can round the corner. With it true
// the rear lags one cell behind and the scan stops at (3, 0), past the obstacle, where a straight
// turn is possible.
AStarGrid2D::Point *AStarGrid2D::_scan_line(int32_t p_x, int32_t p_y, int32_t p_dx, int32_t p_dy, bool p_from_next) {
	// The two sides of the scan direction.
	const int32_t side_x[2] = { -p_dy, p_dy };
	const int32_t side_y[2] = { -p_dx, p_dx };
	int32_t x = p_from_next ? p_x + p_dx : p_x;
	int32_t y = p_from_next ? p_y + p_dy : p_y;
	int32_t rear_x = p_x;
	int32_t rear_y = p_y;
	while (true) {
		// Has to come first: it ends the scan on the border before the side tests could read
		// outside the flags, and it keeps a solid goal from being reported as reached.
		if (_is_solid(x, y)) {
			return nullptr;
		}
		if (goal_point->id.x == x && goal_point->id.y == y) {
			return goal_point;
		}
		for (int side = 0; side < 2; side++) {
			if (_is_walkable(rear_x + p_dx + side_x[side], rear_y + p_dy + side_y[side]) && _is_solid(rear_x + side_x[side], rear_y + side_y[side])) {
				return _get_point(x, y);
			}
		}
		x += p_dx;
		y += p_dy;
		rear_x += p_dx;
		rear_y += p_dy;
	}
}

// Tests for the goal alone; the callers look for forced neighbours themselves.
AStarGrid2D::Point *AStarGrid2D::_forced_or_goal(int32_t p_x, int32_t p_y) {
	return goal_point->id.x == p_x && goal_point->id.y == p_y ? goal_point : nullptr;
}

AStarGrid2D::Point *AStarGrid2D::_jump_diagonal(int32_t p_x, int32_t p_y, int32_t p_dx, int32_t p_dy) {
	int32_t x = p_x;
	int32_t y = p_y;
	while (true) {
		if (_is_solid(x, y)) {
			return nullptr;
		}
		if (diagonal_mode == DIAGONAL_MODE_ONLY_IF_NO_OBSTACLES) {
			// These are the two cells that flank the diagonal step just taken. One solid flank is
			// enough to forbid the step in this mode, so the scan fails even though the cell
			// itself is open.
			if (_is_solid(x, y - p_dy) || _is_solid(x - p_dx, y)) {
				return nullptr;
			}
			if (Point *goal = _forced_or_goal(x, y)) {
				return goal;
			}
			// Stops on the last cell before a diagonal step that a flank would block; going on
			// would end in null and lose this cell as a turning point. A solid (x + p_dx, y) is
			// enough alone, while a solid (x, y + p_dy) counts only if the diagonal target is
			// open.
			if ((_is_walkable(x + p_dx, y + p_dy) && _is_solid(x, y + p_dy)) || _is_solid(x + p_dx, y)) {
				return _get_point(x, y);
			}
			// Only whether the straight scans find something matters. The current cell is
			// returned, not the one they found, and the straight run is scanned again once this
			// cell is expanded.
			if (_scan_line(x, y, p_dx, 0, false) != nullptr || _scan_line(x, y, 0, p_dy, false) != nullptr) {
				return _get_point(x, y);
			}
		} else {
			if (diagonal_mode == DIAGONAL_MODE_AT_LEAST_ONE_WALKABLE && _is_solid(x, y - p_dy) && _is_solid(x - p_dx, y)) {
				return nullptr;
			}
			if (Point *goal = _forced_or_goal(x, y)) {
				return goal;
			}
			// A wall beside the path with an open cell past it. Moving by (1, 1) and standing on
			// (5, 5), a solid (4, 5) with an open (4, 6) stops the scan here, because (4, 6) may
			// be best reached through this cell.
			if ((_is_walkable(x - p_dx, y + p_dy) && _is_solid(x - p_dx, y)) || (_is_walkable(x + p_dx, y - p_dy) && _is_solid(x, y - p_dy))) {
				return _get_point(x, y);
			}
			if (_scan_line(x + p_dx, y, p_dx, 0, false) != nullptr || _scan_line(x, y + p_dy, 0, p_dy, false) != nullptr) {
				return _get_point(x, y);
			}
		}
		x += p_dx;
		y += p_dy;
	}
}

// Without diagonals, vertical runs take the part that diagonal runs have in the other modes: at
// each cell both horizontal directions are scanned, and the run stops where one of them finds
// something. Horizontal runs need no such side scans.
AStarGrid2D::Point *AStarGrid2D::_jump_vertical_no_diagonals(int32_t p_x, int32_t p_y, int32_t p_dy) {
	int32_t y = p_y;
	while (true) {
		if (_is_solid(p_x, y)) {
			return nullptr;
		}
		if (Point *goal = _forced_or_goal(p_x, y)) {
			return goal;
		}
		// Moving down at (4, 6), an open (3, 6) with a solid (3, 5) stops the run: the way to the
		// left has just opened.
		if ((_is_walkable(p_x - 1, y) && _is_solid(p_x - 1, y - p_dy)) || (_is_walkable(p_x + 1, y) && _is_solid(p_x + 1, y - p_dy))) {
			return _get_point(p_x, y);
		}
		if (_scan_line(p_x, y, 1, 0, true) != nullptr || _scan_line(p_x, y, -1, 0, true) != nullptr) {
			return _get_point(p_x, y);
		}
		y += p_dy;
	}
}

// Expects `p_to` to be a direct neighbour of `p_from`, so each difference is -1, 0 or 1 and serves
// as the scan direction. The modes that forbid cutting corners start straight scans from `p_from`
// with the lagging rear cell; the others start on `p_to`.
AStarGrid2D::Point *AStarGrid2D::_jump(Point *p_from, Point *p_to) {
	const int32_t dx = p_to->id.x - p_from->id.x;
	const int32_t dy = p_to->id.y - p_from->id.y;
	const bool straight = dx == 0 || dy == 0;
	switch (diagonal_mode) {
		case DIAGONAL_MODE_ONLY_IF_NO_OBSTACLES:
			if (straight) {
				return _scan_line(p_from->id.x, p_from->id.y, dx, dy, true);
			}
			return _jump_diagonal(p_to->id.x, p_to->id.y, dx, dy);
		case DIAGONAL_MODE_NEVER:
			if (dy == 0) {
				return _scan_line(p_from->id.x, p_from->id.y, dx, 0, true);
			}
			return _jump_vertical_no_diagonals(p_to->id.x, p_to->id.y, dy);
		default:
			if (straight) {
				return _scan_line(p_to->id.x, p_to->id.y, dx, dy, false);
			}
			return _jump_diagonal(p_to->id.x, p_to->id.y, dx, dy);
	}
}

// --- The search -----------------------------------------------------------------------------

bool AStarGrid2D::_run_search(Point *p_begin, Point *p_end, bool p_allow_partial_path) {
	// A new number makes the stamps of earlier searches stale, so no point has to be reset. Fresh
	// points carry 0, which never matches because the counter starts at 1 and is raised before
	// use.
	search_counter++;
	closest_point = nullptr;
	// With partial paths allowed the search runs even for a solid goal. Since that goal cannot be
	// entered, it goes on until the open list is empty, just to find the closest cell.
	if (_is_solid(p_end->id.x, p_end->id.y) && !p_allow_partial_path) {
		return false;
	}

	// Refuses rebuilds from the cost callbacks until the search ends.
	searching = true;
	p_begin->cost_from_start = 0;
	p_begin->estimated_total = _estimate_cost(p_begin->id, p_end->id);
	p_begin->closest_cost = 0;
	p_begin->closest_estimate = _estimate_cost(p_begin->id, p_end->id);

	LocalVector<Point *> open_list;
	// The start gets no opened stamp. It is the first point popped and closed, and the closed test
	// below keeps it from being entered again.
	open_list.push_back(p_begin);
	goal_point = p_end;
	LocalVector<Point *> nbors;
	bool found = false;
	while (!open_list.is_empty()) {
		Point *p = open_list.ptr()[0];
		// Keeps the expanded cell with the lowest estimate to the goal; on a tie the cheaper one
		// to reach wins. Of two cells with estimate 3 and costs 9 and 7, the second is kept.
		if (closest_point == nullptr || closest_point->closest_estimate > p->closest_estimate ||
				(closest_point->closest_estimate == p->closest_estimate && closest_point->closest_cost > p->closest_cost)) {
			closest_point = p;
		}
		// The goal is accepted when it reaches the front of the heap, not when first seen, because
		// a cheaper way to it may turn up while it waits.
		if (p == p_end) {
			found = true;
			break;
		}
		a_star_heap_pop(open_list);
		// A closed point is not opened again in this search, so the path is sure to be the
		// cheapest only if the estimates never drop by more than the cost of a step.
		p->closed_in_search = search_counter;

		nbors.clear();
		_get_nbors(p, nbors);
		for (Point *e : nbors) {
			float weight_scale = 1.0f;
			if (jumping_enabled) {
				e = _jump(p, e);
				if (e == nullptr || e->closed_in_search == search_counter) {
					continue;
				}
			} else {
				// `_get_nbors` returned walkable cells only, but a cost callback for an earlier
				// neighbour may have made this one solid since.
				if (_is_solid(e->id.x, e->id.y) || e->closed_in_search == search_counter) {
					continue;
				}
				weight_scale = e->weight_scale;
			}

			// The weight is that of the cell being entered: from a cost of 4, a step of 1 into a
			// cell of weight 3 gives 7. The start's own weight therefore never counts.
			const float tentative = _compute_cost(p->id, e->id) * weight_scale + p->cost_from_start;
			bool is_new = false;
			if (e->opened_in_search != search_counter) {
				e->opened_in_search = search_counter;
				is_new = true;
			} else if (tentative >= e->cost_from_start) {
				// An equal cost keeps the earlier predecessor.
				continue;
			}
			e->came_from = p;
			e->cost_from_start = tentative;
			e->estimated_total = _estimate_cost(e->id, p_end->id) + tentative;
			e->closest_cost = tentative;
			// Recovered by subtraction, which spares a second call of the estimate callback for
			// the same pair.
			e->closest_estimate = e->estimated_total - e->cost_from_start;
			// The costs above are written before either heap call, since the point's place in the
			// heap depends on them. A point already on the list must be moved, not pushed a second
			// time.
			if (is_new) {
				a_star_heap_push(open_list, e);
			} else {
				a_star_heap_improved(open_list, e);
			}
		}
	}
	// Every exit after the flag was raised has to pass here; a return from inside the loop would
	// leave the grid refusing updates and further searches.
	searching = false;
	return found;
}

Vector<Vector2> AStarGrid2D::get_point_path(const Vector2i &p_from_id, const Vector2i &p_to_id, bool p_allow_partial_path) {
	ERR_FAIL_COND_V_MSG(dirty, Vector<Vector2>(), "Grid is not initialized. Call the update method.");
	ERR_FAIL_COND_V_MSG(!is_in_boundsv(p_from_id), Vector<Vector2>(), vformat("Can't get id path. Point %s out of bounds %s.", p_from_id, region));
	ERR_FAIL_COND_V_MSG(!is_in_boundsv(p_to_id), Vector<Vector2>(), vformat("Can't get id path. Point %s out of bounds %s.", p_to_id, region));
	Point *a = _get_point(p_from_id.x, p_from_id.y);
	Point *b = _get_point(p_to_id.x, p_to_id.y);
	// Answered without a search, so a solid cell also yields itself as a path of one.
	if (a == b) {
		return Vector<Vector2>({ a->pos });
	}
	// A nested search, started from a cost callback, would overwrite the goal, the counter and the
	// point records the outer one is still using.
	ERR_FAIL_COND_V_MSG(searching, Vector<Vector2>(), "Can't start a path search while another one runs on this grid.");
	if (!_run_search(a, b, p_allow_partial_path)) {
		if (!p_allow_partial_path || closest_point == nullptr) {
			return Vector<Vector2>();
		}
		// The path then ends at the closest expanded cell in place of the requested one.
		b = closest_point;
	}
	return a_star_internal::a_star_collect_path<Vector2>(a, b, [](const Point *p) { return p->pos; });
}

TypedArray<Vector2i> AStarGrid2D::get_id_path(const Vector2i &p_from_id, const Vector2i &p_to_id, bool p_allow_partial_path) {
	ERR_FAIL_COND_V_MSG(dirty, TypedArray<Vector2i>(), "Grid is not initialized. Call the update method.");
	ERR_FAIL_COND_V_MSG(!is_in_boundsv(p_from_id), TypedArray<Vector2i>(), vformat("Can't get id path. Point %s out of bounds %s.", p_from_id, region));
	ERR_FAIL_COND_V_MSG(!is_in_boundsv(p_to_id), TypedArray<Vector2i>(), vformat("Can't get id path. Point %s out of bounds %s.", p_to_id, region));
	Point *a = _get_point(p_from_id.x, p_from_id.y);
	Point *b = _get_point(p_to_id.x, p_to_id.y);
	TypedArray<Vector2i> path;
	if (a == b) {
		path.push_back(a->id);
		return path;
	}
	ERR_FAIL_COND_V_MSG(searching, TypedArray<Vector2i>(), "Can't start a path search while another one runs on this grid.");
	// Handles failure as `get_point_path` does: an empty array, or with partial paths allowed the
	// route to the closest cell.
	if (!_run_search(a, b, p_allow_partial_path)) {
		if (!p_allow_partial_path || closest_point == nullptr) {
			return path;
		}
		b = closest_point;
	}
	const Vector<Vector2i> ids = a_star_internal::a_star_collect_path<Vector2i>(a, b, [](const Point *p) { return p->id; });
	path.resize(ids.size());
	for (int64_t i = 0; i < ids.size(); i++) {
		path[i] = ids[i];
	}
	return path;
}
