// CanvasItem's drawing commands. Each checks that the item is being redrawn, computes the
// geometry the server does not (circle and arc points, dashes, rectangle outlines, atlas
// coordinates, transforms) and records it with one server call into the item's command list;
// textures, style boxes and fonts record themselves into the item by its RID. The server
// keeps the list and draws it every frame until the next redraw clears it.
//
// Shapes the server can draw filled (a ring as wide as its radius, an outline as wide as the
// rectangle) are sent as one filled shape instead of a polyline.

#include "scene/main/canvas_item.h"

#include "core/math/math_funcs.h"
#include "scene/resources/atlas_texture.h"
#include "scene/resources/font.h"
#include "scene/resources/mesh.h"
#include "scene/resources/style_box.h"
#include "scene/resources/texture.h"
#include "servers/rendering_server.h"

// Every command but draw_mesh and draw_multimesh records only during a redraw.
#define CANVAS_ITEM_DRAWING_CHECK() \
	ERR_FAIL_COND_MSG(!drawing, "Drawing is only allowed inside this node's `_draw()`, functions connected to its `draw` signal, or when it receives NOTIFICATION_DRAW.")

namespace {
// A dashed line of more dashes than this is refused: the point array would be unbounded.
constexpr int64_t canvas_item_max_dashes = 1 << 20;
// An arc of more points than this is refused for the same reason.
constexpr int32_t canvas_item_max_arc_points = 1 << 20;

// Looked up for each command; no pointer to the server is kept between calls.
RenderingServer *canvas_draw_rs() {
	return RenderingServer::get_singleton();
}

// Lets a texture be optional: a null reference becomes an empty RID instead of being dereferenced.
// Used by the primitive, polygon, mesh and multimesh commands, whereas the texture commands refuse
// null because they call the texture itself.
RID canvas_draw_rid(const Ref<Texture2D> &p_texture) {
	return p_texture.is_valid() ? p_texture->get_rid() : RID();
}

// Resources that draw themselves by name (fonts and style boxes answer their drawing
// methods through the class database); a resource class that cannot draw yet is reported.
void canvas_draw_by_name(const Object *p_resource, const StringName &p_method, const Variant **p_args, int32_t p_argcount) {
	// The callers check for null before coming here, since the pointer is used at once. The cast
	// is needed because callp() is not const, while the resource arrives as a const pointer.
	// Arguments are matched by position only, so each caller's array must follow the parameter
	// order of the resource's method. A failed call is known only through error; its return value
	// is dropped.
	Callable::CallError error;
	const_cast<Object *>(p_resource)->callp(p_method, p_args, p_argcount, error);
	ERR_FAIL_COND_MSG(error.error != Callable::CallError::CALL_OK, String(p_resource->get_class()) + " can't draw itself with \"" + String(p_method) + "\".");
}
} // namespace

void CanvasItem::draw_line(const Point2 &p_from, const Point2 &p_to, const Color &p_color, float p_width, bool p_antialiased) {
	CANVAS_ITEM_DRAWING_CHECK();
	canvas_draw_rs()->canvas_item_add_line(canvas_item, p_from, p_to, p_color, p_width, p_antialiased);
}

