#pragma once
// RasterizerDummy: the renderer of runs without a display. It accepts every call and draws
// nothing, so scenes, resources and the rendering server's command stream run in full
// without a GPU, yet it counts frames and time like a real renderer and still asks the
// display server to swap when a frame is to be shown. Its parts are members, built in
// declaration order and destroyed in reverse, and live exactly as long as it does.

#include "servers/rendering/dummy/environment/fog.h"
#include "servers/rendering/dummy/environment/gi.h"
#include "servers/rendering/dummy/rasterizer_canvas_dummy.h"
#include "servers/rendering/dummy/rasterizer_scene_dummy.h"
#include "servers/rendering/dummy/storage/light_storage.h"
#include "servers/rendering/dummy/storage/material_storage.h"
#include "servers/rendering/dummy/storage/mesh_storage.h"
#include "servers/rendering/dummy/storage/particles_storage.h"
#include "servers/rendering/dummy/storage/texture_storage.h"
#include "servers/rendering/dummy/storage/utilities.h"
#include "servers/rendering/renderer_compositor.h"

class RasterizerDummy : public RendererCompositor {
	uint64_t frame_counter = 1;
	double frame_delta = 0.0; // The step of the last begun frame.
	double total_time = 0.0;  // The sum of every frame's step.

	RasterizerCanvasDummy canvas;
	// The storages, in the order the utilities' free tries them after light maps.
	RendererDummy::Utilities utilities{ &light_storage, &material_storage, &mesh_storage, &texture_storage };
	RendererDummy::LightStorage light_storage;
	RendererDummy::MaterialStorage material_storage;
	RendererDummy::MeshStorage mesh_storage;
	RendererDummy::ParticlesStorage particles_storage;
	RendererDummy::TextureStorage texture_storage;
	RendererDummy::GI gi;
	RendererDummy::Fog fog;
	RasterizerSceneDummy scene{ &utilities };

	static RendererCompositor *_create_current();

public:
	// Makes the rendering server create a RasterizerDummy, as the normal (not low-end) renderer.
	static void make_current();

	RendererCanvasRender *get_canvas() override { return &canvas; }
	RendererSceneRender *get_scene() override { return &scene; }
	RendererDummy::Utilities *get_utilities() override { return &utilities; }
	RendererDummy::LightStorage *get_light_storage() override { return &light_storage; }
	RendererDummy::MaterialStorage *get_material_storage() override { return &material_storage; }
	RendererDummy::MeshStorage *get_mesh_storage() override { return &mesh_storage; }
	RendererDummy::ParticlesStorage *get_particles_storage() override { return &particles_storage; }
	RendererDummy::TextureStorage *get_texture_storage() override { return &texture_storage; }
	RendererDummy::GI *get_gi() override { return &gi; }
	RendererDummy::Fog *get_fog() override { return &fog; }

	void set_boot_image(const Ref<Image> &, const Color &, bool, bool = true) override {}
	void initialize() override {}
	void begin_frame(double p_frame_step) override;
	void blit_render_targets_to_screen(int, const BlitToScreen *, int) override {}
	void gl_end_frame(bool) override {}
	// Shows the frame through the display server's swap when asked to present.
	void end_frame(bool p_present) override;
	void finalize() override {}
	uint64_t get_frame_number() const override { return frame_counter; }
	double get_frame_delta_time() const override { return frame_delta; }
	double get_total_time() const override { return total_time; }
	bool can_create_resources_async() const override { return false; }
};
