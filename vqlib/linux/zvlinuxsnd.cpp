// The sound driver over SDL_mixer: the device, buffers on mixer channels,
// sample conversion, the channel-finished handler and the delivery of
// finished sounds on the game thread.
#include "zvlinuxsnd.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>
#include <string>
#include <vector>

#include "zvclock.h"
#include "zvfilesystem.h"
#include "zvlinuxglobals.h"
#include "zvmempool.h"
#include "zvmixer.h"
#include "zvwave.h"

int32_t gLinuxNumChannels = 16;
int32_t gbLinuxSoundInitialized = 0;

namespace {

constexpr const char* kSource = "linux/zvlinuxsnd";
constexpr int kMaxChannels = 64;  // the largest channel count the command line allows
constexpr int kDeviceRate = 22050;
constexpr Uint16 kDeviceFormat = AUDIO_S16MSB;
constexpr int kDeviceChannels = 2;
constexpr int kChunkFrames = 2048;
constexpr int32_t kMaxVolume = 10000;

// What the opened device plays (as SDL_mixer reports it).
struct DeviceSpec {
  int rate = kDeviceRate;
  Uint16 format = kDeviceFormat;
  int channels = kDeviceChannels;
};
DeviceSpec gDevice;
bool gSwapSamples = false;
// Mixer calls on channels after the device closed would reach freed mixer
// state, so every such call asks this first.
bool gDeviceOpen = false;

// The channel table and the sounds that ended by themselves, shared with
// the audio thread. The lock is never held across a mixer call: the mixer
// calls the handler with its own audio lock held.
std::mutex gChannelLock;
ZVLinuxSndBuffer* gChannels[kMaxChannels] = {};
std::vector<ZVLinuxSndBuffer*> gFinished;

// Music: the hook only records the end; the procedure runs on the game thread.
std::atomic<bool> gMusicEnded{false};
ZVMusicFinishedProc gMusicProc = nullptr;
Mix_Music* gMusic = nullptr;

void Prefix(const char* op, int line) { ZVLinuxConsolePrefix(op, kSource, line); }

void ChannelDone(int channel) {
  if (channel < 0 || channel >= kMaxChannels) return;
  std::lock_guard<std::mutex> lock(gChannelLock);
  if (ZVLinuxSndBuffer* b = gChannels[channel]) {
    gChannels[channel] = nullptr;
    gFinished.push_back(b);
  }
}

void MusicDone() { gMusicEnded.store(true); }

int32_t ClampToInt32(int64_t v) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// ---- Sample conversion -----------------------------------------------------------------
// Converted once, when the chunk is made, so playback converts nothing. The
// samples are read straight into the chunk's memory and converted in place.

uint32_t SwapLanes(uint32_t v) { return ((v & 0x00FF00FFu) << 8) | ((v >> 8) & 0x00FF00FFu); }
uint16_t Swap16(uint16_t v) { return static_cast<uint16_t>((v << 8) | (v >> 8)); }

// How a buffer's samples become device frames.
struct Conversion {
  enum Kind { kRefused, kRepeat, kSDL } kind = kRefused;
  uint32_t factor = 1;  // bytes made per byte read (at most)
  uint32_t unit = 2;    // bytes repeated as one: a sample (mono) or a frame (stereo)
  SDL_AudioCVT cvt;
};

bool DeviceIsGameFormat() {
  return gDevice.rate == kDeviceRate && gDevice.channels == 2 && (gDevice.format & 0xFF) == 16 &&
         (gDevice.format & 0x8000) != 0;
}

Conversion PlanConversion(int32_t rate, int32_t channels, int32_t bits) {
  Conversion c;
  const bool listed = bits == 16 && (rate == 11025 || rate == 22050) && (channels == 1 || channels == 2);
  if (listed && DeviceIsGameFormat()) {
    // 16-bit samples repeated to 22050 Hz stereo: a mono sample fills a
    // frame, and at 11025 Hz everything is written twice.
    c.kind = Conversion::kRepeat;
    c.unit = channels == 1 ? 2 : 4;
    c.factor = (rate == kDeviceRate ? 1 : 2) * (channels == 1 ? 2 : 1);
    return c;
  }
  // Everything else through SDL. SDL adds one filter per halving or
  // doubling of the rate into a table of ten, so rates more than 16 times
  // apart are refused rather than overrun it.
  if ((bits != 8 && bits != 16) || (channels != 1 && channels != 2)) return c;
  if ((gDevice.channels != 1 && gDevice.channels != 2) || gDevice.rate <= 0 || rate <= 0) return c;
  if (static_cast<int64_t>(rate) * 16 < gDevice.rate || rate > static_cast<int64_t>(gDevice.rate) * 16) return c;
  const Uint16 source = bits == 8 ? AUDIO_U8 : AUDIO_S16LSB;
  if (SDL_BuildAudioCVT(&c.cvt, source, static_cast<Uint8>(channels), rate, gDevice.format,
                        static_cast<Uint8>(gDevice.channels), gDevice.rate) < 0)
    return c;
  c.kind = Conversion::kSDL;
  c.unit = static_cast<uint32_t>(channels * bits / 8);
  c.factor = static_cast<uint32_t>(c.cvt.len_mult > 0 ? c.cvt.len_mult : 1);
  return c;
}

// Where the samples are read to: repeating writes forward from the start
// and never overtakes what it has still to read when they sit at the end.
size_t ReadOffset(const Conversion& c, uint32_t want) {
  return c.kind == Conversion::kRepeat ? static_cast<size_t>(want) * (c.factor - 1) : 0;
}

// Converts n bytes read to buf + ReadOffset into device frames from buf;
// their length, or 0.
uint32_t Convert(Conversion& c, uint8_t* buf, size_t readOffset, uint32_t n) {
  const uint32_t units = n / c.unit;
  if (c.kind == Conversion::kSDL) {
    const uint32_t length = units * c.unit;
    if (length == 0 || !c.cvt.needed) return length;
    c.cvt.buf = buf;
    c.cvt.len = static_cast<int>(length);
    if (SDL_ConvertAudio(&c.cvt) < 0 || c.cvt.len_cvt <= 0) return 0;
    return static_cast<uint32_t>(c.cvt.len_cvt);
  }
  const bool swap = gSwapSamples;
  const uint8_t* in = buf + readOffset;
  if (c.factor == 1) {  // 22050 Hz stereo: as it is
    if (swap)
      for (uint32_t i = 0; i + 1 < n; i += 2) std::swap(buf[i], buf[i + 1]);
    return n;
  }
  // Each unit is loaded before anything is stored over it.
  if (c.unit == 4) {  // 11025 Hz stereo: every frame twice
    for (uint32_t i = 0; i < units; ++i) {
      uint32_t f;
      std::memcpy(&f, in + 4 * i, 4);
      if (swap) f = SwapLanes(f);
      const uint64_t two = static_cast<uint64_t>(f) * 0x0000000100000001ull;
      std::memcpy(buf + 8 * i, &two, 8);
    }
  } else if (c.factor == 4) {  // 11025 Hz mono: each sample in two frames
    for (uint32_t i = 0; i < units; ++i) {
      uint16_t s;
      std::memcpy(&s, in + 2 * i, 2);
      if (swap) s = Swap16(s);
      const uint64_t four = static_cast<uint64_t>(s) * 0x0001000100010001ull;
      std::memcpy(buf + 8 * i, &four, 8);
    }
  } else {  // 22050 Hz mono: each sample fills a frame
    for (uint32_t i = 0; i < units; ++i) {
      uint16_t s;
      std::memcpy(&s, in + 2 * i, 2);
      if (swap) s = Swap16(s);
      const uint32_t two = static_cast<uint32_t>(s) * 0x00010001u;
      std::memcpy(buf + 4 * i, &two, 4);
    }
  }
  return units * c.unit * c.factor;
}

}  // namespace

