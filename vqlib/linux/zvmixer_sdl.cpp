// The mixer seam's default: straight to SDL_mixer.
#include "zvmixer.h"

#include <SDL.h>

namespace {
// Passes each mixer call on to the SDL_mixer or SDL function behind it, with arguments and results
// unchanged. Callers reach the mixer through ZVMixer_Get, so installing another object there
// redirects their later calls. The default object is static and stands in whenever nothing else is
// installed.
ZVMixer gSDLMixer;
ZVMixer* gMixer = &gSDLMixer;
}  // namespace

ZVMixer* ZVMixer_Get() { return gMixer; }
// Null brings the default back. Only the pointer is kept, so an installed mixer must outlive its
// use and be uninstalled before it is destroyed.
void ZVMixer_Install(ZVMixer* mixer) { gMixer = mixer ? mixer : &gSDLMixer; }

int ZVMixer::OpenAudio(int frequency, Uint16 format, int channels, int chunkSize) {
  return Mix_OpenAudio(frequency, format, channels, chunkSize);
}
void ZVMixer::CloseAudio() { Mix_CloseAudio(); }
int ZVMixer::QuerySpec(int* frequency, Uint16* format, int* channels) {
  return Mix_QuerySpec(frequency, format, channels);
}
int ZVMixer::AllocateChannels(int count) { return Mix_AllocateChannels(count); }
void ZVMixer::ChannelFinished(void (*handler)(int)) { Mix_ChannelFinished(handler); }
void ZVMixer::LockAudio() { SDL_LockAudio(); }
void ZVMixer::UnlockAudio() { SDL_UnlockAudio(); }
const char* ZVMixer::GetError() { return SDL_GetError(); }

// SDL_mixer does not copy the samples: the memory must stay valid until the chunk is freed, and
// FreeChunk leaves it to the caller.
Mix_Chunk* ZVMixer::QuickLoad_RAW(Uint8* memory, Uint32 length) { return Mix_QuickLoad_RAW(memory, length); }
void ZVMixer::FreeChunk(Mix_Chunk* chunk) { Mix_FreeChunk(chunk); }
int ZVMixer::PlayChannelTimed(int channel, Mix_Chunk* chunk, int loops, int ticks) {
  return Mix_PlayChannelTimed(channel, chunk, loops, ticks);
}
int ZVMixer::HaltChannel(int channel) { return Mix_HaltChannel(channel); }
int ZVMixer::ExpireChannel(int channel, int ticks) { return Mix_ExpireChannel(channel, ticks); }
int ZVMixer::Playing(int channel) { return Mix_Playing(channel); }
// A negative volume changes nothing and just returns the current one.
int ZVMixer::Volume(int channel, int volume) { return Mix_Volume(channel, volume); }
int ZVMixer::SetPanning(int channel, Uint8 left, Uint8 right) { return Mix_SetPanning(channel, left, right); }
void ZVMixer::Pause(int channel) { Mix_Pause(channel); }
void ZVMixer::Resume(int channel) { Mix_Resume(channel); }

Mix_Music* ZVMixer::LoadMUS(const char* path) { return Mix_LoadMUS(path); }
void ZVMixer::FreeMusic(Mix_Music* music) { Mix_FreeMusic(music); }
int ZVMixer::PlayMusic(Mix_Music* music, int loops) { return Mix_PlayMusic(music, loops); }
int ZVMixer::HaltMusic() { return Mix_HaltMusic(); }
int ZVMixer::PlayingMusic() { return Mix_PlayingMusic(); }
void ZVMixer::PauseMusic() { Mix_PauseMusic(); }
void ZVMixer::ResumeMusic() { Mix_ResumeMusic(); }
void ZVMixer::HookMusicFinished(void (*hook)()) { Mix_HookMusicFinished(hook); }
void ZVMixer::HookMusic(void (*mix)(void*, Uint8*, int), void* arg) { Mix_HookMusic(mix, arg); }
int ZVMixer::VolumeMusic(int volume) { return Mix_VolumeMusic(volume); }
