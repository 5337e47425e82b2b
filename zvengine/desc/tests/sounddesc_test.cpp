// Sound descriptions: the stored record of every version, phases and their
// variations, groups, refused records, and a library of sounds saved from
// the lists, loaded back and played.

#include "sounddesc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "desc_fixture.h"
#include "ge_soundmanager.h"
#include "glrandom.h"
#include "log_capture.h"
#include "sound_fixture.h"
#include "zvendian.h"

namespace {

// Record cases build stored bytes by hand from little-endian words and tagged blocks, read them
// into a shared list with ReadInto and check the object that comes out; others fill an object
// through its list and look at the bytes it stores. The lists are globals, so SoundDescTest makes
// them before a case and drops them after it, and no record or play count passes from one case to
// the next. The last case goes through a library on disk instead: save, release, fresh lists, open
// the library, load, play. That order matters, because the load takes its records from open
// libraries.
constexpr uint32_t kDSND = ZVMakeID("DSND");

std::string LE(std::initializer_list<uint32_t> words) { return DescWords(words); }

// The tag is an array of five characters, four letters and the terminator, so a shorter literal
// does not compile. That is why "SND " is written with its trailing space.
std::string Block(const char (&tag)[5], int32_t version, int32_t count, const std::string& data) {
  return DescBlock(ZVMakeID(tag), version, count, data);
}

// primLength is passed apart from prim and not measured from it, so a case can store 8 there while
// far more data follows.
std::string RecordBlock(const char (&tag)[5], uint32_t id, int32_t subType, int32_t version, const std::string& prim,
                        int32_t primLength) {
  return DescRecord(ZVMakeID(tag), id, subType, version, prim, primLength);
}

int32_t ReadInto(GameDescList* list, const std::string& bytes) { return DescReadInto(list, bytes); }

// Null when the identifier is not in the list and also when the record is not a SoundDesc:
// dynamic_cast turns a null pointer into null, so the result of FindID needs no check of its own.
SoundDesc_General_Engine* General(GameDescList* list, uint32_t id) {
  auto* d = dynamic_cast<SoundDesc*>(list->FindID(id));
  return d ? d->GetGeneral() : nullptr;
}

class SoundDescTest : public DescTest {
 protected:
  void SetUp() override {
    DescTest::SetUp();
    GE_SoundDescManager_Init();
    // The fixed seed makes the random volume draws repeat from run to run.
    GLRnd().Seed(12345);
  }
  // Sounds, groups and phase identifiers have separate managers, so the release takes three calls;
  // a list left behind would carry its records into the next case.
  void ReleaseLists() override {
    GE_SoundDescManager_Release();
    GE_SoundGroupDescManager_Release();
    GE_SoundPhaseIDDescManager_Release();
  }
};

TEST_F(SoundDescTest, AGeneralSoundIsOneBlockAndReadsBackEqual) {
  GameDescData* record = gpSoundTypeList->AllocData(1);
  gpSoundTypeList->Add(ZVMakeID("HORN"), record, true);
  record->SetShortName("horn");
  auto* part = static_cast<SoundDesc_General_Engine*>(record->GetEnginePart());
  part->Flags(5);
  part->Category(6);
  for (uint32_t k = 0; k < 3; ++k) {
    // The fourth character of an identifier is its top byte, so adding k << 24 turns ETA0 into
    // ETA1 and ETA2.
    SoundPhase* p = part->AddPhase(ZVMakeID("ETA0") + (k << 24));
    // k goes into the low flag bits, and into the wave below, so the three phases differ and a
    // swapped pair would show in the stored bytes.
    p->mFlags = SoundPhase::kVolume | k;
    p->mWaveID = 10 + k;
    p->mGroup = ZVMakeID("GRP1");
    p->mVolume = -300;
    p->mVolumeUp = 4;
    p->mPanDown = 7;
    p->mValue14 = 14;
    p->mRange = 10001.0f;
  }
  const std::string stored = Stored(kDSND, record);
  // The name needs its explicit length of 6, or the literal would end at the first zero and lose
  // the last byte. HEAD takes 16 + 8 + 6 = 30 bytes, which puts PRIM at 32 + 30 = 62.
  const std::string head = Block("HEAD", 0, 0, LE({ZVMakeID("HORN"), 1}) + std::string("horn\0\0", 6));
  // "PRIM": version 3, its length field 8, then the phases.
  ASSERT_GT(stored.size(), 16u + 16u + head.size() + 16u);
  EXPECT_EQ(stored.substr(0, 4), "DSND");
  EXPECT_EQ(stored.substr(8, 8), LE({0, 1}));
  EXPECT_EQ(stored.substr(16, 4), "DATA");
  EXPECT_EQ(stored.substr(24, 8), LE({0, 2}));
  EXPECT_EQ(stored.substr(32, head.size()), head);
  // The length field says 8 while 12 + 180 = 192 bytes follow, so code that walks a sound record
  // cannot use it to find the end of the phases.
  EXPECT_EQ(stored.substr(32 + head.size(), 16), std::string("PRIM") + LE({8, 3, 0}));
  // A version 3 phase is 15 words, 60 bytes: 32 + 30 + 16 + 12 + 180 = 270 in total.
  EXPECT_EQ(stored.size(), 32 + head.size() + 16 + 12 + 3 * 60);

  // With the list made anew, the record found below can only come from the bytes, not from the
  // object filled above.
  GE_SoundDescManager_Release();
  GE_SoundDescManager_Init();
  ASSERT_EQ(ReadInto(gpSoundTypeList, stored), 0);
  GameDescData* back = gpSoundTypeList->FindID(ZVMakeID("HORN"));
  ASSERT_NE(back, nullptr);
  // Storing the read record again compares the whole stored form at once, including the fields not
  // checked by name.
  EXPECT_EQ(Stored(kDSND, back), stored);
  EXPECT_EQ(General(gpSoundTypeList, ZVMakeID("HORN"))->GetIndexedPhase(2)->mRange, 10001.0f);
}

// Old layouts are read into the same SoundPhase as new ones, so a field that a version lacks has
// to end up zero: mGroup and mVolumeUp in version 1, mRange in version 2.
TEST_F(SoundDescTest, OlderRecordsFillWhatTheirVersionHas) {
  // Version 1: flags, numeric identifier, wave, volume, frequency, pan,
  // value 14.
  const std::string v1 = LE({1, 2, 2}) + LE({0x13, 7, 101, 50, 22050, 3, 14}) + LE({0, 20, 102, 0, 0, 0, 0});
  // The tag "SND " is accepted as well as DSND. The third word of the data is the phase count,
  // here 2, and a phase of this version takes seven words.
  ASSERT_EQ(ReadInto(gpSoundTypeList, RecordBlock("SND ", ZVMakeID("OLD1"), 1, 1, v1, 8)), 0);
  SoundDesc_General_Engine* old = General(gpSoundTypeList, ZVMakeID("OLD1"));
  ASSERT_NE(old, nullptr);
  ASSERT_EQ(old->GetPhaseCount(), 2);
  // The record stores the number 7; the reader translates it, so the phase is found under ETA0.
  const SoundPhase* p = old->GetPhase(ZVMakeID("ETA0"));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->mFlags, 0x13u);
  EXPECT_EQ(p->mWaveID, 101u);
  EXPECT_EQ(p->mVolume, 50);
  EXPECT_EQ(p->mFrequency, 22050);
  EXPECT_EQ(p->mPan, 3);
  EXPECT_EQ(p->mValue14, 14);
  EXPECT_EQ(p->mGroup, 0u);
  EXPECT_EQ(p->mVolumeUp, 0);
  EXPECT_NE(old->GetPhase(20), nullptr);  // not in the table: kept
  // The translation works on single numbers, not on ranges: 0x1FB0 has an entry, and 0x1FB1, one
  // higher, comes back unchanged.
  EXPECT_EQ(TranslatePhaseID_Ver1_Ver2(0x1FB0), ZVMakeID("GVJ0"));
  EXPECT_EQ(TranslatePhaseID_Ver1_Ver2(0x1FB1), 0x1FB1u);

