#pragma once
// RendererViewport: the viewport renderer: viewports, their render targets, the canvases and cameras attached to them, and the drawing of every active viewport once per frame.
//
// The operations the rendering server forwards here are declared from the command tables
// (renderer_target_rows.h); what the front end calls besides them is declared by hand.
// The renderer's own implementation (or a stand-in) derives from this class.

#include "servers/rendering_server.h"

class RendererViewport {
public:
#define VEXON_RS_TARGET_SELF viewport
#include "servers/rendering/renderer_target_rows.h"

	virtual ~RendererViewport() {}
};
