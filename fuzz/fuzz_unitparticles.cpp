// Unit particle-system records come with saved games. Any bytes must be
// refused with a stream error or taken: a taken system runs under the
// manager on the game tick without a fault, keeps its slots within the
// description's capacity, and writes a record that reads back.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "bstream.h"
#include "gamesynctick.h"
#include "glrandom.h"
#include "unitimgparticlesystem.h"
#include "unitparticles_fake.h"

namespace {

// The system read from the bytes (owned by the manager), or null.
UnitIMGParticleSystem* Read(const void* data, size_t size, FakeUnitIMG& image) {
  ZVMemReadBuf buffer(data, size);
  std::istream stream(&buffer);
  ibstream in(stream);
  auto* s = new UnitIMGParticleSystem(in, &image, 0);
  if (in.GetError() != 0) {
    if (s->GetManager()) __builtin_trap();
    delete s;
    return nullptr;
  }
  if (s->GetManager() != gpParticleManager) __builtin_trap();
  image.mpParticleSystem = s;
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  gGameSyncTick = 5000;
  ZV3D_ParticleSystem::SharedRandom().Seed(3);
  UnitParticleWorld w;
  w.image.maxParts = w.desc.mMaxParticleCount;
  w.image.ResizePartList(2);
  w.desc.mProperties.emission.rate = 40;
  gpParticleManager = new ZV3D_PS_Manager;
  if (UnitIMGParticleSystem* s = Read(data, size, w.image)) {
    const int32_t slots = s->GetMaxParticles();
    if (slots < 0 || slots > w.desc.mMaxParticleCount) __builtin_trap();
    for (int step = 0; step < 20 && gpParticleManager->GetSystemCount() > 0; ++step) {
      gGameSyncTick += 50;
      gpParticleManager->Update();
      if (gpParticleManager->GetSystemCount() == 0) break;
      if (s->GetNumParticles() < 0 || s->GetNumParticles() > slots) __builtin_trap();
    }
    if (gpParticleManager->GetSystemCount() > 0) {
      std::ostringstream os;
      obstream out(os);
      if (!s->Serialize(out)) __builtin_trap();
      const std::string bytes = os.str();
      FakeUnitIMG again;
      again.mpIMAG = &w.picture;
      again.mpUnit = &w.unit;
      again.ResizePartList(w.image.mPartCount);
      if (!Read(bytes.data(), bytes.size(), again)) __builtin_trap();
      // The copy goes with the manager before its image does.
      delete gpParticleManager;
      gpParticleManager = nullptr;
    }
  }
  delete gpParticleManager;
  gpParticleManager = nullptr;
  return 0;
}
