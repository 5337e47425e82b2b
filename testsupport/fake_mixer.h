#pragma once
// FakeMixer: a stand-in for SDL_mixer behind the mixer seam (zvmixer.h).
// It plays nothing: a started channel stays playing until the code halts it
// or the test finishes it (FinishChannel, from any thread, as SDL_mixer's
// audio thread would). Like SDL_mixer it calls the channel-finished handler
// with its (recursive) audio lock held, and inside HaltChannel on the
// calling thread. It records what tests look at: each channel's chunk,
// volume and panning, chunk counts, the music calls and the music hook.
//
//   FakeMixer mixer;
//   ZVMixer_Install(&mixer);      // before the sound manager is made
//   ...
//   ZVMixer_Install(nullptr);     // after it is deleted
//
// Header only, so test programs, fuzz targets and benchmarks can all use it.

#include <SDL_mixer.h>

#include <mutex>
#include <string>
#include <vector>

#include "zvmixer.h"

class FakeMixer : public ZVMixer {
 public:
  struct Channel {
    bool playing = false;
    Mix_Chunk* chunk = nullptr;
    int loops = 0;
    int volume = MIX_MAX_VOLUME;
    int left = 255;
    int right = 255;
  };

  // ---- what the device reports (set before it opens)
  int openResult = 0;  // OpenAudio's answer: 0 opens, -1 fails
  int rate = 22050;
  Uint16 format = AUDIO_S16LSB;
  int channelsOut = 2;

  // ---- device
  int OpenAudio(int, Uint16, int, int) override {
    std::lock_guard<std::recursive_mutex> lock(mAudio);
    mOpen = openResult == 0;
    return openResult;
  }
  void CloseAudio() override {
    std::lock_guard<std::recursive_mutex> lock(mAudio);
    mOpen = false;
    mChannels.clear();
  }
  int QuerySpec(int* frequency, Uint16* fmt, int* channels) override {
    std::lock_guard<std::recursive_mutex> lock(mAudio);
    if (!mOpen) return 0;
    *frequency = rate;
    *fmt = format;
    *channels = channelsOut;
    return 1;
  }
  int AllocateChannels(int count) override {
    std::lock_guard<std::recursive_mutex> lock(mAudio);
    if (count >= 0) mChannels.resize(static_cast<size_t>(count));
    return static_cast<int>(mChannels.size());
  }
  void ChannelFinished(void (*handler)(int)) override {
    std::lock_guard<std::recursive_mutex> lock(mAudio);
    mHandler = handler;
  }
  void LockAudio() override { mAudio.lock(); }
  void UnlockAudio() override { mAudio.unlock(); }
  const char* GetError() override { return "fake mixer"; }

  // ---- chunks and channels
  Mix_Chunk* QuickLoad_RAW(Uint8* memory, Uint32 length) override {
    ++chunksMade;
    return new Mix_Chunk{0, memory, length, MIX_MAX_VOLUME};
  }
  void FreeChunk(Mix_Chunk* chunk) override {
    if (!chunk) return;
    {
      // As SDL_mixer: a chunk freed while playing stops without a report.
      std::lock_guard<std::recursive_mutex> lock(mAudio);
      for (Channel& c : mChannels)
        if (c.chunk == chunk) c.playing = false;
    }
    ++chunksFreed;
    delete chunk;
  }
  int PlayChannelTimed(int which, Mix_Chunk* chunk, int loops, int) override {
    std::lock_guard<std::recursive_mutex> lock(mAudio);
    if (which == -1) {
      for (size_t i = 0; i < mChannels.size() && which == -1; ++i)
        if (!mChannels[i].playing) which = static_cast<int>(i);
      if (which == -1) return -1;
    } else if (which < 0 || which >= static_cast<int>(mChannels.size())) {
      return -1;
    } else if (mChannels[which].playing) {
      mChannels[which].playing = false;  // the old sound is cut off and reported
      if (mHandler) mHandler(which);
    }
    Channel& c = mChannels[which];
    c.playing = true;
    c.chunk = chunk;
    c.loops = loops;
    return which;
  }
  int HaltChannel(int which) override {
    std::lock_guard<std::recursive_mutex> lock(mAudio);
    if (which == -1) {
      for (size_t i = 0; i < mChannels.size(); ++i) HaltChannel(static_cast<int>(i));
    } else if (Valid(which) && mChannels[which].playing) {
      mChannels[which].playing = false;
      if (mHandler) mHandler(which);
    }
    return 0;
  }
  int ExpireChannel(int which, int) override {
    std::lock_guard<std::recursive_mutex> lock(mAudio);
    return Valid(which) ? 1 : 0;
  }
  int Playing(int which) override {
    std::lock_guard<std::recursive_mutex> lock(mAudio);
    return Valid(which) && mChannels[which].playing ? 1 : 0;
  }
  int Volume(int which, int volume) override {
    std::lock_guard<std::recursive_mutex> lock(mAudio);
    if (!Valid(which)) return -1;
    const int old = mChannels[which].volume;
    if (volume >= 0) mChannels[which].volume = volume > MIX_MAX_VOLUME ? MIX_MAX_VOLUME : volume;
    return old;
  }
  int SetPanning(int which, Uint8 left, Uint8 right) override {
    std::lock_guard<std::recursive_mutex> lock(mAudio);
    if (!Valid(which)) return 0;
    mChannels[which].left = left;
    mChannels[which].right = right;
    return 1;
  }
  void Pause(int) override { ++pauses; }
  void Resume(int) override { ++resumes; }

