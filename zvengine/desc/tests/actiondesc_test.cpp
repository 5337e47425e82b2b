// Actions, explosions, weapons, factions and movements: their stored
// records, computed movement values, refused records, the completion set,
// action sounds, and the load pattern every kind follows.

#include "actiondesc.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "desc_fixture.h"
#include "ge_soundmanager.h"
#include "log_capture.h"
#include "sound_fixture.h"
#include "sounddesc.h"
#include "unit_fixture.h"

namespace {

// Checks stored description records by building their bytes by hand, reading them into the real
// lists and comparing fields, sizes or the bytes written back. The first fixture makes the lists
// for actions, explosions, weapons, factions and movements, and its tests also cover refused
// records and load order. The second sets up a sound world with one action and one unit
// description, to see which sound an action plays when the unit supplies a default or an override.
// Expected sizes are spelled out as sums of block parts, so a change to a stored layout shows up
// here.
constexpr uint32_t kDMOV = ZVMakeID("DMOV");

// Makes the five lists anew for each test, after the base setup, and drops them through
// ReleaseLists. A test may therefore fill or empty them freely.
class KindsTest : public DescTest {
 protected:
  void SetUp() override {
    DescTest::SetUp();
    GE_ActionDescManager_Init();
    GE_ExplosionDescManager_Init();
    GE_WeaponDescManager_Init();
    GE_FactionDescManager_Init();
    GE_MoveDescManager_Init();
  }
  void ReleaseLists() override { GE_DescManagers_Release(); }

