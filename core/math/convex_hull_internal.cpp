// The construction of ConvexHullInternal (see the header): quantisation, the recursive
// split, the bridge of two xy outlines and the wrapping of the seam between two hulls.
//
// Conventions of the half-edge structure: edges leaving a vertex form a ring through
// next/prev; the next edge of a face after e is e->reverse->prev. Marks distinguish edges
// made during the current merge (mark == stamp) from older ones (mark > stamp).

#include "core/math/convex_hull_internal.h"

#include "core/templates/sort_array.h"

#include <utility>

namespace convex_hull_internal {
namespace {

constexpr real_t HULL_GRID_STEPS = 10216.0f;

// Truncation toward zero that stays defined for NaN and out-of-range input; quantised
// coordinates must stay on the grid so that the exact products cannot overflow.
int32_t quantise_coordinate(real_t p_value) {
	// NaN is unequal to itself. Without this test it would pass both range checks below and reach
	// the cast, which is undefined for it.
	if (!(p_value == p_value)) {
		return 0;
	}
	if (p_value > HULL_GRID_STEPS) {
		return int32_t(HULL_GRID_STEPS);
	}
	if (p_value < -HULL_GRID_STEPS) {
		return -int32_t(HULL_GRID_STEPS);
	}
	return int32_t(p_value);
}

// Sorting by y first puts the second half of a split at equal or higher y than the first. Points
// that share x and y end up adjacent in rising z, which merge_projection relies on when two halves
// meet in one vertical column.
struct HullPointOrder {
	bool operator()(const Point32 &p_a, const Point32 &p_b) const {
		if (p_a.y != p_b.y) {
			return p_a.y < p_b.y;
		}
		if (p_a.x != p_b.x) {
			return p_a.x < p_b.x;
		}
		return p_a.z < p_b.z;
	}
};

} // namespace
} // namespace convex_hull_internal

// Returns the half that leaves p_from. Neither half is put into a vertex ring here, so the caller
// must link both before the rings are walked again.
ConvexHullInternal::Edge *ConvexHullInternal::make_edge_pair(Vertex *p_from, Vertex *p_to) {
	Edge *e = edge_pool.alloc();
	Edge *r = edge_pool.alloc();
	CRASH_COND_MSG(!e || !r, "Out of memory");
	e->reverse = r;
	r->reverse = e;
	e->mark = stamp;
	r->mark = stamp;
	e->target = p_to;
	r->target = p_from;
	return e;
}

// Unlinks both halves from their rings and frees them. Each end vertex gets a surviving neighbour
// as first_edge, whether or not it pointed at the dropped edge, or null when its ring becomes
// empty. Loops that drop edges must read the following link first.
void ConvexHullInternal::drop_edge_pair(Edge *p_edge) {
	Edge *r = p_edge->reverse;
	Edge *n = p_edge->next;
	if (n != p_edge) {
		n->prev = p_edge->prev;
		p_edge->prev->next = n;
		r->target->first_edge = n;
	} else {
		r->target->first_edge = nullptr;
	}
	n = r->next;
	if (n != r) {
		n->prev = r->prev;
		r->prev->next = n;
		p_edge->target->first_edge = n;
	} else {
		p_edge->target->first_edge = nullptr;
	}
	edge_pool.free(p_edge);
	edge_pool.free(r);
}

void ConvexHullInternal::reset_pools() {
	vertex_pool.reset(true);
	edge_pool.reset(true);
	face_pool.reset(true);
	vertices_by_rank.reset();
	entry_vertex = nullptr;
}

