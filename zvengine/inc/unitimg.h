#pragma once
// UnitIMG: the link between a unit and its "IMAG" image. A unit shows one
// display set at a time (the sets whose identifiers share the low 24 bits,
// its child sets); each child set gives one part per draw layer it has
// frames on, and the frames of a layer-0 part may carry image attachments
// that become parts of their own. A part (UnitIMGPartEntry) names an image,
// a set, a facing direction (32 steps), a display direction (the subset
// drawn) and a frame, and has a draw layer, a parent part and an
// attachment (a particle of the unit's particle system, or an image
// attachment entry of its parent's current frame list).
//
// A set's part identifier is the set's user value (the second word of the
// in-memory set record); every part made from the set copies it. Calls
// that take a part identifier act on the parts with that identifier.
//
// Stored form of a part (little-endian), written in version 2:
//   version 2, 14 bytes: set (u32), flags (u32), facing (s16), frame
//     (s16), parent index + 1 (s16, 0 for none)
//   version 1, 16 bytes: set (u32), facing (u32, low 16 bits), frame (u32,
//     low 16 bits), flags (u32); the parent is part 0 when the set's top
//     byte is not 0.
// The image, attachment, part identifier and display direction are
// computed again by _RestoreCalculatedData.
//
// Both classes are abstract: the isometric derivations (isounitimg.h) own
// the part array and measure the parts.
//
// Ownership: the unit owns its unit image; the unit image owns its part
// array and its particle system; a part holds one resource reference on its
// image; attachment pointers point into data owned by the resource manager
// or the particle system and are never freed by the part. Game thread only.

#include <cstdint>

#include "gm/gmVec3.h"
#include "math3d.h"

class GenUnit;
class ibstream;
class obstream;
class UnitIMG;
class UnitIMGParticle;
class UnitIMGParticleSystem;
class ZVImage;
struct ZVImageAttachment;
class ZVImageFrameList;
class ZVImageSet;
class Zv3DObj;
struct GEDrawEffect;

// ---- option words of unit image particles
// Hide the particles of performance-hog systems (set from the preferences
// and a game option); 0 at start.
extern int32_t gUIMGParticle_HidePerformanceHogs;
// Redraw just the particle's part instead of the whole unit; 0 at start.
extern int32_t gUIMGParticle_InvalidatePartOnly;
// Particles are drawn translucent by their alpha; 1 at start.
extern int32_t gUIMGParticle_CanDrawTransparent;

// Passed as the deferred flag whenever unit sprites are loaded (true at
// start: a sprite's pixels are read on first draw).
extern bool gbUseDeferredUnitSpriteLoading;

// One part of a unit image.
class UnitIMGPartEntry {
 public:
  // Flag bits.
  static constexpr uint32_t kFlagHidden = 0x1;          // not drawn, not measured
  static constexpr uint32_t kFlagFollowMain = 0x2;      // a 2D part draws the main part's direction
  static constexpr uint32_t kFlagPosAbsolute = 0x4;     // placed at its own position offset
  static constexpr uint32_t kFlagInvalid = 0x8;         // not in use
  static constexpr uint32_t kFlagSeparateLayer = 0x10;  // a marker of particle parts
  static constexpr uint32_t kLayerMask = 0xF00;
  static constexpr int32_t kLayerShift = 8;
  static constexpr uint32_t kAttachMask = 0xF000;
  static constexpr uint32_t kAttachParticle = 0x1000;
  static constexpr uint32_t kAttachImage = 0x2000;
  static constexpr uint32_t kLinkMask = 0xFF0000;
  static constexpr int32_t kLinkShift = 16;
  // Sizes of the stored forms.
  static constexpr int32_t kStoredSizeVer1 = 16;
  static constexpr int32_t kStoredSizeVer2 = 14;

  // Parent image null, then Clear.
  UnitIMGPartEntry();
  UnitIMGPartEntry(const UnitIMGPartEntry&) = delete;
  UnitIMGPartEntry& operator=(const UnitIMGPartEntry&) = delete;

