// Drawing commands: what each records into the server item during a redraw, the shapes they
// compute, and their refusals.

#include "scene/resources/atlas_texture.h"
#include "scene/resources/font.h"
#include "scene/resources/mesh.h"
#include "scene/resources/style_box.h"
#include "tests/scene/main/canvas_item_test_helpers.h"

namespace {
// A texture of a fixed size whose server RID a test chooses.
class CanvasDrawSizedTexture : public Texture2D {
	VXCLASS(CanvasDrawSizedTexture, Texture2D);

public:
	Size2 size;
	// The number never shows in the expected logs, which name RIDs in the order they first appear:
	// 77 is printed as rid2 in the texture rows, but as rid3 in the mesh row, where the mesh's own
	// RID comes ahead of it.
	RID rid;
	int32_t get_width() const override { return int32_t(size.x); }
	int32_t get_height() const override { return int32_t(size.y); }
	RID get_rid() const override { return rid; }
};

struct CanvasDrawCase {
	const char *name;
	std::function<void(TestItem *)> draw;
	const char *recorded; // The calls after the redraw's canvas_item_clear.
};

const char *const canvas_draw_only_text = "Drawing is only allowed inside this node's `_draw()`, functions connected to its `draw` signal, or when it receives NOTIFICATION_DRAW.";
} // namespace

