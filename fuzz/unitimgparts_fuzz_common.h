#pragma once
// Shared by fuzz_unitimgparts and its seed writer: a library of two images
// written into the fuzzer's scratch home and opened once per process, a
// level and the isometric camera, the description of a unit that shows
// image 1, and the input form: one byte (bit 0: version 2, else 1; bits 1
// to 4: part count - 1), then that many stored parts.
//
// Image 1, display set 64: part 0 (layer 0, 8 directions; the frames of
// directions 1 to 7 carry two image attachments, direction 0 one), a
// child set on layer 1 (part identifier 1) and a child set of 3D-object
// frames (part identifier 2); display set 8, one sprite. Image 2: sets 500
// (one direction) and 501 (four, attached with a fixed direction).

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "bstream.h"
#include "fuzz_home.h"
#include "gamedesc.h"
#include "ge_level.h"
#include "isocamera.h"
#include "isogenunit.h"
#include "tile_writer.h"
#include "zv3dobjdesc.h"
#include "zv3dobjdescbuilder.h"
#include "zvapp.h"
#include "zvblitter.h"
#include "zvfourcc.h"
#include "zvimagebuilder.h"
#include "zvlib.h"
#include "zvlibmanager.h"
#include "zvoffportmanager.h"

namespace unitimgparts_fuzz {

constexpr uint32_t kBody = 1;
constexpr uint32_t kCarried = 2;
constexpr uint32_t kObject = 0x77;
constexpr uint32_t kDesc = ZVMakeID("FUZZ");
constexpr uint32_t kChild = 0x01000040u;
constexpr uint32_t kChild3D = 0x02000040u;

// Reads stored parts in the input form; the bytes after the first.
inline int32_t Version(uint8_t first) { return (first & 1) ? 2 : 1; }
inline int32_t PartCount(uint8_t first) { return ((first >> 1) & 0xF) + 1; }
inline uint8_t FirstByte(int32_t version, int32_t count) {
  return static_cast<uint8_t>((version == 2 ? 1 : 0) | ((count - 1) & 0xF) << 1);
}

// A unit off the path grid (never placed), so it can go without the level
// knowing it.
class FuzzUnit : public IsoGenUnit {
 public:
  explicit FuzzUnit(GE_Level* level) : IsoGenUnit(level, GEUNIT_KIND_VEHICLE) {
    Object().mDescID = kDesc;
    Object().mPos.x = zvFixed::FromRaw(5 << 16);
    Object().mPos.y = zvFixed::FromRaw(5 << 16);
  }
  ~FuzzUnit() override { _ForceRemovedFlag(); }
};

inline void WriteLibrary(const char* name) {
  using B = ZVImageBuilder;
  ZVLibBuilder lib;
  B body;
  body.Set(64);
  for (int32_t d = 0; d < 8; ++d) {
    body.Subset(4, 8).Frame({B::Sprite(10)}).Frame({B::Sprite(11)});
    ZVImageAttachmentArray& a = body.CurrentSubset()->GetAttachments();
    ZVImageAttachment e;
    e.SetFlags(ZVImageAttachment::kFlagImage);
    e.imageID = kCarried;
    e.setID = 500;
    e.x = 3;
    a.Append(e);
    if (d > 0) {
      e.SetFlags(ZVImageAttachment::kFlagImage | ZVImageAttachment::kFlagFixedFacing);
      e.setID = 501;
      e.facing = 2;
      a.Append(e);
    }
  }
  body.Set(kChild);
  body.CurrentSet()->SetUserValue(1);
  for (int32_t d = 0; d < 8; ++d) body.Subset().Frame({B::Sprite(12, 0, 0, 1)});
  body.Set(kChild3D);
  body.CurrentSet()->SetUserValue(2);
  body.CurrentSet()->Set3DLink(1, 0, 0, 0);
  body.Subset().Frame({B::Object3D(kObject)});
  body.Set(8).Subset().Frame({B::Sprite(10)});
  lib.AddEntry(ZVMakeID("IMAG"), kBody, "body", body.ToBytes());
  B carried;
  carried.Set(500).Subset().Frame({B::Sprite(12)});
  carried.CurrentSet()->SetUserValue(7);
  carried.Set(501);
  carried.CurrentSet()->SetUserValue(8);
  for (int32_t d = 0; d < 4; ++d) carried.Subset().Frame({B::Sprite(11)});
  lib.AddEntry(ZVMakeID("IMAG"), kCarried, "carried", carried.ToBytes());
  for (uint32_t tile : {10u, 11u, 12u})
    lib.AddEntry(ZVMakeID("TILE"), tile, "tile", ZVTestTileBytes(ZVTestSolid565(8, 6, 0x1234)));
  Zv3DObjDescBuilder object("cube");
  const int32_t a = object.Vertex(0, 0, 0), b = object.Vertex(1, 0, 0), c = object.Vertex(0, 1, 0),
                d = object.Vertex(0, 0, 1);
  object.Triangle(a, b, c);
  object.Triangle(a, b, d);
  lib.AddEntry(ZVMakeID("ZV3D"), kObject, "object", object.ToBytes());
  if (lib.WriteFile(name) != 0) std::abort();
}

// The process's world: made once (MakeWorld), given back at exit.
struct World {
  World() {
    FuzzMakeHome("unitimgparts");
    glUsePixFormat = 3, glUsePixDepth = 16;
    ZVBlitter_Init(0, 0);
    ZVLibManager_InitCommonProcessing();
    ZVOffportManager::SetAllocationType(ZVOffportManager::TYPE_MEMORY);
    ZVOffportManager::SetTextureType(ZVOffportManager::TYPE_MEMORY);
    InitZv3D(0);
    WriteLibrary("units.vrk");
    if (!ZVLibManager::Instance()->AddLibrary("units.vrk")) std::abort();
    gpIsoCamera = &camera;
    GE_UnitDescManager_Init();
    auto* desc = new GameDescData(kDesc, GEDESC_UNIT, "fuzz");
    auto* engine = new UnitDesc_Engine;
    engine->mImageID = kBody;
    desc->SetEnginePart(engine);
    gpUnitTypeList->Add(desc);
  }
  ~World() {
    GE_DescManagers_Release();
    gpIsoCamera = nullptr;
    ShutdownZv3D();
    ZVImage_Set3DCountsProc(nullptr);
    ZVLibManager::SetInstance(nullptr);
    ZVOffportManager::Release();
    ZVBlitter_Shutdown();
  }
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // A unit showing display set 64, as a level would make it.
  FuzzUnit* NewUnit() {
    auto* unit = new FuzzUnit(&level);
    if (!unit->AttachDesc(kDesc) || !unit->GetIMG()->Initialize(0)) std::abort();
    return unit;
  }

  IsoCamera camera{30, 55, 1.0f};
  GE_Level level{640, 640, 0, nullptr};
};

inline World*& TheWorldPtr() {
  static World* world = nullptr;
  return world;
}
inline World& TheWorld() { return *TheWorldPtr(); }
// Makes the world; it goes at exit, before the scratch home does.
inline void MakeWorld() {
  TheWorldPtr() = new World;
  std::atexit([] {
    delete TheWorldPtr();
    TheWorldPtr() = nullptr;
  });
}

// The input form of the unit's parts, written by the parts (version 2).
inline std::string StoredParts(UnitIMG* image) {
  std::ostringstream os;
  obstream out(os);
  const int32_t count = image->GetPartCount();
  out.WriteBYTE(FirstByte(2, count));
  for (int32_t i = 0; i < count; ++i) image->PartEntryIndexed(i)->Serialize(out);
  return os.str();
}

}  // namespace unitimgparts_fuzz