  // Version 2: fourteen fields, no distance modifier; a repeated
  // identifier updates its phase.
  std::string v2 = LE({0, 0, 2});
  // The values 4 to 13 all differ, so a field read one place off is noticed. Pan is stored with
  // down before up: 11 belongs to mPanDown and 12 to mPanUp.
  for (uint32_t wave : {201u, 202u})
    v2 += LE({1, ZVMakeID("GVS0"), wave, ZVMakeID("GRP1"), 4, 5, 6, 7, 8, 9, 10, 11, 12, 13});
  ASSERT_EQ(ReadInto(gpSoundTypeList, RecordBlock("DSND", ZVMakeID("OLD2"), 1, 2, v2, 8)), 0);
  SoundDesc_General_Engine* two = General(gpSoundTypeList, ZVMakeID("OLD2"));
  // The record counts two phases, but the second GVS0 overwrites the first, so one phase with wave
  // 202 is left.
  ASSERT_EQ(two->GetPhaseCount(), 1);
  const SoundPhase& q = *two->GetIndexedPhase(0);
  EXPECT_EQ(q.mWaveID, 202u);
  EXPECT_EQ(q.mGroup, ZVMakeID("GRP1"));
  EXPECT_EQ(q.mVolumeDown, 6);
  EXPECT_EQ(q.mPanDown, 11);
  EXPECT_EQ(q.mPanUp, 12);
  EXPECT_EQ(q.mValue14, 13);
  EXPECT_EQ(q.mRange, 0.0f);
}