// Every row gets a redraw of its own, and the whole log of that redraw is compared, so a changed
// argument or an extra server call fails the row.
TEST_F(CanvasItemTest, EveryCommandRecordsItsServerCallWithItsArguments) {
	ClassDB::register_class<CanvasDrawSizedTexture>();
	TestItem *a = item("a", vp);
	Ref<CanvasDrawSizedTexture> texture;
	texture.instantiate();
	texture->size = Size2(8, 4);
	texture->rid = RID::from_uint64(77);
	Ref<Mesh> mesh;
	mesh.instantiate();
	Ref<MultiMesh> multimesh;
	multimesh.instantiate();
	const Color red(1, 0, 0);
	const Vector<Vector2> pair = { Vector2(0, 0), Vector2(1, 1) };

	// Rect2(10, 10, -4, -6) starts at (6, 4), from 10 - 4 and 10 - 6, once its size is made
	// positive. An outline of width 3 on a 10 by 3 rect leaves no hole, so it becomes one rect
	// grown by 1.5 on each side, 13 by 6. Width 2 is below the shorter side and gives five points,
	// the first repeated to close the loop. A circle of radius 10 with width 20 reaches its
	// centre, so a disc of radius 10 + 20 / 2 = 20 replaces the ring.
	const CanvasDrawCase cases[] = {
		{ "line", [&](TestItem *p) { p->draw_line(Vector2(1, 2), Vector2(3, 4), red, 2.0, true); },
				"canvas_item_add_line(rid1, (1.0, 2.0), (3.0, 4.0), (1.0, 0.0, 0.0, 1.0), 2.0, true)\n" },
		{ "polyline: one colour for all points", [&](TestItem *p) { p->draw_polyline(pair, red, -1.0, false); },
				"canvas_item_add_polyline(rid1, [(0.0, 0.0), (1.0, 1.0)], [(1.0, 0.0, 0.0, 1.0)], -1.0, false)\n" },
		{ "polyline colours unchanged", [&](TestItem *p) { p->draw_polyline_colors(pair, { red, red }, 3.0, true); },
				"canvas_item_add_polyline(rid1, [(0.0, 0.0), (1.0, 1.0)], [(1.0, 0.0, 0.0, 1.0), (1.0, 0.0, 0.0, 1.0)], 3.0, true)\n" },
		{ "multiline", [&](TestItem *p) { p->draw_multiline(pair, red, 1.0, false); },
				"canvas_item_add_multiline(rid1, [(0.0, 0.0), (1.0, 1.0)], [(1.0, 0.0, 0.0, 1.0)], 1.0, false)\n" },
		{ "multiline colours", [&](TestItem *p) { p->draw_multiline_colors(pair, { red }, -1.0, true); },
				"canvas_item_add_multiline(rid1, [(0.0, 0.0), (1.0, 1.0)], [(1.0, 0.0, 0.0, 1.0)], -1.0, true)\n" },
		{ "negative rect is normalised", [&](TestItem *p) { p->draw_rect(Rect2(10, 10, -4, -6), red); },
				"canvas_item_add_rect(rid1, [P: (6.0, 4.0), S: (4.0, 6.0)], (1.0, 0.0, 0.0, 1.0), false)\n" },
		{ "outline as wide as the rect is one filled rect", [&](TestItem *p) { p->draw_rect(Rect2(0, 0, 10, 3), red, false, 3.0); },
				"canvas_item_add_rect(rid1, [P: (-1.5, -1.5), S: (13.0, 6.0)], (1.0, 0.0, 0.0, 1.0), false)\n" },
		{ "thin outline is a closed polyline", [&](TestItem *p) { p->draw_rect(Rect2(0, 0, 10, 3), red, false, 2.0); },
				"canvas_item_add_polyline(rid1, [(0.0, 0.0), (10.0, 0.0), (10.0, 3.0), (0.0, 3.0), (0.0, 0.0)], [(1.0, 0.0, 0.0, 1.0)], 2.0, false)\n" },
		{ "filled circle", [&](TestItem *p) { p->draw_circle(Vector2(1, 1), 5, red, true, -1.0, true); },
				"canvas_item_add_circle(rid1, (1.0, 1.0), 5.0, (1.0, 0.0, 0.0, 1.0), true)\n" },
		{ "ring closing over its centre is a disc", [&](TestItem *p) { p->draw_circle(Vector2(), 10, red, false, 20); },
				"canvas_item_add_circle(rid1, (0.0, 0.0), 20.0, (1.0, 0.0, 0.0, 1.0), false)\n" },
		{ "texture", [&](TestItem *p) { p->draw_texture(texture, Vector2(1, 2), red); },
				"canvas_item_add_texture_rect(rid1, [P: (1.0, 2.0), S: (8.0, 4.0)], rid2, false, (1.0, 0.0, 0.0, 1.0), false)\n" },
		{ "texture rect", [&](TestItem *p) { p->draw_texture_rect(texture, Rect2(0, 0, 2, 2), true, red, true); },
				"canvas_item_add_texture_rect(rid1, [P: (0.0, 0.0), S: (2.0, 2.0)], rid2, true, (1.0, 0.0, 0.0, 1.0), true)\n" },
		{ "texture region", [&](TestItem *p) { p->draw_texture_rect_region(texture, Rect2(0, 0, 2, 2), Rect2(1, 1, 1, 1), red, false, false); },
				"canvas_item_add_texture_rect_region(rid1, [P: (0.0, 0.0), S: (2.0, 2.0)], rid2, [P: (1.0, 1.0), S: (1.0, 1.0)], (1.0, 0.0, 0.0, 1.0), false, false)\n" },
		{ "msdf outline truncated toward zero", [&](TestItem *p) { p->draw_msdf_texture_rect_region(texture, Rect2(), Rect2(), red, -2.9, 4.0, 0.5); },
				"canvas_item_add_msdf_texture_rect_region(rid1, [P: (0.0, 0.0), S: (0.0, 0.0)], rid2, [P: (0.0, 0.0), S: (0.0, 0.0)], (1.0, 0.0, 0.0, 1.0), -2, 4.0, 0.5)\n" },
		{ "lcd region", [&](TestItem *p) { p->draw_lcd_texture_rect_region(texture, Rect2(), Rect2(), red); },
				"canvas_item_add_lcd_texture_rect_region(rid1, [P: (0.0, 0.0), S: (0.0, 0.0)], rid2, [P: (0.0, 0.0), S: (0.0, 0.0)], (1.0, 0.0, 0.0, 1.0))\n" },
		{ "primitive", [&](TestItem *p) { p->draw_primitive(pair, { red }, pair, texture); },
				"canvas_item_add_primitive(rid1, [(0.0, 0.0), (1.0, 1.0)], [(1.0, 0.0, 0.0, 1.0)], [(0.0, 0.0), (1.0, 1.0)], rid2)\n" },
		{ "coloured polygon without texture", [&](TestItem *p) { p->draw_colored_polygon(pair, red, Vector<Vector2>(), Ref<Texture2D>()); },
				"canvas_item_add_polygon(rid1, [(0.0, 0.0), (1.0, 1.0)], [(1.0, 0.0, 0.0, 1.0)], [], rid-null)\n" },
		{ "mesh", [&](TestItem *p) { p->draw_mesh(mesh, texture, Transform2D(), red); },
				"canvas_item_add_mesh(rid1, rid2, [X: (1.0, 0.0), Y: (0.0, 1.0), O: (0.0, 0.0)], (1.0, 0.0, 0.0, 1.0), rid3)\n" },
		{ "multimesh", [&](TestItem *p) { p->draw_multimesh(multimesh, Ref<Texture2D>()); },
				"canvas_item_add_multimesh(rid1, rid2, rid-null)\n" },
		// (1, 0) maps to (5, 1) and (0, 1) to (3, 0): rotation first, then scaling.
		{ "transform: rotation then scale", [&](TestItem *p) { p->draw_set_transform(Vector2(5, 0), Math_PI / 2, Vector2(2, 1)); },
				"canvas_item_add_set_transform(rid1, [X: (-0.0, 1.0), Y: (-2.0, -0.0), O: (5.0, 0.0)])\n" },
		{ "transform matrix", [&](TestItem *p) { p->draw_set_transform_matrix(Transform2D(0.0, Vector2(1, 2))); },
				"canvas_item_add_set_transform(rid1, [X: (1.0, 0.0), Y: (0.0, 1.0), O: (1.0, 2.0)])\n" },
		{ "animation slice", [&](TestItem *p) { p->draw_animation_slice(4.0, 1.0, 2.0, 0.5); },
				"canvas_item_add_animation_slice(rid1, 4.0, 1.0, 2.0, 0.5)\n" },
		{ "end of animation", [&](TestItem *p) { p->draw_end_animation(); },
				"canvas_item_add_animation_slice(rid1, 1.0, 0.0, 2.0, 0.0)\n" },
	};
	// One item serves all rows. The clear that opens each redraw is expected in front of every
	// row's text, and it is also where the item takes the name rid1.
	for (const CanvasDrawCase &c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(draw_calls(a, c.draw), std::string("canvas_item_clear(rid1)\n") + c.recorded);
	}
}