// ---- Manager --------------------------------------------------------------------------

ZVLinuxSndManager::ZVLinuxSndManager(int32_t exclusive, const tWAVEFORMATEX* format) { InitDriver(exclusive, format); }

ZVLinuxSndManager::~ZVLinuxSndManager() { ReleaseDriver(); }

bool ZVLinuxSndManager::InitDriver(int32_t, const tWAVEFORMATEX*) {
  if (mState != 0) return true;
  ZVMixer* mixer = ZVMixer_Get();
  if (mixer->OpenAudio(kDeviceRate, kDeviceFormat, kDeviceChannels, kChunkFrames) != 0) {
    Prefix("InitDriver", __LINE__);
    std::printf("***ERROR***: SDL_mixer error: '%s'\n", mixer->GetError());
    return false;
  }
  mixer->AllocateChannels(std::clamp<int32_t>(gLinuxNumChannels, 1, kMaxChannels));
  mixer->ChannelFinished(ChannelDone);
  int rate = 0, channels = 0;
  Uint16 format = 0;
  if (mixer->QuerySpec(&rate, &format, &channels)) {
    gDevice = DeviceSpec{rate, format, channels};
    gSwapSamples = (format & 0x1000) != 0;
  }
  {
    // Room for a report from every channel, so the handler rarely allocates.
    std::lock_guard<std::mutex> lock(gChannelLock);
    gFinished.reserve(kMaxChannels);
  }
  gDeviceOpen = true;
  mState = kStateInited | kStateAudible;
  gbLinuxSoundInitialized = 1;
  return true;
}

