// Particle systems and their manager.

#include "zv3dparticles.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "bstream.h"
#include "glrandom.h"
#include "zvclock.h"
#include "zverror.h"

// Runs particle systems: a system has a row of slots whose particles are born, moved, faded and
// ended, and a manager updates the systems and drops those whose time is over. An update reads the
// clock, places the bounding box, turns the emission rate into a count for SpawnParticles and lets
// _Think age and move what is alive. Particle objects stay in their slots after death and are
// reused. Spawning and thinking draw from the same random generator, so the order of draws and
// slots decides the result. UpdateProperties has to run after properties change, as it works out
// the derived values.
ZV3D_PS_Manager* gpParticleManager = nullptr;

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kHalfPi = 1.5707964f;
constexpr float kTwoPi = 6.2831855f;
constexpr float k359Degrees = 6.2657318f;
constexpr float kDegreesToRadians = 0.017453292f;
// Seconds in 2^32 ms: what a particle's times move back by when the clock wraps.
constexpr float kClockWrapSeconds = 4294967.5f;

void Clamp(float& v, float low, float high) {
  if (v < low)
    v = low;
  else if (v > high)
    v = high;
}

// A sum of milliseconds kept within the signed word it is stored in.
int32_t SaturatedSum(int32_t a, int32_t b) {
  // The sum is taken in 64 bits because 32 could overflow: INT32_MAX plus 1000 gives INT32_MAX.
  const int64_t s = int64_t{a} + b;
  return static_cast<int32_t>(std::clamp<int64_t>(s, INT32_MIN, INT32_MAX));
}

void Warn(const char* why, long value) {
  if (GLErrLogLevel & GLERRLOG_WARNINGS) WriteErrLog("WARNING: particle system: %s (%ld)\r\n", why, value);
}

gmVector3 Dir(float phi, float theta) {
  return gmVector3(std::cos(phi) * std::sin(theta), std::sin(phi) * std::sin(theta), std::cos(theta));
}

// From a towards b by t.
inline float Lerp(float a, float b, float t) { return a + (b - a) * t; }
inline void Lerp(gmVector4& out, const gmVector4& a, const gmVector4& b, float t) {
  for (int i = 0; i < 4; ++i) out[i] = a[i] + (b[i] - a[i]) * t;
}

// 0 to 1 from the generator (what _GetRandom answers).
inline float Draw(GLRandom& g) {
  // 2^-31: the largest draws round to 1.
  return static_cast<float>(g.RandomKnuthN(0x7FFFFFFF)) * 4.656612873077393e-10f;
}

}  // namespace

// ---------------------------------------------------------------- records

void ZV3D_PS_BoundingBox_t::CreateDefaultValues() {
  min.assign(-10, -10, 0);
  max.assign(10, 10, 10);
}

bool ZV3D_PS_BoundingBox_t::Serialize(obstream& out) const { return min.Serialize(out) && max.Serialize(out); }

bool ZV3D_PS_BoundingBox_t::Unserialize_Ver1(ibstream& in) {
  gmVector3 a, b;
  if (!a.Unserialize(in) || !b.Unserialize(in)) return false;
  min = a;
  max = b;
  return true;
}

void ZV3D_PS_EmissionProperties_t::CreateDefaultValues() {
  shapeFlags = kShapePoint | kShapeFlat;
  emitterPosition = gmVector3();
  emitterVelocity = gmVector3();
  emitterAcceleration = gmVector3();
  emissionDirection.assign(0, 0, 1);
  radius = radiusVariance = spread = rate = 0;
  lifespan = 0;
  keepImages = 0;
  systemFlags = 0;
  activeTime = 0;
  emissionTime = 0;
}

bool ZV3D_PS_EmissionProperties_t::Serialize(obstream& out) const {
  out.WriteFLOAT(reserved);
  out.WriteFLOAT(emissionAzimuth);
  out.WriteFLOAT(emissionPolar);
  out.WriteLONG(activeTime);
  out.WriteLONG(emissionTime);
  out.WriteLONG(lifespan);
  out.WriteFLOAT(rate);
  out.WriteDWORD(startTime);
  return out.GetError() == 0;
}

