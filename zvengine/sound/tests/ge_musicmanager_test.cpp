// The music manager over the stand-in mixer and a recording CD: which track
// plays for which request, the end of a track (replay or script, on the game
// thread only), queue and stop, volume, and the track list file.

#include "ge_musicmanager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bstream.h"
#include "fake_mixer.h"
#include "gplrun_fixture.h"
#include "zvcdaudio.h"
#include "zvlibmanager.h"
#include "zvlinuxsnd.h"

namespace {

// A CD drive that reports a medium when told to and records what it is
// asked to do, one line per call.
class RecordingCD : public ZVCDAudio {
 public:
  int32_t MediaPresent() override { return media ? 1 : 0; }
  void Play(int32_t track) override { calls.push_back("Play " + std::to_string(track)); }
  void DeferredPlay(int32_t track) override { calls.push_back("DeferredPlay " + std::to_string(track)); }
  void Stop() override { calls.push_back("Stop"); }
  void Poll() override { ++polls; }
  int32_t TrackCount(uint32_t* count) override {
    if (trackCount < 0) return 0;
    *count = static_cast<uint32_t>(trackCount);
    return 1;
  }

  bool media = false;
  int32_t trackCount = -1;  // -1: the drive cannot tell
  std::vector<std::string> calls;
  int polls = 0;
};

// "Ended" hands its integer argument to the built-in Note.
const char* const kSource =
    "script Ended(t: integer)\n"
    "  call $Note(t)\n"
    "end\n";

class MusicTest : public GplRunTest {
 protected:
  void SetUp() override {
    GplRunTest::SetUp();
    sNotes.clear();
    Functions().RegisterFunction(ZVString("Note"), Note, NULLTYPE, nullptr, nullptr);
    Prepare(kSource);
    ZVMixer_Install(&mixer);
    sound = new ZVLinuxSndManager;
    gpZVSndManager = sound;
    cd = new RecordingCD;
    ZVCDAudio::SetInstance(cd);  // before the manager, which gives it its procedure
    music = GE_MusicManager::Instance();
    for (const char* name : {"one.ogg", "two.ogg", "sub/three.ogg"}) PutMusic(name);
  }
  void TearDown() override {
    GE_MusicManager::DeleteInstance();
    ZVCDAudio::SetInstance(nullptr);
    gpZVSndManager = nullptr;
    delete sound;
    ZVLibManager::SetInstance(nullptr);  // with the translator the sound manager registered
    ZVMixer_Install(nullptr);
    GplRunTest::TearDown();
  }

  void PutMusic(const std::string& name) {
    std::filesystem::create_directories(std::filesystem::path(Path("music/" + name)).parent_path());
    WriteBytes("music/" + name, {'O', 'g', 'g', 'S'});
  }
  void SetList(std::initializer_list<const char*> names) {
    RWTValOrderedVector<ZVString> list;
    for (const char* n : names) list.append(ZVString(n));
    music->SetTrackList(list);
  }
  // The file the mixer loaded last, relative to the music folder.
  std::string LoadedMusic() const {
    if (mixer.lastMusicPath.empty()) return "";
    return std::filesystem::path(mixer.lastMusicPath)
        .lexically_normal()
        .lexically_relative(std::filesystem::path(Path("music")).lexically_normal())
        .generic_string();
  }
  // The mixer reports the end of the music from its own thread.
  void FinishMusicOnMixerThread() {
    std::thread audio([this] { mixer.FinishMusic(); });
    audio.join();
  }

  static void Note(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
    const auto& args = cells.std();
    sNotes.push_back(args.size() > 1 ? std::to_string((*args[1])->asINT()) : "?");
  }
  static inline std::vector<std::string> sNotes;