  // ---- music
  Mix_Music* LoadMUS(const char* path) override {
    lastMusicPath = path ? path : "";
    return musicLoads ? reinterpret_cast<Mix_Music*>(&mMusicToken) : nullptr;
  }
  void FreeMusic(Mix_Music*) override {
    ++musicFreed;
    mMusicPlaying = false;
  }
  int PlayMusic(Mix_Music*, int) override {
    std::lock_guard<std::recursive_mutex> lock(mAudio);
    mMusicPlaying = true;
    return 0;
  }
  int HaltMusic() override {
    std::lock_guard<std::recursive_mutex> lock(mAudio);
    mMusicPlaying = false;  // a halt does not call the hook
    return 0;
  }
  int PlayingMusic() override {
    std::lock_guard<std::recursive_mutex> lock(mAudio);
    return mMusicPlaying ? 1 : 0;
  }
  void PauseMusic() override {}
  void ResumeMusic() override {}
  void HookMusicFinished(void (*hook)()) override {
    std::lock_guard<std::recursive_mutex> lock(mAudio);
    mMusicHook = hook;
  }
  void HookMusic(void (*mix)(void*, Uint8*, int), void* arg) override {
    std::lock_guard<std::recursive_mutex> lock(mAudio);
    mMusicFeed = mix;
    mMusicFeedArg = arg;
  }
  // As SDL_mixer: a negative volume only asks, a larger one than the top is
  // the top; answers the volume before the call.
  int VolumeMusic(int volume) override {
    const int old = musicVolume;
    if (volume >= 0) musicVolume = volume > MIX_MAX_VOLUME ? MIX_MAX_VOLUME : volume;
    return old;
  }

  // ---- test controls
  // Ends a channel's sound as the audio thread does; false when it was not
  // playing. Any thread.
  bool FinishChannel(int which) {
    std::lock_guard<std::recursive_mutex> lock(mAudio);
    if (!Valid(which) || !mChannels[which].playing) return false;
    mChannels[which].playing = false;
    if (mHandler) mHandler(which);
    return true;
  }
  // Ends the music as the audio thread does.
  void FinishMusic() {
    std::lock_guard<std::recursive_mutex> lock(mAudio);
    if (!mMusicPlaying) return;
    mMusicPlaying = false;
    if (mMusicHook) mMusicHook();
  }
  // Fills the stream from the music hook as the audio thread does; false
  // when none is set.
  bool FeedMusic(Uint8* stream, int length) {
    std::lock_guard<std::recursive_mutex> lock(mAudio);
    if (!mMusicFeed) return false;
    mMusicFeed(mMusicFeedArg, stream, length);
    return true;
  }
  bool MusicHooked() {
    std::lock_guard<std::recursive_mutex> lock(mAudio);
    return mMusicFeed != nullptr;
  }
  Channel ChannelState(int which) {
    std::lock_guard<std::recursive_mutex> lock(mAudio);
    return Valid(which) ? mChannels[which] : Channel();
  }
  int ChannelCount() {
    std::lock_guard<std::recursive_mutex> lock(mAudio);
    return static_cast<int>(mChannels.size());
  }
  int PlayingCount() {
    std::lock_guard<std::recursive_mutex> lock(mAudio);
    int n = 0;
    for (const Channel& c : mChannels) n += c.playing ? 1 : 0;
    return n;
  }

  int chunksMade = 0;
  int chunksFreed = 0;
  int pauses = 0;
  int resumes = 0;
  bool musicLoads = true;  // LoadMUS succeeds (for files that exist)
  int musicFreed = 0;
  int musicVolume = MIX_MAX_VOLUME;
  std::string lastMusicPath;

 private:
  bool Valid(int which) const { return which >= 0 && which < static_cast<int>(mChannels.size()); }

  std::recursive_mutex mAudio;
  std::vector<Channel> mChannels;
  void (*mHandler)(int) = nullptr;
  void (*mMusicHook)() = nullptr;
  void (*mMusicFeed)(void*, Uint8*, int) = nullptr;
  void* mMusicFeedArg = nullptr;
  bool mOpen = false;
  bool mMusicPlaying = false;
  char mMusicToken = 0;
};
