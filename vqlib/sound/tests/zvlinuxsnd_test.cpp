// The SDL_mixer driver over the stand-in mixer: sample conversion, volume
// and pan on the channel, the limits of Play, sounds that end by themselves
// (also from another thread), WAVE resources shared through duplicates,
// streamed sounds and music; one run over SDL's dummy audio driver.

#include "zvlinuxsnd.h"

#include <SDL.h>
#include <dirent.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

#include "snd_fixture.h"
#include "zverror.h"
#include "zvevents.h"

namespace {

const uint32_t kWAVE = ZVMakeID("WAVE");

// What SDL itself makes of the bytes for a big-endian 22050 Hz stereo device.
std::string SDLConverted(uint32_t rate, uint16_t channels, uint16_t bits, const std::string& in) {
  SDL_AudioCVT cvt;
  const Uint16 source = bits == 8 ? AUDIO_U8 : AUDIO_S16LSB;
  EXPECT_GE(SDL_BuildAudioCVT(&cvt, source, channels, static_cast<int>(rate), AUDIO_S16MSB, 2, 22050), 0);
  // SDL converts in place, so the buffer has to hold the largest intermediate result, len_mult
  // times the input, and not just the final one.
  std::string buf(in.size() * cvt.len_mult + 16, '\0');
  std::memcpy(buf.data(), in.data(), in.size());
  cvt.buf = reinterpret_cast<Uint8*>(buf.data());
  cvt.len = static_cast<int>(in.size());
  EXPECT_EQ(SDL_ConvertAudio(&cvt), 0);
  // Cuts the buffer to the bytes the conversion really produced, so it can be compared with a
  // chunk.
  buf.resize(static_cast<size_t>(cvt.len_cvt));
  return buf;
}

// The count includes the "." and ".." entries and the descriptor opened for the listing itself.
// These are the same on every call, so only differences between two counts mean anything.
int OpenFileCount() {
  int n = 0;
  if (DIR* d = opendir("/proc/self/fd")) {
    while (readdir(d)) ++n;
    closedir(d);
  }
  return n;
}

// Plain variables are enough, as the callback is expected on the test's own thread.
int gMusicEnds = 0;
std::thread::id gMusicThread;
void MusicEnded() {
  ++gMusicEnds;
  gMusicThread = std::this_thread::get_id();
}

}  // namespace

// At 22050 Hz stereo, an 11025 Hz mono sample appears four times, twice for the rate and twice for
// the channels, so 4 bytes become 16. For stereo input the whole 4-byte frame is repeated;
// repeating single samples would mix left and right.
TEST_F(LinuxSndTest, ListedFormatsAreRepeatedIntoDeviceFrames) {
  struct Case {
    uint32_t rate;
    uint16_t channels;
    std::string in, out;
  } cases[] = {
      {11025, 1, "\x01\x02\x03\x04", "\x01\x02\x01\x02\x01\x02\x01\x02\x03\x04\x03\x04\x03\x04\x03\x04"},
      {11025, 2, "LlRrMmSs", "LlRrLlRrMmSsMmSs"},
      {22050, 1, "AaBb", "AaAaBbBb"},
      {22050, 2, "LlRrMmSs", "LlRrMmSs"},
  };
  for (const Case& c : cases) {
    int32_t read = 0;
    ZVLinuxSndBuffer* b = Filled(c.rate, c.channels, 16, c.in, &read);
    EXPECT_EQ(read, static_cast<int32_t>(c.in.size())) << c.rate << "/" << c.channels;  // the bytes read, not made
    EXPECT_EQ(ChunkBytes(b), c.out) << c.rate << "/" << c.channels;
  }

  ReopenBigEndian();
  // A big-endian device also needs the two bytes of each 16-bit sample exchanged, before or after
  // the repeating.
  EXPECT_EQ(ChunkBytes(Filled(22050, 2, 16, "\x01\x02\x03\x04")), "\x02\x01\x04\x03");
  EXPECT_EQ(ChunkBytes(Filled(11025, 1, 16, "\x01\x02")), "\x02\x01\x02\x01\x02\x01\x02\x01");
}