void ConvexHullInternal::build(const Vector3 *p_points, int32_t p_count) {
	// A rejected call returns before anything is changed, so an earlier result stays in place.
	ERR_FAIL_COND(!p_points || p_count <= 0);
	Vector3 box_min = p_points[0];
	Vector3 box_max = p_points[0];
	for (int32_t i = 1; i < p_count; i++) {
		for (int k = 0; k < 3; k++) {
			const real_t c = p_points[i][k];
			if (c < box_min[k]) {
				box_min[k] = c;
			}
			if (c > box_max[k]) {
				box_max[k] = c;
			}
		}
	}
	const Vector3 s = box_max - box_min;
	// Extents (4, 9, 2) give long 1, short 2 and mid 0. The indices add up to 3, which is how the
	// middle axis is found below.
	axis_long = s.x < s.y ? (s.y < s.z ? 2 : 1) : (s.x < s.z ? 2 : 0);
	axis_short = s.x < s.y ? (s.x < s.z ? 0 : 2) : (s.y < s.z ? 1 : 2);
	if (axis_short == axis_long) {
		axis_short = (axis_long + 1) % 3;
	}
	axis_mid = 3 - axis_long - axis_short;

	// The sign keeps the grid's (mid, long, short) frame right-handed with the world's.
	unit_scale = s / convex_hull_internal::HULL_GRID_STEPS;
	// Extents (9, 4, 2) give mid 1 and long 0; (1 + 1) % 3 is 2, not 0, so the scale is negated
	// and grid coordinates run from 0 down to -10216.
	if ((axis_mid + 1) % 3 != axis_long) {
		unit_scale = -unit_scale;
	}
	box_origin = box_min;
	Vector3 reciprocal;
	for (int k = 0; k < 3; k++) {
		// An axis without extent gets a zero reciprocal, which puts all its coordinates at 0
		// instead of dividing by zero. Mapping back then returns box_origin on that axis.
		reciprocal[k] = unit_scale[k] != 0 ? 1.0f / unit_scale[k] : 0.0f;
	}

	LocalVector<Point32> points;
	points.resize(uint32_t(p_count));
	for (int32_t i = 0; i < p_count; i++) {
		const Vector3 q = (p_points[i] - box_origin) * reciprocal;
		Point32 &p = points[uint32_t(i)];
		p = Point32(convex_hull_internal::quantise_coordinate(q[axis_mid]), convex_hull_internal::quantise_coordinate(q[axis_long]), convex_hull_internal::quantise_coordinate(q[axis_short]));
		// Set before sorting, so the index still names the input point after the order has
		// changed.
		p.index = i;
	}
	SortArray<Point32, convex_hull_internal::HullPointOrder> sorter;
	sorter.sort(points.ptr(), p_count);

	vertex_pool.reset(true);
	edge_pool.reset(true);
	vertices_by_rank.resize(uint32_t(p_count));
	for (uint32_t i = 0; i < uint32_t(p_count); i++) {
		Vertex *v = vertex_pool.alloc();
		CRASH_COND_MSG(!v, "Out of memory");
		v->point = points[i];
		vertices_by_rank[i] = v;
	}
	// Each merge lowers the stamp first. Edges of two-point ranges therefore carry -3, the first
	// merge works at -4, and -3 > -4 identifies them as older.
	stamp = -3;

	PartialHull hull;
	compute_range(0, p_count, hull);
	entry_vertex = hull.low_x;
}

// Builds the hull of the ranks from p_start up to but not including p_end. Besides the edges it
// keeps an xy outline, a ring through ring_next and ring_prev with its extreme vertices in
// r_result, which the next merge uses to find its first bridge.
void ConvexHullInternal::compute_range(int32_t p_start, int32_t p_end, PartialHull &r_result) {
	const int32_t n = p_end - p_start;
	if (n <= 0) {
		r_result = PartialHull();
		return;
	}
	if (n <= 2) {
		Vertex *v = vertices_by_rank[uint32_t(p_start)];
		Vertex *w = n == 2 ? vertices_by_rank[uint32_t(p_start + 1)] : v;
		// Of two equal points only the first enters the hull; the second gets neither an edge nor
		// a place in the outline.
		if (w->point == v->point) {
			v->ring_next = v;
			v->ring_prev = v;
			r_result.low_x = r_result.high_x = r_result.low_y = r_result.high_y = v;
			return;
		}
		const int32_t dx = v->point.x - w->point.x;
		const int32_t dy = v->point.y - w->point.y;
		if (dx == 0 && dy == 0) {
			// Stacked along z only: the outline is the lower point alone.
			if (v->point.z > w->point.z) {
				std::swap(v, w);
			}
			v->ring_next = v;
			v->ring_prev = v;
			r_result.low_x = r_result.high_x = r_result.low_y = r_result.high_y = v;
		} else {
			v->ring_next = w;
			v->ring_prev = w;
			w->ring_next = v;
			w->ring_prev = v;
			// Ties on one coordinate are broken by the other, so the extremes are well defined
			// when both points share x or y. Merging keeps the same tie rules.
			const bool v_low_x = dx < 0 || (dx == 0 && dy < 0);
			const bool v_low_y = dy < 0 || (dy == 0 && dx < 0);
			r_result.low_x = v_low_x ? v : w;
			r_result.high_x = v_low_x ? w : v;
			r_result.low_y = v_low_y ? v : w;
			r_result.high_y = v_low_y ? w : v;
		}
		// The upper point of a vertical pair is missing from the outline and is reached only
		// through this edge.
		Edge *e = make_edge_pair(v, w);
		e->link(e);
		v->first_edge = e;
		e = e->reverse;
		e->link(e);
		w->first_edge = e;
		return;
	}

	const int32_t mid = p_start + n / 2;
	const Point32 split_point = vertices_by_rank[uint32_t(mid - 1)]->point;
	int32_t second = mid;
	// Copies of the last point of the first half are skipped, so the halves share no point. With
	// five points whose ranks 1 to 3 are equal, the halves are ranks 0 to 1 and rank 4. The second
	// half may be empty, which merge accepts.
	while (second < p_end && vertices_by_rank[uint32_t(second)]->point == split_point) {
		second++;
	}
	compute_range(p_start, mid, r_result);
	PartialHull h1;
	compute_range(second, p_end, h1);
	merge(r_result, h1);
}

