// Writes seeds for fuzz_unitparticles: unit particle-system records written
// by the system itself on the fakes (two parts with one particle alive, a
// full system of eight, a hidden performance hog), the same record in the
// older versions, an unknown version, a refused max count and a live count
// that disagrees with the particle records.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "bstream.h"
#include "gamesynctick.h"
#include "glrandom.h"
#include "unitimgparticlesystem.h"
#include "unitparticles_fake.h"

namespace {

void PutLong(std::string& bytes, size_t at, int32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(static_cast<uint32_t>(v) >> (8 * i));
}

void Save(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// The record of a system of `slots` slots spawning `initial` at its first
// update, after `frames` game frames.
std::string Record(int32_t slots, int32_t initial, int frames, uint32_t systemFlags) {
  gGameSyncTick = 1000;
  ZV3D_ParticleSystem::SharedRandom().Seed(9);
  UnitParticleWorld w;
  w.desc.mMaxParticleCount = slots;
  w.desc.mInitialParticleCount = initial;
  w.desc.mProperties.particle.speed = 3;
  w.desc.mProperties.emission.systemFlags = systemFlags;
  ZV3D_PS_Manager manager;
  gpParticleManager = &manager;
  UnitIMGParticleSystem* s = w.Make();
  s->SetDisplaySet(0x20);
  s->SetAttachmentID(3);
  for (int i = 0; i < frames; ++i) {
    gGameSyncTick += 50;
    s->Update(0);
  }
  std::ostringstream os;
  obstream out(os);
  s->Serialize(out);
  delete s;
  gpParticleManager = nullptr;
  return os.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s folder\n", argv[0]);
    return 1;
  }
  const std::string folder = argv[1];
  const std::string two = Record(2, 1, 2, 0);
  Save(folder + "/two_parts_one_alive", two);
  Save(folder + "/eight_alive", Record(8, 8, 3, 0));
  Save(folder + "/hog", Record(8, 4, 2, ZV3D_PS_EmissionProperties_t::kSystemPerformanceHog));
  // The emission state starts after the version word and the box; version 1
  // has its first 20 bytes, version 2 its first 28.
  for (int32_t version : {1, 2}) {
    std::string bytes = two;
    bytes.erase(4 + 24 + (version == 1 ? 20 : 28), version == 1 ? 12 : 4);
    PutLong(bytes, 0, version);
    Save(folder + "/version" + std::to_string(version), bytes);
  }
  std::string bytes = two;
  PutLong(bytes, 0, 4);
  Save(folder + "/version4", bytes);
  bytes = two;
  PutLong(bytes, 4 + 68, -1);
  Save(folder + "/max_negative", bytes);
  bytes = two;
  PutLong(bytes, 4 + 64, 7);
  Save(folder + "/live_count_wrong", bytes);
  return 0;
}