TEST_F(LinuxSndTest, OtherFormatsGoThroughSDLUnswapped) {
  ReopenBigEndian();
  std::string ramp;
  // The bytes run 1, 5, 9 up to 253, so neighbours always differ and an unwanted swap changes the
  // data.
  for (int i = 0; i < 64; ++i) ramp += static_cast<char>(i * 4 + 1);
  struct Case {
    uint32_t rate;
    uint16_t channels, bits;
  } cases[] = {{44100, 1, 8}, {11025, 1, 8}, {22050, 2, 8}, {44100, 2, 16}, {8000, 1, 16}};
  for (const Case& c : cases) {
    int32_t read = 0;
    ZVLinuxSndBuffer* b = Filled(c.rate, c.channels, c.bits, ramp, &read);
    EXPECT_EQ(read, 64) << c.rate << "/" << c.bits;
    // The expected bytes come from SDL with the source described as little-endian or 8-bit. The
    // driver must therefore pass the bytes on as they are and leave the byte order to SDL.
    EXPECT_EQ(ChunkBytes(b), SDLConverted(c.rate, c.channels, c.bits, ramp)) << c.rate << "/" << c.bits;
  }
  // The test could see a swap: 8-bit samples swapped in pairs convert differently.
  std::string swapped = ramp;
  for (size_t i = 0; i + 1 < swapped.size(); i += 2) std::swap(swapped[i], swapped[i + 1]);
  EXPECT_NE(SDLConverted(44100, 1, 8, swapped), SDLConverted(44100, 1, 8, ramp));

  // Rates SDL cannot reach in its ten filters are refused, not overrun.
  int32_t read = -1;
  // From 1000 Hz to 22050 Hz is a factor of about 22. The read count starts at -1, so the 0 below
  // must come from FillBuffer.
  ZVLinuxSndBuffer* far = Filled(1000, 1, 16, ramp, &read);
  EXPECT_EQ(read, 0);
  EXPECT_FALSE(far->IsValid());
  // A buffer whose fill failed still has to be given back in the usual way.
  far->Free();
  far->DeallocBuffer();
}

TEST_F(LinuxSndTest, VolumeAndPanReachTheChannel) {
  ZVLinuxSndBuffer* b = Filled(22050, 2, 16, "LlRr");
  ASSERT_TRUE(b->Play(false));
  const int ch = b->GetChannel();
  ASSERT_GE(ch, 0);

  // The mixer value is the volume divided by 78, rounded down: 5000 gives 64, 78 gives 1 and 77
  // gives 0. Volumes are first clamped to 0 to 10000, and each change must reach the channel while
  // the sound plays.
  struct VolumeCase {
    int32_t volume, stored, mixer;
  } volumes[] = {{10000, 10000, 128}, {5000, 5000, 64}, {78, 78, 1}, {77, 77, 0}, {-5, 0, 0}, {12000, 10000, 128}};
  for (const VolumeCase& c : volumes) {
    b->SetVolume(c.volume);
    int32_t stored = -1;
    b->GetVolume(&stored);
    EXPECT_EQ(stored, c.stored) << c.volume;
    EXPECT_EQ(mixer.ChannelState(ch).volume, c.mixer) << c.volume;
  }

  // Pan is clamped to -1000 to 1000, then right is (pan + 1000) / 8 and left is 250 minus right.
  // For 999 that is 1999 / 8 = 249 on the right and 1 on the left.
  struct PanCase {
    int32_t pan, stored, left, right;
  } pans[] = {{-1000, -1000, 250, 0}, {0, 0, 125, 125}, {999, 999, 1, 249}, {1500, 1000, 0, 250}};
  for (const PanCase& c : pans) {
    EXPECT_TRUE(b->SetPan(c.pan));
    int32_t stored = 0;
    b->GetPan(&stored);
    EXPECT_EQ(stored, c.stored) << c.pan;
    EXPECT_EQ(mixer.ChannelState(ch).left, c.left) << c.pan;
    EXPECT_EQ(mixer.ChannelState(ch).right, c.right) << c.pan;
  }

  // Resources whose ID has all bits of 0x5145 keep the channel's panning.
  b->SetZVLibID(0x5145 | 0x20000);
  // The extra bit in the ID shows that the bits are tested with a mask, not the whole ID for
  // equality. The last case above left 250 on the right, and a hard left pan must not change it.
  b->SetPan(-1000);
  EXPECT_EQ(mixer.ChannelState(ch).right, 250);
}