// Builds the dashes as separate point pairs and sends them as one multiline. Dashes and gaps are
// equally long and are counted together. When aligned, the pattern is centred and the outer dashes
// are stretched or cut so that both ends of the line are covered; otherwise it starts at p_from
// and may stop short of p_to.
void CanvasItem::draw_dashed_line(const Point2 &p_from, const Point2 &p_to, const Color &p_color, float p_width, float p_dash, bool p_aligned, bool p_antialiased) {
	CANVAS_ITEM_DRAWING_CHECK();
	// The length is divided by the dash below, so zero has to be refused first.
	ERR_FAIL_COND(p_dash <= 0.0);
	const float length = (p_to - p_from).length();
	const Vector2 step = p_dash * (p_to - p_from).normalized();
	// Too short for even one dash, or without a usable direction: a plain line is drawn. Past this
	// point the ratio is at least 1, so there is always at least one dash.
	if (length < p_dash || step == Vector2()) {
		canvas_draw_rs()->canvas_item_add_line(canvas_item, p_from, p_to, p_color, p_width, p_antialiased);
		return;
	}
	const float ratio = length / p_dash;
	// Rounding up lets an aligned pattern reach over the whole line; rounding down keeps an
	// unaligned one within it. For length 9 and dash 2 the ratio is 4.5, giving 5 pieces aligned
	// and 4 unaligned.
	const float dashes = p_aligned ? Math::ceil(ratio) : Math::floor(ratio);
	// A dash tiny against the line (or not a number) would ask for an unbounded array.
	ERR_FAIL_COND_MSG(!(dashes <= float(canvas_item_max_dashes)), "Too many dashes for the line's length: draw_dashed_line() refuses more than 1048576.");
	int32_t count = int32_t(dashes);
	// An odd number of pieces starts and ends on a dash: 4 becomes 3, that is dash, gap, dash. It
	// also makes count + 1 even, as the point pairs need.
	if (count % 2 == 0) {
		count--;
	}
	Vector2 offset = p_from;
	if (p_aligned) {
		// Centres the pattern by shifting it half the difference. With length 9, dash 2 and 5
		// pieces the shift is -0.5; with length 7 and 3 pieces it is +0.5.
		offset += (p_to - p_from).normalized() * (length - count * p_dash) / 2;
	}
	Vector<Vector2> points;
	points.resize(count + 1);
	Vector2 *w = points.ptrw();
	// Each pass writes one dash and skips the gap after it. For the aligned line of length 9 this
	// gives 0 to 1.5, 3.5 to 5.5 and 7.5 to 9: the outer dashes snap to the exact ends, the inner
	// one keeps its full length. The last pass writes index count, the final slot of the array.
	for (int32_t i = 0; i < count; i += 2) {
		w[i] = i == 0 ? p_from : offset;
		w[i + 1] = p_aligned && i == count - 1 ? p_to : offset + step;
		offset += step * 2;
	}
	// A single entry colours the whole shape; the methods ending in _colors pass an array instead.
	Vector<Color> colors = { p_color };
	canvas_draw_rs()->canvas_item_add_multiline(canvas_item, points, colors, p_width, p_antialiased);
}

// Consecutive points are joined into one connected line, unlike draw_multiline, where each pair of
// points is a segment of its own.
void CanvasItem::draw_polyline(const Vector<Point2> &p_points, const Color &p_color, float p_width, bool p_antialiased) {
	CANVAS_ITEM_DRAWING_CHECK();
	Vector<Color> colors = { p_color };
	canvas_draw_rs()->canvas_item_add_polyline(canvas_item, p_points, colors, p_width, p_antialiased);
}

void CanvasItem::draw_polyline_colors(const Vector<Point2> &p_points, const Vector<Color> &p_colors, float p_width, bool p_antialiased) {
	CANVAS_ITEM_DRAWING_CHECK();
	canvas_draw_rs()->canvas_item_add_polyline(canvas_item, p_points, p_colors, p_width, p_antialiased);
}

// Has no drawing check of its own: the points are computed first and draw_polyline then refuses
// them outside a redraw. p_point_count includes both ends of the arc, so 5 points make 4 steps.
void CanvasItem::draw_arc(const Vector2 &p_center, float p_radius, float p_start_angle, float p_end_angle, int32_t p_point_count, const Color &p_color, float p_width, bool p_antialiased) {
	ERR_FAIL_COND_MSG(p_point_count > canvas_item_max_arc_points, "Too many points: draw_arc() refuses more than 1048576.");
	Vector<Point2> points;
	points.resize(p_point_count);
	Point2 *w = points.ptrw();
	// Limits the sweep to one full turn in either direction: from 0 to three half turns of PI, the
	// arc stops at TAU. A negative difference is kept and runs the arc the other way.
	const float delta_angle = float(CLAMP(double(p_end_angle - p_start_angle), -Math_TAU, Math_TAU));
	// Bounded by the array's real size rather than the requested count, so nothing is written past
	// what was allocated.
	for (int32_t i = 0; i < points.size(); i++) {
		// Dividing by the count less one puts the last point exactly on the end angle. With 5
		// points over PI, the angles are 0, PI/4, PI/2, 3PI/4 and PI from the start.
		const float theta = (float(i) / float(p_point_count - 1)) * delta_angle + p_start_angle;
		w[i] = p_center + Vector2(Math::cos(theta), Math::sin(theta)) * p_radius;
	}
	draw_polyline(points, p_color, p_width, p_antialiased);
}

