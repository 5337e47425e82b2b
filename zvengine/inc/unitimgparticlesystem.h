#pragma once
// Unit image particles: a particle system whose particles are drawn as parts
// of a unit's image, one part per slot, each showing frames of the image
// set chosen as the display set. The unit image makes one for a unit of the
// particle-system kind from the unit description's particle-system
// description; it then belongs to the particle-system manager
// (gpParticleManager), which updates it every level tick and deletes it once
// it has ended. These systems run on the game tick (gGameSyncTick), so
// emission, lifetimes and frame animation stand still while the game is
// paused. Spells and effectors end an effect with Release.
//
// Stored form (little-endian): LONG version 3, the system state (see
// zv3dparticles.h) of that version, the display set and the attachment
// identifier (4 characters each, first first), then one particle record per
// part of the unit image in slot order, a live one followed by LONG last
// frame tick and LONG frame delay. Versions 1 to 3 are read; another logs
// "Trying to unserialize an unknown UnitIMGParticleSystem, version %d" and
// leaves stream error 1. A max count below 0 or above the description's
// capacity is refused the same way, and the live count is taken from the
// particle records read.
//
// Ownership: the system and its particles do not own the unit image; the
// unit image must outlive them. Game thread only.

#include <cstdint>

#include "gamedesc.h"
#include "unitimg.h"
#include "zv3dparticles.h"

class UnitIMGParticle : public ZV3D_PS_Particle {
 public:
  // A dead particle of that unit image, without frame animation.
  explicit UnitIMGParticle(UnitIMG* image) : mpUnitIMG(image) {}

  // Takes the slot's part of the unit image and picks its frames; false
  // when the picture, the system or the part list is not there.
  bool CreateImage(int32_t slot) override;
  // Clears the slot's part.
  void ReleaseImage(int32_t slot) override;
  // Steps the part's frame once the frame delay has passed; true then.
  bool UpdateImage(int32_t slot, bool redraw) override;
  // Has the part (after: and the unit) redrawn, or hides a hog's part.
  void InvalidateImage(int32_t slot, bool after) override;
  bool Serialize(obstream& out) override;
  bool Unserialize_Ver1(ibstream& in) override;

  UnitIMG* mpUnitIMG;
  uint32_t mLastFrameTick = 0;  // game tick of the last frame step
  uint32_t mFrameDelay = 0;     // ms between frame steps; 0: none
};

class UnitIMGParticleSystem : public ZV3D_ParticleSystem {
 public:
  static constexpr int32_t VERSION = 3;
  // Part flags a particle's part gets.
  static constexpr uint32_t kPartFlagsMade = 0x1004;
  static constexpr uint32_t kPartRandomList = 0x0002;  // cleared when a frame list is drawn
  static constexpr uint32_t kPartFlagBit3 = 0x0008;
  static constexpr uint32_t kPartFlagBit4 = 0x0010;

  // ---- construction
  // The one used in play: the description's slots (a capacity below 0
  // gives none), its properties, the first-update spawn pending, and owned
  // by gpParticleManager.
  UnitIMGParticleSystem(UnitIMG* image, ParticleSystemDesc_Engine* desc);
  // maxParticles slots of unit image particles; not given to the manager.
  UnitIMGParticleSystem(UnitIMG* image, int32_t maxParticles);
  // No slots, then Unserialize (check the stream's error afterwards).
  UnitIMGParticleSystem(ibstream& in, UnitIMG* image, int32_t version);
  // Detaches the particles from the unit image and marks a dead unit for
  // removal.
  ~UnitIMGParticleSystem() override;

  // ---- hooks of the base
  GLRandom& _GetRandomNumberGenerator() override;
  // Spawns the description's initial count.
  void DoOnFirstUpdate() override;
  void Update(float dt) override;
  // The emitter's world position: the unit's position plus the emitter
  // offset, or plus the parent's attachment vertex when there is one.
  gmVector3 GetPos() override;
  void GetPos(gmVector3& out) override;
  uint32_t _GetCurrentTime() override;

  // ---- changes
  // True and taken only when the picture loads and has that set.
  bool SetDisplaySet(uint32_t setID);
  // Ends an endless or exhausted effect (its live particles run out); a
  // finite effect still emitting is left to run out.
  void Release();
  uint32_t GetDisplaySet() const { return mDisplaySet; }
  void SetAttachmentID(uint32_t id) { mAttachmentID = id; }
  uint32_t GetAttachmentID() const { return mAttachmentID; }
  UnitIMG* GetUnitIMG() const { return mpUnitIMG; }

  // ---- stored form (see the top of this file)
  // version 0: read it from the stream. True when the stream has no error.
  bool Unserialize(ibstream& in, UnitIMG* image, int32_t version);
  bool Serialize(obstream& out);

 private:
  // The particle-system description of the unit image's unit, or null.
  static ParticleSystemDesc_Engine* DescOf(UnitIMG* image);
  void FillSlots(UnitIMG* image);

  UnitIMG* mpUnitIMG = nullptr;
  uint32_t mDisplaySet = 0;
  uint32_t mAttachmentID = 0;  // a vertex of the parent's 3D object; 0: none
};
