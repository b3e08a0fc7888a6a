#pragma once
// Material: the base of the resources that tell the renderer how to shade what it draws,
// reduced to what canvas items need today: one material in the rendering server per
// resource, handed to the server by its RID. Shaders, parameters and the material kinds
// come with the materials issue.

#include "core/io/resource.h"
#include "core/templates/rid.h"

class Material : public Resource {
	VXCLASS(Material, Resource);

	RID material;

public:
	RID get_rid() const override { return material; }

	Material();
	~Material() override;
};
