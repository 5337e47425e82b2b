#pragma once
// ZVSndManager: the one object through which the game makes, finds, plays,
// pauses, stops and frees sound buffers (zvsndbuffer.h).
//
// It keeps every live buffer in one list, sorts sounds into twelve
// categories (each with a volume, an audible-volume limit, a play limit and
// a listener view), applies a total play limit, picks the sound that gives
// way when a limit is reached (lowest priority, then quietest), turns a 3D
// position into volume and pan for a listener, loads "WAVE" resources
// through the resource manager (its construction registers the translator)
// and writes a statistics report to the error log.
//
// It touches no device: a driver derives from it (ZVLinuxSndManager over
// SDL_mixer, zvlinuxsnd.h) or adds nothing (ZVNULLSndManager, the silent one
// used when sound is switched off: never inited, every request answers none).
//
// Scales: volumes 0 (silent) to 10000 (full), pans -1000 (left) to 1000
// (right). Buffer volumes are kept relative to their category's volume.
//
// Lifetime: one per process in gpZVSndManager, made and deleted by the game
// shell; deleting it deallocates every buffer it can and empties the WAVE
// cache. Game thread only: the audio thread never calls the manager.

#include <cstdint>
#include <vector>

#include "gm/gmVec3.h"
#include "zvsndbuffer.h"

class ZVLibHeader;
class ZVLibDataEntry;
struct tWAVEFORMATEX;

// A listener's answer for one sound.
struct ZVSnd2DVolume {
  int32_t volume = 0;  // 0..10000
  int32_t pan = 0;     // -1000..1000
};

// One listener per category; a plain record the game writes through
// ZVSndManager::Viewer.
struct ZVSndView {
  enum : int32_t { kActive = 0x1 };  // set by the game with the radius

  void SetRadius(float radius) {
    this->radius = radius;
    radiusSquared = radius * radius;
  }
  void SetPos(const gmVector3* position) {
    if (position) pos = *position;
  }
  void SetPos(float x, float y, float z) { pos.assign(x, y, z); }
  // Volume falls with the square of the distance to 0 at the radius; only
  // x gives the pan. The modifier divides distances (0 and 1 leave them;
  // exactly 10000 keeps only the direction, at full volume). An inactive view
  // answers (10000, 0) and false. The squared distance goes to
  // outSquaredDistance when given.
  bool Get2DVolume(const gmVector3* position, ZVSnd2DVolume* out, float* outSquaredDistance, float modifier) const;

  int32_t flags = 0;
  gmVector3 pos;
  float radius = 0.0f;
  float radiusSquared = 0.0f;
};

class ZVSndManager {
 public:
  // Categories are indexes 0..11 without behaviour of their own, except
  // music, whose play count is whether the mixer's music plays. The game's
  // two listener views are those of categories 2 and 6.
  enum CATEGORIES : uint32_t { kMusicCategory = 10, kCategoryCount = 12 };
  enum : uint32_t { kOptionPlayInaudible = 0x1, kOptionAutoUpdateViews = 0x2 };
  enum : int32_t { kStateInited = 0x1, kStateAudible = 0x2 };

  // Registers the "WAVE" translator with the resource manager; every
  // category at volume 10000, audible limit 0 and play limit 16; total
  // play limit 16; not inited, muted.
  ZVSndManager();
  // DeallocAll; buffers still listed are left to their users, detached.
  virtual ~ZVSndManager();
  ZVSndManager(const ZVSndManager&) = delete;
  ZVSndManager& operator=(const ZVSndManager&) = delete;

  // ---- driver and state
  virtual bool InitDriver(int32_t exclusive, const tWAVEFORMATEX* format) = 0;
  virtual void ReleaseDriver() = 0;
  // When inited: 2 makes it audible, anything else mutes. Answers IsInited.
  virtual bool SetState(int32_t state);
  virtual int32_t GetState() { return mState; }
  virtual bool IsInited() { return (mState & kStateInited) != 0; }
  virtual bool IsMuted() { return (mState & kStateAudible) == 0; }
  virtual bool IsAudible() { return (mState & kStateAudible) != 0; }

