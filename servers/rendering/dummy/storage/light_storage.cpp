// The dummy light storage: light maps and their instances.

#include "servers/rendering/dummy/storage/light_storage.h"

namespace RendererDummy {

// Keeps light maps and their instances in two separate owners; an instance stores just its light
// map's RID, and free asks both owners in turn.
RID LightStorage::lightmap_instance_create(RID p_lightmap) {
	LightmapInstance instance;
	instance.lightmap = p_lightmap;
	return lightmap_instance_owner.make_rid(instance);
}

RID LightStorage::lightmap_instance_get_lightmap(RID p_lightmap_instance) const {
	const LightmapInstance *instance = lightmap_instance_owner.get_or_null(p_lightmap_instance);
	// Freeing a light map leaves its instances untouched, so this RID may outlive it.
	return instance != nullptr ? instance->lightmap : RID();
}

bool LightStorage::free(RID p_rid) {
	if (lightmap_owner.owns(p_rid)) {
		lightmap_free(p_rid);
		return true;
	}
	if (lightmap_instance_owner.owns(p_rid)) {
		lightmap_instance_free(p_rid);
		return true;
	}
	return false;
}

} // namespace RendererDummy
