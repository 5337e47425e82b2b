// Particle system descriptions: the engine part of a subtype 5 unit
// description, its stored record and the blocks of the particle runtime's
// records it carries.
//
// The record ("PRIM", version 5 written, 1-5 read): flags, values A, B and
// C, image, attachment point, initial particle count, capacity, bounding
// box, emission block, particle block, script call, sound overrides,
// default sound, shadow type and options. Versions 1 and 2 have the
// emission block of version 1, 3 and 4 that of version 2, 5 that of
// version 3; version 1 has the particle block of version 1, all later ones
// that of version 2; versions 1 to 3 end with the default sound. Unlike a
// unit record, a version 1 record's flags are taken as stored.

#include "particledesc.h"

#include <array>
#include <cstring>
#include <type_traits>

#include "bstream.h"
#include "gamedesc.h"
#include "zvfourcc.h"

namespace {

constexpr uint32_t kTagPRIM = ZVMakeID("PRIM");
// What a record cut inside its particle block answers, whatever the
// stream says.
constexpr int32_t kCutInParticles = static_cast<int32_t>(0xC000000Eu);

// The words of a block: addresses of 32-bit fields (const for writing).
template <class Record, size_t N>
using Words = std::array<std::conditional_t<std::is_const_v<Record>, const void*, void*>, N>;

template <class Box>
Words<Box, 6> BoxWords(Box& b) {
  return {&b.min[0], &b.min[1], &b.min[2], &b.max[0], &b.max[1], &b.max[2]};
}

// Version 2 of the emission block; version 1 is its first 12 words.
template <class E>
Words<E, 14> EmissionWordsVer2(E& e) {
  return {&e.shapeFlags,           &e.emitterPosition[0], &e.emitterPosition[1],   &e.emitterPosition[2],
          &e.emissionDirection[0], &e.emissionDirection[1], &e.emissionDirection[2], &e.radius,
          &e.radiusVariance,       &e.spread,             &e.rate,                 &e.lifespan,
          &e.keepImages,           &e.systemFlags};
}

template <class E>
Words<E, 20> EmissionWordsVer3(E& e) {
  return {&e.shapeFlags,
          &e.emitterVelocity[0],     &e.emitterVelocity[1],     &e.emitterVelocity[2],
          &e.emitterAcceleration[0], &e.emitterAcceleration[1], &e.emitterAcceleration[2],
          &e.emitterPosition[0],     &e.emitterPosition[1],     &e.emitterPosition[2],
          &e.emissionDirection[0],   &e.emissionDirection[1],   &e.emissionDirection[2],
          &e.radius,                 &e.radiusVariance,         &e.spread,
          &e.rate,                   &e.lifespan,               &e.keepImages,
          &e.systemFlags};
}

// Version 2 of the particle block; version 1 is its first 32 words.
template <class P>
Words<P, 37> ParticleWords(P& p) {
  return {&p.lifetime,          &p.lifetimeVariance,   &p.speed,              &p.speedVariance,
          &p.acceleration[0],   &p.acceleration[1],    &p.acceleration[2],    &p.startColour[0],
          &p.startColour[1],    &p.startColour[2],     &p.startColour[3],     &p.middleColour[0],
          &p.middleColour[1],   &p.middleColour[2],    &p.middleColour[3],    &p.endColour[0],
          &p.endColour[1],      &p.endColour[2],       &p.endColour[3],       &p.startSize,
          &p.middleSize,        &p.endSize,            &p.sizeRampIn,         &p.sizeRampOut,
          &p.alphaRampIn,       &p.alphaRampOut,       &p.directionJitter[0], &p.directionJitter[1],
          &p.directionJitter[2], &p.positionJitter[0], &p.positionJitter[1],  &p.positionJitter[2],
          &p.reserved1,         &p.spin,               &p.reserved2,          &p.spinRampIn,
          &p.spinRampOut};
}
constexpr size_t kParticleWordsVer1 = 32;
constexpr size_t kEmissionWordsVer1 = 12;

template <class Part>
Words<Part, 8> LeadingWords(Part& e) {
  return {&e.mEngineFlags,  &e.mValues[0],      &e.mValues[1],          &e.mValues[2],
          &e.mImageID,      &e.mDefaultHotSpot, &e.mInitialParticleCount, &e.mMaxParticleCount};
}

static_assert(sizeof(float) == 4 && sizeof(int32_t) == 4);

// Every word whole or not at all; stops at the first that fails.
int32_t ReadWords(ibstream& in, void* const* words, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    uint32_t w = 0;
    if (int32_t e = in.ReadDWORD(&w)) return e;
    std::memcpy(words[i], &w, sizeof w);
  }
  return 0;
}

int32_t WriteWords(obstream& out, const void* const* words, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    uint32_t w;
    std::memcpy(&w, words[i], sizeof w);
    out.WriteDWORD(w);
  }
  return out.GetError();
}

template <class W>
int32_t ReadAll(ibstream& in, W words) {
  return ReadWords(in, words.data(), words.size());
}
template <class W>
int32_t WriteAll(obstream& out, W words) {
  return WriteWords(out, words.data(), words.size());
}

}  // namespace

