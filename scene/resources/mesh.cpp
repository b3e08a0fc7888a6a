// Mesh and MultiMesh: each owns its server object for the resource's life.

#include "scene/resources/mesh.h"

#include "servers/rendering_server.h"

// Constructors ask the rendering server for an object and keep its RID; with no server running,
// the RID stays as default-constructed.
Mesh::Mesh() {
	if (RenderingServer *rs = RenderingServer::get_singleton()) {
		mesh = rs->mesh_create();
	}
}

Mesh::~Mesh() {
	// The last reference may be dropped after the server is gone, so it is checked again here.
	if (mesh.is_valid() && RenderingServer::get_singleton() != nullptr) {
		RenderingServer::get_singleton()->free_rid(mesh);
	}
}

MultiMesh::MultiMesh() {
	if (RenderingServer *rs = RenderingServer::get_singleton()) {
		multimesh = rs->multimesh_create();
	}
}

MultiMesh::~MultiMesh() {
	if (multimesh.is_valid() && RenderingServer::get_singleton() != nullptr) {
		RenderingServer::get_singleton()->free_rid(multimesh);
	}
}
