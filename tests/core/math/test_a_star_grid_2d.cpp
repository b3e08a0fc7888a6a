/*
 * Exercises AStarGrid2D from outside, through its methods, its class registration and a cost
 * script, and compares results with fixed values or with an independent search. Grids go through a
 * fixed order: settings first, then update(), then edits to cells, then path queries, because a
 * dirty grid refuses cell edits and a rebuild resets them. make_grid packs that order, and
 * cells_of turns a returned path into a vector that the checks can compare whole. Where a refusal
 * is expected, an ErrorCapture is created just before the call and its reports are read back. The
 * tests share no grid, so each can run alone.
 */
#include "core/math/a_star_grid_2d.h"

#include "core/math/random_pcg.h"
#include "core/object/class_db.h"
#include "core/object/method_bind_templates.h"
#include "core/variant/dictionary.h"
#include "tests/core/math/a_star_test_helpers.h"
#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

#include <functional>
#include <queue>
#include <string>
#include <vector>

// The grid: configuration and the dirty state, the rebuild, cell and rectangle edits with
// their errors, the heuristics, the paths of the examples in every diagonal mode with and
// without jumping, scripted costs, the script face, and random grids against Dijkstra.

namespace {

using Cells = std::vector<Vector2i>;

// Keeps the path's order, start first, so comparing two results also compares the direction of
// travel. An empty path gives an empty vector.
Cells cells_of(const TypedArray<Vector2i> &p_path) {
	Cells cells;
	for (int64_t i = 0; i < p_path.size(); i++) {
		cells.push_back(p_path[i]);
	}
	return cells;
}

// The region leaves the grid dirty, so update() has to run before the first solid cell is set; the
// other way round the edits would be refused. Cells in p_solid must lie inside p_region, or each
// one outside raises an out-of-bounds error.
Ref<AStarGrid2D> make_grid(const Rect2i &p_region, const Cells &p_solid = Cells()) {
	Ref<AStarGrid2D> grid(memnew(AStarGrid2D));
	grid->set_region(p_region);
	grid->update();
	for (const Vector2i &cell : p_solid) {
		grid->set_point_solid(cell);
	}
	return grid;
}

} // namespace

// Takes one grid through its states in order: new, dirty, rebuilt, reshaped and cleared. Later
// steps rely on the cell size of 10 and the offset of 5 set early on.
TEST(AStarGrid2D, ConfigurationMarksTheGridDirty) {
	Ref<AStarGrid2D> grid(memnew(AStarGrid2D));
	EXPECT_FALSE(grid->is_dirty());
	EXPECT_EQ(grid->get_region(), Rect2i());
	// The region is empty, so even the origin is out of bounds.
	EXPECT_FALSE(grid->is_in_boundsv(Vector2i()));

	grid->set_region(Rect2i(0, 0, 2, 2));
	EXPECT_TRUE(grid->is_dirty());
	{
		ErrorCapture capture;
		// The false here is the failure value, not the state of the cell; only the captured report
		// tells the two apart.
		EXPECT_FALSE(grid->is_point_solid(Vector2i()));
		EXPECT_EQ(capture.last().error, "Condition \"dirty\" is true. Returning: false");
		EXPECT_EQ(capture.last().message, "Grid is not initialized. Call the update method.");
	}
	// Two settings change before a single update(), which applies both.
	grid->set_cell_size(Vector2(10, 10));
	grid->set_offset(Vector2(5, 5));
	grid->update();
	EXPECT_FALSE(grid->is_dirty());
	// Offset plus id times cell size: 5 + 1 * 10 = 15 on both axes.
	EXPECT_EQ(grid->get_point_position(Vector2i(1, 1)), Vector2(15, 15));

	// Same values, or values within the tolerance, leave it clean; so do the search settings.
	grid->set_region(Rect2i(0, 0, 2, 2));
	// 5.000001f and the 10.000001f below are distinct floats from 5 and 10, so an exact comparison
	// in the setters would mark the grid dirty and fail the check that follows.
	grid->set_offset(Vector2(5.000001f, 5));
	grid->set_cell_size(Vector2(10.000001f, 10));
	grid->set_cell_shape(AStarGrid2D::CELL_SHAPE_SQUARE);
	grid->set_jumping_enabled(true);
	grid->set_diagonal_mode(AStarGrid2D::DIAGONAL_MODE_NEVER);
	grid->set_default_compute_heuristic(AStarGrid2D::HEURISTIC_OCTILE);
	EXPECT_FALSE(grid->is_dirty());

	// Isometric shapes place cells along the diamonds.
	struct ShapeCase {
		AStarGrid2D::CellShape shape;
		// With offset (5, 5) and cells of 10, both values equal (10, 10), the offset plus half a
		// cell, plus a half-cell step: (+5, -5) gives (15, 5) for the right shape and (+5, +5)
		// gives (15, 15) for the down shape.
		Vector2 position_of_1_0;
	};
	for (const ShapeCase &c : { ShapeCase{ AStarGrid2D::CELL_SHAPE_ISOMETRIC_RIGHT, Vector2(15, 5) }, ShapeCase{ AStarGrid2D::CELL_SHAPE_ISOMETRIC_DOWN, Vector2(15, 15) } }) {
		// These edits need a clean grid, which the update() of the previous pass provides. They
		// are there to be lost: the checks after the rebuild look for their absence.
		grid->set_point_solid(Vector2i(1, 0));
		grid->set_point_weight_scale(Vector2i(1, 0), 3.0f);
		// Each pass must bring a new shape, since setting the current one leaves the grid clean.
		// The order square, right, down gives a change both times.
		grid->set_cell_shape(c.shape);
		EXPECT_TRUE(grid->is_dirty());
		grid->update();
		EXPECT_EQ(grid->get_point_position(Vector2i(1, 0)), c.position_of_1_0);
		// The rebuild makes every cell walkable with weight 1 again.
		EXPECT_FALSE(grid->is_point_solid(Vector2i(1, 0)));
		EXPECT_EQ(grid->get_point_weight_scale(Vector2i(1, 0)), 1.0f);
	}

	// A cleared grid keeps its state and has no cells.
	grid->clear();
	EXPECT_FALSE(grid->is_dirty());
	EXPECT_EQ(grid->get_region(), Rect2i());
	ErrorCapture capture;
	// The report names the bounds rather than the dirty condition, which confirms that a cleared
	// grid counts as initialized but has an empty region.
	grid->set_point_solid(Vector2i());
	EXPECT_EQ(capture.last().message, "Can't set if point is disabled. Point (0, 0) out of bounds [P: (0, 0), S: (0, 0)].");
}