// A volume of 6000 lies below the limit of 6500, so Play refuses and takes no channel until
// inaudible sounds are allowed.
TEST_F(LinuxSndTest, QuietSoundsStartOnlyWhenInaudibleOnesMayPlay) {
  manager->SetAudibleVolumeLimit(6500);
  ZVLinuxSndBuffer* b = Filled(22050, 2, 16, "LlRr");
  b->SetVolume(6000);
  EXPECT_FALSE(b->Play(false));
  EXPECT_EQ(mixer.PlayingCount(), 0);
  manager->PlayInaudible(true);
  EXPECT_TRUE(b->Play(false));
  EXPECT_TRUE(b->IsPlaying());
}

TEST_F(LinuxSndTest, SpatialSoundsFollowTheListener) {
  // Category 2 ties the buffers below to this view, so its radius and position decide what they
  // sound like.
  ZVSndView* view = manager->Viewer(2);
  view->flags = ZVSndView::kActive;
  view->SetRadius(10.0f);
  const gmVector3 near(5, 0, 0), far(20, 0, 0);

  ZVLinuxSndBuffer* loop = Filled(22050, 2, 16, "LlRr");
  loop->SetCategory(2);
  loop->SetSpatialPosition(&near);
  ASSERT_TRUE(loop->Play(true));
  const int ch = loop->GetChannel();
  // At distance 5 of radius 10 the expected volume is 7500, which is 96 on the channel. The 1500
  // is a pan of 500 plus 1000, giving 187 on the right and 63 on the left.
  EXPECT_EQ(mixer.ChannelState(ch).volume, 7500 / 78);
  EXPECT_EQ(mixer.ChannelState(ch).left, 250 - 1500 / 8);
  EXPECT_EQ(mixer.ChannelState(ch).right, 1500 / 8);

  loop->SetSpatialPosition(&far);  // out of hearing: a looping sound waits
  EXPECT_FALSE(loop->IsPlaying());
  EXPECT_TRUE(loop->IsPaused());
  loop->SetSpatialPosition(&near);  // and comes back
  EXPECT_TRUE(loop->IsPlaying());
  EXPECT_FALSE(loop->IsPaused());

  ZVLinuxSndBuffer* shot = Filled(22050, 2, 16, "LlRr");
  shot->SetCategory(2);
  shot->SetSpatialPosition(&near);
  ASSERT_TRUE(shot->Play(false));
  // With automatic updates on, moving the listener is enough to re-evaluate the sounds; no buffer
  // is touched directly.
  manager->AutoUpdateSoundViews(true);
  const gmVector3 away(100, 0, 0);
  manager->SetViewerPosition(2, &away);  // the listener leaves: a one-shot sound ends
  EXPECT_FALSE(shot->IsPlaying());
  EXPECT_FALSE(shot->IsPaused());
  EXPECT_TRUE(loop->IsPaused());
}

TEST_F(LinuxSndTest, WithoutADeviceEveryRequestAnswersNone) {
  // The library is added while the driver still works, so the null below comes from the missing
  // device and not from a missing resource.
  ZVLibHeader* lib = Library({{1, Wave("LlRrLlRr")}});
  manager->ReleaseDriver();
  mixer.openResult = -1;
  EXPECT_FALSE(manager->InitDriver(0, nullptr));
  EXPECT_FALSE(manager->IsInited());
  EXPECT_TRUE(manager->IsMuted());
  EXPECT_EQ(manager->GetZvLibWAVE(lib, 1), nullptr);
  EXPECT_EQ(Entry(lib, 1)->GetData(), nullptr);  // the resource manager was not even asked
  EXPECT_FALSE(manager->SetState(2));
}

