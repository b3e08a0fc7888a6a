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

	// What the rendering server's frame, free and queries ask besides the rows;
	// a renderer without the part in question keeps the neutral answers here.

	// Draws every active viewport, once per frame.
	virtual void draw_viewports(bool) {}
	// The counts of the last drawn frame.
	virtual int32_t get_total_objects_drawn() const { return 0; }
	virtual int32_t get_total_primitives_drawn() const { return 0; }
	virtual int32_t get_total_draw_calls_used() const { return 0; }
	// A captured timestamp whose name begins with "vp_": the viewport's measured times.
	virtual void handle_timestamp(const String & /*p_timestamp*/, uint64_t /*p_cpu_time*/, uint64_t /*p_gpu_time*/) {}
	// True when the RID was a viewport and is freed now.
	virtual bool free(RID) { return false; }
	// Passes the mode on to the display server's window, on the server thread.
	virtual void set_window_vsync_mode(DisplayServer::VSyncMode, DisplayServer::WindowID) {}

	virtual ~RendererViewport() {}
};
