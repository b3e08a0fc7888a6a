#pragma once
// AStarGrid2D: A* path finding on a rectangular grid of cells, with no explicit graph.
//
// Every cell of `region` is a node; its neighbours follow from the grid and the diagonal
// mode. Cells live in `point_rows`, one row of records per y, built by `update`; solidity is
// kept apart in one flat byte array that covers the region plus a one-cell solid border, so
// that the neighbour tests and the jump-point scans read x ± 1 and y ± 1 with no bounds
// test and always stop at the border.
//
// Changing the region, offset, cell size or cell shape marks the grid dirty: the per-cell
// data no longer matches, and every cell, rectangle and path operation refuses to work
// until `update` rebuilds it (which makes every cell walkable with weight 1 again).
//
// The search (a_star_grid_2d_search.cpp) is plain A* over the neighbour cells or, with
// jumping enabled, a jump-point search that expands only the cells where a straight or
// diagonal scan meets a corner; weights are ignored then. Costs come from the overridable
// callbacks `_compute_cost` and `_estimate_cost`, whose built-in bodies are one of four
// grid distances.
//
// Regions are limited so that every cell id and its border neighbours fit in 32 bits and
// the cell count fits the arrays; larger ones are refused where they are set.
//
// Cost callbacks run script code in the middle of a search that holds pointers into the
// rows: while a search runs, `update`, `clear` and nested searches are refused.
//
// Not thread-safe: one grid serves one caller at a time.

#include "core/math/a_star_cost_callback.h"
#include "core/math/rect2i.h"
#include "core/math/vector2.h"
#include "core/object/ref_counted.h"
#include "core/templates/local_vector.h"
#include "core/templates/packed_arrays.h"
#include "core/variant/typed_array.h"

class AStarGrid2D : public RefCounted {
	VXCLASS(AStarGrid2D, RefCounted);

public:
	enum Heuristic {
		HEURISTIC_EUCLIDEAN,
		HEURISTIC_MANHATTAN,
		HEURISTIC_OCTILE,
		HEURISTIC_CHEBYSHEV,
		HEURISTIC_MAX,
	};

	enum DiagonalMode {
		DIAGONAL_MODE_ALWAYS,
		DIAGONAL_MODE_NEVER,
		DIAGONAL_MODE_AT_LEAST_ONE_WALKABLE,
		DIAGONAL_MODE_ONLY_IF_NO_OBSTACLES,
		DIAGONAL_MODE_MAX,
	};

	enum CellShape {
		CELL_SHAPE_SQUARE,
		CELL_SHAPE_ISOMETRIC_RIGHT,
		CELL_SHAPE_ISOMETRIC_DOWN,
		CELL_SHAPE_MAX,
	};

	// The most cells (border included) a grid holds: the flags and rows are indexed in 32
	// bits, and far fewer cells already take gigabytes of point records.
	static constexpr int64_t MAX_CELLS = int64_t(1) << 28;

private:
	struct Point {
		Vector2i id;
		Vector2 pos;
		float weight_scale = 1.0f;

		// Search bookkeeping, valid where the stamps equal search_counter.
		Point *came_from = nullptr;
		float cost_from_start = 0;
		float estimated_total = 0;
		uint64_t opened_in_search = 0;
		uint64_t closed_in_search = 0;
		float closest_cost = 0;
		float closest_estimate = 0;
		uint32_t open_index = 0; // The point's slot in the open list while it is on it.
	};

	Rect2i region;
	Vector2 offset;
	Vector2 cell_size = Vector2(1, 1);
	bool dirty = false;
	CellShape cell_shape = CELL_SHAPE_SQUARE;
	bool jumping_enabled = false;
	DiagonalMode diagonal_mode = DIAGONAL_MODE_ALWAYS;
	Heuristic default_compute_heuristic = HEURISTIC_EUCLIDEAN;
	Heuristic default_estimate_heuristic = HEURISTIC_EUCLIDEAN;

	// One flag per cell of the region grown by one cell on each side, row by row; the
	// border is always solid.
	LocalVector<uint8_t> solid_flags;
	LocalVector<LocalVector<Point>> point_rows;
	Point *goal_point = nullptr;
	Point *closest_point = nullptr;
	uint64_t search_counter = 1;
	// A search is running; the rows must not change under it.
	bool searching = false;

	mutable a_star_internal::AStarCostCallback estimate_cost_callback{ "_estimate_cost" };
	mutable a_star_internal::AStarCostCallback compute_cost_callback{ "_compute_cost" };