// The drawing flag holds only while a redraw runs, so commands called straight from the test must
// report and send nothing. Mesh drawing has no such check and reaches the server here too.
TEST_F(CanvasItemTest, CommandsOutsideARedrawAreRefusedButMeshesRecord) {
	TestItem *a = item("a", vp);
	// Finishes the pending work of the new item and drops its calls, so the empty log below speaks
	// for the refused commands alone.
	flush();
	forget_calls();
	ErrorCapture capture;
	a->draw_texture(Ref<Texture2D>(), Vector2()); // The drawing check comes first.
	a->draw_line(Vector2(), Vector2(1, 1), Color());
	a->draw_arc(Vector2(), 1, 0, 1, 4, Color()); // Reported by the polyline it ends in.
	// An assertion and not an expectation, because reports()[2] below would read past the end if
	// fewer reports had come in.
	ASSERT_EQ(capture.count(), 3u);
	for (const CapturedReport &report : capture.reports()) {
		EXPECT_EQ(report.error, "Condition \"!drawing\" is true.");
		EXPECT_EQ(report.message, canvas_draw_only_text);
	}
	EXPECT_EQ(capture.reports()[2].function, "draw_polyline");
	EXPECT_EQ(calls(), "");

	Ref<Mesh> mesh;
	mesh.instantiate();
	a->draw_mesh(mesh, Ref<Texture2D>());
	EXPECT_TRUE(has_call(calls(), "canvas_item_add_mesh"));
}