  // ---- buffers made by the driver (none without a device)
  virtual ZVSndBuffer* AllocBuffer(int32_t size, uint32_t flags, const tWAVEFORMATEX* format, void* extra) = 0;
  virtual ZVSndBuffer* DuplicateBuffer(ZVSndBuffer* source) = 0;

  // ---- "WAVE" resources (none while not audible)
  // The resource's buffer for one more user: the master for the first user,
  // else a duplicate. Give it back with DeallocBuffer.
  virtual ZVSndBuffer* GetZvLibWAVE(ZVLibHeader* library, uint32_t resID);
  // Loads only the first 1.2 seconds and reads on from the library file;
  // cannot be shared (a second request is a fatal stop).
  virtual ZVSndBuffer* GetZvLibWAVEStreamed(ZVLibHeader* library, uint32_t resID);
  // The same over a WAVE file; flags are not used.
  virtual ZVSndBuffer* GetStreamed(const char* fileName, uint32_t flags);
  // The resource manager's procedure for "WAVE" (load, dispose, cache).
  static int32_t ZVLibWAVETranslator(ZVLibHeader* library, uint32_t type, uint32_t resID, ZVLibDataEntry* entry,
                                     int32_t message, int32_t param, uint32_t extra);

  // ---- the list
  // Appends the buffer (once) and makes this its parent.
  virtual void Attach(ZVSndBuffer* buffer);
  virtual void Remove(ZVSndBuffer* buffer);          // and clears the parent link
  virtual void RemoveFromList(ZVSndBuffer* buffer);  // keeps the parent link
  // Calls proc (buffer, a, b) in list order until one answers nonzero; that answer, or 0.
  using EnumerateProc = int32_t (*)(ZVSndBuffer* buffer, int32_t a, int32_t b);
  int32_t EnumerateSounds(EnumerateProc proc, int32_t a, int32_t b);

  // ---- stopping, pausing, freeing
  virtual void StopAll();
  // Buffers of the category (with exclude: of every other category);
  // clearStoppedProc first removes their stopped procedures.
  virtual void StopAll(uint32_t category, bool exclude, bool clearStoppedProc);
  // Pause (pause) on every buffer with the user ID (0: all); how many.
  virtual int32_t Pause(bool pause, uint32_t userID);
  virtual int32_t Pause(uint32_t category, bool exclude, bool pause, uint32_t userID);
  // Stops and deallocates every buffer, then empties the WAVE cache.
  virtual void DeallocAll();
  // Deallocates buffers last started before time (flags bit 0 spares playing ones).
  virtual void DeallocOld(uint32_t time, uint32_t flags);
  // Deallocates buffers marked with Free that neither play nor pause.
  virtual void DeallocFreeStopped();

  // ---- counting, limits, priority
  // Playing buffers with the user ID (0: all).
  virtual int32_t PlayCount(uint32_t userID);
  // Playing buffers of the category, all playing ones into outTotal when
  // given; for music 1 or 0 (outTotal untouched).
  virtual int32_t CategoryPlayCount(uint32_t category, int32_t* outTotal);
  // True when a sound of this priority and category may start, after
  // stopping one of lower priority if a limit is reached.
  virtual bool CheckPlayLimit(ZVSndBuffer* buffer);
  virtual bool CheckPlayLimit(int32_t priority, uint32_t category);
  // Stops the lowest-priority playing sound not above priority (among
  // equals the first, unless a later one of the category is no louder).
  virtual bool StopLowerPriority(int32_t priority, uint32_t category);
  virtual void SetPlayLimit(uint32_t category, int32_t limit);
  virtual void SetTotalPlayLimit(int32_t limit) { mTotalPlayLimit = limit; }
  int32_t GetPlayLimit(uint32_t category) const;
  int32_t GetTotalPlayLimit() const { return mTotalPlayLimit; }

