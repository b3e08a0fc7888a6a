#pragma once
// RendererCanvasRender: the 2D side of a renderer. There is one at a time, reachable as the
// singleton while it lives; a second one made while the first lives is refused as the
// singleton (reported) and never clears the first one's place when it goes.
//
// This is the part of the interface that the dummy renderer answers today; the canvas
// drawing calls join it with the rendering server's canvas.

#include "core/math/color.h"
#include "core/math/vector2.h"
#include "core/templates/rid.h"
#include "core/templates/vector.h"

class RendererCanvasRender {
	static RendererCanvasRender *singleton;

public:
	typedef uint64_t PolygonID;

	static RendererCanvasRender *get_singleton() { return singleton; }

	virtual PolygonID request_polygon(const Vector<int> &p_indices, const Vector<Point2> &p_points, const Vector<Color> &p_colors, const Vector<Point2> &p_uvs = Vector<Point2>(), const Vector<int> &p_bones = Vector<int>(), const Vector<float> &p_weights = Vector<float>()) = 0;
	virtual void free_polygon(PolygonID p_polygon) = 0;

	virtual RID light_create() = 0;
	virtual void light_set_texture(RID p_rid, RID p_texture) = 0;
	virtual void light_set_use_shadow(RID p_rid, bool p_enable) = 0;
	virtual RID occluder_polygon_create() = 0;
	virtual void occluder_polygon_set_shape(RID p_occluder, const Vector<Vector2> &p_points, bool p_closed) = 0;
	virtual void set_shadow_texture_size(int p_size) = 0;
	virtual bool free(RID p_rid) = 0;

	virtual void set_debug_redraw(bool p_enabled, double p_time, const Color &p_color) = 0;
	// Pipelines compiled so far for one source (RenderingServer::PipelineSource).
	virtual uint32_t get_pipeline_compilations(int32_t p_source) = 0;
	// Once per frame, after the viewports were drawn.
	virtual void update() {}

	RendererCanvasRender();
	virtual ~RendererCanvasRender();
};
