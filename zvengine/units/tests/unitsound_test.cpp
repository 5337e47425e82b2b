// A unit's sounds: the ambient phase its display set picks, what an unseen
// unit may play, one "GV" phase at a time, the last global sound, and
// stopping only the unit's own ambient sounds.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "ge_soundmanager.h"
#include "sound_fixture.h"
#include "tempfolder_fixture.h"
#include "unit_fixture.h"
#include "unitparticles_fake.h"
#include "zvfourcc.h"
#include "zvsndbuffer.h"

namespace {

const uint32_t kUnitDesc = ZVMakeID("UNIT");
const uint32_t kUnitSnd = ZVMakeID("USND");

constexpr uint32_t Phase(const char (&id)[5]) { return ZVMakeID(id[0], id[1], id[2], id[3]); }

class UnitSoundTest : public TempHomeTest {
 protected:
  void SetUp() override {
    TempHomeTest::SetUp();
    sound.Open({1});
    if (HasFatalFailure()) return;
    world.Open();
    DescBuilder::Unit(kUnitDesc, "Walker").mDefaultSoundID = kUnitSnd;
    std::vector<SoundPhase> phases;
    for (const char* id : {"AMI0", "AMI9", "AMB3", "AMD9", "AMA5", "AMN9", "GV01", "GV02", "XX01", "FAR1"})
      phases.push_back(SoundWorld::Phase(id, 1, 0));
    SoundDesc* desc = sound.Desc(kUnitSnd, {SoundWorld::Phase("NONE", 1, 0)});
    desc->GetGeneral()->mPhases = phases;
  }
  void TearDown() override {
    world.level.reset();  // the units go while their descriptions are there
    sound.Close();
    world.Close();
    TempHomeTest::TearDown();
  }

  // A seen unit of the player, showing display set 0 on a one-part image.
  TestUnit* Unit(int32_t player = 0) {
    TestUnit* u = world.Alloc(kUnitDesc, GEUNIT_KIND_VEHICLE, 0, {48, 48}, player, 0);
    EXPECT_NE(u, nullptr);
    auto* image = new FakeUnitIMG;
    image->ResizePartList(1);
    delete u->mpUnitIMG;
    u->mpUnitIMG = image;
    See(u, 100);
    return u;
  }
  // What the local player (0) sees of the unit.
  static void See(TestUnit* u, int32_t percent) {
    u->SetVisibility(0, percent);
    u->ClearDirtyBits();
  }
  static void Show(TestUnit* u, uint32_t set) {
    static_cast<FakeUnitIMG*>(u->mpUnitIMG)->Part(0)->SetIMAG(nullptr, set);
  }
  // The phases the unit's tagged buffers play.
  std::vector<uint32_t> PlayingPhases(GenUnit* u) {
    std::vector<uint32_t> phases;
    for (ZVSndBuffer* b : sound.Buffers())
      if (b->GetUserData() == u->GetID() && b->IsPlaying()) phases.push_back(b->GetPhaseID());
    return phases;
  }

  SoundWorld sound;
  UnitWorld world;
};

using Phases = std::vector<uint32_t>;

// Each display set in turn: the ambient sound follows it, and a set
// without ambient phase stops it.
TEST_F(UnitSoundTest, TheDisplaySetPicksTheAmbientPhase) {
  struct Case {
    uint32_t set;
    uint32_t phase;  // 0: none plays
  } cases[] = {
      {0x53, Phase("AMB3")}, {0x70, 0},             {0x40, Phase("AMI0")}, {0x49, Phase("AMI9")},
      {0x4A, 0},             {0x69, Phase("AMD9")}, {0xC5, Phase("AMA5")}, {0xD9, Phase("AMN9")},
      {0x3F, 0},
  };
  TestUnit* u = Unit();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.set);
    Show(u, c.set);
    EXPECT_EQ(u->GenUnit::PlayAmbientSnd(0), c.phase != 0);
    EXPECT_EQ(PlayingPhases(u), c.phase ? Phases{c.phase} : Phases{});
  }
  // The same phase is not started twice; unseen, it stops.
  Show(u, 0x53);
  EXPECT_TRUE(u->GenUnit::PlayAmbientSnd(0));
  EXPECT_FALSE(u->GenUnit::PlayAmbientSnd(0));
  EXPECT_EQ(sound.Playing(), 1);
  See(u, 0);
  EXPECT_FALSE(u->GenUnit::PlayAmbientSnd(0));
  EXPECT_EQ(sound.Playing(), 0);
}

