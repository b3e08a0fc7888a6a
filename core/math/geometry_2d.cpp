// Polygon booleans and offsets through Clipper 1, on integer coordinates scaled from the
// engine's floats (see the header for the grids and the coordinate limit).

#include "core/math/geometry_2d.h"

#include "core/os/error_macros.h"

#include <polyclipping/clipper.hpp>

#include <cmath>

namespace {

// Booleans snap to a power-of-two grid, so float coordinates with few fraction bits stay
// exact; offsets use a decimal grid, to which the arc tolerance below is tied.
constexpr double CLIPPER_BOOLEAN_SCALE = 131072.0;
const double CLIPPER_OFFSET_SCALE = std::pow(10.0, 5);
// Round joins deviate from the true arc by at most 0.25 units...
constexpr double CLIPPER_ARC_TOLERANCE_UNITS = 0.25;
// ...but no round join gets more than this many steps per full turn, which bounds the
// points (and memory) that a huge offset can produce.
constexpr double CLIPPER_MAX_ARC_STEPS = 4096.0;
constexpr double CLIPPER_MITER_LIMIT = 2.0;

bool clipper_points_fit(const Vector<Point2> &p_points) {
	for (const Point2 &point : p_points) {
		if (!(std::fabs((double)point.x) <= Geometry2D::POLYGON_COORDINATE_LIMIT) || !(std::fabs((double)point.y) <= Geometry2D::POLYGON_COORDINATE_LIMIT)) {
			return false;
		}
	}
	return true;
}

ClipperLib::Path clipper_path_from(const Vector<Point2> &p_points, double p_scale) {
	ClipperLib::Path path;
	path.reserve(p_points.size());
	for (const Point2 &point : p_points) {
		path.emplace_back((ClipperLib::cInt)std::llround((double)point.x * p_scale), (ClipperLib::cInt)std::llround((double)point.y * p_scale));
	}
	return path;
}

Vector<Vector<Point2>> clipper_polygons_from(const ClipperLib::Paths &p_paths, double p_scale) {
	Vector<Vector<Point2>> polygons;
	for (const ClipperLib::Path &path : p_paths) {
		Vector<Point2> polygon;
		if (polygon.resize(path.size()) != OK) {
			return Vector<Vector<Point2>>();
		}
		Point2 *points = polygon.ptrw();
		for (size_t i = 0; i < path.size(); i++) {
			points[i] = Point2((real_t)(path[i].X / p_scale), (real_t)(path[i].Y / p_scale));
		}
		polygons.push_back(polygon);
	}
	return polygons;
}

ClipperLib::ClipType clipper_clip_type(Geometry2D::PolyBooleanOperation p_operation) {
	switch (p_operation) {
		case Geometry2D::OPERATION_DIFFERENCE:
			return ClipperLib::ctDifference;
		case Geometry2D::OPERATION_INTERSECTION:
			return ClipperLib::ctIntersection;
		case Geometry2D::OPERATION_XOR:
			return ClipperLib::ctXor;
		case Geometry2D::OPERATION_UNION:
		default:
			return ClipperLib::ctUnion;
	}
}

ClipperLib::JoinType clipper_join_type(Geometry2D::PolyJoinType p_join_type) {
	switch (p_join_type) {
		case Geometry2D::JOIN_ROUND:
			return ClipperLib::jtRound;
		case Geometry2D::JOIN_MITER:
			return ClipperLib::jtMiter;
		case Geometry2D::JOIN_SQUARE:
		default:
			return ClipperLib::jtSquare;
	}
}

ClipperLib::EndType clipper_end_type(Geometry2D::PolyEndType p_end_type) {
	switch (p_end_type) {
		case Geometry2D::END_JOINED:
			return ClipperLib::etClosedLine;
		case Geometry2D::END_BUTT:
			return ClipperLib::etOpenButt;
		case Geometry2D::END_SQUARE:
			return ClipperLib::etOpenSquare;
		case Geometry2D::END_ROUND:
			return ClipperLib::etOpenRound;
		case Geometry2D::END_POLYGON:
		default:
			return ClipperLib::etClosedPolygon;
	}
}

} // namespace

Vector<Vector<Point2>> Geometry2D::polygon_boolean_operation(PolyBooleanOperation p_operation, const Vector<Point2> &p_polygon_a, const Vector<Point2> &p_polygon_b, bool p_is_a_open) {
	ERR_FAIL_COND_V_MSG(!clipper_points_fit(p_polygon_a) || !clipper_points_fit(p_polygon_b), Vector<Vector<Point2>>(),
			"Polygon points must be finite and within 1e12 of the origin.");
	ClipperLib::Clipper clipper;
	// Paths too short for their kind are ignored by the library, as an empty input would be.
	clipper.AddPath(clipper_path_from(p_polygon_a, CLIPPER_BOOLEAN_SCALE), ClipperLib::ptSubject, !p_is_a_open);
	clipper.AddPath(clipper_path_from(p_polygon_b, CLIPPER_BOOLEAN_SCALE), ClipperLib::ptClip, true);
	ClipperLib::Paths paths;
	if (p_is_a_open) {
		// Open results come only through the tree; its closed part is not wanted here.
		ClipperLib::PolyTree tree;
		clipper.Execute(clipper_clip_type(p_operation), tree, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
		ClipperLib::OpenPathsFromPolyTree(tree, paths);
	} else {
		clipper.Execute(clipper_clip_type(p_operation), paths, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
	}
	return clipper_polygons_from(paths, CLIPPER_BOOLEAN_SCALE);
}

Vector<Vector<Point2>> Geometry2D::polygon_offset(const Vector<Point2> &p_polygon, real_t p_delta, PolyJoinType p_join_type, PolyEndType p_end_type) {
	ERR_FAIL_COND_V_MSG(!clipper_points_fit(p_polygon), Vector<Vector<Point2>>(),
			"Polygon points must be finite and within 1e12 of the origin.");
	ERR_FAIL_COND_V_MSG(!(std::fabs((double)p_delta) <= POLYGON_COORDINATE_LIMIT), Vector<Vector<Point2>>(),
			"The offset must be finite and at most 1e12.");
	const double delta = (double)p_delta * CLIPPER_OFFSET_SCALE;
	const double arc_tolerance = std::fmax(CLIPPER_ARC_TOLERANCE_UNITS * CLIPPER_OFFSET_SCALE,
			std::fabs(delta) * (1.0 - std::cos(3.141592653589793 / CLIPPER_MAX_ARC_STEPS)));
	ClipperLib::ClipperOffset offset(CLIPPER_MITER_LIMIT, arc_tolerance);
	offset.AddPath(clipper_path_from(p_polygon, CLIPPER_OFFSET_SCALE), clipper_join_type(p_join_type), clipper_end_type(p_end_type));
	ClipperLib::Paths paths;
	offset.Execute(paths, delta);
	return clipper_polygons_from(paths, CLIPPER_OFFSET_SCALE);
}

Vector<Vector<Point2>> Geometry2D::offset_polyline(const Vector<Point2> &p_polyline, real_t p_delta, PolyJoinType p_join_type, PolyEndType p_end_type) {
	ERR_FAIL_COND_V_MSG(p_end_type == END_POLYGON, Vector<Vector<Point2>>(), "Attempt to offset a polyline like a polygon (use offset_polygon instead).");
	return polygon_offset(p_polyline, p_delta, p_join_type, p_end_type);
}
