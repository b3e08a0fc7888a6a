// AStarGrid2D's grid: configuration and the dirty flag, the rebuild, and the per-cell and
// per-rectangle queries and edits. The search is in a_star_grid_2d_search.cpp, the script
// face in a_star_grid_2d_bind.cpp.

#include "core/math/a_star_grid_2d.h"

#include "core/variant/dictionary.h"
#include "core/variant/vformat.h"

// Stores the grid's layout settings, builds the per-cell data from them, and reads or edits that
// data. A layout setter only records its value and raises `dirty`; `update` turns the recorded
// values into `point_rows` and `solid_flags` and lowers the flag again. Cell and rectangle
// operations test `dirty` first; the single-cell ones then refuse ids outside the region, while
// the rectangle ones are cut to it by `_clip`. `_region_fits` guards both region setters, so the
// index arithmetic elsewhere can count on 32-bit ids and a bounded cell count. The `searching`
// flag, raised by the path search, blocks region changes, rebuilds and clearing.
bool AStarGrid2D::_region_fits(const Rect2i &p_region) {
	// The border cells one beyond each side must have 32-bit ids too.
	const int64_t x0 = int64_t(p_region.position.x) - 1;
	const int64_t y0 = int64_t(p_region.position.y) - 1;
	const int64_t x1 = int64_t(p_region.position.x) + p_region.size.x + 1;
	const int64_t y1 = int64_t(p_region.position.y) + p_region.size.y + 1;
	if (x0 < INT32_MIN || y0 < INT32_MIN || x1 > INT32_MAX || y1 > INT32_MAX) {
		return false;
	}
	// Each factor is at most 2^31 + 1, so the product stays within 64 bits. A region of 16382 x
	// 16382 gives 16384 * 16384 = 2^28 and just fits; one more column is refused.
	return (int64_t(p_region.size.x) + 2) * (int64_t(p_region.size.y) + 2) <= MAX_CELLS;
}

// Takes the larger of the two starts and the smaller of the two ends on each axis. With a region
// of 10 x 10 at (0, 0), a rectangle at (-2, 3) of size 5 x 4 yields begin (0, 3) and end (3, 7). A
// zero or negative size leaves an end at or before its start and counts as no overlap; the outputs
// are then left untouched.
bool AStarGrid2D::_clip(const Rect2i &p_rect, Vector2i &r_begin, Vector2i &r_end) const {
	// In 64 bits: the caller's rectangle may reach beyond 32-bit coordinates at its end.
	const int64_t x0 = MAX(int64_t(p_rect.position.x), int64_t(region.position.x));
	const int64_t y0 = MAX(int64_t(p_rect.position.y), int64_t(region.position.y));
	const int64_t x1 = MIN(int64_t(p_rect.position.x) + p_rect.size.x, int64_t(region.position.x) + region.size.x);
	const int64_t y1 = MIN(int64_t(p_rect.position.y) + p_rect.size.y, int64_t(region.position.y) + region.size.y);
	if (x0 >= x1 || y0 >= y1) {
		return false;
	}
	// Narrowing loses nothing: after the overlap test both corners lie within the region, whose
	// coordinates fit in 32 bits.
	r_begin = Vector2i(int32_t(x0), int32_t(y0));
	r_end = Vector2i(int32_t(x1), int32_t(y1));
	return true;
}

void AStarGrid2D::set_region(const Rect2i &p_region) {
	ERR_FAIL_COND(p_region.size.x < 0 || p_region.size.y < 0);
	ERR_FAIL_COND_MSG(!_region_fits(p_region), vformat("Can't set region %s: a grid holds at most %d cells, border included, with 32-bit ids.", p_region, MAX_CELLS));
	// Setting the same region again keeps the solid flags and weights, because the grid does not
	// become dirty.
	if (p_region != region) {
		// The running search indexes its cells through the region.
		ERR_FAIL_COND_MSG(searching, "Can't change the region while a path search runs on the grid.");
		region = p_region;
		dirty = true;
	}
}