// A unit the local player does not see plays only global sounds (range
// 10000, given or the phase's own).
TEST_F(UnitSoundTest, AnUnseenUnitPlaysOnlyGlobalSounds) {
  struct Case {
    int32_t seen;
    float range;
    float phaseRange;
    bool plays;
  } cases[] = {
      {0, 10000, 0, true},  {0, 0, 10000, true}, {0, 10001, 0, false}, {0, 0, 500, false},
      {-1, 500, 0, false},  {0, 10002, 0, false}, {50, 500, 0, true},  {50, 0, 10001, true},
  };
  SoundDesc* desc = static_cast<SoundDesc*>(gpSoundTypeList->Find(kUnitSnd));
  SoundPhase* far = desc->GetGeneral()->GetPhase(Phase("FAR1"));
  TestUnit* u = Unit();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.seen << " " << c.range << " " << c.phaseRange);
    See(u, c.seen);
    far->mRange = c.phaseRange;
    EXPECT_EQ(u->PlaySnd(Phase("FAR1"), 0, c.range), c.plays);
    EXPECT_EQ(PlayingPhases(u), c.plays ? Phases{Phase("FAR1")} : Phases{});
    sound.FinishAll();
  }
  // Without a sound of its own or a listed one, nothing plays.
  EXPECT_FALSE(u->PlaySnd(Phase("FAR1"), ZVMakeID("NONE"), 0));
  u->GetEngineDescPtr()->mDefaultSoundID = 0;
  EXPECT_FALSE(u->PlaySnd(Phase("FAR1"), 0, 0));
}

TEST_F(UnitSoundTest, OneVoicePhaseAtATimePerUnit) {
  TestUnit* u = Unit();
  TestUnit* other = Unit();
  EXPECT_TRUE(u->PlaySnd(Phase("GV01"), 0, 0));
  EXPECT_FALSE(u->PlaySnd(Phase("GV02"), 0, 0));
  EXPECT_TRUE(u->PlaySnd(Phase("XX01"), 0, 0));     // not a voice
  EXPECT_TRUE(other->PlaySnd(Phase("GV02"), 0, 0));  // another unit's voice
  EXPECT_EQ(PlayingPhases(u), (Phases{Phase("GV01"), Phase("XX01")}));
  sound.FinishAll();
  EXPECT_TRUE(u->PlaySnd(Phase("GV02"), 0, 0));
}

// The local player's unit that plays a global sound is remembered.
TEST_F(UnitSoundTest, ALocalUnitsGlobalSoundRecordsTheUnit) {
  struct Case {
    int32_t player;
    float range;
    bool recorded;
  } cases[] = {
      {0, 10000, true}, {0, 10001, true}, {0, 10002, true}, {0, 500, false}, {1, 10000, false}, {1, 10001, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.player << " " << c.range);
    TestUnit* u = Unit(c.player);
    SetLastGlobalUnitSoundID(1);
    EXPECT_TRUE(u->PlaySnd(Phase("XX01"), 0, c.range));
    EXPECT_EQ(GetLastGlobalUnitSoundID(), c.recorded ? u->GetID() : 1u);
    sound.FinishAll();
  }
  SetLastGlobalUnitSoundID(0);
}

TEST_F(UnitSoundTest, ClearingAmbientSoundsStopsOnlyTheUnitsOwn) {
  TestUnit* u = Unit();
  TestUnit* other = Unit();
  ASSERT_TRUE(u->PlaySnd(Phase("AMB3"), 0, 0));
  ASSERT_TRUE(u->PlaySnd(Phase("XX01"), 0, 0));
  ASSERT_TRUE(other->PlaySnd(Phase("AMB3"), 0, 0));
  GE_Sound* untagged = GE_SoundManager::Instance()->Play(kUnitSnd, Phase("AMI0"), true, nullptr, false);
  ASSERT_NE(untagged, nullptr);
  ZVSndBuffer* own = nullptr;
  for (ZVSndBuffer* b : sound.Buffers())
    if (b->GetUserData() == u->GetID() && b->GetPhaseID() == Phase("AMB3")) own = b;
  ASSERT_NE(own, nullptr);

  u->ClearAmbientSnds();
  EXPECT_FALSE(own->IsPlaying());
  EXPECT_TRUE(own->TestFlags(kZVSndFreeRequested));
  EXPECT_EQ(PlayingPhases(u), Phases{Phase("XX01")});
  EXPECT_EQ(PlayingPhases(other), Phases{Phase("AMB3")});
  EXPECT_TRUE(untagged->IsPlaying());
  EXPECT_TRUE(u->IsSndPhasePlaying(Phase("XX01"), 0xFFFFFFFF));
  EXPECT_FALSE(u->IsSndPhasePlaying(Phase("AMB3"), 0xFFFFFFFF));
  EXPECT_TRUE(other->IsSndPhasePlaying(ZVMakeID('A', 'M', 0, 0), 0xFFFF));
  untagged->Stop();
  delete untagged;
}

}  // namespace
