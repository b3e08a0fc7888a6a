// World2D: owns one rendering-server canvas for its whole life; without a rendering server
// (tools that never draw) the world has none.

#include "scene/resources/world_2d.h"

#include "servers/rendering_server.h"

World2D::World2D() {
	if (RenderingServer::get_singleton() != nullptr) {
		canvas = RenderingServer::get_singleton()->canvas_create();
	}
}

World2D::~World2D() {
	if (canvas.is_valid() && RenderingServer::get_singleton() != nullptr) {
		RenderingServer::get_singleton()->free_rid(canvas);
	}
}