void AStarGrid2D::set_size(const Vector2i &p_size) {
	// Static, so the warning is printed once for the whole process, not once per grid.
	static bool warned = false;
	if (!warned) {
		warned = true;
		err_print_error(FUNCTION_STR, __FILE__, __LINE__, "This method has been deprecated and will be removed in the future.", "The \"size\" property is deprecated, use \"region\" instead.", false, REPORT_WARNING);
	}
	ERR_FAIL_COND(p_size.x < 0 || p_size.y < 0);
	// The position is kept, so the new size is checked from the region's present start.
	ERR_FAIL_COND_MSG(!_region_fits(Rect2i(region.position, p_size)), vformat("Can't set size %s: a grid holds at most %d cells, border included, with 32-bit ids.", p_size, MAX_CELLS));
	if (p_size != region.size) {
		ERR_FAIL_COND_MSG(searching, "Can't change the region while a path search runs on the grid.");
		region.size = p_size;
		dirty = true;
	}
}

void AStarGrid2D::set_offset(const Vector2 &p_offset) {
	// A change within the approximate-equality tolerance is dropped altogether: the old offset
	// stays and no rebuild is asked for.
	if (!offset.is_equal_approx(p_offset)) {
		offset = p_offset;
		dirty = true;
	}
}

void AStarGrid2D::set_cell_size(const Vector2 &p_cell_size) {
	if (!cell_size.is_equal_approx(p_cell_size)) {
		cell_size = p_cell_size;
		dirty = true;
	}
}

void AStarGrid2D::set_cell_shape(CellShape p_cell_shape) {
	if (cell_shape == p_cell_shape) {
		return;
	}
	ERR_FAIL_INDEX(p_cell_shape, CellShape::CELL_SHAPE_MAX);
	cell_shape = p_cell_shape;
	dirty = true;
}

// Does not raise `dirty`: the mode is read while searching and is not baked into the cell data.
// The two heuristic setters below work the same way.
void AStarGrid2D::set_diagonal_mode(DiagonalMode p_diagonal_mode) {
	ERR_FAIL_INDEX((int)p_diagonal_mode, (int)DIAGONAL_MODE_MAX);
	diagonal_mode = p_diagonal_mode;
}

void AStarGrid2D::set_default_compute_heuristic(Heuristic p_heuristic) {
	ERR_FAIL_INDEX((int)p_heuristic, (int)HEURISTIC_MAX);
	default_compute_heuristic = p_heuristic;
}

void AStarGrid2D::set_default_estimate_heuristic(Heuristic p_heuristic) {
	ERR_FAIL_INDEX((int)p_heuristic, (int)HEURISTIC_MAX);
	default_estimate_heuristic = p_heuristic;
}

// The end is exclusive: a region starting at x = 2 with width 3 holds 2, 3 and 4 but not 5. An
// empty region holds nothing, so a grid that was never configured refuses every id.
bool AStarGrid2D::is_in_bounds(int32_t p_x, int32_t p_y) const {
	return p_x >= region.position.x && p_y >= region.position.y &&
			int64_t(p_x) < int64_t(region.position.x) + region.size.x &&
			int64_t(p_y) < int64_t(region.position.y) + region.size.y;
}