  // Null when the id is absent or the record has no linear part, so tests assert on the pointer
  // before using it.
  static MovementDesc_Linear_Engine* Movement(uint32_t id) {
    GameDescData* r = gpMoveTypeList->FindID(id);
    return r ? dynamic_cast<MovementDesc_Linear_Engine*>(r->GetEnginePart()) : nullptr;
  }
};

TEST_F(KindsTest, MovementRecordsGiveSpeedsAndHeights) {
  // The expected values are 16.16 fixed point, where one stored unit of distance is 2048, so 32
  // units make 65536. In the version 2 case, step 64 over move rate 4 is 16 units, or 32768; turn
  // value 2 over rate 4 is a half, also 32768; minimum height 48 gives 48 * 2048 = 98304. The 99s
  // in version 1 stand where later fields would be and must not reach any of them.
  struct Case {
    const char* what;
    int32_t version;
    std::string prim;
    int32_t length;
    int32_t speed, turnSpeed, minHeight, heightOffset;
    uint32_t flags;
    int32_t pathValue;
  } cases[] = {
      // turn rate, turn value, move rate, step, path value, value 6,
      // minimum height, flags, height offset, 16 zero bytes
      {"version 2", 2, DescWords({4, 2, 4, 64, 48, 6, 48, 0x20, 16, 0, 0, 0, 0}), 52, 32768, 32768, 98304, 32768,
       0x20, 48},
      {"version 1", 1, DescWords({4, 2, 4, 64, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99}), 64, 32768, 32768, 0,
       0, 0, 0},
      {"move and turn rate 0", 2, DescWords({0, 2, 0, 64, 0, 0, 0, 0, 0, 0, 0, 0, 0}), 52, 0, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LogCapture log;
    // The record after it must still load.
    const std::string next = DescRecord(kDMOV, ZVMakeID("NEXT"), 1, 2, DescWords({1, 1, 1, 32, 0, 0, 0, 0, 0, 0, 0, 0, 0}), 52);
    // Two records back to back: if the first took too many or too few bytes for its version, the
    // second would not be found.
    ASSERT_EQ(DescReadInto(gpMoveTypeList, DescRecord(kDMOV, ZVMakeID("MOVE"), 1, c.version, c.prim, c.length) + next),
              0);
    const MovementDesc_Linear_Engine* m = Movement(ZVMakeID("MOVE"));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->mSpeed.v, c.speed);
    EXPECT_EQ(m->mTurnSpeed.v, c.turnSpeed);
    EXPECT_EQ(m->mMinHeight.v, c.minHeight);
    EXPECT_EQ(m->mHeightOffset.v, c.heightOffset);
    EXPECT_EQ(m->mFlags, c.flags);
    EXPECT_EQ(m->mPathValue, c.pathValue);
    // The stored offset keeps the file's own units: 32768 / 2048 = 16, the number in the record.
    EXPECT_EQ(m->mStoredHeightOffset, c.heightOffset / 2048);
    ASSERT_NE(Movement(ZVMakeID("NEXT")), nullptr);
    // Step 32 at rate 1 is 32 * 2048 = 65536.
    EXPECT_EQ(Movement(ZVMakeID("NEXT"))->mSpeed.v, 65536);
    // Compares two truths, so it fails both when a zero rate goes unreported and when a good
    // record is reported.
    EXPECT_EQ(log.Text().find("rate of 0") != std::string::npos, c.speed == 0) << log.Text();
    // The next case uses the same two ids.
    gpMoveTypeList->RemoveAll();
  }
}

TEST_F(KindsTest, ActionExplosionAndWeaponRecordsReadBackEqual) {
  auto* action = static_cast<ActionDesc*>(gpActionTypeList->AllocData(1));
  gpActionTypeList->Add(ZVMakeID("CHOP"), action, true);
  ActionDesc_Std_Engine* a = action->GetStd();
  a->mIMAGID = ZVMakeID("SCHP");
  a->mSoundID = ZVMakeID("SWSH");
  a->mRate = 140;
  // Negative, to show that the sign survives storing; the explosion value below does the same.
  a->mMinDistance = -16;
  a->mCompletionIMAGID = 0xFFFFFFFFu;
  a->mScriptCall = ScriptCallEntry(0x1002, 0, "OnChop");
  GameDescData* explosion = gpExplosionTypeList->AllocData(1);
  gpExplosionTypeList->Add(ZVMakeID("BOOM"), explosion, true);
  static_cast<ExplosionDesc_Std_Engine*>(explosion->GetEnginePart())->mValues[2] = -3;
  GameDescData* weapon = gpWeaponTypeList->AllocData(1);
  gpWeaponTypeList->Add(ZVMakeID("BOW1"), weapon, true);
  static_cast<WeaponDesc_Std_Engine*>(weapon->GetEnginePart())->mValues[1] = 7;

  struct Case {
    GameDescList* list;
    GameDescData* record;
    // The action's header length leaves out the script call that follows the fixed 64 bytes. An
    // empty script call takes 9 bytes, as the weapon shows, and the name OnChop adds 6, so 64 + 9
    // + 6 = 79 bytes follow the header. An explosion has no script call.
    int32_t length;   // the "PRIM" header's
    int32_t written;  // what follows the header
  } cases[] = {
      {gpActionTypeList, action, 64, 64 + 9 + 6},
      {gpExplosionTypeList, explosion, 24, 24},
      {gpWeaponTypeList, weapon, 32, 32 + 9},
  };
  for (const Case& c : cases) {
    const std::string stored = Stored(c.list->GetID(), c.record);
    // block (16) + DATA (16) + HEAD (16 + 8 + 2) + PRIM header, then data.
    const size_t prim = 16 + 16 + 26;
    // The 16 header bytes are the tag, the length, version 1 and no sub-blocks.
    EXPECT_EQ(stored.substr(prim, 16), "PRIM" + DescWords({static_cast<uint32_t>(c.length), 1, 0}));
    EXPECT_EQ(stored.size(), prim + 16 + c.written);
    // Taken before Remove, after which c.record must not be used.
    const uint32_t id = c.record->GetID();
    // With the original gone, the lookup below can find just the record that was read back, and
    // writing that one again must give the same bytes.
    c.list->Remove(id);
    ASSERT_EQ(DescReadInto(c.list, stored), 0);
    EXPECT_EQ(Stored(c.list->GetID(), c.list->FindID(id)), stored);
  }
  // Looked up afresh because the loop has replaced the record that the action pointer named.
  EXPECT_STREQ(static_cast<ActionDesc*>(gpActionTypeList->FindID(ZVMakeID("CHOP")))->GetStd()->mScriptCall.GetGPLProc(),
               "OnChop");
}

TEST_F(KindsTest, PartsOfAnotherVersionOrSubtypeAreLeftOut) {
  // A version 2 action part reads nothing; the part after it is still read.
  const std::string head = DescBlock(ZVMakeID("HEAD"), 0, 0, DescWords({ZVMakeID("NEW2"), 1}) + std::string(2, '\0'));
  // Eighty bytes of filler: had the part been read in spite of its version, mRate would be
  // 0x78787878 and not 0.
  const std::string refused = DescBlock(ZVMakeID("PRIM"), 2, 0, std::string(80, 'x'));
  const std::string game = DescBlock(ZVMakeID("SECD"), 1, 0, "game");
  const std::string record =
      DescBlock(ZVMakeID("DACT"), 0, 1, DescBlock(ZVMakeID("DATA"), 0, 3, head + refused + game));
  // Ten bytes are too few for a 16-byte block header, so this also shows that a cut-off tail after
  // a whole record does not fail the read.
  EXPECT_EQ(DescReadInto(gpActionTypeList, record + record.substr(0, 10)), 0);
  ASSERT_NE(gpActionTypeList->FindID(ZVMakeID("NEW2")), nullptr);
  EXPECT_EQ(static_cast<ActionDesc*>(gpActionTypeList->FindID(ZVMakeID("NEW2")))->GetStd()->mRate, 0);

  struct Case {
    GameDescList* list;
    // Movements return 0 for a subtype they do not know, while the other three kinds return an
    // error code.
    int32_t alloc;  // Alloc_GE_Data of a subtype 2 record
  } cases[] = {{gpActionTypeList, static_cast<int32_t>(0xC000000Eu)},
               {gpExplosionTypeList, static_cast<int32_t>(0xC000000Eu)},
               {gpWeaponTypeList, static_cast<int32_t>(0xC000000Eu)},
               {gpMoveTypeList, 0}};
  for (const Case& c : cases) {
    GameDescData* r = c.list->AllocData(2);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->GetEnginePart(), nullptr);
    EXPECT_EQ(c.list->Alloc_GE_Data(r), c.alloc);
    // A record without an engine part can still be added and stored; it is written without a PRIM
    // block, which leaves 58 bytes.
    c.list->Add(ZVMakeID("SUB2"), r, true);
    // Header, "DATA" and "HEAD" (two empty names) only.
    EXPECT_EQ(Stored(c.list->GetID(), r).size(), 16u + 16 + 16 + 8 + 2);
  }
}