void ZVLinuxSndManager::ReleaseDriver() {
  mState = 0;
  if (!gDeviceOpen) return;
  ZVMixer* mixer = ZVMixer_Get();
  mixer->ChannelFinished(nullptr);
  mixer->HookMusicFinished(nullptr);
  mixer->HaltChannel(-1);
  mixer->HaltMusic();
  mixer->CloseAudio();
  gDeviceOpen = false;
  // Those halts reported nothing: no buffer holds a channel any more.
  std::lock_guard<std::mutex> lock(gChannelLock);
  std::fill(std::begin(gChannels), std::end(gChannels), nullptr);
}

ZVSndBuffer* ZVLinuxSndManager::AllocBuffer(int32_t size, uint32_t flags, const tWAVEFORMATEX* format, void* extra) {
  if (!format) return nullptr;
  ZVLinuxSndBuffer* b = new ZVLinuxSndBuffer(size, flags, format, extra);
  Attach(b);
  return b;
}

ZVSndBuffer* ZVLinuxSndManager::DuplicateBuffer(ZVSndBuffer* source) {
  ZVLinuxSndBuffer* s = dynamic_cast<ZVLinuxSndBuffer*>(source);
  if (!s) return nullptr;
  ZVLinuxSndBuffer* b = new ZVLinuxSndBuffer(*s);
  Attach(b);
  return b;
}

void ZVLinuxSndManager::DeallocFreeStopped() {
  ZVLinuxSnd_DeliverFinished();
  ZVSndManager::DeallocFreeStopped();
}

bool ZVLinuxSndManager::MusicPlaying() { return gDeviceOpen && ZVMixer_Get()->PlayingMusic() != 0; }

int32_t ZVLinuxSndManager::LinearRangeToVolume(int32_t value, int32_t low, int32_t high) {
  const float width = static_cast<float>(static_cast<int64_t>(high) - low);
  return TruncateToInt(static_cast<float>(static_cast<int64_t>(value) - low) / width * 10000.0f);
}

int32_t ZVLinuxSndManager::VolumeToLinearRange(int32_t volume, int32_t low, int32_t high) {
  const float width = static_cast<float>(static_cast<int64_t>(high) - low);
  return TruncateToInt(static_cast<double>(TruncateToInt(static_cast<float>(volume) / 10000.0f * width)) + low);
}

