// Shrinking of a finished hull: every face is moved inward by the same distance, one after
// the other, and the hull is cut by each moved plane. New corners are exact homogeneous
// rationals (the intersection of the moved plane with the two faces beside a cut edge), so
// every above/below decision stays exact; the faces are taken in a fixed pseudo-random
// order, which keeps the result deterministic.
//
// Limits: the moved planes are quantised to the hull's grid (a distance below a grid step
// does nothing), and the 128-bit homogeneous coordinates keep their products to 128 bits,
// which holds for the hulls of the grid but not for arbitrarily deep cuts; a shift larger
// than the whole grid is refused as a failed push.

#include "core/math/convex_hull_internal.h"

#include <cfloat>
#include <cstdlib>
#include <utility>

namespace convex_hull_internal {
namespace {

constexpr int32_t SHRINK_SHIFT_LIMIT = 1 << 16; // More than the grid spans along any axis.

// Truncation toward zero that stays defined for any float.
int32_t shrink_truncate(double p_value, int32_t p_limit) {
	if (!(p_value == p_value)) {
		return 0;
	}
	if (p_value > p_limit) {
		return p_limit;
	}
	if (p_value < -p_limit) {
		return -p_limit;
	}
	return int32_t(p_value);
}

Vector64 shrink_face_normal(const Face *p_face) {
	return p_face->dir0.cross(p_face->dir1);
}

Fraction128 shrink_exact_dot(const Vertex *p_vertex, const Vector64 &p_normal) {
	if (p_vertex->point.index >= 0) {
		return Fraction128(p_vertex->point.dot(p_normal));
	}
	const PointFraction128 &p = p_vertex->exact;
	return Fraction128(p.x * p_normal.x + p.y * p_normal.y + p.z * p_normal.z, p.denominator);
}

void shrink_init_face(Face *p_face, Vertex *p_a, Vertex *p_b, Vertex *p_c) {
	p_face->reference_vertex = p_a;
	p_face->origin = p_a->point;
	p_face->dir0 = p_b->point - p_a->point;
	p_face->dir1 = p_c->point - p_a->point;
	if (p_a->faces_tail) {
		p_a->faces_tail->next_of_vertex = p_face;
	} else {
		p_a->faces_head = p_face;
	}
	p_a->faces_tail = p_face;
}

// Files the faces of a vertex that is cut away under the vertex that stays in its place.
void shrink_take_over_faces(Vertex *p_kept, Vertex *p_removed) {
	if (p_kept->faces_tail) {
		p_kept->faces_tail->next_of_vertex = p_removed->faces_head;
	} else {
		p_kept->faces_head = p_removed->faces_head;
	}
	if (p_removed->faces_tail) {
		p_kept->faces_tail = p_removed->faces_tail;
	}
	for (Face *f = p_removed->faces_head; f; f = f->next_of_vertex) {
		f->reference_vertex = p_kept;
	}
	p_removed->faces_head = nullptr;
	p_removed->faces_tail = nullptr;
}

} // namespace
} // namespace convex_hull_internal

using convex_hull_internal::shrink_exact_dot;
using convex_hull_internal::shrink_face_normal;
using convex_hull_internal::shrink_init_face;
using convex_hull_internal::SHRINK_SHIFT_LIMIT;
using convex_hull_internal::shrink_take_over_faces;
using convex_hull_internal::shrink_truncate;

