// The forwarders of the rendering server's storage table, and the three creates that set
// their object up in several steps.
//
// A multi-step create reserves its RID on the calling thread like any create, then runs its
// steps in a fixed order: at once on the server thread (after the commands other threads
// queued, unlike the single-step creates, since its steps are ordinary commands), at once on
// the calling thread when the renderer can build resources there, and otherwise as one
// queued command per step.

#include "servers/rendering/environment/renderer_gi.h"
#include "servers/rendering/renderer_compositor.h"
#include "servers/rendering/renderer_utilities.h"
#include "servers/rendering/rendering_method.h"
#include "servers/rendering/storage/light_storage.h"
#include "servers/rendering/storage/material_storage.h"
#include "servers/rendering/storage/mesh_storage.h"
#include "servers/rendering/storage/particles_storage.h"
#include "servers/rendering/storage/texture_storage.h"

// clang-format off
#include "servers/rendering/rendering_server_default_forward.h"

#include "servers/rendering/rendering_server_storage.inc"

#include "servers/rendering/rendering_server_rows_end.h"
// clang-format on

RID RenderingServerDefault::shader_create_from_code(const String &p_code, const String &p_path_hint) {
	RendererMaterialStorage *storage = RendererRegistry::material_storage;
	const RID shader = storage->shader_allocate();
	const bool on_server_thread = VEXON_RS_ON_SERVER_THREAD();
	if (on_server_thread || RendererRegistry::compositor->can_create_resources_async()) {
		if (on_server_thread) {
			command_queue.flush_if_pending();
		}
		storage->shader_initialize(shader);
		storage->shader_set_code(shader, p_code);
		storage->shader_set_path_hint(shader, p_path_hint);
	} else {
		command_queue.push(storage, &RendererMaterialStorage::shader_initialize, shader);
		command_queue.push(storage, &RendererMaterialStorage::shader_set_code, shader, p_code);
		command_queue.push(storage, &RendererMaterialStorage::shader_set_path_hint, shader, p_path_hint);
	}
	return shader;
}

// The shader comes last, so that the storage sees the next pass and priority when it first
// builds the material for that shader.
RID RenderingServerDefault::material_create_from_shader(RID p_next_pass, int p_render_priority, RID p_shader) {
	RendererMaterialStorage *storage = RendererRegistry::material_storage;
	const RID material = storage->material_allocate();
	const bool on_server_thread = VEXON_RS_ON_SERVER_THREAD();
	if (on_server_thread || RendererRegistry::compositor->can_create_resources_async()) {
		if (on_server_thread) {
			command_queue.flush_if_pending();
		}
		storage->material_initialize(material);
		storage->material_set_next_pass(material, p_next_pass);
		storage->material_set_render_priority(material, p_render_priority);
		storage->material_set_shader(material, p_shader);
	} else {
		command_queue.push(storage, &RendererMaterialStorage::material_initialize, material);
		command_queue.push(storage, &RendererMaterialStorage::material_set_next_pass, material, p_next_pass);
		command_queue.push(storage, &RendererMaterialStorage::material_set_render_priority, material, p_render_priority);
		command_queue.push(storage, &RendererMaterialStorage::material_set_shader, material, p_shader);
	}
	return material;
}

// The pipeline request says whether the server thread runs it (true): a loading thread that
// sets the mesh up itself asks for the pipelines without waiting for them (false).
RID RenderingServerDefault::mesh_create_from_surfaces(const Vector<RS::SurfaceData> &p_surfaces, int p_blend_shape_count) {
	RendererMeshStorage *storage = RendererRegistry::mesh_storage;
	const RID mesh = storage->mesh_allocate();
	const bool on_server_thread = VEXON_RS_ON_SERVER_THREAD();
	if (on_server_thread || RendererRegistry::compositor->can_create_resources_async()) {
		if (on_server_thread) {
			command_queue.flush_if_pending();
		}
		storage->mesh_initialize(mesh);
		storage->mesh_set_blend_shape_count(mesh, p_blend_shape_count);
		for (int i = 0; i < p_surfaces.size(); i++) {
			storage->mesh_add_surface(mesh, p_surfaces[i]);
		}
		RendererRegistry::scene->mesh_prepare_pipelines(mesh, on_server_thread);
	} else {
		command_queue.push(storage, &RendererMeshStorage::mesh_initialize, mesh);
		command_queue.push(storage, &RendererMeshStorage::mesh_set_blend_shape_count, mesh, p_blend_shape_count);
		for (int i = 0; i < p_surfaces.size(); i++) {
			command_queue.push(storage, &RendererMeshStorage::mesh_add_surface, mesh, p_surfaces[i]);
		}
		command_queue.push(RendererRegistry::scene, &RenderingMethod::mesh_prepare_pipelines, mesh, true);
	}
	return mesh;
}