// Tells on which side of p_prev the edge p_next lies in the ring of their common source vertex.
// Neighbours are decided by the links alone, and edges that are not adjacent give TURN_NONE.
ConvexHullInternal::Turn ConvexHullInternal::get_turn(const Edge *p_prev, const Edge *p_next, const Point32 &p_s, const Point32 &p_t) {
	if (p_prev->next == p_next) {
		// In a ring of two, each edge is both next and previous of the other, so the links cannot
		// decide. The normal of the two edges is compared with the one given by p_t and p_s
		// instead.
		if (p_prev->prev == p_next) {
			const Vector64 n = p_t.cross(p_s);
			const Point32 &origin = p_next->reverse->target->point;
			const Vector64 m = (p_prev->target->point - origin).cross(p_next->target->point - origin);
			return n.dot(m) > 0 ? convex_hull_internal::TURN_COUNTER_CLOCKWISE : convex_hull_internal::TURN_CLOCKWISE;
		}
		return convex_hull_internal::TURN_COUNTER_CLOCKWISE;
	}
	if (p_prev->prev == p_next) {
		return convex_hull_internal::TURN_CLOCKWISE;
	}
	return convex_hull_internal::TURN_NONE;
}

// Finds the older edge at p_start that makes the widest angle around the bridge p_s, measured from
// the previous face. The ratio is that angle's cotangent, which falls as the angle grows, so the
// smallest ratio wins. Edges of the current merge are passed over.
ConvexHullInternal::Edge *ConvexHullInternal::find_widest_turn(bool p_ccw, const Vertex *p_start, const Point32 &p_s, const Vector64 &p_rxs, const Vector64 &p_sxrxs, Fraction64 &r_ratio) const {
	Edge *best = nullptr;
	Edge *e = p_start->first_edge;
	if (!e) {
		return nullptr;
	}
	do {
		if (e->mark > stamp) {
			const Point32 t = e->target->point - p_start->point;
			const Fraction64 ratio(t.dot(p_sxrxs), t.dot(p_rxs));
			// Both products are zero when the edge runs along the bridge itself; it spans no face
			// with it and has no angle.
			if (!ratio.is_nan()) {
				if (!best) {
					best = e;
					r_ratio = ratio;
				} else {
					const int32_t cmp = ratio.compare(r_ratio);
					// Equal ratios mean coplanar edges. The ring order then picks the outer one
					// for this side, and p_ccw mirrors the choice between the two hulls.
					if (cmp < 0 || (cmp == 0 && p_ccw == (get_turn(best, e, p_s, t) == convex_hull_internal::TURN_COUNTER_CLOCKWISE))) {
						best = e;
						r_ratio = ratio;
					}
				}
			}
		}
		e = e->next;
	} while (e != p_start->first_edge);
	return best;
}

