// The portable sound manager over stand-in buffers: category volumes, the
// volume scales of the three managers, play limits and priorities, and the
// listener's volume and pan.

#include "zvsndmanager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "fake_mixer.h"
#include "zvlibmanager.h"
#include "zvlinuxsnd.h"

namespace {

// A buffer without a device: it plays when told, records what it is given.
class FakeSndBuffer : public ZVSndBuffer {
 public:
  // Size 0 and a null format make the base constructor skip the format fields. With mMaster
  // pointing at the buffer itself, the base class treats it as a master, not as a duplicate
  // sharing another buffer's data.
  FakeSndBuffer(uint32_t category, int32_t volume, int32_t priority) : ZVSndBuffer(0, 0, nullptr, nullptr) {
    mMaster = this;
    mCategory = category;
    mVolume = volume;
    mPriority = priority;
  }

  // Tests also set this flag directly, to make a stopped buffer count as playing again without
  // calling Play.
  bool playing = false;
  int stops = 0;
  int32_t lastSetVolume = 0;

  int32_t Volume() const { return mVolume; }

  bool GetVolume(int32_t* v) override {
    *v = mVolume;
    return true;
  }
  // Records v before clamping, so a test can tell what was asked for from what was kept: -1000
  // leaves lastSetVolume at -1000 and mVolume at 0.
  bool SetVolume(int32_t v) override {
    lastSetVolume = v;
    mVolume = std::clamp<int32_t>(v, 0, 10000);
    return true;
  }
  bool Stop() override {
    ++stops;
    playing = false;
    return true;
  }
  bool IsPlaying() override { return playing; }
  bool IsValid() override { return false; }  // no device data: the manager leaves it alone
  // From here on the overrides give fixed answers to satisfy the base interface. Play alone
  // changes state: it sets the flag and returns the assigned true.
  int32_t WaitForSndLock(uint32_t) override { return 0; }
  int32_t ReleaseSndLock() override { return 0; }
  bool GetPan(int32_t*) override { return false; }
  bool SetPan(int32_t) override { return true; }
  int32_t FillBuffer(int32_t, int32_t, ZVSndStreamInfo*, const tWAVEFORMATEX*) override { return 0; }
  int32_t FillBuffer(int32_t, int32_t, const uint8_t*) override { return 0; }
  void DeallocBufferLow() override {}
  bool Play(bool) override { return playing = true; }
  bool Pause(bool) override { return true; }
  bool SetFrequency(int32_t) override { return true; }
  bool GetFrequency(int32_t*) override { return false; }
  int32_t GetPosition(uint32_t*) override { return 0; }
  int32_t SetPosition(uint32_t) override { return 0; }
  bool IsFading() override { return false; }
  int32_t Fade(uint32_t, uint32_t, int32_t) override { return 0; }
};

class SndManagerTest : public ::testing::Test {
 protected:
  // The buffers go first because ~ZVSndBuffer calls Remove on its parent, which must still exist
  // then. The shared ZVLibManager instance is cleared last, so the next test does not inherit it.
  void TearDown() override {
    buffers.clear();
    manager.reset();
    ZVLibManager::SetInstance(nullptr);
  }
  // The fixture keeps ownership and the manager gets a raw pointer. Each buffer is its own heap
  // object, so the returned reference survives growth of the vector and ends when buffers is
  // cleared.
  FakeSndBuffer& Add(uint32_t category, int32_t volume, int32_t priority = 0, bool playing = true) {
    buffers.push_back(std::make_unique<FakeSndBuffer>(category, volume, priority));
    buffers.back()->playing = playing;
    manager->Attach(buffers.back().get());
    return *buffers.back();
  }
  // The counts are not reset between the steps of a test, so expectations on this sum are running
  // totals.
  int Stopped() const {
    int n = 0;
    for (const auto& b : buffers) n += b->stops;
    return n;
  }

  std::unique_ptr<ZVSndManager> manager = std::make_unique<ZVNULLSndManager>();
  std::vector<std::unique_ptr<FakeSndBuffer>> buffers;
};

}  // namespace