// Points are read in pairs, each pair a segment of its own, as the dashes above rely on.
void CanvasItem::draw_multiline(const Vector<Point2> &p_points, const Color &p_color, float p_width, bool p_antialiased) {
	CANVAS_ITEM_DRAWING_CHECK();
	Vector<Color> colors = { p_color };
	canvas_draw_rs()->canvas_item_add_multiline(canvas_item, p_points, colors, p_width, p_antialiased);
}

void CanvasItem::draw_multiline_colors(const Vector<Point2> &p_points, const Vector<Color> &p_colors, float p_width, bool p_antialiased) {
	CANVAS_ITEM_DRAWING_CHECK();
	canvas_draw_rs()->canvas_item_add_multiline(canvas_item, p_points, p_colors, p_width, p_antialiased);
}

void CanvasItem::draw_rect(const Rect2 &p_rect, const Color &p_color, bool p_filled, float p_width, bool p_antialiased) {
	CANVAS_ITEM_DRAWING_CHECK();
	Rect2 rect = p_rect;
	// Moves the corner before the size loses its sign; after abs() a negative size could no longer
	// be told apart. Position 10 with size -4 becomes position 6 with size 4, covering the same
	// span.
	rect.position.x += MIN(rect.size.x, real_t(0));
	rect.position.y += MIN(rect.size.y, real_t(0));
	rect.size = rect.size.abs();

	if (p_filled) {
		// -1.0 means no width was given. Any other value only brings a warning, and the filled
		// rectangle is still drawn.
		if (double(p_width) != -1.0) {
			WARN_PRINT("The draw_rect() \"width\" argument has no effect when \"filled\" is \"true\".");
		}
		canvas_draw_rs()->canvas_item_add_rect(canvas_item, rect, p_color, p_antialiased);
		return;
	}
	// An outline lies half inside and half outside its edge, so a width equal to the shorter side
	// already meets in the middle. The default of -1 is below any size here and goes on to the
	// polyline.
	if (p_width >= rect.size.x || p_width >= rect.size.y) {
		// The outline would cover the inside: one filled rectangle as large as its outer edge.
		const real_t half = p_width * 0.5f;
		// Grows the rectangle by half the width on each side: a 10 by 4 rectangle with width 4 is
		// filled as 14 by 8, starting 2 units further up and left.
		rect.position -= Vector2(half, half);
		rect.size += Vector2(half, half) * 2;
		canvas_draw_rs()->canvas_item_add_rect(canvas_item, rect, p_color, p_antialiased);
		return;
	}
	// Walks the four corners and repeats the first one, because a polyline does not close itself.
	Vector<Point2> points = {
		rect.position,
		rect.position + Vector2(rect.size.x, 0),
		rect.position + rect.size,
		rect.position + Vector2(0, rect.size.y),
		rect.position,
	};
	Vector<Color> colors = { p_color };
	canvas_draw_rs()->canvas_item_add_polyline(canvas_item, points, colors, p_width, p_antialiased);
}

void CanvasItem::draw_circle(const Point2 &p_pos, float p_radius, const Color &p_color, bool p_filled, float p_width, bool p_antialiased) {
	CANVAS_ITEM_DRAWING_CHECK();
	if (p_filled) {
		if (double(p_width) != -1.0) {
			WARN_PRINT("The draw_circle() \"width\" argument has no effect when \"filled\" is \"true\".");
		}
		canvas_draw_rs()->canvas_item_add_circle(canvas_item, p_pos, p_radius, p_color, p_antialiased);
		return;
	}
	// Half of the width lies inside the radius, so the hole disappears once the width reaches the
	// diameter, not the radius. For radius 5 and width 10, the disc drawn instead has radius 10.
	if (double(p_width) >= 2.0 * double(p_radius)) {
		// The ring would close over its centre: one disc as large as its outer edge.
		canvas_draw_rs()->canvas_item_add_circle(canvas_item, p_pos, float(double(p_radius) + double(p_width) * 0.5), p_color, p_antialiased);
		return;
	}
	// A fixed number of segments whatever the radius, each spanning 5.625 degrees.
	constexpr int32_t segments = 64;
	const float step = float(Math_TAU / segments);
	Vector<Point2> points;
	points.resize(segments + 1);
	Point2 *w = points.ptrw();
	for (int32_t i = 0; i < segments; i++) {
		const float angle = float(i) * step;
		w[i] = Point2(p_pos.x + Math::cos(angle) * p_radius, p_pos.y + Math::sin(angle) * p_radius);
	}
	// Copies the first point instead of computing the angle at a full turn, so rounding cannot
	// leave a gap between the ends. This is why the array holds 65 points for 64 segments.
	w[segments] = w[0];
	Vector<Color> colors = { p_color };
	canvas_draw_rs()->canvas_item_add_polyline(canvas_item, points, colors, p_width, p_antialiased);
}

