#pragma once
// The dummy renderer's particles storage: no particle system or collider is kept, so every
// operation answers neutrally (creates the empty RID), from the rows.

#include "servers/rendering/dummy/storage/neutral_answer.h"
#include "servers/rendering/storage/particles_storage.h"

namespace RendererDummy {

class ParticlesStorage : public RendererParticlesStorage {
public:
#define VEXON_RS_TARGET_SELF particles_storage
#include "servers/rendering/dummy/storage/neutral_rows.h"
};

} // namespace RendererDummy
