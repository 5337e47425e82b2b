// The game parts of description records: every stored version read by
// hand-made "SECD" payloads, the newest form written at its offsets, and a
// bad part refused without harm to the record or the records after it.

#include "gs_descparts.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>

#include "actiondesc.h"
#include "desc_fixture.h"
#include "gs_desclists.h"
#include "log_capture.h"

namespace {

// Runs the readers and writers of game parts on "SECD" sub-blocks built by hand. Small helpers put
// payloads together from words; ReadSecd wraps one in a block and lets a reader attach a part to a
// record, WriteSecd lets a writer store that part and cuts the output into a Written, and
// ExpectRoundTrip joins the two. The tests for vehicles, buildings, overlays and actions read old
// versions this way and check the newest form offset by offset. The last fixture instead stores
// damaged parts in a library and loads them through the game's lists, to see that the damage stays
// with its own record.
constexpr uint32_t kSECD = ZVMakeID("SECD");
constexpr uint32_t kDACT = ZVMakeID("DACT");

// The stored list forms: version 1, count, then the entries.
std::string Attribs(std::initializer_list<std::pair<uint32_t, int32_t>> pairs) {
  // An empty list still takes two words, 1 and 0. One pair such as WEAP and 3 gives 1, 1, WEAP, 3,
  // which is 16 bytes.
  std::string s = DescWords({1, static_cast<uint32_t>(pairs.size())});
  for (const auto& [id, value] : pairs) s += DescWords({id, static_cast<uint32_t>(value)});
  return s;
}
std::string IDs(std::initializer_list<uint32_t> ids) {
  // Same opening as the attribute list, but with one word for an entry instead of two.
  std::string s = DescWords({1, static_cast<uint32_t>(ids.size())});
  for (uint32_t id : ids) s += DescWords({id});
  return s;
}
// Words 1, 2, ... n: a run of values, each telling its place.
std::string Counted(uint32_t n) {
  std::string s;
  // Starts at 1 so that no stored value can be mistaken for the 0 of a field the version lacks. A
  // reader that skips or repeats a word shifts the values after it.
  for (uint32_t i = 1; i <= n; ++i) s += DescWords({i});
  return s;
}

// Reads one "SECD" sub-block into the record through a part reader.
int32_t ReadSecd(GEPartReader proc, GameDescData& record, int32_t version, const std::string& data) {
  const std::string block = DescBlock(kSECD, version, 0, data);
  // The buffer is given a pointer into block, so block has to stay alive until the reader is done.
  ZVMemReadBuf buffer(block.data(), block.size());
  std::istream is(&buffer);
  ibstream in(is);
  BLKHeaderEx header(in, 0, 0, 0, 0);
  EXPECT_EQ(header.Read(), 0);
  // The reader's result goes back unchecked, as some callers expect a refusal.
  return proc(&header, &record, nullptr, 0);
}

// What a part writer added to an enclosing block.
struct Written {
  // These defaults stay in place when the writer adds nothing: a count of 0, no bytes and version
  // -1.
  int32_t parentCount = 0;
  std::string all;  // every byte after the enclosing header
  int32_t version = -1;
  std::string data;  // the "SECD" data
  // Does not check the range: offset + 4 must not exceed data.size(). Tests that look at far
  // offsets assert the size first.
  uint32_t At(size_t offset) const { return ZVGetLE32(reinterpret_cast<const uint8_t*>(data.data() + offset)); }
};

Written WriteSecd(GEPartWriter proc, GameDescData& record) {
  std::ostringstream os;
  obstream out(os);
  BLKHeaderEx parent(out, ZVMakeID("DATA"), 0, 0, 0);
  // The enclosing header goes out first, so the writer's bytes begin at offset 16.
  EXPECT_EQ(parent.Write(), 0);
  EXPECT_EQ(proc(&parent, &record), 0);
  Written w;
  // Read from the header object, where the writer is expected to have counted its sub-block.
  w.parentCount = parent.GetSubBlockCount();
  w.all = os.str().substr(16);
  // Less than a whole header means that no part was written; version and data then keep their
  // defaults.
  if (w.all.size() >= 16) {
    const auto* h = reinterpret_cast<const uint8_t*>(w.all.data());
    EXPECT_EQ(ZVGetLE32(h), kSECD);
    // The stored length covers the data only, not the 16 bytes of the header.
    EXPECT_EQ(ZVGetLE32(h + 4), w.all.size() - 16);
    w.version = static_cast<int32_t>(ZVGetLE32(h + 8));
    w.data = w.all.substr(16);
  }
  return w;
}

// Writes the record's part, reads it into a fresh record of the subtype
// and writes that: the same bytes when nothing was lost.
void ExpectRoundTrip(GEPartReader reader, GEPartWriter writer, GameDescData& record, const Written& first) {
  GameDescData again(record.GetID(), record.GetSubType(), nullptr);
  // A failed ASSERT leaves only this helper; the test that called it goes on.
  ASSERT_EQ(ReadSecd(reader, again, first.version, first.data), 0);
  // Compares the header along with the data, so a changed version or length shows as well.
  EXPECT_EQ(WriteSecd(writer, again).all, first.all);
}

template <class Part>
Part* PartOf(GameDescData& record) {
  // Gives null both for a record without a part and for a part of another type, so callers check
  // it before use.
  return dynamic_cast<Part*>(record.GetGamePart());
}

TEST(VehicleDescTest, EveryStoredVersionReadsAndIsWrittenAsTheNewest) {
  // The three lists differ, empty, WEAP and ARMR, so reading them in the wrong order would show.
  const std::string threeLists = Attribs({}) + Attribs({{ZVMakeID("WEAP"), 3}}) + Attribs({{ZVMakeID("ARMR"), 4}});
  const std::string spells = Attribs({{ZVMakeID("SPL1"), static_cast<int32_t>(ZVMakeID("FIRE"))}});
  // The payloads grow with the version: 2 adds nameTable, 3 three numbers before it, 4 flags, 5
  // the spell list, 6 extraValue, 7 helpTextID and 8 primaryStat. A field the version lacks is
  // expected to be 0, except extraValue, which is 10000 before version 6. From Counted, dodge is
  // the 18th number, weaponDamage the 19th, gold the 21st and extraValue the 22nd.
  struct Case {
    int32_t version;
    std::string payload;
    int32_t dodge, weaponDamage, gold, extraValue;
    uint32_t nameTable;
    int32_t flags;
    uint32_t helpTextID;
    int32_t primaryStat, spells;
  } cases[] = {
      {1, DescWords({ZVMakeID("DLG1")}) + Counted(18) + threeLists, 18, 0, 0, 10000, 0, 0, 0, 0, 0},
      {2, DescWords({ZVMakeID("DLG1")}) + Counted(18) + DescWords({ZVMakeID("NAME")}) + threeLists, 18, 0, 0, 10000, ZVMakeID("NAME"), 0,
       0, 0, 0},
      {3, DescWords({ZVMakeID("DLG1")}) + Counted(21) + DescWords({ZVMakeID("NAME")}) + threeLists, 18, 19, 21, 10000, ZVMakeID("NAME"), 0,
       0, 0, 0},
      {4, DescWords({ZVMakeID("DLG1")}) + Counted(21) + DescWords({ZVMakeID("NAME"), 0x44}) + threeLists, 18, 19, 21, 10000,
       ZVMakeID("NAME"), 0x44, 0, 0, 0},
      {5, DescWords({ZVMakeID("DLG1")}) + Counted(21) + DescWords({ZVMakeID("NAME"), 0x44}) + threeLists + spells, 18, 19, 21, 10000,
       ZVMakeID("NAME"), 0x44, 0, 0, 1},
      {6, DescWords({ZVMakeID("DLG1")}) + Counted(22) + DescWords({ZVMakeID("NAME"), 0x44}) + threeLists + spells, 18, 19, 21, 22,
       ZVMakeID("NAME"), 0x44, 0, 0, 1},
      {7, DescWords({ZVMakeID("DLG1")}) + Counted(22) + DescWords({ZVMakeID("NAME"), 0x44, ZVMakeID("HELP")}) + threeLists + spells, 18, 19,
       21, 22, ZVMakeID("NAME"), 0x44, ZVMakeID("HELP"), 0, 1},
      {8, DescWords({ZVMakeID("DLG1")}) + Counted(22) + DescWords({ZVMakeID("NAME"), 0x44, ZVMakeID("HELP"), 5}) + threeLists + spells, 18,
       19, 21, 22, ZVMakeID("NAME"), 0x44, ZVMakeID("HELP"), 5, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    GameDescData record(ZVMakeID("HERO"), GEDESC_UNIT_ALT, nullptr);
    ASSERT_EQ(ReadSecd(UnitDesc_Game_Unserialize, record, c.version, c.payload), 0);
    VehicleDesc* part = PartOf<VehicleDesc>(record);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->dialogID, ZVMakeID("DLG1"));
    EXPECT_EQ(part->cost, 1);
    EXPECT_EQ(part->dodge, c.dodge);
    EXPECT_EQ(part->weaponDamage, c.weaponDamage);
    EXPECT_EQ(part->gold, c.gold);
    EXPECT_EQ(part->extraValue, c.extraValue);
    EXPECT_EQ(part->nameTable, c.nameTable);
    EXPECT_EQ(part->flags, c.flags);
    EXPECT_EQ(part->helpTextID, c.helpTextID);
    EXPECT_EQ(part->primaryStat, c.primaryStat);
    int32_t weapon = 0;
    EXPECT_TRUE(part->weaponList.Find(ZVMakeID("WEAP"), &weapon));
    EXPECT_EQ(weapon, 3);
    EXPECT_EQ(part->armorList.Count(), 1);
    // Versions before 5 end after the third list, so the spell list must stay empty.
    EXPECT_EQ(part->spellList.Count(), c.spells);

    const Written w = WriteSecd(UnitDesc_Game_Serialize, record);
    EXPECT_EQ(w.parentCount, 1);
    // The writer knows only the newest form, whatever version the part was read from.
    EXPECT_EQ(w.version, 8);
    // The fixed fields are 27 words: dialogID, the 22 numbers, nameTable, flags, helpTextID and
    // primaryStat. The lists start right behind them at 27 * 4 = 108.
    ASSERT_GE(w.data.size(), 108u);
    EXPECT_EQ(w.At(0), ZVMakeID("DLG1"));
    // dodge is the 18th number after dialogID, hence 4 + 17 * 4 = 72. In the same way extraValue,
    // the 22nd, is at 4 + 21 * 4 = 88.
    EXPECT_EQ(w.At(72), static_cast<uint32_t>(c.dodge));
    EXPECT_EQ(w.At(88), static_cast<uint32_t>(c.extraValue));
    EXPECT_EQ(w.At(92), c.nameTable);
    EXPECT_EQ(w.At(96), static_cast<uint32_t>(c.flags));
    EXPECT_EQ(w.At(100), c.helpTextID);
    EXPECT_EQ(w.At(104), static_cast<uint32_t>(c.primaryStat));
    // The spell list is written even when it is empty, as the words 1 and 0, because version 8
    // always has a fourth list.
    EXPECT_EQ(w.data.substr(108), Attribs({}) + Attribs({{ZVMakeID("WEAP"), 3}}) + Attribs({{ZVMakeID("ARMR"), 4}}) +
                                      (c.spells ? spells : Attribs({})));
    ExpectRoundTrip(UnitDesc_Game_Unserialize, UnitDesc_Game_Serialize, record, w);
  }
}

TEST(BuildingDescTest, OldVersionsLackTheirFieldsAndTheNewestRoundTrips) {
  // Version 1: no upgradeFrom, gold, nameTable or helpTextID.
  GameDescData old(ZVMakeID("BLD1"), GEDESC_UNIT, nullptr);
  // Ten words and then the two lists. Here costFactor follows upgradeTo directly, at offset 12;
  // the newest form puts upgradeFrom there and moves costFactor to 16 and flags from 36 to 40.
  const std::string v1 = DescWords({ZVMakeID("DLG2"), 500, ZVMakeID("BLD2"), std::bit_cast<uint32_t>(1.5f), 2, 7, 300, 4, 9,
                                    BuildingDesc::kGuild}) +
                         Attribs({}) + IDs({ZVMakeID("HERO"), ZVMakeID("HNCH")});
  ASSERT_EQ(ReadSecd(UnitDesc_Game_Unserialize, old, 1, v1), 0);
  BuildingDesc* part = PartOf<BuildingDesc>(old);
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(part->upgradeTo, ZVMakeID("BLD2"));
  EXPECT_EQ(part->upgradeFrom, 0u);
  EXPECT_EQ(part->costFactor, 1.5f);
  EXPECT_EQ(part->maxMembers, 4);
  EXPECT_EQ(part->flags, BuildingDesc::kGuild);
  EXPECT_EQ(part->gold, 0);
  EXPECT_EQ(part->nameTable, 0u);
  EXPECT_EQ(part->helpTextID, 0u);
  EXPECT_EQ(part->producedTypes.Count(), 2);

  // Sets the four fields that version 1 lacks, so that their places in the newest form hold values
  // other than 0.
  part->upgradeFrom = ZVMakeID("BLD0");
  part->costFactor = 1.25f;
  part->gold = 250;
  part->nameTable = ZVMakeID("NAME");
  part->helpTextID = ZVMakeID("HELP");
  const Written w = WriteSecd(UnitDesc_Game_Serialize, old);
  EXPECT_EQ(w.version, 5);
  // Fourteen words come before the lists: the ten of version 1 and the four added since.
  ASSERT_GE(w.data.size(), 56u);
  EXPECT_EQ(w.At(12), ZVMakeID("BLD0"));
  EXPECT_EQ(w.data.substr(16, 4), std::string("\x00\x00\xA0\x3F", 4));  // 1.25 as an IEEE single
  EXPECT_EQ(w.At(40), static_cast<uint32_t>(BuildingDesc::kGuild));
  EXPECT_EQ(w.At(44), 250u);
  EXPECT_EQ(w.At(48), ZVMakeID("NAME"));
  EXPECT_EQ(w.At(52), ZVMakeID("HELP"));
  // The payload held HERO before HNCH, but they come out sorted by number. The last letter is the
  // highest byte, so HNCH, ending in H, is less than HERO, ending in O.
  EXPECT_EQ(w.data.substr(56), Attribs({}) + IDs({ZVMakeID("HNCH"), ZVMakeID("HERO")}));  // ascending
  ExpectRoundTrip(UnitDesc_Game_Unserialize, UnitDesc_Game_Serialize, old, w);
}

TEST(BuildingDescTest, CostFactorKeepsItsBitsWhateverTheyAre) {
  // A NaN with a payload and a subnormal pass through unchanged.
  for (uint32_t bits : {0x7FC12345u, 0x00000001u, 0xBF800000u}) {
    GameDescData record(ZVMakeID("BLD1"), GEDESC_UNIT, nullptr);
    auto* part = new BuildingDesc;
    part->costFactor = std::bit_cast<float>(bits);
    // The record takes the raw pointer here, and the test does not delete it.
    record.SetGamePart(part);
    const Written w = WriteSecd(UnitDesc_Game_Serialize, record);
    // Compared as bits, since a NaN is unequal even to itself and a float comparison would fail on
    // a correct result.
    EXPECT_EQ(w.At(16), bits);
    GameDescData back(ZVMakeID("BLD1"), GEDESC_UNIT, nullptr);
    ASSERT_EQ(ReadSecd(UnitDesc_Game_Unserialize, back, w.version, w.data), 0);
    EXPECT_EQ(std::bit_cast<uint32_t>(PartOf<BuildingDesc>(back)->costFactor), bits);
  }
}

TEST(OverlayDescTest, OldVersionsLeaveRowAndFlagsAtZero) {
  // Each version adds one word, so the payloads are 4, 8 and 12 bytes long.
  struct Case {
    int32_t version;
    std::string payload;
    int32_t row, flags;
  } cases[] = {
      {1, DescWords({ZVMakeID("OVL1")}), 0, 0},
      {2, DescWords({ZVMakeID("OVL1"), 2}), 2, 0},
      {3, DescWords({ZVMakeID("OVL1"), 2, 1}), 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    GameDescData record(ZVMakeID("FLAG"), GEDESC_OVERLAY, nullptr);
    ASSERT_EQ(ReadSecd(UnitDesc_Game_Unserialize, record, c.version, c.payload), 0);
    GS_OverlayDesc* part = PartOf<GS_OverlayDesc>(record);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->overlayID, ZVMakeID("OVL1"));
    EXPECT_EQ(part->row, c.row);
    EXPECT_EQ(part->flags, c.flags);
    const Written w = WriteSecd(UnitDesc_Game_Serialize, record);
    EXPECT_EQ(w.version, 3);
    // Always three words: the fields an old version lacked are written out as 0.
    EXPECT_EQ(w.data, DescWords({ZVMakeID("OVL1"), static_cast<uint32_t>(c.row), static_cast<uint32_t>(c.flags)}));
  }
}

TEST(ActionDescTest, OldVersionsAndBothFormsOfTheScriptName) {
  // The name in UTF-16, little-endian: the byte order mark FF FE, six letters of two bytes each
  // and a two-byte terminator, 16 bytes in all. The lengths are spelled out because a string built
  // from the bare literal would end at its first zero byte.
  const std::string wide = std::string("\xFF\xFE", 2) + std::string("C\0a\0s\0t\0O\0k\0\0\0", 14);
  // Version 1 has six numbers, 2 adds extra2 as the seventh and 3 adds the script name. The length
  // 7 given with "CastOk" takes in its terminating zero.
  struct Case {
    int32_t version;
    std::string payload;
    int32_t extra2;
    const char* script;
  } cases[] = {
      {1, Counted(6), 0, ""},
      {2, Counted(7), 7, ""},
      {3, Counted(7) + std::string("CastOk", 7), 7, "CastOk"},
      {3, Counted(7) + wide, 7, "CastOk"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    GameDescData record(ZVMakeID("SPEL"), 1, nullptr);
    ASSERT_EQ(ReadSecd(ActionDesc_Game_Unserialize, record, c.version, c.payload), 0);
    Game_ActionDesc* part = PartOf<Game_ActionDesc>(record);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->spellRank, 6);
    EXPECT_EQ(part->extra2, c.extra2);
    EXPECT_EQ(part->conditionScript.compareTo(ZVString(c.script)), 0);
    // The length must be in characters, 6 for both forms; a wide name taken as single bytes would
    // not give that.
    EXPECT_EQ(part->conditionScript.length(), static_cast<int32_t>(std::strlen(c.script)));
    const Written w = WriteSecd(ActionDesc_Game_Serialize, record);
    EXPECT_EQ(w.version, 3);
    // The name is written in single bytes with one zero at the end, whichever form it was read
    // from. That makes 28 + 7 = 35 bytes for "CastOk" and 29 for an empty name.
    EXPECT_EQ(w.data, Counted(6) + DescWords({static_cast<uint32_t>(c.extra2)}) + c.script + std::string(1, '\0'));
  }
}

TEST(DescPartTest, RecordsWithoutAGamePartReadAndWriteNothing) {
  // An action other than a spell: nothing written, the count unchanged,
  // and a stray sub-block read as nothing.
  GameDescData action(ZVMakeID("MOVE"), 0, nullptr);
  EXPECT_EQ(ReadSecd(ActionDesc_Game_Unserialize, action, 3, Counted(7) + std::string(1, '\0')), 0);
  EXPECT_EQ(action.GetGamePart(), nullptr);
  Written w = WriteSecd(ActionDesc_Game_Serialize, action);
  // Count and bytes have to agree: a sub-block counted but not written would make a later reader
  // take whatever follows for it.
  EXPECT_EQ(w.parentCount, 0);
  EXPECT_EQ(w.all, "");
  // A unit subtype without a game part: refused on reading, nothing written.
  GameDescData particles(ZVMakeID("SMOK"), GEDESC_PARTICLE_SYSTEM, nullptr);
  // Unlike the action reader above, which returns 0 for a subtype without a part, the unit reader
  // reports an error.
  EXPECT_EQ(ReadSecd(UnitDesc_Game_Unserialize, particles, 1, Counted(3)), kGSDescPartUnknown);
  w = WriteSecd(UnitDesc_Game_Serialize, particles);
  EXPECT_EQ(w.parentCount, 0);
  EXPECT_EQ(w.all, "");
}

TEST(DescPartTest, CopiesOwnTheirListsAndStrings) {
  VehicleDesc vehicle;
  vehicle.spellList.Insert(ZVMakeID("SPL1"), 1);
  // Copies the part on its own, without a record around it, so the test has to own and free the
  // result.
  std::unique_ptr<VehicleDesc> vehicleCopy(static_cast<VehicleDesc*>(vehicle.Copy()));
  vehicleCopy->spellList.Insert(ZVMakeID("SPL2"), 2);
  EXPECT_EQ(vehicle.spellList.Count(), 1);

  BuildingDesc building;
  building.costFactor = 1.25f;
  building.producedTypes.Insert(ZVMakeID("HERO"));
  std::unique_ptr<BuildingDesc> buildingCopy(static_cast<BuildingDesc*>(building.Copy()));
  EXPECT_EQ(buildingCopy->costFactor, 1.25f);
  buildingCopy->producedTypes.Insert(ZVMakeID("HNCH"));
  EXPECT_EQ(building.producedTypes.Count(), 1);

  Game_ActionDesc action;
  action.conditionScript = "CastOk";
  std::unique_ptr<Game_ActionDesc> actionCopy(static_cast<Game_ActionDesc*>(action.Copy()));
  // Assigning to the copy must leave the original's text as it was.
  actionCopy->conditionScript = "Never";
  EXPECT_EQ(action.conditionScript.compareTo(ZVString("CastOk")), 0);
}

// Bad parts in resources of a library, read by the game's lists.
class BadDescPartTest : public DescTest {
 protected:
  // The tests load through these two lists of their own and not through the global ones.
  void SetUp() override {
    DescTest::SetUp();
    units = std::make_unique<GS_UnitDescList>();
    actions = std::make_unique<GS_ActionDescList>();
  }
  void ReleaseLists() override {
    units.reset();
    actions.reset();
  }