  // ---- the virtual interface, in slot order
  virtual ~UnitIMGPartEntry();                                  // 1 releases the image
  virtual void SetFrame(int32_t frame);                         // 2 then Refresh
  virtual int32_t GetMaxFrame();                                // 3
  virtual int32_t GetIMAGFrameID();                             // 4 fatal without an image
  virtual void RecalcDisplayDir();                              // 5
  virtual void DisplayDirToFacingDir();                         // 6
  virtual void SetFacingDir(int32_t dir);                       // 7 then RecalcDisplayDir, Refresh
  virtual ZVImageFrameList* GetIMAGFrameList() = 0;             // 8
  virtual netVec3 GetPosOffset() const;                         // 9
  virtual void SetPosOffset(const netVec3& offset);             // 10
  virtual bool GetDrawEffect(GEDrawEffect* effect);             // 11
  virtual int32_t GetMaxDirection();                            // 12
  virtual void Clear();                                         // 13
  virtual void CopyFrom(UnitIMGPartEntry* other);               // 14
  virtual void DeallocData() = 0;                               // 15
  virtual void SetIMAG(ZVImage* image, uint32_t set) = 0;       // 16
  virtual bool Refresh();                                       // 17
  virtual void PreLoadFrames();                                 // 18
  virtual Zv3DObj* GetCached3DData();                           // 19
  virtual void TransformRelativeVectorToWorld(const gmVector3& v, gmVector3* out);  // 20
  virtual bool Unserialize_Ver1(ibstream& in);                  // 21
  virtual bool Unserialize_Ver2(ibstream& in);                  // 22
  virtual bool Serialize(obstream& out);                        // 23

  // ---- accessors
  uint32_t GetSet() const { return mSet; }
  int32_t GetFrame() const { return mFrame; }
  int32_t GetDisplayDir() const { return mDisplayDir; }
  int32_t GetFacingDir() const { return mFacingDir; }
  uint32_t GetFlags() const { return mFlags; }
  ZVImage* GetIMAG() const { return mpIMAG; }
  ZVImageSet* GetIMAGSet() const;  // null without image or set
  uint32_t GetID() const { return mPartID; }
  void SetID(uint32_t id) { mPartID = id; }
  UnitIMG* GetParentIMG() const { return mpParentIMG; }
  UnitIMGPartEntry* GetParentPart() const { return mpParentPart; }
  bool IsValid() const { return (mFlags & kFlagInvalid) == 0; }
  void Valid(bool valid) { valid ? mFlags &= ~kFlagInvalid : mFlags |= kFlagInvalid; }
  bool IsVisible() const { return (mFlags & kFlagHidden) == 0; }
  bool IsSeparateLayer() const { return (mFlags & kFlagSeparateLayer) != 0; }
  void SeparateLayer(bool on) { on ? mFlags |= kFlagSeparateLayer : mFlags &= ~kFlagSeparateLayer; }
  int32_t GetDrawLayer() const { return static_cast<int32_t>((mFlags & kLayerMask) >> kLayerShift); }
  void SetDrawLayer(int32_t layer) {
    mFlags = (mFlags & ~kLayerMask) | ((static_cast<uint32_t>(layer) & 0xF) << kLayerShift);
  }
  bool IsPosAbsolute() const { return (mFlags & kFlagPosAbsolute) != 0; }
  bool IsPosRelative() const { return !IsPosAbsolute(); }
  bool IsParticleAttachment() const { return (mFlags & kAttachMask) == kAttachParticle; }
  bool IsZVImageAttachment() const { return (mFlags & kAttachMask) == kAttachImage; }
  UnitIMGParticle* GetParticleAttachment() const;
  ZVImageAttachment* GetZVImageAttachment() const;
  void _SetParticleAttachment(UnitIMGParticle* particle);
  // With a non-null entry also takes its link identifier.
  void _SetZVImageAttachment(ZVImageAttachment* entry);
  void _ClearAttachment();
  int32_t _GetAttachmentLinkID() const { return static_cast<int32_t>((mFlags & kLinkMask) >> kLinkShift); }
  void _SetAttachmentLinkID(int32_t id) {
    mFlags = (mFlags & ~kLinkMask) | ((static_cast<uint32_t>(id) & 0xFF) << kLinkShift);
  }

  // ---- data, in this order
  ZVImage* mpIMAG = nullptr;
  uint32_t mSet = 0;
  uint32_t mFlags = kFlagInvalid;
  void* mpAttachment = nullptr;  // UnitIMGParticle (kind 1) or ZVImageAttachment (kind 2)
  uint32_t mPartID = 0xFFFFFFFFu;
  UnitIMGPartEntry* mpParentPart = nullptr;
  UnitIMG* mpParentIMG = nullptr;
  int16_t mFacingDir = 0;
  int16_t mDisplayDir = 0;
  int16_t mFrame = 0;
  // The stored parent (index + 1, 0 for none) between reading a part and
  // _RestoreCalculatedData, which turns it into mpParentPart.
  int16_t mStoredParent = 0;
};

