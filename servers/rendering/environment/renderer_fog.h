#pragma once
// RendererFog: fog volumes.
//
// The operations the rendering server forwards here are declared from the command tables
// (renderer_target_rows.h); what the front end calls besides them is declared by hand.
// The renderer's own implementation (or a stand-in) derives from this class.

#include "servers/rendering_server.h"

class RendererFog {
public:
#define VEXON_RS_TARGET_SELF fog
#include "servers/rendering/renderer_target_rows.h"

	virtual ~RendererFog() {}
};