TEST_F(LinuxSndTest, WithEveryChannelBusyPlayFailsAndOwesNothing) {
  ASSERT_EQ(mixer.ChannelCount(), 4);
  ZVLinuxSndBuffer* playing[4];
  for (auto& b : playing) {
    b = Filled(22050, 2, 16, "LlRr");
    b->SetStoppedCallback(StopLog::Proc);
    ASSERT_TRUE(b->Play(false));
  }
  ZVLinuxSndBuffer* extra = Filled(22050, 2, 16, "LlRr");
  // The procedure is set even on the buffer that cannot start, so a report owed by mistake would
  // show up in the count.
  extra->SetStoppedCallback(StopLog::Proc);
  EXPECT_FALSE(extra->Play(false));
  EXPECT_FALSE(extra->IsStoppedCallbackPending());
  EXPECT_EQ(extra->GetChannel(), -1);

  for (int ch = 0; ch < 4; ++ch) EXPECT_TRUE(mixer.FinishChannel(ch));
  ZVLinuxSnd_DeliverFinished();
  EXPECT_EQ(StopLog::Get().Calls(), 4);  // one per started sound, none for the dropped one
  // Stopping a sound that never started must not report either.
  extra->Stop();
  EXPECT_EQ(StopLog::Get().Calls(), 4);
  EXPECT_TRUE(extra->Play(false));  // channels are free again
}

TEST_F(LinuxSndTest, ASoundEndingByItselfReportsOnTheGameThreadAndFreesItsChannel) {
  ZVLinuxSndBuffer* a = Filled(22050, 2, 16, "LlRr");
  ZVLinuxSndBuffer* b = Filled(22050, 2, 16, "LlRr");
  a->SetStoppedCallback(StopLog::Proc);
  ASSERT_TRUE(a->Play(false));
  const int first = a->GetChannel();

  // The thread is joined before anything is checked, so the channel has certainly finished while
  // its report has not been delivered.
  std::thread audio([&] { EXPECT_TRUE(mixer.FinishChannel(first)); });
  audio.join();
  EXPECT_EQ(StopLog::Get().Calls(), 0);  // not on the audio thread
  EXPECT_FALSE(a->IsPlaying());

  // The second sound takes the channel before the first one's end is delivered. The channel number
  // alone therefore cannot tell whose sound is playing or whose end is waiting.
  ASSERT_TRUE(b->Play(false));
  EXPECT_EQ(b->GetChannel(), first);  // the channel is free for others at once
  EXPECT_FALSE(a->IsPlaying());       // and b's sound is not taken for a's

  ProcessSystemEvents();
  EXPECT_EQ(StopLog::Get().Calls(), 1);
  EXPECT_EQ(StopLog::Get().OffThread(), 0);
  // A second round finds nothing left to deliver, so the count stays at 1.
  ProcessSystemEvents();
  EXPECT_EQ(StopLog::Get().Calls(), 1);

  ASSERT_TRUE(a->Play(false));
  // The first channel still belongs to the other sound, so the restart has to take a different
  // one.
  EXPECT_NE(a->GetChannel(), first);
  EXPECT_TRUE(b->IsPlaying());
  EXPECT_TRUE(a->IsPlaying());
}

TEST_F(LinuxSndTest, APlayBeforeDeliveryDeliversTheEndedStartFirst) {
  ZVLinuxSndBuffer* a = Filled(22050, 2, 16, "LlRr");
  a->SetStoppedCallback(StopLog::Proc);
  ASSERT_TRUE(a->Play(false));
  mixer.FinishChannel(a->GetChannel());
  // The buffer is started again with its first end still undelivered. Play has to report that end
  // itself, or the two starts would share one report.
  ASSERT_TRUE(a->Play(false));
  EXPECT_EQ(StopLog::Get().Calls(), 1);
  ZVLinuxSnd_DeliverFinished();
  EXPECT_EQ(StopLog::Get().Calls(), 1);  // the new start is still playing
  a->Stop();
  EXPECT_EQ(StopLog::Get().Calls(), 2);
}