TEST(AStarGrid2D, RectangleOperationsClipToTheRegion) {
	Ref<AStarGrid2D> grid = make_grid(Rect2i(0, 0, 3, 2));
	ErrorCapture capture;
	// Of this 5x5 rectangle only cell (2, 1) lies in the 3x2 region. The next rectangle misses the
	// region altogether and must do nothing, without a report.
	grid->fill_solid_region(Rect2i(2, 1, 5, 5));
	grid->fill_solid_region(Rect2i(10, 10, 2, 2));
	// A rectangle whose end lies beyond 32 bits is clipped, not wrapped.
	grid->fill_weight_scale_region(Rect2i(1, 0, INT32_MAX, 1), 2.0f);
	EXPECT_EQ(capture.count(), 0u);
	EXPECT_TRUE(grid->is_point_solid(Vector2i(2, 1)));
	EXPECT_FALSE(grid->is_point_solid(Vector2i(1, 1)));
	EXPECT_EQ(grid->get_point_weight_scale(Vector2i(2, 0)), 2.0f);
	// Cell (0, 0) is left of the filled rectangle, whose end is 1 + 2147483647 = 2147483648, one
	// past the largest 32-bit id. Clipping leaves (1, 0) and (2, 0) to be filled, and this cell
	// keeps weight 1.
	EXPECT_EQ(grid->get_point_weight_scale(Vector2i(0, 0)), 1.0f);

	const TypedArray<Dictionary> data = grid->get_point_data_in_region(Rect2i(1, 1, 2, 1));
	ASSERT_EQ(data.size(), 2);
	const Dictionary first = data[0];
	const Dictionary second = data[1];
	// A Dictionary keeps insertion order, so the checks below fix the order of the keys as well as
	// their names.
	const Array keys = first.keys();
	ASSERT_EQ(keys.size(), 4);
	EXPECT_EQ(String(keys[0]), "id");
	EXPECT_EQ(String(keys[1]), "position");
	EXPECT_EQ(String(keys[2]), "solid");
	EXPECT_EQ(String(keys[3]), "weight_scale");
	EXPECT_EQ(Vector2i(first["id"]), Vector2i(1, 1));
	EXPECT_EQ(Vector2i(second["id"]), Vector2i(2, 1));
	EXPECT_TRUE(bool(second["solid"]));
	// With the default cell size of 1 and no offset, a cell's position equals its id.
	EXPECT_EQ(Vector2(second["position"]), Vector2(2, 1));
}

