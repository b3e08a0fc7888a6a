#pragma once
// RendererMaterialStorage: the material storage: shaders, materials and the global shader parameters.
//
// The operations the rendering server forwards here are declared from the command tables
// (renderer_target_rows.h); what the front end calls besides them is declared by hand.
// The renderer's own implementation (or a stand-in) derives from this class.

#include "servers/rendering_server.h"

class RendererMaterialStorage {
public:
#define VEXON_RS_TARGET_SELF material_storage
#include "servers/rendering/renderer_target_rows.h"

	virtual ~RendererMaterialStorage() {}
};
