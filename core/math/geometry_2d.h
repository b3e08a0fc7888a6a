#pragma once
// Geometry2D: the 2D polygon helpers: boolean operations and offsetting of polygons and
// polylines, decomposition of a simple polygon into convex pieces, and packing rectangles
// into an atlas.
//
// Booleans and offsets run on Clipper 1, which works on integer coordinates: points are
// scaled to a fixed grid (2^17 steps per unit for booleans, 10^5 for offsets), so results
// are exact to that grid. Output polygons are the library's, outer boundaries and holes
// alike, in its order and orientation; callers tell holes by their winding. Clipper stops
// the process on coordinates beyond its range, so points that are not finite or lie
// farther than 1e12 from the origin are refused here with an error.
//
// Stateless; safe from any thread.

#include "core/math/vector2.h"
#include "core/math/vector2i.h"
#include "core/templates/vector.h"

class Geometry2D {
public:
	enum PolyBooleanOperation : int32_t {
		OPERATION_UNION = 0,
		OPERATION_DIFFERENCE = 1,
		OPERATION_INTERSECTION = 2,
		OPERATION_XOR = 3,
	};
	enum PolyJoinType : int32_t {
		JOIN_SQUARE = 0,
		JOIN_ROUND = 1,
		JOIN_MITER = 2,
	};
	enum PolyEndType : int32_t {
		END_POLYGON = 0, // Closed polygon; for polylines use END_JOINED.
		END_JOINED = 1,	 // A polyline closed back to its start, offset on both sides.
		END_BUTT = 2,
		END_SQUARE = 3,
		END_ROUND = 4,
	};

	// Farthest coordinate (and largest offset) the polygon operations accept.
	static constexpr double POLYGON_COORDINATE_LIMIT = 1e12;

	static Vector<Vector<Point2>> merge_polygons(const Vector<Point2> &p_polygon_a, const Vector<Point2> &p_polygon_b) {
		return polygon_boolean_operation(OPERATION_UNION, p_polygon_a, p_polygon_b, false);
	}
	// a minus b.
	static Vector<Vector<Point2>> clip_polygons(const Vector<Point2> &p_polygon_a, const Vector<Point2> &p_polygon_b) {
		return polygon_boolean_operation(OPERATION_DIFFERENCE, p_polygon_a, p_polygon_b, false);
	}
	static Vector<Vector<Point2>> intersect_polygons(const Vector<Point2> &p_polygon_a, const Vector<Point2> &p_polygon_b) {
		return polygon_boolean_operation(OPERATION_INTERSECTION, p_polygon_a, p_polygon_b, false);
	}
	static Vector<Vector<Point2>> exclude_polygons(const Vector<Point2> &p_polygon_a, const Vector<Point2> &p_polygon_b) {
		return polygon_boolean_operation(OPERATION_XOR, p_polygon_a, p_polygon_b, false);
	}
	// The open pieces of the polyline outside the polygon.
	static Vector<Vector<Point2>> clip_polyline_with_polygon(const Vector<Point2> &p_polyline, const Vector<Point2> &p_polygon) {
		return polygon_boolean_operation(OPERATION_DIFFERENCE, p_polyline, p_polygon, true);
	}
	// The open pieces of the polyline inside the polygon.
	static Vector<Vector<Point2>> intersect_polyline_with_polygon(const Vector<Point2> &p_polyline, const Vector<Point2> &p_polygon) {
		return polygon_boolean_operation(OPERATION_INTERSECTION, p_polyline, p_polygon, true);
	}

	// Positive deltas grow, negative ones shrink.
	static Vector<Vector<Point2>> offset_polygon(const Vector<Point2> &p_polygon, real_t p_delta, PolyJoinType p_join_type) {
		return polygon_offset(p_polygon, p_delta, p_join_type, END_POLYGON);
	}
	// Refuses END_POLYGON (that is offset_polygon's job).
	static Vector<Vector<Point2>> offset_polyline(const Vector<Point2> &p_polyline, real_t p_delta, PolyJoinType p_join_type, PolyEndType p_end_type);

	// Fills in even-odd; b is always a closed polygon, a an open polyline when p_is_a_open.
	static Vector<Vector<Point2>> polygon_boolean_operation(PolyBooleanOperation p_operation, const Vector<Point2> &p_polygon_a, const Vector<Point2> &p_polygon_b, bool p_is_a_open);
	static Vector<Vector<Point2>> polygon_offset(const Vector<Point2> &p_polygon, real_t p_delta, PolyJoinType p_join_type, PolyEndType p_end_type);

	// Convex pieces (counter-clockwise, y up) of a simple polygon; empty, with the error
	// "Convex decomposing failed!", for fewer than three points, no area or a ring that
	// cannot be triangulated.
	static Vector<Vector<Point2>> decompose_polygon_in_convex(const Vector<Point2> &p_polygon);

	// Positions for rectangles of the given sizes in an atlas as close to square (in powers
	// of two) as widths of 1 to 4096 allow, and the atlas's real size. The outputs are
	// written only on success.
	static void make_atlas(const Vector<Size2i> &p_rects, Vector<Point2i> &r_positions, Size2i &r_size);
};