TEST_F(SoundDescTest, PhasesAndTheirVariations) {
  SoundDesc_General_Engine part;
  // EBE0 stands between the ETA phases to show that variations are matched by identifier and need
  // not be neighbours.
  for (const char* id : {"ETA0", "EBE0", "ETA1", "ETA2", "ETA3"}) part.AddPhase(ZVMakeID(id[0], id[1], id[2], id[3]));
  EXPECT_EQ(part.GetPhaseVariationCount(ZVMakeID("ETA0")), 4);
  // The index counts variations, not phases: ETA2 is variation 2 of ETA0 but phase 3 of the part.
  // There are four variations, so index 4 gives null.
  EXPECT_EQ(part.GetPhaseVariationIndexed(ZVMakeID("ETA0"), 2)->mID, ZVMakeID("ETA2"));
  EXPECT_EQ(part.GetPhaseVariationIndexed(ZVMakeID("ETA0"), 4), nullptr);
  // Adding an identifier that is already present hands back the existing phase, at index 1, and
  // the count stays 5.
  EXPECT_EQ(part.AddPhase(ZVMakeID("EBE0")), part.GetIndexedPhase(1));
  // Indexes outside 0 to 4 are ignored. Clamping them would remove ETA3 or ETA0 here.
  part.RemoveIndexedPhase(5);
  part.RemoveIndexedPhase(-1);
  EXPECT_EQ(part.GetPhaseCount(), 5);
  part.RemovePhase(ZVMakeID("EBE0"));
  // The array closes up after a removal: ETA1 moves from index 2 to 1, so an index kept across
  // RemovePhase may name another phase.
  EXPECT_EQ(part.GetPhaseIDIndex(ZVMakeID("ETA1")), 1);

  SoundDesc_General_Engine single;
  single.AddPhase(1);
  single.RemoveIndexedPhase(0);
  EXPECT_EQ(single.GetPhaseCount(), 0);
  EXPECT_EQ(single.mPhases.capacity(), 0u);  // no array left

  // The draw runs from -down up to, but not including, up: 3 and 2 give -2, -1, 0, 1 and 2. With
  // down 0, an up of 1 therefore gives just 0, and so does an up of 0.
  struct Case {
    int32_t up, down, low, high;
  } cases[] = {{0, 0, 0, 0}, {1, 0, 0, 0}, {3, 2, -2, 2}};
  for (const Case& c : cases) {
    SoundPhase p;
    p.mVolumeUp = c.up;
    p.mVolumeDown = c.down;
    std::set<int32_t> seen;
    // A thousand draws over at most five values make a missed value practically impossible. The
    // set is sorted, so its ends are the lowest and highest draw, and its size shows there is no
    // gap: 2 - (-2) + 1 = 5.
    for (int i = 0; i < 1000; ++i) seen.insert(p.GetRandomVolumeVariation());
    EXPECT_EQ(*seen.begin(), c.low);
    EXPECT_EQ(*seen.rbegin(), c.high);
    EXPECT_EQ(static_cast<int32_t>(seen.size()), c.high - c.low + 1);
  }
}

