// The engine sound manager: group limits and the queue, phase parameters,
// the range rules, who owns a sound, and stopping and pausing around music.

#include "ge_soundmanager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "sound_fixture.h"
#include "tempfolder_fixture.h"
#include "zvclock.h"
#include "zvfourcc.h"
#include "zvsndbuffer.h"

namespace {

constexpr uint32_t kGroup = 7;
const uint32_t kSnd = ZVMakeID("SND1");
const uint32_t kBeep = ZVMakeID("BEEP");

// A sound whose end the test can see.
class CountedSound : public GE_Sound {
 public:
  CountedSound(SoundDesc* desc, uint32_t phase, int32_t* deaths) : GE_Sound(desc, phase), mDeaths(deaths) {}
  ~CountedSound() override { ++*mDeaths; }

 private:
  int32_t* mDeaths;
};

class SoundManagerTest : public TempHomeTest {
 protected:
  void SetUp() override {
    TempHomeTest::SetUp();
    sound.Open({1, 2, 3});
    if (HasFatalFailure()) return;
    desc = sound.Desc(kSnd, {SoundWorld::Phase("BEEP", 1, kGroup)});
  }
  void TearDown() override {
    sound.Close();
    TempHomeTest::TearDown();
  }

  static GE_SoundManager* Manager() { return GE_SoundManager::Instance(); }
  void At(uint32_t msAfterStart) { ZVMilliTick_SetTestTime(SoundWorld::kStartTime + msAfterStart); }

  SoundWorld sound;
  SoundDesc* desc = nullptr;
};

TEST_F(SoundManagerTest, AThirdPlayOfAFullGroupWaitsForAFreedBufferAndTheQueueDelay) {
  sound.Group(kGroup, 2, 0, true);
  GE_Sound* first = Manager()->Play(kSnd, kBeep, true, nullptr, false);
  GE_Sound* second = Manager()->Play(kSnd, kBeep, true, nullptr, false);
  ASSERT_TRUE(first && second);
  ZVSndBuffer* firstBuffer = first->GetSndBuffer();
  first->Release();
  second->Release();
  EXPECT_EQ(Manager()->Play(kSnd, kBeep, false, nullptr, false), nullptr);  // queued
  EXPECT_EQ(sound.Playing(), 2);
  EXPECT_EQ(SoundWorld::PlayCount(kGroup), 2);

  Manager()->ProcessQueue();  // the first pass runs at once, but the group is full
  EXPECT_EQ(sound.Playing(), 2);

  ASSERT_TRUE(sound.Finish(firstBuffer));
  EXPECT_EQ(SoundWorld::PlayCount(kGroup), 1);
  At(500);  // not more than the delay since the last pass
  Manager()->ProcessQueue();
  EXPECT_EQ(sound.Playing(), 1);
  At(501);
  Manager()->ProcessQueue();
  EXPECT_EQ(sound.Playing(), 2);
  EXPECT_EQ(SoundWorld::PlayCount(kGroup), 2);

  // The request left the queue when it played.
  sound.FinishAll();
  EXPECT_EQ(SoundWorld::PlayCount(kGroup), 0);
  At(1100);
  Manager()->ProcessQueue();
  EXPECT_EQ(sound.Playing(), 0);
}

// A refused request waits only when its group queues or its phase always may.
TEST_F(SoundManagerTest, ARefusedRequestIsQueuedOnlyWhenTheGroupOrThePhaseAllows) {
  struct Case {
    bool groupQueues;
    uint32_t phaseFlags;
    int32_t playingAfterQueuePass;
  } cases[] = {
      {true, 0, 1},
      {false, SoundPhase::kAlwaysQueueable, 1},
      {false, 0, 0},
  };
  uint32_t t = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.groupQueues << " " << c.phaseFlags);
    sound.Group(kGroup, 1, 0, c.groupQueues);
    desc->GetGeneral()->mPhases[0].mFlags = c.phaseFlags;
    GE_Sound* held = Manager()->Play(kSnd, kBeep, true, nullptr, false);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(Manager()->Play(kSnd, kBeep, false, nullptr, false), nullptr);
    held->Stop();
    delete held;  // the group's play is given back at once
    sound.manager->DeallocFreeStopped();
    EXPECT_EQ(SoundWorld::PlayCount(kGroup), 0);
    At(t += 1000);
    Manager()->ProcessQueue();
    EXPECT_EQ(sound.Playing(), c.playingAfterQueuePass);
    Manager()->StopAll();
  }
}

