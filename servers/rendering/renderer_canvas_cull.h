#pragma once
// RendererCanvasCull: the canvas renderer: canvases, canvas items and their drawing commands, 2D lights and occluders. It culls and orders the items of each canvas and hands them to the canvas render back end.
//
// The operations the rendering server forwards here are declared from the command tables
// (renderer_target_rows.h); what the front end calls besides them is declared by hand.
// The renderer's own implementation (or a stand-in) derives from this class.

#include "servers/rendering_server.h"

class RendererCanvasCull {
public:
#define VEXON_RS_TARGET_SELF canvas
#include "servers/rendering/renderer_target_rows.h"

	// What the rendering server's frame, free and interpolation calls ask besides the rows;
	// a renderer without the part in question keeps the neutral answers here.

	// Once per frame, before the viewports are drawn.
	virtual void update() {}
	// After the frame: calls the enter and exit callables of the visibility notifiers.
	virtual void update_visibility_notifiers() {}
	// True when the RID was the canvas renderer's (canvas, item, light, occluder) and is
	// freed now.
	virtual bool free(RID) { return false; }
	// Reports the canvas handles still allocated; called once, before deletion.
	virtual void finalize() {}
	virtual Rect2 _debug_canvas_item_get_rect(RID) { return Rect2(); }
	virtual void set_physics_interpolation_enabled(bool) {}
	virtual bool is_physics_interpolation_enabled() const { return false; }
	// Advances the interpolation state by one physics step; called only while enabled.
	virtual void update_interpolation_tick() {}

	virtual ~RendererCanvasCull() {}
};
