/*
 * Tests the 2D polygon library: boolean operations, polyline clipping, offsetting, convex
 * decomposition and atlas packing. Results are mostly judged by signed area, positive for
 * counterclockwise boundaries and negative for holes, so the checks do not depend on the order of
 * polygons or their starting vertex. Small helpers build inputs and turn outputs into sorted or
 * comparable standard containers. Refusals are checked through ErrorCapture, which counts reports
 * and gives their text, and randomized tests check properties instead of fixed answers.
 */
#include "core/math/geometry_2d.h"

#include "core/math/random_pcg.h"
#include "core/math/triangulate.h"

#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

typedef Vector<Point2> Polygon;
typedef Vector<Vector<Point2>> Polygons;

Polygon polygon_of(std::initializer_list<Point2> p_points) {
	Polygon polygon;
	for (const Point2 &point : p_points) {
		polygon.push_back(point);
	}
	return polygon;
}

// Corners run counterclockwise, so the signed area is positive; tests that need a clockwise square
// spell out its points.
Polygon square(real_t p_x, real_t p_y, real_t p_size) {
	return polygon_of({ { p_x, p_y }, { p_x + p_size, p_y }, { p_x + p_size, p_y + p_size }, { p_x, p_y + p_size } });
}

double signed_area(const Polygon &p_polygon) {
	return Triangulate::get_area(p_polygon);
}

// The areas of the result polygons, sorted: outer boundaries positive, holes negative.
std::vector<double> areas(const Polygons &p_polygons) {
	std::vector<double> result;
	for (const Polygon &polygon : p_polygons) {
		result.push_back(signed_area(polygon));
	}
	std::sort(result.begin(), result.end());
	return result;
}

// The expected list is taken by value so it can be sorted here, which lets tables list areas in
// whatever order reads best. The size check must be fatal because the loop indexes both lists, but
// it only leaves this helper, not the calling test.
void expect_areas(const Polygons &p_polygons, std::vector<double> p_expected, double p_tolerance, const char *p_name) {
	const std::vector<double> actual = areas(p_polygons);
	std::sort(p_expected.begin(), p_expected.end());
	ASSERT_EQ(actual.size(), p_expected.size()) << p_name;
	for (size_t i = 0; i < actual.size(); i++) {
		EXPECT_NEAR(actual[i], p_expected[i], p_tolerance) << p_name << " polygon " << i;
	}
}

TEST(Geometry2D, BooleanOperationsOfSquares) {
	const Polygon a = square(0, 0, 2);
	struct Case {
		const char *name;
		Polygons result;
		std::vector<double> areas;
	};
	// Each operation runs while this table is being built. The squares at (0,0) and (1,1) with
	// side 2 share a 1 x 1 cell, so the union is 4 + 4 - 1 = 7, the difference 3, the intersection
	// 1, and the exclusion two L shapes of 3 each.
	const Case cases[] = {
		{ "union of overlapping squares", Geometry2D::merge_polygons(a, square(1, 1, 2)), { 7 } },
		{ "union of disjoint squares", Geometry2D::merge_polygons(a, square(5, 5, 2)), { 4, 4 } },
		{ "difference by a covering square", Geometry2D::clip_polygons(a, square(-1, -1, 4)), {} },
		{ "difference by an overlapping square", Geometry2D::clip_polygons(a, square(1, 1, 2)), { 3 } },
		{ "difference leaving a hole", Geometry2D::clip_polygons(square(0, 0, 4), square(1, 1, 2)), { 16, -4 } },
		{ "intersection", Geometry2D::intersect_polygons(a, square(1, 1, 2)), { 1 } },
		{ "intersection of disjoint squares", Geometry2D::intersect_polygons(a, square(5, 5, 2)), {} },
		{ "exclusion", Geometry2D::exclude_polygons(a, square(1, 1, 2)), { 3, 3 } },
		// A clockwise operand is the same region: orientation of the input plays no part.
		{ "union with a clockwise square", Geometry2D::merge_polygons(a, polygon_of({ { 1, 1 }, { 1, 3 }, { 3, 3 }, { 3, 1 } })), { 7 } },
	};
	for (const Case &c : cases) {
		expect_areas(c.result, c.areas, 1e-6, c.name);
	}
	// The hole lies inside the outer boundary.
	const Polygons framed = cases[4].result;
	for (const Polygon &polygon : framed) {
		for (const Point2 &point : polygon) {
			const bool on_hole = signed_area(polygon) < 0;
			EXPECT_TRUE(on_hole ? (point.x >= 1 && point.x <= 3 && point.y >= 1 && point.y <= 3) : (point.x == 0 || point.x == 4 || point.y == 0 || point.y == 4));
		}
	}
}

