#pragma once
// The dummy renderer's fog: no fog volume is kept, so every operation answers neutrally
// (creates the empty RID), from the rows.

#include "servers/rendering/dummy/storage/neutral_answer.h"
#include "servers/rendering/environment/renderer_fog.h"

namespace RendererDummy {

class Fog : public RendererFog {
public:
#define VEXON_RS_TARGET_SELF fog
#include "servers/rendering/dummy/storage/neutral_rows.h"
};

} // namespace RendererDummy