TEST_F(LinuxSndTest, NestedPauses) {
  ZVLinuxSndBuffer* b = Filled(22050, 2, 16, "LlRr");
  EXPECT_FALSE(b->IsPaused());  // fresh
  // Pauses are counted: two calls with true need two with false, and only the last one starts the
  // sound.
  b->Pause(true);
  b->Pause(true);
  EXPECT_TRUE(b->IsPaused());
  b->Pause(false);
  EXPECT_TRUE(b->IsPaused());
  EXPECT_FALSE(b->IsPlaying());
  b->Pause(false);
  EXPECT_FALSE(b->IsPaused());
  EXPECT_TRUE(b->IsPlaying());

  // A playing sound paused releases its channel and reports once.
  ASSERT_TRUE(b->Stop());
  // Set only after the Stop, so that the earlier start does not add to the count.
  b->SetStoppedCallback(StopLog::Proc);
  ASSERT_TRUE(b->Play(true));
  b->Pause(true);
  EXPECT_FALSE(b->IsPlaying());
  EXPECT_EQ(mixer.PlayingCount(), 0);
  EXPECT_EQ(StopLog::Get().Calls(), 1);
  b->Pause(false);
  EXPECT_TRUE(b->IsPlaying());
  // In SDL_mixer, -1 loops means without end; the resume must ask for that again because the pause
  // gave up the channel.
  EXPECT_EQ(mixer.ChannelState(b->GetChannel()).loops, -1);  // the loop setting survives

  // Resuming a fresh buffer starts it.
  ZVLinuxSndBuffer* fresh = Filled(22050, 2, 16, "LlRr");
  fresh->Pause(false);
  EXPECT_TRUE(fresh->IsPlaying());
}

TEST_F(LinuxSndTest, StoppedProcedureRunsOncePerStart) {
  ZVLinuxSndBuffer* b = Filled(22050, 2, 16, "LlRr");
  EXPECT_FALSE(b->DoStoppedCallback());  // no procedure yet
  b->SetStoppedCallback(StopLog::Proc);
  ASSERT_TRUE(b->Play(false));
  // The first call uses up the report for this start, so neither the second call nor the Stop adds
  // another.
  b->DoStoppedCallback();
  b->DoStoppedCallback();
  b->Stop();
  EXPECT_EQ(StopLog::Get().Calls(), 1);
}

TEST_F(LinuxSndTest, ResourceUsersShareThroughDuplicatesAndGiveBackToTheCache) {
  const std::string samples = "L1R1L2R2L3R3L4R4";
  struct Case {
    int32_t method;
    bool cached;
  } cases[] = {{ZVLibTranslator::DISPOSE_NONE, false}, {ZVLibTranslator::DISPOSE_MIN, true}};
  ZVLibHeader* lib = Library({{1, Wave(samples)}});
  ASSERT_NE(lib, nullptr);
  ZVLibTranslator* t = ZVLibManager::Instance()->GetTranslator(kWAVE);
  t->SetCacheLimitMin(1 << 20);
  for (const Case& c : cases) {
    t->SetPreferedCacheLimitMethod(c.method);
    ZVSndBuffer* master = manager->GetZvLibWAVE(lib, 1);
    ASSERT_NE(master, nullptr);
    ASSERT_TRUE(master->Play(false));
    // The master is in use, so a second request gets a duplicate. Both count on the one library
    // entry, hence 2 references, but the duplicate itself has no entry and finds it through its
    // master.
    ZVSndBuffer* dup = manager->GetZvLibWAVE(lib, 1);
    ASSERT_NE(dup, nullptr);
    ZVLibDataEntry* entry = Entry(lib, 1);
    EXPECT_EQ(entry->GetRefCount(), 2);
    EXPECT_NE(dup, master);
    EXPECT_EQ(dup->GetMaster(), master);
    EXPECT_EQ(dup->GetLibEntry(), nullptr);
    const Mix_Chunk* mc = static_cast<ZVLinuxSndBuffer*>(master)->GetChunk();
    const Mix_Chunk* dc = static_cast<ZVLinuxSndBuffer*>(dup)->GetChunk();
    ASSERT_TRUE(mc && dc);
    EXPECT_NE(mc->abuf, dc->abuf);                                        // its own copy ...
    EXPECT_EQ(ChunkBytes(static_cast<ZVLinuxSndBuffer*>(dup)), samples);  // ... of the same samples
    EXPECT_TRUE(dup->Play(false));
    EXPECT_NE(static_cast<ZVLinuxSndBuffer*>(dup)->GetChannel(), static_cast<ZVLinuxSndBuffer*>(master)->GetChannel());

    // The duplicate goes first, and giving it back must leave the master playing with one
    // reference.
    dup->Free();
    dup->DeallocBuffer();  // destroyed; its reference goes back
    EXPECT_EQ(entry->GetRefCount(), 1);
    EXPECT_TRUE(master->IsPlaying());
    master->Free();
    master->DeallocBuffer();
    EXPECT_EQ(entry->GetRefCount(), 0);
    EXPECT_EQ(mixer.PlayingCount(), 0);
    // At zero references the cache method decides: DISPOSE_MIN keeps the master on its entry,
    // while DISPOSE_NONE destroys it and clears the entry.
    if (c.cached) {
      EXPECT_EQ(entry->GetData(), master);
      EXPECT_TRUE(master->IsInCachedState());
      EXPECT_EQ(manager->PlayCount(0), 0);
      // The chunk count is noted before the next request; if it does not move, the cached master
      // was used again without a new load.
      const int made = mixer.chunksMade;
      EXPECT_EQ(manager->GetZvLibWAVE(lib, 1), master);  // revived, not read again
      EXPECT_EQ(mixer.chunksMade, made);
      EXPECT_FALSE(master->IsInCachedState());
      EXPECT_FALSE(master->TestFlags(kZVSndFreeRequested | kZVSndDeallocated));
      master->Free();
      master->DeallocBuffer();
    } else {
      EXPECT_EQ(entry->GetData(), nullptr);
      // Both counters run over the whole test, so equal values mean the chunks of master and
      // duplicate are both gone.
      EXPECT_EQ(mixer.chunksFreed, mixer.chunksMade);
    }
  }
}

