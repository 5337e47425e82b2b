// Particle systems on the millisecond clock: emission, ageing, the ramps,
// the order of the random draws, the manager and the stored state.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bstream.h"
#include "glrandom.h"
#include "zv3dparticles.h"
#include "zvclock.h"

namespace {

using Emission = ZV3D_PS_EmissionProperties_t;

// Checks particle systems and their manager against a test clock and a seeded shared generator, so
// that times, counts and random draws come out the same on each run. Props and Make supply a
// quiet, long-lived system, and each test changes just the properties it is about. Time moves in
// two ways: a nonzero step given to Update, or a moved test clock followed by Update(0). The
// stored-state tests write a system to bytes, cut or patch them where needed, and read them into a
// second system.
class ParticlesTest : public ::testing::Test {
 protected:
  // Clock and generator are shared by the whole process, so without this reset a test's results
  // would depend on the tests run before it.
  void SetUp() override {
    ZVMilliTick_SetTestTime(0);
    ZV3D_ParticleSystem::SharedRandom().Seed(1234);
  }
  void TearDown() override { ZVMilliTick_UseRealTime(); }

  // Defaults with an endless lifespan, 10 s particles, no emission and a
  // box of 100 around the emitter (a particle sent along the horizon dips
  // just below z = 0 and would leave the default box at once).
  static ZV3D_PS_Properties_t Props() {
    ZV3D_PS_Properties_t p = ZV3D_PS_Properties_t::Defaults();
    p.boundingBox.min.assign(-100, -100, -100);
    p.boundingBox.max.assign(100, 100, 100);
    p.emission.lifespan = -1;
    p.particle.lifetime = 10000;
    return p;
  }
  static std::unique_ptr<ZV3D_ParticleSystem> Make(int32_t slots, const ZV3D_PS_Properties_t& p) {
    auto s = std::make_unique<ZV3D_ParticleSystem>(static_cast<uint32_t>(slots), true);
    s->SetProperties(&p);
    return s;
  }
};

// The state of a generator after n more draws.
uint32_t StateAfter(GLRandom g, int n) {
  while (n-- > 0) g.RandomKnuthN(0x7FFFFFFF);
  // The generator came in by value, so the caller's own does not advance and can still be
  // compared.
  return g.mState;
}

// A system that notes its own deletion.
class NotingSystem : public ZV3D_ParticleSystem {
 public:
  // The flag is written from the destructor, so it must outlive the system; the tests declare
  // their flags before the manager that may delete it.
  NotingSystem(bool* deleted) : ZV3D_ParticleSystem(2, true), mDeleted(deleted) {}
  ~NotingSystem() override { *mDeleted = true; }