TEST_F(SoundManagerTest, AGroupLetsAPlayFollowOnlyAfterItsMinimumDelay) {
  sound.Group(kGroup, 5, 200, false);
  EXPECT_EQ(Manager()->Play(kSnd, 0, false, nullptr, false), nullptr);  // phase 0: the first phase
  EXPECT_EQ(sound.Playing(), 1);
  At(199);
  Manager()->Play(kSnd, 0, false, nullptr, false);
  EXPECT_EQ(sound.Playing(), 1);
  At(200);
  Manager()->Play(kSnd, 0, false, nullptr, false);
  EXPECT_EQ(sound.Playing(), 2);
}

// The phase's identifier picks category and priority; the range value
// picks the distance and may raise the priority or refuse the sound.
TEST_F(SoundManagerTest, PhaseAndRangeGiveCategoryPriorityAndDistance) {
  struct Case {
    const char* phase;
    float range;  // the phase's default distance
    float distance;
    bool local;
    bool plays;
    uint32_t category;
    int32_t priority;
    float modifier;
  } cases[] = {
      {"GV01", 0, 300, false, true, 6, 1, 300},
      {"VG01", 0, 300, false, true, 2, 0, 300},
      {"GX01", 0, 300, false, true, 2, 0, 300},
      {"AMB3", 0, 0, false, true, 2, 0, 0},
      {"BEEP", 250, 0, false, true, 2, 0, 250},          // 0: the phase's default
      {"BEEP", 0, 10001, true, true, 2, 1, 10000},
      {"GV01", 0, 10001, true, true, 6, 2, 10000},
      {"BEEP", 0, 10001, false, true, 2, 0, 0},
      {"BEEP", 10001, 0, false, true, 2, 0, 0},
      {"BEEP", 0, 10002, true, true, 2, 1, 10000},
      {"BEEP", 0, 10002, false, false, 0, 0, 0},
  };
  sound.Group(kGroup, 10);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.phase << " " << c.distance << " " << c.local);
    SoundPhase& p = desc->GetGeneral()->mPhases[0];
    p.mID = ZVMakeID(c.phase[0], c.phase[1], c.phase[2], c.phase[3]);
    p.mRange = c.range;
    // Another sound of the group plays, so a wrong count shows either way.
    GE_Sound* other = Manager()->Play(kSnd, p.mID, true, nullptr, false);
    ASSERT_NE(other, nullptr);
    Manager()->SetLastSoundDistance(-1.0f);

    GE_Sound* s = Manager()->Create(desc, p.mID, nullptr, c.distance, c.local, 0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Play(nullptr, c.distance, c.local), c.plays);
    ZVSndBuffer* b = s->GetSndBuffer();
    EXPECT_EQ(b->GetPhaseID(), p.mID);
    EXPECT_EQ(b->IsPlaying(), c.plays);
    EXPECT_EQ(SoundWorld::PlayCount(kGroup), c.plays ? 2 : 1);
    if (c.plays) {
      EXPECT_EQ(b->GetCategory(), c.category);
      EXPECT_EQ(b->GetPriority(), c.priority);
      EXPECT_EQ(b->GetDistanceModifier(), c.modifier);
      EXPECT_EQ(Manager()->GetLastSoundDistance(), c.modifier);
    }
    s->Release();
    b->Stop();
    sound.manager->DeallocFreeStopped();
    EXPECT_EQ(SoundWorld::PlayCount(kGroup), 1);  // the refused sound took nothing away
    other->Stop();
    delete other;
    sound.manager->DeallocFreeStopped();
    EXPECT_EQ(SoundWorld::PlayCount(kGroup), 0);
    EXPECT_EQ(sound.Playing(), 0);
  }
}