TEST(AStarGrid2D, ReportsMisuseWithItsTexts) {
	struct Case {
		// Failure values are checked inside the callable, because the loop that runs it sees only
		// the reports and the state of the grid.
		std::function<void(AStarGrid2D &)> call;
		const char *condition;
		const char *message;
	};
	// The calls run against a 3x2 grid, so valid ids are x 0 to 2 and y 0 to 1. Of the two refused
	// regions, one has ids past the range, as 2147483642 + 10 exceeds 32 bits, and the other has
	// too many cells, as 2^20 * 2^20 = 2^40 is far above the limit of 2^28.
	const Case cases[] = {
		{ [](AStarGrid2D &g) { g.set_point_solid(Vector2i(4, 0)); }, "Condition \"!is_in_boundsv(p_id)\" is true.", "Can't set if point is disabled. Point (4, 0) out of bounds [P: (0, 0), S: (3, 2)]." },
		{ [](AStarGrid2D &g) { EXPECT_FALSE(g.is_point_solid(Vector2i(-1, 0))); }, "Condition \"!is_in_boundsv(p_id)\" is true. Returning: false", "Can't get if point is disabled. Point (-1, 0) out of bounds [P: (0, 0), S: (3, 2)]." },
		// The bounds are checked before the weight.
		{ [](AStarGrid2D &g) { g.set_point_weight_scale(Vector2i(0, 2), -1.0f); }, "Condition \"!is_in_boundsv(p_id)\" is true.", "Can't set point's weight scale. Point (0, 2) out of bounds [P: (0, 0), S: (3, 2)]." },
		{ [](AStarGrid2D &g) { g.set_point_weight_scale(Vector2i(0, 1), -0.5f); }, "Condition \"p_weight_scale < 0.0\" is true.", "Can't set point's weight scale less than 0.0: -0.500000." },
		{ [](AStarGrid2D &g) { g.fill_weight_scale_region(Rect2i(0, 0, 1, 1), -0.5f); }, "Condition \"p_weight_scale < 0.0\" is true.", "Can't set point's weight scale less than 0.0: -0.500000." },
		{ [](AStarGrid2D &g) { EXPECT_EQ(g.get_point_weight_scale(Vector2i(3, 3)), 0.0f); }, "Condition \"!is_in_boundsv(p_id)\" is true. Returning: 0", "Can't get point's weight scale. Point (3, 3) out of bounds [P: (0, 0), S: (3, 2)]." },
		{ [](AStarGrid2D &g) { EXPECT_EQ(g.get_point_position(Vector2i(3, 3)), Vector2()); }, "Condition \"!is_in_boundsv(p_id)\" is true. Returning: Vector2()", "Can't get point's position. Point (3, 3) out of bounds [P: (0, 0), S: (3, 2)]." },
		{ [](AStarGrid2D &g) { EXPECT_TRUE(g.get_id_path(Vector2i(5, 0), Vector2i()).is_empty()); }, "Condition \"!is_in_boundsv(p_from_id)\" is true. Returning: TypedArray<Vector2i>()", "Can't get id path. Point (5, 0) out of bounds [P: (0, 0), S: (3, 2)]." },
		{ [](AStarGrid2D &g) { EXPECT_TRUE(g.get_id_path(Vector2i(), Vector2i(0, 5)).is_empty()); }, "Condition \"!is_in_boundsv(p_to_id)\" is true. Returning: TypedArray<Vector2i>()", "Can't get id path. Point (0, 5) out of bounds [P: (0, 0), S: (3, 2)]." },
		{ [](AStarGrid2D &g) { EXPECT_TRUE(g.get_point_path(Vector2i(5, 0), Vector2i()).is_empty()); }, "Condition \"!is_in_boundsv(p_from_id)\" is true. Returning: Vector<Vector2>()", "Can't get id path. Point (5, 0) out of bounds [P: (0, 0), S: (3, 2)]." },
		{ [](AStarGrid2D &g) { g.set_region(Rect2i(0, 0, -1, 2)); }, "Condition \"p_region.size.x < 0 || p_region.size.y < 0\" is true.", "" },
		// Regions whose ids or cell count would overflow are refused where they are set.
		{ [](AStarGrid2D &g) { g.set_region(Rect2i(INT32_MAX - 5, 0, 10, 2)); }, "Condition \"!_region_fits(p_region)\" is true.", "Can't set region [P: (2147483642, 0), S: (10, 2)]: a grid holds at most 268435456 cells, border included, with 32-bit ids." },
		{ [](AStarGrid2D &g) { g.set_region(Rect2i(0, 0, 1 << 20, 1 << 20)); }, "Condition \"!_region_fits(p_region)\" is true.", "Can't set region [P: (0, 0), S: (1048576, 1048576)]: a grid holds at most 268435456 cells, border included, with 32-bit ids." },
		{ [](AStarGrid2D &g) { g.set_cell_shape(AStarGrid2D::CELL_SHAPE_MAX); }, "Index p_cell_shape = 3 is out of bounds (CellShape::CELL_SHAPE_MAX = 3).", "" },
		{ [](AStarGrid2D &g) { g.set_diagonal_mode(AStarGrid2D::DiagonalMode(-1)); }, "Index (int)p_diagonal_mode = -1 is out of bounds ((int)DIAGONAL_MODE_MAX = 4).", "" },
		{ [](AStarGrid2D &g) { g.set_default_estimate_heuristic(AStarGrid2D::HEURISTIC_MAX); }, "Index (int)p_heuristic = 4 is out of bounds ((int)HEURISTIC_MAX = 4).", "" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.condition);
		// A fresh grid for each case keeps one call's effects out of the next; the capture starts
		// after it is built.
		Ref<AStarGrid2D> grid = make_grid(Rect2i(0, 0, 3, 2));
		ErrorCapture capture;
		c.call(*grid.ptr());
		// Stops the test if nothing was reported, since last() below needs a report to read.
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, c.condition);
		EXPECT_EQ(capture.last().message, c.message);
		// A refused call must leave no trace: the region, the shape and the weight of the cell
		// that was offered -0.5 keep their old values, and the grid stays clean.
		EXPECT_EQ(grid->get_region(), Rect2i(0, 0, 3, 2));
		EXPECT_FALSE(grid->is_dirty());
		EXPECT_EQ(grid->get_cell_shape(), AStarGrid2D::CELL_SHAPE_SQUARE);
		EXPECT_EQ(grid->get_point_weight_scale(Vector2i(0, 1)), 1.0f);
	}

	// While dirty, every cell operation and path query refuses.
	Ref<AStarGrid2D> grid = make_grid(Rect2i(0, 0, 3, 2));
	// Widening from 3 to 4 is a real change, so the grid is dirty from here on and update() is
	// deliberately not called.
	grid->set_region(Rect2i(0, 0, 4, 2));
	ErrorCapture capture;
	EXPECT_TRUE(grid->get_id_path(Vector2i(), Vector2i(1, 1)).is_empty());
	EXPECT_EQ(capture.last().error, "Condition \"dirty\" is true. Returning: TypedArray<Vector2i>()");
	EXPECT_TRUE(grid->get_point_data_in_region(Rect2i(0, 0, 1, 1)).is_empty());
	EXPECT_EQ(capture.last().error, "Condition \"dirty\" is true. Returning: TypedArray<Dictionary>()");
	grid->fill_solid_region(Rect2i(0, 0, 1, 1));
	EXPECT_EQ(capture.last().error, "Condition \"dirty\" is true.");
	// One report per call: the fill refuses as a whole, not once for each cell.
	EXPECT_EQ(capture.count(), 3u);

	// The deprecated size setter warns once in the program's run.
	capture.clear();
	grid->set_size(Vector2i(2, 2));
	grid->set_size(Vector2i(3, 3));
	EXPECT_EQ(grid->get_size(), Vector2i(3, 3));
	size_t warnings = 0;
	for (const CapturedReport &report : capture.reports()) {
		if (report.type == REPORT_WARNING) {
			warnings++;
			EXPECT_EQ(report.error, "This method has been deprecated and will be removed in the future.");
			EXPECT_EQ(report.message, "The \"size\" property is deprecated, use \"region\" instead.");
		}
	}
	// Zero warnings is also accepted, because an earlier call in the same process may already have
	// used up the single warning.
	EXPECT_LE(warnings, 1u);
}