// ---------------------------------------------------------------- blocks

int32_t ParticleSystemDesc_Engine_EmissionProperties::Unserialize_Ver1(ibstream& in, ZV3D_PS_EmissionProperties_t& e) {
  return ReadWords(in, EmissionWordsVer2(e).data(), kEmissionWordsVer1);
}

int32_t ParticleSystemDesc_Engine_EmissionProperties::Unserialize_Ver2(ibstream& in, ZV3D_PS_EmissionProperties_t& e) {
  return ReadAll(in, EmissionWordsVer2(e));
}

int32_t ParticleSystemDesc_Engine_EmissionProperties::Unserialize_Ver3(ibstream& in, ZV3D_PS_EmissionProperties_t& e) {
  return ReadAll(in, EmissionWordsVer3(e));
}

int32_t ParticleSystemDesc_Engine_EmissionProperties::Serialize(obstream& out, const ZV3D_PS_EmissionProperties_t& e) {
  return WriteAll(out, EmissionWordsVer3(e));
}

int32_t ParticleSystemDesc_Engine_ParticleProperties::Unserialize_Ver1(ibstream& in,
                                                                        ZV3D_PS_ParticleProperties_Data_t& p) {
  return ReadWords(in, ParticleWords(p).data(), kParticleWordsVer1);
}

int32_t ParticleSystemDesc_Engine_ParticleProperties::Unserialize_Ver2(ibstream& in,
                                                                        ZV3D_PS_ParticleProperties_Data_t& p) {
  return ReadAll(in, ParticleWords(p));
}

int32_t ParticleSystemDesc_Engine_ParticleProperties::Serialize(obstream& out,
                                                                 const ZV3D_PS_ParticleProperties_Data_t& p) {
  return WriteAll(out, ParticleWords(p));
}

int32_t ParticleSystemDesc_Engine_BoundingBox::Unserialize_Ver1(ibstream& in, ZV3D_PS_BoundingBox_t& box) {
  return ReadAll(in, BoxWords(box));
}

int32_t ParticleSystemDesc_Engine_BoundingBox::Serialize(obstream& out, const ZV3D_PS_BoundingBox_t& box) {
  return WriteAll(out, BoxWords(box));
}

// ---------------------------------------------------------------- the part

// The runtime's defaults are the description's: emission shape 5 and
// direction (0, 0, 1), the box (-10, -10, 0) to (10, 10, 10).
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

int32_t ParticleSystemDesc_Engine::Unserialize(BLKHeaderEx* header, void* record) {
  auto* e = dynamic_cast<ParticleSystemDesc_Engine*>(static_cast<GameDescData*>(record)->GetEnginePart());
  const int32_t version = header->GetVersion();
  // Another version is left unread for the caller to pass over.
  if (!e || version < 1 || version > 5) return 0;
  ibstream& in = *header->In();
  ZV3D_PS_Properties_t& p = e->mProperties;
  if (int32_t err = ReadAll(in, LeadingWords(*e))) return err;
  if (int32_t err = ParticleSystemDesc_Engine_BoundingBox::Unserialize_Ver1(in, p.boundingBox)) return err;
  int32_t err = version <= 2   ? ParticleSystemDesc_Engine_EmissionProperties::Unserialize_Ver1(in, p.emission)
                : version <= 4 ? ParticleSystemDesc_Engine_EmissionProperties::Unserialize_Ver2(in, p.emission)
                               : ParticleSystemDesc_Engine_EmissionProperties::Unserialize_Ver3(in, p.emission);
  if (err) return err;
  err = version == 1 ? ParticleSystemDesc_Engine_ParticleProperties::Unserialize_Ver1(in, p.particle)
                     : ParticleSystemDesc_Engine_ParticleProperties::Unserialize_Ver2(in, p.particle);
  if (err) return kCutInParticles;
  if ((err = e->mCleanup.Unserialize(in))) return err;
  return CommonUnitDesc_ReadTail(in, e, true, true, version >= 4);
}

int32_t ParticleSystemDesc_Engine::Serialize(BLKHeaderEx* enclosing, void* record) {
  const auto* e = dynamic_cast<const ParticleSystemDesc_Engine*>(static_cast<GameDescData*>(record)->GetEnginePart());
  if (!e) return 1;
  obstream& out = *enclosing->Out();
  BLKHeaderEx header(out, kTagPRIM, 0, 5, 0);
  if (int32_t err = GameDesc_BeginPart(enclosing, header)) return err;
  const ZV3D_PS_Properties_t& p = e->mProperties;
  if (int32_t err = WriteAll(out, LeadingWords(*e))) return err;
  if (int32_t err = ParticleSystemDesc_Engine_BoundingBox::Serialize(out, p.boundingBox)) return err;
  if (int32_t err = ParticleSystemDesc_Engine_EmissionProperties::Serialize(out, p.emission)) return err;
  if (int32_t err = ParticleSystemDesc_Engine_ParticleProperties::Serialize(out, p.particle)) return err;
  if (int32_t err = e->mCleanup.Serialize(out)) return err;
  if (int32_t err = CommonUnitDesc_WriteTail(out, e)) return err;
  return header.CalcLengthAndReWrite();
}
