/*
 * Checks polygon triangulation, first against exact index lists for small contours, then by
 * geometric properties on random polygons. The triangulator appends index triples to a caller's
 * list and reports success separately, so the tests look at both. Signed area links the two
 * halves: its sign tells the winding, and its size is what the triangles must add up to.
 */
#include "core/math/triangulate.h"

#include "core/math/random_pcg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

Vector<Vector2> contour_of(std::initializer_list<Vector2> p_points) {
	Vector<Vector2> contour;
	for (const Vector2 &point : p_points) {
		contour.push_back(point);
	}
	return contour;
}

// Copies the indices into a standard vector, so they compare directly with the expected lists.
std::vector<int32_t> indices_of(const Vector<int32_t> &p_result) {
	return std::vector<int32_t>(p_result.begin(), p_result.end());
}

TEST(Triangulate, EarsOfSmallContours) {
	// The expected indices matter for failures too: the bow-tie returns false but leaves its first
	// ear in the result.
	struct Case {
		const char *name;
		Vector<Vector2> contour;
		bool ok;
		std::vector<int32_t> indices;
	};
	const Case cases[] = {
		{ "counter-clockwise square", contour_of({ { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 } }), true, { 3, 0, 1, 1, 2, 3 } },
		{ "clockwise square", contour_of({ { 0, 0 }, { 0, 1 }, { 1, 1 }, { 1, 0 } }), true, { 0, 3, 2, 2, 1, 0 } },
		{ "collinear points need the relaxed pass", contour_of({ { 0, 0 }, { 1, 0 }, { 2, 0 } }), true, { 0, 2, 1 } },
		{ "pentagon with a flat vertex", contour_of({ { 0, 0 }, { 1, 0 }, { 2, 0 }, { 2, 1 }, { 0, 1 } }), true, { 4, 0, 1, 1, 2, 3, 3, 4, 1 } },
		{ "bow-tie fails after one ear", contour_of({ { 0, 0 }, { 1, 1 }, { 1, 0 }, { 0, 1 } }), false, { 3, 2, 1 } },
		{ "two points", contour_of({ { 0, 0 }, { 1, 0 } }), false, {} },
	};
	for (const Case &c : cases) {
		// Needs to be fresh for each case, because triangulation appends. The clockwise square
		// yields 0, 3, 2, which turns counter-clockwise: output winding does not follow the
		// input's.
		Vector<int32_t> result;
		EXPECT_EQ(Triangulate::triangulate(c.contour, result), c.ok) << c.name;
		EXPECT_EQ(indices_of(result), c.indices) << c.name;
	}
}

TEST(Triangulate, AppendsToWhatTheResultHolds) {
	Vector<int32_t> result;
	result.push_back(7);
	ASSERT_TRUE(Triangulate::triangulate(contour_of({ { 0, 0 }, { 1, 0 }, { 0, 1 } }), result));
	EXPECT_EQ(indices_of(result), (std::vector<int32_t>{ 7, 2, 0, 1 }));
	// A failure on an empty contour leaves the earlier four entries in place.
	EXPECT_FALSE(Triangulate::triangulate(Vector<Vector2>(), result));
	EXPECT_EQ(result.size(), 4);
	EXPECT_EQ(Triangulate::get_area(Vector<Vector2>()), 0.0f);
	// Counter-clockwise contours have positive area and clockwise ones negative.
	EXPECT_EQ(Triangulate::get_area(contour_of({ { 0, 0 }, { 2, 0 }, { 2, 2 }, { 0, 2 } })), 4.0f);
	EXPECT_EQ(Triangulate::get_area(contour_of({ { 0, 0 }, { 0, 2 }, { 2, 2 }, { 2, 0 } })), -4.0f);
}

// Random star-shaped polygons (simple, often very concave), either winding: the triangles
// cover exactly the polygon's area, all turn counter-clockwise and use every vertex.
TEST(Triangulate, TrianglesCoverThePolygonOfRandomStars) {
	// The fixed seed makes a failing round repeatable.
	RandomPCG rng(12);
	for (int round = 0; round < 300; round++) {
		const int32_t n = 4 + (int32_t)(rng.rand() % 40);
		// Jittered but ordered angles, no gap of half a turn: the origin stays inside, so
		// the polygon is simple however spiky.
		std::vector<double> angles;
		for (int32_t i = 0; i < n; i++) {
			// Each angle moves by at most half a step, so neighbours are at most 1.5 steps apart:
			// 135 degrees for the smallest n, 4.
			angles.push_back((i + 0.5 * rng.randf()) * 6.283185307179586 / n);
		}
		Vector<Vector2> contour;
		for (double angle : angles) {
			const float radius = 1.0f + rng.randf() * 9.0f;
			contour.push_back(Vector2(radius * (float)std::cos(angle), radius * (float)std::sin(angle)));
		}
		// Odd rounds run clockwise.
		if (round % 2) {
			contour.reverse();
		}
		Vector<int32_t> result;
		ASSERT_TRUE(Triangulate::triangulate(contour, result)) << round;
		ASSERT_EQ(result.size(), 3 * (n - 2)) << round;
		double covered = 0;
		std::vector<bool> used(n, false);
		for (int64_t t = 0; t < result.size(); t += 3) {
			const Vector2 a = contour[result[t]], b = contour[result[t + 1]], c = contour[result[t + 2]];
			// Twice the signed area, taken in double so that thin triangles lose little to
			// rounding.
			const double twice = ((double)b.x - a.x) * ((double)c.y - a.y) - ((double)b.y - a.y) * ((double)c.x - a.x);
			EXPECT_GE(twice, -1e-4) << round;
			covered += twice * 0.5;
			used[result[t]] = used[result[t + 1]] = used[result[t + 2]] = true;
		}
		// With no negative areas, an overlap or a triangle outside the polygon would push the sum
		// too high. The absolute value is needed for the clockwise rounds.
		EXPECT_NEAR(covered, std::fabs(Triangulate::get_area(contour)), 1e-3 * std::fabs(covered) + 1e-4) << round;
		EXPECT_EQ(std::count(used.begin(), used.end(), true), n) << round;
	}
}

} // namespace
