// Computed tones: the kit's one wave format as the WAVE reader and the
// "WAVE" translator take it, the wave shapes, envelopes and note lists, and
// the lines the form refuses.

#include <cstdlib>
#include <istream>

#include "breadstream.h"
#include "bstream.h"
#include "kit_fixture.h"
#include "kitsilentsound.h"
#include "kittone.h"
#include "tempfolder_fixture.h"
#include "zvlib.h"
#include "zvlibmanager.h"
#include "zvlinuxsnd.h"
#include "zvmempool.h"
#include "zvsndmanager.h"
#include "zvwave.h"

namespace {

const uint32_t kWAVE = ZVMakeID("WAVE");

// The defaults make a resource source of type WAVE and id 4, the id the library tests later ask
// the sound manager for. Callers of compileFile pass type 0, since a plain file has no resource
// type.
KitSource Source(const std::string& text, uint32_t type = kWAVE, uint32_t id = 4) {
  KitSource src;
  src.path = "sounds/t.tone";
  src.text = text;
  src.type = type;
  src.id = id;
  return src;
}

// The samples of a source that must compile.
std::vector<int16_t> Samples(const std::string& text) {
  std::string bytes;
  KitDiag diag;
  // EXPECT, because gtest allows ASSERT only in functions returning void. A failed compile is
  // recorded and the helper carries on, so tests check the size before they index far into the
  // result.
  EXPECT_TRUE(kKitFormTone.compileFile(Source(text, 0), bytes, diag)) << diag.Text();
  std::vector<int16_t> out;
  // Samples start after the 44 header bytes, low byte first. The bytes go through uint8_t so that
  // a low byte of 0x80 or more is not sign-extended over the high byte. The i + 1 bound drops an
  // odd last byte.
  for (size_t i = 44; i + 1 < bytes.size(); i += 2)
    out.push_back(static_cast<int16_t>(static_cast<uint8_t>(bytes[i]) | static_cast<uint8_t>(bytes[i + 1]) << 8));
  return out;
}

// Largest magnitude in the list, 0 for an empty one. Widening to 32 bits gives -32768 a magnitude
// that fits.
int32_t Peak(const std::vector<int16_t>& s) {
  int32_t m = 0;
  for (int16_t v : s) m = std::max(m, std::abs(static_cast<int32_t>(v)));
  return m;
}

TEST(KitTone, SquareOf440HzFor100MsIsOneSecondTenthAtTheKitFormat) {
  std::string bytes;
  KitDiag diag;
  ASSERT_TRUE(kKitFormTone.compileFile(Source("wave square\ntone 440 100\n", 0), bytes, diag)) << diag.Text();
  // 22050 samples a second for 0.1 s are 2205 samples, at 2 bytes each 4410.
  ASSERT_EQ(bytes.size(), 44u + 4410u);

  ZVMemReadBuf buf(bytes.data(), bytes.size());
  std::istream is(&buf);
  ibstream in(is);
  tWAVEFORMATEX* f = nullptr;
  int32_t offset = 0, size = 0;
  // The reader allocates the format block behind f, and DeallocMPPtr below releases it. The checks
  // in between are EXPECTs, so a wrong field cannot skip the release.
  ASSERT_TRUE(ReadWAVEHeader(in, &f, &offset, &size));
  EXPECT_EQ(f->wFormatTag, kWAVEFormatPCM);
  EXPECT_EQ(f->nSamplesPerSec, 22050u);
  EXPECT_EQ(f->wBitsPerSample, 16);
  EXPECT_EQ(f->nChannels, 1);
  EXPECT_EQ(f->nBlockAlign, 2);
  EXPECT_EQ(f->nAvgBytesPerSec, 44100u);
  EXPECT_EQ(offset, 44);
  EXPECT_EQ(size, 4410);
  DeallocMPPtr(f);
  // The RIFF header takes 12 bytes and the format chunk 8 + 16, which puts "data" at 36 and, after
  // its size field, the first sample at 44.
  EXPECT_EQ(bytes.substr(12, 4), "fmt ");
  EXPECT_EQ(bytes.substr(36, 4), "data");

  // Full scale, two edges a period: 44 periods in 100 ms.
  const std::vector<int16_t> s = Samples("tone 440 100");
  // 44 periods are 88 half periods. The first begins without an edge, leaving 87, and one more is
  // allowed for rounding at the end. This source has no wave or volume line, so the test also
  // fixes the defaults: square at full scale.
  int edges = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    ASSERT_EQ(std::abs(s[i]), 32767) << i;
    if (i > 0 && s[i] != s[i - 1]) ++edges;
  }
  EXPECT_EQ(s.front(), 32767);
  EXPECT_GE(edges, 87);
  EXPECT_LE(edges, 88);
}

