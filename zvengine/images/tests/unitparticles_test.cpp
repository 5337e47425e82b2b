// Unit image particles on the fakes: made from a description, shown as
// image parts, stepped on the game tick, placed at the parent's attachment
// vertex, released, destroyed, and their stored record.

#include "unitimgparticlesystem.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "bstream.h"
#include "gamesynctick.h"
#include "glrandom.h"
#include "log_capture.h"
#include "unitparticles_fake.h"
#include "zverror.h"

namespace {

// Shared set-up for the particle and record tests: game tick 1000, a fixed random seed and a new
// manager for each test. TearDown deletes the manager, and with it the systems it still owns,
// before the member fakes are destroyed.
class UnitParticlesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mSavedTick = gGameSyncTick;
    gGameSyncTick = 1000;
    // A fixed seed makes the spawn draws repeatable from test to test, whatever ran before.
    ZV3D_ParticleSystem::SharedRandom().Seed(5);
    gpParticleManager = new ZV3D_PS_Manager;
  }
  void TearDown() override {
    // The manager deletes the systems while the fakes still live.
    delete gpParticleManager;
    gpParticleManager = nullptr;
    // Tests switch these two globals on; clearing them here keeps one test's setting out of the
    // next.
    gUIMGParticle_HidePerformanceHogs = 0;
    gUIMGParticle_InvalidatePartOnly = 0;
    gGameSyncTick = mSavedTick;
  }

  // One game frame.
  static void Frame(UnitIMGParticleSystem* s) {
    // The tick moves first, because a system updated at an unchanged tick neither ages nor
    // animates its particles.
    gGameSyncTick += 50;
    s->Update(0);
  }

  // A fixture member outlives TearDown, so the unit, image and draw list are still there when the
  // manager deletes the systems.
  UnitParticleWorld w;
  uint32_t mSavedTick = 0;
};

TEST_F(UnitParticlesTest, MadeFromTheDescriptionAndSpawnsTheInitialCountAtFirst) {
  UnitIMGParticleSystem* s = w.Make();
  EXPECT_EQ(s->GetMaxParticles(), 8);
  // The slots hold particle objects of the derived type from the start, before any is alive; the
  // casts in later tests rely on it.
  for (int32_t i = 0; i < 8; ++i) EXPECT_NE(dynamic_cast<UnitIMGParticle*>(s->GetIndexedParticle(i)), nullptr) << i;
  ASSERT_EQ(gpParticleManager->GetSystemCount(), 1);
  EXPECT_EQ(gpParticleManager->GetSystem(0), s);
  EXPECT_TRUE(gpParticleManager->OwnsSystem(0));
  EXPECT_TRUE(s->IsFirstUpdate());
  EXPECT_EQ(s->GetProperties().emission.startTime, 1000u);  // a game tick
  EXPECT_EQ(s->GetNumParticles(), 0);
  Frame(s);
  EXPECT_EQ(s->GetNumParticles(), 3);
  EXPECT_FALSE(s->IsFirstUpdate());
  // The image has one part for each slot, 8 in all, not one for each of the 3 live particles.
  // Parts beyond the live ones carry no attachment.
  EXPECT_EQ(w.image.mPartCount, 8);
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(w.image.Part(i)->mpAttachment, s->GetIndexedParticle(i));
    EXPECT_EQ(w.image.Part(i)->mSet, 0x10u);
    EXPECT_EQ(w.image.Part(i)->mpIMAG, &w.picture);
  }
  EXPECT_EQ(w.image.Part(3)->mpAttachment, nullptr);
  Frame(s);
  EXPECT_EQ(s->GetNumParticles(), 3);  // no rate: nothing more
}

TEST_F(UnitParticlesTest, NegativeCapacityGivesNoSlotsAndALogLine) {
  LogCapture log;
  w.desc.mMaxParticleCount = -1;
  UnitIMGParticleSystem* s = w.Make();
  EXPECT_EQ(s->GetMaxParticles(), 0);
  EXPECT_NE(LogCapture::Text().find("capacity -1"), std::string::npos) << LogCapture::Text();
  Frame(s);
  EXPECT_EQ(s->GetNumParticles(), 0);
}

