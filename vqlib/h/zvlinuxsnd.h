#pragma once
// The sound driver over SDL_mixer (through the mixer seam, zvmixer.h) and
// the music functions.
//
// ZVLinuxSndManager opens the device (22050 Hz, 16-bit big-endian stereo,
// 2048-frame chunks) and makes ZVLinuxSndBuffer objects. A buffer converts
// its samples once, when it is filled, into a private chunk in the device's
// format, plays it on a mixer channel and maps volume (0..10000 onto 0..128,
// integer division by 78) and pan ((250 - p, p) with p = (pan + 1000) / 8)
// onto the channel.
//
// Threads: SDL_mixer's audio thread only reports that a channel finished:
// the handler moves the buffer from the channel table to a pending list under
// a mutex (never held across a mixer call). The game thread delivers the
// pending stopped procedures, and the music's finished procedure, with
// ZVLinuxSnd_DeliverFinished (called by ProcessSystemEvents and the
// manager's DeallocFreeStopped); only then does such a buffer give up its
// channel number, so a later Play never takes a channel another sound uses.
// A halt the game makes itself takes the buffer out of table and list at
// once and runs the procedure in that call.

#include <cstdint>

#include "zvsndbuffer.h"
#include "zvsndmanager.h"

struct Mix_Chunk;

// Mixing channels asked for when the device opens (4..64 from the command
// line; the driver keeps it within 1..64). 16 at start.
extern int32_t gLinuxNumChannels;
// 1 once the device has opened (never cleared); the music functions and the
// movie player test it.
extern int32_t gbLinuxSoundInitialized;

class ZVLinuxSndManager : public ZVSndManager {
 public:
  // Opens the device; without one the manager stays not inited and muted.
  ZVLinuxSndManager(int32_t exclusive = 0, const tWAVEFORMATEX* format = nullptr);
  ~ZVLinuxSndManager() override;

  bool InitDriver(int32_t exclusive, const tWAVEFORMATEX* format) override;
  // Halts every channel and the music and closes the device.
  void ReleaseDriver() override;
  // A new buffer for the format (required), attached to this manager.
  ZVSndBuffer* AllocBuffer(int32_t size, uint32_t flags, const tWAVEFORMATEX* format, void* extra) override;
  // A copy with its own chunk, attached; none for a buffer of another driver.
  ZVSndBuffer* DuplicateBuffer(ZVSndBuffer* source) override;
  // Delivers finished sounds first.
  void DeallocFreeStopped() override;
  int32_t LinearRangeToVolume(int32_t value, int32_t low, int32_t high) override;
  int32_t VolumeToLinearRange(int32_t volume, int32_t low, int32_t high) override;

 protected:
  bool MusicPlaying() override;
};

class ZVLinuxSndBuffer : public ZVSndBuffer {
 public:
  ZVLinuxSndBuffer(int32_t size, uint32_t flags, const tWAVEFORMATEX* format, void* extra);
  // A duplicate: the source's fields and a copy of its chunk, no channel.
  explicit ZVLinuxSndBuffer(const ZVLinuxSndBuffer& source);
  // Halts its channel and frees its chunk.
  ~ZVLinuxSndBuffer() override;

  bool IsValid() override { return mChunk != nullptr; }
  bool IsPlaying() override;
  bool GetVolume(int32_t* volume) override;
  bool SetVolume(int32_t volume) override;  // clamped to 0..10000
  bool GetPan(int32_t* pan) override;
  // Clamped to -1000..1000; resources whose ID has all bits of 0x5145 or of
  // 0x4E45 keep their channel's panning.
  bool SetPan(int32_t pan) override;
  bool SetFrequency(int32_t rate) override;  // stored only
  bool GetFrequency(int32_t* rate) override;

  // Reads up to size bytes and converts them to the device format: 16-bit
  // 11025 and 22050 Hz, mono or stereo, by repeating samples (byte-swapped
  // for a big-endian device); any other rate, 8-bit samples and devices of
  // another format through SDL's audio conversion. The bytes read; 0 and no
  // chunk when nothing was read or the format cannot be converted.
  int32_t FillBuffer(int32_t offset, int32_t size, ZVSndStreamInfo* info, const tWAVEFORMATEX* format) override;
  int32_t FillBuffer(int32_t offset, int32_t size, const uint8_t* data) override;  // bytes as they are
  void DeallocBufferLow() override;

  // False without data, when too quiet (unless looping or PlayInaudible),
  // when the limits refuse it or when no channel is free.
  bool Play(bool loop) override;
  bool Stop() override;
  // Nested: each pause of a playing or paused sound counts; the last
  // resume restarts it. Resuming a fresh buffer starts it.
  bool Pause(bool pause) override;
  bool UpdateSpatialPosition(bool force) override;

  bool _PutInCachedState() override;
  bool _ReviveBuffer() override;
  void _EnterStoppedState() override;

  // Not available on this platform: each prints its stub line.
  int32_t WaitForSndLock(uint32_t timeout) override;
  int32_t ReleaseSndLock() override;
  int32_t GetPosition(uint32_t* position) override;
  int32_t SetPosition(uint32_t position) override;
  bool IsFading() override;
  int32_t Fade(uint32_t time, uint32_t steps, int32_t volume) override;
  virtual int32_t GetStatus();
  int32_t HandleTimer();
  int32_t FadeTimeFunc();
  int32_t StreamTimeFunc();

  // The converted samples, or none.
  const Mix_Chunk* GetChunk() const { return mChunk; }
  int32_t GetChannel() const { return mChannel; }

 private:
  friend void ZVLinuxSnd_DeliverFinished();

  bool _Init(int32_t size, uint32_t flags, const tWAVEFORMATEX* format, void* extra);
  void MakeChunk(uint8_t* samples, uint32_t length);
  void FreeChunk();
  // The channel while the table still gives it to this buffer, else -1.
  int32_t OwnedChannel();
  // Takes the buffer out of the pending list; true when it was there (the
  // sound ended by itself and its procedure is owed).
  bool TakeFinished();
  // Takes the buffer out of table and pending list at once, then halts and
  // expires the channel it still owned; errors are printed under op when
  // given. True when a channel was released without an expire error.
  bool ReleaseChannel(const char* op);
  void ApplyVolume();
  bool ApplyPan();
  bool KeepsPanning() const;

  Mix_Chunk* mChunk = nullptr;
  uint8_t* mSamples = nullptr;  // the chunk's bytes, owned here
  int32_t mChannel = -1;
  int32_t mPan = 0;
  int32_t mLoadingProc = 0;  // loading procedures are not available: always 0
  int32_t mFading = 0;       // never set
};

// Delivers the stopped procedures of sounds that ended by themselves and
// the music's finished procedure. Game thread.
void ZVLinuxSnd_DeliverFinished();

// Plays music/<name> (home, data, then current folder) once, replacing the
// current music; finished runs on the game thread when it ends by itself.
// Names that leave the music folder are refused. Nothing without a device.
using ZVMusicFinishedProc = void (*)();
void linux_play_music(const char* name, ZVMusicFinishedProc finished);
// Halts the music; it stays loaded until the next linux_play_music.
void linux_stop_music();