TEST_F(LinuxSndTest, AResourceIsReadOnlyWithinItsOwnBytes) {
  // The first sound's data chunk claims more than its resource holds; the
  // library file goes on with the second sound.
  const std::string samples(64, 'x');
  // The data chunk announces 200 bytes but holds 64. Reading on would run into the second sound's
  // bytes, so the load has to fail.
  const std::string overlong = ZVWaveBuilder().Format(kWAVEFormatPCM, 2, 22050, 16).Data(samples, 200).Bytes();
  ZVLibHeader* lib = Library({{1, overlong}, {2, Wave(samples)}});
  ASSERT_NE(lib, nullptr);
  EXPECT_EQ(manager->GetZvLibWAVE(lib, 1), nullptr);
  EXPECT_EQ(Entry(lib, 1)->GetData(), nullptr);
  // The failed load must not spoil the library for its other resources.
  ZVSndBuffer* b = manager->GetZvLibWAVE(lib, 2);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(ChunkBytes(static_cast<ZVLinuxSndBuffer*>(b)), samples);
}

TEST_F(LinuxSndTest, StreamedSoundHoldsOnePointTwoSecondsAndClosesItsFile) {
  // 120000 bytes are about 1.36 seconds at 88200 bytes a second, more than the buffer's 1.2
  // seconds (88200 * 1.2 = 105840), so the cut can be seen.
  std::string samples(120000, '\0');
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<char>(i * 7);
  ZVLibHeader* lib = Library({{3, Wave(samples)}});
  ASSERT_NE(lib, nullptr);
  // Counted after the library is added, so that only the handle opened for the stream makes a
  // difference.
  const int files = OpenFileCount();
  ZVSndBuffer* b = manager->GetZvLibWAVEStreamed(lib, 3);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->GetSize(), 105840);  // 88200 bytes a second
  EXPECT_TRUE(b->IsStreamed());
  EXPECT_EQ(ChunkBytes(static_cast<ZVLinuxSndBuffer*>(b)), samples.substr(0, 105840));
  EXPECT_EQ(OpenFileCount(), files + 1);  // a handle of its own
  b->Free();
  b->DeallocBuffer();
  EXPECT_EQ(OpenFileCount(), files);
}