// Bit 0 of the part flags is the only difference between 0x1014 and 0x1015. It is set just when
// hiding is on and the system is marked as a hog; either condition alone leaves the part visible.
TEST_F(UnitParticlesTest, PartFlagsAndHiddenHogsThatStillSimulate) {
  const struct {
    int32_t hide;
    bool hog;
    uint16_t flags;
  } cases[] = {{0, false, 0x1014}, {1, false, 0x1014}, {0, true, 0x1014}, {1, true, 0x1015}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.hide << " " << c.hog);
    gUIMGParticle_HidePerformanceHogs = c.hide;
    w.desc.mProperties.emission.systemFlags = c.hog ? ZV3D_PS_EmissionProperties_t::kSystemPerformanceHog : 0;
    // A nonzero speed is what lets the position comparison show that a hidden particle still
    // moves.
    w.desc.mProperties.particle.speed = 20;
    UnitIMGParticleSystem* s = w.Make();
    Frame(s);
    const gmVector3 before = s->GetIndexedParticle(0)->position;
    // Counted after the spawning frame, so only redraws caused by the second frame matter.
    const int32_t unitRedraws = w.unit.invalidations;
    Frame(s);
    EXPECT_EQ(w.image.Part(0)->mFlags, c.flags);
    EXPECT_NE(s->GetIndexedParticle(0)->position, before);
    EXPECT_EQ(w.unit.invalidations > unitRedraws, !(c.hide && c.hog));
    delete s;
  }
}

// The particles are born at tick 1050. Fifty updates at that tick change nothing, two frames bring
// it to 1150 and step the animation once, and 1450 makes the age 400, past the lifetime of 300.
TEST_F(UnitParticlesTest, HeldTickNeitherAgesNorAnimates) {
  w.desc.mProperties.particle.lifetime = 300;
  UnitIMGParticleSystem* s = w.Make();
  Frame(s);
  ASSERT_EQ(s->GetNumParticles(), 3);
  for (int i = 0; i < 50; ++i) s->Update(0);
  EXPECT_EQ(s->GetNumParticles(), 3);
  EXPECT_EQ(w.image.Part(0)->mFrame, 0);
  Frame(s);
  Frame(s);  // 100 ms on: the first frame step
  EXPECT_EQ(w.image.Part(0)->mFrame, 1);
  gGameSyncTick += 300;
  s->Update(0);
  EXPECT_EQ(s->GetNumParticles(), 0);
}

TEST_F(UnitParticlesTest, FramesStepByTheFrameListDelay) {
  const struct {
    uint32_t set;
    uint32_t delay;
    int16_t frames[6];  // after each game frame of 50 ms
  } cases[] = {
      {0x10, 100, {0, 0, 1, 1, 2, 2}},  // the frame list's delay
      {0x20, 200, {0, 0, 0, 0, 1, 1}},  // the set's delay
      {0x30, 0, {0, 0, 0, 0, 0, 0}},    // one frame: never steps
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.set);
    UnitIMGParticleSystem* s = w.Make();
    // Chosen before the first frame, since the particles take their frame delay from the set when
    // they spawn.
    ASSERT_TRUE(s->SetDisplaySet(c.set));
    Frame(s);
    auto* p = static_cast<UnitIMGParticle*>(s->GetIndexedParticle(0));
    EXPECT_EQ(p->mFrameDelay, c.delay);
    // Each value is checked before the next frame runs, so entry i is the state i * 50 ms after
    // the spawn. With a delay of 100 the first step shows at entry 2, with 200 at entry 4.
    for (int16_t expected : c.frames) {
      EXPECT_EQ(w.image.Part(0)->mFrame, expected) << gGameSyncTick;
      Frame(s);
    }
    delete s;
  }
}

TEST_F(UnitParticlesTest, SeveralFrameListsAreDrawnFromTheSharedGenerator) {
  UnitIMGParticleSystem* s = w.Make();
  ASSERT_TRUE(s->SetDisplaySet(0x40));
  // A copy, so drawing from it leaves the shared generator alone. It replays the expected order
  // for each particle: four spawn draws, then one choice between the two frame lists. An extra or
  // missing draw would shift the results that follow.
  GLRandom check = ZV3D_ParticleSystem::SharedRandom();
  Frame(s);
  for (int32_t i = 0; i < 3; ++i) {
    for (int k = 0; k < 4; ++k) check.RandomKnuthN(0x7FFFFFFF);  // the spawn
    const int32_t list = check.RandomN(2);
    EXPECT_EQ(w.image.Part(i)->mFacingDir, list) << i;
    EXPECT_EQ(w.image.Part(i)->mDisplayDir, list) << i;
    EXPECT_EQ(static_cast<UnitIMGParticle*>(s->GetIndexedParticle(i))->mFrameDelay, 50u);
  }
}