// ---- Buffer: construction and data --------------------------------------------------------

ZVLinuxSndBuffer::ZVLinuxSndBuffer(int32_t size, uint32_t flags, const tWAVEFORMATEX* format, void* extra)
    : ZVSndBuffer(size, flags, format, extra) {
  _Init(size, flags, format, extra);
}

ZVLinuxSndBuffer::ZVLinuxSndBuffer(const ZVLinuxSndBuffer& source)
    : ZVSndBuffer(source), mPan(source.mPan), mLoadingProc(source.mLoadingProc) {
  if (source.mChunk && source.mSamples && source.mChunk->alen > 0) {
    const uint32_t length = source.mChunk->alen;
    uint8_t* copy = static_cast<uint8_t*>(AllocMPPtr(length));
    if (copy) {
      std::memcpy(copy, source.mSamples, length);
      MakeChunk(copy, length);
    }
  }
}

ZVLinuxSndBuffer::~ZVLinuxSndBuffer() {
  ReleaseChannel(nullptr);
  FreeChunk();
}

bool ZVLinuxSndBuffer::_Init(int32_t size, uint32_t flags, const tWAVEFORMATEX* format, void*) {
  mChannel = -1;
  mSize = size;
  mVolume = kMaxVolume;
  mChunk = nullptr;
  mMaster = this;
  mPauseCount = kZVSndPauseFresh;
  mFading = 0;
  mStoppedProc = nullptr;
  mFreeProc = nullptr;
  if (format) {
    mBitsPerSample = format->wBitsPerSample;
    mChannels = format->nChannels;
    mFrequency = mStartingFrequency = static_cast<int32_t>(format->nSamplesPerSec);
  }
  mPan = 0;
  if (flags & 2) {
    Prefix("_Init", __LINE__);
    std::printf(
        "***WARNING*** there's a callback needed for loading this sound, and that feature is not implemented.\n");
  }
  mLoadingProc = 0;
  return true;
}

void ZVLinuxSndBuffer::MakeChunk(uint8_t* samples, uint32_t length) {
  mSamples = samples;
  mChunk = ZVMixer_Get()->QuickLoad_RAW(samples, length);
  if (!mChunk) {
    DeallocMPPtr(samples);
    mSamples = nullptr;
  }
}

void ZVLinuxSndBuffer::FreeChunk() {
  if (mChunk) ZVMixer_Get()->FreeChunk(mChunk);
  if (mSamples) DeallocMPPtr(mSamples);
  mChunk = nullptr;
  mSamples = nullptr;
}

int32_t ZVLinuxSndBuffer::FillBuffer(int32_t, int32_t size, ZVSndStreamInfo* info, const tWAVEFORMATEX*) {
  if (mChunk) {
    if (IsPlaying()) Stop();
    FreeChunk();
  }
  if (size <= 0 || !info) return 0;
  Conversion c = PlanConversion(mFrequency, mChannels, mBitsPerSample);
  // Never more than the source still holds: a streamed sound asks for 1.2
  // seconds at whatever rate its file claims.
  const int32_t want = std::min(size, std::max(info->GetRemainingSize(), 0));
  const uint64_t capacity = static_cast<uint64_t>(want) * c.factor + (c.kind == Conversion::kSDL ? 16 : 0);
  if (c.kind == Conversion::kRefused || capacity > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) {
    Prefix("FillBuffer", __LINE__);
    std::printf("***ERROR*** cannot convert %d bytes of %d Hz, %d-bit, %d-channel samples\n", static_cast<int>(want),
                static_cast<int>(mFrequency), static_cast<int>(mBitsPerSample), static_cast<int>(mChannels));
    return 0;
  }
  if (want <= 0) return 0;
  uint8_t* buf = static_cast<uint8_t*>(AllocMPPtr(capacity));
  if (!buf) return 0;
  const size_t at = ReadOffset(c, static_cast<uint32_t>(want));
  const int32_t n = info->Read(buf + at, static_cast<uint32_t>(want));
  const uint32_t length = n > 0 ? Convert(c, buf, at, static_cast<uint32_t>(n)) : 0;
  if (length == 0) {
    DeallocMPPtr(buf);
    return 0;
  }
  MakeChunk(buf, length);
  return mChunk ? n : 0;
}