bool ZV3D_PS_EmissionProperties_t::Unserialize(ibstream& in, int32_t version) {
  if (version < 1 || version > 3) return false;
  // Reads go into a copy of the current values. Fields that the record does not hold, such as rate
  // in version 1, keep what they had, and a failed read changes nothing.
  ZV3D_PS_EmissionProperties_t e = *this;
  in.ReadFLOAT(&e.reserved);
  in.ReadFLOAT(&e.emissionAzimuth);
  in.ReadFLOAT(&e.emissionPolar);
  in.ReadLONG(&e.activeTime);
  in.ReadLONG(&e.emissionTime);
  // Version 1 has the first five fields, version 2 adds two and version 3 one more, which is the
  // layout Serialize writes.
  if (version >= 2) {
    in.ReadLONG(&e.lifespan);
    in.ReadFLOAT(&e.rate);
  }
  if (version >= 3) in.ReadDWORD(&e.startTime);
  if (in.GetError() != 0) return false;
  *this = e;
  return true;
}

void ZV3D_PS_ParticleProperties_Data_t::CreateDefaultValues() {
  *this = ZV3D_PS_ParticleProperties_Data_t();
  middleColour.assign(0, 0, 0, 1);
  startSize = middleSize = endSize = 1;
  alphaRampOut = 1;
  scale = 1;
}

const ZV3D_PS_Properties_t& ZV3D_PS_Properties_t::Defaults() {
  static const ZV3D_PS_Properties_t defaults = [] {
    ZV3D_PS_Properties_t p;
    p.boundingBox.CreateDefaultValues();
    p.emission.CreateDefaultValues();
    p.particle.CreateDefaultValues();
    return p;
  }();
  return defaults;
}

// ---------------------------------------------------------------- particle

bool ZV3D_PS_Particle::CreateImage(int32_t) { return true; }
void ZV3D_PS_Particle::ReleaseImage(int32_t) {}
bool ZV3D_PS_Particle::UpdateImage(int32_t, bool) { return false; }
void ZV3D_PS_Particle::InvalidateImage(int32_t, bool) {}

namespace {

// The 20 floats of the record from the spin angle to the scale, in order.
constexpr float ZV3D_PS_Particle_Data_t::* kTimeFields[] = {
    &ZV3D_PS_Particle_Data_t::spinAngle,    &ZV3D_PS_Particle_Data_t::birth,
    &ZV3D_PS_Particle_Data_t::reserved,     &ZV3D_PS_Particle_Data_t::life,
    &ZV3D_PS_Particle_Data_t::middleTime,   &ZV3D_PS_Particle_Data_t::alphaInEnd,
    &ZV3D_PS_Particle_Data_t::alphaOutStart, &ZV3D_PS_Particle_Data_t::sizeInEnd,
    &ZV3D_PS_Particle_Data_t::sizeOutStart, &ZV3D_PS_Particle_Data_t::spinStart,
    &ZV3D_PS_Particle_Data_t::spinEnd,      &ZV3D_PS_Particle_Data_t::invMiddle,
    &ZV3D_PS_Particle_Data_t::invEnd,       &ZV3D_PS_Particle_Data_t::invAlphaIn,
    &ZV3D_PS_Particle_Data_t::invAlphaOut,  &ZV3D_PS_Particle_Data_t::invSizeIn,
    &ZV3D_PS_Particle_Data_t::invSizeOut,   &ZV3D_PS_Particle_Data_t::invSpinIn,
    &ZV3D_PS_Particle_Data_t::invSpinOut,   &ZV3D_PS_Particle_Data_t::scale,
};
// The table fixes the stored layout for both Serialize and Unserialize_Ver1, so neither its order
// nor its length can change without breaking old records.
static_assert(sizeof(kTimeFields) / sizeof(kTimeFields[0]) == 20);

}  // namespace

bool ZV3D_PS_Particle::Serialize(obstream& out) {
  // Bit 0 says alive and bit 1 says the image was made, so a living particle with an image stores
  // 3. A dead one stores this word and nothing else.
  out.WriteLONG((alive ? 1 : 0) | (imageMade ? 2 : 0));
  if (alive) {
    out.WriteFLOAT(size);
    position.Serialize(out);
    velocity.Serialize(out);
    spare.Serialize(out);
    colour.Serialize(out);
    for (auto field : kTimeFields) out.WriteFLOAT(this->*field);
  }
  return out.GetError() == 0;
}