TEST_F(UnitParticlesTest, UnknownDisplaySetIsRefusedAndTheOldOneStays) {
  UnitIMGParticleSystem* s = w.Make();
  EXPECT_EQ(s->GetDisplaySet(), 0x10u);
  EXPECT_FALSE(s->SetDisplaySet(0x99));
  EXPECT_EQ(s->GetDisplaySet(), 0x10u);
  // A set that exists is refused as well when its image fails to load, and again the current set
  // stays.
  w.image.loads = false;
  EXPECT_FALSE(s->SetDisplaySet(0x20));
  EXPECT_EQ(s->GetDisplaySet(), 0x10u);
}

// A lifespan of 2000 with 1999 ms gone is left to run out. At 2000, or when the lifespan is -1
// (endless), Release sets the lifespan to 0 and restarts the emission time at the current tick.
TEST_F(UnitParticlesTest, ReleaseEndsOnlyEndlessOrExhaustedEffects) {
  const struct {
    int32_t lifespan;
    uint32_t after;
    int32_t expected;
  } cases[] = {{2000, 500, 2000}, {2000, 1999, 2000}, {2000, 2000, 0}, {-1, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lifespan << " at " << c.after);
    // Earlier cases moved the tick, and the start time is taken when the system is made, so each
    // case goes back to 1000 first.
    gGameSyncTick = 1000;
    w.desc.mProperties.emission.lifespan = c.lifespan;
    UnitIMGParticleSystem* s = w.Make();
    gGameSyncTick += c.after;
    s->Release();
    EXPECT_EQ(s->GetProperties().emission.lifespan, c.expected);
    if (c.expected == 0) {
      EXPECT_EQ(s->GetProperties().emission.startTime, gGameSyncTick);
    }
    delete s;
  }
}

// A quarter turn takes vertex (1, 2, 3) to (-2, 1, 3), which added to the object at (5, 6, 7)
// gives (3, 7, 10). The emitter offset of 0.5 is not added on top: it counts only when no vertex
// is found.
TEST_F(UnitParticlesTest, EmitterSitsAtTheParentsAttachmentVertex) {
  w.unit.Object().mPos = netVec3(gmVector3(5, 6, 7));
  w.desc.mProperties.emission.emitterPosition.assign(0.5f, 0, 0);
  const struct {
    uint32_t attachment;
    gmVector3 pos;
  } cases[] = {
      {3, {5 - 2, 6 + 1, 7 + 3}},  // vertex (1, 2, 3) turned a quarter
      {0, {5.5f, 6, 7}},           // none: the emitter offset
      {9, {5.5f, 6, 7}},           // not on the object: the emitter offset
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.attachment);
    UnitIMGParticleSystem* s = w.Make();
    s->SetAttachmentID(c.attachment);
    EXPECT_EQ(s->GetPos(), c.pos);
    delete s;
  }
  w.unit.Object().mParentID = 0;  // no parent: the emitter offset whatever the identifier
  UnitIMGParticleSystem* s = w.Make();
  s->SetAttachmentID(3);
  EXPECT_EQ(s->GetPos(), gmVector3(5.5f, 6, 7));
}

TEST_F(UnitParticlesTest, DestructionDetachesAndMarksADeadUnit) {
  for (bool dead : {false, true}) {
    SCOPED_TRACE(dead);
    w.unit.dead = dead;
    w.unit.removalMarks = 0;
    w.image.detaches = 0;
    // Emission is over at once, yet the initial particles still spawn in the first frame. The
    // system ends when they die: 200 ms on is past their lifetime of 100.
    w.desc.mProperties.emission.lifespan = 0;
    w.desc.mProperties.particle.lifetime = 100;
    UnitIMGParticleSystem* s = w.Make();
    Frame(s);
    EXPECT_EQ(w.image.Part(0)->mpAttachment, s->GetIndexedParticle(0));
    gGameSyncTick += 200;
    gpParticleManager->Update();  // ended: the manager deletes it
    EXPECT_EQ(gpParticleManager->GetSystemCount(), 0);
    EXPECT_EQ(w.image.detaches, 1);
    EXPECT_EQ(w.unit.removalMarks, dead ? 1 : 0);
    EXPECT_EQ(w.image.mpParticleSystem, nullptr);
    EXPECT_EQ(w.image.Part(0)->mpAttachment, nullptr);
  }
}

