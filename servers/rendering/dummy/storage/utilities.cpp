// The dummy utilities: kinds, freeing and dependencies across the dummy storages.

#include "servers/rendering/dummy/storage/utilities.h"

#include "servers/rendering/dummy/storage/light_storage.h"
#include "servers/rendering/dummy/storage/material_storage.h"
#include "servers/rendering/dummy/storage/mesh_storage.h"
#include "servers/rendering/dummy/storage/texture_storage.h"

namespace RendererDummy {

// Answers questions about a bare RID by asking each dummy storage whether it owns it. Type queries
// and freeing try the storages in turn and stop at the first owner; dependency updates go to the
// mesh storage alone. No state is changed here directly, only through the owning storage.
RendererUtilities::InstanceType Utilities::get_base_type(RID p_rid) const {
	if (mesh_storage->owns_mesh(p_rid)) {
		return RS::INSTANCE_MESH;
	}
	if (mesh_storage->owns_multimesh(p_rid)) {
		return RS::INSTANCE_MULTIMESH;
	}
	if (light_storage->owns_lightmap(p_rid)) {
		return RS::INSTANCE_LIGHTMAP;
	}
	return RS::INSTANCE_NONE;
}

bool Utilities::free(RID p_rid) {
	// The light storage tests and frees in one call; the others are asked for ownership first,
	// since their free operations report an error for a RID they do not hold.
	if (light_storage->free(p_rid)) {
		return true;
	}
	if (texture_storage->owns_texture(p_rid)) {
		texture_storage->texture_free(p_rid);
		return true;
	}
	if (mesh_storage->owns_mesh(p_rid)) {
		mesh_storage->mesh_free(p_rid);
		return true;
	}
	if (mesh_storage->owns_multimesh(p_rid)) {
		mesh_storage->multimesh_free(p_rid);
		return true;
	}
	if (material_storage->owns_shader(p_rid)) {
		material_storage->shader_free(p_rid);
		return true;
	}
	if (material_storage->owns_material(p_rid)) {
		material_storage->material_free(p_rid);
		return true;
	}
	// No storage here owned the RID, and nothing was freed.
	return false;
}

void Utilities::base_update_dependency(RID p_base, DependencyTracker *p_instance) {
	Dependency *dependency = mesh_storage->mesh_get_dependency(p_base);
	// Bases other than meshes have no dependency here, so the tracker is left unchanged.
	if (dependency != nullptr) {
		p_instance->update_dependency(dependency);
	}
}

bool Utilities::has_os_feature(const String &p_feature) const {
	// Exact, case-sensitive matches against fixed names, with no device consulted.
	return p_feature == "rgtc" || p_feature == "bptc" || p_feature == "s3tc" || p_feature == "etc2";
}

} // namespace RendererDummy
