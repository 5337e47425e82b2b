// Particle systems are made from descriptions that come with the game data.
// The bytes here are such a description: LONG capacity (folded to 10,000
// at most; negative stays), LONG initial count, the 20 emission words and
// the 37 particle words in their stored order; what the bytes do not
// cover keeps the defaults. The system then runs 200 updates under a
// manager on the test clock (fewer for the largest systems: at most 200,000
// slot updates keep an input well under a second in the sanitizer build),
// and its state must read back.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "bstream.h"
#include "glrandom.h"
#include "zv3dparticles.h"
#include "zvclock.h"

namespace {

void ReadVector(ibstream& in, gmVector3& v) {
  for (int i = 0; i < 3; ++i) in.ReadFLOAT(&v[i]);
}
void ReadVector(ibstream& in, gmVector4& v) {
  for (int i = 0; i < 4; ++i) in.ReadFLOAT(&v[i]);
}

void ReadEmission(ibstream& in, ZV3D_PS_EmissionProperties_t& e) {
  in.ReadDWORD(&e.shapeFlags);
  ReadVector(in, e.emitterVelocity);
  ReadVector(in, e.emitterAcceleration);
  ReadVector(in, e.emitterPosition);
  ReadVector(in, e.emissionDirection);
  for (float* f : {&e.radius, &e.radiusVariance, &e.spread, &e.rate}) in.ReadFLOAT(f);
  in.ReadLONG(&e.lifespan);
  in.ReadLONG(&e.keepImages);
  in.ReadDWORD(&e.systemFlags);
}

void ReadParticle(ibstream& in, ZV3D_PS_ParticleProperties_t& p) {
  in.ReadLONG(&p.lifetime);
  for (float* f : {&p.lifetimeVariance, &p.speed, &p.speedVariance}) in.ReadFLOAT(f);
  ReadVector(in, p.acceleration);
  ReadVector(in, p.startColour);
  ReadVector(in, p.middleColour);
  ReadVector(in, p.endColour);
  for (float* f : {&p.startSize, &p.middleSize, &p.endSize, &p.sizeRampIn, &p.sizeRampOut, &p.alphaRampIn,
                   &p.alphaRampOut})
    in.ReadFLOAT(f);
  ReadVector(in, p.directionJitter);
  ReadVector(in, p.positionJitter);
  for (float* f : {&p.reserved1, &p.spin, &p.reserved2, &p.spinRampIn, &p.spinRampOut}) in.ReadFLOAT(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  ZVMemReadBuf buffer(data, size);
  std::istream stream(&buffer);
  ibstream in(stream);
  int32_t capacity = 0, initial = 0;
  ZV3D_PS_Properties_t props = ZV3D_PS_Properties_t::Defaults();
  in.ReadLONG(&capacity);
  in.ReadLONG(&initial);
  ReadEmission(in, props.emission);
  ReadParticle(in, props.particle);
  if (capacity > 10000) capacity %= 10001;

  ZVMilliTick_SetTestTime(1000);
  ZV3D_ParticleSystem::SharedRandom().Seed(1);
  ZV3D_PS_Manager manager;
  auto* system = new ZV3D_ParticleSystem(static_cast<uint32_t>(capacity), true);
  system->SetProperties(&props);
  manager.AddNewSystem(system, true);
  const int32_t slots = system->GetMaxParticles();
  if (slots > 10000 || (capacity < 0 && slots != 0)) __builtin_trap();
  system->SpawnParticles(initial);
  int64_t budget = 200000;
  for (int step = 0; step < 200 && budget > 0; ++step) {
    budget -= slots;
    ZVMilliTick_AdvanceTestTime(50);
    if (step % 3 == 0)
      system->Update(0.05f);
    else
      manager.Update();
    if (manager.GetSystemCount() == 0) break;
    if (system->GetNumParticles() < 0 || system->GetNumParticles() > slots) __builtin_trap();
  }
  if (manager.GetSystemCount() > 0) {
    std::ostringstream os;
    obstream out(os);
    if (!system->Serialize(out)) __builtin_trap();
    const std::string bytes = os.str();
    ZVMemReadBuf back(bytes.data(), bytes.size());
    std::istream backStream(&back);
    ibstream backIn(backStream);
    ZV3D_ParticleSystem copy(static_cast<uint32_t>(slots), false);
    if (!copy.Unserialize_Ver3(backIn)) __builtin_trap();
  }
  ZVMilliTick_UseRealTime();
  return 0;
}