// One call is expected for each of the 3 live particles, in slot order 2, 1, 0. With part-only
// invalidation on, a further frame must not redraw the whole unit.
TEST_F(UnitParticlesTest, LevelDrawListHearsOfEachMovedPart) {
  UnitIMGParticleSystem* s = w.Make();
  Frame(s);
  const std::vector<DrawListCall>& calls = w.drawList->calls;
  ASSERT_EQ(calls.size(), 3u);
  for (const auto& c : calls) EXPECT_EQ(c, (DrawListCall{"UpdatePart", &w.unit, c.part}));
  EXPECT_EQ(calls[0].part, 2);  // from the last slot down
  EXPECT_EQ(calls[2].part, 0);
  gUIMGParticle_InvalidatePartOnly = 1;
  const int32_t unitRedraws = w.unit.invalidations;
  Frame(s);
  EXPECT_EQ(w.unit.invalidations, unitRedraws);
}

// ---------------------------------------------------------------- stored record

std::string Write(UnitIMGParticleSystem& s) {
  std::ostringstream os;
  obstream out(os);
  EXPECT_TRUE(s.Serialize(out));
  return os.str();
}

struct Read {
  std::unique_ptr<UnitIMGParticleSystem> system;
  int32_t error;
};
// Builds a system from the bytes and returns it even after an error, so that a test can look at
// what a refused record left behind.
Read ReadRecord(const std::string& bytes, UnitIMG* image) {
  ZVMemReadBuf buffer(bytes.data(), bytes.size());
  std::istream stream(&buffer);
  ibstream in(stream);
  auto s = std::make_unique<UnitIMGParticleSystem>(in, image, 0);
  // A system read without error is registered with the manager. It is taken out here because the
  // unique_ptr owns it, and two owners would delete it twice.
  if (in.GetError() == 0) gpParticleManager->RemoveSystem(s.get());
  return {std::move(s), in.GetError()};
}

// Overwrites four bytes, lowest first: 4 becomes 04 00 00 00. The unsigned cast keeps the shifts
// well defined for negative values, so -1 becomes four FF bytes.
void PutLong(std::string& bytes, size_t at, int32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(static_cast<uint32_t>(v) >> (8 * i));
}

// Offsets in the record: version word, then the system state.
constexpr size_t kLiveCount = 4 + 64;
// Byte 72, right after the live count at byte 68.
constexpr size_t kMaxCount = 4 + 68;

// Writes a record from one unit and reads it into a second one, so what the reader attaches can be
// told apart from the original's parts. The original stays alive in the manager for comparison.
class UnitRecordTest : public UnitParticlesTest {
 protected:
  // Two parts, one particle alive, set 0x20, attachment "ARM1".
  std::string Record() {
    // The capacity equals the two parts of the second unit's image. One slot stays dead, so the
    // record covers both a live and a dead particle.
    w.desc.mMaxParticleCount = 2;
    w.desc.mInitialParticleCount = 1;
    w.desc.mProperties.particle.speed = 3;
    UnitIMGParticleSystem* s = w.Make();
    s->SetDisplaySet(0x20);
    s->SetAttachmentID(ZVMakeID("ARM1"));
    Frame(s);
    // A second frame moves the particle away from its spawn state, so a position left at its
    // starting value would not match.
    Frame(s);
    original = s;
    return Write(*s);
  }
  // A second unit with the same description whose image has two parts.
  void SecondUnit() {
    other.Object().mpDesc = &w.descData;
    other.mpUnitIMG = &otherImage;
    otherImage.mpUnit = &other;
    otherImage.mpIMAG = &w.picture;
    otherImage.ResizePartList(2);
  }

  UnitIMGParticleSystem* original = nullptr;
  FakeUnit other;
  FakeUnitIMG otherImage;
};

