// The rendering server's base: the singleton and the settings registration.

#include "servers/rendering_server.h"

#include "servers/rendering/rendering_server_settings.h"

RenderingServer *RenderingServer::singleton = nullptr;

void RenderingServer::init_settings() {
	register_rendering_server_settings();
}

RenderingServer::RenderingServer() {
	singleton = this;
}

RenderingServer::~RenderingServer() {
	singleton = nullptr;
}
