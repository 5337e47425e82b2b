#pragma once
// The unit image (UnitIMG) and its parts (UnitIMGPartEntry) as unit image
// particles use them, with the unit (ge_unit.h), its level (ge_level.h) and
// its description (gamedesc.h). The unit image grows into the full class
// later without changing these members; until then tests derive fakes.
//
// Ownership: an image does not own its unit or its particle system (the
// particle-system manager does). Game thread only.

#include <cstdint>

#include "gamedesc.h"
#include "ge_level.h"
#include "ge_unit.h"
#include "gm/gmVec3.h"
#include "math3d.h"
#include "zv3dparticles.h"

class GE_Level;
class GameDescData;
class GenUnit;
class UnitIMG;
class UnitIMGParticleSystem;
class UnitIMGPartEntry;
class ZVImage;
class Zv3DObj;

// ---- option words of unit image particles
// Hide the particles of performance-hog systems (set from the preferences
// and a game option); 0 at start.
extern int32_t gUIMGParticle_HidePerformanceHogs;
// Redraw just the particle's part instead of the whole unit; 0 at start.
extern int32_t gUIMGParticle_InvalidatePartOnly;
// Particles are drawn translucent by their alpha; 1 at start.
extern int32_t gUIMGParticle_CanDrawTransparent;

// One part of a unit image.
class UnitIMGPartEntry {
 public:
  // Bits 12-15 of the flags: what the attachment is.
  static constexpr uint16_t kFlagHidden = 0x0001;
  static constexpr uint16_t kAttachMask = 0xF000;
  static constexpr uint16_t kAttachParticle = 0x1000;
  static constexpr uint16_t kAttachImage = 0x2000;

  virtual ~UnitIMGPartEntry() = default;

  // Shows the set of the picture.
  virtual void SetIMAG(ZVImage* picture, uint32_t setID) = 0;
  // The number of frames the part can show.
  virtual int32_t GetMaxFrame() = 0;
  virtual void SetFrame(int32_t frame) = 0;
  virtual void DeallocData() = 0;
  virtual void Clear() = 0;
  // The part's 3D object, or null.
  virtual Zv3DObj* GetCached3DData() = 0;
  // A vector relative to the part turned into the world's axes.
  virtual void TransformRelativeVectorToWorld(const gmVector3& v, gmVector3& out) = 0;

  uint16_t mFlags = 0;
  void* mpAttachment = nullptr;  // a particle for kind 0x1000
  int16_t mFacing = 0;
  int16_t mDisplayDir = 0;
  int16_t mFrame = 0;
};

class UnitIMG {
 public:
  virtual ~UnitIMG() = default;

  // Nonzero when the picture is (or could be) loaded.
  virtual int32_t LoadIMAG() = 0;
  // The part of that set and index, or null.
  virtual UnitIMGPartEntry* PartEntry(int32_t set, int32_t index) = 0;
  virtual UnitIMGPartEntry* PartEntryIndexed(int32_t index) = 0;
  // Nonzero when the part list now has count parts.
  virtual int32_t ResizePartList(int32_t count) = 0;
  virtual void RecalcPartData(UnitIMGPartEntry* part) = 0;
  virtual void InvalidatePart(UnitIMGPartEntry* part) = 0;
  // Clears the particle attachment of every part.
  virtual void DetachParticles() = 0;
  // What the unit asks of its image through its life: set up from the
  // image identifier (non-zero on success), release the loaded data,
  // rebuild what a load does not store (non-zero on success). The image
  // code proper supplies them; here they succeed doing nothing.
  virtual int32_t Initialize(uint32_t imageID) {
    (void)imageID;
    return 1;
  }
  virtual void DeallocData() {}
  virtual int32_t _RestoreCalculatedData() { return 1; }

  ZVImage* mpIMAG = nullptr;  // the picture
  GenUnit* mpUnit = nullptr;  // the owning unit
  UnitIMGParticleSystem* mpParticleSystem = nullptr;
  int32_t mPartCount = 0;
};
