#pragma once
// Particle systems: an emitter with a fixed number of particle slots that
// moves, emits particles at a rate and ages them (motion with acceleration
// and jitter, colour, alpha, size and spin ramps over each lifetime, death
// at the end of the lifetime or outside the system's box), and the manager
// that updates every live system once per level tick and deletes the
// finished ones.
//
// Nothing is drawn here: a particle has four image hooks that do nothing in
// the base; unit image particles (the engine) give them meaning and take
// their clock from the game tick. Generic systems run on ZVMilliTick. Every
// system draws its random numbers from one shared GLRandom, seeded with 0
// (a time-of-day seed) at start; tests seed it through SharedRandom.
//
// Times: seconds in floats, milliseconds in unsigned 32-bit words that wrap
// (differences are taken unsigned).
//
// Stored forms (little-endian, through the binary streams):
//   bounding box: minimum and maximum, 3 floats each (24 bytes)
//   emission state: version 1: FLOAT reserved, FLOAT azimuth, FLOAT polar
//     angle, LONG active time, LONG emission time; version 2 adds LONG
//     lifespan and FLOAT rate; version 3 (written) adds LONG start time
//   particle properties: FLOAT lifetime in seconds
//   system state: bounding box, emission state, particle properties, FLOAT
//     accumulator, LONG live count, LONG max particles, LONG current ms,
//     FLOAT current, previous and elapsed time. No version of its own: the
//     owner stores it. A read rebuilds max-particles empty slots; a max
//     count below 0 or above the system's capacity (the slots it was made
//     with, or what its owner allows) is refused with stream error 1.
//   particle: LONG flags (bit 0 alive, bit 1 image made); when alive FLOAT
//     size, position, velocity, spare vector (4), colour (4), then the 20
//     floats from the spin angle to the scale.
//
// Ownership: a system owns its slots and their particles. The manager owns
// the systems added with ownership and deletes them when they end or when
// it goes; a system it does not own is only listed, and forgets the
// manager when dropped. A system deleted while listed takes itself off the
// list. All on the game's logic thread.

#include <cstdint>
#include <vector>

#include "gm/gmVec3.h"
#include "gm/gmVec4.h"

class ibstream;
class obstream;
struct GLRandom;
class ZV3D_PS_Manager;

// ---------------------------------------------------------------- records

struct ZV3D_PS_BoundingBox_t {
  gmVector3 min;
  gmVector3 max;

  // (-10, -10, 0) to (10, 10, 10).
  void CreateDefaultValues();
  bool Serialize(obstream& out) const;
  bool Unserialize_Ver1(ibstream& in);
};

struct ZV3D_PS_EmissionProperties_t {
  // Shape flag bits.
  static constexpr uint32_t kShapePoint = 0x1;   // from the emitter point
  static constexpr uint32_t kShapeRadius = 0x2;  // from a radius around it
  static constexpr uint32_t kShapeFlat = 0x4;    // direction rule: around the horizon
  static constexpr uint32_t kShapeCone = 0x8;    // direction rule: within the spread
  // System flag bits.
  static constexpr uint32_t kSystemPausable = 0x1;
  static constexpr uint32_t kSystemPerformanceHog = 0x2;
  static constexpr uint32_t kSystemFirstUpdate = 0x4;

  // The 20 words a description stores, in order.
  uint32_t shapeFlags = 0;
  gmVector3 emitterPosition;  // moved by the emitter velocity
  gmVector3 emitterVelocity;
  gmVector3 emitterAcceleration;
  gmVector3 emissionDirection;
  float radius = 0;
  float radiusVariance = 0;  // 0..1
  float spread = 0;          // degrees, 0..90
  float rate = 0;            // particles per second
  int32_t lifespan = 0;      // ms of emission; -1 endless
  int32_t keepImages = 0;    // nonzero: a slot keeps its image when its particle dies
  uint32_t systemFlags = 0;
  // Run-time state.
  float reserved = 0;        // stored with the state, not used
  float emissionAzimuth = 0;
  float emissionPolar = 0;
  uint32_t startTime = 0;    // ms, set by SetLifespan
  int32_t activeTime = 0;    // ms active after the start: lifetime + lifespan, or -1
  int32_t emissionTime = 0;  // ms of emission (the lifespan)

