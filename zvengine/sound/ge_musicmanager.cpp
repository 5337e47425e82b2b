// The engine's background music: track list, play, queue, stop, volume and
// the end of a track.
#include "ge_musicmanager.h"

#include <cstdint>
#include <string>

#include "bstream.h"
#include "ge_singleton.h"
#include "gplai.h"
#include "gpldispatcherhandle.h"
#include "zvcdaudio.h"
#include "zverror.h"
#include "zvfilesystem.h"
#include "zvlinuxsnd.h"
#include "zvmixer.h"
#include "zvsndmanager.h"
#include "zvtoken.h"

namespace {

GE_MusicManager* gpMusicManager = nullptr;
// Stored for the game's use; nothing in the engine calls it.
GE_MusicManager::DigitalAudioStoppedProc sgDigitalAudioCallback = nullptr;

constexpr int32_t kMixerMaxVolume = 128;

// Called by the platform on the game thread (ZVLinuxSnd_DeliverFinished)
// once a file started by Play has played to its end.
void MusicFinishedCallback() {
  GE_MusicManager* music = gpMusicManager;
  if (music == nullptr) return;  // gone at shut-down; none is made for a late end
  if (music->GetGPLMusicStoppedCallback().isEmpty()) {
    music->Play(-1, false);  // the track repeats until something else is asked for
  } else {
    GE_MusicManager::DigitalAudio_StoppedCallback(nullptr);
  }
}

// A CD track: one digit or more and nothing else. Its value saturates at the
// largest track number rather than overflow on a long run of digits.
bool CDTrackNumber(const ZVString& entry, int32_t* track) {
  if (entry.isEmpty()) return false;
  int64_t value = 0;
  for (int32_t i = 0; i < entry.length(); ++i) {
    const ZVChar c = entry.charAt(i);
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
    if (value > INT32_MAX) value = INT32_MAX;
  }
  *track = static_cast<int32_t>(value);
  return true;
}

// The names come from a data file: none may reach outside the music folder.
bool StaysInMusicFolder(const std::string& name) {
  if (!name.empty() && (name[0] == '/' || name[0] == '\\')) return false;
  size_t start = 0;
  for (;;) {
    const size_t end = name.find_first_of("/\\", start);
    const std::string part = name.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (part == "..") return false;
    if (end == std::string::npos) return true;
    start = end + 1;
  }
}

}  // namespace

// ---- the singleton

GE_MusicManager* GE_MusicManager::Instance() { return MadeOnFirstUse(gpMusicManager); }
void GE_MusicManager::SetInstance(GE_MusicManager* manager) { Replace(gpMusicManager, manager); }

void GE_MusicManager::DeleteInstance() { SetInstance(nullptr); }

GE_MusicManager::GE_MusicManager() {
  SetCDAudioStoppedCallback(CDAudio_CallbackProc);
  SetDigitalAudioStoppedCallback(DigitalAudio_StoppedCallback);
}

GE_MusicManager::~GE_MusicManager() = default;

// ---- playing

bool GE_MusicManager::PlayEntry(int32_t track, bool deferred) {
  if (track < 1 || static_cast<size_t>(track) > mTrackList.entries()) return false;
  const ZVString& entry = mTrackList[static_cast<size_t>(track) - 1];

  int32_t cdTrack = 0;
  if (CDTrackNumber(entry, &cdTrack)) {
    ZVCDAudio* cd = ZVCDAudio::Instance();
    if (!cd->MediaPresent()) return false;
    if (deferred) {
      cd->DeferredPlay(cdTrack);
    } else {
      Stop(false);
      cd->Play(cdTrack);
    }
    return true;
  }

  ZVString narrow(entry);
  if (!narrow.setType(ZVCHAR_8BIT)) {
    WriteErrLog("GE_MusicManager::Play, track %d: name not 8-bit, not played\r\n", static_cast<int>(track));
    return false;
  }
  const std::string name(narrow.data(), static_cast<size_t>(narrow.length()));
  if (!StaysInMusicFolder(name)) {
    WriteErrLog("GE_MusicManager::Play, track %d: \"%s\" leaves the music folder, not played\r\n",
                static_cast<int>(track), name.c_str());
    return false;
  }
  if (!gbLinuxSoundInitialized || track == mCurrentTrack) return false;
  Stop(true);
  linux_play_music(name.c_str(), MusicFinishedCallback);
  return true;
}

void GE_MusicManager::Play(int32_t track, bool deferred) {
  bool handled = PlayEntry(track, deferred);
  if (track == -1) {
    // A replay without a current track has nothing to start again.
    if (mCurrentTrack == -1) return;
    track = mCurrentTrack;
    mCurrentTrack = -1;
    Play(track, false);
    handled = false;  // a replay always counts as not handled here
  }
  if (!handled && mDefaultToCD) {
    ZVCDAudio* cd = ZVCDAudio::Instance();
    if (cd->MediaPresent()) {
      if (deferred) {
        cd->DeferredPlay(track);
      } else {
        cd->Play(track);
      }
    }
  }
  mCurrentTrack = track;
}