int32_t ZVLinuxSndBuffer::FillBuffer(int32_t, int32_t size, const uint8_t* data) {
  Prefix("FillBuffer", __LINE__);
  std::printf("Thought this wasn't used...\n");
  if (mChunk) {
    if (IsPlaying()) Stop();
    FreeChunk();
  }
  if (size <= 0 || !data) return 0;
  uint8_t* copy = static_cast<uint8_t*>(AllocMPPtr(static_cast<size_t>(size)));
  if (!copy) return 0;
  std::memcpy(copy, data, static_cast<size_t>(size));
  MakeChunk(copy, static_cast<uint32_t>(size));
  return mChunk ? size : 0;
}

void ZVLinuxSndBuffer::DeallocBufferLow() {
  if (IsPlaying()) {
    Stop();
  } else if (TakeFinished()) {
    DoStoppedCallback();  // ended by itself; its procedure is still owed
  }
  ReleaseChannel(nullptr);  // a channel must never outlive its chunk
  FreeChunk();
  delete mStreamInfo;
  mStreamInfo = nullptr;
  mLoadingProc = 0;
}

// ---- Buffer: channels -------------------------------------------------------------------

int32_t ZVLinuxSndBuffer::OwnedChannel() {
  if (mChannel < 0 || mChannel >= kMaxChannels) return -1;
  std::lock_guard<std::mutex> lock(gChannelLock);
  return gChannels[mChannel] == this ? mChannel : -1;
}

bool ZVLinuxSndBuffer::TakeFinished() {
  bool found = false;
  {
    std::lock_guard<std::mutex> lock(gChannelLock);
    auto it = std::find(gFinished.begin(), gFinished.end(), this);
    if (it != gFinished.end()) {
      gFinished.erase(it);
      found = true;
    }
  }
  if (found) mChannel = -1;
  return found;
}

bool ZVLinuxSndBuffer::ReleaseChannel(const char* op) {
  const int channel = mChannel;
  mChannel = -1;
  bool owned = false;
  {
    // Table and pending list together, so a sound ending right now is
    // either halted here or delivered later, never both.
    std::lock_guard<std::mutex> lock(gChannelLock);
    auto it = std::find(gFinished.begin(), gFinished.end(), this);
    if (it != gFinished.end()) gFinished.erase(it);
    if (channel >= 0 && channel < kMaxChannels && gChannels[channel] == this) {
      gChannels[channel] = nullptr;  // so the halt below reports nothing
      owned = true;
    }
  }
  if (!owned || !gDeviceOpen) return false;
  ZVMixer* mixer = ZVMixer_Get();
  if (mixer->HaltChannel(channel) < 0 && op) {
    Prefix(op, __LINE__);
    std::printf("***ERROR*** Mix_HaltChannel(%d) error: '%s'\n", channel, mixer->GetError());
  }
  if (mixer->ExpireChannel(channel, 0) < 1) {
    if (op) {
      Prefix(op, __LINE__);
      std::printf("***ERROR*** Mix_ExpireChannel(%d) error: '%s'\n", channel, mixer->GetError());
    }
    return false;
  }
  return true;
}

bool ZVLinuxSndBuffer::IsPlaying() {
  const int32_t channel = OwnedChannel();
  return channel >= 0 && gDeviceOpen && ZVMixer_Get()->Playing(channel) == 1;
}

// ---- Buffer: volume, pan, frequency ---------------------------------------------------------

