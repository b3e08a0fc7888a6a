#pragma once
// Triangulate: ear clipping of a simple polygon without holes, into triangles given as
// indices into the contour.
//
// Ears are cut counter-clockwise (y up) whatever the contour's winding. A strict pass cuts
// only corners that turn clearly left and hold no other vertex, not even on their border.
// When a whole sweep of the ring finds no such ear, one relaxed pass follows that accepts
// flat corners and ignores vertices on the border, which finishes polygons with collinear
// or touching vertices; a contour that the relaxed pass cannot finish either (typically a
// self-intersecting one) fails. Quadratic for typical polygons, cubic at worst; the only
// allocation is the working list of remaining vertices.

#include "core/math/vector2.h"
#include "core/templates/vector.h"

class Triangulate {
public:
	// Signed area; positive when the contour runs counter-clockwise with y up. 0 when empty.
	static real_t get_area(const Vector<Vector2> &p_contour);

	// Appends three indices per triangle to r_result (never clears it). False for fewer
	// than three points (nothing appended) or when the ring cannot be finished: the
	// triangles cut before that stay in r_result.
	static bool triangulate(const Vector<Vector2> &p_contour, Vector<int32_t> &r_result);

	// Whether the corner at V[v], between V[u] and V[w], may be cut as an ear; p_nv is the
	// live length of the working list V of contour indices.
	static bool snip(const Vector<Vector2> &p_contour, int32_t p_u, int32_t p_v, int32_t p_w, int32_t p_nv, const int32_t *p_V, bool p_relaxed);

	// Whether P lies in the triangle ABC (counter-clockwise); on its border counts as inside
	// unless p_exclude_border.
	static bool is_inside_triangle(real_t p_ax, real_t p_ay, real_t p_bx, real_t p_by, real_t p_cx, real_t p_cy, real_t p_px, real_t p_py, bool p_exclude_border);
};
