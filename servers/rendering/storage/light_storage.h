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

	// Frees a light, light map or light map instance this storage owns; false for any other RID.
	virtual bool free(RID p_rid) = 0;
	virtual void lightmap_free(RID p_lightmap) = 0;
	// A light map as placed in a scene, remembering the light map it shows.
	virtual RID lightmap_instance_create(RID p_lightmap) = 0;
	virtual void lightmap_instance_free(RID p_lightmap_instance) = 0;
	// What the scene renderers read of a light.
	virtual RS::LightType light_get_type(RID p_light) const = 0;
	virtual uint32_t light_get_shadow_caster_mask(RID p_light) const = 0;
	virtual Color light_get_color(RID p_light) = 0;
	// Advances a reflection probe's update by one step; true when it finished.
	virtual bool reflection_probe_instance_postprocess_step(RID p_instance) = 0;

	virtual ~RendererLightStorage() {}
};