// An open piece as its two end points, ordered, so that the library's direction and order
// of pieces do not matter.
std::vector<std::vector<float>> pieces_of(const Polygons &p_lines) {
	std::vector<std::vector<float>> result;
	for (const Polygon &line : p_lines) {
		// A fatal assertion cannot be used here because the function returns a value.
		EXPECT_EQ(line.size(), 2);
		const Point2 a = line[0], b = line[line.size() - 1];
		// Ends are ordered by x alone, which is enough for the horizontal pieces tested here; a
		// vertical piece would keep the library's direction.
		result.push_back(a.x < b.x ? std::vector<float>{ a.x, a.y, b.x, b.y } : std::vector<float>{ b.x, b.y, a.x, a.y });
	}
	std::sort(result.begin(), result.end());
	return result;
}

TEST(Geometry2D, PolylinesAgainstAPolygon) {
	// The line runs from x = -1 to 2 at half the box's height, so clipping leaves the parts
	// outside 0..1 and intersecting leaves the middle.
	const Polygon line = polygon_of({ { -1, 0.5f }, { 2, 0.5f } });
	const Polygon box = square(0, 0, 1);
	EXPECT_EQ(pieces_of(Geometry2D::clip_polyline_with_polygon(line, box)),
			(std::vector<std::vector<float>>{ { -1, 0.5f, 0, 0.5f }, { 1, 0.5f, 2, 0.5f } }));
	EXPECT_EQ(pieces_of(Geometry2D::intersect_polyline_with_polygon(line, box)),
			(std::vector<std::vector<float>>{ { 0, 0.5f, 1, 0.5f } }));
	EXPECT_TRUE(Geometry2D::intersect_polyline_with_polygon(polygon_of({ { 5, 5 }, { 6, 6 } }), box).is_empty());
}

TEST(Geometry2D, Offsets) {
	const Polygon a = square(0, 0, 2);
	const double pi = 3.141592653589793;
	struct Case {
		const char *name;
		Polygons result;
		double area;
		double tolerance;
	};
	// Expected areas follow from the shapes. Growing a side of 2 by 1 with mitred corners gives 4
	// x 4 = 16. Rounded growth by 100 adds perimeter 8 x 100 and a full circle to the original 4.
	// The segment of length 4 becomes 4 x 2 = 8 with butt ends and 6 x 2 = 12 with square ends.
	// The rounded tolerances are 0.25 times the outline's length.
	const Case cases[] = {
		{ "grow, mitred", Geometry2D::offset_polygon(a, 1, Geometry2D::JOIN_MITER), 16, 1e-6 },
		// Round joins stay within 0.25 units of the true arc: coarse for small offsets.
		{ "grow, rounded", Geometry2D::offset_polygon(a, 100, Geometry2D::JOIN_ROUND), 4 + 800 + pi * 10000, 0.25 * (8 + 2 * pi * 100) },
		{ "shrink", Geometry2D::offset_polygon(a, -0.5f, Geometry2D::JOIN_SQUARE), 1, 1e-6 },
		{ "zero", Geometry2D::offset_polygon(a, 0, Geometry2D::JOIN_SQUARE), 4, 1e-9 },
		{ "clockwise input still grows", Geometry2D::offset_polygon(polygon_of({ { 0, 0 }, { 0, 2 }, { 2, 2 }, { 2, 0 } }), 1, Geometry2D::JOIN_MITER), 16, 1e-6 },
		{ "segment, butt ends", Geometry2D::offset_polyline(polygon_of({ { 0, 0 }, { 4, 0 } }), 1, Geometry2D::JOIN_SQUARE, Geometry2D::END_BUTT), 8, 1e-6 },
		{ "segment, square ends", Geometry2D::offset_polyline(polygon_of({ { 0, 0 }, { 4, 0 } }), 1, Geometry2D::JOIN_SQUARE, Geometry2D::END_SQUARE), 12, 1e-6 },
		{ "segment, round ends", Geometry2D::offset_polyline(polygon_of({ { 0, 0 }, { 4, 0 } }), 100, Geometry2D::JOIN_ROUND, Geometry2D::END_ROUND), 800 + pi * 10000, 0.25 * (8 + 2 * pi * 100) },
	};
	for (const Case &c : cases) {
		ASSERT_EQ(c.result.size(), 1) << c.name;
		EXPECT_NEAR(signed_area(c.result[0]), c.area, c.tolerance) << c.name;
	}
	// A square ring joined back to its start: a frame with a hole.
	expect_areas(Geometry2D::offset_polyline(a, 0.5f, Geometry2D::JOIN_MITER, Geometry2D::END_JOINED), { 9, -1 }, 1e-6, "joined ring");
}