bool ZV3D_PS_Particle::Unserialize_Ver1(ibstream& in) {
  int32_t flags = 0;
  if (in.ReadLONG(&flags) != 0) return false;
  ZV3D_PS_Particle_Data_t d = *this;
  d.alive = flags & 1;
  d.imageMade = (flags >> 1) & 1;
  if (d.alive) {
    in.ReadFLOAT(&d.size);
    d.position.Unserialize(in);
    d.velocity.Unserialize(in);
    d.spare.Unserialize(in);
    d.colour.Unserialize(in);
    for (auto field : kTimeFields) in.ReadFLOAT(&(d.*field));
  }
  if (in.GetError() != 0) return false;
  static_cast<ZV3D_PS_Particle_Data_t&>(*this) = d;
  return true;
}

// ---------------------------------------------------------------- system

ZV3D_ParticleSystem::ZV3D_ParticleSystem(uint32_t maxParticles, bool create) {
  mProfile.Stop();
  mProfile.Clear();
  if (maxParticles > kMaxSlots) {
    // A negative count from a description arrives here as a huge one.
    Warn("slot count refused, none made", static_cast<long>(static_cast<int32_t>(maxParticles)));
    maxParticles = 0;
  }
  mMaxParticles = mCapacity = static_cast<int32_t>(maxParticles);
  // Without create the slots stay null, and _SpawnParticle makes a particle when its slot is first
  // used.
  mSlots.assign(maxParticles, nullptr);
  if (create)
    for (size_t i = mSlots.size(); i-- > 0;) mSlots[i] = new ZV3D_PS_Particle;
  mProperties = ZV3D_PS_Properties_t::Defaults();
  mCurrentTime = static_cast<float>(ZVMilliTick()) * 0.001f;
  // Virtual calls here reach this class's clock, also for a derived system.
  UpdateTime();
  UpdateProperties();
}

ZV3D_ParticleSystem::~ZV3D_ParticleSystem() {
  ResetSlots(0);
  if (mManager) mManager->RemoveSystem(this);
}

void ZV3D_ParticleSystem::ResetSlots(int32_t count) {
  for (size_t i = mSlots.size(); i-- > 0;) {
    ZV3D_PS_Particle* p = mSlots[i];
    if (!p) continue;
    // With keepImages a dead particle still has its image, so that is released here too. Without
    // it only a living particle has one, since _DestroyParticle already released the rest.
    if (mProperties.emission.keepImages != 0 || p->alive) p->ReleaseImage(static_cast<int32_t>(i));
    delete p;
  }
  mSlots.assign(static_cast<size_t>(count), nullptr);
  mSpawnCursor = 0;
}

GLRandom& ZV3D_ParticleSystem::SharedRandom() {
  // One generator with a fixed seed serves the systems that use this default, so the draws of one
  // system also depend on how many the others have taken.
  static GLRandom shared = [] {
    GLRandom r{};
    r.Seed(0);
    return r;
  }();
  return shared;
}

GLRandom& ZV3D_ParticleSystem::_GetRandomNumberGenerator() { return SharedRandom(); }

uint32_t ZV3D_ParticleSystem::_GetCurrentTime() { return ZVMilliTick(); }

float ZV3D_ParticleSystem::_GetRandom() { return Draw(_GetRandomNumberGenerator()); }

float ZV3D_ParticleSystem::CalcNewJitter(float x) { return _GetRandom(-kPi * x, kPi * x); }

gmVector3 ZV3D_ParticleSystem::GetPos() { return mProperties.emission.emitterPosition; }
void ZV3D_ParticleSystem::GetPos(gmVector3& out) { out = GetPos(); }
gmVector3 ZV3D_ParticleSystem::GetEmitterVelocity() { return mProperties.emission.emitterVelocity; }
void ZV3D_ParticleSystem::GetEmitterVelocity(gmVector3& out) { out = GetEmitterVelocity(); }

void ZV3D_ParticleSystem::UpdateTime() {
  mPreviousTime = mCurrentTime;
  mCurrentMs = _GetCurrentTime();
  mCurrentTime = static_cast<float>(mCurrentMs) * 0.001f;
}

