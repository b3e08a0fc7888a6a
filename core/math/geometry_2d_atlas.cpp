// Atlas packing by scanline stacking: for every power-of-two width from the widest
// rectangle up to 4096, place the rectangles widest first along a row, stacking a rectangle
// on the previous one when it stays under the height the row's first rectangle set; keep
// the layout whose power-of-two extents are closest to square (the narrowest on a tie).
// Cheap (13 layouts, each linear in the summed widths) rather than tight.

#include "core/math/geometry_2d.h"

#include "core/os/error_macros.h"
#include "core/string/ustring.h"
#include "core/templates/local_vector.h"
#include "core/templates/sort_array.h"

namespace {

struct _AtlasWorkRect {
	Size2i size;
	Point2i position;
	int32_t index = 0;
};

struct _AtlasWorkRectResult {
	Vector<_AtlasWorkRect> rects;
	int32_t used_width = 0;
	int32_t used_height = 0;
};

struct AtlasWiderFirst {
	bool operator()(const _AtlasWorkRect &p_a, const _AtlasWorkRect &p_b) const { return p_a.size.x > p_b.size.x; }
};

constexpr int32_t ATLAS_MAX_WIDTH_EXPONENT = 12;
constexpr int32_t ATLAS_MAX_WIDTH = 1 << ATLAS_MAX_WIDTH_EXPONENT;

float atlas_next_power_of_2(int32_t p_value) {
	uint64_t power = 1;
	if (p_value <= 0) {
		return 0;
	}
	while (power < (uint64_t)p_value) {
		power <<= 1;
	}
	return (float)power;
}

} // namespace

void Geometry2D::make_atlas(const Vector<Size2i> &p_rects, Vector<Point2i> &r_positions, Size2i &r_size) {
	ERR_FAIL_COND(p_rects.is_empty());
	int64_t total_height = 0;
	for (int64_t i = 0; i < p_rects.size(); i++) {
		// The conditions are worded with the size's width and height, as callers know them.
		if (p_rects[i].x <= 0) {
			err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"p_rects[i].width <= 0\" is true.", "", false, REPORT_ERROR);
			return;
		}
		if (p_rects[i].y <= 0) {
			err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"p_rects[i].height <= 0\" is true.", "", false, REPORT_ERROR);
			return;
		}
		ERR_FAIL_COND_MSG(p_rects[i].x > ATLAS_MAX_WIDTH,
				String("Rectangle ") + String::num_int64(i) + " is " + String::num_int64(p_rects[i].x) + " wide; an atlas is at most " + String::num_int64(ATLAS_MAX_WIDTH) + " wide.");
		total_height += p_rects[i].y;
	}
	// No layout is taller than all heights stacked; beyond 32 bits no extent is expressible.
	ERR_FAIL_COND_MSG(total_height > INT32_MAX, "The rectangles are too tall together to fit one atlas.");

	Vector<_AtlasWorkRect> work;
	if (work.resize(p_rects.size()) != OK) {
		return;
	}
	for (int64_t i = 0; i < p_rects.size(); i++) {
		_AtlasWorkRect &rect = work.write[i];
		rect.size = p_rects[i];
		rect.index = (int32_t)i;
	}
	SortArray<_AtlasWorkRect, AtlasWiderFirst> sorter;
	sorter.sort(work.ptrw(), work.size());
	const int32_t widest = work[0].size.x;

	LocalVector<_AtlasWorkRectResult> results;
	LocalVector<int32_t> columns;
	for (int32_t exponent = 0; exponent <= ATLAS_MAX_WIDTH_EXPONENT; exponent++) {
		const int32_t w = 1 << exponent;
		if (w < widest) {
			continue;
		}
		columns.resize(w);
		for (int32_t c = 0; c < w; c++) {
			columns[c] = 0;
		}
		int32_t ofs = 0;
		int32_t limit_h = 0;
		_AtlasWorkRectResult result;
		_AtlasWorkRect *rects = work.ptrw();
		for (int64_t i = 0; i < work.size(); i++) {
			_AtlasWorkRect &rect = rects[i];
			if (ofs + rect.size.x > w) {
				ofs = 0;
			}
			int32_t from_y = 0;
			for (int32_t c = ofs; c < ofs + rect.size.x; c++) {
				from_y = MAX(from_y, columns[c]);
			}
			rect.position = Point2i(ofs, from_y);
			const int32_t end_h = from_y + rect.size.y;
			const int32_t end_w = ofs + rect.size.x;
			if (ofs == 0) {
				limit_h = end_h; // The row's first rectangle sets its height.
			}
			for (int32_t c = ofs; c < ofs + rect.size.x; c++) {
				columns[c] = end_h;
			}
			result.used_height = MAX(result.used_height, end_h);
			result.used_width = MAX(result.used_width, end_w);
			// A rectangle that stays under the row's height gets the next one stacked on it.
			if (ofs == 0 || end_h > limit_h) {
				ofs += rect.size.x;
			}
		}
		result.rects = work; // Shares the buffer until the next layout writes to it.
		results.push_back(result);
	}

	DEV_ASSERT(!results.is_empty());
	int32_t best = -1;
	float best_aspect = 1e20f;
	for (uint32_t i = 0; i < results.size(); i++) {
		const float h = atlas_next_power_of_2(results[i].used_height);
		const float w = atlas_next_power_of_2(results[i].used_width);
		const float aspect = h > w ? h / w : w / h;
		if (aspect < best_aspect) {
			best = (int32_t)i;
			best_aspect = aspect;
		}
	}
	ERR_FAIL_COND(best < 0);

	const _AtlasWorkRectResult &chosen = results[best];
	r_positions.resize(p_rects.size());
	Point2i *positions = r_positions.ptrw();
	for (const _AtlasWorkRect &rect : chosen.rects) {
		positions[rect.index] = rect.position;
	}
	r_size = Size2i(chosen.used_width, chosen.used_height);
}