TEST_F(UnitRecordTest, WrittenAndReadBack) {
  const std::string bytes = Record();
  EXPECT_EQ(bytes.size(), 256u);
  SecondUnit();
  Read r = ReadRecord(bytes, &otherImage);
  ASSERT_EQ(r.error, 0);
  UnitIMGParticleSystem& s = *r.system;
  EXPECT_EQ(s.GetDisplaySet(), 0x20u);
  EXPECT_EQ(s.GetAttachmentID(), ZVMakeID("ARM1"));
  EXPECT_EQ(s.GetUnitIMG(), &otherImage);
  EXPECT_EQ(s.GetMaxParticles(), 2);
  EXPECT_EQ(s.GetNumParticles(), 1);
  auto* a = static_cast<UnitIMGParticle*>(original->GetIndexedParticle(0));
  auto* b = static_cast<UnitIMGParticle*>(s.GetIndexedParticle(0));
  // Compared for exact equality, as the stored values must come back unchanged.
  EXPECT_EQ(b->position, a->position);
  EXPECT_EQ(b->velocity, a->velocity);
  EXPECT_EQ(b->birth, a->birth);
  EXPECT_EQ(b->mLastFrameTick, a->mLastFrameTick);
  // Matches the delay of set 0x20, which the particle had when it was written.
  EXPECT_EQ(b->mFrameDelay, 200u);
  EXPECT_FALSE(s.IsParticleAlive(1));
  EXPECT_EQ(otherImage.Part(0)->mpAttachment, b);
  EXPECT_EQ(otherImage.Part(0)->mFlags & 0xF000, 0x1000u);
  EXPECT_EQ(otherImage.Part(1)->mpAttachment, nullptr);
  // Writing the restored system again must give the same 256 bytes, which also covers fields not
  // compared one by one above.
  EXPECT_EQ(Write(s), bytes);
}

TEST_F(UnitRecordTest, UnknownVersionIsLoggedAndRefused) {
  std::string bytes = Record();
  PutLong(bytes, 0, 4);
  SecondUnit();
  LogCapture log;
  Read r = ReadRecord(bytes, &otherImage);
  EXPECT_EQ(r.error, 1);
  EXPECT_NE(LogCapture::Text().find("Trying to unserialize an unknown UnitIMGParticleSystem, version 4"),
            std::string::npos)
      << LogCapture::Text();
  // A refused system is not registered, so ReadRecord has nothing to take out of the manager.
  EXPECT_EQ(gpParticleManager->GetSystemCount(), 1);  // only the original
}

// The description allows 2 particles. The values lie below zero, just above the capacity and far
// beyond it; each must be refused with no slots made, so a damaged count never sets the size.
TEST_F(UnitRecordTest, MaxCountOutsideTheCapacityIsRefused) {
  const std::string good = Record();
  SecondUnit();
  for (int32_t max : {-1, 3, 0x40000000}) {
    SCOPED_TRACE(max);
    std::string bytes = good;
    PutLong(bytes, kMaxCount, max);
    Read r = ReadRecord(bytes, &otherImage);
    EXPECT_EQ(r.error, 1);
    EXPECT_EQ(r.system->GetMaxParticles(), 0);
  }
}

// The live count in the record is not believed: one particle is stored alive, so the result is 1
// whether the field says 0, 2, -5 or 1000.
TEST_F(UnitRecordTest, StoredLiveCountIsRecounted) {
  const std::string good = Record();
  SecondUnit();
  for (int32_t live : {0, 2, -5, 1000}) {
    SCOPED_TRACE(live);
    std::string bytes = good;
    PutLong(bytes, kLiveCount, live);
    Read r = ReadRecord(bytes, &otherImage);
    ASSERT_EQ(r.error, 0);
    EXPECT_EQ(r.system->GetNumParticles(), 1);
  }
}

// Only 200 of the 256 bytes are there. Reading reports an error, but each slot within the reported
// capacity must still hold a particle object, so code that walks the slots meets no null.
TEST_F(UnitRecordTest, ShortRecordLeavesNoSlotEmpty) {
  const std::string good = Record();
  SecondUnit();
  Read r = ReadRecord(good.substr(0, 200), &otherImage);
  EXPECT_NE(r.error, 0);
  for (int32_t i = 0; i < r.system->GetMaxParticles(); ++i) EXPECT_NE(r.system->GetIndexedParticle(i), nullptr);
}

}  // namespace
