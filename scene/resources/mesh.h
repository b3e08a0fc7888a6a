#pragma once
// Mesh and MultiMesh: resources that own a mesh or a multimesh in the rendering server,
// reduced to what 2D drawing needs today: the server object, handed over by RID. Surfaces,
// instances and the mesh tools come with the meshes issue.

#include "core/io/resource.h"
#include "core/templates/rid.h"

class Mesh : public Resource {
	VXCLASS(Mesh, Resource);

	RID mesh;

public:
	RID get_rid() const override { return mesh; }

	Mesh();
	~Mesh() override;
};

class MultiMesh : public Resource {
	VXCLASS(MultiMesh, Resource);

	RID multimesh;

public:
	RID get_rid() const override { return multimesh; }

	MultiMesh();
	~MultiMesh() override;
};
