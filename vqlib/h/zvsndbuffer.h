#pragma once
// Sound buffers and the sources they read their samples from.
//
// ZVSndBuffer is one playable sound: its format, volume (0..10000), pan
// (-1000..1000), category, priority, user tags, 3D position, the master it
// was duplicated from, its data source for streaming and two procedures its
// owner installs: one run when the sound stops, one when the buffer is freed.
// It is the portable base; the driver's subclass (ZVLinuxSndBuffer) holds the
// device data and does play, stop, pause, volume and pan on the device.
//
// Ownership: only the sound manager's driver makes buffers (AllocBuffer,
// DuplicateBuffer); they live in the manager's list. Users never delete
// them: Free marks a buffer to be destroyed once its data is released
// (DeallocBuffer, or the manager's DeallocFreeStopped for finished one-shot
// sounds). A buffer loaded from a "WAVE" resource belongs to the resource
// entry; later users of the same resource get duplicates, each with its own
// copy of the samples, and every deallocation gives one reference back.
//
// Threads: game thread only. The stopped procedure runs on the game thread
// too, at most once per start: when the game halts a sound (Stop, Pause,
// limits, caching, deallocation) inside that call; when a sound ends by
// itself, later, from the event pump (ProcessSystemEvents) or the manager's
// DeallocFreeStopped.
//
// Stream infos are the sources FillBuffer reads sample bytes from: a byte
// range of a read stream (ZVSndBRStreamInfo) or a queue of data blocks
// (ZVSndBlockStreamInfo). A buffer owns the one it is given.

#include <cstdint>
#include <deque>
#include <memory>

#include "gm/gmVec3.h"
#include "zvlib.h"

class BReadStream;
class ZVSndBuffer;
class ZVSndManager;
struct tWAVEFORMATEX;

// ---- Stream infos --------------------------------------------------------------

class ZVSndStreamInfo {
 public:
  virtual ~ZVSndStreamInfo() = default;
  virtual int32_t GetRemainingSize() = 0;
  // Bytes copied into destination (at most count).
  virtual int32_t Read(uint8_t* destination, uint32_t count) = 0;
  virtual int32_t GetPos() = 0;
  virtual int32_t SetPos(int32_t position) = 0;
  // A new info over the same data.
  virtual ZVSndStreamInfo* Copy() = 0;

  int32_t GetStart() const { return mStart; }
  int32_t GetSize() const { return mSize; }

 protected:
  int32_t mStart = 0;
  int32_t mSize = 0;
  int32_t mMark = 0;
  int32_t mReserved = 0;
};

// Bytes [start, start + size) of a read stream, counted in the stream's own
// positions. Reads stop at the end of the range even where the stream goes
// on (a resource's stream runs on into the next resource). Copies share the
// stream and its position; it is closed when the last of them goes, and with
// closeHandle the file handle under it too (a handle opened for this sound).
class ZVSndBRStreamInfo : public ZVSndStreamInfo {
 public:
  ZVSndBRStreamInfo() = default;
  ZVSndBRStreamInfo(BReadStream* stream, int32_t start, int32_t size, bool closeHandle = false);

  int32_t GetRemainingSize() override;
  int32_t Read(uint8_t* destination, uint32_t count) override;
  int32_t GetPos() override;
  // From the stream's start.
  int32_t SetPos(int32_t position) override;
  ZVSndStreamInfo* Copy() override;

 private:
  std::shared_ptr<BReadStream> mStream;
};

// One queued block: its bytes (allocated with new[], freed with the block)
// and their count.
struct wavehdr_tag {
  wavehdr_tag() = default;
  wavehdr_tag(const uint8_t* bytes, uint32_t length);  // copies the bytes
  ~wavehdr_tag() { delete[] lpData; }
  wavehdr_tag(const wavehdr_tag&) = delete;
  wavehdr_tag& operator=(const wavehdr_tag&) = delete;

  uint8_t* lpData = nullptr;
  uint32_t dwBufferLength = 0;
};

// A queue of blocks a producer appends and the buffer drains, guarded by
// the buffer's lock. Nothing in the game makes one; it cannot be copied, so
// a buffer that reads from one must never be duplicated (a fatal stop).
class ZVSndBlockStreamInfo : public ZVSndStreamInfo {
 public:
  ZVSndBlockStreamInfo() = default;
  ZVSndBlockStreamInfo(int32_t start, int32_t size);
  ~ZVSndBlockStreamInfo() override = default;