void CanvasItem::draw_texture(const Ref<Texture2D> &p_texture, const Point2 &p_pos, const Color &p_modulate) {
	CANVAS_ITEM_DRAWING_CHECK();
	// A null texture is refused here and in the next two methods because the texture records the
	// command itself, given the item's RID.
	ERR_FAIL_COND(p_texture.is_null());
	p_texture->draw(canvas_item, p_pos, p_modulate, false);
}

void CanvasItem::draw_texture_rect(const Ref<Texture2D> &p_texture, const Rect2 &p_rect, bool p_tile, const Color &p_modulate, bool p_transpose) {
	CANVAS_ITEM_DRAWING_CHECK();
	ERR_FAIL_COND(p_texture.is_null());
	p_texture->draw_rect(canvas_item, p_rect, p_tile, p_modulate, p_transpose);
}

void CanvasItem::draw_texture_rect_region(const Ref<Texture2D> &p_texture, const Rect2 &p_rect, const Rect2 &p_src_rect, const Color &p_modulate, bool p_transpose, bool p_clip_uv) {
	CANVAS_ITEM_DRAWING_CHECK();
	ERR_FAIL_COND(p_texture.is_null());
	p_texture->draw_rect_region(canvas_item, p_rect, p_src_rect, p_modulate, p_transpose, p_clip_uv);
}

// Sends the texture's RID straight to the server rather than letting the texture record itself.
// The range and scale come in as double and are narrowed to float for the server, and the outline
// becomes a whole number: 2.9 is sent as 2.
void CanvasItem::draw_msdf_texture_rect_region(const Ref<Texture2D> &p_texture, const Rect2 &p_rect, const Rect2 &p_src_rect, const Color &p_modulate, double p_outline, double p_pixel_range, double p_scale) {
	CANVAS_ITEM_DRAWING_CHECK();
	ERR_FAIL_COND(p_texture.is_null());
	// Truncated toward zero; a value beyond the 32-bit range is clamped before the cast.
	const int32_t outline = int32_t(CLAMP(p_outline, double(INT32_MIN), double(INT32_MAX)));
	canvas_draw_rs()->canvas_item_add_msdf_texture_rect_region(canvas_item, p_rect, p_texture->get_rid(), p_src_rect, p_modulate, outline, float(p_pixel_range), float(p_scale));
}

void CanvasItem::draw_lcd_texture_rect_region(const Ref<Texture2D> &p_texture, const Rect2 &p_rect, const Rect2 &p_src_rect, const Color &p_modulate) {
	CANVAS_ITEM_DRAWING_CHECK();
	ERR_FAIL_COND(p_texture.is_null());
	canvas_draw_rs()->canvas_item_add_lcd_texture_rect_region(canvas_item, p_rect, p_texture->get_rid(), p_src_rect, p_modulate);
}

void CanvasItem::draw_style_box(const Ref<StyleBox> &p_style_box, const Rect2 &p_rect) {
	CANVAS_ITEM_DRAWING_CHECK();
	ERR_FAIL_COND(p_style_box.is_null());
	// The Variants are named locals because args holds only their addresses, which must stay valid
	// until the call returns. The order is the item's RID, then the rectangle.
	const Variant item = canvas_item;
	const Variant rect = p_rect;
	const Variant *args[2] = { &item, &rect };
	canvas_draw_by_name(p_style_box.ptr(), "draw", args, 2);
}

void CanvasItem::draw_primitive(const Vector<Point2> &p_points, const Vector<Color> &p_colors, const Vector<Point2> &p_uvs, const Ref<Texture2D> &p_texture) {
	CANVAS_ITEM_DRAWING_CHECK();
	canvas_draw_rs()->canvas_item_add_primitive(canvas_item, p_points, p_colors, p_uvs, canvas_draw_rid(p_texture));
}