// Restarts the system's life from now. The lifespan limits emission, while activeTime adds one
// particle lifetime so that the last particles can finish: a lifetime of 2000 and a lifespan of
// 5000 stop emission after 5000 ms and keep the system active up to 7000 ms. A lifespan of -1
// means no end.
void ZV3D_ParticleSystem::SetLifespan(int32_t ms) {
  ZV3D_PS_EmissionProperties_t& e = mProperties.emission;
  e.startTime = _GetCurrentTime();
  e.lifespan = ms;
  e.emissionTime = ms;
  e.activeTime = ms == -1 ? -1 : SaturatedSum(mProperties.particle.lifetime, ms);
}

void ZV3D_ParticleSystem::UpdateProperties() {
  // This also moves the start time to now, so a call of SetProperties begins the system's life
  // anew.
  SetLifespan(mProperties.emission.lifespan);
  ZV3D_PS_ParticleProperties_t& p = mProperties.particle;
  p.lifetimeSeconds = static_cast<float>(p.lifetime) * 0.001f;
  ZV3D_PS_BoundingBox_t& box = mProperties.boundingBox;
  if (box.min.length() < 0.00001f && box.max.length() < 0.00001f) box.CreateDefaultValues();
  // Half the diagonal of the box. The default box has its centre at (0, 0, 5) and its far corner
  // (10, 10, 5) away from that, which gives 15.
  mProperties.boxRadius = (box.max - (box.min + box.max) / 2.0f).length();
  ZV3D_PS_EmissionProperties_t& e = mProperties.emission;
  Clamp(e.radiusVariance, 0, 1);
  Clamp(e.spread, 0, 90);
  // These are fractions of a whole. Above 1 a variance could turn a speed or a lifetime negative,
  // and a ramp could reach beyond the particle's life.
  for (float* v : {&p.lifetimeVariance, &p.speedVariance, &p.sizeRampIn, &p.sizeRampOut, &p.alphaRampIn,
                   &p.alphaRampOut, &p.spinRampIn, &p.spinRampOut, &p.scaleVariance})
    Clamp(*v, 0, 1);
}

bool ZV3D_ParticleSystem::IsSystemActive() const {
  const ZV3D_PS_EmissionProperties_t& e = mProperties.emission;
  if (e.lifespan == -1) return true;
  const uint32_t now = const_cast<ZV3D_ParticleSystem*>(this)->_GetCurrentTime();
  // The unsigned difference stays right when the millisecond counter wraps: a start at 0xFFFFFFF0
  // and a reading of 0x10 are 32 ms apart.
  return now - e.startTime <= static_cast<uint32_t>(e.activeTime);
}

void ZV3D_ParticleSystem::SetProperties(const ZV3D_PS_Properties_t* properties) {
  if (!properties) return;
  mProperties = *properties;
  UpdateProperties();
}

ZV3D_PS_Particle* ZV3D_ParticleSystem::GetIndexedParticle(int32_t i) const {
  return i >= 0 && i < static_cast<int32_t>(mSlots.size()) ? mSlots[static_cast<size_t>(i)] : nullptr;
}

bool ZV3D_ParticleSystem::IsParticleAlive(int32_t i) const {
  const ZV3D_PS_Particle* p = GetIndexedParticle(i);
  return p && p->IsAlive();
}

void ZV3D_ParticleSystem::IsFirstUpdate(bool on) {
  uint32_t& flags = mProperties.emission.systemFlags;
  flags = on ? flags | ZV3D_PS_EmissionProperties_t::kSystemFirstUpdate
             : flags & ~ZV3D_PS_EmissionProperties_t::kSystemFirstUpdate;
}

// Compares with worldBox, which Update moves along with the emitter. A point exactly on a face
// counts as inside.
bool ZV3D_ParticleSystem::IsPointOutsideBoundingBox(const gmVector3& p) const {
  const ZV3D_PS_BoundingBox_t& w = mProperties.worldBox;
  for (int i = 0; i < 3; ++i)
    if (p[i] < w.min[i] || p[i] > w.max[i]) return true;
  return false;
}