  // Takes the block; its length is added to the size.
  void Append(wavehdr_tag* block);
  void SetSndBuffer(ZVSndBuffer* buffer) { mBuffer = buffer; }

  int32_t GetRemainingSize() override;  // size - consumed
  int32_t Read(uint8_t* destination, uint32_t count) override;
  int32_t GetPos() override;  // bytes consumed
  // Only 0 (a fatal stop otherwise): drops every queued block.
  int32_t SetPos(int32_t position) override;
  ZVSndStreamInfo* Copy() override;  // fatal stop

 private:
  void Lock();
  void Unlock();

  std::deque<std::unique_ptr<wavehdr_tag>> mBlocks;
  int32_t mConsumed = 0;
  ZVSndBuffer* mBuffer = nullptr;
};

// ---- Buffers --------------------------------------------------------------------

// Flag bits of a buffer.
enum : int32_t {
  kZVSndFreeRequested = 0x02,   // destroy once the data is released ("Detached")
  kZVSndDeallocated = 0x04,     // device data released ("Dealloced")
  kZVSndSpatial = 0x08,         // has a 3D position
  kZVSndCached = 0x10,          // kept by the resource cache, out of the manager's list
  kZVSndStoppedPending = 0x20,  // started; the stopped procedure is still owed
};

// Pause count of a buffer never started since it was made or revived.
constexpr int32_t kZVSndPauseFresh = 10000;

// Stopped and free procedures; they receive the buffer.
using ZVSndBufferProc = int32_t (*)(ZVSndBuffer* buffer);

class ZVSndBuffer : public ZVLibLink {
 public:
  // Flags cleared, volume 0, no master or parent, no procedures; bits per
  // sample, channels and starting frequency from the format when given.
  ZVSndBuffer(int32_t size, uint32_t flags, const tWAVEFORMATEX* format, void* extra);
  // Leaves the parent manager's list and deletes the stream info.
  ~ZVSndBuffer() override;

  // ---- plain values
  virtual void SetZVLibID(uint32_t id) { mResourceID = id; }
  virtual void SetStreamInfo(ZVSndStreamInfo* info);  // takes it; deletes the old one
  virtual int32_t GetStartingFrequency() { return mStartingFrequency; }
  virtual uint32_t GetCategory() { return mCategory; }
  virtual void SetCategory(uint32_t category) { mCategory = category; }
  virtual int32_t GetFlags() { return mFlags; }
  virtual void SetFlags(int32_t bits) { mFlags |= bits; }
  virtual void ClearFlags(int32_t bits) { mFlags &= ~bits; }
  virtual void SetPriority(int32_t priority) { mPriority = priority; }
  virtual void SetDistanceModifier(float modifier) { mDistanceModifier = modifier; }
  virtual float GetDistanceModifier() { return mDistanceModifier; }

  bool TestFlags(int32_t bits) const { return (mFlags & bits) != 0; }
  void Free() { mFlags |= kZVSndFreeRequested; }
  bool IsInCachedState() const { return TestFlags(kZVSndCached); }
  bool IsStoppedCallbackPending() const { return TestFlags(kZVSndStoppedPending); }
  void StoppedCallbackPending(bool pending);

  int32_t GetSize() const { return mSize; }
  bool IsStreamed() const { return mStreamInfo != nullptr; }
  ZVSndStreamInfo* GetStreamInfo() const { return mStreamInfo; }
  ZVSndManager* GetParentManager() const { return mParent; }
  ZVSndBuffer* GetMaster() const { return mMaster; }
  void _ForceMasterLink(ZVSndBuffer* master) { mMaster = master; }
  uint32_t GetZVLibID() const { return mResourceID; }
  uint32_t GetUserID() const { return mUserID; }
  void SetUserID(uint32_t id) { mUserID = id; }
  uint32_t GetUserData() const { return mUserData; }
  void SetUserData(uint32_t data) { mUserData = data; }
  // The engine object that plays through this buffer (none: nobody) and
  // the identifier of the sound phase it plays. A duplicate starts with
  // neither.
  void* GetOwner() const { return mpOwner; }
  void SetOwner(void* owner) { mpOwner = owner; }
  uint32_t GetPhaseID() const { return mPhaseID; }
  void SetPhaseID(uint32_t id) { mPhaseID = id; }
  int32_t GetPriority() const { return mPriority; }
  uint32_t GetTimeStamp() const { return mTimeStamp; }  // tick of the last start or resume
  int32_t GetPauseCount() const { return mPauseCount; }

