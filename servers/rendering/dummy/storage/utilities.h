#pragma once
// The dummy renderer's utilities: they know the other dummy storages, so they tell the kind
// of a mesh, multimesh or light map RID, free any RID those storages own, and register
// instances with the meshes they use. The graphics platform they describe has the usual
// texture compressions and nothing to draw into.
//
// The sibling storages are given at construction (they may not be built yet; they are used
// only later), so that two dummy renderers in one process never reach each other's storages.

#include "servers/rendering/dummy/storage/neutral_answer.h"
#include "servers/rendering/renderer_utilities.h"

namespace RendererDummy {

class LightStorage;
class MaterialStorage;
class MeshStorage;
class TextureStorage;

// Neutral answers to every utilities row.
class UtilitiesRows : public RendererUtilities {
public:
#define VEXON_RS_TARGET_SELF utilities
#include "servers/rendering/dummy/storage/neutral_rows.h"
};

class Utilities : public UtilitiesRows {
	LightStorage *light_storage = nullptr;
	MaterialStorage *material_storage = nullptr;
	MeshStorage *mesh_storage = nullptr;
	TextureStorage *texture_storage = nullptr;

public:
	InstanceType get_base_type(RID p_rid) const override;
	// Tries the light maps, textures, meshes, multimeshes, shaders and materials, in that
	// order; false, silently, when none of them owns the RID.
	bool free(RID p_rid) override;
	// Only meshes have users to tell; other RIDs are ignored.
	void base_update_dependency(RID p_base, DependencyTracker *p_instance) override;

	bool has_os_feature(const String &p_feature) const override;
	uint32_t get_maximum_shader_varyings() const override { return 31; }
	uint64_t get_maximum_uniform_buffer_size() const override { return 65536; }
	Size2i get_maximum_viewport_size() const override { return Size2i(); }

	Utilities(LightStorage *p_light_storage, MaterialStorage *p_material_storage, MeshStorage *p_mesh_storage, TextureStorage *p_texture_storage) :
		light_storage(p_light_storage), material_storage(p_material_storage), mesh_storage(p_mesh_storage), texture_storage(p_texture_storage) {}
};

} // namespace RendererDummy
