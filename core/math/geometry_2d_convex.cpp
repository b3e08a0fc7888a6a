// Convex decomposition by Hertel and Mehlhorn's method: triangulate by ear clipping, then
// remove diagonals greedily as long as both pieces they separate merge into a convex one.
// The result has at most four times the minimum number of convex pieces; it is linear in
// the triangles times the pieces scanned for a partner, which is quick for the polygons of
// collision shapes.

#include "core/math/geometry_2d.h"

#include "core/math/triangulate.h"
#include "core/os/error_macros.h"
#include "core/templates/local_vector.h"

namespace {

// Whether the corner p_b, coming from p_a and going to p_c, does not turn right (y up).
bool convex_corner_ok(const Point2 &p_a, const Point2 &p_b, const Point2 &p_c) {
	return (p_b.x - p_a.x) * (p_c.y - p_b.y) - (p_b.y - p_a.y) * (p_c.x - p_b.x) >= 0;
}

bool convex_all_corners_turn_left(const Vector<Point2> &p_points) {
	const int64_t n = p_points.size();
	const Point2 *points = p_points.ptr();
	for (int64_t i = 0; i < n; i++) {
		const Point2 &a = points[(i + n - 1) % n];
		const Point2 &b = points[i];
		const Point2 &c = points[(i + 1) % n];
		if ((b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x) <= 0) {
			return false;
		}
	}
	return true;
}

typedef LocalVector<int32_t> ConvexPiece;

// Position of the directed edge p_from -> p_to in the piece, or -1.
int32_t convex_find_edge(const ConvexPiece &p_piece, int32_t p_from, int32_t p_to) {
	const uint32_t n = p_piece.size();
	for (uint32_t k = 0; k < n; k++) {
		if (p_piece[k] == p_from && p_piece[(k + 1) % n] == p_to) {
			return (int32_t)k;
		}
	}
	return -1;
}

// Tries to merge the piece p_other into p_piece across the diagonal at position p_k of
// p_piece; true when it did (p_piece then holds the union).
bool convex_try_merge(ConvexPiece &p_piece, uint32_t p_k, const ConvexPiece &p_other, const Point2 *p_points) {
	const uint32_t n = p_piece.size();
	const int32_t a = p_piece[p_k];
	const int32_t b = p_piece[(p_k + 1) % n];
	const int32_t m = convex_find_edge(p_other, b, a);
	if (m < 0) {
		return false;
	}
	const uint32_t on = p_other.size();
	// At a the merged ring comes from this piece and goes on in the other; at b the reverse.
	const int32_t before_a = p_piece[(p_k + n - 1) % n];
	const int32_t after_a = p_other[((uint32_t)m + 2) % on];
	const int32_t before_b = p_other[((uint32_t)m + on - 1) % on];
	const int32_t after_b = p_piece[(p_k + 2) % n];
	if (!convex_corner_ok(p_points[before_a], p_points[a], p_points[after_a]) || !convex_corner_ok(p_points[before_b], p_points[b], p_points[after_b])) {
		return false;
	}
	ConvexPiece merged;
	for (uint32_t i = 0; i < n; i++) {
		merged.push_back(p_piece[(p_k + 1 + i) % n]); // b ... a
	}
	for (uint32_t i = 2; i < on; i++) {
		merged.push_back(p_other[((uint32_t)m + i) % on]); // after a ... before b
	}
	p_piece = merged;
	return true;
}

} // namespace

Vector<Vector<Point2>> Geometry2D::decompose_polygon_in_convex(const Vector<Point2> &p_polygon) {
	Vector<Point2> polygon = p_polygon;
	// Twice the signed area, summed in double so that long rings keep their sign.
	double area = 0;
	const int64_t n = polygon.size();
	const Point2 *ring = polygon.ptr();
	for (int64_t i = 0; i < n; i++) {
		const Point2 &a = ring[i];
		const Point2 &b = ring[(i + 1) % n];
		area += (double)(a.x * b.y - a.y * b.x);
	}
	if (n < 3 || !(area != 0)) {
		ERR_PRINT("Convex decomposing failed!");
		return Vector<Vector<Point2>>();
	}
	if (area < 0) {
		polygon.reverse();
	}
	Vector<Vector<Point2>> result;
	if (convex_all_corners_turn_left(polygon)) {
		result.push_back(polygon);
		return result;
	}

	Vector<int32_t> triangles;
	if (!Triangulate::triangulate(polygon, triangles)) {
		ERR_PRINT("Convex decomposing failed!");
		return Vector<Vector<Point2>>();
	}
	LocalVector<ConvexPiece> pieces;
	LocalVector<bool> merged_away;
	for (int64_t t = 0; t + 2 < triangles.size(); t += 3) {
		ConvexPiece piece;
		piece.push_back(triangles[t]);
		piece.push_back(triangles[t + 1]);
		piece.push_back(triangles[t + 2]);
		pieces.push_back(piece);
		merged_away.push_back(false);
	}

	const Point2 *points = polygon.ptr();
	for (uint32_t i = 0; i < pieces.size(); i++) {
		if (merged_away[i]) {
			continue;
		}
		// Each merge changes the piece's edges, so its edges are scanned again from the start.
		for (uint32_t k = 0; k < pieces[i].size(); k++) {
			for (uint32_t j = 0; j < pieces.size(); j++) {
				if (j == i || merged_away[j]) {
					continue;
				}
				if (convex_try_merge(pieces[i], k, pieces[j], points)) {
					merged_away[j] = true;
					k = UINT32_MAX; // Wraps to 0 with the loop's increment.
					break;
				}
			}
		}
	}

	for (uint32_t i = 0; i < pieces.size(); i++) {
		if (merged_away[i]) {
			continue;
		}
		Vector<Point2> piece;
		for (uint32_t k = 0; k < pieces[i].size(); k++) {
			piece.push_back(points[pieces[i][k]]);
		}
		result.push_back(piece);
	}
	return result;
}
