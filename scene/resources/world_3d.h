#pragma once
// World3D: the 3D world that viewports render, reduced to what the viewport needs today:
// the rendering-server scenario. Environments, camera attributes and the physics space come
// with the 3D issues. A duplicate is a new world with a scenario of its own.

#include "core/io/resource.h"

class World3D : public Resource {
	VXCLASS(World3D, Resource);

	RID scenario;

public:
	RID get_scenario() const { return scenario; }

	World3D();
	~World3D() override;
};
