#pragma once
// Sound for headless kitc runs: the project's own sound driver
// (ZVLinuxSndManager) over a mixer that opens no device and plays nothing.
// Waves load exactly as in the game (the "WAVE" translator, the driver's
// conversion into device frames), so the kit reads its sounds back through
// them, and nothing ever reaches a speaker or needs SDL's audio.
//
// The silent device takes whatever the driver asks for (the game's 22050 Hz
// 16-bit big-endian stereo). Play finds no free channel, so no sound ever
// starts and no channel-finished report can come.
//
// One install per process at a time, game thread only: the mixer seam and
// gpZVSndManager are process-wide.

#include <SDL_mixer.h>

#include "zvmixer.h"

class KitSilentMixer : public ZVMixer {
 public:
  int OpenAudio(int frequency, Uint16 format, int channels, int chunkSize) override;
  void CloseAudio() override;
  int QuerySpec(int* frequency, Uint16* format, int* channels) override;
  int AllocateChannels(int count) override;
  void ChannelFinished(void (*)(int)) override {}
  void LockAudio() override {}
  void UnlockAudio() override {}
  const char* GetError() override { return "silent mixer"; }

  Mix_Chunk* QuickLoad_RAW(Uint8* memory, Uint32 length) override;
  void FreeChunk(Mix_Chunk* chunk) override;
  int PlayChannelTimed(int, Mix_Chunk*, int, int) override { return -1; }
  int HaltChannel(int) override { return 0; }
  int ExpireChannel(int, int) override { return 0; }
  int Playing(int) override { return 0; }
  int Volume(int, int) override { return MIX_MAX_VOLUME; }
  int SetPanning(int, Uint8, Uint8) override { return 1; }
  void Pause(int) override {}
  void Resume(int) override {}

  Mix_Music* LoadMUS(const char*) override { return nullptr; }
  void FreeMusic(Mix_Music*) override {}
  int PlayMusic(Mix_Music*, int) override { return -1; }
  int HaltMusic() override { return 0; }
  int PlayingMusic() override { return 0; }
  void PauseMusic() override {}
  void ResumeMusic() override {}
  void HookMusicFinished(void (*)()) override {}

 private:
  bool mOpen = false;
  int mRate = 0;
  Uint16 mFormat = 0;
  int mChannels = 0;
  int mMixChannels = 0;
};

// Installs the silent mixer and a sound manager over it as gpZVSndManager,
// audible so that "WAVE" resources load. False (nothing installed) when a
// sound manager is already there.
bool KitSilentSoundInstall();
// Deletes the manager and puts SDL_mixer's seam back; nothing when the
// silent sound is not installed.
void KitSilentSoundRemove();

// The silent sound for a scope, unless a sound manager is there already:
// forms that read sounds back work in any set-up.
class KitSilentSoundScope {
 public:
  KitSilentSoundScope() : mMine(KitSilentSoundInstall()) {}
  ~KitSilentSoundScope() {
    if (mMine) KitSilentSoundRemove();
  }
  KitSilentSoundScope(const KitSilentSoundScope&) = delete;
  KitSilentSoundScope& operator=(const KitSilentSoundScope&) = delete;

 private:
  bool mMine;
};