// Handles a face plane shared by both hulls: moves each edge along its hull's face boundary until
// the line between the two targets bounds the joined face. An edge set to null means that side
// does not advance.
void ConvexHullInternal::advance_coplanar(Vertex *p_c0, Vertex *p_c1, Edge *&r_e0, Edge *&r_e1) {
	Edge *const start0 = r_e0;
	Edge *const start1 = r_e1;
	DEV_ASSERT(start0 || start1);
	Point32 et0 = start0 ? start0->target->point : p_c0->point;
	Point32 et1 = start1 ? start1->target->point : p_c1->point;
	const Point32 s = p_c1->point - p_c0->point;
	const Vector64 normal = ((start0 ? start0 : start1)->target->point - p_c0->point).cross(s);
	// Points of the shared plane have this product with the normal, and points behind it have
	// less. perp lies in the plane at right angles to the bridge, so it measures how far a
	// boundary has moved away from it.
	const int64_t dist = p_c0->point.dot(normal);
	const Vector64 perp = s.cross(normal);

	int64_t max0 = et0.dot(perp);
	if (r_e0) {
		while (true) {
			// Side 0 follows its face through reverse->prev and side 1 through reverse->next,
			// because the face lies on opposite sides of the two edges. Each walk stops on leaving
			// the plane, at an edge of this merge, or once the distance along perp no longer
			// grows.
			Edge *e = r_e0->reverse->prev;
			if (e->target->point.dot(normal) < dist || e->mark == stamp) {
				break;
			}
			const int64_t d = e->target->point.dot(perp);
			if (d <= max0) {
				break;
			}
			max0 = d;
			r_e0 = e;
			et0 = e->target->point;
		}
	}
	int64_t max1 = et1.dot(perp);
	if (r_e1) {
		while (true) {
			Edge *e = r_e1->reverse->next;
			if (e->target->point.dot(normal) < dist || e->mark == stamp) {
				break;
			}
			const int64_t d = e->target->point.dot(perp);
			if (d <= max1) {
				break;
			}
			max1 = d;
			r_e1 = e;
			et1 = e->target->point;
		}
	}

	// If both ends are equally far from the bridge, the closing line is parallel to it and nothing
	// needs adjusting. Otherwise the lower end may have to step back and the higher end may go on.
	int64_t dx = max1 - max0;
	if (dx > 0) {
		while (true) {
			const int64_t dy = (et1 - et0).dot(s);
			if (r_e0) {
				// This is the edge before r_e0 on the same face; its target is the vertex r_e0
				// leaves.
				Edge *f0 = r_e0->next->reverse;
				if (f0->mark > stamp) {
					const int64_t dx0 = (f0->target->point - et0).dot(perp);
					const int64_t dy0 = (f0->target->point - et0).dot(s);
					// With dy = 4 and dx = 2, a step back of dy0 = -6 and dx0 = -2 gives 3 >= 2:
					// the current end lies inside the line from the earlier vertex, so it is given
					// up.
					if (dx0 == 0 ? dy0 < 0 : (dx0 < 0 && Fraction64(dy0, dx0).compare(Fraction64(dy, dx)) >= 0)) {
						et0 = f0->target->point;
						dx = (et1 - et0).dot(perp);
						// Stepping back past the starting edge returns to the bridge end itself,
						// so this side has no edge left to follow.
						r_e0 = r_e0 == start0 ? nullptr : f0;
						continue;
					}
				}
			}
			if (r_e1) {
				Edge *f1 = r_e1->reverse->next;
				if (f1->mark > stamp) {
					const Point32 d1 = f1->target->point - et1;
					if (d1.dot(normal) == 0) {
						const int64_t dx1 = d1.dot(perp);
						const int64_t dy1 = d1.dot(s);
						const int64_t dxn = (f1->target->point - et0).dot(perp);
						// dxn > 0 keeps end 1 the higher one; the slope test in this branch is
						// valid only for that order.
						if (dxn > 0 && (dx1 == 0 ? dy1 < 0 : (dx1 < 0 && Fraction64(dy1, dx1).compare(Fraction64(dy, dx)) > 0))) {
							r_e1 = f1;
							et1 = f1->target->point;
							dx = dxn;
							continue;
						}
					}
				}
			}
			break;
		}
	} else if (dx < 0) {
		while (true) {
			const int64_t dy = (et1 - et0).dot(s);
			if (r_e1) {
				Edge *f1 = r_e1->prev->reverse;
				if (f1->mark > stamp) {
					const int64_t dx1 = (f1->target->point - et1).dot(perp);
					const int64_t dy1 = (f1->target->point - et1).dot(s);
					// The mirror of the case above, with the sides exchanged: now side 1 steps
					// back and side 0 goes on, and the comparisons are reversed.
					if (dx1 == 0 ? dy1 > 0 : (dx1 < 0 && Fraction64(dy1, dx1).compare(Fraction64(dy, dx)) <= 0)) {
						et1 = f1->target->point;
						dx = (et1 - et0).dot(perp);
						r_e1 = r_e1 == start1 ? nullptr : f1;
						continue;
					}
				}
			}
			if (r_e0) {
				Edge *f0 = r_e0->reverse->prev;
				if (f0->mark > stamp) {
					const Point32 d0 = f0->target->point - et0;
					if (d0.dot(normal) == 0) {
						const int64_t dx0 = d0.dot(perp);
						const int64_t dy0 = d0.dot(s);
						const int64_t dxn = (et1 - f0->target->point).dot(perp);
						if (dxn < 0 && (dx0 == 0 ? dy0 > 0 : (dx0 < 0 && Fraction64(dy0, dx0).compare(Fraction64(dy, dx)) < 0))) {
							r_e0 = f0;
							et0 = f0->target->point;
							dx = dxn;
							continue;
						}
					}
				}
			}
			break;
		}
	}
}