 private:
  bool* mDeleted;
};

// ---------------------------------------------------------------- emission

TEST_F(ParticlesTest, RateTenEmitsEverySecondUpdateAndKeepsTheRemainder) {
  ZV3D_PS_Properties_t p = Props();
  // Ten a second over 0.05 s is half a particle per update: the second update reaches 1.0, spawns
  // one and leaves 0.
  p.emission.rate = 10;
  auto s = Make(8, p);
  const struct {
    int32_t live;
    float accumulator;
  } steps[] = {{0, 0.5f}, {1, 0.0f}, {1, 0.5f}, {2, 0.0f}, {2, 0.5f}, {3, 0.0f}};
  for (const auto& step : steps) {
    s->Update(0.05f);
    EXPECT_EQ(s->GetNumParticles(), step.live);
    EXPECT_NEAR(s->GetAccumulator(), step.accumulator, 1e-5f);
  }
}

TEST_F(ParticlesTest, SpawnLooksAtEachSlotOnceAndSkipsLiveOnes) {
  auto s = Make(4, Props());
  s->SpawnParticles(2);
  EXPECT_EQ(s->GetNumParticles(), 2);
  EXPECT_EQ(s->GetSpawnCursor(), 2);
  s->SpawnParticles(5);  // two free slots left
  EXPECT_EQ(s->GetNumParticles(), 4);
  const GLRandom before = ZV3D_ParticleSystem::SharedRandom();
  const int32_t cursor = s->GetSpawnCursor();
  // All four slots are taken, so the search passes each once, ends where it began and spawns
  // nothing. The unchanged generator state shows that random numbers are drawn only for a particle
  // that gets a slot.
  s->SpawnParticles(3);
  EXPECT_EQ(s->GetNumParticles(), 4);
  EXPECT_EQ(s->GetSpawnCursor(), cursor);  // went round once
  EXPECT_EQ(ZV3D_ParticleSystem::SharedRandom().mState, before.mState);
}

TEST_F(ParticlesTest, GivenStepIsTheElapsedTimeWhateverTheClock) {
  for (uint32_t ms : {0u, 1000u, 123456u}) {
    SCOPED_TRACE(ms);
    ZVMilliTick_SetTestTime(ms);
    auto s = Make(2, Props());
    ZVMilliTick_AdvanceTestTime(700);
    // The 700 ms on the clock must not count here, nor turn up later: the next update sees only
    // the smallest step, so this one has already caught up with the clock.
    s->Update(0.02f);
    EXPECT_NEAR(s->GetElapsedTime(), 0.02f, 2e-5f);
    s->Update(0);  // the clock stands: the smallest step
    EXPECT_FLOAT_EQ(s->GetElapsedTime(), 0.00001f);
  }
}

TEST_F(ParticlesTest, HugeOrBrokenRatesFillTheSlotsAndNoMore) {
  const struct {
    float rate;
    // A rate of 200 is worth 10 particles in one 0.05 s update, twice the five slots; the infinite
    // and 1e30 rates must end the same way, and NaN must emit nothing.
    int32_t live;
  } cases[] = {{1e30f, 5}, {std::numeric_limits<float>::infinity(), 5}, {std::nanf(""), 0}, {200, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rate);
    ZV3D_PS_Properties_t p = Props();
    p.emission.rate = c.rate;
    auto s = Make(5, p);
    s->Update(0.05f);
    s->Update(0.05f);
    EXPECT_EQ(s->GetNumParticles(), c.live);
    // An infinity or NaN left in the accumulator would carry over into each later update.
    EXPECT_TRUE(std::isfinite(s->GetAccumulator()));
  }
}

// ---------------------------------------------------------------- ageing

TEST_F(ParticlesTest, ParticleLeavingTheBoxDiesWithLifeLeft) {
  ZV3D_PS_Properties_t p = Props();
  p.particle.speed = 4000;  // flags 5: along the horizon
  auto s = Make(1, p);
  s->SpawnParticles(1);
  // 4000 a second for 0.05 s is 200 units, past the box's 100. The box is tested before the move,
  // so the particle is outside yet alive until the next update.
  s->Update(0.05f);  // inside at first, then moved 200 out
  ASSERT_TRUE(s->IsParticleAlive(0));
  EXPECT_TRUE(s->IsPointOutsideBoundingBox(s->GetIndexedParticle(0)->position));
  s->Update(0.05f);
  EXPECT_FALSE(s->IsParticleAlive(0));
  EXPECT_EQ(s->GetNumParticles(), 0);
  EXPECT_EQ(s->GetIndexedParticle(0)->position, gmVector3());
}

TEST_F(ParticlesTest, LifespanZeroStopsEmittingAndEndsOneLifetimeLater) {
  ZVMilliTick_SetTestTime(5000);
  ZV3D_PS_Properties_t p = Props();
  p.emission.lifespan = 0;
  // Worth 50 particles in the update below, so a count of 0 can only mean that emission has
  // stopped. SpawnParticles called directly still works.
  p.emission.rate = 1000;
  p.particle.lifetime = 500;
  auto s = Make(4, p);
  s->Update(0.05f);
  EXPECT_EQ(s->GetNumParticles(), 0);
  s->SpawnParticles(2);
  ZVMilliTick_SetTestTime(5400);
  s->Update(0);
  EXPECT_EQ(s->GetNumParticles(), 2);
  // The system started at 5000 with lifespan 0 and particles of 500 ms, so its end is 5500. That
  // millisecond still counts as active; 5501 does not.
  ZVMilliTick_SetTestTime(5500);
  EXPECT_TRUE(s->IsSystemActive());
  ZVMilliTick_SetTestTime(5501);
  EXPECT_FALSE(s->IsSystemActive());
  s->Update(0);
  EXPECT_EQ(s->GetNumParticles(), 0);
}

TEST_F(ParticlesTest, PausedSystemStandsAndThenSeesThePauseAsElapsed) {
  ZV3D_PS_Properties_t p = Props();
  p.particle.speed = 10;
  p.emission.rate = 1;  // never reaches a whole particle here
  auto s = Make(4, p);
  s->SpawnParticles(1);
  s->Update(0);
  const gmVector3 before = s->GetIndexedParticle(0)->position;
  const float accumulator = s->GetAccumulator();
  s->SetPausedState(true);
  ZVMilliTick_AdvanceTestTime(300);
  // While paused, an update moves nothing, emits nothing and leaves the previous time where it
  // was. The first update after the pause therefore sees all 300 ms and moves the particle 10 *
  // 0.3 = 3 units.
  s->Update(0);
  EXPECT_EQ(s->GetIndexedParticle(0)->position, before);
  EXPECT_EQ(s->GetAccumulator(), accumulator);
  s->SetPausedState(false);
  s->Update(0);
  EXPECT_NEAR(s->GetElapsedTime(), 0.3f, 1e-5f);
  EXPECT_NEAR(distance(s->GetIndexedParticle(0)->position, before), 3.0f, 1e-4f);
}

TEST_F(ParticlesTest, ManagerDeletesEndedSystemsItOwnsAndDropsTheOthers) {
  bool ownedGone = false, otherGone = false, livingGone = false;
  ZV3D_PS_Manager manager;
  auto* owned = new NotingSystem(&ownedGone);
  NotingSystem other(&otherGone);
  auto* living = new NotingSystem(&livingGone);
  ZV3D_PS_Properties_t ending = Props();
  ending.emission.lifespan = 0;
  // With lifespan and lifetime both 0 the system ends at its start time, but that millisecond
  // still counts as active. The first manager update at 0 keeps all three; one millisecond later
  // two of them go.
  ending.particle.lifetime = 0;
  owned->SetProperties(&ending);
  other.SetProperties(&ending);
  const ZV3D_PS_Properties_t endless = Props();
  living->SetProperties(&endless);
  manager.AddNewSystem(owned, true);
  manager.AddNewSystem(&other, false);
  manager.AddNewSystem(living, true);
  manager.Update();
  EXPECT_EQ(manager.GetSystemCount(), 3);  // the clock has not moved
  ZVMilliTick_AdvanceTestTime(1);
  manager.Update();
  EXPECT_TRUE(ownedGone);
  EXPECT_FALSE(otherGone);
  // This system is a local object, so the manager may only let go of it. The back pointer must be
  // cleared, as the system lives on without the manager.
  EXPECT_EQ(other.GetManager(), nullptr);
  ASSERT_EQ(manager.GetSystemCount(), 1);
  EXPECT_EQ(manager.GetSystem(0), living);
  EXPECT_FALSE(livingGone);
}

TEST_F(ParticlesTest, DeletingTheManagerDeletesOwnedSystemsAndFreesTheOthers) {
  bool ownedGone = false, otherGone = false;
  // Declared outside the block so that it outlives the manager and can be examined afterwards.
  NotingSystem other(&otherGone);
  {
    auto manager = std::make_unique<ZV3D_PS_Manager>();
    manager->AddNewSystem(new NotingSystem(&ownedGone), true);
    manager->AddNewSystem(&other, false);
    // Null makes the manager create the system itself. It then owns it even though the argument
    // says false, as nobody else holds a pointer to delete.
    manager->AddNewSystem(nullptr, false);  // a default system, owned
    EXPECT_TRUE(manager->OwnsSystem(2));
    EXPECT_EQ(manager->GetSystem(2)->GetMaxParticles(), 2000);
  }
  EXPECT_TRUE(ownedGone);
  EXPECT_FALSE(otherGone);
  EXPECT_EQ(other.GetManager(), nullptr);
}

TEST_F(ParticlesTest, SystemDeletedWhileListedLeavesTheList) {
  ZV3D_PS_Manager manager;
  auto* s = new ZV3D_ParticleSystem(1, true);
  manager.AddNewSystem(s, false);
  // The system takes itself off the manager's list as it is destroyed; the update below would
  // otherwise run on a deleted object.
  delete s;
  EXPECT_EQ(manager.GetSystemCount(), 0);
  manager.Update();
}

TEST_F(ParticlesTest, LastSystemPropertiesOnlyWhileItsIndexIsInTheList) {
  ZV3D_PS_Manager manager;
  EXPECT_EQ(manager.GetLastSystemProperties(), nullptr);
  ZV3D_ParticleSystem a(1, true), b(1, true);
  manager.AddNewSystem(&a, false);
  manager.AddNewSystem(&b, false);
  EXPECT_EQ(manager.GetLastSystemProperties(), &b.GetProperties());
  // The manager remembers the index of the last system added, here 1. Removing the first moves the
  // other down to index 0, so index 1 is past the end and the answer is null although that system
  // is still listed.
  manager.RemoveSystem(&a);
  EXPECT_EQ(manager.GetLastSystemProperties(), nullptr);
  manager.RemoveSystem(&b);
}

// ---------------------------------------------------------------- properties

TEST_F(ParticlesTest, DefaultsAndClamps) {
  const ZV3D_PS_Properties_t& d = ZV3D_PS_Properties_t::Defaults();
  EXPECT_EQ(d.emission.shapeFlags, 5u);
  EXPECT_EQ(d.emission.emissionDirection, gmVector3(0, 0, 1));
  EXPECT_EQ(d.particle.middleColour, gmVector4(0, 0, 0, 1));
  EXPECT_EQ(d.particle.startColour, gmVector4());
  EXPECT_EQ(d.particle.alphaRampOut, 1.0f);
  EXPECT_EQ(d.particle.startSize + d.particle.middleSize + d.particle.endSize + d.particle.scale, 4.0f);

  // The out-of-range values below are meant to be corrected by SetProperties, so the results are
  // read from the system's own copy and not from this one.
  ZV3D_PS_Properties_t p;  // all zero, the box too
  p.emission.spread = 120;
  p.emission.radiusVariance = -1;
  p.particle.scaleVariance = 2;
  p.particle.alphaRampIn = 1.5f;
  p.particle.lifetime = 1500;
  auto s = Make(1, p);
  const ZV3D_PS_Properties_t& q = s->GetProperties();
  EXPECT_EQ(q.boundingBox.min, gmVector3(-10, -10, 0));
  EXPECT_EQ(q.boundingBox.max, gmVector3(10, 10, 10));
  // The radius is half the box's diagonal: half sides 10, 10 and 5 give sqrt(100 + 100 + 25) = 15.
  EXPECT_NEAR(q.boxRadius, std::sqrt(200.0f + 25.0f), 1e-4f);
  EXPECT_EQ(q.emission.spread, 90.0f);
  EXPECT_EQ(q.emission.radiusVariance, 0.0f);
  EXPECT_EQ(q.particle.scaleVariance, 1.0f);
  EXPECT_EQ(q.particle.alphaRampIn, 1.0f);
  EXPECT_FLOAT_EQ(q.particle.lifetimeSeconds, 1.5f);
  // Active time is the lifespan, here 0, plus one particle lifetime of 1500 ms.
  EXPECT_EQ(q.emission.activeTime, 1500);
}

TEST_F(ParticlesTest, ColourAlphaAndSizeFollowTheirRamps) {
  ZVMilliTick_SetTestTime(10000);
  ZV3D_PS_Properties_t p = Props();
  ZV3D_PS_ParticleProperties_t& pp = p.particle;
  pp.lifetime = 1000;
  pp.startColour.assign(1, 0, 0, 0.2f);
  pp.middleColour.assign(0, 1, 0, 1);
  pp.endColour.assign(0, 0, 1, 0);
  pp.alphaRampIn = 0.2f, pp.alphaRampOut = 0.3f;
  pp.startSize = 2, pp.middleSize = 4, pp.endSize = 8;
  pp.sizeRampIn = 0.1f, pp.sizeRampOut = 0.4f;
  pp.scale = 0.5f;
  auto s = Make(1, p);
  // Brings the system's time up to the test clock before the spawn, so that the birth falls
  // exactly at 10 s.
  s->Update(0);
  s->SpawnParticles(1);
  const ZV3D_PS_Particle* particle = s->GetIndexedParticle(0);
  // Birth 10 s, life 1 s: size in ends at 0.1, alpha in at 0.2, the middle
  // at 0.5, alpha out starts at 0.7, size out at 0.6.
  const struct {
    uint32_t ms;
    gmVector4 colour;
    float size;
  } times[] = {
      {0, {1, 0, 0, 0.2f}, 2},           {100, {0.8f, 0.2f, 0, 0.6f}, 4}, {200, {0.6f, 0.4f, 0, 1}, 4},
      {500, {0, 1, 0, 1}, 4},            {700, {0, 0.6f, 0.4f, 1}, 5},    {800, {0, 0.4f, 0.6f, 2 / 3.0f}, 6},
      {990, {0, 0.02f, 0.98f, 0.1f / 3}, 7.9f},
  };
  // At 700 ms the colour is (0.7 - 0.5) / 0.5 = 0.4 of the way from middle to end, alpha is still
  // 1, and size is (0.7 - 0.6) / 0.4 = 0.25 of the way from 4 to 8, which is 5. The scale of 0.5
  // then halves it.
  for (const auto& t : times) {
    SCOPED_TRACE(t.ms);
    ZVMilliTick_SetTestTime(10000 + t.ms);
    s->Update(0);
    ASSERT_TRUE(particle->IsAlive());
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(particle->colour[i], t.colour[i], 1e-4f) << i;
    EXPECT_NEAR(particle->size, t.size * 0.5f, 1e-4f);
  }
  ZVMilliTick_SetTestTime(11001);
  s->Update(0);
  EXPECT_FALSE(particle->IsAlive());
}

TEST_F(ParticlesTest, SpinTurnsOnlyBetweenItsRamps) {
  ZVMilliTick_SetTestTime(20000);
  ZV3D_PS_Properties_t p = Props();
  p.particle.lifetime = 1000;
  p.particle.spin = 0.5f;  // half a turn a second
  p.particle.spinRampIn = 0.25f, p.particle.spinRampOut = 0.25f;
  auto s = Make(1, p);
  s->Update(0);
  s->SpawnParticles(1);
  const struct {
    uint32_t ms;
    float angle;
  } times[] = {{200, 0}, {300, 0.1f * 3.1415927f}, {700, 0.5f * 3.1415927f}, {900, 0.5f * 3.1415927f}};
  // Half a turn a second is pi radians a second, applied from 250 to 750 ms. The update at 300
  // counts its whole 0.1 s step although half of it lay inside the ramp, so the test depends on
  // these exact update times. At 900 the angle stands still.
  for (const auto& t : times) {
    ZVMilliTick_SetTestTime(20000 + t.ms);
    s->Update(0);
    EXPECT_NEAR(s->GetIndexedParticle(0)->spinAngle, t.angle, 1e-4f) << t.ms;
  }
}

// ---------------------------------------------------------------- random draws

TEST_F(ParticlesTest, SpawnDrawsByShapeAndEachLiveParticleFivePerUpdate) {
  const struct {
    uint32_t flags;
    int draws;
  } cases[] = {{5, 4}, {9, 5}, {0xA, 6}, {6, 6}, {2, 5}, {0, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flags);
    ZV3D_PS_Properties_t p = Props();
    p.emission.shapeFlags = c.flags;
    p.emission.radius = 2;
    p.emission.spread = 30;
    auto s = Make(3, p);
    GLRandom& shared = ZV3D_ParticleSystem::SharedRandom();
    const GLRandom before = shared;
    s->SpawnParticles(3);
    // Three particles with flags 0xA take 3 * 6 = 18 draws. The number is part of the behaviour:
    // one draw more or less shifts each later random value from the shared generator.
    EXPECT_EQ(shared.mState, StateAfter(before, 3 * c.draws));
    const GLRandom spawned = shared;
    s->Update(0.01f);
    // Nothing is emitted at the default rate here, so the 15 draws come from the three live
    // particles alone.
    EXPECT_EQ(shared.mState, StateAfter(spawned, 3 * 5));
  }
}

TEST_F(ParticlesTest, SameSeedSameParticles) {
  ZV3D_PS_Properties_t p = Props();
  p.emission.shapeFlags = 0xA;
  p.emission.radius = 3, p.emission.radiusVariance = 0.5f, p.emission.spread = 40;
  p.particle.speed = 4, p.particle.speedVariance = 0.5f, p.particle.lifetimeVariance = 0.5f;
  p.particle.scaleVariance = 0.5f;
  p.particle.positionJitter.assign(0.1f, 0.2f, 0.3f);
  std::vector<ZV3D_PS_Particle_Data_t> runs[2];
  for (auto& run : runs) {
    // Both must be set again for each run, as the first run has used up draws from the shared
    // generator.
    ZVMilliTick_SetTestTime(0);
    ZV3D_ParticleSystem::SharedRandom().Seed(77);
    auto s = Make(6, p);
    s->SpawnParticles(6);
    s->Update(0.05f);
    for (int32_t i = 0; i < 6; ++i) run.push_back(*s->GetIndexedParticle(i));
  }
  for (size_t i = 0; i < runs[0].size(); ++i) {
    const auto &a = runs[0][i], &b = runs[1][i];
    EXPECT_EQ(a.position, b.position);
    EXPECT_EQ(a.velocity, b.velocity);
    EXPECT_EQ(a.life, b.life);
    EXPECT_EQ(a.scale, b.scale);
    // Compares each particle with its neighbour, the last with the first, so that two equal runs
    // can't pass merely because all particles are alike.
    EXPECT_NE(a.position, runs[0][(i + 1) % runs[0].size()].position);
  }
}

TEST_F(ParticlesTest, RandomIsWithinZeroAndOne) {
  ZV3D_ParticleSystem s(0, false);
  GLRandom& shared = ZV3D_ParticleSystem::SharedRandom();
  shared.mState = 0;
  for (int i = 0; i < 1000; ++i) {
    // A copy foretells the next draw without advancing the shared generator.
    GLRandom next = shared;
    const float expected = static_cast<float>(next.RandomKnuthN(0x7FFFFFFF)) / 2147483648.0f;
    const float r = s._GetRandom();
    EXPECT_EQ(r, expected);
    ASSERT_GE(r, 0.0f);
    // 1.0 itself is allowed: integers just below 2^31 round up to 2^31 as floats, and the quotient
    // is then exactly 1.
    ASSERT_LE(r, 1.0f);
  }
}

// ---------------------------------------------------------------- stored state

std::string Write(ZV3D_ParticleSystem& s) {
  std::ostringstream os;
  obstream out(os);
  EXPECT_TRUE(s.Serialize(out));
  return os.str();
}

struct Read {
  bool ok;
  int32_t error;
};
// Any version other than 1 and 2 goes to the version 3 reader. The stream reads from the caller's
// bytes, and the error is fetched after the read, so a refusal comes back together with its
// reason.
Read ReadState(ZV3D_ParticleSystem& s, const std::string& bytes, int32_t version) {
  ZVMemReadBuf buffer(bytes.data(), bytes.size());
  std::istream stream(&buffer);
  ibstream in(stream);
  const bool ok = version == 1 ? s.Unserialize_Ver1(in) : version == 2 ? s.Unserialize_Ver2(in) : s.Unserialize_Ver3(in);
  return {ok, in.GetError()};
}

// Byte offsets of the record: the emission state starts after the box, and
// its version 3 form is 32 bytes (version 1: the first 20, version 2: 28).
constexpr size_t kEmission = 24;
// Comes to 24 + 32 + 12 = 68. It holds for the version 3 record only, as the older emission states
// are shorter.
constexpr size_t kMaxCount = kEmission + 32 + 4 + 4 + 4;

TEST_F(ParticlesTest, StateWrittenAndReadBackIsTheSame) {
  ZVMilliTick_SetTestTime(3000);
  ZV3D_PS_Properties_t p = Props();
  p.emission.rate = 30;
  p.emission.lifespan = 9000;
  p.boundingBox.min.assign(-1, -2, -3);
  auto s = Make(6, p);
  ZVMilliTick_AdvanceTestTime(100);
  s->Update(0);
  // This step alone is worth 30 * 0.05 = 1.5 particles, so at least one is live when the state is
  // written.
  s->Update(0.05f);
  ASSERT_GT(s->GetNumParticles(), 0);
  const std::string bytes = Write(*s);
  EXPECT_EQ(bytes.size(), 88u);

  // A clock far from the stored times shows up any value that the reader takes from the clock
  // instead of the record.
  ZVMilliTick_SetTestTime(50);
  ZV3D_ParticleSystem copy(6, false);
  ASSERT_TRUE(ReadState(copy, bytes, 3).ok);
  const ZV3D_PS_Properties_t &a = s->GetProperties(), &b = copy.GetProperties();
  EXPECT_EQ(b.boundingBox.min, a.boundingBox.min);
  EXPECT_EQ(b.emission.emissionAzimuth, a.emission.emissionAzimuth);
  EXPECT_EQ(b.emission.emissionPolar, a.emission.emissionPolar);
  EXPECT_EQ(b.emission.activeTime, a.emission.activeTime);
  EXPECT_EQ(b.emission.emissionTime, 9000);
  EXPECT_EQ(b.emission.lifespan, 9000);
  EXPECT_EQ(b.emission.rate, 30.0f);
  EXPECT_EQ(b.emission.startTime, 3000u);
  EXPECT_EQ(b.particle.lifetimeSeconds, a.particle.lifetimeSeconds);
  EXPECT_EQ(copy.GetAccumulator(), s->GetAccumulator());
  EXPECT_EQ(copy.GetNumParticles(), s->GetNumParticles());
  EXPECT_EQ(copy.GetMaxParticles(), 6);
  EXPECT_EQ(copy.GetCurrentMilliseconds(), 3100u);
  EXPECT_EQ(copy.GetCurrentTime(), s->GetCurrentTime());
  EXPECT_EQ(copy.GetPreviousTime(), s->GetPreviousTime());
  EXPECT_EQ(copy.GetElapsedTime(), s->GetElapsedTime());
  EXPECT_EQ(copy.GetIndexedParticle(0), nullptr);  // slots rebuilt empty
  // Writing the copy again compares the whole record, including what the checks above don't name.
  EXPECT_EQ(Write(copy), bytes);
}

TEST_F(ParticlesTest, OlderEmissionStatesRead) {
  ZV3D_PS_Properties_t p = Props();
  p.emission.rate = 30;
  p.emission.lifespan = 9000;
  auto s = Make(4, p);
  s->Update(0.05f);
  const std::string v3 = Write(*s);
  for (int32_t version : {1, 2}) {
    SCOPED_TRACE(version);
    std::string bytes = v3;
    // Turns a version 3 record into an older one by cutting the end off its emission state: 12
    // bytes at offset 44 for version 1, 4 bytes at offset 52 for version 2.
    bytes.erase(kEmission + (version == 1 ? 20 : 28), version == 1 ? 12 : 4);
    ZVMilliTick_SetTestTime(777);
    ZV3D_PS_Properties_t own = Props();
    own.emission.rate = 5;
    auto copy = Make(4, own);
    ASSERT_TRUE(ReadState(*copy, bytes, version).ok);
    const Emission& e = copy->GetProperties().emission;
    EXPECT_EQ(e.emissionTime, 9000);
    // Version 1 holds neither rate nor lifespan, so the system's own 5 and -1 must survive the
    // read.
    EXPECT_EQ(e.rate, version == 1 ? 5.0f : 30.0f);
    EXPECT_EQ(e.lifespan, version == 1 ? -1 : 9000);
    EXPECT_EQ(e.startTime, 777u);  // not in these versions
    EXPECT_EQ(copy->GetAccumulator(), s->GetAccumulator());
    EXPECT_EQ(copy->GetMaxParticles(), 4);
  }
}

TEST_F(ParticlesTest, StoredMaxCountOutsideTheCapacityIsRefused) {
  auto s = Make(4, Props());
  const std::string good = Write(*s);
  for (int32_t max : {-1, 5, INT32_MAX, INT32_MIN}) {
    SCOPED_TRACE(max);
    std::string bytes = good;
    // Writes the number lowest byte first, so 5 becomes 05 00 00 00. The system has four slots,
    // which makes 5 the smallest count too large.
    for (int i = 0; i < 4; ++i) bytes[kMaxCount + i] = static_cast<char>(static_cast<uint32_t>(max) >> (8 * i));
    auto copy = Make(4, Props());
    const Read r = ReadState(*copy, bytes, 3);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, ZV3D_ParticleSystem::kErrorBadRecord);
    EXPECT_EQ(copy->GetMaxParticles(), 4);
  }
  // Sixty bytes end before the maximum count at offset 68, so the read must fail on a record cut
  // short.
  EXPECT_FALSE(ReadState(*s, good.substr(0, 60), 3).ok);
}

