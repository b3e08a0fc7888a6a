// Material: owns its server material for the resource's life.

#include "scene/resources/material.h"

#include "servers/rendering_server.h"

Material::Material() {
	if (RenderingServer *rs = RenderingServer::get_singleton()) {
		material = rs->material_create();
	}
}

Material::~Material() {
	if (material.is_valid() && RenderingServer::get_singleton() != nullptr) {
		RenderingServer::get_singleton()->free_rid(material);
	}
}
