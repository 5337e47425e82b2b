// Particle systems per game tick, per particle, beside a bare loop.
//
// Scene: 10 systems of 2,000 live particles each (long lives, a box they
// never leave, no emission, so every update ages all of them), with
// acceleration, position jitter, colour, alpha, size and spin ramps. One
// benchmark iteration is 100 game ticks of 50 ms, each updating all 10
// systems.
//
// - Generic: ZV3D_ParticleSystem on the millisecond clock (test time).
// - UnitImage: UnitIMGParticleSystem on the game tick, its image hooks
//   working on the engine fakes (a frame step every other tick).
// - BareLoop: the peer, a structure-of-arrays float loop doing the same
//   motion, ramps, random draws and box test.
// All report ns per particle update. Goals: Generic at most 2 × BareLoop
// (ratio row at least 0.5); UnitImage at most 1.5 × Generic (at least 0.67).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "gamesynctick.h"
#include "glrandom.h"
#include "ratio.h"
#include "unitimgparticlesystem.h"
#include "unitparticles_fake.h"
#include "zv3dparticles.h"
#include "zvclock.h"

namespace {

constexpr int kSystems = 10, kParticles = 2000, kTicks = 100;

// Both engine benchmarks and the bare loop take their settings from here, so a change to a ramp or
// jitter alters the work on all three sides together.
ZV3D_PS_Properties_t SceneProperties() {
  ZV3D_PS_Properties_t p = ZV3D_PS_Properties_t::Defaults();
  p.emission.lifespan = -1;
  p.emission.shapeFlags = 0x9;  // from the point, within the spread
  p.emission.spread = 30;
  p.boundingBox.min.assign(-1e9f, -1e9f, -1e9f);
  p.boundingBox.max.assign(1e9f, 1e9f, 1e9f);
  ZV3D_PS_ParticleProperties_t& q = p.particle;
  // In milliseconds, about 2,147,483 seconds. An iteration advances 5 seconds, so the shortest
  // ramp, a tenth of the life, ends only after some 42,900 iterations; until then each particle
  // stays in its ramp-in branches.
  q.lifetime = 0x7FFFFFFF;
  q.speed = 2, q.speedVariance = 0.5f;
  q.acceleration.assign(0, 0, -0.5f);
  q.startColour.assign(1, 0.5f, 0, 0);
  q.middleColour.assign(0.5f, 0.5f, 0.5f, 1);
  q.endColour.assign(0, 0, 0, 0);
  q.alphaRampIn = 0.1f, q.alphaRampOut = 0.3f;
  q.startSize = 1, q.middleSize = 2, q.endSize = 4;
  q.sizeRampIn = 0.2f, q.sizeRampOut = 0.2f;
  q.positionJitter.assign(0.01f, 0.01f, 0.01f);
  q.directionJitter.assign(0.1f, 0.1f, 0);
  q.spin = 1;
  return p;
}

void PerParticle(benchmark::State& state) {
  // One iteration makes 10 * 2,000 * 100 = 2,000,000 particle updates. The inverted rate turns
  // that into time per update: an iteration of 20 ms reports 10 ns.
  state.counters["per_particle"] =
      benchmark::Counter(static_cast<double>(kSystems) * kParticles * kTicks,
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Particles_Generic(benchmark::State& state) {
  // The clock is set before the systems exist, so their particles start from a known time. It is
  // process-wide, hence the return to real time at the end, without which later benchmarks would
  // read a stopped clock.
  ZVMilliTick_SetTestTime(1000);
  ZV3D_ParticleSystem::SharedRandom().Seed(1);
  const ZV3D_PS_Properties_t props = SceneProperties();
  std::vector<std::unique_ptr<ZV3D_ParticleSystem>> systems;
  for (int i = 0; i < kSystems; ++i) {
    systems.push_back(std::make_unique<ZV3D_ParticleSystem>(kParticles, true));
    systems.back()->SetProperties(&props);
    systems.back()->SpawnParticles(kParticles);
  }
  for (auto _ : state) {
    for (int t = 0; t < kTicks; ++t) {
      ZVMilliTick_AdvanceTestTime(50);
      for (auto& s : systems) s->Update(0);
    }
  }
  // Dead particles would make updates cheaper while the counter still divided by the full number,
  // so a shrunken system marks the run as failed.
  if (systems[0]->GetNumParticles() != kParticles) state.SkipWithError("particles died");
  PerParticle(state);
  ZVMilliTick_UseRealTime();
}
BENCHMARK(BM_Particles_Generic);

void BM_Particles_UnitImage(benchmark::State& state) {
  gGameSyncTick = 1000;
  ZV3D_ParticleSystem::SharedRandom().Seed(1);
  auto manager = std::make_unique<ZV3D_PS_Manager>();
  gpParticleManager = manager.get();
  // Declared after the manager, so leaving the scope would destroy the fakes first; the explicit
  // reset below forces the opposite order.
  std::vector<std::unique_ptr<UnitParticleWorld>> worlds;
  // Plain pointers that own nothing: they dangle once the manager is reset, so the particle count
  // is read before that.
  std::vector<UnitIMGParticleSystem*> systems;
  for (int i = 0; i < kSystems; ++i) {
    worlds.push_back(std::make_unique<UnitParticleWorld>());
    UnitParticleWorld& w = *worlds.back();
    // The description is filled in before Make builds the system from it.
    w.desc.mMaxParticleCount = kParticles;
    w.desc.mInitialParticleCount = kParticles;
    w.desc.mProperties = SceneProperties();
    w.level.SetDrawList(nullptr);  // the recording one would grow without end
    systems.push_back(w.Make());
  }
  for (auto _ : state) {
    for (int t = 0; t < kTicks; ++t) {
      gGameSyncTick += 50;
      for (UnitIMGParticleSystem* s : systems) s->Update(0);
    }
  }
  if (systems[0]->GetNumParticles() != kParticles) state.SkipWithError("particles died");
  PerParticle(state);
  // The systems go with the manager while their fakes still live.
  manager.reset();
  gpParticleManager = nullptr;
}
BENCHMARK(BM_Particles_UnitImage);

// The same work on plain float arrays.
struct Soa {
  // Times are in seconds on the same scale as now: middle and the In and Out fields are moments,
  // not durations. The inv fields hold reciprocals of the ramp lengths, so the timed loop
  // multiplies instead of dividing.
  std::vector<float> px, py, pz, vx, vy, vz, r, g, b, a, size, spin, birth, life, middle, alphaIn, alphaOut,
      sizeIn, sizeOut, spinStart, spinEnd, invMiddle, invEnd, invAlphaIn, invAlphaOut, invSizeIn, invSizeOut,
      scale;
  std::vector<uint8_t> alive;
};

void BM_Particles_BareLoop(benchmark::State& state) {
  const ZV3D_PS_Properties_t props = SceneProperties();
  const ZV3D_PS_ParticleProperties_t& q = props.particle;
  const int n = kSystems * kParticles;
  Soa s;
  // Every float array must be listed here, since the loops index them without growing them.
  for (auto* v : {&s.px, &s.py, &s.pz, &s.vx, &s.vy, &s.vz, &s.r, &s.g, &s.b, &s.a, &s.size, &s.spin, &s.birth,
                  &s.life, &s.middle, &s.alphaIn, &s.alphaOut, &s.sizeIn, &s.sizeOut, &s.spinStart, &s.spinEnd,
                  &s.invMiddle, &s.invEnd, &s.invAlphaIn, &s.invAlphaOut, &s.invSizeIn, &s.invSizeOut, &s.scale})
    v->assign(static_cast<size_t>(n), 0.0f);
  s.alive.assign(static_cast<size_t>(n), 1);
  GLRandom rng{};
  rng.Seed(1);
  // The factor is 2 to the power -31, which scales a 31-bit draw to the range 0 to 1: 0x40000000
  // gives 0.5.
  auto draw = [&rng] { return static_cast<float>(rng.RandomKnuthN(0x7FFFFFFF)) * 4.656612873077393e-10f; };
  const float life = static_cast<float>(q.lifetime) * 0.001f;
  for (int i = 0; i < n; ++i) {
    // phi turns the direction around the z axis and theta tilts it away by up to 0.5 radians. The
    // speed falls between 1 and 2, as the variance takes off at most half.
    const float phi = draw() * 6.2657318f, theta = draw() * 0.5f;
    const float speed = (1 - draw() * q.speedVariance) * q.speed;
    s.vx[i] = std::cos(phi) * std::sin(theta) * speed;
    s.vy[i] = std::sin(phi) * std::sin(theta) * speed;
    s.vz[i] = std::cos(theta) * speed;
    // Birth at 1.0 second matches the 1000 ms at which the loop's own clock starts.
    s.birth[i] = 1.0f, s.life[i] = life, s.scale[i] = 1;
    s.middle[i] = 1 + life / 2;
    // With a life of 10 seconds, alpha would rise until 2, hold until 8 and fall until 11.
    s.alphaIn[i] = 1 + q.alphaRampIn * life, s.alphaOut[i] = 1 + life - q.alphaRampOut * life;
    s.sizeIn[i] = 1 + q.sizeRampIn * life, s.sizeOut[i] = 1 + life - q.sizeRampOut * life;
    s.spinStart[i] = 1, s.spinEnd[i] = 1 + life;
    s.invMiddle[i] = 1 / (life / 2), s.invEnd[i] = 1 / (life / 2);
    s.invAlphaIn[i] = 1 / (q.alphaRampIn * life), s.invAlphaOut[i] = 1 / (q.alphaRampOut * life);
    s.invSizeIn[i] = 1 / (q.sizeRampIn * life), s.invSizeOut[i] = 1 / (q.sizeRampOut * life);
  }
  const ZV3D_PS_BoundingBox_t& box = props.boundingBox;
  uint32_t ms = 1000;
  for (auto _ : state) {
    for (int t = 0; t < kTicks; ++t) {
      ms += 50;
      const float now = static_cast<float>(ms) * 0.001f, dt = 0.05f;
      for (int i = 0; i < n; ++i) {
        if (!s.alive[i]) continue;
        // The test sees the position left by the previous tick, so a particle that crosses the box
        // is dropped one tick later, before it moves again.
        if (now - s.birth[i] > s.life[i] || s.px[i] < box.min[0] || s.px[i] > box.max[0] || s.py[i] < box.min[1] ||
            s.py[i] > box.max[1] || s.pz[i] < box.min[2] || s.pz[i] > box.max[2]) {
          s.alive[i] = 0;
          continue;
        }
        // Velocity changes before position, so the move below already uses the new velocity. Here
        // z loses 0.5 * 0.05 = 0.025 a tick.
        s.vx[i] += q.acceleration[0] * dt, s.vy[i] += q.acceleration[1] * dt, s.vz[i] += q.acceleration[2] * dt;
        s.px[i] += s.vx[i] * dt + q.positionJitter[0] * draw();
        s.py[i] += s.vy[i] * dt + q.positionJitter[1] * draw();
        s.pz[i] += s.vz[i] * dt + q.positionJitter[2] * draw();
        // Two more draws are made and discarded, bringing each particle to five a tick;
        // DoNotOptimize keeps their values from being dropped.
        benchmark::DoNotOptimize(draw());
        benchmark::DoNotOptimize(draw());
        const bool early = now < s.middle[i];
        // k runs from 0 to 1 within each half of the life. With a life of 10 seconds, middle is 6,
        // so at 3.5 k is 0.5 and red is 1 - 0.5 * 0.5 = 0.75.
        const float k = early ? (now - s.birth[i]) * s.invMiddle[i] : (now - s.middle[i]) * s.invEnd[i];
        const gmVector4& from = early ? q.startColour : q.middleColour;
        const gmVector4& to = early ? q.middleColour : q.endColour;
        s.r[i] = from[0] + (to[0] - from[0]) * k;
        s.g[i] = from[1] + (to[1] - from[1]) * k;
        s.b[i] = from[2] + (to[2] - from[2]) * k;
        if (now < s.alphaIn[i])
          s.a[i] = q.startColour[3] + (q.middleColour[3] - q.startColour[3]) * (now - s.birth[i]) * s.invAlphaIn[i];
        else if (now <= s.alphaOut[i])
          s.a[i] = q.middleColour[3];
        else
          s.a[i] = q.middleColour[3] + (q.endColour[3] - q.middleColour[3]) * (now - s.alphaOut[i]) * s.invAlphaOut[i];
        float size;
        // Size follows its own ramp times, apart from colour and alpha: 1 up to 2, a hold, then up
        // to 4.
        if (now < s.sizeIn[i])
          size = q.startSize + (q.middleSize - q.startSize) * (now - s.birth[i]) * s.invSizeIn[i];
        else if (now <= s.sizeOut[i])
          size = q.middleSize;
        else
          size = q.middleSize + (q.endSize - q.middleSize) * (now - s.sizeOut[i]) * s.invSizeOut[i];
        s.size[i] = size * s.scale[i];
        // Spin counts turns per second, so a tick adds 0.05 of a turn, about 0.314 radians; the
        // angle is never wrapped.
        if (s.spinStart[i] <= now && now <= s.spinEnd[i]) s.spin[i] += q.spin * dt * 6.2831855f;
      }
    }
    benchmark::ClobberMemory();
  }
  PerParticle(state);
}
BENCHMARK(BM_Particles_BareLoop);

// The ratio is the peer's time over the first benchmark's: 10 ns against a peer's 5 ns gives 0.5.
// The second row uses the generic systems as the peer, so it isolates the cost of the image hooks.
const BenchRatio kRows[] = {
    {"particles: generic systems vs bare loop", "BM_Particles_Generic", "BM_Particles_BareLoop", 0.5},
    {"particles: unit image hooks vs generic", "BM_Particles_UnitImage", "BM_Particles_Generic", 0.67},
};

}  // namespace
