// Particle system descriptions: the engine part of a subtype 5 unit
// description and its stored record.

#include "bstream.h"
#include "gamedesc.h"

ParticleSystemDesc_Engine::ParticleSystemDesc_Engine() : mProperties(ZV3D_PS_Properties_t::Defaults()) {
  WantsGPLAgent(false);
}

GameDescSubPart* ParticleSystemDesc_Engine::Copy() const {
  auto* copy = new ParticleSystemDesc_Engine;
  CopyCommonTo(copy);
  copy->mDefaultHotSpot = mDefaultHotSpot;
  copy->mInitialParticleCount = mInitialParticleCount;
  copy->mMaxParticleCount = mMaxParticleCount;
  copy->mProperties = mProperties;
  return copy;
}

int32_t ParticleSystemDesc_Engine::Unserialize(BLKHeaderEx*, void*) { return 0; }
int32_t ParticleSystemDesc_Engine::Serialize(BLKHeaderEx*, void*) { return 0; }