class UnitIMG {
 public:
  explicit UnitIMG(GenUnit* unit);
  UnitIMG(const UnitIMG&) = delete;
  UnitIMG& operator=(const UnitIMG&) = delete;

  // ---- the virtual interface, in slot order ("= 0": the isometric image)
  virtual ~UnitIMG();                                                  // 1
  virtual bool Initialize(uint32_t displaySet);                        // 2
  virtual bool _RestoreCalculatedData();                               // 3
  virtual bool LoadIMAG();                                             // 4
  virtual bool LoadIMAG(bool reload);                                  // 5
  virtual bool CopyFrom(UnitIMG& other);                               // 6
  virtual int32_t GetIMAGFrameID(uint32_t partID);                     // 7
  virtual bool HasParts();                                             // 8
  virtual UnitIMGPartEntry* PartEntry(uint32_t partID, int32_t n);     // 9
  virtual UnitIMGPartEntry* PartEntryIndexed(int32_t index) = 0;       // 10
  virtual bool GetPartIndex(UnitIMGPartEntry* part, int32_t* index);   // 11
  virtual bool AllocPartList(int32_t count) = 0;                       // 12
  virtual bool ResizePartList(int32_t count);                          // 13
  virtual void DeallocData();                                          // 14
  virtual void Update() = 0;                                           // 15
  virtual int32_t GetMaxDirection(uint32_t partID);                    // 16
  virtual int32_t GetSetMaxDirection(uint32_t set, uint32_t partID);   // 17
  virtual void RecalcDisplayDir();                                     // 18
  virtual void RecalcDisplayDir(uint32_t partID);                      // 19
  virtual void DisplayDirToFacingDir();                                // 20
  virtual void DisplayDirToFacingDir(uint32_t partID);                 // 21
  virtual void SetFacingDir(uint32_t partID, int32_t dir);             // 22
  virtual int32_t GetMaxFrame(uint32_t partID);                        // 23
  virtual void SetFrame(uint32_t partID, int32_t frame);               // 24
  virtual bool SetDisplaySet(uint32_t set, int32_t reset);             // 25
  virtual uint32_t GetDisplaySet(uint32_t partID);                     // 26
  virtual void DisplaySetChanging(uint32_t set);                       // 27
  virtual void DisplaySetChanged();                                    // 28
  virtual bool DisplaySetAvailable(uint32_t set);                      // 29
  virtual uint32_t GetFamilyBits();                                    // 30
  virtual void RecalcPartData(UnitIMGPartEntry* part);                 // 31
  virtual void InvalidatePart(UnitIMGPartEntry* part) = 0;             // 32
  virtual void DetachParticles();                                      // 33
  virtual void UpdateAttachments(UnitIMGPartEntry* carrier);           // 34
  virtual void UpdateAttachments();                                    // 35
  virtual void _DeallocIMAG();                                         // 36
  virtual int32_t _CalculatePartCount(uint32_t set);                   // 37
  virtual void _DeallocPartList() = 0;                                 // 38
  virtual void SetPartFacingDir(uint32_t partID, int32_t dir);         // 39

  // ---- accessors
  // A new identifier drops the loaded image; the same one does nothing.
  void SetID(uint32_t id);
  uint32_t GetID() const { return mIMAGID; }
  ZVImage* GetBaseIMAG() const { return mpIMAG; }
  GenUnit* GetParentUnit() const { return mpUnit; }
  int32_t GetPartCount() const { return mPartCount; }
  UnitIMGParticleSystem* GetParticleSystem() const { return mpParticleSystem; }
  void _SetParticleSystem(UnitIMGParticleSystem* system) { mpParticleSystem = system; }
  // Of the first part with that identifier, which must exist.
  int32_t GetDisplayDir(uint32_t partID);
  int32_t GetFacingDir(uint32_t partID);
  int32_t GetFrame(uint32_t partID);

  // ---- data, in this order
  uint32_t mIMAGID = 0;
  ZVImage* mpIMAG = nullptr;  // one resource reference while set
  int32_t mPartCapacity = 0;
  GenUnit* mpUnit = nullptr;
  UnitIMGParticleSystem* mpParticleSystem = nullptr;  // owned
  int32_t mPartCount = 0;
};
