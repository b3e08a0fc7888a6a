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

	// One per-instance parameter of a material's shader: what an instance may override.
	struct InstanceShaderParam {
		PropertyInfo info;
		int index = 0; // Its slot among the instance's parameters.
		Variant default_value;
	};

	virtual void shader_free(RID p_shader) = 0;
	virtual void material_free(RID p_material) = 0;
	// Appends the instance parameters of the material's shader and of its next passes.
	virtual void material_get_instance_shader_parameters(RID p_material, List<InstanceShaderParam> *r_parameters) = 0;

	virtual ~RendererMaterialStorage() {}
};