void ZV3D_ParticleSystem::Update(float dt) {
  if (mPaused) return;
  UpdateTime();
  if (IsFirstUpdate()) {
    DoOnFirstUpdate();
    IsFirstUpdate(false);
  }
  const gmVector3 pos = GetPos();
  mProperties.worldBox.min = pos + mProperties.boundingBox.min;
  mProperties.worldBox.max = pos + mProperties.boundingBox.max;

  const ZV3D_PS_EmissionProperties_t& e = mProperties.emission;
  const uint32_t age = mCurrentMs - e.startTime;
  if (e.lifespan == -1 || age <= static_cast<uint32_t>(e.activeTime)) {
    // A given step replaces the clock difference. With 0, which the manager passes, the time since
    // the last update counts.
    if (dt > 0.00001f) mPreviousTime = mCurrentTime - dt;
    mElapsedTime = mCurrentTime - mPreviousTime;
    // The lower limit also covers a clock that has wrapped, where the difference is negative: that
    // frame becomes one tiny step.
    if (mElapsedTime < 0.00001f) mElapsedTime = 0.00001f;
    if (e.rate > 0 && (e.lifespan == -1 || age < static_cast<uint32_t>(e.emissionTime))) {
      // A stored accumulator may be anything; a huge or endless rate fills
      // the slots and no more.
      if (!std::isfinite(mAccumulator)) mAccumulator = 0;
      // Fractions of a particle carry over to later frames. At a rate of 50 and frames of 0.03 s
      // the sum reaches 1.5, one particle is asked for and 0.5 stays; the next frame reaches 2 and
      // asks for two.
      mAccumulator += e.rate * mElapsedTime;
      if (mAccumulator >= 1) {
        const float whole = std::trunc(mAccumulator);
        // The comparison is made in floats before the cast, since converting a value beyond the
        // range of int32_t is undefined.
        const int32_t n = whole < static_cast<float>(mMaxParticles) ? static_cast<int32_t>(whole) : mMaxParticles;
        SpawnParticles(n);
        // The whole part is taken off even when fewer particles were made, so full slots do not
        // build up a backlog.
        mAccumulator = std::isfinite(whole) ? mAccumulator - whole : 0.0f;
      }
    }
    _Think();
  } else if (mLiveCount > 0) {
    for (int32_t i = static_cast<int32_t>(mSlots.size()); i-- > 0;)
      if (IsParticleAlive(i)) _DestroyParticle(i);
  }
}

// Looks for dead or empty slots from where the last call stopped and passes each slot at most
// once. With all slots alive it returns without making anything.
void ZV3D_ParticleSystem::SpawnParticles(int32_t n) {
  ZV3D_PS_EmissionProperties_t& e = mProperties.emission;
  float x = e.emissionDirection[0];
  if (std::fabs(x) < 0.000001f) x = 0.000001f;
  e.emissionAzimuth = std::atan2(e.emissionDirection[1], x);
  e.emissionPolar = std::acos(e.emissionDirection[2]);
  const int32_t slots = static_cast<int32_t>(mSlots.size());
  if (mSpawnCursor < 0 || mSpawnCursor >= slots) mSpawnCursor = 0;
  for (int32_t examined = 0; examined < slots && n > 0; ++examined) {
    const ZV3D_PS_Particle* p = mSlots[static_cast<size_t>(mSpawnCursor)];
    if (!p || !p->alive) {
      _SpawnParticle(mSpawnCursor);
      --n;
    }
    if (++mSpawnCursor >= slots) mSpawnCursor = 0;
  }
}

