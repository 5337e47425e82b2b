// Terrain types and parts: slots and their links, the stored records (slot
// arrays of any length and tag, texture set names byte for byte, records
// cut short), and a library of the small kinds saved, loaded and used to
// texture a level's map.

#include "terraindesc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "actiondesc.h"
#include "desc_fixture.h"
#include "ge_level.h"
#include "log_capture.h"
#include "terrain_fixture.h"

namespace {

// TypeRecord and Slots put a type's bytes together by hand; reading them into gpTerrainTypeList
// gives an engine part whose slots are then examined, while other cases store a filled record and
// check offsets in its bytes. A slot holds a value, a part's identifier and a pointer to that
// part. The pointer is looked up as the type is read, so a part has to be in gpTerrainPartList
// before a type that names it. The library case carries the same data through a file and ends in a
// level whose map takes its image from the loaded type.
constexpr uint32_t kDTRN = ZVMakeID("DTRN");
constexpr uint32_t kGrass = ZVMakeID("GRAS");

class TerrainDescTest : public DescTest {
 protected:
  void SetUp() override {
    DescTest::SetUp();
    GE_TerrainDescManager_Init();
  }
  void ReleaseLists() override { GE_TerrainDescManager_Release(); }

  // Null when the list has no such record and also when its engine part is of another class.
  static TerrainDesc_Engine* Type(uint32_t id) {
    GameDescData* r = gpTerrainTypeList->FindID(id);
    return r ? dynamic_cast<TerrainDesc_Engine*>(r->GetEnginePart()) : nullptr;
  }
  // A type record whose slot block holds the given arrays.
  static std::string TypeRecord(uint32_t id, const std::string& arrays, int32_t arrayCount) {
    // The fixed part is 4 + 16 + 32 = 52 bytes. The name has a byte above 127 and more text after
    // its first zero, so a reader that treats it as a C string would lose bytes; the explicit
    // length of 16 keeps them all in the literal.
    std::string fixed = DescWords({700}) + std::string("tex\xE9\0after\0\0\0\0\0\0\0", 16) + std::string(32, '\0');
    // Nine zero bytes are a script call without a name, and the slot block follows it with no
    // padding.
    const std::string prim = fixed + std::string(9, '\0') + DescBlock(ZVMakeID("ATCH"), 0, arrayCount, arrays);
    return DescRecord(kDTRN, id, 0, 1, prim, static_cast<int32_t>(prim.size()));
  }
  // Entry i holds the value i and the identifier first + i, so a filled slot tells both which
  // array it came from and which place it had there.
  static std::string Slots(const char (&tag)[5], uint32_t first, int32_t n) {
    std::string entries;
    for (int32_t i = 0; i < n; ++i) entries += DescWords({static_cast<uint32_t>(i), first + static_cast<uint32_t>(i)});
    return DescBlock(ZVMakeID(tag), 0, n, entries);
  }
};

TEST_F(TerrainDescTest, ThePartOfASlotIsFoundFromTheFirstSlot) {
  TerrainDesc_Engine terrain;
  terrain.mParts[3].mID = kGrass;
  terrain.mParts[9].mID = kGrass;
  // -7 is no slot number, so it shows whether the call wrote anything: a hit gives 3, the lower of
  // slots 3 and 9, and a miss leaves the variable alone.
  int32_t index = -7;
  EXPECT_TRUE(TerrainDesc_Engine_FindPartIDIndex(&terrain, kGrass, &index));
  EXPECT_EQ(index, 3);
  index = -7;
  EXPECT_FALSE(TerrainDesc_Engine_FindPartIDIndex(&terrain, ZVMakeID("ROCK"), &index));
  EXPECT_EQ(index, -7);
}

TEST_F(TerrainDescTest, SlotArraysFillFromSlotZeroAndLinkToLoadedParts) {
  GameDescData* grass = gpTerrainPartList->AllocData(0);
  gpTerrainPartList->Add(100, grass, true);
  // 20 "TPRT" records (parts 100..119), an array of another tag, then a
  // second "TPRT" array of two (parts 500, 501).
  const std::string arrays = Slots("TPRT", 100, 20) + Slots("XXXX", 900, 3) + Slots("TPRT", 500, 2);
  ASSERT_EQ(DescReadInto(gpTerrainTypeList, TypeRecord(ZVMakeID("LAND"), arrays, 3)), 0);
  const TerrainDesc_Engine* t = Type(ZVMakeID("LAND"));
  ASSERT_NE(t, nullptr);
  // The second TPRT array starts at slot 0 again and replaces 100 and 101, while slot 2 keeps 102
  // from the first. The first array has 20 entries for 16 slots, so its last four are dropped, and
  // the array tagged XXXX leaves no trace.
  EXPECT_EQ(t->mParts[0].mID, 500u);
  EXPECT_EQ(t->mParts[1].mID, 501u);
  EXPECT_EQ(t->mParts[2].mID, 102u);
  EXPECT_EQ(t->mParts[15].mID, 115u);
  EXPECT_EQ(t->mParts[15].mValue, 15u);
  // Slot 0 first named part 100, which is loaded, so a link left over from the first array would
  // show up here.
  EXPECT_EQ(t->mParts[0].mpDesc, nullptr);  // no part 500: kept unlinked
  EXPECT_EQ(t->mTextureImage.id, 700u);
  EXPECT_EQ(std::memcmp(t->mTextureImage.name, "tex\xE9\0after\0\0\0\0\0\0\0", 16), 0);

  // Linked as read: a type whose slot names the loaded part.
  ASSERT_EQ(DescReadInto(gpTerrainTypeList, TypeRecord(ZVMakeID("MEAD"), Slots("TPRT", 100, 1), 1)), 0);
  EXPECT_EQ(Type(ZVMakeID("MEAD"))->mParts[0].mpDesc, grass);

  // Cut inside its slot block: loads with what was read, and says so.
  LogCapture log;
  // The slot array claims 16 entries; the data ends after 6.
  std::string six;
  for (uint32_t i = 0; i < 6; ++i) six += DescWords({i, 100 + i});
  // An entry is 8 bytes, so 48 of the promised 128 are there. The result is still 0, which makes
  // the log line the sign that tells a cut record from a whole one. The slots past the cut stay
  // empty.
  EXPECT_EQ(DescReadInto(gpTerrainTypeList, TypeRecord(ZVMakeID("CUTS"), DescBlock(ZVMakeID("TPRT"), 0, 16, six), 1)),
            0);
  ASSERT_NE(Type(ZVMakeID("CUTS")), nullptr);
  EXPECT_EQ(Type(ZVMakeID("CUTS"))->mParts[5].mID, 105u);
  EXPECT_EQ(Type(ZVMakeID("CUTS"))->mParts[6].mID, 0u);
  EXPECT_NE(log.Text().find("CUTS cut short"), std::string::npos) << log.Text();
}

TEST_F(TerrainDescTest, TypesAndPartsOfEverySubtypeWriteTheirRecords) {
  // Subtype 7 gets an engine part here, as does subtype 3 for the type below; a unit record of
  // subtype 7 gets none.
  GameDescData* part = gpTerrainPartList->AllocData(7);
  gpTerrainPartList->Add(kGrass, part, true);
  auto* p = dynamic_cast<TerrainPartDesc_Engine*>(part->GetEnginePart());
  ASSERT_NE(p, nullptr);
  p->mValue = -4;
  p->mScriptCall = ScriptCallEntry(3, 0, "Step");
  const std::string storedPart = Stored(ZVMakeID("DTPT"), part);
  // PRIM starts at 58: two headers of 16, then a HEAD of 16 + 8 + 2 with empty names. The length
  // is measured: 20 fixed bytes plus 13 for the script call, which is two words and "Step" with
  // its zero.
  EXPECT_EQ(storedPart.substr(58, 8), "PRIM" + DescWords({20 + 13}));

  GameDescData* type = gpTerrainTypeList->AllocData(3);
  gpTerrainTypeList->Add(ZVMakeID("LAND"), type, true);
  auto* t = dynamic_cast<TerrainDesc_Engine*>(type->GetEnginePart());
  ASSERT_NE(t, nullptr);
  t->mTextureImage.id = 701;
  std::memcpy(t->mTextureImage.name, "a\0\xFF", 3);
  // The link can stay null because the stored entry is just the value and the identifier; reading
  // finds the pointer again.
  t->mParts[4] = {9, kGrass, nullptr};
  const std::string storedType = Stored(kDTRN, type);
  // After the 52-byte fixed part: the script call without a name is two
  // zero words and one zero byte.
  const size_t data = 58 + 16;
  EXPECT_EQ(storedType.substr(data + 4, 3), std::string("a\0\xFF", 3));
  EXPECT_EQ(storedType.substr(data + 52, 9), std::string(9, '\0'));
  EXPECT_EQ(storedType.substr(data + 61, 4), "ATCH");
  // Sixteen slots of 8 bytes are written though one is in use: 74 + 52 + 9 + 16 + 16 + 128 = 295.
  EXPECT_EQ(storedType.size(), data + 52 + 9 + 16 + 16 + 128);

  // Types are removed first, since their slots may point at parts. Reading goes the other way
  // round, so that GRAS is in its list when LAND looks for it.
  gpTerrainTypeList->RemoveAll();
  gpTerrainPartList->RemoveAll();
  ASSERT_EQ(DescReadInto(gpTerrainPartList, storedPart), 0);
  ASSERT_EQ(DescReadInto(gpTerrainTypeList, storedType), 0);
  EXPECT_EQ(Stored(ZVMakeID("DTPT"), gpTerrainPartList->FindID(kGrass)), storedPart);
  EXPECT_EQ(Stored(kDTRN, gpTerrainTypeList->FindID(ZVMakeID("LAND"))), storedType);
  EXPECT_EQ(Type(ZVMakeID("LAND"))->mParts[4].mpDesc, gpTerrainPartList->FindID(kGrass));
}

// ---- end to end: the small kinds saved, loaded and put to use

class KindsLibraryTest : public terrain::TerrainTest {
 protected:
  void SetUp() override {
    terrain::TerrainTest::SetUp();
    GameDescManager::SetInstance(nullptr);
    GE_ActionDescManager_Init();
    GE_MoveDescManager_Init();
    GE_TerrainDescManager_Init();
  }
  void TearDown() override {
    // The level goes first, while the lists and images it was working with still exist.
    level.reset();
    GE_DescManagers_Release();
    GameDescManager::SetInstance(nullptr);
    terrain::TerrainTest::TearDown();
  }
  std::unique_ptr<GE_Level> level;
};

TEST_F(KindsLibraryTest, ASavedLibraryLoadsAndTexturesAMap) {
  auto* action = static_cast<ActionDesc*>(gpActionTypeList->AllocData(1));
  gpActionTypeList->Add(ZVMakeID("CHOP"), action, true);
  action->GetStd()->mRate = 12;
  GameDescData* move = gpMoveTypeList->AllocData(1);
  gpMoveTypeList->Add(ZVMakeID("WALK"), move, true);
  auto* m = static_cast<MovementDesc_Linear_Engine*>(move->GetEnginePart());
  m->mMoveRate = 2;
  m->mStepDistance = 32;
  GameDescData* part = gpTerrainPartList->AllocData(0);
  gpTerrainPartList->Add(kGrass, part, true);
  GameDescData* type = gpTerrainTypeList->AllocData(0);
  gpTerrainTypeList->Add(ZVMakeID("LAND"), type, true);
  auto* t = static_cast<TerrainDesc_Engine*>(type->GetEnginePart());
  // This has to differ from kTerrainImage, with which the level starts, or the check on the map's
  // image would pass without a change of terrain.
  t->mTextureImage.id = terrain::kOtherImage;
  t->mParts[1] = {0, kGrass, nullptr};

  GameDescList* lists[] = {gpActionTypeList, gpMoveTypeList, gpTerrainPartList, gpTerrainTypeList, nullptr};
  ASSERT_TRUE(GameDesc_SaveVRK(lists, "kinds.vrk", false, false));
  // The lists are dropped together, so what is found after the load cannot be left over from
  // before the save.
  GE_DescManagers_Release();
  GE_ActionDescManager_Init();
  GE_MoveDescManager_Init();
  GE_TerrainDescManager_Init();
  ASSERT_NE(ZVLibManager::Instance()->AddLibrary("kinds.vrk"), nullptr);
  EXPECT_EQ(ActionDesc_Load(), 1);
  EXPECT_EQ(MoveDesc_Load(), 1);
  // This call brings in the parts as well as the types, so gpTerrainPartList needs no load of its
  // own.
  EXPECT_EQ(TerrainDesc_Load(), 1);

  auto* loaded = static_cast<ActionDesc*>(gpActionTypeList->FindID(ZVMakeID("CHOP")));
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->GetStd()->mRate, 12);
  auto* walk = static_cast<MovementDesc_Linear_Engine*>(gpMoveTypeList->FindID(ZVMakeID("WALK"))->GetEnginePart());
  // The case sets a rate of 2 and a step of 32, not the speed, so the speed is worked out from
  // them: half a cell per tick, and with 65536 to a cell that is 32768.
  EXPECT_EQ(walk->mSpeed.v, 32768);  // one cell in two ticks
  auto* land = static_cast<TerrainDesc_Engine*>(gpTerrainTypeList->FindID(ZVMakeID("LAND"))->GetEnginePart());
  EXPECT_EQ(land->mParts[1].mpDesc, gpTerrainPartList->FindID(kGrass));

  level = std::make_unique<GE_Level>(64, 64, terrain::kTerrainImage, nullptr);
  // The type is given by identifier; afterwards the map's texture table reports the image stored
  // in that type.
  EXPECT_TRUE(level->ChangeTerrain(ZVMakeID("LAND")));
  MapTextureTable& table = level->GetMap()->TextureTable();
  EXPECT_EQ(table.GetID().id, terrain::kOtherImage);
  ASSERT_NE(table.GetImage(), nullptr);
  EXPECT_TRUE(table.IsTextureTypeAvailable(1));
}

}  // namespace