TEST_F(ParticlesTest, ParticleRecordsRoundTrip) {
  ZV3D_PS_Properties_t p = Props();
  p.particle.speed = 2;
  auto s = Make(2, p);
  s->SpawnParticles(1);
  s->Update(0.05f);
  // Slot 0 is live and slot 1 was never used. A dead particle is stored as 4 bytes, so for slot 1
  // the comparisons rest on a new particle having the same values as an unused slot.
  for (int32_t slot : {0, 1}) {
    SCOPED_TRACE(slot);
    ZV3D_PS_Particle* original = s->GetIndexedParticle(slot);
    std::ostringstream os;
    obstream out(os);
    ASSERT_TRUE(original->Serialize(out));
    const std::string bytes = os.str();
    EXPECT_EQ(bytes.size(), original->IsAlive() ? 144u : 4u);
    ZVMemReadBuf buffer(bytes.data(), bytes.size());
    std::istream stream(&buffer);
    ibstream in(stream);
    ZV3D_PS_Particle copy;
    ASSERT_TRUE(copy.Unserialize_Ver1(in));
    EXPECT_EQ(copy.alive, original->alive);
    EXPECT_EQ(copy.position, original->position);
    EXPECT_EQ(copy.colour, original->colour);
    EXPECT_EQ(copy.invSpinOut, original->invSpinOut);
    EXPECT_EQ(copy.scale, original->scale);
  }
}

TEST_F(ParticlesTest, SlotCountBeyondTheSignedRangeGivesNoSlots) {
  ZV3D_ParticleSystem s(0xFFFFFFFFu, true);
  EXPECT_EQ(s.GetMaxParticles(), 0);
  EXPECT_EQ(s.GetParticles(), nullptr);
  // Spawning and updating must cope with having no slot array at all, though ten particles are
  // asked for.
  s.SpawnParticles(10);
  s.Update(0.05f);
  EXPECT_EQ(s.GetNumParticles(), 0);
}

}  // namespace