// Fills a slot with a new particle. The slot must not hold a living one, because mLiveCount goes
// up here regardless; SpawnParticles checks this before the call.
void ZV3D_ParticleSystem::_SpawnParticle(int32_t slot) {
  if (slot < 0 || slot >= static_cast<int32_t>(mSlots.size())) return;
  ZV3D_PS_Particle*& p = mSlots[static_cast<size_t>(slot)];
  if (!p) p = new ZV3D_PS_Particle;
  const ZV3D_PS_EmissionProperties_t& e = mProperties.emission;
  const ZV3D_PS_ParticleProperties_t& pp = mProperties.particle;

  // The draws come in a fixed order: replays depend on it.
  const float speed = (1 - _GetRandom() * pp.speedVariance) * pp.speed;
  const float phi = _GetRandom() * k359Degrees;
  const float spread = e.spread * kDegreesToRadians;
  float theta = 0;
  gmVector3 offset, d;
  if (e.shapeFlags & ZV3D_PS_EmissionProperties_t::kShapePoint) {
    // Flat sends particles out within the xy plane, the cone tilts them away from the z axis by up
    // to the spread, and with neither they leave straight along z.
    if (e.shapeFlags & ZV3D_PS_EmissionProperties_t::kShapeFlat)
      theta = kHalfPi;
    else if (e.shapeFlags & ZV3D_PS_EmissionProperties_t::kShapeCone)
      theta = _GetRandom(0, spread);
    d = Dir(phi, theta);
  } else if (e.shapeFlags & ZV3D_PS_EmissionProperties_t::kShapeRadius) {
    const float r = e.radius;
    const float rho = _GetRandom(r - r * e.radiusVariance, r);
    if (e.shapeFlags & ZV3D_PS_EmissionProperties_t::kShapeCone) {
      // The tilt grows with the distance from the centre: a particle halfway out gets half the
      // spread, one on the rim all of it.
      theta = spread * rho / r;
      d = Dir(phi, theta);
      offset = gmVector3(std::cos(phi), std::sin(phi), std::cos(kHalfPi)) * rho;
      offset += d * _GetRandom();
    } else if (e.shapeFlags & ZV3D_PS_EmissionProperties_t::kShapeFlat) {
      theta = _GetRandom(kHalfPi - spread, kHalfPi + spread);
      d = Dir(phi, theta);
      offset = d * rho;
    }
  }
  p->position = GetPos() + offset;
  p->velocity = GetEmitterVelocity() + d * speed;
  p->birth = mCurrentTime;

  const float life = (1 - _GetRandom() * pp.lifetimeVariance) * pp.lifetimeSeconds;
  // The moments below are absolute times, worked out once so that _Think has only to compare and
  // multiply. Born at 10 with a life of 4 and an alphaRampIn of 0.25, a particle has its
  // alphaInEnd at 11 and its middleTime at 12.
  const float birth = p->birth, end = birth + life;
  p->life = life;
  p->alive = 1;
  p->colour = pp.startColour;
  p->spinAngle = 0;
  p->middleTime = birth + life / 2;
  p->alphaInEnd = birth + pp.alphaRampIn * life;
  p->alphaOutStart = end - pp.alphaRampOut * life;
  p->sizeInEnd = birth + pp.sizeRampIn * life;
  p->sizeOutStart = end - pp.sizeRampOut * life;
  p->spinStart = mCurrentTime + pp.spinRampIn * life;
  p->spinEnd = end - pp.spinRampOut * life;
  p->invMiddle = 1 / (p->middleTime - birth);
  p->invEnd = 1 / (end - p->middleTime);
  p->invAlphaIn = 1 / (p->alphaInEnd - birth);
  p->invAlphaOut = 1 / (end - p->alphaOutStart);
  p->invSizeIn = 1 / (p->sizeInEnd - birth);
  p->invSizeOut = 1 / (end - p->sizeOutStart);
  p->invSpinIn = 1 / (p->spinStart - birth);
  p->invSpinOut = 1 / (end - p->spinEnd);
  p->scale = pp.scale * (1 - _GetRandom() * pp.scaleVariance);

  ++mLiveCount;
  if (mProfile.enabled) ++mProfile.spawned;
  // Without keepImages an image is made for each life and released at death. With it the first
  // life makes one, and imageMade stops later lives from making another.
  if (e.keepImages == 0 || !p->imageMade) p->CreateImage(slot);
  if (e.keepImages != 0) p->imageMade = 1;
}

// The particle object stays in its slot for the next spawn. Callers check that it is alive, as a
// second call would lower mLiveCount again.
void ZV3D_ParticleSystem::_DestroyParticle(int32_t slot) {
  ZV3D_PS_Particle* p = GetIndexedParticle(slot);
  if (!p) return;
  p->alive = 0;
  p->position = gmVector3();
  --mLiveCount;
  if (mProfile.enabled) ++mProfile.destroyed;
  if (mProperties.emission.keepImages == 0) p->ReleaseImage(slot);
}