  // The part's first field, 0 in a default part.
  static uint32_t FirstField(GameDescData& record) {
    // The bad payloads all start with a word other than 0, so a 0 here shows that nothing of them
    // was kept.
    if (auto* p = PartOf<VehicleDesc>(record)) return p->dialogID;
    if (auto* p = PartOf<BuildingDesc>(record)) return p->dialogID;
    if (auto* p = PartOf<GS_OverlayDesc>(record)) return p->overlayID;
    if (auto* p = PartOf<Game_ActionDesc>(record)) return static_cast<uint32_t>(p->extra1);
    // Fails the test explicitly, because the 0 returned next would otherwise pass for a default
    // part.
    ADD_FAILURE() << "no game part";
    return 0;
  }

  // A record with a "HEAD" and a "SECD" only.
  static std::string Data(uint32_t id, int32_t subType, int32_t version, const std::string& secd) {
    const std::string head =
        DescBlock(ZVMakeID("HEAD"), 0, 0, DescWords({id, static_cast<uint32_t>(subType)}) + std::string(2, '\0'));
    // The count of 2 stands for "HEAD" and "SECD". Leaving out "PRIM" means that only the game
    // part can be at fault.
    return DescBlock(ZVMakeID("DATA"), 0, 2, head + DescBlock(kSECD, version, 0, secd));
  }

