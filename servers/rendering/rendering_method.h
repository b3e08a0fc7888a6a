#pragma once
// RenderingMethod: the 3D scene method: cameras, scenarios and instances, and the environments, skies, compositors and renderer-wide settings it passes on to the scene render back end.
//
// The operations the rendering server forwards here are declared from the command tables
// (renderer_target_rows.h); what the front end calls besides them is declared by hand.
// The renderer's own implementation (or a stand-in) derives from this class.

#include "servers/rendering_server.h"

class RenderingMethod {
public:
#define VEXON_RS_TARGET_SELF scene
#include "servers/rendering/renderer_target_rows.h"

	// Asks for the render pipelines of a new mesh ahead of its first draw; true when the
	// server thread asks, false when a loading thread set the mesh up itself.
	// A method that compiles nothing ahead has nothing to do.
	virtual void mesh_prepare_pipelines(RID /*p_mesh*/, bool /*p_background_compilation*/) {}

	virtual ~RenderingMethod() {}
};
