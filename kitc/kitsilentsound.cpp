/*
 * Keeps the audio settings the sound manager asks for and hands them back, without touching a
 * device. Installing puts the mixer in place before the manager is built; gInstalled owns the
 * mixer and marks whether there is anything to remove.
 */
#include "kitsilentsound.h"

#include <memory>

#include "zvlinuxsnd.h"
#include "zvsndmanager.h"

int KitSilentMixer::OpenAudio(int frequency, Uint16 format, int channels, int) {
  mOpen = true;
  mRate = frequency;
  mFormat = format;
  mChannels = channels;
  return 0;
}

void KitSilentMixer::CloseAudio() {
  mOpen = false;
  mMixChannels = 0;
}

int KitSilentMixer::QuerySpec(int* frequency, Uint16* format, int* channels) {
  if (!mOpen) return 0;
  *frequency = mRate;
  *format = mFormat;
  *channels = mChannels;
  return 1;
}

int KitSilentMixer::AllocateChannels(int count) {
  // A negative count changes nothing and just asks for the current number.
  if (count >= 0) mMixChannels = count;
  return mMixChannels;
}

// As SDL_mixer's quick load: the chunk points at the caller's samples,
// which stay the caller's.
Mix_Chunk* KitSilentMixer::QuickLoad_RAW(Uint8* memory, Uint32 length) {
  return new Mix_Chunk{0, memory, length, MIX_MAX_VOLUME};
}

void KitSilentMixer::FreeChunk(Mix_Chunk* chunk) { delete chunk; }

namespace {

struct Installed {
  KitSilentMixer mixer;
  ZVSndManager* manager = nullptr;
};
std::unique_ptr<Installed> gInstalled;

}  // namespace

bool KitSilentSoundInstall() {
  if (gInstalled || gpZVSndManager) return false;
  gInstalled = std::make_unique<Installed>();
  ZVMixer_Install(&gInstalled->mixer);
  gInstalled->manager = new ZVLinuxSndManager;
  gpZVSndManager = gInstalled->manager;
  gpZVSndManager->SetState(ZVSndManager::kStateAudible);
  return true;
}

void KitSilentSoundRemove() {
  if (!gInstalled) return;
  // The manager goes first, while its mixer is still installed; reset frees that mixer only after
  // the seam has let go of it.
  delete gInstalled->manager;  // clears gpZVSndManager
  ZVMixer_Install(nullptr);
  gInstalled.reset();
}