  std::unique_ptr<GS_UnitDescList> units;
  std::unique_ptr<GS_ActionDescList> actions;
};

TEST_F(BadDescPartTest, ABadPartIsAnErrorAndTheNextResourceLoads) {
  // A whole version 1 vehicle: dialogID, 18 numbers and three empty lists, 4 + 72 + 24 = 100
  // bytes.
  const std::string goodVehicle = DescWords({ZVMakeID("DLG1")}) + Counted(18) + Attribs({}) + Attribs({}) + Attribs({});
  const std::string goodSpell = Counted(7) + std::string("Ok", 3);
  // Each row breaks one thing. Version 9 carries a payload that is sound as version 1, so only the
  // number can be the reason for refusing it. The shortened vehicle has 11 of the 27 words that
  // come before the lists in version 8.
  struct Case {
    const char* what;
    uint32_t tag;
    int32_t subType, version;
    std::string secd;
  } cases[] = {
      {"a version no reader knows", kDUNT, GEDESC_UNIT_ALT, 9, goodVehicle},
      {"version 0", kDUNT, GEDESC_OVERLAY, 0, DescWords({1, 2, 3})},
      // 40 bytes of fields, then a list of 2^30 identifiers that are not there.
      {"a huge list count", kDUNT, GEDESC_UNIT, 1, Counted(10) + Attribs({}) + DescWords({1, 1u << 30})},
      // Two pairs announced, one there, no identifier list: the rest would
      // come from the next record's headers.
      {"a list running past the end", kDUNT, GEDESC_UNIT, 1, Counted(10) + DescWords({1, 2, ZVMakeID("ATT1"), 1})},
      {"fields cut short", kDUNT, GEDESC_UNIT_ALT, 8, DescWords({ZVMakeID("DLG1")}) + Counted(10)},
      // The next record's bytes hold zeros that would end the name.
      {"a script name cut short", kDACT, 1, 3, Counted(7) + "Cast"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameDescList* list = c.tag == kDUNT ? static_cast<GameDescList*>(units.get()) : actions.get();
    // The cases share the lists and use the same IDs, so a record left from the case before could
    // satisfy the lookups below.
    list->RemoveAll();
    const bool unit = c.tag == kDUNT;
    // Follows the bad record directly, so a reader that runs past its own sub-block finds bytes
    // there instead of the end of the data.
    const std::string next =
        unit ? Data(ZVMakeID("NEXT"), GEDESC_UNIT_ALT, 1, goodVehicle) : Data(ZVMakeID("NEXT"), 1, 3, goodSpell);
    // The bad record and a good one in one resource, a good one in the next.
    const std::string first = DescBlock(c.tag, 0, 2, Data(ZVMakeID("BAD1"), c.subType, c.version, c.secd) + next);
    const std::string second =
        DescBlock(c.tag, 0, 1, unit ? Data(ZVMakeID("GOOD"), GEDESC_UNIT_ALT, 1, goodVehicle) : Data(ZVMakeID("GOOD"), 1, 3, goodSpell));
    // Gives each case a new library manager, so that the library opened by the case before plays
    // no part.
    ZVLibManager::SetInstance(nullptr);
    ZVLibManager_InitCommonProcessing();
    OpenLibrary("bad.vrk", {{c.tag, ZVMakeID("AAAA"), first}, {c.tag, ZVMakeID("BBBB"), second}});
    // Has to exist before Load, or the message would be missed.
    LogCapture log;
    // One unreadable resource does not fail the whole load; the log line naming AAAA is where it
    // shows.
    EXPECT_EQ(list->Load(), 0);
    EXPECT_NE(log.Text().find("AAAA not read"), std::string::npos) << log.Text();
    GameDescData* bad = list->FindID(ZVMakeID("BAD1"));
    // The bad record itself stays in the list, with its ID from "HEAD"; only its game part is left
    // at the defaults.
    ASSERT_NE(bad, nullptr);
    EXPECT_EQ(FirstField(*bad), 0u);  // the default part, nothing half read
    // GOOD is in the second resource, so finding it shows that loading went on after the error.
    GameDescData* good = list->FindID(ZVMakeID("GOOD"));
    ASSERT_NE(good, nullptr);
    ASSERT_NE(good->GetGamePart(), nullptr);
    if (unit) {
      // Version 1 stores no extraValue, so the default has to be there after loading.
      EXPECT_EQ(PartOf<VehicleDesc>(*good)->extraValue, VehicleDesc::kDefaultExtraValue);
    } else {
      EXPECT_EQ(PartOf<Game_ActionDesc>(*good)->conditionScript.compareTo(ZVString("Ok")), 0);
    }
  }
}

}  // namespace