TEST_F(LinuxSndTest, MusicPlaysFromTheMusicFolderAndReportsOnTheGameThread) {
  std::filesystem::create_directories(Path("music"));
  WriteBytes("music/theme.ogg", {'O', 'g', 'g', 'S'});
  gMusicEnds = 0;
  linux_play_music("theme.ogg", MusicEnded);
  EXPECT_EQ(mixer.PlayingMusic(), 1);
  // Compares the files and not the path strings, as the same file can be spelled in more than one
  // way.
  EXPECT_TRUE(std::filesystem::equivalent(mixer.lastMusicPath, Path("music/theme.ogg")));
  EXPECT_EQ(manager->CategoryPlayCount(ZVSndManager::kMusicCategory, nullptr), 1);

  std::thread audio([&] { mixer.FinishMusic(); });
  audio.join();
  EXPECT_EQ(gMusicEnds, 0);
  ProcessSystemEvents();
  EXPECT_EQ(gMusicEnds, 1);
  EXPECT_EQ(gMusicThread, std::this_thread::get_id());

  const int freed = mixer.musicFreed;
  linux_play_music("theme.ogg", MusicEnded);
  linux_play_music("missing.ogg", MusicEnded);
  EXPECT_EQ(mixer.PlayingMusic(), 0);  // the old one is gone, nothing new plays
  // The two are the first piece, which is kept after its end until another is asked for, and the
  // second, which goes even though its successor is missing.
  EXPECT_EQ(mixer.musicFreed, freed + 2);

  mixer.lastMusicPath.clear();
  // The file really exists next to the music folder, so an empty path below shows a refused name
  // and not a failed search.
  WriteBytes("secret.ogg", {'O', 'g', 'g', 'S'});
  linux_play_music("../secret.ogg", MusicEnded);
  EXPECT_EQ(mixer.lastMusicPath, "");  // names that leave the music folder are refused
}

TEST_F(LinuxSndTest, DeallocAllEmptiesTheCacheAndStopsAtWhatIsStillReferenced) {
  ZVLibHeader* lib = Library({{1, Wave("LlRrLlRr")}, {2, Wave("MmSsMmSs")}});
  ASSERT_NE(lib, nullptr);
  ZVLibTranslator* t = ZVLibManager::Instance()->GetTranslator(kWAVE);
  t->SetPreferedCacheLimitMethod(ZVLibTranslator::DISPOSE_MIN);
  t->SetCacheLimitMin(1 << 20);
  ZVSndBuffer* held = manager->GetZvLibWAVE(lib, 1);
  ZVSndBuffer* cached = manager->GetZvLibWAVE(lib, 2);
  ASSERT_TRUE(held && cached);
  // Given back under DISPOSE_MIN, so it stays loaded with no user, which is the state DeallocAll
  // has to clear.
  cached->Free();
  cached->DeallocBuffer();
  ASSERT_TRUE(cached->IsInCachedState());
  // The held sound now has two references, one from the request and one from here. DeallocAll
  // cannot bring it to zero, so it has to give up instead of looping forever.
  ZVLibManager::Instance()->AddDataHandleRef(held, 1);  // someone else keeps sound 1

  GLErrLog_On();
  manager->DeallocAll();
  GLErrLogLevel = 0;
  EXPECT_EQ(Entry(lib, 2)->GetData(), nullptr);  // emptied
  EXPECT_EQ(Entry(lib, 1)->GetData(), held);     // still referenced: the loop ended anyway
  // DeallocAll must leave the cache method as it found it.
  EXPECT_EQ(t->GetPreferedCacheLimitMethod(), ZVLibTranslator::DISPOSE_MIN);
  const std::vector<uint8_t> log = ReadBytes("err.log");
  EXPECT_NE(std::string(log.begin(), log.end()).find("WARNING: ZVSndManager::DeallocAll left data still in cache."),
            std::string::npos);
  // Gives back the extra reference before the fixture deletes the manager.
  Entry(lib, 1)->Release();
}

