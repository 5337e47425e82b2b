#pragma once
// Stand-ins for the engine classes unit image particles use (tests, fuzz
// targets, seed writers and benchmarks): a part that remembers what it was
// told, a unit image with a part list and a picture, a unit with position,
// parent, dead flag and level, a level that finds units by identifier and
// records its draw list's calls. UnitParticleWorld wires one
// unit (identifier 1) with its image, its description and a parent unit
// (identifier 2) whose image part carries a 3D object.
//
// The picture: set 0x10 one subset of 3 frames whose frame list has the
// delay 100; set 0x20 one subset of 3 frames, delay 200 on the set only;
// set 0x30 one single-frame subset; set 0x40 two subsets of 2 frames.

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "bareunit.h"
#include "ge_level.h"
#include "unitimg.h"
#include "recording_drawlist.h"
#include "unitimgparticlesystem.h"
#include "zv3dobj.h"
#include "zv3dobjdescbuilder.h"
#include "zvimagebuilder.h"

class FakeUnitPart : public UnitIMGPartEntry {
 public:
  void SetIMAG(ZVImage* p, uint32_t set) override {
    mpIMAG = p;
    mSet = set;
  }
  ZVImageFrameList* GetIMAGFrameList() override { return mpIMAG ? mpIMAG->GetFrameList(mSet, mDisplayDir) : nullptr; }
  // Looked up again only when the shown frame list changed, as a part
  // keeps its frame list.
  int32_t GetMaxFrame() override {
    if (mpIMAG != frameCountPicture || mSet != frameCountSet || mDisplayDir != frameCountList) {
      const ZVImageFrameList* list = GetIMAGFrameList();
      frameCount = list ? list->GetFrameCount() : 0;
      frameCountPicture = mpIMAG, frameCountSet = mSet, frameCountList = mDisplayDir;
    }
    return frameCount;
  }
  void SetFrame(int32_t frame) override { mFrame = static_cast<int16_t>(frame); }
  void DeallocData() override { ++deallocs; }
  void Clear() override {
    mFlags = 0;
    mpAttachment = nullptr;
    mFacingDir = mDisplayDir = mFrame = 0;
    mpIMAG = nullptr;
    mSet = 0;
  }
  Zv3DObj* GetCached3DData() override { return object; }
  // A quarter turn about z: (x, y, z) becomes (-y, x, z).
  void TransformRelativeVectorToWorld(const gmVector3& v, gmVector3* out) override { out->assign(-v[1], v[0], v[2]); }

  Zv3DObj* object = nullptr;
  int32_t frameCount = 0;
  const ZVImage* frameCountPicture = nullptr;
  uint32_t frameCountSet = 0;
  int32_t frameCountList = -1;
  int32_t deallocs = 0;
};

class FakeUnitIMG : public UnitIMG {
 public:
  FakeUnitIMG() : UnitIMG(nullptr) {}
  // The parts are the test's; the base must not release anything.
  ~FakeUnitIMG() override { mpIMAG = nullptr; }

  bool LoadIMAG() override { return loads && mpIMAG; }
  UnitIMGPartEntry* PartEntry(uint32_t partID, int32_t n) override {
    return partID == 0 ? PartEntryIndexed(n) : nullptr;
  }
  UnitIMGPartEntry* PartEntryIndexed(int32_t index) override {
    return index >= 0 && index < static_cast<int32_t>(parts.size()) ? parts[static_cast<size_t>(index)].get() : nullptr;
  }
  bool AllocPartList(int32_t) override { return true; }
  bool ResizePartList(int32_t count) override {
    if (count < 0 || count > maxParts) return false;
    while (static_cast<int32_t>(parts.size()) < count) parts.push_back(std::make_unique<FakeUnitPart>());
    parts.resize(static_cast<size_t>(count));
    mPartCount = mPartCapacity = count;
    return true;
  }
  void Update() override {}
  void RecalcPartData(UnitIMGPartEntry*) override { ++recalcs; }
  void InvalidatePart(UnitIMGPartEntry*) override { ++partInvalidations; }
  void _DeallocPartList() override {}
  void DetachParticles() override {
    ++detaches;
    for (auto& p : parts)
      if (p->IsParticleAttachment()) p->_ClearAttachment();
  }
  FakeUnitPart* Part(int32_t i) { return static_cast<FakeUnitPart*>(PartEntryIndexed(i)); }

  std::vector<std::unique_ptr<FakeUnitPart>> parts;
  bool loads = true;
  int32_t maxParts = 100000;  // a larger part list cannot be had
  int32_t recalcs = 0;
  int32_t partInvalidations = 0;
  int32_t detaches = 0;
};