TEST(KitTone, WaveShapesKeepTheirPeriodAndVolume) {
  // 441 Hz: a period of exactly 50 samples.
  const struct {
    const char* wave;
    // 32767 * 50 / 100, cut to a whole number.
    int32_t peak;  // at volume 50
  } cases[] = {{"square", 16383}, {"saw", 16383}, {"triangle", 16383}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.wave);
    const std::vector<int16_t> s = Samples(std::string("wave ") + c.wave + "\nvolume 50\ntone 441 20\n");
    ASSERT_EQ(s.size(), 441u);
    // 20 ms are 441 samples, almost nine periods, so a drifting phase would show up here.
    for (size_t i = 50; i < s.size(); ++i) ASSERT_EQ(s[i], s[i - 50]) << i;
    EXPECT_LE(Peak(s), c.peak);
    // At this volume a saw climbs about 2 * 16383 / 50 = 655 a sample, so its highest sample may
    // miss the peak by that much; 700 covers it. The mean below gets the same margin.
    EXPECT_GE(Peak(s), c.peak - 700);  // saw and triangle reach it within one step
    int64_t sum = 0;
    for (size_t i = 0; i < 50; ++i) sum += s[i];
    EXPECT_LT(std::abs(sum / 50), 700) << "not centred on 0";
  }
  // The saw rises through its period, the triangle turns once.
  const std::vector<int16_t> saw = Samples("wave saw\ntone 441 20");
  // Stops at sample 49: the fall back to the bottom belongs between periods, not inside one.
  for (size_t i = 1; i < 50; ++i) EXPECT_GT(saw[i], saw[i - 1]) << i;
  const std::vector<int16_t> tri = Samples("wave triangle\ntone 441 20");
  // The triangle starts at its lowest point and reaches the top half a period later, at sample 25
  // of 50.
  EXPECT_EQ(tri[0], -32767);
  EXPECT_EQ(tri[25], 32767);
  EXPECT_EQ(Peak(Samples("volume 0\ntone 440 10")), 0);
}

TEST(KitTone, NoiseFollowsItsSeedAndStaysInRange) {
  const std::vector<int16_t> a = Samples("wave noise\nseed 7\nvolume 40\ntone 2000 50");
  EXPECT_EQ(a, Samples("wave noise\nseed 7\nvolume 40\ntone 2000 50"));
  EXPECT_NE(a, Samples("wave noise\nseed 8\nvolume 40\ntone 2000 50"));
  // 32767 * 40 / 100 cut to a whole number is 13106. The floor of 6000 catches noise that is far
  // too quiet.
  EXPECT_LE(Peak(a), 13106);
  EXPECT_GT(Peak(a), 6000);
  // A new level about twice a period: 200 levels in 50 ms, not one per sample.
  int changes = 0;
  // 50 ms hold 1102 samples, so noise drawn anew for each sample would change about 1100 times.
  // The floor of 150 leaves room for neighbouring levels that happen to be equal.
  for (size_t i = 1; i < a.size(); ++i) changes += a[i] != a[i - 1];
  EXPECT_GT(changes, 150);
  EXPECT_LE(changes, 200);
  // Reseeding restarts the sequence.
  const std::vector<int16_t> twice = Samples("wave noise\nseed 7\nvolume 40\ntone 2000 50\nseed 7\ntone 2000 50");
  // Equality also needs the second note to start exactly at a.size() with a fresh phase; nothing
  // but the seed may carry over from the first note.
  EXPECT_EQ(std::vector<int16_t>(twice.begin() + a.size(), twice.end()), a);
}