// Joins the xy outlines into p_h0 and returns the first bridge in r_c0 and r_c1. False means the
// second outline was a single vertex straight above v0; p_h0 then keeps its outline, and r_c1 is
// the upper end of that column.
bool ConvexHullInternal::merge_projection(PartialHull &p_h0, PartialHull &p_h1, Vertex *&r_c0, Vertex *&r_c1) {
	Vertex *v0 = p_h0.high_y;
	Vertex *v1 = p_h1.low_y;
	if (v0->point.x == v1->point.x && v0->point.y == v1->point.y) {
		// v1 lies straight above v0: take it out of its outline, where v0 stands for it.
		DEV_ASSERT(v1->point.z > v0->point.z);
		Vertex *next = v1->ring_next;
		Vertex *prev = v1->ring_prev;
		if (next == v1) {
			r_c0 = v0;
			r_c1 = v1->first_edge ? v1->first_edge->target : v1;
			return false;
		}
		prev->ring_next = next;
		next->ring_prev = prev;
		// An extreme that pointed at the removed vertex moves to one of its two neighbours, using
		// the usual tie rule, since the bridge search starts from these extremes.
		if (v1 == p_h1.low_x) {
			const bool take_next = next->point.x < prev->point.x || (next->point.x == prev->point.x && next->point.y < prev->point.y);
			p_h1.low_x = take_next ? next : prev;
		}
		if (v1 == p_h1.high_x) {
			const bool take_next = next->point.x > prev->point.x || (next->point.x == prev->point.x && next->point.y > prev->point.y);
			p_h1.high_x = take_next ? next : prev;
		}
	}

	// Side 0 finds the upper bridge (walking the outlines by ring_prev), side 1 the lower
	// one (by ring_next); the sign mirrors x so that both read the same.
	Vertex *bridge0 = nullptr;
	Vertex *bridge1 = nullptr;
	v0 = p_h0.high_x;
	v1 = p_h1.high_x;
	for (int side = 0; side <= 1; side++) {
		const int32_t sign = side == 0 ? 1 : -1;
		auto forward = [side](Vertex *p_v) { return side == 0 ? p_v->ring_prev : p_v->ring_next; };
		auto backward = [side](Vertex *p_v) { return side == 0 ? p_v->ring_next : p_v->ring_prev; };
		int32_t dx = (v1->point.x - v0->point.x) * sign;
		if (dx > 0) {
			while (true) {
				const int32_t dy = v1->point.y - v0->point.y;
				Vertex *w0 = forward(v0);
				if (w0 != v0) {
					const int32_t dx0 = (w0->point.x - v0->point.x) * sign;
					const int32_t dy0 = w0->point.y - v0->point.y;
					// With dx = 4, dy = 2 and a neighbour at (-2, -2), -8 <= -4 holds: v0 would
					// lie inside the line from that neighbour to v1, so v0 moves there. Products
					// of two grid differences stay near 10216 * 10216, about 1.04e8, and fit in 32
					// bits.
					if (dy0 <= 0 && (dx0 == 0 || (dx0 < 0 && dy0 * dx <= dy * dx0))) {
						v0 = w0;
						dx = (v1->point.x - v0->point.x) * sign;
						continue;
					}
				}
				Vertex *w1 = forward(v1);
				if (w1 != v1) {
					const int32_t dx1 = (w1->point.x - v1->point.x) * sign;
					const int32_t dy1 = w1->point.y - v1->point.y;
					const int32_t dxn = (w1->point.x - v0->point.x) * sign;
					if (dxn > 0 && dy1 < 0 && (dx1 == 0 || (dx1 < 0 && dy1 * dx < dy * dx1))) {
						v1 = w1;
						dx = dxn;
						continue;
					}
				}
				break;
			}
		} else if (dx < 0) {
			while (true) {
				const int32_t dy = v1->point.y - v0->point.y;
				Vertex *w1 = backward(v1);
				if (w1 != v1) {
					const int32_t dx1 = (w1->point.x - v1->point.x) * sign;
					const int32_t dy1 = w1->point.y - v1->point.y;
					if (dy1 >= 0 && (dx1 == 0 || (dx1 < 0 && dy1 * dx <= dy * dx1))) {
						v1 = w1;
						dx = (v1->point.x - v0->point.x) * sign;
						continue;
					}
				}
				Vertex *w0 = backward(v0);
				if (w0 != v0) {
					const int32_t dx0 = (w0->point.x - v0->point.x) * sign;
					const int32_t dy0 = w0->point.y - v0->point.y;
					const int32_t dxn = (v1->point.x - w0->point.x) * sign;
					if (dxn < 0 && dy0 > 0 && (dx0 == 0 || (dx0 < 0 && dy0 * dx < dy * dx0))) {
						v0 = w0;
						dx = dxn;
						continue;
					}
				}
				break;
			}
		} else {
			// Both extremes share x, so there is no slope to compare. v0 slides to the low end of
			// the vertical run and v1 to the high end, which leaves the points between them out of
			// the outline.
			const int32_t x = v0->point.x;
			int32_t y0 = v0->point.y;
			Vertex *w0 = v0;
			for (Vertex *t = forward(w0); t != v0 && t->point.x == x && t->point.y <= y0; t = forward(w0)) {
				w0 = t;
				y0 = t->point.y;
			}
			int32_t y1 = v1->point.y;
			Vertex *w1 = v1;
			for (Vertex *t = backward(w1); t != v1 && t->point.x == x && t->point.y >= y1; t = backward(w1)) {
				w1 = t;
				y1 = t->point.y;
			}
			v0 = w0;
			v1 = w1;
		}
		if (side == 0) {
			bridge0 = v0;
			bridge1 = v1;
			v0 = p_h0.low_x;
			v1 = p_h1.low_x;
		}
	}

	// Four links close the joined ring; vertices between the bridges drop out of the outline but
	// keep their edges.
	v0->ring_prev = v1;
	v1->ring_next = v0;
	bridge0->ring_next = bridge1;
	bridge1->ring_prev = bridge0;
	// On equal x the first hull keeps low_x and the second supplies high_x, because its points
	// have the higher y. This preserves the tie rules of compute_range.
	if (p_h1.low_x->point.x < p_h0.low_x->point.x) {
		p_h0.low_x = p_h1.low_x;
	}
	if (p_h1.high_x->point.x >= p_h0.high_x->point.x) {
		p_h0.high_x = p_h1.high_x;
	}
	// The sort order makes this certain without a comparison; low_y stays with p_h0 for the same
	// reason.
	p_h0.high_y = p_h1.high_y;
	r_c0 = bridge0;
	r_c1 = bridge1;
	return true;
}

