#pragma once
// The dummy renderer's utilities: no storage holds anything, so no RID has a kind.
// The dummy storages will answer for the meshes, multimeshes and particles they record.

#include "servers/rendering/renderer_utilities.h"

namespace RendererDummy {

class Utilities : public RendererUtilities {
public:
	InstanceType get_base_type(RID) const override { return INSTANCE_NONE; }
};

} // namespace RendererDummy