// The calls are made inside a redraw, so the drawing check passes and the single report has to
// come from the argument check. The log then holds just the opening clear, which shows that the
// check comes before anything is sent.
TEST_F(CanvasItemTest, ArgumentChecksReportAndRecordNothing) {
	TestItem *a = item("a", vp);
	struct Refusal {
		std::function<void(TestItem *)> draw;
		const char *error;
	};
	// Both draw_char rows pass a null font as well, yet expect the length error: the length is
	// tested before the font. One passes two characters and the other none, the two sides of the
	// required single one. A dash of exactly 0.0 is refused along with negative ones, as it would
	// never advance along the line.
	const Refusal refusals[] = {
		{ [](TestItem *p) { p->draw_dashed_line(Vector2(), Vector2(1, 0), Color(), -1.0, 0.0); }, "Condition \"p_dash <= 0.0\" is true." },
		{ [](TestItem *p) { p->draw_texture(Ref<Texture2D>(), Vector2()); }, "Condition \"p_texture.is_null()\" is true." },
		{ [](TestItem *p) { p->draw_style_box(Ref<StyleBox>(), Rect2()); }, "Condition \"p_style_box.is_null()\" is true." },
		{ [](TestItem *p) { p->draw_string(Ref<Font>(), Vector2(), "x"); }, "Condition \"p_font.is_null()\" is true." },
		{ [](TestItem *p) { p->draw_char(Ref<Font>(), Vector2(), "ab"); }, "Condition \"p_char.length() != 1\" is true." },
		{ [](TestItem *p) { p->draw_char_outline(Ref<Font>(), Vector2(), ""); }, "Condition \"p_char.length() != 1\" is true." },
		{ [](TestItem *p) { p->draw_mesh(Ref<Mesh>(), Ref<Texture2D>()); }, "Condition \"p_mesh.is_null()\" is true." },
		{ [](TestItem *p) { p->draw_multimesh(Ref<MultiMesh>(), Ref<Texture2D>()); }, "Condition \"p_multimesh.is_null()\" is true." },
	};
	for (const Refusal &r : refusals) {
		SCOPED_TRACE(r.error);
		ErrorCapture capture;
		EXPECT_EQ(draw_calls(a, r.draw), "canvas_item_clear(rid1)\n");
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, r.error);
	}
}

// A filled shape has no outline for the width to apply to, so the widths 2.0 and 5.0 earn a
// warning. The value -1.0 means that none was given and stays quiet.
TEST_F(CanvasItemTest, FilledShapesWarnAboutAWidthButStillDraw) {
	TestItem *a = item("a", vp);
	ErrorCapture capture;
	draw_calls(a, [](TestItem *p) { p->draw_rect(Rect2(0, 0, 1, 1), Color(), true, 2.0); });
	EXPECT_EQ(capture.last().error, "The draw_rect() \"width\" argument has no effect when \"filled\" is \"true\".");
	EXPECT_EQ(capture.last().type, REPORT_WARNING);
	draw_calls(a, [](TestItem *p) { p->draw_circle(Vector2(), 1, Color(), true, 5.0); });
	EXPECT_EQ(capture.last().error, "The draw_circle() \"width\" argument has no effect when \"filled\" is \"true\".");
	// Starts the count again from zero, so the final check covers the two calls below and not the
	// warnings above.
	capture.clear();
	// The older three-argument circle never warns and never antialiases.
	EXPECT_EQ(draw_calls(a, [](TestItem *p) { p->_draw_circle_bind_compat(Vector2(), 1, Color()); }),
			"canvas_item_clear(rid1)\ncanvas_item_add_circle(rid1, (0.0, 0.0), 1.0, (0.0, 0.0, 0.0, 1.0), false)\n");
	draw_calls(a, [](TestItem *p) { p->draw_rect(Rect2(0, 0, 1, 1), Color(), true, -1.0); });
	EXPECT_EQ(capture.count(), 0u);
}