class FakeUnit : public BareUnit {
 public:
  FakeUnit() : BareUnit(nullptr, GEUNIT_KIND_VEHICLE) {}
  // Never in play: it leaves as a unit the level removed, and its image
  // belongs to the test.
  ~FakeUnit() override {
    _ForceRemovedFlag();
    mpUnitIMG = nullptr;
  }

  bool IsDead() override { return dead; }
  void MarkForRemoval() override { ++removalMarks; }
  void RecalcRects(bool) override { ++rectRecalcs; }
  void Invalidate() override { ++invalidations; }

  bool dead = false;
  int32_t removalMarks = 0;
  int32_t rectRecalcs = 0;
  int32_t invalidations = 0;
};

class FakeLevel : public GE_Level {
 public:
  GenUnit* FindUnitID(uint32_t id) override {
    auto it = units.find(id);
    return id != 0 && it != units.end() ? it->second : nullptr;
  }
  std::map<uint32_t, GenUnit*> units;
};

inline ZVImage MakeParticlePicture() {
  ZVImageBuilder b;
  b.Set(0x10).Subset().Frame({ZVImageBuilder::Sprite(1)}).Frame({ZVImageBuilder::Sprite(2)}).Frame(
      {ZVImageBuilder::Sprite(3)});
  b.CurrentSubset()->SetAnimation(1, 0, 100, 0, 0);
  b.Set(0x20).Subset().Frame({ZVImageBuilder::Sprite(1)}).Frame({ZVImageBuilder::Sprite(2)}).Frame(
      {ZVImageBuilder::Sprite(3)});
  b.CurrentSet()->SetAnimation(1, 0, 200, 0, 0);
  b.Set(0x30).Subset().Frame({ZVImageBuilder::Sprite(4)});
  b.CurrentSubset()->SetAnimation(1, 0, 100, 0, 0);
  b.Set(0x40).Subset().Frame({ZVImageBuilder::Sprite(5)}).Frame({ZVImageBuilder::Sprite(6)});
  b.Subset().Frame({ZVImageBuilder::Sprite(7)}).Frame({ZVImageBuilder::Sprite(8)});
  b.CurrentSet()->SetAnimation(1, 0, 50, 0, 0);
  return ZVImage(b.Image());
}

struct UnitParticleWorld {
  UnitParticleWorld() : picture(MakeParticlePicture()) {
    desc.mMaxParticleCount = 8;
    desc.mInitialParticleCount = 3;
    ZV3D_PS_Properties_t& p = desc.mProperties;
    p.emission.lifespan = -1;
    p.particle.lifetime = 10000;
    p.boundingBox.min.assign(-100, -100, -100);
    p.boundingBox.max.assign(100, 100, 100);
    descData.mSubType = GEDESC_PARTICLE_SYSTEM;  // placed relative to its parent
    descData.mpParticleSystemDesc = &desc;

    unit.Object().mUniqueID = 1;
    unit.Object().mpLevel = &level;
    unit.Object().mpDesc = &descData;
    unit.mpUnitIMG = &image;
    unit.Object().mParentID = 2;
    image.mpIMAG = &picture;
    image.mpUnit = &unit;

    parent.Object().mUniqueID = 2;
    parent.Object().mpLevel = &level;
    parent.mpUnitIMG = &parentImage;
    parentImage.mpUnit = &parent;
    parentImage.ResizePartList(1);
    Zv3DObjDescBuilder b;
    b.Vertex(0, 0, 0);
    b.AttachPoint(b.Vertex(1, 2, 3), 3);
    object.SetFrame(new Zv3DObjDesc(b.Desc()), nullptr, 1.0f);
    parentImage.Part(0)->object = &object;

    level.units[1] = &unit;
    level.units[2] = &parent;
    level.SetDrawList(drawList);
  }

  // A system made as the unit image makes it, showing set 0x10.
  UnitIMGParticleSystem* Make() {
    auto* s = new UnitIMGParticleSystem(&image, &desc);
    image.mpParticleSystem = s;
    s->SetDisplaySet(0x10);
    return s;
  }

  ZVImage picture;
  ParticleSystemDesc_Engine desc;
  GameDescData descData;
  FakeLevel level;
  RecordingDrawList* drawList = new RecordingDrawList;  // the level's
  FakeUnitIMG image;
  FakeUnit unit;
  FakeUnitIMG parentImage;
  FakeUnit parent;
  Zv3DObj object;
};
