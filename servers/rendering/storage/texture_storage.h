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
	// Reserves the RID of a texture of any kind; every texture create starts here.
	virtual RID texture_allocate() = 0;
	// Releases a texture of any kind; the utilities' free calls it for the textures it finds.
	virtual void texture_free(RID p_texture) = 0;
	virtual bool owns_texture(RID p_texture) = 0;
	// The size of the texture a proxy shows, or of the texture itself.
	virtual Size2 texture_size_with_proxy(RID p_texture) = 0;

	virtual ~RendererTextureStorage() {}
};