// The two ends of a dash are neighbours in the recorded array, so four points make two dashes,
// with the gap between the second point and the third.
TEST_F(CanvasItemTest, DashedLinesSplitIntoDashes) {
	TestItem *a = item("a", vp);
	struct Dashes {
		float dash;
		bool aligned;
		Vector2 to;
		const char *recorded;
	};
	// The lines are 10 long, except for the last. Aligned with dash 3, the gap keeps its 3 and the
	// other 7 is shared by the end dashes, 3.5 each; with dash 4 the gap is 4 and the ends are cut
	// to 3. Unaligned, whole dashes run from the start, 0 to 3 and 6 to 9, and the last unit stays
	// empty. A dash of 10 just fits as a single dash. A dash of 11 is longer than the line, and a
	// line of no length has no direction, so both become a plain line.
	const Dashes cases[] = {
		{ 3, true, Vector2(10, 0), "canvas_item_add_multiline(rid1, [(0.0, 0.0), (3.5, 0.0), (6.5, 0.0), (10.0, 0.0)], [(1.0, 1.0, 1.0, 1.0)], -1.0, false)\n" },
		{ 3, false, Vector2(10, 0), "canvas_item_add_multiline(rid1, [(0.0, 0.0), (3.0, 0.0), (6.0, 0.0), (9.0, 0.0)], [(1.0, 1.0, 1.0, 1.0)], -1.0, false)\n" },
		{ 4, true, Vector2(10, 0), "canvas_item_add_multiline(rid1, [(0.0, 0.0), (3.0, 0.0), (7.0, 0.0), (10.0, 0.0)], [(1.0, 1.0, 1.0, 1.0)], -1.0, false)\n" },
		{ 10, true, Vector2(10, 0), "canvas_item_add_multiline(rid1, [(0.0, 0.0), (10.0, 0.0)], [(1.0, 1.0, 1.0, 1.0)], -1.0, false)\n" },
		{ 11, true, Vector2(10, 0), "canvas_item_add_line(rid1, (0.0, 0.0), (10.0, 0.0), (1.0, 1.0, 1.0, 1.0), -1.0, false)\n" },
		{ 1, true, Vector2(), "canvas_item_add_line(rid1, (0.0, 0.0), (0.0, 0.0), (1.0, 1.0, 1.0, 1.0), -1.0, false)\n" },
	};
	for (const Dashes &c : cases) {
		SCOPED_TRACE(std::to_string(c.dash) + (c.aligned ? " aligned" : ""));
		EXPECT_EQ(draw_calls(a, [&](TestItem *p) { p->draw_dashed_line(Vector2(), c.to, Color(1, 1, 1), -1.0, c.dash, c.aligned); }),
				std::string("canvas_item_clear(rid1)\n") + c.recorded);
	}
	// A dash tiny against the line would need an unbounded point array: refused.
	ErrorCapture capture;
	// 1e9 / 1e-3 is about 1e12 steps, more than a 32-bit count can hold. Only the clear is
	// recorded, so there is no fallback to a plain line as there is for an overlong dash.
	EXPECT_EQ(draw_calls(a, [](TestItem *p) { p->draw_dashed_line(Vector2(), Vector2(1e9, 0), Color(), -1.0, 1e-3f); }), "canvas_item_clear(rid1)\n");
	EXPECT_EQ(capture.count(), 1u);
}

