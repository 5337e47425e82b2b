#pragma once
// The stored blocks of a particle system description (the engine part of a
// subtype 5 unit description, ParticleSystemDesc_Engine in gamedesc.h):
// its bounding box, emission properties and particle properties. The
// particle runtime takes the two property records over as they are, so the
// blocks are runs of its records' words, each 32 bits little-endian (a
// float as its bit pattern):
//
//   bounding box (24 bytes): minimum, maximum
//   emission, version 3 (80 bytes, written): shape flags, velocity,
//     acceleration, position, direction, radius, radius variance, spread,
//     rate, lifespan, keep images, system flags
//   emission, version 1 (48 bytes): shape flags, position, direction,
//     radius, radius variance, spread, rate, lifespan
//   emission, version 2 (56 bytes): version 1, keep images, system flags
//   particle, version 2 (148 bytes, written): the 37 leading words of
//     ZV3D_PS_ParticleProperties_Data_t in declared order (lifetime to spin
//     ramp-out)
//   particle, version 1 (128 bytes): its first 32 words (up to the
//     position jitter)
//
// Each reader reads its form's words in order and stops at the first that
// fails, answering the stream's error: the words before it are taken, the
// rest keep their values. Writers answer the stream's error.

#include <cstdint>

#include "zv3dparticles.h"

class ibstream;
class obstream;

struct ParticleSystemDesc_Engine_EmissionProperties {
  static int32_t Unserialize_Ver1(ibstream& in, ZV3D_PS_EmissionProperties_t& e);
  static int32_t Unserialize_Ver2(ibstream& in, ZV3D_PS_EmissionProperties_t& e);
  static int32_t Unserialize_Ver3(ibstream& in, ZV3D_PS_EmissionProperties_t& e);
  static int32_t Serialize(obstream& out, const ZV3D_PS_EmissionProperties_t& e);
};

struct ParticleSystemDesc_Engine_ParticleProperties {
  static int32_t Unserialize_Ver1(ibstream& in, ZV3D_PS_ParticleProperties_Data_t& p);
  static int32_t Unserialize_Ver2(ibstream& in, ZV3D_PS_ParticleProperties_Data_t& p);
  static int32_t Serialize(obstream& out, const ZV3D_PS_ParticleProperties_Data_t& p);
};

struct ParticleSystemDesc_Engine_BoundingBox {
  static int32_t Unserialize_Ver1(ibstream& in, ZV3D_PS_BoundingBox_t& box);
  static int32_t Serialize(obstream& out, const ZV3D_PS_BoundingBox_t& box);
};