TEST_F(KindsTest, OddMovementsAreRefusedAndFactionsAreNamesOnly) {
  LogCapture log;
  const std::string prim = DescWords({1, 1, 1, 32, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  // The refused record stands ahead of the good one, so the test also shows that one refusal does
  // not end the load.
  OpenLibrary("kinds.vrk", {{kDMOV, ZVMakeID("SUB2"), DescRecord(kDMOV, ZVMakeID("SUB2"), 2, 2, prim, 52)},
                            {kDMOV, ZVMakeID("GOOD"), DescRecord(kDMOV, ZVMakeID("GOOD"), 1, 2, prim, 52)},
                            {ZVMakeID("FACT"), ZVMakeID("ORCS"), DescRecord(ZVMakeID("FACT"), ZVMakeID("ORCS"), 0, 1, "", 0)},
                            {ZVMakeID("DFCT"), ZVMakeID("ELFS"), DescRecord(ZVMakeID("DFCT"), ZVMakeID("ELFS"), 3, 1, "", 0)}});
  EXPECT_EQ(MoveDesc_Load(), 1);
  EXPECT_NE(log.Text().find("Unknown Movement Subtype"), std::string::npos) << log.Text();
  ASSERT_NE(Movement(ZVMakeID("GOOD")), nullptr);
  EXPECT_EQ(FactionDesc_Load(), 1);
  // One faction comes from each tag, and the subtype 3 record counts as well, since factions have
  // no engine part to refuse.
  EXPECT_EQ(gpFactionTypeList->Count(), 2);
  EXPECT_EQ(gpFactionTypeList->FindID(ZVMakeID("ELFS"))->GetEnginePart(), nullptr);
}

TEST_F(KindsTest, TheCompletionSetFollowsTheListsDefault) {
  // Subtype 2 has no standard part, so the set argument is ignored for it.
  auto action = [](uint32_t id, int32_t subType, uint32_t set) {
    auto* a = static_cast<ActionDesc*>(gpActionTypeList->AllocData(subType));
    gpActionTypeList->Add(id, a, true);
    if (a->GetStd()) a->GetStd()->mCompletionIMAGID = set;
    return a;
  };
  ActionDesc* follows = action(1, 1, 0xFFFFFFFFu);
  ActionDesc* none = action(2, 1, 0);
  ActionDesc* other = action(3, 2, 0);
  gpActionTypeList->SetDefaultCompletionIMAGSetID(ZVMakeID("SHTH"));
  EXPECT_EQ(follows->GetCompletionIMAGID(), ZVMakeID("SHTH"));
  // The default is changed after the first lookup to prove that 0xFFFFFFFF is resolved at each
  // call and not replaced by the set found earlier. A stored 0 stays 0, which means no set.
  gpActionTypeList->SetDefaultCompletionIMAGSetID(ZVMakeID("REST"));
  EXPECT_EQ(follows->GetCompletionIMAGID(), ZVMakeID("REST"));
  EXPECT_EQ(none->GetCompletionIMAGID(), 0u);
  EXPECT_EQ(other->GetCompletionIMAGID(), 0u);
}

TEST_F(KindsTest, KindsLoadTheOldTagFirstAndOnlyOnce) {
  auto explosion = [](uint32_t tag, int32_t value) {
    // The value sits in the third of six words, which is the one that arrives in mValues[2].
    return DescRecord(tag, ZVMakeID("BOOM"), 1, 1, DescWords({0, 0, static_cast<uint32_t>(value), 0, 0, 0}), 24);
  };
  // The DEXP record is listed first, yet its value 2 must win over the 1 under EXPL. The result
  // thus follows the order of the tags, not the order in the library.
  OpenLibrary("old.vrk", {{ZVMakeID("DEXP"), ZVMakeID("BOOM"), explosion(ZVMakeID("DEXP"), 2)},
                          {ZVMakeID("EXPL"), ZVMakeID("BOOM"), explosion(ZVMakeID("EXPL"), 1)}});
  EXPECT_EQ(ExplosionDesc_Load(), 1);
  // Finds the record again on each call, since a load may have replaced it.
  auto value = [] {
    return static_cast<ExplosionDesc_Std_Engine*>(gpExplosionTypeList->FindID(ZVMakeID("BOOM"))->GetEnginePart())
        ->mValues[2];
  };
  EXPECT_EQ(value(), 2);  // the new tag's record replaced the old one's
  // Emptying the list does not clear its loaded state, so the second load reports success and
  // leaves the count at 0.
  gpExplosionTypeList->RemoveAll();
  EXPECT_EQ(ExplosionDesc_Load(), 1);  // loaded already: nothing read
  EXPECT_EQ(gpExplosionTypeList->Count(), 0);
  EXPECT_EQ(GE_ExplosionDescManager_Release(), 1);
  EXPECT_EQ(gpExplosionTypeList, nullptr);
}

// ---- action sounds on the sound world

// A unit that records what it is asked to play.
class SoundUnit : public BareUnit {
 public:
  SoundUnit() : BareUnit(nullptr, GEUNIT_KIND_VEHICLE) {}
  ~SoundUnit() override { _ForceRemovedFlag(); }
  // Stores the phase and the sound id exactly as handed over and reports success, so a test can
  // see the request without any buffer playing.
  bool PlaySnd(uint32_t phase, uint32_t soundID, float) override {
    played.push_back({phase, soundID});
    return true;
  }
  std::vector<std::pair<uint32_t, uint32_t>> played;
};

// Sound S has two phases so that a named phase can be told from the first one, and T has a phase
// of its own so that an override is recognised by what plays. The manager instance is reset on
// both sides, which keeps lists from leaking between tests.
class ActionSoundTest : public TempHomeTest {
 protected:
  void SetUp() override {
    TempHomeTest::SetUp();
    GameDescManager::SetInstance(nullptr);
    sound.Open({1, 2});
    GE_ActionDescManager_Init();
    sound.Desc(kS, {SoundWorld::Phase("SAA0", 1, 0), SoundWorld::Phase("SBB0", 2, 0)});
    sound.Desc(kT, {SoundWorld::Phase("TAA0", 2, 0)});
    action = static_cast<ActionDesc*>(gpActionTypeList->AllocData(1));
    gpActionTypeList->Add(ZVMakeID("CHOP"), action, true);
    // The tests change the part through this pointer while unitDesc holds it.
    unitPart = new UnitDesc_Engine;
    unitDesc.SetEnginePart(unitPart);
  }
  void TearDown() override {
    // Sounds are stopped before the world they play on is closed.
    GE_SoundManager::Instance()->StopAll();
    sound.Close();
    GameDescManager::SetInstance(nullptr);
    TempHomeTest::TearDown();
  }
  static constexpr uint32_t kS = ZVMakeID("SNDS");
  static constexpr uint32_t kT = ZVMakeID("SNDT");
  SoundWorld sound;
  ActionDesc* action = nullptr;
  GameDescData unitDesc{ZVMakeID("KNGT"), 2, "knight"};
  UnitDesc_Engine* unitPart = nullptr;
};

TEST_F(ActionSoundTest, TheActionsSoundOrTheUnitsOverridePlays) {
  struct Case {
    const char* what;
    uint32_t own;       // the action's sound
    // The check for -1 is a sign test, so an id used here must be positive as an int32; ids made
    // of plain ASCII letters are. An override of 0 is a real entry, meaning silence, and differs
    // from having none.
    int32_t override;   // -1: none
    uint32_t phase;
    int32_t result;
    const char* plays;  // the phase that plays, null none
  } cases[] = {
      {"the description's default", 0, -1, ZVMakeID("SBB0"), 1, "SBB0"},
      {"overridden to nothing", kS, 0, 0, 0, nullptr},
      {"overridden to T", kS, static_cast<int32_t>(kT), 0, 1, "TAA0"},
      {"a sound the list lacks", ZVMakeID("NONE"), -1, 0, 0, nullptr},
      {"phase 0 is the first phase", kS, -1, 0, 1, "SAA0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // With 0 here the unit's default sound S is used, which is how the first case reaches SBB0.
    action->GetStd()->mSoundID = c.own;
    unitPart->mDefaultSoundID = kS;
    // Starts from an empty list, or the override of one case would still hold in the next.
    unitPart->mSoundOverrides = ZVAttribList();
    if (c.override >= 0) unitPart->mSoundOverrides.Insert(ZVMakeID("CHOP"), c.override);
    EXPECT_EQ(action->PlaySnd(&unitDesc, c.phase), c.result);
    std::vector<uint32_t> playing;
    for (ZVSndBuffer* b : sound.Buffers())
      if (b->IsPlaying()) playing.push_back(b->GetPhaseID());
    // Compares the whole list, so an extra sound playing next to the right one fails too.
    EXPECT_EQ(playing, c.plays ? std::vector<uint32_t>{ZVMakeID(c.plays[0], c.plays[1], c.plays[2], c.plays[3])}
                               : std::vector<uint32_t>{});
    // Ends the sounds of this case so that the next one counts its own alone.
    sound.FinishAll();
  }
  // Another subtype plays nothing.
  auto* other = static_cast<ActionDesc*>(gpActionTypeList->AllocData(2));
  gpActionTypeList->Add(ZVMakeID("OTHR"), other, true);
  EXPECT_EQ(other->PlaySnd(&unitDesc, 0), 0);
  // The cast picks the unit overload, as a bare nullptr would fit both. A null unit gives 0 for
  // this subtype.
  EXPECT_EQ(other->PlaySnd(static_cast<GenUnit*>(nullptr), 0), 0);
}

// The unit form leaves the playing to the unit and passes phases 7 and 8 on unchanged. An override
// of 0 still reaches the unit, as sound 0, and the unit's answer is returned; the description form
// above returns 0 for the same override.
TEST_F(ActionSoundTest, TheUnitFormHandsTheOverrideToTheUnit) {
  SoundUnit unit;
  unit.Object().mpDesc = &unitDesc;
  action->GetStd()->mSoundID = kS;
  EXPECT_EQ(action->PlaySnd(&unit, 7), 1);
  unitPart->mSoundOverrides.Insert(ZVMakeID("CHOP"), 0);
  EXPECT_EQ(action->PlaySnd(&unit, 8), 1);
  EXPECT_EQ(unit.played, (std::vector<std::pair<uint32_t, uint32_t>>{{7, kS}, {8, 0}}));
}

}  // namespace
