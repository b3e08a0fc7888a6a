#pragma once
// RendererLightStorage: the light storage: lights, reflection probes, light maps and shadow atlases.
//
// The operations the rendering server forwards here are declared from the command tables
// (renderer_target_rows.h); what the front end calls besides them is declared by hand.
// The renderer's own implementation (or a stand-in) derives from this class.

#include "servers/rendering_server.h"

class RendererLightStorage {
public:
#define VEXON_RS_TARGET_SELF light_storage
#include "servers/rendering/renderer_target_rows.h"

	virtual ~RendererLightStorage() {}
};