	// Flag index of a cell id; the id may lie on the border.
	int64_t _flag_index(int32_t p_x, int32_t p_y) const {
		return int64_t(p_y - region.position.y + 1) * (int64_t(region.size.x) + 2) + (p_x - region.position.x + 1);
	}
	bool _is_solid(int32_t p_x, int32_t p_y) const { return solid_flags.ptr()[_flag_index(p_x, p_y)] != 0; }
	bool _is_walkable(int32_t p_x, int32_t p_y) const { return solid_flags.ptr()[_flag_index(p_x, p_y)] == 0; }
	// The record of a region cell.
	Point *_get_point(int32_t p_x, int32_t p_y) {
		return &point_rows.ptr()[p_y - region.position.y].ptr()[p_x - region.position.x];
	}
	const Point *_get_point(int32_t p_x, int32_t p_y) const {
		return &point_rows.ptr()[p_y - region.position.y].ptr()[p_x - region.position.x];
	}
	// True when the region, grown by its border, stays within 32-bit ids and MAX_CELLS.
	static bool _region_fits(const Rect2i &p_region);
	// p_rect ∩ region as begin and end (exclusive) corners; false when they do not overlap.
	bool _clip(const Rect2i &p_rect, Vector2i &r_begin, Vector2i &r_end) const;

	// Search (a_star_grid_2d_search.cpp).
	bool _run_search(Point *p_begin, Point *p_end, bool p_allow_partial_path);
	void _get_nbors(Point *p_point, LocalVector<Point *> &r_nbors);
	Point *_jump(Point *p_from, Point *p_to);
	Point *_scan_line(int32_t p_x, int32_t p_y, int32_t p_dx, int32_t p_dy, bool p_from_next);
	Point *_jump_diagonal(int32_t p_x, int32_t p_y, int32_t p_dx, int32_t p_dy);
	Point *_jump_vertical_no_diagonals(int32_t p_x, int32_t p_y, int32_t p_dy);
	Point *_forced_or_goal(int32_t p_x, int32_t p_y);

	// The older two-argument forms of the path queries, kept for scripts that call them.
	TypedArray<Vector2i> _get_id_path_bind_compat(const Vector2i &p_from_id, const Vector2i &p_to_id);
	Vector<Vector2> _get_point_path_bind_compat(const Vector2i &p_from_id, const Vector2i &p_to_id);
	static void _bind_compatibility_methods();

protected:
	static void _bind_methods();

public:
	// The overridable costs: the script's, else the extension's, else the default heuristic.
	virtual float _estimate_cost(const Vector2i &p_from_id, const Vector2i &p_end_id);
	virtual float _compute_cost(const Vector2i &p_from_id, const Vector2i &p_to_id);

	void set_region(const Rect2i &p_region);
	Rect2i get_region() const { return region; }
	// Deprecated: sets the region's size only.
	void set_size(const Vector2i &p_size);
	Vector2i get_size() const { return region.size; }
	void set_offset(const Vector2 &p_offset);
	Vector2 get_offset() const { return offset; }
	void set_cell_size(const Vector2 &p_cell_size);
	Vector2 get_cell_size() const { return cell_size; }
	void set_cell_shape(CellShape p_cell_shape);
	CellShape get_cell_shape() const { return cell_shape; }

	bool is_in_bounds(int32_t p_x, int32_t p_y) const;
	bool is_in_boundsv(const Vector2i &p_id) const { return is_in_bounds(p_id.x, p_id.y); }
	bool is_dirty() const { return dirty; }
	// Rebuilds the cells when dirty: all walkable, weight 1.
	void update();

	void set_jumping_enabled(bool p_enabled) { jumping_enabled = p_enabled; }
	bool is_jumping_enabled() const { return jumping_enabled; }
	void set_diagonal_mode(DiagonalMode p_diagonal_mode);
	DiagonalMode get_diagonal_mode() const { return diagonal_mode; }
	void set_default_compute_heuristic(Heuristic p_heuristic);
	Heuristic get_default_compute_heuristic() const { return default_compute_heuristic; }
	void set_default_estimate_heuristic(Heuristic p_heuristic);
	Heuristic get_default_estimate_heuristic() const { return default_estimate_heuristic; }

	void set_point_solid(const Vector2i &p_id, bool p_solid = true);
	bool is_point_solid(const Vector2i &p_id) const;
	void set_point_weight_scale(const Vector2i &p_id, float p_weight_scale);
	float get_point_weight_scale(const Vector2i &p_id) const;
	void fill_solid_region(const Rect2i &p_region, bool p_solid = true);
	void fill_weight_scale_region(const Rect2i &p_region, float p_weight_scale);
	// Empties the grid and its region; the dirty state stays.
	void clear();

	Vector2 get_point_position(const Vector2i &p_id) const;
	// One Dictionary per cell of p_region ∩ region, rows in increasing y.
	TypedArray<Dictionary> get_point_data_in_region(const Rect2i &p_region) const;

	// The path as positions or ids, start first; with jumping, only the jump points.
	Vector<Vector2> get_point_path(const Vector2i &p_from_id, const Vector2i &p_to_id, bool p_allow_partial_path = false);
	TypedArray<Vector2i> get_id_path(const Vector2i &p_from_id, const Vector2i &p_to_id, bool p_allow_partial_path = false);

	// The four built-in distances, by Heuristic.
	static float heuristic(Heuristic p_heuristic, const Vector2i &p_from, const Vector2i &p_to);
};