void CanvasItem::draw_polygon(const Vector<Point2> &p_points, const Vector<Color> &p_colors, const Vector<Point2> &p_uvs, const Ref<Texture2D> &p_texture) {
	CANVAS_ITEM_DRAWING_CHECK();
	// Null unless the texture is an AtlasTexture. One that has no atlas set takes the ordinary
	// path at the end, with its coordinates unchanged.
	const Ref<AtlasTexture> atlas = p_texture;
	if (atlas.is_valid() && atlas->get_atlas().is_valid()) {
		// Coordinates given for the whole atlas texture land on its region of the atlas.
		const Size2 atlas_size = atlas->get_atlas()->get_size();
		// Dividing by the atlas size turns the region from pixels into the 0 to 1 range. In a 100
		// by 100 atlas, a region at (50, 0) of size 50 by 50 gives min (0.5, 0) and max (1, 0.5).
		const Rect2 region = atlas->get_region();
		const Vector2 min = region.position / atlas_size;
		const Vector2 max = (region.position + region.size) / atlas_size;
		// Writing through ptrw() detaches this copy, so the caller's array keeps its own
		// coordinates.
		Vector<Point2> uvs = p_uvs;
		Point2 *w = uvs.ptrw();
		for (int32_t i = 0; i < uvs.size(); i++) {
			// Scales each coordinate into the region: with the numbers above, (0.5, 0.5) becomes
			// (0.75, 0.25). Since the result refers to the whole atlas, the atlas's RID must be
			// sent with it, not that of p_texture.
			w[i] = Point2(min.x + w[i].x * (max.x - min.x), min.y + w[i].y * (max.y - min.y));
		}
		canvas_draw_rs()->canvas_item_add_polygon(canvas_item, p_points, p_colors, uvs, atlas->get_atlas()->get_rid());
		return;
	}
	canvas_draw_rs()->canvas_item_add_polygon(canvas_item, p_points, p_colors, p_uvs, canvas_draw_rid(p_texture));
}

// Goes through draw_polygon, so the drawing check and the atlas remapping apply here too.
void CanvasItem::draw_colored_polygon(const Vector<Point2> &p_points, const Color &p_color, const Vector<Point2> &p_uvs, const Ref<Texture2D> &p_texture) {
	draw_polygon(p_points, Vector<Color>({ p_color }), p_uvs, p_texture);
}

// --- Text: the font shapes and records the glyphs ---

void CanvasItem::draw_string(const Ref<Font> &p_font, const Point2 &p_pos, const String &p_text, HorizontalAlignment p_alignment, float p_width, int32_t p_font_size, const Color &p_modulate, uint32_t p_jst_flags, TextServer::Direction p_direction, TextServer::Orientation p_orientation) const {
	CANVAS_ITEM_DRAWING_CHECK();
	ERR_FAIL_COND(p_font.is_null());
	// The item's RID takes the font's place in front, then this method's own parameters follow in
	// order. Enumerations are passed as integers, and the unsigned flags are widened to 64 bits so
	// that a high bit cannot turn them negative. The element count is repeated in the array, the
	// loop and the call, so all of them change together.
	const Variant values[] = { canvas_item, p_pos, p_text, int32_t(p_alignment), p_width, p_font_size, p_modulate, int64_t(p_jst_flags), int32_t(p_direction), int32_t(p_orientation) };
	const Variant *args[10];
	for (int32_t i = 0; i < 10; i++) {
		args[i] = &values[i];
	}
	canvas_draw_by_name(p_font.ptr(), "draw_string", args, 10);
}

void CanvasItem::draw_multiline_string(const Ref<Font> &p_font, const Point2 &p_pos, const String &p_text, HorizontalAlignment p_alignment, float p_width, int32_t p_font_size, int32_t p_max_lines, const Color &p_modulate, uint32_t p_brk_flags, uint32_t p_jst_flags, TextServer::Direction p_direction, TextServer::Orientation p_orientation) const {
	CANVAS_ITEM_DRAWING_CHECK();
	ERR_FAIL_COND(p_font.is_null());
	// The line limit follows the font size, and the break flags come before the justification
	// flags. Both flag sets are plain integers, so swapping them would go unnoticed by the call.
	const Variant values[] = { canvas_item, p_pos, p_text, int32_t(p_alignment), p_width, p_font_size, p_max_lines, p_modulate, int64_t(p_brk_flags), int64_t(p_jst_flags), int32_t(p_direction), int32_t(p_orientation) };
	const Variant *args[12];
	for (int32_t i = 0; i < 12; i++) {
		args[i] = &values[i];
	}
	canvas_draw_by_name(p_font.ptr(), "draw_multiline_string", args, 12);
}