  FakeMixer mixer;
  ZVLinuxSndManager* sound = nullptr;
  RecordingCD* cd = nullptr;  // owned by ZVCDAudio
  GE_MusicManager* music = nullptr;
};

TEST_F(MusicTest, PlaysAFileByTrackNumberOnlyWhenItIsNotCurrent) {
  SetList({"one.ogg", "two.ogg"});
  EXPECT_EQ(music->GetCurrentlyRequestedTrack(), -1);

  music->Play(2, false);
  EXPECT_EQ(LoadedMusic(), "two.ogg");
  EXPECT_EQ(mixer.PlayingMusic(), 1);
  EXPECT_EQ(music->GetCurrentlyRequestedTrack(), 2);

  // The same track again changes nothing: it is not loaded a second time.
  const int freed = mixer.musicFreed;
  mixer.lastMusicPath.clear();
  music->Play(2, false);
  EXPECT_EQ(mixer.lastMusicPath, "");
  EXPECT_EQ(mixer.musicFreed, freed);

  // Beyond the list without a CD: nothing new plays, the file goes on and
  // the number is still the current track.
  music->Play(3, false);
  EXPECT_EQ(mixer.lastMusicPath, "");
  EXPECT_EQ(mixer.PlayingMusic(), 1);
  EXPECT_EQ(music->GetCurrentlyRequestedTrack(), 3);
  EXPECT_TRUE(cd->calls.empty());

  // Another number starts its file.
  music->Play(1, false);
  EXPECT_EQ(LoadedMusic(), "one.ogg");
  EXPECT_EQ(music->GetCurrentlyRequestedTrack(), 1);
}

TEST_F(MusicTest, AFinishedFileRepeatsOnTheGameThreadWithoutACallback) {
  SetList({"one.ogg"});
  music->Play(1, false);
  const int freed = mixer.musicFreed;

  FinishMusicOnMixerThread();
  // Nothing is done on the mixer's thread.
  EXPECT_EQ(mixer.PlayingMusic(), 0);
  EXPECT_EQ(mixer.musicFreed, freed);

  ZVLinuxSnd_DeliverFinished();
  EXPECT_EQ(mixer.PlayingMusic(), 1);
  EXPECT_EQ(mixer.musicFreed, freed + 1);  // loaded afresh, from its beginning
  EXPECT_EQ(LoadedMusic(), "one.ogg");
  EXPECT_EQ(music->GetCurrentlyRequestedTrack(), 1);
}

TEST_F(MusicTest, AFinishedFileRunsTheCallbackScriptOnceWithTheTrack) {
  SetList({"one.ogg", "two.ogg"});
  music->SetGPLMusicStoppedCallback(ZVString("Ended"));

  // Without loaded bytecode the end is followed by silence.
  music->Play(2, false);
  FinishMusicOnMixerThread();
  ZVLinuxSnd_DeliverFinished();
  EXPECT_TRUE(sNotes.empty());
  EXPECT_EQ(mixer.PlayingMusic(), 0);

  GplAI::classState |= GplAI::AI_BYTECODE_LOADED;
  music->Play(1, false);
  FinishMusicOnMixerThread();
  EXPECT_TRUE(sNotes.empty());  // not on the mixer's thread
  ZVLinuxSnd_DeliverFinished();
  EXPECT_EQ(sNotes, std::vector<std::string>{"1"});
  EXPECT_EQ(mixer.PlayingMusic(), 0);  // the script chooses what follows
  ZVLinuxSnd_DeliverFinished();
  EXPECT_EQ(sNotes.size(), 1u);

  // The CD's end of track runs the script with the value it reports.
  sNotes.clear();
  EXPECT_EQ(cd->_DoPollingCallback(1, 7, 0), 1);
  EXPECT_EQ(cd->_DoPollingCallback(2, 8, 0), 0);
  EXPECT_EQ(sNotes, std::vector<std::string>{"7"});
}

TEST_F(MusicTest, QueueStopAndReplay) {
  SetList({"one.ogg", "two.ogg"});

  // Only the last queued request plays, on the next Poll.
  music->Queue(1, false);
  music->Queue(2, false);
  EXPECT_EQ(mixer.PlayingMusic(), 0);
  music->Poll();
  EXPECT_EQ(LoadedMusic(), "two.ogg");
  EXPECT_EQ(music->GetCurrentlyRequestedTrack(), 2);
  mixer.lastMusicPath.clear();
  music->Poll();
  EXPECT_EQ(mixer.lastMusicPath, "");
  EXPECT_EQ(cd->polls, 2);  // the CD is polled every time

  // A replay starts the current track again from its beginning.
  int freed = mixer.musicFreed;
  music->Play(-1, false);
  EXPECT_EQ(LoadedMusic(), "two.ogg");
  EXPECT_EQ(mixer.musicFreed, freed + 1);
  EXPECT_EQ(music->GetCurrentlyRequestedTrack(), 2);

  // Stop silences the music and keeps the queued request.
  music->Queue(1, false);
  music->Stop(false);
  EXPECT_EQ(mixer.PlayingMusic(), 0);
  EXPECT_EQ(music->GetCurrentlyRequestedTrack(), -1);
  music->Poll();
  EXPECT_EQ(LoadedMusic(), "one.ogg");

  // A replay with no current track does nothing, even with a CD to fall
  // back to.
  cd->media = true;
  music->Stop(false);
  cd->calls.clear();
  mixer.lastMusicPath.clear();
  freed = mixer.musicFreed;
  music->Play(-1, false);
  EXPECT_EQ(mixer.lastMusicPath, "");
  EXPECT_EQ(mixer.musicFreed, freed);
  EXPECT_TRUE(cd->calls.empty());
  EXPECT_EQ(music->GetCurrentlyRequestedTrack(), -1);
}

TEST_F(MusicTest, VolumeInPercentMapsOntoTheMixer) {
  struct Case {
    int32_t percent;
    int mixerVolume;
    int32_t readBack;
  };
  const Case cases[] = {
      {33, 42, 32}, {100, 128, 100}, {200, 128, 100}, {-5, 0, 0}, {INT32_MAX, 128, 100}, {INT32_MIN, 0, 0},
  };
  for (const Case& c : cases) {
    music->SetVolume(c.percent);
    EXPECT_EQ(mixer.musicVolume, c.mixerVolume) << c.percent;
    int32_t percent = -1;
    EXPECT_TRUE(music->GetVolume(&percent));
    EXPECT_EQ(percent, c.readBack) << c.percent;
  }
  EXPECT_FALSE(music->GetVolume(nullptr));
}

TEST_F(MusicTest, CDTracksAndTheFallbackToTheCD) {
  SetList({"0012", "one.ogg"});
  cd->media = true;

  music->Play(1, true);
  EXPECT_EQ(cd->calls, std::vector<std::string>{"DeferredPlay 12"});
  cd->calls.clear();
  music->Play(1, false);
  EXPECT_EQ(cd->calls, (std::vector<std::string>{"Stop", "Play 12"}));
  EXPECT_EQ(music->GetCurrentlyRequestedTrack(), 1);

  // A number nothing handles falls back to the CD's own track, deferred
  // when asked, without stopping first.
  cd->calls.clear();
  music->Play(9, false);
  music->Play(10, true);
  EXPECT_EQ(cd->calls, (std::vector<std::string>{"Play 9", "DeferredPlay 10"}));
  EXPECT_EQ(music->GetCurrentlyRequestedTrack(), 10);

  cd->calls.clear();
  music->DefaultToCDAudio(false);
  music->Play(9, false);
  EXPECT_TRUE(cd->calls.empty());

  // Without a medium a CD entry is not handled, and nothing stops.
  cd->media = false;
  music->Play(2, false);
  music->Play(1, false);
  EXPECT_EQ(mixer.PlayingMusic(), 1);
  EXPECT_TRUE(cd->calls.empty());
}

TEST_F(MusicTest, TrackCountAsksTheCDOnlyForAnEmptyList) {
  EXPECT_EQ(music->TrackCount(), 0);  // the CD cannot tell
  cd->trackCount = 15;
  EXPECT_EQ(music->TrackCount(), 15);
  music->DefaultToCDAudio(false);
  EXPECT_EQ(music->TrackCount(), 0);
  SetList({"one.ogg", "two.ogg"});
  EXPECT_EQ(music->TrackCount(), 2);
}

TEST_F(MusicTest, EntriesThatLeaveTheMusicFolderAreNotPlayed) {
  SetList({"one.ogg", "../x.ogg", "/x.ogg", "\\x.ogg", "sub/../../x.ogg", "sub\\..\\x.ogg", "sub/three.ogg"});
  cd->media = true;
  for (int32_t track = 2; track <= 6; ++track) {
    music->Play(1, false);
    ASSERT_EQ(mixer.PlayingMusic(), 1);
    const int freed = mixer.musicFreed;
    mixer.lastMusicPath.clear();
    cd->calls.clear();
    sLog.clear();

    music->Play(track, false);
    EXPECT_EQ(mixer.lastMusicPath, "") << track;
    EXPECT_EQ(mixer.musicFreed, freed) << track;
    EXPECT_EQ(mixer.PlayingMusic(), 1) << track;  // nothing stopped
    EXPECT_NE(Log().find("leaves the music folder"), std::string::npos) << track;
    // As any request nothing handled: the CD's track, and the number.
    EXPECT_EQ(cd->calls, std::vector<std::string>{"Play " + std::to_string(track)}) << track;
    EXPECT_EQ(music->GetCurrentlyRequestedTrack(), track);
  }
  // A sub-folder of the music folder is fine.
  music->Play(7, false);
  EXPECT_EQ(LoadedMusic(), "sub/three.ogg");
}

// ---- the track list file

std::vector<std::string> Entries(GE_MusicManager& music) {
  std::vector<std::string> out;
  RWTValOrderedVector<ZVString>& list = music.GetTrackList();
  for (size_t i = 0; i < list.entries(); ++i) out.emplace_back(list[i].data(), list[i].length());
  return out;
}

TEST_F(MusicTest, TrackListFileEntries) {
  struct Case {
    const char* text;
    std::vector<std::string> entries;
    int32_t result = kBStreamErrEOF;  // the end of the file was reached
  };
  const Case cases[] = {
      {"  ,\t, one.ogg\r\n", {"one.ogg"}},                      // leading blanks and commas go
      {"two.ogg  \n", {"two.ogg  "}},                            // trailing blanks stay
      {"\n\r\n\nthree\n\n", {"three"}},                          // blank lines give nothing
      {"\"a name.ogg\"\n", {"a name.ogg"}},                      // quotes go
      {"dir\\file.ogg\n", {"dir\\file.ogg"}},                    // a backslash stays
      {"a, b\tc\n", {"a, b\tc"}},                                // separators inside stay
      {"one\r\ntwo", {"one", "two"}},                            // the last line needs no end
      {"one\n\"\"\ntwo\n", {"one"}, 0},                          // a line of quotes ends the list
      {"0012\n", {"0012"}},
  };
  for (const Case& c : cases) {
    GE_MusicManager fresh;
    std::istringstream text(c.text);
    ibstream in(text);
    EXPECT_EQ(fresh.ReadTrackList(in), c.result) << c.text;
    EXPECT_EQ(Entries(fresh), c.entries) << c.text;
  }
}

TEST_F(MusicTest, TrackListFileByName) {
  std::filesystem::create_directories(Path("data"));
  std::ofstream(Path("data/musictracks.txt"), std::ios::binary) << "one.ogg\n0012\n../x.ogg\n";

  EXPECT_EQ(music->ReadTrackList(ZVString("data\\MusicTracks.txt")), kBStreamErrEOF);
  EXPECT_EQ(music->ReadTrackList(ZVString("data/musictracks.txt")), kBStreamErrEOF);
  EXPECT_EQ(Entries(*music),
            (std::vector<std::string>{"one.ogg", "0012", "../x.ogg", "one.ogg", "0012", "../x.ogg"}));

  EXPECT_EQ(music->ReadTrackList(ZVString("data/missing.txt")), GE_MusicManager::kErrFileNotOpen);
  EXPECT_EQ(music->TrackCount(), 6);

  // Entry 2 names CD track 12; entry 3 plays nothing.
  cd->media = true;
  music->Play(2, false);
  EXPECT_EQ(cd->calls, (std::vector<std::string>{"Stop", "Play 12"}));
  mixer.lastMusicPath.clear();
  music->DefaultToCDAudio(false);
  music->Play(3, false);
  EXPECT_EQ(mixer.lastMusicPath, "");
  EXPECT_EQ(music->GetCurrentlyRequestedTrack(), 3);
}

}  // namespace