  // ---- volume
  // Clamped to 0..10000; the category's buffers move by the change.
  virtual bool SetVolume(uint32_t category, int32_t volume);
  virtual bool GetVolume(uint32_t category, int32_t* volume);
  // Non-looping sounds at or below their category's limit do not start
  // (unless PlayInaudible). Above 11 categories: a fatal stop.
  virtual void SetAudibleVolumeLimit(uint32_t category, int32_t volume);
  virtual void SetAudibleVolumeLimit(int32_t volume);  // every category
  int32_t AudibleVolumeLimit(uint32_t category) const;
  virtual void PlayInaudible(bool on);
  virtual void AutoUpdateSoundViews(bool on);
  bool PlayInaudible() const { return (mOptions & kOptionPlayInaudible) != 0; }
  bool AutoUpdateSoundViews() const { return (mOptions & kOptionAutoUpdateViews) != 0; }
  // A value of [low, high] as a volume, and back.
  virtual int32_t LinearRangeToVolume(int32_t value, int32_t low, int32_t high);
  virtual int32_t VolumeToLinearRange(int32_t volume, int32_t low, int32_t high);
  // 10^(volume / 10000 - 1): 1.0 at 10000, exactly 0.0 at 0.
  virtual float VolumeToLinearMultiplier(int32_t volume);

  // ---- listeners
  // The category's view, or none for a category above 11.
  ZVSndView* Viewer(uint32_t category);
  virtual void SetViewerPosition(uint32_t category, const gmVector3* position);
  virtual bool GetViewerPosition(uint32_t category, gmVector3* out);
  // UpdateSpatialPosition on every buffer of the category.
  virtual void UpdateSpatialSounds(uint32_t category);

  // ---- report
  // Every buffer's state to the error log; with text none, under a heading
  // and with totals.
  virtual void DumpStats(const char* text);
  virtual void SetupDebugSupport() {}
  int32_t DebugSupportOn() const { return mDebugSupport; }

 protected:
  // Whether the mixer's music plays (the driver knows).
  virtual bool MusicPlaying() { return false; }
  // Truncation toward zero that stays defined: NaN gives 0, values beyond
  // the 32-bit range the nearest end.
  static int32_t TruncateToInt(double value);

  uint32_t mOptions = 0;
  std::vector<ZVSndBuffer*> mBuffers;  // attachment order
  int32_t mState = 0;

 private:
  static bool ValidCategory(uint32_t category) { return category < kCategoryCount; }

  int32_t mVolume[kCategoryCount];
  int32_t mAudibleLimit[kCategoryCount];
  int32_t mTotalPlayLimit = 16;
  int32_t mPlayLimit[kCategoryCount];
  ZVSndView mViews[kCategoryCount];
  int32_t mDebugSupport = 0;
};

// The silent manager: opens nothing, makes no buffers; its linear-range
// mapping puts the range on the upper half of the volume scale.
class ZVNULLSndManager : public ZVSndManager {
 public:
  ZVNULLSndManager(int32_t exclusive = 0, const tWAVEFORMATEX* format = nullptr);

  bool InitDriver(int32_t exclusive, const tWAVEFORMATEX* format) override;
  void ReleaseDriver() override { mState = 0; }
  ZVSndBuffer* AllocBuffer(int32_t, uint32_t, const tWAVEFORMATEX*, void*) override { return nullptr; }
  ZVSndBuffer* DuplicateBuffer(ZVSndBuffer*) override { return nullptr; }
  int32_t LinearRangeToVolume(int32_t value, int32_t low, int32_t high) override;
  int32_t VolumeToLinearRange(int32_t volume, int32_t low, int32_t high) override;
};

// The process's sound manager (made by the game shell), or none.
extern ZVSndManager* gpZVSndManager;
