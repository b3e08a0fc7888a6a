#pragma once
// RendererGI: global illumination: voxel GI data and the signed-distance-field GI state.
//
// The operations the rendering server forwards here are declared from the command tables
// (renderer_target_rows.h); what the front end calls besides them is declared by hand.
// The renderer's own implementation (or a stand-in) derives from this class.

#include "servers/rendering_server.h"

class RendererGI {
public:
#define VEXON_RS_TARGET_SELF gi
#include "servers/rendering/renderer_target_rows.h"

	virtual ~RendererGI() {}
};