// From (0, 0) to (3, 1) the expected values are sqrt(10), 3 + 1 = 4, the octile value and max(3,
// 1) = 3; octile is also tried with the axes swapped. The last check spans 2^32 - 1 ids, which a
// float rounds to 4294967296.
TEST(AStarGrid2D, Heuristics) {
	struct Case {
		AStarGrid2D::Heuristic heuristic;
		Vector2i to;
		float expected;
	};
	// Smaller distance times (sqrt(2) - 1) plus the larger one: 0.4142136 * 1 + 3 = 3.4142137. It
	// is computed in float because the results are compared exactly.
	const float octile = float(Math_SQRT2 - 1.0) * 1.0f + 3.0f;
	const Case cases[] = {
		{ AStarGrid2D::HEURISTIC_EUCLIDEAN, Vector2i(3, 1), 3.1622777f },
		{ AStarGrid2D::HEURISTIC_MANHATTAN, Vector2i(3, 1), 4.0f },
		{ AStarGrid2D::HEURISTIC_OCTILE, Vector2i(3, 1), octile },
		{ AStarGrid2D::HEURISTIC_OCTILE, Vector2i(1, 3), octile },
		{ AStarGrid2D::HEURISTIC_CHEBYSHEV, Vector2i(3, 1), 3.0f },
	};
	EXPECT_EQ(octile, 3.4142137f);
	for (const Case &c : cases) {
		EXPECT_EQ(AStarGrid2D::heuristic(c.heuristic, Vector2i(), c.to), c.expected) << int(c.heuristic);
	}
	// Ids at the far ends of the range do not overflow.
	EXPECT_EQ(AStarGrid2D::heuristic(AStarGrid2D::HEURISTIC_MANHATTAN, Vector2i(INT32_MIN, 0), Vector2i(INT32_MAX, 0)), 4294967296.0f);
}