bool ZVLinuxSndBuffer::GetVolume(int32_t* volume) {
  if (volume) *volume = mVolume;
  return true;
}

bool ZVLinuxSndBuffer::SetVolume(int32_t volume) {
  mVolume = std::clamp<int32_t>(volume, 0, kMaxVolume);
  ApplyVolume();
  return true;
}

void ZVLinuxSndBuffer::ApplyVolume() {
  const int32_t channel = OwnedChannel();
  if (channel < 0 || !gDeviceOpen) return;
  ZVMixer* mixer = ZVMixer_Get();
  if (mixer->Volume(channel, mVolume / 78) < 0) {
    Prefix("SetVolume", __LINE__);
    std::printf("***ERROR***: Mix_Volume(): '%s'\n", mixer->GetError());
  }
}

bool ZVLinuxSndBuffer::GetPan(int32_t* pan) {
  if (!pan) return false;
  *pan = mPan;
  return true;
}

bool ZVLinuxSndBuffer::KeepsPanning() const {
  return (mResourceID & 0x5145u) == 0x5145u || (mResourceID & 0x4E45u) == 0x4E45u;
}

bool ZVLinuxSndBuffer::SetPan(int32_t pan) {
  mPan = std::clamp<int32_t>(pan, -1000, 1000);
  if (KeepsPanning()) return true;
  return ApplyPan();
}

bool ZVLinuxSndBuffer::ApplyPan() {
  const int32_t channel = OwnedChannel();
  if (channel < 0 || !gDeviceOpen) return true;
  const int p = (mPan + 1000) / 8;  // 0..250: the loudest side is 250, not 255
  ZVMixer* mixer = ZVMixer_Get();
  if (mixer->SetPanning(channel, static_cast<Uint8>(250 - p), static_cast<Uint8>(p)) == 0) {
    Prefix("SetPan", __LINE__);
    std::printf("***ERROR***: Mix_SetPanning(): '%s'\n", mixer->GetError());
    return false;
  }
  return true;
}

bool ZVLinuxSndBuffer::SetFrequency(int32_t rate) {
  mFrequency = rate;
  return true;
}

bool ZVLinuxSndBuffer::GetFrequency(int32_t* rate) {
  if (rate) *rate = mFrequency;
  return true;
}

// ---- Buffer: play, stop, pause ----------------------------------------------------------------

bool ZVLinuxSndBuffer::Play(bool loop) {
  if (!mChunk || !gDeviceOpen) return false;
  // Ended by itself and not yet delivered: that start's procedure comes first.
  if (TakeFinished()) DoStoppedCallback();
  if (IsPlaying()) {
    mTimeStamp = ZVMilliTick();
    return true;
  }
  ZVSndManager* parent = mParent;
  int32_t categoryVolume = kMaxVolume;
  if (parent) parent->GetVolume(mCategory, &categoryVolume);
  ZVSndView* view = parent ? parent->Viewer(mCategory) : nullptr;
  int32_t effective;
  if (TestFlags(kZVSndSpatial) && view) {
    ZVSnd2DVolume v;
    view->Get2DVolume(&mPosition, &v, nullptr, mDistanceModifier);
    effective = ClampToInt32(static_cast<int64_t>(v.volume) + categoryVolume - kMaxVolume);
    SetPan(v.pan);
  } else {
    int32_t own = 0;
    GetVolume(&own);
    effective = ClampToInt32(static_cast<int64_t>(own) + categoryVolume - kMaxVolume);
  }
  mLoop = loop ? 1 : 0;
  if (parent && !loop && !parent->PlayInaudible() && effective <= parent->AudibleVolumeLimit(mCategory)) return false;
  if (parent && !parent->CheckPlayLimit(this)) return false;
  SetVolume(effective);
  if (IsPlaying()) {
    if (mLoop && effective < 0) {
      Pause(true);
      mTimeStamp = ZVMilliTick();
      return true;
    }
    return false;
  }

  // The channel goes into the table under the mixer's audio lock, so the
  // handler cannot see it end before it is recorded.
  ZVMixer* mixer = ZVMixer_Get();
  const int want = OwnedChannel();
  mixer->LockAudio();
  const int channel = mixer->PlayChannelTimed(want, mChunk, mLoop ? -1 : 0, -1);
  if (channel >= 0 && channel < kMaxChannels) {
    std::lock_guard<std::mutex> lock(gChannelLock);
    gChannels[channel] = this;
  }
  mixer->UnlockAudio();
  if (channel < 0) return false;  // no free channel: nothing started, nothing owed
  if (channel >= kMaxChannels) {
    mixer->HaltChannel(channel);  // a channel the table cannot follow
    return false;
  }
  mChannel = channel;
  SetFlags(kZVSndStoppedPending);
  ClearFlags(kZVSndFreeRequested | kZVSndDeallocated);
  SetVolume(effective);
  if (!KeepsPanning()) {
    SetPan(mPan);
    UpdateSpatialPosition(false);
  }
  mTimeStamp = ZVMilliTick();
  mPauseCount = 0;
  return true;
}

