#pragma once
// The dummy renderer's canvas side: accepts every call and draws nothing. Being a canvas
// renderer, it takes the canvas-renderer singleton while it lives.

#include "servers/rendering/renderer_canvas_render.h"

class RasterizerCanvasDummy : public RendererCanvasRender {
public:
	PolygonID request_polygon(const Vector<int> &, const Vector<Point2> &, const Vector<Color> &, const Vector<Point2> & = Vector<Point2>(), const Vector<int> & = Vector<int>(), const Vector<float> & = Vector<float>()) override { return 0; }
	void free_polygon(PolygonID) override {}

	RID light_create() override { return RID(); }
	void light_set_texture(RID, RID) override {}
	void light_set_use_shadow(RID, bool) override {}
	RID occluder_polygon_create() override { return RID(); }
	void occluder_polygon_set_shape(RID, const Vector<Vector2> &, bool) override {}
	void set_shadow_texture_size(int) override {}
	// Nothing was made, so anything may be let go.
	bool free(RID) override { return true; }

	void set_debug_redraw(bool, double, const Color &) override {}
	uint32_t get_pipeline_compilations(int32_t) override { return 0; }
};
