// Writes seeds for fuzz_particles: particle descriptions in the order that
// target reads them (LONG capacity, LONG initial count, the 20 emission
// words and the 37 particle words as descriptions store them): the
// defaults, a busy fountain, a ring emitter and a negative capacity.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "bstream.h"
#include "zv3dparticles.h"

namespace {

// The overloads let the vector's type decide between three and four words, so a changed field type
// would shift everything written after it.
void WriteVector(obstream& out, const gmVector3& v) {
  for (int i = 0; i < 3; ++i) out.WriteFLOAT(v[i]);
}
void WriteVector(obstream& out, const gmVector4& v) {
  for (int i = 0; i < 4; ++i) out.WriteFLOAT(v[i]);
}

// Writes the fields one by one, since their order is the format; the struct's own layout plays no
// part. The emission part is 1 + 4 * 3 + 4 + 3 = 20 words. The particle part is 4 + 3 + 3 * 4 + 7
// + 2 * 3 + 5 = 37. With the two leading numbers a seed has 59 words, and a field added or dropped
// here must be matched by the reader.
void Save(const std::string& path, int32_t capacity, int32_t initial, const ZV3D_PS_Properties_t& p) {
  std::ostringstream os;
  obstream out(os);
  out.WriteLONG(capacity);
  out.WriteLONG(initial);
  const ZV3D_PS_EmissionProperties_t& e = p.emission;
  out.WriteDWORD(e.shapeFlags);
  WriteVector(out, e.emitterVelocity);
  WriteVector(out, e.emitterAcceleration);
  WriteVector(out, e.emitterPosition);
  WriteVector(out, e.emissionDirection);
  for (float f : {e.radius, e.radiusVariance, e.spread, e.rate}) out.WriteFLOAT(f);
  out.WriteLONG(e.lifespan);
  out.WriteLONG(e.keepImages);
  out.WriteDWORD(e.systemFlags);
  const ZV3D_PS_ParticleProperties_t& q = p.particle;
  out.WriteLONG(q.lifetime);
  for (float f : {q.lifetimeVariance, q.speed, q.speedVariance}) out.WriteFLOAT(f);
  WriteVector(out, q.acceleration);
  WriteVector(out, q.startColour);
  WriteVector(out, q.middleColour);
  WriteVector(out, q.endColour);
  for (float f : {q.startSize, q.middleSize, q.endSize, q.sizeRampIn, q.sizeRampOut, q.alphaRampIn, q.alphaRampOut})
    out.WriteFLOAT(f);
  WriteVector(out, q.directionJitter);
  WriteVector(out, q.positionJitter);
  for (float f : {q.reserved1, q.spin, q.reserved2, q.spinRampIn, q.spinRampOut}) out.WriteFLOAT(f);
  std::ofstream(path, std::ios::binary) << os.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s folder\n", argv[0]);
    return 1;
  }
  const std::string folder = argv[1];
  // One set of properties serves all four seeds and is changed step by step, so each seed inherits
  // what the earlier ones set. Moving a Save call changes its contents.
  ZV3D_PS_Properties_t p = ZV3D_PS_Properties_t::Defaults();
  Save(folder + "/defaults", 16, 4, p);

  p.emission.shapeFlags = 0x9;
  p.emission.spread = 20;
  p.emission.rate = 200;
  p.emission.lifespan = 3000;
  p.emission.emitterVelocity.assign(0.5f, 0, 0);
  p.particle.lifetime = 1500;
  p.particle.lifetimeVariance = 0.3f;
  p.particle.speed = 6;
  p.particle.acceleration.assign(0, 0, -4);
  p.particle.startColour.assign(1, 1, 0.5f, 0);
  p.particle.endColour.assign(0.2f, 0.2f, 0.2f, 0);
  p.particle.alphaRampIn = 0.1f, p.particle.alphaRampOut = 0.5f;
  p.particle.sizeRampIn = 0.2f, p.particle.sizeRampOut = 0.3f, p.particle.endSize = 3;
  p.particle.positionJitter.assign(0.05f, 0.05f, 0);
  p.particle.spin = 2, p.particle.spinRampIn = 0.1f, p.particle.spinRampOut = 0.1f;
  Save(folder + "/fountain", 400, 20, p);

  // This replaces the fountain's 0x9 and does not add to it. The ring still keeps the fountain's
  // spread, rate, colours, ramps and spin.
  p.emission.shapeFlags = 0x6;
  p.emission.radius = 4, p.emission.radiusVariance = 0.5f;
  p.emission.lifespan = -1;
  p.emission.keepImages = 1;
  p.emission.systemFlags = 0x3;
  // Here the initial count equals the capacity, while the fountain starts with 20 of 400.
  Save(folder + "/ring", 64, 64, p);

  // The properties are still those of the ring, so the two files differ in the capacity and
  // initial count alone.
  Save(folder + "/negative_capacity", -1, 5, p);
  return 0;
}