TEST_F(SoundDescTest, GroupsDecideWhenASoundMayPlayOrWait) {
  // The list keeps the record; the part handed back is borrowed and lasts as long as the record
  // does.
  auto group = [](uint32_t id, int32_t max, int32_t delay, int32_t flags) {
    GameDescData* r = gpSoundGroupList->AllocData(1);
    gpSoundGroupList->Add(id, r, true);
    auto* g = static_cast<SoundGroupDesc_Engine*>(r->GetEnginePart());
    g->SetMaxPlayCount(max);
    g->SetDelayBetweenPlays(delay);
    g->Flags(flags);
    return g;
  };
  // A maximum of 0 means no plays at all, not an unlimited number.
  EXPECT_FALSE(group(1, 0, 0, 0)->CanPlay());
  SoundGroupDesc_Engine* two = group(2, 2, 0, 0);
  two->IncPlayCount();
  two->IncPlayCount();
  EXPECT_FALSE(gpSoundGroupList->CanPlay(2));
  // Counting by identifier through the list changes the same group that two points to: with 2 of 2
  // playing it refuses, with 1 of 2 it allows.
  gpSoundGroupList->DecPlayCount(2);
  EXPECT_TRUE(gpSoundGroupList->CanPlay(2));

  SoundGroupDesc_Engine* slow = group(3, 5, 1000, 0);
  EXPECT_TRUE(slow->CanPlay());  // never played
  slow->IncPlayCount();
  // One play out of five is counted, so the delay alone decides. The play was counted at tick
  // 50000: 999 ticks later is too soon, exactly 1000 is enough.
  ZVMilliTick_SetTestTime(50999);
  EXPECT_FALSE(slow->CanPlay());
  ZVMilliTick_SetTestTime(51000);
  EXPECT_TRUE(slow->CanPlay());

  // An unknown group sets no limit on playing, but gives no leave to wait either.
  EXPECT_TRUE(gpSoundGroupList->CanPlay(99));  // no such group
  EXPECT_FALSE(gpSoundGroupList->CanQueue(99));
  // There is no count to raise here, so the call has to return without touching a group.
  gpSoundGroupList->IncPlayCount(99);

  // A sound's phase asks its group; 0 and "any phase" mean the first one.
  group(4, 0, 0, 0);  // never plays, never queues
  auto* sound = static_cast<SoundDesc*>(gpSoundTypeList->AllocData(1));
  gpSoundTypeList->Add(ZVMakeID("SND1"), sound, true);
  sound->GetGeneral()->AddPhase(ZVMakeID("AAA0"))->mGroup = 4;
  SoundPhase* always = sound->GetGeneral()->AddPhase(ZVMakeID("BBB0"));
  always->mGroup = 4;
  // The flag overrides the group: group 4 will not queue AAA0, yet BBB0 in the same group may
  // wait.
  always->mFlags = SoundPhase::kAlwaysQueueable;
  // Fetched after both AddPhase calls, so growth of the phase array cannot leave this pointer
  // stale.
  const SoundPhase* first = sound->GetGeneral()->GetIndexedPhase(0);
  for (uint32_t phase : {0u, 0xFFFFFFFFu, ZVMakeID("AAA0")}) {
    EXPECT_EQ(sound->FindPhase(phase), first);
    EXPECT_FALSE(sound->CanPlay(phase));
    EXPECT_FALSE(sound->CanQueue(phase));
  }
  EXPECT_TRUE(sound->CanQueue(ZVMakeID("BBB0")));
  // A missing phase answers yes to both questions, unlike a missing group, which refuses to queue.
  EXPECT_TRUE(sound->CanPlay(ZVMakeID("ZZZ0")));  // no such phase
  EXPECT_TRUE(sound->CanQueue(ZVMakeID("ZZZ0")));
}

