// The game's description lists: parts by subtype, their registration in the
// block tables, the global lists and copies of described records.

#include "gs_desclists.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

#include "desc_fixture.h"
#include "gs_descparts.h"

namespace {

// Checks that the unit and action lists set up by the GS_ managers give a record the game part its
// subtype calls for, write that part only when there is one, and copy it without sharing its
// contents. The tests run the Init calls first, because these set gpUnitTypeList and
// gpActionTypeList, then take records from the lists with AllocData and hand them back with
// DeallocData. One test starts from the engine's own lists to see them replaced and the block
// tables filled in. The fixture's ReleaseLists lets both global lists go again through the same
// managers.
class GameDescListTest : public DescTest {
 protected:
  void ReleaseLists() override {
    GS_UnitDescManager_Release();
    GS_ActionDescManager_Release();
  }
};

// The sub-block count of a stored record's "DATA" block (after the list
// tag's header), and whether a game part was written.
int32_t DataCount(const std::string& stored) {
  // A stored record opens with two 16-byte headers, the list tag's and then that of "DATA". The
  // count is the fourth word of the second, so it sits at 16 + 12 = 28. Anything shorter than 32
  // bytes gives -1, which no case expects.
  return stored.size() < 32 ? -1 : static_cast<int32_t>(ZVGetLE32(reinterpret_cast<const uint8_t*>(stored.data()) + 28));
}
// Searches the raw bytes, so a value spelling the same four letters would match too. Keep such IDs
// out of the records tested with it.
bool HasSECD(const std::string& stored) { return stored.find("SECD") != std::string::npos; }

TEST_F(GameDescListTest, EachSubtypeGetsItsOwnPartOrNone) {
  GS_UnitDescManager_Init();
  GS_ActionDescManager_Init();
  using Is = std::function<bool(GameDescSubPart*)>;
  auto none = [](GameDescSubPart* p) { return p == nullptr; };
  // dynamic_cast turns a null pointer into null, so this check and the three after it fail for a
  // missing part as well as for one of the wrong type.
  auto building = [](GameDescSubPart* p) { return dynamic_cast<BuildingDesc*>(p) != nullptr; };
  auto vehicle = [](GameDescSubPart* p) { return dynamic_cast<VehicleDesc*>(p) != nullptr; };
  auto overlay = [](GameDescSubPart* p) { return dynamic_cast<GS_OverlayDesc*>(p) != nullptr; };
  auto spell = [](GameDescSubPart* p) { return dynamic_cast<Game_ActionDesc*>(p) != nullptr; };
  // The rows copy the list pointers out of the globals, so both Init calls have to come before the
  // table.
  const struct {
    GameDescList* list;
    int32_t subType;
    Is is;
  } cases[] = {
      {gpUnitTypeList, 0, none},     {gpUnitTypeList, 1, none},    {gpUnitTypeList, 2, building},
      {gpUnitTypeList, 3, vehicle},  {gpUnitTypeList, 4, overlay}, {gpUnitTypeList, 5, none},
      {gpUnitTypeList, 6, none},     {gpActionTypeList, 0, none},  {gpActionTypeList, 1, spell},
      {gpActionTypeList, 2, none},
  };
  for (const auto& c : cases) {
    // AllocData alone must attach the part; nothing is read or set in between.
    GameDescData* record = c.list->AllocData(c.subType);
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(c.is(record->GetGamePart())) << (c.list == gpUnitTypeList ? "unit " : "action ") << c.subType;
    c.list->DeallocData(record);
  }
}

// Begins with the engine's lists, one of them holding a record, so that the game's Init has
// something to replace. A count of 0 afterwards shows that a new list was put in place and the old
// one not merely kept.
TEST_F(GameDescListTest, InitFillsInTheGamePartsAndKeepsTheEnginesProcedures) {
  GE_UnitDescManager_Init();
  GE_ActionDescManager_Init();
  gpUnitTypeList->Add(new GameDescData(ZVMakeID("VOLD"), GEDESC_UNIT_ALT, "old"));
  GEIOTranslatorList& tables = GameDescManager::Instance()->GetTranslatorList();
  // Taken before the game's Init, to compare with the count after it.
  const int32_t writers = tables.GetSerializerCount();

  EXPECT_EQ(GS_UnitDescManager_Init(), 1);
  EXPECT_EQ(GS_ActionDescManager_Init(), 1);
  EXPECT_NE(dynamic_cast<GS_UnitDescList*>(gpUnitTypeList), nullptr);
  EXPECT_NE(dynamic_cast<GS_ActionDescList*>(gpActionTypeList), nullptr);
  EXPECT_EQ(gpUnitTypeList->Count(), 0);  // the engine's list went with its record

  const struct {
    uint32_t tag;
    GEPartReader engine, game;
  } readers[] = {{ZVMakeID("UNIT"), UnitDesc_Engine_Unserialize, UnitDesc_Game_Unserialize},
                 {kDUNT, UnitDesc_Engine_Unserialize, UnitDesc_Game_Unserialize},
                 {ZVMakeID("ACTN"), ActionDesc_Engine_Unserialize, ActionDesc_Game_Unserialize},
                 {ZVMakeID("DACT"), ActionDesc_Engine_Unserialize, ActionDesc_Game_Unserialize}};
  // An entry must carry both procedures: the game's Init adds gameProc and has to leave blockProc
  // and engineProc as the engine set them, or the engine's share of a record would no longer be
  // read.
  for (const auto& r : readers) {
    const GameUnserializeTypeEntry* e = tables.FindUnserializerByID(r.tag);
    ASSERT_NE(e, nullptr) << std::hex << r.tag;
    EXPECT_EQ(e->blockProc, &GameDesc_Std_Unserialize) << std::hex << r.tag;
    EXPECT_EQ(e->engineProc, r.engine) << std::hex << r.tag;
    EXPECT_EQ(e->gameProc, r.game) << std::hex << r.tag;
  }
  const struct {
    uint32_t tag;
    GEPartWriter engine, game;
  } written[] = {{kDUNT, UnitDesc_Engine_Serialize, UnitDesc_Game_Serialize},
                 {ZVMakeID("DACT"), ActionDesc_Engine_Serialize, ActionDesc_Game_Serialize}};
  // Only the two newer tags have a writer, against four tags with a reader.
  for (const auto& w : written) {
    const GameSerializeTypeEntry* e = tables.FindSerializerByID(w.tag);
    ASSERT_NE(e, nullptr) << std::hex << w.tag;
    EXPECT_EQ(e->blockProc, &GameDesc_Std_Serialize) << std::hex << w.tag;
    EXPECT_EQ(e->engineProc, w.engine) << std::hex << w.tag;
    EXPECT_EQ(e->gameProc, w.game) << std::hex << w.tag;
  }
  // The old tags are read only, and no writer is added or reordered.
  EXPECT_EQ(tables.FindSerializerByID(ZVMakeID("UNIT")), nullptr);
  EXPECT_EQ(tables.FindSerializerByID(ZVMakeID("ACTN")), nullptr);
  EXPECT_EQ(tables.GetSerializerCount(), writers);

  EXPECT_EQ(GS_UnitDescManager_Release(), 1);
  EXPECT_EQ(GS_ActionDescManager_Release(), 1);
  EXPECT_EQ(gpUnitTypeList, nullptr);
  EXPECT_EQ(gpActionTypeList, nullptr);
  EXPECT_EQ(GS_UnitDescManager_Release(), 1);  // nothing left to delete
}

TEST_F(GameDescListTest, OnlyRecordsWithAPartWriteOne) {
  GS_UnitDescManager_Init();
  GS_ActionDescManager_Init();
  // A count of 1 is "HEAD" alone, 2 adds "PRIM" and 3 adds "SECD". No row has a "SECD" without a
  // "PRIM", which is why the loop may take a count of 3 to mean that a game part was written.
  const struct {
    GameDescList* list;
    uint32_t tag;
    int32_t subType;
    int32_t count;  // "HEAD", "PRIM" when the engine has a part, "SECD"
  } cases[] = {{gpActionTypeList, ZVMakeID("DACT"), 0, 1}, {gpActionTypeList, ZVMakeID("DACT"), 1, 3},
               {gpUnitTypeList, kDUNT, 0, 2},               {gpUnitTypeList, kDUNT, 2, 3},
               {gpUnitTypeList, kDUNT, 3, 3},               {gpUnitTypeList, kDUNT, 4, 3},
               {gpUnitTypeList, kDUNT, 5, 2}};
  for (const auto& c : cases) {
    GameDescData* record = c.list->AllocData(c.subType);
    record->mID = ZVMakeID("REC1");
    const std::string stored = Stored(c.tag, record);
    EXPECT_EQ(DataCount(stored), c.count) << std::hex << c.tag << std::dec << " " << c.subType;
    EXPECT_EQ(HasSECD(stored), c.count == 3) << std::hex << c.tag << std::dec << " " << c.subType;
    c.list->DeallocData(record);
  }

  // The unit procedures called straight: subtype 5 has no part to read, and
  // its writer leaves the enclosing block alone.
  GameDescData particles(ZVMakeID("PART"), GEDESC_PARTICLE_SYSTEM, "p");
  // A sub-block of three words, whose contents do not matter: the subtype alone decides that it is
  // refused.
  const std::string secd = DescBlock(ZVMakeID("SECD"), 3, 0, DescWords({1, 2, 3}));
  ZVMemReadBuf buffer(secd.data(), secd.size());
  std::istream is(&buffer);
  ibstream in(is);
  BLKHeaderEx header(in, 0, 0, 0, 0);
  // The reader takes the header as already read, so this has to come before the call.
  ASSERT_EQ(header.Read(), 0);
  EXPECT_EQ(UnitDesc_Game_Unserialize(&header, &particles, nullptr, 0), 1);
  EXPECT_EQ(particles.GetGamePart(), nullptr);
  std::ostringstream os;
  obstream out(os);
  // The count starts at 1 and the header itself is never written. A writer that counted a part
  // would leave 2, and one that wrote any would put bytes in the stream.
  BLKHeaderEx enclosing(out, ZVMakeID("DATA"), 0, 0, 1);
  EXPECT_EQ(UnitDesc_Game_Serialize(&enclosing, &particles), 0);
  EXPECT_EQ(enclosing.GetSubBlockCount(), 1);
  EXPECT_TRUE(os.str().empty());
}

TEST_F(GameDescListTest, ACopiedRecordsPartsAreItsOwn) {
  GS_UnitDescManager_Init();
  GS_ActionDescManager_Init();
  GameDescData* hero = gpUnitTypeList->AllocData(GEDESC_UNIT_ALT);
  auto* vehicle = static_cast<VehicleDesc*>(hero->GetGamePart());
  vehicle->hitPoints = 40;
  vehicle->spellList.Insert(1, ZVMakeID("HEAL"));
  GameDescData* guild = gpUnitTypeList->AllocData(GEDESC_UNIT);
  static_cast<BuildingDesc*>(guild->GetGamePart())->producedTypes.Insert(ZVMakeID("HVW1"));
  GameDescData* spell = gpActionTypeList->AllocData(1);
  static_cast<Game_ActionDesc*>(spell->GetGamePart())->conditionScript = ZVString("canCast");

  // The copies are destroyed at the end of the test, after the originals have gone back to their
  // lists, so they must not point into them.
  std::unique_ptr<GameDescData> heroCopy(hero->Copy()), guildCopy(guild->Copy()), spellCopy(spell->Copy());
  auto* v = dynamic_cast<VehicleDesc*>(heroCopy->GetGamePart());
  auto* b = dynamic_cast<BuildingDesc*>(guildCopy->GetGamePart());
  auto* a = dynamic_cast<Game_ActionDesc*>(spellCopy->GetGamePart());
  ASSERT_TRUE(v && b && a);
  // With one part shared by both records, the value checks below would pass without proving a
  // copy.
  ASSERT_NE(v, vehicle);
  EXPECT_EQ(v->hitPoints, 40);
  int32_t known = 0;
  EXPECT_TRUE(v->spellList.Find(1, &known));
  EXPECT_EQ(static_cast<uint32_t>(known), ZVMakeID("HEAL"));
  EXPECT_TRUE(b->producedTypes.Exists(ZVMakeID("HVW1")));
  EXPECT_TRUE(a->conditionScript == ZVString("canCast"));

  // Changes only the copies. A shared list would make the original's spell count 2 instead of 1,
  // and a shared string would turn its "canCast" into "canCastNow".
  v->spellList.Insert(2, ZVMakeID("BOLT"));
  b->producedTypes.Insert(ZVMakeID("HVW2"));
  a->conditionScript.append("Now");
  EXPECT_EQ(vehicle->spellList.Count(), 1);
  EXPECT_EQ(static_cast<BuildingDesc*>(guild->GetGamePart())->producedTypes.Count(), 1);
  EXPECT_TRUE(static_cast<Game_ActionDesc*>(spell->GetGamePart())->conditionScript == ZVString("canCast"));

  // Each record goes back to the list that allocated it.
  gpUnitTypeList->DeallocData(hero);
  gpUnitTypeList->DeallocData(guild);
  gpActionTypeList->DeallocData(spell);
}

}  // namespace