TEST(Geometry2D, PolygonOperationsRefuseBadInput) {
	ErrorCapture capture;
	EXPECT_TRUE(Geometry2D::offset_polyline(square(0, 0, 1), 1, Geometry2D::JOIN_SQUARE, Geometry2D::END_POLYGON).is_empty());
	ASSERT_EQ(capture.count(), 1u);
	// The expected text quotes the refused condition, so changing that condition or its message
	// means updating this test.
	EXPECT_EQ(capture.last().error, "Condition \"p_end_type == END_POLYGON\" is true. Returning: Vector<Vector<Point2>>()");
	EXPECT_EQ(capture.last().message, "Attempt to offset a polyline like a polygon (use offset_polygon instead).");

	// Clipper cannot represent these; they must be refused, not passed on.
	capture.clear();
	const Polygon far = polygon_of({ { 0, 0 }, { 1e30f, 0 }, { 0, 1 } });
	const Polygon not_finite = polygon_of({ { 0, 0 }, { NAN, 0 }, { 0, 1 } });
	EXPECT_TRUE(Geometry2D::merge_polygons(far, square(0, 0, 1)).is_empty());
	EXPECT_TRUE(Geometry2D::clip_polygons(square(0, 0, 1), not_finite).is_empty());
	EXPECT_TRUE(Geometry2D::offset_polygon(not_finite, 1, Geometry2D::JOIN_ROUND).is_empty());
	EXPECT_TRUE(Geometry2D::offset_polygon(square(0, 0, 1), INFINITY, Geometry2D::JOIN_ROUND).is_empty());
	// Each of the four refused calls must report exactly once, whether the bad value is in the
	// first operand, the second operand or the offset distance.
	EXPECT_EQ(capture.count(), 4u);

	// Degenerate but representable input just gives nothing.
	capture.clear();
	EXPECT_TRUE(Geometry2D::merge_polygons(Polygon(), Polygon()).is_empty());
	// Two points enclose no area, yet this is an empty result and not an error, as the zero report
	// count below requires.
	EXPECT_TRUE(Geometry2D::intersect_polygons(polygon_of({ { 0, 0 }, { 1, 1 } }), square(0, 0, 1)).is_empty());
	EXPECT_EQ(capture.count(), 0u);
	// A huge round offset is capped in steps per turn instead of exhausting memory.
	const Polygons huge = Geometry2D::offset_polygon(square(0, 0, 1), 1e11f, Geometry2D::JOIN_ROUND);
	ASSERT_EQ(huge.size(), 1);
	// At a tolerance of 0.25 units, a radius of 1e11 would otherwise need about 1.4 million steps
	// per turn.
	EXPECT_LE(huge[0].size(), 4200);
}

// Takes the cross product of the two edges meeting at each corner, with indices wrapping round the
// end. The small negative allowance admits collinear corners and float rounding. Only local turns
// are tested, so the callers also compare total areas.
bool is_convex_ccw(const Polygon &p_polygon) {
	const int64_t n = p_polygon.size();
	for (int64_t i = 0; i < n; i++) {
		const Point2 a = p_polygon[i], b = p_polygon[(i + 1) % n], c = p_polygon[(i + 2) % n];
		if ((b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x) < -1e-4f) {
			return false;
		}
	}
	return true;
}