TEST_F(SoundManagerTest, APhaseSetsVolumeFrequencyLoopAndVariationsOnTheBuffer) {
  SoundPhase& p = desc->GetGeneral()->mPhases[0];
  p.mFlags = SoundPhase::kVolume | SoundPhase::kPan | SoundPhase::kFrequency | SoundPhase::kLoop;
  p.mVolume = 8000;
  p.mPan = -300;
  p.mFrequency = 11025;
  p.mVolumeDown = 1000;  // -1000 .. -1
  p.mPanUp = 100;
  p.mFrequencyUp = 25;  // 0 .. 24
  GE_Sound* s = Manager()->Play(kSnd, kBeep, true, nullptr, false);
  ASSERT_NE(s, nullptr);
  ZVSndBuffer* b = s->GetSndBuffer();
  // (The driver centres the pan of a sound without position when it starts.)
  int32_t volume = 0, rate = 0;
  ASSERT_TRUE(b->GetVolume(&volume) && b->GetFrequency(&rate));
  EXPECT_GE(volume, 7000);
  EXPECT_LT(volume, 8000);
  EXPECT_GE(rate, 11025);
  EXPECT_LT(rate, 11050);
  EXPECT_EQ(sound.mixer.ChannelState(SoundWorld::Channel(b)).loops, -1);
  EXPECT_FALSE(s->IsStreamed());
  s->Stop();
  delete s;

  sound.Desc(ZVMakeID("STRM"), {SoundWorld::Phase("BEEP", 2, kGroup, SoundPhase::kStreamed)});
  s = Manager()->Play(ZVMakeID("STRM"), kBeep, true, nullptr, false);
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->IsStreamed());
  EXPECT_TRUE(s->IsPlaying());
  s->Stop();
  delete s;
}

TEST_F(SoundManagerTest, UnknownSoundsAndSoundsWithoutBufferPlayNothing) {
  sound.Desc(ZVMakeID("NOWV"), {SoundWorld::Phase("BEEP", 99, kGroup)});         // no such WAVE
  sound.Desc(ZVMakeID("SUB2"), {SoundWorld::Phase("BEEP", 1, kGroup)}, 2);       // not a general sound
  for (uint32_t id : {0u, ZVMakeID("NONE"), ZVMakeID("NOWV"), ZVMakeID("SUB2")}) {
    EXPECT_EQ(Manager()->Create(id, kBeep, nullptr, 0.0f, false, 0), nullptr);
    EXPECT_EQ(Manager()->Play(id, kBeep, true, nullptr, false), nullptr);
  }
  EXPECT_EQ(Manager()->Play(kSnd, ZVMakeID("NOPH"), true, nullptr, false), nullptr);
  EXPECT_FALSE(Manager()->AddToQueue(ZVMakeID("NONE"), kBeep, nullptr, 0.0f, false, 0));
  EXPECT_EQ(sound.Playing(), 0);
  EXPECT_EQ(SoundWorld::PlayCount(kGroup), -1);  // no group 7 was ever made or counted
}

TEST_F(SoundManagerTest, ASoundIsDeletedOnceAndItsGroupGivesBackOnePlayWhicheverGoesFirst) {
  sound.Group(kGroup, 10);
  int32_t deaths = 0;

  // No buffer (not a general sound): Release deletes it at once.
  SoundDesc* other = sound.Desc(ZVMakeID("SUB2"), {SoundWorld::Phase("BEEP", 1, kGroup)}, 2);
  GE_Sound* bare = new CountedSound(other, kBeep, &deaths);
  EXPECT_FALSE(bare->Valid());
  bare->Release();
  EXPECT_EQ(deaths, 1);

  // A bystander keeps the count above 0, so a second decrement would show.
  GE_Sound* bystander = Manager()->Play(kSnd, kBeep, true, nullptr, false);
  ASSERT_NE(bystander, nullptr);

  // Released first: it lives until its buffer is freed.
  deaths = 0;
  GE_Sound* released = new CountedSound(desc, kBeep, &deaths);
  ASSERT_TRUE(released->Play(nullptr, 0.0f, false));
  ZVSndBuffer* buffer = released->GetSndBuffer();
  released->Release();
  sound.manager->DeallocFreeStopped();
  EXPECT_EQ(deaths, 0);
  EXPECT_EQ(buffer->GetOwner(), released);
  EXPECT_EQ(SoundWorld::PlayCount(kGroup), 2);
  ASSERT_TRUE(sound.Finish(buffer));
  EXPECT_EQ(deaths, 1);
  EXPECT_EQ(SoundWorld::PlayCount(kGroup), 1);

  // Deleted first: the buffer plays on unowned and its freeing counts nothing.
  GE_Sound* kept = new CountedSound(desc, kBeep, &deaths);
  ASSERT_TRUE(kept->Play(nullptr, 0.0f, false));
  buffer = kept->GetSndBuffer();
  EXPECT_EQ(SoundWorld::PlayCount(kGroup), 2);
  delete kept;
  EXPECT_EQ(deaths, 2);
  EXPECT_EQ(SoundWorld::PlayCount(kGroup), 1);
  EXPECT_EQ(buffer->GetOwner(), nullptr);
  EXPECT_TRUE(buffer->IsPlaying());
  ASSERT_TRUE(sound.Finish(buffer));
  EXPECT_EQ(deaths, 2);
  EXPECT_EQ(SoundWorld::PlayCount(kGroup), 1);

  delete bystander;
  EXPECT_EQ(SoundWorld::PlayCount(kGroup), 0);
}