// Joins p_h1 into p_h0 by rolling a plane around both hulls. c0 and c1 are the ends of the current
// bridge; each pass finds the next face, moves one end or both, and drops the old edges left
// inside. The band is complete when both ends are back at the start.
void ConvexHullInternal::merge(PartialHull &p_h0, PartialHull &p_h1) {
	if (!p_h1.high_x) {
		return;
	}
	if (!p_h0.high_x) {
		p_h0 = p_h1;
		return;
	}
	stamp--;

	Vertex *c0 = nullptr;
	Vertex *c1 = nullptr;
	Point32 prev_point;
	if (merge_projection(p_h0, p_h1, c0, c1)) {
		// Start the band on the outermost edges that lie in the vertical plane through the
		// bridge, so that it does not begin inside a coplanar face.
		const Point32 down(0, 0, -1);
		const Point32 s = c1->point - c0->point;
		const Vector64 normal = down.cross(s);
		const Vector64 t = s.cross(normal);
		auto pick_start = [&](Vertex *p_c, convex_hull_internal::Turn p_replace_on) {
			Edge *start = nullptr;
			Edge *e = p_c->first_edge;
			if (!e) {
				return start;
			}
			do {
				const Point32 d = e->target->point - p_c->point;
				// t points down from the bridge within the vertical plane, so only edges that lie
				// in this plane and lead below the bridge qualify.
				if (d.dot(normal) == 0 && d.dot(t) > 0) {
					if (!start || get_turn(start, e, s, down) == p_replace_on) {
						start = e;
					}
				}
				e = e->next;
			} while (e != p_c->first_edge);
			return start;
		};
		Edge *start0 = pick_start(c0, convex_hull_internal::TURN_CLOCKWISE);
		Edge *start1 = pick_start(c1, convex_hull_internal::TURN_COUNTER_CLOCKWISE);
		if (start0 || start1) {
			advance_coplanar(c0, c1, start0, start1);
			if (start0) {
				c0 = start0->target;
			}
			if (start1) {
				c1 = start1->target;
			}
		}
		// The first pass has no previous face, so an artificial point above c1 defines one. The
		// bridge is never vertical here, so the two span a plane.
		prev_point = c1->point;
		prev_point.z++;
	} else {
		// The bridge is vertical in this case, and a point above c1 would lie on its line. A step
		// along x gives a plane instead.
		prev_point = c1->point;
		prev_point.x++;
	}

	Vertex *const first0 = c0;
	Vertex *const first1 = c1;
	// Bridges made while an end stays put wait in a list from head (first) to tail (latest) and
	// enter the ring when that end moves. to_prev is the edge back to the vertex just left, and
	// first_new marks where the first vertex's splice begins.
	Edge *to_prev0 = nullptr;
	Edge *first_new0 = nullptr;
	Edge *head0 = nullptr;
	Edge *tail0 = nullptr;
	Edge *to_prev1 = nullptr;
	Edge *first_new1 = nullptr;
	Edge *head1 = nullptr;
	Edge *tail1 = nullptr;
	bool first_run = true;

	while (true) {
		const Point32 s = c1->point - c0->point;
		const Point32 r = prev_point - c0->point;
		const Vector64 rxs = r.cross(s);
		const Vector64 sxrxs = s.cross(rxs);

		Fraction64 cot0;
		Fraction64 cot1;
		Edge *min0 = find_widest_turn(false, c0, s, rxs, sxrxs, cot0);
		Edge *min1 = find_widest_turn(true, c1, s, rxs, sxrxs, cot1);
		// Neither end has an edge off the bridge line, so the joined hull is one segment. New
		// one-edge rings replace whatever collinear edges the two ends had.
		if (!min0 && !min1) {
			Edge *e = make_edge_pair(c0, c1);
			e->link(e);
			c0->first_edge = e;
			e = e->reverse;
			e->link(e);
			c1->first_edge = e;
			return;
		}

		const int32_t cmp = !min0 ? 1 : (!min1 ? -1 : cot0.compare(cot1));
		// A cotangent of negative infinity means the next face continues the previous one in its
		// plane, so a bridge between them would only split a flat face. The first pass is exempt,
		// because its previous face is artificial.
		if (first_run || (cmp >= 0 ? !cot1.is_negative_infinity() : !cot0.is_negative_infinity())) {
			Edge *e = make_edge_pair(c0, c1);
			if (tail0) {
				tail0->prev = e;
			} else {
				head0 = e;
			}
			// The lists grow in opposite ring directions: at c0 the latest edge comes first
			// through next, at c1 it comes last. Both describe the same faces seen from their two
			// ends.
			e->next = tail0;
			tail0 = e;

			e = e->reverse;
			if (tail1) {
				tail1->next = e;
			} else {
				head1 = e;
			}
			e->prev = tail1;
			tail1 = e;
		}

		Edge *e0 = min0;
		Edge *e1 = min1;
		if (cmp == 0) {
			// Equal angles mean both hulls touch the new face, so both ends can advance in one
			// pass. min0 and min1 stay unchanged because the splices below need edges that leave
			// c0 and c1, while e0 and e1 may be further along the face.
			advance_coplanar(c0, c1, e0, e1);
		}

		if (cmp >= 0 && e1) {
			if (to_prev1) {
				// Old edges between the way back and the new face edge now lie inside the joined
				// hull. `n` is read first because dropping frees the edge.
				for (Edge *e = to_prev1->next, *n = nullptr; e != min1; e = n) {
					n = e->next;
					drop_edge_pair(e);
				}
			}
			// The resulting ring order is to_prev1, head1 to tail1, min1. On the first departure
			// there is no to_prev1 yet, so the predecessor of min1 takes its place and edges
			// hidden there wait for the closing step.
			if (tail1) {
				if (to_prev1) {
					to_prev1->link(head1);
				} else {
					min1->prev->link(head1);
					first_new1 = head1;
				}
				tail1->link(min1);
				head1 = nullptr;
				tail1 = nullptr;
			} else if (!to_prev1) {
				first_new1 = min1;
			}
			prev_point = c1->point;
			c1 = e1->target;
			to_prev1 = e1->reverse;
		}

		if (cmp <= 0 && e0) {
			if (to_prev0) {
				for (Edge *e = to_prev0->prev, *n = nullptr; e != min0; e = n) {
					n = e->prev;
					drop_edge_pair(e);
				}
			}
			// The mirrored order at c0 is min0, tail0 to head0, to_prev0.
			if (tail0) {
				if (to_prev0) {
					head0->link(to_prev0);
				} else {
					head0->link(min0->next);
					first_new0 = head0;
				}
				min0->link(tail0);
				head0 = nullptr;
				tail0 = nullptr;
			} else if (!to_prev0) {
				first_new0 = min0;
			}
			prev_point = c0->point;
			c0 = e0->target;
			to_prev0 = e0->reverse;
		}

		if (c0 == first0 && c1 == first1) {
			// Without a way back this end never moved, as when its hull is a single point. Its
			// ring then consists of the waiting edges alone.
			if (!to_prev0) {
				head0->link(tail0);
				c0->first_edge = tail0;
			} else {
				// The first vertex was left before its hidden edges were known. With the last
				// arriving edge in hand, the ones between it and first_new0 can go, and bridges
				// made since the return are spliced into that gap.
				for (Edge *e = to_prev0->prev, *n = nullptr; e != first_new0; e = n) {
					n = e->prev;
					drop_edge_pair(e);
				}
				if (tail0) {
					head0->link(to_prev0);
					first_new0->link(tail0);
				}
			}
			if (!to_prev1) {
				tail1->link(head1);
				c1->first_edge = tail1;
			} else {
				for (Edge *e = to_prev1->next, *n = nullptr; e != first_new1; e = n) {
					n = e->next;
					drop_edge_pair(e);
				}
				if (tail1) {
					to_prev1->link(head1);
					tail1->link(first_new1);
				}
			}
			return;
		}
		first_run = false;
	}
}

