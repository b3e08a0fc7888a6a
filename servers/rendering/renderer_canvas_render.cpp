// The canvas renderer's singleton slot.

#include "servers/rendering/renderer_canvas_render.h"

#include "core/os/error_macros.h"

RendererCanvasRender *RendererCanvasRender::singleton = nullptr;

RendererCanvasRender::RendererCanvasRender() {
	ERR_FAIL_COND_MSG(singleton != nullptr, "A RendererCanvasRender singleton already exists.");
	singleton = this;
}

// Only the singleton clears the slot, so a refused second renderer leaves the first one
// reachable.
RendererCanvasRender::~RendererCanvasRender() {
	if (singleton == this) {
		singleton = nullptr;
	}
}
