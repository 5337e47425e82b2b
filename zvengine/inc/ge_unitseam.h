#pragma once
// The engine classes unit image particles use, with only the members they
// use: the unit (GenUnit), its image (UnitIMG) and the image's parts
// (UnitIMGPartEntry), the level (GE_Level) with its unit lookup and its
// optional part listener, the unit's description data (GameDescData) and
// the particle-system description (ParticleSystemDesc_Engine). The world
// model and the game data grow these same classes later without changing
// these members; until then tests derive fakes from them.
//
// Ownership: a unit does not own its level, description or image here; an
// image does not own its unit or its particle system (the particle-system
// manager does). Game thread only.

#include <cstdint>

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

// The particle-system description of a unit description (kind 5).
class ParticleSystemDesc_Engine {
 public:
  // No particles; the default properties.
  ParticleSystemDesc_Engine();
  virtual ~ParticleSystemDesc_Engine() = default;

  int32_t mInitialParticleCount = 0;  // spawned at the system's first update
  int32_t mMaxParticleCount = 0;      // the slots a system is made with
  ZV3D_PS_Properties_t mProperties;   // taken over by the system as it is
};

// A unit's description data: what the particles read of it.
class GameDescData {
 public:
  virtual ~GameDescData() = default;

  // The particle-system description; null for other kinds of unit.
  ParticleSystemDesc_Engine* mpParticleSystemDesc = nullptr;
};

// Told (unit, part index) after a part of a unit changed.
class GE_PartListener {
 public:
  virtual ~GE_PartListener() = default;
  virtual void PartChanged(GenUnit* unit, int32_t partIndex) = 0;
};

class GE_Level {
 public:
  virtual ~GE_Level() = default;

  // The level's unit with that identifier; null for 0 or an unknown one.
  virtual GenUnit* FindUnitID(uint32_t id);

  GE_PartListener* mpPartListener = nullptr;  // optional, not owned
};

class GenUnit {
 public:
  virtual ~GenUnit() = default;

  // The position in cell units, 16.16.
  netVec3 GetPos() const { return mPos; }
  // The parent unit on the unit's level, or null.
  GenUnit* GetParentID_Deref() const;

  virtual bool IsDead() = 0;
  virtual void MarkForRemoval() = 0;
  virtual void RecalcRects(int32_t how) = 0;
  // Redraws the unit.
  virtual void Invalidate() = 0;

  uint32_t mUniqueID = 0;
  GE_Level* mpLevel = nullptr;
  GameDescData* mpDesc = nullptr;
  UnitIMG* mpUnitIMG = nullptr;
  netVec3 mPos;
  uint32_t mParentID = 0;  // 0: none
};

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

  ZVImage* mpIMAG = nullptr;  // the picture
  GenUnit* mpUnit = nullptr;  // the owning unit
  UnitIMGParticleSystem* mpParticleSystem = nullptr;
  int32_t mPartCount = 0;
};
