#pragma once
// The dummy renderer's global illumination: no voxel GI is kept, so every operation answers
// neutrally (creates the empty RID), from the rows.

#include "servers/rendering/dummy/storage/neutral_answer.h"
#include "servers/rendering/environment/renderer_gi.h"

namespace RendererDummy {

class GI : public RendererGI {
public:
#define VEXON_RS_TARGET_SELF gi
#include "servers/rendering/dummy/storage/neutral_rows.h"
};

} // namespace RendererDummy