  // Shape flags 5, direction (0, 0, 1), everything else of the stored words
  // 0; the run-time state is left as it is.
  void CreateDefaultValues();
  // The emission state (version 1 to 3).
  bool Serialize(obstream& out) const;
  bool Unserialize(ibstream& in, int32_t version);
};

struct ZV3D_PS_ParticleProperties_Data_t {
  int32_t lifetime = 0;  // ms
  float lifetimeVariance = 0;
  float speed = 0;
  float speedVariance = 0;
  gmVector3 acceleration;
  gmVector4 startColour;  // the fourth component is the alpha
  gmVector4 middleColour;
  gmVector4 endColour;
  float startSize = 0;
  float middleSize = 0;
  float endSize = 0;
  float sizeRampIn = 0;  // fractions of the lifetime
  float sizeRampOut = 0;
  float alphaRampIn = 0;
  float alphaRampOut = 0;
  // x and y give the ranges of two draws per update that change nothing.
  gmVector3 directionJitter;
  gmVector3 positionJitter;  // per-axis random displacement per update
  float reserved1 = 0;
  float spin = 0;  // revolutions per second
  float reserved2 = 0;
  float spinRampIn = 0;
  float spinRampOut = 0;
  float scale = 0;
  float scaleVariance = 0;

  void CreateDefaultValues();
};

struct ZV3D_PS_ParticleProperties_t : ZV3D_PS_ParticleProperties_Data_t {
  float lifetimeSeconds = 0;  // derived from the lifetime by UpdateProperties
};

struct ZV3D_PS_Properties_t {
  ZV3D_PS_BoundingBox_t boundingBox;
  ZV3D_PS_BoundingBox_t worldBox;  // the box at the emitter's world position
  float boxRadius = 0;
  ZV3D_PS_EmissionProperties_t emission;
  ZV3D_PS_ParticleProperties_t particle;

  // The defaults a new system starts with (built once).
  static const ZV3D_PS_Properties_t& Defaults();
};

// ---------------------------------------------------------------- particles

struct ZV3D_PS_Particle_Data_t {
  float size = 0;
  gmVector3 position;
  gmVector3 velocity;
  gmVector4 spare;  // carried and stored, never read
  gmVector4 colour;
  float spinAngle = 0;  // radians
  float birth = 0;      // seconds
  float reserved = 0;
  float life = 0;  // seconds
  float middleTime = 0;
  float alphaInEnd = 0;
  float alphaOutStart = 0;
  float sizeInEnd = 0;
  float sizeOutStart = 0;
  float spinStart = 0;
  float spinEnd = 0;
  // 1 / the spans: birth-middle, middle-end, alpha in, alpha out, size in,
  // size out, spin in, spin out.
  float invMiddle = 0;
  float invEnd = 0;
  float invAlphaIn = 0;
  float invAlphaOut = 0;
  float invSizeIn = 0;
  float invSizeOut = 0;
  float invSpinIn = 0;
  float invSpinOut = 0;
  float scale = 0;
  int32_t alive = 0;
  int32_t imageMade = 0;
};

class ZV3D_PS_Particle : public ZV3D_PS_Particle_Data_t {
 public:
  ZV3D_PS_Particle() = default;
  virtual ~ZV3D_PS_Particle() = default;
  ZV3D_PS_Particle(const ZV3D_PS_Particle&) = delete;
  ZV3D_PS_Particle& operator=(const ZV3D_PS_Particle&) = delete;

  // Image hooks, given the particle's slot; without effect here.
  virtual bool CreateImage(int32_t slot);
  virtual void ReleaseImage(int32_t slot);
  virtual bool UpdateImage(int32_t slot, bool redraw);
  virtual void InvalidateImage(int32_t slot, bool after);
  // The particle record; true when the stream has no error.
  virtual bool Serialize(obstream& out);
  virtual bool Unserialize_Ver1(ibstream& in);