TEST(AStarGrid2D, PathsOfTheExamples) {
	using M = AStarGrid2D::DiagonalMode;
	struct Case {
		const char *name;
		Rect2i region;
		Cells solid;
		M mode;
		bool jumping;
		Vector2i from;
		Vector2i to;
		// When the goal cannot be reached, true asks for a path to a cell that can be; false gives
		// an empty path. In the solid-goal case on a 3x1 row, the partial path ends at (1, 0),
		// next to the goal.
		bool partial;
		Cells expected;
	};
	// A wall at x = 3 covering y 1 to 3 plus a single block at (5, 4). In the 8x6 region this
	// leaves row 0 and the rows below the wall open, so the jumping searches must turn around
	// corners.
	const Cells walls{ Vector2i(3, 1), Vector2i(3, 2), Vector2i(3, 3), Vector2i(5, 4) };
	// With (1, 0) solid in a 2x2 grid, the step to (1, 1) has one free side: the at-least-one rule
	// allows it, while the no-obstacles rule forces the detour through (0, 1). Jumping paths list
	// only the cells where a jump ends, so the open 5x5 diagonal has two entries instead of five.
	const Case cases[] = {
		{ "open 3x3", Rect2i(0, 0, 3, 3), {}, AStarGrid2D::DIAGONAL_MODE_ALWAYS, false, Vector2i(), Vector2i(2, 2), false, { Vector2i(0, 0), Vector2i(1, 1), Vector2i(2, 2) } },
		{ "to itself, solid", Rect2i(0, 0, 3, 3), { Vector2i(1, 1) }, AStarGrid2D::DIAGONAL_MODE_ALWAYS, false, Vector2i(1, 1), Vector2i(1, 1), false, { Vector2i(1, 1) } },
		{ "blocked", Rect2i(0, 0, 3, 1), { Vector2i(1, 0) }, AStarGrid2D::DIAGONAL_MODE_ALWAYS, false, Vector2i(), Vector2i(2, 0), false, {} },
		{ "blocked, partial", Rect2i(0, 0, 3, 1), { Vector2i(1, 0) }, AStarGrid2D::DIAGONAL_MODE_ALWAYS, false, Vector2i(), Vector2i(2, 0), true, { Vector2i(0, 0) } },
		{ "solid goal", Rect2i(0, 0, 3, 1), { Vector2i(2, 0) }, AStarGrid2D::DIAGONAL_MODE_ALWAYS, false, Vector2i(), Vector2i(2, 0), false, {} },
		{ "solid goal, partial", Rect2i(0, 0, 3, 1), { Vector2i(2, 0) }, AStarGrid2D::DIAGONAL_MODE_ALWAYS, false, Vector2i(), Vector2i(2, 0), true, { Vector2i(0, 0), Vector2i(1, 0) } },
		{ "at least one walkable", Rect2i(0, 0, 2, 2), { Vector2i(1, 0) }, AStarGrid2D::DIAGONAL_MODE_AT_LEAST_ONE_WALKABLE, false, Vector2i(), Vector2i(1, 1), false, { Vector2i(0, 0), Vector2i(1, 1) } },
		{ "only if no obstacles", Rect2i(0, 0, 2, 2), { Vector2i(1, 0) }, AStarGrid2D::DIAGONAL_MODE_ONLY_IF_NO_OBSTACLES, false, Vector2i(), Vector2i(1, 1), false, { Vector2i(0, 0), Vector2i(0, 1), Vector2i(1, 1) } },
		{ "jump across 5x5", Rect2i(0, 0, 5, 5), {}, AStarGrid2D::DIAGONAL_MODE_ALWAYS, true, Vector2i(), Vector2i(4, 4), false, { Vector2i(0, 0), Vector2i(4, 4) } },
		{ "jump, always", Rect2i(0, 0, 8, 6), walls, AStarGrid2D::DIAGONAL_MODE_ALWAYS, true, Vector2i(), Vector2i(7, 5), false, { Vector2i(0, 0), Vector2i(3, 0), Vector2i(4, 1), Vector2i(6, 3), Vector2i(7, 4), Vector2i(7, 5) } },
		{ "jump, never", Rect2i(0, 0, 8, 6), walls, AStarGrid2D::DIAGONAL_MODE_NEVER, true, Vector2i(), Vector2i(7, 5), false, { Vector2i(0, 0), Vector2i(4, 0), Vector2i(4, 3), Vector2i(6, 3), Vector2i(6, 5), Vector2i(7, 5) } },
		{ "jump, only if no obstacles", Rect2i(0, 0, 8, 6), walls, AStarGrid2D::DIAGONAL_MODE_ONLY_IF_NO_OBSTACLES, true, Vector2i(), Vector2i(7, 5), false, { Vector2i(0, 0), Vector2i(4, 0), Vector2i(6, 2), Vector2i(7, 3), Vector2i(7, 5) } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Ref<AStarGrid2D> grid = make_grid(c.region, c.solid);
		grid->set_diagonal_mode(c.mode);
		grid->set_jumping_enabled(c.jumping);
		EXPECT_EQ(cells_of(grid->get_id_path(c.from, c.to, c.partial)), c.expected);
		// Runs a second search on the same grid, so it also shows that the first one left nothing
		// behind that changes the result.
		const Vector<Vector2> positions = grid->get_point_path(c.from, c.to, c.partial);
		// Must stop on a mismatch, as the loop below indexes positions by the expected length.
		ASSERT_EQ(size_t(positions.size()), c.expected.size());
		for (size_t i = 0; i < c.expected.size(); i++) {
			EXPECT_EQ(positions[int64_t(i)], Vector2(c.expected[i]));
		}
	}

	// Without diagonals an open 3x3 takes four straight steps.
	Ref<AStarGrid2D> grid = make_grid(Rect2i(0, 0, 3, 3));
	grid->set_diagonal_mode(AStarGrid2D::DIAGONAL_MODE_NEVER);
	const Cells path = cells_of(grid->get_id_path(Vector2i(), Vector2i(2, 2)));
	ASSERT_EQ(path.size(), 5u);
	// Six shortest routes exist, from the orders of two steps right and two down, so the step
	// lengths are checked rather than exact cells.
	for (size_t i = 1; i < path.size(); i++) {
		EXPECT_EQ(std::abs(path[i].x - path[i - 1].x) + std::abs(path[i].y - path[i - 1].y), 1);
	}
}

TEST(AStarGrid2D, ScriptedCostsAndWeights) {
	// A weight of 0 makes a cell free: the path bends through it when jumping is off.
	Ref<AStarGrid2D> grid = make_grid(Rect2i(0, 0, 3, 2));
	grid->set_point_weight_scale(Vector2i(1, 0), 5.0f);
	grid->set_point_weight_scale(Vector2i(1, 1), 0.0f);
	// Weight multiplies the cost of entering a cell. Straight through (1, 0) costs 5 + 1 = 6;
	// through (1, 1) it costs 0 + 1.414, so the bend wins.
	EXPECT_EQ(cells_of(grid->get_id_path(Vector2i(0, 0), Vector2i(2, 0))), (Cells{ Vector2i(0, 0), Vector2i(1, 1), Vector2i(2, 0) }));
	grid->set_jumping_enabled(true);
	// The same weights are still set, yet the path runs straight through the cell of weight 5: the
	// jumping search does not take weights into account.
	EXPECT_EQ(cells_of(grid->get_id_path(Vector2i(0, 0), Vector2i(2, 0))), (Cells{ Vector2i(0, 0), Vector2i(2, 0) }));
	grid->set_jumping_enabled(false);

	// A script making every step cost 1 turns diagonals and straights alike.
	a_star_test::CostInstance *script = a_star_test::attach_cost_script(grid.ptr());
	// Puts the weights of 5 and 0 back to 1 so that only the script decides the costs.
	grid->fill_weight_scale_region(Rect2i(0, 0, 3, 2), 1.0f);
	script->methods["_compute_cost"] = [](const Variant &p_from, const Variant &p_to, bool &) {
		EXPECT_EQ(p_from.get_type(), Variant::VECTOR2I);
		EXPECT_EQ(p_to.get_type(), Variant::VECTOR2I);
		return 1.0;
	};
	// Called directly, the method returns the script's cost; the built-in distance for this
	// diagonal would be 1.414.
	EXPECT_FLOAT_EQ(grid->_compute_cost(Vector2i(0, 0), Vector2i(1, 1)), 1.0f);
	// Drops what the direct call above may have logged, so the entries checked below belong to the
	// search alone.
	script->log.clear();
	EXPECT_EQ(cells_of(grid->get_id_path(Vector2i(0, 0), Vector2i(2, 1))).size(), 3u);
	ASSERT_GE(script->log.size(), 2u);
	EXPECT_EQ(script->log[0], "_estimate_cost");
	EXPECT_EQ(script->log[1], "_estimate_cost");

	// A callback may not rebuild or clear the grid it is searching.
	AStarGrid2D *g = grid.ptr();
	// Replaces the earlier callback. The region change is refused, so the grid is still clean when
	// update() runs and that call reports nothing; the other three calls each report once, in this
	// order.
	script->methods["_compute_cost"] = [g](const Variant &, const Variant &, bool &) {
		g->set_region(Rect2i(0, 0, 9, 9));
		g->update(); // Clean: nothing to rebuild.
		g->clear();
		EXPECT_TRUE(g->get_id_path(Vector2i(), Vector2i(1, 0)).is_empty());
		return 1.0;
	};
	ErrorCapture capture;
	EXPECT_EQ(cells_of(grid->get_id_path(Vector2i(0, 0), Vector2i(2, 0))).size(), 3u);
	// The callback runs for more than one step and reports each time, so only a lower bound holds.
	// The first three reports come from its first run.
	ASSERT_GE(capture.count(), 3u);
	EXPECT_EQ(capture.reports()[0].message, "Can't change the region while a path search runs on the grid.");
	EXPECT_EQ(capture.reports()[1].message, "Can't clear the grid while a path search runs on it.");
	EXPECT_EQ(capture.reports()[2].message, "Can't start a path search while another one runs on this grid.");
	EXPECT_EQ(grid->get_region(), Rect2i(0, 0, 3, 2));
	EXPECT_FALSE(grid->is_dirty());
}

TEST(AStarGrid2D, ScriptFace) {
	ClassDB::register_class<AStarGrid2D>();
	// Creates the object by class name, as a script would, and the Ref takes it over.
	Ref<AStarGrid2D> grid(Object::cast_to<AStarGrid2D>(ClassDB::instantiate("AStarGrid2D")));
	ASSERT_TRUE(grid.is_valid());
	EXPECT_EQ(int64_t(grid->get("diagonal_mode")), 0);
	EXPECT_EQ(Vector2(grid->get("cell_size")), Vector2(1, 1));

	PropertyInfo mode;
	List<PropertyInfo> properties;
	// The last argument leaves out inherited properties, so the list below can be compared whole,
	// order included.
	ClassDB::get_property_list("AStarGrid2D", &properties, true);
	std::vector<std::string> names;
	for (const PropertyInfo &p : properties) {
		names.push_back(text(p.name));
		if (p.name == "diagonal_mode") {
			mode = p;
		}
	}
	EXPECT_EQ(names, (std::vector<std::string>{ "region", "size", "offset", "cell_size", "cell_shape", "jumping_enabled", "default_compute_heuristic", "default_estimate_heuristic", "diagonal_mode" }));
	EXPECT_EQ(mode.hint, PROPERTY_HINT_ENUM);
	// The labels stand in the order of the enum values: the fourth one matches value 3, checked
	// below.
	EXPECT_EQ(text(mode.hint_string), "Always,Never,At Least One Walkable,Only If No Obstacles");

	bool found = false;
	// The found flag is needed because the returned number alone cannot tell a missing constant
	// from a real value.
	EXPECT_EQ(ClassDB::get_integer_constant("AStarGrid2D", "DIAGONAL_MODE_ONLY_IF_NO_OBSTACLES", &found), 3);
	EXPECT_TRUE(found);
	EXPECT_EQ(ClassDB::get_integer_constant_enum("AStarGrid2D", "CELL_SHAPE_MAX", true), StringName("CellShape"));

	// Through the property, an out-of-range shape is refused and the old one kept.
	{
		ErrorCapture capture;
		grid->set("cell_shape", 3);
		EXPECT_EQ(capture.count(), 1u);
		EXPECT_EQ(grid->get_cell_shape(), AStarGrid2D::CELL_SHAPE_SQUARE);
	}

	// Defaults: set_point_solid with only an id makes the cell solid.
	grid->set_region(Rect2i(0, 0, 3, 1));
	grid->update();
	const Variant cell(Vector2i(1, 0));
	const Variant *one[] = { &cell };
	Callable::CallError error;
	// Passes one argument of two, so the bound default for the second one has to make the cell
	// solid.
	grid->callp("set_point_solid", one, 1, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	EXPECT_TRUE(grid->is_point_solid(Vector2i(1, 0)));
	// Opens the cell again; the path at the end of the test crosses it, and this 3x1 row has no
	// way around.
	grid->set_point_solid(Vector2i(1, 0), false);

	// The two-argument compatibility form of get_id_path.
	struct SameSignature : public Object {
		TypedArray<Vector2i> two(const Vector2i &, const Vector2i &) { return TypedArray<Vector2i>(); }
	};
	// The hash depends on the signature, not on the class or method name, so a dummy method with
	// the same types yields the hash of the old two-argument form. The bind is made only for that
	// and belongs to the test, which deletes it.
	MethodBind *probe = create_method_bind(&SameSignature::two);
	const uint32_t hash = probe->get_hash();
	memdelete(probe);
	MethodBind *compat = ClassDB::get_method_with_compatibility("AStarGrid2D", "get_id_path", hash);
	ASSERT_NE(compat, nullptr);
	const Variant from(Vector2i(0, 0));
	const Variant to(Vector2i(2, 0));
	const Variant *two[] = { &from, &to };
	const Array path = compat->call(grid.ptr(), two, 2, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(path.size(), 3);
}

// Random grids: the plain search costs what Dijkstra finds under each diagonal rule, and
// the jumping search costs the same as the plain one.
TEST(AStarGrid2D, PathCostsMatchDijkstraAndJumpingOnRandomGrids) {
	// A fixed seed gives the same grids on each run, so a failing round can be repeated. Adding or
	// removing a rand() call changes all the grids after it.
	RandomPCG random(512);
	const AStarGrid2D::DiagonalMode modes[] = { AStarGrid2D::DIAGONAL_MODE_ALWAYS, AStarGrid2D::DIAGONAL_MODE_NEVER, AStarGrid2D::DIAGONAL_MODE_AT_LEAST_ONE_WALKABLE, AStarGrid2D::DIAGONAL_MODE_ONLY_IF_NO_OBSTACLES };
	for (int round = 0; round < 60; round++) {
		// Round parity ties mode and weights together: even rounds use the first and third modes
		// with weight 1, odd rounds the second and fourth with random weights.
		const AStarGrid2D::DiagonalMode mode = modes[round % 4];
		SCOPED_TRACE(round);
		// Sizes run from 4 to 23 on each side.
		const int w = 4 + int(random.rand() % 20);
		const int h = 4 + int(random.rand() % 20);
		Ref<AStarGrid2D> grid = make_grid(Rect2i(0, 0, w, h));
		grid->set_diagonal_mode(mode);
		// Row-major copies of the grid's cells, with index y * w + x, for the reference search.
		// They must change together with the grid, or the two searches would work on different
		// maps.
		std::vector<uint8_t> solid(size_t(w * h), 0);
		std::vector<float> weight(size_t(w * h), 1.0f);
		const bool weighted = round % 2 == 1;
		for (int y = 0; y < h; y++) {
			for (int x = 0; x < w; x++) {
				if (random.rand() % 4 == 0) {
					solid[size_t(y * w + x)] = 1;
					grid->set_point_solid(Vector2i(x, y));
				} else if (weighted) {
					weight[size_t(y * w + x)] = 1.0f + float(random.rand() % 3);
					grid->set_point_weight_scale(Vector2i(x, y), weight[size_t(y * w + x)]);
				}
			}
		}
		const Vector2i from(int(random.rand() % uint32_t(w)), int(random.rand() % uint32_t(h)));
		const Vector2i to(int(random.rand() % uint32_t(w)), int(random.rand() % uint32_t(h)));
		// Cells outside the region count as solid. The bounds are tested first, so the index is
		// only computed into the vector for valid cells.
		auto walkable = [&](int p_x, int p_y) { return p_x >= 0 && p_y >= 0 && p_x < w && p_y < h && solid[size_t(p_y * w + p_x)] == 0; };

		// Dijkstra under the mode's neighbour rule.
		std::vector<double> distance(size_t(w * h), 1e300);
		using Entry = std::pair<double, int>;
		// std::greater puts the smallest distance on top; by default the queue would hand out the
		// largest.
		std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> queue;
		// The start is entered without a walkable test, so a solid start can still be left, as the
		// grid's own search is expected to allow.
		distance[size_t(from.y * w + from.x)] = 0;
		queue.push({ 0.0, from.y * w + from.x });
		while (!queue.empty()) {
			const Entry top = queue.top();
			queue.pop();
			// Entries are not updated in place: a better distance is pushed as a new entry, and
			// the older one is skipped here when it surfaces.
			if (top.first > distance[size_t(top.second)]) {
				continue;
			}
			// Reverses the index: with w = 5, index 13 is x = 3, y = 2.
			const int x = top.second % w;
			const int y = top.second / w;
			for (int dy = -1; dy <= 1; dy++) {
				for (int dx = -1; dx <= 1; dx++) {
					if ((dx == 0 && dy == 0) || !walkable(x + dx, y + dy)) {
						continue;
					}
					if (dx != 0 && dy != 0) {
						// The two cells a diagonal step passes between. At the border one may lie
						// outside the region and then counts as blocked.
						const bool side_x = walkable(x + dx, y);
						const bool side_y = walkable(x, y + dy);
						if (mode == AStarGrid2D::DIAGONAL_MODE_NEVER ||
								(mode == AStarGrid2D::DIAGONAL_MODE_AT_LEAST_ONE_WALKABLE && !side_x && !side_y) ||
								(mode == AStarGrid2D::DIAGONAL_MODE_ONLY_IF_NO_OBSTACLES && !(side_x && side_y))) {
							continue;
						}
					}
					const int n = (y + dy) * w + x + dx;
					// A step costs its length, 1 or 1.414, times the weight of the cell it enters;
					// the start's own weight never counts.
					const double d = top.first + double(AStarGrid2D::heuristic(AStarGrid2D::HEURISTIC_EUCLIDEAN, Vector2i(x, y), Vector2i(x + dx, y + dy))) * weight[size_t(n)];
					if (d < distance[size_t(n)]) {
						distance[size_t(n)] = d;
						queue.push({ d, n });
					}
				}
			}
		}
		const double best = distance[size_t(to.y * w + to.x)];

		// Adds up a path the way the reference search does, one leg at a time. A leg may span
		// several cells after jumping, but only the weight of its last cell is used, so p_weights
		// is meant for paths of single steps.
		auto cost_of = [&](const Cells &p_path, bool p_weights) {
			double cost = 0;
			for (size_t i = 1; i < p_path.size(); i++) {
				const Vector2i step = p_path[i] - p_path[i - 1];
				// Every leg runs straight or diagonally.
				EXPECT_TRUE(step.x == 0 || step.y == 0 || std::abs(step.x) == std::abs(step.y));
				const float weight_scale = p_weights ? weight[size_t(p_path[i].y * w + p_path[i].x)] : 1.0f;
				cost += double(AStarGrid2D::heuristic(AStarGrid2D::HEURISTIC_EUCLIDEAN, p_path[i - 1], p_path[i])) * weight_scale;
			}
			return cost;
		};

		const Cells plain = cells_of(grid->get_id_path(from, to));
		// A path from a cell to itself holds that one cell even if it is solid, so the rules for a
		// blocked goal below do not apply.
		if (from == to) {
			EXPECT_EQ(plain.size(), 1u);
			continue;
		}
		// A distance still at 1e300 means the goal was never reached.
		if (best >= 1e300 || solid[size_t(to.y * w + to.x)] != 0) {
			EXPECT_TRUE(plain.empty());
		} else {
			ASSERT_FALSE(plain.empty());
			for (size_t i = 1; i < plain.size(); i++) {
				const Vector2i step = plain[i] - plain[i - 1];
				EXPECT_LE(std::abs(step.x), 1);
				EXPECT_LE(std::abs(step.y), 1);
			}
			// Costs are compared, not cells, because several cheapest paths can exist. The
			// tolerance has a relative and a fixed part to absorb float rounding: for a cost of 20
			// it is 0.0021.
			EXPECT_NEAR(cost_of(plain, true), best, best * 1e-4 + 1e-4);
		}

		// Jumping disregards weights, so its cost can be held against the plain path only where
		// all weights are 1.
		if (weighted) {
			continue;
		}
		grid->set_jumping_enabled(true);
		const Cells jumped = cells_of(grid->get_id_path(from, to));
		// Jumping may list fewer cells, but it has to agree on whether the goal can be reached.
		EXPECT_EQ(jumped.empty(), plain.empty());
		if (!jumped.empty() && !plain.empty()) {
			EXPECT_EQ(jumped.front(), from);
			EXPECT_EQ(jumped.back(), to);
			EXPECT_NEAR(cost_of(jumped, false), cost_of(plain, false), best * 1e-4 + 1e-4);
		}
	}
}
