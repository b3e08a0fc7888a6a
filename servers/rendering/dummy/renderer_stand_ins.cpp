// The stand-in renderers' freeing: each releases only what it handed out.

#include "servers/rendering/dummy/renderer_stand_ins.h"

#include "servers/rendering/renderer_registry.h"
#include "servers/rendering/renderer_scene_render.h"

bool RendererStandInBase::_free_owned(RID p_rid) {
	if (!objects.owns(p_rid)) {
		return false;
	}
	objects.free(p_rid);
	log->record("free", p_rid);
	return true;
}

bool RenderingMethodStandIn::free(RID p_rid) {
	if (_free_owned(p_rid)) {
		return true;
	}
	if (RendererRegistry::camera_attributes != nullptr && RendererRegistry::camera_attributes->free(p_rid)) {
		return true;
	}
	// Last in the chain; without a scene back end the answer is false.
	return scene_render != nullptr && scene_render->free(p_rid);
}
