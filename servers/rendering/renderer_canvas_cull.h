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

	virtual ~RendererCanvasCull() {}
};