  bool IsAlive() const { return alive != 0; }
};

// Counts spawned and destroyed particles while enabled (nothing enables it).
class PS_profile_c {
 public:
  void Clear() { spawned = destroyed = 0; }
  void Stop() { enabled = false; }

  uint32_t spawned = 0;
  uint32_t destroyed = 0;
  bool enabled = false;
};

// ---------------------------------------------------------------- system

class ZV3D_ParticleSystem {
 public:
  // Slots above this are refused at construction (0 slots and a log line):
  // the count is a signed word in the stored state.
  static constexpr uint32_t kMaxSlots = 0x7FFFFFFF;
  // The error a refused stored state leaves on the stream.
  static constexpr int32_t kErrorBadRecord = 1;

  // ---- construction
  // maxParticles empty slots, each given a particle at once when create is
  // set; the default properties; the clock read.
  ZV3D_ParticleSystem(uint32_t maxParticles, bool create);
  // Releases and deletes the particles; leaves its manager.
  virtual ~ZV3D_ParticleSystem();
  ZV3D_ParticleSystem(const ZV3D_ParticleSystem&) = delete;
  ZV3D_ParticleSystem& operator=(const ZV3D_ParticleSystem&) = delete;

  // ---- the engine's hooks (in this order)
  // Emits up to n particles into empty or dead slots from the cursor on,
  // looking at each slot at most once.
  virtual void SpawnParticles(int32_t n);
  // Emission for ms from now (-1 endless).
  virtual void SetLifespan(int32_t ms);
  virtual GLRandom& _GetRandomNumberGenerator();
  virtual void DoOnFirstUpdate() {}
  // One step: dt above 0.00001 is taken as the elapsed time, else the clock
  // says. Nothing while paused.
  virtual void Update(float dt);
  virtual gmVector3 GetPos();
  virtual void GetPos(gmVector3& out);
  virtual gmVector3 GetEmitterVelocity();
  virtual void GetEmitterVelocity(gmVector3& out);
  virtual void _DestroyParticle(int32_t slot);
  virtual void _Think();
  virtual void _SpawnParticle(int32_t slot);
  virtual uint32_t _GetCurrentTime();

  // ---- properties and time
  void UpdateProperties();
  void UpdateTime();
  bool IsSystemActive() const;
  // Copies the properties, then UpdateProperties.
  void SetProperties(const ZV3D_PS_Properties_t* properties);
  ZV3D_PS_Properties_t& GetProperties() { return mProperties; }
  const ZV3D_PS_Properties_t& GetProperties() const { return mProperties; }

  // ---- queries
  int32_t GetNumParticles() const { return mLiveCount; }
  int32_t GetMaxParticles() const { return mMaxParticles; }
  ZV3D_PS_Particle** GetParticles() const { return mSlots.empty() ? nullptr : const_cast<ZV3D_PS_Particle**>(mSlots.data()); }
  // Null outside 0 to max - 1 and for a slot never used.
  ZV3D_PS_Particle* GetIndexedParticle(int32_t i) const;
  bool IsParticleAlive(int32_t i) const;
  bool IsInfinite() const { return mProperties.emission.lifespan == -1; }
  void SetPausedState(bool paused) { mPaused = paused ? 1 : 0; }
  bool IsSystemPaused() const { return mPaused != 0; }
  bool IsPausable() const { return (mProperties.emission.systemFlags & ZV3D_PS_EmissionProperties_t::kSystemPausable) != 0; }
  bool IsPerformanceHog() const {
    return (mProperties.emission.systemFlags & ZV3D_PS_EmissionProperties_t::kSystemPerformanceHog) != 0;
  }
  bool IsFirstUpdate() const {
    return (mProperties.emission.systemFlags & ZV3D_PS_EmissionProperties_t::kSystemFirstUpdate) != 0;
  }
  void IsFirstUpdate(bool on);
  bool IsPointOutsideBoundingBox(const gmVector3& p) const;
  ZV3D_PS_Manager* GetManager() const { return mManager; }
  void SetManager(ZV3D_PS_Manager* manager) { mManager = manager; }
  float GetAccumulator() const { return mAccumulator; }
  int32_t GetSpawnCursor() const { return mSpawnCursor; }
  uint32_t GetCurrentMilliseconds() const { return mCurrentMs; }
  float GetCurrentTime() const { return mCurrentTime; }
  float GetPreviousTime() const { return mPreviousTime; }
  float GetElapsedTime() const { return mElapsedTime; }