  // ---- device work (the driver's)
  virtual int32_t WaitForSndLock(uint32_t timeout) = 0;
  virtual int32_t ReleaseSndLock() = 0;
  virtual bool GetVolume(int32_t* volume) = 0;
  virtual bool SetVolume(int32_t volume) = 0;
  virtual bool GetPan(int32_t* pan) = 0;
  virtual bool SetPan(int32_t pan) = 0;
  // Makes the device data from up to size bytes of the source; the bytes read.
  virtual int32_t FillBuffer(int32_t offset, int32_t size, ZVSndStreamInfo* info, const tWAVEFORMATEX* format) = 0;
  virtual int32_t FillBuffer(int32_t offset, int32_t size, const uint8_t* data) = 0;
  // Releases the device data (stopping the sound first).
  virtual void DeallocBufferLow() = 0;
  virtual bool Play(bool loop) = 0;
  virtual bool Stop() = 0;
  virtual bool Pause(bool pause) = 0;
  virtual bool SetFrequency(int32_t rate) = 0;
  virtual bool GetFrequency(int32_t* rate) = 0;
  virtual int32_t GetPosition(uint32_t* position) = 0;
  virtual int32_t SetPosition(uint32_t position) = 0;
  virtual bool IsValid() = 0;  // holds device data
  virtual bool IsPlaying() = 0;
  virtual bool IsFading() = 0;
  virtual int32_t Fade(uint32_t time, uint32_t steps, int32_t volume) = 0;
  // Neither 0 nor fresh.
  virtual bool IsPaused() { return mPauseCount != 0 && mPauseCount != kZVSndPauseFresh; }

  // ---- giving the data back
  // A duplicate frees its copy and returns its reference on the resource; a
  // resource master gives itself back to the resource cache; any other
  // master frees its data. A buffer marked with Free is then destroyed.
  // Nothing happens for a master already deallocated.
  virtual void DeallocBuffer();
  // Destroys a buffer marked with Free once its data is gone.
  virtual void ReleaseDetached();

  // ---- 3D position
  // With a position: spatial, stored, UpdateSpatialPosition. None: not
  // spatial (the old coordinates stay).
  virtual void SetSpatialPosition(const gmVector3* position);
  // False when not spatial; else copies the position when out is given.
  virtual bool GetSpatialPosition(gmVector3* out);
  virtual bool UpdateSpatialPosition(bool force);

  // ---- procedures
  virtual bool SetStoppedCallback(ZVSndBufferProc proc);
  // Runs the stopped procedure when one is installed and owed; true when it
  // answered nonzero.
  virtual bool DoStoppedCallback();
  virtual bool SetFreeCallback(ZVSndBufferProc proc);
  virtual bool DoFreeCallback();

  // ---- cache (the WAVE translator) and the manager's stopped state
  // Cached: out of the manager's list (the parent link stays), data kept.
  virtual bool _PutInCachedState();
  // Fresh again and back in the parent's list.
  virtual bool _ReviveBuffer();
  virtual void _EnterStoppedState() {}

 protected:
  // Duplication: every field but the resource entry; position (0, 0, 0);
  // not free-requested, not deallocated, and owing no stopped procedure
  // (the source's start is not its own). The driver copies the device data.
  ZVSndBuffer(const ZVSndBuffer& source);

  int32_t mSize = 0;
  int32_t mFlags = 0;
  uint32_t mTimeStamp = 0;
  int32_t mFrequency = 0;
  int32_t mVolume = 0;
  int32_t mBitsPerSample = 0;
  int32_t mChannels = 0;
  int32_t mStartingFrequency = 0;
  ZVSndBuffer* mMaster = nullptr;  // itself when not a duplicate
  ZVSndManager* mParent = nullptr;
  int32_t mPauseCount = 0;  // kZVSndPauseFresh, 0 not paused, else nested pauses
  int32_t mLoop = 0;
  uint32_t mUserData = 0;
  uint32_t mUserID = 0;  // filter of the manager's PlayCount and Pause (0: untagged)
  uint32_t mCategory = 0;
  ZVSndStreamInfo* mStreamInfo = nullptr;
  gmVector3 mPosition;
  float mDistanceModifier = 0.0f;  // 0: no scaling
  uint32_t mResourceID = 0;
  int32_t mPriority = 0;  // higher is more important
  ZVSndBufferProc mStoppedProc = nullptr;
  ZVSndBufferProc mFreeProc = nullptr;
  void* mpOwner = nullptr;
  uint32_t mPhaseID = 0;

 private:
  friend class ZVSndManager;  // keeps the parent link with the list
};