TEST_F(CanvasItemTest, CirclesAndArcsComputeTheirPoints) {
	TestItem *a = item("a", vp);
	const Vector2 center(100, 50);
	// 19.9 stays just under the 20 at which a ring of radius 10 closes over its centre, so this is
	// still an outline with points to inspect.
	const std::string outline = draw_calls(a, [&](TestItem *p) { p->draw_circle(center, 10, Color(), false, 19.9f); });
	// 65 points, the last equal to the first; point 16 at a quarter turn.
	const size_t open = outline.find('[');
	const size_t close = outline.find(']');
	const std::string points = outline.substr(open + 1, close - open - 1);
	EXPECT_EQ(std::count(points.begin(), points.end(), '('), 65);
	// Angle zero lies on the positive x axis: 100 + 10 = 110, with y left at 50.
	EXPECT_EQ(points.substr(0, points.find(')') + 1), "(110.0, 50.0)");
	EXPECT_EQ(points.substr(points.rfind('(')), "(110.0, 50.0)");

	// From 0 to -pi in three points: 0, -pi/2, -pi.
	EXPECT_EQ(draw_calls(a, [](TestItem *p) { p->draw_arc(Vector2(), 1, 0, -Math_PI, 3, Color(1, 1, 1)); }),
			"canvas_item_clear(rid1)\ncanvas_item_add_polyline(rid1, [(1.0, 0.0), (-0.0, -1.0), (-1.0, 0.0)], [(1.0, 1.0, 1.0, 1.0)], -1.0, false)\n");
	// A sweep beyond a full turn is clamped: first and last points coincide.
	const std::string turn = draw_calls(a, [](TestItem *p) { p->draw_arc(Vector2(), 1, 0, 3 * Math_PI, 5, Color(1, 1, 1)); });
	EXPECT_NE(turn.find("[(1.0, 0.0), (-0.0, 1.0), (-1.0, -0.0), (0.0, -1.0), (1.0, 0.0)]"), std::string::npos) << turn;
}

TEST_F(CanvasItemTest, PolygonsMapCoordinatesOntoTheAtlasRegion) {
	ClassDB::register_class<CanvasDrawSizedTexture>();
	TestItem *a = item("a", vp);
	Ref<CanvasDrawSizedTexture> sheet;
	sheet.instantiate();
	sheet->size = Size2(128, 64);
	sheet->rid = RID::from_uint64(5);
	Ref<AtlasTexture> atlas;
	atlas.instantiate();
	atlas->set_atlas(sheet);
	// This is the right half of the 128 wide sheet: u becomes (64 + 64 * u) / 128, so 0 turns into
	// 0.5 and 1 stays 1. The region spans the full height of 64, which leaves v as it was.
	atlas->set_region(Rect2(64, 0, 64, 64));
	// Serves as points and as coordinates in both calls. The points must come through untouched,
	// so a difference between the two arrays is due to the mapping alone.
	const Vector<Vector2> uvs = { Vector2(0, 0), Vector2(1, 1) };
	EXPECT_EQ(draw_calls(a, [&](TestItem *p) { p->draw_polygon(uvs, { Color() }, uvs, atlas); }),
			"canvas_item_clear(rid1)\ncanvas_item_add_polygon(rid1, [(0.0, 0.0), (1.0, 1.0)], [(0.0, 0.0, 0.0, 1.0)], [(0.5, 0.0), (1.0, 1.0)], rid2)\n");
	// Primitives pass their coordinates unchanged.
	EXPECT_EQ(draw_calls(a, [&](TestItem *p) { p->draw_primitive(uvs, { Color() }, uvs, atlas); }),
			"canvas_item_clear(rid1)\ncanvas_item_add_primitive(rid1, [(0.0, 0.0), (1.0, 1.0)], [(0.0, 0.0, 0.0, 1.0)], [(0.0, 0.0), (1.0, 1.0)], rid2)\n");
}
