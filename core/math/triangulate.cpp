// Ear clipping with a strict pass and one relaxed pass (see the header). The working list
// is kept counter-clockwise so that one sign test decides convexity for either winding.

#include "core/math/triangulate.h"

real_t Triangulate::get_area(const Vector<Vector2> &p_contour) {
	const int64_t n = p_contour.size();
	if (n == 0) {
		return 0;
	}
	const Vector2 *c = p_contour.ptr();
	real_t area = 0;
	for (int64_t p = n - 1, q = 0; q < n; p = q++) {
		area += c[p].x * c[q].y - c[q].x * c[p].y;
	}
	return area * 0.5f;
}

bool Triangulate::is_inside_triangle(real_t p_ax, real_t p_ay, real_t p_bx, real_t p_by, real_t p_cx, real_t p_cy, real_t p_px, real_t p_py, bool p_exclude_border) {
	const real_t k1 = (p_cx - p_bx) * (p_py - p_by) - (p_cy - p_by) * (p_px - p_bx);
	const real_t k2 = (p_ax - p_cx) * (p_py - p_cy) - (p_ay - p_cy) * (p_px - p_cx);
	const real_t k3 = (p_bx - p_ax) * (p_py - p_ay) - (p_by - p_ay) * (p_px - p_ax);
	if (p_exclude_border) {
		return k1 > 0 && k2 > 0 && k3 > 0;
	}
	return k1 >= 0 && k2 >= 0 && k3 >= 0;
}

bool Triangulate::snip(const Vector<Vector2> &p_contour, int32_t p_u, int32_t p_v, int32_t p_w, int32_t p_nv, const int32_t *p_V, bool p_relaxed) {
	const Vector2 *c = p_contour.ptr();
	const Vector2 a = c[p_V[p_u]];
	const Vector2 b = c[p_V[p_v]];
	const Vector2 cc = c[p_V[p_w]];
	// A flat corner passes only in the relaxed pass; a reflex one never does.
	const real_t threshold = p_relaxed ? -0.00001f : 0.00001f;
	if (threshold > (b.x - a.x) * (cc.y - a.y) - (b.y - a.y) * (cc.x - a.x)) {
		return false;
	}
	for (int32_t p = 0; p < p_nv; p++) {
		if (p == p_u || p == p_v || p == p_w) {
			continue;
		}
		const Vector2 point = c[p_V[p]];
		if (is_inside_triangle(a.x, a.y, b.x, b.y, cc.x, cc.y, point.x, point.y, p_relaxed)) {
			return false;
		}
	}
	return true;
}

bool Triangulate::triangulate(const Vector<Vector2> &p_contour, Vector<int32_t> &r_result) {
	const int64_t n = p_contour.size();
	if (n < 3) {
		return false;
	}
	// Indices are int32 in the result; a contour beyond that cannot be described.
	if (n > INT32_MAX / 2) {
		return false;
	}
	Vector<int32_t> working;
	if (working.resize(n) != OK) {
		return false;
	}
	int32_t *V = working.ptrw();
	const bool counter_clockwise = get_area(p_contour) > 0;
	for (int32_t i = 0; i < (int32_t)n; i++) {
		V[i] = counter_clockwise ? i : (int32_t)n - 1 - i;
	}

	bool relaxed = false;
	int32_t nv = (int32_t)n;
	// Attempts left before the ring counts as stuck: two full sweeps.
	int32_t count = 2 * nv;
	int32_t v = nv - 1;
	while (nv > 2) {
		if (count-- <= 0) {
			if (relaxed) {
				return false;
			}
			relaxed = true;
			count = 2 * nv;
		}
		int32_t u = v;
		if (u >= nv) {
			u = 0;
		}
		v = u + 1;
		if (v >= nv) {
			v = 0;
		}
		int32_t w = v + 1;
		if (w >= nv) {
			w = 0;
		}
		if (snip(p_contour, u, v, w, nv, V, relaxed)) {
			r_result.push_back(V[u]);
			r_result.push_back(V[v]);
			r_result.push_back(V[w]);
			for (int32_t s = v, t = v + 1; t < nv; s++, t++) {
				V[s] = V[t];
			}
			nv--;
			count = 2 * nv;
		}
	}
	return true;
}