TEST(KitTone, EnvelopeRampsEachNoteAndNoteListsRest) {
  // The default square has constant magnitude, so each absolute value here is the envelope alone.
  // The attack is 220 samples and the release 441, so sample 1000 lies on the flat part and 2205 -
  // 221 about half way down the release.
  const std::vector<int16_t> s = Samples("envelope 10 20\ntone 441 100\n");
  ASSERT_EQ(s.size(), 2205u);
  EXPECT_EQ(s.front(), 0);
  EXPECT_EQ(s.back(), 0);
  EXPECT_LT(std::abs(s[110]), 16500);  // half way up the 220-sample attack
  EXPECT_GT(std::abs(s[110]), 16000);
  EXPECT_EQ(std::abs(s[1000]), 32767);
  EXPECT_LT(std::abs(s[2205 - 221]), 32767);

  const std::vector<int16_t> n = Samples("notes 50 440 - 880\n");
  // 50 ms are 1102.5 samples, cut to 1102 for each note separately; cutting the total instead
  // would give 3307, not 3306.
  ASSERT_EQ(n.size(), 3u * 1102u);
  EXPECT_EQ(Peak(std::vector<int16_t>(n.begin() + 1102, n.begin() + 2204)), 0);
  EXPECT_EQ(Peak(std::vector<int16_t>(n.begin() + 2204, n.end())), 32767);
  EXPECT_EQ(Samples("tone 440 50\nrest 50\ntone 880 50\n"), n);
}

