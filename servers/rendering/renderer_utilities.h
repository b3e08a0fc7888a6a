#pragma once
// RendererUtilities: the renderer's answers about RIDs that belong to no single storage.
// The scene renderer asks it what kind of resource an instance's base is.
//
// This is the part of the interface that the scene renderers call today; the rest joins it
// with the rendering server's storages.

#include "core/templates/rid.h"

class RendererUtilities {
public:
	// The kinds of instance base, as the rendering server numbers them.
	enum InstanceType {
		INSTANCE_NONE,
		INSTANCE_MESH,
		INSTANCE_MULTIMESH,
		INSTANCE_PARTICLES,
		INSTANCE_PARTICLES_COLLISION,
		INSTANCE_LIGHT,
		INSTANCE_REFLECTION_PROBE,
		INSTANCE_DECAL,
		INSTANCE_VOXEL_GI,
		INSTANCE_LIGHTMAP,
		INSTANCE_OCCLUDER,
		INSTANCE_VISIBLITY_NOTIFIER,
		INSTANCE_FOG_VOLUME,
		INSTANCE_MAX,
	};
	// The instance types that draw geometry, as a bit set over InstanceType.
	static constexpr uint32_t INSTANCE_GEOMETRY_MASK = (1 << INSTANCE_MESH) | (1 << INSTANCE_MULTIMESH) | (1 << INSTANCE_PARTICLES);

	virtual InstanceType get_base_type(RID p_rid) const = 0;

	virtual ~RendererUtilities() {}
};
