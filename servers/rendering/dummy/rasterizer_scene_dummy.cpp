// Geometry instances of the dummy scene renderer.

#include "servers/rendering/dummy/rasterizer_scene_dummy.h"

#include "servers/rendering/renderer_utilities.h"

RenderGeometryInstance *RasterizerSceneDummy::geometry_instance_create(RID p_base) {
	const RendererUtilities::InstanceType type = utilities != nullptr ? utilities->get_base_type(p_base) : RS::INSTANCE_NONE;
	// Reported in the words of the rendering server, which owns the mask.
	if (!((1 << type) & RS::INSTANCE_GEOMETRY_MASK)) {
		err_print_error_no_message(FUNCTION_STR, __FILE__, __LINE__, "Condition \"!((1 << type) & RenderingServer::INSTANCE_GEOMETRY_MASK)\" is true. Returning: nullptr");
		return nullptr;
	}
	return geometry_instance_alloc.alloc();
}

void RasterizerSceneDummy::geometry_instance_free(RenderGeometryInstance *p_geometry_instance) {
	GeometryInstanceDummy *ginstance = static_cast<GeometryInstanceDummy *>(p_geometry_instance);
	ERR_FAIL_NULL(ginstance);
	geometry_instance_alloc.free(ginstance);
}

// The environment, compositor and camera-attribute owners that a scene renderer frees
// through here arrive with the rendering server's storages; until then no RID is ours.
bool RasterizerSceneDummy::free(RID) {
	return false;
}
