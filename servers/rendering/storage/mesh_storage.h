#pragma once
// RendererMeshStorage: the mesh storage: meshes and their surfaces, multimeshes and skeletons.
//
// The operations the rendering server forwards here are declared from the command tables
// (renderer_target_rows.h); what the front end calls besides them is declared by hand.
// The renderer's own implementation (or a stand-in) derives from this class.

#include "servers/rendering_server.h"

class RendererMeshStorage {
public:
#define VEXON_RS_TARGET_SELF mesh_storage
#include "servers/rendering/renderer_target_rows.h"

	// Releases the mesh after telling its users that it goes away.
	virtual void mesh_free(RID p_mesh) = 0;
	virtual bool owns_mesh(RID p_mesh) = 0;
	virtual void multimesh_free(RID p_multimesh) = 0;
	virtual bool owns_multimesh(RID p_multimesh) = 0;

	virtual ~RendererMeshStorage() {}
};
