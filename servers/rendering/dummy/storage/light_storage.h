#pragma once
// The dummy renderer's light storage. Of lights, probes, light maps and shadow atlases it
// keeps only that a light map exists (so that scenes can place and free them and the
// utilities can name their kind); every other operation answers neutrally, from the rows.
//
// Threads: the light map owner is thread-safe (its own lock), since light maps are
// allocated on the thread that creates them; the light map instances are made and freed on
// the server thread only.

#include "core/templates/rid_owner.h"
#include "servers/rendering/dummy/storage/neutral_answer.h"
#include "servers/rendering/storage/light_storage.h"

namespace RendererDummy {

// Neutral answers to every light storage row.
class LightStorageRows : public RendererLightStorage {
public:
#define VEXON_RS_TARGET_SELF light_storage
#include "servers/rendering/dummy/storage/neutral_rows.h"
};

class LightStorage : public LightStorageRows {
	struct Lightmap {};
	struct LightmapInstance {
		RID lightmap; // The light map it was made for.
	};

	mutable RID_Owner<Lightmap, true> lightmap_owner;
	RID_Owner<LightmapInstance> lightmap_instance_owner;

public:
	// Light maps. The allocate/initialize pair answers the light map create of the scene
	// table; lightmap_set_textures (called first by lightmap_free) keeps nothing here.
	RID lightmap_allocate() override { return lightmap_owner.allocate_rid(); }
	void lightmap_initialize(RID p_lightmap) override { lightmap_owner.initialize_rid(p_lightmap); }
	void lightmap_free(RID p_lightmap) override { lightmap_owner.free(p_lightmap); }
	bool owns_lightmap(RID p_rid) const { return lightmap_owner.owns(p_rid); }

	RID lightmap_instance_create(RID p_lightmap) override;
	void lightmap_instance_free(RID p_lightmap_instance) override { lightmap_instance_owner.free(p_lightmap_instance); }
	bool owns_lightmap_instance(RID p_rid) const { return lightmap_instance_owner.owns(p_rid); }
	// The light map an instance shows; the empty RID for anything else.
	RID lightmap_instance_get_lightmap(RID p_lightmap_instance) const;

	bool free(RID p_rid) override;

	// Fixed answers for what the scene renderers read.
	uint32_t light_get_shadow_caster_mask(RID) const override { return 0xFFFFFFFF; }
	RS::LightType light_get_type(RID) const override { return RS::LIGHT_OMNI; }
	Color light_get_color(RID) override { return Color(0, 0, 0, 1); }
	bool reflection_probe_instance_postprocess_step(RID) override { return true; }
};

} // namespace RendererDummy