void ZV3D_ParticleSystem::_Think() {
  ZV3D_PS_EmissionProperties_t& e = mProperties.emission;
  const ZV3D_PS_ParticleProperties_t& pp = mProperties.particle;
  const float elapsed = mElapsedTime, now = mCurrentTime;
  // One generator for the whole pass: the draws are those of _GetRandom
  // and CalcNewJitter, in the same order.
  GLRandom& rng = _GetRandomNumberGenerator();
  // Velocity is updated before position, so the new speed already counts: from rest, an
  // acceleration of 10 over 0.1 s gives a speed of 1 and a move of 0.1.
  e.emitterVelocity += e.emitterAcceleration * elapsed;
  e.emitterPosition += e.emitterVelocity * elapsed;

  // Slots run from last to first, and each survivor takes five draws. Another order would hand the
  // random numbers to other particles.
  for (int32_t i = static_cast<int32_t>(mSlots.size()); i-- > 0;) {
    ZV3D_PS_Particle* p = mSlots[static_cast<size_t>(i)];
    if (!p || !p->alive) continue;
    if (now - p->birth < 0) {
      // The millisecond clock wrapped under the particle.
      for (float* t : {&p->birth, &p->middleTime, &p->alphaInEnd, &p->alphaOutStart, &p->sizeInEnd,
                       &p->sizeOutStart, &p->spinStart, &p->spinEnd})
        *t -= kClockWrapSeconds;
    }
    // Tested before the move, so a particle that leaves the box during this pass is ended in the
    // next one.
    if (now - p->birth > p->life || IsPointOutsideBoundingBox(p->position)) {
      _DestroyParticle(i);
      continue;
    }
    // Called while the particle still has its old position; the second call, with true, follows
    // once it has the new one.
    p->InvalidateImage(i, false);

    p->velocity += pp.acceleration * elapsed;
    p->position += p->velocity * elapsed;
    for (int axis = 0; axis < 3; ++axis) p->position[axis] += pp.positionJitter[axis] * Draw(rng);
    // Two direction jitters are drawn to keep the sequence; the particle
    // does not use them.
    Draw(rng);
    Draw(rng);

    // The factor runs from 0 to 1 in each half. Born at 10 with a life of 4, a particle at 11 has
    // 1 * 0.5, halfway from the start colour to the middle one.
    if (now < p->middleTime)
      Lerp(p->colour, pp.startColour, pp.middleColour, (now - p->birth) * p->invMiddle);
    else
      Lerp(p->colour, pp.middleColour, pp.endColour, (now - p->middleTime) * p->invEnd);

    // Alpha has its own ramps and overwrites the fourth component mixed above, so this has to come
    // second. The ramp in is tested first and wins where the two ramps overlap.
    if (now < p->alphaInEnd)
      p->colour[3] = Lerp(pp.startColour[3], pp.middleColour[3], (now - p->birth) * p->invAlphaIn);
    else if (now <= p->alphaOutStart)
      p->colour[3] = pp.middleColour[3];
    else
      p->colour[3] = Lerp(pp.middleColour[3], pp.endColour[3], (now - p->alphaOutStart) * p->invAlphaOut);

    float size;
    if (now < p->sizeInEnd)
      size = Lerp(pp.startSize, pp.middleSize, (now - p->birth) * p->invSizeIn);
    else if (now <= p->sizeOutStart)
      size = pp.middleSize;
    else
      size = Lerp(pp.middleSize, pp.endSize, (now - p->sizeOutStart) * p->invSizeOut);
    p->size = size * p->scale;

    // Spin counts turns per second: 0.5 over 0.1 s adds about 0.314 radians.
    if (p->spinStart <= now && now <= p->spinEnd) p->spinAngle += pp.spin * elapsed * kTwoPi;

    p->UpdateImage(i, false);
    p->InvalidateImage(i, true);
  }
}

// ---------------------------------------------------------------- stored state

bool ZV3D_ParticleSystem::Serialize(obstream& out) {
  mProperties.boundingBox.Serialize(out);
  mProperties.emission.Serialize(out);
  out.WriteFLOAT(mProperties.particle.lifetimeSeconds);
  out.WriteFLOAT(mAccumulator);
  out.WriteLONG(mLiveCount);
  out.WriteLONG(mMaxParticles);
  out.WriteDWORD(mCurrentMs);
  out.WriteFLOAT(mCurrentTime);
  out.WriteFLOAT(mPreviousTime);
  out.WriteFLOAT(mElapsedTime);
  return out.GetError() == 0;
}

