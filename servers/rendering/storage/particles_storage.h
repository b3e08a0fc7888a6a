#pragma once
// RendererParticlesStorage: the particles storage: particle systems and particle colliders.
//
// The operations the rendering server forwards here are declared from the command tables
// (renderer_target_rows.h); what the front end calls besides them is declared by hand.
// The renderer's own implementation (or a stand-in) derives from this class.

#include "servers/rendering_server.h"

class RendererParticlesStorage {
public:
#define VEXON_RS_TARGET_SELF particles_storage
#include "servers/rendering/renderer_target_rows.h"

	// Advances every particle system by one frame, after the scene and canvas updates. A
	// renderer without particles keeps this empty answer.
	virtual void update_particles() {}

	virtual ~RendererParticlesStorage() {}
};
