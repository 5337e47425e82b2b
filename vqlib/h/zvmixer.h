#pragma once
// ZVMixer: the seam between the platform layer and SDL_mixer. Every mixer
// call of the sound driver, the music functions and the event pump goes
// through the installed object, one method per SDL_mixer function with the
// same arguments and answers. The default forwards to SDL_mixer; tests
// install a stand-in that plays nothing and finishes channels when the test
// chooses, from whichever thread it chooses (testsupport/fake_mixer.h).
//
// Like SDL_mixer, an implementation calls the channel-finished handler with
// its audio lock held: from its audio thread when a sound ends by itself, and
// from the calling thread inside HaltChannel. LockAudio and UnlockAudio take
// that lock (recursive) so the driver can start a channel and record it
// before the handler can see it end.
//
// The installed object is used from the game thread; installing is done
// before the sound manager is made and after it is gone.

#include <SDL_mixer.h>

class ZVMixer {
 public:
  virtual ~ZVMixer() = default;

  virtual int OpenAudio(int frequency, Uint16 format, int channels, int chunkSize);
  virtual void CloseAudio();
  virtual int QuerySpec(int* frequency, Uint16* format, int* channels);
  virtual int AllocateChannels(int count);
  virtual void ChannelFinished(void (*handler)(int channel));
  virtual void LockAudio();
  virtual void UnlockAudio();
  virtual const char* GetError();

  virtual Mix_Chunk* QuickLoad_RAW(Uint8* memory, Uint32 length);
  virtual void FreeChunk(Mix_Chunk* chunk);
  virtual int PlayChannelTimed(int channel, Mix_Chunk* chunk, int loops, int ticks);
  virtual int HaltChannel(int channel);
  virtual int ExpireChannel(int channel, int ticks);
  virtual int Playing(int channel);
  virtual int Volume(int channel, int volume);
  virtual int SetPanning(int channel, Uint8 left, Uint8 right);
  virtual void Pause(int channel);
  virtual void Resume(int channel);

  virtual Mix_Music* LoadMUS(const char* path);
  virtual void FreeMusic(Mix_Music* music);
  virtual int PlayMusic(Mix_Music* music, int loops);
  virtual int HaltMusic();
  virtual int PlayingMusic();
  virtual void PauseMusic();
  virtual void ResumeMusic();
  virtual void HookMusicFinished(void (*hook)());
  // Replaces the music stream with the procedure (a movie's sound); a null
  // procedure gives the music back. Once it returns the old procedure is
  // not called again.
  virtual void HookMusic(void (*mix)(void* arg, Uint8* stream, int length), void* arg);
  virtual int VolumeMusic(int volume);
};

// The installed mixer (SDL_mixer's unless a test installed another).
ZVMixer* ZVMixer_Get();
// Installs a mixer the caller keeps alive; none goes back to SDL_mixer.
void ZVMixer_Install(ZVMixer* mixer);