TEST_F(SoundManagerTest, StopAndPauseLeaveMusicAndPauseByKey) {
  sound.Group(kGroup, 10);
  // A buffer in the music category.
  ZVSndBuffer* music = sound.manager->GetZvLibWAVE(nullptr, 3);
  ASSERT_NE(music, nullptr);
  music->SetCategory(ZVSndManager::kMusicCategory);
  ASSERT_TRUE(music->Play(true));

  GE_Sound* plain = Manager()->Play(kSnd, kBeep, true, nullptr, false);
  ASSERT_NE(plain, nullptr);
  ASSERT_TRUE(Manager()->AddToQueue(kSnd, kBeep, nullptr, 0.0f, false, 5));
  Manager()->ProcessQueue();
  ZVSndBuffer* keyed = nullptr;
  for (ZVSndBuffer* b : sound.Buffers())
    if (b != music && b != plain->GetSndBuffer()) keyed = b;
  ASSERT_NE(keyed, nullptr);
  EXPECT_EQ(keyed->GetUserID(), 5u);
  EXPECT_EQ(plain->GetSndBuffer()->GetUserID(), 0u);

  Manager()->PauseAll(true, 5);
  EXPECT_TRUE(keyed->IsPaused());
  EXPECT_FALSE(plain->GetSndBuffer()->IsPaused());
  EXPECT_FALSE(music->IsPaused());
  Manager()->PauseAll(false, 5);
  EXPECT_FALSE(keyed->IsPaused());

  Manager()->PauseAll(true, 0);
  EXPECT_TRUE(keyed->IsPaused());
  EXPECT_TRUE(plain->GetSndBuffer()->IsPaused());
  EXPECT_FALSE(music->IsPaused());
  Manager()->PauseAll(false, 0);
  EXPECT_FALSE(plain->GetSndBuffer()->IsPaused());
  // Resumed, the released sound is still freed once it ends (and the
  // kept one is not).
  EXPECT_TRUE(keyed->TestFlags(kZVSndFreeRequested));
  EXPECT_FALSE(plain->GetSndBuffer()->TestFlags(kZVSndFreeRequested));
  EXPECT_EQ(SoundWorld::PlayCount(kGroup), 2);
  ASSERT_TRUE(sound.Finish(keyed));
  EXPECT_EQ(SoundWorld::PlayCount(kGroup), 1);

  // StopAll also drops waiting requests.
  sound.Group(kGroup, 1, 0, true);
  EXPECT_EQ(Manager()->Play(kSnd, kBeep, false, nullptr, false), nullptr);
  Manager()->StopAll();
  EXPECT_FALSE(plain->IsPlaying());
  EXPECT_TRUE(music->IsPlaying());
  EXPECT_EQ(sound.Playing(), 1);
  ZVMilliTick_AdvanceTestTime(1000);
  Manager()->ProcessQueue();
  EXPECT_EQ(sound.Playing(), 1);

  delete plain;
  music->Stop();
  music->Free();
  music->DeallocBuffer();
}

TEST_F(SoundManagerTest, TheSingletonIsMadeOnFirstUseAndReplaced) {
  GE_SoundManager* first = GE_SoundManager::Instance();
  EXPECT_EQ(GE_SoundManager::Instance(), first);
  EXPECT_EQ(first->GetQueueProcessDelay(), 500u);
  auto* other = new GE_SoundManager;
  GE_SoundManager::SetInstance(other);
  EXPECT_EQ(GE_SoundManager::Instance(), other);
  EXPECT_EQ(gpSoundManager, other);
  GE_SoundManager::Delete();
  EXPECT_EQ(gpSoundManager, nullptr);
}

}  // namespace
