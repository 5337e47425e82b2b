#pragma once
// The engine's sound world for tests: the platform sound driver over the
// stand-in mixer (so a test ends a channel when it chooses), a resource
// library of WAVE resources written by the project's library builder into
// a temporary home, the millisecond clock frozen, and sound descriptions
// with phases and groups registered in the global lists.
//
//   class MyTest : public TempHomeTest {       // the library needs a home
//     void SetUp() override { TempHomeTest::SetUp(); sound.Open({1, 2}); }
//     void TearDown() override { sound.Close(); TempHomeTest::TearDown(); }
//     SoundWorld sound;
//   };
//   sound.Group(7, 2, 0, true);                // group 7: two at once, queueable
//   sound.Desc(ZVMakeID("SND1"), {SoundWorld::Phase("AAA1", 1, 7)});
//
// A sound's buffer plays on a stand-in channel: Channel(buffer) names it,
// Finish(buffer) ends it as the audio thread would and delivers the end
// on the calling (game) thread. Close deletes the engine sound manager, the
// platform manager, the descriptions and groups and the resource manager,
// in that order.

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "fake_mixer.h"
#include "sounddesc.h"
#include "ge_soundmanager.h"
#include "zvclock.h"
#include "zvfourcc.h"
#include "zvlib.h"
#include "zvlibmanager.h"
#include "zvlinuxsnd.h"
#include "zvwave.h"

struct SoundWorld {
  static constexpr uint32_t kStartTime = 100000;  // ms; far from 0 so the first queue pass may run

  // Opens the driver with `channels` mixing channels and a library holding
  // one short WAVE resource for each identifier.
  void Open(std::initializer_list<uint32_t> waveIDs, int32_t channels = 8) {
    ZVMilliTick_SetTestTime(kStartTime);
    ZVMixer_Install(&mixer);
    mSavedChannels = gLinuxNumChannels;
    gLinuxNumChannels = channels;
    manager = new ZVLinuxSndManager;
    gpZVSndManager = manager;
    ZVLibBuilder b;
    for (uint32_t id : waveIDs) {
      // Samples that differ per resource, 16-bit stereo.
      std::string samples(16, static_cast<char>('A' + id % 26));
      b.AddEntry(ZVMakeID("WAVE"), id, nullptr, ZVWaveBuilder().Format(1, 2, 22050, 16).Data(samples).Bytes());
    }
    ASSERT_EQ(b.WriteFile("sounds.vrk"), 0);
    library = ZVLibManager::Instance()->AddLibrary("sounds.vrk");
    ASSERT_NE(library, nullptr);
    GE_SoundDescManager_Init();
  }
  void Close() {
    GE_SoundManager::Delete();
    // Freeing the buffers deletes the sounds released to them, which still
    // read their descriptions.
    delete manager;
    manager = nullptr;
    gpZVSndManager = nullptr;
    GE_DescManagers_Release();
    ZVLibManager::SetInstance(nullptr);
    ZVMixer_Install(nullptr);
    gLinuxNumChannels = mSavedChannels;
    ZVMilliTick_UseRealTime();
  }

  // A phase record: identifier (four characters), WAVE resource, group and
  // flags; the rest 0.
  static SoundPhase Phase(const char* id, uint32_t waveID, uint32_t group, uint32_t flags = 0, float range = 0.0f) {
    SoundPhase p;
    p.mID = ZVMakeID(id[0], id[1], id[2], id[3]);
    p.mWaveID = waveID;
    p.mGroup = group;
    p.mFlags = flags;
    p.mRange = range;
    return p;
  }
  // A general sound description (subtype 1) with the phases, in the list.
  SoundDesc* Desc(uint32_t id, std::initializer_list<SoundPhase> phases, int32_t subType = 1) {
    auto* engine = new SoundDesc_General_Engine;
    engine->mPhases.assign(phases.begin(), phases.end());
    auto* desc = new SoundDesc(id, subType, "sound");
    desc->SetEnginePart(engine);
    gpSoundTypeList->Add(desc);
    return desc;
  }
  // A sound group: at most maxPlays at once, minDelay ms apart, queueable.
  SoundGroupDesc_Engine& Group(uint32_t id, int32_t maxPlays, int32_t minDelay = 0, bool queue = false) {
    GameDescData* record = gpSoundGroupList->AllocData(1);
    gpSoundGroupList->Add(id, record, true);
    auto* g = static_cast<SoundGroupDesc_Engine*>(record->GetEnginePart());
    g->SetMaxPlayCount(maxPlays);
    g->SetDelayBetweenPlays(minDelay);
    g->Flags(queue ? SoundGroupDesc_Engine::kQueueable : 0);
    return *g;
  }
  static int32_t PlayCount(uint32_t group) {
    SoundGroupDesc_Engine* g = gpSoundGroupList ? gpSoundGroupList->FindGroup(group) : nullptr;
    return g ? g->GetPlayCount() : -1;
  }

  // The stand-in channel the buffer plays on, -1 when none.
  static int32_t Channel(ZVSndBuffer* buffer) {
    return buffer ? static_cast<ZVLinuxSndBuffer*>(buffer)->GetChannel() : -1;
  }
  // Ends the buffer's sound as the audio thread does and frees what is
  // due, as the game loop does; false when it was not playing.
  bool Finish(ZVSndBuffer* buffer) {
    if (!mixer.FinishChannel(Channel(buffer))) return false;
    manager->DeallocFreeStopped();
    return true;
  }
  // Ends every channel and frees what is due.
  void FinishAll() {
    for (int32_t c = 0; c < mixer.ChannelCount(); ++c) mixer.FinishChannel(c);
    manager->DeallocFreeStopped();
  }
  // The manager's buffers that play.
  int32_t Playing() { return manager->PlayCount(0); }
  // Every buffer of the platform manager, in list order.
  std::vector<ZVSndBuffer*> Buffers() {
    sEnumerated.clear();
    manager->EnumerateSounds(
        [](ZVSndBuffer* b, int32_t, int32_t) {
          sEnumerated.push_back(b);
          return 0;
        },
        0, 0);
    return sEnumerated;
  }

  FakeMixer mixer;
  ZVLinuxSndManager* manager = nullptr;
  ZVLibHeader* library = nullptr;

 private:
  int32_t mSavedChannels = 16;
  static inline std::vector<ZVSndBuffer*> sEnumerated;
};