TEST_F(LinuxSndTest, ChannelsFinishedFromAnotherThreadReportOnceOnTheGameThread) {
  ZVLibHeader* lib = Library({{1, Wave("LlRrLlRr")}, {2, Wave("MmSsMmSs")}});
  ASSERT_NE(lib, nullptr);
  std::atomic<bool> done{false};
  // Ends channels 0 to 3 in turn for as long as the rounds run, so a sound can end at any point
  // inside Play, Free or a delivery.
  std::thread audio([&] {
    for (unsigned i = 0; !done.load(); ++i) {
      mixer.FinishChannel(static_cast<int>(i % 4));
      std::this_thread::yield();
    }
  });
  int starts = 0;
  std::vector<ZVSndBuffer*> held;
  for (int round = 0; round < 3000; ++round) {
    // Rounds 3, 7, 11 and so on use a private buffer; the others ask for sound 1 in even rounds
    // and sound 2 in odd ones, so both ways of giving buffers back are mixed.
    ZVSndBuffer* b = (round % 4 == 3) ? Filled(22050, 2, 16, "LlRr") : manager->GetZvLibWAVE(lib, 1 + round % 2);
    // A fatal assertion would return from the test with the thread still running, and destroying a
    // joinable std::thread terminates the program. Leaving the loop reaches the join.
    if (!b) {
      ADD_FAILURE() << "no buffer in round " << round;
      break;
    }
    b->SetStoppedCallback(StopLog::Proc);
    // Only successful starts count, since Play may find every channel busy and then owes no
    // report.
    if (b->Play(round % 7 == 0)) ++starts;
    held.push_back(b);
    if (round % 3 == 0) ZVLinuxSnd_DeliverFinished();
    // Keeps up to six buffers in use, more than the four channels, so that some starts compete for
    // a channel.
    if (held.size() > 6) {
      ZVSndBuffer* old = held.front();
      held.erase(held.begin());
      old->Free();
      if (round % 2) old->DeallocBuffer();  // else reclaimed once it has stopped
    }
    if (round % 5 == 0) manager->DeallocFreeStopped();
  }
  // The thread is stopped and joined first, so nothing ends a channel during the clean-up and the
  // counts below are final.
  done = true;
  audio.join();
  for (ZVSndBuffer* b : held) b->Free();
  manager->StopAll();
  manager->DeallocFreeStopped();
  // Whether a sound ended by itself, was stopped or was freed while playing, each start has
  // reported exactly once.
  EXPECT_EQ(StopLog::Get().Calls(), starts);
  EXPECT_EQ(StopLog::Get().OffThread(), 0);
  EXPECT_EQ(manager->PlayCount(0), 0);
  EXPECT_EQ(Entry(lib, 1)->GetRefCount(), 0);
  EXPECT_EQ(Entry(lib, 2)->GetRefCount(), 0);
}

// Over SDL_mixer itself with SDL's dummy audio driver.
TEST(LinuxSndDummyDevice, OpensPlaysAndStops) {
  ZVMixer_Install(nullptr);
  gLinuxNumChannels = 8;
  ZVLinuxSndManager* m = new ZVLinuxSndManager;
  gpZVSndManager = m;
  ASSERT_TRUE(m->IsInited());
  EXPECT_TRUE(m->IsAudible());
  EXPECT_EQ(gbLinuxSoundInitialized, 1);

  tWAVEFORMATEX f;
  f.wFormatTag = kWAVEFormatPCM;
  f.nChannels = 1;
  f.nSamplesPerSec = 11025;
  f.wBitsPerSample = 16;
  const std::string second(22050, '\0');  // a second of silence: it outlasts the test
  ZVLinuxSndBuffer* b = static_cast<ZVLinuxSndBuffer*>(m->AllocBuffer(22050, 0, &f, nullptr));
  BReadStreamSource source{kBRSMemory, second.data(), 22050};
  ZVSndBRStreamInfo info(BReadStream::Open(&source, kBRSDescriptor), 0, 22050);
  ASSERT_EQ(b->FillBuffer(0, 22050, &info, &f), 22050);
  // The 22050 bytes of 11025 Hz mono grow fourfold to the device's 22050 Hz stereo, which gives
  // 88200.
  EXPECT_EQ(b->GetChunk()->alen, 88200u);
  // No fixture has done this here, so the log still needs its count cleared and this thread
  // recorded as the game thread.
  StopLog::Get().Reset();
  b->SetStoppedCallback(StopLog::Proc);
  ASSERT_TRUE(b->Play(false));
  EXPECT_TRUE(b->IsPlaying());
  EXPECT_TRUE(b->Stop());
  EXPECT_FALSE(b->IsPlaying());
  EXPECT_EQ(StopLog::Get().Calls(), 1);
  // The manager goes before the SDL audio subsystem is shut down, while its device can still be
  // closed.
  delete m;
  ZVLibManager::SetInstance(nullptr);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}