  // ---- random numbers
  // 0 to 1 from the system's generator.
  float _GetRandom();
  float _GetRandom(float a, float b) { return a + (b - a) * _GetRandom(); }
  float CalcNewJitter(float x);
  // The generator all particle systems share.
  static GLRandom& SharedRandom();

  // ---- stored form (see the top of this file)
  bool Serialize(obstream& out);
  bool Unserialize_Ver1(ibstream& in) { return UnserializeState(in, 1); }
  bool Unserialize_Ver2(ibstream& in) { return UnserializeState(in, 2); }
  bool Unserialize_Ver3(ibstream& in) { return UnserializeState(in, 3); }

 protected:
  bool UnserializeState(ibstream& in, int32_t version);
  // Deletes every particle and makes count empty slots.
  void ResetSlots(int32_t count);

  PS_profile_c mProfile;
  ZV3D_PS_Properties_t mProperties;
  std::vector<ZV3D_PS_Particle*> mSlots;  // owned; null for a slot never used
  int32_t mSpawnCursor = 0;
  float mAccumulator = 0;  // fractional particles still to emit
  int32_t mLiveCount = 0;
  int32_t mMaxParticles = 0;
  uint32_t mCurrentMs = 0;
  float mCurrentTime = 0;
  float mPreviousTime = 0;
  float mElapsedTime = 0;
  int32_t mPaused = 0;
  ZV3D_PS_Manager* mManager = nullptr;
  // The largest max-particle count a stored state may bring.
  int32_t mCapacity = 0;
};

// ---------------------------------------------------------------- manager

class ZV3D_PS_Manager {
 public:
  ZV3D_PS_Manager() = default;
  // Deletes the systems it owns and clears the manager of the others.
  ~ZV3D_PS_Manager();
  ZV3D_PS_Manager(const ZV3D_PS_Manager&) = delete;
  ZV3D_PS_Manager& operator=(const ZV3D_PS_Manager&) = delete;

  // Appends the system (a null one: a new owned system of 2000 particles)
  // and makes it the last one added. True.
  bool AddNewSystem(ZV3D_ParticleSystem* system, bool own);
  // Takes the system off the list; it forgets the manager.
  void RemoveSystem(ZV3D_ParticleSystem* system);
  // Updates every system from the last to the first; an inactive one is
  // deleted when owned and dropped either way.
  void Update();
  // The properties of the system added last; null when none was added or
  // it is no longer at its place in the list.
  ZV3D_PS_Properties_t* GetLastSystemProperties();

  int32_t GetSystemCount() const { return static_cast<int32_t>(mSystems.size()); }
  ZV3D_ParticleSystem* GetSystem(int32_t i) const {
    return i >= 0 && i < GetSystemCount() ? mSystems[static_cast<size_t>(i)].system : nullptr;
  }
  bool OwnsSystem(int32_t i) const { return i >= 0 && i < GetSystemCount() && mSystems[static_cast<size_t>(i)].owned; }

 private:
  struct Entry {
    ZV3D_ParticleSystem* system;
    bool owned;
  };
  int32_t mLastIndex = -1;
  std::vector<Entry> mSystems;
};

// The manager the engine's unit manager makes and deletes; null outside
// that time. The level's tick calls its Update.
extern ZV3D_PS_Manager* gpParticleManager;