TEST(KitTone, RefusedLinesNameTheirLine) {
  const struct {
    const char* text;
    int32_t line;
    const char* what;  // part of the message
  } cases[] = {
      {"tone 440 100\ntone 440 0\n", 2, "1 to 60000 ms"},
      {"# a comment\n\ntone 11026 100\n", 3, "above 11025 Hz"},
      {"tone 0 100\n", 1, "0 Hz"},
      {"notes 50 440 11026\n", 1, "above 11025 Hz"},
      {"notes 50 440 la\n", 1, "\"la\""},
      {"notes 0 440\n", 1, "1 to 60000 ms"},
      {"rest 60001\n", 1, "1 to 60000 ms"},
      {"wave sine\n", 1, "wave takes"},
      {"volume 101\n", 1, "percentage"},
      {"volume -5\n", 1, "percentage"},
      {"seed 0\n", 1, "seed"},
      {"envelope 5\n", 1, "envelope"},
      {"tone 440\n", 1, "tone takes"},
      {"chord 440 550\n", 1, "unknown statement"},
      {"wave saw\nvolume 20\n", 2, "no note"},
      {"notes 60000 1 1 1 1 1 1 1 1 1 1\nrest 1\n", 2, "longer than 600000 ms"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::string out;
    KitDiag diag;
    ASSERT_FALSE(kKitFormTone.compileFile(Source(c.text, 0), out, diag));
    EXPECT_EQ(diag.file, "sounds/t.tone");
    EXPECT_EQ(diag.line, c.line);
    EXPECT_NE(diag.what.find(c.what), std::string::npos) << diag.what;
  }
  // The bound itself is a tone.
  std::string out;
  KitDiag diag;
  EXPECT_TRUE(kKitFormTone.compileFile(Source("tone 11025 10\n", 0), out, diag)) << diag.Text();
  EXPECT_FALSE(kKitFormTone.accepts(ZVMakeID("DATA")));
  EXPECT_TRUE(kKitFormTone.accepts(kWAVE));
}

// The resource read back through the translator over the silent sound.
class KitToneLibTest : public TempHomeTest {
 protected:
  void SetUp() override {
    TempHomeTest::SetUp();
    ASSERT_TRUE(KitSilentSoundInstall());
  }
  void TearDown() override {
    KitSilentSoundRemove();
    ZVLibManager::SetInstance(nullptr);
    TempHomeTest::TearDown();
  }
  // Writes the resources, unnamed, to a library in the current folder and registers it until
  // TearDown drops the manager. A failed ASSERT here leaves only this helper, not the calling
  // test.
  void Open(const std::vector<KitResource>& resources) {
    ZVLibBuilder b;
    for (const KitResource& r : resources) b.AddEntry(r.type, r.id, nullptr, r.bytes);
    ASSERT_EQ(b.WriteFile("kit.vrk"), 0);
    ASSERT_NE(ZVLibManager::Instance()->AddLibrary("kit.vrk"), nullptr);
  }
  // A lookup that finds nothing, enough for verify because a tone refers to no other resource.
  struct NoLookup : KitLookup {
    const std::string* Find(uint32_t, uint32_t) const override { return nullptr; }
  } none;
};

TEST_F(KitToneLibTest, TranslatorLoadsTheResourceAsWritten) {
  std::vector<KitResource> res;
  KitDiag diag;
  ASSERT_TRUE(kKitFormTone.compile(Source("tone 440 100\n", kWAVE, 4), res, diag)) << diag.Text();
  ASSERT_EQ(res.size(), 1u);
  EXPECT_EQ(res[0].type, kWAVE);
  EXPECT_EQ(res[0].id, 4u);
  ASSERT_EQ(res[0].bytes.size(), 4454u);
  // Another tone under a second id: what the library holds must match.
  std::vector<KitResource> other;
  ASSERT_TRUE(kKitFormTone.compile(Source("tone 880 100\n", kWAVE, 5), other, diag));
  Open({res[0], other[0]});

  // No library is named, so the manager finds id 4 in the one Open registered.
  ZVSndBuffer* b = gpZVSndManager->GetZvLibWAVE(nullptr, 4);
  ASSERT_NE(b, nullptr);
  int32_t rate = 0;
  EXPECT_TRUE(b->GetFrequency(&rate));
  EXPECT_EQ(rate, 22050);
  const Mix_Chunk* chunk = dynamic_cast<ZVLinuxSndBuffer*>(b)->GetChunk();
  ASSERT_NE(chunk, nullptr);
  // Each frame is two channels of 2 bytes, hence 4. The count of 2205 frames is that of the
  // source, so the rate was not converted.
  EXPECT_EQ(chunk->alen, 4u * 2205u);  // device frames: stereo
  b->Free();
  b->DeallocBuffer();

  // verify loads the resource by its id from the open libraries and compares, so Open must come
  // first. With id 5 the same bytes meet the 880 Hz tone and fail.
  EXPECT_TRUE(kKitFormTone.verify(res[0], none, diag)) << diag.what;
  KitResource swapped = res[0];
  swapped.id = 5;  // the library's 5 holds other samples
  EXPECT_FALSE(kKitFormTone.verify(swapped, none, diag));
  EXPECT_NE(diag.what.find("translator"), std::string::npos) << diag.what;
  swapped.id = 6;  // not there at all
  EXPECT_FALSE(kKitFormTone.verify(swapped, none, diag));
  KitResource cut = res[0];
  // Leaves the header and 56 sample bytes while the header still announces 4410. The id is 4
  // again, so the refusal comes from the bytes themselves, before the translator is asked.
  cut.bytes.resize(100);
  EXPECT_FALSE(kKitFormTone.verify(cut, none, diag));
  EXPECT_NE(diag.what.find("WAVE reader"), std::string::npos) << diag.what;
}

TEST_F(KitToneLibTest, SilentSoundInstallsOnceAndPlaysNothing) {
  // SetUp has already installed it. The second call is refused and the manager in place stays
  // usable.
  EXPECT_FALSE(KitSilentSoundInstall());
  ASSERT_NE(gpZVSndManager, nullptr);
  EXPECT_TRUE(gpZVSndManager->IsAudible());
  std::vector<KitResource> res;
  KitDiag diag;
  ASSERT_TRUE(kKitFormTone.compile(Source("tone 440 100\n"), res, diag));
  Open(res);
  ZVSndBuffer* b = gpZVSndManager->GetZvLibWAVE(nullptr, 4);
  ASSERT_NE(b, nullptr);
  EXPECT_FALSE(b->Play(false));
  EXPECT_FALSE(b->IsPlaying());
  b->Free();
  b->DeallocBuffer();
}

// The built kit's sounds: the dialog sounds load through the translator,
// the music file through the WAVE reader, all in the kit's format.
TEST_F(KitToneLibTest, TreeSoundsLoad) {
  ZVLibHeader* lib = ZVLibManager::Instance()->AddLibrary(ZVString(KITC_TREE "/data/kitui.vrk"));
  ASSERT_NE(lib, nullptr);
  for (uint32_t id : {ZVMakeID("CK04"), ZVMakeID("CK05"), ZVMakeID("CK07")}) {
    ZVSndBuffer* b = gpZVSndManager->GetZvLibWAVE(lib, id);
    ASSERT_NE(b, nullptr) << id;
    int32_t rate = 0;
    EXPECT_TRUE(b->GetFrequency(&rate));
    EXPECT_EQ(rate, 22050) << id;
    EXPECT_GT(b->GetSize(), 0) << id;
    b->Free();
  b->DeallocBuffer();
  }
  const std::string path = std::string(KITC_TREE) + "/music/kit.wav";
  tWAVEFORMATEX* f = nullptr;
  int32_t offset = 0, size = 0;
  // The format block outlives the stream: s is closed first, f is read afterwards and released on
  // its own.
  BReadStream* s = OpenWAVEFile(path.c_str(), kBRSFileName, &f, &offset, &size);
  ASSERT_NE(s, nullptr);
  s->Close(false);
  EXPECT_EQ(f->nSamplesPerSec, 22050u);
  EXPECT_EQ(f->wBitsPerSample, 16);
  EXPECT_EQ(f->nChannels, 1);
  EXPECT_EQ(offset, 44);
  // 22050 samples of 2 bytes are one second, so the music must last longer than that.
  EXPECT_GT(size, 22050 * 2);  // a tune of some seconds
  DeallocMPPtr(f);
}

// kitc itself: a tone as a library resource and as the music file, and the
// tone faults refused at their line with the output folder left alone.
class KitToneBuildTest : public KitFolderTest {
 protected:
  void SetUp() override {
    KitFolderTest::SetUp();
    // A library line gives the output and its manifest, a wave line the output and its tone
    // source. Manifest lines give type, id, name and source.
    Put("kit.txt", "library data/ui.vrk libs/ui.txt\nwave music/kit.wav sounds/loop.tone\n");
    Put("libs/ui.txt", "WAVE CK04 click sounds/ck04.tone\n");
    Put("sounds/ck04.tone", "tone 1320 35\n");
    Put("sounds/loop.tone", "wave triangle\nnotes 100 392 440 -\n");
  }
};

TEST_F(KitToneBuildTest, WritesTheWaveAndRefusesFaultyTones) {
  const Run first = RunKitc();
  ASSERT_EQ(first.status, 0) << first.output;
  const auto before = Snapshot(mOut);
  ASSERT_EQ(before.count("music/kit.wav"), 1u);
  // Three notes of 100 ms, the closing rest included: 44 + 13230 bytes.
  EXPECT_EQ(before.at("music/kit.wav").size(), 44u + 3u * 2205u * 2u);
  EXPECT_EQ(before.at("music/kit.wav").substr(0, 4), "RIFF");

  const struct {
    const char* file;
    const char* text;
    const char* where;
  } cases[] = {
      {"sounds/ck04.tone", "tone 440 100\ntone 440 0\n", "sounds/ck04.tone:2: "},     // 0 ms
      {"sounds/loop.tone", "# tune\nnotes 100 440 11026\n", "sounds/loop.tone:2: "},  // above 11025 Hz
  };
  // The first case fails inside a library, the second in the music file; both are compared with
  // the snapshot of the good build.
  for (const auto& c : cases) ExpectRefused(c.file, c.text, c.where, before);
}

}  // namespace