TEST(Geometry2D, ConvexDecomposition) {
	const Polygon convex = polygon_of({ { 0, 0 }, { 2, 0 }, { 3, 1 }, { 1, 2 } });
	Polygons pieces = Geometry2D::decompose_polygon_in_convex(convex);
	ASSERT_EQ(pieces.size(), 1);
	EXPECT_TRUE(pieces[0] == convex);
	Polygon clockwise = convex;
	clockwise.reverse();
	pieces = Geometry2D::decompose_polygon_in_convex(clockwise);
	ASSERT_EQ(pieces.size(), 1);
	// Clockwise input comes back reversed into counterclockwise order, and the exact comparison
	// also fixes the starting vertex.
	EXPECT_TRUE(pieces[0] == convex);

	// An L: two pieces at best, never more than the triangles.
	const Polygon ell = polygon_of({ { 0, 0 }, { 2, 0 }, { 2, 1 }, { 1, 1 }, { 1, 2 }, { 0, 2 } });
	pieces = Geometry2D::decompose_polygon_in_convex(ell);
	EXPECT_EQ(pieces.size(), 2);
	double total = 0;
	for (const Polygon &piece : pieces) {
		EXPECT_TRUE(is_convex_ccw(piece));
		total += signed_area(piece);
	}
	// The L is a 2 x 2 square without a 1 x 1 corner: 4 - 1 = 3.
	EXPECT_DOUBLE_EQ(total, 3);

	ErrorCapture capture;
	// The failing shapes have too few points, no area because all points are collinear, and edges
	// that cross each other. Each must give an empty result and a single report.
	const Polygon failing[] = { polygon_of({ { 0, 0 }, { 1, 0 } }), polygon_of({ { 0, 0 }, { 1, 0 }, { 2, 0 } }), polygon_of({ { 0, 0 }, { 1, 1 }, { 1, 0 }, { 0, 1 } }) };
	for (const Polygon &polygon : failing) {
		capture.clear();
		EXPECT_TRUE(Geometry2D::decompose_polygon_in_convex(polygon).is_empty());
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "Convex decomposing failed!");
	}
}

// Random star-shaped polygons: the pieces are convex and tile the polygon's area.
TEST(Geometry2D, ConvexPiecesTileRandomStars) {
	RandomPCG rng(77);
	for (int round = 0; round < 200; round++) {
		const int32_t n = 4 + (int32_t)(rng.rand() % 30);
		// Jittered but ordered angles, no gap of half a turn: the origin stays inside, so
		// the polygon is simple however spiky.
		std::vector<double> angles;
		for (int32_t i = 0; i < n; i++) {
			// Each angle stays in the first half of its slot, so neighbours are at most 1.5 slots
			// apart. With the minimum of four points that is 135 degrees, still under half a turn.
			angles.push_back((i + 0.5 * rng.randf()) * 6.283185307179586 / n);
		}
		Polygon polygon;
		for (double angle : angles) {
			const float radius = 1.0f + rng.randf() * 9.0f;
			polygon.push_back(Point2(radius * (float)std::cos(angle), radius * (float)std::sin(angle)));
		}
		const Polygons pieces = Geometry2D::decompose_polygon_in_convex(polygon);
		ASSERT_FALSE(pieces.is_empty()) << round;
		// A triangulation of n vertices has n - 2 triangles, and joining triangles into convex
		// pieces can only lower that count.
		EXPECT_LE(pieces.size(), n - 2) << round;
		double total = 0;
		for (const Polygon &piece : pieces) {
			EXPECT_TRUE(is_convex_ccw(piece)) << round;
			total += signed_area(piece);
		}
		// The tolerance scales with the area because radii between 1 and 10 make the polygons
		// differ widely in size.
		EXPECT_NEAR(total, std::fabs(signed_area(polygon)), 1e-3 * total) << round;
	}
}

Vector<Size2i> sizes_of(std::initializer_list<Size2i> p_sizes) {
	Vector<Size2i> sizes;
	for (const Size2i &size : p_sizes) {
		sizes.push_back(size);
	}
	return sizes;
}

// Standard pairs let a whole list be compared, and printed on failure, in one expectation.
std::vector<std::pair<int32_t, int32_t>> pairs_of(const Vector<Point2i> &p_points) {
	std::vector<std::pair<int32_t, int32_t>> result;
	for (const Point2i &point : p_points) {
		result.push_back({ point.x, point.y });
	}
	return result;
}