real_t ConvexHullInternal::shrink_hull(real_t p_amount, real_t p_clamp) {
	if (!entry_vertex) {
		return 0;
	}
	stamp--;
	const int32_t s = stamp;
	LocalVector<Vertex *> stack;
	LocalVector<Face *> faces;
	entry_vertex->mark = s;
	stack.push_back(entry_vertex);
	const Point32 ref = entry_vertex->point;
	Integer128 sum_x, sum_y, sum_z, volume;

	// Discover every face (one per unmarked edge ring) and sum the signed tetrahedra from
	// the entry vertex for the centre of mass.
	while (!stack.is_empty()) {
		Vertex *v = stack[stack.size() - 1];
		stack.pop_back();
		Edge *first = v->first_edge;
		if (!first) {
			continue;
		}
		Edge *e = first;
		do {
			if (e->target->mark != s) {
				e->target->mark = s;
				stack.push_back(e->target);
			}
			if (e->mark != s) {
				Face *face = face_pool.alloc();
				CRASH_COND_MSG(!face, "Out of memory");
				shrink_init_face(face, e->target, e->reverse->prev->target, v);
				faces.push_back(face);
				Edge *g = e;
				Vertex *p = nullptr;
				Vertex *q = nullptr;
				do {
					if (p && q) {
						const int64_t vol = (v->point - ref).dot((p->point - ref).cross(q->point - ref));
						const Point32 c = v->point + p->point + q->point + ref;
						sum_x = sum_x + Integer128(vol * c.x);
						sum_y = sum_y + Integer128(vol * c.y);
						sum_z = sum_z + Integer128(vol * c.z);
						volume = volume + Integer128(vol);
					}
					g->mark = s;
					g->face = face;
					p = q;
					q = g->target;
					g = g->reverse->prev;
				} while (g != e);
			}
			e = e->next;
		} while (e != first);
	}

	if (volume.get_sign() <= 0) {
		return 0;
	}
	Vector3 centre;
	centre[axis_mid] = real_t(sum_x.to_double());
	centre[axis_long] = real_t(sum_y.to_double());
	centre[axis_short] = real_t(sum_z.to_double());
	centre /= 4 * real_t(volume.to_double());
	centre *= unit_scale;

	const uint32_t face_count = faces.size();
	if (p_clamp > 0) {
		real_t min_dist = FLT_MAX;
		for (Face *f : faces) {
			const real_t dist = face_normal(f).dot(world_direction(f->origin) - centre);
			if (dist < min_dist) {
				min_dist = dist;
			}
		}
		if (min_dist <= 0) {
			return 0;
		}
		p_amount = MIN(p_amount, min_dist * p_clamp);
	}

	uint32_t seed = 243703;
	for (uint32_t i = 0; i < face_count; i++, seed = 1664525 * seed + 1013904223) {
		std::swap(faces[i], faces[seed % face_count]);
	}
	for (uint32_t i = 0; i < face_count; i++) {
		if (!push_face(faces[i], p_amount, stack)) {
			return -p_amount;
		}
	}
	return p_amount;
}