bool ZVLinuxSndBuffer::Stop() {
  const bool released = ReleaseChannel("Stop");
  mPauseCount = 0;
  DoStoppedCallback();
  return released;
}

bool ZVLinuxSndBuffer::Pause(bool pause) {
  if (pause) {
    if (mPauseCount == kZVSndPauseFresh)
      mPauseCount = 1;
    else if ((IsPlaying() || mPauseCount > 0) && mPauseCount < kZVSndPauseFresh - 1)
      ++mPauseCount;
    ReleaseChannel("Pause");
    DoStoppedCallback();
    return true;
  }
  if (mPauseCount == kZVSndPauseFresh) mPauseCount = 1;
  if (mPauseCount > 0 && --mPauseCount == 0) Play(mLoop != 0);
  return true;
}

bool ZVLinuxSndBuffer::UpdateSpatialPosition(bool) {
  ZVSndManager* parent = mParent;
  ZVSndView* view = parent ? parent->Viewer(mCategory) : nullptr;
  if (!IsValid() || TestFlags(kZVSndDeallocated) || !TestFlags(kZVSndSpatial) || !view) {
    SetVolume(mVolume);
    SetPan(0);
    return true;
  }
  ZVSnd2DVolume v;
  view->Get2DVolume(&mPosition, &v, nullptr, mDistanceModifier);
  int32_t categoryVolume = kMaxVolume;
  parent->GetVolume(mCategory, &categoryVolume);
  const int32_t effective = ClampToInt32(static_cast<int64_t>(v.volume) + categoryVolume - kMaxVolume);
  SetVolume(effective);
  SetPan(v.pan);
  if (mPauseCount == kZVSndPauseFresh) return true;
  if (parent->PlayInaudible() || effective > 0) {
    // Back in hearing: a looping sound paused by distance resumes.
    if (mPauseCount == 1 && !IsPlaying() && Play(mLoop != 0)) {
      mPauseCount = 0;
      mTimeStamp = ZVMilliTick();
    }
  } else if (mLoop) {
    Pause(true);
  } else {
    Stop();
  }
  return true;
}

bool ZVLinuxSndBuffer::_PutInCachedState() {
  ReleaseChannel(nullptr);
  DoStoppedCallback();
  return ZVSndBuffer::_PutInCachedState();
}

bool ZVLinuxSndBuffer::_ReviveBuffer() {
  if (mChunk && IsInCachedState()) {
    SetPan(0);
    SetVolume(kMaxVolume);
  }
  return ZVSndBuffer::_ReviveBuffer();
}

void ZVLinuxSndBuffer::_EnterStoppedState() {
  ReleaseChannel("_EnterStoppedState");
  DoStoppedCallback();
}

// ---- Buffer: operations this platform cannot do ---------------------------------------------

