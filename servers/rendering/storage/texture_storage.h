#pragma once
// RendererTextureStorage: the texture storage: textures of every kind, canvas textures, decals and render targets.
//
// The operations the rendering server forwards here are declared from the command tables
// (renderer_target_rows.h); what the front end calls besides them is declared by hand.
// The renderer's own implementation (or a stand-in) derives from this class.

#include "servers/rendering_server.h"

class RendererTextureStorage {
public:
#define VEXON_RS_TARGET_SELF texture_storage
#include "servers/rendering/renderer_target_rows.h"

	// The colour viewports clear to unless told otherwise; the rendering server reads and
	// writes it directly.
	Color default_clear_color = Color(0.3, 0.3, 0.3, 1.0);

	virtual ~RendererTextureStorage() {}
};