bool ConvexHullInternal::push_face(Face *p_face, real_t p_amount, LocalVector<Vertex *> &p_stack) {
	Vector3 world_shift = face_normal(p_face) * -p_amount;
	for (int k = 0; k < 3; k++) {
		if (unit_scale[k] != 0) {
			world_shift[k] /= unit_scale[k];
		}
	}
	const Point32 shift(shrink_truncate(world_shift[axis_mid], SHRINK_SHIFT_LIMIT), shrink_truncate(world_shift[axis_long], SHRINK_SHIFT_LIMIT), shrink_truncate(world_shift[axis_short], SHRINK_SHIFT_LIMIT));
	if (shift.x == 0 && shift.y == 0 && shift.z == 0) {
		return true;
	}
	if (std::abs(shift.x) >= SHRINK_SHIFT_LIMIT || std::abs(shift.y) >= SHRINK_SHIFT_LIMIT || std::abs(shift.z) >= SHRINK_SHIFT_LIMIT) {
		return false; // The plane would leave the grid, and the hull with it.
	}
	const Vector64 normal = shrink_face_normal(p_face);
	const int64_t orig_dot = p_face->origin.dot(normal);
	const Point32 shifted_origin = p_face->origin + shift;
	const int64_t shifted_dot = shifted_origin.dot(normal);
	if (shifted_dot >= orig_dot) {
		return false;
	}

	// Find an edge that crosses the moved plane, walking downhill (or uphill) along edges.
	Edge *crossing = nullptr;
	Edge *start = p_face->reference_vertex->first_edge;
	if (!start) {
		return false;
	}
	Fraction128 opt = shrink_exact_dot(p_face->reference_vertex, normal);
	int32_t cmp = opt.compare(shifted_dot);
	if (cmp >= 0) {
		Edge *e = start;
		do {
			const Fraction128 d = shrink_exact_dot(e->target, normal);
			if (d.compare(opt) < 0) {
				const int32_t c = d.compare(shifted_dot);
				opt = d;
				e = e->reverse;
				start = e;
				if (c < 0) {
					crossing = e;
					break;
				}
				cmp = c;
			}
			e = e->prev;
		} while (e != start);
		if (!crossing) {
			return false;
		}
	} else {
		Edge *e = start;
		do {
			const Fraction128 d = shrink_exact_dot(e->target, normal);
			if (d.compare(opt) > 0) {
				cmp = d.compare(shifted_dot);
				if (cmp >= 0) {
					crossing = e;
					break;
				}
				opt = d;
				e = e->reverse;
				start = e;
			}
			e = e->prev;
		} while (e != start);
		if (!crossing) {
			return true; // The plane misses the hull.
		}
	}

	if (cmp == 0) {
		Edge *e = crossing->reverse->next;
		while (shrink_exact_dot(e->target, normal).compare(shifted_dot) <= 0) {
			e = e->next;
			if (e == crossing->reverse) {
				return true; // Nothing lies above the plane.
			}
		}
	}

	Edge *first_crossing = nullptr;
	Edge *face_edge = nullptr;
	Edge *first_face_edge = nullptr;
	while (true) {
		if (cmp == 0) {
			Edge *e = crossing->reverse->next;
			Edge *const loop_start = e;
			while (true) {
				if (shrink_exact_dot(e->target, normal).compare(shifted_dot) >= 0) {
					break;
				}
				crossing = e->reverse;
				e = e->next;
				if (e == loop_start) {
					return true;
				}
			}
		}
		if (!first_crossing) {
			first_crossing = crossing;
		} else if (crossing == first_crossing) {
			break;
		}

		const int32_t prev_cmp = cmp;
		Edge *const prev_crossing = crossing;
		Edge *const prev_face_edge = face_edge;

		Edge *e = crossing->reverse;
		do {
			e = e->reverse->prev;
			cmp = shrink_exact_dot(e->target, normal).compare(shifted_dot);
		} while (cmp < 0);
		crossing = e;

		if (cmp > 0) {
			// The edge crossing->reverse is cut: a new corner replaces its end above the plane.
			Vertex *removed = crossing->target;
			e = crossing->reverse;
			if (e->prev == e) {
				removed->first_edge = nullptr;
			} else {
				removed->first_edge = e->prev;
				e->prev->link(e->next);
				e->link(e);
			}
			const Face *fa = crossing->face;
			const Face *fb = crossing->reverse->face;
			const Vector64 na = shrink_face_normal(fa);
			const Vector64 nb = shrink_face_normal(fb);
			const int64_t m00 = p_face->dir0.dot(na);
			const int64_t m01 = p_face->dir1.dot(na);
			const int64_t m10 = p_face->dir0.dot(nb);
			const int64_t m11 = p_face->dir1.dot(nb);
			const int64_t r0 = (fa->origin - shifted_origin).dot(na);
			const int64_t r1 = (fb->origin - shifted_origin).dot(nb);
			const Integer128 det = Integer128::mul(m00, m11) - Integer128::mul(m01, m10);
			Vertex *v = vertex_pool.alloc();
			CRASH_COND_MSG(!v, "Out of memory");
			auto coordinate = [&](int32_t p_d0, int32_t p_d1, int32_t p_origin) {
				return Integer128::mul(p_d0, r0) * m11 - Integer128::mul(p_d0, r1) * m01 + Integer128::mul(p_d1, r1) * m00 - Integer128::mul(p_d1, r0) * m10 + det * p_origin;
			};
			v->exact.x = coordinate(p_face->dir0.x, p_face->dir1.x, shifted_origin.x);
			v->exact.y = coordinate(p_face->dir0.y, p_face->dir1.y, shifted_origin.y);
			v->exact.z = coordinate(p_face->dir0.z, p_face->dir1.z, shifted_origin.z);
			v->exact.denominator = det;
			v->point = Point32(shrink_truncate(v->exact.xvalue(), 1 << 24), shrink_truncate(v->exact.yvalue(), 1 << 24), shrink_truncate(v->exact.zvalue(), 1 << 24));
			v->point.index = -1;
			crossing->target = v;
			v->first_edge = e;
			p_stack.push_back(v);
			p_stack.push_back(removed);
			p_stack.push_back(nullptr);
		}

		if (cmp || prev_cmp || prev_crossing->reverse->next->target != crossing->target) {
			face_edge = make_edge_pair(prev_crossing->target, crossing->target);
			if (prev_cmp == 0) {
				face_edge->link(prev_crossing->reverse->next);
			}
			if (prev_cmp == 0 || prev_face_edge) {
				prev_crossing->reverse->link(face_edge);
			}
			if (cmp == 0) {
				crossing->reverse->prev->link(face_edge->reverse);
			}
			face_edge->reverse->link(crossing->reverse);
		} else {
			face_edge = prev_crossing->reverse->next;
		}

		if (prev_face_edge) {
			if (prev_cmp > 0) {
				face_edge->link(prev_face_edge->reverse);
			} else if (face_edge != prev_face_edge->reverse) {
				p_stack.push_back(prev_face_edge->target);
				while (face_edge->next != prev_face_edge->reverse) {
					Vertex *removed = face_edge->next->target;
					drop_edge_pair(face_edge->next);
					p_stack.push_back(removed);
				}
				p_stack.push_back(nullptr);
			}
		}
		face_edge->face = p_face;
		face_edge->reverse->face = crossing->face;
		if (!first_face_edge) {
			first_face_edge = face_edge;
		}
	}

	if (cmp > 0) {
		first_face_edge->reverse->target = face_edge->target;
		first_crossing->reverse->link(first_face_edge);
		first_face_edge->link(face_edge->reverse);
	} else if (first_face_edge != face_edge->reverse) {
		p_stack.push_back(face_edge->target);
		while (first_face_edge->next != face_edge->reverse) {
			Vertex *removed = first_face_edge->next->target;
			drop_edge_pair(first_face_edge->next);
			p_stack.push_back(removed);
		}
		p_stack.push_back(nullptr);
	}
	if (p_stack.is_empty()) {
		p_face->origin = shifted_origin;
		return true;
	}
	entry_vertex = p_stack[0];

	// Remove the part above the plane: each group on the stack is a kept vertex followed by
	// the vertices cut away next to it; their remaining edges lead to further cut vertices.
	uint32_t pos = 0;
	while (pos < p_stack.size()) {
		const uint32_t end = p_stack.size();
		while (pos < end) {
			Vertex *kept = p_stack[pos++];
			bool deeper = false;
			while (pos < p_stack.size()) {
				Vertex *removed = p_stack[pos++];
				if (!removed) {
					break;
				}
				shrink_take_over_faces(kept, removed);
				while (removed->first_edge) {
					if (!deeper) {
						deeper = true;
						p_stack.push_back(kept);
					}
					p_stack.push_back(removed->first_edge->target);
					drop_edge_pair(removed->first_edge);
				}
			}
			if (deeper) {
				p_stack.push_back(nullptr);
			}
		}
	}
	p_stack.clear();
	p_face->origin = shifted_origin;
	return true;
}