void GE_MusicManager::Queue(int32_t track, bool deferred) {
  mQueuedTrack = track;
  mQueuedDeferred = deferred;
}

int32_t GE_MusicManager::GetCurrentlyRequestedTrack() { return mCurrentTrack; }

void GE_MusicManager::Stop(bool clearStoppedProcs) {
  ZVCDAudio* cd = ZVCDAudio::Instance();
  if (cd->MediaPresent()) cd->Stop();
  linux_stop_music();
  mCurrentTrack = -1;
  if (gpZVSndManager) gpZVSndManager->StopAll(ZVSndManager::kMusicCategory, false, clearStoppedProcs);
}

int32_t GE_MusicManager::TrackCount() {
  if (mTrackList.entries() != 0) return static_cast<int32_t>(mTrackList.entries());
  if (mDefaultToCD) {
    uint32_t count = 0;
    if (ZVCDAudio::Instance()->TrackCount(&count)) return static_cast<int32_t>(count);
  }
  return 0;
}

void GE_MusicManager::Poll() {
  if (mQueuedTrack != -1) {
    const int32_t track = mQueuedTrack;
    const bool deferred = mQueuedDeferred;
    mQueuedTrack = -1;
    mQueuedDeferred = false;
    Play(track, deferred);
  }
  ZVCDAudio::Instance()->Poll();
}

void GE_MusicManager::SetVolume(int32_t percent) {
  // In 64 bits: a large percent must limit to the top, not wrap.
  int64_t volume = static_cast<int64_t>(percent) * kMixerMaxVolume / 100;
  if (volume < 0) volume = 0;
  if (volume > kMixerMaxVolume) volume = kMixerMaxVolume;
  ZVMixer_Get()->VolumeMusic(static_cast<int>(volume));
}

bool GE_MusicManager::GetVolume(int32_t* percent) {
  if (percent == nullptr) return false;
  int32_t value = ZVMixer_Get()->VolumeMusic(-1) * 100 / kMixerMaxVolume;
  if (value < 0) value = 0;
  if (value > 100) value = 100;
  *percent = value;
  return true;
}

// ---- the track list

void GE_MusicManager::SetTrackList(const RWTValOrderedVector<ZVString>& list) { mTrackList = list; }

void GE_MusicManager::AppendTrackList(const RWTValOrderedVector<ZVString>& list) {
  for (size_t i = 0; i < list.entries(); ++i) mTrackList.append(list[i]);
}

RWTValOrderedVector<ZVString>& GE_MusicManager::GetTrackList() { return mTrackList; }

int32_t GE_MusicManager::ReadTrackList(ibstream& in) {
  ZVToken token(&in, 0, ZVCHAR_8BIT);
  for (;;) {
    // Default separators and no comments; only escapes are switched off.
    token.ReadStr(nullptr, nullptr, false, false, true, false);
    if (token.GetStr().isEmpty()) break;
    GetTrackList().append(token.GetStr());
  }
  return in.GetError();
}

int32_t GE_MusicManager::ReadTrackList(const ZVString& name) {
  ZVString native;
  ZVFileSystem::Instance()->PCToNativeFilename(name, &native);
  ibstream in(native);
  if (!in.is_open()) return kErrFileNotOpen;
  return ReadTrackList(in);
}

// ---- scripts

void GE_MusicManager::SetGPLMusicStoppedCallback(const ZVString& name) { mStoppedCallback = name; }

const ZVString& GE_MusicManager::GetGPLMusicStoppedCallback() { return mStoppedCallback; }

int32_t GE_MusicManager::GetGPLLastPlayTrack() { return mLastPlayTrack; }

void GE_MusicManager::SetGPLLastPlayTrack(int32_t track) { mLastPlayTrack = track; }

bool GE_MusicManager::RunStoppedScript(int32_t argument) const {
  if (mStoppedCallback.isEmpty() || !GplAI::GetState(GplAI::AI_BYTECODE_LOADED)) return false;
  GplDispatcherHandle script(mStoppedCallback);
  script.QueueArgument_i(argument);
  script.Run();
  return true;
}

// ---- CD and end-of-track procedures

void GE_MusicManager::DefaultToCDAudio(bool on) { mDefaultToCD = on; }

void GE_MusicManager::SetCDAudioStoppedCallback(CDAudioStoppedProc proc) {
  ZVCDAudio::Instance()->SetPollingCallback(proc ? proc : CDAudio_CallbackProc);
}

void GE_MusicManager::SetDigitalAudioStoppedCallback(DigitalAudioStoppedProc proc) {
  sgDigitalAudioCallback = proc ? proc : DigitalAudio_StoppedCallback;
}

// Both act on the manager that exists; without one there is no name to run.
int32_t GE_MusicManager::CDAudio_CallbackProc(int32_t message, uint32_t value, uint32_t) {
  if (message != 1) return 0;
  if (gpMusicManager) gpMusicManager->RunStoppedScript(static_cast<int32_t>(value));
  return 1;
}

int32_t GE_MusicManager::DigitalAudio_StoppedCallback(ZVSndBuffer*) {
  if (gpMusicManager) gpMusicManager->RunStoppedScript(gpMusicManager->mCurrentTrack);
  return 1;
}