TEST_F(SoundDescTest, RefusedRecordsLetTheNextOneLoad) {
  LogCapture log;
  const std::string group = LE({2, 100});
  // Subtype 2 has no engine part: refused, result 1, the next one reads.
  EXPECT_EQ(ReadInto(gpSoundGroupList, RecordBlock("DSDG", ZVMakeID("BAD1"), 2, 1, group, 8)), 1);
  EXPECT_NE(log.Text().find("Unknown Sound Group Subtype"), std::string::npos);
  // SNDG is accepted as well as DSDG. The second word of the data, 100, is the delay.
  EXPECT_EQ(ReadInto(gpSoundGroupList, RecordBlock("SNDG", ZVMakeID("GOOD"), 1, 1, group, 8)), 0);
  EXPECT_EQ(gpSoundGroupList->FindGroup(ZVMakeID("GOOD"))->GetDelayBetweenPlays(), 100);

  EXPECT_EQ(ReadInto(gpSoundTypeList, RecordBlock("DSND", ZVMakeID("BAD2"), 2, 3, LE({0, 0, 0}), 8)), 1);
  EXPECT_NE(log.Text().find("Unknown Sound Subtype"), std::string::npos);

  // A count no file can hold: the phases there stay, the read error ends it.
  std::string many = LE({0, 0, 0x7FFFFFFF});
  // Two whole phases of 15 words follow a count of 2147483647. Reserving room for the count at 60
  // bytes a phase would take about 128 GB, so the array has to grow as phases are read.
  for (uint32_t id : {1u, 2u}) many += LE({0, id, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  // The sound stays in the list although the read reports an error, so after kBStreamErrEOF a
  // partly filled record can still be found.
  EXPECT_EQ(ReadInto(gpSoundTypeList, RecordBlock("DSND", ZVMakeID("MANY"), 1, 3, many, 8)), kBStreamErrEOF);
  EXPECT_EQ(General(gpSoundTypeList, ZVMakeID("MANY"))->GetPhaseCount(), 2);
}

TEST_F(SoundDescTest, SoundsWaitForTheirGroupsAndPhaseIdentifiers) {
  // A well-formed sound without phases, so the empty list below is due to the failed groups and
  // not to this record.
  const std::string sound = RecordBlock("DSND", ZVMakeID("HORN"), 1, 3, LE({0, 0, 0}), 8);
  // A group resource cut inside its first header fails to load.
  OpenLibrary("groups.vrk", {{ZVMakeID("DSND"), ZVMakeID("HORN"), sound}, {ZVMakeID("DSDG"), 1, "DSDG"}});
  LogCapture log;
  // The result is 1 even though no sound came in; the empty list and the log line are what show
  // the failure.
  EXPECT_EQ(SoundDesc_Load(), 1);
  EXPECT_EQ(gpSoundTypeList->Count(), 0);
  EXPECT_NE(log.Text().find("Sound groups not loaded"), std::string::npos) << log.Text();
}

// ---- end to end: a library saved from the lists, loaded and played

class SoundLibraryTest : public TempHomeTest {
 protected:
  void SetUp() override {
    TempHomeTest::SetUp();
    // Drops a manager left by an earlier case before the sound world opens. TearDown does the same
    // after sound.Close, so the world is closed while its manager still exists.
    GameDescManager::SetInstance(nullptr);
    sound.Open({5});
  }
  void TearDown() override {
    sound.Close();
    GameDescManager::SetInstance(nullptr);
    TempHomeTest::TearDown();
  }
  SoundWorld sound;
};

TEST_F(SoundLibraryTest, SavedSoundsLoadEqualAndPlay) {
  constexpr uint32_t kGroup = ZVMakeID("GRP1");
  constexpr uint32_t kPhase = ZVMakeID("ETA0");
  GameDescData* phaseID = gpSoundPhaseIDList->AllocData(0);
  gpSoundPhaseIDList->Add(kPhase, phaseID, true);
  phaseID->SetShortName("Eat");
  sound.Group(kGroup, 1, 0, false);
  // Wave 5 is the number given to sound.Open in SetUp, so the phase has a wave to play.
  SoundPhase phase = SoundWorld::Phase("ETA0", 5, kGroup, SoundPhase::kVolume);
  phase.mVolume = 8000;
  sound.Desc(ZVMakeID("HORN"), {phase});

  // The null ends the array for GameDesc_SaveVRK, which takes no length, so the loop below has to
  // stop at 3.
  GameDescList* lists[] = {gpSoundPhaseIDList, gpSoundGroupList, gpSoundTypeList, nullptr};
  // The bytes are collected before the release, which takes the records away.
  std::vector<std::string> before;
  for (int i = 0; i < 3; ++i)
    for (auto it = lists[i]->Begin(); it != lists[i]->End(); ++it)
      before.push_back(StoredDesc(lists[i]->GetID(), it->second.get()));
  ASSERT_TRUE(GameDesc_SaveVRK(lists, "sounddata.vrk", false, false));

  // As the game starts: fresh lists, the library opened, the sounds loaded.
  GE_SoundDescManager_Release();
  GE_SoundGroupDescManager_Release();
  GE_SoundPhaseIDDescManager_Release();
  GE_SoundDescManager_Init();
  ASSERT_NE(ZVLibManager::Instance()->AddLibrary("sounddata.vrk"), nullptr);
  EXPECT_EQ(SoundDesc_Load(), 1);
  GameDescList* loaded[] = {gpSoundPhaseIDList, gpSoundGroupList, gpSoundTypeList};
  std::vector<std::string> after;
  for (GameDescList* l : loaded)
    for (auto it = l->Begin(); it != l->End(); ++it) after.push_back(StoredDesc(l->GetID(), it->second.get()));
  // SoundDesc_Load can return 1 with nothing loaded, so this comparison of number, order and
  // content is the real proof.
  EXPECT_EQ(after, before);

  GE_Sound* s = GE_SoundManager::Instance()->Play(ZVMakeID("HORN"), kPhase, true, nullptr, false);
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->IsPlaying());
  // Starting the sound also counts a play in its group.
  EXPECT_EQ(SoundWorld::PlayCount(kGroup), 1);
  int32_t volume = 0;
  ASSERT_TRUE(s->GetSndBuffer()->GetVolume(&volume));
  EXPECT_EQ(volume, 8000);
  // The sound returned by this Play call is the test's to delete, and it is stopped first.
  s->Stop();
  delete s;
}

}  // namespace