// Only scales and reorders the axes; box_origin is left out because a direction has no position.
Vector3 ConvexHullInternal::world_direction(const Point32 &p_dir) const {
	Vector3 d;
	d[axis_mid] = real_t(p_dir.x);
	d[axis_long] = real_t(p_dir.y);
	d[axis_short] = real_t(p_dir.z);
	return d * unit_scale;
}

// An input vertex comes back at its grid position, which may differ slightly from the original
// coordinates. A derived point has a negative index and takes its position from the exact
// fractions, rounded here.
Vector3 ConvexHullInternal::vertex_position(const Vertex *p_vertex) const {
	Vector3 p;
	if (p_vertex->point.index >= 0) {
		p[axis_mid] = real_t(p_vertex->point.x);
		p[axis_long] = real_t(p_vertex->point.y);
		p[axis_short] = real_t(p_vertex->point.z);
	} else {
		p[axis_mid] = real_t(p_vertex->exact.xvalue());
		p[axis_long] = real_t(p_vertex->exact.yvalue());
		p[axis_short] = real_t(p_vertex->exact.zvalue());
	}
	return p * unit_scale + box_origin;
}

// The scale differs by axis, so the edges are converted before the cross product; a normal taken
// on the grid would tilt. If the converted directions are parallel or zero, the result is the zero
// vector.
Vector3 ConvexHullInternal::face_normal(const Face *p_face) const {
	const Vector3 n = world_direction(p_face->dir0).cross(world_direction(p_face->dir1));
	const real_t length = n.length();
	return length == 0 ? Vector3() : n / length;
}

