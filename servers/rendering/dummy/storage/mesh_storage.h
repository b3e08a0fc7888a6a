#pragma once
// The dummy renderer's mesh storage. Meshes keep a full copy of each surface added, so that
// a mesh made through the rendering server reads its surfaces back (resources, importers
// and tools rely on that without a GPU), and tell the instances that use them when their
// surfaces change or they go away; multimeshes keep their float buffer. Everything else
// (blend shapes, materials, custom boxes, skeletons, mesh instances, the other multimesh
// properties) answers neutrally, from the rows.
//
// A surface is checked before it is kept: a record whose streams do not have the sizes its
// format and counts call for is refused with a report, so nothing downstream reads past a
// stream or takes 16-bit indices for 32-bit ones.
//
// Threads: meshes and multimeshes are reserved on whichever thread creates them, so their
// owners are thread-safe; everything else runs on the server thread.

#include "core/templates/rid_owner.h"
#include "servers/rendering/dummy/storage/neutral_answer.h"
#include "servers/rendering/storage/dependency.h"
#include "servers/rendering/storage/mesh_storage.h"

namespace RendererDummy {

// Neutral answers to every mesh storage row.
class MeshStorageRows : public RendererMeshStorage {
public:
#define VEXON_RS_TARGET_SELF mesh_storage
#include "servers/rendering/dummy/storage/neutral_rows.h"
};

class MeshStorage : public MeshStorageRows {
	struct DummyMesh {
		Vector<RS::SurfaceData> surfaces;
		// Reaches the instances that use the mesh.
		Dependency dependency;
	};
	struct DummyMultiMesh {
		Vector<float> buffer;
	};

	mutable RID_Owner<DummyMesh, true> mesh_owner;
	mutable RID_Owner<DummyMultiMesh, true> multimesh_owner;

public:
	// Why a surface cannot be kept, or an empty String when it can. The caller's record is
	// judged after any upgrade from the older layout.
	static String surface_fault(const RS::SurfaceData &p_surface);

	// Meshes.
	RID mesh_allocate() override { return mesh_owner.allocate_rid(); }
	void mesh_initialize(RID p_mesh) override { mesh_owner.initialize_rid(p_mesh); }
	void mesh_free(RID p_mesh) override;
	bool owns_mesh(RID p_mesh) override { return mesh_owner.owns(p_mesh); }
	void mesh_add_surface(RID p_mesh, const RS::SurfaceData &p_surface) override;
	RS::SurfaceData mesh_get_surface(RID p_mesh, int p_surface) override;
	int mesh_get_surface_count(RID p_mesh) override;
	void mesh_surface_remove(RID p_mesh, int p_surface) override;
	void mesh_clear(RID p_mesh) override;
	// The record through which instances follow a mesh; null for anything else.
	Dependency *mesh_get_dependency(RID p_mesh) const;

	// Multimeshes: only the buffer is kept.
	RID multimesh_allocate() override { return multimesh_owner.allocate_rid(); }
	void multimesh_initialize(RID p_multimesh) override { multimesh_owner.initialize_rid(p_multimesh); }
	void multimesh_free(RID p_multimesh) override;
	bool owns_multimesh(RID p_multimesh) override { return multimesh_owner.owns(p_multimesh); }
	void multimesh_set_buffer(RID p_multimesh, const Vector<float> &p_buffer) override;
	Vector<float> multimesh_get_buffer(RID p_multimesh) override;

	MeshStorage();
};

} // namespace RendererDummy
