#pragma once
// RenderingMethod: the 3D scene method: cameras, scenarios and instances, and the environments, skies, compositors and renderer-wide settings it passes on to the scene render back end.
//
// The operations the rendering server forwards here are declared from the command tables
// (renderer_target_rows.h); what the front end calls besides them is declared by hand.
// The renderer's own implementation (or a stand-in) derives from this class.

#include "servers/rendering_server.h"

class RendererSceneRender;

class RenderingMethod {
public:
#define VEXON_RS_TARGET_SELF scene
#include "servers/rendering/renderer_target_rows.h"

	// What the rendering server's frame, free and interpolation calls ask besides the rows;
	// a renderer without the part in question keeps the neutral answers here.

	// Once per frame, before the canvas update.
	virtual void update() {}
	// After the particles were updated.
	virtual void render_probes() {}
	// After the canvas's notifier update.
	virtual void update_visibility_notifiers() {}
	// True when the RID was the scene's (camera, scenario, instance, or its back end's) and
	// is freed now.
	virtual bool free(RID) { return false; }
	// The compositor's scene back end, given once the compositor exists.
	virtual void set_scene_render(RendererSceneRender *) {}
	virtual void set_physics_interpolation_enabled(bool) {}
	virtual bool is_physics_interpolation_enabled() const { return false; }
	// Advances the interpolation state by one physics step; called only while enabled.
	virtual void update_interpolation_tick() {}
	// Prepares the interpolated transforms of the coming frame.
	virtual void update_interpolation_frame(bool) {}
	virtual TypedArray<Image> bake_render_uv2(RID, const TypedArray<RID> &, const Size2i &) { return TypedArray<Image>(); }
	virtual void gi_set_use_half_resolution(bool) {}
	// Pipelines compiled so far for one source (RenderingServer::PipelineSource).
	virtual uint32_t get_pipeline_compilations(RS::PipelineSource) { return 0; }
	virtual void sdfgi_set_debug_probe_select(const Vector3 & /*p_position*/, const Vector3 & /*p_dir*/) {}
	// Asks for the render pipelines of a new mesh ahead of its first draw; true when the
	// server thread asks, false when a loading thread set the mesh up itself.
	// A method that compiles nothing ahead has nothing to do.
	virtual void mesh_prepare_pipelines(RID /*p_mesh*/, bool /*p_background_compilation*/) {}

	virtual ~RenderingMethod() {}
};