// Checks that twins point at each other, that ring links agree in both directions and that no edge
// returns to its own vertex. No hull at all, or a vertex without edges, counts as valid. Each new
// vertex costs a linear search, so large hulls are slow to check.
bool ConvexHullInternal::_validate() const {
	if (!entry_vertex) {
		return true;
	}
	// Walks every vertex reachable from the entry through edges (bounded by the pool size).
	LocalVector<const Vertex *> todo;
	LocalVector<const Vertex *> seen;
	todo.push_back(entry_vertex);
	seen.push_back(entry_vertex);
	const uint32_t limit = vertices_by_rank.size() * 4 + 16;
	while (!todo.is_empty()) {
		const Vertex *v = todo[todo.size() - 1];
		todo.pop_back();
		const Edge *first = v->first_edge;
		if (!first) {
			continue;
		}
		const Edge *e = first;
		uint32_t steps = 0;
		do {
			if (e->reverse->reverse != e || e->reverse->target != v || e->next->prev != e || e->prev->next != e) {
				return false;
			}
			// The step limit ends a ring that never gets back to its first edge; eight input
			// points allow 48 steps.
			if (e->target == v || ++steps > limit) {
				return false;
			}
			if (seen.find(e->target) < 0) {
				if (seen.size() > limit) {
					return false;
				}
				seen.push_back(e->target);
				todo.push_back(e->target);
			}
			e = e->next;
		} while (e != first);
	}
	return true;
}