TEST_F(SndManagerTest, CategoryVolumeMovesItsBuffersByTheChange) {
  int32_t v = 0;
  // 12000 is accepted but stored as 10000, the top of the scale.
  EXPECT_TRUE(manager->SetVolume(3, 12000));
  ASSERT_TRUE(manager->GetVolume(3, &v));
  EXPECT_EQ(v, 10000);

  manager->SetVolume(3, 8000);
  FakeSndBuffer& loud = Add(3, 9000);
  FakeSndBuffer& quiet = Add(3, 1000);
  FakeSndBuffer& other = Add(4, 5000);
  // Going from 8000 to 6000 shifts the category's buffers by -2000: 9000 becomes 7000, and 1000
  // becomes -1000. The earlier call with 8000 sets the base of that change before the buffers are
  // added.
  manager->SetVolume(3, 6000);
  EXPECT_EQ(loud.Volume(), 7000);
  EXPECT_EQ(quiet.lastSetVolume, -1000);  // handed over as it is ...
  EXPECT_EQ(quiet.Volume(), 0);           // ... and clamped by the buffer
  EXPECT_EQ(other.lastSetVolume, 0);      // never touched
  EXPECT_EQ(other.Volume(), 5000);

  // Unknown categories are refused, not indexed.
  EXPECT_FALSE(manager->SetVolume(12, 5000));
  EXPECT_FALSE(manager->GetVolume(40, &v));
  EXPECT_EQ(manager->Viewer(12), nullptr);
  // The calls above refuse by return value, but this one must end the process. EXPECT_DEATH runs
  // it in a child process, so the test itself goes on.
  EXPECT_DEATH(manager->SetAudibleVolumeLimit(12, 100), "");
}

TEST_F(SndManagerTest, VolumeScales) {
  EXPECT_FLOAT_EQ(manager->VolumeToLinearMultiplier(10000), 1.0f);
  EXPECT_EQ(manager->VolumeToLinearMultiplier(0), 0.0f);
  // The curve is exponential: half volume gives about 0.316, not 0.5, while volume 0 must give
  // exact silence.
  EXPECT_FLOAT_EQ(manager->VolumeToLinearMultiplier(5000), static_cast<float>(std::pow(10.0, -0.5)));

  FakeMixer mixer;
  ZVMixer_Install(&mixer);
  {
    // The inner scope destroys both managers while the mixer is still installed; it is removed
    // only afterwards.
    ZVLinuxSndManager linuxManager;
    ZVNULLSndManager silent;
    // The qualified calls switch off virtual dispatch. The silent manager's own overrides use the
    // upper half of the volume scale: 50 of 0..100 gives 5000 + 5000 * 50 / 100 = 7500, and
    // volumes of 5000 or less map back to the low end.
    ZVSndManager* base = &silent;  // the portable formulas, called past the overrides
    struct Case {
      const char* name;
      std::function<int32_t()> f;
      int32_t expect;
    } cases[] = {
        {"portable to volume", [&] { return base->ZVSndManager::LinearRangeToVolume(50, 0, 100); }, 5000},
        {"portable to volume, low 20", [&] { return base->ZVSndManager::LinearRangeToVolume(70, 20, 120); }, 5000},
        {"portable to range", [&] { return base->ZVSndManager::VolumeToLinearRange(5000, 0, 100); }, 50},
        {"portable to range, low 20", [&] { return base->ZVSndManager::VolumeToLinearRange(5000, 20, 120); }, 70},
        {"mixer to volume", [&] { return linuxManager.LinearRangeToVolume(25, 0, 100); }, 2500},
        {"mixer to volume, low 20", [&] { return linuxManager.LinearRangeToVolume(45, 20, 120); }, 2500},
        {"mixer to range", [&] { return linuxManager.VolumeToLinearRange(2500, 0, 100); }, 25},
        {"mixer to range, low 20", [&] { return linuxManager.VolumeToLinearRange(2500, 20, 120); }, 45},
        {"silent to volume", [&] { return silent.LinearRangeToVolume(50, 0, 100); }, 7500},
        {"silent to range", [&] { return silent.VolumeToLinearRange(7500, 0, 100); }, 50},
        {"silent, half volume is the bottom", [&] { return silent.VolumeToLinearRange(5000, 0, 100); }, 0},
        {"silent, below half", [&] { return silent.VolumeToLinearRange(1200, 0, 100); }, 0},
        {"silent to volume, low 20", [&] { return silent.LinearRangeToVolume(70, 20, 120); }, 7500},
        {"silent to range, low 20", [&] { return silent.VolumeToLinearRange(7500, 20, 120); }, 70},
        {"silent, below half, low 20", [&] { return silent.VolumeToLinearRange(4000, 20, 120); }, 20},
        {"empty range stays defined", [&] { return silent.VolumeToLinearRange(9000, 5, 5); }, 5},
    };
    for (const Case& c : cases) EXPECT_EQ(c.f(), c.expect) << c.name;
  }
  ZVMixer_Install(nullptr);
}