void AStarGrid2D::update() {
	// A clean grid is left alone, so calling this again does not wipe solid cells or weights.
	if (!dirty) {
		return;
	}
	ERR_FAIL_COND_MSG(searching, "Can't update the grid while a path search runs on it.");
	// The region was checked when it was set.
	DEV_ASSERT(_region_fits(region));

	point_rows.clear();
	solid_flags.clear();
	const Vector2i end = region.get_end();
	const Vector2 half = cell_size / 2.0f;
	// The flags are pushed in the exact order `_flag_index` computes: a border row, then border,
	// cells, border for each y, then a border row. For a 3 x 2 region at (0, 0) the row width is
	// 5, there are 20 flags, and cell (0, 0) sits at 1 * 5 + 1 = 6. Changing one side means
	// changing the other.
	const uint32_t row_width = uint32_t(region.size.x) + 2;
	solid_flags.reserve(row_width * (uint32_t(region.size.y) + 2));
	point_rows.reserve(uint32_t(region.size.y));

	for (uint32_t i = 0; i < row_width; i++) {
		solid_flags.push_back(1);
	}
	for (int32_t y = region.position.y; y < end.y; y++) {
		LocalVector<Point> line;
		line.reserve(uint32_t(region.size.x));
		solid_flags.push_back(1);
		for (int32_t x = region.position.x; x < end.x; x++) {
			Vector2 position;
			// With cell size (4, 2) and no offset, cell (2, 1) lands at (8, 2) when square, (8, 0)
			// when isometric right and (4, 4) when isometric down. The isometric forms add half a
			// cell, the square form does not. Sums of x and y are taken in 64 bits because they
			// can leave the 32-bit range.
			switch (cell_shape) {
				case CELL_SHAPE_ISOMETRIC_RIGHT:
					position = offset + Vector2(float(int64_t(x) + y) * half.x + half.x, half.y + float(int64_t(y) - x) * half.y);
					break;
				case CELL_SHAPE_ISOMETRIC_DOWN:
					position = offset + Vector2(float(int64_t(x) - y) * half.x + half.x, half.y + float(int64_t(x) + y) * half.y);
					break;
				default:
					position = offset + Vector2(float(x) * cell_size.x, float(y) * cell_size.y);
					break;
			}
			Point point;
			point.id = Vector2i(x, y);
			point.pos = position;
			line.push_back(point);
			solid_flags.push_back(0);
		}
		solid_flags.push_back(1);
		point_rows.push_back(static_cast<LocalVector<Point> &&>(line));
	}
	for (uint32_t i = 0; i < row_width; i++) {
		solid_flags.push_back(1);
	}
	dirty = false;
}

void AStarGrid2D::set_point_solid(const Vector2i &p_id, bool p_solid) {
	// While dirty, `region` may already describe the new layout and the arrays still the old one,
	// so an id that passes the bounds test could index the wrong place. Hence this test comes
	// first.
	ERR_FAIL_COND_MSG(dirty, "Grid is not initialized. Call the update method.");
	ERR_FAIL_COND_MSG(!is_in_boundsv(p_id), vformat("Can't set if point is disabled. Point %s out of bounds %s.", p_id, region));
	solid_flags[uint32_t(_flag_index(p_id.x, p_id.y))] = p_solid ? 1 : 0;
}

bool AStarGrid2D::is_point_solid(const Vector2i &p_id) const {
	// The false returned on an error looks the same as the answer for a walkable cell.
	ERR_FAIL_COND_V_MSG(dirty, false, "Grid is not initialized. Call the update method.");
	ERR_FAIL_COND_V_MSG(!is_in_boundsv(p_id), false, vformat("Can't get if point is disabled. Point %s out of bounds %s.", p_id, region));
	return _is_solid(p_id.x, p_id.y);
}

void AStarGrid2D::set_point_weight_scale(const Vector2i &p_id, float p_weight_scale) {
	ERR_FAIL_COND_MSG(dirty, "Grid is not initialized. Call the update method.");
	ERR_FAIL_COND_MSG(!is_in_boundsv(p_id), vformat("Can't set point's weight scale. Point %s out of bounds %s.", p_id, region));
	// Zero is accepted and makes entering the cell free in a search without jumping.
	ERR_FAIL_COND_MSG(p_weight_scale < 0.0, vformat("Can't set point's weight scale less than 0.0: %f.", p_weight_scale));
	_get_point(p_id.x, p_id.y)->weight_scale = p_weight_scale;
}

