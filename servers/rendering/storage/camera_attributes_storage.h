#pragma once
// RendererCameraAttributes: camera attributes: exposure, depth of field and auto-exposure settings shared by cameras and environments.
//
// The operations the rendering server forwards here are declared from the command tables
// (renderer_target_rows.h); what the front end calls besides them is declared by hand.
// The renderer's own implementation (or a stand-in) derives from this class.

#include "servers/rendering_server.h"

class RendererCameraAttributes {
public:
#define VEXON_RS_TARGET_SELF camera_attributes
#include "servers/rendering/renderer_target_rows.h"

	// True when the RID was a camera-attributes object and is freed now; the scene method
	// asks it for RIDs it does not own itself.
	virtual bool free(RID) { return false; }

	virtual ~RendererCameraAttributes() {}
};