void CanvasItem::draw_string_outline(const Ref<Font> &p_font, const Point2 &p_pos, const String &p_text, HorizontalAlignment p_alignment, float p_width, int32_t p_font_size, int32_t p_size, const Color &p_modulate, uint32_t p_jst_flags, TextServer::Direction p_direction, TextServer::Orientation p_orientation) const {
	CANVAS_ITEM_DRAWING_CHECK();
	ERR_FAIL_COND(p_font.is_null());
	// p_size, the outline size, sits right after p_font_size. Both are integers, and only their
	// position tells them apart.
	const Variant values[] = { canvas_item, p_pos, p_text, int32_t(p_alignment), p_width, p_font_size, p_size, p_modulate, int64_t(p_jst_flags), int32_t(p_direction), int32_t(p_orientation) };
	const Variant *args[11];
	for (int32_t i = 0; i < 11; i++) {
		args[i] = &values[i];
	}
	canvas_draw_by_name(p_font.ptr(), "draw_string_outline", args, 11);
}

void CanvasItem::draw_multiline_string_outline(const Ref<Font> &p_font, const Point2 &p_pos, const String &p_text, HorizontalAlignment p_alignment, float p_width, int32_t p_font_size, int32_t p_max_lines, int32_t p_size, const Color &p_modulate, uint32_t p_brk_flags, uint32_t p_jst_flags, TextServer::Direction p_direction, TextServer::Orientation p_orientation) const {
	CANVAS_ITEM_DRAWING_CHECK();
	ERR_FAIL_COND(p_font.is_null());
	// Three integers stand in a row here: font size, line limit, outline size. Their order must
	// match the font's method, as no type mismatch would reveal a swap.
	const Variant values[] = { canvas_item, p_pos, p_text, int32_t(p_alignment), p_width, p_font_size, p_max_lines, p_size, p_modulate, int64_t(p_brk_flags), int64_t(p_jst_flags), int32_t(p_direction), int32_t(p_orientation) };
	const Variant *args[13];
	for (int32_t i = 0; i < 13; i++) {
		args[i] = &values[i];
	}
	canvas_draw_by_name(p_font.ptr(), "draw_multiline_string_outline", args, 13);
}

void CanvasItem::draw_char(const Ref<Font> &p_font, const Point2 &p_pos, const String &p_char, int32_t p_font_size, const Color &p_modulate) const {
	CANVAS_ITEM_DRAWING_CHECK();
	// Exactly one character is accepted. An empty string is refused as well, which makes reading
	// p_char[0] below valid.
	ERR_FAIL_COND(p_char.length() != 1);
	ERR_FAIL_COND(p_font.is_null());
	// The font is given the character's code rather than a string: "A" is passed as 65.
	const Variant values[] = { canvas_item, p_pos, int64_t(p_char[0]), p_font_size, p_modulate };
	const Variant *args[5] = { &values[0], &values[1], &values[2], &values[3], &values[4] };
	canvas_draw_by_name(p_font.ptr(), "draw_char", args, 5);
}

void CanvasItem::draw_char_outline(const Ref<Font> &p_font, const Point2 &p_pos, const String &p_char, int32_t p_font_size, int32_t p_size, const Color &p_modulate) const {
	CANVAS_ITEM_DRAWING_CHECK();
	ERR_FAIL_COND(p_char.length() != 1);
	ERR_FAIL_COND(p_font.is_null());
	const Variant values[] = { canvas_item, p_pos, int64_t(p_char[0]), p_font_size, p_size, p_modulate };
	const Variant *args[6] = { &values[0], &values[1], &values[2], &values[3], &values[4], &values[5] };
	canvas_draw_by_name(p_font.ptr(), "draw_char_outline", args, 6);
}

// --- Meshes: recorded whenever called ---