TEST_F(SndManagerTest, CategoryPlayLimitStopsTheLowestPriorityNotAboveTheNewSound) {
  manager->SetPlayLimit(1, 2);
  FakeSndBuffer& low = Add(1, 5000, 3);
  FakeSndBuffer& high = Add(1, 5000, 4);
  // Two playing sounds already fill the limit of 2, so the new sound of priority 5 needs one to
  // give way, and 3 goes before 4.
  EXPECT_TRUE(manager->CheckPlayLimit(5, 1));
  EXPECT_EQ(low.stops, 1);
  EXPECT_EQ(high.stops, 0);

  // The first check cleared this flag through Stop; setting it again refills the category. With
  // priorities 7 and 6 above the new 5, nothing may be stopped, so the total stays at 1.
  low.playing = true;
  low.SetPriority(7);
  high.SetPriority(6);
  EXPECT_FALSE(manager->CheckPlayLimit(5, 1));  // both matter more
  EXPECT_EQ(Stopped(), 1);
}

TEST_F(SndManagerTest, TotalPlayLimitAllowsItsOwnCount) {
  // Sixteen sounds spread over categories, none at its category's limit.
  for (int i = 0; i < 16; ++i) Add(static_cast<uint32_t>(i % 8), 5000, i == 9 ? 1 : 3);
  // Two sounds in each of eight categories make sixteen playing, which still passes without a
  // stop. A seventeenth tips the total over, and buffers[9] is the one given priority 1.
  EXPECT_TRUE(manager->CheckPlayLimit(5, 1));
  EXPECT_EQ(Stopped(), 0);

  FakeSndBuffer& seventeenth = Add(2, 5000, 3);
  EXPECT_TRUE(manager->CheckPlayLimit(5, 1));
  EXPECT_EQ(Stopped(), 1);
  EXPECT_EQ(buffers[9]->stops, 1);  // the lowest priority gives way
  EXPECT_EQ(seventeenth.stops, 0);
}

TEST_F(SndManagerTest, StopLowerPriorityPrefersTheRequestedCategoryAmongEquals) {
  struct Case {
    uint32_t secondCategory;
    int32_t secondVolume;
    int stoppedIndex;
  } cases[] = {
      {7, 1000, 0},  // the second is quieter but of another category: the first stays the victim
      {4, 3000, 1},  // same category, no louder: the later one wins the tie
      {4, 3001, 0},  // same category but louder
  };
  for (const Case& c : cases) {
    // Destroying the old buffers also takes them off the manager's list, so each case starts empty
    // and the indices begin at 0 again.
    buffers.clear();
    Add(4, 3000, 2);
    Add(c.secondCategory, c.secondVolume, 2);
    Add(4, 0, 9);  // above the new sound's priority: never chosen
    // The first two buffers share priority 2, below the new 5, so category and volume decide
    // between them.
    EXPECT_TRUE(manager->StopLowerPriority(5, 4));
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(buffers[i]->stops, i == c.stoppedIndex ? 1 : 0) << c.secondCategory << "/" << c.secondVolume;
  }
}

// Volume falls with the squared distance: at 5 of radius 10 it is 10000 * (1 - 25 / 100) = 7500.
// Pan is linear in x, 1000 * 5 / 10 = 500. Beyond the radius both are 0.
TEST(SndViewTest, VolumeAndPanFromDistance) {
  ZVSndView view;
  view.flags = ZVSndView::kActive;
  view.SetRadius(10.0f);
  view.SetPos(0.0f, 0.0f, 0.0f);
  struct Case {
    gmVector3 at;
    float modifier;
    int32_t volume, pan;
  } cases[] = {
      {{5, 0, 0}, 0.0f, 7500, 500},  {{-10, 0, 0}, 0.0f, 0, -1000},
      {{11, 0, 0}, 0.0f, 0, 0},      {{0, 5, 0}, 0.0f, 7500, 0},  // only x pans
      {{10, 0, 0}, 2.0f, 5000, 500},                              // the modifier divides the distance
  };
  for (const Case& c : cases) {
    ZVSnd2DVolume v;
    // A sum of squares cannot be negative, so -1 would reveal a result that was not written.
    float squared = -1.0f;
    EXPECT_TRUE(view.Get2DVolume(&c.at, &v, &squared, c.modifier));
    EXPECT_EQ(v.volume, c.volume) << c.at[0] << "," << c.at[1];
    EXPECT_EQ(v.pan, c.pan) << c.at[0] << "," << c.at[1];
    // The reported value ignores the modifier: x = 10 with modifier 2 reports 100, while the
    // volume comes from 100 / 2 = 50, giving 5000.
    EXPECT_FLOAT_EQ(squared, c.at[0] * c.at[0] + c.at[1] * c.at[1]);
  }

  // Without kActive the call returns false, yet the result reads as full volume and centred pan.
  // The squared distance is optional, so null is passed here.
  view.flags = 0;
  ZVSnd2DVolume v;
  const gmVector3 p(5, 0, 0);
  EXPECT_FALSE(view.Get2DVolume(&p, &v, nullptr, 0.0f));
  EXPECT_EQ(v.volume, 10000);
  EXPECT_EQ(v.pan, 0);
}