bool ZV3D_ParticleSystem::UnserializeState(ibstream& in, int32_t version) {
  if (version < 1 || version > 3) return false;
  // Everything is read into locals and taken over only when the stream gave no error and the count
  // fits, so a refused record leaves the system as it was.
  ZV3D_PS_BoundingBox_t box = mProperties.boundingBox;
  ZV3D_PS_EmissionProperties_t emission = mProperties.emission;
  float lifetimeSeconds = mProperties.particle.lifetimeSeconds;
  float accumulator = 0, current = 0, previous = 0, elapsed = 0;
  int32_t live = 0, max = 0;
  uint32_t ms = 0;
  box.Unserialize_Ver1(in);
  emission.Unserialize(in, version);
  in.ReadFLOAT(&lifetimeSeconds);
  in.ReadFLOAT(&accumulator);
  in.ReadLONG(&live);
  in.ReadLONG(&max);
  in.ReadDWORD(&ms);
  in.ReadFLOAT(&current);
  in.ReadFLOAT(&previous);
  in.ReadFLOAT(&elapsed);
  if (in.GetError() != 0) return false;
  // The stored count may lower the number of slots but not raise it above the constructor's: a
  // system made for 100 refuses 101.
  if (max < 0 || max > mCapacity) {
    Warn("stored max particle count refused", max);
    in.SetError(kErrorBadRecord);
    return false;
  }
  mProperties.boundingBox = box;
  mProperties.emission = emission;
  mProperties.particle.lifetimeSeconds = lifetimeSeconds;
  mAccumulator = accumulator;
  mLiveCount = live;
  mMaxParticles = max;
  mCurrentMs = ms;
  mCurrentTime = current;
  mPreviousTime = previous;
  mElapsedTime = elapsed;
  ResetSlots(max);
  return true;
}

// ---------------------------------------------------------------- manager

ZV3D_PS_Manager::~ZV3D_PS_Manager() {
  std::vector<Entry> systems;
  // The list is emptied first and each system loses its manager before it is deleted, so its
  // destructor does not call back into RemoveSystem.
  systems.swap(mSystems);
  for (const Entry& e : systems) {
    e.system->SetManager(nullptr);
    if (e.owned) delete e.system;
  }
}

bool ZV3D_PS_Manager::AddNewSystem(ZV3D_ParticleSystem* system, bool own) {
  if (!system) {
    // A null argument asks for a default system, which the manager owns whatever the caller passed
    // as own.
    system = new ZV3D_ParticleSystem(2000, true);
    own = true;
  } else if (ZV3D_PS_Manager* other = system->GetManager()) {
    // The system leaves its old list first, even when that is this one. It therefore has one entry
    // at most, and adding it again moves it to the end.
    other->RemoveSystem(system);
  }
  system->SetManager(this);
  mLastIndex = static_cast<int32_t>(mSystems.size());
  mSystems.push_back({system, own});
  return true;
}

// Drops the entry without deleting the system, even an owned one; that is left to the caller.
void ZV3D_PS_Manager::RemoveSystem(ZV3D_ParticleSystem* system) {
  if (!system) return;
  system->SetManager(nullptr);
  auto it = std::find_if(mSystems.begin(), mSystems.end(), [system](const Entry& e) { return e.system == system; });
  if (it != mSystems.end()) mSystems.erase(it);
}

void ZV3D_PS_Manager::Update() {
  for (int32_t i = static_cast<int32_t>(mSystems.size()); i-- > 0;) {
    // Updating one system may remove others, so the index is checked again and the entry is copied
    // instead of referred to.
    if (i >= static_cast<int32_t>(mSystems.size())) continue;
    const Entry e = mSystems[static_cast<size_t>(i)];
    e.system->Update(0);
    if (e.system->IsSystemActive()) continue;
    RemoveSystem(e.system);
    if (e.owned) delete e.system;
  }
}

ZV3D_PS_Properties_t* ZV3D_PS_Manager::GetLastSystemProperties() {
  if (mLastIndex < 0 || mLastIndex >= static_cast<int32_t>(mSystems.size())) return nullptr;
  return &mSystems[static_cast<size_t>(mLastIndex)].system->GetProperties();
}