int32_t ZVLinuxSndBuffer::WaitForSndLock(uint32_t) {
  ZV_LINUX_STUB("WaitForSndLock");
  return 0;
}
int32_t ZVLinuxSndBuffer::ReleaseSndLock() {
  ZV_LINUX_STUB("ReleaseSndLock");
  return 0;
}
int32_t ZVLinuxSndBuffer::GetPosition(uint32_t*) {
  ZV_LINUX_STUB("GetPosition");
  return 0;
}
int32_t ZVLinuxSndBuffer::SetPosition(uint32_t) {
  ZV_LINUX_STUB("SetPosition");
  return 0;
}
int32_t ZVLinuxSndBuffer::GetStatus() {
  ZV_LINUX_STUB("GetStatus");
  return 0;
}
bool ZVLinuxSndBuffer::IsFading() {
  ZV_LINUX_STUB("IsFading");
  return mFading != 0;
}
int32_t ZVLinuxSndBuffer::Fade(uint32_t, uint32_t, int32_t) {
  ZV_LINUX_STUB("Fade");
  return 0;
}
int32_t ZVLinuxSndBuffer::HandleTimer() {
  ZV_LINUX_STUB("HandleTimer");
  return 0;
}
int32_t ZVLinuxSndBuffer::FadeTimeFunc() {
  ZV_LINUX_STUB("FadeTimeFunc");
  return 0;
}
int32_t ZVLinuxSndBuffer::StreamTimeFunc() {
  ZV_LINUX_STUB("StreamTimeFunc");
  return 0;
}

// ---- Delivery on the game thread and music ---------------------------------------------------

void ZVLinuxSnd_DeliverFinished() {
  for (;;) {
    ZVLinuxSndBuffer* b = nullptr;
    {
      std::lock_guard<std::mutex> lock(gChannelLock);
      if (gFinished.empty()) break;
      b = gFinished.front();
      gFinished.erase(gFinished.begin());
    }
    // One at a time: a procedure may deallocate other finished buffers,
    // which takes them out of the list.
    b->mChannel = -1;
    b->DoStoppedCallback();
  }
  if (gMusicEnded.exchange(false) && gMusicProc) gMusicProc();
}

namespace {
// A track name from the data must name a file inside the music folder.
bool InsideMusicFolder(const char* name) {
  if (!*name || *name == '/' || *name == '\\') return false;
  const char* part = name;
  for (const char* p = name;; ++p) {
    if (*p == '/' || *p == '\\' || *p == 0) {
      if (p - part == 2 && part[0] == '.' && part[1] == '.') return false;
      if (*p == 0) return true;
      part = p + 1;
    }
  }
}
}  // namespace

void linux_play_music(const char* name, ZVMusicFinishedProc finished) {
  if (!gbLinuxSoundInitialized || !gDeviceOpen) return;
  ZVMixer* mixer = ZVMixer_Get();
  if (gMusic) {
    if (mixer->PlayingMusic()) mixer->HaltMusic();
    mixer->FreeMusic(gMusic);
    gMusic = nullptr;
  }
  gMusicEnded.store(false);  // the end of a replaced music is no news
  if (!name || !InsideMusicFolder(name)) return;
  const std::string path = ZVLinuxFindFile((std::string("music/") + name).c_str());
  if (path.empty()) return;
  mixer->HookMusicFinished(nullptr);
  gMusic = mixer->LoadMUS(path.c_str());
  if (!gMusic) return;
  // Hooked before it starts, so even a very short music reports its end.
  gMusicProc = finished;
  mixer->HookMusicFinished(finished ? MusicDone : nullptr);
  mixer->PlayMusic(gMusic, 0);
}

void linux_stop_music() {
  if (!gDeviceOpen || !gMusic) return;
  ZVMixer* mixer = ZVMixer_Get();
  if (mixer->PlayingMusic()) mixer->HaltMusic();
}