void CanvasItem::draw_mesh(const Ref<Mesh> &p_mesh, const Ref<Texture2D> &p_texture, const Transform2D &p_transform, const Color &p_modulate) {
	// The mesh is required because its RID is read on the next line; the texture may be null.
	ERR_FAIL_COND(p_mesh.is_null());
	canvas_draw_rs()->canvas_item_add_mesh(canvas_item, p_mesh->get_rid(), p_transform, p_modulate, canvas_draw_rid(p_texture));
}

void CanvasItem::draw_multimesh(const Ref<MultiMesh> &p_multimesh, const Ref<Texture2D> &p_texture) {
	ERR_FAIL_COND(p_multimesh.is_null());
	canvas_draw_rs()->canvas_item_add_multimesh(canvas_item, p_multimesh->get_rid(), canvas_draw_rid(p_texture));
}

// --- Transforms and animation slices of the later commands ---

void CanvasItem::draw_set_transform(const Point2 &p_offset, float p_rot, const Size2 &p_scale) {
	CANVAS_ITEM_DRAWING_CHECK();
	// Rotation first, then scaling along the item's own axes.
	Transform2D xform;
	// The horizontal scale multiplies the x parts of both axes and the vertical scale the y parts,
	// so scaling acts after rotation. With a quarter turn and scale (2, 1), the point (1, 0) goes
	// to (0, 1) and (0, 1) to (-2, 0). Scaling before rotating would send (1, 0) to (0, 2)
	// instead.
	xform.columns[0] = Vector2(Math::cos(p_rot) * p_scale.x, Math::sin(p_rot) * p_scale.y);
	xform.columns[1] = Vector2(-Math::sin(p_rot) * p_scale.x, Math::cos(p_rot) * p_scale.y);
	// The offset is neither rotated nor scaled. The whole matrix comes from the arguments alone,
	// so nothing carries over from an earlier call.
	xform.columns[2] = p_offset;
	canvas_draw_rs()->canvas_item_add_set_transform(canvas_item, xform);
}

void CanvasItem::draw_set_transform_matrix(const Transform2D &p_matrix) {
	CANVAS_ITEM_DRAWING_CHECK();
	canvas_draw_rs()->canvas_item_add_set_transform(canvas_item, p_matrix);
}

// Affects the commands recorded after it, so it has to be called before the drawing it should
// limit in time.
void CanvasItem::draw_animation_slice(double p_animation_length, double p_slice_begin, double p_slice_end, double p_offset) {
	CANVAS_ITEM_DRAWING_CHECK();
	canvas_draw_rs()->canvas_item_add_animation_slice(canvas_item, p_animation_length, p_slice_begin, p_slice_end, p_offset);
}

// Ends a slice by recording another one. With length 1 the local time stays between 0 and 1, below
// the end value of 2.
void CanvasItem::draw_end_animation() {
	CANVAS_ITEM_DRAWING_CHECK();
	// A slice that holds every local time: the commands after it always draw.
	canvas_draw_rs()->canvas_item_add_animation_slice(canvas_item, 1, 0, 2, 0);
}

// --- Older argument lists ---

void CanvasItem::_draw_circle_bind_compat(const Point2 &p_pos, float p_radius, const Color &p_color) {
	// Passing -1.0 as the width matters: any other value would make the filled branch print its
	// warning on each call.
	draw_circle(p_pos, p_radius, p_color, true, -1.0, false);
}

// Keeps the caller's fill flag and width, so the width warning and the wide outline case work as
// in the current form.
void CanvasItem::_draw_rect_bind_compat(const Rect2 &p_rect, const Color &p_color, bool p_filled, float p_width) {
	draw_rect(p_rect, p_color, p_filled, p_width, false);
}

// Alignment is still the caller's choice here; only antialiasing is fixed to off.
void CanvasItem::_draw_dashed_line_bind_compat(const Point2 &p_from, const Point2 &p_to, const Color &p_color, float p_width, float p_dash, bool p_aligned) {
	draw_dashed_line(p_from, p_to, p_color, p_width, p_dash, p_aligned, false);
}

void CanvasItem::_draw_multiline_bind_compat(const Vector<Point2> &p_points, const Color &p_color, float p_width) {
	draw_multiline(p_points, p_color, p_width, false);
}

void CanvasItem::_draw_multiline_colors_bind_compat(const Vector<Point2> &p_points, const Vector<Color> &p_colors, float p_width) {
	draw_multiline_colors(p_points, p_colors, p_width, false);
}

#undef CANVAS_ITEM_DRAWING_CHECK
