// World3D: owns one rendering-server scenario for its whole life.

#include "scene/resources/world_3d.h"

#include "servers/rendering_server.h"

World3D::World3D() {
	if (RenderingServer::get_singleton() != nullptr) {
		scenario = RenderingServer::get_singleton()->scenario_create();
	}
}

World3D::~World3D() {
	if (scenario.is_valid() && RenderingServer::get_singleton() != nullptr) {
		RenderingServer::get_singleton()->free_rid(scenario);
	}
}