TEST(Geometry2D, AtlasLayouts) {
	struct Case {
		const char *name;
		Vector<Size2i> rects;
		std::vector<std::pair<int32_t, int32_t>> positions;
		Size2i size;
	};
	// These rows pin exact layouts, including how ties are settled: two 4 x 4 squares give 4 x 8,
	// not the equally large 8 x 4. A packing change that is still valid can therefore fail here.
	const Case cases[] = {
		{ "one 3 x 5", sizes_of({ { 3, 5 } }), { { 0, 0 } }, { 3, 5 } },
		{ "two 4 x 4 stack on the tie", sizes_of({ { 4, 4 }, { 4, 4 } }), { { 0, 0 }, { 0, 4 } }, { 4, 8 } },
		{ "three 4 x 4", sizes_of({ { 4, 4 }, { 4, 4 }, { 4, 4 } }), { { 0, 0 }, { 4, 0 }, { 4, 4 } }, { 8, 8 } },
		{ "the widest width", sizes_of({ { 4096, 2 } }), { { 0, 0 } }, { 4096, 2 } },
	};
	for (const Case &c : cases) {
		Vector<Point2i> positions;
		Size2i size;
		Geometry2D::make_atlas(c.rects, positions, size);
		EXPECT_EQ(pairs_of(positions), c.positions) << c.name;
		EXPECT_TRUE(size == c.size) << c.name;
	}
}

TEST(Geometry2D, AtlasRefusalsLeaveTheOutputsAlone) {
	struct Case {
		Vector<Size2i> rects;
		const char *error;
	};
	// Rows two and three swap the same bad rectangles to show that the first one in input order
	// decides the error. 4097 is one past the widest width accepted above, and two heights of
	// 2000000000 add up to more than INT32_MAX.
	const Case cases[] = {
		{ Vector<Size2i>(), "Condition \"p_rects.is_empty()\" is true." },
		{ sizes_of({ { 2, 2 }, { 0, 3 }, { 1, -1 } }), "Condition \"p_rects[i].width <= 0\" is true." },
		{ sizes_of({ { 2, 2 }, { 1, -1 }, { 0, 3 } }), "Condition \"p_rects[i].height <= 0\" is true." },
		{ sizes_of({ { 2, 2 }, { 4097, 1 } }), "Condition \"p_rects[i].x > ATLAS_MAX_WIDTH\" is true." },
		{ sizes_of({ { 1, 2000000000 }, { 1, 2000000000 } }), "Condition \"total_height > INT32_MAX\" is true." },
	};
	ErrorCapture capture;
	for (const Case &c : cases) {
		capture.clear();
		Vector<Point2i> positions;
		// Recognizable values go in beforehand, so the checks below can tell untouched outputs
		// from cleared ones.
		positions.push_back(Point2i(9, 9));
		Size2i size(7, 7);
		Geometry2D::make_atlas(c.rects, positions, size);
		ASSERT_EQ(capture.count(), 1u) << c.error;
		EXPECT_EQ(capture.last().error, c.error);
		EXPECT_EQ(pairs_of(positions), (std::vector<std::pair<int32_t, int32_t>>{ { 9, 9 } })) << c.error;
		EXPECT_TRUE(size == Size2i(7, 7)) << c.error;
	}
}

// Random sizes: every rectangle lands inside the reported size and none overlap.
TEST(Geometry2D, AtlasOfRandomRectanglesHasNoOverlaps) {
	RandomPCG rng(5);
	for (int round = 0; round < 50; round++) {
		Vector<Size2i> rects;
		const int32_t n = 1 + (int32_t)(rng.rand() % 40);
		for (int32_t i = 0; i < n; i++) {
			// Sides run from 1 to 64, since a zero side would be refused.
			rects.push_back(Size2i(1 + (int32_t)(rng.rand() % 64), 1 + (int32_t)(rng.rand() % 64)));
		}
		Vector<Point2i> positions;
		Size2i size;
		Geometry2D::make_atlas(rects, positions, size);
		// Positions must match the input in number and order, because the loops below pair
		// positions[i] with rects[i].
		ASSERT_EQ(positions.size(), n);
		for (int32_t i = 0; i < n; i++) {
			EXPECT_GE(positions[i].x, 0);
			EXPECT_GE(positions[i].y, 0);
			EXPECT_LE(positions[i].x + rects[i].x, size.x);
			EXPECT_LE(positions[i].y + rects[i].y, size.y);
			for (int32_t j = 0; j < i; j++) {
				// Two rectangles are apart if one ends at or before the other's start on either
				// axis; shared edges are allowed, hence <= and not <.
				const bool apart = positions[i].x + rects[i].x <= positions[j].x || positions[j].x + rects[j].x <= positions[i].x ||
						positions[i].y + rects[i].y <= positions[j].y || positions[j].y + rects[j].y <= positions[i].y;
				EXPECT_TRUE(apart) << round << ": " << i << " and " << j;
			}
		}
	}
}

} // namespace