float AStarGrid2D::get_point_weight_scale(const Vector2i &p_id) const {
	ERR_FAIL_COND_V_MSG(dirty, 0, "Grid is not initialized. Call the update method.");
	ERR_FAIL_COND_V_MSG(!is_in_boundsv(p_id), 0, vformat("Can't get point's weight scale. Point %s out of bounds %s.", p_id, region));
	return _get_point(p_id.x, p_id.y)->weight_scale;
}

void AStarGrid2D::fill_solid_region(const Rect2i &p_region, bool p_solid) {
	ERR_FAIL_COND_MSG(dirty, "Grid is not initialized. Call the update method.");
	Vector2i begin;
	Vector2i end;
	// Parts outside the region are skipped without an error, unlike in `set_point_solid`. Clipping
	// also keeps the border flags out of reach; they must stay solid, since the jump scans end on
	// them.
	if (!_clip(p_region, begin, end)) {
		return;
	}
	for (int32_t y = begin.y; y < end.y; y++) {
		for (int32_t x = begin.x; x < end.x; x++) {
			solid_flags.ptr()[_flag_index(x, y)] = p_solid ? 1 : 0;
		}
	}
}

void AStarGrid2D::fill_weight_scale_region(const Rect2i &p_region, float p_weight_scale) {
	ERR_FAIL_COND_MSG(dirty, "Grid is not initialized. Call the update method.");
	// Tested before clipping, so a negative weight is reported even for a rectangle that misses
	// the region.
	ERR_FAIL_COND_MSG(p_weight_scale < 0.0, vformat("Can't set point's weight scale less than 0.0: %f.", p_weight_scale));
	Vector2i begin;
	Vector2i end;
	if (!_clip(p_region, begin, end)) {
		return;
	}
	for (int32_t y = begin.y; y < end.y; y++) {
		for (int32_t x = begin.x; x < end.x; x++) {
			_get_point(x, y)->weight_scale = p_weight_scale;
		}
	}
}

// Offset, cell size, shape and search settings survive. With the region empty, id checks fail
// until a new region is set, which raises `dirty` and calls for `update`.
void AStarGrid2D::clear() {
	ERR_FAIL_COND_MSG(searching, "Can't clear the grid while a path search runs on it.");
	point_rows.clear();
	solid_flags.clear();
	region = Rect2i();
}

Vector2 AStarGrid2D::get_point_position(const Vector2i &p_id) const {
	ERR_FAIL_COND_V_MSG(dirty, Vector2(), "Grid is not initialized. Call the update method.");
	ERR_FAIL_COND_V_MSG(!is_in_boundsv(p_id), Vector2(), vformat("Can't get point's position. Point %s out of bounds %s.", p_id, region));
	return _get_point(p_id.x, p_id.y)->pos;
}

TypedArray<Dictionary> AStarGrid2D::get_point_data_in_region(const Rect2i &p_region) const {
	ERR_FAIL_COND_V_MSG(dirty, TypedArray<Dictionary>(), "Grid is not initialized. Call the update method.");
	TypedArray<Dictionary> data;
	Vector2i begin;
	Vector2i end;
	if (!_clip(p_region, begin, end)) {
		return data;
	}
	// Entries follow x within y. A rectangle at (2, 1) of size 3 x 2 that lies inside the region
	// gives six entries, with cell (4, 2) at index (2 - 1) * 3 + 2 = 5.
	for (int32_t y = begin.y; y < end.y; y++) {
		for (int32_t x = begin.x; x < end.x; x++) {
			const Point *p = _get_point(x, y);
			Dictionary cell;
			cell["id"] = p->id;
			cell["position"] = p->pos;
			cell["solid"] = _is_solid(x, y);
			cell["weight_scale"] = p->weight_scale;
			data.push_back(cell);
		}
	}
	return data;
}
